/*
 * Drives a dialog that edits a report template as rich text, with a tree of names and markers to
 * insert beside it. The text lives in one Document, whose modified flag decides whether
 * confirmLoss asks before the template is replaced or the dialog closes. Loading goes through
 * setTemplate, saving through checkTemplate and then writeTo. Checking and preview both compile
 * the live HTML, so they work on unsaved text. The first paragraph holds the page setup, from
 * which the editor takes its wrap width. A fault with a paragraph number comes back through
 * showFault, which selects that paragraph.
 */
#include "ReportDesigner.h"
#include "Dialogs.h"
#include "Document.h"
#include "PreparedReport.h"
#include "Report.h"
#include "ReportPreviewDialog.h"
#include "Template.h"
#include "ado/AdoError.h"
#include "ui_ReportDesigner.h"
#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

namespace report {

namespace {

// Item data of the names tree: the text a double click inserts, and the explanation for the label
// below. Items made without addItem carry neither, which marks them as plain headings.
enum Role { InsertRole = Qt::UserRole + 1, DescriptionRole };

// The parent takes ownership of the new item, so callers may drop the returned pointer unless they
// hang children on it.
QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const QString& text, const QString& insert, const QString& description)
{
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, InsertRole, insert);
    item->setData(0, DescriptionRole, description);
    item->setToolTip(0, description);
    return item;
}

const char* const kFilter = "Шаблоны отчетов (*.tdr);;Все файлы (*)";

} // namespace

// The report is not owned and may be null; the dialog then works as a plain template editor
// without data names or preview. It has to outlive the dialog, since the slots use the pointer
// later.
ReportDesigner::ReportDesigner(Report* report, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportDesigner>()), m_report(report)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    fitToScreen(this, 0.9);
    m_document = new Document(this);
    ui->textEditTemplate->setDocument(m_document);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({260, 800});

    // newTemplate itself does not ask, so the question about unsaved changes has to come first
    // here.
    connect(ui->toolButtonNew, &QToolButton::clicked, this, [this] {
        if (confirmLoss())
            newTemplate();
    });
    connect(ui->toolButtonOpen, &QToolButton::clicked, this, [this] { openFile(); });
    connect(ui->toolButtonSave, &QToolButton::clicked, this, [this] { save(); });
    connect(ui->toolButtonSaveAs, &QToolButton::clicked, this, [this] { saveAs(); });
    connect(ui->toolButtonCheck, &QToolButton::clicked, this, [this] { checkTemplate(); });
    connect(ui->toolButtonPage, &QToolButton::clicked, this, [this] { pageSettings(); });
    connect(ui->toolButtonPreview, &QToolButton::clicked, this, [this] { previewReport(); });
    connect(ui->toolButtonClose, &QToolButton::clicked, this, &ReportDesigner::reject);
    connect(ui->treeWidgetNames, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { itemChosen(item); });
    // The current item is null when the tree loses its selection, and the description is then
    // emptied.
    connect(ui->treeWidgetNames, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        ui->labelDescription->setText(item ? item->data(0, DescriptionRole).toString() : QString());
    });
    connect(ui->textEditTemplate, &QTextEdit::cursorPositionChanged, this, [this] { updateStatus(); });
    // A check result holds only for the text that was checked, so a change to the document drops
    // it from the status line.
    connect(m_document, &QTextDocument::contentsChanged, this, [this] {
        m_checkText.clear();
        updateStatus();
    });
    connectFormatting();
    fillNames();

    // Runs after the signals are connected and calls setTemplate directly, not newTemplate, so
    // merely opening the dialog leaves m_touched false.
    if (m_report && !m_report->isEmpty())
        setTemplate(m_report->templateText(), m_report->fileName());
    else
        setTemplate(Template::blankHtml(), QString());
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
ReportDesigner::~ReportDesigner() = default;

// The modified flag goes back to false on saving, while m_touched stays set once a template was
// created, opened or written here. Together they still report a change after a save.
bool ReportDesigner::hasText() const
{
    return m_touched || m_document->isModified();
}

