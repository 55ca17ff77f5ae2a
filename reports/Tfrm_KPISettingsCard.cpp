/*
 * Edits one KPI profile: its name in the list dataset handed in by the caller, its target
 * quantities per counterparty type and per task type, and one row of money terms. Values reach the
 * datasets as they are typed, and the save button is enabled from the datasets' modified state
 * rather than from the widgets. A profile still being inserted has no detail rows, so it must
 * first go through the add path of SaveCard, which posts it, opens the details by its ID_KPI and
 * creates the money row. After that SaveCard posts what is pending in the four datasets in one
 * transaction. Adding a target, deleting one, or pressing Enter in a target cell writes at once,
 * without waiting for the save button.
 */
#include "Tfrm_KPISettingsCard.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "KpiArithmetic.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_KPISettingsCard.h"
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>

namespace {

const QString NameField = QStringLiteral("NAME");
const QString NameRequired = QStringLiteral("Поле [Наименование] не может быть пустым.");
const QString AddFailed = QStringLiteral("Ошибка добавления: ");
const QString SaveFailed = QStringLiteral("Ошибка сохрания: ");

// Gives 0 when there is no connection window, so the manager stamps written by SaveCard then hold
// 0.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

// a money or quantity text as typed: digits, blanks between thousands, one separator
// and up to four decimals; no sign, so a value below 0 cannot be typed
QRegularExpressionValidator* amountValidator(QObject* Owner)
{
    // The character class covers the plain, no-break and narrow no-break space. "1 234,5" passes,
    // while "-5" and "1,23456" cannot be typed. Empty text passes too, which lets a value be
    // cleared.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9 \\x{00A0}\\x{202F}]*([.,][0-9]{0,4})?$")), Owner);
}

// the typed text as a number: empty text is no value (null); anything else that is not
// a number of 0 or more is refused (nullopt)
std::optional<QVariant> amountOfText(const QString& Text)
{
    // Blanks go first, then the comma becomes a point: "1 000,5" turns into "1000.5". Text made
    // only of blanks therefore counts as empty and yields null, not 0.
    QString t = Text;
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return QVariant();
    // A bare separator is completed on both sides: "," becomes ".", then "0." here, then "0" after
    // the chop below, so it reads as 0. In the same way ",5" reads as 0.5 and "12," as 12.
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    // This repeats the sign check because cell text from the target grids arrives here without
    // passing through the validator.
    const std::optional<ado::Decimal> d = ado::Decimal::fromString(t);
    if (!d || d->isNegative())
        return std::nullopt;
    return d->toVariant();
}

// The counterpart of amountOfText: null shows as empty text, so a missing value and a stored 0
// look different.
QString amountText(const QVariant& Value)
{
    if (!Value.isValid() || Value.isNull())
        return QString();
    return reports::kpi::NumberText(ado::Decimal::fromVariant(Value));
}

} // namespace

