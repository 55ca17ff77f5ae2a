// The softphone's match of a caller's number over 1,000,000 phones written in mixed
// formats ("+7 (xxx) xxx-xx-xx", "8 xxx xxxxxxx", ten digits, "8(xxx)xxxxxxx", short
// extensions) of 250,000 counterparties and their contact persons. For 10,000 random
// incoming numbers, each of the window's two match queries (counterparties, then the
// contact persons of the first one), prepared once in an open libpq session, is timed in
// turns with a bare indexed equality on the phone key prepared in the same session (before
// the two for every other number, after them for the rest): the p95 of each query must
// stay within 2 times the p95 of the equality. The window's own
// path (its datasets through the data layer) is timed too and printed. On a sample of 20
// numbers, a sequential "ends with" LIKE over the phones' digits must be at least 50 times
// slower than the window's whole match. The plans of both queries are printed.
#include "BenchSupport.h"
#include "MessageSeam.h"
#include "SipPhone.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_SoftPhone.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {

constexpr int Phones = 1000000;
constexpr int Companies = 250000;
constexpr int Numbers = 10000;

double p95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[size_t(double(v.size() - 1) * 0.95)];
}

// the ten digits of phone i (as the fill makes them)
QString digitsOf(int i) { return QString::number(9000000000LL + qint64(i) * 7919 % 999999999); }

// the number as a caller's address would bring it: another format than the stored one
QString incomingOf(int i, int variant)
{
    const QString d = digitsOf(i);
    switch (variant % 3) {
    case 0:
        return QStringLiteral("+7") + d;
    case 1:
        return QStringLiteral("8") + d;
    default:
        return d.left(3) + QLatin1Char('-') + d.mid(3);
    }
}

