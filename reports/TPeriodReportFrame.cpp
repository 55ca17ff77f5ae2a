/*
 * Holds what period reports share: date ranges and query parameters, builders for grids, charts
 * and menus, and a frame object that connects them to a report window. The window supplies the
 * date editors, View, ChartGrid, LevelTree and Search to TPeriodReportFrame, whose methods mostly
 * do nothing when the part they need is absent. A preset fills both dates and then starts Search.
 * Printing goes through frm_PrintUtils, where BindPrintLinks registers the grid and chart and the
 * tab handlers choose the current one. Layouts are kept in the registry by report number.
 */
#include "TPeriodReportFrame.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "PeriodDates.h"
#include "TDataModule1.h"
#include "Tfrm_PrintUtils.h"
#include "ado/DataSet.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ado/DataSource.h"
#include "grid/Grid.h"
#include <QBoxLayout>
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ado/Query.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QLocale>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace reports {

// Both ends are inclusive. On a Wednesday a is 2, so Week runs from two days back to four days
// ahead, Monday to Sunday.
std::pair<QDate, QDate> PresetPeriod(TPeriodPreset Preset, const QDate& Today)
{
    switch (Preset) {
    case TPeriodPreset::Today: return {Today, Today};
    case TPeriodPreset::Tomorrow: return {Today.addDays(1), Today.addDays(1)};
    case TPeriodPreset::Yesterday: return {Today.addDays(-1), Today.addDays(-1)};
    case TPeriodPreset::Week: {
        // days since Monday: 0 on Monday, 6 on Sunday
        const int a = Today.dayOfWeek() - 1;
        return {Today.addDays(-a), Today.addDays(6 - a)};
    }
    case TPeriodPreset::Month: {
        const QDate first(Today.year(), Today.month(), 1);
        // The first day already counts as one: a month of 31 days ends 30 days after it.
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    }
    // Reached only by a value outside the enumeration, which is treated as Today.
    return {Today, Today};
}

QDateTime PeriodStart(const QDate& Start) { return QDateTime(Start, QTime(0, 0, 0)); }

// The last day runs to its last whole second, so a period with equal dates covers that day instead
// of a single moment.
QDateTime PeriodFinish(const QDate& Finish) { return QDateTime(Finish, QTime(23, 59, 59)); }

// The statement must name its parameters DAT1 and DAT2. Both are typed as date with time, so the
// bounds keep their hours.
void BindPeriod(ado::Query* Query, const QDate& Start, const QDate& Finish)
{
    Query->paramByName(QStringLiteral("DAT1")).setDataType(QMetaType::QDateTime);
    Query->paramByName(QStringLiteral("DAT1")).setValue(PeriodStart(Start));
    Query->paramByName(QStringLiteral("DAT2")).setDataType(QMetaType::QDateTime);
    Query->paramByName(QStringLiteral("DAT2")).setValue(PeriodFinish(Finish));
}

void AddMenuToBar(QToolBar* Bar, QMenu* Menu)
{
    Bar->addAction(Menu->menuAction());
    // The bar creates the button while adding the action, so it can be looked up only afterwards.
    // InstantPopup opens the menu on a plain click, without a separate arrow.
    if (auto* button = qobject_cast<QToolButton*>(Bar->widgetForAction(Menu->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);
}

// RestoreLayout and StoreLayout build the same key here, 7 giving a key that ends in Report7;
// changing the text leaves layouts saved earlier unread.
QString ReportLayoutKey(int ReportNumber)
{
    return QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\Report%1").arg(ReportNumber);
}

// Columns are added in the order of the list. Names and fields are read as Latin-1, so they must
// be plain ASCII; captions are UTF-8 and may be Cyrillic.
void AddColumns(grid::TableView* View, std::initializer_list<TColumnSpec> Columns)
{
    for (const TColumnSpec& spec : Columns) {
        grid::Column* c = View->addColumn(QLatin1String(spec.Name));
        c->setFieldName(QLatin1String(spec.Field));
        c->setCaption(QString::fromUtf8(spec.Caption));
        c->setWidth(spec.Width);
    }
}

// The query is returned and its data source comes back through Source. The caller still has to
// give the SQL and open it. Without DataModule1 the query is made with no connection.
ado::Query* NewReportQuery(QObject* Owner, const char* Name, ado::DataSource*& Source, const char* SourceName,
                           bool ReadOnly)
{
    auto* query = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, Owner);
    query->setObjectName(QLatin1String(Name));
    query->setReadOnly(ReadOnly);
    Source = new ado::DataSource(query, Owner);
    Source->setObjectName(QLatin1String(SourceName));
    return query;
}

// Returns the view and hands the new grid back through Grid, replacing whatever that pointer held.
// Cells cannot be edited, but the user can group by columns; the columns themselves are added by
// the caller.
grid::TableView* NewReportGrid(QWidget* Page, QBoxLayout* Layout, grid::Grid*& Grid, const QString& GridName,
                               const QString& ViewName, ado::DataSource* Source, int Stretch)
{
    Grid = new grid::Grid(Page);
    Grid->setObjectName(GridName);
    Layout->addWidget(Grid, Stretch);
    auto* view = Grid->addView<grid::TableView>(ViewName);
    view->setDataSource(Source);
    view->setEditing(false);
    view->setGroupByBox(true);
    view->setEmptyText(QStringLiteral("<Данные отсутствуют>"));
    return view;
}

// Groups thousands with commas and uses a point whatever the user's locale, unlike the KPI texts.
// Null or a value that is no number gives an empty text.
QString MoneyText(const QVariant& Value)
{
    if (!Value.isValid() || Value.isNull() || !ado::Decimal::canConvert(Value))
        return {};
    const QString digits = ado::Decimal::fromVariant(Value).toString(2);
    // The sign is kept apart because the whole part becomes an integer: "-0.50" would turn into 0
    // and lose its minus. "-1234.50" gives "-1,234.50".
    const bool negative = digits.startsWith(QLatin1Char('-'));
    const qlonglong whole = digits.section(QLatin1Char('.'), 0, 0).mid(negative ? 1 : 0).toLongLong();
    return (negative ? QStringLiteral("-") : QString()) + QLocale(QLocale::English).toString(whole) + QLatin1Char('.')
           + digits.section(QLatin1Char('.'), 1);
}

void ShowAsMoney(grid::Column* Column)
{
    Column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The text is made from the record's value, not from the text passed in, so the stored value
    // keeps its full precision.
    Column->OnGetDisplayText = [](grid::Column* c, int record, QString& text) {
        text = MoneyText(c->view()->value(record, c));
    };
    Column->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) { text = MoneyText(value); };
}

// Each cut becomes a level of the chart grid with the same series and summary but its own category
// field. Cut captions are used twice, as level and as category title.
void AddChartCuts(views::ChartGrid* Grid, ado::DataSource* Source, std::initializer_list<TChartCut> Cuts,
                  const QString& Series, const QString& ValueField, views::Summary Summary, int SortedCuts)
{
    int i = 0;
    for (const TChartCut& cut : Cuts) {
        views::ChartView* chart = Grid->addLevel(QString::fromUtf8(cut.Caption), QLatin1String(cut.Name));
        chart->setDataSource(Source);
        chart->setCategoryField(QLatin1String(cut.Field), QString::fromUtf8(cut.Caption));
        chart->addSeries(Series, ValueField, Summary);
        // Only the first SortedCuts levels are ordered: with 2, cuts 0 and 1 ascend and the rest
        // keep the view's own order; 0 orders none.
        if (i++ < SortedCuts)
            chart->setCategoryOrder(views::CategoryOrder::Ascending);
    }
}

QMenu* NewPrintMenu(QWidget* Owner)
{
    auto* print = new QMenu(QStringLiteral("Печать"), Owner);
    print->setObjectName(QStringLiteral("dxBarSubItemPrint"));
    // The actions belong to frm_PrintUtils and are only shown here, as a QMenu does not take
    // ownership of added actions. Without that module the menu stays empty.
    if (frm_PrintUtils)
        print->addActions({frm_PrintUtils->actPrint, frm_PrintUtils->actPreview, frm_PrintUtils->actPageSetup});
    return print;
}

// Call it after the chart levels have been added, since the popup is given only to views that
// exist at that moment. The export menu is returned so that the caller can add to it.
QMenu* BuildChartBar(QToolBar* Bar, views::ChartGrid* Grid)
{
    QMenu* chartPrint = NewPrintMenu(Bar);
    // Replaces the name set by NewPrintMenu, so the chart's menu differs from the grid's in the
    // same window.
    chartPrint->setObjectName(QStringLiteral("dxBarSubItemChartPrint"));
    auto* chartExport = new QMenu(QStringLiteral("Экспорт"), Bar);
    chartExport->setObjectName(QStringLiteral("dxBarSubItemChartExport"));
    if (frm_PrintUtils) {
        chartExport->addAction(frm_PrintUtils->actCopyChartToClipboard);
        QMenu* pictures = chartExport->addMenu(QStringLiteral("Экспорт в формат картинки"));
        pictures->addActions({frm_PrintUtils->actExportChartToJpeg, frm_PrintUtils->actExportChartToPng,
                              frm_PrintUtils->actExportChartToBitmap});
        chartExport->addAction(frm_PrintUtils->actExportChartToHtml);
    }
    AddMenuToBar(Bar, chartPrint);
    AddMenuToBar(Bar, chartExport);
    auto* popup = new QMenu(Bar);
    popup->setObjectName(QStringLiteral("PopupMenuChart"));
    // The same two menus hang in the bar and in the popup, so an action added to either later
    // appears in both places.
    popup->addMenu(chartPrint);
    popup->addMenu(chartExport);
    for (views::ChartView* chart : Grid->views())
        chart->setContextMenu(popup);
    return chartExport;
}

void BindGridMenu(grid::TableView* View, QMenu* Menu)
{
    QTableView* table = View->tableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Menu is the context object of the connection: once it is destroyed, the handler is no longer
    // called.
    QObject::connect(table, &QWidget::customContextMenuRequested, Menu,
                     [Menu, table](const QPoint& pos) { Menu->popup(table->mapToGlobal(pos)); });
}

// The window is the QObject parent, so the frame is destroyed with it. Inside the parentheses
// Member means the parameter, which is moved into the field of the same name.
TPeriodReportFrame::TPeriodReportFrame(QWidget* Window, TReportMember Member)
    : QObject(Window), Member(std::move(Member)), m_window(Window)
{
}

void TPeriodReportFrame::CheckPeriod()
{
    // Text still being typed is taken into the editors first; otherwise the check would see the
    // previous dates.
    DateEdit1->interpretText();
    DateEdit2->interpretText();
    CheckPeriodDates(DateEdit1, DateEdit2);
}

// Both dates are set before the one call to Search, so it sees the complete period. Search may be
// left unset, and then only the dates change.
void TPeriodReportFrame::ApplyPreset(TPeriodPreset Preset)
{
    const auto [start, finish] = PresetPeriod(Preset, QDate::currentDate());
    DateEdit1->setDate(start);
    DateEdit2->setDate(finish);
    if (Search)
        Search();
}

void TPeriodReportFrame::BindPresetMenu(QAbstractButton* PeriodButton)
{
    auto* menu = new QMenu(PeriodButton);
    const std::pair<const char*, TPeriodPreset> presets[] = {
        {"Сегодня", TPeriodPreset::Today}, {"Завтра", TPeriodPreset::Tomorrow}, {"Вчера", TPeriodPreset::Yesterday},
        {"Неделя", TPeriodPreset::Week}, {"Месяц", TPeriodPreset::Month}};
    // Matched to presets by position: a preset inserted or moved above needs the same change here.
    const char* names[] = {"TodayPeriod", "TomorrowPeriod", "YesterdayPeriod", "WeekPeriod", "MonthPeriod"};
    int i = 0;
    for (const auto& [caption, preset] : presets) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(names[i++]));
        // The init-capture copies the structured binding, so the handler does not refer to the
        // loop variable after the loop.
        connect(action, &QAction::triggered, this, [this, preset = preset] { ApplyPreset(preset); });
    }
    // A tool button opens the menu by itself; other buttons open it on a click, at their lower
    // left corner.
    if (auto* tool = qobject_cast<QToolButton*>(PeriodButton)) {
        tool->setMenu(menu);
        tool->setPopupMode(QToolButton::InstantPopup);
    } else {
        connect(PeriodButton, &QAbstractButton::clicked, menu,
                [menu, PeriodButton] { menu->exec(PeriodButton->mapToGlobal(QPoint(0, PeriodButton->height()))); });
    }
}

