/*
 * Presents rows as a cursor with one current record that can be read, edited and written back to
 * PostgreSQL. Opening lets doOpen() supply m_fields and m_rows, then finishOpen() places the
 * cursor and tells the listeners. Edits collect in m_buffer, with m_modified marking the touched
 * fields, until post() turns them into an UPDATE or INSERT and merges the returned row into the
 * row source. Navigation posts a pending edit first, and moves to another row end in scrolled(),
 * which also reopens the detail datasets. While controls are disabled, view signals and detail
 * reopening are held back and delivered together by enableControls().
 */
#include "DataSet.h"
#include "AdoInternal.h"
#include "Connection.h"
#include <algorithm>
#include <QSet>
#include <climits>

namespace ado {

namespace detail {

// Where and how post()/deleteRecord() write: the table, the column of the table
// each field stands for (empty when the field is not written) and the key fields.
struct WriteInfo {
    QString table;                 // quoted, possibly schema-qualified
    std::vector<QString> column;   // per field: the table's column name (unquoted), or empty
    std::vector<bool> writable;    // per field
    std::vector<int> keys;         // field indexes
};

namespace {
QString quoteIdent(const QString& catalogName)
{
    QString q = catalogName;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Builds a bound parameter for the catalog queries of writeInfo(). The value travels as decimal
// text with its type stated, so the server compares it as an oid without having to infer the type.
PgValue oidValue(quint32 oid)
{
    PgValue v;
    v.null = false;
    v.text = QByteArray::number(oid);
    v.type = 26;   // oid
    return v;
}
} // namespace

} // namespace detail

namespace {

const QString kNotOpen = QStringLiteral("Cannot perform this operation on a closed dataset");

// locate's comparison of a stored value with a wanted one
bool matches(const QVariant& have, const QVariant& want, int options)
{
    // A null matches a null and nothing else, so searching for an empty text does not find null
    // rows.
    const bool wantNull = !want.isValid() || want.isNull();
    const bool haveNull = !have.isValid() || have.isNull();
    if (wantNull || haveNull)
        return wantNull && haveNull;
    const int haveType = have.metaType().id();
    // As soon as one side is text, both are compared as displayed, which makes the case and
    // partial-key options usable on a number or date column searched with a text.
    if (haveType == QMetaType::QString || want.metaType().id() == QMetaType::QString) {
        const QString h = detail::displayText(have);
        const QString w = detail::displayText(want);
        const Qt::CaseSensitivity cs = (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & LocatePartialKey)
            return h.startsWith(w, cs);
        return h.compare(w, cs) == 0;
    }
    // Compared as numbers when both sides convert, so 1.50 held as a Decimal can equal 1.5 given
    // as a double. When one side does not convert, the general comparison below decides.
    if (haveType == qMetaTypeId<Decimal>() || want.metaType().id() == qMetaTypeId<Decimal>()) {
        if (Decimal::canConvert(have) && Decimal::canConvert(want))
            return Decimal::fromVariant(have) == Decimal::fromVariant(want);
    }
    const QVariant w = detail::coerce(want, QMetaType::Type(haveType));
    if (w.metaType().id() == haveType)
        return have == w;
    return QVariant::compare(have, want) == QPartialOrdering::Equivalent;
}

// Stricter than matches(): the types must agree too and nothing is converted. It decides whether a
// touched field really differs from the stored row; both values have normally been brought to the
// field's type already, by coerce() in setBufferValue() and mergeReturned().
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    return a.metaType() == b.metaType() && a == b;
}

} // namespace

// ---------------------------------------------------------------- Field

QString Field::fieldName() const
{
    m_ds->requireField(m_index);
    return m_ds->m_fields[size_t(m_index)].name;
}

// Goes through currentValue(), so during an edit or insert this is the value being typed, not the
// stored one.
QVariant Field::value() const { return m_ds->currentValue(m_index); }

void Field::setValue(const QVariant& v) { m_ds->setBufferValue(m_index, v); }

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

// Bytes are read as UTF-8 text; other types use the same display form that locate() compares with.
QString Field::asString() const
{
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return detail::displayText(v);
}

int Field::asInteger() const { return int(asLargeInt()); }

long long Field::asLargeInt() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toLongLong();
    // Text is tried as a whole number first, which keeps the full 64-bit range; anything else,
    // such as "12.50", goes through Decimal.
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const long long n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        return Decimal::fromStringOrZero(v.toString()).toLongLong();
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toDouble();
    return v.toDouble();
}

// Null counts as false. Text is checked for the words true and false in any case, then judged as a
// number, so "0.00" gives false and "1" gives true.
bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return false;
    const int id = v.metaType().id();
    if (id == QMetaType::Bool)
        return v.toBool();
    if (id == qMetaTypeId<Decimal>())
        return !v.value<Decimal>().isZero();
    if (id == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return !Decimal::fromStringOrZero(s).isZero();
    }
    return v.toBool();
}

