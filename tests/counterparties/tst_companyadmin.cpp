// The counterparty administration windows against a real PostgreSQL, logged in as the
// program's restricted login, offscreen: merging duplicate cards (which kinds of rows
// each flag moves, the actions on the merged cards, the three reports, a failing step
// undone alone), with grabs of every window.
#include "CompanyPickerDriver.h"
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SearchCompanyAccessLimited.h"
#include "Tfrm_SoftPhone.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "CompanyCard.h"
#include "Tfrm_DriveCompanyHistory.h"
#include "Tfrm_ListCuratorsCompany.h"
#include "Tfrm_ListHoldings.h"
#include "Tfrm_MergeCompanies.h"
#include "Tfrm_SendClient.h"
#include "Tfrm_UpdGroupCompany.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListHistorySendClient.h"
#include "ui_Tfrm_MergeCompanies.h"
#include "ui_Tfrm_SetCuratorClient.h"
#include "ui_Tfrm_ListCuratorsCompany.h"
#include "ui_Tfrm_ListHoldings.h"
#include <QAction>
#include "ui_Tfrm_SendClient.h"
#include "ui_Tfrm_UpdGroupCompany.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// The four users created in initTestCase share this password, and the login of the main window
// uses it again, so one constant keeps the two in step.
const QString Password = QStringLiteral("Пароль-1");

// The tables whose rows follow a merge, by the flag that moves them ("T:own" and "T:person":
// the channel rows of the counterparty itself and of its contact persons).
const QList<QPair<QString, QStringList>> MovedByFlag = {
    {"MERGE_CONTACT_MEN", {"LIST_CONTACT_MAN", "LIST_TELEPHONES:person", "LIST_EMAIL_CLIENT:person",
                           "LIST_SKYPE_NUMBERS:person", "LIST_ICQ_NUMBERS:person", "LIST_ADD_COMMUNICATION:person"}},
    {"MERGE_CONTACT_INFO", {"LIST_TELEPHONES:own", "LIST_EMAIL_CLIENT:own", "LIST_SKYPE_NUMBERS:own",
                            "LIST_ICQ_NUMBERS:own", "LIST_ADD_COMMUNICATION:own", "LIST_ADD_ADDRESS_COMPANY",
                            "LIST_ADD_URL_ADDRESS_COMPANY"}},
    {"MERGE_REQUIZ", {"LIST_REQUIS_COMPANY", "LIST_REQUIS_FIZ", "LIST_SPR_OSNOV_DOC_COMPANY"}},
    {"MERGE_CURATOR", {"LIST_CURATOR_COMPANY"}},
    {"MERGE_TASK", {"LIST_CONTACT_COMPANY"}},
    {"MERGE_DEAL", {"LIST_DEAL"}},
    {"MERGE_PROJECT", {"LIST_PROJECT_COMPANY"}},
    {"MERGE_FILES", {"LIST_ATACH_DOCUMENTS"}},
    {"MERGE_MONEY", {"LIST_MANYS"}},
    {"MERGE_STOCK", {"LIST_STOCK_DOC", "LIST_STOCK_DOC_TOVAR"}},
    {"MERGE_MAIL", {"LIST_MSOUTLOOK_MESSAGES"}},
    {"MERGE_PHONECALL", {"LIST_LOG_CALL"}},
    {"MERGE_COMMENTS", {"LIST_PRIM_COMPANY"}},
    {"MERGE_DOCS", {"LIST_DOCUMENTS"}},
};
// tables that keep the source's rows whatever is ticked (MANAGERS always follows)
// (a good's supplier rows stay too: they go when the counterparty is deleted for good)
const QStringList StayWithSource = {"COMPANY", "DRIVE_COMPANY", "LIST_HISTORY_SAVE_COMPANY",
                                    "LIST_FAVORITES_COMPANY", "LIST_COMP_TO_HOLDING", "LIST_TOVAR_SUPPPLIER"};
} // namespace

