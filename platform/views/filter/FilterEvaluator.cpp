/*
 * Compiles a filter tree into typed conditions once and then decides rows by them. The constructor
 * walks the criteria: conditions become Cond entries whose operands makeOperand() has already
 * converted, and groups become Nodes that point at those entries by index. accepts() walks the
 * Nodes for a row and fetches values by slot; evalCond() settles blanks first, then hands the
 * value to the text operators, the relative day range or compare(). The relative days are worked
 * out while compiling, from the options or else the shared g_today, so an evaluator has to be
 * built again to follow a new day.
 */
#include "FilterEvaluator.h"
#include "ado/Decimal.h"
#include <QDateTime>
#include <QHash>
#include <array>

namespace views {

namespace {

// Shared by the evaluators compiled without a day of their own; an invalid date, its initial
// state, stands for the system's day.
QDate g_today;

// Counts the kinds up to Boolean; a kind added after it would be missed by the loop in
// makeOperand().
constexpr int KindCount = int(FieldKind::Boolean) + 1;

// an operand typed for every kind it converts to
struct Operand {
    // Marks the kinds the operand converts to. A member below has meaning only when its kind is
    // marked, so ask has() first.
    std::array<bool, KindCount> ok{};
    QString text;
    ado::Decimal number;
    QDate date;              // also the day of a date-time operand
    // Day and time are kept apart because compare() orders by day and looks at the time only
    // within the same day.
    QDate dayOfDateTime;
    QTime timeOfDateTime;
    QTime time;
    bool boolean = false;

