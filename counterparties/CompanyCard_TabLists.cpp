// The tab pages of the counterparty cards: their grids, the SQL of their lists, the
// stored column layouts, the custom-field columns, the commands enabled by rights and
// the design mode of the general page.
#include "CompanyCard.h"
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "TDataModule_COMPANY_DESCRIPT_YUR.h"
#include "MainWindowLink.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A grid's layout sits under this prefix plus the Key of its entry in m_kind.Layouts; the closing
// backslash lets the two be joined directly. Storing and restoring both build the path from it, so
// a change would leave the users' saved column layouts unread.
const QString GridFieldsKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\");

const QString ReadOnlyNoteText =
    QStringLiteral("[Ваш уровень доступа  не позволяет редактировать  данную позицию]");

// The joins are all LEFT OUTER, so a file without a document, a creator or a row in the additional
// table is still listed. MANAGERS is joined twice, once for the creator and once, as
// MANAGERS_MARKER, for the marker's colour. Company 15 with YUR_FIZ 1 gives ID_COMPANY_PRIZNAK
// "15;1"; a document of type "Счет" with number 12 gives DOC "Счет N12". The text ends without a
// WHERE clause, so the condition BuildTabLists appends has to bring its own.
const QString AttachFilesSql = QStringLiteral(
    "SELECT LIST_ATACH_DOCUMENTS.ID_LIST_ATACH_DOC, (CAST(COMPANY.ID_COMPANY AS varchar(1000)) || ';' || "
    "CAST(COMPANY.YUR_FIZ AS varchar(1000))) as ID_COMPANY_PRIZNAK, LIST_ATACH_DOCUMENTS.DATA_ATACH_DOC, "
    "LIST_ATACH_DOCUMENTS.AllowCabinet, LIST_ATACH_DOCUMENTS.DATA_RESAVE_DOC, LIST_ATACH_DOCUMENTS.DIR_DOC, "
    "LIST_ATACH_DOCUMENTS.ID_PRIZNAK_DOCUMENT, LIST_ATACH_DOCUMENTS.ID_COMPANY, LIST_ATACH_DOCUMENTS.FILE_NAME_ATACH, "
    "LIST_ATACH_DOCUMENTS.ID_LIST_PROJECT_COMPANY, LIST_ATACH_DOCUMENTS.ID_DOC, "
    "TIP_DOCUMENTS.TIP_DOCUMENT || ' N' || LIST_DOCUMENTS.NUMBER_DOC AS DOC, COMPANY.COMPANY_NAME, "
    "LIST_ATACH_DOCUMENTS.PRIM_ATTACH_DOC, LIST_ATACH_DOCUMENTS.ID_MANAGER_CREATOR, MANAGERS.MANAGER_NAME, "
    "PRIZNAK_DOCUMENTS.COLOR_SCHLURER, LIST_ATACH_DOCUMENTS_ADD.*, MANAGERS_MARKER.COLOR_SCHLURER_MARKER, "
    "LIST_ATACH_DOCUMENTS.MARKER_ON, LIST_DOCUMENTS.ID_PRIZNZK_DOC, TIP_DOCUMENTS.ID_TIP_DOCUMENT, "
    "PRIZNAK_DOCUMENTS.FINAL FROM LIST_ATACH_DOCUMENTS LEFT OUTER JOIN LIST_DOCUMENTS ON LIST_DOCUMENTS.ID_DOC = "
    "LIST_ATACH_DOCUMENTS.ID_DOC LEFT OUTER JOIN TIP_DOCUMENTS ON LIST_DOCUMENTS.ID_TIP_DOC = "
    "TIP_DOCUMENTS.ID_TIP_DOCUMENT LEFT OUTER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_ATACH_DOCUMENTS.ID_COMPANY "
    "LEFT OUTER JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_ATACH_DOCUMENTS.ID_MANAGER_CREATOR LEFT OUTER JOIN "
    "PRIZNAK_DOCUMENTS ON LIST_DOCUMENTS.ID_PRIZNZK_DOC = PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT LEFT OUTER JOIN "
    "LIST_ATACH_DOCUMENTS_ADD ON LIST_ATACH_DOCUMENTS_ADD.ID_LIST_ATACH_DOC2 = LIST_ATACH_DOCUMENTS.ID_LIST_ATACH_DOC "
    "LEFT OUTER JOIN MANAGERS AS MANAGERS_MARKER ON LIST_ATACH_DOCUMENTS.ID_MANAGER_MARKER = MANAGERS_MARKER.ID_MANAGER");

// the columns of each tab grid: field, caption ("" a blank caption)
const char* const TaskColumns[][2] = {
    {"ID_CONTACT", ""},                  {"CONTACT_MAN_NAME", "Контактное лицо"},
    {"ID_VID_CONTACT", "Вид задачи"},    {"data_contact", "Дата"},
    {"DATA_CONTACT", "Время"},           {"DATA_CONTACT_FINAL", "Время финал задачи"},
    {"ID_PRIZNAK_CONTACT", "Статус"},    {"PRIMECHANIE", "Цель задачи"},
    {"REZULTAT_CONTACT", "Результат задачи"}, {"MANAGER_NAME_EXE", "Назначил"},
    {"MANAGER_NAME", "Исполнитель"},     {"ID_LIST_STATUS_CONTACT", "Важность"},
    {"COLOR_STATUS", "::"},              {"MANAGER_NAME_COMP", "Ответственный"},
    {"DISCRIPT_GROUP_COMPANY", "Клиент отдела"}, {"CITY", "Город"},
    {"ID_LIST_PROJECT_COMPANY", "№ Проекта"}, {"NAME_PROJECT", "Проект"}};
// The order of the pairs is the initial order of the columns in the grid, because addColumns walks
// the array from the start. The field names must match those of the list's SQL.
const char* const DealColumns[][2] = {
    {"ID_DEAL", "Код сделки"},         {"ID_TYPE_DEAL", "Сделка"},      {"DATE_START", "Начало"},
    {"DATE_FINISH", "Завершение"},     {"CHANCE", "Вероятность %"},     {"SUMMA", "Сумма"},
    {"COMPANY_NAME", "Контрагент"},    {"ID_STATUS_DEAL", "Статус"},    {"MANAGER_NAME", "Ответственный"},
    {"MANAGER_NAME_ADD", "Добавил"},   {"ID_COMPANY", "Код контрагента"}, {"NOTE", "Примечания"}};
