// The recycle bin over a real PostgreSQL, offscreen, logged in as the program's login:
// each module's purge (what belongs to the row gone, what only points to it kept
// without the reference, nothing else touched, no column of the schema left pointing
// at a deleted key), a counterparty that still has documents or deals, a row restored
// meanwhile, a failure half way, the module's right on the screen and on the server,
// restoring one row and the marked ones, purging the marked ones, a narrow read scope,
// the literal search, and a grab of the window.
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "Gridselectunit.h"
#include "MaintenanceWindows.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ListTrash.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListTrash.h"
#include <QLineEdit>
#include <QMenu>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {
// users: 50 may use every bin and edit everything (group 1); 51 reads only its own
// counterparties and may use only the counterparties' bin (group 2)
constexpr int Admin = 50, Narrow = 51;

// every key of a row the bin deletes, by its table
const QList<QPair<QString, QString>> EntityKeys = {
    {"COMPANY", "ID_COMPANY"},
    {"LIST_CONTACT_COMPANY", "ID_CONTACT"},
    {"LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY"},
    {"LIST_DOCUMENTS", "ID_DOC"},
    {"LIST_MANYS", "ID_MANY"},
    {"LIST_STOCK_DOC", "ID_LIST_STOCK_DOC"},
    {"LIST_ATACH_DOCUMENTS", "ID_LIST_ATACH_DOC"},
    {"LIST_MSOUTLOOK_MESSAGES", "ID_LIST_MSOUTLOOK_MESSAGES"},
    {"LIST_MSOUTLOOK_MESSAGES_BODY", "ID_LIST_MSOUTLOOK_MESSAGES_BODY"},
    {"LIST_DEAL", "ID_DEAL"},
    {"LIST_CONTACT_MAN", "ID_CONTACT_MAN"},
    {"LIST_STEPS_PROGECT_COMPANY", "ID_LIST_STEP_PROGECT_COMPANY"},
    {"LIST_EMAIL_CLIENT", "ID_EMAIL"},
};

// The row of one module and what hangs on it, keys from B: counterparty B with a task
// (B+1), a project (B+2), a payment (B+3), a stock document (B+4), a contact person
// (B+5), a stored message (B+6), requisites, a note and files (B+11 of the task, B+12
// of the counterparty); a document (B+8) and a deal (B+9) of another counterparty
// (B+50) that point at the task's person, the project and the deal.
QString worldSql(int b)
{
    // The text takes a single arg(), which fills each %1 with the same B, and PostgreSQL does the
    // additions: with B = 10000, "%1 + 5" arrives as "10000 + 5" and the person gets key 10005.
    // Rows are inserted before the rows that name them, so the deal (B+9) precedes the task, and
    // the document (B+8) precedes the payment. The 901 keys are the dictionary rows that
    // initTestCase inserts, and manager 50 is the administrator from there.
    return QStringLiteral(
               "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (%1, 'Контрагент %1', 50), (%1 + 50, 'Сосед %1', 50);"
               "INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES (%1 + 5, %1, 'Лицо %1');"
               "INSERT INTO LIST_TELEPHONES (ID_TELPHONE, ID_COMPANY, ID_CONTACT_MAN) VALUES (%1 + 5, %1, %1 + 5);"
               "INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES (%1 + 5, %1, %1 + 5);"
               "INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, ID_CONTACT_MAN) "
               "VALUES (%1 + 2, %1, 901, %1 + 5);"
               "INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROPERTIES_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY) VALUES (%1 + 2, %1 + 2);"
               "INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY) VALUES (%1 + 2, %1 + 2);"
               "INSERT INTO LIST_TOVAR_PROJECT (ID, ID_LIST_PROJECT_COMPANY) VALUES (%1 + 2, %1 + 2);"
               "INSERT INTO LIST_PRIM_PROGECT (ID_LIST_PRIM_PROJECT, ID_LIST_PROJECT_COMPANY) VALUES (%1 + 2, %1 + 2);"
               "INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_LIST_PROJECT_COMPANY) VALUES (%1 + 2, %1 + 2);"
               "INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_TYPE_DEAL) VALUES (%1 + 9, %1 + 50, 901);"
               "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, ID_CONTACT_MAN, "
               "ID_LIST_PROJECT_COMPANY, ID_LIST_STEP_PROGECT_COMPANY, ID_DEAL) VALUES (%1 + 1, %1, 901, %1 + 5, %1 + 2, %1 + 2, %1 + 9);"
               "INSERT INTO LIST_HISTORY_RETIME_CONTACT (ID, ID_CONTACT) VALUES (%1 + 1, %1 + 1);"
               "INSERT INTO LIST_IMAGES_CONTACT (ID_IMAGES_CONTACT, ID_CONTACT) VALUES (%1 + 1, %1 + 1);"
               "INSERT INTO LIST_LOG_CALL (ID, ID_COMPANY, ID_CONTACT, ID_CONTACT_MAN) VALUES (%1 + 1, %1, %1 + 1, %1 + 5);"
               "INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, ID_CONTACT_MAN, ID_LIST_PROJECT_COMPANY, ID_DEAL) "
               "VALUES (%1 + 8, %1 + 50, 901, %1 + 5, %1 + 2, %1 + 9);"
               "INSERT INTO LIST_TOVAR_DOC (ID_TOVAR_DOC, ID_DOC) VALUES (%1 + 8, %1 + 8);"
               "INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_NAPR, ID_DOC, ID_DEAL, ID_LIST_PROJECT_COMPANY) "
               "VALUES (%1 + 3, %1, 901, %1 + 8, %1 + 9, %1 + 2);"
               "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY) VALUES (%1 + 4, %1);"
               "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC) VALUES (%1 + 4, %1 + 4);"
               "INSERT INTO LIST_MSOUTLOOK_MESSAGES_BODY (ID_LIST_MSOUTLOOK_MESSAGES_BODY) VALUES (%1 + 6);"
               "INSERT INTO LIST_MSOUTLOOK_MESSAGES (ID_LIST_MSOUTLOOK_MESSAGES, ID_COMPANY, ID_CONTACT_MAN, ID_EMAIL, "
               "ID_LIST_MSOUTLOOK_MESSAGES_BODY, ITEM_SUBJECT) VALUES (%1 + 6, %1, %1 + 5, %1 + 5, %1 + 6, 'Письмо');"
               "INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, ID_CONTACT) VALUES (%1 + 11, %1, %1 + 1);"
               "INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, FILE_NAME_ATACH) VALUES (%1 + 12, %1, 'файл.txt');"
               "INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_DOC) VALUES (%1 + 18, %1 + 8);"
               "INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_DEAL) VALUES (%1 + 19, %1 + 9);"
               "INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY) VALUES (%1, %1);"
               "INSERT INTO LIST_PRIM_COMPANY (ID_LIST_PRIM_COMPANY, ID_COMPANY) VALUES (%1, %1);")
        .arg(b);
}

