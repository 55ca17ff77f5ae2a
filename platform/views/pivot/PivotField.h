#pragma once
// A field of a pivot engine, bound to a field of the source by name: its caption,
// area and place in it, visibility, the order of its members, the values its value
// filter leaves out, its summary when it lies in the data area, and its width.
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace views {

class PivotEngine;

enum class PivotArea { Filter, Row, Column, Data };
enum class PivotSummary { Sum, Count, Average, Min, Max };
enum class PivotSortOrder { Ascending, Descending };

class PivotField {
public:
    PivotEngine* engine() const { return m_engine; }
    int index() const;                           // place in the engine's field list

    QString fieldName() const { return m_fieldName; }
    // the caption shown; the field name when no caption was given
    QString caption() const { return m_caption.isEmpty() ? m_fieldName : m_caption; }
    void setCaption(const QString& caption);

    PivotArea area() const { return m_area; }
    void setArea(PivotArea area);                // goes last in the new area
    int areaIndex() const { return m_areaIndex; }   // place among all fields of its area
    void setAreaIndex(int index);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);

    PivotSortOrder sortOrder() const { return m_sort; }
    void setSortOrder(PivotSortOrder order);
    void toggleSortOrder();

    // sum for numbers, count otherwise, unless set
    PivotSummary summaryType() const;
    void setSummaryType(PivotSummary summary);
    bool summarySet() const { return m_summarySet; }

    // the source has the field and its values are numbers
    bool isNumeric() const;
    bool isInSource() const;

    // --- value filter: the members it leaves out ---
    QVariantList excludedValues() const { return m_excluded; }
    void setExcludedValues(const QVariantList& values);
    void clearFilter() { setExcludedValues({}); }
    bool isFiltered() const { return !m_excluded.isEmpty(); }
    bool isExcluded(const QVariant& value) const;
    bool isExcludedKey(const QString& key) const { return m_excludedKeys.contains(key); }

    int width() const { return m_width; }        // pixels; 0 = the grid's default
    void setWidth(int width);

private:
    friend class PivotEngine;
    PivotField(PivotEngine* engine, const QString& fieldName, const QString& caption)
        : m_engine(engine), m_fieldName(fieldName), m_caption(caption) {}

    PivotEngine* m_engine;
    QString m_fieldName;
    QString m_caption;
    PivotArea m_area = PivotArea::Filter;
    int m_areaIndex = 0;
    bool m_visible = true;
    PivotSortOrder m_sort = PivotSortOrder::Ascending;
    PivotSummary m_summary = PivotSummary::Sum;
    bool m_summarySet = false;
    QVariantList m_excluded;
    QSet<QString> m_excludedKeys;
    int m_width = 0;
};

} // namespace views
