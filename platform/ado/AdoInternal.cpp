/*
 * Turns SQL text with named placeholders into statements libpq can run, and converts values
 * between Qt and PostgreSQL's text format. In execText, bindStatements cuts the text with the help
 * of scanSql and numbers the placeholders, toPg renders the parameters, and exec sends each
 * statement and throws on failure. For results, describe maps the column types and fromPg parses a
 * cell by the type it is given. execReadOnly runs a single statement under a read-only transaction
 * or savepoint. The scanners have to agree with the server on where quotes, comments and
 * dollar-quoted bodies end, because semicolons and colons inside them are plain text.
 */
#include "AdoInternal.h"
#include "Connection.h"
#include "DataSet.h"
#include "Decimal.h"
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTime>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <mutex>
#include <QFile>
#include <ctime>

namespace ado::detail {

const QString NulCharacterMessage = QStringLiteral(
    "Текст содержит символ с кодом 0, который база данных не может сохранить; уберите его и повторите.");

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
// A dollar sign may stand inside an identifier but not in a placeholder name or a dollar-quote
// tag, hence two classes. The scanners use this wider one to tell a '$' that continues a word from
// one that may open a quote.
bool isIdentChar(QChar c) { return isNameChar(c) || c == QLatin1Char('$'); }
// the server ends a "--" comment at a carriage return as well as at a line feed
bool endsLineComment(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// PostgreSQL type OIDs the layer maps
enum : Oid {
    OidBool = 16, OidBytea = 17, OidInt8 = 20, OidInt2 = 21, OidInt4 = 23, OidText = 25, OidOid = 26,
    OidFloat4 = 700, OidFloat8 = 701, OidDate = 1082, OidTime = 1083, OidTimestamp = 1114,
    OidTimestamptz = 1184, OidNumeric = 1700, OidVoid = 2278
};

Oid oidFor(int metaType)
{
    // Decimal's type id is assigned at run time, so it cannot be a case label and is tested before
    // the switch.
    if (metaType == qMetaTypeId<Decimal>())
        return OidNumeric;
    switch (metaType) {
    case QMetaType::Bool: return OidBool;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: return OidInt4;
    // Unsigned int goes to the 8-byte type because its upper half does not fit a 4-byte integer.
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: return OidInt8;
    case QMetaType::Double: case QMetaType::Float: return OidNumeric;
    case QMetaType::QDate: return OidDate;
    case QMetaType::QTime: return OidTime;
    case QMetaType::QDateTime: return OidTimestamp;
    case QMetaType::QByteArray: return OidBytea;
    // Type 0 leaves the choice to the server, which infers it from the context. Strings take this
    // path, so a text value can be compared with a column of another type without a cast.
    default: return 0;
    }
}

QByteArray doubleText(double d)
{
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    // Fixed notation writes every digit out: the largest double has 309 digits before the point
    // and the smallest ones need fewer than 350 characters, so 400 is enough. Without a precision,
    // to_chars gives the shortest text that reads back as the same double, so 0.1 is sent as 0.1.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    return QByteArray(buf, int(res.ptr - buf));
}

QString offsetText(int seconds)
{
    // The sign is taken first because the division works on the absolute value: -16200 seconds
    // gives "-04:30", and 19800 gives "+05:30".
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    seconds = std::abs(seconds);
    return QStringLiteral("%1%2:%3").arg(sign).arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
}

// Reads at most maxDigits digits and moves the caller's pointer past them. Returns -1 when there
// is no digit, which keeps a missing number apart from a real zero.
int parseInt(const char*& p, int maxDigits)
{
    int v = 0;
    int n = 0;
    while (n < maxDigits && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        ++p;
        ++n;
    }
    return n ? v : -1;
}

QDate parseDate(const char*& p)
{
    // Years may have more than four digits in PostgreSQL, so up to six are accepted. Text such as
    // "infinity" has no leading digit and ends up as an invalid date.
    const int y = parseInt(p, 6);
    if (y < 0 || *p != '-')
        return {};
    ++p;
    const int m = parseInt(p, 2);
    if (m < 0 || *p != '-')
        return {};
    ++p;
    const int d = parseInt(p, 2);
    return d < 0 ? QDate() : QDate(y, m, d);
}

QTime parseTime(const char*& p)
{
    const int h = parseInt(p, 2);
    if (h < 0 || *p != ':')
        return {};
    ++p;
    const int mi = parseInt(p, 2);
    int s = 0;
    int ms = 0;
    if (*p == ':') {
        ++p;
        s = parseInt(p, 2);
        if (*p == '.') {
            ++p;
            // The first three fraction digits make the milliseconds: ".123456" adds 100, 20 and 3,
            // after which scale is 0 and the remaining digits are consumed without effect. They
            // still have to be consumed, because parseTimestamp expects the zone offset at the
            // pointer.
            int scale = 100;
            while (*p >= '0' && *p <= '9') {
                ms += (*p - '0') * scale;
                scale /= 10;
                ++p;
            }
        }
    }
    // QTime has no hour 24 and would be invalid, so the last millisecond of the day stands in for
    // it.
    if (h == 24)   // 24:00:00 is a valid PostgreSQL time
        return QTime(23, 59, 59, 999);
    return QTime(h, mi, s, ms);
}

} // namespace

// Splits the server's text into date, time and optional offset without converting anything. For
// "2024-03-05 14:07:09.5+03:30" the time is 14:07:09.500 and the offset 3 * 3600 + 30 * 60 = 12600
// seconds. If the date does not parse, the result keeps an invalid date and toDateTime returns a
// null value.
PgTimestamp parseTimestamp(const char* p)
{
    PgTimestamp out;
    out.date = parseDate(p);
    if (!out.date.isValid())
        return out;
    while (*p == ' ' || *p == 'T')
        ++p;
    out.time = parseTime(p);
    if (*p == '+' || *p == '-') {
        const int sign = *p == '-' ? -1 : 1;
        ++p;
        int offset = parseInt(p, 2) * 3600;
        if (*p == ':') {
            ++p;
            offset += parseInt(p, 2) * 60;
            // Offsets can carry seconds, as the local mean times of old dates do.
            if (*p == ':') {
                ++p;
                offset += parseInt(p, 2);
            }
        }
        out.hasOffset = true;
        // The sign is applied to the whole sum, so the minutes and seconds of a negative offset
        // count in the same direction as its hours.
        out.offsetSeconds = sign * offset;
    }
    return out;
}

QDateTime PgTimestamp::toDateTime() const
{
    if (!date.isValid())
        return {};
    // A value with an offset names an instant and is converted to the workstation's zone; one
    // without is taken as local wall-clock time, unchanged.
    if (hasOffset)
        return QDateTime(date, time, QTimeZone(offsetSeconds)).toLocalTime();
    return QDateTime(date, time);
}

QDate parseDateText(const char* s) { return parseDate(s); }
QTime parseTimeText(const char* s) { return parseTime(s); }

void settleLocalZone()
{
    // Without TZ, the C library checks the zone file again at every conversion of a
    // local time (a file-system call per time stamp read, most of its cost). Naming
    // the default zone file once keeps the same zone and drops the check.
    static std::once_flag once;
    std::call_once(once, [] {
        // A TZ that is already set wins, and without the zone file the C library's own default
        // stays in force.
        if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QStringLiteral("/etc/localtime")))
            return;
        qputenv("TZ", ":/etc/localtime");
        // The C library takes the new variable into account here, so the call has to follow
        // qputenv.
        tzset();
    });
}

