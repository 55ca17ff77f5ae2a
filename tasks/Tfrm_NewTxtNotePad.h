#pragma once
// The new-message window "Сообщение": the user picks recipients among the enabled
// users, a message type and writes the text; "Отправить" stores one message per
// recipient and reloads the main window's messenger.
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui { class Tfrm_NewTxtNotePad; }
namespace ado { class Query; class StoredProc; }
class QLabel;
class QPlainTextEdit;

class Tfrm_NewTxtNotePad : public QDialog {
    Q_OBJECT
    // the public fields, for callers that open the window through its hook
    Q_PROPERTY(bool ChooseRecipients MEMBER ChooseRecipients)
    Q_PROPERTY(QString RecipientName MEMBER RecipientName)
    Q_PROPERTY(int RecipientId MEMBER RecipientId)
    Q_PROPERTY(int ProjectId MEMBER ProjectId)
    Q_PROPERTY(int ReplyToMessageId MEMBER ReplyToMessageId)
public:
    explicit Tfrm_NewTxtNotePad(QWidget* Owner = nullptr);
    ~Tfrm_NewTxtNotePad() override;

    // --- set by the caller before the modal show ---
    bool ChooseRecipients = true;   // true: pick among all enabled users; false: RecipientName is preset
    QString RecipientName;          // MANAGER_NAME of the preset recipient
    int RecipientId = 0;            // ID_MANAGER of the preset recipient when the caller knows it (0: by the name)
    int ProjectId = 0;              // ID_LIST_PROJECT_COMPANY stored with the message, 0 = none
    int ReplyToMessageId = 0;       // the message the messenger stands on after sending

    // the message text; callers may prefill it
    QPlainTextEdit* Memo_notepad() const;

    // longest text that is sent
    static constexpr int MaxTextLength = 1500;

    // --- handlers ---
    void FormShow();
    void ToolButton1Click();   // "Выбрать": the selected user to the recipients
    void ToolButton3Click();   // "Отменить": the selected recipient back to the users
    void ToolButton4Click();   // "Всех": every user to the recipients
    void ToolButton5Click();   // "Всех": every recipient back to the users
    // "Отправить": one message per recipient, each addressed by the ID_MANAGER its entry
    // carries, all or none; with no recipient (or a preset one that names no user)
    // nothing is sent and the window stays open with a message; a database error
    // while storing reaches the caller, the window stays open
    void ToolButton2Click();
    void Memo_notepadChange();

    std::unique_ptr<Ui::Tfrm_NewTxtNotePad> ui;
    std::unique_ptr<ado::Query> ADOQuery_users;       // the enabled users
    std::unique_ptr<ado::Query> ADOQuery_tip_message; // all message types
    std::unique_ptr<ado::Query> ADOQuery_id_tip;      // a type's key by its name
    std::unique_ptr<ado::StoredProc> ADOStoredProc_AddMessage;
    QLabel* Label_limit = nullptr;    // "Не более 1500 знаков:"
    QLabel* Label_length = nullptr;   // the current length of the text

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int TypeIdOf(const QString& TypeName);
    // the key of the preset recipient: RecipientId, or the user of that name (0: none)
    int PresetRecipientId();
    // one message through ADD_LIST_NOTEPAD_TXT; returns its key
    int StoreMessage(int RecipientId, int SenderId, int TypeId, const QString& Text, const QDateTime& SentAt);
    void ReloadMessengerAndClose();
};

extern Tfrm_NewTxtNotePad* frm_NewTxtNotePad;

namespace tasks {
// installs the creation hooks of the message windows
void InstallMessageWindows();
}