QTextEdit* ReportDesigner::editor() const
{
    return ui->textEditTemplate;
}

QString ReportDesigner::text() const
{
    return m_document->toHtml();
}

// Replaces the whole document without asking; callers that could lose edits run confirmLoss before
// it. An empty file name means a template not yet saved, which the title shows and which makes
// save ask for a name.
void ReportDesigner::setTemplate(const QString& html, const QString& fileName)
{
    m_document->setHtml(html);
    // text typed without a font of its own (new table cells) takes the template's font
    m_document->setDefaultFont(m_document->begin().charFormat().font().resolve(m_document->defaultFont()));
    // Cleared after the calls that alter the document, so that a freshly loaded template counts as
    // unmodified and confirmLoss stays quiet.
    m_document->setModified(false);
    m_fileName = fileName;
    m_checkText.clear();
    setWindowTitle(QStringLiteral("Редактор шаблона отчета%1")
                       .arg(fileName.isEmpty() ? QStringLiteral(" (новый шаблон)") : QStringLiteral(": ") + fileName));
    // Needs the new text in place, because the width is read from its first paragraph.
    applyPageWidth();
    updateStatus();
}

// Reads the setup from the first paragraph as it stands now. If it does not parse, the default
// setup is used, so the editor keeps a usable width while that paragraph is missing or half typed.
PageSetup ReportDesigner::currentPage() const
{
    try {
        return PageSetup::parse(m_document->begin().text());
    } catch (const ValueError&) {
        return PageSetup();
    }
}

// Wraps lines at the page's content width in whole pixels rather than at the window edge, so line
// breaks follow the paper. Call it again after code changes the first paragraph.
void ReportDesigner::applyPageWidth()
{
    ui->textEditTemplate->setLineWrapMode(QTextEdit::FixedPixelWidth);
    ui->textEditTemplate->setLineWrapColumnOrWidth(int(mmToPx(currentPage().contentMm().width())));
}

void ReportDesigner::newTemplate()
{
    setTemplate(Template::blankHtml(), QString());
    m_touched = true;
}

// True means the caller may go on and discard the document. Answering yes returns the result of
// save, so a cancelled file dialog or a failed write also stops the caller, and the edits stay in
// the editor.
bool ReportDesigner::confirmLoss()
{
    if (!m_document->isModified())
        return true;
    switch (dialogs().question(this, QStringLiteral("Сохранить изменения в шаблоне?"), true)) {
    case Dialogs::Answer::Yes: return save();
    case Dialogs::Answer::No: return true;
    case Dialogs::Answer::Cancel: return false;
    }
    // Reached only if the answer is none of the three above; it counts as a cancel, which keeps
    // the text.
    return false;
}

// Asks about unsaved changes before the file dialog. False means nothing was loaded: the user
// backed out or the file could not be read.
bool ReportDesigner::openFile(const QString& path)
{
    if (!confirmLoss())
        return false;
    QString file = path;
    if (file.isEmpty()) {
        file = dialogs().openFileName(this, QStringLiteral("Открыть шаблон"), QFileInfo(m_fileName).absolutePath(),
                                      QString::fromUtf8(kFilter));
        if (file.isEmpty())
            return false;
    }
    try {
        // The file is read before setTemplate is entered, so a read error leaves the current text
        // and file name untouched.
        setTemplate(readTemplateFile(file), file);
    } catch (const Error& e) {
        dialogs().message(this, e.message());
        return false;
    }
    m_touched = true;
    return true;
}

// QSaveFile collects the data in a temporary file and replaces the target only on commit, so a
// failed write leaves the old template intact.
bool ReportDesigner::writeTo(const QString& path)
{
    QSaveFile file(path);
    const QByteArray data = m_document->toHtml().toUtf8();
    // The order matters: commit is reached only when the file opened and all bytes were written. A
    // short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        dialogs().message(this, QStringLiteral("Не удалось записать шаблон «%1»: %2").arg(path, file.errorString()));
        return false;
    }
    // Only now is the text on disk, so the modified flag must not be cleared any earlier.
    m_document->setModified(false);
    m_fileName = path;
    setWindowTitle(QStringLiteral("Редактор шаблона отчета: %1").arg(path));
    m_touched = true;
    return true;
}

