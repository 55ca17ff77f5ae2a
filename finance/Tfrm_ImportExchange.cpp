/*
 * Brings exchange rates from the bank's rate service into the database, either today's or those of
 * a period. Today's rates go through FetchDailyRate, which keeps the parsed document of a day, and
 * StoreImportedRate; a period goes through ImportPeriod, which downloads one document and writes
 * its rates in a single transaction. Both apply the coefficient with ImportedRate and end in
 * runInsertRate. ImportClick serves one chosen currency and reports errors, while ImportTodayRates
 * serves the currencies marked for automatic import and stays silent. The grid on the settings
 * page edits those marks and their coefficients.
 */
#include "Tfrm_ImportExchange.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "Tfrm_ListExchange.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "net/HttpFetch.h"
#include "net/RatesService.h"
#include "net/RatesXml.h"
#include "ui_Tfrm_ImportExchange.h"
#include <QLayout>
#include <QMap>
#include <QSet>
#include "ado/AdoError.h"
#include <QProgressDialog>

Tfrm_ImportExchange* frm_ImportExchange = nullptr;

namespace {
const QString StoreFailed = QStringLiteral("Ошибка при добавлении курса в базу данных.");
const QString TodayFailed = QStringLiteral("Ошибка. Курс валюты с сайта ЦБ РФ не был загружен.");

// Rate must already include the coefficient; K is passed along as a value of its own and is not
// applied here. Errors go to the caller, which decides whether to report them, skip the currency
// or abandon the transaction.
void runInsertRate(int CurrencyId, const ado::Decimal& Rate, const QDate& Day, const ado::Decimal& K)
{
    ado::Query command(DataModule1->ADOConnection1);
    command.setSql(QStringLiteral("SELECT dbo.INSERT_RATE_TODAY(:ID_CURRENCY, :RATE, :DATE, :COEFFICIENT)"));
    command.paramByName(QStringLiteral("ID_CURRENCY")).setValue(CurrencyId);
    command.paramByName(QStringLiteral("RATE")).setValue(QVariant::fromValue(Rate));
    command.paramByName(QStringLiteral("DATE")).setValue(QDateTime(Day, QTime(0, 0)));
    command.paramByName(QStringLiteral("COEFFICIENT")).setValue(QVariant::fromValue(K));
    command.execSql();
}
} // namespace

Tfrm_ImportExchange::Tfrm_ImportExchange(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ImportExchange>())
{
    ui->setupUi(this);
    ADOQuery_AUTO_IMPORT = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_AUTO_IMPORT->setObjectName(QStringLiteral("ADOQuery_AUTO_IMPORT"));
    ADOQuery_AUTO_IMPORT->setSql(QStringLiteral("SELECT * FROM VIEW_CURRENCY_AUTO_IMPORT ORDER BY CURRENCYNomSg"));
    ADOQuery_AUTO_IMPORT->setUpdateTable(QStringLiteral("VIEW_CURRENCY_AUTO_IMPORT"));
    ADOQuery_AUTO_IMPORT->setKeyFields({QStringLiteral("CURRENCYID")});
    DataSource1 = new ado::DataSource(ADOQuery_AUTO_IMPORT, this);

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    struct Col { const char* field; const char* caption; int width; grid::EditorKind kind; bool readOnly; };
    const Col columns[] = {{"CURRENCYNomSg", "Наименование валюты", 240, grid::EditorKind::Text, true},
                           {"CURRENCYAutoImport", "Автоимпорт", 90, grid::EditorKind::CheckBox, false},
                           {"CURRENCYAutoImportCoefficient", "Коэф-т", 90, grid::EditorKind::Text, false}};
    for (const Col& c : columns) {
        grid::Column* column = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1")
                                                              + QLatin1String(c.field));
        // The field name also selects the editor's data, and the currency's name is read-only
        // because just the import mark and the coefficient are settings of this window.
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setReadOnly(c.readOnly);
        column->setEditor(grid::EditorProperties::ofKind(c.kind));
    }
    cxGrid1DBTableView1->setEmptyText(QStringLiteral("<Нет активных валют с возможностью автоимпорта>"));
    cxGrid1DBTableView1->setDataSource(DataSource1);
    cxGrid1DBTableView1->setOwnEditErrorHandler([](const QString& message) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(message);
    });
    // moving to another row posts the row left (the dataset posts when its row moves)
    ADOQuery_AUTO_IMPORT->BeforePost = [](ado::DataSet& d) {
        const ado::Field k = d.fieldByName(QStringLiteral("CURRENCYAutoImportCoefficient"));
        if (!k.value().isNull() && k.asDecimal() < ado::Decimal())
            throw ado::Error(QStringLiteral("Коэффициент не может быть отрицательным."));
    };

    ui->DateEditFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ui->DateEditTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ui->SpinCoefficient->setDecimals(2);
    ui->SpinCoefficient->setRange(0, 1000000);
    ui->SpinCoefficient->setSingleStep(0.01);
    ui->SpinCoefficient->setValue(1.0);
    // Starts disabled to match the unticked check box; the connection below then keeps the two in
    // step.
    ui->SpinCoefficient->setEnabled(false);
    connect(ui->CheckCoefficient, &QAbstractButton::toggled, ui->SpinCoefficient, &QWidget::setEnabled);
    connect(ui->RadioPeriod, &QAbstractButton::toggled, this, [this] { PeriodToggled(); });
    connect(ui->ButtonImport, &QAbstractButton::clicked, this, [this] { ImportClick(); });
    connect(ui->ButtonSaveSettings, &QAbstractButton::clicked, this, [this] { SaveSettingsClick(); });
}

