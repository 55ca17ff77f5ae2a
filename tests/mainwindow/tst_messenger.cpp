// The messenger of the main window against a real PostgreSQL: a message written by
// one user (a second program, its own connection) reaching another user's poll, the
// incoming, outgoing and unread lists, the author's delete, the reply, the state
// history and the state edited in the list, and the commands that open the messenger.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/AlertWindow.h"
#include "views/menu/MenuBox.h"
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace {

const QString Password = QStringLiteral("Пароль-1");
const QString ColleaguePassword = QStringLiteral("Пароль-2");
const QString OnlyAuthor = QStringLiteral("Удалить запись может только автор сообщения.");

// The texts of the messages the messenger's list shows, in its order.
QStringList shownTexts(Tfrm_MainWindow* mw)
{
    grid::TableView* view = mw->dxDBGrid_notepadDBBandedTableView1;
    ado::Query* list = mw->ADOQuery_SELECT_LIST_NOTEPAD;
    QStringList out;
    for (int row = 0; row < view->rowCount(); ++row)
        out << list->value(view->recordOfRow(row), list->fieldIndex(QStringLiteral("TEXT_MESSAGE"))).toString();
    return out;
}

QList<int> shownIds(Tfrm_MainWindow* mw)
{
    grid::TableView* view = mw->dxDBGrid_notepadDBBandedTableView1;
    ado::Query* list = mw->ADOQuery_SELECT_LIST_NOTEPAD;
    QList<int> out;
    for (int row = 0; row < view->rowCount(); ++row)
        out << list->value(view->recordOfRow(row), list->fieldIndex(QStringLiteral("ID_NOTEPAD_TXT"))).toInt();
    return out;
}

// The second program: the colleague logs in on a connection of his own, writes to the
// recipient through the new-message window and lists his outgoing messages of today,
// one text a line on the standard output ("OUT:<text>").
int sendAsColleague()
{
    ado::ConnectionSettings s;
    s.host = qEnvironmentVariable("TAVRIN_SEND_HOST");
    s.port = qEnvironmentVariableIntValue("TAVRIN_SEND_PORT");
    s.database = qEnvironmentVariable("TAVRIN_SEND_DATABASE");
    s.user = qEnvironmentVariable("TAVRIN_SEND_USER");
    s.password = qEnvironmentVariable("TAVRIN_SEND_PASSWORD");
    TMessageScript script;
    testcore::createGlobalDataModule();
    testcore::beginScriptedTest(script);
    testmain::createConnectionKey();
    Tfrm_MainWindow* mw = testmain::newLoggedInWindows(s, QStringLiteral("colleague"), ColleaguePassword);
    int rc = 0;
    if (frm_ConectWindow->CurrentUserId != 20) {
        std::fprintf(stderr, "the colleague could not log in\n");
        rc = 2;
    } else {
        {
            Tfrm_NewTxtNotePad window(nullptr);
            window.ChooseRecipients = false;
            window.RecipientName = qEnvironmentVariable("TAVRIN_SEND_TO");
            window.FormShow();
            window.Memo_notepad()->setPlainText(qEnvironmentVariable("TAVRIN_SEND_TEXT"));
            window.ToolButton2Click();
        }
        mw->suiButton5Click();
        mw->URLLabel_OUTClick();
        for (const QString& text : shownTexts(mw))
            std::printf("OUT:%s\n", text.toUtf8().constData());
    }
    for (const auto& said : script.said)
        std::fprintf(stderr, "said: %s\n", said.text.toUtf8().constData());
    testmain::deleteWindows(mw);
    InstallMessageScript(nullptr);
    testcore::deleteGlobalDataModule();
    return rc;
}

} // namespace