    bool has(FieldKind k) const { return ok[size_t(k)]; }
};

// Converting once here spares the rows any parsing. The date 2 January 2025 is marked as Text
// ("02.01.2025"), Date and DateTime (the start of that day), but not as Number, Time or Boolean.
Operand makeOperand(const QVariant& v)
{
    Operand o;
    for (int k = 0; k < KindCount; ++k) {
        const FieldKind kind = FieldKind(k);
        const std::optional<QVariant> c = convertValue(v, kind);
        if (!c)
            continue;
        o.ok[size_t(k)] = true;
        switch (kind) {
        case FieldKind::Text: o.text = c->toString(); break;
        case FieldKind::Number: o.number = c->value<ado::Decimal>(); break;
        case FieldKind::Date: o.date = c->toDate(); break;
        case FieldKind::DateTime: {
            const QDateTime dt = c->toDateTime();
            o.dayOfDateTime = dt.date();
            o.timeOfDateTime = dt.time();
            break;
        }
        case FieldKind::Time: o.time = c->toTime(); break;
        case FieldKind::Boolean: o.boolean = c->toBool(); break;
        }
    }
    return o;
}

// the text under a text operator: a number's digits, a date as dd.MM.yyyy; for a
// field with a lookup list the text shown for the key
QString keyText(const QVariant& v)
{
    // Trailing zeros go so that equal numbers give equal keys: "1.50" becomes "1.5" and "2.00"
    // becomes "2". They are cut only when there is a point, or "100" would become "1".
    if (kindOfValue(v) == FieldKind::Number && ado::Decimal::canConvert(v)) {
        QString s = ado::Decimal::fromVariant(v).toString();
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    // The lookup tables are filled and searched with this same text, so a key matches regardless
    // of case and of the type it is stored in.
    return valueText(v).toCaseFolded();
}

// The pointer leads into the variant's own storage and lasts only as long as `v` stays alive and
// unchanged.
const QString* stringOf(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
}

// An empty text counts as blank here, unlike in isBlankValue() of FilterFields.cpp; a text of
// spaces does not.
bool isBlank(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    const QString* s = stringOf(v);
    return s && s->isEmpty();
}

// QString::compare() promises only the sign of its result, not -1 or 1.
int sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

template <typename T>
int order(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Characters folded for comparisons without regard to case, as QString::toCaseFolded
// folds them (one code unit for one), from a table made once.
const char16_t* foldTable()
{
    // Built on first use and indexed directly by code unit, hence an entry for all 65,536 of them.
    // Surrogates map to themselves, since half a pair has no case of its own.
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (char32_t c = 0; c <= 0xFFFF; ++c)
            t[c] = (c >= 0xD800 && c <= 0xDFFF) ? char16_t(c) : char16_t(QChar::toCaseFolded(c));
        return t;
    }();
    return table.data();
}

// whether `s` holds `needle` (case-folded) regardless of case
bool containsFolded(QStringView s, const QString& needle)
{
    // Only the needle is folded beforehand, by the constructor; `s` is folded unit by unit as it
    // is read, which spares a folded copy of each row's text.
    const qsizetype n = needle.size();
    // With an empty operand "contains" passes every value that is not blank.
    if (n == 0)
        return true;
    const char16_t* fold = foldTable();
    const char16_t* data = s.utf16();
    const char16_t* want = reinterpret_cast<const char16_t*>(needle.utf16());
    const char16_t first = want[0];
    // A text shorter than the needle makes `last` negative and the loop never starts; otherwise i
    // + k stays inside the text.
    for (qsizetype i = 0, last = s.size() - n; i <= last; ++i) {
        if (fold[data[i]] != first)
            continue;
        qsizetype k = 1;
        while (k < n && fold[data[i + k]] == want[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// "%" any run, "_" any one character; both texts case-folded
bool likeMatch(const QString& s, const QString& p)
{
    // `star` is the place of the last "%" met and `mark` the place in the text from which the
    // pattern after it is being tried. "aab" against "%ab" first tries "ab" at 0, fails on the
    // second "a", goes back with mark 1 and matches there.
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    while (i < s.size()) {
        if (j < p.size() && (p[j] == QLatin1Char('_') || p[j] == s[i])) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == QLatin1Char('%')) {
            star = j++;
            mark = i;
        } else if (star >= 0) {
            // Lets the last "%" take in one more character and tries again. Earlier ones need no
            // second try, since the last can take in whatever they would have.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may only be "%": "ab" matches "ab%" but
    // not "ab_".
    while (j < p.size() && p[j] == QLatin1Char('%'))
        ++j;
    return j == p.size();
}

struct Cond {
    int slot = -1;
    FilterOperator op = FilterOperator::Equal;
    Operand a, b;
    std::vector<Operand> list;
    QString folded;                          // like, contains: the case-folded operand
    // Not owned: points into Compiled::lookups, and stays null for a field without a lookup list
    // or an operator that does not read text.
    const QHash<QString, QString>* lookup = nullptr;
    DayRange days;
    bool ignoreTime = false;
};

struct Node {
    bool group = false;
    FilterJoin join = FilterJoin::And;
    std::vector<Node> items;
    // An index into Compiled::conds rather than a pointer, because the vector moves its elements
    // while it grows; -1 for a group.
    int cond = -1;
};

// The comparison of a value with an operand in the value's kind; nullopt when the
// operand has no value of that kind (letters against a number).
std::optional<int> compare(const QVariant& v, FieldKind kind, const Operand& o, bool ignoreTime)
{
    // `v` must not be blank and `kind` must be what kindOfValue() gave for it: the Text and
    // DateTime cases read the variant's storage as that very type.
    switch (kind) {
    case FieldKind::Text:
        if (!o.has(FieldKind::Text))
            return std::nullopt;
        return sign(stringOf(v)->compare(o.text, Qt::CaseInsensitive));
    case FieldKind::Number: {
        if (!o.has(FieldKind::Number))
            return std::nullopt;
        // A Decimal is read in place; other numeric types are converted first, so that the
        // comparison is between two Decimals.
        if (v.metaType().id() == qMetaTypeId<ado::Decimal>())
            return order(*static_cast<const ado::Decimal*>(v.constData()), o.number);
        if (!ado::Decimal::canConvert(v))
            return std::nullopt;
        return order(ado::Decimal::fromVariant(v), o.number);
    }
    case FieldKind::Date:
        if (!o.has(FieldKind::Date))
            return std::nullopt;
        return order(v.toDate(), o.date);
    case FieldKind::DateTime: {
        const QDateTime* dt = static_cast<const QDateTime*>(v.constData());
        // The operands were brought to local time when they were converted, so the value has to be
        // as well before days and times are compared.
        const QDateTime local = dt->timeSpec() == Qt::LocalTime ? *dt : dt->toLocalTime();
        // By day alone, 02.01.2025 15:30 equals the operand 02.01.2025. Otherwise that operand
        // means the start of the day and the same value is greater.
        if (ignoreTime) {
            if (!o.has(FieldKind::Date))
                return std::nullopt;
            return order(local.date(), o.date);
        }
        if (!o.has(FieldKind::DateTime))
            return std::nullopt;
        const int byDay = order(local.date(), o.dayOfDateTime);
        return byDay != 0 ? byDay : order(local.time(), o.timeOfDateTime);
    }
    case FieldKind::Time:
        if (!o.has(FieldKind::Time))
            return std::nullopt;
        return order(v.toTime(), o.time);
    case FieldKind::Boolean:
        if (!o.has(FieldKind::Boolean))
            return std::nullopt;
        return order(v.toBool(), o.boolean);
    }
    return std::nullopt;
}

// A key that the lookup list lacks falls back to its own text, so the text operators still have
// something to read.
QString textOf(const QVariant& v, const QHash<QString, QString>* lookup)
{
    if (const QString* s = stringOf(v))
        if (!lookup)
            return *s;
    if (lookup) {
        auto it = lookup->constFind(keyText(v));
        if (it != lookup->constEnd())
            return it.value();
    }
    return valueText(v);
}

bool evalText(const Cond& c, const QVariant& v)
{
    // A string without a lookup is read in place, with no copy per row. Other texts are computed,
    // and `computed` keeps them alive for the reference `s`.
    const QString* direct = c.lookup ? nullptr : stringOf(v);
    const QString computed = direct ? QString() : textOf(v, c.lookup);
    const QString& s = direct ? *direct : computed;
    switch (c.op) {
    case FilterOperator::Like: return likeMatch(s.toCaseFolded(), c.folded);
    case FilterOperator::NotLike: return !likeMatch(s.toCaseFolded(), c.folded);
    case FilterOperator::BeginsWith: return s.startsWith(c.a.text, Qt::CaseInsensitive);
    case FilterOperator::NotBeginsWith: return !s.startsWith(c.a.text, Qt::CaseInsensitive);
    case FilterOperator::EndsWith: return s.endsWith(c.a.text, Qt::CaseInsensitive);
    case FilterOperator::NotEndsWith: return !s.endsWith(c.a.text, Qt::CaseInsensitive);
    case FilterOperator::Contains: return containsFolded(s, c.folded);
    case FilterOperator::NotContains: return !containsFolded(s, c.folded);
    default: return false;
    }
}

// The order of the tests matters: past the blank test the later steps may rely on `v` holding a
// value.
bool evalCond(const Cond& c, const QVariant& v)
{
    const bool blank = isBlank(v);
    if (c.op == FilterOperator::Blanks)
        return blank;
    if (c.op == FilterOperator::NonBlanks)
        return !blank;
    // There is nothing to compare, so "does not equal 5" passes a blank, while "equals 5" or
    // "today" does not.
    if (blank)
        return isNegated(c.op);
    // Comes before the kind is asked for, because a value of a type that kindOfValue() does not
    // know can still be read as text.
    if (isTextOperator(c.op))
        return evalText(c, v);
    const std::optional<FieldKind> kind = kindOfValue(v);
    if (isRelativeDateOperator(c.op)) {
        QDate day;
        if (kind == FieldKind::Date) {
            day = v.toDate();
        } else if (kind == FieldKind::DateTime) {
            const QDateTime* dt = static_cast<const QDateTime*>(v.constData());
            day = dt->timeSpec() == Qt::LocalTime ? dt->date() : dt->toLocalTime().date();
        } else {
            // Only operands are parsed, not row values: a text that reads like a date has no day
            // here and fails.
            return false;
        }
        // The end is exclusive and an invalid bound is open, so "is past" tests only `to` and "is
        // future" only `from`.
        return (!c.days.from.isValid() || day >= c.days.from) && (!c.days.to.isValid() || day < c.days.to);
    }
    const bool negated = isNegated(c.op);
    if (!kind)
        return negated;
    switch (c.op) {
    case FilterOperator::In:
    case FilterOperator::NotIn: {
        bool found = false;
        // An operand that cannot be compared, such as letters against a number, is passed over and
        // the others may still match. An empty list finds nothing: "in" then fails and "not in"
        // passes.
        for (const Operand& o : c.list) {
            const std::optional<int> r = compare(v, *kind, o, c.ignoreTime);
            if (r && *r == 0) {
                found = true;
                break;
            }
        }
        return found != negated;
    }
    case FilterOperator::Between:
    case FilterOperator::NotBetween: {
        const std::optional<int> ra = compare(v, *kind, c.a, c.ignoreTime);
        const std::optional<int> rb = compare(v, *kind, c.b, c.ignoreTime);
        // One unusable bound is enough to make the whole range unusable.
        if (!ra || !rb)
            return negated;
        // The bounds are inclusive and may come in either order: 5 lies between 10 and 1, since it
        // compares as -1 with the first and 1 with the second.
        const bool inside = (*ra >= 0 && *rb <= 0) || (*rb >= 0 && *ra <= 0);
        return inside != negated;
    }
    default:
        break;
    }
    const std::optional<int> r = compare(v, *kind, c.a, c.ignoreTime);
    // The operand has no value of this kind, so "does not equal" holds and the equality and order
    // operators fail.
    if (!r)
        return negated;
    switch (c.op) {
    case FilterOperator::Equal: return *r == 0;
    case FilterOperator::NotEqual: return *r != 0;
    case FilterOperator::Less: return *r < 0;
    case FilterOperator::LessOrEqual: return *r <= 0;
    case FilterOperator::Greater: return *r > 0;
    case FilterOperator::GreaterOrEqual: return *r >= 0;
    default: return false;
    }
}

} // namespace

// The conditions hold plain pointers to the tables in `lookups`. Each table sits in its own
// unique_ptr so that its address stays the same while the vector grows or the evaluator is moved.
struct FilterEvaluator::Compiled {
    std::vector<Cond> conds;
    Node root;
    std::vector<std::unique_ptr<QHash<QString, QString>>> lookups;

    bool eval(const Node& n, const FilterRowValues& row) const
    {
        if (!n.group) {
            const Cond& c = conds[size_t(n.cond)];
            return evalCond(c, c.slot >= 0 ? row.value(c.slot) : QVariant());
        }
        const bool orJoin = n.join == FilterJoin::Or || n.join == FilterJoin::NotOr;
        const bool negate = n.join == FilterJoin::NotAnd || n.join == FilterJoin::NotOr;
        // AND starts as true and OR as false, and the first item that settles the join ends the
        // loop. The negation comes last: NOT OR over false and true gives true, then returns
        // false.
        bool result = !orJoin;
        for (const Node& i : n.items) {
            const bool ok = eval(i, row);
            if (orJoin && ok) {
                result = true;
                break;
            }
            if (!orJoin && !ok) {
                result = false;
                break;
            }
        }
        return result != negate;
    }
};

QDate filterToday()
{
    return g_today.isValid() ? g_today : QDate::currentDate();
}

void setFilterToday(const QDate& day)
{
    // Reaches only evaluators compiled afterwards; the ranges in existing ones stay as they are.
    g_today = day;
}

DayRange relativeDayRange(FilterOperator op, const QDate& t)
{
    // Monday is day 1. For Wednesday 15 January 2025 this gives the 13th, so "last week" runs from
    // the 6th up to but not including the 13th, and "last 7 days" from the 8th through the 14th.
    const QDate monday = t.addDays(1 - t.dayOfWeek());
    // Counting from the first keeps addMonths() from shortening the day, as it would from the
    // 31st.
    const QDate month(t.year(), t.month(), 1);
    const QDate year(t.year(), 1, 1);
    switch (op) {
    case FilterOperator::Yesterday: return {t.addDays(-1), t};
    case FilterOperator::Today: return {t, t.addDays(1)};
    case FilterOperator::Tomorrow: return {t.addDays(1), t.addDays(2)};
    case FilterOperator::Last7Days: return {t.addDays(-7), t};
    case FilterOperator::Last14Days: return {t.addDays(-14), t};
    case FilterOperator::Last30Days: return {t.addDays(-30), t};
    case FilterOperator::Next7Days: return {t.addDays(1), t.addDays(8)};
    case FilterOperator::Next14Days: return {t.addDays(1), t.addDays(15)};
    case FilterOperator::Next30Days: return {t.addDays(1), t.addDays(31)};
    case FilterOperator::LastWeek: return {monday.addDays(-7), monday};
    case FilterOperator::ThisWeek: return {monday, monday.addDays(7)};
    case FilterOperator::NextWeek: return {monday.addDays(7), monday.addDays(14)};
    case FilterOperator::LastTwoWeeks: return {monday.addDays(-14), monday};
    // The two weeks after the current one, which is itself left out, as it is in "last two weeks".
    case FilterOperator::NextTwoWeeks: return {monday.addDays(7), monday.addDays(21)};
    case FilterOperator::LastMonth: return {month.addMonths(-1), month};
    case FilterOperator::ThisMonth: return {month, month.addMonths(1)};
    case FilterOperator::NextMonth: return {month.addMonths(1), month.addMonths(2)};
    case FilterOperator::LastYear: return {year.addYears(-1), year};
    case FilterOperator::ThisYear: return {year, year.addYears(1)};
    case FilterOperator::NextYear: return {year.addYears(1), year.addYears(2)};
    case FilterOperator::Past: return {QDate(), t};
    case FilterOperator::Future: return {t.addDays(1), QDate()};
    default: return {};
    }
}

// Even an empty evaluator owns a Compiled, so isEmpty() and accepts() need no null test.
FilterEvaluator::FilterEvaluator() : d(std::make_unique<Compiled>()) {}
// Defined here because unique_ptr can delete a Compiled only where the type is complete.
FilterEvaluator::~FilterEvaluator() = default;
// A moved-from evaluator is left without a Compiled; it may be destroyed or assigned to, but not
// asked about rows.
FilterEvaluator::FilterEvaluator(FilterEvaluator&&) noexcept = default;
FilterEvaluator& FilterEvaluator::operator=(FilterEvaluator&&) noexcept = default;

FilterEvaluator::FilterEvaluator(const FilterCriteria& criteria,
                                 const std::function<int(const QString&)>& slotOf,
                                 const QList<FilterField>& fields, const Options& options)
    : d(std::make_unique<Compiled>())
{
    const QDate today = options.today.isValid() ? options.today : filterToday();
    // Remembers null for fields without a list too, so each field is searched for once and its
    // conditions share one table.
    QHash<QString, const QHash<QString, QString>*> lookupOf;   // by upper-case field name
    const std::function<Node(const FilterNode&)> build = [&](const FilterNode& n) -> Node {
        Node out;
        if (n.isGroup) {
            out.group = true;
            out.join = n.join;
            // Groups without conditions are dropped. Kept, an empty AND would count as true and,
            // inside an OR, let every row pass.
            for (const FilterNode& i : n.items)
                if (i.conditionCount() > 0)
                    out.items.push_back(build(i));
            return out;
        }
        const FilterCondition& fc = n.condition;
        Cond c;
        c.slot = slotOf ? slotOf(fc.fieldName) : -1;
        c.op = fc.op;
        c.ignoreTime = options.ignoreTime;
        c.a = makeOperand(fc.value);
        c.b = makeOperand(fc.value2);
        for (const QVariant& v : fc.values)
            c.list.push_back(makeOperand(v));
        if (isTextOperator(fc.op))
            c.folded = c.a.text.toCaseFolded();
        if (isRelativeDateOperator(fc.op))
            c.days = relativeDayRange(fc.op, today);
        if (isTextOperator(fc.op)) {
            const QString key = fc.fieldName.toUpper();
            if (!lookupOf.contains(key)) {
                const FilterField* f = findField(fields, fc.fieldName);
                const QHash<QString, QString>* table = nullptr;
                if (f && !f->lookup.isEmpty()) {
                    auto owned = std::make_unique<QHash<QString, QString>>();
                    // If two items have the same key text, the later one's text stays.
                    for (const LookupItem& item : f->lookup)
                        owned->insert(keyText(item.key), item.text);
                    table = owned.get();
                    d->lookups.push_back(std::move(owned));
                }
                lookupOf.insert(key, table);
            }
            c.lookup = lookupOf.value(key);
        }
        // Taken before the push, so it is the index the condition is about to get.
        out.cond = int(d->conds.size());
        d->conds.push_back(std::move(c));
        return out;
    };
    d->root = build(criteria.root());
}

bool FilterEvaluator::isEmpty() const
{
    return d->conds.empty();
}

bool FilterEvaluator::accepts(const FilterRowValues& row) const
{
    // Must come before eval(): an empty NOT AND root would turn its true into false and refuse
    // every row.
    if (d->conds.empty())
        return true;
    return d->eval(d->root, row);
}

bool FilterEvaluator::test(const QVariant& value, const FilterCondition& condition, const Options& options)
{
    // Goes through the same compilation as a whole filter, so the rules cannot differ, but it
    // compiles on each call; for many rows keep one evaluator. No fields are passed, so text
    // operators see the value itself and no lookup text.
    FilterCriteria criteria;
    criteria.root().items.push_back(FilterNode::ofCondition(condition));
    const FilterEvaluator e(criteria, [](const QString&) { return 0; }, {}, options);
    struct One : FilterRowValues {
        const QVariant& v;
        explicit One(const QVariant& value) : v(value) {}
        QVariant value(int) const override { return v; }
    } row(value);
    return e.accepts(row);
}

} // namespace views
