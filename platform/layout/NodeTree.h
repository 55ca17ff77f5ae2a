#pragma once
// A tree of the customization form (the visible tree or the available list). It
// shows nodes by name; a drop from either tree of the same form is turned into a
// move of the layout control, never into a change of the tree itself (the form
// rebuilds both trees after every move).
#include <QTreeWidget>

namespace layout {

class NodeTree : public QTreeWidget {
    Q_OBJECT
public:
    // where a dropped node goes relative to the node it was dropped on
    enum DropPlace { Before, After, Into, AtEnd };
    static constexpr int NameRole = Qt::UserRole + 1;   // the node's name
    static constexpr int GroupRole = Qt::UserRole + 2;  // the node is a group

    explicit NodeTree(QWidget* parent = nullptr);
    QString nodeName(const QTreeWidgetItem* item) const;

Q_SIGNALS:
    // a node (by name) dropped on target (empty: the free space of the tree)
    void nodeDropped(const QString& node, const QString& target, int place);
    void deletePressed();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool acceptsFrom(const QObject* source) const;
};

} // namespace layout
