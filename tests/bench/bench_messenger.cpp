// The messenger's speed.
// 1. Its list of a period holding 10,000 of the user's messages ("Показать": the list
//    with each message's state colour, the states' lookup, the count of older unread
//    messages, the incoming filter over the rows) must open within 1.5 times the same
//    SELECT without the colour column run bare: the colour costs no query per row.
// 2. A tick of the poll (today's messages and the unread count of the user, the same
//    in both) with 100,000 messages in the table must take at most twice a tick with
//    100: the user's poll does not grow with everybody's messages.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QToolButton>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

// `count` messages among 50 users, each user's spread over the 200 days up to today;
// about one in a hundred still unread
QString fillMessages(int count, int firstDay = 0)
{
    return QStringLiteral(
               "INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT, "
               "ID_PRIZNAK_NOTEPAD_MESSAGE, ID_TIP_LOCAL_MESSAGE) "
               "SELECT 1 + i %% 50, 1 + (i / 50) %% 50, 'Сообщение номер ' || i, "
               "CAST(GETDATE() AS date) - (%2 + (i / 50) %% 200), GETDATE(), "
               "CASE WHEN i %% 97 = 0 THEN 2 ELSE 1 END, 1 "
               "FROM generate_series(1, %1) i")
        .arg(count)
        .arg(firstDay)
        .replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// the table as the server keeps it after a while: statistics and visibility known
void settle(const ado::ConnectionSettings& db)
{
    testdb::execAsOwner(db.database, QStringLiteral("VACUUM ANALYZE LIST_NOTEPAD_TXT"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) "
                        "SELECT i, 'Пользователь ' || i, 'True' FROM generate_series(1, 50) i"));
    exec(QStringLiteral("UPDATE LIST_PRIZNAK_NOTEPAD_MESSAGE SET COLOR_SCHLURER = ID_PRIZNAK_NOTEPAD_MESSAGE * 255"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 1);
    for (ado::DataSet* d : {static_cast<ado::DataSet*>(mw->ADOQuery_SELECT_LIST_NOTEPAD),
                            static_cast<ado::DataSet*>(mw->ADOQuery_count_old_contact),
                            static_cast<ado::DataSet*>(mw->ADOQuery_new_message_notpad_today),
                            static_cast<ado::DataSet*>(mw->ADOQuery_COUNT_NEW_MESSAGE)})
        d->setConnection(DataModule1->ADOConnection1);
    mw->ADOCommand_all->setConnection(DataModule1->ADOConnection1);
    bool ok = true;

    // --- 1. the period list: 10,000 of user 1's messages in the last 30 days ---
    std::printf("filling 10,000 messages of the period...\n");
    exec(QStringLiteral("INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT, "
                        "ID_PRIZNAK_NOTEPAD_MESSAGE, ID_TIP_LOCAL_MESSAGE) "
                        "SELECT CASE WHEN i % 2 = 0 THEN 1 ELSE 2 + i % 40 END, "
                        "CASE WHEN i % 2 = 0 THEN 2 + i % 40 ELSE 1 END, 'Сообщение периода ' || i, "
                        "CAST(GETDATE() AS date) - (i % 30), GETDATE(), 1 + i % 2, 1 "
                        "FROM generate_series(1, 10000) i"));
    exec(fillMessages(40000, 40));
    settle(db);
    const QDate today = QDate::currentDate();
    mw->Today = [today] { return today; };
    QDateEdit* from = mw->findChild<QDateEdit*>(QStringLiteral("DateEdit_notpad1"));
    QDateEdit* to = mw->findChild<QDateEdit*>(QStringLiteral("DateEdit_notpad2"));
    from->setDate(today.addDays(-29));
    to->setDate(today);

    // the same statement without the colour: its column and its join taken out
    QString bareSql = mw->SqlMessagesPeriod;
    bareSql.replace(QStringLiteral(", LIST_PRIZNAK_NOTEPAD_MESSAGE.COLOR_SCHLURER "), QStringLiteral(" "));
    bareSql.replace(QStringLiteral("LEFT OUTER JOIN LIST_PRIZNAK_NOTEPAD_MESSAGE ON "
                                   "(LIST_NOTEPAD_TXT.ID_PRIZNAK_NOTEPAD_MESSAGE = "
                                   "LIST_PRIZNAK_NOTEPAD_MESSAGE.ID_PRIZNAK_NOTEPAD_MESSAGE) "),
                    QString());
    if (bareSql.contains(QStringLiteral("COLOR_SCHLURER"))) {
        std::printf("FAIL: the colour could not be taken out of the statement\n");
        return 1;
    }
    ado::Query bare(DataModule1->ADOConnection1);
    bare.setSql(bareSql);
    bare.paramByName(QStringLiteral("ID_MANAGER")).setValue(1);
    bare.paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(1);
    bare.paramByName(QStringLiteral("DAT1")).setValue(QDateTime(from->date(), QTime(0, 0)));
    bare.paramByName(QStringLiteral("DAT2")).setValue(QDateTime(to->date(), QTime(23, 59, 59)));
    ado::Query* list = mw->ADOQuery_SELECT_LIST_NOTEPAD;
    int listRows = 0, bareRows = 0, shown = 0;
    const auto [listMs, bareMs] = benchtiming::medianMsInTurns(
        [&] {
            mw->suiButton4Click();
            listRows = list->recordCount();
            shown = mw->dxDBGrid_notepadDBBandedTableView1->rowCount();
        },
        [&] {
            bare.close();
            bare.open();
            bareRows = bare.recordCount();
        });
    std::printf("the messenger's list: %d rows (%d incoming shown), %.1f ms (median of 11)\n", listRows, shown, listMs);
    std::printf("the same SELECT without the colour: %d rows, %.1f ms (median of 11)\n", bareRows, bareMs);
    if (listRows != 10000 || bareRows != 10000 || shown != 5000 || !script.said.empty()) {
        std::printf("FAIL: %d and %d rows, %d shown (10000, 10000, 5000 expected)%s\n", listRows, bareRows, shown,
                    script.said.empty() ? "" : qPrintable(QStringLiteral("; said: ") + script.said.front().text));
        ok = false;
    }
    ok = bench::verdict("messenger list of 10,000 messages against the bare SELECT", listMs / bareMs, 1.5) && ok;
    list->close();

    // --- 2. a tick of the poll: 100 messages in the table, then 100,000 ---
    auto tickMs = [&] {
        std::vector<double> t;
        for (int i = 0; i < 12; ++i) {
            mw->UnreadMessageCount = 1000000;   // no alert: the tick's reading alone
            QElapsedTimer timer;
            timer.start();
            mw->Timer_new_message_notpad_todayTimer();
            if (i > 0)
                t.push_back(bench::ms(timer));
        }
        return bench::median(t);
    };
    // user 1's own messages are the same in both: 10 of today, 20 older ones unread; the
    // other users' fill the table
    const QString own = QStringLiteral(
        "INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT, "
        "ID_PRIZNAK_NOTEPAD_MESSAGE, ID_TIP_LOCAL_MESSAGE) "
        "SELECT 1, 2 + i % 40, 'Пользователю ' || i, CAST(GETDATE() AS date) - CASE WHEN i <= 10 THEN 0 ELSE i END, "
        "GETDATE(), CASE WHEN i > 10 THEN 2 ELSE 1 END, 1 FROM generate_series(1, 30) i");
    const QString others = QStringLiteral(" WHERE 1 + i % 50 <> 1");
    exec(QStringLiteral("DELETE FROM LIST_NOTEPAD_TXT"));
    exec(own);
    exec(fillMessages(72) + others);
    settle(db);
    const double smallMs = tickMs();
    const QString smallCount = mw->findChild<QToolButton*>(QStringLiteral("ButtonInMessage"))->text();
    const int smallTotal = testdb::scalarAsOwner(db.database, QStringLiteral("SELECT count(*) FROM LIST_NOTEPAD_TXT")).toInt();
    std::printf("filling 100,000 messages...\n");
    exec(QStringLiteral("DELETE FROM LIST_NOTEPAD_TXT"));
    exec(own);
    exec(fillMessages(102000) + others);
    settle(db);
    const int total = testdb::scalarAsOwner(db.database, QStringLiteral("SELECT count(*) FROM LIST_NOTEPAD_TXT")).toInt();
    const double largeMs = tickMs();
    const QString largeCount = mw->findChild<QToolButton*>(QStringLiteral("ButtonInMessage"))->text();
    std::printf("a poll tick, %d messages: %.2f ms (%s unread); %d messages: %.2f ms (%s unread)\n", smallTotal,
                smallMs, qPrintable(smallCount), total, largeMs, qPrintable(largeCount));
    if (smallCount != QLatin1String("20") || largeCount != QLatin1String("20") || !script.said.empty()) {
        std::printf("FAIL: the tick counted %s unread%s\n", qPrintable(largeCount),
                    script.said.empty() ? "" : qPrintable(QStringLiteral("; said: ") + script.said.front().text));
        ok = false;
    }
    ok = bench::verdict("poll tick over 100,000 messages against 100", largeMs / smallMs, 2.0) && ok;

    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
