/*
 * Lists the currencies in use in a grid and changes their order and use through server functions.
 * The button handlers take the focused row's id from FocusedCurrencyId; for a move or a removal
 * RunOnCurrency posts a pending edit, executes the statement and calls ReloadKeeping, which
 * reopens the query and focuses the same currency. FormShow opens the query and then ApplyGate
 * sets the buttons by the user's right, and the handlers that need that right read it back from a
 * button's enabled state. The global pointer lets the settings dialog ask this window to reload.
 */
#include "Tfrm_ActiveCurrency.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "Tfrm_CurrencySettings.h"
#include "Tfrm_ListCurrency.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ActiveCurrency.h"
#include <QAbstractButton>
#include <QLayout>

Tfrm_ActiveCurrency* frm_ActiveCurrency = nullptr;

Tfrm_ActiveCurrency::Tfrm_ActiveCurrency(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ActiveCurrency>())
{
    ui->setupUi(this);
    ADOQuery_ACTIVE_CURRENCY = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_ACTIVE_CURRENCY->setObjectName(QStringLiteral("ADOQuery_ACTIVE_CURRENCY"));
    // CURRENCYID breaks ties between equal priorities, so rows keep a stable order from one
    // reopening to the next.
    ADOQuery_ACTIVE_CURRENCY->setSql(
        QStringLiteral("SELECT * FROM VIEW_ACTIVE_CURRENCY ORDER BY CURRENCYPriority, CURRENCYID"));
    // Edits made in the grid are written back through the view, with CURRENCYID telling which row
    // to update; the key must therefore stay among the selected columns.
    ADOQuery_ACTIVE_CURRENCY->setUpdateTable(QStringLiteral("VIEW_ACTIVE_CURRENCY"));
    ADOQuery_ACTIVE_CURRENCY->setKeyFields({QStringLiteral("CURRENCYID")});
    DataSource1 = new ado::DataSource(ADOQuery_ACTIVE_CURRENCY, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    viewCurrency = cxGrid1->addView<grid::TableView>(QStringLiteral("viewCurrency"));
    struct Col { const char* field; const char* caption; int width; bool visible; };
    const Col columns[] = {{"CURRENCYNomSg", "Наименование", 260, true},
                           {"CURRENCYCodeName", "Код (букв.)", 90, true},
                           {"CURRENCYCode", "Код (числ.)", 90, true},
                           {"CURRENCYPriority", "Приоритет", 80, false}};
    for (const Col& c : columns) {
        // The column name is the view's name plus the field, for example
        // "viewCurrencyCURRENCYCode", which keeps it distinct and predictable.
        grid::Column* column = viewCurrency->addColumn(QStringLiteral("viewCurrency") + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setVisible(c.visible);
        // the rows always stand in priority order
        column->setSortingAllowed(false);
        column->setFilteringAllowed(false);
    }
    // the priority is the server's to keep
    viewCurrency->columnByFieldName(QStringLiteral("CURRENCYPriority"))->setReadOnly(true);
    viewCurrency->setEmptyText(QStringLiteral("<Нет активных валют>"));
    viewCurrency->setDataSource(DataSource1);
    viewCurrency->setOwnEditErrorHandler([](const QString& message) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(message);
    });

    connect(ui->dxBarButtonAdd, &QAbstractButton::clicked, this, [this] { AddClick(); });
    connect(ui->dxBarButtonSettings, &QAbstractButton::clicked, this, [this] { SettingsClick(); });
    connect(ui->dxBarButtonKurs, &QAbstractButton::clicked, this, [this] { RatesClick(); });
    connect(ui->dxBarButtonUp, &QAbstractButton::clicked, this, [this] { RaiseClick(); });
    connect(ui->dxBarButtonDown, &QAbstractButton::clicked, this, [this] { LowerClick(); });
    connect(ui->dxBarButtonDelete, &QAbstractButton::clicked, this, [this] { DeleteClick(); });
    connect(ui->dxBarButtonRefresh, &QAbstractButton::clicked, this, [this] { RefreshClick(); });
}

Tfrm_ActiveCurrency::~Tfrm_ActiveCurrency()
{
    // The pointer is cleared only if it still refers to this window, so destroying a second
    // instance does not unregister the first.
    if (frm_ActiveCurrency == this)
        frm_ActiveCurrency = nullptr;
}

void Tfrm_ActiveCurrency::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loading hangs on the result of CentreOnFirstShow, which works with m_shown; showing the
    // window again is not meant to reload the list.
    if (CentreOnFirstShow(this, m_shown))
        FormShow();
}

