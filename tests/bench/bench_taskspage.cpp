// The tasks page's list over 500,000 tasks, a month of which holds 2,000: the list of
// the month as the page builds it (period overlap, read filter), its users, and the
// forgotten-task check, each against a plain indexed range query returning the same
// rows, in the same run: at most 3 times each. Then the month's list against its own
// statement through libpq (at most 1.3 times), and that statement against a plain range
// query of the task table through libpq (at most 5 times).
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include <QApplication>
#include <QDateEdit>
#include <QRegularExpression>
#include <cstdio>

namespace {

// a query of its own with the text and parameters of another
std::unique_ptr<ado::Query> copyOf(ado::Query* q, const QString& sql, const QVariantMap& params)
{
    auto c = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
    // An empty sql takes the text of q, so q may be null only when sql is given, as for the plain
    // queries below. The text is set before the values because the parameters are looked up by the
    // names it contains.
    c->setSql(sql.isEmpty() ? q->SQL().text() : sql);
    c->setReadOnly(true);
    for (auto it = params.begin(); it != params.end(); ++it)
        c->paramByName(it.key()).setValue(it.value());
    return c;
}

// Closes before opening so that each call starts from a closed query; otherwise a timed turn could
// find the rows of the previous one still open. Text and parameter values stay as they were, so a
// query can be passed here again and again.
int rowsOf(ado::Query* q)
{
    q->close();
    q->open();
    return q->recordCount();
}

} // namespace

