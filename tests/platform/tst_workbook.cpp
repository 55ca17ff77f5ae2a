// The first worksheet of a workbook read as the imports read it: the used area, the
// texts of cells by one rule for .xlsx and .xls, and files that are refused with a
// message before they cost more than their size. Fixtures are written by the test
// (libxlsxwriter, python3-openpyxl, python3-xlwt).
#include "xlsx/Workbook.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>
#include "ZipFixture.h"

namespace {

// a minimal package whose only sheet holds `sheetData` (and `prolog` before the root)
void writeSheetPackage(const QString& fileName, const QByteArray& sheetData, const QByteArray& prolog = QByteArray(),
                       const char* password = nullptr)
{
    // The chain the reader has to follow starts here: the package relationship leads to
    // xl/workbook.xml, whose sheet names r:id "a", and the workbook's own relationships turn "a"
    // into worksheets/sheet1.xml, relative to xl/. Break one link and a test would fail for a
    // reason it does not mean to check.
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray bookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"a\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"a\"/></sheets></workbook>";
    // The package has no shared string table and no styles part, so a text in sheetData must be an
    // inline string. The prolog goes between the XML declaration and the root element, the only
    // place where a DOCTYPE is well formed.
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + prolog
        + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + sheetData
        + "</sheetData></worksheet>";
    writeZip(fileName, {{QStringLiteral("_rels/.rels"), rels},
                        {QStringLiteral("xl/_rels/workbook.xml.rels"), bookRels},
                        {QStringLiteral("xl/workbook.xml"), workbook},
                        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}},
             password);
}

// the system's Python, whose Debian packages write the fixtures
void runPython(const QString& script)
{
    QProcess p;
    p.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
            {QStringLiteral("-c"), script});
    // The limit is one minute. The wait also returns false when the interpreter could not be
    // started. A check that fails here ends only this function, so callers must ask
    // QTest::currentTestFailed() before they use the file.
    QVERIFY(p.waitForFinished(60000));
    // Python's standard error becomes the failure text, so a missing module or a bad expression
    // shows its traceback in the test log.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

