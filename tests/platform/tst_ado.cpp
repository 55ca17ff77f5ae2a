// The data layer against a real PostgreSQL: connection, parameters, datasets,
// edit/post, stored functions, transactions, master-detail and the item model.
#include "TestDatabase.h"
#include "ado/AdoInternal.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include <QApplication>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace ado;

namespace {
// Goes through text because a C++ literal such as 0.1 is already the nearest binary fraction
// before it could be turned into a Decimal. Expected values made here therefore hold exactly the
// digits written.
Decimal dec(const char* text) { return Decimal::fromStringOrZero(QString::fromLatin1(text)); }
} // namespace

// Runs against one database and one open connection that the test functions share. Qt Test calls
// initTestCase() first, init() before each test function and each data row, and cleanupTestCase()
// last, so a test may rely on items 1 to 3 and an empty log whatever ran before it. A slot whose
// name ends in _data fills the table from which the slot of the same name fetches its row. Tests
// that need other settings, event handlers or a broken session open a Connection of their own and
// leave the shared one as it was.
class TestAdo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void connectFailureGivesServerText();
    void connectionEvents();
    void sessionSettings();
    void sslModeIsTheServers_data();
    void sslModeIsTheServers();
    void parameterValuesRoundTrip_data();
    void parameterValuesRoundTrip();
    void parametersAreValuesNotSql();
    void textValuesTravelWhole_data();
    void textValuesTravelWhole();
    void storedTextsRunReadOnly_data();
    void storedTextsRunReadOnly();
    void serverRunsOneStatementPerText();
    void castsRepeatedNamesAndNulls();
    void textComparesWithoutCase();
    void numericIsExact();
    void valuesReadWholeAsTheServerSends_data();
    void valuesReadWholeAsTheServerSends();
    void everyDayReadAsItsText();
    void storedFunctionReturnValue();
    void setReturningFunctionOpens();
    void navigationAndLocate();
    void postInsertUpdateDelete();
    void updateWritesOnlyChangedColumns();
    void failedPostKeepsRowAndState();
    void transactionGuard();
    void multiStatementTextIsAtomic();
    void masterDetail();
    void forEachRowDoesNotMove();
    void describeFieldsRunsNothing();
    void modelRolesAndViewSync();
    void lostConnectionIsReported();

private:
    QVariant scalar(const QString& sql);
    void exec(const QString& sql);
    // Filled once by initTestCase(). Tests copy it before changing a password, database or
    // encryption mode, so the next test still gets working settings.
    ConnectionSettings m_settings;
    // Queries and commands in the tests hold a plain pointer to this connection. They are local
    // objects, so they are gone before cleanupTestCase() destroys it.
    std::unique_ptr<Connection> m_conn;
};

// Reads through the shared session, so inside a transaction that a test has opened there it also
// sees the rows not committed yet.
QVariant TestAdo::scalar(const QString& sql) { return testdb::scalar(m_conn.get(), sql); }

// Runs in the shared session and so takes part in a transaction open on it. The text may hold
// several statements separated by semicolons, as init() and numericIsExact() pass.
void TestAdo::exec(const QString& sql) { testdb::exec(m_conn.get(), sql); }

void TestAdo::initTestCase()
{
    m_settings = testdb::freshDatabase();
    // The tests lean on details of this schema. NAME is citext and UNIQUE, so 'CHERRY' collides
    // with 'Cherry'; the CHECK refuses a QTY of -1; numeric(18,2) gives 0.1 back as 0.10; NOTE has
    // a default, which tells an omitted value from a written null. T_LINES refers to T_ITEMS, so
    // lines have to be deleted before their item. T_SIDE_EFFECT leaves a row in T_LOG as proof
    // that it ran. The names are unquoted, so the server stores them in lower case.
    testdb::execAsOwner(m_settings.database, QStringLiteral(R"sql(
        CREATE SCHEMA IF NOT EXISTS dbo;
        CREATE EXTENSION IF NOT EXISTS citext;
        CREATE TABLE dbo.T_ITEMS (
            ID serial PRIMARY KEY,
            NAME citext NOT NULL UNIQUE,
            PRICE numeric(18,2),
            QTY int CHECK (QTY >= 0),
            NOTE citext DEFAULT 'none',
            CREATED timestamp DEFAULT now());
        CREATE TABLE dbo.T_LINES (
            ID serial PRIMARY KEY,
            ITEM_ID int NOT NULL REFERENCES dbo.T_ITEMS(ID),
            TXT citext);
        CREATE TABLE dbo.T_LOG (ID serial PRIMARY KEY, WHAT citext);
        CREATE FUNCTION dbo.T_ADD(FIRST_ARG int, SECOND_ARG int DEFAULT 100) RETURNS int
            LANGUAGE sql AS 'SELECT FIRST_ARG + SECOND_ARG';
        CREATE FUNCTION dbo.T_ITEMS_ABOVE(MIN_PRICE numeric) RETURNS SETOF dbo.T_ITEMS
            LANGUAGE sql AS 'SELECT * FROM dbo.T_ITEMS WHERE PRICE > MIN_PRICE ORDER BY ID';
        CREATE FUNCTION dbo.T_ECHO(TXT text) RETURNS text LANGUAGE sql AS 'SELECT TXT';
        CREATE FUNCTION dbo.T_SIDE_EFFECT() RETURNS int LANGUAGE plpgsql AS
            $$ BEGIN INSERT INTO dbo.T_LOG (WHAT) VALUES ('ran'); RETURN 1; END $$;
    )sql"));
    m_conn = std::make_unique<Connection>();
    m_conn->setSettings(m_settings);
    m_conn->open();
}

void TestAdo::init()
{
    // every test starts from the same three items with lines
    testdb::execAsOwner(m_settings.database, QStringLiteral("TRUNCATE dbo.T_LINES, dbo.T_ITEMS, dbo.T_LOG RESTART IDENTITY"));
    // The identity counters were just restarted, so Apple, Banana and Cherry get the IDs 1, 2 and
    // 3, and the literal ITEM_ID values 1, 1 and 2 point to existing rows. Items go in before
    // lines because of the foreign key. Apple ends up with two lines, Banana with one and Cherry
    // with none, which masterDetail() counts on.
    exec(QStringLiteral("INSERT INTO dbo.T_ITEMS (NAME, PRICE, QTY) VALUES ('Apple', 1.10, 5), ('Banana', 2.20, 0), "
                        "('Cherry', 3.30, 7); INSERT INTO dbo.T_LINES (ITEM_ID, TXT) VALUES (1, 'a1'), (1, 'a2'), (2, 'b1')"));
}

void TestAdo::cleanupTestCase()
{
    m_conn.reset();
}

// Tries two refused connections on one object: a wrong password, where the wording of the error is
// checked, and then a database that does not exist.
void TestAdo::connectFailureGivesServerText()
{
    Connection c;
    ConnectionSettings s = m_settings;
    s.password = QStringLiteral("definitely-wrong");
    c.setSettings(s);
    try {
        c.open();
        // QFAIL leaves the function, so the check after the catch block is reached only when
        // open() has thrown.
        QFAIL("a wrong password must not connect");
    } catch (const Error& e) {
        // The wording is matched in English, so the test needs a server that reports in English.
        // The check after it is there because libpq ends its messages with a line break, which has
        // to be cut off before the text is shown.
        QVERIFY2(e.message().contains(QStringLiteral("password authentication failed")), qPrintable(e.message()));
        QVERIFY(!e.message().endsWith(QLatin1Char('\n')));
    }
    // A failed open() has to leave the object closed and usable, since the second attempt below
    // gives the same object new settings.
    QVERIFY(!c.connected());

    s = m_settings;
    s.database = QStringLiteral("no_such_database_here");
    c.setSettings(s);
    QVERIFY_THROWS_EXCEPTION(Error, c.open());
}

// Each handler writes its name together with what connected() says at that moment, so one
// comparison of the log proves both the order of the events and the state each of them sees.
void TestAdo::connectionEvents()
{
    Connection c;
    c.setSettings(m_settings);
    QStringList log;
    c.BeforeConnect = [&] { log << QStringLiteral("BeforeConnect:") + (c.connected() ? "open" : "closed"); };
    c.AfterConnect = [&] { log << QStringLiteral("AfterConnect:") + (c.connected() ? "open" : "closed"); };
    c.BeforeDisconnect = [&] { log << QStringLiteral("BeforeDisconnect:") + (c.connected() ? "open" : "closed"); };
    c.AfterDisconnect = [&] { log << QStringLiteral("AfterDisconnect:") + (c.connected() ? "open" : "closed"); };
    c.open();
    c.close();
    c.close();   // closing a closed connection runs no event
    QCOMPARE(log, (QStringList{"BeforeConnect:closed", "AfterConnect:open", "BeforeDisconnect:open",
                               "AfterDisconnect:closed"}));

    // an exception of AfterConnect reaches the caller; the connection stays open
    c.AfterConnect = [] { throw std::runtime_error("after connect failed"); };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.open());
    QVERIFY(c.connected());
    // An exception from BeforeDisconnect reaches the caller of close() as well. The handler is
    // then removed, because it would throw again on the next close().
    c.BeforeDisconnect = [] { throw Error(QStringLiteral("no")); };
    QVERIFY_THROWS_EXCEPTION(Error, c.close());
    c.BeforeDisconnect = nullptr;
    // AfterDisconnect still writes to log, which is declared after c and therefore destroyed
    // before it. Closing here runs that handler while log exists.
    c.close();
    QVERIFY(!c.connected());

    Connection other;
    // The test gives neither connection a name, yet two that live at the same time must be told
    // apart.
    QVERIFY(other.connectionName() != c.connectionName());
}

