#include "Workbook.h"
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <freexl.h>

namespace xlsx {

namespace {

constexpr int SheetRows = 1048576;
constexpr int SheetColumns = 16384;
// rows kept from the opening pass for the reads by address that follow it (captions,
// a preview)
constexpr int CachedRows = 64;

const QDate SerialZero(1899, 12, 30);

// the serial of a date and time as the 1900 date system counts it
QString serialOf(const QDate& date, const QTime& time)
{
    const double serial = double(SerialZero.daysTo(date)) + double(time.msecsSinceStartOfDay()) / 86400000.0;
    return QString::number(serial, 'g', 17);
}

// the date and time of a date cell as the reader gives them, and whether the cell
// holds a time of day alone (a serial below 1)
bool splitDateCell(const Cell& cell, QDate* date, QTime* time, bool* timeOnly)
{
    Cell whole = cell;
    whole.type = Cell::Type::DateTime;
    const QDateTime dt = whole.value().toDateTime();
    if (!dt.date().isValid() && !dt.time().isValid())
        return false;
    bool numeric = false;
    const double serial = cell.text.toDouble(&numeric);
    *timeOnly = numeric && serial >= 0 && serial < 1;
    *date = dt.date();
    *time = dt.time().isValid() ? dt.time() : QTime(0, 0);
    return true;
}

QString timeText(const QLocale& locale, const QTime& time)
{
    // the locale's long time form without a time zone ("H:mm:ss")
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return locale.toString(time, format.trimmed());
}

// ------------------------------------------------------------------ .xlsx

class XlsxWorkbook : public Workbook {
public:
    XlsxWorkbook(const QString& fileName, const ReadLimits& limits, bool measure) : m_reader(fileName, limits)
    {
        m_fileName = fileName;
        if (m_reader.sheetNames().isEmpty())
            throw Error(QStringLiteral("%1: в книге нет ни одного листа").arg(fileName));
        m_sheetName = m_reader.sheetNames().first();
        if (!measure)
            return;
        int lastRow = 0, lastColumn = 0;
        m_reader.readRows(0, true, [&](int row, const QList<Cell>& cells) {
            lastRow = std::max(lastRow, row + 1);
            lastColumn = std::max(lastColumn, int(cells.size()));
            if (row < CachedRows) {
                if (int(m_cache.size()) <= row)
                    m_cache.resize(size_t(row) + 1);
                m_cache[size_t(row)] = cells;
            }
            return true;
        });
        if (lastRow > 0 && lastColumn > 0)
            m_last = CellRef{lastRow, lastColumn};
    }

    void readRows(int firstRow, const std::function<bool(int, const QList<Cell>&)>& visit) const override
    {
        m_reader.readRows(0, [&](int row, const QList<Cell>& cells) {
            return row + 1 < firstRow || visit(row + 1, cells);
        });
    }

protected:
    Cell cellAt(int row, int column) const override
    {
        if (row <= CachedRows) {
            if (row - 1 < int(m_cache.size()) && column - 1 < m_cache[size_t(row - 1)].size())
                return m_cache[size_t(row - 1)].at(column - 1);
            return Cell();
        }
        Cell found;
        m_reader.readRows(0, [&](int r, const QList<Cell>& cells) {
            if (r + 1 < row)
                return true;
            if (r + 1 == row && column - 1 < cells.size())
                found = cells.at(column - 1);
            return false;
        });
        return found;
    }

private:
    WorkbookReader m_reader;
    std::vector<QList<Cell>> m_cache;
};

// ------------------------------------------------------------------- .xls

QString freexlText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("файл не найден");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("не хватает памяти");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
        return QStringLiteral("контейнер файла повреждён (код FreeXL %1)").arg(code);
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("файл обрывается или повреждён (код FreeXL %1)").arg(code);
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("в файле нет исправной книги Excel (код FreeXL %1)").arg(code);
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("текст книги в неизвестной кодировке (код FreeXL %1)").arg(code);
    default:
        return QStringLiteral("ошибка чтения (код FreeXL %1)").arg(code);
    }
}