const char* const ProjectColumns[][2] = {
    {"ID_LIST_PROJECT_COMPANY", ""},   {"NAME_PROJECT", "Тип проекта"}, {"DATE_START_PROJECT", "Начало"},
    {"DATE_CREATE_PROGECT", "Добавлен"}, {"DATE_FINAL_PROJECT", "Завершение"}, {"SUM_PR", "Готов %"},
    {"ID_PRIZNAK_PROJECT", "Статус"},  {"color_status", ""},            {"MANAGER_NAME_VED", "Ответственный"},
    {"MANAGER_NAME_CREATOR", "Добавил"}, {"MANAGER_NAME", "Ответственный за контрагента"},
    {"DATE_CHANCH", "Дата изменения"}, {"S_PR", "Стоимость"},           {"SUMM_PRIHOD", "Оплачено"},
    {"SS_PR", "С.Стоимость"},          {"MARGIN", "Доход"},             {"PRIM_PROJECT_COMPANY", "Примечания"},
    {"SUMM_PRIHOD_VAL", "Оплачено валюта."}, {"AllowCabinet", "Кабинет"}};
const char* const DocumentColumns[][2] = {
    {"ID_DOC", ""},                    {"TIP_DOCUMENT", "Документ"},    {"NUMBER_DOC", "№"},
    {"COLOR_SCHLURER", ""},            {"DATA_DOC", "Дата"},            {"SUMMA", "Сумма"},
    {"SUMM_PRIHOD", "Оплачено"},       {"SUMM_PRIHOD_VAL", "Оплачено в валюте"}, {"NAME_VALUTA", "Валюта"},
    {"TIP_DOCUMENT_NA_OSNOV", "На основании"}, {"CONTACT_MAN_NAME", "Контактное лицо контрагента"},
    {"ID_PRIZNZK_DOC", "Статус док."}, {"MANAGER_NAME", "Выписал"},     {"MANAGER_NAME_EXE", "Ответственный"},
    {"PRIM_DOC", "Примечание"},        {"ID_LIST_PROJECT_COMPANY", "№ проекта"}, {"NAME_PROJECT", "Проект"},
    {"AllowCabinet", "Кабинет"},       {"DATE_CLOSING", "Действует до"}, {"SALDO_RUR", "Остаток"}};
const char* const FileColumns[][2] = {
    {"ID_LIST_ATACH_DOC", ""},         {"DATA_ATACH_DOC", "Прикреплен"}, {"FILE_NAME_ATACH", "Имя файла"},
    {"DIR_DOC", "Путь к файлу"},       {"DOC", "Присвоен к документу"}, {"MANAGER_NAME", "Прикрепил"},
    {"PRIM_ATTACH_DOC", "Примечание"}, {"ID_PRIZNAK_DOCUMENT", "Статус"}, {"COLOR_SCHLURER", "::"},
    {"AllowCabinet", "Кабинет"}};
const char* const PaymentColumns[][2] = {
    {"ID_MANY", ""},                   {"NAPR_MONY", "Направление"},    {"DATE_MANY", "Дата"},
    {"TIME_MONY", "Время"},            {"NAME_SCHET", "Счет"},          {"SUMM_RESULT_VALUTA", "Сумма валюта"},
    {"NAME_VALUTA", "Валюта"},         {"KURS_RUR", "Курс"},            {"SUMM_RESULT_RUB", "Сумма"},
    {"TIP_DOCUMENT", "Документ"},      {"NUMBER_DOCUMENT", "№ Док."},   {"DATA_DOCUMENT", "Дата док."},
    {"SUMMA", "Сумма док."},           {"ID_PRIZNAK_MANY", "Форма оплаты"}, {"ID_SUB_PRIZNAK_MANY", "Признак оплаты"},
    {"color_status", ""},              {"STAT_NAME_MONY", "Статья"},    {"AGENT", "Агент"},
    {"MANAGER_NAME", "Ответсвенный"},  {"MANAGER_NAME_CREATOR", "Добавил"}, {"DISCRIPT_GROUP_COMPANY", "Отдел"},
    {"ID_LIST_PROJECT_COMPANY", "№ Проекта"}, {"NAME_PROJECT", "Проект"}, {"month", "Месяц"},
    {"DOP_PRIM", "Примечание"},        {"DATE_ADD", "Дата добавления"}, {"MANAGER_NAME_UPD", "Изменил"},
    {"DATE_UPD", "Дата изменения"},    {"AllowCabinet", "Кабинет"}};
const char* const StockColumns[][2] = {
    {"ID_LIST_STOCK_DOC", ""},         {"ID_STOCK_DOC_TYPE", "Тип складского документа"},
    {"NUM_DOC", "№ складского документа"}, {"DOC_ENTITY_NAME", "Движение"}, {"DATE_DOC", "Дата"},
    {"ID_COMPANY", "Код контрагента"}, {"SUMM_FULL", "Сумма"},          {"SUMM_DISCOUNT", "Сумма скидки"},
    {"COMMENT", "Примечание"},         {"MANAGER_NAME_ADD", "Добавил"}, {"ID_STOCK_DOC_STATE", "Статус"},
    {"MANAGER_NAME", "Ответственный"}, {"STOCK_NAME", "Склад"},         {"STOCK_NAME2", "Склад-приемник"},
    {"NUMBER_DOC_FULL", "Документ"},   {"COLOR_SCHLURER", ""}};

void addColumns(grid::TableView* view, const char* const (*columns)[2], int count)
{
    // The column name is the view name plus the field, with the field's case kept, and
    // columnByName in BuildTabs relies on exactly this form. For the tasks it keeps data_contact
    // and DATA_CONTACT apart.
    for (int i = 0; i < count; ++i) {
        const QString field = QLatin1String(columns[i][0]);
        grid::Column* c = view->addColumn(view->objectName() + field);
        c->setFieldName(field);
        c->setCaption(QString::fromUtf8(columns[i][1]));
        // A header that is blank or "::" does not tell which column is meant, so it gets a second
        // caption: fields starting with ID_ become "ID", others keep their field name. ID_CONTACT
        // gives "ID", COLOR_STATUS gives "COLOR_STATUS"; BuildTabs later replaces some of these.
        if (c->caption().isEmpty() || c->caption() == QLatin1String("::"))
            c->setAlternateCaption(field.startsWith(QLatin1String("ID_")) ? QStringLiteral("ID") : field);
    }
}

} // namespace

// --- the tab pages ---

