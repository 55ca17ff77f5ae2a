#pragma once
// "Добавление сотрудника в базу контрагентов": gives a user of the program a counterparty
// card of his own (payments always go to a counterparty). The caller sets ManagerId and
// CompanyName, shows the dialog modally and deletes it; it returns no result, so the
// caller reads MANAGERS.ID_COMPANY again when it needs the card.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui { class Tfrm_InsertManagerAsCompany; }
namespace ado { class Query; class StoredProc; }

class Tfrm_InsertManagerAsCompany : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ManagerId MEMBER ManagerId)
    Q_PROPERTY(QString CompanyName MEMBER CompanyName)
public:
    explicit Tfrm_InsertManagerAsCompany(QWidget* Owner = nullptr);
    ~Tfrm_InsertManagerAsCompany() override;

    int ManagerId = 0;        // ID_MANAGER of the user to add
    QString CompanyName;      // the new card's name

    std::unique_ptr<Ui::Tfrm_InsertManagerAsCompany> ui;
    ado::Query* ADOQuery_SELECT_TYPE = nullptr;                     // a kind's key by its name
    ado::StoredProc* ADOStoredProc_ADD_MANAGER_AS_COMPANY = nullptr;

public Q_SLOTS:
    // "Добавить и закрыть" (bottom button and bar button)
    void cxButtonAddClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QVariant ChosenTypeId();
};

extern Tfrm_InsertManagerAsCompany* frm_InsertManagerAsCompany;
