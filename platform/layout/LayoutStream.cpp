// The stored format of a layout control: UTF-8 JSON
//   {"format": "tavrindesk-layout", "version": 1, "form": <form class>,
//    "control": <control name>, "root": {"direction": ..., "children": [...]},
//    "available": [...]}
// Each node: {"kind": "group"|"item"|"label"|"line"|"space"|"splitter", "name": ...},
// with "caption" only when the user renamed it, and per kind "captionVisible",
// "captionPosition" ("left"/"top"), "captionAlignment" ("left"/"center"/"right"),
// "direction" ("vertical"/"horizontal"/"tabbed") and "children". Keys come out
// sorted, so the same arrangement always gives the same bytes. Visibility and
// enabled state are never stored.
#include "LayoutControl_p.h"
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <optional>

namespace layout {

namespace {

QString trL(const char* text) { return detail::tr(text); }

// Reader::node recognises a stored kind by comparing it with the result of this function, so
// writing and reading share one spelling. A new kind needs a case here and an entry in the list in
// Reader::node, or saved streams that contain it are refused.
const char* kindName(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Group: return "group";
    case NodeKind::Item: return "item";
    case NodeKind::Label: return "label";
    case NodeKind::Line: return "line";
    case NodeKind::Space: return "space";
    case NodeKind::Splitter: return "splitter";
    }
    return "";
}

// Reader::direction spells out the same three words itself, so a change here has to be made there
// too.
const char* directionName(GroupDirection d)
{
    switch (d) {
    case GroupDirection::Horizontal: return "horizontal";
    case GroupDirection::Tabbed: return "tabbed";
    case GroupDirection::Vertical: break;
    }
    return "vertical";
}

// Tests single bits rather than equality, so vertical flags do no harm: AlignRight | AlignVCenter
// gives "right". A value with neither bit set gives "left", which is also the reader's default.
const char* alignmentName(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return "right";
    if (a & Qt::AlignHCenter)
        return "center";
    return "left";
}

// ---------------------------------------------------------------- writing

QJsonObject writeNode(LayoutNode* node)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), QLatin1String(kindName(node->kind())));
    o.insert(QStringLiteral("name"), node->name());
    // The key is left out for a node that was not renamed. The reader turns a missing key into
    // "not renamed", so a caption the user has set to empty text stays distinct from no caption.
    if (node->captionRenamed())
        o.insert(QStringLiteral("caption"), node->caption());
    // Only items and groups get further keys; a label, line, space or splitter ends with its kind,
    // name and possible caption.
    if (LayoutItem* item = node->asItem()) {
        o.insert(QStringLiteral("captionVisible"), item->captionVisible());
        o.insert(QStringLiteral("captionPosition"),
                 QLatin1String(item->captionPosition() == CaptionPosition::Top ? "top" : "left"));
        o.insert(QStringLiteral("captionAlignment"), QLatin1String(alignmentName(item->captionAlignment())));
    } else if (LayoutGroup* group = node->asGroup()) {
        o.insert(QStringLiteral("captionVisible"), group->captionVisible());
        o.insert(QStringLiteral("direction"), QLatin1String(directionName(group->direction())));
        // Array order is the order of the children; restoreLayout places them in the same order.
        // The array is filled before it goes into the object, because insert() takes a copy.
        QJsonArray children;
        for (LayoutNode* child : group->children())
            children.append(writeNode(child));
        o.insert(QStringLiteral("children"), children);
    }
    return o;
}

// ---------------------------------------------------------------- reading

struct StoredNode {
    // Plain values without links to live nodes. The reader fills them for the whole stream before
    // restoreLayout touches the tree.
    NodeKind kind = NodeKind::Item;
    QString name;
    // No value means the key was missing, and a restore then clears an earlier rename; an empty
    // string is a rename to nothing.
    std::optional<QString> caption;
    // No value leaves the node's present setting alone, unlike position and alignment below, which
    // fall back to their defaults.
    std::optional<bool> captionVisible;
    CaptionPosition captionPosition = CaptionPosition::Left;
    Qt::Alignment captionAlignment = Qt::AlignLeft;
    // Filled in for groups only; the reader refuses the "children" key on other kinds.
    GroupDirection direction = GroupDirection::Vertical;
    std::vector<StoredNode> children;
};

// Holds only the contents of the two top lists. The root group and the available list have no name
// in the stream, so the control's existing ones receive these nodes.
struct StoredLayout {
    GroupDirection rootDirection = GroupDirection::Vertical;
    std::vector<StoredNode> root;
    std::vector<StoredNode> available;
};

// Parses and checks a whole stream without changing the control, throwing LayoutStreamError at the
// first fault. The seen names and the node count build up over the root and the available list
// together, so one Reader serves one stream.
class Reader {
public:
    explicit Reader(LayoutControlPrivate* d) : m_d(d) {}

