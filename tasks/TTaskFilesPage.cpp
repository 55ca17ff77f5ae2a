/*
 * Lists the files attached to a task and runs the commands on them. PageShown opens the list
 * through OpenForTask, which records the task in m_task; RefreshClick reads again for m_task, not
 * for whatever the card shows by then. The file commands take their row from FocusedKey and
 * FocusedPath, where 0 and an empty path mean no row. Attaching hands the file to Upload and
 * refreshes the list from a callback, while a trashed row is removed from the list without a
 * reload.
 */
#include "TTaskFilesPage.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "MainWindowLink.h"
#include "RowEditRight.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_TTaskFilesPage.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

namespace {

const QString KeyField = QStringLiteral("ID_LIST_ATACH_DOC");

// List must not be null here.
bool editing(const ado::DataSet* List)
{
    return List->state() == ado::DataSetState::Edit || List->state() == ado::DataSetState::Insert;
}

} // namespace

TTaskFilesPage::TTaskFilesPage(QWidget* Card, QWidget* Parent)
    : TTaskPageBase(Card, Parent), ui(std::make_unique<Ui::TTaskFilesPage>())
{
    ui->setupUi(this);
    // The upload bar shows only while a file is being attached.
    ui->dxStatusBarUpload->hide();
    ADOQuery_files = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_files->setObjectName(QStringLiteral("ADOQuery_files"));
    // Both TRASH = 0 and an empty TRASH count as kept. The NULL test is needed because in SQL a
    // comparison with NULL is not true, so TRASH = 0 alone would lose those rows.
    ADOQuery_files->setSql(QStringLiteral(
        "SELECT ID_LIST_ATACH_DOC, ID_COMPANY, ID_CONTACT, DATA_ATACH_DOC, DATA_RESAVE_DOC, FILE_NAME_ATACH, DIR_DOC "
        "FROM LIST_ATACH_DOCUMENTS WHERE ID_CONTACT = :ID_CONTACT AND (TRASH = 0 OR TRASH IS NULL) "
        "ORDER BY ID_LIST_ATACH_DOC"));
    ADOQuery_files->paramByName(QStringLiteral("ID_CONTACT")).setDataType(QMetaType::Int);
    // Changes are written to this table, with the row found by its key, which is why the SELECT
    // includes ID_LIST_ATACH_DOC.
    ADOQuery_files->setUpdateTable(QStringLiteral("LIST_ATACH_DOCUMENTS"));
    ADOQuery_files->setKeyFields({KeyField});
    DataSource_files = new ado::DataSource(ADOQuery_files, this);
    DataSource_files->setObjectName(QStringLiteral("DataSource_files"));
    OpenDialog_ATTACH_FILE = new TFileDialog(TFileDialog::Open, this);
    OpenDialog_ATTACH_FILE->setObjectName(QStringLiteral("OpenDialog_ATTACH_FILE"));

    auto* v = cxGridFilesDBTableView1 = new grid::TableView(this);
    v->setObjectName(QStringLiteral("cxGridFilesDBTableView1"));
    ui->verticalLayout->replaceWidget(ui->cxGridFiles, v);
    // The replaced placeholder is still a child of the page and would otherwise show over it.
    ui->cxGridFiles->hide();
    v->setDataSource(DataSource_files);
    v->setEditing(true);
    v->setFooter(true);
    // Captions hold Cyrillic and are read as UTF-8; field names are plain ASCII. The column is
    // returned so that the caller can set its editor, footer or visibility.
    auto column = [v](const char* Field, const char* Caption, int Width, bool ReadOnly) {
        grid::Column* c = v->addColumn(v->objectName() + QLatin1String(Field));
        c->setFieldName(QLatin1String(Field));
        c->setCaption(QString::fromUtf8(Caption));
        c->setWidth(Width);
        c->setReadOnly(ReadOnly);
        return c;
    };
    grid::EditorProperties moment = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    moment.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    grid::Column* attached = column("DATA_ATACH_DOC", "Прикреплен", 120, true);
    attached->setEditor(moment);
    // The footer of this column shows the number of files.
    attached->setFooterSummary(grid::SummaryKind::Count);
    column("FILE_NAME_ATACH", "Имя файла", 220, false);
    // the path opens only through "Открыть по ссылке", which refuses programs
    grid::EditorProperties link = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    link.readOnly = true;
    link.allowedSchemes = {QStringLiteral("https")};
    grid::Column* path = column("DIR_DOC", "Путь к документу", 360, true);
    path->setEditor(link);
    column("DATA_RESAVE_DOC", "Перезаписан", 120, true)->setVisible(false);
    column("ID_LIST_ATACH_DOC", "ID", 60, true)->setVisible(false);
    // a changed name waits for "Сохранить"
    v->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& Post) { Post = false; };

    // the commands on two rows, so that all of them show on a narrow card
    ui->dxBarFiles->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->dxBarFilesList->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PopupMenuFiles = new QMenu(this);
    PopupMenuFiles->setObjectName(QStringLiteral("PopupMenuFiles"));
    QToolBar* bar = ui->dxBarFiles;
    // The bar is captured by reference, so a command lands on whichever bar the variable points to
    // at that moment. Toolbar and menu share one action, so disabling it disables both entries.
    auto command = [this, &bar](const char* Name, const char* Text, void (TTaskFilesPage::*Handler)(), bool InMenu) {
        QAction* a = bar->addAction(QString::fromUtf8(Text));
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
        if (InMenu)
            PopupMenuFiles->addAction(a);
        return a;
    };
    dxBarButtonAttach = command("dxBarButtonAttach", "Прикрепить", &TTaskFilesPage::AttachClick, true);
    dxBarButtonOpen = command("dxBarButtonOpen", "Открыть по ссылке", &TTaskFilesPage::OpenClick, true);
    dxBarButtonFolder = command("dxBarButtonFolder", "Открыть папку", &TTaskFilesPage::FolderClick, true);
    dxBarButtonRestore = command("dxBarButtonRestore", "Восстановить на диск", &TTaskFilesPage::RestoreClick, true);
    // From here on the same lambda fills the second row of commands.
    bar = ui->dxBarFilesList;
    dxBarButtonColumns = command("dxBarButtonColumns", "Поля таблицы", &TTaskFilesPage::ColumnsClick, true);
    dxBarButtonSave = command("dxBarButtonSave", "Сохранить", &TTaskFilesPage::SaveClick, true);
    dxBarButtonRefresh = command("dxBarButtonRefresh", "Обновить", &TTaskFilesPage::RefreshClick, true);
    dxBarButtonTrash = command("dxBarButtonTrash", "В корзину", &TTaskFilesPage::TrashClick, true);
    dxBarButtonExport = command("dxBarButtonExport", "Экспорт списка", &TTaskFilesPage::ExportClick, true);
    dxBarButtonGroupBox = command("dxBarButtonGroupBox", "Группировка", &TTaskFilesPage::GroupBoxClick, false);
    dxBarButtonGroupBox->setToolTip(QStringLiteral("Список показан по Вашему уровню доступа"));
    QTableView* table = v->tableWidget();
    // Qt emits the signal connected below only under this policy.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& At) { PopupMenuFiles->popup(table->mapToGlobal(At)); });
}