TCardTab& TCompanyCard::AddTab(const QString& Name, const QString& PageName, ado::Query* List, const QString& ViewName,
                               const char* const (*Columns)[2], int ColumnCount, const QString& Band)
{
    // The page is looked up by name and has to exist without a layout, because the tool bar and
    // the grid are put into a new one: tool bar at 0, grid at 1. BuildFilesTab and addDetailGrid
    // later insert their widgets relative to the grid's place.
    auto tab = std::make_unique<TCardTab>();
    tab->Name = Name;
    tab->Page = findChild<QWidget*>(PageName);
    tab->List = List;
    tab->Source = new ado::DataSource(List, this);
    tab->Source->setObjectName(QStringLiteral("DataSource_") + Name);
    auto* box = new QVBoxLayout(tab->Page);
    box->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QToolBar(tab->Page);
    bar->setObjectName(Name + QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    box->addWidget(bar);
    tab->Grid = new grid::Grid(tab->Page);
    // The grid is named after the part of the view name before the first "DB":
    // GridStockDBBandedTableViewDoc gives "GridStock". The names are not unique, as the documents,
    // files and payments tabs all get "Grid", so reach a grid through the tab's Grid pointer or
    // the view's name.
    tab->Grid->setObjectName(ViewName.section(QStringLiteral("DB"), 0, 0));
    tab->View = tab->Grid->addView<grid::BandedTableView>(ViewName);
    tab->View->setEditing(true);
    tab->View->setFooter(true);
    const int band = tab->View->addBand(Band);
    addColumns(tab->View, Columns, ColumnCount);
    for (grid::Column* c : tab->View->columns())
        c->setBand(band);
    tab->View->setDataSource(tab->Source);
    box->addWidget(tab->Grid, 1);
    // m_tabs holds unique_ptrs, so a tab keeps its address when the container grows. The
    // references in BuildTabs and the TCardTab pointers captured by handlers depend on that;
    // storing the tabs by value could leave them dangling.
    m_tabs.push_back(std::move(tab));
    return *m_tabs.back();
}

void TCompanyCard::BuildTabs()
{
    const bool fiz = m_kind.PrivatePerson;
    // A new query is made at each call, so the documents and the files tab have separate queries
    // on PRIZNAK_DOCUMENTS although both ask for the same object name. Use the tab's Lookups to
    // reach one, not a search by name.
    auto lookup = [this](const QString& table) { return NewQuery(QStringLiteral("ADOQuery_lookup_") + table,
                                                                 QStringLiteral("SELECT * FROM ") + table); };
    TCardTab& tasks = AddTab(QStringLiteral("tasks"), QStringLiteral("cxTabSheet_tasks"), ADOQuery1_contact,
                             QStringLiteral("dxDBGrid2DBBandedTableView1"), TaskColumns, std::size(TaskColumns), QStringLiteral("Список задач"));
    tasks.Source->setObjectName(QStringLiteral("DataSource_plan"));
    tasks.Module = 2; tasks.TrashModule = 2; tasks.AddModule = 2; tasks.KeyField = QStringLiteral("ID_CONTACT");
    tasks.NoteResetOnScroll = false; tasks.OpenOnlyIfClosed = true; tasks.LastRowOnOpen = true;
    tasks.RefreshQuestion = QStringLiteral("Сохранить изменения в текущей задаче ?");
    tasks.StatusField = QStringLiteral("ID_LIST_STATUS_CONTACT");
    tasks.ExportFile = QStringLiteral("TaskList.xls"); tasks.ChooserTitle = QStringLiteral("Список задач");
    tasks.Lookups = {lookup(QStringLiteral("VID_CONTACT")), lookup(QStringLiteral("LIST_STATUS_CONTACT")),
                     lookup(QStringLiteral("PRIZNAK_CONTACT"))};
    // An entry gives the list's field, the lookup query, its key field and the field holding the
    // readable text. Lookups has to be filled first, since the entries index into it.
    tasks.LookupColumns = {{QStringLiteral("ID_VID_CONTACT"), tasks.Lookups[0], QStringLiteral("ID_VID_CONTACT"),
                            QStringLiteral("DISCRIPTION_VID_CONTCT")},
                           {QStringLiteral("ID_LIST_STATUS_CONTACT"), tasks.Lookups[1],
                            QStringLiteral("ID_LIST_STATUS_CONTACT"), QStringLiteral("STATUS_CONTACT")},
                           {QStringLiteral("ID_PRIZNAK_CONTACT"), tasks.Lookups[2], QStringLiteral("ID_PRIZNAK_CONTACT"),
                            QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT")}};

    TCardTab& deals = AddTab(QStringLiteral("deals"), QStringLiteral("cxTabSheet_deals"), ADOQuery_Deal,
                             QStringLiteral("cxGridDBBandedTableViewDeal"), DealColumns, std::size(DealColumns), QStringLiteral("Сделки"));
    // AddModule is not set for this tab; ApplyCommandRights deals with its add button after the
    // common loop.
    deals.Module = 20; deals.TrashModule = 20; deals.KeyField = QStringLiteral("ID_DEAL");
    deals.CompanyFromRow = true; deals.OpenOnlyIfClosed = true; deals.RefreshKind = TCardTab::KeepPosition;
    deals.AskedFields = {QStringLiteral("ID_TYPE_DEAL"), QStringLiteral("ID_STATUS_DEAL")}; deals.DealKeys = true;
    deals.ExportFile = QStringLiteral("DealList.xls"); deals.ChooserTitle = QStringLiteral("Сделки");
    deals.Lookups = {lookup(QStringLiteral("LIST_TYPE_DEAL")), lookup(QStringLiteral("LIST_STATUS_DEAL"))};
    deals.LookupColumns = {{QStringLiteral("ID_TYPE_DEAL"), deals.Lookups[0], QStringLiteral("ID_TYPE_DEAL"),
                            QStringLiteral("TYPE_DEAL")},
                           {QStringLiteral("ID_STATUS_DEAL"), deals.Lookups[1], QStringLiteral("ID_STATUS_DEAL"),
                            QStringLiteral("STATUS_DEAL")}};

    TCardTab& projects = AddTab(QStringLiteral("projects"), QStringLiteral("cxTabSheet_projects"), ADOQuery_select_project,
                                QStringLiteral("DBGrid_PROGECTSDBBandedTableView1"), ProjectColumns, std::size(ProjectColumns), QStringLiteral("Список проектов-заказов"));
    projects.Module = 3; projects.TrashModule = 3; projects.AddModule = 3;
    projects.KeyField = QStringLiteral("ID_LIST_PROJECT_COMPANY"); projects.StatusField = QStringLiteral("ID_PRIZNAK_PROJECT");
    projects.ExportFile = QStringLiteral("ProcessList.xls");
    projects.ChooserTitle = QStringLiteral("Список проeктов");   // a Latin "e", as the list is named
    projects.Lookups = {lookup(QStringLiteral("LIST_SPR_PRIZNAK_PROJECT"))};
    projects.LookupColumns = {{QStringLiteral("ID_PRIZNAK_PROJECT"), projects.Lookups[0],
                               QStringLiteral("ID_PRIZNAK_PROJECT"), QStringLiteral("PRIZNAK_PROJECT")}};

    TCardTab& documents = AddTab(QStringLiteral("documents"), QStringLiteral("cxTabSheet_documents"), ADOQuery_document,
                                 QStringLiteral("GridDBBandedTableView_DOCS"), DocumentColumns, std::size(DocumentColumns), QStringLiteral("Документы"));
    documents.Module = 4; documents.TrashModule = 4; documents.AddModule = 4; documents.AddRuleOnShow = true;
    documents.KeyField = QStringLiteral("ID_DOC"); documents.StatusField = QStringLiteral("ID_PRIZNZK_DOC");
    documents.RefreshKind = TCardTab::ReopenAndLocate;
    documents.ExportFile = QStringLiteral("DocumentList.xls"); documents.ChooserTitle = QStringLiteral("Список документов");
    documents.Lookups = {lookup(QStringLiteral("PRIZNAK_DOCUMENTS"))};
    // The field names differ on the two sides: ID_PRIZNZK_DOC in the documents matches
    // ID_PRIZNAK_DOCUMENT in the lookup. Both are names in the database and have to be kept as
    // spelled.
    documents.LookupColumns = {{QStringLiteral("ID_PRIZNZK_DOC"), documents.Lookups[0],
                                QStringLiteral("ID_PRIZNAK_DOCUMENT"), QStringLiteral("PRIZNAK_DOCUMENT")}};

    TCardTab& files = AddTab(QStringLiteral("files"), QStringLiteral("cxTabSheet_files"), ADOQuery_SELECT_ATCH_DOC,
                             QStringLiteral("GridDBBandedTableView_attach_doc"), FileColumns, std::size(FileColumns), QStringLiteral("Файлы"));
    // Module and TrashModule differ on this tab: sending a file to the trash is governed by the
    // right of module 4, the one the documents tab uses, while its own module is 12.
    files.Module = 12; files.TrashModule = 4; files.KeyField = QStringLiteral("ID_LIST_ATACH_DOC");
    files.StatusField = QStringLiteral("ID_PRIZNAK_DOCUMENT"); files.RefreshKind = TCardTab::ReopenAndLocate;
    files.EnterOpens = false;
    files.ExportFile = QStringLiteral("DocumentList.xls"); files.ChooserTitle = QStringLiteral("Файлы");
    files.Lookups = {lookup(QStringLiteral("PRIZNAK_DOCUMENTS"))};
    files.LookupColumns = {{QStringLiteral("ID_PRIZNAK_DOCUMENT"), files.Lookups[0],
                            QStringLiteral("ID_PRIZNAK_DOCUMENT"), QStringLiteral("PRIZNAK_DOCUMENT")}};

    TCardTab& payments = AddTab(QStringLiteral("payments"), QStringLiteral("cxTabSheet_finance"), ADOQuery_many,
                                QStringLiteral("GridDBBandedTableViewMONY"), PaymentColumns, std::size(PaymentColumns), QStringLiteral("Основное"));
    payments.Module = 5; payments.TrashModule = 5; payments.AddModule = 5; payments.KeyField = QStringLiteral("ID_MANY");
    payments.ExportFile = QStringLiteral("ListFinans.xls"); payments.ChooserTitle = QStringLiteral("Финансовые движения");
    payments.Lookups = {lookup(QStringLiteral("PRIZNAK_MANYS")), lookup(QStringLiteral("SUB_PRIZNAK_MANY"))};
    payments.LookupColumns = {{QStringLiteral("ID_PRIZNAK_MANY"), payments.Lookups[0], QStringLiteral("ID_PRIZNAK_MANY"),
                               QStringLiteral("DISCRIPTION")},
                              {QStringLiteral("ID_SUB_PRIZNAK_MANY"), payments.Lookups[1],
                               QStringLiteral("ID_SUB_PRIZNAK_MANY"), QStringLiteral("DISCRIPTION_SUB_MANY")}};
    payments.StatusField = QStringLiteral("ID_SUB_PRIZNAK_MANY"); payments.RefreshKind = TCardTab::ReopenAndLocate;
    for (const char* sum : {"SUMM_RESULT_VALUTA", "SUMM_RESULT_RUB", "SUMMA"})
        payments.View->columnByFieldName(QLatin1String(sum))->setFooterSummary(grid::SummaryKind::Sum);

    TCardTab& stock = AddTab(QStringLiteral("stock"), QStringLiteral("cxTabSheet_stock"), ADOQueryListStockDoc,
                             QStringLiteral("GridStockDBBandedTableViewDoc"), StockColumns, std::size(StockColumns), QStringLiteral("Складские документы"));
    stock.Module = 6; stock.TrashModule = 6; stock.AddModule = 6; stock.KeyField = QStringLiteral("ID_LIST_STOCK_DOC");
    stock.StatusField = QStringLiteral("ID_STOCK_DOC_STATE"); stock.RefreshKind = TCardTab::KeepPosition;
    stock.ExportFile = QStringLiteral("StockDocs.xls"); stock.ChooserTitle = QStringLiteral("Складские документы");
    // This tab borrows the data module's queries instead of making its own through lookup(), so
    // closing or filtering them here would reach beyond this card.
    stock.Lookups = {DataModule1->ADOQueryStockDocState, DataModule1->ADOQueryStockDocType};
    stock.LookupColumns = {{QStringLiteral("ID_STOCK_DOC_STATE"), DataModule1->ADOQueryStockDocState,
                            QStringLiteral("ID_STOCK_DOC_STATE"), QStringLiteral("NAME")},
                           {QStringLiteral("ID_STOCK_DOC_TYPE"), DataModule1->ADOQueryStockDocType,
                            QStringLiteral("ID_STOCK_DOC_TYPE"), QStringLiteral("NAME")}};
    // the goods lines of the stock documents, below them
    auto* lines = new grid::Grid(stock.Page);
    lines->setObjectName(QStringLiteral("GridStockDocTovar"));
    // Unlike the detail grids of the projects and documents tabs, this one gets no columns and no
    // record filter here; it is just bound to ADOQueryStockDocTovar. RestoreCardLayouts and
    // AddCustomFieldColumnsOfGrids use the view, so BuildTabs has to come before them.
    GridStockDocTovarView = lines->addView<grid::TableView>(QStringLiteral("GridStockDocTovarDBTableView1"));
    GridStockDocTovarView->setDataSource(new ado::DataSource(ADOQueryStockDocTovar, this));
    stock.Page->layout()->addWidget(lines);

    // the editors of the tabs' date, time, colour, memo and check columns
    {
        using K = grid::EditorKind;
        // One row per column: tab, field, editor kind and display format. The loop below is its
        // one reader, so a new date or colour column needs a row here besides its entry in the
        // column array.
        const struct { const char* tab; const char* field; K kind; const char* format; } editors[] = {
            {"tasks", "data_contact", K::Date, ""},            {"tasks", "DATA_CONTACT", K::Time, "hh:mm"},
            {"tasks", "DATA_CONTACT_FINAL", K::Time, "hh:mm"}, {"tasks", "COLOR_STATUS", K::Color, ""},
            {"deals", "DATE_START", K::Date, ""},              {"deals", "DATE_FINISH", K::Date, ""},
            {"deals", "NOTE", K::Memo, ""},
            {"projects", "DATE_START_PROJECT", K::Date, ""},   {"projects", "DATE_CREATE_PROGECT", K::Date, ""},
            {"projects", "DATE_FINAL_PROJECT", K::Date, ""},   {"projects", "DATE_CHANCH", K::Date, ""},
            {"projects", "color_status", K::Color, ""},        {"projects", "AllowCabinet", K::CheckBox, ""},
            {"documents", "DATA_DOC", K::Date, ""},            {"documents", "DATE_CLOSING", K::Date, "dd.MM.yyyy"},
            {"documents", "COLOR_SCHLURER", K::Color, ""},     {"documents", "AllowCabinet", K::CheckBox, ""},
            {"files", "DATA_ATACH_DOC", K::Date, ""},          {"files", "COLOR_SCHLURER", K::Color, ""},
            {"files", "AllowCabinet", K::CheckBox, ""},
            {"payments", "DATE_MANY", K::Date, ""},            {"payments", "TIME_MONY", K::Time, "hh:mm"},
            {"payments", "DATA_DOCUMENT", K::Date, ""},        {"payments", "DATE_ADD", K::Date, ""},
            {"payments", "DATE_UPD", K::Date, ""},             {"payments", "color_status", K::Color, ""},
            {"payments", "AllowCabinet", K::CheckBox, ""},     {"payments", "DOP_PRIM", K::Memo, ""},
            {"stock", "DATE_DOC", K::Date, ""},                {"stock", "COMMENT", K::Memo, ""},
            {"stock", "COLOR_SCHLURER", K::Color, ""},
        };
        for (const auto& e : editors)
            // by the column's name: the tasks' date and time columns differ only in case
            if (grid::Column* c = Tab(QLatin1String(e.tab))->View->columnByName(
                    Tab(QLatin1String(e.tab))->View->objectName() + QLatin1String(e.field))) {
                // Tracing {"tasks", "DATA_CONTACT", K::Time, "hh:mm"}: the column
                // dxDBGrid2DBBandedTableView1DATA_CONTACT gets a time editor showing hours and
                // minutes, while its neighbour ending in data_contact gets the date editor. A name
                // that finds no column is skipped.
                grid::EditorProperties p = grid::EditorProperties::ofKind(e.kind);
                p.displayFormat = QLatin1String(e.format);
                c->setEditor(p);
            }
    }

    // the tabs' empty-list texts, footer counts and the alternate captions of blank columns
    {
        // The deals tab has no row here, so it keeps the grid's own empty text and gets no footer
        // count.
        const struct { const char* tab; const char* empty; const char* counted; const char* count; } looks[] = {
            {"tasks", "<Нет задач>", "ID_VID_CONTACT", "В списке всего: %1"},
            {"projects", "<Нет проектов>", "NAME_PROJECT", "В списке всего: %1"},
            {"documents", "<Нет сформированных документов>", "TIP_DOCUMENT", "Количество клиентов в списке: %1"},
            {"files", "<Нет прикрепленных документов>", "FILE_NAME_ATACH", "Количество клиентов в списке: %1"},
            {"payments", "<Нет финансов>", "", ""},
            {"stock", "<Нет складских документов>", "", ""},
        };
        for (const auto& l : looks) {
            grid::TableView* view = Tab(QLatin1String(l.tab))->View;
            view->setEmptyText(QString::fromUtf8(l.empty));
            if (grid::Column* c = view->columnByFieldName(QLatin1String(l.counted))) {
                c->setFooterSummary(grid::SummaryKind::Count);
                c->setFooterFormat(QString::fromUtf8(l.count));
            }
        }
        for (const char* sum : {"S_PR", "SUMM_PRIHOD", "SS_PR", "MARGIN", "SUMM_PRIHOD_VAL"})
            projects.View->columnByFieldName(QLatin1String(sum))->setFooterSummary(grid::SummaryKind::Sum);
        // These replace the rough captions of addColumns: in the documents, ID_DOC goes from "ID"
        // to "ID документа". The lookup is not checked for null, so the pairs must stay in step
        // with the column arrays.
        const struct { const char* tab; const char* field; const char* caption; } alternates[] = {
            {"tasks", "COLOR_STATUS", "Метка цветом важности"},
            {"projects", "ID_LIST_PROJECT_COMPANY", "ID проекта"},
            {"projects", "color_status", "Цветовая метка статуса"},
            {"documents", "ID_DOC", "ID документа"},
            {"documents", "COLOR_SCHLURER", "Метка цветом статуса"},
            {"files", "COLOR_SCHLURER", "Цветовая метка статуса"},
            {"payments", "color_status", "Метка цветом признака"},
            {"stock", "ID_LIST_STOCK_DOC", "Код"},
            {"stock", "COLOR_SCHLURER", "Отметка цветом признака"},
        };
        for (const auto& a : alternates)
            Tab(QLatin1String(a.tab))->View->columnByFieldName(QLatin1String(a.field))
                ->setAlternateCaption(QString::fromUtf8(a.caption));
    }

    // the tool bars and read-only notes of the tabs
    for (auto& t : m_tabs) {
        TCardTab& tab = *t;
        // The bar is found again by the name AddTab gave it, the tab's Name plus "ToolBar", and
        // the actions follow the same pattern: tasksAdd, tasksOpen, tasksSave. Other code looks
        // such names up, as BuildFilesTab does with filesToolBar, so Name is more than a label.
        auto* bar = tab.Page->findChild<QToolBar*>(tab.Name + QStringLiteral("ToolBar"));
        auto command = [&](const QString& suffix, const QString& caption) {
            QAction* a = bar->addAction(caption);
            a->setObjectName(tab.Name + suffix);
            return a;
        };
        const bool upper = tab.Name == QLatin1String("tasks") && !fiz;
        tab.AddButton = command(QStringLiteral("Add"), upper ? QStringLiteral("ДОБАВИТЬ") : QStringLiteral("Добавить"));
        tab.OpenButton = command(QStringLiteral("Open"), upper ? QStringLiteral("ПОДРОБНЕЕ") : QStringLiteral("Подробнее"));
        tab.SaveButton = command(QStringLiteral("Save"), upper ? QStringLiteral("СОХРАНИТЬ") : QStringLiteral("Сохранить"));
        tab.RefreshButton = command(QStringLiteral("Refresh"), upper ? QStringLiteral("ОБНОВИТЬ") : QStringLiteral("Обновить"));
        tab.TrashButton = command(QStringLiteral("Trash"), upper ? QStringLiteral("В КОРЗИНУ") : QStringLiteral("В корзину"));
        tab.ColumnsButton = command(QStringLiteral("Columns"), QStringLiteral("Таблица колонок"));
        tab.ExportButton = command(QStringLiteral("Export"), tab.Name == QLatin1String("deals")
                                                                  ? QStringLiteral("Экспорт в Excel")
                                                                  : (fiz ? QStringLiteral("Экспорт списка") : QStringLiteral("Excel")));
        // the grid's pop-up menu: the tab's commands (the tabs add their own)
        tab.PopupMenu = new QMenu(tab.Page);
        tab.PopupMenu->setObjectName(tab.Name + QStringLiteral("PopupMenu"));
        // Saving and exporting are left out of the common menu; the documents tab adds them and
        // the files tab builds its menu anew.
        tab.PopupMenu->addActions({tab.AddButton, tab.OpenButton, tab.RefreshButton, tab.TrashButton, tab.ColumnsButton});
        QTableView* table = tab.View->tableWidget();
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        // The policy above makes the table send this signal instead of handling the request
        // itself. The lambda copies both pointers, as it runs long after this pass of the loop.
        connect(table, &QWidget::customContextMenuRequested, this,
                [table, menu = tab.PopupMenu](const QPoint& pos) { menu->popup(table->mapToGlobal(pos)); });
        if (tab.Name == QLatin1String("files"))
            tab.AddButton->setText(QStringLiteral("Прикрепить новый файл"));
        if (tab.Name == QLatin1String("deals"))
            tab.AddButton->setToolTip(QStringLiteral("Добавить сделку"));
        // Deals and files get no note, so ReadOnlyNote has to be tested before use, as the edit
        // guard of the projects tab does. The label starts hidden and takes its place at the
        // bottom of the page, on the stock tab below the goods lines.
        if (tab.Name != QLatin1String("deals") && tab.Name != QLatin1String("files")) {
            auto* note = new QLabel(ReadOnlyNoteText, tab.Page);
            note->setObjectName(tab.Name + QStringLiteral("ReadOnlyNote"));
            note->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); padding: 2px;"));
            note->hide();
            tab.Page->layout()->addWidget(note);
            tab.ReadOnlyNote = note;
        }
        // Last in the pass: by now the tab has its buttons, menu and, where it gets one, its note,
        // so BindTab can work with them.
        BindTab(tab);
    }

    // "ДОПОЛНИТЕЛЬНО": the counterparty's custom fields as rows of a card view
    QWidget* extra = findChild<QWidget*>(QStringLiteral("cxTabSheet_add_fields"));
    auto* extraBox = new QVBoxLayout(extra);
    Grid_ADD_FIELD = new grid::Grid(extra);
    Grid_ADD_FIELD->setObjectName(QStringLiteral("Grid_ADD_FIELD"));
    GridDBCardView_ADD_FIELD = Grid_ADD_FIELD->addView<grid::CardView>(QStringLiteral("GridDBCardView_ADD_FIELD"));
    // The card view hangs on DataSource1 rather than on a tab's list, and this page is not in
    // m_tabs; BuildPageMenu therefore handles it by its page name.
    GridDBCardView_ADD_FIELD->setDataSource(DataSource1);
    grid::CardRow* code = GridDBCardView_ADD_FIELD->addRow(QStringLiteral("GridDBCardView_ADD_FIELDCODE_1C"));
    code->setFieldName(QStringLiteral("CODE_1C"));
    code->setCaption(QStringLiteral("[Код в 1С]"));
    extraBox->addWidget(Grid_ADD_FIELD);

    // "ПОЧТА" and "ЗВОНКИ" (CompanyCard_MailCallsTabs.cpp)
    BuildMailTab();
    BuildCallsTab();
}

// Button N belongs to page N through its name, PageButton0 to page 0, so inserting a page shifts
// the pairing unless the buttons are renumbered as well. A page with no such button is skipped
// here and can still be opened from code.
void TCompanyCard::BuildPageMenu()
{
    // each menu button only makes its page the active one
    for (int page = 0; page < cxPageControl1->count(); ++page)
        if (auto* button = findChild<QToolButton*>(QStringLiteral("PageButton%1").arg(page))) {
            connect(button, &QToolButton::clicked, this, [this, page] { cxPageControl1->setCurrentIndex(page); });
            // The mark follows the page change rather than the click, so it is also right when
            // code switches the page: on a change to page 3, button 3 is checked and the others
            // are cleared.
            connect(cxPageControl1, &QTabWidget::currentChanged, button,
                    [button, page](int current) { button->setChecked(current == page); });
        }
    // No change is reported for the page that is already open, so the first button is marked by
    // hand.
    if (auto* first = findChild<QToolButton*>(QStringLiteral("PageButton0")))
        first->setChecked(true);
    // TabShow serves the pages in m_tabs; the custom fields and the notes are not in m_tabs and
    // are recognised by their page names. The notes are read anew at each showing except in design
    // mode, and a failed read leaves the page open without a message.
    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this](int) {
        QWidget* page = cxPageControl1->currentWidget();
        for (TCardTab* tab : Tabs())
            if (tab->Page == page)
                TabShow(*tab);
        if (page && page->objectName() == QLatin1String("cxTabSheet_add_fields"))
            CustomFieldsTabShow();
        if (page && page->objectName() == QLatin1String("cxTabSheet_notes") && !DesignMode)
            try {
                ReopenForCompany(ADOQuery_SELECT_PRIM_COMPANY);
            } catch (const std::exception&) {
            }
    });
}

