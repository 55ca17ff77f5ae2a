/*
 * Measures and paints a clickable box in layers: style background, own colours, a dark veil while
 * pressed, then the focus frame. Its sizes come from the layout of its children, or from fixed
 * values without one.
 */
#include "MenuBox.h"
#include "BoxColours.h"
#include <QLayout>
#include <QPainter>
#include <QStyleOption>

namespace views {

MenuBox::MenuBox(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Qt repaints the widget when the mouse enters or leaves, so hover rules of a style sheet
    // show.
    setAttribute(Qt::WA_Hover);
}

void MenuBox::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void MenuBox::setBorderColor(const QColor& color)
{
    if (m_border == color)
        return;
    m_border = color;
    update();
}

QSize MenuBox::sizeHint() const
{
    return layout() ? layout()->totalSizeHint() : QSize(46, 46);
}

QSize MenuBox::minimumSizeHint() const
{
    return layout() ? layout()->totalMinimumSize() : QSize(0, 0);
}

bool MenuBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void MenuBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // the style sheet's background first, then the box's own colour over it
    QStyleOption option;
    // A widget with its own paintEvent() gets no style sheet background unless it draws PE_Widget
    // itself.
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    detail::paintBoxColours(p, rect(), m_color, m_border);
    if (isDown())
        p.fillRect(rect(), QColor(0, 0, 0, 40));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

} // namespace views