// Asks the server itself with SHOW, which proves that the settings arrived in the session and were
// not merely remembered by the client.
void TestAdo::sessionSettings()
{
    // With dbo first, a table name without a schema is looked up there before public.
    QCOMPARE(scalar(QStringLiteral("SHOW search_path")).toString(), QStringLiteral("dbo, public"));
    // The server prints a time in the largest unit that divides it evenly, so 300 seconds read as
    // 5min.
    QCOMPARE(scalar(QStringLiteral("SHOW statement_timeout")).toString(), QStringLiteral("5min"));
    QCOMPARE(m_conn->serverUser(), m_settings.user);

    Connection c;
    c.setSettings(m_settings);
    // Set before open() here and changed on the open session further down, so both ways to the
    // server are covered. The sleep of three seconds is well past the limit.
    c.setCommandTimeout(1);
    c.open();
    Query q(&c);
    q.setSql(QStringLiteral("SELECT pg_sleep(3)"));
    try {
        q.open();
        QFAIL("the command time-out must stop the statement");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("statement timeout")), qPrintable(e.message()));
        // The server cancels only the statement. The session lives on, and the same query object
        // is used again below, so this error must not count as a lost connection.
        QVERIFY(!e.connectionLost());
    }
    // Zero switches the limit off in PostgreSQL, and SHOW then answers with a bare 0.
    c.setCommandTimeout(0);
    q.setSql(QStringLiteral("SHOW statement_timeout"));
    q.open();
    QCOMPARE(q.field(0).asString(), QStringLiteral("0"));
}

// The connection's encryption goes to the server as given: the test server offers no
// encryption, so a mode that demands it is refused there, and a mode that is no mode
// is refused before connecting.
void TestAdo::sslModeIsTheServers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("failure");   // part of the error; empty: connects
    QTest::newRow("none stored: prefer") << "" << "";
    QTest::newRow("prefer") << "prefer" << "";
    // Upper case has to be accepted, so the mode cannot simply be compared with the lower-case
    // names.
    QTest::newRow("disable") << "DISABLE" << "";
    QTest::newRow("require") << "require" << "SSL";
    QTest::newRow("verify-full") << "verify-full" << "SSL";
    // The part after the semicolon looks like a further connection setting. The value has to be
    // refused as a whole, not split so that its tail changes the host.
    QTest::newRow("not a mode") << "sometimes;host=elsewhere" << "Неизвестный режим шифрования";
}

// Each row ends in one of two ways: a session the server itself reports as unencrypted, or an
// error that contains the expected text.
void TestAdo::sslModeIsTheServers()
{
    QFETCH(QString, mode);
    QFETCH(QString, failure);
    ConnectionSettings s = m_settings;
    s.sslMode = mode;
    Connection c;
    c.setSettings(s);
    try {
        c.open();
        QVERIFY2(failure.isEmpty(), "connected");
        // pg_stat_ssl has one row for each session. Counting the session's own row where ssl is
        // false gives 1 only if the connection is plain, which is how "prefer" ends when the
        // server offers no encryption.
        QCOMPARE(testdb::scalar(&c, QStringLiteral("SELECT count(*) FROM pg_stat_ssl WHERE pid = pg_backend_pid() "
                                                   "AND NOT ssl")).toInt(), 1);
    } catch (const Error& e) {
        // The test for an empty expectation is needed because contains() is true for an empty
        // string. Without it, an error in a row that should connect would pass.
        QVERIFY2(!failure.isEmpty() && e.message().contains(failure), qPrintable(e.message()));
    }
}

void TestAdo::parameterValuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 30, 250));
    QTest::newRow("text, cyrillic") << QVariant(QStringLiteral("Привет, мир")) << QVariant(QStringLiteral("Привет, мир"));
    QTest::newRow("empty text is not null") << QVariant(QString(QLatin1String(""))) << QVariant(QString(QLatin1String("")));
    QTest::newRow("int") << QVariant(-42) << QVariant(-42);
    // This is 2^53 + 1, the first whole number a double cannot hold. A detour through double would
    // return 9007199254740992.
    QTest::newRow("qlonglong") << QVariant(9007199254740993LL) << QVariant(9007199254740993LL);
    QTest::newRow("bool") << QVariant(true) << QVariant(true);
    // The double comes back as a Decimal equal to 0.1, so it has to travel by its short decimal
    // text and not by the long expansion of its binary value.
    QTest::newRow("double travels exactly") << QVariant(0.1) << dec("0.1").toVariant();
    QTest::newRow("date") << QVariant(QDate(1999, 12, 31)) << QVariant(QDate(1999, 12, 31));
    QTest::newRow("date-time") << QVariant(stamp) << QVariant(stamp);
    // The length is given because the first byte is zero. Without it QByteArray would stop there
    // and hold nothing. The five bytes include a quote and a backslash, which would need escaping
    // inside SQL text.
    QTest::newRow("bytes") << QVariant(QByteArray("\0\x01\xff'\\", 5)) << QVariant(QByteArray("\0\x01\xff'\\", 5));
    // Eighteen significant digits are more than a double keeps, so this row fails if the value
    // passes through one.
    QTest::newRow("decimal") << dec("12345678901234.5678").toVariant() << dec("12345678901234.5678").toVariant();
}

// The parameter is written :V and looked up as "v", so the lookup must ignore case.
void TestAdo::parameterValuesRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    Query q(m_conn.get());
    // Nothing here casts the parameter, so the type of the result column follows from the type
    // sent along with the value.
    q.setSql(QStringLiteral("SELECT :V AS V"));
    q.paramByName(QStringLiteral("v")).setValue(value);
    q.open();
    const QVariant got = q.fieldByName(QStringLiteral("v")).value();
    // The type is compared first because QVariant equality converts between number types: an int 5
    // equals a qlonglong 5, and a change of type would slip through the comparison below.
    QVERIFY2(got.metaType() == expected.metaType(), got.metaType().name());
    QCOMPARE(got, expected);
}

// A text value reaches the server and comes back byte for byte whatever it holds, as a
// query parameter, a command parameter, a posted field and a function argument; a text
// with U+0000 (which PostgreSQL text cannot hold) is refused before it is sent.
void TestAdo::textValuesTravelWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("quotes") << QStringLiteral("O'Brien \"Ltd\" ''x'' `y`") << false;
    QTest::newRow("positional mark") << QStringLiteral("$1 $2::text $$ $tag$") << false;
    QTest::newRow("named mark") << QStringLiteral(":NAME :: :=x ?") << false;
    QTest::newRow("backslashes") << QStringLiteral("C:\\temp\\new \\x41 \\\\ E'\\n'") << false;
    QTest::newRow("comment and statement") << QStringLiteral("x'; DROP TABLE T_ITEMS; -- /* */") << false;
    QTest::newRow("control characters") << QStringLiteral("line1\nline2\r\n\ttab\x01\x1f") << false;
    QTest::newRow("Cyrillic and emoji") << QStringLiteral("Ёжик в тумане — «ёлка» \U0001F600") << false;
    QTest::newRow("blanks around") << QStringLiteral("  padded  ") << false;
    // The marker at the end shows that the tail arrived and the text was not cut. In UTF-8 the
    // value takes 200,003 bytes, two for each Cyrillic letter and three for the marker.
    QTest::newRow("100,000 characters") << QString(100000, QChar(0x0416)) + QStringLiteral("end") << false;
    QTest::newRow("U+0000 inside") << QStringLiteral("before") + QChar(0) + QStringLiteral("after") << true;
    QTest::newRow("U+0000 alone") << QString(QChar(0)) << true;
}