namespace {

// Lets bindStatements drop empty pieces, such as the one after a final semicolon. An empty text
// counts as blank too.
bool onlyBlanksAndComments(const QString& s)
{
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s[i] == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && !endsLineComment(s[i]))
                ++i;
        } else if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int close = int(s.indexOf(QStringLiteral("*/"), i + 2));
            i = close < 0 ? n : close + 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- SQL text

SqlScan scanSql(const QString& sql)
{
    // One pass over the text that records where placeholders and statement-ending semicolons
    // stand, skipping whatever the server reads as a literal, quoted name, comment or
    // dollar-quoted body. The text is not changed, so the positions index the caller's string. An
    // unterminated quote or comment runs to the end of the text.
    SqlScan out;
    const int n = int(sql.size());
    int i = 0;
    // Gives a null character past the end, so looking one character ahead needs no bounds check.
    auto at = [&](int k) { return k < n ? sql[k] : QChar(); };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            // A backslash escapes only in an E'...' string. In E'it\'s' the middle quote belongs
            // to the string, while the plain '\' is complete after its backslash. The character
            // before the E is checked so that a longer word ending in e is not taken for the
            // prefix.
            const bool escapes = i > 0 && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e'))
                                 && (i < 2 || !isIdentChar(sql[i - 2]));
            ++i;
            while (i < n) {
                if (escapes && sql[i] == QLatin1Char('\\')) {
                    i += 2;
                    continue;
                }
                if (sql[i] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the literal and does not end it.
                    if (at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (sql[i] == QLatin1Char('"')) {
                    if (at(i + 1) == QLatin1Char('"')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && !endsLineComment(sql[i]))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            // PostgreSQL nests block comments, so the first closing mark ends only the innermost
            // one and the depth must return to zero.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (sql[i] == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (sql[i] == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
        } else if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(sql[i - 1]))) {
            // $tag$ ... $tag$ (a tag does not start with a digit: $1 is a positional parameter)
            int j = i + 1;
            if (j < n && isNameStart(sql[j])) {
                while (j < n && isNameChar(sql[j]))
                    ++j;
            }
            if (at(j) == QLatin1Char('$')) {
                // The tag includes both dollar signs, and for "$$" it is just those two. The body
                // ends only at the same tag, so semicolons and quotes in a function body are
                // passed over.
                const QString tag = sql.mid(i, j - i + 1);
                const int close = int(sql.indexOf(tag, j + 1));
                i = close < 0 ? n : close + int(tag.size());
            } else {
                ++i;
            }
        } else if (c == QLatin1Char(':')) {
            if (at(i + 1) == QLatin1Char(':')) {
                // Two colons are a cast, as in x::int; without this branch "int" would be taken
                // for a placeholder.
                i += 2;
                while (at(i) == QLatin1Char(':'))
                    ++i;
            } else if (isNameStart(at(i + 1))) {
                int j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                // The length covers the colon and the name does not: ":id" at position 10 is
                // stored as position 10, length 3, name "id".
                out.placeholders.append({i, j - i, sql.mid(i + 1, j - i - 1)});
                i = j;
            } else {
                ++i;
            }
        } else if (c == QLatin1Char(';')) {
            out.semicolons.append(i);
            ++i;
        } else if (isIdentChar(c)) {
            // skip a whole word, so a '$' inside an identifier never starts a quote
            while (i < n && isIdentChar(sql[i]))
                ++i;
        } else {
            ++i;
        }
    }
    return out;
}

