// The layout control: its node store, the tree operations and the registry
// storage. Adoption, realisation and the stored format have files of their own.
#include "LayoutControl.h"
#include "CustomizationForm.h"
#include "LayoutControl_p.h"
#include "registry/Registry.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>

namespace layout {

namespace {
QString trL(const char* text) { return detail::tr(text); }

// freshName appends a number to these stems without checking the result against isValidName, so a
// stem has to be a plain ASCII identifier itself. The return after the switch covers a value that
// no case lists.
const char* namePrefix(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Group: return "LayoutGroup";
    case NodeKind::Label: return "LayoutLabel";
    case NodeKind::Line: return "LayoutSeparator";
    case NodeKind::Space: return "LayoutEmptySpace";
    case NodeKind::Splitter: return "LayoutSplitter";
    case NodeKind::Item: return "LayoutItem";
    }
    return "LayoutNode";
}
} // namespace

// ---------------------------------------------------------------- store

bool LayoutControlPrivate::isValidName(const QString& name)
{
    // One ASCII letter or underscore, then up to 127 more letters, digits or underscores:
    // "Group_1" matches, while "1Group", "a-b" and an empty name do not. The pattern is static, so
    // it is built once for all calls.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return identifier.match(name).hasMatch();
}

// Throws instead of returning a result. Call it before makeNode, which checks neither the form of
// a name nor whether it is taken.
void LayoutControlPrivate::requireFreeName(const QString& name) const
{
    if (!isValidName(name))
        throw LayoutError(trL("Недопустимое имя элемента разметки «%1».").arg(name));
    if (byName.contains(name))
        throw LayoutError(trL("Элемент разметки «%1» уже есть.").arg(name));
}

// The store owns the node through nodes, while byName and the tree hold plain pointers to it; the
// node's address stays the same when nodes grows. A new node has no parent until the caller
// attaches it.
template <typename T>
T* LayoutControlPrivate::makeNode(const QString& name)
{
    std::unique_ptr<T> node(new T(q, name));
    T* raw = node.get();
    nodes.push_back(std::move(node));
    // The root and the available list are made with an empty name and stay out of byName, so they
    // cannot be looked up by name.
    if (!name.isEmpty())
        byName.insert(name, raw);
    return raw;
}
template LayoutItem* LayoutControlPrivate::makeNode<LayoutItem>(const QString&);
template LayoutGroup* LayoutControlPrivate::makeNode<LayoutGroup>(const QString&);

namespace {
// decorations have no class of their own
class Decoration : public LayoutNode {
public:
    Decoration(LayoutControl* control, NodeKind kind, const QString& name) : LayoutNode(control, kind, name) {}
};
} // namespace

// For callers that know the kind only at run time. The name must be unused: inserting a taken one
// would replace the pointer byName holds for the older node.
LayoutNode* LayoutControlPrivate::makeNode(NodeKind kind, const QString& name)
{
    switch (kind) {
    case NodeKind::Group: return makeNode<LayoutGroup>(name);
    case NodeKind::Item: return makeNode<LayoutItem>(name);
    default: break;
    }
    auto node = std::make_unique<Decoration>(q, kind, name);
    LayoutNode* raw = node.get();
    nodes.push_back(std::move(node));
    byName.insert(name, raw);
    return raw;
}

QString LayoutControlPrivate::freshName(NodeKind kind) const
{
    const QString prefix = QLatin1String(namePrefix(kind));
    // Takes the lowest free number, so gaps are filled: with LayoutLabel1 and LayoutLabel3
    // present, the next label is LayoutLabel2.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!byName.contains(name))
            return name;
    }
}

// Frees the node, so the caller's pointer is invalid afterwards. The children must leave first, or
// they would keep a parent pointer to freed memory. Nothing is marked as changed or laid out here;
// callers do that.
void LayoutControlPrivate::destroyNode(LayoutNode* node)
{
    // attach removes the first child from this list, which is what ends the loop. The children
    // land at the end of the available list in their old order, each with its own subtree.
    if (LayoutGroup* group = node->asGroup())
        while (!group->m_children.isEmpty())
            attach(group->m_children.first(), available);
    detach(node);
    byName.remove(node->m_name);
    // a decoration made by a customization or a restore takes its widget with it
    if (node->m_origin == LayoutNode::Origin::Created && node->m_widget)
        delete node->m_widget.data();
    for (auto it = nodes.begin(); it != nodes.end(); ++it)
        if (it->get() == node) {
            nodes.erase(it);
            break;
        }
}

// ---------------------------------------------------------------- tree

void LayoutControlPrivate::detach(LayoutNode* node)
{
    if (node->m_parent)
        node->m_parent->m_children.removeOne(node);
    node->m_parent = nullptr;
}

// Leaving the old parent first keeps a node in one child list at a time, also when it moves within
// the same group. There is no check for cycles here: moveNode makes it with contains before
// calling.
void LayoutControlPrivate::attach(LayoutNode* node, LayoutGroup* parent, int index)
{
    detach(node);
    QList<LayoutNode*>& list = parent->m_children;
    // The range is that of the list after the node has left it. Anything outside means the end:
    // with three children left, -1 and 7 both become 3.
    if (index < 0 || index > list.size())
        index = int(list.size());
    list.insert(index, node);
    node->m_parent = parent;
}

