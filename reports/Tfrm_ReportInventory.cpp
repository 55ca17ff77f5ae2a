/*
 * Shows stock remains at the end of a chosen day, for one warehouse or all of them. The first show
 * fills the warehouse box and restores the window and column layout, while the remains are read
 * when the user applies the date and warehouse. Applying reopens the query with new parameters and
 * then sets or removes a record filter in the grid, so hiding rows does not change the query. On
 * closing, the layout and window state go back to the registry under the names the first show
 * reads.
 */
#include "Tfrm_ReportInventory.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_ReportInventory.h"
#include <QCloseEvent>
#include <QMenu>

namespace {

// FormsKey holds the window's size and state, while LayoutKey with LayoutView identifies the
// grid's layout. Saving and restoring share these constants; changing one leaves settings already
// stored under the old name unread.
const QString FormsKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");
const QString LayoutKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\ReportInventory");
const QString LayoutView = QStringLiteral("GridInventory");

} // namespace

Tfrm_ReportInventory::Tfrm_ReportInventory(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportInventory>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    ADOQueryInventory =
        reports::NewReportQuery(this, "ADOQueryInventory", DataSourceInventory, "DataSourceInventory", true);
    // The casts fix the type of each parameter, which matters for ID_STOCK because it is sent as
    // null when all warehouses are wanted.
    ADOQueryInventory->setSql(QStringLiteral(
        "SELECT ID_TOVAR, CODE, DISCRIPTION_TOVAT, ED_IZM_TOVAR, REMAINS_QNT, REMAINS_SUMM "
        "FROM dbo.GET_INVENTORY_ON_DATE(CAST(:ID_STOCK AS integer), CAST(:DATE AS timestamp))"));
    ADOQueryStock = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQueryStock->setObjectName(QStringLiteral("ADOQueryStock"));
    ADOQueryStock->setReadOnly(true);
    // FormShow reads these columns by position, 0 for the key and 1 for the name, so their order
    // must not change. ID_STOCK in the ordering keeps warehouses of the same name in a steady
    // sequence.
    ADOQueryStock->setSql(QStringLiteral("SELECT ID_STOCK, NAME FROM dbo.LIST_SPR_STOCK ORDER BY NAME, ID_STOCK"));

    auto* view = reports::NewReportGrid(this, ui->mainLayout, cxGridInventory, QStringLiteral("cxGridInventory"),
                                        QStringLiteral("cxGridInventoryDBTableView1"), DataSourceInventory, 1);
    cxGridInventoryDBTableView1 = view;
    view->setEmptyText(QStringLiteral("<Ведомость пуста>"));
    view->setColumnAutoWidth(true);
    view->setCellAutoHeight(true);
    view->setFooter(true);
    reports::AddColumns(view, {{"cxGridInventoryID_TOVAR", "ID_TOVAR", "Код", 60},
                               {"cxGridInventoryCODE", "CODE", "Артикул", 120},
                               {"cxGridInventoryDISCRIPTION_TOVAT", "DISCRIPTION_TOVAT", "Наименование", 380},
                               {"cxGridInventoryED_IZM_TOVAR", "ED_IZM_TOVAR", "Ед.изм.", 70},
                               {"cxGridInventoryREMAINS_QNT", "REMAINS_QNT", "Кол-во", 110},
                               {"cxGridInventoryREMAINS_SUMM", "REMAINS_SUMM", "Сумма", 130}});
    // The code and unit columns start hidden but stay in the view, so they remain available to the
    // column chooser.
    for (grid::Column* column : view->columns()) {
        column->setReadOnly(true);
        if (column->fieldName() == QLatin1String("ID_TOVAR") || column->fieldName() == QLatin1String("ED_IZM_TOVAR"))
            column->setVisible(false);
    }
    // The two total columns get a longer alternate caption, money formatting, and sums both in the
    // footer and per group.
    const std::pair<const char*, const char*> sums[] = {{"cxGridInventoryREMAINS_QNT", "Количество на конец периода"},
                                                        {"cxGridInventoryREMAINS_SUMM", "Сумма на конец периода"}};
    for (const auto& [name, longCaption] : sums) {
        grid::Column* column = view->columnByName(QLatin1String(name));
        column->setAlternateCaption(QString::fromUtf8(longCaption));
        reports::ShowAsMoney(column);
        column->setFooterSummary(grid::SummaryKind::Sum);
        column->setGroupSummary(grid::SummaryKind::Sum);
    }

    QMenu* print = reports::NewPrintMenu(this);
    ui->dxBarManager1Bar1->addAction(ui->dxBarButtonSelectFields);
    reports::AddMenuToBar(ui->dxBarManager1Bar1, print);
    ui->dxBarManager1Bar1->addActions({ui->dxBarButtonExport, ui->dxBarButtonRefresh});
    connect(ui->cxButtonApplyPeriod, &QAbstractButton::clicked, this, [this] { cxButtonApplyPeriodClick(); });
    // Refresh runs the same method as the apply button, so it also picks up a date, warehouse or
    // remains option changed since the last run.
    connect(ui->dxBarButtonRefresh, &QAction::triggered, this, [this] { cxButtonApplyPeriodClick(); });
    connect(ui->dxBarButtonSelectFields, &QAction::triggered, this, [this] { dxBarButtonSelectFieldsClick(); });
    connect(ui->dxBarButtonExport, &QAction::triggered, this, [this] { dxBarButtonExportClick(); });
}

