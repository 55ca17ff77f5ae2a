#pragma once
// The contact person card: one person of a counterparty with the person's name,
// position, birthday, contact time and note, the person's own channels (phones,
// e-mails, Skype, ICQ, other channels), the person's tasks and the custom fields of
// contact persons. The person is editable exactly when the user may edit the
// counterparty; the mode is decided once, when the card is shown.
#include <QDate>
#include <QDialog>
#include <QTime>
#include <memory>
#include <vector>

namespace Ui { class Tfrm_ContactManDiscript; }
namespace ado { class Query; class StoredProc; class DataSet; }
namespace grid { class TableView; class CardView; }
class QAction;
class QToolButton;
class QToolBar;
class QPlainTextEdit;
class QLabel;

class Tfrm_ContactManDiscript : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ContactManId MEMBER ContactManId)
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(bool CardFlag MEMBER CardFlag)
public:
    explicit Tfrm_ContactManDiscript(QWidget* Owner = nullptr);
    ~Tfrm_ContactManDiscript() override;
    std::unique_ptr<Ui::Tfrm_ContactManDiscript> ui;

    int ContactManId = 0;   // the person shown and saved
    int CompanyId = 0;      // the counterparty whose edit right decides the mode
    bool CardFlag = false;  // opened from a counterparty card (kept for the openers; not used)
    bool Editable = false;  // decided on show

    // the person row (named columns), its custom fields, the channel lists and the tasks
    ado::Query* ADOQuery_CONTACT_MAN = nullptr;
    ado::Query* ADOQuery_ADD_FIELD = nullptr;
    ado::Query* ADOQuery_TELEPHONES = nullptr;
    ado::Query* ADOQuery_EMAIL = nullptr;
    ado::Query* ADOQuery_SKYPE = nullptr;
    ado::Query* ADOQuery_ICQ = nullptr;
    ado::Query* ADOQuery_ADD_COMMUNICATION = nullptr;
    ado::Query* ADOQuery_CONTACTS = nullptr;
    ado::Query* ADOQuery_TIP_TELEPHONES = nullptr;
    ado::Query* ADOQuery_VID_CONTACT = nullptr;
    ado::Query* ADOQuery_PRIZNAK_CONTACT = nullptr;
    ado::StoredProc* ADOStoredProc_UPDATE = nullptr;

    // One channel list: its dataset, grid view and commands.
    struct TChannel {
        QString Name;                 // phones, emails, skype, icq, other
        ado::Query* List = nullptr;
        grid::TableView* View = nullptr;
        QToolBar* Bar = nullptr;
        QToolButton* AddButton = nullptr;
        QAction* NewAction = nullptr;     // phones and e-mails: "Новый"
        QAction* PickAction = nullptr;    // phones and e-mails: "Выбрать из списка"
        QAction* SaveButton = nullptr;
        QAction* DeleteButton = nullptr;
        QAction* RefreshButton = nullptr;
        QAction* ExtraButton = nullptr;   // "Набрать" / "Написать"
    };
    TChannel* Channel(const QString& Name);
    grid::TableView* TasksView = nullptr;
    grid::CardView* AddFieldView = nullptr;
    QAction* TasksAdd = nullptr;
    QAction* TasksSave = nullptr;
    QAction* TasksRefresh = nullptr;
    QAction* TasksExcel = nullptr;
    QAction* AddFieldPost = nullptr;
    QPlainTextEdit* TaskGoal = nullptr;
    QPlainTextEdit* TaskResult = nullptr;
    QLabel* TaskPerson = nullptr;

    // the full name from its parts: trimmed parts joined by single blanks
    static QString BuildFullName(const QString& Surname, const QString& Name, const QString& Patronymic);
    // a stored birthday or contact time that means "none" ("", "0:00:00", "30.12.1899")
    static bool IsNoneText(const QString& Text);
    // the contact time as stored ("9:30:00"), whatever the workstation's locale
    static QString ContactTimeText(const QTime& Time);
    // a stored contact time read leniently ("9:30:00", "09:30", "9:30"); 0:00 when it is none
    // or does not read
    static QTime ParseContactTime(const QString& Text);
    // the "mailto:" address of a typed e-mail, the address encoded
    static QString MailtoTarget(const QString& Address);

    void RebuildFullName();
    void SaveClick();                       // "Сохранить и закрыть"
    bool SaveOwnFields();                   // the save without the close; false: said why
    Q_INVOKABLE void ReopenPhones();        // the pickers re-read the card's lists
    Q_INVOKABLE void ReopenEmails();
    void ChannelAdd(TChannel& C);
    void ChannelSave(TChannel& C);
    void ChannelDelete(TChannel& C);
    void ChannelRefresh(TChannel& C);
    void PickPhone();
    void PickEmail();
    void DialClick();
    void WriteClick();
    void PositionClick();
    void TasksAddClick();
    void TasksSaveClick();
    void TasksRefreshClick();
    // the own fields differ from what was loaded
    bool OwnFieldsChanged() const;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

private:
    void BuildChannels();
    void BuildTasksTab();
    void BuildAddFieldTab();
    void OpenAll();
    void ApplyMode();
    void LoadPerson();
    void NoteChanged();
    void TaskBeforePost(ado::DataSet& Tasks);
    void TaskAfterPost(ado::DataSet& Tasks);
    bool PostPending(QString& Error);
    QString TasksSql() const;
    QString LoadedSnapshot() const;
    std::vector<std::unique_ptr<TChannel>> m_channels;
    QString m_loaded;            // the own fields as loaded
    bool m_loading = false;
    bool m_saved = false;
    bool m_shownOnce = false;
    QVariant m_taskBefore;        // the task row as it was before an edit (reverted on refusal)
};

extern Tfrm_ContactManDiscript* frm_ContactManDiscript;
