#pragma once
// The hand-over log: of one counterparty (Tfrm_DriveCompany, opened by the cards, which
// make its ADOQuery1 a detail of their counterparty row) and of every readable
// counterparty over a period (Tfrm_ListHistorySendClient).
#include "AdminListView.h"
#include <QDate>
#include <QDialog>
#include <memory>

class QMenu;
namespace Ui { class Tfrm_DriveCompany; class Tfrm_ListHistorySendClient; }
namespace ado { class Query; class DataSource; }

class Tfrm_DriveCompany : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_DriveCompany(QWidget* Owner = nullptr);
    ~Tfrm_DriveCompany() override;
    std::unique_ptr<Ui::Tfrm_DriveCompany> ui;
    ado::Query* ADOQuery1 = nullptr;      // parameter ID_COMPANY
    ado::DataSource* DataSource1 = nullptr;
    counterparties::TAdminList List;
protected:
    void showEvent(QShowEvent* Event) override;
};

class Tfrm_ListHistorySendClient : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ListHistorySendClient(QWidget* Owner = nullptr);
    ~Tfrm_ListHistorySendClient() override;
    std::unique_ptr<Ui::Tfrm_ListHistorySendClient> ui;
    ado::Query* ADOQuery1 = nullptr;      // parameters DAT1, DAT2
    ado::DataSource* DataSource1 = nullptr;
    counterparties::TAdminList List;
    QMenu* PopupMenuPeriod = nullptr;     // "Сегодня" ... "Месяц"
    QDate Today = QDate::currentDate();   // the day the named periods count from

public Q_SLOTS:
    void RunQuery();                      // the apply button: the dates as edited
    void SetPeriod(int Period);           // a named period (NamedPeriod), then the query
    void dxBarButtonRefreshClick();       // "Обновить": the same row again
    void dxBarButtonExportClick();        // "ListCompany.xls"
protected:
    void showEvent(QShowEvent* Event) override;
};

extern Tfrm_DriveCompany* frm_DriveCompany;
extern Tfrm_ListHistorySendClient* frm_ListHistorySendClient;
