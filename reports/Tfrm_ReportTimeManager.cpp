/*
 * Shows log-in statistics from the connection log as a dialog with two linked queries. ADOQuery1
 * gives the day rows of the grid, and ADOQuery2 gives the connections of the user in the focused
 * row. The first show restores the layout and applies the preset for today; a search then puts SQL
 * and period bounds into both queries and opens the first. A change of row goes to
 * OpenConnections(), which swaps the user id in ADOQuery2 and keeps the bounds from the last
 * search, so the search has to prepare both queries before it opens either. On closing, the grid
 * layout is stored once.
 */
#include "Tfrm_ReportTimeManager.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "Tfrm_TempMessage.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportTimeManager.h"
#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>

Tfrm_ReportTimeManager* frm_ReportTimeManager = nullptr;

// One row per user (or unknown connection) and day of the log-in; the unknown ones
// first. The period runs from the start of its first day up to, not including, the
// midnight after its last.
const QString Tfrm_ReportTimeManager::DaySql = QStringLiteral(
    "SELECT gen_random_uuid()::text AS ID_NEW, t.ID_MANAGER, t.MANAGER_NAME, t.TIME_IN, t.OUT_TIME, t.D, t.M, t.Y, "
    "(extract(epoch FROM t.OUT_TIME - t.TIME_IN) * 1000)::bigint AS razn_mi, "
    "trunc(extract(epoch FROM t.OUT_TIME - t.TIME_IN) / 3600)::bigint AS razn_hh "
    "FROM (SELECT l.ID_MANAGER, MANAGERS.MANAGER_NAME, l.D, l.M, l.Y, "
    "MIN(dbo.GET_MIN_DAY_COUNTRY(l.ID_MANAGER, l.D, l.M, l.Y)) AS TIME_IN, "
    "MAX(dbo.GET_MAX_DAY_COUNTRY(l.ID_MANAGER, l.D, l.M, l.Y)) AS OUT_TIME "
    "FROM (SELECT LIST_COUNTRY.ID_MANAGER, extract(day FROM LIST_COUNTRY.DATE_IN)::integer AS D, "
    "extract(month FROM LIST_COUNTRY.DATE_IN)::integer AS M, extract(year FROM LIST_COUNTRY.DATE_IN)::integer AS Y "
    "FROM LIST_COUNTRY WHERE LIST_COUNTRY.DATE_IN >= :DAT1 AND LIST_COUNTRY.DATE_IN < :DAT2) l "
    "LEFT OUTER JOIN MANAGERS ON MANAGERS.ID_MANAGER = l.ID_MANAGER "
    "GROUP BY l.ID_MANAGER, MANAGERS.MANAGER_NAME, l.D, l.M, l.Y) t "
    "ORDER BY t.MANAGER_NAME NULLS FIRST, t.ID_MANAGER, t.Y, t.M, t.D ");

// the connections of one user (or of the unknown ones) begun or ended in the period
const QString Tfrm_ReportTimeManager::ConnectionsSql = QStringLiteral(
    "SELECT LIST_COUNTRY.ID, LIST_COUNTRY.ID_MANAGER, LIST_COUNTRY.DATE_IN, LIST_COUNTRY.DATE_OUT "
    "FROM LIST_COUNTRY WHERE ((LIST_COUNTRY.DATE_IN >= :DAT1 AND LIST_COUNTRY.DATE_IN < :DAT2) "
    "OR (LIST_COUNTRY.DATE_OUT >= :DAT3 AND LIST_COUNTRY.DATE_OUT < :DAT4)) "
    "AND LIST_COUNTRY.ID_MANAGER IS NOT DISTINCT FROM CAST(:ID_MANAGER AS integer) "
    "ORDER BY LIST_COUNTRY.DATE_IN, LIST_COUNTRY.ID ");

// Shown in this order, one AddLine() call per entry, when the red panel is clicked.
const QStringList Tfrm_ReportTimeManager::StripLines{QStringLiteral("НЕУДАЧНОЕ ПОДКЛЮЧЕНИЕ"),
                                                     QStringLiteral("ПОЛЬЗОВАТЕЛЬ БЫЛ НЕ ОПОЗНАН СИСТЕМОЙ"),
                                                     QStringLiteral("СОЕДИНЕНИЕ НЕ БЫЛО РАЗРЕШЕНО")};