// One fresh database and one logged-in main window serve the whole run, while init() rebuilds
// links and cards before each test function and each data row. Tests write fixtures through exec()
// as the owner, call the windows' handlers directly, then compare the database, the windows'
// queries and the texts collected in `script`. A test that alters the schema has to undo that
// itself, because init() resets rows and one right but no triggers or constraints.
class TestCompanyAdmin : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Made and logged in by initTestCase, kept for the whole run and deleted by cleanupTestCase.
    // The hand-over and department tests read its ADOQuery1 to see where the main list stands
    // after a dialog has finished.
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;

    // Runs as the owner, so fixtures can be written that the logged-in user would be refused, such
    // as rows for counterparty 204. One string may hold several statements separated by
    // semicolons.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            // A fixture that cannot be written would make the checks after it meaningless, so the
            // run is aborted here with the statement and the server's text. No later test is
            // started.
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Reads one value through the connection settings in `db` and turns it into an int. A null or
    // invalid value becomes 0, so where a deleted row must be told from a 0, as in
    // mergeActionsOnTheSource, the QVariant itself is examined.
    int count(const QString& sql) { return testmain::scalarOf(db, sql).toInt(); }
    // messages are read by their sender and recipient only: counted as the owner
    int stored(const QString& sql) { return testmain::storedOf(db, sql).toInt(); }
    void grab(QWidget* w, const QString& name)
    {
        // Without the environment variable the pictures land in the system's temporary folder.
        // `name` comes without an extension; ".png" is added below and also tells save() the
        // format.
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath());
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // counterparties 201..205 (204 another user's: not editable), nothing linked
    void seedCompanies()
    {
        // The range is wider than the five seeded cards so that extra ones a test adds, such as
        // 206 in the history test, are gone before the next test even if that test stopped early.
        exec("DELETE FROM COMPANY WHERE ID_COMPANY BETWEEN 200 AND 299");
        // Manager 10 is the logged-in user, 11 is somebody else. Since module 1 allows editing to
        // the responsible user only, 204 is the card on which the refusals are tried.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(201, 'Альфа', 10, 0), (202, 'Альфа дубль', 10, 0), (203, 'Альфа-2', 10, 0), "
             "(204, 'Чужая Альфа', 11, 0), (205, 'Альфа-3', 10, 0)");
        // Starts the five cards unticked and in department 3. The department tests move cards to 5
        // and count, so a card still at 3 is one that was not touched; the ticks are set later by
        // mainListOn.
        exec("UPDATE COMPANY SET ID_CH = 'False', id_group_company = 3 WHERE ID_COMPANY BETWEEN 201 AND 205");
    }
    // nothing linked to the test's counterparties
    void clearLinks()
    {
        // The part before the colon is the real table name: "LIST_TELEPHONES:own" and
        // "LIST_TELEPHONES:person" both give LIST_TELEPHONES. Such a table is emptied twice, which
        // does no harm.
        for (const auto& [flag, tables] : MovedByFlag)
            for (const QString& t : tables)
                exec(QStringLiteral("DELETE FROM %1").arg(t.section(':', 0, 0)));
        // Managers from 90 up are rows the tests add; the logins 10 to 13 must survive, as the
        // main window stays logged in. Rows that refer to others go first: the notepad history
        // before its texts, the memberships before the holdings.
        exec("DELETE FROM MANAGERS WHERE ID_MANAGER >= 90; DELETE FROM LIST_HISTORY_SAVE_COMPANY; "
             "DELETE FROM DRIVE_COMPANY; DELETE FROM LIST_HISTORY_NOTEPAD; DELETE FROM LIST_NOTEPAD_TXT; "
             "DELETE FROM LIST_CURATOR_COMPANY; DELETE FROM LIST_COMP_TO_HOLDING; DELETE FROM LIST_HOLDING");
    }
    // one row of every table the merge may move, for counterparty `id`
    void linkEverything(int id)
    {
        // The contact person's key is the counterparty's number with a 0 appended, so 202 gets
        // person 2020. The channel rows below refer to the same number.
        const QString c = QString::number(id);
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES (" + c + "0, " + c
             + ", 'Лицо " + c + "')");
        for (const char* t : {"LIST_TELEPHONES", "LIST_EMAIL_CLIENT", "LIST_SKYPE_NUMBERS", "LIST_ICQ_NUMBERS",
                              "LIST_ADD_COMMUNICATION"}) {
            // Writes two rows per channel table: one of the counterparty itself (no person) and
            // one of its person. For 202 the values are (202, NULL), (202, 2020). The trailing
            // zero comes in as %3 because "%20" would be read as place marker number 20.
            exec(QStringLiteral("INSERT INTO %1 (ID_COMPANY, ID_CONTACT_MAN) VALUES (%2, NULL), (%2, %2%3)")
                     .arg(QLatin1String(t), c, QStringLiteral("0")));
        }
        // The remaining tables need just the counterparty's number. Entries with a colon and
        // LIST_CONTACT_MAN are skipped, having been filled above; a second row there would break
        // the expectation of exactly one row per entry.
        for (const auto& [flag, tables] : MovedByFlag)
            for (const QString& t : tables)
                if (!t.contains(':') && t != "LIST_CONTACT_MAN")
                    exec(QStringLiteral("INSERT INTO %1 (ID_COMPANY) VALUES (%2)").arg(t, c));
    }
    // Counts what one entry of MovedByFlag means for a counterparty. After linkEverything(202)
    // both "LIST_TELEPHONES:own" and "LIST_TELEPHONES:person" give 1, though the table holds two
    // rows for 202. An entry without a colon has an empty part and counts the rows of its table
    // without looking at persons.
    int rowsOf(const QString& entry, int companyId)
    {
        const QString table = entry.section(':', 0, 0);
        const QString part = entry.section(':', 1);
        QString where = QStringLiteral("ID_COMPANY = %1").arg(companyId);
        // A row belongs to the counterparty itself when its person is NULL or 0; coalesce brings
        // both to the same test.
        if (part == "own")
            where += " AND coalesce(ID_CONTACT_MAN, 0) = 0";
        else if (part == "person")
            where += " AND ID_CONTACT_MAN > 0";
        return count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
    }

    // Returns the window shown but not run modally, so a test can call its handlers and go on at
    // once. The list goes in as a property before show(), since the tests read the target and the
    // sources right after.
    std::unique_ptr<Tfrm_MergeCompanies> openMerge(const QList<int>& ids)
    {
        // as the main window's opener hands the list over
        auto w = std::make_unique<Tfrm_MergeCompanies>(nullptr);
        w->setProperty("SourceCompanyList", QVariant::fromValue(ids));
        w->show();
        return w;
    }
    // The sources as the window's query lists them. This differs from SourceCompanyList, which
    // holds the target too: for 201, 202, 203 with target 201 the query gives 202 and 203.
    QList<int> sourceIds(Tfrm_MergeCompanies* w) { return testmain::companyIdsOf(w->ADOQueryCompanySource); }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests open and close windows one after another. With Qt's default, closing the last
        // visible one would ask the application to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        // From here on message boxes go to `script`: their texts are collected in `said`, and
        // questions take their reply from `answers`. Without it a box would wait for a click that
        // nobody makes.
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("user11"), Password);
        // User 12 is the usual receiver in the hand-over tests. The 7 is the group whose rights
        // are written below, and the 5 is the department that a counterparty handed to this user
        // is expected to take over.
        testmain::addUser(db.database, 12, QStringLiteral("user12"), Password, QStringLiteral("'True'"),
                          QStringLiteral("7"), QStringLiteral("5"));
        // The 'False' makes this user disabled. The hand-over window must leave 13 out, while the
        // curators' picker is expected to list four users, this one included.
        testmain::addUser(db.database, 13, QStringLiteral("user13"), Password, QStringLiteral("'False'"));
        // counterparties: all readable, editable only when the user is responsible
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT, ONLY_USER_EDIT, "
             "USE_TRASH) VALUES (7, 1, 'True', 'False', 'True', 'True')");
        // Opens these other modules fully to group 7, so that in the tests below a refusal comes
        // from the rule for counterparties and not from a missing right elsewhere.
        for (int m : {2, 3, 4, 5, 6, 13, 20})
            exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                                "VALUES (7, %1, 'True', 'True')").arg(m));
        exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)");
        exec("INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) VALUES (3, 'Продажи'), (5, 'Склад') "
             "ON CONFLICT DO NOTHING");
        // Users, rights and departments are written before this point because the login needs the
        // user, and the windows work from the rights of the user's group.
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        // Much of what follows counts on the login being user 10: the cards made editable by
        // seedCompanies, the sender in the hand-over log and the author of the merge stamp.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        counterparties::InstallCounterpartyWindows();
        communications::InstallCommunicationWindows();
        counterparties::InstallCompanyPicker();
    }
    void cleanupTestCase()
    {
        // The order matters: windows go first because their queries use the data module's
        // connection, and the message script is taken out because it points at a member of this
        // object. The data module goes last.
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Texts and answers left by the test before would otherwise show up in the next comparison
        // of script.texts() or answer the wrong question.
        script.said.clear();
        script.answers.clear();
        // mergeWithoutTrashRightDoesNothingToTheSource switches this right off in the shared data
        // module and leaves it so. Setting it here gives the recycle bin back to the tests after
        // it.
        DataModule1->ModuleRights[1].UseTrash = true;
        // The links go before the cards, so no row still points at a counterparty when
        // seedCompanies deletes and writes it anew.
        clearLinks();
        seedCompanies();
    }

    // --- merging: the dialog's lists ---

    void mergeTargetIsTheSmallestId()
    {
        // The ids are given out of order on purpose. The window is expected to sort them to 201,
        // 202, 203, take the first as the target and keep the other two as sources.
        auto w = openMerge({203, 201, 202});
        QCOMPARE(w->windowTitle(), QStringLiteral("Объединение карточек компаний"));
        QCOMPARE(w->TargetId(), 201);
        QCOMPARE(w->SourceCompanyList, (QList<int>{201, 202, 203}));
        QCOMPARE(sourceIds(w.get()), (QList<int>{202, 203}));
        // The chooser offers the target as well as the two sources, hence 3, since a user may make
        // any listed card the target.
        QCOMPARE(w->ui->cxLookupComboBoxMainCompany->count(), 3);
        QCOMPARE(w->ui->cxComboBoxSourceCardAction->currentIndex(), 0);
        QVERIFY(w->ui->cxComboBoxSourceCardAction->isEnabled());
        // Fourteen boxes, one for each entry of MovedByFlag. A new flag needs a box in the window,
        // an entry in that list and this number raised.
        QCOMPARE(w->MergeFlags().size(), 14);
        for (QCheckBox* box : w->MergeFlags())
            QVERIFY(box->isChecked());
        grab(w.get(), QStringLiteral("merge_companies"));
        // the chooser's target leaves the sources; the former target becomes one
        w->ui->cxLookupComboBoxMainCompany->setCurrentIndex(w->ui->cxLookupComboBoxMainCompany->findData(203));
        QCOMPARE(sourceIds(w.get()), (QList<int>{201, 202}));
        // the pick dialog: a new card is added once, one already listed not again
        // (the real picker: the name searched, the row chosen with "Выбрать")
        testwin::answerCompanyPicker(QStringLiteral("Альфа-3"), 205);
        // The add button is pressed twice with the same card chosen. The list is compared both as
        // held by the window and as shown by the query, because a duplicate could appear in one
        // and not in the other.
        w->dxBarButtonAddClick();
        w->dxBarButtonAddClick();
        QCOMPARE(w->SourceCompanyList.count(205), 1);
        QCOMPARE(sourceIds(w.get()), (QList<int>{201, 202, 205}));
        testwin::answerCompanyPicker(QStringLiteral("Альфа-2"), 203);   // the target itself is not added as a source
        w->dxBarButtonAddClick();
        QCOMPARE(sourceIds(w.get()), (QList<int>{201, 202, 205}));
        testwin::watch(QStringLiteral("Tfrm_SerchCompanyInDoc"));   // closed, nothing chosen
        w->dxBarButtonAddClick();
        // Four cards are left in the window's own list: the target 203 and the sources 201, 202
        // and 205. A picker closed without a choice adds nothing.
        QCOMPARE(w->SourceCompanyList.size(), 4);
        // the button beside the chooser: the picked card becomes the target
        testwin::answerCompanyPicker(QStringLiteral("Чужая Альфа"), 204);
        w->cxButtonPickTargetClick();
        // Card 204 belongs to another user, yet it may be picked as the target. The right is
        // tested when the merge is started, which mergeRefusals covers, and the former target 203
        // returns to the sources.
        QCOMPARE(w->TargetId(), 204);
        QCOMPARE(sourceIds(w.get()), (QList<int>{201, 202, 203, 205}));
        // "Удалить": the focused source leaves the list
        w->SourceList.View->setFocusedRowIndex(0);
        // The focused number is read before the deletion, because afterwards the focus stands on
        // another row or on none. One of the four sources goes, so three are left.
        const int focused = counterparties::FocusedValue(w->SourceList, "ID_COMPANY").toInt();
        w->dxBarButtonDeleteClick();
        QVERIFY(!w->SourceCompanyList.contains(focused));
        QCOMPARE(sourceIds(w.get()).size(), 3);
        w->UnselectAllClick();
        for (QCheckBox* box : w->MergeFlags())
            QVERIFY(!box->isChecked());
        w->SelectAllClick();
        for (QCheckBox* box : w->MergeFlags())
            QVERIFY(box->isChecked());
    }

    void mergeWithoutTrashRightDoesNothingToTheSource()
    {
        // Must be switched off before the window is opened, since the action chooser is checked
        // straight after opening: index 2, "do nothing", and locked so that it cannot be changed.
        DataModule1->ModuleRights[1].UseTrash = false;
        auto w = openMerge({201, 202});
        QCOMPARE(w->ui->cxComboBoxSourceCardAction->currentIndex(), 2);
        QCOMPARE(w->ui->cxComboBoxSourceCardAction->currentText(), QStringLiteral("Ничего не делать"));
        QVERIFY(!w->ui->cxComboBoxSourceCardAction->isEnabled());
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202)");
        w->cxButtonMergeClick();
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // Missing the right to the recycle bin does not stop the merge itself. Both cards stay
        // with TRASH 0, while the task of 202 is expected at 201 on the next line.
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY IN (201, 202) AND TRASH = 0"), 2);
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 1);
        QVERIFY(script.said.empty());
    }

    void mergeRefusals_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("said");
        // A single id becomes the target and leaves no source, so it ends in the same refusal as
        // an empty list.
        QTest::newRow("no source") << QList<int>{201} << "Не выбраны добавляемые карточки компаний. ";
        QTest::newRow("empty list") << QList<int>{} << "Не выбраны добавляемые карточки компаний. ";
        // The smaller number, 204, becomes the target, and user 10 may not edit it. Source 205 is
        // editable, so the refusal can only come from the target.
        QTest::newRow("target not editable")
            << QList<int>{204, 205} << "У Вас недостаточно прав на редактирование данного контрагента.";
    }
    void mergeRefusals()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, said);
        // Gives 205 a task that a merge would carry off. It has to be there still after each
        // refusal, and the five cards must stay out of the bin.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (205)");
        auto w = openMerge(ids);
        w->cxButtonMergeClick();
        QCOMPARE(script.texts(), QStringList{said});
        QVERIFY(w->isVisible());
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 205"), 1);
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY BETWEEN 201 AND 205 AND TRASH = 0"), 5);
    }

    void mergeClosedWithoutMergingChangesNothing()
    {
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202)");
        auto w = openMerge({201, 202});
        // Pressed as a user would, through the button itself. The result must be Rejected, as an
        // opener can tell by it that nothing was merged.
        w->ui->cxButtonClose->click();
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 202"), 1);
    }

    // --- merging: what moves ---

    void mergeEachFlagMovesExactlyItsTables_data()
    {
        QTest::addColumn<QString>("flag");
        // The data rows come from MovedByFlag itself, so an entry added there is tested without a
        // change here.
        for (const auto& [flag, tables] : MovedByFlag)
            QTest::newRow(qPrintable(flag)) << flag;
    }
    void mergeEachFlagMovesExactlyItsTables()
    {
        QFETCH(QString, flag);
        linkEverything(202);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_COMPANY) VALUES (90, 'Клиент-пользователь', 202)");
        auto w = openMerge({201, 202});
        // Action 2 leaves the source card alone. This is needed to count what stayed behind at
        // 202, as a deletion for good would take the remaining rows with it and each flag would
        // seem to move everything.
        w->ui->cxComboBoxSourceCardAction->setCurrentIndex(2);
        // Leaves exactly the box under test ticked, found by the flag name stored in its
        // MergeParameter property. If no box carries that name, nothing moves and the check for
        // the flag's own tables fails.
        for (QCheckBox* box : w->MergeFlags())
            box->setChecked(box->property("MergeParameter").toString() == flag);
        w->cxButtonMergeClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        for (const auto& [f, tables] : MovedByFlag)
            for (const QString& t : tables) {
                // For MERGE_MONEY, LIST_MANYS must count 1 at 201 and 0 at 202, and an entry of
                // another flag 0 at 201 and 1 at 202. Looking at both ends catches rows that were
                // copied or lost as well as rows moved by the wrong flag.
                const int expected = f == flag ? 1 : 0;
                QVERIFY2(rowsOf(t, 201) == expected && rowsOf(t, 202) == 1 - expected,
                         qPrintable(QStringLiteral("%1: %2 at the target").arg(t).arg(rowsOf(t, 201))));
            }
        // the user standing for the source follows it always
        QCOMPARE(count("SELECT ID_COMPANY FROM MANAGERS WHERE ID_MANAGER = 90"), 201);
        exec("DELETE FROM MANAGERS WHERE ID_MANAGER = 90");
        for (const auto& [f, tables] : MovedByFlag)
            for (const QString& t : tables)
                exec(QStringLiteral("DELETE FROM %1 WHERE ID_COMPANY IN (201, 202)").arg(t.section(':', 0, 0)));
    }

    // every column ID_COMPANY of the schema is either moved by a flag or stays on purpose
    void mergeKnowsEveryCounterpartyColumn()
    {
        QSet<QString> known;
        // Names are compared in lower case because PostgreSQL folds unquoted names that way, while
        // the lists above are written in capitals. The ":own" and ":person" suffixes are cut off,
        // as the schema knows the plain table.
        for (const auto& [flag, tables] : MovedByFlag)
            for (const QString& t : tables)
                known << t.section(':', 0, 0).toLower();
        for (const QString& t : StayWithSource)
            known << t.toLower();
        known << QStringLiteral("managers");
        // Asks the schema instead of a fixed list, so a table that gains an ID_COMPANY column
        // later fails here until someone decides whether a merge moves it. Joining the tables
        // keeps views out.
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql("SELECT c.table_name FROM information_schema.columns c JOIN information_schema.tables t "
                 "ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                 "WHERE c.table_schema = 'dbo' AND c.column_name = 'id_company' AND t.table_type = 'BASE TABLE'");
        q.open();
        QStringList unknown;
        q.forEachRow([&](int row) {
            const QString table = q.value(row, 0).toString().toLower();
            if (!known.contains(table))
                unknown << table;
        });
        // The information schema shows a login just what it has access to. Were the list empty,
        // nothing would be unknown and the test would pass without having compared anything; the
        // lower bound prevents that.
        QVERIFY2(q.recordCount() > 20, "the schema lists the counterparty columns");
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("neither moved nor staying: ") + unknown.join(", ")));
    }

    void mergeKeepsTheTargetsDefaultsAndStampsIt()
    {
        // Both cards have a default requisite, told apart by INN: 'T' for the target, 'S' for the
        // source. After the merge both rows are at 201 but one default may remain, and it has to
        // be 'T'.
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, USE_DEFAULT, INN) VALUES (201, 'True', 'T'), (202, 'True', 'S')");
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, USE_DEFAULT) VALUES (201, 'True'), (202, 'True')");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY) VALUES (2020, 202)");
        // T1 and S1 are both main numbers; S2 belongs to person 2020 of the source. Expected at
        // 201 are three numbers with T1 as the one main, so S1 moves but loses its mark.
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE, ISMAIN, ID_CONTACT_MAN) VALUES "
             "(201, 'T1', true, NULL), (202, 'S1', true, NULL), (202, 'S2', false, 2020)");
        // The boxes start ticked, so persons, channels and requisites move together without any of
        // them being set here.
        auto w = openMerge({201, 202});
        w->cxButtonMergeClick();
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = 201 AND USE_DEFAULT = 'True'"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = 201 AND INN = 'T' "
                       "AND USE_DEFAULT = 'True'"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = 201"), 2);
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = 201 AND USE_DEFAULT = 'True'"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 201"), 3);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 201 AND ISMAIN"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE TELEPHONE = 'T1' AND ISMAIN"), 1);
        // the target's history: one stamp by the merging user
        QCOMPARE(count("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = 201 AND ID_MANAGER = 10"), 1);
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY = 201 "
                       "AND MANAGER_NAME_CHANCH_VALUE = 'Пользователь 10'"), 1);
        exec("DELETE FROM LIST_REQUIS_COMPANY; DELETE FROM LIST_REQUIS_FIZ; DELETE FROM LIST_TELEPHONES; "
             "DELETE FROM LIST_CONTACT_MAN");
    }

    void mergeActionsOnTheSource_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("trashed");      // the source's TRASH, -1: the row is gone
        // The number in the first column is the position in the action chooser: 0 sends the card
        // to the bin, 1 deletes it, 2 leaves it. The second is what the check at the end expects
        // to read.
        QTest::newRow("to the recycle bin") << 0 << 1;
        QTest::newRow("deleted for good") << 1 << -1;
        QTest::newRow("nothing") << 2 << 0;
    }
    void mergeActionsOnTheSource()
    {
        QFETCH(int, action);
        QFETCH(int, trashed);
        // the tasks move; the payments are left behind (their flag off)
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202)");
        exec("INSERT INTO LIST_MANYS (ID_COMPANY) VALUES (202)");
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY) VALUES (202)");
        auto w = openMerge({201, 202});
        w->ui->cxComboBoxSourceCardAction->setCurrentIndex(action);
        // Payments and requisites are left at the source so that the later counts can tell the
        // actions apart. The boxes are looked up by object name, so renaming one in the form
        // breaks this line.
        w->findChild<QCheckBox*>("cxCheckBoxMoney")->setChecked(false);
        w->findChild<QCheckBox*>("cxCheckBoxRequiz")->setChecked(false);
        w->cxButtonMergeClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 1);
        // coalesce turns a TRASH of NULL into 0, so a missing value can mean one thing only: the
        // row is gone. That case becomes -1 below; count() would have read it as 0 and mixed it up
        // with "nothing".
        const QVariant t = testmain::scalarOf(db, "SELECT coalesce(TRASH, 0) FROM COMPANY WHERE ID_COMPANY = 202");
        QCOMPARE(t.isValid() && !t.isNull() ? t.toInt() : -1, trashed);
        // a purge takes the source's remaining payments and requisites with it
        QCOMPARE(count("SELECT count(*) FROM LIST_MANYS WHERE ID_COMPANY = 202"), trashed == -1 ? 0 : 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = 202"), trashed == -1 ? 0 : 1);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_MANYS; DELETE FROM LIST_REQUIS_COMPANY");
    }

    void mergeSkipsTheUneditableSource()
    {
        // Three sources with a task each. Since 204 is another user's, two tasks are expected at
        // 201 and one left at 204; the refused card stays out of the bin while 202 and 205 go into
        // it.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202), (204), (205)");
        auto w = openMerge({201, 202, 204, 205});
        w->cxButtonMergeClick();
        // One text at the end names the refused card by number and name, followed by the line
        // saying that its data was not moved. The merge of the other sources is not interrupted by
        // a question.
        QCOMPARE(script.texts(), QStringList{"У Вас недостаточно прав на редактирование следующих контрагентов:\n"
                                             "ID204,Чужая Альфа\nДанные не были перенесены!\n"});
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 2);
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 204"), 1);
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY IN (202, 205) AND TRASH = 1"), 2);
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY = 204 AND TRASH = 0"), 1);
        exec("DELETE FROM LIST_CONTACT_COMPANY");
    }

    // a refused send to the bin undoes that step alone: the data stays moved, the card stays
    void mergeFailedTrashLeavesTheSource()
    {
        // The trigger refuses just one change: TRASH set to 1 on card 202. Other updates of
        // COMPANY, such as the stamp on the target or sending 203 to the bin, pass through.
        exec("CREATE FUNCTION dbo.test_no_trash() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF NEW.TRASH = 1 AND NEW.ID_COMPANY = 202 THEN RAISE EXCEPTION 'корзина закрыта'; END IF; "
             "RETURN NEW; END $$");
        exec("CREATE TRIGGER test_no_trash BEFORE UPDATE ON COMPANY FOR EACH ROW EXECUTE FUNCTION dbo.test_no_trash()");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202), (203)");
        auto w = openMerge({201, 202, 203});
        w->cxButtonMergeClick();
        // Dropped before the first check, because a failing QCOMPARE leaves the function at once
        // and the trigger would then stay for the tests that follow.
        exec("DROP TRIGGER test_no_trash ON COMPANY; DROP FUNCTION dbo.test_no_trash()");
        const QStringList said = script.texts();
        // Two texts: the error at the moment the bin refuses, and the closing list of cards whose
        // data moved but which were not removed. Both tasks are therefore at 201, while 202 keeps
        // TRASH 0 and 203 has 1.
        QCOMPARE(said.size(), 2);
        QVERIFY(said[0].startsWith("Ошибка перемещения записи в корзину: "));
        QCOMPARE(said[1], QStringLiteral("У Вас недостаточно прав на отправку в корзину следующих контрагентов:\n"
                                         "ID202,Альфа дубль\nДанные были перенесены, но удаления не произошло.\n"));
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 2);
        QCOMPARE(count("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = 202"), 0);
        QCOMPARE(count("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = 203"), 1);
        // both merges stamped the target
        QCOMPARE(count("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = 201"), 2);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_HISTORY_SAVE_COMPANY");
    }

    // a failure inside the move undoes that source whole; the others are merged
    void mergeFailureUndoesOnlyThatSource()
    {
        // Fails when a deal of 202 is moved. Its task in LIST_CONTACT_COMPANY is a row of another
        // table, so finding both still at 202 shows that the source is undone as a whole and not
        // just the failing statement.
        exec("CREATE FUNCTION dbo.test_no_move() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF OLD.ID_COMPANY = 202 THEN RAISE EXCEPTION 'перенос запрещён'; END IF; RETURN NEW; END $$");
        exec("CREATE TRIGGER test_no_move BEFORE UPDATE ON LIST_DEAL FOR EACH ROW EXECUTE FUNCTION dbo.test_no_move()");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202), (203)");
        exec("INSERT INTO LIST_DEAL (ID_COMPANY) VALUES (202), (203)");
        auto w = openMerge({201, 202, 203});
        w->cxButtonMergeClick();
        // Taken away before the checks, for the reason given in mergeFailedTrashLeavesTheSource: a
        // failed check would skip this line.
        exec("DROP TRIGGER test_no_move ON LIST_DEAL; DROP FUNCTION dbo.test_no_move()");
        const QStringList said = script.texts();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith("Ошибка, объединения карточек компаний: \n"), qPrintable(said[0]));
        QVERIFY(said[0].contains("перенос запрещён"));
        // 202 untouched: its task, deal and card as they were
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 202"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_DEAL WHERE ID_COMPANY = 202"), 1);
        QCOMPARE(count("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = 202"), 0);
        // 203 merged and trashed; one stamp on the target
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_DEAL WHERE ID_COMPANY = 201"), 1);
        QCOMPARE(count("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = 203"), 1);
        // The undone merge of 202 must leave no stamp behind. Two successful merges give two
        // stamps, as the test before shows, so the one found here is that of 203.
        QCOMPARE(count("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = 201"), 1);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_DEAL; DELETE FROM LIST_HISTORY_SAVE_COMPANY");
    }

    // a source deleted by someone else after the list was read: report C, nothing written
    void mergeSourceRemovedMeanwhile()
    {
        // The window is opened first and the card deleted afterwards, so 202 is still in the list
        // the merge works from. The other source, 203, must be merged all the same.
        auto w = openMerge({201, 202, 203});
        exec("DELETE FROM COMPANY WHERE ID_COMPANY = 202");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (203)");
        w->cxButtonMergeClick();
        const QStringList said = script.texts();
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0], QStringLiteral("Ошибка, объединения карточек компаний: \nКонтрагент с кодом 202 не найден."));
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 1);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_HISTORY_SAVE_COMPANY");
    }

    // --- hand-over ---

