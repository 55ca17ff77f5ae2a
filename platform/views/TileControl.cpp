/*
 * Shows coloured button tiles in groups that stand side by side, with a horizontal scroll bar when
 * they do not fit. No separate lists are kept: groups are the direct children of the control and
 * tiles the direct children of a group, so child order decides placement. Changes of size, indent
 * or visibility lead to relayout(), which measures with placeGroups, decides on the scroll bar and
 * then calls placeGroups again to move the widgets. Added and removed children go through
 * scheduleRelayout(), which gathers them into one pass. Scrolling is also just a relayout, with
 * the groups shifted by the bar's value.
 */
#include "TileControl.h"
#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace views {

namespace {

const QColor DarkBackground(0x1F, 0x1F, 0x1F);

int spanWidth(TileItem::Size size) { return size == TileItem::Regular ? 1 : 2; }
// An extra-large tile shrinks to one row when the control has room for only one. placeItems relies
// on the height never exceeding `rows`.
int spanHeight(TileItem::Size size, int rows) { return size == TileItem::ExtraLarge ? std::min(2, rows) : 1; }

} // namespace

// ---------------------------------------------------------------- TileItem

TileItem::TileItem(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes the tile repaint when the mouse enters or leaves, which the lighter fill in paintEvent
    // needs.
    setAttribute(Qt::WA_Hover);
}

// Null unless the tile is a direct child of a group; a widget in between breaks the link to the
// control as well.
TileGroup* TileItem::group() const
{
    return qobject_cast<TileGroup*>(parentWidget());
}

TileControl* TileItem::control() const
{
    TileGroup* g = group();
    return g ? g->control() : nullptr;
}

void TileItem::setSecondText(const QString& text)
{
    m_second = text;
    // Second text and value are read out together, for example "Orders 12". Both setters build the
    // same description, so the order in which they are called does not matter.
    setAccessibleDescription(m_value.isEmpty() ? m_second : m_second + QLatin1Char(' ') + m_value);
    update();
}

void TileItem::setValueText(const QString& text)
{
    m_value = text;
    setAccessibleDescription(m_value.isEmpty() ? m_second : m_second + QLatin1Char(' ') + m_value);
    update();
}

// The tile's own colour wins, then the control's common item colour; a tile outside a control
// falls back to a fixed one. An invalid m_color is the mark for "not set", which resetColor()
// restores.
QColor TileItem::color() const
{
    if (m_color.isValid())
        return m_color;
    if (TileControl* c = control())
        return c->itemColor();
    return QColor(0x3B, 0x7D, 0xD8);
}

void TileItem::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TileItem::resetColor()
{
    m_color = QColor();
    update();
}

void TileItem::setTileSize(Size size)
{
    m_size = size;
    if (TileControl* c = control())
        c->relayout();
}

// Moving the focus by keyboard can reach a tile that is scrolled out of sight, so the control is
// asked to bring it into view.
void TileItem::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    if (TileControl* c = control())
        c->ensureItemVisible(this);
}

// Hidden tiles leave no gap, so the others have to move up when one is hidden or shown.
void TileItem::setVisible(bool visible)
{
    QAbstractButton::setVisible(visible);
    if (TileControl* c = control())
        c->relayout();
}

QSize TileItem::sizeHint() const
{
    // A tile without a control assumes cells of 100 pixels. A double span also includes the
    // spacing it bridges.
    const int cell = control() ? control()->itemSize() : 100;
    const int w = spanWidth(m_size);
    const int h = m_size == ExtraLarge ? 2 : 1;
    return {w * cell + (w - 1) * TileControl::ItemSpacing, h * cell + (h - 1) * TileControl::ItemSpacing};
}

void TileItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color();
    // The states are tested in order of precedence: a disabled tile keeps its hue at a third of
    // the saturation and ignores pressing and hovering, and pressed wins over hovered.
    if (!isEnabled())
        fill = QColor::fromHsv(fill.hsvHue(), fill.hsvSaturation() / 3, fill.value());
    else if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(115);
    p.fillRect(rect(), fill);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 2));
        // Pulled in by one pixel so that the two-pixel pen stays wholly inside the tile.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

    const QRect inner = rect().adjusted(8, 6, -8, -6);
    const bool large = m_size != Regular;
    p.setPen(Qt::white);
    QFont captionFont = font();
    captionFont.setBold(true);
    // the caption's longest word must fit the tile's width: smaller letters where not
    int pixels = large ? 16 : 13;
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Tries sizes from 16 or 13 pixels downwards and stops at the first at which every word fits.
    // If even 10 is too wide, the loop ends with 9, which is used without a further test.
    for (; pixels > 9; --pixels) {
        captionFont.setPixelSize(pixels);
        const QFontMetrics metrics(captionFont);
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString& w) { return metrics.horizontalAdvance(w) <= inner.width(); }))
            break;
    }
    captionFont.setPixelSize(pixels);
    p.setFont(captionFont);
    QRect used;
    // `used` returns the area the wrapped caption really took; the second text starts two pixels
    // below it.
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text(), &used);
    int top = text().isEmpty() ? inner.top() : used.bottom() + 2;
    if (!m_second.isEmpty()) {
        QFont secondFont = font();
        secondFont.setPixelSize(large ? 13 : 11);
        p.setFont(secondFont);
        p.drawText(QRect(inner.left(), top, inner.width(), inner.bottom() - top),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_second, &used);
        top = used.bottom() + 2;
    }
    if (!m_value.isEmpty()) {
        QFont valueFont = font();
        valueFont.setPixelSize(large ? 24 : 18);
        valueFont.setBold(large);
        p.setFont(valueFont);
        // on large tiles the value stands in the middle of the room left under the texts
        const QRect room(inner.left(), top, inner.width(), std::max(0, inner.bottom() - top));
        // On a regular tile the value is anchored to the bottom left of the whole inner area,
        // whatever height the texts above took.
        p.drawText(large ? room : inner, large ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignBottom), m_value);
    }
}

// ---------------------------------------------------------------- TileGroup

TileGroup::TileGroup(QWidget* parent) : QWidget(parent) {}

QList<TileItem*> TileGroup::items() const
{
    return findChildren<TileItem*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<TileItem*> TileGroup::visibleItems() const
{
    QList<TileItem*> out;
    for (TileItem* item : items())
        if (!item->isHidden())
            out.append(item);
    return out;
}

TileItem* TileGroup::itemByName(const QString& objectName) const
{
    return findChild<TileItem*>(objectName, Qt::FindDirectChildrenOnly);
}

TileControl* TileGroup::control() const
{
    return qobject_cast<TileControl*>(parentWidget());
}

void TileGroup::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (TileControl* c = control())
        c->relayout();
}

bool TileGroup::event(QEvent* event)
{
    // A child event can arrive while the child is still being constructed or destroyed, so the
    // layout is put off to the event loop instead of being done here.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        if (TileControl* c = control())
            c->scheduleRelayout();
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- TileControl

TileControl::TileControl(QWidget* parent) : QWidget(parent)
{
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("TileControlScrollBar"));
    m_scrollBar->hide();
    // The scroll position is read in placeGroups, so a new value takes effect by laying out again.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { relayout(); });
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DarkBackground);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
}

void TileControl::setItemSize(int size)
{
    m_itemSize = std::max(16, size);
    relayout();
}

void TileControl::setIndentHorz(int indent)
{
    m_indentHorz = std::max(0, indent);
    relayout();
}

void TileControl::setIndentVert(int indent)
{
    m_indentVert = std::max(0, indent);
    relayout();
}

void TileControl::setItemColor(const QColor& color)
{
    m_itemColor = color;
    update();
    // The tiles are separate widgets and may take their fill from this colour, so each one is
    // repainted. Nothing moves, hence no relayout.
    for (TileGroup* g : groups())
        for (TileItem* item : g->items())
            item->update();
}

QList<TileGroup*> TileControl::groups() const
{
    return findChildren<TileGroup*>(QString(), Qt::FindDirectChildrenOnly);
}

TileGroup* TileControl::groupByName(const QString& objectName) const
{
    return findChild<TileGroup*>(objectName, Qt::FindDirectChildrenOnly);
}