// the table of a module and the offset of its row in the world
struct TModuleRow {
    const char* Table;
    const char* Key;
    // Added to the base of a world to get the key of the row: the project of world 10000 has
    // offset 2, so its key is 10002.
    int Offset;
};
// Keyed by the module number, the same number the module tree of the window holds in Qt::UserRole
// and PurgeTrashRows takes. A module whose row belongs to the neighbour counterparty (documents 4,
// deals 20) is still found by its offset from B.
const QMap<int, TModuleRow> ModuleRows = {
    {0, {"LIST_CONTACT_MAN", "ID_CONTACT_MAN", 5}},   {1, {"COMPANY", "ID_COMPANY", 0}},
    {2, {"LIST_CONTACT_COMPANY", "ID_CONTACT", 1}},   {3, {"LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", 2}},
    {4, {"LIST_DOCUMENTS", "ID_DOC", 8}},             {5, {"LIST_MANYS", "ID_MANY", 3}},
    {6, {"LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", 4}},  {12, {"LIST_ATACH_DOCUMENTS", "ID_LIST_ATACH_DOC", 12}},
    {13, {"LIST_MSOUTLOOK_MESSAGES", "ID_LIST_MSOUTLOOK_MESSAGES", 6}}, {20, {"LIST_DEAL", "ID_DEAL", 9}},
};
} // namespace

