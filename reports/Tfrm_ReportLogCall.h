#pragma once
// "Отчет [Звонки]": the calls of the call log made on the days of a period, each with
// its duration, the total of the durations, the recording played in the program and
// the call's counterparty card. A user sees the calls he made and the calls of the
// counterparties his read rights admit.
#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui { class Tfrm_ReportLogCall; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportLogCall : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportLogCall(QWidget* Owner = nullptr);
    ~Tfrm_ReportLogCall() override;
    std::unique_ptr<Ui::Tfrm_ReportLogCall> ui;

    ado::Query* ADOQueryPhoneCall;
    ado::DataSource* DataSourcePhoneCall;
    grid::Grid* GridLogCall;
    grid::TableView* GridLogCallDBTableView1;
    QMenu* PopupMenu;
    reports::TPeriodReportFrame* Frame;

    void FormShow();
    void FormClose();
    void ButtonSearchClick();
    void TodayPeriodClick();
    void MSExcellxls1Click();
    void ToolButton1Click();           // "Контрагент"
    void dxBarLargeButton2Click();     // column chooser
    void dxBarButton1Click();          // "Прослушать файл"
    void dxBarButton7Click();          // collapse all
    void dxBarButton9Click();          // expand all
    void dxBarButton8Click();          // "Обновить"

    // the query's text for the user (fixed but for the user's read filter of counterparties)
    static QString CallLogSql(const QString& CompanyReadFilter);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void done(int Result) override;

private:
    bool m_shown = false;
    bool m_stored = false;
};

// seconds as the report shows a duration: "hh:mm:ss"; empty for a null or negative value
QString FormatDuration(const QVariant& Seconds);

extern Tfrm_ReportLogCall* frm_ReportLogCall;
