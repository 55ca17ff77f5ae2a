// A mailing sent to a loopback SMTP sink over a real PostgreSQL, offscreen, as the
// program's login: the merged messages as the server received them, the mark written
// only for what the server took, refusals and a dropped connection, the question before
// sending again, a cancelled run, a missing template, the preview, and who may delete a
// mailing or a recipient.
#include "DataModuleTestBase.h"
#include "MailSink.h"
#include "MailingSend.h"
#include "NeighbourServices.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MailingSendProgress.h"
#include "Tfrm_MailingSendResult.h"
#include "Tfrm_SoftPhone.h"
#include "Tfrm_ViewEmailPriview.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "mail/MailStore.h"
#include "ui_Tfrm_MailingSendProgress.h"
#include "ui_Tfrm_MailingSendResult.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace communications;

namespace {
// Author created mailing 500; Other is a second user of the same group, so a refusal in the delete
// test comes from authorship and not from rights. The SQL below repeats 71 and 72 as literals.
constexpr int Author = 71, Other = 72, Mailing = 500;

// a template with both bodies and every tag
const QByteArray TemplateBytes =
    "From: sales@example.ru\r\nTo: all@example.ru\r\nSubject: =?utf-8?B?" + QStringLiteral("Шаблон").toUtf8().toBase64()
    + "?=\r\nDate: Mon, 02 Mar 2026 10:00:00 +0300\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
    + QStringLiteral("Уважаемый FIO! PARTF/PARTI/PARTO").toUtf8()
    + "\r\n--b1\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
    + QStringLiteral("<p>Уважаемый <b>FIO</b>! PARTI</p>").toUtf8() + "\r\n--b1--\r\n";

// Reads the sent mark of a recipient by address, as the text "True" or "False". The query is run
// through the function passed in, because this helper stands outside the class that owns the
// connection.
QString statusOf(const QString& email, const std::function<QVariant(const QString&)>& scalar)
{
    return scalar(QStringLiteral("SELECT d.STATUS_SEND_MAIL FROM LIST_DETAIL_SENDING_EMAILS d JOIN LIST_EMAIL_CLIENT e "
                                 "ON e.ID_EMAIL = d.ID_EMAIL WHERE e.EMAIL = '%1'")
                      .arg(email))
        .toString();
}
} // namespace

