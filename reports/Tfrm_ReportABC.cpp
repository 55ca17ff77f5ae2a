/*
 * Classifies counterparties and products into ABC classes and products into XYZ classes, on three
 * tabs, with the arithmetic done by database functions. On each tab a result dataset feeds a data
 * source, which feeds a grid. Showing a tab makes its print link current, resets its dates and
 * starts a calculation; the tab's method gathers the parameters and Calculate runs them, swapping
 * the rows in the dataset when a result arrives. Refresh reopens the dataset without starting a
 * calculation. The limit spin boxes correct one another, and one shared flag, m_balancing, keeps
 * those corrections from setting off further ones.
 */
#include "Tfrm_ReportABC.h"
#include "AbcRules.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "ReportCalculation.h"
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
#include "ui_Tfrm_ReportABC.h"
#include <QLocale>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>

Tfrm_ReportABC* frm_ReportABC = nullptr;

namespace {

// Stands for "no date" in three places that must agree: the lowest date of the edits, which shows
// as blank, the fallback of GetMinDate, and the lower bound of a period.
const QDate EarliestDate(1899, 1, 1);

// numbers as "0.00"; empty for a null
QString Fixed2(const QVariant& Value)
{
    // A value that cannot be read as a number also gives an empty text instead of an error.
    if (!Value.isValid() || Value.isNull() || !ado::Decimal::canConvert(Value))
        return {};
    // Two decimals are always written, so 12.5 reads "12.50".
    return ado::Decimal::fromVariant(Value).toString(2);
}

void ShowFixed2(grid::Column* Column)
{
    Column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Changes the shown text and leaves the value in the dataset alone. The value is fetched
    // through the view by record, while a footer gets its value handed over, hence the two
    // handlers.
    Column->OnGetDisplayText = [](grid::Column* c, int record, QString& text) {
        text = Fixed2(c->view()->value(record, c));
    };
    Column->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) { text = Fixed2(value); };
}

// a date edit that may be left empty: its lowest date shows as nothing
void AllowEmpty(QDateEdit* Edit)
{
    // Qt shows the special text exactly when the date equals the minimum, so both calls belong
    // together. The text is one blank because an empty string would switch the feature off.
    Edit->setMinimumDate(EarliestDate);
    Edit->setSpecialValueText(QStringLiteral(" "));
}

} // namespace