Decimal Field::asDecimal() const { return Decimal::fromVariant(value()); }

// Null gives an invalid QDateTime. A pure date gives the start of that day in local time.
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::QString: {
        QString s = v.toString().trimmed();
        // The blank between date and time becomes the ISO separator before parsing: "2024-03-05
        // 14:30:00" is read as "2024-03-05T14:30:00". The replacement changes s itself, and the
        // date-only attempt below works on the changed text.
        QDateTime dt = QDateTime::fromString(s.replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDate::fromString(s, Qt::ISODate).startOfDay();
        return dt;
    }
    default: return v.toDateTime();
    }
}

// ---------------------------------------------------------------- DataSet: life

DataSet::DataSet(Connection* connection, QObject* parent) : QObject(parent), m_connection(connection)
{
    registerDecimalType();
}

DataSet::~DataSet() = default;

// Installs columns and rows together and appends the lookup fields after the server's columns. The
// order is relied on elsewhere: with 5 server columns and 2 lookups, m_serverFieldCount is 5, the
// lookups sit at indexes 5 and 6, and lookupAt(6) returns m_lookups[1]. A null row source becomes
// an empty one in memory.
void DataSet::setRows(std::vector<FieldDef> fields, std::unique_ptr<RowSource> rows)
{
    m_fields = std::move(fields);
    // the lookup fields follow the server's columns (a reopening passes them back in)
    std::erase_if(m_fields, [this](const FieldDef& f) {
        return f.calculated && std::any_of(m_lookups.begin(), m_lookups.end(), [&](const LookupField& l) {
                   return l.name.compare(f.name, Qt::CaseInsensitive) == 0;
               });
    });
    m_serverFieldCount = m_fields.size();
    for (const LookupField& l : m_lookups) {
        FieldDef d;
        d.name = l.name;
        d.type = l.type;
        d.readOnly = true;
        d.calculated = true;
        m_fields.push_back(d);
    }
    m_rows = rows ? std::move(rows) : std::make_unique<MemoryRowSource>();
}

// Swaps the rows under an open dataset while fields, state and write information stay; no open or
// close event runs. A pending edit is posted against the old rows first. The new source must not
// be null, since it is read at once.
void DataSet::replaceRows(std::unique_ptr<RowSource> rows)
{
    checkBrowseMode();
    m_rows = std::move(rows);
    const bool any = m_rows->hasRow(0);
    m_bof = true;
    m_eof = !any;
    resetRows();
    // setCurrent() returns early when the row number is unchanged. As -2 equals neither 0 nor -1,
    // the call below always runs scrolled(), and views and details follow even when row 0 was
    // current before.
    m_current = -2;   // the first row is current now, whatever the old position was
    setCurrent(any ? 0 : -1);
}

// Opening an open dataset does nothing. The first page is fetched inside the try block so that a
// source failing on its first read leaves the dataset closed and empty, just like a failing
// doOpen().
void DataSet::open()
{
    if (active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    try {
        doOpen();
        if (m_rows)
            m_rows->hasRow(0);   // a source read on demand reads its first page here
    } catch (...) {
        m_fields.clear();
        m_rows.reset();
        throw;
    }
    finishOpen();
}

// Reads the data again without losing the shown rows if that fails: the new result is built first,
// and the old one is replaced only once its first page has arrived. An exception from doOpen()
// puts the old fields and rows back and the dataset stays open. On a closed dataset this is a
// plain open().
void DataSet::requery()
{
    if (!active()) {
        open();
        return;
    }
    checkBrowseMode();
    if (BeforeOpen)
        BeforeOpen(*this);
    std::vector<FieldDef> shownFields = m_fields;
    std::unique_ptr<RowSource> shownRows = std::move(m_rows);
    try {
        doOpen();
        if (m_rows)
            m_rows->hasRow(0);
    } catch (...) {
        m_fields = std::move(shownFields);
        m_rows = std::move(shownRows);
        throw;
    }
    std::vector<FieldDef> fields = std::move(m_fields);
    std::unique_ptr<RowSource> rows = std::move(m_rows);
    // The old result is put back for the moment of closing, so BeforeClose handlers still see the
    // rows they know. close() then drops them, and the new result, held in the two locals, is
    // installed.
    m_fields = std::move(shownFields);
    m_rows = std::move(shownRows);
    close();
    setRows(std::move(fields), std::move(rows));
    finishOpen();
}

// The common end of open() and requery(). Write information is dropped because the new result may
// have other columns or tables. The cursor and state are complete before the first signal goes
// out, as listeners may read the dataset straight away; scrolled() comes last and opens the
// details for the first row.
void DataSet::finishOpen()
{
    if (!m_rows)
        m_rows = std::make_unique<MemoryRowSource>();
    m_write.reset();
    m_buffer.clear();
    m_modified.clear();
    m_state = DataSetState::Browse;
    // the first row, not the count: a lazy source reads its first page only
    const bool any = m_rows->hasRow(0);
    m_current = any ? 0 : -1;
    m_bof = true;
    m_eof = !any;
    resetRows();
    Q_EMIT opened();
    Q_EMIT stateChanged();
    if (AfterOpen)
        AfterOpen(*this);
    scrolled();
}

// BeforeClose runs while the rows are still there; the signals and AfterClose run when everything
// is gone. Details are closed along with their master. A pending edit is dropped, not posted.
void DataSet::close()
{
    if (!active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    m_state = DataSetState::Inactive;
    m_buffer.clear();
    m_modified.clear();
    m_rows.reset();
    m_fields.clear();
    m_write.reset();
    m_current = -1;
    m_bof = m_eof = true;
    resetRows();
    Q_EMIT closed();
    Q_EMIT stateChanged();
    for (const Detail& d : m_details)
        if (d.ds)
            d.ds->close();
    if (AfterClose)
        AfterClose(*this);
}

// Closes before opening, so a failing open leaves the dataset closed; requery() is the variant
// that keeps the old rows in that case.
void DataSet::refresh()
{
    close();
    open();
}

// ---------------------------------------------------------------- fields

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const FieldDef& f : m_fields)
        out << f.name;
    return out;
}

