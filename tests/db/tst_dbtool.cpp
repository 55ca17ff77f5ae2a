// tavrindesk-db add-user --administrator: the user goes into the rights group
// "Администраторы" and the department "Администрация", made once and found by name
// afterwards; a new group has every right, as the program reads them at log-in.
#include "CoreFixtures.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

// Carries the superuser's password to the tool by name. It is unrelated to the passwords the tool
// generates for CRM users, which come back in its output.
const char* const ServerPasswordVariable = "TST_DBTOOL_SERVER_PASSWORD";
const QString AdminGroup = QStringLiteral("Администраторы");
const QString AdminDepartment = QStringLiteral("Администрация");

// add-user or set-password on the database of `s`, connected as the superuser
testdb::ToolRun runAsSuperuser(const ado::ConnectionSettings& s, const QStringList& commandArgs)
{
    // Only the login and password are taken from here; host, port and database come from `s`,
    // whose own user is not used.
    const ado::ConnectionSettings admin = testdb::serverSettings();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ServerPasswordVariable), admin.password);
    // The first item of commandArgs is the command and must come before the connection options;
    // the rest follows them. So {"add-user", "--login", "x"} becomes add-user --host ... --dbname
    // ... --login x.
    return testdb::runDbTool(QStringList{commandArgs.value(0), QStringLiteral("--host"), s.host, QStringLiteral("--port"),
                                         QString::number(s.port), QStringLiteral("--user"), admin.user,
                                         QStringLiteral("--db-password-env"), QString::fromLatin1(ServerPasswordVariable),
                                         QStringLiteral("--dbname"), s.database}
                                 + commandArgs.mid(1),
                             env);
}

// the password the tool printed for a generated one
QString printedPassword(const testdb::ToolRun& r, const QString& login)
{
    // The 11 is the length of " password: " with both its spaces. For the login "first" the
    // password starts at position 5 + 11 = 16, and trimmed() drops a trailing carriage return.
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        if (line.startsWith(login + QStringLiteral(" password: ")))
            return line.mid(login.size() + 11).trimmed();
    // An empty result means that no such line was printed. Callers must check for it, as every
    // text contains the empty string.
    return {};
}

// add-user on the database of `s`, the password generated, with `extra` options
testdb::ToolRun addUser(const ado::ConnectionSettings& s, const QString& login, const QStringList& extra)
{
    // the tool connects as the superuser and writes as the owner role
    const ado::ConnectionSettings admin = testdb::serverSettings();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ServerPasswordVariable), admin.password);
    // The generated password is the default here, so each caller reads it from the output. `extra`
    // goes at the end, after the options that are common to all the tests.
    QStringList args{QStringLiteral("add-user"), QStringLiteral("--host"), s.host, QStringLiteral("--port"),
                     QString::number(s.port), QStringLiteral("--user"), admin.user, QStringLiteral("--db-password-env"),
                     QString::fromLatin1(ServerPasswordVariable), QStringLiteral("--dbname"), s.database,
                     QStringLiteral("--login"), login, QStringLiteral("--name"), QStringLiteral("Администратор ") + login,
                     QStringLiteral("--generate-password")};
    return testdb::runDbTool(args + extra, env);
}

// Without --administrator no placement option is passed at all, which leaves the user with neither
// group nor department.
testdb::ToolRun addUser(const ado::ConnectionSettings& s, const QString& login, bool administrator)
{
    return addUser(s, login, administrator ? QStringList{QStringLiteral("--administrator")} : QStringList());
}

