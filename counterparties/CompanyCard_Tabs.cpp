// What every tab grid of the counterparty cards does the same way (over its TCardTab):
// lazy opening, lookup refresh, save and Enter, the save button's state, the edit
// guard with its read-only note, refresh, the status column saved at once, trash,
// export, the column chooser, keys and double click. Then the custom-fields tab and
// the "Таблица колонок" sub-menus of the general page's grids.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "RowEditRight.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "PageFamilies.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

int keyOfFocused(const TCardTab& Tab)
{
    const int record = Tab.View->focusedRecord();
    grid::Column* key = Tab.View->columnByFieldName(Tab.KeyField);
    return record < 0 || !key ? 0 : Tab.View->value(record, key).toInt();
}

} // namespace

void TCompanyCard::BindTab(TCardTab& Tab)
{
    TCardTab* tab = &Tab;
    connect(Tab.SaveButton, &QAction::triggered, this, [this, tab] { TabSave(*tab); });
    connect(Tab.RefreshButton, &QAction::triggered, this, [this, tab] { TabRefresh(*tab); });
    connect(Tab.TrashButton, &QAction::triggered, this, [this, tab] { TabTrash(*tab); });
    connect(Tab.ExportButton, &QAction::triggered, this, [this, tab] { TabExport(*tab); });
    connect(Tab.ColumnsButton, &QAction::triggered, this, [this, tab] { TabChooseColumns(*tab); });
    connect(Tab.OpenButton, &QAction::triggered, this, [this, tab] { OpenTabRow(*tab); });
    connect(Tab.AddButton, &QAction::triggered, this, [this, tab] { AddTabRow(*tab); });
    // the save button follows the list: an edit enables it, a post or cancel disables it
    // (enabled when the card opens, until the first of these)
    if (frm_MainWindow) {
        TPageDescription page;
        page.List = Tab.List;
        page.SaveButton = Tab.SaveButton;
        frm_MainWindow->BindSaveButtonState(page);
        Tab.SaveButton->setEnabled(true);
    }
    Tab.View->OnEditValuePosting = [this, tab](grid::TableView*, grid::Column* column, bool& post) {
        TabCellPosting(*tab, column, post);
    };
    Tab.List->AfterOpen = [this, tab](ado::DataSet&) { TabListAfterOpen(*tab); };
    if (Tab.NoteResetOnScroll && Tab.ReadOnlyNote)
        Tab.List->AfterScroll = [tab](ado::DataSet&) { tab->ReadOnlyNote->hide(); };
    Tab.View->OnEditing = [this, tab](grid::TableView*, grid::Column*, bool& allow) { allow = TabEditing(*tab); };
    Tab.View->OnEditKeyDown = [this, tab](grid::TableView*, grid::Column*, int key) { TabEditKeyDown(*tab, key); };
    connect(Tab.View, &grid::TableView::keyPressed, this, [this, tab](int key) { TabKeyDown(*tab, key); });
    Tab.View->OnCellDblClick = [this, tab](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        OpenTabRow(*tab);
    };
}

// 1. lazy opening and the add-button rule
void TCompanyCard::TabShow(TCardTab& Tab)
{
    if (DesignMode)
        return;
    if (!Tab.OpenOnlyIfClosed || !Tab.List->active()) {
        if (!Tab.List->active()) {
            Tab.List->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
            Tab.List->open();
        }
        if (Tab.LastRowOnOpen)
            Tab.List->last();
    }
    if (Tab.AddModule >= 0 && (Tab.AddModule != 4 || Tab.AddRuleOnShow))
        Tab.AddButton->setEnabled(!DataModule1->ModuleRights.value(Tab.AddModule).BlockAddButton);
    if (Tab.Name == QLatin1String("stock") && !ADOQueryStockDocTovar->active())
        try {
            ADOQueryStockDocTovar->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
            ADOQueryStockDocTovar->open();
        } catch (const std::exception&) {
        }
}

// 2. the lookups of the list read again whenever it opens
void TCompanyCard::TabListAfterOpen(TCardTab& Tab)
{
    for (ado::Query* lookup : Tab.Lookups)
        try {
            lookup->close();
            lookup->open();
        } catch (const std::exception&) {
        }
    for (const TCardLookupColumn& l : Tab.LookupColumns)
        if (grid::Column* c = Tab.View->columnByFieldName(l.Field))
            try {
                if (!l.List->active())
                    l.List->open();
                grid::EditorProperties e = c->editor();
                e.lookupItems = Tfrm_MainWindow::LookupItemsOf(l.List, l.Key, l.Text);
                c->setEditor(e);
            } catch (const std::exception&) {
            }
}

