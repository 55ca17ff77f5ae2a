/*
 * Shows the tag table in a read-only grid, narrows it by a keyword, exports it and tries the tags
 * on a real template. The constructor builds the query, the columns and the signal links; the
 * first show opens the query. Accepts is the single filter rule, used both by the grid and by the
 * test generation, so the test covers the rows the user sees. The test also depends on the
 * document types window: through the global pointer it reads that list's current row to find the
 * template, so that list must be open and stand on a row.
 */
#include "Tfrm_ListSprTegsMsWord.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "Tfrm_SelectTipDocuments.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Export.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "office/DocumentOutput.h"
#include "office/DocxDocument.h"
#include "registry/Registry.h"
#include "ui_Tfrm_ListSprTegsMsWord.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

Tfrm_ListSprTegsMsWord* frm_ListSprTegsMsWord = nullptr;

namespace {

// Values under this key hold template paths; a type's KEY_DOC is the name of the value to read.
const QString ConstantKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");

// a question with "Да", "Нет" and "Отмена": true for "Да" only
bool askYesNoCancel(QWidget* Parent, const QString& Text)
{
    // While a message script is set, the question goes through the data module, so no real box
    // waits for a click.
    if (CurrentMessageScript())
        return DataModule1->AskYesNo(Text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), Text, QMessageBox::NoButton, Parent);
    QAbstractButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.exec();
    // Esc and the close box act as "Отмена", the one button with the reject role, so they give
    // false just as "Нет" does.
    return box.clickedButton() == yes;
}

} // namespace

Tfrm_ListSprTegsMsWord::Tfrm_ListSprTegsMsWord(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListSprTegsMsWord>())
{
    ui->setupUi(this);
    ADOQuery_all = NewCardQuery(this, "ADOQuery_all", QStringLiteral("SELECT * FROM LIST_TEG_MSWORD"));
    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGridLayout->addWidget(cxGrid1);
    grid::TableView* v = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1 = v;
    struct Col { const char* field; const char* caption; int width; };
    // The captions hold Cyrillic text and need fromUtf8; the field names are plain ASCII, so
    // QLatin1String is enough. The field name also ends the column's object name, for example
    // cxGrid1DBTableView1TEG_MSWORD.
    for (const Col& c : {Col{"ID_LIST_TEG_MSWORD", "", 40}, Col{"TEG_MSWORD", "Описание", 300},
                         Col{"GROUS_TEG", "Группа", 160}, Col{"NAME_TEG_MSWORD", "Тег", 180}}) {
        grid::Column* column = v->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setReadOnly(true);
    }
    v->columnByFieldName(QStringLiteral("ID_LIST_TEG_MSWORD"))->setVisible(false);
    grid::Column* description = v->columnByFieldName(QStringLiteral("TEG_MSWORD"));
    description->setFooterSummary(grid::SummaryKind::Count);
    description->setFooterFormat(QStringLiteral("Всего в списке: %1"));
    v->columnByFieldName(QStringLiteral("GROUS_TEG"))->setFooterSummary(grid::SummaryKind::Count);
    v->setFooter(true);
    v->setEditing(false);
    v->setEmptyText(QStringLiteral("<Нет тегов>"));
    // The grid asks Accepts for each record by its index in the query, so the filter works on the
    // client and the SQL text stays the same for any keyword.
    v->setRecordFilter([this](int record) { return Accepts(record); });
    v->setDataSource(new ado::DataSource(ADOQuery_all, this));

    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, [this] { ButtonEdit_findPropertiesChange(); });
    connect(ui->cxButton6, &QPushButton::clicked, this, [this] { cxButton6Click(); });
    connect(ui->cxButton7, &QPushButton::clicked, this, [this] { cxButton7Click(); });
    connect(ui->ToolButton2, &QPushButton::clicked, this, [this] { ToolButton2Click(); });
}

Tfrm_ListSprTegsMsWord::~Tfrm_ListSprTegsMsWord()
{
    if (frm_ListSprTegsMsWord == this)
        frm_ListSprTegsMsWord = nullptr;
}

void Tfrm_ListSprTegsMsWord::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets a show event again when it is restored after being minimised; the flag keeps
    // that from running the set-up and centring a second time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
        CentreInsideScreen(this);
    }
}