// The list is a fresh copy of plain pointers; m_tabs remains the owner, so the pointers are not to
// be deleted and last as long as the card's tabs.
QList<TCardTab*> TCompanyCard::Tabs()
{
    QList<TCardTab*> tabs;
    for (auto& t : m_tabs)
        tabs << t.get();
    return tabs;
}

// The name is compared exactly, case included. Before BuildTabs, or for an unknown name, the
// result is null, which the methods building the single tabs do not test; the layout code does.
TCardTab* TCompanyCard::Tab(const QString& Name)
{
    for (auto& t : m_tabs)
        if (t->Name == Name)
            return t.get();
    return nullptr;
}

// --- the SQL of the tab lists ---

void TCompanyCard::BuildTabLists()
{
    TMainWindowLink* mw = MainWindowLink;
    auto base = [mw](int module, ado::Query* list) { return mw ? mw->LoadModuleMainSql(module, list) : QString(); };
    // The text is put together in three parts: base, rights filter, card condition. The conditions
    // in the table below begin with AND, so their base has to end inside a WHERE clause. A null
    // filter is left out altogether. The query is closed first because its text is about to
    // change, and nothing is opened here: :ID_COMPANY stays a parameter to be filled later.
    auto build = [](ado::Query* list, const QString& first, const QString& filter, const QString& condition) {
        list->close();
        ado::SqlText& sql = list->SQL();
        sql.clear();
        sql.add(first);
        if (!filter.isNull())
            sql.add(filter);
        sql.add(condition);
    };
    // Module picks the base text and filter the read rights; the two numbers are equal in all six
    // rows. For the tasks this gives the main SQL of module 2, ReadFilterOf(2) and the condition
    // on LIST_CONTACT_COMPANY.ID_COMPANY, in that order.
    const struct { ado::Query* list; int module; int filter; const char* condition; } lists[] = {
        {ADOQuery1_contact, 2, 2, " AND (LIST_CONTACT_COMPANY.ID_COMPANY = :ID_COMPANY) "},
        {ADOQuery_Deal, 20, 20, " AND LIST_DEAL.ID_COMPANY = :ID_COMPANY "},
        {ADOQuery_select_project, 3, 3, " AND (LIST_PROJECT_COMPANY.ID_COMPANY = :ID_COMPANY) "},
        {ADOQuery_document, 4, 4, " AND (LIST_DOCUMENTS.ID_COMPANY = :ID_COMPANY) "},
        {ADOQuery_many, 5, 5, " AND (LIST_MANYS.ID_COMPANY = :ID_COMPANY) "},
        {ADOQueryListStockDoc, 6, 6, " AND (LIST_STOCK_DOC.ID_COMPANY = :ID_COMPANY) "},
    };
    for (const auto& l : lists)
        build(l.list, base(l.module, l.list), DataModule1->ReadFilterOf(l.filter), QLatin1String(l.condition));
    // The goods lines carry the filter and the company condition of the stock documents
    // themselves, so lines and documents are limited alike. Their SQL must have LIST_STOCK_DOC
    // among its tables.
    build(ADOQueryStockDocTovar, mw ? mw->StockGoodsLinesSql() : QString(), DataModule1->ReadFilterOf(6),
          QStringLiteral(" AND (LIST_STOCK_DOC.ID_COMPANY = :ID_COMPANY) "));
    // QString() is null, so build adds no filter line. The condition comes from the card's kind
    // and follows a text without WHERE, so it cannot start with AND like the others.
    build(ADOQuery_SELECT_ATCH_DOC, AttachFilesSql, QString(), m_kind.AttachCondition);
    // the contact persons' base already ends in its WHERE clause
    build(ADOQuery2, base(0, ADOQuery2), QString(), QStringLiteral(" AND (LIST_CONTACT_MAN.ID_COMPANY = :ID_COMPANY) "));
    BuildCardUpload();
}