// 3. save; Enter in a cell editor does the same
void TCompanyCard::TabSave(TCardTab& Tab)
{
    if (!frm_MainWindow)
        return;
    TPageDescription page;
    page.List = Tab.List;
    frm_MainWindow->PageSave(page);
}

// 5. the edit guard: asked for every cell edit, nothing cached
bool TCompanyCard::TabEditing(TCardTab& Tab)
{
    try {
        int companyId = CurrentCompanyId();
        if (Tab.CompanyFromRow) {
            grid::Column* company = Tab.View->columnByFieldName(QStringLiteral("ID_COMPANY"));
            const int record = Tab.View->focusedRecord();
            companyId = company && record >= 0 ? Tab.View->value(record, company).toInt() : 0;
        }
        const bool allowed =
            DataModule1->CanEditRecord(Tab.Module, currentUserId(), currentGroupId(), companyId, keyOfFocused(Tab));
        if (Tab.ReadOnlyNote)
            Tab.ReadOnlyNote->setVisible(!allowed);
        return allowed;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ")
                                     + ExceptionText(e));
        return false;
    }
}

// 7. refresh on the same row (the first row when it is gone)
void TCompanyCard::TabRefresh(TCardTab& Tab)
{
    if (!Tab.RefreshQuestion.isEmpty() && Tab.SaveButton->isEnabled() && IsDataSetModified(Tab.List)
        && DataModule1->AskYesNo(Tab.RefreshQuestion))
        TabSave(Tab);
    const int key = Tab.List->active() && !Tab.List->isEmpty() ? Tab.List->fieldByName(Tab.KeyField).asInteger() : 0;
    switch (Tab.RefreshKind) {
    case TCardTab::ReopenAndLocate:
        DataModule1->ReopenAndLocate(key, Tab.List, Tab.KeyField);
        break;
    case TCardTab::KeepPosition:
        RefreshKeepPosition(Tab.View, Tab.List, Tab.KeyField);
        break;
    case TCardTab::LocateKey:
        Tab.List->close();
        Tab.List->open();
        if (!Tab.List->locate(Tab.KeyField, key))
            Tab.List->first();
        break;
    }
}

// 8. the status column saves at once; the deals ask first
void TCompanyCard::TabStatusChanged(TCardTab& Tab, const QString& Field)
{
    if (Tab.AskedFields.contains(Field, Qt::CaseInsensitive)) {
        if (DataModule1->AskYesNo(QStringLiteral("Был использован скроллинг выпадающего списка значений ключевого поля. "
                                                 "Сохранить произведенные изменения в строке ?")))
            TabSave(Tab);
        else
            Tab.List->cancel();
        return;
    }
    if (Tab.StatusField.compare(Field, Qt::CaseInsensitive) != 0)
        return;
    try {
        Tab.List->edit();
        Tab.List->post();
        TabRefresh(Tab);
    } catch (const std::exception&) {
    }
}

// 9. "В корзину": the row's edit right first (a refusal is said), then the question
void TCompanyCard::TabTrash(TCardTab& Tab)
{
    if (!Tab.TrashButton->isEnabled())
        return;
    const int record = Tab.View->focusedRecord();
    if (record < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку."));
        return;
    }
    const int key = keyOfFocused(Tab);
    int companyId = CurrentCompanyId();
    if (Tab.CompanyFromRow)
        if (grid::Column* company = Tab.View->columnByFieldName(QStringLiteral("ID_COMPANY")))
            companyId = Tab.View->value(record, company).toInt();
    if (!MayEditRow(Tab.Module, companyId, key))
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Отправить указанную позицию в корзину ?")))
        return;
    if (!DataModule1->SendToTrash(Tab.Module, key))
        return;
    if (Tab.Name == QLatin1String("deals"))
        RefreshKeepPosition(Tab.View, Tab.List, Tab.KeyField);
    else
        Tab.View->removeLoadedRecord(record);
}

// 10. export
void TCompanyCard::TabExport(TCardTab& Tab)
{
    if (frm_MainWindow)
        frm_MainWindow->ExportGridToExcel(Tab.View, Tab.ExportFile);
}

// 11. the column chooser
void TCompanyCard::TabChooseColumns(TCardTab& Tab)
{
    ChooseColumnsOf(Tab.View, Tab.ChooserTitle);
}

void TCompanyCard::ChooseColumnsOf(grid::TableView* View, const QString& Title)
{
    if (!frm_MainWindow)
        return;
    TPageDescription page;
    page.View = View;
    page.ListCaption = Title;
    frm_MainWindow->ChooseVisibleColumns(page);
}

void TCompanyCard::CreateNewFieldOf(int ModuleId)
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_CreateNewFieldModule"), true);
        dialog.Set("ModuleId", ModuleId);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

