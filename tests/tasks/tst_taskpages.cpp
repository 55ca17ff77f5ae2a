// The pages of the task card besides "ОБЩЕЕ" (custom fields, history, call scripts,
// files, notes), each on a card-like window whose caller list is the main window's task
// list with the task page's reactions, logged in against a real PostgreSQL as the
// program's restricted login, offscreen.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TProcess.h"
#include "TTaskAddFieldsPage.h"
#include "TTaskFilesPage.h"
#include "TTaskHistoryPage.h"
#include "TTaskNotesPage.h"
#include "TTaskScriptsPage.h"
#include "TestDatabase.h"
#include "TaskCardHooks.h"
#include "TestEnv.h"
#include "Tfrm_TaskDescript.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include "ui_TTaskFilesPage.h"
#include "ui_TTaskHistoryPage.h"
#include "ui_TTaskScriptsPage.h"
#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

namespace {
// addUser stores this password and logInStill logs in with it, so both must use the same value.
// Its Cyrillic letters make the login carry non-ASCII text.
const QString Password = QStringLiteral("Пароль-1");

// A failed QVERIFY here leaves this helper but not the test that called it; the failure is still
// recorded. The file is flushed and closed when f goes out of scope, so a caller can hand the path
// on at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lower-case hex of the file's SHA-256. A file that cannot be opened gives an empty array, which
// cannot equal a real 64-character digest, so a missing file fails the comparison.
QByteArray sha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// what the task card gives its pages: the caller's list and source, and the design mode
struct CardLike : QWidget {
    // The three values are dynamic properties, set before add() builds the first page, so a page
    // can read them from its constructor on. The pointers are stored as QObject*, the type the
    // variant must be read back with. The window does not own the source or the list.
    CardLike(ado::DataSource* Source, ado::DataSet* List, bool Design = false)
    {
        setProperty("CallerDataSource", QVariant::fromValue<QObject*>(Source));
        setProperty("CallerDataSet", QVariant::fromValue<QObject*>(List));
        setProperty("DesignMode", Design);
        // The layout installs itself on the window; add() relies on layout() not being null.
        new QVBoxLayout(this);
        resize(951, 500);
    }
    // The page is a child of the window and dies with it, so callers keep a plain pointer and must
    // not delete it. show() matters for the later isVisible() checks, since a widget in a hidden
    // window does not count as visible. Further pages are stacked below the first.
    template <class Page>
    Page* add()
    {
        auto* page = new Page(this, this);
        layout()->addWidget(page);
        show();
        return page;
    }
};
} // namespace

