/*
 * Runs the goods import dialog from workbook to result. Opening a workbook fills ColumnByCaption
 * and the mapping boxes; PrepareRun turns the boxes into a settings object, and the preview and
 * the real import both start from it. The import runs on a TProcess worker, which shares a cancel
 * flag and an outcome object with the window through shared pointers, while progress is posted
 * back to the window's thread. A non-null m_worker means a run is on: opening and starting are
 * then refused, and closing asks the run to stop and is completed in RunEnded.
 */
#include "Tfrm_ImportProductList.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "ImportErrorList.h"
#include "TDataModule1.h"
#include "TProcess.h"
#include "ado/Query.h"
#include "ui_Tfrm_ImportProductList.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

// The destructor resets this pointer just when it refers to the window being destroyed, so
// destroying another instance leaves it alone.
Tfrm_ImportProductList* frm_ImportProductList = nullptr;

namespace {

// What follows the prefix in a box's object name becomes the key in the settings' Columns, so
// renaming a box in the form changes what the import receives.
const QString MappingPrefix = QStringLiteral("CommonComboBox_");
const int PreviewRows = 20;
// In scroll bar units for each wheel event, whatever the size of its delta.
const int WheelStep = 5;

const QString GroupHelp = QStringLiteral(
    "Если в имопртируемом Excel-файле товаров есть столбец,    определяющий категорию(раздел) данного товара, то "
    "укажите его в данном поле.    В этом случае в базе CRM будут созданы все несуществующие разделы товаров,    и "
    "соответсвующие товары будут добавлены в эти разделы. Если же разделы уже    есть в базе, то соответствующие "
    "товары будут добавлены в существующие разделы.    Если вы не указываете столбец раздела, товары добавляются в "
    "корень справочника.");
const QString ExtCodeHelp = QStringLiteral("Внешний код служит для связи с другими программами (например с 1С).");
const QString DateHelp = QStringLiteral(
    "Формат ячейки даты во входном файле Excel должен иметь тип [Дата] и содержать значение даты вида dd.mm.yyyy");

// the items of a list: an empty item first, for "nothing chosen"
void fillList(QComboBox* box, const QStringList& items)
{
    // The empty item takes index 0 and the captions start at 1; OpenWorkbook relies on this when
    // it accepts a found index only above 0.
    box->clear();
    box->addItem(QString());
    box->addItems(items);
}

// blanks and control characters off both ends
QString trimmedCaption(const QString& text)
{
    // The kept part is [from, to). For two blanks, "Цена" and a line break, from stops at 2 and to
    // at 6, so four characters are taken; a text of blanks alone ends with from == to and gives an
    // empty string.
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Reads the letters as a base-26 number with digits 1 to 26: "AJ" gives 1, then 1 * 26 + 10 = 36.
// An empty string gives 0, which the callers use as "no column". The letters must be capitals A to
// Z, as ColumnLettersByColumn makes them.
int lettersToColumn(const QString& letters)
{
    int column = 0;
    for (const QChar ch : letters)
        column = column * 26 + (ch.unicode() - u'A' + 1);
    return column;
}

} // namespace

const QStringList& Tfrm_ImportProductList::ColumnLettersByColumn()
{
    // Built on the first call and shared afterwards. Index 26 gives 26 / 26 - 1 = 0 and 26 % 26 =
    // 0, so "AA"; index 35 gives 0 and 9, so "AJ". The two-letter form holds up to index 701,
    // "ZZ".
    static const QStringList letters = [] {
        QStringList l;
        for (int i = 0; i < MaxColumns; ++i)
            l << (i < 26 ? QString(QChar(u'A' + i)) : QString(QChar(u'A' + i / 26 - 1)) + QChar(u'A' + i % 26));
        return l;
    }();
    return letters;
}

Tfrm_ImportProductList::Tfrm_ImportProductList(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ImportProductList>())
{
    ui->setupUi(this);
    setFixedSize(734, 740);
    ui->Button_open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    // The order carries meaning: PrepareRun stores the index plus one as FoundBy, so 1 is the
    // name, 2 the article and 3 the external code. The label marks and the key field names follow
    // the same order.
    ui->cxComboBoxCompareType->addItems(
        {QStringLiteral("Наименованию"), QStringLiteral("Артикулу"), QStringLiteral("Внешнему коду")});
    ui->cxComboBoxCompareType->setCurrentIndex(0);
    // A range of 0 to 0 would turn the bar into a busy indicator, so an idle bar gets a maximum of
    // 1. The %v format shows the row count instead of a percentage.
    ui->suiProgressBar1->setRange(0, 1);
    ui->suiProgressBar1->setValue(0);
    ui->suiProgressBar1->setFormat(QStringLiteral("%v"));
    ui->PreviewTable->verticalHeader()->hide();
    // the batch number and the date of actuality are not offered
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label_PART_NUMBER, ui->CommonComboBox_PART_NUMBER,
                                                      ui->Label_DATE_ACTUAL, ui->CommonComboBox_DATE_ACTUAL,
                                                      ui->cxLabelHelpDate})
        w->hide();
    for (int n = 1; n <= 10; ++n)
        if (auto* box = findChild<QComboBox*>(QStringLiteral("cb_AddFieldList%1").arg(n)))
            box->setCurrentIndex(-1);

    connect(ui->Button_open, &QToolButton::clicked, this, &Tfrm_ImportProductList::Button_openClick);
    connect(ui->cxButton2, &QPushButton::clicked, this, &Tfrm_ImportProductList::cxButton2Click);
    connect(ui->ButtonPreview, &QPushButton::clicked, this, &Tfrm_ImportProductList::ButtonPreviewClick);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &Tfrm_ImportProductList::ButtonCancelClick);
    connect(ui->ButtonSaveErrors, &QPushButton::clicked, this, &Tfrm_ImportProductList::ButtonSaveErrorsClick);
    // Both signals are needed: a typed text can change without the current index changing, and
    // CompareIndex judges by the text.
    connect(ui->cxComboBoxCompareType, &QComboBox::currentIndexChanged, this,
            &Tfrm_ImportProductList::cxComboBoxCompareTypePropertiesEditValueChanged);
    connect(ui->cxComboBoxCompareType, &QComboBox::editTextChanged, this,
            &Tfrm_ImportProductList::cxComboBoxCompareTypePropertiesEditValueChanged);
    connect(ui->cxLabelHelpGroup, &QToolButton::clicked, this, &Tfrm_ImportProductList::cxLabelHelpGroupClick);
    connect(ui->cxLabelHelpExtCode, &QToolButton::clicked, this, &Tfrm_ImportProductList::cxLabelHelpExtCodeClick);
    connect(ui->cxLabelHelpDate, &QToolButton::clicked, this, &Tfrm_ImportProductList::cxLabelHelpDateClick);
    // Wheel events over the scroll area arrive at its viewport, so the filter sits there and not
    // on ScrollBox1 itself.
    ui->ScrollBox1->viewport()->installEventFilter(this);
    // The first item was chosen before the signals were connected, so the labels are brought in
    // line by hand once.
    cxComboBoxCompareTypePropertiesEditValueChanged();
}