// 12. keys while browsing
void TCompanyCard::TabKeyDown(TCardTab& Tab, int Key)
{
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Tab.DealKeys)
            TabSave(Tab);
        else if (Tab.EnterOpens)
            OpenTabRow(Tab);
        break;
    case Qt::Key_Insert:
        // payments and stock add also while the button is off; the command checks the right
        if (Tab.AddButton->isEnabled() || Tab.Name == QLatin1String("payments") || Tab.Name == QLatin1String("stock"))
            AddTabRow(Tab);
        break;
    case Qt::Key_Delete:
        if (Tab.TrashButton->isEnabled())
            TabTrash(Tab);
        break;
    case Qt::Key_F5:
        if (Tab.DealKeys)
            TabRefresh(Tab);
        break;
    default:
        break;
    }
}

// keys in a cell editor: Enter saves; the deals also add and refresh
void TCompanyCard::TabEditKeyDown(TCardTab& Tab, int Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Tab.View->postEditor();
        TabSave(Tab);
    } else if (Tab.DealKeys && Key == Qt::Key_Insert && Tab.AddButton->isEnabled()) {
        AddTabRow(Tab);
    } else if (Tab.DealKeys && Key == Qt::Key_F5) {
        TabRefresh(Tab);
    }
}

// 13.-14. the row's card and a new row: the windows of their subsystems
void TCompanyCard::OpenTabRow(TCardTab& Tab)
{
    if (Tab.Open)
        Tab.Open();
}

void TCompanyCard::AddTabRow(TCardTab& Tab)
{
    // a user whose adding is blocked in the tab's module adds nothing, whatever the way in
    if (Tab.AddModule >= 0 && DataModule1->ModuleRights.value(Tab.AddModule).BlockAddButton)
        return;
    if (Tab.Add)
        Tab.Add();
}

// a value given to a cell: the tab's status column is stored at once (the deals ask
// first); a change of another column stays in the row until "Сохранить"
void TCompanyCard::TabCellPosting(TCardTab& Tab, grid::Column* Column, bool& Post)
{
    if (!Column)
        return;
    Post = false;
    TabStatusChanged(Tab, Column->fieldName());
}

QAction* TCompanyCard::AddTabCommand(TCardTab& Tab, const QString& Name, const QString& Caption,
                                     std::function<void()> Handler, bool OnBar, bool InMenu)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(Name);
    connect(action, &QAction::triggered, this, [Handler = std::move(Handler)] { Handler(); });
    if (OnBar)
        if (auto* bar = Tab.Page->findChild<QToolBar*>(Tab.Name + QStringLiteral("ToolBar")))
            bar->addAction(action);
    if (InMenu && Tab.PopupMenu)
        Tab.PopupMenu->addAction(action);
    return action;
}

int TCompanyCard::FocusedKey(TCardTab& Tab)
{
    return keyOfFocused(Tab);
}

QVariant TCompanyCard::FocusedValue(TCardTab& Tab, const QString& Field)
{
    if (!Tab.List->active() || Tab.List->isEmpty())
        return {};
    return Tab.List->fieldByName(Field).value();
}

void TCompanyCard::OfferTabSave(TCardTab& Tab, const QString& Question)
{
    // asked only when a row of the list holds an edit (the save button alone is on
    // from the card's opening, with nothing typed)
    if (Tab.SaveButton->isEnabled() && IsDataSetModified(Tab.List) && DataModule1->AskYesNo(Question))
        TabSave(Tab);
}

void TCompanyCard::ChainAfter(std::function<void(ado::DataSet&)>& Event, std::function<void(ado::DataSet&)> Next)
{
    Event = [previous = Event, Next = std::move(Next)](ado::DataSet& ds) {
        if (previous)
            previous(ds);
        Next(ds);
    };
}

int TCompanyCard::FinalStateId(const QString& Table, const QString& KeyField)
{
    ado::Query final(DataModule1->ADOConnection1);
    // names of this program's own reference lists, never typed by a user
    final.setSql(QStringLiteral("SELECT ") + KeyField + QStringLiteral(" FROM ") + Table
                 + QStringLiteral(" WHERE FINAL = 'True' ORDER BY ") + KeyField);
    final.setReadOnly(true);
    final.open();
    return final.isEmpty() ? 0 : final.fieldByName(KeyField).asInteger();
}

// --- the custom-fields tab ---

void TCompanyCard::CustomFieldsTabShow()
{
    if (CustomFieldRowsBuilt || DesignMode)
        return;
    // the rows are built without the card's row-change work
    m_afterScrollAttached = false;
    if (DataModule1->AddCustomFieldCardRows(1, GridDBCardView_ADD_FIELD))
        CustomFieldRowsBuilt = true;
    else
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
    m_afterScrollAttached = true;
}

