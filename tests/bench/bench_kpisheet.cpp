// The KPI activity sheet at scale: 200,000 counterparties, 1,000,000 tasks and 500,000
// payments of 20 users over four years; each tab of one user's sheet (counterparties,
// tasks, finance with the money terms) opened by the window's reload, against the same
// SELECTs run bare in a libpq session already open, every cell looked at (limit 1.5x each).
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "KpiArithmetic.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_KPIReport.h"
#include "ado/Query.h"
#include "ui_Tfrm_KPIReport.h"
#include <QApplication>
#include <cstdio>

namespace {

// the query's text with its parameters written in as literals
QString bare(ado::Query* Query)
{
    // Works on a copy, so the window's query keeps its parameters. The literals must agree with
    // the manager picked in main and with the fixed day set there; otherwise the two sides would
    // read different rows.
    QString sql = Query->SQL().text();
    sql.replace(QStringLiteral(":ID_MANAGER"), QStringLiteral("3"));
    sql.replace(QStringLiteral(":DATE"), QStringLiteral("'2024-03-15'"));
    return sql;
}

} // namespace

// After the fill, one window and one libpq session serve all three tabs. For each tab the window
// is reloaded once to obtain its SQL, which is turned into literal text and timed in turns with
// further reloads. A failure on one tab does not stop the others, but it stays in the exit code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const char* sql) { testdb::execAsOwner(db.database, QLatin1String(sql)); };
    std::printf("filling 200,000 counterparties, 1,000,000 tasks and 500,000 payments...\n");
    exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) SELECT i, 'Менеджер ' || i, 'True' "
         "FROM generate_series(2, 20) i ON CONFLICT (ID_MANAGER) DO NOTHING");
    exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) SELECT i, 'Тип ' || i FROM generate_series(1, 10) i "
         "ON CONFLICT (ID_VID_COMPANY) DO NOTHING");
    exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) SELECT i, 'Задача ' || i "
         "FROM generate_series(1, 10) i ON CONFLICT (ID_VID_CONTACT) DO NOTHING");
    // Manager 3, the one measured, owns the rows with i % 20 = 2, which is 10,000 counterparties.
    // For these i % 10 is 2 as well, so they all have type 3, and none is a multiple of 50, so
    // none is in TRASH. The last date lies 2,000,000 minutes, about 1,389 days, after the start,
    // in October 2024.
    exec("INSERT INTO COMPANY (COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY, DATA_INPUT, TRASH) "
         "SELECT 'Контрагент ' || i, 1 + i % 20, 1 + i % 10, timestamp '2021-01-01' + i * interval '10 minutes', CAST(i % 50 = 0 AS integer) "
         "FROM generate_series(1, 200000) i");
    // Five times the counterparties at a fifth of the interval, so the tasks cover the same span
    // of dates. Manager 3 gets 50,000 of them, all of kind 3, spread over the three values of
    // ID_PRIZNAK_CONTACT.
    exec("INSERT INTO LIST_CONTACT_COMPANY (ID_MANAGER, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, DATE_EXECUTION, TRASH) "
         "SELECT 1 + i % 20, 1 + i % 10, 1 + i % 3, timestamp '2021-01-01' + i * interval '2 minutes', 0 "
         "FROM generate_series(1, 1000000) i");
    // Again the same span: 500,000 times 4 minutes. Manager 3 gets 25,000 payments, all with
    // ID_NAPR 1 because his i is even; the sums run from 100 to 999.
    exec("INSERT INTO LIST_MANYS (ID_MANAGER, ID_NAPR, ID_SUB_PRIZNAK_MANY, DATE_MANY, SUM_RUB, TRASH) "
         "SELECT 1 + i % 20, 1 + i % 2, 1 + i % 3, timestamp '2021-01-01' + i * interval '4 minutes', 100 + i % 900, 0 "
         "FROM generate_series(1, 500000) i");
    // OVERRIDING SYSTEM VALUE lets the id be given by hand even where the column generates its
    // own; the settings below and the UPDATE of MANAGERS refer to this id 1.
    exec("INSERT INTO LIST_SPR_KPI (ID_KPI, NAME) OVERRIDING SYSTEM VALUE VALUES (1, 'Продажи')");
    // The two series are crossed, giving 20 rows: types 1 to 10 for each of modules 1 and 2, with
    // values from 10 to 100.
    exec("INSERT INTO LIST_KPI_SETTINGS (ID_KPI, ID_MODULE, ID_TYPE, VALUE) "
         "SELECT 1, m, t, 10 * t FROM generate_series(1, 2) m, generate_series(1, 10) t");
    exec("INSERT INTO LIST_KPI_SETTINGS_OVERALL (ID_KPI, MONEY_OVERALL, MONEY_SALARY, MONEY_PERSENTAGE_OVERALL) "
         "VALUES (1, 500000, 50000, 7.5)");
    exec("UPDATE MANAGERS SET ID_KPI = 1");
    for (const char* table : {"ANALYZE COMPANY", "ANALYZE LIST_CONTACT_COMPANY", "ANALYZE LIST_MANYS", "ANALYZE MANAGERS"})
        exec(table);

    TMessageScript script;
    InstallMessageScript(&script);
    testcore::createGlobalDataModule();
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    // Fixes the day the window takes as today, so results do not depend on when the bench runs. It
    // must equal the date written in bare() and lie inside the filled span.
    reports::kpi::Today = [] { return QDate(2024, 3, 15); };
    PGconn* c = bench::libpqConnect(db);
    bool ok = true;

    Tfrm_KPIReport window;
    // Called by hand because the window itself is never shown here.
    window.FormShow();
    QComboBox* box = window.ui->cxLookupComboBoxManager;
    const struct {
        int tab;
        const char* what;
    } tabs[] = {{0, "counterparty tab"}, {1, "task tab"}, {2, "finance tab"}};
    for (const auto& t : tabs) {
        window.ui->cxPageControl1->setCurrentIndex(t.tab);
        // findData gives -1 when manager 3 is not in the box, which would clear the choice instead
        // of selecting him.
        box->setCurrentIndex(box->findData(3));
        int rows = 0;
        auto sheet = [&] {
            window.Reload();
            ado::Query* q = t.tab == 0 ? window.ADOQueryKPICompany
                            : t.tab == 1 ? window.ADOQueryKPITask
                                         : window.ADOQueryKPIMoney;
            rows = q->recordCount();
        };
        // An untimed reload that puts the tab's SQL in place before bare() reads it.
        sheet();
        QList<QByteArray> sqls;
        if (t.tab == 0)
            sqls << bare(window.ADOQueryKPICompany).toUtf8();
        else if (t.tab == 1)
            sqls << bare(window.ADOQueryKPITask).toUtf8();
        else
            sqls << bare(window.ADOQuerySettingsOverall).toUtf8() << bare(window.ADOQueryKPIMoney).toUtf8();
        int bareRows = 0;
        // bareRows keeps the count of the last statement only. On the finance tab the payments
        // SELECT therefore has to come after the settings one, to be compared with the rows of
        // ADOQueryKPIMoney.
        auto select = [&] {
            for (const QByteArray& sql : sqls)
                bareRows = bench::readLibpq(c, sql);
        };
        const auto [sheetMs, bareMs] = benchtiming::medianMsInTurns(sheet, select);
        std::printf("the %s of one user: %d rows (%d bare), %.1f ms; the SELECT bare: %.1f ms\n", t.what, rows, bareRows,
                    sheetMs, bareMs);
        // An empty sheet would agree with an empty SELECT, hence rows > 0. The message list is not
        // cleared between tabs, so a message on one tab fails the later ones too.
        const bool same = rows == bareRows && rows > 0 && script.said.empty();
        if (!same)
            std::printf("the sheet and the bare SELECT disagree: FAIL\n");
        // The verdict stands first in the chain so that it runs for each tab, even after an
        // earlier failure; ok at the end carries that failure on.
        ok = bench::verdict(QStringLiteral("KPI %1 against its SELECT bare").arg(QLatin1String(t.what)).toUtf8().constData(),
                            sheetMs / bareMs, 1.5)
             && same && ok;
    }

    PQfinish(c);
    DataModule1->ADOConnection1->close();
    testcore::deleteGlobalDataModule();
    InstallMessageScript(nullptr);
    return ok ? 0 : 1;
}