Tfrm_ImportProductList::~Tfrm_ImportProductList()
{
    // A worker may outlive the window. It is told to stop but not waited for; it holds its own
    // share of the flag, and its callbacks test a QPointer before they touch the window.
    if (m_cancel)
        m_cancel->store(true);
    ColumnByCaption.clear();
    CustomFieldByCaption.clear();
    if (frm_ImportProductList == this)
        frm_ImportProductList = nullptr;
}

QList<QComboBox*> Tfrm_ImportProductList::MappingControls() const
{
    // The search goes through all levels of child widgets, so the value boxes of the custom fields
    // and the boxes hidden by the constructor are included as well.
    QList<QComboBox*> out;
    for (QComboBox* box : findChildren<QComboBox*>())
        if (box->objectName().contains(QStringLiteral("CommonComboBox")))
            out << box;
    return out;
}

// ---------------------------------------------------------------- showing

void Tfrm_ImportProductList::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Reloading then would wipe the custom fields already chosen.
    if (!Event->spontaneous())
        FormShow();
}

void Tfrm_ImportProductList::FormShow()
{
    // custom fields of the goods: live, enabled, not pictures
    struct Field {
        QString caption;
        QString value;
    };
    QList<Field> fields;
    // A failed query is reported and the window still opens; the boxes are then filled with
    // whatever fields were read before the failure.
    try {
        ado::Query q(DataModule1->ADOConnection1);
        // coalesce lets a row with a NULL IS_DELETED count as live. A NULL type fails the <>
        // comparison, so such a row is left out.
        q.setSql(QStringLiteral(
            "SELECT ADD_FIELD_CAPTION, ADD_FIELD_NAME, ADD_FIELD_TYPE FROM SETTING_ADD_FIELDS_MODULE "
            "WHERE coalesce(IS_DELETED, 0) = 0 AND ID_MODULE = 14 AND ADD_FIELD_TYPE <> 'image' "
            "AND ENABLED_FILED = 'True' ORDER BY ID"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            fields << Field{q.fieldByName(QStringLiteral("ADD_FIELD_CAPTION")).asString(),
                            q.fieldByName(QStringLiteral("ADD_FIELD_NAME")).asString() + u'#'
                                + q.fieldByName(QStringLiteral("ADD_FIELD_TYPE")).asString()};
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    for (QComboBox* box : ui->GroupBoxAddFields->findChildren<QComboBox*>()) {
        if (!box->objectName().contains(QStringLiteral("cb_AddFieldList")))
            continue;
        try {
            // Just the box tagged 1 rebuilds the caption map, so it is not cleared and refilled
            // for each box. A box without the property reads as 0.
            const bool master = box->property("tag").toInt() == 1;
            if (master)
                CustomFieldByCaption.clear();
            QStringList captions;
            for (const Field& f : fields) {
                // Fields with equal captions are each listed, but the map keeps the first one,
                // which by the query's order has the lowest ID.
                captions << f.caption;
                if (master && !CustomFieldByCaption.contains(f.caption))
                    CustomFieldByCaption.insert(f.caption, f.value);
            }
            fillList(box, captions);
            box->setCurrentIndex(-1);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    }
    ui->ScrollBox1->setFocus();
}

// ------------------------------------------------------------ the workbook

xlsx::CellRef Tfrm_ImportProductList::FindLastCell() const
{
    return m_book ? m_book->lastCell() : xlsx::CellRef();
}

// An unknown caption gives an empty address, which ReadCellText answers with an empty text. A
// caption held in column C with row 5 gives "C5".
QString Tfrm_ImportProductList::CellAddressFor(const QString& Caption, int Row) const
{
    const QString letters = ColumnByCaption.value(Caption);
    return letters.isEmpty() ? QString() : letters + QString::number(Row);
}

QString Tfrm_ImportProductList::ReadCellText(const QString& Address) const
{
    if (!m_book || Address.isEmpty())
        return QString();
    return m_book->cellText(Address);
}

void Tfrm_ImportProductList::Button_openClick()
{
    if (Running())
        return;
    // This is the row the captions are read from; changing the spin box later has no effect until
    // a workbook is opened again.
    const int headerRow = ui->cxSpinEdit1->value();
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = QStringLiteral("MS Office Excel 2010|*.xlsx|MS Office Excel |*.xls");
    if (!dialog.Execute(this))
        return;
    // Workbook::open comes first in OpenWorkbook, so if it throws, the earlier workbook, its
    // captions and the chosen mapping stay in use.
    try {
        OpenWorkbook(dialog.FileName, headerRow);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Файл MS Excel не открыт. ") + ExceptionText(e));
        return;
    }
    ui->cxButton2->setEnabled(true);
    ui->ButtonPreview->setEnabled(true);
}

void Tfrm_ImportProductList::OpenWorkbook(const QString& FileName, int HeaderRow)
{
    // The old workbook is replaced only when the open has returned. The caption map must be
    // rebuilt with it, since its letters describe one particular sheet.
    m_book = xlsx::Workbook::open(FileName);
    ui->LabelFile->setText(FileName);
    ColumnByCaption.clear();
    // the columns of the used area, no further than the window's table reaches
    const int columns = std::min(m_book->lastCell().column, int(MaxColumns));
    QStringList master;
    for (int i = 0; i < columns; ++i) {
        const QString letters = ColumnLettersByColumn().at(i);
        QString caption;
        // The try block surrounds a single cell, so one caption cell holding an error value costs
        // that column alone and the loop goes on.
        try {
            caption = trimmedCaption(ReadCellText(letters + QString::number(HeaderRow)));
        } catch (const xlsx::Error&) {
            continue;   // an error value is no caption
        }
        // A column without a caption cannot be mapped, because the boxes refer to columns by
        // caption.
        if (caption.isEmpty())
            continue;
        // A caption found in both C and F is listed twice in the boxes, yet either item leads to
        // C.
        master << caption;
        if (!ColumnByCaption.contains(caption))
            ColumnByCaption.insert(caption, letters);
    }
    {
        // The name box is refilled with its signals blocked and, unlike the boxes below, does not
        // get its earlier choice back.
        QSignalBlocker block(ui->CommonComboBox_DISCRIPTION_TOVAT);
        fillList(ui->CommonComboBox_DISCRIPTION_TOVAT, master);
    }
    // a caption chosen before stays chosen where the new workbook has it
    for (QComboBox* box : MappingControls()) {
        if (box == ui->CommonComboBox_DISCRIPTION_TOVAT)
            continue;
        // Must be read before fillList, which clears the box and its current text.
        const QString chosen = box->currentText();
        fillList(box, master);
        // A caption missing from the new workbook gives -1, and the box falls back to the empty
        // item at 0.
        const int again = chosen.isEmpty() ? -1 : box->findText(chosen);
        box->setCurrentIndex(again > 0 ? again : 0);
    }
}

// Gives 0 for a box that is missing, disabled, hidden or empty. isHidden is used because it does
// not depend on a parent being shown. isEnabled does depend on the parents: a box inside
// ScrollBox1 counts as unmapped while SetRunning keeps that area disabled.
int Tfrm_ImportProductList::ColumnOf(QComboBox* Control) const
{
    if (!Control || !Control->isEnabled() || Control->isHidden() || Control->currentText().isEmpty())
        return 0;
    // A text that is no caption of the workbook looks up an empty string and so also ends as 0.
    return lettersToColumn(ColumnByCaption.value(Control->currentText()));
}

// ---------------------------------------------------------- the match field

int Tfrm_ImportProductList::CompareIndex() const
{
    // a typed text counts only when it is one of the items
    const int index = ui->cxComboBoxCompareType->findText(ui->cxComboBoxCompareType->currentText(), Qt::MatchExactly);
    return index;
}

void Tfrm_ImportProductList::cxComboBoxCompareTypePropertiesEditValueChanged()
{
    // Both labels are first set back to plain, so the mark of an earlier choice goes away.
    // Matching by name, or a text that is no item, leaves both unmarked.
    QFont plain = ui->StaticTextCode->font();
    plain.setBold(false);
    ui->StaticTextCode->setFont(plain);
    ui->StaticTextExtCode->setFont(plain);
    ui->StaticTextCode->setText(QStringLiteral("Артикул:"));
    ui->StaticTextExtCode->setText(QStringLiteral("Внешний код:"));
    QFont bold = plain;
    bold.setBold(true);
    const int index = CompareIndex();
    if (index == 1) {
        ui->StaticTextCode->setFont(bold);
        ui->StaticTextCode->setText(QStringLiteral("Артикул *:"));
    } else if (index == 2) {
        ui->StaticTextExtCode->setFont(bold);
        ui->StaticTextExtCode->setText(QStringLiteral("Внешний код *:"));
    }
}

void Tfrm_ImportProductList::cxLabelHelpGroupClick()
{
    DataModule1->ShowInfoMessage(GroupHelp);
}

void Tfrm_ImportProductList::cxLabelHelpExtCodeClick()
{
    DataModule1->ShowInfoMessage(ExtCodeHelp);
}

void Tfrm_ImportProductList::cxLabelHelpDateClick()
{
    DataModule1->ShowInfoMessage(DateHelp);
}

bool Tfrm_ImportProductList::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ui->ScrollBox1->viewport() && Event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(Event);
        QScrollBar* bar = ui->ScrollBox1->verticalScrollBar();
        // setValue keeps the bar within its range, so no check is needed at either end.
        if (wheel->angleDelta().y() < 0)
            bar->setValue(bar->value() + WheelStep);
        else if (wheel->angleDelta().y() > 0)
            bar->setValue(bar->value() - WheelStep);
        // Reported as handled, so the scroll area does not add its own scrolling to the step.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// ------------------------------------------------------------------- the run

bool Tfrm_ImportProductList::PrepareRun(imports::TProductImportSettings* s, QString* Failure)
{
    *s = imports::TProductImportSettings();
    // A missing workbook is no failure here; both callers in this class test m_book first.
    s->FileName = m_book ? m_book->fileName() : QString();
    // CompareIndex gives -1 for no match, which becomes 0 and is caught by the next check.
    s->FoundBy = CompareIndex() + 1;
    if (s->FoundBy < 1) {
        *Failure = QStringLiteral("Не выбрано поле для сравнения!");
        return false;
    }
    // Trimmed the same way as the captions in OpenWorkbook; otherwise the lookups in
    // ColumnByCaption would miss.
    const QString name = trimmedCaption(ui->CommonComboBox_DISCRIPTION_TOVAT->currentText());
    const QString code = trimmedCaption(ui->CommonComboBox_CODE->currentText());
    const QString extCode = trimmedCaption(ui->CommonComboBox_EXT_CODE->currentText());
    // True when the text is a caption of the open workbook. A lone "*" and a typed text that
    // matches no caption count as not mapped.
    const auto names = [this](const QString& caption) {
        return !caption.isEmpty() && caption != QLatin1StringView("*") && ColumnByCaption.contains(caption);
    };
    static const QStringList keyFields{QStringLiteral("Наименование"), QStringLiteral("Артикул"),
                                       QStringLiteral("Внешний код")};
    // Picks the caption whose column will be used for matching; FoundBy is 1 to 3 at this point.
    const QString key = s->FoundBy == 1 ? name : s->FoundBy == 2 ? code : extCode;
    if (!names(key)) {
        *Failure = QStringLiteral("Для сравнения выбрано поле \"%1\", но не указан столбец для его получения!")
                       .arg(keyFields.at(s->FoundBy - 1));
        return false;
    }
    // a row without a name is never imported, and the article that decides the skip must come from somewhere
    if (!names(name)) {
        *Failure = QStringLiteral("Не указан столбец для поля \"Наименование\"! Без него ни один товар не будет "
                                  "импортирован.");
        return false;
    }
    s->SkipEmptySku = ui->cb_SkipEmptySKU->isChecked();
    // The article column is optional until rows without an article are to be skipped; then it
    // becomes required.
    if (s->SkipEmptySku && !names(code)) {
        *Failure = QStringLiteral("Выбран пропуск товаров с неуказанным артикулом, но не указан столбец для поля "
                                  "\"Артикул\"!");
        return false;
    }
    s->FirstRow = ui->cxSpinEdit2->value();
    s->Update = ui->rgCheckDuplicateUpdate->isChecked();
    // No test is needed here because the name was checked above; the next two columns may be
    // unmapped and then stay 0.
    s->NameColumn = lettersToColumn(ColumnByCaption.value(name));
    s->CodeColumn = names(code) ? lettersToColumn(ColumnByCaption.value(code)) : 0;
    s->ExtCodeColumn = names(extCode) ? lettersToColumn(ColumnByCaption.value(extCode)) : 0;
    for (QComboBox* box : ui->ProductInfoGroupBox->findChildren<QComboBox*>()) {
        if (box == ui->CommonComboBox_DISCRIPTION_TOVAT || !box->objectName().startsWith(MappingPrefix))
            continue;
        // Unmapped boxes are not entered at all, so a missing key stands for "no column".
        if (const int column = ColumnOf(box))
            s->Columns.insert(box->objectName().mid(MappingPrefix.size()), column);
    }
    // Each slot needs a pair: the value box gives the sheet column and the list box the custom
    // field. If either is empty the slot keeps its default, and later slots do not move up: pair 3
    // is stored at index 2 even when pair 2 is unused.
    for (int n = 1; n <= 10; ++n) {
        auto* value = findChild<QComboBox*>(QStringLiteral("CommonComboBox_ADD_FIELD%1_VALUE").arg(n));
        auto* field = findChild<QComboBox*>(QStringLiteral("cb_AddFieldList%1").arg(n));
        const int column = ColumnOf(value);
        if (!field || field->currentText().isEmpty() || column == 0)
            continue;
        const QString described = CustomFieldByCaption.value(field->currentText());
        // The stored value is split at the first #, so "COLOR#list" gives the name COLOR and the
        // type list. A position of -1 (unknown caption) or 0 (empty name) leaves the slot unused.
        const qsizetype hash = described.indexOf(u'#');
        if (hash <= 0)
            continue;
        s->FieldNames[size_t(n - 1)] = described.left(hash);
        s->FieldTypes[size_t(n - 1)] = described.mid(hash + 1);
        s->FieldColumns[size_t(n - 1)] = column;
    }
    return true;
}

void Tfrm_ImportProductList::cxButton2Click()
{
    if (Running())
        return;
    if (!m_book) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указан файл MS Excel источник данных."));
        return;
    }
    imports::TProductImportSettings settings;
    QString failure;
    if (!PrepareRun(&settings, &failure)) {
        DataModule1->ShowInfoMessage(failure);
        return;
    }
    // Both ends count: a last row of 120 and a first row of 2 make 119 rows. A first row below the
    // used area gives zero or less.
    const int rows = FindLastCell().row - settings.FirstRow + 1;
    // The maximum is at least 1, for the same reason as in the constructor.
    ui->suiProgressBar1->setRange(0, std::max(rows, 1));
    ui->suiProgressBar1->setValue(0);
    if (rows <= 0) {
        // no data row: nothing to read or store
        ShowErrors({});
        DataModule1->ShowPlainMessage(QStringLiteral("Импорт товаров завершен"));
        Q_EMIT RunFinished();
        return;
    }
    QString key;
    // The key is fetched on the window's own connection and handed to the worker. Without it no
    // worker is created, and the controls have not been switched yet, so returning is enough.
    try {
        ado::Query issue(DataModule1->ADOConnection1);
        issue.setSql(QStringLiteral("SELECT dbo.ISSUE_SESSION_HANDOVER() AS HANDOVER_KEY"));
        issue.open();
        key = issue.fieldByName(QStringLiteral("HANDOVER_KEY")).asString();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Импорт не запущен. ") + ExceptionText(e));
        return;
    }

    // A new flag for each run, so the cancel of an earlier run cannot stop this one.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // The worker writes it and OnTerminate reads it; shared ownership keeps it alive even if the
    // window is gone by then.
    auto outcome = std::make_shared<imports::TProductImportOutcome>();
    // Copied here on the window's thread, so the worker does not reach into DataModule1.
    const ado::ConnectionSettings connection = DataModule1->ADOConnection1->settings();
    QPointer<Tfrm_ImportProductList> self(this);
    // A local copy, because naming the member in the lambda would capture this, and the window may
    // be destroyed during the run.
    auto cancel = m_cancel;
    m_worker = new TProcess(nullptr, [=](int*) {
        *outcome = imports::RunProductImport(connection, key, settings, *cancel, [self](int done) {
            // The progress callback runs on the worker, while widgets may be touched only on the
            // GUI thread. The call is queued to qApp, which outlasts the window, and self is
            // tested there.
            QMetaObject::invokeMethod(qApp, [self, done] {
                if (!self)
                    return;
                // QProgressBar ignores a value beyond its maximum, so the count is capped.
                self->ui->suiProgressBar1->setValue(std::min(done, self->ui->suiProgressBar1->maximum()));
                self->ui->Label10->setText(QString::number(done));
            }, Qt::QueuedConnection);
        });
    });
    // The thread object frees itself, which is why RunEnded just drops the pointer.
    m_worker->FreeOnTerminate = true;
    m_worker->OnTerminate = [self, outcome, rows](TProcess*) {
        if (!self)
            return;
        // The bar is filled to the end only after a completed run; a failed or cancelled one
        // leaves it where it stopped.
        if (outcome->Failure.isEmpty() && !outcome->Cancelled) {
            self->ui->suiProgressBar1->setValue(rows);
            self->ui->Label10->setText(QString::number(rows));
        }
        self->RunEnded(*outcome);
    };
    // Resume comes last, once the handlers are in place and the controls are switched.
    SetRunning(true);
    m_worker->Resume();
}

void Tfrm_ImportProductList::SetRunning(bool On)
{
    ui->cxButton2->setEnabled(!On);
    ui->Button_open->setEnabled(!On);
    // The preview needs a workbook as well as an idle window.
    ui->ButtonPreview->setEnabled(!On && m_book);
    ui->ButtonCancel->setEnabled(On);
    ui->ScrollBox1->setEnabled(!On);
}

void Tfrm_ImportProductList::ButtonCancelClick()
{
    // This only asks: the run counts as running until RunEnded clears m_worker. Disabling the
    // button shows that the request was taken.
    if (m_cancel)
        m_cancel->store(true);
    ui->ButtonCancel->setEnabled(false);
}

void Tfrm_ImportProductList::RunEnded(const imports::TProductImportOutcome& Outcome)
{
    // Must come before close() below, since closeEvent refuses to close while Running() is true.
    m_worker = nullptr;
    SetRunning(false);
    // A failure is reported ahead of a cancel. In both cases the error list of the last completed
    // run stays on show.
    if (!Outcome.Failure.isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Импорт не выполнен, ни одна запись не сохранена. ")
                                      + Outcome.Failure);
    } else if (Outcome.Cancelled) {
        DataModule1->ShowPlainMessage(QStringLiteral("Импорт отменен, ни одна запись не сохранена."));
    } else {
        ShowErrors(Outcome.Messages);
        if (!Outcome.Messages.isEmpty())
            DataModule1->ShowInfoMessage(Outcome.Messages.join(u'\n'));
        DataModule1->ShowPlainMessage(QStringLiteral("Импорт товаров завершен"));
    }
    // Sent after every kind of ending, when the message has been shown and the controls are usable
    // again.
    Q_EMIT RunFinished();
    if (m_closeAfterRun)
        close();
}

void Tfrm_ImportProductList::ShowErrors(const QStringList& Lines)
{
    imports::ShowImportErrors(ui->ErrorList, ui->ResultTabs, ui->TabErrors, Lines);
}

QStringList Tfrm_ImportProductList::ErrorLines() const { return imports::ImportErrorLines(ui->ErrorList); }

void Tfrm_ImportProductList::ButtonSaveErrorsClick()
{
    imports::SaveImportErrors(this, ui->ErrorList, QStringLiteral("Ошибки импорта товаров.txt"));
}

void Tfrm_ImportProductList::ButtonPreviewClick()
{
    if (!m_book) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указан файл MS Excel источник данных."));
        return;
    }
    imports::TProductImportSettings settings;
    QString failure;
    QList<imports::TPreparedProduct> rows;
    try {
        // The same checks as for the real run, so a mapping that cannot be imported is refused
        // here with the same message.
        if (!PrepareRun(&settings, &failure)) {
            DataModule1->ShowInfoMessage(failure);
            return;
        }
        // Returning false ends the reading, so it stops at the twentieth row; skipped and failing
        // rows count too.
        m_book->readRows(settings.FirstRow, [&](int row, const QList<xlsx::Cell>& cells) {
            rows << imports::PrepareProductRow(settings, row, cells);
            return rows.size() < PreviewRows;
        });
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    // the columns: the row, its state, then every value that some row fills (flags aside)
    const QStringList& params = imports::ProductStagingColumns();
    // Holds indexes into the staging columns. An index enters when at least one previewed row has
    // a value there; the size test allows for rows with fewer values.
    QList<int> shown;
    for (int i = 0; i < params.size(); ++i) {
        if (params.at(i).startsWith(QLatin1StringView("IS_")) || params.at(i) == QLatin1StringView("FOUND_BY"))
            continue;
        for (const auto& r : rows)
            if (i < r.Values.size() && r.Values.at(i)) {
                shown << i;
                break;
            }
    }
    QTableWidget* table = ui->PreviewTable;
    table->clear();
    table->setRowCount(int(rows.size()));
    table->setColumnCount(2 + int(shown.size()));
    QStringList headers{QStringLiteral("Строка"), QStringLiteral("Состояние")};
    for (int i : shown)
        headers << params.at(i);
    table->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r) {
        const auto& row = rows.at(r);
        // Skipping outranks an error in the text, and the shading below uses the same order.
        const QString state = row.Skipped ? QStringLiteral("пропускается")
            : !row.Error.isEmpty()        ? QStringLiteral("ошибка: ") + row.Error
                                          : QStringLiteral("отправляется");
        table->setItem(r, 0, new QTableWidgetItem(QString::number(row.Row)));
        table->setItem(r, 1, new QTableWidgetItem(state));
        for (int c = 0; c < shown.size(); ++c) {
            const auto& v = shown.at(c) < row.Values.size() ? row.Values.at(shown.at(c)) : std::nullopt;
            // Every cell gets an item, even an empty one, because the shading loop uses the items
            // without testing them.
            table->setItem(r, 2 + c, new QTableWidgetItem(v ? *v : QString()));
        }
        // A default QColor is invalid and stands for "no shading".
        const QColor shade = row.Skipped ? QColor(230, 230, 230) : !row.Error.isEmpty() ? QColor(255, 205, 205) : QColor();
        if (shade.isValid())
            for (int c = 0; c < table->columnCount(); ++c)
                table->item(r, c)->setBackground(shade);
    }
    table->resizeColumnsToContents();
    ui->ResultTabs->setVisible(true);
    ui->ResultTabs->setCurrentWidget(ui->TabPreview);
}

// --------------------------------------------------------------- closing

void Tfrm_ImportProductList::closeEvent(QCloseEvent* Event)
{
    if (Running()) {
        // the run stops and rolls back; the window closes when it has ended
        m_closeAfterRun = true;
        ButtonCancelClick();
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

void Tfrm_ImportProductList::reject()
{
    // Escape calls reject without going through closeEvent, so the same guard is needed here;
    // otherwise the window would vanish in the middle of a run.
    if (Running()) {
        m_closeAfterRun = true;
        ButtonCancelClick();
        return;
    }
    QDialog::reject();
}
