#pragma once
// The nodes of a layout control's tree. Every node has a name unique in its
// control: an item is named by its control's objectName, a designed group by its
// widget or layout. The control owns its nodes; code keeps names rather than
// pointers across a customization (a deleted decoration is gone).
//
// Two kinds of state live on a node:
// - its arrangement (place, caption the user gave, caption shown and placed,
//   group direction), which a stored layout carries and a restore replaces;
// - its run-time state (visible, enabled, the caption code gave, the look and
//   feel), which card code and rights set and no restore touches.
#include "LayoutTypes.h"
#include "LookAndFeel.h"
#include <QList>
#include <QPointer>
#include <QSize>
#include <QSizePolicy>
#include <QString>

class QWidget;
class QLabel;

namespace layout {

class LayoutControl;
class LayoutGroup;
class LayoutItem;

class LayoutNode {
public:
    virtual ~LayoutNode();
    LayoutNode(const LayoutNode&) = delete;
    LayoutNode& operator=(const LayoutNode&) = delete;

    NodeKind kind() const { return m_kind; }
    QString name() const { return m_name; }
    LayoutControl* layoutControl() const { return m_control; }
    // the group holding the node; none for the root and for the top-level nodes of
    // the available list
    LayoutGroup* parentGroup() const;
    bool isRoot() const;
    // the node is in the visible tree (the root or below it), not in the available list
    bool isPlaced() const;
    // place among the children of its group (or of the available list)
    int index() const;
    LayoutGroup* asGroup();
    LayoutItem* asItem();

    // --- caption ---
    // the caption shown: the user's when he renamed the node, else the one that code
    // or the design gave
    QString caption() const { return m_renamed ? m_userCaption : m_baseCaption; }
    // the caption given by code; a caption the user gave stays in front of it
    void setCaption(const QString& caption);
    bool captionRenamed() const { return m_renamed; }
    // the user's caption (what the customization form's rename does); stored
    void renameCaption(const QString& caption);
    void clearRename();
    bool captionVisible() const { return m_captionVisible; }
    void setCaptionVisible(bool on);
    // what the customization form lists the node by
    QString displayText() const;

    // --- run-time state (never stored) ---
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // placed, visible, and every group above it visible
    bool isShown() const;

    // the widget that stands for the node on the form now (its frame, page or
    // decoration); none while it is not placed
    QWidget* realisedWidget() const { return m_frame; }

protected:
    LayoutNode(LayoutControl* control, NodeKind kind, const QString& name);

    friend class LayoutControl;
    friend class LayoutGroup;
    friend struct LayoutControlPrivate;
    // where the node came from: the design or code keep it for the form's life; a
    // decoration created by a customization or a restore goes when a layout drops it
    enum class Origin { Form, Created };

    LayoutControl* m_control;
    NodeKind m_kind;
    QString m_name;
    LayoutGroup* m_parent = nullptr;     // the available list's holder for its top-level nodes
    Origin m_origin = Origin::Form;
    QString m_baseCaption;
    QString m_userCaption;
    bool m_renamed = false;
    bool m_captionVisible = true;
    bool m_visible = true;
    bool m_enabled = true;
    // the persistent widget of a leaf: an item's control, a label, a line
    QPointer<QWidget> m_widget;
    // what the last realisation made for the node
    QPointer<QWidget> m_frame;
    QPointer<QLabel> m_captionLabel;
    // an empty space as designed (size hint and policy); created spaces stretch
    QSize m_spaceHint;
    QSizePolicy m_spacePolicy;
    bool m_designedSpace = false;
};

class LayoutItem : public LayoutNode {
public:
    QWidget* control() const { return m_widget; }
    // makes the widget the item's control; it moves into the layout control
    void setControl(QWidget* control);

    CaptionPosition captionPosition() const { return m_captionPosition; }
    void setCaptionPosition(CaptionPosition position);
    // horizontal alignment of the caption text: Qt::AlignLeft, AlignHCenter or AlignRight
    Qt::Alignment captionAlignment() const { return m_captionAlignment; }
    void setCaptionAlignment(Qt::Alignment alignment);
    // how the item sits in its group across the group's width: 0 fills it, Qt::AlignLeft
    // keeps the control's own width at the left (set by code, not stored)
    Qt::Alignment itemAlignment() const { return m_itemAlignment; }
    void setItemAlignment(Qt::Alignment alignment);
    LookAndFeel* lookAndFeel() const { return m_lookAndFeel; }
    void setLookAndFeel(LookAndFeel* lookAndFeel);

private:
    friend class LayoutControl;
    friend class LayoutGroup;
    friend struct LayoutControlPrivate;
    LayoutItem(LayoutControl* control, const QString& name) : LayoutNode(control, NodeKind::Item, name) {}
    CaptionPosition m_captionPosition = CaptionPosition::Left;
    Qt::Alignment m_captionAlignment = Qt::AlignLeft;
    Qt::Alignment m_itemAlignment;
    QPointer<LookAndFeel> m_lookAndFeel;
};

class LayoutGroup : public LayoutNode {
public:
    const QList<LayoutNode*>& children() const { return m_children; }
    GroupDirection direction() const { return m_direction; }
    void setDirection(GroupDirection direction);
    // A new item at the end of the group; throws LayoutError when the name is taken
    // or empty. A control may follow later (setControl); an item without one shows
    // only its caption.
    LayoutItem* addItem(const QString& name, const QString& caption, QWidget* control = nullptr);
    // a new group at the end of this one
    LayoutGroup* addGroup(const QString& name, const QString& caption);

private:
    friend class LayoutControl;
    friend class LayoutNode;
    friend struct LayoutControlPrivate;
    LayoutGroup(LayoutControl* control, const QString& name) : LayoutNode(control, NodeKind::Group, name) {}
    QList<LayoutNode*> m_children;
    GroupDirection m_direction = GroupDirection::Vertical;
};

} // namespace layout
