// The document-flow, financial movements and tasks reports at scale: 50,000 documents
// with 500,000 goods lines, 100,000 payments and 200,000 tasks (20,000 in the month);
// one month of each report opened by its search (the documents with their goods lines;
// the payments of every status; the tasks of every type and status), against the same
// SELECTs run bare in a libpq session already open, every cell looked at (limit 1.5x
// each, 2x for the tasks); the tasks' charts are not computed while their page is not
// shown.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "MainWindowLink.h"
#include "MainWindowSql.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ReportDocument.h"
#include "Tfrm_ReportPlati.h"
#include "Tfrm_ReportZvonVstr.h"
#include "ado/Query.h"
#include "ui_Tfrm_ReportDocument.h"
#include "ui_Tfrm_ReportPlati.h"
#include "ui_Tfrm_ReportZvonVstr.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <cstdio>

namespace {

// the main window's texts, as the report windows ask them
class SqlTextsLink : public TMainWindowLink, public TMainWindowSqlTexts {
public:
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    // Only the three reports opened here have a text. Any other value of TReportSql gets an empty
    // string, so a further report window needs its own branch before its search can be measured.
    QString ReportSqlText(TReportSql Text) const override
    {
        return Text == TReportSql::Documents  ? SqlDocuments
               : Text == TReportSql::Payments ? SqlPayments
               : Text == TReportSql::Tasks    ? SqlTasks
                                              : QString();
    }
};

// the query's text with its parameters written in as literals
QString bare(ado::Query* Query, const QList<std::pair<QString, QString>>& Literals)
{
    // The text is copied, so the substitution leaves the window's query and its parameters as they
    // were.
    QString sql = Query->SQL().text();
    // This is plain, case-sensitive text replacement, not parsing. A name must be spelled as in
    // the SQL, a literal must bring its own quotes, and a name that begins a longer one would be
    // replaced there too: DAT1 would also change the start of :DAT10.
    for (const auto& [name, literal] : Literals)
        sql.replace(QLatin1Char(':') + name, literal);
    return sql;
}

} // namespace

