// The keyword search of the counterparty page, every search area, for a user who reads
// only his own, his curated and his department's counterparties and for a user who reads
// them all, with the list read whole and fetched on demand: the list reopened with the
// area's condition and the counterparties it hides from the user. 200,000 counterparties
// with requisites, phones, e-mails, contact persons and web addresses, and the same
// fixture 10 times smaller in the same run to show the growth.
//   read whole: the search ≤ 1× opening the user's full list;
//   both modes: the search ≤ 1.5× the same statements through libpq.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "CounterpartyFixture.h"
#include "MessageSeam.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString Keyword = QStringLiteral("1234");
const int Areas = 28;
const int ExactArea = 27; // the key, equal to the text typed

struct User {
    const char* name;
    int id;
    int group;
};
const User Users[] = {{"restricted", 5, 7}, {"all-read", 6, 8}};

void fill(const QString& database, int count)
{
    bench::fillCounterparties(database, QStringLiteral("'ООО Контрагент ' || i"), count);
    auto exec = [&](const QString& sql) { testdb::execAsOwner(database, sql); };
    auto execN = [&](const QString& sql) { exec(sql.arg(count)); };
    exec(QStringLiteral("UPDATE COMPANY SET URL_COMPANY = 'www.firma' || ID_COMPANY || '.ru', "
                        "DOP_INF = 'Примечание ' || ID_COMPANY, CODE_1C = 'К' || ID_COMPANY"));
    execN(QStringLiteral("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, FULL_NAME, KR_NAME, INN, KPP, RS, KS, "
                        "ADRES_YUR, ADRES_FACT, DIR_NAME) "
                        "SELECT i, 'Общество ' || i, 'Общ. ' || i, lpad((5000000000 + i)::text, 10, '0'), "
                        "'77' || i, '40702810' || i, '30101810' || i, 'ул. Ленина, ' || i, 'ул. Мира, ' || i, "
                        "'Иванов ' || i FROM generate_series(1, %1) i WHERE i % 2 = 0"));
    execN(QStringLiteral("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, FIO_REQUIS_FIZ, INN_REQUIS_FIZ, RS_REQUIS_FIZ, "
                        "KS_REQUIS_FIZ, ADDRES_PROPIS, ADDRES_FACT) "
                        "SELECT i, 'Петров ' || i, lpad((3000000000 + i)::text, 12, '0'), '40817810' || i, "
                        "'30101810' || i, 'пр. Победы, ' || i, 'пр. Мира, ' || i "
                        "FROM generate_series(1, %1) i WHERE i % 2 = 1"));
    execN(QStringLiteral("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE) "
                        "SELECT i, '+7 495 ' || lpad(i::text, 7, '0') FROM generate_series(1, %1) i"));
    execN(QStringLiteral("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, EMAIL) "
                        "SELECT i, 'info' || i || '@firma.ru' FROM generate_series(1, %1) i"));
    execN(QStringLiteral("INSERT INTO LIST_CONTACT_MAN (ID_COMPANY, CONTACT_MAN_NAME) "
                        "SELECT i, 'Сидоров Контакт ' || i FROM generate_series(1, %1) i"));
    execN(QStringLiteral("INSERT INTO LIST_ADD_URL_ADDRESS_COMPANY (ID_COMPANY, ADD_URL_ADDRESS_COMPANY) "
                        "SELECT i, 'shop' || i || '.ru' FROM generate_series(1, %1) i WHERE i % 3 = 0"));
    // group 8 reads every counterparty
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ) VALUES (8, 1, 'True')"));
    exec(QStringLiteral("ANALYZE"));
}

struct Worst {
    double ratio = 0;
    QString where;
    void take(double r, const QString& w)
    {
        if (r > ratio) {
            ratio = r;
            where = w;
        }
    }
};

struct Figures {
    Worst vsFullList;   // read whole: the search / the full list
    Worst vsLibpq[2];   // by mode: the search / its statements through libpq
    double totalMs[2][2] = {}; // by user, by mode: all areas together
};

