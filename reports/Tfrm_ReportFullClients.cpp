/*
 * Shows counterparties, their contact persons and their addresses as three grids on inner tabs,
 * with charts on a second outer tab fed by the counterparty list alone. ButtonSearchClick builds
 * the SQL of the three queries and opens them; the grids and charts follow through their data
 * sources. A shared Frame does layout, printing, export and column choice for whichever view it
 * currently points at, so the tab handlers must redirect Frame->View and Frame->TableGrid before
 * the Frame is used. Layouts are restored once, at the first showing, and stored once when the
 * dialog ends. Marking writes to the database and then refreshes the lists.
 */
#include "Tfrm_ReportFullClients.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_PrintUtils.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportFullClients.h"
#include "views/ChartGrid.h"
#include <QMenu>
#include <QMessageBox>

// Global handle to this dialog. The destructor resets it, so code using it must be ready for null.
Tfrm_ReportFullClients* frm_ReportFullClients = nullptr;

namespace {

// Serves both as the first entry of the user box and as the value the chosen text is compared
// with, so both uses must keep the same spelling.
const QString All = QStringLiteral("ВСЕ");
// Goes onto the end of a finished query text. The leading AND means that text must already be
// inside a WHERE clause and must expose COMPANY under that name; the :ID_MANAGER parameter has to
// be given a value before the query opens.
const QString UserCondition = QStringLiteral(" AND (COMPANY.ID_MANAGER =:ID_MANAGER) ");

} // namespace

