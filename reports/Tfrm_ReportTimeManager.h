#pragma once
// "Отчет [Статистика подключений пользователей]": from the connection log, one row per
// user and day of the period with the first log-in, the last log-out and the time
// between them; the connections of the focused row's user in the period beneath, for
// the user's connection history.
#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui { class Tfrm_ReportTimeManager; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportTimeManager : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportTimeManager(QWidget* Owner = nullptr);
    ~Tfrm_ReportTimeManager() override;
    std::unique_ptr<Ui::Tfrm_ReportTimeManager> ui;

    ado::Query* ADOQuery1;
    ado::DataSource* DataSource1;
    ado::Query* ADOQuery2;          // the connections of the day row's user in the period
    ado::DataSource* DataSource2;
    grid::Grid* cxGrid1;
    grid::TableView* cxGrid1DBTableView1;
    QMenu* PopupMenu;
    reports::TPeriodReportFrame* Frame;

    static const QString DaySql;
    static const QString ConnectionsSql;
    static const QStringList StripLines;
    // "{ 5.3.2016 }"
    static QString DayText(const QVariant& D, const QVariant& M, const QVariant& Y);
    // the time between two stamps as the workstation writes a date and time: the time of
    // day alone under one day; empty when either is missing
    static QString SpanText(const QVariant& From, const QVariant& To);

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void TodayPeriodClick();
    void cxGrid1DBTableView1CellDblClick();
    void URLLabel_RED_PANELClick();
    void MSExcellxls1Click();   // "Экспорт"
    void dxBarButton4Click();   // "Свернуть все группы"
    void dxBarButton5Click();   // "Раскрыть все группы"
    void dxBarButton8Click();   // "Обновить"

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void OpenConnections();
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportTimeManager* frm_ReportTimeManager;
