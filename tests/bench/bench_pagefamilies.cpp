// The ticked-row commands of the list pages against their own statements run bare:
// - "Отметить список" over 5,000 payments (the view walked in its order, one UPDATE per
//   row, the list read again at the end) against 5,000 single-row UPDATEs through the
//   data layer;
// - "Всех отмеченных в корзину" over 2,000 ticked tasks (the question answered, the list
//   read twice, the view walked, the edit right asked and the row sent per row) against
//   the same CanEditRecord and SendToTrash calls in a loop.
// Each may take at most 1.3 times its bare counterpart: the walks add no work per row
// beyond the statements.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 5,000 payments and 2,000 tasks...\n");
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (10, 'Анна', 'anna', 'True')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Своя', 10)"));
    exec(QStringLiteral("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER) "
                        "SELECT i, 1, 10 FROM generate_series(1, 5000) i"));
    exec(QStringLiteral("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_CH) "
                        "SELECT i, 1, 10, 'True' FROM generate_series(1, 2000) i"));
    // the right goes through the counterparty's responsible user: a rights row and a function per row
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ONLY_USER_EDIT) "
                        "VALUES (7, 2, 'True', 'True'), (7, 5, 'True', 'True')"));
    exec(QStringLiteral("ANALYZE LIST_MANYS, LIST_CONTACT_COMPANY"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Анна"));
    mw->ADOCommand_all->setConnection(DataModule1->ADOConnection1);
    bool ok = true;

    // --- tick all ---
    {
        const TPageDescription& page = mw->PageOf(TPageId::Finance);
        page.List->setConnection(DataModule1->ADOConnection1);
        page.List->setSql(QStringLiteral("SELECT ID_MANY, ID_COMPANY, ID_CH FROM LIST_MANYS ORDER BY ID_MANY"));
        page.List->open();
        ado::Command bare(DataModule1->ADOConnection1);
        bare.setCommandText(QStringLiteral("UPDATE LIST_MANYS SET ID_CH = 'True' WHERE ID_MANY =:ID_MANY"));
        int rows = 0;
        bool tick = true;
        const auto [familyMs, bareMs] = benchtiming::medianMsInTurns(
            [&] {
                mw->SelectAllRows(page, tick);
                tick = !tick;
                rows = page.View->rowCount();
            },
            [&] {
                for (int id = 1; id <= 5000; ++id) {
                    bare.paramByName(QStringLiteral("ID_MANY")).setValue(id);
                    bare.execute();
                }
            });
        std::printf("tick all over %d payments: %.1f ms (median of 11)\n", rows, familyMs);
        std::printf("5,000 single-row UPDATEs: %.1f ms (median of 11)\n", bareMs);
        const bool right = rows == 5000 && script.said.empty();
        if (!right)
            std::printf("FAIL: %d rows shown, %d messages\n", rows, int(script.said.size()));
        ok = bench::verdict("tick all over 5,000 rows", familyMs / bareMs, 1.3) && right && ok;
    }

    // --- all ticked rows into the recycle bin ---
    {
        ado::Query list(DataModule1->ADOConnection1);
        list.setSql(QStringLiteral("SELECT ID_CONTACT, ID_COMPANY, ID_CH FROM LIST_CONTACT_COMPANY "
                                   "WHERE coalesce(TRASH, 0) = 0 ORDER BY ID_CONTACT"));
        list.setUpdateTable(QStringLiteral("LIST_CONTACT_COMPANY"));
        list.setKeyFields({QStringLiteral("ID_CONTACT")});
        ado::DataSource source(&list);
        grid::BandedTableView view;
        view.setDataSource(&source);
        grid::Column* key = view.addColumn();
        key->setFieldName(QStringLiteral("ID_CONTACT"));
        grid::Column* company = view.addColumn();
        company->setFieldName(QStringLiteral("ID_COMPANY"));
        int sent = 0;
        const auto [familyMs, bareMs] = benchtiming::medianMsInTurns(
            [&] {
                script.answers = {true};
                DataModule1->SendMarkedRowsToTrash(&list, key, 2, &view, company);
                sent = testdb::scalarAsOwner(db.database, QStringLiteral(
                    "SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE TRASH = 1")).toInt();
            },
            [&] {
                for (int id = 1; id <= 2000; ++id)
                    if (DataModule1->CanEditRecord(2, 10, 7, 1, id))
                        DataModule1->SendToTrash(2, id);
            },
            [&] {
                exec(QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET TRASH = 0"));
                list.close();
                list.open();
            });
        std::printf("all ticked into the recycle bin, %d tasks: %.1f ms (median of 11)\n", sent, familyMs);
        std::printf("the same checks and sends in a loop: %.1f ms (median of 11)\n", bareMs);
        const bool right = sent == 2000 && script.texts(TMessageScript::Info).isEmpty();
        if (!right)
            std::printf("FAIL: %d rows sent\n", sent);
        ok = bench::verdict("all ticked rows into the recycle bin, 2,000 rows", familyMs / bareMs, 1.3) && right && ok;
    }

    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
