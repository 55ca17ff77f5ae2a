// Workbooks: what the writer puts in a cell comes back from the reader with the
// same kind and value, in both writing modes; large sheets stream; failures throw.
#include "ado/Decimal.h"
#include "xlsx/TableExport.h"
#include "xlsx/WorkbookReader.h"
#include "xlsx/WorkbookWriter.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <clocale>
#include <cstdio>
#include <QtTest>
#include <xlsxwriter.h>
#include "ZipFixture.h"

using xlsx::Cell;

// Cell::Type is used as a column of test data and fetched with QFETCH, which carry values by their
// metatype.
Q_DECLARE_METATYPE(xlsx::Cell::Type)

namespace {

// The text must be a valid decimal, as the parsed result is dereferenced at once. It goes through
// a string and not a double, so "12345.6789" arrives with exactly these digits.
ado::Decimal dec(const char* text)
{
    return *ado::Decimal::fromString(QString::fromUtf8(text));
}

// A table in memory that also watches its user: it counts the values fetched and notes whether
// anybody asked for the number of rows. The export tests read both to judge how the exporter
// behaves, not just what it writes.
class RowsSource : public xlsx::TableSource {
public:
    QStringList header;
    // Each row needs at least as many values as the header has captions, because value() indexes
    // without a default.
    QList<QVariantList> rows;
    QList<int> widths;
    bool countKnown = true;          // false: a source that would have to count its rows
    // These two are mutable because the interface's methods are const and the bookkeeping happens
    // inside them.
    mutable int reads = 0;
    mutable bool counted = false;
    int columnCount() const override { return int(header.size()); }
    QString headerText(int column) const override { return header.at(column); }
    int rowCount() const override { counted = true; return int(rows.size()); }
    // Lets an exporter walk to the end row by row. It leaves the counted flag alone, which
    // separates walking from counting.
    bool hasRow(int row) const override { return row < int(rows.size()); }
    // With a known count this goes through rowCount() and so sets the counted flag. The flag
    // therefore says something only when countKnown is false, where the answer is -1.
    int knownRowCount() const override { return countKnown ? rowCount() : -1; }
    QVariant value(int row, int column) const override { ++reads; return rows.at(row).at(column); }
    // A column without an entry in widths gets 0, so tests that do not care about widths can leave
    // the list empty.
    int columnWidth(int column) const override { return widths.value(column); }
    QString sheetName() const override { return QStringLiteral("Выгрузка"); }
};

} // namespace

class TestXlsx : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cellRoundTrip_data();
    void cellRoundTrip();
    void workbookWithSeveralSheets();
    void bigSheetInConstantMemory();
    void dateFormatsRecognised_data();
    void dateFormatsRecognised();
    void foreignWorkbook();
    void numberDigitsAsDecimal_data();
    void numberDigitsAsDecimal();
    void exportTable();
    void numbersUnderCommaLocale();
    void failuresThrow_data();
    void failuresThrow();
    void abandonedWorkbookLeavesNoFile();
    void failedCloseKeepsEarlierFile();
    void malformedWorkbooksAreRefused_data();
    void malformedWorkbooksAreRefused();
    void longTextsAreCut_data();
    void longTextsAreCut();
    void progressAndCancel_data();
    void progressAndCancel();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Runs before the other tests, and Qt Test skips them all if a check here fails, so they may rely
// on the folder. The decimal type is registered at this point because the tests carry decimals in
// QVariant.
void TestXlsx::initTestCase()
{
    ado::registerDecimalType();
    QVERIFY(m_dir.isValid());
}

