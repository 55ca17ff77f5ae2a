/*
 * Runs the tool window in which a user rearranges a layout: one NodeTree shows the placed nodes,
 * the other the available ones, and a row refers to its node by name. Drops, buttons, the Delete
 * key and in-place edits end in dropNode, runCommand or renameNode, which look the node up in the
 * LayoutControl and change it there. Changes of structure are followed by refresh, which rebuilds
 * both trees, so row pointers do not outlive it. While m_filling is set, row changes are not taken
 * for renames by the user.
 */
#include "CustomizationForm.h"
#include "LayoutControl.h"
#include "NodeTree.h"
#include "ui_CustomizationForm.h"
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

namespace layout {

namespace {

QString trL(const char* text) { return detail::tr(text); }

// a submenu of exclusive choices, the current one checked
template <typename T>
void addChoices(QMenu& menu, const QString& title, std::initializer_list<std::pair<const char*, T>> choices, T current,
                const std::function<void(T)>& apply)
{
    QMenu* sub = menu.addMenu(title);
    // The group is exclusive by default and belongs to the submenu, so it goes away with it.
    auto* group = new QActionGroup(sub);
    for (const auto& [text, value] : choices) {
        QAction* a = sub->addAction(trL(text));
        a->setCheckable(true);
        a->setChecked(current == value);
        group->addAction(a);
        // A structured binding cannot be captured by a lambda before C++20, so the value is first
        // copied into a plain local.
        const T v = value;
        // triggered does not fire on setChecked, so ticking the current choice above applies
        // nothing.
        QObject::connect(a, &QAction::triggered, sub, [apply, v] { apply(v); });
    }
}

} // namespace

// ================================================================ NodeTree

NodeTree::NodeTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A view removes the dragged rows itself when a drag ends as a move. With a copy the row stays
    // until the form rebuilds the trees.
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// A null item gives an empty name, which dropNode reads as a drop on free space.
QString NodeTree::nodeName(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, NameRole).toString() : QString();
}

// Accepts drags between the two trees of one window only. A drag from another program has a null
// source, the cast gives null and the drag is refused; a tree in another window is refused because
// its names belong to another form.
bool NodeTree::acceptsFrom(const QObject* source) const
{
    auto* tree = qobject_cast<const NodeTree*>(source);
    return tree && tree->window() == window();
}

void NodeTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsFrom(event->source())) {
        // The base class runs first because it may ignore the event or choose another action; the
        // two calls after it have the last word.
        QTreeWidget::dragEnterEvent(event);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void NodeTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsFrom(event->source())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);   // scrolling and the drop indicator
    event->setDropAction(Qt::CopyAction);
    // The base class ignores points where its own model takes no drop. Accepting afterwards keeps
    // the whole tree open as a target and leaves the choice of place to dropEvent.
    event->accept();
}

// Replaces the base handling completely: no row is inserted here, only the names of the two nodes
// and the place are reported.
void NodeTree::dropEvent(QDropEvent* event)
{
    auto* source = qobject_cast<NodeTree*>(event->source());
    // The test for acceptsFrom must come first: it is false for a null source, so currentItem is
    // not called on null.
    if (!acceptsFrom(source) || !source->currentItem()) {
        event->ignore();
        return;
    }
    const QString node = source->nodeName(source->currentItem());
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* target = itemAt(at);
    int place = AtEnd;
    if (target) {
        const QRect r = visualItemRect(target);
        const bool group = target->data(0, GroupRole).toBool();
        // The upper and lower quarters of a group row mean before and after, the middle means
        // into. For a row 20 high with top 100 and bottom 119, edge is 5: y from 106 to 113 goes
        // into the group, up to 105 before it, from 114 after it. On a node that is no group the
        // centre, 109, divides the row, and 109 itself counts as after.
        const int edge = std::max(2, r.height() / 4);
        if (group && at.y() > r.top() + edge && at.y() < r.bottom() - edge)
            place = Into;
        else
            place = at.y() < r.center().y() ? Before : After;
    }
    // the form moves the node and rebuilds the trees; the drag itself copies nothing
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base dropEvent is not called, so scrolling and the dragging state are ended here. This
    // comes before the signal, whose handler rebuilds the trees.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    Q_EMIT nodeDropped(node, nodeName(target), place);
}

