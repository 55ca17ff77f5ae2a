// The deals grid: its columns' editors and footers, the page's commands on the bar,
// the grid's menu and keys, the hand-over of deals to another user, the state of the
// ticked deals, the cell edits and the drawing of the cells.
#include "BarStaticItem.h"
#include "ErrorText.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds the deals page in code and answers its commands and grid events. BuildDealCommands comes
// first: it sets up the columns, creates the actions and the search strip, fills the page
// description that shared list routines receive through PageOf, and ties the view's events to the
// handlers further down. The handlers work on ADOQuery_Deal, either on its current row or on the
// ticked rows of cxGridDBBandedTableViewDeal. Edits of a tick or a status end in
// ToolButtonSaveDealClick or a cancel, and the drawing code reads the same query by record number.
int userId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
// Like the user id, this falls back to 0 while frm_ConectWindow does not exist, so the rights
// checks get a number instead of a null dereference.
int groupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

const QString ScrollQuestion = QStringLiteral(
    "Был использован скроллинг выпадающего списка значений ключевого поля. Сохранить произведенные изменения в строке ?");
const QString OpenFailed = QStringLiteral("Ошибка вызова окна ");

// The order of the tests matters: a null pointer, a closed set and an empty set all give false,
// and isEmpty is asked of an open set alone. Commands call this before they read a field of the
// current row.
bool holdsRows(const ado::DataSet* ds) { return ds && ds->active() && !ds->isEmpty(); }

// The same string finds a column in columnByName and is compared with objectName while cells are
// drawn, so the object names of the columns must keep this prefix followed by the field name.
QString dealColumn(const char* field) { return QStringLiteral("cxGridDBBandedTableViewDealColumn_") + QLatin1String(field); }

// an amount as ",0.00": the whole part in groups of three, two places; empty for NULL
QString moneyText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // The sign is cut off before grouping and put back at the end. With it left in, -123 would be
    // four characters long and come out as "-,123".
    const QString digits = ado::Decimal::fromVariant(value).toString(2);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    QString whole = digits.mid(negative ? 1 : 0).section(QLatin1Char('.'), 0, 0);
    // Working from the right keeps the remaining insert positions valid. For -1234567.5 the digits
    // are "-1234567.50" and the whole part "1234567"; commas go in at 4 and then at 1, giving
    // "-1,234,567.50". A three-digit number starts at 0 and gets no comma.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + digits.section(QLatin1Char('.'), 1);
}

} // namespace

