#include "WorkbookReader.h"
#include "ado/Decimal.h"
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <zip.h>

namespace xlsx {

namespace {

// ------------------------------------------------------------------ zip parts

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// The size of a sheet in the format: rows 1 to 1048576, columns A to XFD.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// The most cells readSheet keeps (every row is as wide as its last cell).
constexpr qint64 MaxSheetCells = 20'000'000;

// One XML part of the package, parsed as it is inflated, a block at a time.
class XmlPart {
public:
    XmlPart(zip_t* zip, const QString& fileName, const QString& entry, const ReadLimits& limits)
        : m_fileName(fileName), m_entry(entry), m_limits(limits)
    {
        m_file = zip_fopen(zip, entry.toUtf8().constData(), 0);
        if (!m_file)
            throw Error(QStringLiteral("%1: %2: %3").arg(fileName, entry, QString::fromLocal8Bit(zip_strerror(zip))));
    }
    ~XmlPart() { zip_fclose(m_file); }
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const auto t = m_xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (++m_depth > m_limits.maxDepth)
                    throw Error(QStringLiteral("%1: %2: элементы XML вложены глубже %3 уровней")
                                    .arg(m_fileName, m_entry).arg(m_limits.maxDepth));
            } else if (t == QXmlStreamReader::EndElement) {
                --m_depth;
            } else if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
                // a workbook never declares a document type; entities only serve to blow a file up
                throw Error(QStringLiteral("%1: %2: часть книги объявляет DTD или сущности XML, книга не читается")
                                .arg(m_fileName, m_entry));
            }
            if (t == QXmlStreamReader::Invalid) {
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_eof) {
                    refill();
                    continue;
                }
                throw Error(QStringLiteral("%1: %2: %3 (line %4)")
                                .arg(m_fileName, m_entry, m_xml.errorString()).arg(m_xml.lineNumber()));
            }
            return t;
        }
    }
    bool atEnd() const { return m_xml.tokenType() == QXmlStreamReader::EndDocument; }
    bool isStart(QLatin1StringView name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool isEnd(QLatin1StringView name) const { return m_xml.isEndElement() && m_xml.name() == name; }
    QString attribute(QLatin1StringView name) const { return m_xml.attributes().value(name).toString(); }
    QStringView attributeView(QLatin1StringView name) const { return m_xml.attributes().value(name); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }

    // the character data up to the end of the current element (called on its start)
    QString elementText()
    {
        QString text;
        int depth = 1;
        while (depth > 0) {
            const auto t = next();
            if (t == QXmlStreamReader::StartElement)
                ++depth;
            else if (t == QXmlStreamReader::EndElement)
                --depth;
            else if (t == QXmlStreamReader::Characters)
                text += m_xml.text();
            else if (t == QXmlStreamReader::EndDocument)
                break;
        }
        return text;
    }

    // the text of a string item (<si> or <is>, called on its start): its <t>
    // elements, rich-text runs included, phonetic guides left out
    QString stringItemText()
    {
        QString text;
        int depth = 1;
        int phonetic = 0;
        while (depth > 0) {
            const auto t = next();
            if (t == QXmlStreamReader::StartElement) {
                if (m_xml.name() == QLatin1StringView("rPh")) {
                    ++phonetic;
                    ++depth;
                } else if (m_xml.name() == QLatin1StringView("t") && phonetic == 0) {
                    text += elementText();
                } else {
                    ++depth;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (m_xml.name() == QLatin1StringView("rPh"))
                    --phonetic;
                --depth;
            } else if (t == QXmlStreamReader::EndDocument) {
                break;
            }
        }
        return text;
    }

private:
    void refill()
    {
        char buffer[1 << 16];
        const zip_int64_t n = zip_fread(m_file, buffer, sizeof buffer);
        if (n < 0)
            throw Error(QStringLiteral("%1: %2: %3").arg(m_fileName, m_entry,
                                                         QString::fromLocal8Bit(zip_file_strerror(m_file))));
        m_inflated += n;
        if (m_inflated > m_limits.maxPartBytes)
            throw Error(QStringLiteral("%1: %2: the part unpacks to more than %3 MB, the most this reader takes")
                            .arg(m_fileName, m_entry).arg(m_limits.maxPartBytes >> 20));
        if (n == 0)
            m_eof = true;
        else
            m_xml.addData(QByteArray(buffer, int(n)));
    }

    QString m_fileName;
    QString m_entry;
    zip_file_t* m_file = nullptr;
    ReadLimits m_limits;
    QXmlStreamReader m_xml;
    bool m_eof = false;
    qint64 m_inflated = 0;
    int m_depth = 0;
};

// "_xHHHH_" escapes of characters XML cannot carry ("_x000D_" for a carriage return)
QString unescapeText(const QString& s)
{
    if (!s.contains(QLatin1StringView("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

QString resolvePart(const QString& baseDir, const QString& target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseDir.isEmpty() ? target : baseDir + u'/' + target);
}

QString dirOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// ------------------------------------------------------------ number formats

enum class FormatKind { Other, Date, DateTime, Time };

FormatKind builtInKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return FormatKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return FormatKind::Time;
    if (id == 22)
        return FormatKind::DateTime;
    return FormatKind::Other;
}

// what a custom format code shows, from its first section with quoted text,
// escapes, colours and conditions left out
FormatKind codeKind(const QString& code)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (ch == u';')
            break;
        if (ch == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                break;
            i = close;
            continue;
        }
        if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
            continue;
        }
        if (ch == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                break;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time; anything else is a colour, condition or locale
            if (!inner.isEmpty() && (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's')
                && inner.count(inner.at(0)) == inner.size())
                time = true;
            i = close;
            continue;
        }
        if (code.mid(i, 5).compare(QLatin1StringView("AM/PM"), Qt::CaseInsensitive) == 0) {
            time = true;
            i += 4;
            continue;
        }
        if (code.mid(i, 3).compare(QLatin1StringView("A/P"), Qt::CaseInsensitive) == 0) {
            time = true;
            i += 2;
            continue;
        }
        if (code.mid(i, 7).compare(QLatin1StringView("General"), Qt::CaseInsensitive) == 0) {
            i += 6;
            continue;
        }
        switch (ch.toLower().unicode()) {
        case u'y':
        case u'd':
            date = true;
            break;
        case u'h':
        case u's':
            time = true;
            break;
        case u'm':
            month = true;
            break;
        default:
            break;
        }
    }
    if (month && !time)
        date = true;
    if (date && time)
        return FormatKind::DateTime;
    if (date)
        return FormatKind::Date;
    if (time)
        return FormatKind::Time;
    return FormatKind::Other;
}

