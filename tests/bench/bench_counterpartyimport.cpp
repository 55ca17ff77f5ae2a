// The counterparty import of 100,000 rows with 30 mapped columns, from "Запустить" to
// the commit (the worker's body: its own connection, staging, the server's apply), in
// the same run as its physical baseline: the reader's pass over the same workbook (every
// cell turned into its text) plus psql's \copy of the same rows into the tables the
// import stores them in (each with its indexes), in a database of their own. Limits:
// at most 2 times the baseline; per row at least 20 times quicker than one procedure
// call per row (measured over a sample of rows); the memory the run adds stays within
// a bound that does not grow with the file.
#include "BenchSupport.h"
#include "CounterpartyImport.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Query.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// the 30 mapped targets and their captions (the sheet's columns in this order)
const QStringList Targets{
    "NAME", "ADRES", "CITY", "ROD_DEYATEL", "URL_COMPANY", "DOP_INF", "INFORM_IN_COMPANY", "COUNTRY_COMPANY",
    "FORM_SOBST_COMPANY", "REGION", "CONTACT_MAN_NAME_1", "DISCRIPTION_CONTACT_MAN_1", "TELEPHONE1", "EMAIL1",
    "CONTACT_MAN_NAME_2", "DISCRIPTION_CONTACT_MAN_2", "TELEPHONE2", "EMAIL2", "CONTACT_MAN_NAME_3",
    "DISCRIPTION_CONTACT_MAN_3", "TELEPHONE3", "EMAIL3", "FULL_NAME", "KR_NAME", "INN", "KPP2", "BANK_NAME", "RS",
    "KS", "BIK"};

// Text of one cell, fixed by row and column alone. The workbook, the baseline's files and the
// sample of single calls all take their values from here, so the three timings handle the same
// data; a change here reaches all of them.
QString valueOf(int row, int column)
{
    const QString& t = Targets.at(column);
    // Column 12 is TELEPHONE1, so row 5 gives "+7 (912) 0000005-12". The column number keeps the
    // three phones of one row apart.
    if (t.startsWith(QLatin1StringView("TELEPHONE")))
        return QStringLiteral("+7 (9%1) %2-%3").arg(column, 2, 10, QLatin1Char('0')).arg(row, 7, 10, QLatin1Char('0')).arg(column);
    if (t.startsWith(QLatin1StringView("EMAIL")))
        return QStringLiteral("mail%1.%2@example.ru").arg(row).arg(column);
    // Ten digits, different for each row: row 5 gives 7700000005.
    if (t == QLatin1StringView("INN"))
        return QStringLiteral("77%1").arg(row, 8, 10, QLatin1Char('0'));
    // a text as long as the target takes, at most 40 characters
    const int width = imports::ImportParameters()[size_t(imports::ImportParameterIndex(t))].Width;
    // The cut keeps a value within its target's width, but it can take off the end of the row
    // number. For column 11 and row 100000 the full text has 42 characters, so even a width of 40
    // or more leaves "строки 1000". Values of such columns may therefore repeat between rows. The
    // target must be a known import parameter, because its index is used without a check.
    return QStringLiteral("%1 %2 строки %3").arg(t.toLower()).arg(column).arg(row).left(std::min(width, 40));
}