    StoredLayout read(const QByteArray& stream)
    {
        // A stream of nothing but white space counts as empty too.
        if (stream.trimmed().isEmpty())
            fail(trL("Поток разметки пуст"));
        // Tested before decoding and parsing, so the size limit also bounds their work.
        if (stream.size() > LayoutControl::MaxStreamBytes)
            fail(trL("Поток разметки слишком велик (%1 байт)").arg(stream.size()));
        // The decoding is done only for its error flag; the parser below works on the bytes. A
        // zero byte is valid UTF-8 and so needs its own test. Binary data thus gets its own
        // message instead of one about damaged JSON.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(stream);
        if (utf8.hasError() || stream.contains('\0'))
            fail(trL("Поток разметки не является текстом UTF-8 (двоичная разметка не читается)"));
        Q_UNUSED(text);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(stream, &error);
        if (error.error != QJsonParseError::NoError)
            fail(trL("Поток разметки повреждён или обрезан (ошибка в позиции %1)").arg(error.offset));
        if (!doc.isObject())
            fail(trL("Поток не является разметкой формы"));
        const QJsonObject top = doc.object();
        if (top.value(QStringLiteral("format")).toString() != QLatin1String(LayoutControl::FormatTag))
            fail(trL("Поток другого формата"));
        const QJsonValue version = top.value(QStringLiteral("version"));
        // toInt() gives 0 for a number with a fraction, so 1.5 is compared with 0.0 and refused,
        // and a version stored as a string already fails isDouble(). Whole numbers go on to the
        // range checks below.
        if (!version.isDouble() || version.toDouble() != double(version.toInt()))
            fail(trL("В потоке разметки не указана версия формата"));
        if (version.toInt() > LayoutControl::FormatVersion)
            fail(trL("Разметка записана более новой версией программы (версия формата %1)").arg(version.toInt()));
        if (version.toInt() < 1)
            fail(trL("Неизвестная версия формата разметки %1").arg(version.toInt()));
        const QString form = top.value(QStringLiteral("form")).toString();
        // Nodes are matched by name alone, so a layout is accepted only by the form and the
        // control it was saved from.
        if (form != m_d->q->formName())
            fail(trL("Разметка другой формы («%1»)").arg(form));
        const QString control = top.value(QStringLiteral("control")).toString();
        if (control != m_d->q->objectName())
            fail(trL("Разметка другого элемента разметки («%1»)").arg(control));

        StoredLayout out;
        const QJsonValue root = top.value(QStringLiteral("root"));
        // The root must be there, while a missing "available" key simply gives an empty list.
        if (!root.isObject())
            fail(trL("В потоке разметки нет корневой группы"));
        out.rootDirection = direction(root.toObject(), trL("корневой группы"));
        out.root = children(root.toObject().value(QStringLiteral("children")), 1, trL("корневой группы"));
        // Continues with the names and the count of the root, so a name found in both lists is
        // refused as a duplicate.
        out.available = children(top.value(QStringLiteral("available")), 1, trL("списка доступных"));
        return out;
    }

private:
    LayoutControlPrivate* m_d;
    QSet<QString> m_names;
    int m_count = 0;

    // [[noreturn]] lets direction() end in a call of fail() without a return value after it.
    [[noreturn]] static void fail(const QString& reason) { throw LayoutStreamError(reason); }

    // A missing key means vertical. A value of another type, such as a number, equals none of the
    // words and fails like an unknown word; owner only completes the message.
    GroupDirection direction(const QJsonObject& o, const QString& owner)
    {
        const QJsonValue v = o.value(QStringLiteral("direction"));
        if (v.isUndefined() || v == QLatin1String("vertical"))
            return GroupDirection::Vertical;
        if (v == QLatin1String("horizontal"))
            return GroupDirection::Horizontal;
        if (v == QLatin1String("tabbed"))
            return GroupDirection::Tabbed;
        fail(trL("Недопустимое направление %1").arg(owner));
    }

    // Calls node() for each entry, which calls back here for a group with depth + 1: the two top
    // lists have depth 1, the children of a group in them depth 2. The depth is checked before the
    // entries are read, which bounds the recursion.
    std::vector<StoredNode> children(const QJsonValue& v, int depth, const QString& owner)
    {
        std::vector<StoredNode> out;
        if (v.isUndefined())
            return out;
        if (!v.isArray())
            fail(trL("Вложенные узлы %1 не являются списком").arg(owner));
        if (depth > LayoutControl::MaxDepth)
            fail(trL("Слишком глубокая вложенность групп разметки"));
        for (const QJsonValue& child : v.toArray())
            out.push_back(node(child, depth));
        return out;
    }

