/*
 * Shows two settable colours over whatever QFrame draws: a setter that really changes its colour
 * schedules a repaint, and paintEvent() lays fill and border on top.
 */
#include "ColorBox.h"
#include "BoxColours.h"
#include <QPainter>

namespace views {

ColorBox::ColorBox(QWidget* parent) : QFrame(parent) {}

void ColorBox::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void ColorBox::setBorderColor(const QColor& color)
{
    if (m_border == color)
        return;
    m_border = color;
    update();
}

void ColorBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    detail::paintBoxColours(p, rect(), m_color, m_border);
}

} // namespace views
