#pragma once
// A look and feel shared by layout items: the font and colour of their captions.
// Items that have none show their captions in the layout control's own font.
#include <QColor>
#include <QFont>
#include <QObject>
#include <optional>

namespace layout {

class LookAndFeel : public QObject {
    Q_OBJECT
public:
    explicit LookAndFeel(QObject* parent = nullptr) : QObject(parent) {}
    std::optional<QFont> captionFont;
    std::optional<QColor> captionColor;
};

} // namespace layout
