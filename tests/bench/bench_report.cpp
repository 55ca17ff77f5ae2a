// The report engine at scale: 10,000 detail rows of a PostgreSQL query prepared
// through a template (title, page header and footer with page numbers, a table with
// a repeated header, a running number, money and a total) and exported to PDF,
//  1. against the same rows written as one plain rich-text table (an HTML table laid
//     out by QTextDocument) painted page by page into QPdfWriter, in the same run:
//     limit 2x;
//  2. against the same template over 1,000 of the rows: limit 12x.
// Every figure is the median of three runs, each in a child process of its own (a
// long-lived process carries the allocator's and the font caches' state from one
// measure into the next); the query is open before the clock starts.
#include "BenchSupport.h"
#include "TestDatabase.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "report/Document.h"
#include "report/Export.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* kTemplate = R"(<p>[#report 1 A4 portrait 10 10 10 10]</p>
<p>[#pageheader]</p><p>Отгрузки за период, лист [Page] из [TotalPages#]</p><p>[#end]</p>
<p>[#pagefooter]</p><p align="right">Сформировано [Date]</p><p>[#end]</p>
<p><b>Реестр отгрузок</b></p>
<table border="1" cellspacing="0" cellpadding="2" width="100%">
<tr><td>№</td><td>Наименование</td><td>Кол-во</td><td>Цена</td><td>Сумма</td></tr>
<tr><td>[#row D][Line]</td><td>[D."NAME"]</td><td>[D."QTY"]</td><td>[D."PRICE" | money]</td><td>[D."SUMMA" | money]</td></tr>
<tr><td></td><td>Итого</td><td></td><td></td><td>[Sum(D."SUMMA") | money]</td></tr>
</table>)";

using bench::median;
using bench::ms;

// the same rows as one plain rich-text table, painted into QPdfWriter page by page;
// the document is handed back, so that freeing it is not timed
std::unique_ptr<report::Document> plainTable(ado::DataSet& ds, const QString& path, int* pages)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                                  "<thead><tr><td>№</td><td>Наименование</td><td>Кол-во</td><td>Цена</td><td>Сумма</td></tr></thead>");
    for (int r = 0; ds.hasRecord(r); ++r) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(r + 1)
                    .arg(ds.value(r, 1).toString().toHtmlEscaped())
                    .arg(ds.value(r, 2).toString())
                    .arg(ds.value(r, 3).value<ado::Decimal>().toString())
                    .arg(ds.value(r, 4).value<ado::Decimal>().toString());
    }
    html += QLatin1String("</table>");
    auto doc = std::make_unique<report::Document>();
    doc->setHtml(html);
    const QSizeF page(report::mmToPx(190), report::mmToPx(277));
    doc->setPageSize(page);
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&pdf);
    const double scale = pdf.resolution() / report::kDpi;
    *pages = doc->pageCount();
    for (int i = 0; i < *pages; ++i) {
        if (i > 0)
            pdf.newPage();
        p.save();
        p.scale(scale, scale);
        p.translate(report::mmToPx(10), report::mmToPx(10) - i * page.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, i * page.height(), page.width(), page.height());
        doc->documentLayout()->draw(&p, ctx);
        p.restore();
    }
    p.end();
    return doc;
}

// one measure in this process: prints "<ms> <pages>"
int child(const QString& what, int rows)
{
    ado::ConnectionSettings db = testdb::programSettings();
    db.database = qEnvironmentVariable("BENCH_REPORT_DB");
    ado::Connection c;
    c.setSettings(db);
    c.open();
    ado::Query q(&c);
    q.setSql(QStringLiteral("SELECT ID, NAME, QTY, PRICE, SUMMA FROM BENCH_LINES WHERE ID <= %1 ORDER BY ID").arg(rows));
    q.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    int pages = 0;
    double took = 0;
    if (what == QLatin1String("plain")) {
        QElapsedTimer t;
        t.start();
        auto doc = plainTable(q, path, &pages);
        took = ms(t);
    } else {
        report::Report r;
        r.addDataSet(QStringLiteral("D"), &q);
        r.loadFromText(QString::fromUtf8(kTemplate), QStringLiteral("bench.tdr"));
        QElapsedTimer t;
        t.start();
        if (!r.prepareReport())
            return 1;
        report::exportPrepared(*r.prepared(), path, report::defaultExportOptions(report::ExportFormat::Pdf));
        took = ms(t);
        pages = r.preparedPageCount();
    }
    std::printf("%.1f %d\n", took, pages);
    return 0;
}

// the median of three children
double measure(const QString& what, int rows, int* pages)
{
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), what, QString::number(rows)});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            throw std::runtime_error("a measuring child failed");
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
        const QStringList args = app.arguments();
        if (args.size() == 4 && args[1] == QLatin1String("--child"))
            return child(args[2], args[3].toInt());

        const ado::ConnectionSettings db = testdb::freshDatabase();
        testdb::execAsOwner(db.database, QStringLiteral(
            "CREATE TABLE dbo.BENCH_LINES (ID int PRIMARY KEY, NAME citext, QTY int, PRICE numeric(12,2), SUMMA numeric(14,2));"
            "INSERT INTO dbo.BENCH_LINES SELECT g, 'Товар номер ' || g, g % 17 + 1, (g % 1000) + 0.5, "
            "((g % 17 + 1) * ((g % 1000) + 0.5))::numeric(14,2) FROM generate_series(1, 10000) g;"));
        qputenv("BENCH_REPORT_DB", db.database.toUtf8());

        int pages10k = 0, pagesPlain = 0, pages1k = 0;
        const double engine10k = measure(QStringLiteral("engine"), 10000, &pages10k);
        const double plain10k = measure(QStringLiteral("plain"), 10000, &pagesPlain);
        const double engine1k = measure(QStringLiteral("engine"), 1000, &pages1k);
        const double ratioPlain = engine10k / plain10k;
        const double ratioScale = engine10k / engine1k;
        std::printf("10,000 rows: engine %.0f ms (%d pages), plain rich-text table %.0f ms (%d pages)\n",
                    engine10k, pages10k, plain10k, pagesPlain);
        std::printf("1,000 rows: engine %.0f ms (%d pages)\n", engine1k, pages1k);
        const bool plainOk = bench::verdict("10,000 rows prepared and exported to PDF / plain rich-text table", ratioPlain, 2.0);
        const bool scaleOk = bench::verdict("10,000 rows / 1,000 rows", ratioScale, 12.0);
        return plainOk && scaleOk ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 2;
    }
}