// Sends the same text along four routes and lets check() judge each: a query parameter, a command
// parameter, a field written by post() and a function argument.
void TestAdo::textValuesTravelWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    // The count at the end is compared with this one. An accepted text adds two rows, from the
    // command and from the posted record. A refused text adds only the posted record, which was
    // first stored with another value.
    const int logRows = scalar(QStringLiteral("SELECT count(*) FROM dbo.T_LOG")).toInt();
    const QString refusal = QStringLiteral("символ с кодом 0");
    // Runs one route. An accepted text must come back equal, a refused one must raise an Error
    // with the expected wording. The QVERIFY2 macros return from this lambda only, so after a
    // failure the remaining routes still run and path names the one that failed.
    auto check = [&](const std::function<QString()>& roundTrip, const char* path) {
        try {
            const QString back = roundTrip();
            QVERIFY2(!refused, path);
            QVERIFY2(back == text, qPrintable(QStringLiteral("%1: %2 characters came back, %3 sent")
                                                  .arg(QLatin1String(path)).arg(back.size()).arg(text.size())));
        } catch (const Error& e) {
            QVERIFY2(refused, qPrintable(QLatin1String(path) + QStringLiteral(": ") + e.message()));
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
    };
    // Stays -1 if the query never delivers a row, so it cannot be mistaken for a real length.
    int serverLength = -1;
    check([&]() -> QString {
        Query q(m_conn.get());
        // The mark :V is followed directly by a :: cast, so the scanner has to end the name there
        // and must not take the second colon of the cast for the start of another parameter.
        q.setSql(QStringLiteral("SELECT :V::text AS V, length(:V::text) AS N"));
        q.paramByName(QStringLiteral("V")).setValue(text);
        q.open();
        serverLength = q.fieldByName(QStringLiteral("N")).asInteger();
        return q.fieldByName(QStringLiteral("V")).asString();
    }, "query");
    // The server counts code points while QString::size() counts UTF-16 units. The emoji row has
    // one character that is two units, so the text is converted to UCS-4 before counting.
    if (!refused)
        QCOMPARE(serverLength, int(text.toUcs4().size()));
    check([&]() -> QString {
        Command c(m_conn.get());
        c.setCommandText(QStringLiteral("INSERT INTO dbo.T_LOG (WHAT) VALUES (:WHAT)"));
        c.paramByName(QStringLiteral("WHAT")).setValue(text);
        c.execute();
        return scalar(QStringLiteral("SELECT WHAT FROM dbo.T_LOG ORDER BY ID DESC LIMIT 1")).toString();
    }, "command");
    // Filled only when the second post() fails. It carries the field's value out of the lambda,
    // whose query is gone by the time the check is made.
    QString keptInEdit;
    check([&]() -> QString {
        Query q(m_conn.get());
        // Serial numbers start at 1, so this finds no row. It opens an empty dataset that has the
        // columns append() needs.
        q.setSql(QStringLiteral("SELECT ID, WHAT FROM dbo.T_LOG WHERE ID = 0"));
        q.setUpdateTable(QStringLiteral("dbo.T_LOG"));
        q.open();
        q.append();
        // The record is stored once with a harmless value and then edited, so the text under test
        // travels in an UPDATE. The command above has covered INSERT.
        q.fieldByName(QStringLiteral("WHAT")).setValue(QStringLiteral("first"));
        q.post();
        q.edit();
        q.fieldByName(QStringLiteral("WHAT")).setValue(text);
        try {
            q.post();
        } catch (const Error&) {
            // The value is read before the rethrow, because unwinding the lambda destroys the
            // query and its edit buffer.
            keptInEdit = q.fieldByName(QStringLiteral("WHAT")).asString();
            throw;
        }
        return scalar(QStringLiteral("SELECT WHAT FROM dbo.T_LOG WHERE ID = %1")
                          .arg(q.fieldByName(QStringLiteral("ID")).asInteger())).toString();
    }, "posted field");
    if (refused)   // the typed value stays in the row being edited
        QCOMPARE(keptInEdit, text);
    check([&]() -> QString {
        StoredProc p(m_conn.get());
        p.setProcedureName(QStringLiteral("T_ECHO"));
        p.paramByName(QStringLiteral("@TXT")).setValue(text);
        p.execProc();
        return p.paramByName(QStringLiteral("@RETURN_VALUE")).value().toString();
    }, "function argument");
    // a refused value stored nothing (the posted row's first value aside)
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_LOG")).toInt(), logRows + (refused ? 1 : 2));
}

// A text kept in the database runs as one read-only statement: a second statement, a
// write, or a function that writes fails with a message naming the setting, and
// nothing changes, whether the query reads all rows, pages on demand, or runs inside a
// transaction of the caller.
void TestAdo::storedTextsRunReadOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("onDemand");
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<QString>("failure");   // empty: the text runs
    const QString items = QStringLiteral("SELECT ID, NAME FROM dbo.T_ITEMS ORDER BY ID");
    QTest::newRow("a plain SELECT") << items << false << false << QString();
    QTest::newRow("a plain SELECT, on demand") << items << true << false << QString();
    QTest::newRow("a plain SELECT, in a transaction") << items << false << true << QString();
    QTest::newRow("a second statement")
        << items + QStringLiteral("; DELETE FROM dbo.T_ITEMS") << false << false << QStringLiteral("больше одного");
    QTest::newRow("a second statement, on demand")
        << items + QStringLiteral("; DELETE FROM dbo.T_ITEMS") << true << false << QStringLiteral("больше одного");
    // the server ends a -- comment at a carriage return: what follows is a statement
    const QString afterReturn = items + QStringLiteral(" --\r; COMMIT; UPDATE dbo.T_ITEMS SET QTY = 99");
    // A scanner that ends a comment only at a line feed would see one statement here. The server
    // sees three: the SELECT, a COMMIT and the UPDATE. The COMMIT matters most, as it would end a
    // read-only transaction and let the UPDATE write.
    QTest::newRow("a comment ended by a carriage return") << afterReturn << false << false
                                                          << QStringLiteral("больше одного");
    QTest::newRow("a comment ended by a carriage return, on demand") << afterReturn << true << false
                                                                     << QStringLiteral("больше одного");
    QTest::newRow("a comment ended by a carriage return, in a transaction")
        << afterReturn << false << true << QStringLiteral("больше одного");
    QTest::newRow("a write before the SELECT")
        << QStringLiteral("UPDATE dbo.T_ITEMS SET QTY = 99; ") + items << false << false
        << QStringLiteral("больше одного");
    // RETURNING makes this a single statement that delivers rows like a SELECT, so neither
    // counting statements nor looking for a result set is enough to refuse it.
    QTest::newRow("an UPDATE") << QStringLiteral("UPDATE dbo.T_ITEMS SET QTY = 99 RETURNING ID, NAME") << false << false
                               << QStringLiteral("изменить данные");
    // Begins with WITH and delivers rows, yet deletes. Looking at the first word would not show
    // the write.
    QTest::newRow("a writing CTE") << QStringLiteral("WITH d AS (DELETE FROM dbo.T_LINES RETURNING ID) SELECT * FROM d")
                                   << true << false << QStringLiteral("изменить данные");
    // Nothing in this text reveals a write. It comes to light only when the function runs, so the
    // refusal has to come from the execution.
    QTest::newRow("a function that writes") << QStringLiteral("SELECT ID, dbo.T_SIDE_EFFECT() FROM dbo.T_ITEMS")
                                            << false << false << QStringLiteral("изменить данные");
    QTest::newRow("a function that writes, on demand")
        << QStringLiteral("SELECT ID, dbo.T_SIDE_EFFECT() FROM dbo.T_ITEMS") << true << false
        << QStringLiteral("изменить данные");
    QTest::newRow("a function that writes, in a transaction")
        << QStringLiteral("SELECT ID, dbo.T_SIDE_EFFECT() FROM dbo.T_ITEMS") << false << true
        << QStringLiteral("изменить данные");
}

