// The export filters, each read back from what it wrote: workbook cells, their kinds
// and page breaks; the RTF through unrtf; the exact bytes of the CSV; the HTML page
// and its folder of pictures; the text rules (no frames, empty lines or empty
// columns) and the dot-matrix text; a picture per page. Then the dialogs around an
// export, targets that cannot be written, printing through QPrinter to PDF, and the
// e-mail entry point.
#include "ReportFixtures.h"
#include "report/Export.h"
#include "xlsx/WorkbookReader.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QTemporaryDir>
#include <zip.h>

using namespace reportfx;

namespace {

// A path that cannot be opened gives empty bytes, the same as an empty file, so a comparison with
// expected content fails on it instead of crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives back only the standard output, read as UTF-8; the exit code and the error output are not
// looked at. The last argument is treated as the input file when such a file exists.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    // unrtf writes the pictures it meets into its working folder: keep them beside the file
    if (!args.isEmpty() && QFileInfo(args.last()).isFile())
        p.setWorkingDirectory(QFileInfo(args.last()).absolutePath());
    p.start(program, args);
    // The wait is at most 60 seconds. It also returns false when the program could not be started,
    // so a tool that is not installed gives an empty string.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// a part of a workbook package
QByteArray zipPart(const QString& file, const char* part)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray data;
    zip_stat_t st;
    // The size reported here is the uncompressed one, so the buffer is sized once and filled by a
    // single read. A part that is not in the package leaves the result empty.
    if (zip_stat(z, part, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, part, 0);
        data.resize(qsizetype(st.size));
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    // Closes the archive without writing anything back; it was opened only for reading.
    zip_discard(z);
    return data;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first, and calls a
// _data slot before the test of the same name. The tests share one prepared report and one
// temporary folder, so each writes under file names of its own.
class TestReportExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void workbook();
    void rtf();
    void csvBytes();
    void htmlFolder();
    void textRules();
    void dotMatrix();
    void picturesPerPage_data();
    void picturesPerPage();
    void pageRangeAndPdfOptions();
    void dialogsAroundAnExport();
    void unwritableTargets_data();
    void unwritableTargets();
    void cancelledExportKeepsTheOldFile();
    void printingToPdf();
    void mailEntryPoint();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    // Declared before m_report and so destroyed after it: the report is given the data sets of
    // this fixture through get().
    Fixture m_db;
    report::Report m_report;
    std::shared_ptr<const report::PreparedReport> m_p;
};

// When a check fails here Qt Test skips the remaining tests, which is why they can dereference m_p
// without looking.
void TestReportExport::initTestCase()
{
    m_db.create(QStringLiteral("ID, NAME, CODE"));
    m_report.addDataSet(QStringLiteral("C"), m_db.clients.get());
    // The master link limits the orders to the current client, so the table inside the client band
    // lists that client's rows only.
    m_report.addDataSet(QStringLiteral("O"), m_db.orders.get())->setMaster(m_db.clients.get());
    // three pages: a client each (the second without orders); a table with an empty column
    m_report.loadFromText(tdr(QStringLiteral(
        "<p>[#pageheader]</p><p>Заказы — стр. [Page]</p><p>[#end]</p>"
        "<p>[#pagefooter]</p><p>Всего страниц: [TotalPages#]</p><p>[#end]</p>"
        "<p>[#each C newpage]</p>"
        "<p>%1 Клиент [C.\"NAME\"]; код \"[C.\"CODE\"]\"</p>"
        "<table border=\"1\" cellspacing=\"0\"><tr><td>Товар</td><td></td><td>Кол-во</td><td>Сумма</td><td>Дата</td></tr>"
        "<tr><td>[#row O][O.\"ITEM\"]</td><td></td><td>[O.\"QTY\"]</td><td>[O.\"SUMMA\"]</td><td>[O.\"MADE\" | dd.MM.yyyy]</td></tr></table>"
        "<p>[#end]</p>").arg(embeddedPicture(30, 12, QColor(0, 140, 70)))),
                          QStringLiteral("export.tdr"));
    QVERIFY(m_report.prepareReport());
    m_p = m_report.prepared();
    // Other tests count on three pages: two breaks in the workbook and the RTF, three form feeds,
    // three pictures.
    QCOMPARE(m_p->pageCount(), 3);
}

// Cells are addressed by row and column from zero. Row 0 is the first client, 1 the table heading,
// 2 to 4 its orders, 5 the second client and 6 the third. Page headers and footers do not reach
// the sheet, and a client without orders leaves no table heading either.
void TestReportExport::workbook()
{
    report::ExportOptions o = report::defaultExportOptions(report::ExportFormat::Xlsx);
    QCOMPARE(report::exportPrepared(*m_p, path(QStringLiteral("r.xlsx")), o), QStringList{path(QStringLiteral("r.xlsx"))});
    xlsx::WorkbookReader reader(path(QStringLiteral("r.xlsx")));
    QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("Отчет")});
    const xlsx::SheetData sheet = reader.readSheet(0);
    using T = xlsx::Cell::Type;
    QCOMPARE(sheet.cell(0, 0).type, T::Text);
    QCOMPARE(sheet.value(0, 0).toString(), QStringLiteral("Клиент ООО «Ромашка»; код \"RM-0001\""));
    QCOMPARE(sheet.value(1, 0).toString(), QStringLiteral("Товар"));
    QCOMPARE(sheet.cell(1, 1).type, T::Empty);
    QCOMPARE(sheet.value(2, 0).toString(), QStringLiteral("Бумага А4"));
    QCOMPARE(sheet.cell(2, 2).type, T::Number);     // numbers as numbers
    QCOMPARE(sheet.cell(2, 2).text, QStringLiteral("10"));
    QCOMPARE(sheet.cell(3, 3).type, T::Number);
    // Compared as a decimal with two places, so no binary rounding can enter the check.
    QCOMPARE(sheet.cell(3, 3).decimal()->toString(2), QStringLiteral("841.00"));
    QCOMPARE(sheet.cell(2, 4).type, T::DateTime);    // a date stays a date
    // The template prints this field as dd.MM.yyyy, yet the time 10:30 is still in the cell: the
    // workbook receives the value, not the printed text.
    QCOMPARE(sheet.value(2, 4).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    QCOMPARE(sheet.cell(4, 4).type, T::Empty);       // null
    // the page breaks are where the pages begin: the second and third client
    QCOMPARE(sheet.value(5, 0).toString(), QStringLiteral("Клиент ИП Петров; код \"PT-0002\""));
    QCOMPARE(sheet.value(6, 0).toString(), QStringLiteral("Клиент АО «Вектор»; код \"VK-0003\""));
    const QByteArray xml = zipPart(path(QStringLiteral("r.xlsx")), "xl/worksheets/sheet1.xml");
    // A brk id counts rows from one and names the last row above the break. Five rows (0 to 4)
    // come before the second client, so its break has id 5; that client takes a single row, so the
    // next has id 6.
    QVERIFY2(xml.contains("<rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"5\"") && xml.contains("<brk id=\"6\""),
             xml.right(400).constData());
}

