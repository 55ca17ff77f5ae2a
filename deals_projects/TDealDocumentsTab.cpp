/*
 * Builds the grid page that lists one deal's documents and passes its commands either to the base
 * page or to the document card behind MainWindowLink. The constructor fills in the base settings,
 * hands the tool bar and grid to SetupPage, then adds columns, commands and event handlers.
 * DealOpened gives the list its text, while loading is left to PageShown and RefreshClick. List is
 * the shared state: the document card receives it, and its edit and post events switch the save
 * button.
 */
#include "TDealDocumentsTab.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_TDealDocumentsTab.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>

// Begins with AND because ModuleListSql joins it to a SELECT that already has a filter; the deal
// number stays a parameter.
const QString TDealDocumentsTab::DealCondition = QStringLiteral(" AND (LIST_DOCUMENTS.ID_DEAL =:ID_DEAL) ");

TDealDocumentsTab::TDealDocumentsTab(QWidget* Parent)
    : TDealCardTab(Parent), ui(std::make_unique<Ui::TDealDocumentsTab>())
{
    ui->setupUi(this);
    LayoutName = QStringLiteral("4_card_deal");
    CustomFieldsMessage = QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Список документов] ");
    // TrashRightModule keeps its default 0, so module 4 also decides the recycle bin right.
    Module = 4;
    SaveMessage = QStringLiteral("Ошибка сохранения: ");
    ExportFile = QStringLiteral("DocumentsList.xls");
    ChooserTitle = QStringLiteral("Список документов");
    DocumentsView = new grid::BandedTableView(this);
    DocumentsView->setObjectName(QStringLiteral("cxGridDocumentsDBBandedTableView1"));
    // The base page learns of this tool bar and grid here, so the columns and commands are added
    // after it.
    SetupPage(ui->dxBarDocuments, ui->cxGridDocuments, DocumentsView, ui->LabelReadOnly,
              QStringLiteral("LIST_DOCUMENTS"), QStringLiteral("ID_DOC"), QStringLiteral(" <Нет документов>"));
    List->setObjectName(QStringLiteral("ADOQuery_Documents"));
    Source->setObjectName(QStringLiteral("DataSource_Documents"));
    // A missing data module gives the query a null connection instead of being dereferenced. The
    // rows become the choices of the ID_PRIZNZK_DOC column, see ReopenLookups.
    ADOQuery_DocStates = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_DocStates->setObjectName(QStringLiteral("ADOQuery_DocStates"));
    ADOQuery_DocStates->setSql(QStringLiteral(
        "SELECT ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT FROM PRIZNAK_DOCUMENTS ORDER BY ID_PRIZNAK_DOCUMENT"));
    ADOQuery_DocStates->setReadOnly(true);

    // One unnamed band takes all the columns, and with band headers hidden the view looks like a
    // plain table.
    const int band = DocumentsView->addBand(QString());
    DocumentsView->setBandHeadersVisible(false);
    grid::EditorProperties check = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
    // Columns whose caption is blank or just "::" also pass a readable alternate name.
    AddColumn("ID_CH", QStringLiteral(" "), false, QStringLiteral("Отметить"))->setEditor(check);
    AddColumn("ID_DOC", QStringLiteral(" "), false, QStringLiteral("ID документа"))->setReadOnly(true);
    AddColumn("TIP_DOCUMENT", QStringLiteral("Документ"), true)->setReadOnly(true);
    AddColumn("NUMBER_DOC", QStringLiteral("№ док."), true)->setReadOnly(true);
    grid::EditorProperties colour = grid::EditorProperties::ofKind(grid::EditorKind::Color);
    AddColumn("COLOR_SCHLURER", QStringLiteral(" "), true, QStringLiteral("Метка цветом статуса"))->setEditor(colour);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    AddColumn("DATA_DOC", QStringLiteral("Дата"), true)->setEditor(date);
    AddColumn("SUMMA", QStringLiteral("Сумма"), true)->setReadOnly(true);
    AddColumn("SUMM_PRIHOD", QStringLiteral("Оплачено"), true)->setReadOnly(true);
    AddColumn("SUMM_PRIHOD_VAL", QStringLiteral("Оплачено валюта"), false)->setReadOnly(true);
    AddColumn("NAME_VALUTA", QStringLiteral("Валюта"), false)->setReadOnly(true);
    AddColumn("TIP_DOCUMENT_NA_OSNOV", QStringLiteral("На основании"), false)->setReadOnly(true);
    AddColumn("ID_COMPANY", QStringLiteral(" "), false, QStringLiteral("ID Контрагента"))->setReadOnly(true);
    AddColumn("COMPANY_NAME", QStringLiteral("Контрагент"), false)->setReadOnly(true);
    AddColumn("CONTACT_MAN_NAME", QStringLiteral("Контактное лицо контрагента"), false)->setReadOnly(true);
    // Not marked read-only, because a status picked in this column is saved by OnEditValuePosting
    // below.
    AddColumn("ID_PRIZNZK_DOC", QStringLiteral("Статус док."), true);
    AddColumn("PRIM_DOC", QStringLiteral("::"), false, QStringLiteral("Примечание"));
    AddColumn("MANAGER_NAME", QStringLiteral("Выписал"), true)->setReadOnly(true);
    AddColumn("MANAGER_NAME_EXE", QStringLiteral("Ответственный"), false)->setReadOnly(true);
    AddColumn("DISCRIPT_GROUP_COMPANY", QStringLiteral("Отдел"), false)->setReadOnly(true);
    AddColumn("SALDO_RUR", QStringLiteral("Остаток"), true)->setReadOnly(true);
    // Has to follow the last AddColumn: a column added after this loop would get no band from it.
    for (grid::Column* c : DocumentsView->columns())
        c->setBand(band);

    AddButton = AddCommand("dxBarButtonDocAdd", QStringLiteral("Добавить"), [this] { AddClick(); });
    OpenButton = AddCommand("dxBarButtonDocOpen", QStringLiteral("Подробней"), [this] { OpenClick(); });
    PrintButton = AddCommand("dxBarButtonDocPrint", QStringLiteral("Печать"), [this] { PrintClick(); });
    SaveButton = AddCommand("dxBarButtonDocSave", QStringLiteral("Сохранить"), [this] { SaveRow(); });
    RefreshButton = AddCommand("dxBarButtonDocRefresh", QStringLiteral("Обновить"), [this] { RefreshClick(); });
    TrashButton = AddCommand("dxBarButtonDocTrash", QStringLiteral("В корзину"), [this] { TrashRow(); });
    ExportButton = AddCommand("dxBarButtonDocExport", QStringLiteral("Экспорт списка"), [this] { ExportList(); });
    ColumnsButton = AddCommand("dxBarButtonDocColumns", QStringLiteral("Таблица колонок"), [this] { ChooseColumns(); });
    GroupBoxButton = AddCommand("dxBarButtonDocGroupBox", QStringLiteral("Группировка"),
                                [this] { DataModule1->ToggleBandedGroupByBox(DocumentsView); });
    GroupBoxButton->setToolTip(QStringLiteral("Показать панель группировки"));
    // No row is being edited yet; AfterEdit switches the button on and AfterPost switches it off
    // again.
    SaveButton->setEnabled(false);
    Bar->addActions({AddButton, OpenButton, PrintButton, SaveButton, RefreshButton, TrashButton, ExportButton,
                     ColumnsButton, GroupBoxButton});
    PopupMenu->addActions({AddButton, OpenButton, PrintButton, SaveButton, RefreshButton, TrashButton, ExportButton});

    List->AfterEdit = [this](ado::DataSet&) { SaveButton->setEnabled(true); };
    List->AfterPost = [this](ado::DataSet&) { SaveButton->setEnabled(false); };
    DocumentsView->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& Handled) {
        // Set whether or not a document opens, so the double click counts as dealt with even while
        // the open command is disabled.
        Handled = true;
        if (OpenButton->isEnabled())
            OpenClick();
    };
    // the state chosen in place is saved at once; the reload drops a change whose save failed
    DocumentsView->OnEditValuePosting = [this](grid::TableView*, grid::Column* Column, bool& Post) {
        // Post is turned down first for every column. Only a change in ID_PRIZNZK_DOC, compared
        // without regard to case, goes on to SaveRow and the reload.
        Post = false;
        if (Column->fieldName().compare(QStringLiteral("ID_PRIZNZK_DOC"), Qt::CaseInsensitive) != 0)
            return;
        SaveRow();
        RefreshClick();
    };
}