// ---------------------------------------------------------------- cell values

void splitSerial(double serial, bool date1904, QDate* date, QTime* time)
{
    double days = std::floor(serial);
    qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    const qint64 d = qint64(days);
    if (date1904)
        *date = QDate(1904, 1, 1).addDays(d);
    else if (d >= 61)
        *date = QDate(1899, 12, 30).addDays(d);   // past the 29 February 1900 the 1900 system counts
    else
        *date = QDate(1899, 12, 31).addDays(d);
    *time = QTime::fromMSecsSinceStartOfDay(int(ms));
}

Cell::Type typeOfKind(FormatKind k)
{
    switch (k) {
    case FormatKind::Date: return Cell::Type::Date;
    case FormatKind::DateTime: return Cell::Type::DateTime;
    case FormatKind::Time: return Cell::Type::Time;
    case FormatKind::Other: break;
    }
    return Cell::Type::Number;
}

// "B12" -> column 1, row 11; false when the reference is not one. Letters and
// digits are counted only as far as a sheet reaches, so that no reference can
// overflow: the caller checks the result against MaxRows and MaxColumns.
bool parseReference(QStringView ref, int* row, int* column)
{
    qint64 c = 0, r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ((ref.at(i) >= u'A' && ref.at(i) <= u'Z') || (ref.at(i) >= u'a' && ref.at(i) <= u'z'));
         ++i)
        c = std::min<qint64>(c * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1), qint64(MaxColumns) + 1);
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (ref.at(i) < u'0' || ref.at(i) > u'9')
            return false;
        r = std::min<qint64>(r * 10 + (ref.at(i).unicode() - u'0'), qint64(MaxRows) + 1);
    }
    *row = int(r - 1);
    *column = int(c - 1);
    return r > 0;
}

} // namespace

