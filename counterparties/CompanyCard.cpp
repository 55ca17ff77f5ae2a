// The frame of both counterparty cards: creation and binding to the caller's list,
// the load, the row change, the save with the edit right, next and previous, and the
// close with the reload of the counterparty list.
#include "CompanyCard.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "NeighbourServices.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "TDataModule_COMPANY_DESCRIPT_YUR.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/DataEditor.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLayout>
#include <QStyle>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString NoEditRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");

// The joins are outer joins, so a counterparty without a manager, group, status or holding still
// gives its row, with those names null. MG joins two names with ||, so it is null as soon as the
// manager or the group is missing. The joined names are shown in read-only editors; the editable
// ones are bound to columns of COMPANY itself.
const QString CompanyRowSql = QStringLiteral(
    "SELECT COMPANY.*, dbo.GET_AGENT(COMPANY.ID_AGENT) AS AGENT, VID_COMPANY.DISCRIPTION, MANAGERS.MANAGER_NAME, "
    "COMPANY.CITY, GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, LIST_SPR_YUR_FIZ.PRIZNAK_YUR_FIZ, "
    "LIST_STATUS_COMPANY.STATUS_COMPANY, LIST_HOLDING.HOLDING_NAME, "
    "(MANAGERS.MANAGER_NAME || ', ' || GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY) AS MG "
    "FROM COMPANY "
    "LEFT OUTER JOIN VID_COMPANY ON COMPANY.ID_VID_COMPANY = VID_COMPANY.ID_VID_COMPANY "
    "LEFT OUTER JOIN MANAGERS ON COMPANY.ID_MANAGER = MANAGERS.ID_MANAGER "
    "LEFT OUTER JOIN GROUPS_COMPANY ON COMPANY.id_group_company = GROUPS_COMPANY.id_group_company "
    "LEFT OUTER JOIN LIST_STATUS_COMPANY ON COMPANY.ID_LIST_STATUS_COMPANY = LIST_STATUS_COMPANY.ID_LIST_STATUS_COMPANY "
    "LEFT OUTER JOIN LIST_SPR_YUR_FIZ ON COMPANY.YUR_FIZ = LIST_SPR_YUR_FIZ.ID_PRIZNAK_YUR_FIZ "
    "LEFT OUTER JOIN LIST_COMP_TO_HOLDING ON COMPANY.ID_COMPANY = LIST_COMP_TO_HOLDING.ID_COMPANY "
    "LEFT OUTER JOIN LIST_HOLDING ON LIST_COMP_TO_HOLDING.ID_LIST_HOLDING = LIST_HOLDING.ID_LIST_HOLDING "
    "WHERE company.id_company = :id_company");

// Without a connection window the user and the group are both 0, and the right checks below are
// asked with that 0.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

} // namespace

// The kinds 0 and 1 share the legal card and any other value gets the private one: 1 gives
// Tfrm_Company_discript, 2 gives Tfrm_Company_discript_fiz.
QString CompanyCardClassFor(int YurFiz)
{
    return YurFiz == 0 || YurFiz == 1 ? QStringLiteral("Tfrm_Company_discript")
                                      : QStringLiteral("Tfrm_Company_discript_fiz");
}

