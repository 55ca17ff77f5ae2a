// Purging 1,000 marked counterparties from the recycle bin, each with 20 rows that
// belong to it (tasks, projects with a step and a property value each, payments, stock
// documents with a line each, phones), by the bin's purge (one server call per row,
// each row whole or not at all) against the same DELETEs run bare in one transaction,
// in the same run: at most 2 times as long.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ListTrash.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include <QApplication>
#include <cstdio>

namespace {
// Both ranges hold Count ids: 1 to 1000 for the bin and 100001 to 101000 for the bare run. They
// don't overlap as long as Count stays at or below 100,000, so one seeding serves both sides and
// neither deletes the other's rows.
constexpr int Count = 1000;
constexpr int PurgedFrom = 1, BareFrom = 100001;

// Builds the script that fills Count counterparties starting at the given id. Each gets 4 tasks, 2
// projects, 2 steps, 2 property values, 4 payments, 2 stock documents, 2 document lines and 2
// phones, which makes the 20 rows. A change here has to be matched in the printed text and in the
// tables that are analyzed and counted in main.
QString seedSql(int from)
{
    // Parents go in before the rows that point at them. Project and document ids are left to the
    // database, so steps, property values and lines read them back by the company range. BETWEEN
    // takes both ends, hence the last id is from + Count - 1: 1 gives 1000.
    return QStringLiteral(
               "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) SELECT i, 'К' || i, 10, 1 "
               "FROM generate_series(%1, %2) i;"
               "INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) SELECT i FROM generate_series(%1, %2) i, generate_series(1, 4);"
               "INSERT INTO LIST_PROJECT_COMPANY (ID_COMPANY) SELECT i FROM generate_series(%1, %2) i, generate_series(1, 2);"
               "INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY) SELECT ID_LIST_PROJECT_COMPANY "
               "FROM LIST_PROJECT_COMPANY WHERE ID_COMPANY BETWEEN %1 AND %2;"
               "INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY) SELECT ID_LIST_PROJECT_COMPANY "
               "FROM LIST_PROJECT_COMPANY WHERE ID_COMPANY BETWEEN %1 AND %2;"
               "INSERT INTO LIST_MANYS (ID_COMPANY) SELECT i FROM generate_series(%1, %2) i, generate_series(1, 4);"
               "INSERT INTO LIST_STOCK_DOC (ID_COMPANY) SELECT i FROM generate_series(%1, %2) i, generate_series(1, 2);"
               "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC) SELECT ID_LIST_STOCK_DOC FROM LIST_STOCK_DOC "
               "WHERE ID_COMPANY BETWEEN %1 AND %2;"
               "INSERT INTO LIST_TELEPHONES (ID_COMPANY) SELECT i FROM generate_series(%1, %2) i, generate_series(1, 2);")
        .arg(from)
        .arg(from + Count - 1);
}

// the DELETEs the purge of one counterparty runs, bare
QString bareSql(int id)
{
    // These three are subselects, not lists of ids, so each is evaluated when its DELETE runs. A
    // statement that uses one must come before the statement that removes the rows it selects, or
    // it would find nothing and leave the dependants behind.
    const QString tasks = QStringLiteral("(SELECT ID_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = %1)").arg(id);
    const QString projects =
        QStringLiteral("(SELECT ID_LIST_PROJECT_COMPANY FROM LIST_PROJECT_COMPANY WHERE ID_COMPANY = %1)").arg(id);
    // The seed creates no contact persons, so this selects nothing here; the DELETEs built on it
    // still cost a statement each.
    const QString people = QStringLiteral("(SELECT ID_CONTACT_MAN FROM LIST_CONTACT_MAN WHERE ID_COMPANY = %1)").arg(id);
    QStringList s;
    for (const char* t : {"LIST_HISTORY_RETIME_CONTACT", "LIST_IMAGES_CONTACT", "LIST_ATACH_DOCUMENTS"})
        s << QStringLiteral("DELETE FROM %1 WHERE ID_CONTACT IN %2").arg(QLatin1String(t), tasks);
    s << QStringLiteral("DELETE FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = %1").arg(id);
    // Document lines carry no company id in this schema's seed, so they are reached through their
    // document and have to go first.
    s << QStringLiteral("DELETE FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC IN (SELECT ID_LIST_STOCK_DOC FROM "
                        "LIST_STOCK_DOC WHERE ID_COMPANY = %1)").arg(id);
    s << QStringLiteral("DELETE FROM LIST_STOCK_DOC WHERE ID_COMPANY = %1").arg(id);
    // LIST_ATACH_DOCUMENTS is cleared three times in this script, by task, by project and by
    // company, because a file can hang on any of the three keys.
    for (const char* t : {"LIST_PROPERTIES_PROGECT_COMPANY", "LIST_STEPS_PROGECT_COMPANY", "LIST_TOVAR_PROJECT",
                          "LIST_PRIM_PROGECT", "LIST_HISTORY_PROJECT_COMPANY", "LIST_IMAGES_PROJECT", "LIST_ATACH_DOCUMENTS"})
        s << QStringLiteral("DELETE FROM %1 WHERE ID_LIST_PROJECT_COMPANY IN %2").arg(QLatin1String(t), projects);
    s << QStringLiteral("DELETE FROM LIST_PROJECT_COMPANY WHERE ID_COMPANY = %1").arg(id);
    s << QStringLiteral("DELETE FROM LIST_MANYS WHERE ID_COMPANY = %1").arg(id);
    for (const char* t : {"LIST_TELEPHONES", "LIST_EMAIL_CLIENT", "LIST_SKYPE_NUMBERS", "LIST_ICQ_NUMBERS",
                          "LIST_ADD_COMMUNICATION"})
        s << QStringLiteral("DELETE FROM %1 WHERE ID_CONTACT_MAN IN %2").arg(QLatin1String(t), people);
    s << QStringLiteral("DELETE FROM LIST_CONTACT_MAN WHERE ID_COMPANY = %1").arg(id);
    // Tables keyed directly by the company. The seeded phones go here, since they were inserted
    // with ID_COMPANY and no contact person.
    for (const char* t : {"LIST_ATACH_DOCUMENTS", "LIST_REQUIS_COMPANY", "LIST_REQUIS_FIZ", "LIST_SPR_OSNOV_DOC_COMPANY",
                          "LIST_TELEPHONES", "LIST_EMAIL_CLIENT", "LIST_SKYPE_NUMBERS", "LIST_ICQ_NUMBERS",
                          "LIST_ADD_COMMUNICATION", "LIST_ADD_ADDRESS_COMPANY", "LIST_ADD_URL_ADDRESS_COMPANY",
                          "LIST_CURATOR_COMPANY", "LIST_COMP_TO_HOLDING", "LIST_FAVORITES_COMPANY", "LIST_PRIM_COMPANY",
                          "LIST_HISTORY_SAVE_COMPANY", "DRIVE_COMPANY", "LIST_TOVAR_SUPPPLIER"})
        s << QStringLiteral("DELETE FROM %1 WHERE ID_COMPANY = %2").arg(QLatin1String(t)).arg(id);
    // The counterparty itself goes last, after everything that refers to it.
    s << QStringLiteral("DELETE FROM COMPANY WHERE ID_COMPANY = %1").arg(id);
    // Forty statements for one counterparty, sent to the server as a single script.
    return s.join(QStringLiteral(";\n")) + QLatin1Char(';');
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    // Manager 10 belongs to group 7, whose rights on every module, the bin included, are switched
    // on here. The logins below use that id, so the purge runs with full rights.
    exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Администраторы');"
         "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(7);"
         "UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True', ALL_EDIT = 'True', USE_TRASH = 'True';"
         "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ID_GROUP) VALUES (10, 'Администратор', 'True', 7)");