void TCompanyCard::PrepareOutlookLists()
{
    // The private person's card has mail queries of its own; the legal card works on those of
    // CompanyDataModule, so what is set below is seen by whatever else uses that module.
    ado::Query* inbox = m_kind.PrivatePerson ? ADOQuery_OUTLOOK_INBOX : CompanyDataModule->ADOQuery_OUTLOOK_INBOX;
    ado::Query* outbox = m_kind.PrivatePerson ? ADOQuery_OUTLOOK_OUTBOX : CompanyDataModule->ADOQuery_OUTLOOK_OUTBOX;
    TMainWindowLink* mw = MainWindowLink;
    // Each list has its own try, so a failing inbox does not keep the outbox from being prepared.
    // The two share module 13 and its filter and differ in the condition.
    for (auto [list, condition] : {std::pair{inbox, m_kind.InboxCondition}, std::pair{outbox, m_kind.OutboxCondition}})
        try {
            list->close();
            ado::SqlText& sql = list->SQL();
            sql.clear();
            sql.add(mw ? mw->LoadModuleMainSql(13, list) : QString());
            sql.add(DataModule1->ReadFilterOf(13));
            sql.add(condition);
            list->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
        } catch (const std::exception&) {
        }
}

// --- grid layouts and the window size ---

void TCompanyCard::RestoreCardLayouts()
{
    // one guarded block: the first failure ends it, so a card never closed before
    // keeps its designed size
    try {
        // A view the card does not have is passed over; one without a stored layout throws on
        // purpose to leave the block. If the third of five layouts is missing, the first two are
        // applied, while the rest and the window size are not.
        for (const TCardGridLayout& l : m_kind.Layouts)
            if (auto* view = findChild<grid::TableView*>(l.View)) {
                if (!view->restoreFromRegistry(GridFieldsKey + l.Key, l.Storage))
                    throw std::runtime_error("no stored layout");
            }
        if (GridStockDocTovarView)
            if (TCardTab* stock = Tab(QStringLiteral("stock")))
                if (grid::Column* colour = stock->View->columnByFieldName(QStringLiteral("COLOR_SCHLURER")))
                    colour->setWidth(33);
        // Both numbers are read before resize, so a read that throws leaves the window as it was.
        reg::Registry r(reg::Root::CurrentUser);
        r.openKey(FormsKey, true);
        const int width = r.readInteger(m_kind.WidthValue);
        const int height = r.readInteger(m_kind.HeightValue);
        r.closeKey();
        resize(width, height);
    } catch (const std::exception&) {
    }
    // Repeated outside the try, because a failed restore skips the same step above. The width of
    // the stock colour column is therefore 33 after a full restore as well as after a broken one,
    // whatever the stored layout says.
    if (TCardTab* stock = Tab(QStringLiteral("stock")))
        if (grid::Column* colour = stock->View->columnByFieldName(QStringLiteral("COLOR_SCHLURER")))
            colour->setWidth(33);
}