// Builds everything that does not need data: queries, grids, chart cuts, frame, signals and menus,
// in that order, because each step takes objects made by the one before. No query is opened here,
// and saved layouts wait for FormShow.
Tfrm_ReportFullClients::Tfrm_ReportFullClients(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportFullClients>())
{
    ui->setupUi(this);
    // The queries come before the grids and charts because those are created on the data sources
    // named here.
    ADOQuery1 = reports::NewReportQuery(this, "ADOQuery1", DataSource1, "DataSource1", false);
    ADOQuery2 = reports::NewReportQuery(this, "ADOQuery2", DataSource2, "DataSource2", false);
    ADOQuery_ALL_ADDRESSES =
        reports::NewReportQuery(this, "ADOQuery_ALL_ADDRESSES", DataSource_ALL_ADDRESSES, "DataSource_ALL_ADDRESSES", false);

    auto* companies = reports::NewReportGrid(ui->cxTabSheet3, ui->companiesLayout, cxGrid3, QStringLiteral("cxGrid3"),
                                             QStringLiteral("cxGridDBTableView1"), DataSource1);
    companies->setFooter(true);
    cxGridDBTableView1 = companies;
    // Each entry gives the column name, the field, the caption and the width. The column names are
    // looked up again below and in MarkList, so renaming one means changing those lookups too.
    reports::AddColumns(companies, {{"cxGridDBTableView1ID_CH", "ID_CH", "", 30},
                                    {"cxGridDBTableView1ID_COMPANY", "ID_COMPANY", "Код", 60},
                                    {"cxGridDBTableView1COMPANY_NAME", "COMPANY_NAME", "Наименование", 200},
                                    {"cxGridDBTableView1DISCRIPTION", "DISCRIPTION", "Тип", 110},
                                    {"cxGridDBTableView1MANAGER_NAME", "MANAGER_NAME", "Ответственный", 130},
                                    {"cxGridDBTableView1DISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Отдел", 110},
                                    {"cxGridDBTableView1COUNTRY_COMPANY", "COUNTRY_COMPANY", "Страна", 90},
                                    {"cxGridDBTableView1REGION", "REGION", "Регион", 100},
                                    {"cxGridDBTableView1CITY", "CITY", "Город", 100},
                                    {"cxGridDBTableView1ADRES", "ADRES", "Адрес", 180},
                                    {"cxGridDBTableView1ROD_DEYATEL", "ROD_DEYATEL", "Деятельность", 120},
                                    {"cxGridDBTableView1DATA_INPUT", "DATA_INPUT", "Дата внесения", 90},
                                    {"cxGridDBTableView1PRIZNAK_YUR_FIZ", "PRIZNAK_YUR_FIZ", "Юр. Физ.", 70},
                                    {"cxGridDBTableView1STATUS_COMPANY", "STATUS_COMPANY", "Статус", 100},
                                    {"cxGridDBTableView1CATEGORY", "CATEGORY", "Категория", 100},
                                    {"cxGridDBTableView1INFORM_IN_COMPANY", "INFORM_IN_COMPANY", "Источник", 100},
                                    {"cxGridDBTableView1MANAGER_NAME_CREATER_COMPANY", "MANAGER_NAME_CREATER_COMPANY", "Добавил в базу", 120},
                                    {"cxGridDBTableView1FORM_SOBST_COMPANY", "FORM_SOBST_COMPANY", "Форма соб-ти", 90},
                                    {"cxGridDBTableView1URL_COMPANY", "URL_COMPANY", "Web-адрес", 120},
                                    {"cxGridDBTableView1DOP_INF", "DOP_INF", "Доп. информация", 150},
                                    {"cxGridDBTableView1FULL_NAME", "FULL_NAME", "Полное наименование из реквизитов", 200},
                                    {"cxGridDBTableView1TELEPHONS", "TELEPHONS", "Все телефоны", 150},
                                    {"cxGridDBTableView1E_MAILS", "E_MAILS", "Все e-mail адреса", 150},
                                    {"cxGridDBTableView1HOLDING_NAME", "HOLDING_NAME", "Холдинг", 120}});
    // The tick box is read-only in the grid: a mark changes only through MarkList, which checks
    // edit rights and writes the table before the list is refreshed.
    grid::EditorProperties mark = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
    mark.readOnly = true;
    companies->columnByName(QStringLiteral("cxGridDBTableView1ID_CH"))->setEditor(mark);
    // The column was added with an empty caption, so this supplies a readable name for it.
    companies->columnByName(QStringLiteral("cxGridDBTableView1ID_CH"))->setAlternateCaption(QStringLiteral("Отметить"));
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    companies->columnByName(QStringLiteral("cxGridDBTableView1DATA_INPUT"))->setEditor(date);
    grid::Column* name = companies->columnByName(QStringLiteral("cxGridDBTableView1COMPANY_NAME"));
    // Counts rows by a text column, with %1 standing for the result: 250 companies give "Всего в
    // списке: 250" in the footer switched on above. The group summary makes the same count within
    // each group.
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setFooterFormat(QStringLiteral("Всего в списке: %1"));
    name->setGroupSummary(grid::SummaryKind::Count);

    auto* contacts = reports::NewReportGrid(ui->cxTabSheet4, ui->contactsLayout, cxGrid4, QStringLiteral("cxGrid4"),
                                            QStringLiteral("cxGridDBTableView2"), DataSource2);
    cxGridDBTableView2 = contacts;
    // The company columns are repeated beside those of the person, so a contact row can be read,
    // grouped and exported without going back to the counterparty list.
    reports::AddColumns(contacts, {{"cxGridDBTableView2ID_COMPANY", "ID_COMPANY", "Код контрагента", 70},
                                   {"cxGridDBTableView2ID_CONTACT_MAN", "ID_CONTACT_MAN", "Код контактного лица", 70},
                                   {"cxGridDBTableView2COMPANY_NAME", "COMPANY_NAME", "Наименование контрагента", 200},
                                   {"cxGridDBTableView2DISCRIPTION", "DISCRIPTION", "Тип", 110},
                                   {"cxGridDBTableView2MANAGER_NAME", "MANAGER_NAME", "Ответственный", 130},
                                   {"cxGridDBTableView2DISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Отдел", 110},
                                   {"cxGridDBTableView2COUNTRY_COMPANY", "COUNTRY_COMPANY", "Страна", 90},
                                   {"cxGridDBTableView2REGION", "REGION", "Регион", 100},
                                   {"cxGridDBTableView2CITY", "CITY", "Город", 100},
                                   {"cxGridDBTableView2ADRES", "ADRES", "Адрес", 180},
                                   {"cxGridDBTableView2ROD_DEYATEL", "ROD_DEYATEL", "Деятельность", 120},
                                   {"cxGridDBTableView2PRIZNAK_YUR_FIZ", "PRIZNAK_YUR_FIZ", "Юр. Физ.", 70},
                                   {"cxGridDBTableView2STATUS_COMPANY", "STATUS_COMPANY", "Статус", 100},
                                   {"cxGridDBTableView2CATEGORY", "CATEGORY", "Категория", 100},
                                   {"cxGridDBTableView2INFORM_IN_COMPANY", "INFORM_IN_COMPANY", "Источник", 100},
                                   {"cxGridDBTableView2MANAGER_NAME_CREATER_COMPANY", "MANAGER_NAME_CREATER_COMPANY", "Добавил в базу", 120},
                                   {"cxGridDBTableView2FORM_SOBST_COMPANY", "FORM_SOBST_COMPANY", "Форма соб-ти", 90},
                                   {"cxGridDBTableView2URL_COMPANY", "URL_COMPANY", "Web-адрес", 120},
                                   {"cxGridDBTableView2DOP_INF", "DOP_INF", "Доп. информация", 150},
                                   {"cxGridDBTableView2FULL_NAME", "FULL_NAME", "Полное наименование из реквизитов", 200},
                                   {"cxGridDBTableView2TELEPHONS", "TELEPHONS", "Все телефоны", 150},
                                   {"cxGridDBTableView2E_MAILS", "E_MAILS", "Все e-mail адреса ", 150},
                                   {"cxGridDBTableView2CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо", 160},
                                   {"cxGridDBTableView2DISCRIPTION_CONTACT_MAN", "DISCRIPTION_CONTACT_MAN", "Должность", 120},
                                   {"cxGridDBTableView2FAX", "FAX", "Тип телефона кл.", 90},
                                   {"cxGridDBTableView2TELEPHONE", "TELEPHONE", "Телефон к.л.", 110},
                                   {"cxGridDBTableView2email", "email", "E-mail к.л.", 140},
                                   {"cxGridDBTableView2SEX", "SEX", "Пол", 50},
                                   {"cxGridDBTableView2DISCRIPTION_CONTACT_MAN2", "DISCRIPTION_CONTACT_MAN2", "Примечание", 140},
                                   {"cxGridDBTableView2DATA_HAPY", "DATA_HAPY", "Дата р.", 80},
                                   {"cxGridDBTableView2NAME_PART", "NAME_PART", "Имя", 90},
                                   {"cxGridDBTableView2FAM_PART", "FAM_PART", "Фамилия", 100},
                                   {"cxGridDBTableView2OTCH_PART", "OTCH_PART", "Отчество", 100},
                                   {"cxGridDBTableView2STATUS_CONTACT_MAN", "STATUS_CONTACT_MAN", "Статус к.л.", 100},
                                   {"cxGridDBTableView2STATUS_CONTACT_MAN_DATE_CHANGED", "STATUS_CONTACT_MAN_DATE_CHANGED", "Дата обновления статуса к.л.", 110},
                                   {"cxGridDBTableView2HOLDING_NAME", "HOLDING_NAME", "Холдинг", 120}});
    // Reuses the editor settings prepared for the entry date of the counterparties, so both dates
    // read as dd.MM.yyyy.
    contacts->columnByName(QStringLiteral("cxGridDBTableView2DATA_HAPY"))->setEditor(date);

    auto* addresses = reports::NewReportGrid(ui->cxTabSheetAllAdresses, ui->addressesLayout, cxGridAddresses,
                                             QStringLiteral("cxGridAddresses"), QStringLiteral("DBTableViewAddresses"),
                                             DataSource_ALL_ADDRESSES);
    DBTableViewAddresses = addresses;
    reports::AddColumns(addresses, {{"DBTableViewAddressesID_COMPANY", "ID_COMPANY", "Код контрагента", 70},
                                    {"DBTableViewAddressesCOMPANY_NAME", "COMPANY_NAME", "Наименование", 200},
                                    {"DBTableViewAddressesADD_ADDRESS_COMPANY", "ADD_ADDRESS_COMPANY", "Адрес", 220},
                                    {"DBTableViewAddressesTIP_ADDRESS", "TIP_ADDRESS", "Тип адреса", 110},
                                    {"DBTableViewAddressesPRIM_ADDRESS_COMPANY", "PRIM_ADDRESS_COMPANY", "Примечание к адресу", 150},
                                    {"DBTableViewAddressesDISCRIPTION", "DISCRIPTION", "Тип", 110},
                                    {"DBTableViewAddressesMANAGER_NAME", "MANAGER_NAME", "Ответственный", 130},
                                    {"DBTableViewAddressesDISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Отдел", 110},
                                    {"DBTableViewAddressesCOUNTRY_COMPANY", "COUNTRY_COMPANY", "Страна", 90},
                                    {"DBTableViewAddressesREGION", "REGION", "Регион", 100},
                                    {"DBTableViewAddressesCITY", "CITY", "Город", 100},
                                    {"DBTableViewAddressesDOP_INF", "DOP_INF", "Доп. информация", 150},
                                    {"DBTableViewAddressesINFORM_IN_COMPANY", "INFORM_IN_COMPANY", "Источник информации", 110},
                                    {"DBTableViewAddressesFORM_SOBST_COMPANY", "FORM_SOBST_COMPANY", "Форма соб-сти", 90},
                                    {"DBTableViewAddressesROD_DEYATEL", "ROD_DEYATEL", "Род деят-сти", 120},
                                    {"DBTableViewAddressesTELEPHONS", "TELEPHONS", "Все телефоны", 150},
                                    {"DBTableViewAddressesPRIZNAK_YUR_FIZ", "PRIZNAK_YUR_FIZ", "Признак юр./физ.", 80},
                                    {"DBTableViewAddressesMANAGER_NAME_CREATER_COMPANY", "MANAGER_NAME_CREATER_COMPANY", "Добавил в базу", 120},
                                    {"DBTableViewAddressesSTATUS_COMPANY", "STATUS_COMPANY", "Статус контрагента", 110},
                                    {"DBTableViewAddressesE_MAILS", "E_MAILS", "Все e-mail адреса", 150},
                                    {"DBTableViewAddressesCATEGORY", "CATEGORY", "Категория", 100},
                                    {"DBTableViewAddressesFULL_NAME", "FULL_NAME", "Полн. наименование из реквизитов", 200},
                                    {"DBTableViewAddressesID_LIST_ADD_ADDRESS_COMPANY", "ID_LIST_ADD_ADDRESS_COMPANY", "Код адреса", 70}});

    // Each cut gives a caption, an object name and the field to group by, and counts ID_COMPANY
    // within each group. All of them read DataSource1, so the charts describe the counterparties
    // even when the contacts or addresses tab was open last. Three companies with the same CITY
    // value would give that city a bar of 3.
    reports::AddChartCuts(ui->GridChart, DataSource1,
                          {{"Тип клиента", "GridChartType", "DISCRIPTION"},
                           {"Статус клиента", "GridChartStatus", "STATUS_COMPANY"},
                           {"Страна", "GridChartCountry", "COUNTRY_COMPANY"},
                           {"Город", "GridChartCity", "CITY"},
                           {"Отдел", "GridChartDepartment", "DISCRIPT_GROUP_COMPANY"},
                           {"Ответственный", "GridChartManager", "MANAGER_NAME"},
                           {"Источник", "GridChartSource", "INFORM_IN_COMPANY"},
                           {"Род деятельности", "GridChartActivity", "ROD_DEYATEL"},
                           {"Форма", "GridChartForm", "FORM_SOBST_COMPANY"},
                           {"Регион", "GridChartRegion", "REGION"},
                           {"Категория", "GridChartCategory", "CATEGORY"}},
                          QStringLiteral("Кол-во"), QStringLiteral("ID_COMPANY"), views::Summary::Count, 2);

    // The 10 given here is also the number used for the layout keys of the contacts and addresses
    // further down, which keeps the three layouts under one report key. The last two names are the
    // print links of the table and of the chart; the addresses have a link of their own outside
    // the frame.
    Frame = new reports::TPeriodReportFrame(
        this, {10, QStringLiteral("Grid10_ver53"), QStringLiteral("Reports.xlsx"), QStringLiteral("Отчет [Контрагенты]"),
               QStringLiteral("ReportLinkFullClientsGrid"), QStringLiteral("ReportLinkFullClientsChart")});
    // The frame starts on the counterparties, matching the first inner tab that FormShow selects.
    // From then on the tab handlers keep View and TableGrid in step with the open tab.
    Frame->View = companies;
    Frame->TableGrid = cxGrid3;
    Frame->ChartGrid = ui->GridChart;
    Frame->LevelTree = ui->tv_levels;
    Frame->Search = [this] { ButtonSearchClick(); };
    ui->Panel_filtr->hide();
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    // The clicked signal is used because Qt emits it for a user's click but not for setChecked, so
    // ticking the box from code does not start a new search.
    connect(ui->CheckBox_filtr_2, &QAbstractButton::clicked, this, [this] { CheckBox_filtr_2Click(); });
    // Page 0 holds the three lists and the other page the charts. Qt emits currentChanged only
    // when the index really changes, which is why FormShow has to announce the first table page to
    // the frame itself.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheet1Show();
        else
            cxTabSheet2Show();
    });
    // Tab order matters here: 0 is counterparties, 1 contacts and the last one addresses.
    // CurrentQuery, CurrentView, CurrentGrid and the search kinds in dxBarButton4Click rely on the
    // same numbering, so moving a tab means changing them all.
    connect(ui->cxPageControl2, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheet3Show();
        else if (page == 1)
            cxTabSheet4Show();
        else
            cxTabSheetAllAdressesShow();
    });
    connect(ui->tv_levels, &QTreeWidget::itemClicked, this, [this] { tv_levelsClick(); });

    ui->dxBarButton3->setToolTip(QStringLiteral("Снять отметки"));
    // One print menu is shared by the toolbar and the context menu, so its entries are the same in
    // both places.
    QMenu* print = reports::NewPrintMenu(this);
    ui->dxBarManager1Bar1->addActions({ui->dxBarButton1, ui->dxBarButton3, ui->dxBarButton4, ui->dxBarButton7,
                                       ui->ToolButton37, ui->dxBarButton2});
    reports::AddMenuToBar(ui->dxBarManager1Bar1, print);
    ui->dxBarManager1Bar1->addAction(ui->dxBarButton8);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    PopupMenu->addActions({ui->dxBarButton1, ui->dxBarButton3, ui->dxBarButton4, ui->dxBarButton2, ui->dxBarButton8,
                           ui->ToolButton37});
    PopupMenu->addMenu(print);
    // One popup menu serves the three grids, so its commands have to find out which list is open
    // through CurrentView rather than assume the counterparties.
    for (grid::TableView* v : {companies, contacts, addresses})
        reports::BindGridMenu(v, PopupMenu);
    reports::BuildChartBar(ui->dxBarManager1Bar2, ui->GridChart);
    // Pairs each action with its member function, so a new command needs only one more row here
    // besides its place in the toolbar or menu.
    const std::pair<QAction*, void (Tfrm_ReportFullClients::*)()> commands[] = {
        {ui->dxBarButton1, &Tfrm_ReportFullClients::dxBarButton1Click},
        {ui->dxBarButton3, &Tfrm_ReportFullClients::dxBarButton3Click},
        {ui->dxBarButton4, &Tfrm_ReportFullClients::dxBarButton4Click},
        {ui->dxBarButton7, &Tfrm_ReportFullClients::dxBarButton7Click},
        {ui->ToolButton37, &Tfrm_ReportFullClients::MSExcellxls1Click},
        {ui->dxBarButton2, &Tfrm_ReportFullClients::dxBarButton2Click},
        {ui->dxBarButton8, &Tfrm_ReportFullClients::dxBarButton8Click}};
    // The handler is copied into the lambda by name because a structured binding cannot be
    // captured directly in C++17, and because the local table is gone by the time an action fires.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportFullClients::~Tfrm_ReportFullClients()
{
    // Clears the global only if it points at this object, so destroying one dialog does not wipe
    // the handle of another.
    if (frm_ReportFullClients == this)
        frm_ReportFullClients = nullptr;
}