// ----------------------------------------------------------------------- Cell

QVariant Cell::value() const
{
    switch (type) {
    case Type::Empty:
        return QVariant();
    case Type::Text:
    case Type::Error:
        return text;
    case Type::Number:
        return text.toDouble();
    case Type::Boolean:
        return text == QLatin1StringView("1") || text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
    case Type::Date:
    case Type::DateTime:
    case Type::Time: {
        QDate date;
        QTime time;
        bool ok = false;
        const double serial = text.toDouble(&ok);
        if (!ok) {
            // an ISO 8601 date cell (t="d")
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
            date = dt.date();
            time = dt.time();
        } else {
            splitSerial(serial, date1904, &date, &time);
        }
        if (type == Type::Date)
            return date;
        if (type == Type::Time)
            return time;
        return QDateTime(date, time);
    }
    }
    return QVariant();
}

std::optional<ado::Decimal> Cell::decimal() const
{
    if (type != Type::Number)
        return std::nullopt;
    QString s = text.trimmed();
    const qsizetype e = s.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (e < 0)
        return ado::Decimal::fromString(s);
    bool ok = false;
    const int exponent = s.mid(e + 1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    s.truncate(e);
    QString sign;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        if (s.at(0) == u'-')
            sign = QStringLiteral("-");
        s.remove(0, 1);
    }
    qsizetype point = s.indexOf(u'.');
    if (point < 0)
        point = s.size();
    else
        s.remove(point, 1);
    point += exponent;
    if (point <= 0) {
        s.prepend(QString(-point, u'0'));
        point = 0;
    } else if (point > s.size()) {
        s.append(QString(point - s.size(), u'0'));
    }
    const QString plain = sign + (point == 0 ? QStringLiteral("0") : s.left(point))
        + (point < s.size() ? u'.' + s.mid(point) : QString());
    return ado::Decimal::fromString(plain);
}

// ------------------------------------------------------------------ SheetData

int SheetData::columnCount() const
{
    int n = 0;
    for (const auto& r : rows)
        n = std::max(n, int(r.size()));
    return n;
}

const Cell& SheetData::cell(int row, int column) const
{
    static const Cell empty;
    if (row < 0 || row >= int(rows.size()) || column < 0 || column >= int(rows[size_t(row)].size()))
        return empty;
    return rows[size_t(row)].at(column);
}

// ------------------------------------------------------------- WorkbookReader

struct WorkbookReader::Private {
    QString fileName;
    ReadLimits limits;
    zip_t* zip = nullptr;
    bool date1904 = false;
    QStringList sheetNames;
    QStringList sheetParts;
    QStringList sharedStrings;
    std::vector<FormatKind> styleKinds;   // by cell style index (the "s" attribute)

    ~Private()
    {
        if (zip)
            zip_discard(zip);
    }

    bool hasPart(const QString& part) const { return zip_name_locate(zip, part.toUtf8().constData(), 0) >= 0; }

    // a text longer than a cell may hold is no text a spreadsheet wrote
    QString checkedText(const QString& text, const QString& where) const
    {
        if (text.size() > limits.maxTextLength)
            throw Error(QStringLiteral("%1: %2текст длиннее %3 знаков, больше, чем вмещает ячейка")
                            .arg(fileName, where.isEmpty() ? QString() : where + QStringLiteral(": "))
                            .arg(limits.maxTextLength));
        return text;
    }

