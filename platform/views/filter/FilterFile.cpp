/*
 * Turns a filter tree into JSON and back, and adapts a tree to the fields of a view. Writing and
 * reading both walk the tree recursively, one pair of functions for nodes and one for operand
 * values. The two directions share the format constants and operandCount, so a change in one needs
 * its counterpart in the other. Reading checks the document's form without knowing a view;
 * matching names and value kinds is left to fitToFields. A document that does not read ends in
 * cannotBuild, which throws, so a partly built tree is not returned.
 */
#include "FilterFile.h"
#include "../ViewTexts.h"
#include "../ViewsError.h"
#include "ado/Decimal.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace views {

namespace {

const char* const FormatName = "TavrinDesk filter";
constexpr int FormatVersion = 1;
// In bytes: a file of exactly 1048576 is still read, one byte more is refused.
constexpr qint64 MaxFileSize = 1024 * 1024;
// Bounds the recursion of nodeFromJson. The root has depth 0, so nodes down to depth 32 are read
// and one at depth 33 is refused.
constexpr int MaxDepth = 32;
constexpr int MaxNodes = 10000;

// Used for both writing and reading; changing one of these formats makes values in existing files
// unreadable.
const char* const DateFormat = "yyyy-MM-dd";
const char* const DateTimeFormat = "yyyy-MM-ddTHH:mm:ss.zzz";
const char* const TimeFormat = "HH:mm:ss.zzz";

// Being noreturn matters to the callers: they dereference optionals right after a failed check has
// called it, and valueFromJson ends in it without a return.
[[noreturn]] void cannotBuild()
{
    throw Error(text(area::FilterBuilder, "Can't build filter from source"));
}

QJsonValue valueToJson(const QVariant& v)
{
    // An empty value gets a type of its own, so it does not come back as an empty text.
    if (!v.isValid() || v.isNull())
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("null")}};
    QJsonObject o;
    // A value that no kind holds is written as text.
    switch (kindOfValue(v).value_or(FieldKind::Text)) {
    case FieldKind::Text:
        o[QStringLiteral("type")] = QStringLiteral("text");
        o[QStringLiteral("text")] = valueText(v);
        break;
    case FieldKind::Number:
        o[QStringLiteral("type")] = QStringLiteral("number");
        // Goes through ado::Decimal, so integer and floating values are written in the same
        // decimal form that valueFromJson parses.
        o[QStringLiteral("text")] = convertValue(v, FieldKind::Number).value_or(QVariant()).value<ado::Decimal>().toString();
        break;
    case FieldKind::Date:
        o[QStringLiteral("type")] = QStringLiteral("date");
        o[QStringLiteral("text")] = v.toDate().toString(QLatin1String(DateFormat));
        break;
    case FieldKind::DateTime:
        o[QStringLiteral("type")] = QStringLiteral("dateTime");
        // The text carries no zone or offset, and fromString reads such a text as local time;
        // hence the conversion to local time first.
        o[QStringLiteral("text")] = v.toDateTime().toLocalTime().toString(QLatin1String(DateTimeFormat));
        break;
    case FieldKind::Time:
        o[QStringLiteral("type")] = QStringLiteral("time");
        o[QStringLiteral("text")] = v.toTime().toString(QLatin1String(TimeFormat));
        break;
    case FieldKind::Boolean:
        o[QStringLiteral("type")] = QStringLiteral("boolean");
        o[QStringLiteral("value")] = v.toBool();
        break;
    }
    return o;
}

