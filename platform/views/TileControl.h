#pragma once
// Tiles: coloured buttons with a caption, a second text and a value line, arranged in
// groups side by side on a dark control. Hidden groups and hidden tiles take no
// space. The three classes can be promoted in Qt Designer files: a TileControl holds
// TileGroup widgets, a TileGroup holds TileItem buttons, each in the order of the
// form. Tiles are real buttons (focus, Space, clicked()). Groups wider than the
// control scroll sideways: a scroll bar appears along the bottom, the wheel scrolls,
// and a tile that takes the focus is brought into view.
#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

class QScrollBar;

namespace views {

class TileControl;
class TileGroup;

class TileItem : public QAbstractButton {
    Q_OBJECT
    // the caption is the button's text
    Q_PROPERTY(QString secondText READ secondText WRITE setSecondText)
    Q_PROPERTY(QString valueText READ valueText WRITE setValueText)
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor)
    Q_PROPERTY(Size tileSize READ tileSize WRITE setTileSize)
public:
    enum Size {
        Regular,      // one cell: item size x item size
        Large,        // two cells wide
        ExtraLarge,   // two cells wide, two high
    };
    Q_ENUM(Size)

    explicit TileItem(QWidget* parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QString secondText() const { return m_second; }
    void setSecondText(const QString& text);
    QString valueText() const { return m_value; }
    void setValueText(const QString& text);
    // the tile's own colour, or the control's tile colour when it has none
    QColor color() const;
    void setColor(const QColor& color);
    void resetColor();
    bool hasOwnColor() const { return m_color.isValid(); }
    Size tileSize() const { return m_size; }
    void setTileSize(Size size);

    TileGroup* group() const;
    TileControl* control() const;

    void setVisible(bool visible) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString m_second;
    QString m_value;
    QColor m_color;
    Size m_size = Regular;
};

class TileGroup : public QWidget {
    Q_OBJECT
public:
    explicit TileGroup(QWidget* parent = nullptr);
    QList<TileItem*> items() const;          // in the order of the form
    QList<TileItem*> visibleItems() const;
    TileItem* itemByName(const QString& objectName) const;
    TileControl* control() const;
    void setVisible(bool visible) override;
protected:
    bool event(QEvent* event) override;
};

class TileControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int itemSize READ itemSize WRITE setItemSize)
    Q_PROPERTY(int indentHorz READ indentHorz WRITE setIndentHorz)
    Q_PROPERTY(int indentVert READ indentVert WRITE setIndentVert)
    Q_PROPERTY(QColor itemColor READ itemColor WRITE setItemColor)
public:
    explicit TileControl(QWidget* parent = nullptr);

    // side of a regular tile in pixels
    int itemSize() const { return m_itemSize; }
    void setItemSize(int size);
    // space between the control's left and right edges and the tiles
    int indentHorz() const { return m_indentHorz; }
    void setIndentHorz(int indent);
    // space between the control's top and bottom edges and the tiles
    int indentVert() const { return m_indentVert; }
    void setIndentVert(int indent);
    // the colour of tiles that have none of their own
    QColor itemColor() const { return m_itemColor; }
    void setItemColor(const QColor& color);

    static constexpr int ItemSpacing = 10;   // between tiles of a group
    static constexpr int GroupSpacing = 40;  // between groups

    QList<TileGroup*> groups() const;        // in the order of the form
    TileGroup* groupByName(const QString& objectName) const;
    TileItem* itemByName(const QString& objectName) const;
    // Shows `group` and hides every other group.
    void showOnlyGroup(TileGroup* group);

    // places the groups and tiles again (done by itself on every change)
    void relayout();
    // the sideways scroll bar, shown while the groups are wider than the control
    QScrollBar* horizontalScrollBar() const { return m_scrollBar; }
    // scrolls so that the tile is wholly in view (as far as the control is wide)
    void ensureItemVisible(TileItem* item);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class TileItem;
    friend class TileGroup;
    void scheduleRelayout();
    QSize placeGroups(int height, bool apply) const;
    QScrollBar* m_scrollBar = nullptr;
    bool m_inRelayout = false;
    int m_itemSize = 100;
    int m_indentHorz = 10;
    int m_indentVert = 10;
    QColor m_itemColor = QColor(0x3B, 0x7D, 0xD8);
    bool m_relayoutQueued = false;
};

} // namespace views