// Without a file name this hands over to saveAs, which sets a name and calls back here, so the two
// do not loop. A template with a fault can still be saved, but only after an explicit yes.
bool ReportDesigner::save()
{
    if (m_fileName.isEmpty())
        return saveAs();
    // checkTemplate shows the fault itself, and the question refers to that message, so the check
    // has to run first. A clean check skips the question.
    if (!checkTemplate()
        && dialogs().question(this, QStringLiteral("Шаблон содержит ошибку (см. выше). Сохранить его все равно?"), false)
            != Dialogs::Answer::Yes)
        return false;
    return writeTo(m_fileName);
}

bool ReportDesigner::saveAs()
{
    QString path = dialogs().saveFileName(this, QStringLiteral("Сохранить шаблон"),
                                          m_fileName.isEmpty() ? QStringLiteral("Шаблон.tdr") : m_fileName,
                                          QString::fromUtf8(kFilter));
    if (path.isEmpty())
        return false;
    // The extension is added only where there is none: "invoice" becomes "invoice.tdr",
    // "invoice.html" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tdr");
    m_fileName = path;
    return save();
}

// Compiling finds faults in markers and expressions; the names can be checked only against a
// report, so without one that step is skipped. Success appears in the status line only, a fault
// also in a message.
bool ReportDesigner::checkTemplate()
{
    try {
        auto t = Template::compile(text(), m_fileName);
        if (m_report)
            m_report->checkNames(*t);
    } catch (const TemplateError& e) {
        showFault(e.message(), e.line());
        return false;
    }
    m_checkText = QStringLiteral("Ошибок не найдено.");
    updateStatus();
    return true;
}

void ReportDesigner::showFault(const QString& message, int line)
{
    m_checkText = message;
    QTextBlock block = m_document->findBlockByNumber(qMax(0, line - 1));
    if (block.isValid()) {
        QTextCursor c(block);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        ui->textEditTemplate->setTextCursor(c);
    }
    updateStatus();
    // Shown last because it waits for the user; by then the paragraph is selected and the status
    // line names the fault.
    dialogs().message(this, message);
}

void ReportDesigner::pageSettings()
{
    // The dialog changes this copy in place, and the document is touched only when it is accepted.
    PageSetup page = currentPage();
    if (!dialogs().pageSetup(this, page))
        return;
    QTextCursor c(m_document->begin());
    // An existing page marker is selected and overwritten. Otherwise the marker goes in front with
    // a paragraph break, so the former first paragraph becomes the second and keeps its text.
    if (m_document->begin().text().trimmed().startsWith(QLatin1String("[#report"))) {
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(page.marker());
    } else {
        c.insertText(page.marker());
        c.insertBlock();
    }
    applyPageWidth();
}

// Compiles the text in the editor, so nothing needs saving first. The preview is modal, and the
// template and prepared pages live until it closes.
void ReportDesigner::previewReport()
{
    if (!m_report)
        return;
    try {
        auto t = Template::compile(text(), m_fileName);
        std::shared_ptr<const PreparedReport> prepared = m_report->prepareTemplate(*t, this);
        ReportPreviewDialog preview(m_report, prepared, this);
        // The handlers below go from special to general, since Cancelled and TemplateError both
        // derive from Error and would be caught there. A cancel stays silent, and a template fault
        // also moves the cursor.
        preview.exec();
    } catch (const Cancelled&) {
    } catch (const TemplateError& e) {
        showFault(e.message(), e.line());
    } catch (const Error& e) {
        dialogs().message(this, e.message());
    } catch (const ado::Error& e) {
        dialogs().message(this, QStringLiteral("Ошибка базы данных: ") + e.message());
    }
}