Tfrm_ImportExchange::~Tfrm_ImportExchange()
{
    if (frm_ImportExchange == this)
        frm_ImportExchange = nullptr;
}

ado::Decimal Tfrm_ImportExchange::ImportedRate(const ado::Decimal& V, const ado::Decimal& K)
{
    // A coefficient above zero multiplies the rate, otherwise the rate is taken as it is: 90.5
    // with 1.02 gives 92.31, and 90.5 with 0 stays 90.5.
    return K > ado::Decimal() ? V * K : V;
}

void Tfrm_ImportExchange::ForgetDocuments()
{
    // Both maps are emptied, since a remembered failure would otherwise keep a new attempt from
    // reaching the service.
    m_daily.clear();
    m_dailyFailure.clear();
}

std::optional<ado::Decimal> Tfrm_ImportExchange::FetchDailyRate(const QDate& Date, const QString& BankId)
{
    // A day whose download has failed is not requested again until ForgetDocuments. The stored
    // reason is thrown anew, as Unreachable whatever the first kind was, so a run over many
    // currencies does not wait for the timeout for each of them.
    if (m_dailyFailure.contains(Date))
        throw net::FetchError(net::FetchError::Kind::Unreachable, m_dailyFailure.value(Date));
    if (!m_daily.contains(Date)) {
        try {
            const net::RatesService service = net::RatesService::fromSettings();
            // The document is stored after it has been fetched and parsed, so a broken one does
            // not enter the map. One download then serves the other currencies of the same day.
            m_daily.insert(Date, net::RatesXml::parseDaily(
                                     net::HttpFetch::get(service.dailyUrl(Date), service.timeout())));
        } catch (const net::FetchError& e) {
            m_dailyFailure.insert(Date, e.reason());
            throw;
        }
    }
    // No result means the day's document does not list this id, which is different from a failure;
    // failures are thrown, including those of converting the text to a rate.
    const std::optional<QString> text = net::RatesXml::find(m_daily.value(Date), BankId.trimmed());
    if (!text)
        return std::nullopt;
    return net::RatesXml::toRate(*text);
}

void Tfrm_ImportExchange::StoreImportedRate(int CurrencyId, const ado::Decimal& K, const ado::Decimal& V)
{
    // The raw rate V is multiplied here, so callers must not apply K beforehand.
    runInsertRate(CurrencyId, ImportedRate(V, K), QDate::currentDate(), K);
}

int Tfrm_ImportExchange::ImportPeriod(int CurrencyId, const QString& BankId, const QDate& From, const QDate& To,
                                      const ado::Decimal& K, net::Cancel* Cancel)
{
    const net::RatesService service = net::RatesService::fromSettings();
    // Download and parsing come before the transaction is opened, so it is not held open while
    // waiting for the network.
    const QByteArray document =
        net::HttpFetch::get(service.periodUrl(From, To, BankId.trimmed()), service.timeout(),
                            net::HttpFetch::defaultMaxBytes, Cancel);
    // the first record of a date counts; a value not above zero is skipped
    QMap<QDate, ado::Decimal> rates;
    // A date is marked as seen before its value is converted, so a first record that is not
    // positive also blocks later ones of that date: 0 followed by 90 for one day stores nothing
    // for it.
    QSet<QDate> seen;
    for (const net::RateText& record : net::RatesXml::parsePeriod(document)) {
        const QDate day = net::RatesXml::toDate(record.key);
        if (seen.contains(day))
            continue;
        seen.insert(day);
        try {
            rates.insert(day, ImportedRate(net::RatesXml::toRate(record.value), K));
        } catch (const net::FetchError& e) {
            // Other conversion errors end the import here, before anything has been written.
            if (!e.notPositive())
                throw;
        }
    }
    // The commit is reached after the last insert, so a cancel or a failed insert leaves the
    // period uncommitted as a whole.
    ado::Transaction transaction(*DataModule1->ADOConnection1);
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        if (Cancel && Cancel->isCancelled())
            throw net::FetchError(net::FetchError::Kind::Cancelled, QStringLiteral("Импорт прерван."));
        runInsertRate(CurrencyId, it.value(), it.key(), K);
    }
    transaction.commit();
    // Counts the dates stored, which can be fewer than the records received because of repeats and
    // skipped values.
    return int(rates.size());
}