TTaskFilesPage::~TTaskFilesPage() = default;

// Each showing of the card starts with the grouping box closed, whatever GroupBoxClick left.
void TTaskFilesPage::CardShown()
{
    cxGridFilesDBTableView1->setGroupByBox(false);
}

void TTaskFilesPage::PageShown()
{
    // read again on every showing, for the task the card shows now
    if (!DesignMode())
        OpenForTask(TaskId());
}

// Unsaved changes in the list are dropped, not stored, before another task is read.
void TTaskFilesPage::OpenForTask(int Task)
{
    try {
        if (editing(ADOQuery_files))
            ADOQuery_files->cancel();
        ADOQuery_files->close();
        ADOQuery_files->paramByName(QStringLiteral("ID_CONTACT")).setValue(Task);
        // Recorded before the open, so that after a failed read RefreshClick tries this same task
        // again.
        m_task = Task;
        ADOQuery_files->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// Returns 0 for a closed or an empty list, so callers need no state test of their own before
// reading a key.
int TTaskFilesPage::FocusedKey()
{
    return ADOQuery_files->active() && !ADOQuery_files->isEmpty() ? ADOQuery_files->fieldByName(KeyField).asInteger()
                                                                   : 0;
}

QString TTaskFilesPage::FocusedPath()
{
    return FocusedKey() > 0 ? ADOQuery_files->fieldByName(QStringLiteral("DIR_DOC")).asString() : QString();
}

// One upload runs at a time, and only for a card that has a task. Company and task are copied into
// the request before it starts, so moving the card to another task does not redirect the file.
void TTaskFilesPage::AttachClick()
{
    if (Upload.Running() || !HasTask())
        return;
    if (!OpenDialog_ATTACH_FILE->Execute(this)) {
        // A cancelled choice still reads the list again.
        RefreshClick();
        return;
    }
    TAttachmentUpload file;
    file.Path = OpenDialog_ATTACH_FILE->FileName;
    file.CompanyId = CompanyId();
    file.TaskId = TaskId();
    // Points the list at the task receiving the file, so the refresh after the upload shows it
    // unless another task has been opened meanwhile.
    m_task = file.TaskId;
    dxBarButtonAttach->setEnabled(false);
    ui->dxStatusBarUpload->show();
    // The callback undoes the two steps above: it hides the upload bar and enables the command
    // again, after reading the list for the m_task of that moment.
    Upload.Start(this, file, [this] {
        RefreshClick();
        ui->dxStatusBarUpload->hide();
        dxBarButtonAttach->setEnabled(true);
    });
}

// With no row focused, this and the next two commands pass key 0 and an empty path on to the data
// module.
void TTaskFilesPage::OpenClick()
{
    DataModule1->OpenAttachmentFile(FocusedKey(), FocusedPath(),
                                    QStringLiteral(" файл больше не существует либо не доступен.Вы можете "
                                                   "воспользоваться функцией восстановления файла."));
}

void TTaskFilesPage::FolderClick()
{
    DataModule1->OpenAttachmentFolder(FocusedKey(), FocusedPath());
}

void TTaskFilesPage::RestoreClick()
{
    DataModule1->RestoreAttachmentFile(FocusedKey(), FocusedPath());
}

void TTaskFilesPage::ColumnsClick()
{
    try {
        TModalWindow chooser(QStringLiteral("Tfrm_SelectVisibleFieldGrid"), true);
        // The view and the label text are handed over before ShowModal, which does not return
        // until the window closes.
        chooser.SetObject("GridView", cxGridFilesDBTableView1);
        chooser.Component<QLabel>(QStringLiteral("Label1"))->setText(QStringLiteral("Файлы"));
        chooser.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

void TTaskFilesPage::SaveClick()
{
    if (!ADOQuery_files->active() || ADOQuery_files->isEmpty())
        return;
    try {
        // The cell's text has to reach the row before the row is posted.
        cxGridFilesDBTableView1->postEditor();
        // The row is put into edit when it is not there yet, so that the post has an open edit to
        // finish.
        if (!editing(ADOQuery_files))
            ADOQuery_files->edit();
        ADOQuery_files->post();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void TTaskFilesPage::RefreshClick()
{
    // the list stays on the task it was opened for
    const int key = FocusedKey();
    try {
        if (editing(ADOQuery_files))
            ADOQuery_files->cancel();
        ADOQuery_files->paramByName(QStringLiteral("ID_CONTACT")).setValue(m_task);
        // With key 15 the list is reopened and row 15 is looked up again; with 0 there is no row
        // to return to and a plain reopen is enough.
        if (key <= 0) {
            ADOQuery_files->close();
            ADOQuery_files->open();
        } else {
            DataModule1->ReopenAndLocate(key, ADOQuery_files, KeyField);
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// The order matters: a row must be chosen, the right is checked before the question is asked, and
// the list changes only after SendToTrash succeeds.
void TTaskFilesPage::TrashClick()
{
    const int key = FocusedKey();
    if (key <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку."));
        return;
    }
    // the file's own edit right (module 12)
    if (!MayEditRow(12, ADOQuery_files->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), key))
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Отправить указанную позицию в корзину ?")))
        return;
    if (!DataModule1->SendToTrash(12, key))
        return;
    // the row leaves the list without a reload
    try {
        // The row is looked up by key again, so that recNo names the trashed file and not another
        // row that has become current.
        if (ADOQuery_files->locate(KeyField, key))
            ADOQuery_files->removeClientRow(ADOQuery_files->recNo());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// Does nothing while no main window is linked.
void TTaskFilesPage::ExportClick()
{
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(cxGridFilesDBTableView1, QStringLiteral("FileList.xlsx"));
}

void TTaskFilesPage::GroupBoxClick()
{
    grid::TableView* v = cxGridFilesDBTableView1;
    v->setGroupByBox(!v->groupByBox());
}