void TestReportExport::rtf()
{
    report::exportPrepared(*m_p, path(QStringLiteral("r.rtf")), report::defaultExportOptions(report::ExportFormat::Rtf));
    const QByteArray raw = readAll(path(QStringLiteral("r.rtf")));
    QVERIFY(raw.startsWith("{\\rtf1"));
    QVERIFY(raw.contains("\\pngblip"));                 // pictures as PNG
    // The break stands between pages, so three pages give two. The line feed in the pattern keeps
    // longer control words that begin the same way, such as \pagebb, out of the count.
    QCOMPARE(raw.count("\\page\n"), 2);
    // unrtf's plain-text output drops every character beyond ASCII; its HTML keeps them
    QTextDocument read;
    read.setHtml(run(QStringLiteral("unrtf"), {QStringLiteral("--html"), path(QStringLiteral("r.rtf"))}));
    // Plain text from QTextDocument has one line per paragraph, which gives the list that is
    // searched in order.
    const QStringList lines = read.toPlainText().split(QLatin1Char('\n'));
    QString missing;
    // Unlike the workbook, the RTF keeps page headers and footers. The sequence goes header, body,
    // footer for the first page and then on to the next, so text that landed on the wrong page
    // fails.
    QVERIFY2(inOrder(lines, {QStringLiteral("Заказы — стр. 1"), QStringLiteral("Клиент ООО «Ромашка»; код \"RM-0001\""),
                             QStringLiteral("Товар"), QStringLiteral("Бумага А4"), QStringLiteral("2500,00"),
                             QStringLiteral("Всего страниц: 3"), QStringLiteral("Заказы — стр. 2"), QStringLiteral("ИП Петров"),
                             QStringLiteral("Заказы — стр. 3"), QStringLiteral("Карандаш"), QStringLiteral("Всего страниц: 3")},
                     &missing),
             qPrintable(missing + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))));
}