void ReportDesigner::insertText(const QString& text)
{
    QTextCursor c = ui->textEditTemplate->textCursor();
    // Images and barcodes print in the text flow, so they go in at the cursor like "[Date]", while
    // "[#each ...]" or "[#end]" counts as a marker. Inside a table a marker also goes in at the
    // cursor, because [#row] belongs at the start of a cell.
    const bool marker = text.startsWith(QLatin1String("[#")) && !text.startsWith(QLatin1String("[#image"))
        && !text.startsWith(QLatin1String("[#barcode"));
    if (marker && !c.currentTable()) {   // a marker stands in a paragraph of its own
        // In a paragraph with text the marker goes after its end, so a cursor in the middle of a
        // word does not split it. An empty paragraph is used as it is.
        if (!c.block().text().isEmpty()) {
            c.movePosition(QTextCursor::EndOfBlock);
            c.insertBlock();
        }
        c.insertText(text);
        c.insertBlock();
    } else {
        c.insertText(text);
    }
    // textCursor returned a copy, so the moved cursor has to be handed back for typing to go on
    // after the insertion.
    ui->textEditTemplate->setTextCursor(c);
    ui->textEditTemplate->setFocus();
}

// Headings have no insert text, so a double click on them changes nothing in the template.
void ReportDesigner::itemChosen(QTreeWidgetItem* item)
{
    const QString text = item ? item->data(0, InsertRole).toString() : QString();
    if (!text.isEmpty())
        insertText(text);
}

