// The attached files of the documents page: the list of a period, the commands on
// the stored path and the stored copy, the cells' buttons and the file upload that the
// page and the library run on a worker thread.
#include "AttachmentUpload.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "TProcess.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace {

// Reads the attachments of a period into ADOQuery_LIST_ATTACH_DOC and runs the page's commands on
// that query's current row. BuildAttachmentsPage has to run first, because it creates the actions
// and dialogs that the other methods use and ties the cells to their handlers. The rights, path
// and link routines take the query as an argument, so another list with the same fields can go
// through them. Uploads share the one MainWindowUpload: a start turns both attach commands off,
// and the completion rereads the list before the commands are worked out again.
bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }
// Both ids fall back to 0 while frm_ConectWindow is null, so the query parameters and rights
// checks can take them without a test of their own.
int userId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int groupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

} // namespace

// Needs the ui, the files grid with its columns, and BarLargeButton_attach with the three
// dxBarButtonDocs actions to exist already, since they are used here but not created. The actions
// made here must come before the toolbar, the popup menu and the page description that refer to
// them.
void Tfrm_MainWindow::BuildAttachmentsPage()
{
    ADOQuery_LIST_ATTACH_DOC->setUpdateTable(QStringLiteral("LIST_ATACH_DOCUMENTS"));
    ADOQuery_LIST_ATTACH_DOC->setKeyFields({QStringLiteral("ID_LIST_ATACH_DOC")});
    // The status query is closed and opened again after each opening of the list, so its rows are
    // as fresh as the list's. It takes the module's connection at that moment, not the one present
    // when the page was built.
    ADOQuery_LIST_ATTACH_DOC->AfterOpen = [this](ado::DataSet&) {
        ADOQuery_select_priznak_doc->close();
        ADOQuery_select_priznak_doc->setConnection(DataModule1->ADOConnection1);
        ADOQuery_select_priznak_doc->open();
    };
    OpenDialog_ATTACH_FILE = new TFileDialog(TFileDialog::Open, this);
    OpenDialog_ATTACH_FILE->setObjectName(QStringLiteral("OpenDialog_ATTACH_FILE"));
    SaveDialog_ATTTACH_FILE = new TFileDialog(TFileDialog::Save, this);
    SaveDialog_ATTTACH_FILE->setObjectName(QStringLiteral("SaveDialog_ATTTACH_FILE"));

    QStyle* st = style();
    // The window owns each action, and the object name lets it be found by name like a designed
    // component. The click is connected separately below.
    auto command = [this, st](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* a = new QAction(st->standardIcon(icon), text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    BarLargeButton_save_attach = command("BarLargeButton_save_attach", QStringLiteral("СОХРАНИТЬ"),
                                         QStyle::SP_DialogSaveButton);
    dxBarButtonShowAttachFolder = command("dxBarButtonShowAttachFolder", QStringLiteral("Показать папку на диске"),
                                          QStyle::SP_DirOpenIcon);
    dxBarButtonRestoreAttach = command("dxBarButtonRestoreAttach", QStringLiteral("Восстановить на диск"),
                                       QStyle::SP_DriveHDIcon);
    BarButton_excel4_1 = command("BarButton_excel4_1", QStringLiteral("Экспорт"), QStyle::SP_DialogSaveButton);
    connect(BarLargeButton_save_attach, &QAction::triggered, this, [this] { BarLargeButton_save_attachClick(); });
    connect(dxBarButtonShowAttachFolder, &QAction::triggered, this, [this] { dxBarButtonShowAttachFolderClick(); });
    connect(dxBarButtonRestoreAttach, &QAction::triggered, this, [this] { dxBarButtonRestoreAttachClick(); });
    connect(BarButton_excel4_1, &QAction::triggered, this, [this] { ExportPageToExcel(PageOf(TPageId::AttachedFiles)); });
    connect(ui->BarButton_trash4_1, &QAction::triggered, this, [this] { BarButton_trash4_1Click(); });
    // Without this toolbar the actions still exist, but save and export are then missing from the
    // popup menu as well, which gets only four of the commands.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarAttachList")))
        bar->addActions({BarLargeButton_attach, BarLargeButton_save_attach, dxBarButtonShowAttachFolder,
                         dxBarButtonRestoreAttach, ui->BarButton_trash4_1, BarButton_excel4_1, dxBarButtonDocsCompany,
                         dxBarButtonDocsTask, dxBarButtonDocsCall});
    ui->BarPopupMenuAttachDoc->addActions(
        {BarLargeButton_attach, dxBarButtonShowAttachFolder, dxBarButtonRestoreAttach, ui->BarButton_trash4_1});

    // A reference, not a copy: the fields set here land in the window's own description, which
    // trash, export and the editing checks fetch later through PageOf. They are filled before
    // BindPageRoutines receives it.
    TPageDescription& files = PageOf(TPageId::AttachedFiles);
    files.SaveButton = BarLargeButton_save_attach;
    files.Save = &Tfrm_MainWindow::BarLargeButton_save_attachClick;
    files.Add = &Tfrm_MainWindow::BarLargeButton_attachClick;
    files.Trash = &Tfrm_MainWindow::BarButton_trash4_1Click;
    files.TrashButton = ui->BarButton_trash4_1;
    files.ExportFileName = QStringLiteral("AttachDocList.xls");
    files.ListCaption = QStringLiteral("Файлы");
    BindPageRoutines(files);

    // the cells: buttons of the path and of the document, a double click opens the file
    grid::TableView* view = GridDBBandedTableView_attach_doc;
    grid::EditorProperties path = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    path.onButtonClick = [this](QObject*, int) { GridDBBandedTableView_attach_docDIR_DOCPropertiesButtonClick(); };
    view->columnByName(QStringLiteral("GridDBBandedTableView_attach_docDIR_DOC"))->setEditor(path);
    grid::EditorProperties doc = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    doc.onButtonClick = [this](QObject*, int) { GridDBBandedTableView_attach_docDOCPropertiesButtonClick(); };
    view->columnByName(QStringLiteral("GridDBBandedTableView_attach_docDOC"))->setEditor(doc);
    // Setting handled tells the grid that the double click has been dealt with, so it should not
    // go on with its own reaction to it.
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        dxBarButton245Click();
        handled = true;
    };
    view->OnEditing = [this](grid::TableView* sender, grid::Column* item, bool& allow) {
        EditingRightsCheck(PageOf(TPageId::AttachedFiles), sender, item, allow);
    };
    // The handler gets the grid's post flag by reference and can turn the grid's own posting off,
    // which it does for the status column alone.
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* c, bool& post) {
        GridDBBandedTableView_attach_docEditValueChanged(c, post);
    };
    view->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        GridEditKeyDown(PageOf(TPageId::AttachedFiles), key);
    };
}

