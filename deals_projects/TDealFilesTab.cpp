/*
 * Runs the page that lists the files attached to one deal, where they can be attached, opened,
 * restored and sent to the recycle bin. The query text is fixed, and DealOpened loads it at once.
 * Attaching goes through Upload, which reports back to AttachmentUploadDone; until then the attach
 * button is off and WaitBar is visible. The other file commands pass the focused row's key and
 * path to DataModule1.
 */
#include "TDealFilesTab.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_TDealFilesTab.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

// COALESCE makes a NULL in TRASH count as 0, so such rows are listed and a row with 1 is not. The
// order by key matters to AttachmentUploadDone, which moves to the last row.
const QString TDealFilesTab::FilesSql = QStringLiteral(
    "SELECT LIST_ATACH_DOCUMENTS.ID_LIST_ATACH_DOC, LIST_ATACH_DOCUMENTS.DATA_ATACH_DOC,\n"
    " LIST_ATACH_DOCUMENTS.DATA_RESAVE_DOC, LIST_ATACH_DOCUMENTS.DIR_DOC, LIST_ATACH_DOCUMENTS.ID_PRIZNAK_DOCUMENT,\n"
    " LIST_ATACH_DOCUMENTS.ID_COMPANY, LIST_ATACH_DOCUMENTS.FILE_NAME_ATACH,\n"
    " LIST_ATACH_DOCUMENTS.ID_LIST_PROJECT_COMPANY, LIST_ATACH_DOCUMENTS.ID_DEAL\n"
    "FROM LIST_ATACH_DOCUMENTS\n"
    "WHERE (COALESCE(LIST_ATACH_DOCUMENTS.TRASH, 0) = 0) AND (LIST_ATACH_DOCUMENTS.ID_DEAL = :ID_DEAL)\n"
    "ORDER BY LIST_ATACH_DOCUMENTS.ID_LIST_ATACH_DOC");

TDealFilesTab::TDealFilesTab(QWidget* Parent) : TDealCardTab(Parent), ui(std::make_unique<Ui::TDealFilesTab>())
{
    ui->setupUi(this);
    LayoutName = QStringLiteral("4_1_card_deal");
    CustomFieldsMessage = QStringLiteral("Системе не удалось зарегестрировать дополнительные поля данных в модуле [Приркрепленные документы] ");
    // Module 12 serves the custom-field columns and the recycle bin, while the right to use the
    // bin comes from the next line.
    Module = 12;
    TrashRightModule = 4;   // the documents' right sends attachments to the recycle bin
    ExportFile = QStringLiteral("FileList.xls");
    ChooserTitle = QStringLiteral("Файлы");
    auto* view = new grid::TableView(this);
    view->setObjectName(QStringLiteral("cxGridAttachesDBTableView1"));
    // The null argument leaves this page without a read-only bar, so shared code has to test
    // ReadOnlyBar before using it.
    SetupPage(ui->dxBarAttaches, ui->cxGridAttaches, view, nullptr, QStringLiteral("LIST_ATACH_DOCUMENTS"),
              QStringLiteral("ID_LIST_ATACH_DOC"), QStringLiteral("<Нет прикрепленных файлов>"));
    List->setObjectName(QStringLiteral("ADOQuery_Attaches"));
    Source->setObjectName(QStringLiteral("DataSource_Attaches"));
    List->setSql(FilesSql);
    WaitBar = ui->LabelWait;
    WaitBar->hide();
    OpenDialog_ATTACH_FILE = new TFileDialog(TFileDialog::Open, this);
    OpenDialog_ATTACH_FILE->setObjectName(QStringLiteral("OpenDialog_ATTACH_FILE"));
    OpenDialog_ATTACH_FILE->Filter = QStringLiteral("All Files|*.*");

    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    date.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    AddColumn("DATA_ATACH_DOC", QStringLiteral("Прикреплен"), true)->setEditor(date);
    AddColumn("DATA_RESAVE_DOC", QStringLiteral("Перезаписан"), false)->setEditor(date);
    AddColumn("FILE_NAME_ATACH", QStringLiteral("Имя файла"), true);
    AddColumn("DIR_DOC", QStringLiteral("Путь к документу"), true);
    AddColumn("ID_PRIZNAK_DOCUMENT", QStringLiteral("Признак"), false);
    AddColumn("ID_LIST_ATACH_DOC", QString(), false, QStringLiteral("ID"))->setReadOnly(true);
    // Looks the columns up by field name, so it has to come after both have been added.
    for (const char* field : {"DATA_ATACH_DOC", "DATA_RESAVE_DOC"})
        View->columnByFieldName(QLatin1String(field))->setReadOnly(true);

    AttachButton = AddCommand("dxBarButtonAttach", QStringLiteral("Прикрепить"), [this] { AttachClick(); });
    OpenLinkButton = AddCommand("dxBarButtonAttachOpenLink", QStringLiteral("Открыть по ссылке"), [this] { OpenLinkClick(); });
    FolderButton = AddCommand("dxBarButtonAttachFolder", QStringLiteral("Открыть папку"), [this] { FolderClick(); });
    RestoreButton = AddCommand("dxBarButtonAttachRestore", QStringLiteral("Восстановить на диск"), [this] { RestoreClick(); });
    SaveButton = AddCommand("dxBarButtonAttachSave", QStringLiteral("Сохранить"), [this] { SaveRow(); });
    RefreshButton = AddCommand("dxBarButtonAttachRefresh", QStringLiteral("Обновить"), [this] { RefreshClick(); });
    TrashButton = AddCommand("dxBarButtonAttachTrash", QStringLiteral("В корзину"), [this] { TrashRow(); });
    ExportButton = AddCommand("dxBarButtonAttachExport", QStringLiteral("Экспорт списка"), [this] { ExportList(); });
    ColumnsButton = AddCommand("dxBarButtonAttachColumns", QStringLiteral("Поля таблицы"), [this] { ChooseColumns(); });
    GroupBoxButton = AddCommand("dxBarButtonAttachGroupBox", QStringLiteral("Показать панель группировки"),
                                [this] { DataModule1->ToggleGroupByBox(View); });
    // Off until AfterEdit reports a row in edit; AfterPost turns it off again.
    SaveButton->setEnabled(false);
    Bar->addActions({AttachButton, OpenLinkButton, FolderButton, RestoreButton, SaveButton, RefreshButton, TrashButton,
                     ExportButton, ColumnsButton, GroupBoxButton});
    PopupMenu->addActions({AttachButton, OpenLinkButton, FolderButton, RestoreButton, SaveButton, RefreshButton,
                           TrashButton, ExportButton});

    List->AfterEdit = [this](ado::DataSet&) { SaveButton->setEnabled(true); };
    List->AfterPost = [this](ado::DataSet&) { SaveButton->setEnabled(false); };
    // the files page has no rights check of its own: the deal's right rules the list
    View->OnEditing = [this](grid::TableView*, grid::Column*, bool& Allow) { Allow = DealEditable(); };
    SaveOnEnterInEditor();
    View->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& Handled) {
        // The double click is taken over in any case; the state of the link button decides whether
        // a file opens.
        Handled = true;
        if (OpenLinkButton->isEnabled())
            OpenLinkClick();
    };
}

