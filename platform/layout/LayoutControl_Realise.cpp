// Realisation: the node tree of a layout control made into Qt widgets and layouts.
// Every relayout parks the persistent widgets (controls, labels, lines) in the
// attic, frees the frames of the previous realisation and builds new ones; the
// widgets themselves are never re-created, so editors keep their values.
#include "LayoutControl_p.h"
#include "LookAndFeel.h"
#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>

namespace layout {

namespace {

// QTabWidget keeps its pages in an inner stacked widget, so a page's direct parent is not the tab
// widget; hence the climb. The nearest one wins, which is right for nested tabbed groups.
QTabWidget* tabHostOf(QWidget* page)
{
    for (QWidget* p = page ? page->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p))
            return tabs;
    return nullptr;
}

bool inTabs(const LayoutNode* node)
{
    const LayoutGroup* parent = node->parentGroup();
    if (!parent && node->isRoot())
        return false;
    return parent && parent->direction() == GroupDirection::Tabbed;
}

// whether the node wants the room left over below it (an editor that grows)
bool growsVertically(LayoutNode* node)
{
    if (!node->visible())
        return false;
    // Expanding and MinimumExpanding carry ExpandFlag, Preferred does not. An item without a
    // control never grows.
    if (LayoutItem* item = node->asItem())
        return item->control() && (item->control()->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
    if (LayoutGroup* group = node->asGroup()) {
        if (group->direction() == GroupDirection::Tabbed)
            return true;
        // One growing child at any depth is enough. A visible splitter counts too, as its group is
        // then built as a QSplitter.
        for (LayoutNode* child : group->children())
            if (growsVertically(child) || (child->kind() == NodeKind::Splitter && child->visible()))
                return true;
    }
    return false;
}

} // namespace

// Makes the widget once; later calls change nothing. The attic owns it until buildNode moves it
// into a frame.
void LayoutControlPrivate::prepareDecoration(LayoutNode* node)
{
    if (node->m_widget)
        return;
    if (node->kind() == NodeKind::Label) {
        auto* label = new QLabel(node->caption(), attic);
        label->setObjectName(node->m_name);
        node->m_widget = label;
    } else if (node->kind() == NodeKind::Line) {
        auto* line = new QFrame(attic);
        line->setObjectName(node->m_name);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        node->m_widget = line;
    }
}

// Covers every node in the store, placed or not, because a node moved to the available list since
// the last build may still have its widget inside an old frame.
void LayoutControlPrivate::parkWidgets()
{
    for (const auto& n : nodes)
        if (n->m_widget && n->m_widget->parentWidget() != attic)
            n->m_widget->setParent(attic);
}

void LayoutControlPrivate::relayout()
{
    if (!adopted)
        return;
    dirty = false;
    // Must come before the delete below: Qt destroys child widgets with their parent, so a control
    // still inside the old frame would be lost with its value.
    parkWidgets();
    if (rootFrame) {
        contentLayout->removeWidget(rootFrame);
        delete rootFrame.data();
    }
    for (const auto& n : nodes) {
        // Frames deleted above have already cleared their QPointers, but a label or line uses its
        // persistent widget as its frame. Without this reset such a node, once unplaced, would go
        // on reporting a realised widget.
        n->m_frame = nullptr;
        n->m_captionLabel = nullptr;
    }
    // built under the content but not shown until whole: the widgets inside show with
    // it, except those that code hid
    QWidget* frame = buildGroup(root, content, false);
    contentLayout->addWidget(frame);
    rootFrame = frame;
    frame->show();
}

// Builds a group's frame and, through fillBox and buildNode, all that lies under it: a QTabWidget
// when tabbed, else a box layout, cut into panes if a visible splitter is among the children.
// framed is false for the root and for tab pages, whose caption is on the tab.
QWidget* LayoutControlPrivate::buildGroup(LayoutGroup* group, QWidget* host, bool framed)
{
    const bool titled = framed && group->m_captionVisible && group != root;
    QWidget* frame = titled ? new QGroupBox(group->caption(), host) : new QWidget(host);
    frame->setObjectName(group == root ? QStringLiteral("LayoutRootFrame") : group->m_name + QStringLiteral("_frame"));
    group->m_frame = frame;

    if (group->m_direction == GroupDirection::Tabbed) {
        auto* box = new QVBoxLayout(frame);
        if (!titled)
            box->setContentsMargins(0, 0, 0, 0);
        auto* tabs = new QTabWidget(frame);
        tabs->setObjectName(group->m_name + QStringLiteral("_tabs"));
        box->addWidget(tabs);
        for (LayoutNode* child : group->m_children) {
            QWidget* page = nullptr;
            if (LayoutGroup* g = child->asGroup()) {
                page = buildGroup(g, tabs, false);
            } else {
                page = new QWidget(tabs);
                auto* pageBox = new QVBoxLayout(page);
                fillBox(group, {child}, pageBox, page);
                pageBox->addStretch(1);
                // fillBox has hidden the inner widget if the node is invisible. The tab alone
                // carries visibility here: left hidden, the widget would be missing from its page
                // when refreshState brings the tab back.
                if (QWidget* inner = child->m_frame)
                    inner->setVisible(true);
                // From here on the page stands for the node, since refreshState and refreshCaption
                // look up the tab by m_frame.
                child->m_frame = page;
            }
            const int index = tabs->addTab(page, child->displayText());
            tabs->setTabVisible(index, child->m_visible);
            page->setEnabled(child->m_enabled);
        }
        return frame;
    }

    QBoxLayout* box = group->m_direction == GroupDirection::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(frame))
                                                                        : new QVBoxLayout(frame);
    if (!titled && group != root)
        box->setContentsMargins(0, 0, 0, 0);
    bool split = false;
    for (LayoutNode* child : group->m_children)
        split = split || (child->kind() == NodeKind::Splitter && child->m_visible);
    if (!split) {
        fillBox(group, group->m_children, box, frame);
    } else {
        // the splitters cut the group into panes that the user can resize
        auto* splitter = new QSplitter(group->m_direction == GroupDirection::Horizontal ? Qt::Horizontal : Qt::Vertical, frame);
        splitter->setObjectName(group->m_name + QStringLiteral("_splitter"));
        splitter->setChildrenCollapsible(false);
        box->addWidget(splitter);
        QList<LayoutNode*> pane;
        // Turns the children gathered so far into one pane. For A, splitter, B, C the loop flushes
        // {A} at the splitter and the call after the loop flushes {B, C}: n visible splitters give
        // n + 1 panes.
        auto flush = [&] {
            auto* paneWidget = new QWidget(splitter);
            QBoxLayout* paneBox = group->m_direction == GroupDirection::Horizontal
                ? static_cast<QBoxLayout*>(new QHBoxLayout(paneWidget)) : new QVBoxLayout(paneWidget);
            paneBox->setContentsMargins(0, 0, 0, 0);
            fillBox(group, pane, paneBox, paneWidget);
            splitter->addWidget(paneWidget);
            pane.clear();
        };
        for (LayoutNode* child : group->m_children) {
            if (child->kind() == NodeKind::Splitter && child->m_visible)
                flush();
            else
                pane << child;
        }
        flush();
    }
    // Needs the caption labels that fillBox has just made. It goes by the group's children, so
    // captions in different panes get one width.
    if (group->m_direction == GroupDirection::Vertical)
        alignCaptions(group);
    // With nothing to take the spare height, the rows would spread over the form; the stretch at
    // the end keeps them together at the top.
    if (group == root && group->m_direction == GroupDirection::Vertical && !growsVertically(root))
        box->addStretch(1);
    return frame;
}

