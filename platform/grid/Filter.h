#pragma once
// The filter of a view: one object that the view, its header menu, filter row and
// filter box, and the filter builder share. It holds the criteria: a tree of groups
// and conditions (views/filter/FilterCriteria.h); the view re-applies it whenever it
// changes. The flat calls (conditions joined by AND or OR at the top) are kept for
// callers that need no groups.
#include "views/filter/FilterCriteria.h"
#include "views/filter/FilterFields.h"
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace views { class FilterEvaluator; }

namespace grid {

using FilterOperator = views::FilterOperator;
using FilterCondition = views::FilterCondition;

class Filter : public QObject {
    Q_OBJECT
public:
    enum Combine { And, Or };
    explicit Filter(QObject* parent = nullptr);
    ~Filter() override;

    // a filter in force: switched on and holding a condition
    bool isActive() const { return m_active && !m_criteria.isEmpty(); }
    bool enabled() const { return m_active; }
    void setActive(bool on);               // the filter box's check box
    bool isEmpty() const { return m_criteria.isEmpty(); }

    // --- the tree ---
    const views::FilterCriteria& criteria() const { return m_criteria; }
    void setCriteria(const views::FilterCriteria& criteria);
    // the column's own filter (header menu, filter row, custom filter); see
    // views::FilterCriteria::fieldItem / setFieldItem
    std::optional<views::FilterNode> columnItem(const QString& fieldName) const;
    void setColumnItem(const QString& fieldName, const std::optional<views::FilterNode>& item);

    // --- flat calls: the top level of the tree ---
    Combine combine() const;               // the root's join (NOT AND reads as And, NOT OR as Or)
    void setCombine(Combine c);
    QList<FilterCondition> conditions() const;   // the conditions at the top level, groups aside
    void setConditions(const QList<FilterCondition>& conditions);   // replaces the whole tree
    void addCondition(const QString& fieldName, FilterOperator op, const QVariant& value = {});
    void removeConditionsOf(const QString& fieldName);   // wherever they stand
    void clear();

    // whether a row passes (while the filter is in force); valueOf gives the row's
    // value of a field. Views decide their rows through views::FilterEvaluator.
    bool accepts(const std::function<QVariant(const QString& fieldName)>& valueOf) const;
    static bool test(const QVariant& value, FilterOperator op, const QVariant& operand);
    // the filter in words, with field names; text(fields) uses the fields' captions
    QString text() const;
    QString text(const QList<views::FilterField>& fields) const;
    static QString operatorText(FilterOperator op);

Q_SIGNALS:
    void changed();

private:
    void changedNow();
    views::FilterCriteria m_criteria;
    bool m_active = true;
    mutable std::unique_ptr<views::FilterEvaluator> m_compiled;   // for accepts()
    mutable QStringList m_compiledFields;
};

} // namespace grid