// After the fill, each report goes through the same steps in its own block: search once, take the
// SQL the window now holds, write the period in as literals, time the search against the bare
// SELECT, then compare row counts. A failed block clears ok but does not stop the later ones, so
// one run shows every result.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("filling 50,000 documents, 500,000 goods lines and 100,000 payments...\n");
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) SELECT i, 'Контрагент ' || i, 1 + i % 5 "
        "FROM generate_series(1, 1000) i"));
    // A step of 28.8 minutes gives 50 documents a day, so the 50,000 rows span 1,000 days from the
    // start of 2022. March 2023 holds rows 21200 to 22749, which is 31 * 50 = 1,550 documents.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, NUMBER_DOC, DATA_DOC, SUMMA, ID_MANAGER) "
        "SELECT i, 1 + i % 1000, i::text, timestamp '2022-01-01' + i * interval '28.8 minutes', 1000 + i % 500, "
        "1 + i % 5 FROM generate_series(1, 50000) i"));
    // The remainder of i by 50,000 passes over every document ten times, so each has exactly ten
    // lines and the 1,550 documents of March have 15,500. SUMMA repeats the quantity expression
    // times the price of 100 and must change with it.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, PRICE, SUMMA, ED_IZM_TOVAR) "
        "SELECT 1 + i % 50000, 'Товар ' || (i % 3000), 1 + i % 7, 100, 100 * (1 + i % 7), 'шт' "
        "FROM generate_series(0, 499999) i"));
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_SPR_SCHETS_MONY (ID_LIST_SPR_LIST_SCHETS_MONY, RAZDEL, NAME_SCHET) VALUES "
        "(1, -1, 'Касса'), (2, -1, 'Расчётный')"));
    // At 14.4 minutes apart there are 100 payments a day, 3,100 in March 2023. The account number
    // is 1 or 2, matching the two accounts inserted just before.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_MANYS (ID_COMPANY, ID_MANAGER, ID_NAPR, ID_SUB_PRIZNAK_MANY, ID_LIST_SPR_LIST_SCHETS_MONY, "
        "SUM_RUB, SUM_VALUTA, DATE_MANY, ID_DOC, TRASH) SELECT 1 + i % 1000, 1 + i % 5, 1 + i % 2, 1 + i % 2, 1 + i % 2, "
        "100 + i % 900, 100 + i % 900, timestamp '2022-01-01' + i * interval '14.4 minutes', 1 + i % 50000, 0 "
        "FROM generate_series(0, 99999) i"));
    std::printf("filling 200,000 tasks...\n");
    // Rows with these keys may already be there; ON CONFLICT keeps them and lets the fill go on.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча') "
        "ON CONFLICT (ID_VID_CONTACT) DO NOTHING"));
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT) VALUES (1, 'Открыта'), "
        "(2, 'Выполнена') ON CONFLICT (ID_PRIZNAK_CONTACT) DO NOTHING"));
    // one task every 2.232 minutes from 1 January 2023: 20,000 in March
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, ID_MANAGER, "
        "ID_MANAGER_EXE, DATA_CONTACT, DATA_CONTACT_FINAL, DATA_END_CONTACT, PRIMECHANIE, TRASH) "
        "SELECT i, 1 + i % 1000, 1 + i % 2, 1 + i % 2, 1 + i % 5, 1 + i % 5, "
        "timestamp '2023-01-01' + i * interval '2.232 minutes', "
        "timestamp '2023-01-01' + i * interval '2.232 minutes' + interval '30 minutes', "
        "timestamp '2023-01-01' + i * interval '2.232 minutes' + interval '1 hour', 'Позвонить ' || i, 0 "
        "FROM generate_series(0, 199999) i"));
    // Fresh statistics after the bulk inserts let the planner choose by the real table sizes, for
    // the windows and the bare session alike.
    for (const char* table : {"COMPANY", "LIST_DOCUMENTS", "LIST_TOVAR_DOC", "LIST_MANYS", "LIST_CONTACT_COMPANY"})
        testdb::execAsOwner(db.database, QStringLiteral("ANALYZE %1").arg(QLatin1String(table)));
    // These rows are for group 7, the number passed to LoadReadFilters below, so they have to be
    // in place before that call.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ) VALUES (7, 4, 'True'), (7, 5, 'True'), "
        "(7, 2, 'True')"));

    TMessageScript script;
    InstallMessageScript(&script);
    testcore::createGlobalDataModule();
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    DataModule1->LoadReadFilters(1, 7);
    SqlTextsLink link;
    // The global pointer refers to a local of main, so it is set before the first report window
    // exists and cleared before main returns.
    MainWindowLink = &link;
    // This is a second session beside ADOConnection1, opened here so that connecting is not part
    // of any timing.
    PGconn* c = bench::libpqConnect(db);
    const QDate first(2023, 3, 1), last(2023, 3, 31);
    // The second literal reaches the last second of 31 March, so rows from that day's afternoon
    // are counted. The literals must select what the window's own parameters select, or the row
    // counts below disagree.
    const QList<std::pair<QString, QString>> period{{QStringLiteral("DAT1"), QStringLiteral("'2023-03-01 00:00:00'")},
                                                    {QStringLiteral("DAT2"), QStringLiteral("'2023-03-31 23:59:59'")}};
    bool ok = true;

    // the document flow: the documents and their goods lines
    {
        // The block's scope destroys the window before the data module and its connection go away
        // at the end of main.
        Tfrm_ReportDocument window;
        window.ui->DateEdit1->setDate(first);
        window.ui->DateEdit2->setDate(last);
        int documents = 0, lines = 0;
        auto report = [&] {
            window.ButtonSearchClick();
            documents = window.ADOQueryAllDocs->recordCount();
            lines = window.ADOQuery_tovar->recordCount();
        };
        // One untimed search comes first because the SQL is read from the window's queries right
        // after it. It also keeps the cost of a first run out of the timings.
        report();
        const QByteArray docsSql = bare(window.ADOQueryAllDocs, period).toUtf8();
        const QByteArray goodsSql = bare(window.ADOQuery_tovar, period).toUtf8();
        int bareDocuments = 0, bareLines = 0;
        auto select = [&] {
            bareDocuments = bench::readLibpq(c, docsSql);
            bareLines = bench::readLibpq(c, goodsSql);
        };
        const auto [reportMs, bareMs] = benchtiming::medianMsInTurns(report, select);
        std::printf("a month of documents: %d documents and %d goods lines (%d and %d bare), %.1f ms; the SELECTs "
                    "bare: %.1f ms\n", documents, lines, bareDocuments, bareLines, reportMs, bareMs);
        // The check for more than zero keeps two empty results from passing as agreement.
        const bool same = documents == bareDocuments && lines == bareLines && documents > 0;
        if (!same)
            std::printf("the report and the bare SELECTs disagree: FAIL\n");
        // The verdict stands first in the chain, so it is still evaluated when this or an earlier
        // report has already failed.
        ok = bench::verdict("document flow month against its SELECTs bare", reportMs / bareMs, 1.5) && same && ok;
    }

    // the financial movements of every status
    {
        Tfrm_ReportPlati window;
        // QComboBox makes the first item added to an empty box current, so the search runs with
        // this entry selected.
        window.ui->ComboBox_SUB_PRIZNAK_MANY->addItem(QStringLiteral("ВСЕ"));
        window.ui->DateEdit1->setDate(first);
        window.ui->DateEdit2->setDate(last);
        int payments = 0;
        auto report = [&] {
            window.ButtonSearchClick();
            payments = window.ADOQuery1->recordCount();
        };
        report();
        // These literals are bare dates, unlike the shared period with its times, so this report
        // needs its own pair.
        const QByteArray sql = bare(window.ADOQuery1, {{QStringLiteral("DAT1"), QStringLiteral("'2023-03-01'")},
                                                       {QStringLiteral("DAT2"), QStringLiteral("'2023-03-31'")}})
                                   .toUtf8();
        int barePayments = 0;
        auto select = [&] { barePayments = bench::readLibpq(c, sql); };
        const auto [reportMs, bareMs] = benchtiming::medianMsInTurns(report, select);
        std::printf("a month of payments: %d in the report (%d bare), %.1f ms; the SELECT bare: %.1f ms\n", payments,
                    barePayments, reportMs, bareMs);
        const bool same = payments == barePayments && payments > 0;
        if (!same)
            std::printf("the report and the bare SELECT disagree: FAIL\n");
        ok = bench::verdict("financial movements month against its SELECT bare", reportMs / bareMs, 1.5) && same && ok;
    }

    // the tasks of every type and status, by the task's span
    {
        Tfrm_ReportZvonVstr window;
        for (QComboBox* box : {window.ui->ComboBox_tip, window.ui->ComboBox_priznak})
            box->addItem(Tfrm_ReportZvonVstr::AllItems);
        window.ui->DateEdit1->setDate(first);
        window.ui->DateEdit2->setDate(last);
        int tasks = 0;
        auto report = [&] {
            window.ButtonSearchClick();
            tasks = window.ADOQuery1->recordCount();
        };
        report();
        const QByteArray sql = bare(window.ADOQuery1, period).toUtf8();
        int bareTasks = 0;
        auto select = [&] { bareTasks = bench::readLibpq(c, sql); };
        const auto [reportMs, bareMs] = benchtiming::medianMsInTurns(report, select);
        std::printf("a month of tasks: %d in the report (%d bare), %.1f ms; the SELECT bare: %.1f ms\n", tasks,
                    bareTasks, reportMs, bareMs);
        // Exactly 20,000 tasks start in March, rows 38065 to 58064. The bound is a minimum because
        // a search by span can also take in a task begun earlier.
        const bool same = tasks == bareTasks && tasks >= 20000;
        if (!same)
            std::printf("the report and the bare SELECT disagree: FAIL\n");
        int computed = 0;
        // The sum is read after all the searches, timed and untimed, so a single computation in
        // any of them makes it nonzero.
        for (views::ChartView* chart : window.ui->cxGrid2->views())
            computed += chart->computeCount();
        std::printf("chart cuts computed while their page is not shown: %d\n", computed);
        if (computed != 0)
            std::printf("the charts computed unseen: FAIL\n");
        ok = bench::verdict("tasks month against its SELECT bare", reportMs / bareMs, 2.0) && same && computed == 0
             && ok;
    }

    PQfinish(c);
    MainWindowLink = nullptr;
    DataModule1->ADOConnection1->close();
    testcore::deleteGlobalDataModule();
    // The script is a local of main, so it is uninstalled before it goes out of scope, once the
    // windows and the data module are gone.
    InstallMessageScript(nullptr);
    return ok ? 0 : 1;
}