// Each value is listed with the kind, the value and the stored digits that have to come back.
// Numbers return as double whatever type went in, so 42 is expected as 42.0, while the digits
// column proves that nothing was lost on the way.
void TestXlsx::cellRoundTrip_data()
{
    QTest::addColumn<bool>("constantMemory");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<Cell::Type>("type");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QString>("digits");   // the stored digits of a number, exactly

    // 32767 characters is the most a cell holds, so this text has to pass uncut.
    const QString longText = QString(32767, QChar(u'щ'));
    // Date serials count from 1 January 1900 as 1 and include a 29 February 1900 that never
    // existed, as serial 60. That is why 28 February is expected as 59 and 1 March as 61. A date
    // before 1900 has no serial and comes back as text.
    for (const bool cm : {true, false}) {
        // constant memory writes inline strings, the other mode the shared string table
        const QByteArray mode = cm ? "inline: " : "shared: ";
        // newRow() returns a reference that the lambda's deduced return type would turn into a
        // copy, and QTestData cannot be copied. Handing out the pointer keeps the row that the
        // columns are streamed into.
        auto row = [&](const char* name) { return &QTest::newRow(mode + name); };
        *row("cyrillic text") << cm << QVariant(QStringLiteral("ООО «Ромашка», Москва")) << Cell::Type::Text
                              << QVariant(QStringLiteral("ООО «Ромашка», Москва")) << QString();
        *row("text with control characters") << cm << QVariant(QStringLiteral("стр. 1\r\nстр. 2\tконец\x01"))
                                              << Cell::Type::Text
                                              << QVariant(QStringLiteral("стр. 1\r\nстр. 2\tконец\x01")) << QString();
        *row("markup characters") << cm << QVariant(QStringLiteral("<a & \"b\"> 'c'")) << Cell::Type::Text
                                  << QVariant(QStringLiteral("<a & \"b\"> 'c'")) << QString();
        *row("longest text") << cm << QVariant(longText) << Cell::Type::Text << QVariant(longText) << QString();
        *row("decimal, 4 places") << cm << QVariant::fromValue(dec("12345.6789")) << Cell::Type::Number
                                  << QVariant(12345.6789) << QStringLiteral("12345.6789");
        *row("negative decimal") << cm << QVariant::fromValue(dec("-98765432.1234")) << Cell::Type::Number
                                 << QVariant(-98765432.1234) << QStringLiteral("-98765432.1234");
        *row("smallest negative decimal") << cm << QVariant::fromValue(dec("-0.0001")) << Cell::Type::Number
                                          << QVariant(-0.0001) << QStringLiteral("-0.0001");
        *row("zero with places") << cm << QVariant::fromValue(dec("0.0000")) << Cell::Type::Number
                                 << QVariant(0.0) << QStringLiteral("0");
        *row("int") << cm << QVariant(42) << Cell::Type::Number << QVariant(42.0) << QStringLiteral("42");
        *row("negative int") << cm << QVariant(-7) << Cell::Type::Number << QVariant(-7.0) << QStringLiteral("-7");
        *row("long long") << cm << QVariant(qlonglong(1234567890123)) << Cell::Type::Number
                          << QVariant(1234567890123.0) << QStringLiteral("1234567890123");
        *row("double") << cm << QVariant(-2.5) << Cell::Type::Number << QVariant(-2.5) << QStringLiteral("-2.5");
        *row("true") << cm << QVariant(true) << Cell::Type::Boolean << QVariant(true) << QString();
        *row("false") << cm << QVariant(false) << Cell::Type::Boolean << QVariant(false) << QString();
        *row("date") << cm << QVariant(QDate(2024, 2, 29)) << Cell::Type::Date << QVariant(QDate(2024, 2, 29))
                     << QStringLiteral("45351");
        *row("first day of the 1900 system") << cm << QVariant(QDate(1900, 1, 1)) << Cell::Type::Date
                                             << QVariant(QDate(1900, 1, 1)) << QStringLiteral("1");
        *row("day before the missing leap day") << cm << QVariant(QDate(1900, 2, 28)) << Cell::Type::Date
                                                << QVariant(QDate(1900, 2, 28)) << QStringLiteral("59");
        *row("day after the missing leap day") << cm << QVariant(QDate(1900, 3, 1)) << Cell::Type::Date
                                               << QVariant(QDate(1900, 3, 1)) << QStringLiteral("61");
        *row("date before 1900 as text") << cm << QVariant(QDate(1812, 9, 7)) << Cell::Type::Text
                                         << QVariant(QStringLiteral("07.09.1812")) << QString();
        // The quarter of a second checks that milliseconds survive the conversion to a fraction of
        // a day. The digits column stays empty, so the stored fraction itself is not compared.
        const QDateTime dt(QDate(2026, 12, 17), QTime(13, 45, 30, 250));
        *row("date-time") << cm << QVariant(dt) << Cell::Type::DateTime << QVariant(dt) << QString();
        // The fraction is so close to 1 that careless rounding would give midnight of 1 January
        // 2027.
        const QDateTime lastMs(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
        *row("last millisecond of a day") << cm << QVariant(lastMs) << Cell::Type::DateTime << QVariant(lastMs)
                                          << QString();
        *row("time") << cm << QVariant(QTime(23, 59, 59)) << Cell::Type::Time << QVariant(QTime(23, 59, 59))
                     << QString();
        *row("NULL") << cm << QVariant() << Cell::Type::Empty << QVariant() << QString();
        *row("typed NULL") << cm << QVariant(QMetaType::fromType<QString>()) << Cell::Type::Empty << QVariant()
                           << QString();
        *row("empty text") << cm << QVariant(QString(u""_qs)) << Cell::Type::Empty << QVariant() << QString();
    }
}

// Writes a header and one row with the value in the middle, then reads them back. Every data row
// uses the same file name, so each run also replaces the workbook of the run before.
void TestXlsx::cellRoundTrip()
{
    QFETCH(bool, constantMemory);
    QFETCH(QVariant, written);
    QFETCH(Cell::Type, type);
    QFETCH(QVariant, read);
    QFETCH(QString, digits);

    const QString file = path(QStringLiteral("cell.xlsx"));
    {
        // The inner block destroys the writer before the reader opens the file, so nothing can be
        // read from the writer's state.
        xlsx::WorkbookWriter::Options options;
        options.constantMemory = constantMemory;
        xlsx::WorkbookWriter book(file, options);
        xlsx::SheetWriter& sheet = book.addSheet(QStringLiteral("Лист"));
        sheet.writeHeader({QStringLiteral("до"), QStringLiteral("значение"), QStringLiteral("после")});
        // the cell sits between a NULL and a neighbour, so columns must stay aligned
        sheet.writeRow({QVariant(), written, QStringLiteral("сосед")});
        book.close();
    }
    xlsx::WorkbookReader reader(file);
    QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("Лист")});
    const xlsx::SheetData data = reader.readSheet(0);
    // The header is an ordinary row of the sheet, so the data row has index 1. Rows and columns of
    // SheetData count from 0.
    QCOMPARE(data.rowCount(), 2);
    QCOMPARE(data.value(0, 1), QVariant(QStringLiteral("значение")));
    QVERIFY(data.cell(1, 0).isEmpty());
    QCOMPARE(data.value(1, 2), QVariant(QStringLiteral("сосед")));
    // The kind is compared before the value, since a date that came back as a plain number would
    // otherwise show only as a confusing value.
    const Cell& cell = data.cell(1, 1);
    QCOMPARE(cell.type, type);
    QCOMPARE(cell.value(), read);
    // An empty digits column means that the stored form is not checked, as for texts, booleans and
    // times.
    if (!digits.isEmpty())
        QCOMPARE(cell.text, digits);
    if (written.metaType() == QMetaType::fromType<ado::Decimal>()) {
        // exact both ways: the digits give back the decimal (its trailing zeros aside)
        QVERIFY(cell.decimal().has_value());
        // Equality here is by value: "0.0000" is stored as the digit 0 and still has to equal the
        // decimal that was written.
        QCOMPARE(*cell.decimal(), written.value<ado::Decimal>());
    }
}