// A field is quoted only when it holds the separator or a quote, and inner quotes are doubled: the
// client line has both. The empty column stays as two separators in a row, and a null date leaves
// a closing separator. Numbers and dates appear as printed. Comparing bytes also pins the CRLF
// line ends and UTF-8 with no byte order mark.
void TestReportExport::csvBytes()
{
    report::exportPrepared(*m_p, path(QStringLiteral("r.csv")), report::defaultExportOptions(report::ExportFormat::Csv));
    const QByteArray expected = QStringLiteral(
        "\"Клиент ООО «Ромашка»; код \"\"RM-0001\"\"\"\r\n"
        "Товар;;Кол-во;Сумма;Дата\r\n"
        "Бумага А4;;10;2500,00;05.03.2024\r\n"
        "Бумага А3;;2;841,00;05.03.2024\r\n"
        "Ручка синяя;;100;1235,00;\r\n"
        "\"Клиент ИП Петров; код \"\"PT-0002\"\"\"\r\n"
        "\"Клиент АО «Вектор»; код \"\"VK-0003\"\"\"\r\n"
        "Товар;;Кол-во;Сумма;Дата\r\n"
        "Ручка красная;;3;0,30;06.03.2024\r\n"
        "Карандаш;;7;35,00;\r\n").toUtf8();
    QCOMPARE(readAll(path(QStringLiteral("r.csv"))), expected);
}

void TestReportExport::htmlFolder()
{
    const QStringList written = report::exportPrepared(*m_p, path(QStringLiteral("r.html")),
                                                       report::defaultExportOptions(report::ExportFormat::Html));
    // The page comes first in the result, then the picture folder, named after the page with
    // _files in place of the suffix.
    QCOMPARE(written, (QStringList{path(QStringLiteral("r.html")), path(QStringLiteral("r_files"))}));
    const QStringList pictures = QDir(path(QStringLiteral("r_files"))).entryList(QDir::Files);
    QCOMPARE(pictures, QStringList{QStringLiteral("img1.png")});   // one logo, written once
    QVERIFY(!QImage(path(QStringLiteral("r_files/img1.png"))).isNull());
    const QString html = QString::fromUtf8(readAll(path(QStringLiteral("r.html"))));
    QCOMPARE(html.count(QStringLiteral("<div class=\"page\">")), 3);
    // All three pages refer to the single picture file, by a path relative to the page.
    QCOMPARE(html.count(QStringLiteral("src=\"r_files/img1.png\"")), 3);
    QVERIFY(html.contains(QStringLiteral("Клиент ООО «Ромашка»; код &quot;RM-0001&quot;")));
    QVERIFY(html.contains(QStringLiteral("Заказы — стр. 3")));
    // written again over itself: no question, the folder replaced
    report::exportPrepared(*m_p, path(QStringLiteral("r.html")), report::defaultExportOptions(report::ExportFormat::Html));
    QCOMPARE(QDir(path(QStringLiteral("r_files"))).entryList(QDir::Files), QStringList{QStringLiteral("img1.png")});
    // The work folder of an export has a name starting with a dot, so the Hidden filter is needed
    // to see one left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".r.html-*")}, QDir::Dirs | QDir::Hidden), QStringList());
}