// Ignores case and returns the first match, so of two columns with the same name only the first
// can be reached by name. Returns -1 when there is none.
int DataSet::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field DataSet::fieldByName(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, i);
}

// Reads the stored row, even while that row is being edited; currentValue() is the one that looks
// into the buffer. A row or column out of range gives an invalid QVariant, not an exception.
QVariant DataSet::value(int row, int column) const
{
    if (column < 0 || column >= fieldCount() || !hasRecord(row))
        return {};
    if (const LookupField* l = lookupAt(column))
        return lookupValue(*l, m_rows->row(row));
    return m_rows->value(row, column);
}

// ---------------------------------------------------------------- lookup fields

void DataSet::addLookupField(const QString& name, QMetaType::Type type, const QString& keyField,
                             std::function<QVariant(const QVariant& key)> lookup)
{
    if (active())
        throw Error(QStringLiteral("A lookup field is added while the dataset is closed"));
    m_lookups.push_back({name, type, keyField, std::move(lookup), {}});
}

// Shares the list with the lookup fields: the entry has a calc function and no key field, and
// lookupValue() tells the two kinds apart by that function.
void DataSet::addCalculatedField(const QString& name, QMetaType::Type type,
                                 std::function<QVariant(const DataSet&, const QVariantList&)> calc)
{
    if (active())
        throw Error(QStringLiteral("A calculated field is added while the dataset is closed"));
    m_lookups.push_back({name, type, QString(), {}, std::move(calc)});
}

void DataSet::removeLookupFields()
{
    if (active())
        throw Error(QStringLiteral("Lookup fields are removed while the dataset is closed"));
    m_lookups.clear();
}

// Maps a field index to its lookup entry, or null for a server column. This works because
// setRows() appends the lookups in the order of m_lookups, and because that list can change only
// while the dataset is closed.
const DataSet::LookupField* DataSet::lookupAt(int index) const
{
    if (index < int(m_serverFieldCount) || index >= fieldCount())
        return nullptr;
    const size_t k = size_t(index) - m_serverFieldCount;
    return k < m_lookups.size() ? &m_lookups[k] : nullptr;
}

QVariant DataSet::lookupValue(const LookupField& f, const QVariantList& row) const
{
    if (f.calc)
        return f.calc(*this, row);
    const int key = fieldIndex(f.keyField);
    // The key must be a server column, since row holds no values for lookup fields; a lookup keyed
    // on another lookup therefore gives an empty value.
    if (key < 0 || key >= int(m_serverFieldCount) || !f.lookup)
        return {};
    return f.lookup(row.value(key));
}

void DataSet::lookupsChanged()
{
    if (active() && !m_lookups.empty())
        resetRows();
}

void DataSet::lookupChanged(int row)
{
    if (active() && !m_lookups.empty() && hasRecord(row))
        rowValuesChanged(row);
}

// Changes a value in the local row only; no SQL is sent and the field is not marked as modified.
// Use it for values the server already has or need not know.
void DataSet::setClientValue(int row, int column, const QVariant& value)
{
    requireField(column);
    if (!hasRecord(row))
        throw Error(QStringLiteral("Row %1 out of range").arg(row));
    if (lookupAt(column)) {
        // a lookup value follows its list: the row is drawn again with what it gives
        rowValuesChanged(row);
        return;
    }
    const QVariant v = detail::coerce(value, m_fields[size_t(column)].type);
    QVariantList values = m_rows->row(row);
    if (values.size() <= column)
        values.resize(fieldCount());
    values[column] = v;
    m_rows->updateRow(row, values);
    // The edit buffer is a copy of the row, so it gets the new value too; otherwise the edit would
    // still show the old one and store it again on post().
    if (m_state == DataSetState::Edit && row == m_current && column < m_buffer.size())
        m_buffer[column] = v;
    rowValuesChanged(row);
}

