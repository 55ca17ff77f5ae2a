#pragma once
// "Добавление нового пользователя": a new user of the system, added on the server by
// add_new_managers (the password hashed there); the users list then stands on him.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_NewUser; }
namespace ado { class Query; }

class Tfrm_NewUser : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_NewUser(QWidget* Owner = nullptr);
    ~Tfrm_NewUser() override;

    std::unique_ptr<Ui::Tfrm_NewUser> ui;
    ado::Query* ADOQuery_groups = nullptr;        // DISCRIPT_GROUP1 of every group
    ado::Query* ADOQuery_departments = nullptr;   // DISCRIPT_GROUP_COMPANY of every department
    ado::Query* ADOQuery_sip = nullptr;           // the SIP line texts

    // the key of the first row of Table whose NameField equals Name (a parameter), else 0
    static int KeyByName(const QString& Sql, const QString& Name);
    // adds the user; the new ID_MANAGER, 0 when nothing was added (and said why)
    int AddUser();

public Q_SLOTS:
    void FormShow();
    void ButtonAddClick();
    void ButtonGroupsClick();
    void ButtonDepartmentsClick();
    void ButtonSipLinesClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FillGroups();
    void FillDepartments();
    void FillSipLines();
    bool m_refused = false;
};

extern Tfrm_NewUser* frm_NewUser;