// Column widths are worked out for each table. On page one the longest item has 11 characters, so
// the next column starts at position 12; on page three it has 13, so it starts at 14. Blanks at
// the end of a line are cut, as the rows without a date show.
void TestReportExport::textRules()
{
    report::exportPrepared(*m_p, path(QStringLiteral("r.txt")), report::defaultExportOptions(report::ExportFormat::Text));
    // no frames, no empty lines, the empty column gone; numbers to the right
    const QString expected = QStringLiteral(
        "Заказы — стр. 1\n"
        "Клиент ООО «Ромашка»; код \"RM-0001\"\n"
        "Товар       Кол-во Сумма   Дата\n"
        "Бумага А4       10 2500,00 05.03.2024\n"
        "Бумага А3        2  841,00 05.03.2024\n"
        "Ручка синяя    100 1235,00\n"
        "Всего страниц: 3\n"
        "Заказы — стр. 2\n"
        "Клиент ИП Петров; код \"PT-0002\"\n"
        "Всего страниц: 3\n"
        "Заказы — стр. 3\n"
        "Клиент АО «Вектор»; код \"VK-0003\"\n"
        "Товар         Кол-во Сумма Дата\n"
        "Ручка красная      3  0,30 06.03.2024\n"
        "Карандаш           7 35,00\n"
        "Всего страниц: 3\n");
    QCOMPARE(QString::fromUtf8(readAll(path(QStringLiteral("r.txt")))), expected);
    report::ExportOptions bare = report::defaultExportOptions(report::ExportFormat::Text);
    bare.pageHeaders = false;
    report::exportPrepared(*m_p, path(QStringLiteral("bare.txt")), bare);
    // The word occurs only in the page header of the template, so its absence shows that the
    // header was left out.
    QVERIFY(!readAll(path(QStringLiteral("bare.txt"))).contains("Заказы"));
}

void TestReportExport::dotMatrix()
{
    report::ExportOptions o = report::defaultExportOptions(report::ExportFormat::DotMatrix);
    // Narrow enough to force wrapping: the second client's line has 31 characters and is broken at
    // a space into 17 and 13.
    o.lineWidth = 20;
    report::exportPrepared(*m_p, path(QStringLiteral("r.prn")), o);
    const QString text = QString::fromUtf8(readAll(path(QStringLiteral("r.prn"))));
    const QStringList pages = text.split(QLatin1Char('\f'));
    // Splitting at three form feeds gives four parts, the last one empty.
    QCOMPARE(pages.size(), 4);    // a form feed after every page
    QVERIFY(pages.back().isEmpty());
    for (const QString& page : pages.mid(0, 3)) {
        QVERIFY(page.endsWith(QLatin1String("\r\n")));
        for (const QString& line : page.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            QVERIFY2(line.size() <= 20, qPrintable(line));
            // The page was already split at CRLF, so a line feed still found here would be one
            // without its carriage return.
            QVERIFY(!line.contains(QLatin1Char('\n')));
        }
    }
    QVERIFY(pages[1].startsWith(QStringLiteral("Заказы — стр. 2\r\nКлиент ИП Петров;\r\nкод \"PT-0002\"\r\n")));
}

void TestReportExport::picturesPerPage_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("JPEG") << int(report::ExportFormat::Jpeg) << QStringLiteral("jpg") << QByteArray("\xFF\xD8\xFF");
    // The length is given because the marker ends in a zero byte; without it QByteArray would stop
    // there and hold three bytes.
    QTest::newRow("TIFF") << int(report::ExportFormat::Tiff) << QStringLiteral("tif") << QByteArray("II*\0", 4);
}

