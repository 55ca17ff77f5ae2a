// Table views: storing and restoring the columns' layout (order, widths, sorting,
// grouping), as bytes or under a name in the registry.
#include "TableView.h"
#include "TableView_p.h"
#include "registry/Registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace grid {

// --- layout storage

QByteArray TableView::saveLayout() const
{
    QJsonArray cols;
    // Written in the order of d->columns; the place on screen travels separately as "position", so
    // a column the user moved is still found by its name.
    for (Column* c : d->columns) {
        QJsonObject o;
        o[QStringLiteral("name")] = c->objectName();
        o[QStringLiteral("field")] = c->fieldName();
        o[QStringLiteral("position")] = c->visualIndex();
        o[QStringLiteral("width")] = c->width();
        o[QStringLiteral("visible")] = c->visible();
        o[QStringLiteral("sort")] = int(c->sortOrder());
        // Place among the sort columns, or -1 for a column that is not in d->sorted. With sorting
        // by B and then A, B stores 0 and A stores 1.
        o[QStringLiteral("sortIndex")] = int(d->sorted.indexOf(c));
        o[QStringLiteral("group")] = c->groupIndex();
        cols.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("version")] = 1;
    root[QStringLiteral("columns")] = cols;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool TableView::restoreLayout(const QByteArray& layout)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(layout, &error);
    // Unreadable bytes are refused before anything in the view has changed.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonArray cols = doc.object().value(QStringLiteral("columns")).toArray();
    struct Stored { Column* column; int position; int sortIndex; int sort; int group; };
    QList<Stored> stored;
    for (const QJsonValue& value : cols) {
        const QJsonObject o = value.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        // Columns are matched by object name; the field name serves only for entries saved without
        // one.
        Column* c = name.isEmpty() ? columnByFieldName(o.value(QStringLiteral("field")).toString()) : columnByName(name);
        if (!c)
            continue;   // a column the view no longer has
        stored.append({c, o.value(QStringLiteral("position")).toInt(-1), o.value(QStringLiteral("sortIndex")).toInt(-1),
                       o.value(QStringLiteral("sort")).toInt(0), o.value(QStringLiteral("group")).toInt(-1)});
        // A missing width or visibility keeps the column's present one, and a negative width
        // becomes 0.
        c->m_width = std::max(0, o.value(QStringLiteral("width")).toInt(c->m_width));
        c->m_visible = o.value(QStringLiteral("visible")).toBool(c->m_visible);
    }
    beginUpdate();
    // order: the stored columns take the stored positions among themselves
    QList<Stored> byPosition = stored;
    // Stable, so entries with equal positions keep the order they have in the layout.
    std::stable_sort(byPosition.begin(), byPosition.end(), [](const Stored& a, const Stored& b) { return a.position < b.position; });
    d->headerSync = true;
    // the stored columns first, in their stored order; columns the layout does not know
    // keep their order after them
    int to = 0;
    for (const Stored& s : byPosition) {
        // An entry without a position (-1) moves nothing and takes no slot.
        if (s.position < 0)
            continue;
        // Asked anew on each turn, because every move shifts the sections in between. With A, B, C
        // on screen and B stored at 0 and A at 1, B moves from 1 to 0; A is then already at 1, and
        // C stays last.
        const int from = d->header->visualIndex(d->columns.indexOf(s.column));
        if (from != to)
            d->header->moveSection(from, to);
        ++to;
    }
    d->headerSync = false;
    // Covers columns the layout does not mention as well, whose width and visibility are
    // unchanged.
    for (Column* c : d->columns)
        d->applyColumnToHeader(c);
    // sorting and grouping as stored
    for (Column* c : d->columns) {
        // Reset on every column, so sorting or grouping from before the restore does not linger on
        // columns that are not stored with it.
        c->m_sortOrder = SortOrder::None;
        c->m_groupIndex = -1;
    }
    d->sorted.clear();
    d->grouped.clear();
    QList<Stored> sorts = stored;
    std::stable_sort(sorts.begin(), sorts.end(), [](const Stored& a, const Stored& b) { return a.sortIndex < b.sortIndex; });
    for (const Stored& s : sorts) {
        // Stored numbers outside 1 and 2 are ignored, so the cast below cannot produce an order
        // the enum does not have.
        if (s.sort > 0 && s.sort <= 2) {
            s.column->m_sortOrder = SortOrder(s.sort);
            // A column may carry a direction without being a sort column; a grouped column does so
            // when it got its direction from grouping alone.
            if (s.sortIndex >= 0)
                d->sorted << s.column;
        }
    }
    QList<Stored> groups = stored;
    std::stable_sort(groups.begin(), groups.end(), [](const Stored& a, const Stored& b) { return a.group < b.group; });
    for (const Stored& s : groups)
        if (s.group >= 0) {
            // Numbered afresh from the list's size, so gaps close: stored groups 0 and 2, with the
            // column of 1 gone, become 0 and 1.
            s.column->m_groupIndex = int(d->grouped.size());
            // A grouping column needs a direction, as the rows are sorted by it to bring its
            // groups together.
            if (s.column->m_sortOrder == SortOrder::None)
                s.column->m_sortOrder = SortOrder::Ascending;
            d->grouped << s.column;
        }
    d->updateSortIndicator();
    d->updateGroupPanel();
    d->fitColumns();
    // Set before endUpdate(), after the sort and group lists are complete, so that the rows are
    // not rebuilt from half of the restored state.
    d->pendingRebuild = true;
    endUpdate();
    d->header->viewport()->update();
    Q_EMIT layoutChanged();
    return true;
}

void TableView::storeToRegistry(const QString& storageName, const QString& viewName) const
{
    const QString key = storageName + QLatin1Char('\\') + viewName;
    try {
        reg::Registry r;
        // The old key goes first, so that no value from an earlier save stays beside the new one.
        if (r.keyExists(key))
            r.deleteKey(key);
        if (!r.openKey(key, true))
            throw GridError(QStringLiteral("Cannot create the registry key %1").arg(key));
        r.writeString(layoutValueName(), QString::fromUtf8(saveLayout()));
        r.closeKey();
    } catch (const reg::RegistryError& e) {
        // Registry errors reach the caller as GridError, whereas restoreFromRegistry() turns them
        // into false.
        throw GridError(e.message());
    }
}

bool TableView::restoreFromRegistry(const QString& storageName, const QString& viewName)
{
    const QString key = storageName + QLatin1Char('\\') + viewName;
    QString text;
    try {
        reg::Registry r;
        // The tests stop at the first that fails: a missing key is not opened, and the value is
        // looked for only in an open key.
        if (!r.keyExists(key) || !r.openKeyReadOnly(key) || !r.valueExists(layoutValueName()))
            return false;
        text = r.readString(layoutValueName());
        r.closeKey();
    } catch (const reg::RegistryError&) {
        return false;
    }
    // Reached only once the text has been read in full, so a failed read leaves the view's columns
    // untouched.
    return restoreLayout(text.toUtf8());
}

} // namespace grid
