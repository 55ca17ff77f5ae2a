/*
 * Edits a column's filter as two rows, each an operator box with a value editor, joined by AND or
 * OR. The item data of an operator box drives everything: an operator's number, or -1 for "no
 * condition", which only the second row offers. A changed choice goes through operatorChanged(),
 * which prepares the row's editor; setItem() spreads a filter over the rows, and accept() reads
 * them back into m_item.
 */
#include "CustomFilterDialog.h"
#include "FilterValueEdit.h"
#include "../ViewTexts.h"
#include "ui_CustomFilterDialog.h"
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace views {

void reportInvalidValue(QWidget* dialog, QWidget* editor)
{
    QMessageBox box(QMessageBox::Warning, dialog->windowTitle(), text(area::FilterBuilder, "Invalid value"),
                    QMessageBox::Ok, dialog);
    box.setObjectName(QStringLiteral("InvalidValueMessage"));
    box.button(QMessageBox::Ok)->setText(text(area::FilterBuilder, "OK"));
    box.exec();
    // Waits until exec() has returned, since the modal message box holds the focus while it is
    // open.
    if (editor)
        editor->setFocus();
}

CustomFilterDialog::CustomFilterDialog(const FilterField& field, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CustomFilterDialog>()), m_field(field)
{
    ui->setupUi(this);
    ui->LabelColumn->setText(field.caption.isEmpty() ? field.fieldName : field.caption);
    fillOperators();
    for (int row = 0; row < 2; ++row) {
        connect(operatorBox(row), &QComboBox::currentIndexChanged, this, [this, row] { operatorChanged(row); });
        // The boxes were filled with their signals blocked and before this connection was made, so
        // each editor is prepared for the initial operator by hand.
        operatorChanged(row);
    }
    connect(ui->ButtonOK, &QPushButton::clicked, this, &CustomFilterDialog::accept);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &CustomFilterDialog::reject);
    retranslate();
}

// Defined here because deleting the form needs the complete Ui::CustomFilterDialog, which the
// header only declares.
CustomFilterDialog::~CustomFilterDialog() = default;

QComboBox* CustomFilterDialog::operatorBox(int row) const
{
    return row == 0 ? ui->ComboOperator1 : ui->ComboOperator2;
}

FilterValueEdit* CustomFilterDialog::valueEdit(int row) const
{
    return row == 0 ? ui->EditValue1 : ui->EditValue2;
}

void CustomFilterDialog::setJoinOr(bool orJoin)
{
    (orJoin ? ui->RadioOr : ui->RadioAnd)->setChecked(true);
}

void CustomFilterDialog::fillOperators()
{
    for (int row = 0; row < 2; ++row) {
        QComboBox* box = operatorBox(row);
        // The choice is remembered by its data, not its text or index, so it survives a refill in
        // another language. An empty box gives -2, which matches no entry, and the first entry is
        // taken below.
        const int current = box->currentData().isValid() ? box->currentData().toInt() : -2;
        // Clearing and refilling would otherwise fire currentIndexChanged and run
        // operatorChanged() on a half-filled box.
        const QSignalBlocker block(box);
        box->clear();
        if (row == 1)
            box->addItem(QString(), -1);     // no second condition
        for (FilterOperator op : customFilterOperators(m_field))
            box->addItem(operatorText(op), int(op));
        const int index = box->findData(current);
        box->setCurrentIndex(index >= 0 ? index : 0);
    }
}

void CustomFilterDialog::operatorChanged(int row)
{
    const int data = operatorBox(row)->currentData().toInt();
    FilterValueEdit* edit = valueEdit(row);
    // The "no condition" entry: the editor is only disabled, so it keeps its field and is ready
    // when an operator is chosen again.
    if (data < 0) {
        edit->setEnabled(false);
        return;
    }
    const auto op = FilterOperator(data);
    edit->setField(m_field, isTextOperator(op));
    edit->setEnabled(operandCount(op) != OperandCount::None);
}

