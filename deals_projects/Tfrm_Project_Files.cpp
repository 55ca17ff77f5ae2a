// The project card's page "ФАЙЛЫ" (files attached to the project, attached on the upload
// worker, opened, their folder shown, written back to disk) and the print-out of the
// whole project through the report template the machine's settings name.
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "report/DataLink.h"
#include "report/Report.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <exception>

namespace {

// Builds the card's list of attached files with its commands and prints the project through a
// report template. BuildFilesPage wires the toolbar and the double click to small handlers, which
// take the key and path of the focused row through FocusedFileValue and hand them to DataModule1.
// Attaching runs on a worker: the button stays off from the start of an upload until
// UploadFinished re-reads the list and turns it on again. Printing depends on BuildPrintQuery
// having created ADOQuery1 first; PrintClick then opens it for ProjectId and binds it and the
// detail lists to the report.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
const QString FileKey = QStringLiteral("ID_LIST_ATACH_DOC");
const QString ConstantKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");

} // namespace

// --- "ФАЙЛЫ" ---

void Tfrm_Project::BuildFilesPage()
{
    // BuildListPage makes the grid and its toolbar; the rest of this method renames them, fills in
    // columns and commands and hooks up the double click. The view gets its final name before
    // columns are added, because column names are built from it.
    QWidget* page = ui->cxTabSheetFiles;
    auto* box = new QVBoxLayout(page);
    cxGridAttachView = BuildListPage(page, box, "cxGridAttachView", ADOQuery_SELECT_ATCH_DOC_PROGECT, nullptr);
    cxGridAttachView->setObjectName(QStringLiteral("GridDBBandedTableView_attach_doc"));
    // The toolbar is looked up by the view name given to BuildListPage plus "Bar". The pointer is
    // used at once, so the two names have to stay in step, and the renaming must come after the
    // search.
    auto* bar = page->findChild<QToolBar*>(QStringLiteral("cxGridAttachViewBar"));
    bar->setObjectName(QStringLiteral("GridDBBandedTableView_attach_docBar"));
    bar->setWindowTitle(QStringLiteral("Файлы"));
    // the wait bar above the list while a file is being stored
    statusBarWait = new QLabel(QStringLiteral("[Дождитесь окончания про") + QLatin1Char('e')
                                   + QStringLiteral("кта прикрепления файла..]"),
                               page);
    statusBarWait->setObjectName(QStringLiteral("statusBarWait"));
    statusBarWait->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    statusBarWait->hide();
    // Index 1 places the label after the first item of the page's layout. It stays hidden until
    // ToolButton_attach_docClick shows it, and UploadFinished hides it again.
    box->insertWidget(1, statusBarWait);
    OpenDialog_ATTACH_FILE = new TFileDialog(TFileDialog::Open, this);
    OpenDialog_ATTACH_FILE->setObjectName(QStringLiteral("OpenDialog_ATTACH_FILE"));

    grid::TableView* v = cxGridAttachView;
    // Adds one column bound to a field and returns it so that the caller can chain further
    // settings. The object name is the view's name followed by the field, for example
    // "GridDBBandedTableView_attach_docDIR_DOC".
    auto column = [v](const char* field, const QString& caption, bool readOnly) {
        grid::Column* c = v->addColumn(v->objectName() + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setCaption(caption);
        c->setReadOnly(readOnly);
        return c;
    };
    // One editor description serves both date columns, so attachment and re-save times are shown
    // in the same format.
    grid::EditorProperties moment = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    moment.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    column("DATA_ATACH_DOC", QStringLiteral("Прикреплен"), true)->setEditor(moment);
    column("DATA_RESAVE_DOC", QStringLiteral("Перезаписан"), true)->setEditor(moment);
    column("FILE_NAME_ATACH", QStringLiteral("Имя файла"), false)->setFooterSummary(grid::SummaryKind::Count);
    // the path is another workstation's: shown, opened only through the page's commands
    column("DIR_DOC", QStringLiteral("Путь к документу"), true);
    column("ID_PRIZNAK_DOCUMENT", QStringLiteral("Признак"), false);
    // The key column is hidden. The commands do not need it on screen, since FocusedFileValue
    // reads the key from the data set and not from the grid column.
    grid::Column* id = column("ID_LIST_ATACH_DOC", QString(), true);
    id->setAlternateCaption(QStringLiteral("ID"));
    id->setVisible(false);
    v->setEmptyText(QStringLiteral("<Нет прикрепленных файлов>"));

    // The action is taken by reference to a pointer, so the card's own member is filled in and can
    // later be enabled or disabled. The card is the context object of the connection, which
    // therefore ends when the card is destroyed.
    auto command = [this, bar](QAction*& action, const char* name, const QString& caption, void (Tfrm_Project::*handler)()) {
        action = bar->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // Refresh is kept in a local variable because no other method here needs its pointer; the
    // toolbar holds the action.
    QAction* refresh = nullptr;
    command(ToolButton_attach_doc, "ToolButton_attach_doc", QStringLiteral("Прикрепить"),
            &Tfrm_Project::ToolButton_attach_docClick);
    command(AttachOpenLink, "AttachOpenLink", QStringLiteral("Открыть по ссылке"), &Tfrm_Project::AttachOpenLinkClick);
    command(AttachFolder, "AttachFolder", QStringLiteral("Открыть папку"), &Tfrm_Project::AttachFolderClick);
    command(AttachRestore, "AttachRestore", QStringLiteral("Восстановить на диск"), &Tfrm_Project::AttachRestoreClick);
    command(refresh, "AttachRefresh", QStringLiteral("Обновить"), &Tfrm_Project::AttachRefreshClick);
    // Handled is set before the test, so a double click counts as dealt with even when the open
    // command is disabled. The test makes the double click obey the same switch as the toolbar
    // button.
    v->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& Handled) {
        Handled = true;
        if (AttachOpenLink->isEnabled())
            AttachOpenLinkClick();
    };
}

namespace {

// Reads one field of the focused row, using the view's record number as the row number in the data
// set. A closed list, no focused row or an unknown field gives an invalid QVariant, which callers
// turn into key 0 or an empty path.
QVariant FocusedFileValue(ado::Query* Files, grid::TableView* View, const QString& Field)
{
    const int record = View->focusedRecord();
    if (!Files->active() || record < 0)
        return {};
    const int column = Files->fieldIndex(Field);
    return column < 0 ? QVariant() : Files->value(record, column);
}

} // namespace

// Reached from the toolbar and from a double click. Key and path are both read from the row
// focused at that moment.
void Tfrm_Project::AttachOpenLinkClick()
{
    ado::Query* files = ADOQuery_SELECT_ATCH_DOC_PROGECT;
    const int key = FocusedFileValue(files, cxGridAttachView, FileKey).toInt();
    DataModule1->OpenAttachmentFile(key, FocusedFileValue(files, cxGridAttachView, QStringLiteral("DIR_DOC")).toString());
}

void Tfrm_Project::ToolButton_attach_docClick()
{
    // one upload per card at a time
    if (Upload.Running() || !ToolButton_attach_doc->isEnabled())
        return;
    // 1. the file; cancelled, nothing else happens
    OpenDialog_ATTACH_FILE->FileName.clear();
    // FileName was cleared just before, so a path left from an earlier attachment cannot be taken
    // for the new choice.
    if (!OpenDialog_ATTACH_FILE->Execute(this))
        return;
    // 2. the button off, the wait bar on, the path taken now
    ToolButton_attach_doc->setEnabled(false);
    // From here the button stays off and the label stays visible until the completion callback
    // runs UploadFinished, which undoes both.
    statusBarWait->show();
    TAttachmentUpload upload;
    // The path and both keys are copied into a separate structure before the start, so the upload
    // is described by values taken at the click and not by whatever the dialog holds later.
    upload.Path = OpenDialog_ATTACH_FILE->FileName;
    upload.CompanyId = CompanyKey();
    upload.ProjectId = ProjectId;
    // 3. to 6. the worker stores the row; its end re-reads the list (a card closed
    // meanwhile is never touched, the row is stored all the same)
    Upload.Start(this, upload, [this] { UploadFinished(); });
}

// Completion callback of the upload. It reopens the list so that the new row appears, then gives
// the attach command back to the user.
void Tfrm_Project::UploadFinished()
{
    quietly([this] {
        ado::Query* files = ADOQuery_SELECT_ATCH_DOC_PROGECT;
        files->close();
        // The list has to be closed before the parameter changes and opened after it, because the
        // rows are selected when the query opens.
        files->paramByName(ProjectKey).setValue(ProjectId);
        files->open();
    });
    // These two lines stand outside the quietly block: they belong to the end of the upload and
    // not to the reading of the list.
    ToolButton_attach_doc->setEnabled(true);
    statusBarWait->hide();
}

void Tfrm_Project::AttachFolderClick()
{
    // Works on the same key and path pair as AttachOpenLinkClick, but asks the data module for the
    // folder instead of the document.
    ado::Query* files = ADOQuery_SELECT_ATCH_DOC_PROGECT;
    DataModule1->OpenAttachmentFolder(FocusedFileValue(files, cxGridAttachView, FileKey).toInt(),
                                      FocusedFileValue(files, cxGridAttachView, QStringLiteral("DIR_DOC")).toString());
}

void Tfrm_Project::AttachRestoreClick()
{
    // The handler tests the action itself, so a direct call obeys the same switch as a click on
    // the toolbar.
    if (!AttachRestore->isEnabled())
        return;
    ado::Query* files = ADOQuery_SELECT_ATCH_DOC_PROGECT;
    DataModule1->RestoreAttachmentFile(FocusedFileValue(files, cxGridAttachView, FileKey).toInt(),
                                       FocusedFileValue(files, cxGridAttachView, QStringLiteral("DIR_DOC")).toString(),
                                       true, true);
}

// Re-reads the list and returns to the row that was focused. Unlike UploadFinished it reports a
// failure, since here the user asked for the reading.
void Tfrm_Project::AttachRefreshClick()
{
    ado::Query* files = ADOQuery_SELECT_ATCH_DOC_PROGECT;
    try {
        // The key must be read before close(): on a closed list FocusedFileValue returns nothing
        // and the position would be lost.
        const int key = FocusedFileValue(files, cxGridAttachView, FileKey).toInt();
        files->close();
        files->paramByName(ProjectKey).setValue(ProjectId);
        files->open();
        // Key 0 means that no row was focused, so there is nothing to look for and the list stays
        // where opening left it.
        if (key > 0)
            files->locate(FileKey, key);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка файлов: ") + ExceptionText(e));
    }
}

// --- the print-out ---

void Tfrm_Project::BuildPrintQuery()
{
    // the creator's name as the users list has it now, ahead of the name the row keeps
    // (a data set's field is its first column of that name)
    ADOQuery1 = NewCardQuery(this, "ADOQuery1", QStringLiteral(
        "SELECT MANAGERS_CREATOR.MANAGER_NAME AS MANAGER_NAME_CREATOR, MANAGERS_VED.MANAGER_NAME AS MANAGER_NAME_VED,\n"
        " LIST_PROJECT_COMPANY.*, COMPANY.COMPANY_NAME, COMPANY.ID_MANAGER, MANAGERS.MANAGER_NAME,\n"
        " LIST_SPR_PROJECT.NAME_PROJECT, LIST_SPR_PRIZNAK_PROJECT.PRIZNAK_PROJECT, LIST_SPR_PRIZNAK_PROJECT.color_status,\n"
        " LIST_CONTACT_MAN.CONTACT_MAN_NAME,\n"
        " (LIST_PROJECT_COMPANY.DATE_FINAL_PROJECT::date - current_date) AS DAY_OST,\n"
        " dbo.GET_SUM_PR_PROCESS(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY) AS SUM_PR,\n"
        " dbo.GET_SUM_ITOG_S_PROCESS(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY) AS S_PR,\n"
        " dbo.GET_SUM_ITOG_SS_PROCESS(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY) AS SS_PR,\n"
        " dbo.GET_SUM_ITOG_MARGIN_PROCESS(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY) AS MARGIN,\n"
        " dbo.GET_SUM_ITOG_PRIHOD_PROCESS(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY) AS SUMM_PRIHOD,\n"
        " dbo.GET_SUM_VAL_ITOG_PRIHOD_PROCESS(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY) AS SUMM_PRIHOD_VAL\n"
        "FROM LIST_PROJECT_COMPANY\n"
        " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY)\n"
        " LEFT JOIN MANAGERS ON (MANAGERS.ID_MANAGER = COMPANY.ID_MANAGER)\n"
        " LEFT JOIN MANAGERS MANAGERS_CREATOR ON (MANAGERS_CREATOR.ID_MANAGER = LIST_PROJECT_COMPANY.ID_MANAGER_CREATOR)\n"
        " LEFT JOIN MANAGERS MANAGERS_VED ON (MANAGERS_VED.ID_MANAGER = LIST_PROJECT_COMPANY.ID_MANAGER_VED)\n"
        " LEFT JOIN LIST_SPR_PROJECT ON (LIST_SPR_PROJECT.ID_LIST_SPR_PROJECT = LIST_PROJECT_COMPANY.ID_LIST_SPR_PROJECT)\n"
        " LEFT JOIN LIST_SPR_PRIZNAK_PROJECT ON\n"
        "  (LIST_SPR_PRIZNAK_PROJECT.ID_PRIZNAK_PROJECT = LIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT)\n"
        " LEFT JOIN LIST_CONTACT_MAN ON (LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_PROJECT_COMPANY.ID_CONTACT_MAN)\n"
        "WHERE LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
    // The parameter is typed once here and PrintClick supplies its value before each opening. The
    // LEFT JOINs keep the project's row when a manager, status or contact is not filled in, while
    // the INNER JOIN needs an existing company. DAY_OST turns negative after the final date: two
    // days late gives -2.
    ADOQuery1->paramByName(ProjectKey).setDataType(QMetaType::Int);
}

void Tfrm_Project::PrintClick()
{
    // One try covers the whole sequence, so an exception at any step skips the remaining ones and
    // ends in a single message, with the card still open.
    try {
        // 1. the print window
        TModalWindow window(QStringLiteral("Tfrm_ReportToProgect"), true);
        // 2. and 3. the template the machine's settings name; none or a missing file: no template
        reg::Registry r(reg::Root::LocalMachine);
        // Stays empty when the settings key cannot be opened; the sequence goes on after the
        // message.
        QString templateFile;
        // The key is opened for reading only, because ordinary Windows accounts usually have no
        // right to write under HKEY_LOCAL_MACHINE.
        if (!r.openKeyReadOnly(ConstantKey))
            DataModule1->ShowPlainMessage(QStringLiteral("Не могу получить доступ к ветке в настройках "
                                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
        else
            templateFile = r.readString(QStringLiteral("ReportProject"));
        r.closeKey();
        auto* report = window.Component<report::Report>(QStringLiteral("frxReport1"));
        // a missing file is said, naming it, instead of an empty viewer
        report->loadFromFile(templateFile);
        // 4. this card's project as the main data set
        ADOQuery1->close();
        // ADOQuery1 is closed first, as an earlier print-out may have left it open, possibly with
        // older values.
        ADOQuery1->paramByName(ProjectKey).setValue(ProjectId);
        ADOQuery1->open();
        // A link of this name already known to the report is redirected to this card's query;
        // otherwise the query is registered under the same name. Either way "frxDBDataset1" leads
        // to ADOQuery1.
        if (report::DataLink* main = report->dataSet(QStringLiteral("frxDBDataset1")))
            main->setDataSet(ADOQuery1);
        else
            report->addDataSet(QStringLiteral("frxDBDataset1"), ADOQuery1);
        // 5. the window's lists read the rows of this card's project
        for (const char* name : {"ADOQuery_SELECT_PROPERTIES", "ADOQuery_SELECT_STEPS_PROGECT", "ADOQuery_SLECT_PRIM_PROGECT",
                                 "ADOQuery_SELECT_MESSAGE_PROGECT", "ADOQuery_SELECT_ATCH_DOC_PROGECT", "ADOQuery_LIST_TOVAR",
                                 "ADOQuery_LIST_DOCUMENTS"}) {
            // The names, with their spelling, must match the components of the print window
            // exactly. A name that is not found there, or is not a data set, is skipped, and the
            // report goes on without that list.
            auto* detail = qobject_cast<ado::DataSet*>(FindComponent(window.Window(), QLatin1String(name)));
            if (!detail)
                continue;
            report::DataLink* link = report->dataSet(QLatin1String(name));
            if (!link)
                link = report->addDataSet(QLatin1String(name), detail);
            // The details follow the card's own project source and not ADOQuery1. The record
            // number passed on the next line is likewise that of ADOQueryProject, so both refer to
            // the same project row.
            link->setMasterSource(DataSourceProject);
            link->reopenFor(ADOQueryProject->recNo());
        }
        // 6. the preview, then the window
        report->showReport();
        // The report is a component of this window, so the preview is filled first and the window
        // then keeps it on screen until it is closed.
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова отчета ") + ExceptionText(e));
    }
}