// Each call creates new widgets, actions and menus and connects them again, so it should run once
// per window. The form's ui, the deals view and its columns must exist by then, since they are
// used from the first lines on.
void Tfrm_MainWindow::BuildDealCommands()
{
    grid::BandedTableView* view = cxGridDBBandedTableViewDeal;
    auto col = [view](const char* field) { return view->columnByName(dealColumn(field)); };

    // --- the view ---
    view->setBandHeadersVisible(false);
    view->setBandCaption(0, QStringLiteral("Основное"));
    view->setFooter(true);
    view->setFilterRowHint(QStringLiteral("Фильтр по первым символам"));
    view->setFilterBox(true);
    col("ID_CH")->setAlternateCaption(QStringLiteral("Отметить"));
    grid::Column* marker = col("MARKER_ON");
    marker->setSizingAllowed(false);
    // The columns missing from this list keep the setting they had. Among them are ID_CH and
    // ID_STATUS_DEAL, whose edits are taken up by cxGridDBBandedTableViewDealEditValueChanged.
    for (const char* readOnly : {"ID_DEAL", "ID_TYPE_DEAL", "DATE_FINISH", "CHANCE", "COMPANY_NAME", "MANAGER_NAME",
                                 "MANAGER_NAME_ADD", "ID_COMPANY", "NOTE", "COLOR_SCHLURER_MARKER"})
        col(readOnly)->setReadOnly(true);
    col("CHANCE")->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    col("DATE_START")->setEditor(date);
    col("DATE_FINISH")->setEditor(date);
    col("NOTE")->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    col("COLOR_SCHLURER_MARKER")->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    col("COLOR_SCHLURER_MARKER")->setCustomizable(false);
    view->columnByName(QStringLiteral("cxGridDBBandedTableViewDealMARKERHidden"))->setCustomizable(false);
    // The text is made anew from the record's value, not from the text passed in: 1234.5 shows as
    // "1,234.50" and NULL as an empty cell.
    col("SUMMA")->OnGetDisplayText = [view](grid::Column* c, int record, QString& text) {
        text = moneyText(view->value(record, c));
    };
    // footers: the number of deals under "Сделка", the sum of "Сумма"; the same per group
    grid::Column* type = col("ID_TYPE_DEAL");
    type->setFooterSummary(grid::SummaryKind::Count);
    type->setFooterFormat(QStringLiteral("Всего: %1"));
    type->setGroupSummary(grid::SummaryKind::Count);
    type->setGroupSummaryFormat(QStringLiteral("Всего: %1"));
    grid::Column* sum = col("SUMMA");
    sum->setFooterSummary(grid::SummaryKind::Sum);
    // The total goes through moneyText as well, so it is grouped and rounded to two places in the
    // same form as the cells above it.
    sum->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) { text = moneyText(value); };
    sum->setGroupSummary(grid::SummaryKind::Sum);
    sum->setGroupSummaryFormat(QStringLiteral("Сумма: %1"));

    // --- the read-only indicator, the search strip ---
    dxBarStaticDealReadOnly = new TBarStaticItem(ui->BarDockDeal);
    dxBarStaticDealReadOnly->setObjectName(QStringLiteral("dxBarStaticDealReadOnly"));
    dxBarStaticDealReadOnly->setCaption(QStringLiteral("[Read Only]"));
    dxBarStaticDealReadOnly->setToolTip(QStringLiteral("Ваш уровень доступа не позволяет редкатировать данную позицию"));
    ui->BarDockDeal->layout()->addWidget(dxBarStaticDealReadOnly);
    cxGroupBoxDealFilter = new QGroupBox(ui->PanelGridDeal);
    cxGroupBoxDealFilter->setObjectName(QStringLiteral("cxGroupBoxDealFilter"));
    cxGroupBoxDealFilter->setStyleSheet(QStringLiteral("QGroupBox { background: #fff6d5; }"));
    auto* strip = new QHBoxLayout(cxGroupBoxDealFilter);
    strip->setContentsMargins(6, 2, 6, 2);
    auto* picture = new QLabel(cxGroupBoxDealFilter);
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    cxLabelDealFilter = new QLabel(cxGroupBoxDealFilter);
    cxLabelDealFilter->setObjectName(QStringLiteral("cxLabelDealFilter"));
    cxCheckBoxClearDealFilter = new QCheckBox(QStringLiteral("Отменить условия поиска"), cxGroupBoxDealFilter);
    cxCheckBoxClearDealFilter->setObjectName(QStringLiteral("cxCheckBoxClearDealFilter"));
    strip->addWidget(picture);
    strip->addWidget(cxLabelDealFilter, 1);
    strip->addWidget(cxCheckBoxClearDealFilter);
    // Position 0 puts the strip ahead of everything already in the panel. The cast is unchecked,
    // and insertWidget belongs to QBoxLayout, so the panel's layout has to remain a horizontal or
    // vertical box.
    static_cast<QBoxLayout*>(ui->PanelGridDeal->layout())->insertWidget(0, cxGroupBoxDealFilter);
    cxGroupBoxDealFilter->hide();
    // Qt emits clicked for a click of the user but not for setChecked, so code that sets the box
    // itself does not cancel a search by doing so.
    connect(cxCheckBoxClearDealFilter, &QCheckBox::clicked, this,
            [this] { CancelKeywordSearch(PageOf(TPageId::Deals)); });

    // --- the page's members of the list families ---
    TPageDescription& p = PageOf(TPageId::Deals);
    // The same 20 is passed to CanEditRecord and SetFieldForMarkedRows further down, so a change
    // here has to be made there too.
    p.ModuleId = 20;
    p.List = ADOQuery_Deal;
    p.View = view;
    p.Table = QStringLiteral("LIST_DEAL");
    p.KeyField = QStringLiteral("ID_DEAL");
    p.KeyColumn = dealColumn("ID_DEAL");
    p.CompanyColumn = dealColumn("ID_COMPANY");
    p.CheckColumn = dealColumn("ID_CH");
    p.Indicator = dxBarStaticDealReadOnly;
    p.Reload = &Tfrm_MainWindow::cxButtonRefreshDealClick;
    p.SearchKind = 20;
    p.SearchPanel = cxGroupBoxDealFilter;
    p.SearchLabel = cxLabelDealFilter;
    p.SearchCheckBox = cxCheckBoxClearDealFilter;
    p.ListReload = &Tfrm_MainWindow::cxButtonShowDealFromPeriodClick;
    p.SaveButton = ui->ToolButtonSaveDeal;
    p.Save = &Tfrm_MainWindow::ToolButtonSaveDealClick;
    p.ExportFileName = QStringLiteral("DealList.xls");
    p.ListCaption = QStringLiteral("Сделки");
    p.ChooserGuarded = false;
    p.Card = &Tfrm_MainWindow::ToolButtonShowDealCardClick;
    p.Add = &Tfrm_MainWindow::ToolButtonAddNewDealClick;
    p.Trash = &Tfrm_MainWindow::dxBarButtonDealTrashClick;
    p.TrashButton = ui->dxBarButtonDealTrash;
    // The call comes after the last member is filled in, so the bound routines receive a complete
    // page.
    BindPageRoutines(p);
    // What the indicator shows concerns one row, so it is reset whenever the list moves to
    // another.
    ADOQuery_Deal->AfterScroll = [this](ado::DataSet&) { ResetReadOnlyIndicator(dxBarStaticDealReadOnly); };
    view->OnEditing = [this](grid::TableView* sender, grid::Column* item, bool& allow) {
        EditingRightsCheck(PageOf(TPageId::Deals), sender, item, allow);
    };
    view->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) { GridEditKeyDown(PageOf(TPageId::Deals), key); };
    // The post flag is handed on by reference: the handler clears it when it has stored or
    // cancelled the row itself, and leaves it alone for the other columns.
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* c, bool& post) {
        cxGridDBBandedTableViewDealEditValueChanged(c, post);
    };
    view->OnCustomDrawCell = [this](grid::TableView* sender, grid::TableView::CellDraw& cell) {
        cxGridDBBandedTableViewDealCustomDrawCell(sender, cell);
    };

    // --- the commands ---
    QStyle* st = style();
    // The action member is passed as a reference to a pointer so that it can be assigned here. The
    // inner lambda copies the handler instead, because the parameters of this call are gone by the
    // time the action fires.
    auto command = [this](QAction*& a, const char* name, const QString& text, QStyle::StandardPixmap icon,
                          void (Tfrm_MainWindow::*handler)()) {
        a = NewPageCommand(name, text, icon, [this, handler] { (this->*handler)(); });
    };
    using M = Tfrm_MainWindow;
    command(ToolButtonShowDealCard, "ToolButtonShowDealCard", QStringLiteral("Подробнее"), QStyle::SP_FileDialogInfoView,
            &M::ToolButtonShowDealCardClick);
    command(dxBarLargeButtonDealOpenCompanyCard, "dxBarLargeButtonDealOpenCompanyCard", QStringLiteral("Контрагент"),
            QStyle::SP_DirHomeIcon, &M::dxBarLargeButtonDealOpenCompanyCardClick);
    command(dxBarLargeButtonDealPhoneCall, "dxBarLargeButtonDealPhoneCall", QStringLiteral("Звонок"),
            QStyle::SP_MediaPlay, &M::dxBarLargeButtonDealPhoneCallClick);
    // The two hand-over actions share one routine and differ in its argument, so they are built by
    // hand: the helper above accepts handlers without parameters.
    ToolButtonChangeDealManager = new QAction(QStringLiteral("Поручить"), this);
    ToolButtonChangeDealManager->setObjectName(QStringLiteral("ToolButtonChangeDealManager"));
    ToolButtonChangeDealManager->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    connect(ToolButtonChangeDealManager, &QAction::triggered, this, [this] { ChangeDealManager(false); });
    dxBarButtonDealChangeManagerForSelected = new QAction(QStringLiteral("Поручить все отмеченные"), this);
    dxBarButtonDealChangeManagerForSelected->setObjectName(QStringLiteral("dxBarButtonDealChangeManagerForSelected"));
    connect(dxBarButtonDealChangeManagerForSelected, &QAction::triggered, this, [this] { ChangeDealManager(true); });
    command(ToolButtonChangeDealDates, "ToolButtonChangeDealDates", QStringLiteral("Перенести"),
            QStyle::SP_ArrowRight, &M::ToolButtonChangeDealDatesClick);
    command(dxBarButtonDealChangeStateForSelected, "dxBarButtonDealChangeStateForSelected",
            QStringLiteral("Сменить статус"), QStyle::SP_BrowserReload, &M::dxBarButtonDealChangeStateForSelectedClick);
    command(dxBarButtonDealDirectoriesType, "dxBarButtonDealDirectoriesType", QStringLiteral("Типы сделок"),
            QStyle::SP_FileDialogListView, &M::dxBarButtonDealDirectoriesTypeClick);
    dxBarLargeButtonDealFilters = new QAction(QStringLiteral("  Фильтры"), this);
    dxBarLargeButtonDealFilters->setObjectName(QStringLiteral("dxBarLargeButtonDealFilters"));
    dxBarLargeButtonDealFilters->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(dxBarLargeButtonDealFilters, &QAction::triggered, this,
            [this] { RunViewFilterCommand(cxGridDBBandedTableViewDeal); });
    // A second helper for commands that need a call with arguments, mostly a shared list routine
    // given the deals page. It sets no icon; the two actions that need one receive it after the
    // list.
    auto family = [this](QAction*& a, const char* name, const QString& text, std::function<void()> run) {
        a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, std::move(run));
    };
    family(dxBarButtonDealSelectAll, "dxBarButtonDealSelectAll", QStringLiteral("Отметить список"),
           [this] { SelectAllRows(PageOf(TPageId::Deals), true); });
    family(dxBarButtonDealUnSelectAll, "dxBarButtonDealUnSelectAll", QStringLiteral("Снять отметки"),
           [this] { SelectAllRows(PageOf(TPageId::Deals), false); });
    family(dxBarButtonDealUndoMarker, "dxBarButtonDealUndoMarker", QStringLiteral("Отменить маркер"),
           [this] { ClearMyMarkers(PageOf(TPageId::Deals)); });
    family(dxBarButtonDealTableSelectFields, "dxBarButtonDealTableSelectFields", QStringLiteral("Выбрать поля таблицы"),
           [this] { ChooseVisibleColumns(PageOf(TPageId::Deals)); });
    family(dxBarButtonDealTableAutoSize, "dxBarButtonDealTableAutoSize", QStringLiteral("Авторазмер таблицы"),
           [this] { AutoSizeTable(PageOf(TPageId::Deals)); });
    family(dxBarButtonDealSerach, "dxBarButtonDealSerach", QStringLiteral("Поиск"),
           [this] { OpenKeywordSearch(PageOf(TPageId::Deals)); });
    family(dxBarButtonDealRefresh, "dxBarButtonDealRefresh", QStringLiteral("Обновить"), [this] { box_menu_refreshClick(); });
    dxBarButtonDealSerach->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    dxBarButtonDealUndoMarker->setIcon(st->standardIcon(QStyle::SP_DialogResetButton));
    connect(ui->dxBarButtonDealTrash, &QAction::triggered, this, [this] { dxBarButtonDealTrashClick(); });
    connect(ui->dxBarButtonDealDeleteAllSelected, &QAction::triggered, this,
            [this] { DeleteSelectedRows(PageOf(TPageId::Deals)); });

    // the bar: after "Добавить" the row's commands, then the filters and the search
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarDeal"))) {
        // This is the second action of the bar, so the new commands land between the first and the
        // second. With fewer than two actions value() returns null, and Qt then appends them at
        // the end.
        QAction* before = bar->actions().value(1);
        bar->insertActions(before, {ToolButtonShowDealCard, ToolButtonChangeDealManager, ToolButtonChangeDealDates,
                                    dxBarLargeButtonDealOpenCompanyCard,
                                    dxBarLargeButtonDealPhoneCall, dxBarLargeButtonDealFilters, dxBarButtonDealSerach});
        auto* change = new QMenu(QStringLiteral("Изменить"), this);
        change->setObjectName(QStringLiteral("dxBarSubItemDealChange"));
        change->addActions({dxBarButtonDealSelectAll, dxBarButtonDealUnSelectAll});
        change->addSeparator();
        change->addActions({dxBarButtonDealChangeStateForSelected, dxBarButtonDealChangeManagerForSelected,
                            dxBarButtonDealUndoMarker});
        change->menuAction()->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
        bar->insertAction(ui->dxBarButtonDealExportToExcel, change->menuAction());
        // "Справочники": the deal types
        auto* directories = new QMenu(ui->dxBarSubItemDealDirectories->text(), this);
        directories->setObjectName(QStringLiteral("dxBarSubItemDealDirectoriesMenu"));
        directories->addAction(dxBarButtonDealDirectoriesType);
        ui->dxBarSubItemDealDirectories->setMenu(directories);
        // InstantPopup makes a click anywhere on the button open its menu. A tool bar creates the
        // button when the action is added, so this has to follow the insertions; widgetForAction
        // gives null for an action that is not on the bar.
        for (QAction* a : {change->menuAction(), ui->dxBarSubItemDealDirectories})
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                b->setPopupMode(QToolButton::InstantPopup);
    }
    // The two commands go before the first entry of the existing menu, or to its end if it has no
    // entries yet.
    if (auto* table = findChild<QMenu*>(QStringLiteral("dxBarSubItemDealTableMenu")))
        table->insertActions(table->actions().value(0), {dxBarButtonDealTableSelectFields, dxBarButtonDealTableAutoSize});

    // --- the grid's menu ---
    dxBarPopupMenuDeal = new QMenu(this);
    dxBarPopupMenuDeal->setObjectName(QStringLiteral("dxBarPopupMenuDeal"));
    // The menu takes the same QAction objects as the bar, not copies, so enabling, disabling or
    // renaming one of them shows in both places.
    QMenu* m = dxBarPopupMenuDeal;
    m->addActions({ui->ToolButtonAddNewDeal, ToolButtonShowDealCard, ToolButtonChangeDealManager,
                   ToolButtonChangeDealDates});
    m->addSeparator();
    m->addActions({dxBarLargeButtonDealOpenCompanyCard, dxBarLargeButtonDealPhoneCall});
    QMenu* change = m->addMenu(QStringLiteral("Изменить"));
    change->addActions({dxBarButtonDealSelectAll, dxBarButtonDealUnSelectAll});
    change->addSeparator();
    change->addActions({dxBarButtonDealChangeStateForSelected, dxBarButtonDealChangeManagerForSelected});
    change->addSeparator();
    change->addAction(ui->dxBarButtonDealDeleteAllSelected);
    QMenu* table = m->addMenu(QStringLiteral("Таблица"));
    table->addActions({dxBarButtonDealTableSelectFields, dxBarButtonDealTableAutoSize});
    table->addSeparator();
    table->addActions({ui->dxBarButtonDealTableAddFields, ui->dxBarButtonDealExportToExcel});
    QMenu* directories = m->addMenu(QStringLiteral("Справочники"));
    directories->addAction(dxBarButtonDealDirectoriesType);
    m->addSeparator();
    m->addActions({dxBarButtonDealSerach, ui->dxBarButtonDealTrash});
    m->addSeparator();
    m->addAction(dxBarButtonDealRefresh);
    QTableView* grid = view->tableWidget();
    // Qt emits customContextMenuRequested under this policy alone; with the default one the menu
    // below would never open.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& pos) { dxBarPopupMenuDeal->popup(grid->mapToGlobal(pos)); });
}