TCompanyCard::TCompanyCard(const TCompanyCardKind& Kind, QWidget* Owner) : QDialog(Owner), m_kind(Kind)
{
    // Closing hides the card but keeps the object, so a caller can still read its members after
    // the close. Freeing it is left to the owner or the caller.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TCompanyCard::~TCompanyCard()
{
    // Covers a card destroyed without going through FormClose. It has to run here, while the child
    // views still exist: the base destructor deletes them later, and they could not be detached
    // from the module's lists then.
    DeleteCompanyDataModule();
}

// the companion module goes; the views that show its lists let go of them first
void TCompanyCard::DeleteCompanyDataModule()
{
    // FormClose and the destructor both come here; the pointer is cleared after the delete, so the
    // second call returns at once.
    if (!CompanyDataModule)
        return;
    // The test on the parent picks the views bound to the module's own data sets. Views bound to
    // the card's queries keep their source, and a view without a data set is passed over.
    for (grid::TableView* view : findChildren<grid::TableView*>())
        if (view->dataSet() && view->dataSet()->parent() == CompanyDataModule)
            view->setDataSource(nullptr);
    delete CompanyDataModule;
    CompanyDataModule = nullptr;
}

ado::Query* TCompanyCard::NewQuery(const QString& Name, const QString& Sql, const QString& Table, const QString& Key)
{
    return NewDataQuery(this, Name, Sql, Table, Key);
}

QAction* TCompanyCard::ActionNamed(const QString& Name) const
{
    // Null when no child action has this name. Some callers test the result, while
    // ApplyPublicAccess uses it directly, so N_OPEN_ACCESS and N_CLOSE_ACCESS must exist before
    // the row's events reach it.
    return findChild<QAction*>(Name);
}

QList<QAction*> TCompanyCard::ServiceMenuItems() const
{
    // The names repeat the menu table in BuildCard and must be kept equal to it: a name without an
    // action is left out of the result without a message.
    QList<QAction*> items;
    for (const char* name : {"N_TRANSFER", "N_CURATORS", "N_PRINT", "N_DELEGATIONS", "N_OPEN_ACCESS", "N_CLOSE_ACCESS",
                             "N_HISTORY"})
        if (QAction* a = ActionNamed(QLatin1String(name)))
            items << a;
    return items;
}

void TCompanyCard::BuildCard()
{
    // The widgets are found by object name, so the designed form must be set up before BuildCard
    // runs. Renaming a widget in the design leaves its pointer null here, and Button_save is used
    // a few lines below without a test.
    cxPageControl1 = findChild<QTabWidget*>(QStringLiteral("cxPageControl1"));
    GroupBox_read_only = findChild<QGroupBox*>(QStringLiteral("GroupBox_read_only"));
    GroupBoxConig = findChild<QWidget*>(QStringLiteral("GroupBoxConig"));
    ConfigButton = findChild<QToolButton*>(QStringLiteral("ConfigButton"));
    Button_save = findChild<QToolButton*>(QStringLiteral("Button_save"));
    dxLayoutControl1 = findChild<layout::LayoutControl*>(QStringLiteral("dxLayoutControl1"));

    // "Сохранить" as a command, so the row's events can switch it
    m_saveAction = new QAction(QStringLiteral("Сохранить"), this);
    m_saveAction->setObjectName(QStringLiteral("ActionSave"));
    // As the default action, the command passes its caption and its enabled state on to the
    // button. The code therefore switches the action and does not touch the button.
    Button_save->setDefaultAction(m_saveAction);
    connect(m_saveAction, &QAction::triggered, this, [this] { ToolButton5Click(); });

    // Created without a parent, so Qt does not free it with the card; DeleteCompanyDataModule
    // does.
    CompanyDataModule = new TDataModule_COMPANY_DESCRIPT_YUR(nullptr);
    // The data sets come first because the pages bind to them: BuildGeneralPage already needs
    // DataSource1, DataSource2 and the address query.
    BuildDataSets();
    BuildGeneralPage();
    BuildColumnMenus();
    BuildGeneralLists();
    BuildHeaderCommands();
    BuildPersonalFields();
    BuildTabs();
    BindTabOpeners();
    BuildTaskTab();
    BuildDealTab();
    BuildProjectTab();
    BuildDocumentTab();
    BuildPaymentTab();
    BuildStockTab();
    BuildNotesTab();
    BuildFilesTab();
    BuildCabinetMenus();
    BuildPageMenu();

    // the commands of the frame
    ToolButton3 = new QAction(QStringLiteral("Следующий"), this);
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    ToolButton2 = new QAction(QStringLiteral("Предыдущий"), this);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton3->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    ToolButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    // ButtonNext and ButtonPrevious must be in the design of both cards, since the result is used
    // untested. The close button below may be missing.
    findChild<QToolButton*>(QStringLiteral("ButtonNext"))->setDefaultAction(ToolButton3);
    findChild<QToolButton*>(QStringLiteral("ButtonPrevious"))->setDefaultAction(ToolButton2);
    connect(ToolButton3, &QAction::triggered, this, [this] { ToolButton3Click(); });
    connect(ToolButton2, &QAction::triggered, this, [this] { ToolButton2Click(); });
    connect(ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    if (auto* closeButton = findChild<QToolButton*>(QStringLiteral("ToolButton1")))
        connect(closeButton, &QToolButton::clicked, this, [this] { close(); });

    // "Управление": the service menu (its commands come with the header's commands)
    auto* manage = findChild<QToolButton*>(QStringLiteral("ButtonManage"));
    auto* menu = new QMenu(manage);
    menu->setObjectName(QStringLiteral("PopupMenuService"));
    // The object names are the keys by which ActionNamed finds these commands later, for instance
    // to enable them when the row changes. The captions can be changed freely, the names cannot.
    const struct { const char* name; const char* caption; } items[] = {
        {"N_TRANSFER", "Передать другому"}, {"N_CURATORS", "Кураторы"},       {"N_PRINT", "Печать"},
        {"N_DELEGATIONS", "Делегирования"},  {"N_OPEN_ACCESS", "Открыть доступ"}, {"N_CLOSE_ACCESS", "Закрыть доступ"},
        {"N_HISTORY", "История изменений"}};
    for (const auto& item : items) {
        QAction* a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QLatin1String(item.name));
        // One handler serves the whole menu and receives the action itself, so ServiceCommand can
        // tell the commands apart.
        connect(a, &QAction::triggered, this, [this, a] { ServiceCommand(a); });
    }
    menu->addSeparator();
    // The same action objects as on the two buttons, so they must be created before this menu is
    // filled, and disabling one affects both places.
    menu->addAction(ToolButton2);
    menu->addAction(ToolButton3);
    manage->setMenu(menu);

    // constructor steps: the calls page's period is today, the page tabs are hidden
    for (const char* name : {"DateEditCall1", "DateEditCall2"})
        if (auto* date = findChild<QDateEdit*>(QLatin1String(name)))
            date->setDate(QDate::currentDate());
    cxPageControl1->tabBar()->hide();
    // The enabled state of this action is the card's mark for unsaved changes in the row:
    // MoveMainList, FormCloseQuery and FormClose read it to decide whether to ask. It starts
    // disabled because nothing has been edited yet.
    m_saveAction->setEnabled(false);
    // Enter in the custom-fields card view's editors
    RunOnCardViewEnter(GridDBCardView_ADD_FIELD, this, [this] { CustomFieldsEnter(); });
    // a double click on the private card's main address
    qApp->installEventFilter(this);
}

// --- the data sets of the card ---

void TCompanyCard::BuildDataSets()
{
    // The query stays closed here. FollowMaster gives it the id_company of the caller's list and
    // opens it when the card is shown.
    ADOQuery1 = NewQuery(QStringLiteral("ADOQuery1"), CompanyRowSql, QStringLiteral("COMPANY"),
                         QStringLiteral("ID_COMPANY"));
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The flag is read at the moment of the scroll, so the row handler can be switched on and off
    // without replacing the event.
    ADOQuery1->AfterScroll = [this](ado::DataSet&) {
        if (m_afterScrollAttached)
            ADOQuery1AfterScroll();
    };
    ADOQuery1->AfterOpen = [this](ado::DataSet&) { ADOQuery1AfterOpen(); };
    // This check sits on the data set, not on the button, so a post started from elsewhere passes
    // through the same test of the row and of the edit right.
    ADOQuery1->BeforePost = [this](ado::DataSet&) { ADOQuery1BeforePost(); };
    ADOQuery1->AfterPost = [this](ado::DataSet&) { ADOQuery1AfterPost(); };
    // after-edit enables "Сохранить", after-post disables it; so does the legal card's after-cancel
    if (MainWindowLink)
        MainWindowLink->BindSaveButtonState(ADOQuery1, m_saveAction, !m_kind.PrivatePerson);

    // The text is empty at this point. FormShow opens the query, so its SQL must have been set by
    // then.
    ADOQuery2 = NewQuery(QStringLiteral("ADOQuery2"), QString(), QStringLiteral("LIST_CONTACT_MAN"),
                         QStringLiteral("ID_CONTACT_MAN"));
    DataSource2 = new ado::DataSource(ADOQuery2, this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    ADOQuery_Phones = NewQuery(QStringLiteral("ADOQuery_Phones"),
                               QStringLiteral("SELECT * FROM LIST_TELEPHONES WHERE id_company = :id_company"),
                               QStringLiteral("LIST_TELEPHONES"), QStringLiteral("ID_TELPHONE"));
    ADOQuery_select_email = NewQuery(
        QStringLiteral("ADOQuery_select_email"),
        QStringLiteral("SELECT id_email, email, ID_COMPANY, ID_CONTACT_MAN FROM LIST_EMAIL_CLIENT WHERE ID_COMPANY = :ID_COMPANY"),
        QStringLiteral("LIST_EMAIL_CLIENT"), QStringLiteral("ID_EMAIL"));
    ADOQuery_SELECT_LIST_ADD_ADDRESS = NewQuery(
        QStringLiteral("ADOQuery_SELECT_LIST_ADD_ADDRESS"),
        QStringLiteral("SELECT * FROM LIST_ADD_ADDRESS_COMPANY WHERE ID_COMPANY = :ID_COMPANY"),
        QStringLiteral("LIST_ADD_ADDRESS_COMPANY"), QStringLiteral("ID_LIST_ADD_ADDRESS_COMPANY"));
    ADOQuery_public_company = NewQuery(QStringLiteral("ADOQuery_public_company"),
                                       QStringLiteral("SELECT PUBLIC_COMPANY FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_SELECT_PRIM_COMPANY = NewQuery(
        QStringLiteral("ADOQuery_SELECT_PRIM_COMPANY"),
        QStringLiteral("SELECT * FROM LIST_PRIM_COMPANY WHERE ID_COMPANY = :ID_COMPANY ORDER BY DATE_PRIM_COMPANY"),
        QStringLiteral("LIST_PRIM_COMPANY"), QStringLiteral("ID_LIST_PRIM_COMPANY"));
    // MINUT carries the duration as a time on 1900-01-01 and seconds as a number: a call from
    // 10:00:00 to 10:02:30 gives 00:02:30 and 150. Both are null when a time is missing or lies
    // before DATE_CAL. MINUT truncates the difference, seconds truncates both ends first, so
    // 10:00:00.9 to 10:00:02.1 gives 1 second in MINUT and 2 in seconds. Calls with an empty or
    // null number are left out.
    ADOQueryPhoneCall = NewQuery(
        QStringLiteral("ADOQueryPhoneCall"),
        QStringLiteral("SELECT LIST_LOG_CALL.ID, LIST_LOG_CALL.DATE_CAL, LIST_LOG_CALL.TIME_START, LIST_LOG_CALL.TIME_FINAL, "
                       "LIST_LOG_CALL.TEL_NUMBER, LIST_LOG_CALL.ID_COMPANY, LIST_LOG_CALL.ID_CONTACT_MAN, "
                       "LIST_LOG_CALL.ID_CONTACT, LIST_LOG_CALL.PRIM, LIST_LOG_CALL.ID_MANAGER, LIST_LOG_CALL.ID_TIP, "
                       "LIST_LOG_CALL.SAVE_FILE, LIST_LOG_CALL.IS_CANCEL, LIST_CONTACT_MAN.CONTACT_MAN_NAME, "
                       "MANAGERS.MANAGER_NAME, "
                       "CASE WHEN LIST_LOG_CALL.TIME_FINAL IS NULL OR LIST_LOG_CALL.TIME_START IS NULL "
                       "OR LIST_LOG_CALL.TIME_START < LIST_LOG_CALL.DATE_CAL OR LIST_LOG_CALL.TIME_FINAL < LIST_LOG_CALL.DATE_CAL "
                       "THEN NULL ELSE TIMESTAMP '1900-01-01' + date_trunc('second', LIST_LOG_CALL.TIME_FINAL - "
                       "LIST_LOG_CALL.TIME_START) END AS MINUT, "
                       "CASE WHEN LIST_LOG_CALL.TIME_FINAL IS NULL OR LIST_LOG_CALL.TIME_START IS NULL "
                       "OR LIST_LOG_CALL.TIME_START < LIST_LOG_CALL.DATE_CAL OR LIST_LOG_CALL.TIME_FINAL < LIST_LOG_CALL.DATE_CAL "
                       "OR LIST_LOG_CALL.TIME_FINAL < LIST_LOG_CALL.TIME_START "
                       "THEN NULL ELSE CAST(extract(epoch FROM date_trunc('second', LIST_LOG_CALL.TIME_FINAL) - "
                       "date_trunc('second', LIST_LOG_CALL.TIME_START)) AS integer) END AS seconds "
                       "FROM LIST_LOG_CALL LEFT OUTER JOIN LIST_CONTACT_MAN ON LIST_LOG_CALL.ID_CONTACT_MAN = "
                       "LIST_CONTACT_MAN.ID_CONTACT_MAN LEFT OUTER JOIN MANAGERS ON LIST_LOG_CALL.ID_MANAGER = "
                       "MANAGERS.ID_MANAGER WHERE LIST_LOG_CALL.TEL_NUMBER <> '' AND LIST_LOG_CALL.ID_COMPANY = :id_company "
                       "AND LIST_LOG_CALL.DATE_CAL >= "
                       "CAST(:dat1 AS timestamp) AND LIST_LOG_CALL.DATE_CAL <= CAST(:dat2 AS timestamp) "
                       "ORDER BY LIST_LOG_CALL.DATE_CAL"));
    // the tab lists get their text when the card is shown
    ADOQuery1_contact = NewQuery(QStringLiteral("ADOQuery1_contact"), QString(), QStringLiteral("LIST_CONTACT_COMPANY"),
                                 QStringLiteral("ID_CONTACT"));
    ADOQuery_Deal = NewQuery(QStringLiteral("ADOQuery_Deal"), QString(), QStringLiteral("LIST_DEAL"),
                             QStringLiteral("ID_DEAL"));
    ADOQuery_select_project = NewQuery(QStringLiteral("ADOQuery_select_project"), QString(),
                                       QStringLiteral("LIST_PROJECT_COMPANY"), QStringLiteral("ID_LIST_PROJECT_COMPANY"));
    ADOQuery_document = NewQuery(QStringLiteral("ADOQuery_document"), QString(), QStringLiteral("LIST_DOCUMENTS"),
                                 QStringLiteral("ID_DOC"));
    ADOQuery_many = NewQuery(QStringLiteral("ADOQuery_many"), QString(), QStringLiteral("LIST_MANYS"),
                             QStringLiteral("ID_MANY"));
    ADOQueryListStockDoc = NewQuery(QStringLiteral("ADOQueryListStockDoc"), QString(), QStringLiteral("LIST_STOCK_DOC"),
                                    QStringLiteral("ID_LIST_STOCK_DOC"));
    ADOQueryStockDocTovar = NewQuery(QStringLiteral("ADOQueryStockDocTovar"), QString());
    ADOQuery_SELECT_ATCH_DOC = NewQuery(QStringLiteral("ADOQuery_SELECT_ATCH_DOC"), QString(),
                                        QStringLiteral("LIST_ATACH_DOCUMENTS"), QStringLiteral("ID_LIST_ATACH_DOC"));
    // These two queries are created for the private card alone, so code shared by both cards must
    // check the kind before using them.
    if (m_kind.PrivatePerson) {
        ADOQuery_OUTLOOK_INBOX = NewQuery(QStringLiteral("ADOQuery_OUTLOOK_INBOX"), QString());
        ADOQuery_OUTLOOK_OUTBOX = NewQuery(QStringLiteral("ADOQuery_OUTLOOK_OUTBOX"), QString());
    }
}

// --- the general page: the row's editors, the contact persons, requisites and addresses ---

void TCompanyCard::BuildGeneralPage()
{
    // the designed placeholders become data-aware editors before the layout adopts them
    auto replace = [this](const QString& name, QWidget* editor) {
        // The editor takes over the placeholder's place and its object name, so a later findChild
        // by that name finds the editor.
        QWidget* placeholder = findChild<QWidget*>(name);
        if (!placeholder)
            return;
        QLayout* holder = placeholder->parentWidget()->layout();
        editor->setObjectName(name);
        // replaceWidget hands back the old layout item, which the caller must delete. That item
        // does not own its widget, so the placeholder is deleted separately below.
        if (holder)
            delete holder->replaceWidget(placeholder, editor);
        delete placeholder;
    };
    // A row gives the placeholder's name, the bound field, the editor kind and whether it is
    // read-only. The four read-only fields come from joined tables or from the MG expression and
    // are not columns that could be written back to COMPANY.
    const struct { const char* name; const char* field; grid::EditorKind kind; bool readOnly; } fields[] = {
        {"EditCOMPANY_NAME", "COMPANY_NAME", grid::EditorKind::Text, false},
        {"EditVID_COMPANY", "DISCRIPTION", grid::EditorKind::Text, true},
        {"EditSTATUS_COMPANY", "STATUS_COMPANY", grid::EditorKind::Text, true},
        {"EditHOLDING", "HOLDING_NAME", grid::EditorKind::Text, true},
        {"EditADRES", "ADRES", grid::EditorKind::Text, false},
        {"EditCOUNTRY_COMPANY", "COUNTRY_COMPANY", grid::EditorKind::Text, false},
        {"EditCITY", "CITY", grid::EditorKind::Text, false},
        {"EditREGION", "REGION", grid::EditorKind::Text, false},
        {"EditROD_DEYATEL", "ROD_DEYATEL", grid::EditorKind::Text, false},
        {"EditINFORM_IN_COMPANY", "INFORM_IN_COMPANY", grid::EditorKind::Text, false},
        {"EditMG", "MG", grid::EditorKind::Text, true},
        {"EditURL_COMPANY", "URL_COMPANY", grid::EditorKind::HyperLink, false},
        {"MemoDOP_INF", "DOP_INF", grid::EditorKind::Memo, false},
    };
    for (const auto& f : fields) {
        grid::EditorProperties props;
        props.kind = f.kind;
        props.readOnly = f.readOnly;
        if (f.kind == grid::EditorKind::HyperLink)
            props.prefix = QStringLiteral("http://");
        // Called before the editor is constructed, because the editor is built from props; buttons
        // added to props afterwards would come too late for it.
        HeaderEditorButtons(QLatin1String(f.name), props);
        auto* editor = new layout::DataEditor(props);
        editor->setDataBinding(DataSource1, QLatin1String(f.field));
        replace(QLatin1String(f.name), editor);
    }
    if (auto* form = findChild<QComboBox*>(QStringLiteral("FORM_SOBST_COMPANY"))) {
        // the ownership form: a choice of the list's names, written into the row
        connect(form, &QComboBox::activated, this, [this, form] {
            // Without a row there is nothing to write the choice into.
            if (!ADOQuery1->active() || ADOQuery1->isEmpty())
                return;
            ADOQuery1->edit();
            ADOQuery1->fieldByName(QStringLiteral("FORM_SOBST_COMPANY")).setValue(form->currentText());
        });
    }

    // Puts a grid with one editable table view in the place of a placeholder and returns the view.
    // With a null source the view stays unbound, as for the two requisites grids, and has to be
    // given its data source later.
    auto gridIn = [&](const QString& placeholder, const QString& gridName, const QString& viewName,
                      ado::DataSource* source) {
        auto* g = new grid::Grid;
        replace(placeholder, g);
        g->setObjectName(gridName);
        auto* view = g->addView<grid::TableView>(viewName);
        view->setEditing(true);
        if (source)
            view->setDataSource(source);
        return view;
    };
    cxGrid9DBTableView1 = gridIn(QStringLiteral("cxGrid9"), QStringLiteral("cxGrid9"),
                                 QStringLiteral("cxGrid9DBTableView1"), DataSource2);
    // The captions follow the kind of card, the fields do not. ID_CONTACT_MAN has to stay the
    // first entry, because the first column is hidden below by its position.
    const char* const contactColumns[][2] = {{"ID_CONTACT_MAN", ""},
                                             {"contact_man_name", m_kind.PrivatePerson ? "Имя" : "Ф.И.О"},
                                             {"discription_contact_man", m_kind.PrivatePerson ? "Кем приходится" : "Должность"},
                                             {"SEX", "Пол"}};
    for (const auto& c : contactColumns) {
        // The column's name is the view's name followed by the field, for example
        // cxGrid9DBTableView1SEX, with the field's letter case kept as in the table above.
        grid::Column* col = cxGrid9DBTableView1->addColumn(QStringLiteral("cxGrid9DBTableView1") + QLatin1String(c[0]));
        col->setFieldName(QLatin1String(c[0]));
        col->setCaption(QString::fromUtf8(c[1]));
    }
    cxGrid9DBTableView1->columns().first()->setVisible(false);
    auto* addresses = new ado::DataSource(ADOQuery_SELECT_LIST_ADD_ADDRESS, this);
    cxGrid_AdressesDBTableView1 = gridIn(QStringLiteral("cxGrid_Adresses"), QStringLiteral("cxGrid_Adresses"),
                                         QStringLiteral("cxGrid_AdressesDBTableView1"), addresses);
    cxGridDBTableView2 = gridIn(QStringLiteral("cxGridRequisitesYur"), QStringLiteral("cxGridRequisitesYur"),
                                QStringLiteral("cxGridDBTableView2"), nullptr);
    cxGrid1DBTableView1 = gridIn(QStringLiteral("cxGridRequisitesFiz"), QStringLiteral("cxGridRequisitesFiz"),
                                 QStringLiteral("cxGrid1DBTableView1"), nullptr);
    cxGrid_AdressesDBTableView1->setEmptyText(QStringLiteral("<Нет дополнительных адресов>"));
    cxGridDBTableView2->setEmptyText(QStringLiteral("<Нет реквизитов>"));
    cxGrid1DBTableView1->setEmptyText(QStringLiteral("<Нет реквизитов>"));
}

// --- the load ---

void TCompanyCard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when a hidden window is shown once more. The flag keeps the load
    // and the placing to the first one, so a second show does not reset the pages or the position.
    if (!m_shown) {
        m_shown = true;
        // The load runs before the size is limited, because it also restores the stored layouts
        // and size; the limit must apply to the restored size.
        FormShow();
        // the card stays inside the screen's available area
        if (QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            // The limit applies to the size without the window frame: in an area of 1280 x 720 a
            // card of 1400 x 700 becomes 1280 x 700.
            resize(qMin(width(), area.width()), qMin(height(), area.height()));
            QRect frame = frameGeometry();
            frame.moveCenter(area.center());
            // The frame can still be taller than the area. With an area 720 high from 0 and a
            // frame of 751, centring gives a top of -16, which is raised to 0 so that the title
            // bar stays reachable.
            move(frame.topLeft().x() < area.left() ? area.left() : frame.topLeft().x(),
                 frame.topLeft().y() < area.top() ? area.top() : frame.topLeft().y());
        }
    }
}

void TCompanyCard::FormShow()
{
    // 1. the pages shown first
    cxPageControl1->setCurrentIndex(0);
    // The page comes from the card's kind, so both cards share this code and open on their own
    // requisites.
    if (auto* requisites = findChild<QTabWidget*>(QStringLiteral("cxPageControlRequisites")))
        requisites->setCurrentIndex(m_kind.RequisitesPage);
    if (auto* mail = findChild<QTabWidget*>(QStringLiteral("cxPageControlMail")))
        mail->setCurrentIndex(1);
    if (auto* outlook = findChild<QTabWidget*>(QStringLiteral("PageControl_OUTLOOK")))
        outlook->setCurrentIndex(0);
    // 2. the general page's layout as designed, kept as the default
    quietly([this] {
        // Stored before RestoreCardLayouts and the user's configuration change the layout; saved
        // any later, the default would already contain those changes.
        dxLayoutControl1->saveToRegistry(FormsKey + QLatin1Char('\\') + m_kind.DefaultLayoutKey);
    });
    // 3. design mode
    if (DesignMode) {
        // In design mode no data is loaded at all: the steps up to 19 are skipped, and the card's
        // own row stays closed. FormClose likewise stores no layouts for such a card.
        ApplyDesignMode();
    } else {
        // 4. the configurator box stays hidden
        GroupBoxConig->hide();
        // 5. the tab lists; the call log closed
        BuildTabLists();
        // The call log is left closed here; later row changes give it the new id_company but do
        // not open it.
        ADOQueryPhoneCall->close();
        // 6. the counterparty row, following the caller's list
        ReopenCompanyRow();
        // 7. contact persons
        try {
            ADOQuery2->parameters();
            // The parameter is set just when the query's text has it, so a text without ID_COMPANY
            // opens as it is.
            if (ADOQuery2->parameters().findParam(QStringLiteral("ID_COMPANY")))
                ADOQuery2->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
            // A failure here is reported to the user, unlike the quiet steps that follow, and the
            // load goes on with the next list.
            ADOQuery2->open();
        } catch (const std::exception&) {
            DataModule1->ShowInfoMessage(QStringLiteral("Не удалось открыть список контактных лиц."));
        }
        // 8. phones and e-mails
        quietly([this] { ReopenForCompany(ADOQuery_Phones, QStringLiteral("id_company")); });
        // Separate quiet calls keep the lists independent: if the phones fail to open, the e-mails
        // are still read.
        quietly([this] { ReopenForCompany(ADOQuery_select_email); });
        // 9. the mail lists get the counterparty
        PrepareOutlookLists();
        // 10.-11. the phone types; the ownership forms (legal card)
        if (!m_kind.PrivatePerson) {
            quietly([this] {
                auto* form = findChild<QComboBox*>(QStringLiteral("FORM_SOBST_COMPANY"));
                // The smart pointer frees the temporary query also when opening it throws and the
                // quiet step is left early.
                std::unique_ptr<ado::Query> forms(DataModule1->CreateQuery(QStringLiteral("SELECT * FROM LIST_SPR_FORM_SOBST"), false));
                forms->open();
                form->clear();
                // If the result has no FORM_SOBST field, the index is -1 and the second column,
                // index 1, is used instead.
                const int field = forms->fieldIndex(QStringLiteral("FORM_SOBST"));
                for (int row = 0; forms->hasRecord(row); ++row)
                    form->addItem(forms->value(row, field >= 0 ? field : 1).toString());
                // Needs the counterparty row from step 6. findText gives -1 for a name that is not
                // in the list, and the box then shows no choice while the row keeps its stored
                // value.
                form->setCurrentIndex(form->findText(ADOQuery1->active() && !ADOQuery1->isEmpty()
                                                         ? ADOQuery1->fieldByName(QStringLiteral("FORM_SOBST_COMPANY")).asString()
                                                         : QString()));
            });
        }
        // 12. the companion module's lists
        quietly([this] { CompanyDataModule->ADOQuery_SELECT_TIP_COMPANY->close(); CompanyDataModule->ADOQuery_SELECT_TIP_COMPANY->open(); });
        // Closing first forces a fresh read, so that entries added since the last opening appear.
        quietly([this] { CompanyDataModule->ADOQuery_SELECT_LIST_STATUS->close(); CompanyDataModule->ADOQuery_SELECT_LIST_STATUS->open(); });
        for (ado::Query* channel : CompanyDataModule->ChannelLists())
            quietly([this, channel] { ReopenForCompany(channel); });
        // 13. the additional addresses
        quietly([this] { ReopenForCompany(ADOQuery_SELECT_LIST_ADD_ADDRESS); });
        // the general page's lists follow the card's row from now on
        QList<ado::Query*> details{ADOQuery2, ADOQuery_Phones, ADOQuery_select_email, ADOQuery_SELECT_LIST_ADD_ADDRESS};
        details << CompanyDataModule->ChannelLists();
        // Linked after the lists were opened one by one and after the row itself is open. From
        // here a move of ADOQuery1 passes its ID_COMPANY on to them, so AfterScroll does not list
        // them again.
        for (ado::Query* detail : details)
            ADOQuery1->addDetail(detail, {QStringLiteral("ID_COMPANY")});
        // 14. commands by rights; 15. custom columns; 16. layouts and size
        ApplyCommandRights();
        // The custom columns must exist before the layouts are restored, otherwise a stored layout
        // would have no such columns to apply to.
        AddCustomFieldColumnsOfGrids();
        RestoreCardLayouts();
        // 17. the user's default configuration of the card
        try {
            if (DataModule1->UserHasDefaultFormConfig(currentUserId())) {
                // The custom field items are created before the configuration is loaded, for the
                // same reason as the columns above: what it arranges has to exist.
                DataModule1->AddCustomFieldItems(dxLayoutControl1, true, 1, DataModule1->ADOQuery_select_add_fields,
                                                 DataSource1, ADOQuery1, QStringLiteral("Поля контрагента"));
                DataModule1->LoadDefaultFormConfig(m_kind.FormId, this);
            }
        } catch (const std::exception&) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
        }
        // 18. cost columns of the projects
        if (TCardTab* projects = Tab(QStringLiteral("projects")))
            for (const char* field : {"SS_PR", "MARGIN"})
                if (grid::Column* c = projects->View->columnByFieldName(QLatin1String(field))) {
                    // Comes after the layouts are restored, so a stored layout cannot bring the
                    // cost columns back. A user with the right keeps whatever visibility the
                    // layout gave; for the others the columns are also barred from customizing, so
                    // they cannot be switched on by hand.
                    const bool hide = DataModule1->GeneralRights.NotShowPrimeCost;
                    if (hide)
                        c->setVisible(false);
                    c->setCustomizable(!hide);
                }
        // 19. hidden modules disable their pages
        if (MainWindowLink) {
            // Pairs a page with the bit of its module. The values are powers of two, so one number
            // can hold the state of several modules; a new entry needs a bit of its own.
            const struct { const char* page; int bit; } modules[] = {
                {"cxTabSheet_tasks", 2},      {"cxTabSheet_deals", 512},   {"cxTabSheet_projects", 4},
                {"cxTabSheet_documents", 8},  {"cxTabSheet_finance", 16},  {"cxTabSheet_stock", 32}};
            for (const auto& m : modules)
                MainWindowLink->ApplyModuleVisibility(nullptr, nullptr, false, m.bit,
                                                      findChild<QWidget*>(QLatin1String(m.page)));
        }
    }
    // 20. no group-by box on the list views
    for (TCardTab* tab : Tabs())
        tab->View->setGroupByBox(false);
}

// Reads a list again for the card's counterparty. The text must contain the named parameter.
// Without a row the id is 0, so the list is opened for counterparty 0 instead of keeping the
// previous one's data. Errors go to the caller, which usually wraps the call in quietly.
void TCompanyCard::ReopenForCompany(ado::Query* List, const QString& Parameter)
{
    List->close();
    List->paramByName(Parameter).setValue(CurrentCompanyId());
    List->open();
}

int TCompanyCard::CurrentCompanyId() const
{
    // 0 stands for no counterparty, both while the query is closed and when it found no row;
    // callers test for it with > 0 or pass it on.
    return ADOQuery1->active() && !ADOQuery1->isEmpty() ? ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
                                                        : 0;
}

// The counterparty row follows the caller's list: reopened on its current ID_COMPANY
// whenever that list moves.
void TCompanyCard::ReopenCompanyRow()
{
    // The caller binds the card by storing its data source in the dynamic property "DataSource" of
    // ADOQuery1. A missing property gives a null source, and the card then follows no list.
    auto* source = qobject_cast<ado::DataSource*>(ADOQuery1->property("DataSource").value<QObject*>());
    // Signals are connected again just when the source has changed. Connecting on each call would
    // add duplicates, and one move of the list would call FollowMaster several times.
    if (source != m_master) {
        // Drops the connections from the old list to this card and leaves the list's other
        // listeners alone.
        if (m_masterSet)
            disconnect(m_masterSet, nullptr, this, nullptr);
        m_master = source;
        m_masterSet = source ? source->dataSet() : nullptr;
        if (m_masterSet) {
            connect(m_masterSet, &ado::DataSet::currentRowChanged, this, [this] { FollowMaster(); });
            // A reopened list may stand on another row, so opening is followed as well as moving.
            connect(m_masterSet, &ado::DataSet::opened, this, [this] { FollowMaster(); });
        }
    }
    // The list was positioned before the card connected to it, so its current row is fetched once
    // by hand.
    FollowMaster();
}

void TCompanyCard::FollowMaster()
{
    // Once the card is closed, a late signal must not open the row again.
    if (m_closed)
        return;
    // The id stays invalid when there is no list, when it is closed or empty, or when it has no
    // ID_COMPANY column.
    QVariant id;
    if (m_masterSet && m_masterSet->active() && !m_masterSet->isEmpty()
        && m_masterSet->fieldIndex(QStringLiteral("ID_COMPANY")) >= 0)
        id = m_masterSet->fieldByName(QStringLiteral("ID_COMPANY")).value();
    // Spares a reload when the list signals without changing the counterparty: a move from 15 to
    // 15 returns here, from 15 to 16 goes on. m_following is false before the first call, so that
    // one gets past this test and opens the row.
    if (ADOQuery1->active() && ADOQuery1->state() == ado::DataSetState::Browse && !ADOQuery1->isEmpty()
        && ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).value() == id && m_following)
        return;   // the same counterparty
    m_following = true;
    ADOQuery1->close();
    ADOQuery1->paramByName(QStringLiteral("id_company")).setValue(id);
    ADOQuery1->open();
}

