// The project card: construction, show, the project row's load and reload with the
// user's edit right, the bell, and close. Saving and the main tab's commands are in
// Tfrm_Project_Main.cpp, the pages with lists in Tfrm_Project_Pages.cpp.
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "Checkprojectstep.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_Project.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QDate>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <exception>

// Set by FormShow and cleared by FormClose, so it points at a card only while that card is open;
// the destructor covers a card that is destroyed without being closed.
Tfrm_Project* frm_Project = nullptr;

namespace {

// Null while there is no data module, so the card can be constructed without one.
ado::Connection* SharedConnection() { return DataModule1 ? DataModule1->ADOConnection1 : nullptr; }

// Serves both as the SQL parameter's name and as the field's name; the queries below rely on the
// two being spelled alike.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
const QString FormsRegistryKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");

} // namespace

// Builds the card without opening the project row. FormShow does that, and it reads ProjectId,
// CallerView and DesignMode, so a caller has to set what it needs between construction and the
// first show.
Tfrm_Project::Tfrm_Project(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_Project>())
{
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;
    BuildDataSets();
    BuildPages();
    ConnectMainTab();
    TimerBell = new QTimer(this);
    TimerBell->setObjectName(QStringLiteral("TimerBell"));
    TimerBell->setInterval(1000);
    // Each tick flips the icon, so at 1000 ms it is shown for one second and hidden for the next.
    // ReloadProject starts and stops the timer.
    connect(TimerBell, &QTimer::timeout, this, [this] { ui->Image_bell->setVisible(!ui->Image_bell->isVisible()); });
    ui->Image_bell->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(18, 18));
    ui->Image_bell->hide();
    ui->LabelReadOnly->hide();
}

Tfrm_Project::~Tfrm_Project()
{
    // the datasets outlive the controls they fill
    for (ado::DataSet* ds : std::initializer_list<ado::DataSet*>{ADOQueryProject, ADOQuery_MESSAGES, ADOQuery_PROPERTIES,
                                                                ADOQuery_PRIM, ADOQuery_LIST_TOVAR, ADOQueryStepsProject,
                                                                ADOQueryTask, ADOQuery_many, ADOQuery_LIST_DOCUMENTS,
                                                                ADOQuery_SELECT_ATCH_DOC_PROGECT, ADOQuery_tovar_to_docs}) {
        // The handlers capture this card, while the datasets are its child objects and are
        // destroyed after this body and the card's own members. Clearing the handlers keeps a late
        // close or scroll from calling into a card that is already gone.
        ds->BeforeOpen = nullptr;
        ds->AfterEdit = nullptr;
        ds->AfterCancel = nullptr;
        ds->AfterOpen = nullptr;
        ds->AfterScroll = nullptr;
        ds->AfterClose = nullptr;
        ds->AfterPost = nullptr;
    }
    if (frm_Project == this)
        frm_Project = nullptr;
}

QObject* Tfrm_Project::callerDataSet() const { return CallerDataSet.data(); }
// An object that is not a dataset becomes null, and FormClose then skips refreshing the caller's
// list.
void Tfrm_Project::setCallerDataSet(QObject* DataSet) { CallerDataSet = qobject_cast<ado::DataSet*>(DataSet); }

