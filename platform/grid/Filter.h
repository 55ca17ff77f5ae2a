#pragma once
// The filter of a view: one object that the view and the filter builder share.
// Conditions on field values, joined by AND or OR; the view re-applies it whenever
// it changes.
#include <QObject>
#include <QVariant>
#include <functional>

namespace grid {

enum class FilterOperator {
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual,
    Contains, NotContains, BeginsWith, EndsWith, Blanks, NonBlanks
};

struct FilterCondition {
    QString fieldName;
    FilterOperator op = FilterOperator::Equal;
    QVariant value;
};

class Filter : public QObject {
    Q_OBJECT
public:
    enum Combine { And, Or };
    explicit Filter(QObject* parent = nullptr) : QObject(parent) {}

    bool isActive() const { return m_active && !m_conditions.isEmpty(); }
    bool enabled() const { return m_active; }
    void setActive(bool on);
    Combine combine() const { return m_combine; }
    void setCombine(Combine c);

    QList<FilterCondition> conditions() const { return m_conditions; }
    void setConditions(const QList<FilterCondition>& conditions);
    void addCondition(const QString& fieldName, FilterOperator op, const QVariant& value = {});
    void removeConditionsOf(const QString& fieldName);
    void clear();

    // whether a row passes; valueOf gives the row's value of a field
    bool accepts(const std::function<QVariant(const QString& fieldName)>& valueOf) const;
    static bool test(const QVariant& value, FilterOperator op, const QVariant& operand);
    // the filter as the view's filter panel shows it
    QString text() const;
    static QString operatorText(FilterOperator op);

Q_SIGNALS:
    void changed();

private:
    QList<FilterCondition> m_conditions;
    Combine m_combine = And;
    bool m_active = true;
};

} // namespace grid
