/*
 * Shows the user's form configurations with two dependent lists, the forms inside the selected one
 * and the users who may use it, and lets their names, layouts and access rights be changed. Moving
 * in the configuration list drives the rest: ADOQuery1AfterScroll reloads both lists, reads the
 * user's rights into UserIsAdmin and UserCanEdit, and ApplyRights turns these into enabled
 * controls. Names and rights stay as unposted edits, and the enabled state of their save buttons
 * marks them as pending. Closing runs FormCloseQuery and then FormClose, which posts what is still
 * pending.
 */
#include "Tfrm_FormConfigMaster.h"
#include "ErrorText.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_SaveConfig.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_FormConfigMaster.h"
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QtMath>

Tfrm_FormConfigMaster* frm_FormConfigMaster = nullptr;

namespace {

// LIST_FORM_CONFIG holds two kinds of rows: a configuration has ID_GROUP = -1, a layout has the ID
// of its configuration there. The join on the user's access row limits the list to configurations
// he may use and brings his own default mark along.
const QString ConfigsSql = QStringLiteral(
    "SELECT c.ID_CONFIG AS ID, c.ID_MANAGER AS AUTHOR, c.NAME_CONFIG, m.IS_DEFAULT\n"
    "FROM LIST_FORM_CONFIG c\n"
    "JOIN LIST_MANAGER_FORM_CONFIG m ON m.ID_CONFIG = c.ID_CONFIG\n"
    "WHERE c.ID_GROUP = -1 AND m.ID_MANAGER = :ID_MANAGER");
// the typed text matched literally, as a parameter
const QString FindCondition = QStringLiteral("\n  AND strpos(lower(c.NAME_CONFIG::text), lower(:FIND)) > 0");
// Kept apart from ConfigsSql so that FindCondition can be put between the WHERE clause and the
// ordering.
const QString ConfigsOrder = QStringLiteral("\nORDER BY c.ID_CONFIG");

// ID_CONFIG here is the key of the layout row, not of the configuration, which is matched through
// ID_GROUP. The left join keeps a layout listed when its author is not found in MANAGERS.
const QString FormsSql = QStringLiteral(
    "SELECT f.ID_FORM, f.ID_CONFIG, e.DESCRIPTION_FORM, f.TEXT_CONFIG,\n"
    "       dbo.CONFIG_EXISTS(f.ID_FORM, :ID_CONFIG) AS CONFIG_EXISTS, m.MANAGER_NAME, f.DATE_CHANGED\n"
    "FROM LIST_FORM_CONFIG f\n"
    "JOIN LIST_FORMS_EDITABLE e ON e.ID_FORM_EDITABLE = f.ID_FORM\n"
    "LEFT JOIN MANAGERS m ON m.ID_MANAGER = f.ID_MANAGER\n"
    "WHERE f.ID_GROUP = :ID_GROUP AND f.ID_FORM NOT IN (12, 13)\n"
    "ORDER BY f.ID_FORM");

// Returns the given user's access row for the configuration, or nothing if he has none;
// ADOQuery1AfterScroll then leaves both rights off.
const QString ConfigParamsSql = QStringLiteral(
    "SELECT a.IS_EDITABLE, a.IS_ADMIN, a.IS_DEFAULT, c.NAME_CONFIG, c.ID_MANAGER AS AUTHOR, c.DATE_CHANGED\n"
    "FROM LIST_MANAGER_FORM_CONFIG a\n"
    "JOIN LIST_FORM_CONFIG c ON c.ID_CONFIG = a.ID_CONFIG\n"
    "WHERE a.ID_CONFIG = :ID_CONFIG AND a.ID_MANAGER = :ID_MANAGER");

// a.ID is selected because it is the key by which an edited access row is posted.
const QString UserAccessSql = QStringLiteral(
    "SELECT a.ID, a.ID_MANAGER, u.MANAGER_NAME, a.IS_EDITABLE, a.IS_ADMIN, a.IS_DEFAULT\n"
    "FROM LIST_MANAGER_FORM_CONFIG a\n"
    "LEFT JOIN MANAGERS u ON u.ID_MANAGER = a.ID_MANAGER\n"
    "WHERE a.ID_CONFIG = :ID_CONFIG\n"
    "ORDER BY u.MANAGER_NAME, a.ID");

const QString DefaultConfigSql = QStringLiteral(
    "SELECT ID_CONFIG FROM LIST_MANAGER_FORM_CONFIG WHERE ID_MANAGER = :ID_MANAGER AND IS_DEFAULT = 'True'");

// rows that hold a stored layout and the user's own access row
const QColor ConfiguredColor(192, 220, 192);

const QString NoName = QStringLiteral("Вы не ввели название конфигурации!");

// closes the query, sets its parameters and opens it again
void reopen(ado::Query& query, std::initializer_list<std::pair<QString, QVariant>> parameters)
{
    // New values reach the server only with a fresh open, so the query is closed first. An
    // exception from open goes to the caller and leaves the old rows gone.
    query.close();
    for (const auto& [name, value] : parameters)
        query.paramByName(name).setValue(value);
    query.open();
}

// Without the connection window there is no user; the queries are then asked for user 0.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

// The flags are compared as text: "True" in any letter case is true, while null, an empty value
// and anything else is false.
bool isTrue(const QVariant& value) { return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

// the mark of the user's default configuration
QPixmap starPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    const QPointF centre(size / 2.0, size / 2.0 + 0.5);
    const double outer = size / 2.0 - 0.5, inner = outer * 0.42;
    // Ten points, 36 degrees apart, beginning straight up; even ones lie on the outer radius and
    // odd ones on the inner. For size 14 the centre is (7, 7.5), the radii are 6.5 and 2.73, and
    // the first point is (7, 1).
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        i ? star.lineTo(point) : star.moveTo(point);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(176, 120, 0), 1));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(star);
    return picture;
}