// Returns 0 when the connection window does not exist; CurrentUserName then returns an empty
// string.
int Tfrm_Project::CurrentUserId() const { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
QString Tfrm_Project::CurrentUserName() const { return frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString(); }

// Returns the company of the loaded project, or 0 without a row. The contact list and the
// edit-right check both take the company from here, so they follow the row that is loaded and not
// a value given by the caller.
int Tfrm_Project::CompanyKey() const
{
    if (!ADOQueryProject->active() || ADOQueryProject->isEmpty())
        return 0;
    return ADOQueryProject->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
}

// --- datasets ---

void Tfrm_Project::BuildDataSets()
{
    // The project type's name comes from a joined table and is there for display only. The update
    // table and key field set below direct edits to LIST_PROJECT_COMPANY alone.
    ADOQueryProject = NewCardQuery(this, "ADOQueryProject", QStringLiteral(
        "SELECT LIST_PROJECT_COMPANY.*, LIST_SPR_PROJECT.NAME_PROJECT FROM LIST_PROJECT_COMPANY\n"
        " LEFT JOIN LIST_SPR_PROJECT ON (LIST_SPR_PROJECT.ID_LIST_SPR_PROJECT = LIST_PROJECT_COMPANY.ID_LIST_SPR_PROJECT)\n"
        "WHERE LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
    ADOQueryProject->paramByName(ProjectKey).setDataType(QMetaType::Int);
    ADOQueryProject->setUpdateTable(QStringLiteral("LIST_PROJECT_COMPANY"));
    ADOQueryProject->setKeyFields({ProjectKey});
    DataSourceProject = new ado::DataSource(ADOQueryProject, this);
    DataSourceProject->setObjectName(QStringLiteral("DataSourceProject"));
    // Opening the row is what loads the whole card: LoadProject reads the lookups and lists, then
    // calls ReloadProject. Code that wants to refresh everything therefore just reopens this
    // query.
    ADOQueryProject->AfterOpen = [this](ado::DataSet&) { LoadProject(); };
    ADOQueryProject->AfterScroll = [this](ado::DataSet&) { ReloadProject(); };
    // The save button's enabled state doubles as the mark of unsaved changes: FormCloseQuery looks
    // at it to decide whether to ask the user.
    ADOQueryProject->AfterEdit = [this](ado::DataSet&) { ui->ToolButton1_SAVE->setEnabled(true); };
    ADOQueryProject->AfterCancel = [this](ado::DataSet&) {
        ui->ToolButton1_SAVE->setEnabled(false);
        // Cancelling restores the row but not the editors, so they are filled again from the
        // restored values.
        ShowProjectRow();
    };
    // the last change is stamped on the row itself
    ADOQueryProject->BeforePost = [](ado::DataSet& ds) {
        ds.fieldByName(QStringLiteral("DATE_CHANCH")).setValue(QDateTime::currentDateTime());
    };
    ADOQueryProject->AfterPost = [this](ado::DataSet&) { ProjectAfterPost(); };

    ADOQuery_COMPANY = NewCardQuery(this, "ADOQuery_COMPANY",
                                QStringLiteral("SELECT ID_COMPANY, COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    DataSource_COMPANY = new ado::DataSource(ADOQuery_COMPANY, this);
    DataSource_COMPANY->setObjectName(QStringLiteral("DataSource_COMPANY"));
    // Deleted contact persons are left out, except the one the project already refers to. If a
    // project names person 7 and 7 is later moved to the bin, the second condition still offers 7,
    // so the box can show it. A NULL in TRASH counts as not deleted.
    ADOQuery_CONTACT_MAN = NewCardQuery(this, "ADOQuery_CONTACT_MAN", QStringLiteral(
        "SELECT ID_CONTACT_MAN, CONTACT_MAN_NAME FROM LIST_CONTACT_MAN WHERE ID_COMPANY = :ID_COMPANY\n"
        "AND (isnull(TRASH,0) = 0 OR ID_CONTACT_MAN = :ID_CONTACT_MAN) ORDER BY CONTACT_MAN_NAME, ID_CONTACT_MAN"));
    ADOQuery_CONTACT_MAN->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    ADOQuery_CONTACT_MAN->paramByName(QStringLiteral("ID_CONTACT_MAN")).setDataType(QMetaType::Int);
    ADOQuery_PRIZNAK = NewCardQuery(this, "ADOQuery_PRIZNAK", QStringLiteral(
        "SELECT ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, color_status, FINAL FROM LIST_SPR_PRIZNAK_PROJECT "
        "ORDER BY ID_PRIZNAK_PROJECT"));
    // One text serves both the responsible user and the creator. The isnull matters because
    // joining a string with NULL gives NULL: a user without a group would otherwise lose the whole
    // F_NAME, not just the group part.
    const QString user = QStringLiteral(
        "SELECT MANAGERS.ID_MANAGER, MANAGERS.MANAGER_NAME, MANAGERS.SIP_LOGIN, GROUPS.DISCRIPT_GROUP1,\n"
        " GROUPS.DISCRIPT_GROUP2, MANAGERS.MANAGER_NAME || ', ' || isnull(GROUPS.DISCRIPT_GROUP1, '') AS F_NAME\n"
        "FROM MANAGERS LEFT JOIN GROUPS ON (GROUPS.ID_GROUP = MANAGERS.ID_GROUP)\n"
        "WHERE MANAGERS.ID_MANAGER = :ID_MANAGER");
    ADOQuery_MANAGER_VED = NewCardQuery(this, "ADOQuery_MANAGER_VED", user);
    ADOQuery_MANAGER_VED->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    ADOQuery_MANAGER_CREATOR = NewCardQuery(this, "ADOQuery_MANAGER_CREATOR", user);
    ADOQuery_MANAGER_CREATOR->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    ADOQuery_NDS = NewCardQuery(this, "ADOQuery_NDS", QStringLiteral("SELECT * FROM LIST_SPR_NDS"));
    // Calls a database function and returns its result as a single row, so the total can be read
    // like a field.
    ADOQuery_SUM_PR = NewCardQuery(this, "ADOQuery_SUM_PR", QStringLiteral(
        "SELECT dbo.GET_SUM_PR_PROCESS(:ID_LIST_PROJECT_COMPANY) AS SUM_PR"));
    ADOQuery_SUM_PR->paramByName(ProjectKey).setDataType(QMetaType::Int);
    ADOQuery_CHECK_MANAGER_COMPANY = NewCardQuery(this, "ADOQuery_CHECK_MANAGER_COMPANY", QStringLiteral(
        "SELECT ID_MANAGER, ID_COMPANY FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));
    ADOQuery_CHECK_MANAGER_COMPANY->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    ADOStoredProc_ADD_DEBIT_COMMISSION = new ado::StoredProc(SharedConnection(), this);
    ADOStoredProc_ADD_DEBIT_COMMISSION->setObjectName(QStringLiteral("ADOStoredProc_ADD_DEBIT_COMMISSION"));
    ADOStoredProc_ADD_DEBIT_COMMISSION->setProcedureName(QStringLiteral("ADD_LIST_MANY;1"));
    ADOStoredProc_HISTORY = new ado::StoredProc(SharedConnection(), this);
    ADOStoredProc_HISTORY->setObjectName(QStringLiteral("ADOStoredProc_HISTORY"));
    ADOStoredProc_HISTORY->setProcedureName(QStringLiteral("ADD_LIST_HISTORY_PROJECT_COMPANY;1"));

    // the steps of the project; their key comes from the project row whenever they open
    ADOQueryStepsProject = NewCardQuery(this, "ADOQueryStepsProject", QStringLiteral(
        "SELECT LIST_STEPS_PROGECT_COMPANY.*, MANAGERS.MANAGER_NAME, LIST_PRIZNAK_STEP_PROGECT.PRIZNAK_STEP_PROGECT\n"
        "FROM LIST_STEPS_PROGECT_COMPANY\n"
        " LEFT JOIN MANAGERS ON (MANAGERS.ID_MANAGER = LIST_STEPS_PROGECT_COMPANY.ID_MANAGER)\n"
        " LEFT JOIN LIST_PRIZNAK_STEP_PROGECT ON (LIST_PRIZNAK_STEP_PROGECT.ID_LIST_PRIZNAK_STEP_PROGECT =\n"
        "  LIST_STEPS_PROGECT_COMPANY.ID_LIST_PRIZNAK_STEP_PROGECT)\n"
        "WHERE LIST_STEPS_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY\n"
        "ORDER BY LIST_STEPS_PROGECT_COMPANY.N_PP, LIST_STEPS_PROGECT_COMPANY.ID_LIST_STEP_PROGECT_COMPANY"), false);
    ADOQueryStepsProject->paramByName(ProjectKey).setDataType(QMetaType::Int);
    ADOQueryStepsProject->setUpdateTable(QStringLiteral("LIST_STEPS_PROGECT_COMPANY"));
    ADOQueryStepsProject->setKeyFields({QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY")});
    ADOQueryStepsProject->setFetchOnDemand(true);
    // Sets the key at every opening, whoever opens the list, so a step list can't show another
    // project after the row changes. Without a loaded row the key the caller gave is used.
    ADOQueryStepsProject->BeforeOpen = [this](ado::DataSet&) {
        const bool row = ADOQueryProject->active() && !ADOQueryProject->isEmpty();
        ADOQueryStepsProject->paramByName(ProjectKey)
            .setValue(row ? ADOQueryProject->fieldByName(ProjectKey).value() : QVariant(ProjectId));
    };
    ADOQueryStepsProject->BeforePost = [this](ado::DataSet& steps) { StepsBeforePost(steps); };
    // Marks the card as changed, which makes FormClose reopen the caller's list even if the
    // project row itself was never saved.
    ADOQueryStepsProject->AfterPost = [this](ado::DataSet&) { ProjectChanged = true; };

    // the tasks of one step; the text is built at the first show
    ADOQueryTask = NewCardQuery(this, "ADOQueryTask", QString(), false);
    // The table and key can be set now although the query has no text yet; FormShow composes the
    // text, and ReloadProject checks for an empty text until then.
    ADOQueryTask->setUpdateTable(QStringLiteral("LIST_CONTACT_COMPANY"));
    ADOQueryTask->setKeyFields({QStringLiteral("ID_CONTACT")});

    ADOQuery_PROPERTIES = NewCardQuery(this, "ADOQuery_PROPERTIES", QStringLiteral(
        "SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY\n"
        "ORDER BY ID_LIST_PROPERTIES_PROGECT_COMPANY"), false);
    ADOQuery_PROPERTIES->paramByName(ProjectKey).setDataType(QMetaType::Int);
    ADOQuery_PROPERTIES->setUpdateTable(QStringLiteral("LIST_PROPERTIES_PROGECT_COMPANY"));
    ADOQuery_PROPERTIES->setKeyFields({QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY")});

    // The key follows the date in the sort order so that comments with the same date keep a fixed
    // sequence.
    ADOQuery_PRIM = NewCardQuery(this, "ADOQuery_PRIM", QStringLiteral(
        "SELECT * FROM LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY\n"
        "ORDER BY DATE_PRIM_PROGECT, ID_LIST_PRIM_PROJECT"), false);
    ADOQuery_PRIM->paramByName(ProjectKey).setDataType(QMetaType::Int);
    ADOQuery_PRIM->setUpdateTable(QStringLiteral("LIST_PRIM_PROGECT"));
    ADOQuery_PRIM->setKeyFields({QStringLiteral("ID_LIST_PRIM_PROJECT")});
    ADOQuery_PRIM->setFetchOnDemand(true);

    // Receiver and sender names come from two different tables, MANAGERS and
    // MANAGER_SENDER_NOTEPAD. The joins are outer ones, so a message whose user, type or mark is
    // missing is still listed.
    ADOQuery_MESSAGES = NewCardQuery(this, "ADOQuery_MESSAGES", QStringLiteral(
        "SELECT LIST_NOTEPAD_TXT.ID_NOTEPAD_TXT, LIST_NOTEPAD_TXT.ID_MANAGER, LIST_NOTEPAD_TXT.ID_MANAGER_SEND,\n"
        " LIST_NOTEPAD_TXT.TEXT_MESSAGE, LIST_NOTEPAD_TXT.DATA_TXT, LIST_NOTEPAD_TXT.TIME_TXT,\n"
        " LIST_NOTEPAD_TXT.ID_TIP_LOCAL_MESSAGE, LIST_NOTEPAD_TXT.ID_PRIZNAK_NOTEPAD_MESSAGE,\n"
        " LIST_NOTEPAD_TXT.ID_LIST_PROJECT_COMPANY, MANAGERS.MANAGER_NAME,\n"
        " MANAGER_SENDER_NOTEPAD.MANAGER_NAME AS MANAGER_NAME_SENDER, LIST_TIP_NOTEPAD_MESSAGE.NAME_LOCAL_MESSAGE,\n"
        " LIST_PRIZNAK_NOTEPAD_MESSAGE.COLOR_SCHLURER\n"
        "FROM LIST_NOTEPAD_TXT\n"
        " LEFT JOIN MANAGERS ON (MANAGERS.ID_MANAGER = LIST_NOTEPAD_TXT.ID_MANAGER)\n"
        " LEFT JOIN MANAGER_SENDER_NOTEPAD ON (MANAGER_SENDER_NOTEPAD.ID_MANAGER = LIST_NOTEPAD_TXT.ID_MANAGER_SEND)\n"
        " LEFT JOIN LIST_TIP_NOTEPAD_MESSAGE ON (LIST_TIP_NOTEPAD_MESSAGE.ID_TIP_LOCAL_MESSAGE = "
        "LIST_NOTEPAD_TXT.ID_TIP_LOCAL_MESSAGE)\n"
        " LEFT JOIN LIST_PRIZNAK_NOTEPAD_MESSAGE ON (LIST_PRIZNAK_NOTEPAD_MESSAGE.ID_PRIZNAK_NOTEPAD_MESSAGE = "
        "LIST_NOTEPAD_TXT.ID_PRIZNAK_NOTEPAD_MESSAGE)\n"
        "WHERE LIST_NOTEPAD_TXT.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY\n"
        "ORDER BY LIST_NOTEPAD_TXT.DATA_TXT, LIST_NOTEPAD_TXT.TIME_TXT, LIST_NOTEPAD_TXT.ID_NOTEPAD_TXT"));
    ADOQuery_MESSAGES->paramByName(ProjectKey).setDataType(QMetaType::Int);
    // read whole on the program's own connection: the database shows messages only to
    // the user that connection logged in as (a list read on demand has a connection of
    // its own, on which nobody logged in)

    ADOQuery_SELECT_ATCH_DOC_PROGECT = NewCardQuery(this, "ADOQuery_SELECT_ATCH_DOC_PROGECT", QStringLiteral(
        "SELECT ID_LIST_ATACH_DOC, DATA_ATACH_DOC, DATA_RESAVE_DOC, ID_PRIZNAK_DOCUMENT, DIR_DOC, FILE_NAME_ATACH,\n"
        " PRIM_ATTACH_DOC, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_MANAGER_CREATOR, AllowCabinet, ID_CH, MARKER_ON,\n"
        " ID_MANAGER_MARKER\n"
        "FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY AND isnull(TRASH,0) = 0\n"
        "ORDER BY ID_LIST_ATACH_DOC"), false);
    ADOQuery_SELECT_ATCH_DOC_PROGECT->paramByName(ProjectKey).setDataType(QMetaType::Int);
    // The query skips files marked as deleted, so a file moved to the bin disappears from the list
    // at the next opening, while its row stays in the table.
    ADOQuery_SELECT_ATCH_DOC_PROGECT->setUpdateTable(QStringLiteral("LIST_ATACH_DOCUMENTS"));
    ADOQuery_SELECT_ATCH_DOC_PROGECT->setKeyFields({QStringLiteral("ID_LIST_ATACH_DOC")});
    ADOQuery_SELECT_ATCH_DOC_PROGECT->setFetchOnDemand(true);

    // the goods lines with their goods' minimum price and the client-side row mark
    ADOQuery_LIST_TOVAR = NewCardQuery(this, "ADOQuery_LIST_TOVAR", QStringLiteral(
        "SELECT LIST_TOVAR_PROJECT.*, LIST_TOVAR.MIN_PRICE, false AS ischeck FROM LIST_TOVAR_PROJECT\n"
        " LEFT JOIN LIST_TOVAR ON (LIST_TOVAR.ID_TOVAR = LIST_TOVAR_PROJECT.ID_TOVAR)\n"
        "WHERE LIST_TOVAR_PROJECT.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY ORDER BY LIST_TOVAR_PROJECT.ID"), false);
    ADOQuery_LIST_TOVAR->paramByName(ProjectKey).setDataType(QMetaType::Int);
    // MIN_PRICE and ischeck are not columns of this table: the first is joined in, the second is a
    // constant false, so every row is unmarked again after each opening. Naming the table and the
    // ID key keeps writes to the goods lines themselves.
    ADOQuery_LIST_TOVAR->setUpdateTable(QStringLiteral("LIST_TOVAR_PROJECT"));
    ADOQuery_LIST_TOVAR->setKeyFields({QStringLiteral("ID")});

    // Payments and documents get their text in OpenProjectLists, which composes it for the loaded
    // project but does not open the lists.
    ADOQuery_many = NewCardQuery(this, "ADOQuery_many", QString(), false);
    ADOQuery_many->setUpdateTable(QStringLiteral("LIST_MANYS"));
    ADOQuery_many->setKeyFields({QStringLiteral("ID_MANY")});
    ADOQuery_LIST_DOCUMENTS = NewCardQuery(this, "ADOQuery_LIST_DOCUMENTS", QString(), false);
}

// --- show ---

void Tfrm_Project::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

// Brings the card up in a fixed order: design mode is settled first, then the project row and its
// lists are loaded, then columns, rights, window size and the user's layout are applied on top.
// The later steps rely on the earlier ones, as when hidden cost columns must win over a stored
// list layout.
void Tfrm_Project::FormShow()
{
    // Done before anything is loaded, so code reached during the loading already finds the card
    // through the global pointer.
    frm_Project = this;
    // 1. the first page; the designed arrangement kept for the configurator
    ShowPage(0);
    const bool design = BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM6_DEFAULT_LAYOUT"),
                                          ui->GroupBoxConig, nullptr);
    if (design) {
        // In design mode the method ends here: no project row is opened, and the controls are only
        // disabled for arranging.
        ApplyDesignMode();
        return;
    }
    // 3. the project row, the VAT rates
    try {
        // The row is opened read-only first, because the edit right can only be asked once its
        // company is known. For a user with the right, ReloadProject sees editable true on a
        // read-only row and reopens it for writing; the second pass finds editable true and
        // readOnly false, and stops. For a user without the right the first opening is kept.
        OpenProjectRow(true);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия проекта: ") + ExceptionText(e));
    }
    quietly([this] {
        ADOQuery_NDS->close();
        ADOQuery_NDS->open();
    });
    // 4. the step tasks: module 2's base, the task read filter, the project and the step
    quietly([this] {
        // The text is put together from the module's base query, the group's read filter and two
        // conditions. Each condition begins with AND, so the base has to bring its own WHERE.
        ado::SqlText& sql = ADOQueryTask->SQL();
        sql.clear();
        sql.add(MainWindowLink ? MainWindowLink->LoadModuleMainSql(2, ADOQueryTask) : QString());
        sql.add(DataModule1->ReadFilterOf(2));
        sql.add(QStringLiteral(" AND (LIST_CONTACT_COMPANY.ID_LIST_PROJECT_COMPANY =:ID_LIST_PROJECT_COMPANY) "));
        sql.add(QStringLiteral(
            " AND (isnull(LIST_CONTACT_COMPANY.ID_LIST_STEP_PROGECT_COMPANY,0) =:ID_LIST_STEP_PROGECT_COMPANY) "));
        // Fills in the project now and only the type of the step parameter. Since the condition
        // turns a NULL step into 0, a step value of 0 selects the tasks that belong to no step.
        ADOQueryTask->paramByName(ProjectKey).setValue(ProjectId);
        ADOQueryTask->paramByName(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY")).setDataType(QMetaType::Int);
    });
    // 6. the project's custom fields as rows of "ДОПОЛНИТЕЛЬНО"
    if (!DataModule1->AddCustomFieldCardRows(3, cxGridDBCardView_ADD_FIELD))
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ: ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
    // 7. the lists' custom-field columns and stored layouts, no grouping at start
    PrepareCardLists();
    // 8. the cost price hidden from groups that may not see it
    if (DataModule1->GeneralRights.NotShowPrimeCost) {
        // The cost price and the margin are hidden together, because either one next to the sale
        // total would reveal the other.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->LabelSummaSS, ui->PanelDBEdit_SS_PR, ui->LabelMargin,
                                                         ui->PanelDBEdit_MARGIN})
            w->hide();
        for (const char* field : {"SS_PRICE_TOVAR", "ITOG_SS"}) {
            grid::Column* c = cxGridTovarView->columnByFieldName(QLatin1String(field));
            // Runs after PrepareCardLists, so a stored layout that shows these columns cannot
            // bring them back. Turning off customizing as well keeps them out of the user's own
            // column choice.
            c->setVisible(false);
            c->setCustomizable(false);
        }
    }
    // the caller's previous and next project only with the caller's grid
    dxBarButtonPrior->setEnabled(qobject_cast<grid::TableView*>(CallerView.data()) != nullptr);
    // The two buttons share one condition: moving to a neighbouring project needs a grid to move
    // in, and a caller's view of another type counts as none.
    dxBarButtonNext->setEnabled(dxBarButtonPrior->isEnabled());
    // 9. the window's size as the user left it
    quietly([this] {
        // The key is opened without creating it, and both values must exist; otherwise the
        // designed size stays. FormClose writes them.
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(FormsRegistryKey, false) && r.valueExists(QStringLiteral("process_width"))
            && r.valueExists(QStringLiteral("process_height")))
            resize(r.readInteger(QStringLiteral("process_width")), r.readInteger(QStringLiteral("process_height")));
    });
    // 10. the user's layout of card form 6, the project's custom fields offered in it
    try {
        // The custom fields are added before the layout is loaded because the stored layout refers
        // to their group by name, and the group must exist by then.
        if (DataModule1->UserHasDefaultFormConfig(CurrentUserId())) {
            // "проeкта" with a Latin e, as stored layouts name the group
            DataModule1->AddCustomFieldItems(dxLayoutControl1, true, 3, DataModule1->ADOQuery_select_add_fields,
                                             DataSourceProject, ADOQueryProject,
                                             QStringLiteral("Поля про") + QLatin1Char('e') + QStringLiteral("кта"));
            DataModule1->LoadDefaultFormConfig(6, this);
        }
    } catch (const std::exception&) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
    }
    // 11. documents and finance hidden with their modules
    ui->NavButton_cxTabSheetDocuments->setVisible(!(DataModule1->HiddenModulesMask & 8));
    // The mask is a set of bits: 8 hides the documents button, 16 the finance button, 24 both. It
    // is the navigation button that disappears; the page itself stays in the control.
    ui->NavButton_cxTabSheetMoney->setVisible(!(DataModule1->HiddenModulesMask & 16));
}

// Leaves the card as a still picture for arranging. The loop starts at 1, so the first page stays
// enabled as a page while its editors are disabled separately; the other pages are switched off
// whole.
void Tfrm_Project::ApplyDesignMode()
{
    for (int i = 1; i < ui->cxPageControl1->count(); ++i)
        ui->cxPageControl1->widget(i)->setEnabled(false);
    ui->dxNavBar1->setEnabled(false);
    DisableEditors(dxLayoutControl1);
    ui->ToolButton1_SAVE->setEnabled(false);
    ui->dxBarSubItemControl->setEnabled(false);
}

void Tfrm_Project::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// Switches the page, marks its navigation button and loads pages that read their data only when
// shown. Index must be a valid page number, since the page is used without a check.
void Tfrm_Project::ShowPage(int Index)
{
    ui->cxPageControl1->setCurrentIndex(Index);
    const QList<QPushButton*> buttons = ui->dxNavBar1->findChildren<QPushButton*>();
    // Button and page are matched by name: the page cxTabSheetMoney belongs to
    // NavButton_cxTabSheetMoney. Renaming one of them alone leaves the page without a marked
    // button. Every button is set, so the previous mark goes away too.
    for (QPushButton* b : buttons)
        b->setChecked(b->objectName() == QLatin1String("NavButton_") + ui->cxPageControl1->widget(Index)->objectName());
    QWidget* page = ui->cxPageControl1->currentWidget();
    if (page == ui->cxTabSheetCustomFields)
        CustomFieldsTabShow();
    else if (page == ui->cxTabSheetSteps)
        cxTabSheetStepsShow();
    else if (page == ui->cxTabSheetMoney) {
        // Payments are read again at each visit to the page, so entries made elsewhere appear
        // without reopening the card.
        quietly([this] { RefreshPaymentsList(); });
        // This button depends on the group's right to add payments, not on the right to edit the
        // project, and is therefore set here and not in ApplyRights.
        PaymentsAdd->setEnabled(!DataModule1->ModuleRights.value(5).BlockAddButton);
    }
}

// --- load and reload ---

void Tfrm_Project::OpenProjectRow(bool ReadOnly)
{
    // Closed first so that the lock type and the key take effect with the new opening.
    ADOQueryProject->close();
    ADOQueryProject->setReadOnly(ReadOnly);
    ADOQueryProject->paramByName(ProjectKey).setValue(ProjectId);
    ADOQueryProject->open();
}

// Fills the card from a freshly opened row: first the lookups, then the editors that depend on
// them, then the lists, and the rights at the end. It runs for every opening, so also a second
// time when ReloadProject changes the lock type.
void Tfrm_Project::LoadProject()
{
    ado::Query* p = ADOQueryProject;
    if (p->isEmpty()) {
        // With no row, ReloadProject still sets the caption, stops the bell and leaves the card
        // read-only, so nothing from an earlier project stays editable.
        ReloadProject();
        return;
    }
    // 1. the key, and the status as loaded
    ProjectId = p->fieldByName(ProjectKey).asInteger();
    StoredStatusId = p->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).asInteger();
    // The flag is compared as text: only the exact string "True" gives 1, an empty or any other
    // value gives 0.
    StrictOrder = p->fieldByName(QStringLiteral("USE_N_PP")).asString() == QLatin1String("True") ? 1 : 0;
    CheckBoxStrictOrder->setChecked(StrictOrder == 1);
    CheckBoxStrictOrder->setEnabled(!p->readOnly());
    // 2. the counterparty, its contact persons, the statuses, the two users
    quietly([this, p] {
        ADOQuery_COMPANY->close();
        ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(p->fieldByName(QStringLiteral("ID_COMPANY")).asInteger());
        ADOQuery_COMPANY->open();
    });
    quietly([this, p] {
        // The project's own contact person goes in along with the company, which is what lets the
        // query return that person even when deleted.
        ADOQuery_CONTACT_MAN->close();
        ADOQuery_CONTACT_MAN->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyKey());
        ADOQuery_CONTACT_MAN->paramByName(QStringLiteral("ID_CONTACT_MAN"))
            .setValue(p->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger());
        ADOQuery_CONTACT_MAN->open();
    });
    quietly([this] {
        ADOQuery_PRIZNAK->close();
        ADOQuery_PRIZNAK->open();
    });
    for (auto [q, field] : {std::pair{ADOQuery_MANAGER_VED, "ID_MANAGER_VED"}, std::pair{ADOQuery_MANAGER_CREATOR, "ID_MANAGER_CREATOR"}})
        quietly([q, field, p] {
            q->close();
            q->paramByName(QStringLiteral("ID_MANAGER")).setValue(p->fieldByName(QLatin1String(field)).asInteger());
            q->open();
        });
    // Must follow the lookups above: the status and contact boxes are filled from those queries,
    // and a closed one would leave its box empty.
    ShowProjectRow();
    // The name is read from the status box, so it is right only after ShowProjectRow has chosen
    // the row's status.
    StoredStatusName = CurrentStatusName();
    // 3. and 4. the lists of the tabs
    OpenProjectLists();
    // 5. per cent executed
    ReadProjectPercent();
    // Has to stay the last step. It may reopen the row with the other lock type, which runs this
    // whole method again from inside; anything placed after it would then run a second time on top
    // of the finished inner load.
    ReloadProject();
}

void Tfrm_Project::OpenProjectLists()
{
    // The lists take over the project's lock type. They are opened here again whenever the row is
    // reopened, so they change from read-only to writable together with it.
    const bool readOnly = ADOQueryProject->readOnly();
    for (ado::Query* list : {ADOQuery_PROPERTIES, ADOQueryStepsProject, ADOQuery_MESSAGES, ADOQuery_SELECT_ATCH_DOC_PROGECT}) {
        quietly([&] {
            list->close();
            // The messages keep the lock type they were built with, whatever the user may do with
            // the project.
            if (list != ADOQuery_MESSAGES)
                list->setReadOnly(readOnly);
            list->paramByName(ProjectKey).setValue(ProjectId);
            // For the steps the BeforeOpen handler sets the key once more from the project row;
            // the value is the same, since LoadProject took ProjectId from that row.
            list->open();
        });
    }
    // the goods with the project row's lock type, their fields as the server has them
    OpenGoods();
    // payments and documents: each module's base, its read filter, the project
    auto build = [](ado::Query* list, int module, const QString& condition) {
        // Only prepares the text and leaves the list closed, so a card whose payments and
        // documents are never looked at does not read them. The old text is cleared first because
        // this runs at each load and the conditions would otherwise pile up.
        list->close();
        ado::SqlText& sql = list->SQL();
        sql.clear();
        sql.add(MainWindowLink ? MainWindowLink->LoadModuleMainSql(module, list) : QString());
        sql.add(DataModule1->ReadFilterOf(module));
        sql.add(condition);
    };
    quietly([&] {
        build(ADOQuery_many, 5, QStringLiteral(" AND LIST_MANYS.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY "));
        build(ADOQuery_LIST_DOCUMENTS, 4,
              QStringLiteral(" AND LIST_DOCUMENTS.ID_LIST_PROJECT_COMPANY =:ID_LIST_PROJECT_COMPANY "));
    });
    quietly([this] {
        // Opened apart from the loop above because the comments do not take the project's lock
        // type.
        ADOQuery_PRIM->close();
        ADOQuery_PRIM->paramByName(ProjectKey).setValue(ProjectId);
        ADOQuery_PRIM->open();
    });
    UpdateEmptyLabels();
}

// Brings everything that depends on the current row up to date: caption, bell, step tasks and
// rights. It may reopen the row once to correct the lock type, and then leaves the rest to the
// nested run.
void Tfrm_Project::ReloadProject()
{
    // 1. the caption ("Проeкт" with a Latin e, as users know it)
    setWindowTitle(QStringLiteral("Про") + QLatin1Char('e') + QStringLiteral("кт ID: ") + QString::number(ProjectId));
    ado::Query* p = ADOQueryProject;
    const bool row = p->active() && !p->isEmpty();
    // 2. the bell blinks for an unfinished project past its end day
    quietly([this, p, row] {
        bool late = false;
        if (row) {
            // The end is compared with today's midnight, so a project is late from the day after
            // its end day. With an end of 10 May 18:00 the limit on 10 May is 10 May 00:00 and the
            // bell stays off; on 11 May it is 11 May 00:00 and the bell starts. A project in the
            // final state or without an end date is not late.
            const int status = p->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).asInteger();
            const QVariant end = p->fieldByName(QStringLiteral("DATE_FINAL_PROJECT")).value();
            late = status != DataModule1->FinalProjectStateId && !end.isNull()
                   && end.toDateTime() < QDateTime(QDate::currentDate(), QTime(0, 0));
        }
        m_bellOn = late;
        if (late) {
            // Shown at once, so the user does not wait a second for the first tick.
            ui->Image_bell->show();
            TimerBell->start();
        } else {
            TimerBell->stop();
            // Stopping the timer could freeze the icon in its visible half, so it is hidden
            // explicitly.
            ui->Image_bell->hide();
        }
    });
    // 3. the step tasks wait for the project's key
    ADOQueryTask->close();
    quietly([this] {
        // During the first load the text is still empty, because FormShow composes it only after
        // opening the row. Without text there is no such parameter to set.
        if (!ADOQueryTask->SQL().text().isEmpty())
            ADOQueryTask->paramByName(ProjectKey).setValue(ProjectId);
    });
    // The tasks were just closed, so if the steps page is in front it has to load them again;
    // otherwise that waits until the page is shown.
    if (ui->cxPageControl1->currentWidget() == ui->cxTabSheetSteps)
        cxTabSheetStepsShow();
    // 4. the user's edit right on the project
    bool editable = false;
    if (row)
        try {
            // If this check throws, editable keeps its false, so an unanswered question about
            // rights ends in a read-only card.
            editable = DataModule1->CanEditRecord(3, CurrentUserId(),
                                                  frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0, CompanyKey(),
                                                  ProjectId);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка определения прав доступа: ") + ExceptionText(e));
        }
    // The two values are equal exactly when the lock type is wrong: may edit but opened read-only,
    // or may not edit but opened for writing. After reopening with !editable they differ, so the
    // nested run does not reopen again. A row with unsaved changes is left alone, because closing
    // it would lose them.
    if (row && editable == p->readOnly() && !IsDataSetModified(p)) {
        // reopened with the other lock type; its own load runs this again
        try {
            OpenProjectRow(!editable);
            // The nested run has already applied the rights for the new row; going on would apply
            // values worked out for the old one.
            return;
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия проекта: ") + ExceptionText(e));
        }
    }
    // Both conditions count: if the reopening failed or was skipped, a user with the right may
    // still have a read-only row, and the editors must then stay locked.
    ApplyRights(editable && !p->readOnly());
}

// Sets each control both ways, not just to disabled, because it runs again after every load and
// the answer can change. Two sources are mixed here: Editable comes from the project, while adding
// tasks, restoring files and the bin follow the group's module rights.
void Tfrm_Project::ApplyRights(bool Editable)
{
    m_canEdit = Editable;
    ui->LabelReadOnly->setVisible(!Editable);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ComboBox_contact, ui->ComboBox_status, ui->DBEdit_COM_RATE1,
                                                     ui->DBEdit_COM_RATE2, ui->DBEdit_COM_RATE3})
        w->setEnabled(Editable);
    // Made read-only and not disabled, so a long note can still be scrolled, selected and copied.
    ui->Memo_prim->setReadOnly(!Editable);
    for (QAction* a : {dxBarButton4, dxBarButton5})
        a->setEnabled(Editable);
    cxGridPropertiesView->setEditing(Editable);
    cxGridDBCardView_ADD_FIELD->setEnabled(Editable);
    PropertiesAdd->setEnabled(Editable);
    PropertiesDelete->setEnabled(Editable);
    AttachOpenLink->setEnabled(Editable);
    // writing a file back is adding a document's copy to the disk
    AttachRestore->setEnabled(!DataModule1->ModuleRights.value(4).BlockAddButton);
    CommentsDelete->setEnabled(Editable);
    MessagesDelete->setEnabled(Editable);
    // the goods follow the project (the new-field dialog and the VAT box stay open: the
    // dialog asks its own right, the box stores only with the right)
    for (QAction* a : {GoodsPick, GoodsAdd, GoodsDelete})
        a->setEnabled(Editable);
    cxGridTovarView->setEditing(Editable);
    // a new task unless the group's add button of tasks is blocked
    TasksAdd->setEnabled(!DataModule1->ModuleRights.value(2).BlockAddButton);
    // the recycle bin by the module's right (files: the documents')
    for (TProjectCardList& l : CardLists)
        if (l.Trash)
            l.Trash->setEnabled(DataModule1->ModuleRights.value(l.TrashRightModule ? l.TrashRightModule : l.Module).SendTrash);
}

// Copies the current row and the open lookups into the editors without opening anything itself.
// LoadProject calls it after the lookups, and the AfterCancel handler calls it to drop what the
// user typed. Without a row the editors are emptied.
void Tfrm_Project::ShowProjectRow()
{
    // Marks the changes below as made by the program and not by the user. The flag is reset at the
    // very end, so an early return added in between would leave it set.
    m_filling = true;
    ado::Query* p = ADOQueryProject;
    const bool row = p->active() && !p->isEmpty();
    auto text = [&](const char* field) { return row ? p->fieldByName(QLatin1String(field)).asString() : QString(); };
    auto moment = [&](const char* field) {
        return row ? p->fieldByName(QLatin1String(field)).value().toDateTime() : QDateTime();
    };
    ui->DBEdit_ID_COMPANY->setText(row ? text("ID_COMPANY") : QString());
    // The company's name comes from its own query, so a company key with no matching row leaves
    // this editor empty while the key is still shown beside it.
    m_companyEditor->setText(ADOQuery_COMPANY->active() && !ADOQuery_COMPANY->isEmpty()
                                 ? ADOQuery_COMPANY->fieldByName(QStringLiteral("COMPANY_NAME")).asString()
                                 : QString());
    ui->DBEdit_tip->setText(text("NAME_PROJECT"));
    // the statuses and contact persons offered, the row's chosen
    ui->ComboBox_status->clear();
    if (ADOQuery_PRIZNAK->active())
        ADOQuery_PRIZNAK->forEachRow([this](int r) {
            // The key travels as the item's data, the status name as its text; the selection below
            // searches by the key, so two statuses with the same name are still told apart.
            ui->ComboBox_status->addItem(
                ADOQuery_PRIZNAK->value(r, ADOQuery_PRIZNAK->fieldIndex(QStringLiteral("PRIZNAK_PROJECT"))).toString(),
                ADOQuery_PRIZNAK->value(r, ADOQuery_PRIZNAK->fieldIndex(QStringLiteral("ID_PRIZNAK_PROJECT"))));
        });
    // findData gives -1 for a key that is not in the list, and -1 means that nothing is selected,
    // the same as without a row.
    ui->ComboBox_status->setCurrentIndex(row ? ui->ComboBox_status->findData(p->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).value()) : -1);
    ui->ComboBox_contact->clear();
    if (ADOQuery_CONTACT_MAN->active())
        ADOQuery_CONTACT_MAN->forEachRow([this](int r) {
            ui->ComboBox_contact->addItem(
                ADOQuery_CONTACT_MAN->value(r, ADOQuery_CONTACT_MAN->fieldIndex(QStringLiteral("CONTACT_MAN_NAME"))).toString(),
                ADOQuery_CONTACT_MAN->value(r, ADOQuery_CONTACT_MAN->fieldIndex(QStringLiteral("ID_CONTACT_MAN"))));
        });
    ui->ComboBox_contact->setCurrentIndex(
        row ? ui->ComboBox_contact->findData(p->fieldByName(QStringLiteral("ID_CONTACT_MAN")).value()) : -1);
    for (auto [edit, field] : {std::pair{ui->cxDBDateEdit_start, "DATE_START_PROJECT"},
                               std::pair{ui->cxDBDateEdit_end, "DATE_FINAL_PROJECT"},
                               std::pair{ui->cxDBDateEdit_created, "DATE_CREATE_PROGECT"}}) {
        // an empty date shows the empty mask
        edit->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        // Qt shows this text only while the value equals the minimum, so 1 January 1900 00:00
        // stands for an empty date in these editors. Code that reads them back has to treat that
        // moment as no date.
        edit->setSpecialValueText(QStringLiteral("  .  .    "));
        const QDateTime m = moment(field);
        edit->setDateTime(m.isValid() ? m : edit->minimumDateTime());
    }
    // the rates, "0" for none
    for (auto [edit, field] : {std::pair{ui->DBEdit_COM_RATE1, "COM_RATE1"}, std::pair{ui->DBEdit_COM_RATE2, "COM_RATE2"},
                               std::pair{ui->DBEdit_COM_RATE3, "COM_RATE3"}}) {
        const QString rate = text(field);
        edit->setText(rate.isEmpty() ? QStringLiteral("0") : rate);
    }
    // Setting the text moves the cursor to the start and clears the undo history, so it is skipped
    // when nothing has changed.
    if (ui->Memo_prim->toPlainText() != text("PRIM_PROJECT_COMPANY"))
        ui->Memo_prim->setPlainText(text("PRIM_PROJECT_COMPANY"));
    auto user = [](ado::Query* q) {
        return q->active() && !q->isEmpty() ? q->fieldByName(QStringLiteral("F_NAME")).asString() : QString();
    };
    // Both names are taken from the opened user queries, and a project without such a user gets an
    // empty editor.
    m_responsibleEditor->setText(user(ADOQuery_MANAGER_VED));
    m_creatorEditor->setText(user(ADOQuery_MANAGER_CREATOR));
    // the VAT direction of the goods
    CheckBoxNdsDirection->setChecked(row && p->fieldByName(QStringLiteral("NDS_DIRECTION")).asBoolean());
    // the commission on the totals and rates shown (the totals are read by the goods list)
    ComputeCommission();
    m_filling = false;
}

// Returns the text currently chosen in the box, which after a user's change may differ from the
// status stored in the row.
QString Tfrm_Project::CurrentStatusName() const { return ui->ComboBox_status->currentText(); }

// --- close ---

void Tfrm_Project::done(int Result)
{
    // A call that arrives while or after the card is closing goes straight to the base class, so
    // the questions and the storing happen once.
    if (m_closed) {
        QDialog::done(Result);
        return;
    }
    if (DesignMode) {
        if (!ConfirmCardFormClose(*this, ui->ConfigButton))
            return;
    } else if (!FormCloseQuery()) {
        return;
    }
    // Set before FormClose, so a repeated call from inside the closing does not start it again.
    m_closed = true;
    FormClose();
    QDialog::done(Result);
}

// Returns false when the card must stay open. The lists are stored first and without asking, so
// their changes remain saved even if the user then answers No about the main tab.
bool Tfrm_Project::FormCloseQuery()
{
    // 2. the tabs' pending changes saved without a question
    if (!StorePendingLists())
        return false;
    // the custom fields' unposted edit
    quietly([this] {
        // The custom fields are posted without a question as well, and only if there is something
        // to post.
        if (IsDataSetModified(ADOQuery_ADD_FIELD))
            ADOQuery_ADD_FIELD->post();
    });
    // the main tab asks; a failed save keeps the card open with the row in edit
    if (ui->ToolButton1_SAVE->isEnabled()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?"))) {
            if (!SaveProjectRow())
                return false;
        } else {
            // Cancelling before the close ends the row's edit state and, through AfterCancel, also
            // disables the save button.
            quietly([this] { ADOQueryProject->cancel(); });
        }
    }
    return true;
}

