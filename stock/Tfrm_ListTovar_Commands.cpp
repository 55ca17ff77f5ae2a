// The goods catalogue's commands: its bars and menus, the groups (add, save, reload,
// remove), the goods (add, card, remove with the check, move to a group, find the
// group, the unit, the table's fields, export, marks) and the choice panel.
#include "Tfrm_ListTovar.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_TovarCard.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListTovar.h"
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

namespace {

// The key column of the goods. The same text serves as a field name, as the key for locate and the
// position helpers, and as the parameter name in the delete check and the delete statements, so a
// change here must match the ":ID_TOVAR" in the SQL texts.
const QString GoodKey = QStringLiteral("ID_TOVAR");
// The key of the groups table and, under the same name, the column of a good that points to its
// group. Read from ADOQueryTovarGroup it identifies a group; written through ADOQueryTovar it
// moves a good.
const QString GroupKey = QStringLiteral("ID_LIST_TOVAR_GROUPS");

// the tree is not repainted between its opening and its closing
class TreeUpdate {
public:
    // The destructor turns painting back on even when an exception leaves the block. The widget
    // holds a flag and not a counter, so brackets on one tree must not be nested: the inner one's
    // end would already repaint.
    explicit TreeUpdate(QWidget* w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~TreeUpdate() { m_w->setUpdatesEnabled(true); }
    // A copy would end the bracket a second time, so copying is ruled out.
    TreeUpdate(const TreeUpdate&) = delete;
    TreeUpdate& operator=(const TreeUpdate&) = delete;

private:
    QWidget* m_w;
};

// the grid is not redrawn between its opening and its closing
class GridUpdate {
public:
    // beginUpdate and endUpdate have to stay paired, and the destructor sees to that when a
    // dataset call throws inside the bracket. The view must outlive the bracket, which keeps a
    // bare pointer.
    explicit GridUpdate(grid::TableView* v) : m_v(v) { m_v->beginUpdate(); }
    ~GridUpdate() { m_v->endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

private:
    grid::TableView* m_v;
};

// the endings of the delete check's refusals, by its result
QString refusalEnding(int result)
{
    // The codes are the RESULT values of the delete check. 0 does not come here, because
    // CheckGoodsBeforeDelete returns before asking for an ending. A code outside 1 to 4 gives an
    // empty ending, but the deletion is still refused.
    switch (result) {
    case 1: return QStringLiteral(" в составе других товаров.");
    case 2: return QStringLiteral(" в товарах проектов.");
    case 3: return QStringLiteral(" в товарах документов.");
    case 4: return QStringLiteral(" в товарах складских документов.");
    default: return QString();
    }
}

} // namespace

// Wires the bars, the two context menus, the search box and the choice panel to the click methods.
// The tree and the goods grid must exist already, because both are dereferenced here. Every
// connection has the dialog as its context object, so it ends with the dialog.
void Tfrm_ListTovar::BuildCommands()
{
    // groups: "Добавить" ▸ "Раздел", "Подраздел"
    auto* add = new QMenu(this);
    add->setObjectName(QStringLiteral("dxBarSubItemAddGroupMenu"));
    dxBarButtonAddMainRow = add->addAction(QStringLiteral("Раздел"));
    dxBarButtonAddMainRow->setObjectName(QStringLiteral("dxBarButtonAddMainRow"));
    dxBarButtonAddChildRow = add->addAction(QStringLiteral("Подраздел"));
    dxBarButtonAddChildRow->setObjectName(QStringLiteral("dxBarButtonAddChildRow"));
    // setMenu does not take ownership of the menu; its parent, the dialog, deletes it.
    ui->dxBarSubItemAddGroup->setMenu(add);
    connect(dxBarButtonAddMainRow, &QAction::triggered, this, [this] { AddSectionClick(); });
    connect(dxBarButtonAddChildRow, &QAction::triggered, this, [this] { AddSubsectionClick(); });
    connect(ui->dxBarButtonSaveGroup, &QToolButton::clicked, this, [this] { SaveGroupClick(); });
    connect(ui->dxBarButtonRefreshGroup, &QToolButton::clicked, this, [this] { RefreshGroupsClick(); });
    connect(ui->dxBarButtonDeleteGroup, &QToolButton::clicked, this, [this] { DeleteGroupClick(); });
    PopupMenuGroups = new QMenu(this);
    PopupMenuGroups->setObjectName(QStringLiteral("PopupMenuGroups"));
    // These are the same action objects as in the bar's menu, so handler and enabled state are
    // shared between the two places. "Удалить" gets an action of its own because on the bar it is
    // a button.
    PopupMenuGroups->addAction(dxBarButtonAddMainRow);
    PopupMenuGroups->addAction(dxBarButtonAddChildRow);
    QAction* deleteGroup = PopupMenuGroups->addAction(QStringLiteral("Удалить"));
    connect(deleteGroup, &QAction::triggered, this, [this] { DeleteGroupClick(); });
    QTreeView* tree = cxDBTreeList1->treeView();
    // Without this policy the view does not emit customContextMenuRequested.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree, deleteGroup](const QPoint& p) {
        // The right is looked up at each opening, so m_canEdit may be set after the commands are
        // built. The two add actions are left as they are; their handlers test m_canEdit
        // themselves.
        deleteGroup->setEnabled(m_canEdit);
        // For a scroll area the signal gives the point in viewport coordinates, so the viewport
        // has to do the mapping; the tree itself would be off by its header.
        PopupMenuGroups->exec(tree->viewport()->mapToGlobal(p));
    });