// Takes a row out of the local rows without deleting it on the server. If the row is being edited
// or an insert was begun on it, that edit is cancelled first, because its buffer would have no row
// to return to.
void DataSet::removeClientRow(int row)
{
    requireActive();
    if (!hasRecord(row))
        throw Error(QStringLiteral("Row %1 out of range").arg(row));
    if (row == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        cancel();
    const bool wasCurrent = row == m_current;
    m_rows->removeRow(row);
    // the views hear of the new rows with the current row already where it belongs
    if (row < m_current) {
        --m_current;   // the same row stays current
    } else if (wasCurrent) {
        // After the removal the next row has moved into the same index. Removing row 4 of rows 0
        // to 4 finds nothing there, so row 3 becomes current and m_eof is set; removing the last
        // remaining row ends at -1 with both flags set.
        m_eof = !m_rows->hasRow(m_current);
        if (m_eof)
            --m_current;
        m_bof = m_current < 0;
    }
    resetRows();
    if (wasCurrent)
        scrolled();
}

void DataSet::requireActive() const
{
    if (!active())
        throw Error(kNotOpen);
}

void DataSet::requireField(int index) const
{
    requireActive();
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(index));
}

QVariant DataSet::currentValue(int index) const
{
    requireField(index);
    const LookupField* l = lookupAt(index);
    // Lookups are worked out from the buffer during an edit, so they follow a key value as soon as
    // it is changed, before anything is posted.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return l ? lookupValue(*l, m_buffer) : m_buffer.value(index);
    if (m_current < 0)
        return {};
    return l ? lookupValue(*l, m_rows->row(m_current)) : m_rows->value(m_current, index);
}

void DataSet::setBufferValue(int index, const QVariant& v)
{
    requireField(index);
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw Error(QStringLiteral("Dataset not in edit or insert mode"));
    if (lookupAt(index))
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(m_fields[size_t(index)].name));
    // The value is converted to the field's type on the way in, so later comparisons with the
    // stored row are between equal types. The flag is set even for a null, which lets an insert
    // send an explicit null instead of leaving the column to its default.
    m_buffer[index] = detail::coerce(v, m_fields[size_t(index)].type);
    m_modified[size_t(index)] = true;
}

// ---------------------------------------------------------------- navigation

int DataSet::recordCount() const { return m_rows && active() ? m_rows->rowCount() : 0; }

// Answers "how many rows, at most limit" without making a lazy source read to its end when it has
// enough. With limit 100, a source of 250 rows is asked only for row 99; a source of 40 rows gives
// 40.
int DataSet::recordCountUpTo(int limit) const
{
    if (limit <= 0)
        return 0;
    return hasRecord(limit - 1) ? limit : std::min(limit, recordCount());
}

void DataSet::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    scrolled();
}

// Announces a new current row. AfterScroll runs even while controls are disabled, whereas the
// signal and the reopening of details wait for enableControls(). Details are reopened after
// AfterScroll.
void DataSet::scrolled()
{
    if (controlsDisabled()) {
        m_scrollPending = true;
    } else {
        Q_EMIT currentRowChanged(m_current);
    }
    if (AfterScroll)
        AfterScroll(*this);
    if (!controlsDisabled())
        reopenDetails();
}

void DataSet::resetRows()
{
    if (controlsDisabled())
        m_resetPending = true;
    else
        Q_EMIT rowsReset();
}

// views hear of a changed row at once, or of the whole row set once controls are enabled again
void DataSet::rowValuesChanged(int row)
{
    if (controlsDisabled())
        m_resetPending = true;
    else
        Q_EMIT rowChanged(row);
}

