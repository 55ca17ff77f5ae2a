#include "WorkbookWriter.h"
#include "ado/Decimal.h"
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTime>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>
#include <xlsxwriter.h>

namespace xlsx {

namespace {

QString libraryText(int error)
{
    return QString::fromUtf8(lxw_strerror(lxw_error(error)));
}

// days of the 1900 date system: serial 1 is 1900-01-01 and the system counts a
// 29 February 1900 that never was, so from March 1900 on the serial is one more
const QDate Epoch1900(1899, 12, 31);
const QDate FirstMarch1900(1900, 3, 1);

double dateSerial(const QDate& d)
{
    const qint64 days = Epoch1900.daysTo(d);
    return double(d >= FirstMarch1900 ? days + 1 : days);
}

double timeFraction(const QTime& t)
{
    return double(t.msecsSinceStartOfDay()) / 86400000.0;
}

// libxlsxwriter prints numbers with printf's "%.16G", which follows LC_NUMERIC;
// a Russian locale would put a comma in the file. Every call that may print a
// number runs with the C numeric locale on this thread.
class CNumbers {
public:
    CNumbers() : m_previous(uselocale(cLocale())) {}
    ~CNumbers() { uselocale(m_previous); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;
private:
    static locale_t cLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return c;
    }
    locale_t m_previous;
};

} // namespace

// ---------------------------------------------------------------- SheetWriter

void SheetWriter::check(int error, const char* what) const
{
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("%1: %2 (sheet \"%3\", row %4, column %5): %6")
                        .arg(m_book->m_fileName, QString::fromLatin1(what), m_name)
                        .arg(m_row + 1).arg(m_column + 1).arg(libraryText(error)));
}

void SheetWriter::setColumnWidth(int column, double characters)
{
    check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), characters, nullptr),
          "column width");
}

void SheetWriter::setPageBreaks(const QList<int>& rows)
{
    m_breaks.clear();
    for (int r : rows)
        if (r > 0 && m_breaks.size() < 1023)   // the format's limit
            m_breaks.push_back(uint32_t(r));
    if (m_breaks.empty())
        return;
    m_breaks.push_back(0);
    check(worksheet_set_h_pagebreaks(m_sheet, m_breaks.data()), "page breaks");
}

void SheetWriter::setColumnWidthPixels(int column, int pixels)
{
    check(worksheet_set_column_pixels(m_sheet, lxw_col_t(column), lxw_col_t(column), uint32_t(pixels), nullptr),
          "column width");
}

void SheetWriter::writeHeader(const QStringList& captions)
{
    beginRow();
    for (const QString& caption : captions) {
        write(caption, m_book->m_header);
        ++m_column;
    }
}

void SheetWriter::beginRow()
{
    if (m_book->isClosed())
        throw Error(QStringLiteral("%1: the workbook is already closed").arg(m_book->m_fileName));
    if (m_row + 1 >= int(LXW_ROW_MAX))
        throw Error(QStringLiteral("%1: sheet \"%2\" is full (%3 rows)").arg(m_book->m_fileName, m_name).arg(LXW_ROW_MAX));
    ++m_row;
    m_column = 0;
    m_rowCut = false;
}

void SheetWriter::addCell(const QVariant& value)
{
    if (m_row < 0)
        throw Error(QStringLiteral("%1: a cell written before its row was begun").arg(m_book->m_fileName));
    write(value, nullptr);
    ++m_column;
}

void SheetWriter::writeRow(const QVariantList& values)
{
    beginRow();
    for (const QVariant& v : values)
        addCell(v);
}

void SheetWriter::write(const QVariant& value, lxw_format* textFormat)
{
    const CNumbers numbers;
    if (m_column >= int(LXW_COL_MAX))
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, "cell");
    const lxw_row_t r = lxw_row_t(m_row);
    const lxw_col_t c = lxw_col_t(m_column);
    if (value.isNull() || !value.isValid()) {
        if (textFormat)
            check(worksheet_write_blank(m_sheet, r, c, textFormat), "empty cell");
        return;   // an empty cell is no cell at all
    }
    const int type = value.metaType().id();
    if (type == qMetaTypeId<ado::Decimal>()) {
        const ado::Decimal d = value.value<ado::Decimal>();
        check(worksheet_write_number(m_sheet, r, c, d.toDouble(), m_book->decimalFormat(d.scale())), "number");
        return;
    }
    switch (type) {
    case QMetaType::Bool:
        check(worksheet_write_boolean(m_sheet, r, c, value.toBool() ? 1 : 0, nullptr), "boolean");
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double n = value.toDouble();
        if (std::isfinite(n))
            check(worksheet_write_number(m_sheet, r, c, n, nullptr), "number");
        return;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (d < QDate(1900, 1, 1)) {
            write(d.toString(QStringLiteral("dd.MM.yyyy")), textFormat);
            return;
        }
        check(worksheet_write_number(m_sheet, r, c, dateSerial(d), m_book->m_date), "date");
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.date() < QDate(1900, 1, 1)) {
            write(dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), textFormat);
            return;
        }
        check(worksheet_write_number(m_sheet, r, c, dateSerial(dt.date()) + timeFraction(dt.time()),
                                     m_book->m_dateTime), "date");
        return;
    }
    case QMetaType::QTime:
        check(worksheet_write_number(m_sheet, r, c, timeFraction(value.toTime()), m_book->m_time), "time");
        return;
    default:
        break;
    }
    if (!value.canConvert<QString>())
        return;   // pictures and other binary values have no cell form
    QString whole = value.toString();
    if (whole.size() > MaxCellText) {
        // the format holds no more: the cell keeps its first part (never half a character)
        int cut = MaxCellText;
        if (whole.at(cut - 1).isHighSurrogate())
            --cut;
        whole.truncate(cut);
        m_rowCut = true;
    }
    const QByteArray text = whole.toUtf8();
    check(worksheet_write_string(m_sheet, r, c, text.constData(), textFormat), "text");
}

