// Adoption: what a form's .ui designs inside a layout control becomes the
// control's node tree. The whole design is read into a plan first; only a plan
// without faults is carried out, so a failed adoption leaves the widgets alone.
#include "LayoutControl_p.h"
#include <QCoreApplication>
#include <QDockWidget>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>

namespace layout {

namespace {

QString trL(const char* text) { return detail::tr(text); }

// A node as designed, before any LayoutNode exists. Children are indexes into Planner::nodes,
// since pointers would break when that vector grows.
struct PlanNode {
    NodeKind kind = NodeKind::Item;
    QString name;
    QString caption;
    bool captionVisible = false;
    Qt::Alignment captionAlignment = Qt::AlignLeft;
    GroupDirection direction = GroupDirection::Vertical;
    // Stays null for groups: their designed containers go to the attic, and the layout draws
    // groups itself.
    QWidget* widget = nullptr;          // an item's control, a label, a line
    QSize spaceHint;
    QSizePolicy spacePolicy;
    bool available = false;
    bool hidden = false;                // code hid the designed widget before adoption
    QList<int> children;
};

// Reads the design recursively and changes no widget, so it can throw at any point. Each widget is
// marked as seen, named and added under its parent's index. One planner serves one adoption, as
// its name and space counters are not reset.
class Planner {
public:
    explicit Planner(LayoutControl* control) : m_control(control) {}

    std::vector<PlanNode> nodes;        // [0] is the root
    QList<QWidget*> absorbed;           // containers and row labels: to the attic
    QList<QLayout*> layouts;            // designed layouts: emptied

    void planRoot()
    {
        nodes.push_back(PlanNode{});
        nodes[0].kind = NodeKind::Group;
        QLayout* top = m_control->layout();
        if (top) {
            nodes[0].direction = directionOf(top, m_control);
            planLayout(top, 0, m_control);
        }
        // Runs last, when m_seen holds all the widgets the layouts reach. A control with no layout
        // passes if it has no child widgets, and then gets an empty root.
        checkCovered(m_control, top);
    }

private:
    LayoutControl* m_control;
    // One set for the whole control, generated names included, because byName has a single level
    // for all groups.
    QSet<QString> m_names;
    QSet<const QWidget*> m_seen;
    QHash<int, int> m_spaces;           // spaces per group, for their names

    [[noreturn]] static void fail(const QString& text) { throw LayoutError(text); }

    static QString nameOf(const QObject* o)
    {
        return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
    }

    // Reserves a name or fails. The object is used only for its class name, to give an unnamed
    // element some identity in the message.
    void claim(const QString& name, const QObject* what)
    {
        if (name.isEmpty())
            fail(trL("Элемент разметки без имени (%1).").arg(QString::fromLatin1(what->metaObject()->className())));
        if (!LayoutControlPrivate::isValidName(name))
            fail(trL("Недопустимое имя элемента разметки «%1».").arg(name));
        if (m_names.contains(name))
            fail(trL("Имя «%1» встречается в разметке дважды.").arg(name));
        m_names.insert(name);
    }

    int add(PlanNode node, int parent)
    {
        nodes.push_back(std::move(node));
        const int index = int(nodes.size()) - 1;
        // The parent is looked up after push_back, which may move all elements. Callers likewise
        // keep the returned index and not a reference across a call that adds nodes.
        nodes[size_t(parent)].children << index;
        return index;
    }

    // Also acts as the check on layout kinds: what is neither a form nor a box layout, such as a
    // grid, ends in an exception naming the owner.
    GroupDirection directionOf(QLayout* layout, const QObject* owner)
    {
        if (qobject_cast<QFormLayout*>(layout))
            return GroupDirection::Vertical;
        if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            const auto dir = box->direction();
            return dir == QBoxLayout::LeftToRight || dir == QBoxLayout::RightToLeft ? GroupDirection::Horizontal
                                                                                   : GroupDirection::Vertical;
        }
        fail(trL("«%1»: расположение %2 не входит в словарь разметки.")
                 .arg(nameOf(owner), QString::fromLatin1(layout->metaObject()->className())));
    }

    QString groupName(int group) const
    {
        // The root has no name in the plan, so the spaces directly in it are named after the
        // control.
        return group == 0 ? m_control->objectName() : nodes[size_t(group)].name;
    }

    // Adds the layout's contents under an existing group. The layout is recorded so that adopt can
    // empty it later; nested ones follow through planLayoutItem.
    void planLayout(QLayout* layout, int parent, QObject* owner)
    {
        layouts << layout;
        if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            for (int row = 0; row < form->rowCount(); ++row)
                planFormRow(form, row, parent);
            return;
        }
        if (!qobject_cast<QBoxLayout*>(layout))
            directionOf(layout, owner);   // fails, naming the layout's owner
        for (int i = 0; i < layout->count(); ++i)
            planLayoutItem(layout->itemAt(i), parent);
    }

