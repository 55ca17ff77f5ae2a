/*
 * Edits a list of scripts and, beside it, the tree of steps of the current script, both stored in
 * database tables. The steps query is a detail of the scripts query, so the current script decides
 * which steps are loaded. Adding and editing go through these two data sets, while copying a
 * script and deleting a step run their own SQL in a transaction and then requery. m_editAllowed,
 * set on show from the user's rights, gates adding, copying and deleting; the save buttons follow
 * the data sets' edit state instead. Closing passes through done(), which posts pending edits and
 * keeps the window open if a post fails.
 */
#include "Tfrm_SelectAlgorithm.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/Grid.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QHash>
#include <QSet>
#include <functional>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include "ui_Tfrm_SelectAlgorithm.h"

Tfrm_SelectAlgorithm* frm_SelectAlgorithm = nullptr;

const QString Tfrm_SelectAlgorithm::GridStorage = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\Algorithm_list");
const QString Tfrm_SelectAlgorithm::GridViewName = QStringLiteral("Algorithm_list_grid");
const QString Tfrm_SelectAlgorithm::TreeStorage = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\AlgorithmItems");
const QString Tfrm_SelectAlgorithm::TreeViewName = QStringLiteral("AlgorithmItems_treelist");
const QColor Tfrm_SelectAlgorithm::MarkedColour = QColor(253, 214, 214);

namespace {
const QString NoScript = QStringLiteral("Не выделено ни одного скрипта.");

void say(const QString& Text)
{
    // Without a data module the message is dropped, so error handlers can call this at any time.
    if (DataModule1)
        DataModule1->ShowInfoMessage(Text);
}

bool editing(const ado::DataSet* Data)
{
    // Insert counts as editing too: a new row that is not yet posted must be saved or cancelled
    // just like a changed one.
    return Data->state() == ado::DataSetState::Edit || Data->state() == ado::DataSetState::Insert;
}
} // namespace

Tfrm_SelectAlgorithm::Tfrm_SelectAlgorithm(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectAlgorithm>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_ALGORITHM = new ado::Query(connection, this);
    ADOQuery_ALGORITHM->setObjectName(QStringLiteral("ADOQuery_ALGORITHM"));
    // The alias repeats ID under the name ID_ALGORITHM, which is the parameter name in the steps
    // query. Writes go to the table and key named below.
    ADOQuery_ALGORITHM->setSql(QStringLiteral("SELECT *, ID AS ID_ALGORITHM FROM LIST_SPR_CONTACT_ALGORITHM ORDER BY ID"));
    ADOQuery_ALGORITHM->setUpdateTable(QStringLiteral("LIST_SPR_CONTACT_ALGORITHM"));
    ADOQuery_ALGORITHM->setKeyFields({QStringLiteral("ID")});
    DataSource_ALGORITHM = new ado::DataSource(ADOQuery_ALGORITHM, this);
    ADOQuery_ITEMS = new ado::Query(connection, this);
    ADOQuery_ITEMS->setObjectName(QStringLiteral("ADOQuery_ITEMS"));
    ADOQuery_ITEMS->setSql(QStringLiteral("SELECT * FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS "
                                          "WHERE ID_LIST_SPR_CONTACT_ALGORITHM = :ID_ALGORITHM ORDER BY ID"));
    ADOQuery_ITEMS->setUpdateTable(QStringLiteral("LIST_SPR_CONTACT_ALGORITHM_ITEMS"));
    ADOQuery_ITEMS->setKeyFields({QStringLiteral("ID")});
    // Links the two queries by name: ID_ALGORITHM of the current script feeds :ID_ALGORITHM of the
    // steps. Renaming the alias or the parameter alone breaks the link.
    ADOQuery_ALGORITHM->addDetail(ADOQuery_ITEMS, {QStringLiteral("ID_ALGORITHM")});
    // Both data sets report state changes here, so the save buttons follow edits made in the grid,
    // in the tree or by code.
    for (ado::Query* q : {ADOQuery_ALGORITHM, ADOQuery_ITEMS})
        connect(q, &ado::DataSet::stateChanged, this, [this] { UpdateSaveButtons(); });
    // These signals cover the changes of the row set as a whole; the handlers that add or delete a
    // script refresh the empty text themselves.
    for (auto signal : {&ado::DataSet::opened, &ado::DataSet::closed, &ado::DataSet::rowsReset})
        connect(ADOQuery_ALGORITHM, signal, this, [this] { UpdateEmptyText(); });

    // The order matters: BuildMenus attaches context menus to the table and the tree that the two
    // calls before it create.
    BuildGrid();
    BuildTree();
    BuildMenus();
    connect(ui->dxBarButtonAdd, &QAbstractButton::clicked, this, [this] { AddAlgorithmClick(); });
    connect(ui->BarButton_save, &QAbstractButton::clicked, this, [this] { SaveAlgorithmClick(); });
    connect(ui->dxBarButtonCopy, &QAbstractButton::clicked, this, [this] { CopyAlgorithmClick(); });
    connect(ui->dxBarButtonDelete, &QAbstractButton::clicked, this, [this] { DeleteAlgorithmClick(); });
    connect(ui->dxBarButtonRefresh, &QAbstractButton::clicked, this, [this] { RefreshAlgorithmClick(); });
    connect(ui->BarButton_save_items, &QAbstractButton::clicked, this, [this] { SaveItemClick(); });
    connect(ui->dxBarButtonCollapse, &QAbstractButton::clicked, this, [this] { CollapseAllClick(); });
    connect(ui->dxBarButtonDeleteItem, &QAbstractButton::clicked, this, [this] { DeleteItemClick(); });
    connect(ui->dxBarButtonRefreshItems, &QAbstractButton::clicked, this, [this] { RefreshItemsClick(); });
    ui->cxSplitter1->setStretchFactor(0, 2);
    ui->cxSplitter1->setStretchFactor(1, 3);
    UpdateSaveButtons();
}

