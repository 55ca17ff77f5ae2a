#pragma once
// A navigation box that is a real button: it holds children of its own (a picture, a
// caption) laid out by its form, takes the keyboard focus, and is clicked by the mouse
// anywhere on it (its children included) or by Space. Its background colour and a
// one-pixel border colour can be changed while it lives (hover feedback); an invalid
// colour gives back the style's.
// The button's text is not painted: it names the box for screen readers.
#include <QAbstractButton>
#include <QColor>

namespace views {

class MenuBox : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
public:
    explicit MenuBox(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor m_color;
    QColor m_border;
};

} // namespace views
