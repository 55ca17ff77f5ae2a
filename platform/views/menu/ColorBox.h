#pragma once
// A panel painted in a colour of its own, with an optional one-pixel border in a
// second colour; both read back while the program runs. Coloured headers and the
// hidden panels whose colours other code reads (the hover colours of the menus) are
// made of it. An invalid colour gives back the style's look.
#include <QColor>
#include <QFrame>

namespace views {

class ColorBox : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
public:
    explicit ColorBox(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QColor m_border;
};

} // namespace views