Tfrm_SelectAlgorithm::~Tfrm_SelectAlgorithm()
{
    if (frm_SelectAlgorithm == this)
        frm_SelectAlgorithm = nullptr;
}

void Tfrm_SelectAlgorithm::BuildGrid()
{
    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    grid::TableView* view = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1 = view;
    grid::Column* key = view->addColumn(QStringLiteral("cxGrid1DBTableView1ID"));
    key->setFieldName(QStringLiteral("ID"));
    // The key column is hidden and kept out of customization, so the user cannot bring it into
    // view.
    key->setVisible(false);
    key->setCustomizable(false);
    grid::Column* name = view->addColumn(QStringLiteral("cxGrid1DBTableView1NAME"));
    name->setFieldName(QStringLiteral("NAME"));
    name->setCaption(QStringLiteral("Наименование"));
    name->setWidth(300);
    name->setFooterSummary(grid::SummaryKind::Count);
    view->setFooter(true);
    view->setFilterBox(true);
    view->setColumnAutoWidth(true);
    view->setDataSource(DataSource_ALGORITHM);
    // Errors from edits the grid posts itself get the same wording as those from
    // SaveAlgorithmClick.
    view->setOwnEditErrorHandler([](const QString& message) { say(QStringLiteral("Ошибка  сохранения: ") + message); });

    // The label is a child of the viewport and in no layout, so it lies over the row area and
    // UpdateEmptyText has to size it.
    m_emptyLabel = new QLabel(QStringLiteral("<Нет алгоритмов в списке>"), view->tableWidget()->viewport());
    m_emptyLabel->setObjectName(QStringLiteral("LabelEmptyList"));
    // Mouse events pass through the label, so a right click on the empty list still reaches the
    // table and its context menu.
    m_emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: gray;"));
    m_emptyLabel->hide();
}

