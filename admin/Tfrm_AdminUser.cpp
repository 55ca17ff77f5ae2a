/*
 * Edits the rights of one user group as check boxes over two database rows: one for the module
 * selected in the list, one for the rights that belong to no module. GroupId must be set before
 * the window is shown, because showing it checks the session's rights and opens the queries for
 * that group. A clicked box puts its row into edit state and writes the flag there; nothing
 * reaches the database until SaveRights posts. The save button is lit while either row is being
 * edited, and ModuleChange and done read it to decide whether to ask about unsaved changes.
 */
#include "Tfrm_AdminUser.h"
#include "ErrorText.h"
#include "RightsAdministration.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_AdminUser.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

Tfrm_AdminUser* frm_AdminUser = nullptr;

namespace {

const QString SaveFailed = QStringLiteral("Ошибка  сохранения: ");   // two blanks

// the flag columns of each row, in the order the editor shows them
const char* const ModuleColumns[] = {
    "ALL_READ", "ALL_EDIT", "BLOCK_ADD_BUTTON", "ONLY_USER_READ", "ONLY_USER_EDIT", "ONLY_KURATOR_READ",
    "ONLY_KURATOR_EDIT", "TIP_COMPANY_READ", "TIP_COMPANY_EDIT", "GROUPS_READ", "GROUPS_EDIT", "EXECUTER_READ",
    "EXECUTER_EDIT", "CREATOR_READ", "CREATOR_EDIT", "USE_CREATE_FIELDS", "EXPORT_DATA_OTHER_FORMAT",
    "BLOCK_MERGE_BUTTON", "SEND_TRASH", "USE_TRASH"};
// A name here or in ModuleColumns serves twice: as the column of the rights row and, behind
// "cxDBCheckBox", as the object name of its box. USE_RUN_SQL is thus edited by
// cxDBCheckBoxUSE_RUN_SQL, and a new name needs a box in the form.
const char* const OtherColumns[] = {
    "USE_RUN_ADMIN_FIELDS", "USE_RUN_ADMIN_SPR", "USE_RUN_SQL", "USE_IMPORT_FROM_EXCEL", "USE_ADMIN_VOIP",
    "REPORT_ALL", "REPORT_SAVE", "OLAP_DISABLED", "OLAP_ALL", "OLAP_SAVE", "USE_SPR", "USE_CREATE_SPR",
    "USE_ADMIN_USERS_LIST", "USE_ADMIN_TOVAR_LIST", "KPI_VIEW", "KPI_EDIT", "NOT_SHOW_PRIMECOST"};

// A closed dataset counts as having no row, so this can be asked before anything was opened.
bool HasRow(const ado::DataSet* Row) { return Row->active() && !Row->isEmpty(); }

bool Editing(const ado::DataSet* Row) { return Row->active() && Row->state() != ado::DataSetState::Browse; }

// a flag column holds 'True' or 'False'; the KPI columns are booleans
bool FlagOf(ado::DataSet* Row, const QString& Column)
{
    // The type comes from the open dataset and not from a list of names, and SetFlag makes the
    // same test, so a flag is written in the form in which it is read.
    const ado::Field field = Row->fieldByName(Column);
    if (Row->fieldDefs()[size_t(field.index())].type == QMetaType::Bool)
        return field.asBoolean();
    return TDataModule1::IsTrueFlag(field);
}

void SetFlag(ado::DataSet* Row, const QString& Column, bool On)
{
    ado::Field field = Row->fieldByName(Column);
    if (Row->fieldDefs()[size_t(field.index())].type == QMetaType::Bool)
        field.setValue(On);
    else
        field.setValue(On ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace

Tfrm_AdminUser::Tfrm_AdminUser(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AdminUser>())
{
    ui->setupUi(this);
    // Without DataModule1 the queries are still created, only with no connection.
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    auto query = [this, connection](const char* name, const QString& sql) {
        auto* q = new ado::Query(connection, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        return q;
    };
    ADOQuery_GROUP = query("ADOQuery_GROUP", QStringLiteral(
        "SELECT ID_GROUP, DISCRIPT_GROUP1, DISCRIPT_GROUP2, ID_GROUP_COMPANY, ID_TIP FROM GROUPS WHERE ID_GROUP = :ID_GROUP"));
    ADOQuery_GROUP->setReadOnly(true);
    // the modules offered, in the order the server keeps them
    ADOQuery_MODULES = query("ADOQuery_MODULES", QStringLiteral(
        "SELECT ID, ID_MODULE, MODULE_NAME FROM SITTINGS_LIST_MODULE WHERE USE_ADD_SETINGS = 'True' "
        "AND ID_MODULE IN (1, 2, 3, 4, 5, 13, 20) ORDER BY ID"));
    ADOQuery_MODULES->setReadOnly(true);
    ADOQuery_MODULE_RIGHTS = query("ADOQuery_MODULE_RIGHTS", QStringLiteral(
        "SELECT * FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_MODULE = :ID_MODULE AND ID_GROUP = :ID_GROUP"));
    ADOQuery_MODULE_RIGHTS->setUpdateTable(QStringLiteral("SETTINGS_ADMIN_USER_MODULE"));
    // Both columns are needed to name one row: a group has a row for each module, and a module one
    // for each group.
    ADOQuery_MODULE_RIGHTS->setKeyFields({QStringLiteral("ID_GROUP"), QStringLiteral("ID_MODULE")});
    ADOQuery_OTHER_RIGHTS = query("ADOQuery_OTHER_RIGHTS", QStringLiteral(
        "SELECT * FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = :ID_GROUP"));
    ADOQuery_OTHER_RIGHTS->setUpdateTable(QStringLiteral("SETTINGS_ADMIN_USER_OTHER"));
    ADOQuery_OTHER_RIGHTS->setKeyFields({QStringLiteral("ID_GROUP")});
    // Both rows share these handlers. A post or cancel of one row puts the button out only if the
    // other is not being edited. RightsChanged is set by a post alone, so cancelled edits do not
    // bring up the notice at closing.
    for (ado::Query* row : {ADOQuery_MODULE_RIGHTS, ADOQuery_OTHER_RIGHTS}) {
        row->AfterEdit = [this](ado::DataSet&) { UpdateSaveButton(); };
        row->AfterPost = [this](ado::DataSet&) {
            RightsChanged = true;
            UpdateSaveButton();
        };
        row->AfterCancel = [this](ado::DataSet&) { UpdateSaveButton(); };
    }

    for (const char* column : ModuleColumns) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("cxDBCheckBox") + QLatin1String(column));
        // Q_ASSERT vanishes from release builds, so a column name without its box shows up only in
        // a debug build.
        Q_ASSERT(box);
        ModuleBoxes.insert(QLatin1String(column), box);
        // clicked is emitted for the user's action but not by setChecked, so ShowRows can fill the
        // boxes without starting an edit. The captured column pointer refers to a string literal
        // and stays valid.
        connect(box, &QCheckBox::clicked, this,
                [this, column](bool on) { BoxClicked(ADOQuery_MODULE_RIGHTS, QLatin1String(column), on); });
    }
    for (const char* column : OtherColumns) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("cxDBCheckBox") + QLatin1String(column));
        Q_ASSERT(box);
        OtherBoxes.insert(QLatin1String(column), box);
        connect(box, &QCheckBox::clicked, this,
                [this, column](bool on) { BoxClicked(ADOQuery_OTHER_RIGHTS, QLatin1String(column), on); });
    }