// Called before the cursor moves: an unfinished edit is posted, not discarded. Navigation can
// therefore write to the server and can throw; the exception then leaves the cursor where it was.
void DataSet::checkBrowseMode()
{
    requireActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

void DataSet::first()
{
    checkBrowseMode();
    const bool any = hasRecord(0);
    m_bof = true;
    m_eof = !any;
    if (any)
        setCurrent(0);
}

void DataSet::last()
{
    checkBrowseMode();
    // The count is needed here, which makes a lazy source read all its rows.
    const int count = recordCount();
    m_eof = true;
    m_bof = count == 0;
    if (count > 0)
        setCurrent(count - 1);
}

void DataSet::next()
{
    checkBrowseMode();
    if (hasRecord(m_current + 1)) {
        m_bof = m_eof = false;
        setCurrent(m_current + 1);
    } else {
        // Stepping past the last row sets m_eof but leaves that row current, so a loop that runs
        // until the end flag is set has handled the last row exactly once.
        m_eof = true;
    }
}

void DataSet::prior()
{
    checkBrowseMode();
    if (m_current > 0) {
        m_bof = m_eof = false;
        setCurrent(m_current - 1);
    } else {
        m_bof = true;
    }
}

void DataSet::moveBy(int distance)
{
    checkBrowseMode();
    if (!hasRecord(0) || distance == 0)
        return;
    // Widened to 64 bits so that a large distance cannot overflow the addition. From row 3, a
    // distance of -5 gives -2 and ends on row 0 with m_bof set; from row 5 of 10 rows, a distance
    // of 20 gives 25 and ends on row 9 with m_eof set.
    long long target = (long long)m_current + distance;
    m_bof = m_eof = false;
    if (target < 0) {
        target = 0;
        m_bof = true;
    } else if (target > INT_MAX || !hasRecord(int(target))) {
        // beyond the last row: only here is the count needed
        target = recordCount() - 1;
        m_eof = true;
    }
    setCurrent(int(target));
}

// The row number is zero-based and is brought into range: a negative one goes to the first row,
// one past the end to the last.
void DataSet::setRecNo(int row)
{
    checkBrowseMode();
    if (!hasRecord(0))
        return;
    m_bof = m_eof = false;
    setCurrent(row <= 0 ? 0 : hasRecord(row) ? row : recordCount() - 1);
}

// Searches from the first row, whatever the current position, and stops at the first row on which
// each key matches. When nothing is found, the cursor and its flags stay as they were, though a
// lazy source has then been read completely.
bool DataSet::locate(const QStringList& keyFields, const QVariantList& values, int options)
{
    checkBrowseMode();
    if (keyFields.size() != values.size())
        throw Error(QStringLiteral("Locate: the number of fields and values differ"));
    std::vector<int> cols;
    for (const QString& name : keyFields) {
        const int i = fieldIndex(name);
        if (i < 0)
            throw Error(QStringLiteral("Field '%1' not found").arg(name));
        cols.push_back(i);
    }
    // a lazy source is read page by page; reaching its end tells its count
    for (int row = 0; m_rows->hasRow(row); ++row) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k)
            all = matches(m_rows->value(row, cols[k]), values[qsizetype(k)], options);
        if (all) {
            m_bof = m_eof = false;
            setCurrent(row);
            return true;
        }
    }
    return false;
}

// Visits the stored rows without moving the cursor, so no scroll event runs and no detail is
// reopened.
void DataSet::forEachRow(const std::function<void(int row)>& visit) const
{
    for (int row = 0; hasRecord(row); ++row)
        visit(row);
}

// ---------------------------------------------------------------- editing

void DataSet::edit()
{
    requireActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_readOnly)
        throw Error(QStringLiteral("Cannot modify a read-only dataset"));
    // An empty dataset has no row to edit, so the call starts a new record, and OnNewRecord runs
    // instead of AfterEdit.
    if (isEmpty()) {
        insert();
        return;
    }
    m_buffer = m_rows->row(m_current);
    // The buffer has places for the server's columns only; lookup values are computed when read
    // and setBufferValue() refuses to write them.
    m_buffer.resize(qsizetype(m_serverFieldCount));
    m_modified.assign(m_fields.size(), false);
    m_state = DataSetState::Edit;
    Q_EMIT stateChanged();
    if (AfterEdit)
        AfterEdit(*this);
}

// No row is added to the row source yet and m_current keeps its place, so cancel() returns to the
// former row without moving the cursor.
void DataSet::insert()
{
    checkBrowseMode();
    if (m_readOnly)
        throw Error(QStringLiteral("Cannot modify a read-only dataset"));
    m_buffer = QVariantList(qsizetype(m_serverFieldCount));
    m_modified.assign(m_fields.size(), false);
    m_state = DataSetState::Insert;
    Q_EMIT stateChanged();
    // Runs in the Insert state, so the handler can fill in starting values; fields it sets count
    // as modified and are sent with the INSERT.
    if (OnNewRecord)
        OnNewRecord(*this);
}

void DataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_modified.clear();
    Q_EMIT stateChanged();
    if (AfterCancel)
        AfterCancel(*this);
}

// Lists fields that would really change: one set back to its stored value during an edit is left
// out. During an insert there is no stored row, so each field that was set is listed. Empty
// outside an edit or insert.
QStringList DataSet::modifiedFields() const
{
    QStringList out;
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return out;
    const QVariantList* original = m_state == DataSetState::Edit ? &m_rows->row(m_current) : nullptr;
    for (size_t i = 0; i < m_modified.size() && i < m_serverFieldCount; ++i) {
        if (!m_modified[i])
            continue;
        if (original && sameValue(original->value(qsizetype(i)), m_buffer.value(qsizetype(i))))
            continue;
        out << m_fields[i].name;
    }
    return out;
}

