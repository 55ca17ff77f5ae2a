// The counterparty project picker's search by phone and by INN over 200,000
// counterparties with 50,000 projects (a parameter each), for a user who reads only his
// own, his curated and his department's projects and for a user who reads them all:
// the picker's two lists opened with the area's condition, against the bare SELECT of
// the matching projects through libpq in the same run.
//   each search ≤ 2× the bare SELECT of its matching projects (the user's read filter
//   and the area's condition).
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "CounterpartyFixture.h"
#include "MessageSeam.h"
#include "Tfrm_SetProcess.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_SetProcess.h"
#include <QApplication>
#include <QRegularExpression>
#include <cstdio>

namespace {

// The same digits serve both areas. Counterparty 12340, for example, has the phone '+7 495
// 0012340' and the INN 5000012340, and holds project 12340 / 4 = 3085.
const QString Keyword = QStringLiteral("1234");

struct User {
    const char* name;
    int id;
    int group;
};
// The ids and groups must match the rights rows written by fill(): group 7 has the narrow reading
// rights, group 8 the full ones.
const User Users[] = {{"restricted", 5, 7}, {"all-read", 6, 8}};
struct Area {
    const char* name;
    // Counted from zero, as the combo box counts; the filter builder is given this value plus one,
    // so phone is 3 here and 4 there.
    int index;   // in the picker's area list
};
const Area Areas[] = {{"phone", 3}, {"INN", 15}};

void fill(const QString& database)
{
    // The counterparties come first, because the inserts below refer to them by the ids 1 to
    // 200,000.
    bench::fillCounterparties(database);
    auto exec = [&](const QString& sql) { testdb::execAsOwner(database, sql); };
    // The id is padded to seven digits, so counterparty 42 gets '+7 495 0000042' and no two phones
    // are alike.
    exec(QStringLiteral("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE) "
                        "SELECT i, '+7 495 ' || lpad(i::text, 7, '0') FROM generate_series(1, 200000) i"));
    // Even ids get company details with a ten-digit INN, odd ids get a person's details below with
    // a twelve-digit one. Projects are given to counterparties i * 4, which are even, so a
    // project's INN is found in this table.
    exec(QStringLiteral("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, FULL_NAME, INN) "
                        "SELECT i, 'Общество ' || i, lpad((5000000000 + i)::text, 10, '0') "
                        "FROM generate_series(1, 200000) i WHERE i % 2 = 0"));
    // The sum has ten digits and is padded with zeros to twelve: counterparty 1 gets 003000000001.
    exec(QStringLiteral("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, FIO_REQUIS_FIZ, INN_REQUIS_FIZ) "
                        "SELECT i, 'Петров ' || i, lpad((3000000000 + i)::text, 12, '0') "
                        "FROM generate_series(1, 200000) i WHERE i % 2 = 1"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
                        "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')"));
    // Project i belongs to counterparty i * 4, which ends exactly at 200,000. Project 4 is led by
    // manager 1 + 4 % 20 = 5 and created by 1 + 12 % 20 = 13, while project 8 is led by 9 and
    // created by 5. The restricted user, number 5, thus leads 2,500 projects and has created 2,500
    // others.
    exec(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
                        "ID_PRIZNAK_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, DATE_START_PROJECT, DATE_FINAL_PROJECT, TRASH) "
                        "SELECT i, i * 4, 1, 1 + i % 2, 1 + i % 20, 1 + (i * 3) % 20, '2026-01-01', '2026-06-30', 0 "
                        "FROM generate_series(1, 50000) i"));
    exec(QStringLiteral("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_LIST_PROPERTIES_PROGECT, "
                        "PROPERTIES_PROGECT, VALUES_PROPERTIES_PROGECT) "
                        "SELECT i, 1, 'Цвет', 'Синий' FROM generate_series(1, 50000) i"));
    // Group 7 gets three partial reading rights on module 3 and no ALL_READ, which is what sets
    // its read filter apart from that of group 8. The same module number is passed to ReadFilterOf
    // below.
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, GROUPS_READ, ONLY_USER_READ, "
                        "ONLY_KURATOR_READ) VALUES (7, 3, 'True', 'True', 'True')"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ) VALUES "
                        "(8, 1, 'True'), (8, 3, 'True')"));
    // Both sides of the comparison depend on the planner's choices, so the statistics are gathered
    // once, after the last insert and before the first search.
    exec(QStringLiteral("ANALYZE"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    TMessageScript script;
    InstallMessageScript(&script);

    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("filling 200,000 counterparties and 50,000 projects...\n");
    fill(db.database);
    bool ok = true;
    for (const User& user : Users) {
        // Window, read filters and libpq session are opened anew for each user and closed at the
        // end of the pass, so that nothing of the restricted user is carried over to the next.
        Tfrm_MainWindow* mw = bench::openMainWindow(db, user.id, user.group);
        DataModule1->LoadReadFilters(user.id, user.group);
        PGconn* pg = bench::libpqConnect(db);
        for (const Area& area : Areas) {
            // The picker lives for one pass of the inner loop. The second area starts with a new
            // one, and the last is gone before the main window is closed.
            Tfrm_SetProcess picker;
            // Counterparty 4 is the holder of project 1, so the picker opens on one that has a
            // project.
            picker.CompanyId = 4;
            picker.show();
            QCoreApplication::processEvents();
            // The area and the keyword are set outside the timed action; the time covers the
            // search alone.
            picker.ui->suiComboBox1->setCurrentIndex(area.index);
            picker.ui->suiEdit1->setText(Keyword);
            const double searchMs = bench::medianMs([&] { picker.SearchClick(); });
            // Both counts are those left by the last timed search.
            const int projects = picker.ADOQuery_select_project->recordCount();
            const int parameters = picker.ADOQuery_SELECT_PROPERTIES->recordCount();
            // the bare SELECT of the same projects: their rows, the counterparty joined, the
            // user's read filter and the area's condition, and nothing else
            const QString condition = mw->BuildCompanyKeywordFilter(area.index + 1);
            // This query is never opened. It holds the text and the parameters until literalText
            // turns them into one statement for libpq.
            ado::Query bare(DataModule1->ADOConnection1);
            // The read filter is joined straight after the ON clause and is followed by AND, so
            // its text has to carry its own leading keyword and must not be empty.
            bare.setSql(QStringLiteral("SELECT LIST_PROJECT_COMPANY.* FROM LIST_PROJECT_COMPANY "
                                       "INNER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY ")
                        + DataModule1->ReadFilterOf(3) + QStringLiteral(" AND ") + condition);
            // The keyword is bound after setSql, which brings in the parameters, and before
            // literalText, which needs their values.
            mw->SetCompanyKeywordParameters(bare.parameters(), Keyword);
            const QByteArray bareText = bench::literalText(bare);
            int bareRows = 0;
            const double bareMs = bench::medianMs([&] { bareRows = bench::readLibpq(pg, bareText); });
            std::printf("%s user, %s: %d projects (%d parameters) in %.1f ms; the bare SELECT %d rows in %.1f ms\n",
                        user.name, area.name, projects, parameters, searchMs, bareRows, bareMs);
            const QByteArray what = QStringLiteral("%1 user, search by %2 / the bare SELECT of its projects")
                                        .arg(QLatin1String(user.name), QLatin1String(area.name)).toUtf8();
            // Standing before ok, the verdict is worked out for all four pairs of user and area,
            // even when an earlier one has failed.
            ok = bench::verdict(what.constData(), searchMs / bareMs, 2.0) && ok;
        }
        PQfinish(pg);
        bench::closeMainWindow(mw);
    }
    // One script serves both users, so a message shown in either pass fails the run; the first one
    // is printed.
    if (!script.said.empty()) {
        std::printf("FAIL: a message was shown: %s\n", qPrintable(script.said.front().text));
        ok = false;
    }
    return ok ? 0 : 1;
}
