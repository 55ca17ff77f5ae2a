/*
 * Shows how far one user has come towards the targets of a KPI profile, on tabs for
 * counterparties, tasks and money. The first show counts the working days, fills the user box and
 * calls Reload, which clears all the sheets and loads the tab in front; LoadTab fills the others
 * when they are opened. An open query marks its tab as loaded, so closing the queries is what
 * makes them load again. The percentages, commission and salary are calculated fields that read
 * the working-day counts and the money terms, so both must be ready before the sheets open.
 */
#include "Tfrm_KPIReport.h"
#include "ErrorText.h"
#include "KpiArithmetic.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ado/DataSource.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_KPIReport.h"
#include <QProgressBar>
#include <algorithm>
#include <limits>

// The destructor resets this pointer, so it does not outlive the window it points to.
Tfrm_KPIReport* frm_KPIReport = nullptr;

using ado::Decimal;
namespace kpi = reports::kpi;

namespace {

// the day and the first day of its month, from the parameter :DATE
const QString DayPrelude = QStringLiteral(
    "WITH d AS (SELECT x.DAY, CAST(date_trunc('month', x.DAY) AS date) AS FIRST_DAY\n"
    "             FROM (SELECT CAST(:DATE AS date) AS DAY) AS x)\n");

// every target type of the user's profile, with the rows of the month counted (0 when
// there are none), so that each target is listed and counted in the plan
const QString CompanySql = DayPrelude + QStringLiteral(
    "SELECT LIST_KPI_SETTINGS.ID_TYPE, VID_COMPANY.DISCRIPTION,\n"
    "       CAST(count(COMPANY.ID_COMPANY) AS integer) AS MONTH_QNT,\n"
    "       CAST(count(COMPANY.ID_COMPANY) FILTER (WHERE COMPANY.DATA_INPUT >= d.DAY\n"
    "                                              AND COMPANY.DATA_INPUT < d.DAY + 1) AS integer) AS DAY_QNT,\n"
    "       LIST_KPI_SETTINGS.VALUE AS PLAN_QNT\n"
    "  FROM d\n"
    "  JOIN MANAGERS ON MANAGERS.ID_MANAGER = :ID_MANAGER\n"
    "  JOIN LIST_KPI_SETTINGS ON LIST_KPI_SETTINGS.ID_KPI = MANAGERS.ID_KPI AND LIST_KPI_SETTINGS.ID_MODULE = 1\n"
    "  LEFT JOIN VID_COMPANY ON VID_COMPANY.ID_VID_COMPANY = LIST_KPI_SETTINGS.ID_TYPE\n"
    "  LEFT JOIN COMPANY ON COMPANY.ID_VID_COMPANY = LIST_KPI_SETTINGS.ID_TYPE\n"
    "                   AND COMPANY.ID_MANAGER = MANAGERS.ID_MANAGER\n"
    "                   AND COMPANY.DATA_INPUT >= d.FIRST_DAY\n"
    "                   AND COMPANY.DATA_INPUT < d.FIRST_DAY + interval '1 month'\n"
    "                   AND coalesce(COMPANY.TRASH, 0) = 0\n"
    " GROUP BY LIST_KPI_SETTINGS.ID, LIST_KPI_SETTINGS.ID_TYPE, VID_COMPANY.DISCRIPTION, LIST_KPI_SETTINGS.VALUE\n"
    " ORDER BY VID_COMPANY.DISCRIPTION, LIST_KPI_SETTINGS.ID");

// completed tasks (state 2) by the day of their completion
const QString TaskSql = DayPrelude + QStringLiteral(
    "SELECT LIST_KPI_SETTINGS.ID_TYPE, VID_CONTACT.DISCRIPTION_VID_CONTCT,\n"
    "       CAST(count(LIST_CONTACT_COMPANY.ID_CONTACT) AS integer) AS MONTH_QNT,\n"
    "       CAST(count(LIST_CONTACT_COMPANY.ID_CONTACT)\n"
    "                FILTER (WHERE LIST_CONTACT_COMPANY.DATE_EXECUTION >= d.DAY\n"
    "                          AND LIST_CONTACT_COMPANY.DATE_EXECUTION < d.DAY + 1) AS integer) AS DAY_QNT,\n"
    "       LIST_KPI_SETTINGS.VALUE AS PLAN_QNT\n"
    "  FROM d\n"
    "  JOIN MANAGERS ON MANAGERS.ID_MANAGER = :ID_MANAGER\n"
    "  JOIN LIST_KPI_SETTINGS ON LIST_KPI_SETTINGS.ID_KPI = MANAGERS.ID_KPI AND LIST_KPI_SETTINGS.ID_MODULE = 2\n"
    "  LEFT JOIN VID_CONTACT ON VID_CONTACT.ID_VID_CONTACT = LIST_KPI_SETTINGS.ID_TYPE\n"
    "  LEFT JOIN LIST_CONTACT_COMPANY ON LIST_CONTACT_COMPANY.ID_VID_CONTACT = LIST_KPI_SETTINGS.ID_TYPE\n"
    "                   AND LIST_CONTACT_COMPANY.ID_MANAGER = MANAGERS.ID_MANAGER\n"
    "                   AND LIST_CONTACT_COMPANY.DATE_EXECUTION >= d.FIRST_DAY\n"
    "                   AND LIST_CONTACT_COMPANY.DATE_EXECUTION < d.FIRST_DAY + interval '1 month'\n"
    "                   AND LIST_CONTACT_COMPANY.ID_PRIZNAK_CONTACT = 2\n"
    "                   AND coalesce(LIST_CONTACT_COMPANY.TRASH, 0) = 0\n"
    " GROUP BY LIST_KPI_SETTINGS.ID, LIST_KPI_SETTINGS.ID_TYPE, VID_CONTACT.DISCRIPTION_VID_CONTCT,\n"
    "          LIST_KPI_SETTINGS.VALUE\n"
    " ORDER BY VID_CONTACT.DISCRIPTION_VID_CONTCT, LIST_KPI_SETTINGS.ID");

// paid income (direction 1, state 1) of the month and of the day; null when none
const QString MoneySql = DayPrelude + QStringLiteral(
    "SELECT sum(LIST_MANYS.SUM_RUB) AS MONTH_SUM,\n"
    "       sum(LIST_MANYS.SUM_RUB) FILTER (WHERE LIST_MANYS.DATE_MANY >= d.DAY\n"
    "                                         AND LIST_MANYS.DATE_MANY < d.DAY + 1) AS DAY_SUM\n"
    "  FROM d\n"
    "  JOIN LIST_MANYS ON LIST_MANYS.ID_MANAGER = :ID_MANAGER\n"
    "                 AND LIST_MANYS.ID_NAPR = 1\n"
    "                 AND LIST_MANYS.ID_SUB_PRIZNAK_MANY = 1\n"
    "                 AND LIST_MANYS.DATE_MANY >= d.FIRST_DAY\n"
    "                 AND LIST_MANYS.DATE_MANY < d.FIRST_DAY + interval '1 month'\n"
    "                 AND coalesce(LIST_MANYS.TRASH, 0) = 0");

// The money terms of the user's profile. The code reads MONEY_OVERALL, MONEY_PERSENTAGE_OVERALL
// and MONEY_SALARY from the row by name. A profile without such a row gives an empty result, which
// MoneyTerm and ShowMoney turn into zeros.
const QString OverallSql = QStringLiteral(
    "SELECT LIST_KPI_SETTINGS_OVERALL.*\n"
    "  FROM LIST_KPI_SETTINGS_OVERALL\n"
    "  JOIN MANAGERS ON MANAGERS.ID_KPI = LIST_KPI_SETTINGS_OVERALL.ID_KPI\n"
    " WHERE MANAGERS.ID_MANAGER = :ID_MANAGER");

// ENABLED is compared as text and a null counts as not enabled. ID_KPI is not shown but Reload
// needs it to tell whether the user has a profile. ID_MANAGER keeps the order of namesakes stable.
const QString ManagersSql = QStringLiteral(
    "SELECT ID_MANAGER, MANAGER_NAME, ID_KPI FROM MANAGERS\n"
    " WHERE coalesce(ENABLED, 'False') = 'True'\n"
    " ORDER BY MANAGER_NAME, ID_MANAGER");

QMetaType::Type decimalType() { return QMetaType::Type(qMetaTypeId<Decimal>()); }

// The value of a named field in a row that is being calculated; an unknown field gives an invalid
// QVariant instead of an error.
QVariant cell(const ado::DataSet& ds, const QVariantList& row, const char* field)
{
    const int i = ds.fieldIndex(QLatin1String(field));
    return i >= 0 ? row.value(i) : QVariant();
}

const char* BarStyle =
    "QProgressBar { border: 1px solid #9a9a9a; border-radius: 2px; text-align: center; }"
    "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #f3d27a, stop:1 #d32f2f); }";

} // namespace

