#include "Tfrm_ReportPlati.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportPlati.h"
#include "views/ChartGrid.h"
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

Tfrm_ReportPlati* frm_ReportPlati = nullptr;

namespace {

// a payment is in the period when its day lies between the two dates, both included
const QString DayCondition = QStringLiteral(
    " AND (LIST_MANYS.DATE_MANY >= CAST(:DAT1 AS date) AND LIST_MANYS.DATE_MANY < CAST(:DAT2 AS date) + 1) ");
const QString All = QStringLiteral("ВСЕ");

grid::ButtonEditor* newChoiceBox(QWidget* Parent, const QString& Name)
{
    grid::EditorProperties props = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    props.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("✕")}, grid::EditorButton{}};
    auto* box = new grid::ButtonEditor(props, Parent);
    box->setObjectName(Name);
    box->lineEdit()->setReadOnly(true);
    box->setMinimumWidth(180);
    return box;
}


} // namespace

QColor Tfrm_ReportPlati::ExpenseTint() { return QColor(255, 210, 210); }

Tfrm_ReportPlati::Tfrm_ReportPlati(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportPlati>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery1 = reports::NewReportQuery(this, "ADOQuery1", DataSource1, "DataSource1", true);
    connect(ADOQuery1, &ado::DataSet::opened, this, [this] { ADOQuery1AfterOpen(); });
    ADOQuery_SELECT_SCHETS = new ado::Query(connection, this);
    ADOQuery_SELECT_SCHETS->setObjectName(QStringLiteral("ADOQuery_SELECT_SCHETS"));
    ADOQuery_SELECT_SCHETS->setSql(QStringLiteral(
        "SELECT * FROM LIST_SPR_SCHETS_MONY WHERE ID_LIST_SPR_LIST_SCHETS_MONY = :ID_LIST_SPR_LIST_SCHETS_MONY"));
    ADOQuery_STAT = new ado::Query(connection, this);
    ADOQuery_STAT->setObjectName(QStringLiteral("ADOQuery_STAT"));
    ADOQuery_STAT->setSql(
        QStringLiteral("SELECT * FROM LIST_SPR_STAT_MONY WHERE ID_LIST_SPR_STAT_MONY = :ID_LIST_SPR_STAT_MONY"));
    ADOQuery_select_accounts =
        reports::NewReportQuery(this, "ADOQuery_select_accounts", DataSource_accounts, "DataSource_accounts", true);
    ADOQuery_select_accounts->setSql(QStringLiteral(
        "SELECT ID_LIST_SPR_LIST_SCHETS_MONY, NAME_SCHET, SALDO_RUR, SALDO_CUR, SALDO_DATE, RAZDEL, "
        "dbo.CALC_ACCOUNT_BALANCE_RUR(ID_LIST_SPR_LIST_SCHETS_MONY, CAST(:DATE_END AS date)) AS BALANCE_RUR, "
        "dbo.CALC_ACCOUNT_BALANCE_CUR(ID_LIST_SPR_LIST_SCHETS_MONY, CAST(:DATE_END1 AS date)) AS BALANCE_CUR "
        "FROM LIST_SPR_SCHETS_MONY ORDER BY NAME_SCHET"));
    // every reopening of the chosen account or article shows its name and runs the search
    for (ado::Query* choice : {ADOQuery_SELECT_SCHETS, ADOQuery_STAT})
        connect(choice, &ado::DataSet::opened, this, [this] {
            ShowChoices();
            ButtonSearchClick();
        });

    // the account and article boxes: the first button clears, the second picks
    cxDBButtonEdit_SCHETS = newChoiceBox(ui->PanelFilter, QStringLiteral("cxDBButtonEdit_SCHETS"));
    ui->PanelFilterLayout->insertWidget(ui->PanelFilterLayout->indexOf(ui->Label4) + 1, cxDBButtonEdit_SCHETS);
    DBButtonEdit_STAT = newChoiceBox(ui->PanelFilter, QStringLiteral("DBButtonEdit_STAT"));
    ui->PanelFilterLayout->insertWidget(ui->PanelFilterLayout->indexOf(ui->Label5) + 1, DBButtonEdit_STAT);
    connect(cxDBButtonEdit_SCHETS, &grid::ButtonEditor::buttonClicked, this,
            [this](int index) { cxDBButtonEdit_SCHETSPropertiesButtonClick(index); });
    connect(DBButtonEdit_STAT, &grid::ButtonEditor::buttonClicked, this,
            [this](int index) { DBButtonEdit_STATPropertiesButtonClick(index); });

    auto* view = reports::NewReportGrid(ui->cxTabSheet1, ui->tableLayout, GridMONY, QStringLiteral("GridMONY"),
                                        QStringLiteral("GridDBBandedTableViewMONY"), DataSource1);
    GridDBBandedTableViewMONY = view;
    view->setFooter(true);
    reports::AddColumns(view, {{"GridDBBandedTableViewMONYID_MANY", "ID_MANY", "", 50},
                               {"GridDBBandedTableViewMONYNAPR_MONY", "NAPR_MONY", "Направление", 90},
                               {"GridDBBandedTableViewMONYdate_money", "date_money", "Дата", 80},
                               {"GridDBBandedTableViewMONYTIME_MONY", "TIME_MONY", "Время", 55},
                               {"GridDBBandedTableViewMONYNAME_SCHET", "NAME_SCHET", "Счет", 130},
                               {"GridDBBandedTableViewMONYSTAT_NAME_MONY", "STAT_NAME_MONY", "Статья", 130},
                               {"GridDBBandedTableViewMONYSUMM_RESULT_VALUTA", "SUMM_RESULT_VALUTA", "Сумма валюта", 100},
                               {"GridDBBandedTableViewMONYSUMM_RESULT_RUB", "SUMM_RESULT_RUB", "Сумма", 100},
                               {"GridDBBandedTableViewMONYNAME_VALUTA", "NAME_VALUTA", "Валюта", 70},
                               {"GridDBBandedTableViewMONYKURS_RUR", "KURS_RUR", "Курс", 60},
                               {"GridDBBandedTableViewMONYID_COMPANY", "ID_COMPANY", "ID Контрагента", 70},
                               {"GridDBBandedTableViewMONYCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 180},
                               {"GridDBBandedTableViewMONYHOLDING_NAME", "HOLDING_NAME", "Холдинг", 110},
                               {"GridDBBandedTableViewMONYTIP_DOCUMENT", "TIP_DOCUMENT", "Документ", 110},
                               {"GridDBBandedTableViewMONYDOCUMENTS_NUMBER_DOC", "DOCUMENTS_NUMBER_DOC", "№ Док.", 60},
                               {"GridDBBandedTableViewMONYDATA_DOCUMENT", "DATA_DOCUMENT", "Дата док.", 80},
                               {"GridDBBandedTableViewMONYSUMMA", "SUMMA", "Сумма док.", 90},
                               {"GridDBBandedTableViewMONYID_PRIZNAK_MANY", "ID_PRIZNAK_MANY", "Форма оплаты", 110},
                               {"GridDBBandedTableViewMONYAGENT_NAME", "AGENT_NAME", "Агент", 120},
                               {"GridDBBandedTableViewMONYMANAGER_NAME", "MANAGER_NAME", "Ответственный ", 130},
                               {"GridDBBandedTableViewMONYMANAGER_NAME_CREATOR", "MANAGER_NAME_CREATOR", "Добавил", 130},
                               {"GridDBBandedTableViewMONYDISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Отдел", 110},
                               {"GridDBBandedTableViewMONYID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "№ Проекта", 70},
                               {"GridDBBandedTableViewMONYNAME_PROJECT", "NAME_PROJECT", "Проект", 120},
                               {"GridDBBandedTableViewMONYmonth", "month", "Месяц", 90},
                               {"GridDBBandedTableViewMONYKR_NAME", "KR_NAME", "Выписан от реквизитов", 130},
                               {"GridDBBandedTableViewMONYDOP_PRIM", "DOP_PRIM", "Примечание", 150},
                               {"GridDBBandedTableViewMONYMANAGER_NAME_ADD", "MANAGER_NAME_ADD", "Добавил", 120},
                               {"GridDBBandedTableViewMONYDATE_ADD", "DATE_ADD", "Дата добавления", 110},
                               {"GridDBBandedTableViewMONYMANAGER_NAME_UPD", "MANAGER_NAME_UPD", "Изменил", 120},
                               {"GridDBBandedTableViewMONYDATE_UPD", "DATE_UPD", "Дата изменения", 110},
                               {"GridDBBandedTableViewMONYDOC_COMPANY_NAME", "DOC_COMPANY_NAME", "Контрагент связанного документа", 160},
                               {"GridDBBandedTableViewMONYcolor_status", "color_status", "", 23},
                               {"GridDBBandedTableViewMONYID_SUB_PRIZNAK_MANY", "ID_SUB_PRIZNAK_MANY", "Признак оплаты", 110}});
    view->column(0)->setAlternateCaption(QStringLiteral("Код"));
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    for (const char* c : {"GridDBBandedTableViewMONYdate_money", "GridDBBandedTableViewMONYDATA_DOCUMENT"})
        view->columnByName(QLatin1String(c))->setEditor(date);
    view->columnByName(QStringLiteral("GridDBBandedTableViewMONYDOP_PRIM"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    view->columnByName(QStringLiteral("GridDBBandedTableViewMONYcolor_status"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    for (const char* c : {"GridDBBandedTableViewMONYSUMM_RESULT_VALUTA", "GridDBBandedTableViewMONYSUMM_RESULT_RUB"}) {
        grid::Column* amount = view->columnByName(QLatin1String(c));
        reports::ShowAsMoney(amount);
        amount->setFooterSummary(grid::SummaryKind::Sum);
        amount->setGroupSummary(grid::SummaryKind::Sum);
    }
    reports::ShowAsMoney(view->columnByName(QStringLiteral("GridDBBandedTableViewMONYSUMMA")));
    grid::Column* direction = view->columnByName(QStringLiteral("GridDBBandedTableViewMONYNAPR_MONY"));
    direction->setFooterSummary(grid::SummaryKind::Count);
    // the direction cell of an expense is pink while it does not hold the focus
    view->OnCustomDrawCell = [direction](grid::TableView* v, grid::TableView::CellDraw& cell) {
        if (cell.column != direction || cell.focused)
            return;
        try {
            if (v->value(cell.record, direction).toString().compare(QStringLiteral("РАСХОД"), Qt::CaseInsensitive) == 0)
                cell.background = ExpenseTint();
        } catch (const std::exception&) {
        }
    };
    grid::Column* company = view->columnByName(QStringLiteral("GridDBBandedTableViewMONYCOMPANY_NAME"));
    view->OnCellDblClick = [this, company, direction](grid::TableView*, int, grid::Column* column, bool& handled) {
        handled = true;
        if (column == company)
            ToolButton1Click();
        else if (column == direction)
            dxBarButton2Click();
    };

    // the balances of the accounts
    auto* balances = reports::NewReportGrid(ui->cxTabSheet3, ui->balanceLayout, GridOst, QStringLiteral("GridOst"),
                                            QStringLiteral("GridDBTableViewOst"), DataSource_accounts);
    GridDBTableViewOst = balances;
    balances->setGroupByBox(false);
    balances->setFooter(true);
    balances->setEmptyText(QStringLiteral("Нажмите [Рассчитать], чтобы увидеть данные по остаткам"));
    reports::AddColumns(balances, {{"GridDBTableViewOstNAME_SCHET", "NAME_SCHET", "Счет", 260},
                                   {"GridDBTableViewOstSALDO_DATE", "SALDO_DATE", "[Ввод начальных остатков]", 160},
                                   {"GridDBTableViewOstBALANCE_CUR", "BALANCE_CUR", "[Остаток в валюте]", 140},
                                   {"GridDBTableViewOstBALANCE_RUR", "BALANCE_RUR", "[Остаток]", 140}});
    balances->columnByName(QStringLiteral("GridDBTableViewOstSALDO_DATE"))->setEditor(date);
    for (const char* c : {"GridDBTableViewOstBALANCE_CUR", "GridDBTableViewOstBALANCE_RUR"}) {
        grid::Column* amount = balances->columnByName(QLatin1String(c));
        reports::ShowAsMoney(amount);
        amount->setFooterSummary(grid::SummaryKind::Sum);
    }
    balances->OnCustomDrawCell = [](grid::TableView*, grid::TableView::CellDraw& cell) {
        if (cell.column && cell.column->fieldName().startsWith(QLatin1String("BALANCE_")))
            cell.bold = true;
    };

    reports::AddChartCuts(ui->GridChart, DataSource1, {{"Направление средств", "GridChartDirection", "NAPR_MONY"}},
                          QStringLiteral("Сумма"), QStringLiteral("SUM_RUB"), views::Summary::Sum, 1);
    reports::AddChartCuts(ui->GridChart, DataSource1,
                          {{"Ответственный", "GridChartManager", "MANAGER_NAME"},
                           {"Форма оплаты", "GridChartForm", "DISCRIPTION"},
                           {"Признак оплаты", "GridChartStatus", "DISCRIPTION_SUB_MANY"},
                           {"Отдел", "GridChartDepartment", "DISCRIPT_GROUP_COMPANY"},
                           {"Дата", "GridChartDate", "date_money"},
                           {"Месяц", "GridChartMonth", "month"},
                           {"Контрагент", "GridChartCompany", "COMPANY_NAME"},
                           {"Счет", "GridChartAccount", "NAME_SCHET"},
                           {"Статья", "GridChartArticle", "STAT_NAME_MONY"},
                           {"Агент", "GridChartAgent", "AGENT_NAME"},
                           {"Страна", "GridChartCountry", "COUNTRY_COMPANY"},
                           {"Регион", "GridChartRegion", "REGION"},
                           {"Город", "GridChartCity", "CITY"}},
                          QStringLiteral("Сумма"), QStringLiteral("SUMM_RESULT_RUB"), views::Summary::Sum, 1);

    Frame = new reports::TPeriodReportFrame(
        this, {4, QStringLiteral("Grid4"), QStringLiteral("Reports.xlsx"), QStringLiteral("Отчет [Финансовые движения]"),
               QStringLiteral("ReportLinkPlatiGrid"), QStringLiteral("ReportLinkPlatiChart")});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = view;
    Frame->TableGrid = GridMONY;
    Frame->ChartGrid = ui->GridChart;
    Frame->LevelTree = ui->tv_levels;
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->ButtonPeriod);
    // the finish date may be left empty: the balances then ask for it
    ui->DateEdit2->setMinimumDate(QDate(1900, 1, 1));
    ui->DateEdit2->setSpecialValueText(QStringLiteral(" "));
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    for (QRadioButton* r : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3})
        connect(r, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheet1Show();
        else if (page == 1)
            cxTabSheet2Show();
        else
            cxTabSheet3Show();
    });
    connect(ui->tv_levels, &QTreeWidget::itemClicked, this, [this] { tv_levelsClick(); });

    // the bars: the table's, the chart's and the balances'
    QMenu* print = reports::NewPrintMenu(this);
    ui->dxBarManager1Bar1->addActions({ui->dxBarButton2, ui->ToolButton1, ui->dxBarButton6});
    reports::AddMenuToBar(ui->dxBarManager1Bar1, print);
    ui->dxBarManager1Bar1->addActions({ui->ToolButton37, ui->dxBarButton8});
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    PopupMenu->addActions({ui->dxBarButton2, ui->ToolButton1, ui->dxBarButton6});
    PopupMenu->addMenu(print);
    PopupMenu->addActions({ui->ToolButton37, ui->dxBarButton8});
    reports::BindGridMenu(view, PopupMenu);
    dxBarSubItem5 = reports::BuildChartBar(ui->dxBarManager1Bar2, ui->GridChart);
    dxBarSubItem5->setObjectName(QStringLiteral("dxBarSubItem5"));
    ui->dxBarManager1Bar3->addAction(ui->cxButton1);
    reports::AddMenuToBar(ui->dxBarManager1Bar3, reports::NewPrintMenu(this));
    ui->dxBarManager1Bar3->addAction(ui->dxBarButton22);
    const std::pair<QAction*, void (Tfrm_ReportPlati::*)()> commands[] = {
        {ui->dxBarButton2, &Tfrm_ReportPlati::dxBarButton2Click},
        {ui->ToolButton1, &Tfrm_ReportPlati::ToolButton1Click},
        {ui->dxBarButton6, &Tfrm_ReportPlati::dxBarButton6Click},
        {ui->ToolButton37, &Tfrm_ReportPlati::MSExcellxls1Click},
        {ui->dxBarButton8, &Tfrm_ReportPlati::dxBarButton8Click},
        {ui->cxButton1, &Tfrm_ReportPlati::cxButton1Click},
        {ui->dxBarButton22, &Tfrm_ReportPlati::dxBarButton22Click}};
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportPlati::~Tfrm_ReportPlati()
{
    if (frm_ReportPlati == this)
        frm_ReportPlati = nullptr;
}

void Tfrm_ReportPlati::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ReportPlati::done(int Result)
{
    FormCloseQuery();
    QDialog::done(Result);
}

// The status box gets "ВСЕ" and every payment status and shows the first status, so
// that the first search lists that status's payments.
void Tfrm_ReportPlati::FormShow()
{
    if (MainWindowLink)
        MainWindowLink->PrepareReportCharts(this);
    QComboBox* statuses = ui->ComboBox_SUB_PRIZNAK_MANY;
    statuses->clear();
    statuses->addItem(All);
    std::unique_ptr<ado::Query> q(DataModule1->CreateQuery(
        QStringLiteral("SELECT ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY FROM SUB_PRIZNAK_MANY ORDER BY ID_SUB_PRIZNAK_MANY"),
        true));
    if (q && q->active()) {
        q->forEachRow([&](int row) { statuses->addItem(q->value(row, 1).toString()); });
        statuses->setCurrentIndex(statuses->count() > 1 ? 1 : -1);
    } else {
        statuses->setCurrentIndex(-1);
    }
    Frame->AddCustomFields(5, QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Финансы] "));
    Frame->RestoreLayout();
    ButtonSearchClick();
    Frame->BindPrintLinks();
    if (frm_PrintUtils)
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkPlatiGridOst"), GridOst);
    Frame->TableTabShown();
}

void Tfrm_ReportPlati::FormCloseQuery()
{
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    Frame->StoreLayout();
}

int Tfrm_ReportPlati::StatusIdByName(const QString& Name)
{
    std::unique_ptr<ado::Query> q(new ado::Query(DataModule1->ADOConnection1));
    q->setSql(QStringLiteral("SELECT ID_SUB_PRIZNAK_MANY FROM SUB_PRIZNAK_MANY "
                             "WHERE DISCRIPTION_SUB_MANY = :DISCRIPTION_SUB_MANY ORDER BY ID_SUB_PRIZNAK_MANY"));
    q->paramByName(QStringLiteral("DISCRIPTION_SUB_MANY")).setValue(Name);
    q->open();
    return q->isEmpty() ? 0 : q->fieldByName(QStringLiteral("ID_SUB_PRIZNAK_MANY")).asInteger();
}

// The payments of the days of the period under the user's read filter, narrowed by the
// direction, the status (unless "ВСЕ"), the account and the article; the names are
// compared as whole values, whatever characters they hold.
void Tfrm_ReportPlati::ButtonSearchClick()
{
    if (ui->DateEdit2->date() != ui->DateEdit2->minimumDate())
        Frame->CheckPeriod();
    ADOQuery1->close();
    ADOQuery1->setConnection(DataModule1->ADOConnection1);
    ADOQuery1->setSql(MainWindowLink ? MainWindowLink->ReportSqlText(TMainWindowLink::TReportSql::Payments) : QString());
    ADOQuery1->SQL() << DataModule1->ReadFilterOf(5) << DayCondition;
    QVariantMap values;
    if (ui->RadioButton2->isChecked() || ui->RadioButton3->isChecked()) {
        ADOQuery1->SQL() << QStringLiteral(" AND LIST_MANYS.ID_NAPR = :FILTER_NAPR ");
        values[QStringLiteral("FILTER_NAPR")] = ui->RadioButton2->isChecked() ? 1 : 2;
    }
    const QString status = ui->ComboBox_SUB_PRIZNAK_MANY->currentText();
    if (status != All) {
        ADOQuery1->SQL() << QStringLiteral(" AND LIST_MANYS.ID_SUB_PRIZNAK_MANY = :FILTER_STATUS ");
        values[QStringLiteral("FILTER_STATUS")] = StatusIdByName(status);
    }
    const QString account = cxDBButtonEdit_SCHETS->text();
    if (!account.isEmpty()) {
        ADOQuery1->SQL() << QStringLiteral(" AND LIST_SPR_SCHETS_MONY.NAME_SCHET = :FILTER_SCHET ");
        values[QStringLiteral("FILTER_SCHET")] = account;
    }
    const QString article = DBButtonEdit_STAT->text();
    if (!article.isEmpty()) {
        ADOQuery1->SQL() << QStringLiteral(" AND LIST_SPR_STAT_MONY.STAT_NAME_MONY = :FILTER_STAT ");
        values[QStringLiteral("FILTER_STAT")] = article;
    }
    ADOQuery1->SQL() << QStringLiteral(" ORDER BY LIST_MANYS.DATE_MANY, LIST_MANYS.ID_MANY ");
    for (const char* bound : {"DAT1", "DAT2"}) {
        ado::Parameter& p = ADOQuery1->paramByName(QLatin1String(bound));
        p.setDataType(QMetaType::QDate);
        p.setValue(QLatin1String(bound) == QLatin1String("DAT1") ? ui->DateEdit1->date() : ui->DateEdit2->date());
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ADOQuery1->paramByName(it.key()).setValue(it.value());
    ADOQuery1->open();
}

void Tfrm_ReportPlati::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }

void Tfrm_ReportPlati::ADOQuery1AfterOpen()
{
    Frame->ReopenLookups(
        {{"GridDBBandedTableViewMONYID_PRIZNAK_MANY", DataModule1->ADOQuery_FORM_OPL, "ID_PRIZNAK_MANY", "DISCRIPTION"},
         {"GridDBBandedTableViewMONYID_SUB_PRIZNAK_MANY", DataModule1->ADOQuery_PRIZNAK_OPL, "ID_SUB_PRIZNAK_MANY",
          "DISCRIPTION_SUB_MANY"}});
}

void Tfrm_ReportPlati::cxTabSheet1Show() { Frame->TableTabShown(); }

void Tfrm_ReportPlati::cxTabSheet2Show() { Frame->ChartTabShown(); }

void Tfrm_ReportPlati::cxTabSheet3Show()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkPlatiGridOst"));
}

void Tfrm_ReportPlati::tv_levelsClick() { Frame->LevelClicked(); }

void Tfrm_ReportPlati::ShowChoices()
{
    const std::tuple<ado::Query*, grid::ButtonEditor*, const char*> boxes[] = {
        {ADOQuery_SELECT_SCHETS, cxDBButtonEdit_SCHETS, "NAME_SCHET"}, {ADOQuery_STAT, DBButtonEdit_STAT, "STAT_NAME_MONY"}};
    for (const auto& [query, box, field] : boxes)
        box->setText(query->active() && !query->isEmpty() ? query->fieldByName(QLatin1String(field)).asString()
                                                          : QString());
}

void Tfrm_ReportPlati::ReopenChoice(ado::Query* Query, const QString& KeyParameter, int Key)
{
    Query->close();
    Query->setConnection(DataModule1->ADOConnection1);
    Query->paramByName(KeyParameter).setValue(Key);
    Query->open();
}

void Tfrm_ReportPlati::cxDBButtonEdit_SCHETSPropertiesButtonClick(int Index)
{
    const QString key = QStringLiteral("ID_LIST_SPR_LIST_SCHETS_MONY");
    if (Index == 0) {
        ReopenChoice(ADOQuery_SELECT_SCHETS, key, 0);
        return;
    }
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetSchetMony"), false);
        picker.SetObject("TargetQuery", ADOQuery_SELECT_SCHETS);
        ADOQuery_SELECT_SCHETS->setConnection(DataModule1->ADOConnection1);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_ReportPlati::DBButtonEdit_STATPropertiesButtonClick(int Index)
{
    const QString key = QStringLiteral("ID_LIST_SPR_STAT_MONY");
    if (Index == 0) {
        ReopenChoice(ADOQuery_STAT, key, 0);
        return;
    }
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetStatMony"), false);
        picker.SetObject("TargetQuery", ADOQuery_STAT);
        ADOQuery_STAT->setConnection(DataModule1->ADOConnection1);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_ReportPlati::dxBarButton2Click()
{
    // an empty list has no row to show: the card would open blank
    if (!ADOQuery1->active() || ADOQuery1->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Список финансовых движений не активен, позиция не выбрана."));
        return;
    }
    try {
        TModalWindow card(QStringLiteral("Tfrm_UpdateMany"), true);
        card.SetObject("CallerQuery", ADOQuery1);
        card.Set("PaymentId", ADOQuery1->fieldByName(QStringLiteral("ID_MANY")).asInteger());
        card.Set("CallerKind", 3);
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_ReportPlati::ToolButton1Click() { Frame->OpenCounterparty(DataSource1); }

void Tfrm_ReportPlati::dxBarButton6Click() { Frame->ChooseColumns(); }

void Tfrm_ReportPlati::MSExcellxls1Click()
{
    if (ui->ToolButton37->isEnabled() && ui->cxPageControl1->currentIndex() == 0)
        Frame->Export();
}

void Tfrm_ReportPlati::dxBarButton8Click() { Frame->Refresh(ADOQuery1, QStringLiteral("ID_MANY")); }

// The balance of every account at the end of the finish day; the start date plays no part.
void Tfrm_ReportPlati::cxButton1Click()
{
    QDateEdit* finish = ui->DateEdit2;
    if (finish->date() == finish->minimumDate()) {
        ui->LabelBalanceTitle->setText(QStringLiteral("Остатки по счетам"));
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Вы не ввели дату окончания периода! Остатки по счетам рассчитываются для этой даты! "));
        return;
    }
    ADOQuery_select_accounts->close();
    ADOQuery_select_accounts->setConnection(DataModule1->ADOConnection1);
    for (const char* name : {"DATE_END", "DATE_END1"}) {
        ado::Parameter& p = ADOQuery_select_accounts->paramByName(QLatin1String(name));
        p.setDataType(QMetaType::QDate);
        p.setValue(finish->date());
    }
    ADOQuery_select_accounts->open();
    ui->LabelBalanceTitle->setText(QStringLiteral("Остатки по счетам на ") + finish->text());
}

void Tfrm_ReportPlati::dxBarButton22Click()
{
    if (ui->dxBarButton22->isEnabled() && MainWindowLink)
        MainWindowLink->ExportGridToExcel(GridDBTableViewOst, QStringLiteral("saldo.xlsx"));
}