// Takes a snapshot of the data, runs the text under the given mode, checks the outcome and
// compares the snapshot again. The message stays empty when the query opens without an error.
void TestAdo::storedTextsRunReadOnly()
{
    QFETCH(QString, sql);
    QFETCH(bool, onDemand);
    QFETCH(bool, inTransaction);
    QFETCH(QString, failure);
    // Packs the data into one string to compare before and after. From the starting rows it is
    // 1:Apple:5,2:Banana:0,3:Cherry:7|3|0, where the last two numbers count the lines and the log
    // rows.
    const QString state = QStringLiteral(
        "SELECT (SELECT string_agg(ID || ':' || NAME || ':' || QTY, ',' ORDER BY ID) FROM dbo.T_ITEMS) || '|' || "
        "(SELECT count(*) FROM dbo.T_LINES) || '|' || (SELECT count(*) FROM dbo.T_LOG)");
    const QString before = scalar(state).toString();
    // Held by pointer because only some rows need a transaction, while it must outlive the block
    // that starts it. If a check returns early, destroying it uncommitted rolls the work back.
    std::unique_ptr<Transaction> transaction;
    if (inTransaction) {
        transaction = std::make_unique<Transaction>(*m_conn);
        // Not committed yet when the query runs. If a refused text rolled back the whole
        // transaction, this row would be missing from the count of 2 below.
        exec(QStringLiteral("INSERT INTO dbo.T_LOG (WHAT) VALUES ('the caller''s own row')"));
    }
    Query q(m_conn.get());
    q.setSql(sql);
    q.setFetchOnDemand(onDemand);
    // Set before open(), since it decides how the text is run. The name given here is the one the
    // error message has to begin with.
    q.setReadOnlyText(QStringLiteral("T_SETTINGS.SQL_TEXT"));
    QString message;
    try {
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 1);
    } catch (const Error& e) {
        message = e.message();
    }
    if (failure.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
    } else {
        QVERIFY2(message.startsWith(QStringLiteral("Запрос из настройки T_SETTINGS.SQL_TEXT не выполнен"))
                     && message.contains(failure),
                 qPrintable(message));
    }
    if (transaction) {
        // the caller's transaction goes on, writable, and keeps its own row
        exec(QStringLiteral("INSERT INTO dbo.T_LOG (WHAT) VALUES ('after')"));
        transaction->commit();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_LOG")).toInt(), 2);
        // The snapshot counts log rows, so the two rows committed here would turn its final 0 into
        // 2.
        exec(QStringLiteral("DELETE FROM dbo.T_LOG"));
    }
    QCOMPARE(scalar(state).toString(), before);
}

// Whatever the client's scanner makes of a text, the server is handed it as one
// statement: a second one is refused and nothing of the text runs.
void TestAdo::serverRunsOneStatementPerText()
{
    const QString before = scalar(QStringLiteral("SELECT count(*) FROM dbo.T_ITEMS")).toString();
    // Calls detail::exec directly instead of going through Query or Command. Both forms are tried
    // because libpq has two kinds of call: the plain one accepts several statements in a text,
    // while the one with parameters accepts a single statement, so the case without parameters
    // needs its own proof.
    for (const QList<detail::PgValue>& params : {QList<detail::PgValue>{}, {detail::toPg(1, QMetaType::Int, false)}}) {
        const QString sql = params.isEmpty() ? QStringLiteral("SELECT 1; DELETE FROM dbo.T_ITEMS")
                                             : QStringLiteral("SELECT $1::int; DELETE FROM dbo.T_ITEMS");
        QVERIFY_THROWS_EXCEPTION(Error, detail::exec(detail::handle(*m_conn), sql, params));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_ITEMS")).toString(), before);
}

void TestAdo::parametersAreValuesNotSql()
{
    // Pasted into the SQL text, this would close the literal and the value list and then start a
    // DROP. As a parameter it is merely an odd name.
    const QString evil = QStringLiteral("x'); DROP TABLE dbo.T_ITEMS; --");
    Command c(m_conn.get());
    // The second mark stands inside a quoted literal and is plain text, so one parameter is found
    // and the literal arrives with its colon.
    c.setCommandText(QStringLiteral("INSERT INTO dbo.T_ITEMS (NAME, NOTE) VALUES (:NAME, ':NOT_A_PARAM')"));
    QCOMPARE(c.parameters().count(), 1);
    c.paramByName(QStringLiteral("NAME")) = evil;
    QCOMPARE(c.execute(), 1);
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT NAME, NOTE FROM dbo.T_ITEMS WHERE NAME = :N"));
    q.paramByName(QStringLiteral("N")) = evil;
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("NAME")).asString(), evil);
    QCOMPARE(q.fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral(":NOT_A_PARAM"));
    // Three starting items plus the new one, which also shows that the table still exists.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_ITEMS")).toLongLong(), 4LL);
}

void TestAdo::castsRepeatedNamesAndNulls()
{
    Query q(m_conn.get());
    // Five names follow a colon but only A, B and C are parameters: :A and :a are the same one, :D
    // stands inside dollar quotes and :E in a comment. A is used both as a number and as text, so
    // the value "21" gives 21 + 21 = 42 in S and remains "21" in T.
    q.setSql(QStringLiteral("SELECT :A::int + :a::int AS S, :A || '' AS T, :B::text IS NULL AS B_NULL, "
                            "pg_typeof(:C)::text AS C_TYPE, $$ :D $$ AS D -- :E"));
    QCOMPARE(q.parameters().count(), 3);
    q.paramByName(QStringLiteral("A")) = QStringLiteral("21");
    q.paramByName(QStringLiteral("B")).clear();
    q.paramByName(QStringLiteral("C")).setDataType(QMetaType::Int);   // a typed null
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("S")).asInteger(), 42);
    QCOMPARE(q.fieldByName(QStringLiteral("T")).asString(), QStringLiteral("21"));
    QVERIFY(q.fieldByName(QStringLiteral("B_NULL")).asBoolean());
    QCOMPARE(q.fieldByName(QStringLiteral("C_TYPE")).asString(), QStringLiteral("integer"));
    QCOMPARE(q.fieldByName(QStringLiteral("D")).asString(), QStringLiteral(" :D "));

    // the usual "optional filters": the same name tested for null and compared, with no type given
    q.close();
    // A bare :QTY IS NULL gives PostgreSQL nothing from which to work out a type, and such a
    // statement can be refused for that reason. It has to run all the same, with the values still
    // unset. Both filters are then off and the three items are counted.
    q.setSql(QStringLiteral("SELECT count(*), (:NAME IS NOT NULL) AS HAS_NAME FROM dbo.T_ITEMS "
                            "WHERE (:QTY IS NULL OR QTY = :QTY) AND (:NAME IS NULL OR NAME = :NAME)"));
    q.open();
    QCOMPARE(q.field(0).asInteger(), 3);
    QCOMPARE(q.fieldByName(QStringLiteral("HAS_NAME")).value(), QVariant(false));
    q.close();
    // Only Cherry has a QTY of 7. The null test and the comparison both use this one value.
    q.paramByName(QStringLiteral("QTY")) = 7;
    q.open();
    QCOMPARE(q.field(0).asInteger(), 1);
    q.close();
    // Clearing switches the first filter off again, so the next count depends on NAME alone. APPLE
    // finds Apple because the column is citext.
    q.paramByName(QStringLiteral("QTY")).clear();
    q.paramByName(QStringLiteral("NAME")) = QStringLiteral("APPLE");
    q.open();
    QCOMPARE(q.field(0).asInteger(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("HAS_NAME")).value(), QVariant(true));
}

// Depends on how the parameter is typed. If it were declared as text, PostgreSQL would compare
// citext with text as plain text, and bAnAnA would not find Banana.
void TestAdo::textComparesWithoutCase()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID FROM dbo.T_ITEMS WHERE NAME = :N"));
    q.paramByName(QStringLiteral("N")) = QStringLiteral("bAnAnA");
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field(0).asInteger(), 2);
}

