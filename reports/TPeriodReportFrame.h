#pragma once
// What the period report windows share: the period box and its presets, the period's
// bounds as typed parameters, the chart tab with its level tree, the grid layouts in
// the registry, the export, the group commands, the column chooser, "Обновить" on the
// same row and the counterparty card. A member window holds one frame, gives it its
// controls and its search, and binds its commands to the frame's routines.
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include "MainWindowLink.h"
#include "views/ChartData.h"

class QAbstractButton;
class QBoxLayout;
class QDateTimeEdit;
class QMenu;
class QToolBar;
class QTabWidget;
class QTreeWidget;
class QWidget;
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Column; class Grid; class TableView; }
namespace views { class ChartGrid; }

namespace reports {

enum class TPeriodPreset { Today, Tomorrow, Yesterday, Week, Month };

// the start and the finish a preset gives for `Today`: the week runs Monday to Sunday
// and holds today; the month is the calendar month of today
std::pair<QDate, QDate> PresetPeriod(TPeriodPreset Preset, const QDate& Today);

// the bounds of a period of whole days: the start at 00:00:00, the finish at 23:59:59
QDateTime PeriodStart(const QDate& Start);
QDateTime PeriodFinish(const QDate& Finish);
// DAT1 and DAT2 of the query set as date-time values
void BindPeriod(ado::Query* Query, const QDate& Start, const QDate& Finish);

// a submenu at the end of a bar, opened by a click anywhere on its button
void AddMenuToBar(QToolBar* Bar, QMenu* Menu);

// "SOFTWARE\Quillary CRM\DBGridFields\Report<N>"
QString ReportLayoutKey(int ReportNumber);

// a report query on the data module's connection, owned by Owner, with its data source
ado::Query* NewReportQuery(QObject* Owner, const char* Name, ado::DataSource*& Source, const char* SourceName,
                           bool ReadOnly);
// a grid placed in Layout with one read-only table view over Source, the group-by box
// shown and "<Данные отсутствуют>" while it is empty
grid::TableView* NewReportGrid(QWidget* Page, QBoxLayout* Layout, grid::Grid*& Grid, const QString& GridName,
                               const QString& ViewName, ado::DataSource* Source, int Stretch = 0);

// one column of a report view: its object name, field, caption and width
struct TColumnSpec {
    const char* Name;
    const char* Field;
    const char* Caption;
    int Width;
};
void AddColumns(grid::TableView* View, std::initializer_list<TColumnSpec> Columns);

// an amount as ",0.00;-,0.00": groups of three, two places; empty for a null
QString MoneyText(const QVariant& Value);
// the column shows its values and its summaries as amounts, right-aligned
void ShowAsMoney(grid::Column* Column);

// one chart cut: its caption, the chart view's object name and the category field
struct TChartCut {
    const char* Caption;
    const char* Name;
    const char* Field;
};
// a level per cut over Source, each with one series; the first SortedCuts cuts sort
// their categories ascending
void AddChartCuts(views::ChartGrid* Grid, ado::DataSource* Source, std::initializer_list<TChartCut> Cuts,
                  const QString& Series, const QString& ValueField, views::Summary Summary, int SortedCuts);

// the print submenu "Печать" of a bar: print, preview and page setup of the print components
QMenu* NewPrintMenu(QWidget* Owner);
// the chart bar's "Печать" and "Экспорт" submenus, also the chart views' pop-up menu;
// gives the "Экспорт" submenu
QMenu* BuildChartBar(QToolBar* Bar, views::ChartGrid* Grid);
// the menu pops up over the view's rows
void BindGridMenu(grid::TableView* View, QMenu* Menu);

// What makes a member of the frame.
struct TReportMember {
    int ReportNumber = 0;          // 0: the layout is not stored
    QString ViewName;              // the layout's view name ("Grid2")
    QString ExportFileName;        // offered by the export
    QString ChooserTitle;          // the column chooser's caption (empty: no chooser)
    QString GridLink;              // print links of the table and of the chart
    QString ChartLink;
};

class TPeriodReportFrame : public QObject {
    Q_OBJECT
public:
    TPeriodReportFrame(QWidget* Window, TReportMember Member);

    const TReportMember Member;
    QDateTimeEdit* DateEdit1 = nullptr;
    QDateTimeEdit* DateEdit2 = nullptr;
    grid::TableView* View = nullptr;       // the report view of the table tab
    QWidget* TableGrid = nullptr;          // the grid control that prints it
    views::ChartGrid* ChartGrid = nullptr; // null: no chart tab
    QTreeWidget* LevelTree = nullptr;
    // the member's search: builds and opens its query for the editors' period
    std::function<void()> Search;

    // a start after the finish is said and becomes the finish, as in every period list
    void CheckPeriod();
    // the preset into both editors, then the search
    void ApplyPreset(TPeriodPreset Preset);
    // a menu with the five presets on the button "Период"
    void BindPresetMenu(QAbstractButton* PeriodButton);

    // the custom-field columns of Module on the view; when they cannot be added the
    // member's Prefix and the data module's error are said, and the report goes on
    void AddCustomFields(int Module, const QString& Prefix);

    // the layout of the view from the registry (a missing key leaves it as it is)
    void RestoreLayout();
    void StoreLayout();

    // the print links take the grids; the table link becomes current
    void BindPrintLinks();
    void TableTabShown();
    void ChartTabShown();       // the level tree filled, the chart link current
    void LevelClicked();        // the level of the tree's selected node shown

    void Export();
    void CollapseAll();
    void ExpandAll();
    void ChooseColumns();
    // the query opened again on the row of the same key
    void Refresh(ado::DataSet* Query, const QString& KeyField);
    void OpenCounterparty(ado::DataSource* Source);
    // the reference lists reopened, so that lookup columns show names added meanwhile,
    // and the view's lookup columns filled from them
    void ReopenLookups(std::initializer_list<TMainWindowLink::TLookupColumn> Lookups);

private:
    QPointer<QWidget> m_window;
};

} // namespace reports