void TestReportExport::picturesPerPage()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, magic);
    report::ExportOptions o = report::defaultExportOptions(report::ExportFormat(format));
    o.imageDpi = 72;
    const QString target = path(QStringLiteral("pages.") + suffix);
    const QStringList written = report::exportPrepared(*m_p, target, o);
    QCOMPARE(written.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // With several pages the number goes between the base name and the suffix, counted from 1,
        // and the bare target name is not among the results.
        QCOMPARE(written[i], path(QStringLiteral("pages_%1.%2").arg(i + 1).arg(suffix)));
        QVERIFY(readAll(written[i]).startsWith(magic));
        const QImage page(written[i]);
        // 210 by 297 mm at 72 dpi is 595.3 by 841.9 pixels; both sides are rounded up.
        QCOMPARE(page.size(), QSize(596, 842));   // A4 at 72 dpi
    }
    // one page: the name as given
    o.fromPage = o.toPage = 2;
    // The range includes both ends, so 2 to 2 is a single page and needs no number in its name.
    QCOMPARE(report::exportPrepared(*m_p, target, o), QStringList{target});
}

void TestReportExport::pageRangeAndPdfOptions()
{
    report::ExportOptions o = report::defaultExportOptions(report::ExportFormat::Pdf);
    o.fromPage = 2;
    o.toPage = 3;
    o.title = QStringLiteral("Реестр заказов");
    report::exportPrepared(*m_p, path(QStringLiteral("range.pdf")), o);
    const QList<QStringList> pages = pdfPages(path(QStringLiteral("range.pdf")));
    QCOMPARE(pages.size(), 2);
    // Pages keep their numbers from the whole report: the first page of this PDF still says 2.
    QVERIFY(inOrder(pages[0], {QStringLiteral("Заказы — стр. 2"), QStringLiteral("ИП Петров")}));
    // The title goes into the document properties, which pdfinfo prints.
    QVERIFY(run(QStringLiteral("pdfinfo"), {path(QStringLiteral("range.pdf"))}).contains(QStringLiteral("Реестр заказов")));
}

// ScopedDialogs answers in place of the real dialogs: onOptions returns whether the options were
// accepted, saveNames supplies the file names, and messages collects what the user would have been
// told.
void TestReportExport::dialogsAroundAnExport()
{
    ScopedDialogs d;
    // options, then the file dialog: the suffix is added, the file written
    d->onOptions = [](report::ExportOptions& o) {
        o.separator = QStringLiteral(",");
        return true;
    };
    d->saveNames = {path(QStringLiteral("chosen"))};
    QStringList written;
    QVERIFY(report::exportWithDialogs(*m_p, report::defaultExportOptions(report::ExportFormat::Csv), nullptr, &written));
    QCOMPARE(written, QStringList{path(QStringLiteral("chosen.csv"))});
    // With a comma as separator the sum 2500,00 has to be quoted, while under the default
    // semicolon it stands bare.
    QVERIFY(readAll(path(QStringLiteral("chosen.csv"))).contains("Бумага А4,,10,\"2500,00\",05.03.2024"));
    QCOMPARE(d->captions, QStringList{QStringLiteral("Экспорт в CSV")});
    // cancelled options, cancelled file dialog: nothing written, nothing said
    d->onOptions = [](report::ExportOptions&) { return false; };
    QVERIFY(!m_report.exportReport(report::ExportFormat::Pdf));
    d->onOptions = nullptr;
    // Without a callback the options count as accepted, so the export gets as far as the file
    // dialog. The one name supplied above is used up, which counts as cancelling.
    QVERIFY(!m_report.exportReport(report::ExportFormat::Pdf));
    QVERIFY(d->messages.isEmpty());
    // a failure is said, with the file and why
    d->saveNames = {path(QStringLiteral("no/such/folder/r.pdf"))};
    QVERIFY(!m_report.exportReport(report::ExportFormat::Pdf));
    QCOMPARE(d->messages.size(), 1);
    QVERIFY(d->messages[0].contains(QStringLiteral("папка не существует")));
}

void TestReportExport::unwritableTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("why");
    QTest::newRow("no folder") << path(QStringLiteral("missing/r.pdf")) << QStringLiteral("папка не существует");
    QTest::newRow("a folder in the way") << path(QStringLiteral("folder.pdf")) << QStringLiteral("на этом месте папка");
    // The folder exists but takes no new files, not even from root, so the row does not depend on
    // who runs the tests.
    QTest::newRow("a system folder") << QStringLiteral("/proc/tavrin_report.pdf") << QStringLiteral("Не удалось записать «/proc/tavrin_report.pdf»");
}

