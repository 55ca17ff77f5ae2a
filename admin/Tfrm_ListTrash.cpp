/*
 * Shows the recycle bin of one module at a time and restores or purges its rows. Picking a module
 * in the tree runs ModuleSelected, which checks the right, opens the list through OpenList and
 * shows the grid. TrashListSql builds the statement from the TrashLists table, the user's read
 * filter and the search text. The commands take their ids from the focused row or from the ticked
 * rows, ask first, act row by row, and then re-read the list through ButtonEdit_findChange. The
 * handlers check MayUseTrash again for themselves instead of relying on disabled buttons.
 */
#include "Tfrm_ListTrash.h"
#include "ErrorText.h"
#include "ModuleTree.h"
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListTrash.h"
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeWidget>

Tfrm_ListTrash* frm_ListTrash = nullptr;

namespace {

// One module's bin: the rows of Table (joined as From) with TRASH = 1, keyed by Key and
// named by Name.
struct TTrashList {
    // The same number is held in Qt::UserRole of the tree's nodes, looked up in ModuleRights and
    // passed to PURGE_TRASH_ROW as :ID_MODULE.
    int Module;
    const char* Table;
    const char* From;
    const char* Key;
    const char* Name;
};

// Table is the bare name used to qualify columns, while From may add a join that supplies the
// name. In a left join a row whose lookup entry is missing stays in the list, and TrashListSql
// gives it an empty NAME. A module gets a bin here by a new entry whose Table has the columns
// TRASH, MANAGER_TRASH and DATE_TRASH, and ID_COMPANY too if a read filter is to apply.
constexpr TTrashList TrashLists[] = {
    {0, "LIST_CONTACT_MAN", "LIST_CONTACT_MAN", "ID_CONTACT_MAN", "LIST_CONTACT_MAN.CONTACT_MAN_NAME"},
    {1, "COMPANY", "COMPANY", "ID_COMPANY", "COMPANY.COMPANY_NAME"},
    {2, "LIST_CONTACT_COMPANY",
     "LIST_CONTACT_COMPANY INNER JOIN VID_CONTACT ON VID_CONTACT.ID_VID_CONTACT = LIST_CONTACT_COMPANY.ID_VID_CONTACT",
     "ID_CONTACT", "VID_CONTACT.DISCRIPTION_VID_CONTCT"},
    {3, "LIST_PROJECT_COMPANY",
     "LIST_PROJECT_COMPANY LEFT OUTER JOIN LIST_SPR_PROJECT "
     "ON LIST_SPR_PROJECT.ID_LIST_SPR_PROJECT = LIST_PROJECT_COMPANY.ID_LIST_SPR_PROJECT",
     "ID_LIST_PROJECT_COMPANY", "LIST_SPR_PROJECT.NAME_PROJECT"},
    {4, "LIST_DOCUMENTS",
     "LIST_DOCUMENTS LEFT JOIN TIP_DOCUMENTS ON LIST_DOCUMENTS.ID_TIP_DOC = TIP_DOCUMENTS.ID_TIP_DOCUMENT", "ID_DOC",
     "TIP_DOCUMENTS.TIP_DOCUMENT"},
    {5, "LIST_MANYS", "LIST_MANYS LEFT JOIN LIST_SPR_NAPR_MONY ON LIST_MANYS.ID_NAPR = LIST_SPR_NAPR_MONY.ID_NAPR_MONY",
     "ID_MANY", "LIST_SPR_NAPR_MONY.NAPR_MONY"},
    {6, "LIST_STOCK_DOC",
     "LIST_STOCK_DOC LEFT JOIN LIST_SPR_STOCK_DOC_TYPE "
     "ON LIST_SPR_STOCK_DOC_TYPE.ID_STOCK_DOC_TYPE = LIST_STOCK_DOC.ID_STOCK_DOC_TYPE",
     "ID_LIST_STOCK_DOC", "LIST_SPR_STOCK_DOC_TYPE.NAME"},
    {12, "LIST_ATACH_DOCUMENTS", "LIST_ATACH_DOCUMENTS", "ID_LIST_ATACH_DOC", "LIST_ATACH_DOCUMENTS.FILE_NAME_ATACH"},
    {13, "LIST_MSOUTLOOK_MESSAGES", "LIST_MSOUTLOOK_MESSAGES", "ID_LIST_MSOUTLOOK_MESSAGES",
     "LIST_MSOUTLOOK_MESSAGES.ITEM_SUBJECT"},
    {20, "LIST_DEAL", "LIST_DEAL LEFT JOIN LIST_TYPE_DEAL ON LIST_TYPE_DEAL.ID_TYPE_DEAL = LIST_DEAL.ID_TYPE_DEAL",
     "ID_DEAL", "LIST_TYPE_DEAL.TYPE_DEAL"},
};

// Gives a pointer into the constant table, so the caller never frees it. For an id without an
// entry, 7 for example, it gives nullptr, which TrashListSql turns into an empty statement.
const TTrashList* trashList(int moduleId)
{
    for (const TTrashList& t : TrashLists)
        if (t.Module == moduleId)
            return &t;
    return nullptr;
}

const QString NoRowFocused = QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку.");
const QString NoRowMarked = QStringLiteral("Позиции не отмечены. Укажите позицию и повторите попытку.");

} // namespace

