/*
 * Shows a colour on a tool button and lets the user pick another. A new colour, from the dialog or
 * from the program, goes through setColor(), which stores it, redraws the button with showColor()
 * and only then emits colorChanged().
 */
#include "ColorEdit.h"
#include "views/ViewTexts.h"
#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace views {

ColorEdit::ColorEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("ColorEditButton"));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setIconSize(QSize(28, 14));
    m_button->setMinimumWidth(110);
    layout->addWidget(m_button);
    setFocusProxy(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] { chooseColor(); });
    showColor();
}

void ColorEdit::setColor(const QColor& color)
{
    // Setting the same colour again emits nothing, so two editors connected to each other's
    // colorChanged() do not loop.
    if (color == m_color)
        return;
    m_color = color;
    showColor();
    Q_EMIT colorChanged(m_color);
}

void ColorEdit::chooseColor()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, text(area::Editors, "Choose a colour"));
    // A cancelled dialog returns an invalid colour, so the "(none)" state is reached through
    // setColor() and not from here.
    if (chosen.isValid())
        setColor(chosen);
}

void ColorEdit::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        showColor();
}

void ColorEdit::showColor()
{
    QPixmap swatch(28, 14);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(m_color.isValid() ? m_color : QColor(Qt::transparent));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so 27 x 13
    // covers the 28 x 14 pixmap exactly.
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    p.end();
    m_button->setIcon(QIcon(swatch));
    m_button->setText(m_color.isValid() ? m_color.name(QColor::HexRgb).toUpper() : text(area::Editors, "(none)"));
    m_button->setToolTip(text(area::Editors, "Choose a colour"));
    m_button->setAccessibleName(text(area::Editors, "Choose a colour"));
}

} // namespace views