// --- the row change ---

void TCompanyCard::ADOQuery1AfterOpen()
{
    if (m_kind.PrivatePerson)
        quietly([this] {
            // The private card opens the public access query here with its row. The legal card
            // refreshes it in ADOQuery1AfterScroll, and there just when something has already
            // opened it.
            ReopenForCompany(ADOQuery_public_company);
            ApplyPublicAccess();
        });
    // The agent's name is a computed column shown in an unbound editor, so it is copied by hand
    // and cleared when there is no row.
    if (auto* agent = findChild<grid::ButtonEditor*>(QStringLiteral("ButtonEdit_Agent")))
        agent->setText(ADOQuery1->isEmpty() ? QString() : ADOQuery1->fieldByName(QStringLiteral("AGENT")).asString());
    ReadPersonalFields();
}

void TCompanyCard::ApplyPublicAccess()
{
    if (!ADOQuery_public_company->active())
        return;
    // The flag is compared as the text "True", case included. An empty result or another value
    // counts as not public.
    const bool isPublic = !ADOQuery_public_company->isEmpty()
                          && ADOQuery_public_company->fieldByName(QStringLiteral("PUBLIC_COMPANY")).asString()
                                 == QLatin1String("True");
    // Exactly one of the two commands is enabled, the one that would change the present state.
    ActionNamed(QStringLiteral("N_OPEN_ACCESS"))->setEnabled(!isPublic);
    ActionNamed(QStringLiteral("N_CLOSE_ACCESS"))->setEnabled(isPublic);
}