Tfrm_KPIReport::Tfrm_KPIReport(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_KPIReport>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    // Each query belongs to the window and is only prepared here; none is opened before the window
    // is shown.
    auto query = [this, connection](const char* name, const QString& sql) {
        auto* q = new ado::Query(connection, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        q->setReadOnly(true);
        return q;
    };
    ADOQueryManagers = query("ADOQueryManagers", ManagersSql);
    ADOQueryKPICompany = query("ADOQueryKPICompany", CompanySql);
    ADOQueryKPITask = query("ADOQueryKPITask", TaskSql);
    ADOQueryKPIMoney = query("ADOQueryKPIMoney", MoneySql);
    ADOQuerySettingsOverall = query("ADOQuerySettingsOverall", OverallSql);

    // the rows' percentages: of the month's plan, and of a day's share of it
    for (ado::Query* sheet : {ADOQueryKPICompany, ADOQueryKPITask}) {
        // The lambda captures this and not the number of days, because FormShow counts the days
        // only after the constructor has run.
        sheet->addCalculatedField(QStringLiteral("DAY_PERCENT"), decimalType(),
                                  [this](const ado::DataSet& ds, const QVariantList& row) {
                                      // A plan of 44 over 22 working days makes 2 a day, so 3 done
                                      // today is 150 percent.
                                      const Decimal dayPlan =
                                          kpi::Div(kpi::Fixed(cell(ds, row, "PLAN_QNT")), kpi::Fixed(WorkingDaysInMonth));
                                      return kpi::Percent(kpi::Fixed(cell(ds, row, "DAY_QNT")), dayPlan).toVariant();
                                  });
        // The month is measured against the whole plan, so no working days are needed: 11 of 44 is
        // 25 percent.
        sheet->addCalculatedField(QStringLiteral("MONTH_PERCENT"), decimalType(),
                                  [](const ado::DataSet& ds, const QVariantList& row) {
                                      return kpi::Percent(kpi::Fixed(cell(ds, row, "MONTH_QNT")),
                                                          kpi::Fixed(cell(ds, row, "PLAN_QNT")))
                                          .toVariant();
                                  });
    }
    // the commission and the share of the money target, from the money terms
    auto commission = [this](const char* sum) {
        // The sum's field name is kept as a bare pointer, which works because the callers pass
        // string literals, and these live as long as the program.
        return [this, sum](const ado::DataSet& ds, const QVariantList& row) {
            // The rate is in percent, hence the division by 100 below: 50000 of income at a rate
            // of 5 gives 250000 / 100 = 2500.
            const Decimal product = kpi::Mul(kpi::Fixed(cell(ds, row, sum)), MoneyTerm("MONEY_PERSENTAGE_OVERALL"));
            return kpi::Div(product, kpi::Fixed(100)).toVariant();
        };
    };
    ADOQueryKPIMoney->addCalculatedField(QStringLiteral("DAY_COMMISION"), decimalType(), commission("DAY_SUM"));
    ADOQueryKPIMoney->addCalculatedField(QStringLiteral("MONTH_COMMISION"), decimalType(), commission("MONTH_SUM"));
    ADOQueryKPIMoney->addCalculatedField(QStringLiteral("DAY_PERCENT"), decimalType(),
                                         [this](const ado::DataSet& ds, const QVariantList& row) {
                                             // The money target is split over the working days
                                             // like the plans of the sheets: 440000 over 22 days
                                             // is 20000 a day.
                                             const Decimal dayPlan = kpi::Div(MoneyTerm("MONEY_OVERALL"),
                                                                              kpi::Fixed(WorkingDaysInMonth));
                                             return kpi::Percent(kpi::Fixed(cell(ds, row, "DAY_SUM")), dayPlan).toVariant();
                                         });
    ADOQueryKPIMoney->addCalculatedField(QStringLiteral("MONTH_PERCENT"), decimalType(),
                                         [this](const ado::DataSet& ds, const QVariantList& row) {
                                             return kpi::Percent(kpi::Fixed(cell(ds, row, "MONTH_SUM")),
                                                                 MoneyTerm("MONEY_OVERALL"))
                                                 .toVariant();
                                         });
    // the salary: a working day's share, and what the working days so far earned
    ADOQuerySettingsOverall->addCalculatedField(
        QStringLiteral("DAY_SALARY"), decimalType(), [this](const ado::DataSet& ds, const QVariantList& row) {
            // A salary of 44000 in a month of 22 working days gives 2000 a day.
            return kpi::Div(kpi::Fixed(cell(ds, row, "MONEY_SALARY")), kpi::Fixed(WorkingDaysInMonth)).toVariant();
        });
    ADOQuerySettingsOverall->addCalculatedField(
        QStringLiteral("MONTH_SALARY"), decimalType(), [this](const ado::DataSet& ds, const QVariantList& row) {
            // The day's share times the working days so far: 2000 a day after 10 days is 20000.
            const Decimal day = kpi::Div(kpi::Fixed(cell(ds, row, "MONEY_SALARY")), kpi::Fixed(WorkingDaysInMonth));
            return kpi::Mul(day, kpi::Fixed(WorkingDaysToDate)).toVariant();
        });

    // The grids take the two sheet queries as their data, so they are built after the queries
    // exist.
    BuildSheetGrid(true);
    BuildSheetGrid(false);
    for (QProgressBar* bar : {ui->cxProgressBarCompanyDay, ui->cxProgressBarCompanyMonth, ui->cxProgressBarTaskDay,
                              ui->cxProgressBarTaskMonth, ui->cxProgressBarMoneyDay, ui->cxProgressBarMoneyMonth}) {
        bar->setStyleSheet(QLatin1String(BarStyle));
        bar->setTextVisible(true);
        SetBar(bar, Decimal());
    }
    // OpenUsers and FormShow also change the index while they fill the box. m_filling keeps those
    // changes from starting a reload each.
    connect(ui->cxLookupComboBoxManager, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            Reload();
    });
    // Switching back to a tab that is already loaded costs no query, since LoadTab returns when
    // its dataset is open.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, &Tfrm_KPIReport::LoadTab);
    connect(ui->cxButtonRefresh, &QPushButton::clicked, this, &Tfrm_KPIReport::Reload);
    connect(ui->cxButtonSetup, &QPushButton::clicked, this, &Tfrm_KPIReport::cxButtonSetupClick);
    ui->PanelNoKpi->hide();
}

