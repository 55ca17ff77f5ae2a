// Layouts of a pivot engine: the areas, places, visibility, member order, value
// filters, summaries and widths of its fields, by field name.
//
// Bytes (a report's stored layout): versioned JSON,
//   {"format": "tavrin-pivot-layout", "version": 1, "fields": [
//     {"name": "REGION", "area": "row", "index": 0, "visible": true, "sort": "ascending",
//      "summary": "sum" (only when chosen), "width": 120,
//      "filter": [{"text": "Москва"}, {"null": true}, {"number": "12.50"}, ...]}, ...]}
// Ini file: section [PivotLayout] (Format, Version, FieldCount), then [Field1],
// [Field2], ... with Name (a JSON string), Area, Index, Visible, Sort, Summary,
// Width and Filter (a JSON array as above).
//
// A restore reads and checks the whole layout before it changes anything: damaged
// input changes nothing and returns false. It applies to the fields present by name
// only (the n-th entry of a name to the n-th field of that name), creating and
// deleting none; fields it does not name keep their settings and follow the named
// ones in their areas.
#include "PivotEngine_p.h"
#include "views/ViewsError.h"
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTime>
#include <optional>

namespace views {

namespace {

// Written to both forms and compared exactly on reading; a change here makes layouts already
// stored unreadable.
const char* const FormatName = "tavrin-pivot-layout";
// readLayout accepts this number alone, so raising it rejects layouts of the former version unless
// the reader is taught to take them.
const int LayoutVersion = 1;

// The position of a word is the integer value of its enumerator: fieldObject indexes these tables
// by the enum, and readEntry casts the found index back. The order must therefore follow
// PivotArea, PivotSortOrder and PivotSummary, and the words themselves are part of the stored
// format.
struct Names {
    const char* area[4] = {"filter", "row", "column", "data"};
    const char* sort[2] = {"ascending", "descending"};
    const char* summary[5] = {"sum", "count", "average", "min", "max"};
};
const Names names;

// Returns the index of text in the table, or -1. The array is taken by reference so that its
// length N is deduced. Ignoring case lets the capitalized words of the ini file, such as Row,
// match the same table as row.
template <size_t N>
int lookup(const char* const (&table)[N], const QString& text)
{
    for (size_t i = 0; i < N; ++i)
        if (text.compare(QLatin1String(table[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Turns one filter value into an object with a single key naming its kind, which decodeValue reads
// back. The tests of exact types come before the decimal test, so a text such as 12 stays a text
// and does not return as a number.
QJsonObject encodeValue(const QVariant& v)
{
    // A null of a particular type is written like an invalid value, so the type is not kept and
    // decodeValue gives back an invalid QVariant.
    if (!v.isValid() || v.isNull())
        return {{QStringLiteral("null"), true}};
    const int id = v.metaType().id();
    if (id == QMetaType::QString)
        return {{QStringLiteral("text"), v.toString()}};
    if (id == QMetaType::QDate)
        return {{QStringLiteral("date"), v.toDate().toString(Qt::ISODate)}};
    if (id == QMetaType::QDateTime)
        return {{QStringLiteral("datetime"), v.toDateTime().toString(Qt::ISODateWithMs)}};
    if (id == QMetaType::QTime)
        return {{QStringLiteral("time"), v.toTime().toString(Qt::ISODateWithMs)}};
    if (id == QMetaType::Bool)
        return {{QStringLiteral("bool"), v.toBool()}};
    // Written as a string, since a JSON number would pass through a double and could lose digits.
    if (ado::Decimal::canConvert(v))
        return {{QStringLiteral("number"), ado::Decimal::fromVariant(v).toString()}};
    // Other types are stored by their string form and come back as strings.
    return {{QStringLiteral("text"), v.toString()}};
}

// An empty optional means damaged input, while an optional holding an invalid QVariant is a proper
// null value; callers must test the optional, not the variant. The kind and the JSON type must
// both fit, so a number given as a bare JSON number is refused.
std::optional<QVariant> decodeValue(const QJsonValue& j)
{
    if (!j.isObject())
        return std::nullopt;
    const QJsonObject o = j.toObject();
    // Exactly one key is allowed, which also makes o.begin() below valid.
    if (o.size() != 1)
        return std::nullopt;
    const QString kind = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (kind == QLatin1String("null") && v.isBool())
        return QVariant();
    if (kind == QLatin1String("text") && v.isString())
        return QVariant(v.toString());
    if (kind == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    if (kind == QLatin1String("number") && v.isString()) {
        if (auto d = ado::Decimal::fromString(v.toString()))
            return d->toVariant();
        return std::nullopt;
    }
    if (kind == QLatin1String("date") && v.isString()) {
        // Text of the right shape may still name no real day: 2023-02-30 gives an invalid date and
        // is refused.
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    if (kind == QLatin1String("datetime") && v.isString()) {
        const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    if (kind == QLatin1String("time") && v.isString()) {
        const QTime t = QTime::fromString(v.toString(), Qt::ISODateWithMs);
        return t.isValid() ? std::optional<QVariant>(QVariant(t)) : std::nullopt;
    }
    return std::nullopt;
}

// one field's entry, checked
struct Entry {
    QString name;
    PivotArea area = PivotArea::Filter;
    int index = 0;
    bool visible = true;
    PivotSortOrder sort = PivotSortOrder::Ascending;
    std::optional<PivotSummary> summary;
    int width = 0;
    QVariantList filter;
};

// Checks one field's object and returns nothing at the first fault, so a caller never sees a
// half-filled Entry. Whether a field of that name exists is not looked at here; restoreLayout
// decides that.
std::optional<Entry> readEntry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Entry e;
    // A missing key gives an undefined value, which fails each of the type tests below, so absent
    // and wrongly typed members are refused alike.
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue area = o.value(QStringLiteral("area"));
    const QJsonValue index = o.value(QStringLiteral("index"));
    const QJsonValue visible = o.value(QStringLiteral("visible"));
    const QJsonValue sort = o.value(QStringLiteral("sort"));
    const QJsonValue width = o.value(QStringLiteral("width"));
    const QJsonValue filter = o.value(QStringLiteral("filter"));
    if (!name.isString() || name.toString().isEmpty() || !area.isString() || !index.isDouble() || !visible.isBool()
        || !sort.isString() || !width.isDouble() || !filter.isArray())
        return std::nullopt;
    const int a = lookup(names.area, area.toString());
    const int s = lookup(names.sort, sort.toString());
    const double i = index.toDouble();
    const double w = width.toDouble();
    // The upper bounds are tested before the casts, which keeps int(i) and int(w) within the range
    // of int. The comparison with the cast value then refuses fractions: 2.5 differs from 2.
    if (a < 0 || s < 0 || i < 0 || i > 1e6 || i != int(i) || w < 0 || w > 1e5 || w != int(w))
        return std::nullopt;
    e.name = name.toString();
    e.area = PivotArea(a);
    e.index = int(i);
    e.visible = visible.toBool();
    e.sort = PivotSortOrder(s);
    e.width = int(w);
    // The only optional member: absent leaves e.summary empty, meaning none was chosen. If present
    // it must be a known word; a value that is not a string turns into an empty text, finds no
    // match and refuses the entry.
    if (o.contains(QStringLiteral("summary"))) {
        const int m = lookup(names.summary, o.value(QStringLiteral("summary")).toString());
        if (m < 0)
            return std::nullopt;
        e.summary = PivotSummary(m);
    }
    // One unreadable value refuses the whole entry, so a filter is not restored with values
    // missing.
    for (const QJsonValue& v : filter.toArray()) {
        const std::optional<QVariant> decoded = decodeValue(v);
        if (!decoded)
            return std::nullopt;
        e.filter.append(*decoded);
    }
    return e;
}

// Collects the entries in document order, which restoreLayout needs for pairing repeated names. A
// single bad entry rejects the whole layout.
std::optional<std::vector<Entry>> readLayout(const QJsonDocument& doc)
{
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName)
        || root.value(QStringLiteral("version")).toInt(-1) != LayoutVersion || !root.value(QStringLiteral("fields")).isArray())
        return std::nullopt;
    std::vector<Entry> entries;
    for (const QJsonValue& v : root.value(QStringLiteral("fields")).toArray()) {
        std::optional<Entry> e = readEntry(v);
        if (!e)
            return std::nullopt;
        entries.push_back(std::move(*e));
    }
    return entries;
}

// Builds the object that readEntry accepts; both sides must change together. It serves the bytes
// form directly and the ini form for the name and filter.
QJsonObject fieldObject(const PivotField* f)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), f->fieldName());
    o.insert(QStringLiteral("area"), QLatin1String(names.area[int(f->area())]));
    o.insert(QStringLiteral("index"), f->areaIndex());
    o.insert(QStringLiteral("visible"), f->visible());
    o.insert(QStringLiteral("sort"), QLatin1String(names.sort[int(f->sortOrder())]));
    // Left out when no summary was chosen, so that a restore can tell this from a chosen one that
    // equals the default.
    if (f->summarySet())
        o.insert(QStringLiteral("summary"), QLatin1String(names.summary[int(f->summaryType())]));
    o.insert(QStringLiteral("width"), f->width());
    QJsonArray filter;
    // The filter lists the values that are excluded, not those that are shown; an empty array
    // therefore means no filtering.
    for (const QVariant& v : f->excludedValues())
        filter.append(encodeValue(v));
    o.insert(QStringLiteral("filter"), filter);
    return o;
}

QJsonDocument layoutDocument(const QList<PivotField*>& fields)
{
    QJsonArray list;
    for (const PivotField* f : fields)
        list.append(fieldObject(f));
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(FormatName));
    root.insert(QStringLiteral("version"), LayoutVersion);
    root.insert(QStringLiteral("fields"), list);
    return QJsonDocument(root);
}

// Gives JSON on a single line, as the ini form needs: line breaks inside strings are escaped, and
// the quotes protect leading and trailing spaces from the trimming done by the ini reader.
QString compact(const QJsonValue& v)
{
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // a JSON string alone: wrapped in an array to write it, the brackets dropped
    const QString a = QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    return a.mid(1, a.size() - 2);
}

// Needs a non-empty word, since it changes the first character in place: row becomes Row.
QString capitalized(const char* s)
{
    QString t = QString::fromLatin1(s);
    t[0] = t[0].toUpper();
    return t;
}

} // namespace

QByteArray PivotEngine::saveLayout() const
{
    return layoutDocument(fields()).toJson(QJsonDocument::Indented);
}

// Works in two phases: parse and pair entries with fields, then write to the fields. Each return
// of false lies before beginUpdate, so new checks belong above that line. restoreLayoutFromIni
// ends here as well.
bool PivotEngine::restoreLayout(const QByteArray& layout)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(layout, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    const std::optional<std::vector<Entry>> entries = readLayout(doc);
    if (!entries)
        return false;

    // the n-th entry of a name goes to the n-th field of that name
    QHash<QString, int> used;
    // Holds pointers into entries, which must stay alive and unchanged until the sorting below is
    // done.
    QHash<PivotField*, const Entry*> applied;
    for (const Entry& e : *entries) {
        const QString key = e.name.toLower();
        // Number of fields of this name to pass over. For two entries named A, the first has skip
        // 0 and takes the first A; the second has skip 1, passes that one and takes the next. A
        // third entry finds no field left and is ignored.
        int skip = used.value(key, 0);
        used[key] = skip + 1;
        for (const auto& f : m_fields) {
            if (f->fieldName().compare(e.name, Qt::CaseInsensitive) != 0)
                continue;
            if (skip-- == 0) {
                applied.insert(f.get(), &e);
                break;
            }
        }
    }

    // Groups all changes until endUpdate; the code between them writes the members directly, so it
    // must set the dirty flags itself.
    beginUpdate();
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        PivotField* f = it.key();
        const Entry& e = *it.value();
        f->m_area = e.area;
        f->m_visible = e.visible;
        f->m_sort = e.sort;
        // An entry without a summary clears the mark of a chosen one, while m_summary keeps its
        // former value.
        f->m_summarySet = e.summary.has_value();
        if (e.summary)
            f->m_summary = *e.summary;
        f->m_width = e.width;
        // The stored filter replaces the present one and is not merged with it, so both containers
        // are emptied first.
        f->m_excluded.clear();
        f->m_excludedKeys.clear();
        for (const QVariant& v : e.filter) {
            const QString key = valueKey(v);
            // The list and the key set must describe the same values. A value whose key is already
            // present is dropped, so a repeated entry in the stored filter is kept once.
            if (!f->m_excludedKeys.contains(key)) {
                f->m_excludedKeys.insert(key);
                f->m_excluded.append(v);
            }
        }
    }
    // places: the named fields by their stored place, the others after them in their order
    for (int a = 0; a < 4; ++a) {
        QList<PivotField*> area = allFieldsInArea(PivotArea(a));
        // Named fields are ordered by stored index and stand before the others; two unnamed fields
        // compare as equal, and the stable sort keeps them as they were. A hash lookup of an
        // unnamed field gives a null pointer.
        std::stable_sort(area.begin(), area.end(), [&](PivotField* x, PivotField* y) {
            const Entry* ex = applied.value(x);
            const Entry* ey = applied.value(y);
            if (ex && ey)
                return ex->index < ey->index;
            return ex && !ey;
        });
        // Numbers the places anew from 0 without gaps: with B stored at 0, A at 2 and C not named,
        // B, A, C get 0, 1, 2.
        for (int i = 0; i < area.size(); ++i)
            area[i]->m_areaIndex = i;
    }
    m_layoutDirty = true;
    m_dirty = true;
    endUpdate();
    return true;
}

// Takes name and filter from fieldObject as JSON and writes the rest as plain words and numbers.
// The text is built completely before the file is opened. Throws Error when opening, writing or
// committing fails.
void PivotEngine::saveLayoutToIni(const QString& fileName) const
{
    QString text;
    text += QStringLiteral("[PivotLayout]\nFormat=%1\nVersion=%2\nFieldCount=%3\n")
                .arg(QLatin1String(FormatName))
                .arg(LayoutVersion)
                .arg(m_fields.size());
    int n = 0;
    for (const auto& f : m_fields) {
        const QJsonObject o = fieldObject(f.get());
        // Sections count from 1 without gaps, as the reader insists on.
        text += QStringLiteral("\n[Field%1]\n").arg(++n);
        text += QStringLiteral("Name=") + compact(o.value(QStringLiteral("name"))) + QLatin1Char('\n');
        text += QStringLiteral("Area=") + capitalized(names.area[int(f->area())]) + QLatin1Char('\n');
        text += QStringLiteral("Index=%1\n").arg(f->areaIndex());
        text += QStringLiteral("Visible=") + (f->visible() ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('\n');
        text += QStringLiteral("Sort=") + capitalized(names.sort[int(f->sortOrder())]) + QLatin1Char('\n');
        if (f->summarySet())
            text += QStringLiteral("Summary=") + capitalized(names.summary[int(f->summaryType())]) + QLatin1Char('\n');
        text += QStringLiteral("Width=%1\n").arg(f->width());
        text += QStringLiteral("Filter=") + compact(o.value(QStringLiteral("filter"))) + QLatin1Char('\n');
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so after a failure
    // the former file is still there.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw Error(QStringLiteral("Не удалось записать файл конфигурации отчета «%1»: %2").arg(fileName, file.errorString()));
}

// Parses the sections, rebuilds the JSON document from them and hands it to restoreLayout. Returns
// false for a file that cannot be opened or is malformed, where saving throws.
bool PivotEngine::restoreLayoutFromIni(const QString& fileName)
{
    QFile file(fileName);
    // Files above 16 MiB are refused before being read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // sections of key=value lines
    QList<QPair<QString, QHash<QString, QString>>> sections;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return, so files with Windows line ends are read as
        // well.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        // Splits at the first equals sign, so the value may contain more of them. A line without
        // one, with an empty key, or standing before the first section makes the file invalid.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || sections.isEmpty())
            return false;
        // Inserting replaces, so a key repeated within a section takes its last value.
        sections.last().second.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    if (sections.isEmpty() || sections.first().first != QLatin1String("PivotLayout"))
        return false;
    const QHash<QString, QString>& head = sections.first().second;
    bool countOk = false;
    const int count = head.value(QStringLiteral("FieldCount")).toInt(&countOk);
    // With FieldCount 3 there must be 4 sections, the head included; a file cut off between
    // sections or with extra ones is refused.
    if (!countOk || count != sections.size() - 1)
        return false;
    // the same document as the bytes form, checked by the same reader
    QJsonArray list;
    for (int i = 1; i < sections.size(); ++i) {
        // The sections must stand in numeric order, which also keeps the order of repeated names.
        if (sections[i].first != QStringLiteral("Field%1").arg(i))
            return false;
        const QHash<QString, QString>& s = sections[i].second;
        QJsonObject o;
        // A JSON document must be an array or object at the top, so the lone string is wrapped in
        // brackets before parsing. The size test then refuses an empty value or several values
        // separated by commas.
        const QJsonDocument nameDoc = QJsonDocument::fromJson(("[" + s.value(QStringLiteral("Name")) + "]").toUtf8());
        // A missing Filter key gives empty text, which does not parse to an array and is refused
        // below; no filter has to be written as [].
        const QJsonDocument filterDoc = QJsonDocument::fromJson(s.value(QStringLiteral("Filter")).toUtf8());
        if (!nameDoc.isArray() || nameDoc.array().size() != 1 || !filterDoc.isArray())
            return false;
        bool indexOk = false;
        bool widthOk = false;
        const int index = s.value(QStringLiteral("Index")).toInt(&indexOk);
        const int width = s.value(QStringLiteral("Width")).toInt(&widthOk);
        const QString visible = s.value(QStringLiteral("Visible"));
        // Numbers and the flag are checked here because the conversion to JSON types would hide
        // bad text. Area, Sort and Summary go on as strings and are checked by readEntry; unlike
        // those words, Visible must be in lower case.
        if (!indexOk || !widthOk || (visible != QLatin1String("true") && visible != QLatin1String("false")))
            return false;
        o.insert(QStringLiteral("name"), nameDoc.array().first());
        o.insert(QStringLiteral("area"), s.value(QStringLiteral("Area")));
        o.insert(QStringLiteral("index"), index);
        o.insert(QStringLiteral("visible"), visible == QLatin1String("true"));
        o.insert(QStringLiteral("sort"), s.value(QStringLiteral("Sort")));
        // Inserted only when the key exists, since an empty string would be refused as an unknown
        // summary.
        if (s.contains(QStringLiteral("Summary")))
            o.insert(QStringLiteral("summary"), s.value(QStringLiteral("Summary")));
        o.insert(QStringLiteral("width"), width);
        o.insert(QStringLiteral("filter"), filterDoc.array());
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), head.value(QStringLiteral("Format")));
    // Text that is not a number becomes 0, which differs from LayoutVersion and is refused by
    // readLayout.
    root.insert(QStringLiteral("version"), head.value(QStringLiteral("Version")).toInt());
    root.insert(QStringLiteral("fields"), list);
    return restoreLayout(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

} // namespace views
