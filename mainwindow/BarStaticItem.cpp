/*
 * Shows a caption beside an optional picture drawn in code, where an index without a drawing gives
 * a null pixmap and setImageIndex then hides the picture label.
 */
#include "BarStaticItem.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// the bar images this item can show: a closed padlock for the read-only picture
QPixmap barImage(int index)
{
    if (index != TBarStaticItem::ReadOnlyImage)
        return {};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x5a, 0x10), 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(5, 8);
    shackle.lineTo(5, 5);
    // Qt counts angles counterclockwise from three o'clock, so 180 with a sweep of -180 runs from
    // the left leg over the top to the right one.
    shackle.arcTo(QRectF(5, 1.5, 6, 7), 180, -180);
    shackle.lineTo(11, 8);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd4, 0x9a, 0x1c));
    // Drawn after the shackle to cover the lower ends of its legs.
    p.drawRoundedRect(QRectF(2.5, 7, 11, 8), 1.5, 1.5);
    p.setBrush(QColor(0x5a, 0x3c, 0x08));
    p.drawEllipse(QRectF(7, 9.5, 2, 2.5));
    return pm;
}

} // namespace

TBarStaticItem::TBarStaticItem(QWidget* parent)
    : QWidget(parent), m_image(new QLabel(this)), m_caption(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    row->addWidget(m_image);
    row->addWidget(m_caption);
    m_image->hide();
}

QString TBarStaticItem::caption() const { return m_caption->text(); }

void TBarStaticItem::setCaption(const QString& caption)
{
    m_caption->setText(caption);
    // Gives screen readers the caption, since the widget itself holds no text.
    setAccessibleName(caption);
}

void TBarStaticItem::setImageIndex(int index)
{
    m_imageIndex = index;
    const QPixmap pm = barImage(index);
    m_image->setPixmap(pm);
    m_image->setVisible(!pm.isNull());
}