TileItem* TileControl::itemByName(const QString& objectName) const
{
    for (TileGroup* g : groups())
        if (TileItem* item = g->itemByName(objectName))
            return item;
    return nullptr;
}

void TileControl::showOnlyGroup(TileGroup* group)
{
    // Calls the QWidget version on purpose: TileGroup::setVisible would lay out the whole control
    // once per group. One relayout follows when all are set. A null group hides them all.
    for (TileGroup* g : groups())
        g->QWidget::setVisible(g == group);
    relayout();
}

void TileControl::scheduleRelayout()
{
    // However many children come and go before the event loop runs, one layout is queued. The flag
    // is cleared before relayout() so that later changes can queue the next one.
    if (m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_relayoutQueued = false;
        relayout();
    });
}

bool TileControl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        scheduleRelayout();
        break;
    case QEvent::Polish:
    case QEvent::Show:
        relayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TileControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TileControl::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
}

namespace {

// The cells of one group: tiles fill its columns from the top, column after column;
// a large tile takes two columns, an extra-large one two columns and two rows.
struct GroupPlacement {
    int columns = 0;
    std::vector<QRect> cells;   // per visible item: column, row, width, height in cells
};

// Each tile goes to the first free spot, searching columns from the left and rows from the top, so
// a later small tile can fill a gap left by a larger one. With two rows, a regular, a large and a
// regular tile land at column 0 row 0, column 0 row 1 (two wide) and column 1 row 0. The cells
// come out in the order of `items`.
GroupPlacement placeItems(const QList<TileItem*>& items, int rows)
{
    GroupPlacement out;
    std::vector<std::vector<bool>> used;   // [column][row]
    const auto free = [&](int col, int row, int w, int h) {
        // Columns not yet in `used` count as free.
        for (int c = col; c < col + w; ++c)
            for (int r = row; r < row + h; ++r)
                if (c < int(used.size()) && used[size_t(c)][size_t(r)])
                    return false;
        return true;
    };
    for (TileItem* item : items) {
        const int w = spanWidth(item->tileSize());
        const int h = spanHeight(item->tileSize(), rows);
        // Needs no upper limit: past the last used column everything is free, and a tile is never
        // taller than `rows`, so a place is always found.
        for (int col = 0;; ++col) {
            int row = 0;
            for (; row + h <= rows; ++row)
                if (free(col, row, w, h))
                    break;
            if (row + h > rows)
                continue;
            while (int(used.size()) < col + w)
                used.emplace_back(size_t(rows), false);
            for (int c = col; c < col + w; ++c)
                for (int r = row; r < row + h; ++r)
                    used[size_t(c)][size_t(r)] = true;
            out.cells.emplace_back(col, row, w, h);
            break;
        }
    }
    out.columns = int(used.size());
    return out;
}

int rowsFor(int height, int indentVert, int itemSize)
{
    const int room = height - 2 * indentVert;
    // n tiles need n sizes but only n - 1 spacings, so one spacing is added to the room before
    // dividing. With tiles of 100 and a spacing of 10, a room of 320 gives 330 / 110 = 3 rows. At
    // least one row is kept however low the control is.
    return std::max(1, (room + TileControl::ItemSpacing) / (itemSize + TileControl::ItemSpacing));
}

} // namespace

// Places the visible groups side by side and their tiles in cells, for a control of
// `height`; moves the widgets only when `apply` is set. Returns the content's size.
QSize TileControl::placeGroups(int height, bool apply) const
{
    const int rows = rowsFor(height, m_indentVert, m_itemSize);
    const int step = m_itemSize + ItemSpacing;
    // the groups move left by the scrolled distance
    int x = m_indentHorz - (apply && m_scrollBar && !m_scrollBar->isHidden() ? m_scrollBar->value() : 0);
    // Remembers the scrolled start, so that the width returned is the same at every scroll
    // position.
    const int left = x;
    bool any = false;
    for (TileGroup* g : groups()) {
        if (g->isHidden())
            continue;
        const QList<TileItem*> items = g->visibleItems();
        const GroupPlacement placed = placeItems(items, rows);
        if (placed.columns == 0) {
            if (apply)
                g->setGeometry(x, m_indentVert, 0, 0);   // an empty group takes no room
            continue;
        }
        // The gap goes in front of each group except the first one with tiles, so empty groups add
        // none.
        if (any)
            x += GroupSpacing;
        any = true;
        const int width = placed.columns * step - ItemSpacing;
        if (apply) {
            g->setGeometry(x, m_indentVert, width, rows * step - ItemSpacing);
            for (int i = 0; i < items.size(); ++i) {
                // Tile positions are relative to the group, so indent and scrolling do not appear
                // here.
                const QRect& c = placed.cells[size_t(i)];
                items[i]->setGeometry(c.x() * step, c.y() * step, c.width() * step - ItemSpacing,
                                      c.height() * step - ItemSpacing);
            }
        }
        x += width;
    }
    return {x - left + 2 * m_indentHorz, 2 * m_indentVert + rows * step - ItemSpacing};
}