// Puts a run of children into a box in order. The box may be the group's own, a pane's or a tab
// page's, so the direction is read from the box.
void LayoutControlPrivate::fillBox(LayoutGroup* group, const QList<LayoutNode*>& list, QBoxLayout* box, QWidget* host)
{
    const bool vertical = box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
    for (LayoutNode* node : list) {
        switch (node->kind()) {
        case NodeKind::Space:
            if (!node->m_visible)
                break;
            if (node->m_designedSpace)
                box->addSpacerItem(new QSpacerItem(node->m_spaceHint.width(), node->m_spaceHint.height(),
                                                   node->m_spacePolicy.horizontalPolicy(),
                                                   node->m_spacePolicy.verticalPolicy()));
            else
                box->addStretch(1);
            break;
        case NodeKind::Splitter:
            break;
        default: {
            QWidget* widget = buildNode(node, group, host);
            if (!widget)
                break;
            Qt::Alignment alignment;
            if (LayoutItem* item = node->asItem())
                alignment = item->m_itemAlignment;
            // A line runs across the flow: horizontal between rows, vertical between columns. It
            // is set at each build because the same widget may have moved to a group of another
            // direction.
            if (node->kind() == NodeKind::Line)
                static_cast<QFrame*>(widget)->setFrameShape(vertical ? QFrame::HLine : QFrame::VLine);
            box->addWidget(widget, 0, alignment);
            applyState(node);
            break;
        }
        }
    }
}

QWidget* LayoutControlPrivate::buildNode(LayoutNode* node, LayoutGroup* /*parent*/, QWidget* host)
{
    switch (node->kind()) {
    case NodeKind::Group:
        return buildGroup(static_cast<LayoutGroup*>(node), host, true);
    case NodeKind::Item:
        return buildItem(static_cast<LayoutItem*>(node), host);
    case NodeKind::Label:
    case NodeKind::Line:
        if (!node->m_widget)
            return nullptr;
        node->m_widget->setParent(host);
        node->m_frame = node->m_widget;
        return node->m_widget;
    default:
        return nullptr;
    }
}