// Three sheets are filled in turns through references obtained at the start, then read back by
// index. It also fixes the small promises of the reader: order of sheets, unknown names, cells out
// of range and an early stop.
void TestXlsx::workbookWithSeveralSheets()
{
    const QString file = path(QStringLiteral("sheets.xlsx"));
    {
        xlsx::WorkbookWriter book(file);
        // The reference is used again after two more sheets were added, so addSheet() must not
        // invalidate the sheets it returned earlier.
        xlsx::SheetWriter& companies = book.addSheet(QStringLiteral("Контрагенты"));
        book.addSheet(QStringLiteral("Пусто"));
        // A sheet without a name is called after its position. It is the third, hence Sheet3,
        // although no Sheet1 or Sheet2 exists.
        xlsx::SheetWriter& third = book.addSheet();
        QCOMPARE(third.name(), QStringLiteral("Sheet3"));
        companies.setColumnWidth(0, 30);
        companies.writeHeader({QStringLiteral("Наименование"), QStringLiteral("Сумма")});
        companies.writeRow({QStringLiteral("ООО Первый"), QVariant::fromValue(dec("100.5000"))});
        companies.writeRow({QVariant(), QVariant()});   // a row of NULLs keeps its place
        // sheets are written independently of each other
        third.beginRow();
        third.addCell(1);
        third.addCell(QVariant());
        third.addCell(3);
        companies.beginRow();
        companies.addCell(QStringLiteral("ООО Третий"));
        companies.addCell(QVariant::fromValue(dec("-3.0001")));
        companies.setColumnWidthPixels(1, 120);   // widths may still change before close
        // The header, two rows from writeRow() and the row opened by beginRow() make four. An open
        // row counts from its beginning.
        QCOMPARE(companies.rowCount(), 4);
        book.close();
        // isClosed() is asked after a successful close() and before the destructor, which has to
        // leave a closed workbook alone.
        QVERIFY(book.isClosed());
    }
    xlsx::WorkbookReader reader(file);
    QCOMPARE(reader.sheetNames(),
             (QStringList{QStringLiteral("Контрагенты"), QStringLiteral("Пусто"), QStringLiteral("Sheet3")}));
    QCOMPARE(reader.sheetIndex(QStringLiteral("Пусто")), 1);
    QCOMPARE(reader.sheetIndex(QStringLiteral("нет такого")), -1);
    QVERIFY(!reader.date1904());

    const xlsx::SheetData companies = reader.readSheet(0);
    QCOMPARE(companies.name, QStringLiteral("Контрагенты"));
    QCOMPARE(companies.rowCount(), 4);
    QCOMPARE(companies.columnCount(), 2);
    QCOMPARE(companies.value(0, 0), QVariant(QStringLiteral("Наименование")));
    // The cell stores a number, and a number has no trailing zeros: 100.5000 comes back as 100.5.
    QCOMPARE(companies.cell(1, 1).decimal()->toString(), QStringLiteral("100.5"));
    // Without any cell, the row of NULLs is still present as an empty list, so the row after it
    // keeps index 3.
    QVERIFY(companies.rows[2].isEmpty());
    QCOMPARE(companies.value(3, 0), QVariant(QStringLiteral("ООО Третий")));
    QCOMPARE(companies.cell(3, 1).decimal()->toString(), QStringLiteral("-3.0001"));
    // An index beyond the sheet gives an empty cell, so callers may ask for optional columns
    // without checking the size first.
    QVERIFY(companies.cell(99, 99).isEmpty());

    QCOMPARE(reader.readSheet(1).rowCount(), 0);
    QCOMPARE(reader.readSheet(1).columnCount(), 0);

    const xlsx::SheetData third = reader.readSheet(2);
    QCOMPARE(third.rowCount(), 1);
    QCOMPARE(third.value(0, 0), QVariant(1.0));
    QVERIFY(third.cell(0, 1).isEmpty());
    QCOMPARE(third.value(0, 2), QVariant(3.0));

    // early stop of the row stream
    int visited = 0;
    // The callback returns true for the first row (1 < 2) and false for the second (2 < 2), and
    // the third must not be delivered.
    reader.readRows(0, [&](int, const QList<Cell>&) { return ++visited < 2; });
    QCOMPARE(visited, 2);
}

// A million cells written and streamed back. Only the last row is checked in full: its values
// depend on the row number, so a lost or repeated row shows there or in the count.
void TestXlsx::bigSheetInConstantMemory()
{
    const int rows = 100000, columns = 10;
    const QString file = path(QStringLiteral("big.xlsx"));
    QElapsedTimer timer;
    timer.start();
    {
        xlsx::WorkbookWriter book(file);
        xlsx::SheetWriter& sheet = book.addSheet(QStringLiteral("Данные"));
        QStringList header;
        for (int c = 0; c < columns; ++c)
            header << QStringLiteral("Колонка %1").arg(c + 1);
        sheet.writeHeader(header);
        for (int r = 0; r < rows; ++r) {
            sheet.beginRow();
            sheet.addCell(r + 1);
            sheet.addCell(QStringLiteral("Контрагент %1").arg(r + 1));
            // The row number divided by 10000 with four places, so each row has its own decimal.
            // The last row, 99999, gives 9.9999.
            sheet.addCell(QVariant::fromValue(ado::Decimal(r).divided(dec("10000"), 4)));
            // The remainder keeps the dates within 9000 days of 1 January 2000. The last row has
            // 99999 % 9000 = 999 days added.
            sheet.addCell(QDate(2000, 1, 1).addDays(r % 9000));
            // Every seventh row has NULLs in its last six columns. The last row is not one of them
            // (99999 % 7 = 4), so all ten of its cells can be compared below.
            for (int c = 4; c < columns; ++c)
                sheet.addCell(r % 7 == 0 ? QVariant() : QVariant(r * c));
        }
        book.close();
    }
    // restart() returns the time so far and starts again from zero, so the elapsed time printed
    // later covers the reading alone.
    const qint64 writeMs = timer.restart();

    xlsx::WorkbookReader reader(file);
    int count = 0, lastRow = -1;
    QList<Cell> last;
    reader.readRows(0, [&](int row, const QList<Cell>& cells) {
        ++count;
        lastRow = row;
        // Keeps the latest row beyond the callback. The loop holds one row at a time, as an import
        // of a large sheet would.
        last = cells;
        return true;
    });
    // The times are for information. No limit is asserted, since it would depend on the machine.
    qInfo("%d x %d: written in %lld ms, read in %lld ms", rows, columns, writeMs, timer.elapsed());
    QCOMPARE(count, rows + 1);
    // The header has index 0, so the last data row has index 100000 while the number of rows is
    // 100001.
    QCOMPARE(lastRow, rows);
    QCOMPARE(last.size(), columns);
    QCOMPARE(last.at(0).value(), QVariant(double(rows)));
    QCOMPARE(last.at(1).value(), QVariant(QStringLiteral("Контрагент %1").arg(rows)));
    QCOMPARE(last.at(2).decimal()->toString(), QStringLiteral("9.9999"));
    QCOMPARE(last.at(3).value(), QVariant(QDate(2000, 1, 1).addDays((rows - 1) % 9000)));
    QCOMPARE(last.at(9).value(), QVariant(double((rows - 1) * 9)));
}