Tfrm_KPIReport::~Tfrm_KPIReport()
{
    // Cleared only when it points to this window, so the end of another instance leaves it alone.
    if (frm_KPIReport == this)
        frm_KPIReport = nullptr;
}

// Builds the grid of the company or the task sheet. Both queries use the same names for the counts
// and percentages, so only the type column, the captions and the object names differ. The host
// panel must already have a layout from the form, as it is used unchecked.
void Tfrm_KPIReport::BuildSheetGrid(bool Company)
{
    QWidget* host = Company ? ui->PanelCompanyGrid : ui->PanelTaskGrid;
    auto* grid = new grid::Grid(host);
    grid->setObjectName(Company ? QStringLiteral("cxGridCompany") : QStringLiteral("cxGridTask"));
    host->layout()->addWidget(grid);
    const QString name = Company ? QStringLiteral("cxGridCompanyDBBandedTableView1")
                                 : QStringLiteral("cxGridTaskDBBandedTableView1");
    auto* view = grid->addView<grid::BandedTableView>(name);
    ado::Query* data = Company ? ADOQueryKPICompany : ADOQueryKPITask;
    auto* source = new ado::DataSource(data, this);
    const int common = view->addBand(QStringLiteral("Общее"));
    const int today = view->addBand(QStringLiteral("Сегодня"));
    const int month = view->addBand(QStringLiteral("Месяц"));
    const QString typeField = Company ? QStringLiteral("DISCRIPTION") : QStringLiteral("DISCRIPTION_VID_CONTCT");
    // Field, caption, band and width of each column. The captions repeat under the day and the
    // month, and the band above tells them apart.
    const std::tuple<QString, QString, int, int> columns[] = {
        {typeField, Company ? QStringLiteral("Тип контрагента") : QStringLiteral("Задача"), common, 300},
        {QStringLiteral("DAY_QNT"), QStringLiteral("Количество"), today, 110},
        {QStringLiteral("DAY_PERCENT"), QStringLiteral("%"), today, 110},
        {QStringLiteral("MONTH_QNT"), QStringLiteral("Количество"), month, 110},
        {QStringLiteral("MONTH_PERCENT"), QStringLiteral("%"), month, 110}};
    for (const auto& [field, caption, band, width] : columns) {
        grid::Column* c = view->addColumn(name + field);
        c->setFieldName(field);
        c->setCaption(caption);
        c->setBand(band);
        c->setWidth(width);
        // The type column stays plain text; the numeric ones are right-aligned and formatted.
        if (field != typeField) {
            c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The handler reads the cell again from the view and formats the number itself,
            // whatever text the grid had prepared. The view and the column are captured because it
            // runs long after this method has returned.
            c->OnGetDisplayText = [view, c](grid::Column*, int record, QString& text) {
                text = kpi::NumberText(kpi::Fixed(view->value(record, c)));
            };
        }
    }
    view->setEditing(false);
    view->setColumnAutoWidth(true);
    view->setDataSource(source);
    view->setEmptyText(QStringLiteral("<Список пуст>"));
    // The members are set so that the rest of the window can reach the grid and view of each
    // sheet.
    if (Company) {
        cxGridCompany = grid;
        cxGridCompanyDBBandedTableView1 = view;
    } else {
        cxGridTask = grid;
        cxGridTaskDBBandedTableView1 = view;
    }
}

