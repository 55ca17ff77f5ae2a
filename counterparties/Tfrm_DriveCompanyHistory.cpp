/*
 * Shows the hand-over log of counterparties in two dialogs that share one SELECT, DriveSelect, and
 * complete it with their own WHERE. Tfrm_DriveCompany fixes its text in the constructor and
 * reopens the query at each show, with ID_COMPANY supplied from outside.
 * Tfrm_ListHistorySendClient composes its text anew in RunQuery from the user's read filter and
 * two date boxes; SetPeriod fills those boxes and then runs the same query. In both, the query and
 * its data source have to exist before AddAdminList builds the grid on them.
 */
#include "Tfrm_DriveCompanyHistory.h"
#include "MainWindowLink.h"
#include "PeriodDates.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_DriveCompany.h"
#include "ui_Tfrm_ListHistorySendClient.h"
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStyle>

// Each destructor resets its pointer only when it refers to the instance being destroyed, so
// closing a second window does not clear the pointer to the first.
Tfrm_DriveCompany* frm_DriveCompany = nullptr;
Tfrm_ListHistorySendClient* frm_ListHistorySendClient = nullptr;

namespace {
// the log rows with the names of both users
const QString DriveSelect = QStringLiteral(
    "SELECT DRIVE_COMPANY.ID_DRIVE_COMPANY, DRIVE_COMPANY.DATA_SEND, MANAGER_SENDER.MANAGER_NAME AS SENDER, "
    "MANAGER_RECEIVER.MANAGER_NAME AS RECEIVER, COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME "
    "FROM DRIVE_COMPANY "
    "INNER JOIN COMPANY ON COMPANY.ID_COMPANY = DRIVE_COMPANY.ID_COMPANY "
    "LEFT OUTER JOIN MANAGER_SENDER ON MANAGER_SENDER.ID_DRIVE_COMPANY = DRIVE_COMPANY.ID_DRIVE_COMPANY "
    "LEFT OUTER JOIN MANAGER_RECEIVER ON MANAGER_RECEIVER.ID_DRIVE_COMPANY = DRIVE_COMPANY.ID_DRIVE_COMPANY ");

} // namespace

Tfrm_DriveCompany::Tfrm_DriveCompany(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_DriveCompany>())
{
    ui->setupUi(this);
    ADOQuery1 = counterparties::NewListQuery(this, QStringLiteral("ADOQuery1"));
    // DriveSelect ends in a space, so the WHERE can follow directly. Its INNER JOIN leaves out a
    // log row that has no counterparty row, while the outer joins keep one without a sender or
    // receiver. ID_DRIVE_COMPANY settles the order of entries with equal DATA_SEND, so it stays
    // the same at each reopening.
    ADOQuery1->setSql(DriveSelect + QStringLiteral("WHERE DRIVE_COMPANY.ID_COMPANY = :ID_COMPANY "
                                                   "ORDER BY DRIVE_COMPANY.DATA_SEND, DRIVE_COMPANY.ID_DRIVE_COMPANY"));
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    List = counterparties::AddAdminList(ui->PanelGrid, QStringLiteral("cxGrid1"), QStringLiteral("cxGrid1DBTableView1"),
                                        DataSource1,
                                        {{"cxGrid1DBTableView1DATA_SEND", "DATA_SEND", "Дата", 100},
                                         {"cxGrid1DBTableView1SENDER", "SENDER", "От ответственного", 200},
                                         {"cxGrid1DBTableView1RECEIVER", "RECEIVER", "К ответственному", 200}},
                                        QStringLiteral("<Нет истории>"));
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    // The date format is set on the finished column, which is looked up by its full name and so
    // has to match the name given to AddAdminList.
    List.Column("cxGrid1DBTableView1DATA_SEND")->setEditor(date);
    connect(ui->cxButtonClose, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_DriveCompany::~Tfrm_DriveCompany()
{
    if (frm_DriveCompany == this)
        frm_DriveCompany = nullptr;
}

void Tfrm_DriveCompany::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    counterparties::KeepInsideScreen(this);
    // Closing first makes open run the SELECT again, so entries written since the last show
    // appear. ID_COMPANY has to be supplied by then.
    ADOQuery1->close();
    ADOQuery1->open();
}

Tfrm_ListHistorySendClient::Tfrm_ListHistorySendClient(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListHistorySendClient>())
{
    ui->setupUi(this);
    ADOQuery1 = counterparties::NewListQuery(this, QStringLiteral("ADOQuery1"));
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    List = counterparties::AddAdminList(
        ui->PanelGrid, QStringLiteral("cxGrid1"), QStringLiteral("cxGrid1DBTableView1"), DataSource1,
        {{"cxGrid1DBTableView1COMPANY_NAME", "COMPANY_NAME", "Наименование контрагента", 300, true, "Всего в списке: %1"},
         {"cxGrid1DBTableView1DATA_SEND", "DATA_SEND", "Дата", 100, true, "%1"},
         {"cxGrid1DBTableView1SENDER", "SENDER", "От ответственного", 200},
         {"cxGrid1DBTableView1RECEIVER", "RECEIVER", "К ответственному", 200},
         {"cxGrid1DBTableView1ID_DRIVE_COMPANY", "ID_DRIVE_COMPANY", "ID", 60, false}},
        QString());
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    List.Column("cxGrid1DBTableView1DATA_SEND")->setEditor(date);

    PopupMenuPeriod = new QMenu(this);
    PopupMenuPeriod->setObjectName(QStringLiteral("PopupMenuPeriod"));
    const char* periods[] = {"Сегодня", "Завтра", "Вчера", "Неделя", "Месяц"};
    // The index is captured by value and SetPeriod casts it to NamedPeriod, so the captions must
    // stand in that enum's order: "Неделя" at index 3 becomes NamedPeriod(3).
    for (int i = 0; i < 5; ++i)
        PopupMenuPeriod->addAction(QString::fromUtf8(periods[i]), this, [this, i] { SetPeriod(i); });
    ui->cxButtonPeriod->setMenu(PopupMenuPeriod);
    ui->cxButtonApply->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui->dxBarButtonExport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(ui->cxButtonApply, &QToolButton::clicked, this, &Tfrm_ListHistorySendClient::RunQuery);
    connect(ui->dxBarButtonRefresh, &QToolButton::clicked, this, &Tfrm_ListHistorySendClient::dxBarButtonRefreshClick);
    connect(ui->dxBarButtonExport, &QToolButton::clicked, this, &Tfrm_ListHistorySendClient::dxBarButtonExportClick);
}

Tfrm_ListHistorySendClient::~Tfrm_ListHistorySendClient()
{
    if (frm_ListHistorySendClient == this)
        frm_ListHistorySendClient = nullptr;
}

void Tfrm_ListHistorySendClient::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // the opener places the window; it is moved only when it would leave the screen
    if (QScreen* screen = QGuiApplication::primaryScreen())
        if (!screen->availableGeometry().contains(geometry()))
            counterparties::KeepInsideScreen(this);
    // Each show starts over with today's entries, whatever dates were left in the boxes.
    SetPeriod(int(NamedPeriod::Today));
}