// Rows read whole are held compactly and each value is made when asked for: every
// kind of value comes back as reading the server's text gives it, whatever stands
// before it in the row (nulls past the first byte of the null mask, values of other
// layouts), and the value after it is found.
void TestAdo::valuesReadWholeAsTheServerSends_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("text") << "'Привет, мир'::text" << QVariant(QStringLiteral("Привет, мир"));
    QTest::newRow("empty text") << "''::text" << QVariant(QString(QLatin1String("")));
    // Takes 600 bytes in UTF-8, so its length does not fit in a single byte.
    QTest::newRow("long text") << "repeat('ж', 300)" << QVariant(QString(300, QChar(0x436)));
    QTest::newRow("smallint") << "(-7)::smallint" << QVariant(-7);
    QTest::newRow("bigint") << "(-9007199254740993)::bigint" << QVariant(-9007199254740993LL);
    QTest::newRow("bool") << "false" << QVariant(false);
    QTest::newRow("float") << "(-2.5)::float8" << QVariant(-2.5);
    QTest::newRow("float infinity") << "'-Infinity'::float8" << QVariant(-HUGE_VAL);
    // The whole part is zero, so the minus sign cannot be recovered from it: reading "-0" as a
    // number loses the sign, which has to be kept separately.
    QTest::newRow("numeric") << "(-0.05)::numeric(18,2)" << dec("-0.05").toVariant();
    // Has 28 digits, while a 64-bit integer holds about 19.
    QTest::newRow("numeric beyond 64 bits")
        << "123456789012345678901234.5678::numeric" << dec("123456789012345678901234.5678").toVariant();
    // This numeric value is delivered as text, so a numeric column can hold something other than a
    // Decimal.
    QTest::newRow("numeric NaN") << "'NaN'::numeric" << QVariant(QStringLiteral("NaN"));
    QTest::newRow("date") << "DATE '1999-12-31'" << QVariant(QDate(1999, 12, 31));
    // The result is an invalid QDate, not an empty QVariant, so the column's type is kept even
    // where Qt has no such date.
    QTest::newRow("date infinity") << "'infinity'::date" << QVariant(QDate());
    QTest::newRow("date before the year 1000") << "DATE '0999-12-31'" << QVariant(QDate(999, 12, 31));
    QTest::newRow("time") << "TIME '13:45:30.25'" << QVariant(QTime(13, 45, 30, 250));
    // The server accepts 24:00 as the end of the day. QTime stops one millisecond earlier, so the
    // value becomes the last time it can hold.
    QTest::newRow("time 24:00") << "TIME '24:00'" << QVariant(QTime(23, 59, 59, 999));
    QTest::newRow("time stamp") << "TIMESTAMP '2024-02-29 13:45:30.25'"
                                << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 250)));
    // 10:00 at +03 is 07:00 in UTC. It is converted to local time, so the expectation holds in
    // whatever zone the test runs.
    QTest::newRow("time stamp with zone")
        << "'2024-03-01 10:00:00+03'::timestamptz"
        << QVariant(QDateTime(QDate(2024, 3, 1), QTime(7, 0), Qt::UTC).toLocalTime());
    QTest::newRow("time stamp infinity") << "'infinity'::timestamp" << QVariant(QDateTime());
    // The microseconds are cut, not rounded. Rounding would carry this value over into the first
    // moment of 2024.
    QTest::newRow("time stamp in microseconds")
        << "TIMESTAMP '2023-12-31 23:59:59.999999'"
        << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
    QTest::newRow("time stamp before the year 1000")
        << "TIMESTAMP '0999-03-01 08:00:00'" << QVariant(QDateTime(QDate(999, 3, 1), QTime(8, 0)));
    QTest::newRow("bytes") << "'\\x00ff27'::bytea" << QVariant(QByteArray("\0\xff'", 3));
    QTest::newRow("void") << "pg_sleep(0)" << QVariant();
}

// Puts the value in the middle of a row and reads it by row and column and also through the
// current record. The columns after and before it are read too, so a wrong length or offset shows
// even when the value itself is right.
void TestAdo::valuesReadWholeAsTheServerSends()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    // Nine nulls, because eight flags fill one byte and the ninth needs the next. They take
    // columns 0 to 8, which puts BEFORE at 9, the tested value at 10 and AFTER at 11.
    QString nulls;
    for (int i = 0; i < 9; ++i)
        nulls += QStringLiteral("NULL::int AS N%1, ").arg(i);
    Query q(m_conn.get());
    // The form of arg() with two arguments fills both marks in one pass, so text inserted for the
    // first is not searched for the second.
    q.setSql(QStringLiteral("SELECT %1'x' AS BEFORE, %2 AS V, 7 AS AFTER FROM generate_series(1, 3)").arg(nulls, expression));
    q.open();
    for (int row = 0; row < 3; ++row) {
        const QVariant got = q.value(row, 10);
        QVERIFY2(got.metaType() == expected.metaType(), got.metaType().name());
        QCOMPARE(got, expected);
        QCOMPARE(q.value(row, 11), QVariant(7));
        QCOMPARE(q.value(row, 0), QVariant());
    }
    q.setRecNo(1);
    QCOMPARE(q.fieldByName(QStringLiteral("V")).value(), expected);
    QCOMPARE(q.fieldByName(QStringLiteral("BEFORE")).value(), QVariant(QStringLiteral("x")));
}

// Dates and time stamps in the server's usual form are read by arithmetic of their
// own: every day of eight centuries (each kind of leap year among them) comes back as
// the day its text names.
void TestAdo::everyDayReadAsItsText()
{
    Query q(m_conn.get());
    // T is made by the server's to_char and serves as the independent reference for the other two
    // columns. TS has six decimals, of which the reader is expected to keep the first three.
    q.setSql(QStringLiteral("SELECT d::date AS D, to_char(d, 'YYYY-MM-DD') AS T, "
                            "d + interval '13:07:05.123456' AS TS "
                            "FROM generate_series(TIMESTAMP '1599-12-01', TIMESTAMP '2401-03-31', interval '1 day') d"));
    q.open();
    // The range has about 292,700 days. Without this check an empty result would pass, since the
    // loop below would find nothing wrong.
    QVERIFY(q.recordCount() > 290000);
    // Mismatches are counted and judged after the loop, because a QCOMPARE inside the callback
    // would leave only the callback. Just the first is printed, so that one mistake in the
    // arithmetic does not fill the log with thousands of lines.
    int wrong = 0;
    q.forEachRow([&](int row) {
        const QDate day = QDate::fromString(q.value(row, 1).toString(), Qt::ISODate);
        if (q.value(row, 0) != QVariant(day) || q.value(row, 2) != QVariant(QDateTime(day, QTime(13, 7, 5, 123))))
            if (++wrong == 1)
                qWarning("%s read as %s and %s", qPrintable(q.value(row, 1).toString()),
                         qPrintable(q.value(row, 0).toDate().toString(Qt::ISODate)),
                         qPrintable(q.value(row, 2).toDateTime().toString(Qt::ISODateWithMs)));
    });
    QCOMPARE(wrong, 0);
}

// Adds 0.1 and 0.2, which in double arithmetic gives 0.30000000000000004, and then sends a long
// amount through a parameter.
void TestAdo::numericIsExact()
{
    exec(QStringLiteral("UPDATE dbo.T_ITEMS SET PRICE = 0.1 WHERE ID = 1; UPDATE dbo.T_ITEMS SET PRICE = 0.2 WHERE ID = 2"));
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, PRICE FROM dbo.T_ITEMS WHERE ID <= 2 ORDER BY ID"));
    q.open();
    QCOMPARE(q.fieldDefs()[1].type, QMetaType::Type(qMetaTypeId<Decimal>()));
    Decimal sum;
    q.forEachRow([&](int row) { sum += Decimal::fromVariant(q.value(row, 1)); });
    // The text shows that the sum keeps the two decimals of the column. The comparison after it
    // shows that equality goes by value, so 0.30 equals 0.3.
    QCOMPARE(sum.toString(), QStringLiteral("0.30"));
    QCOMPARE(sum, dec("0.3"));
    QCOMPARE(scalar(QStringLiteral("SELECT sum(PRICE) FROM dbo.T_ITEMS WHERE ID <= 2")).value<Decimal>().toString(),
             QStringLiteral("0.30"));

    // through a parameter into a numeric(18,2) column and back
    Command c(m_conn.get());
    c.setCommandText(QStringLiteral("UPDATE dbo.T_ITEMS SET PRICE = :P WHERE ID = 3"));
    c.paramByName(QStringLiteral("P")) = dec("12345678901234.56").toVariant();
    c.execute();
    const QVariant back = scalar(QStringLiteral("SELECT PRICE FROM dbo.T_ITEMS WHERE ID = 3"));
    QCOMPARE(back.value<Decimal>().toString(), QStringLiteral("12345678901234.56"));
    // Lets the server turn the stored number into text. Reading it back as a Decimal alone would
    // not reveal an error on the way in that is undone on the way out.
    QCOMPARE(scalar(QStringLiteral("SELECT PRICE::text FROM dbo.T_ITEMS WHERE ID = 3")).toString(),
             QStringLiteral("12345678901234.56"));
}

