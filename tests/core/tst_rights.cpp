// Who may see and change what: the group's command flags, the read filters of the
// lists (run on PostgreSQL against a small fixture, compared with an independent
// statement of the scopes), the per-record and report checks, and the session log.
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Query.h"
#include <QSet>
#include <QTest>
#include <set>

namespace {

// The SQL fixtures and the expected filter texts below write these ids as literals, for example
// (4, 5) for the curator and ID_GROUP = 7 in the deals filter. Changing a constant here means
// changing those literals as well.
constexpr int Me = 5;        // the logged-in user
constexpr int MyGroup = 7;   // the user's rights group
constexpr int Other = 6;     // another user

// Scope flags in the order the filters and checks read them.
const QStringList Scopes = {"ALL", "GROUPS", "ONLY_USER", "ONLY_KURATOR", "TIP_COMPANY", "CREATOR", "EXECUTER"};
// Bit n stands for Scopes[n], and setRights turns 1 << n into that column name. Curator = 8 = 1 <<
// 3 therefore gives ONLY_KURATOR. Reordering either list without the other would write the wrong
// flag.
enum ScopeBit { All = 1, Groups = 2, OnlyUser = 4, Curator = 8, Kind = 16, Creator = 32, Executor = 64 };

// The ids must run from 1 without gaps, because companyOf uses id - 1 as the index.
struct Company { int id, manager, dept, kind; bool isPublic; int trash; };
// Group 7 reaches department 11 and kind 22; group 8 reaches department 12 and kind 21.
// The user is curator of counterparty 4.
const std::vector<Company> Companies = {
    {1, Me, 10, 20, false, 0},      // the user's own
    {2, Other, 11, 21, false, 0},   // a department of the group
    {3, Other, 12, 22, false, 0},   // a kind of the group
    {4, Other, 12, 21, false, 0},   // the user is its curator
    {5, Other, 12, 21, true, 0},    // public
    {6, Me, 11, 22, false, 1},      // in every scope, but in the recycle bin
    {7, Other, 12, 21, false, 0},   // in no scope
};

// The same column name changes its role between modules: ID_MANAGER is the executor of a task
// (module 2) but the creator of a document (module 4). Module 13 names one column twice, which its
// insert and its expected rows have to allow for. Counterparties (module 1) are not listed here,
// so code that looks a table up handles them first.
struct ModuleTable { int module; QString table, key, creator, executor; };
const std::vector<ModuleTable> Modules = {
    {2, "LIST_CONTACT_COMPANY", "ID_CONTACT", "ID_MANAGER_EXE", "ID_MANAGER"},
    {3, "LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "ID_MANAGER_CREATOR", "ID_MANAGER_VED"},
    {4, "LIST_DOCUMENTS", "ID_DOC", "ID_MANAGER", "ID_MANAGER_EXE"},
    {5, "LIST_MANYS", "ID_MANY", "ID_MANAGER_CREATOR", "ID_MANAGER"},
    {6, "LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", "ID_MANAGER_ADD", "ID_MANAGER"},
    {13, "LIST_MSOUTLOOK_MESSAGES", "ID_LIST_MSOUTLOOK_MESSAGES", "ID_MANAGER", "ID_MANAGER"},
    {20, "LIST_DEAL", "ID_DEAL", "ID_MANAGER_ADD", "ID_MANAGER"},
};

// Rows of every module table (key = position + 1). Stored e-mail messages have one
// user column, which takes the creator value.
struct Row { int company, creator, executor; QVariant trash; };
// Rows 1 to 7 belong to the counterparty of the same number and to another user, so only
// counterparty scopes can reach them. Row 2 has a NULL recycle-bin mark, which must count as live.
// Rows 8 and later separate the creator and executor scopes by using counterparty 7, which no
// scope reaches, or counterparty 6, which is in the bin.
const std::vector<Row> Rows = {
    {1, Other, Other, 0}, {2, Other, Other, QVariant()}, {3, Other, Other, 0}, {4, Other, Other, 0},
    {5, Other, Other, 0}, {6, Other, Other, 0}, {7, Other, Other, 0},
    {7, Me, Other, 0},         // 8: created by the user
    {7, Other, Me, 0},         // 9: the user executes it
    {7, Me, Me, 1},            // 10: the user's, in the recycle bin
    {6, Me, Me, 0},            // 11: the user's, of a counterparty in the recycle bin
    {7, Other, Other, 0},      // 12: a project holding task 9 (executor: the user)
};
// Row 12 names the other user as both creator and executor. Only its link to task 9, whose
// executor is the user, brings it into the executor scope of projects.
constexpr int ProjectWithMyTask = 12;
constexpr int TaskOfProject = 9;

// An id outside the list makes at() throw instead of reading a wrong element.
const Company& companyOf(int id) { return Companies.at(size_t(id - 1)); }

// Judges the four counterparty scopes only; ALL, the public flag and the recycle bin are left to
// the caller. The numbers 11, 4 and 22 hold for user 5 in group 7 and for nobody else. For
// example, Groups | Kind reaches counterparty 3 through its kind 22, although its department is
// 12.
bool inCompanyScope(const Company& c, int scopes)
{
    return ((scopes & Groups) && c.dept == 11) || ((scopes & OnlyUser) && c.manager == Me)
        || ((scopes & Curator) && c.id == 4) || ((scopes & Kind) && c.kind == 22);
}

// What a list of the module must show for a set of read scopes.
std::set<int> expectedKeys(int module, int scopes)
{
    std::set<int> keys;
    // The creator and executor bits add nothing for counterparties. A public one is listed even
    // without a scope, so scopes 0 gives {5}, while counterparty 6 stays out even under ALL
    // because it is in the bin.
    if (module == 1) {
        for (const Company& c : Companies)
            if (c.trash == 0 && ((scopes & All) || inCompanyScope(c, scopes) || c.isPublic))
                keys.insert(c.id);
        return keys;
    }
    // Being public opens only the counterparty itself, so without a scope not even row 5 of
    // another module is expected.
    if (scopes == 0)
        return keys;
    for (size_t i = 0; i < Rows.size(); ++i) {
        const Row& r = Rows[i];
        const int key = int(i) + 1;
        const Company& c = companyOf(r.company);
        // A null QVariant converts to 0, so row 2 stays. Row 10 drops out by its own mark, rows 6
        // and 11 by that of counterparty 6.
        if (c.trash != 0 || r.trash.toInt() != 0)
            continue;
        // Messages store only the creator value, so that value answers for the executor too: with
        // Executor alone, module 13 shows row 8 and not row 9.
        const int executor = module == 13 ? r.creator : r.executor;
        // With Executor alone, tasks give {9}, since rows 10 and 11 were dropped above. Projects
        // give {9, 12}, the second through the user's task.
        const bool mine = (scopes & All) || inCompanyScope(c, scopes) || ((scopes & Creator) && r.creator == Me)
            || ((scopes & Executor) && (executor == Me || (module == 3 && key == ProjectWithMyTask)));
        if (mine)
            keys.insert(key);
    }
    return keys;
}

// The text goes into the SQL without quotes, which suits the integer marks of the rows. A null
// value has to become the keyword NULL.
QString sqlValue(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

} // namespace

// The slots share one database, one data module and one message script, all prepared in
// initTestCase. A slot writes the rights rows it needs before it calls the module, and one that
// disturbs shared state, such as the connection or GeneralRights.ReportAll, has to restore it. Qt
// Test runs the slots in the order of their declaration.
class TestRights : public QObject {
    Q_OBJECT
    ado::ConnectionSettings m_db;
    std::unique_ptr<TDataModule1> m_dm;
    TMessageScript m_script;

    // fixtures go through the module's own connection once it is open (one
    // connection for the thousand rights rows of the combination test)
    void exec(const QString& sql)
    {
        // While initTestCase inserts the base rows, m_dm is still null, so both conditions are
        // needed and the database owner does the writing.
        if (m_dm && m_dm->ADOConnection1->connected())
            testdb::exec(m_dm->ADOConnection1, sql);
        else
            testdb::execAsOwner(m_db.database, sql);
    }

    // Leaves exactly one row for the group and module, with the chosen scope columns, each with
    // the suffix, and the extra columns set to the value. Scopes 12 with "_READ" sets
    // ONLY_USER_READ and ONLY_KURATOR_READ. Scopes 0 still inserts a row holding just the two ids,
    // which is a different case from having no row.
    void setRights(int group, int module, int scopes, const QString& suffix,
                   const QStringList& extra = {}, const QString& value = QStringLiteral("True"))
    {
        // Deleting first also clears flags written with the other suffix. recordChecks relies on
        // this when it turns from the edit scopes to the read scopes.
        exec(QStringLiteral("DELETE FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = %1 AND ID_MODULE = %2")
                 .arg(group).arg(module));
        QStringList columns, values;
        for (int bit = 0; bit < Scopes.size(); ++bit)
            if (scopes & (1 << bit)) {
                columns << Scopes[bit] + suffix;
                values << "'" + value + "'";
            }
        for (const QString& c : extra) {
            columns << c;
            values << "'" + value + "'";
        }
        // Both lists are built in the same order, so the nth value belongs to the nth column. The
        // leading comma is added only when there are columns, which keeps the statement valid for
        // scopes 0.
        exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE%1) VALUES (%2, %3%4)")
                 .arg(columns.isEmpty() ? QString() : ", " + columns.join(", "))
                 .arg(group).arg(module)
                 .arg(values.isEmpty() ? QString() : ", " + values.join(", ")));
    }