    void planFormRow(QFormLayout* form, int row, int parent)
    {
        QLayoutItem* span = form->itemAt(row, QFormLayout::SpanningRole);
        if (span) {
            planLayoutItem(span, parent);
            return;
        }
        QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* fieldItem = form->itemAt(row, QFormLayout::FieldRole);
        auto* label = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
        // Something other than a QLabel in the label column, such as a check box, becomes a node
        // of its own ahead of the field.
        if (labelItem && !label) {
            planLayoutItem(labelItem, parent);
            label = nullptr;
        }
        QWidget* field = fieldItem ? fieldItem->widget() : nullptr;
        // Only a field that becomes an item can take the label as its caption. Beside a group box,
        // for example, the label becomes a separate Label node before the group.
        if (label && field && isPlainItem(field)) {
            // the row's label is the item's caption
            m_seen.insert(label);
            absorbed << label;
            const int index = planWidget(field, parent);
            PlanNode& item = nodes[size_t(index)];
            item.caption = label->text();
            item.captionVisible = true;
            const Qt::Alignment a = label->alignment() & Qt::AlignHorizontal_Mask;
            // Drops the vertical part and reduces the rest to three values: AlignRight with
            // AlignVCenter gives AlignRight, and AlignJustify gives AlignLeft.
            item.captionAlignment = a == Qt::AlignRight || a == Qt::AlignHCenter ? a : Qt::AlignLeft;
            return;
        }
        if (label)
            planWidget(label, parent);
        if (fieldItem)
            planLayoutItem(fieldItem, parent);
    }

    void planLayoutItem(QLayoutItem* it, int parent)
    {
        if (QWidget* w = it->widget()) {
            planWidget(w, parent);
        } else if (QLayout* nested = it->layout()) {
            PlanNode group;
            group.kind = NodeKind::Group;
            group.name = nested->objectName();
            // A nested layout needs an objectName in the design, since that becomes the name of
            // its group; without one, claim fails.
            claim(group.name, nested);
            group.direction = directionOf(nested, nested);
            const int index = add(group, parent);
            planLayout(nested, index, nested);
        } else if (QSpacerItem* spacer = it->spacerItem()) {
            PlanNode space;
            space.kind = NodeKind::Space;
            // Numbered per group from 1: the second spacer in "boxMain" is "boxMain_Space2".
            // Stored layouts find nodes by name, so a spacer designed in front of others shifts
            // the names they refer to.
            space.name = groupName(parent) + QStringLiteral("_Space") + QString::number(++m_spaces[parent]);
            claim(space.name, m_control);
            space.spaceHint = spacer->sizeHint();
            space.spacePolicy = spacer->sizePolicy();
            add(space, parent);
        }
    }

    // A widget without the property gives an empty string, which planWidget accepts as no role.
    static QString roleOf(const QWidget* w) { return w->property(LayoutControl::RoleProperty).toString(); }

    // a widget that becomes an item (not a group, label or line)
    static bool isPlainItem(const QWidget* w)
    {
        // The role wins over the class: "control" makes even a group box an item, and "group"
        // rules an item out. "available" says nothing about the kind, so the class decides.
        const QString role = roleOf(w);
        if (role == QLatin1String(LayoutControl::RoleControl))
            return true;
        if (role == QLatin1String(LayoutControl::RoleGroup))
            return false;
        return !qobject_cast<const QGroupBox*>(w) && !qobject_cast<const QTabWidget*>(w) && !qobject_cast<const QSplitter*>(w)
            && !qobject_cast<const QLabel*>(w) && !isLine(w) && !isBareContainer(w);
    }

    static bool isLine(const QWidget* w)
    {
        auto* frame = qobject_cast<const QFrame*>(w);
        // The exact class is compared because QLabel and many other widgets derive from QFrame and
        // have a frame shape too.
        return frame && frame->metaObject() == &QFrame::staticMetaObject
            && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
    }

    // a plain widget or frame holding a layout: a group only with layoutRole = "group"
    static bool isBareContainer(const QWidget* w)
    {
        const QMetaObject* mo = w->metaObject();
        // Exact classes again: a composite editor derived from QWidget with a layout of its own
        // stays an item, and so does a plain QWidget without a layout.
        return (mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject) && w->layout();
    }

    static bool isForeignContainer(const QWidget* w)
    {
        // Subclasses count here. Text edits and item views are not caught, as they derive from
        // QAbstractScrollArea and not from QScrollArea.
        return qobject_cast<const QScrollArea*>(w) || qobject_cast<const QStackedWidget*>(w)
            || qobject_cast<const QToolBox*>(w) || qobject_cast<const QMdiArea*>(w) || qobject_cast<const QDockWidget*>(w);
    }