private:
    // the main window's counterparty list opened, standing on `focused`, with `ticked` marked
    void mainListOn(int focused, const QList<int>& ticked = {})
    {
        // The ticks are stored in the cards themselves, in ID_CH, and written before the list is
        // opened so that it is read with them in place.
        for (int id : ticked)
            exec(QStringLiteral("UPDATE COMPANY SET ID_CH = 'True' WHERE ID_COMPANY = %1").arg(id));
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
        // The dialogs under test act on the record this query stands on. A failed QVERIFY returns
        // from this helper alone; the failure is recorded, but the calling test runs on.
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), focused));
    }
    std::unique_ptr<Tfrm_SendClient> openSend(bool all)
    {
        auto w = std::make_unique<Tfrm_SendClient>(nullptr);
        w->ui->ToolButton1->setEnabled(true);
        w->CallerKind = 3;
        // With `all` set the window works on the ticked counterparties, otherwise on the one the
        // main list stands on. The box is set before show(), so the window comes up in the right
        // mode.
        w->ui->CheckBox_check_company->setChecked(all);
        w->show();
        return w;
    }
    void chooseUser(Tfrm_SendClient* w, int id)
    {
        // Moves the query first and then takes the grid to the same record, so that both agree on
        // the chosen user whichever of them the window asks.
        QVERIFY(w->ADOQuery1->locate(QStringLiteral("ID_MANAGER"), id));
        w->Users.View->setFocusedRecord(w->ADOQuery1->recNo());
    }
    QList<int> usersOf(Tfrm_SendClient* w)
    {
        // Takes the user's number from column 0 of the window's query, so this helper depends on
        // the order of the columns there.
        QList<int> ids;
        w->ADOQuery1->forEachRow([&](int r) { ids << w->ADOQuery1->value(r, 0).toInt(); });
        return ids;
    }