// Columns are read-only unless the caller opens them afterwards. The object name is the view's
// name plus the field, for instance FormConfigDBTableViewNAME_CONFIG, unless the caller sets
// another.
grid::Column* addColumn(grid::TableView* view, const QString& field, const QString& caption, int width)
{
    grid::Column* column = view->addColumn(view->objectName() + field);
    column->setFieldName(field);
    column->setCaption(caption);
    column->setWidth(width);
    column->setReadOnly(true);
    return column;
}

grid::Column* addCheckColumn(grid::TableView* view, const QString& field, const QString& caption)
{
    grid::Column* column = addColumn(view, field, caption, 95);
    column->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    column->setAlignment(Qt::AlignCenter);
    return column;
}

// Climbs the parents, so a cell editor or the viewport counts as part of its table. An object that
// is not a widget ends the loop at once and gives false.
bool isInside(QObject* object, QWidget* area)
{
    for (auto* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget())
        if (w == area)
            return true;
    return false;
}

} // namespace

// Builds the queries, the three grids over them and the signal connections, but loads no data;
// that waits for the first showing. ApplyRights runs at the end while both rights are still off,
// so the window starts with the restricted controls disabled.
Tfrm_FormConfigMaster::Tfrm_FormConfigMaster(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_FormConfigMaster>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    // The dialog is the parent of each query and deletes it; the two ado::Command objects below
    // get no parent and are deleted in the destructor.
    auto query = [this, connection](const char* name, const QString& sql) {
        auto* q = new ado::Query(connection, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        return q;
    };
    ADOQuery1 = query("ADOQuery1", ConfigsSql + ConfigsOrder);
    // The select joins two tables, so the one that receives an edited name has to be given,
    // together with the key that finds its row.
    ADOQuery1->setUpdateTable(QStringLiteral("LIST_FORM_CONFIG"));
    ADOQuery1->setKeyFields({QStringLiteral("ID")});
    ADOQuery_SELECT_ALL_FORMS = query("ADOQuery_SELECT_ALL_FORMS", FormsSql);
    ADOQuery_SELECT_ALL_FORMS->setReadOnly(true);
    ADOQuery_SELECT_CONFIG_PARAMS = query("ADOQuery_SELECT_CONFIG_PARAMS", ConfigParamsSql);
    ADOQuery_SELECT_CONFIG_PARAMS->setReadOnly(true);
    ADOQuery_SELECT_USER_ACCESS = query("ADOQuery_SELECT_USER_ACCESS", UserAccessSql);
    ADOQuery_SELECT_USER_ACCESS->setUpdateTable(QStringLiteral("LIST_MANAGER_FORM_CONFIG"));
    ADOQuery_SELECT_USER_ACCESS->setKeyFields({QStringLiteral("ID")});
    ADOQuery_SELECT_DEFAULT_CONFIG = query("ADOQuery_SELECT_DEFAULT_CONFIG", DefaultConfigSql);
    ADOQuery_SELECT_DEFAULT_CONFIG->setReadOnly(true);
    ADOCommand_RESET_FORM_CONFIG = new ado::Command(connection);
    // The condition on ID_GROUP lets this touch layout rows only; given the ID of a configuration
    // itself, it changes nothing.
    ADOCommand_RESET_FORM_CONFIG->setCommandText(
        QStringLiteral("UPDATE LIST_FORM_CONFIG SET TEXT_CONFIG = NULL WHERE ID_CONFIG = :ID_CONFIG AND ID_GROUP <> -1"));
    ADOCommand_DEL_MANAGER_FORM_CONFIG = new ado::Command(connection);
    ADOCommand_DEL_MANAGER_FORM_CONFIG->setCommandText(
        QStringLiteral("DELETE FROM LIST_MANAGER_FORM_CONFIG WHERE ID_MANAGER = :ID_MANAGER AND ID_CONFIG = :ID_CONFIG"));
    ADOStoredProc_DEL_CONFIG_GLOBAL = new ado::StoredProc(connection, this);
    ADOStoredProc_DEL_CONFIG_GLOBAL->setObjectName(QStringLiteral("ADOStoredProc_DEL_CONFIG_GLOBAL"));
    ADOStoredProc_DEL_CONFIG_GLOBAL->setProcedureName(QStringLiteral("DELETE_CONFIG_GLOBAL"));

    // a name is never blank nor longer than the column
    ADOQuery1->BeforePost = [](ado::DataSet& d) {
        const QString name = d.fieldByName(QStringLiteral("NAME_CONFIG")).asString().trimmed();
        if (name.isEmpty())
            throw std::runtime_error(NoName.toStdString());
        // The limit counts characters without the spaces at both ends: 100 pass, 101 are refused.
        // Throwing here stops the post, and the message is shown by whoever asked for it.
        if (name.size() > 100)
            throw std::runtime_error(
                QStringLiteral("Название конфигурации не может быть длиннее 100 символов.").toStdString());
    };
    // The enabled state of this button doubles as the mark of an unposted name; eventFilter and
    // FormClose read it, so these three handlers have to keep it in step with the query.
    ADOQuery1->AfterEdit = [this](ado::DataSet&) { ui->dxBarButton1->setEnabled(true); };
    ADOQuery1->AfterPost = [this](ado::DataSet&) { ui->dxBarButton1->setEnabled(false); };
    ADOQuery1->AfterCancel = [this](ado::DataSet&) { ui->dxBarButton1->setEnabled(false); };
    // ReopenConfigs raises m_loading while it reopens and looks for the old row; without the test
    // both dependent lists would load for rows that are only passed on the way.
    ADOQuery1->AfterScroll = [this](ado::DataSet&) {
        if (!m_loading)
            ADOQuery1AfterScroll();
    };
    // The same pairing for the access list: the button is on while a row is being edited, and
    // FormClose takes it as the sign that something has to be posted.
    ADOQuery_SELECT_USER_ACCESS->AfterEdit = [this](ado::DataSet&) { ui->SaveUserButton->setEnabled(UserIsAdmin); };
    ADOQuery_SELECT_USER_ACCESS->AfterPost = [this](ado::DataSet&) { ui->SaveUserButton->setEnabled(false); };
    ADOQuery_SELECT_USER_ACCESS->AfterCancel = [this](ado::DataSet&) { ui->SaveUserButton->setEnabled(false); };

    // the configurations
    cxGridConfigs = new grid::Grid(ui->PanelConfigs);
    cxGridConfigs->setObjectName(QStringLiteral("cxGridConfigs"));
    ui->PanelConfigs->layout()->addWidget(cxGridConfigs);
    FormConfigDBTableView = cxGridConfigs->addView<grid::TableView>(QStringLiteral("FormConfigDBTableView"));
    grid::Column* star = addColumn(FormConfigDBTableView, QStringLiteral("IS_DEFAULT"), QString(), 26);
    star->setObjectName(QStringLiteral("StarColumn"));
    star->setAlternateCaption(QStringLiteral("По умолчанию"));
    star->setHint(QStringLiteral("По умолчанию"));
    star->setSizingAllowed(false);
    star->setFilteringAllowed(false);
    const QPixmap starImage = starPicture(14);
    star->OnCustomDraw = [this, starImage](grid::Column* column, grid::CellPaint& cell) {
        // StarColumnCustomDrawCell: the star on every configuration not marked 'False'
        cell.painter->fillRect(cell.bounds, cell.background);
        // Set before the early return, so a configuration marked 'False' counts as drawn too and
        // shows an empty cell, not the flag's text.
        cell.done = true;
        const QVariant value = FormConfigDBTableView->value(cell.record, column);
        if (value.toString().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return;
        const QRect r = cell.contentBounds;
        cell.painter->drawPixmap(r.center().x() - starImage.width() / 2, r.center().y() - starImage.height() / 2,
                                 starImage);
    };
    grid::Column* name = addColumn(FormConfigDBTableView, QStringLiteral("NAME_CONFIG"),
                                   QStringLiteral("Название конфигурации"), 250);
    // The only column of this list that can be edited; OnEditing below still refuses it to anyone
    // but an administrator of the configuration.
    name->setReadOnly(false);
    name->setFooterSummary(grid::SummaryKind::Count);
    FormConfigDBTableView->setColumnAutoWidth(true);
    FormConfigDBTableView->setFooter(true);
    FormConfigDBTableView->setEditing(true);
    FormConfigDBTableView->setEmptyText(QStringLiteral("<У Вас нет доступных конфигураций>"));
    FormConfigDBTableView->setDataSource(new ado::DataSource(ADOQuery1, this));
    // a typed name waits for "Сохранить" or Enter
    FormConfigDBTableView->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    FormConfigDBTableView->OnEditing = [this](grid::TableView*, grid::Column*, bool& allow) {
        // the name belongs to the administrators of the configuration
        allow = UserIsAdmin;
    };
    FormConfigDBTableView->setOwnEditErrorHandler([this](const QString& message) {
        DataModule1->ShowInfoMessage(message);
    });

    // the forms of the configuration
    cxGridConfigForms = new grid::Grid(ui->PanelForms);
    cxGridConfigForms->setObjectName(QStringLiteral("cxGridConfigForms"));
    ui->PanelForms->layout()->addWidget(cxGridConfigForms);
    cxGridConfigFormsDBTableView1 =
        cxGridConfigForms->addView<grid::TableView>(QStringLiteral("cxGridConfigFormsDBTableView1"));
    addColumn(cxGridConfigFormsDBTableView1, QStringLiteral("ID_FORM"), QStringLiteral("ID"), 40)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addColumn(cxGridConfigFormsDBTableView1, QStringLiteral("DESCRIPTION_FORM"), QStringLiteral("Название формы"), 190);
    addColumn(cxGridConfigFormsDBTableView1, QStringLiteral("MANAGER_NAME"), QStringLiteral("Автор"), 120);
    grid::Column* changed =
        addColumn(cxGridConfigFormsDBTableView1, QStringLiteral("DATE_CHANGED"), QStringLiteral("Дата измен."), 125);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    date.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    date.readOnly = true;
    changed->setEditor(date);
    cxGridConfigFormsDBTableView1->setColumnAutoWidth(true);
    cxGridConfigFormsDBTableView1->setEditing(false);
    cxGridConfigFormsDBTableView1->setEmptyText(QStringLiteral("<Конфигурация не содержит настроек форм>"));
    cxGridConfigFormsDBTableView1->setDataSource(new ado::DataSource(ADOQuery_SELECT_ALL_FORMS, this));
    cxGridConfigFormsDBTableView1->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& cell) {
        // cxGridConfigFormsDBTableView1CustomDrawCell
        const int index = ADOQuery_SELECT_ALL_FORMS->fieldIndex(QStringLiteral("CONFIG_EXISTS"));
        // The value is taken from the record being painted, not from the current one, or all rows
        // would get the colour of the selected row.
        if (index >= 0 && isTrue(ADOQuery_SELECT_ALL_FORMS->value(cell.record, index)))
            cell.background = ConfiguredColor;
    };
    connect(cxGridConfigFormsDBTableView1, &grid::TableView::cellDoubleClicked, this,
            &Tfrm_FormConfigMaster::EditFormButtonClick);

    // the users who have access
    cxGridUserAccess = new grid::Grid(ui->PanelUsers);
    cxGridUserAccess->setObjectName(QStringLiteral("cxGridUserAccess"));
    ui->PanelUsers->layout()->addWidget(cxGridUserAccess);
    cxGridUserAccessDBTableView1 =
        cxGridUserAccess->addView<grid::TableView>(QStringLiteral("cxGridUserAccessDBTableView1"));
    grid::Column* user =
        addColumn(cxGridUserAccessDBTableView1, QStringLiteral("MANAGER_NAME"), QStringLiteral("Пользователь"), 200);
    user->setFooterSummary(grid::SummaryKind::Count);
    addCheckColumn(cxGridUserAccessDBTableView1, QStringLiteral("IS_DEFAULT"), QStringLiteral("По умолчанию"))
        ->setObjectName(QStringLiteral("UserDefaultColumn"));
    grid::Column* editable =
        addCheckColumn(cxGridUserAccessDBTableView1, QStringLiteral("IS_EDITABLE"), QStringLiteral("Изменять"));
    editable->setObjectName(QStringLiteral("UserEditableColumn"));
    editable->setHint(QStringLiteral("Редактирование"));
    grid::Column* admin =
        addCheckColumn(cxGridUserAccessDBTableView1, QStringLiteral("IS_ADMIN"), QStringLiteral("Управлять"));
    admin->setObjectName(QStringLiteral("UserAdminColumn"));
    admin->setHint(QStringLiteral("Администрирование"));
    cxGridUserAccessDBTableView1->setColumnAutoWidth(true);
    cxGridUserAccessDBTableView1->setFooter(true);
    cxGridUserAccessDBTableView1->setEditing(true);
    cxGridUserAccessDBTableView1->setEmptyText(QStringLiteral("<У пользователей нет доступа к данной конфигурации>"));
    cxGridUserAccessDBTableView1->setDataSource(new ado::DataSource(ADOQuery_SELECT_USER_ACCESS, this));
    // The read-only flags set by ApplyRights hold for whole columns; whether this row may be
    // changed depends on whose row it is, which AccessEditing decides.
    cxGridUserAccessDBTableView1->OnEditing = [this](grid::TableView*, grid::Column* column, bool& allow) {
        AccessEditing(column, allow);
    };
    cxGridUserAccessDBTableView1->OnEditValuePosting = [](grid::TableView*, grid::Column* column, bool& post) {
        // the default is posted at once; the rights wait for "Сохранить", closing or the next post
        post = column && column->fieldName() == QLatin1String("IS_DEFAULT");
    };
    cxGridUserAccessDBTableView1->OnEditValueChanged = [this](grid::TableView*, grid::Column* column) {
        AccessValueChanged(column);
    };
    cxGridUserAccessDBTableView1->setOwnEditErrorHandler([this](const QString& message) {
        // the access list as the server has it
        DataModule1->ShowInfoMessage(message);
        // Put off to the next turn of the event loop, because this handler is called from within
        // the failed edit, and the reload closes the very query the grid is working on.
        QTimer::singleShot(0, this, [this] {
            try {
                // A row still in edit state would keep the refused value, so it is dropped before
                // the list is read again.
                if (ADOQuery_SELECT_USER_ACCESS->state() != ado::DataSetState::Browse)
                    ADOQuery_SELECT_USER_ACCESS->cancel();
                RefreshUserButtonClick();
            } catch (const std::exception&) {
            }
        });
    });
    cxGridUserAccessDBTableView1->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& cell) {
        // cxGridUserAccessDBTableView1CustomDrawCell: the current user's own row
        const int index = ADOQuery_SELECT_USER_ACCESS->fieldIndex(QStringLiteral("ID_MANAGER"));
        // Compares the user ID of the painted record with the signed-in user; a missing field
        // leaves the usual background.
        if (index >= 0 && ADOQuery_SELECT_USER_ACCESS->value(cell.record, index).toInt() == currentUserId())
            cell.background = ConfiguredColor;
    };

    // keys of the list, the forms and the access grid, also while a cell is edited
    qApp->installEventFilter(this);

    // Reacts to each change of the text, so the list is read again with every typed character, and
    // clearing the box brings the whole list back.
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_FormConfigMaster::ButtonEdit_findPropertiesChange);
    connect(ui->AddConfigButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::AddConfigButtonClick);
    connect(ui->dxBarButton1, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::dxBarButton1Click);
    connect(ui->RefreshConfigButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::RefreshConfigButtonClick);
    connect(ui->DelConfigButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::DelConfigButtonClick);
    connect(ui->EditFormButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::EditFormButtonClick);
    connect(ui->ResetFormButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::ResetFormButtonClick);
    connect(ui->RefreshFormButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::RefreshFormButtonClick);
    connect(ui->AddUserButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::AddUserButtonClick);
    connect(ui->SaveUserButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::SaveUserButtonClick);
    connect(ui->RefreshUserButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::RefreshUserButtonClick);
    connect(ui->DelUserButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::DelUserButtonClick);
    connect(ui->CloseButton, &QPushButton::clicked, this, &Tfrm_FormConfigMaster::CloseButtonClick);

    // the save-configuration dialog refreshes the list while the master is open
    NeighbourServices().RefreshFormConfigMaster = [this] { RefreshConfigButtonClick(); };
    ApplyRights();
    // The middle of the screen's free area minus the middle of the window gives the top left
    // corner: on a 1920 by 1040 area at the origin, an 800 by 600 window goes to about (560, 220).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The filter and the refresh hook both point into this window, so they are withdrawn before it