void Tfrm_SelectAlgorithm::BuildTree()
{
    cxDBTreeList1 = new grid::DBTreeList(ui->PanelTree);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    ui->PanelTree->layout()->addWidget(cxDBTreeList1);
    cxDBTreeList1->NodeBackground = [this](int row) {
        // The colour depends on the row asked for, not on the current one. An invalid QColor means
        // no special background; it is returned for unmarked steps, for a null ISSELECT and when
        // the field is missing.
        const int marked = ADOQuery_ITEMS->fieldIndex(QStringLiteral("ISSELECT"));
        return marked >= 0 && ADOQuery_ITEMS->value(row, marked).toBool() ? MarkedColour : QColor();
    };
    cxDBTreeList1->setCaption(QStringLiteral("Описание"));
    cxDBTreeList1->setCheckField(QStringLiteral("ISSELECT"), QStringLiteral("Цвет"));
    // ID and PARENTID give the tree its shape and INFO its text, so the flat result of the steps
    // query needs no recursion in SQL.
    cxDBTreeList1->setDataSet(ADOQuery_ITEMS, QStringLiteral("ID"), QStringLiteral("PARENTID"), QStringLiteral("INFO"));
    QTreeView* tree = cxDBTreeList1->treeView();
    // With the last section stretched, the mark column would not keep its 60 pixels; the text
    // column takes the free width instead.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->resizeSection(1, 60);
    // a step left in edit is posted before the cursor moves to another
    cxDBTreeList1->BeforeFocusedNodeChange = [this] {
        if (editing(ADOQuery_ITEMS))
            SaveItemClick();
    };
}

void Tfrm_SelectAlgorithm::BuildMenus()
{
    AddItemMenu = new QMenu(this);
    AddItemMenu->setObjectName(QStringLiteral("AddItemMenu"));
    dxBarButtonSection = AddItemMenu->addAction(QStringLiteral("Раздел"), this, [this] { AddSectionClick(); });
    dxBarButtonSection->setObjectName(QStringLiteral("dxBarButtonSection"));
    dxBarButtonSubsection = AddItemMenu->addAction(QStringLiteral("Подраздел"), this, [this] { AddSubsectionClick(); });
    dxBarButtonSubsection->setObjectName(QStringLiteral("dxBarButtonSubsection"));
    ui->dxBarSubItemAdd->setMenu(AddItemMenu);
    // A click on the button opens the menu at once; the button has no action of its own.
    ui->dxBarSubItemAdd->setPopupMode(QToolButton::InstantPopup);

    // context menus: actions that follow their bar buttons' state
    auto mirror = [this](QMenu* menu, QAbstractButton* b) {
        // The menu action clicks the button, so both run the same handler and a disabled button
        // does nothing from the menu either.
        QAction* a = menu->addAction(b->text(), b, &QAbstractButton::click);
        a->setObjectName(b->objectName() + QStringLiteral("Menu"));
        a->setEnabled(b->isEnabled());
        // The button remembers its action under this property, where setCommandEnabled finds it.
        // It is stored as QObject* and must be read back as that type.
        b->setProperty("menuAction", QVariant::fromValue<QObject*>(a));
    };
    PopupMenuAlgorithm = new QMenu(this);
    PopupMenuAlgorithm->setObjectName(QStringLiteral("PopupMenuAlgorithm"));
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui->dxBarButtonAdd), static_cast<QAbstractButton*>(ui->BarButton_save),
                               static_cast<QAbstractButton*>(ui->dxBarButtonCopy),
                               static_cast<QAbstractButton*>(ui->dxBarButtonRefresh),
                               static_cast<QAbstractButton*>(ui->dxBarButtonDelete)})
        mirror(PopupMenuAlgorithm, b);
    PopupMenuItems = new QMenu(this);
    PopupMenuItems->setObjectName(QStringLiteral("PopupMenuItems"));
    QAction* add = PopupMenuItems->addMenu(AddItemMenu);
    add->setText(QStringLiteral("Добавить"));
    // The submenu's action is made by addMenu, not by mirror, so its link to the button is set by
    // hand; this way the gate disables both.
    ui->dxBarSubItemAdd->setProperty("menuAction", QVariant::fromValue<QObject*>(add));
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui->BarButton_save_items),
                               static_cast<QAbstractButton*>(ui->dxBarButtonRefreshItems),
                               static_cast<QAbstractButton*>(ui->dxBarButtonDeleteItem)})
        mirror(PopupMenuItems, b);

    QTableView* table = cxGrid1DBTableView1->tableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For scroll areas Qt gives this position in viewport coordinates. Mapping it through the
    // table itself would shift the menu by the size of the headers.
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& p) { PopupMenuAlgorithm->popup(table->viewport()->mapToGlobal(p)); });
    QTreeView* tree = cxDBTreeList1->treeView();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint& p) { PopupMenuItems->popup(tree->viewport()->mapToGlobal(p)); });
}