void Tfrm_ReportFullClients::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Show events can come again during the dialog's life, for example after it was minimised.
    // Running FormShow again would reset the tabs, the chosen user and the layouts. The flag is
    // set before the call, so a show event raised from inside FormShow does not enter it twice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ReportFullClients::done(int Result)
{
    // Accepting, rejecting and closing a visible QDialog all end in done, so the layout is stored
    // here whichever way the user leaves. It happens before the base call, while the dialog is
    // still open.
    FormCloseQuery();
    QDialog::done(Result);
}

namespace {

// The frame keeps a layout for one view only, so the contacts and addresses get subkeys of their
// own under the same report key. FormShow reads these keys and FormCloseQuery writes them; the two
// must agree.
const QString ContactLayoutKey = reports::ReportLayoutKey(10) + QStringLiteral("\\GridContact");
const QString AddressLayoutKey = reports::ReportLayoutKey(10) + QStringLiteral("\\GridAddress");

} // namespace

// The report stays empty until the first search; the user box offers "ВСЕ" and every
// enabled user, "ВСЕ" chosen.
void Tfrm_ReportFullClients::FormShow()
{
    if (MainWindowLink)
        MainWindowLink->PrepareReportCharts(this);
    ui->cxPageControl1->setCurrentIndex(0);
    ui->cxPageControl2->setCurrentIndex(0);
    // Pairs the module number of the user-defined fields with the view that receives them and the
    // list name used in the error message. A failure is reported for that list and the loop goes
    // on, so the remaining grids and the rest of the form still load.
    const std::tuple<int, grid::TableView*, const char*> fields[] = {
        {1, cxGridDBTableView1, "[Список контрагентов] "},
        {0, cxGridDBTableView2, "[Список контактных лиц] "},
        {16, DBTableViewAddresses, "[Список адресов контрагента] "}};
    for (const auto& [module, view, list] : fields)
        if (!DataModule1->AddCustomFieldColumns(module, view))
            DataModule1->ShowInfoMessage(QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле ")
                                         + QLatin1String(list)
                                         + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
    // Runs after the custom columns are added, so that a saved layout finds them in the view. The
    // frame restores the counterparties, as its View still points there; the other two views are
    // restored under their own keys.
    Frame->RestoreLayout();
    cxGridDBTableView2->restoreFromRegistry(ContactLayoutKey, QStringLiteral("Grid_Contact_53"));
    DBTableViewAddresses->restoreFromRegistry(AddressLayoutKey, QStringLiteral("Grid_Address_53"));
    // Comes after the restoring, so the group-by box is on whatever the saved layout says.
    for (grid::TableView* v : {cxGridDBTableView1, cxGridDBTableView2, DBTableViewAddresses})
        v->setGroupByBox(true);
    ui->ComboBoxUser->clear();
    // Added before the users so that it has index 0, which is then selected below.
    ui->ComboBoxUser->addItem(All);
    std::unique_ptr<ado::Query> users(DataModule1->CreateQuery(
        QStringLiteral("SELECT MANAGER_NAME FROM MANAGERS WHERE MANAGERS.ENABLED = 'True' ORDER BY MANAGER_NAME"), true));
    // If the query could not be created or opened, the box keeps the single entry "ВСЕ" and the
    // report can still be searched without a responsible user.
    if (users && users->active()) {
        const int fi = users->fieldIndex(QStringLiteral("MANAGER_NAME"));
        users->forEachRow([&](int row) { ui->ComboBoxUser->addItem(users->value(row, fi).toString()); });
    }
    ui->ComboBoxUser->setCurrentIndex(0);
    Frame->BindPrintLinks();
    // The frame knows only one table link and the chart link. The address link is therefore bound
    // separately, and once is enough because its grid never changes.
    if (frm_PrintUtils)
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkFullClientsGridAddresses"), cxGridAddresses);
    Frame->TableTabShown();
}

void Tfrm_ReportFullClients::FormCloseQuery()
{
    // A dialog that was never shown never restored its layouts, so storing then would replace the
    // user's saved settings with the defaults from the constructor. The other flag keeps a
    // repeated call from storing twice.
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    // View may point at the contacts or addresses, depending on the last tab. Without this line
    // the frame would save that view's layout under the counterparties' name, and the next opening
    // would restore the wrong columns.
    Frame->View = cxGridDBTableView1;
    Frame->StoreLayout();
    // A failure to write these two layouts is only logged, so it does not stop the dialog from
    // closing.
    try {
        cxGridDBTableView2->storeToRegistry(ContactLayoutKey, QStringLiteral("Grid_Contact_53"));
        DBTableViewAddresses->storeToRegistry(AddressLayoutKey, QStringLiteral("Grid_Address_53"));
    } catch (const std::exception& e) {
        qWarning("report layout not stored: %s", qUtf8Printable(ExceptionText(e)));
    }
}

// Turns the name chosen in the user box into an id, with 0 when no such user is found. The
// ordering makes the result stable when names repeat: users 12 and 30 with the same name give 12.
int Tfrm_ReportFullClients::UserIdByName(const QString& Name)
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME = :MANAGER_NAME ORDER BY ID_MANAGER"));
    q.paramByName(QStringLiteral("MANAGER_NAME")).setValue(Name);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
}

