// The data layer's text handling without a server: the login window's connection
// strings and the ":NAME" placeholders of SQL texts.
#include "ado/Connection.h"
#include "ado/Parameters.h"
#include <QtTest>

// QTest tables carry their cells through Qt's metatype system, so the struct has to be known there
// before addColumn and QFETCH can handle it. The macro belongs at global scope, outside the
// namespace below, and ahead of its first use as a column type.
Q_DECLARE_METATYPE(ado::ConnectionSettings)

namespace {
// Builds the expected settings in one expression per table row. Four of the arguments are plain
// strings, so two of them swapped still compile: the order is host, port, database, user,
// password, integrated. A port of 0 stands for text that names no port.
ado::ConnectionSettings make(const QString& host, int port, const QString& db, const QString& user,
                             const QString& password, bool integrated)
{
    ado::ConnectionSettings s;
    s.host = host;
    s.port = port;
    s.database = db;
    s.user = user;
    s.password = password;
    s.integratedSecurity = integrated;
    return s;
}
} // namespace

// QTest pairs a slot with its table by name: placeholders_data() fills the rows, then
// placeholders() runs once for each of them. Renaming one of the two means renaming both. The
// slots share no members, so their order does not matter.
class TestAdoParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionString_data();
    void connectionString();
    void connectionTextHidesPassword();
    void placeholders_data();
    void placeholders();
    void parseKeepsValues();
};