    QTableView* modules = ui->cxGrid1DBTableView1;
    m_modulesSource = new ado::DataSource(ADOQuery_MODULES, this);
    m_modulesSource->attach(modules);
    modules->verticalHeader()->hide();
    modules->horizontalHeader()->hide();
    modules->horizontalHeader()->setStretchLastSection(true);
    // The view's columns are known only once the query is open, so all but the module's name are
    // hidden after each opening.
    ADOQuery_MODULES->AfterOpen = [modules](ado::DataSet& list) {
        for (int column = 0; column < list.fieldCount(); ++column)
            modules->setColumnHidden(column, column != list.fieldIndex(QStringLiteral("MODULE_NAME")));
    };
    // The dataset's cursor drives the window: selecting a module in the list moves it, and
    // ModuleChange then loads that module's row.
    ADOQuery_MODULES->AfterScroll = [this](ado::DataSet&) { ModuleChange(); };

    using L = Tfrm_SelectValueAdminUser::TAllowedList;
    connect(ui->cxButtonSelectGroups, &QPushButton::clicked, this, [this] { OpenValueChooser(L::Departments); });
    connect(ui->cxButtonSelectTip, &QPushButton::clicked, this, [this] { OpenValueChooser(L::CompanyKinds); });
    connect(ui->cxButtonSelectReports, &QPushButton::clicked, this, [this] { OpenValueChooser(L::Reports); });
    connect(ui->cxButtonSelectOlap, &QPushButton::clicked, this, [this] { OpenValueChooser(L::OlapReports); });
    connect(ui->cxButton1, &QPushButton::clicked, this, &Tfrm_AdminUser::cxButton1Click);
    connect(ui->cxButton2, &QPushButton::clicked, this, &QDialog::close);
    // No dataset is open yet, so this leaves the boxes unchecked and disabled and the save button
    // off.
    ShowRows();
}