// the rights row of a module as an administrators' group gets it: exact texts
const QList<QPair<QString, QString>> ModuleRow = {
    {"ALL_READ", "True"}, {"ALL_EDIT", "True"}, {"GROUPS_READ", "True"}, {"GROUPS_EDIT", "True"},
    {"ONLY_USER_READ", "True"}, {"ONLY_USER_EDIT", "True"}, {"ONLY_KURATOR_READ", "True"},
    {"ONLY_KURATOR_EDIT", "True"}, {"TIP_COMPANY_READ", "True"}, {"TIP_COMPANY_EDIT", "True"},
    {"CREATOR_READ", "True"}, {"CREATOR_EDIT", "True"}, {"EXECUTER_READ", "True"}, {"EXECUTER_EDIT", "True"},
    {"BLOCK_ADD_BUTTON", "False"}, {"BLOCK_MERGE_BUTTON", "False"}, {"USE_CREATE_FIELDS", "True"},
    {"EXPORT_DATA_OTHER_FORMAT", "True"}, {"SEND_TRASH", "True"}, {"USE_TRASH", "True"}};
// The texts are compared exactly, so case matters: the two KPI columns hold "true", the others
// "True" or "False". OLAP_DISABLED and NOT_SHOW_PRIMECOST take something away, so full rights mean
// "False" there.
const QList<QPair<QString, QString>> OtherRow = {
    {"REPORT_ALL", "True"}, {"REPORT_SAVE", "True"}, {"OLAP_ALL", "True"}, {"OLAP_DISABLED", "False"},
    {"OLAP_SAVE", "True"}, {"NOT_SHOW_PRIMECOST", "False"}, {"USE_SPR", "True"}, {"USE_CREATE_SPR", "True"},
    {"USE_RUN_SQL", "True"}, {"USE_RUN_ADMIN_SPR", "True"}, {"USE_RUN_ADMIN_FIELDS", "True"},
    {"USE_IMPORT_FROM_EXCEL", "True"}, {"USE_ADMIN_VOIP", "True"}, {"USE_ADMIN_USERS_LIST", "True"},
    {"USE_ADMIN_TOVAR_LIST", "True"}, {"USE_FORM_CONFIG", "True"}, {"KPI_EDIT", "true"}, {"KPI_VIEW", "true"}};

} // namespace

// The tests run the real tool as a separate process on databases from testdb::freshDatabase, then
// read the outcome over a connection of their own. They check three things together: the exit
// code, the printed text and the stored rows, because a refused command must leave none of its
// work behind.
class TestDbTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addAdministrators_data();
    void addAdministrators();
    void failedAdministratorLeavesNothing();
    void groupAndDepartment_data();
    void groupAndDepartment();
    void passwordsStayOutOfTheServerLog();
};

// groupExists chooses which half of the test applies: a group made by the tool must have all
// rights, while one that was there before must be left as it was.
void TestDbTool::addAdministrators_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("groupExists");
    QTest::newRow("empty database") << QString() << false;
    // The wanted department is the second of two, so the tool has to find it by name; taking the
    // first row or adding another one would fail the checks.
    QTest::newRow("department exists")
        << QStringLiteral("INSERT INTO GROUPS_COMPANY (DISCRIPT_GROUP_COMPANY) VALUES ('Продажи'), ('Администрация')")
        << false;
    // a group of that name keeps the rights it has; a name in other case is the same name
    QTest::newRow("group exists")
        << QStringLiteral("INSERT INTO GROUPS (DISCRIPT_GROUP1) VALUES ('Менеджеры'), ('АДМИНИСТРАТОРЫ');"
                          "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, REPORT_ALL) "
                          "SELECT ID_GROUP, 'False' FROM GROUPS WHERE DISCRIPT_GROUP1 = 'АДМИНИСТРАТОРЫ'")
        << true;
}