Figures measure(Tfrm_MainWindow* mw, const ado::ConnectionSettings& db, int count)
{
    Figures f;
    PGconn* pg = bench::libpqConnect(db);
    const QString base = mw->LoadModuleMainSql(1, nullptr);
    for (int u = 0; u < 2; ++u) {
        const User& user = Users[u];
        const QString filter = DataModule1->BuildReadFilter(1, user.id, user.group);
        ado::Query full(DataModule1->ADOConnection1);
        full.setSql(base + QLatin1Char('\n') + filter);
        full.setReadOnlyText(QStringLiteral("MAIN_SQL"));
        const double fullMs = bench::medianMs([&] {
            full.close();
            full.open();
        });
        std::printf("%d counterparties, %s user: the full list %d rows, %.1f ms\n", count, user.name,
                    full.recordCount(), fullMs);
        for (int mode = 0; mode < 2; ++mode) {
            const bool onDemand = mode == 1;
            for (int area = 1; area <= Areas; ++area) {
                const QString condition = mw->BuildCompanyKeywordFilter(area);
                ado::Query list(DataModule1->ADOConnection1);
                list.setFetchOnDemand(onDemand);
                list.setReadOnlyText(QStringLiteral("MAIN_SQL"));
                list.setSql(base + QLatin1Char('\n') + filter + QStringLiteral("\n AND ") + condition);
                Tfrm_MainWindow::SetKeywordParameters(list.parameters(), Keyword);
                QString hidden;
                const double searchMs = bench::medianMs([&] {
                    list.close();
                    list.open();
                    hidden = DataModule1->ListCompaniesOutsideQuery(&list, condition);
                });
                const int rows = list.recordCount();
                // the same statements through libpq: the list (its first page when fetched
                // on demand) and the condition's matches outside the recycle bin
                ado::Query hits(DataModule1->ADOConnection1);
                hits.setSql(QStringLiteral("SELECT COMPANY.ID_COMPANY FROM COMPANY WHERE (isnull(COMPANY.TRASH,0) = 0) AND ")
                            + condition + QStringLiteral(" ORDER BY COMPANY.ID_COMPANY"));
                Tfrm_MainWindow::SetKeywordParameters(hits.parameters(), Keyword);
                const QByteArray listText = bench::literalText(list) + (onDemand ? QByteArrayLiteral("\nLIMIT 500") : QByteArray());
                const QByteArray hitsText = bench::literalText(hits);
                const double libpqMs = bench::medianMs([&] {
                    bench::readLibpq(pg, listText);
                    bench::readLibpq(pg, hitsText);
                });
                const QString where = QStringLiteral("%1 user, area %2%3").arg(QLatin1String(user.name)).arg(area)
                                          .arg(onDemand ? QStringLiteral(", on demand") : QString());
                std::printf("  %s: %d rows, %d hidden, %.1f ms; through libpq %.1f ms\n", qPrintable(where), rows,
                            hidden.isEmpty() ? 0 : int(hidden.count(QLatin1Char(','))) + 1, searchMs, libpqMs);
                f.totalMs[u][mode] += searchMs;
                // the exact key finds one row at once: its ratios are of fractions of a millisecond
                if (area == ExactArea)
                    continue;
                f.vsLibpq[mode].take(searchMs / libpqMs, where);
                if (!onDemand)
                    f.vsFullList.take(searchMs / fullMs, where);
            }
        }
    }
    PQfinish(pg);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    TMessageScript script;
    InstallMessageScript(&script);

    const int sizes[] = {200000, 20000};
    Figures figures[2];
    for (int s = 0; s < 2; ++s) {
        const ado::ConnectionSettings db = testdb::freshDatabase();
        std::printf("filling %d counterparties...\n", sizes[s]);
        fill(db.database, sizes[s]);
        Tfrm_MainWindow* mw = bench::openMainWindow(db, 5, 7);
        figures[s] = measure(mw, db, sizes[s]);
        bench::closeMainWindow(mw);
    }
    for (int u = 0; u < 2; ++u)
        std::printf("every area, %s user: %.0f ms read whole, %.0f ms on demand at 200,000; "
                    "%.0f and %.0f ms at 20,000\n",
                    Users[u].name, figures[0].totalMs[u][0], figures[0].totalMs[u][1], figures[1].totalMs[u][0],
                    figures[1].totalMs[u][1]);
    bool ok = true;
    const Figures& f = figures[0];
    std::printf("worst: %s / %s / %s\n", qPrintable(f.vsFullList.where), qPrintable(f.vsLibpq[0].where),
                qPrintable(f.vsLibpq[1].where));
    ok = bench::verdict("search read whole / the full list (worst area)", f.vsFullList.ratio, 1.0) && ok;
    ok = bench::verdict("search read whole / its statements through libpq (worst area)", f.vsLibpq[0].ratio, 1.5) && ok;
    ok = bench::verdict("search on demand / its statements through libpq (worst area)", f.vsLibpq[1].ratio, 1.5) && ok;
    if (!script.said.empty()) {
        std::printf("FAIL: a message was shown: %s\n", qPrintable(script.said.front().text));
        ok = false;
    }
    return ok ? 0 : 1;
}