// Works out, once per opening, the table to write to, the table column behind each field and the
// key fields. The result is kept in m_write until the dataset is closed or opened again; a failure
// leaves it unset, so the next call starts afresh.
const detail::WriteInfo& DataSet::writeInfo()
{
    if (m_write)
        return *m_write;
    if (!m_connection)
        throw Error(QStringLiteral("The dataset has no connection"));
    PGconn* conn = detail::handle(*m_connection);
    auto w = std::make_unique<detail::WriteInfo>();
    quint32 oid = 0;
    if (!m_updateTable.trimmed().isEmpty()) {
        w->table = detail::quoteQualifiedName(m_updateTable);
        detail::PgValue name;
        name.null = false;
        name.text = w->table.toUtf8();
        const detail::PgResult r = detail::exec(conn, QStringLiteral("SELECT to_regclass($1)::oid"), {name});
        // to_regclass gives null for a name it cannot find, where a cast to regclass would raise
        // an error.
        if (PQgetisnull(r.get(), 0, 0))
            throw Error(QStringLiteral("Table '%1' not found").arg(m_updateTable));
        oid = QByteArray(PQgetvalue(r.get(), 0, 0)).toUInt();
    } else {
        QSet<quint32> tables;
        for (const FieldDef& f : m_fields)
            if (f.tableOid != 0)
                tables.insert(f.tableOid);
        // Without an explicit update table, the columns must come from exactly one table.
        // Expressions have no table and do not count; a join showing columns of two tables is
        // refused because the target would be ambiguous.
        if (tables.size() != 1)
            throw Error(QStringLiteral("No table to write the row to: set the update table"));
        oid = *tables.begin();
        const detail::PgResult r = detail::exec(conn, QStringLiteral(
            "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = $1"), {detail::oidValue(oid)});
        if (PQntuples(r.get()) == 0)
            throw Error(QStringLiteral("No table to write the row to: set the update table"));
        w->table = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    // the table's columns; fields taken from another table are not written
    QHash<QString, bool> columns;   // name -> writable
    QHash<int, QString> columnOfNumber;
    {
        const detail::PgResult r = detail::exec(conn, QStringLiteral(
            "SELECT attname, attgenerated = '' AND attidentity <> 'a', attnum FROM pg_attribute "
            "WHERE attrelid = $1 AND attnum > 0 AND NOT attisdropped"), {detail::oidValue(oid)});
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            const QString name = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
            // Generated columns and GENERATED ALWAYS identities refuse written values, so they
            // count as not writable. They still belong to the table and come back through
            // RETURNING.
            columns.insert(name, PQgetvalue(r.get(), i, 1)[0] == 't');
            columnOfNumber.insert(QByteArray(PQgetvalue(r.get(), i, 2)).toInt(), name);
        }
    }
    QSet<quint32> otherTables;   // ordinary tables other than ours
    {
        QSet<quint32> others;
        for (const FieldDef& f : m_fields)
            if (f.tableOid != 0 && f.tableOid != oid)
                others.insert(f.tableOid);
        for (quint32 o : others) {
            const detail::PgResult r = detail::exec(conn, QStringLiteral(
                "SELECT relkind IN ('r', 'p') FROM pg_class WHERE oid = $1"), {detail::oidValue(o)});
            // Only ordinary and partitioned tables count as foreign here. A column whose origin is
            // something else, such as a view, may still be matched to the table by name below.
            if (PQntuples(r.get()) > 0 && PQgetvalue(r.get(), 0, 0)[0] == 't')
                otherTables.insert(o);
        }
    }
    w->column.resize(m_fields.size());
    w->writable.assign(m_fields.size(), false);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        if (f.calculated || otherTables.contains(f.tableOid))
            continue;
        QString col;
        // The origin reported by the server comes first, so a column selected under an alias is
        // written under its real name. Fields without a usable origin are matched by name, first
        // exactly, then ignoring case.
        if (f.tableOid == oid && f.tableColumn > 0 && columnOfNumber.contains(f.tableColumn)) {
            col = columnOfNumber.value(f.tableColumn);   // the column read, whatever its name here
        } else if (columns.contains(f.name)) {
            col = f.name;
        } else {
            for (auto it = columns.cbegin(); it != columns.cend(); ++it)
                if (it.key().compare(f.name, Qt::CaseInsensitive) == 0)
                    col = it.key();
        }
        if (col.isEmpty())
            continue;
        w->column[i] = col;
        w->writable[i] = columns.value(col);
    }

    if (!m_keyFields.isEmpty()) {
        // Key fields set by the program replace the primary key. Each must be a field of the
        // dataset that stands for a column of the table, or no row could be addressed by it.
        for (const QString& key : m_keyFields) {
            if (!detail::isPlainIdentifier(key.trimmed()))
                throw Error(QStringLiteral("'%1' is not a valid name").arg(key));
            const int i = fieldIndex(key.trimmed());
            if (i < 0 || w->column[size_t(i)].isEmpty())
                throw Error(QStringLiteral("Key field '%1' not found").arg(key));
            w->keys.push_back(i);
        }
    } else {
        const detail::PgResult r = detail::exec(conn, QStringLiteral(
            "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
            "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = $1 AND i.indisprimary"), {detail::oidValue(oid)});
        for (int k = 0; k < PQntuples(r.get()); ++k) {
            const QString col = QString::fromUtf8(PQgetvalue(r.get(), k, 0));
            int found = -1;
            for (size_t i = 0; i < m_fields.size(); ++i)
                if (w->column[i] == col)
                    found = int(i);
            // An incomplete primary key is no key: with (order_id, line_no) as the key and only
            // order_id shown, a write could hit every line of the order. The keys are emptied, and
            // the check below refuses the write.
            if (found < 0) {
                w->keys.clear();
                break;
            }
            w->keys.push_back(found);
        }
    }
    if (w->keys.empty())
        throw Error(QStringLiteral("No key fields to write to table '%1'").arg(w->table));
    m_write = std::move(w);
    return *m_write;
}