void Tfrm_ListSprTegsMsWord::FormShow()
{
    try {
        if (!ADOQuery_all->active())
            ADOQuery_all->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// Looks for the keyword anywhere in the description (TEG_MSWORD), not in the tag itself, ignoring
// case: with "дат" typed, "Дата договора" stays and "Номер" goes. An empty keyword accepts each
// row. If the query has no such field, a non-empty keyword accepts none.
bool Tfrm_ListSprTegsMsWord::Accepts(int Record) const
{
    if (m_keyword.isEmpty())
        return true;
    const int field = ADOQuery_all->fieldIndex(QStringLiteral("TEG_MSWORD"));
    return field >= 0 && ADOQuery_all->value(Record, field).toString().contains(m_keyword, Qt::CaseInsensitive);
}

void Tfrm_ListSprTegsMsWord::ButtonEdit_findPropertiesChange()
{
    // the typed text is taken literally: no pattern characters
    m_keyword = ui->ButtonEdit_find->text();
    // Reopening makes the grid run the record filter again with the new keyword. It also re-reads
    // the table on each change of the text.
    try {
        ADOQuery_all->close();
        ADOQuery_all->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_ListSprTegsMsWord::cxButton6Click()
{
    TFileDialog dialog(TFileDialog::Save, this);
    dialog.Filter = QStringLiteral("Microsoft Excel|*.xlsx");
    dialog.FileName = QStringLiteral("ListTegWord");
    if (!dialog.Execute(this))
        return;
    QString file = dialog.FileName;
    // "tags" becomes "tags.xlsx" and "tags.xls" becomes "tags.xls.xlsx", while "tags.XLSX" is
    // kept, because the suffix is compared without case.
    if (QFileInfo(file).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".xlsx");
    try {
        const xlsx::ExportResult result = grid::exportToXlsx(*cxGrid1DBTableView1, file);
        // A cancelled export ends here, so the user is not asked to open a file that was not
        // finished.
        if (result.cancelled)
            return;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Экспорт не выполнен: ") + ExceptionText(e));
        return;
    }
    // The order of the two conditions matters: the file is opened only after "Да", and the message
    // appears only when that opening fails.
    if (askYesNoCancel(this, QStringLiteral("Открыть Exсel для просмотра Вашего файла ?"))
        && !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось открыть файл ") + QDir::toNativeSeparators(file)
                                     + QStringLiteral(": на компьютере нет программы, которая его показывает."));
}

void Tfrm_ListSprTegsMsWord::cxButton7Click()
{
    // 1. the template of the types list's current row
    if (!frm_SelectTipDocuments || !frm_SelectTipDocuments->ADOQuery_SELECT->active()
        || frm_SelectTipDocuments->ADOQuery_SELECT->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Путь к шаблону документа не найден, воспользуйтесь справочником типов документов, для того чтобы выбрать, "
            "либо создать шаблон для выбранного документа."));
        return;
    }
    ado::DataSet* types = frm_SelectTipDocuments->ADOQuery_SELECT;
    // KEY_DOC has priority: when it is filled, the path comes from the registry value of that name
    // and DIR_DOC is not looked at. DIR_DOC serves just for an empty key.
    const QString key = types->fieldByName(QStringLiteral("KEY_DOC")).asString();
    QString path;
    if (key.isEmpty()) {
        path = types->fieldByName(QStringLiteral("DIR_DOC")).asString();
        if (path.isEmpty()) {
            DataModule1->ShowInfoMessage(QStringLiteral(
                "Путь к шаблону документа не найден, воспользуйтесь справочником типов документов, для того чтобы "
                "выбрать, либо создать шаблон для выбранного документа."));
            return;
        }
    } else {
        reg::Registry r(reg::Root::LocalMachine);
        if (!r.keyExists(ConstantKey) || !r.openKeyReadOnly(ConstantKey))
            DataModule1->ShowPlainMessage(QStringLiteral(
                "Не могу получить доступ к ветке в реестре Windows [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary "
                "Tessora\\Constant] "));
        else
            path = r.readString(key);
    }
    // 3. a new document from the template
    office::DocxDocument doc;
    try {
        doc = office::DocxDocument::createFromTemplate(path);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Шаблон документа не найден.\n") + ExceptionText(e));
        return;
    }
    // 4. every listed tag, in the query's order, replaced by "ОК!"
    const int name = ADOQuery_all->fieldIndex(QStringLiteral("NAME_TEG_MSWORD"));
    // A negative index, meaning the query has no tag field, skips the loop altogether. Rows are
    // read by index, so the query's cursor and the grid's focused row do not move. Rows hidden by
    // the keyword are left out, which lets the user test a part of the tags.
    for (int row = 0; name >= 0 && ADOQuery_all->hasRecord(row); ++row)
        if (Accepts(row)) {
            const QString tag = ADOQuery_all->value(row, name).toString();
            // An empty tag gives the replacement nothing to look for.
            if (!tag.isEmpty())
                doc.replaceAll(tag, QStringLiteral("ОК!"));
        }
    // 5. the document written and shown
    try {
        // The name is stored before the document is opened, so it is still known when the opening
        // fails. If the writing itself throws, the assignment is not reached and the previous name
        // stays.
        LastTestDocument = office::DocumentOutput::write(doc, QStringLiteral("Тест шаблона ") + ui->name_doc->text());
        office::DocumentOutput::open(LastTestDocument);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_ListSprTegsMsWord::ToolButton2Click() { close(); }