    // Installed before anything can speak, so that whatever the purge says is recorded in
    // script.said and can fail the run at the end.
    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    testdb::logInAs(DataModule1->ADOConnection1, 10);
    // The bare side has its own session, logged in as the same manager, so both sides delete under
    // the same login and the bare transaction stays apart from the purge's connection.
    auto bareConnection = testdb::openConnection(db);
    testdb::logInAs(bareConnection.get(), 10);
    Tfrm_ListTrash purger(nullptr);   // as the merge uses it: never shown

    // Both sides empty their range, so the rows have to be put back before another round can be
    // timed; this is the third argument of medianMsInTurns.
    auto prepare = [&] {
        exec(seedSql(PurgedFrom) + seedSql(BareFrom));
        // The nine seeded tables get fresh planner statistics after the bulk insert. Without this
        // the timings could depend on plans made for empty tables, or on when autovacuum happens
        // to come by.
        exec("ANALYZE dbo.COMPANY, dbo.LIST_CONTACT_COMPANY, dbo.LIST_PROJECT_COMPANY, dbo.LIST_STEPS_PROGECT_COMPANY, "
             "dbo.LIST_PROPERTIES_PROGECT_COMPANY, dbo.LIST_MANYS, dbo.LIST_STOCK_DOC, dbo.LIST_STOCK_DOC_TOVAR, "
             "dbo.LIST_TELEPHONES");
    };
    // One call per counterparty, with no transaction opened around the loop.
    auto byBin = [&] {
        for (int id = PurgedFrom; id < PurgedFrom + Count; ++id)
            purger.PurgeTrashRows(1, id);
    };
    // The opposite extreme: all 1,000 scripts share one transaction, so the cost of a commit is
    // paid once. The commit is explicit and is part of the measured time.
    auto bare = [&] {
        ado::Transaction transaction(*bareConnection);
        for (int id = BareFrom; id < BareFrom + Count; ++id)
            bareConnection->executeScript(bareSql(id));
        transaction.commit();
    };
    std::printf("purging 1,000 counterparties with 20 rows each, in turns...\n");
    // The two medians come back in the order of the first two arguments, which the ratio below
    // depends on.
    const auto [binMs, bareMs] = benchtiming::medianMsInTurns(byBin, bare, prepare);
    // Whole tables are counted, not one range, so a row left by either side shows up.
    // Counterparties, tasks and project steps stand for three depths of dependence; the sum is
    // expected to be 0, which also requires that the database starts without counterparties.
    const int left = testdb::scalarAsOwner(db.database, "SELECT (SELECT count(*) FROM COMPANY) + "
                                                        "(SELECT count(*) FROM LIST_CONTACT_COMPANY) + "
                                                        "(SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY)").toInt();
    std::printf("the bin's purge: %.1f ms (median of 11)\n", binMs);
    std::printf("the same DELETEs bare in one transaction: %.1f ms (median of 11)\n", bareMs);
    // Speed alone does not pass: a purge that left rows or raised a message may have been fast
    // because it did less.
    const bool right = left == 0 && script.said.empty();
    if (!right)
        std::printf("FAIL: %d rows left, %d things said%s\n", left, int(script.said.size()),
                    script.said.empty() ? "" : qPrintable(QStringLiteral(": ") + script.said.front().text));
    // The verdict stands on the left of && so that it is worked out even when the row check has
    // failed. A bin time of 300 ms against 200 ms bare is a ratio of 1.5 and within the limit of
    // 2.
    const bool ok = bench::verdict("purging 1,000 counterparties from the bin", binMs / bareMs, 2.0) && right;
    // The script is a local of main and the global pointer to it has to be dropped before it goes
    // out of scope.
    InstallMessageScript(nullptr);
    DataModule1->ADOConnection1->close();
    delete DataModule1;
    DataModule1 = nullptr;
    return ok ? 0 : 1;
}