private Q_SLOTS:
    void sendOffersEnabledUsersAndPreviews()
    {
        mainListOn(201);
        auto w = openSend(false);
        QCOMPARE(w->windowTitle(), QStringLiteral("Передать контрагента"));
        // User 13 is disabled and must be missing here, though he exists in the database.
        QCOMPARE(usersOf(w.get()), (QList<int>{10, 11, 12}));
        QCOMPARE(w->ui->cxMemo1->toPlainText(), QStringLiteral("Вам передана компания: Альфа"));
        w->ui->CheckBox_check_company->setChecked(true);
        // For the ticked counterparties there is no single name to show, so the preview ends after
        // the colon. Unticking the box must bring the name back.
        QCOMPARE(w->ui->cxMemo1->toPlainText(), QStringLiteral("Вам передана компания: "));
        w->ui->CheckBox_check_company->setChecked(false);
        grab(w.get(), QStringLiteral("send_client"));
        // the keyword: a part of the name, literally; nobody found leaves "Передать" idle
        w->ui->ButtonEdit_find->setText(QStringLiteral("ватель 12"));
        QCOMPARE(usersOf(w.get()), QList<int>{12});
        // As a wildcard "%" would match every user. Finding nobody proves that the keyword is
        // taken literally.
        w->ui->ButtonEdit_find->setText(QStringLiteral("%"));
        QCOMPARE(usersOf(w.get()), QList<int>{});
        QVERIFY(w->Users.EmptyLabel->isVisible());
        // With no user listed the click has nobody to hand over to. It must end without a message
        // and without a row in the log.
        w->ToolButton1Click();
        QVERIFY(script.said.empty());
        QCOMPARE(count("SELECT count(*) FROM DRIVE_COMPANY"), 0);
        w->ui->ButtonEdit_find->clear();
        QCOMPARE(usersOf(w.get()).size(), 3);
        // the e-mail opens as mail only
        QCOMPARE(w->Users.Column("cxGrid1DBTableView1e_mail")->editor().allowedSchemes, QStringList{"mailto"});
    }

    void sendOneFromTheList()
    {
        mainListOn(201);
        auto w = openSend(false);
        chooseUser(w.get(), 12);
        w->ToolButton1Click();
        QCOMPARE(script.texts(), QStringList{"Контрагент передан "});
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());
        QCOMPARE(count("SELECT ID_MANAGER FROM COMPANY WHERE ID_COMPANY = 201"), 12);
        // Handing over changes the department too: the card was seeded with 3 and takes 5, the
        // department of user 12.
        QCOMPARE(count("SELECT id_group_company FROM COMPANY WHERE ID_COMPANY = 201"), 5);
        // DATA_SEND is compared with the day without a time, so the row matches only if a plain
        // date was stored.
        QCOMPARE(count("SELECT count(*) FROM DRIVE_COMPANY WHERE ID_COMPANY = 201 AND ID_MANAGER_SENDER = 10 "
                       "AND ID_MANAGER_RECEIVER = 12 AND DATA_SEND = CAST(localtimestamp AS date)"), 1);
        // Read through stored(), because the message is meant for user 12 and is counted here as
        // the owner. The stored text is the same as the preview shown in the window.
        QCOMPARE(stored("SELECT count(*) FROM LIST_NOTEPAD_TXT WHERE ID_MANAGER = 12 AND ID_MANAGER_SEND = 10 "
                       "AND TEXT_MESSAGE = 'Вам передана компания: Альфа'"), 1);
        QCOMPARE(stored("SELECT count(*) FROM LIST_HISTORY_NOTEPAD h JOIN LIST_NOTEPAD_TXT n "
                       "ON n.ID_NOTEPAD_TXT = h.ID_NOTEPAD_TXT WHERE h.ID_PRIZNAK_NOTEPAD_MESSAGE = 2"), 1);
        // the main list was read again and stands on the counterparty, now another user's
        QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), 201);
        QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("ID_MANAGER")).asInteger(), 12);
    }

    void sendTicked_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QList<int>>("handed");
        QTest::addColumn<QString>("said");
        // Three are ticked, but 204 belongs to user 11, so two are handed over. The message does
        // not mention the one left out; the last check of the test shows that it kept its user.
        QTest::newRow("one of three not editable") << QList<int>{201, 202, 204} << QList<int>{201, 202}
                                                   << "Контрагент передан ";
        QTest::newRow("none ticked") << QList<int>{} << QList<int>{}
                                     << "Ни один контрагент не передан: среди отмеченных нет контрагентов, "
                                        "которых Вы можете редактировать.";
    }
    void sendTicked()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QList<int>, handed);
        QFETCH(QString, said);
        // The list stands on 203, which is not ticked in either row. The counts further down would
        // be one too high if the window handed over the focused counterparty as well.
        mainListOn(203, ticked);
        auto w = openSend(true);
        chooseUser(w.get(), 12);
        w->ToolButton1Click();
        QCOMPARE(script.texts(), QStringList{said});
        QCOMPARE(count("SELECT count(*) FROM DRIVE_COMPANY"), handed.size());
        QCOMPARE(stored("SELECT count(*) FROM LIST_NOTEPAD_TXT WHERE ID_MANAGER = 12"), handed.size());
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_MANAGER = 12"), handed.size());
        for (int id : handed)
            QCOMPARE(count(QStringLiteral("SELECT ID_MANAGER_SENDER FROM DRIVE_COMPANY WHERE ID_COMPANY = %1").arg(id)), 10);
        QCOMPARE(count("SELECT ID_MANAGER FROM COMPANY WHERE ID_COMPANY = 204"), 11);
    }

    void sendRefusals_data()
    {
        QTest::addColumn<int>("focused");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("said");
        QTest::newRow("no edit right") << 204 << false
                                       << "У Вас недостаточно прав на редактирование выбранного контрагента.";
        // Card 205 is editable and still in the list when the window opens; it is deleted just
        // before the click. The failure then shows up during the hand-over and not in the test of
        // the right.
        QTest::newRow("removed meanwhile") << 205 << true << "Ошибка компания не передана :";
    }
    void sendRefusals()
    {
        QFETCH(int, focused);
        QFETCH(bool, removed);
        QFETCH(QString, said);
        mainListOn(focused);
        auto w = openSend(false);
        chooseUser(w.get(), 12);
        if (removed)
            exec(QStringLiteral("DELETE FROM COMPANY WHERE ID_COMPANY = %1").arg(focused));
        w->ToolButton1Click();
        QCOMPARE(script.texts(), QStringList{said});
        // After a refusal the window stays open so that the user can choose again, and neither a
        // log row nor a message may have been stored.
        QVERIFY(w->isVisible());
        QCOMPARE(count("SELECT count(*) FROM DRIVE_COMPANY"), 0);
        QCOMPARE(stored("SELECT count(*) FROM LIST_NOTEPAD_TXT"), 0);
    }

    void sendToTheResponsibleUserLogsBoth()
    {
        mainListOn(201);
        auto w = openSend(false);
        // The receiver is the user who already has the counterparty and is also the sender.
        // Nothing changes hands, yet the log gets its row with 10 on both sides.
        chooseUser(w.get(), 10);
        w->ToolButton1Click();
        QCOMPARE(count("SELECT count(*) FROM DRIVE_COMPANY WHERE ID_MANAGER_SENDER = 10 AND ID_MANAGER_RECEIVER = 10"), 1);
    }

    // from the legal card: the card's counterparty and name; the all-ticked box locked; the card closed
    void sendFromTheCard()
    {
        // The main list stands on 203 with 201 and 202 ticked, while the card shows 202. A single
        // log row, for 202, then proves that neither the ticks nor the focus of the list were
        // used.
        mainListOn(203, {201, 202});
        bool boxLocked = false;
        bool cardClosed = false;
        QTimer drive;
        drive.setInterval(10);
        // Serves the hand-over window, which is opened from inside TransferClick(). The call does
        // not come back until that window is closed, so the timer has to fill it in while its
        // event loop runs.
        connect(&drive, &QTimer::timeout, this, [&] {
            if (!frm_SendClient || !frm_SendClient->isVisible())
                return;
            // Stopped before doing anything else, as the click below may run events and a second
            // tick would start the hand-over again.
            drive.stop();
            boxLocked = !frm_SendClient->ui->CheckBox_check_company->isEnabled()
                        && !frm_SendClient->ui->CheckBox_check_company->isChecked();
            QVERIFY(frm_SendClient->ADOQuery1->locate(QStringLiteral("ID_MANAGER"), 12));
            frm_SendClient->Users.View->setFocusedRecord(frm_SendClient->ADOQuery1->recNo());
            frm_SendClient->ToolButton1Click();
        });
        QTimer poll;
        poll.setInterval(10);
        // Waits for the card to become the active modal window. It is needed because
        // OpenCompanyCard() below returns after the card is closed, so the test cannot act on the
        // card in sequence.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* card = qobject_cast<TCompanyCard*>(QApplication::activeModalWidget());
            if (!card || !card->isVisible())
                return;
            poll.stop();
            // Started before the click, because TransferClick() holds up the code after it until
            // the hand-over window is done.
            drive.start();
            card->TransferClick();
            cardClosed = !card->isVisible();
            // If the card were left open after a failed hand-over, OpenCompanyCard() would not
            // return and the test would hang. The result is kept in cardClosed and checked at the
            // end.
            if (!cardClosed)
                card->reject();
        });
        poll.start();
        auto list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        // A query of one row stands in for the list the card is opened from, giving it
        // counterparty 202 whatever the main list shows.
        list->setSql(QStringLiteral("SELECT 202 AS ID_COMPANY"));
        list->open();
        ado::DataSource source(list.get());
        mw->OpenCompanyCard(&source);
        // The flag was set inside the timer and is checked out here, where a failure ends the test
        // itself and not just the lambda. The collected messages are printed to show what stood in
        // the way.
        QVERIFY2(boxLocked, qPrintable(script.texts().join('|')));
        QVERIFY(cardClosed);
        QCOMPARE(count("SELECT count(*) FROM DRIVE_COMPANY"), 1);
        QCOMPARE(count("SELECT ID_MANAGER FROM COMPANY WHERE ID_COMPANY = 202"), 12);
        QCOMPARE(stored("SELECT count(*) FROM LIST_NOTEPAD_TXT WHERE TEXT_MESSAGE = 'Вам передана компания: Альфа дубль'"), 1);
        QVERIFY(script.texts().contains("Контрагент передан "));
    }

    // --- the hand-over log ---

    void driveCompanyListsOneCounterparty()
    {
        // Two of the three hand-overs belong to 201. The one from January has sender 10 and
        // receiver 11, the pair expected in the first row, so the list runs from the oldest on.
        exec("INSERT INTO DRIVE_COMPANY (ID_COMPANY, ID_MANAGER_SENDER, ID_MANAGER_RECEIVER, DATA_SEND) VALUES "
             "(201, 10, 11, '2026-01-05'), (201, 11, 12, '2026-02-05'), (202, 10, 12, '2026-02-05')");
        Tfrm_DriveCompany w(nullptr);
        w.ADOQuery1->paramByName(QStringLiteral("ID_COMPANY")).setValue(201);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("История"));
        QCOMPARE(w.ADOQuery1->recordCount(), 2);
        QCOMPARE(w.ADOQuery1->fieldByName(QStringLiteral("SENDER")).asString(), QStringLiteral("Пользователь 10"));
        QCOMPARE(w.ADOQuery1->fieldByName(QStringLiteral("RECEIVER")).asString(), QStringLiteral("Пользователь 11"));
        QVERIFY(!w.List.EmptyLabel->isVisible());
        grab(&w, QStringLiteral("drive_company"));
        w.hide();
        // The same window is hidden, given another counterparty and shown again. The empty-list
        // label appears only if show() reads the log anew with the changed parameter.
        w.ADOQuery1->paramByName(QStringLiteral("ID_COMPANY")).setValue(205);
        w.show();
        QVERIFY(w.List.EmptyLabel->isVisible());
        QCOMPARE(w.List.EmptyLabel->text(), QStringLiteral("<Нет истории>"));
    }

    void historyPeriodsAndReadFilter_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("shown");   // ID_DRIVE_COMPANY
        // today is Sunday 13.12.2026
        QTest::newRow("Сегодня") << 0 << QDate(2026, 12, 13) << QDate(2026, 12, 13) << QList<int>{3};
        QTest::newRow("Завтра") << 1 << QDate(2026, 12, 14) << QDate(2026, 12, 14) << QList<int>{4};
        QTest::newRow("Вчера") << 2 << QDate(2026, 12, 12) << QDate(2026, 12, 12) << QList<int>{};
        // The week runs from Monday to Sunday, so on Sunday the 13th it began on the 7th and not
        // on the 13th. Row 1, dated the 6th, falls just outside; rows 2 and 3 are in.
        QTest::newRow("Неделя on a Sunday") << 3 << QDate(2026, 12, 7) << QDate(2026, 12, 13) << QList<int>{2, 3};
        QTest::newRow("Месяц") << 4 << QDate(2026, 12, 1) << QDate(2026, 12, 31) << QList<int>{1, 2, 3, 4};
    }
    void historyPeriodsAndReadFilter()
    {
        QFETCH(int, period);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, shown);
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (206, 'В корзине', 10, 1)");
        // Row 1 to 4 lie on different days to mark the edges of the periods. Rows 5 and 6 share
        // the 13th with row 3 but belong to 204 and 206, so they must be held back by the read
        // filter.
        exec("INSERT INTO DRIVE_COMPANY (ID_DRIVE_COMPANY, ID_COMPANY, ID_MANAGER_SENDER, ID_MANAGER_RECEIVER, DATA_SEND) "
             "VALUES (1, 201, 10, 11, '2026-12-06'), (2, 201, 11, 10, '2026-12-07'), (3, 202, 10, 12, '2026-12-13'), "
             "(4, 203, 10, 12, '2026-12-14'), (5, 204, 11, 10, '2026-12-13'), (6, 206, 10, 11, '2026-12-13')");
        // the user reads his own counterparties only (204 is another user's; 206 is in the bin)
        const QString keep = DataModule1->ReadFilters[0];
        // Replaces the shared filter for the moment. It has to be in place before show() and
        // SetPeriod(), which read the log.
        DataModule1->ReadFilters[0] = QStringLiteral(" WHERE (isnull(COMPANY.TRASH,0) = 0) AND COMPANY.ID_MANAGER = 10 ");
        Tfrm_ListHistorySendClient w(nullptr);
        // Fixes the window's idea of today, so that the periods give the dates in the table above
        // on whatever day the test is run.
        w.Today = QDate(2026, 12, 13);
        w.show();
        w.SetPeriod(period);
        // Put back before the first check. A failing one would leave the function and hand this
        // narrow filter on to later tests.
        DataModule1->ReadFilters[0] = keep;
        QCOMPARE(w.ui->DateEdit1->date(), from);
        QCOMPARE(w.ui->DateEdit2->date(), to);
        QList<int> ids;
        w.ADOQuery1->forEachRow([&](int r) {
            ids << w.ADOQuery1->value(r, w.ADOQuery1->fieldIndex("ID_DRIVE_COMPANY")).toInt();
        });
        // Sorted so that the comparison is about which rows are shown and not about their order.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, shown);
        if (period == 4) {
            QCOMPARE(w.List.View->footerValue(w.List.Column("cxGrid1DBTableView1COMPANY_NAME")).toInt(), 4);
            // "Обновить" comes back to the same row
            QVERIFY(w.ADOQuery1->locate(QStringLiteral("ID_DRIVE_COMPANY"), 3));
            // The new row is dated the first of the month, inside the period, so the refreshed
            // list grows from 4 to 5. The position must nevertheless be found again at row 3.
            exec("INSERT INTO DRIVE_COMPANY (ID_DRIVE_COMPANY, ID_COMPANY, ID_MANAGER_SENDER, ID_MANAGER_RECEIVER, "
                 "DATA_SEND) VALUES (7, 201, 10, 12, '2026-12-01')");
            w.dxBarButtonRefreshClick();
            QCOMPARE(w.ADOQuery1->recordCount(), 5);
            QCOMPARE(w.ADOQuery1->fieldByName(QStringLiteral("ID_DRIVE_COMPANY")).asInteger(), 3);
            grab(&w, QStringLiteral("list_history_send_client"));
        }
        exec("DELETE FROM DRIVE_COMPANY; DELETE FROM COMPANY WHERE ID_COMPANY = 206");
    }

    // the main window's command opens the period log inside the screen
    void historyOpenedFromTheCounterpartyMenu()
    {
        auto* command = mw->findChild<QAction*>(QStringLiteral("dxBarButtonHistorySendCompany"));
        QVERIFY(command);
        QCOMPARE(command->text(), QStringLiteral("История делегирования"));
        QRect placed;
        QString title;
        // Armed before the command is triggered, because the window is modal and closing it from
        // the action is what lets trigger() return. Title and place are copied out, since they are
        // compared after the window has been closed.
        whenShown<Tfrm_ListHistorySendClient>(&frm_ListHistorySendClient, [&](Tfrm_ListHistorySendClient* w) {
            placed = w->geometry();
            title = w->windowTitle();
            w->reject();
        });
        command->trigger();
        QCOMPARE(title, QStringLiteral("История делегирования контрагентов по ответственным"));
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(placed));
        QVERIFY(script.said.empty());
    }

    // --- curators ---

