// The counterparty list at scale, through the grid layer:
//  1. 1,000,000 counterparties opened on demand in a banded table view: time from
//     opening the list to its first rows painted, against psql fetching the first
//     60 rows of the same ordered query with LIMIT 60 (limit 2x); run twice: the
//     order column without an index (the server sorts), then with one (the server
//     gives the first rows at once, so the list must not read to the end either);
//     then a click on the header of a column without an index (the city) against
//     psql's LIMIT 60 of the query ordered by that column (limit 2x);
//     then the list opened again and again at 1,000,000, 100,000 and 10,000 rows: first
//     rows painted against the ordered LIMIT 60 in a libpq session already open (limit 1.3x);
//  2. resident memory with the million-row list open against a 1,000-row list open,
//     each measured in a child process of its own started after the fill (limit 1.1x);
//  3. export of 100,000 rows x 10 columns with grid::exportToXlsx against reading
//     the same query whole plus a bare libxlsxwriter write of the same cells (limit 1.5x).
#include "BenchSupport.h"
#include "TestEnv.h"
#include "TestDatabase.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Export.h"
#include "grid/TableView.h"
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace {

const char* ListColumns =
    "SELECT COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME, COMPANY.INN, COMPANY.CITY, COMPANY.ADRES, "
    "COMPANY.DATA_INPUT, COMPANY.URL_COMPANY FROM COMPANY ";
const char* ListOrder = " ORDER BY COMPANY.COMPANY_NAME";

const char* ExportSql =
    "SELECT ID_COMPANY, COMPANY_NAME, CITY, ADRES, INN, OKPO, URL_COMPANY, DATA_INPUT, DR_COMPANY, "
    "(ID_COMPANY * 1.2345)::numeric(19,4) AS SUMMA FROM COMPANY WHERE ID_COMPANY <= 100000 ORDER BY ID_COMPANY";

QString listSql(int limitRows)
{
    QString sql = QString::fromUtf8(ListColumns);
    if (limitRows > 0)
        sql += QStringLiteral("WHERE COMPANY.ID_COMPANY <= %1").arg(limitRows);
    return sql + QString::fromUtf8(ListOrder);
}

using testenv::residentKb;

using bench::median;
using bench::ms;
using bench::verdict;

// The counterparty list as the window builds it: an on-demand query bound to a
// banded table view, shown, with its first screen painted.
struct OpenList {
    std::unique_ptr<ado::Query> query;
    std::unique_ptr<ado::DataSource> source;
    std::unique_ptr<grid::BandedTableView> view;
    QImage painted;
    double openMs = 0;   // of which: the query's open

    OpenList(ado::Connection* connection, const QString& sql, bool onDemand)
    {
        QElapsedTimer t;
        t.start();
        query = std::make_unique<ado::Query>(connection);
        query->setSql(sql);
        query->setFetchOnDemand(onDemand);
        query->open();
        openMs = double(t.nsecsElapsed()) / 1e6;
        source = std::make_unique<ado::DataSource>(query.get());
        view = std::make_unique<grid::BandedTableView>();
        view->setObjectName(QStringLiteral("dxDBGrid1DBBandedTableView1"));
        const int company = view->addBand(QStringLiteral("Контрагент"));
        const int address = view->addBand(QStringLiteral("Адрес"));
        const int other = view->addBand(QStringLiteral("Прочее"));
        struct { const char* field; const char* caption; int band; } columns[] = {
            {"ID_COMPANY", "Код", company}, {"COMPANY_NAME", "Наименование", company}, {"INN", "ИНН", company},
            {"CITY", "Город", address}, {"ADRES", "Адрес", address},
            {"DATA_INPUT", "Дата ввода", other}, {"URL_COMPANY", "Сайт", other}};
        for (const auto& c : columns) {
            grid::Column* column = view->addColumn(QStringLiteral("dxDBGrid1") + QString::fromLatin1(c.field));
            column->setFieldName(QString::fromLatin1(c.field));
            column->setCaption(QString::fromUtf8(c.caption));
            column->setBand(c.band);
        }
        view->setDataSource(source.get());
        view->resize(1200, 800);
        view->show();
        paint();
    }

    void paint() { painted = view->grab().toImage(); }
};

// the export query as ten columns of a table view
struct ExportView {
    std::unique_ptr<ado::Query> query;
    std::unique_ptr<ado::DataSource> source;
    std::unique_ptr<grid::BandedTableView> view;

    ExportView(ado::Connection* connection, bool onDemand)
    {
        query = std::make_unique<ado::Query>(connection);
        query->setSql(QString::fromUtf8(ExportSql));
        query->setFetchOnDemand(onDemand);
        query->open();
        source = std::make_unique<ado::DataSource>(query.get());
        view = std::make_unique<grid::BandedTableView>();
        const int band = view->addBand(QStringLiteral("Контрагенты"));
        for (const QString& field : query->fieldNames()) {
            grid::Column* column = view->addColumn(QStringLiteral("col_") + field);
            column->setFieldName(field);
            column->setCaption(field.toUpper());
            column->setBand(band);
        }
        view->setDataSource(source.get());
    }
};

// the same cells written straight through libxlsxwriter, from rows already read
void bareWrite(const ado::Query& q, const QString& fileName)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy hh:mm:ss");
    const QStringList fields = q.fieldNames();
    for (int c = 0; c < fields.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), fields.at(c).toUpper().toUtf8().constData(), nullptr);
    const int decimalType = qMetaTypeId<ado::Decimal>();
    for (int r = 0; r < q.recordCount(); ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = q.value(r, c);
            const lxw_row_t row = lxw_row_t(r + 1);
            const lxw_col_t col = lxw_col_t(c);
            if (v.isNull())
                continue;
            const int type = v.metaType().id();
            if (type == decimalType) {
                worksheet_write_number(sheet, row, col, v.value<ado::Decimal>().toDouble(), nullptr);
            } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double) {
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
            } else if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
                const QDateTime dt = v.toDateTime();
                lxw_datetime d{dt.date().year(), dt.date().month(), dt.date().day(),
                               dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                worksheet_write_datetime(sheet, row, col, &d, dateFormat);
            } else {
                worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("bare libxlsxwriter write failed");
}

