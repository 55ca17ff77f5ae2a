#pragma once
// "История подключений пользователя": the log-ins and log-outs of one user, as the
// connection rows of the time report hold them. The window has no query of its own:
// its grid shows the data source its opener gives, as that dataset stands, and moving
// here moves the opener's current row too.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_HistoryConnectDay; }
namespace ado { class DataSource; }
namespace grid { class Grid; class TableView; }

class Tfrm_HistoryConnectDay : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* ConnectionSource READ ConnectionSourceObject WRITE SetConnectionSourceObject)
public:
    explicit Tfrm_HistoryConnectDay(QWidget* Owner = nullptr);
    ~Tfrm_HistoryConnectDay() override;
    std::unique_ptr<Ui::Tfrm_HistoryConnectDay> ui;

    grid::Grid* cxGrid1;
    grid::TableView* cxGrid1DBTableView1;

    // the connection rows (ID, ID_MANAGER, DATE_IN, DATE_OUT, ALL_TIME) to show
    void SetConnectionSource(ado::DataSource* Source);
    void SetConnectionSourceObject(QObject* Source);
    QObject* ConnectionSourceObject() const;

protected:
    void showEvent(QShowEvent* Event) override;
};

extern Tfrm_HistoryConnectDay* frm_HistoryConnectDay;