// Turns a refusal into a text that can be compared. An empty result means that nothing was thrown,
// so a caller that looks for a part of the message fails on a file that was accepted. Exceptions
// of other types pass through.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const xlsx::Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// The tests share one temporary folder, which is deleted together with the object. Data rows of a
// test may write the same file name again, so each row has to create its fixture before opening
// it.
class TestWorkbook : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The expected texts depend on this default: 1234567.25 has to read as "1234567,25". It is
        // set once, before the data rows run.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // The used area and the captions as the import sees them: an empty header cell,
    // a caption twice, a styled empty cell past the data, a column past CZ, another
    // sheet active when saved, an empty first sheet.
    void usedArea()
    {
        const QString file = path(QStringLiteral("area.xlsx"));
        lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* first = workbook_add_worksheet(wb, "Клиенты");
        lxw_worksheet* second = workbook_add_worksheet(wb, "Другой");
        // libxlsxwriter ignores a blank cell that has no format, so this fill is what makes G12
        // exist in the file at all.
        lxw_format* fill = workbook_add_format(wb);
        format_set_bg_color(fill, LXW_COLOR_YELLOW);
        worksheet_write_string(first, 0, 0, "Наименование", nullptr);
        worksheet_write_string(first, 0, 2, "Телефон", nullptr);
        worksheet_write_string(first, 0, 3, "Телефон", nullptr);
        worksheet_write_string(first, 0, 105, "Далеко", nullptr);   // DB, past CZ
        worksheet_write_number(first, 1, 0, 42, nullptr);
        worksheet_write_blank(first, 11, 6, fill);                   // G12: formatted, no value
        worksheet_write_string(second, 4, 4, "не тот лист", nullptr);
        // The second sheet is the one a user would see on opening the file. The checks below still
        // expect the first sheet in workbook order, so a reader that followed the active tab would
        // fail on the sheet name.
        worksheet_activate(second);
        // Closing writes the file and frees the workbook with its sheets and formats, so the
        // pointers above are dead from here on and wb can take a new workbook below.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const auto book = xlsx::Workbook::open(file);
        QCOMPARE(book->sheetName(), QStringLiteral("Клиенты"));
        // Row and column are counted from 1 and come from different cells: row 12 from the styled
        // blank G12, column 106 from DB1 (D is 4, B is 2, 4 * 26 + 2 = 106). A formatted cell
        // without a value thus widens the used area although it reads as empty.
        QCOMPARE(book->lastCell(), (xlsx::CellRef{12, 106}));
        QCOMPARE(book->cellText(QStringLiteral("A1")), QStringLiteral("Наименование"));
        QVERIFY(book->isCellEmpty(QStringLiteral("B1")));
        QCOMPARE(book->cellText(1, 4), QStringLiteral("Телефон"));
        QCOMPARE(book->cellText(QStringLiteral("DB1")), QStringLiteral("Далеко"));
        QCOMPARE(book->cellText(QStringLiteral("A2")), QStringLiteral("42"));
        QVERIFY(book->isCellEmpty(QStringLiteral("G12")));
        QVERIFY(book->isCellEmpty(QStringLiteral("E5")));   // the other sheet's cell

        const QString empty = path(QStringLiteral("empty.xlsx"));
        wb = workbook_new(QFile::encodeName(empty).constData());
        workbook_add_worksheet(wb, "Пусто");
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        const auto none = xlsx::Workbook::open(empty);
        // An empty sheet still reports A1 as its last cell, the same answer as a sheet with only
        // A1 filled. Only the emptiness of A1 tells the two apart, hence the second check.
        QCOMPARE(none->lastCell(), (xlsx::CellRef{1, 1}));
        QVERIFY(none->isCellEmpty(QStringLiteral("A1")));
    }

    // One text rule: the same cells written to .xlsx (openpyxl) and .xls (xlwt) read
    // back as the same texts, under the Russian locale.
    void textRule_data()
    {
        // The text is pasted into the script as source code, so a string value brings its own
        // Python quotes. The format is pasted between single quotes and must not contain one.
        QTest::addColumn<QString>("value");      // a Python expression
        QTest::addColumn<QString>("format");     // number format, "" none
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "'Ромашка, ООО'" << "" << "Ромашка, ООО";
        QTest::newRow("blanks are a text") << "'   '" << "" << "   ";
        QTest::newRow("integer") << "1234567" << "" << "1234567";
        QTest::newRow("decimal comma, no grouping") << "1234567.25" << "" << "1234567,25";
        // The input has more digits than a double keeps. One digit before the comma and fourteen
        // after it make the fifteen that are expected back.
        QTest::newRow("15 significant digits") << "3.14159265358979323" << "" << "3,14159265358979";
        QTest::newRow("negative") << "-0.5" << "" << "-0,5";
        QTest::newRow("date") << "datetime.datetime(2024, 3, 5)" << "DD.MM.YYYY" << "05.03.2024";
        QTest::newRow("date and time") << "datetime.datetime(2024, 3, 5, 14, 30, 15)" << "DD.MM.YYYY hh:mm:ss"
                                       << "05.03.2024 14:30:15";
        // The number format asks for hh:mm, yet the expected text has no "00:00": the value has no
        // part of a day, and the value decides here, not the format.
        QTest::newRow("midnight gives the date alone") << "datetime.datetime(1999, 12, 31)"
                                                       << "DD.MM.YYYY hh:mm" << "31.12.1999";
        // A time is stored as a fraction of a day, so 0.5 is noon.
        QTest::newRow("time alone") << "0.5" << "hh:mm:ss" << "12:00:00";
    }
    void textRule()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const QString xlsxFile = path(QStringLiteral("rule.xlsx"));
        const QString xlsFile = path(QStringLiteral("rule.xls"));
        // The three-argument form of arg() fills the markers in one pass, so a percent sign inside
        // a value is not taken for another marker. An empty format makes the Python condition
        // false and leaves the cell with its default format.
        runPython(QStringLiteral("import datetime, openpyxl\n"
                                 "wb = openpyxl.Workbook(); ws = wb.active\n"
                                 "ws['A1'] = 'Заголовок'; ws['B2'] = %1\n"
                                 "if '%2': ws['B2'].number_format = '%2'\n"
                                 "wb.save(r'%3')\n")
                      .arg(value, format, xlsxFile));
        if (QTest::currentTestFailed())
            return;
        // The same cells as above in the older format. xlwt counts rows and columns from 0, so (1,
        // 1) is B2, and it takes the number format as part of a style given when the cell is
        // written.
        runPython(QStringLiteral("import datetime, xlwt\n"
                                 "wb = xlwt.Workbook(); ws = wb.add_sheet('Лист1')\n"
                                 "st = xlwt.easyxf(num_format_str='%2') if '%2' else xlwt.Style.default_style\n"
                                 "ws.write(0, 0, 'Заголовок'); ws.write(1, 1, %1, st)\n"
                                 "wb.save(r'%3')\n")
                      .arg(value, format, xlsFile));
        if (QTest::currentTestFailed())
            return;
        // Both files are held to the one expected text, which is how the test proves that the
        // container makes no difference to what an import sees.
        for (const QString& file : {xlsxFile, xlsFile}) {
            const auto book = xlsx::Workbook::open(file);
            QCOMPARE(book->lastCell(), (xlsx::CellRef{2, 2}));
            QCOMPARE(book->cellText(QStringLiteral("A1")), QStringLiteral("Заголовок"));
            QCOMPARE(book->cellText(QStringLiteral("B2")), expected);
        }
    }

    // Booleans read as -1 and 0; an error value has no text: reading it throws, and a
    // row streamed past it is still whole.
    void booleansAndErrors()
    {
        const QString file = path(QStringLiteral("errors.xlsx"));
        // openpyxl stores Python booleans as boolean cells and recognises the strings '#N/A' and
        // '#DIV/0!' as error values, so C1 and D1 are error cells and not texts.
        runPython(QStringLiteral("import openpyxl\n"
                                 "wb = openpyxl.Workbook(); ws = wb.active\n"
                                 "ws['A1'] = True; ws['B1'] = False; ws['C1'] = '#N/A'; ws['D1'] = '#DIV/0!'\n"
                                 "wb.save(r'%1')\n").arg(file));
        if (QTest::currentTestFailed())
            return;
        const auto book = xlsx::Workbook::open(file);
        QCOMPARE(book->cellText(QStringLiteral("A1")), QStringLiteral("-1"));
        QCOMPARE(book->cellText(QStringLiteral("B1")), QStringLiteral("0"));
        for (const QString& address : {QStringLiteral("C1"), QStringLiteral("D1")}) {
            const QString message = messageOf([&] { book->cellText(address); });
            QVERIFY2(message.contains(QStringLiteral("ошибки")), qPrintable(message));
        }
        int rows = 0;
        book->readRows(1, [&](int row, const QList<xlsx::Cell>& cells) {
            ++rows;
            return row == 1 && cells.size() == 4;
        });
        QCOMPARE(rows, 1);
    }

    // Files that are not what they claim, damaged or built to cost more than their size
    // are refused with a message that names the reason; none is read through.
    void hostileFilesRefused_data()
    {
        // The kind selects the branch that builds the file and is also the stem of its name. For
        // "truncated" the expected part is just the file name, so that row asks for a refusal
        // without fixing its wording.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");   // part of the message
        QTest::newRow("renamed text") << "text" << "не является книгой Excel";
        QTest::newRow("empty file") << "nothing" << "не является книгой Excel";
        QTest::newRow("zip bomb") << "bomb" << "сжата в";
        QTest::newRow("too many cells") << "cells" << "больше 1000 ячеек";
        QTest::newRow("cell past XFD") << "xfd" << "lies outside a sheet";
        QTest::newRow("entity") << "entity" << "DTD";
        QTest::newRow("nesting") << "deep" << "вложены глубже";
        QTest::newRow("text past 32767") << "longtext" << "длиннее 32767 знаков";
        QTest::newRow("truncated xlsx") << "truncated" << "truncated.xlsx";
        QTest::newRow("encrypted part") << "zipcrypt" << "зашифрована";
        QTest::newRow("encrypted package") << "cfbcrypt" << "зашифрована";
        QTest::newRow("damaged xls") << "badxls" << "FreeXL";
        QTest::newRow("too many parts") << "parts" << "частей";
    }
    void hostileFilesRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // Only "badxls" ends in xls and gets that extension. "cfbcrypt" keeps .xlsx although its
        // bytes are no zip archive.
        const QString file = path(kind + (kind.endsWith(QLatin1StringView("xls")) ? QStringLiteral(".xls")
                                                                                 : QStringLiteral(".xlsx")));
        // Two kinds lower a limit to keep their fixture small, "cells" and "parts". The others are
        // judged by the default limits.
        xlsx::ReadLimits limits;
        const auto writeRaw = [&](const QByteArray& bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        if (kind == QLatin1StringView("text")) {
            writeRaw("Наименование;Телефон\nРомашка;123\n");
        } else if (kind == QLatin1StringView("nothing")) {
            writeRaw(QByteArray());
        } else if (kind == QLatin1StringView("bomb")) {
            // 64 MB of one character packs to a few dozen kilobytes
            const QByteArray filler(64 << 20, 'A');
            // The filler is also far longer than the 32767 characters a cell may hold, but the
            // expected message speaks of compression, so the ratio has to be noticed before the
            // text is judged.
            writeSheetPackage(file, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + filler + "</t></is></c></row>");
        } else if (kind == QLatin1StringView("cells")) {
            // The sheet below has 200 rows of 10 cells, 2000 in all, twice this limit. The cells
            // carry no references, so they have to be counted as they come and not by their
            // addresses.
            limits.maxCells = 1000;
            QByteArray rows;
            for (int r = 1; r <= 200; ++r) {
                rows += "<row r=\"" + QByteArray::number(r) + "\">";
                for (int c = 0; c < 10; ++c)
                    rows += "<c><v>1</v></c>";
                rows += "</row>";
            }
            writeSheetPackage(file, rows);
        } else if (kind == QLatin1StringView("xfd")) {
            // XFE is column 24 * 676 + 6 * 26 + 5 = 16385, one past XFD, the last column of a
            // sheet.
            writeSheetPackage(file, "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>");
        } else if (kind == QLatin1StringView("entity")) {
            // The entity expands to ten letters only. What has to be refused is the document type
            // declaration itself, whatever it would expand to.
            writeSheetPackage(file, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&a;</t></is></c></row>",
                              "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">]>");
        } else if (kind == QLatin1StringView("deep")) {
            // The hundred elements are properly closed, so the XML is well formed and only its
            // depth can be the reason for refusal.
            writeSheetPackage(file, "<row r=\"1\">" + QByteArray("<x>").repeated(100) + QByteArray("</x>").repeated(100)
                                        + "</row>");
        } else if (kind == QLatin1StringView("longtext")) {
            // One character more than the 32767 allowed, the smallest text that has to fail.
            writeSheetPackage(file, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(32768, 'x')
                                        + "</t></is></c></row>");
        } else if (kind == QLatin1StringView("truncated")) {
            writeSheetPackage(file, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
            QFile f(file);
            // ReadWrite keeps the contents, while WriteOnly alone would empty the file before it
            // is halved. A zip archive has its directory at the end, so the cut takes that away.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == QLatin1StringView("zipcrypt")) {
            writeSheetPackage(file, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", QByteArray(), "secret");
        } else if (kind == QLatin1StringView("cfbcrypt")) {
            QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
            bytes += QByteArray(504, '\0');
            // Spells the name in UTF-16 little-endian, each letter followed by a zero byte. It
            // begins at offset 512, after the 8 opening bytes and 504 zeros.
            for (char ch : QByteArray("EncryptedPackage"))
                bytes += QByteArray(1, ch) + QByteArray(1, '\0');
            bytes += QByteArray(1024, '\0');
            writeRaw(bytes);
        } else if (kind == QLatin1StringView("badxls")) {
            QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
            bytes += QByteArray(2048, '\x17');
            writeRaw(bytes);
        } else if (kind == QLatin1StringView("parts")) {
            // The archive below has 30 parts against this limit of 20. None of them is a workbook,
            // but the message has to name the number of parts, so the count is judged before the
            // workbook is looked for.
            limits.maxEntries = 20;
            QList<QPair<QString, QByteArray>> parts;
            for (int i = 0; i < 30; ++i)
                parts.append({QStringLiteral("extra/%1.xml").arg(i), QByteArray("<a/>")});
            writeZip(file, parts);
        }
        // Opening and reading are tried together, because a fault may show at either step. The
        // callback returns true to keep the rows coming, so a fault late in the sheet is reached
        // as well.
        QString message = messageOf([&] {
            const auto book = xlsx::Workbook::open(file, limits);
            book->readRows(1, [](int, const QList<xlsx::Cell>&) { return true; });
        });
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY2(message.contains(QFileInfo(file).fileName()), qPrintable(message));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("row");
        // Rows and columns count from 1, which leaves 0 free to mark a text that must be rejected.
        QTest::addColumn<int>("column");   // 0: not an address
        QTest::newRow("A1") << "A1" << 1 << 1;
        // C is 3 and Z is 26, so CZ is 3 * 26 + 26 = 104.
        QTest::newRow("CZ17") << "CZ17" << 17 << 104;
        QTest::newRow("last cell") << "XFD1048576" << 1048576 << 16384;
        QTest::newRow("past XFD") << "XFE1" << 0 << 0;
        QTest::newRow("past the last row") << "A1048577" << 0 << 0;
        QTest::newRow("row 0") << "A0" << 0 << 0;
        QTest::newRow("lower case") << "a1" << 0 << 0;
        QTest::newRow("no row") << "AB" << 0 << 0;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(int, row);
        QFETCH(int, column);
        xlsx::CellRef ref;
        // For a rejected address only the false result is checked. What ref holds then is not part
        // of the contract tested here.
        QCOMPARE(xlsx::parseAddress(address, &ref), column != 0);
        if (column != 0) {
            QCOMPARE(ref, (xlsx::CellRef{row, column}));
            // Building the address again from its column and row proves that columnLetters() is
            // the inverse of parseAddress(), up to the last column, 16384 and XFD.
            QCOMPARE(xlsx::columnLetters(column) + QString::number(row), address);
        }
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
