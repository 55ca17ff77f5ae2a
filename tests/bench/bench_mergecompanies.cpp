// Merging a counterparty card with 10,000 linked rows (1,000 in each of ten kinds) into
// another by the merge dialog's "Объединить" (rights, the move, the change stamp, one
// transaction) against the same UPDATEs run bare in one transaction, in the same run:
// at most 1.5 times as long.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MergeCompanies.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_MergeCompanies.h"
#include <QApplication>
#include <cstdio>
#include <memory>

namespace {
// Seeds two pairs of cards, 1 with 2 and 3 with 4, opens the main window and times two ways of
// moving the even card's rows to the odd one. The dialog works on cards 1 and 2 and the bare
// UPDATEs on 3 and 4, so neither run touches the other's rows. A shared prepare step puts both
// sets back and builds a new dialog, so it has to run before the first click. The exit code is 0
// only if the time ratio passes, the final row count is right and no message was recorded.
const char* const Linked[] = {"LIST_CONTACT_COMPANY", "LIST_DEAL", "LIST_PROJECT_COMPANY", "LIST_ATACH_DOCUMENTS",
                              "LIST_MANYS", "LIST_STOCK_DOC", "LIST_MSOUTLOOK_MESSAGES", "LIST_LOG_CALL",
                              "LIST_PRIM_COMPANY", "LIST_DOCUMENTS"};
// every table the merge moves, as the procedure moves it with every kind ticked
const char* const Moves[] = {
    "UPDATE LIST_TELEPHONES SET ID_COMPANY = :T, ISMAIN = false WHERE ID_COMPANY = :S",
    "UPDATE LIST_EMAIL_CLIENT SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_SKYPE_NUMBERS SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_ICQ_NUMBERS SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_ADD_COMMUNICATION SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_CONTACT_MAN SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_ADD_ADDRESS_COMPANY SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_ADD_URL_ADDRESS_COMPANY SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_REQUIS_COMPANY SET ID_COMPANY = :T, USE_DEFAULT = 'False' WHERE ID_COMPANY = :S",
    "UPDATE LIST_REQUIS_FIZ SET ID_COMPANY = :T, USE_DEFAULT = 'False' WHERE ID_COMPANY = :S",
    "UPDATE LIST_SPR_OSNOV_DOC_COMPANY SET ID_COMPANY = :T, USE_DEFAULT = 'False' WHERE ID_COMPANY = :S",
    "UPDATE LIST_CURATOR_COMPANY SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_CONTACT_COMPANY SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_DEAL SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_PROJECT_COMPANY SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_ATACH_DOCUMENTS SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_MANYS SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_STOCK_DOC SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_STOCK_DOC_TOVAR SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_MSOUTLOOK_MESSAGES SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_LOG_CALL SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_PRIM_COMPANY SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE LIST_DOCUMENTS SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
    "UPDATE MANAGERS SET ID_COMPANY = :T WHERE ID_COMPANY = :S",
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("writing 10,000 rows for each of two source cards...\n");
    exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (10, 'Пользователь', 'u', 'True', 7)");
    // The rights rows belong to group 7, the group of manager 10 above, and have to be stored
    // before LoadGroupRights(7) is called.
    for (int m : {1, 2, 3, 4, 5, 6, 13, 20})
        exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT, USE_TRASH) "
                            "VALUES (7, %1, 'True', 'True', 'True')").arg(m));
    exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)");
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Цель', 10), (2, 'Дубль', 10), "
         "(3, 'Цель 2', 10), (4, 'Дубль 2', 10)");
    // Of the 2,000 rows per table an even i gives 2 + 2 * 0 = 2 and an odd i gives 2 + 2 * 1 = 4,
    // so cards 2 and 4 get 1,000 rows each, interleaved in insert order.
    for (const char* t : Linked)
        exec(QStringLiteral("INSERT INTO %1 (ID_COMPANY) SELECT 2 + 2 * (i % 2) FROM generate_series(1, 2000) i")
                 .arg(QLatin1String(t)));
    // Gives the planner statistics for the rows just loaded; without them both timings could rest
    // on poor plans.
    exec("ANALYZE");

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь"));
    DataModule1->LoadGroupRights(7);

    std::unique_ptr<Tfrm_MergeCompanies> dialog;
    // Adding 1 takes rows from target 1 back to 2 and from target 3 back to 4; on the first call
    // no row is at 1 or 3, so nothing changes. Only the links are restored, not the COMPANY rows,
    // so the rounds rely on cards 1 and 2 outlasting a merge.
    auto prepare = [&] {
        // the rows back with their sources, the dialog shown on cards 1 and 2
        for (const char* t : Linked)
            exec(QStringLiteral("UPDATE %1 SET ID_COMPANY = ID_COMPANY + 1 WHERE ID_COMPANY IN (1, 3)")
                     .arg(QLatin1String(t)));
        dialog = std::make_unique<Tfrm_MergeCompanies>(nullptr);
        dialog->SourceCompanyList = {1, 2};
        dialog->show();
        dialog->ui->cxComboBoxSourceCardAction->setCurrentIndex(2);
    };
    auto byDialog = [&] { dialog->cxButtonMergeClick(); };
    // Tables named in Moves but not in Linked hold no rows of card 4, so their UPDATEs match
    // nothing, yet each still costs a statement.
    auto bare = [&] {
        ado::Connection& c = *DataModule1->ADOConnection1;
        ado::Transaction transaction(c);
        for (const char* sql : Moves) {
            ado::Command move(&c);
            move.setCommandText(QString::fromUtf8(sql));
            move.paramByName(QStringLiteral("S")).setValue(4);
            move.paramByName(QStringLiteral("T")).setValue(3);
            move.execute();
        }
        transaction.commit();
    };
    const auto [dialogMs, bareMs] = benchtiming::medianMsInTurns(byDialog, bare, prepare);
    dialog.reset();
    // The last dialog run leaves its rows at card 1, so the 1,000 deals of card 2 must be counted
    // there. This holds only while no prepare follows that run.
    const int moved = testdb::scalarAsOwner(db.database, "SELECT count(*) FROM LIST_DEAL WHERE ID_COMPANY = 1").toInt();
    std::printf("merging 10,000 linked rows by the dialog: %.1f ms (median of 11)\n", dialogMs);
    std::printf("the same UPDATEs bare in one transaction: %.1f ms (median of 11)\n", bareMs);
    const bool right = moved == 1000 && script.said.empty();
    if (!right)
        std::printf("FAIL: %d deals at the target, %d things said\n", moved, int(script.said.size()));
    // The verdict stands left of the && so that it is still evaluated when the row check has
    // failed. A ratio of 1.5 means 90 ms by the dialog against 60 ms bare.
    const bool ok = bench::verdict("the merge of 10,000 linked rows", dialogMs / bareMs, 1.5) && right;
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