    // the package as a whole: its number of parts, their declared sizes and packing
    // ratios, and no encrypted part
    void checkPackage()
    {
        const zip_int64_t entries = zip_get_num_entries(zip, 0);
        if (entries > limits.maxEntries)
            throw Error(QStringLiteral("%1: в архиве книги %2 частей, больше допустимых %3")
                            .arg(fileName).arg(entries).arg(limits.maxEntries));
        qint64 total = 0;
        for (zip_int64_t i = 0; i < entries; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0)
                throw Error(QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(zip_strerror(zip))));
            const QString name = QString::fromUtf8(st.name ? st.name : "");
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                throw Error(QStringLiteral("%1: часть %2 зашифрована, книга не читается").arg(fileName, name));
            if (!(st.valid & ZIP_STAT_SIZE))
                continue;
            const qint64 size = qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
            if (size > limits.maxPartBytes)
                throw Error(QStringLiteral("%1: %2: the part unpacks to more than %3 MB, the most this reader takes")
                                .arg(fileName, name).arg(limits.maxPartBytes >> 20));
            total += size;
            if (total > limits.maxTotalBytes)
                throw Error(QStringLiteral("%1: части книги распаковываются больше чем в %2 МБ, книга не читается")
                                .arg(fileName).arg(limits.maxTotalBytes >> 20));
            if ((st.valid & ZIP_STAT_COMP_SIZE) && size > (qint64(1) << 20)
                && size / std::max<qint64>(qint64(st.comp_size), 1) > limits.maxRatio)
                throw Error(QStringLiteral("%1: часть %2 сжата в %3 раз, больше допустимых %4: книга не читается")
                                .arg(fileName, name).arg(size / std::max<qint64>(qint64(st.comp_size), 1))
                                .arg(limits.maxRatio));
        }
    }

    // relationship id -> target part, and the target of the first relationship of a type
    void readRelationships(const QString& part, QHash<QString, QString>* byId, QHash<QString, QString>* byType)
    {
        if (!hasPart(part))
            return;
        // "xl/_rels/workbook.xml.rels" describes parts relative to "xl"
        const QString base = dirOf(dirOf(part));
        XmlPart xml(zip, fileName, part, limits);
        while (!xml.atEnd()) {
            xml.next();
            if (!xml.isStart(QLatin1StringView("Relationship")))
                continue;
            if (xml.attribute(QLatin1StringView("TargetMode")) == QLatin1StringView("External"))
                continue;
            const QString target = resolvePart(base, xml.attribute(QLatin1StringView("Target")));
            byId->insert(xml.attribute(QLatin1StringView("Id")), target);
            QString type = xml.attribute(QLatin1StringView("Type"));
            type = type.mid(type.lastIndexOf(u'/') + 1);
            if (!byType->contains(type))
                byType->insert(type, target);
        }
    }

    void readWorkbook(const QString& part, const QHash<QString, QString>& rels)
    {
        XmlPart xml(zip, fileName, part, limits);
        while (!xml.atEnd()) {
            xml.next();
            if (xml.isStart(QLatin1StringView("workbookPr"))) {
                const QStringView v = xml.attributeView(QLatin1StringView("date1904"));
                date1904 = v == QLatin1StringView("1") || v == QLatin1StringView("true");
            } else if (xml.isStart(QLatin1StringView("sheet"))) {
                QString id;
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1StringView("id") && a.namespaceUri().endsWith(QLatin1StringView("relationships")))
                        id = a.value().toString();
                sheetNames << xml.attribute(QLatin1StringView("name"));
                sheetParts << rels.value(id);
            }
        }
    }

    void readSharedStrings(const QString& part)
    {
        XmlPart xml(zip, fileName, part, limits);
        while (!xml.atEnd()) {
            xml.next();
            if (xml.isStart(QLatin1StringView("sst"))) {
                // the count is the file's word: room for a modest number at most ahead
                const int count = xml.attribute(QLatin1StringView("uniqueCount")).toInt();
                if (count > 0)
                    sharedStrings.reserve(std::min(count, 1 << 16));
            } else if (xml.isStart(QLatin1StringView("si"))) {
                sharedStrings << checkedText(unescapeText(xml.stringItemText()), QString());
            }
        }
    }

    void readStyles(const QString& part)
    {
        QHash<int, QString> codes;
        XmlPart xml(zip, fileName, part, limits);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.next();
            if (xml.isStart(QLatin1StringView("numFmt"))) {
                codes.insert(xml.attribute(QLatin1StringView("numFmtId")).toInt(),
                             xml.attribute(QLatin1StringView("formatCode")));
            } else if (xml.isStart(QLatin1StringView("cellXfs"))) {
                inCellXfs = true;
            } else if (xml.isEnd(QLatin1StringView("cellXfs"))) {
                inCellXfs = false;
            } else if (inCellXfs && xml.isStart(QLatin1StringView("xf"))) {
                const int id = xml.attribute(QLatin1StringView("numFmtId")).toInt();
                const auto custom = codes.constFind(id);
                styleKinds.push_back(custom != codes.constEnd() ? codeKind(custom.value()) : builtInKind(id));
            }
        }
    }
};