void Tfrm_ListHistorySendClient::SetPeriod(int Period)
{
    const auto [from, to] = NamedPeriodDates(NamedPeriod(Period), Today);
    // Both boxes are filled before the single RunQuery, so no query runs with one new and one old
    // bound.
    ui->DateEdit1->setDate(from);
    ui->DateEdit2->setDate(to);
    RunQuery();
}

void Tfrm_ListHistorySendClient::RunQuery()
{
    // the counterparties the user may read, none of the recycle bin
    QString filter = DataModule1->ReadFilterOf(1).trimmed();
    // The period conditions below start with AND, so the filter has to bring a WHERE; this
    // fallback supplies it when the read filter is blank.
    if (filter.isEmpty())
        filter = QStringLiteral("WHERE (isnull(COMPANY.TRASH,0) = 0)");
    ADOQuery1->close();
    ADOQuery1->setSql(DriveSelect + filter
                      + QStringLiteral(" AND DRIVE_COMPANY.DATA_SEND >= :DAT1 AND DRIVE_COMPANY.DATA_SEND < :DAT2"));
    // The range is half open, so times of day in DATA_SEND do not matter. With the 3rd and the 5th
    // in the boxes the bounds are midnight of the 3rd and midnight of the 6th: an entry of the 5th
    // at 18:30 is listed, one at 00:00 of the 6th is not. A first date later than the last one
    // gives no rows.
    ADOQuery1->paramByName(QStringLiteral("DAT1")).setValue(ui->DateEdit1->date().startOfDay());
    // both bounds included: up to the end of the last day
    ADOQuery1->paramByName(QStringLiteral("DAT2")).setValue(ui->DateEdit2->date().addDays(1).startOfDay());
    ADOQuery1->open();
}

void Tfrm_ListHistorySendClient::dxBarButtonRefreshClick()
{
    // A closed query has no row to read the key from, so there is nothing to come back to.
    if (!ADOQuery1->active())
        return;
    // The key is read before the reopening, which loses the current row; an empty list gives 0.
    const int key = ADOQuery1->isEmpty() ? 0 : ADOQuery1->fieldByName(QStringLiteral("ID_DRIVE_COMPANY")).asInteger();
    // The text and bounds of the last RunQuery stay in force, so dates edited since then do not
    // count until they are applied.
    DataModule1->ReopenAndLocate(key, ADOQuery1, QStringLiteral("ID_DRIVE_COMPANY"));
}

void Tfrm_ListHistorySendClient::dxBarButtonExportClick()
{
    // Exports the view as the last query filled it; with no main window linked the command does
    // nothing.
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(List.View, QStringLiteral("ListCompany.xls"));
}