// Climbs from node to the top, starting with node itself, so a node counts as containing itself.
// moveNode relies on that to refuse a group as its own target.
bool LayoutControlPrivate::contains(const LayoutNode* ancestor, const LayoutNode* node)
{
    for (const LayoutNode* n = node; n; n = n->m_parent)
        if (n == ancestor)
            return true;
    return false;
}

// Visits a group's child before that child's own children. The loop runs over the live list, so a
// visitor must not move or destroy nodes; removeItemsWithoutControl collects them first for this
// reason.
void LayoutControlPrivate::walk(LayoutGroup* group, const std::function<void(LayoutNode*)>& visit) const
{
    for (LayoutNode* child : group->m_children) {
        visit(child);
        if (LayoutGroup* g = child->asGroup())
            walk(g, visit);
    }
}

// ---------------------------------------------------------------- LayoutControl

LayoutControl::LayoutControl(QWidget* parent)
    : QWidget(parent), d(std::make_unique<LayoutControlPrivate>(this))
{
    d->root = d->makeNode<LayoutGroup>(QString());
    d->root->m_captionVisible = false;
    // The available list is an ordinary group outside the root's tree, so attach and walk treat it
    // like any other parent.
    d->available = d->makeNode<LayoutGroup>(QString());
}

LayoutControl::~LayoutControl()
{
    // the form is a window of its own over the card: it goes with its control
    delete d->form.data();
}

bool LayoutControl::isAdopted() const { return d->adopted; }