namespace {

// The table's columns the dataset shows, for RETURNING: the program may lack the
// right to read the table's other columns (RETURNING * would need them all).
QString returningList(const detail::WriteInfo& w)
{
    QStringList cols;
    for (const QString& c : w.column)
        if (!c.isEmpty() && !cols.contains(detail::quoteIdent(c)))
            cols << detail::quoteIdent(c);
    return cols.join(QStringLiteral(", "));
}

// "k1" = $n AND "k2" IS NULL ...
QString keyCondition(const detail::WriteInfo& w, const QVariantList& row, QList<detail::PgValue>& values)
{
    QStringList parts;
    for (int k : w.keys) {
        const QVariant& v = row.value(k);
        const QString col = detail::quoteIdent(w.column[size_t(k)]);
        // In SQL, a comparison with = NULL is never true, so a null key needs IS NULL and takes no
        // parameter.
        if (!v.isValid() || v.isNull()) {
            parts << col + QStringLiteral(" IS NULL");
        } else {
            // The marker number is taken from the list's size after appending, so the numbering
            // goes on from values already there. With two changed fields and one key, SET uses $1
            // and $2 and the condition uses $3.
            values.append(detail::toPg(v, QMetaType::UnknownType, true));
            parts << col + QStringLiteral(" = $") + QString::number(values.size());
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// the table's row as the server stored it (defaults, identities, triggers) into the dataset's row
QVariantList mergeReturned(const detail::WriteInfo& w, const std::vector<FieldDef>& fields, const PGresult* res,
                           QVariantList row)
{
    if (PQntuples(res) == 0)
        return row;
    for (int c = 0; c < PQnfields(res); ++c) {
        const QString name = QString::fromUtf8(PQfname(res, c));
        for (size_t i = 0; i < fields.size(); ++i) {
            // Matched by the table's column name, not by the field's own name, which may be an
            // alias. There is no early exit, so a column shown in two fields updates both; fields
            // without a column keep the value they had.
            if (w.column[i] != name)
                continue;
            const QVariant v = detail::fromPg(res, 0, c, detail::metaTypeOf(PQftype(res, c)));
            row[qsizetype(i)] = detail::coerce(v, fields[i].type);
        }
    }
    return row;
}

} // namespace

// Writes the pending edit or insert. The state, the buffer and the local row change only after the
// statement has succeeded, so when an exception ends the write the record is still in edit and can
// be corrected and posted again, or cancelled.
void DataSet::post()
{
    requireActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (BeforePost)
        BeforePost(*this);
    // a before-post that cancelled the row has left nothing to write
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const detail::WriteInfo& w = writeInfo();
    PGconn* conn = detail::handle(*m_connection);
    QList<detail::PgValue> values;
    QVariantList stored;
    if (m_state == DataSetState::Edit) {
        const QVariantList& original = m_rows->row(m_current);
        QStringList sets;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            // The modified flag is tested first for a reason: lookup fields have an entry in
            // m_modified but none in m_buffer, and their flag stays false, so the buffer is not
            // indexed past its end.
            if (!m_modified[i] || !w.writable[i] || sameValue(original.value(qsizetype(i)), m_buffer[qsizetype(i)]))
                continue;
            values.append(detail::toPg(m_buffer[qsizetype(i)], m_fields[i].type, true));
            sets << detail::quoteIdent(w.column[i]) + QStringLiteral(" = $") + QString::number(values.size());
        }
        // Nothing really changed in a writable column: no statement is sent, but the edit still
        // ends normally with its signals and AfterPost.
        if (sets.isEmpty()) {
            stored = m_buffer;
        } else {
            // The condition uses the stored row, not the buffer, so an edit that changes a key
            // field still finds the row under its old key. It must be built after the SET list
            // because both share one list of parameters.
            const QString where = keyCondition(w, original, values);
            const detail::PgResult r = detail::exec(conn,
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                    .arg(w.table, sets.join(QStringLiteral(", ")), where, returningList(w)),
                values);
            if (PQntuples(r.get()) == 0)
                throw Error(QStringLiteral("Row cannot be located for updating. "
                                           "Some values may have been changed since it was last read."));
            stored = mergeReturned(w, m_fields, r.get(), m_buffer);
        }
        m_rows->updateRow(m_current, stored);
        m_state = DataSetState::Browse;
        m_buffer.clear();
        m_modified.clear();
        rowValuesChanged(m_current);
        Q_EMIT stateChanged();
    } else {
        QStringList cols;
        QStringList marks;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            // Fields that were not set are left out of the INSERT, so the server's defaults apply
            // to them; RETURNING then brings those values into the local row.
            if (!m_modified[i] || !w.writable[i])
                continue;
            values.append(detail::toPg(m_buffer[qsizetype(i)], m_fields[i].type, true));
            cols << detail::quoteIdent(w.column[i]);
            marks << QStringLiteral("$") + QString::number(values.size());
        }
        // With no field set, an empty column list would be a syntax error, hence the DEFAULT
        // VALUES form.
        const QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(w.table, returningList(w))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(w.table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), returningList(w));
        const detail::PgResult r = detail::exec(conn, sql, values);
        stored = mergeReturned(w, m_fields, r.get(), m_buffer);
        const int row = m_rows->appendRow(stored);
        m_state = DataSetState::Browse;
        m_buffer.clear();
        m_modified.clear();
        m_bof = m_eof = false;
        resetRows();
        Q_EMIT stateChanged();
        m_current = -2;   // the new row is current now, whatever the old position was
        setCurrent(row);
    }
    if (AfterPost)
        AfterPost(*this);
}