// goes; otherwise the next key press or saved configuration would call into a deleted object.
Tfrm_FormConfigMaster::~Tfrm_FormConfigMaster()
{
    qApp->removeEventFilter(this);
    NeighbourServices().RefreshFormConfigMaster = nullptr;
    delete ADOCommand_RESET_FORM_CONFIG;
    delete ADOCommand_DEL_MANAGER_FORM_CONFIG;
    if (frm_FormConfigMaster == this)
        frm_FormConfigMaster = nullptr;
}

// --- what the companions read ---

int Tfrm_FormConfigMaster::SelectedConfigId() const
{
    // Zero stands for "no configuration" and is returned for a closed or empty list; callers test
    // for it before they act.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return 0;
    return ADOQuery1->value(ADOQuery1->recNo(), ADOQuery1->fieldIndex(QStringLiteral("ID"))).toInt();
}

QString Tfrm_FormConfigMaster::SelectedConfigName() const
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return QString();
    return ADOQuery1->value(ADOQuery1->recNo(), ADOQuery1->fieldIndex(QStringLiteral("NAME_CONFIG"))).toString();
}

// The number of the form itself, which is the same in different configurations; to address the
// stored layout use SelectedLayoutRowId.
int Tfrm_FormConfigMaster::SelectedFormId() const
{
    ado::Query* forms = ADOQuery_SELECT_ALL_FORMS;
    if (!forms->active() || forms->isEmpty())
        return 0;
    return forms->value(forms->recNo(), forms->fieldIndex(QStringLiteral("ID_FORM"))).toInt();
}