    // Turns one widget and what it holds into nodes and returns the index of the topmost one. The
    // order of the tests matters: the "control" role comes before the classes, and the refusals
    // come last, after the kinds that are understood.
    int planWidget(QWidget* w, int parent)
    {
        m_seen.insert(w);
        const QString role = roleOf(w);
        if (!role.isEmpty() && role != QLatin1String(LayoutControl::RoleGroup)
            && role != QLatin1String(LayoutControl::RoleAvailable) && role != QLatin1String(LayoutControl::RoleControl))
            fail(trL("«%1»: неизвестное значение layoutRole «%2».").arg(nameOf(w), role));
        PlanNode node;
        node.name = w->objectName();
        claim(node.name, w);
        node.available = role == QLatin1String(LayoutControl::RoleAvailable);
        // A child that has not been shown yet reports isHidden() as well. The explicit flag tells
        // a hide() in code from that initial state.
        node.hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);

        // Nothing inside such a widget is planned or checked: it moves as a whole, with its own
        // layout intact.
        if (role == QLatin1String(LayoutControl::RoleControl)) {
            node.widget = w;
            return add(node, parent);
        }
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            node.kind = NodeKind::Group;
            node.caption = box->title();
            node.captionVisible = true;
            return planContainer(node, w, parent);
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            node.kind = NodeKind::Group;
            node.direction = GroupDirection::Tabbed;
            // The pages stay inside the tab widget and go to the attic with it. checkCovered is
            // called for each page and not for the tab widget, whose direct children are Qt's own
            // parts.
            absorbed << w;
            const int index = add(node, parent);
            for (int i = 0; i < tabs->count(); ++i) {
                QWidget* page = tabs->widget(i);
                m_seen.insert(page);
                // The page's hidden state is not read: a tab widget hides the pages that are not
                // current, and copying that would hide their groups.
                PlanNode pageNode;
                pageNode.kind = NodeKind::Group;
                pageNode.name = page->objectName();
                claim(pageNode.name, page);
                pageNode.caption = tabs->tabText(i);
                pageNode.captionVisible = true;
                const int pageIndex = add(pageNode, index);
                if (page->layout()) {
                    nodes[size_t(pageIndex)].direction = directionOf(page->layout(), page);
                    planLayout(page->layout(), pageIndex, page);
                }
                checkCovered(page, page->layout());
            }
            return index;
        }
        if (auto* splitter = qobject_cast<QSplitter*>(w)) {
            node.kind = NodeKind::Group;
            node.direction = splitter->orientation() == Qt::Horizontal ? GroupDirection::Horizontal : GroupDirection::Vertical;
            absorbed << w;
            const int index = add(node, parent);
            for (int i = 0; i < splitter->count(); ++i) {
                // A splitter node goes between neighbours, one fewer than the widgets: three
                // widgets in "split" give first, split_Splitter1, second, split_Splitter2, third.
                if (i > 0) {
                    PlanNode handle;
                    handle.kind = NodeKind::Splitter;
                    handle.name = node.name + QStringLiteral("_Splitter") + QString::number(i);
                    claim(handle.name, splitter);
                    add(handle, index);
                }
                planWidget(splitter->widget(i), index);
            }
            return index;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            node.kind = NodeKind::Label;
            node.caption = label->text();
            node.captionVisible = true;
            node.widget = w;
            return add(node, parent);
        }
        if (isLine(w)) {
            node.kind = NodeKind::Line;
            node.widget = w;
            return add(node, parent);
        }
        // Any other widget class can serve as a group this way, as long as it has a layout to read
        // the children from.
        if (role == QLatin1String(LayoutControl::RoleGroup)) {
            if (!w->layout())
                fail(trL("«%1»: у группы нет расположения.").arg(nameOf(w)));
            node.kind = NodeKind::Group;
            return planContainer(node, w, parent);
        }
        if (isBareContainer(w))
            fail(trL("«%1»: контейнер без свойства layoutRole.").arg(nameOf(w)));
        // With the role "control" these have already returned as items; here their contents would
        // have no place in the tree.
        if (isForeignContainer(w))
            fail(trL("«%1»: %2 не входит в словарь разметки.")
                     .arg(nameOf(w), QString::fromLatin1(w->metaObject()->className())));
        node.widget = w;
        return add(node, parent);
    }

    int planContainer(PlanNode node, QWidget* w, int parent)
    {
        absorbed << w;
        // Set before add, which stores a copy of the node; later changes to this one would be
        // lost. Without a layout the direction stays Vertical.
        if (w->layout())
            node.direction = directionOf(w->layout(), w);
        const int index = add(node, parent);
        if (w->layout())
            planLayout(w->layout(), index, w);
        checkCovered(w, w->layout());
        return index;
    }

    // every widget designed in a container must sit in its layouts
    void checkCovered(QWidget* container, QLayout* layout)
    {
        // Call it after the container's layout is planned, or its widgets would all look
        // uncovered. Direct children are enough: widgets in nested layouts are direct children
        // too, and deeper containers are checked in turn. Dialogs parented here are windows and
        // are skipped.
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (m_seen.contains(child) || child->isWindow())
                continue;
            if (!layout)
                fail(trL("«%1»: у контейнера нет расположения.").arg(nameOf(container)));
            fail(trL("«%1» лежит вне расположения «%2».").arg(nameOf(child), nameOf(container)));
        }
    }
};

} // namespace