    StoredNode node(const QJsonValue& v, int depth)
    {
        // Counted before any other check, so entries that are no objects count as well. Exactly
        // MaxNodes nodes pass; the next one fails.
        if (++m_count > LayoutControl::MaxNodes)
            fail(trL("В потоке разметки слишком много узлов"));
        if (!v.isObject())
            fail(trL("Узел разметки не является объектом"));
        const QJsonObject o = v.toObject();
        StoredNode n;
        const QString kind = o.value(QStringLiteral("kind")).toString();
        static const QList<NodeKind> kinds = {NodeKind::Group, NodeKind::Item, NodeKind::Label,
                                              NodeKind::Line, NodeKind::Space, NodeKind::Splitter};
        // A missing kind reads as an empty string, matches none of the six names and is refused
        // with the unknown ones.
        bool known = false;
        for (NodeKind k : kinds)
            if (kind == QLatin1String(kindName(k))) {
                n.kind = k;
                known = true;
            }
        if (!known)
            fail(trL("Неизвестный вид узла разметки «%1»").arg(kind));
        const QJsonValue name = o.value(QStringLiteral("name"));
        n.name = name.toString();
        // toString() turns a value of another type into an empty string, hence the separate
        // isString() test. The name is cut to 140 characters to keep the message readable.
        if (!name.isString() || !LayoutControlPrivate::isValidName(n.name))
            fail(trL("Недопустимое имя узла разметки «%1»").arg(n.name.left(140)));
        // restoreLayout finds nodes by name, so a second entry with the same name would place one
        // node twice.
        if (m_names.contains(n.name))
            fail(trL("Имя «%1» встречается в разметке дважды").arg(n.name));
        m_names.insert(n.name);
        // A name the control does not know is fine here. A known one must have the same kind,
        // because restoreLayout reuses the live node and applies the stored fields to it.
        if (LayoutNode* existing = m_d->byName.value(n.name); existing && existing->kind() != n.kind)
            fail(trL("Узел «%1» в форме другого вида").arg(n.name));

        const QJsonValue caption = o.value(QStringLiteral("caption"));
        // Only a missing key is skipped: an explicit null is not undefined, so it fails the type
        // check. The same holds for the three keys that follow.
        if (!caption.isUndefined()) {
            if (!caption.isString() || caption.toString().size() > LayoutControl::MaxCaptionLength)
                fail(trL("Недопустимый заголовок узла «%1»").arg(n.name));
            n.caption = caption.toString();
        }
        const QJsonValue shown = o.value(QStringLiteral("captionVisible"));
        if (!shown.isUndefined()) {
            if (!shown.isBool())
                fail(trL("Недопустимое значение captionVisible узла «%1»").arg(n.name));
            n.captionVisible = shown.toBool();
        }
        const QJsonValue position = o.value(QStringLiteral("captionPosition"));
        // Position and alignment are checked on nodes of every kind, though restoreLayout hands
        // them only to items.
        if (!position.isUndefined()) {
            if (position == QLatin1String("top"))
                n.captionPosition = CaptionPosition::Top;
            else if (position != QLatin1String("left"))
                fail(trL("Недопустимое значение captionPosition узла «%1»").arg(n.name));
        }
        const QJsonValue alignment = o.value(QStringLiteral("captionAlignment"));
        if (!alignment.isUndefined()) {
            if (alignment == QLatin1String("center"))
                n.captionAlignment = Qt::AlignHCenter;
            else if (alignment == QLatin1String("right"))
                n.captionAlignment = Qt::AlignRight;
            else if (alignment != QLatin1String("left"))
                fail(trL("Недопустимое значение captionAlignment узла «%1»").arg(n.name));
        }
        const QJsonValue kids = o.value(QStringLiteral("children"));
        // Children on any other kind are an error rather than ignored, so no stored node is lost
        // silently.
        if (n.kind == NodeKind::Group) {
            n.direction = direction(o, trL("группы «%1»").arg(n.name));
            n.children = children(kids, depth + 1, trL("группы «%1»").arg(n.name));
        } else if (!kids.isUndefined()) {
            fail(trL("У узла «%1» не может быть вложенных узлов").arg(n.name));
        }
        return n;
    }
};

} // namespace