Tfrm_ReportInventory::~Tfrm_ReportInventory() = default;

// The flag keeps a repeated show from resetting the date and warehouse or undoing a resize made by
// the user.
void Tfrm_ReportInventory::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// One guarded block: a failure ends it without a word. The report itself waits for
// the user's apply.
void Tfrm_ReportInventory::FormShow()
{
    ui->dxBarButtonExport->setEnabled(DataModule1 && DataModule1->GeneralRights.ReportSave);
    try {
        ui->cxDateEdit->setDate(QDate::currentDate());
        ui->cxLookupComboBoxStock->clear();
        // The first entry carries -1 as its data, which the apply step turns into a null
        // warehouse.
        ui->cxLookupComboBoxStock->addItem(QStringLiteral("ВСЕ"), -1);
        ADOQueryStock->close();
        ADOQueryStock->open();
        for (int r = 0; r < ADOQueryStock->recordCount(); ++r)
            ui->cxLookupComboBoxStock->addItem(ADOQueryStock->value(r, 1).toString(), ADOQueryStock->value(r, 0));
        ui->cxLookupComboBoxStock->setCurrentIndex(0);
        if (frm_PrintUtils) {
            frm_PrintUtils->BindLink(QStringLiteral("ReportLinkInventory"), cxGridInventory);
            frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkInventory"));
        }
        reg::Registry r;
        if (!r.openKey(FormsKey, true))
            return;
        // On a first run there are no stored values, and the dialog keeps the size it was designed
        // with.
        if (!r.valueExists(QStringLiteral("ReportInventory_width")))
            return;
        // Width and height are applied one at a time, each with the other dimension as it
        // currently stands, because each is checked for separately.
        resize(r.readInteger(QStringLiteral("ReportInventory_width")), height());
        if (!r.valueExists(QStringLiteral("ReportInventory_height")))
            return;
        resize(width(), r.readInteger(QStringLiteral("ReportInventory_height")));
        if (!r.valueExists(QStringLiteral("ReportInventory_state")))
            return;
        // Any non-zero state means maximized; the closing code writes 2 for that and 0 otherwise.
        // The size is set before this, so it serves as the normal size to return to.
        if (r.readInteger(QStringLiteral("ReportInventory_state")) != 0)
            setWindowState(windowState() | Qt::WindowMaximized);
        r.closeKey();
        cxGridInventoryDBTableView1->restoreFromRegistry(LayoutKey, LayoutView);
    } catch (const std::exception&) {
    }
}

