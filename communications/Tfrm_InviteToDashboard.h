#pragma once
// "Учетная запись контактного лица": a contact person's login and password for the
// clients' web cabinet, and the invitation e-mail that carries them. The password is
// stored as a hash by the server and never read back: a stored one shows as "задан",
// and only a password typed or generated in this window can go into an invitation.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_InviteToDashboard; }
namespace ado { class Query; }

class Tfrm_InviteToDashboard : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ContactManId MEMBER ContactManId)
public:
    explicit Tfrm_InviteToDashboard(QWidget* Owner = nullptr);
    ~Tfrm_InviteToDashboard() override;

    std::unique_ptr<Ui::Tfrm_InviteToDashboard> ui;
    int ContactManId = 0;
    ado::Query* ADOQuery_LOGIN_PASS = nullptr;   // the person's login, name, e-mail; whether a password is set

public Q_SLOTS:
    void FormShow();
    bool btnSaveClick();
    void btnInviteClick();
    void dbPassPropertiesButtonClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void OpenAccount();
    QString Text(const char* Field);
};

extern Tfrm_InviteToDashboard* frm_InviteToDashboard;