// --- the lists ---

QString Tfrm_ListTrash::WithoutNotInBinConditions(const QString& ReadFilter)
{
    // Matches whatever table name stands before .TRASH, so a condition on a joined table goes as
    // well as one on the module's own table.
    static const QRegularExpression isnullForm(QStringLiteral("isnull\\(\\s*\\w+\\.TRASH\\s*,\\s*0\\s*\\)\\s*=\\s*0"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The back reference \1 demands the same table on both sides: "(LIST_DEAL.TRASH = 0 OR
    // LIST_DEAL.TRASH IS NULL)" matches, a pair naming two different tables does not.
    static const QRegularExpression orNullForm(
        QStringLiteral("\\(\\s*(\\w+)\\.TRASH\\s*=\\s*0\\s+OR\\s+\\1\\.TRASH\\s+IS\\s+NULL\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = ReadFilter;
    // The condition is replaced by a true one and not cut out, so the AND or OR around it stays
    // valid SQL: "isnull(COMPANY.TRASH, 0) = 0 AND X = 5" becomes "1 = 1 AND X = 5".
    text.replace(isnullForm, QStringLiteral("1 = 1"));
    text.replace(orNullForm, QStringLiteral("(1 = 1)"));
    return text;
}

// Builds the text in clause order: columns, From, the optional COMPANY join, TRASH = 1, the read
// filter, the search, the sort. For module 1 with no filter it selects COMPANY.ID_COMPANY AS ID
// from COMPANY where COMPANY.TRASH = 1, sorted by that key. The search text is not placed in the
// statement; it stays the parameter :FIND, which the caller must set before opening.
QString Tfrm_ListTrash::TrashListSql(int ModuleId, const QString& ReadFilter)
{
    const TTrashList* t = trashList(ModuleId);
    if (!t)
        return {};
    const QString table = QLatin1String(t->Table);
    const QString name = QLatin1String(t->Name);
    // a row without a name still counts in the footer
    QString sql = QStringLiteral("SELECT %1.%2 AS ID, coalesce(%3::text, '') AS NAME, %1.MANAGER_TRASH, %1.DATE_TRASH, "
                                 "false AS ischeck\nFROM %4")
                      .arg(table, QLatin1String(t->Key), name, QLatin1String(t->From));
    // The not-in-bin conditions have to go first: joined by AND with TRASH = 1 they would leave
    // the list empty.
    QString scope = WithoutNotInBinConditions(ReadFilter).trimmed();
    // The filter may come with its own WHERE. The word's five letters are dropped because the
    // filter is attached below with AND, so "WHERE X = 5" becomes "X = 5".
    if (scope.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
        scope = scope.mid(5).trimmed();
    // The join lets the filter name columns of COMPANY. It is left out for module 1, whose From is
    // COMPANY itself, as the same table name twice would be an SQL error, and it is not needed
    // without a filter.
    if (!scope.isEmpty() && ModuleId != 1)
        sql += QStringLiteral("\nLEFT JOIN COMPANY ON COMPANY.ID_COMPANY = %1.ID_COMPANY").arg(table);
    // TRASH is qualified because COMPANY, which may be joined, has a column of that name too.
    sql += QStringLiteral("\nWHERE %1.TRASH = 1").arg(table);
    // The brackets keep an OR inside the filter from bypassing TRASH = 1. The filter is appended
    // with + and not through arg(), so a percent sign followed by a digit in it is not taken for a
    // placeholder.
    if (!scope.isEmpty())
        sql += QStringLiteral("\nAND (") + scope + QStringLiteral(")");
    // the typed text is found as it stands: no character of it is a pattern
    sql += QStringLiteral("\nAND (:FIND = '' OR strpos(lower(coalesce(%1::text, '')), lower(:FIND)) > 0)").arg(name);
    sql += QStringLiteral("\nORDER BY %1.%2").arg(table, QLatin1String(t->Key));
    return sql;
}

// Contact persons (0), files (12) and messages (13) are looked up under module 1, the others under
// their own id: 13 asks for the right of 1, 20 for that of 20. Without a data module the answer is
// no.
bool Tfrm_ListTrash::MayUseTrash(int ModuleId)
{
    if (!DataModule1)
        return false;
    const int module = ModuleId == 0 || ModuleId == 12 || ModuleId == 13 ? 1 : ModuleId;
    return DataModule1->ModuleRights.value(module).UseTrash;
}

// --- the window ---

Tfrm_ListTrash::Tfrm_ListTrash(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListTrash>())
{
    ui->setupUi(this);
    // Without a data module the window can still be built; its queries then get a null connection.
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_modules = new ado::Query(connection, this);
    ADOQuery_modules->setObjectName(QStringLiteral("ADOQuery_modules"));
    // Module 0 is listed whatever its USE_ADD_SETTINGS says, the others only when it is 'True'. Of
    // the ids, those below 14 other than 6 pass, and 20: with the flag set 13 is listed and 14 is
    // not.
    ADOQuery_modules->setSql(QStringLiteral(
        "SELECT ID, ID_MODULE, MODULE_NAME FROM SITTINGS_LIST_MODULE "
        "WHERE (USE_ADD_SETINGS = 'True' OR ID_MODULE = 0) AND (ID_MODULE < 14 OR ID_MODULE = 20) AND ID_MODULE <> 6 "
        "ORDER BY ID"));
    ADOQuery_trash = new ado::Query(connection, this);
    ADOQuery_trash->setObjectName(QStringLiteral("ADOQuery_trash"));
    // Nothing is written back through this query: restoring goes through the data module and
    // purging through a query of its own.
    ADOQuery_trash->setReadOnly(true);

    cxGrid1 = new grid::Grid(ui->PanelList);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelList->layout()->addWidget(cxGrid1);
    grid::TableView* v = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1 = v;
    struct ColumnDef {
        const char* Field;
        const char* Caption;
        int Width;
    };
    // The field names must equal the column aliases in TrashListSql, which are the same for every
    // module, so one set of columns serves all the bins.
    const ColumnDef columns[] = {{"ischeck", "V", 28},         {"ID", "ID", 60},        {"NAME", "Наименование", 290},
                                 {"MANAGER_TRASH", "Удалил", 150}, {"DATE_TRASH", "Дата", 125}};
    for (const ColumnDef& c : columns) {
        grid::Column* column = v->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(c.Field));
        column->setFieldName(QLatin1String(c.Field));
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setWidth(c.Width);
        column->setReadOnly(true);
    }
    grid::Column* check = v->columnByFieldName(QStringLiteral("ischeck"));
    check->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    check->setSortingAllowed(false);
    grid::Column* names = v->columnByFieldName(QStringLiteral("NAME"));
    names->setFooterSummary(grid::SummaryKind::Count);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    date.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    date.readOnly = true;
    v->columnByFieldName(QStringLiteral("DATE_TRASH"))->setEditor(date);
    // one button per row restores that row
    grid::Column* restore = v->addColumn(QStringLiteral("cxGrid1DBTableView1Restore"));
    restore->setCaption(QString());
    restore->setWidth(110);
    restore->setSortingAllowed(false);
    restore->setReadOnly(true);
    grid::EditorProperties button = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    button.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("Восстановить")}};
    button.alwaysShowButton = true;
    // The handler gets no row of its own to work on; RestoreRowClick takes the grid's focused
    // record.
    button.onButtonClick = [this](QObject*, int) { RestoreRowClick(); };
    restore->setEditor(button);
    v->setFooter(true);
    // With editing off a tick is not made by a cell editor; the click and key handlers connected
    // below do the marking.
    v->setEditing(false);
    v->setEmptyText(QStringLiteral("<Корзина модуля пуста>"));
    v->setDataSource(new ado::DataSource(ADOQuery_trash, this));
    connect(v, &grid::TableView::cellClicked, this, [v](int record, grid::Column* column) { MarkCellClick(v, record, column); });
    connect(v, &grid::TableView::keyPressed, this, [v](int key) { MarkKeyPress(v, key); });
    // Stays hidden until ModuleSelected has checked the right for the current module.
    cxGrid1->hide();

    // "Список" and the context menu
    dxBarSubItemList = new QMenu(this);
    dxBarSubItemList->setObjectName(QStringLiteral("dxBarSubItemList"));
    QAction* markAll = dxBarSubItemList->addAction(QStringLiteral("Отметить все"));
    markAll->setObjectName(QStringLiteral("dxBarButtonMarkAll"));
    QAction* unmarkAll = dxBarSubItemList->addAction(QStringLiteral("Снять отметки"));
    unmarkAll->setObjectName(QStringLiteral("dxBarButtonUnmarkAll"));
    ui->dxBarSubItemListButton->setMenu(dxBarSubItemList);
    connect(markAll, &QAction::triggered, this, &Tfrm_ListTrash::dxBarButtonMarkAllClick);
    connect(unmarkAll, &QAction::triggered, this, &Tfrm_ListTrash::dxBarButtonUnmarkAllClick);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* purgeItem = PopupMenu1->addAction(QStringLiteral("Очистить записи"));
    purgeItem->setObjectName(QStringLiteral("dxBarButtonPurgeItem"));
    // The menu item presses the button instead of calling the slot, so both take one path, and a
    // disabled button does nothing.
    connect(purgeItem, &QAction::triggered, ui->dxBarButtonPurge, &QPushButton::click);
    // The item's state is copied from the button each time the menu is about to open, so
    // ModuleSelected has to switch only the button.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this, purgeItem] { purgeItem->setEnabled(ui->dxBarButtonPurge->isEnabled()); });
    QTableView* table = v->tableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as a table view Qt gives the position in viewport coordinates, so it
    // is mapped from the viewport; mapping from the table would shift the menu by the size of the
    // headers.
    connect(table, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& at) {
        PopupMenu1->popup(v->tableWidget()->viewport()->mapToGlobal(at));
    });

    connect(ui->cxTreeList_modules, &QTreeWidget::currentItemChanged, this, [this] { ModuleSelected(); });
    connect(ui->dxBarButtonRestore, &QPushButton::clicked, this, &Tfrm_ListTrash::dxBarButtonRestoreClick);
    connect(ui->dxBarButtonPurge, &QPushButton::clicked, this, &Tfrm_ListTrash::dxBarButtonPurgeClick);
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_ListTrash::ButtonEdit_findChange);
}

