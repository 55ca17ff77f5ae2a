/*
 * Keeps the state of a layout tree's nodes and passes changes on to the owning control's
 * LayoutControlPrivate. A typical setter leaves when the value is the same, stores it, then takes
 * one of two paths: refreshState or refreshCaption patch the built widgets, while touched(true)
 * asks for a rebuild. Setters of the stored arrangement also raise the shared changed flag before
 * touched; those of run-time state do not. Adding a child follows a fixed order: adopt, check the
 * name, make the node, attach it, then touch.
 */
#include "LayoutNode.h"
#include "LayoutControl_p.h"
#include <QAbstractButton>
#include <QCoreApplication>

namespace layout {

namespace {
QString trL(const char* text) { return detail::tr(text); }
} // namespace

LayoutNode::LayoutNode(LayoutControl* control, NodeKind kind, const QString& name)
    : m_control(control), m_kind(kind), m_name(name)
{
}

LayoutNode::~LayoutNode() = default;

// The holder of the available list is a group inside but is reported as no parent, so callers
// can't take it for a group of the layout.
LayoutGroup* LayoutNode::parentGroup() const
{
    if (!m_parent || m_parent == m_control->d->available)
        return nullptr;
    return m_parent;
}

bool LayoutNode::isRoot() const { return this == m_control->d->root; }

// Climbs to the topmost node: only the root means placed, not the available list's holder or the
// top of a detached subtree.
bool LayoutNode::isPlaced() const
{
    const LayoutNode* n = this;
    while (n->m_parent)
        n = n->m_parent;
    return n == m_control->d->root;
}

int LayoutNode::index() const
{
    return m_parent ? int(m_parent->m_children.indexOf(const_cast<LayoutNode*>(this))) : 0;
}

LayoutGroup* LayoutNode::asGroup() { return m_kind == NodeKind::Group ? static_cast<LayoutGroup*>(this) : nullptr; }
LayoutItem* LayoutNode::asItem() { return m_kind == NodeKind::Item ? static_cast<LayoutItem*>(this) : nullptr; }

// The new text is kept even under a user's rename, but the widgets are left alone as caption()
// still returns the user's; it shows once clearRename runs.
void LayoutNode::setCaption(const QString& caption)
{
    if (m_baseCaption == caption)
        return;
    m_baseCaption = caption;
    if (!m_renamed)
        m_control->d->refreshCaption(this);
}

void LayoutNode::renameCaption(const QString& caption)
{
    m_userCaption = caption;
    m_renamed = true;
    m_control->d->refreshCaption(this);
    m_control->d->changed = true;
    m_control->d->touched(false);
}

void LayoutNode::clearRename()
{
    if (!m_renamed)
        return;
    m_renamed = false;
    m_userCaption.clear();
    m_control->d->refreshCaption(this);
}

void LayoutNode::setCaptionVisible(bool on)
{
    if (m_captionVisible == on)
        return;
    m_captionVisible = on;
    m_control->d->changed = true;
    m_control->d->touched(true);
}

// A caption of blanks counts as none. A group named g1 without a caption gives "Группа (g1)".
QString LayoutNode::displayText() const
{
    const QString text = caption();
    if (!text.trimmed().isEmpty())
        return text;
    switch (m_kind) {
    case NodeKind::Line: return trL("Разделитель");
    case NodeKind::Space: return trL("Пустая область");
    case NodeKind::Splitter: return trL("Сплиттер");
    case NodeKind::Label: return trL("Метка");
    case NodeKind::Group: return trL("Группа") + QStringLiteral(" (") + m_name + QLatin1Char(')');
    case NodeKind::Item:
        break;
    }
    // an item without a caption: the text its control shows, else its name
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget.data()))
        if (!button->text().trimmed().isEmpty())
            return button->text();
    if (m_widget && !m_widget->accessibleName().isEmpty())
        return m_widget->accessibleName();
    return m_name;
}

void LayoutNode::setVisible(bool on)
{
    if (m_visible == on)
        return;
    m_visible = on;
    m_control->d->refreshState(this);
}

void LayoutNode::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    m_control->d->refreshState(this);
}

// Goes by the flags of the nodes and not by Qt, so a node on a tab page that is not in front still
// counts as shown.
bool LayoutNode::isShown() const
{
    if (!isPlaced())
        return false;
    for (const LayoutNode* n = this; n; n = n->m_parent)
        if (!n->m_visible)
            return false;
    return true;
}

// ---------------------------------------------------------------- items

void LayoutItem::setControl(QWidget* control)
{
    if (m_widget == control)
        return;
    // a control given up waits in the attic: the next relayout frees the frames it sat in
    if (m_widget && m_control->d->attic)
        m_widget->setParent(m_control->d->attic);
    m_widget = control;
    m_control->d->touched(true);
}

void LayoutItem::setCaptionPosition(CaptionPosition position)
{
    if (m_captionPosition == position)
        return;
    m_captionPosition = position;
    m_control->d->changed = true;
    m_control->d->touched(true);
}

void LayoutItem::setCaptionAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped first, as buildItem adds its own. What is neither centre nor
    // right becomes left: AlignRight | AlignVCenter gives AlignRight, AlignJustify gives
    // AlignLeft.
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment != Qt::AlignHCenter && alignment != Qt::AlignRight)
        alignment = Qt::AlignLeft;
    if (m_captionAlignment == alignment)
        return;
    m_captionAlignment = alignment;
    m_control->d->changed = true;
    m_control->d->touched(true);
}

void LayoutItem::setItemAlignment(Qt::Alignment alignment)
{
    if (m_itemAlignment == alignment)
        return;
    m_itemAlignment = alignment;
    m_control->d->touched(true);
}

// No check for the same value: buildItem copies font and colour into the label, so setting the
// same object again asks for a rebuild that picks up its changes.
void LayoutItem::setLookAndFeel(LookAndFeel* lookAndFeel)
{
    m_lookAndFeel = lookAndFeel;
    m_control->d->touched(true);
}

// ---------------------------------------------------------------- groups

void LayoutGroup::setDirection(GroupDirection direction)
{
    if (m_direction == direction)
        return;
    m_direction = direction;
    m_control->d->changed = true;
    m_control->d->touched(true);
}

LayoutItem* LayoutGroup::addItem(const QString& name, const QString& caption, QWidget* control)
{
    LayoutControlPrivate* d = m_control->d.get();
    d->ensureAdopted();
    // Comes before makeNode, so a refused name leaves no half-made node in the tree.
    d->requireFreeName(name);
    auto* item = d->makeNode<LayoutItem>(name);
    item->m_baseCaption = caption;
    item->m_captionVisible = true;
    LayoutControlPrivate::attach(item, this);
    d->changed = true;
    item->setControl(control);
    // setControl returns at once for a null control, since a new item has none yet, so the
    // relayout has to be asked for here.
    d->touched(true);
    return item;
}

LayoutGroup* LayoutGroup::addGroup(const QString& name, const QString& caption)
{
    LayoutControlPrivate* d = m_control->d.get();
    d->ensureAdopted();
    d->requireFreeName(name);
    auto* group = d->makeNode<LayoutGroup>(name);
    group->m_baseCaption = caption;
    LayoutControlPrivate::attach(group, this);
    d->changed = true;
    d->touched(true);
    return group;
}

} // namespace layout
