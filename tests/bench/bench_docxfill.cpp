// A print fill of a .docx template as the document printing does it, against a plain
// open and save of the same template: 50-page templates (made by the tests' python-docx
// script) with 131 distinct tags, once on every seventh line and once on every line, and
// a goods table grown to 1,000 and to 10,000 rows.
// Aims: the 1,000-row fill within 3x the plain open and save; 10,000 rows within 12x
// the 1,000-row fill.
#include "office/DocxDocument.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// the processor time of the best of several runs: the machine may be busy with others
double bestOf(int times, const std::function<void()>& work)
{
    double best = 1e18;
    for (int i = 0; i < times; ++i) {
        const double start = cpuMs();
        work();
        best = std::min(best, cpuMs() - start);
    }
    return best;
}

void fill(const QString& templatePath, const QString& out, int lines)
{
    office::DocxDocument doc = office::DocxDocument::open(templatePath);
    for (int i = 1; i <= 131; ++i)
        doc.replaceAll(QStringLiteral("<TAG%1>").arg(i, 3, 10, QLatin1Char('0')),
                       QStringLiteral("значение %1 & <текст>").arg(i));
    for (int k = 0; k < doc.tableCount(); ++k) {
        office::DocxTable t = doc.table(k);
        if (t.rowCount() < 2 || t.cellText(1, 0).trimmed() != u"<LIST_TOVAR>")
            continue;
        for (int i = 1; i < lines; ++i)
            t.insertRowAfter(i);
        for (int r = 0; r < lines; ++r) {
            t.setCellText(1 + r, 0, QStringLiteral("Товар номер %1").arg(r + 1));
            t.setCellText(1 + r, 1, QStringLiteral("шт."));
            t.setCellText(1 + r, 2, QString::number(r % 17 + 1));
            t.setCellText(1 + r, 3, QStringLiteral("1 250,00"));
            t.setCellText(1 + r, 4, QStringLiteral("%1,00").arg((r % 17 + 1) * 1250));
        }
    }
    doc.save(out);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    QProcess make;
    make.start(python, {QStringLiteral(TAVRIN_SOURCE_DIR "/tests/office/fixtures/docx_fixtures.py"),
                        QStringLiteral("bench"), dir.path()});
    if (!make.waitForFinished(300000) || make.exitCode() != 0) {
        std::fprintf(stderr, "the bench template was not made: %s\n", make.readAllStandardError().constData());
        return 1;
    }
    for (const auto& [file, places] : {std::pair{"bench.docx", "about 260 places"}, std::pair{"bench_dense.docx", "1,800 places"}}) {
        const QString tpl = QDir(dir.path()).filePath(QString::fromLatin1(file));
        const QString out = QDir(dir.path()).filePath(QStringLiteral("out.docx"));
        const double plain = bestOf(9, [&] { office::DocxDocument::open(tpl).save(out); });
        const double rows1k = bestOf(7, [&] { fill(tpl, out, 1000); });
        const double rows10k = bestOf(3, [&] { fill(tpl, out, 10000); });
        std::printf("%s: %lld bytes, 50 pages, 131 tags in %s; processor time, best of several runs\n", file,
                    qlonglong(QFileInfo(tpl).size()), places);
        std::printf("  plain open and save:            %8.1f ms\n", plain);
        std::printf("  fill, 131 tags + 1,000 rows:    %8.1f ms  (%.2fx plain; aim within 3x: %s)\n", rows1k,
                    rows1k / plain, rows1k <= 3 * plain ? "yes" : "NO");
        std::printf("  fill, 131 tags + 10,000 rows:   %8.1f ms  (%.2fx the 1,000-row fill; aim within 12x: %s)\n",
                    rows10k, rows10k / rows1k, rows10k <= 12 * rows1k ? "yes" : "NO");
    }
    return 0;
}
