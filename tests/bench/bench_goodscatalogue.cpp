// The goods catalogue over 200,000 goods and 1,000,000 goods lines of final stock
// documents: the filter row "Все товары" (the first 1,000 goods with their remains and
// reserves) and a keyword search, each as the catalogue opens them, against the same
// statements with the same parameters run bare through the data layer in the same run:
// at most 1.5 times. The same statements through an open libpq session are printed as
// the physical floor. Scrolling the goods list sends no statement to the server.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ListTovar.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListTovar.h"
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <memory>

namespace {

// the statement with its parameters written in as literals, for libpq
QByteArray literalText(ado::Query& q)
{
    // Each value goes in as text: a null becomes NULL, an Int bare digits, and anything else a
    // quoted string with inner quotes doubled, so O'Ring is written 'O''Ring'. The server then
    // works out the type of a quoted literal from its context.
    QString sql = q.SQL().text();
    for (const ado::Parameter& p : q.parameters()) {
        const QString name = p.name();
        const QVariant v = p.value();
        QString literal;
        if (v.isNull())
            literal = QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::Int)
            literal = QString::number(v.toInt());
        else
            literal = QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        sql.replace(QLatin1Char(':') + name, literal);
    }
    return sql.toUtf8();
}

// a copy of the window's query: the same text and parameters, read-only
std::unique_ptr<ado::Query> bareCopy(ado::Query& q)
{
    // The copy takes the parameter values held at the moment of the call, so it must be made while
    // the window's query stands on the rows to be measured. It is returned unopened; reopen() runs
    // it.
    auto copy = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
    copy->setSql(q.SQL().text());
    copy->setReadOnly(true);
    for (const ado::Parameter& p : q.parameters()) {
        // The type is carried over along with the value, so that a null parameter also reaches the
        // server with the type the window gave it.
        copy->paramByName(p.name()).setDataType(p.dataType());
        copy->paramByName(p.name()).setValue(p.value());
    }
    return copy;
}

int reopen(ado::Query* q)
{
    // Closing first makes the statement run anew, so a timed turn does not measure rows already
    // held from the turn before.
    q->close();
    q->open();
    return q->recordCount();
}

