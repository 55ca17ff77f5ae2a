/*
 * Lists the users with a tick box each and grants the ticked ones, or all at once, access to the
 * configuration in ConfigId. OpenUsers builds and opens the query behind the grid and reads
 * ConfigId at each opening, so the caller sets it before the dialog is shown. The grid's callbacks
 * decide which rows can be ticked, and SelectButtonClick repeats that test before it runs the
 * insert procedure for a row. Both ways of granting go on to ReopenOnSameRow, which rereads this
 * list and then the master window's.
 */
#include "Tfrm_SelectUserFormConfig.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_FormConfigMaster.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectUserFormConfig.h"
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QTableView>
#include <QTimer>

Tfrm_SelectUserFormConfig* frm_SelectUserFormConfig = nullptr;

namespace {
// every user, enabled or not; the tick lives in the client only
const QString UsersSql = QStringLiteral(
    "SELECT u.ID_MANAGER AS ID, u.MANAGER_NAME AS NAME,\n"
    "       dbo.CONFIG_MANAGER_ACCESS_EXISTS(:ID_CONFIG, u.ID_MANAGER) AS ACCESS_EXISTS,\n"
    "       CAST(NULL AS text) AS CH_ADD\n"
    "FROM MANAGERS u");
// strpos searches for the typed text literally, so % and _ are ordinary characters here, unlike in
// LIKE. Both sides are lowered: "iv" finds "Ivanov".
const QString FindCondition = QStringLiteral("\nWHERE strpos(lower(u.MANAGER_NAME::text), lower(:FIND)) > 0");
const QString UsersOrder = QStringLiteral("\nORDER BY u.ID_MANAGER");

const QColor HasAccessColor(192, 220, 192);

// Case is ignored, so the text "True" and the "true" of a boolean QVariant both pass. A null value
// gives an empty string and counts as false.
bool isTrue(const QVariant& value) { return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }
} // namespace