namespace {

// For each character of an SQL text: true when it is code at the top level (outside
// parentheses, quoted strings, quoted identifiers, comments and dollar-quoted bodies).
std::vector<bool> topLevelCode(const QString& sql)
{
    // Follows the same quoting rules as scanSql; a change to one has to be made in the other, or
    // statements would be cut and split by different readings. The parentheses themselves stay
    // false, as do all quoted and commented characters.
    const int n = int(sql.size());
    std::vector<bool> top(size_t(n), false);
    int depth = 0;
    int i = 0;
    auto at = [&](int k) { return k < n ? sql[k] : QChar(); };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const bool escapes = c == QLatin1Char('\'') && i > 0
                                 && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e'))
                                 && (i < 2 || !isIdentChar(sql[i - 2]));
            ++i;
            while (i < n) {
                if (escapes && sql[i] == QLatin1Char('\\')) {
                    i += 2;
                    continue;
                }
                if (sql[i] == c) {
                    if (at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && !endsLineComment(sql[i]))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            int nested = 1;
            i += 2;
            while (i < n && nested > 0) {
                if (sql[i] == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                    ++nested;
                    i += 2;
                } else if (sql[i] == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')) {
                    --nested;
                    i += 2;
                } else {
                    ++i;
                }
            }
        } else if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(sql[i - 1]))) {
            int j = i + 1;
            if (j < n && isNameStart(sql[j])) {
                while (j < n && isNameChar(sql[j]))
                    ++j;
            }
            if (at(j) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, j - i + 1);
                const int close = int(sql.indexOf(tag, j + 1));
                i = close < 0 ? n : close + int(tag.size());
            } else {
                top[size_t(i)] = depth == 0;
                ++i;
            }
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // A stray closing parenthesis must not push the depth below zero, or the code after it
            // would no longer count as top level.
            depth = std::max(0, depth - 1);
            ++i;
        } else {
            top[size_t(i)] = depth == 0;
            ++i;
        }
    }
    return top;
}

// the words after which "x IS NULL" is a condition of its own
bool startsCondition(const QString& sql, int pos)
{
    // Looks back from the placeholder to the previous word or sign. In "WHERE :p IS NULL" the test
    // covers the placeholder alone, while in "a = :p IS NULL" it covers the whole comparison and
    // must not be replaced. After an operator the collected word is empty and the answer is false.
    int i = pos - 1;
    while (i >= 0 && sql[i].isSpace())
        --i;
    if (i < 0 || sql[i] == QLatin1Char('(') || sql[i] == QLatin1Char(','))
        return true;
    int end = i + 1;
    while (i >= 0 && sql[i].isLetter())
        --i;
    const QString word = sql.mid(i + 1, end - i - 1).toUpper();
    static const QStringList words = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("WHERE"), QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"),
        QStringLiteral("ON"), QStringLiteral("SELECT"), QStringLiteral("HAVING"), QStringLiteral("RETURN")};
    return words.contains(word);
}

} // namespace

