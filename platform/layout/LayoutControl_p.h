#pragma once
// Inside the layout control: the node store, the tree operations and the
// realisation of the tree as Qt widgets and layouts.
#include "LayoutControl.h"
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class QBoxLayout;

namespace layout {

class CustomizationForm;

struct LayoutControlPrivate {
    explicit LayoutControlPrivate(LayoutControl* control) : q(control) {}

    LayoutControl* q;
    bool adopted = false;
    QString formName;

    std::vector<std::unique_ptr<LayoutNode>> nodes;   // every node, the two holders included
    QHash<QString, LayoutNode*> byName;
    LayoutGroup* root = nullptr;
    LayoutGroup* available = nullptr;                 // holder of the available list (no name)

    // the realisation: a scroll area holding the root's frame; unplaced widgets wait
    // in the attic (a hidden child), and so do the designed containers once adopted
    QWidget* attic = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QPointer<QWidget> rootFrame;

    int updateCount = 0;
    bool dirty = false;
    bool changed = false;                             // layoutChanged due at endUpdate

    QPointer<CustomizationForm> form;
    bool customizing = false;

    // --- store ---
    void ensureAdopted() { if (!adopted) q->adopt(); }
    static bool isValidName(const QString& name);
    void requireFreeName(const QString& name) const;
    template <typename T> T* makeNode(const QString& name);
    LayoutNode* makeNode(NodeKind kind, const QString& name);
    QString freshName(NodeKind kind) const;
    void destroyNode(LayoutNode* node);              // unlinked from every list and freed
    // the widget of a created label or line (it waits in the attic)
    void prepareDecoration(LayoutNode* node);

    // --- tree ---
    static void detach(LayoutNode* node);
    static void attach(LayoutNode* node, LayoutGroup* parent, int index = -1);
    static bool contains(const LayoutNode* ancestor, const LayoutNode* node);
    void walk(LayoutGroup* group, const std::function<void(LayoutNode*)>& visit) const;

    // --- realisation ---
    void touched(bool structural);                   // relayout now or at endUpdate
    void relayout();
    void parkWidgets();
    QWidget* buildNode(LayoutNode* node, LayoutGroup* parent, QWidget* host);
    QWidget* buildGroup(LayoutGroup* group, QWidget* host, bool framed);
    void fillBox(LayoutGroup* group, const QList<LayoutNode*>& nodes, QBoxLayout* box, QWidget* host);
    QWidget* buildItem(LayoutItem* item, QWidget* host);
    void alignCaptions(LayoutGroup* group);
    void applyState(LayoutNode* node);
    void refreshCaption(LayoutNode* node);
    void refreshState(LayoutNode* node);
};

} // namespace layout