void Tfrm_KPIReport::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // FormShow runs on the first show only; a window hidden and shown again keeps its user and its
    // loaded sheets.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Shows a percentage that may exceed 100. At 37.5 the bar stands at 3750 of 10000; at 150 the
// range grows to 15000 and the bar is full, while the text still gives the real figure.
void Tfrm_KPIReport::SetBar(QProgressBar* Bar, const Decimal& Percent)
{
    // hundredths of a percent, so that the position keeps two decimals
    const auto hundredths = [](const Decimal& d) {
        const long long v = kpi::Mul(d, kpi::Fixed(100)).toLongLong();
        // A negative percentage becomes 0, and one too large for the bar's int is capped at the
        // largest int.
        return int(std::clamp<long long>(v, 0, std::numeric_limits<int>::max()));
    };
    const Decimal hundred = kpi::Fixed(100);
    // The range is set before the value because QProgressBar ignores a value outside its current
    // range.
    Bar->setRange(0, hundredths(Percent > hundred ? Percent : hundred));
    Bar->setValue(hundredths(Percent));
    Bar->setFormat(kpi::PercentText(Percent));
}

// With nothing chosen the item data is invalid and toInt gives 0, which Reload takes as no user.
int Tfrm_KPIReport::ChosenUserId() const { return ui->cxLookupComboBoxManager->currentData().toInt(); }