// The key of the layout row of the selected form in the selected configuration.
// ResetFormButtonClick updates by it and RefreshFormButtonClick finds the row again with it.
int Tfrm_FormConfigMaster::SelectedLayoutRowId() const
{
    ado::Query* forms = ADOQuery_SELECT_ALL_FORMS;
    if (!forms->active() || forms->isEmpty())
        return 0;
    return forms->value(forms->recNo(), forms->fieldIndex(QStringLiteral("ID_CONFIG"))).toInt();
}

// --- showing and loading ---

void Tfrm_FormConfigMaster::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A window that is hidden and shown again gets further show events; only the first one loads,
    // so selection and unposted edits survive.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_FormConfigMaster::FormShow()
{
    try {
        OpenConfigs();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Done after a failed load too, so the keyboard starts in the list, where Insert adds a
    // configuration and Delete removes one.
    FormConfigDBTableView->tableWidget()->setFocus();
}

void Tfrm_FormConfigMaster::OpenConfigs()
{
    const QString text = ui->ButtonEdit_find->text();
    // A name typed but not saved is given up here; a query in edit state is brought back to
    // browsing before it is closed.
    if (ADOQuery1->active() && ADOQuery1->state() != ado::DataSetState::Browse)
        ADOQuery1->cancel();
    ADOQuery1->close();
    // The text decides the statement: with an empty box there is no :FIND in it, so that parameter
    // is set only when the condition has been added.
    ADOQuery1->setSql(ConfigsSql + (text.isEmpty() ? QString() : FindCondition) + ConfigsOrder);
    ADOQuery1->paramByName(QStringLiteral("ID_MANAGER")).setValue(currentUserId());
    if (!text.isEmpty())
        ADOQuery1->paramByName(QStringLiteral("FIND")).setValue(text);
    // opening moves to the first row, which loads it
    ADOQuery1->open();
}

// Brings everything below the configuration list in line with its current row. It runs on a move
// in the list and directly from ReopenConfigs. The order matters for failures: the rights are
// cleared before they are read, so an exception at that point leaves them off and not at the
// values of the previous configuration.
void Tfrm_FormConfigMaster::ADOQuery1AfterScroll()
{
    const int config = SelectedConfigId();
    try {
        // 1. the caption of the forms box
        ui->GroupBoxForms->setTitle(QStringLiteral("Настройки форм, входящих в конфигурацию [") + SelectedConfigName()
                                    + QStringLiteral("]"));
        // 2. the forms of the configuration
        reopen(*ADOQuery_SELECT_ALL_FORMS,
                             {{QStringLiteral("ID_CONFIG"), config}, {QStringLiteral("ID_GROUP"), config}});
        // 3. the user's own rights
        UserIsAdmin = UserCanEdit = false;
        reopen(*ADOQuery_SELECT_CONFIG_PARAMS,
                             {{QStringLiteral("ID_CONFIG"), config}, {QStringLiteral("ID_MANAGER"), currentUserId()}});
        // No row means the user has no access of his own to this configuration; both rights then
        // stay false.
        if (!ADOQuery_SELECT_CONFIG_PARAMS->isEmpty()) {
            UserIsAdmin = isTrue(ADOQuery_SELECT_CONFIG_PARAMS->fieldByName(QStringLiteral("IS_ADMIN")).value());
            UserCanEdit = isTrue(ADOQuery_SELECT_CONFIG_PARAMS->fieldByName(QStringLiteral("IS_EDITABLE")).value());
        }
        // 4. the access list
        if (ADOQuery_SELECT_USER_ACCESS->active() && ADOQuery_SELECT_USER_ACCESS->state() != ado::DataSetState::Browse)
            ADOQuery_SELECT_USER_ACCESS->cancel();
        // Parameterised by the configuration only, so it lists all users with access, the
        // signed-in one included.
        reopen(*ADOQuery_SELECT_USER_ACCESS, {{QStringLiteral("ID_CONFIG"), config}});
    } catch (const std::exception& e) {
        // 5-6 follow what could be read: no rights beyond it
        ApplyRights();
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    ApplyRights();
}

// Turns UserIsAdmin and UserCanEdit into the state of the controls. The two are independent:
// administration governs the configuration and its users, editing governs the layouts. Call it
// after either one changes.
void Tfrm_FormConfigMaster::ApplyRights()
{
    ui->DelConfigButton->setEnabled(UserIsAdmin);
    ui->AddUserButton->setEnabled(UserIsAdmin);
    ui->DelUserButton->setEnabled(UserIsAdmin);
    // Administration alone is not enough: the button also needs a row in edit state, since it
    // stands for unposted rights. The test on active comes first because the constructor calls
    // this before the query is opened.
    ui->SaveUserButton->setEnabled(UserIsAdmin && ADOQuery_SELECT_USER_ACCESS->active()
                                   && ADOQuery_SELECT_USER_ACCESS->state() == ado::DataSetState::Edit);
    // a user without administration sets his own default only
    for (const char* field : {"IS_EDITABLE", "IS_ADMIN"})
        cxGridUserAccessDBTableView1->columnByFieldName(QLatin1String(field))->setReadOnly(!UserIsAdmin);
    // Left open for everyone because each user may choose his own default; AccessEditing refuses
    // the rows of others.
    cxGridUserAccessDBTableView1->columnByFieldName(QStringLiteral("IS_DEFAULT"))->setReadOnly(false);
    // Without the right to edit, the form can still be opened for viewing, so the button changes
    // its caption and is not disabled.
    ui->EditFormButton->setText(UserCanEdit ? QStringLiteral("Настроить форму")
                                            : QStringLiteral("Можно только просмотреть"));
    ui->LabelAccessLimited->setVisible(!UserCanEdit);
    ui->ResetFormButton->setEnabled(UserCanEdit);
}

void Tfrm_FormConfigMaster::ButtonEdit_findPropertiesChange()
{
    try {
        OpenConfigs();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// --- the configuration list ---

void Tfrm_FormConfigMaster::AddConfigButtonClick()
{
    // The dialog lives on the stack for the length of exec, and the new configuration reaches this
    // list through the refresh hook set in the constructor.
    Tfrm_SaveConfig dialog(nullptr);
    frm_SaveConfig = &dialog;
    dialog.exec();
}

void Tfrm_FormConfigMaster::PostConfigName()
{
    // Posts only a row that is being edited, so it can be called when there is nothing to save.
    if (ADOQuery1->active() && ADOQuery1->state() == ado::DataSetState::Edit)
        ADOQuery1->post();
}

void Tfrm_FormConfigMaster::dxBarButton1Click()
{
    try {
        // The text may still sit in the open cell editor; it has to be handed to the row first, or
        // the post would save the old name.
        FormConfigDBTableView->postEditor();
        PostConfigName();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    // the forms box shows the new name
    ui->GroupBoxForms->setTitle(QStringLiteral("Настройки форм, входящих в конфигурацию [") + SelectedConfigName()
                                + QStringLiteral("]"));
}

// Reads the configuration list again and returns to the row that was selected, giving up an
// unposted name. With Reload the dependent lists follow once at the end; without it only this list
// is refreshed, which suits callers that changed nothing in the forms or rights.
void Tfrm_FormConfigMaster::ReopenConfigs(bool Reload)
{
    if (ADOQuery1->active() && ADOQuery1->state() != ado::DataSetState::Browse)
        ADOQuery1->cancel();
    // Taken before the close, after which there is no current row to ask.
    const int kept = SelectedConfigId();
    m_loading = true;
    try {
        if (!ADOQuery1->active())
            OpenConfigs();
        else {
            // Closing and opening keeps the statement and its parameters, and with them the
            // current search; OpenConfigs is needed only when the query has not been opened yet.
            ADOQuery1->close();
            ADOQuery1->open();
        }
        if (kept != 0)
            ADOQuery1->locate(QStringLiteral("ID"), kept);
    } catch (...) {
        // Were the flag left set after a failure, moving in the list would no longer load the
        // forms and rights.
        m_loading = false;
        throw;
    }
    m_loading = false;
    // The scroll handler was silenced during the reopening, so it is called by hand for the row
    // finally reached.
    if (Reload)
        ADOQuery1AfterScroll();
}

void Tfrm_FormConfigMaster::RefreshConfigButtonClick()
{
    try {
        ReopenConfigs(true);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_FormConfigMaster::DelConfigButtonClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    // The Delete key in the list comes here without passing through the button, so its disabled
    // state protects nothing and the right is tested again.
    if (!UserIsAdmin) {
        DataModule1->ShowPlainMessage(QStringLiteral("Вы не имеете прав администратора для удаления конфигурации!"));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral(
            "К данной конфигурации могут иметь доступ другие пользователи. При удалении конфигурация будет удалена у "
            "всех пользователей, имеющих к ней общий доступ. Вы действительно хотите удалить конфигурацию?")))
        return;
    try {
        // Deletion is left to the stored procedure, which gets nothing but the configuration's ID.
        // After an error the code goes on to the refresh, so the lists show the state on the
        // server either way.
        ADOStoredProc_DEL_CONFIG_GLOBAL->paramByName(QStringLiteral("ID_CONFIG")).setValue(SelectedConfigId());
        ADOStoredProc_DEL_CONFIG_GLOBAL->execProc();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // the three lists as the server has them
    RefreshConfigButtonClick();
}

// --- the forms ---

void Tfrm_FormConfigMaster::EditFormButtonClick()
{
    ado::Query* forms = ADOQuery_SELECT_ALL_FORMS;
    if (!forms->active() || forms->isEmpty())
        return;
    try {
        // A layout that was never saved or was reset is null and becomes an empty byte array. It
        // is handed over together with CONFIG_EXISTS and the right to edit, so the opened form
        // learns whether it may be changed.
        const QByteArray stream = forms->fieldByName(QStringLiteral("TEXT_CONFIG")).value().toByteArray();
        const QString exists = forms->fieldByName(QStringLiteral("CONFIG_EXISTS")).asString();
        const int form = forms->fieldByName(QStringLiteral("ID_FORM")).asInteger();
        DataModule1->OpenFormInDesignMode(form, stream, UserCanEdit, exists);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке открыть форму в режиме редактирования!\n")
                                     + ExceptionText(e));
    }
}

void Tfrm_FormConfigMaster::ResetFormButtonClick()
{
    const int row = SelectedLayoutRowId();
    // Zero means that no form is selected; the right is tested here as well, not only through the
    // button.
    if (!UserCanEdit || row == 0)
        return;
    try {
        ADOCommand_RESET_FORM_CONFIG->paramByName(QStringLiteral("ID_CONFIG")).setValue(row);
        // Only TEXT_CONFIG is emptied; the row stays, so the form remains in the configuration's
        // list without a stored layout.
        ADOCommand_RESET_FORM_CONFIG->execute();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    RefreshFormButtonClick();
}

void Tfrm_FormConfigMaster::RefreshFormButtonClick()
{
    // Both IDs are read before the reopening. The configuration goes into two parameters: ID_GROUP
    // selects its layout rows, ID_CONFIG feeds the CONFIG_EXISTS check that colours them.
    const int kept = SelectedLayoutRowId();
    const int config = SelectedConfigId();
    try {
        reopen(*ADOQuery_SELECT_ALL_FORMS,
                             {{QStringLiteral("ID_CONFIG"), config}, {QStringLiteral("ID_GROUP"), config}});
        if (kept != 0)
            ADOQuery_SELECT_ALL_FORMS->locate(QStringLiteral("ID_CONFIG"), kept);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// --- the access list ---

void Tfrm_FormConfigMaster::AddUserButtonClick()
{
    const int config = SelectedConfigId();
    // A new access row needs a configuration to belong to, so an empty list stops here just like a
    // missing right.
    if (!UserIsAdmin || config == 0)
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_SelectUserFormConfig"), true);
        // The selection window gets its configuration before it is shown; ShowModal returns once
        // it is closed.
        dialog.Set("ConfigId", config);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна Tfrm_SelectUserFormConfig: ") + ExceptionText(e));
    }
}

void Tfrm_FormConfigMaster::PostAccessRow()
{
    // Same order as with the name: first the open editor gives its value to the row, then the row
    // is posted if it is being edited.
    cxGridUserAccessDBTableView1->postEditor();
    if (ADOQuery_SELECT_USER_ACCESS->active() && ADOQuery_SELECT_USER_ACCESS->state() == ado::DataSetState::Edit)
        ADOQuery_SELECT_USER_ACCESS->post();
}

// The message comes first because the reload discards the failed edit. The access list is read
// again through its own refresh, any other list through ReopenConfigs without its dependents.
void Tfrm_FormConfigMaster::ShowFailureAndReload(const std::exception& Error, ado::Query* List)
{
    DataModule1->ShowInfoMessage(ExceptionText(Error));
    try {
        if (List->active() && List->state() != ado::DataSetState::Browse)
            List->cancel();
        if (List == ADOQuery_SELECT_USER_ACCESS)
            RefreshUserButtonClick();
        else
            ReopenConfigs(false);
    } catch (const std::exception&) {
    }
}

void Tfrm_FormConfigMaster::SaveUserButtonClick()
{
    try {
        PostAccessRow();
    } catch (const std::exception& e) {
        ShowFailureAndReload(e, ADOQuery_SELECT_USER_ACCESS);
    }
}

void Tfrm_FormConfigMaster::RefreshUserButtonClick()
{
    ado::Query* access = ADOQuery_SELECT_USER_ACCESS;
    try {
        if (access->active() && access->state() != ado::DataSetState::Browse)
            access->cancel();
        int kept = 0;
        // The user's ID is remembered, not the position, since the reopened list may have gained
        // or lost rows. Zero means there was nothing to return to.
        if (access->active() && !access->isEmpty())
            kept = access->fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
        reopen(*access, {{QStringLiteral("ID_CONFIG"), SelectedConfigId()}});
        if (kept != 0)
            access->locate(QStringLiteral("ID_MANAGER"), kept);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

QString Tfrm_FormConfigMaster::CurrentAccessValue(const char* Field) const
{
    ado::Query* access = ADOQuery_SELECT_USER_ACCESS;
    if (!access->active() || access->isEmpty())
        return QString();
    // Read at the current record as text, so one method serves IDs, names and flags; a closed or
    // empty list and a null both give an empty string.
    return access->value(access->recNo(), access->fieldIndex(QLatin1String(Field))).toString();
}

// The user who created the selected configuration, or 0 without a selection. AccessEditing and
// DelUserButtonClick use it to protect the creator's access.
int Tfrm_FormConfigMaster::ConfigAuthor() const
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return 0;
    return ADOQuery1->value(ADOQuery1->recNo(), ADOQuery1->fieldIndex(QStringLiteral("AUTHOR"))).toInt();
}

// Decides whether a cell may be edited from three users: the row's, the signed-in one and the
// creator. Allow is only ever set to false, so a case not refused keeps the grid's own answer.
// With creator 5 and administrator 7 signed in, the rights in row 5 and in row 7 are refused and
// those in row 9 may be changed; creator 5 cannot change his own row either.
void Tfrm_FormConfigMaster::AccessEditing(grid::Column* Column, bool& Allow)
{
    // Without a current row there is no user ID, so there is nothing to edit.
    if (!Column || CurrentAccessValue("ID_MANAGER").isEmpty()) {
        Allow = false;
        return;
    }
    const int row = CurrentAccessValue("ID_MANAGER").toInt();
    const int me = currentUserId();
    const int author = ConfigAuthor();
    const QString field = Column->fieldName().toUpper();
    if (field == QLatin1String("IS_EDITABLE") || field == QLatin1String("IS_ADMIN")) {
        // UserEditableColumnPropertiesChange, UserAdminColumnPropertiesChange
        if (!UserIsAdmin) {
            // Refused without a message, because these columns are already read-only for a user
            // without administration.
            Allow = false;
        } else if (row == author && me != author) {
            Allow = false;
            DataModule1->ShowPlainMessage(QStringLiteral("Вы не можете редактировать права создателя конфигурации!"));
        } else if (row == me) {
            Allow = false;
            DataModule1->ShowPlainMessage(QStringLiteral("Вы не можете редактировать свои права доступа!"));
        }
    } else if (field == QLatin1String("IS_DEFAULT")) {
        // UserDefaultColumnPropertiesChange
        if (row != me && !UserIsAdmin) {
            Allow = false;
            DataModule1->ShowPlainMessage(
                QStringLiteral("У Вас нет прав на установку данной конфигурации по умолчанию другим пользователям!"));
        }
    } else {
        // The user's name and any other column only show data.
        Allow = false;
    }
}

void Tfrm_FormConfigMaster::AccessValueChanged(grid::Column* Column)
{
    if (!Column || Column->fieldName().compare(QLatin1String("IS_DEFAULT"), Qt::CaseInsensitive) != 0)
        return;
    // the default was posted: the stars move (the list in place, the selection kept);
    // another default of the same user was cleared by the server
    try {
        // A default changes only the stars, so the forms and rights of the selected configuration
        // need no reading; the access list is refreshed separately below.
        ReopenConfigs(false);
    } catch (const std::exception&) {
        DataModule1->ShowPlainMessage(QStringLiteral("Error!"));
    }
    RefreshUserButtonClick();
}

// Chooses among four cases by comparing the row's user, the signed-in user and the creator. With
// creator 5 and administrator 7 signed in: row 7 gives up his own access, row 5 is refused, row 9
// is removed after a question. If creator 5 stands on his own row, he is pointed to deleting the
// whole configuration.
void Tfrm_FormConfigMaster::DelUserButtonClick()
{
    ado::Query* access = ADOQuery_SELECT_USER_ACCESS;
    if (!access->active() || access->isEmpty())
        return;
    // All values are read up front, so the question, the deletion and an error message speak of
    // the same user and configuration.
    const int me = currentUserId();
    const int row = CurrentAccessValue("ID_MANAGER").toInt();
    const QString userName = CurrentAccessValue("MANAGER_NAME");
    const int author = ConfigAuthor();
    const int config = SelectedConfigId();
    const QString name = SelectedConfigName();
    // Deletes by user and configuration together, so the user's access to other configurations is
    // not touched.
    auto removeAccess = [this, config](int user) {
        ADOCommand_DEL_MANAGER_FORM_CONFIG->paramByName(QStringLiteral("ID_MANAGER")).setValue(user);
        ADOCommand_DEL_MANAGER_FORM_CONFIG->paramByName(QStringLiteral("ID_CONFIG")).setValue(config);
        ADOCommand_DEL_MANAGER_FORM_CONFIG->execute();
    };
    if (row == me && me != author) {
        if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить свой доступ к конфигурации [") + name
                                   + QStringLiteral("]?")))
            return;
        try {
            removeAccess(me);
        } catch (const std::exception&) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при удалении Вашего доступа к конфигурации [") + name
                                          + QStringLiteral("]!"));
        }
        // A user without access no longer sees the configuration, so the whole list is read again,
        // not just its users.
        RefreshConfigButtonClick();
    } else if (row == author && me != author) {
        DataModule1->ShowPlainMessage(QStringLiteral("Вы не можете удалить доступ создателя конфигурации!"));
    } else if (row == author) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "Вы являетесь создателем конфигурации и ее главным администратором, поэтому не можете удалить свой "
            "доступ! Если хотите полностью стереть конфигурацию, воспользуйтесь кнопкой удаления конфигурации!"));
    } else if (UserIsAdmin) {
        if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить доступ пользователя ") + userName
                                   + QStringLiteral(" к конфигурации [") + name + QStringLiteral("]?")))
            return;
        try {
            removeAccess(row);
        } catch (const std::exception&) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при удалении доступа пользователя ") + userName
                                          + QStringLiteral(" к конфигурации [") + name + QStringLiteral("]!"));
        }
        // The configuration stays in the signed-in user's list, so refreshing the access list is
        // enough.
        RefreshUserButtonClick();
    } else {
        DataModule1->ShowPlainMessage(QStringLiteral("Для удаления доступа пользователя нужны права администратора!"));
    }
}