class XlsWorkbook : public Workbook {
public:
    XlsWorkbook(const QString& fileName, const ReadLimits& limits) : m_limits(limits)
    {
        m_fileName = fileName;
        if (QFileInfo(fileName).size() > limits.maxPartBytes)
            throw Error(QStringLiteral("%1: файл больше %2 МБ, книга не читается")
                            .arg(fileName).arg(limits.maxPartBytes >> 20));
        int rc = freexl_open(QFile::encodeName(fileName).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            m_handle = nullptr;
            throw Error(QStringLiteral("%1: %2").arg(fileName, freexlText(rc)));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            throw Error(QStringLiteral("%1: книга защищена паролем (зашифрована), она не читается").arg(fileName));
        unsigned int sheets = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
            throw Error(QStringLiteral("%1: в книге нет ни одного листа").arg(fileName));
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, 0, &name) == FREEXL_OK && name)
            m_sheetName = QString::fromUtf8(name);
        rc = freexl_select_active_worksheet(m_handle, 0);
        if (rc != FREEXL_OK)
            throw Error(QStringLiteral("%1: %2").arg(fileName, freexlText(rc)));
        rc = freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns);
        if (rc != FREEXL_OK)
            throw Error(QStringLiteral("%1: %2").arg(fileName, freexlText(rc)));
        if (qint64(m_rows) * m_columns > limits.maxCells)
            throw Error(QStringLiteral("%1: лист \"%2\" содержит больше %3 ячеек, книга не читается")
                            .arg(fileName, m_sheetName).arg(limits.maxCells));
        if (m_rows > 0 && m_columns > 0)
            m_last = CellRef{int(m_rows), int(m_columns)};
    }
    ~XlsWorkbook() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    void readRows(int firstRow, const std::function<bool(int, const QList<Cell>&)>& visit) const override
    {
        QList<Cell> cells;
        for (int row = std::max(firstRow, 1); row <= int(m_rows); ++row) {
            cells.clear();
            bool any = false;
            for (int c = 1; c <= int(m_columns); ++c) {
                Cell cell = cellAt(row, c);
                if (!cell.isEmpty()) {
                    if (cells.size() < c)
                        cells.resize(c);
                    cells[c - 1] = cell;
                    any = true;
                }
            }
            if (any && !visit(row, cells))
                return;
        }
    }

protected:
    Cell cellAt(int row, int column) const override
    {
        Cell cell;
        if (row < 1 || column < 1 || row > int(m_rows) || column > int(m_columns))
            return cell;
        FreeXL_CellValue v;
        const int rc = freexl_get_cell_value(m_handle, unsigned(row - 1), (unsigned short)(column - 1), &v);
        if (rc != FREEXL_OK)
            throw Error(QStringLiteral("%1: ячейка %2%3: %4")
                            .arg(m_fileName, columnLetters(column)).arg(row).arg(freexlText(rc)));
        switch (v.type) {
        case FREEXL_CELL_INT:
            cell.type = Cell::Type::Number;
            cell.text = QString::number(v.value.int_value);
            break;
        case FREEXL_CELL_DOUBLE:
            cell.type = Cell::Type::Number;
            cell.text = QString::number(v.value.double_value, 'g', 17);
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            cell.type = Cell::Type::Text;
            cell.text = QString::fromUtf8(v.value.text_value);
            if (cell.text.size() > m_limits.maxTextLength)
                throw Error(QStringLiteral("%1: %2%3: текст длиннее %4 знаков, больше, чем вмещает ячейка")
                                .arg(m_fileName, columnLetters(column)).arg(row).arg(m_limits.maxTextLength));
            break;
        case FREEXL_CELL_DATE:
            cell.type = Cell::Type::Date;
            cell.text = serialOf(QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate), QTime(0, 0));
            break;
        case FREEXL_CELL_DATETIME: {
            const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            cell.type = Cell::Type::DateTime;
            cell.text = serialOf(dt.date(), dt.time());
            break;
        }
        case FREEXL_CELL_TIME: {
            const QTime t = QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss"));
            cell.type = Cell::Type::Time;
            cell.text = QString::number(double(t.msecsSinceStartOfDay()) / 86400000.0, 'g', 17);
            break;
        }
        default:
            break;
        }
        return cell;
    }