// ListDataSet_ must not be null, since its notifications are read and replaced here. The queries
// are created before the grids and money editors, whose handlers capture or use them.
Tfrm_KPISettingsCard::Tfrm_KPISettingsCard(ado::DataSet* ListDataSet_, QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_KPISettingsCard>()), ListDataSet(ListDataSet_)
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    DataSourceKPI = new ado::DataSource(ListDataSet, this);
    DataSourceKPI->setObjectName(QStringLiteral("DataSourceKPI"));
    // Only queries given a table name get an update table and key field. The two type lists pass
    // empty names, as they serve only as lookups.
    auto query = [this, connection](const char* name, const QString& sql, const QString& table, const QString& key) {
        auto* q = new ado::Query(connection, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        if (!table.isEmpty()) {
            q->setUpdateTable(table);
            q->setKeyFields({key});
        }
        return q;
    };
    // ID_MODULE separates the two kinds of target kept in one table: 1 for counterparty types, 2
    // for task types. The same numbers are passed as Module throughout this class, and AddTarget
    // writes them into new rows.
    ADOQueryKPISettingsCompany = query(
        "ADOQueryKPISettingsCompany",
        QStringLiteral("SELECT * FROM LIST_KPI_SETTINGS WHERE ID_MODULE = 1 AND ID_KPI = :ID_KPI ORDER BY ID"),
        QStringLiteral("LIST_KPI_SETTINGS"), QStringLiteral("ID"));
    ADOQueryKPISettingsTask = query(
        "ADOQueryKPISettingsTask",
        QStringLiteral("SELECT * FROM LIST_KPI_SETTINGS WHERE ID_MODULE = 2 AND ID_KPI = :ID_KPI ORDER BY ID"),
        QStringLiteral("LIST_KPI_SETTINGS"), QStringLiteral("ID"));
    ADOQueryKPISettingsOverall =
        query("ADOQueryKPISettingsOverall",
              QStringLiteral("SELECT * FROM LIST_KPI_SETTINGS_OVERALL WHERE ID_KPI = :ID_KPI ORDER BY ID"),
              QStringLiteral("LIST_KPI_SETTINGS_OVERALL"), QStringLiteral("ID"));
    ADOQueryVidCompany = query("ADOQueryVidCompany",
                               QStringLiteral("SELECT ID_VID_COMPANY, DISCRIPTION FROM VID_COMPANY ORDER BY DISCRIPTION"),
                               QString(), QString());
    ADOQueryVidContact = query(
        "ADOQueryVidContact",
        QStringLiteral("SELECT ID_VID_CONTACT, DISCRIPTION_VID_CONTCT FROM VID_CONTACT ORDER BY DISCRIPTION_VID_CONTCT"),
        QString(), QString());

    // the save button follows every change of the four datasets
    for (ado::Query* q : {ADOQueryKPISettingsCompany, ADOQueryKPISettingsTask, ADOQueryKPISettingsOverall}) {
        q->AfterOpen = q->AfterEdit = q->AfterPost = q->AfterCancel = [this](ado::DataSet&) { UpdateSaveButton(); };
    }
    // Assigned after the loop, which would otherwise overwrite it. AfterEdit keeps the plain
    // handler: refilling the editors there would replace the text being typed with the stored
    // value, because the edit starts before the new value is set.
    ADOQueryKPISettingsOverall->AfterOpen = [this](ado::DataSet&) {
        ShowMoneyTerms();
        UpdateSaveButton();
    };
    ADOQueryKPISettingsOverall->AfterPost = ADOQueryKPISettingsOverall->AfterOpen;
    ADOQueryKPISettingsOverall->AfterCancel = ADOQueryKPISettingsOverall->AfterOpen;
    // The list belongs to the caller, so its own handlers are kept for the destructor to put back.
    // While the card exists they are replaced, not chained, so the caller's handlers for these
    // three events do not run.
    m_listAfterEdit = ListDataSet->AfterEdit;
    m_listAfterPost = ListDataSet->AfterPost;
    m_listAfterCancel = ListDataSet->AfterCancel;
    ListDataSet->AfterEdit = ListDataSet->AfterPost = ListDataSet->AfterCancel = [this](ado::DataSet&) {
        UpdateSaveButton();
    };

    BuildTargetGrid(1);
    BuildTargetGrid(2);
    BindMoneyEdit(ui->cxDBCurrencyEditMoneyOverall, QStringLiteral("MONEY_OVERALL"));
    BindMoneyEdit(ui->cxDBCurrencyEditPercentage, QStringLiteral("MONEY_PERSENTAGE_OVERALL"));
    BindMoneyEdit(ui->cxDBCurrencyEditSalary, QStringLiteral("MONEY_SALARY"));
    connect(ui->cxDBTextEditName, &QLineEdit::textEdited, this, &Tfrm_KPISettingsCard::NameEdited);
    connect(ui->cxButtonAdd, &QPushButton::clicked, this, &Tfrm_KPISettingsCard::cxButtonAddClick);
    connect(ui->cxButtonSave, &QPushButton::clicked, this, &Tfrm_KPISettingsCard::cxButtonSaveClick);
    connect(ui->dxBarButtonAddCompany, &QToolButton::clicked, this, &Tfrm_KPISettingsCard::AddCompanyTargetClick);
    connect(ui->dxBarButtonRefreshCompany, &QToolButton::clicked, this,
            &Tfrm_KPISettingsCard::RefreshCompanyTargetsClick);
    connect(ui->dxBarButtonDeleteCompany, &QToolButton::clicked, this, &Tfrm_KPISettingsCard::DeleteCompanyTargetClick);
    connect(ui->dxBarButtonAddTask, &QToolButton::clicked, this, &Tfrm_KPISettingsCard::AddTaskTargetClick);
    connect(ui->dxBarButtonRefreshTask, &QToolButton::clicked, this, &Tfrm_KPISettingsCard::RefreshTaskTargetsClick);
    connect(ui->dxBarButtonDeleteTask, &QToolButton::clicked, this, &Tfrm_KPISettingsCard::DeleteTaskTargetClick);
    ui->cxButtonSave->setEnabled(false);
}