Tfrm_ReportABC::Tfrm_ReportABC(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportABC>())
{
    ui->setupUi(this);
    ResultCompany = new reports::TResultDataSet(this);
    ResultCompany->setObjectName(QStringLiteral("ResultCompany"));
    ResultProduct = new reports::TResultDataSet(this);
    ResultProduct->setObjectName(QStringLiteral("ResultProduct"));
    ResultXYZ = new reports::TResultDataSet(this);
    ResultXYZ->setObjectName(QStringLiteral("ResultXYZ"));
    DataSource1 = new ado::DataSource(ResultCompany, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2 = new ado::DataSource(ResultProduct, this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DataSource3 = new ado::DataSource(ResultXYZ, this);
    DataSource3->setObjectName(QStringLiteral("DataSource3"));
    // Needs the data sources above, and sets the grid and view pointers that the menus and month
    // captions below use.
    for (int tab = 0; tab < 3; ++tab)
        BuildGrid(tab);

    // The item's position is the basis number: it picks the function in CalculateCompany and the
    // source in GetMinDate, so the order must not change alone. The lists are filled before the
    // signals are connected, so the first item becoming current does not yet query the database.
    ui->ComboBoxBasisCompany->addItems({QStringLiteral("Сумма оплаченных фин. движений"),
                                        QStringLiteral("Сумма реализованных товаров")});
    // The same pairing by position holds with the function names in CalculateProduct.
    ui->ComboBoxBasisProduct->addItems({QStringLiteral("Кол-во реализованного товара"),
                                        QStringLiteral("Доход от реализации товара")});
    for (QDateEdit* edit : {ui->DateFromCompany, ui->DateToCompany, ui->DateFromProduct, ui->DateToProduct})
        AllowEmpty(edit);
    ui->GroupExclude->setVisible(false);
    const QIcon calculate = style()->standardIcon(QStyle::SP_MediaPlay);
    for (QPushButton* b : {ui->ButtonCalculateCompany, ui->ButtonCalculateProduct, ui->ButtonCalculateXYZ})
        b->setIcon(calculate);

    // the class percentages
    connect(ui->SpinACompany, &QSpinBox::valueChanged, this,
            [this] { BalanceChanged(ui->SpinACompany, ui->SpinBCompany, ui->SpinCCompany, true); });
    connect(ui->SpinBCompany, &QSpinBox::valueChanged, this,
            [this] { BalanceChanged(ui->SpinACompany, ui->SpinBCompany, ui->SpinCCompany, false); });
    connect(ui->SpinAProduct, &QSpinBox::valueChanged, this,
            [this] { BalanceChanged(ui->SpinAProduct, ui->SpinBProduct, ui->SpinCProduct, true); });
    connect(ui->SpinBProduct, &QSpinBox::valueChanged, this,
            [this] { BalanceChanged(ui->SpinAProduct, ui->SpinBProduct, ui->SpinCProduct, false); });
    connect(ui->SpinX, &QSpinBox::valueChanged, this, [this] { XChanged(); });
    connect(ui->SpinY, &QSpinBox::valueChanged, this, [this] { YChanged(); });

    // A new basis moves the start date and nothing else; the grid keeps the old basis's rows until
    // a calculation is started.
    connect(ui->ComboBoxBasisCompany, &QComboBox::currentIndexChanged, this,
            [this](int basis) { ui->DateFromCompany->setDate(GetMinDate(false, basis)); });
    connect(ui->ComboBoxBasisProduct, &QComboBox::currentIndexChanged, this,
            [this](int basis) { ui->DateFromProduct->setDate(GetMinDate(true, basis)); });
    connect(ui->ButtonAllTimeCompany, &QAbstractButton::clicked, this, [this] { AllTimeCompany(); });
    connect(ui->ButtonAllTimeProduct, &QAbstractButton::clicked, this, [this] { AllTimeProduct(); });
    connect(ui->ButtonCalculateCompany, &QAbstractButton::clicked, this, [this] { CalculateCompany(); });
    connect(ui->ButtonCalculateProduct, &QAbstractButton::clicked, this, [this] { CalculateProduct(); });
    connect(ui->ButtonCalculateXYZ, &QAbstractButton::clicked, this, [this] { CalculateXYZ(); });
    // The ids are kept as text in the list itself, and ExcludedIds turns them back into numbers.
    connect(ui->ButtonExcludeAdd, &QAbstractButton::clicked, this,
            [this] { ui->ListExclude->addItem(QString::number(ui->SpinExcludeId->value())); });
    connect(ui->ButtonExcludeRemove, &QAbstractButton::clicked, this, [this] {
        // Deleting a list item also takes it out of the widget. With nothing selected the click
        // does nothing.
        if (QListWidgetItem* item = ui->ListExclude->currentItem())
            delete item;
    });
    // Also fires when the page is changed from code, which FormShow relies on.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheetCompanyShow();
        else if (page == 1)
            cxTabSheetProductShow();
        else
            cxTabSheetXYZShow();
    });

    // the bars and their pop-up menus
    struct TabCommands {
        QToolBar* Bar;
        // The address of a PopupMenu member, so that the loop can store each new menu in its own
        // field.
        QMenu** Popup;
        const char* PopupName;
        QAction* Export;
        QAction* Collapse;
        QAction* Expand;
        QAction* Refresh;
    };
    const TabCommands tabs[] = {
        {ui->dxBarManager1Bar1, &PopupMenu1, "dxBarPopupMenu1", ui->ToolButton37, ui->dxBarButtonCollapse1,
         ui->dxBarButtonExpand1, ui->dxBarButtonRefresh1},
        {ui->dxBarManager1Bar2, &PopupMenu2, "dxBarPopupMenu2", ui->dxBarButtonExport2, ui->dxBarButtonCollapse2,
         ui->dxBarButtonExpand2, ui->dxBarButtonRefresh2},
        {ui->dxBarManager1Bar3, &PopupMenu3, "dxBarPopupMenu3", ui->dxBarButtonExport3, ui->dxBarButtonCollapse3,
         ui->dxBarButtonExpand3, ui->dxBarButtonRefresh3}};
    grid::TableView* views[] = {cxGrid1DBTableView1, cxGrid2DBTableView1, cxGrid3DBTableView1};
    for (int i = 0; i < 3; ++i) {
        const TabCommands& t = tabs[i];
        t.Export->setToolTip(QStringLiteral("Сохранить список в таблицу Excel"));
        // One print menu serves both the toolbar and the grid's pop-up menu of the same tab.
        QMenu* print = reports::NewPrintMenu(this);
        reports::AddMenuToBar(t.Bar, print);
        t.Bar->addActions({t.Export, t.Collapse, t.Expand, t.Refresh});
        *t.Popup = new QMenu(this);
        (*t.Popup)->setObjectName(QLatin1String(t.PopupName));
        (*t.Popup)->addMenu(print);
        (*t.Popup)->addActions({t.Export, t.Collapse, t.Expand, t.Refresh});
        reports::BindGridMenu(views[i], *t.Popup);
        // A copy for the lambdas: the array and the loop index no longer exist when the actions
        // fire.
        grid::TableView* view = views[i];
        connect(t.Collapse, &QAction::triggered, this, [view] { view->fullCollapse(); });
        connect(t.Expand, &QAction::triggered, this, [view] { view->fullExpand(); });
    }
    connect(ui->ToolButton37, &QAction::triggered, this,
            [this] { Export(cxGrid1DBTableView1, QStringLiteral("ReportABC_company.xlsx")); });
    connect(ui->dxBarButtonExport2, &QAction::triggered, this,
            [this] { Export(cxGrid2DBTableView1, QStringLiteral("ReportABC_product.xlsx")); });
    connect(ui->dxBarButtonExport3, &QAction::triggered, this,
            [this] { Export(cxGrid3DBTableView1, QStringLiteral("ReportXYZ_product.xlsx")); });
    // The last argument is the field used to find the focused row again. Counterparties have an
    // ID; the product grids show none, so their rows are found by name.
    connect(ui->dxBarButtonRefresh1, &QAction::triggered, this,
            [this] { Refresh(ResultCompany, cxGrid1DBTableView1, QStringLiteral("ID")); });
    connect(ui->dxBarButtonRefresh2, &QAction::triggered, this,
            [this] { Refresh(ResultProduct, cxGrid2DBTableView1, QStringLiteral("NAME")); });
    connect(ui->dxBarButtonRefresh3, &QAction::triggered, this,
            [this] { Refresh(ResultXYZ, cxGrid3DBTableView1, QStringLiteral("NAME")); });
    // Comes last because it writes to the columns of the third grid, which BuildGrid made.
    SetMonthCaptions();
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
Tfrm_ReportABC::~Tfrm_ReportABC() = default;

void Tfrm_ReportABC::BuildGrid(int Tab)
{
    QWidget* pages[] = {ui->cxTabSheetCompany, ui->cxTabSheetProduct, ui->cxTabSheetXYZ};
    QBoxLayout* layouts[] = {ui->companyLayout, ui->productLayout, ui->xyzLayout};
    // Addresses of the members, so that one body can fill the right pair for any tab.
    grid::Grid** grids[] = {&cxGrid1, &cxGrid2, &cxGrid3};
    grid::TableView** views[] = {&cxGrid1DBTableView1, &cxGrid2DBTableView1, &cxGrid3DBTableView1};
    ado::DataSource* sources[] = {DataSource1, DataSource2, DataSource3};
    // The names follow the tab: tab 0 gives "cxGrid1" and "cxGrid1DBTableView1", matching the
    // column prefixes below.
    const QString gridName = QStringLiteral("cxGrid%1").arg(Tab + 1);
    grid::TableView* view = reports::NewReportGrid(pages[Tab], layouts[Tab], *grids[Tab], gridName,
                                                   gridName + QStringLiteral("DBTableView1"), sources[Tab], 1);
    *views[Tab] = view;
    QStringList numeric;
    if (Tab == 0) {
        reports::AddColumns(view, {{"cxGrid1DBTableView1ID", "ID", "ID", 60},
                                   {"cxGrid1DBTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 300},
                                   {"cxGrid1DBTableView1SUMMA", "SUMMA", "Сумма", 120},
                                   {"cxGrid1DBTableView1PART_PERCENT", "PART_PERCENT", "Процент от общ. суммы", 140},
                                   {"cxGrid1DBTableView1GROWTH_PERCENT", "GROWTH_PERCENT", "Накопительный процент", 140},
                                   {"cxGrid1DBTableView1ABC_CLASS", "ABC_CLASS", "ABC класс", 80}});
        numeric = {QStringLiteral("SUMMA"), QStringLiteral("PART_PERCENT"), QStringLiteral("GROWTH_PERCENT")};
    } else if (Tab == 1) {
        reports::AddColumns(view, {{"cxGrid2DBTableView1NAME", "NAME", "Товар (наименование)", 340},
                                   {"cxGrid2DBTableView1SUMMA", "SUMMA", "Кол-во/сумма", 120},
                                   {"cxGrid2DBTableView1PART_PERCENT", "PART_PERCENT", "% от общ. кол-ва/суммы", 140},
                                   {"cxGrid2DBTableView1GROWTH_PERCENT", "GROWTH_PERCENT", "Накопительный процент", 140},
                                   {"cxGrid2DBTableView1ABC_CLASS", "ABC_CLASS", "ABC класс", 80}});
        numeric = {QStringLiteral("SUMMA"), QStringLiteral("PART_PERCENT"), QStringLiteral("GROWTH_PERCENT")};
    } else {
        // The six month columns start without captions; SetMonthCaptions writes them, since they
        // depend on the chosen start month.
        reports::AddColumns(view, {{"cxGrid3DBTableView1NAME", "NAME", "Товар (наименование)", 260},
                                   {"cxGrid3DBTableView1SUMMA1", "SUMMA1", "", 80},
                                   {"cxGrid3DBTableView1SUMMA2", "SUMMA2", "", 80},
                                   {"cxGrid3DBTableView1SUMMA3", "SUMMA3", "", 80},
                                   {"cxGrid3DBTableView1SUMMA4", "SUMMA4", "", 80},
                                   {"cxGrid3DBTableView1SUMMA5", "SUMMA5", "", 80},
                                   {"cxGrid3DBTableView1SUMMA6", "SUMMA6", "", 80},
                                   {"cxGrid3DBTableView1AVERAGE", "AVERAGE", "Ср. знач.", 80},
                                   {"cxGrid3DBTableView1SQUARE_DEVIATION", "SQUARE_DEVIATION", "Сркв.откл.", 80},
                                   {"cxGrid3DBTableView1XYZ_PERCENT", "XYZ_PERCENT", "%", 70},
                                   {"cxGrid3DBTableView1XYZ_CLASS", "XYZ_CLASS", "Класс", 60}});
        numeric = {QStringLiteral("SUMMA1"), QStringLiteral("SUMMA2"), QStringLiteral("SUMMA3"),
                   QStringLiteral("SUMMA4"), QStringLiteral("SUMMA5"), QStringLiteral("SUMMA6"),
                   QStringLiteral("AVERAGE"), QStringLiteral("SQUARE_DEVIATION"), QStringLiteral("XYZ_PERCENT")};
        // the note stays below the grid
        ui->xyzLayout->removeWidget(ui->LabelXYZNote);
        ui->xyzLayout->addWidget(ui->LabelXYZNote);
    }
    for (grid::Column* column : view->columns()) {
        column->setReadOnly(true);
        // ID is not in the list, so it keeps its plain form without decimals.
        if (numeric.contains(column->fieldName()))
            ShowFixed2(column);
    }
    // The ABC tabs get totals for the amount and its share. GROWTH_PERCENT is left out because it
    // is a running total: rows of 50, 80 and 100 would add up to a meaningless 230. The XYZ tab
    // has no footer.
    if (Tab < 2) {
        view->setFooter(true);
        for (const char* field : {"SUMMA", "PART_PERCENT"})
            for (grid::Column* column : view->columns())
                if (column->fieldName() == QLatin1String(field))
                    column->setFooterSummary(grid::SummaryKind::Sum);
    }
}

void Tfrm_ReportABC::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Showing the window again after hiding it must not reset the dates and recalculate, so the
    // preparation runs once per instance.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The exports follow the right to save reports; the counterparties are calculated for
// all time at once.
void Tfrm_ReportABC::FormShow()
{
    // The button's present state counts too: an export already disabled stays so whatever the
    // rights say. Without a data module the exports are off.
    const bool save = ui->ToolButton37->isEnabled() && DataModule1 && DataModule1->GeneralRights.ReportSave;
    for (QAction* a : {ui->ToolButton37, ui->dxBarButtonExport2, ui->dxBarButtonExport3})
        a->setEnabled(save);
    // The links are bound before the first tab is shown, so the link that tab makes current
    // already has its grid.
    if (frm_PrintUtils) {
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkGridABCCompany"), cxGrid1);
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkGridABCProduct"), cxGrid2);
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkGridXYZProduct"), cxGrid3);
    }
    // currentChanged fires only on a real change of page. With page 0 already current the show has
    // to be called directly, and calling it in both cases would calculate twice.
    if (ui->cxPageControl1->currentIndex() != 0)
        ui->cxPageControl1->setCurrentIndex(0);   // runs the tab's show
    else
        cxTabSheetCompanyShow();
}

void Tfrm_ReportABC::cxTabSheetCompanyShow()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkGridABCCompany"));
    // Runs at each visit to the tab, so a period typed earlier is replaced by the whole time span.
    AllTimeCompany();
}

void Tfrm_ReportABC::cxTabSheetProductShow()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkGridABCProduct"));
    AllTimeProduct();
}