WorkbookReader::WorkbookReader(const QString& fileName, const ReadLimits& limits) : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    d->limits = limits;
    int code = 0;
    d->zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (!d->zip)
        throw Error(QStringLiteral("%1: %2").arg(fileName, zipErrorText(code)));
    d->checkPackage();

    QHash<QString, QString> rootById, rootByType;
    d->readRelationships(QStringLiteral("_rels/.rels"), &rootById, &rootByType);
    const QString workbook = rootByType.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    if (!d->hasPart(workbook))
        throw Error(QStringLiteral("%1: not a workbook (no %2)").arg(fileName, workbook));

    const qsizetype slash = workbook.lastIndexOf(u'/');
    const QString relsPart = dirOf(workbook) + (slash < 0 ? QString() : QStringLiteral("/")) + QStringLiteral("_rels/")
        + workbook.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, QString> byId, byType;
    d->readRelationships(relsPart, &byId, &byType);
    d->readWorkbook(workbook, byId);

    const QString strings = byType.value(QStringLiteral("sharedStrings"));
    if (!strings.isEmpty() && d->hasPart(strings))
        d->readSharedStrings(strings);
    const QString styles = byType.value(QStringLiteral("styles"));
    if (!styles.isEmpty() && d->hasPart(styles))
        d->readStyles(styles);
}

WorkbookReader::~WorkbookReader() = default;

QStringList WorkbookReader::sheetNames() const
{
    return d->sheetNames;
}

int WorkbookReader::sheetIndex(const QString& name) const
{
    return int(d->sheetNames.indexOf(name));
}

bool WorkbookReader::date1904() const
{
    return d->date1904;
}

void WorkbookReader::readRows(int sheet, const std::function<bool(int, const QList<Cell>&)>& visit) const
{
    readRows(sheet, false, visit);
}