private:
    // runs Action on the window a global pointer names once it is shown (a modal window)
    template <class T>
    void whenShown(T** global, std::function<void(T*)> action)
    {
        // Takes the address of the global pointer because the window does not exist yet when this
        // is called; the pointer is looked at anew every 10 ms. The timer is used once and deletes
        // itself.
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [=] {
            T* w = *global;
            if (!w || !w->isVisible())
                return;
            // Stopped before the action runs, because an action can open further windows and
            // process events, and the same action must not start a second time.
            poll->stop();
            poll->deleteLater();
            action(w);
        });
        poll->start();
    }
    // "Добавить" of the curators list: the picker chooses `user` with `note`
    void addCurator(Tfrm_ListCuratorsCompany* list, int user, const QString& note, bool grabIt = false)
    {
        // Prepared before dxBarButtonAddClick() below, which does not return until the picker is
        // closed. The lambda holds copies of the user and the note, as it runs later from the
        // timer.
        whenShown<Tfrm_SetCuratorClient>(&frm_SetCuratorClient, [=, this](Tfrm_SetCuratorClient* p) {
            if (grabIt)
                grab(p, QStringLiteral("set_curator_client"));
            if (user > 0 && p->ADOQuery1->locate(QStringLiteral("ID_MANAGER"), user))
                p->Users.View->setFocusedRecord(p->ADOQuery1->recNo());
            p->ui->cxMemo1->setPlainText(note);
            p->cxButtonSelectClick();
            // A refused choice, such as a note that is too long, leaves the picker open. It is
            // closed here, otherwise the add click would keep waiting.
            if (p->isVisible())
                p->reject();
        });
        list->dxBarButtonAddClick();
    }
    std::unique_ptr<Tfrm_ListCuratorsCompany> openCurators(int company)
    {
        auto w = std::make_unique<Tfrm_ListCuratorsCompany>(nullptr);
        // The window is made here directly, so the program's global pointer is set by hand. The
        // returned unique_ptr owns the window; the global just refers to it.
        frm_ListCuratorsCompany = w.get();
        w->CompanyId = company;
        w->show();
        return w;
    }
    QStringList curatorsOf(Tfrm_ListCuratorsCompany* w)
    {
        // Gives each row as "name|note", so that a list with its order and its notes can be
        // compared in one step. A missing note leaves the bar at the end.
        QStringList rows;
        w->ADOQuery_SELECT->forEachRow([&](int r) {
            rows << w->ADOQuery_SELECT->value(r, w->ADOQuery_SELECT->fieldIndex("MANAGER_NAME")).toString() + "|"
                        + w->ADOQuery_SELECT->value(r, w->ADOQuery_SELECT->fieldIndex("PRIM_CURATOR")).toString();
        });
        return rows;
    }

