// The duplicate check of the new counterparty dialog over 1,000,000 counterparties,
// 2,000,000 phones, 1,000,000 e-mails and 300,000 requisites of each kind. A newcomer
// that matches nothing, and one that matches by the end of a phone number only, must
// each take at most 3 times the sum of five indexed equality lookups of the same values
// (name, web address, e-mail, INN, normalised phone) in the same run. The plans are
// printed.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_InsertCompany.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Times the dialog's duplicate check against five plain lookups of the same values, for one
// newcomer that is unknown and one whose phone is in the database. A Newcomer carries the five
// typed values to all three users: the check, the lookups and the plan printer. Filling, indexing
// and vacuuming come first, then both newcomers go through one dialog and one connection. After
// the timed turns the dialog's own SQL is explained, and a wrong answer or a ratio over the limit
// makes the exit code 1.
struct Newcomer { QString name, url, email, phone, inn; };

// five single lookups by equality, each served by an index
double equalityLookups(ado::Connection* c, const Newcomer& n)
{
    // The citext cast makes the text comparisons ignore case. The phone is normalised on both
    // sides, so punctuation does not matter and the left side is the very expression indexed by
    // BENCH_PHONE_NUMBER.
    const QPair<QString, QString> lookups[] = {
        {QStringLiteral("SELECT 1 FROM COMPANY WHERE COMPANY_NAME = CAST(:V AS citext) LIMIT 1"), n.name},
        {QStringLiteral("SELECT 1 FROM COMPANY WHERE URL_COMPANY = CAST(:V AS citext) LIMIT 1"), n.url},
        {QStringLiteral("SELECT 1 FROM LIST_EMAIL_CLIENT WHERE EMAIL = CAST(:V AS citext) LIMIT 1"), n.email},
        {QStringLiteral("SELECT 1 FROM LIST_REQUIS_COMPANY WHERE INN = CAST(:V AS citext) LIMIT 1"), n.inn},
        {QStringLiteral("SELECT 1 FROM LIST_TELEPHONES WHERE dbo.GetPhoneNumber(TELEPHONE::text) = "
                        "dbo.GetPhoneNumber(CAST(:V AS text)) LIMIT 1"), n.phone}};
    QElapsedTimer t;
    t.start();
    for (const auto& [sql, value] : lookups) {
        ado::Query q(c);
        q.setSql(sql);
        q.paramByName(QStringLiteral("V")).setValue(value);
        q.open();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

void printPlan(ado::Connection* c, const QString& sql, const Newcomer& n)
{
    ado::Query plan(c);
    // With ANALYZE the statement is really executed and the plan shows actual times; COSTS OFF
    // leaves out the planner's estimates.
    plan.setSql(QStringLiteral("EXPLAIN (ANALYZE, COSTS OFF) ") + sql);
    const QPair<const char*, QString> values[] = {
        {"NAME", n.name}, {"URL", n.url}, {"EMAIL", n.email.trimmed()}, {"INN", n.inn}, {"PHONE", n.phone}};
    for (const auto& [name, value] : values)
        if (ado::Parameter* p = plan.parameters().findParam(QLatin1String(name)))
            p->setValue(value);
    plan.open();
    // EXPLAIN returns its text as one row per plan line, in a single column.
    for (plan.first(); !plan.eof(); plan.next())
        std::printf("    %s\n", qPrintable(plan.field(0).asString()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    QElapsedTimer fill;
    fill.start();
    std::printf("filling 1,000,000 counterparties, 2,000,000 phones, 1,000,000 e-mails, 600,000 requisites...\n");
    // Every fiftieth counterparty is marked as trash, 20,000 in all, and the managers are spread
    // over IDs 1 to 20.
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, URL_COMPANY, ID_MANAGER, TRASH) "
                        "SELECT i, 'Фирма ' || md5(i::text), 'site' || i || '.ru', 1 + i % 20, (i % 50 = 0)::int "
                        "FROM generate_series(1, 1000000) i"));
    // +7 (9xx) and seven digits: the numbers end in 0000001 .. 2000000
    exec(QStringLiteral("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE) "
                        "SELECT 1 + (i - 1) % 1000000, '+7 (' || (900 + i % 100) || ') ' || "
                        "substr(lpad(i::text, 7, '0'), 1, 3) || '-' || substr(lpad(i::text, 7, '0'), 4, 2) || '-' || "
                        "substr(lpad(i::text, 7, '0'), 6, 2) FROM generate_series(1, 2000000) i"));
    exec(QStringLiteral("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, EMAIL) "
                        "SELECT i, 'mail' || i || '@example.com' FROM generate_series(1, 1000000) i"));
    exec(QStringLiteral("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, INN) "
                        "SELECT i, (7700000000 + i)::text FROM generate_series(1, 300000) i"));
    // These go to counterparties 300,001 to 600,000 with twelve-digit numbers, so they overlap
    // neither the owners nor the ten-digit INNs of the rows above.
    exec(QStringLiteral("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, INN_REQUIS_FIZ) "
                        "SELECT 300000 + i, (500000000000 + i)::text FROM generate_series(1, 300000) i"));
    // the baseline's own equality indexes (name and normalised number)
    exec(QStringLiteral("CREATE INDEX BENCH_COMPANY_NAME ON COMPANY (COMPANY_NAME); "
                        "CREATE INDEX BENCH_PHONE_NUMBER ON LIST_TELEPHONES (dbo.GetPhoneNumber(TELEPHONE::text))"));
    // Each VACUUM is sent separately because PostgreSQL refuses to run it inside a transaction
    // block. ANALYZE comes after the indexes are built, so it also gathers statistics for the
    // indexed phone expression.
    exec(QStringLiteral("VACUUM ANALYZE COMPANY"));
    exec(QStringLiteral("VACUUM ANALYZE LIST_TELEPHONES"));
    exec(QStringLiteral("VACUUM ANALYZE LIST_EMAIL_CLIENT"));
    exec(QStringLiteral("VACUUM ANALYZE LIST_REQUIS_COMPANY"));
    exec(QStringLiteral("VACUUM ANALYZE LIST_REQUIS_FIZ"));
    std::printf("filled in %.1f s\n", double(fill.elapsed()) / 1000.0);

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    ado::Connection* c = DataModule1->ADOConnection1;
    Tfrm_InsertCompany dialog;

    // None of these values can occur in the filled data: the stored phones end in at most 2000000
    // while this one ends in 9999999, the sites end in ".ru", the mails are at example.com, and
    // the INN lies outside both generated ranges.
    const Newcomer nobody{QStringLiteral("Фирма Несуществующая Ромашка"), QStringLiteral("nobody.example"),
                          QStringLiteral("nobody@example.org"), QStringLiteral("(899) 999-99-99"),
                          QStringLiteral("1234509876")};
    // the number of phone 1,234,567: +7 (967) 123-45-67; typed without the country code
    const Newcomer byPhone{QStringLiteral("Фирма Несуществующая Ромашка"), QStringLiteral("nobody.example"),
                           QStringLiteral("nobody@example.org"), QStringLiteral("(967) 123-45-67"),
                           QStringLiteral("1234509876")};
    bool ok = true;
    // The third member is the expected answer. Despite its name, CountDuplicateCounterparties is
    // expected to give true when no duplicate exists.
    for (const auto& [what, n, unique] : {std::tuple{"a newcomer matching nothing", nobody, true},
                                          std::tuple{"a newcomer matching by phone suffix only", byPhone, false}}) {
        // Starting from the opposite of the expected answer means that the test passes only if the
        // check has really set it.
        bool answer = !unique;
        const auto [checkMs, lookupsMs] = benchtiming::medianMsInTurns(
            [&] { answer = dialog.CountDuplicateCounterparties(n.name, n.url, n.email, n.phone, n.inn); },
            [&] { equalityLookups(c, n); });
        std::printf("%s: duplicate check %.2f ms, five equality lookups %.2f ms (median of 11)\n", what, checkMs,
                    lookupsMs);
        std::printf("  plan of the check:\n");
        // The plan is taken after the timed turns, so the extra execution by EXPLAIN does not
        // enter the medians.
        printPlan(c, dialog.ADOQuery_sech->SQL().text(), n);
        if (answer != unique) {
            std::printf("FAIL: the check answered %s\n", answer ? "unique" : "duplicate");
            // A wrong answer is remembered but does not stop the loop, so the other newcomer is
            // still measured and its plan printed.
            ok = false;
        }
        ok = bench::verdict(what, checkMs / lookupsMs, 3.0) && ok;
    }
    // The script is a local object, so it is uninstalled before main returns and destroys it.
    InstallMessageScript(nullptr);
    delete DataModule1;
    DataModule1 = nullptr;
    return ok ? 0 : 1;
}