Tfrm_SelectUserFormConfig::Tfrm_SelectUserFormConfig(QWidget* Owner)
    : QDialog(Owner, Qt::Tool), ui(std::make_unique<Ui::Tfrm_SelectUserFormConfig>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_SELECT = new ado::Query(connection, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    // Only the text is set here; OpenUsers fills the parameters and opens the query once ConfigId
    // is known.
    ADOQuery_SELECT->setSql(UsersSql + UsersOrder);
    ADOStoredProc_INSERT_USER_FORM_CONFIG = new ado::StoredProc(connection, this);
    ADOStoredProc_INSERT_USER_FORM_CONFIG->setObjectName(QStringLiteral("ADOStoredProc_INSERT_USER_FORM_CONFIG"));
    ADOStoredProc_INSERT_USER_FORM_CONFIG->setProcedureName(QStringLiteral("INSERT_USER_FORM_CONFIG"));
    ADOStoredProc_INSERT_ALL_USERS_FORM_CONFIG = new ado::StoredProc(connection, this);
    ADOStoredProc_INSERT_ALL_USERS_FORM_CONFIG->setObjectName(QStringLiteral("ADOStoredProc_INSERT_ALL_USERS_FORM_CONFIG"));
    ADOStoredProc_INSERT_ALL_USERS_FORM_CONFIG->setProcedureName(QStringLiteral("INSERT_ALL_USERS_FORM_CONFIG"));

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    ColumnADD = cxGrid1DBTableView1->addColumn(QStringLiteral("ColumnADD"));
    ColumnADD->setFieldName(QStringLiteral("CH_ADD"));
    ColumnADD->setCaption(QString());
    ColumnADD->setWidth(30);
    ColumnADD->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    ColumnADD->setAlignment(Qt::AlignCenter);
    ColumnADD->setSizingAllowed(false);
    grid::Column* id = cxGrid1DBTableView1->addColumn(QStringLiteral("ColumnID"));
    id->setFieldName(QStringLiteral("ID"));
    id->setWidth(50);
    id->setReadOnly(true);
    id->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid::Column* name = cxGrid1DBTableView1->addColumn(QStringLiteral("ColumnNAME"));
    name->setFieldName(QStringLiteral("NAME"));
    name->setCaption(QStringLiteral("Имя пользователя"));
    name->setWidth(330);
    name->setReadOnly(true);
    name->setFooterSummary(grid::SummaryKind::Count);
    grid::Column* access = cxGrid1DBTableView1->addColumn(QStringLiteral("ColumnACCESS_EXISTS"));
    access->setFieldName(QStringLiteral("ACCESS_EXISTS"));
    access->setCaption(QStringLiteral("Доступ"));
    // Hidden, yet the field still matters: the tick and colour rules read ACCESS_EXISTS from the
    // query by field index, not through this column.
    access->setVisible(false);
    access->setReadOnly(true);
    cxGrid1DBTableView1->setColumnAutoWidth(true);
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setEditing(true);
    cxGrid1DBTableView1->setEmptyText(QStringLiteral("<Нет пользователей в списке>"));
    cxGrid1DBTableView1->setDataSource(new ado::DataSource(ADOQuery_SELECT, this));
    // Refusal is the default. A tick needs the tick column, an open query with rows, a focused
    // record and the exact text "False", so a null in ACCESS_EXISTS leaves the row locked.
    cxGrid1DBTableView1->OnEditing = [this](grid::TableView*, grid::Column* column, bool& allow) {
        // cxGrid1DBTableView1Editing: a tick only where the user has no access yet
        allow = false;
        if (column != ColumnADD || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
            return;
        const int record = cxGrid1DBTableView1->focusedRecord();
        const int index = ADOQuery_SELECT->fieldIndex(QStringLiteral("ACCESS_EXISTS"));
        allow = record >= 0 && ADOQuery_SELECT->value(record, index).toString() == QLatin1String("False");
    };
    // A missing field gives a negative index, and the cell then keeps its usual background.
    cxGrid1DBTableView1->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& cell) {
        const int index = ADOQuery_SELECT->fieldIndex(QStringLiteral("ACCESS_EXISTS"));
        if (index >= 0 && isTrue(ADOQuery_SELECT->value(cell.record, index)))
            cell.background = HasAccessColor;
    };
    // Enter inside an open cell editor. The zero timer lets the editor finish with the key first,
    // because SelectButtonClick posts that editor, reopens the query and closes the dialog, which
    // must not happen inside the editor's own key handler.
    cxGrid1DBTableView1->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, &Tfrm_SelectUserFormConfig::SelectButtonClick);
    };
    // Enter on the table itself, with no cell editor open, arrives through eventFilter instead of
    // the callback above.
    cxGrid1DBTableView1->tableWidget()->installEventFilter(this);

    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this,
            &Tfrm_SelectUserFormConfig::ButtonEdit_findPropertiesChange);
    connect(ui->SelectButton, &QPushButton::clicked, this, &Tfrm_SelectUserFormConfig::SelectButtonClick);
    connect(ui->dxBarLargeButton1, &QPushButton::clicked, this, &Tfrm_SelectUserFormConfig::dxBarLargeButton1Click);
    // Subtracting the dialog's own centre turns the screen's centre into a top left corner. A free
    // area of 1920x1040 at 0,0 has its centre at 959,519; a 500x600 dialog has its own at 249,299
    // and so moves to 710,220.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tfrm_SelectUserFormConfig::~Tfrm_SelectUserFormConfig()
{
    // Cleared only when it points at this instance, so destroying one dialog does not drop the
    // pointer to another.
    if (frm_SelectUserFormConfig == this)
        frm_SelectUserFormConfig = nullptr;
}

