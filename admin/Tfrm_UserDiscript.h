#pragma once
// "ПОЛЬЗОВАТЕЛЬ": the card of one user: personal data, log-in name, a new password,
// group, department, KPI profile and SIP line. Only an administrator of users opens it.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_UserDiscript; }
namespace ado { class DataSet; class Query; }

class Tfrm_UserDiscript : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ManagerId MEMBER ManagerId)
    Q_PROPERTY(QObject* UsersQuery READ usersQuery WRITE setUsersQuery)
public:
    explicit Tfrm_UserDiscript(QWidget* Owner = nullptr);
    ~Tfrm_UserDiscript() override;

    std::unique_ptr<Ui::Tfrm_UserDiscript> ui;
    int ManagerId = 0;                        // the user shown (also the parameter of ADOQuery_SELECT)
    ado::DataSet* UsersQuery = nullptr;       // the caller's users list, reopened on the user after a save
    ado::Query* ADOQuery_SELECT = nullptr;    // the user's row: named columns only, no password
    ado::Query* ADOQuery_SIP = nullptr;       // the SIP account of the chosen line

    QObject* usersQuery() const;
    void setUsersQuery(QObject* Query);

    // writes the card; false (and said why) when nothing was written
    bool Save();

public Q_SLOTS:
    void FormShow();
    void ButtonSaveClick();        // "Сохранить и закрыть"
    void ButtonSipLinesClick();    // "Линия (Acount VoIP)"
    void SipTextChanged(const QString& Text);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

private:
    void ReadLookups();
    void Modified();
    bool m_loading = false;
    bool m_refused = false;
    bool m_saved = false;
};

extern Tfrm_UserDiscript* frm_UserDiscript;