void TestDbTool::addAdministrators()
{
    QFETCH(QString, fixture);
    QFETCH(bool, groupExists);
    QVERIFY2(QFileInfo(testdb::dbToolPath()).isExecutable(), qPrintable(QStringLiteral("no tool at ") + testdb::dbToolPath()));
    // The first five characters give "empty", "depar" and "group": distinct for the three data
    // rows and free of the spaces in the full tags.
    const ado::ConnectionSettings s = testdb::freshDatabase(QString::fromLatin1(QTest::currentDataTag()).left(5));
    if (!fixture.isEmpty())
        testdb::execAsOwner(s.database, fixture);

    // Two administrators are needed to show reuse: the first may cause the group and department to
    // be made, the second must find them. The counts of 1 below would become 2 if it did not.
    for (const QString& login : {QStringLiteral("first"), QStringLiteral("second")}) {
        const testdb::ToolRun r = addUser(s, login, true);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The output opens with a line break and then has the line that printedPassword looks for.
        QVERIFY2(r.out.startsWith(QLatin1String("\n") + login + QLatin1String(" password: ")), qPrintable(r.out));
    }
    // A user added without the option, to show that the placement comes from --administrator and
    // is not given to everyone.
    const testdb::ToolRun plain = addUser(s, QStringLiteral("plain"), false);
    QVERIFY2(plain.exitCode == 0, qPrintable(plain.err));

    ado::Connection c;
    c.setSettings(s);
    c.open();
    auto scalar = [&](const QString& sql) { return testdb::scalar(&c, sql); };
    // In the "group exists" case the stored name is in capitals and must still be the one match.
    // The lookup relies on the column comparing names without regard to case, so a second group
    // differing only in case would be counted too.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM GROUPS WHERE DISCRIPT_GROUP1 = 'Администраторы'")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM GROUPS_COMPANY WHERE DISCRIPT_GROUP_COMPANY = 'Администрация'"))
                 .toInt(), 1);
    const int group = scalar(QStringLiteral("SELECT ID_GROUP FROM GROUPS WHERE DISCRIPT_GROUP1 = 'Администраторы'")).toInt();
    const int department = scalar(QStringLiteral(
        "SELECT id_group_company FROM GROUPS_COMPANY WHERE DISCRIPT_GROUP_COMPANY = 'Администрация'")).toInt();
    // All three users are checked in one text, sorted by login. With group 5 and department 3 it
    // reads "first 5 3, plain - -, second 5 3"; the dashes stand for NULL.
    QCOMPARE(scalar(QStringLiteral("SELECT string_agg(LOGIN || ' ' || coalesce(ID_GROUP::text, '-') || ' ' || "
                                   "coalesce(ID_GROUP_COMPANY::text, '-'), ', ' ORDER BY LOGIN) FROM MANAGERS "
                                   "WHERE LOGIN IN ('first', 'second', 'plain')")).toString(),
             QStringLiteral("first %1 %2, plain - -, second %1 %2").arg(group).arg(department));

    const int moduleRows = scalar(QStringLiteral("SELECT count(*) FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = %1")
                                      .arg(group)).toInt();
    const int otherRows = scalar(QStringLiteral("SELECT count(*) FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = %1")
                                     .arg(group)).toInt();
    // The fixture gave the old group one general row with REPORT_ALL 'False' and no module rows.
    // Finding exactly that shows that the tool added and raised nothing. The checks after the
    // return are for a new group and would fail here.
    if (groupExists) {
        QCOMPARE(moduleRows, 0);
        QCOMPARE(otherRows, 1);
        QCOMPARE(scalar(QStringLiteral("SELECT REPORT_ALL::text FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = %1")
                            .arg(group)).toString(), QStringLiteral("False"));
        return;
    }

    // The new group itself is tied to the department as well, not just the users in it.
    QCOMPARE(scalar(QStringLiteral("SELECT ID_GROUP_COMPANY FROM GROUPS WHERE ID_GROUP = %1").arg(group)).toInt(),
             department);
    // one row for every module, nothing for other groups
    QCOMPARE(scalar(QStringLiteral("SELECT string_agg(ID_MODULE::text, ',' ORDER BY ID_MODULE) "
                                   "FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = %1").arg(group)).toString(),
             scalar(QStringLiteral("SELECT string_agg(ID_MODULE::text, ',' ORDER BY ID_MODULE) FROM "
                                   "(SELECT DISTINCT ID_MODULE FROM SITTINGS_LIST_MODULE) m")).toString());
    // The comparison above would also pass if both lists were empty, and so would the loop below,
    // which counts wrong rows. This lower bound makes sure there are rows to judge.
    QVERIFY(moduleRows >= 7);
    // The fixtures that get this far insert no module rows, so any row of another group would have
    // come from the tool.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP <> %1").arg(group))
                 .toInt(), 0);
    // Counts the rows that differ from the expected text and wants 0, so one query covers all
    // modules. IS DISTINCT FROM also counts a NULL as different; with <> a column left unset would
    // slip through.
    for (const auto& [column, value] : ModuleRow)
        QVERIFY2(scalar(QStringLiteral("SELECT count(*) FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = %1 "
                                       "AND %2::text IS DISTINCT FROM '%3'").arg(group).arg(column, value)).toInt() == 0,
                 qPrintable(column));
    QCOMPARE(otherRows, 1);
    // Here the matching rows are counted instead: the group has exactly one row, so 1 means the
    // value is right. A NULL does not match and gives 0.
    for (const auto& [column, value] : OtherRow)
        QVERIFY2(scalar(QStringLiteral("SELECT count(*) FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = %1 "
                                       "AND %2::text = '%3'").arg(group).arg(column, value)).toInt() == 1,
                 qPrintable(column));

    // what the program makes of them at log-in
    TDataModule1 dm;
    // The data module has its own connection, which must be open before LoadGroupRights reads the
    // rows just checked. Its flags show whether the stored texts are understood as rights, which
    // the text comparison alone cannot.
    dm.ADOConnection1->setSettings(s);
    dm.ADOConnection1->open();
    dm.LoadGroupRights(group);
    // Both Block flags must be off and the other four on: a "True" in every column would not
    // amount to full rights.
    for (int module : TDataModule1::RightsModules) {
        const TModuleRights& m = dm.ModuleRights[module];
        QVERIFY2(!m.BlockAddButton && !m.BlockMergeButton && m.UseCreateFields && m.ExportOtherFormat && m.SendTrash
                     && m.UseTrash,
                 qPrintable(QStringLiteral("module %1").arg(module)));
    }
    const TGeneralRights& g = dm.GeneralRights;
    // OlapEnabled is the reverse of the stored column: OLAP_DISABLED holds "False", and the flag
    // must come out true.
    QVERIFY(g.ReportAll && g.ReportSave && g.OlapAll && g.OlapEnabled && g.OlapSave && !g.NotShowPrimeCost);
    QVERIFY(g.UseSpr && g.UseCreateSpr && g.UseRunSql && g.UseRunAdminSpr && g.UseRunAdminFields
            && g.UseImportFromExcel && g.UseAdminVoip && g.UseAdminUsersList && g.UseAdminTovarList);
    // These two come from the lower-case "true", so the reading must accept that spelling as well
    // as "True".
    QVERIFY(g.KpiEdit && g.KpiView);
}