// The file stores a date as a plain number, and only the number format tells them apart. The rows
// pair a format with the kind it has to give.
void TestXlsx::dateFormatsRecognised_data()
{
    QTest::addColumn<QString>("code");   // empty: built-in format `builtIn`
    // Used only when the code is empty. Rows with a code leave it at 0.
    QTest::addColumn<int>("builtIn");
    QTest::addColumn<Cell::Type>("type");
    QTest::newRow("built-in date") << QString() << 14 << Cell::Type::Date;
    QTest::newRow("built-in time") << QString() << 21 << Cell::Type::Time;
    QTest::newRow("built-in date-time") << QString() << 22 << Cell::Type::DateTime;
    QTest::newRow("built-in number") << QString() << 4 << Cell::Type::Number;
    QTest::newRow("day.month.year") << "dd.mm.yyyy" << 0 << Cell::Type::Date;
    QTest::newRow("month name") << "d mmmm yyyy" << 0 << Cell::Type::Date;
    // The letter m is ambiguous: alone or beside days and years it means the month, while next to
    // hours or seconds, as in "mm:ss" below, it means minutes.
    QTest::newRow("month alone") << "mmm" << 0 << Cell::Type::Date;
    // A bracket has to be read by its contents: this one names a locale and says nothing about the
    // kind, while [h] in a later row means elapsed hours and makes the value a time.
    QTest::newRow("locale prefix") << "[$-419]d mmm yyyy" << 0 << Cell::Type::Date;
    QTest::newRow("minutes and seconds") << "mm:ss" << 0 << Cell::Type::Time;
    QTest::newRow("elapsed hours") << "[h]:mm:ss" << 0 << Cell::Type::Time;
    // The M in AM/PM is no month; taken for one, it would turn this into a date with time.
    QTest::newRow("twelve hours") << "h AM/PM" << 0 << Cell::Type::Time;
    QTest::newRow("date and time") << "dd/mm/yy hh:mm" << 0 << Cell::Type::DateTime;
    QTest::newRow("plain decimals") << "0.00" << 0 << Cell::Type::Number;
    // The colour name contains a d, which must not be taken for a day. The same trap follows in
    // the quoted word, in the letter behind a backslash and in the E of the scientific format.
    QTest::newRow("colour and thousands") << "[Red]#,##0.00" << 0 << Cell::Type::Number;
    QTest::newRow("quoted letters") << "0.00\" days\"" << 0 << Cell::Type::Number;
    QTest::newRow("escaped letters") << "0\\d" << 0 << Cell::Type::Number;
    QTest::newRow("scientific") << "0.00E+00" << 0 << Cell::Type::Number;
    QTest::newRow("general") << "General" << 0 << Cell::Type::Number;
    // A number under the text format remains a number, because the cell itself holds one.
    QTest::newRow("text") << "@" << 0 << Cell::Type::Number;
}

void TestXlsx::dateFormatsRecognised()
{
    QFETCH(QString, code);
    QFETCH(int, builtIn);
    QFETCH(Cell::Type, type);
    const QString file = path(QStringLiteral("formats.xlsx"));
    // The fixture is made with libxlsxwriter directly and not with the project's writer, so that
    // any format code or built-in index can be put on the cell.
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* format = workbook_add_format(book);
    if (code.isEmpty())
        format_set_num_format_index(format, uint8_t(builtIn));
    else
        format_set_num_format(format, code.toUtf8().constData());
    // The value has both a day and a time: 45351 is 29 February 2024 and .75 is 18:00. Each kind
    // has to take its own part of it.
    worksheet_write_number(sheet, 0, 0, 45351.75, format);
    QCOMPARE(int(workbook_close(book)), int(LXW_NO_ERROR));

    // The cell is copied, since the reader and the sheet data are temporaries that end with this
    // statement.
    const Cell cell = xlsx::WorkbookReader(file).readSheet(0).cell(0, 0);
    QCOMPARE(cell.type, type);
    const QVariant v = cell.value();
    // A date drops the fraction, a time drops the whole days, a date-time keeps both, and a number
    // comes back unchanged.
    switch (type) {
    case Cell::Type::Date: QCOMPARE(v, QVariant(QDate(2024, 2, 29))); break;
    case Cell::Type::Time: QCOMPARE(v, QVariant(QTime(18, 0))); break;
    case Cell::Type::DateTime: QCOMPARE(v, QVariant(QDateTime(QDate(2024, 2, 29), QTime(18, 0)))); break;
    default: QCOMPARE(v, QVariant(45351.75)); break;
    }
}

void TestXlsx::foreignWorkbook()
{
    // the parts as another program may write them: other namespace prefixes, an
    // absolute part name, rich text and phonetic runs in shared strings, cells
    // without references, formula results, errors, escapes, the 1904 date system
    const QString file = path(QStringLiteral("foreign.xlsx"));
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"book/main.xml\"/>"
        "</Relationships>";
    // Sheet "a" has an absolute target and "b" one relative to book/. The hyperlink "e" is
    // external: its target is an address and not a part of the package, so it must not be looked
    // up there.
    const QByteArray bookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"a\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/book/data/s1.xml\"/>"
        "<Relationship Id=\"b\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"data/s2.xml\"/>"
        "<Relationship Id=\"c\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"strings.xml\"/>"
        "<Relationship Id=\"d\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"e\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"http://example.org/\" TargetMode=\"External\"/>"
        "</Relationships>";
    // The order of the sheet elements decides, not the sheetId or the relationship order: "b"
    // comes first and "a" second. The prefixes x and rel are arbitrary, so elements have to be
    // recognised by namespace.
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<x:workbookPr date1904=\"1\"/><x:sheets>"
        "<x:sheet name=\"Второй по порядку\" sheetId=\"7\" rel:id=\"b\"/>"
        "<x:sheet name=\"Данные\" sheetId=\"3\" rel:id=\"a\"/>"
        "</x:sheets></x:workbook>";
    // The second string joins its two runs and leaves out the phonetic text. In the third, _x000D_
    // is a carriage return, while _x005F_ is an escaped underscore, so that _x0041_ stays as
    // written and does not become the letter A.
    const QByteArray strings = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
        "<si><t>простой</t></si>"
        "<si><r><rPr><b/></rPr><t>жирный </t></r><r><t xml:space=\"preserve\"> и обычный</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>ФОНЕТИКА</t></rPh></si>"
        "<si><t>строка_x000D_\nвторая_x005F_x0041_</t></si>"
        "</sst>").toUtf8();
    // A cell's s attribute is an index into cellXfs. The cellStyleXfs before it are a trap: were
    // their two entries counted too, s="2" would land on the plain format and C3 would be no time.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd.mm.yyyy\"/></numFmts>"
        "<cellStyleXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\" xfId=\"0\"/><xf numFmtId=\"164\" xfId=\"0\"/><xf numFmtId=\"20\" xfId=\"1\"/></cellXfs>"
        "</styleSheet>";
    // The cells of the first row have no references and take their places by order. Row 2 is
    // absent, AC4 and A6 have a style and no value, and AD4 stores its number with an exponent.
    const QByteArray sheet1 = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>"
        "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>0</v></c><c r=\"C3\" s=\"2\"><v>0.5</v></c>"
        "<c r=\"D3\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
        "<row r=\"4\" spans=\"1:4\"><c r=\"A4\" t=\"str\"><f>A1&amp;\"!\"</f><v>простой!</v></c>"
        "<c r=\"AA4\" t=\"b\"><v>1</v></c><c r=\"AB4\" t=\"inlineStr\"><is><t>встроенный</t></is></c>"
        "<c r=\"AC4\" s=\"1\"/><c r=\"AD4\"><v>1.5E-3</v></c></row>"
        "<row r=\"6\"><c r=\"A6\" s=\"2\"/></row>"
        "</sheetData></worksheet>").toUtf8();
    const QByteArray sheet2 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/></worksheet>";
    writeZip(file, {{QStringLiteral("_rels/.rels"), rels},
                    {QStringLiteral("book/_rels/main.xml.rels"), bookRels},
                    {QStringLiteral("book/main.xml"), workbook},
                    {QStringLiteral("book/strings.xml"), strings},
                    {QStringLiteral("book/styles.xml"), styles},
                    {QStringLiteral("book/data/s1.xml"), sheet1},
                    {QStringLiteral("book/data/s2.xml"), sheet2}});
    // A check that fails inside a helper ends only the helper, so the test has to stop by itself
    // when the archive was not written.
    if (QTest::currentTestFailed())
        return;

    xlsx::WorkbookReader reader(file);
    QCOMPARE(reader.sheetNames(), (QStringList{QStringLiteral("Второй по порядку"), QStringLiteral("Данные")}));
    QVERIFY(reader.date1904());
    QCOMPARE(reader.readSheet(0).rowCount(), 0);

    // Index 1 is the second sheet element, which leads through "a" to s1.xml.
    const xlsx::SheetData data = reader.readSheet(1);
    QCOMPARE(data.rowCount(), 4);   // row 6 holds only a styled blank
    QCOMPARE(data.value(0, 0), QVariant(QStringLiteral("простой")));
    QCOMPARE(data.value(0, 1), QVariant(QStringLiteral("жирный  и обычный")));
    QCOMPARE(data.value(0, 2), QVariant(QStringLiteral("строка\r\nвторая_x0041_")));
    // Row 2 does not occur in the file, but it gets an empty entry so that an index plus 1 is
    // still the row number of the sheet.
    QVERIFY(data.rows[1].isEmpty());
    QCOMPARE(data.cell(2, 1).type, Cell::Type::Date);
    // B3 holds serial 0, which in the 1904 system is 1 January 1904. The same number in a 1900
    // workbook would mean another day.
    QCOMPARE(data.value(2, 1), QVariant(QDate(1904, 1, 1)));
    QCOMPARE(data.cell(2, 2).type, Cell::Type::Time);
    QCOMPARE(data.value(2, 2), QVariant(QTime(12, 0)));
    QCOMPARE(data.cell(2, 3).type, Cell::Type::Error);
    QCOMPARE(data.value(2, 3), QVariant(QStringLiteral("#DIV/0!")));
    QCOMPARE(data.value(3, 0), QVariant(QStringLiteral("простой!")));
    // AA follows Z, so its index counted from 0 is 26. AB, AC and AD are 27, 28 and 29.
    QCOMPARE(data.cell(3, 26).type, Cell::Type::Boolean);
    QCOMPARE(data.value(3, 26), QVariant(true));
    QCOMPARE(data.value(3, 27), QVariant(QStringLiteral("встроенный")));
    QVERIFY(data.cell(3, 28).isEmpty());
    QCOMPARE(data.cell(3, 29).decimal()->toString(), QStringLiteral("0.0015"));
    // The widest row ends in AD4, the thirtieth column. The blank AC4 before it leaves a gap and
    // does not shorten the row.
    QCOMPARE(data.columnCount(), 30);
}

