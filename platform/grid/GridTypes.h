#pragma once
// Shared types of the grid layer: editor descriptions of columns and rows,
// footer summaries, and the link rule of hyperlink cells.
#include "views/filter/FilterFields.h"
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QObject;
class QVariant;
class QWidget;

namespace grid {

// How a cell's value is shown and edited.
// Color: an integer colour as the system stores it (0xBBGGRR), shown as a swatch
// without text (see colorOfValue).
enum class EditorKind { Text, Memo, CheckBox, HyperLink, ButtonEdit, DateTime, Date, Time, Image, Color };

// Footer summary of a column, computed over the rows the view shows.
enum class SummaryKind { None, Sum, Count, Min, Max, Average };

// Sort order of a column (None: the column does not take part in sorting).
enum class SortOrder { None, Ascending, Descending };

struct EditorButton {
    enum Kind { Ellipsis, Text };
    Kind kind = Ellipsis;
    QString caption;        // shown by Text buttons
};

struct EditorProperties {
    EditorKind kind = EditorKind::Text;
    bool readOnly = false;

    // HyperLink: emptyText is shown for an empty value; prefix is put before an address
    // that has no scheme of its own when the link is opened ("http://"); autoSelect:
    // entering the editor selects its text
    QString emptyText;
    QString prefix;
    QColor linkColor = QColor(Qt::blue);
    bool autoSelect = true;
    // HyperLink: the schemes a link may be opened with ("http", "mailto"); any other
    // address (a path, another scheme) is not opened. Empty: any scheme.
    QStringList allowedSchemes;

    // ButtonEdit: the editor's buttons; onButtonClick gets the in-place editor (see
    // TableView::ownerOfEditor / CardView::ownerOfEditor) and the button's index
    QList<EditorButton> buttons = {EditorButton{}};
    std::function<void(QObject* editor, int buttonIndex)> onButtonClick;
    bool alwaysShowButton = false;     // buttons painted in cells that are not being edited

    // DateTime / Date / Time: Qt display format ("dd.MM.yyyy HH:mm"); empty: the default
    QString displayFormat;

    // Image: the picture's class name (kept as given), the file filter of "Load..."
    // ("JPEG|*.jpg|PNG|*.png" or Qt's "Images (*.png)"), autoSize of the picture, and
    // onPopup, called when the picture popup opens (the callback may add its own
    // widgets to the popup, e.g. an apply button)
    QString graphicClassName;
    QString fileFilter;
    bool autoSize = true;
    std::function<void(QObject* editor, QWidget* popup)> onPopup;

    // CheckBox: a NULL value shows unchecked (always).

    // Lookup list (any kind): a cell shows, for its value, the text of the item whose key
    // equals it (a value without an item shows as it is); the filter offers the texts.
    QList<views::LookupItem> lookupItems;

    static EditorProperties ofKind(EditorKind k) { EditorProperties p; p.kind = k; return p; }
};

// The address a hyperlink cell opens: empty text stays empty; an address that
// already has a scheme (https:, http:, mailto:, ftp:, ...) is kept as it is; any
// other address gets `prefix` in front of it.
QString hyperlinkTarget(const QString& text, const QString& prefix);

// The colour of a stored colour value: an integer 0xBBGGRR (red in the low byte), or a
// text "#RRGGBB"; invalid for NULL, another text, or a number outside 0 .. 0xFFFFFF.
QColor colorOfValue(const QVariant& value);
// The stored form of a colour: the text "#RRGGBB" for a text column, else the integer
// 0xBBGGRR (red in the low byte); NULL for an invalid colour.
QVariant colorToValue(const QColor& color, bool asText);

// Whether a value shows as a ticked check box: true, a non-zero number, or the text
// "true" (any case) or "1"; NULL is unticked.
bool isChecked(const QVariant& value);

// Failure of the grid layer (layout storage, export).
class GridError : public std::runtime_error {
public:
    explicit GridError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

} // namespace grid
