// The counterparty page: its grid's columns and options, its commands (the scope
// menu, the grid's menu, ticking the whole list), editing in the list with the change
// stamp and the pickers of five columns, and the favourites with their star column.
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// Fills the counterparty page and runs its commands. BuildCompanyPage wires the grid, two queries
// and the menus; after that a posted edit passes through BeforePost, which notes whether anything
// beside the tick changed, and AfterPost, which then stamps the row through a stored procedure.
// The red names and the count of forgotten rows rest on one test, CompanyRowForgotten. Favourites
// are held twice, as the stored pairs in ADOQueryFavorites and as a set of company keys in
// m_favouriteCompanies. Opening the query rebuilds the set and closing it empties the set, so code
// that writes the table directly has to reopen the query.
grid::Column* companyColumn(grid::TableView* view, const char* field)
{
    return view->columnByName(QLatin1String("dxDBGrid1") + QLatin1String(field));
}


} // namespace

// The grid's columns, the form's actions and ADOQuery1 have to exist before this runs: columns are
// looked up by name and used at once, with no test for a missing one.
void Tfrm_MainWindow::BuildCompanyPage()
{
    grid::BandedTableView* view = dxDBGrid1DBBandedTableView1;

    // --- the grid's options ---
    view->setEditing(true);
    view->setGroupByBox(false);
    view->setFilterRow(true);
    view->setFilterRowHint(QStringLiteral("Фильтр по первым символам"));
    view->setFooter(true);
    grid::Column* name = companyColumn(view, "COMPANY_NAME");
    name->setFooterSummary(grid::SummaryKind::Count);
    // group rows count the counterparties of their group
    grid::Column* key = companyColumn(view, "ID_COMPANY");
    key->setGroupSummary(grid::SummaryKind::Count);
    key->setGroupSummaryFormat(QStringLiteral("Всего: %1"));
    // read-only columns; the others are edited in place under the edit right
    for (const char* field : {"ID_COMPANY", "COMPANY_NAME", "HOLDING_NAME", "MANAGER_NAME", "DISCRIPT_GROUP_COMPANY",
                              "MANAGER_NAME_CREATER_COMPANY", "DATA_INPUT", "AGENT", "MAIN_PHONE", "LAST_FINAL",
                              "LAST_PLAN", "BETWEEN_DAY", "ID_CH_VID"})
        companyColumn(view, field)->setReadOnly(true);
    // This column's name carries the view's name as well. companyColumn would look for
    // dxDBGrid1COLOR_STATUS, which is a different name, so the full one is spelled out here and
    // for the other columns named this way.
    view->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1COLOR_STATUS"))->setReadOnly(true);
    // the star and its value: drawn by the program, never offered by the chooser for the value
    grid::Column* star = view->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1IS_FAVORITES"));
    // Read-only because the star has no editor: a click on it is handled in
    // dxDBGrid1DBBandedTableView1CellClick, which adds or removes the favourite.
    star->setReadOnly(true);
    star->setSortingAllowed(false);
    star->setAlternateCaption(QStringLiteral("Избранное"));
    grid::Column* hidden = view->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1FavoritesHidden"));
    hidden->setCustomizable(false);
    hidden->setSortingAllowed(false);
    star->setSizingAllowed(false);
    star->setFilteringAllowed(false);
    // The picture follows the hidden column's value, not the star's own. Errors are swallowed
    // because this runs inside painting, and an exception must not travel on into Qt's event
    // handling; the cell is then left without its star.
    star->OnCustomDraw = [this, hidden](grid::Column* column, grid::CellPaint& cell) {
        try {
            PaintFlagCell(cxImageListFavorites, column->view()->value(cell.record, hidden).toBool(), cell);
        } catch (...) {
        }
    };
    // An export cannot carry the drawn picture, so a favourite becomes the character ★ and any
    // other row an empty value.
    star->OnExportValue = [hidden](grid::Column* column, int record) -> QVariant {
        return column->view()->value(record, hidden).toBool() ? QVariant(QStringLiteral("★")) : QVariant();
    };
    // The field feeds CompanyRowForgotten, which reads it from the dataset and not through this
    // column, so users need not be offered the column.
    companyColumn(view, "ID_CH_VID")->setCustomizable(false);
    // editors of their own
    grid::Column* check = companyColumn(view, "ID_CH");
    grid::EditorProperties checkBox = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
    check->setEditor(checkBox);
    check->setAlternateCaption(QStringLiteral("Отметка"));
    view->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1PUBLIC_COMPANY"))->setEditor(checkBox);
    grid::EditorProperties link = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    link.prefix = QStringLiteral("http://");
    companyColumn(view, "URL_COMPANY")->setEditor(link);
    view->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1COLOR_STATUS"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    // All three columns were made read-only above, so the kind matters here for how the values are
    // shown, not for input.
    for (const char* field : {"DATA_INPUT", "LAST_FINAL", "LAST_PLAN"})
        companyColumn(view, field)->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::DateTime));
    for (const char* field : {"DR_COMPANY", "PASPORT_LOCAL_DATE", "PASPORT_ZAGRAN_DATE", "PASPORT_ZAGRAN_FINAL"})
        companyColumn(view, field)->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Date));
    companyColumn(view, "DOP_INF")->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    // the pickers: a button that opens the column's reference list
    const std::pair<const char*, void (Tfrm_MainWindow::*)()> pickers[] = {
        {"REGION", &Tfrm_MainWindow::dxDBGrid1REGIONPropertiesButtonClick},
        {"CITY", &Tfrm_MainWindow::dxDBGrid1CITYPropertiesButtonClick},
        {"ROD_DEYATEL", &Tfrm_MainWindow::dxDBGrid1ROD_DEYATELPropertiesButtonClick},
        {"INFORM_IN_COMPANY", &Tfrm_MainWindow::dxDBGrid1INFORM_IN_COMPANYPropertiesButtonClick},
    };
    for (const auto& [field, handler] : pickers) {
        grid::EditorProperties button = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        // The handler is copied into h. C++17 does not let a lambda capture a structured binding
        // by name, and a reference into the local array would dangle once this method has
        // returned.
        button.onButtonClick = [this, h = handler](QObject*, int) { (this->*h)(); };
        companyColumn(view, field)->setEditor(button);
    }

    // --- the list's events; its rows are written to COMPANY by the counterparty's key ---
    ADOQuery1->setUpdateTable(QStringLiteral("COMPANY"));
    ADOQuery1->setKeyFields({QStringLiteral("ID_COMPANY")});
    ADOQuery1->BeforeOpen = [this](ado::DataSet&) { ADOQuery1BeforeOpen(); };
    ADOQuery1->BeforePost = [this](ado::DataSet&) { ADOQuery1BeforePost(); };
    ADOQuery1->AfterPost = [this](ado::DataSet&) { ADOQuery1AfterPost(); };
    view->OnEditValueChanged = [this](grid::TableView* sender, grid::Column* item) {
        dxDBGrid1DBBandedTableView1EditValueChanged(sender, item);
    };
    view->OnCustomDrawCell = [this](grid::TableView* sender, grid::TableView::CellDraw& cell) {
        dxDBGrid1DBBandedTableView1CustomDrawCell(sender, cell);
    };
    connect(view, &grid::TableView::cellClicked, this,
            [this](int record, grid::Column* item) { dxDBGrid1DBBandedTableView1CellClick(record, item); });
    // a failed post of a cell: said, the row stays in edit
    view->setOwnEditErrorHandler([](const QString& message) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + message);
    });

    // --- the favourites of the user ---
    ADOQueryFavorites = new ado::Query(nullptr, this);
    ADOQueryFavorites->setObjectName(QStringLiteral("ADOQueryFavorites"));
    // The parameter limits the query to one user's pairs and has to be set before the first open.
    // ToggleFavouriteCompany and ChangeFavouritesOfTicked both do this themselves.
    ADOQueryFavorites->setSql(QStringLiteral("select * from LIST_FAVORITES_COMPANY where ID_MANAGER = :ID_MANAGER"));
    ADOQueryFavorites->setUpdateTable(QStringLiteral("LIST_FAVORITES_COMPANY"));
    // Rows are written by the pair's own ID. ID_COMPANY repeats when several users favour the same
    // counterparty, so it could not single out one user's row.
    ADOQueryFavorites->setKeyFields({QStringLiteral("ID")});
    ADOQueryFavorites->AfterOpen = [this](ado::DataSet&) { RebuildFavouriteLookup(); };
    ADOQueryFavorites->AfterClose = [this](ado::DataSet&) { m_favouriteCompanies.clear(); };

    // --- commands ---
    auto action = [this](const char* objectName, const QString& text, void (Tfrm_MainWindow::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(objectName));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    // "Показать": the three scopes
    auto* show = new QMenu(QStringLiteral("Показать"), this);
    show->setObjectName(QStringLiteral("dxBarSubItemShowCompanys"));
    show->addAction(action("dxBarButtonCompanysToday", QStringLiteral("Сегодня"),
                           &Tfrm_MainWindow::cxButtonFilterCompanyAddedTodayClick));
    show->addAction(action("dxBarButtonCompanysFavorites", QStringLiteral("Избранные"),
                           &Tfrm_MainWindow::cxButtonFilterCompanyFavoritesClick));
    show->addAction(action("dxBarButtonCompanysAll", QStringLiteral("Весь список"),
                           &Tfrm_MainWindow::cxButtonFilterCompanyAllClick));
    show->menuAction()->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    // "Изменить": ticks and favourites of the ticked rows
    auto* change = new QMenu(QStringLiteral("Изменить"), this);
    // BuildCompanyBulkCommands finds this menu by its object name and inserts its items before
    // dxBarButtonAddFavorites. Both names have to stay as they are, and this method has to run
    // first, or those items are not added.
    change->setObjectName(QStringLiteral("dxBarSubItemCompanyChange"));
    change->addAction(action("dxBarButtonCompanySelectAll", QStringLiteral("Отметить список"),
                             &Tfrm_MainWindow::dxBarButtonCompanySelectAllClick));
    change->addAction(action("dxBarButtonCompanyUnSelectAll", QStringLiteral("Снять все отметки"),
                             &Tfrm_MainWindow::dxBarButtonCompanyUnSelectAllClick));
    change->addSeparator();
    change->addAction(action("dxBarButtonAddFavorites", QStringLiteral("Добавить всех отмеченных в избранное"),
                             &Tfrm_MainWindow::dxBarButtonAddFavoritesClick));
    change->addAction(action("dxBarButtonDeleteFavorites", QStringLiteral("Удалить всех отмеченных из избранного"),
                             &Tfrm_MainWindow::dxBarButtonDeleteFavoritesClick));
    change->addSeparator();
    // the ribbon's "Всех отмеченных в корзину" under the menu's own caption
    QAction* sendAllToTrash = change->addAction(QStringLiteral("Отправить всех отмеченных в корзину"));
    sendAllToTrash->setObjectName(QStringLiteral("dxBarButtonCompanySendAllToTrash"));
    // Copies the enabled state and the icon from the ribbon's action. It is called once by hand
    // below because the changed signal reports later changes only; without that call the entry
    // would start with its own defaults.
    auto followRibbon = [this, sendAllToTrash] {
        sendAllToTrash->setEnabled(ui->BarButton_all_send_trash->isEnabled());
        sendAllToTrash->setIcon(ui->BarButton_all_send_trash->icon());
    };
    followRibbon();
    connect(ui->BarButton_all_send_trash, &QAction::changed, sendAllToTrash, followRibbon);
    // The entry has no handler of its own. It triggers the ribbon's action, so both places run the
    // same code, and a disabled ribbon action does nothing from here either.
    connect(sendAllToTrash, &QAction::triggered, ui->BarButton_all_send_trash, &QAction::trigger);
    // the grid's menu: "Подробнее" first, the counterparty's commands after "Добавить";
    // "Обновить" is the page's own (the form's last item)
    QMenu* menu = ui->dxBarPopupMenu1;
    // For an empty menu value(0) gives null, and Qt then appends the inserted action instead of
    // failing.
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, ui->dxBarLargeButton4);
    // Each following item goes in front of this same anchor, so they appear in the order written:
    // task, history, document, call, the change menu, the search for forgotten ones, and then the
    // anchor itself.
    QAction* before = ui->dxBarButton125;
    menu->insertAction(before, action("dxBarButtonCompanyTask", QStringLiteral("Задача"), &Tfrm_MainWindow::N2Click));
    menu->insertAction(before, action("dxBarButtonCompanyHistory", QStringLiteral("История"),
                                      &Tfrm_MainWindow::dxBarButtonCompanyHistoryClick));
    menu->insertAction(before, action("dxBarButtonCompanyDocument", QStringLiteral("Документ"),
                                      &Tfrm_MainWindow::dxBarButtonCompanyDocumentClick));
    menu->insertAction(before, action("dxBarButtonCompanyCall", QStringLiteral("Звонок"),
                                      &Tfrm_MainWindow::dxBarButtonCompanyCallClick));
    menu->insertMenu(before, change);
    menu->insertAction(before, action("dxBarButtonFindForgotten", QStringLiteral("Найти [забытых] контрагентов"),
                                      &Tfrm_MainWindow::dxBarButtonFindForgottenClick));
    // the page's bar: the scope menu after "Добавить"
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarCompany"))) {
        // The action at index 1 is the second on the bar, so the menu lands after the first one.
        // On a bar with fewer than two actions value(1) is null and the menu goes to the end.
        bar->insertAction(bar->actions().value(1), show->menuAction());
        // A menu's action gets a tool button on the bar. InstantPopup makes a click anywhere on it
        // open the menu, where the default mode needs a long press.
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(show->menuAction())))
            b->setPopupMode(QToolButton::InstantPopup);
    }
    // "Сохранить": never on the bar, reached by Enter in a cell editor and before a search
    dxBarLargeButton14 = action("dxBarLargeButton14", QStringLiteral("Сохранить"),
                                &Tfrm_MainWindow::dxBarLargeButton14Click);

    // The button goes into the page's record first, so that BindPageRoutines already finds it
    // there.
    PageOf(TPageId::Companies).SaveButton = dxBarLargeButton14;
    BindPageRoutines(PageOf(TPageId::Companies));
    // the strip of the keyword search: the user's unticking ends the search
    connect(ui->CheckBox_filtr, &QCheckBox::clicked, this, [this] { CheckBox_filtrClick(); });
}