    // goods
    connect(ui->dxBarButtonAddGood, &QToolButton::clicked, this, [this] { AddGoodClick(); });
    connect(ui->dxBarButtonCard, &QToolButton::clicked, this, [this] { CardClick(); });
    connect(ui->dxBarButtonMoveGood, &QToolButton::clicked, this, [this] { MoveGoodClick(); });
    connect(ui->dxBarButtonFindGroup, &QToolButton::clicked, this, [this] { FindGroupClick(); });
    connect(ui->dxBarButtonRefreshGoods, &QToolButton::clicked, this, [this] { RefreshGoodsClick(); });
    connect(ui->dxBarButtonSaveGoods, &QToolButton::clicked, this, [this] { SaveGoodsClick(); });
    connect(ui->dxBarButtonDeleteGood, &QToolButton::clicked, this, [this] { DeleteGoodClick(); });
    connect(ui->dxBarButtonExport, &QToolButton::clicked, this, [this] { ExportClick(); });
    auto* table = new QMenu(this);
    table->setObjectName(QStringLiteral("dxBarSubItemTableMenu"));
    dxBarButtonSelectFields = table->addAction(QStringLiteral("Выбрать поля таблицы"));
    dxBarButtonSelectFields->setObjectName(QStringLiteral("dxBarButtonSelectFields"));
    dxBarButtonCreateField = table->addAction(QStringLiteral("Создать новое"));
    dxBarButtonCreateField->setObjectName(QStringLiteral("dxBarButtonCreateField"));
    dxBarButtonCreateField->setToolTip(QStringLiteral("Создать дополнительное поле в списке"));
    ui->dxBarSubItemTable->setMenu(table);
    connect(dxBarButtonSelectFields, &QAction::triggered, this, [this] { SelectFieldsClick(); });
    connect(dxBarButtonCreateField, &QAction::triggered, this, [this] { CreateFieldClick(); });
    auto* marks = new QMenu(QStringLiteral("Отметки"), this);
    marks->setObjectName(QStringLiteral("dxBarSubItemMarksMenu"));
    dxBarButtonMarkAll = marks->addAction(QStringLiteral("Отметить список"));
    dxBarButtonMarkAll->setObjectName(QStringLiteral("dxBarButtonMarkAll"));
    dxBarButtonUnmarkAll = marks->addAction(QStringLiteral("Снять отметки"));
    dxBarButtonUnmarkAll->setObjectName(QStringLiteral("dxBarButtonUnmarkAll"));
    dxBarButtonMoveMarked = marks->addAction(QStringLiteral("Переместить в группу"));
    dxBarButtonMoveMarked->setObjectName(QStringLiteral("dxBarButtonMoveMarked"));
    dxBarButtonDeleteMarked = marks->addAction(QStringLiteral("Удалить все выделенные"));
    dxBarButtonDeleteMarked->setObjectName(QStringLiteral("dxBarButtonDeleteMarked"));
    ui->dxBarSubItemMarks->setMenu(marks);
    connect(dxBarButtonMarkAll, &QAction::triggered, this, [this] { MarkAllClick(true); });
    connect(dxBarButtonUnmarkAll, &QAction::triggered, this, [this] { MarkAllClick(false); });
    connect(dxBarButtonMoveMarked, &QAction::triggered, this, [this] { MoveMarkedClick(); });
    connect(dxBarButtonDeleteMarked, &QAction::triggered, this, [this] { DeleteMarkedClick(); });
    PopupMenuGoods = new QMenu(this);
    PopupMenuGoods->setObjectName(QStringLiteral("PopupMenuGoods"));
    // Captions paired with the methods they call. The captions are plain char strings, hence
    // fromUtf8 below.
    const std::pair<const char*, void (Tfrm_ListTovar::*)()> items[] = {
        {"Добавить", &Tfrm_ListTovar::AddGoodClick},
        {"Подробнее", &Tfrm_ListTovar::CardClick},
        {"Найти в группе", &Tfrm_ListTovar::FindGroupClick},
        {"Удалить", &Tfrm_ListTovar::DeleteGoodClick}};
    QList<QAction*> guarded;
    for (const auto& [caption, handler] : items) {
        QAction* a = PopupMenuGoods->addAction(QString::fromUtf8(caption));
        // The method pointer is copied into the lambda: the array is local and gone by the time
        // the action is triggered.
        connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
        // Adding and deleting need the edit right. The card and the group lookup stay open to a
        // user who may just read.
        if (handler == &Tfrm_ListTovar::AddGoodClick || handler == &Tfrm_ListTovar::DeleteGoodClick)
            guarded << a;
    }
    // One menu serves both the bar's button and this submenu, so disabling it at the popup's
    // opening also affects the button's menu.
    PopupMenuGoods->addMenu(marks);
    QTableView* goods = cxGridItemsDBTableView->tableWidget();
    goods->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list of guarded actions is captured by value, since the local one ends with this method.
    connect(goods, &QWidget::customContextMenuRequested, this, [this, goods, guarded, marks](const QPoint& p) {
        for (QAction* a : guarded)
            a->setEnabled(m_canEdit);
        marks->setEnabled(m_canEdit);
        PopupMenuGoods->exec(goods->viewport()->mapToGlobal(p));
    });