void TCompanyCard::StoreCardLayouts()
{
    // Key, Storage and the two size value names have to match those in RestoreCardLayouts, or the
    // next card would not find what is written here. There is no try, so a registry error reaches
    // the caller.
    for (const TCardGridLayout& l : m_kind.Layouts)
        if (auto* view = findChild<grid::TableView*>(l.View))
            view->storeToRegistry(GridFieldsKey + l.Key, l.Storage);
    reg::Registry r(reg::Root::CurrentUser);
    r.openKey(FormsKey, true);
    r.writeInteger(m_kind.WidthValue, width());
    r.writeInteger(m_kind.HeightValue, height());
    r.closeKey();
}

// --- custom-field columns of the card's grids ---

void TCompanyCard::AddCustomFieldColumnsOfGrids()
{
    // The tabs are used without a null test and GridStockDocTovarView is set by BuildTabs, so
    // BuildTabs must have run. The module number selects the custom fields; the name goes only
    // into the error message.
    const struct { grid::TableView* view; int module; const char* name; } grids[] = {
        {cxGrid9DBTableView1, 0, "Список контактных лиц"},
        {cxGrid_AdressesDBTableView1, 16, "Список адресов контрагента"},
        {cxGridDBTableView2, 17, "Список реквизитов юр. лиц"},
        {cxGrid1DBTableView1, 18, "Список реквизитов физ. лиц"},
        {Tab(QStringLiteral("tasks"))->View, 2, "Список задач"},
        {Tab(QStringLiteral("deals"))->View, 20, "Список сделок"},
        {Tab(QStringLiteral("projects"))->View, 3, "Список проeктов"},   // a Latin "e", as the message has it
        {Tab(QStringLiteral("documents"))->View, 4, "Список документов"},
        {Tab(QStringLiteral("payments"))->View, 5, "Финансы"},
        {Tab(QStringLiteral("stock"))->View, 6, "Ревлизация"},
        {Tab(QStringLiteral("files"))->View, 12, "Пиркрепленные документы"},
        {GridStockDocTovarView, 15, "Список товаров и услуг в документе"},
    };
    for (const auto& g : grids) {
        // Each grid is tried separately, so one module's failure brings a message and the next
        // grid still gets its turn. After an exception built stays false and the text is the
        // exception's; otherwise the text is what the data module left in its error slot.
        bool built = false;
        QString error;
        try {
            built = DataModule1->AddCustomFieldColumns(g.module, g.view);
            error = DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError];
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!built)
            DataModule1->ShowInfoMessage(
                QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [")
                + QString::fromUtf8(g.name) + QStringLiteral("] ") + error);
    }
}