void TestReportExport::unwritableTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, why);
    // Made before the listing is taken, so it is part of the expected state. The inner folder
    // makes it non-empty and lets the last check see that the contents survived. Later rows find
    // it already there, which mkpath accepts.
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.pdf/inside"));
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    try {
        report::exportPrepared(*m_p, target, report::defaultExportOptions(report::ExportFormat::Pdf));
        QFAIL("written");
    } catch (const report::Error& e) {
        QVERIFY2(e.message().contains(why), qPrintable(e.message()));
    }
    // Hidden entries are listed too, so a work folder left by the failed export would show as a
    // difference.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(QFileInfo(path(QStringLiteral("folder.pdf/inside"))).isDir());
}

void TestReportExport::cancelledExportKeepsTheOldFile()
{
    const QString target = path(QStringLiteral("kept.pdf"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closing flushes the bytes to disk before the export and the later read.
    old.close();
    int calls = 0;
    // The callback returns whether to go on. The first call returns true (1 < 2) and the second
    // false (2 < 2), so the export is stopped after it has begun, not before.
    QVERIFY_THROWS_EXCEPTION(report::Cancelled,
                             report::exportPrepared(*m_p, target, report::defaultExportOptions(report::ExportFormat::Pdf),
                                                    [&](int, int) { return ++calls < 2; }));
    // The old content survives because the target is not replaced until an export has succeeded.
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".kept.pdf-*")}, QDir::Dirs | QDir::Hidden), QStringList());
}

void TestReportExport::printingToPdf()
{
    ScopedDialogs d;
    const QString target = path(QStringLiteral("printed.pdf"));
    int offered = 0;
    // Plays the user in the print dialog. The printer arrives with its range already set to the
    // whole report, so toPage is read before the range is changed to 2 to 3. Sending the output to
    // a PDF lets the pages be read back without a printer.
    d->onPrint = [&](QPrinter& printer) {
        offered = printer.toPage();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    };
    QVERIFY(m_report.print());
    QCOMPARE(offered, 3);
    const QList<QStringList> pages = pdfPages(target);
    QCOMPARE(pages.size(), 2);
    QVERIFY(inOrder(pages[0], {QStringLiteral("Заказы — стр. 2"), QStringLiteral("ИП Петров"), QStringLiteral("Всего страниц: 3")}));
    QVERIFY(inOrder(pages[1], {QStringLiteral("Заказы — стр. 3"), QStringLiteral("Карандаш")}));
    // a cancelled print dialog prints nothing
    d->onPrint = nullptr;
    QVERIFY(!m_report.print());
}

void TestReportExport::mailEntryPoint()
{
    ScopedDialogs d;
    // The sender is global to the program, so it is cleared first to start from the state where
    // none is set.
    report::setMailSender(nullptr);
    QVERIFY(!report::sendByMail(*m_p, QStringLiteral("Отчет"), nullptr));
    QCOMPARE(d->messages.size(), 1);   // not set up: said, not silent
    QString sent;
    report::setMailSender([&](const QString& pdf, const QString&, QWidget*) { sent = pdf; });
    QVERIFY(report::sendByMail(*m_p, QStringLiteral("Отчет"), nullptr));
    // The PDF outlives the call that passed it to the sender, so it can be read here; it has to be
    // read before it is removed.
    QCOMPARE(pdfPages(sent).size(), 3);
    QFile::remove(sent);
    // rmdir succeeds only on an empty folder, so the file has to go first.
    QDir().rmdir(QFileInfo(sent).absolutePath());
    // The sender holds a reference to the local variable sent, which ends with this function, so
    // it must not stay registered.
    report::setMailSender(nullptr);
}

// Creates the application object and runs the slots. The moc output is included after it because
// the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestReportExport)
#include "tst_report_export.moc"