// Highest resident memory of this process so far, in kB. It does not go down when memory is freed,
// so two readings show how far the work between them pushed the peak above the earlier one. The
// result is 0 when the file cannot be opened or has no such line.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmHWM:   12345 kB": the label's six characters are dropped, the padding
    // is trimmed, and the first word is the number.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Unset, zero, negative or non-numeric values all fall back to 100000 rows.
    const int rows = qEnvironmentVariableIntValue("TAVRIN_BENCH_IMPORT_ROWS") > 0
        ? qEnvironmentVariableIntValue("TAVRIN_BENCH_IMPORT_ROWS") : 100000;
    const ado::ConnectionSettings db = testdb::freshDatabase();
    // Manager 10 in group 7, status 6 and category 7 are the ids that the import settings, the
    // copied rows and the single calls use below; change them together.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ID_GROUP) VALUES (10, 'Иванов Иван', 'True', 7);"
        "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_IMPORT_FROM_EXCEL) VALUES (7, 'True');"
        "INSERT INTO LIST_STATUS_COMPANY (ID_LIST_STATUS_COMPANY, STATUS_COMPANY) VALUES (6, 'Новый');"
        "INSERT INTO LIST_SPR_CATEGORY (ID, NAME) VALUES (7, 'Крупный')"));
    ado::Connection main;
    main.setSettings(db);
    main.open();
    testdb::logInAs(&main, 10);

    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("counterparties.xlsx"));
    {
        // Constant-memory mode writes each row out as soon as the next one begins, so cells must
        // be written row by row, as the loops below do. It also keeps the bench's own peak low; a
        // large peak here would hide memory the import adds later.
        lxw_workbook_options options{LXW_TRUE, nullptr, LXW_FALSE};
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(book).constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
        for (int c = 0; c < Targets.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), Targets.at(c).toUtf8().constData(), nullptr);
        // Row 0 holds the captions, so data row r lands on sheet row r + 1. The reader's pass
        // below starts at sheet row 2 for that reason.
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < Targets.size(); ++c)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), valueOf(r, c).toUtf8().constData(), nullptr);
        // The file is put together on closing, so a failure to write it shows up here.
        if (workbook_close(wb) != LXW_NO_ERROR)
            qFatal("the workbook was not written");
    }

    imports::TCounterpartyImportSettings settings;
    settings.FileName = book;
    settings.ManagerId = 10;
    settings.TypeId = 1;
    settings.StatusId = 6;
    settings.CategoryId = 7;
    settings.DefaultKind = 1;
    // Sheet columns count from 1 here: NAME is column 1 and BIK column 30.
    for (int c = 0; c < Targets.size(); ++c)
        settings.Columns.insert(Targets.at(c), c + 1);

    // the baseline: the reader's pass, then psql's \copy of the same rows
    QElapsedTimer t;
    t.start();
    // A sum of text lengths, not a number of cells. Adding them up makes the pass turn each cell
    // into text, and the total is printed at the end.
    qint64 cells = 0;
    {
        const auto workbook = xlsx::Workbook::open(book, xlsx::ReadLimits(), false);
        workbook->readRows(2, [&](int, const QList<xlsx::Cell>& row) {
            for (const xlsx::Cell& cell : row)
                cells += xlsx::Workbook::textOf(cell).size();
            return true;
        });
    }
    const double readMs = bench::ms(t);
    // the same rows as the import stores them, in a database of their own: the
    // counterparties, three contact persons with a phone and an e-mail each, the
    // requisites; every table with its indexes
    const ado::ConnectionSettings copyDb = testdb::freshDatabase(QStringLiteral("copy"));
    QStringList commands;
    {
        // The stream keeps a pointer to the file beside it, so an Out must stay at one address;
        // the vector therefore holds pointers. The stream is declared after the file so that it is
        // destroyed first, while the file still exists.
        struct Out {
            QString table;
            QString columns;
            QFile file;
            QTextStream stream;
        };
        std::vector<std::unique_ptr<Out>> outs;
        const auto add = [&](const QString& table, const QString& columns) {
            auto o = std::make_unique<Out>();
            o->table = table;
            o->columns = columns;
            o->file.setFileName(dir.filePath(table + QStringLiteral(".tsv")));
            if (!o->file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(o->file.fileName()));
            o->stream.setDevice(&o->file);
            outs.push_back(std::move(o));
        };
        // The order of these calls fixes the indexes outs[0] to outs[4] used in the loop below.
        // Each column list must match, in order, the values written for that table.
        add(QStringLiteral("dbo.company"), QStringLiteral("ID_COMPANY, COMPANY_NAME, ADRES, CITY, ROD_DEYATEL, URL_COMPANY, "
                                                      "DOP_INF, INFORM_IN_COMPANY, COUNTRY_COMPANY, FORM_SOBST_COMPANY, REGION, "
                                                      "ID_MANAGER, ID_VID_COMPANY, ID_LIST_STATUS_COMPANY, ID_CATEGORY, "
                                                      "YUR_FIZ, INN, MANAGER_NAME_CREATER_COMPANY, TRASH"));
        add(QStringLiteral("dbo.list_contact_man"),
            QStringLiteral("ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, DISCRIPTION_CONTACT_MAN, TRASH"));
        add(QStringLiteral("dbo.list_telephones"), QStringLiteral("ID_COMPANY, TELEPHONE, ID_CONTACT_MAN, ISMAIN"));
        add(QStringLiteral("dbo.list_email_client"), QStringLiteral("EMAIL, ID_COMPANY, ID_CONTACT_MAN"));
        add(QStringLiteral("dbo.list_requis_company"),
            QStringLiteral("ID_COMPANY, FULL_NAME, KR_NAME, INN, KPP, BANK_NAME, RS, KS, BIK, USE_DEFAULT"));
        // The target must be one of Targets: an unknown name gives index -1, which valueOf cannot
        // use.
        const auto v = [&](int r, const char* target) { return valueOf(r, int(Targets.indexOf(QLatin1StringView(target)))); };
        for (int r = 1; r <= rows; ++r) {
            // The id, the first ten targets (NAME to REGION) and eight further values make the 19
            // columns listed for dbo.company. Fields are not escaped, which works because the
            // generated texts hold no tabs, line breaks or backslashes.
            QStringList company{QString::number(r)};
            for (int c = 0; c < 10; ++c)
                company << valueOf(r, c);
            company << QStringLiteral("10") << QStringLiteral("1") << QStringLiteral("6") << QStringLiteral("7")
                    << QStringLiteral("1") << v(r, "INN") << QStringLiteral("Иванов Иван") << QStringLiteral("0");
            outs[0]->stream << company.join(u'\t') << '\n';
            for (int n = 1; n <= 3; ++n) {
                // Ids that never meet between rows: row 1 gets 4, 5 and 6, row 2 gets 7, 8 and 9.
                // The phone and the e-mail refer to their person by this id.
                const QString person = QString::number(r * 3 + n);
                // Contact names and descriptions are numbered with an underscore
                // (CONTACT_MAN_NAME_1), phones and e-mails without one (TELEPHONE1).
                const QByteArray suffix = "_" + QByteArray::number(n);
                outs[1]->stream << person << '\t' << r << '\t' << v(r, ("CONTACT_MAN_NAME" + suffix).constData()) << '\t'
                                << v(r, ("DISCRIPTION_CONTACT_MAN" + suffix).constData()) << "\t0\n";
                outs[2]->stream << r << '\t' << v(r, ("TELEPHONE" + QByteArray::number(n)).constData()) << '\t' << person
                                << '\t' << (n == 1 ? "true" : "false") << '\n';
                outs[3]->stream << v(r, ("EMAIL" + QByteArray::number(n)).constData()) << '\t' << r << '\t' << person << '\n';
            }
            outs[4]->stream << r << '\t' << v(r, "FULL_NAME") << '\t' << v(r, "KR_NAME") << '\t' << v(r, "INN") << '\t'
                            << v(r, "KPP2") << '\t' << v(r, "BANK_NAME") << '\t' << v(r, "RS") << '\t' << v(r, "KS") << '\t'
                            << v(r, "BIK") << "\tTrue\n";
        }
        // Counterparties are copied first, before the rows that carry their ids. The files are
        // flushed here and closed at the end of this block, before psql reads them.
        for (const auto& o : outs) {
            o->stream.flush();
            commands << QStringLiteral("\\copy %1 (%2) FROM '%3'").arg(o->table, o->columns, o->file.fileName());
        }
    }
    const bench::PsqlRun copy = bench::runPsql(copyDb, commands);
    // Writing the .tsv files is not counted, only reading the workbook and running psql.
    const double baselineMs = readMs + copy.ms;

    // the import
    const long peakBefore = peakKb();
    // The key comes from the session logged in as manager 10 and is fetched before the clock
    // starts.
    const QString key = testdb::scalar(&main, QStringLiteral("SELECT dbo.ISSUE_SESSION_HANDOVER()")).toString();
    // Stays false, so the run is never cancelled.
    std::atomic<bool> cancel{false};
    t.restart();
    const imports::TImportOutcome outcome = imports::RunCounterpartyImport(main.settings(), key, settings, cancel, nullptr);
    const double importMs = bench::ms(t);
    const long peakAfter = peakKb();
    // A message alone also stops the bench, since the time of an import that reported something
    // would not be comparable.
    if (!outcome.Failure.isEmpty() || !outcome.Messages.isEmpty())
        qFatal("the import failed: %s %s", qPrintable(outcome.Failure), qPrintable(outcome.Messages.value(0)));
    // Each sheet row must have become one counterparty. The check comes before the single calls
    // below, which work on the same database.
    const int stored = testdb::scalarAsOwner(db.database, QStringLiteral("SELECT count(*) FROM COMPANY")).toInt();
    if (stored != rows)
        qFatal("%d counterparties stored, %d expected", stored, rows);

    // one procedure call per row, over a sample of the rows
    const int sample = std::min(rows, 2000);
    ado::Query call(&main);
    call.setSql(QStringLiteral("SELECT dbo.INSERT_DATA_FROM_EXCEL(jsonb_populate_record("
                               "NULL::dbo.COUNTERPARTY_IMPORT_ROW, CAST(:ROW AS jsonb)))"));
    t.restart();
    for (int r = 1; r <= sample; ++r) {
        QJsonObject row{{QStringLiteral("id_manager"), 10}, {QStringLiteral("id_vid_company"), 1},
                        {QStringLiteral("id_list_status_company"), 6}, {QStringLiteral("id_category"), 7},
                        {QStringLiteral("yur_fiz"), 1}, {QStringLiteral("dup"), 0}};
        // jsonb_populate_record matches keys to column names exactly, and unquoted PostgreSQL
        // names are lower case, hence toLower. A key that matches no column is ignored without an
        // error.
        for (int c = 0; c < Targets.size(); ++c)
            row.insert(Targets.at(c).toLower(), valueOf(r, c));
        call.close();
        call.paramByName(QStringLiteral("ROW")).setValue(QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)));
        call.open();
    }
    // Building the JSON is part of this time.
    const double perCallMs = bench::ms(t) / sample;
    const double perRowMs = importMs / rows;

    std::printf("rows %d, columns %d, cells read %lld characters\n", rows, int(Targets.size()), cells);
    std::printf("reader's pass %.0f ms, psql \\copy %.0f ms, baseline %.0f ms\n", readMs, copy.ms, baselineMs);
    std::printf("import from the run to the commit %.0f ms (%.3f ms a row)\n", importMs, perRowMs);
    std::printf("one procedure call per row %.3f ms a row (%d rows)\n", perCallMs, sample);
    std::printf("peak memory before the import %ld kB, after %ld kB\n", peakBefore, peakAfter);
    bool ok = bench::verdict("import against the reader's pass plus psql \\copy", importMs / baselineMs, 2.0);
    // Turned over so that smaller is better, as in the other verdicts: 0.2 ms a row against 5 ms a
    // call gives 0.04, under the limit of 0.05, which means 25 times quicker.
    ok = bench::verdict("per row: bulk against one call per row, inverted", perRowMs / perCallMs, 1.0 / 20.0) && ok;
    // The readings are in kB, so 64 MB is 64 × 1024: growth of 32768 kB gives 0.5.
    ok = bench::verdict("memory the run adds against 64 MB", double(peakAfter - peakBefore) / (64.0 * 1024.0), 1.0) && ok;
    return ok ? 0 : 1;
}