// Reads the user list again and keeps the chosen user where possible. It starts no reload by
// itself, so the callers call Reload afterwards.
void Tfrm_KPIReport::OpenUsers()
{
    m_filling = true;
    // Read before clear(), which drops the selection.
    const int chosen = ChosenUserId();
    ui->cxLookupComboBoxManager->clear();
    try {
        // Closed first so that open() runs the query again and picks up changed users and
        // profiles.
        ADOQueryManagers->close();
        ADOQueryManagers->open();
        const int id = ADOQueryManagers->fieldIndex(QStringLiteral("ID_MANAGER"));
        const int name = ADOQueryManagers->fieldIndex(QStringLiteral("MANAGER_NAME"));
        ADOQueryManagers->forEachRow([&](int row) {
            // The id goes in as the item's data, where ChosenUserId and findData look for it.
            ui->cxLookupComboBoxManager->addItem(ADOQueryManagers->value(row, name).toString(),
                                                 ADOQueryManagers->value(row, id));
        });
    } catch (const std::exception& e) {
        // After an error the box holds just the rows added so far, and the code goes on to restore
        // the selection and release m_filling.
        TApplication::ShowException(ExceptionText(e));
    }
    // findData gives -1 for a user who is no longer in the list, which leaves the box with no
    // choice.
    ui->cxLookupComboBoxManager->setCurrentIndex(ui->cxLookupComboBoxManager->findData(chosen));
    m_filling = false;
}