// Closes the query, binds the date and warehouse, reopens it and then adjusts the grid's filter.
// If opening fails, the error is shown and the filter stays as it was.
void Tfrm_ReportInventory::cxButtonApplyPeriodClick()
{
    ADOQueryInventory->close();
    const QVariant stock = ui->cxLookupComboBoxStock->currentData();
    // The chosen day is sent as its last second: 15 March becomes 15 March 23:59:59, so the
    // cut-off falls at the end of that day and not at midnight before it.
    ADOQueryInventory->paramByName(QStringLiteral("DATE"))
        .setValue(QDateTime(ui->cxDateEdit->date(), QTime(23, 59, 59)));
    // Both the -1 entry and a box with no current item, whose data is invalid, become null.
    ADOQueryInventory->paramByName(QStringLiteral("ID_STOCK"))
        .setValue(!stock.isValid() || stock.toInt() == -1 ? QVariant() : stock);
    try {
        ADOQueryInventory->open();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        return;
    }
    grid::TableView* view = cxGridInventoryDBTableView1;
    if (ui->RadioButtonRemains->isChecked()) {
        ado::Query* q = ADOQueryInventory;
        // The field position is looked up once after opening, so the filter does not search by
        // name for each record.
        const int qnt = q->fieldIndex(QStringLiteral("REMAINS_QNT"));
        view->setRecordFilter([q, qnt](int record) {
            const QVariant v = q->value(record, qnt);
            // A row with a null quantity stays visible. Other rows are compared as Decimal, which
            // avoids floating-point rounding, and a negative quantity counts as a remainder too.
            return v.isNull() || ado::Decimal::fromVariant(v) != ado::Decimal();
        });
    } else {
        // Clears a filter left by an earlier run; without this, its rows would stay hidden after
        // the option is changed.
        view->setRecordFilter(nullptr);
    }
}

void Tfrm_ReportInventory::dxBarButtonSelectFieldsClick()
{
    if (!MainWindowLink)
        return;
    try {
        MainWindowLink->ChooseVisibleColumns(cxGridInventoryDBTableView1, QStringLiteral("Инвентаризационная ведомость"));
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

void Tfrm_ReportInventory::dxBarButtonExportClick()
{
    if (ui->dxBarButtonExport->isEnabled() && MainWindowLink)
        MainWindowLink->ExportGridToExcel(cxGridInventoryDBTableView1, QStringLiteral("Inventory.xlsx"));
}

// One guarded block; failures ignored, closing never refused. The size is kept only
// from the normal state; the state always.
void Tfrm_ReportInventory::FormCloseQuery()
{
    try {
        // The grid layout is saved before the forms key is opened, so a key that cannot be opened
        // does not cost the user the column settings.
        cxGridInventoryDBTableView1->storeToRegistry(LayoutKey, LayoutView);
        reg::Registry r;
        if (!r.openKey(FormsKey, true))
            return;
        const bool maximized = windowState() & Qt::WindowMaximized;
        // A maximized window's dimensions would overwrite the normal size, so the earlier stored
        // values are left in place.
        if (!maximized) {
            r.writeInteger(QStringLiteral("ReportInventory_width"), width());
            r.writeInteger(QStringLiteral("ReportInventory_height"), height());
        }
        r.writeInteger(QStringLiteral("ReportInventory_state"), maximized ? 2 : 0);
        r.closeKey();
    } catch (const std::exception&) {
    }
}

// Qt's own closeEvent can go on through reject() to done(), so both overrides share m_closed and
// the settings are written once. Saving comes before the base call, while the window still has its
// final size and state.
void Tfrm_ReportInventory::closeEvent(QCloseEvent* Event)
{
    if (!m_closed) {
        m_closed = true;
        FormCloseQuery();
    }
    QDialog::closeEvent(Event);
}

// Needed beside closeEvent because accepting or rejecting a dialog can reach done() directly,
// without a close event first.
void Tfrm_ReportInventory::done(int Result)
{
    if (!m_closed) {
        m_closed = true;
        FormCloseQuery();
    }
    QDialog::done(Result);
}
