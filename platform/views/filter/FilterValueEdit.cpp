/*
 * Shows one of three editors for a condition's value and reads it back as a typed value. setField
 * stores the field and the two reading modes; from these shape() picks the editor, and setValue
 * and value() follow the same choice, so setField comes before setValue. List values bypass
 * shape() and go through the text box in setValues and values(). Nothing is checked while the user
 * types: text becomes a value only when value() or values() is called.
 */
#include "FilterValueEdit.h"
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace views {

FilterValueEdit::FilterValueEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("ValueText"));
    m_calendar = new QToolButton(this);
    m_calendar->setObjectName(QStringLiteral("ValueCalendar"));
    m_calendar->setText(QStringLiteral("\u25BE"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ValueList"));
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("ValueCheck"));
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_calendar);
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_check, 1);
    setFocusProxy(m_edit);
    // These three signals fire on user actions only, so filling the editor through setField or
    // setValue does not emit edited().
    connect(m_edit, &QLineEdit::textEdited, this, &FilterValueEdit::edited);
    connect(m_combo, &QComboBox::activated, this, &FilterValueEdit::edited);
    connect(m_check, &QCheckBox::clicked, this, &FilterValueEdit::edited);
    connect(m_calendar, &QToolButton::clicked, this, &FilterValueEdit::showCalendar);
    // Comes last because it uses all four child widgets; it leaves a plain text box until a real
    // field is set.
    setField(FilterField{});
}

// The order matters: text and list modes win over a lookup list, and a lookup list wins over the
// yes/no kind, so a boolean field with lookup items shows the combo box.
FilterValueEdit::Shape FilterValueEdit::shape() const
{
    if (m_asText || m_list)
        return Shape::Line;
    if (!m_field.lookup.isEmpty())
        return Shape::Combo;
    if (m_field.kind == FieldKind::Boolean)
        return Shape::Check;
    return Shape::Line;
}

void FilterValueEdit::setField(const FilterField& field, bool asText, bool list)
{
    // what was typed stays when only the reading changes
    const QString typed = m_edit->text();
    m_field = field;
    m_asText = asText;
    m_list = list;
    m_combo->clear();
    for (const LookupItem& item : m_field.lookup)
        m_combo->addItem(item.text, item.key);
    // Adding the first item to an empty combo box selects it. Without this reset value() would
    // return a key the user never chose.
    m_combo->setCurrentIndex(-1);
    const Shape s = shape();
    // List mode gets no calendar button, since picking a day replaces the whole text with one
    // date.
    const bool dates = s == Shape::Line && !asText && !list
                       && (field.kind == FieldKind::Date || field.kind == FieldKind::DateTime);
    m_edit->setVisible(s == Shape::Line);
    m_calendar->setVisible(dates);
    m_combo->setVisible(s == Shape::Combo);
    m_check->setVisible(s == Shape::Check);
    setFocusProxy(s == Shape::Combo ? static_cast<QWidget*>(m_combo)
                  : s == Shape::Check ? static_cast<QWidget*>(m_check) : static_cast<QWidget*>(m_edit));
    m_edit->setText(typed);
}

void FilterValueEdit::setValue(const QVariant& value)
{
    switch (shape()) {
    case Shape::Combo: {
        int index = -1;
        // Each item is tried as a list of its own, which reuses the key comparison of lookupText:
        // a stored number 1 is found by the text "1". The first match wins; without one nothing is
        // selected.
        for (int i = 0; i < m_field.lookup.size() && index < 0; ++i)
            if (lookupText({m_field.lookup[i]}, value))
                index = i;
        m_combo->setCurrentIndex(index);
        break;
    }
    case Shape::Check:
        // An empty or unreadable value shows as unchecked, and value() then reads it as false.
        m_check->setChecked(value.isValid() && !value.isNull() && convertValue(value, FieldKind::Boolean).value_or(false).toBool());
        break;
    case Shape::Line:
        // Text mode shows the raw value, as the operand is not a whole field value there;
        // otherwise the text is the one a cell shows.
        m_edit->setText(m_asText ? valueText(value) : displayValue(value, &m_field));
        break;
    }
}

