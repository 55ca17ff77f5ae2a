// The projects page's list over 10,000 projects of one period, each with 20 goods lines
// and 5 payments: the list as the page builds it, with its money columns (value, cost
// value, income, what is left to pay, commission), against the same list without those
// columns, in the same run: at most 3 times.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include <QApplication>
#include <QDateEdit>
#include <QRegularExpression>
#include <cstdio>

namespace {

// Closing first makes open() run the statement again; a list left open would give its old rows and
// measure nothing. The row count is returned so that the caller can check that both lists are
// complete.
int rowsOf(ado::Query* q)
{
    q->close();
    q->open();
    return q->recordCount();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 10,000 projects, 200,000 goods lines, 50,000 payments...\n");
    // Twenty managers with the ids 10 to 29, the same range that 10 + i % 20 gives for
    // counterparties and projects below.
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) "
                        "SELECT 10 + i, 'Пользователь ' || i, 'user' || i, 'True', 7 FROM generate_series(0, 19) i"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                        "VALUES (7, 3, 'True', 'True')"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
                        "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) "
                        "SELECT i, 'ООО Клиент ' || i, 10 + i % 20 FROM generate_series(1, 2000) i"));
    // The start dates run from 1 to 20 March 2024 and the final dates from 25 March to 13 April,
    // so all the projects start within the March period chosen below. Project 21, for example,
    // starts on 2 March and ends on 26 March.
    exec(QStringLiteral(
        "INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_MANAGER_VED, ID_PRIZNAK_PROJECT, "
        "DATE_START_PROJECT, DATE_FINAL_PROJECT, NDS_DIRECTION, COM_RATE1, COM_RATE2, COM_RATE3) "
        "SELECT i, 1 + i % 2000, 10 + i % 20, 1 + i % 2, timestamp '2024-03-01' + (i % 20) * interval '1 day', "
        "timestamp '2024-03-25' + (i % 20) * interval '1 day', i % 2 = 0, 5, 1, 10 FROM generate_series(1, 10000) i"));
    exec(QStringLiteral(
        "INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, PRICE_TOVAR, SS_PRICE_TOVAR, KOLVO, DISCOUNT, NDS) "
        "SELECT p, 100 + l, 60 + l, 1 + l % 4, l % 3 * 5, 20 FROM generate_series(1, 10000) p, "
        "generate_series(1, 20) l"));
    // The payments of a project are 100, 200, 300, 400 and 500, together 1,500. The counterparty
    // is worked out by the same formula as for the project, so the two agree.
    exec(QStringLiteral(
        "INSERT INTO LIST_MANYS (ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_NAPR, ID_SUB_PRIZNAK_MANY, SUM_RUB, SUM_VALUTA) "
        "SELECT 1 + p % 2000, p, 1, 1, 100 * k, 1 * k FROM generate_series(1, 10000) p, generate_series(1, 5) k"));
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    DataModule1->LoadReadFilters(10, 7);
    // The lists are given the data module's connection before the button handler below opens the
    // projects list.
    for (ado::Query* q : mw->PageLists())
        q->setConnection(DataModule1->ADOConnection1);
    mw->ADOQuery_SELECT_PROPERTIES->setConnection(DataModule1->ADOConnection1);
    // The period is set before the click, and comes back as DAT1 and DAT2 when the copies are
    // made.
    mw->ui->DateEdit1_project->setDate(QDate(2024, 3, 1));
    mw->ui->DateEdit2_project->setDate(QDate(2024, 3, 31));
    mw->cxButtonShowProjectFromPeriodClick();
    ado::Query* list = mw->ADOQuery_select_project;
    // A list that did not open counts as 0 rows, which makes the check at the end fail instead of
    // reading a closed query.
    const int listed = list->active() ? list->recordCount() : 0;

    // the same text and parameters, with and without the money columns
    const QString text = list->SQL().text();
    // The cuts depend on the exact wording of the page's statement. If neither pattern matches,
    // the text stays as it was, and the test bare != text reports it.
    QString bare = text;
    // The dot also matches line breaks and the match is greedy, so one cut runs from the first
    // money column to the end of the commission column's line.
    bare.remove(QRegularExpression(QStringLiteral(" round\\(PR_TOTALS\\.PR_S, 2\\).*AS TOTAL_COMMISSION,\\n"),
                                   QRegularExpression::DotMatchesEverythingOption));
    // The join has to go as well as the columns, or the totals function would still be part of the
    // list that is meant to do without it. This pattern stays within a single line.
    bare.remove(QRegularExpression(QStringLiteral(" CROSS JOIN LATERAL dbo\\.GET_PROJECT_GOODS_TOTALS[^\\n]*\\n")));
    // The text is set before the values because the parameters come from it. The period is copied
    // from the page's own list and BindProjectFilter binds the filter, so both copies run under
    // the page's conditions. The caller owns the query returned.
    auto copy = [&](const QString& sql) {
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(sql);
        q->setReadOnly(true);
        for (const char* p : {"DAT1", "DAT2"})
            q->paramByName(QLatin1String(p)).setValue(list->paramByName(QLatin1String(p)).value());
        mw->BindProjectFilter(q.get());
        return q;
    };
    auto withMoney = copy(text);
    auto without = copy(bare);
    int moneyRows = 0, bareRows = 0;
    // Both copies are closed and opened again on every turn, so neither is timed on rows it
    // already holds.
    const auto [moneyMs, bareMs] = benchtiming::medianMsInTurns([&] { moneyRows = rowsOf(withMoney.get()); },
                                                                [&] { bareRows = rowsOf(without.get()); });
    std::printf("projects listed by the page: %d\n", listed);
    std::printf("the list with its money columns: %.1f ms, %d rows (median of 11)\n", moneyMs, moneyRows);
    std::printf("the same list without them: %.1f ms, %d rows (median of 11)\n", bareMs, bareRows);
    // A ratio means something only if both lists hold the same projects, so the page, the two
    // copies and the cut itself are checked. A list of 9,999 rows fails the run however quick it
    // was.
    const bool right = listed == 10000 && moneyRows == 10000 && bareRows == 10000 && bare != text;
    if (!right)
        std::printf("FAIL: the lists do not hold the 10,000 projects\n");
    // The verdict is called first, so the ratio is judged even when the row counts are wrong.
    const bool ok = bench::verdict("projects list with money columns", moneyMs / bareMs, 3.0) && right;
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