void TestAdo::storedFunctionReturnValue()
{
    StoredProc sp(m_conn.get());
    // The ;1 after the name must not prevent the function from being found.
    sp.setProcedureName(QStringLiteral("T_ADD;1"));
    // PostgreSQL keeps argument names in lower case; both spellings find them
    sp.paramByName(QStringLiteral("@FIRST_ARG")) = 2;
    sp.paramByName(QStringLiteral("SECOND_ARG")) = 40;
    // The return value is already listed before the call, next to the declared arguments.
    QVERIFY(sp.parameters().findParam(QStringLiteral("@RETURN_VALUE")));
    sp.execProc();
    QCOMPARE(sp.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger(), 42);

    // an argument with a default left out
    sp.paramByName(QStringLiteral("@SECOND_ARG")).clear();
    sp.execProc();
    QCOMPARE(sp.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger(), 102);

    StoredProc qualified(m_conn.get());
    qualified.setProcedureName(QStringLiteral("dbo.T_ADD"));
    // A text is given for an int argument. The result has to be the int 10, so the value is
    // converted and not joined or returned as text.
    qualified.paramByName(QStringLiteral("@FIRST_ARG")) = QStringLiteral("5");
    qualified.paramByName(QStringLiteral("@SECOND_ARG")) = 5;
    qualified.execProc();
    QCOMPARE(qualified.paramByName(QStringLiteral("@RETURN_VALUE")).value(), QVariant(10));

    StoredProc missing(m_conn.get());
    // Setting an unknown name must not throw by itself. The error is expected from execProc().
    missing.setProcedureName(QStringLiteral("NO_SUCH_FUNCTION"));
    QVERIFY_THROWS_EXCEPTION(Error, missing.execProc());
}

// Of the prices 1.10, 2.20 and 3.30 two lie above 2. Such a function is opened like a query, with
// a record to move through, instead of being run for a return value.
void TestAdo::setReturningFunctionOpens()
{
    StoredProc sp(m_conn.get());
    sp.setProcedureName(QStringLiteral("T_ITEMS_ABOVE"));
    sp.paramByName(QStringLiteral("@MIN_PRICE")) = dec("2").toVariant();
    sp.open();
    QCOMPARE(sp.recordCount(), 2);
    QCOMPARE(sp.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Banana"));
    sp.next();
    QCOMPARE(sp.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Cherry"));
}

void TestAdo::navigationAndLocate()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT * FROM dbo.T_ITEMS ORDER BY ID"));
    QStringList events;
    q.BeforeOpen = [&](DataSet&) { events << QStringLiteral("BeforeOpen"); };
    q.AfterOpen = [&](DataSet&) { events << QStringLiteral("AfterOpen"); };
    // Records the row number too, so the comparison below shows that opening already stands on row
    // 0 when AfterScroll runs, and that this happens after AfterOpen.
    q.AfterScroll = [&](DataSet& ds) { events << QStringLiteral("AfterScroll:%1").arg(ds.recNo()); };
    q.open();
    QCOMPARE(events, (QStringList{"BeforeOpen", "AfterOpen", "AfterScroll:0"}));
    QCOMPARE(q.recordCount(), 3);
    QVERIFY(q.bof());
    QVERIFY(!q.eof());
    QCOMPARE(q.fieldIndex(QStringLiteral("Price")), 2);
    QVERIFY_THROWS_EXCEPTION(Error, q.fieldByName(QStringLiteral("NOPE")));

    q.last();
    QVERIFY(q.eof());
    QCOMPARE(q.recNo(), 2);
    q.next();
    QVERIFY(q.eof());
    q.first();
    int seen = 0;
    // Arriving at the last row with next() must not set eof() yet, or the loop would skip that row
    // and count 2. The call to next() made from there sets it. last() is different, as checked
    // above: it sets eof() at once.
    while (!q.eof()) {
        ++seen;
        q.next();
    }
    QCOMPARE(seen, 3);

    // A row of -1 means that nothing is to be found.
    struct Case { QStringList fields; QVariantList values; int options; int row; };
    // NAME is citext on the server, yet options of 0 still tell banana from Banana, because the
    // search compares on the client. Prices are compared by value, so 1.1 finds 1.10 and the text
    // "3.30" finds the number. A null finds nothing here, since each item has a QTY.
    const std::vector<Case> cases = {
        {{"NAME"}, {QStringLiteral("banana")}, LocateCaseInsensitive, 1},
        {{"NAME"}, {QStringLiteral("banana")}, 0, -1},
        {{"NAME"}, {QStringLiteral("ch")}, LocateCaseInsensitive | LocatePartialKey, 2},
        {{"PRICE"}, {dec("1.1").toVariant()}, 0, 0},
        {{"PRICE"}, {QStringLiteral("3.30")}, 0, 2},
        {{"qty", "name"}, {0, QStringLiteral("Banana")}, 0, 1},
        {{"QTY"}, {QVariant()}, 0, -1},
    };
    for (const Case& c : cases) {
        // Starting from row 0 makes a failed search visible: the record must still be 0
        // afterwards.
        q.setRecNo(0);
        const bool found = q.locate(c.fields, c.values, c.options);
        QCOMPARE(found, c.row >= 0);
        QCOMPARE(q.recNo(), c.row >= 0 ? c.row : 0);
    }
}

// Takes one dataset through insert, update, an implied post and delete, comparing the record in
// memory with the server after each step. Three further queries cover a deduced table and key, an
// invalid table name and a read-only dataset.
void TestAdo::postInsertUpdateDelete()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT * FROM dbo.T_ITEMS ORDER BY ID"));
    q.setUpdateTable(QStringLiteral("dbo.T_ITEMS"));
    q.setKeyFields({QStringLiteral("ID")});
    QStringList events;
    // The state is logged as a number. The expected 3 and 1 mean that BeforePost still sees the
    // insert, while AfterPost sees the dataset back in browsing.
    q.BeforePost = [&](DataSet& ds) { events << QStringLiteral("BeforePost:%1").arg(int(ds.state())); };
    q.AfterPost = [&](DataSet& ds) { events << QStringLiteral("AfterPost:%1").arg(int(ds.state())); };
    // Runs when the new record is made, before the test fills it. QTY has no default on the
    // server, so the 1 found after the post can come only from here.
    q.OnNewRecord = [&](DataSet& ds) { ds.fieldByName(QStringLiteral("QTY")).setValue(1); };
    q.open();

    // insert: the identity and the defaults come back into the row
    q.append();
    QCOMPARE(q.state(), DataSetState::Insert);
    q.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("Дыня"));
    // Given as text, but the column is numeric, so it has to read back as a Decimal below.
    q.fieldByName(QStringLiteral("PRICE")).setValue(QStringLiteral("9.99"));
    q.post();
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(events, (QStringList{"BeforePost:3", "AfterPost:1"}));
    QCOMPARE(q.recordCount(), 4);
    QCOMPARE(q.recNo(), 3);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 4);
    QCOMPARE(q.fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("none"));
    QCOMPARE(q.fieldByName(QStringLiteral("QTY")).asInteger(), 1);
    QVERIFY(q.fieldByName(QStringLiteral("CREATED")).asDateTime().isValid());
    QCOMPARE(q.fieldByName(QStringLiteral("PRICE")).value(), dec("9.99").toVariant());
    // The name was stored with a capital letter. Finding it in lower case relies on citext and on
    // a database locale that knows Cyrillic letters.
    QCOMPARE(scalar(QStringLiteral("SELECT PRICE FROM dbo.T_ITEMS WHERE NAME = 'дыня'")), dec("9.99").toVariant());

    // update
    QVERIFY(q.locate(QStringLiteral("NAME"), QStringLiteral("Apple")));
    q.edit();
    q.fieldByName(QStringLiteral("PRICE")).setValue(dec("1.25").toVariant());
    // Clearing has to write a null. If the column were left out of the UPDATE, the old text "none"
    // would remain.
    q.fieldByName(QStringLiteral("NOTE")).clear();
    q.post();
    QCOMPARE(scalar(QStringLiteral("SELECT PRICE FROM dbo.T_ITEMS WHERE ID = 1")), dec("1.25").toVariant());
    QVERIFY(scalar(QStringLiteral("SELECT NOTE FROM dbo.T_ITEMS WHERE ID = 1")).isNull());
    QCOMPARE(q.fieldByName(QStringLiteral("PRICE")).asDecimal(), dec("1.25"));

    // moving with a pending edit writes it
    q.edit();
    q.fieldByName(QStringLiteral("QTY")).setValue(11);
    // No post() is called. Leaving the record is what sends the new quantity to the server.
    q.next();
    QCOMPARE(scalar(QStringLiteral("SELECT QTY FROM dbo.T_ITEMS WHERE ID = 1")).toInt(), 11);

    // delete
    QVERIFY(q.locate(QStringLiteral("ID"), 3));
    // Cherry has no lines, so the foreign key lets it go. It stood at row 2, and the record after
    // it, ID 4, moves up into that place and becomes current.
    q.deleteRecord();
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 4);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_ITEMS WHERE ID = 3")).toInt(), 0);

    // without a named table or keys: the query's one table and its primary key
    Query plain(m_conn.get());
    // SHOUT is an expression and no column of the table, so the UPDATE has to leave it out while
    // the record keeps the value given to it.
    plain.setSql(QStringLiteral("SELECT ID, NAME, upper(NAME) AS SHOUT FROM dbo.T_ITEMS WHERE ID = 2"));
    plain.open();
    plain.edit();
    plain.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("Plantain"));
    plain.fieldByName(QStringLiteral("SHOUT")).setValue(QStringLiteral("kept in the row only"));
    plain.post();
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM dbo.T_ITEMS WHERE ID = 2")).toString(), QStringLiteral("Plantain"));
    QCOMPARE(plain.fieldByName(QStringLiteral("SHOUT")).asString(), QStringLiteral("kept in the row only"));

    // names reaching SQL text are checked
    Query bad(m_conn.get());
    bad.setSql(QStringLiteral("SELECT * FROM dbo.T_ITEMS"));
    bad.setUpdateTable(QStringLiteral("dbo.T_ITEMS; DROP TABLE dbo.T_LOG"));
    bad.open();
    // Opening and editing succeed despite the bad table name. It is refused when post() builds a
    // statement from it, and cancel() then drops the edit that is still pending.
    bad.edit();
    bad.fieldByName(QStringLiteral("QTY")).setValue(3);
    QVERIFY_THROWS_EXCEPTION(Error, bad.post());
    bad.cancel();

    Query ro(m_conn.get());
    ro.setSql(QStringLiteral("SELECT * FROM dbo.T_ITEMS"));
    ro.setReadOnly(true);
    ro.open();
    QVERIFY_THROWS_EXCEPTION(Error, ro.edit());
    // Refused even without a call to edit(), so the read-only setting cannot be passed by writing
    // to a field directly.
    QVERIFY_THROWS_EXCEPTION(Error, ro.fieldByName(QStringLiteral("QTY")).setValue(1));
}

