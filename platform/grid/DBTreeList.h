#pragma once
// A tree over the rows of a dataset: each row is a node, placed under the row whose
// key its parent field names (a parent that names no row, such as -1 or 0, puts it at
// the top). One column shows a field and may be edited in place (the row is put into
// edit state, never posted); a boolean field may be shown beside it as a check box
// column; the footer counts the nodes. The focused node and the dataset's current row
// follow each other.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace ado { class DataSet; }

namespace grid {

class DBTreeList : public QWidget {
    Q_OBJECT
public:
    explicit DBTreeList(QWidget* parent = nullptr);
    void setDataSet(ado::DataSet* dataSet, const QString& keyField, const QString& parentField,
                    const QString& displayField);
    ado::DataSet* dataSet() const { return m_data; }
    void setCaption(const QString& caption);
    // a second column: a check box bound to a boolean field of the rows
    void setCheckField(const QString& field, const QString& caption);
    void setEditable(bool on);
    bool editable() const { return m_editable; }

    // The columns, in order: the shown field, then the check box column when there is
    // one. Each has a component name, a status hint (its name in words where the
    // caption is blank) and a visibility the user may change.
    int columnCount() const;
    QString columnCaption(int column) const;
    QString columnName(int column) const;
    void setColumnName(int column, const QString& name);
    QString columnStatusHint(int column) const;
    void setColumnStatusHint(int column, const QString& hint);
    bool columnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    // the header's layout (column widths and order) kept under a registry key of the
    // current user; a restore that finds nothing or cannot read it returns false
    void storeToRegistry(const QString& storageName, const QString& viewName) const;
    bool restoreFromRegistry(const QString& storageName, const QString& viewName);

    QTreeView* treeView() const { return m_tree; }
    QLabel* footer() const { return m_footer; }
    int nodeCount() const;
    // the key of the focused node (an invalid value when none)
    QVariant focusedKey() const;
    // focuses the node of a key, as a click would (the question hook runs first)
    bool focusKey(const QVariant& key);
    // the parent key of a node (an invalid value when the key names no node)
    QVariant parentKeyOf(const QVariant& key) const;
    QList<QVariant> childKeysOf(const QVariant& key) const;

    // runs before the focus leaves the current node for another
    std::function<void()> BeforeFocusedNodeChange;
    // the background of a node's cells by its dataset row (an invalid colour: none)
    std::function<QColor(int row)> NodeBackground;

Q_SIGNALS:
    void focusedNodeChanged();

private:
    void rebuild();
    void syncFromDataSet();
    void onCurrentChanged();
    void onItemChanged(QStandardItem* item);
    QStandardItem* itemOfKey(const QVariant& key) const;

    QTreeView* m_tree;
    QLabel* m_footer;
    QStandardItemModel* m_model;
    QPointer<ado::DataSet> m_data;
    QString m_key, m_parent, m_display;
    QString m_check, m_caption, m_checkCaption;
    struct ColumnInfo {
        QString name;
        QString statusHint;
    };
    ColumnInfo m_columns[2];
    bool m_building = false;
    bool m_editable = true;
    QVariant m_focused;
};

} // namespace grid
