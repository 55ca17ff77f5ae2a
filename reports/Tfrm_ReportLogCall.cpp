#include "Tfrm_ReportLogCall.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_PrintUtils.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "media/CallAudio.h"
#include "ui_Tfrm_ReportLogCall.h"
#include <QFileInfo>
#include <QMenu>
#include <QTableView>

Tfrm_ReportLogCall* frm_ReportLogCall = nullptr;

QString FormatDuration(const QVariant& Seconds)
{
    if (Seconds.isNull() || !Seconds.isValid() || !ado::Decimal::canConvert(Seconds))
        return {};
    const qint64 s = ado::Decimal::fromVariant(Seconds).toLongLong();
    return s >= 0 ? media::formatDuration(s) : QString();
}

// Calls with a number whose date lies in the period. A duration is known when both
// times are there, neither lies before the call's date and the end is not before the
// start; otherwise it stays null and adds nothing to the total. The user sees his own
// calls and the calls of the counterparties his read filter admits.
QString Tfrm_ReportLogCall::CallLogSql(const QString& CompanyReadFilter)
{
    const QString unknown = QStringLiteral(
        "LIST_LOG_CALL.TIME_FINAL IS NULL OR LIST_LOG_CALL.TIME_START IS NULL "
        "OR LIST_LOG_CALL.TIME_START < LIST_LOG_CALL.DATE_CAL OR LIST_LOG_CALL.TIME_FINAL < LIST_LOG_CALL.DATE_CAL "
        "OR LIST_LOG_CALL.TIME_FINAL < LIST_LOG_CALL.TIME_START");
    const QString span = QStringLiteral(
        "(date_trunc('second', LIST_LOG_CALL.TIME_FINAL) - date_trunc('second', LIST_LOG_CALL.TIME_START))");
    return QStringLiteral(
               "SELECT LIST_LOG_CALL.ID, LIST_LOG_CALL.DATE_CAL, LIST_LOG_CALL.TIME_START, LIST_LOG_CALL.TIME_FINAL, "
               "LIST_LOG_CALL.TEL_NUMBER, LIST_LOG_CALL.ID_COMPANY, LIST_LOG_CALL.ID_CONTACT_MAN, "
               "LIST_LOG_CALL.ID_CONTACT, LIST_LOG_CALL.PRIM, LIST_LOG_CALL.ID_MANAGER, LIST_LOG_CALL.ID_TIP, "
               "LIST_LOG_CALL.SAVE_FILE, LIST_LOG_CALL.IS_CANCEL, COMPANY.COMPANY_NAME, "
               "LIST_SPR_CATEGORY.NAME AS CATEGORY_COMPANY, LIST_STATUS_COMPANY.STATUS_COMPANY, "
               "VID_COMPANY.DISCRIPTION AS TYPE_COMPANY, LIST_CONTACT_MAN.CONTACT_MAN_NAME, MANAGERS.MANAGER_NAME, "
               "CASE WHEN %1 THEN NULL ELSE TIMESTAMP '1900-01-01' + %2 END AS MINUT, "
               "CASE WHEN %1 THEN NULL ELSE CAST(EXTRACT(EPOCH FROM %2) AS integer) END AS seconds "
               "FROM LIST_LOG_CALL "
               "LEFT OUTER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_LOG_CALL.ID_COMPANY "
               "LEFT OUTER JOIN LIST_STATUS_COMPANY ON LIST_STATUS_COMPANY.ID_LIST_STATUS_COMPANY = "
               "COMPANY.ID_LIST_STATUS_COMPANY "
               "LEFT OUTER JOIN LIST_SPR_CATEGORY ON LIST_SPR_CATEGORY.ID = COMPANY.ID_CATEGORY "
               "LEFT OUTER JOIN VID_COMPANY ON VID_COMPANY.ID_VID_COMPANY = COMPANY.ID_VID_COMPANY "
               "LEFT OUTER JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_LOG_CALL.ID_CONTACT_MAN "
               "LEFT OUTER JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_LOG_CALL.ID_MANAGER "
               "WHERE LIST_LOG_CALL.TEL_NUMBER <> '' "
               "AND LIST_LOG_CALL.DATE_CAL >= CAST(:DAT1 AS timestamp) "
               "AND LIST_LOG_CALL.DATE_CAL < date_trunc('second', CAST(:DAT2 AS timestamp)) + interval '1 second' "
               "AND (LIST_LOG_CALL.ID_MANAGER = :ID_USER OR LIST_LOG_CALL.ID_COMPANY IN "
               "(SELECT COMPANY.ID_COMPANY FROM COMPANY %3)) "
               "ORDER BY LIST_LOG_CALL.DATE_CAL, LIST_LOG_CALL.ID")
        .arg(unknown, span, CompanyReadFilter);
}

