// The counterparty picker's keyword search over a large database: 200,000
// counterparties (a user who reads his department, his own and his curated ones),
// 400,000 phones, 100,000 requisites of each kind, 100,000 extra web addresses and
// 500,000 tasks. A search on "Телефон", "Инн", "Результат задачи" and "WEB адрес" must
// each take at most twice the time of opening the list "Все" in the same run.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CounterpartyFixture.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SerchCompanyInDoc.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_SerchCompanyInDoc.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cstdio>

// Fills the database, opens one picker under a main window and reuses it for four searches. Each
// search is timed in turns with the button that clears it, so the reopening of the full list is
// the yardstick and also the state from which the next search starts. For every search the ratio
// must hold, something must be found and no message may have been shown. A failure in one search
// is remembered while the rest still run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 200,000 counterparties with their phones, requisites, web addresses and tasks...\n");
    bench::fillCounterparties(db.database);
    // Each counterparty gets two phones, with the number padded to seven digits. For i = 1234 the
    // phone is +7 (495) 0001234, at counterparty 1235, and it contains the "00012" searched for
    // below.
    exec(QStringLiteral("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE) "
                        "SELECT 1 + i % 200000, '+7 (495) ' || lpad(i::text, 7, '0') FROM generate_series(1, 400000) i"));
    // These requisites go to the even counterparties and the next insert's to the odd ones, so
    // each of the 200,000 has exactly one. "5000012" matches i from 12000 to 12999, that is
    // 5000012000 to 5000012999, while the numbers of the other kind begin with 6 and do not
    // contain it.
    exec(QStringLiteral("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, INN, KPP, FULL_NAME) "
                        "SELECT 2 * i, lpad((5000000000 + i)::text, 10, '0'), '770101001', 'ООО Реквизит ' || i "
                        "FROM generate_series(1, 100000) i"));
    exec(QStringLiteral("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, INN_REQUIS_FIZ, FIO_REQUIS_FIZ) "
                        "SELECT 2 * i - 1, lpad((600000000000 + i)::text, 12, '0'), 'Физлицо ' || i "
                        "FROM generate_series(1, 100000) i"));
    // "site123" is found in 111 of these addresses: i = 123, 1230 to 1239 and 12300 to 12399.
    exec(QStringLiteral("INSERT INTO LIST_ADD_URL_ADDRESS_COMPANY (ID_COMPANY, ADD_URL_ADDRESS_COMPANY) "
                        "SELECT 2 * i, 'www.site' || i || '.example' FROM generate_series(1, 100000) i"));
    // The number closes the text, so "звонка 1234" matches i = 1234, 12340 to 12349 and 123400 to
    // 123499, again 111 rows.
    exec(QStringLiteral("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_MANAGER, REZULTAT_CONTACT, DATA_CONTACT, TRASH) "
                        "SELECT 1 + i % 200000, 1 + i % 20, 'Результат звонка ' || i, "
                        "timestamp '2020-01-01' + i * interval '5 minutes', 0 FROM generate_series(1, 500000) i"));
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 5, 7);
    DataModule1->LoadReadFilters(5, 7);
    mw->CompanyDataScope = 3;

    Tfrm_SerchCompanyInDoc picker(nullptr);
    picker.show();
    // Without an open list the ratios would mean nothing, so the program stops here before any
    // search is timed.
    if (!picker.ADOQuery1->active() || !script.said.empty()) {
        std::printf("FAIL: the list did not open%s\n",
                    script.said.empty() ? "" : qPrintable(QStringLiteral(": ") + script.said.front().text));
        return 1;
    }
    std::printf("\"Все\": %d readable counterparties\n", picker.ADOQuery1->recordCount());

    // The field name is kept as UTF-8 bytes because it serves both printf and, converted, the
    // combo box, whose entry it has to match exactly.
    struct Search {
        const char* field;
        QString text;
    };
    // each keyword stored at some hundred counterparties, a fifth of them readable
    const Search searches[] = {{"Телефон", QStringLiteral("00012")},
                               {"Инн", QStringLiteral("5000012")},
                               {"Результат задачи", QStringLiteral("звонка 1234")},
                               {"WEB адрес", QStringLiteral("site123")}};
    bool ok = true;
    for (const Search& s : searches) {
        int found = 0;
        const auto [searchMs, allMs] = benchtiming::medianMsInTurns(
            [&] {
                picker.ui->suiComboBox1->setCurrentText(QString::fromUtf8(s.field));
                picker.ui->suiEdit1->setText(s.text);
                picker.cxButtonSearchClick();
                // The count is read inside the timed part, so whatever it costs belongs to the
                // search.
                found = picker.ADOQuery1->recordCount();
            },
            [&] {
                picker.cxButtonClearClick();
            });
        std::printf("search on \"%s\": %d rows, %.1f ms; \"Все\" %.1f ms (medians of 11)\n", s.field, found, searchMs,
                    allMs);
        // The collected messages are not cleared between searches, so one message also fails the
        // searches after it, and the first one is printed each time.
        if (!script.said.empty()) {
            std::printf("FAIL: %s\n", qPrintable(script.said.front().text));
            ok = false;
        }
        // A search that finds nothing could be fast for the wrong reason, so it fails whatever its
        // ratio.
        if (found == 0) {
            std::printf("FAIL: the search found nothing\n");
            ok = false;
        }
        // The verdict comes before ok in the expression, so it is still given after an earlier
        // failure.
        ok = bench::verdict(s.field, searchMs / allMs, 2.0) && ok;
    }
    picker.hide();
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
