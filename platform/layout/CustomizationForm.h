#pragma once
// The customization form of a layout control: a tool window over the card that
// lists the visible tree and the available list, moves nodes between them by
// drag and drop, adds groups and decorations, deletes, renames captions, shows
// or hides them, puts them left of or above their editors, aligns them, and turns
// groups vertical, horizontal or tabbed. Every change shows on the card at once.
// Editors, their bindings and fonts are out of its reach, and so are the nodes
// that code or rights hid: it does not list them.
//
// Its texts are the caller's (the handler of LayoutControl::OnCustomization sets
// them); the defaults are plain Russian names of the commands.
#include <QWidget>
#include <memory>

class QAbstractButton;
class QAction;
class QTreeWidgetItem;

namespace Ui { class CustomizationForm; }

namespace layout {

class LayoutControl;
class LayoutNode;
class NodeTree;

class CustomizationForm : public QWidget {
    Q_OBJECT
public:
    enum Command {
        ExpandAll, CollapseAll, AddGroup, AddItem, AddEmptySpace, AddLabel, AddSeparator, AddSplitter,
        Delete, TreeView, Close
    };
    enum Pane { VisiblePane, AvailablePane };

    explicit CustomizationForm(LayoutControl* control);
    ~CustomizationForm() override;

    LayoutControl* layoutControl() const { return m_control; }

    // --- texts, for the caller ---
    void setText(Command command, const QString& text);
    QString text(Command command) const;
    void setPaneCaption(Pane pane, const QString& text);
    QString paneCaption(Pane pane) const;

    // --- the trees ---
    NodeTree* tree(Pane pane) const;
    // rebuilds both trees from the control, keeping the current node
    void refresh();
    // available list as a tree (groups with their nodes) or as a flat list
    bool isTreeView() const { return m_treeView; }
    // the node of the current row of the pane's tree
    LayoutNode* currentNode(Pane pane) const;
    void setCurrentNode(const QString& name);

    // --- commands (what the buttons, menus and drops run) ---
    void runCommand(Command command);
    // moves the named node as a drop on target (none: the free space of the pane)
    void dropNode(const QString& node, Pane pane, const QString& target, int place);
    void renameNode(const QString& node, const QString& caption);

    // shows the form over the window, beside it and inside the screen's available area
    void showOver(QWidget* window);

Q_SIGNALS:
    // the user closed the form (its "close" command or its close box)
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fill(NodeTree* tree, const QList<LayoutNode*>& nodes, bool flat);
    QTreeWidgetItem* makeRow(LayoutNode* node);
    void showNodeMenu(NodeTree* tree, const QPoint& at);
    LayoutNode* focusedNode() const;

    LayoutControl* m_control;
    std::unique_ptr<Ui::CustomizationForm> ui;
    QAction* m_addActions[4] = {};
    bool m_treeView = true;
    bool m_filling = false;
    bool m_placedOnce = false;
};

} // namespace layout
