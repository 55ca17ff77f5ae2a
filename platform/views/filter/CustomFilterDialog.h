#pragma once
// "Новый фильтр": the filter of one column, as two conditions joined by AND or OR
// ("Показать здесь ряды:"), with the hints on "_" and "%". The grid view's header
// menu "(Custom...)" opens it; what it builds becomes the column's own filter.
#include "FilterFields.h"
#include <QDialog>
#include <memory>
#include <optional>

class QComboBox;
namespace Ui { class CustomFilterDialog; }

namespace views {

class FilterValueEdit;

class CustomFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomFilterDialog(const FilterField& field, QWidget* parent = nullptr);
    ~CustomFilterDialog() override;

    // The column's filter to start from: one condition, or a group of two conditions
    // on the field; anything else starts empty.
    void setItem(const std::optional<FilterNode>& item);
    // The column's filter built: std::nullopt when no condition is left. Valid after
    // the dialog was accepted.
    std::optional<FilterNode> item() const { return m_item; }

    // OK: the values are read; one that does not fit its field says "Неверное значение"
    // and the dialog stays open
    void accept() override;

    QComboBox* operatorBox(int row) const;          // 0 or 1
    FilterValueEdit* valueEdit(int row) const;
    void setJoinOr(bool orJoin);

protected:
    void changeEvent(QEvent* e) override;

private:
    void retranslate();
    void fillOperators();
    void operatorChanged(int row);
    std::unique_ptr<Ui::CustomFilterDialog> ui;
    FilterField m_field;
    std::optional<FilterNode> m_item;
};

// Says "Неверное значение" over a filter dialog and puts the focus on the editor.
void reportInvalidValue(QWidget* dialog, QWidget* editor);

} // namespace views