void Tfrm_ReportABC::cxTabSheetXYZShow()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkGridXYZProduct"));
    // Set before calculating, because CalculateXYZ takes both the captions and the start month
    // from this edit.
    ui->DateStartMonth->setDate(QDate::currentDate());
    CalculateXYZ();
}

QDate Tfrm_ReportABC::GetMinDate(bool Goods, int Basis)
{
    // Maps the basis to the source number the database function expects. Counterparties pass their
    // basis through, 0 or 1; products use source 1 for both of theirs, so (true, 0) gives 1. Any
    // other basis, such as -1 for no selection, gives -1 and no query is made.
    const int source = Goods ? (Basis == 0 || Basis == 1 ? 1 : -1) : (Basis == 0 || Basis == 1 ? Basis : -1);
    if (source < 0 || !DataModule1)
        return EarliestDate;
    ado::Query query(DataModule1->ADOConnection1);
    query.setSql(QStringLiteral("SELECT dbo.ABC_FIRST_DATE(CAST(:BASIS AS integer)) AS FIRST_DATE"));
    query.paramByName(QStringLiteral("BASIS")).setValue(source);
    query.open();
    // No row, or a value without a valid date, falls back to EarliestDate, which the edit then
    // shows as blank.
    const QDate first = query.isEmpty() ? QDate() : query.fieldByName(QStringLiteral("FIRST_DATE")).asDateTime().date();
    return first.isValid() ? first : EarliestDate;
}