// --- lookups and options that follow the list ---

void Tfrm_MainWindow::FillCompanyLookupColumns()
{
    grid::TableView* view = dxDBGrid1DBBandedTableView1;
    TDataModule1* dm = DataModule1;
    const struct {
        const char* field;
        ado::DataSet* list;
        const char* key;
        const char* text;
    } lookups[] = {
        {"ID_VID_COMPANY", dm->ADOQuery_SELECT_TIP_COMPANY, "ID_VID_COMPANY", "DISCRIPTION"},
        {"ID_CATEGORY", dm->ADOQuery_SELECT_COMPANY_CATEGORY, "ID", "NAME"},
        {"ID_LIST_STATUS_COMPANY", dm->ADOQuery_SELECT_LIST_STATUS, "ID_LIST_STATUS_COMPANY", "STATUS_COMPANY"},
        {"YUR_FIZ", dm->ADOQuery_YUR_FIZ, "ID_PRIZNAK_YUR_FIZ", "PRIZNAK_YUR_FIZ"},
        {"FORM_SOBST_COMPANY", dm->ADOQuery_select_form_sobst, "FORM_SOBST_COMPANY", "FORM_SOBST_COMPANY"},
    };
    // The key is what the row stores and the text is what the cell shows: ID_CATEGORY holds the
    // category's ID and shows its NAME. FORM_SOBST_COMPANY names one field for both, so there the
    // row stores the text itself.
    for (const auto& l : lookups) {
        grid::Column* c = companyColumn(view, l.field);
        // The column's present editor is taken, given new items and put back, so its other
        // settings survive. Starting from a new one would lose them.
        grid::EditorProperties e = c->editor();
        e.lookupItems = LookupItemsOf(l.list, QLatin1String(l.key), QLatin1String(l.text));
        c->setEditor(e);
    }
}