void Tfrm_ImportExchange::ImportTodayRates()
{
    ForgetDocuments();
    try {
        if (ADOQuery_AUTO_IMPORT->active())
            ADOQuery_AUTO_IMPORT->close();
        ADOQuery_AUTO_IMPORT->open();
    } catch (const std::exception&) {
        // This import reports nothing to the user; without the settings there is nothing to
        // import.
        return;
    }
    struct Row { int currency; QString bankId; ado::Decimal k; };
    QList<Row> rows;
    // Field positions are looked up once, before the rows are walked.
    const int auto_ = ADOQuery_AUTO_IMPORT->fieldIndex(QStringLiteral("CURRENCYAutoImport"));
    const int id = ADOQuery_AUTO_IMPORT->fieldIndex(QStringLiteral("CURRENCYID"));
    const int bank = ADOQuery_AUTO_IMPORT->fieldIndex(QStringLiteral("CURRENCYIdCBRF"));
    const int k = ADOQuery_AUTO_IMPORT->fieldIndex(QStringLiteral("CURRENCYAutoImportCoefficient"));
    // The mark is compared as the text "True"; rows with another value or null are left out.
    for (int r = 0; r < ADOQuery_AUTO_IMPORT->recordCount(); ++r)
        if (ADOQuery_AUTO_IMPORT->value(r, auto_).toString() == QStringLiteral("True"))
            rows.append({ADOQuery_AUTO_IMPORT->value(r, id).toInt(), ADOQuery_AUTO_IMPORT->value(r, bank).toString(),
                         ado::Decimal::fromVariant(ADOQuery_AUTO_IMPORT->value(r, k))});
    const QDate today = QDate::currentDate();
    for (const Row& row : std::as_const(rows)) {
        // A row without a bank id cannot be matched in the document and is passed over.
        if (row.currency <= 0 || row.bankId.trimmed().isEmpty())
            continue;
        try {
            // A currency missing from today's document is skipped without an error, and its own
            // coefficient from the settings row is applied.
            if (const std::optional<ado::Decimal> v = FetchDailyRate(today, row.bankId))
                StoreImportedRate(row.currency, row.k, *v);
        } catch (const std::exception&) {
            // one currency's failure leaves the others to be imported
        }
    }
}

void Tfrm_ImportExchange::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CentreOnFirstShow(this, m_shown))
        FormShow();
}

void Tfrm_ImportExchange::OpenSettings()
{
    if (ADOQuery_AUTO_IMPORT->active())
        ADOQuery_AUTO_IMPORT->close();
    // Reopened so that the list and the grid show the settings as they are stored now.
    ADOQuery_AUTO_IMPORT->open();
    ui->ComboCurrency->clear();
    const int name = ADOQuery_AUTO_IMPORT->fieldIndex(QStringLiteral("CURRENCYNomSg"));
    for (int r = 0; r < ADOQuery_AUTO_IMPORT->recordCount(); ++r)
        ui->ComboCurrency->addItem(ADOQuery_AUTO_IMPORT->value(r, name).toString(),
                                   ADOQuery_AUTO_IMPORT->value(r, ADOQuery_AUTO_IMPORT->fieldIndex(
                                                                          QStringLiteral("CURRENCYID"))));
    // Adding items to an empty combo box selects the first one; clearing the selection makes the
    // user choose, and ImportClick relies on the empty text to notice that nobody has.
    ui->ComboCurrency->setCurrentIndex(-1);
}

