/*
 * Edits a filter as a tree of rows: a tree item stands for a group or a condition, and the widget
 * set on it holds the combo boxes and value editors. Those widgets are the working state;
 * setCriteria builds them from a FilterNode tree and readItem walks them back into one. Condition
 * rows keep a pointer to m_fields and indexes into it, so setCriteria completes that list before
 * it builds rows. The button commands change items, choose a new current one and then call
 * updateState. Nothing reaches onApply until apply has read the whole tree without a bad value,
 * and accept closes the dialog only after that.
 */
#include "FilterBuilderDialog.h"
#include "CustomFilterDialog.h"
#include "FilterFile.h"
#include "FilterValueEdit.h"
#include "../ViewTexts.h"
#include "../ViewsError.h"
#include "ui_FilterBuilderDialog.h"
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace views {

namespace {

// Starts past Qt::UserRole to stay clear of the roles Qt uses itself. currentGroup reads this
// mark; readItem goes by the class of the row widget instead, so a new kind of row has to be added
// in both places.
enum ItemRole { KindRole = Qt::UserRole + 1 };
// The values start at 1, so an item without the mark, whose data reads as 0, matches neither kind.
enum ItemKind { GroupItem = 1, ConditionItem = 2 };

// The whole key is translated first and cut afterwards, so a translation has to keep the bar. For
// "Open|Opens an existing filter" the bar is at 4 and the text from 5 on is returned; a text
// without a bar comes back whole.
QString tipOf(const char* key)
{
    // "Open|Opens an existing filter": a caption and its hint
    const QString t = plainText(area::FilterBuilder, key);
    const qsizetype bar = t.indexOf(QLatin1Char('|'));
    return bar >= 0 ? t.mid(bar + 1) : t;
}

// Blocks until the user closes the box. The parent must not be null, since its window title
// becomes the title of the message.
void showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& message)
{
    QMessageBox box(icon, parent->windowTitle(), message, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("FilterBuilderMessage"));
    // Replaces the caption Qt gives its standard button, so that it follows the language of the
    // view texts.
    box.button(QMessageBox::Ok)->setText(plainText(area::FilterBuilder, "OK"));
    box.exec();
}

} // namespace

// ---------------------------------------------------------------- rows