// Creating an administrator writes to several tables, and this test makes a late write fail to
// show that the earlier ones are undone with it.
void TestDbTool::failedAdministratorLeavesNothing()
{
    const ado::ConnectionSettings s = testdb::freshDatabase(QStringLiteral("fail"));
    // the last step, the general rights, fails
    testdb::execAsOwner(s.database, QStringLiteral("ALTER TABLE SETTINGS_ADMIN_USER_OTHER "
                                                       "ADD CONSTRAINT refuse_all CHECK (ID_GROUP < 0)"));
    ado::Connection c;
    c.setSettings(s);
    c.open();
    // Joins the four counts into one text, such as "2 1 1 0". Comparing it before and after the
    // run needs no knowledge of which rows a fresh database already has.
    const QString rows = QStringLiteral(
        "SELECT (SELECT count(*) FROM MANAGERS) || ' ' || (SELECT count(*) FROM GROUPS) || ' ' || "
        "(SELECT count(*) FROM GROUPS_COMPANY) || ' ' || (SELECT count(*) FROM SETTINGS_ADMIN_USER_MODULE)");
    const QString before = testdb::scalar(&c, rows).toString();

    const testdb::ToolRun r = addUser(s, QStringLiteral("first"), true);
    QVERIFY(r.exitCode != 0);
    // PostgreSQL names the violated constraint in its error, so this shows that the run failed at
    // the intended step and not earlier, for instance at connecting.
    QVERIFY2(r.err.contains(QLatin1String("refuse_all")), qPrintable(r.err));
    // No password may be printed for a user who was not stored.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(testdb::scalar(&c, rows).toString(), before);
}