namespace {

const QString LayoutView = QStringLiteral("Grid11_ver42");

// QList::value() gives an invalid QVariant for an index out of range, so a column that is not
// found ends up as a missing value instead of a crash.
QVariant rowValue(const ado::DataSet& ds, const QVariantList& row, const char* name)
{
    return row.value(ds.fieldIndex(QLatin1String(name)));
}

// Covers both an invalid variant (no such column) and a typed null from the database.
bool missing(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace

QString Tfrm_ReportTimeManager::DayText(const QVariant& D, const QVariant& M, const QVariant& Y)
{
    // Without this check toInt() would turn a null part into 0 and the text would show a day that
    // does not exist.
    if (missing(D) || missing(M) || missing(Y))
        return {};
    // The parts get no leading zeros, so the texts do not sort by date: "{ 10.3.2016 }" comes
    // before "{ 5.3.2016 }" as a string.
    return QStringLiteral("{ %1.%2.%3 }").arg(D.toInt()).arg(M.toInt()).arg(Y.toInt());
}

QString Tfrm_ReportTimeManager::SpanText(const QVariant& From, const QVariant& To)
{
    if (missing(From) || missing(To))
        return {};
    // Negative when To lies before From; such a span falls through to the format with the date.
    const qint64 ms = From.toDateTime().msecsTo(To.toDateTime());
    // a date and time counted from the platform's day zero, 30 December 1899
    const QDateTime stamp = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
    // From 9:15:00 to 17:45:30 is 30630000 ms, which gives "8:30:30". Exactly 24 hours no longer
    // passes, as the time alone would read "0:00:00".
    if (ms >= 0 && ms < qint64(24) * 3600 * 1000)
        return stamp.time().toString(QStringLiteral("H:mm:ss"));
    // A span of 26 hours lands on the day after day zero and reads "31.12.1899 2:00:00", so the
    // date part carries the whole days.
    return stamp.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
}

Tfrm_ReportTimeManager::Tfrm_ReportTimeManager(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportTimeManager>())
{
    ui->setupUi(this);
    ADOQuery1 = reports::NewReportQuery(this, "ADOQuery1", DataSource1, "DataSource1", true);
    ADOQuery2 = reports::NewReportQuery(this, "ADOQuery2", DataSource2, "DataSource2", true);
    // the day's text and the time between the first log-in and the last log-out
    ADOQuery1->addCalculatedField(QStringLiteral("DATE"), QMetaType::QString,
                                  [](const ado::DataSet& ds, const QVariantList& row) -> QVariant {
                                      // The parts come from the row handed in, not from the
                                      // focused record, so the text is right for whichever row is
                                      // being calculated.
                                      return DayText(rowValue(ds, row, "D"), rowValue(ds, row, "M"),
                                                     rowValue(ds, row, "Y"));
                                  });
    ADOQuery1->addCalculatedField(QStringLiteral("ALL_TIME"), QMetaType::QString,
                                  [](const ado::DataSet& ds, const QVariantList& row) -> QVariant {
                                      const QString text =
                                          SpanText(rowValue(ds, row, "TIME_IN"), rowValue(ds, row, "OUT_TIME"));
                                      // An empty text is turned into an invalid QVariant, so the
                                      // field has no value at all instead of an empty string.
                                      return text.isEmpty() ? QVariant() : QVariant(text);
                                  });
    // the length of one connection; empty while it is open
    ADOQuery2->addCalculatedField(QStringLiteral("ALL_TIME"), QMetaType::QString,
                                  [](const ado::DataSet& ds, const QVariantList& row) -> QVariant {
                                      const QString text =
                                          SpanText(rowValue(ds, row, "DATE_IN"), rowValue(ds, row, "DATE_OUT"));
                                      return text.isEmpty() ? QVariant() : QVariant(text);
                                  });

    auto* view = reports::NewReportGrid(ui->cxTabSheet1, ui->tableLayout, cxGrid1, QStringLiteral("cxGrid1"),
                                        QStringLiteral("cxGrid1DBTableView1"), DataSource1, 1);
    cxGrid1DBTableView1 = view;
    view->setEmptyText(QString());
    // The second entry is the field name and has to match a column of DaySql or a calculated field
    // (DATE, ALL_TIME). The first is the name by which columnByName() finds the column below.
    reports::AddColumns(view, {
        {"cxGrid1DBTableView1ID_MANAGER", "ID_MANAGER", "", 60},
        {"cxGrid1DBTableView1MANAGER_NAME", "MANAGER_NAME", "Пользователь", 240},
        {"cxGrid1DBTableView1Column2", "DATE", "День", 120},
        {"cxGrid1DBTableView1TIME_IN", "TIME_IN", "Первый вход", 150},
        {"cxGrid1DBTableView1OUT_TIME", "OUT_TIME", "Последний выход", 150},
        {"cxGrid1DBTableView1D", "D", "", 40},
        {"cxGrid1DBTableView1M", "M", "", 40},
        {"cxGrid1DBTableView1Y", "Y", "", 50},
        {"cxGrid1DBTableView1razn_mi", "razn_mi", "", 80},
        {"cxGrid1DBTableView1razn_hh", "razn_hh", "", 60},
        {"cxGrid1DBTableView1ALL_TIME", "ALL_TIME", "Разница", 120}});
    // The pointers are used unchecked, so a column renamed in the list above has to be renamed
    // here as well.
    for (const char* hidden : {"cxGrid1DBTableView1ID_MANAGER", "cxGrid1DBTableView1D", "cxGrid1DBTableView1M",
                               "cxGrid1DBTableView1Y", "cxGrid1DBTableView1razn_mi", "cxGrid1DBTableView1razn_hh"})
        view->columnByName(QLatin1String(hidden))->setVisible(false);
    grid::EditorProperties stamp = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    stamp.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    view->columnByName(QStringLiteral("cxGrid1DBTableView1TIME_IN"))->setEditor(stamp);
    view->columnByName(QStringLiteral("cxGrid1DBTableView1OUT_TIME"))->setEditor(stamp);
    // The rows are per user and day, so the count is not the number of different users: someone
    // who logged in on three days has three rows.
    view->columnByName(QStringLiteral("cxGrid1DBTableView1MANAGER_NAME"))->setFooterSummary(grid::SummaryKind::Count);
    view->columnByName(QStringLiteral("cxGrid1DBTableView1MANAGER_NAME"))->setGroupSummary(grid::SummaryKind::Count);
    view->setFooter(true);
    // The row and column are not passed on, because the history window reads DataSource2, which
    // already follows the focused row.
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        cxGrid1DBTableView1CellDblClick();
    };
    // the connections follow the day row
    connect(ADOQuery1, &ado::DataSet::currentRowChanged, this, [this] { OpenConnections(); });

    Frame = new reports::TPeriodReportFrame(
        this, {11, LayoutView, QStringLiteral("Reports.xlsx"), QString(), QStringLiteral("ReportLinkTimeManagerGrid"),
               QString()});
    // The frame works through these pointers and the Search callback, so they are set here, before
    // FormShow() asks it to restore the layout and apply a preset.
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = view;
    Frame->TableGrid = cxGrid1;
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->cxButton3);
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    // Clicks on these two widgets are caught in eventFilter() and not through a signal.
    ui->GroupBox_RED_LINE->installEventFilter(this);
    ui->URLLabel_RED_PANEL->installEventFilter(this);