void TestXlsx::numberDigitsAsDecimal_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("plain") << "12.5" << "12.5";
    QTest::newRow("negative") << "-0.0001" << "-0.0001";
    // The point moves left by five places: 1.5E-05 is 0.000015. In "123.456E1" below it moves
    // right by one, inside the digits, and gives 1234.56.
    QTest::newRow("small exponent") << "1.5E-05" << "0.000015";
    QTest::newRow("negative exponent on negative") << "-2E-3" << "-0.002";
    QTest::newRow("large exponent") << "1.25E+20" << "125000000000000000000";
    QTest::newRow("exponent inside digits") << "123.456E1" << "1234.56";
    QTest::newRow("lower-case exponent") << "7e2" << "700";
}

void TestXlsx::numberDigitsAsDecimal()
{
    QFETCH(QString, digits);
    QFETCH(QString, decimal);
    // The cell is built by hand, as the conversion needs just the kind and the text.
    Cell cell;
    cell.type = Cell::Type::Number;
    cell.text = digits;
    QVERIFY(cell.decimal().has_value());
    QCOMPARE(cell.decimal()->toString(), decimal);
    // The same digits in a text cell give no decimal: the kind decides, not whether the text looks
    // like a number.
    cell.type = Cell::Type::Text;
    QVERIFY(!cell.decimal().has_value());
}

void TestXlsx::exportTable()
{
    RowsSource source;
    source.header = {QStringLiteral("Наименование"), QStringLiteral("Сумма"), QStringLiteral("Дата")};
    source.widths = {200, 0, 80};
    source.rows = {{QStringLiteral("ООО «Альфа»"), QVariant::fromValue(dec("1500.2500")), QDate(2026, 1, 31)},
                   {QVariant(), QVariant::fromValue(dec("-0.0100")), QVariant()},
                   {QStringLiteral("ИП Бета"), QVariant(), QDateTime(QDate(2026, 2, 1), QTime(9, 30))}};
    const QString file = path(QStringLiteral("export.xlsx"));
    xlsx::exportTable(source, file);
    // Three rows of three columns. A value may be costly for a real source to fetch, so the
    // exporter must not ask again, for example to measure a column.
    QCOMPARE(source.reads, 9);   // each cell asked once

    xlsx::WorkbookReader reader(file);
    QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("Выгрузка")});
    const xlsx::SheetData data = reader.readSheet(0);
    // The header and three rows. Source row n is therefore row n + 1 of the data read back.
    QCOMPARE(data.rowCount(), 4);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(data.value(0, c), QVariant(source.header.at(c)));
    QCOMPARE(data.value(1, 0), QVariant(QStringLiteral("ООО «Альфа»")));
    QCOMPARE(data.cell(1, 1).decimal()->toString(), QStringLiteral("1500.25"));
    QCOMPARE(data.value(1, 2), QVariant(QDate(2026, 1, 31)));
    QVERIFY(data.cell(2, 0).isEmpty());
    QCOMPARE(data.cell(2, 1).decimal()->toString(), QStringLiteral("-0.01"));
    QVERIFY(data.cell(3, 1).isEmpty());
    QCOMPARE(data.value(3, 2), QVariant(QDateTime(QDate(2026, 2, 1), QTime(9, 30))));

    // an empty table still gives a workbook with its header
    RowsSource empty;
    empty.header = {QStringLiteral("Пусто")};
    // Writes over the file of the first export, so the single row found below also proves that the
    // old contents are gone.
    xlsx::exportTable(empty, file);
    QCOMPARE(xlsx::WorkbookReader(file).readSheet(0).rowCount(), 1);
}