private Q_SLOTS:
    void curatorsAddedTwiceListedAndDeleted()
    {
        auto w = openCurators(201);
        QCOMPARE(w->windowTitle(), QStringLiteral("Список кураторов"));
        QVERIFY(w->List.EmptyLabel->isVisible());
        QCOMPARE(w->List.EmptyLabel->text(), QStringLiteral("<Нет кураторов>"));
        addCurator(w.get(), 11, QStringLiteral("ведёт переговоры"), true);
        addCurator(w.get(), 11, QString());
        // The same user may be curator of a counterparty more than once. Two rows are expected,
        // the second with an empty note.
        QCOMPARE(curatorsOf(w.get()), (QStringList{"Пользователь 11|ведёт переговоры", "Пользователь 11|"}));
        QCOMPARE(count("SELECT count(*) FROM LIST_CURATOR_COMPANY WHERE ID_COMPANY = 201 AND ID_MANAGER = 11 "
                       "AND DATE_CREATE = CAST(localtimestamp AS date)"), 2);
        QCOMPARE(w->List.View->footerValue(w->List.Column("cxGrid1DBTableView1MANAGER_NAME")).toInt(), 2);
        grab(w.get(), QStringLiteral("list_curators_company"));
        // a keyword matching nobody: "Выбрать" adds nothing
        whenShown<Tfrm_SetCuratorClient>(&frm_SetCuratorClient, [=, this](Tfrm_SetCuratorClient* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Пользователи базы данных"));
            // Counts 10, 11, 12 and 13. This picker lists disabled users, unlike the hand-over
            // window, which offers three.
            QCOMPARE(p->ADOQuery1->recordCount(), 4);   // the disabled user too
            p->ui->ButtonEdit_find->setText(QStringLiteral("нет такого"));
            p->cxButtonSelectClick();
            QVERIFY(p->isVisible());
            p->reject();
        });
        w->dxBarButtonAddClick();
        QCOMPARE(count("SELECT count(*) FROM LIST_CURATOR_COMPANY"), 2);
        // deleting asks; "no" keeps the row
        w->List.View->setFocusedRowIndex(0);
        // The refusal comes first, so the same row is still there for the second attempt. The
        // answer is set again because each question needs its own.
        script.answers = {false};
        w->dxBarButtonDeleteClick();
        QCOMPARE(script.texts(), QStringList{"Точно удаляем?"});
        QCOMPARE(count("SELECT count(*) FROM LIST_CURATOR_COMPANY"), 2);
        script.answers = {true};
        w->dxBarButtonDeleteClick();
        QCOMPARE(count("SELECT count(*) FROM LIST_CURATOR_COMPANY"), 1);
        QCOMPARE(curatorsOf(w.get()).size(), 1);
        // a curator whose user was removed is not listed
        exec("INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER) VALUES (201, 77)");
        w->Reread();
        QCOMPARE(curatorsOf(w.get()).size(), 1);
    }

    void curatorsNoteTooLongIsRefused()
    {
        auto w = openCurators(201);
        // One character over the limit is refused and stored nowhere, while 255 further down is
        // accepted. The Cyrillic letter takes two bytes in UTF-8, so the limit is shown to be in
        // characters and not in bytes.
        addCurator(w.get(), 12, QString(256, QChar(u'я')));
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().contains("Примечание к куратору длиннее 255 символов."));
        QCOMPARE(count("SELECT count(*) FROM LIST_CURATOR_COMPANY"), 0);
        addCurator(w.get(), 12, QString(255, QChar(u'я')));
        QCOMPARE(count("SELECT count(*) FROM LIST_CURATOR_COMPANY"), 1);
    }

    // opened for a counterparty the user may not edit (the analytics page asks nothing): read-only
    void curatorsWithoutTheRightAreReadOnly()
    {
        exec("INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER, PRIM_CURATOR) VALUES (204, 12, 'есть')");
        auto w = openCurators(204);
        QVERIFY(!w->EditAllowed);
        QVERIFY(!w->ui->dxBarButtonAdd->isEnabled());
        QVERIFY(!w->ui->dxBarButtonDelete->isEnabled());
        QCOMPARE(curatorsOf(w.get()), QStringList{"Пользователь 12|есть"});
        // A "yes" is ready in case the deletion asks. The handlers are called directly, past the
        // disabled buttons, so the unchanged row and the empty message list show that they test
        // the right themselves.
        script.answers = {true};
        w->List.View->setFocusedRowIndex(0);
        w->dxBarButtonDeleteClick();
        w->dxBarButtonAddClick();
        QCOMPARE(count("SELECT count(*) FROM LIST_CURATOR_COMPANY"), 1);
        QVERIFY(script.said.empty());
    }

    // --- departments ---

private:
    std::unique_ptr<Tfrm_UpdGroupCompany> openDepartments(bool all, int department)
    {
        auto w = std::make_unique<Tfrm_UpdGroupCompany>(nullptr);
        w->ui->CheckBox_check_company->setChecked(all);
        w->show();
        if (department > 0) {
            // QVERIFY contains a plain `return;`, which does not compile in a function that
            // returns a value. The lambda around it gives the macro a void function to leave.
            [&] { QVERIFY(w->ADOQuery1->locate(QStringLiteral("id_group_company"), department)); }();
            w->List.View->setFocusedRecord(w->ADOQuery1->recNo());
        }
        return w;
    }