Tfrm_KPISettingsCard::~Tfrm_KPISettingsCard()
{
    // the list gets its own notifications back
    if (ListDataSet) {
        // The handlers installed by the constructor capture this card, so they must not stay on a
        // list that outlives it.
        ListDataSet->AfterEdit = m_listAfterEdit;
        ListDataSet->AfterPost = m_listAfterPost;
        ListDataSet->AfterCancel = m_listAfterCancel;
    }
}

// Builds the grid, its columns, editing rules and context menu for one kind of target: Module 1 is
// counterparty types, any other value is tasks. The type column is read-only, so a type is changed
// by deleting the row and adding another; only the quantity is edited in place.
void Tfrm_KPISettingsCard::BuildTargetGrid(int Module)
{
    const bool company = Module == 1;
    auto* host = company ? ui->GroupBoxCompany : ui->GroupBoxTask;
    auto* grid = new grid::Grid(host);
    grid->setObjectName(company ? QStringLiteral("cxGridCompany") : QStringLiteral("cxGridTask"));
    host->layout()->addWidget(grid);
    const QString viewName = company ? QStringLiteral("cxGridCompanyDBTableView1") : QStringLiteral("cxGridTaskDBTableView1");
    auto* view = grid->addView<grid::TableView>(viewName);
    ado::Query* data = company ? ADOQueryKPISettingsCompany : ADOQueryKPISettingsTask;
    auto* source = new ado::DataSource(data, this);
    grid::Column* id = view->addColumn(viewName + QStringLiteral("ID"));
    id->setFieldName(QStringLiteral("ID"));
    id->setVisible(false);
    id->setReadOnly(true);
    grid::Column* type = view->addColumn(viewName + QStringLiteral("ID_TYPE"));
    type->setFieldName(QStringLiteral("ID_TYPE"));
    type->setCaption(company ? QStringLiteral("Тип контрагента") : QStringLiteral("Задача"));
    type->setWidth(320);
    type->setReadOnly(true);
    grid::Column* value = view->addColumn(viewName + QStringLiteral("VALUE"));
    value->setFieldName(QStringLiteral("VALUE"));
    value->setCaption(QStringLiteral("Количество"));
    value->setWidth(120);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Formats quantities the same way as the money editors, with an empty cell for null.
    value->OnGetDisplayText = [view, value](grid::Column*, int record, QString& text) {
        text = amountText(view->value(record, value));
    };
    view->setColumnAutoWidth(true);
    view->setEditing(true);
    view->setDataSource(source);
    view->setEmptyText(QStringLiteral("<Список пуст>"));
    // a value must be a number of 0 or more: anything else is refused and the row keeps
    // its stored value
    view->OnEditValuePosting = [data](grid::TableView*, grid::Column* column, bool&) {
        if (!column || column->fieldName().compare(QStringLiteral("VALUE"), Qt::CaseInsensitive) != 0)
            return;
        // The field already holds the newly entered value at this point. It may be a Decimal,
        // which needs only the sign check, or another type, which is parsed through its text.
        ado::Field field = data->fieldByName(QStringLiteral("VALUE"));
        const QVariant v = field.value();
        bool bad = false;
        if (v.isValid() && !v.isNull()) {
            if (v.metaType() == QMetaType::fromType<ado::Decimal>()) {
                bad = v.value<ado::Decimal>().isNegative();
            } else {
                // typed text ("12,5", "1 000"): the number it says, or refused
                const std::optional<QVariant> typed = amountOfText(v.toString());
                bad = !typed.has_value();
                if (typed)
                    field.setValue(*typed);
            }
        }
        if (bad) {
            // The cancel drops the edited row's pending changes before the exception stops the
            // posting. The message is then shown by the error handler set on the view below.
            data->cancel();
            throw ado::Error(QStringLiteral("Количество должно быть числом не меньше 0."));
        }
    };
    view->setOwnEditErrorHandler([](const QString& message) {
        if (DataModule1)
            DataModule1->ShowInfoMessage(message);
    });
    // Enter in a cell editor posts the targets; Insert adds one
    view->OnEditKeyDown = [this, data](grid::TableView*, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, [this, data] {
                try {
                    PostIfModified(data);
                } catch (const std::exception& e) {
                    DataModule1->ShowInfoMessage(ExceptionText(e));
                }
            });
    };
    connect(view, &grid::TableView::keyPressed, this, [this, Module, view](int key) {
        // Insert pressed while a cell is being edited belongs to the editor, so a target is added
        // only when no editor is open.
        if (key == Qt::Key_Insert && !view->activeEditor())
            AddTarget(Module);
    });
    auto* menu = new QMenu(this);
    menu->setObjectName(company ? QStringLiteral("PopupMenuCompany") : QStringLiteral("PopupMenuTask"));
    QAction* add = menu->addAction(QStringLiteral("Добавить"));
    add->setObjectName(menu->objectName() + QStringLiteral("Add"));
    QAction* remove = menu->addAction(QStringLiteral("Удалить"));
    remove->setObjectName(menu->objectName() + QStringLiteral("Delete"));
    connect(add, &QAction::triggered, this, [this, Module] { AddTarget(Module); });
    connect(remove, &QAction::triggered, this, [this, Module] { DeleteTarget(Module); });
    view->tableWidget()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is relative to the widget; it is mapped through the viewport to screen
    // coordinates, which popup needs.
    connect(view->tableWidget(), &QWidget::customContextMenuRequested, this, [menu, view](const QPoint& p) {
        menu->popup(view->tableWidget()->viewport()->mapToGlobal(p));
    });
    if (company) {
        cxGridCompany = grid;
        cxGridCompanyDBTableView1 = view;
        PopupMenuCompany = menu;
    } else {
        cxGridTask = grid;
        cxGridTaskDBTableView1 = view;
        PopupMenuTask = menu;
    }
}