// The working days are fixed for this showing; the box starts on the current user
// and stays enabled only for a user who may view the sheets of others.
void Tfrm_KPIReport::FormShow()
{
    ui->cxButtonSetup->setEnabled(DataModule1 && DataModule1->GeneralRights.UseAdminUsersList);
    const QDate today = kpi::Today();
    // Counted before Reload, because the calculated fields and SheetTotals divide by the days of
    // the month.
    WorkingDaysInMonth = kpi::CountWorkingDaysInMonth(today);
    WorkingDaysToDate = kpi::CountWorkingDaysToDate(today);
    OpenUsers();
    m_filling = true;
    const int me = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    // Set under m_filling so that the sheets load once, through the Reload below. That call is
    // also needed when the index does not change and no signal comes. A current user missing from
    // the list leaves nothing chosen.
    ui->cxLookupComboBoxManager->setCurrentIndex(ui->cxLookupComboBoxManager->findData(me));
    m_filling = false;
    Reload();
    ui->cxLookupComboBoxManager->setEnabled(DataModule1 && DataModule1->GeneralRights.KpiView);
    ui->cxLookupComboBoxManager->setFocus();
}

// Empties the sheets before another user's figures are loaded. The money terms query is not closed
// here; LoadTab reopens it before each use.
void Tfrm_KPIReport::ClearSheets()
{
    // Closing is more than cleaning up: LoadTab skips an open sheet, so one left open would keep
    // the former user's rows.
    for (ado::Query* q : {ADOQueryKPICompany, ADOQueryKPITask, ADOQueryKPIMoney})
        q->close();
    CompanyTotals = TaskTotals = TSheetTotals();
    for (QProgressBar* bar : {ui->cxProgressBarCompanyDay, ui->cxProgressBarCompanyMonth, ui->cxProgressBarTaskDay,
                              ui->cxProgressBarTaskMonth, ui->cxProgressBarMoneyDay, ui->cxProgressBarMoneyMonth})
        SetBar(bar, Decimal());
    for (QLabel* label : {ui->cxDBLabelDAY_SUM, ui->cxDBLabelMONTH_SUM, ui->cxDBLabelDAY_PERCENT,
                          ui->cxDBLabelMONTH_PERCENT, ui->cxDBLabelDAY_COMMISION, ui->cxDBLabelMONTH_COMMISION,
                          ui->cxDBLabelDAY_SALARY, ui->cxDBLabelMONTH_SALARY})
        label->clear();
}