// Has to be called again after the list's fetch mode has changed, since both options are derived
// from the mode at the moment of the call.
void Tfrm_MainWindow::ApplyCompanyListOptions()
{
    // fetched on demand: neither the filter row nor sorting is offered
    const bool onDemand = ADOQuery1->fetchOnDemand();
    grid::TableView* view = dxDBGrid1DBBandedTableView1;
    view->setFilterRow(!onDemand);
    // The sorting flag is written for every column, the star and its hidden value included, so
    // this overrides what BuildCompanyPage set. Columns bound to IsAny or to no field stay
    // unsortable in both modes.
    for (grid::Column* c : view->columns())
        c->setSortingAllowed(!onDemand && c->fieldName().compare(QStringLiteral("IsAny"), Qt::CaseInsensitive) != 0
                             && !c->fieldName().isEmpty());
}

// --- editing in the list ---

void Tfrm_MainWindow::ADOQuery1BeforeOpen()
{
    // The count belongs to the rows now being replaced. It stays 0 after the open until
    // CountForgottenCompanies is run again.
    ForgottenCompanyCount = 0;
}

void Tfrm_MainWindow::ADOQuery1BeforePost()
{
    // a change outside the tick is stamped once its post has succeeded
    const QStringList changed = ADOQuery1->modifiedFields();
    // With only ID_CH changed the flag is false; with ID_CH and REGION changed it is true. A post
    // without changed fields also gives false, because any_of finds nothing in an empty list.
    // Ticking rows therefore does not count as changing them.
    m_companyStampPending = std::any_of(changed.begin(), changed.end(), [](const QString& f) {
        return f.compare(QStringLiteral("ID_CH"), Qt::CaseInsensitive) != 0;
    });
    // The key is noted now, so that AfterPost stamps the row that was posted, wherever the dataset
    // stands by then.
    m_stampedCompanyId = ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
}