class FilterBuilderDialog::GroupRow : public QWidget {
public:
    // The parameter hides the member of the same name, which is why the combo box is written as
    // this->join throughout the constructor.
    GroupRow(bool root, FilterJoin join, QWidget* parent) : QWidget(parent)
    {
        setObjectName(root ? QStringLiteral("RootGroupRow") : QStringLiteral("GroupRow"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        if (root) {
            caption = new QLabel(this);
            caption->setObjectName(QStringLiteral("LabelFilter"));
            QFont f = caption->font();
            f.setBold(true);
            caption->setFont(f);
            layout->addWidget(caption);
        }
        this->join = new QComboBox(this);
        this->join->setObjectName(QStringLiteral("ComboJoin"));
        // Entries start without text and carry the enum value as data; retranslate fills in the
        // words. Choices are found by that data, not by position or caption.
        for (FilterJoin j : {FilterJoin::And, FilterJoin::Or, FilterJoin::NotAnd, FilterJoin::NotOr})
            this->join->addItem(QString(), int(j));
        this->join->setCurrentIndex(this->join->findData(int(join)));
        layout->addWidget(this->join);
        tail = new QLabel(this);
        tail->setObjectName(QStringLiteral("LabelApplies"));
        layout->addWidget(tail);
        layout->addStretch(1);
        retranslate();
    }
    // Changes the captions in place and leaves the item data alone, so the chosen join survives a
    // change of language.
    void retranslate()
    {
        if (caption)
            caption->setText(plainText(area::FilterBuilder, "Filter"));
        for (int i = 0; i < join->count(); ++i)
            join->setItemText(i, plainText(area::FilterBuilder, joinKey(FilterJoin(join->itemData(i).toInt()))));
        tail->setText(plainText(area::FilterBuilder, "applies to the following conditions"));
    }
    FilterJoin currentJoin() const { return FilterJoin(join->currentData().toInt()); }

    // Stays null for nested groups, so it has to be tested before use.
    QLabel* caption = nullptr;
    QComboBox* join;
    QLabel* tail;
};

// A row depends on the dialog's field list: the combo box data are positions in it. Appending to
// the list is fine while rows exist, but reordering or removing fields would make a row mean
// another field. The list must hold at least one field, as currentField indexes it unchecked.
class FilterBuilderDialog::ConditionRow : public QWidget {
public:
    ConditionRow(const QList<FilterField>* fields, const FilterCondition& c, QWidget* parent)
        : QWidget(parent), m_fields(fields)
    {
        setObjectName(QStringLiteral("ConditionRow"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        field = new QComboBox(this);
        field->setObjectName(QStringLiteral("ComboField"));
        field->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        op = new QComboBox(this);
        op->setObjectName(QStringLiteral("ComboOperator"));
        value1 = new FilterValueEdit(this);
        value1->setObjectName(QStringLiteral("EditValue1"));
        andLabel = new QLabel(this);
        value2 = new FilterValueEdit(this);
        value2->setObjectName(QStringLiteral("EditValue2"));
        field->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        op->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        layout->addWidget(field);
        layout->addWidget(op);
        layout->addWidget(value1, 1);
        layout->addWidget(andLabel);
        layout->addWidget(value2, 1);
        layout->addStretch(0);           // takes the room of values an operator does without

        // captions that repeat get their field names
        QHash<QString, int> seen;
        // Counts captions so that repeated ones can be told apart: two fields captioned "Date"
        // with the names D1 and D2 are listed as "Date (D1)" and "Date (D2)", while a caption used
        // once stays as it is.
        for (const FilterField& f : *m_fields)
            ++seen[f.caption];
        for (int i = 0; i < m_fields->size(); ++i) {
            const FilterField& f = m_fields->at(i);
            QString text = f.caption.isEmpty() ? f.fieldName : f.caption;
            if (seen.value(f.caption) > 1)
                text += QStringLiteral(" (") + f.fieldName + QLatin1Char(')');
            field->addItem(text, i);
        }
        // Position 0 is the fallback when no field has the condition's name; with several matches
        // the last one wins.
        int index = 0;
        for (int i = 0; i < m_fields->size(); ++i)
            if (m_fields->at(i).fieldName.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                index = i;
        field->setCurrentIndex(index);
        // Needs the field to be chosen already, because the operators on offer depend on it. The
        // change handlers are connected after this, so the first filling does not set them off.
        fillOperators(c.op);
        // The operator in use is read before the list is rebuilt, so it is kept when the new field
        // offers it too; otherwise the first operator of the new list is taken.
        QObject::connect(field, &QComboBox::currentIndexChanged, this, [this] { fillOperators(currentOp()); });
        QObject::connect(op, &QComboBox::currentIndexChanged, this, [this] { operatorChanged(); });
        operatorChanged();
        // Values go in after operatorChanged has told the editors their field and whether they
        // take a list.
        switch (operandCount(c.op)) {
        case OperandCount::One: value1->setValue(c.value); break;
        case OperandCount::Two: value1->setValue(c.value); value2->setValue(c.value2); break;
        case OperandCount::List: value1->setValues(c.values); break;
        case OperandCount::None: break;
        }
        retranslate();
    }
    const FilterField& currentField() const { return m_fields->at(field->currentData().toInt()); }
    // Equal stands in when the combo box has no current entry, so callers get a valid operator for
    // the table lookups in FilterCriteria.cpp.
    FilterOperator currentOp() const
    {
        return op->currentIndex() >= 0 ? FilterOperator(op->currentData().toInt()) : FilterOperator::Equal;
    }
    // Rebuilds the operators for the current field and selects the wanted one, or the first when
    // the field does not offer it.
    void fillOperators(FilterOperator wanted)
    {
        // Clearing and refilling would otherwise signal passing selections, each running
        // operatorChanged on a half-filled list. The call at the end does that work once.
        const QSignalBlocker block(op);
        op->clear();
        for (FilterOperator o : builderOperators(currentField()))
            op->addItem(operatorText(o), int(o));
        const int index = op->findData(int(wanted));
        op->setCurrentIndex(index >= 0 ? index : 0);
        operatorChanged();
    }
    // Fits the editors to the operator. Between shows both values and the word between them, In
    // shows the first editor in list mode, and Blanks hides all three.
    void operatorChanged()
    {
        const FilterOperator o = currentOp();
        const OperandCount n = operandCount(o);
        value1->setField(currentField(), isTextOperator(o), n == OperandCount::List);
        value2->setField(currentField(), isTextOperator(o));
        value1->setVisible(n != OperandCount::None);
        andLabel->setVisible(n == OperandCount::Two);
        value2->setVisible(n == OperandCount::Two);
        // The cast relies on the constructor having installed a QHBoxLayout with the stretch as
        // its last item. With no values shown, that stretch goes to 1 and keeps the two combo
        // boxes at the left; anything added after it would receive the stretch instead.
        auto* box = static_cast<QHBoxLayout*>(layout());
        box->setStretch(box->count() - 1, n == OperandCount::None ? 1 : 0);
    }
    void retranslate()
    {
        for (int i = 0; i < op->count(); ++i)
            op->setItemText(i, operatorText(FilterOperator(op->itemData(i).toInt())));
        andLabel->setText(text(area::Filter, "and"));
    }

    // Not owned: points to the dialog's m_fields, which has to outlive the row.
    const QList<FilterField>* m_fields;
    QComboBox* field;
    QComboBox* op;
    FilterValueEdit* value1;
    QLabel* andLabel;
    FilterValueEdit* value2;
};

// ---------------------------------------------------------------- the dialog

FilterBuilderDialog::FilterBuilderDialog(const QList<FilterField>& fields, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FilterBuilderDialog>()), m_viewFields(fields), m_fields(fields)
{
    // Creates the widgets that the connections below refer to, so it has to come first.
    ui->setupUi(this);
    setSizeGripEnabled(true);
    connect(ui->ButtonAddCondition, &QPushButton::clicked, this, &FilterBuilderDialog::addCondition);
    connect(ui->ButtonAddGroup, &QPushButton::clicked, this, &FilterBuilderDialog::addGroup);
    connect(ui->ButtonRemoveRow, &QPushButton::clicked, this, &FilterBuilderDialog::removeRow);
    connect(ui->ButtonClearAll, &QPushButton::clicked, this, &FilterBuilderDialog::clearAll);
    connect(ui->ButtonOpen, &QPushButton::clicked, this, &FilterBuilderDialog::chooseOpenFile);
    connect(ui->ButtonSaveAs, &QPushButton::clicked, this, &FilterBuilderDialog::chooseSaveFile);
    connect(ui->ButtonOK, &QPushButton::clicked, this, &FilterBuilderDialog::accept);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &FilterBuilderDialog::reject);
    connect(ui->ButtonApply, &QPushButton::clicked, this, &FilterBuilderDialog::apply);
    connect(ui->FilterTree, &QTreeWidget::currentItemChanged, this, [this] { updateState(); });
    // a click into a row's editors makes that row the current one
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Climbs from the widget that got the focus to the nearest row around it. Focus outside
        // this dialog climbs to a null parent and changes nothing. The item is then found by
        // comparing its widget with that row, so Remove Row and the Add buttons act on the row the
        // user is typing in.
        for (QWidget* w = now; w && w != this; w = w->parentWidget()) {
            if (!dynamic_cast<GroupRow*>(w) && !dynamic_cast<ConditionRow*>(w))
                continue;
            for (QTreeWidgetItemIterator it(ui->FilterTree); *it; ++it)
                if (ui->FilterTree->itemWidget(*it, 0) == w)
                    ui->FilterTree->setCurrentItem(*it);
            return;
        }
    });
    // Gives the tree its root row at once; the commands and readCriteria count on rootItem being
    // there.
    setCriteria(FilterCriteria());
    retranslate();
    // inside the screen
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableGeometry().size();
        // Only ever shrinks: a dialog 900 wide on a screen with 800 available becomes 800, a
        // smaller one keeps its size.
        resize(std::min(width(), avail.width()), std::min(height(), avail.height()));
    }
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
FilterBuilderDialog::~FilterBuilderDialog() = default;

QTreeWidget* FilterBuilderDialog::tree() const { return ui->FilterTree; }

// Null while the tree is empty, as it is for a moment inside setCriteria; updateState allows for
// that.
QTreeWidgetItem* FilterBuilderDialog::rootItem() const { return ui->FilterTree->topLevelItem(0); }

// Lets a condition be shown although the view has no such field. The name doubles as the caption,
// and the kind comes from the condition's first value, or is text when kindOfValue gives none. The
// first condition to name the field settles its kind.
void FilterBuilderDialog::ensureField(const QString& fieldName, const QVariant& sample)
{
    if (findField(m_fields, fieldName))
        return;
    FilterField f;
    f.fieldName = fieldName;
    f.caption = fieldName;
    f.kind = kindOfValue(sample).value_or(FieldKind::Text);
    m_fields << f;
}

// A null parent makes the root row, which carries the "Filter" caption. The item is put in the
// tree before its widget is set, because setItemWidget needs an item that is already there; the
// tree then owns the widget.
QTreeWidgetItem* FilterBuilderDialog::addGroupItem(QTreeWidgetItem* parent, FilterJoin join)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->FilterTree);
    item->setData(0, KindRole, GroupItem);
    auto* row = new GroupRow(parent == nullptr, join, ui->FilterTree);
    ui->FilterTree->setItemWidget(item, 0, row);
    item->setSizeHint(0, row->sizeHint());
    item->setExpanded(true);
    if (parent)
        parent->setExpanded(true);
    return item;
}

