#pragma once
// "НОВАЯ ГРУППА ПОЛЬЗОВАТЕЛЕЙ": a new user group, created on the server together with
// its rights rows; the open group list is read again after it.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_AddGroupUsers; }
namespace ado { class StoredProc; }

class Tfrm_AddGroupUsers : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_AddGroupUsers(QWidget* Owner = nullptr);
    ~Tfrm_AddGroupUsers() override;

    std::unique_ptr<Ui::Tfrm_AddGroupUsers> ui;
    ado::StoredProc* ADOStoredProc_ADD_GROUPS_USERS = nullptr;

public Q_SLOTS:
    void cxButton1Click();   // "Добавить"
};

extern Tfrm_AddGroupUsers* frm_AddGroupUsers;