// Runs once, after the closing has been accepted. The global pointer is cleared before the
// caller's list is reopened, so anything that reacts to the reopening no longer finds this card.
void Tfrm_Project::FormClose()
{
    // The dialog object may live on after it is closed, and the timer would go on flipping a
    // hidden icon.
    TimerBell->stop();
    // other windows reach the card only while it is open
    if (frm_Project == this)
        frm_Project = nullptr;
    // 3. the caller's list shows what was saved
    if (ProjectChanged && CallerDataSet && CallerDataSet->active())
        quietly([this] { DataModule1->ReopenAndLocate(ProjectId, CallerDataSet, ProjectKey); });
    // In design mode no data was loaded and the arrangement is not the user's own, so neither list
    // layouts nor sizes are stored.
    if (!DesignMode) {
        StoreCardListLayouts();
        StoreTaskPanelWidth();
    }
    if (!DesignMode)
        quietly([this] {
            reg::Registry r(reg::Root::CurrentUser);
            // Unlike in FormShow, the key is created if it is missing, so the first close on a new
            // machine already stores a size.
            if (r.openKey(FormsRegistryKey, true)) {
                r.writeInteger(QStringLiteral("process_width"), width());
                r.writeInteger(QStringLiteral("process_height"), height());
            }
        });
    // Called in both modes, so the configurator does not stay open without its card.
    HideFormConfigurator();
}