void TCompanyCard::ADOQuery1AfterScroll()
{
    // Brings everything outside the data-aware editors in line with the new row. The id is taken
    // once and is 0 when the row is missing, so the lists below then ask for counterparty 0.
    const int companyId = CurrentCompanyId();
    // 1. the edit right is asked again for this row
    EditRightChecked = false;
    // 2. the favourites mark
    if (auto* favourite = findChild<QToolButton*>(QStringLiteral("ButtonFavorites"))) {
        // The test on the id comes first, so no lookup is made for a card without a row.
        const bool on = companyId > 0 && IsFavourite(companyId);
        favourite->setIcon(style()->standardIcon(on ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
        favourite->setProperty("ImageIndex", on ? 1 : 0);
    }
    // 3. the caption
    const QString name = ADOQuery1->isEmpty() ? QString() : ADOQuery1->fieldByName(QStringLiteral("company_name")).asString();
    // For a counterparty Alfa with the id 15 the legal card shows "Alfa ID 15"; the private card
    // puts its prefix before that text.
    const QString caption = name + QStringLiteral(" ID ") + QString::number(companyId);
    setWindowTitle(m_kind.PrivatePerson ? QStringLiteral("Карточка : ") + caption : caption);
    // 4.-5. the tab lists follow the row; the open ones are read again
    for (ado::Query* list : {ADOQuery1_contact, ADOQuery_Deal, ADOQuery_select_project, ADOQuery_document,
                             ADOQuery_many, ADOQueryListStockDoc, ADOQueryStockDocTovar, ADOQuery_SELECT_ATCH_DOC}) {
        // A list that has not been given its SQL yet has no parameter to set. It gets the id
        // later, when its text is built.
        if (list->SQL().count() == 0)
            continue;
        if (ado::Parameter* p = list->parameters().findParam(QStringLiteral("ID_COMPANY")))
            p->setValue(companyId);
    }
    if (ado::Parameter* p = ADOQueryPhoneCall->parameters().findParam(QStringLiteral("id_company")))
        p->setValue(companyId);
    // Lists that are closed stay closed and will use the id set above when they are opened, so
    // unvisited tabs cost no query. The goods of a stock document and the attached documents got
    // the id too but are not read again here.
    for (ado::Query* list : {ADOQuery1_contact, ADOQuery_Deal, ADOQuery_select_project, ADOQuery_document,
                             ADOQuery_many, ADOQueryListStockDoc})
        if (list->active()) {
            list->close();
            list->open();
        }
    // 6. the read-only panel hidden
    GroupBox_read_only->hide();
    // 7. the commands of the row enabled
    for (const char* name : {"N_TRANSFER", "N_CURATORS", "N_OPEN_ACCESS", "ContactManAdd", "ContactManTrash"})
        if (QAction* a = ActionNamed(QLatin1String(name)))
            a->setEnabled(true);
    // 8. public access (legal card, once its query is open)
    if (!m_kind.PrivatePerson && ADOQuery_public_company->active())
        quietly([this] {
            // Reads the flag for the new counterparty before switching the commands; without it
            // they would still reflect the previous row.
            ReopenForCompany(ADOQuery_public_company);
            ApplyPublicAccess();
        });
    GeneralPageRowChanged();
}

bool TCompanyCard::IsFavourite(int CompanyId)
{
    // Without the link to the main window nothing counts as a favourite.
    return MainWindowLink && MainWindowLink->IsFavouriteCompany(CompanyId);
}

// --- the save ---

bool TCompanyCard::CompanyEditAllowed()
{
    // The right is asked once per row and then reused, so the button's check and the one in
    // BeforePost cost one query. ADOQuery1AfterScroll clears the flag; without that the answer for
    // one counterparty would be applied to the next.
    if (!EditRightChecked) {
        const int id = CurrentCompanyId();
        EditRightAllowed = DataModule1->CanEditRecord(1, currentUserId(), currentGroupId(), id, id);
        EditRightChecked = true;
    }
    return EditRightAllowed;
}

void TCompanyCard::RefuseCompanyEdit()
{
    DataModule1->ShowInfoMessage(NoEditRight);
    // Cancelling drops the typed changes, so the editors show the stored values again.
    if (ADOQuery1->active())
        ADOQuery1->cancel();
    // The panel is more than a notice: FormCloseQuery reads its visibility to keep the card open
    // after a refused save. The next row change hides it.
    GroupBox_read_only->show();
}

// The row is still there and outside the recycle bin (another user may have removed it
// meanwhile): otherwise the save stops with the reason.
void TCompanyCard::CheckRowStillThere()
{
    // Asks the database through a query of its own, because ADOQuery1 still holds the row as it
    // was when it was opened.
    std::unique_ptr<ado::Query> row(DataModule1->CreateQuery(QStringLiteral("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"), false));
    row->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
    row->open();
    // Thrown as an error so that both callers stop before writing. ToolButton5Click catches it and
    // shows this text after its own introduction, which is why it starts in lower case.
    if (row->isEmpty())
        throw ado::Error(QStringLiteral("контрагент удален другим пользователем."));
    if (row->fieldByName(QStringLiteral("TRASH")).asInteger() == 1)
        throw ado::Error(QStringLiteral("контрагент отправлен в корзину другим пользователем."));
}

void TCompanyCard::ToolButton5Click()
{
    try {
        CheckRowStillThere();
        // A refusal ends the save before the post, so the user gets one message. The same check in
        // BeforePost then covers posts that do not come from this button.
        if (!CompanyEditAllowed()) {
            RefuseCompanyEdit();
            return;
        }
        // Makes sure the row is in edit state, since a post needs one.
        ADOQuery1->edit();
        ADOQuery1->post();
    } catch (const std::exception& e) {
        // After a failure the command stays enabled, because AfterPost is what disables it. The
        // changes still count as unsaved, and the user can try again.
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка, записи не обновлены ") + ExceptionText(e));
    }
}

void TCompanyCard::ADOQuery1BeforePost()
{
    // An error from here leaves the handler before the right is checked and passes to whoever
    // started the post.
    CheckRowStillThere();
    if (!CompanyEditAllowed())
        RefuseCompanyEdit();   // cancelled: the post writes nothing
}

void TCompanyCard::ADOQuery1AfterPost()
{
    m_saveAction->setEnabled(false);
    // Stays set until the card closes; FormClose then reloads the main window's counterparty list,
    // once for however many saves were made.
    CompanyChanged = true;
    // the change stamp (update_company_value); its failure is ignored
    if (MainWindowLink)
        MainWindowLink->StampCompanyChange(CurrentCompanyId());
}

void TCompanyCard::SavePendingCardEdits()
{
    // each list's own save, when it has something unsaved; failures are ignored
    const char* const saves[] = {"RequisitesFizSave", "RequisitesYurSave", "PhonesPost", "EmailsPost", "SkypePost",
                                 "IcqPost", "WebPost", "CommunicationsPost", "ContactManSave", "NotesSave"};
    // The names cover both cards, and an action the present card lacks is skipped. An enabled
    // action stands for unsaved data, and each trigger has its own quiet call, so one failing list
    // does not keep the others from being saved.
    for (const char* name : saves)
        if (QAction* a = ActionNamed(QLatin1String(name)); a && a->isEnabled())
            quietly([a] { a->trigger(); });
    // an address being edited is stored too
    if (ADOQuery_SELECT_LIST_ADD_ADDRESS->state() == ado::DataSetState::Edit)
        if (TGeneralList* addresses = GeneralList(QStringLiteral("addresses")))
            quietly([this, addresses] { GeneralListSave(*addresses); });
}

// --- next and previous ---

void TCompanyCard::ToolButton3Click() { MoveMainList(true); }
void TCompanyCard::ToolButton2Click() { MoveMainList(false); }

void TCompanyCard::MoveMainList(bool Next)
{
    // The row's own changes are settled before anything moves, because the reload below closes
    // ADOQuery1 and would lose them.
    if (m_saveAction->isEnabled()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в общих данных о контрагенте?"))) {
            // The question lets events run while it is open, so the state is read again and a row
            // saved in the meantime is not posted twice.
            if (m_saveAction->isEnabled())
                ToolButton5Click();
        } else {
            // Declining clears the mark and cancels the edit, so the close of the card does not
            // ask about the same changes again.
            m_saveAction->setEnabled(false);
            quietly([this] { ADOQuery1->cancel(); });
        }
    }
    // Runs before the test of the list, so pending edits are stored even when the card has no list
    // to move.
    SavePendingCardEdits();
    // only a card opened from the main window's counterparty list moves it
    if (!MainWindowLink || !m_master || m_master != MainWindowLink->CompanyListSource())
        return;
    grid::TableView* view = MainWindowLink->CompanyListView();
    // From row 4 Next gives 5 and Previous 3. On row 0 Previous gives -1 and stops at the test
    // below, and past the last row hasRow stops it.
    const int row = view->focusedRowIndex() + (Next ? 1 : -1);
    if (row < 0 || !view->hasRow(row))
        return;
    view->setFocusedRowIndex(row);
    // Moving the focus may already have brought the card along through the list's signal; then
    // this call returns at once. Otherwise it does the move.
    FollowMaster();
    // Reads the row once more even if FollowMaster found the same counterparty, so the card shows
    // what is stored now.
    ADOQuery1->close();
    ADOQuery1->open();
    // The list can hold both kinds of counterparty, while an open card keeps its own form. The
    // user is told about the other kind, and the row stays shown.
    if (!ADOQuery1->isEmpty() && ADOQuery1->fieldByName(QStringLiteral("YUR_FIZ")).asInteger() == m_kind.WarnYurFiz)
        DataModule1->ShowInfoMessage(m_kind.WrongKindWarning);
}

void TCompanyCard::ConfigButtonClick()
{
    DataModule1->ShowFormConfigurator(this);
}

// --- the close ---

bool TCompanyCard::FormCloseQuery()
{
    // Decides whether the card may close, but closes nothing itself; done calls FormClose just
    // when the answer is true.
    bool canClose = true;
    if (m_saveAction->isEnabled()) {
        if (DataModule1->AskYesNo(m_kind.CloseQuestion)) {
            if (m_saveAction->isEnabled())
                ToolButton5Click();
            // The panel is visible when the right to edit was refused. The card then stays open so
            // that the user sees why the data was not saved.
            if (GroupBox_read_only->isVisible())
                canClose = false;
        } else {
            // Clearing the mark is enough here: FormClose closes ADOQuery1 without a post, and the
            // private card does not ask a second time.
            m_saveAction->setEnabled(false);
        }
    }
    quietly([&] { DataModule1->ConfirmSaveFormConfig(DesignMode, ConfigButton->isEnabled(), canClose); });
    return canClose;
}

void TCompanyCard::FormClose()
{
    // the private card repeats its question when the button is still enabled
    if (m_kind.PrivatePerson && m_saveAction->isEnabled()) {
        // Reached when a save failed, or was refused without the command being disabled; the
        // after-cancel that disables it belongs to the legal card.
        if (DataModule1->AskYesNo(m_kind.CloseQuestion)) {
            ToolButton5Click();
        } else {
            m_saveAction->setEnabled(false);
            quietly([this] { ADOQuery1->cancel(); });
        }
    }
    // Must come before the lists are closed and the companion module is deleted, since these saves
    // still work on their data.
    SavePendingCardEdits();
    if (!DesignMode)
        quietly([this] { StoreCardLayouts(); });
    // Set before the lists are closed, so that a signal from the caller's list cannot make
    // FollowMaster open the row again.
    m_closed = true;
    if (m_masterSet)
        disconnect(m_masterSet, nullptr, this, nullptr);
    // Closed one by one in quiet calls, so an error in one list does not leave the rest open.
    for (ado::DataSet* list : std::initializer_list<ado::DataSet*>{ADOQuery1, ADOQuery2, ADOQuery_Phones,
                                                                   ADOQuery1_contact, ADOQuery_Deal})
        quietly([list] { list->close(); });
    if (MainWindowLink) {
        MainWindowLink->SetTaskCardIsOpen(false);
        // Without a successful post the main list is still current, and the reload is spared.
        if (CompanyChanged)
            quietly([] { MainWindowLink->RefreshCompanyList(); });
    }
    // Comes after the layouts are stored, because it takes the data sources away from the views
    // that show the module's lists.
    DeleteCompanyDataModule();
    if (TFormConfiguratorLink* configurator = NeighbourServices().FormConfigurator)
        quietly([configurator] {
            // The configurator works on an open card, so its window is hidden with it; it is not
            // destroyed and can be shown again for another card.
            if (QWidget* w = configurator->Window(); w && w->isVisible())
                w->hide();
        });
}

// In Qt both accept and reject end here, so the questions and the close steps have one place,
// whichever way the dialog is ended.
void TCompanyCard::done(int Result)
{
    // The close steps have already run and the companion module is gone, so a repeated call goes
    // straight to the base class.
    if (m_closed) {
        QDialog::done(Result);
        return;
    }
    // Returning without calling the base class keeps the dialog open.
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(Result);
}