// Relies on BeforePost having run for the same post. When a post fails the flag may stay set, but
// the next BeforePost decides it afresh.
void Tfrm_MainWindow::ADOQuery1AfterPost()
{
    if (!m_companyStampPending)
        return;
    // Cleared before the stamp is written, so the decision made for one post serves one stamp
    // only.
    m_companyStampPending = false;
    StampCompanyChange(m_stampedCompanyId);
}

void Tfrm_MainWindow::StampCompanyChange(int CompanyId)
{
    ado::StoredProc* proc = DataModule1->ADOStoredProc_EDIT_COMPANY;
    try {
        // The procedure object belongs to the data module and is shared, so it is closed before
        // new parameters are set and again after the run.
        proc->close();
        proc->paramByName(QStringLiteral("@ID_COMPANY")).setValue(CompanyId);
        proc->paramByName(QStringLiteral("@MANAGER_NAME")).setValue(frm_ConectWindow->CurrentUserName);
        proc->paramByName(QStringLiteral("@ID_MANAGER")).setValue(GetCurrentUserId());
        proc->execProc();
        proc->close();
    } catch (...) {
        // the stamp is not the change: the saved row stands without it
    }
}

// A bare tick changes ID_CH alone, so the save started here leads to no change stamp. Edits in
// other columns do not save from here and wait for their ordinary post.
void Tfrm_MainWindow::dxDBGrid1DBBandedTableView1EditValueChanged(grid::TableView* /*Sender*/, grid::Column* AItem)
{
    // a tick is stored at once (the grid has posted it; a pending edit is saved too)
    if (AItem && AItem->fieldName().compare(QStringLiteral("ID_CH"), Qt::CaseInsensitive) == 0)
        dxBarLargeButton14Click();
}