void TestAdoParse::connectionString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ado::ConnectionSettings>("expected");

    // The port is cut from the data source at the comma, "db1,5433" giving "db1" and 5433. SSPI
    // sets the integrated flag, while user and password stay empty because the text has no such
    // keys.
    QTest::newRow("login window, Windows mode")
        << QStringLiteral("provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=crm;"
                          "Data Source=db1,5433;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                          "Workstation ID=NONE;Use Encryption for Data=False;Tag with column collation when possible=False")
        << make(QStringLiteral("db1"), 5433, QStringLiteral("crm"), QString(), QString(), true);
    // The closing semicolon must not produce an extra entry, and a data source without a comma
    // leaves the port at 0.
    QTest::newRow("login window, SQL mode")
        << QStringLiteral("Provider=SQLOLEDB.1;Password=secret;Persist Security Info=True;User ID=crm_user;Initial Catalog=crm;"
                          "Data Source=localhost;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                          "Workstation ID=NONE;Use Encryption for Data=False;Tag with column collation when possible=False;")
        << make(QStringLiteral("localhost"), 0, QStringLiteral("crm"), QStringLiteral("crm_user"), QStringLiteral("secret"), false);
    // Case and runs of blanks in a key do not count, and blanks around keys, values and the comma
    // are dropped. The values keep their case: "Ivan" stays "Ivan".
    QTest::newRow("keys in any case, blanks around")
        << QStringLiteral("  DATA SOURCE = 10.0.0.5 , 6000 ;initial   catalog=Sales; user id=Ivan;PASSWORD=pw")
        << make(QStringLiteral("10.0.0.5"), 6000, QStringLiteral("Sales"), QStringLiteral("Ivan"), QStringLiteral("pw"), false);
    // Inside quotes a semicolon or an equals sign is data, and a doubled quote means one:
    // "a;b=c""d" reads as a;b=c"d.
    QTest::newRow("quoted password with separators and doubled quotes")
        << QStringLiteral("User ID=u;Password=\"a;b=c\"\"d\";Initial Catalog=crm;Data Source=h")
        << make(QStringLiteral("h"), 0, QStringLiteral("crm"), QStringLiteral("u"), QStringLiteral("a;b=c\"d"), false);
    QTest::newRow("single-quoted value")
        << QStringLiteral("Password='it''s';User ID=u")
        << make(QString(), 0, QString(), QStringLiteral("u"), QStringLiteral("it's"), false);
    QTest::newRow("socket folder, integrated")
        << QStringLiteral("Integrated Security=SSPI;Data Source=/var/run/postgresql;Initial Catalog=crm")
        << make(QStringLiteral("/var/run/postgresql"), 0, QStringLiteral("crm"), QString(), QString(), true);
    // Since "b" is not a number, the comma is no port separator and the text is kept whole.
    QTest::newRow("comma without port stays in the host")
        << QStringLiteral("Data Source=a,b")
        << make(QStringLiteral("a,b"), 0, QString(), QString(), QString(), false);
    // The value decides, not the mere presence of the key.
    QTest::newRow("integrated security false")
        << QStringLiteral("Integrated Security=False;User ID=x")
        << make(QString(), 0, QString(), QStringLiteral("x"), QString(), false);
    QTest::newRow("empty") << QString() << make(QString(), 0, QString(), QString(), QString(), false);
}

void TestAdoParse::connectionString()
{
    QFETCH(QString, text);
    QFETCH(ado::ConnectionSettings, expected);
    const ado::ConnectionSettings s = ado::parseConnectionString(text);
    // Fields are compared one by one, so a failing row tells which field went wrong and the struct
    // needs no comparison operator of its own.
    QCOMPARE(s.host, expected.host);
    QCOMPARE(s.port, expected.port);
    QCOMPARE(s.database, expected.database);
    QCOMPARE(s.user, expected.user);
    QCOMPARE(s.password, expected.password);
    QCOMPARE(s.integratedSecurity, expected.integratedSecurity);
}

void TestAdoParse::connectionTextHidesPassword()
{
    ado::Connection c;
    // The user name holds a semicolon on purpose: the round trip below works just when the text is
    // written with quoting that the parser undoes.
    ado::ConnectionSettings s = make(QStringLiteral("db1"), 5433, QStringLiteral("crm"), QStringLiteral("u;x"),
                                     QStringLiteral("topsecret"), false);
    c.setSettings(s);
    QVERIFY(!c.connectionString().contains(QStringLiteral("topsecret")));
    // The password is left out of the text, not out of the settings kept for connecting.
    QCOMPARE(c.settings().password, QStringLiteral("topsecret"));
    // the shown text reads back as the same place
    const ado::ConnectionSettings back = ado::parseConnectionString(c.connectionString());
    QCOMPARE(back.host, s.host);
    QCOMPARE(back.port, s.port);
    QCOMPARE(back.database, s.database);
    QCOMPARE(back.user, s.user);
}

void TestAdoParse::placeholders_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // The expected lists give names in the order of first appearance; digits and underscores
    // belong to a name.
    QTest::newRow("plain") << "SELECT * FROM T WHERE A = :A AND B = :B_2" << QStringList{"A", "B_2"};
    // Spellings that differ in case are one parameter, listed as first written.
    QTest::newRow("repeated, any case") << "SELECT :Id, :ID, :id" << QStringList{"Id"};
    QTest::newRow("casts") << "SELECT :X::int, CAST(:Y AS text), now()::date" << QStringList{"X", "Y"};
    // In an E'' string the backslash escapes the next quote, so the literal runs on past :C and
    // ends at the third quote.
    QTest::newRow("quoted string") << "SELECT ':A', 'it''s :B', E'\\' :C', :D" << QStringList{"D"};
    QTest::newRow("quoted identifier") << "SELECT \"col:A\" FROM T WHERE x = :B" << QStringList{"B"};
    QTest::newRow("comments") << "SELECT 1 -- :A\n/* :B /* :C */ :D */ + :E" << QStringList{"E"};
    // A dollar-quoted body ends at the same tag that opened it, so the placeholder between the
    // $body$ tags is plain text.
    QTest::newRow("dollar quoted") << "DO $body$ BEGIN x := :A; END $body$; SELECT $$:B$$, :C" << QStringList{"C"};
    // Neither $1 nor a colon followed by a digit starts a name.
    QTest::newRow("positional and array slice") << "SELECT $1, a[1:2], :Z" << QStringList{"Z"};
    QTest::newRow("cyrillic name") << "SELECT :ИМЯ" << QStringList{"ИМЯ"};
    QTest::newRow("assignment is not a name") << "SELECT a := 1" << QStringList{};
}

void TestAdoParse::placeholders()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    ado::Parameters p;
    p.parseSql(sql);
    QStringList found;
    for (int i = 0; i < p.count(); ++i)
        found << p.at(i).name();
    QCOMPARE(found, names);
}

void TestAdoParse::parseKeepsValues()
{
    ado::Parameters p;
    p.parseSql(QStringLiteral("SELECT :A, :B"));
    // The value is set through "a" though the text says :A, so access by name ignores case as
    // parsing does.
    p[QStringLiteral("a")] = 5;
    p[QStringLiteral("B")].setDataType(QMetaType::Int);
    // Parsing again merges: A is in both texts and keeps 5, C comes in as null, and B goes
    // although its type had been set.
    p.parseSql(QStringLiteral("SELECT :A, :C"));
    QCOMPARE(p.count(), 2);
    QCOMPARE(p.paramByName(QStringLiteral("A")).asInteger(), 5);
    QVERIFY(p.paramByName(QStringLiteral("C")).isNull());
    QVERIFY(!p.findParam(QStringLiteral("B")));
    // Two ways to look up an absent name: findParam gives a null result to test, paramByName
    // throws.
    QVERIFY_THROWS_EXCEPTION(ado::Error, p.paramByName(QStringLiteral("B")));
}

// No widgets are used, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestAdoParse)
#include "tst_ado_parse.moc"