void LayoutControl::adopt()
{
    if (d->adopted)
        return;
    Planner plan(this);
    // Throws before anything below has touched the control, so adopted stays false and a later
    // call plans afresh.
    plan.planRoot();

    // the plan stands: carry it out
    std::vector<LayoutNode*> made(plan.nodes.size(), nullptr);
    made[0] = d->root;
    d->root->m_direction = plan.nodes[0].direction;
    // add gives a child a higher index than its parent, so made[i] is set by the time its children
    // are attached. Going through the child lists keeps the designed order.
    for (size_t i = 0; i < plan.nodes.size(); ++i) {
        for (int c : plan.nodes[i].children) {
            const PlanNode& p = plan.nodes[size_t(c)];
            LayoutNode* node = d->makeNode(p.kind, p.name);
            node->m_baseCaption = p.caption;
            node->m_captionVisible = p.captionVisible;
            node->m_widget = p.widget;
            node->m_visible = !p.hidden;
            if (LayoutItem* item = node->asItem())
                item->m_captionAlignment = p.captionAlignment;
            if (LayoutGroup* group = node->asGroup())
                group->m_direction = p.direction;
            // The size hint and policy are copied because the QSpacerItem itself is deleted when
            // the layouts are emptied below.
            if (p.kind == NodeKind::Space) {
                node->m_designedSpace = true;
                node->m_spaceHint = p.spaceHint;
                node->m_spacePolicy = p.spacePolicy;
            }
            made[size_t(c)] = node;
            // An available node leaves its designed parent, but its own children still attach to
            // it, so a whole group moves to the list. The cast holds because the planner adds
            // children to groups only.
            LayoutControlPrivate::attach(node, p.available ? d->available : static_cast<LayoutGroup*>(made[i]));
        }
    }

    // A hidden parent for the emptied containers and row labels. They stay alive, so pointers the
    // form's code holds to them remain valid, but they are not seen.
    d->attic = new QWidget(this);
    d->attic->setObjectName(QStringLiteral("LayoutAttic"));
    d->attic->hide();
    // the designed layouts let go of their widgets; the layout objects themselves stay
    // where the form's code may still point at them
    for (QLayout* layout : std::as_const(plan.layouts))
        while (layout->count() > 0)
            if (QLayoutItem* it = layout->takeAt(0); it && !it->layout())
                delete it;
    for (QWidget* w : std::as_const(plan.absorbed))
        w->setParent(d->attic);

    d->scroll = new QScrollArea(this);
    d->scroll->setObjectName(QStringLiteral("LayoutScrollArea"));
    d->scroll->setFrameShape(QFrame::NoFrame);
    d->scroll->setWidgetResizable(true);
    // Made without a parent, since setWidget hands it to the scroll area. As the area is
    // resizable, the content follows the viewport and scrolls when its minimum size does not fit.
    d->content = new QWidget;
    d->content->setObjectName(QStringLiteral("LayoutContent"));
    d->contentLayout = new QVBoxLayout(d->content);
    d->contentLayout->setContentsMargins(0, 0, 0, 0);
    d->scroll->setWidget(d->content);
    // A widget can have one layout, so the designed one, now empty, is reused to hold the scroll
    // area. The last branch is for a control without a layout, as other layout kinds have failed
    // in the planner.
    QLayout* top = layout();
    if (auto* form = qobject_cast<QFormLayout*>(top))
        form->addRow(d->scroll);
    else if (auto* box = qobject_cast<QBoxLayout*>(top))
        box->addWidget(d->scroll);
    else {
        top = new QVBoxLayout(this);
        top->addWidget(d->scroll);
    }
    top->setContentsMargins(0, 0, 0, 0);
    d->scroll->show();   // at once, also when adopted while the control shows

    // Set before the relayout, so that a call made during it which asks for adoption returns at
    // once and does not start a second one.
    d->adopted = true;
    d->relayout();
    // from now on the node, not the editor itself, keeps what code hid
    for (const auto& n : d->nodes)
        if (n->m_kind == NodeKind::Item && !n->m_visible && n->m_widget)
            n->m_widget->show();
}

} // namespace layout