// Loads on the first show only; hiding the dialog and showing it again keeps the rows and ticks as
// they were.
void Tfrm_SelectUserFormConfig::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_SelectUserFormConfig::FormShow()
{
    try {
        OpenUsers();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    cxGrid1DBTableView1->tableWidget()->setFocus();
}

// The order matters: the query is closed before its text changes, and the parameters follow setSql
// because the text decides which of them exist. FIND is there only when something was typed, so it
// is set under the same test. Errors are left to the callers.
void Tfrm_SelectUserFormConfig::OpenUsers()
{
    const QString text = ui->ButtonEdit_find->text();
    ADOQuery_SELECT->close();
    ADOQuery_SELECT->setSql(UsersSql + (text.isEmpty() ? QString() : FindCondition) + UsersOrder);
    ADOQuery_SELECT->paramByName(QStringLiteral("ID_CONFIG")).setValue(ConfigId);
    if (!text.isEmpty())
        ADOQuery_SELECT->paramByName(QStringLiteral("FIND")).setValue(text);
    ADOQuery_SELECT->open();
}

void Tfrm_SelectUserFormConfig::ButtonEdit_findPropertiesChange()
{
    // the ticks go with the rows they were on
    try {
        OpenUsers();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// Returning true ends the key here, so the table does not handle Enter a second time.
bool Tfrm_SelectUserFormConfig::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && Watched == cxGrid1DBTableView1->tableWidget()) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SelectButtonClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// The current ID has to be read before OpenUsers closes the query; 0 stands for no row and skips
// the locate. An exception from the reopening leaves before the master window is refreshed, and
// both callers catch it.
void Tfrm_SelectUserFormConfig::ReopenOnSameRow()
{
    int kept = 0;
    if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty())
        kept = ADOQuery_SELECT->fieldByName(QStringLiteral("ID")).asInteger();
    OpenUsers();
    if (kept != 0)
        ADOQuery_SELECT->locate(QStringLiteral("ID"), kept);
    if (frm_FormConfigMaster)
        frm_FormConfigMaster->RefreshUserButtonClick();
}

// A tick still held by the editor is posted first, or the loop would miss it. The list is reopened
// after the loop and not within it, since reopening discards the ticks still to be read.
void Tfrm_SelectUserFormConfig::SelectButtonClick()
{
    // 1. the last tick
    cxGrid1DBTableView1->postEditor();
    // 2. the listed rows in the grid's order
    if (ADOQuery_SELECT->active()) {
        const int idIndex = ADOQuery_SELECT->fieldIndex(QStringLiteral("ID"));
        const int accessIndex = ADOQuery_SELECT->fieldIndex(QStringLiteral("ACCESS_EXISTS"));
        const int tickIndex = ADOQuery_SELECT->fieldIndex(QStringLiteral("CH_ADD"));
        for (int row = 0; cxGrid1DBTableView1->hasRow(row); ++row) {
            // Grid rows and query records are numbered separately, so the row is translated before
            // any value is read. A negative result means no record and is passed over.
            const int record = cxGrid1DBTableView1->recordOfRow(row);
            if (record < 0)
                continue;
            // Anything but the exact text "False" counts as having access, as in OnEditing. Of
            // three rows, False and ticked, True and ticked, False and unticked, just the first
            // reaches the procedure.
            const bool hasAccess = ADOQuery_SELECT->value(record, accessIndex).toString() != QLatin1String("False");
            if (hasAccess || !isTrue(ADOQuery_SELECT->value(record, tickIndex)))
                continue;
            // The try sits inside the loop, so one failed user is reported and the following ones
            // are still attempted.
            try {
                ADOStoredProc_INSERT_USER_FORM_CONFIG->paramByName(QStringLiteral("ID_CONFIG")).setValue(ConfigId);
                ADOStoredProc_INSERT_USER_FORM_CONFIG->paramByName(QStringLiteral("ID_MANAGER"))
                    .setValue(ADOQuery_SELECT->value(record, idIndex).toInt());
                ADOStoredProc_INSERT_USER_FORM_CONFIG->execProc();
            } catch (const std::exception&) {
                DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при добавлении доступа к конфигурации!"));
            }
        }
    }
    // 3. the lists as they are now
    try {
        // When the reread fails the dialog stays open, although the grants above have already been
        // executed.
        ReopenOnSameRow();
    } catch (const std::exception&) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при обновлении списка доступа!"));
        return;
    }
    accept();
}

// Ticks play no part here: the procedure gets just the configuration, and its return value is
// taken as the number of users added. With 3 the message starts with "3"; with 0 or less it says
// that all users are already listed. The dialog stays open afterwards, unlike after
// SelectButtonClick.
void Tfrm_SelectUserFormConfig::dxBarLargeButton1Click()
{
    try {
        ADOStoredProc_INSERT_ALL_USERS_FORM_CONFIG->paramByName(QStringLiteral("ID_CONFIG")).setValue(ConfigId);
        ADOStoredProc_INSERT_ALL_USERS_FORM_CONFIG->execProc();
        const int added =
            ADOStoredProc_INSERT_ALL_USERS_FORM_CONFIG->paramByName(QStringLiteral("@RETURN_VALUE")).value().toInt();
        if (added < 1)
            DataModule1->ShowPlainMessage(QStringLiteral("Все пользователи уже содержатся в списке доступа!"));
        else
            DataModule1->ShowPlainMessage(QString::number(added)
                                          + QStringLiteral(" пользователей успешно добавлены в список доступа!"));
    } catch (const std::exception&) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при добавлении доступа!"));
    }
    try {
        ReopenOnSameRow();
    } catch (const std::exception&) {
    }
}