QList<BoundStatement> bindStatements(const QString& sql, const Parameters* params)
{
    // Cuts the text at its semicolons and rewrites named placeholders as $1, $2 and so on. The
    // numbering starts again in each statement, and names[k] belongs to $(k + 1), an order
    // execText relies on when it builds the values.
    static const QRegularExpression isNull(QStringLiteral("\\s+IS\\s+(NOT\\s+)?NULL\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const SqlScan scan = scanSql(sql);
    QList<BoundStatement> out;
    int start = 0;
    // Placeholders are stored in text order, so this index runs on across the statements and is
    // not reset.
    int ph = 0;
    QList<int> ends = scan.semicolons;
    // The end of the text closes the last statement, which needs no semicolon.
    ends.append(int(sql.size()));
    for (int end : ends) {
        BoundStatement st;
        int pos = start;
        for (; ph < scan.placeholders.size() && scan.placeholders[ph].pos < end; ++ph) {
            const Placeholder& p = scan.placeholders[ph];
            st.text += QStringView(sql).mid(pos, p.pos - pos);
            pos = p.pos + p.length;
            if (params) {
                // The server often cannot infer a type for a parameter that is only tested for
                // null, so the test is decided here and the parameter is not sent for it. Without
                // params no value is known and the placeholder is numbered like the others.
                const QRegularExpressionMatch m = isNull.match(sql, pos, QRegularExpression::NormalMatch,
                                                               QRegularExpression::AnchorAtOffsetMatchOption);
                // The match must end within this statement, and the test must apply to the
                // placeholder alone.
                if (m.hasMatch() && m.capturedEnd() <= end && startsCondition(sql, p.pos)) {
                    const bool valueIsNull = params->paramByName(p.name).isNull();
                    const bool negated = !m.captured(1).isEmpty();
                    // With a null value, IS NULL gives TRUE and IS NOT NULL gives FALSE; with a
                    // value present the two answers swap.
                    st.text += (valueIsNull != negated) ? QStringLiteral(" TRUE") : QStringLiteral(" FALSE");
                    pos = int(m.capturedEnd());
                    continue;
                }
            }
            int k = -1;
            // Names match without regard to case, and a repeated name reuses its number: "a = :x
            // OR b = :X" becomes "a = $1 OR b = $1" with a single value.
            for (int n = 0; n < st.names.size(); ++n)
                if (st.names[n].compare(p.name, Qt::CaseInsensitive) == 0)
                    k = n;
            if (k < 0) {
                st.names.append(p.name);
                k = int(st.names.size()) - 1;
            }
            st.text += QLatin1Char('$') + QString::number(k + 1);
        }
        st.text += QStringView(sql).mid(pos, end - pos);
        // a statement of blanks and comments only is dropped
        if (!onlyBlanksAndComments(st.text))
            out.append(st);
        start = end + 1;
    }
    return out;
}

StatementParts splitStatement(const QString& statement)
{
    StatementParts parts;
    // Separates the final ORDER BY from the rest of a statement. Only top-level words count, so
    // the ORDER BY of a subquery or of a window's OVER (...) is ignored. "SELECT a FROM t ORDER BY
    // b" gives the body "SELECT a FROM t " and the order "b".
    const std::vector<bool> top = topLevelCode(statement);
    const int n = int(statement.size());
    int orderAt = -1;      // start of the last top-level ORDER
    int orderItems = -1;   // first character after its BY
    int i = 0;
    // Returns the upper-cased word at k and sets end just past it; where no word starts, the
    // result is empty and end equals k.
    auto wordAt = [&](int k, int& end) {
        end = k;
        while (end < n && top[size_t(end)] && isIdentChar(statement[end]))
            ++end;
        return statement.mid(k, end - k).toUpper();
    };
    while (i < n) {
        if (!top[size_t(i)] || !isNameStart(statement[i]) || (i > 0 && isIdentChar(statement[i - 1]))) {
            ++i;
            continue;
        }
        int end = i;
        const QString word = wordAt(i, end);
        if (word == QLatin1String("ORDER")) {
            int k = end;
            // Comments are not top-level code, so this also steps over one standing between ORDER
            // and BY.
            while (k < n && (statement[k].isSpace() || !top[size_t(k)]))
                ++k;
            int byEnd = k;
            if (wordAt(k, byEnd) == QLatin1String("BY")) {
                orderAt = i;
                orderItems = byEnd;
                end = byEnd;
            }
        } else if (word == QLatin1String("LIMIT") || word == QLatin1String("OFFSET") || word == QLatin1String("FETCH")
                   || word == QLatin1String("FOR")) {
            // These clauses follow the sort, so their text stays in the order part when there is
            // one; closed tells the caller that the statement has such a tail.
            parts.closed = true;
        } else if (word == QLatin1String("UNION") || word == QLatin1String("INTERSECT")
                   || word == QLatin1String("EXCEPT")) {
            orderAt = orderItems = -1;   // an ORDER BY before it belonged to a part
        }
        i = end;
    }
    if (orderAt < 0) {
        parts.body = statement;
    } else {
        parts.body = statement.left(orderAt);
        parts.order = statement.mid(orderItems).trimmed();
    }
    return parts;
}

QStringList splitTopLevelCommas(const QString& text)
{
    // A comma inside parentheses or quotes does not split: "f(a, b), c" gives "f(a, b)" and "c".
    // An empty text gives one empty item, not an empty list.
    const std::vector<bool> top = topLevelCode(text);
    QStringList out;
    int start = 0;
    for (int i = 0; i < int(text.size()); ++i) {
        if (top[size_t(i)] && text[i] == QLatin1Char(',')) {
            out << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    out << text.mid(start).trimmed();
    return out;
}

QString firstWord(const QString& statement)
{
    const int n = int(statement.size());
    int i = 0;
    while (i < n) {
        // Opening parentheses are skipped like blanks, so "(SELECT 1) UNION ..." still answers
        // SELECT. A text without a leading word gives an empty string.
        if (statement[i].isSpace() || statement[i] == QLatin1Char('(')) {
            ++i;
        } else if (statement.mid(i, 2) == QLatin1String("--")) {
            while (i < n && !endsLineComment(statement[i]))
                ++i;
        } else if (statement.mid(i, 2) == QLatin1String("/*")) {
            const int close = int(statement.indexOf(QStringLiteral("*/"), i + 2));
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    int end = i;
    while (end < n && isNameChar(statement[end]))
        ++end;
    return statement.mid(i, end - i).toUpper();
}

bool isPlainIdentifier(const QString& name)
{
    // The test lets through only letters, digits and underscores, so a name that passes cannot
    // contain a quote or a dot; quoteFolded relies on this when it adds the quotes.
    if (name.isEmpty() || name.size() > 63 || !isNameStart(name[0]))
        return false;
    for (QChar c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

QString quoteFolded(const QString& name)
{
    if (!isPlainIdentifier(name))
        throw Error(QStringLiteral("'%1' is not a valid name").arg(name));
    // The server folds unquoted names to lower case but takes quoted ones literally. Lowering
    // first keeps the usual meaning, and the quotes allow a name that is also a keyword.
    return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
}

QString quoteQualifiedName(const QString& name)
{
    const QStringList parts = name.trimmed().split(QLatin1Char('.'));
    // At most two parts, as in schema and table. " Public.Firm " becomes "public"."firm"; an empty
    // part, as in "a.", is rejected by quoteFolded.
    if (parts.size() > 2)
        throw Error(QStringLiteral("'%1' is not a valid name").arg(name));
    QStringList quoted;
    for (const QString& p : parts)
        quoted << quoteFolded(p.trimmed());
    return quoted.join(QLatin1Char('.'));
}

// ---------------------------------------------------------------- values

PgValue toPg(const QVariant& v, QMetaType::Type nullType, bool untyped)
{
    PgValue out;
    if (!v.isValid() || v.isNull()) {
        // A null has no value to take a type from, so the caller's declared type is used. The text
        // stays empty, and the null flag is what makes exec send SQL NULL.
        out.type = untyped ? 0 : oidFor(nullType);
        return out;
    }
    out.null = false;
    const int id = v.metaType().id();
    out.type = oidFor(id);
    if (id == qMetaTypeId<Decimal>()) {
        out.text = v.value<Decimal>().toString().toLatin1();
    } else {
        switch (id) {
        case QMetaType::Bool:
            out.text = v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
            break;
        case QMetaType::Double: case QMetaType::Float:
            out.text = doubleText(v.toDouble());
            break;
        case QMetaType::QDate:
            out.text = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
            break;
        case QMetaType::QTime:
            out.text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            out.text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            // A local date-time goes out as plain wall-clock time; any other carries its offset
            // and the type with time zone, so the server keeps the same instant.
            if (dt.timeSpec() != Qt::LocalTime) {
                out.text += offsetText(dt.offsetFromUtc()).toLatin1();
                out.type = OidTimestamptz;
            }
            break;
        }
        case QMetaType::QByteArray:
            // The hex form of bytea: the bytes 01 and FF become \x01ff.
            out.text = QByteArrayLiteral("\\x") + v.toByteArray().toHex();
            break;
        default: {
            const QString text = v.toString();
            // PostgreSQL text cannot hold U+0000, and libpq would end the value there
            if (text.contains(QChar(0)))
                throw Error(NulCharacterMessage);
            out.text = text.toUtf8();
            break;
        }
        }
    }
    // Comes last because the branches above set types of their own; with untyped the server infers
    // each one from the context.
    if (untyped)
        out.type = 0;
    return out;
}

QMetaType::Type metaTypeOf(Oid type)
{
    switch (type) {
    case OidBool: return QMetaType::Bool;
    case OidBytea: return QMetaType::QByteArray;
    case OidInt8: case OidOid: return QMetaType::LongLong;
    case OidInt2: case OidInt4: return QMetaType::Int;
    case OidFloat4: case OidFloat8: return QMetaType::Double;
    case OidNumeric: return QMetaType::Type(qMetaTypeId<Decimal>());
    case OidDate: return QMetaType::QDate;
    case OidTime: return QMetaType::QTime;
    case OidTimestamp: case OidTimestamptz: return QMetaType::QDateTime;
    case OidVoid: return QMetaType::Void;
    // Types without a mapping are read as the text the server sends.
    default: return QMetaType::QString;
    }
}

long long integerOf(const char* s, int len)
{
    // The value stays 0 when the text does not start with a number.
    long long v = 0;
    std::from_chars(s, s + len, v);
    return v;
}

double doubleOf(const char* s, int len)
{
    // Wraps the result's memory without copying, so the array must not outlive this call. The
    // special values are spelled as PostgreSQL writes them and are compared before the ordinary
    // conversion.
    const QByteArray b = QByteArray::fromRawData(s, len);
    if (b == "NaN")
        return std::nan("");
    if (b == "Infinity" || b == "-Infinity")
        return b[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return b.toDouble();
}

QVariant fromPg(const PGresult* res, int row, int col, QMetaType::Type type)
{
    // SQL NULL becomes an invalid QVariant, which sets it apart from an empty string.
    if (PQgetisnull(res, row, col))
        return {};
    const char* s = PQgetvalue(res, row, col);
    const int len = PQgetlength(res, row, col);
    if (type == qMetaTypeId<Decimal>()) {
        if (auto d = Decimal::fromLatin1(s, len))
            return QVariant::fromValue(*d);
        // The server's numeric type also has values that are not decimal numbers; they are kept as
        // text so they are not lost.
        return QString::fromLatin1(s, len);   // NaN, Infinity
    }
    switch (type) {
    // The text format of a boolean is a single letter, t or f.
    case QMetaType::Bool: return QVariant(s[0] == 't');
    case QMetaType::Int: return QVariant(int(integerOf(s, len)));
    case QMetaType::LongLong: return QVariant(integerOf(s, len));
    case QMetaType::Double: return QVariant(doubleOf(s, len));
    case QMetaType::QDate: { const char* p = s; return QVariant(parseDate(p)); }
    case QMetaType::QTime: { const char* p = s; return QVariant(parseTime(p)); }
    case QMetaType::QDateTime: return QVariant(parseTimestamp(s).toDateTime());
    case QMetaType::QByteArray: {
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        QByteArray b(reinterpret_cast<const char*>(raw), qsizetype(n));
        // The unescaped buffer is allocated by libpq and has to be released by libpq; the
        // QByteArray already holds its own copy.
        PQfreemem(raw);
        return QVariant(b);
    }
    case QMetaType::Void: return {};
    default: return QVariant(QString::fromUtf8(s, len));
    }
}

std::vector<FieldDef> describe(const PGresult* res)
{
    std::vector<FieldDef> out;
    const int n = PQnfields(res);
    out.reserve(size_t(n));
    for (int c = 0; c < n; ++c) {
        FieldDef f;
        f.name = QString::fromUtf8(PQfname(res, c));
        f.type = metaTypeOf(PQftype(res, c));
        f.tableOid = PQftable(res, c);
        f.tableColumn = f.tableOid != 0 ? PQftablecol(res, c) : 0;
        // A column computed by an expression has no source table, reported as OID 0, so there is
        // nothing to write it back to.
        f.readOnly = f.tableOid == 0;
        out.push_back(f);
    }
    return out;
}

QVariant coerce(const QVariant& v, QMetaType::Type type)
{
    if (!v.isValid() || v.isNull())
        return {};
    const int id = v.metaType().id();
    // A value that already has the right type, or a target type that is not known, passes through
    // unchanged.
    if (type == QMetaType::UnknownType || id == type)
        return v;
    if (type == qMetaTypeId<Decimal>())
        return Decimal::canConvert(v) ? Decimal::fromVariant(v).toVariant() : v;
    // Bytes are left as they are, because displayText would replace them with the word for a blob.
    if (type == QMetaType::QString)
        return id == QMetaType::QByteArray ? v : QVariant(displayText(v));
    if (id == qMetaTypeId<Decimal>()) {
        const Decimal d = v.value<Decimal>();
        // Only a whole number becomes an integer: 5.00 turns into 5, while 5.5 stays a Decimal and
        // keeps its fraction.
        if ((type == QMetaType::Int || type == QMetaType::LongLong) && d == Decimal(d.toLongLong()))
            return type == QMetaType::Int ? QVariant(int(d.toLongLong())) : QVariant(d.toLongLong());
        if (type == QMetaType::Double)
            return QVariant(d.toDouble());
        return v;
    }
    QVariant c = v;
    // A failed convert spoils the copy, so the untouched original is returned in that case.
    return c.convert(QMetaType(type)) ? c : v;
}

QString displayText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    const int id = v.metaType().id();
    if (id == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    switch (id) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        // Values in another zone are shown in the workstation's time, without fractions of a
        // second.
        return v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 shows as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

// ---------------------------------------------------------------- execution

PGconn* handle(const Connection& c)
{
    const QSqlDatabase db = c.database();
    if (!db.isValid() || !db.isOpen())
        throw Error(QStringLiteral("The connection is not open"));
    const QVariant h = db.driver()->handle();
    // Qt names the type after libpq's struct ("pg_conn*"); older builds said "PGconn*"
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        throw Error(QStringLiteral("The connection is not a PostgreSQL connection"));
    // The variant stores the pointer itself, so constData() is the address of a PGconn*. Reading
    // it this way is valid only after the type name check above. The connection stays Qt's and
    // must not be finished here.
    PGconn* conn = *static_cast<PGconn* const*>(h.constData());
    if (!conn)
        throw Error(QStringLiteral("The connection is not open"));
    return conn;
}

QString errorText(PGconn* conn, const PGresult* res)
{
    QString text;
    if (res) {
        // The primary message is the server's sentence without severity or position; the fuller
        // text is the fallback.
        if (const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY))
            text = QString::fromUtf8(primary);
        else
            text = QString::fromUtf8(PQresultErrorMessage(res));
    }
    // When the connection broke there may be no result, or one without a message, and the reason
    // is then on the connection.
    if (text.trimmed().isEmpty() && conn)
        text = QString::fromUtf8(PQerrorMessage(conn));
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty())
        text = QStringLiteral("The statement failed");
    return text;
}

PgResult exec(PGconn* conn, const QString& sql, const QList<PgValue>& params)
{
    // The text is passed on as a C string, which would end at the first zero character and run a
    // shortened statement.
    if (sql.contains(QChar(0)))
        throw Error(NulCharacterMessage);
    const QByteArray text = sql.toUtf8();
    // always the extended protocol, also without parameters: the server then runs one
    // statement and refuses a text that holds a second one, whatever the client's
    // scanner made of it
    std::vector<Oid> types;
    std::vector<const char*> values;
    for (const PgValue& p : params) {
        types.push_back(p.type);
        // A null pointer is how libpq marks SQL NULL. The other pointers refer into params, which
        // has to stay unchanged until the call returns.
        values.push_back(p.null ? nullptr : p.text.constData());
    }
    PgResult res(PQexecParams(conn, text.constData(), int(params.size()), types.data(), values.data(), nullptr,
                              nullptr, 0));
    // No result at all, for example when libpq is out of memory, counts as a fatal error. An empty
    // query is accepted, because execText passes on texts that hold only comments.
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
        throwFailure(conn, res.get());
    return res;
}

void throwFailure(PGconn* conn, const PGresult* res)
{
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // Does not return. A connection status other than OK sets connectionLost, which tells a caller
    // that repeating the statement on this connection is pointless.
    throw Error(errorText(conn, res), PQstatus(conn) != CONNECTION_OK,
                state ? QString::fromLatin1(state) : QString());
}

namespace {

// Runs BEGIN READ ONLY, the statement and COMMIT in one round trip (libpq's pipeline):
// the server runs them in order and, once one fails, skips the rest up to the end of
// the pipeline; a transaction left failed is rolled back. False when the connection
// cannot enter the pipeline (the statements are then sent one by one).
bool execReadOnlyPipelined(PGconn* conn, const QString& sql, const QList<PgValue>& params, PgResult* out)
{
    if (sql.contains(QChar(0)))
        throw Error(NulCharacterMessage);
    const QByteArray text = sql.toUtf8();
    std::vector<Oid> types;
    std::vector<const char*> values;
    for (const PgValue& p : params) {
        types.push_back(p.type);
        values.push_back(p.null ? nullptr : p.text.constData());
    }
    // Nothing has been sent at this point, so the caller can take the other route without running
    // the statement twice.
    if (PQenterPipelineMode(conn) != 1)
        return false;
    const bool sent = PQsendQueryParams(conn, "BEGIN READ ONLY", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                      && PQsendQueryParams(conn, text.constData(), int(params.size()), types.data(), values.data(),
                                           nullptr, nullptr, 0) == 1
                      && PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                      && PQpipelineSync(conn) == 1;
    // the results of the three statements (the first failure kept), then the end mark
    PgResult results[3];
    PgResult failure;
    bool synced = false;
    if (sent) {
        for (int k = 0; k < 3; ++k) {
            // In a pipeline, a null result ends the results of one statement, not of the whole
            // batch, hence one inner loop for each of the three. Each result ends up in failure,
            // in its slot or cleared. Once a failure is kept, the "aborted" results of the skipped
            // statements no longer count as failures and do not replace the real cause.
            while (PGresult* r = PQgetResult(conn)) {
                const ExecStatusType st = PQresultStatus(r);
                if (!failure && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
                    failure.reset(r);
                else if (!results[k])
                    results[k].reset(r);
                else
                    PQclear(r);
            }
        }
        if (PGresult* r = PQgetResult(conn)) {
            synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
        }
    }
    // libpq leaves the pipeline only when all results have been read, so this has to follow the
    // loops.
    PQexitPipelineMode(conn);
    if (sent && synced && !failure) {
        *out = std::move(results[1]);
        return true;
    }
    // If the statement fails, the COMMIT is skipped and the transaction stays open in a failed
    // state; without the ROLLBACK, later statements on this connection would be refused.
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE)
        PQclear(PQexec(conn, "ROLLBACK"));
    throwFailure(conn, failure.get());
}

} // namespace

PgResult execReadOnly(PGconn* conn, const QString& sql, const QList<PgValue>& params)
{
    // An idle connection gets a transaction of its own; otherwise the caller's transaction must
    // survive this call.
    const bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
    if (own) {
        PgResult r;
        if (execReadOnlyPipelined(conn, sql, params, &r))
            return r;
    }
    // inside a transaction of the caller: a savepoint whose end also ends the setting
    if (own) {
        exec(conn, QStringLiteral("BEGIN READ ONLY"));
    } else {
        exec(conn, QStringLiteral("SAVEPOINT ado_read_only"));
        exec(conn, QStringLiteral("SET LOCAL transaction_read_only = on"));
    }
    try {
        PgResult r = exec(conn, sql, params);
        if (own) {
            exec(conn, QStringLiteral("COMMIT"));
        } else {
            // Rolling back loses no rows, since the result is already in the client's memory. It
            // undoes the SET LOCAL, so the caller's transaction can write again; RELEASE then
            // removes the savepoint itself.
            exec(conn, QStringLiteral("ROLLBACK TO SAVEPOINT ado_read_only"));
            exec(conn, QStringLiteral("RELEASE SAVEPOINT ado_read_only"));
        }
        return r;
    } catch (...) {
        // Plain PQexec does not throw, so the original error is the one that travels on, and it
        // accepts two commands in one string. Returning to the savepoint also lifts the failed
        // state from the caller's transaction.
        if (PQstatus(conn) == CONNECTION_OK)
            PQclear(PQexec(conn, own ? "ROLLBACK"
                                     : "ROLLBACK TO SAVEPOINT ado_read_only; RELEASE SAVEPOINT ado_read_only"));
        throw;
    }
}

PgResult execText(PGconn* conn, const QString& sql, const Parameters& params, bool untyped)
{
    // each statement of the text is sent on its own (the extended protocol takes one)
    const QList<BoundStatement> statements = bindStatements(sql, &params);
    // A text of blanks and comments is still sent, so the caller gets a result object as usual.
    if (statements.isEmpty())
        return exec(conn, sql);
    auto run = [&](const BoundStatement& st) {
        QList<PgValue> values;
        for (const QString& name : st.names) {
            // Values are looked up by name for each statement, so one parameter can serve several
            // statements under different numbers.
            const Parameter& p = params.paramByName(name);
            values.append(toPg(p.value(), p.dataType(), untyped));
        }
        return exec(conn, st.text, values);
    };
    // A single statement gets no BEGIN, so commands that PostgreSQL refuses inside a transaction
    // block, such as VACUUM, can still run.
    if (statements.size() == 1)
        return run(statements.first());
    const bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
    if (own)
        exec(conn, QStringLiteral("BEGIN"));
    try {
        PgResult last;
        // Only the last statement's result is kept. With an own transaction the text takes effect
        // as a whole: if the second of two updates fails, the first is rolled back too. Inside a
        // caller's transaction the rollback is left to the caller.
        for (const BoundStatement& st : statements)
            last = run(st);
        if (own)
            exec(conn, QStringLiteral("COMMIT"));
        return last;
    } catch (...) {
        if (own && PQstatus(conn) == CONNECTION_OK)
            PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
}

int affectedRows(const PGresult* res)
{
    // libpq gives the count as text, and an empty text for commands that have none, such as CREATE
    // TABLE; those count as 0. The cast is there because the function takes a non-const pointer.
    const char* n = PQcmdTuples(const_cast<PGresult*>(res));
    return n && *n ? atoi(n) : 0;
}

} // namespace ado::detail
