/*
 * Runs a two-page dialog in which each page has its own query, grid, toolbar and context menu, and
 * the month box is shared by both. The constructor builds and wires everything once, and the first
 * show fills the month box and the print links. A search reads the active page and the month, then
 * opens that page's query with a condition built for it. Refresh, task, card and export then work
 * on whatever that query or grid currently holds. Switching pages moves the current print link, so
 * printing follows the visible grid.
 */
#include "Tfrm_ReportHapyDay.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportHapyDay.h"
#include <QLocale>
#include <QMenu>

namespace {

// persons in the recycle bin are left out; a date before 1900 is an empty date
const QString ContactCondition = QStringLiteral(
    " AND isnull(LIST_CONTACT_MAN.TRASH,0) = 0 AND extract(month FROM LIST_CONTACT_MAN.DATA_HAPY) = :MONTH_HAPY "
    "AND extract(year FROM LIST_CONTACT_MAN.DATA_HAPY) > 1899 ");
// Both conditions start with AND because they are handed over as a continuation of a base query's
// WHERE part. This one keeps the rows with YUR_FIZ = 2 and takes the birthday from the
// counterparty's own record. Both use the same parameter name, so one search routine can fill
// either.
const QString PersonCondition = QStringLiteral(
    " AND COMPANY.YUR_FIZ = 2 AND extract(month FROM COMPANY.DR_COMPANY) = :MONTH_HAPY "
    "AND extract(year FROM COMPANY.DR_COMPANY) > 1899 ");

} // namespace

Tfrm_ReportHapyDay::Tfrm_ReportHapyDay(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportHapyDay>())
{
    // This must come first, because the layouts, bars and actions used below exist only after it.
    ui->setupUi(this);
    ADOQuery1 = reports::NewReportQuery(this, "ADOQuery1", DataSource1, "DataSource1", true);
    ADOQuery2 = reports::NewReportQuery(this, "ADOQuery2", DataSource2, "DataSource2", true);

    auto* contacts = reports::NewReportGrid(ui->cxTabSheet1, ui->contactsLayout, dxDBGrid1, QStringLiteral("dxDBGrid1"),
                                            QStringLiteral("dxDBGrid1DBTableView1"), DataSource1);
    dxDBGrid1DBTableView1 = contacts;
    reports::AddColumns(contacts, {{"dxDBGrid1DATA_HAPY", "DATA_HAPY", "Дата рождения", 100},
                                   {"dxDBGrid1COMPANY_NAME", "COMPANY_NAME", "Наименование компании", 250},
                                   {"dxDBGrid1MANAGER_NAME", "MANAGER_NAME", "Ответственный", 160},
                                   {"dxDBGrid1CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо", 220},
                                   {"dxDBGrid1ID_CONTACT_MAN", "ID_CONTACT_MAN", "Код контактного лица", 60},
                                   {"dxDBGrid1ID_COMPANY", "ID_COMPANY", "Код контрагента", 60}});
    auto* persons = reports::NewReportGrid(ui->cxTabSheet2, ui->personsLayout, cxGrid1, QStringLiteral("cxGrid1"),
                                           QStringLiteral("cxGrid1DBTableView1"), DataSource2);
    // The loop holds the settings common to both views, so the two pages stay alike.
    for (grid::TableView* v : {contacts, persons}) {
        v->setCellAutoHeight(true);
        v->setColumnAutoWidth(true);
    }
    cxGrid1DBTableView1 = persons;
    reports::AddColumns(persons, {{"cxGrid1DBTableView1DR_COMPANY", "DR_COMPANY", "Дата рождения", 100},
                                  {"cxGrid1DBTableView1COMPANY_NAME", "COMPANY_NAME", "ФИО физ. лица", 300},
                                  {"cxGrid1DBTableView1MANAGER_NAME", "MANAGER_NAME", "Ответственный", 160}});
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    contacts->columnByName(QStringLiteral("dxDBGrid1DATA_HAPY"))->setEditor(date);
    persons->columnByName(QStringLiteral("cxGrid1DBTableView1DR_COMPANY"))->setEditor(date);
    // The two key columns serve the program rather than the reader, so they start hidden. The
    // refresh reads ID_CONTACT_MAN from the query, not from the column, so hiding it has no effect
    // there.
    for (const char* key : {"dxDBGrid1ID_CONTACT_MAN", "dxDBGrid1ID_COMPANY"})
        contacts->columnByName(QLatin1String(key))->setVisible(false);
    // The double click is marked as handled before the card is opened, so the flag is set whatever
    // the card call does.
    persons->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        cxGrid1DBTableView1CellDblClick();
    };

    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { suiButton1Click(); });
    // Index 0 is the contact page, and any other index is treated as the private-person page.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheet1Show();
        else
            cxTabSheet2Show();
    });

    // the two pages' bars and menus
    QMenu* print1 = reports::NewPrintMenu(this);
    // The order of these calls is the order on the bar: the print menu goes in between two groups
    // of actions, so they cannot be added in one call. The context menu below repeats the same
    // sequence with the same QAction objects, so disabling an action affects both places.
    ui->dxBarManager1Bar1->addAction(ui->ToolButton1);
    reports::AddMenuToBar(ui->dxBarManager1Bar1, print1);
    ui->dxBarManager1Bar1->addActions({ui->ToolButton37, ui->dxBarButton5, ui->dxBarButton7, ui->dxBarButton8});
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    PopupMenu1->addAction(ui->ToolButton1);
    PopupMenu1->addMenu(print1);
    PopupMenu1->addActions({ui->ToolButton37, ui->dxBarButton5, ui->dxBarButton7, ui->dxBarButton8});
    reports::BindGridMenu(contacts, PopupMenu1);
    QMenu* print2 = reports::NewPrintMenu(this);
    ui->dxBarManager1Bar2->addActions({ui->dxBarButton17, ui->BarButtonShowCard});
    reports::AddMenuToBar(ui->dxBarManager1Bar2, print2);
    ui->dxBarManager1Bar2->addActions({ui->dxBarButton3, ui->dxBarButton9, ui->dxBarButton10, ui->dxBarButton2});
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    PopupMenu2->addActions({ui->dxBarButton17, ui->BarButtonShowCard});
    PopupMenu2->addMenu(print2);
    PopupMenu2->addActions({ui->dxBarButton3, ui->dxBarButton9, ui->dxBarButton10, ui->dxBarButton2});
    reports::BindGridMenu(persons, PopupMenu2);
    // One table ties each action to its method, so a new command needs one more row here besides
    // its place on the bar and menu.
    const std::pair<QAction*, void (Tfrm_ReportHapyDay::*)()> commands[] = {
        {ui->ToolButton1, &Tfrm_ReportHapyDay::ToolButton1Click},
        {ui->ToolButton37, &Tfrm_ReportHapyDay::MSExcellxls1Click},
        {ui->dxBarButton5, &Tfrm_ReportHapyDay::dxBarButton5Click},
        {ui->dxBarButton7, &Tfrm_ReportHapyDay::dxBarButton7Click},
        {ui->dxBarButton8, &Tfrm_ReportHapyDay::dxBarButton8Click},
        {ui->dxBarButton17, &Tfrm_ReportHapyDay::dxBarButton17Click},
        {ui->BarButtonShowCard, &Tfrm_ReportHapyDay::BarButtonShowCardClick},
        {ui->dxBarButton3, &Tfrm_ReportHapyDay::dxBarButton3Click},
        {ui->dxBarButton9, &Tfrm_ReportHapyDay::dxBarButton9Click},
        {ui->dxBarButton10, &Tfrm_ReportHapyDay::dxBarButton10Click},
        {ui->dxBarButton2, &Tfrm_ReportHapyDay::dxBarButton2Click}};
    // The init-capture copies the member pointer into the lambda, because a structured binding
    // cannot be captured by name in C++17. The copy also outlives the loop and the table.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

