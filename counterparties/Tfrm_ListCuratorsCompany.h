#pragma once
// "Список кураторов": the curators of one counterparty (users who look after it besides
// the responsible one), and the user picker that adds one ("Пользователи базы данных").
// The caller sets CompanyId and binds the list to its counterparty row (MasterDataSource).
#include "AdminListView.h"
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_ListCuratorsCompany; class Tfrm_SetCuratorClient; }
namespace ado { class Query; class DataSource; }

class Tfrm_ListCuratorsCompany : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(QObject* MasterDataSource READ MasterDataSourceObject WRITE SetMasterDataSource)
public:
    explicit Tfrm_ListCuratorsCompany(QWidget* Owner = nullptr);
    ~Tfrm_ListCuratorsCompany() override;

    std::unique_ptr<Ui::Tfrm_ListCuratorsCompany> ui;
    int CompanyId = 0;
    ado::Query* ADOQuery_SELECT = nullptr;     // parameter ID_COMPANY
    ado::DataSource* DataSource1 = nullptr;
    counterparties::TAdminList List;
    bool EditAllowed = false;                  // the user may edit the counterparty

    QObject* MasterDataSourceObject() const;
    void SetMasterDataSource(QObject* Source);

public Q_SLOTS:
    void FormShow();
    void dxBarButtonAddClick();      // "Добавить"
    void dxBarButtonDeleteClick();   // "Удалить"
    void Reread();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QPointer<ado::DataSource> m_master;
};

class Tfrm_SetCuratorClient : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SetCuratorClient(QWidget* Owner = nullptr);
    ~Tfrm_SetCuratorClient() override;

    std::unique_ptr<Ui::Tfrm_SetCuratorClient> ui;
    ado::Query* ADOQuery1 = nullptr;           // every user with his rights group
    ado::DataSource* DataSource1 = nullptr;
    counterparties::TAdminList Users;

public Q_SLOTS:
    void cxButtonSelectClick();      // "Выбрать"
    void ButtonEdit_findChange();

protected:
    void showEvent(QShowEvent* Event) override;
};

extern Tfrm_ListCuratorsCompany* frm_ListCuratorsCompany;
extern Tfrm_SetCuratorClient* frm_SetCuratorClient;
