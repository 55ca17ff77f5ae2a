// Internal messages and the due-task reminder: the sending functions, the
// new-message window and the reminder window, against a real PostgreSQL server,
// with a stand-in for the main window that records what it is asked to do.
#include "CoreFixtures.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "Sendmessagetools.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MessageTimeContact.h"
#include "Tfrm_NewTxtNotePad.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MessageTimeContact.h"
#include "ui_Tfrm_NewTxtNotePad.h"
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <memory>
#include <optional>

namespace {

// the users of the fixture; the sender is the logged-in user
constexpr int Sender = 101;
// The three enabled rows that initTestCase inserts, in the order in which the window's user list
// is expected to show them. The fourth row, 'Уволенный', has ENABLED 'False' and must stay out of
// the lists. A change to either place needs the same change in the other.
const QStringList EnabledUsers = {QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидоров")};

// The main window as the windows under test see it: user look-up by name, the
// message history written to its table, and every other call recorded.
class RecordingLink : public TMainWindowLink {
public:
    // One call of either reload method. Both append to the same list, so a test can check the
    // total number of reloads and then tell by afterSending which method was called.
    struct Reload {
        QString sql;
        bool usePeriod;
        int messageId;
        bool afterSending = false;   // the reload that marks no message read
    };
    // In order of the calls. The list starts empty in each test, because init makes a new link.
    QList<Reload> reloads;
    QList<QPair<int, int>> histories;   // (message, state)
    QList<int> intervals;
    QList<int> shownTasks;
    // Not owned. It points to a data source on the stack of the running test, and stays null in
    // tests that need no due tasks.
    ado::DataSource* dueTasks = nullptr;

    // The connection events need no answer here: the tests look at the windows and at the stored
    // rows.
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}

    void ReloadMessengerList(const QString& Sql, bool UsePeriod, int MessageId) override
    {
        // The fourth member is left out and so takes its default, false, which marks this as an
        // ordinary reload.
        reloads.append({Sql, UsePeriod, MessageId});
    }
    void ReloadMessengerAfterSending(int MessageId) override
    {
        // This call brings no list query of its own, so the record is filled from the two getters
        // below. A test can then compare it with MessengerListSql() without repeating the text.
        reloads.append({MessengerListSql(), MessengerListUsesPeriod(), MessageId, true});
    }
    QString MessengerListSql() const override { return QStringLiteral("SELECT * FROM LIST_NOTEPAD_TXT"); }
    bool MessengerListUsesPeriod() const override { return true; }
    // Answers 0 when the name matches no row. The query neither looks at ENABLED nor sorts, so for
    // a name held by two users the result is whichever row the server returns first.
    int LookupUserIdByName(const QString& Name) override
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME = :MANAGER_NAME"));
        q.paramByName(QStringLiteral("MANAGER_NAME")).setValue(Name);
        q.open();
        return q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
    }
    void AddMessageStateHistory(int MessageId, int StateId) override
    {
        // Recorded before the insert, so the call is on the list even if the statement then
        // throws.
        histories.append({MessageId, StateId});
        ado::Command c(DataModule1->ADOConnection1);
        c.setCommandText(QStringLiteral(
            "INSERT INTO LIST_HISTORY_NOTEPAD (ID_NOTEPAD_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE, DATA_STATUS, TIME_STATUS) "
            "VALUES (:ID_NOTEPAD_TXT, :ID_PRIZNAK_NOTEPAD_MESSAGE, :DATA_STATUS, :TIME_STATUS)"));
        c.paramByName(QStringLiteral("ID_NOTEPAD_TXT")).setValue(MessageId);
        c.paramByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).setValue(StateId);
        // Day and time go to separate columns: the date is sent at midnight, and the time of day
        // is converted by MessageTimeOfDay.
        c.paramByName(QStringLiteral("DATA_STATUS")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        c.paramByName(QStringLiteral("TIME_STATUS")).setValue(MessageTimeOfDay(QTime::currentTime()));
        c.execute();
    }
    ado::DataSource* DueTaskDataSource() override { return dueTasks; }
    void SetDueTaskReminderInterval(int Milliseconds) override { intervals.append(Milliseconds); }
    void ShowDueTask(int ContactId) override { shownTasks.append(ContactId); }
};

// one stored message as the tests read it back
struct StoredMessage {
    // The zero defaults are also what a test sees where a column really holds 0, such as a message
    // without a project.
    int id = 0;
    int recipient = 0;
    int sender = 0;
    QString text;
    // How this is filled depends on the sender: SendUserMessage stores midnight of the day, while
    // the new-message window stores the full moment of sending.
    QDateTime date;
    // A time of day carried on the zero date, 1899-12-30, so 10:30 is read back as 1899-12-30
    // 10:30.
    QDateTime time;
    int type = 0;
    // 2 marks a new, unread message.
    int status = 0;
    int project = 0;
};

// Reads the whole table in key order. Tests that compare the n-th row with the n-th recipient rely
// on keys that grow in the order of insertion, and tests that expect one row rely on init having
// emptied the table.
QList<StoredMessage> storedMessages()
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral(
        "SELECT ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT, "
        "ID_TIP_LOCAL_MESSAGE, ID_PRIZNAK_NOTEPAD_MESSAGE, ID_LIST_PROJECT_COMPANY "
        "FROM LIST_NOTEPAD_TXT ORDER BY ID_NOTEPAD_TXT"));
    q.open();
    QList<StoredMessage> out;
    // With no rows eof() holds at once and the list comes back empty, which is how the tests check
    // that nothing was stored.
    for (q.first(); !q.eof(); q.next()) {
        StoredMessage m;
        m.id = q.fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger();
        m.recipient = q.fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
        m.sender = q.fieldByName(QStringLiteral("ID_MANAGER_SEND")).asInteger();
        m.text = q.fieldByName(QStringLiteral("TEXT_MESSAGE")).asString();
        m.date = q.fieldByName(QStringLiteral("DATA_TXT")).asDateTime();
        m.time = q.fieldByName(QStringLiteral("TIME_TXT")).asDateTime();
        m.type = q.fieldByName(QStringLiteral("ID_TIP_LOCAL_MESSAGE")).asInteger();
        m.status = q.fieldByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).asInteger();
        m.project = q.fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
        out << m;
    }
    return out;
}