void TPeriodReportFrame::AddCustomFields(int Module, const QString& Prefix)
{
    // Without a View nothing is tried and no message appears; otherwise the message shows only
    // when adding the columns fails.
    if (View && !DataModule1->AddCustomFieldColumns(Module, View))
        DataModule1->ShowInfoMessage(Prefix + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
}

void TPeriodReportFrame::RestoreLayout()
{
    // A report number of 0 or less means the report has no stored layout; StoreLayout keeps to the
    // same rule.
    if (Member.ReportNumber > 0 && View)
        View->restoreFromRegistry(ReportLayoutKey(Member.ReportNumber), Member.ViewName);
}

void TPeriodReportFrame::StoreLayout()
{
    if (Member.ReportNumber <= 0 || !View)
        return;
    // A layout that cannot be saved leaves just a warning in the log, so the caller carries on.
    try {
        View->storeToRegistry(ReportLayoutKey(Member.ReportNumber), Member.ViewName);
    } catch (const std::exception& e) {
        qWarning("report layout not stored: %s", qUtf8Printable(ExceptionText(e)));
    }
}

void TPeriodReportFrame::BindPrintLinks()
{
    if (!frm_PrintUtils)
        return;
    // TableGrid, when set, is printed in place of the single View. The tab handlers later select
    // these links by the same names.
    if (!Member.GridLink.isEmpty())
        frm_PrintUtils->BindLink(Member.GridLink, TableGrid ? TableGrid : View);
    if (!Member.ChartLink.isEmpty() && ChartGrid)
        frm_PrintUtils->BindLink(Member.ChartLink, ChartGrid);
}

void TPeriodReportFrame::TableTabShown()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(Member.GridLink);
}