void CustomFilterDialog::setItem(const std::optional<FilterNode>& item)
{
    std::vector<FilterCondition> conditions;
    bool orJoin = false;
    if (item && !item->isGroup) {
        conditions.push_back(item->condition);
    } else if (item && item->isGroup && (item->join == FilterJoin::And || item->join == FilterJoin::Or)
               && item->items.size() <= 2) {
        for (const FilterNode& n : item->items)
            if (!n.isGroup)
                conditions.push_back(n.condition);
        // The counts differ when a member is itself a group, which two rows cannot show. Both
        // conditions are then dropped, so that the dialog does not present half of a filter as the
        // whole.
        if (conditions.size() != item->items.size())
            conditions.clear();
        orJoin = item->join == FilterJoin::Or;
    }
    for (size_t row = 0; row < 2; ++row) {
        QComboBox* box = operatorBox(int(row));
        if (row >= conditions.size()) {
            // With a single condition, row 1 lands here and goes back to its "no condition" entry.
            box->setCurrentIndex(0);
            continue;
        }
        const FilterCondition& c = conditions[row];
        const int index = box->findData(int(c.op));
        if (index < 0)
            continue;
        // The operator goes before the value: changing the index runs operatorChanged(), which
        // sets the editor's field, and the value has to be given to an editor already set up for
        // it.
        box->setCurrentIndex(index);
        valueEdit(int(row))->setValue(c.value);
    }
    setJoinOr(orJoin);
}

void CustomFilterDialog::accept()
{
    // Collected locally and moved to m_item only after both rows were read, so an invalid value in
    // the second row leaves the previous result untouched.
    std::vector<FilterNode> conditions;
    for (int row = 0; row < 2; ++row) {
        const int data = operatorBox(row)->currentData().toInt();
        if (data < 0)
            continue;
        FilterCondition c;
        c.fieldName = m_field.fieldName;
        c.op = FilterOperator(data);
        // Operators without an operand skip the editor, so whatever is left in it can neither
        // block OK nor get into the filter.
        if (operandCount(c.op) != OperandCount::None) {
            const std::optional<QVariant> v = valueEdit(row)->value();
            if (!v) {
                reportInvalidValue(this, valueEdit(row));
                return;
            }
            c.value = *v;
        }
        conditions.push_back(FilterNode::ofCondition(c));
    }
    // A lone condition is stored as it is, without a group around it, and the AND/OR choice then
    // has no effect. Two conditions become one group, in row order, which setItem() can take apart
    // again.
    if (conditions.empty())
        m_item.reset();
    else if (conditions.size() == 1)
        m_item = conditions.front();
    else
        m_item = FilterNode::ofGroup(ui->RadioOr->isChecked() ? FilterJoin::Or : FilterJoin::And, conditions);
    QDialog::accept();
}

void CustomFilterDialog::retranslate()
{
    setWindowTitle(plainText(area::FilterBuilder, "Custom Filter"));
    ui->LabelShowRows->setText(plainText(area::FilterBuilder, "Show rows where:"));
    ui->RadioAnd->setText(plainText(area::FilterBuilder, "AND"));
    ui->RadioOr->setText(plainText(area::FilterBuilder, "OR"));
    const QString use = plainText(area::FilterBuilder, "Use");
    ui->LabelHintSingle->setText(use + QStringLiteral(" _ ")
                                 + plainText(area::FilterBuilder, "to represent any single character"));
    ui->LabelHintSeries->setText(use + QStringLiteral(" % ")
                                 + plainText(area::FilterBuilder, "to represent any series of characters"));
    ui->ButtonOK->setText(plainText(area::FilterBuilder, "OK"));
    ui->ButtonCancel->setText(plainText(area::FilterBuilder, "Cancel"));
    // The operator names are translated too, so the boxes are refilled; fillOperators() keeps the
    // chosen operators.
    fillOperators();
}

void CustomFilterDialog::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange && ui)
        retranslate();
    QDialog::changeEvent(e);
}

} // namespace views