class TestMessenger : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    ado::Query* list() const { return mw->ADOQuery_SELECT_LIST_NOTEPAD; }
    grid::BandedTableView* view() const { return mw->dxDBGrid_notepadDBBandedTableView1; }
    // a message: id, recipient, author, text, state, days before today
    void message(int id, int to, int from, const QString& text, int state, int daysAgo = 0)
    {
        exec(QStringLiteral("INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, "
                            "DATA_TXT, TIME_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE, ID_TIP_LOCAL_MESSAGE) VALUES "
                            "(%1, %2, %3, '%4', CAST(GETDATE() AS date) - %6, GETDATE(), %5, 1)")
                 .arg(id).arg(to).arg(from).arg(text).arg(state).arg(daysAgo));
    }
    int history(int id) { return scalar(QStringLiteral("SELECT count(*) FROM LIST_HISTORY_NOTEPAD WHERE "
                                                       "ID_NOTEPAD_TXT = %1").arg(id)).toInt(); }
    int stateOf(int id) { return scalar(QStringLiteral("SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT "
                                                       "WHERE ID_NOTEPAD_TXT = %1").arg(id)).toInt(); }
    bool locate(int id)
    {
        const bool found = list()->locate(QStringLiteral("ID_NOTEPAD_TXT"), id);
        QCoreApplication::processEvents();
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 20, QStringLiteral("colleague"), ColleaguePassword);
        testmain::addGroupRights(db.database);
        // the states' colours: read green, new red (stored as 0xBBGGRR)
        exec("UPDATE LIST_PRIZNAK_NOTEPAD_MESSAGE SET COLOR_SCHLURER = CASE ID_PRIZNAK_NOTEPAD_MESSAGE "
             "WHEN 1 THEN 49152 ELSE 255 END");
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows(db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        mw->resize(1280, 860);
        mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(mw));
        QTRY_VERIFY(!frm_ConectWindow->isVisible());
    }
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        exec("DELETE FROM LIST_NOTEPAD_TXT");
        exec("DELETE FROM LIST_HISTORY_NOTEPAD");
        list()->close();
        ui()->URLLabel_OUT->setEnabled(true);
        mw->URLLabel_INClick();
        ui()->cxPageControlNotepad->setCurrentWidget(ui()->cxTabSheet8);
        ui()->DockPanel_Community->show();
        mw->AlertMsg->closeAll();
        mw->UnreadMessageCount = 0;
    }
    void cleanup() { InstallMessageScript(nullptr); }

    // Two users on one server, each with his connection: the colleague writes, the
    // user's next poll tick shows the counter, the tray picture and the alert; the user
    // reads it (state 1, the reading time, one history row, none more on a second
    // look); it is in the colleague's outgoing and the user's incoming messages.
    void twoUsersOnePoll()
    {
        QTimer* poll = mw->Timer_new_message_notpad_today;
        QCOMPARE(poll->interval(), 12000);
        QMetaObject::invokeMethod(poll, "timeout");
        QCOMPARE(ui()->ButtonInMessage->text(), QStringLiteral("0"));
        QVERIFY(mw->AlertMsg->windows().isEmpty());

        const QString text = QStringLiteral("Коллеге: отчёт готов, жду правок до пятницы");
        QProcess colleague;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVRIN_SEND_HOST", db.host);
        env.insert("TAVRIN_SEND_PORT", QString::number(db.port));
        env.insert("TAVRIN_SEND_DATABASE", db.database);
        env.insert("TAVRIN_SEND_USER", db.user);
        env.insert("TAVRIN_SEND_PASSWORD", db.password);
        env.insert("TAVRIN_SEND_TO", QStringLiteral("Пользователь 10"));
        env.insert("TAVRIN_SEND_TEXT", text);
        colleague.setProcessEnvironment(env);
        colleague.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--send-as-colleague")});
        QVERIFY(colleague.waitForFinished(120000));
        const QString out = QString::fromUtf8(colleague.readAllStandardOutput());
        QVERIFY2(colleague.exitCode() == 0, qPrintable(QString::fromUtf8(colleague.readAllStandardError())));
        // the colleague's outgoing messages of today hold it
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringList{QStringLiteral("OUT:") + text});

        QMetaObject::invokeMethod(poll, "timeout");
        QCOMPARE(ui()->ButtonInMessage->text(), QStringLiteral("1"));
        QCOMPARE(mw->TrayIconIndex, 1);
        QVERIFY(mw->Timer_new_message_icon->isActive());
        QCOMPARE(mw->AlertMsg->windows().size(), 1);
        views::AlertWindow* alert = mw->AlertMsg->windows().first();
        QCOMPARE(alert->caption(), QStringLiteral("Вам сообщение"));
        QCOMPARE(alert->lines(), (QStringList{QStringLiteral("От: Пользователь 20"), text}));
        mw->AlertMsg->closeAll();

        // the user looks at today's incoming messages: the list stands on the message,
        // unread until the user opens it with a click
        mw->suiButton5Click();
        QCOMPARE(shownTexts(mw), QStringList{text});
        const int id = scalar("SELECT max(ID_NOTEPAD_TXT) FROM LIST_NOTEPAD_TXT").toInt();
        QCOMPARE(stateOf(id), 2);
        Q_EMIT view()->cellClicked(list()->recNo(), nullptr);
        QCOMPARE(stateOf(id), 1);
        QVERIFY(!scalar(QStringLiteral("SELECT DATE_READ FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = %1").arg(id)).isNull());
        QCOMPARE(history(id), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_HISTORY_NOTEPAD WHERE "
                                       "ID_NOTEPAD_TXT = %1").arg(id)).toInt(), 1);
        QCOMPARE(ui()->Memo_notepad->toPlainText(), text);
        QTest::qWait(50);   // the dock laid out at its size
        testenv::grabTo(ui()->DockPanel_Community, QStringLiteral("messenger_list.png"));
        ui()->cxPageControlNotepad->setCurrentWidget(ui()->cxTabSheet9);
        QCOMPARE(ui()->Memo_history->toPlainText().count(QLatin1Char('\n')), 0);
        QVERIFY(ui()->Memo_history->toPlainText().endsWith(QStringLiteral(" Прочитано")));
        QTest::qWait(50);
        testenv::grabTo(ui()->DockPanel_Community, QStringLiteral("messenger_history.png"));
        // a second look adds nothing
        mw->dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged();
        mw->suiButton5Click();
        QCOMPARE(history(id), 1);
        // not among the user's outgoing ones
        mw->URLLabel_OUTClick();
        QVERIFY(shownTexts(mw).isEmpty());
        QMetaObject::invokeMethod(poll, "timeout");
        QCOMPARE(ui()->ButtonInMessage->text(), QStringLiteral("0"));
        QCOMPARE(mw->TrayIconIndex, 0);
    }

    // The counter and the tray picture follow the unread count: 21 above 20.
    void pollCounter_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("picture");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("seven") << 7 << 7;
        QTest::newRow("twenty") << 20 << 20;
        QTest::newRow("twenty-one") << 21 << 21;
        QTest::newRow("twenty-five") << 25 << 21;
    }
    void pollCounter()
    {
        QFETCH(int, unread);
        QFETCH(int, picture);
        // unread messages of any day count; read ones and other users' do not
        exec(QStringLiteral("INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, "
                            "ID_PRIZNAK_NOTEPAD_MESSAGE) SELECT 10, 20, 'm' || g, CAST(GETDATE() AS date) - (g %% 3), 2 "
                            "FROM generate_series(1, %1) g").arg(unread).replace("%%", "%"));
        exec("INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, "
             "ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES (10, 20, 'read', GETDATE(), 1), (20, 10, 'theirs', GETDATE(), 2)");
        mw->Timer_new_message_notpad_todayTimer();
        QCOMPARE(ui()->ButtonInMessage->text(), QString::number(unread));
        QCOMPARE(mw->TrayIconIndex, picture);
        QCOMPARE(mw->Timer_new_message_icon->isActive(), unread > 0);
    }

    // "Входящие" and "Исходящие" show the messages to and from the user, with their
    // band caption and the chosen one framed; "Не прочитанные" lists the unread
    // messages to the user of any date, with "Исходящие" disabled until "Показать".
    void incomingOutgoingUnread()
    {
        message(1, 10, 20, "входящее новое", 2);
        message(2, 20, 10, "исходящее", 2);
        message(3, 10, 10, "себе", 1);
        message(4, 10, 20, "старое непрочитанное", 2, 700);
        message(5, 10, 20, "старое прочитанное", 1, 700);
        message(6, 20, 10, "чужое", 2, 700);
        message(7, 10, 20, "месяц назад", 2, 30);
        mw->suiButton5Click();
        QCOMPARE(shownIds(mw), (QList<int>{1, 3}));
        QCOMPARE(view()->bandCaption(0), QStringLiteral("Входящие"));
        const QColor highlight = mw->palette().color(QPalette::Highlight);
        QCOMPARE(ui()->URLLabel_IN->property("borderColor").value<QColor>(), highlight);
        QCOMPARE(ui()->URLLabel_OUT->property("borderColor").value<QColor>(), QColor(0xc0, 0xc0, 0xc0));
        ui()->URLLabel_OUT->click();
        QCOMPARE(shownIds(mw), (QList<int>{2, 3}));
        QCOMPARE(view()->bandCaption(0), QStringLiteral("Исходящие"));
        QCOMPARE(ui()->URLLabel_OUT->property("borderColor").value<QColor>(), highlight);
        QCOMPARE(ui()->URLLabel_IN->property("borderColor").value<QColor>(), QColor(0xc0, 0xc0, 0xc0));
        // the outgoing filter chosen before does not hide the unread ones (message 1, which
        // today's list stood on without the user opening it, is still among them)
        QCOMPARE(stateOf(1), 2);
        ui()->suiButton7->click();
        QCOMPARE(shownIds(mw), (QList<int>{1, 4, 7}));
        QVERIFY(!ui()->URLLabel_OUT->isEnabled());
        QCOMPARE(view()->bandCaption(0), QStringLiteral("Входящие"));
        ui()->suiButton4->click();
        QVERIFY(ui()->URLLabel_OUT->isEnabled());
        QCOMPARE(view()->bandCaption(0), QStringLiteral("Входящие"));
    }

    // "Не прочитанные" is offered after a period's list while the user has unread
    // messages older than the period's first day; never after the unread list itself.
    void unreadOffered_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("period");
        QTest::addColumn<bool>("offered");
        QTest::newRow("old unread") << "(1, 10, 20, 2, 3)" << true << true;
        QTest::newRow("old but read") << "(1, 10, 20, 1, 3)" << true << false;
        QTest::newRow("unread of today only") << "(1, 10, 20, 2, 0)" << true << false;
        QTest::newRow("another user's old unread") << "(1, 20, 10, 2, 3)" << true << false;
        QTest::newRow("the unread list itself") << "(1, 10, 20, 2, 3)" << false << false;
    }
    void unreadOffered()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, period);
        QFETCH(bool, offered);
        exec("INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, ID_PRIZNAK_NOTEPAD_MESSAGE, "
             "DATA_TXT) SELECT id, m, s, st, CAST(GETDATE() AS date) - d FROM (VALUES " + fixture
             + ") v(id, m, s, st, d)");
        ui()->suiButton7->setVisible(!offered);
        if (period)
            mw->suiButton5Click();
        else
            mw->ToolButton71Click();
        QCOMPARE(!ui()->suiButton7->isHidden(), offered);
    }

    // Only the author deletes, and only after "Удалить запись?"; the refusal comes
    // before any question. The list is read again and stands on the message after the
    // deleted one (after the last one, on the first). A message whose author is
    // another user on the server is never deleted, whatever the list still shows.
    void deleteMessage_data()
    {
        QTest::addColumn<int>("selected");      // 0 = no message selected
        QTest::addColumn<QString>("how");       // "button", "key", "command"
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("serverAuthor");   // an UPDATE run after the list was read, or ""
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<int>("standsOn");
        QTest::addColumn<QStringList>("said");
        const QString ask = QStringLiteral("Удалить запись?");
        QTest::newRow("another author's") << 2 << "command" << true << "" << QList<int>{1, 2, 3} << 2
                                           << QStringList{OnlyAuthor};
        QTest::newRow("author, yes") << 1 << "command" << true << "" << QList<int>{2, 3} << 2 << QStringList{ask};
        QTest::newRow("author, yes, by the button") << 1 << "button" << true << "" << QList<int>{2, 3} << 2
                                                    << QStringList{ask};
        QTest::newRow("author, yes, by the key") << 1 << "key" << true << "" << QList<int>{2, 3} << 2
                                                 << QStringList{ask};
        QTest::newRow("author, no") << 1 << "command" << false << "" << QList<int>{1, 2, 3} << 1 << QStringList{ask};
        QTest::newRow("the last one") << 3 << "command" << true << "" << QList<int>{1, 2} << 1 << QStringList{ask};
        QTest::newRow("author changed on the server")
            << 1 << "command" << true << "UPDATE LIST_NOTEPAD_TXT SET ID_MANAGER_SEND = 20 WHERE ID_NOTEPAD_TXT = 1"
            << QList<int>{1, 2, 3} << 2 << QStringList{ask};
        QTest::newRow("nothing selected") << 0 << "command" << true << "" << QList<int>{} << 0
                                          << QStringList{OnlyAuthor};
    }
    void deleteMessage()
    {
        QFETCH(int, selected);
        QFETCH(QString, how);
        QFETCH(bool, answer);
        QFETCH(QString, serverAuthor);
        QFETCH(QList<int>, left);
        QFETCH(int, standsOn);
        QFETCH(QStringList, said);
        if (selected > 0) {
            message(1, 10, 10, "моё первое", 1);
            message(2, 10, 20, "от коллеги", 1);
            message(3, 10, 10, "моё последнее", 1);
        }
        mw->suiButton5Click();
        if (selected > 0)
            QVERIFY(locate(selected));
        if (!serverAuthor.isEmpty())
            exec(serverAuthor);
        script.answers = {answer};
        if (how == QLatin1String("key")) {
            view()->tableWidget()->setFocus();
            QTest::keyClick(view()->tableWidget(), Qt::Key_Delete);
        } else if (how == QLatin1String("button")) {
            grid::Column* remove = view()->columnByName(QStringLiteral("dxDBGrid_notepadDBBandedTableView1Delete"));
            QVERIFY(remove->visible());
            remove->editor().onButtonClick(nullptr, 0);
        } else {
            mw->DeleteMessengerMessage();
        }
        QCOMPARE(script.texts(), said);
        QList<int> stored;
        for (const QString& id : scalar("SELECT string_agg(ID_NOTEPAD_TXT::text, ',' ORDER BY ID_NOTEPAD_TXT) FROM LIST_NOTEPAD_TXT")
                                     .toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            stored << id.toInt();
        QCOMPARE(stored, left);
        if (standsOn > 0)
            QCOMPARE(list()->fieldByName("ID_NOTEPAD_TXT").asInteger(), standsOn);
    }

    // "Ответить" writes to the author of the selected message, quoting it, and the
    // messenger stands on it after sending; with no message selected it says so and
    // opens nothing.
    void reply_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::newRow("empty list") << false;
        QTest::newRow("a message") << true;
    }
    void reply()
    {
        QFETCH(bool, withMessage);
        if (withMessage)
            message(7, 10, 20, "Строка один\nСтрока два", 1);
        mw->suiButton5Click();
        // any window that comes up is looked at and closed
        QString recipient, memo;
        bool choose = true, done = false;
        int replyTo = 0;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* window = qobject_cast<Tfrm_NewTxtNotePad*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            recipient = window->RecipientName;
            choose = window->ChooseRecipients;
            memo = window->Memo_notepad()->toPlainText();
            replyTo = window->ReplyToMessageId;
            done = true;
            window->reject();
        });
        watch.start();
        ui()->ToolButton81->click();
        watch.stop();
        if (!withMessage) {
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{"Не выбрано входящие сообщение."});
            QVERIFY(!done);
            return;
        }
        QVERIFY(done);
        QCOMPARE(recipient, QStringLiteral("Пользователь 20"));
        QVERIFY(!choose);
        QCOMPARE(memo, QStringLiteral("Вы писали:\nСтрока один\nСтрока два\nОтвет:"));
        QCOMPARE(replyTo, 7);
        QVERIFY(frm_NewTxtNotePad == nullptr);
    }

    // The history tab lists the states of the selected message, a line each: the day,
    // the month's name and the year, the time, the state; with no message selected it
    // says so.
    void history_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<QString>("lines");
        QTest::newRow("new, then read") << true
                                        << "5.март.2025 9:07 Новое\n6.март.2025 14:30 Прочитано";
        QTest::newRow("no message") << false << "";
    }
    void history()
    {
        QFETCH(bool, withMessage);
        QFETCH(QString, lines);
        if (withMessage) {
            message(8, 10, 20, "с историей", 1);
            exec("INSERT INTO LIST_HISTORY_NOTEPAD (ID_NOTEPAD_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE, DATA_STATUS, "
                 "TIME_STATUS) VALUES (8, 2, '2025-03-05', '1899-12-30 09:07:41'), "
                 "(8, 1, '2025-03-06', '1899-12-30 14:30:00'), (9, 1, '2025-03-06', '1899-12-30 14:31:00')");
        }
        mw->suiButton5Click();
        ui()->Memo_history->setPlainText(QStringLiteral("прежнее"));
        ui()->cxPageControlNotepad->setCurrentWidget(ui()->cxTabSheet9);
        QCOMPARE(ui()->Memo_history->toPlainText(), lines);
        QCOMPARE(script.texts(TMessageScript::Plain),
                 withMessage ? QStringList() : QStringList{QStringLiteral("Не выбрано сообщение...")});
    }

    // The "Статус" cell offers the states by name; the one chosen is written at once,
    // with the row's colour; a state the server refuses is said with the list's own text.
    void stateCell()
    {
        message(11, 10, 10, "себе", 2);
        mw->suiButton5Click();
        QVERIFY(locate(11));
        const QColor red(0xff, 0, 0), green(0, 0xc0, 0);
        grid::Column* state = view()->columnByFieldName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE"));
        grid::Column* colour = view()->columnByFieldName(QStringLiteral("COLOR_SCHLURER"));
        // the message to himself is read when he opens it
        QCOMPARE(stateOf(11), 2);
        Q_EMIT view()->cellClicked(list()->recNo(), nullptr);
        QCOMPARE(stateOf(11), 1);
        QCOMPARE(view()->displayText(list()->recNo(), state), QStringLiteral("Прочитано"));
        QCOMPARE(grid::colorOfValue(view()->value(list()->recNo(), colour)), green);
        auto choose = [&](const QString& text) {
            view()->setFocusedColumn(state);
            view()->showEditor();
            auto* editor = qobject_cast<QComboBox*>(view()->activeEditor());
            QVERIFY(editor);
            QCOMPARE(editor->currentText(), view()->displayText(list()->recNo(), state));
            const int index = editor->findText(text);
            QVERIFY(index >= 0);
            editor->setCurrentIndex(index);
            Q_EMIT editor->activated(index);
        };
        choose(QStringLiteral("Новое"));
        QCOMPARE(stateOf(11), 2);
        QCOMPARE(grid::colorOfValue(view()->value(list()->recNo(), colour)), red);
        QVERIFY(script.said.empty());

        exec("ALTER TABLE LIST_NOTEPAD_TXT ADD CONSTRAINT refused CHECK (ID_PRIZNAK_NOTEPAD_MESSAGE <> 1) NOT VALID");
        choose(QStringLiteral("Прочитано"));
        QTRY_COMPARE(script.texts(TMessageScript::Info).size(), 1);
        const QString said = script.texts(TMessageScript::Info).first();
        QVERIFY2(said.startsWith(QStringLiteral("Ошибка  сохранения: ")) && said.contains(QStringLiteral("refused")),
                 qPrintable(said));
        QCOMPARE(stateOf(11), 2);
        list()->cancel();
        exec("ALTER TABLE LIST_NOTEPAD_TXT DROP CONSTRAINT refused");
    }

    // A long message with line breaks, Cyrillic and markup shows whole and as typed,
    // in the list's memo and in the alert.
    void messageTextAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QString longText;
        for (int line = 0; longText.size() < 1500; ++line)
            longText += QStringLiteral("Строка %1: съешь же ещё этих мягких французских булок\n").arg(line);
        longText.truncate(1500);
        QTest::newRow("1500 characters") << longText;
        QTest::newRow("markup") << QStringLiteral("<b>жирный</b> &amp; <a href='x'>ссылка</a>");
    }
    void messageTextAsTyped()
    {
        QFETCH(QString, text);
        exec(QStringLiteral("INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, "
                            "DATA_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES (12, 10, 20, $t$%1$t$, "
                            "CAST(GETDATE() AS date), 2)").arg(text));
        mw->Timer_new_message_notpad_todayTimer();
        QCOMPARE(mw->AlertMsg->windows().size(), 1);
        auto* alertText = mw->AlertMsg->windows().first()->findChild<QLabel*>(QStringLiteral("AlertText"));
        QCOMPARE(alertText->textFormat(), Qt::PlainText);
        QCOMPARE(alertText->text(), QStringLiteral("От: Пользователь 20\n") + text);
        mw->suiButton5Click();
        QCOMPARE(ui()->Memo_notepad->toPlainText(), text);
    }

    // Every control that opens the messenger shows the dock on a list and folds the
    // left menu's captions.
    void openingCommands_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("СООБЩЕНИЯ") << "dxBarButton_open_new_message";
        QTest::newRow("counter") << "ButtonInMessage";
        QTest::newRow("message box") << "box_menu_message";
        QTest::newRow("its caption") << "box_caption_menu_message";
        QTest::newRow("its image") << "Button_menu_message";
        QTest::newRow("its caption's label") << "caption_menu_message";
    }
    void openingCommands()
    {
        QFETCH(QString, control);
        ui()->DockPanel_Community->close();
        ui()->LeftMenuPanelCaption->show();
        ui()->suiButton7->hide();
        if (auto* action = mw->findChild<QAction*>(control)) {
            QCOMPARE(action->text(), QStringLiteral("СООБЩЕНИЯ"));
            QVERIFY(!action->associatedObjects().isEmpty());
            action->trigger();
        } else if (auto* button = mw->findChild<QAbstractButton*>(control)) {
            button->click();
        } else {
            auto* label = mw->findChild<QLabel*>(control);
            QVERIFY(label);
            QTest::mouseClick(label, Qt::LeftButton);
        }
        QVERIFY(ui()->DockPanel_Community->isVisible());
        QVERIFY(ui()->LeftMenuPanelCaption->isHidden());
        QVERIFY(list()->active());
    }

    // The message tab shown with no list lists today's messages; the today button sets
    // both dates to today first; Insert in the list writes a new message to anyone.
    void todayAndInsert()
    {
        ui()->DockPanel_Community->close();
        ui()->DateEdit_notpad1->setDate(QDate(2020, 1, 1));
        ui()->DateEdit_notpad2->setDate(QDate(2020, 1, 2));
        ui()->DockPanel_Community->show();
        QVERIFY(list()->active());
        QCOMPARE(ui()->DateEdit_notpad1->date(), QDate::currentDate());
        QCOMPARE(ui()->DateEdit_notpad2->date(), QDate::currentDate());

        bool choose = false, done = false;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_NewTxtNotePad*>(w) != nullptr; },
                                [&](QWidget* w) { choose = static_cast<Tfrm_NewTxtNotePad*>(w)->ChooseRecipients; },
                                done);
        view()->tableWidget()->setFocus();
        QTest::keyClick(view()->tableWidget(), Qt::Key_Insert);
        QTRY_VERIFY2(done, qPrintable(script.texts(TMessageScript::Plain).join(" | ")));
        QVERIFY(choose);
    }

    // "Обновить" reads today's messages again and stays on the one it stood on.
    void refreshToday()
    {
        message(21, 10, 20, "первое", 1);
        message(22, 10, 20, "второе", 1);
        mw->Timer_new_message_notpad_todayTimer();
        ado::Query* today = mw->ADOQuery_new_message_notpad_today;
        QVERIFY(today->locate(QStringLiteral("ID_NOTEPAD_TXT"), 21));
        message(23, 10, 20, "третье", 1);
        ui()->ToolButton283->click();
        QCOMPARE(today->recordCount(), 3);
        QCOMPARE(today->fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger(), 21);
    }
};

int main(int argc, char** argv)
{
    testenv::useOffscreenScreens({{"wide", 0, 0, 1920, 1080}});
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--send-as-colleague") == 0)
        return sendAsColleague();
    TestMessenger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messenger.moc"