void TPeriodReportFrame::ChartTabShown()
{
    if (!ChartGrid)
        return;
    // The level tree is filled again each time the tab is shown.
    if (LevelTree)
        ChartGrid->fillLevelTree(LevelTree);
    if (frm_PrintUtils) {
        frm_PrintUtils->SetCurrentLink(Member.ChartLink);
        // The print module holds one current chart, so it is updated here and in LevelClicked;
        // without this its ChartView would stay on an earlier one.
        frm_PrintUtils->ChartView = ChartGrid->focusedView();
    }
}

void TPeriodReportFrame::LevelClicked()
{
    if (!ChartGrid || !LevelTree)
        return;
    // When the tree yields no view, the print module keeps its previous chart.
    if (views::ChartView* view = ChartGrid->activateFromTree(LevelTree))
        if (frm_PrintUtils)
            frm_PrintUtils->ChartView = view;
}

void TPeriodReportFrame::Export()
{
    if (MainWindowLink && View)
        MainWindowLink->ExportGridToExcel(View, Member.ExportFileName);
}

void TPeriodReportFrame::CollapseAll()
{
    if (View)
        View->fullCollapse();
}

void TPeriodReportFrame::ExpandAll()
{
    if (View)
        View->fullExpand();
}

void TPeriodReportFrame::ChooseColumns()
{
    if (!MainWindowLink || !View)
        return;
    // An error from the column window is shown as a message and does not reach the caller.
    try {
        MainWindowLink->ChooseVisibleColumns(View, Member.ChooserTitle);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

void TPeriodReportFrame::Refresh(ado::DataSet* Query, const QString& KeyField)
{
    if (!Query || !Query->active())
        return;
    // An empty set has no current record to read a key from, so it is simply read again.
    if (Query->isEmpty()) {
        Query->close();
        Query->open();
        return;
    }
    // The key is read while the old record is still current, before the set is reopened. KeyField
    // must be an integer field.
    DataModule1->ReopenAndLocate(Query->fieldByName(KeyField).asInteger(), Query, KeyField);
}

void TPeriodReportFrame::OpenCounterparty(ado::DataSource* Source)
{
    if (MainWindowLink)
        MainWindowLink->OpenCompanyCard(Source);
}

void TPeriodReportFrame::ReopenLookups(std::initializer_list<TMainWindowLink::TLookupColumn> Lookups)
{
    // Each list has its own try, so one that fails to reopen does not stop the others. The lists
    // are reread even without a View; filling the columns comes last, after all of them.
    for (const TMainWindowLink::TLookupColumn& l : Lookups) {
        try {
            l.list->close();
            l.list->open();
        } catch (const std::exception&) {
        }
    }
    if (MainWindowLink && View)
        MainWindowLink->FillLookupColumns(View, Lookups);
}

} // namespace reports
