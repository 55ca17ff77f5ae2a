#pragma once
// "Конструктор фильтров": the criteria of a view's filter built as a tree. Groups
// join their rows with AND, OR, NOT AND or NOT OR; a condition takes a field (the
// view's columns by caption, hidden ones too), an operator and the values it needs,
// each typed in an editor of the field's kind or picked from its lookup list. Rows
// are added as conditions or groups, removed one by one ("Удалить запись") or all at
// once; the filter can be opened from a file and saved as one. Apply and OK hand
// the criteria to onApply; a value that does not fit its field says
// "Неверное значение" and nothing is applied.
#include "FilterFields.h"
#include <QDialog>
#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
namespace Ui { class FilterBuilderDialog; }

namespace views {

class FilterBuilderDialog : public QDialog {
    Q_OBJECT
public:
    explicit FilterBuilderDialog(const QList<FilterField>& fields, QWidget* parent = nullptr);
    ~FilterBuilderDialog() override;

    void setCriteria(const FilterCriteria& criteria);
    // The tree as it stands; std::nullopt when a value does not fit its field (with
    // report, the dialog says so and puts the focus on that value).
    std::optional<FilterCriteria> readCriteria(bool report = true);
    // the criteria last applied (Apply or OK)
    FilterCriteria criteria() const { return m_applied; }
    std::function<void(const FilterCriteria&)> onApply;

    // --- the commands of its buttons ---
    void addCondition();                   // into the current group (the root when none)
    void addGroup();                       // a group holding one new condition
    void removeRow();                      // the current row (never the root)
    void clearAll();
    bool apply();
    void accept() override;                // apply, then close
    // Loads a filter file into the tree (nothing applied). A file that is not a filter
    // of ours says "Невозможно построить фильтр из источника" and keeps the tree;
    // conditions on fields the view lacks are left out with a message.
    bool openFile(const QString& fileName);
    bool saveFile(const QString& fileName);

    QTreeWidget* tree() const;
    QTreeWidgetItem* rootItem() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    class GroupRow;
    class ConditionRow;
    void retranslate();
    QTreeWidgetItem* addGroupItem(QTreeWidgetItem* parent, FilterJoin join);
    QTreeWidgetItem* addConditionItem(QTreeWidgetItem* parent, const FilterCondition& condition);
    void addNode(QTreeWidgetItem* parent, const FilterNode& node);
    std::optional<FilterNode> readItem(QTreeWidgetItem* item, bool report);
    QTreeWidgetItem* currentGroup() const;
    void updateState();
    void ensureField(const QString& fieldName, const QVariant& sample);
    void chooseOpenFile();
    void chooseSaveFile();

    std::unique_ptr<Ui::FilterBuilderDialog> ui;
    QList<FilterField> m_viewFields;       // the view's own fields
    QList<FilterField> m_fields;           // and those the criteria named besides
    FilterCriteria m_applied;
};

} // namespace views
