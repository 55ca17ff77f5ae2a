// The lists of the pivot grid: the field list window of hidden fields and the
// drop-down of a field's value filter with "(Show All)".
#include "PivotGrid.h"
#include "views/ChartData.h"
#include "views/ViewTexts.h"
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace views {

// ====================================================================== field list

PivotFieldList::PivotFieldList(PivotGrid* grid) : QWidget(grid, Qt::Tool), m_grid(grid)
{
    setObjectName(QStringLiteral("PivotFieldList"));
    auto* layout = new QVBoxLayout(this);
    m_hint = new QLabel(this);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("PivotFieldListItems"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse events of a list widget arrive at its viewport, not at the list itself, so the filter
    // sits there; eventFilter() compares against the same viewport.
    m_list->viewport()->installEventFilter(this);
    auto* bottom = new QHBoxLayout;
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("PivotFieldListAdd"));
    m_area = new QComboBox(this);
    m_area->setObjectName(QStringLiteral("PivotFieldListArea"));
    bottom->addWidget(m_add);
    bottom->addWidget(m_area, 1);
    layout->addWidget(m_hint);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    connect(m_add, &QPushButton::clicked, this, &PivotFieldList::addSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &PivotFieldList::addSelected);
    retranslate();
    resize(240, 320);
    refresh();
}

// Runs once from the constructor and again on each language change. The area choice survives the
// rebuild by its index, so the entries must be added in the same order each time; the first run
// finds no current entry (-1) and starts at 0, "Row Area".
void PivotFieldList::retranslate()
{
    setWindowTitle(plainText(area::Pivot, "PivotGrid Field List"));
    m_hint->setText(plainText(area::Pivot, "Drag Items to the PivotGrid"));
    m_add->setText(plainText(area::Pivot, "Add To"));
    const int current = std::max(0, m_area->currentIndex());
    m_area->clear();
    // Each entry carries its PivotArea as data, which addSelected() reads back, so the order shown
    // here need not match the order of the enum.
    m_area->addItem(plainText(area::Pivot, "Row Area"), int(PivotArea::Row));
    m_area->addItem(plainText(area::Pivot, "Column Area"), int(PivotArea::Column));
    m_area->addItem(plainText(area::Pivot, "Filter Area"), int(PivotArea::Filter));
    m_area->addItem(plainText(area::Pivot, "Data Area"), int(PivotArea::Data));
    m_area->setCurrentIndex(current);
}

// Rebuilds the list from the engine's hidden fields and keeps the current row by number, not by
// field.
void PivotFieldList::refresh()
{
    // Must be read before clear(), which resets the current row.
    const int keep = m_list->currentRow();
    m_list->clear();
    for (const PivotField* f : m_grid->engine()->hiddenFields()) {
        auto* item = new QListWidgetItem(f->caption(), m_list);
        // The row holds the field's index instead of a pointer; addSelected() and the drag both
        // work from this number.
        item->setData(Qt::UserRole, f->index());
    }
    // With an empty list the upper bound would be -1, below the lower bound, which std::clamp does
    // not allow. Otherwise row 4 in a list that shrank to 4 entries becomes row 3, and no current
    // row (-1) becomes row 0.
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::clamp(keep, 0, m_list->count() - 1));
    m_add->setEnabled(m_list->count() > 0);
}

// Serves both the button and a double click on a row, so a double click also uses the area chosen
// in the combo box.
void PivotFieldList::addSelected()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // The index is looked up anew at the moment of use, and an index that yields no field is
    // ignored.
    if (PivotField* f = m_grid->engine()->field(item->data(Qt::UserRole).toInt()))
        m_grid->engine()->moveField(f, PivotArea(m_area->currentData().toInt()), -1);
}

void PivotFieldList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// A field dragged out of the list carries "<engine address>:<field index>" and a
// picture of its caption.
bool PivotFieldList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The item is the one under the press, not under the pointer now: by the time the drag
            // distance is reached the mouse may already be over a neighbouring row.
            QListWidgetItem* item = m_list->itemAt(m_pressPos);
            if ((me->buttons() & Qt::LeftButton) && item
                && (me->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                auto* mime = new QMimeData;
                mime->setData(PivotGrid::fieldMimeType(), QByteArray::number(quintptr(m_grid->engine())) + ':'
                                                              + QByteArray::number(item->data(Qt::UserRole).toInt()));
                const QFontMetrics fm(font());
                // The 16 extra pixels leave 8 on each side of the caption; the text rectangle
                // below starts at the same 8.
                QPixmap picture(fm.horizontalAdvance(item->text()) + 16, fm.height() + 8);
                picture.fill(QColor(0xdd, 0xe8, 0xf7));
                QPainter p(&picture);
                p.setPen(QColor(0x9a, 0xa4, 0xb0));
                // A one pixel outline of a QRect is drawn one pixel beyond its right and bottom
                // edge, so the rectangle is shrunk to keep the frame inside the picture.
                p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
                p.setPen(Qt::black);
                p.drawText(picture.rect().adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, item->text());
                // Painting has to end before the pixmap is handed to the drag, since p would
                // otherwise still be active on it.
                p.end();
                auto* drag = new QDrag(m_list);
                drag->setMimeData(mime);
                drag->setPixmap(picture);
                // Blocks in its own event loop until the drop or cancel. The item is not touched
                // afterwards, and returning true keeps this move from the list's own handling.
                drag->exec(Qt::MoveAction);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Created on first use and then kept; the grid is its Qt parent and deletes it. hideFieldList()
// and isFieldListVisible() test the pointer instead, so they do not create the window.
PivotFieldList* PivotGrid::fieldList()
{
    if (!m_fieldList)
        m_fieldList = new PivotFieldList(this);
    return m_fieldList;
}

void PivotGrid::showFieldList()
{
    PivotFieldList* list = fieldList();
    list->refresh();
    // Only a hidden window is placed; one already open stays where the user put it and is just
    // refreshed and raised.
    if (!list->isVisible()) {
        // beside the grid, inside the screen's available area
        const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        QPoint at = mapToGlobal(QPoint(width() - list->width() - 20, 40));
        // The inner std::max keeps the upper bound from falling below the lower one when the
        // window is wider than the screen, as std::clamp requires.
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - list->width())));
        at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() - list->height())));
        list->move(at);
    }
    list->show();
    list->raise();
}