    QMenu* print = reports::NewPrintMenu(this);
    QToolBar* bar = ui->dxBarManager1Bar1;
    reports::AddMenuToBar(bar, print);
    bar->addActions({ui->ToolButton37, ui->dxBarButton4, ui->dxBarButton5, ui->dxBarButton8});
    // The context menu holds the same print menu and the same actions as the toolbar, so one
    // connection per action serves both places.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu->addMenu(print);
    PopupMenu->addActions({ui->ToolButton37, ui->dxBarButton4, ui->dxBarButton5, ui->dxBarButton8});
    reports::BindGridMenu(view, PopupMenu);
    const std::pair<QAction*, void (Tfrm_ReportTimeManager::*)()> commands[] = {
        {ui->ToolButton37, &Tfrm_ReportTimeManager::MSExcellxls1Click},
        {ui->dxBarButton4, &Tfrm_ReportTimeManager::dxBarButton4Click},
        {ui->dxBarButton5, &Tfrm_ReportTimeManager::dxBarButton5Click},
        {ui->dxBarButton8, &Tfrm_ReportTimeManager::dxBarButton8Click}};
    // The handler is captured with an initializer because a structured binding cannot be captured
    // by its plain name in C++17.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportTimeManager::~Tfrm_ReportTimeManager()
{
    // Cleared only if it points to this window, so destroying another instance leaves the pointer
    // to the current one intact.
    if (frm_ReportTimeManager == this)
        frm_ReportTimeManager = nullptr;
}

void Tfrm_ReportTimeManager::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Show events come again when a hidden window is shown once more; without the flag the user's
    // period would go back to today. The flag is set before FormShow() so that a nested show event
    // does not start it twice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Accepting, rejecting and closing a QDialog all end here, so this one place is enough for storing
// the layout.
void Tfrm_ReportTimeManager::done(int Result)
{
    FormCloseQuery();
    QDialog::done(Result);
}

bool Tfrm_ReportTimeManager::eventFilter(QObject* Watched, QEvent* Event)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    if (Event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton
        && (Watched == ui->GroupBox_RED_LINE || Watched == ui->URLLabel_RED_PANEL)) {
        URLLabel_RED_PANELClick();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void Tfrm_ReportTimeManager::FormShow()
{
    Frame->RestoreLayout();
    TodayPeriodClick();
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

void Tfrm_ReportTimeManager::FormCloseQuery()
{
    // A window that was never shown has not been through FormShow(), so its grid has just the
    // constructor's columns and no user layout worth storing. m_stored keeps a second done() from
    // storing again.
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    Frame->StoreLayout();
}

void Tfrm_ReportTimeManager::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }

void Tfrm_ReportTimeManager::ButtonSearchClick()
{
    // Takes over a date that is typed but not yet committed, for instance when the search starts
    // while the editor still has the focus.
    ui->DateEdit1->interpretText();
    ui->DateEdit2->interpretText();
    ADOQuery1->close();
    ADOQuery1->setConnection(DataModule1->ADOConnection1);
    ADOQuery1->setSql(DaySql);
    // For 1 to 3 March the bounds are 1 March 0:00 and 4 March 0:00, so a log-in late on 3 March
    // still counts. If the last day lies before the first, no row matches.
    const QDateTime start = ui->DateEdit1->date().startOfDay();
    const QDateTime end = ui->DateEdit2->date().addDays(1).startOfDay();
    ADOQuery1->paramByName(QStringLiteral("DAT1")).setValue(start);
    ADOQuery1->paramByName(QStringLiteral("DAT2")).setValue(end);
    // ADOQuery2 gets its SQL and bounds before ADOQuery1 is opened, since a row change during the
    // opening already calls OpenConnections().
    ADOQuery2->close();
    ADOQuery2->setConnection(DataModule1->ADOConnection1);
    ADOQuery2->setSql(ConnectionsSql);
    for (const char* name : {"DAT1", "DAT3"})
        ADOQuery2->paramByName(QLatin1String(name)).setValue(start);
    for (const char* name : {"DAT2", "DAT4"})
        ADOQuery2->paramByName(QLatin1String(name)).setValue(end);
    ADOQuery1->open();
    // Called directly as well, so the connections are brought up to date even if the opening
    // reported no row change, as may happen with an empty result.
    OpenConnections();
}

// the connections of the focused day row's user; none without a day row
void Tfrm_ReportTimeManager::OpenConnections()
{
    // Before the first search there is no SQL and so no parameter to fill; row changes are ignored
    // until then.
    if (ADOQuery2->SQL().text().isEmpty())
        return;
    ADOQuery2->close();
    ado::Parameter& user = ADOQuery2->paramByName(QStringLiteral("ID_MANAGER"));
    user.setDataType(QMetaType::Int);
    // A null would match the unknown connections here, because the SQL compares with IS NOT
    // DISTINCT FROM. The value -1 matches nobody as long as no user has that id.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty()) {
        // no day row: no user, and no unknown connection either
        ADOQuery2->paramByName(QStringLiteral("ID_MANAGER")).setValue(-1);
    } else {
        const QVariant id = ADOQuery1->fieldByName(QStringLiteral("ID_MANAGER")).value();
        // A day row without a user passes a typed null, which finds the log entries without a
        // user; a plain "=" would find none.
        user.setValue(missing(id) ? QVariant(QMetaType::fromType<int>()) : QVariant(id.toInt()));
    }
    ADOQuery2->open();
}

void Tfrm_ReportTimeManager::cxGrid1DBTableView1CellDblClick()
{
    try {
        // the focused user's connections of that day
        TModalWindow history(QStringLiteral("Tfrm_HistoryConnectDay"), true);
        // The window gets the data source itself, so it works on the rows that OpenConnections()
        // read last.
        history.SetObject("ConnectionSource", DataSource2);
        history.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_ReportTimeManager::URLLabel_RED_PANELClick()
{
    // The global points to the window while it is open. The unique_ptr owns the window and deletes
    // it on return, so the global is cleared before that and never left dangling after a normal
    // close.
    frm_TempMessage = new Tfrm_TempMessage(nullptr);
    std::unique_ptr<Tfrm_TempMessage> window(frm_TempMessage);
    for (const QString& line : StripLines)
        window->AddLine(line);
    window->exec();
    frm_TempMessage = nullptr;
}

void Tfrm_ReportTimeManager::MSExcellxls1Click()
{
    // A disabled action does not trigger by itself; the test covers direct calls of this public
    // method.
    if (ui->ToolButton37->isEnabled())
        Frame->Export();
}

void Tfrm_ReportTimeManager::dxBarButton4Click() { Frame->CollapseAll(); }

void Tfrm_ReportTimeManager::dxBarButton5Click() { Frame->ExpandAll(); }

// "Обновить" of this report has never read anything again: the period's search does
void Tfrm_ReportTimeManager::dxBarButton8Click() {}
