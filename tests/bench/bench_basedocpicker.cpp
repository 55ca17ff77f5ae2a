// The base-document picker over every counterparty's documents: 200,000 documents of
// 2,000 counterparties with 1,000,000 goods lines. The picker made, shown and its first
// rows painted, against psql fetching 60 rows of the same documents' SELECT (LIMIT 60)
// in the same run: at most 2 times (the figure of 60 rows read in a libpq session
// already open is printed beside it). The goods lines are read for the focused
// document only.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_SetDocNaOsnov.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QApplication>
#include <QTableView>
#include <cstdio>

// Logs in a user whose group may read the documents, then times a picker from construction to its
// first painted rows. The same SELECT, cut to 60 rows, is run in turns with it through an open
// libpq session and afterwards through psql. Only the psql figure enters the verdict. After the
// timing a second picker counts the listed documents, and the run also fails if too many goods
// lines were read or a message was shown.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 2,000 counterparties, 200,000 documents, 1,000,000 goods lines...\n");
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (10, 'Анна', 'anna', 'True', 7)"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
                        "(7, 1, 'True', 'True'), (7, 4, 'True', 'True')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) "
                        "SELECT i, 'Клиент ' || i, 10, 0 FROM generate_series(1, 2000) i"));
    exec(QStringLiteral("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (1, 'Счет'), (2, 'Акт')"));
    exec(QStringLiteral("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT) VALUES (1, 'Выставлен')"));
    // Each counterparty gets 100 documents. Every hundredth document is marked as trash, 2,000 in
    // all, and because 100 divides 2,000 they gather at 20 counterparties (1, 101, 201 and so on)
    // whose documents are all trash.
    exec(QStringLiteral("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, ID_PRIZNZK_DOC, NUMBER_DOC, DATA_DOC, "
                        "ID_VALUTA, SUMMA, ID_MANAGER, TRASH) "
                        "SELECT i, 1 + i % 2000, 1 + i % 2, 1, 'N-' || i, timestamp '2020-01-01' + i * interval '10 minutes', "
                        "1, i % 1000 + 0.5, 10, CASE WHEN i % 100 = 0 THEN 1 ELSE 0 END FROM generate_series(1, 200000) i"));
    // The two series are crossed, so every document has exactly five lines; the check on the lines
    // read below relies on that number.
    exec(QStringLiteral("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, ED_IZM_TOVAR, DISCOUNT, PRICE, SUMMA) "
                        "SELECT d, 'Товар ' || k, k, 'шт', 0, 10, 10 * k FROM generate_series(1, 200000) d, generate_series(1, 5) k"));
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    testdb::logInAs(DataModule1->ADOConnection1, 10);
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    // The user and group match the rows inserted above and the login on the connection; all three
    // must name the same user, 10, in group 7.
    frm_ConectWindow->CurrentUserId = 10;
    frm_ConectWindow->CurrentGroupId = 7;
    DataModule1->LoadReadFilters(10, 7);

    PGconn* pg = bench::libpqConnect(db);
    // The text comes from the picker's own DocumentBaseSql, so a change to the picker's SELECT
    // changes the measure with it. The newest 60 documents by ID_DOC are taken.
    const QByteArray first60 = (Tfrm_SetDocNaOsnov::DocumentBaseSql() + QStringLiteral("\nORDER BY LIST_DOCUMENTS.ID_DOC DESC LIMIT 60")).toUtf8();
    int documents = 0, lines = 0, bareRows = 0;
    double psqlMs = 0;
    const auto [pickerMs, sessionMs] = benchtiming::medianMsInTurns(
        [&] {
            Tfrm_SetDocNaOsnov picker(nullptr);
            // Mode and ShowAllDocuments are set before show(), so the picker is already configured
            // when it appears.
            picker.Mode = 3;
            picker.ShowAllDocuments = true;
            picker.resize(944, 511);
            picker.show();
            QCoreApplication::processEvents();
            // repaint() paints at once instead of queuing a paint event, so the drawing of the
            // first rows falls inside the measured time.
            picker.cxGrid4DBTableView1->tableWidget()->viewport()->repaint();
            lines = picker.ADOQuery_tovar_to_docs->recordCount();
        },
        [&] { bareRows = bench::readLibpq(pg, first60); });
    {
        // Each psql run starts a process and connects anew, which the open session does not. These
        // runs follow the paired timing as a block of their own, and their median is taken.
        std::vector<double> runs;
        for (int i = 0; i < 11; ++i)
            runs.push_back(bench::runPsql(db, {QString::fromUtf8(first60)}).ms);
        psqlMs = bench::median(runs);
    }
    PQfinish(pg);
    {
        // how many the picker lists, counted after the timing
        Tfrm_SetDocNaOsnov picker(nullptr);
        picker.ShowAllDocuments = true;
        picker.show();
        QCoreApplication::processEvents();
        documents = picker.ADOQuery_LIST_DOCUMENTS->recordCount();
    }
    std::printf("the picker on every document: %d documents listed, %d lines read, first rows painted in %.1f ms; "
                "psql fetching 60 rows of its SELECT in %.1f ms; the same %d rows in an open libpq session in %.1f ms\n",
                documents, lines, pickerMs, psqlMs, bareRows, sessionMs);
    // The ratio is taken against psqlMs; sessionMs is printed for information only.
    bool ok = bench::verdict("the picker's first rows / psql fetching 60 rows of its SELECT", pickerMs / psqlMs, 2.0);
    // A focused document has five lines, so a larger count means that lines of other documents
    // were read too.
    if (lines > 5) {
        std::printf("FAIL: %d goods lines read, more than the focused document's\n", lines);
        ok = false;
    }
    // The script was installed before the data module was created, so this covers the login and
    // both pickers.
    if (!script.said.empty()) {
        std::printf("FAIL: a message was shown: %s\n", qPrintable(script.said.front().text));
        ok = false;
    }
    return ok ? 0 : 1;
}