void Tfrm_KPIReport::Reload()
{
    const int user = ChosenUserId();
    // The order matters: locate moves the dataset to the chosen user's row, and ID_KPI is then
    // read from that row. No user, a closed list, a user not found or a null ID_KPI all mean there
    // is no profile.
    m_hasProfile = user > 0 && ADOQueryManagers->active()
                   && ADOQueryManagers->locate(QStringLiteral("ID_MANAGER"), user)
                   && !ADOQueryManagers->fieldByName(QStringLiteral("ID_KPI")).isNull();
    ui->PanelNoKpi->setVisible(!m_hasProfile);
    ClearSheets();
    // Only the tab in front is queried now; the others wait until they are opened.
    if (m_hasProfile)
        LoadTab(ui->cxPageControl1->currentIndex());
}

// Sums an open sheet and takes the percentages from the sums, not as an average of the rows. With
// 10 of 40 and 4 of 4 done in the month, the total is 14 of 44, about 31.8 percent, where
// averaging 25 and 100 would give 62.5.
Tfrm_KPIReport::TSheetTotals Tfrm_KPIReport::SheetTotals(ado::DataSet* Sheet) const
{
    TSheetTotals t;
    const int plan = Sheet->fieldIndex(QStringLiteral("PLAN_QNT"));
    const int day = Sheet->fieldIndex(QStringLiteral("DAY_QNT"));
    const int month = Sheet->fieldIndex(QStringLiteral("MONTH_QNT"));
    Sheet->forEachRow([&](int row) {
        t.Plan += kpi::Fixed(Sheet->value(row, plan));
        t.Day += kpi::Fixed(Sheet->value(row, day));
        t.Month += kpi::Fixed(Sheet->value(row, month));
    });
    t.MonthPercent = kpi::Percent(t.Month, t.Plan);
    // The summed plan is split over the working days, as in the rows: 44 over 22 days is 2.
    t.DayPlan = kpi::Div(t.Plan, kpi::Fixed(WorkingDaysInMonth));
    t.DayPercent = kpi::Percent(t.Day, t.DayPlan);
    return t;
}

// Loads one tab for the chosen user unless it is loaded already: 0 is the company sheet, 1 the
// tasks, 2 the money. Without a profile the tabs stay as ClearSheets left them.
void Tfrm_KPIReport::LoadTab(int Index)
{
    if (!m_hasProfile)
        return;
    const int user = ChosenUserId();
    try {
        if (Index == 0 || Index == 1) {
            ado::Query* sheet = Index == 0 ? ADOQueryKPICompany : ADOQueryKPITask;
            // A sheet whose opening failed and left it closed is tried again the next time its tab
            // is chosen.
            if (sheet->active())
                return;
            sheet->paramByName(QStringLiteral("ID_MANAGER")).setValue(user);
            // The query derives the month from this day, so one parameter sets both periods.
            sheet->paramByName(QStringLiteral("DATE")).setValue(kpi::Today());
            sheet->open();
            const TSheetTotals totals = SheetTotals(sheet);
            (Index == 0 ? CompanyTotals : TaskTotals) = totals;
            SetBar(Index == 0 ? ui->cxProgressBarCompanyDay : ui->cxProgressBarTaskDay, totals.DayPercent);
            SetBar(Index == 0 ? ui->cxProgressBarCompanyMonth : ui->cxProgressBarTaskMonth, totals.MonthPercent);
            return;
        }
        if (Index != 2 || ADOQueryKPIMoney->active())
            return;
        // Reopened for the present user, since its rows may still be those of the one before. It
        // has to come ahead of the money query, whose calculated fields take the rate and the
        // target from it.
        ADOQuerySettingsOverall->close();
        ADOQuerySettingsOverall->paramByName(QStringLiteral("ID_MANAGER")).setValue(user);
        ADOQuerySettingsOverall->open();
        ADOQueryKPIMoney->paramByName(QStringLiteral("ID_MANAGER")).setValue(user);
        ADOQueryKPIMoney->paramByName(QStringLiteral("DATE")).setValue(kpi::Today());
        ADOQueryKPIMoney->open();
        ShowMoney();
    } catch (const std::exception& e) {
        // what the application's exception box would show; the tab stays empty
        TApplication::ShowException(ExceptionText(e));
    }
}

