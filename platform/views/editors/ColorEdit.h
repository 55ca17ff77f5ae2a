#pragma once
// A colour chooser: a button showing the chosen colour as a swatch with its name;
// a click opens the colour dialog over it. colorChanged() follows every change of the
// colour, chosen or set by the program.
#include <QColor>
#include <QWidget>

class QToolButton;

namespace views {

class ColorEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit ColorEdit(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // the colour dialog over the current colour; the colour chosen there becomes the
    // editor's (a cancelled dialog changes nothing)
    void chooseColor();
    QToolButton* button() const { return m_button; }

Q_SIGNALS:
    void colorChanged(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showColor();
    QColor m_color = Qt::black;
    QToolButton* m_button = nullptr;
};

} // namespace views
