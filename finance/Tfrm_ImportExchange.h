#pragma once
// The import of exchange rates from the central bank's rates service: today's rate or a
// period's for one currency on request, the settings of the automatic import, and the
// automatic import itself, run after every log-in on the long-lived instance
// frm_ImportExchange.
//
// The service's Value is the price of Nominal units (100 for some currencies); it is
// stored as it stands times the coefficient, which is how a rate per one unit is had
// (coefficient 0.01 for a nominal of 100). Rates are stored once per currency and day:
// an import run again replaces the day's rate. A period is stored whole or not at all.
#include "ado/Decimal.h"
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace Ui { class Tfrm_ImportExchange; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace net { class Cancel; struct RateText; }

class Tfrm_ImportExchange : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ImportExchange(QWidget* Owner = nullptr);
    ~Tfrm_ImportExchange() override;
    std::unique_ptr<Ui::Tfrm_ImportExchange> ui;

    ado::Query* ADOQuery_AUTO_IMPORT = nullptr;     // VIEW_CURRENCY_AUTO_IMPORT
    ado::DataSource* DataSource1 = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;

    // the rate a coefficient gives: v × k when k > 0, else v
    static ado::Decimal ImportedRate(const ado::Decimal& V, const ado::Decimal& K);

    // The value of one currency (its bank id) in the daily document of a date; none when
    // the document has no such currency. The document is fetched once per date and run
    // (ForgetDocuments starts a run). Throws net::FetchError.
    std::optional<ado::Decimal> FetchDailyRate(const QDate& Date, const QString& BankId);
    void ForgetDocuments();
    // one imported rate for today (k as in ImportedRate); throws
    void StoreImportedRate(int CurrencyId, const ado::Decimal& K, const ado::Decimal& V);
    // a period's rates of one currency: the first record of a date counts, values not
    // above zero are skipped; stored in one transaction, so a cancel or a failure stores
    // nothing. Returns the days stored. Throws (net::FetchError, ado::Error).
    int ImportPeriod(int CurrencyId, const QString& BankId, const QDate& From, const QDate& To,
                     const ado::Decimal& K, net::Cancel* Cancel);

    // after a log-in: today's rate of every currency marked for it; a failure of one
    // currency does not stop the others, a service that cannot be reached is asked once
    Q_INVOKABLE void ImportTodayRates();

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void ImportClick();       // "Имппртировать"
    Q_INVOKABLE void SaveSettingsClick(); // "Сохранить" of the automatic import

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenSettings();
    void PeriodToggled();
    QHash<QDate, QList<net::RateText>> m_daily;
    QHash<QDate, QString> m_dailyFailure;   // a date whose document could not be had in this run
    bool m_shown = false;
};

extern Tfrm_ImportExchange* frm_ImportExchange;