// A money term from the profile's settings row, or 0 while that query is closed or has no row.
Decimal Tfrm_KPIReport::MoneyTerm(const char* Field) const
{
    if (!ADOQuerySettingsOverall->active() || ADOQuerySettingsOverall->isEmpty())
        return kpi::Fixed(0);
    return kpi::Fixed(ADOQuerySettingsOverall->fieldByName(QLatin1String(Field)).value());
}

void Tfrm_KPIReport::ShowMoney()
{
    // Needs no check for an empty result: the query is an aggregate without GROUP BY, so it gives
    // one row even when there is no income.
    auto money = [this](const char* field) { return kpi::Fixed(ADOQueryKPIMoney->fieldByName(QLatin1String(field)).value()); };
    auto salary = [this](const char* field) {
        // The settings may have no row for the profile; the salary is then shown as 0.
        if (!ADOQuerySettingsOverall->active() || ADOQuerySettingsOverall->isEmpty())
            return kpi::Fixed(0);
        return kpi::Fixed(ADOQuerySettingsOverall->fieldByName(QLatin1String(field)).value());
    };
    // All the values are read before the first label is set, so an error while reading leaves the
    // labels untouched.
    const std::pair<QLabel*, Decimal> values[] = {
        {ui->cxDBLabelDAY_SUM, money("DAY_SUM")},           {ui->cxDBLabelMONTH_SUM, money("MONTH_SUM")},
        {ui->cxDBLabelDAY_PERCENT, money("DAY_PERCENT")},   {ui->cxDBLabelMONTH_PERCENT, money("MONTH_PERCENT")},
        {ui->cxDBLabelDAY_COMMISION, money("DAY_COMMISION")}, {ui->cxDBLabelMONTH_COMMISION, money("MONTH_COMMISION")},
        {ui->cxDBLabelDAY_SALARY, salary("DAY_SALARY")},    {ui->cxDBLabelMONTH_SALARY, salary("MONTH_SALARY")}};
    for (const auto& [label, value] : values)
        label->setText(kpi::NumberText(value));
    SetBar(ui->cxProgressBarMoneyDay, money("DAY_PERCENT"));
    SetBar(ui->cxProgressBarMoneyMonth, money("MONTH_PERCENT"));
}

// The user card of the chosen user; afterwards the users are read again and the sheet
// reloaded, so a profile given on the card shows at once.
void Tfrm_KPIReport::cxButtonSetupClick()
{
    // The right to open the card is held in the button's enabled state, which FormShow sets; a
    // call made without a click has to respect it too.
    if (!ui->cxButtonSetup->isEnabled())
        return;
    try {
        TModalWindow card(QStringLiteral("Tfrm_UserDiscript"), true);
        // The user must be passed before the card is shown.
        card.Set("ManagerId", ChosenUserId());
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна свойства ") + ExceptionText(e));
    }
    // Runs after a failed call as well. OpenUsers keeps the chosen user and suppresses the box's
    // signal, so Reload has to be called explicitly.
    OpenUsers();
    Reload();
}