Tfrm_AdminUser::~Tfrm_AdminUser()
{
    if (frm_AdminUser == this)
        frm_AdminUser = nullptr;
}

bool Tfrm_AdminUser::HasModuleRow() const { return HasRow(ADOQuery_MODULE_RIGHTS); }
bool Tfrm_AdminUser::HasOtherRow() const { return HasRow(ADOQuery_OTHER_RIGHTS); }

void Tfrm_AdminUser::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Runs at each show event, so the group that GroupId names at that moment is loaded afresh.
    FormShow();
}

void Tfrm_AdminUser::FormShow()
{
    // whatever opened the editor, it serves only an administrator of users as the
    // database holds the rights now
    m_refused = !admin::SessionAdministersUsers();
    if (m_refused) {
        DataModule1->ShowInfoMessage(admin::RefusedWindowText());
        // The zero timer puts the rejection off until control is back in the event loop, so the
        // dialog is not closed from inside its own show event. m_refused makes done skip its
        // questions.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    try {
        ADOQuery_GROUP->close();
        ADOQuery_GROUP->paramByName(QStringLiteral("ID_GROUP")).setValue(GroupId);
        ADOQuery_GROUP->open();
        if (HasRow(ADOQuery_GROUP))
            setWindowTitle(QStringLiteral("Настройка прав доступа группы пользователей [")
                           + ADOQuery_GROUP->fieldByName(QStringLiteral("DISCRIPT_GROUP1")).asString()
                           + QStringLiteral("]"));
        ADOQuery_OTHER_RIGHTS->close();
        ADOQuery_OTHER_RIGHTS->paramByName(QStringLiteral("ID_GROUP")).setValue(GroupId);
        ADOQuery_OTHER_RIGHTS->open();
        OpenModuleRow(1);
        // Forgets the module shown before. If the window last stood on module 1 and the list
        // starts with module 1 again, ModuleChange would otherwise take it for the same module and
        // return without reading its row.
        m_moduleId = 0;
        // standing on the first module shows its row
        ADOQuery_MODULES->close();
        ADOQuery_MODULES->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Also runs after a failure: boxes whose dataset did not open are then unchecked and disabled.
    ShowRows();
}

void Tfrm_AdminUser::OpenModuleRow(int ModuleId)
{
    // Replaces the current row, so an edit still pending in it would be lost; ModuleChange saves
    // or cancels first. Errors are left to the callers, which show them.
    ADOQuery_MODULE_RIGHTS->close();
    ADOQuery_MODULE_RIGHTS->paramByName(QStringLiteral("ID_MODULE")).setValue(ModuleId);
    ADOQuery_MODULE_RIGHTS->paramByName(QStringLiteral("ID_GROUP")).setValue(GroupId);
    ADOQuery_MODULE_RIGHTS->open();
}

void Tfrm_AdminUser::ModuleChange()
{
    // m_switching stops the call that the locate below causes by moving the cursor back. The
    // comparison further down ignores cursor moves that end on the module already shown.
    if (m_switching || !HasRow(ADOQuery_MODULES))
        return;
    const int moduleId = ADOQuery_MODULES->fieldByName(QStringLiteral("ID_MODULE")).asInteger();
    if (moduleId == m_moduleId)
        return;
    // The button stands for both rows, so the answer also saves or drops pending edits of the
    // general rights, though these do not change with the module.
    if (ui->cxButton1->isEnabled()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить сделанные изменения?"))) {
            if (!SaveRights()) {
                // the edits stay with the module they were made for
                m_switching = true;
                // If module 2 is shown, module 5 is clicked and the save fails, the list goes back
                // to 2. m_moduleId was not changed yet and the rights row was not reopened, so
                // list, boxes and row still agree.
                ADOQuery_MODULES->locate(QStringLiteral("ID_MODULE"), m_moduleId);
                m_switching = false;
                return;
            }
        } else {
            CancelRights();
        }
    }
    // Set only after the pending edits are settled, because going back and the redraw in
    // CancelRights both need the old number.
    m_moduleId = moduleId;
    m_moduleName = ADOQuery_MODULES->fieldByName(QStringLiteral("MODULE_NAME")).asString();
    try {
        OpenModuleRow(moduleId);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    ShowRows();
}

// Redraws everything from the datasets and keeps no state of its own, so it can follow any load,
// cancel or failure.
void Tfrm_AdminUser::ShowRows()
{
    const int m = m_moduleId;
    const bool moduleRow = HasRow(ADOQuery_MODULE_RIGHTS);
    const bool otherRow = HasRow(ADOQuery_OTHER_RIGHTS);
    // These three decide which groups of boxes make sense for the module. For 13, creator is true
    // and the others false: the CREATOR_ boxes can be edited, the EXECUTER_ ones and those for
    // fields, export and trash cannot. For 1 only administration is true.
    const bool creator = m == 2 || m == 3 || m == 4 || m == 5 || m == 6 || m == 13 || m == 20;
    const bool executer = m == 2 || m == 3 || m == 4 || m == 5 || m == 6 || m == 20;
    const bool administration = m != 13;

    ui->GroupBoxModule->setTitle(m_moduleId ? QStringLiteral("Права доступа к модулю [") + m_moduleName + QStringLiteral("]")
                                            : QStringLiteral("Права доступа к модулю"));
    // value returns null for an unknown key and the result is used untested, so this name must
    // stay in ModuleColumns.
    ModuleBoxes.value(QStringLiteral("BLOCK_MERGE_BUTTON"))->setVisible(m == 1);
    if (!creator)
        ui->cxLabelCreator->setText(QStringLiteral("Добавляемые позиции в список "));
    else if (m == 13)
        ui->cxLabelCreator->setText(QStringLiteral("Только свои перенесенные письма"));
    else
        ui->cxLabelCreator->setText(QStringLiteral("Добавляемые позиции в список [") + m_moduleName + QStringLiteral("]"));
    ui->cxLabelExecuter->setText(executer ? QStringLiteral("Является ответственным, исполнителем за [") + m_moduleName
                                                + QStringLiteral("]")
                                          : QStringLiteral("Является ответственным, исполнителем"));
    ui->cxLabelAdmin->setEnabled(administration);

    for (auto it = ModuleBoxes.cbegin(); it != ModuleBoxes.cend(); ++it) {
        const QString& column = it.key();
        bool allowed = true;
        // The prefix covers the _READ and the _EDIT column alike.
        if (column.startsWith(QLatin1String("CREATOR_")))
            allowed = creator;
        else if (column.startsWith(QLatin1String("EXECUTER_")))
            allowed = executer;
        else if (column == QLatin1String("USE_CREATE_FIELDS") || column == QLatin1String("EXPORT_DATA_OTHER_FORMAT")
                 || column == QLatin1String("SEND_TRASH") || column == QLatin1String("USE_TRASH"))
            allowed = administration;
        // a column an older database lacks reads as not granted and is not edited
        const bool held = moduleRow && ADOQuery_MODULE_RIGHTS->fieldIndex(column) >= 0;
        QCheckBox* box = it.value();
        // A right the module does not offer still shows its stored value; only the box is
        // disabled.
        box->setChecked(held && FlagOf(ADOQuery_MODULE_RIGHTS, column));
        box->setEnabled(held && allowed);
    }
    for (auto it = OtherBoxes.cbegin(); it != OtherBoxes.cend(); ++it) {
        // The general rights do not depend on the module, so a box is enabled whenever the row has
        // its column.
        const bool held = otherRow && ADOQuery_OTHER_RIGHTS->fieldIndex(it.key()) >= 0;
        it.value()->setChecked(held && FlagOf(ADOQuery_OTHER_RIGHTS, it.key()));
        it.value()->setEnabled(held);
    }
    // a group whose rows are missing shows no boxes that could not be saved
    ui->LabelModuleRowMissing->setText(QStringLiteral("У группы нет строки прав этого модуля: права модуля "
                                                      "не сохраняются и не изменяются."));
    // No message while no module is selected; the one for the general row likewise waits until its
    // query is open, so an unloaded window does not claim that rows are missing.
    ui->LabelModuleRowMissing->setVisible(m_moduleId && !moduleRow);
    ui->LabelOtherRowMissing->setText(QStringLiteral("У группы нет строки общих прав: эти права не "
                                                     "сохраняются и не изменяются."));
    ui->LabelOtherRowMissing->setVisible(ADOQuery_OTHER_RIGHTS->active() && !otherRow);
    UpdateSaveButton();
}

void Tfrm_AdminUser::UpdateSaveButton()
{
    // Derived from the dataset states each time rather than switched on and off, so it stays right
    // when only one of the two rows was saved.
    ui->cxButton1->setEnabled(Editing(ADOQuery_MODULE_RIGHTS) || Editing(ADOQuery_OTHER_RIGHTS));
}

void Tfrm_AdminUser::BoxClicked(ado::DataSet* Row, const QString& Column, bool Checked)
{
    if (!HasRow(Row))
        return;
    try {
        // The first click starts the edit, later ones add to it, and all are posted together.
        // Ticking a box and clearing it again still leaves the row in edit, so the save button
        // stays lit.
        if (Row->state() == ado::DataSetState::Browse)
            Row->edit();
        SetFlag(Row, Column, Checked);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateSaveButton();
}

bool Tfrm_AdminUser::SaveRights()
{
    bool saved = true;
    // The rows are posted one after the other, the module's first. If the general row is refused,
    // the module's is already saved; if the module's is refused, the general one is not tried and
    // stays in edit.
    for (ado::Query* row : {ADOQuery_MODULE_RIGHTS, ADOQuery_OTHER_RIGHTS}) {
        if (!Editing(row))
            continue;
        try {
            row->post();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(SaveFailed + ExceptionText(e));
            saved = false;
            break;
        }
    }
    UpdateSaveButton();
    return saved;
}

void Tfrm_AdminUser::CancelRights()
{
    for (ado::Query* row : {ADOQuery_MODULE_RIGHTS, ADOQuery_OTHER_RIGHTS})
        if (Editing(row))
            row->cancel();
    // The boxes still show what was clicked, so they are filled again from the restored rows.
    ShowRows();
}

// The result is not needed: SaveRights has already shown the error, and the button stays lit for
// what was not saved.
void Tfrm_AdminUser::cxButton1Click() { SaveRights(); }

void Tfrm_AdminUser::OpenValueChooser(Tfrm_SelectValueAdminUser::TAllowedList List)
{
    try {
        TModalWindow chooser(QStringLiteral("Tfrm_SelectValueAdminUser"), true);
        // The window exists before ShowModal, which leaves room to set its list and group first. A
        // window of another class gives null and ends in the message below.
        auto* window = qobject_cast<Tfrm_SelectValueAdminUser*>(chooser.Window());
        if (!window)
            throw TWindowError(QStringLiteral("Tfrm_SelectValueAdminUser: окно другого вида."));
        window->UseList(List);
        window->GroupId = GroupId;
        chooser.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// Closing asks about pending edits, then tells that saved rights apply at the next
// log-in; the window always closes.
void Tfrm_AdminUser::done(int Result)
{
    // A refused window loaded nothing to ask about, and one that is not visible closes without
    // questions.
    if (!m_refused && isVisible()) {
        if (ui->cxButton1->isEnabled()) {
            if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?")))
                SaveRights();
            else
                CancelRights();
        }
        // Looks at the whole time the window was open: rights saved earlier with the button, or
        // while changing modules, bring up the notice even if nothing is pending now.
        if (RightsChanged)
            DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ изменения прав доступа  [Группы] вступят в силу после "
                                                        "переподключения пользователя к базе данных."));
    }
    QDialog::done(Result);
}
