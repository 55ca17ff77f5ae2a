#pragma once
// The editor of a condition's value in the filter dialogs, by the kind of its field:
// a text box (texts, numbers, times), a text box with a calendar (dates and
// date-times), a check box (yes/no fields), the list of the field's lookup texts. A
// list of values (for "in") is typed into the text box, apart by ";". What is typed
// is read when the dialog applies: value() is std::nullopt for a value that does not
// fit its field ("abc" for a number, "31.02.2024", nothing at all).
#include "FilterFields.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace views {

class FilterValueEdit : public QWidget {
    Q_OBJECT
public:
    explicit FilterValueEdit(QWidget* parent = nullptr);

    // asText: the value is read as text whatever the field (like, begins with, ...);
    // list: several values apart by ";"
    void setField(const FilterField& field, bool asText = false, bool list = false);
    const FilterField& field() const { return m_field; }

    void setValue(const QVariant& value);
    void setValues(const QVariantList& values);
    std::optional<QVariant> value() const;
    std::optional<QVariantList> values() const;

    QLineEdit* lineEdit() const { return m_edit; }
    QComboBox* comboBox() const { return m_combo; }
    QCheckBox* checkBox() const { return m_check; }

Q_SIGNALS:
    void edited();

private:
    enum class Shape { Line, Combo, Check };
    Shape shape() const;
    std::optional<QVariant> readOne(const QString& text) const;
    void showCalendar();
    FilterField m_field;
    bool m_asText = false;
    bool m_list = false;
    QLineEdit* m_edit;
    QToolButton* m_calendar;
    QComboBox* m_combo;
    QCheckBox* m_check;
};

} // namespace views