void Tfrm_ActiveCurrency::FormShow()
{
    try {
        if (ADOQuery_ACTIVE_CURRENCY->active())
            ADOQuery_ACTIVE_CURRENCY->close();
        ADOQuery_ACTIVE_CURRENCY->open();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
    // Placed after the catch so that the gate is applied even when the list could not be opened.
    ApplyGate();
}

void Tfrm_ActiveCurrency::ApplyGate()
{
    // Without a data module the right counts as absent. Refresh stays enabled because it changes
    // nothing on the server.
    const bool allowed = DataModule1 && DataModule1->GeneralRights.UseSpr;
    for (QAbstractButton* b : {ui->dxBarButtonAdd, ui->dxBarButtonSettings, ui->dxBarButtonKurs, ui->dxBarButtonUp,
                               ui->dxBarButtonDown, ui->dxBarButtonDelete})
        b->setEnabled(allowed);
    ui->dxBarButtonRefresh->setEnabled(true);
    viewCurrency->setEditing(allowed);
}

int Tfrm_ActiveCurrency::FocusedCurrencyId() const
{
    // A closed or empty query has no current row to read, so 0 is returned and the callers treat
    // it as "nothing focused".
    if (!ADOQuery_ACTIVE_CURRENCY->active() || ADOQuery_ACTIVE_CURRENCY->isEmpty())
        return 0;
    return ADOQuery_ACTIVE_CURRENCY->fieldByName(QStringLiteral("CURRENCYID")).asInteger();
}

void Tfrm_ActiveCurrency::Locate(const QVariant& Id)
{
    // An id of 0 is skipped, and so is one no longer in the list, for example a currency just
    // taken out of use; the focus is then left where reopening put it.
    if (Id.isValid() && Id.toInt() > 0 && ADOQuery_ACTIVE_CURRENCY->locate(QStringLiteral("CURRENCYID"), Id))
        viewCurrency->setFocusedRecord(ADOQuery_ACTIVE_CURRENCY->recNo());
}

void Tfrm_ActiveCurrency::ReloadKeeping()
{
    // The id must be read before the query is closed, since the current row is lost with it. A
    // pending edit is cancelled here, so a caller that wants to keep it has to post first.
    // Exceptions are left to the caller.
    const int id = FocusedCurrencyId();
    if (ADOQuery_ACTIVE_CURRENCY->active() && ADOQuery_ACTIVE_CURRENCY->state() != ado::DataSetState::Browse)
        ADOQuery_ACTIVE_CURRENCY->cancel();
    if (ADOQuery_ACTIVE_CURRENCY->active())
        ADOQuery_ACTIVE_CURRENCY->close();
    ADOQuery_ACTIVE_CURRENCY->open();
    Locate(id);
}

void Tfrm_ActiveCurrency::RunOnCurrency(const QString& Sql, int Id)
{
    try {
        // The user's unfinished edit is posted before the command, because ReloadKeeping would
        // cancel it. If the post fails, the command is not run. The callers have already checked
        // for a non-zero id, so the query is open here.
        if (ADOQuery_ACTIVE_CURRENCY->state() != ado::DataSetState::Browse)
            ADOQuery_ACTIVE_CURRENCY->post();
        ado::Query command(DataModule1->ADOConnection1);
        command.setSql(Sql);
        command.paramByName(QStringLiteral("ID")).setValue(Id);
        command.execSql();
        ReloadKeeping();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_ActiveCurrency::Move(int Step)
{
    const int id = FocusedCurrencyId();
    // The Up button stands for both directions, as ApplyGate enables and disables the two
    // together. The check is needed because the handlers are invokable without a click.
    if (id == 0 || !ui->dxBarButtonUp->isEnabled())
        return;
    // The list is sorted by ascending priority number, so a step of -1 goes towards the top and 1
    // towards the bottom.
    RunOnCurrency(Step < 0 ? QStringLiteral("SELECT dbo.MOVE_CURRENCY_PRIORITY(:ID, -1)")
                           : QStringLiteral("SELECT dbo.MOVE_CURRENCY_PRIORITY(:ID, 1)"),
                  id);
}

void Tfrm_ActiveCurrency::RaiseClick() { Move(-1); }
void Tfrm_ActiveCurrency::LowerClick() { Move(1); }

void Tfrm_ActiveCurrency::DeleteClick()
{
    const int id = FocusedCurrencyId();
    if (id == 0 || !ui->dxBarButtonDelete->isEnabled())
        return;
    // The row is not deleted: the server marks the currency as not active and the reload then
    // finds it gone from the view.
    RunOnCurrency(QStringLiteral("SELECT dbo.SET_CURRENCY_ACTIVE(:ID, false)"), id);
}

void Tfrm_ActiveCurrency::RenumberPriorities()
{
    try {
        ado::Query command(DataModule1->ADOConnection1);
        command.setSql(QStringLiteral("SELECT dbo.RENUMBER_CURRENCY_PRIORITIES()"));
        command.execSql();
        // Priorities may have changed on the server, so the list is read again to show the new
        // order.
        ReloadKeeping();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_ActiveCurrency::RefreshClick()
{
    try {
        ReloadKeeping();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_ActiveCurrency::AddClick()
{
    if (!ui->dxBarButtonAdd->isEnabled())
        return;
    Tfrm_ListCurrency list(this);
    // The global points at a local object, so it is set just for the modal run and reset before
    // that object goes out of scope.
    frm_ListCurrency = &list;
    list.exec();
    frm_ListCurrency = nullptr;
}

void Tfrm_ActiveCurrency::SettingsClick()
{
    const int id = FocusedCurrencyId();
    if (id == 0 || !ui->dxBarButtonSettings->isEnabled())
        return;
    Tfrm_CurrencySettings settings(this);
    frm_CurrencySettings = &settings;
    // The id has to be set before exec, because the dialog loads its row when it is first shown.
    settings.CurrencyId = id;
    settings.exec();
    frm_CurrencySettings = nullptr;
}

void Tfrm_ActiveCurrency::RatesClick()
{
    const int id = FocusedCurrencyId();
    if (id == 0 || !ui->dxBarButtonKurs->isEnabled())
        return;
    try {
        // The window is created by its class name and can fail to open, which is why the call is
        // guarded and the message gets its own prefix. PickMode is off, as no rate is to be
        // returned from it.
        TModalWindow rates(QStringLiteral("Tfrm_ListExchange"), true);
        rates.Set("PickMode", false).Set("CurrencyId", id);
        rates.ShowModal();
    } catch (const std::exception& e) {
        TApplication::ShowException(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}