Tfrm_ReportLogCall::Tfrm_ReportLogCall(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportLogCall>())
{
    ui->setupUi(this);
    ADOQueryPhoneCall = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQueryPhoneCall->setObjectName(QStringLiteral("ADOQueryPhoneCall"));
    DataSourcePhoneCall = new ado::DataSource(ADOQueryPhoneCall, this);
    DataSourcePhoneCall->setObjectName(QStringLiteral("DataSourcePhoneCall"));

    GridLogCall = new grid::Grid(ui->PanelGrid);
    GridLogCall->setObjectName(QStringLiteral("GridLogCall"));
    ui->PanelGridLayout->addWidget(GridLogCall);
    auto* view = GridLogCall->addView<grid::TableView>(QStringLiteral("GridLogCallDBTableView1"));
    GridLogCallDBTableView1 = view;
    view->setDataSource(DataSourcePhoneCall);
    view->setEditing(false);
    view->setGroupByBox(true);
    view->setFooter(true);
    struct TColumnRow {
        const char* name;
        const char* field;
        const char* caption;
        int width;
    };
    const TColumnRow columns[] = {
        {"GridLogCallDBTableView1ID", "ID", "", 45},
        {"GridLogCallDBTableView1PRIM", "PRIM", "Направление", 110},
        {"GridLogCallDBTableView1DATE_CAL", "DATE_CAL", "Дата", 80},
        {"GridLogCallDBTableView1TIME_START", "TIME_START", "Начало", 70},
        {"GridLogCallDBTableView1TIME_FINAL", "TIME_FINAL", "Завершен", 70},
        {"GridLogCallDBTableView1MINUT", "seconds", " Длит-сть", 75},
        {"GridLogCallDBTableView1TEL_NUMBER", "TEL_NUMBER", "№ Телефона", 110},
        {"GridLogCallDBTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 180},
        {"GridLogCallDBTableView1CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо", 140},
        {"GridLogCallDBTableView1MANAGER_NAME", "MANAGER_NAME", "Ответственный", 130},
        {"GridLogCallDBTableView1SAVE_FILE", "SAVE_FILE", "Файл записи разговора", 180},
        {"GridLogCallDBTableView1STATUS_COMPANY", "STATUS_COMPANY", "Статус контрагента", 120},
        {"GridLogCallDBTableView1TYPE_COMPANY", "TYPE_COMPANY", "Вид контрагента", 120},
        {"GridLogCallDBTableView1CATEGORY_COMPANY", "CATEGORY_COMPANY", "Категория контрагента", 120},
        {"GridLogCallDBTableView1IS_CANCEL", "IS_CANCEL", "Отменен", 60},
    };
    for (const TColumnRow& row : columns) {
        grid::Column* c = view->addColumn(QLatin1String(row.name));
        c->setFieldName(QLatin1String(row.field));
        c->setCaption(QString::fromUtf8(row.caption));
        c->setWidth(row.width);
    }
    view->column(0)->setAlternateCaption(QStringLiteral("Код"));
    grid::Column* direction = view->columnByName(QStringLiteral("GridLogCallDBTableView1PRIM"));
    direction->setFooterSummary(grid::SummaryKind::Count);
    direction->setFooterFormat(QStringLiteral("Всего: %1"));
    view->columnByName(QStringLiteral("GridLogCallDBTableView1DATE_CAL"))->setFooterSummary(grid::SummaryKind::Count);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    view->columnByName(QStringLiteral("GridLogCallDBTableView1DATE_CAL"))->setEditor(date);
    grid::EditorProperties time = grid::EditorProperties::ofKind(grid::EditorKind::Time);
    time.displayFormat = QStringLiteral("HH:mm:ss");
    view->columnByName(QStringLiteral("GridLogCallDBTableView1TIME_START"))->setEditor(time);
    view->columnByName(QStringLiteral("GridLogCallDBTableView1TIME_FINAL"))->setEditor(time);
    view->columnByName(QStringLiteral("GridLogCallDBTableView1IS_CANCEL"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    // the duration as a clock, and the total of the durations below it
    grid::Column* duration = view->columnByName(QStringLiteral("GridLogCallDBTableView1MINUT"));
    duration->setAlternateCaption(QStringLiteral("Продолжительность"));
    duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    duration->setFooterSummary(grid::SummaryKind::Sum);
    duration->OnGetDisplayText = [](grid::Column* c, int record, QString& text) {
        text = FormatDuration(c->view()->value(record, c));
    };
    duration->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) {
        text = FormatDuration(value);
    };
    duration->OnExportValue = [](grid::Column* c, int record) -> QVariant {
        return FormatDuration(c->view()->value(record, c));
    };
    // the recording's path in the colour of a link
    grid::Column* recording = view->columnByName(QStringLiteral("GridLogCallDBTableView1SAVE_FILE"));
    view->OnCustomDrawCell = [recording](grid::TableView*, grid::TableView::CellDraw& cell) {
        if (cell.column == recording)
            cell.text = QColor(Qt::blue);
    };
    // a double click on the counterparty opens its card; other columns do nothing
    grid::Column* company = view->columnByName(QStringLiteral("GridLogCallDBTableView1COMPANY_NAME"));
    view->OnCellDblClick = [this, company](grid::TableView*, int, grid::Column* column, bool& handled) {
        handled = true;
        if (column == company)
            ToolButton1Click();
    };

    Frame = new reports::TPeriodReportFrame(
        this, {2, QStringLiteral("Grid2"), QStringLiteral("Reports.xlsx"), QStringLiteral("Отчет [звонки]"),
               QStringLiteral("ReportLinkLogCallGrid"), QString()});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = view;
    Frame->TableGrid = GridLogCall;
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->ButtonPeriod);
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });

    // the bar and the grid's menu: listen, counterparty, columns, export, print, groups, reload
    auto* print = new QMenu(QStringLiteral("Печать"), this);
    print->setObjectName(QStringLiteral("dxBarSubItemPrint"));
    if (frm_PrintUtils)
        print->addActions({frm_PrintUtils->actPrint, frm_PrintUtils->actPreview, frm_PrintUtils->actPageSetup});
    reports::AddMenuToBar(ui->dxBarManager1Bar1, print);
    ui->dxBarManager1Bar1->addActions({ui->dxBarButton7, ui->dxBarButton9, ui->dxBarButton8});
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    PopupMenu->addActions({ui->dxBarButton1, ui->ToolButton1, ui->dxBarLargeButton2, ui->ToolButton37});
    PopupMenu->addMenu(print);
    PopupMenu->addActions({ui->dxBarButton7, ui->dxBarButton9, ui->dxBarButton8});
    QTableView* table = view->tableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& pos) { PopupMenu->popup(table->mapToGlobal(pos)); });
    const std::pair<QAction*, void (Tfrm_ReportLogCall::*)()> commands[] = {
        {ui->dxBarButton1, &Tfrm_ReportLogCall::dxBarButton1Click},
        {ui->ToolButton1, &Tfrm_ReportLogCall::ToolButton1Click},
        {ui->dxBarLargeButton2, &Tfrm_ReportLogCall::dxBarLargeButton2Click},
        {ui->ToolButton37, &Tfrm_ReportLogCall::MSExcellxls1Click},
        {ui->dxBarButton7, &Tfrm_ReportLogCall::dxBarButton7Click},
        {ui->dxBarButton9, &Tfrm_ReportLogCall::dxBarButton9Click},
        {ui->dxBarButton8, &Tfrm_ReportLogCall::dxBarButton8Click}};
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportLogCall::~Tfrm_ReportLogCall()
{
    if (frm_ReportLogCall == this)
        frm_ReportLogCall = nullptr;
}

