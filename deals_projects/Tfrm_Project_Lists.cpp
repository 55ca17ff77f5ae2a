// What the lists of the project card's pages share: the table of the card's lists and
// the commands over it (storing a row, the edit right of a row with its read-only bar,
// the recycle bin, export, the column chooser, grouping, automatic column widths, the
// grid layouts), the pages of steps with their tasks, documents, payments and files,
// and the card's moves to the caller's previous and next project.
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "RowEditRight.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <exception>

namespace {

// MoveInCaller reads this field from the caller's data set to learn which project to open, so a
// caller's list has to carry it.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
// Common start of the path for stored grid layouts. The list's LayoutName is appended, so the
// goods list with "6_card_process" ends in DBGridFields\6_card_process.
const QString GridFieldsKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\");

// Adds a text command to a tool bar and runs Handler on each trigger, dropping the signal's
// checked flag. Context is the receiver of the connection: the link ends when Context is
// destroyed, and BuildCardLists relies on it to disconnect the shared handler of the documents'
// button.
QAction* AddListCommand(QToolBar* Bar, const char* Name, const QString& Caption, QObject* Context,
                        std::function<void()> Handler)
{
    QAction* a = Bar->addAction(Caption);
    a->setObjectName(QLatin1String(Name));
    QObject::connect(a, &QAction::triggered, Context, [h = std::move(Handler)] { h(); });
    return a;
}

// Qt gives the main Enter key and the one on the number pad different codes, so both are tested.
bool IsEnter(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }

// the row's own counterparty when the list has one, else the project's
int RowCompany(const TProjectCardList& L, int Record, int ProjectCompany)
{
    // A negative index means the list has no such field and counts as company 0. With project
    // company 15, a row holding 7 gives 7, while a row holding 0 or a list without the field gives
    // 15.
    const int i = L.List->fieldIndex(QStringLiteral("ID_COMPANY"));
    const int company = i < 0 ? 0 : L.List->value(Record, i).toInt();
    return company > 0 ? company : ProjectCompany;
}

} // namespace