void TestXlsx::numbersUnderCommaLocale()
{
    // the program runs under the user's locale, whose decimal separator may be a comma
    QTemporaryDir locales;
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("ru_RU.UTF-8"))});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() > 1)   // 1: built, with warnings
        QSKIP("localedef cannot build ru_RU.UTF-8 here");
    // glibc searches this folder for locales, so the variable has to be set before setlocale() is
    // called.
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    // The name is copied into a string because the buffer that setlocale() returns may be
    // overwritten by the next call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    QVERIFY(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"));
    char probe[16];
    // Printed while the locale is in force and compared at the end. Were the result "1.5", the
    // checks in between would have proved nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const QString printed = QString::fromLatin1(probe);

    const QString file = path(QStringLiteral("locale.xlsx"));
    // Failures are collected here and exceptions are caught, because a failing QCOMPARE would
    // return at once and leave the comma locale in force for the tests that follow.
    QString failure;
    for (const bool cm : {true, false}) {
        try {
            xlsx::WorkbookWriter::Options options;
            options.constantMemory = cm;
            xlsx::WorkbookWriter book(file, options);
            xlsx::SheetWriter& sheet = book.addSheet();
            sheet.setColumnWidth(0, 12.5);
            sheet.writeRow({QVariant::fromValue(dec("-1234.5678")), QDateTime(QDate(2026, 3, 1), QTime(12, 0))});
            sheet.writeRow({2.5});
            book.close();
            const xlsx::SheetData data = xlsx::WorkbookReader(file).readSheet(0);
            // The stored digits must have a point, whatever the locale prints. The date-time and
            // 2.5 are checked as well, since numbers reach the file by more than one path.
            if (data.cell(0, 0).text != QLatin1StringView("-1234.5678")
                || data.value(0, 1) != QVariant(QDateTime(QDate(2026, 3, 1), QTime(12, 0)))
                || data.value(1, 0) != QVariant(2.5))
                failure = QStringLiteral("numbers read back wrong: %1").arg(data.cell(0, 0).text);
        } catch (const xlsx::Error& e) {
            failure = e.message();
        }
    }
    // The locale and the environment are restored before anything is asserted.
    std::setlocale(LC_NUMERIC, previous.c_str());
    qunsetenv("LOCPATH");
    QCOMPARE(printed, QStringLiteral("1,5"));   // the locale really was in force
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestXlsx::failuresThrow_data()
{
    // The part before the colon selects the action and the rest is its argument. {dir} is replaced
    // by the temporary folder when the test runs.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");   // part of the message
    QTest::newRow("missing folder") << "write:/nonexistent-folder/a.xlsx" << "Error creating output xlsx file";
    QTest::newRow("folder as target") << "write:{dir}" << "Error creating output xlsx file";
    // A sheet name may have 31 characters at most, so 32 is the shortest that fails.
    QTest::newRow("sheet name too long") << "sheet:" + QString(32, u'я') << "31";
    QTest::newRow("sheet name with bracket") << "sheet:итог[1]" << "[";
    QTest::newRow("sheet name used twice") << "sheet:Лист" << "already";
    QTest::newRow("cell before any row") << "cellfirst" << "before its row";
    QTest::newRow("missing workbook") << "read:{dir}/none.xlsx" << "none.xlsx";
    QTest::newRow("not a zip") << "read:{dir}/plain.xlsx" << "Not a zip archive";
    QTest::newRow("zip without workbook") << "read:{dir}/empty-zip.xlsx" << "not a workbook";
}

void TestXlsx::failuresThrow()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    // Must come before the argument is cut out below. Texts without the marker stay as they are.
    what.replace(QStringLiteral("{dir}"), m_dir.path());
    {
        QFile plain(path(QStringLiteral("plain.xlsx")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("just text, no archive");
    }
    writeZip(path(QStringLiteral("empty-zip.xlsx")), {{QStringLiteral("readme.txt"), QByteArray("x")}});

    // Used by the sheet and cell rows, which fail while a writer is open. The last check demands
    // that nothing remains under this name.
    const QString scratch = path(QStringLiteral("failure.xlsx"));
    QString message;
    try {
        // The prefixes "write:" and "sheet:" have six characters and "read:" has five, which
        // explains the numbers given to mid().
        if (what.startsWith(QLatin1StringView("write:"))) {
            xlsx::WorkbookWriter book(what.mid(6));
            book.addSheet().writeRow({1});
            book.close();
        } else if (what.startsWith(QLatin1StringView("sheet:"))) {
            xlsx::WorkbookWriter book(scratch);
            // This valid sheet comes first, so the row that repeats its name fails on the
            // duplicate, and the others fail on their own names.
            book.addSheet(QStringLiteral("Лист"));
            book.addSheet(what.mid(6));
        } else if (what == QLatin1StringView("cellfirst")) {
            xlsx::WorkbookWriter book(scratch);
            // addCell() without beginRow() before it has no row to write to and has to be refused.
            book.addSheet().addCell(1);
        } else if (what.startsWith(QLatin1StringView("read:"))) {
            // Constructing the reader has to be enough to get the error: no sheet is asked for.
            xlsx::WorkbookReader reader(what.mid(5));
        }
        // Reached only if the action succeeded. Without it the test would go on with an empty
        // message and report the wrong cause.
        QFAIL("no exception");
    } catch (const xlsx::Error& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(expected), qPrintable(message));
    // The writer was destroyed when the exception left the try block, so its cleanup is over by
    // now.
    QVERIFY(!QFileInfo::exists(scratch));
}

// Destroying a writer without close() means giving up: no new file appears, and an earlier file of
// that name survives.
void TestXlsx::abandonedWorkbookLeavesNoFile()
{
    const QString fresh = path(QStringLiteral("abandoned.xlsx"));
    {
        xlsx::WorkbookWriter book(fresh);
        book.addSheet().writeRow({QStringLiteral("не дописано")});
        QVERIFY(!QFileInfo::exists(fresh));   // the target's name is taken only by a whole file
    }
    QVERIFY(!QFileInfo::exists(fresh));
    // Unfinished output is looked for under the target's name with a dot in front and a suffix
    // behind. Such names are hidden, so without QDir::Hidden the list would be empty in any case.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".abandoned.xlsx.*")}, QDir::Files | QDir::Hidden),
             QStringList());

    // an abandoned export over an earlier file leaves that file as it was
    const QString earlier = path(QStringLiteral("earlier.xlsx"));
    {
        xlsx::WorkbookWriter book(earlier);
        book.addSheet().writeRow({QStringLiteral("прежнее")});
        book.close();
    }
    {
        xlsx::WorkbookWriter book(earlier);
        book.addSheet().writeRow({QStringLiteral("новое")});
    }
    // The old text is still there, so the second writer, which was never closed, did not touch the
    // target.
    QCOMPARE(xlsx::WorkbookReader(earlier).readSheet(0).value(0, 0), QVariant(QStringLiteral("прежнее")));
}

