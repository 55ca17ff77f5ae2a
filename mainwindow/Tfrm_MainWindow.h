#pragma once
// The main window of the program, the frame every user works in: the module
// pages, the ribbon, the left menu, the status bar, the docks and the session
// timers. The frame's own life is here: construction, the first show (the
// login), the connect command, the disconnect handlers, the close.
#include "MainWindowLink.h"
#include "MainWindowSql.h"
#include <QDate>
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace Ui { class Tfrm_MainWindow; }
namespace ado { class Query; class StoredProc; }
namespace grid { class Grid; class BandedTableView; class TableView; }
class QLabel;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QAction;

class Tfrm_MainWindow : public QMainWindow, public TMainWindowLink, public TMainWindowSqlTexts {
    Q_OBJECT
public:
    explicit Tfrm_MainWindow(QWidget* Owner = nullptr);
    ~Tfrm_MainWindow() override;

    const QString AppVersion = QStringLiteral("8.1.0");
    const QString AppBuildDate = QStringLiteral("19.05.2016");

    // --- state of the frame ---
    int SettingsColor = 0;              // value `color` of the SETTINGS key; 1 = dark scheme
    bool GridLayoutsSaved = false;      // the page grids' layouts were stored in this run
    bool TaskRowHeightSaved = false;    // the task row height was stored in this run
    bool ForgottenMarkerEnabled = true; // red marking of forgotten counterparties

    // today's date as the period commands see it (tests put a fixed day here)
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // --- handlers of the frame ---
    void FormShow();
    void ToolButton1Click();            // "ПОДКЛЮЧИТЬСЯ"
    void ADOConnection1AfterConnect(QObject* Sender) override;
    void ADOConnection1BeforeDisconnect(QObject* Sender) override;
    void ADOConnection1AfterDisconnect(QObject* Sender) override;
    bool FormCloseQuery();              // "Закрыть программу?"; true lets the window close
    void FormClose();
    void ToolButton_helpClick();
    void MonthPeriodClick();            // tasks page: the calendar month holding today
    // the tasks period's "Показать": reloads the task list while connected (the task
    // list itself comes with the tasks page)
    void suiButton1Click();
    // the dark colour scheme (completed together with the colour schemes)
    void BarButtonColorDarkClick();

    // --- layouts of the page grids ---
    void SaveGridLayouts();
    void RestoreGridLayouts();
    void SaveTaskRowHeight();
    void RestoreTaskRowHeight();
    void SaveLayoutsOnce(int userId);   // before a disconnect and at the close
    void SetPageGridsGroupByBox(bool visible);
    // the page grid views in the order they are stored and restored
    struct TPageGridLayout {
        grid::BandedTableView* view;
        QString registryKey;
        QString viewName;
    };
    std::array<TPageGridLayout, 9> PageGridLayouts() const;

    // the base SELECT of a module list, from SETTING_MODULE_SQL
    QString LoadModuleMainSql(int moduleId);

    // status bar panel text (panel 5 = the user's name)
    QString StatusPanelText(int index) const;
    void SetStatusPanelText(int index, const QString& text);

    std::unique_ptr<Ui::Tfrm_MainWindow> ui;

    // --- components ---
    std::array<QLabel*, 6> StatusBar1Panels{};
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QTimer* Timer_new_message_notpad_today = nullptr;
    QTimer* Timer_TIME_CONTACT = nullptr;
    QTimer* Timer_user_online = nullptr;
    QTimer* Timer_upd_all = nullptr;
    ado::Query* ADOQuery1 = nullptr;                 // the counterparty list
    ado::Query* ADOQuery2 = nullptr;                 // scratch query
    ado::StoredProc* ADOStoredProc_UPDATE_ONLINE = nullptr;

    // page grids and their views
    grid::Grid* dxDBGrid1 = nullptr;                 // counterparties
    grid::BandedTableView* dxDBGrid1DBBandedTableView1 = nullptr;
    grid::Grid* dxDBGrid2 = nullptr;                 // tasks
    grid::BandedTableView* dxDBGrid2DBBandedTableView1 = nullptr;
    grid::Grid* dxDBGridDeal = nullptr;              // deals
    grid::BandedTableView* cxGridDBBandedTableViewDeal = nullptr;
    grid::Grid* DBGrid_PROGECTS = nullptr;           // projects
    grid::BandedTableView* DBGrid_PROGECTSDBBandedTableView1 = nullptr;
    grid::Grid* GridProjectStep = nullptr;           // project steps
    grid::BandedTableView* cxGridDBBandedTableView1 = nullptr;
    grid::Grid* Grid_DOCS = nullptr;                 // documents
    grid::BandedTableView* GridDBBandedTableView_DOCS = nullptr;
    grid::Grid* cxGrid_ATTACH_FILE = nullptr;        // attached files
    grid::BandedTableView* GridDBBandedTableView_attach_doc = nullptr;
    grid::Grid* cxGrid5 = nullptr;                   // finance
    grid::BandedTableView* GridDBBandedTableViewMONY = nullptr;
    grid::Grid* GridStockDoc = nullptr;              // stock documents
    grid::BandedTableView* GridDBBandedTableViewStockDoc = nullptr;

    // registry keys of the frame
    static const QString SettingsKey;     // "\SOFTWARE\Quillary CRM\Forms\SETTINGS"
    static const QString ConstantKey;     // "\SOFTWARE\Quillary TessoraBASE\Constant"
    static const QString RamKey;          // "\SOFTWARE\Quillary TessoraRAM"
    static const QString HelpKey;         // "\SOFTWARE\Quillary Tessora\Constant" (machine-wide)

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildShell();
    void BuildPageGrids();
    void BindDataSets();
    void CloseSidePanels();
    QToolBar* AddBar(QWidget* host, const QString& name, const QList<QAction*>& actions, bool large);
    void ApplyColumnSettings(grid::BandedTableView* view);
    void ApplyProjectStepsRule();
    bool m_shownOnce = false;
};

extern Tfrm_MainWindow* frm_MainWindow;