void Tfrm_ReportABC::AllTimeCompany()
{
    try {
        // If the query throws, the start date is still the old one, and the return below keeps a
        // calculation from running on a half-set period.
        ui->DateFromCompany->setDate(GetMinDate(false, ui->ComboBoxBasisCompany->currentIndex()));
        ui->DateToCompany->setDate(QDate::currentDate());
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        return;
    }
    // Outside the try block because Calculate reports its own errors.
    CalculateCompany();
}

void Tfrm_ReportABC::AllTimeProduct()
{
    try {
        // The same order as for counterparties: both dates are set first, then the calculation
        // reads them.
        ui->DateFromProduct->setDate(GetMinDate(true, ui->ComboBoxBasisProduct->currentIndex()));
        ui->DateToProduct->setDate(QDate::currentDate());
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        return;
    }
    CalculateProduct();
}

QList<int> Tfrm_ReportABC::ExcludedIds() const
{
    QList<int> ids;
    // The order and any duplicates of the list are kept.
    for (int i = 0; i < ui->ListExclude->count(); ++i)
        ids << ui->ListExclude->item(i)->text().toInt();
    return ids;
}

namespace {

// the period's bounds: an empty "from" is 1 January 1899; "to" takes in its whole day
QPair<QDateTime, QDateTime> Bounds(QDateEdit* From, QDateEdit* To)
{
    const QDate from = From->date() <= EarliestDate ? EarliestDate : From->date();
    return {QDateTime(from, QTime(0, 0)), QDateTime(To->date(), QTime(23, 59, 59))};
}

} // namespace