void WorkbookReader::readRows(int sheet, bool formattedEmpty,
                              const std::function<bool(int, const QList<Cell>&)>& visit) const
{
    if (sheet < 0 || sheet >= d->sheetParts.size())
        throw Error(QStringLiteral("%1: no sheet %2").arg(d->fileName).arg(sheet + 1));
    const QString part = d->sheetParts.at(sheet);
    if (part.isEmpty() || !d->hasPart(part))
        throw Error(QStringLiteral("%1: sheet \"%2\" has no data part").arg(d->fileName, d->sheetNames.at(sheet)));

    XmlPart xml(d->zip, d->fileName, part, d->limits);
    QList<Cell> cells;
    bool rowHasValue = false;
    int row = -1;
    int column = -1;
    qint64 cellCount = 0;
    while (!xml.atEnd()) {
        xml.next();
        if (xml.isStart(QLatin1StringView("row"))) {
            bool ok = false;
            const int r = xml.attributeView(QLatin1StringView("r")).toInt(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            if (row >= MaxRows)
                throw Error(QStringLiteral("%1: sheet \"%2\": row %3 lies beyond the last row of a sheet (%4)")
                                .arg(d->fileName, d->sheetNames.at(sheet),
                                     ok ? xml.attribute(QLatin1StringView("r")) : QString::number(qint64(row) + 1))
                                .arg(MaxRows));
            column = -1;
            cells.clear();
            rowHasValue = false;
        } else if (xml.isEnd(QLatin1StringView("row"))) {
            if (rowHasValue && !visit(row, cells))
                return;
        } else if (xml.isStart(QLatin1StringView("c"))) {
            int r = row, c = column + 1;
            const QStringView ref = xml.attributeView(QLatin1StringView("r"));
            if (!ref.isEmpty() && !parseReference(ref, &r, &c))
                throw Error(QStringLiteral("%1: sheet \"%2\": bad cell reference \"%3\"")
                                .arg(d->fileName, d->sheetNames.at(sheet), ref.toString()));
            if (r < 0 || r >= MaxRows || c >= MaxColumns)
                throw Error(QStringLiteral("%1: sheet \"%2\": cell %3 lies outside a sheet (rows 1 to %4, columns A "
                                           "to XFD)")
                                .arg(d->fileName, d->sheetNames.at(sheet),
                                     ref.isEmpty() ? QStringLiteral("R%1C%2").arg(r + 1).arg(c + 1) : ref.toString())
                                .arg(MaxRows));
            column = c;
            const QString refText = ref.toString();   // the view ends with the token
            if (++cellCount > d->limits.maxCells)
                throw Error(QStringLiteral("%1: лист \"%2\" содержит больше %3 ячеек, книга не читается")
                                .arg(d->fileName, d->sheetNames.at(sheet)).arg(d->limits.maxCells));
            const QString t = xml.attribute(QLatin1StringView("t"));
            const QStringView styleText = xml.attributeView(QLatin1StringView("s"));
            const bool styled = !styleText.isEmpty() && styleText != QLatin1StringView("0");
            const int style = xml.attributeView(QLatin1StringView("s")).toInt();
            Cell cell;
            cell.date1904 = d->date1904;
            QString v;
            bool hasV = false;
            // the cell's children: <v> value, <f> formula, <is> inline string
            while (!xml.isEnd(QLatin1StringView("c"))) {
                xml.next();
                if (xml.atEnd())
                    break;
                if (xml.isStart(QLatin1StringView("v"))) {
                    v = xml.elementText();
                    hasV = true;
                } else if (xml.isStart(QLatin1StringView("is"))) {
                    cell.type = Cell::Type::Text;
                    cell.text = d->checkedText(unescapeText(xml.stringItemText()), refText);
                } else if (xml.isStart(QLatin1StringView("f"))) {
                    xml.elementText();
                }
            }
            if (t == QLatin1StringView("inlineStr")) {
                // read above
            } else if (!hasV) {
                cell.type = Cell::Type::Empty;
            } else if (t == QLatin1StringView("s")) {
                bool ok = false;
                const int index = v.toInt(&ok);
                if (!ok || index < 0 || index >= d->sharedStrings.size())
                    throw Error(QStringLiteral("%1: sheet \"%2\": cell %3 names a missing shared string")
                                    .arg(d->fileName, d->sheetNames.at(sheet), refText));
                cell.type = Cell::Type::Text;
                cell.text = d->sharedStrings.at(index);
            } else if (t == QLatin1StringView("str")) {
                cell.type = Cell::Type::Text;
                cell.text = d->checkedText(unescapeText(v), refText);
            } else if (t == QLatin1StringView("b")) {
                cell.type = Cell::Type::Boolean;
                cell.text = v.trimmed();
            } else if (t == QLatin1StringView("e")) {
                cell.type = Cell::Type::Error;
                cell.text = v;
            } else if (t == QLatin1StringView("d")) {
                const bool hasTime = v.contains(u'T');
                cell.type = hasTime ? Cell::Type::DateTime : Cell::Type::Date;
                cell.text = v.trimmed();
            } else {
                cell.type = style >= 0 && style < int(d->styleKinds.size())
                    ? typeOfKind(d->styleKinds[size_t(style)]) : Cell::Type::Number;
                cell.text = v.trimmed();
            }
            if (cell.isEmpty() && !(formattedEmpty && styled))
                continue;
            row = r;   // the cell's own reference wins (a cell outside its row element)
            if (cells.size() <= c)
                cells.resize(c + 1);
            cells[c] = cell;
            rowHasValue = true;
        }
    }
}

SheetData WorkbookReader::readSheet(int sheet) const
{
    SheetData data;
    if (sheet >= 0 && sheet < d->sheetNames.size())
        data.name = d->sheetNames.at(sheet);
    qint64 kept = 0;
    readRows(sheet, [&](int row, const QList<Cell>& cells) {
        kept += cells.size();
        if (kept > MaxSheetCells)
            throw Error(QStringLiteral("%1: sheet \"%2\" holds more than %3 cells (each row counted to its last "
                                       "cell), the most this reader keeps")
                            .arg(d->fileName, data.name).arg(MaxSheetCells));
        if (row >= int(data.rows.size()))
            data.rows.resize(size_t(row) + 1);
        data.rows[size_t(row)] = cells;
        return true;
    });
    return data;
}

} // namespace xlsx