// --- commands enabled by rights ---

void TCompanyCard::ApplyCommandRights()
{
    auto rights = [](int module) { return DataModule1->ModuleRights.value(module); };
    if (QAction* a = ActionNamed(QStringLiteral("ContactManTrash")))
        a->setEnabled(rights(1).SendTrash);
    // SendTrash permits and BlockAddButton forbids, hence the negation. The files tab takes its
    // trash right from module 4. A tab with a negative AddModule keeps its add button as it is.
    for (TCardTab* tab : Tabs()) {
        tab->TrashButton->setEnabled(rights(tab->TrashModule).SendTrash);
        if (tab->AddModule >= 0)
            tab->AddButton->setEnabled(!rights(tab->AddModule).BlockAddButton);
    }
    // The deals are set after the loop from the rights of module 20, and theirs is the one export
    // button ruled by a right here.
    TCardTab* deals = Tab(QStringLiteral("deals"));
    deals->AddButton->setEnabled(!rights(20).BlockAddButton);
    deals->ExportButton->setEnabled(rights(20).ExportOtherFormat);
}

// --- design mode: only the general page's layout can be changed ---

void TCompanyCard::ApplyDesignMode()
{
    GroupBoxConig->show();
    // These widgets are asked for on the legal card alone and used without a null test. Hiding the
    // panel does not switch off the save action, so the action is disabled as well.
    if (!m_kind.PrivatePerson) {
        findChild<QWidget*>(QStringLiteral("PanelSave"))->hide();
        m_saveAction->setEnabled(false);
        findChild<QToolButton*>(QStringLiteral("ButtonManage"))->setEnabled(false);
        ToolButton2->setEnabled(false);
        ToolButton3->setEnabled(false);
    }
    // the data commands and grids of the general page
    for (QAction* a : ServiceMenuItems())
        a->setEnabled(false);
    // Actions and bars are found by name and skipped when the card at hand lacks them, so one list
    // of names serves both cards.
    for (const char* name : {"ContactManAdd", "ContactManSave", "ContactManColumns", "ContactManRefresh", "ContactManTrash"})
        if (QAction* a = ActionNamed(QLatin1String(name)))
            a->setEnabled(false);
    for (grid::TableView* view : {cxGrid9DBTableView1, cxGrid_AdressesDBTableView1, cxGridDBTableView2, cxGrid1DBTableView1})
        view->setEnabled(false);
    for (TGeneralList* list : GeneralLists())
        list->View->setEnabled(false);
    for (const char* name : {"ContactManToolBar", "AddressesToolBar", "RequisitesYurToolBar", "RequisitesFizToolBar",
                             "BarPhones", "BarEmails", "BarSkype", "BarIcq", "BarWeb", "BarCommunications"})
        if (auto* bar = findChild<QWidget*>(QLatin1String(name)))
            bar->setEnabled(false);
    // every data editor of the header
    for (QWidget* editor : dxLayoutControl1->findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(editor) || qobject_cast<QLineEdit*>(editor)
            || editor->inherits("layout::DataEditor"))
            editor->setEnabled(false);
    // no other page can be reached
    for (int page = 1; page < cxPageControl1->count(); ++page) {
        // Page 0, the general page, is skipped: with five pages, 1 to 4 are disabled. The page
        // itself is disabled along with its button, because code can still bring it up through
        // setCurrentIndex.
        cxPageControl1->widget(page)->setEnabled(false);
        if (auto* button = findChild<QToolButton*>(QStringLiteral("PageButton%1").arg(page)))
            button->setEnabled(false);
    }
}