TDealDocumentsTab::~TDealDocumentsTab() = default;

void TDealDocumentsTab::DealOpened(int NewDealId, int NewCompanyId, bool Editable)
{
    // The base call comes first: it takes over the new deal and closes the list, so the text is
    // replaced while nothing is open.
    TDealCardTab::DealOpened(NewDealId, NewCompanyId, Editable);
    List->setSql(ModuleListSql(4, DealCondition, List));
}

void TDealDocumentsTab::RightsChanged(bool Editable)
{
    TDealCardTab::RightsChanged(Editable);
    // The double click handler tests this button, so it follows the deal's edit right too.
    OpenButton->setEnabled(Editable);
}

void TDealDocumentsTab::PageShown()
{
    TDealCardTab::PageShown();
    // Adding depends on the right of module 4, not on the deal's edit right, and is decided again
    // each time the page is shown.
    AddButton->setEnabled(!DataModule1->ModuleRights.value(4).BlockAddButton);
}

void TDealDocumentsTab::ReopenLookups()
{
    // ID_PRIZNZK_DOC is the field in the documents list; the two names after it belong to
    // ADOQuery_DocStates. The spellings differ, so they can't be swapped.
    ReopenLookupColumns({{ADOQuery_DocStates, "ID_PRIZNZK_DOC", "ID_PRIZNAK_DOCUMENT", "PRIZNAK_DOCUMENT"}});
}

void TDealDocumentsTab::AddClick()
{
    // A new document takes the deal's company, and 0 stands where OpenClick passes the row's
    // ID_LIST_PROJECT_COMPANY. The first flag is true in this call alone.
    if (MainWindowLink)
        MainWindowLink->OpenDocumentCard(CompanyId(), List, true, false, 0, DealId());
    // The list may have gained its first row, and then the text for an empty list no longer
    // applies.
    UpdateEmptyLabel();
}

void TDealDocumentsTab::OpenClick()
{
    // The company is read from the focused row, not from the deal. With no row focused the value
    // is invalid and toInt() gives 0.
    if (MainWindowLink)
        MainWindowLink->OpenDocumentCard(FocusedValue(QStringLiteral("ID_COMPANY")).toInt(), List, false, false,
                                         FocusedValue(QStringLiteral("ID_LIST_PROJECT_COMPANY")).toInt(), DealId());
}

void TDealDocumentsTab::PrintClick()
{
    // The same call as in OpenClick except for the second flag, which is true here.
    if (MainWindowLink)
        MainWindowLink->OpenDocumentCard(FocusedValue(QStringLiteral("ID_COMPANY")).toInt(), List, false, true,
                                         FocusedValue(QStringLiteral("ID_LIST_PROJECT_COMPANY")).toInt(), DealId());
}

void TDealDocumentsTab::RefreshClick()
{
    try {
        // Errors are caught here because this runs as an action handler, and Qt does not support
        // exceptions leaving one.
        OpenList();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}