// Without a report the tree still offers the built-in functions, the variables and the markers.
// Data sets, their fields and the report's own functions need one.
void ReportDesigner::fillNames()
{
    QTreeWidget* tree = ui->treeWidgetNames;
    tree->clear();
    auto* data = new QTreeWidgetItem(tree, {QStringLiteral("Наборы данных")});
    if (m_report) {
        for (DataLink* link : m_report->dataSets()) {
            const QString caption = link->description().isEmpty()
                ? link->userName() : QStringLiteral("%1 — %2").arg(link->userName(), link->description());
            QTreeWidgetItem* ds = addItem(data, caption, QStringLiteral("[#each %1]").arg(link->userName()),
                                          QStringLiteral("Набор данных %1. Двойной щелчок вставляет [#each %1]; "
                                                         "поле вставляется двойным щелчком по нему.").arg(link->userName()));
            // A field "Price" of the set Goods inserts [Goods."Price"]; the quotes go around the
            // field name only.
            for (const QString& f : link->availableFields())
                addItem(ds, f, QStringLiteral("[%1.\"%2\"]").arg(link->userName(), f),
                        QStringLiteral("Поле %1 набора %2.").arg(f, link->userName()));
        }
    }
    auto* functions = new QTreeWidgetItem(tree, {QStringLiteral("Функции")});
    auto* builtIn = new QTreeWidgetItem(functions, {QStringLiteral("Встроенные")});
    addItem(builtIn, QStringLiteral("iif(условие, да, нет)"), QStringLiteral("[iif(, , )]"),
            QStringLiteral("Значение «да», когда условие истинно, иначе значение «нет»."));
    addItem(builtIn, QStringLiteral("Sum(выражение)"), QStringLiteral("[Sum()]"),
            QStringLiteral("Сумма выражения по строкам группы, по строкам [#each] или по всем строкам набора данных."));
    addItem(builtIn, QStringLiteral("Count()"), QStringLiteral("[Count()]"),
            QStringLiteral("Число строк группы или [#each]; Count(Набор) — число строк набора данных."));
    if (m_report) {
        QMap<QString, QTreeWidgetItem*> categories;
        for (const FunctionInfo& f : m_report->functions()) {
            const QString category = f.category.isEmpty() ? QStringLiteral("Прочие") : f.category;
            // A category node is made when its first function turns up, so categories appear in
            // the order the functions come, and none is empty.
            if (!categories.contains(category))
                categories.insert(category, new QTreeWidgetItem(functions, {category}));
            QStringList commas;
            for (int i = 1; i < f.arity; ++i)
                commas << QString();
            addItem(categories.value(category), f.declaration, QStringLiteral("[%1(%2)]").arg(f.name, commas.join(QStringLiteral(", "))),
                    f.description.isEmpty() ? f.declaration : f.description);
        }
    }
    auto* variables = new QTreeWidgetItem(tree, {QStringLiteral("Переменные")});
    addItem(variables, QStringLiteral("Date"), QStringLiteral("[Date]"), QStringLiteral("Дата формирования отчета."));
    addItem(variables, QStringLiteral("Time"), QStringLiteral("[Time]"), QStringLiteral("Время формирования отчета."));
    addItem(variables, QStringLiteral("Page"), QStringLiteral("[Page]"), QStringLiteral("Номер страницы (в колонтитулах)."));
    addItem(variables, QStringLiteral("TotalPages#"), QStringLiteral("[TotalPages#]"), QStringLiteral("Число страниц отчета."));
    addItem(variables, QStringLiteral("Line"), QStringLiteral("[Line]"), QStringLiteral("Номер строки внутри [#each] или [#row]."));
    auto* markers = new QTreeWidgetItem(tree, {QStringLiteral("Разметка")});
    const struct { const char* text; const char* description; } kMarkers[] = {
        {"[#each Набор]", "Повторяет текст до [#end] для каждой строки набора данных."},
        {"[#each Набор newpage]", "То же, каждая строка с новой страницы."},
        {"[#row Набор]", "В начале первой ячейки строки таблицы: строка повторяется для каждой строки набора; строки выше — заголовок, он повторяется на каждой странице."},
        {"[#group выражение]", "Внутри [#each]: заголовок группы до [#footer], итоги группы после него, до [#end]."},
        {"[#footer]", "Отделяет итоги группы от её заголовка."},
        {"[#if условие]", "Текст до [#end] печатается, когда условие истинно."},
        {"[#end]", "Закрывает [#each], [#group], [#if] и колонтитулы."},
        {"[#pageheader]", "Верхний колонтитул каждой страницы, до [#end]."},
        {"[#pagefooter]", "Нижний колонтитул каждой страницы, до [#end]."},
        {"[#image Набор.\"Поле\" | 40 30]", "Рисунок из поля; после «|» — ширина и высота в мм (необязательно)."},
        {"[#barcode QR выражение]", "Штрихкод: QR, CODE128, EAN13, EAN8, UPCA, CODE39, ITF14, DATAMATRIX, PDF417, AZTEC."},
    };
    // The marker text serves as both caption and inserted text, so sample words such as "Набор"
    // land in the template for the user to replace.
    for (const auto& m : kMarkers)
        addItem(markers, QString::fromUtf8(m.text), QString::fromUtf8(m.text), QString::fromUtf8(m.description));
    tree->expandItem(data);
    tree->expandItem(functions);
}

// Paragraphs are counted from 1 here too, so the number agrees with the one in fault messages.
void ReportDesigner::updateStatus()
{
    const int line = ui->textEditTemplate->textCursor().blockNumber() + 1;
    QString s = QStringLiteral("Строка %1").arg(line);
    if (m_document->isModified())
        s += QStringLiteral("   изменен");
    if (!m_checkText.isEmpty())
        s += QStringLiteral("   |   ") + m_checkText;
    ui->labelStatus->setText(s);
}

// Qt also routes Esc and the window's close button through reject, so one question here covers
// each of these ways out.
void ReportDesigner::reject()
{
    if (confirmLoss())
        QDialog::reject();
}

