// The "ПОЧТА" and "ЗВОНКИ" tabs of both counterparty cards and the stored message's
// window against a real PostgreSQL: the calls of today with their durations and a total
// past a day, the recordings' refusals, the mailings of the counterparty, the stored
// messages' "Подробнее" on the active page, the viewer's question for another user's
// import and its stepping, and a picture of both tabs of both cards.
#include "CompanyCard.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SoftPhone.h"
#include "Tfrm_ViewTxtEmailMessage.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ViewTxtEmailMessage.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Shared by addUser and logInStill in initTestCase, so the account that is created is the one that
// can log in.
const QString Password = QStringLiteral("Пароль-1");
}

// The fixture is built once in initTestCase and shared by all the tests: one database, one
// logged-in main window, one script of message boxes. Tests open a card through withPage, copy
// what they need out of it, and compare after it has closed.
class TestCardMailCalls : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // The query and its data source are members, so they outlive the withPage call that made them.
    // The source holds only a raw pointer to the query.
    std::unique_ptr<ado::Query> list;
    std::unique_ptr<ado::DataSource> source;
    QTemporaryDir dir;

    // Needs db to be filled, so it can be called only after freshDatabase in initTestCase.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }

    // opens the card of counterparty Id on the page Name and runs Action in it
    bool withPage(int Id, const QString& Name, const std::function<void(TCompanyCard*)>& Action)
    {
        // A one-row query stands in for a list of counterparties: for Id 1 it is "SELECT 1 AS
        // ID_COMPANY", and the card is opened from that current row.
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(QStringLiteral("SELECT %1 AS ID_COMPANY").arg(Id));
        list->open();
        source = std::make_unique<ado::DataSource>(list.get());
        bool done = false;
        QTimer poll;
        poll.setInterval(10);
        // OpenCompanyCard does not return while the modal card is open, so the work inside the
        // card has to come from a timer started beforehand. A tick that finds no visible card as
        // the active modal window does nothing and leaves the next try to the tick 10 ms later.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* card = qobject_cast<TCompanyCard*>(QApplication::activeModalWidget());
            if (!card || !card->isVisible())
                return;
            // Stopped before Action, because Action may open further windows that run their own
            // event loop. A tick arriving there with the card active again would start Action a
            // second time.
            poll.stop();
            card->cxPageControl1->setCurrentWidget(card->findChild<QWidget*>(Name));
            Action(card);
            // Closes the card so that OpenCompanyCard can return. This is reached even when a
            // QVERIFY fails inside Action, since that macro returns only from the lambda it stands
            // in.
            card->reject();
            done = true;
        });
        poll.start();
        mw->OpenCompanyCard(source.get());
        // True means that the card appeared and Action was run, not that the checks inside Action
        // passed; a failed one is already recorded by QTest.
        return done;
    }
    // Collects the displayed texts of a column from the top row down, going from row to record
    // through the view. Comparisons therefore cover the order and the formatting the user sees,
    // not the raw field values.
    static QStringList column(grid::TableView* view, const char* field)
    {
        QStringList out;
        grid::Column* c = view->columnByFieldName(QLatin1String(field));
        for (int r = 0; r < view->rowCount(); ++r)
            out << view->displayText(view->recordOfRow(r), c);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The tests open and close windows one after another; without this, closing the last
        // visible one could end the application in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // A second user besides the logged-in 10. Message 12 below belongs to this one, which is
        // what makes the viewer ask its question.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Борис', 'boris', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, PUBLIC_COMPANY) VALUES "
             "(1, 'Ромашка', 10, 1, 'False'), (2, 'Иванов Иван', 10, 2, 'False')");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES "
             "(801, 1, 'Петров'), (802, 1, 'Сидоров')");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES "
             "(901, 'petrov@r.ru', 1, 801), (902, 'sidorov@r.ru', 1, 802), (903, 'ivanov@i.ru', 2, NULL)");
        exec("INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING, DATA_SENDING, ID_MANAGER_CREATOR, "
             "PRIM_SENDING) VALUES (50, 'Весенняя акция', '2026-03-02', 10, 'Скидки')");
        exec("INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL, STATUS_SEND_MAIL) VALUES "
             "(50, 901, 'True'), (50, 902, 'False')");
        // calls of today: 1h 2m 5s; 23h 57m 55s; no end; times before the call's date; no
        // number; at 23:30; tomorrow
        exec("INSERT INTO LIST_LOG_CALL (ID, DATE_CAL, TIME_START, TIME_FINAL, TEL_NUMBER, ID_COMPANY, PRIM, SAVE_FILE) VALUES "
             "(1, CURRENT_DATE + time '00:00:01', CURRENT_DATE + time '00:00:05', CURRENT_DATE + time '01:02:10', '101', 1, 'Исходящий', ''), "
             "(2, CURRENT_DATE + time '00:00:02', CURRENT_DATE + time '00:00:02', CURRENT_DATE + time '23:57:57', '102', 1, 'Входящий', '/нет/gone.wav'), "
             "(3, CURRENT_DATE + time '09:00', CURRENT_DATE + time '09:00', NULL, '103', 1, 'Входящий', NULL), "
             "(4, CURRENT_DATE + time '10:00', CURRENT_DATE + time '08:00', CURRENT_DATE + time '08:10', '104', 1, 'Входящий', NULL), "
             "(5, CURRENT_DATE + time '11:00', CURRENT_DATE + time '11:00', CURRENT_DATE + time '11:05', '', 1, 'Без номера', NULL), "
             "(6, CURRENT_DATE + time '23:30', NULL, NULL, '106', 1, 'Поздний', NULL), "
             "(7, CURRENT_DATE + 1 + time '10:00', NULL, NULL, '107', 1, 'Завтра', NULL)");
        exec("INSERT INTO LIST_MSOUTLOOK_MESSAGES_BODY (ID_LIST_MSOUTLOOK_MESSAGES_BODY, ITEM_BODY) VALUES "
             "(1, 'Тело первого'), (2, 'Тело второго'), (3, 'Тело отправленного')");
        // Direction 1 goes to the received page and 2 to the sent page, so the received list of
        // counterparty 2 has two rows, 11 and 12. All three messages belong to counterparty 2,
        // which leaves counterparty 1 with an empty list for legalMailTab.
        exec("INSERT INTO LIST_MSOUTLOOK_MESSAGES (ID_LIST_MSOUTLOOK_MESSAGES, ID_MANAGER, DIRECTION, ITEM_ENTRY_ID, "
             "ITEM_SUBJECT, ITEM_RECEIVED_TIME, ITEM_SENT_ON, ID_COMPANY, ID_EMAIL, ID_LIST_MSOUTLOOK_MESSAGES_BODY) VALUES "
             "(11, 10, 1, 'Ящик/Входящие/нет1', 'Первое', '2026-03-01 10:00', '2026-03-01 09:00', 2, 903, 1), "
             "(12, 11, 1, 'Ящик/Входящие/нет2', 'Второе', '2026-03-02 10:00', '2026-03-02 09:00', 2, 903, 2), "
             "(13, 10, 2, 'Ящик/Отправленные/нет3', 'Отправленное', NULL, '2026-03-03 09:00', 2, 903, 3)");
        counterparties::InstallCompanyCards();
        communications::InstallCommunicationWindows();
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
    }
    void cleanupTestCase()
    {
        // The query was made on the data module's connection, so it is released, and the windows
        // deleted, before the data module goes.
        list.reset();
        source.reset();
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    // QTest calls this before each test function and each data row. The tests compare complete
    // lists of messages, so nothing may remain from the run before.
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
    }

    // today's calls up to 23:59:59, none without a number; durations as clocks, empty where
    // a time is missing or wrong; the total past a day in hours
    void callsOfToday()
    {
        QStringList ids, durations;
        QString total, count;
        QVERIFY(withPage(1, QStringLiteral("cxTabSheet_calls"), [&](TCompanyCard* c) {
            grid::TableView* v = c->GridLogCallDBTableView1;
            ids = column(v, "ID");
            durations = column(v, "seconds");
            total = v->footerText(v->columnByFieldName(QStringLiteral("seconds")));
            count = v->footerText(v->columnByFieldName(QStringLiteral("PRIM")));
            testenv::grabTo(c, QStringLiteral("card_calls_yur.png"));
        }));
        // Call 5 is missing for its empty number and call 7 because it is tomorrow's; call 6 at
        // 23:30 still belongs to today.
        QCOMPARE(ids, (QStringList{"1", "2", "3", "4", "6"}));
        // Call 4 has ten minutes between its start and end, but starts at 08:00, before its own
        // date of 10:00, so its duration is empty like those of calls 3 and 6, which lack a time.
        QCOMPARE(durations, (QStringList{"01:02:05", "23:57:55", "", "", ""}));
        // 90000 s must read as 25 hours; a clock format that wraps at midnight would give
        // 01:00:00.
        QCOMPARE(total, QStringLiteral("25:00:00"));
        // The count takes in the three calls without a duration as well.
        QCOMPARE(count, QStringLiteral("Всего: 5"));
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('|'))));
    }

    // "Прослушать файл" refuses what it cannot play, with the file's name
    void recordingRefusals_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("file");       // written to the call's SAVE_FILE ("" keeps it)
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing recorded") << 1 << "" << "Запись файла не осуществлялась.";
        QTest::newRow("removed") << 2 << "" << "gone.wav файл больше не существует либо не доступен.";
        // Call 3 starts with a NULL SAVE_FILE, and the test itself gives it the path of a file it
        // has written.
        QTest::newRow("not WAV") << 3 << "note.txt"
                                 << "note.txt не является записью разговора в формате WAV и не воспроизводится.";
    }
    void recordingRefusals()
    {
        QFETCH(int, call);
        QFETCH(QString, file);
        QFETCH(QString, message);
        // The file really exists, so the refusal must come from its not being WAV rather than from
        // its absence. The row is updated before the card opens, so that the card's query reads
        // the new path.
        if (!file.isEmpty()) {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("RIFX not a wave");
            f.close();
            exec(QStringLiteral("UPDATE LIST_LOG_CALL SET SAVE_FILE = '%1' WHERE ID = %2").arg(f.fileName()).arg(call));
        }
        QVERIFY(withPage(1, QStringLiteral("cxTabSheet_calls"), [&](TCompanyCard* c) {
            // Playing works on the current record. If the call is not found, the lambda ends here
            // and no other call is tried.
            QVERIFY(c->ADOQueryPhoneCall->locate(QStringLiteral("ID"), call));
            c->CallsPlayClick();
        }));
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{message});
    }

    // the legal card: the store page hidden at every show, "Рассылки" in front, one row
    // per recipient with the mailing's subject and date; "Подробнее" on an empty list
    void legalMailTab()
    {
        QStringList subjects, recipients, dates;
        // Starts with the opposite of the expected value, so the check fails if the page is never
        // read.
        bool storeVisible = true;
        QString front;
        QVERIFY(withPage(1, QStringLiteral("cxTabSheet_mail"), [&](TCompanyCard* c) {
            storeVisible = c->cxPageControlMail->isTabVisible(0);
            front = c->cxPageControlMail->tabText(c->cxPageControlMail->currentIndex());
            grid::TableView* v = c->Grid_EMAIL_SENDINGDBTableView1;
            subjects = column(v, "NAME_SENDING");
            recipients = column(v, "CONTACT_MAN_NAME");
            dates = column(v, "DATA_SENDING");
            testenv::grabTo(c, QStringLiteral("card_mail_yur.png"));
            c->MessageDetailsClick();
        }));
        QVERIFY(!storeVisible);
        QCOMPARE(front, QStringLiteral("Рассылки"));
        QCOMPARE(subjects, (QStringList{"Весенняя акция", "Весенняя акция"}));
        QCOMPARE(recipients, (QStringList{"Петров", "Сидоров"}));
        // Both rows come from the single mailing 50. The indexes exist because column gives one
        // text per row and the subjects compared above have shown two rows.
        QCOMPARE(dates[0], dates[1]);
        QVERIFY(dates[0].startsWith(QStringLiteral("02.03.2026")));
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Список не заполнен. Позиция не указана.")});
    }

    // the private card: "Подробнее" on "Отправлено" shows the sent message under the
    // cursor; the viewer asks before looking for another user's import, steps through the
    // caller's list and stays on its last row
    void privateMailTabAndViewer()
    {
        QString sentShown, firstShown, lastShown, pastLast;
        QStringList questions;
        bool storeVisible = false;
        QVERIFY(withPage(2, QStringLiteral("cxTabSheet_mail"), [&](TCompanyCard* c) {
            storeVisible = c->cxPageControlMail->isTabVisible(0);
            c->cxPageControlMail->setCurrentIndex(0);
            c->PageControl_OUTLOOK->setCurrentIndex(1);
            // The watch has to be set before the click that opens the viewer, as the lambda reads
            // the window while it is open. The cast inside is unchecked and relies on the watched
            // class name.
            testwin::watch(QStringLiteral("Tfrm_ViewTxtEmailMessage"), [&](QDialog* d) {
                auto* w = static_cast<Tfrm_ViewTxtEmailMessage*>(d);
                sentShown = w->ui->EditSubject->text() + QLatin1Char('|') + w->ui->cxDBRichEdit1->toPlainText();
            });
            c->MessageDetailsClick();
            // Drops the first watch before another is set for the same window class.
            testwin::reset();

            c->PageControl_OUTLOOK->setCurrentIndex(0);
            testenv::grabTo(c, QStringLiteral("card_mail_fiz.png"));
            testwin::watch(QStringLiteral("Tfrm_ViewTxtEmailMessage"), [&](QDialog* d) {
                auto* w = static_cast<Tfrm_ViewTxtEmailMessage*>(d);
                firstShown = w->ui->EditSubject->text();
                // own import: no question, the store is asked and says it has no such message
                w->cxButton3Click();
                // Steps from message 11, imported by user 10, to message 12, imported by user 11.
                w->ToolButton1Click();
                lastShown = w->ui->EditSubject->text();
                // another user's import: asked, "no" stops
                script.answers = {false};
                w->cxButton3Click();
                // Message 12 is the last received row, so this step has nowhere to go and the
                // subject must stay the same.
                w->ToolButton1Click();
                pastLast = w->ui->EditSubject->text();
                testenv::grabTo(w, QStringLiteral("stored_message_view.png"));
            });
            c->MessageDetailsClick();
        }));
        QVERIFY(storeVisible);
        QCOMPARE(sentShown, QStringLiteral("Отправленное|Тело отправленного"));
        QCOMPARE(firstShown, QStringLiteral("Первое"));
        QCOMPARE(lastShown, QStringLiteral("Второе"));
        QCOMPARE(pastLast, QStringLiteral("Второе"));
        const QStringList plain = script.texts(TMessageScript::Plain);
        // Only the first click may report a message that was not found. A second report would mean
        // that the search went on despite the answer "no".
        QCOMPARE(plain.size(), 1);
        QVERIFY2(plain[0].startsWith(QStringLiteral("Невозможно открыть письмо, вероятно сообщение не найдено")),
                 qPrintable(plain[0]));
        // One question for two clicks: the user's own import must not ask.
        QCOMPARE(script.texts(TMessageScript::Question).size(), 1);
        QVERIFY(script.texts(TMessageScript::Question)[0].contains(QStringLiteral("другим пользователем системы")));
    }
};

// Runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last.
QTEST_MAIN(TestCardMailCalls)
#include "tst_cardmailcalls.moc"