    // the search box
    ui->cxTextEditSearch->installEventFilter(this);
    connect(ui->cxImageSearch, &QToolButton::clicked, this, [this] { SearchClick(); });
    connect(ui->cxButtonSearchRepeat, &QToolButton::clicked, this, [this] { SearchClick(); });
    // textChanged also fires when code sets the text. The m_searching test keeps an emptied box
    // from starting anything unless a search is being shown; typing a keyword alone does not
    // search either.
    connect(ui->cxTextEditSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        // emptied by editing: the tree's group again at once
        if (text.isEmpty() && m_searching)
            SearchClick();
    });

    // the choice panel
    connect(ui->ToolButtonSelect, &QPushButton::clicked, this, [this] { ChooseClick(); });
    connect(ui->ToolButtonAddChecked, &QPushButton::clicked, this, [this] { AddCheckedClick(); });
}

// --- groups ---

void Tfrm_ListTovar::AddGroupRow(const QVariant& Parent, const QString& FailureText)
{
    // Stores the row first and names it afterwards. The inner block ends the paint bracket before
    // the focus moves and the editor opens, so the new row is visible by then. A null Parent makes
    // a section of the top level.
    try {
        {
            TreeUpdate bracket(cxDBTreeList1->treeView());
            ADOQueryTovarGroup->insert();
            ADOQueryTovarGroup->fieldByName(QStringLiteral("PARENT_ID")).setValue(Parent);
            ADOQueryTovarGroup->post();
        }
        // the new group's name is typed in the tree
        cxDBTreeList1->focusKey(ADOQueryTovarGroup->fieldByName(GroupKey).value());
        // Edits the cell that focusKey has just made current. The row is already stored, so the
        // name typed here is a separate, later change to it.
        cxDBTreeList1->treeView()->edit(cxDBTreeList1->treeView()->currentIndex());
    } catch (const std::exception& e) {
        // The state is tested because the failure may also come after the post, from focusing or
        // editing. Then the row is stored and there is no insert to cancel.
        quietly([this] {
            if (ADOQueryTovarGroup->state() == ado::DataSetState::Insert)
                ADOQueryTovarGroup->cancel();
        });
        DataModule1->ShowInfoMessage(FailureText + ExceptionText(e));
    }
}