// Stacks a tool bar, an optional read-only bar and a grid in Box and returns the grid's view bound
// to List. The object names grow out of ViewName: "cxGridManyView" gives "cxGridManyViewBar" and
// "cxGridManyViewReadOnly". BuildCardLists finds the tool bars by this pattern, so the suffix must
// stay the same in both places.
grid::TableView* Tfrm_Project::BuildListPage(QWidget* Page, QBoxLayout* Box, const char* ViewName, ado::Query* List,
                                             QLabel** ReadOnlyBar, bool Banded)
{
    auto* bar = new QToolBar(Page);
    bar->setObjectName(QLatin1String(ViewName) + QStringLiteral("Bar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Box->addWidget(bar);
    // A null ReadOnlyBar means the page gets no such label. Otherwise the label starts hidden and
    // is handed back to the caller; MayEditCardRow shows it when editing a row is refused.
    if (ReadOnlyBar) {
        auto* label = new QLabel(QStringLiteral("[Ваш уровень доступа  не позволяет редактировать  данную позицию]"), Page);
        label->setObjectName(QLatin1String(ViewName) + QStringLiteral("ReadOnly"));
        label->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
        label->hide();
        Box->addWidget(label);
        *ReadOnlyBar = label;
    }
    auto* g = new grid::Grid(Page);
    // Dropping the last four characters turns "cxGridManyView" into "cxGridMany" for the grid
    // itself, so ViewName has to end in "View".
    g->setObjectName(QLatin1String(ViewName).chopped(4));
    grid::TableView* view = Banded ? g->addView<grid::BandedTableView>(QLatin1String(ViewName))
                                   : g->addView<grid::TableView>(QLatin1String(ViewName));
    // The data source gets the card as its parent, not the page or the grid.
    view->setDataSource(new ado::DataSource(List, this));
    view->setFooter(true);
    view->setEditing(true);
    // Stretch factor 1 gives the grid the spare height; the bars above keep their own.
    Box->addWidget(g, 1);
    return view;
}

// --- the pages of steps, documents, payments and files ---

void Tfrm_Project::BuildListPages()
{
    // "ЭТАПЫ": the steps beside the focused step's tasks
    BuildStepsPage();
    BuildTasksPanel();
    // "ДОКУМЕНТЫ", "ФИНАНСЫ"
    for (auto [page, name, list, view] :
         {std::tuple{ui->cxTabSheetDocuments, "cxGridDocumentsView", ADOQuery_LIST_DOCUMENTS, &cxGridDocumentsView},
          std::tuple{ui->cxTabSheetMoney, "cxGridManyView", ADOQuery_many, &cxGridManyView}}) {
        // The last tuple item is the address of the card's view member, so the assignment through
        // it below sets the member itself and not a copy.
        auto* box = new QVBoxLayout(page);
        // The table of lists does not exist yet, so the label travels as the "readOnlyBar"
        // property of the view until BuildCardLists reads it back.
        QLabel* readOnly = nullptr;
        *view = BuildListPage(page, box, name, list, &readOnly);
        (*view)->setProperty("readOnlyBar", QVariant::fromValue<QObject*>(readOnly));
    }
    BuildDocumentsPage();
    BuildPaymentsPage();
    BuildPrintQuery();
}

// Fills CardLists and wires the commands. It needs the views and their tool bars built beforehand.
// Inside, the order matters too: the save and trash actions are created first, because the records
// copy their pointers, and BindCardList runs only once every record is in the table.
void Tfrm_Project::BuildCardLists()
{
    // Gives null for a view that carries no such property, and the record then simply has no
    // read-only bar.
    auto bar = [](grid::TableView* v) { return qobject_cast<QLabel*>(v->property("readOnlyBar").value<QObject*>()); };
    // the tool bars of the pages built here get the shared commands
    auto commands = [this](grid::TableView* v, QAction*& save, QAction*& trash, bool withSave, bool withTrash) {
        // The bar is looked up by the view's name plus "Bar", and AddListCommand uses the result
        // at once, so the page has to be built before this call.
        auto* tb = v->window()->findChild<QToolBar*>(v->objectName() + QStringLiteral("Bar"));
        const QString n = v->objectName();
        if (withSave) {
            // The record is looked up at the click and not captured here: CardLists is filled only
            // further down, and adding records may move those already in it.
            save = AddListCommand(tb, qPrintable(n + QStringLiteral("Save")), QStringLiteral("Сохранить"), this, [this, v] {
                if (TProjectCardList* l = CardList(v->dataSet()))
                    SaveCardList(*l);
            });
            // Nothing is pending at the start. From here on the enabled state of this action is
            // also the mark by which StorePendingLists knows that a list has something to store.
            save->setEnabled(false);
        }
        if (withTrash)
            trash = AddListCommand(tb, qPrintable(n + QStringLiteral("Trash")), QStringLiteral("В корзину"), this, [this, v] {
                if (TProjectCardList* l = CardList(v->dataSet()))
                    TrashCardRow(*l);
            });
    };
    // Steps get no recycle bin command. This variable only fills the reference parameter and stays
    // null.
    QAction* noTrash = nullptr;
    commands(cxGridStepsView, dxBarButtonSaveSteps, noTrash, true, false);
    commands(cxGridTaskView, ToolButtonSaveTasks, TasksTrash, true, true);
    commands(cxGridDocumentsView, dxBarButton45, DocumentsTrash, true, true);
    commands(cxGridManyView, BarButton_SAVE_FINANS, PaymentsTrash, true, true);
    commands(cxGridAttachView, dxBarButton29, AttachTrash, true, true);

    // The order in which records are added below is also the order in which StorePendingLists
    // stores them: parameters, notes, goods, steps, tasks, documents, payments, files.
    CardLists.clear();
    auto add = [this](TProjectCardList l) { CardLists.push_back(std::move(l)); };
    TProjectCardList p;
    // Parameters and notes have no LayoutName and no CustomFieldColumns, so PrepareCardLists and
    // StoreCardListLayouts leave their columns alone.
    p.List = ADOQuery_PROPERTIES, p.View = cxGridPropertiesView, p.Save = PropertiesSave,
    p.KeyField = QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY");
    add(p);
    TProjectCardList n;
    n.List = ADOQuery_PRIM, n.View = cxGridPrimView, n.Save = CommentsSave, n.KeyField = QStringLiteral("ID_LIST_PRIM_PROJECT");
    add(n);
    TProjectCardList g;
    // StoresUnchanged makes SaveCardList post the focused row even when nothing in it was changed;
    // payments set it as well.
    g.List = ADOQuery_LIST_TOVAR, g.View = cxGridTovarView, g.Save = dxBarButtonSaveTovar, g.Module = 21,
    g.KeyField = QStringLiteral("ID"), g.LayoutName = QStringLiteral("6_card_process"),
    g.ExportFile = QStringLiteral("ListProduct.xls"), g.ChooserCaption = QStringLiteral("Список товаров и услуг"),
    g.StoresUnchanged = true, g.CustomFieldColumns = true;
    add(g);
    TProjectCardList s;
    s.List = ADOQueryStepsProject, s.View = cxGridStepsView, s.Save = dxBarButtonSaveSteps,
    s.KeyField = QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY"), s.LayoutName = QStringLiteral("steps_card_process"),
    s.ExportFile = QStringLiteral("StepsProgect.xls"), s.ChooserCaption = QStringLiteral("Список Этапов");
    add(s);
    TProjectCardList t;
    // Tasks use both ways of hiding the read-only bar: moving to another row hides it, and so does
    // an attempt to edit a row that is allowed.
    t.List = ADOQueryTask, t.View = cxGridTaskView, t.Save = ToolButtonSaveTasks, t.Trash = TasksTrash,
    t.ReadOnlyBar = bar(cxGridTaskView), t.Module = 2, t.KeyField = QStringLiteral("ID_CONTACT"),
    t.LayoutName = QStringLiteral("2_card_process"), t.ExportFile = QStringLiteral("TaskList.xls"),
    t.ChooserCaption = QStringLiteral("Список задач"), t.RowEditRight = true, t.BarHiddenOnScroll = true,
    t.BarHiddenWhenAllowed = true, t.DeleteKeyTrashes = true, t.CustomFieldColumns = true;
    add(t);
    TProjectCardList d;
    // Without BarHiddenOnScroll the documents' bar stays up after a move to another row, until an
    // edit is tried on a row the user may change.
    d.List = ADOQuery_LIST_DOCUMENTS, d.View = cxGridDocumentsView, d.Save = dxBarButton45, d.Trash = DocumentsTrash,
    d.ReadOnlyBar = bar(cxGridDocumentsView), d.Module = 4, d.KeyField = QStringLiteral("ID_DOC"),
    d.LayoutName = QStringLiteral("4_card_process"), d.ExportFile = QStringLiteral("DocList.xls"),
    d.ChooserCaption = QStringLiteral("Список документов"), d.RowEditRight = true, d.BarHiddenWhenAllowed = true,
    d.CustomFieldColumns = true;
    add(d);
    TProjectCardList m;
    // The reverse of documents: moving to another row hides the payments' bar, while an allowed
    // edit leaves it as it is.
    m.List = ADOQuery_many, m.View = cxGridManyView, m.Save = BarButton_SAVE_FINANS, m.Trash = PaymentsTrash,
    m.ReadOnlyBar = bar(cxGridManyView), m.Module = 5, m.KeyField = QStringLiteral("ID_MANY"),
    m.LayoutName = QStringLiteral("5_card_process"), m.ExportFile = QStringLiteral("ListFinans.xls"),
    m.ChooserCaption = QStringLiteral("Финансовые движения"), m.RowEditRight = true, m.BarHiddenOnScroll = true,
    m.DeleteKeyTrashes = true, m.StoresUnchanged = true, m.CustomFieldColumns = true;
    add(m);
    TProjectCardList f;
    // Files set no RowEditRight, so BindCardList puts no right check on opening a cell;
    // TrashCardRow still asks for the row's right before binning.
    f.List = ADOQuery_SELECT_ATCH_DOC_PROGECT, f.View = cxGridAttachView, f.Save = dxBarButton29, f.Trash = AttachTrash,
    f.Module = 12, f.TrashRightModule = 4, f.KeyField = QStringLiteral("ID_LIST_ATACH_DOC"),
    f.LayoutName = QStringLiteral("4_1_card_process"), f.ExportFile = QStringLiteral("FileList.xls"),
    f.ChooserCaption = QStringLiteral("Файлы"), f.CustomFieldColumns = true;
    add(f);

    // export, chooser, grouping and widths on the pages built here (the goods page has its own)
    struct Extra {
        grid::TableView* view;
        const char* chooser;   // the chooser's button
        bool groupBy;
        bool autoSize;
    };
    for (const Extra& e : {Extra{cxGridStepsView, "Выбрать поля таблицы", false, true},
                           Extra{cxGridTaskView, "Выбрать поля таблицы", true, true},
                           Extra{cxGridDocumentsView, "Таблица колонок", true, false},
                           Extra{cxGridManyView, "Таблица колонок", true, false},
                           Extra{cxGridAttachView, "Поля таблицы", false, false}}) {
        auto* tb = findChild<QToolBar*>(e.view->objectName() + QStringLiteral("Bar"));
        grid::TableView* v = e.view;
        const QString n = v->objectName();
        AddListCommand(tb, qPrintable(n + QStringLiteral("Export")), QStringLiteral("Экспорт списка"), this, [this, v] {
            if (TProjectCardList* l = CardList(v->dataSet()))
                ExportCardList(*l);
        });
        AddListCommand(tb, qPrintable(n + QStringLiteral("Columns")), QString::fromUtf8(e.chooser), this, [this, v] {
            if (TProjectCardList* l = CardList(v->dataSet()))
                ChooseCardListColumns(*l);
        });
        if (e.groupBy)
            AddListCommand(tb, qPrintable(n + QStringLiteral("GroupBy")), QStringLiteral("Группировка"), this,
                           [v] { DataModule1->ToggleGroupByBox(v); })
                ->setToolTip(QStringLiteral("Показать панель группировки"));
        if (e.autoSize)
            AddListCommand(tb, qPrintable(n + QStringLiteral("AutoWidth")), QStringLiteral("Авторазмер таблицы"), this,
                           [v] { DataModule1->ToggleColumnAutoWidth(v); });
    }
    // The handlers bound here keep pointers to the views, actions and labels, not to the records,
    // and look the record up again when they run.
    for (TProjectCardList& l : CardLists)
        BindCardList(l);
    AddStepsCommands();
    AddTasksCommands();
    // the documents' "Сохранить" and Enter in their cells say their failure their own way
    disconnect(dxBarButton45, &QAction::triggered, this, nullptr);
    // The shared handler had to be disconnected first, otherwise one click would run both ways of
    // storing.
    connect(dxBarButton45, &QAction::triggered, this, [this] { DocumentsSaveClick(); });
    // Replaces the Enter handler that BindCardList has just set for this view, so it has to come
    // after the binding loop.
    cxGridDocumentsView->OnEditKeyDown = [this](grid::TableView* v, grid::Column*, int key) {
        if (!IsEnter(key))
            return;
        v->postEditor();
        DocumentsSaveClick();
    };
    // the pop-up menus of the documents, payments and files: the bars' commands but the
    // column chooser and grouping
    for (grid::TableView* v : {cxGridDocumentsView, cxGridManyView, cxGridAttachView}) {
        auto* tb = findChild<QToolBar*>(v->objectName() + QStringLiteral("Bar"));
        // With this policy Qt builds the pop-up menu from the view's own actions. They are the
        // same objects as on the tool bar, so a command that is disabled there is disabled in the
        // menu too.
        v->setContextMenuPolicy(Qt::ActionsContextMenu);
        for (QAction* a : tb->actions()) {
            const QString n = a->objectName();
            // Payments leave out only grouping and keep the column chooser in the menu; documents
            // and files leave out both.
            if (v == cxGridManyView ? !n.endsWith(QLatin1String("GroupBy"))
                                    : !n.endsWith(QLatin1String("Columns")) && !n.endsWith(QLatin1String("GroupBy")))
                v->addAction(a);
        }
    }
}

// Connects one record's data set, view and actions. The edit and Enter hooks are set only where
// they are still empty, so pages that brought their own handlers keep them.
void Tfrm_Project::BindCardList(TProjectCardList& L)
{
    ado::Query* list = L.List;
    grid::TableView* view = L.View;
    // the lists built here light their "Сохранить" themselves (the others already do)
    if (L.Save && !list->AfterEdit) {
        QAction* save = L.Save;
        list->AfterEdit = [save](ado::DataSet&) { save->setEnabled(true); };
        list->AfterCancel = [save](ado::DataSet&) { save->setEnabled(false); };
        // A handler already present is moved into the new one and runs first. If it throws, the
        // button stays enabled and the list still counts as pending.
        list->AfterPost = [save, before = std::move(list->AfterPost)](ado::DataSet& ds) {
            if (before)
                before(ds);
            save->setEnabled(false);
        };
    }
    // Enter in a cell editor stores the row (parameters and notes store it their own way)
    if (L.Save && !view->OnEditKeyDown)
        view->OnEditKeyDown = [this, view](grid::TableView*, grid::Column*, int key) {
            if (!IsEnter(key))
                return;
            // Moves the text typed in the open cell editor into the row; without it the store
            // would miss the cell being edited.
            view->postEditor();
            if (TProjectCardList* l = CardList(view->dataSet()))
                SaveCardList(*l);
        };
    if (L.RowEditRight)
        view->OnEditing = [this, view](grid::TableView*, grid::Column*, bool& allow) {
            // Runs when a cell is about to be edited. A data set missing from the table is
            // refused, like a row without the right.
            TProjectCardList* l = CardList(view->dataSet());
            allow = l && MayEditCardRow(*l);
        };
    if (L.ReadOnlyBar && L.BarHiddenOnScroll) {
        QLabel* bar = L.ReadOnlyBar;
        // The message speaks of the row just left, so it goes away with the move. The label is the
        // receiver, which ends the connection when the label is destroyed.
        connect(list, &ado::DataSet::currentRowChanged, bar, [bar] { bar->hide(); });
    }
    // Keys pressed in the view itself. Delete bins a row only in tasks and payments, the lists
    // with DeleteKeyTrashes, and only while the trash command is enabled. Enter stores a row only
    // in the goods list.
    connect(view, &grid::TableView::keyPressed, this, [this, view](int key) {
        TProjectCardList* l = CardList(view->dataSet());
        if (!l)
            return;
        if (key == Qt::Key_Delete && l->DeleteKeyTrashes && l->Trash && l->Trash->isEnabled())
            TrashCardRow(*l);
        else if (IsEnter(key) && l->List == ADOQuery_LIST_TOVAR)
            SaveCardList(*l);
    });
}

// Finds the record by the data set's address and returns null for one not in the table, which
// callers have to check. The pointer leads into CardLists, so it must not be kept across a refill
// of the table.
TProjectCardList* Tfrm_Project::CardList(ado::DataSet* List)
{
    for (TProjectCardList& l : CardLists)
        if (l.List == List)
            return &l;
    return nullptr;
}

// --- the shared commands ---

bool Tfrm_Project::SaveCardList(TProjectCardList& L)
{
    try {
        L.View->postEditor();
        if (L.StoresUnchanged && L.List->active() && !L.List->isEmpty()) {
            // An untouched row is put into edit state first so that post has a row to store; a row
            // already modified goes straight to post. An empty or closed list takes the other
            // branch.
            if (!IsDataSetModified(L.List))
                L.List->edit();
            L.List->post();
        } else {
            PostIfModified(L.List);
        }
        // AfterPost switches the button off only when a post took place; this line also covers a
        // save that had nothing to post.
        if (L.Save)
            L.Save->setEnabled(false);
        UpdateEmptyLabels();
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
}

// Asks whether the current user may edit the focused row and updates the read-only bar to match. A
// closed list or no focused row gives false without touching the bar.
bool Tfrm_Project::MayEditCardRow(TProjectCardList& L)
{
    const int record = L.View->focusedRecord();
    if (!L.List->active() || record < 0)
        return false;
    bool allowed = false;
    try {
        // The right is asked for the module, user, group, counterparty and row key together.
        // Without the connection window the group is passed as 0.
        allowed = DataModule1->CanEditRecord(L.Module, CurrentUserId(),
                                             frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                             RowCompany(L, record, CompanyKey()),
                                             L.List->value(record, L.List->fieldIndex(L.KeyField)).toInt());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ") + ExceptionText(e));
        // A failed check counts as a refusal, and the bar keeps its state because the user has
        // already seen the error message.
        return false;
    }
    // A refusal shows the bar in any list that has one. Permission hides it only with
    // BarHiddenWhenAllowed, as in tasks and documents; payments skip this and wait for the row
    // change.
    if (L.ReadOnlyBar && (!allowed || L.BarHiddenWhenAllowed))
        L.ReadOnlyBar->setVisible(!allowed);
    return allowed;
}

void Tfrm_Project::TrashCardRow(TProjectCardList& L)
{
    // A record without a trash action passes this test; only a disabled action stops the command.
    if (L.Trash && !L.Trash->isEnabled())
        return;
    // 1. a row to bin
    const int record = L.View->focusedRecord();
    if (!L.List->active() || record < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку."));
        return;
    }
    // 2. the question
    if (!DataModule1->AskYesNo(QStringLiteral("Отправить указанную позицию в корзину ?")))
        return;
    // 3. the row's own edit right, whatever the list
    const int key = L.List->value(record, L.List->fieldIndex(L.KeyField)).toInt();
    // The right is asked here directly and not through MayEditCardRow, so it applies to files too,
    // which have no right check on their cells.
    if (!MayEditRow(L.Module, RowCompany(L, record, CompanyKey()), key))
        return;
    // 4. binned: the row leaves the list, stays stored
    if (!DataModule1->SendToTrash(L.Module, key))
        return;
    // Reached only after SendToTrash succeeded, so a failed attempt leaves the row in view.
    L.View->removeLoadedRecord(record);
    // a binned task no longer counts in the project's completion
    if (L.List == ADOQueryTask)
        ReadProjectPercent();
}

void Tfrm_Project::ExportCardList(TProjectCardList& L)
{
    // Without a main window link the command does nothing and shows no message; the column chooser
    // behaves the same way.
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(L.View, L.ExportFile);
}

void Tfrm_Project::ChooseCardListColumns(TProjectCardList& L)
{
    if (MainWindowLink)
        MainWindowLink->ChooseVisibleColumns(L.View, L.ChooserCaption);
}

void Tfrm_Project::HideGroupByBoxes()
{
    for (TProjectCardList& l : CardLists)
        l.View->setGroupByBox(false);
}

// the custom-field columns and the stored layouts of the lists, when the card is shown
void Tfrm_Project::PrepareCardLists()
{
    for (TProjectCardList& l : CardLists) {
        // The extra columns are added before the layout is restored, so they exist when the stored
        // layout is applied. A failure is reported and the loop goes on with the same list's
        // layout and the remaining lists.
        if (l.CustomFieldColumns && !DataModule1->AddCustomFieldColumns(l.Module, l.View))
            DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ: ошибка создания дополнительных полей в [таблице] ")
                                         + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
        if (!l.LayoutName.isEmpty())
            quietly([&l] {
                RestoreGridLayout(l.View, GridFieldsKey + l.LayoutName, QStringLiteral("MainGrid") + l.LayoutName);
            });
    }
    // Done last, so the grouping panels start closed whatever a restored layout has set.
    HideGroupByBoxes();
}

// The path and the name must be built exactly as in PrepareCardLists, or the layout will not be
// found again. Tasks, for example, use the path ending in 2_card_process and the name
// "MainGrid2_card_process".
void Tfrm_Project::StoreCardListLayouts()
{
    for (TProjectCardList& l : CardLists)
        if (!l.LayoutName.isEmpty())
            quietly([&l] { SaveGridLayout(l.View, GridFieldsKey + l.LayoutName, QStringLiteral("MainGrid") + l.LayoutName); });
}

// Stores every pending list in table order and stops at the first failure. Lists stored before
// that stay stored; false tells the caller to keep the card where it is.
bool Tfrm_Project::StorePendingLists()
{
    for (TProjectCardList& l : CardLists) {
        // An enabled save button is the mark of unsaved work; the data set itself is asked only
        // when a record has no button.
        const bool pending = l.Save ? l.Save->isEnabled() : IsDataSetModified(l.List);
        if (pending && !SaveCardList(l))
            return false;
    }
    return true;
}

// --- "Управление": the caller's previous and next project ---

void Tfrm_Project::PriorProjectClick() { MoveInCaller(-1); }
void Tfrm_Project::NextProjectClick() { MoveInCaller(1); }

// Step is -1 or 1 and counts the rows of the caller's view. Nothing happens when that view is gone
// or has no data set.
void Tfrm_Project::MoveInCaller(int Step)
{
    auto* view = qobject_cast<grid::TableView*>(CallerView.data());
    if (!view || !view->dataSet())
        return;
    // From row 4 a step of -1 gives row 3; from row 0 it gives -1, and the method returns before
    // anything is stored.
    const int row = view->focusedRowIndex() + Step;
    if (row < 0 || !view->hasRow(row))
        return;
    // what waits in the card is stored first, as on close
    if (!StorePendingLists())
        return;
    // The project's own row is stored after the lists. If either store fails, neither the caller's
    // focus nor the card moves.
    if (ui->ToolButton1_SAVE->isEnabled() && !SaveProjectRow())
        return;
    view->setFocusedRowIndex(row);
    // A row is a position in the view and a record a position in the data set; they can differ,
    // for example under sorting, so the key is read through this mapping.
    const int record = view->recordOfRow(row);
    ado::DataSet* caller = view->dataSet();
    const int project = caller->value(record, caller->fieldIndex(ProjectKey)).toInt();
    // A row that gives no positive key leaves the card on its present project.
    if (project <= 0)
        return;
    // OpenProjectRow is given no key, so the new project has to be set before the call.
    ProjectId = project;
    try {
        OpenProjectRow(true);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия проекта: ") + ExceptionText(e));
    }
}