void Tfrm_MainWindow::Button_list_attach_fileClick()
{
    // Without a connection the method leaves quietly: the old rows stay and no message appears.
    if (!connected())
        return;
    // The query is closed before its connection and text are replaced, and the parameters are set
    // only after the text that names them.
    ado::Query* list = ADOQuery_LIST_ATTACH_DOC;
    list->close();
    list->setConnection(DataModule1->ADOConnection1);
    // the module has no read filter of its own: a file is listed when its counterparty
    // may be read, or when the user attached it
    list->setSql(LoadModuleMainSql(12, list)
                 + QStringLiteral(" WHERE (LIST_ATACH_DOCUMENTS.TRASH = 0 OR LIST_ATACH_DOCUMENTS.TRASH IS NULL) AND "
                                  "(LIST_ATACH_DOCUMENTS.ID_COMPANY IN (SELECT ID_COMPANY FROM COMPANY  ")
                 + DataModule1->ReadFilterOf(1)
                 + QStringLiteral(" OR (LIST_ATACH_DOCUMENTS.ID_MANAGER_CREATOR = :ID_MANAGER_CREATOR) ")
                 + QStringLiteral(" ))") + QStringLiteral("AND (DATA_ATACH_DOC BETWEEN :DAT1 AND :DAT2) "));
    // Runs before the date boxes are read below, so whatever it changes in them reaches DAT1 and
    // DAT2. BETWEEN includes both ends.
    PreparePeriod(ui->DateEdit_attach_file1, ui->DateEdit_attach_file2);
    list->paramByName(QStringLiteral("ID_MANAGER_CREATOR")).setValue(userId());
    list->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(ui->DateEdit_attach_file1->date(), ui->cxTimeEdit1->time()));
    list->paramByName(QStringLiteral("DAT2")).setValue(QDateTime(ui->DateEdit_attach_file2->date(), ui->cxTimeEdit2->time()));
    list->open();
}