namespace {
void setCommandEnabled(QAbstractButton* b, bool On)
{
    b->setEnabled(On);
    // A button without the property gives a null pointer here, and then only the button changes.
    if (auto* a = qobject_cast<QAction*>(b->property("menuAction").value<QObject*>()))
        a->setEnabled(On);
}
} // namespace

// Applies the edit right to the commands and to in-place editing. The flag is also kept for the
// handlers, which test it again before they change anything.
void Tfrm_SelectAlgorithm::ApplyGate(bool Allowed)
{
    m_editAllowed = Allowed;
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui->dxBarButtonAdd),
                               static_cast<QAbstractButton*>(ui->dxBarButtonCopy),
                               static_cast<QAbstractButton*>(ui->dxBarButtonDelete),
                               static_cast<QAbstractButton*>(ui->dxBarSubItemAdd),
                               static_cast<QAbstractButton*>(ui->dxBarButtonDeleteItem)})
        setCommandEnabled(b, Allowed);
    // The two entries of the add menu are plain actions with no button behind them, so
    // setCommandEnabled does not reach them.
    dxBarButtonSection->setEnabled(Allowed);
    dxBarButtonSubsection->setEnabled(Allowed);
    cxGrid1DBTableView1->setEditing(Allowed);
    cxDBTreeList1->setEditable(Allowed);
}

void Tfrm_SelectAlgorithm::UpdateSaveButtons()
{
    // The state decides alone, whatever the gate says: with no edit pending there is nothing to
    // save and the button is off.
    setCommandEnabled(ui->BarButton_save, ADOQuery_ALGORITHM->active() && editing(ADOQuery_ALGORITHM));
    setCommandEnabled(ui->BarButton_save_items, ADOQuery_ITEMS->active() && editing(ADOQuery_ITEMS));
}

void Tfrm_SelectAlgorithm::UpdateEmptyText()
{
    // A closed list counts as empty, so the text also appears when the query could not be opened.
    const bool empty = !ADOQuery_ALGORITHM->active() || ADOQuery_ALGORITHM->isEmpty();
    m_emptyLabel->setVisible(empty);
    // The label is fitted to the viewport's current size on each call.
    m_emptyLabel->setGeometry(m_emptyLabel->parentWidget()->rect());
}

void Tfrm_SelectAlgorithm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CentreOnFirstShow(this, m_shown))
        FormShow();
}

// Scripts are opened before steps because the steps query needs the key of the current script. If
// opening fails, the error is shown and the remaining steps still run, so the gate is applied in
// that case too.
void Tfrm_SelectAlgorithm::FormShow()
{
    try {
        if (!ADOQuery_ALGORITHM->active())
            ADOQuery_ALGORITHM->open();
        if (!ADOQuery_ITEMS->active())
            ADOQuery_ITEMS->open();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    RestoreLayouts();
    cxDBTreeList1->treeView()->expandAll();
    // Without a data module the window is read-only.
    ApplyGate(DataModule1 && DataModule1->GeneralRights.UseSpr);
    UpdateEmptyText();
    UpdateSaveButtons();
}

namespace {
// a layout step that fails is given up quietly: the window stays as built
template <class Step>
void quietly(Step step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}
} // namespace

void Tfrm_SelectAlgorithm::RestoreLayouts()
{
    // Each layout has its own guard, so a grid layout that cannot be read does not keep the tree
    // from getting its own.
    quietly([this] { cxGrid1DBTableView1->restoreFromRegistry(GridStorage, GridViewName); });
    quietly([this] { cxDBTreeList1->restoreFromRegistry(TreeStorage, TreeViewName); });
}

void Tfrm_SelectAlgorithm::StoreLayouts()
{
    quietly([this] { cxGrid1DBTableView1->storeToRegistry(GridStorage, GridViewName); });
    quietly([this] { cxDBTreeList1->storeToRegistry(TreeStorage, TreeViewName); });
}

bool Tfrm_SelectAlgorithm::HasCurrentAlgorithm() const
{
    // The handlers call this before reading fields of the scripts query, which have no row to read
    // from in a closed or empty set.
    return ADOQuery_ALGORITHM->active() && !ADOQuery_ALGORITHM->isEmpty();
}

// --- scripts

void Tfrm_SelectAlgorithm::AddAlgorithmClick()
{
    if (!m_editAllowed)
        return;
    try {
        // A pending edit is posted first. If that post fails, the catch below reports it and no
        // script is added.
        if (editing(ADOQuery_ALGORITHM))
            ADOQuery_ALGORITHM->post();
        ADOQuery_ALGORITHM->insert();
        // The row is stored at once under the name "..." and is a full record before the user
        // renames it, so steps can be attached to it.
        ADOQuery_ALGORITHM->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("..."));
        ADOQuery_ALGORITHM->post();
    } catch (const std::exception& e) {
        // Only an unfinished insert is cancelled. When the post of an ordinary edit failed, the
        // user's text stays in place to be corrected.
        if (ADOQuery_ALGORITHM->state() == ado::DataSetState::Insert)
            ADOQuery_ALGORITHM->cancel();
        say(QStringLiteral("Ошибка  добавления: ") + ExceptionText(e));
        return;
    }
    cxGrid1DBTableView1->setFocusedRecord(ADOQuery_ALGORITHM->recNo());
    UpdateEmptyText();
}