// Defined here rather than in the header because unique_ptr needs the complete Ui type to delete
// it, and the header only declares that type.
Tfrm_ReportHapyDay::~Tfrm_ReportHapyDay() = default;

// Qt sends a show event each time the dialog appears, so the flag limits the setup to the first
// one. Otherwise a later show would reset the chosen month and page.
void Tfrm_ReportHapyDay::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The months by their Russian names, January chosen; both exports follow the group's
// right to save reports. No query runs until the user searches.
void Tfrm_ReportHapyDay::FormShow()
{
    ui->cxPageControl1->setCurrentIndex(0);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    ui->ComboBox_Month->clear();
    // Months are added in calendar order, so the list index is the month number less one; the
    // search relies on this. The standalone form is the name used without a day beside it.
    for (int month = 1; month <= 12; ++month)
        ui->ComboBox_Month->addItem(russian.standaloneMonthName(month, QLocale::LongFormat));
    ui->ComboBox_Month->setCurrentIndex(0);
    // Both exports take ToolButton37's present state combined with the right, so this step can
    // switch an export off but never turns on one that the form had disabled.
    ui->dxBarButton3->setEnabled(ui->ToolButton37->isEnabled() && DataModule1->GeneralRights.ReportSave);
    ui->ToolButton37->setEnabled(ui->ToolButton37->isEnabled() && DataModule1->GeneralRights.ReportSave);
    if (frm_PrintUtils) {
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkHapyDayGrid"), dxDBGrid1);
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkHapyDayGridFiz"), cxGrid1);
    }
    // Called directly because setCurrentIndex(0) emits no change signal when page 0 is already
    // current, and the print link would then not be selected.
    cxTabSheet1Show();
}