void Tfrm_ListTovar::AddSectionClick()
{
    // Pending edits are posted before a new row is begun; if that fails, the command stops. The
    // right is tested here too because the context menu does not disable this action.
    if (!m_canEdit || !PostPending())
        return;
    // beside the current group: under its parent, or at the top
    QVariant parent;
    // With a current group whose PARENT_ID is 5, the new section also gets 5. A PARENT_ID that is
    // null, zero or negative leaves the variant null, and so does an empty tree, which makes the
    // section a top-level one.
    if (ADOQueryTovarGroup->active() && !ADOQueryTovarGroup->isEmpty()) {
        const ado::Field current = ADOQueryTovarGroup->fieldByName(QStringLiteral("PARENT_ID"));
        if (!current.isNull() && current.asInteger() > 0)
            parent = current.asInteger();
    }
    AddGroupRow(parent, QStringLiteral("Ошибка добавления раздела: "));
}

void Tfrm_ListTovar::AddSubsectionClick()
{
    if (!m_canEdit || !PostPending())
        return;
    if (!ADOQueryTovarGroup->active() || ADOQueryTovarGroup->isEmpty())
        return;
    const int current = CurrentGroupId();
    // Negative keys in the tree are filters and not stored groups, so nothing may hang under them.
    if (current < 0) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("Добавлять подразделы можно только в разделы. В фильтр добавлять нельзя."));
        return;
    }
    AddGroupRow(current, QStringLiteral("Ошибка добавления подраздела: "));
}

