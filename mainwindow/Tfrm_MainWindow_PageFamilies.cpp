// The descriptions of the list pages for the handler families (PageFamilies.h), and
// everything that binds the families' members to the form: the read-only indicators
// on the page bars, the grids' events, the commands of the bars and grid menus, the
// search strips and the marker buttons.
#include "BarStaticItem.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/scheduler/SchedulerView.h"
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

// Hands out the stored description itself, not a copy, so a change made through the result is seen
// by every later caller. The entries have their contents only after BuildPageFamilies has run.
TPageDescription& Tfrm_MainWindow::PageOf(TPageId Page) { return m_pages[Page]; }

// Works in a fixed order: the indicators are made first because the descriptions copy their
// pointers, then the descriptions are filled, then events, commands, strips, bars and menus are
// bound. The lists, the views and the bars looked up by name must exist beforehand. Run it once
// per form: a second run would add another set of indicators and connect each command again, so
// one click would run its handler twice.
void Tfrm_MainWindow::BuildPageFamilies()
{
    // --- the read-only indicators, at the right end of their page's bar ---
    auto indicator = [this](QWidget* bar, const char* name, bool shown) {
        // The bar is the parent and so owns the item; the pointer returned below is only borrowed
        // and is valid as long as the bar lives.
        auto* item = new TBarStaticItem(bar);
        item->setObjectName(QLatin1String(name));
        item->setCaption(QStringLiteral("[Read Only]"));
        item->setToolTip(QStringLiteral("Ваш уровень доступа не позволяет редкатировать данную позицию"));
        // The dock must already have a layout, since the pointer is used without a test. The item
        // goes behind whatever the layout holds at this moment, so a widget added later would
        // stand to its right.
        bar->layout()->addWidget(item);
        // the tasks list's and the documents' are shown only while the bars are customised
        item->setVisible(shown);
        return item;
    };
    dxBarStatic1 = indicator(ui->BarDockCompany, "dxBarStatic1", true);
    // The task dock gets two items. The hidden dxBarStatic2 is the one the Tasks description
    // refers to as its Indicator, while dxBarStatic2_1 starts visible and is reached only through
    // its own member.
    dxBarStatic2 = indicator(ui->BarDockTask, "dxBarStatic2", false);
    dxBarStatic2_1 = indicator(ui->BarDockTask, "dxBarStatic2_1", true);
    dxBarStatic3 = indicator(ui->BarDockProject, "dxBarStatic3", true);
    // the steps grid's, on the steps' own bar
    dxBarStatic3_1 = new TBarStaticItem(this);
    // This one does not go through indicator, which would also add it to a dock's layout. Here the
    // form is just its parent, and this method puts it into no layout.
    dxBarStatic3_1->setObjectName(QStringLiteral("dxBarStatic3_1"));
    dxBarStatic3_1->setCaption(QStringLiteral("[Read Only]"));
    dxBarStatic3_1->setToolTip(QStringLiteral("Ваш уровень доступа не позволяет редкатировать данную позицию"));
    dxBarStatic4 = indicator(ui->BarDockDocs, "dxBarStatic4", false);
    dxBarStatic5 = indicator(ui->BarDockMoney, "dxBarStatic5", true);
    dxBarStaticStockDocReadOnly = indicator(ui->BarDockStockDoc, "dxBarStaticStockDocReadOnly", true);

    // --- the pages ---
    using P = TPageId;
    {
        // A reference, so the assignments below land in the stored description. The same pattern
        // repeats for each page, and a member a page does not assign keeps its default.
        TPageDescription& p = m_pages[P::Companies];
        p.ModuleId = 1;
        // The description keeps plain pointers to the list and the view as they are now. It does
        // not own them, and it would not follow if the form's members were later pointed at other
        // objects.
        p.List = ADOQuery1;
        p.View = dxDBGrid1DBBandedTableView1;
        p.Table = QStringLiteral("COMPANY");
        p.KeyField = QStringLiteral("ID_COMPANY");
        p.KeyColumn = QStringLiteral("dxDBGrid1ID_COMPANY");
        // A counterparty row is its own company, so one column serves as both the record key and
        // the company key. The line must stay after the KeyColumn assignment, or it would copy an
        // empty name.
        p.CompanyColumn = p.KeyColumn;
        p.CheckColumn = QStringLiteral("dxDBGrid1ID_CH");
        p.PublicColumn = QStringLiteral("dxDBGrid1DBBandedTableView1PUBLIC_COMPANY");
        p.Indicator = dxBarStatic1;
        p.TrashRefusal = QStringLiteral("У Вас недостаточно прав на редактирование данного контрагента.");
        // The handlers are stored as member function pointers, so whoever holds the description
        // calls them on the form, as in (this->*p.Reload)(). A handler must therefore keep the
        // plain shape without arguments or result.
        p.Reload = &Tfrm_MainWindow::RefreshCompanyList;
        p.Save = &Tfrm_MainWindow::dxBarLargeButton14Click;
        // Companies is the one description here that sets this flag and the next. Documents also
        // has a Save handler but keeps the defaults for both.
        p.SaveOnlyModified = true;
        p.SaveCancelDisables = false;
        p.ExportFileName = QStringLiteral("CompanyList.xls");
        p.ListCaption = QStringLiteral("Список контрагентов");
        p.Card = &Tfrm_MainWindow::ToolButton5Click;
        p.Add = &Tfrm_MainWindow::dxBarLargeButton1Click;
        // The same handler is connected to BarButton_trash1 in the command table below, so a call
        // through the description and a click on the button run the same code. Replace it in both
        // places together.
        p.Trash = &Tfrm_MainWindow::BarButton_trash1Click;
        p.TrashButton = ui->BarButton_trash1;
        p.BrowseKeys = false;   // the counterparty grid has the editor's keys only
    }
    {
        TPageDescription& p = m_pages[P::Tasks];
        p.ModuleId = 2;
        p.List = ADOQuery_plan;
        p.View = dxDBGrid2DBBandedTableView1;
        // The table is shared with the project steps further down: a task and a step's task row
        // live in the same LIST_CONTACT_COMPANY and are both identified there by ID_CONTACT.
        p.Table = QStringLiteral("LIST_CONTACT_COMPANY");
        p.KeyField = QStringLiteral("ID_CONTACT");
        p.KeyColumn = QStringLiteral("dxDBGrid2DBBandedTableView1ID_CONTACT");
        p.CompanyColumn = QStringLiteral("dxDBGrid2id_company");
        p.CheckColumn = QStringLiteral("dxDBGrid2ID_CH");
        p.Indicator = dxBarStatic2;
        // Reload and ListReload are two different handlers and must not be swapped. On the
        // documents, files, finance and stock pages Reload is what the refresh actions in the
        // command table run; the ListReload handlers are not connected to anything in this method.
        p.Reload = &Tfrm_MainWindow::box_menu_refreshClick;
        p.SearchKind = 2;
        // The strip's panel, label and check box belong together and must come from the same
        // strip. The box's click is bound separately in the strips table below, so a new strip
        // needs an entry in both places.
        p.SearchPanel = ui->Panel_filtr_2;
        p.SearchLabel = ui->cxLabel4;
        p.SearchCheckBox = ui->CheckBox_filtr_2;
        p.ListReload = &Tfrm_MainWindow::suiButton1Click;
    }
    {
        TPageDescription& p = m_pages[P::Projects];
        p.ModuleId = 3;
        p.List = ADOQuery_select_project;
        p.View = DBGrid_PROGECTSDBBandedTableView1;
        p.Table = QStringLiteral("LIST_PROJECT_COMPANY");
        p.KeyField = QStringLiteral("ID_LIST_PROJECT_COMPANY");
        p.KeyColumn = QStringLiteral("DBGrid_PROGECTSDBBandedTableView1ID_LIST_PROJECT_COMPANY1");
        p.CompanyColumn = QStringLiteral("DBGrid_PROGECTSDBBandedTableView1ID_COMPANY1");
        p.CheckColumn = QStringLiteral("DBGrid_PROGECTSDBBandedTableView1ID_CH");
        p.Indicator = dxBarStatic3;
        p.Reload = &Tfrm_MainWindow::dxBarButtonRefreshProjectsClick;
        p.SearchKind = 3;
        p.SearchPanel = ui->Panel_filtr_3;
        p.SearchLabel = ui->cxLabel2;
        p.SearchCheckBox = ui->CheckBox_filtr_3;
        p.ListReload = &Tfrm_MainWindow::cxButtonShowProjectFromPeriodClick;
    }
    {
        // the edited parameter's project, the counterparty of the current project
        TPageDescription& p = m_pages[P::ProjectParameters];
        // The same module number and indicator as the Projects page, because a parameter has no
        // right of its own and falls under its project's.
        p.ModuleId = 3;
        p.View = DBGrid_PROGECTSDBTableView1;
        // This column holds the project's id, not an id of the parameter row. With no List set
        // here, the page has only this column and MasterList to tell which project and
        // counterparty are meant.
        p.KeyColumn = QStringLiteral("DBGrid_PROGECTSDBTableView1ID_LIST_PROJECT_COMPANY");
        p.MasterList = ADOQuery_select_project;
        p.Indicator = dxBarStatic3;
    }
    {
        // the steps are task rows: their markers are written by ID_CONTACT
        TPageDescription& p = m_pages[P::ProjectSteps];
        p.List = ADOQuery_StepsProjects;
        p.View = cxGridDBBandedTableView1;
        p.Table = QStringLiteral("LIST_CONTACT_COMPANY");
        // This is the key of the step, not of the LIST_CONTACT_COMPANY row named as the Table
        // above. It suits finding a step in the list, but not writing to that table.
        p.KeyField = QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY");
        // Needed because Table and KeyField do not match on this page. A marker written with the
        // step's id could land on an unrelated task that happens to carry the same number in
        // ID_CONTACT.
        p.MarkerKeyField = QStringLiteral("ID_CONTACT");
        p.MarkerColumn = QStringLiteral("cxGridDBBandedTableView1MARKER");
        p.ColourColumn = QStringLiteral("cxGridDBBandedTableView1COLOR_SCHLURER_MARKER");
        p.Reload = &Tfrm_MainWindow::dxBarButtonRefreshProjectStepsClick;
    }
    {
        TPageDescription& p = m_pages[P::Documents];
        // The same number dxBarButtonDocumentsChangeStateClick passes to CanEditRecord as its
        // first argument when it checks a ticked document. The two must stay equal, or the page
        // and the bulk change would ask for different rights.
        p.ModuleId = 4;
        p.List = ADOQuery_LIST_DOCUMENTS;
        p.View = GridDBBandedTableView_DOCS;
        p.Table = QStringLiteral("LIST_DOCUMENTS");
        p.KeyField = QStringLiteral("ID_DOC");
        p.KeyColumn = QStringLiteral("GridDBBandedTableView_DOCSID_DOC");
        p.CompanyColumn = QStringLiteral("GridDBBandedTableView_DOCSID_COMPANY");
        p.CheckColumn = QStringLiteral("GridDBBandedTableView_DOCSColumn1");
        p.Indicator = dxBarStatic4;
        p.Reload = &Tfrm_MainWindow::dxBarButton232Click;
        p.SearchKind = 4;
        p.SearchPanel = ui->Panel_filtr_4;
        p.SearchLabel = ui->cxLabel5;
        p.SearchCheckBox = ui->CheckBox_filtr_4;
        p.ListReload = &Tfrm_MainWindow::Button_list_docsClick;
        p.Save = &Tfrm_MainWindow::BarLargeButton_save_docClick;
        p.Add = &Tfrm_MainWindow::dxBarLargeButton72Click;
        p.ExportFileName = QStringLiteral("DocList.xls");
        // Documents names marker and colour columns and has a cell painter below, but it has no
        // entry in the markers table, so this method gives its marker column no button.
        p.MarkerColumn = QStringLiteral("GridDBBandedTableView_DOCSMARKER");
        p.ColourColumn = QStringLiteral("GridDBBandedTableView_DOCSCOLOR_SCHLURER_MARKER");
    }
    {
        TPageDescription& p = m_pages[P::AttachedFiles];
        p.ModuleId = 12;
        p.List = ADOQuery_LIST_ATTACH_DOC;
        p.View = GridDBBandedTableView_attach_doc;
        p.Table = QStringLiteral("LIST_ATACH_DOCUMENTS");
        p.KeyField = QStringLiteral("ID_LIST_ATACH_DOC");
        p.KeyColumn = QStringLiteral("GridDBBandedTableView_attach_docID_LIST_ATACH_DOC");
        p.CompanyColumn = QStringLiteral("GridDBBandedTableView_attach_docID_COMPANY");
        p.CheckColumn = QStringLiteral("GridDBBandedTableView_attach_docID_CH");
        p.Reload = &Tfrm_MainWindow::dxBarButton240Click;
        // On the other searchable pages the search kind equals the module number, for example 5
        // and 5 for Finance. Here it is 40 against module 12, so neither value can be derived from
        // the other.
        p.SearchKind = 40;
        p.SearchPanel = ui->Panel_filtr_4_1;
        p.SearchLabel = ui->cxLabel8;
        p.SearchCheckBox = ui->CheckBox_filtr_4_1;
        p.ListReload = &Tfrm_MainWindow::Button_list_attach_fileClick;
        p.MarkerColumn = QStringLiteral("GridDBBandedTableView_attach_docMARKER");
        p.ColourColumn = QStringLiteral("GridDBBandedTableView_attach_docCOLOR_SCHLURER_MARKER");
    }
    {
        TPageDescription& p = m_pages[P::Finance];
        p.ModuleId = 5;
        p.List = ADOQuery_LIST_MONY;
        p.View = GridDBBandedTableViewMONY;
        p.Table = QStringLiteral("LIST_MANYS");
        p.KeyField = QStringLiteral("ID_MANY");
        p.KeyColumn = QStringLiteral("GridDBBandedTableViewMONYID_MANY");
        p.CompanyColumn = QStringLiteral("GridDBBandedTableViewMONYID_COMPANY");
        p.CheckColumn = QStringLiteral("GridDBBandedTableViewMONYID_CH");
        p.Indicator = dxBarStatic5;
        p.Reload = &Tfrm_MainWindow::dxBarButton250Click;
        p.SearchKind = 5;
        p.SearchPanel = ui->Panel_filtr_5;
        p.SearchLabel = ui->cxLabel6;
        p.SearchCheckBox = ui->CheckBox_filtr_5;
        p.ListReload = &Tfrm_MainWindow::Button_list_monyClick;
    }
    {
        TPageDescription& p = m_pages[P::StockDocuments];
        // The same module number dxBarButtonStockDocCreateOnBasisClick uses to look up
        // BlockAddButton in ModuleRights before it creates a document.
        p.ModuleId = 6;
        p.List = ADOQueryStockDoc;
        p.View = GridDBBandedTableViewStockDoc;
        p.Table = QStringLiteral("LIST_STOCK_DOC");
        p.KeyField = QStringLiteral("ID_LIST_STOCK_DOC");
        p.KeyColumn = QStringLiteral("GridDBBandedTableViewStockDocID_LIST_STOCK_DOC");
        p.CompanyColumn = QStringLiteral("GridDBBandedTableViewStockDocID_COMPANY");
        p.CheckColumn = QStringLiteral("GridDBBandedTableViewStockDocID_CH");
        p.Indicator = dxBarStaticStockDocReadOnly;
        p.Reload = &Tfrm_MainWindow::dxBarButton258Click;
        p.SearchKind = 6;
        p.SearchPanel = ui->PanelFilterStockDoc;
        p.SearchLabel = ui->cxLabelFilterStockDoc;
        p.SearchCheckBox = ui->CheckBoxFilterStockDoc;
        p.ListReload = &Tfrm_MainWindow::ButtonShowStockDocsClick;
        // The link runs both ways: this page names the goods lines as its detail, and the
        // StockGoods description below names this page's list as its master. Both ends must be
        // changed together.
        p.DetailList = ADOQueryStockDocTovar;
        p.DetailView = GridStockDocDBTableViewTovar;
        p.MarkerColumn = QStringLiteral("GridDBBandedTableViewStockDocMARKER");
        p.ColourColumn = QStringLiteral("GridDBBandedTableViewStockDocCOLOR_SCHLURER_MARKER");
    }
    {
        // a goods line is edited under its stock document's right
        TPageDescription& p = m_pages[P::StockGoods];
        p.ModuleId = 6;
        p.List = ADOQueryStockDocTovar;
        p.View = GridStockDocDBTableViewTovar;
        p.MasterList = ADOQueryStockDoc;
        // The field is the key of the stock document, the same as KeyField of the page above, so
        // the record in question is the document and not the goods line.
        p.RecordField = QStringLiteral("ID_LIST_STOCK_DOC");
        p.Indicator = dxBarStaticStockDocReadOnly;
    }
    {
        TPageDescription& p = m_pages[P::Mailings];
        // Only the list, its key and the refresh are given. Code that works on any page must be
        // ready for a description like this one, with no View, Table, ModuleId or Indicator set.
        p.List = ADOQuery_SELECT_LIST_SENDING_MAILS;
        p.KeyField = QStringLiteral("ID_LIST_SENDING_EMAILS");
        p.Reload = &Tfrm_MainWindow::dxBarButton270Click;
    }

    // --- the grids' events ---
    using EditingHandler = void (Tfrm_MainWindow::*)(grid::TableView*, grid::Column*, bool&);
    // Two views share DBGrid_PROGECTSDBTableView1Editing: its own and cxGridDBTableView1. That
    // handler has to go by the sender it receives and must not assume which of the two is being
    // edited.
    const std::pair<grid::TableView*, EditingHandler> editing[] = {
        {dxDBGrid1DBBandedTableView1, &Tfrm_MainWindow::dxDBGrid1DBBandedTableView1Editing},
        {dxDBGrid2DBBandedTableView1, &Tfrm_MainWindow::dxDBGrid2DBBandedTableView1Editing},
        {DBGrid_PROGECTSDBBandedTableView1, &Tfrm_MainWindow::DBGrid_PROGECTSDBBandedTableView1Editing},
        {DBGrid_PROGECTSDBTableView1, &Tfrm_MainWindow::DBGrid_PROGECTSDBTableView1Editing},
        {cxGridDBTableView1, &Tfrm_MainWindow::DBGrid_PROGECTSDBTableView1Editing},
        {GridDBBandedTableView_DOCS, &Tfrm_MainWindow::GridDBBandedTableView_DOCSEditing},
        {GridDBBandedTableViewMONY, &Tfrm_MainWindow::GridDBBandedTableViewMONYEditing},
        {GridDBBandedTableViewStockDoc, &Tfrm_MainWindow::GridDBBandedTableViewStockDocEditing},
        {GridStockDocDBTableViewTovar, &Tfrm_MainWindow::GridStockDocDBTableViewTovarEditing},
    };
    // The handler is captured by value because the table is a local array that is gone when the
    // method returns. The event is assigned, not connected, so a view has one handler and a later
    // assignment replaces this one. The allow flag is passed by reference, which lets the
    // handler's answer reach the grid.
    for (const auto& [view, handler] : editing)
        view->OnEditing = [this, handler](grid::TableView* sender, grid::Column* item, bool& allow) {
            (this->*handler)(sender, item, allow);
        };
    using DblClickHandler = void (Tfrm_MainWindow::*)(grid::TableView*, int, grid::Column*, bool&);
    const std::pair<grid::TableView*, DblClickHandler> doubleClicks[] = {
        {dxDBGrid2DBBandedTableView1, &Tfrm_MainWindow::dxDBGrid2DBBandedTableView1CellDblClick},
        {GridDBBandedTableView_DOCS, &Tfrm_MainWindow::GridDBBandedTableView_DOCSCellDblClick},
        {GridDBBandedTableViewMONY, &Tfrm_MainWindow::GridDBBandedTableViewMONYCellDblClick},
    };
    // Same forwarding as for editing; here handled is the reference that carries the handler's
    // answer back to the grid.
    for (const auto& [view, handler] : doubleClicks)
        view->OnCellDblClick = [this, handler](grid::TableView* sender, int record, grid::Column* item, bool& handled) {
            (this->*handler)(sender, record, item, handled);
        };
    // Editor keys are bound for the counterparty and document grids, the same two pages whose
    // descriptions have a Save handler.
    dxDBGrid1DBBandedTableView1->OnEditKeyDown = [this](grid::TableView* sender, grid::Column* item, int key) {
        dxDBGrid1DBBandedTableView1EditKeyDown(sender, item, key);
    };
    GridDBBandedTableView_DOCS->OnEditKeyDown = [this](grid::TableView* sender, grid::Column* item, int key) {
        GridDBBandedTableView_DOCSEditKeyDown(sender, item, key);
    };
    using PaintHandler = void (Tfrm_MainWindow::*)(grid::TableView*, grid::TableView::CellDraw&);
    // The painters and the marker buttons below cover different sets: documents are painted but
    // get no button, the project steps get a button but no painter, and the attached files and
    // stock documents have both.
    const std::pair<grid::TableView*, PaintHandler> painters[] = {
        {GridDBBandedTableView_DOCS, &Tfrm_MainWindow::GridDBBandedTableView_DOCSCustomDrawCell},
        {GridDBBandedTableView_attach_doc, &Tfrm_MainWindow::GridDBBandedTableView_attach_docCustomDrawCell},
        {GridDBBandedTableViewStockDoc, &Tfrm_MainWindow::GridDBBandedTableViewStockDocCustomDrawCell},
    };
    for (const auto& [view, handler] : painters)
        view->OnCustomDrawCell = [this, handler](grid::TableView* sender, grid::TableView::CellDraw& cell) {
            (this->*handler)(sender, cell);
        };

    // --- the lists' events ---
    ADOQuery1->AfterScroll = [this](ado::DataSet&) { ADOQuery1AfterScroll(); };
    // The data set argument is dropped because each handler serves exactly one list. As with the
    // grid events, an assignment made elsewhere would replace the handler and stop the page from
    // reacting to a move to another row.
    ADOQuery_plan->AfterScroll = [this](ado::DataSet&) { ADOQuery_planAfterScroll(); };
    ADOQuery_LIST_MONY->AfterScroll = [this](ado::DataSet&) { ADOQuery_LIST_MONYAfterScroll(); };
    ADOQueryStockDoc->AfterScroll = [this](ado::DataSet&) { ADOQueryStockDocAfterScroll(); };
    ADOQuery_LIST_DOCUMENTS->AfterScroll = [this](ado::DataSet&) { ADOQuery_LIST_DOCUMENTSAfterScroll(); };

    // --- the marker buttons: one glyph, always shown ---
    using Handler = void (Tfrm_MainWindow::*)();
    // The column names repeat the MarkerColumn of the same pages' descriptions. If a column is
    // renamed, both must change, otherwise the button and the marker code would refer to different
    // columns.
    const std::pair<grid::TableView*, std::pair<const char*, Handler>> markers[] = {
        {cxGridDBBandedTableView1,
         {"cxGridDBBandedTableView1MARKER", &Tfrm_MainWindow::cxGridDBBandedTableView1MARKERPropertiesButtonClick}},
        {GridDBBandedTableView_attach_doc,
         {"GridDBBandedTableView_attach_docMARKER",
          &Tfrm_MainWindow::GridDBBandedTableView_attach_docMARKERPropertiesButtonClick}},
        {GridDBBandedTableViewStockDoc,
         {"GridDBBandedTableViewStockDocMARKER", &Tfrm_MainWindow::GridDBBandedTableViewStockDocMARKERPropertiesButtonClick}},
    };
    for (const auto& [view, marker] : markers) {
        // The properties are built anew for each view, because each button carries its own click
        // handler.
        grid::EditorProperties button = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        button.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("●")}};
        button.alwaysShowButton = true;
        button.readOnly = true;   // the cell never opens for typing; the button acts
        // the column shows the button alone, not the marker's number
        button.lookupItems = {{1, QString()}, {0, QString()}};
        // A separate local, so that the lambda keeps its own copy of the pointer and nothing
        // refers to the table after the method ends.
        const Handler handler = marker.second;
        // The editor and the button index are ignored: the cell has a single button, so there is
        // nothing to tell apart.
        button.onButtonClick = [this, handler](QObject*, int) { (this->*handler)(); };
        // The column must exist under this exact name, as the result of the lookup is used at
        // once.
        view->columnByName(QLatin1String(marker.first))->setEditor(button);
    }

    // --- commands ---
    auto on = [this](QAction* a, Handler h) { connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); }); };
    // Names of actions and handlers often differ, so follow this table and not the names:
    // dxBarButton263 runs dxBarLargeButton98Click, and dxBarButton132 runs ToolButton231Click.
    // Several refresh actions come in pairs on one handler, for example 232 and 233, or 258 and
    // 294. List an action once only, since each entry adds a connection and a repeated one would
    // run its handler twice per click.
    const std::pair<QAction*, Handler> commands[] = {
        {ui->dxBarButton132, &Tfrm_MainWindow::ToolButton231Click},
        {ui->dxBarButton133, &Tfrm_MainWindow::ToolButton229Click},
        {ui->dxBarButton201, &Tfrm_MainWindow::dxBarButton201Click},
        {ui->dxBarButton202, &Tfrm_MainWindow::dxBarButton202Click},
        {ui->dxBarButton229, &Tfrm_MainWindow::dxBarButton229Click},
        {ui->dxBarButton230, &Tfrm_MainWindow::dxBarButton230Click},
        {ui->dxBarButton247, &Tfrm_MainWindow::dxBarButton247Click},
        {ui->dxBarButton248, &Tfrm_MainWindow::dxBarButton248Click},
        {ui->dxBarButtonStockDocSelectAll, &Tfrm_MainWindow::dxBarButtonStockDocSelectAllClick},
        {ui->dxBarButtonStockDocUnSelectAll, &Tfrm_MainWindow::dxBarButtonStockDocUnSelectAllClick},
        {ui->BarButton_trash1, &Tfrm_MainWindow::BarButton_trash1Click},
        {ui->BarButton_trash2, &Tfrm_MainWindow::BarButton_trash2Click},
        {ui->BarButton_trash4, &Tfrm_MainWindow::BarButton_trash4Click},
        {ui->BarButton_trash5, &Tfrm_MainWindow::BarButton_trash5Click},
        {ui->BarButtonStockDocSendToTrash, &Tfrm_MainWindow::BarButtonStockDocSendToTrashClick},
        {ui->dxBarButton252, &Tfrm_MainWindow::dxBarButton252Click},
        {ui->dxBarButton261, &Tfrm_MainWindow::dxBarButton261Click},
        {ui->dxBarButton108, &Tfrm_MainWindow::dxBarButton108Click},
        {ui->dxBarButton262, &Tfrm_MainWindow::dxBarButton262Click},
        {ui->dxBarButtonStockDocSendAllSelectToTrash, &Tfrm_MainWindow::dxBarButtonStockDocSendAllSelectToTrashClick},
        {ui->dxBarLargeButton48, &Tfrm_MainWindow::dxBarLargeButton48Click},
        {ui->dxBarButton96, &Tfrm_MainWindow::dxBarButton96Click},
        {ui->dxBarButton231, &Tfrm_MainWindow::dxBarButton231Click},
        {ui->dxBarButton237, &Tfrm_MainWindow::dxBarButton237Click},
        {ui->dxBarButton249, &Tfrm_MainWindow::dxBarButton249Click},
        {ui->dxBarButtonStockDocFound, &Tfrm_MainWindow::dxBarButtonStockDocFoundClick},
        {ui->dxBarButton263, &Tfrm_MainWindow::dxBarLargeButton98Click},
        {ui->dxBarButton115, &Tfrm_MainWindow::dxBarButton115Click},
        {ui->dxBarButton116, &Tfrm_MainWindow::dxBarButton116Click},
        {ui->dxBarButton117, &Tfrm_MainWindow::dxBarButton117Click},
        {ui->dxBarButton118, &Tfrm_MainWindow::dxBarButton118Click},
        {ui->dxBarButton119, &Tfrm_MainWindow::dxBarButton119Click},
        {ui->dxBarButton122, &Tfrm_MainWindow::dxBarButton122Click},
        {ui->dxBarButtonStockDocCancelMarker, &Tfrm_MainWindow::dxBarButtonStockDocCancelMarkerClick},
        {ui->dxBarButton270, &Tfrm_MainWindow::dxBarButton270Click},
        {ui->dxBarButton233, &Tfrm_MainWindow::dxBarButton232Click},
        {ui->dxBarButton232, &Tfrm_MainWindow::dxBarButton232Click},
        {ui->dxBarButton234, &Tfrm_MainWindow::dxBarButton240Click},
        {ui->dxBarButton240, &Tfrm_MainWindow::dxBarButton240Click},
        {ui->dxBarButton235, &Tfrm_MainWindow::dxBarButton250Click},
        {ui->dxBarButton250, &Tfrm_MainWindow::dxBarButton250Click},
        {ui->dxBarButton294, &Tfrm_MainWindow::dxBarButton258Click},
        {ui->dxBarButton258, &Tfrm_MainWindow::dxBarButton258Click},
        {ui->dxBarButtonRefreshProjectSteps, &Tfrm_MainWindow::dxBarButtonRefreshProjectStepsClick},
        {ui->dxBarLargeButtonOpenDocFromProject, &Tfrm_MainWindow::dxBarLargeButtonOpenDocFromProjectClick},
    };
    for (const auto& [action, handler] : commands)
        on(action, handler);
    // A tool button and not an action, so it cannot go into the table above; it runs the same
    // stock refresh as dxBarButton258 and dxBarButton294.
    connect(ui->cxButtonRefreshStockDoc, &QToolButton::clicked, this, [this] { dxBarButton258Click(); });
    ui->cxButtonRefreshStockDoc->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    // --- the search strips: the user's click on the box cancels the search ---
    const std::pair<QCheckBox*, Handler> strips[] = {
        {ui->CheckBox_filtr_2, &Tfrm_MainWindow::CheckBox_filtr_2Click},
        {ui->CheckBox_filtr_3, &Tfrm_MainWindow::CheckBox_filtr_3Click},
        {ui->CheckBox_filtr_4, &Tfrm_MainWindow::CheckBox_filtr_4Click},
        {ui->CheckBox_filtr_4_1, &Tfrm_MainWindow::CheckBox_filtr_4_1Click},
        {ui->CheckBox_filtr_5, &Tfrm_MainWindow::CheckBox_filtr_5Click},
        {ui->CheckBoxFilterStockDoc, &Tfrm_MainWindow::CheckBoxFilterStockDocClick},
    };
    // The signal is clicked and not toggled on purpose of behaviour: Qt does not emit clicked when
    // code calls setChecked. Code can therefore tick or clear the box to show the state of a
    // search without setting off the cancel handler.
    for (const auto& [box, handler] : strips)
        connect(box, &QCheckBox::clicked, this, [this, h = handler] { (this->*h)(); });
    const QPixmap searchPicture = style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16);
    for (QLabel* image : {ui->Image_filtr_2, ui->Image_filtr_3, ui->Image_filtr_4, ui->Image_filtr_4_1,
                          ui->Image_filtr_5, ui->ImageFilterStockDoc})
        image->setPixmap(searchPicture);
    // The QFrame selector also matches classes derived from it. QLabel is one, so the labels
    // inside a strip take the same background, while the check box is not a QFrame and is not
    // matched.
    for (QWidget* panel : {ui->Panel_filtr_2, ui->Panel_filtr_3, ui->Panel_filtr_4, ui->Panel_filtr_4_1,
                           ui->Panel_filtr_5, ui->PanelFilterStockDoc})
        panel->setStyleSheet(QStringLiteral("QFrame { background: #fff6d5; }"));

    // --- the drop-downs on the bars ---
    auto barOf = [this](const char* name) { return findChild<QToolBar*>(QLatin1String(name)); };
    // a drop-down in place of a command of a bar (the command becomes its last entry)
    auto dropDownFor = [](QToolBar* bar, QAction* command, QMenu* menu) {
        // The menu goes in first because the command marks its place on the bar. If the command
        // were removed first, Qt would not find it there and would append the menu at the end.
        bar->insertAction(command, menu->menuAction());
        // This takes the command off the bar only. The action itself lives on and still works
        // wherever else it has been added.
        bar->removeAction(command);
        // The bar creates the button when the action is inserted, so it can be asked for only now.
        // InstantPopup makes a click anywhere on the button open the menu.
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(menu->menuAction())))
            b->setPopupMode(QToolButton::InstantPopup);
    };
    const QIcon listIcon = style()->standardIcon(QStyle::SP_FileDialogListView);
    for (QMenu* menu : {ui->dxBarSubItem25, ui->dxBarSubItem38, ui->dxBarSubItem41, ui->dxBarSubItem43,
                        ui->dxBarSubItemStockDocSelect})
        menu->menuAction()->setIcon(listIcon);
    // Bars are found by object name, and here, unlike in BuildPageCommands, the result is used
    // without a test, so the three bars must have been created under these names before.
    dropDownFor(barOf("dxBarTask"), ui->dxBarButton252, ui->dxBarSubItem25);
    dropDownFor(barOf("dxBarMoney"), ui->dxBarButton262, ui->dxBarSubItem43);
    QToolBar* stockBar = barOf("dxBarStockDoc");
    barOf("dxBarTask")->setWindowTitle(QStringLiteral("Задачи список"));
    barOf("dxBarMoney")->setWindowTitle(QStringLiteral("Финансы список"));
    stockBar->setWindowTitle(QStringLiteral("Склад список"));
    dropDownFor(stockBar, ui->dxBarButtonStockDocSendAllSelectToTrash, ui->dxBarSubItemStockDocSelect);
    ui->dxBarButtonStockDocFound->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ui->dxBarButtonStockDocCancelMarker->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // Must follow the dropDownFor call above, since the drop-down's action is the anchor and has
    // to be on the bar already. The result reads from left to right: search, cancel marker,
    // drop-down.
    stockBar->insertActions(ui->dxBarSubItemStockDocSelect->menuAction(),
                            {ui->dxBarButtonStockDocFound, ui->dxBarButtonStockDocCancelMarker});
    // the small bars of the attached files ("Список прикрепленных файлов") and the steps
    // ("Проекты планировщик"), above their lists
    auto smallBar = [this](QWidget* panel, const char* name, const QList<QAction*>& actions) {
        auto* bar = new QToolBar(panel);
        bar->setObjectName(QLatin1String(name));
        bar->setMovable(false);
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addActions(actions);
        // Index 0 puts the bar before everything else in the panel. The cast is unchecked, so a
        // panel passed here must have a box layout.
        static_cast<QBoxLayout*>(panel->layout())->insertWidget(0, bar);
        return bar;
    };
    ui->dxBarButton237->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    for (QAction* a : {ui->dxBarButton119, ui->dxBarButton117})
        a->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // The actions were already connected in the command table, so the bar only has to show them;
    // connecting them here as well would run their handlers twice.
    smallBar(ui->PanelGridAttach, "dxBarAttachList", {ui->dxBarButton237, ui->dxBarButton119})
        ->setWindowTitle(QStringLiteral("Список прикрепленных файлов"));
    smallBar(ui->PanelGridProjectStep, "dxBarProjectsPlanner", {ui->dxBarButton117})
        ->setWindowTitle(QStringLiteral("Проекты планировщик"));
    // "Корзина" on the service bar of the administration tab
    ui->dxBarLargeButton48->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    auto* adminTab = static_cast<QHBoxLayout*>(ui->dxRibbon1TabAdmin->layout());
    QToolBar* service = AddBar(ui->dxRibbon1TabAdmin, QStringLiteral("dxBarService"), {ui->dxBarLargeButton48}, true);
    service->setWindowTitle(QStringLiteral("Сервис"));
    // Takes the bar out of the layout position AddBar gave it without deleting the widget. It has
    // to happen before the count below, or the bar itself would be counted.
    adminTab->removeWidget(service);
    // With two bars and the stretch, count() is 3, so the bar goes in at index 2 and the stretch
    // moves to index 3, still last and still pushing the bars to the left.
    adminTab->insertWidget(adminTab->count() - 1, service);   // before the stretch

    // --- the grid menus ---
    const std::pair<grid::TableView*, QMenu*> gridMenus[] = {
        {dxDBGrid2DBBandedTableView1, ui->dxBarPopupMenu2},
        {DBGrid_PROGECTSDBBandedTableView1, ui->BarPopupMenuProject},
        {cxGridDBBandedTableView1, ui->BarPopupMenuProjectSteps},
        {GridDBBandedTableView_DOCS, ui->BarPopupMenuDocs},
        {GridDBBandedTableView_attach_doc, ui->BarPopupMenuAttachDoc},
        {GridDBBandedTableViewMONY, ui->BarPopupMenu_mony},
        {GridDBBandedTableViewStockDoc, ui->BarPopupMenuStockDoc},
    };
    // The menus are held by pointer and opened afresh on each request, so entries added later show
    // up too, such as the finance totals BuildPageCommands adds to BarPopupMenu_mony.
    for (const auto& [view, menu] : gridMenus) {
        QTableView* table = view->tableWidget();
        // Without this policy Qt does not emit customContextMenuRequested, and the connection
        // below would never fire.
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this,
                [table, m = menu](const QPoint& pos) { m->popup(table->mapToGlobal(pos)); });
    }
    // the tasks grid's menu is the scheduler's too
    ui->cxScheduler1->setContextMenu(ui->dxBarPopupMenu2);
}