// The parent must not be null: a condition cannot be a top-level row. The new row goes after the
// group's existing ones and the group is opened so that it shows.
QTreeWidgetItem* FilterBuilderDialog::addConditionItem(QTreeWidgetItem* parent, const FilterCondition& condition)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setData(0, KindRole, ConditionItem);
    auto* row = new ConditionRow(&m_fields, condition, ui->FilterTree);
    ui->FilterTree->setItemWidget(item, 0, row);
    item->setSizeHint(0, row->sizeHint());
    parent->setExpanded(true);
    return item;
}

// Adds a node and then its children in their order, so reading the tree back gives the same
// sequence.
void FilterBuilderDialog::addNode(QTreeWidgetItem* parent, const FilterNode& node)
{
    if (!node.isGroup) {
        addConditionItem(parent, node.condition);
        return;
    }
    QTreeWidgetItem* group = addGroupItem(parent, node.join);
    for (const FilterNode& n : node.items)
        addNode(group, n);
}

// Replaces the whole tree, but leaves m_applied alone and does not call onApply. Fields added for
// earlier criteria are dropped first: with view fields A and B, criteria naming X give A, B, X,
// and later criteria without X give A, B again.
void FilterBuilderDialog::setCriteria(const FilterCriteria& criteria)
{
    m_fields = m_viewFields;
    // Held in a std::function because the lambda has to call itself for nested groups.
    const std::function<void(const FilterNode&)> collect = [&](const FilterNode& n) {
        if (!n.isGroup)
            ensureField(n.condition.fieldName, n.condition.value);
        for (const FilterNode& i : n.items)
            collect(i);
    };
    collect(criteria.root());
    ui->FilterTree->clear();
    QTreeWidgetItem* root = addGroupItem(nullptr, criteria.root().join);
    for (const FilterNode& n : criteria.root().items)
        addNode(root, n);
    // With the root current, the next added row lands at the top level.
    ui->FilterTree->setCurrentItem(root);
    updateState();
}