// The three lists under the user's read filter of the counterparties, of the chosen
// responsible user unless "ВСЕ"; the texts go to the keyword search.
void Tfrm_ReportFullClients::ButtonSearchClick()
{
    const QString user = ui->ComboBoxUser->currentText();
    const bool anyUser = user == All;
    // The flag, not the id, decides whether the condition is added. A name that no longer exists
    // gives id 0 and still narrows the lists to ID_MANAGER = 0 instead of opening them to
    // everyone's companies.
    const int userId = anyUser ? 0 : UserIdByName(user);
    // The order is part of the contract: the collected texts are handed on below as
    // counterparties, contacts and addresses by position.
    const std::pair<ado::Query*, TMainWindowLink::TReportSql> lists[] = {
        {ADOQuery1, TMainWindowLink::TReportSql::CompaniesFull},
        {ADOQuery2, TMainWindowLink::TReportSql::CompaniesContacts},
        {ADOQuery_ALL_ADDRESSES, TMainWindowLink::TReportSql::CompaniesAddresses}};
    QStringList texts;
    for (const auto& [q, text] : lists) {
        // The query is closed before its connection and text are replaced. The read filter is
        // appended on every search, whoever is chosen, so picking a user can only narrow what the
        // current user may read.
        q->close();
        q->setConnection(DataModule1->ADOConnection1);
        q->setSql(MainWindowLink ? MainWindowLink->ReportSqlText(text) : QString());
        q->SQL() << DataModule1->ReadFilterOf(1);
        if (!anyUser) {
            q->SQL() << UserCondition;
            // Set after the condition has been appended, since the parameter exists only once its
            // name is in the text.
            q->paramByName(QStringLiteral("ID_MANAGER")).setValue(userId);
        }
        // The text keeps :ID_MANAGER as a name, without its value. The keyword search window
        // receives the id separately, as ReportManagerId in dxBarButton4Click.
        texts << q->SQL().text();
    }
    if (MainWindowLink)
        MainWindowLink->SetPivotReportSqlTexts(texts[0], texts[1], texts[2]);
    // Opening waits until all three texts are built and passed on, so the keyword search already
    // holds the matching texts if opening one of the lists fails.
    for (const auto& [q, text] : lists)
        q->open();
}