// All tests share one database and mailing 500. What keeps them apart is recipients(), which
// rebuilds the list, startSink(), which begins with an empty server, and init(), which restores
// the user and the template.
class TestMailingSend : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    QTemporaryDir m_store;
    // Set once in initTestCase and written back into the mailing before every test.
    QString m_templateId;
    // Owned here: replaced by startSink and deleted at the end of the run.
    MailSink* m_sink = nullptr;

    void signIn(int user)
    {
        // The user is held in two places, the database session and the login window the program
        // reads. They are changed together so that they cannot disagree.
        testdb::logInAs(DataModule1->ADOConnection1, user);
        m_login->CurrentUserId = user;
        m_login->CurrentGroupId = 1;
    }
    // the sink with these options, and the settings pointing at it
    void startSink(const QStringList& options = {})
    {
        // A new sink for each call, so received() starts empty and the message numbers begin at 1
        // again.
        delete m_sink;
        m_sink = new MailSink;
        QVERIFY2(m_sink->start(options), qPrintable(m_sink->errors()));
        mail::MailSettings s;
        s.host = QStringLiteral("127.0.0.1");
        // The port is known only after the sink has started.
        s.port = m_sink->port();
        s.security = mail::Security::None;
        s.senderAddress = QStringLiteral("sales@example.ru");
        s.storeRoot = m_store.path();
        s.timeoutSeconds = 5;
        // Saved, not passed on: run() loads the settings from the configuration, and the page
        // command is given none either.
        s.save();
    }
    // the recipients of the mailing: these addresses, in this order, none sent
    void recipients(const QList<int>& emails, const QList<int>& unpersonalised = {})
    {
        // Removes the recipients of every mailing, including those left by the delete test.
        exec("DELETE FROM LIST_DETAIL_SENDING_EMAILS");
        // One INSERT per address, so the rows are created in the order of the list; the tests
        // compare outcomes by position. The sent mark is not given and so keeps its default, and
        // USING_FIO is False for the addresses named in the second list.
        for (int id : emails)
            exec(QStringLiteral("INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL, USING_FIO) "
                                "VALUES (%1, %2, '%3')")
                     .arg(Mailing)
                     .arg(id)
                     .arg(unpersonalised.contains(id) ? "False" : "True"));
    }
    // one run straight on the run object; Progress sees each step
    QList<MailingSendOutcome> run(bool subjectWithName, const std::function<void(TMailingRun&, int)>& progress = {})
    {
        const MailingHeader header = LoadMailingHeader(DataModule1->ADOConnection1, Mailing);
        // The run gets everything loaded in advance: settings, template, recipients and subject.
        // The template id comes from the mailing's header, as the ATTACH_FILE value written in
        // init().
        TMailingRun r(DataModule1->ADOConnection1, mail::MailSettings::load(), QString(),
                      LoadMailingTemplate(m_store.path(), header.TemplateId),
                      LoadMailingRows(DataModule1->ADOConnection1, Mailing), header.NameSending, subjectWithName);
        // The callback also receives the run itself, which is how cancelledRun stops it from
        // inside. Capturing by reference works because the run is over before this function
        // returns.
        if (progress)
            connect(&r, &TMailingRun::progress, &r, [&r, &progress](int done, int) { progress(r, done); });
        QEventLoop loop;
        connect(&r, &TMailingRun::finished, &loop, &QEventLoop::quit);
        // An upper limit of 30 seconds: a run that does not finish ends in a failed check and not
        // in an endless wait.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        r.start();
        // If the run is over by the time start() returns, the quit has already been and gone;
        // entering the loop then would wait for the 30-second timer.
        if (!r.isFinished())
            loop.exec();
        // QVERIFY expands to a bare return, which does not compile in a function returning a list,
        // so it sits in a lambda. A failure is recorded, and the outcomes so far are still
        // returned.
        [&] { QVERIFY(r.isFinished()); }();
        return r.outcomes();
    }
    QString status(const QString& email)
    {
        return statusOf(email, [this](const QString& sql) { return scalar(sql); });
    }
    // the full command as the page runs it; the result window's lines read and closed
    QStringList sendAsThePage(bool subjectWithName)
    {
        QStringList lines;
        bool done = false;
        // Armed before SendMailing, which does not return while its modal result window is open.
        // The handler reads the table into "address=result" lines and accepts the window, and that
        // lets the command go on.
        testenv::whenModalShows([](QWidget* d) { return qobject_cast<Tfrm_MailingSendResult*>(d) != nullptr; },
                                [&lines](QWidget* d) {
                                    auto* w = static_cast<Tfrm_MailingSendResult*>(d);
                                    for (int r = 0; r < w->ui->TableResult->rowCount(); ++r)
                                        lines << w->ui->TableResult->item(r, 1)->text() + QLatin1Char('=')
                                                     + w->ui->TableResult->item(r, 2)->text();
                                    testenv::grabTo(w, QStringLiteral("mailing_send_result.png"));
                                    w->accept();
                                },
                                done);
        NeighbourServices().SendMailing(Mailing, subjectWithName);
        // Stands for "no window came up", so that a caller can tell it from a window with an empty
        // table.
        if (!done)
            lines << QStringLiteral("(no result window)");
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::isolateConfig();
        openDatabase(communications::InstallCommunicationWindows);
        // The script is cut at each semicolon and run piece by piece, so no literal in it may
        // contain one. The data covers a contact person with a full name, one whose name holds
        // markup and a tag and who has no patronymic, a private client with name parts of its own,
        // and addresses that are missing, malformed or carry a line break with an extra header.
        for (const QString& statement : QStringLiteral(
                 "INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы');"
                 "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(1);"
                 "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, ENABLED, HIDDEN_MODULES) VALUES "
                 "(71, 'Автор', 1, 'True', 0), (72, 'Другой', 1, 'True', 0);"
                 "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, FAM_FIZ, NAME_FIZ, OTCH_FIZ, TRASH) VALUES "
                 "(1, 'Альфа', 71, 1, NULL, NULL, NULL, 0), "
                 "(5, 'Сидоров Пётр Ильич', 71, 2, 'Сидоров', 'Пётр', 'Ильич', 0);"
                 "INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, FAM_PART, NAME_PART, OTCH_PART) "
                 "VALUES (10, 1, 'Иванов Иван Иванович', 'Иванов', 'Иван', 'Иванович'), "
                 "(11, 1, '<Петров> & Ко PARTI', 'Петров', 'Пётр', NULL);"
                 "INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES "
                 "(100, 'ivanov@alfa.ru', 1, 10), (101, 'info@alfa.ru', 1, NULL), (107, 'sidorov@tula.ru', 5, NULL), "
                 "(105, 'не адрес', 1, NULL), (106, '', 1, NULL), (108, 'petrov@alfa.ru', 1, 11), "
                 "(109, E'x@alfa.ru\\r\\nBcc: spy@evil.ru', 1, NULL)")
                                              .split(QLatin1Char(';'), Qt::SkipEmptyParts))
            exec(statement);
        // Created but not shown: the program asks this global window who is signed in, so it must
        // exist before the first signIn().
        m_login = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = m_login;
        // the template in the message store
        const QString drafts = m_store.path() + QStringLiteral("/Алексеев/Черновики");
        // The store is laid out by hand as a user folder with its drafts folder, and the template
        // goes in as an .eml file.
        QDir().mkpath(drafts);
        QFile f(drafts + QStringLiteral("/t.eml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(TemplateBytes);
        f.close();
        // The id is taken from the store's own listing and not put together here. value(0) gives
        // an empty item when nothing is listed, which the next check catches.
        m_templateId = mail::MailStore(m_store.path()).items(QStringLiteral("Алексеев"), mail::FolderDrafts).value(0).id;
        QVERIFY(!m_templateId.isEmpty());
        exec(QStringLiteral("INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING, ID_MANAGER_CREATOR, "
                            "ATTACH_FILE, DATA_SENDING) VALUES (%1, 'Весенняя акция', %2, '%3', '2026-03-02')")
                 .arg(Mailing)
                 .arg(Author)
                 .arg(m_templateId));
    }
    void cleanupTestCase()
    {
        // The sink goes first, then the global pointer is cleared before the window behind it is
        // deleted; the database is closed last.
        delete m_sink;
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        signIn(Author);
        // pageCommand points the mailing at a template that does not exist, so the real id is put
        // back before every test.
        exec(QStringLiteral("UPDATE LIST_SENDING_EMAILS SET ATTACH_FILE = '%1' WHERE ID_LIST_SENDING_EMAILS = %2")
                 .arg(m_templateId)
                 .arg(Mailing));
    }
    void cleanup() { endTest(); }

    // legal, private and unpersonalised recipients, the subject box off and on: what the
    // server received, and each one marked
    void sendsMergedMessages_data()
    {
        QTest::addColumn<bool>("subjectWithName");
        QTest::addColumn<QStringList>("subjects");
        // Subjects stand in the order of the recipients list below: 100, 107, 101, 108. With the
        // box on, the name goes in front only for 100 and 108, which have a contact person; the
        // private client and the unpersonalised address keep the plain subject.
        QTest::newRow("subject box off") << false
                                         << QStringList{"Весенняя акция", "Весенняя акция", "Весенняя акция",
                                                        "Весенняя акция"};
        QTest::newRow("subject box on") << true
                                        << QStringList{"Иванов Иван Иванович Весенняя акция", "Весенняя акция",
                                                       "Весенняя акция", "<Петров> & Ко PARTI Весенняя акция"};
    }
    void sendsMergedMessages()
    {
        QFETCH(bool, subjectWithName);
        QFETCH(QStringList, subjects);
        startSink();
        // Address 101 is the unpersonalised one; its tags are expected to turn into nothing,
        // leaving just the punctuation around them.
        recipients({100, 107, 101, 108}, {101});
        const QList<MailingSendOutcome> outcomes = run(subjectWithName);
        QCOMPARE(outcomes.size(), 4);
        for (const MailingSendOutcome& o : outcomes)
            QVERIFY2(o.Sent && o.Result == QStringLiteral("отправлено"), qPrintable(o.Email + QLatin1Char(' ') + o.Result));
        const QList<QByteArray> got = m_sink->received();
        QCOMPARE(got.size(), 4);
        // Same order as the recipients. FIO becomes the full name, PARTF the family name, PARTI
        // the first name and PARTO the patronymic; a missing patronymic leaves an empty place
        // after the last slash.
        const struct {
            const char* to;
            const char* plain;
            const char* html;
        } expected[] = {
            {"ivanov@alfa.ru", "Уважаемый Иванов Иван Иванович! Иванов/Иван/Иванович",
             "<p>Уважаемый <b>Иванов Иван Иванович</b>! Иван</p>"},
            {"sidorov@tula.ru", "Уважаемый Сидоров Пётр Ильич! Сидоров/Пётр/Ильич",
             "<p>Уважаемый <b>Сидоров Пётр Ильич</b>! Пётр</p>"},
            {"info@alfa.ru", "Уважаемый ! //", "<p>Уважаемый <b></b>! </p>"},
            // one pass: a name holding a tag keeps it; in HTML it is escaped
            {"petrov@alfa.ru", "Уважаемый <Петров> & Ко PARTI! Петров/Пётр/",
             "<p>Уважаемый <b>&lt;Петров&gt; &amp; Ко PARTI</b>! Пётр</p>"},
        };
        for (int i = 0; i < 4; ++i) {
            const mail::MailMessage m = mail::MailMessage::fromBytes(got[i]);
            // Checked twice: the To header of the letter, and below it the envelope the server was
            // given. Each must name this one recipient, so nobody sees another's address. The sink
            // numbers its messages from 1, hence i + 1.
            QCOMPARE(m.recipients(), QStringList{QString::fromUtf8(expected[i].to)});
            QCOMPARE(m_sink->recipients(i + 1), QStringList{QString::fromUtf8(expected[i].to)});
            QCOMPARE(m.subject(), subjects[i]);
            // Trimmed, because line ends around a body may change on the way without the text
            // being different.
            QCOMPARE(m.plainBody().trimmed(), QString::fromUtf8(expected[i].plain));
            QCOMPARE(m.htmlBody().trimmed(), QString::fromUtf8(expected[i].html));
            QCOMPARE(status(QString::fromUtf8(expected[i].to)), QStringLiteral("True"));
        }
    }

    // what the server did not take stays unmarked, with its reason; the run goes on
    void failuresStayUnsent_data()
    {
        QTest::addColumn<QStringList>("sinkOptions");
        QTest::addColumn<QList<int>>("emails");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("reasons");   // of the others, in order: a part of each
        // The refused address stands in the middle, so the one after it shows that a refusal does
        // not end the run.
        QTest::newRow("refused with 550") << QStringList{"--refuse", "sidorov@tula.ru"} << QList<int>{100, 107, 101}
                                          << QStringList{"ivanov@alfa.ru", "info@alfa.ru"} << QStringList{"550"};
        QTest::newRow("connection dropped after the first")
            << QStringList{"--drop-after", "1"} << QList<int>{100, 107, 101} << QStringList{"ivanov@alfa.ru"}
            << QStringList{"", ""};
        // The valid address comes last on purpose: it is reached only if each of the three bad
        // ones before it is passed over.
        QTest::newRow("no address, no valid address, a header in the address")
            << QStringList{} << QList<int>{106, 105, 109, 100} << QStringList{"ivanov@alfa.ru"}
            << QStringList{"не указан e-mail", "не отправлено", "не отправлено"};
    }
    void failuresStayUnsent()
    {
        QFETCH(QStringList, sinkOptions);
        QFETCH(QList<int>, emails);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, reasons);
        startSink(sinkOptions);
        recipients(emails);
        const QList<MailingSendOutcome> outcomes = run(false);
        // Every recipient gets an outcome, whether or not anything was sent.
        QCOMPARE(outcomes.size(), emails.size());
        QStringList gotSent, gotReasons;
        for (const MailingSendOutcome& o : outcomes) {
            if (o.Sent)
                gotSent << o.Email;
            else
                gotReasons << o.Result;
            // The mark in the database must agree with the outcome for each address. A mark
            // without a delivery would make the next run treat that person as already served.
            QCOMPARE(status(o.Email), o.Sent ? QStringLiteral("True") : QStringLiteral("False"));
        }
        QCOMPARE(gotSent, sent);
        QCOMPARE(gotReasons.size(), reasons.size());
        // The reasons are compared by position with the unsent recipients. Only a part has to
        // match, since the rest of the text may come from the server.
        for (int i = 0; i < reasons.size(); ++i)
            QVERIFY2(!gotReasons[i].isEmpty() && gotReasons[i].contains(reasons[i]), qPrintable(gotReasons[i]));
        // The server's own count has to agree with what the run reports as sent.
        QCOMPARE(m_sink->received().size(), sent.size());
        // nothing the address smuggled reached the envelope
        for (int n = 1; n <= sent.size(); ++n)
            QVERIFY(!m_sink->recipients(n).contains(QStringLiteral("spy@evil.ru")));
    }

    // "Отмена" after the first answer: the message already with the worker still goes,
    // no further one starts
    void cancelledRun()
    {
        // Each answer is held back for 0.3 seconds, so the cancel after the first one finds the
        // second message still under way.
        startSink({"--stall", "0.3"});
        recipients({100, 107, 101});
        // Called from the progress signal, that is, from inside the run's own event loop.
        const QList<MailingSendOutcome> outcomes = run(false, [](TMailingRun& r, int done) {
            if (done == 1)
                r.cancel();
        });
        QCOMPARE(outcomes.size(), 3);
        QStringList sent, stopped;
        for (const MailingSendOutcome& o : outcomes)
            (o.Sent ? sent : stopped) << o.Email;
        QCOMPARE(sent, (QStringList{"ivanov@alfa.ru", "sidorov@tula.ru"}));
        QCOMPARE(stopped, QStringList{"info@alfa.ru"});
        // The stopped recipient is expected at index 1, ahead of the message that was still under
        // way. After a cancel the outcomes therefore do not stand in mailing order, and this is
        // why the lists above are sorted out by Sent.
        QVERIFY(outcomes[1].Result.contains(QStringLiteral("остановлена")));
        QCOMPARE(m_sink->received().size(), 2);
        QCOMPARE(status(QStringLiteral("sidorov@tula.ru")), QStringLiteral("True"));
        QCOMPARE(status(QStringLiteral("info@alfa.ru")), QStringLiteral("False"));
    }

    // the command as the page runs it: the template first, a question before sending
    // again to those marked sent, the final message and the result list
    void pageCommand()
    {
        // The delay keeps the progress window open long enough for the 10 ms poll to see it.
        startSink({"--stall", "0.2"});
        recipients({100, 107});
        // Marks one of the two as already sent, which is what brings up the question.
        exec("UPDATE LIST_DETAIL_SENDING_EMAILS SET STATUS_SEND_MAIL = 'True' WHERE ID_EMAIL = 100");

        // "no": only the others get it; the progress window looked at while it runs
        script.answers = {false};
        QString progressText;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            // SendMailing blocks, so the window can be looked at only from a timer that fires in
            // its event loop. Ticks before the window is visible are passed over.
            auto* w = qobject_cast<Tfrm_MailingSendProgress*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            // Stopped at the first sight of the window, before the first delayed answer, which is
            // why the text is expected to read 0 of 1.
            poll.stop();
            progressText = w->ui->LabelCount->text();
            testenv::grabTo(w, QStringLiteral("mailing_send_progress.png"));
        });
        poll.start();
        QStringList lines = sendAsThePage(false);
        QCOMPARE(script.texts(TMessageScript::Question).size(), 1);
        QVERIFY(script.texts(TMessageScript::Question)[0].contains(QStringLiteral("1 из 2")));
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Рассылка завершена.")});
        // Those dealt with in this run come first; the one left out follows with a note that it
        // was sent earlier.
        QCOMPARE(lines, (QStringList{"sidorov@tula.ru=отправлено", "ivanov@alfa.ru=отправлено ранее"}));
        // The total counts only the messages this run will send, so it is 1 although the mailing
        // has two recipients.
        QCOMPARE(progressText, QStringLiteral("0 из 1"));
        QCOMPARE(m_sink->received().size(), 1);

        // "yes": everyone again
        script.said.clear();
        script.answers = {true};
        lines = sendAsThePage(false);
        QCOMPARE(lines, (QStringList{"ivanov@alfa.ru=отправлено", "sidorov@tula.ru=отправлено"}));
        // The sink is the same one throughout this test, so its count adds up: 1 from the first
        // command and 2 from this one.
        QCOMPARE(m_sink->received().size(), 3);

        // a template the store no longer has: said, nothing sent, no window
        script.said.clear();
        // From here on the template cannot be loaded. init() puts the id back for the next test.
        exec("UPDATE LIST_SENDING_EMAILS SET ATTACH_FILE = 'Алексеев/Черновики/нет.eml'");
        lines = sendAsThePage(false);
        QCOMPARE(lines, QStringList{"(no result window)"});
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Невозможно загрузить выбранный Вами шаблон письма. "
                                                           "Убедитесь, что шаблон на месте, либо повторите выбор.")});
        // Still 3: the template is checked before anything is sent.
        QCOMPARE(m_sink->received().size(), 3);
    }

    // the preview shows the plain body the recipient would receive
    void previewIsTheMergedBody()
    {
        startSink();
        // One recipient only, so the query below can read the detail id without a condition. Its
        // name holds markup and a tag, the case in which a preview with a merge of its own would
        // most easily differ.
        recipients({108});
        const int detail = scalar("SELECT ID_LIST_DETAIL_SENDING_EMAILS FROM LIST_DETAIL_SENDING_EMAILS").toInt();
        QString shown;
        bool done = false;
        // Armed before PreviewMailing, which waits on its modal window; the text is read before
        // the window is closed.
        testenv::whenModalShows([](QWidget* d) { return qobject_cast<Tfrm_ViewEmailPriview*>(d) != nullptr; },
                                [&shown](QWidget* d) {
                                    shown = static_cast<Tfrm_ViewEmailPriview*>(d)->Text();
                                    static_cast<QDialog*>(d)->accept();
                                },
                                done);
        NeighbourServices().PreviewMailing(Mailing, detail);
        QVERIFY(done);
        // The same recipient is then really sent the mailing, and the preview is compared with the
        // plain body the server received, not with a text written down here.
        run(false);
        QCOMPARE(shown.trimmed(), mail::MailMessage::fromBytes(m_sink->received().value(0)).plainBody().trimmed());
        QVERIFY(script.said.empty());
    }

    // a mailing and its recipients are deleted only by the mailing's author; the mailing
    // takes its recipients with it
    void deleteOnlyByAuthor_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("allowed");
        // The author's row deletes mailing 600, the other user's row creates it again and leaves
        // it in place.
        QTest::newRow("the author") << Author << true;
        QTest::newRow("another user") << Other << false;
    }
    void deleteOnlyByAuthor()
    {
        QFETCH(int, user);
        QFETCH(bool, allowed);
        // Works from either starting point: the mailing is added only if it is not there, and its
        // two recipients are removed and inserted afresh, so the counts below start from 1 and 2.
        exec("INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING, ID_MANAGER_CREATOR) "
             "VALUES (600, 'Удаляемая', 71) ON CONFLICT DO NOTHING;"
             "DELETE FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 600;"
             "INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL) VALUES (600, 100), (600, 107)");
        signIn(user);
        // Runs a statement straight on the program's connection and returns the error text, or an
        // empty string on success. No program code is in between, so a refusal comes from the
        // database.
        auto failure = [](const QString& sql) {
            try {
                testdb::exec(DataModule1->ADOConnection1, sql);
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        // A single recipient is tried first, while the mailing still exists, because deleting the
        // mailing would take the row along.
        const QString recipient = failure("DELETE FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 600 "
                                          "AND ID_EMAIL = 100");
        QCOMPARE(recipient.isEmpty(), allowed);
        const QString mailing = failure("DELETE FROM LIST_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 600");
        QCOMPARE(mailing.isEmpty(), allowed);
        if (!allowed)
            QVERIFY2(mailing.contains(QStringLiteral("только её автор")), qPrintable(mailing));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 600").toInt(),
                 allowed ? 0 : 1);
        // For the author both rows are gone, the first by its own DELETE and the second together
        // with the mailing. For the other user both are still there, so the refused deletion of
        // the mailing has not removed its recipients either.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 600").toInt(),
                 allowed ? 0 : 2);
    }
};

QTEST_MAIN(TestMailingSend)
#include "tst_mailing_send.moc"
