#pragma once
// "Информация о SIP-аккаунте": every column of one SIP account. The passwords are never
// read back: their editors start empty with a hint when one is stored, and what is typed
// goes to the server's function; an empty editor keeps the stored password.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui { class Tfrm_SIPAccount; }
namespace ado { class DataSet; class Query; }

class Tfrm_SIPAccount : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int AccountId MEMBER AccountId)
public:
    explicit Tfrm_SIPAccount(QWidget* Owner = nullptr);
    ~Tfrm_SIPAccount() override;

    std::unique_ptr<Ui::Tfrm_SIPAccount> ui;
    int AccountId = 0;
    ado::Query* ADOQuery_SELECT_SIP_CHANEL = nullptr;   // the account's row (no secrets)
    // the public STUN servers offered, the first one the default
    static const QStringList StunHosts;

public Q_SLOTS:
    void FormShow();
    void btnSaveClick();
    void btnDefaultStunClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ShowRow();
    void Edited();
    void BeforePost(ado::DataSet& Row);
    bool m_loading = false;
    bool m_passwordSet = false;
    bool m_proxyPasswordSet = false;
};

extern Tfrm_SIPAccount* frm_SIPAccount;