// The tick handler and the end of the keyword search call this too, so they save through the same
// page routine as the command itself.
void Tfrm_MainWindow::dxBarLargeButton14Click() { PageSave(PageOf(TPageId::Companies)); }

// a picker of a column: the list in edit, the picker's target field, modal
void Tfrm_MainWindow::RunCompanyPicker(const QString& ClassName, const std::function<void(TModalWindow&)>& Prepare)
{
    // The picker writes into the current row, so without one it is not opened at all.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    try {
        TModalWindow w(ClassName, false);
        // Runs between the creation of the window and ShowModal, so the target fields and filters
        // are in place before the user sees it.
        if (Prepare)
            Prepare(w);
        // the cell's editor is done before the picker writes the row
        dxDBGrid1DBBandedTableView1->hideEditor();
        // An edit or insert already under way is kept, with what the user has typed in other
        // cells; edit() is called only from Browse. After ShowModal this method neither posts nor
        // cancels, so storing the row is left to the picker or to a later save.
        if (ADOQuery1->state() == ado::DataSetState::Browse)
            ADOQuery1->edit();
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxDBGrid1REGIONPropertiesButtonClick()
{
    RunCompanyPicker(QStringLiteral("Tfrm_ShowSpr"), [this](TModalWindow& w) {
        // This picker gets its query as text; the other three are given none from here.
        w.Set("SqlText", QStringLiteral("SELECT * FROM S_REGION"));
        w.Set("TargetField", QStringLiteral("REGION")).SetObject("TargetFieldDataSet", ADOQuery1);
    });
}

void Tfrm_MainWindow::dxDBGrid1CITYPropertiesButtonClick()
{
    RunCompanyPicker(QStringLiteral("Tfrm_SelectCity"), [this](TModalWindow& w) {
        w.Set("PickMode", 1);
        const QString country = ADOQuery1->fieldByName(QStringLiteral("COUNTRY_COMPANY")).asString();
        // The row's country narrows the list of cities. An empty country skips the filter, so all
        // cities stay on offer instead of none. Country has to be set before the Invoke, which
        // passes no argument of its own.
        if (!country.isEmpty()) {
            w.Set("Country", country);
            w.Invoke("ApplyCountryFilter");
        }
        // Two targets are given, both in the list's current row, so that the choice of a city can
        // fill in its country as well.
        w.Set("CityField", QStringLiteral("CITY")).SetObject("CityFieldDataSet", ADOQuery1);
        w.Set("CountryField", QStringLiteral("COUNTRY_COMPANY")).SetObject("CountryFieldDataSet", ADOQuery1);
    });
}

void Tfrm_MainWindow::dxDBGrid1ROD_DEYATELPropertiesButtonClick()
{
    RunCompanyPicker(QStringLiteral("Tfrm_ListSprRodDeayt"), [this](TModalWindow& w) {
        w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        w.Set("TargetField", QStringLiteral("ROD_DEYATEL")).SetObject("TargetFieldDataSet", ADOQuery1);
    });
}

void Tfrm_MainWindow::dxDBGrid1INFORM_IN_COMPANYPropertiesButtonClick()
{
    RunCompanyPicker(QStringLiteral("Tfrm_ListSprInformInCompany"), [this](TModalWindow& w) {
        w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        w.Set("TargetField", QStringLiteral("INFORM_IN_COMPANY")).SetObject("TargetFieldDataSet", ADOQuery1);
    });
}

// --- the row drawing ---

void Tfrm_MainWindow::dxDBGrid1DBBandedTableView1CustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell)
{
    try {
        // Only this exact pink counts. The focused cell on it gets dark grey bold text; on any
        // other background it keeps the grid's look.
        if (Cell.focused && Cell.background == QColor(255, 210, 210)) {
            Cell.text = QColor(72, 72, 72);
            Cell.bold = true;
        }
        // Comes after the focus test on purpose: the name of a forgotten counterparty ends up red
        // even in the focused cell, and the bold set above stays.
        if (Cell.column && Cell.column->fieldName().compare(QStringLiteral("COMPANY_NAME"), Qt::CaseInsensitive) == 0
            && CompanyRowForgotten(Sender->dataSet(), Cell.record))
            Cell.text = QColor(255, 0, 0);
    } catch (...) {
        // a cell drawn as the grid draws it
    }
}