// Deletes the current row on the server first and removes it locally only once the server has
// reported an affected row. For a record still being inserted, dropping the buffer is enough; a
// pending edit is discarded before its row is deleted.
void DataSet::deleteRecord()
{
    requireActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_readOnly)
        throw Error(QStringLiteral("Cannot modify a read-only dataset"));
    if (isEmpty())
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const detail::WriteInfo& w = writeInfo();
    QList<detail::PgValue> values;
    const QString where = keyCondition(w, m_rows->row(m_current), values);
    const detail::PgResult r = detail::exec(detail::handle(*m_connection),
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(w.table, where), values);
    if (detail::affectedRows(r.get()) == 0)
        throw Error(QStringLiteral("Row cannot be located for deleting. "
                                   "Some values may have been changed since it was last read."));
    m_rows->removeRow(m_current);
    resetRows();
    // the next row takes the place of the deleted one; after the last row the row
    // before it becomes current (no count needed either way)
    m_eof = !m_rows->hasRow(m_current);
    if (m_eof)
        --m_current;
    m_bof = m_current < 0;
    scrolled();
}

// ---------------------------------------------------------------- views

void DataSet::disableControls() { ++m_disableCount; }

// Calls nest, and only the one that brings the count back to zero delivers what was held back; a
// call without a matching disableControls() is ignored. However many rows were passed meanwhile,
// views get one signal and details are reopened once.
void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    if (m_resetPending) {
        m_resetPending = false;
        Q_EMIT rowsReset();
        // A reset makes views forget their position, so the current row is announced after it even
        // if it did not move.
        m_scrollPending = true;
    }
    if (m_scrollPending) {
        m_scrollPending = false;
        Q_EMIT currentRowChanged(m_current);
        reopenDetails();
    }
}

// ---------------------------------------------------------------- master-detail

void DataSet::addDetail(DataSet* detail, const QStringList& masterFields)
{
    if (!detail || detail == this)
        return;
    m_details.push_back({detail, masterFields});
    if (active())
        reopenDetails();
}

// Passes the current row's master fields to each detail as parameters and runs it again. A field
// named ID fills a parameter named ID or, failing that, @ID; a field without such a parameter is
// skipped.
void DataSet::reopenDetails()
{
    for (const Detail& d : m_details) {
        if (!d.ds)
            continue;
        if (Parameters* params = d.ds->detailParameters()) {
            for (const QString& name : d.fields) {
                Parameter* p = params->findParam(name);
                if (!p)
                    p = params->findParam(QLatin1Char('@') + name);
                if (!p)
                    continue;
                const int i = fieldIndex(name);
                // The value comes from the stored row, so details do not follow a key that is
                // still being edited. Without a current row the parameter becomes null.
                p->setValue(active() && m_current >= 0 && i >= 0 ? m_rows->row(m_current).value(i) : QVariant());
            }
        }
        // Closing first makes the opening run again with the new values, as open() does nothing on
        // an open dataset. Under a closed master the detail simply stays closed.
        d.ds->close();
        if (active())
            d.ds->open();
    }
}

} // namespace ado