void NodeTree::keyPressEvent(QKeyEvent* event)
{
    // While a caption is being edited, Delete belongs to the text and must not remove the node.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        Q_EMIT deletePressed();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ================================================================ CustomizationForm

CustomizationForm::CustomizationForm(LayoutControl* control)
    : QWidget(control->window(), Qt::Tool), m_control(control), ui(std::make_unique<Ui::CustomizationForm>())
{
    ui->setupUi(this);
    // Closing only hides the form, so showOver can bring the same window back with its trees and
    // position.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* menu = new QMenu(ui->AddItemButton);
    // The three arrays run in parallel, and their order is also the index into m_addActions that
    // setText and text use. A new entry must be added at the same position in all of them, and the
    // loop bound and the array size in the header must grow with it.
    const char* addTexts[] = {"Пустая область", "Метка", "Разделитель", "Сплиттер"};
    const char* addNames[] = {"AddEmptySpaceAction", "AddLabelAction", "AddSeparatorAction", "AddSplitterAction"};
    const Command addCommands[] = {AddEmptySpace, AddLabel, AddSeparator, AddSplitter};
    for (int i = 0; i < 4; ++i) {
        m_addActions[i] = menu->addAction(trL(addTexts[i]));
        m_addActions[i]->setObjectName(QLatin1String(addNames[i]));
        const Command command = addCommands[i];
        connect(m_addActions[i], &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    ui->AddItemButton->setMenu(menu);

    connect(ui->ExpandAllButton, &QToolButton::clicked, this, [this] { runCommand(ExpandAll); });
    connect(ui->CollapseAllButton, &QToolButton::clicked, this, [this] { runCommand(CollapseAll); });
    connect(ui->AddGroupButton, &QToolButton::clicked, this, [this] { runCommand(AddGroup); });
    connect(ui->DeleteButton, &QToolButton::clicked, this, [this] { runCommand(Delete); });
    connect(ui->TreeViewButton, &QToolButton::clicked, this, [this] { runCommand(TreeView); });
    connect(ui->CloseButton, &QPushButton::clicked, this, [this] { runCommand(Close); });

    for (Pane pane : {VisiblePane, AvailablePane}) {
        NodeTree* t = tree(pane);
        // The captured pane is that of the tree receiving the drop; the node itself may come from
        // the other one.
        connect(t, &NodeTree::nodeDropped, this, [this, pane](const QString& node, const QString& target, int place) {
            dropNode(node, pane, target, place);
        });
        connect(t, &NodeTree::deletePressed, this, [this] { runCommand(Delete); });
        // itemChanged fires for changes made by code as well as by the user, hence the check of
        // m_filling.
        connect(t, &QTreeWidget::itemChanged, this, [this, t](QTreeWidgetItem* row, int) {
            if (!m_filling)
                renameNode(t->nodeName(row), row->text(0));
        });
        connect(t, &QWidget::customContextMenuRequested, this, [this, t](const QPoint& at) { showNodeMenu(t, at); });
    }
    // A hidden form skips the rebuild, and showOver does not refresh by itself, so trees that
    // missed a change catch up at the next refresh.
    connect(control, &LayoutControl::layoutChanged, this, [this] {
        if (isVisible())
            refresh();
    });
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
CustomizationForm::~CustomizationForm() = default;

NodeTree* CustomizationForm::tree(Pane pane) const
{
    return pane == VisiblePane ? ui->VisibleTree : ui->AvailableTree;
}

void CustomizationForm::setText(Command command, const QString& text)
{
    switch (command) {
    case ExpandAll: ui->ExpandAllButton->setText(text); break;
    case CollapseAll: ui->CollapseAllButton->setText(text); break;
    case AddGroup: ui->AddGroupButton->setText(text); break;
    case AddItem: ui->AddItemButton->setText(text); break;
    case AddEmptySpace: m_addActions[0]->setText(text); break;
    case AddLabel: m_addActions[1]->setText(text); break;
    case AddSeparator: m_addActions[2]->setText(text); break;
    case AddSplitter: m_addActions[3]->setText(text); break;
    case Delete: ui->DeleteButton->setText(text); break;
    case TreeView: ui->TreeViewButton->setText(text); break;
    case Close: ui->CloseButton->setText(text); break;
    }
}

QString CustomizationForm::text(Command command) const
{
    switch (command) {
    case ExpandAll: return ui->ExpandAllButton->text();
    case CollapseAll: return ui->CollapseAllButton->text();
    case AddGroup: return ui->AddGroupButton->text();
    case AddItem: return ui->AddItemButton->text();
    case AddEmptySpace: return m_addActions[0]->text();
    case AddLabel: return m_addActions[1]->text();
    case AddSeparator: return m_addActions[2]->text();
    case AddSplitter: return m_addActions[3]->text();
    case Delete: return ui->DeleteButton->text();
    case TreeView: return ui->TreeViewButton->text();
    case Close: return ui->CloseButton->text();
    }
    // Reached only by a value outside the enum.
    return {};
}

void CustomizationForm::setPaneCaption(Pane pane, const QString& text)
{
    (pane == VisiblePane ? ui->VisibleGroup : ui->AvailableGroup)->setTitle(text);
}

QString CustomizationForm::paneCaption(Pane pane) const
{
    return (pane == VisiblePane ? ui->VisibleGroup : ui->AvailableGroup)->title();
}

// ---------------------------------------------------------------- trees

QTreeWidgetItem* CustomizationForm::makeRow(LayoutNode* node)
{
    // The row is filled before it joins a tree, so these calls emit no itemChanged. The caller
    // takes it over and hands it to a parent row or the tree.
    auto* row = new QTreeWidgetItem;
    row->setText(0, node->displayText());
    row->setData(0, NodeTree::NameRole, node->name());
    const bool group = node->kind() == NodeKind::Group;
    row->setData(0, NodeTree::GroupRole, group);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (group)
        flags |= Qt::ItemIsDropEnabled;
    // Only nodes with a caption of their own can be edited: groups, items and labels. showNodeMenu
    // reads the same flag to decide whether to offer renaming.
    if (group || node->kind() == NodeKind::Item || node->kind() == NodeKind::Label)
        flags |= Qt::ItemIsEditable;
    row->setFlags(flags);
    // A node that is placed but not shown at the moment is greyed; available nodes keep the normal
    // colour.
    if (!node->isShown() && node->isPlaced())
        row->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
    return row;
}

void CustomizationForm::fill(NodeTree* t, const QList<LayoutNode*>& nodes, bool flat)
{
    // A std::function, because the lambda has to call itself for nested groups.
    std::function<void(QTreeWidgetItem*, const QList<LayoutNode*>&)> add = [&](QTreeWidgetItem* parent,
                                                                                const QList<LayoutNode*>& list) {
        for (LayoutNode* node : list) {
            // what code or rights hid stays out of reach
            if (!node->visible())
                continue;
            QTreeWidgetItem* row = makeRow(node);
            if (parent && !flat)
                parent->addChild(row);
            else
                t->addTopLevelItem(row);
            // For a group G holding A and B, the tree form gives G with A and B below it, while
            // the flat form gives three top-level rows: G, A, B.
            if (LayoutGroup* group = node->asGroup())
                add(flat ? nullptr : row, group->children());
        }
    };
    t->clear();
    add(nullptr, nodes);
    t->expandAll();
}

void CustomizationForm::refresh()
{
    // The name is kept rather than the row, because fill destroys all rows.
    const QString current = focusedNode() ? focusedNode()->name() : QString();
    m_filling = true;
    fill(ui->VisibleTree, m_control->root()->children(), false);
    // Only the available list can be flat; the visible tree keeps its nesting.
    fill(ui->AvailableTree, m_control->availableNodes(), !m_treeView);
    m_filling = false;
    // This also gives keyboard focus to the tree that holds the node.
    if (!current.isEmpty())
        setCurrentNode(current);
}

LayoutNode* CustomizationForm::currentNode(Pane pane) const
{
    NodeTree* t = tree(pane);
    return t->currentItem() ? m_control->node(t->nodeName(t->currentItem())) : nullptr;
}

// Picks the node a command acts on. The available tree wins when it has both the focus and a
// current row; otherwise the visible tree's row is taken, for instance when a click on a button
// has moved the focus out of both trees. If the preferred tree has no current row, the other one
// is used.
LayoutNode* CustomizationForm::focusedNode() const
{
    if (ui->AvailableTree->hasFocus() && currentNode(AvailablePane))
        return currentNode(AvailablePane);
    if (LayoutNode* node = currentNode(VisiblePane); node && !ui->AvailableTree->hasFocus())
        return node;
    return currentNode(AvailablePane) ? currentNode(AvailablePane) : currentNode(VisiblePane);
}

void CustomizationForm::setCurrentNode(const QString& name)
{
    LayoutNode* node = m_control->node(name);
    // An unknown name, such as that of a node just deleted, leaves both trees as they are.
    if (!node)
        return;
    NodeTree* t = node->isPlaced() ? ui->VisibleTree : ui->AvailableTree;
    NodeTree* other = t == ui->VisibleTree ? ui->AvailableTree : ui->VisibleTree;
    // Clearing the other tree leaves one current row in the form, so focusedNode has no two
    // candidates to choose from.
    other->setCurrentItem(nullptr);
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if (t->nodeName(*it) == name) {
            t->setCurrentItem(*it);
            t->scrollToItem(*it);
            break;
        }
    t->setFocus();
}

// ---------------------------------------------------------------- commands

void CustomizationForm::runCommand(Command command)
{
    // Commands run from Qt slots, and an exception must not pass through Qt's event handling, so
    // refusals by the control end here.
    try {
        switch (command) {
        case ExpandAll:
            ui->VisibleTree->expandAll();
            ui->AvailableTree->expandAll();
            break;
        case CollapseAll:
            ui->VisibleTree->collapseAll();
            ui->AvailableTree->collapseAll();
            break;
        case AddGroup:
        case AddEmptySpace:
        case AddLabel:
        case AddSeparator:
        case AddSplitter: {
            const NodeKind kind = command == AddGroup ? NodeKind::Group
                : command == AddEmptySpace           ? NodeKind::Space
                : command == AddLabel                ? NodeKind::Label
                : command == AddSeparator            ? NodeKind::Line
                                                     : NodeKind::Splitter;
            LayoutNode* node = m_control->createNode(kind);
            // The new node needs a row before it can be made current, so the rebuild comes first.
            refresh();
            setCurrentNode(node->name());
            break;
        }
        case AddItem:
            // The entries of this menu come back to runCommand with their own commands.
            ui->AddItemButton->showMenu();
            break;
        case Delete:
            if (LayoutNode* node = focusedNode()) {
                m_control->deleteNode(node);
                refresh();
            }
            break;
        case TreeView:
            m_treeView = !m_treeView;
            // Set from the flag, so the button also matches when the command is run from code and
            // not by a click.
            ui->TreeViewButton->setChecked(m_treeView);
            refresh();
            break;
        case Close:
            // hide() sends no close event, so closeEvent does not run and the signal has to be
            // emitted here.
            hide();
            Q_EMIT closed();
            break;
        }
    } catch (const LayoutError&) {
        // a command the tree refuses (the root, a group into itself) changes nothing
    }
}

// Turns a drop into a parent and an index for moveNode. A null parent stands for the available
// list, and index -1 means that no position was chosen.
void CustomizationForm::dropNode(const QString& name, Pane pane, const QString& targetName, int place)
{
    LayoutNode* node = m_control->node(name);
    if (!node)
        return;
    LayoutNode* target = targetName.isEmpty() ? nullptr : m_control->node(targetName);
    LayoutGroup* parent = nullptr;
    int index = -1;
    if (!target || place == NodeTree::AtEnd) {
        parent = pane == VisiblePane ? m_control->root() : nullptr;
    } else if (place == NodeTree::Into && target->kind() == NodeKind::Group) {
        parent = target->asGroup();
    } else {
        // Dropping a node beside itself changes nothing.
        if (target == node)
            return;
        // A placed target without a parent group falls back to the root. For an available target
        // at the top level the parent stays null, which keeps the moved node in the available
        // list.
        parent = target->isPlaced() ? (target->parentGroup() ? target->parentGroup() : m_control->root())
                                    : target->parentGroup();
        // The index is counted while the moved node is still in its old place: a drop after a
        // target at index 2 passes 3, a drop before it passes 2. Into on a node that is no group
        // also lands here and counts as before.
        index = target->index() + (place == NodeTree::After ? 1 : 0);
    }
    try {
        m_control->moveNode(node, parent, index);
    } catch (const LayoutError&) {
        // The control refused the move, so the trees keep their rows and selection.
        return;
    }
    refresh();
    setCurrentNode(name);
}

void CustomizationForm::renameNode(const QString& name, const QString& caption)
{
    LayoutNode* node = m_control->node(name);
    // An edit that ends with the same text is dropped here and does not touch the node.
    if (!node || caption == node->displayText())
        return;
    node->renameCaption(caption.left(LayoutControl::MaxCaptionLength));
}

void CustomizationForm::showNodeMenu(NodeTree* t, const QPoint& at)
{
    QTreeWidgetItem* row = t->itemAt(at);
    LayoutNode* node = row ? m_control->node(t->nodeName(row)) : nullptr;
    if (!node)
        return;
    // The Delete entry works through focusedNode, which goes by current rows, so the clicked row
    // has to become current first.
    t->setCurrentItem(row);
    // The handlers below hold raw row and node pointers. They are used only while exec runs, and
    // their connections end with this local menu.
    QMenu menu(this);
    if (row->flags() & Qt::ItemIsEditable)
        connect(menu.addAction(trL("Переименовать")), &QAction::triggered, t, [t, row] { t->editItem(row); });
    LayoutItem* item = node->asItem();
    LayoutGroup* group = node->asGroup();
    if (item || group) {
        QAction* shown = menu.addAction(trL("Показывать заголовок"));
        shown->setCheckable(true);
        shown->setChecked(node->captionVisible());
        // Connected after setChecked, so showing the present state does not call the setter.
        connect(shown, &QAction::toggled, this, [node](bool on) { node->setCaptionVisible(on); });
    }
    if (item) {
        // The type is spelled out because T cannot be deduced from a nested braced list or from a
        // lambda.
        addChoices<CaptionPosition>(menu, trL("Заголовок"), {{"Слева", CaptionPosition::Left}, {"Сверху", CaptionPosition::Top}},
                                    item->captionPosition(), [item](CaptionPosition v) { item->setCaptionPosition(v); });
        addChoices<Qt::Alignment>(menu, trL("Выравнивание заголовка"),
                                  {{"По левому краю", Qt::AlignLeft}, {"По центру", Qt::AlignHCenter},
                                   {"По правому краю", Qt::AlignRight}},
                                  item->captionAlignment(), [item](Qt::Alignment v) { item->setCaptionAlignment(v); });
    }
    if (group)
        addChoices<GroupDirection>(menu, trL("Расположение группы"),
                                   {{"Вертикально", GroupDirection::Vertical},
                                    {"Горизонтально", GroupDirection::Horizontal},
                                    {"Вкладками", GroupDirection::Tabbed}},
                                   group->direction(), [group](GroupDirection v) { group->setDirection(v); });
    menu.addSeparator();
    // Uses the text of the Delete button, so a caption set by the caller shows in both places.
    connect(menu.addAction(text(Delete)), &QAction::triggered, this, [this] { runCommand(Delete); });
    // The point arrives in the coordinates of the viewport, not of the tree widget.
    menu.exec(t->viewport()->mapToGlobal(at));
}

// ---------------------------------------------------------------- window

void CustomizationForm::showOver(QWidget* window)
{
    // setParent hides the widget and ties it to the new window, so the form must be placed afresh
    // and shown again below.
    if (window && parentWidget() != window) {
        setParent(window, Qt::Tool);
        m_placedOnce = false;
    }
    // Placed once per window; later calls keep the position and size the user has given it.
    if (!m_placedOnce && window) {
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // At least 520 by 420, but never larger than the available area, which has the last word.
        QSize size = sizeHint().expandedTo(QSize(520, 420)).boundedTo(area.size());
        resize(size);
        const QRect card = window->frameGeometry();
        // The right side is tried first, then the left, then the result is clamped. With a form
        // 520 wide and a screen ending at 1919, a card ending at 1000 gives x = 1008. A card from
        // 300 to 1500 would need 1508 + 520 = 2028, so the left side is tried: 300 - 520 - 8 =
        // -228, clamped to the screen's left edge.
        int x = card.right() + 8;
        if (x + size.width() > area.right())
            x = card.left() - size.width() - 8;
        // std::clamp requires that the lower bound does not exceed the upper. For a form as wide
        // as a screen from 0 to 1023 the upper bound would be 1023 - 1024 = -1, and the inner max
        // lifts it to 0.
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() - size.width()));
        const int y = std::clamp(card.top(), area.top(), std::max(area.top(), area.bottom() - size.height()));
        move(x, y);
        m_placedOnce = true;
    }
    show();
    raise();
    activateWindow();
}

// Serves the window's close box; the Close command hides the form without coming here, so each way
// of closing emits closed once.
void CustomizationForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

} // namespace layout