// Exit code 0 goes with a placement, 1 with a name that the database cannot settle, and 2 with
// options that are wrong in themselves.
void TestDbTool::groupAndDepartment_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("placed");  // "group/department" of the new user, or the error's words
    const QString g = QStringLiteral("--group"), d = QStringLiteral("--department");
    QTest::newRow("both") << QStringList{g, QStringLiteral("Менеджеры"), d, QStringLiteral("Продажи")} << 0
                          << QStringLiteral("Менеджеры/Продажи");
    // The expected text has the stored spelling, not the typed one: the existing rows are used and
    // none is added in the other case.
    QTest::newRow("name in other case") << QStringList{g, QStringLiteral("менеджеры"), d, QStringLiteral("ПРОДАЖИ")}
                                        << 0 << QStringLiteral("Менеджеры/Продажи");
    QTest::newRow("group only") << QStringList{g, QStringLiteral("Менеджеры")} << 0 << QStringLiteral("Менеджеры/-");
    QTest::newRow("department only") << QStringList{d, QStringLiteral("Продажи")} << 0 << QStringLiteral("-/Продажи");
    // The department is valid here, yet the unknown group must stop the whole command. The message
    // lists the existing groups in order, with a shared name shown once for each group that has
    // it.
    QTest::newRow("unknown group") << QStringList{g, QStringLiteral("Бухгалтерия"), d, QStringLiteral("Продажи")} << 1
                                   << QStringLiteral("no rights group is named \"Бухгалтерия\" (--group: existing ones "
                                                     "are \"Двойные\", \"Двойные\", \"Менеджеры\")");
    QTest::newRow("unknown department") << QStringList{g, QStringLiteral("Менеджеры"), d, QStringLiteral("Склад")} << 1
                                        << QStringLiteral("no department is named \"Склад\"");
    // Two groups have this name, so the tool must refuse and give their number instead of picking
    // one of them.
    QTest::newRow("shared name") << QStringList{g, QStringLiteral("Двойные")} << 1
                                 << QStringLiteral("2 rights groups are named \"Двойные\"");
    // The option is passed with an empty value, which must be refused as a missing name and not be
    // looked up.
    QTest::newRow("empty name") << QStringList{g, QString()} << 2 << QStringLiteral("--group needs the name");
    QTest::newRow("with administrator") << QStringList{QStringLiteral("--administrator"), g, QStringLiteral("Менеджеры")}
                                        << 2 << QStringLiteral("either --administrator or --group/--department");
}

