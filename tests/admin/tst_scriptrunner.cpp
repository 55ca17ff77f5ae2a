// The SQL script runner over a real PostgreSQL, offscreen: how scripts are split into
// batches and how files are read, then the window on a connection of its own logged in
// as the program's login: commit and rollback seen from a second connection, the second
// of three files failing, casts and bodies sent untouched, statements that cannot run in
// a transaction, a superuser refused, the right read before each run, the server's idle
// limit, closing with work pending, and grabs of both pages.
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "MaintenanceWindows.h"
#include "ScriptRunner.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ExScriptSQL.h"
#include "WindowHooks.h"
#include "ui_Tfrm_ExScriptSQL.h"
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
// Must match the ID_MANAGER inserted in initTestCase. That user belongs to group 1, whose
// USE_RUN_SQL decides whether the window runs anything.
constexpr int Admin = 50;
const QString Refused = QStringLiteral("У Вас недостаточно прав на выполнение SQL-скриптов.");
} // namespace

// One database and one login serve all the tests, while each test opens a window or session of its
// own. Every test inserts direction names that no other test uses, so a count by name speaks for
// that test alone.
class TestScriptRunner : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    // Being a separate connection, it sees committed rows only; that is what lets seen() tell
    // pending work from committed work.
    std::unique_ptr<ado::Connection> m_other;   // a second user of the database
    QTemporaryDir m_dir;

    // rows of the payment directions named so, as another connection sees them
    int seen(const QString& name)
    {
        // The name goes in as a parameter, so one such as ':NAME 5' is compared as plain text. A
        // result of 0 covers both rows undone and rows never inserted.
        return testdb::scalar(m_other.get(), QStringLiteral("SELECT count(*) FROM LIST_SPR_NAPR_MONY WHERE NAPR_MONY = :N"),
                              {name})
            .toInt();
    }
    // The name is pasted between the quotes without escaping, so it must hold no apostrophe. The
    // closing semicolon lets a test append another statement to the same batch.
    static QString insert(const QString& name)
    {
        return QStringLiteral("INSERT INTO LIST_SPR_NAPR_MONY (NAPR_MONY) VALUES ('%1');").arg(name);
    }
    // Writes the bytes exactly as given and returns the full path; a second call with the same
    // name replaces the content.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        // The local QFile closes when the method returns, so the bytes are on disk before a caller
        // hands the path to the window.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The caller owns the window. It is shown without a modal loop, so the test keeps control and
    // clicks the buttons itself.
    std::unique_ptr<TModalWindow> window()
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_ExScriptSQL"), true);
        w->Window()->show();
        return w;
    }
    // Gives null if the window is of another class; the tests use the result without checking it.
    static Tfrm_ExScriptSQL* runner(const TModalWindow& w) { return qobject_cast<Tfrm_ExScriptSQL*>(w.Window()); }
    // The page has to be chosen before the click, because the same button runs the listed files
    // when the files page is in front. click() works synchronously, so the log can be read on
    // return; on a disabled button, as while work is pending, it does nothing.
    static void runMemo(Tfrm_ExScriptSQL* r, const QString& text)
    {
        r->ui->cxPageControl1->setCurrentWidget(r->ui->cxTabSheetScript);
        r->ui->Memo_SQL->setPlainText(text);
        r->ui->Button_run->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        openDatabase(admin::InstallMaintenanceWindows);
        // The order counts: the group comes first, then the call that adds its rights rows, and
        // only then the UPDATE, which would quietly change nothing if group 1 had no row there
        // yet.
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы');"
             "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(1);"
             "UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_RUN_SQL = 'True' WHERE ID_GROUP = 1;"
             "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, ENABLED, HIDDEN_MODULES) VALUES "
             "(50, 'Администратор', 1, 'True', 0)");
        testdb::logInAs(DataModule1->ADOConnection1, Admin);
        m_login = new Tfrm_ConectWindow(nullptr);
        m_login->CurrentUserId = Admin;
        m_login->CurrentGroupId = 1;
        frm_ConectWindow = m_login;
        // Needs the settings in db, so it comes after openDatabase.
        m_other = testdb::openConnection(db);
    }
    void cleanupTestCase()
    {
        // The second connection goes first, so that it no longer holds the database when
        // closeDatabase runs.
        m_other.reset();
        // The global is cleared before the object is deleted, so nothing run in between can reach
        // a dead login window.
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    void init() { beginTest(); }
    void cleanup()
    {
        endTest();
        testwin::reset();
    }

    // --- splitting ---

    void splitting_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("batches");   // what runs, in order (empty batches skipped)
        const QString rn = QStringLiteral("\r\n");
        // Each line gets \r\n after it, the last one included, so two lines come back as one text
        // with two line ends.
        QTest::newRow("no go: one batch") << QStringList{"SELECT 1;", "SELECT 2;"} << QStringList{"SELECT 1;\r\nSELECT 2;\r\n"};
        QTest::newRow("GO") << QStringList{"A", "GO", "B"} << QStringList{"A\r\n", "B\r\n"};
        // A separator is a line holding nothing but "go" once blanks and tabs around it are
        // dropped, in upper or lower case.
        QTest::newRow("blanks and a tab") << QStringList{"A", " go\t", "B"} << QStringList{"A\r\n", "B\r\n"};
        QTest::newRow("Go") << QStringList{"A", "Go", "B"} << QStringList{"A\r\n", "B\r\n"};
        // Anything else on the line makes it ordinary text that stays in the batch: a semicolon, a
        // count or a comment mark.
        QTest::newRow("go; stays") << QStringList{"A", "go;", "B"} << QStringList{"A\r\ngo;\r\nB\r\n"};
        QTest::newRow("GO 2 stays") << QStringList{"A", "GO 2", "B"} << QStringList{"A\r\nGO 2\r\nB\r\n"};
        QTest::newRow("-- go stays") << QStringList{"A", "-- go", "B"} << QStringList{"A\r\n-- go\r\nB\r\n"};
        QTest::newRow("a trailing go") << QStringList{"A", "go"} << QStringList{"A\r\n"};
        // The blank line between the two separators forms a batch of white space only; it must not
        // count as something to run, which leaves just "A\r\n".
        QTest::newRow("go go") << QStringList{"go", "", "GO", "A"} << QStringList{"A\r\n"};
        // Only the placeholder's own characters go. The line end after it stays, which is why the
        // expected text starts with \r\n.
        QTest::newRow("the placeholder removed")
            << QStringList{"/* Введите SQL-скрипт для выполнения */", "SELECT 1;"} << QStringList{"\r\nSELECT 1;\r\n"};
        // The placeholder is matched by exact case, so a single lower-case letter keeps the whole
        // line.
        QTest::newRow("the placeholder in another case stays")
            << QStringList{"/* введите SQL-скрипт для выполнения */"}
            << QStringList{"/* введите SQL-скрипт для выполнения */\r\n"};
        // Split over two lines, the placeholder has \r\n in its middle, no longer matches the
        // one-line form and is sent as a comment.
        QTest::newRow("the memo's two first lines stay")
            << QStringList{"/* Введите SQL-скрипт ", "для выполнения */"}
            << QStringList{"/* Введите SQL-скрипт \r\nдля выполнения */\r\n"};
        Q_UNUSED(rn);
    }
    void splitting()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, batches);
        QStringList run;
        // Splitting and cleaning are separate steps: BatchToRun removes the placeholder and
        // returns an empty text when nothing is left to run, and such batches are passed over
        // here.
        for (const QString& batch : admin::SplitScriptBatches(lines))
            if (const QString text = admin::BatchToRun(batch); !text.isEmpty())
                run << text;
        QCOMPARE(run, batches);
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");   // "!": refused
        const QString text = QStringLiteral("SELECT 'Ёжик';");
        QTest::newRow("UTF-8") << text.toUtf8() << text;
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text;
        // FF FE marks little-endian order, so each unit is written low byte first: Ё, U+0401,
        // becomes 01 04.
        QByteArray utf16("\xFF\xFE");
        for (QChar c : text)
            utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
        QTest::newRow("UTF-16 with its mark") << utf16 << text;
        // A8 E6 E8 EA spell Ёжик in windows-1251. A8 cannot start a character in UTF-8, so the
        // decoder has to reject that reading and fall back to the code page.
        QTest::newRow("windows-1251") << QByteArray("SELECT '\xA8\xE6\xE8\xEA';") << text;
        // The length is given because the constructor would otherwise stop at the zero byte and
        // leave the harmless text SELECT.
        QTest::newRow("binary") << QByteArray("SELECT\0\x01\x02", 9) << QStringLiteral("!");
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QString decoded, error;
        const bool ok = admin::DecodeScriptFile(bytes, decoded, error);
        QCOMPARE(ok, text != QLatin1String("!"));
        if (ok)
            QCOMPARE(decoded, text);
        else
            QVERIFY(!error.isEmpty());
    }

    // --- the window ---

    void commitAndRollbackSeenFromAnotherConnection()
    {
        auto w = window();
        Tfrm_ExScriptSQL* r = runner(*w);
        QCOMPARE(r->ui->Memo_SQL->toPlainText(), QStringLiteral("/* Введите SQL-скрипт \nдля выполнения */"));
        // Two batches make one run: a single success line for both, and a single transaction that
        // holds both rows until the decision.
        runMemo(r, insert("Сохранить") + "\nGO\n" + insert("Сохранить 2"));
        QCOMPARE(r->LogLines().value(0), QStringLiteral("Complete ..... Скрипт успешно выполнен "));
        QVERIFY(r->WorkPending());
        // Run stays disabled until commit or rollback, so a second script cannot join work that is
        // still undecided.
        QVERIFY(!r->ui->Button_run->isEnabled());
        QVERIFY(r->ui->Button_commit->isEnabled() && r->ui->Button_rollback->isEnabled());
        // the idle limit is named
        QVERIFY2(r->LogLines().value(1).contains(QStringLiteral("Без решения сервер отменит их через")),
                 qPrintable(r->LogLines().join('\n')));
        QCOMPARE(seen("Сохранить"), 0);
        r->ui->Button_commit->click();
        QCOMPARE(seen("Сохранить") + seen("Сохранить 2"), 2);
        QCOMPARE(r->LogLines().last(), QStringLiteral("Изменения зафиксированы."));

        runMemo(r, insert("Отменить"));
        QVERIFY(r->WorkPending());
        r->ui->Button_rollback->click();
        QCOMPARE(seen("Отменить"), 0);
        QCOMPARE(r->LogLines().last(), QStringLiteral("Изменения отменены."));
        QVERIFY(r->ui->Button_run->isEnabled());
        // Every outcome went to the log; no message box was raised on the way.
        QCOMPARE(script.texts(), QStringList{});
    }

    // A failing memo script is undone whole and the log holds its error alone.
    void failingMemo()
    {
        auto w = window();
        Tfrm_ExScriptSQL* r = runner(*w);
        // The insert has already succeeded when the second batch fails, so its absence afterwards
        // shows that both shared one transaction. PostgreSQL folds the unquoted table name to
        // lower case, hence no_such_table in the log.
        runMemo(r, insert("Полупуть") + "\nGO\nSELECT * FROM NO_SUCH_TABLE;");
        QCOMPARE(r->LogLines().size(), 1);
        QVERIFY2(r->LogLines()[0].startsWith(QStringLiteral("Error: ")) && r->LogLines()[0].contains("no_such_table"),
                 qPrintable(r->LogLines()[0]));
        QVERIFY(!r->WorkPending());
        QCOMPARE(seen("Полупуть"), 0);
    }

    // Files run in path order; the second of three fails: it is undone, the third never
    // runs, the first waits for the decision and leaves the list only when committed.
    void secondOfThreeFilesFailing()
    {
        const QString a = file("a.sql", (insert("Файл А") + "\ngo\n").toUtf8());
        const QString b = file("b.sql", (insert("Файл Б") + "\nGO\nSELECT 1/0;\n").toUtf8());
        const QString c = file("c.sql", insert("Файл В").toUtf8());
        auto w = window();
        Tfrm_ExScriptSQL* r = runner(*w);
        r->ui->cxPageControl1->setCurrentWidget(r->ui->cxTabSheetFiles);
        // Each string answers one file dialog, its paths separated by newlines. The first gives c
        // and a, listed sorted as a, c; the second gives b and a again in capitals, which adds b
        // only.
        script.files = {c + "\n" + a, b + "\n" + a.toUpper()};
        r->ui->dxBarButtonSelect->click();
        QCOMPARE(r->ListedFiles(), (QStringList{a, c}));
        r->ui->dxBarButtonAdd->click();   // the other case of a listed path is the same file
        QCOMPARE(r->ListedFiles(), (QStringList{a, b, c}));
        // File a stays pending, b loses its insert as well because its second batch divides by
        // zero, and c is never started.
        r->ui->Button_run->click();
        const QStringList log = r->LogLines();
        QCOMPARE(log.value(0), QStringLiteral("Complete ..... Скрипт ") + a + QStringLiteral(" успешно выполнен "));
        QCOMPARE(log.value(1), QStringLiteral("Ошибка в скрипте ") + b + QStringLiteral(":"));
        // The server words its messages in its own language, so either the English or the Russian
        // text is accepted.
        QVERIFY2(log.value(2).contains(QStringLiteral("division by zero")) || log.value(2).contains(QStringLiteral("делен")),
                 qPrintable(log.join('\n')));
        QVERIFY(r->WorkPending());
        QCOMPARE(r->ListedFiles(), (QStringList{a, b, c}));
        r->ui->Button_commit->click();
        QCOMPARE(seen("Файл А"), 1);
        QCOMPARE(seen("Файл Б") + seen("Файл В"), 0);
        QCOMPARE(r->ListedFiles(), (QStringList{b, c}));
        // the emptied list only empties the log
        r->ui->dxBarButtonClear->click();
        r->ui->Button_run->click();
        QCOMPARE(r->LogLines(), QStringList{});
        QVERIFY(!r->WorkPending());
    }

    // An unreadable file ends the run with its own lines in the log.
    void unreadableFile()
    {
        // The length is needed here too: the data begins with a zero byte and would otherwise be
        // an empty file.
        const QString binary = file("binary.sql", QByteArray("\x00\x01\x02", 3));
        const QString missing = m_dir.filePath("missing.sql");
        auto w = window();
        Tfrm_ExScriptSQL* r = runner(*w);
        r->ui->cxPageControl1->setCurrentWidget(r->ui->cxTabSheetFiles);
        for (const QString& path : {binary, missing}) {
            script.files = {path};
            // Selecting replaces the list, where adding extends it. Were binary.sql still listed
            // in the second round, it would sort before missing.sql and its path would head the
            // log.
            r->ui->dxBarButtonSelect->click();
            r->ui->Button_run->click();
            QCOMPARE(r->LogLines().value(0), QStringLiteral("Ошибка в скрипте ") + path + QStringLiteral(":"));
            QVERIFY(!r->LogLines().value(1).isEmpty());
            QVERIFY(!r->WorkPending());
        }
    }

    // A batch reaches the server as it stands: casts, assignments, dollar bodies and
    // colon words are not taken for parameters.
    void castsAndBodiesUntouched()
    {
        auto w = window();
        Tfrm_ExScriptSQL* r = runner(*w);
        // The script has no separator, so both statements travel as one batch. Inside it are a
        // ::int cast, a := assignment, semicolons within a $$ body, a colon word in a literal and
        // another in a comment. The stored rows 'тело 7' and ':NAME 5' show that none of them was
        // altered.
        runMemo(r, QStringLiteral("DO $$\nDECLARE n int := '7'::int;\nBEGIN\n  INSERT INTO LIST_SPR_NAPR_MONY (NAPR_MONY) "
                                  "VALUES ('тело ' || n::text);\nEND\n$$;\nINSERT INTO LIST_SPR_NAPR_MONY (NAPR_MONY) "
                                  "SELECT ':NAME ' || 5::text;  -- :comment"));
        QVERIFY2(r->WorkPending(), qPrintable(r->LogLines().join('\n')));
        r->ui->Button_commit->click();
        QCOMPARE(seen("тело 7"), 1);
        QCOMPARE(seen(":NAME 5"), 1);
    }

    // Statements that cannot run in a transaction fail with the server's text; nothing
    // before them in the script stays.
    void refusedInATransaction_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("CREATE INDEX CONCURRENTLY")
            << "CREATE INDEX CONCURRENTLY X_RUNNER ON LIST_SPR_NAPR_MONY (NAPR_MONY);";
        QTest::newRow("VACUUM") << "VACUUM LIST_SPR_NAPR_MONY;";
        // A command of the psql client, not SQL, so the server answers with a syntax error.
        QTest::newRow("\\connect") << "\\connect postgres";
        // Run as a plain statement, COMMIT would end the transaction and keep the insert before
        // it; a count of 0 afterwards shows that it never took effect.
        QTest::newRow("COMMIT of its own") << "COMMIT;";
        // Lower case, no semicolon and not first in its batch: the refusal must not depend on how
        // or where the word is written.
        QTest::newRow("ROLLBACK after a statement") << "SELECT 1; rollback";
        // In PostgreSQL END is another spelling of COMMIT.
        QTest::newRow("END") << "end;";
    }
    void refusedInATransaction()
    {
        QFETCH(QString, statement);
        auto w = window();
        Tfrm_ExScriptSQL* r = runner(*w);
        runMemo(r, insert("До отказа") + "\nGO\n" + statement);
        QCOMPARE(r->LogLines().size(), 1);
        QVERIFY2(r->LogLines()[0].startsWith(QStringLiteral("Error: ")), qPrintable(r->LogLines()[0]));
        QVERIFY(!r->WorkPending());
        QVERIFY(r->ui->Button_run->isEnabled());
        QCOMPARE(seen("До отказа"), 0);
    }

    // The right is read from the group's row before each run.
    void rightReadBeforeEachRun()
    {
        auto w = window();
        Tfrm_ExScriptSQL* r = runner(*w);
        runMemo(r, insert("С правом"));
        r->ui->Button_commit->click();
        // The window stays open and the login is the same, so the refusal below can come only from
        // reading the row again.
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_RUN_SQL = 'False' WHERE ID_GROUP = 1");
        runMemo(r, insert("Без права"));
        // The right is restored before the checks, because a failing check leaves the method at
        // once and later tests would be refused as well.
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_RUN_SQL = 'True' WHERE ID_GROUP = 1");
        QCOMPARE(r->LogLines().last(), Refused);
        QVERIFY(!r->WorkPending());
        QCOMPARE(seen("С правом"), 1);
        QCOMPARE(seen("Без права"), 0);
    }

    // a login that is a superuser is refused before anything runs
    void superuserRefused()
    {
        // Takes the test server's own settings, whose login is a superuser, and swaps in only the
        // database name.
        ado::ConnectionSettings super = testdb::serverSettings();
        super.database = db.database;
        admin::TScriptSession session(super);
        try {
            session.Connect();
            QFAIL("connected");
        } catch (const ado::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("суперпользователя")), qPrintable(e.message()));
        }
        // A refused session must not keep the connection it opened to find out who it was.
        QVERIFY(!session.Connection().connected());
    }

    // the session is bound to no user of the program: what needs one refuses there
    void boundToNoUser()
    {
        admin::TScriptSession session(db);
        session.Connect();
        session.Begin();
        try {
            session.RunScript({QStringLiteral("UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_SPR = 'True';")});
            QFAIL("ran");
        } catch (const ado::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("вошедший в программу")), qPrintable(e.message()));
        }
        // After a failing script the session holds no work, so there is nothing left to commit or
        // roll back.
        QVERIFY(!session.Pending());
    }

    // Work nobody decides on is rolled back by the server's idle limit.
    void idleLimitRollsBack()
    {
        admin::TScriptSession session(db);
        session.Connect();
        // Set on the session's own connection, and therefore after Connect; one second keeps the
        // test short.
        session.Connection().executeScript(QStringLiteral("SET idle_in_transaction_session_timeout = '1s'"));
        QCOMPARE(session.IdleLimitSeconds(), 1);
        session.Begin();
        session.RunScript({insert("Забытое")});
        QVERIFY(session.Pending());
        // Well over the limit of one second, so the server has ended the idle session by then.
        QTest::qWait(2500);
        // The connection is gone together with its work, so Commit has to throw and must not
        // report success.
        QVERIFY_THROWS_EXCEPTION(ado::Error, session.Commit());
        QCOMPARE(seen("Забытое"), 0);
        // the next run opens a new connection
        session.Connect();
        session.Begin();
        session.RunScript({insert("После паузы")});
        session.Commit();
        QCOMPARE(seen("После паузы"), 1);
    }

    // Closing with work pending asks; anything but "yes" rolls back.
    void closingAsks()
    {
        for (bool yes : {false, true}) {
            const QString name = yes ? QStringLiteral("Закрыть да") : QStringLiteral("Закрыть нет");
            auto w = window();
            runMemo(runner(*w), insert(name));
            script.answers = {yes};
            w->Window()->reject();
            // The count runs over the whole loop: one question after the "no" round and two after
            // the "yes" round, so each closing asks once.
            QCOMPARE(script.texts(TMessageScript::Question).size(), yes ? 2 : 1);
            QCOMPARE(seen(name), yes ? 1 : 0);
        }
    }

    void grab()
    {
        auto w = window();
        Tfrm_ExScriptSQL* r = runner(*w);
        // The window has to fit a screen of 1366 by 768.
        QVERIFY(w->Window()->width() <= 1366 && w->Window()->height() <= 768);
        runMemo(r, insert("Снимок"));
        testenv::grabTo(w->Window(), QStringLiteral("Tfrm_ExScriptSQL.png"));
        // Settles the pending insert first, so that closing the window at the end of the test has
        // nothing to ask.
        r->ui->Button_rollback->click();
        r->ui->cxPageControl1->setCurrentWidget(r->ui->cxTabSheetFiles);
        testenv::grabTo(w->Window(), QStringLiteral("Tfrm_ExScriptSQL_files_empty.png"));
        script.files = {file("x.sql", "SELECT 1;") + "\n" + file("y.sql", "SELECT 2;")};
        r->ui->dxBarButtonSelect->click();
        testenv::grabTo(w->Window(), QStringLiteral("Tfrm_ExScriptSQL_files.png"));
    }
};

// The test class is declared in this .cpp, so moc's output has to be included below it; without
// that the class does not link.
QTEST_MAIN(TestScriptRunner)
#include "tst_scriptrunner.moc"
