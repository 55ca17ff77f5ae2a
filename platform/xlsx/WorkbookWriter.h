#pragma once
// Writing .xlsx workbooks through libxlsxwriter.
//
// By default the workbook is written in constant-memory mode: each row goes to a
// temporary file as soon as the next one starts, so a sheet of a million rows
// costs the memory of one row. That mode can only write forward, so a sheet is
// written as a stream: an optional header row, then rows, each row's cells from
// left to right (beginRow() / addCell(), or writeRow()). Column widths may be set
// at any time before close().
//
// Cell values are QVariants:
//   null or invalid        an empty cell
//   QString / text         a text cell (UTF-8 in the file); a text longer than a cell
//                          holds (MaxCellText characters) is cut to that length and the
//                          row is marked (rowWasCut)
//   ado::Decimal           a number, shown with as many decimal places as the value has
//   int, long long, double a number (NaN and infinities give an empty cell)
//   bool                   a boolean cell
//   QDate / QDateTime / QTime  a date serial with the date, date-time or time format
//                          (dates before 1900, which the format cannot hold, are written as text)
// Every failure throws xlsx::Error with libxlsxwriter's own text. The file is
// written by close(); a writer destroyed without close() leaves no file behind.
#include "XlsxError.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace xlsx {

class WorkbookWriter;

// the longest text a cell of the format holds
inline constexpr int MaxCellText = 32767;

class SheetWriter {
public:
    QString name() const { return m_name; }

    // width of a column (0-based) in characters of the default font, or in pixels
    void setColumnWidth(int column, double characters);
    void setColumnWidthPixels(int column, int pixels);

    // a row of captions in bold; the next row after those already written
    void writeHeader(const QStringList& captions);
    // starts the next row; the cells added after it fill it from column 0
    void beginRow();
    // the next cell of the current row
    void addCell(const QVariant& value);
    // beginRow() and addCell() for each value
    void writeRow(const QVariantList& values);

    // page breaks before the given rows (0-based, header included) when the sheet is printed
    void setPageBreaks(const QList<int>& rows);

    int rowCount() const { return m_row + 1; }   // rows begun so far, header included
    int currentColumn() const { return m_column; }
    // a text of the current row was cut to MaxCellText characters
    bool rowWasCut() const { return m_rowCut; }

private:
    friend class WorkbookWriter;
    SheetWriter(WorkbookWriter* book, lxw_worksheet* sheet, const QString& name)
        : m_book(book), m_sheet(sheet), m_name(name) {}
    void write(const QVariant& value, lxw_format* textFormat);
    void check(int error, const char* what) const;

    WorkbookWriter* m_book;
    lxw_worksheet* m_sheet;
    QString m_name;
    int m_row = -1;
    int m_column = 0;
    bool m_rowCut = false;
    std::vector<uint32_t> m_breaks;   // kept until the workbook is written, 0-terminated
};

class WorkbookWriter {
public:
    struct Options {
        bool constantMemory = true;
        QString dateFormat = QStringLiteral("dd.mm.yyyy");
        QString dateTimeFormat = QStringLiteral("dd.mm.yyyy hh:mm:ss");
        QString timeFormat = QStringLiteral("hh:mm:ss");
    };

    // throws xlsx::Error when the file cannot be created
    explicit WorkbookWriter(const QString& fileName);
    WorkbookWriter(const QString& fileName, const Options& options);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    QString fileName() const { return m_fileName; }
    // a new sheet at the end; an empty name gives "Sheet1", "Sheet2", ...
    // Throws on a name the format does not allow (over 31 characters, []:*?/\, a duplicate).
    SheetWriter& addSheet(const QString& name = QString());
    int sheetCount() const { return int(m_sheets.size()); }
    SheetWriter& sheet(int index) { return *m_sheets.at(size_t(index)); }

    // writes the file and releases the workbook; throws on failure (the
    // incomplete file is removed, an earlier file of the same name stays as it was)
    void close();
    bool isClosed() const { return m_book == nullptr; }

private:
    friend class SheetWriter;
    lxw_format* decimalFormat(int scale);
    void discard();

    QString m_fileName;
    QString m_temporaryName;   // the file written until close() gives it the target's name
    QByteArray m_nativeName;   // of the temporary file
    Options m_options;
    lxw_workbook* m_book = nullptr;
    std::vector<std::unique_ptr<SheetWriter>> m_sheets;
    lxw_format* m_header = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    lxw_format* m_time = nullptr;
    QHash<int, lxw_format*> m_decimals;   // number format by decimal places
};

} // namespace xlsx