void Tfrm_ListTovar::SaveGroupClick()
{
    try {
        PostIfModified(ADOQueryTovarGroup);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_ListTovar::RefreshGroupsClick() { ReloadGroupTree(CurrentGroupId()); }

void Tfrm_ListTovar::ReloadGroupTree(int GroupId)
{
    // 0 asks to keep the present group. The key has to be read before the close below, because it
    // comes from the current row of the tree.
    const int id = GroupId == 0 ? CurrentGroupId() : GroupId;
    try {
        TreeUpdate bracket(cxDBTreeList1->treeView());
        ADOQueryTovarGroup->close();
        ADOQueryTovarGroup->open();
        if (id != 0)
            cxDBTreeList1->focusKey(id);
        // Uses the group the goods list was opened for, not the one focused now: until the list is
        // reopened below, its rows still belong to m_goodsGroup. While a search is shown the list
        // stays, and so do these remains.
        OpenRemains(m_goodsGroup);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // the goods follow the group focused now (a search shown stays)
    if (!m_searching)
        try {
            // Runs after the tree's own try block, so it is attempted even if reloading the tree
            // failed. The key is read again because the focus may have landed on another row.
            OpenGoods(CurrentGroupId(), QString());
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
}

void Tfrm_ListTovar::DeleteGroupClick()
{
    if (!m_canEdit || !PostPending() || !ADOQueryTovarGroup->active() || ADOQueryTovarGroup->isEmpty())
        return;
    const int id = CurrentGroupId();
    // A filter has a negative key and is no row the statements below could remove.
    if (id < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Нельзя удалять фильтр."));
        return;
    }
    const ado::Field parentField = ADOQueryTovarGroup->fieldByName(QStringLiteral("PARENT_ID"));
    // Read while the group still exists; it is needed both for the subgroups and for the focus
    // after the reload. 0 stands for the top level.
    const int parent = parentField.isNull() ? 0 : parentField.asInteger();
    try {
        // the subgroups one level up, the goods without a group, the group gone: all or nothing
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        // References to the group are cleared before the group itself is deleted. For group 7
        // under 3 with subgroups 8 and 9: 8 and 9 get PARENT_ID 3, the goods of 7 get a null
        // group, then 7 is deleted. Nothing is final before the commit.
        ado::Command up(DataModule1->ADOConnection1);
        up.setCommandText(QStringLiteral("update LIST_TOVAR_GROUPS set PARENT_ID = :PARENT_ID where PARENT_ID = :ID"));
        // The type is set explicitly because the value may be null, and a null variant tells the
        // parameter nothing about its type.
        up.paramByName(QStringLiteral("PARENT_ID")).setDataType(QMetaType::Int);
        // The top level is stored as null, not as 0.
        up.paramByName(QStringLiteral("PARENT_ID")).setValue(parent > 0 ? QVariant(parent) : QVariant());
        up.paramByName(QStringLiteral("ID")).setValue(id);
        up.execute();
        ado::Command ungroup(DataModule1->ADOConnection1);
        ungroup.setCommandText(
            QStringLiteral("update LIST_TOVAR set ID_LIST_TOVAR_GROUPS = null where ID_LIST_TOVAR_GROUPS = :ID"));
        ungroup.paramByName(QStringLiteral("ID")).setValue(id);
        ungroup.execute();
        ado::Command remove(DataModule1->ADOConnection1);
        remove.setCommandText(QStringLiteral("delete from LIST_TOVAR_GROUPS where ID_LIST_TOVAR_GROUPS = :ID"));
        remove.paramByName(QStringLiteral("ID")).setValue(id);
        remove.execute();
        transaction.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления раздела: ") + ExceptionText(e));
        return;
    }
    // Reached just after a successful commit; on an error the tree is left as it was. The focus
    // goes to the parent, where the subgroups now are.
    ReloadGroupTree(parent);
}

// --- goods ---

void Tfrm_ListTovar::AddGoodClick()
{
    if (!m_canEdit || !PostPending() || !ADOQueryTovar->active())
        return;
    try {
        const int group = CurrentGroupId();
        ADOQueryTovar->insert();
        // A filter or no group gives a key of 0 or less, and then the good is stored without a
        // group. While a search is shown this is still the group focused in the tree.
        ADOQueryTovar->fieldByName(GroupKey).setValue(group > 0 ? QVariant(group) : QVariant());
        // The row is posted at once, with this text as its description until a real one is
        // entered.
        ADOQueryTovar->fieldByName(QStringLiteral("DISCRIPTION_TOVAT")).setValue(QStringLiteral("..."));
        ADOQueryTovar->post();
        cxGridItemsDBTableView->setFocusedRecord(ADOQueryTovar->recNo());
    } catch (const std::exception& e) {
        // As with the groups, a failure after the post leaves no insert to cancel, hence the test
        // of the state.
        quietly([this] {
            if (ADOQueryTovar->state() == ado::DataSetState::Insert)
                ADOQueryTovar->cancel();
        });
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления позиции: ") + ExceptionText(e));
    }
}

void Tfrm_ListTovar::CardClick()
{
    if (!PostPending())
        return;
    ShowGoodsCard(ADOQueryTovar, GoodKey);
    // The card may have been used to change the good, so "Остаток" is read again for the group the
    // list shows.
    OpenRemains(m_goodsGroup);
}

void Tfrm_ListTovar::RefreshGoodsClick()
{
    if (!PostPending())
        return;
    // The remains come first, so that the rows of the refreshed list are drawn with the new
    // figures.
    OpenRemains(m_goodsGroup);
    RefreshKeepPosition(cxGridItemsDBTableView, ADOQueryTovar, GoodKey);
}

void Tfrm_ListTovar::SaveGoodsClick()
{
    // The result can be ignored because no further step depends on it.
    PostPending();
}

bool Tfrm_ListTovar::CheckGoodsBeforeDelete(int GoodId, bool ShowRefusal, const QString& Name, QStringList* Refusals)
{
    // One query object is reused for every good, also in the loop of DeleteMarkedClick, so it is
    // closed before the parameter changes and reopened to run for the new key. Exceptions are not
    // caught here; both delete commands call this inside their own try.
    ADOQueryCheckTovarBeforeDelete->close();
    ADOQueryCheckTovarBeforeDelete->paramByName(GoodKey).setValue(GoodId);
    ADOQueryCheckTovarBeforeDelete->open();
    const int result = ADOQueryCheckTovarBeforeDelete->fieldByName(QStringLiteral("RESULT")).asInteger();
    ADOQueryCheckTovarBeforeDelete->close();
    // 0 lets the good go; any other value refuses it.
    if (result == 0)
        return true;
    const QString refusal = QStringLiteral("Товар \"%1\" не может быть удален, так как он содержится ").arg(Name)
                            + refusalEnding(result);
    // The two outlets are independent. A single delete shows the text at once and passes no list;
    // the delete of the marked goods collects the texts and shows them together at the end.
    if (Refusals)
        Refusals->append(refusal);
    if (ShowRefusal)
        DataModule1->ShowInfoMessage(refusal);
    return false;
}

void Tfrm_ListTovar::DeleteGoodClick()
{
    if (!m_canEdit || !ADOQueryTovar->active() || ADOQueryTovar->isEmpty() || !PostPending())
        return;
    const int id = ADOQueryTovar->fieldByName(GoodKey).asInteger();
    const QString name = ADOQueryTovar->fieldByName(QStringLiteral("DISCRIPTION_TOVAT")).asString();
    try {
        // The check has already shown the reason, so the command just ends.
        if (!CheckGoodsBeforeDelete(id, true, name, nullptr))
            return;
        ado::Command remove(DataModule1->ADOConnection1);
        // Deletes by key on the connection, past the dataset. The row therefore stays in the list
        // until the refresh below.
        remove.setCommandText(QStringLiteral("delete from LIST_TOVAR where ID_TOVAR = :ID_TOVAR"));
        remove.paramByName(GoodKey).setValue(id);
        remove.execute();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаление товаров ") + ExceptionText(e));
        return;
    }
    // The focused good is gone, so its own key cannot be used to restore the position; this
    // variant goes on from a neighbouring row.
    RefreshKeepNextPosition(cxGridItemsDBTableView, ADOQueryTovar, GoodKey);
}

void Tfrm_ListTovar::DeleteMarkedClick()
{
    if (!m_canEdit)
        return;
    const QList<int> records = GetMarkedRecords(cxGridItemsDBTableView);
    if (records.isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не выбрано ни одной позиции."));
        return;
    }
    if (!PostPending())
        return;
    QList<std::pair<int, QString>> goods;
    // Keys and names are copied out before the first delete. From here on the loop works by key
    // and does not depend on record numbers or on the current row.
    const int idField = ADOQueryTovar->fieldIndex(GoodKey);
    const int nameField = ADOQueryTovar->fieldIndex(QStringLiteral("DISCRIPTION_TOVAT"));
    for (int record : records)
        goods.append({ADOQueryTovar->value(record, idField).toInt(), ADOQueryTovar->value(record, nameField).toString()});
    // Paired with EndKeepPosition, which stands after the catch so that it also runs when a delete
    // fails.
    const int kept = BeginKeepPosition(cxGridItemsDBTableView, ADOQueryTovar, GoodKey);
    QStringList refusals;
    try {
        for (const auto& [id, name] : goods) {
            // A refused good is skipped and the loop goes on. No transaction is opened here: an
            // exception ends the loop, but goods deleted before it stay deleted, and the refresh
            // below shows what is left.
            if (!CheckGoodsBeforeDelete(id, false, name, &refusals))
                continue;
            ado::Command remove(DataModule1->ADOConnection1);
            remove.setCommandText(QStringLiteral("delete from LIST_TOVAR where ID_TOVAR = :ID_TOVAR"));
            remove.paramByName(GoodKey).setValue(id);
            remove.execute();
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаление товаров ") + ExceptionText(e));
    }
    EndKeepPosition(cxGridItemsDBTableView, ADOQueryTovar, GoodKey, kept);
    RefreshKeepPosition(cxGridItemsDBTableView, ADOQueryTovar, GoodKey);
    // One message with a line for each refused good, shown after the list is up to date.
    if (!refusals.isEmpty())
        DataModule1->ShowInfoMessage(refusals.join(QLatin1Char('\n')));
}

void Tfrm_ListTovar::MoveGoodClick()
{
    if (!m_canEdit)
        return;
    // A negative record number means there is no current good. Otherwise recNo uses the same
    // numbering as the marked records, so one method can move both.
    if (!ADOQueryTovar->active() || ADOQueryTovar->isEmpty() || ADOQueryTovar->recNo() < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбрано ни одной записи. "));
        return;
    }
    if (!PostPending())
        return;
    MoveCheckedGoodsToGroup({ADOQueryTovar->recNo()});
}

void Tfrm_ListTovar::MoveMarkedClick()
{
    if (!m_canEdit || !PostPending())
        return;
    // Having no marks needs no test here; the method called answers an empty list with its own
    // message.
    MoveCheckedGoodsToGroup(GetMarkedRecords(cxGridItemsDBTableView));
}

void Tfrm_ListTovar::MoveCheckedGoodsToGroup(const QList<int>& Records)
{
    if (Records.isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбрано ни одной записи. "));
        return;
    }
    const int current = CurrentGroupId();
    int chosen = 0;
    bool groupsChanged = false;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectTovarGroup"), true);
        picker.Set("SelectedGroupId", current);
        // 1 is the accepted result. On any other result chosen stays 0, which means no move.
        if (picker.ShowModal() == 1)
            chosen = picker.Get("SelectedGroupId").toInt();
        // Read whatever the result was: groups can be changed in the picker and the choice then
        // cancelled.
        groupsChanged = picker.Get("GroupsChanged").toBool();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
        return;
    }
    if (chosen > 0 && chosen != current) {
        QList<int> ids;
        // Record numbers are turned into keys before anything is edited. Moving a good may change
        // the rows' order, and the loop then still finds each good by its key.
        const int idField = ADOQueryTovar->fieldIndex(GoodKey);
        for (int record : Records)
            ids << ADOQueryTovar->value(record, idField).toInt();
        {
            GridUpdate bracket(cxGridItemsDBTableView);
            // The loop moves the dataset's current row, so the key of the present one is kept and
            // located again afterwards, also after a break.
            const QVariant kept = ADOQueryTovar->fieldByName(GoodKey).value();
            for (int id : ids) {
                try {
                    // A good no longer in the dataset is skipped, and the others are still moved.
                    if (!ADOQueryTovar->locate(GoodKey, id))
                        continue;
                    ADOQueryTovar->edit();
                    ADOQueryTovar->fieldByName(GroupKey).setValue(chosen);
                    ADOQueryTovar->post();
                } catch (const std::exception& e) {
                    // The unfinished edit is dropped so that the dataset can be moved to the kept
                    // row. The break then ends the loop; goods posted before the error stay in the
                    // new group.
                    quietly([this] {
                        if (IsDataSetModified(ADOQueryTovar))
                            ADOQueryTovar->cancel();
                    });
                    DataModule1->ShowPlainMessage(QStringLiteral("Ошибка перемещения товаров  ") + ExceptionText(e));
                    break;
                }
            }
            ADOQueryTovar->locate(GoodKey, kept);
        }
        // Reloading the tree also reopens the goods unless a search is shown, so one of the two is
        // enough. Without changed groups, a real group's list is refreshed so that the moved goods
        // leave it; under a filter or a search the rows stay as they are.
        if (groupsChanged)
            ReloadGroupTree(current);
        else if (current > 0 && !m_searching)
            RefreshKeepPosition(cxGridItemsDBTableView, ADOQueryTovar, GoodKey);
        return;
    }
    // No move was made, but the tree still has to show what was changed in the picker.
    if (groupsChanged)
        ReloadGroupTree(current);
}

void Tfrm_ListTovar::FindGroupClick()
{
    if (!ADOQueryTovar->active() || ADOQueryTovar->isEmpty())
        return;
    const int group = ADOQueryTovar->fieldByName(GroupKey).asInteger();
    // A good without a group leaves the tree's focus where it is.
    if (group >= 1)
        cxDBTreeList1->focusKey(group);
}

void Tfrm_ListTovar::UnitButtonClick()
{
    if (!m_canEdit || !ADOQueryTovar->active() || ADOQueryTovar->isEmpty())
        return;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectListUnitcodes"), true);
        picker.Set("UnitNameField", QString());
        picker.Set("UnitIdField", QStringLiteral("UNITID"));
        // The picker gets the goods dataset itself together with the name of its key column, so it
        // works on the current row. That is why the row is put into edit mode before the window is
        // shown.
        picker.SetObject("FieldsDataSet", ADOQueryTovar);
        // A row already being edited is left in that state, together with the changes typed so
        // far.
        if (!IsDataSetModified(ADOQueryTovar))
            ADOQueryTovar->edit();
        if (picker.ShowModal() == 1) {
            PostIfModified(ADOQueryTovar);
            RefreshKeepPosition(cxGridItemsDBTableView, ADOQueryTovar, GoodKey);
        } else if (ADOQueryTovar->modifiedFields().isEmpty()) {
            ADOQueryTovar->cancel();
        }
    } catch (const std::exception& e) {
        quietly([this] {
            if (IsDataSetModified(ADOQueryTovar))
                ADOQueryTovar->cancel();
        });
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_ListTovar::SelectFieldsClick()
{
    // Needs no edit right: it concerns the view's columns, not the goods.
    ChooseColumnsOf(cxGridItemsDBTableView, QStringLiteral("Список товаров и услуг"));
}

void Tfrm_ListTovar::CreateFieldClick()
{
    if (!m_canEdit)
        return;
    try {
        TModalWindow designer(QStringLiteral("Tfrm_CreateNewFieldModule"), true);
        // The same number appears in GridRegistryKey and GridViewName of this window.
        designer.Set("ModuleId", 14);
        designer.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

void Tfrm_ListTovar::ExportClick()
{
    if (!m_canEdit)
        return;
    // The export belongs to the main window, and the link to it is null when that window is not
    // open.
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(cxGridItemsDBTableView, QStringLiteral("ProductsList.xlsx"));
    else
        DataModule1->ShowInfoMessage(QStringLiteral("Экспорт недоступен: главное окно программы не открыто."));
}

void Tfrm_ListTovar::MarkAllClick(bool Marked)
{
    // Marking by command needs the edit right, just like the menu of marks in the goods' context
    // menu.
    if (m_canEdit)
        MarkAllRows(cxGridItemsDBTableView, Marked);
}

// --- the choice panel ---

void Tfrm_ListTovar::ChooseClick()
{
    if (PickMode == 0)
        return;
    // The goods are added before accept, because the picked rows are read from this window's own
    // list. In mode 0 there is no target, so the method has returned by now and the window stays
    // open.
    AddCheckedGoodsToTarget();
    accept();
}

void Tfrm_ListTovar::AddCheckedClick()
{
    // The button's enabled state also guards calls that do not come from a click on it.
    if (!ui->ToolButtonAddChecked->isEnabled())
        return;
    AddCheckedGoodsToTarget();
    // The window stays open for further picks, so the marks are cleared; otherwise the next press
    // would add the same goods again. MarkAllClick is not used because it does nothing without the
    // edit right, which picking does not require here.
    MarkAllRows(cxGridItemsDBTableView, false);
}