// Ties a line edit to one field of the money row by hand: typing writes the parsed value into the
// field, and leaving the editor rewrites the text from the field. Nothing is posted here; the
// value waits for SaveCard.
void Tfrm_KPISettingsCard::BindMoneyEdit(QLineEdit* Edit, const QString& Field)
{
    Edit->setValidator(amountValidator(Edit));
    connect(Edit, &QLineEdit::textEdited, this, [this, Field](const QString& text) {
        ado::Query* q = ADOQueryKPISettingsOverall;
        // Without an open money row there is nowhere to write, as with a profile that is still
        // new. The flag keeps text set by the card itself from being taken as input.
        if (m_showingMoney || !q->active() || q->isEmpty())
            return;
        // Text that does not parse leaves the field at its last good value, whereas empty text
        // parses to null and clears it.
        const std::optional<QVariant> value = amountOfText(text);
        if (!value)
            return;
        try {
            // An edit is begun only from the browse state; later keystrokes continue the edit
            // already open.
            if (q->state() == ado::DataSetState::Browse)
                q->edit();
            q->fieldByName(Field).setValue(*value);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
        // Needed besides the dataset's own notifications: setting a value in an edit that is
        // already open does not go through edit() again, yet it can change whether there is
        // something to save.
        UpdateSaveButton();
    });
    // leaving the editor shows the value as it is kept
    connect(Edit, &QLineEdit::editingFinished, this, [this, Edit, Field] {
        ado::Query* q = ADOQueryKPISettingsOverall;
        if (!q->active() || q->isEmpty())
            return;
        m_showingMoney = true;
        Edit->setText(amountText(q->fieldByName(Field).value()));
        m_showingMoney = false;
    });
}

// Fills the three money editors from the current row, or empties and disables them when there is
// none. It runs whenever the money query opens, posts or cancels, so the editors become usable
// once SaveCard has created the row.
void Tfrm_KPISettingsCard::ShowMoneyTerms()
{
    m_showingMoney = true;
    ado::Query* q = ADOQueryKPISettingsOverall;
    const bool row = q->active() && !q->isEmpty();
    const std::pair<QLineEdit*, const char*> edits[] = {{ui->cxDBCurrencyEditMoneyOverall, "MONEY_OVERALL"},
                                                        {ui->cxDBCurrencyEditPercentage, "MONEY_PERSENTAGE_OVERALL"},
                                                        {ui->cxDBCurrencyEditSalary, "MONEY_SALARY"}};
    for (const auto& [edit, field] : edits) {
        edit->setText(row ? amountText(q->fieldByName(QLatin1String(field)).value()) : QString());
        edit->setEnabled(row);
    }
    m_showingMoney = false;
}

void Tfrm_KPISettingsCard::showEvent(QShowEvent* Event)
{
    // A dialog can be hidden and shown again. The flag limits the loading to the first show, so a
    // later one does not requery the details under pending edits.
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The insert state of the list dataset is the only mark of a new profile; no separate flag is
// kept. The answer therefore changes as soon as the list row is posted or cancelled, and callers
// must refresh the buttons and tabs after that.
bool Tfrm_KPISettingsCard::IsNewProfile() const
{
    return ListDataSet && ListDataSet->state() == ado::DataSetState::Insert;
}

void Tfrm_KPISettingsCard::FormShow()
{
    UpdateInsertMode();
    try {
        // The type lists are reopened and loaded into the grids before the targets open, so the
        // ID_TYPE columns can show descriptions instead of numbers. A failure here is reported,
        // and the card still goes on to load the name and details.
        for (ado::Query* q : {ADOQueryVidCompany, ADOQueryVidContact}) {
            q->close();
            q->open();
        }
        FillLookupColumn(cxGridCompanyDBTableView1->columnByFieldName(QStringLiteral("ID_TYPE")), ADOQueryVidCompany,
                         QStringLiteral("ID_VID_COMPANY"), QStringLiteral("DISCRIPTION"));
        FillLookupColumn(cxGridTaskDBTableView1->columnByFieldName(QStringLiteral("ID_TYPE")), ADOQueryVidContact,
                         QStringLiteral("ID_VID_CONTACT"), QStringLiteral("DISCRIPTION_VID_CONTCT"));
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    ui->cxDBTextEditName->setText(ListDataSet->active() && !ListDataSet->isEmpty()
                                      ? ListDataSet->fieldByName(NameField).asString()
                                      : QString());
    if (!IsNewProfile()) {
        try {
            OpenDetails();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
        UpdateSaveButton();
    } else {
        // A new profile has no details to open, so the money query's AfterOpen does not fire; this
        // call empties and disables the money editors instead.
        ShowMoneyTerms();
    }
    ui->cxDBTextEditName->setFocus();
}

// Requeries all three detail sets for the list's current ID_KPI. The list row must already be
// posted for a new profile. Errors are left to the caller: FormShow shows them, while in SaveCard
// they stop the transaction before its commit.
void Tfrm_KPISettingsCard::OpenDetails()
{
    const QVariant key = ListDataSet->fieldByName(QStringLiteral("ID_KPI")).value();
    for (ado::Query* q : {ADOQueryKPISettingsCompany, ADOQueryKPISettingsTask, ADOQueryKPISettingsOverall}) {
        q->close();
        q->paramByName(QStringLiteral("ID_KPI")).setValue(key);
        q->open();
    }
}

void Tfrm_KPISettingsCard::NameEdited(const QString& Text)
{
    if (!ListDataSet->active())
        return;
    try {
        // In browse state an edit is started first, provided there is a row. In insert or edit
        // state the text goes straight into the pending row; for a new profile that is the row the
        // caller began inserting.
        if (ListDataSet->state() == ado::DataSetState::Browse) {
            if (ListDataSet->isEmpty())
                return;
            ListDataSet->edit();
        }
        ListDataSet->fieldByName(NameField).setValue(Text);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateSaveButton();
}

// Looks only for pending, unposted modifications. Targets already added or deleted through the
// toolbar were written at once, so they do not count and cannot be undone by declining to save.
bool Tfrm_KPISettingsCard::HasUnsavedChanges() const
{
    for (ado::DataSet* d : {ListDataSet, static_cast<ado::DataSet*>(ADOQueryKPISettingsCompany),
                            static_cast<ado::DataSet*>(ADOQueryKPISettingsTask),
                            static_cast<ado::DataSet*>(ADOQueryKPISettingsOverall)})
        if (IsDataSetModified(d))
            return true;
    return false;
}

// Save stays disabled for a new profile, however much is typed, because the separate add button
// creates it.
void Tfrm_KPISettingsCard::UpdateSaveButton() { ui->cxButtonSave->setEnabled(HasUnsavedChanges() && !IsNewProfile()); }

// Targets and money terms need the profile's ID_KPI, so both tabs stay disabled until the profile
// row exists.
void Tfrm_KPISettingsCard::UpdateInsertMode()
{
    const bool fresh = IsNewProfile();
    ui->cxButtonAdd->setVisible(fresh);
    ui->cxTabSheetPlan->setEnabled(!fresh);
    ui->cxTabSheetPay->setEnabled(!fresh);
}

// Returns true when everything is stored or there was nothing to store, and false when the name is
// blank or the database refused; done() uses false to keep the card open. A new profile takes the
// first branch, an existing one the second.
bool Tfrm_KPISettingsCard::SaveCard()
{
    // an open cell editor's value goes with the save
    for (grid::TableView* v : {cxGridCompanyDBTableView1, cxGridTaskDBTableView1})
        if (v->activeEditor())
            v->hideEditor(true);
    if (!ListDataSet->active() || (ListDataSet->isEmpty() && !IsNewProfile()))
        return true;
    // The name is trimmed before the check, so one made only of spaces is refused, and the trimmed
    // form is what gets stored.
    const QString name = ListDataSet->fieldByName(NameField).asString().trimmed();
    if (name.isEmpty()) {
        DataModule1->ShowInfoMessage(NameRequired);
        return false;
    }
    ado::Connection& connection = *DataModule1->ADOConnection1;
    if (IsNewProfile()) {
        try {
            ado::Transaction transaction(connection);
            ListDataSet->fieldByName(NameField).setValue(name);
            ListDataSet->fieldByName(QStringLiteral("MANAGER_CREATE_ID")).setValue(currentUserId());
            ListDataSet->fieldByName(QStringLiteral("DATE_CREATE")).setValue(reports::kpi::Today());
            // The post has to precede OpenDetails, which reads the row's ID_KPI. The money row is
            // then inserted with that key, since the money editors can only edit an existing row.
            // The commit is reached only if all of these steps succeed, so they count as one unit.
            ListDataSet->post();
            OpenDetails();
            ADOQueryKPISettingsOverall->insert();
            ADOQueryKPISettingsOverall->fieldByName(QStringLiteral("ID_KPI"))
                .setValue(ListDataSet->fieldByName(QStringLiteral("ID_KPI")).value());
            ADOQueryKPISettingsOverall->post();
            transaction.commit();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(AddFailed + ExceptionText(e));
            return false;
        }
        ui->cxDBTextEditName->setText(name);
        return true;
    }
    // Closing a cell editor above may have changed a target, so the button is brought up to date
    // before its state is used as the test for whether anything needs saving.
    UpdateSaveButton();
    if (!ui->cxButtonSave->isEnabled())
        return true;
    try {
        ado::Transaction transaction(connection);
        // The list row is put into edit even if only a target or a money term changed, because the
        // user and date of the update are kept on the profile itself. For example, changing just
        // the salary still stamps the profile.
        if (!IsDataSetModified(ListDataSet))
            ListDataSet->edit();
        if (ListDataSet->fieldByName(NameField).asString() != name)
            ListDataSet->fieldByName(NameField).setValue(name);
        ListDataSet->fieldByName(QStringLiteral("MANAGER_UPDATE_ID")).setValue(currentUserId());
        ListDataSet->fieldByName(QStringLiteral("DATE_UPDATE")).setValue(reports::kpi::Today());
        // The profile is posted before its details, and the shared transaction is committed only
        // after the last of the four.
        for (ado::DataSet* d : {ListDataSet, static_cast<ado::DataSet*>(ADOQueryKPISettingsCompany),
                                static_cast<ado::DataSet*>(ADOQueryKPISettingsTask),
                                static_cast<ado::DataSet*>(ADOQueryKPISettingsOverall)})
            PostIfModified(d);
        transaction.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(SaveFailed + ExceptionText(e));
        return false;
    }
    ui->cxDBTextEditName->setText(name);
    UpdateSaveButton();
    return true;
}

void Tfrm_KPISettingsCard::cxButtonAddClick()
{
    // The result is not checked here: both updates derive their state from the list dataset, so
    // they suit a completed add as well as a refused one. After a successful add the button
    // disappears and the two tabs open up.
    SaveCard();
    UpdateSaveButton();
    UpdateInsertMode();
}

void Tfrm_KPISettingsCard::cxButtonSaveClick() { SaveCard(); }

// Gathers what the shared add, refresh and delete code needs for one kind of target, including the
// name of the window its type is picked from.
Tfrm_KPISettingsCard::Target Tfrm_KPISettingsCard::TargetOf(int Module) const
{
    if (Module == 1)
        return {1, ADOQueryKPISettingsCompany, cxGridCompanyDBTableView1, QStringLiteral("Tfrm_SelectTipCompany")};
    return {2, ADOQueryKPISettingsTask, cxGridTaskDBTableView1, QStringLiteral("Tfrm_SelectTipContact")};
}

// The type chosen in the type list is added with the profile's key and posted at
// once; a type the profile has already is not added twice: its row is shown instead.
void Tfrm_KPISettingsCard::AddTarget(int Module)
{
    if (IsNewProfile())
        return;
    const Target t = TargetOf(Module);
    try {
        // The picker lives in its own block, so it is destroyed before any row is touched. A
        // result other than 1, or a type id of 0 or less, ends the method with nothing changed.
        int chosen = 0;
        {
            TModalWindow picker(t.Picker, true);
            picker.Set("ReturnChoice", 1);
            if (picker.ShowModal() != 1)
                return;
            chosen = picker.Get("SelectedTypeId").toInt();
        }
        if (chosen <= 0)
            return;
        if (!t.Data->active())
            OpenDetails();
        // Pending changes in the current row are posted before locate moves to another one. This
        // also means that adding a target stores an unfinished quantity edit, even if the chosen
        // type turns out to be present already.
        PostIfModified(t.Data);
        if (t.Data->locate(QStringLiteral("ID_TYPE"), chosen)) {
            t.View->setFocusedRecord(t.Data->recNo());
            DataModule1->ShowInfoMessage(Module == 1
                                             ? QStringLiteral("Этот тип контрагента уже есть в плане профиля.")
                                             : QStringLiteral("Этот тип задачи уже есть в плане профиля."));
            return;
        }
        t.Data->insert();
        t.Data->fieldByName(QStringLiteral("ID_KPI")).setValue(ListDataSet->fieldByName(QStringLiteral("ID_KPI")).value());
        t.Data->fieldByName(QStringLiteral("ID_MODULE")).setValue(Module);
        t.Data->fieldByName(QStringLiteral("ID_TYPE")).setValue(chosen);
        t.Data->post();
        t.View->setFocusedRecord(t.Data->recNo());
    } catch (const std::exception& e) {
        // A failed post would leave the half-filled new row in the grid, so it is cancelled. An
        // error raised before the insert leaves the dataset in another state, and nothing is
        // cancelled.
        if (t.Data->state() == ado::DataSetState::Insert)
            t.Data->cancel();
        DataModule1->ShowInfoMessage(AddFailed + ExceptionText(e));
    }
    UpdateSaveButton();
}

void Tfrm_KPISettingsCard::RefreshTargets(int Module)
{
    const Target t = TargetOf(Module);
    if (IsNewProfile())
        return;
    try {
        // A refresh discards an unposted quantity edit, unlike AddTarget, which posts it. The
        // row's ID is then used to return to the same place.
        if (t.Data->state() != ado::DataSetState::Browse && t.Data->active())
            t.Data->cancel();
        RefreshKeepPosition(t.View, t.Data, QStringLiteral("ID"));
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateSaveButton();
}

void Tfrm_KPISettingsCard::DeleteTarget(int Module)
{
    const Target t = TargetOf(Module);
    if (!t.Data->active() || t.Data->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        // A pending edit of the row is dropped first, after the user has agreed to the deletion,
        // so it is not posted on the way out.
        if (t.Data->state() != ado::DataSetState::Browse)
            t.Data->cancel();
        t.Data->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления: ") + ExceptionText(e));
    }
    UpdateSaveButton();
}

void Tfrm_KPISettingsCard::AddCompanyTargetClick() { AddTarget(1); }
void Tfrm_KPISettingsCard::RefreshCompanyTargetsClick() { RefreshTargets(1); }
void Tfrm_KPISettingsCard::DeleteCompanyTargetClick() { DeleteTarget(1); }
void Tfrm_KPISettingsCard::AddTaskTargetClick() { AddTarget(2); }
void Tfrm_KPISettingsCard::RefreshTaskTargetsClick() { RefreshTargets(2); }
void Tfrm_KPISettingsCard::DeleteTaskTargetClick() { DeleteTarget(2); }

// Closing with changes asks whether to save them; on yes the card closes only once
// they are saved. On no the list's reload drops what was not posted.
void Tfrm_KPISettingsCard::done(int Result)
{
    // The flag stops a second close request, arriving while the question or an error message is
    // open, from asking again; such a request goes straight to QDialog::done.
    if (!m_closing) {
        m_closing = true;
        for (grid::TableView* v : {cxGridCompanyDBTableView1, cxGridTaskDBTableView1})
            if (v->activeEditor())
                v->hideEditor(true);
        // The three conditions run in order: no question without changes, no save without a yes,
        // and the card stays only if that save fails. For example, answering yes with a blank name
        // makes SaveCard return false, so the card remains open for correction.
        const bool stay = HasUnsavedChanges()
                          && DataModule1->AskYesNo(QStringLiteral("Есть несохраненные данные. Сохранить изменения ?"))
                          && !SaveCard();
        m_closing = false;
        if (stay)
            return;
    }
    QDialog::done(Result);
}