void FilterValueEdit::setValues(const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& v : values)
        texts << displayValue(v, &m_field);
    m_edit->setText(texts.join(QStringLiteral("; ")));
}

std::optional<QVariant> FilterValueEdit::readOne(const QString& text) const
{
    if (m_asText)
        return parseValue(text, FieldKind::Text);
    // Serves list mode, where lookup texts are typed by hand. The shown text is matched, not the
    // key: for key 7 shown as "Omsk", "omsk" gives 7, while "7" gives nothing.
    if (!m_field.lookup.isEmpty()) {
        const QString t = text.trimmed();
        for (const LookupItem& item : m_field.lookup)
            if (item.text.compare(t, Qt::CaseInsensitive) == 0)
                return item.key;
        return std::nullopt;
    }
    return parseValue(text, m_field.kind);
}

std::optional<QVariant> FilterValueEdit::value() const
{
    switch (shape()) {
    case Shape::Combo:
        if (m_combo->currentIndex() < 0)
            return std::nullopt;
        // The key that setField stored with the item, not its text.
        return m_combo->currentData();
    case Shape::Check:
        return QVariant(m_check->isChecked());
    case Shape::Line:
        break;
    }
    return readOne(m_edit->text());
}

std::optional<QVariantList> FilterValueEdit::values() const
{
    QVariantList out;
    for (const QString& part : m_edit->text().split(QLatin1Char(';'))) {
        // Blank parts are skipped, so a trailing ";" does no harm: "5; ;7;" on a number field
        // gives 5 and 7.
        if (part.trimmed().isEmpty())
            continue;
        const std::optional<QVariant> v = readOne(part.trimmed());
        // One part that does not read refuses the whole list: "5; abc" on a number field gives no
        // values, not just 5.
        if (!v)
            return std::nullopt;
        out << *v;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

void FilterValueEdit::showCalendar()
{
    auto* popup = new QWidget(this, Qt::Popup);
    // A new popup is built at each click, so it has to delete itself on closing.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("ValueCalendarPopup"));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("ValueCalendarWidget"));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    // Reading as a date-time serves both kinds, as the time is optional. If the text does not
    // read, the calendar stays on today.
    if (const auto v = parseValue(m_edit->text(), FieldKind::DateTime))
        calendar->setSelectedDate(v->toDateTime().date());
    layout->addWidget(calendar);
    // With popup as the context object the connection ends with it; popup is a child of this
    // widget, so the captured this outlives it.
    connect(calendar, &QCalendarWidget::clicked, popup, [this, popup](const QDate& day) {
        // a date-time keeps the time that was typed
        QString text = day.toString(QStringLiteral("dd.MM.yyyy"));
        if (m_field.kind == FieldKind::DateTime)
            if (const auto v = parseValue(m_edit->text(), FieldKind::DateTime))
                if (v->toDateTime().time() != QTime(0, 0))
                    text += v->toDateTime().time().toString(QStringLiteral(" HH:mm"));
        m_edit->setText(text);
        // setText does not fire textEdited, so the change is announced here.
        Q_EMIT edited();
        popup->close();
    });
    // The position below depends on the popup's size, which has to be settled before it is shown.
    popup->adjustSize();
    // below the box, inside the screen
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. With an area from 0 to 1919 and a popup 300 wide, x = 1800 becomes 1619.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        // Without room below, the popup goes above the box: with the area's bottom at 1039, a box
        // at y = 1000 of height 24 and a popup 200 high, 1224 is too low and y becomes 800.
        if (at.y() + popup->height() > area.bottom())
            at.setY(std::max(area.top(), mapToGlobal(QPoint(0, 0)).y() - popup->height()));
    }
    popup->move(at);
    popup->show();
}

} // namespace views