void TileControl::relayout()
{
    // Changing the scroll bar below can emit valueChanged, which calls relayout() again; the flag
    // stops that recursion.
    if (m_inRelayout)
        return;
    m_inRelayout = true;
    // groups wider than the control: the rows get the room above the scroll bar
    const int barHeight = m_scrollBar->sizeHint().height();
    int room = height();
    int content = placeGroups(room, false).width();
    // The bar appears only if the groups are too wide and at least one row of tiles still fits
    // above it.
    const bool scrolls = content > width() && height() - barHeight >= 2 * m_indentVert + m_itemSize;
    if (scrolls) {
        room = height() - barHeight;
        // Less height can mean fewer rows and therefore more columns, so the width is measured
        // again before the scroll range is set.
        content = placeGroups(room, false).width();
        m_scrollBar->setGeometry(0, height() - barHeight, width(), barHeight);
        m_scrollBar->setRange(0, std::max(0, content - width()));
        m_scrollBar->setPageStep(width());
        m_scrollBar->setSingleStep(m_itemSize + ItemSpacing);
        m_scrollBar->show();
        m_scrollBar->raise();
    } else {
        m_scrollBar->hide();
        // Returns to the start, so that a bar that appears later does not begin at an old
        // position.
        m_scrollBar->setValue(0);
    }
    // Must come after the bar is shown or hidden, since the scrolled distance counts only while it
    // is not hidden.
    placeGroups(room, true);
    m_inRelayout = false;
    // The size hint depends on the groups' placement, so a surrounding layout has to ask for it
    // again.
    updateGeometry();
    update();
}

void TileControl::ensureItemVisible(TileItem* item)
{
    if (!item || m_scrollBar->isHidden() || !isAncestorOf(item))
        return;
    const QRect r(item->mapTo(this, QPoint(0, 0)), item->size());
    // Scrolls just far enough to leave the horizontal indent beside the tile. With a width of 500
    // and an indent of 20, a left edge at -40 moves the bar by -60, and a right edge at 530 moves
    // it by 51, to 479.
    if (r.left() < 0)
        m_scrollBar->setValue(m_scrollBar->value() + r.left() - m_indentHorz);
    else if (r.right() >= width())
        m_scrollBar->setValue(m_scrollBar->value() + r.right() - width() + 1 + m_indentHorz);
}

void TileControl::wheelEvent(QWheelEvent* event)
{
    if (m_scrollBar->isHidden()) {
        QWidget::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    // One wheel notch is 120 units and moves by one tile column. A sideways delta is preferred,
    // and a plain vertical wheel scrolls horizontally too, turning up moving towards the start.
    const int steps = (delta.x() != 0 ? delta.x() : delta.y()) / 120;
    m_scrollBar->setValue(m_scrollBar->value() - steps * m_scrollBar->singleStep());
    event->accept();
}

QSize TileControl::sizeHint() const
{
    // The width wanted follows from the current height, because a taller control holds more rows
    // and needs fewer columns. The height is taken as at least one row.
    return placeGroups(std::max(height(), 2 * m_indentVert + m_itemSize), false);
}

QSize TileControl::minimumSizeHint() const
{
    // No minimum width is asked for, as groups that do not fit can be scrolled.
    return {0, 2 * m_indentVert + m_itemSize};
}

} // namespace views