// Only the active page is queried; the other page keeps its earlier result, which may belong to a
// different month.
void Tfrm_ReportHapyDay::suiButton1Click()
{
    // Index 0 gives month 1 and index 11 gives 12. An empty selection has index -1, which gives 0
    // and is stopped by the next check.
    const int month = ui->ComboBox_Month->currentIndex() + 1;
    if (month < 1)
        return;   // no month chosen: nothing is listed
    const bool contacts = ui->cxPageControl1->currentIndex() == 0;
    const TMainWindowLink::TReportSql base =
        contacts ? TMainWindowLink::TReportSql::ContactBirthdays : TMainWindowLink::TReportSql::CompanyBirthdays;
    // The base text, read filter and month condition must all suit the same page, so each choice
    // hangs on the one flag. The month travels as a parameter and is not pasted into the text.
    DataModule1->OpenQueryWithParams(contacts ? ADOQuery1 : ADOQuery2,
                                     MainWindowLink ? MainWindowLink->ReportSqlText(base) : QString(),
                                     DataModule1->ReadFilterOf(1), contacts ? ContactCondition : PersonCondition,
                                     {{QStringLiteral("MONTH_HAPY"), month}});
}

void Tfrm_ReportHapyDay::cxTabSheet1Show()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkHapyDayGrid"));
}

void Tfrm_ReportHapyDay::cxTabSheet2Show()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkHapyDayGridFiz"));
}

// Opens the contact window as a modal dialog with its company query preset to the counterparty of
// the list's current row. A closed or empty list gives 0 instead, since there is no row to read.
void Tfrm_ReportHapyDay::NewTask(ado::Query* List)
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("ID_COMPANY"))
            .setValue(List->active() && !List->isEmpty() ? List->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
                                                         : 0);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_ReportHapyDay::ToolButton1Click() { NewTask(ADOQuery1); }

void Tfrm_ReportHapyDay::dxBarButton17Click() { NewTask(ADOQuery2); }

void Tfrm_ReportHapyDay::BarButtonShowCardClick()
{
    if (MainWindowLink)
        MainWindowLink->OpenCompanyCard(DataSource2);
}

// Shares the button's path to the card but turns an exception into a message, so it does not
// escape into the grid's event handling.
void Tfrm_ReportHapyDay::cxGrid1DBTableView1CellDblClick()
{
    try {
        BarButtonShowCardClick();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Невозможно открыть карточку контрагента! ") + ExceptionText(e));
    }
}

// The command's enabled state is tested again here, so a direct call to the handler also respects
// the save right applied in FormShow.
void Tfrm_ReportHapyDay::Export(grid::TableView* View, QAction* Command)
{
    if (Command->isEnabled() && MainWindowLink)
        MainWindowLink->ExportGridToExcel(View, QStringLiteral("Report.xlsx"));
}

void Tfrm_ReportHapyDay::MSExcellxls1Click() { Export(dxDBGrid1DBTableView1, ui->ToolButton37); }

void Tfrm_ReportHapyDay::dxBarButton3Click() { Export(cxGrid1DBTableView1, ui->dxBarButton3); }

void Tfrm_ReportHapyDay::dxBarButton5Click() { dxDBGrid1DBTableView1->fullCollapse(); }

void Tfrm_ReportHapyDay::dxBarButton7Click() { dxDBGrid1DBTableView1->fullExpand(); }

// Does nothing until a search has opened the query. The current key is read while the old rows are
// still there, since arguments are evaluated before the call, and 0 stands for an empty list. The
// contact key is used because one counterparty may have several contact persons.
void Tfrm_ReportHapyDay::dxBarButton8Click()
{
    if (ADOQuery1->active())
        DataModule1->ReopenAndLocate(
            ADOQuery1->isEmpty() ? 0 : ADOQuery1->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger(), ADOQuery1,
            QStringLiteral("ID_CONTACT_MAN"));
}

void Tfrm_ReportHapyDay::dxBarButton9Click() { cxGrid1DBTableView1->fullCollapse(); }

void Tfrm_ReportHapyDay::dxBarButton10Click() { cxGrid1DBTableView1->fullExpand(); }

// Works like the contact page's refresh, but here a row is a counterparty, so ID_COMPANY is the
// key to return to.
void Tfrm_ReportHapyDay::dxBarButton2Click()
{
    if (ADOQuery2->active())
        DataModule1->ReopenAndLocate(
            ADOQuery2->isEmpty() ? 0 : ADOQuery2->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), ADOQuery2,
            QStringLiteral("ID_COMPANY"));
}