private:
    ReadLimits m_limits;
    const void* m_handle = nullptr;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
};

} // namespace

bool parseAddress(const QString& address, CellRef* ref)
{
    qint64 column = 0, row = 0;
    qsizetype i = 0;
    for (; i < address.size() && address.at(i) >= u'A' && address.at(i) <= u'Z'; ++i)
        column = std::min<qint64>(column * 26 + (address.at(i).unicode() - u'A' + 1), SheetColumns + 1);
    if (i == 0 || i == address.size())
        return false;
    for (; i < address.size(); ++i) {
        if (address.at(i) < u'0' || address.at(i) > u'9')
            return false;
        row = std::min<qint64>(row * 10 + (address.at(i).unicode() - u'0'), SheetRows + 1);
    }
    if (row < 1 || row > SheetRows || column > SheetColumns)
        return false;
    *ref = CellRef{int(row), int(column)};
    return true;
}

QString columnLetters(int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString& fileName, const ReadLimits& limits, bool Measure)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: файл не открывается: %2").arg(fileName, file.errorString()));
    const QByteArray head = file.read(8);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return std::make_unique<XlsxWorkbook>(fileName, limits, Measure);
    if (head == compound) {
        // an encrypted .xlsx travels in a compound file with a stream of this name
        file.seek(0);
        static const QByteArray encrypted = QString(QStringLiteral("EncryptedPackage")).toUtf8();
        QByteArray utf16;
        for (char ch : encrypted)
            utf16 += QByteArray(1, ch) + QByteArray(1, '\0');
        QByteArray block;
        while (!(block = file.read(1 << 20)).isEmpty())
            if (block.contains(utf16))
                throw Error(QStringLiteral("%1: книга зашифрована паролем, она не читается").arg(fileName));
        file.close();
        return std::make_unique<XlsWorkbook>(fileName, limits);
    }
    throw Error(QStringLiteral("%1: файл не является книгой Excel (.xlsx или .xls)").arg(fileName));
}

QString Workbook::cellText(const QString& address) const
{
    CellRef ref;
    if (!parseAddress(address, &ref))
        throw Error(QStringLiteral("%1: \"%2\" не адрес ячейки").arg(m_fileName, address));
    return cellText(ref.row, ref.column);
}

QString Workbook::cellText(int row, int column) const
{
    return textOf(cellAt(row, column));
}

QString Workbook::textOf(const Cell& cell)
{
    const QLocale locale;
    switch (cell.type) {
    case Cell::Type::Empty:
        return QString();
    case Cell::Type::Text:
        return cell.text;
    case Cell::Type::Error:
        throw Error(QStringLiteral("в ячейке значение ошибки %1, оно не переводится в текст").arg(cell.text));
    case Cell::Type::Boolean:
        return cell.value().toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case Cell::Type::Number: {
        bool ok = false;
        const double v = cell.text.toDouble(&ok);
        if (!ok)
            return cell.text;
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(v, 'g', 15);
    }
    case Cell::Type::Date:
    case Cell::Type::DateTime:
    case Cell::Type::Time: {
        QDate date;
        QTime time;
        bool timeOnly = false;
        if (!splitDateCell(cell, &date, &time, &timeOnly))
            return cell.text;
        if (timeOnly)
            return timeText(locale, time);
        QString text = locale.toString(date, QLocale::ShortFormat);
        if (time != QTime(0, 0))
            text += u' ' + timeText(locale, time);
        return text;
    }
    }
    return QString();
}

} // namespace xlsx