void printPlan(ado::Connection* c, ado::Query* q, const QString& number, int company)
{
    QString sql = q->SQL().text();
    sql.replace(QStringLiteral(":TELEPHONE"), QLatin1Char('\'') + number + QLatin1Char('\''))
        .replace(QStringLiteral(":ID_COMPANY"), QString::number(company));
    ado::Query plan(c);
    plan.setSql(QStringLiteral("EXPLAIN (ANALYZE, COSTS OFF) ") + sql);
    plan.open();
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
    std::printf("filling 250,000 counterparties, 250,000 contact persons, 1,000,000 phones...\n");
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) "
                        "SELECT i, 'Фирма ' || i, 1 + i % 20 FROM generate_series(1, %1) i").arg(Companies));
    exec(QStringLiteral("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) "
                        "SELECT i, i, 'Контакт ' || i FROM generate_series(1, %1) i").arg(Companies));
    // phone i: its ten digits (9000000000 + i * 7919 mod 999999999) in one of five forms;
    // every fifth one a short extension; every fourth one a contact person's
    exec(QStringLiteral(
             "INSERT INTO LIST_TELEPHONES (ID_COMPANY, ID_CONTACT_MAN, TELEPHONE) "
             "SELECT 1 + i % %2, CASE WHEN i % 4 = 0 THEN 1 + i % %2 END, "
             "CASE i % 5 "
             " WHEN 0 THEN '+7 (' || substr(d, 1, 3) || ') ' || substr(d, 4, 3) || '-' || substr(d, 7, 2) || '-' || "
             "substr(d, 9, 2) "
             " WHEN 1 THEN '8 ' || substr(d, 1, 3) || ' ' || substr(d, 4, 7) "
             " WHEN 2 THEN d "
             " WHEN 3 THEN '8(' || substr(d, 1, 3) || ')' || substr(d, 4, 7) "
             " ELSE (100 + i % 900)::text END "
             "FROM (SELECT i, (9000000000 + i::bigint * 7919 % 999999999)::text AS d "
             "FROM generate_series(0, %1 - 1) i) s")
             .arg(Phones)
             .arg(Companies));
    exec(QStringLiteral("VACUUM ANALYZE COMPANY"));
    exec(QStringLiteral("VACUUM ANALYZE LIST_CONTACT_MAN"));
    exec(QStringLiteral("VACUUM ANALYZE LIST_TELEPHONES"));
    std::printf("filled in %.1f s\n", double(fill.elapsed()) / 1000.0);

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    ado::Connection* c = DataModule1->ADOConnection1;
    PGconn* bare = bench::libpqConnect(db);
    auto* phone = new Tfrm_SoftPhone(nullptr);
    phone->CAbtoPhone1->SetNullAudio(true);

    // 10,000 incoming numbers of stored phones (the extensions left out)
    QRandomGenerator random(20261218);
    std::vector<QString> numbers;
    std::vector<QByteArray> keys;
    while (int(numbers.size()) < Numbers) {
        const int i = int(random.bounded(Phones));
        if (i % 5 == 4)
            continue;
        numbers.push_back(incomingOf(i, int(numbers.size())));
        keys.push_back(digitsOf(i).right(10).toLatin1());
    }

    // the window's two statements and the bare equality, each prepared once
    auto prepare = [bare](const char* name, QString sql, int params) {
        sql.replace(QStringLiteral(":TELEPHONE"), QStringLiteral("$1")).replace(QStringLiteral(":ID_COMPANY"), QStringLiteral("$2"));
        PGresult* r = PQprepare(bare, name, sql.toUtf8().constData(), params, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            qFatal("libpq: %s", PQresultErrorMessage(r));
        PQclear(r);
    };
    prepare("companies", phone->ADOQuery_SELECT_COMPANY_IN->SQL().text(), 1);
    prepare("contacts", phone->ADOQuery_CL_LIST_IN->SQL().text(), 2);
    prepare("equality", QStringLiteral("SELECT ID_COMPANY, ID_CONTACT_MAN FROM LIST_TELEPHONES "
                                       "WHERE dbo.PHONE_KEY(TELEPHONE::text) = $1"), 1);
    auto run = [bare](const char* name, const std::vector<QByteArray>& values) {
        std::vector<const char*> v;
        for (const QByteArray& b : values)
            v.push_back(b.constData());
        PGresult* r = PQexecPrepared(bare, name, int(v.size()), v.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            qFatal("libpq: %s", PQresultErrorMessage(r));
        const QByteArray first = PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray("-1");
        PQclear(r);
        return first;
    };

    std::vector<double> companiesMs, contactsMs, equalityMs, windowMs;
    int found = 0;
    // the first statement on a number finds its pages colder than the ones after it: the
    // equality goes first for every other number, last for the rest
    auto equality = [&](int n) {
        QElapsedTimer t;
        t.start();
        run("equality", {keys[n]});
        equalityMs.push_back(bench::ms(t));
    };
    for (int n = 0; n < Numbers; ++n) {
        if (n % 2 == 0)
            equality(n);
        QElapsedTimer t;
        t.start();
        const QByteArray company = run("companies", {numbers[n].toUtf8()});
        companiesMs.push_back(bench::ms(t));
        t.restart();
        run("contacts", {numbers[n].toUtf8(), company});
        contactsMs.push_back(bench::ms(t));
        if (n % 2 == 1)
            equality(n);
        found += company.toInt() > 0 ? 1 : 0;
        // the window's own path: both datasets through the data layer
        t.restart();
        phone->FoundContragentByNumber(numbers[n]);
        windowMs.push_back(bench::ms(t));
    }
    std::printf("%d numbers, %d found a counterparty\n", Numbers, found);
    std::printf("p95: counterparty query %.3f ms, contact query %.3f ms, bare equality %.3f ms; "
                "the window's whole match through the data layer %.3f ms\n",
                p95(companiesMs), p95(contactsMs), p95(equalityMs), p95(windowMs));
    // the prepared counterparty statement as the session now runs it (generic or custom plan)
    {
        const QByteArray sql = "EXPLAIN (ANALYZE, SUMMARY, COSTS OFF) EXECUTE companies('" + numbers[0].toUtf8() + "')";
        PGresult* r = PQexec(bare, sql.constData());
        std::printf("  the prepared counterparty statement:\n");
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            std::printf("    %s\n", PQgetvalue(r, i, 0));
        PQclear(r);
    }
    std::printf("  plan of the counterparty match:\n");
    printPlan(c, phone->ADOQuery_SELECT_COMPANY_IN, numbers[0], 0);
    std::printf("  plan of the contact match:\n");
    phone->FoundContragentByNumber(numbers[0]);
    printPlan(c, phone->ADOQuery_CL_LIST_IN, numbers[0],
              phone->ADOQuery_SELECT_COMPANY_IN->fieldByName(QStringLiteral("ID_COMPANY")).asInteger());

    bool ok = found == Numbers;
    if (!ok)
        std::printf("FAIL: some stored numbers were not found\n");
    ok = bench::verdict("counterparty match p95 / bare equality p95", p95(companiesMs) / p95(equalityMs), 2.0) && ok;
    ok = bench::verdict("contact match p95 / bare equality p95", p95(contactsMs) / p95(equalityMs), 2.0) && ok;

    // a sequential "ends with" over the digits, on a sample
    std::vector<double> likeMs, matchMs;
    for (int n = 0; n < 20; ++n) {
        QElapsedTimer t;
        t.start();
        phone->FoundContragentByNumber(numbers[n]);
        matchMs.push_back(bench::ms(t));
        t.restart();
        const QByteArray pattern = QByteArray("%") + keys[n];
        const char* values[] = {pattern.constData()};
        PGresult* r = PQexecParams(bare,
                                   "SELECT ID_COMPANY, ID_CONTACT_MAN FROM LIST_TELEPHONES "
                                   "WHERE dbo.GetPhoneNumber(TELEPHONE::text) LIKE $1",
                                   1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            qFatal("libpq: %s", PQresultErrorMessage(r));
        PQclear(r);
        likeMs.push_back(bench::ms(t));
    }
    std::printf("sample of 20: whole match median %.3f ms, sequential LIKE median %.1f ms\n", bench::median(matchMs),
                bench::median(likeMs));
    ok = bench::verdict("whole match / sequential LIKE (at least 50 times faster)",
                        bench::median(matchMs) / bench::median(likeMs), 1.0 / 50.0) && ok;

    PQfinish(bare);
    delete phone;
    InstallMessageScript(nullptr);
    delete DataModule1;
    DataModule1 = nullptr;
    return ok ? 0 : 1;
}
