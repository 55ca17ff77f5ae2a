/*
 * Copies a query result into compact bytes, row after row in large blocks, and turns them back
 * into variants when a value is asked for. The constructor measures a row, reserves room and
 * writes a null mask followed by the values that are not null; decode() and skip() walk the same
 * bytes, so these three must agree on each layout. The bytes carry no column mark: a value is
 * found by passing those before it. Rows changed or added later are held as lists in m_written,
 * and a Ref tells where a row is. row() keeps unpacked rows in m_unpacked, which changes must
 * invalidate.
 */
#include "PackedRows.h"
#include "AdoInternal.h"
#include "Decimal.h"
#include <cstring>
#include <mutex>

namespace ado::detail {

namespace {

// A value's layout after the row's null mask, by the field's type:
//   bool 1 byte; int 4; bigint, float 8; date 8 (Julian day; invalid: the null day);
//   time 4 (milliseconds of the day, -1 invalid);
//   time stamp: 1 byte (0 invalid, 1 local, 2 with a zone offset), then the day (8),
//     the milliseconds (4) and, with an offset, its seconds (4);
//   numeric: 1 byte (the scale; +0x40 when the units need 16 bytes; 0x80 for a text
//     such as NaN, then a text), then the units (8 or 16);
//   text, bytea: the length (LEB128), then the bytes (UTF-8 for texts).
enum class Kind : quint8 { Bool, Int, LongLong, Double, Decimal, Date, Time, DateTime, Bytes, Void, Text };

Kind kindOf(QMetaType::Type t)
{
    // Decimal's id is assigned at run time, so it cannot be a case label. Types not listed below
    // are kept as text.
    if (int(t) == qMetaTypeId<Decimal>())
        return Kind::Decimal;
    switch (t) {
    case QMetaType::Bool: return Kind::Bool;
    case QMetaType::Int: return Kind::Int;
    case QMetaType::LongLong: return Kind::LongLong;
    case QMetaType::Double: return Kind::Double;
    case QMetaType::QDate: return Kind::Date;
    case QMetaType::QTime: return Kind::Time;
    case QMetaType::QDateTime: return Kind::DateTime;
    case QMetaType::QByteArray: return Kind::Bytes;
    case QMetaType::Void: return Kind::Void;
    default: return Kind::Text;
    }
}

// Both flags lie above the greatest scale, 30, so a scale and a flag share one byte: scale 5 with
// wide units is 0x45.
constexpr quint8 kWideUnits = 0x40;
constexpr quint8 kTextNumber = 0x80;

template<typename T>
void put(char*& out, T v)
{
    // Values follow the mask and each other without padding, so they may lie at any address;
    // memcpy does not need the alignment that access through a cast pointer would.
    std::memcpy(out, &v, sizeof v);
    out += sizeof v;
}

template<typename T>
T take(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

void putBytes(char*& out, const char* s, size_t n)
{
    size_t len = n;
    do {
        // Seven bits a byte, lowest first, with the top bit set while more follow: 300 is written
        // as 0xAC 0x02, and 0 still takes one byte.
        const quint8 b = quint8(len & 0x7f);
        len >>= 7;
        *out++ = char(len ? b | 0x80 : b);
    } while (len);
    std::memcpy(out, s, n);
    out += n;
}

// the most bytes a value of `length` text bytes takes (its length and the largest layout)
constexpr size_t kLengthBytes = 10;
// A time stamp with an offset (1 + 8 + 4 + 4) and a wide numeric (1 + 16) both take 17 bytes.
// put() checks no bounds, so a larger layout must raise this. The ten length bytes above are what
// 64 bits need in groups of seven.
constexpr size_t kLargestFixed = 1 + 16;

size_t takeLength(const char*& p)
{
    size_t len = 0;
    int shift = 0;
    quint8 b = 0;
    do {
        b = quint8(*p++);
        len |= size_t(b & 0x7f) << shift;
        shift += 7;
    } while (b & 0x80);
    return len;
}

void putTimestamp(char*& out, const char* s)
{
    const PgTimestamp t = parseTimestamp(s);
    // An invalid time stamp is its form byte alone, so readers must stop after a 0.
    if (!t.date.isValid()) {
        put<quint8>(out, 0);
        return;
    }
    put<quint8>(out, t.hasOffset ? 2 : 1);
    put<qint64>(out, t.date.toJulianDay());
    put<qint32>(out, t.time.isValid() ? t.time.msecsSinceStartOfDay() : -1);
    if (t.hasOffset)
        put<qint32>(out, t.offsetSeconds);
}

QTime timeOf(qint32 ms) { return ms < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(ms); }

// The server's usual forms of a date and a time stamp are read here by arithmetic; any
// other text (a year before 1000 or after 9999, BC, infinity, 24:00:00) goes to the
// general reader, whose result these give for the texts they take.

// the value of the `n` decimal digits at `p`, -1 when one is not a digit
int digitsAt(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = unsigned(quint8(p[i])) - unsigned('0');
        if (d > 9)
            return -1;
        v = v * 10 + int(d);
    }
    return v;
}

// "YYYY-MM-DD" at s: its Julian day; false when it is not a valid day in that form
bool readDay(const char* s, qint64* day)
{
    // Ten characters are read without a length check, so callers make sure of them first.
    if (s[4] != '-' || s[7] != '-')
        return false;
    const int y = digitsAt(s, 4), m = digitsAt(s + 5, 2), d = digitsAt(s + 8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > days[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    // the Gregorian calendar's day count, as QDate counts it
    const int a = (14 - m) / 12;
    // Years are counted from March, so that the leap day comes last: January and February get a =
    // 1 and belong to the year before. For 2000-01-01, yy is 6799 and mm is 10, so the day is 1 +
    // 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
    const qint64 yy = qint64(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    *day = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return true;
}

bool putDayFast(char*& out, const char* s, int len)
{
    qint64 day = 0;
    // Nothing is written before a refusal, as the general reader's result then goes to the same
    // place.
    if (len != 10 || !readDay(s, &day))
        return false;
    put<qint64>(out, day);
    return true;
}

// "YYYY-MM-DD HH:MM:SS[.fff…][±HH[:MM[:SS]]]": written as putTimestamp writes it
bool putTimestampFast(char*& out, const char* s, int len)
{
    qint64 day = 0;
    if (len < 19 || s[10] != ' ' || s[13] != ':' || s[16] != ':' || !readDay(s, &day))
        return false;
    const int h = digitsAt(s + 11, 2), mi = digitsAt(s + 14, 2), sec = digitsAt(s + 17, 2);
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
        return false;
    int i = 19;
    int ms = 0;
    if (i < len && s[i] == '.') {
        ++i;
        int scale = 100;
        while (i < len && s[i] >= '0' && s[i] <= '9') {
            // Digits after the third are worth 0, as scale runs 100, 10, 1, 0: .5 gives 500 ms and
            // .123456 gives 123, cut and not rounded.
            ms += (s[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
    }
    bool hasOffset = false;
    int offset = 0;
    if (i < len && (s[i] == '+' || s[i] == '-')) {
        const int sign = s[i] == '-' ? -1 : 1;
        ++i;
        const int parts[] = {3600, 60, 1};
        for (int k = 0; k < 3; ++k) {
            if (k > 0) {
                // Minutes and seconds of the offset are optional, and each needs its colon: +05:30
                // adds 5 * 3600 and 30 * 60 to 19800 seconds.
                if (i >= len || s[i] != ':')
                    break;
                ++i;
            }
            const int v = i + 2 <= len ? digitsAt(s + i, 2) : -1;
            if (v < 0)
                return false;
            offset += v * parts[k];
            i += 2;
        }
        hasOffset = true;
        offset *= sign;
    }
    // Text left over, such as " BC", changes the meaning, so the general reader takes it. This
    // last check still comes before the first put().
    if (i != len)
        return false;
    put<quint8>(out, hasOffset ? 2 : 1);
    put<qint64>(out, day);
    put<qint32>(out, ((h * 60 + mi) * 60 + sec) * 1000 + ms);
    if (hasOffset)
        put<qint32>(out, offset);
    return true;
}

} // namespace

PackedRowSource::PackedRowSource(const PGresult* res, const std::vector<FieldDef>& fields)
{
    settleLocalZone();
    const int columns = int(fields.size());
    std::vector<Kind> kinds;
    for (const FieldDef& f : fields) {
        kinds.push_back(kindOf(f.type));
        m_kinds.push_back(quint8(kinds.back()));
    }
    m_maskBytes = (columns + 7) / 8;

    const int n = PQntuples(res);
    m_rows.reserve(size_t(n));
    std::vector<unsigned char*> unescaped(size_t(columns), nullptr);
    std::vector<size_t> unescapedSize(size_t(columns), 0);
    // each cell of a row asked of the result once: its text (null for NULL) and length
    std::vector<const char*> texts(size_t(columns), nullptr);
    std::vector<int> lengths(size_t(columns), 0);
    for (int r = 0; r < n; ++r) {
        // room for the row at its largest, then the values written in place
        size_t room = size_t(m_maskBytes);
        for (int c = 0; c < columns; ++c) {
            const int len = PQgetlength(res, r, c);
            // Empty text and NULL both have length 0, so PQgetisnull is needed for that length
            // only. A void column is treated as null: it gets its mask bit and no bytes.
            if ((len == 0 && PQgetisnull(res, r, c)) || kinds[size_t(c)] == Kind::Void) {
                texts[size_t(c)] = nullptr;
                continue;
            }
            const char* s = PQgetvalue(res, r, c);
            texts[size_t(c)] = s;
            lengths[size_t(c)] = len;
            if (kinds[size_t(c)] == Kind::Bytes) {
                // Unescaped already in the measuring pass, because the size is known only
                // afterwards. The buffer is allocated by libpq, so it is released with PQfreemem
                // once its bytes are copied.
                unescaped[size_t(c)] = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s),
                                                       &unescapedSize[size_t(c)]);
                room += unescapedSize[size_t(c)] + kLengthBytes;
            } else {
                room += kinds[size_t(c)] == Kind::Text || kinds[size_t(c)] == Kind::Decimal
                    ? size_t(len) + kLengthBytes + kLargestFixed
                    : kLargestFixed;
            }
        }
        char* const start = reserve(room);
        char* row = start + m_maskBytes;
        // A reused block still holds bytes of an earlier result, so the mask must be cleared
        // before bits are set in it.
        std::memset(start, 0, size_t(m_maskBytes));
        for (int c = 0; c < columns; ++c) {
            const char* s = texts[size_t(c)];
            if (!s) {
                start[c / 8] = char(start[c / 8] | (1 << (c % 8)));
                continue;
            }
            const int len = lengths[size_t(c)];
            switch (kinds[size_t(c)]) {
            case Kind::Bool: put<quint8>(row, s[0] == 't'); break;
            case Kind::Int: put<qint32>(row, qint32(integerOf(s, len))); break;
            case Kind::LongLong: put<qint64>(row, integerOf(s, len)); break;
            case Kind::Double: put<double>(row, doubleOf(s, len)); break;
            case Kind::Date:
                if (!putDayFast(row, s, len))
                    put<qint64>(row, parseDateText(s).toJulianDay());
                break;
            case Kind::Time: {
                const QTime t = parseTimeText(s);
                put<qint32>(row, t.isValid() ? t.msecsSinceStartOfDay() : -1);
                break;
            }
            case Kind::DateTime:
                if (!putTimestampFast(row, s, len))
                    putTimestamp(row, s);
                break;
            case Kind::Decimal: {
                const std::optional<Decimal> d = Decimal::fromLatin1(s, len);
                // What Decimal cannot hold, such as NaN or more digits than 128 bits take, is kept
                // as text and comes back as a string. 12.34 takes 9 bytes: the scale 2, then 1234
                // in 8 bytes.
                if (!d) {
                    put<quint8>(row, kTextNumber);
                    putBytes(row, s, size_t(len));
                } else if (d->units() >= std::numeric_limits<qint64>::min()
                           && d->units() <= std::numeric_limits<qint64>::max()) {
                    put<quint8>(row, quint8(d->scale()));
                    put<qint64>(row, qint64(d->units()));
                } else {
                    put<quint8>(row, quint8(d->scale() | kWideUnits));
                    put<DecimalUnits>(row, d->units());
                }
                break;
            }
            case Kind::Bytes:
                putBytes(row, reinterpret_cast<const char*>(unescaped[size_t(c)]), unescapedSize[size_t(c)]);
                PQfreemem(unescaped[size_t(c)]);
                unescaped[size_t(c)] = nullptr;
                break;
            case Kind::Void: break;
            case Kind::Text: putBytes(row, s, size_t(len)); break;
            }
        }
        // A row's place is its block number and the offset within that block. m_used moves by the
        // bytes really written, so the next row starts right behind and the unused part of the
        // room is given back.
        m_rows.push_back({quint32(m_blocks.size() - 1), quint32(start - m_blocks.back().get())});
        m_used += size_t(row - start);
    }
}

namespace {

// Blocks of results closed lately, kept for the next result read: a list opened again
// and again writes into memory the process has already touched instead of asking the
// system for fresh pages each time. A few megabytes at most are kept.
class SpareBlocks {
public:
    static std::unique_ptr<char[]> take()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        auto& spare = blocks();
        if (spare.empty())
            return {};
        std::unique_ptr<char[]> b = std::move(spare.back());
        spare.pop_back();
        return b;
    }

    static void give(std::unique_ptr<char[]> block)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        auto& spare = blocks();
        if (spare.size() < kKept)
            spare.push_back(std::move(block));
    }

private:
    static constexpr size_t kKept = 16;
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::unique_ptr<char[]>>& blocks()
    {
        static std::vector<std::unique_ptr<char[]>> spare;
        return spare;
    }
};

} // namespace

PackedRowSource::~PackedRowSource()
{
    // Only blocks of the standard size are passed on, since reserve() takes a spare block to have
    // exactly kBlockSize bytes; others are freed with m_blocks.
    for (size_t b = 0; b < m_blocks.size(); ++b)
        if (m_blockSizes[b] == kBlockSize)
            SpareBlocks::give(std::move(m_blocks[b]));
}

char* PackedRowSource::reserve(size_t size)
{
    // A row never spans two blocks: when it does not fit, the rest of the block stays unused, and
    // a row larger than kBlockSize gets a block sized for it. m_used is not moved here; the caller
    // adds what it wrote.
    if (m_blocks.empty() || m_used + size > m_blockCapacity) {
        m_blockCapacity = std::max(kBlockSize, size);
        std::unique_ptr<char[]> block = m_blockCapacity == kBlockSize ? SpareBlocks::take() : nullptr;
        if (!block)
            block.reset(new char[m_blockCapacity]);
        m_blocks.push_back(std::move(block));
        m_blockSizes.push_back(m_blockCapacity);
        m_used = 0;
    }
    return m_blocks.back().get() + m_used;
}

// Reads one value that is not null and leaves p at the next one. p must stand exactly at this
// column's bytes, for nothing in them would reveal a mistake.
QVariant PackedRowSource::decode(const char*& p, int column) const
{
    switch (Kind(m_kinds[size_t(column)])) {
    case Kind::Bool: return QVariant(take<quint8>(p) != 0);
    case Kind::Int: return QVariant(int(take<qint32>(p)));
    case Kind::LongLong: return QVariant(qlonglong(take<qint64>(p)));
    case Kind::Double: return QVariant(take<double>(p));
    case Kind::Date: return QVariant(QDate::fromJulianDay(take<qint64>(p)));
    case Kind::Time: return QVariant(timeOf(take<qint32>(p)));
    case Kind::DateTime: {
        const quint8 form = take<quint8>(p);
        if (form == 0)
            return QVariant(QDateTime());
        PgTimestamp t;
        t.date = QDate::fromJulianDay(take<qint64>(p));
        t.time = timeOf(take<qint32>(p));
        if (form == 2) {
            t.hasOffset = true;
            t.offsetSeconds = take<qint32>(p);
        }
        return QVariant(t.toDateTime());
    }
    case Kind::Decimal: {
        const quint8 form = take<quint8>(p);
        if (form & kTextNumber) {
            const size_t len = takeLength(p);
            const QString text = QString::fromLatin1(p, qsizetype(len));
            p += len;
            return QVariant(text);
        }
        const DecimalUnits units = (form & kWideUnits) ? take<DecimalUnits>(p) : DecimalUnits(take<qint64>(p));
        return QVariant::fromValue(Decimal::fromUnits(units, form & 0x3f));
    }
    case Kind::Bytes: {
        const size_t len = takeLength(p);
        QByteArray b(p, qsizetype(len));
        p += len;
        return QVariant(b);
    }
    case Kind::Void: return {};
    case Kind::Text: {
        const size_t len = takeLength(p);
        QString s = QString::fromUtf8(p, qsizetype(len));
        p += len;
        return QVariant(std::move(s));
    }
    }
    return {};
}

void PackedRowSource::skip(const char*& p, int column) const
{
    switch (Kind(m_kinds[size_t(column)])) {
    case Kind::Bool: p += 1; break;
    case Kind::Int: case Kind::Time: p += 4; break;
    case Kind::LongLong: case Kind::Double: case Kind::Date: p += 8; break;
    case Kind::DateTime: {
        const quint8 form = take<quint8>(p);
        // The form byte is already passed: 8 + 4 bytes of day and time remain, and 4 more with an
        // offset.
        p += form == 0 ? 0 : form == 1 ? 12 : 16;
        break;
    }
    case Kind::Decimal: {
        const quint8 form = take<quint8>(p);
        if (form & kTextNumber)
            p += takeLength(p);
        else
            p += (form & kWideUnits) ? sizeof(DecimalUnits) : 8;
        break;
    }
    // The right side is evaluated first, as C++17 orders it, so takeLength() has moved p past the
    // length bytes before the length itself is added.
    case Kind::Bytes: case Kind::Text: p += takeLength(p); break;
    case Kind::Void: break;
    }
}

QVariantList PackedRowSource::unpack(const Ref& r) const
{
    const char* mask = place(r);
    const char* p = mask + m_maskBytes;
    QVariantList out;
    out.reserve(qsizetype(m_kinds.size()));
    for (int c = 0; c < int(m_kinds.size()); ++c)
        out.append(mask[c / 8] & (1 << (c % 8)) ? QVariant() : decode(p, c));
    return out;
}

// Returns a reference into m_written or into a slot of m_unpacked. Slots are reused in turn, so
// once enough other rows have been unpacked the reference shows another row; a caller that keeps
// the values must copy them.
const QVariantList& PackedRowSource::row(int index)
{
    const Ref& r = m_rows.at(size_t(index));
    if (r.block == kWritten)
        return m_written[r.offset];
    for (const Unpacked& u : m_unpacked) {
        if (u.index == index)
            return u.values;
    }
    Unpacked& u = m_unpacked[m_nextUnpacked];
    m_nextUnpacked = (m_nextUnpacked + 1) % m_unpacked.size();
    u.values = unpack(r);
    u.index = index;
    return u.values;
}

QVariant PackedRowSource::value(int index, int column)
{
    const Ref& r = m_rows.at(size_t(index));
    if (r.block == kWritten)
        return m_written[r.offset].value(column);
    if (column < 0 || column >= int(m_kinds.size()))
        return {};
    const char* mask = place(r);
    if (mask[column / 8] & (1 << (column % 8)))
        return {};
    const char* p = mask + m_maskBytes;
    for (int c = 0; c < column; ++c) {
        if (!(mask[c / 8] & (1 << (c % 8))))
            skip(p, c);
    }
    return decode(p, column);
}

void PackedRowSource::updateRow(int index, const QVariantList& values)
{
    Ref& r = m_rows.at(size_t(index));
    if (r.block == kWritten) {
        m_written[r.offset] = values;
        return;
    }
    // Packed bytes cannot grow in place, so the row moves to m_written for good, and its old bytes
    // stay in the block until the source is destroyed. An unpacked copy would now be stale, so its
    // index becomes -1 and row() no longer finds it.
    m_written.push_back(values);
    r = {kWritten, quint32(m_written.size() - 1)};
    for (Unpacked& u : m_unpacked) {
        if (u.index == index)
            u.index = -1;
    }
}

int PackedRowSource::appendRow(const QVariantList& values)
{
    m_written.push_back(values);
    m_rows.push_back({kWritten, quint32(m_written.size() - 1)});
    return int(m_rows.size()) - 1;
}

void PackedRowSource::removeRow(int index)
{
    // Only the Ref goes; a list in m_written stays, because other Refs count on their offsets
    // there.
    m_rows.erase(m_rows.begin() + index);
    // the rows after it move up: what was unpacked is found by its place no more
    for (Unpacked& u : m_unpacked)
        u.index = -1;
}

} // namespace ado::detail