void TestDbTool::groupAndDepartment()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, placed);
    const ado::ConnectionSettings s = testdb::freshDatabase(QStringLiteral("gd"));
    // The name Двойные is inserted twice on purpose, for the shared-name case and for the list in
    // the unknown-group message.
    testdb::execAsOwner(s.database, QStringLiteral(
        "INSERT INTO GROUPS_COMPANY (DISCRIPT_GROUP_COMPANY) VALUES ('Продажи');"
        "INSERT INTO GROUPS (DISCRIPT_GROUP1) VALUES ('Менеджеры'), ('Двойные'), ('Двойные')"));
    const testdb::ToolRun r = addUser(s, QStringLiteral("second"), options);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));

    ado::Connection c;
    c.setSettings(s);
    c.open();
    // The left joins keep a user who has no group or department, shown as "-", as in
    // "Менеджеры/-". No text at all therefore means that the user does not exist, which the checks
    // for a refusal rely on.
    const QString user = testdb::scalar(&c, QStringLiteral(
        "SELECT coalesce(g.DISCRIPT_GROUP1::text, '-') || '/' || coalesce(d.DISCRIPT_GROUP_COMPANY::text, '-') "
        "FROM MANAGERS m LEFT JOIN GROUPS g ON g.ID_GROUP = m.ID_GROUP "
        "LEFT JOIN GROUPS_COMPANY d ON d.ID_GROUP_COMPANY = m.ID_GROUP_COMPANY WHERE m.LOGIN = 'second'")).toString();
    if (exitCode == 0) {
        QCOMPARE(user, placed);
        return;
    }
    // refused as a whole: no user, and the reason said
    QVERIFY2(r.err.contains(placed), qPrintable(r.err));
    QVERIFY(user.isEmpty());
    QVERIFY(r.out.isEmpty());
}

// The tool sends a CRM user's password as a parameter; a server that logs every
// statement must not write it to its log.
void TestDbTool::passwordsStayOutOfTheServerLog()
{
    // The server's log file must be readable from the machine the test runs on. Without the
    // variable the test fails; it is not skipped.
    const QString logPath = QString::fromLocal8Bit(qgetenv("TAVRIN_TEST_PGLOG"));
    QVERIFY2(QFileInfo(logPath).isReadable(), "TAVRIN_TEST_PGLOG names no readable server log");
    const ado::ConnectionSettings s = testdb::freshDatabase(QStringLiteral("log"));
    // A setting made with ALTER DATABASE applies to sessions opened afterwards, so it must come
    // before the tool connects. Changing log_statement takes superuser rights.
    testdb::execAsSuperuser(s.database, QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(s.database));
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Moves to the end of the log before the tool runs, so that the later readAll gives just what
    // was written from here on.
    log.seek(log.size());

    // The process id makes the login unique to this run, so that the last check cannot be upset by
    // other entries in the same log.
    const QString login = QStringLiteral("logged_") + QString::number(QCoreApplication::applicationPid());
    const testdb::ToolRun added = runAsSuperuser(s, {QStringLiteral("add-user"), QStringLiteral("--login"), login,
                                                     QStringLiteral("--name"), QStringLiteral("Журнал"),
                                                     QStringLiteral("--generate-password")});
    QVERIFY2(added.exitCode == 0, qPrintable(added.err));
    const testdb::ToolRun changed = runAsSuperuser(s, {QStringLiteral("set-password"), QStringLiteral("--login"), login,
                                                       QStringLiteral("--generate-password")});
    QVERIFY2(changed.exitCode == 0, qPrintable(changed.err));
    const QString first = printedPassword(added, login), second = printedPassword(changed, login);
    // The length check also guards the searches below: an empty string is contained in any text,
    // so a password that was not found in the output would be reported as logged.
    QVERIFY2(first.size() == 12 && second.size() == 12, qPrintable(added.out + changed.out));

    // Both runs have ended by now, so their entries are looked for together. The statements
    // themselves must be found first; with logging off, the checks for absent passwords would pass
    // without proving anything.
    const QString written = QString::fromUtf8(log.readAll());
    // the statements were logged, their values were not
    QVERIFY2(written.contains(QLatin1String("SET_MANAGER_PASSWORD"))
                 && written.contains(QLatin1String("INSERT INTO dbo.MANAGERS")),
             "the server logged no statement of the tool");
    QVERIFY2(!written.contains(first), "add-user's password is in the server log");
    QVERIFY2(!written.contains(second), "set-password's password is in the server log");
    // PostgreSQL logs parameter values in quotes, as in $1 = 'value', so the login followed by a
    // quote would show that values are being written, even if neither password was found.
    QVERIFY(!written.contains(login + QLatin1Char('\'')));   // no parameter value at all
}

QTEST_MAIN(TestDbTool)
#include "tst_dbtool.moc"