// One database, one login and one main window serve every test; init() puts back the tasks and
// empties the notes and files before each. Other tables keep what a test wrote, such as the call
// scripts or the ADD_BUDGET column, so a test that depends on them clears or fills them itself.
class TestTaskPages : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    // Also used to open the second connection that holds a table lock in
    // filesCardClosedMidUpload().
    ado::ConnectionSettings db;
    // Shared by the whole run and removed with its contents at the end, so each test picks its own
    // file names.
    QTemporaryDir dir;

    // Runs as the owner, because some tests alter a table or create a trigger. A failing statement
    // ends the whole program through qFatal: with broken fixture rows, the results after it would
    // mean nothing.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Asks the database and not a page's dataset, so a value that was typed but not posted cannot
    // pass for a stored one.
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    ado::Query* tasks() { return mw->ADOQuery_plan; }
    // the caller's list on the task
    void standOn(int task)
    {
        // The list is opened anew for each test, after init() has replaced the rows, and only then
        // positioned. 103 is not a task to stand on, as the user cannot read it.
        testmain::openModuleList(mw, tasks(), 2, QStringLiteral("ID_CONTACT"));
        QVERIFY(tasks()->locate(QStringLiteral("ID_CONTACT"), task));
    }
    // The caller holds the window in a local unique_ptr, so the window and its pages are gone
    // before cleanup() cancels an edit left on the task list.
    std::unique_ptr<CardLike> card(bool design = false)
    {
        return std::make_unique<CardLike>(mw->DataSource_plan, tasks(), design);
    }
    // Keys come in the order forEachRow visits the rows; a caller that cares about the set and not
    // the order sorts them first.
    QList<int> keys(ado::DataSet* list, const char* field)
    {
        QList<int> out;
        const int f = list->fieldIndex(QLatin1String(field));
        list->forEachRow([&](int row) { out << list->value(row, f).toInt(); });
        return out;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Waits until this page's upload has ended and no TProcess is left, for up to 20 seconds, with
    // the event loop running so that results can be delivered. The page may still have its own
    // finishing steps to do, so callers wait separately for the attach command to come back on.
    void waitUploads(TTaskFilesPage* page)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!page->Upload.Running() && TProcess::RunningCount() == 0, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Cards open and close while the tests spin the event loop; with the default setting,
        // closing the last visible window could make the application quit in the middle of a run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // tasks readable when created or executed by the user, editable when executed
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False', ALL_EDIT = 'False', CREATOR_READ = 'True', "
             "EXECUTER_READ = 'True', EXECUTER_EDIT = 'True' WHERE ID_GROUP = 7 AND ID_MODULE = 2");
        // The second user: executer of tasks 102 and 103, and author of the notes that are not the
        // logged-in user's own.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Вера Козлова', 'vera', 'True')");
        // Two counterparties, so that the history can be seen to leave out the tasks of the other
        // one.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Другая»', 10, 0)");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча')");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // The expected stamps "Пользователь 10" and the creator 10 of an uploaded file depend on
        // this id.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        tasks::InstallTaskCardWindows();
    }
    void cleanupTestCase()
    {
        // Teardown mirrors initTestCase(): the windows were made after the global data module and
        // go before it.
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // In the task rows ID_MANAGER is the executer and ID_MANAGER_EXE the creator, despite the
    // names. Task 102 has 11 and 10 there: user 10 created it and may read it, but user 11
    // executes it, so EXECUTER_EDIT does not apply to user 10.
    void init()
    {
        testcore::beginScriptedTest(script);
        // Notes and files refer to tasks, so they are deleted first. The tasks have fixed keys 101
        // to 104 and must be gone before they are inserted again.
        exec("DELETE FROM LIST_PRIM_CONTACTS; DELETE FROM LIST_ATACH_DOCUMENTS; DELETE FROM LIST_CONTACT_COMPANY");
        // 101: the user's (editable); 102: readable only (created by the user, executed
        // by another); 103: another user's, not readable; 104: another counterparty's
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, "
             "DATA_CONTACT, DATA_CONTACT_FINAL, PRIMECHANIE, REZULTAT_CONTACT, ID_MANAGER, ID_MANAGER_EXE, TRASH) VALUES "
             "(101, 1, 1, 1, '2026-03-05 14:07', '2026-03-05 15:00', 'Позвонить', 'Было', 10, 10, 0), "
             "(102, 1, 2, 2, '2026-03-04 09:00', '2026-03-04 10:00', 'Встретиться', NULL, 11, 10, 0), "
             "(103, 1, 1, 1, '2026-03-06 09:00', '2026-03-06 10:00', 'Чужая', NULL, 11, 11, 0), "
             "(104, 2, 1, 1, '2026-03-07 09:00', '2026-03-07 10:00', 'Другая', NULL, 10, 10, 0)");
    }
    // Runs after a failed test too. An edit left open on the shared task list would otherwise
    // carry over into the next test.
    void cleanup()
    {
        if (tasks()->active() && tasks()->state() != ado::DataSetState::Browse)
            tasks()->cancel();
        InstallMessageScript(nullptr);
    }

    // --- history ---

    // The counterparty's readable tasks only, by date, read when first shown and read
    // again when the card moves to another counterparty's task.
    void historyReadableOnly()
    {
        standOn(101);
        auto c = card();
        auto* page = c->add<TTaskHistoryPage>();
        QVERIFY(!page->ADOQuery_history->active());   // nothing before the page is shown
        // A CardLike has no tabs and forwards nothing, so the tests call PageShown() and
        // RowChanged() themselves, as a card would.
        page->PageShown();
        QList<int> listed = keys(page->ADOQuery_history, "ID_CONTACT");
        // Sorted because this check is about which rows are listed. 103 is missing for lack of the
        // read right, 104 because it belongs to counterparty 2.
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, (QList<int>{101, 102}));
        // 101 is both the task the card stands on and the later of the two by date (5 March
        // against 4 March).
        QCOMPARE(page->ADOQuery_history->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 101);
        grid::TableView* v = page->cxGridHistoryDBTableView1;
        // Column names are the view's own name followed by the field name. The cell must show the
        // name of the contact kind and not its stored key 1.
        QCOMPARE(v->displayText(v->focusedRecord(), v->columnByName(v->objectName() + "ID_VID_CONTACT")),
                 QStringLiteral("Звонок"));
        QCOMPARE(page->ui->dxStatusBarHistory->text(), QStringLiteral("[Внимание, список показан по Вашему уровню доступа]"));
        testenv::grabTo(c.get(), QStringLiteral("task_page_history.png"));
        // the caller moves to the other counterparty's task
        QVERIFY(tasks()->locate(QStringLiteral("ID_CONTACT"), 104));
        // The list is moved first and the page told afterwards, so RowChanged() finds the new task
        // as the caller's current row. Counterparty 2 has the single task 104.
        page->RowChanged();
        QCOMPARE(keys(page->ADOQuery_history, "ID_CONTACT"), QList<int>{104});
        QVERIFY(script.said.empty());
    }

    // In design mode no page reads anything.
    void designModeReadsNothing()
    {
        standOn(101);
        auto c = card(true);
        auto* history = c->add<TTaskHistoryPage>();
        auto* notes = c->add<TTaskNotesPage>();
        auto* scripts = c->add<TTaskScriptsPage>();
        auto* files = c->add<TTaskFilesPage>();
        // The element type is spelled out because the four pointers have different types, from
        // which no common list type can be deduced.
        for (TTaskCardPage* p : std::initializer_list<TTaskCardPage*>{history, notes, scripts, files})
            p->PageShown();
        QVERIFY(!history->ADOQuery_history->active());
        QVERIFY(!notes->ADOQuery_prim->active());
        QVERIFY(!scripts->ADOQuery_ALGORITHM->active());
        QVERIFY(!files->ADOQuery_files->active());
    }

    // --- call scripts ---

    // An empty scratch memo copies nothing; two lines are appended to the result, the
    // caller's row is put in edit and the memo emptied; without the edit right the copy
    // is off.
    void scriptsCopyToResult()
    {
        exec("DELETE FROM LIST_SPR_CONTACT_ALGORITHM");
        exec("INSERT INTO LIST_SPR_CONTACT_ALGORITHM (ID, NAME) VALUES (1, 'Холодный звонок')");
        // Item 1 has PARENTID -1 and is the root; item 2 names it as parent and hangs under it.
        // Both count as records, although the tree has one top-level row.
        exec("INSERT INTO LIST_SPR_CONTACT_ALGORITHM_ITEMS (ID, ID_LIST_SPR_CONTACT_ALGORITHM, PARENTID, INFO, ISSELECT) "
             "VALUES (1, 1, -1, 'Приветствие', false), (2, 1, 1, 'Представиться', true)");
        standOn(101);
        auto c = card();
        auto* page = c->add<TTaskScriptsPage>();
        page->RightsApplied(true);
        page->PageShown();
        QCOMPARE(page->ADOQuery_ITEMS->recordCount(), 2);
        // index(0, 0) is the root "Приветствие"; it must be expanded after loading, so that its
        // child is in view without a click.
        QVERIFY(page->cxDBTreeList1->treeView()->isExpanded(page->cxDBTreeList1->treeView()->model()->index(0, 0)));
        // The memo is still empty here, so the call must not even put the task in edit.
        page->cxButtonCopyToResultClick();
        QCOMPARE(tasks()->state(), ado::DataSetState::Browse);
        page->ui->cxMemoResultAlgorithm->setPlainText(QStringLiteral("Дозвонился\nПерезвонить в пятницу"));
        page->ui->cxButtonCopyToResult->click();
        QCOMPARE(tasks()->state(), ado::DataSetState::Edit);
        // "Было" is the result init() stored for task 101; the memo's two lines follow it after a
        // line break, which makes three lines.
        QCOMPARE(tasks()->fieldByName(QStringLiteral("REZULTAT_CONTACT")).asString(),
                 QStringLiteral("Было\nДозвонился\nПерезвонить в пятницу"));
        QVERIFY(page->ui->cxMemoResultAlgorithm->toPlainText().isEmpty());
        testenv::grabTo(c.get(), QStringLiteral("task_page_scripts.png"));
        // The copied text was pending on the task and not yet stored; cancelling drops it and
        // returns the list to Browse.
        tasks()->cancel();
        page->RightsApplied(false);
        QVERIFY(!page->ui->cxButtonCopyToResult->isEnabled());
        QVERIFY(page->ui->cxMemoResultAlgorithm->isReadOnly());
        // Enter in the scratch memo adds a note
        int added = 0;
        page->AddNote = [&added] { ++added; };
        // RightsApplied(false) has just made the memo read-only; that is lifted by hand to test
        // the Enter key apart from the edit right.
        page->ui->cxMemoResultAlgorithm->setReadOnly(false);
        QTest::keyClick(page->ui->cxMemoResultAlgorithm, Qt::Key_Return);
        QCOMPARE(added, 1);
    }

    // --- notes ---

    // "Добавить" stores an empty note with its creator and change stamp and stands on it;
    // a typed text is stamped again on "Сохранить изменения".
    void notesAddAndSave()
    {
        standOn(101);
        auto c = card();
        auto* page = c->add<TTaskNotesPage>();
        page->PageShown();
        QVERIFY(!page->dxBarButtonNotesSave->isEnabled());
        page->dxBarButtonNotesAdd->trigger();
        // The second press happens while the list stands on the empty note made by the first, and
        // must still add a note of its own.
        page->dxBarButtonNotesAdd->trigger();
        // The change stamp starts with a part that varies, so just its ending, a space and the
        // user's name, is compared.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_PRIM_CONTACTS WHERE ID_CONTACT_COMPANY = 101 AND PRIM_COMPANY IS NULL "
                        "AND MANAGER_NAME_CREATOR = 'Пользователь 10' AND MANAGER_NAME_LAST_CHANCH LIKE '% Пользователь 10'")
                     .toInt(),
                 2);
        ado::Query* notes = page->ADOQuery_prim;
        // recNo() counts from 0, so 1 is the second of the two notes.
        QCOMPARE(notes->recNo(), 1);   // the last row
        notes->edit();
        // The stamp is overwritten with a marker first. Without that, the stamp left by the add
        // would satisfy the check below even if saving did not renew it.
        notes->fieldByName(QStringLiteral("MANAGER_NAME_LAST_CHANCH")).setValue(QStringLiteral("старое"));
        notes->fieldByName(QStringLiteral("PRIM_COMPANY")).setValue(QStringLiteral("Клиент просил перезвонить"));
        QVERIFY(page->dxBarButtonNotesSave->isEnabled());
        page->dxBarButtonNotesSave->trigger();
        QVERIFY(!page->dxBarButtonNotesSave->isEnabled());
        // The database gives the note its key, so it is read from the row and used to find this
        // same note in the later queries.
        const int key = notes->fieldByName(QStringLiteral("ID_LIST_PRIM_CONTACTS")).asInteger();
        QCOMPARE(scalar(QStringLiteral("SELECT PRIM_COMPANY FROM LIST_PRIM_CONTACTS WHERE ID_LIST_PRIM_CONTACTS = %1").arg(key))
                     .toString(),
                 QStringLiteral("Клиент просил перезвонить"));
        QVERIFY(scalar(QStringLiteral("SELECT MANAGER_NAME_LAST_CHANCH FROM LIST_PRIM_CONTACTS WHERE "
                                      "ID_LIST_PRIM_CONTACTS = %1").arg(key))
                    .toString()
                    .endsWith(QStringLiteral(" Пользователь 10")));
        // a pending edit is posted when the card closes
        notes->edit();
        notes->fieldByName(QStringLiteral("PRIM_COMPANY")).setValue(QStringLiteral("при закрытии"));
        QString error;
        QVERIFY(page->PostPending(error));
        QCOMPARE(scalar(QStringLiteral("SELECT PRIM_COMPANY FROM LIST_PRIM_CONTACTS WHERE ID_LIST_PRIM_CONTACTS = %1").arg(key))
                     .toString(),
                 QStringLiteral("при закрытии"));
        // "Обновить" stays on the note
        page->dxBarButtonNotesRefresh->trigger();
        QCOMPARE(notes->fieldByName(QStringLiteral("ID_LIST_PRIM_CONTACTS")).asInteger(), key);
        testenv::grabTo(c.get(), QStringLiteral("task_page_notes.png"));
        QVERIFY(script.said.empty());
    }

    // A note being typed when the card moves to another task is stored on its own task.
    void notesPendingEditStaysOnItsTask()
    {
        standOn(101);
        auto c = card();
        auto* page = c->add<TTaskNotesPage>();
        page->PageShown();
        page->dxBarButtonNotesAdd->trigger();
        ado::Query* notes = page->ADOQuery_prim;
        notes->edit();
        notes->fieldByName(QStringLiteral("PRIM_COMPANY")).setValue(QStringLiteral("набрано до перехода"));
        // The task list already stands on 104 when the page learns of the move. The pending note
        // must therefore be stored under the task it was opened for, not under the caller's
        // current one.
        QVERIFY(tasks()->locate(QStringLiteral("ID_CONTACT"), 104));
        page->RowChanged();
        QCOMPARE(scalar("SELECT PRIM_COMPANY FROM LIST_PRIM_CONTACTS WHERE ID_CONTACT_COMPANY = 101").toString(),
                 QStringLiteral("набрано до перехода"));
        QVERIFY(notes->isEmpty());   // the list is on task 104 now
        QVERIFY(script.said.empty());
    }

    // A note is deleted by its author, or by a user who may edit the task, after the
    // question; anybody else is refused.
    void notesDeleteRights_data()
    {
        // "left" is the number of notes that remain in the table, and "said" lists the messages
        // expected, in order; a question that should not be asked fails the row as well.
        QTest::addColumn<int>("task");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("left");
        QTest::addColumn<QStringList>("said");
        const QString question = QStringLiteral("Удалить запись ?");
        QTest::newRow("own note, yes") << 102 << "Пользователь 10" << true << 0 << QStringList{question};
        QTest::newRow("own note, no") << 102 << "Пользователь 10" << false << 1 << QStringList{question};
        // Here the right comes from the task: user 10 executes 101 and may edit it, so another
        // author's note can go.
        QTest::newRow("another's note on an editable task") << 101 << "Вера Козлова" << true << 0 << QStringList{question};
        // The refusal comes in place of the question, so the scripted "yes" is not used and the
        // note stays.
        QTest::newRow("another's note on a read-only task")
            << 102 << "Вера Козлова" << true << 1
            << QStringList{QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.")};
    }
    void notesDeleteRights()
    {
        QFETCH(int, task);
        QFETCH(QString, author);
        QFETCH(bool, answer);
        QFETCH(int, left);
        QFETCH(QStringList, said);
        // The values are pasted into the SQL text as they are, so an author in the data rows must
        // not contain a quote.
        exec(QStringLiteral("INSERT INTO LIST_PRIM_CONTACTS (ID_CONTACT_COMPANY, PRIM_COMPANY, MANAGER_NAME_CREATOR) "
                            "VALUES (%1, 'заметка', '%2')")
                 .arg(task)
                 .arg(author));
        standOn(task);
        auto c = card();
        auto* page = c->add<TTaskNotesPage>();
        page->PageShown();
        script.answers = {answer};
        page->dxBarButtonNotesDelete->trigger();
        QCOMPARE(script.texts(), said);
        // Counts the whole table, which works because init() emptied it and this test added one
        // note.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_PRIM_CONTACTS").toInt(), left);
    }

    // --- files ---

    // An upload stores the file with the task's links (the others 0), reloads the list and
    // hides the status line; the stored bytes come back byte-equal; a file sent to the
    // bin leaves the list at once and does not come back.
    void filesUploadRestoreTrash()
    {
        // Keeps the rights row if the group already has one for module 12, since the pair of keys
        // must be unique.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT, SEND_TRASH) "
             "VALUES (7, 12, 'True', 'True', 'True') ON CONFLICT (ID_GROUP, ID_MODULE) DO NOTHING");
        QByteArray bytes;
        // Each byte is i * 7 cut to 8 bits: i = 37 gives 259, stored as 3. As 7 and 256 share no
        // factor, every 256 bytes hold each value once, zero included, so a text conversion or a
        // cut at a zero byte would change the hash.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i * 7));
        writeFile(path("договор.bin"), bytes);
        standOn(101);
        auto c = card();
        auto* page = c->add<TTaskFilesPage>();
        page->PageShown();
        QVERIFY(page->ADOQuery_files->isEmpty());
        script.files = {path("договор.bin")};
        page->dxBarButtonAttach->trigger();
        // Checked straight after the trigger, before the test lets the event loop run, to see the
        // page in its uploading state: status line shown, a second attach blocked.
        QVERIFY(page->ui->dxStatusBarUpload->isVisible());
        QVERIFY(!page->dxBarButtonAttach->isEnabled());
        waitUploads(page);
        QTRY_VERIFY(page->dxBarButtonAttach->isEnabled());
        QVERIFY(!page->ui->dxStatusBarUpload->isVisible());
        QCOMPARE(page->ADOQuery_files->recordCount(), 1);
        // In SQL, || with a NULL operand gives NULL, so a link left NULL instead of 0 would make
        // the whole string empty and fail the comparison. The string reads: name, counterparty 1,
        // task 101, four unused links, creator 10.
        QCOMPARE(scalar("SELECT FILE_NAME_ATACH || ':' || ID_COMPANY || ':' || ID_CONTACT || ':' || ID_DOC || ':' || "
                        "ID_LIST_PROJECT_COMPANY || ':' || ID_INFO_BASE || ':' || ID_DEAL || ':' || ID_MANAGER_CREATOR "
                        "FROM LIST_ATACH_DOCUMENTS").toString(),
                 QStringLiteral("договор.bin:1:101:0:0:0:0:10"));
        testenv::grabTo(c.get(), QStringLiteral("task_page_files.png"));
        // restored from the stored bytes, though the original is gone
        QFile::remove(path("договор.bin"));
        // The scripted file name now serves as the target to save to.
        script.files = {path("копия.bin")};
        // "No" to the question whether to open the folder, so nothing outside the test is started.
        script.answers = {false};
        page->dxBarButtonRestore->trigger();
        // Compared with the bytes in memory, as the original file has just been removed.
        QCOMPARE(sha(path("копия.bin")), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Файл успешно востановлен, открыть директорию ?")});
        // the missing original says so
        script.said.clear();
        // Opening looks for the attached original and not the restored copy, so it reports the
        // file as gone even though копия.bin exists.
        page->dxBarButtonOpen->trigger();
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(QStringLiteral("договор.bin файл больше не существует")));
        // to the bin: gone without a reload, not back on "Обновить"
        script.said.clear();
        script.answers = {true};
        page->dxBarButtonTrash->trigger();
        QVERIFY(page->ADOQuery_files->isEmpty());
        // The row itself remains, marked with TRASH = 1; the page's list leaves it out.
        QCOMPARE(scalar("SELECT TRASH FROM LIST_ATACH_DOCUMENTS").toInt(), 1);
        page->dxBarButtonRefresh->trigger();
        QVERIFY(page->ADOQuery_files->isEmpty());
        // nothing focused
        script.said.clear();
        // The list is empty by now, so there is no row for the command to work on.
        page->dxBarButtonTrash->trigger();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку.")});
    }

    // A file that is gone: the upload's message, no row, the command back on.
    void filesUploadOfMissingFile()
    {
        standOn(101);
        auto c = card();
        auto* page = c->add<TTaskFilesPage>();
        page->PageShown();
        // A path in the temporary directory where no file was written, so the upload fails on
        // reading it.
        script.files = {path("нет такого.txt")};
        page->dxBarButtonAttach->trigger();
        waitUploads(page);
        QTRY_VERIFY(page->dxBarButtonAttach->isEnabled());
        QVERIFY(!page->ui->dxStatusBarUpload->isVisible());
        QCOMPARE(scalar("SELECT count(*) FROM LIST_ATACH_DOCUMENTS").toInt(), 0);
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(QStringLiteral("Ошибка прикрепления файла: ")));
    }

    // The card closed while its upload runs: the row is stored, the gone card untouched.
    void filesCardClosedMidUpload()
    {
        writeFile(path("поздно.txt"), "late");
        standOn(101);
        // A second connection holds the upload back, so that the card surely closes while it is
        // running. Without it a four-byte file could be stored before the card is gone.
        ado::Connection locker;
        locker.setSettings(db);
        locker.open();
        // A table lock lasts until its transaction ends, so it has to be taken inside an explicit
        // one.
        testdb::exec(&locker, QStringLiteral("BEGIN"));
        // SHARE mode conflicts with the lock an INSERT needs but not with reading: the page can
        // still load its list, while the upload's insert waits for the COMMIT.
        testdb::exec(&locker, QStringLiteral("LOCK TABLE LIST_ATACH_DOCUMENTS IN SHARE MODE"));
        {
            auto c = card();
            auto* page = c->add<TTaskFilesPage>();
            page->PageShown();
            script.files = {path("поздно.txt")};
            page->dxBarButtonAttach->trigger();
            QVERIFY(page->Upload.Running());
        }
        testdb::exec(&locker, QStringLiteral("COMMIT"));
        // waitUploads() cannot be used here, because the page it would ask has been destroyed with
        // the card.
        QTRY_COMPARE_WITH_TIMEOUT(TProcess::RunningCount(), 0, 20000);
        // Gives events still queued by the finished upload a chance to arrive; one that touched
        // the destroyed card would show up here.
        QTest::qWait(50);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_ATACH_DOCUMENTS WHERE ID_CONTACT = 101").toInt(), 1);
        QVERIFY(script.said.empty());
    }

    // --- custom fields ---

    // The task's custom fields in the card, editable only under the edit right; a pending
    // change is posted at close.
    void customFields()
    {
        // The custom field is a real column of the task table. It stays for the tests that follow,
        // hence IF NOT EXISTS.
        exec("ALTER TABLE LIST_CONTACT_COMPANY ADD COLUMN IF NOT EXISTS ADD_BUDGET citext");
        exec("DELETE FROM SETTING_ADD_FIELDS_MODULE");
        // ADD_FIELD_NAME must match the column created above; the caption is what the user reads.
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
             "ADD_FIELD_SIZE, ENABLED_FILED) VALUES (2, 'ADD_BUDGET', 'varchar', 'Бюджет', 60, 'True')");
        // Written before standOn(), so that the caller's list and the page both read the row with
        // the value in it.
        exec("UPDATE LIST_CONTACT_COMPANY SET ADD_BUDGET = '100 тыс.' WHERE ID_CONTACT = 101");
        standOn(101);
        auto c = card();
        auto* page = c->add<TTaskAddFieldsPage>();
        // This page gets the edit right first and then loads through CardShown(), where the other
        // pages load through PageShown().
        page->RightsApplied(true);
        page->CardShown();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        // One card row for each defined custom field, and one field is defined.
        QCOMPARE(page->GridDBCardView_ADD_FIELD->rows().size(), 1);
        ado::Query* fields = page->ADOQuery_ADD_FIELD;
        QCOMPARE(fields->fieldByName(QStringLiteral("ADD_BUDGET")).asString(), QStringLiteral("100 тыс."));
        fields->edit();
        fields->fieldByName(QStringLiteral("ADD_BUDGET")).setValue(QStringLiteral("200 тыс."));
        QVERIFY(page->cxDBNavigator1Post->isEnabled());
        QString error;
        QVERIFY(page->PostPending(error));
        QCOMPARE(scalar("SELECT ADD_BUDGET FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toString(),
                 QStringLiteral("200 тыс."));
        testenv::grabTo(c.get(), QStringLiteral("task_page_fields.png"));
        // a value being typed when the caller moves on is stored on its own task
        fields->edit();
        fields->fieldByName(QStringLiteral("ADD_BUDGET")).setValue(QStringLiteral("300 тыс."));
        QVERIFY(tasks()->locate(QStringLiteral("ID_CONTACT"), 104));
        // The same order as with the notes: the caller is already on 104 while "300 тыс." still
        // waits to be stored on 101.
        page->RowChanged();
        QCOMPARE(scalar("SELECT ADD_BUDGET FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toString(),
                 QStringLiteral("300 тыс."));
        QCOMPARE(fields->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 104);
        // the caller moves to a read-only task
        QVERIFY(tasks()->locate(QStringLiteral("ID_CONTACT"), 102));
        // The right is withdrawn before the page moves, so the read-only task is not shown with
        // editing on.
        page->RightsApplied(false);
        page->RowChanged();
        QVERIFY(!page->GridDBCardView_ADD_FIELD->editing());
        QCOMPARE(fields->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 102);
        // Leaves the card tests below without custom fields. A failed check above would skip this
        // line, which is why the test also clears the table at its start.
        exec("DELETE FROM SETTING_ADD_FIELDS_MODULE");
    }

    // --- the pages in the real card ---

    // Every page in its container of the card, loaded when selected; the edit right of
    // the task reaches the scripts and the custom fields.
    void pagesInTheCard_data()
    {
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable task") << 101 << true;
        QTest::newRow("read-only task") << 102 << false;
    }
    void pagesInTheCard()
    {
        QFETCH(int, task);
        QFETCH(bool, editable);
        standOn(task);
        auto card = std::make_unique<Tfrm_TaskDescript>(nullptr);
        frm_TaskDescript = card.get();
        // The caller's source and list are set before show(), so the card already has them when it
        // first appears.
        card->CallerDataSource = mw->DataSource_plan;
        card->CallerDataSet = tasks();
        card->show();
        QCoreApplication::processEvents();
        auto* history = card->findChild<TTaskHistoryPage*>();
        auto* scripts = card->findChild<TTaskScriptsPage*>();
        auto* notes = card->findChild<TTaskNotesPage*>();
        auto* files = card->findChild<TTaskFilesPage*>();
        auto* fields = card->findChild<TTaskAddFieldsPage*>();
        QVERIFY(history && scripts && notes && files && fields);
        // Finding the page somewhere in the card is not enough; it must sit in the history
        // container.
        QVERIFY(card->PageHistory->isAncestorOf(history));
        QVERIFY(!history->ADOQuery_history->active());   // each page loads when it is shown
        // Keeps the pictures of the two data rows apart, so the second run does not overwrite the
        // first.
        const QString suffix = editable ? QStringLiteral("") : QStringLiteral("_read_only");
        // The empty first entry lines the names up with the page numbers, which run from 1 to 5;
        // "notes" is page 5.
        const char* names[] = {"", "fields", "history", "scripts", "files", "notes"};
        for (int page = 1; page <= 5; ++page) {
            card->SelectPage(page);
            QCoreApplication::processEvents();
            testenv::grabTo(card.get(), QStringLiteral("task_card_%1%2.png").arg(QLatin1String(names[page]), suffix));
        }
        // Tasks 101 and 102 share counterparty 1, so both data rows expect the same two history
        // entries.
        QCOMPARE(history->ADOQuery_history->recordCount(), 2);
        QVERIFY(notes->ADOQuery_prim->active());
        QVERIFY(files->ADOQuery_files->active());
        QCOMPARE(scripts->ui->cxButtonCopyToResult->isEnabled(), editable);
        QCOMPARE(scripts->ui->cxMemoResultAlgorithm->isReadOnly(), !editable);
        QCOMPARE(fields->GridDBCardView_ADD_FIELD->editing(), editable);
        card->close();
        QVERIFY(!card->isVisible());
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
    }

    // A note whose post fails while the card closes keeps the card open with the
    // message; the typed text is not dropped.
    void failingNoteKeepsTheCardOpen()
    {
        // The trigger function refuses by raising an exception, which makes the database reject
        // the statement that fired it.
        exec("CREATE OR REPLACE FUNCTION dbo.test_refuse_note() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "RAISE EXCEPTION 'примечание не сохранено'; END $$");
        exec("INSERT INTO LIST_PRIM_CONTACTS (ID_CONTACT_COMPANY, PRIM_COMPANY, MANAGER_NAME_CREATOR) "
             "VALUES (101, 'старое', 'Пользователь 10')");
        // Fires on UPDATE, so the note is refused when the page posts the edited text. Created
        // after the note was inserted above.
        exec("CREATE TRIGGER test_refuse_note BEFORE UPDATE ON dbo.LIST_PRIM_CONTACTS FOR EACH ROW "
             "EXECUTE FUNCTION dbo.test_refuse_note()");
        standOn(101);
        auto card = std::make_unique<Tfrm_TaskDescript>(nullptr);
        frm_TaskDescript = card.get();
        card->CallerDataSource = mw->DataSource_plan;
        card->CallerDataSet = tasks();
        card->show();
        QCoreApplication::processEvents();
        // Page 5 holds the notes; selecting it loads them, and the edit below needs a current row.
        card->SelectPage(5);
        auto* notes = card->findChild<TTaskNotesPage*>();
        notes->ADOQuery_prim->edit();
        notes->ADOQuery_prim->fieldByName(QStringLiteral("PRIM_COMPANY")).setValue(QStringLiteral("новое"));
        card->close();
        // The refused post must cancel the closing, or the typed text would be lost with the card.
        QVERIFY(card->isVisible());
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        // The two spaces after the first word belong to the message. The rest comes from the
        // failed save, so the start alone is compared.
        QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(QStringLiteral("Ошибка  сохранения: ")));
        QCOMPARE(notes->ADOQuery_prim->fieldByName(QStringLiteral("PRIM_COMPANY")).asString(), QStringLiteral("новое"));
        // With the trigger gone the same pending edit can be stored by the second close, without
        // typing it again. It also must not stay behind to refuse note changes in other tests.
        exec("DROP TRIGGER test_refuse_note ON dbo.LIST_PRIM_CONTACTS");
        card->close();
        QVERIFY(!card->isVisible());
        QCOMPARE(scalar("SELECT PRIM_COMPANY FROM LIST_PRIM_CONTACTS").toString(), QStringLiteral("новое"));
    }
};

// QTEST_MAIN supplies main() with the application object the widgets need. The class with Q_OBJECT
// is declared in this source file, so its generated moc code is included right after.
QTEST_MAIN(TestTaskPages)
#include "tst_taskpages.moc"