QString LayoutControl::formName() const
{
    if (!d->formName.isEmpty())
        return d->formName;
    // Worked out at each call, because window() depends on where the control sits at that moment.
    // For "cards::ClientForm" the last "::" is at 5, and mid(7) gives "ClientForm".
    QString name = QString::fromLatin1(window()->metaObject()->className());
    const int colon = int(name.lastIndexOf(QLatin1String("::")));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

void LayoutControl::setFormName(const QString& name) { d->formName = name; }

LayoutGroup* LayoutControl::root()
{
    d->ensureAdopted();
    return d->root;
}

QList<LayoutNode*> LayoutControl::topLevelNodes()
{
    d->ensureAdopted();
    return d->root->m_children + d->available->m_children;
}

QList<LayoutNode*> LayoutControl::availableNodes()
{
    d->ensureAdopted();
    return d->available->m_children;
}

QList<LayoutNode*> LayoutControl::allNodes()
{
    d->ensureAdopted();
    QList<LayoutNode*> out;
    // walk starts with the children, so neither the root nor the available list's own group gets
    // into the result.
    d->walk(d->root, [&out](LayoutNode* n) { out << n; });
    d->walk(d->available, [&out](LayoutNode* n) { out << n; });
    return out;
}

LayoutNode* LayoutControl::node(const QString& name)
{
    d->ensureAdopted();
    return d->byName.value(name);
}

LayoutItem* LayoutControl::item(const QString& name)
{
    LayoutNode* n = node(name);
    return n ? n->asItem() : nullptr;
}

LayoutGroup* LayoutControl::group(const QString& name)
{
    LayoutNode* n = node(name);
    return n ? n->asGroup() : nullptr;
}

LayoutGroup* LayoutControl::addAvailableGroup(const QString& name, const QString& caption)
{
    d->ensureAdopted();
    d->requireFreeName(name);
    auto* group = d->makeNode<LayoutGroup>(name);
    group->m_baseCaption = caption;
    LayoutControlPrivate::attach(group, d->available);
    // The layout differs now, but what is shown does not: touched(false) leads to layoutChanged
    // without asking for a relayout.
    d->changed = true;
    d->touched(false);
    return group;
}

LayoutNode* LayoutControl::createNode(NodeKind kind)
{
    d->ensureAdopted();
    // An item stands for a designed widget, and there is none to give it here; items come from
    // adoption.
    if (kind == NodeKind::Item)
        throw LayoutError(trL("Элемент с редактором нельзя создать в разметке."));
    LayoutNode* node = d->makeNode(kind, d->freshName(kind));
    node->m_origin = LayoutNode::Origin::Created;
    switch (kind) {
    case NodeKind::Group: node->m_baseCaption = trL("Новая группа"); break;
    case NodeKind::Label: node->m_baseCaption = trL("Метка"); break;
    default: node->m_captionVisible = false; break;
    }
    d->prepareDecoration(node);
    LayoutControlPrivate::attach(node, d->available);
    d->changed = true;
    d->touched(false);
    return node;
}

void LayoutControl::moveNode(LayoutNode* node, LayoutGroup* parent, int index)
{
    d->ensureAdopted();
    // Nodes of another control are refused, as their store and their tree belong to that control.
    if (!node || node->m_control != this || node == d->root || node == d->available)
        throw LayoutError(trL("Этот элемент разметки нельзя переместить."));
    LayoutGroup* target = parent ? parent : d->available;
    if (target->m_control != this || LayoutControlPrivate::contains(node, target))
        throw LayoutError(trL("Группу нельзя поместить в саму себя."));
    // an index counted before the node left its place moves with it
    if (node->m_parent == target && index > node->index())
        --index;
    // In A, B, C, moving A before C is asked for as index 2. A sits at 0, so 2 becomes 1, and with
    // A taken out the result is B, A, C.
    LayoutControlPrivate::attach(node, target, index);
    d->changed = true;
    d->touched(true);
}

void LayoutControl::deleteNode(LayoutNode* node)
{
    d->ensureAdopted();
    if (!node || node->m_control != this || node == d->root || node == d->available)
        return;
    beginUpdate();
    // Created nodes and items that have lost their widget can be destroyed; the others are only
    // parked, so the form's widgets keep their nodes.
    const bool made = node->m_origin == LayoutNode::Origin::Created
        || (node->kind() == NodeKind::Item && !node->m_widget);
    if (made) {
        d->destroyNode(node);
    } else {
        if (LayoutGroup* group = node->asGroup())
            while (!group->m_children.isEmpty())
                LayoutControlPrivate::attach(group->m_children.first(), d->available);
        LayoutControlPrivate::attach(node, d->available);
    }
    // Both flags are set by hand because endUpdate passes dirty on to touched, and an enclosing
    // batch must still find them when it ends.
    d->changed = true;
    d->dirty = true;
    endUpdate();
}

int LayoutControl::removeItemsWithoutControl()
{
    d->ensureAdopted();
    QList<LayoutNode*> empty;
    for (LayoutNode* n : allNodes())
        if (n->kind() == NodeKind::Item && !n->m_widget)
            empty << n;
    if (empty.isEmpty())
        return 0;
    beginUpdate();
    for (LayoutNode* n : empty)
        d->destroyNode(n);
    d->dirty = true;
    d->changed = true;
    endUpdate();
    return int(empty.size());
}

void LayoutControl::beginUpdate() { ++d->updateCount; }

void LayoutControl::endUpdate()
{
    // In nested batches only the outermost end flushes: a count of 2 drops to 1 and nothing
    // happens, then 1 drops to 0 and touched runs. A call without a matching begin is ignored.
    if (d->updateCount > 0 && --d->updateCount == 0)
        d->touched(d->dirty);
}

// Changes end here: structural ones ask for a relayout, and inside a batch both flags simply wait.
// The relayout comes before the signal, so listeners see the new arrangement.
void LayoutControlPrivate::touched(bool structural)
{
    if (structural)
        dirty = true;
    if (updateCount > 0)
        return;
    if (dirty)
        relayout();
    if (changed) {
        // Cleared before the signal, so that a handler which calls back into the control does not
        // send the same change again.
        changed = false;
        Q_EMIT q->layoutChanged();
    }
}

// ---------------------------------------------------------------- registry

void LayoutControl::saveToRegistry(const QString& key, const QString& valueName)
{
    // Taken before the key is opened, so a failure while saving the layout leaves the registry
    // untouched.
    const QByteArray stream = saveLayout();
    reg::Registry registry(reg::Root::CurrentUser);
    if (!registry.openKey(key, true))
        throw reg::RegistryError(key);
    registry.writeBinary(valueName, stream);
    registry.closeKey();
}

bool LayoutControl::restoreFromRegistry(const QString& key, const QString& valueName)
{
    // Lives outside the block so that the registry object is gone before restoreLayout runs, which
    // may throw.
    QByteArray stream;
    {
        reg::Registry registry(reg::Root::CurrentUser);
        if (!registry.openKey(key, false) || !registry.valueExists(valueName))
            return false;
        stream = registry.readBinary(valueName);
    }
    restoreLayout(stream);
    return true;
}

// ---------------------------------------------------------------- customization

void LayoutControl::startCustomization()
{
    d->ensureAdopted();
    if (!d->form) {
        d->form = new CustomizationForm(this);
        connect(d->form, &CustomizationForm::closed, this, &LayoutControl::stopCustomization);
    }
    // A second start while customizing sends no signal; it just refreshes the form and shows it
    // again.
    if (!d->customizing) {
        d->customizing = true;
        Q_EMIT OnCustomization(true);
    }
    d->form->refresh();
    d->form->showOver(window());
}

void LayoutControl::stopCustomization()
{
    if (!d->customizing)
        return;
    // Cleared before hiding, so if hiding the form leads back here through closed, the second call
    // returns at once and the signal goes out once.
    d->customizing = false;
    if (d->form)
        d->form->hide();
    Q_EMIT OnCustomization(false);
}

bool LayoutControl::isCustomizing() const { return d->customizing; }

CustomizationForm* LayoutControl::customizationForm() const { return d->form; }

void LayoutControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (d->adopted)
        return;
    // An exception must not leave a Qt event handler. After a failure adopted stays false, so the
    // next show tries again.
    try {
        adopt();
    } catch (const LayoutError& e) {
        // the designed widgets stay as they were; the first call that needs the tree
        // reports the same failure to its caller
        qCritical("%s", qUtf8Printable(e.message()));
    }
}

} // namespace layout
