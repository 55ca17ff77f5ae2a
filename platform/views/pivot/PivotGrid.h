#pragma once
// The pivot grid: a pivot engine drawn as a table. Above the table lie the header
// areas with the field buttons: the filter area on top, the data area and the column
// area beside it, the row area over the row headers. Buttons are moved between the
// areas by mouse, sorted by a click and filtered through their drop-down list of
// values with "(Show All)". Rows show as a tree (a parent's line carries its
// subtotal), columns with a total after each group, grand totals last; items expand
// and collapse one by one or all at once. Cells are selected in several ranges
// (Ctrl adds a range, Shift extends one). Hidden fields are offered by the field list
// window, sorted by caption. Over the cells the caller's context menu shows.
//
// Something dragged from outside is accepted only when it carries the MIME type the
// caller names and only over a header area; its drop is reported with that area
// (externalDrop), and the caller creates the field.
#include "views/pivot/PivotEngine.h"
#include "views/pivot/PivotTable.h"
#include <QMenu>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QMimeData;
class QPushButton;
class QScrollBar;

namespace ado { class DataSet; class Query; }

namespace views {

class PivotFieldList;

enum class PivotExportFormat { Xlsx, Text, Html, Xml };

class PivotGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString rowGrandTotalText READ rowGrandTotalText WRITE setRowGrandTotalText)
    Q_PROPERTY(QString columnGrandTotalText READ columnGrandTotalText WRITE setColumnGrandTotalText)
    Q_PROPERTY(bool totalsForSingleValues READ totalsForSingleValues WRITE setTotalsForSingleValues)