TDealFilesTab::~TDealFilesTab() = default;

void TDealFilesTab::DealOpened(int NewDealId, int NewCompanyId, bool Editable)
{
    TDealCardTab::DealOpened(NewDealId, NewCompanyId, Editable);
    try {
        // Loading here means PageShown normally finds the list open and does not load it again. If
        // it fails, the error is shown and PageShown makes another attempt on the closed list.
        OpenList();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void TDealFilesTab::RightsChanged(bool Editable)
{
    TDealCardTab::RightsChanged(Editable);
    // The right is set on both the query and the grid, and OnEditing asks for it again before a
    // cell is edited.
    List->setReadOnly(!Editable);
    View->setEditing(Editable);
    OpenLinkButton->setEnabled(Editable);
    // Restoring needs two rights: with an editable deal but BlockAddButton set for module 4, the
    // button stays off.
    RestoreButton->setEnabled(Editable && !DataModule1->ModuleRights.value(4).BlockAddButton);
}

void TDealFilesTab::PageShown()
{
    TDealCardTab::PageShown();
    // The page can be left and shown again during an upload, and the button must not come back
    // before it ends.
    AttachButton->setEnabled(!Upload->Running());
}

void TDealFilesTab::AttachClick()
{
    // One Upload object serves the page, so a second file is refused while the first is under way.
    if (Upload->Running())
        return;
    // Clears the name left by an earlier choice before the dialog opens.
    OpenDialog_ATTACH_FILE->FileName.clear();
    if (!OpenDialog_ATTACH_FILE->Execute(this))
        return;
    // Set only after a file is chosen, so cancelling leaves nothing to undo, and before Start, so
    // the callback finds both in place when it reverses them.
    AttachButton->setEnabled(false);
    WaitBar->show();
    TAttachmentUpload upload;
    upload.Path = OpenDialog_ATTACH_FILE->FileName;
    upload.CompanyId = CompanyId();
    upload.DealId = DealId();
    // a card closed meanwhile is never touched; the row is stored all the same
    Upload->Start(this, upload, [this] { AttachmentUploadDone(); });
    // The upload may still be running at this point; its finished row is picked up by the reload
    // in AttachmentUploadDone.
    RefreshClick();
}

void TDealFilesTab::AttachmentUploadDone()
{
    try {
        OpenList();
        // FilesSql sorts by key, so the last row is the one with the highest key, normally the
        // file just attached.
        List->last();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Stands outside the try block so that a failed reload still gives the attach button back and
    // hides WaitBar.
    AttachButton->setEnabled(true);
    WaitBar->hide();
}

void TDealFilesTab::OpenLinkClick()
{
    // The button follows the deal's right but not the focused row, so it can be enabled over an
    // empty list; the key test stops the command there.
    if (!DealEditable() || FocusedKey() <= 0)
        return;
    DataModule1->OpenAttachmentFile(FocusedKey(), FocusedValue(QStringLiteral("DIR_DOC")).toString());
}

void TDealFilesTab::FolderClick()
{
    DataModule1->OpenAttachmentFolder(FocusedKey(), FocusedValue(QStringLiteral("DIR_DOC")).toString());
}

void TDealFilesTab::RestoreClick()
{
    // Tests the deal's right and the row again, as the button's state says nothing about the row.
    if (!DealEditable() || FocusedKey() <= 0)
        return;
    DataModule1->RestoreAttachmentFile(FocusedKey(), FocusedValue(QStringLiteral("DIR_DOC")).toString(), true);
}

void TDealFilesTab::RefreshClick()
{
    try {
        // Reopening the list loses the position, so the key is read first: with row 57 focused,
        // the list is reloaded and moved back to 57. Without a valid key the search is skipped,
        // and a row that has gone is simply not found.
        const int key = FocusedKey();
        OpenList();
        if (key > 0)
            List->locate(QStringLiteral("ID_LIST_ATACH_DOC"), key);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}
