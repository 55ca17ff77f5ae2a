#pragma once
// The header of an e-mail mailing: its date, name (the subject), note and template. The
// template is a message of the user's message store: a mailbox, one of its default
// folders, a message; only the message's id is stored.
#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_AddListSendingEmails; }
namespace ado { class StoredProc; }

class Tfrm_AddListSendingEmails : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Mode MEMBER Mode)
    Q_PROPERTY(int MailingId MEMBER MailingId)
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)
public:
    explicit Tfrm_AddListSendingEmails(QWidget* Owner = nullptr);
    ~Tfrm_AddListSendingEmails() override;

    std::unique_ptr<Ui::Tfrm_AddListSendingEmails> ui;
    int Mode = 1;                 // 1 a new mailing, 2 the mailing MailingId
    int MailingId = 0;
    QString MailboxFolder;        // the mailbox chosen in the list
    int MailboxNumber = 0;        // its number among the store's mailboxes, from 1
    QString StoreRoot;            // the message store the lists come from
    ado::StoredProc* ADOStoredProc_ADD = nullptr;
    ado::StoredProc* ADOStoredProc_UPDATE = nullptr;

    QDate Date() const;
    void SetDate(const QDate& Value);
    // the default-folder numbers a mailbox offers, in order (Drafts for the first only)
    static QList<int> FolderNumbers(int MailboxNumber);

public Q_SLOTS:
    void FormShow();
    void ShowMailBoxClick();
    void tvChange();
    void tv1Change();
    void ToolButton3Click();
    void ToolButton45Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool StoreReady() const;
};

extern Tfrm_AddListSendingEmails* frm_AddListSendingEmails;