private Q_SLOTS:
    void departmentOfOneCounterparty()
    {
        mainListOn(202);
        auto w = openDepartments(false, 5);
        QCOMPARE(w->windowTitle(), QStringLiteral("Список отделов"));
        grab(w.get(), QStringLiteral("upd_group_company"));
        w->cxButtonSelectClick();
        QVERIFY(!w->isVisible());
        QVERIFY(script.said.empty());
        QCOMPARE(count("SELECT id_group_company FROM COMPANY WHERE ID_COMPANY = 202"), 5);
        // Counts the whole table, so exactly one card was moved. The other four stay in department
        // 3.
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE id_group_company = 5"), 1);
        // the list was read again and stands on the moved counterparty
        QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), 202);
        QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("id_group_company")).asInteger(), 5);
    }

    void departmentOfTheTicked()
    {
        // The list stands on 203, which is not ticked, and 204 is ticked but not editable. Just
        // 201 and 202 may move; 204 is passed over without a message.
        mainListOn(203, {201, 202, 204});
        auto w = openDepartments(true, 5);
        w->cxButtonSelectClick();
        QVERIFY(script.said.empty());
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE id_group_company = 5 AND ID_COMPANY IN (201, 202)"), 2);
        QCOMPARE(count("SELECT id_group_company FROM COMPANY WHERE ID_COMPANY = 204"), 3);
        QCOMPARE(count("SELECT id_group_company FROM COMPANY WHERE ID_COMPANY = 203"), 3);
        // After a change of several cards there is no single one to return to, so the main list is
        // expected on its first row.
        QCOMPARE(mw->dxDBGrid1DBBandedTableView1->focusedRowIndex(), 0);
    }

    void departmentWithNoDepartmentListed()
    {
        mainListOn(202);
        auto w = openDepartments(false, 0);
        w->ADOQuery1->close();
        // Swaps in a query that returns no rows but has the same columns, so the window sees a
        // list without departments while the table itself is left alone.
        w->ADOQuery1->setSql(QStringLiteral("SELECT id_group_company, DISCRIPT_GROUP_COMPANY FROM GROUPS_COMPANY WHERE false"));
        w->ADOQuery1->open();
        QVERIFY(w->List.EmptyLabel->isVisible());
        QCOMPARE(w->List.EmptyLabel->text(), QStringLiteral("<В списке нет отделов>"));
        // With nothing to choose the button simply closes the window. The five cards are then
        // counted in department 3 to show that none was written with an empty department.
        w->cxButtonSelectClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE id_group_company = 3 AND ID_COMPANY BETWEEN 201 AND 205"), 5);
    }

    // the main window's "Сменить отдел": refused without the right, else the dialog
    void departmentOpenerAsksTheRight()
    {
        mainListOn(204);
        // The grid's focus is set besides the query's position, so the command meets the same
        // counterparty whichever of the two it goes by.
        mw->dxDBGrid1DBBandedTableView1->setFocusedRecord(mw->ADOQuery1->recNo());
        mw->N33Click();
        QCOMPARE(script.texts(), QStringList{"У Вас недостаточно прав на редактирование данного контрагента."});
        script.said.clear();
        mainListOn(202);
        mw->dxDBGrid1DBBandedTableView1->setFocusedRecord(mw->ADOQuery1->recNo());
        bool shown = false;
        whenShown<Tfrm_UpdGroupCompany>(&frm_UpdGroupCompany, [&](Tfrm_UpdGroupCompany* d) {
            // Stores that the dialog came up for a single counterparty, with the box for the
            // ticked ones off. It stays false if the dialog does not open at all.
            shown = !d->ui->CheckBox_check_company->isChecked();
            d->reject();
        });
        mw->N33Click();
        QVERIFY(shown);
        QVERIFY(script.said.empty());
    }

    // --- holdings ---

private:
    // holdings 1 "Север" (with 202, 203) and 2 "Юг" (empty); 201 in none, or in `holdingOf201`
    void seedHoldings(int holdingOf201 = 0)
    {
        exec("INSERT INTO LIST_HOLDING (ID_LIST_HOLDING, HOLDING_NAME, HOLDING_PRIM) VALUES "
             "(1, 'Север', 'главный'), (2, 'Юг', NULL)");
        // 202 and 203 join holding 1, and 2 stays empty so that it can be deleted. An argument of
        // 1 also puts 201 into the first holding, for the tests that move it or take it out.
        exec("INSERT INTO LIST_COMP_TO_HOLDING (ID_LIST_HOLDING, ID_COMPANY) VALUES (1, 202), (1, 203)");
        if (holdingOf201 > 0)
            exec(QStringLiteral("INSERT INTO LIST_COMP_TO_HOLDING (ID_LIST_HOLDING, ID_COMPANY) VALUES (%1, 201)")
                     .arg(holdingOf201));
    }
    // Plays the card's query, which the window refers to by a plain pointer. As a member it
    // outlives the window held by the test, and the next openHoldings() replaces it.
    std::unique_ptr<ado::Query> cardRow;
    std::unique_ptr<Tfrm_ListHoldings> openHoldings(int company, int standOn)
    {
        cardRow = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        // The left joins keep the row of a counterparty that is in no holding; its HOLDING_NAME is
        // then NULL, which cardHolding() reads as an empty text.
        cardRow->setSql(QStringLiteral(
            "SELECT c.ID_COMPANY, h.HOLDING_NAME FROM COMPANY c LEFT JOIN LIST_COMP_TO_HOLDING m ON m.ID_COMPANY = "
            "c.ID_COMPANY LEFT JOIN LIST_HOLDING h ON h.ID_LIST_HOLDING = m.ID_LIST_HOLDING WHERE c.ID_COMPANY = %1")
                            .arg(company));
        cardRow->open();
        auto w = std::make_unique<Tfrm_ListHoldings>(nullptr);
        w->CompanyId = company;
        w->CardCompanyQuery = cardRow.get();
        w->show();
        if (standOn > 0) {
            [&] { QVERIFY(w->ADOQuery_HOLDINGS->locate(QStringLiteral("ID_LIST_HOLDING"), standOn)); }();
            w->Holdings.View->setFocusedRecord(w->ADOQuery_HOLDINGS->recNo());
        }
        return w;
    }
    // Reads the query as it stands, without opening it again. A changed name here therefore means
    // that the window itself reread the card's query.
    QString cardHolding() { return cardRow->fieldByName(QStringLiteral("HOLDING_NAME")).asString(); }
    QString membershipsOf201()
    {
        // Joins the holdings of 201 into one text, such as "2". No membership gives NULL and so an
        // empty string, and a second one left behind would show up as an extra number.
        return testmain::scalarOf(db, "SELECT string_agg(ID_LIST_HOLDING::text, ',') FROM LIST_COMP_TO_HOLDING "
                                      "WHERE ID_COMPANY = 201").toString();
    }