// --- keys ---

bool Tfrm_FormConfigMaster::eventFilter(QObject* Watched, QEvent* Event)
{
    // Installed on the application, so the events of all its objects pass through here; anything
    // but a key press, or a hidden window, is sent on at once.
    if (Event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(Watched, Event);
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (isInside(Watched, FormConfigDBTableView->tableWidget())) {
        if (key == Qt::Key_Insert) {
            // Returning true stops the key here, so the grid does not act on it as well.
            AddConfigButtonClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DelConfigButtonClick();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FormConfigDBTableView->activeEditor()) {
            // FormConfigDBTableViewEditKeyDown: the name is posted once the editor gave it to the row
            if (!m_namePostQueued) {
                // Qt offers a key that the focused widget ignores to its parents, and each of them
                // passes through this filter; the flag makes one Enter queue a single save.
                m_namePostQueued = true;
                // the editor hands its value over on a queued call of its own: after it
                QTimer::singleShot(0, this, [this] {
                    QTimer::singleShot(0, this, [this] {
                        m_namePostQueued = false;
                        // Read only now, after the editor has handed its value over: if the name
                        // was not changed, no edit was begun, the button is off and nothing is
                        // posted.
                        if (ui->dxBarButton1->isEnabled())
                            dxBarButton1Click();
                    });
                });
            }
            // The key has to travel on, since it is the editor's own handling of Enter that ends
            // the editing.
            return false;
        }
    } else if (isInside(Watched, cxGridUserAccessDBTableView1->tableWidget())) {
        // like the buttons they stand for: for an administrator of the configuration only
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
            if (UserIsAdmin)
                key == Qt::Key_Insert ? AddUserButtonClick() : DelUserButtonClick();
            // Swallowed for a user without administration too, so the key does nothing at all for
            // him.
            return true;
        }
    } else if (isInside(Watched, cxGridConfigFormsDBTableView1->tableWidget())) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditFormButtonClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// --- closing ---

void Tfrm_FormConfigMaster::CloseButtonClick() { close(); }

// Asks for confirmation when the user has no default configuration. If the query fails, hasDefault
// keeps its initial true, so a lost connection cannot hold the window open.
bool Tfrm_FormConfigMaster::FormCloseQuery()
{
    bool hasDefault = true;
    try {
        reopen(*ADOQuery_SELECT_DEFAULT_CONFIG, {{QStringLiteral("ID_MANAGER"), currentUserId()}});
        hasDefault = !ADOQuery_SELECT_DEFAULT_CONFIG->isEmpty();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    if (hasDefault)
        return true;
    return DataModule1->AskYesNo(QStringLiteral(
        "Вы не установили себе конфигурацию по умолчанию. В этом случае настройки форм Вашего интерфейса останутся "
        "стандартными. Закрыть мастер форм?"));
}

void Tfrm_FormConfigMaster::FormClose()
{
    // The enabled button tells that a row is unposted. The two saves have separate handlers, so a
    // refused access row does not keep the name from being saved; a failure is shown and the
    // closing continues.
    if (ui->SaveUserButton->isEnabled()) {
        try {
            PostAccessRow();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    }
    if (ui->dxBarButton1->isEnabled()) {
        try {
            FormConfigDBTableView->postEditor();
            PostConfigName();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    }
}

void Tfrm_FormConfigMaster::done(int Result)
{
    // FormCloseQuery and FormClose may open message windows, during which another attempt to close
    // can arrive; it is ignored until the first one is finished.
    if (m_closing)
        return;
    m_closing = true;
    const bool close = FormCloseQuery();
    // Pending edits are posted only after the closing is agreed to. If the user declines,
    // QDialog::done is not called, the window stays and the edits remain unposted.
    if (close)
        FormClose();
    m_closing = false;
    if (close)
        QDialog::done(Result);
}
