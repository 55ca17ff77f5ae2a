// The goods import of 100,000 rows with 9 mapped columns, matched by article, half of
// them known goods that are updated, from "Запустить" to the commit (the worker's body:
// its own connection, staging, the server's apply), in the same run as its physical
// baseline: the reader's pass over the same workbook (every cell turned into its text)
// plus psql's \copy of the same rows into the goods table (with its indexes), in a
// database of its own. Limit: at most 2 times the baseline.
#include "BenchSupport.h"
#include "ProductImport.h"
#include "TestDatabase.h"
#include "ado/Query.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// the sheet's columns, each the field it feeds
const QStringList Fields{"DISCRIPTION_TOVAT", "CODE", "EXT_CODE", "GROUP_NAME", "PRICE_TOVAR", "SS_PRICE_TOVAR",
                         "ED_IZM_TOVAR", "OST_TOVAR", "PRIM_TOVAR"};

// Rows up to the half get an A code that the seeded goods carry, later ones an N code that none
// carries. With 100,000 rows, row 50,000 is A50000 and row 50,001 is N50001. The seeding and the
// closing check use the same rows / 2, so the three must change together; for an odd count the
// extra row falls to the new goods.
QString article(int row, int rows) { return row <= rows / 2 ? QStringLiteral("A%1").arg(row) : QStringLiteral("N%1").arg(row); }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // An unset, unparsable, zero or negative value reads as no override and gives 100,000 rows.
    const int rows = qEnvironmentVariableIntValue("TAVRIN_BENCH_IMPORT_ROWS") > 0
        ? qEnvironmentVariableIntValue("TAVRIN_BENCH_IMPORT_ROWS") : 100000;
    const ado::ConnectionSettings db = testdb::freshDatabase();
    // The seeded names and the price of 1 differ from what the workbook holds, so an updated row
    // can be told from an untouched one afterwards by its name.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ID_GROUP) VALUES (10, 'Иванов Иван', 'True', 7);"
        "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_IMPORT_FROM_EXCEL) VALUES (7, 'True');"
        // the known half of the rows, by article
        "INSERT INTO LIST_TOVAR (DISCRIPTION_TOVAT, CODE, PRICE_TOVAR) "
        "SELECT 'Старый товар ' || g, 'A' || g, 1 FROM generate_series(1, %1) g;"
        "ANALYZE LIST_TOVAR").arg(rows / 2));
    ado::Connection main;
    main.setSettings(db);
    main.open();
    // Manager 10 and the import right of group 7 come from the insert above, so the log-in has to
    // follow it. The handover key is later asked for on this same connection.
    testdb::logInAs(&main, 10);

    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("goods.xlsx"));
    // Text of column c (zero-based) in row r. The numeric columns 4, 5 and 7 fall to the empty
    // default and are served by number() instead. The workbook and the copy file both draw on
    // these two lambdas, which keeps the two sides of the comparison on the same data.
    const auto text = [&](int r, int c) -> QString {
        switch (c) {
        case 0: return QStringLiteral("Товар номер %1").arg(r);
        case 1: return article(r, rows);
        case 2: return QStringLiteral("EXT-%1").arg(r);
        case 3: return QStringLiteral("Группа %1").arg(r % 20);
        case 6: return QStringLiteral("шт");
        case 8: return QStringLiteral("примечание к товару %1").arg(r);
        default: return QString();
        }
    };
    // Row 1 gives 101.25, 51.5 and 1 for columns 4, 5 and 7. The largest value is 1099.25, which
    // still fits the six significant digits QTextStream prints by default, so the copy file loses
    // nothing.
    const auto number = [](int r, int c) -> double {
        return c == 4 ? 100.25 + r % 1000 : c == 5 ? 50.5 + r % 700 : double(r % 300);
    };
    {
        // The first option is libxlsxwriter's constant-memory mode: a row is flushed once the next
        // one begins, so cells must be written row by row, as the loops below do. Swapping the
        // loops would lose cells.
        lxw_workbook_options options{LXW_TRUE, nullptr, LXW_FALSE};
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(book).constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
        for (int c = 0; c < Fields.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), Fields.at(c).toUtf8().constData(), nullptr);
        // Sheet row 0 holds the headings, so data row r sits at zero-based row r, which is row r +
        // 1 counted from one. Hence FirstRow is 2 below.
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < Fields.size(); ++c) {
                if (c == 4 || c == 5 || c == 7)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), number(r, c), nullptr);
                else
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text(r, c).toUtf8().constData(), nullptr);
            }
        // Closing is what assembles the file on disk, and it frees the workbook as well; nothing
        // can read the book before this.
        if (workbook_close(wb) != LXW_NO_ERROR)
            qFatal("the workbook was not written");
    }

    imports::TProductImportSettings settings;
    settings.FileName = book;
    settings.FirstRow = 2;
    settings.FoundBy = 2;
    settings.Update = true;
    settings.NameColumn = 1;
    settings.CodeColumn = 2;
    settings.ExtCodeColumn = 3;
    // Column numbers in the settings count from one: CODE has index 1 here and goes in as column
    // 2. The loop skips index 0 because the name is given through NameColumn alone, while CODE and
    // EXT_CODE are given both ways.
    for (int c = 1; c < Fields.size(); ++c)
        settings.Columns.insert(Fields.at(c), c + 1);

    // the baseline: the reader's pass, then psql's \copy of the same rows
    QElapsedTimer t;
    t.start();
    qint64 cells = 0;
    {
        const auto workbook = xlsx::Workbook::open(book, xlsx::ReadLimits(), false);
        workbook->readRows(2, [&](int, const QList<xlsx::Cell>& row) {
            // The sum of text lengths gives the conversion a used result, and the report prints it
            // as characters, not as a number of cells.
            for (const xlsx::Cell& cell : row)
                cells += xlsx::Workbook::textOf(cell).size();
            return true;
        });
    }
    const double readMs = bench::ms(t);
    // Created after readMs is taken, so setting up the second database does not count towards the
    // baseline.
    const ado::ConnectionSettings copyDb = testdb::freshDatabase(QStringLiteral("copy"));
    QStringList commands;
    {
        QFile file(dir.filePath(QStringLiteral("list_tovar.tsv")));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the copy file");
        QTextStream out(&file);
        // Ten values in the order of the \copy column list below. The group goes in as a number
        // from 1 to 20 where the workbook has a name, and UNITID is a constant with no workbook
        // column.
        for (int r = 1; r <= rows; ++r)
            out << text(r, 0) << '\t' << text(r, 1) << '\t' << text(r, 2) << '\t' << (1 + r % 20) << '\t'
                << number(r, 4) << '\t' << number(r, 5) << '\t' << text(r, 6) << "\t61\t" << number(r, 7) << '\t'
                << text(r, 8) << '\n';
        // The stream's buffer goes to the file here, and the file closes at the end of this block,
        // before psql is started to read it.
        out.flush();
        commands << QStringLiteral("\\copy dbo.list_tovar (DISCRIPTION_TOVAT, CODE, EXT_CODE, ID_LIST_TOVAR_GROUPS, "
                                   "PRICE_TOVAR, SS_PRICE_TOVAR, ED_IZM_TOVAR, UNITID, OST_TOVAR, PRIM_TOVAR) FROM '%1'")
                        .arg(file.fileName());
    }
    const bench::PsqlRun copy = bench::runPsql(copyDb, commands);
    const double baselineMs = readMs + copy.ms;

    // the import
    const QString key = testdb::scalar(&main, QStringLiteral("SELECT dbo.ISSUE_SESSION_HANDOVER()")).toString();
    // Stays false throughout, so the run is not cut short.
    std::atomic<bool> cancel{false};
    t.restart();
    double firstBatchMs = 0;   // the read, the staging and the first batch applied
    const imports::TProductImportOutcome outcome =
        imports::RunProductImport(main.settings(), key, settings, cancel, [&](int) {
            // Zero means not yet set: the first call records the time and later calls leave it
            // alone.
            if (firstBatchMs == 0)
                firstBatchMs = bench::ms(t);
        });
    const double importMs = bench::ms(t);
    // Messages count as failure too, since an import that complained about rows may have done less
    // work than the one being timed.
    if (!outcome.Failure.isEmpty() || !outcome.Messages.isEmpty())
        qFatal("the import failed: %s %s", qPrintable(outcome.Failure), qPrintable(outcome.Messages.value(0)));
    const int stored = testdb::scalarAsOwner(db.database, QStringLiteral("SELECT count(*) FROM LIST_TOVAR")).toInt();
    const int updated = testdb::scalarAsOwner(db.database, QStringLiteral(
        "SELECT count(*) FROM LIST_TOVAR WHERE CODE LIKE 'A%' AND DISCRIPTION_TOVAT LIKE 'Товар номер %'")).toInt();
    // Half the rows were there before and half are new, so 50,000 + 50,000 gives 100,000. Had the
    // known goods been inserted again instead of matched, the table would hold 150,000.
    if (stored != rows || updated != rows / 2)
        qFatal("%d goods stored and %d updated, %d and %d expected", stored, updated, rows, rows / 2);

    std::printf("rows %d (%d known, updated by article), columns %d, cells read %lld characters\n", rows, rows / 2,
                int(Fields.size()), cells);
    std::printf("reader's pass %.0f ms, psql \\copy %.0f ms, baseline %.0f ms\n", readMs, copy.ms, baselineMs);
    std::printf("import from the run to the commit %.0f ms (%.3f ms a row); to the end of the first batch of %d rows "
                "%.0f ms\n", importMs, importMs / rows, imports::ProductBatchRows, firstBatchMs);
    const bool ok = bench::verdict("goods import against the reader's pass plus psql \\copy", importMs / baselineMs, 2.0);
    return ok ? 0 : 1;
}