    // Collects the first column of each row as an integer, in the order of the query, so callers
    // may compare with an ordered list or turn the result into a set.
    QList<int> keysOf(const QString& sql)
    {
        ado::Query q(m_dm->ADOConnection1);
        q.setSql(sql);
        q.open();
        QList<int> keys;
        for (q.first(); !q.eof(); q.next())
            keys << q.field(0).asInteger();
        return keys;
    }

    // Every list brings in COMPANY, by the join or as its own table, because the filters test
    // COMPANY columns. A filter starts with its own " WHERE ", so it can be appended as it is. The
    // sort by the first column gives results a fixed order, and an unknown module yields an empty
    // string.
    QString listQuery(int module, const QString& filter)
    {
        if (module == 1)
            return "SELECT COMPANY.ID_COMPANY FROM COMPANY" + filter + " ORDER BY 1";
        for (const ModuleTable& m : Modules)
            if (m.module == module)
                return QStringLiteral("SELECT %1.%2 FROM %1 INNER JOIN COMPANY ON COMPANY.ID_COMPANY = %1.ID_COMPANY")
                           .arg(m.table, m.key)
                    + filter + " ORDER BY 1";
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = testdb::freshDatabase();
        // QString::arg fills every place that has the same number, so one id goes into both the
        // key and the name.
        for (const Company& c : Companies)
            exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, id_group_company, "
                                "ID_VID_COMPANY, PUBLIC_COMPANY, TRASH) VALUES (%1, 'Контрагент %1', %2, %3, %4, '%5', %6)")
                     .arg(c.id).arg(c.manager).arg(c.dept).arg(c.kind)
                     .arg(c.isPublic ? "True" : "False").arg(c.trash));
        exec("INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (7, 11), (8, 12)");
        exec("INSERT INTO VID_COMPANY_ADMIN_USER (ID_GROUP, ID_VID_COMPANY) VALUES (7, 22), (8, 21)");
        // The rows for user 6 make the curator scope depend on the user: a filter that ignored
        // ID_MANAGER would also show counterparty 7 to user 5. They also give the second user of
        // listAndCardAgree something to reach.
        exec("INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER) VALUES (4, 5), (7, 6), (1, 6)");
        for (const ModuleTable& m : Modules)
            for (size_t i = 0; i < Rows.size(); ++i) {
                const Row& r = Rows[i];
                // The creator and executor columns of module 13 are the same one, and an INSERT
                // may not name a column twice.
                if (m.module == 13)
                    exec(QStringLiteral("INSERT INTO %1 (%2, ID_COMPANY, ID_MANAGER, TRASH) VALUES (%3, %4, %5, %6)")
                             .arg(m.table, m.key).arg(i + 1).arg(r.company).arg(r.creator).arg(sqlValue(r.trash)));
                else
                    exec(QStringLiteral("INSERT INTO %1 (%2, ID_COMPANY, %3, %4, TRASH) VALUES (%5, %6, %7, %8, %9)")
                             .arg(m.table, m.key, m.creator, m.executor)
                             .arg(i + 1).arg(r.company).arg(r.creator).arg(r.executor).arg(sqlValue(r.trash)));
            }
        // Runs after the loop because it changes task 9, which must exist by then. Only the task
        // table carries the link; row 9 of the other modules stays as inserted.
        exec(QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET ID_LIST_PROJECT_COMPANY = %1 WHERE ID_CONTACT = %2")
                 .arg(ProjectWithMyTask).arg(TaskOfProject));

        m_dm = testcore::connectedDataModule(m_db);
        // rights rows are written by an administrator of users: the module's connection
        // logs in as one, so that the fixtures of each test may change them
        testdb::execAsOwner(m_db.database, "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_ADMIN_USERS_LIST) "
                                           "VALUES (990, 'True'); INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, "
                                           "ID_GROUP) VALUES (990, 'Администратор прав', 990)");
        // Must follow the insert of manager 990 and group 990. That group is apart from groups 7,
        // 8, 30 and 99, so the tests can rewrite the rights of those without touching the
        // administrator's own.
        testdb::logInAs(m_dm->ADOConnection1, 990);
        // The code under test is handed a pointer to a member of this object, which is why
        // cleanupTestCase takes it out again.
        InstallMessageScript(&m_script);
    }

    void cleanupTestCase()
    {
        InstallMessageScript(nullptr);
        m_dm.reset();
    }

    // --- command flags ---

    void groupWithoutRowsHasOnlyOlapEnabled()
    {
        // No fixture gives group 99 a row, so everything checked here comes from the defaults of
        // the load.
        m_dm->LoadGroupRights(99);
        for (int module : {1, 2, 3, 4, 5, 6, 20}) {
            QVERIFY(m_dm->ModuleRights.contains(module));
            const TModuleRights& r = m_dm->ModuleRights[module];
            QVERIFY(!r.BlockAddButton && !r.BlockMergeButton && !r.UseCreateFields && !r.ExportOtherFormat
                    && !r.SendTrash && !r.UseTrash);
        }
        // Seven keys were found above and the size is seven, so the load creates those entries and
        // no others, even for a group without rows.
        QCOMPARE(m_dm->ModuleRights.size(), 7);
        QVERIFY(!m_dm->ModuleRights.contains(13));
        const TGeneralRights& g = m_dm->GeneralRights;
        // This flag is the reverse of the OLAP_DISABLED column, so the lack of a row reads as
        // enabled while the other flags read as off.
        QVERIFY(g.OlapEnabled);
        QVERIFY(!g.ReportAll && !g.ReportSave && !g.OlapAll && !g.OlapSave && !g.NotShowPrimeCost && !g.UseSpr
                && !g.UseCreateSpr && !g.UseRunSql && !g.UseRunAdminSpr && !g.UseRunAdminFields
                && !g.UseImportFromExcel && !g.UseAdminVoip && !g.UseAdminUsersList && !g.UseAdminTovarList
                && !g.KpiEdit && !g.KpiView);
    }

    void flagsCountOnlyForExactTrue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("set");
        // The text is written to all the text flags at once, and only the first row may switch
        // them on. The others differ from it in case, in form or by a trailing space.
        QTest::newRow("True") << "True" << true;
        QTest::newRow("lower case") << "true" << false;
        QTest::newRow("upper case") << "TRUE" << false;
        QTest::newRow("digit one") << "1" << false;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("padded") << "True " << false;
    }

    void flagsCountOnlyForExactTrue()
    {
        QFETCH(QString, text);
        QFETCH(bool, set);
        const int group = 30;
        // Scopes 0 and an empty suffix leave only the six command columns, each holding the tested
        // text.
        setRights(group, 3, 0, QString(),
                  {"BLOCK_ADD_BUTTON", "BLOCK_MERGE_BUTTON", "USE_CREATE_FIELDS", "EXPORT_DATA_OTHER_FORMAT",
                   "SEND_TRASH", "USE_TRASH"},
                  text);
        exec(QStringLiteral("DELETE FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = %1").arg(group));
        // The one text argument fills every '%2'. The two KPI values are literal booleans,
        // opposite to each other, so swapping the two columns would show.
        exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, REPORT_ALL, REPORT_SAVE, OLAP_ALL, "
                            "OLAP_DISABLED, OLAP_SAVE, NOT_SHOW_PRIMECOST, USE_SPR, USE_CREATE_SPR, USE_RUN_SQL, "
                            "USE_RUN_ADMIN_SPR, USE_RUN_ADMIN_FIELDS, USE_IMPORT_FROM_EXCEL, USE_ADMIN_VOIP, "
                            "USE_ADMIN_USERS_LIST, USE_ADMIN_TOVAR_LIST, KPI_EDIT, KPI_VIEW) VALUES (%1, "
                            "'%2','%2','%2','%2','%2','%2','%2','%2','%2','%2','%2','%2','%2','%2','%2', true, false)")
                 .arg(group).arg(text));
        m_dm->LoadGroupRights(group);
        const TModuleRights& r = m_dm->ModuleRights[3];
        QCOMPARE(r.BlockAddButton, set);
        QCOMPARE(r.BlockMergeButton, set);
        QCOMPARE(r.UseCreateFields, set);
        QCOMPARE(r.ExportOtherFormat, set);
        QCOMPARE(r.SendTrash, set);
        QCOMPARE(r.UseTrash, set);
        QVERIFY(!m_dm->ModuleRights[2].SendTrash);   // other modules keep their own rows
        const TGeneralRights& g = m_dm->GeneralRights;
        for (bool flag : {g.ReportAll, g.ReportSave, g.OlapAll, g.OlapSave, g.NotShowPrimeCost, g.UseSpr,
                          g.UseCreateSpr, g.UseRunSql, g.UseRunAdminSpr, g.UseRunAdminFields, g.UseImportFromExcel,
                          g.UseAdminVoip, g.UseAdminUsersList, g.UseAdminTovarList})
            QCOMPARE(flag, set);
        QCOMPARE(g.OlapEnabled, !set);        // OLAP_DISABLED "True" hides OLAP even with OLAP_ALL
        QVERIFY(g.KpiEdit);                   // booleans, read as such
        QVERIFY(!g.KpiView);
    }

    // Older databases: the merge flag and the KPI flags may be missing; any other
    // missing column fails the load, and a failed load leaves no earlier rights.
    void missingColumns()
    {
        // This test drops columns, so it works in a database of its own; the shared one keeps its
        // full schema for the other slots.
        const ado::ConnectionSettings db = testdb::freshDatabase(QStringLiteral("columns"));
        TDataModule1 dm;
        dm.ADOConnection1->setSettings(db);
        dm.ADOConnection1->open();
        // PostgreSQL lets only the owner of a table, or a superuser, alter it, so these statements
        // do not go through the connection of dm.
        auto run = [&](const QString& sql) { testdb::execAsOwner(db.database, sql); };
        run("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, BLOCK_MERGE_BUTTON, SEND_TRASH) "
            "VALUES (1, 1, 'True', 'True')");
        run("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, REPORT_ALL, KPI_EDIT, KPI_VIEW) VALUES (1, 'True', true, true)");
        // This load must first switch the flags on. The false values checked after the next loads
        // then show that the old ones were dropped.
        dm.LoadGroupRights(1);
        QVERIFY(dm.ModuleRights[1].BlockMergeButton);
        QVERIFY(dm.GeneralRights.KpiEdit);

        // The row itself stays, so SEND_TRASH and REPORT_ALL still read as set in the next load,
        // while the three dropped flags must fall back to off.
        run("ALTER TABLE SETTINGS_ADMIN_USER_MODULE DROP COLUMN BLOCK_MERGE_BUTTON");
        run("ALTER TABLE SETTINGS_ADMIN_USER_OTHER DROP COLUMN KPI_EDIT");
        run("ALTER TABLE SETTINGS_ADMIN_USER_OTHER DROP COLUMN KPI_VIEW");
        dm.LoadGroupRights(1);
        QVERIFY(!dm.ModuleRights[1].BlockMergeButton);
        QVERIFY(dm.ModuleRights[1].SendTrash);
        QVERIFY(dm.GeneralRights.ReportAll);
        QVERIFY(!dm.GeneralRights.KpiEdit);   // nothing of the previous load is kept
        QVERIFY(!dm.GeneralRights.KpiView);

        run("ALTER TABLE SETTINGS_ADMIN_USER_MODULE DROP COLUMN SEND_TRASH");
        // The previous load left SendTrash and ReportAll set. Both must be off after the error,
        // which shows that the old rights are cleared even when the new ones cannot be read.
        QVERIFY_THROWS_EXCEPTION(ado::Error, dm.LoadGroupRights(1));
        QVERIFY(!dm.ModuleRights[1].SendTrash);
        QVERIFY(!dm.GeneralRights.ReportAll);
    }

    // --- read filters ---

    void workedExamples_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("scopes");
        QTest::addColumn<QString>("expected");
        // The expected texts are compared character by character, so the double spaces and the
        // spaces inside brackets count. A change of wording in the filter fails here even if it
        // lists the same rows.
        const QString base = " WHERE (isnull(COMPANY.TRASH,0) = 0) ";
        QTest::newRow("counterparties, own and curator")
            << 1 << (OnlyUser | Curator)
            << base + " AND ((COMPANY.ID_MANAGER = 5 ) "
                   + " OR (COMPANY.ID_COMPANY IN (SELECT ID_COMPANY FROM LIST_CURATOR_COMPANY WHERE ID_MANAGER = 5 )) "
                   + "  OR (COMPANY.PUBLIC_COMPANY = 'True')) ";
        // ALL wins over the narrower scope: neither the own-counterparty condition nor the public
        // one is left, only the recycle-bin test.
        QTest::newRow("counterparties, all") << 1 << (All | OnlyUser) << base;
        QTest::newRow("tasks, executor")
            << 2 << int(Executor)
            << base + "  AND ((LIST_CONTACT_COMPANY.ID_MANAGER = 5 )" + " ) "
                   + " AND (LIST_CONTACT_COMPANY.TRASH = 0 OR LIST_CONTACT_COMPANY.TRASH IS NULL) ";
        QTest::newRow("tasks, own counterparties")
            << 2 << int(OnlyUser)
            << base + " AND ((COMPANY.ID_MANAGER = 5 ) " + " ) "
                   + " AND (LIST_CONTACT_COMPANY.TRASH = 0 OR LIST_CONTACT_COMPANY.TRASH IS NULL) ";
        // Under ALL the task filter puts both recycle-bin tests into one bracket, with the task's
        // own first, unlike the scoped task filters above.
        QTest::newRow("tasks, all and own")
            << 2 << (All | OnlyUser)
            << " WHERE ( (LIST_CONTACT_COMPANY.TRASH = 0 OR LIST_CONTACT_COMPANY.TRASH IS NULL) AND (isnull(COMPANY.TRASH,0) = 0) ) ";
        // Without a scope the filter asks for key 0. The fixture keys start at 1, so the list
        // comes out empty while the SQL stays valid.
        QTest::newRow("tasks, no rights") << 2 << 0 << " WHERE (LIST_CONTACT_COMPANY.ID_CONTACT = 0 )";
        // Scopes 16 + 32 + 64 = 112. The creator and executor conditions are nested one inside the
        // other, so the closing brackets at the end have to match that depth.
        QTest::newRow("deals, kind, creator and executor")
            << 20 << (Kind | Creator | Executor)
            << base + " AND ((COMPANY.ID_VID_COMPANY IN (SELECT VID_COMPANY_ADMIN_USER.ID_VID_COMPANY FROM "
                      "VID_COMPANY_ADMIN_USER WHERE VID_COMPANY_ADMIN_USER.ID_GROUP = 7 )) "
                   + " OR ((LIST_DEAL.ID_MANAGER_ADD = 5 )" + " OR ((LIST_DEAL.ID_MANAGER = 5 )" + " ) " + " ) "
                   + " ) " + "  AND (isnull(LIST_DEAL.TRASH,0) = 0) ";
        // A project also counts when the user executes one of its tasks, hence the subquery on the
        // task table. In the fixture this is how project 12 is reached.
        QTest::newRow("projects, executor")
            << 3 << int(Executor)
            << base + " AND ((LIST_PROJECT_COMPANY.ID_MANAGER_VED = 5 OR  LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY "
                      "IN (SELECT  LIST_CONTACT_COMPANY.ID_LIST_PROJECT_COMPANY FROM  LIST_CONTACT_COMPANY WHERE "
                      "LIST_CONTACT_COMPANY.ID_MANAGER = 5 ) )"
                   + " ) " + "  AND (isnull(LIST_PROJECT_COMPANY.TRASH,0) = 0) ";
        // Even with ALL granted, these two modules get an empty text, which adds no condition at
        // all. That is a different result from the "= 0" filter of a module without rights.
        QTest::newRow("module outside the eight") << 7 << int(All) << QString();
        QTest::newRow("goods") << 14 << int(All) << QString();
    }

    void workedExamples()
    {
        QFETCH(int, module);
        QFETCH(int, scopes);
        QFETCH(QString, expected);
        // The row must be written before the call, since the filter is built from the scopes
        // stored in the database for this group.
        setRights(MyGroup, module, scopes, "_READ");
        QCOMPARE(m_dm->BuildReadFilter(module, Me, MyGroup), expected);
    }

    // Every combination of the seven read scopes for every filtered module: the text
    // runs on PostgreSQL and the list holds exactly the rows the scopes reach.
    void everyCombinationListsTheReachableRows_data()
    {
        QTest::addColumn<int>("module");
        for (int module : TDataModule1::ReadFilterModules)
            QTest::newRow(qPrintable(QString::number(module))) << module;
    }

    void everyCombinationListsTheReachableRows()
    {
        QFETCH(int, module);
        // Seven flags give 2^7 = 128 combinations, 0 to 127. Scopes 0 still has a rights row, as
        // setRights inserts one without flags.
        for (int scopes = 0; scopes < 128; ++scopes) {
            setRights(MyGroup, module, scopes, "_READ");
            // Cleared on every pass, because the warnings are counted for each combination on its
            // own.
            m_script.said.clear();
            const QString filter = m_dm->BuildReadFilter(module, Me, MyGroup);
            QVERIFY(filter.startsWith(" WHERE "));
            QCOMPARE(filter.count('('), filter.count(')'));
            const QList<int> got = keysOf(listQuery(module, filter));
            const std::set<int> want = expectedKeys(module, scopes);
            QVERIFY2(std::set<int>(got.begin(), got.end()) == want,
                     qPrintable(QStringLiteral("scopes %1: %2").arg(scopes).arg(filter)));
            // only a counterparty filter without any counterparty scope warns, once
            const bool warns = module == 1 && (scopes & (All | Groups | OnlyUser | Curator | Kind)) == 0;
            QCOMPARE(m_script.texts(TMessageScript::Plain).size(), warns ? 1 : 0);
        }
    }

    // The list of a module and the card's record check admit the same live rows, for
    // each scope alone, all of them but ALL, no scope, and no rights row, and for a user
    // of each of two groups.
    void listAndCardAgree_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("scopes");   // -1: no rights row
        for (int module : TDataModule1::ReadFilterModules) {
            // "All but ALL" is 2 + 4 + 8 + 16 + 32 + 64 = 126. ALL is left out there because it
            // would hide whether the narrower scopes agree.
            QList<QPair<QString, int>> sets = {{"no rights row", -1}, {"no scope", 0},
                                               {"all but ALL", Groups | OnlyUser | Curator | Kind | Creator | Executor}};
            for (int bit = 0; bit < Scopes.size(); ++bit)
                sets.append({Scopes[bit], 1 << bit});
            for (const auto& [name, scopes] : sets)
                QTest::newRow(qPrintable(QStringLiteral("module %1, %2").arg(module).arg(name))) << module << scopes;
        }
    }

    void listAndCardAgree()
    {
        QFETCH(int, module);
        QFETCH(int, scopes);
        // Module 1 has no entry in Modules, so its table is given directly, and so is its key
        // below.
        const QString table = module == 1 ? QStringLiteral("COMPANY") : [&] {
            for (const ModuleTable& m : Modules)
                if (m.module == module)
                    return m.table;
            return QString();
        }();
        const QString key = module == 1 ? QStringLiteral("ID_COMPANY") : [&] {
            for (const ModuleTable& m : Modules)
                if (m.module == module)
                    return m.key;
            return QString();
        }();
        // every live row of the module (its counterparty live too), with its counterparty
        ado::Query live(m_dm->ADOConnection1);
        // The candidate rows come from a query without any scope, so the loop below also covers
        // the rows a list hides. Rows in the bin are left out, as the agreement is tested for live
        // rows only.
        live.setSql(QStringLiteral("SELECT t.%1, t.ID_COMPANY FROM %2 t JOIN COMPANY c ON c.ID_COMPANY = t.ID_COMPANY "
                                   "WHERE isnull(t.TRASH, 0) = 0 AND isnull(c.TRASH, 0) = 0 ORDER BY 1")
                        .arg(key, table));
        live.open();
        // Guards against a comparison that passes because there is nothing to compare. The fixture
        // has 6 live counterparties and 9 live rows in each other module.
        QVERIFY(live.recordCount() >= 5);
        // Group 8 reaches department 12 and kind 21, the opposite of group 7, so a check tied to
        // one group or user would disagree with the list here.
        const struct { int user, group; } users[] = {{Me, MyGroup}, {Other, 8}};
        for (const auto& u : users) {
            if (scopes < 0)
                exec(QStringLiteral("DELETE FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = %1 AND ID_MODULE = %2")
                         .arg(u.group).arg(module));
            else
                setRights(u.group, module, scopes, "_READ");
            // The filter is built after the rights row is changed and then run once per user. Each
            // live row is then looked up in the result, so a row wrongly shown and a row wrongly
            // hidden both fail.
            const QList<int> listed = keysOf(listQuery(module, m_dm->BuildReadFilter(module, u.user, u.group)));
            for (live.first(); !live.eof(); live.next()) {
                const int record = live.field(0).asInteger();
                const int company = live.field(1).asInteger();
                QVERIFY2(m_dm->CanReadRecord(module, u.user, u.group, company, record) == listed.contains(record),
                         qPrintable(QStringLiteral("user %1, record %2: the list %3 it")
                                        .arg(u.user).arg(record)
                                        .arg(listed.contains(record) ? QStringLiteral("shows") : QStringLiteral("hides"))));
            }
        }
    }

    void noRightsRowMeansPublicCounterpartiesOnly()
    {
        // Removes the group's rows for all modules, since LoadReadFilters builds the whole set and
        // not just one filter.
        exec("DELETE FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = 7");
        m_script.said.clear();
        m_dm->LoadReadFilters(Me, MyGroup);
        QCOMPARE(m_dm->ReadFilterOf(1),
                 QStringLiteral(" WHERE (isnull(COMPANY.TRASH,0) = 0) AND (COMPANY.PUBLIC_COMPANY = 'True') "));
        QCOMPARE(keysOf(listQuery(1, m_dm->ReadFilterOf(1))), QList<int>{5});
        const QStringList warnings = m_script.texts(TMessageScript::Plain);
        // One warning for the whole load: only the counterparty filter speaks up, although the
        // other modules have no rights either.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].startsWith("ВНИМАНИЕ у Вас не определены права доступа к списку [Контрагентов]."));
        QVERIFY(warnings[0].contains("[Пользователи  системы]"));
        // the other modules list nothing, silently
        for (const ModuleTable& m : Modules)
            QVERIFY(keysOf(listQuery(m.module, m_dm->ReadFilterOf(m.module))).isEmpty());
        // A module without a filter returns empty text, not a condition that hides everything, so
        // the two cases must not be mixed up.
        QCOMPARE(m_dm->ReadFilterOf(12), QString());
    }

    void filtersOfAnEarlierLoginDoNotSurviveAFailedBuild()
    {
        // A filter has to exist before the failure; otherwise the empty filters at the end would
        // prove nothing.
        setRights(MyGroup, 2, All, "_READ");
        m_dm->LoadReadFilters(Me, MyGroup);
        QVERIFY(!m_dm->ReadFilterOf(2).isEmpty());
        const ado::ConnectionSettings settings = m_dm->ADOConnection1->settings();
        m_dm->ADOConnection1->close();
        // The closed connection makes the build fail. The filters stored a moment ago must be
        // gone, so a new user cannot inherit them.
        QVERIFY_THROWS_EXCEPTION(ado::Error, m_dm->LoadReadFilters(Me, MyGroup));
        for (const QString& f : m_dm->ReadFilters)
            QVERIFY(f.isEmpty());
        // The later slots use the same connection, so it is opened again with the settings saved
        // before closing. The log-in has to be repeated for the new session.
        m_dm->ADOConnection1->setSettings(settings);
        m_dm->ADOConnection1->open();
        testdb::logInAs(m_dm->ADOConnection1, 990);   // the rights fixtures' administrator again
    }

    // --- record and report checks ---

    void recordChecks_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("scopes");   // -1: no rights row at all
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("record");
        QTest::addColumn<bool>("allowed");
        // The counterparty and the record are passed separately and need not belong together: task
        // 1 is stored under counterparty 1, yet 7 is passed. Only ALL can allow this pair.
        QTest::newRow("all") << 2 << int(All) << 7 << 1 << true;
        QTest::newRow("no rights row, private counterparty") << 1 << -1 << 7 << 7 << false;
        QTest::newRow("no rights row, public counterparty") << 1 << -1 << 5 << 5 << true;
        QTest::newRow("public counterparty, other scope") << 1 << int(Creator) << 5 << 5 << true;
        // the lists of other modules do not open a public counterparty's rows either
        QTest::newRow("task of a public counterparty") << 2 << -1 << 5 << 5 << false;
        QTest::newRow("own counterparty") << 1 << int(OnlyUser) << 1 << 1 << true;
        QTest::newRow("someone else's counterparty") << 1 << int(OnlyUser) << 7 << 7 << false;
        // Counterparty 4 has another responsible user, so ONLY_USER fails and the curator entry
        // alone must be enough.
        QTest::newRow("curator, not responsible") << 4 << (OnlyUser | Curator) << 4 << 4 << true;
        QTest::newRow("department") << 20 << int(Groups) << 2 << 2 << true;
        QTest::newRow("department of another group") << 20 << int(Groups) << 3 << 3 << false;
        QTest::newRow("kind") << 5 << int(Kind) << 3 << 3 << true;
        QTest::newRow("kind of another group") << 5 << int(Kind) << 2 << 2 << false;
        QTest::newRow("creator") << 6 << int(Creator) << 7 << 8 << true;
        QTest::newRow("not the creator") << 6 << int(Creator) << 7 << 9 << false;
        // No row means no creator to compare with, so the answer is a refusal and not an error.
        QTest::newRow("creator of a missing record") << 6 << int(Creator) << 7 << 999 << false;
        QTest::newRow("executor") << 2 << int(Executor) << 7 << 9 << true;
        QTest::newRow("not the executor") << 2 << int(Executor) << 7 << 8 << false;
        QTest::newRow("executor of a document") << 4 << int(Executor) << 7 << 9 << true;
        // Message 8 stores the user in its single user column, so the executor scope allows it.
        // For a task, the same record number is refused two rows above.
        QTest::newRow("message of the user") << 13 << int(Executor) << 7 << 8 << true;
        // the counterparty list has no executor scope, and neither has its check
        QTest::newRow("counterparty as executor") << 1 << int(Executor) << 1 << 1 << false;
        QTest::newRow("executor of a project through its task") << 3 << int(Executor) << 7 << 12 << true;
        QTest::newRow("counterparty has no creator") << 1 << int(Creator) << 1 << 1 << false;
        // Project 1 is stored under counterparty 1, the user's own, but 7 is passed. The refusal
        // therefore shows that the check judges the counterparty it is given and does not look it
        // up from the record.
        QTest::newRow("every scope, record in none") << 3 << (Groups | OnlyUser | Curator | Kind | Creator | Executor)
                                                     << 7 << 1 << false;
    }

    void recordChecks()
    {
        QFETCH(int, module);
        QFETCH(int, scopes);
        QFETCH(int, company);
        QFETCH(int, record);
        QFETCH(bool, allowed);
        // the edit check reads the edit scopes only, the read check the read scopes only
        for (const QString suffix : {"_EDIT", "_READ"}) {
            if (scopes < 0)
                exec(QStringLiteral("DELETE FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = 7 AND ID_MODULE = %1").arg(module));
            else
                setRights(MyGroup, module, scopes, suffix);
            const bool edit = suffix == QLatin1String("_EDIT");
            // The check whose scopes were not written may still allow one case: public
            // counterparty 5 in module 1, which needs no scope. With "_EDIT" stored and ONLY_USER
            // on counterparty 1, editing is allowed and reading is refused.
            QCOMPARE(m_dm->CanEditRecord(module, Me, MyGroup, company, record), edit ? allowed : (allowed && company == 5 && module == 1));
            QCOMPARE(m_dm->CanReadRecord(module, Me, MyGroup, company, record), edit ? (allowed && company == 5 && module == 1) : allowed);
        }
    }

    // a command over many rows reads each group's scopes of a module once, and only
    // while it runs: a change made meanwhile counts from the next command on
    void rightsReadOnceForACommand()
    {
        setRights(MyGroup, 2, All, QStringLiteral("_EDIT"));
        // Counterparty 7 is in no scope, and neither creator nor executor is granted, so the
        // answer depends on ALL alone.
        const auto mayEdit = [&](int group) { return m_dm->CanEditRecord(2, Me, group, 7, 1); };
        {
            TRightsReadOnce command;
            QVERIFY(mayEdit(MyGroup));
            QVERIFY(!mayEdit(99));                                // each group its own scopes
            QVERIFY(!m_dm->CanReadRecord(2, Me, MyGroup, 7, 1));  // the read scopes apart
            // The stored right is withdrawn while the command runs. The last check inside the
            // block must still see the old answer, the one after the block the new one.
            setRights(MyGroup, 2, 0, QStringLiteral("_EDIT"));
            {
                // A nested command ends here. Its end must not drop the scopes that the outer one
                // still keeps.
                TRightsReadOnce inner;
            }
            QVERIFY(mayEdit(MyGroup));                            // kept by the outer command
        }
        QVERIFY(!mayEdit(MyGroup));                               // read again afterwards
    }

    void serverFunctions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("result");
        // An empty QVariant in the result column stands for SQL NULL, which is a different answer
        // from 0.
        QTest::newRow("responsible") << "SELECT dbo.GET_ID_MANAGER_TO_COMPANY(1)" << QVariant(Me);
        QTest::newRow("responsible of none") << "SELECT dbo.GET_ID_MANAGER_TO_COMPANY(999)" << QVariant();
        QTest::newRow("curator") << "SELECT dbo.GET_MANAGER_USE_CURATOR_TO_COMPANY(4, 5)" << QVariant(1);
        // The counterparty comes first and the user second; with 4 and 5 exchanged, the same
        // numbers find no curator.
        QTest::newRow("not curator") << "SELECT dbo.GET_MANAGER_USE_CURATOR_TO_COMPANY(5, 4)" << QVariant(0);
        QTest::newRow("department") << "SELECT dbo.GET_GRUOPS_USE_TO_COMPANY(2, 7)" << QVariant(1);
        QTest::newRow("department, other group") << "SELECT dbo.GET_GRUOPS_USE_TO_COMPANY(2, 8)" << QVariant(0);
        QTest::newRow("kind") << "SELECT dbo.GET_VID_COMPANY_USE_TO_COMPANY(3, 7)" << QVariant(1);
        QTest::newRow("kind, other group") << "SELECT dbo.GET_VID_COMPANY_USE_TO_COMPANY(3, 8)" << QVariant(0);
        QTest::newRow("creator of a task") << "SELECT dbo.GET_USE_EDIT_TO_CREATOR(8, 2)" << QVariant(Me);
        QTest::newRow("creator of a deal") << "SELECT dbo.GET_USE_EDIT_TO_CREATOR(9, 20)" << QVariant(Other);
        QTest::newRow("creator, unknown module") << "SELECT dbo.GET_USE_EDIT_TO_CREATOR(8, 14)" << QVariant();
        QTest::newRow("executor of a project") << "SELECT dbo.GET_USE_EDIT_TO_EXECUTER(9, 3)" << QVariant(Me);
        QTest::newRow("executor of a payment") << "SELECT dbo.GET_USE_EDIT_TO_EXECUTER(8, 5)" << QVariant(Other);
        QTest::newRow("no executor of a counterparty") << "SELECT dbo.GET_USE_EDIT_TO_EXECUTER(1, 1)" << QVariant();
        // The third argument is the user who asks. Project 12 has executor 6, but user 5 executes
        // its task 9, so the function answers 5. User 7 has no such task and gets the stored
        // executor 6.
        QTest::newRow("project through the user's task")
            << "SELECT dbo.GET_USE_EDIT_TO_EXECUTER(12, 3, 5)" << QVariant(Me);
        QTest::newRow("project the user has no part in")
            << "SELECT dbo.GET_USE_EDIT_TO_EXECUTER(12, 3, 7)" << QVariant(Other);
        // For a task the asking user changes nothing: executor 5 is returned although user 6 asks.
        QTest::newRow("task, the user asking") << "SELECT dbo.GET_USE_EDIT_TO_EXECUTER(9, 2, 6)" << QVariant(Me);
    }

    void serverFunctions()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, result);
        ado::Query q(m_dm->ADOConnection1);
        q.setSql(sql);
        q.open();
        // Null is compared before the number, so a NULL result cannot pass as 0, nor a 0 as NULL.
        QCOMPARE(q.field(0).isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(q.field(0).asInteger(), result.toInt());
    }

    void reportAccess()
    {
        exec("INSERT INTO LIST_REPORTS_CONFIG_ADMIN_USER (ID_GROUP, ID_LIST_REPORT_CONFIG) VALUES (7, 3), (8, 4)");
        // The flag is set on the module directly, without a load, so that only the report rows
        // decide: group 7 has report 3, group 8 has report 4, and nobody has 99.
        m_dm->GeneralRights.ReportAll = false;
        QVERIFY(m_dm->CanUseReport(MyGroup, 3));
        QVERIFY(!m_dm->CanUseReport(MyGroup, 4));
        QVERIFY(!m_dm->CanUseReport(MyGroup, 99));
        m_dm->GeneralRights.ReportAll = true;
        QVERIFY(m_dm->CanUseReport(MyGroup, 4));
        QVERIFY(m_dm->CanUseReport(MyGroup, 99));
        // Switched off again because the data module is shared with the slots that follow.
        m_dm->GeneralRights.ReportAll = false;
    }

    // --- session log ---

    void sessionLog()
    {
        // Sorted by ID, so the earlier session comes first and both[0] and both[1] below can be
        // told apart.
        auto rows = [&](const QString& where) {
            return keysOf("SELECT ID FROM LIST_COUNTRY WHERE " + where + " ORDER BY ID");
        };
        // Messages of earlier slots are dropped, because the test later expects that two log-ins
        // and two log-outs said nothing.
        m_script.said.clear();
        m_dm->RegisterLogIn(Me);
        const QList<int> first = rows("ID_MANAGER = 5");
        QCOMPARE(first.size(), 1);
        QCOMPARE(m_dm->SessionRowId, first[0]);
        QVERIFY(rows("DATE_OUT IS NULL").contains(first[0]));

        m_dm->RegisterLogOut(Me);
        // The log-out fills both the time out and the total, and in no row but the one registered
        // above.
        QCOMPARE(rows("DATE_OUT IS NOT NULL AND ALL_TIME IS NOT NULL"), first);

        // a second log-in in the same run starts a new row; heartbeats go to it only
        exec("UPDATE LIST_COUNTRY SET DATE_OUT = TIMESTAMP '2000-01-01'");
        m_dm->RegisterLogIn(Me);
        const QList<int> both = rows("ID_MANAGER = 5");
        QCOMPARE(both.size(), 2);
        // The module now holds the key of the new row, and the next log-out must write to that
        // one. The old row still shows the year 2000, which reveals any write to it.
        QCOMPARE(m_dm->SessionRowId, both[1]);
        m_dm->RegisterLogOut(Me);
        QCOMPARE(rows("DATE_OUT = TIMESTAMP '2000-01-01'"), QList<int>{first[0]});
        QCOMPARE(rows("DATE_OUT > TIMESTAMP '2000-01-01'"), QList<int>{both[1]});
        QVERIFY(m_script.said.empty());

        // a failed registration forgets the earlier row, so no heartbeat rewrites it
        testdb::execAsOwner(m_db.database, "ALTER TABLE LIST_COUNTRY RENAME TO LIST_COUNTRY_AWAY");
        m_dm->RegisterLogIn(Me);
        testdb::execAsOwner(m_db.database, "ALTER TABLE LIST_COUNTRY_AWAY RENAME TO LIST_COUNTRY");
        // The error is reported as an information message and not thrown. The key falls back to 0,
        // which matches no session row.
        QCOMPARE(m_dm->SessionRowId, 0);
        const QStringList info = m_script.texts(TMessageScript::Info);
        QCOMPARE(info.size(), 1);
        QVERIFY(info[0].startsWith("Ошибка регистрации времени входа - выхода пользователя в систему: "));
        // All rows are set back to 2000 once more, so a write by the log-out below would stand
        // out. With key 0 it must change none.
        exec("UPDATE LIST_COUNTRY SET DATE_OUT = TIMESTAMP '2000-01-01'");
        m_dm->RegisterLogOut(Me);
        QCOMPARE(rows("DATE_OUT > TIMESTAMP '2000-01-01'"), QList<int>{});
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included after it;
// without that include the test's meta-object would be undefined at link time.
QTEST_MAIN(TestRights)
#include "tst_rights.moc"