void TestAdo::updateWritesOnlyChangedColumns()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT * FROM dbo.T_ITEMS WHERE ID = 1"));
    // The table is given without its schema and the key in lower case, and both must be matched to
    // the real ones.
    q.setUpdateTable(QStringLiteral("T_ITEMS"));
    q.setKeyFields({QStringLiteral("id")});
    q.open();
    // someone else changes another column after we read the row
    exec(QStringLiteral("UPDATE dbo.T_ITEMS SET NOTE = 'changed elsewhere' WHERE ID = 1"));
    q.edit();
    q.fieldByName(QStringLiteral("QTY")).setValue(9);
    // The record still holds the old NOTE, "none". Writing all its columns would put that back
    // over the other session's text, so the UPDATE may carry only QTY.
    q.post();
    QCOMPARE(scalar(QStringLiteral("SELECT NOTE FROM dbo.T_ITEMS WHERE ID = 1")).toString(),
             QStringLiteral("changed elsewhere"));
    QCOMPARE(scalar(QStringLiteral("SELECT QTY FROM dbo.T_ITEMS WHERE ID = 1")).toInt(), 9);
    // the row as the server has it now
    QCOMPARE(q.fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("changed elsewhere"));
}

// Provokes three failures in turn: a duplicate name on update, a broken check on insert and a
// record that no longer exists. After each the state must be unchanged and the typed values kept,
// so that the user can correct them or cancel.
void TestAdo::failedPostKeepsRowAndState()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT * FROM dbo.T_ITEMS ORDER BY ID"));
    q.setUpdateTable(QStringLiteral("dbo.T_ITEMS"));
    q.setKeyFields({QStringLiteral("ID")});
    q.open();

    // unique violation on update
    q.edit();
    // Collides with Cherry because the unique column ignores case. The record being edited is
    // Apple, at row 0.
    q.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("CHERRY"));
    q.fieldByName(QStringLiteral("QTY")).setValue(99);
    try {
        q.post();
        QFAIL("a duplicate name must not be written");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("duplicate key")), qPrintable(e.message()));
        QVERIFY(!e.connectionLost());
    }
    QCOMPARE(q.state(), DataSetState::Edit);
    QCOMPARE(q.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("CHERRY"));
    QCOMPARE(q.fieldByName(QStringLiteral("QTY")).asInteger(), 99);
    // value() reads the stored row, which is still Apple, while fieldByName() above reads the
    // values being edited. The two stay apart until a post succeeds.
    QCOMPARE(q.value(0, q.fieldIndex(QStringLiteral("NAME"))).toString(), QStringLiteral("Apple"));
    QCOMPARE(scalar(QStringLiteral("SELECT NAME || '/' || QTY FROM dbo.T_ITEMS WHERE ID = 1")).toString(),
             QStringLiteral("Apple/5"));
    // fixing the value lets the same edit through
    q.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("Apricot"));
    // QTY was not entered again, so the 99 found below shows that the failed attempt lost none of
    // the changes.
    q.post();
    QCOMPARE(scalar(QStringLiteral("SELECT NAME || '/' || QTY FROM dbo.T_ITEMS WHERE ID = 1")).toString(),
             QStringLiteral("Apricot/99"));

    // check violation on insert
    q.insert();
    q.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("Negative"));
    q.fieldByName(QStringLiteral("QTY")).setValue(-1);
    QVERIFY_THROWS_EXCEPTION(Error, q.post());
    QCOMPARE(q.state(), DataSetState::Insert);
    // The pending new record is not counted, although the dataset is still inserting.
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.fieldByName(QStringLiteral("QTY")).asInteger(), -1);
    q.cancel();
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_ITEMS")).toInt(), 3);

    // the row was changed under us: nothing is overwritten
    exec(QStringLiteral("DELETE FROM dbo.T_LINES WHERE ITEM_ID = 2; DELETE FROM dbo.T_ITEMS WHERE ID = 2"));
    q.setRecNo(1);
    q.edit();
    q.fieldByName(QStringLiteral("QTY")).setValue(1);
    // The UPDATE finds no row for ID 2. The server does not treat that as an error, so the number
    // of affected rows has to be checked for the post to fail.
    QVERIFY_THROWS_EXCEPTION(Error, q.post());
    QCOMPARE(q.state(), DataSetState::Edit);
    q.cancel();
}

