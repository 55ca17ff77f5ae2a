// The mailing recipients window over 200,000 addresses of 50,000 counterparties, for a
// user who reads only his own counterparties (2,500 of them): the candidates opened by
// the window against the same SELECT read in a libpq session already open (at most
// 1.5 times); "Выбрать всех" of 10,000 shown candidates against one multi-row INSERT of
// the same 10,000 recipients through libpq (at most 2 times), in the same run.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_AddDetailSendingEmails.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QApplication>
#include <QSet>
#include <cstdio>

// Two measurements share one window and one libpq session. The first reloads the candidates of
// mailing 1 against the same SELECT as plain text. The second narrows the grid to 10,000 of those
// candidates and times the button that adds them against a prepared INSERT into mailing 2, with
// the tables put back between turns. The candidates must be loaded first, because both the bare
// SELECT and the 10,000 ids are taken from them.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 50,000 counterparties, 200,000 addresses...\n");
    // Manager 7 gets the counterparties with i % 10 = 6, which is 5,000, none of them a multiple
    // of 50 and so none in TRASH. Each counterparty has 200,000 / 50,000 = 4 addresses. Addresses
    // up to 100,000 name the contact person with the same number, who belongs to the same
    // counterparty; the CASE has no ELSE, so the rest get NULL.
    exec(QStringLiteral("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (3, 'Менеджеры');"
                        "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ONLY_USER_READ, ONLY_USER_EDIT) "
                        "VALUES (3, 1, 'False', 'True', 'True');"
                        "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, ENABLED, HIDDEN_MODULES) "
                        "SELECT i, 'Менеджер ' || i, 3, 'True', 0 FROM generate_series(1, 10) i;"
                        "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, CITY, PUBLIC_COMPANY, TRASH) "
                        "SELECT i, 'Клиент ' || i, 1 + i % 10, 1, 'Город ' || i % 100, 'False', CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END "
                        "FROM generate_series(1, 50000) i;"
                        "INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) "
                        "SELECT i, 1 + i % 50000, 'Контакт ' || i FROM generate_series(1, 100000) i;"
                        "INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) "
                        "SELECT i, 'a' || i || '@example.ru', 1 + i % 50000, CASE WHEN i <= 100000 THEN i END "
                        "FROM generate_series(1, 200000) i;"
                        "INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING) VALUES (1, 'Акция');"
                        "ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    // User 7 of group 3 is named in three places, the database session, the connection window and
    // the read filters, and they must agree for the candidates to be those of one user.
    testdb::logInAs(DataModule1->ADOConnection1, 7);
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    frm_ConectWindow->CurrentUserId = 7;
    frm_ConectWindow->CurrentGroupId = 3;
    DataModule1->LoadReadFilters(7, 3);

    PGconn* pg = bench::libpqConnect(db);
    auto* w = new Tfrm_AddDetailSendingEmails(nullptr);
    w->MailingId = 1;
    w->LoadCandidates();
    // The load just before, which is not timed, gives the query its text. The literal 1 stands for
    // the window's MailingId, so both sides ask about the same mailing.
    const QByteArray bare = w->ADOQuery_SELECT2->SQL().text().replace(QStringLiteral(":ID_LIST_SENDING_EMAILS"), QStringLiteral("1")).toUtf8();
    int windowRows = 0, bareRows = 0;
    const auto [windowMs, bareMs] = benchtiming::medianMsInTurns(
        [&] {
            w->LoadCandidates();
            windowRows = w->ADOQuery_SELECT2->recordCount();
        },
        [&] { bareRows = bench::readLibpq(pg, bare); });
    std::printf("candidates: window %d rows %.1f ms, libpq %d rows %.1f ms (medians of 11)\n", windowRows, windowMs,
                bareRows, bareMs);
    bool ok = bench::verdict("candidates opened", windowMs / bareMs, 1.5);

    // "Выбрать всех" of 10,000 rows the grid shows (its own filter keeps them)
    const int emailColumn = w->ADOQuery_SELECT2->fieldIndex(QStringLiteral("id_email"));
    // Takes the first 10,000 candidates in the order the window lists them. With fewer candidates
    // the loop ends early, and the final check on 10,000 added fails.
    QList<int> shown;
    for (int r = 0; r < w->ADOQuery_SELECT2->recordCount() && shown.size() < 10000; ++r)
        shown << w->ADOQuery_SELECT2->value(r, emailColumn).toInt();
    // A set, because the filter below looks up an id for each record it is asked about, and
    // searching the list each time would be slow.
    const QSet<int> first10000(shown.begin(), shown.end());
    // These rows go to mailing 2 while the window fills mailing 1, so the two sides do not add to
    // the same mailing. Address 15 becomes (2, 'False', 15, 'True').
    QStringList values;
    for (int id : shown)
        values << QStringLiteral("(2, 'False', %1, 'True')").arg(id);
    const QByteArray insert = (QStringLiteral("INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, "
                                              "STATUS_SEND_MAIL, ID_EMAIL, USING_FIO) VALUES ") + values.join(QLatin1Char(',')))
                                  .toUtf8();
    exec(QStringLiteral("INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING) VALUES (2, 'Эталон')"));
    // Run once on the libpq session ahead of the timed INSERTs; the result belongs to the caller
    // and is freed at once.
    PQclear(PQexec(pg, "SELECT dbo.SESSION_MANAGER_ID()"));
    // The filter maps a record number to its id_email and keeps the chosen ones. It holds
    // first10000 by reference, so that set must outlive the window's use of the filter.
    auto filterFirst = [&] {
        w->dxDBGrid2DBTableView1->setRecordFilter([w, emailColumn, &first10000](int record) {
            return first10000.contains(w->ADOQuery_SELECT2->value(record, emailColumn).toInt());
        });
    };
    filterFirst();
    int added = 0;
    const auto [allMs, insertMs] = benchtiming::medianMsInTurns(
        [&] {
            w->ToolButton3Click();
            // Any message raised turns the count into -1, which fails the final check. The
            // messages are not cleared, so one in an early turn still shows in the last.
            added = int(script.said.size()) == 0 ? w->ADOQuery_SELECT1->recordCount() : -1;
        },
        [&] {
            // A failed INSERT would return quickly and spoil the comparison, so the bench aborts
            // on it.
            PGresult* r = PQexec(pg, insert.constData());
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                qFatal("libpq: %s", PQresultErrorMessage(r));
            PQclear(r);
        },
        [&] {
            // Undoes both sides at once by emptying the recipients of mailings 1 and 2. The
            // candidates are then reloaded and the filter set again, so the next turn has the same
            // 10,000 to add.
            exec(QStringLiteral("DELETE FROM LIST_DETAIL_SENDING_EMAILS"));
            w->LoadCandidates();
            filterFirst();
        });
    std::printf("\"Выбрать всех\": %d recipients %.1f ms; one INSERT of 10,000 rows %.1f ms (medians of 11)\n", added,
                allMs, insertMs);
    // The verdict comes first so that it is reported even if the candidates were too slow; that
    // earlier result is then joined in, together with the exact number added.
    ok = bench::verdict("\"Выбрать всех\" of 10,000", allMs / insertMs, 2.0) && ok && added == 10000;
    PQfinish(pg);
    delete w;
    return ok ? 0 : 1;
}