void Tfrm_ReportLogCall::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ReportLogCall::FormShow()
{
    Frame->RestoreLayout();
    TodayPeriodClick();
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

void Tfrm_ReportLogCall::closeEvent(QCloseEvent* Event)
{
    FormClose();
    QDialog::closeEvent(Event);
}

void Tfrm_ReportLogCall::done(int Result)
{
    FormClose();
    QDialog::done(Result);
}

void Tfrm_ReportLogCall::FormClose()
{
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    Frame->StoreLayout();
}

void Tfrm_ReportLogCall::ButtonSearchClick()
{
    ADOQueryPhoneCall->close();
    ADOQueryPhoneCall->setSql(CallLogSql(DataModule1->ReadFilterOf(1)));
    reports::BindPeriod(ADOQueryPhoneCall, ui->DateEdit1->date(), ui->DateEdit2->date());
    ADOQueryPhoneCall->paramByName(QStringLiteral("ID_USER")).setDataType(QMetaType::Int);
    ADOQueryPhoneCall->paramByName(QStringLiteral("ID_USER"))
        .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
    ADOQueryPhoneCall->open();
}

void Tfrm_ReportLogCall::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }

void Tfrm_ReportLogCall::MSExcellxls1Click() { Frame->Export(); }

void Tfrm_ReportLogCall::ToolButton1Click() { Frame->OpenCounterparty(DataSourcePhoneCall); }

void Tfrm_ReportLogCall::dxBarLargeButton2Click() { Frame->ChooseColumns(); }

// The recording of the current call, played in the program when it is a WAV file.
void Tfrm_ReportLogCall::dxBarButton1Click()
{
    const QString path = ADOQueryPhoneCall->active() && !ADOQueryPhoneCall->isEmpty()
                             ? ADOQueryPhoneCall->fieldByName(QStringLiteral("SAVE_FILE")).asString().trimmed()
                             : QString();
    if (path.isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Запись файла не осуществлялась."));
        return;
    }
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        DataModule1->ShowInfoMessage(file.fileName() + QStringLiteral(" файл больше не существует либо не доступен."));
        return;
    }
    if (!media::WavPlayer::instance().play(path))
        DataModule1->ShowInfoMessage(file.fileName()
                                     + QStringLiteral(" не является записью разговора в формате WAV и не воспроизводится."));
}

void Tfrm_ReportLogCall::dxBarButton7Click() { Frame->CollapseAll(); }

void Tfrm_ReportLogCall::dxBarButton9Click() { Frame->ExpandAll(); }

void Tfrm_ReportLogCall::dxBarButton8Click() { Frame->Refresh(ADOQueryPhoneCall, QStringLiteral("ID")); }