// Returns false when the post fails; done() relies on this to keep the window open.
bool Tfrm_SelectAlgorithm::SaveAlgorithmClick()
{
    try {
        // Text in an open cell editor is not yet in the data set, so it is handed over first;
        // otherwise the post would miss it.
        if (cxGrid1DBTableView1->editorRecord() >= 0)
            cxGrid1DBTableView1->postEditor();
        ADOQuery_ALGORITHM->post();
    } catch (const std::exception& e) {
        say(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
    UpdateSaveButtons();
    return true;
}

void Tfrm_SelectAlgorithm::DeleteAlgorithmClick()
{
    if (!m_editAllowed || !HasCurrentAlgorithm())
        return;
    if (!DataModule1 || !DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        // Changes to the row about to be deleted are dropped, so a value that cannot be posted
        // does not block the deletion.
        if (editing(ADOQuery_ALGORITHM))
            ADOQuery_ALGORITHM->cancel();
        // the script's steps go with it (the database deletes them in the same statement)
        ADOQuery_ALGORITHM->deleteRecord();
    } catch (const std::exception& e) {
        say(QStringLiteral("Ошибка  удаления: ") + ExceptionText(e));
    }
    UpdateEmptyText();
}

void Tfrm_SelectAlgorithm::RefreshAlgorithmClick()
{
    try {
        // The key is read before the query closes. With no current script it stays an invalid
        // QVariant and the locate below is skipped.
        const QVariant current = HasCurrentAlgorithm() ? ADOQuery_ALGORITHM->fieldByName(QStringLiteral("ID")).value()
                                                       : QVariant();
        // A refresh discards pending edits in both lists, unlike adding or closing, which post
        // them.
        if (editing(ADOQuery_ALGORITHM))
            ADOQuery_ALGORITHM->cancel();
        if (editing(ADOQuery_ITEMS))
            ADOQuery_ITEMS->cancel();
        ADOQuery_ALGORITHM->close();
        ADOQuery_ALGORITHM->open();
        if (current.isValid())
            ADOQuery_ALGORITHM->locate(QStringLiteral("ID"), current);
        // The steps may still be closed, for example after a failed open in FormShow, so a refresh
        // also serves as a second try.
        if (!ADOQuery_ITEMS->active())
            ADOQuery_ITEMS->open();
        cxDBTreeList1->treeView()->expandAll();
    } catch (const std::exception& e) {
        say(QStringLiteral("Ошибка обновления: ") + ExceptionText(e));
    }
    UpdateEmptyText();
}

void Tfrm_SelectAlgorithm::CopyAlgorithmClick()
{
    if (!m_editAllowed)
        return;
    if (!HasCurrentAlgorithm()) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(NoScript);
        return;
    }
    QVariant copy;
    try {
        // The pending edit is posted first, so the copy takes the name as it is stored.
        if (editing(ADOQuery_ALGORITHM))
            ADOQuery_ALGORITHM->post();
        copy = CopyAlgorithm(ADOQuery_ALGORITHM->fieldByName(QStringLiteral("ID")).value(),
                             ADOQuery_ALGORITHM->fieldByName(QStringLiteral("NAME")).asString());
        // The copy was written by separate queries, so the list has to be read again before the
        // new key can be found and focused.
        ADOQuery_ALGORITHM->requery();
        ADOQuery_ALGORITHM->locate(QStringLiteral("ID"), copy);
        cxGrid1DBTableView1->setFocusedRecord(ADOQuery_ALGORITHM->recNo());
    } catch (const std::exception& e) {
        say(QStringLiteral("Ошибка создания копии: ") + ExceptionText(e));
    }
    UpdateEmptyText();
}

// Inserts a new script with the same name, reads the source's steps into memory, groups them by
// parent and inserts them from the top down. A parent goes in before its children because their
// PARENTID must be the key the new parent has just received. Returns the key of the new script;
// errors reach the caller as exceptions.
QVariant Tfrm_SelectAlgorithm::CopyAlgorithm(const QVariant& SourceId, const QString& Name)
{
    ado::Connection& connection = *DataModule1->ADOConnection1;
    // the copy is written whole or not at all
    ado::Transaction transaction(connection);
    ado::Query script(&connection);
    script.setSql(QStringLiteral("INSERT INTO LIST_SPR_CONTACT_ALGORITHM (NAME) VALUES (:NAME) RETURNING ID"));
    script.paramByName(QStringLiteral("NAME")).setValue(Name);
    // The statement is opened like a SELECT because RETURNING delivers a row, and that row holds
    // the new key.
    script.open();
    const QVariant copyId = script.fieldByName(QStringLiteral("ID")).value();

    struct Step { QVariant id; QVariant parent; QVariant info; QVariant marked; };
    ado::Query source(&connection);
    source.setSql(QStringLiteral("SELECT ID, PARENTID, INFO, ISSELECT FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS "
                                 "WHERE ID_LIST_SPR_CONTACT_ALGORITHM = :ID ORDER BY ID"));
    source.paramByName(QStringLiteral("ID")).setValue(SourceId);
    source.open();
    QList<Step> steps;
    // Keys are compared as text, so the integer type a column arrives in does not matter.
    QSet<QString> ids;
    for (source.first(); !source.eof(); source.next()) {
        steps.append({source.fieldByName(QStringLiteral("ID")).value(), source.fieldByName(QStringLiteral("PARENTID")).value(),
                      source.fieldByName(QStringLiteral("INFO")).value(), source.fieldByName(QStringLiteral("ISSELECT")).value()});
        ids.insert(steps.last().id.toString());
    }
    // children by parent, in the order read; a step whose parent is none of this
    // script's steps (null, -1) stands at the top, as the tree shows it
    QHash<QString, QList<int>> children;
    QList<int> top;
    // Example: steps 5 (no parent), 6 and 7 (parent 5) and 8 (parent 99, not in this script) give
    // top = 0, 3 and children["5"] = 1, 2, all indexes into steps. They are then inserted in the
    // order 5, 6, 7, 8.
    for (int i = 0; i < steps.size(); ++i) {
        const QVariant& p = steps[i].parent;
        // A step that names itself as parent also goes to the top; as its own child it would not
        // be reached from there and would be missing from the copy.
        if (p.isNull() || !ids.contains(p.toString()) || p.toString() == steps[i].id.toString())
            top << i;
        else
            children[p.toString()] << i;
    }
    ado::Query insert(&connection);
    insert.setSql(QStringLiteral("INSERT INTO LIST_SPR_CONTACT_ALGORITHM_ITEMS "
                                 "(ID_LIST_SPR_CONTACT_ALGORITHM, PARENTID, INFO, ISSELECT) "
                                 "VALUES (:SCRIPT, :PARENTID, :INFO, :ISSELECT) RETURNING ID"));
    std::function<void(int, const QVariant&)> copyStep = [&](int index, const QVariant& newParent) {
        const Step& s = steps[index];
        // One query object serves all inserts, so the previous result is closed before new
        // parameters are set.
        insert.close();
        insert.paramByName(QStringLiteral("SCRIPT")).setValue(copyId);
        insert.paramByName(QStringLiteral("PARENTID")).setValue(newParent);
        insert.paramByName(QStringLiteral("INFO")).setValue(s.info);
        // A null mark is stored as false in the copy.
        insert.paramByName(QStringLiteral("ISSELECT")).setValue(s.marked.isNull() ? QVariant(false) : s.marked);
        insert.open();
        // The new key is taken out before the recursion, because the nested call closes and
        // reopens this same query.
        const QVariant newId = insert.fieldByName(QStringLiteral("ID")).value();
        // A step without children gives an empty list, which ends the recursion.
        for (int child : children.value(s.id.toString()))
            copyStep(child, newId);
    };
    // Top steps get a typed NULL as parent, so a source value of -1 or a foreign key is not
    // carried over.
    for (int index : top)
        copyStep(index, QVariant(QMetaType(QMetaType::Int)));
    transaction.commit();
    return copyId;
}

// --- steps

void Tfrm_SelectAlgorithm::AddSectionClick() { AddItem(false); }

void Tfrm_SelectAlgorithm::AddSubsectionClick() { AddItem(true); }

// Adds an empty step to the current script. With step 12 current, a subsection gets PARENTID 12,
// while a section gets NULL and stands at the top.
void Tfrm_SelectAlgorithm::AddItem(bool Subsection)
{
    if (!m_editAllowed)
        return;
    if (!HasCurrentAlgorithm()) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(NoScript);
        return;
    }
    try {
        if (editing(ADOQuery_ITEMS))
            ADOQuery_ITEMS->post();
        QVariant parent(QMetaType(QMetaType::Int));
        // The parent's key must be read before insert(), which moves on to the new row. If the
        // script has no steps, a subsection becomes a top step.
        if (Subsection && ADOQuery_ITEMS->active() && !ADOQuery_ITEMS->isEmpty())
            parent = ADOQuery_ITEMS->fieldByName(QStringLiteral("ID")).value();
        ADOQuery_ITEMS->insert();
        // The owning script is written explicitly; the steps query selects by this field, so
        // without it the step would not show up again.
        ADOQuery_ITEMS->fieldByName(QStringLiteral("ID_LIST_SPR_CONTACT_ALGORITHM"))
            .setValue(ADOQuery_ALGORITHM->fieldByName(QStringLiteral("ID")).value());
        ADOQuery_ITEMS->fieldByName(QStringLiteral("ISSELECT")).setValue(false);
        ADOQuery_ITEMS->fieldByName(QStringLiteral("PARENTID")).setValue(parent);
        ADOQuery_ITEMS->fieldByName(QStringLiteral("INFO")).setValue(QString());
        ADOQuery_ITEMS->post();
    } catch (const std::exception& e) {
        // As with scripts, only a failed insert is cancelled, not an edit whose post failed before
        // it.
        if (ADOQuery_ITEMS->state() == ado::DataSetState::Insert)
            ADOQuery_ITEMS->cancel();
        say(QStringLiteral("Ошибка добавления: ") + ExceptionText(e));
        return;
    }
    cxDBTreeList1->focusKey(ADOQuery_ITEMS->fieldByName(QStringLiteral("ID")).value());
}