// The cases share one database and one login window, and each builds rows under its own key range.
// They therefore compare counts before and after an action, or look for their own keys, rather
// than expect fixed totals. Questions and messages go through the script: answers are queued
// before a click, and the texts are read after it.
class TestRecycleBin : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    // Base key of the next world. Worlds lie 1000 apart while the largest offset used is 50, so
    // two worlds cannot overlap, and 10000 keeps them clear of the fixed keys 1, 2, 50, 51 and
    // 901.
    int m_nextWorld = 10000;

    // Switches both sides together: the database connection, and the client's idea of the current
    // user with its group rights and read filters. Changing one side alone would make the window
    // and the server judge by different users, and the rights cases check each of them.
    void logIn(int user)
    {
        testdb::logInAs(DataModule1->ADOConnection1, user);
        // Has to agree with the ID_GROUP values given to the two users in initTestCase, since the
        // rights are loaded by this number.
        const int group = user == Admin ? 1 : 2;
        m_login->CurrentUserId = user;
        m_login->CurrentGroupId = group;
        m_login->CurrentUserName = user == Admin ? QStringLiteral("Администратор") : QStringLiteral("Сотрудник");
        DataModule1->LoadGroupRights(group);
        DataModule1->LoadReadFilters(user, group);
    }
    // a world of its own for each case
    int newWorld()
    {
        // The counter moves on before the insert, so a world whose insert fails does not hand its
        // keys to the next case.
        const int b = m_nextWorld;
        m_nextWorld += 1000;
        exec(worldSql(b));
        return b;
    }
    // Puts the row in the bin directly by SQL, without the program's own delete command, so a case
    // depends on nothing but the bin itself.
    void trash(int module, int id)
    {
        // Indexing a const QMap returns a copy, which this reference keeps alive until the end of
        // the method. A module absent from the map would give null names and break the SQL text,
        // so callers must pass a listed one.
        const TModuleRow& r = ModuleRows[module];
        // The two names fill %1 and %2 in one call, and the id then takes the remaining %3.
        exec(QStringLiteral("UPDATE %1 SET TRASH = 1, MANAGER_TRASH = 'Администратор', DATE_TRASH = now() WHERE %2 = %3")
                 .arg(QLatin1String(r.Table), QLatin1String(r.Key))
                 .arg(id));
    }
    // the row count of every table of the schema
    QMap<QString, int> counts()
    {
        // One statement counts every table: query_to_xml runs a count per table name, and xpath
        // takes the number out of the result. The third argument, true, makes each row an element
        // of its own without an enclosing table element, which the path /row/c relies on. The
        // answer reads like "company=2,list_deal=1".
        const QString text = scalar(
            "SELECT string_agg(table_name || '=' || (xpath('/row/c/text()', query_to_xml(format('SELECT count(*) AS c "
            "FROM dbo.%I', table_name), false, true, '')))[1]::text, ',' ORDER BY table_name) "
            "FROM information_schema.tables WHERE table_schema = 'dbo' AND table_type = 'BASE TABLE'").toString();
        QMap<QString, int> out;
        // PostgreSQL keeps unquoted names in lower case, while the expected lists of the cases are
        // in upper case, hence toUpper().
        for (const QString& pair : text.split(QLatin1Char(',')))
            out.insert(pair.section(QLatin1Char('='), 0, 0).toUpper(), pair.section(QLatin1Char('='), 1).toInt());
        return out;
    }
    // the keys of every entity table
    QMap<QString, QSet<int>> keys()
    {
        QMap<QString, QSet<int>> out;
        for (const auto& [table, key] : EntityKeys) {
            // string_agg gives NULL for an empty table. SkipEmptyParts then leaves an empty set;
            // without it the empty text would split into one empty part and be read as key 0.
            const QString ids = scalar(QStringLiteral("SELECT string_agg(%1::text, ',') FROM %2").arg(key, table)).toString();
            QSet<int> set;
            for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
                set.insert(id.toInt());
            // Stored under the column name, not the table name, because danglingReferences looks
            // for columns by that name. This needs the key names in EntityKeys to differ from one
            // another, and they do.
            out.insert(key, set);
        }
        return out;
    }
    // "table.column=id" for every row of the schema still pointing at a key that went
    QStringList danglingReferences(const QMap<QString, QSet<int>>& before, const QMap<QString, QSet<int>>& after)
    {
        QStringList out;
        for (auto it = before.begin(); it != before.end(); ++it) {
            // Keys present before and absent after. For a purged project of world 10000 the entry
            // ID_LIST_PROJECT_COMPANY yields {10002}, and ID_LIST_STEP_PROGECT_COMPANY yields
            // {10002} too, because its step went with it.
            const QSet<int> gone = it.value() - after.value(it.key());
            // Skipping here also avoids an empty "IN ()" further down, which is a syntax error in
            // SQL.
            if (gone.isEmpty())
                continue;
            QStringList ids;
            for (int id : gone)
                ids << QString::number(id);
            // A reference is recognised by its column bearing the name of the key, so no list of
            // relations has to be kept up here. The join to information_schema.tables leaves views
            // out, lower() matches the stored spelling of the names, and the type condition keeps
            // to columns that can be compared with the integer list.
            const QString columns = scalar(QStringLiteral(
                "SELECT string_agg(c.table_name, ',') FROM information_schema.columns c JOIN information_schema.tables t "
                "ON t.table_schema = c.table_schema AND t.table_name = c.table_name AND t.table_type = 'BASE TABLE' "
                "WHERE c.table_schema = 'dbo' AND c.column_name = lower('%1') AND c.data_type IN ('integer', 'bigint')")
                                               .arg(it.key()))
                                        .toString();
            for (const QString& table : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // The table that owns the key is searched along with the others; it contributes
                // nothing, because the keys asked for are the ones it has lost.
                const int n = scalar(QStringLiteral("SELECT count(*) FROM dbo.%1 WHERE %2 IN (%3)")
                                         .arg(table, it.key(), ids.join(QLatin1Char(','))))
                                  .toInt();
                // One entry per table and column, however many rows still point at the lost keys.
                if (n > 0)
                    out << QStringLiteral("%1.%2").arg(table.toUpper(), it.key());
            }
        }
        return out;
    }
    // Before minus after, so lost rows count as positive and added rows as negative. Tables with
    // an unchanged count are left out. That is why comparing the result with an exact map also
    // proves that no other table lost or gained rows.
    static QMap<QString, int> difference(const QMap<QString, int>& before, const QMap<QString, int>& after)
    {
        QMap<QString, int> out;
        for (auto it = before.begin(); it != before.end(); ++it)
            if (after.value(it.key()) != it.value())
                out.insert(it.key(), it.value() - after.value(it.key()));
        return out;
    }

    // The caller owns the window and must hold the pointer for as long as it uses what bin()
    // returns, since bin() only looks into it.
    std::unique_ptr<TModalWindow> window()
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_ListTrash"), true);
        w->Window()->show();
        return w;
    }
    static Tfrm_ListTrash* bin(const TModalWindow& w) { return qobject_cast<Tfrm_ListTrash*>(w.Window()); }
    // Finds the item by its module number, not by its caption or position. Making it current is
    // what opens the bin of the module.
    static void selectModule(Tfrm_ListTrash* w, int module)
    {
        QTreeWidget* tree = w->ui->cxTreeList_modules;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == module) {
                tree->setCurrentItem(tree->topLevelItem(i));
                return;
            }
        // QFAIL returns from this helper and not from the case that called it; the case is marked
        // as failed but runs on with the previous module still selected.
        QFAIL(qPrintable(QStringLiteral("module %1 not listed").arg(module)));
    }
    static QList<int> listedIds(Tfrm_ListTrash* w)
    {
        QList<int> ids;
        // A bin that is closed for the user may have no open query; that reads as an empty list.
        if (!w->ADOQuery_trash->active())
            return ids;
        const int id = w->ADOQuery_trash->fieldIndex(QStringLiteral("ID"));
        // The ids come in the order of the query's rows, so cases that compare whole lists also
        // fix the order of the rows.
        w->ADOQuery_trash->forEachRow([&](int row) { ids << w->ADOQuery_trash->value(row, id).toInt(); });
        return ids;
    }
    // the first record of the view showing Id
    static int recordOf(Tfrm_ListTrash* w, int Id)
    {
        // The result is a row number of the query, which the cases pass on as the record number of
        // the grid view. It is -1 when the id is not listed, and it goes stale once the list is
        // reloaded, so it is looked up again before each use.
        const int id = w->ADOQuery_trash->fieldIndex(QStringLiteral("ID"));
        int found = -1;
        w->ADOQuery_trash->forEachRow([&](int row) {
            if (found < 0 && w->ADOQuery_trash->value(row, id).toInt() == Id)
                found = row;
        });
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(admin::InstallMaintenanceWindows);
        // The order matters: the groups come first, then the function is called for both of them,
        // and then the UPDATE statements adjust the rights, since they can change only rows that
        // already exist. Group 1 gets everything. Group 2 reads and edits its own rows and has the
        // bin right for module 1 alone.
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы'), (2, 'Сотрудники');"
             "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(g) FROM unnest(ARRAY[1, 2]) g;"
             "UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True', ALL_EDIT = 'True', USE_TRASH = 'True' WHERE ID_GROUP = 1;"
             "UPDATE SETTINGS_ADMIN_USER_MODULE SET ONLY_USER_READ = 'True', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 2;"
             "UPDATE SETTINGS_ADMIN_USER_MODULE SET USE_TRASH = 'True' WHERE ID_GROUP = 2 AND ID_MODULE = 1;"
             "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, ENABLED, HIDDEN_MODULES) VALUES "
             "(50, 'Администратор', 1, 'True', 0), (51, 'Сотрудник', 2, 'True', 0);"
             "INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (901, 'Звонок клиенту');"
             "INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (901, 'Внедрение');"
             "INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (901, 'Счет');"
             "INSERT INTO LIST_SPR_NAPR_MONY (ID_NAPR_MONY, NAPR_MONY) VALUES (901, 'Приход');"
             "INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (901, 'Продажа')");
        // The current user is kept in this window, so it must exist and be set as the global one
        // before the first logIn.
        m_login = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = m_login;
        // init() has not run yet at this point, so the login gets a scripted section of its own,
        // closed again by endTest().
        testcore::beginScriptedTest(script);
        logIn(Admin);
        endTest();
    }
    void cleanupTestCase()
    {
        // The global pointer is cleared before the window is deleted, so that nothing can reach it
        // through the global while it goes away.
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    void init() { beginTest(); }
    void cleanup()
    {
        // Qt Test runs cleanup after a failed case as well, so leftover windows and a changed
        // login do not pass on to the next case.
        endTest();
        testwin::reset();
        // Some cases end as the narrow user. The script section was closed above, so going back to
        // the administrator needs a new one around it.
        if (m_login->CurrentUserId != Admin) {
            testcore::beginScriptedTest(script);
            logIn(Admin);
            endTest();
        }
    }

    // --- the purge of each module ---

    // One row of each module deleted for good: exactly the rows that belong to it go,
    // the rows that point at it stay without the reference, and no column anywhere is
    // left pointing at a key that went.
    void purgeEachModule_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("deleted");    // table=count of every table that loses rows
        QTest::addColumn<QStringList>("kept");   // conditions (%1 = the world) that count one row each after
        // The message loses two references here: the person itself, and the e-mail row B+5, which
        // is deleted with the person. The message stays with its counterparty.
        QTest::newRow("contact person")
            << 0 << "LIST_CONTACT_MAN=1,LIST_EMAIL_CLIENT=1,LIST_TELEPHONES=1"
            << QStringList{"LIST_CONTACT_COMPANY WHERE ID_CONTACT = %1 + 1 AND ID_CONTACT_MAN IS NULL",
                           "LIST_DOCUMENTS WHERE ID_DOC = %1 + 8 AND ID_CONTACT_MAN IS NULL",
                           "LIST_MSOUTLOOK_MESSAGES WHERE ID_LIST_MSOUTLOOK_MESSAGES = %1 + 6 AND ID_CONTACT_MAN IS NULL "
                           "AND ID_EMAIL IS NULL AND ID_COMPANY = %1"};
        // The two files are B+11, attached through the task, and B+12, attached directly; files
        // B+18 and B+19 hang on the neighbour's document and deal and stay. Those two belong to
        // counterparty B+50, so they do not block the purge. The document merely loses its links
        // to the project and the person, and the message and the call record stay without a
        // counterparty.
        QTest::newRow("counterparty")
            << 1
            << "COMPANY=1,LIST_ATACH_DOCUMENTS=2,LIST_CONTACT_COMPANY=1,LIST_CONTACT_MAN=1,LIST_EMAIL_CLIENT=1,"
               "LIST_HISTORY_RETIME_CONTACT=1,LIST_IMAGES_CONTACT=1,LIST_MANYS=1,LIST_PRIM_COMPANY=1,LIST_PRIM_PROGECT=1,"
               "LIST_PROJECT_COMPANY=1,LIST_PROPERTIES_PROGECT_COMPANY=1,LIST_REQUIS_COMPANY=1,LIST_STEPS_PROGECT_COMPANY=1,"
               "LIST_STOCK_DOC=1,LIST_STOCK_DOC_TOVAR=1,LIST_TELEPHONES=1,LIST_TOVAR_PROJECT=1"
            << QStringList{"LIST_DOCUMENTS WHERE ID_DOC = %1 + 8 AND ID_LIST_PROJECT_COMPANY IS NULL AND ID_CONTACT_MAN IS NULL",
                           "LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = %1 + 2 AND ID_LIST_PROJECT_COMPANY IS NULL",
                           "LIST_LOG_CALL WHERE ID = %1 + 1 AND ID_COMPANY IS NULL AND ID_CONTACT IS NULL",
                           "LIST_MSOUTLOOK_MESSAGES WHERE ID_LIST_MSOUTLOOK_MESSAGES = %1 + 6 AND ID_COMPANY IS NULL",
                           "COMPANY WHERE ID_COMPANY = %1 + 50", "LIST_DEAL WHERE ID_DEAL = %1 + 9"};
        // File B+11 names both the counterparty and the task. It goes with the task although its
        // counterparty stays, while file B+12, which names no task, is kept.
        QTest::newRow("task")
            << 2 << "LIST_ATACH_DOCUMENTS=1,LIST_CONTACT_COMPANY=1,LIST_HISTORY_RETIME_CONTACT=1,LIST_IMAGES_CONTACT=1"
            << QStringList{"LIST_LOG_CALL WHERE ID = %1 + 1 AND ID_CONTACT IS NULL AND ID_COMPANY = %1"};
        // The task has to lose two references: to the project and to its step, which is deleted as
        // part of the project.
        QTest::newRow("project")
            << 3
            << "LIST_PRIM_PROGECT=1,LIST_PROJECT_COMPANY=1,LIST_PROPERTIES_PROGECT_COMPANY=1,LIST_STEPS_PROGECT_COMPANY=1,"
               "LIST_TOVAR_PROJECT=1"
            << QStringList{"LIST_CONTACT_COMPANY WHERE ID_CONTACT = %1 + 1 AND ID_LIST_PROJECT_COMPANY IS NULL "
                           "AND ID_LIST_STEP_PROGECT_COMPANY IS NULL",
                           "LIST_DOCUMENTS WHERE ID_DOC = %1 + 8 AND ID_LIST_PROJECT_COMPANY IS NULL",
                           "LIST_MANYS WHERE ID_MANY = %1 + 3 AND ID_LIST_PROJECT_COMPANY IS NULL",
                           "LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = %1 + 2 AND ID_LIST_PROJECT_COMPANY IS NULL"};
        // The file that goes is B+18, the one attached to the document. The payment made against
        // the document survives without ID_DOC.
        QTest::newRow("document") << 4 << "LIST_ATACH_DOCUMENTS=1,LIST_DOCUMENTS=1,LIST_TOVAR_DOC=1"
                                  << QStringList{"LIST_MANYS WHERE ID_MANY = %1 + 3 AND ID_DOC IS NULL"};
        // No other row of the world refers to the payment, so there is nothing to keep or to
        // clear. The document, deal and project it named must not change in number.
        QTest::newRow("payment") << 5 << "LIST_MANYS=1" << QStringList{};
        QTest::newRow("stock document") << 6 << "LIST_STOCK_DOC=1,LIST_STOCK_DOC_TOVAR=1" << QStringList{};
        // This is the counterparty's own file, B+12; the remaining files of the world must stay.
        QTest::newRow("attached file") << 12 << "LIST_ATACH_DOCUMENTS=1" << QStringList{};
        // The body lies in a table of its own and has to go together with the message. Purging a
        // counterparty, by contrast, removes neither.
        QTest::newRow("stored message") << 13 << "LIST_MSOUTLOOK_MESSAGES=1,LIST_MSOUTLOOK_MESSAGES_BODY=1"
                                        << QStringList{};
        // Only file B+19 goes with the deal. The task, the document and the payment that name it
        // stay, each with ID_DEAL cleared.
        QTest::newRow("deal")
            << 20 << "LIST_ATACH_DOCUMENTS=1,LIST_DEAL=1"
            << QStringList{"LIST_CONTACT_COMPANY WHERE ID_CONTACT = %1 + 1 AND ID_DEAL IS NULL",
                           "LIST_DOCUMENTS WHERE ID_DOC = %1 + 8 AND ID_DEAL IS NULL",
                           "LIST_MANYS WHERE ID_MANY = %1 + 3 AND ID_DEAL IS NULL"};
    }
    void purgeEachModule()
    {
        QFETCH(int, module);
        QFETCH(QString, deleted);
        QFETCH(QStringList, kept);
        const int b = newWorld();
        const int id = b + ModuleRows[module].Offset;
        trash(module, id);
        // Taken after the row was put in the bin, so that the comparison measures the purge alone.
        const QMap<QString, int> countsBefore = counts();
        const auto keysBefore = keys();

        Tfrm_ListTrash purger(nullptr);   // never shown, as the merge uses it
        purger.PurgeTrashRows(module, id);
        // A refusal or an SQL error reaches the user as a message, so an empty script shows that
        // the purge ran through without one.
        QCOMPARE(script.texts(), QStringList{});

        QMap<QString, int> expected;
        // "LIST_ATACH_DOCUMENTS=1,LIST_DEAL=1" becomes a map of two entries. The names must be in
        // upper case, as counts() returns them.
        for (const QString& pair : deleted.split(QLatin1Char(',')))
            expected.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toInt());
        QCOMPARE(difference(countsBefore, counts()), expected);
        // Each condition starts with a table name and follows "FROM" directly. Exactly one row
        // must match, which proves both that the row is still there and that its reference is
        // NULL.
        for (const QString& condition : kept)
            QVERIFY2(scalar(QStringLiteral("SELECT count(*) FROM ") + condition.arg(b)).toInt() == 1,
                     qPrintable(condition.arg(b)));
        // This covers the links the kept conditions do not spell out, such as the call record's
        // link to a purged person.
        QCOMPARE(danglingReferences(keysBefore, keys()), QStringList{});
    }

    // Nothing happens for a key below 1, a negative module, a module without a bin or a
    // row that is not in the bin.
    void purgeOfNothing()
    {
        const int b = newWorld();
        const QMap<QString, int> before = counts();
        Tfrm_ListTrash purger(nullptr);
        purger.PurgeTrashRows(1, 0);
        // The key given here is a real one, so it is the module alone that makes the call do
        // nothing; the same holds for module 7 on the next line.
        purger.PurgeTrashRows(-1, b);
        purger.PurgeTrashRows(7, b);
        purger.PurgeTrashRows(1, b);   // not in the bin
        QCOMPARE(script.texts(), QStringList{});
        QCOMPARE(counts(), before);
    }

    // A counterparty with documents or deals is refused whole, the refusal names how
    // many of each; trashed documents count too.
    void counterpartyWithDocumentsOrDeals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        // In a fresh world the document and the deal belong to the neighbour B+50. Moving one of
        // them to B is what makes the purge of B refusable.
        QTest::newRow("a document") << "UPDATE LIST_DOCUMENTS SET ID_COMPANY = %1 WHERE ID_DOC = %1 + 8"
                                    << "документов 1, сделок 0";
        QTest::newRow("a deal") << "UPDATE LIST_DEAL SET ID_COMPANY = %1 WHERE ID_DEAL = %1 + 9"
                                << "документов 0, сделок 1";
        QTest::newRow("both, the document in the bin")
            << "UPDATE LIST_DOCUMENTS SET ID_COMPANY = %1, TRASH = 1 WHERE ID_DOC = %1 + 8;"
               "UPDATE LIST_DEAL SET ID_COMPANY = %1 WHERE ID_DEAL = %1 + 9"
            << "документов 1, сделок 1";
    }
    void counterpartyWithDocumentsOrDeals()
    {
        QFETCH(QString, change);
        QFETCH(QString, named);
        const int b = newWorld();
        // Runs before the row goes to the bin and before the counts are taken, so the moved
        // document or deal is already part of the starting state.
        exec(change.arg(b));
        trash(1, b);
        const QMap<QString, int> before = counts();
        Tfrm_ListTrash purger(nullptr);
        purger.PurgeTrashRows(1, b);
        QCOMPARE(script.texts().size(), 1);
        // The refusal arrives as a database error, with the server's text after this prefix; the
        // counts of documents and deals are therefore looked for inside the message and not
        // compared with the whole of it.
        QVERIFY2(script.texts()[0].startsWith(QStringLiteral("Ошибка запроса SQL: ")), qPrintable(script.texts()[0]));
        QVERIFY2(script.texts()[0].contains(named), qPrintable(script.texts()[0]));
        QCOMPARE(counts(), before);
    }

    // A row restored by another user between listing and purging keeps everything.
    void restoredMeanwhileIsUntouched()
    {
        const int b = newWorld();
        trash(1, b);
        auto w = window();
        selectModule(bin(*w), 1);
        QVERIFY(listedIds(bin(*w)).contains(b));
        MarkRecord(bin(*w)->cxGrid1DBTableView1, recordOf(bin(*w), b), true);
        // Done behind the back of the open window: its list still shows the row as marked, so the
        // purge starts from data that is out of date.
        exec(QStringLiteral("UPDATE COMPANY SET TRASH = 0 WHERE ID_COMPANY = %1").arg(b));
        const QMap<QString, int> before = counts();
        // Purging asks two questions, and both get a yes, so it is the state of the row and not an
        // answer that stops the deletion.
        script.answers = {true, true};
        bin(*w)->ui->dxBarButtonPurge->click();
        QCOMPARE(script.texts(Question).size(), 2);
        // The row is passed over silently: its restoration by someone else is not reported as an
        // error.
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{});
        QCOMPARE(counts(), before);
        // The list was reloaded after the command, so the restored row is no longer shown.
        QVERIFY(!listedIds(bin(*w)).contains(b));
    }

    // A failure half way through a purge leaves the row and all that belongs to it
    // whole, the references it had cleared too; the next row of the loop still goes.
    void failureLeavesTheRowWhole()
    {
        const int b = newWorld();
        const int c = newWorld();
        trash(3, b + 2);
        trash(3, c + 2);
        // The trigger refuses the steps of project B+2 and lets others pass. Returning OLD
        // matters: a BEFORE DELETE trigger that returned NULL would silently skip the deletion,
        // and the second project would not go as expected.
        exec(QStringLiteral("CREATE FUNCTION dbo.TEST_REFUSE_STEP() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "IF OLD.ID_LIST_PROJECT_COMPANY = %1 THEN RAISE EXCEPTION 'шаг удалить нельзя'; END IF; "
                            "RETURN OLD; END $$;")
                 .arg(b + 2));
        exec("CREATE TRIGGER TEST_REFUSE_STEP BEFORE DELETE ON dbo.LIST_STEPS_PROGECT_COMPANY FOR EACH ROW "
             "EXECUTE FUNCTION dbo.TEST_REFUSE_STEP()");
        const QMap<QString, int> before = counts();
        auto w = window();
        selectModule(bin(*w), 3);
        // Both projects are marked, the failing one and the one that must still go, so the case
        // sees whether the loop carries on past an error.
        MarkRecord(bin(*w)->cxGrid1DBTableView1, recordOf(bin(*w), b + 2), true);
        MarkRecord(bin(*w)->cxGrid1DBTableView1, recordOf(bin(*w), c + 2), true);
        script.answers = {true, true};
        bin(*w)->ui->dxBarButtonPurge->click();
        // Dropped before the first check, because a failed check leaves the case at once and the
        // trigger would stay in the database for the cases after it.
        exec("DROP TRIGGER TEST_REFUSE_STEP ON dbo.LIST_STEPS_PROGECT_COMPANY; DROP FUNCTION dbo.TEST_REFUSE_STEP()");
        // The two confirmations are questions and are not counted here; what is left is the single
        // error of the first project.
        const QStringList said = script.texts(TMessageScript::Info);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("Ошибка запроса SQL: ")) && said[0].contains(QStringLiteral("шаг удалить нельзя")),
                 qPrintable(said[0]));
        // the second project went, the first is whole
        QCOMPARE(difference(before, counts()),
                 (QMap<QString, int>{{"LIST_PRIM_PROGECT", 1}, {"LIST_PROJECT_COMPANY", 1},
                                     {"LIST_PROPERTIES_PROGECT_COMPANY", 1}, {"LIST_STEPS_PROGECT_COMPANY", 1},
                                     {"LIST_TOVAR_PROJECT", 1}}));
        // The task of the first project still names it, so clearing that reference was undone
        // along with the rest.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = %1").arg(b + 2)).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = %1").arg(c + 2)).toInt(), 0);
        // Compared as a whole list, so this expects that no earlier case has left another project
        // in the bin.
        QCOMPARE(listedIds(bin(*w)), QList<int>{b + 2});
    }

    // --- rights ---

    // Without the module's bin right the list is closed and both commands are off; the
    // server refuses the purge too. Contact persons, files and messages follow the
    // counterparties' right.
    void noRight()
    {
        const int b = newWorld();
        // Both counterparties of the world go to user 51, so the read scope hides none of these
        // rows and what remains to refuse is the bin right.
        exec(QStringLiteral("UPDATE COMPANY SET ID_MANAGER = 51 WHERE ID_COMPANY IN (%1, %1 + 50)").arg(b));
        trash(3, b + 2);
        trash(12, b + 12);
        logIn(Narrow);
        auto w = window();
        for (int module : {3, 20, 2}) {
            selectModule(bin(*w), module);
            QVERIFY(bin(*w)->cxGrid1->isHidden());
            QVERIFY(!bin(*w)->ui->cxLabel_closed->isHidden());
            QCOMPARE(bin(*w)->ui->cxLabel_closed->text(), QStringLiteral("Доступ закрыт уровнем доступа к корзине модуля"));
            QVERIFY(!bin(*w)->ui->dxBarButtonRestore->isEnabled());
            QVERIFY(!bin(*w)->ui->dxBarButtonPurge->isEnabled());
        }
        // The narrow user has the right for module 1 alone; files (12), messages (13) and contact
        // persons (0) must open by that same right.
        for (int module : {1, 12, 13, 0}) {
            selectModule(bin(*w), module);
            QVERIFY(!bin(*w)->cxGrid1->isHidden());
            QVERIFY(bin(*w)->ui->dxBarButtonPurge->isEnabled());
        }
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{});
        const QMap<QString, int> before = counts();
        // Called directly, past the disabled button, so the refusal has to come from the server.
        bin(*w)->PurgeTrashRows(3, b + 2);
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        QVERIFY2(script.texts(TMessageScript::Info)[0].contains(QStringLiteral("корзина этого модуля Вам недоступна")),
                 qPrintable(script.texts(TMessageScript::Info)[0]));
        QCOMPARE(counts(), before);
        // the right taken away on the server: the counterparties' bin is refused there as well
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET USE_TRASH = 'False' WHERE ID_GROUP = 2 AND ID_MODULE = 1");
        // The open window was granted this bin earlier and has not reloaded its rights. The server
        // still has to refuse, and for a file it looks at the right of the counterparties' module.
        bin(*w)->PurgeTrashRows(12, b + 12);
        // Given back before the checks, so that a failed check cannot leave group 2 without the
        // right for later cases.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET USE_TRASH = 'True' WHERE ID_GROUP = 2 AND ID_MODULE = 1");
        // Two in total: the refusal for the project above and the new one for the file.
        QCOMPARE(script.texts(TMessageScript::Info).size(), 2);
        QCOMPARE(counts(), before);
    }

    // A user sees in the bin only the rows that the read filter lets through outside it.
    void narrowReadScope()
    {
        const int mine = newWorld();
        const int other = newWorld();
        // Counterparty "other" keeps manager 50, as worldSql sets it, so for user 51 the two
        // trashed rows differ only in their manager.
        exec(QStringLiteral("UPDATE COMPANY SET ID_MANAGER = 51 WHERE ID_COMPANY = %1").arg(mine));
        trash(1, mine);
        trash(1, other);
        logIn(Narrow);
        auto w = window();
        selectModule(bin(*w), 1);
        const QList<int> ids = listedIds(bin(*w));
        QVERIFY(ids.contains(mine));
        QVERIFY(!ids.contains(other));
        logIn(Admin);
        // Module 1 is still the current item, and making it current again would change nothing in
        // the tree. Going to another module and back makes the list load anew under the
        // administrator's filter.
        selectModule(bin(*w), 0);
        selectModule(bin(*w), 1);
        QVERIFY(listedIds(bin(*w)).contains(other));
    }

    // a read filter loses its not-in-bin conditions and keeps its scopes
    void readFilterWithoutBinConditions()
    {
        for (int module : TDataModule1::ReadFilterModules)
            for (int user : {Admin, Narrow}) {
                // The filter of a module normally hides rows that are in the bin; used unchanged
                // for the bin it would hide exactly the rows to be listed. What must survive the
                // removal is the scope, here the condition on manager 51 for the narrow user.
                const QString scope =
                    Tfrm_ListTrash::WithoutNotInBinConditions(DataModule1->BuildReadFilter(module, user, user == Admin ? 1 : 2));
                QVERIFY2(!scope.contains(QStringLiteral("TRASH"), Qt::CaseInsensitive), qPrintable(scope));
                if (user == Narrow)
                    QVERIFY2(scope.contains(QStringLiteral("COMPANY.ID_MANAGER = 51")), qPrintable(scope));
            }
    }

    // --- the window ---

    // Each module of the list opens its bin without a word; the module list is the one of
    // the table, without stock documents.
    void everyModuleOpens()
    {
        const int b = newWorld();
        // The whole world is in the bin at once, so a task or a file must be listed even though
        // its counterparty is in the bin too.
        for (int module : ModuleRows.keys())
            trash(module, b + ModuleRows[module].Offset);
        auto w = window();
        QTreeWidget* tree = bin(*w)->ui->cxTreeList_modules;
        QList<int> modules;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            modules << tree->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        // Module 6 can still be purged by number, as purgeEachModule does; it is just not offered
        // in the tree.
        QVERIFY(!modules.contains(6));
        for (int module : modules) {
            selectModule(bin(*w), module);
            // The tree may offer only modules known to ModuleRows: an unknown one would get offset
            // 0, and key B would be looked for in its list.
            QVERIFY2(listedIds(bin(*w)).contains(b + ModuleRows[module].Offset), qPrintable(QString::number(module)));
        }
        QCOMPARE(script.texts(), QStringList{});
        QVERIFY(modules.contains(0) && modules.contains(1) && modules.contains(20));
    }

    void restoreOneAndMarked()
    {
        const int b = newWorld();
        const int c = newWorld();
        const int d = newWorld();
        for (int x : {b, c, d})
            trash(1, x);
        auto w = window();
        Tfrm_ListTrash* t = bin(*w);
        selectModule(t, 1);

        // no focused row: nothing listed
        t->ui->ButtonEdit_find->setText(QStringLiteral("нет такого"));
        // The search text matches no row, so the command has no row to work on and must say so
        // without asking anything.
        t->RestoreRowClick();
        t->ui->ButtonEdit_find->clear();
        QCOMPARE(script.texts(), QStringList{"Позиция не выбрана. Укажите позицию и повторите попытку."});
        script.said.clear();
        // the row's button: asked, then restored; "no" restores nothing
        t->cxGrid1DBTableView1->setFocusedRecord(recordOf(t, b));
        t->RestoreRowClick();
        // No answer was queued for this question, and an unanswered question counts as a no: the
        // row is still in the bin.
        QCOMPARE(scalar(QStringLiteral("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = %1").arg(b)).toInt(), 1);
        script.answers = {true};
        t->cxGrid1DBTableView1->setFocusedRecord(recordOf(t, b));
        t->RestoreRowClick();
        // Two questions, one from the declined attempt and one from the accepted one, since the
        // script was not cleared between them.
        QCOMPARE(script.texts(Question), (QStringList{"Восстановить указанную позицию из корзины ?",
                                                       "Восстановить указанную позицию из корзины ?"}));
        QCOMPARE(scalar(QStringLiteral("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = %1").arg(b)).toInt(), 0);
        QVERIFY(!listedIds(t).contains(b));

        // marked rows
        script.said.clear();
        // The command works on marks, not on the focused row; with nothing marked it shows a hint
        // and asks nothing.
        t->ui->dxBarButtonRestore->click();
        QCOMPARE(script.texts(), QStringList{"Позиции не отмечены. Укажите позицию и повторите попытку."});
        script.said.clear();
        // Checked first, because the next line calls the action through the pointer.
        QVERIFY(t->findChild<QAction*>(QStringLiteral("dxBarButtonMarkAll")));
        t->findChild<QAction*>(QStringLiteral("dxBarButtonMarkAll"))->trigger();
        t->findChild<QAction*>(QStringLiteral("dxBarButtonUnmarkAll"))->trigger();
        // Marking all and then unmarking all must leave no marks, which also gives the next step a
        // clean start with just C and D.
        QCOMPARE(GetMarkedRecords(t->cxGrid1DBTableView1), QList<int>{});
        MarkRecord(t->cxGrid1DBTableView1, recordOf(t, c), true);
        MarkRecord(t->cxGrid1DBTableView1, recordOf(t, d), true);
        script.answers = {true};
        t->ui->dxBarButtonRestore->click();
        QCOMPARE(script.texts(), QStringList{"Восстановить отмеченные позиции из корзины ?"});
        // TRASH is 1 for a row in the bin, so a sum of 0 over both rows shows that neither is left
        // there.
        QCOMPARE(scalar(QStringLiteral("SELECT sum(TRASH) FROM COMPANY WHERE ID_COMPANY IN (%1, %2)").arg(c).arg(d)).toInt(), 0);
        QVERIFY(!listedIds(t).contains(c) && !listedIds(t).contains(d));
        // The marks must not outlive the reload, or they would fall on whatever rows now stand at
        // those positions.
        QCOMPARE(GetMarkedRecords(t->cxGrid1DBTableView1), QList<int>{});
    }

    // "Очистить записи" asks twice; a "no" to either purges nothing; the context menu runs it too
    void purgeMarked()
    {
        const int b = newWorld();
        trash(5, b + 3);
        auto w = window();
        Tfrm_ListTrash* t = bin(*w);
        selectModule(t, 5);
        t->ui->dxBarButtonPurge->click();
        QCOMPARE(script.texts(), QStringList{"Позиции не отмечены. Укажите позицию и повторите попытку."});
        script.said.clear();
        MarkRecord(t->cxGrid1DBTableView1, recordOf(t, b + 3), true);
        // The first question is accepted and the second declined, so the case proves that the
        // second one can still stop the purge.
        script.answers = {true, false};
        t->ui->dxBarButtonPurge->click();
        QCOMPARE(script.texts(), (QStringList{"Вы действительно хотите удалить из корзины отмеченные позиции ?",
                                              "Данные будут утеряны безвозвратно. Продолжить  ?"}));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_MANYS WHERE ID_MANY = %1").arg(b + 3)).toInt(), 1);
        script.said.clear();
        script.answers = {true, true};
        // The menu item is an action apart from the button, and triggering it must lead through
        // the same two questions. The mark set above is still in force after the declined attempt.
        QAction* item = t->PopupMenu1->findChild<QAction*>(QStringLiteral("dxBarButtonPurgeItem"));
        QVERIFY(item);
        item->trigger();
        QCOMPARE(script.texts(Question).size(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_MANYS WHERE ID_MANY = %1").arg(b + 3)).toInt(), 0);
        QVERIFY(!listedIds(t).contains(b + 3));
    }

    // the search box finds its text as it stands: "%" and "_" are no patterns
    void searchIsLiteral()
    {
        const int b = newWorld();
        const int c = newWorld();
        // The percent sign in the name is followed by a quote and not by a digit, so arg() does
        // not take it for a placeholder.
        exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'Скидка 100%' WHERE ID_COMPANY = %1;"
                            "UPDATE COMPANY SET COMPANY_NAME = 'Скидка 1000' WHERE ID_COMPANY = %2").arg(b).arg(c));
        trash(1, b);
        trash(1, c);
        auto w = window();
        Tfrm_ListTrash* t = bin(*w);
        selectModule(t, 1);
        // Taken as a pattern, "0%" would find both names, as each contains a zero. Taken literally
        // it finds just the one ending in "100%". The list is read right after setText, so the
        // search must apply without a delay.
        t->ui->ButtonEdit_find->setText(QStringLiteral("0%"));
        QCOMPARE(listedIds(t), QList<int>{b});
        // As a pattern, "1_0" would fit the "100" in both names; literally it is in neither. The
        // lower-case first letter leaves the underscore as the reason for the empty result.
        t->ui->ButtonEdit_find->setText(QStringLiteral("скидка 1_0"));
        QCOMPARE(listedIds(t), QList<int>{});
        t->ui->ButtonEdit_find->setText(QStringLiteral("СКИДКА"));
        // Upper-case Cyrillic has to find the mixed-case names, so the search ignores case beyond
        // the Latin letters too. The order B, C is part of the check.
        QCOMPARE(listedIds(t), (QList<int>{b, c}));
        QCOMPARE(script.texts(), QStringList{});
    }

    void grab()
    {
        const int b = newWorld();
        trash(1, b);
        // The neighbour goes to the bin as well, so that the picture shows a marked row and an
        // unmarked one.
        trash(1, b + 50);
        auto w = window();
        selectModule(bin(*w), 1);
        MarkRecord(bin(*w)->cxGrid1DBTableView1, recordOf(bin(*w), b), true);
        // The window has to fit on a 1366 by 768 screen at its initial size.
        QVERIFY(w->Window()->width() <= 1366 && w->Window()->height() <= 768);
        testenv::grabTo(w->Window(), QStringLiteral("Tfrm_ListTrash.png"));
        logIn(Narrow);
        // A second window, opened after the change of login, so that it is built under the rights
        // of the narrow user; module 3 is one whose bin that user may not open.
        auto closed = window();
        selectModule(bin(*closed), 3);
        testenv::grabTo(closed->Window(), QStringLiteral("Tfrm_ListTrash_closed.png"));
    }

private:
    static constexpr TMessageScript::Kind Question = TMessageScript::Question;
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included here,
// after the class, or the program would not link.
QTEST_MAIN(TestRecycleBin)
#include "tst_recyclebin.moc"