void Tfrm_ImportExchange::FormShow()
{
    ui->TabWidget->setCurrentIndex(0);
    try {
        OpenSettings();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
    ui->RadioToday->setChecked(true);
    // Called directly because no toggled signal comes when the radio button already had this
    // state, and the date edits would then not be set up.
    PeriodToggled();
    const bool allowed = DataModule1 && DataModule1->GeneralRights.UseSpr;
    // The right governs the settings alone; the import button is not affected by it.
    cxGrid1DBTableView1->setEditing(allowed);
    ui->ButtonSaveSettings->setEnabled(allowed);
}

void Tfrm_ImportExchange::PeriodToggled()
{
    const bool period = ui->RadioPeriod->isChecked();
    ui->DateEditFrom->setEnabled(period);
    ui->DateEditTo->setEnabled(period);
    // Going back to today also resets both dates, so a period entered earlier does not reappear.
    if (!period) {
        ui->DateEditFrom->setDate(QDate::currentDate());
        ui->DateEditTo->setDate(QDate::currentDate());
    }
}

void Tfrm_ImportExchange::SaveSettingsClick()
{
    try {
        // Only the row being edited can still be unsaved, as leaving a row posts it. A negative
        // coefficient is refused by BeforePost and its message is shown here.
        if (ADOQuery_AUTO_IMPORT->active() && ADOQuery_AUTO_IMPORT->state() != ado::DataSetState::Browse)
            ADOQuery_AUTO_IMPORT->post();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_ImportExchange::ImportClick()
{
    const QString name = ui->ComboCurrency->currentText();
    if (name.isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Пожалуйста, выберите наименование валюты из списка"));
        return;
    }
    // The coefficient comes from this page, not from the currency's automatic import settings. An
    // unticked box means 1, whatever number the disabled spin box still shows; a ticked one is
    // read as text with two decimals to get an exact decimal.
    const ado::Decimal k = ui->CheckCoefficient->isChecked()
                               ? ado::Decimal::fromStringOrZero(QString::number(ui->SpinCoefficient->value(), 'f', 2))
                               : ado::Decimal::fromStringOrZero(QStringLiteral("1"));
    int currency = 0;
    QString bankId;
    try {
        ado::Query lookup(DataModule1->ADOConnection1);
        // The currency is found by its displayed name; if several share it, the lowest id is
        // taken.
        lookup.setSql(QStringLiteral("SELECT CURRENCYID, CURRENCYIdCBRF FROM VIEW_CURRENCY_AUTO_IMPORT "
                                     "WHERE CURRENCYNomSg = :CURRENCY_NAME ORDER BY CURRENCYID LIMIT 1"));
        lookup.paramByName(QStringLiteral("CURRENCY_NAME")).setValue(name);
        lookup.open();
        if (!lookup.isEmpty()) {
            currency = lookup.fieldByName(QStringLiteral("CURRENCYID")).asInteger();
            bankId = lookup.fieldByName(QStringLiteral("CURRENCYIdCBRF")).asString().trimmed();
        }
    } catch (const std::exception&) {
        // A failed lookup is treated like a currency that was not found, so both end in the
        // message below.
        currency = 0;
    }
    if (currency <= 0 || bankId.isEmpty()) {
        TApplication::ShowException(QStringLiteral("Ошибка. Не найден код валюты для импорта курса с сайта ЦБ РФ"));
        return;
    }
    if (ui->RadioToday->isChecked()) {
        // The user asked for a fresh import, so a document or failure remembered from an earlier
        // attempt must not answer for it.
        ForgetDocuments();
        std::optional<ado::Decimal> v;
        try {
            v = FetchDailyRate(QDate::currentDate(), bankId);
        } catch (const net::FetchError& e) {
            TApplication::ShowException(TodayFailed + QLatin1Char(' ') + e.reason());
            return;
        }
        // The download succeeded but the bank has no rate for this currency today, so this is a
        // plain message and not an error.
        if (!v) {
            DataModule1->ShowPlainMessage(QStringLiteral("В курсах ЦБ РФ на сегодня нет этой валюты."));
            return;
        }
        try {
            StoreImportedRate(currency, k, *v);
        } catch (const std::exception& e) {
            TApplication::ShowException(StoreFailed + QLatin1Char(' ') + ExceptionText(e));
            return;
        }
    } else {
        const QDate from = ui->DateEditFrom->date();
        const QDate to = ui->DateEditTo->date();
        // A period of a single day, with both dates equal, is accepted.
        if (!from.isValid() || !to.isValid() || from > to) {
            DataModule1->ShowPlainMessage(QStringLiteral("Неверно задан период."));
            return;
        }
        net::Cancel cancel;
        // The range 0 to 0 gives a busy indicator without a percentage, since the amount of work
        // is not known in advance. The minimum duration of 0 shows it without the usual delay.
        QProgressDialog progress(QStringLiteral("Импорт курсов с сайта ЦБ РФ..."), QStringLiteral("Отмена"), 0, 0,
                                 this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        connect(&progress, &QProgressDialog::canceled, &cancel, &net::Cancel::cancel);
        progress.show();
        try {
            ImportPeriod(currency, bankId, from, to, k, &cancel);
        } catch (const net::FetchError& e) {
            progress.close();
            // A cancelled import ends quietly because the user asked for it; other fetch errors
            // show their own reason, and the handler below words the remaining ones as storage
            // failures.
            if (e.kind() != net::FetchError::Kind::Cancelled)
                TApplication::ShowException(e.reason());
            return;
        } catch (const std::exception& e) {
            progress.close();
            TApplication::ShowException(StoreFailed + QLatin1Char(' ') + ExceptionText(e));
            return;
        }
        progress.close();
    }
    // Reached after a successful import of either kind, since the failures above return; the rates
    // window is refreshed if it is open.
    if (frm_ListExchange)
        frm_ListExchange->AllClick();
}