// psql, as its own process, fetching the first 60 rows of the list's query
// through a cursor (or, for comparison, with LIMIT 60)
double psqlFirstRows(const ado::ConnectionSettings& db, const QString& sql, bool limit = false)
{
    const bench::PsqlRun run = limit ? bench::runPsql(db, {sql + QStringLiteral(" LIMIT 60")})
                                     : bench::runPsql(db, {QStringLiteral("BEGIN"), QStringLiteral("DECLARE c CURSOR FOR ") + sql,
                                                           QStringLiteral("FETCH 60 FROM c"), QStringLiteral("COMMIT")});
    const QList<QByteArray> lines = run.output.split('\n');
    if (lines.size() < 62)
        qFatal("psql printed %d lines", int(lines.size()));
    return run.ms;
}

// child process: opens the list (limitRows > 0: only that many counterparties)
// and prints its resident memory before, with the list open, and after a jump to
// the last row
int rssChild(const QString& database, int limitRows)
{
    ado::ConnectionSettings s = testdb::programSettings();
    s.database = database;
    ado::Connection connection;
    connection.setSettings(s);
    connection.open();
    QApplication::processEvents();
    const long before = residentKb();
    OpenList list(&connection, listSql(limitRows), true);
    QApplication::processEvents();
    const long open = residentKb();
    QElapsedTimer t;
    t.start();
    list.view->setFocusedRowIndex(list.view->rowCount() - 1);
    QApplication::processEvents();
    list.paint();
    const double jumpMs = ms(t);
    const long end = residentKb();
    std::printf("%ld %ld %ld %d %.1f %d\n", before, open, end, list.view->rowCount(), jumpMs,
                list.query->loadedRowCount());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1StringView("--rss"))
        return rssChild(args.at(2), args.at(3).toInt());

    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&](const char* sql) { testdb::execAsOwner(db.database, QString::fromUtf8(sql)); };
    std::printf("filling 1,000,000 counterparties...\n");
    std::fflush(stdout);
    QElapsedTimer fill;
    fill.start();
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, CITY, ADRES, INN, OKPO, URL_COMPANY, REGION, "
         "DATA_INPUT, DR_COMPANY, TRASH) "
         "SELECT i, 'ООО Контрагент ' || i, 'Город ' || (i % 300), 'ул. Садовая, ' || (i % 170), "
         "lpad((7700000000 + i)::text, 10, '0'), lpad(((i::bigint * 7919) % 100000000)::text, 8, '0'), "
         "'www.company' || i || '.ru', 'Регион ' || (i % 85), "
         "timestamp '2020-01-01' + (i % 2000) * interval '1 day' + (i % 86400) * interval '1 second', "
         "CASE WHEN i % 3 = 0 THEN NULL ELSE date '1960-01-01' + (i % 15000) END, 0 "
         "FROM generate_series(1, 1000000) i");
    exec("ANALYZE COMPANY");
    std::printf("filled in %.1f s\n\n", ms(fill) / 1000.0);

    ado::Connection connection;
    connection.setSettings(db);
    connection.open();
    bool ok = true;

    // 1. first rows of the million-row list, without and with an index on the order
    auto firstRows = [&](const char* title) {
        const QString sql = listSql(0);
        psqlFirstRows(db, sql);                       // warm-up of both paths
        { OpenList warm(&connection, sql, true); }
        std::vector<double> ours, opens, theirs;
        int rows = 0;
        bool paintedOk = true;
        bool countedAtPaint = false;
        for (int i = 0; i < 3; ++i) {
            theirs.push_back(psqlFirstRows(db, sql));
            QElapsedTimer t;
            t.start();
            OpenList list(&connection, sql, true);
            ours.push_back(ms(t));
            opens.push_back(list.openMs);
            countedAtPaint = countedAtPaint || list.query->recordCountKnown();
            paintedOk = paintedOk && !list.painted.isNull()
                && list.view->value(list.view->recordOfRow(0), list.view->column(1)).toString()
                       == QStringLiteral("ООО Контрагент 1");
            rows = list.view->rowCount();             // counts the list, after the measure
        }
        std::printf("1%s. list of %d rows on demand, first rows painted: %.1f ms (median of 3)%s\n", title, rows,
                    median(ours), paintedOk ? "" : "  [first row not as expected]");
        std::printf("   of which the query's open:                         %.1f ms\n", median(opens));
        std::printf("   rows counted before the first paint:               %s\n", countedAtPaint ? "yes" : "no");
        std::vector<double> limited;
        for (int i = 0; i < 3; ++i)
            limited.push_back(psqlFirstRows(db, sql, true));
        std::printf("   psql, LIMIT 60:                                    %.1f ms (median of 3)\n", median(limited));
        std::printf("   (psql, first 60 rows through a cursor:             %.1f ms)\n", median(theirs));
        return verdict("   list / psql LIMIT 60", median(ours) / median(limited), 2.0) && paintedOk;
    };
    std::printf("order column COMPANY_NAME without an index:\n");
    ok = firstRows("a") && ok;
    exec("CREATE INDEX BENCH_COMPANY_NAME ON COMPANY (COMPANY_NAME)");
    exec("ANALYZE COMPANY");
    std::printf("\norder column COMPANY_NAME with an index:\n");
    ok = firstRows("b") && ok;
    // the measures below run as before, without the index
    exec("DROP INDEX BENCH_COMPANY_NAME");
    exec("ANALYZE COMPANY");

    // 1c. a click on the header of the city column (no index): the server orders
    {
        const QString sql = listSql(0);
        const QString byCity = QString::fromUtf8(ListColumns) + QStringLiteral(" ORDER BY COMPANY.CITY");
        psqlFirstRows(db, byCity, true);   // warm-up
        std::vector<double> ours, theirs;
        bool orderedOk = true;
        for (int i = 0; i < 3; ++i) {
            theirs.push_back(psqlFirstRows(db, byCity, true));
            OpenList list(&connection, sql, true);
            grid::Column* city = list.view->columnByFieldName(QStringLiteral("CITY"));
            QElapsedTimer t;
            t.start();
            list.view->sortBy(city, grid::SortOrder::Ascending);
            list.paint();
            ours.push_back(ms(t));
            orderedOk = orderedOk && !list.query->recordCountKnown()
                && list.view->value(list.view->recordOfRow(0), city).toString() == QStringLiteral("Город 0")
                && list.view->value(list.view->recordOfRow(0), list.view->column(0)).toInt() == 300;
        }
        std::printf("\n1c. header click on the city (no index), first rows painted: %.1f ms (median of 3)%s\n",
                    median(ours), orderedOk ? "" : "  [not ordered by city on the server]");
        std::printf("   psql, the query ordered by the city, LIMIT 60:     %.1f ms (median of 3)\n", median(theirs));
        ok = verdict("   sort / psql LIMIT 60", median(ours) / median(theirs), 2.0) && orderedOk && ok;
    }

    // 1d. opening the list again and again: its first rows painted against the same
    // ordered LIMIT 60 in a libpq session already open, at three sizes
    {
        PGconn* pg = bench::libpqConnect(db);
        for (const int size : {1000000, 100000, 10000}) {
            const QString sql = listSql(size == 1000000 ? 0 : size);
            const QByteArray limited = (sql + QStringLiteral(" LIMIT 60")).toUtf8();
            bench::readLibpq(pg, limited);
            { OpenList warm(&connection, sql, true); }
            std::vector<double> ours, theirs;
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer t;
                t.start();
                if (bench::readLibpq(pg, limited) != 60)
                    qFatal("LIMIT 60 did not give 60 rows");
                theirs.push_back(ms(t));
                t.restart();
                OpenList list(&connection, sql, true);
                ours.push_back(ms(t));
            }
            std::printf("\n1d. %d rows, the list opened again, first rows painted: %.1f ms; LIMIT 60 in an open "
                        "session: %.1f ms (medians of 5)\n", size, median(ours), median(theirs));
            const QByteArray what = QStringLiteral("   first rows of %1 rows / LIMIT 60 in an open session")
                                        .arg(size).toUtf8();
            ok = verdict(what.constData(), median(ours) / median(theirs), 1.3) && ok;
        }
        PQfinish(pg);
    }

    // 2. resident memory, each list in a child process of its own
    {
        auto child = [&](int limitRows) {
            std::vector<long> f;
            for (double v : bench::runMemoryChild(db.database, limitRows))
                f.push_back(long(v));
            f.resize(6);
            return f;
        };
        const std::vector<long> small = child(1000);
        const std::vector<long> big = child(0);
        std::printf("\n2. resident memory (separate child processes; before opening / list open / at last row):\n");
        std::printf("   %7ld rows: %ld kB / %ld kB / %ld kB\n", small[3], small[0], small[1], small[2]);
        std::printf("   %7ld rows: %ld kB / %ld kB / %ld kB\n", big[3], big[0], big[1], big[2]);
        ok = verdict("   million / thousand, list open", double(big[1]) / double(small[1]), 1.1) && ok;
        std::printf("   (at the last row: ratio %.2f; the jump took %ld ms and left %ld rows loaded)\n",
                    double(big[2]) / double(small[2]), big[4], big[5]);
    }

    // 3. export of 100,000 rows x 10 columns
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("export.xlsx"));
        std::vector<double> read, bare, onDemand, whole;
        for (int i = 0; i < 4; ++i) {   // the first round warms up
            QElapsedTimer t;
            t.start();
            ado::Query q(&connection);
            q.setSql(QString::fromUtf8(ExportSql));
            q.open();
            const double readMs = ms(t);
            if (q.recordCount() != 100000 || q.fieldCount() != 10)
                qFatal("export query gave %d rows, %d columns", q.recordCount(), q.fieldCount());
            t.restart();
            bareWrite(q, file);
            const double bareMs = ms(t);

            t.restart();
            {
                ExportView v(&connection, true);
                grid::exportToXlsx(*v.view, file);
            }
            const double onDemandMs = ms(t);
            t.restart();
            {
                ExportView v(&connection, false);
                grid::exportToXlsx(*v.view, file);
            }
            const double wholeMs = ms(t);
            if (i > 0) {
                read.push_back(readMs);
                bare.push_back(bareMs);
                onDemand.push_back(onDemandMs);
                whole.push_back(wholeMs);
            }
        }
        const double base = median(read) + median(bare);
        std::printf("\n3. export of 100,000 rows x 10 columns (medians of 3):\n");
        std::printf("   read whole %.1f ms + bare libxlsxwriter write %.1f ms = %.1f ms\n", median(read),
                    median(bare), base);
        std::printf("   open on demand + view + grid::exportToXlsx: %.1f ms\n", median(onDemand));
        std::printf("   open whole + view + grid::exportToXlsx:     %.1f ms\n", median(whole));
        ok = verdict("   on demand / (read + bare write)", median(onDemand) / base, 1.5) && ok;
        ok = verdict("   whole / (read + bare write)", median(whole) / base, 1.5) && ok;
    }
    return ok ? 0 : 1;
}
