#pragma once
// "Список холдингов": the holdings (named groups of counterparties), kept in place; the
// members, their contact persons, phones and e-mail addresses of the current holding;
// "Выбрать" puts the caller's counterparty (CompanyId) into the current holding.
#include "AdminListView.h"
#include <QDialog>
#include <QPointer>
#include <memory>

class QAction;
class QMenu;
namespace Ui { class Tfrm_ListHoldings; }
namespace ado { class DataSet; class Query; class DataSource; }

class Tfrm_ListHoldings : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(QObject* CardCompanyQuery READ CardCompanyQueryObject WRITE SetCardCompanyQuery)
    Q_PROPERTY(QString HoldingNameFilter MEMBER HoldingNameFilter)
public:
    explicit Tfrm_ListHoldings(QWidget* Owner = nullptr);
    ~Tfrm_ListHoldings() override;

    std::unique_ptr<Ui::Tfrm_ListHoldings> ui;
    int CompanyId = 0;                        // the counterparty "Выбрать" adds
    QPointer<ado::DataSet> CardCompanyQuery;  // the card's row, read again after a change
    QString HoldingNameFilter;                // only the holdings of exactly this name (empty: all)
    QAction* ToolButton1 = nullptr;           // "Выбрать" as the card switches it: off, nothing is added

    ado::Query* ADOQuery_HOLDINGS = nullptr;
    ado::Query* ADOQuery_MEMBERS = nullptr;
    ado::Query* ADOQuery_CONTACTS = nullptr;
    ado::Query* ADOQuery_PHONES = nullptr;
    ado::Query* ADOQuery_EMAILS = nullptr;
    counterparties::TAdminList Holdings, Members, Contacts, Phones, Emails;
    QMenu* PopupMenuHoldings = nullptr;
    QMenu* PopupMenuMembers = nullptr;

    QObject* CardCompanyQueryObject() const;
    void SetCardCompanyQuery(QObject* Query);

public Q_SLOTS:
    void FormShow();
    void btnSelectClick();              // "Выбрать", double click, Enter in the holdings grid
    void dxBarButtonAddClick();         // "Добавить новый холдинг"
    void dxBarButtonSaveClick();        // "Сохранить"
    void dxBarButtonRefreshClick();     // "Обновить"
    void dxBarButtonDeleteClick();      // "Удалить"
    void dxBarButtonExcludeClick();     // "Исключить из ходинга"
    void dxBarButtonMoreClick();        // "Подробнее"
    void ButtonEdit_findChange();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void OpenHoldings(int Key);
    void RereadCard();
    int CurrentHoldingId() const;
};

extern Tfrm_ListHoldings* frm_ListHoldings;