// Takes the statements from the page's queries as they stand after BuildTaskFilter, copies them
// with copyOf and pairs each copy with a plain query meant to give the same rows. A pair is
// compared by its rows first, then timed in turns. A failed check clears ok and the run goes on,
// so one run reports on every ratio before it returns 1.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 500,000 tasks...\n");
    // Managers 10 to 29, all in group 7. Task i gets manager 10 + i % 20 below, so the 2,000 tasks
    // of March cover all of them and the plain users query gives 20 rows.
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) "
                        "SELECT 10 + i, 'Пользователь ' || i, 'user' || i, 'True', 7 FROM generate_series(0, 19) i"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                        "VALUES (7, 2, 'True', 'True')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) "
                        "SELECT i, 'ООО Клиент ' || i, 10 + i % 20 FROM generate_series(1, 2000) i"));
    exec(QStringLiteral("INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT, IS_FINAL) "
                        "VALUES (1, 'Открыта', 0), (2, 'Выполнена', 1) ON CONFLICT DO NOTHING"));
    // March 2024: 2,000 tasks; the other 498,000 over the years around it, one in 200 of
    // the earlier ones still open (the forgotten tasks)
    exec(QStringLiteral(
        "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, "
        "DATA_CONTACT, DATA_CONTACT_FINAL, PRIMECHANIE) "
        "SELECT i, 1 + i % 2000, 10 + i % 20, 1, CASE WHEN i % 200 = 0 THEN 1 ELSE 2 END, ts, ts + interval '1 hour', "
        "'Цель ' || i FROM (SELECT i, CASE WHEN i < 2000 "
        "THEN timestamp '2024-03-01 08:00' + (i % 31) * interval '1 day' + (i % 9) * interval '1 hour' "
        "ELSE timestamp '2018-01-01 08:00' + (i % 3100) * interval '1 day' + (i % 9) * interval '1 hour' END AS ts "
        "FROM generate_series(0, 499999) i) q "
        "WHERE i < 2000 OR NOT (ts >= '2024-03-01' AND ts < '2024-04-02')"));
    // Gives the planner statistics of the filled tables; without them it could choose plans from
    // estimates that do not fit this many rows.
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    DataModule1->LoadReadFilters(10, 7);
    for (ado::Query* q : mw->PageLists())
        q->setConnection(DataModule1->ADOConnection1);
    mw->ADOQuery_count_old_contact->setConnection(DataModule1->ADOConnection1);
    mw->ADOCommand_all->setConnection(DataModule1->ADOConnection1);
    mw->ADOStoredProc_ChangeActivityDates->setConnection(DataModule1->ADOConnection1);
    for (ado::Query* q : {mw->ADOQuery_Temp1, mw->ADOQuery_TEMP, mw->ADOQuery_select_count_foto,
                          mw->ADOQuery_select_contact_man_company})
        q->setConnection(DataModule1->ADOConnection1);
    // The pickers are set before BuildTaskFilter and must name the same month as period below. A
    // March task starts on day 1 + i % 31 at 08:00 plus i % 9 hours and lasts an hour: task 40
    // runs on 10 March from 12:00 to 13:00.
    mw->ui->DateTimePicker3->setDate(QDate(2024, 3, 1));
    mw->ui->DateTimePicker4->setDate(QDate(2024, 3, 31));
    mw->BuildTaskFilter();
    std::printf("tasks listed: %d\n", mw->ADOQuery_plan->recordCount());

    // BETWEEN includes both ends, so the period runs to 23:59:59 of the last day. Ending it at 31
    // March 00:00 would lose that day's tasks, which end between 09:00 and 17:00.
    const QVariantMap period{{QStringLiteral("DAT1"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                             {QStringLiteral("DAT2"), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))}};
    const QString readFilter = DataModule1->ReadFilterOf(2);
    // Looking only at the end of a task gives the same rows as a period overlap here, because no
    // task written above crosses midnight. The text opens with AND since it continues the
    // condition from readFilter.
    const QString range = QStringLiteral(" AND list_contact_company.DATA_CONTACT_FINAL BETWEEN :DAT1 AND :DAT2 ");
    auto list = copyOf(mw->ADOQuery_plan, QString(), period);
    auto listPlain = copyOf(nullptr, mw->LoadModuleMainSql(2, nullptr) + QLatin1Char('\n') + readFilter + range, period);
    ado::Query* usersOfList = DataModule1->ADOQuery_SELECT_ALL_USERS;
    auto users = copyOf(usersOfList, QString(), period);
    auto usersPlain = copyOf(nullptr,
                             QStringLiteral("SELECT list_contact_company.ID_MANAGER, MANAGERS.MANAGER_NAME FROM "
                                            "list_contact_company INNER JOIN MANAGERS ON (MANAGERS.ID_MANAGER = "
                                            "list_contact_company.ID_MANAGER) WHERE list_contact_company.DATA_CONTACT_FINAL "
                                            "BETWEEN :DAT1 AND :DAT2 GROUP BY list_contact_company.ID_MANAGER, "
                                            "MANAGERS.MANAGER_NAME"),
                             period);
    // The start of the listed month: the plain query looks for a task that ended before it and is
    // still in state 1. Task 2000 is one, as 2000 % 200 = 0 and it ended on 24 June 2023 at 11:00.
    const QVariantMap last{{QStringLiteral("DATA_LAST"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))}};
    auto forgotten = copyOf(mw->ADOQuery_count_old_contact, QString(), last);
    // the page asks only whether there is one (the box shows while there is any)
    auto forgottenPlain = copyOf(nullptr,
                                 QStringLiteral("SELECT COUNT(*) AS C FROM (SELECT 1 FROM LIST_CONTACT_COMPANY WHERE "
                                                "DATA_CONTACT_FINAL < :DATA_LAST AND ID_PRIZNAK_CONTACT = 1 LIMIT 1) q"),
                                 last);

    bool ok = true;
    // The pointers are borrowed from the unique_ptrs above, which live until main returns.
    const struct {
        const char* name;
        ado::Query* page;
        ado::Query* plain;
    } pairs[] = {{"the month's list", list.get(), listPlain.get()},
                 {"its users", users.get(), usersPlain.get()},
                 {"the forgotten count", forgotten.get(), forgottenPlain.get()}};
    for (const auto& p : pairs) {
        // EXPLAIN ANALYZE really executes the statement, so with this variable set the data is
        // also read once more ahead of the timing.
        if (qEnvironmentVariableIsSet("TAVRIN_BENCH_EXPLAIN")) {
            for (ado::Query* q : {p.page, p.plain}) {
                auto e = copyOf(q, QStringLiteral("EXPLAIN ANALYZE ") + q->SQL().text(), {});
                // copyOf was given an empty map, so the values are carried over from q here. The
                // prefix adds no parameter, so the names are the same in both.
                for (int i = 0; i < q->parameters().count(); ++i)
                    e->paramByName(q->parameters().at(i).name()).setValue(q->parameters().at(i).value());
                e->open();
                e->forEachRow([&](int r) { std::printf("  %s\n", qPrintable(e->value(r, 0).toString())); });
            }
        }
        const int a = rowsOf(p.page);
        const int b = rowsOf(p.plain);
        const QString va = p.page->fieldByName(p.page->fieldNames().first()).asString();
        const QString vb = p.plain->fieldByName(p.plain->fieldNames().first()).asString();
        // A count returns one row whatever it finds, so equal row counts prove nothing for the
        // forgotten pair and its values are compared too. The other pairs are compared by row
        // count alone: usersPlain has no ORDER BY, so its first row is not fixed.
        if (a != b || (p.page == forgotten.get() && va != vb)) {
            std::printf("FAIL: %s gives %d rows (%s), the plain query %d (%s)\n", p.name, a, qPrintable(va), b,
                        qPrintable(vb));
            ok = false;
        }
        const auto [pageMs, plainMs] = benchtiming::medianMsInTurns([&] { rowsOf(p.page); }, [&] { rowsOf(p.plain); });
        std::printf("%s: %d rows, %.1f ms; plain range query %.1f ms (medians of 11)\n", p.name, a, pageMs, plainMs);
        // verdict comes before && ok, so a pair is still judged after an earlier one has failed.
        ok = bench::verdict(p.name, pageMs / plainMs, 3.0) && ok;
    }

    // the month's list against its own statement through libpq, and that statement
    // against a plain range query of the task table through libpq
    {
        // readLibpq gets only the text, with no parameter values, so each placeholder is written
        // into the statement as a literal.
        QString statement = list->SQL().text();
        for (int i = 0; i < list->parameters().count(); ++i) {
            const ado::Parameter& p = list->parameters().at(i);
            const QVariant v = p.value();
            // A date becomes '2024-03-01 00:00:00'::timestamp, where the cast fixes the type that
            // a bare literal would leave open. Other values are quoted with inner quotes doubled,
            // so a'b becomes 'a''b'.
            const QString literal = v.metaType().id() == QMetaType::QDateTime
                ? QStringLiteral("'%1'::timestamp").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                : v.isNull() ? QStringLiteral("NULL")
                             : QStringLiteral("'%1'").arg(v.toString().replace(QLatin1Char('\''), QStringLiteral("''")));
            // The word boundary keeps a name from matching the start of a longer one, as :DAT1
            // would in :DAT10. One pass replaces every place where the name occurs, in either
            // case.
            statement.replace(QRegularExpression(QLatin1Char(':') + p.name() + QStringLiteral("\\b"),
                                                 QRegularExpression::CaseInsensitiveOption),
                              literal);
        }
        const QByteArray own = statement.toUtf8();
        const QByteArray plain = QByteArrayLiteral(
            "SELECT * FROM LIST_CONTACT_COMPANY WHERE DATA_CONTACT_FINAL BETWEEN '2024-03-01 00:00:00' "
            "AND '2024-03-31 23:59:59'");
        PGconn* pg = bench::libpqConnect(db);
        int ownRows = 0, plainRows = 0;
        const auto [pageMs, ownMs] = benchtiming::medianMsInTurns([&] { rowsOf(list.get()); },
                                                                 [&] { ownRows = bench::readLibpq(pg, own); });
        // The statement is timed again instead of reusing ownMs, so that both sides of this ratio
        // are measured in turns with each other.
        const auto [ownAgainMs, plainMs] = benchtiming::medianMsInTurns(
            [&] { bench::readLibpq(pg, own); }, [&] { plainRows = bench::readLibpq(pg, plain); });
        PQfinish(pg);
        std::printf("the month's list %.1f ms; its statement through libpq %.1f ms (%d rows), again %.1f ms; "
                    "the plain range through libpq %.1f ms (%d rows) (medians of 11)\n",
                    pageMs, ownMs, ownRows, ownAgainMs, plainMs, plainRows);
        ok = bench::verdict("the month's list / its statement through libpq", pageMs / ownMs, 1.3) && ok;
        ok = bench::verdict("its statement / the plain range, both through libpq", ownAgainMs / plainMs, 5.0) && ok;
    }
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