// Where new rows go: the current group itself, or the group around the current condition. They are
// appended there, not inserted next to that condition.
QTreeWidgetItem* FilterBuilderDialog::currentGroup() const
{
    QTreeWidgetItem* item = ui->FilterTree->currentItem();
    if (!item)
        return rootItem();
    if (item->data(0, KindRole).toInt() == GroupItem)
        return item;
    return item->parent() ? item->parent() : rootItem();
}

void FilterBuilderDialog::addCondition()
{
    // A condition row cannot exist without a field to show.
    if (m_fields.isEmpty())
        return;
    FilterCondition c;
    c.fieldName = m_fields.first().fieldName;
    QTreeWidgetItem* item = addConditionItem(currentGroup(), c);
    ui->FilterTree->setCurrentItem(item);
    updateState();
}

// The new group starts with a condition because prune drops empty groups on reading. That
// condition becomes current, so a following Add Condition goes into the same group.
void FilterBuilderDialog::addGroup()
{
    if (m_fields.isEmpty())
        return;
    QTreeWidgetItem* group = addGroupItem(currentGroup(), FilterJoin::And);
    FilterCondition c;
    c.fieldName = m_fields.first().fieldName;
    ui->FilterTree->setCurrentItem(addConditionItem(group, c));
    updateState();
}