int Tfrm_ReportFullClients::CurrentTab() const { return ui->cxPageControl2->currentIndex(); }

// Maps the inner tab to its query, and CurrentView and CurrentGrid do the same for the view and
// grid. An index other than 1 or 2 falls back to the counterparties. The result depends on the
// inner tab alone, so it also holds while the chart page is in front.
ado::Query* Tfrm_ReportFullClients::CurrentQuery() const
{
    const int tab = CurrentTab();
    return tab == 1 ? ADOQuery2 : tab == 2 ? ADOQuery_ALL_ADDRESSES : ADOQuery1;
}

grid::TableView* Tfrm_ReportFullClients::CurrentView() const
{
    const int tab = CurrentTab();
    return tab == 1 ? cxGridDBTableView2 : tab == 2 ? DBTableViewAddresses : cxGridDBTableView1;
}

grid::Grid* Tfrm_ReportFullClients::CurrentGrid() const
{
    const int tab = CurrentTab();
    return tab == 1 ? cxGrid4 : tab == 2 ? cxGridAddresses : cxGrid3;
}

// Returning from the charts does not change the inner tab, so its own signal stays silent. The
// matching handler is called here to give the frame and print links the right list again.
void Tfrm_ReportFullClients::cxTabSheet1Show()
{
    const int tab = CurrentTab();
    if (tab == 0)
        cxTabSheet3Show();
    else if (tab == 1)
        cxTabSheet4Show();
    else
        cxTabSheetAllAdressesShow();
}

