#pragma once
// How a navigation box or a colour panel paints the colours it carries: its own
// background colour over the style's, and a one-pixel border inside its edge.
// An invalid colour paints nothing.
#include <QColor>
#include <QPainter>
#include <QRect>

namespace views::detail {

inline void paintBoxColours(QPainter& painter, const QRect& rect, const QColor& fill, const QColor& border)
{
    if (fill.isValid())
        painter.fillRect(rect, fill);
    if (border.isValid()) {
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

} // namespace views::detail