public:
    explicit PivotGrid(QWidget* parent = nullptr);
    ~PivotGrid() override;

    PivotEngine* engine() const { return m_engine; }
    // the engine's sources
    void setDataSet(ado::DataSet* dataSet);
    void setQuery(ado::Query* query);

    // grand-total captions; empty: "Grand Total" in the widgets' texts
    QString rowGrandTotalText() const { return m_rowGrandTotal; }
    void setRowGrandTotalText(const QString& text);
    QString columnGrandTotalText() const { return m_columnGrandTotal; }
    void setColumnGrandTotalText(const QString& text);
    QString rowGrandTotalCaption() const;
    QString columnGrandTotalCaption() const;
    // a total column also after a group of one item
    bool totalsForSingleValues() const { return m_totalsForSingle; }
    void setTotalsForSingleValues(bool on);

    // --- what the grid shows ---
    const PivotTable& table() const { return m_table; }
    QRect areaRect(PivotArea area) const;
    // the text an area shows while it holds no field button ("" while it holds one)
    QString areaHintText(PivotArea area) const;
    QRect fieldButtonRect(const PivotField* field) const;   // empty when not shown
    QRect cellRect(int line, int column) const;             // in widget coordinates (scrolled)
    QRect rowHeaderRect(int line) const;
    QRect columnHeaderRect(int item) const;                 // the header cell of a column item
    QRect expandButtonRect(PivotAxis axis, int item) const; // empty when the item cannot expand
    void scrollTo(int line, int column);

    // --- hit test ---
    enum class HitArea { None, FilterArea, DataArea, ColumnArea, RowArea, ColumnHeader, RowHeader, Cells };
    struct HitInfo {
        HitArea area = HitArea::None;
        PivotField* field = nullptr;   // the field button under the point
        bool onFilterButton = false;   // its drop-down of values
        bool onExpandButton = false;
        int item = -1;                 // the row or column item of a header
        int line = -1;                 // cells and row headers
        int column = -1;               // cells
        bool isHeaderArea() const;     // one of the four areas of field buttons
        PivotArea headerArea() const;  // valid when isHeaderArea()
    };
    HitInfo hitTest(const QPoint& point) const;

    // --- selection: ranges of cells (x = column, y = line) ---
    QList<QRect> selectedRanges() const { return m_ranges; }
    void setSelectedRanges(const QList<QRect>& ranges);
    void clearSelection();
    // the (row item, column item) pairs of the selected cells, each once, in order
    QList<PivotCell> selectedCells() const;

    // --- expanding ---
    void expandAll();
    void collapseAll();

    // --- the caller's menu over the cells (not owned) ---
    void setContextMenu(QMenu* menu) { m_contextMenu = menu; }
    QMenu* contextMenu() const { return m_contextMenu; }

    // --- drags from outside ---
    void setExternalDropMimeType(const QString& mimeType) { m_externalMime = mimeType; }
    QString externalDropMimeType() const { return m_externalMime; }
    static QString fieldMimeType();   // fields dragged from the field list

    // --- the field list of hidden fields ---
    PivotFieldList* fieldList();
    void showFieldList();
    void hideFieldList();
    bool isFieldListVisible() const;

    // --- the popup of a field's value filter (null when none is open) ---
    QWidget* openFilterPopup(PivotField* field);
    QWidget* filterPopup() const { return m_filterPopup; }

    // --- exports of the whole pivot, all expanded, with totals (PivotExport.cpp) ---
    // the file name gets the format's extension ("a.dat" -> "a.txt"); returns the name
    // written. Throws views::Error; nothing is left of a file that could not be written.
    QString exportTo(const QString& fileName, PivotExportFormat format) const;
    static QString exportExtension(PivotExportFormat format);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectionChanged();
    // something of the caller's MIME type was dropped on a header area
    void externalDrop(views::PivotArea area, const QMimeData* data, const QPoint& position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class PivotFieldList;
    void relayout();
    void engineDataChanged();
    void layoutButtons();
    void updateScrollBars();
    int dataColumnWidth(int column) const;
    int columnX(int column) const;     // in widget coordinates
    int lineY(int line) const;
    int dropPlace(PivotArea area, const QPoint& point, const PivotField* moving) const;
    void paintAreas(QPainter& p);
    void paintButton(QPainter& p, const QRect& r, const PivotField* field, bool dragging) const;
    void paintColumnHeaders(QPainter& p);
    void paintRowHeaders(QPainter& p);
    void paintCells(QPainter& p);
    void paintDrag(QPainter& p);
    bool isSelected(int line, int column) const;
    void selectAt(int line, int column, Qt::KeyboardModifiers modifiers, bool extend);
    void toggleItem(PivotAxis axis, int item);
    void showFieldMenu(PivotField* field, const QPoint& globalPos);
    void showItemMenu(PivotAxis axis, int item, const QPoint& globalPos);
    bool acceptsDrag(const QMimeData* data) const;
    void moveFieldTo(PivotField* field, const QPoint& point);

    PivotEngine* m_engine;
    PivotTable m_table;
    QString m_rowGrandTotal;
    QString m_columnGrandTotal;
    bool m_totalsForSingle = false;

    // geometry (widget coordinates; headers and cells are scrolled)
    int m_lineHeight = 22;
    int m_buttonHeight = 22;
    int m_rowHeaderWidth = 160;
    QRect m_filterArea, m_dataArea, m_columnArea, m_rowArea, m_columnHeader, m_rowHeader, m_cells;
    std::vector<int> m_columnWidths;
    std::vector<int> m_columnStarts;   // content x of each column, one more at the end
    QList<QPair<PivotField*, QRect>> m_buttons;
    QScrollBar* m_hScroll;
    QScrollBar* m_vScroll;

    // selection
    QList<QRect> m_ranges;
    QPoint m_anchor{-1, -1};
    bool m_selecting = false;

    // dragging a field button
    PivotField* m_pressedField = nullptr;
    bool m_pressedOnFilter = false;
    QPoint m_pressPos;
    QPoint m_dragPos;
    bool m_dragging = false;
    // an outside drag over a header area
    bool m_dropHover = false;
    PivotArea m_dropArea = PivotArea::Filter;
    QPoint m_dropPos;

    QPointer<QMenu> m_contextMenu;
    QString m_externalMime;
    PivotFieldList* m_fieldList = nullptr;
    QPointer<QWidget> m_filterPopup;
};

// The window that lists the hidden fields of a pivot grid, sorted by caption; they are
// dragged from it onto a header area, or put into the area chosen beside "Add To".
class PivotFieldList : public QWidget {
    Q_OBJECT
public:
    explicit PivotFieldList(PivotGrid* grid);
    QListWidget* list() const { return m_list; }
    QComboBox* areaBox() const { return m_area; }
    QPushButton* addButton() const { return m_add; }
    void refresh();
protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    void retranslate();
    void addSelected();
    PivotGrid* m_grid;
    QLabel* m_hint;
    QListWidget* m_list;
    QComboBox* m_area;
    QPushButton* m_add;
    QPoint m_pressPos;
};

} // namespace views