void Tfrm_MainWindow::Button_list_attach_file_tdayClick()
{
    // With the same day in both boxes, the period's length comes from the two time boxes alone:
    // 00:00 and 23:59 cover the day, while two equal times leave a single moment.
    const QDate today = Today();
    ui->DateEdit_attach_file1->setDate(today);
    ui->DateEdit_attach_file2->setDate(today);
    Button_list_attach_fileClick();
}

// the key (0: none) and the stored path of a files list's current row
std::pair<int, QString> Tfrm_MainWindow::FocusedStoredFile(ado::Query* Files)
{
    // The active test comes first, so isEmpty is asked only of an open query. Callers recognise a
    // missing row by the key 0.
    if (!Files->active() || Files->isEmpty())
        return {0, QString()};
    return {Files->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger(),
            Files->fieldByName(QStringLiteral("DIR_DOC")).asString()};
}

std::pair<int, QString> Tfrm_MainWindow::FocusedAttachment() const { return FocusedStoredFile(ADOQuery_LIST_ATTACH_DOC); }

bool Tfrm_MainWindow::CanEditFocusedAttachment()
{
    return CanEditAttachmentRow(ADOQuery_LIST_ATTACH_DOC);
}

// Answers whether the current row may be changed and, on refusal, tells the user itself, so
// callers just return. A closed or empty list gives false without a message. The refusal text is
// the files page's own, whichever list was passed in.
bool Tfrm_MainWindow::CanEditAttachmentRow(ado::Query* Files)
{
    if (!Files->active() || Files->isEmpty())
        return false;
    const int key = Files->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger();
    const int company = Files->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    // 12 is the same module number that the list loads its main SQL with. The row's counterparty
    // goes along with its key, so the check receives both.
    if (DataModule1->CanEditRecord(12, userId(), groupId(), company, key))
        return true;
    DataModule1->ShowInfoMessage(PageOf(TPageId::AttachedFiles).TrashRefusal);
    return false;
}

void Tfrm_MainWindow::dxBarButtonShowAttachFolderClick()
{
    // With no current row this passes on key 0 and an empty path. There is no test here, so
    // handling that case is left to the data module; the restore command works the same way.
    const auto [key, path] = FocusedAttachment();
    DataModule1->OpenAttachmentFolder(key, path);
}

void Tfrm_MainWindow::dxBarButtonRestoreAttachClick()
{
    const auto [key, path] = FocusedAttachment();
    DataModule1->RestoreAttachmentFile(key, path);
}