void TestAdo::transactionGuard()
{
    // A new Command on the shared connection each time, so the insert belongs to whichever
    // transaction is open there.
    auto insertLog = [&](const QString& what) {
        Command c(m_conn.get());
        c.setCommandText(QStringLiteral("INSERT INTO dbo.T_LOG (WHAT) VALUES (:W)"));
        c.paramByName(QStringLiteral("W")) = what;
        c.execute();
    };
    // Counts rows through the same session. It is called after a transaction has ended, so it
    // shows what was kept.
    auto logged = [&](const QString& what) {
        Query q(m_conn.get());
        q.setSql(QStringLiteral("SELECT count(*) FROM dbo.T_LOG WHERE WHAT = :W"));
        q.paramByName(QStringLiteral("W")) = what;
        q.open();
        return q.field(0).asInteger();
    };

    try {
        Transaction t(*m_conn);
        insertLog(QStringLiteral("rolled back"));
        // Leaves the block without commit(). The destructor of t runs while the exception unwinds,
        // and that is what undoes the insert.
        throw std::runtime_error("stop half-way");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(logged(QStringLiteral("rolled back")), 0);

    {
        Transaction t(*m_conn);
        insertLog(QStringLiteral("committed"));
        {
            // Goes out of scope without a commit, yet the row inserted before it survives and is
            // committed by t. An inner rollback must therefore go back only to where the inner one
            // began.
            Transaction inner(*m_conn);   // nested: undone alone
            insertLog(QStringLiteral("inner"));
        }
        t.commit();
    }
    QCOMPARE(logged(QStringLiteral("committed")), 1);
    QCOMPARE(logged(QStringLiteral("inner")), 0);

    // a failed statement inside: commit() must not report success
    {
        Transaction t(*m_conn);
        insertLog(QStringLiteral("before failure"));
        // After an error PostgreSQL refuses further work in the transaction and answers COMMIT
        // with a rollback, without raising an error. commit() has to notice this and throw, or the
        // caller would believe that "before failure" was stored.
        QVERIFY_THROWS_EXCEPTION(Error, exec(QStringLiteral("INSERT INTO dbo.T_ITEMS (NAME) VALUES ('Apple')")));
        QVERIFY_THROWS_EXCEPTION(Error, t.commit());
    }
    QCOMPARE(logged(QStringLiteral("before failure")), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT 1")).toInt(), 1);   // the session is usable again
}

void TestAdo::multiStatementTextIsAtomic()
{
    Command c(m_conn.get());
    // Two statements, each with a parameter of its own, so the values have to be dealt out to the
    // right statement.
    c.setCommandText(QStringLiteral("INSERT INTO dbo.T_LOG (WHAT) VALUES (:A);\n"
                                    "INSERT INTO dbo.T_ITEMS (NAME) VALUES (:DUP);"));
    c.paramByName(QStringLiteral("A")) = QStringLiteral("first half");
    c.paramByName(QStringLiteral("DUP")) = QStringLiteral("apple");
    // "apple" breaks the unique name in the second statement. The first had already succeeded, so
    // the empty log below shows that it was undone with it.
    QVERIFY_THROWS_EXCEPTION(Error, c.execute());
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_LOG")).toInt(), 0);
    c.paramByName(QStringLiteral("DUP")) = QStringLiteral("Fig");
    // Two rows are inserted but 1 is returned, so the counts of the statements are not added up.
    QCOMPARE(c.execute(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_LOG")).toInt(), 1);
}

// The detail is never opened or closed by the test. Opening, moving, locating and closing the
// master does it, with 2, 1 and 0 lines for the three items.
void TestAdo::masterDetail()
{
    Query master(m_conn.get());
    master.setSql(QStringLiteral("SELECT ID, NAME FROM dbo.T_ITEMS ORDER BY ID"));
    Query detail(m_conn.get());
    detail.setSql(QStringLiteral("SELECT TXT FROM dbo.T_LINES WHERE ITEM_ID = :ID ORDER BY ID"));
    // The field named here supplies the detail's parameter of the same name, :ID, from the
    // master's current record.
    master.addDetail(&detail, {QStringLiteral("ID")});
    master.open();
    QVERIFY(detail.active());
    QCOMPARE(detail.recordCount(), 2);
    QCOMPARE(detail.fieldByName(QStringLiteral("TXT")).asString(), QStringLiteral("a1"));
    master.next();
    QCOMPARE(detail.recordCount(), 1);
    QCOMPARE(detail.fieldByName(QStringLiteral("TXT")).asString(), QStringLiteral("b1"));
    master.next();
    QCOMPARE(detail.recordCount(), 0);
    QVERIFY(master.locate(QStringLiteral("NAME"), QStringLiteral("Apple")));
    QCOMPARE(detail.recordCount(), 2);
    master.close();
    QVERIFY(!detail.active());
}

void TestAdo::forEachRowDoesNotMove()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, QTY FROM dbo.T_ITEMS ORDER BY ID"));
    q.open();
    q.setRecNo(1);
    // The spy and the handler are attached after the move to row 1, so that this move is not
    // counted.
    QSignalSpy moved(&q, &DataSet::currentRowChanged);
    int scrolls = 0;
    q.AfterScroll = [&](DataSet&) { ++scrolls; };
    long long total = 0;
    // The callback gets a row number and reads with value(), since the current record stays where
    // it was. The quantities 5, 0 and 7 add up to 12.
    q.forEachRow([&](int row) { total += q.value(row, 1).toLongLong(); });
    QCOMPARE(total, 12LL);
    QCOMPARE(q.recNo(), 1);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(scrolls, 0);
}

// Asks for names and types while the dataset is closed and :ID has no value. The query calls a
// function that writes to the log, so the empty log at the end shows that the statement was
// described and not run.
void TestAdo::describeFieldsRunsNothing()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, NAME, PRICE, dbo.T_SIDE_EFFECT() AS RAN FROM dbo.T_ITEMS WHERE ID = :ID"));
    const std::vector<FieldDef> fields = q.describeFields();
    QCOMPARE(int(fields.size()), 4);
    // Unquoted names come back from the server in lower case.
    QCOMPARE(fields[0].name, QStringLiteral("id"));
    QCOMPARE(fields[0].type, QMetaType::Int);
    QCOMPARE(fields[1].type, QMetaType::QString);
    QCOMPARE(fields[2].type, QMetaType::Type(qMetaTypeId<Decimal>()));
    QVERIFY(!q.active());
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM dbo.T_LOG")).toInt(), 0);
}

void TestAdo::modelRolesAndViewSync()
{
    // CREATED defaults to the current time, which could not be compared with a fixed text. The
    // null in NOTE is there to check that it displays as nothing.
    exec(QStringLiteral("UPDATE dbo.T_ITEMS SET NOTE = NULL, CREATED = '2024-03-05 14:30:00' WHERE ID = 1"));
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, NAME, PRICE, NOTE, CREATED FROM dbo.T_ITEMS ORDER BY ID"));
    q.open();
    DataSource source(&q);
    DataSetModel* m = source.model();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->columnCount(), 5);
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("price"));
    const QModelIndex price = m->index(0, 2);
    // The display text keeps the two decimals of the column, while the edit value below is the
    // number itself and equals 1.1.
    QCOMPARE(m->data(price, Qt::DisplayRole).toString(), QStringLiteral("1.10"));
    QCOMPARE(m->data(price, Qt::EditRole), dec("1.1").toVariant());
    QCOMPARE(m->data(price, RawValueRole).metaType().id(), qMetaTypeId<Decimal>());
    QCOMPARE(m->data(price, FieldNameRole).toString(), QStringLiteral("price"));
    QCOMPARE(m->data(m->index(0, 3), Qt::DisplayRole).toString(), QString());
    QCOMPARE(m->data(m->index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("2024-03-05 14:30:00"));
    // The rows were read whole by open(), so a view has nothing further to ask for.
    QVERIFY(!m->canFetchMore({}));

    QTableView view;
    // Attaching takes over the current row at once and then links both directions: setRecNo()
    // moves the view, and selecting a cell in the view moves the dataset.
    source.attach(&view);
    QCOMPARE(view.currentIndex().row(), 0);
    q.setRecNo(2);
    QCOMPARE(view.currentIndex().row(), 2);
    view.setCurrentIndex(m->index(1, 1));
    QCOMPARE(q.recNo(), 1);

    // a posted edit shows in the model; a refresh resets it
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    q.setUpdateTable(QStringLiteral("dbo.T_ITEMS"));
    q.setKeyFields({QStringLiteral("ID")});
    q.edit();
    q.fieldByName(QStringLiteral("PRICE")).setValue(dec("5").toVariant());
    q.post();
    // One signal for the edit as a whole, although a field was set before the post. The text then
    // reads 5.00 and not 5, because the row is taken back from the numeric(18,2) column.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m->data(m->index(1, 2)).toString(), QStringLiteral("5.00"));
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    q.refresh();
    QCOMPARE(reset.count(), 2);   // closed, reopened
    QCOMPARE(m->rowCount(), 3);
    // The record was 1 before the refresh. Reopening starts at the first row, and the view has to
    // follow although its model was reset.
    QCOMPARE(view.currentIndex().row(), 0);
}

// Ends a private session from the shared one, then checks that both the error and the connection
// object report the loss.
void TestAdo::lostConnectionIsReported()
{
    Connection c;
    c.setSettings(m_settings);
    c.open();
    QVERIFY(!c.isConnectionLost());
    Query pid(&c);
    // Asks for the server process behind c while it is still alive, since the other session needs
    // this number to end it.
    pid.setSql(QStringLiteral("SELECT pg_backend_pid()"));
    pid.open();
    Command kill(m_conn.get());
    kill.setCommandText(QStringLiteral("SELECT pg_terminate_backend(:PID)"));
    kill.paramByName(QStringLiteral("PID")) = pid.field(0).asInteger();
    kill.execute();
    // pg_terminate_backend only sends a signal and returns, so the session needs a moment to end
    // before the next query is tried on it.
    QTest::qWait(200);
    Query q(&c);
    q.setSql(QStringLiteral("SELECT 1"));
    try {
        q.open();
        QFAIL("a terminated session cannot run a query");
    } catch (const Error& e) {
        QVERIFY2(e.connectionLost(), qPrintable(e.message()));
    }
    // The connection itself has to know of the loss too, so that code which did not catch the
    // error can ask later.
    QVERIFY(c.isConnectionLost());
}

// This macro creates an application object with widget support, which the QTableView in
// modelRolesAndViewSync() needs. The generated moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestAdo)
#include "tst_ado.moc"