// Enter in a row editor of the custom-fields card view: the editor hands its value to the
// row, then the legal card stores it through the gate
bool TCompanyCard::eventFilter(QObject* Watched, QEvent* Event)
{
    // the private card's main address opens its builder on a double click
    if (Event->type() == QEvent::MouseButtonDblClick && Watched->property("opensAddressBuilder").toBool()) {
        QTimer::singleShot(0, this, [this] { HeaderPicker(QStringLiteral("ADRES")); });
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TCompanyCard::CustomFieldsEnter()
{
    // the private card stores these values with its general save
    if (m_kind.PrivatePerson || !ADOQuery1->active())
        return;
    ToolButton5Click();
}

// --- "Таблица колонок" of the general page's four grids ---

void TCompanyCard::BuildColumnMenus()
{
    // the chooser's title, the bar's caption and the button's hint ("" none)
    const struct { grid::TableView* view; const char* name; const char* title; int module; const char* bar; const char* hint; } grids[] = {
        {cxGrid9DBTableView1, "ContactMan", "Контактные лица", 0, "", ""},
        {cxGrid_AdressesDBTableView1, "Addresses", "Адреса контрагента", 16, "", "Управление набором полей"},
        {cxGridDBTableView2, "RequisitesYur", "Реквизиты юрид. лиц", 17, "Реквизиты юр.", "Управление набором полей"},
        {cxGrid1DBTableView1, "RequisitesFiz", "Реквизиты физ. лиц", 18, "Реквизиты физ.", "Управление набором полей"},
    };
    for (const auto& g : grids) {
        QWidget* gridWidget = g.view->parentWidget();
        QLayout* holder = gridWidget->parentWidget()->layout();
        auto* bar = new QToolBar(gridWidget->parentWidget());
        bar->setObjectName(QLatin1String(g.name) + QStringLiteral("ToolBar"));
        auto* columns = new QToolButton(bar);
        columns->setObjectName(QLatin1String(g.name) + QStringLiteral("Columns"));
        columns->setText(QStringLiteral("Таблица колонок"));
        bar->setWindowTitle(QString::fromUtf8(g.bar));
        columns->setToolTip(QString::fromUtf8(g.hint));
        columns->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(columns);
        QAction* choose = menu->addAction(QStringLiteral("Выбрать поля"));
        choose->setObjectName(QLatin1String(g.name) + QStringLiteral("ChooseFields"));
        QAction* create = menu->addAction(QStringLiteral("Создать новое"));
        create->setObjectName(QLatin1String(g.name) + QStringLiteral("CreateField"));
        columns->setMenu(menu);
        bar->addWidget(columns);
        grid::TableView* view = g.view;
        const QString title = QString::fromUtf8(g.title);
        const int module = g.module;
        connect(choose, &QAction::triggered, this, [this, view, title] { ChooseColumnsOf(view, title); });
        connect(create, &QAction::triggered, this, [this, module] { CreateNewFieldOf(module); });
        if (auto* box = qobject_cast<QBoxLayout*>(holder))
            box->insertWidget(box->indexOf(gridWidget), bar);
    }
}

// --- the rows' cards and new rows, through the windows' openers ---

void TCompanyCard::BindTabOpeners()
{
    // the tabs with commands of their own set the rest (CompanyCard_TaskTab.cpp and the others)
    TCardTab* deals = Tab(QStringLiteral("deals"));
    deals->Open = [deals] { DataModule1->OpenDealCard(keyOfFocused(*deals), deals->List); };
    TCardTab* documents = Tab(QStringLiteral("documents"));
    documents->Add = [this, documents] {
        if (frm_MainWindow)
            frm_MainWindow->OpenDocumentCard(CurrentCompanyId(), documents->List, true, false, 0, 0);
    };
    TCardTab* payments = Tab(QStringLiteral("payments"));
    payments->Open = [payments] { DataModule1->OpenPaymentCard(payments->List, keyOfFocused(*payments), 2); };
    TCardTab* stock = Tab(QStringLiteral("stock"));
    stock->Add = [this, stock] { DataModule1->OpenStockDocCard(stock->List, CurrentCompanyId(), false, true, 2, true, 0); };
    // the attached files open and attach with their own commands
    TCardTab* files = Tab(QStringLiteral("files"));
    files->OpenButton->setVisible(false);
    files->AddButton->setVisible(false);
    files->Open = [this] { FileOpenClick(); };
    files->Add = [this] { BarButton_attachClick(); };
}