void Tfrm_MainWindow::BarLargeButton_save_attachClick()
{
    try {
        // edit() comes before post() so that the row is in edit state when it is stored. A failure
        // is shown to the user, and no cancel() follows, unlike in the status change below.
        ADOQuery_LIST_ATTACH_DOC->edit();
        ADOQuery_LIST_ATTACH_DOC->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::BarButton_trash4_1Click()
{
    // the edit right of the file is asked as for every other list
    SendRowToTrash(PageOf(TPageId::AttachedFiles));
}

void Tfrm_MainWindow::GridDBBandedTableView_attach_docDIR_DOCPropertiesButtonClick()
{
    ChangeAttachmentPath(ADOQuery_LIST_ATTACH_DOC, OpenDialog_ATTACH_FILE);
}

// Works on the row and dialog it is given. Key and rights are checked before the dialog opens, so
// a user who may not change the row is never asked to choose a file, and a cancelled dialog leaves
// the row untouched.
void Tfrm_MainWindow::ChangeAttachmentPath(ado::Query* Files, TFileDialog* Dialog)
{
    if (FocusedStoredFile(Files).first <= 0 || !CanEditAttachmentRow(Files))
        return;
    if (!Dialog->Execute(this))
        return;
    // only the path changes: the stored copy and the file name stay as they were
    try {
        Files->edit();
        Files->fieldByName(QStringLiteral("DIR_DOC")).setValue(Dialog->FileName);
        Files->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::GridDBBandedTableView_attach_docDOCPropertiesButtonClick()
{
    LinkAttachmentToDocument(ADOQuery_LIST_ATTACH_DOC);
}

void Tfrm_MainWindow::LinkAttachmentToDocument(ado::Query* Files)
{
    ado::Query* list = Files;
    if (!list->active() || list->isEmpty())
        return;
    // The picker's queries are narrowed by counterparty, so a row with counterparty 0 would leave
    // them nothing to select by. The user is asked to fill the column first.
    if (list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Предварительно заполните графу [Контрагент]"));
        return;
    }
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetDocNaOsnov"), false);
        const int company = list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
        // Both queries get the counterparty before the window is shown, so they already hold it if
        // they open during ShowModal.
        for (const char* q : {"ADOQuery_LIST_DOCUMENTS", "ADOQuery_tovar_to_docs"})
            picker.Component<ado::Query>(QLatin1String(q))->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
        // The window receives the attachment's key and also the caller's live query, not a copy,
        // so the query has to stay valid until ShowModal returns.
        picker.Set("Mode", 6)
            .Set("AttachmentId", list->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger())
            .SetObject("BaseDocQuery", list);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Only the status field is treated here; for other columns Post keeps the grid's value. For the
// status it becomes false, because this method posts the row itself and the grid must not post a
// second time.
void Tfrm_MainWindow::GridDBBandedTableView_attach_docEditValueChanged(grid::Column* Column, bool& Post)
{
    if (!Column || Column->fieldName().compare(QLatin1String("ID_PRIZNAK_DOCUMENT"), Qt::CaseInsensitive) != 0)
        return;
    // a status is stored at once and the list read again on the same file
    Post = false;
    // If the post fails, the edit is dropped without a message. The list is reread in either case,
    // so the user sees the status that is really stored: after a failed change from 2 to 3 the row
    // shows 2 again.
    try {
        ADOQuery_LIST_ATTACH_DOC->post();
    } catch (const std::exception&) {
        ADOQuery_LIST_ATTACH_DOC->cancel();
    }
    // A failed reread is swallowed so that the exception does not travel back into the grid that
    // called this handler.
    try {
        dxBarButton240Click();
    } catch (const std::exception&) {
    }
}

// --- the upload ---

void Tfrm_MainWindow::BarLargeButton_attachClick()
{
    // One upload object serves the whole window, so a second attach is refused before the dialog
    // opens instead of after the user has filled it in.
    if (MainWindowUpload.Running())
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_AttachFile"), false);
        dialog.Set("CallerKind", 1);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Works out the state afresh from the upload and the current tab, so it can be called at any time.
// When idle on tab 1 both commands are on; when idle on tab 0 the page's command is off and the
// library's stays on.
void Tfrm_MainWindow::SetAttachCommandsEnabled()
{
    const bool idle = !MainWindowUpload.Running();
    BarLargeButton_attach->setEnabled(idle && ui->PageControl_documents->currentIndex() == 1);
    if (dxBarButtonLibraryAttach)
        dxBarButtonLibraryAttach->setEnabled(idle);
}

void Tfrm_MainWindow::AttachFileInBackground(const QString& Path, int CompanyId, int DocId, int TaskId)
{
    TAttachmentUpload upload;
    upload.Path = Path;
    upload.CompanyId = CompanyId;
    upload.DocId = DocId;
    upload.TaskId = TaskId;
    StartMainWindowUpload(upload, [this] { AttachUploadFinished(); });
}

void Tfrm_MainWindow::StartMainWindowUpload(const TAttachmentUpload& Upload, std::function<void()> Completion)
{
    // both attach commands stay off until the completion, whichever started it
    BarLargeButton_attach->setEnabled(false);
    // The library's command may not have been created yet, hence the null test. Both are switched
    // off directly because Running() cannot be relied on before Start has been called.
    if (dxBarButtonLibraryAttach)
        dxBarButtonLibraryAttach->setEnabled(false);
    // The completion is captured by value, since the parameter is gone by the time the upload
    // ends. It runs before the commands are worked out again, and an empty one is allowed.
    MainWindowUpload.Start(this, Upload, [this, Completion] {
        if (Completion)
            Completion();
        SetAttachCommandsEnabled();
    });
}

// An open list is reread on the same row even when another tab is in front. A closed list is
// loaded only if its tab is shown, and then for today, which overwrites both date boxes. Otherwise
// nothing is read.
void Tfrm_MainWindow::AttachUploadFinished()
{
    if (ADOQuery_LIST_ATTACH_DOC->active())
        ReopenKeepingRow(ADOQuery_LIST_ATTACH_DOC, QStringLiteral("ID_LIST_ATACH_DOC"));
    else if (ui->PageControl_documents->currentIndex() == 1)
        Button_list_attach_file_tdayClick();
}

// Goes to TProcess as a whole and not to MainWindowUpload, so the wait is not limited to this
// window's upload.
void Tfrm_MainWindow::WaitForUploads() { TProcess::WaitForAll(); }
