// A stock document of 2,000 lines printed through its type's template (the header,
// a table of the lines with a repeated header, the amount in words, the page count in
// words) by the print window, prepared and exported to PDF, against the same lines
// written as one plain rich-text table painted page by page into QPdfWriter, in the
// same run: limit 2x. Every figure is the median of three runs, each in a child
// process of its own; the lines are read before the clock starts for the plain table,
// and by the report itself (as when a user prints) for the print window.
#include "BenchSupport.h"
#include "CoreFixtures.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_StockDocCard.h"
#include "Tfrm_StockDocCardReport.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "report/Document.h"
#include "report/Export.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Sets how many lines the INSERT generates. The verdict's label spells the number out in text and
// has to be changed along with it.
constexpr int Lines = 2000;

// The names in brackets must match the data sets and fields the print window offers. Margins of 10
// mm leave 190 x 277 mm of the A4 sheet, the same area the plain table is laid out in, and the
// line table has the same four columns.
const char* kTemplate = R"(<p>[#report 1 A4 portrait 10 10 10 10]</p>
<p>[#pageheader]</p><p>Расходная накладная № [DataSet_StockDoc."NUM_DOC"], лист [Page] из [TotalPages#]</p><p>[#end]</p>
<p><b>Расходная накладная № [DataSet_StockDoc."NUM_DOC"]</b> от [DataSet_StockDoc."DATE_DOC" | dd.MM.yyyy]</p>
<p>Покупатель: [DataSet_StockDoc."COMPANY_NAME"]</p>
<table border="1" cellspacing="0" cellpadding="2" width="100%">
<tr><td>№</td><td>Товар</td><td>Кол-во</td><td>Цена</td></tr>
<tr><td>[#row DatasetListTovarDoc][Line]</td><td>[DatasetListTovarDoc."PRIM_TOVAR"]</td><td>[DatasetListTovarDoc."QNT" | %g]</td><td>[DatasetListTovarDoc."PRICE1_NOT_D" | money]</td></tr>
</table>
<p>Всего: [DataSetDataSummaValuta."SUMMA_DOC" | money] ([PROPIS_SUMM(DataSetDataSummaValuta."SUMMA_DOC", 1)])</p>
<p>Листов: [PROPIS_PAGE(0)]</p>)";

using bench::median;
using bench::ms;

// Builds the HTML, lays it out and paints it, all on the caller's clock. It reads fields 0, 1 and
// 2 by position as name, quantity and price, so the SELECT in child must keep that order.
std::unique_ptr<report::Document> plainTable(ado::DataSet& ds, const QString& path, int* pages)
{
    // The header sits in thead, which QTextDocument repeats on each page the table runs over,
    // matching the repeated header on the report's side.
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                                  "<thead><tr><td>№</td><td>Товар</td><td>Кол-во</td><td>Цена</td></tr></thead>");
    for (int r = 0; ds.hasRecord(r); ++r)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(r + 1)
                    .arg(ds.value(r, 0).toString().toHtmlEscaped())
                    .arg(ds.value(r, 1).value<ado::Decimal>().toString())
                    .arg(ds.value(r, 2).value<ado::Decimal>().toString());
    html += QLatin1String("</table>");
    auto doc = std::make_unique<report::Document>();
    doc->setHtml(html);
    const QSizeF page(report::mmToPx(190), report::mmToPx(277));
    // Splits the document into pages; without a page size it would be one endless page and the
    // count below would be 1.
    doc->setPageSize(page);
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&pdf);
    // Turns the layout's units into the writer's dots, so the layout itself can stay at the
    // report's resolution.
    const double scale = pdf.resolution() / report::kDpi;
    *pages = doc->pageCount();
    for (int i = 0; i < *pages; ++i) {
        if (i > 0)
            pdf.newPage();
        // Saved and restored around each page, otherwise the scaling and shifting would add up
        // from one page to the next.
        p.save();
        p.scale(scale, scale);
        // Shifts the document up by the pages already painted. For i = 2 the offset is 10 - 2 *
        // 277 = -544 mm, so the strip from 554 to 831 mm lands at 10 to 287 mm on the paper.
        p.translate(report::mmToPx(10), report::mmToPx(10) - i * page.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        // Given in document coordinates; the layout uses it to pass over content outside this page
        // instead of drawing the whole table for each one.
        ctx.clip = QRectF(0, i * page.height(), page.width(), page.height());
        doc->documentLayout()->draw(&p, ctx);
        p.restore();
    }
    // Finishes the PDF before returning, so that writing its end is timed too.
    p.end();
    return doc;
}