void ReportDesigner::connectFormatting()
{
    QTextEdit* edit = ui->textEditTemplate;
    // Each button passes a format with just its own property set, so merging keeps the others:
    // making text bold leaves its size alone. With no selection the word under the cursor is
    // formatted, through a copy that leaves the visible cursor in place.
    auto merge = [edit](const QTextCharFormat& f) {
        QTextCursor c = edit->textCursor();
        if (!c.hasSelection())
            c.select(QTextCursor::WordUnderCursor);
        c.mergeCharFormat(f);
        // Sets the editor's typing format as well, so text typed next takes the change even where
        // there is no word to format.
        edit->mergeCurrentCharFormat(f);
    };
    connect(ui->toolButtonBold, &QToolButton::clicked, this, [merge](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        merge(f);
    });
    connect(ui->toolButtonItalic, &QToolButton::clicked, this, [merge](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        merge(f);
    });
    connect(ui->toolButtonUnderline, &QToolButton::clicked, this, [merge](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        merge(f);
    });
    connect(ui->fontComboBox, &QFontComboBox::currentFontChanged, this, [merge](const QFont& font) {
        QTextCharFormat f;
        f.setFontFamilies({font.family()});
        merge(f);
    });
    connect(ui->spinBoxFontSize, &QSpinBox::valueChanged, this, [merge](int size) {
        QTextCharFormat f;
        f.setFontPointSize(size);
        merge(f);
    });
    connect(ui->toolButtonAlignLeft, &QToolButton::clicked, this, [edit] { edit->setAlignment(Qt::AlignLeft); });
    connect(ui->toolButtonAlignCenter, &QToolButton::clicked, this, [edit] { edit->setAlignment(Qt::AlignHCenter); });
    connect(ui->toolButtonAlignRight, &QToolButton::clicked, this, [edit] { edit->setAlignment(Qt::AlignRight); });
    connect(ui->toolButtonTable, &QToolButton::clicked, this, [edit] {
        // grid lines as the pages draw them: the table's colour between white cells
        QTextTableFormat f;
        // With no border and a spacing of 1, the dark table background shows through the gaps as
        // thin lines, once the cells are painted white below.
        f.setBorder(0);
        f.setCellSpacing(1);
        f.setCellPadding(2);
        f.setBackground(Qt::darkGray);
        f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QTextTable* table = edit->textCursor().insertTable(2, 3, f);
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextCharFormat cf = cell.format();
                cf.setBackground(Qt::white);
                cell.setFormat(cf);
            }
        edit->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    });
    connect(ui->toolButtonPicture, &QToolButton::clicked, this, [this, edit] {
        const QString file = dialogs().openFileName(this, QStringLiteral("Вставить рисунок"), QString(),
                                                    QStringLiteral("Рисунки (*.png *.jpg *.jpeg *.bmp *.gif);;Все файлы (*)"));
        if (file.isEmpty())
            return;
        QImage image(file);
        if (image.isNull()) {
            dialogs().message(this, QStringLiteral("Файл «%1» не является рисунком.").arg(file));
            return;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QTextImageFormat f;   // embedded: the template stays one file
        f.setName(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
        const double maxWidth = mmToPx(currentPage().contentMm().width());
        // Pictures are shrunk to the content width but never enlarged. With 680 pixels available,
        // a 1360 × 800 picture becomes 680 × 400, and one 300 wide keeps its size.
        const double width = qMin<double>(image.width(), maxWidth);
        f.setWidth(width);
        f.setHeight(image.height() * width / qMax(1, image.width()));
        edit->textCursor().insertImage(f);
    });
    // The way back: the controls follow the format at the cursor. The buttons listen to clicked,
    // which setChecked does not emit, so they cannot reapply a format.
    connect(edit, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& f) {
        ui->toolButtonBold->setChecked(f.fontWeight() >= QFont::DemiBold);
        ui->toolButtonItalic->setChecked(f.fontItalic());
        ui->toolButtonUnderline->setChecked(f.fontUnderline());
        // The size is 0 when the format sets none, and the box then keeps its value. valueChanged
        // does fire on setValue, so without the block moving the cursor would apply the size to
        // the word under it; 10.5 would even become 10.
        if (f.fontPointSize() > 0) {
            ui->spinBoxFontSize->blockSignals(true);
            ui->spinBoxFontSize->setValue(int(f.fontPointSize()));
            ui->spinBoxFontSize->blockSignals(false);
        }
    });
}

} // namespace report