// Takes the dataset and the row as parameters and reads by row number, so painting and counting
// can ask about any row without moving the current record.
bool Tfrm_MainWindow::CompanyRowForgotten(ado::DataSet* List, int Row) const
{
    if (!RedMarkerOn || !List || !List->active())
        return false;
    const int kind = List->fieldIndex(QStringLiteral("ID_CH_VID"));
    const int between = List->fieldIndex(QStringLiteral("BETWEEN_DAY"));
    const int plan = List->fieldIndex(QStringLiteral("LAST_PLAN"));
    // A list whose query lacks one of the three fields has no forgotten rows; this avoids an error
    // for each painted cell.
    if (kind < 0 || between < 0 || plan < 0)
        return false;
    // Compared as text without regard to case, so both a boolean true, which Qt turns into "true",
    // and the string "True" pass. A number 1 becomes "1" and does not.
    if (List->value(Row, kind).toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) != 0)
        return false;
    const QVariant days = List->value(Row, between);
    const bool noDays = !days.isValid() || days.isNull();
    const QVariant planned = List->value(Row, plan);
    const bool noPlan = !planned.isValid() || planned.isNull();
    // With both fields empty the row is forgotten; with BETWEEN_DAY empty but a LAST_PLAN present
    // it is not. A BETWEEN_DAY of -3 makes it forgotten whatever the plan says, while 0 or 5 does
    // not.
    return (noDays && noPlan) || (!noDays && days.toInt() < 0);
}

void Tfrm_MainWindow::CountForgottenCompanies()
{
    // Zeroed before the early return, so that with the marker off or the list closed the count is
    // 0 and not a number left from before.
    ForgottenCompanyCount = 0;
    if (!RedMarkerOn || !ADOQuery1->active())
        return;
    // the rows held: all of them in memory, the pages read so far on demand
    const int held = ADOQuery1->loadedRowCount();
    for (int row = 0; row < held; ++row)
        if (CompanyRowForgotten(ADOQuery1, row))
            ++ForgottenCompanyCount;
}

// --- the page's commands ---

void Tfrm_MainWindow::dxBarButtonFindForgottenClick()
{
    try {
        TModalWindow w(QStringLiteral("Tfrm_Filtr"), true);
        w.Set("Mode", 1);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::SelectAllCompanies(bool Tick)
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список контрагентов пуст."));
        return;
    }
    try {
        // A pending edit has to be stored before the list is closed below, since closing would
        // lose it.
        if (ADOQuery1->state() != ado::DataSetState::Browse)
            ADOQuery1->post();
    } catch (...) {
        ADOQuery1->cancel();   // the pending edit is given up, the ticks go on
    }
    // Read after the post or cancel and before the close: once the list is closed there is no
    // current row to take the key from.
    const int key = CurrentCompanyId();
    try {
        ADOQuery1->close();
        ADOQuery1->open();
        // Returns to the row the user was on. If it is no longer in the list after the reload, the
        // result is ignored and the ticks are still set.
        ADOQuery1->locate(QStringLiteral("ID_COMPANY"), key);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
        return;
    }
    // Reached only when the list has been read again; a failed reopen is reported and no ticks are
    // touched.
    SelectAllRows(PageOf(TPageId::Companies), Tick);
}

void Tfrm_MainWindow::dxBarButtonCompanySelectAllClick() { SelectAllCompanies(true); }
void Tfrm_MainWindow::dxBarButtonCompanyUnSelectAllClick() { SelectAllCompanies(false); }