// Wraps caption and control in a fresh frame, stacked for a Top caption and side by side
// otherwise. The control is optional; an empty caption makes no label, and refreshCaption relies
// on that.
QWidget* LayoutControlPrivate::buildItem(LayoutItem* item, QWidget* host)
{
    auto* frame = new QWidget(host);
    frame->setObjectName(item->m_name + QStringLiteral("_frame"));
    const bool top = item->m_captionPosition == CaptionPosition::Top;
    QBoxLayout* box = top ? static_cast<QBoxLayout*>(new QVBoxLayout(frame)) : new QHBoxLayout(frame);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(top ? 2 : 6);
    const QString caption = item->caption();
    QWidget* control = item->m_widget;
    if (item->m_captionVisible && !caption.isEmpty()) {
        auto* label = new QLabel(caption, frame);
        label->setObjectName(item->m_name + QStringLiteral("_caption"));
        label->setAlignment(item->m_captionAlignment | (top ? Qt::AlignBottom : Qt::AlignVCenter));
        if (LookAndFeel* look = item->m_lookAndFeel) {
            if (look->captionFont)
                label->setFont(*look->captionFont);
            if (look->captionColor) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, *look->captionColor);
                label->setPalette(palette);
            }
        }
        if (control)
            label->setBuddy(control);
        box->addWidget(label, 0);
        item->m_captionLabel = label;
    }
    if (control)
        box->addWidget(control, 1);
    item->m_frame = frame;
    return frame;
}

// Gives the left captions of the group's own items one width so that their controls start in one
// column: hints of 40 and 75 make both at least 75. Hidden items are left out, and nested groups
// are not entered.
void LayoutControlPrivate::alignCaptions(LayoutGroup* group)
{
    int width = 0;
    QList<QLabel*> labels;
    for (LayoutNode* child : group->m_children) {
        LayoutItem* item = child->asItem();
        if (!item || !item->m_captionLabel || item->m_captionPosition != CaptionPosition::Left || !item->m_visible)
            continue;
        labels << item->m_captionLabel;
        width = std::max(width, item->m_captionLabel->sizeHint().width());
    }
    for (QLabel* label : labels)
        label->setMinimumWidth(width);
}

void LayoutControlPrivate::applyState(LayoutNode* node)
{
    QWidget* frame = node->m_frame;
    if (!frame)
        return;
    if (!node->m_visible)
        frame->hide();
    frame->setEnabled(node->m_enabled);
}

// Carries a change of visible or enabled into the built widgets without a rebuild. Spaces and
// splitters have no widget of their own, only an effect on the layout, so they need a relayout.
void LayoutControlPrivate::refreshState(LayoutNode* node)
{
    if (node->kind() == NodeKind::Space || node->kind() == NodeKind::Splitter) {
        if (node->isPlaced())
            touched(true);
        return;
    }
    QWidget* frame = node->m_frame;
    if (!frame || !node->isPlaced())
        return;
    if (inTabs(node)) {
        if (QTabWidget* tabs = tabHostOf(frame))
            tabs->setTabVisible(tabs->indexOf(frame), node->m_visible);
    } else {
        frame->setVisible(node->m_visible);
    }
    frame->setEnabled(node->m_enabled);
}

void LayoutControlPrivate::refreshCaption(LayoutNode* node)
{
    const QString caption = node->caption();
    // The label widget outlives the frames around it, so its text is updated even while it waits
    // in the attic.
    if (node->kind() == NodeKind::Label)
        if (auto* label = qobject_cast<QLabel*>(node->m_widget.data()))
            label->setText(caption);
    QWidget* frame = node->m_frame;
    if (!frame || !node->isPlaced())
        return;
    if (inTabs(node)) {
        if (QTabWidget* tabs = tabHostOf(frame))
            tabs->setTabText(tabs->indexOf(frame), node->displayText());
        return;
    }
    if (LayoutItem* item = node->asItem()) {
        // The text is changed in place while the label exists and is still wanted. When a caption
        // goes from empty to filled or back, the label has to appear or vanish, and that takes a
        // relayout.
        const bool wanted = item->m_captionVisible && !caption.isEmpty();
        if (item->m_captionLabel && wanted)
            item->m_captionLabel->setText(caption);
        else if (bool(item->m_captionLabel) != wanted)
            touched(true);
    } else if (auto* box = qobject_cast<QGroupBox*>(frame)) {
        box->setTitle(caption);
    }
}

} // namespace layout