// Gives the type and status columns the texts for their ids. Each field name is used twice, as the
// end of the column's name and as the key field in the reference list, so the two must stay the
// same. It can be run again after a reference list has changed.
void Tfrm_MainWindow::FillDealLookupColumns()
{
    const struct {
        const char* field;
        ado::DataSet* list;
        const char* text;
    } lookups[] = {
        {"ID_TYPE_DEAL", DataModule1->ADOQuery_LIST_TYPE_DEAL, "TYPE_DEAL"},
        {"ID_STATUS_DEAL", DataModule1->ADOQuery_LIST_STATUS_DEAL, "STATUS_DEAL"},
    };
    for (const auto& l : lookups) {
        grid::Column* c = cxGridDBBandedTableViewDeal->columnByName(dealColumn(l.field));
        // The editor is copied, changed and set back, which keeps its other properties. Changing
        // the copy alone would leave the column as it was.
        grid::EditorProperties e = c->editor();
        e.lookupItems = LookupItemsOf(l.list, QLatin1String(l.field), QLatin1String(l.text));
        c->setEditor(e);
    }
}

// --- the commands ---

void Tfrm_MainWindow::ToolButtonShowDealCardClick()
{
    ado::DataSet* list = ADOQuery_Deal;
    DataModule1->OpenDealCard(holdsRows(list) ? list->fieldByName(QStringLiteral("ID_DEAL")).asInteger() : 0, list);
}