void TestXlsx::malformedWorkbooksAreRefused_data()
{
    QTest::addColumn<QString>("rows");      // the sheetData of the only sheet
    QTest::addColumn<QString>("strings");   // the sst element's attributes
    // An empty text reverses the check: the workbook has to be read without any message.
    QTest::addColumn<QString>("expected");  // part of the message; empty: read whole
    QTest::newRow("last cell of a sheet") << "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>" << ""
                                          << "";
    // XFE is column 16385, one more than a sheet has.
    QTest::newRow("column past XFD") << "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>" << ""
                                     << "cell XFE1 lies outside a sheet";
    QTest::newRow("column ZZZZZZ") << "<row r=\"1\"><c r=\"ZZZZZZ1\"><v>1</v></c></row>" << ""
                                   << "cell ZZZZZZ1 lies outside a sheet";
    QTest::newRow("row past 1048576") << "<row><c r=\"A1048577\"><v>1</v></c></row>" << ""
                                      << "cell A1048577 lies outside a sheet";
    // Twenty nines do not fit into 64 bits. The row number must not wrap round to a small, valid
    // one, and the message quotes the reference as it stands in the file.
    QTest::newRow("row of twenty digits") << "<row><c r=\"B99999999999999999999\"><v>1</v></c></row>" << ""
                                          << "cell B99999999999999999999 lies outside";
    QTest::newRow("row element past the last row") << "<row r=\"1048577\"><c><v>1</v></c></row>" << ""
                                                   << "row 1048577 lies beyond the last row";
    // A cell without a reference takes the column after its neighbour, here 16384 + 1. It has no
    // address of its own to quote, so the message names it by row and column.
    QTest::newRow("cells without references past XFD")
        << "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>" << "" << "cell R1C16385 lies outside";
    // The two letters are Cyrillic, the first of which looks just like a Latin A. Only the letters
    // A to Z make a column, so this is a bad reference and not a distant cell.
    QTest::newRow("letters of another alphabet") << "<row r=\"1\"><c r=\"АБ1\"><v>1</v></c></row>" << ""
                                                 << "bad cell reference \"АБ1\"";
    // The table claims 2147483647 strings and holds one. The claim must not decide how much memory
    // is reserved, and since string 0 does exist, the workbook is read as usual.
    QTest::newRow("string count beyond belief") << "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                                << "count=\"2147483647\" uniqueCount=\"2147483647\"" << "";
    // Index 5 is asked of a table whose only string has index 0.
    QTest::newRow("missing shared string") << "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>" << ""
                                           << "cell A1 names a missing shared string";
}