Tfrm_ListTrash::~Tfrm_ListTrash()
{
    // The global pointer is cleared only while it still points at this window, so destroying an
    // older window does not lose a newer one.
    if (frm_ListTrash == this)
        frm_ListTrash = nullptr;
}

// Show events can come again, after the window was hidden for example. The flag lets only the
// first one load the modules, so the chosen module and the ticks are not reset later.
void Tfrm_ListTrash::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ListTrash::FormShow()
{
    // Clearing and filling the tree may change its current item; with signals blocked
    // ModuleSelected does not run on a half-built list.
    QSignalBlocker quiet(ui->cxTreeList_modules);
    ui->cxTreeList_modules->clear();
    try {
        admin::FillModuleTree(ui->cxTreeList_modules, ADOQuery_modules);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка запроса SQL: ") + ExceptionText(e));
    }
    // Signals must be on again before the first node is made current, as it is that change which
    // runs ModuleSelected and opens the first bin. With an empty tree nothing is selected and the
    // grid stays hidden.
    quiet.unblock();
    if (QTreeWidgetItem* first = ui->cxTreeList_modules->topLevelItem(0))
        ui->cxTreeList_modules->setCurrentItem(first);
}

int Tfrm_ListTrash::CurrentModuleId() const
{
    QTreeWidgetItem* node = ui->cxTreeList_modules->currentItem();
    return node ? node->data(0, Qt::UserRole).toInt() : -1;
}