void Tfrm_ReportABC::CalculateCompany()
{
    // Indexed by the combo box position: 0 is paid financial movements, 1 is goods sold.
    static const char* const procedures[] = {"CALCULATE_ABC_CLASS", "CALCULATE_ABC_CLASS_SALE"};
    const int basis = ui->ComboBoxBasisCompany->currentIndex();
    // Keeps the index inside the array; an empty combo box reports -1.
    if (basis < 0 || basis > 1)
        return;
    QStringList ids;
    // The ids travel as one PostgreSQL array literal: 3 and 7 become "{3,7}", and an empty list
    // becomes "{}", which is a valid array that excludes nobody.
    for (int id : ExcludedIds())
        ids << QString::number(id);
    const auto [from, to] = Bounds(ui->DateFromCompany, ui->DateToCompany);
    // A function name cannot be a query parameter, so it is put into the text, and only from the
    // fixed table above. The user's values go as parameters. The A and B limits are sent; C is
    // not.
    Calculate(ResultCompany,
              QStringLiteral("SELECT * FROM dbo.%1(CAST(:ID_NOT_INCLUDED AS integer[]), CAST(:DATE1 AS timestamp), "
                             "CAST(:DATE2 AS timestamp), CAST(:A_LIMIT AS numeric), CAST(:B_LIMIT AS numeric))")
                  .arg(QLatin1String(procedures[basis])),
              {{QStringLiteral("ID_NOT_INCLUDED"), QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')))},
               {QStringLiteral("DATE1"), from},
               {QStringLiteral("DATE2"), to},
               {QStringLiteral("A_LIMIT"), ui->SpinACompany->value()},
               {QStringLiteral("B_LIMIT"), ui->SpinBCompany->value()}});
}

void Tfrm_ReportABC::CalculateProduct()
{
    // Position 0 ranks by quantity, position 1 by income, as in the combo box.
    static const char* const procedures[] = {"CALCULATE_ABC_CLASS_PRODUCT_COUNT", "CALCULATE_ABC_CLASS_PRODUCT_SUM"};
    const int basis = ui->ComboBoxBasisProduct->currentIndex();
    if (basis < 0 || basis > 1)
        return;
    const auto [from, to] = Bounds(ui->DateFromProduct, ui->DateToProduct);
    // Unlike the counterparty functions, these take no list of exclusions.
    Calculate(ResultProduct,
              QStringLiteral("SELECT * FROM dbo.%1(CAST(:DATE1 AS timestamp), CAST(:DATE2 AS timestamp), "
                             "CAST(:A_LIMIT AS numeric), CAST(:B_LIMIT AS numeric))")
                  .arg(QLatin1String(procedures[basis])),
              {{QStringLiteral("DATE1"), from},
               {QStringLiteral("DATE2"), to},
               {QStringLiteral("A_LIMIT"), ui->SpinAProduct->value()},
               {QStringLiteral("B_LIMIT"), ui->SpinBProduct->value()}});
}

void Tfrm_ReportABC::CalculateXYZ()
{
    SetMonthCaptions();
    // Any day stands for its month: 17 May is sent as 1 May at 00:00.
    const QDate start = ui->DateStartMonth->date();
    // The month count of 6 is tied to the fields SUMMA1 to SUMMA6, their grid columns and the loop
    // in SetMonthCaptions; changing one means changing them all.
    Calculate(ResultXYZ,
              QStringLiteral("SELECT * FROM dbo.CALCULATE_ABC_CLASS_PRODUCT_XYZ(CAST(:DATE1 AS timestamp), "
                             "CAST(:COUNT_MONTH AS integer), CAST(:X_LIMIT AS numeric), CAST(:Y_LIMIT AS numeric))"),
              {{QStringLiteral("DATE1"), QDateTime(QDate(start.year(), start.month(), 1), QTime(0, 0))},
               {QStringLiteral("COUNT_MONTH"), 6},
               {QStringLiteral("X_LIMIT"), ui->SpinX->value()},
               {QStringLiteral("Y_LIMIT"), ui->SpinY->value()}});
}

// A stopped calculation changes nothing; a failed one is shown and the grid keeps what
// it showed.
void Tfrm_ReportABC::Calculate(reports::TResultDataSet* Target, const QString& Sql,
                               const QList<QPair<QString, QVariant>>& Params)
{
    if (!DataModule1 || !DataModule1->ADOConnection1)
        return;
    Calculating = true;
    // Clears the flag on every way out, including the early return and an exception.
    const auto finished = qScopeGuard([this] { Calculating = false; });
    try {
        std::optional<reports::TCalculationResult> result = reports::RunCancellable(
            this, QStringLiteral("Идёт расчёт классификации…"), DataModule1->ADOConnection1->settings(), Sql, Params);
        // An empty result means the user stopped the calculation.
        if (!result)
            return;
        // The dataset is closed only now, when the new result is in hand, which is why the old
        // rows survive a stop or a failure of the query. The rows are replaced while it is closed,
        // and opening it shows them.
        Target->close();
        Target->SetResult(std::move(*result));
        Target->open();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_ReportABC::Refresh(reports::TResultDataSet* Result, grid::TableView*, const QString& Key)
{
    // The key must be read before closing, as the current row is lost then. A closed or empty
    // dataset gives an invalid value, and the search below is skipped.
    const QVariant focused = Result->active() && !Result->isEmpty() ? Result->fieldByName(Key).value() : QVariant();
    Result->close();
    Result->open();
    if (focused.isValid())
        Result->locate(Key, focused);
}

void Tfrm_ReportABC::Export(grid::TableView* View, const QString& FileName)
{
    // The main window does the export; without one the command does nothing.
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(View, FileName);
}

void Tfrm_ReportABC::SetMonthCaptions()
{
    const QDate start = ui->DateStartMonth->date();
    // An invalid date counts as January. The loop below reads six captions, so MonthCaptions must
    // return at least that many.
    const QStringList captions = reports::abc::MonthCaptions(start.isValid() ? start.month() : 1, QLocale());
    // Columns are matched by field name, not by place: i = 0 fills SUMMA1 and i = 5 fills SUMMA6.
    for (int i = 0; i < 6; ++i)
        for (grid::Column* column : cxGrid3DBTableView1->columns())
            if (column->fieldName() == QStringLiteral("SUMMA%1").arg(i + 1))
                column->setCaption(captions.at(i));
}

void Tfrm_ReportABC::BalanceChanged(QSpinBox* A, QSpinBox* B, QSpinBox* C, bool AChanged)
{
    // Each setValue below can fire valueChanged and lead back here. Without this test, writing A
    // would start a second balancing while B and C still hold their old numbers.
    if (m_balancing)
        return;
    m_balancing = true;
    // Balance works on these copies, so the spin boxes are written once it has settled all three.
    int a = A->value(), b = B->value(), c = C->value();
    reports::abc::Balance(a, b, c, AChanged);
    A->setValue(a);
    B->setValue(b);
    C->setValue(c);
    m_balancing = false;
}

void Tfrm_ReportABC::XChanged()
{
    // Equal limits are allowed. With Y at 25, an X of 30 brings the message and is set back to 25.
    if (m_balancing || ui->SpinX->value() <= ui->SpinY->value())
        return;
    // Raised before the message, so it covers both the time the message is up and the correction
    // that follows.
    m_balancing = true;
    DataModule1->ShowPlainMessage(QStringLiteral("Граница X-класса не должна превышать границу Y-класса."));
    ui->SpinX->setValue(ui->SpinY->value());
    m_balancing = false;
}

void Tfrm_ReportABC::YChanged()
{
    if (m_balancing)
        return;
    m_balancing = true;
    if (ui->SpinX->value() > ui->SpinY->value()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Граница X-класса не должна превышать границу Y-класса."));
        ui->SpinY->setValue(ui->SpinX->value());
    }
    // Z mirrors Y and is set after the correction, so it takes the final value: with X at 10, a Y
    // of 5 is raised to 10 and Z becomes 10. It is set here because the flag stops the nested call
    // that the correction causes. XChanged leaves Y alone and so has no need to touch Z.
    ui->SpinZ->setValue(ui->SpinY->value());
    m_balancing = false;
}