// A workbook that names cells outside a sheet or claims more than it holds is refused
// with a message that names the place, and costs no more than its size.
void TestXlsx::malformedWorkbooksAreRefused()
{
    QFETCH(QString, rows);
    QFETCH(QString, strings);
    QFETCH(QString, expected);
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray bookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"a\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"b\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"a\"/></sheets></workbook>";
    // The test's attributes go into the opening tag of sst, and the table always holds one string,
    // whatever they claim.
    const QByteArray sst = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ")
                            + strings + QStringLiteral("><si><t>строка</t></si></sst>")).toUtf8();
    const QByteArray sheet = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                                             "2006/main\"><sheetData>")
                              + rows + QStringLiteral("</sheetData></worksheet>")).toUtf8();
    const QString file = path(QStringLiteral("malformed.xlsx"));
    writeZip(file, {{QStringLiteral("_rels/.rels"), rels},
                    {QStringLiteral("xl/_rels/workbook.xml.rels"), bookRels},
                    {QStringLiteral("xl/workbook.xml"), workbook},
                    {QStringLiteral("xl/sharedStrings.xml"), sst},
                    {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    QString message;
    try {
        const xlsx::SheetData data = xlsx::WorkbookReader(file).readSheet(0);
        // Reached when the sheet was read without an exception. It makes sure that the accepted
        // cases did deliver rows.
        QVERIFY(data.rows.size() >= 1);
    } catch (const xlsx::Error& e) {
        message = e.message();
    }
    if (expected.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.contains(expected) && message.contains(QStringLiteral("Лист1")), qPrintable(message));
}

// An export whose writing fails at the end leaves the earlier file of that name byte
// for byte, and no temporary file; a successful one replaces it.
void TestXlsx::failedCloseKeepsEarlierFile()
{
    const QString earlier = path(QStringLiteral("kept.xlsx"));
    {
        xlsx::WorkbookWriter book(earlier);
        book.addSheet().writeRow({QStringLiteral("прежнее")});
        book.close();
    }
    // Gives an empty array if the file cannot be opened. The check on before rules that out, as
    // otherwise two failed readings would compare as equal.
    auto bytes = [&] {
        QFile f(earlier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    QVERIFY(!before.isEmpty());
    auto temporaries = [&] {
        // placeholder
        return QDir(m_dir.path()).entryList({QStringLiteral(".kept.xlsx.*")}, QDir::AllEntries | QDir::Hidden);
    };
    {
        xlsx::WorkbookWriter book(earlier);
        book.addSheet().writeRow({QStringLiteral("новое")});
        // the file being written cannot be written at the end (a folder took its name)
        const QStringList pending = temporaries();
        // While the writer is open there is exactly one temporary file beside the target. Its name
        // has to be found by listing, since its last part is not known here.
        QCOMPARE(pending.size(), 1);
        const QString blocked = m_dir.filePath(pending.first());
        QVERIFY(QFile::remove(blocked));
        // A folder in the place of the file makes the final writing fail, and does so for any
        // user, which a change of permissions would not.
        QVERIFY(QDir().mkdir(blocked));
        QVERIFY_THROWS_EXCEPTION(xlsx::Error, book.close());
        // The folder belongs to the test, so the test removes it, before the writer's destructor
        // runs and before the folder is listed again.
        QVERIFY(QDir().rmdir(blocked));
    }
    // The comparison is by bytes, so even a rewrite with the same cells would be noticed.
    QCOMPARE(bytes(), before);
    QCOMPARE(temporaries(), QStringList());
    {
        xlsx::WorkbookWriter book(earlier);
        book.addSheet().writeRow({QStringLiteral("новое")});
        book.close();
    }
    QCOMPARE(xlsx::WorkbookReader(earlier).readSheet(0).value(0, 0), QVariant(QStringLiteral("новое")));
    // After a successful close the temporary file has become the target, so again nothing is left
    // beside it.
    QCOMPARE(temporaries(), QStringList());
}

// A text longer than a cell holds is cut to the limit, never in the middle of a
// character; the export finishes and names the rows of the sheet it cut.
void TestXlsx::longTextsAreCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");   // characters (UTF-16 units) in the cell
    QTest::addColumn<bool>("cut");
    // The limit itself is allowed: 32767 characters stay whole and the row is not reported as cut.
    QTest::newRow("exactly the limit") << QString(32767, u'щ') << 32767 << false;
    QTest::newRow("one over") << QString(32768, u'щ') << 32767 << true;
    QTest::newRow("a 40,000-character note") << QString(40000, u'ж') << 32767 << true;
    // a character outside the basic plane across the limit is left out whole
    QTest::newRow("a pair of surrogates across the limit")
        << QString(32766, u'a') + QStringLiteral("😀") + QString(100, u'b') << 32766 << true;
}

void TestXlsx::longTextsAreCut()
{
    QFETCH(QString, text);
    QFETCH(int, kept);
    QFETCH(bool, cut);
    RowsSource source;
    source.header = {QStringLiteral("Название"), QStringLiteral("Примечание")};
    // The first row is short and must not be reported. The long text comes twice, so the list of
    // cut rows has to hold more than its first find.
    source.rows = {{QStringLiteral("первая"), QStringLiteral("коротко")},
                   {QStringLiteral("вторая"), text},
                   {QStringLiteral("третья"), text}};
    const QString file = path(QStringLiteral("long.xlsx"));
    const xlsx::ExportResult result = xlsx::exportTable(source, file);
    // The header is not counted among the rows written.
    QCOMPARE(result.rowsWritten, 3);
    QVERIFY(!result.cancelled);
    // The rows are numbered as a user sees them in the sheet, from 1 and with the header. The
    // source rows with index 1 and 2 are therefore rows 3 and 4.
    QCOMPARE(result.cutRows, cut ? (QList<int>{3, 4}) : QList<int>{});
    const xlsx::SheetData data = xlsx::WorkbookReader(file).readSheet(0);
    QCOMPARE(data.rowCount(), 4);
    QCOMPARE(data.value(1, 1), QVariant(QStringLiteral("коротко")));
    // The text kept is exactly the beginning of the original. For the surrogate pair this is 32766
    // units: the pair would need units 32767 and 32768, and only one of them fits.
    QCOMPARE(data.value(2, 1).toString(), text.left(kept));
    QCOMPARE(data.value(3, 0), QVariant(QStringLiteral("третья")));
}

// The export tells its progress (of the total when the source knows it without
// counting) and stops when told to; a stopped export leaves no file, and an earlier
// file of the same name as it was.
void TestXlsx::progressAndCancel_data()
{
    QTest::addColumn<bool>("countKnown");
    // Counts the reports answered with "go on" before the one that stops: 0 stops at the first
    // report, 1 at the second.
    QTest::addColumn<int>("cancelAt");   // -1: never
    QTest::newRow("total known, to the end") << true << -1;
    QTest::newRow("total unknown, to the end") << false << -1;
    QTest::newRow("cancelled before the first row") << true << 0;
    QTest::newRow("cancelled on the way") << false << 1;
}

void TestXlsx::progressAndCancel()
{
    QFETCH(bool, countKnown);
    QFETCH(int, cancelAt);
    RowsSource source;
    source.header = {QStringLiteral("№"), QStringLiteral("Текст")};
    source.countKnown = countKnown;
    // Enough rows for the export to be still at work when the second report is due.
    const int rows = 60000;
    for (int i = 0; i < rows; ++i)
        source.rows << QVariantList{i, QStringLiteral("строка %1 с текстом подлиннее").arg(i)};
    const QString file = path(QStringLiteral("progress.xlsx"));
    const QString earlier = path(QStringLiteral("progress-earlier.xlsx"));
    // An earlier data row may have left a finished export under this name, and the check that no
    // file exists would then fail wrongly.
    QFile::remove(file);
    {
        xlsx::WorkbookWriter book(earlier);
        book.addSheet().writeRow({QStringLiteral("прежнее")});
        book.close();
    }
    // Every case runs against a name that is free and against one that is taken. The sums are the
    // same, but a cancelled export has to leave no file in one case and the old file in the other.
    for (const QString& target : {file, earlier}) {
        // The source serves both targets, so the flag has to be cleared before each export.
        source.counted = false;
        QList<QPair<int, int>> told;
        xlsx::ExportOptions options;
        options.progress = [&](int written, int total) {
            told.append({written, total});
            // the first report takes its time, so that the next one comes while rows are
            // still being written
            if (written == 0)
                QThread::msleep(120);
            // The report was appended above, so the size counts this one too. With cancelAt 1 the
            // first report gives 1 <= 1 and goes on, the second 2 <= 1 and stops.
            return cancelAt < 0 || told.size() <= cancelAt;
        };
        const xlsx::ExportResult result = xlsx::exportTable(source, target, options);
        QVERIFY(!told.isEmpty());
        // The first report comes before any row is written and already gives the total, or -1 if
        // the source would have to count.
        QCOMPARE(told.first(), qMakePair(0, countKnown ? rows : -1));
        for (const auto& t : told)
            QCOMPARE(t.second, countKnown ? rows : -1);
        // Asked only for a source with an unknown count: with a known one, knownRowCount() itself
        // sets the flag.
        if (!countKnown)
            QVERIFY(!source.counted);
        if (cancelAt < 0) {
            QVERIFY(!result.cancelled);
            QCOMPARE(result.rowsWritten, rows);
            QCOMPARE(told.last(), qMakePair(rows, countKnown ? rows : -1));
            // Reports may repeat a number but never go back, so a progress bar fed with them does
            // not jump.
            for (int i = 1; i < told.size(); ++i)
                QVERIFY(told[i].first >= told[i - 1].first);
            QCOMPARE(xlsx::WorkbookReader(target).readSheet(0).rowCount(), rows + 1);
            continue;
        }
        QVERIFY(result.cancelled);
        // Nothing is reported after the callback has said stop: with cancelAt 0 there is one
        // report, with 1 there are two.
        QCOMPARE(told.size(), cancelAt + 1);
        // The rows written are those of the last report, so the export stops at once and does not
        // finish another batch first.
        QCOMPARE(result.rowsWritten, told.last().first);
        QVERIFY(result.rowsWritten < rows);
        if (target == file) {
            QVERIFY(!QFileInfo::exists(file));
        } else {
            // The old text can still be read, so the cancelled export has not replaced the earlier
            // file.
            QCOMPARE(xlsx::WorkbookReader(earlier).readSheet(0).value(0, 0), QVariant(QStringLiteral("прежнее")));
        }
    }
}

// No window system is needed, as the guiless main sets up a QCoreApplication. The moc output
// follows because the test class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"