// Re-reads the bin of the current module with the text now in the search box. It throws on
// failure, and both callers turn that into a message. It does not check the right, so a caller has
// to do that first.
void Tfrm_ListTrash::OpenList()
{
    const int module = CurrentModuleId();
    ADOQuery_trash->close();
    const QString sql = TrashListSql(module, DataModule1->ReadFilterOf(module));
    // An empty statement means a module without an entry in TrashLists. The throw takes the same
    // way as a database error and leaves the query closed.
    if (sql.isEmpty())
        throw std::runtime_error(QStringLiteral("у модуля нет корзины.").toStdString());
    ADOQuery_trash->setSql(sql);
    ADOQuery_trash->paramByName(QStringLiteral("FIND")).setDataType(QMetaType::QString);
    // The statement uses :FIND twice, and setting it by name once serves both places. An empty
    // text makes ":FIND = ''" true and lets every name through.
    ADOQuery_trash->paramByName(QStringLiteral("FIND")).setValue(ui->ButtonEdit_find->text());
    ADOQuery_trash->open();
}

void Tfrm_ListTrash::ModuleSelected()
{
    const bool allowed = MayUseTrash(CurrentModuleId());
    // without the right nothing of the bin is read
    if (allowed) {
        try {
            OpenList();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка запроса SQL: ") + ExceptionText(e));
        }
    } else {
        // Closes the list of the module left behind, so its rows do not stay loaded under a module
        // the user may not open.
        ADOQuery_trash->close();
    }
    cxGrid1->setVisible(allowed);
    ui->cxLabel_closed->setVisible(!allowed);
    ui->dxBarButtonRestore->setEnabled(allowed);
    ui->dxBarButtonPurge->setEnabled(allowed);
}