// Serves the save button, the tree's focus change and done(); only the last one uses the result,
// to stay open after a failed post.
bool Tfrm_SelectAlgorithm::SaveItemClick()
{
    try {
        ADOQuery_ITEMS->post();
    } catch (const std::exception& e) {
        say(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
    UpdateSaveButtons();
    return true;
}

void Tfrm_SelectAlgorithm::DeleteItemClick()
{
    if (!m_editAllowed || !ADOQuery_ITEMS->active() || ADOQuery_ITEMS->isEmpty())
        return;
    if (!DataModule1 || !DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    // The pending edit is dropped before the keys are read, so PARENTID below is the stored value
    // and not an unsaved one.
    if (editing(ADOQuery_ITEMS))
        ADOQuery_ITEMS->cancel();
    const QVariant id = ADOQuery_ITEMS->fieldByName(QStringLiteral("ID")).value();
    const QVariant parent = ADOQuery_ITEMS->fieldByName(QStringLiteral("PARENTID")).value();
    // the cursor goes to the step after the deleted one (or before it at the end)
    QVariant stay;
    // Row numbers start at 0. With five rows, deleting row 2 moves to the step in row 3 and
    // deleting row 4 to the one in row 3; deleting the only row leaves stay invalid and nothing is
    // focused.
    const int row = ADOQuery_ITEMS->recNo();
    const int keyColumn = ADOQuery_ITEMS->fieldIndex(QStringLiteral("ID"));
    if (row + 1 < ADOQuery_ITEMS->recordCount())
        stay = ADOQuery_ITEMS->value(row + 1, keyColumn);
    else if (row > 0)
        stay = ADOQuery_ITEMS->value(row - 1, keyColumn);
    try {
        // the step and the lifting of its children one level up: whole or nothing
        ado::Connection& connection = *DataModule1->ADOConnection1;
        ado::Transaction transaction(connection);
        ado::Command remove(&connection);
        remove.setCommandText(QStringLiteral("DELETE FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS WHERE ID = :ID"));
        remove.paramByName(QStringLiteral("ID")).setValue(id);
        remove.execute();
        // Children take over the deleted step's own parent. In the chain 3, 7, 9, deleting 7 gives
        // 9 the parent 3; if 7 stood at the top with NULL, 9 moves to the top.
        ado::Command lift(&connection);
        lift.setCommandText(QStringLiteral("UPDATE LIST_SPR_CONTACT_ALGORITHM_ITEMS SET PARENTID = :PARENTID "
                                           "WHERE PARENTID = :ID AND ID_LIST_SPR_CONTACT_ALGORITHM = :SCRIPT"));
        lift.paramByName(QStringLiteral("PARENTID")).setValue(parent);
        lift.paramByName(QStringLiteral("ID")).setValue(id);
        // The script key limits the update to steps of the current script.
        lift.paramByName(QStringLiteral("SCRIPT")).setValue(ADOQuery_ALGORITHM->fieldByName(QStringLiteral("ID")).value());
        lift.execute();
        transaction.commit();
    } catch (const std::exception& e) {
        say(QStringLiteral("Ошибка  удаления: ") + ExceptionText(e));
        // After a failed transaction the list is not read again, so the tree stays as it was.
        return;
    }
    QTreeView* tree = cxDBTreeList1->treeView();
    // Painting is held back while the tree is rebuilt and the focus moves, so the states in
    // between do not flicker.
    tree->setUpdatesEnabled(false);
    try {
        ADOQuery_ITEMS->requery();
        if (stay.isValid())
            cxDBTreeList1->focusKey(stay);
    } catch (const std::exception& e) {
        say(QStringLiteral("Ошибка обновления: ") + ExceptionText(e));
    }
    // Stands after the catch so that painting is switched on again even when the requery failed.
    tree->setUpdatesEnabled(true);
}

void Tfrm_SelectAlgorithm::RefreshItemsClick()
{
    try {
        // An unsaved step is discarded here, not posted.
        if (editing(ADOQuery_ITEMS))
            ADOQuery_ITEMS->cancel();
        ADOQuery_ITEMS->requery();
        cxDBTreeList1->treeView()->expandAll();
    } catch (const std::exception& e) {
        say(QStringLiteral("Ошибка обновления: ") + ExceptionText(e));
    }
}

void Tfrm_SelectAlgorithm::CollapseAllClick() { cxDBTreeList1->treeView()->collapseAll(); }

// QDialog leads accept, reject, Escape and the close button through done(), so this one check
// covers them all. An open cell editor counts as a pending edit, because its text may not have
// reached the data set yet.
void Tfrm_SelectAlgorithm::done(int result)
{
    // pending edits are posted first, scripts then steps; a post that fails keeps the window
    if (ADOQuery_ALGORITHM->active() && (editing(ADOQuery_ALGORITHM) || cxGrid1DBTableView1->editorRecord() >= 0)
        && !SaveAlgorithmClick())
        return;
    if (ADOQuery_ITEMS->active() && editing(ADOQuery_ITEMS) && !SaveItemClick())
        return;
    // Layouts are stored only once both posts have gone through and the window is really closing.
    StoreLayouts();
    QDialog::done(result);
}