// ------------------------------------------------------------- WorkbookWriter

WorkbookWriter::WorkbookWriter(const QString& fileName) : WorkbookWriter(fileName, Options()) {}

WorkbookWriter::WorkbookWriter(const QString& fileName, const Options& options)
    : m_fileName(fileName), m_options(options)
{
    // The workbook is written under a temporary name in the target's folder and takes
    // the target's name only once it is complete: a failed export leaves an earlier
    // file of that name as it was. libxlsxwriter opens its file only when the workbook
    // is closed: the temporary file made now shows at once whether the folder can be
    // written, before any row is produced.
    const QFileInfo target(fileName);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw Error(QStringLiteral("%1: %2: %3").arg(fileName, libraryText(LXW_ERROR_CREATING_XLSX_FILE),
                                                     temporary.errorString()));
    m_temporaryName = temporary.fileName();
    m_nativeName = QFile::encodeName(m_temporaryName);
    temporary.close();

    lxw_workbook_options opts{};
    opts.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    opts.tmpdir = nullptr;
    opts.use_zip64 = LXW_TRUE;   // large sheets pass 4 GB of XML before compression sooner than one thinks
    m_book = workbook_new_opt(m_nativeName.constData(), &opts);
    if (!m_book) {
        QFile::remove(m_temporaryName);
        throw Error(QStringLiteral("%1: %2").arg(fileName, libraryText(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    }
    m_header = workbook_add_format(m_book);
    format_set_bold(m_header);
    auto numberFormat = [this](const QString& code) {
        lxw_format* f = workbook_add_format(m_book);
        format_set_num_format(f, code.toUtf8().constData());
        return f;
    };
    m_date = numberFormat(options.dateFormat);
    m_dateTime = numberFormat(options.dateTimeFormat);
    m_time = numberFormat(options.timeFormat);
}

WorkbookWriter::~WorkbookWriter()
{
    discard();
}

void WorkbookWriter::discard()
{
    if (!m_book)
        return;
    const CNumbers numbers;
    lxw_workbook_free(m_book);
    m_book = nullptr;
    QFile::remove(m_temporaryName);
}

SheetWriter& WorkbookWriter::addSheet(const QString& name)
{
    if (!m_book)
        throw Error(QStringLiteral("%1: the workbook is already closed").arg(m_fileName));
    const QByteArray utf8 = name.toUtf8();
    const char* n = name.isEmpty() ? nullptr : utf8.constData();
    if (n) {
        const lxw_error e = workbook_validate_sheet_name(m_book, n);
        if (e != LXW_NO_ERROR)
            throw Error(QStringLiteral("%1: sheet \"%2\": %3").arg(m_fileName, name, libraryText(e)));
    }
    lxw_worksheet* ws = workbook_add_worksheet(m_book, n);
    if (!ws)
        throw Error(QStringLiteral("%1: sheet \"%2\": %3").arg(m_fileName, name, libraryText(LXW_ERROR_CREATING_TMPFILE)));
    const QString actual = name.isEmpty() ? QStringLiteral("Sheet%1").arg(m_sheets.size() + 1) : name;
    m_sheets.push_back(std::unique_ptr<SheetWriter>(new SheetWriter(this, ws, actual)));
    return *m_sheets.back();
}

lxw_format* WorkbookWriter::decimalFormat(int scale)
{
    if (scale <= 0)
        return nullptr;
    auto it = m_decimals.constFind(scale);
    if (it != m_decimals.constEnd())
        return it.value();
    lxw_format* f = workbook_add_format(m_book);
    const QByteArray code = "0." + QByteArray(scale, '0');
    format_set_num_format(f, code.constData());
    m_decimals.insert(scale, f);
    return f;
}

void WorkbookWriter::close()
{
    if (!m_book)
        return;
    if (m_sheets.empty())
        addSheet();   // a workbook needs at least one sheet
    lxw_workbook* book = m_book;
    m_book = nullptr;
    const CNumbers numbers;
    const lxw_error e = workbook_close(book);   // frees the workbook whatever happens
    if (e != LXW_NO_ERROR) {
        QFile::remove(m_temporaryName);
        throw Error(QStringLiteral("%1: %2").arg(m_fileName, libraryText(e)));
    }
    // the temporary file is readable by its owner only: the export keeps the permissions
    // of the file it replaces, or gets those of any new file of the user
    QFileDevice::Permissions permissions = QFileInfo(m_fileName).permissions();
    if (!QFileInfo::exists(m_fileName)) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        permissions = {};
        const std::pair<mode_t, QFileDevice::Permission> bits[] = {
            {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner}, {S_IRGRP, QFileDevice::ReadGroup},
            {S_IWGRP, QFileDevice::WriteGroup}, {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
        for (const auto& [bit, permission] : bits)
            if (!(mask & bit))
                permissions |= permission;
    }
    QFile::setPermissions(m_temporaryName, permissions | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename() replaces an earlier file in one step: it is there whole, old or new
    errno = 0;
    if (std::rename(m_nativeName.constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(m_temporaryName);
        throw Error(QStringLiteral("%1: %2: %3").arg(m_fileName, libraryText(LXW_ERROR_CREATING_XLSX_FILE), reason));
    }
}

} // namespace xlsx