void Tfrm_MainWindow::dxBarLargeButtonDealOpenCompanyCardClick()
{
    // Rows alone are not enough: a record number below 0 counts as no row chosen, and the card is
    // not opened.
    if (!holdsRows(ADOQuery_Deal) || ADOQuery_Deal->recNo() < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
        return;
    }
    OpenCompanyCard(DataSource_Deal);
}

// The call is passed on in every case, with company 0 if the list is closed or empty.
void Tfrm_MainWindow::dxBarLargeButtonDealPhoneCallClick()
{
    const int company = holdsRows(ADOQuery_Deal) ? ADOQuery_Deal->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0;
    DialPhoneNumber(company, 0, GetCurrentUserId(), QString());
}

void Tfrm_MainWindow::dxBarButtonDealTrashClick() { SendRowToTrash(PageOf(TPageId::Deals)); }

void Tfrm_MainWindow::ToolButtonChangeDealDatesClick()
{
    try {
        // the window reads the list's stored dates: a pending edit is stored first
        if (ADOQuery_Deal->state() == ado::DataSetState::Edit || ADOQuery_Deal->state() == ado::DataSetState::Insert)
            ADOQuery_Deal->post();
        // An exception thrown by the post above goes straight to the catch, so the window is not
        // opened over a row that could not be stored.
        TModalWindow w(QStringLiteral("Tfrm_ChangeDealDates"), true);
        w.SetObject("CallerDealQuery", ADOQuery_Deal).SetObject("CallerView", cxGridDBBandedTableViewDeal);
        auto* allMarked = w.Component<QCheckBox>(QStringLiteral("CheckBoxAllMarked"));
        // All marked deals are the preset choice, but the box is left enabled so that the user can
        // untick it.
        allMarked->setChecked(true);
        allMarked->setEnabled(true);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

// Hands deals over to another user. AllTicked merely presets the box in the picker; the ticked ids
// are gathered in both cases. The right to edit the current deal is checked first, and without it
// the command ends even if other deals are ticked.
void Tfrm_MainWindow::ChangeDealManager(bool AllTicked)
{
    ado::Query* list = ADOQuery_Deal;
    if (!list->active() || list->recordCount() <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список сделок пуст, добавьте сначала новую сделку"));
        return;
    }
    // The id is kept in a variable because the list is closed and reopened at the end, and the
    // current row has to be found again by it.
    const int dealId = list->fieldByName(QStringLiteral("ID_DEAL")).asInteger();
    if (!DataModule1->CanEditRecord(20, userId(), groupId(), list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(),
                                    dealId)) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас нету прав на редактирование данной сделки!"));
        return;
    }
    TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
    picker.Set("DealId", dealId);
    picker.Set("CompanyName", list->fieldByName(QStringLiteral("company_name")).asString());
    auto* box = picker.Component<QAbstractButton>(QStringLiteral("CheckBox_check_contact"));
    box->setEnabled(true);
    box->setChecked(AllTicked);
    picker.SetObject("CallerDataSet", list);
    picker.Set("ApplyToChecked", 1);
    // the ticked deals of the view the user may change; the picker writes no other
    QVariantList ticked;
    grid::TableView* view = cxGridDBBandedTableViewDeal;
    const int key = list->fieldIndex(QStringLiteral("ID_DEAL"));
    const int company = list->fieldIndex(QStringLiteral("ID_COMPANY"));
    TRightsReadOnce rights;
    // Ticked deals the user may not edit are left out without a message. With 5, 6 and 7 ticked
    // and no right to 6, the picker receives 5 and 7; with nothing ticked it receives an empty
    // list.
    for (int record : TickedRecords(view, list)) {
        const int id = list->value(record, key).toInt();
        if (DataModule1->CanEditRecord(20, userId(), groupId(), list->value(record, company).toInt(), id))
            ticked << id;
    }
    picker.Set("CheckedDealIds", ticked);
    // This is the last chance to store a pending edit, as the list is closed and read anew once
    // the picker is done.
    if (ui->ToolButtonSaveDeal->isEnabled() && DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в сделке?")))
        ToolButtonSaveDealClick();
    picker.Set("Mode", 20);
    picker.ShowModal();
    // Reopening fetches the rows as the picker left them. Record numbers may have shifted, so the
    // position is restored by key; a deal that has dropped out of the list is simply not found.
    list->close();
    list->open();
    list->locate(QStringLiteral("ID_DEAL"), QString::number(dealId), ado::LocateCaseInsensitive | ado::LocatePartialKey);
}

void Tfrm_MainWindow::dxBarButtonDealChangeStateForSelectedClick()
{
    // Zero stands for no choice. It survives both a cancelled window and an exception, so the
    // single test after the try covers the two cases and no deal is written.
    int state = 0;
    try {
        TModalWindow states(QStringLiteral("Tfrm_SelectDealState"), false);
        if (states.ShowModal() == 1)
            state = states.Get("SelectedStatusId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
    if (state <= 0)
        return;
    // each post runs the finish-date stamp of the list
    DataModule1->SetFieldForMarkedRows(20, ADOQuery_Deal, state, QStringLiteral("ID_STATUS_DEAL"),
                                       QStringLiteral("ID_COMPANY"), QStringLiteral("ID_DEAL"), cxGridDBBandedTableViewDeal);
}

// Neither the result of the window nor a chosen type is read, so this handler itself changes
// nothing in the deals.
void Tfrm_MainWindow::dxBarButtonDealDirectoriesTypeClick()
{
    try {
        TModalWindow types(QStringLiteral("Tfrm_SelectDealType"), false);
        types.Set("PickMode", 0);
        types.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

// --- cell edits and drawing ---

void Tfrm_MainWindow::cxGridDBBandedTableViewDealEditValueChanged(grid::Column* Column, bool& Post)
{
    if (!Column)
        return;
    if (Column->fieldName().compare(QLatin1String("ID_CH"), Qt::CaseInsensitive) == 0) {
        // the tick is stored at once
        Post = false;
        ToolButtonSaveDealClick();
    } else if (Column->fieldName().compare(QLatin1String("ID_STATUS_DEAL"), Qt::CaseInsensitive) == 0) {
        Post = false;
        // A status can be changed by merely scrolling the drop-down list, hence the question. Yes
        // stores the row at once; no cancels the pending edit of the row, not just of this cell.
        if (DataModule1->AskYesNo(ScrollQuestion))
            ToolButtonSaveDealClick();
        else
            ADOQuery_Deal->cancel();
    }
}

// The tests run upwards and the first that fits decides, so each upper limit is exclusive: 24
// takes the first colour, 25 the second, 64 the third, 65 the fourth, and 80 or more the last.
// Values below 0 or above 100 fall into the outer bands.
QColor Tfrm_MainWindow::DealChanceColour(int Chance)
{
    if (Chance < 25)
        return QColor(166, 202, 240);
    if (Chance < 40)
        return QColor(0, 107, 0);
    if (Chance < 65)
        return QColor(81, 114, 174);
    if (Chance < 80)
        return QColor(255, 153, 51);
    return QColor(208, 32, 36);
}

// Colours are laid on in order and a later one replaces an earlier one: chance, then the row's
// marker, then the status. In a marked row with status 2 the status cell is therefore green with
// white text while the other unfocused cells take the marker colour.
void Tfrm_MainWindow::cxGridDBBandedTableViewDealCustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell)
{
    try {
        if (!Cell.column)
            return;
        ado::DataSet* list = ADOQuery_Deal;
        // A field absent from the query gives an invalid QVariant, which reads as 0 and as null.
        // The cell then gets no marker or status colour, and a chance cell is coloured as for 0.
        auto value = [&](const char* field) {
            const int f = list->fieldIndex(QLatin1String(field));
            return f < 0 ? QVariant() : list->value(Cell.record, f);
        };
        const QString name = Cell.column->objectName();
        if (name == dealColumn("CHANCE")) {
            Cell.background = DealChanceColour(value("CHANCE").toInt());
            Cell.text = Qt::white;
        }
        // The return stands after the chance colours and before the rest, so a focused chance cell
        // keeps its colour while a focused cell takes on neither marker nor status colour.
        if (Cell.focused)
            return;
        const QVariant colour = value("COLOR_SCHLURER_MARKER");
        // The flag and the colour are both needed: a colour left in a row whose MARKER_ON is not 1
        // is not drawn. In a marked chance cell the background is replaced but the white text
        // stays.
        if (value("MARKER_ON").toInt() == 1 && !colour.isNull()) {
            const QColor c = grid::colorOfValue(colour);
            if (c.isValid())
                Cell.background = c;
        }
        if (name == dealColumn("ID_STATUS_DEAL")) {
            // A NULL status reads as 0 and, like any number other than 1 to 3, leaves the cell as
            // the steps above made it.
            switch (value("ID_STATUS_DEAL").toInt()) {
            case 1: Cell.background = QColor(55, 155, 255); Cell.text = Qt::white; break;
            case 2: Cell.background = QColor(0, 107, 0); Cell.text = Qt::white; break;
            case 3: Cell.background = QColor(179, 33, 16); Cell.text = Qt::white; break;
            default: break;
            }
        }
    } catch (...) {
        // the cell is drawn as the grid draws it
    }
    Q_UNUSED(Sender);
}