void PivotGrid::hideFieldList()
{
    if (m_fieldList)
        m_fieldList->hide();
}

bool PivotGrid::isFieldListVisible() const { return m_fieldList && m_fieldList->isVisible(); }

// ====================================================================== value filter

namespace {

// The drop-down of a field's values: "(Show All)" first, then every value of the
// source with a check box; "Ok" leaves out the unchecked values.
class FilterPopup : public QFrame {
public:
    FilterPopup(PivotGrid* grid, PivotField* field) : QFrame(grid, Qt::Popup), m_field(field)
    {
        setObjectName(QStringLiteral("PivotFilterPopup"));
        // Closing by "Ok", "Cancel" or a click outside deletes the popup, and the grid's QPointer
        // to it then turns null by itself.
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("PivotFilterValues"));
        auto* all = new QListWidgetItem(plainText(area::Pivot, "(Show All)"), m_list);
        all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Row i of the list belongs to m_values[i - 1], because row 0 is "(Show All)"; apply()
        // relies on this, so the rows must not be sorted or filtered.
        m_values = field->engine()->fieldValues(field);
        for (const QVariant& v : m_values) {
            QString caption = categoryText(v);
            auto* item = new QListWidgetItem(caption, m_list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(field->isExcluded(v) ? Qt::Unchecked : Qt::Checked);
        }
        // Called before itemChanged is connected, so filling the list does not run changed().
        updateShowAll();
        connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { changed(item); });
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(plainText(area::Pivot, "Ok"), this);
        ok->setObjectName(QStringLiteral("PivotFilterOk"));
        auto* cancel = new QPushButton(plainText(area::Pivot, "Cancel"), this);
        cancel->setObjectName(QStringLiteral("PivotFilterCancel"));
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addWidget(m_list, 1);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { apply(); });
        connect(cancel, &QPushButton::clicked, this, &QWidget::close);
        // The height grows by 22 per row up to 360: 10 values make 11 rows and 302 pixels, 20
        // values would need 522 and get 360 with scrolling.
        resize(std::max(200, m_list->sizeHintForColumn(0) + 40), std::min(360, 60 + m_list->count() * 22));
    }

private:
    // Derives the state of "(Show All)" from the values: with three values, 3 checked gives
    // Checked, 0 gives Unchecked, 2 gives PartiallyChecked. Without any value 0 equals 0, so it is
    // Checked.
    void updateShowAll()
    {
        int checked = 0;
        for (int i = 1; i < m_list->count(); ++i)
            checked += m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
        // setCheckState() emits itemChanged at once. Without this flag changed() would take it for
        // a click on "(Show All)" and overwrite every value.
        m_updating = true;
        m_list->item(0)->setCheckState(checked == m_list->count() - 1 ? Qt::Checked
                                       : checked == 0                 ? Qt::Unchecked
                                                                      : Qt::PartiallyChecked);
        m_updating = false;
    }

    void changed(QListWidgetItem* item)
    {
        if (m_updating)
            return;
        if (item == m_list->item(0)) {
            // "(Show All)" checks or clears every value
            const Qt::CheckState state = item->checkState() == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
            m_updating = true;
            for (int i = 0; i < m_list->count(); ++i)
                m_list->item(i)->setCheckState(state);
            m_updating = false;
            return;
        }
        updateShowAll();
    }

    // Collects the original values, not their captions, and passes the whole list, so it replaces
    // the former exclusions; with everything checked the list is empty.
    void apply()
    {
        QVariantList excluded;
        for (int i = 1; i < m_list->count(); ++i)
            if (m_list->item(i)->checkState() != Qt::Checked)
                excluded.append(m_values[i - 1]);
        if (m_field)
            m_field->setExcludedValues(excluded);
        close();
    }

    PivotField* m_field;
    QListWidget* m_list;
    QVariantList m_values;
    bool m_updating = false;
};

} // namespace

// Returns null for a missing field, one of another engine or one in the data area. At most one
// popup exists per grid: an open one is deleted at once, without applying its checks.
QWidget* PivotGrid::openFilterPopup(PivotField* field)
{
    if (!field || field->engine() != m_engine || field->area() == PivotArea::Data)
        return nullptr;
    delete m_filterPopup;
    auto* popup = new FilterPopup(this, field);
    m_filterPopup = popup;
    const QRect r = fieldButtonRect(field);
    // A field without a visible button has an empty rectangle; its popup opens at the grid's top
    // left corner.
    QPoint at = mapToGlobal(r.isEmpty() ? QPoint(0, 0) : r.bottomLeft());
    if (QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // Uses the size set in the popup's constructor. With an available width from 0 to 1023 and
        // a popup 200 wide, a left edge of 900 is moved to 823.
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - popup->width())));
        at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() - popup->height())));
    }
    popup->move(at);
    popup->show();
    return popup;
}

} // namespace views
