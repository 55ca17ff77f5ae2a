// The project card's goods and services page on a project of 2,000 lines, in the same run
// as the bare SELECT of those lines read through libpq in a session already open:
// "Обновить" (the lines opened with their worked-out values, the totals and the
// catalogue rows read, the footer summed) and one line stored (its quantity changed,
// "Сохранить", the totals read again) each within 2 times the bare SELECT.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_Project.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QApplication>
#include <cstdio>
#include <memory>

namespace {
// This count sizes the generated rows, is the record count the page must show, and gives the row
// that is edited, Lines / 2, so all three move together.
constexpr int Lines = 2000;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    // Manager 10 of group 7 is the user the windows are opened for below, so these two ids must
    // agree with openMainWindow and LoadReadFilters.
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) "
                        "VALUES (10, 'Пользователь 0', 'user0', 'True', 7)"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                        "SELECT 7, m, 'True', 'True' FROM unnest(ARRAY[1, 2, 3, 4, 5, 21]) m"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
                        "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')"));
    exec(QStringLiteral("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Готов', 'True')"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО Клиент', 10, 0)"));
    exec(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
                        "ID_PRIZNAK_PROJECT, DATE_START_PROJECT, DATE_FINAL_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, "
                        "NDS_DIRECTION, TRASH) VALUES (1, 1, 1, 1, '2026-01-01', '2027-01-01', 10, 10, true, 0)"));
    // catalogue goods for half of the lines, with a minimum price under every line's price
    exec(QStringLiteral("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, PRICE_TOVAR, MIN_PRICE) "
                        "SELECT g, 'Товар ' || g, 20, 1 FROM generate_series(1, 100) g"));
    exec(QStringLiteral("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, ID_TOVAR, DISCRIPTION_TOVAT, CODE, KOLVO, "
                        "PRICE_TOVAR, SS_PRICE_TOVAR, DISCOUNT, NDS, ED_IZM_TOVAR) "
                        "SELECT 1, CASE WHEN g % 2 = 0 THEN 1 + g % 100 END, 'Позиция ' || g, 'А-' || g, g % 7 + 1, "
                        "10 + g * 0.01, 5 + g * 0.005, g % 5, 20, 'шт' FROM generate_series(1, %1) g").arg(Lines));
    // The rows were inserted a moment ago, so the planner has no statistics for them until this
    // runs, and the timed plans would rest on default estimates.
    exec(QStringLiteral("ANALYZE"));

    // The script is installed before the first window opens, so that messages shown while opening
    // are also in script.said when it is checked.
    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    DataModule1->LoadReadFilters(10, 7);
    PGconn* pg = bench::libpqConnect(db);

    // The card is held by a pointer so that it can be destroyed at a chosen point, before the main
    // window is closed.
    auto card = std::make_unique<Tfrm_Project>(nullptr);
    // The project is set before show(), so that the card already knows it when its data is opened.
    card->ProjectId = 1;
    card->show();
    // Events posted by show() are handled here, before the page is switched; the second call does
    // the same for the page change.
    QCoreApplication::processEvents();
    card->ui->cxPageControl1->setCurrentWidget(card->ui->cxTabSheetGoods);
    QCoreApplication::processEvents();
    ado::Query* goods = card->ADOQuery_LIST_TOVAR;
    grid::TableView* view = card->cxGridTovarView;
    // The && order matters: recordCount() is asked for after active() has proved true. A failure
    // here is printed, with -1 for a closed list, but the run goes on and the result reaches the
    // exit code through ok.
    bool ok = goods->active() && goods->recordCount() == Lines && script.said.empty();
    if (!ok)
        std::printf("FAIL: the goods page did not open cleanly (%d lines): %s\n", goods->active() ? goods->recordCount() : -1,
                    qPrintable(script.texts().join(QLatin1String("; "))));

    // the bare SELECT: the page's own statement for this project
    const QByteArray bare = bench::literalText(*goods);
    // Overwritten by each bare read, so the number printed is that of the last one.
    int bareRows = 0;
    auto readBare = [&] { bareRows = bench::readLibpq(pg, bare); };
    QString footer;
    // The two actions take turns, so a slow spell of the machine falls on both sides of the ratio.
    // The first value returned belongs to the first action.
    const auto [openMs, bareOpenMs] = benchtiming::medianMsInTurns(
        [&] {
            card->GoodsRefreshClick();
            // The footer is read inside the timed action, so that the cost of producing its text
            // counts towards the page's time.
            footer = view->footerText(view->columnByFieldName(QStringLiteral("ITOG_S")));
        },
        readBare);
    std::printf("\"Обновить\" on %d lines: %.1f ms (footer %s); the bare SELECT %d rows %.1f ms (medians of 11)\n",
                goods->recordCount(), openMs, qPrintable(footer), bareRows, bareOpenMs);
    // The verdict stands to the left of ok, so it is worked out even after an earlier failure.
    // Times of 30 ms and 20 ms, for example, give 1.5 against the limit of 2.0.
    ok = bench::verdict("goods page opened / bare SELECT of its lines", openMs / bareOpenMs, 2.0) && ok;

    // Incremented before use, so the first stored quantity is 2, the next 3, and so on. Two runs
    // in a row never store the same value, which leaves a change to save each time.
    int quantity = 1;
    const auto [storeMs, bareStoreMs] = benchtiming::medianMsInTurns(
        [&] {
            goods->edit();
            goods->fieldByName(QStringLiteral("KOLVO")).setValue(++quantity);
            card->GoodsSaveClick();
        },
        readBare,
        [&] { goods->setRecNo(Lines / 2); });
    // The third callable above puts the list on row 2000 / 2 = 1000, a line in the middle, so the
    // edit does not depend on where the refreshes left the cursor.
    std::printf("one line stored with the totals read again: %.1f ms (value %s); the bare SELECT %.1f ms (medians of 11)\n",
                storeMs, qPrintable(card->ui->DBEdit_S_PR->text()), bareStoreMs);
    ok = bench::verdict("one goods line stored / bare SELECT of the lines", storeMs / bareStoreMs, 2.0) && ok;
    // This second look at the script covers the timed refreshes and stores too, where a message
    // would not have stopped the run.
    if (!script.said.empty()) {
        std::printf("FAIL: a message was shown: %s\n", qPrintable(script.texts().join(QLatin1String("; "))));
        ok = false;
    }
    // The pointers goods and view belong to the card and must not be used after this. The card
    // goes first because the main window is closed two steps later.
    card.reset();
    PQfinish(pg);
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