void Tfrm_ReportFullClients::cxTabSheet3Show()
{
    // View and TableGrid are set first because the frame binds its table link to the grid it holds
    // at that moment. After a visit to the contacts, which use the same link, this points it back
    // at the counterparties.
    Frame->View = cxGridDBTableView1;
    Frame->TableGrid = cxGrid3;
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

// the contact persons print through the counterparties' link
void Tfrm_ReportFullClients::cxTabSheet4Show()
{
    Frame->View = cxGridDBTableView2;
    Frame->TableGrid = cxGrid4;
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

void Tfrm_ReportFullClients::cxTabSheetAllAdressesShow()
{
    Frame->View = DBTableViewAddresses;
    Frame->TableGrid = cxGridAddresses;
    // The addresses' link was bound in FormShow, so it only has to be made current. The frame's
    // own table link is left as it was.
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkFullClientsGridAddresses"));
}

void Tfrm_ReportFullClients::cxTabSheet2Show() { Frame->ChartTabShown(); }

void Tfrm_ReportFullClients::tv_levelsClick() { Frame->LevelClicked(); }

void Tfrm_ReportFullClients::MSExcellxls1Click()
{
    // A disabled action does not fire by itself, so this check matters when the method is called
    // directly.
    if (!ui->ToolButton37->isEnabled())
        return;
    Frame->View = CurrentView();
    Frame->Export();
}

// The mark of every counterparty the list shows that the user may edit, in one
// transaction; rows the user may only read keep their mark.
void Tfrm_ReportFullClients::MarkList(bool Mark)
{
    // Works on the counterparties whichever tab is open, since the mark belongs to COMPANY and
    // only this list shows it.
    grid::TableView* view = cxGridDBTableView1;
    if (!ADOQuery1->active()) {
        // nothing listed yet: say what to do rather than do nothing
        DataModule1->ShowInfoMessage(QStringLiteral("Список контрагентов ещё не сформирован: нажмите «Найти»."));
        return;
    }
    // Without the connection window both ids are 0 and the rights check below decides on those.
    const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int groupId = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    grid::Column* key = view->columnByName(QStringLiteral("cxGridDBTableView1ID_COMPANY"));
    try {
        QList<int> companies;
        // Walks the rows as shown and translates each position into its record, because sorting
        // and filtering make the two differ. Ids of 0 or less and repeats are skipped: rows 7, 0,
        // 7, 9 give 7 and 9 if both may be edited. The rights check stands last in the condition,
        // so skipped rows do not cost one.
        for (int row = 0; view->hasRow(row); ++row) {
            const int company = view->value(view->recordOfRow(row), key).toInt();
            if (company > 0 && !companies.contains(company)
                && DataModule1->CanEditRecord(1, userId, groupId, company, company))
                companies << company;
        }
        // Starts only after the list of ids is complete, so the rights checks are not made inside
        // the transaction. The commit is reached only when every update has run; an exception on
        // the way goes to the message below and skips it.
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        ado::Command command(DataModule1->ADOConnection1);
        command.setCommandText(Mark ? QStringLiteral("UPDATE COMPANY SET ID_CH = 'True' where ID_COMPANY =:ID_COMPANY ")
                                    : QStringLiteral("UPDATE COMPANY SET ID_CH = 'False' where ID_COMPANY =:ID_COMPANY "));
        // One command is reused, with only the id changing between runs.
        for (int company : companies) {
            command.paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
            command.execute();
        }
        transaction.commit();
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Ошибка: ") + ExceptionText(e));
        return;
    }
    // Rereads the lists so the read-only tick boxes show what was written. It is not reached after
    // an error.
    dxBarButton8Click();
}

void Tfrm_ReportFullClients::dxBarButton1Click() { MarkList(true); }

void Tfrm_ReportFullClients::dxBarButton3Click() { MarkList(false); }

void Tfrm_ReportFullClients::dxBarButton4Click()
{
    // One search kind for each inner tab, in tab order: with the contacts open, index 1 gives 42.
    // The clamp keeps the index inside the array even when the tab control reports -1.
    const int kinds[] = {41, 42, 43};
    const QString user = ui->ComboBoxUser->currentText();
    try {
        TModalWindow search(QStringLiteral("Tfrm_Filter2"), false);
        // The window is given this form's own view, query, label, panel and check box, so the
        // outcome appears here. "ВСЕ" is passed as id 0. The name lookup is inside the try as
        // well, so a database error there ends in the same message as a failure of the window.
        search.SetObject("SourceView", CurrentView())
            .Set("SearchKind", kinds[std::clamp(CurrentTab(), 0, 2)])
            .SetObject("ListQuery", CurrentQuery())
            .SetObject("ResultLabel", ui->Label_filtr_column)
            .SetObject("ResultPanel", ui->Panel_filtr)
            .SetObject("CancelCheckBox", ui->CheckBox_filtr_2)
            .Set("ReportManagerId", user == All ? 0 : UserIdByName(user));
        search.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_ReportFullClients::dxBarButton7Click() { CurrentView()->showFilterBuilder(); }

void Tfrm_ReportFullClients::dxBarButton2Click()
{
    Frame->View = CurrentView();
    Frame->ChooseColumns();
}

void Tfrm_ReportFullClients::dxBarButton8Click()
{
    // All three lists are refreshed, not just the open one, because they show the same companies.
    // ID_COMPANY is the field they have in common.
    for (ado::Query* q : {ADOQuery1, ADOQuery2, ADOQuery_ALL_ADDRESSES})
        Frame->Refresh(q, QStringLiteral("ID_COMPANY"));
}

// "Отменить условия поиска" unticked: the keyword condition dropped, the lists rebuilt
void Tfrm_ReportFullClients::CheckBox_filtr_2Click()
{
    if (ui->CheckBox_filtr_2->isChecked())
        return;
    // Only the open tab loses its record filter here, while the search that follows rebuilds and
    // reopens all three queries from their base texts with the user now chosen in the box.
    CurrentQuery()->close();
    CurrentView()->setRecordFilter({});
    ui->Panel_filtr->hide();
    ButtonSearchClick();
}