// one measure in this process: prints "<ms> <pages>"
int child(const QString& what)
{
    ado::ConnectionSettings db = testdb::programSettings();
    // The parent creates and fills the database and hands its name down through the environment; a
    // child only connects to it.
    db.database = qEnvironmentVariable("BENCH_STOCKPRINT_DB");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    int pages = 0;
    double took = 0;
    if (what == QLatin1String("plain")) {
        ado::Connection c;
        c.setSettings(db);
        c.open();
        ado::Query q(&c);
        q.setSql(QStringLiteral("SELECT PRIM_TOVAR, QNT, PRICE1_NOT_D FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC = 1 "
                                "ORDER BY ID_LIST_STOCK_DOC_TOVAR"));
        q.open();
        QElapsedTimer t;
        t.start();
        // Holds the document until the clock has been read; dropping the result here would put the
        // cost of freeing it into the time.
        auto doc = plainTable(q, path, &pages);
        took = ms(t);
    } else {
        // The global data module and its open connection have to be there before the window is
        // built and loads its data.
        testcore::createGlobalDataModule();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        auto w = std::make_unique<Tfrm_StockDocCardReport>(nullptr);
        ado::Query* card = w->StockDocCard->ADOQueryStockDoc;
        // Points the card's query straight at document 1, the only one in the database, before the
        // report data is loaded.
        card->setSql(QStringLiteral("SELECT * FROM LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = 1"));
        card->open();
        // Runs before the clock starts, so the time covers preparing and exporting. A failure ends
        // the child with 1, which measure turns into an exception.
        if (!w->LoadStockDocReportData())
            return 1;
        QElapsedTimer t;
        t.start();
        if (!w->frxReportStockDoc->prepareReport())
            return 1;
        report::exportPrepared(*w->frxReportStockDoc->prepared(), path,
                               report::defaultExportOptions(report::ExportFormat::Pdf));
        took = ms(t);
        pages = w->frxReportStockDoc->preparedPageCount();
    }
    std::printf("%.1f %d\n", took, pages);
    // _Exit does not flush stdio, and output to a pipe is buffered, so without this the parent
    // would read an empty answer and take it for 0 ms.
    std::fflush(stdout);
    std::_Exit(0);   // the data module's teardown is not measured and not needed
}

// Starts this same program three times, one run after another, and returns the median time. The
// page count is that of the last run.
double measure(const QString& what, int* pages)
{
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        // Lets the child's error output through to the console, while its standard output stays
        // captured for parsing.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), what});
        // Waits up to ten minutes. A child that does not start, runs out of time or exits with
        // another code than 0 stops the whole benchmark, so no median is made from fewer than
        // three runs.
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            throw std::runtime_error("a measuring child failed");
        // An answer such as "812.4 57" and a line end splits at the space into 812.4 ms and 57
        // pages; the line end stays with the second part and is trimmed off.
        const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
        runs.push_back(out.value(0).toDouble());
        *pages = out.value(1).trimmed().toInt();
    }
    return median(runs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        // The program plays both parts: with --child and a side's name it makes one measure,
        // otherwise it prepares the data and starts the children.
        const QStringList args = app.arguments();
        if (args.size() == 3 && args[1] == QLatin1String("--child"))
            return child(args[2]);

        // the type's template
        QTemporaryDir dir;
        // This path is stored as the document type's DIR_REPORT, which is how it reaches the
        // children. The directory belongs to the try block, so it outlasts both measures.
        const QString file = dir.filePath(QStringLiteral("waybill.tdr"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the template");
        f.write(kTemplate);
        // Closed before any child starts, so the template is fully written when it is read.
        f.close();
        const ado::ConnectionSettings db = testdb::freshDatabase();
        // arg fills the lowest marker first, so the line count goes to %1 and the path to %2,
        // although %2 comes earlier in the text. The SQL's own % signs are followed by a space and
        // are left alone. Line g = 17, for example, gets quantity 1 and price 17.50.
        testdb::execAsOwner(db.database, QStringLiteral(
            "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'ООО «Ромашка»');"
            "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, DIR_REPORT) "
            "VALUES (1, 'Расходная накладная', 2, '%2');"
            "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK_DOC_TYPE, ID_COMPANY, NUM_DOC, DATE_DOC, ID_CURRENCY) "
            "VALUES (1, 1, 1, 'Р-2000', '2026-05-10', 1);"
            "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, PRIM_TOVAR, QNT, PRICE1_NOT_D) "
            "SELECT 1, 'Товар номер ' || g, g % 17 + 1, (g % 1000) + 0.5 FROM generate_series(1, %1) g;")
                                               .arg(Lines)
                                               .arg(file));
        // Set before the first measure, because a child takes over the environment as it is when
        // it starts.
        qputenv("BENCH_STOCKPRINT_DB", db.database.toUtf8());

        int pagesEngine = 0, pagesPlain = 0;
        const double engine = measure(QStringLiteral("engine"), &pagesEngine);
        const double plain = measure(QStringLiteral("plain"), &pagesPlain);
        std::printf("%d lines: print window %.0f ms (%d pages), plain rich-text table %.0f ms (%d pages)\n", Lines, engine,
                    pagesEngine, plain, pagesPlain);
        return bench::verdict("2,000-line stock document prepared and exported to PDF / plain rich-text table",
                              engine / plain, 2.0)
            ? 0
            : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stockdocprint: %s\n", e.what());
        // Keeps a run that failed apart from one that finished over the limit, which returns 1.
        return 2;
    }
}