private Q_SLOTS:
    void holdingsAddACounterpartyInNone()
    {
        seedHoldings();
        auto w = openHoldings(201, 2);
        QCOMPARE(w->windowTitle(), QStringLiteral("Список холдингов"));
        // Nothing has been edited yet, so there is nothing to save.
        // holdingsNewOneRenamedAndSavedOnClose checks that the button wakes up with a change.
        QVERIFY(!w->ui->dxBarButtonSave->isEnabled());
        w->btnSelectClick();
        QVERIFY(script.said.empty());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(membershipsOf201(), QStringLiteral("2"));
        QCOMPARE(cardHolding(), QStringLiteral("Юг"));
    }

    void holdingsAddACounterpartyOfAnother_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("memberships");
        // "Yes" removes 201 from holding 1 and adds it to 2; "no" keeps it in 1 and brings the
        // second text, with the window left open.
        QTest::newRow("leave the former: yes") << true << "2";
        QTest::newRow("keep the former: no, refused") << false << "1";
    }
    void holdingsAddACounterpartyOfAnother()
    {
        QFETCH(bool, answer);
        QFETCH(QString, memberships);
        seedHoldings(1);
        auto w = openHoldings(201, 2);
        script.answers = {answer};
        w->btnSelectClick();
        const QStringList said = script.texts();
        // value(0) gives an empty string if nothing was said, so a missing question fails the
        // comparison and does not stop the program.
        QCOMPARE(said.value(0), QStringLiteral("Компаний Альфа уже входит в ходинг, удалить ее предварительно из "
                                               "прежнего холдинга ? "));
        QCOMPARE(membershipsOf201(), memberships);
        if (answer) {
            QCOMPARE(said.size(), 1);
            QCOMPARE(cardHolding(), QStringLiteral("Юг"));
        } else {
            QCOMPARE(said.size(), 2);
            QVERIFY(said[1].startsWith("ВНИМАНИЕ не удалось внести клиента  в состав выбранного холдинга, возможно "
                                       "клиент уже присутствует в составе выбраного либо другого холдинга.  "));
            QVERIFY(w->isVisible());
            QCOMPARE(cardHolding(), QStringLiteral("Север"));
        }
    }

    // the former membership is not lost when the new one cannot be written
    void holdingsFailedInsertKeepsTheFormer()
    {
        seedHoldings(1);
        auto w = openHoldings(201, 2);
        exec("DELETE FROM LIST_COMP_TO_HOLDING WHERE ID_COMPANY = 202");
        exec("DELETE FROM LIST_HOLDING WHERE ID_LIST_HOLDING = 2");   // removed by someone meanwhile
        // Makes any insert into holding 2 fail. PostgreSQL checks the existing rows when a
        // constraint is added, which succeeds because the remaining memberships are all in holding
        // 1.
        exec("ALTER TABLE LIST_COMP_TO_HOLDING ADD CONSTRAINT test_holding_exists CHECK (ID_LIST_HOLDING <> 2)");
        script.answers = {true};
        w->btnSelectClick();
        // Removed before the checks, as a failed one would leave the constraint in the table for
        // later tests.
        exec("ALTER TABLE LIST_COMP_TO_HOLDING DROP CONSTRAINT test_holding_exists");
        QCOMPARE(script.texts().size(), 2);
        QVERIFY(w->isVisible());
        // The user agreed to leave the former holding, so its row would already be deleted when
        // the insert fails. Finding 1 here shows that both steps are undone together.
        QCOMPARE(membershipsOf201(), QStringLiteral("1"));
    }

    // a holding shown from the card (its "Выбрать" off): no way of adding adds
    void holdingsShownFromTheCardAddNothing()
    {
        seedHoldings();
        auto w = openHoldings(201, 2);
        w->ToolButton1->setEnabled(false);
        QVERIFY(!w->ui->btnSelect->isEnabled());
        w->btnSelectClick();
        // Return in the grid is a second way to choose a holding, so it is tried besides the
        // button's handler. Both must respect the disabled button.
        QTest::keyClick(w->Holdings.View, Qt::Key_Return);
        QCOMPARE(membershipsOf201(), QString());
        QVERIFY(w->isVisible());
    }

    void holdingsNameFilterAndTabs()
    {
        seedHoldings();
        exec("INSERT INTO LIST_HOLDING (ID_LIST_HOLDING, HOLDING_NAME) VALUES (3, 'O''Север')");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, DISCRIPTION_CONTACT_MAN) "
             "VALUES (2021, 202, 'Петров', 'директор'), (2051, 205, 'Чужой', NULL)");
        // The numbers 111 and 222 belong to members of holding 1, one through the person 2021 and
        // one directly. The 999 is of 205, which is in no holding, so two numbers are expected.
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE, FAX, ID_CONTACT_MAN) VALUES "
             "(202, '111', 'Рабочий', 2021), (203, '222', NULL, NULL), (205, '999', NULL, NULL)");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, EMAIL, ID_CONTACT_MAN) VALUES (203, 'a@b.example', NULL)");
        cardRow.reset();
        auto w = std::make_unique<Tfrm_ListHoldings>(nullptr);
        // The name carries an apostrophe and is set before the first reading, so it goes through
        // the query's filter. One row found means that the quote does not end the text early.
        w->HoldingNameFilter = QStringLiteral("O'Север");
        w->show();
        QCOMPARE(w->ADOQuery_HOLDINGS->recordCount(), 1);
        QVERIFY(w->Members.EmptyLabel->isVisible());
        QCOMPARE(w->Members.EmptyLabel->text(), QStringLiteral("<В списке нет компаний>"));
        w->HoldingNameFilter.clear();
        w->dxBarButtonRefreshClick();
        QCOMPARE(w->ADOQuery_HOLDINGS->recordCount(), 3);
        QVERIFY(w->ADOQuery_HOLDINGS->locate(QStringLiteral("ID_LIST_HOLDING"), 1));
        // Moving the query of the holdings is enough to refill members, persons, phones and
        // e-mails. No refresh is called between locate() and these counts.
        QCOMPARE(w->ADOQuery_MEMBERS->recordCount(), 2);
        QCOMPARE(w->ADOQuery_CONTACTS->recordCount(), 1);
        QCOMPARE(w->ADOQuery_CONTACTS->fieldByName("COMPANY_NAME").asString(), QStringLiteral("Альфа дубль"));
        QCOMPARE(w->ADOQuery_PHONES->recordCount(), 2);
        QVERIFY(w->ADOQuery_PHONES->locate(QStringLiteral("telephone"), QStringLiteral("111")));
        QCOMPARE(w->ADOQuery_PHONES->fieldByName("CONTACT_MAN_NAME").asString(), QStringLiteral("Петров"));
        QCOMPARE(w->ADOQuery_EMAILS->recordCount(), 1);
        QCOMPARE(w->Members.View->footerValue(w->Members.Column("cxGrid2DBTableView1COMPANY_NAME")).toInt(), 2);
        grab(w.get(), QStringLiteral("list_holdings"));
        w->ui->cxPageControl1->setCurrentIndex(2);
        grab(w.get(), QStringLiteral("list_holdings_communications"));
        // the keyword over the names, literally
        w->ui->ButtonEdit_find->setText(QStringLiteral("'сев"));
        QCOMPARE(w->ADOQuery_HOLDINGS->recordCount(), 1);
        QVERIFY(w->ADOQuery_HOLDINGS->locate(QStringLiteral("ID_LIST_HOLDING"), 2) == false);
        w->ui->ButtonEdit_find->clear();
        // another holding: its own (empty) members, persons and channels
        QVERIFY(w->ADOQuery_HOLDINGS->locate(QStringLiteral("ID_LIST_HOLDING"), 2));
        QCOMPARE(w->ADOQuery_MEMBERS->recordCount(), 0);
        QCOMPARE(w->ADOQuery_CONTACTS->recordCount(), 0);
        QCOMPARE(w->ADOQuery_PHONES->recordCount(), 0);
        QCOMPARE(w->ADOQuery_EMAILS->recordCount(), 0);
        exec("DELETE FROM LIST_CONTACT_MAN; DELETE FROM LIST_TELEPHONES; DELETE FROM LIST_EMAIL_CLIENT");
    }

    void holdingsDeleteAndExclude()
    {
        seedHoldings(1);
        auto w = openHoldings(201, 1);
        // One answer is enough: the first text asks, the second only reports why a holding with
        // members is kept.
        script.answers = {true};
        w->dxBarButtonDeleteClick();
        QStringList said = script.texts();
        // one box with the reason, not a second one repeating it
        QCOMPARE(said.size(), 2);
        QCOMPARE(said[0], QStringLiteral("Удалить запись ?"));
        QCOMPARE(said[1], QStringLiteral("ВНИМАНИЕ не возможно удалить холдинг если в его состав входят клиенты, "
                                         "исключите всех клиентов из данного холдинга и повторите пытку.  "
                                         "В составе холдинга есть клиенты."));
        QCOMPARE(count("SELECT count(*) FROM LIST_HOLDING WHERE ID_LIST_HOLDING = 1"), 1);
        // excluding: the question, every membership of the member gone, the card read again
        script.said.clear();
        // Excluding acts on the member the list stands on, so the position is set to 201 first.
        // "No" must leave the membership, "yes" takes the list from three members to two.
        QVERIFY(w->ADOQuery_MEMBERS->locate(QStringLiteral("ID_COMPANY"), 201));
        script.answers = {false};
        w->dxBarButtonExcludeClick();
        QCOMPARE(script.texts(), QStringList{"Вы уверены, что компанию Альфа необходимо исключить из холдинга Север?"});
        QCOMPARE(membershipsOf201(), QStringLiteral("1"));
        script.answers = {true};
        w->dxBarButtonExcludeClick();
        QCOMPARE(membershipsOf201(), QString());
        QCOMPARE(w->ADOQuery_MEMBERS->recordCount(), 2);
        QCOMPARE(cardHolding(), QString());
        // a holding without members goes
        QVERIFY(w->ADOQuery_HOLDINGS->locate(QStringLiteral("ID_LIST_HOLDING"), 2));
        script.said.clear();
        script.answers = {true};
        w->dxBarButtonDeleteClick();
        QCOMPARE(script.texts(), QStringList{"Удалить запись ?"});
        QCOMPARE(count("SELECT count(*) FROM LIST_HOLDING WHERE ID_LIST_HOLDING = 2"), 0);
    }

    void holdingsNewOneRenamedAndSavedOnClose()
    {
        // The tables were emptied by init() and nothing is seeded, so there is no holding to stand
        // on and 0 is passed.
        auto w = openHoldings(201, 0);
        w->dxBarButtonAddClick();
        QCOMPARE(w->ADOQuery_HOLDINGS->fieldByName("HOLDING_NAME").asString(), QStringLiteral("..."));
        // The new holding is stored at once under the placeholder name, before the user has typed
        // anything.
        QCOMPARE(count("SELECT count(*) FROM LIST_HOLDING WHERE HOLDING_NAME = '...'"), 1);
        w->ADOQuery_HOLDINGS->edit();
        w->ADOQuery_HOLDINGS->fieldByName("HOLDING_NAME").setValue(QStringLiteral("Восток"));
        QVERIFY(w->ui->dxBarButtonSave->isEnabled());
        // The change of name is still waiting in the query when the window is closed. Closing has
        // to save it, which the count below confirms.
        w->reject();
        QVERIFY(!w->isVisible());
        QCOMPARE(count("SELECT count(*) FROM LIST_HOLDING WHERE HOLDING_NAME = 'Восток'"), 1);
    }

    void holdingsTooLongTextsAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("said");
        // Both lengths are one over the limit: 255 for the name, 400 for the note.
        QTest::newRow("name") << "HOLDING_NAME" << 256 << "Наименование холдинга длиннее 255 символов.";
        QTest::newRow("note") << "HOLDING_PRIM" << 401 << "Примечание холдинга длиннее 400 символов.";
    }
    void holdingsTooLongTextsAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(int, length);
        QFETCH(QString, said);
        seedHoldings();
        auto w = openHoldings(201, 2);
        w->ADOQuery_HOLDINGS->edit();
        w->ADOQuery_HOLDINGS->fieldByName(field).setValue(QString(length, QChar(u'ж')));
        // closing with the change waiting: the refusal is said and the window stays
        w->reject();
        QVERIFY(w->isVisible());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().contains(said), qPrintable(script.texts().first()));
        // The seeded texts are far shorter than 100 characters, so a longer one could only be the
        // refused text, whole or cut down.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LIST_HOLDING WHERE length(%1) > 100").arg(field)), 0);
        // Drops the waiting change. Until then each attempt to close would try to save it and be
        // refused again; afterwards the window closes.
        w->ADOQuery_HOLDINGS->cancel();
        w->reject();
        QVERIFY(!w->isVisible());
    }
};

// Builds a main() with a QApplication, which the widgets need. The generated moc code is included
// after it because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestCompanyAdmin)
#include "tst_companyadmin.moc"