// Removing a group takes everything below it along. The root has no parent to fall back on and is
// refused.
void FilterBuilderDialog::removeRow()
{
    QTreeWidgetItem* item = ui->FilterTree->currentItem();
    if (!item || item == rootItem())
        return;
    QTreeWidgetItem* parent = item->parent();
    // Taken before the delete. With three rows, removing index 1 selects the former third, now at
    // 1; removing index 2 selects index 1. Removing a sole row asks for child -1, which is null,
    // and the group becomes current.
    const int index = parent->indexOfChild(item);
    delete item;
    // the row below takes the place, else the one above, else the group
    QTreeWidgetItem* next = parent->child(std::min(index, parent->childCount() - 1));
    ui->FilterTree->setCurrentItem(next ? next : parent);
    updateState();
}

// Keeps the root row and the join chosen in it; only its rows are deleted.
void FilterBuilderDialog::clearAll()
{
    QTreeWidgetItem* root = rootItem();
    qDeleteAll(root->takeChildren());
    ui->FilterTree->setCurrentItem(root);
    updateState();
}

// Has to run after every change to the rows, since adding or deleting a child does not by itself
// signal a new current item. A root holding just an empty group counts as not empty here, though
// it yields no conditions.
void FilterBuilderDialog::updateState()
{
    QTreeWidgetItem* current = ui->FilterTree->currentItem();
    ui->ButtonRemoveRow->setEnabled(current && current != rootItem());
    ui->ButtonClearAll->setEnabled(rootItem() && rootItem()->childCount() > 0);
    ui->ButtonAddCondition->setEnabled(!m_fields.isEmpty());
    ui->ButtonAddGroup->setEnabled(!m_fields.isEmpty());
    ui->LabelEmptyHint->setVisible(!rootItem() || rootItem()->childCount() == 0);
}

// Turns an item and its children into a node. An empty result means a value could not be read; it
// is passed straight up, so reading stops at the first bad value and the user gets one message.
std::optional<FilterNode> FilterBuilderDialog::readItem(QTreeWidgetItem* item, bool report)
{
    QWidget* w = ui->FilterTree->itemWidget(item, 0);
    if (auto* group = dynamic_cast<GroupRow*>(w)) {
        FilterNode node = FilterNode::ofGroup(group->currentJoin());
        for (int i = 0; i < item->childCount(); ++i) {
            std::optional<FilterNode> child = readItem(item->child(i), report);
            if (!child)
                return std::nullopt;
            node.items.push_back(std::move(*child));
        }
        return node;
    }
    auto* row = dynamic_cast<ConditionRow*>(w);
    // An item with no known row widget counts as an empty group, which prune takes out again.
    if (!row)
        return FilterNode::ofGroup(FilterJoin::And);
    FilterCondition c;
    c.fieldName = row->currentField().fieldName;
    c.op = row->currentOp();
    // Makes the failing row current before reporting, so the message and the marked row belong
    // together. Without report the failure stays silent.
    const auto fail = [&](QWidget* editor) -> std::optional<FilterNode> {
        if (report) {
            ui->FilterTree->setCurrentItem(item);
            reportInvalidValue(this, editor);
        }
        return std::nullopt;
    };
    // Reads just the editors the operator uses. After a switch from Between to Equal, whatever is
    // left in the hidden second editor can neither block the filter nor end up in it.
    switch (operandCount(c.op)) {
    case OperandCount::None:
        break;
    case OperandCount::One: {
        const auto v = row->value1->value();
        if (!v)
            return fail(row->value1);
        c.value = *v;
        break;
    }
    case OperandCount::Two: {
        const auto v1 = row->value1->value();
        if (!v1)
            return fail(row->value1);
        const auto v2 = row->value2->value();
        if (!v2)
            return fail(row->value2);
        c.value = *v1;
        c.value2 = *v2;
        break;
    }
    case OperandCount::List: {
        const auto list = row->value1->values();
        if (!list)
            return fail(row->value1);
        c.values = *list;
        break;
    }
    }
    return FilterNode::ofCondition(std::move(c));
}

// A tree without conditions gives criteria without conditions, which is a valid result;
// std::nullopt is kept for a bad value. Pruning touches the copy, so empty groups stay visible in
// the dialog.
std::optional<FilterCriteria> FilterBuilderDialog::readCriteria(bool report)
{
    std::optional<FilterNode> root = readItem(rootItem(), report);
    if (!root)
        return std::nullopt;
    FilterCriteria c;
    c.setRoot(std::move(*root));
    c.prune();
    return c;
}