// the last statement the program's session began, as the server shows it now
QString lastStatementStart(PGconn* c, int pid)
{
    // Must be asked over a session other than pid: asked over that session, this very SELECT would
    // become its latest statement and move query_start.
    const QByteArray sql =
        "SELECT query_start::text FROM pg_stat_activity WHERE pid = " + QByteArray::number(pid);
    PGresult* r = PQexec(c, sql.constData());
    // A failed query or a pid that is gone leaves no row and gives an empty string, which the
    // scrolling check treats as a failure.
    const QString start = PQntuples(r) == 1 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return start;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    qApp->setQuitOnLastWindowClosed(false);
    testcore::createGlobalDataModule();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 200,000 goods in 200 groups, 20,000 final stock documents with 1,000,000 lines...\n");
    exec(QStringLiteral("INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) VALUES (-1, "
         "NULL, 'Все товары') ON CONFLICT DO NOTHING"));
    exec(QStringLiteral("INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) SELECT g, "
         "NULL, 'Группа ' || g FROM generate_series(1, 200) g"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной'), (2, 'Второй') ON CONFLICT "
         "DO NOTHING"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
         "(101, 'Приход', 1), (102, 'Расход', 2), (103, 'Перемещение', 3), (104, 'Ввод остатков', 4), "
         "(105, 'Резерв', 5)"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (101, "
         "'Проведен', 1)"));
    // Good i falls in group 1 + i % 200, so each group holds 1,000 goods. The name comes from i %
    // 10 and i % 97: good 292 is 'Шайба М1 арт. 292', one of the goods meant for the keyword
    // search below.
    exec(QStringLiteral("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, SS_PRICE_TOVAR, PRICE_TOVAR, "
         "ID_LIST_TOVAR_GROUPS) SELECT i, "
         "(ARRAY['Болт','Гайка','Шайба','Винт','Шуруп','Дюбель','Анкер','Скоба','Хомут','Заклёпка'])[1 + "
         "i % 10] || ' М' || (i % 97) || ' арт. ' || i, 1 + i % 50, 2 + i % 70, 1 + i % 200 FROM "
         "generate_series(1, 200000) i"));
    // Only d % 5 = 2, the type 103, gets a target stock, and it is the other one: document 7
    // leaves stock 2 for stock 1, document 2 leaves stock 1 for stock 2. Elsewhere the CASE gives
    // NULL.
    exec(QStringLiteral("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_TARGET, ID_STOCK_DOC_TYPE, "
         "ID_STOCK_DOC_STATE, DATE_DOC, DATE_CREATED) SELECT d, 1 + d % 2, CASE WHEN d % 5 = 2 THEN 2 - "
         "d % 2 END, 101 + d % 5, 101, timestamp '2024-01-01' + d * interval '20 minutes', timestamp "
         "'2024-01-01' + d * interval '20 minutes' FROM generate_series(1, 20000) d"));
    // The line number d * 50 + l takes 1,000,000 consecutive values, and 7919 shares no factor
    // with 200,000, so each good gets exactly five lines, scattered over the documents. For d = 1,
    // l = 0 the good is 1 + 395950 % 200000 = 195951. The product passes the integer range, hence
    // bigint.
    exec(QStringLiteral("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT, PRICE1_NOT_D) SELECT d, 1 + "
         "((d * 50 + l)::bigint * 7919 % 200000)::integer, 1 + l % 9, 10 FROM generate_series(1, 20000) d, "
         "generate_series(0, 49) l"));
    // The fill has just ended, so the planner's statistics are gathered here rather than left to
    // autovacuum, which might change the plans midway through the measures.
    exec(QStringLiteral("ANALYZE LIST_TOVAR_GROUPS, LIST_TOVAR, LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR"));

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    stock::InstallStockWindows();
    // A second session beside the program's own: it times the floor and later watches the
    // program's session from outside.
    PGconn* libpq = bench::libpqConnect(db);
    // Asked through ADOConnection1, so this is the backend that serves the catalogue, not the
    // libpq one.
    ado::Query pidQuery(DataModule1->ADOConnection1);
    pidQuery.setSql(QStringLiteral("SELECT pg_backend_pid() AS PID"));
    pidQuery.open();
    const int pid = pidQuery.fieldByName(QStringLiteral("PID")).asInteger();

    auto* w = new Tfrm_ListTovar;
    w->resize(1280, 720);
    w->show();
    QApplication::processEvents();

    bool right = true;
    // --- the filter row "Все товары": the catalogue moves to it from a group ---
    auto toGroup = [w] { w->cxDBTreeList1->focusKey(1); };
    auto toAll = [w] { w->cxDBTreeList1->focusKey(-1); };
    // Standing on group 1 first makes the step to -1 a real change of the focused group.
    toGroup();
    toAll();
    const int shownAll = w->ADOQueryTovar->recordCount();
    // Both copies are taken while the window stands on "Все товары"; the later moves to group 1 do
    // not reach their parameters.
    auto bareGoods = bareCopy(*w->ADOQueryTovar);
    auto bareRemains = bareCopy(*w->ADOQuery1);
    int bareAll = 0;
    // The catalogue fills two queries, so the bare side reopens two as well; multiplying by 0 runs
    // the remains query without adding its rows to bareAll. toGroup takes the focus away again so
    // that every toAll has a move to make.
    const auto [allMs, allBareMs] = benchtiming::medianMsInTurns(
        [&] { toAll(); }, [&] { bareAll = reopen(bareGoods.get()) + 0 * reopen(bareRemains.get()); }, toGroup);
    const QByteArray allGoodsText = literalText(*w->ADOQueryTovar), allRemainsText = literalText(*w->ADOQuery1);
    std::vector<double> libpqAll;
    // An odd number of rounds makes the median one of the measured times, the sixth of the eleven
    // in order. Both statements are read inside one round, as in the other two measures.
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        bench::readLibpq(libpq, allGoodsText);
        bench::readLibpq(libpq, allRemainsText);
        libpqAll.push_back(bench::ms(t));
    }
    const int remainsRows = w->ADOQuery1->recordCount();
    for (const QString& said : script.texts())
        std::printf("said: %s\n", said.toUtf8().constData());
    std::printf("\"Все товары\": %d goods shown, remains of %d goods\n", shownAll, remainsRows);
    std::printf("  as the catalogue opens it: %.1f ms; the same statements bare: %.1f ms; libpq: %.1f ms (medians)\n",
                allMs, allBareMs, bench::median(libpqAll));
    // A fast but wrong list must not pass: the row limit, the bare count and the visible label of
    // the cut list are checked together.
    if (shownAll != Tfrm_ListTovar::TopRows || bareAll != shownAll || !w->ui->LabelTop1000->isVisible()) {
        std::printf("FAIL: \"Все товары\" does not show the first 1,000 of 200,000 goods\n");
        right = false;
    }
    if (w->RemainsText(0).isEmpty()) {
        std::printf("FAIL: the first good shows no remains\n");
        right = false;
    }

    // --- the keyword search over every group ---
    const QString keyword = QStringLiteral("шайба м1");
    // The text stays in the box, so every later SearchClick() repeats the same search.
    w->ui->cxTextEditSearch->setText(keyword);
    auto search = [w] { w->SearchClick(); };
    search();
    const int found = w->ADOQueryTovar->recordCount();
    auto bareSearch = bareCopy(*w->ADOQueryTovar);
    auto bareSearchRemains = bareCopy(*w->ADOQuery1);
    int bareFound = 0;
    // No step between turns is given here: the search is simply run again over its own result.
    const auto [searchMs, searchBareMs] = benchtiming::medianMsInTurns(
        search, [&] { bareFound = reopen(bareSearch.get()) + 0 * reopen(bareSearchRemains.get()); });
    const QByteArray searchText = literalText(*w->ADOQueryTovar), searchRemainsText = literalText(*w->ADOQuery1);
    std::vector<double> libpqSearch;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        bench::readLibpq(libpq, searchText);
        bench::readLibpq(libpq, searchRemainsText);
        libpqSearch.push_back(bench::ms(t));
    }
    std::printf("search \"%s\": %d goods\n", keyword.toUtf8().constData(), found);
    std::printf("  as the catalogue runs it: %.1f ms; the same statements bare: %.1f ms; libpq: %.1f ms (medians)\n",
                searchMs, searchBareMs, bench::median(libpqSearch));
    // Equal counts alone would also pass if both sides found nothing, so zero is refused
    // separately.
    if (found == 0 || found != bareFound) {
        std::printf("FAIL: the search finds %d goods, the bare statement %d\n", found, bareFound);
        right = false;
    }

    // --- scrolling: the list is read, the server is not asked again ---
    const QString before = lastStatementStart(libpq, pid);
    QTableView* table = w->cxGridItemsDBTableView->tableWidget();
    QScrollBar* bar = table->verticalScrollBar();
    QElapsedTimer scrollTimer;
    scrollTimer.start();
    // qMax keeps the step at 1 or more; a page step of 0 would otherwise loop forever. A list that
    // fits the window still gets one pass.
    for (int v = bar->minimum(); v <= bar->maximum(); v += qMax(1, bar->pageStep())) {
        bar->setValue(v);
        // repaint() draws at once, where update() would only queue the drawing, so the reading of
        // the visible rows falls inside the timing and before the second look at the server.
        table->viewport()->repaint();
    }
    const double scrollMs = bench::ms(scrollTimer);
    const QString after = lastStatementStart(libpq, pid);
    std::printf("scrolling the %d found goods to the end: %.1f ms\n", found, scrollMs);
    // An empty start time would equal another empty one and prove nothing, so it counts as a
    // failure too.
    if (before.isEmpty() || before != after) {
        std::printf("FAIL: scrolling sent a statement to the server\n");
        right = false;
    }

    bool ok = bench::verdict("goods catalogue \"Все товары\" against its statements bare", allMs / allBareMs, 1.5);
    // The verdict stands before && so that it is worked out and printed even when the first one
    // has failed.
    ok = bench::verdict("goods catalogue keyword search against its statements bare", searchMs / searchBareMs, 1.5) && ok;
    PQfinish(libpq);
    delete w;
    // The script is a local of main, so its pointer is withdrawn before it goes out of scope.
    InstallMessageScript(nullptr);
    DataModule1->ADOConnection1->close();
    testcore::deleteGlobalDataModule();
    // Both the time limits and the checks of the contents decide the exit code.
    return ok && right ? 0 : 1;
}
