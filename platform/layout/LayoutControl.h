#pragma once
// A layout control: a widget that lays out a card's editors as a tree of groups and
// items which an administrator can rearrange (customization) and which can be
// stored and restored as a whole.
//
// In a form's .ui the control is a promoted QWidget; what is designed inside it is
// adopted once (on first use or first show) from a fixed vocabulary:
// - box and form layouts: the control's own layout gives the root group; a nested
//   layout is a caption-less group named by the layout; a form layout's row label
//   is the caption of the row's item;
// - group boxes (captioned groups), tab widgets (tabbed groups, one group per page),
//   splitters (a caption-less group with a splitter between its widgets);
// - a plain widget holding a layout with the property layoutRole = "group" (a
//   caption-less group);
// - lines (horizontal or vertical QFrame lines), labels (QLabel), spacers;
// - any other widget is an item whose control it is, named by its objectName; a
//   widget with layoutRole = "control" is an item even when it holds others (a group
//   box of radio buttons);
// - layoutRole = "available" on any of these puts it in the available list at start.
// Anything else (a grid layout, a scroll area, a stacked widget, a container without
// layoutRole, a widget outside the layouts, a missing or repeated name) fails the
// adoption with a LayoutError naming the widget; a failed adoption changes nothing.
//
// Restores move the same widgets: editors keep their values, bindings and signals.
// Visibility, enabled state and the captions code gives are run-time state of the
// nodes: no stored layout carries them and no restore changes them. Card code sets
// them on the nodes (item(name)->setVisible(false)); a widget that code hid before
// the adoption gives its node that state.
#include "LayoutNode.h"
#include "LayoutTypes.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

namespace layout {

class CustomizationForm;
struct LayoutControlPrivate;

class LayoutControl : public QWidget {
    Q_OBJECT
public:
    // the designed widgets' role property and its values
    static constexpr const char* RoleProperty = "layoutRole";
    static constexpr const char* RoleGroup = "group";
    static constexpr const char* RoleAvailable = "available";
    static constexpr const char* RoleControl = "control";
    // the stored format: UTF-8 JSON tagged with FormatTag and FormatVersion
    static constexpr const char* FormatTag = "tavrindesk-layout";
    static constexpr int FormatVersion = 1;
    // limits of a stored layout
    static constexpr int MaxStreamBytes = 1024 * 1024;
    static constexpr int MaxNodes = 5000;
    static constexpr int MaxDepth = 32;
    static constexpr int MaxCaptionLength = 1000;
    // the registry value that holds a layout under its key
    static QString registryValueName() { return QStringLiteral("Layout"); }

    explicit LayoutControl(QWidget* parent = nullptr);
    ~LayoutControl() override;

    // Takes over what is designed inside the control; done once. Throws LayoutError.
    // Every other operation adopts first.
    void adopt();
    bool isAdopted() const;

    // the form a stored layout belongs to: the class name of the control's window
    // (without namespaces) unless set
    QString formName() const;
    void setFormName(const QString& name);

    // --- the tree ---
    LayoutGroup* root();
    // the root's children, then the top-level nodes of the available list
    QList<LayoutNode*> topLevelNodes();
    QList<LayoutNode*> availableNodes();
    // every node but the root, the visible tree first, each group before its children
    QList<LayoutNode*> allNodes();
    LayoutNode* node(const QString& name);
    LayoutItem* item(const QString& name);
    LayoutGroup* group(const QString& name);

    // a new group in the available list (not shown until placed); throws LayoutError
    // when the name is taken or empty
    LayoutGroup* addAvailableGroup(const QString& name, const QString& caption);
    // A new group or decoration in the available list with a fresh name (what the
    // customization form's "add" commands make); items cannot be made this way.
    LayoutNode* createNode(NodeKind kind);
    // Moves a node into a group (none: the available list) before the child at index
    // (clamped; -1 = at the end). The root cannot move and a group cannot go into
    // itself; throws LayoutError.
    void moveNode(LayoutNode* node, LayoutGroup* parent, int index = -1);
    // What "delete" does: a decoration or group made by a customization goes; an item
    // without a control goes; anything the form has goes to the available list; a
    // group gives its children to the available list first.
    void deleteNode(LayoutNode* node);
    // deletes every item that holds no control; returns how many went
    int removeItemsWithoutControl();

    // batches the relayouts of many changes into one
    void beginUpdate();
    void endUpdate();

    // --- stored layouts ---
    QByteArray saveLayout();
    // Puts the nodes where the stream says. An item the form lacks is dropped alone;
    // a node of the form the stream does not name goes to the available list.
    // Throws LayoutStreamError (nothing changed) for a stream it cannot read.
    void restoreLayout(const QByteArray& stream);
    // the layout as a binary value of a current-user registry key (created when
    // missing); throws reg::RegistryError
    void saveToRegistry(const QString& key, const QString& valueName = registryValueName());
    // false when the key or value is missing; throws LayoutStreamError
    bool restoreFromRegistry(const QString& key, const QString& valueName = registryValueName());

    // --- customization ---
    // shows the customization form over the control's window, live on this control
    void startCustomization();
    void stopCustomization();
    bool isCustomizing() const;
    // the form (created by the first start); its texts are the caller's to set
    CustomizationForm* customizationForm() const;

Q_SIGNALS:
    // customization starts (true) or ends (false); sent before the form shows and
    // after it hides
    void OnCustomization(bool started);
    // the arrangement changed (a move, a restore, a rename, a new node)
    void layoutChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class LayoutNode;
    friend class LayoutItem;
    friend class LayoutGroup;
    friend struct LayoutControlPrivate;
    std::unique_ptr<LayoutControlPrivate> d;
};

} // namespace layout