void Tfrm_MainWindow::dxBarButtonCompanyDocumentClick()
{
    OpenDocumentCard(CurrentCompanyId(), ADOQuery1, true, false, 0, 0);
}

void Tfrm_MainWindow::dxBarButtonCompanyCallClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    DialPhoneNumber(CurrentCompanyId(), 0, GetCurrentUserId(), QString());
}

void Tfrm_MainWindow::dxBarButtonCompanyHistoryClick()
{
    const int key = CurrentCompanyId();
    // A key of zero or below counts as no selection, and the list's fields are not read then.
    if (key <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Контрагент не выбран."));
        return;
    }
    try {
        // The heading and the creation line come from the list's current row, not from the history
        // table. They are shown even when nothing has been recorded since.
        QStringList lines{QStringLiteral("История изменений"),
                          QStringLiteral("Контрагент добавлен в базу данных: ")
                              + ADOQuery1->fieldByName(QStringLiteral("DATA_INPUT")).asString()
                              + QStringLiteral(" Пользователем: ")
                              + ADOQuery1->fieldByName(QStringLiteral("MANAGER_NAME_CREATER_COMPANY")).asString()};
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT * FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = :ID_COMPANY ORDER BY ID"));
        q.paramByName(QStringLiteral("ID_COMPANY")).setValue(key);
        q.open();
        // Oldest change first, by ID. Three records give five lines in the message, and no records
        // leave just the first two.
        for (; !q.eof(); q.next())
            lines << QStringLiteral("Данные контрагента изменены: ") + q.fieldByName(QStringLiteral("MANAGER_NAME")).asString()
                         + QStringLiteral(" Date: ") + q.fieldByName(QStringLiteral("DATA_CHANCH")).asString();
        DataModule1->ShowInfoMessage(lines.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
    }
}

// --- favourites ---

void Tfrm_MainWindow::RebuildFavouriteLookup()
{
    // Emptied first, so with the query closed the result is an empty set and not the keys of an
    // earlier open.
    m_favouriteCompanies.clear();
    if (ADOQueryFavorites->active()) {
        const int company = ADOQueryFavorites->fieldIndex(QStringLiteral("ID_COMPANY"));
        ADOQueryFavorites->forEachRow(
            [&](int row) { m_favouriteCompanies.insert(ADOQueryFavorites->value(row, company).toInt()); });
    }
    // Called with the query closed as well: any star in the list may have changed, and this tells
    // the list to work out its lookup values again.
    ADOQuery1->lookupsChanged();
}

// Besides answering, this moves the favourites query to the pair it finds, and
// ToggleFavouriteCompany deletes that record. A closed query answers false, which means unknown as
// much as no.
bool Tfrm_MainWindow::IsFavouriteCompany(int CompanyId)
{
    if (!ADOQueryFavorites->active())
        return false;
    return ADOQueryFavorites->locate(QStringLiteral("ID_COMPANY"), CompanyId);
}

bool Tfrm_MainWindow::ToggleFavouriteCompany(int CompanyId)
{
    // The query is opened on first use. The open raises AfterOpen, so the set is filled before the
    // test below.
    if (!ADOQueryFavorites->active()) {
        ADOQueryFavorites->paramByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
        ADOQueryFavorites->open();
    }
    bool favourite;
    if (IsFavouriteCompany(CompanyId)) {
        // Deletes the record that IsFavouriteCompany has just located, so nothing may move the
        // query between the two calls.
        ADOQueryFavorites->deleteRecord();
        m_favouriteCompanies.remove(CompanyId);
        favourite = false;
    } else {
        ADOQueryFavorites->insert();
        ADOQueryFavorites->fieldByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        ADOQueryFavorites->fieldByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
        // On failure the unsaved row is taken back, so the query does not stay in insert, and the
        // error goes on to the caller. The set is changed only after a successful post and so
        // still matches the table.
        try {
            ADOQueryFavorites->post();
        } catch (...) {
            ADOQueryFavorites->cancel();
            throw;
        }
        // The set is updated by hand here and after the delete, because the query is not reopened
        // and AfterOpen does not fire.
        m_favouriteCompanies.insert(CompanyId);
        favourite = true;
    }
    // the star of that row follows without reading the list again
    if (ADOQuery1->active() && !ADOQuery1->isEmpty()
        && ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() == CompanyId)
        ADOQuery1->lookupChanged(ADOQuery1->recNo());
    return favourite;
}

void Tfrm_MainWindow::dxDBGrid1DBBandedTableView1CellClick(int /*Record*/, grid::Column* AItem)
{
    // The star is recognised by the column's object name, not by its field; clicks on other
    // columns change nothing.
    if (!AItem || AItem->objectName() != QLatin1String("dxDBGrid1DBBandedTableView1IS_FAVORITES"))
        return;
    try {
        // The clicked record number is not used. The counterparty is that of the current row, so
        // the grid has to have moved to the clicked row before it sends the signal.
        ToggleFavouriteCompany(CurrentCompanyId());
        // The star is painted by the program, so the grid is asked to redraw to show the new
        // state.
        dxDBGrid1DBBandedTableView1->tableWidget()->viewport()->update();
    } catch (...) {
        // the star stays as it was
    }
}

// "Добавить всех отмеченных в избранное" (Add) and "Удалить всех отмеченных из избранного"
void Tfrm_MainWindow::ChangeFavouritesOfTicked(bool Add)
{
    grid::TableView* view = dxDBGrid1DBBandedTableView1;
    if (!ADOQuery1->active() || ADOQuery1->isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список контрагентов пуст, добавьте сначала нового контрагента"));
        return;
    }
    const QString key = QStringLiteral("ID_COMPANY");
    // Paired with EndKeepPosition at the end. Both error paths below swallow their exceptions and
    // lead there, so the pair is closed after a failure too.
    BeginKeepPosition(view, ADOQuery1, key);
    try {
        // a pair already stored is left as it is: the list holds each pair once
        ADOCommand_all->setCommandText(
            Add ? QStringLiteral("INSERT INTO LIST_FAVORITES_COMPANY(ID_COMPANY, ID_MANAGER) "
                                 "SELECT :ID_COMPANY, :ID_MANAGER WHERE NOT EXISTS (SELECT 1 FROM "
                                 "LIST_FAVORITES_COMPANY f WHERE f.ID_COMPANY = :ID_COMPANY2 AND f.ID_MANAGER = "
                                 ":ID_MANAGER2)")
                : QStringLiteral("DELETE FROM LIST_FAVORITES_COMPANY WHERE ID_COMPANY = :ID_COMPANY AND ID_MANAGER "
                                 "= :ID_MANAGER"));
        // The text is set once and the parameters anew for each row. When adding, the same two
        // values are bound under second names for the NOT EXISTS test: company 7 goes into
        // ID_COMPANY and ID_COMPANY2. Leaving the second pair unset would test for the wrong
        // favourite.
        for (int company : TickedRowKeys(view, ADOQuery1, key)) {
            ADOCommand_all->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
            ADOCommand_all->paramByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
            if (Add) {
                ADOCommand_all->paramByName(QStringLiteral("ID_COMPANY2")).setValue(company);
                ADOCommand_all->paramByName(QStringLiteral("ID_MANAGER2")).setValue(GetCurrentUserId());
            }
            ADOCommand_all->execute();
        }
        // The command wrote to the table past the query, so the query and the set are out of date
        // until this reopen; AfterOpen then rebuilds the set and tells the list.
        ADOQueryFavorites->close();
        ADOQueryFavorites->paramByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
        ADOQueryFavorites->open();
    } catch (...) {
        // the rows before a failure keep their change
        try {
            // Read again after a failure as well, so the stars show the rows that were already
            // changed. A second failure here is swallowed, so the position is still restored.
            ADOQueryFavorites->close();
            ADOQueryFavorites->open();
        } catch (...) {
        }
    }
    EndKeepPosition(view, ADOQuery1, key, 0);
}

void Tfrm_MainWindow::dxBarButtonAddFavoritesClick() { ChangeFavouritesOfTicked(true); }
void Tfrm_MainWindow::dxBarButtonDeleteFavoritesClick() { ChangeFavouritesOfTicked(false); }

// --- the keyword search's strip ---

void Tfrm_MainWindow::CheckBox_filtrClick()
{
    // Ticking the box does nothing here; only removing the tick ends the search.
    if (ui->CheckBox_filtr->isChecked())
        return;
    // A pending edit is saved before the list is reloaded under it. The pointer is tested because
    // the command exists only after BuildCompanyPage has run.
    if (dxBarLargeButton14 && dxBarLargeButton14->isEnabled())
        dxBarLargeButton14Click();
    // Taken after the save and before the reload, which replaces the rows; OpenCompanyListOn gets
    // it to return to the same counterparty.
    const int key = CurrentCompanyId();
    ReloadCompanyList(ADOQuery1, CompanyDataScope);
    OpenCompanyListOn(key);
    ui->Panel_filtr->hide();
    HideRestrictedSearchHits();
    // With signals blocked, clearing the text does not reach handlers of its change signal, so the
    // emptied field cannot set off another search.
    ui->suiEdit1->blockSignals(true);
    ui->suiEdit1->clear();
    ui->suiEdit1->blockSignals(false);
}