QVariant valueFromJson(const QJsonValue& j)
{
    if (!j.isObject())
        cannotBuild();
    const QJsonObject o = j.toObject();
    const QString type = o.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("null"))
        return {};
    if (type == QLatin1String("boolean")) {
        // A real JSON boolean is needed here; the text "true" or the number 1 is refused.
        if (!o.value(QStringLiteral("value")).isBool())
            cannotBuild();
        return o.value(QStringLiteral("value")).toBool();
    }
    const QJsonValue textValue = o.value(QStringLiteral("text"));
    if (!textValue.isString())
        cannotBuild();
    const QString t = textValue.toString();
    if (type == QLatin1String("text"))
        return t;
    if (type == QLatin1String("number")) {
        const auto d = ado::Decimal::fromString(t);
        // Blanks around the number are refused as well: "5" reads, " 5" does not.
        if (!d || t.trimmed() != t)
            cannotBuild();
        return d->toVariant();
    }
    if (type == QLatin1String("date")) {
        const QDate d = QDate::fromString(t, QLatin1String(DateFormat));
        if (!d.isValid())
            cannotBuild();
        return d;
    }
    if (type == QLatin1String("dateTime")) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(DateTimeFormat));
        if (!dt.isValid())
            cannotBuild();
        return dt;
    }
    if (type == QLatin1String("time")) {
        const QTime time = QTime::fromString(t, QLatin1String(TimeFormat));
        if (!time.isValid())
            cannotBuild();
        return time;
    }
    cannotBuild();
}

// Groups are written with "join" and "items", conditions with "field" and "operator"; nodeFromJson
// tells the two apart by the presence of "join".
QJsonObject nodeToJson(const FilterNode& n)
{
    QJsonObject o;
    if (n.isGroup) {
        o[QStringLiteral("join")] = joinName(n.join);
        QJsonArray items;
        for (const FilterNode& i : n.items)
            items.append(nodeToJson(i));
        o[QStringLiteral("items")] = items;
        return o;
    }
    const FilterCondition& c = n.condition;
    o[QStringLiteral("field")] = c.fieldName;
    o[QStringLiteral("operator")] = operatorName(c.op);
    // The operator decides which operands are written, so a value left over from another operator
    // does not reach the file.
    switch (operandCount(c.op)) {
    case OperandCount::None:
        break;
    case OperandCount::One:
        o[QStringLiteral("value")] = valueToJson(c.value);
        break;
    case OperandCount::Two:
        o[QStringLiteral("value")] = valueToJson(c.value);
        o[QStringLiteral("value2")] = valueToJson(c.value2);
        break;
    case OperandCount::List: {
        QJsonArray values;
        for (const QVariant& v : c.values)
            values.append(valueToJson(v));
        o[QStringLiteral("values")] = values;
        break;
    }
    }
    return o;
}

// Reads one node and its children. The counter is passed by reference through the whole recursion,
// so it limits the total of groups and conditions, not the items of one group: node 10000 is
// accepted, the next one refused.
FilterNode nodeFromJson(const QJsonValue& j, int depth, int& nodes)
{
    if (!j.isObject() || depth > MaxDepth || ++nodes > MaxNodes)
        cannotBuild();
    const QJsonObject o = j.toObject();
    // An object with "join" is read as a group even if it also has "field".
    if (o.contains(QStringLiteral("join"))) {
        const auto join = joinFromName(o.value(QStringLiteral("join")).toString());
        const QJsonValue items = o.value(QStringLiteral("items"));
        if (!join || !items.isArray())
            cannotBuild();
        FilterNode group = FilterNode::ofGroup(*join);
        for (const QJsonValue& i : items.toArray())
            group.items.push_back(nodeFromJson(i, depth + 1, nodes));
        return group;
    }
    FilterCondition c;
    const QJsonValue field = o.value(QStringLiteral("field"));
    const auto op = operatorFromName(o.value(QStringLiteral("operator")).toString());
    if (!field.isString() || field.toString().isEmpty() || !op)
        cannotBuild();
    c.fieldName = field.toString();
    c.op = *op;
    switch (operandCount(c.op)) {
    case OperandCount::None:
        break;
    case OperandCount::One:
        c.value = valueFromJson(o.value(QStringLiteral("value")));
        break;
    case OperandCount::Two:
        c.value = valueFromJson(o.value(QStringLiteral("value")));
        c.value2 = valueFromJson(o.value(QStringLiteral("value2")));
        break;
    case OperandCount::List: {
        const QJsonValue values = o.value(QStringLiteral("values"));
        // A list operator needs at least one value.
        if (!values.isArray() || values.toArray().isEmpty())
            cannotBuild();
        for (const QJsonValue& v : values.toArray())
            c.values << valueFromJson(v);
        break;
    }
    }
    return FilterNode::ofCondition(std::move(c));
}

