#pragma once
// In-place editors of the grid layer, shared by table views, card views and vertical
// grids: the editor widget of each kind and the delegate that creates, fills, reads
// and paints them. Every editor knows the view it belongs to (ownerOfEditor).
#include "GridTypes.h"
#include <QPointer>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;

namespace grid {

// A text box with buttons (EditorKind::ButtonEdit). A click on a button calls the
// editor description's onButtonClick with this editor and the button's index.
class ButtonEditor : public QWidget {
    Q_OBJECT
public:
    ButtonEditor(const EditorProperties& props, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }
    // the editor's buttons, in order
    QList<QAbstractButton*> buttons() const { return m_buttons; }
    void clickButton(int index);
Q_SIGNALS:
    void buttonClicked(int index);
private:
    EditorProperties m_props;
    QLineEdit* m_edit;
    QList<QAbstractButton*> m_buttons;
};

// A picture (EditorKind::Image): the cell shows it; "..." opens a popup with the
// picture and the commands to load, save, copy, paste and clear it. The popup's
// widgets, in order: the picture, the command panel, the close button. onPopup of the
// editor description is called each time the popup opens.
class ImageEditor : public QWidget {
    Q_OBJECT
public:
    ImageEditor(const EditorProperties& props, QWidget* parent = nullptr);
    ~ImageEditor() override;
    QByteArray value() const { return m_data; }
    void setValue(const QByteArray& data);
    void showPopup();
    QFrame* popup() const { return m_popup; }
    bool loadFromFile(const QString& fileName);
    void clear();
Q_SIGNALS:
    void valueChanged();                     // the picture was changed in the popup
private:
    void updatePictures();
    EditorProperties m_props;
    QByteArray m_data;
    QLabel* m_thumb;
    QPointer<QFrame> m_popup;
    QLabel* m_big = nullptr;
};

// Opens a hyperlink cell's address (hyperlinkTarget of its text and prefix); the
// default opener is the desktop's. Tests put their own.
void setHyperlinkOpener(std::function<void(const QUrl&)> opener);
bool openHyperlink(const QString& text, const EditorProperties& props);

namespace detail {

void markEditor(QObject* editor, QObject* owner);   // the view an editor (or popup) belongs to
QObject* findOwner(QObject* editor);
// the nearest view of the given type that an editor (or its popup) belongs to
QObject* ownerOfType(QObject* editor, const QMetaObject& type);

// the delegate behind every in-place editor; propsOf gives the editor description of
// an index (null: the index is shown as plain text)
class EditorDelegate : public QStyledItemDelegate {
public:
    EditorDelegate(QObject* owner, std::function<const EditorProperties*(const QModelIndex&)> propsOf,
                   QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // lines between cells, for views that draw none of their own (card views, vertical grids)
    bool gridLines = false;
    // set by the view that owns the delegate (all optional):
    // may editing of the cell start (an editor opening, a check box toggled)
    std::function<bool(const QModelIndex&)> canEdit;
    // a key pressed in an open editor, before the editor acts on it
    std::function<void(QWidget* editor, int key)> editKey;
    // the background of a cell (invalid: the style's); focused: drawn in focus colours
    std::function<QColor(const QModelIndex&, bool focused)> background;
    // the text colour (invalid: the style's) and weight of a cell, asked with the
    // background (cellStyle set: background is not asked)
    struct CellStyle {
        QColor background;
        QColor text;
        bool bold = false;
    };
    std::function<CellStyle(const QModelIndex&, bool focused)> cellStyle;
    // the program draws the cell itself: given the cell's bounds and its own background
    // brush, true when it drew the cell (the delegate then draws nothing of its own)
    std::function<bool(QPainter*, const QModelIndex&, const QRect& bounds, const QBrush& background)> customPaint;
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
private:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRect buttonRect(const QRect& cell, const EditorProperties* props = nullptr) const;
    QObject* m_owner;
    std::function<const EditorProperties*(const QModelIndex&)> m_propsOf;
};

} // namespace detail

} // namespace grid