// Serves typing in the search box and is also called by the commands to re-read the list when they
// are done, so the search text still applies then.
void Tfrm_ListTrash::ButtonEdit_findChange()
{
    if (!MayUseTrash(CurrentModuleId()))
        return;
    try {
        OpenList();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка запроса SQL: ") + ExceptionText(e));
    }
}

// Turns the ticked records into row ids. The ids are copied out, so they stay valid while the
// commands change rows and until the list is re-read.
QList<int> Tfrm_ListTrash::MarkedIds() const
{
    QList<int> ids;
    const int id = ADOQuery_trash->fieldIndex(QStringLiteral("ID"));
    for (int record : GetMarkedRecords(cxGrid1DBTableView1))
        ids << ADOQuery_trash->value(record, id).toInt();
    return ids;
}

// --- the commands ---

void Tfrm_ListTrash::RestoreRowClick()
{
    // The module is read once at the start, so the right that was checked and the row that is
    // restored belong to the same module.
    const int module = CurrentModuleId();
    if (!MayUseTrash(module))
        return;
    const int record = cxGrid1DBTableView1->focusedRecord();
    // Record numbers start at 0, and a negative one means that no row has the focus.
    if (!ADOQuery_trash->active() || record < 0) {
        DataModule1->ShowInfoMessage(NoRowFocused);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Восстановить указанную позицию из корзины ?")))
        return;
    const int id = ADOQuery_trash->value(record, ADOQuery_trash->fieldIndex(QStringLiteral("ID"))).toInt();
    DataModule1->RestoreFromTrash(module, id);
    ButtonEdit_findChange();
}

void Tfrm_ListTrash::dxBarButtonRestoreClick()
{
    const int module = CurrentModuleId();
    if (!MayUseTrash(module))
        return;
    // Only ticked rows count here. A row that merely has the focus is not taken, and with no tick
    // the command ends with a message.
    const QList<int> ids = MarkedIds();
    if (ids.isEmpty()) {
        DataModule1->ShowInfoMessage(NoRowMarked);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Восстановить отмеченные позиции из корзины ?")))
        return;
    // a row that fails is reported by the data module, the others go on
    for (int id : ids)
        DataModule1->RestoreFromTrash(module, id);
    // The list is re-read once after the whole loop, not after each row.
    ButtonEdit_findChange();
}

void Tfrm_ListTrash::dxBarButtonPurgeClick()
{
    const int module = CurrentModuleId();
    if (!MayUseTrash(module))
        return;
    const QList<int> ids = MarkedIds();
    if (ids.isEmpty()) {
        DataModule1->ShowInfoMessage(NoRowMarked);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить из корзины отмеченные позиции ?")))
        return;
    // A purge cannot be undone, so it needs a second yes; a no to either question leaves the rows
    // as they are.
    if (!DataModule1->AskYesNo(QStringLiteral("Данные будут утеряны безвозвратно. Продолжить  ?")))
        return;
    // Each row has its own call and its own error message, so one that fails does not stop the
    // rest or bring back those already deleted.
    for (int id : ids)
        PurgeTrashRows(module, id);
    ButtonEdit_findChange();
}

void Tfrm_ListTrash::dxBarButtonMarkAllClick() { MarkAllRows(cxGrid1DBTableView1, true); }

void Tfrm_ListTrash::dxBarButtonUnmarkAllClick() { MarkAllRows(cxGrid1DBTableView1, false); }

void Tfrm_ListTrash::PurgeTrashRows(int ModuleId, int RowId)
{
    // The limits differ because 0 is a real module, the contact persons, while a row id of 0 is
    // what a missing or unreadable value turns into.
    if (ModuleId < 0 || RowId < 1)
        return;
    // one statement: the row and what belongs to it go together or not at all
    try {
        ado::Query purge(DataModule1->ADOConnection1);
        purge.setSql(QStringLiteral("SELECT PURGE_TRASH_ROW(:ID_MODULE, :ID_ROW) AS PURGED"));
        purge.paramByName(QStringLiteral("ID_MODULE")).setValue(ModuleId);
        purge.paramByName(QStringLiteral("ID_ROW")).setValue(RowId);
        // The deletion happens inside the server function as the SELECT is run, so open() does the
        // work. The PURGED value is not read; only an exception leads to a message.
        purge.open();
        purge.close();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка запроса SQL: ") + ExceptionText(e));
    }
}