// the workstation's clock, to the millisecond the values are sent with
QDateTime nowMs()
{
    return QDateTime::currentDateTime();
}

// The texts from top to bottom, so comparing the result checks the order of the names as well as
// their presence.
QStringList itemsOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Makes the one entry with exactly this text the current item, which is what the pick and return
// buttons act on.
void selectItem(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    // QVERIFY returns from this helper, not from the test that called it. On a missing or doubled
    // name the failure is recorded, nothing is selected, and the calling test goes on.
    QVERIFY(found.size() == 1);
    list->setCurrentItem(found.first());
}

} // namespace

// Qt Test runs initTestCase once, then init, the test and cleanup for each data row, then
// cleanupTestCase. The database, the data module and the logged-in user are shared by the whole
// run; the link, the message script and the message tables start afresh for each row. A test that
// alters the schema or the users therefore has to put them back itself.
class TestMessageWindows : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Owned by the fixture: made in init, deleted in cleanup, and reachable by the windows through
    // the global MainWindowLink in between.
    RecordingLink* link = nullptr;
    int taskTypeId = 0;   // a second message type, "Задание"

    // a new-message window shown the way callers show it (not modally here)
    std::unique_ptr<Tfrm_NewTxtNotePad> newMessageWindow(bool chooseRecipients, const QString& recipient = {})
    {
        // The global and the unique_ptr hold the same window; the pointer returned to the test
        // owns it and deletes it at the end of the test. A second call in one test moves the
        // global to the newer window.
        frm_NewTxtNotePad = new Tfrm_NewTxtNotePad(nullptr);
        std::unique_ptr<Tfrm_NewTxtNotePad> window(frm_NewTxtNotePad);
        // The fields have to be set before show(), because showing the window is what fills the
        // two lists from them.
        window->ChooseRecipients = chooseRecipients;
        window->RecipientName = recipient;
        window->show();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ado::registerDecimalType();
        const ado::ConnectionSettings database = testdb::freshDatabase();
        // The users get fixed keys so that tests can name them as 101 to 103. The message type
        // gets its key from the server, which is why it is read back below.
        testdb::execAsOwner(database.database, QStringLiteral(
            "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES "
            "(101, 'Иванов', 'ivanov', 'True'), (102, 'Петров', 'petrov', 'True'), "
            "(103, 'Сидоров', 'sidorov', 'True'), (104, 'Уволенный', 'old', 'False');"
            "INSERT INTO LIST_TIP_NOTEPAD_MESSAGE (NAME_LOCAL_MESSAGE) VALUES ('Задание');"));
        DataModule1 = new TDataModule1(nullptr);
        DataModule1->ADOConnection1->setSettings(database);
        DataModule1->ADOConnection1->open();
        // Message types are told apart by key in the stored rows, so tests need the number that
        // the server gave to 'Задание'.
        taskTypeId = testdb::scalar(DataModule1->ADOConnection1, QStringLiteral(
            "SELECT ID_TIP_LOCAL_MESSAGE FROM LIST_TIP_NOTEPAD_MESSAGE WHERE NAME_LOCAL_MESSAGE = 'Задание'")).toInt();
        // Type 1 is the general notice. If 'Задание' had that key too, a window that ignored the
        // chosen type would still pass.
        QVERIFY(taskTypeId > 1);
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        // The program and the database must agree on the user: this sets the sender that the
        // sending functions use, and the log-in below sets the one that the server accepts.
        frm_ConectWindow->CurrentUserId = Sender;
        // the database stores messages only in the name of the user the connection serves
        testdb::logInAs(DataModule1->ADOConnection1, Sender);
    }
    void cleanupTestCase()
    {
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Installs the script that collects the messages shown to the user, so that no test waits
        // at a dialog and each starts with nothing said.
        testcore::beginScriptedTest(script);
        // Tests count all rows of the table, so rows left by an earlier test would break them. The
        // history is emptied too, as the link writes real rows there.
        testdb::exec(DataModule1->ADOConnection1,
                     QStringLiteral("DELETE FROM LIST_NOTEPAD_TXT; DELETE FROM LIST_HISTORY_NOTEPAD;"));
        link = new RecordingLink;
        // Set before the test body runs, since the windows reach the main window through this
        // global.
        MainWindowLink = link;
    }
    void cleanup()
    {
        // The script and the link are uninstalled before the link is deleted, so no global is left
        // pointing to a destroyed object.
        InstallMessageScript(nullptr);
        MainWindowLink = nullptr;
        delete link;
        link = nullptr;
    }

    // --- the sending functions ---

    void sendRefused_data()
    {
        // Zero and negative keys are refused alike. The row with both faults, recipient 0 and a
        // blank text, expects the recipient message and so fixes the order of the two checks.
        QTest::addColumn<int>("recipient");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        const QString noRecipient = QStringLiteral("Ошибка отправки сообщения. Не задан получатель.");
        const QString noText = QStringLiteral("Ошибка отправки сообщения. Не задан текст сообщения.");
        QTest::newRow("recipient 0") << 0 << "Текст" << noRecipient;
        QTest::newRow("negative recipient") << -3 << "Текст" << noRecipient;
        QTest::newRow("recipient checked before the text") << 0 << "   " << noRecipient;
        // Tabs and line breaks count as blank too. Compare the first row of sendStores, where
        // blanks around a real text are kept.
        QTest::newRow("blanks only") << 102 << " \t  \n " << noText;
        QTest::newRow("empty text") << 102 << "" << noText;
    }
    void sendRefused()
    {
        QFETCH(int, recipient);
        QFETCH(QString, text);
        QFETCH(QString, said);
        // -1 is the answer for a message that was not stored; a stored one gives its key.
        QCOMPARE(SendUserMessage(recipient, text), -1);
        // Exactly one message, so a refusal for the recipient is not followed by a second one for
        // the text.
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{said});
        QVERIFY(script.texts(TMessageScript::Plain).isEmpty());
        QVERIFY(storedMessages().isEmpty());
    }

    void sendStores_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("recipient");
        QTest::addColumn<int>("sender");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("project");
        QTest::addColumn<QString>("text");
        // SendUserMessage always sends type 1, status 2 (new), no project, from the current user
        QTest::newRow("notice keeps leading and trailing blanks")
            << "plain" << 102 << Sender << 1 << 2 << 0 << "   Вам передан контрагент  ";
        QTest::newRow("notice of several lines") << "plain" << 103 << Sender << 1 << 2 << 0 << "строка 1\nстрока 2";
        QTest::newRow("notice to oneself") << "plain" << Sender << Sender << 1 << 2 << 0 << "себе";
        // Type 7, status 1 and project 55 differ from each other and from what SendUserMessage
        // uses, so two arguments passed in the wrong order would show in the stored row.
        QTest::newRow("typed") << "typed" << 102 << Sender << 7 << 1 << 55 << "с проектом";
        QTest::newRow("typed, a general notice") << "typed" << 103 << Sender << 1 << 2 << 0 << "от Иванова";
    }
    void sendStores()
    {
        QFETCH(QString, function);
        QFETCH(int, recipient);
        QFETCH(int, sender);
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(int, project);
        QFETCH(QString, text);
        // The two clock readings enclose the call, and the stored time must lie between them.
        const QDateTime before = nowMs();
        int id = -1;
        if (function == "plain")
            id = SendUserMessage(recipient, text);
        else
            id = SendUserMessageTyped(recipient, type, status, project, text);
        const QDateTime after = nowMs();
        // A successful send says nothing to the user, neither as information nor as a warning.
        QVERIFY(script.said.empty());
        const QList<StoredMessage> stored = storedMessages();
        QCOMPARE(stored.size(), 1);
        const StoredMessage& m = stored.first();
        // The value returned is the key of the new row, not a mere success flag.
        QCOMPARE(id, m.id);
        QCOMPARE(m.recipient, recipient);
        QCOMPARE(m.sender, sender);
        QCOMPARE(m.text, text);
        QCOMPARE(m.type, type);
        QCOMPARE(m.status, status);
        QCOMPARE(m.project, project);
        // the workstation's date with no time part, and its time of day on the zero date
        QCOMPARE(m.date, QDateTime(after.date(), QTime(0, 0)));
        QCOMPARE(m.time.date(), QDate(1899, 12, 30));
        // If midnight falls during the call, before might be 23:59:59.999 and after 00:00:00.005,
        // and no time of day lies between those two. The check is then left out.
        if (before.date() == after.date())
            QVERIFY(m.time.time() >= before.time() && m.time.time() <= after.time());
        // the shared component is left closed
        QVERIFY(!ADOStoredProc_AddMessage()->active());
        // The component belongs to the data module, not to a window or to the caller, so it lives
        // as long as the connection it uses.
        QCOMPARE(ADOStoredProc_AddMessage()->parent(), DataModule1);
    }

    void databaseErrorIsShown()
    {
        // Renaming the table makes the insert fail on the server while the connection stays good.
        // It takes the owner's rights, as the tests' own connection serves an ordinary user.
        testdb::execAsOwner(DataModule1->ADOConnection1->settings().database,
                     QStringLiteral("ALTER TABLE LIST_NOTEPAD_TXT RENAME TO LIST_NOTEPAD_TXT_AWAY"));
        // The result is kept and checked only after the table has its name back. A failing
        // QCOMPARE returns at once, and checking earlier would leave the later tests without the
        // table.
        const int id = SendUserMessage(102, QStringLiteral("не дойдёт"));
        testdb::execAsOwner(DataModule1->ADOConnection1->settings().database,
                     QStringLiteral("ALTER TABLE LIST_NOTEPAD_TXT_AWAY RENAME TO LIST_NOTEPAD_TXT"));
        QCOMPARE(id, -1);
        // the caller goes on, and the user learns that the notice was not sent, and why
        const QStringList info = script.texts(TMessageScript::Info);
        // One message for one failure. Its second part must come from the server, which names the
        // table in lower case because PostgreSQL folds unquoted names.
        QCOMPARE(info.size(), 1);
        QVERIFY2(info.first().startsWith(QStringLiteral("Ошибка отправки сообщения. "))
                     && info.first().contains(QStringLiteral("list_notepad_txt")),
                 qPrintable(info.first()));
        script.said.clear();
        // the next message goes through as usual
        QVERIFY(SendUserMessage(102, QStringLiteral("дойдёт")) > 0);
        // One row in all: the failed call left nothing behind and was not repeated along with the
        // second.
        QCOMPARE(storedMessages().size(), 1);
    }

    // --- the new-message window ---

    void recipientLists_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("recipients");
        // A preset name has no effect when the user is to choose: Петров stays among the users and
        // the recipients start empty.
        QTest::newRow("choose among all enabled users") << true << "Петров" << EnabledUsers << QStringList();
        // In a reply the preset name moves from one list to the other, so no user appears in both.
        QTest::newRow("reply: the sender alone among the recipients")
            << false << "Петров" << QStringList{"Иванов", "Сидоров"} << QStringList{"Петров"};
    }
    void recipientLists()
    {
        QFETCH(bool, choose);
        QFETCH(QString, preset);
        QFETCH(QStringList, users);
        QFETCH(QStringList, recipients);
        auto window = newMessageWindow(choose, preset);
        QCOMPARE(window->windowTitle(), QStringLiteral("Сообщение"));
        QCOMPARE(itemsOf(window->ui->ListBox_1), users);
        QCOMPARE(itemsOf(window->ui->ListBox_2), recipients);
        // every type listed, the first one chosen
        QComboBox* types = window->ui->ComboBox_tip_message;
        // The general type that the database already has and 'Задание' from initTestCase.
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(1), QStringLiteral("Задание"));
        QCOMPARE(types->currentText(), QStringLiteral("Общее"));
        QCOMPARE(window->Label_limit->text(), QStringLiteral("Не более 1500 знаков:"));
        if (!choose)
            testenv::grabTo(window.get(), "new_message_window.png");
    }

    void movingNames()
    {
        auto window = newMessageWindow(true);
        QListWidget* users = window->ui->ListBox_1;
        QListWidget* recipients = window->ui->ListBox_2;
        // nothing selected: nothing moves
        users->setCurrentItem(nullptr);
        // Without a current item the button must do nothing, rather than add a blank recipient or
        // take the first user.
        window->ToolButton1Click();
        QVERIFY(recipients->count() == 0);
        selectItem(users, "Сидоров");
        window->ToolButton1Click();
        selectItem(users, "Иванов");
        window->ToolButton1Click();
        // Names are added at the end, so the recipients stand in the order of choosing, not in
        // that of the users' list.
        QCOMPARE(itemsOf(recipients), QStringList({"Сидоров", "Иванов"}));
        QCOMPARE(itemsOf(users), QStringList{"Петров"});
        // back to the end of the users' list
        selectItem(recipients, "Сидоров");
        window->ToolButton3Click();
        // Сидоров comes after Петров because he was returned last; the list is not sorted again.
        QCOMPARE(itemsOf(users), QStringList({"Петров", "Сидоров"}));
        // Moves all remaining users at once, behind Иванов, who is already there: Петров and
        // Сидоров follow in their present order.
        window->ToolButton4Click();
        QCOMPARE(itemsOf(recipients), QStringList({"Иванов", "Петров", "Сидоров"}));
        QVERIFY(users->count() == 0);
        // The reverse of the button before: all recipients go back and their list is empty.
        window->ToolButton5Click();
        QCOMPARE(itemsOf(users), QStringList({"Иванов", "Петров", "Сидоров"}));
        QVERIFY(recipients->count() == 0);
        // a double click picks the name too
        const auto petrov = users->findItems("Петров", Qt::MatchExactly).first();
        // The rectangle is in viewport coordinates, which is why the mouse events below go to the
        // viewport and not to the list widget.
        const QPoint at = users->visualItemRect(petrov).center();
        // A real double click begins with a single one, which makes the name current before the
        // double click picks it.
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(users->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(itemsOf(recipients), QStringList{"Петров"});
    }

    void sendToEachRecipient_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("ids");
        // The keys are given in the order of the names, since the rows are expected in the order
        // of the recipients.
        QTest::newRow("two recipients, two rows") << QStringList{"Петров", "Сидоров"} << QList<int>{102, 103};
        QTest::newRow("to oneself: stored unread like any message") << QStringList{"Иванов"} << QList<int>{Sender};
    }
    void sendToEachRecipient()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, ids);
        // The first name comes in as the reply's preset and the rest are picked by button, so both
        // ways into the recipient list are used. With one name mid(1) is empty and the loop does
        // nothing.
        auto window = newMessageWindow(false, names.first());
        for (const QString& name : names.mid(1)) {
            selectItem(window->ui->ListBox_1, name);
            window->ToolButton1Click();
        }
        // 77 and 555 are told apart by where they arrive: the project goes into each stored row,
        // the message replied to goes into the reload call.
        window->ProjectId = 77;
        window->ReplyToMessageId = 555;
        window->ui->ComboBox_tip_message->setCurrentText(QStringLiteral("Задание"));
        window->Memo_notepad()->setPlainText(QStringLiteral("  Вы писали:\nсрок завтра"));
        const QDateTime before = nowMs();
        // The send button. Everything below follows from this one click.
        window->ToolButton2Click();
        const QDateTime after = nowMs();

        const QList<StoredMessage> stored = storedMessages();
        // One row for each recipient, not one row shared by all.
        QCOMPARE(stored.size(), ids.size());
        for (int i = 0; i < stored.size(); ++i) {
            const StoredMessage& m = stored[i];
            QCOMPARE(m.recipient, ids[i]);
            QCOMPARE(m.sender, Sender);
            // The leading blanks and the line break are stored as typed.
            QCOMPARE(m.text, QStringLiteral("  Вы писали:\nсрок завтра"));
            QCOMPARE(m.type, taskTypeId);
            QCOMPARE(m.status, 2);
            QCOMPARE(m.project, 77);
            // the date of sending carries its time here
            QVERIFY(m.date >= before && m.date <= after);
            // Both columns come from one moment: a date of 2026-03-05 10:30:15 needs a time of
            // 1899-12-30 10:30:15.
            QCOMPARE(m.time, QDateTime(QDate(1899, 12, 30), m.date.time()));
            // The clock is read once for the whole sending, so all copies of a message bear the
            // same moment, down to the fraction of a second.
            QCOMPARE(m.date, stored.first().date);
        }
        // One reload after all rows are written, however many recipients there were.
        QCOMPARE(link->reloads.size(), 1);
        QCOMPARE(link->reloads.first().sql, link->MessengerListSql());
        QVERIFY(link->reloads.first().usePeriod);
        QCOMPARE(link->reloads.first().messageId, 555);
        // the reload after sending reads no message on the user's behalf
        QVERIFY(link->reloads.first().afterSending);
        QVERIFY(link->histories.isEmpty());
        // A successful send hides the window. The tests of refused sending check the opposite.
        QVERIFY(!window->isVisible());
        QVERIFY(script.said.empty());
    }

    // A name among the recipients that names no user (renamed or removed since the list
    // was filled) sends nothing at all: no message is stored for user 0.
    void recipientWhoIsNoUser()
    {
        // The preset name is listed as a recipient even though no such user exists; the window
        // finds out when it sends.
        auto window = newMessageWindow(false, QStringLiteral("Никто"));
        // A valid recipient is added so that the test can tell "nothing sent" from "the unknown
        // one skipped": Петров must get no message either.
        selectItem(window->ui->ListBox_1, "Петров");
        window->ToolButton1Click();
        window->Memo_notepad()->setPlainText(QStringLiteral("текст"));
        window->ToolButton2Click();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Сообщение не отправлено: пользователь «Никто» не найден.")});
        QVERIFY(storedMessages().isEmpty());
        QVERIFY(link->reloads.isEmpty());
        // Still open, so the user can correct the recipients without typing the text again.
        QVERIFY(window->isVisible());
    }

    // Every entry carries its user's key: a recipient renamed, or two users of one name,
    // still get their own message; a preset recipient may be given by key.
    void recipientsGoByKey()
    {
        auto window = newMessageWindow(true);
        selectItem(window->ui->ListBox_1, "Петров");
        window->ToolButton1Click();
        selectItem(window->ui->ListBox_1, "Сидоров");
        window->ToolButton1Click();
        // meanwhile Петров is renamed and another user takes the name "Сидоров"
        testdb::execAsOwner(DataModule1->ADOConnection1->settings().database, QStringLiteral(
            "UPDATE MANAGERS SET MANAGER_NAME = 'Петров-Водкин' WHERE ID_MANAGER = 102; "
            "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (105, 'Сидоров', 'sid2', 'True')"));
        // The entries were picked before the change and still show the old names.
        window->Memo_notepad()->setPlainText(QStringLiteral("по ключу"));
        window->ToolButton2Click();
        // The users are restored before any check, because a failing check would return and leave
        // the changed names to the later tests.
        testdb::execAsOwner(DataModule1->ADOConnection1->settings().database, QStringLiteral(
            "DELETE FROM MANAGERS WHERE ID_MANAGER = 105; "
            "UPDATE MANAGERS SET MANAGER_NAME = 'Петров' WHERE ID_MANAGER = 102"));
        QVERIFY(script.said.empty());
        QList<int> recipients;
        for (const StoredMessage& m : storedMessages())
            recipients << m.recipient;
        // Looked up by name, Петров would not be found and Сидоров could be either 103 or 105. By
        // key the rows go to 102 and 103, the users who were picked.
        QCOMPARE(recipients, (QList<int>{102, 103}));

        // preset by key: listed under the user's name, and not among those to choose
        auto reply = newMessageWindow(false);
        // The helper has already shown the window without a recipient. Hiding and showing it again
        // makes it fill the lists anew, now with the key in place.
        reply->RecipientId = 103;
        reply->hide();
        reply->show();
        QCOMPARE(reply->ui->ListBox_2->count(), 1);
        QCOMPARE(reply->ui->ListBox_2->item(0)->text(), QStringLiteral("Сидоров"));
        QVERIFY(reply->ui->ListBox_1->findItems(QStringLiteral("Сидоров"), Qt::MatchExactly).isEmpty());
    }

    // The procedure itself stores no message to or from a key that names no user.
    void procedureRefusesUnknownUsers_data()
    {
        QTest::addColumn<int>("recipient");
        QTest::addColumn<int>("sender");
        QTest::addColumn<QString>("said");
        // The expected text names the role and the refused key, so a message that blamed the wrong
        // side would fail.
        QTest::newRow("unknown recipient") << 999 << Sender << "получатель (999)";
        QTest::newRow("unknown sender") << 102 << 998 << "отправитель (998)";
        QTest::newRow("no sender") << 102 << 0 << "отправитель (0)";
    }
    void procedureRefusesUnknownUsers()
    {
        QFETCH(int, recipient);
        QFETCH(int, sender);
        QFETCH(QString, said);
        // Calls the procedure directly, past the checks of the sending functions and the window,
        // so that the refusal seen here is the server's own.
        ado::StoredProc proc(DataModule1->ADOConnection1);
        proc.setProcedureName(QStringLiteral("ADD_LIST_NOTEPAD_TXT"));
        proc.paramByName(QStringLiteral("ID_MANAGER")).setValue(recipient);
        proc.paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(sender);
        proc.paramByName(QStringLiteral("TEXT_MESSAGE")).setValue(QStringLiteral("никому"));
        // The other values are valid, which leaves the unknown key as the one reason to refuse.
        proc.paramByName(QStringLiteral("ID_TIP_LOCAL_MESSAGE")).setValue(1);
        proc.paramByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).setValue(2);
        proc.paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(0);
        try {
            proc.execProc();
            QFAIL("the procedure stored a message for a key that names no user");
        } catch (const ado::Error& e) {
            // The exception carries the server's text, which must contain the role and the key.
            QVERIFY2(e.message().contains(said), qPrintable(e.message()));
        }
        QVERIFY(storedMessages().isEmpty());
        // the notice function says it and goes on
        if (sender == Sender) {
            // SendUserMessage takes the sender from the current user, so it can repeat just the
            // row with an unknown recipient. Key 999 is positive and passes the function's own
            // check; the refusal comes from the database and ends as a message and -1, not as an
            // exception.
            QCOMPARE(SendUserMessage(recipient, QStringLiteral("никому")), -1);
            QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
            QVERIFY(script.texts(TMessageScript::Info).first().contains(said));
            QVERIFY(storedMessages().isEmpty());
        }
    }

    // Callers of other subsystems open the window through its hook, with its fields.
    void openedThroughTheHook()
    {
        // Registers the window under its class name, which lets the next line create it from a
        // string alone.
        tasks::InstallMessageWindows();
        TModalWindow window(QStringLiteral("Tfrm_NewTxtNotePad"), true);
        window.Set("ChooseRecipients", false).Set("RecipientId", 102).Set("ProjectId", 9);
        // The global must name the window that the hook made, as other code reaches the open
        // window through it.
        QCOMPARE(frm_NewTxtNotePad, window.Window());
        auto* w = qobject_cast<Tfrm_NewTxtNotePad*>(window.Window());
        QVERIFY(w);
        QVERIFY(!w->ChooseRecipients);
        QCOMPARE(w->RecipientId, 102);
        QCOMPARE(w->ProjectId, 9);
        // Callers may also fetch a control by its object name, so the memo has to keep the name
        // "Memo_notepad".
        QVERIFY(window.Component<QPlainTextEdit>(QStringLiteral("Memo_notepad")));
        // Removed so that the registration does not carry over into the tests that follow.
        RemoveWindowHook(QStringLiteral("Tfrm_NewTxtNotePad"));
    }

    void messageType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("known");
        // The type is found by its name without regard to case. A text that matches no type does
        // not stop the message; it is stored with type 0.
        QTest::newRow("listed type") << "Задание" << true;
        QTest::newRow("another case") << "ЗАДАНИЕ" << true;
        QTest::newRow("typed type that matches none") << "Срочное" << false;
        QTest::newRow("empty box") << "" << false;
    }
    void messageType()
    {
        QFETCH(QString, typed);
        QFETCH(bool, known);
        auto window = newMessageWindow(false, QStringLiteral("Петров"));
        // The box takes free text, so setCurrentText puts in even a text that is not in its list.
        // The last two rows depend on this: otherwise the first type would stay chosen.
        window->ui->ComboBox_tip_message->setCurrentText(typed);
        window->Memo_notepad()->setPlainText(QStringLiteral("текст"));
        window->ToolButton2Click();
        const QList<StoredMessage> stored = storedMessages();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().type, known ? taskTypeId : 0);
    }

    void textLength()
    {
        auto window = newMessageWindow(false, QStringLiteral("Петров"));
        QPlainTextEdit* memo = window->Memo_notepad();
        // Exactly at the limit, which is still allowed. Cyrillic letters show that characters are
        // counted and not bytes, as 1500 of them take 3000 bytes in UTF-8.
        memo->setPlainText(QString(1500, QChar(u'ж')));
        QCOMPARE(window->Label_length->text(), QStringLiteral("1500"));
        QVERIFY(script.said.empty());
        // the 1501st character warns and the count stays; the text is not cut
        memo->setFocus();
        // setPlainText leaves the cursor at the start. The new character has to go to the end,
        // where the Backspace further down will remove it.
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_X);
        QCOMPARE(memo->toPlainText().size(), 1501);
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral(" STOP ! сообщение больше чем 1500 знаков .. ")});
        // The label keeps the last permitted count instead of showing 1501.
        QCOMPARE(window->Label_length->text(), QStringLiteral("1500"));
        // such a text is refused whole, and the window stays for the user to shorten it
        script.said.clear();
        window->ToolButton2Click();
        // Refusing to send has its own wording, different from the warning while typing, and
        // appears once.
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Сообщение не отправлено: текст больше чем 1500 знаков.")});
        QVERIFY(storedMessages().isEmpty());
        QVERIFY(link->reloads.isEmpty());
        QVERIFY(window->isVisible());
        script.said.clear();
        // Removes the extra letter, which brings the text back to 1500 characters and makes it
        // acceptable again.
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(window->Label_length->text(), QStringLiteral("1500"));
        window->ToolButton2Click();
        QVERIFY(script.said.empty());
        const QList<StoredMessage> stored = storedMessages();
        QCOMPARE(stored.size(), 1);
        // All 1500 characters come back from the server, so nothing on the way shortens a text of
        // the permitted length.
        QCOMPARE(stored.first().text, QString(1500, QChar(u'ж')));
    }

    // Nobody among the recipients, whether the window was opened to choose or as a reply
    // with no one to reply to: no blank entry stands in the list, nothing is stored, and
    // the window stays open with the reason.
    void noRecipient_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("new message, nobody chosen") << true;
        QTest::newRow("reply preset with no name") << false;
    }
    void noRecipient()
    {
        QFETCH(bool, choose);
        auto window = newMessageWindow(choose, QString());
        // With an empty preset no user is taken out of the list, so all three remain to choose
        // from in the reply as well.
        QCOMPARE(itemsOf(window->ui->ListBox_1), EnabledUsers);
        QCOMPARE(window->ui->ListBox_2->count(), 0);
        window->Memo_notepad()->setPlainText(QStringLiteral("заметка"));
        window->ToolButton2Click();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("ВНИМАНИЕ Вами не выбран получатель сообщения. Выберите получателя в списке "
                                            "«Полный список пользователей» и нажмите «Выбрать»; сообщение не отправлено.")});
        // The user is told and not asked: there is no offer to send the message in some other way.
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QVERIFY(storedMessages().isEmpty());
        QVERIFY(link->reloads.isEmpty());
        QVERIFY(link->histories.isEmpty());
        QVERIFY(window->isVisible());
        // The typed text survives the refusal.
        QCOMPARE(window->Memo_notepad()->toPlainText(), QStringLiteral("заметка"));
    }

    void databaseErrorReachesCaller()
    {
        // Петров is first and Сидоров second, so the constraint lets the first row through and
        // stops the second.
        auto window = newMessageWindow(false, QStringLiteral("Петров"));
        selectItem(window->ui->ListBox_1, "Сидоров");
        window->ToolButton1Click();
        window->Memo_notepad()->setPlainText(QStringLiteral("текст"));
        // the second recipient's row cannot be written
        testdb::execAsOwner(DataModule1->ADOConnection1->settings().database, QStringLiteral(
            "ALTER TABLE LIST_NOTEPAD_TXT ADD CONSTRAINT no_103 CHECK (ID_MANAGER <> 103)"));
        // Unlike SendUserMessage, which turns a database error into a message and -1, the window
        // lets the exception out to its caller.
        QVERIFY_THROWS_EXCEPTION(std::exception, window->ToolButton2Click());
        testdb::execAsOwner(DataModule1->ADOConnection1->settings().database,
                     QStringLiteral("ALTER TABLE LIST_NOTEPAD_TXT DROP CONSTRAINT no_103"));
        // the messages are stored all or none: none, and the window stays for another try
        QVERIFY(storedMessages().isEmpty());
        QVERIFY(link->reloads.isEmpty());
        QVERIFY(window->isVisible());
    }

    // Writes of several rows with the server refusing one of them: nothing is stored,
    // and sending again once the server accepts stores each row once.
    void multiRowWritesAreWhole_data()
    {
        QTest::addColumn<QString>("refusal");   // a constraint that refuses one row
        QTest::addColumn<int>("messages");      // stored by the second try
        QTest::newRow("several recipients, the second refused")
            << "ALTER TABLE LIST_NOTEPAD_TXT ADD CONSTRAINT refused CHECK (ID_MANAGER <> 103)" << 2;
        QTest::newRow("several recipients, the first refused")
            << "ALTER TABLE LIST_NOTEPAD_TXT ADD CONSTRAINT refused CHECK (ID_MANAGER <> 102)" << 2;
    }
    void multiRowWritesAreWhole()
    {
        QFETCH(QString, refusal);
        QFETCH(int, messages);
        const QString database = DataModule1->ADOConnection1->settings().database;
        // Counts the rows in the table itself, so it would also notice history written past the
        // link.
        auto historyRows = [] {
            return testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT count(*) FROM LIST_HISTORY_NOTEPAD"))
                .toInt();
        };
        const int historiesBefore = historyRows();
        auto window = newMessageWindow(false, QStringLiteral("Петров"));
        selectItem(window->ui->ListBox_1, "Сидоров");
        window->ToolButton1Click();
        window->Memo_notepad()->setPlainText(QStringLiteral("всем сразу"));
        testdb::execAsOwner(database, refusal);
        // How the error is reported is checked in databaseErrorReachesCaller. Here the state that
        // it leaves behind matters.
        try {
            window->ToolButton2Click();
        } catch (const std::exception&) {
            // the window's caller shows it
        }
        QVERIFY(storedMessages().isEmpty());
        QCOMPARE(historyRows(), historiesBefore);
        QVERIFY(window->isVisible());

        // The third word of the statement, counted from 0: "ALTER", "TABLE", "LIST_NOTEPAD_TXT".
        // New data rows must keep this shape and name their constraint "refused", or it will not
        // be dropped.
        const QString table = refusal.section(' ', 2, 2);
        testdb::execAsOwner(database, QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT refused").arg(table));
        // The same window with its recipients and text untouched, as when a user simply presses
        // the button again.
        window->ToolButton2Click();
        // Two rows and not three: had the first try kept the row that was accepted, it would be
        // counted here too.
        QCOMPARE(storedMessages().size(), messages);
        QCOMPARE(historyRows(), historiesBefore);
        QVERIFY(!window->isVisible());
    }

    void ctrlEnterSends_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        // The keypad's key has another code and brings its own modifier, so the test for Ctrl must
        // disregard KeypadModifier while still refusing Shift and Alt.
        QTest::newRow("Ctrl+Enter of the keypad") << int(Qt::Key_Enter)
                                                  << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
        QTest::newRow("Enter alone makes a new line") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Shift+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << false;
        QTest::newRow("Ctrl+Alt+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::AltModifier)
                                        << false;
    }
    void ctrlEnterSends()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, sends);
        auto window = newMessageWindow(false, QStringLiteral("Петров"));
        window->Memo_notepad()->setPlainText(QStringLiteral("текст"));
        // The key goes to the memo, where the user is typing, so the shortcut has to be caught
        // before the editor takes it as text.
        QTest::keyClick(window->Memo_notepad(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(storedMessages().size(), sends ? 1 : 0);
        // The window is hidden exactly when the message was sent.
        QCOMPARE(window->isVisible(), !sends);
    }

    // --- the reminder window ---

    void reminderInterval_data()
    {
        // The entries are texts, and the milliseconds must be worked out from them: "55 минут" is
        // 55 * 60000 = 3300000, and "12 Часов" is 12 * 3600000 = 43200000.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("ms");
        QTest::newRow("1 минута") << "1 минута" << 60000;
        QTest::newRow("5 минут") << "5 минут" << 300000;
        QTest::newRow("30 минут") << "30 минут" << 1800000;
        QTest::newRow("55 минут") << "55 минут" << 3300000;
        QTest::newRow("1 Час") << "1 Час" << 3600000;
        QTest::newRow("4 Часа") << "4 Часа" << 14400000;
        QTest::newRow("5 Часов") << "5 Часов" << 18000000;
        QTest::newRow("8 Часов") << "8 Часов" << 28800000;
        QTest::newRow("12 Часов") << "12 Часов" << 43200000;
    }
    void reminderInterval()
    {
        QFETCH(QString, entry);
        QFETCH(int, ms);
        Tfrm_MessageTimeContact window;
        QComboBox* box = window.ui->cxComboBox1;
        QCOMPARE(box->currentText(), QStringLiteral("1 минута"));
        // move away first so that the entry under test is a change
        box->setCurrentIndex(box->count() - 1);
        // Drops the interval reported by the move itself, so that just the change under test is
        // counted.
        link->intervals.clear();
        box->setCurrentText(entry);
        QCOMPARE(box->currentText(), entry);
        // The last entry is already current after the move, so choosing it changes nothing and
        // nothing is reported.
        if (entry == box->itemText(box->count() - 1))
            QVERIFY(link->intervals.isEmpty());
        else
            QCOMPARE(link->intervals, QList<int>{ms});
        QCOMPARE(Tfrm_MessageTimeContact::IntervalOf(entry), ms);
    }

    void reminderEntries()
    {
        const QStringList entries = Tfrm_MessageTimeContact::IntervalEntries();
        // Twelve entries of minutes (1, then 5 to 55 in steps of 5) and twelve of hours.
        QCOMPARE(entries.size(), 24);
        QCOMPARE(entries.mid(0, 3), QStringList({"1 минута", "5 минут", "10 минут"}));
        // Index 11 is the last entry in minutes and 12 the first in hours. The word changes with
        // the number: Час for 1, Часа for 2 to 4, Часов from 5.
        QCOMPARE(entries.mid(11, 6), QStringList({"55 минут", "1 Час", "2 Часа", "3 Часа", "4 Часа", "5 Часов"}));
        QCOMPARE(entries.last(), QStringLiteral("12 Часов"));
        // nothing chosen counts as a minute
        QCOMPARE(Tfrm_MessageTimeContact::IntervalOf(QString()), 60000);
    }

    void reminderListAndDoubleClick()
    {
        ado::Query dueTasks(DataModule1->ADOConnection1);
        // The rows are constants, so no tables are needed. The later task comes first, which makes
        // the grid's sorting visible.
        dueTasks.setSql(QStringLiteral(
            "SELECT * FROM (VALUES "
            "(1, 11, 'ООО Ромашка', 'Звонок', timestamp '2026-03-05 10:30'), "
            "(1, 12, 'ИП Лютиков', 'Встреча', timestamp '2026-03-05 09:15')) "
            "AS t(count_c, ID_CONTACT, company_name, DISCRIPTION_VID_CONTCT, data_contact)"));
        dueTasks.open();
        // Declared before the window, and so destroyed after it: the grid never holds a source
        // that has gone.
        ado::DataSource source(&dueTasks);
        link->dueTasks = &source;

        Tfrm_MessageTimeContact window;
        frm_MessageTimeContact = &window;
        QCOMPARE(window.windowTitle(), QStringLiteral(" Напоминание о времени выполнения задач"));
        window.resize(640, 300);
        window.show();
        grid::BandedTableView* view = window.dxDBGrid2DBBandedTableView1;
        QCOMPARE(view->dataSource(), &source);
        QCOMPARE(view->bandCaption(0), QStringLiteral("Список контактов "));
        QStringList captions;
        for (grid::Column* c : view->visibleColumns())
            captions << c->caption();
        // The field data_contact feeds two columns, one for the date and one for the time, while
        // count_c and ID_CONTACT are not shown. The captions are compared with their leading
        // blanks.
        QCOMPARE(captions, QStringList({"Тим задачи", "Контрагент", " Дата", " Время"}));
        QVERIFY(!view->editing());
        // sorted by the time, earliest first
        QCOMPARE(view->rowCount(), 2);
        grid::Column* date = view->columnByName("dxDBGrid2DBBandedTableView1data_contact");
        grid::Column* time = view->columnByName("dxDBGrid2DBBandedTableView1time_contact");
        // Rows on the screen and records of the query are numbered separately once the grid sorts.
        // Row 0 shows the 09:15 task, which is the query's second record.
        const int first = view->recordOfRow(0);
        QCOMPARE(view->displayText(first, time), QStringLiteral("09:15"));
        QCOMPARE(view->displayText(first, date), QStringLiteral("05.03.2026"));
        QCOMPARE(view->displayText(view->recordOfRow(1), time), QStringLiteral("10:30"));
        QVERIFY(!window.Label_empty->isVisible());
        QCoreApplication::processEvents();   // the columns fit the width once the window is laid out
        testenv::grabTo(&window, "due_task_reminder.png");

        // a double click on the first row shown (not the query's current row) shows that task on the
        // main window and hides the reminder
        QCOMPARE(dueTasks.fieldByName("ID_CONTACT").asInteger(), 11);
        QTableView* table = view->tableWidget();
        // Any cell of the first row would do; the coordinates are those of the table's viewport.
        const QRect cell = table->visualRect(table->model()->index(0, 1));
        QVERIFY(cell.isValid());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // Contact 12 is the 09:15 task in the first row. A window that asked the query for its
        // current row would report 11.
        QCOMPARE(link->shownTasks, QList<int>{12});
        QVERIFY(!window.isVisible());

        // shown again later, it keeps its choices
        window.ui->cxCheckBox1->setChecked(true);
        // The button hides the window without destroying it, which is why the tick is still there
        // at the next show.
        window.ui->cxButton1->click();
        window.show();
        QVERIFY(window.ui->cxCheckBox1->isChecked());
        QCOMPARE(view->rowCount(), 2);
        window.ui->cxButton1->click();
        QVERIFY(!window.isVisible());
        // The window is a local object, so the global must be cleared before it goes out of scope.
        frm_MessageTimeContact = nullptr;
    }

    void reminderWithoutTasks_data()
    {
        QTest::addColumn<bool>("withSource");
        // An empty result and a missing source must look the same to the user: no rows and the
        // label in their place.
        QTest::newRow("no rows") << true;
        QTest::newRow("no data source") << false;
    }
    void reminderWithoutTasks()
    {
        QFETCH(bool, withSource);
        ado::Query dueTasks(DataModule1->ADOConnection1);
        // WHERE false gives a result with all the columns the grid asks for, but with no rows.
        dueTasks.setSql(QStringLiteral("SELECT 1 AS count_c, 5 AS ID_CONTACT, 'x' AS company_name, "
                                       "'y' AS DISCRIPTION_VID_CONTCT, now()::timestamp AS data_contact WHERE false"));
        dueTasks.open();
        ado::DataSource source(&dueTasks);
        link->dueTasks = withSource ? &source : nullptr;
        Tfrm_MessageTimeContact window;
        window.show();
        QCOMPARE(window.dxDBGrid2DBBandedTableView1->rowCount(), 0);
        QVERIFY(window.Label_empty->isVisible());
        QCOMPARE(window.Label_empty->text(), QStringLiteral("<Нет контактов>"));
        QCoreApplication::processEvents();
        if (withSource)
            testenv::grabTo(&window, "due_task_reminder_empty.png");
        // There is no row to click, so the handler is called directly. It must not ask the main
        // window for a task, yet it still hides the reminder.
        window.dxDBGrid2DblClick();
        QVERIFY(link->shownTasks.isEmpty());
        QVERIFY(!window.isVisible());
    }

    void reminderFollowsReopen()
    {
        ado::Query dueTasks(DataModule1->ADOConnection1);
        // The result depends on the parameter: 0 gives no rows and a positive number gives one.
        // The cast tells the server the parameter's type, which it could not learn from a bare
        // value.
        dueTasks.setSql(QStringLiteral("SELECT 1 AS count_c, t.ID_CONTACT, 'x' AS company_name, "
                                       "'y' AS DISCRIPTION_VID_CONTCT, now()::timestamp AS data_contact "
                                       "FROM (SELECT CAST(:ID_MANAGER AS integer) AS ID_CONTACT) AS t "
                                       "WHERE t.ID_CONTACT > 0"));
        dueTasks.paramByName("ID_MANAGER").setValue(0);
        dueTasks.open();
        ado::DataSource source(&dueTasks);
        link->dueTasks = &source;
        Tfrm_MessageTimeContact window;
        window.show();
        QVERIFY(window.Label_empty->isVisible());
        // the main window reopens its query while the reminder is up
        dueTasks.close();
        // The same query object is closed and reopened and the window is not told; the grid and
        // the label have to follow through the data source.
        dueTasks.paramByName("ID_MANAGER").setValue(Sender);
        dueTasks.open();
        // Sender is 101 and passes the condition, so there is one row now and the label gives way
        // to it.
        QCOMPARE(window.dxDBGrid2DBBandedTableView1->rowCount(), 1);
        QVERIFY(!window.Label_empty->isVisible());
    }
};

// Provides main() with an application object, which the widgets need. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMessageWindows)
#include "tst_messagewindows.moc"