// the node fitted to the fields; false: a condition to drop
bool fitNode(FilterNode& n, const QList<FilterField>& fields, QStringList& dropped, QSet<QString>& seen)
{
    if (n.isGroup) {
        // The iterator moves on only when the item stays, since erase already returns the next
        // one. Children are fitted first, so a nested group that has just lost its last condition
        // is removed in the same pass.
        for (auto it = n.items.begin(); it != n.items.end();) {
            if (!fitNode(*it, fields, dropped, seen) || (it->isGroup && it->conditionCount() == 0))
                it = n.items.erase(it);
            else
                ++it;
        }
        // A group reports true even when emptied; its parent removes it by the condition count,
        // and an emptied root stays as a group without items.
        return true;
    }
    FilterCondition& c = n.condition;
    const FilterField* f = findField(fields, c.fieldName);
    bool fits = f != nullptr;
    // An operator relative to today makes sense only for dates; on a number field the condition is
    // dropped even though the field exists.
    if (fits && isRelativeDateOperator(c.op))
        fits = f->kind == FieldKind::Date || f->kind == FieldKind::DateTime;
    // Converts one operand in place and clears fits on failure. After the first failure the
    // remaining operands are left alone. Empty values pass unchanged, so operands the operator
    // does not use cannot cause a drop.
    const auto convert = [&](QVariant& v) {
        if (!fits || !v.isValid() || v.isNull())
            return;
        // text operators read any value as text; the others take the field's kind
        const FieldKind kind = isTextOperator(c.op) ? FieldKind::Text : f->kind;
        const std::optional<QVariant> typed = convertValue(v, kind);
        if (typed)
            v = *typed;
        else
            fits = false;
    };
    if (fits) {
        // Takes the view's spelling of the name, since findField ignores case: "name" becomes
        // "NAME" if the view has it so.
        c.fieldName = f->fieldName;
        convert(c.value);
        convert(c.value2);
        for (QVariant& v : c.values)
            convert(v);
    }
    if (!fits) {
        // The upper-case key keeps the list free of repeats that differ in case: after "City", a
        // dropped "CITY" adds nothing.
        const QString key = c.fieldName.toUpper();
        if (!seen.contains(key)) {
            seen.insert(key);
            dropped << c.fieldName;
        }
    }
    return fits;
}

} // namespace

QByteArray filterToJson(const FilterCriteria& criteria)
{
    QJsonObject doc;
    doc[QStringLiteral("format")] = QString::fromLatin1(FormatName);
    doc[QStringLiteral("version")] = FormatVersion;
    doc[QStringLiteral("root")] = nodeToJson(criteria.root());
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

FilterCriteria filterFromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        cannotBuild();
    const QJsonObject o = doc.object();
    // A version that is missing, a text or a fraction becomes -1 and so fails the comparison too.
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(FormatName)
        || o.value(QStringLiteral("version")).toInt(-1) != FormatVersion)
        cannotBuild();
    int nodes = 0;
    FilterNode root = nodeFromJson(o.value(QStringLiteral("root")), 0, nodes);
    // A lone condition as the root is refused, even if it reads well.
    if (!root.isGroup)
        cannotBuild();
    FilterCriteria criteria;
    criteria.setRoot(std::move(root));
    return criteria;
}

void saveFilterFile(const QString& fileName, const FilterCriteria& criteria)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Leaving by an
    // exception before that keeps the old file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Не удалось создать файл «%1»: %2").arg(shown, file.errorString()));
    const QByteArray data = filterToJson(criteria);
    // A short write counts as a failure, and commit() is not tried after one.
    if (file.write(data) != data.size() || !file.commit())
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown, file.errorString()));
}

FilterCriteria loadFilterFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл «%1»: %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    if (file.size() > MaxFileSize)
        cannotBuild();
    // The read has its own limit, since size() can be 0 for a source that is not a regular file,
    // and a file can grow after the check.
    return filterFromJson(file.read(MaxFileSize + 1));
}

FittedFilter fitToFields(const FilterCriteria& criteria, const QList<FilterField>& fields)
{
    FittedFilter out;
    // Works on a copy, so the caller's criteria keep their conditions.
    FilterNode root = criteria.root();
    QSet<QString> seen;
    fitNode(root, fields, out.droppedFields, seen);
    out.criteria.setRoot(std::move(root));
    return out;
}

} // namespace views