// Builds the object that Reader::read checks, so a new key or a changed spelling concerns both.
// The root group is written by hand because only its direction and children are stored;
// writeNode() handles everything below it.
QByteArray LayoutControl::saveLayout()
{
    d->ensureAdopted();
    QJsonObject top;
    top.insert(QStringLiteral("format"), QLatin1String(FormatTag));
    top.insert(QStringLiteral("version"), FormatVersion);
    top.insert(QStringLiteral("form"), formName());
    top.insert(QStringLiteral("control"), objectName());
    QJsonObject root;
    root.insert(QStringLiteral("direction"), QLatin1String(directionName(d->root->direction())));
    QJsonArray rootChildren;
    for (LayoutNode* child : d->root->children())
        rootChildren.append(writeNode(child));
    root.insert(QStringLiteral("children"), rootChildren);
    top.insert(QStringLiteral("root"), root);
    QJsonArray available;
    for (LayoutNode* child : d->available->children())
        available.append(writeNode(child));
    top.insert(QStringLiteral("available"), available);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

// Works in two stages: the stream is read and checked in full, then the nodes are taken out of the
// tree and placed again by name. Nodes the stream does not mention are dealt with last.
void LayoutControl::restoreLayout(const QByteArray& stream)
{
    d->ensureAdopted();
    // Has to come before the first detach: an exception from here leaves the tree as it was.
    const StoredLayout stored = Reader(d.get()).read(stream);

    // from here on nothing can fail
    const QList<LayoutNode*> before = allNodes();
    // Noted before the nodes are detached, since the last step needs to know where unnamed nodes
    // used to be.
    QHash<LayoutNode*, LayoutGroup*> oldParent;
    for (LayoutNode* n : before)
        oldParent.insert(n, n->m_parent);
    // All nodes come out before any is placed, so a stream may turn nesting around: with B inside
    // A now and A inside B in the stream, attaching one by one would put a group into its own
    // child.
    for (LayoutNode* n : before)
        LayoutControlPrivate::detach(n);

    QSet<LayoutNode*> named;
    // A std::function, because the lambda calls itself for the children of a group.
    std::function<void(const std::vector<StoredNode>&, LayoutGroup*)> place =
        [&](const std::vector<StoredNode>& list, LayoutGroup* parent) {
            for (const StoredNode& s : list) {
                LayoutNode* n = d->byName.value(s.name);
                if (!n) {
                    // an item whose control the form lacks is dropped alone
                    if (s.kind == NodeKind::Item)
                        continue;
                    // The other kinds need no control of the form and can be made anew. Marking
                    // them Created lets a later restore that does not name them remove them again.
                    n = d->makeNode(s.kind, s.name);
                    n->m_origin = LayoutNode::Origin::Created;
                    if (s.kind == NodeKind::Group)
                        n->m_baseCaption = trL("Новая группа");
                    else if (s.kind == NodeKind::Label)
                        n->m_baseCaption = trL("Метка");
                    else
                        n->m_captionVisible = false;
                    d->prepareDecoration(n);
                }
                named.insert(n);
                // Read before the flag is overwritten. A label needs a refresh when it was renamed
                // before, so that the old text goes, or is renamed now; if neither holds, its
                // caption has not changed.
                const bool wasRenamed = n->m_renamed;
                n->m_renamed = s.caption.has_value();
                n->m_userCaption = s.caption.value_or(QString());
                if (s.captionVisible)
                    n->m_captionVisible = *s.captionVisible;
                if (LayoutItem* item = n->asItem()) {
                    item->m_captionPosition = s.captionPosition;
                    item->m_captionAlignment = s.captionAlignment;
                }
                if (n->kind() == NodeKind::Label && (wasRenamed || n->m_renamed))
                    d->refreshCaption(n);
                LayoutControlPrivate::attach(n, parent);
                if (LayoutGroup* group = n->asGroup()) {
                    group->m_direction = s.direction;
                    place(s.children, group);
                }
            }
        };
    // The root and the available list are reused, never created or looked up by name; only the
    // root has a stored direction.
    d->root->m_direction = stored.rootDirection;
    place(stored.root, d->root);
    place(stored.available, d->available);

    // what the stream does not name: decorations it made earlier go; the form's own
    // nodes join the available list, staying inside an unnamed group of the form
    QSet<LayoutNode*> dropped;
    // Completed before the next loop, which asks whether a node's old parent is being dropped;
    // that parent may come later in the list.
    for (LayoutNode* n : before)
        if (!named.contains(n) && n->m_origin == LayoutNode::Origin::Created)
            dropped.insert(n);
    for (LayoutNode* n : before) {
        if (named.contains(n) || dropped.contains(n))
            continue;
        LayoutGroup* parent = oldParent.value(n);
        // If an unnamed form group G held an unnamed item A, G goes to the available list and A
        // stays in G. If G is named by the stream, is being dropped, or was the root, A goes to
        // the available list by itself.
        const bool keep = parent && parent != d->root && parent != d->available && !named.contains(parent)
            && !dropped.contains(parent);
        LayoutControlPrivate::attach(n, keep ? parent : d->available);
    }
    // Destroyed last, when the form's own nodes that sat inside them have been attached elsewhere.
    for (LayoutNode* n : std::as_const(dropped))
        d->destroyNode(n);

    d->changed = true;
    d->touched(true);
}

} // namespace layout