bool FilterBuilderDialog::apply()
{
    const std::optional<FilterCriteria> c = readCriteria(true);
    if (!c)
        return false;
    // Stored before the callback runs, so a handler that asks criteria() already gets the new
    // filter.
    m_applied = *c;
    if (onApply)
        onApply(m_applied);
    return true;
}

// When a value is bad the dialog stays open at that row.
void FilterBuilderDialog::accept()
{
    if (apply())
        QDialog::accept();
}

bool FilterBuilderDialog::openFile(const QString& fileName)
{
    FittedFilter fitted;
    try {
        // Fitted to the view's own fields, not to m_fields, so a field that earlier criteria
        // merely named does not count as present. The tree is replaced after this has succeeded,
        // so a failed load leaves the user's rows alone.
        fitted = fitToFields(loadFilterFile(fileName), m_viewFields);
    } catch (const Error& e) {
        showMessage(this, QMessageBox::Warning, e.message());
        return false;
    }
    setCriteria(fitted.criteria);
    if (!fitted.droppedFields.isEmpty())
        showMessage(this, QMessageBox::Information,
                    QStringLiteral("Условия по полям, которых нет в этой таблице, не загружены: %1")
                        .arg(fitted.droppedFields.join(QStringLiteral(", "))));
    // Also true when some conditions were left out; the message is the only sign of that.
    return true;
}

// Saves the rows as they stand, applied or not. They are read first, so a bad value ends the
// command before the file is touched.
bool FilterBuilderDialog::saveFile(const QString& fileName)
{
    const std::optional<FilterCriteria> c = readCriteria(true);
    if (!c)
        return false;
    try {
        saveFilterFile(fileName, *c);
    } catch (const Error& e) {
        showMessage(this, QMessageBox::Warning, e.message());
        return false;
    }
    return true;
}

void FilterBuilderDialog::chooseOpenFile()
{
    const QString name = QFileDialog::getOpenFileName(this, plainText(area::FilterBuilder, "Open an existing filter"),
                                                      QString(), plainText(area::FilterBuilder, "Filters (*.flt)"));
    if (!name.isEmpty())
        openFile(name);
}

void FilterBuilderDialog::chooseSaveFile()
{
    QString name = QFileDialog::getSaveFileName(this, plainText(area::FilterBuilder, "Save the active filter to file"),
                                                QString(), plainText(area::FilterBuilder, "Filters (*.flt)"));
    if (name.isEmpty())
        return;
    // A name typed without an ending gets one: "orders" becomes "orders.flt", while "orders.txt"
    // is kept as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".flt");
    saveFile(name);
}

// Runs at the end of construction and again when the language changes. The row widgets do not
// watch for that event themselves, so the loop at the end passes it on to them.
void FilterBuilderDialog::retranslate()
{
    setWindowTitle(plainText(area::FilterBuilder, "Filter builder"));
    ui->ButtonOpen->setText(plainText(area::FilterBuilder, "&Open..."));
    ui->ButtonOpen->setToolTip(tipOf("Open|Opens an existing filter"));
    ui->ButtonSaveAs->setText(plainText(area::FilterBuilder, "&Save As..."));
    ui->ButtonSaveAs->setToolTip(tipOf("Save As|Saves the active filter with a new name"));
    ui->ButtonAddCondition->setText(plainText(area::FilterBuilder, "Add &Condition"));
    ui->ButtonAddGroup->setText(plainText(area::FilterBuilder, "Add &Group"));
    ui->ButtonRemoveRow->setText(plainText(area::FilterBuilder, "&Remove Row"));
    ui->ButtonClearAll->setText(plainText(area::FilterBuilder, "Clear &All"));
    ui->ButtonOK->setText(plainText(area::FilterBuilder, "OK"));
    ui->ButtonCancel->setText(plainText(area::FilterBuilder, "Cancel"));
    ui->ButtonApply->setText(plainText(area::FilterBuilder, "&Apply"));
    ui->LabelEmptyHint->setText(plainText(area::FilterBuilder, "press the button to add a new condition"));
    for (QTreeWidgetItemIterator it(ui->FilterTree); *it; ++it) {
        QWidget* w = ui->FilterTree->itemWidget(*it, 0);
        if (auto* g = dynamic_cast<GroupRow*>(w))
            g->retranslate();
        else if (auto* c = dynamic_cast<ConditionRow*>(w))
            c->retranslate();
    }
}

void FilterBuilderDialog::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange && ui)
        retranslate();
    QDialog::changeEvent(e);
}

} // namespace views
