// The documents page, its attached files and the information library, logged in
// against a real PostgreSQL as the program's restricted login: uploads on their worker
// thread (links, bytes, failures, a lock held by a third connection, a card closed
// mid-upload), the documents and files lists with their filters, rights and commands,
// the library's tree, text and files.
#include "AttachmentUpload.h"
#include "CoreFixtures.h"
#include "DocumentCardLinks.h"
#include "DocumentHooks.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TProcess.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_Company_discript.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace {

// Used when the users are created and again at the login, so the uses must stay the same text.
const QString Password = QStringLiteral("Пароль-1");

// Reads the file through the hash without loading it whole. The result is lower-case hex, the form
// PostgreSQL's encode(..., 'hex') gives, so the two can be compared directly; a file that can't be
// opened gives an empty array, which matches no real hash.
QByteArray fileSha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// Has to return void, because the Qt Test macros leave with a plain return. A failure in here
// marks the test as failed but ends only this helper, and the caller goes on. An existing file of
// that name is overwritten.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator gen(31);
    for (qsizetype i = 0; i < size; i += 4) {
        const quint32 v = gen.generate();
        // The last step copies only what is left: for size 6 it writes 4 bytes at offset 0 and 2
        // at offset 4, and never past the end.
        memcpy(out.data() + i, &v, std::min<qsizetype>(4, size - i));
    }
    return out;
}

// A window that attaches files as a counterparty card does: its own upload, its own
// completion, freed whenever the user closes it.
class CardWindow : public QWidget {
public:
    TWindowUpload upload;
    // Points to a counter outside the card, so a test can still read it after the card is deleted.
    // Null means nobody counts.
    int* completions = nullptr;
    void attach(const QString& path, int companyId, int docId)
    {
        TAttachmentUpload u;
        u.Path = path;
        u.CompanyId = companyId;
        u.DocId = docId;
        // The completion captures this, so it must not run once the card is gone. The window is
        // passed to Start along with it, and uploadsWhileLocked checks that a deleted card's
        // counter stays 0.
        upload.Start(this, u, [this] {
            if (completions)
                ++*completions;
        });
    }
};

} // namespace

// The slots share one database, one login and one window, and several of them continue from what
// an earlier one left, so their order matters. documentFilters fills the documents 401 to 406 that
// the document slots after it use, attachedFilesList leaves the file rows and the open list for
// attachedFileRights, and librarySections leaves the sections and the focus for libraryText and
// libraryFiles. Slots that change rights or states put them back for the same reason.
class TestDocumentsPage : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // Holds every file the tests write and is removed with the test object; initTestCase checks
    // that it could be created.
    QTemporaryDir dir;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Counts the rows in the recycle bin too, so it tells what was stored and not what a list
    // shows.
    int attachments() { return scalar("SELECT count(*) FROM LIST_ATACH_DOCUMENTS").toInt(); }
    // Takes the rows a query has already loaded and sorts the keys, so expectations don't depend
    // on the list's own order.
    static QList<int> keys(ado::Query* list, const QString& key)
    {
        QList<int> out;
        for (int r = 0; r < list->recordCount(); ++r)
            out << list->value(r, list->fieldIndex(key)).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Both conditions are needed: the first covers the main window's upload, the second the
    // workers started by cards. The macro keeps the event loop running while it waits, which lets
    // completions reach the main thread, and gives up after 20 seconds.
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!mw->MainWindowUpload.Running() && TProcess::RunningCount() == 0, 20000); }
    // the machine-wide size limit ("" leaves no value)
    void setMaxSizeMb(const QString& value)
    {
        // The key is created before the value is written under it. The setting outlives a single
        // upload, so uploadFailures empties it again before checking anything.
        testenv::createSystemKey(QStringLiteral("SOFTWARE\\Quillary CRM\\Attachments"));
        testenv::writeSystemValue(QStringLiteral("SOFTWARE\\Quillary CRM\\Attachments"), QStringLiteral("MaxFileSizeMB"),
                                  value.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(value));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("other"), Password);
        testmain::addGroupRights(db.database);
        // Module 12 carries the edit right over attached files: attachedFileRights takes it away
        // and gives it back.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (7, 12, 'True', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ) VALUES "
             "(1, 'Альфа', 10, 0), (2, 'Бета', 11, 0)");
        // Only state 2 is marked final. A document in state 1, or with no state at all, therefore
        // counts as open in documentFilters.
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT, FINAL) VALUES "
             "(1, 'Открыт', NULL), (2, 'Закрыт', 'True')");
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (3, 'Счет')");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // The window asks this function for the current day, so a fixed answer keeps the run
        // independent of the calendar. 10 March is also the last day of the periods set below.
        mw->Today = [] { return QDate(2026, 3, 10); };
        mw->resize(1600, 900);
        mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(mw));
    }
    void cleanupTestCase()
    {
        // Order matters: the workers end first, then the short wait lets completions already
        // queued for the main thread run, and only then are the windows they refer to deleted.
        TProcess::WaitForAll();
        QTest::qWait(50);
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        script.said.clear();
        // Answers and chosen files are queued ahead of the action that asks for them. One left
        // unused would be taken by a later test's question, so the queues are emptied before every
        // case.
        script.answers.clear();
        script.files.clear();
        testwin::reset();
    }

    // --- uploads ---

    // Every uploader writes its links and leaves the others 0; the bytes of a 20 MB file
    // come back unchanged from the row and from a restore.
    void uploadRows()
    {
        exec("DELETE FROM LIST_ATACH_DOCUMENTS");
        exec("INSERT INTO LIST_INFO_BASE (ID_INFO_BASE, ID_RAZDEL_INFO_BASE, TEMA_NAME) VALUES (900, -1, 'Раздел')");
        const QByteArray big = randomBytes(20 * 1024 * 1024);
        writeFile(path("big.bin"), big);
        writeFile(path("page.txt"), "page");
        // An empty file tells "stored with no bytes" from "nothing stored"; the checks on
        // DOC_STREAM below tell the two apart.
        writeFile(path("empty.txt"), QByteArray());

        // the page (through the attach dialog): counterparty, document, task
        mw->AttachFileInBackground(path("big.bin"), 1, 77, 5);
        // Checked right after the call, before any events are processed: the commands go off at
        // once and not when the worker gets going. The library's command goes off too, so the
        // upload below has to wait for this one to end.
        QVERIFY(!mw->BarLargeButton_attach->isEnabled());
        QVERIFY(!mw->dxBarButtonLibraryAttach->isEnabled());
        QCOMPARE(mw->MainWindowUpload.AttachFilePath, path("big.bin"));
        waitIdle();
        QVERIFY(mw->dxBarButtonLibraryAttach->isEnabled());
        // the library: the focused section alone
        ui()->suiPageControl1->setCurrentWidget(ui()->cxTabSheetLibrary);
        QVERIFY(mw->ADOQuery_info_base->active());
        // The focused section decides where the file goes, so the focus must be on 900 before the
        // command is triggered.
        QVERIFY(mw->cxDBTreeList1->focusKey(900));
        // Queued first because the command asks for the file while trigger() is still running.
        script.files.push_back(path("empty.txt"));
        mw->dxBarButtonLibraryAttach->trigger();
        waitIdle();
        // No refresh is called here, so the finished upload itself must have brought the section's
        // list up to date.
        QCOMPARE(mw->ADOQuery_SELECT_ATCH_DOC_INFO_BASE->recordCount(), 1);
        // a card: counterparty and document
        CardWindow card;
        card.attach(QStringLiteral("page.txt"), 2, 0);   // a name with no folder part
        waitIdle();
        QVERIFY(script.texts().filter(QStringLiteral("Ошибка")).size() == 1);   // the relative path is not found
        // The expected error is dropped so that the next check for silence judges only the upload
        // with the full path.
        script.said.clear();
        card.attach(path("page.txt"), 2, 78);
        waitIdle();
        QVERIFY(script.said.empty());

        // Finds a row by the full path it was attached from. The column text goes straight into
        // the SELECT, so an expression such as octet_length(DOC_STREAM) works as well as a plain
        // name.
        const auto row = [&](const QString& file, const char* column) {
            return scalar(QStringLiteral("SELECT %1 FROM LIST_ATACH_DOCUMENTS WHERE DIR_DOC = '%2'")
                              .arg(QLatin1String(column), path(file)));
        };
        // Four uploads were started, yet three rows are expected: the one with the relative path
        // must not have left a row behind.
        QCOMPARE(attachments(), 3);
        struct Expected {
            const char* file;
            int company, doc, task, infoBase;
        };
        for (const Expected& e : {Expected{"big.bin", 1, 77, 5, 0}, Expected{"empty.txt", 0, 0, 0, 900},
                                  Expected{"page.txt", 2, 78, 0, 0}}) {
            const QString f = QLatin1String(e.file);
            QCOMPARE(row(f, "ID_COMPANY").toInt(), e.company);
            QCOMPARE(row(f, "ID_DOC").toInt(), e.doc);
            QCOMPARE(row(f, "ID_CONTACT").toInt(), e.task);
            QCOMPARE(row(f, "ID_INFO_BASE").toInt(), e.infoBase);
            QCOMPARE(row(f, "ID_LIST_PROJECT_COMPANY").toInt(), 0);
            QCOMPARE(row(f, "ID_DEAL").toInt(), 0);
            // No uploader passes the creator, so it has to come from the login, which is user 10.
            QCOMPARE(row(f, "ID_MANAGER_CREATOR").toInt(), 10);
            QCOMPARE(row(f, "FILE_NAME_ATACH").toString(), f);
            QCOMPARE(row(f, "isnull(TRASH, 0)").toInt(), 0);
        }
        QCOMPARE(row("empty.txt", "octet_length(DOC_STREAM)").toInt(), 0);
        // Needed beside the length check, because the length of NULL is NULL and toInt() turns
        // that into 0 as well.
        QVERIFY(!row("empty.txt", "DOC_STREAM IS NULL").toBool());
        const QByteArray sha = fileSha(path("big.bin"));
        // The server computes the hash, so the stored 20 MB are checked without being fetched
        // here.
        QCOMPARE(row("big.bin", "encode(sha256(DOC_STREAM), 'hex')").toByteArray(), sha);

        // restored through the files list: the same bytes, written whole
        const int key = row("big.bin", "ID_LIST_ATACH_DOC").toInt();
        script.files.push_back(path("restored.bin"));
        // Answers the question that follows a successful restore with "no", so no folder is
        // opened.
        script.answers.push_back(false);
        QCOMPARE(DataModule1->RestoreAttachmentFile(key, path("big.bin")), path("restored.bin"));
        QCOMPARE(fileSha(path("restored.bin")), sha);
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Файл успешно востановлен, открыть директорию ?")});
        // an empty copy restores an empty file
        script.files.push_back(path("restored-empty.txt"));
        // A returned path means success: a copy of length 0 must be written out like any other and
        // not be taken for a missing one.
        QVERIFY(!DataModule1->RestoreAttachmentFile(row("empty.txt", "ID_LIST_ATACH_DOC").toInt(), path("empty.txt"))
                     .isEmpty());
        QCOMPARE(QFileInfo(path("restored-empty.txt")).size(), 0);
    }

    // Failures: nothing stored, the reason said, the command enabled again.
    void uploadFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("said");
        // The %1 is filled with the full path in the test, as the temporary folder isn't known
        // here.
        QTest::newRow("deleted after choosing") << "gone.txt" << "" << "Ошибка прикрепления файла: файл \"%1\" не найден.";
        QTest::newRow("larger than the setting") << "two-mb.bin" << "1"
                                                 << "Ошибка прикрепления файла: размер файла больше допустимого (1 МБ).";
        // An empty message marks the row that must succeed: the file is just over 2 MB, far below
        // the 1 GB that a setting of 5000 is cut to.
        QTest::newRow("setting above 1 GB is 1 GB") << "two-mb.bin" << "5000" << "";
        QTest::newRow("a folder") << "folder" << "" << "Ошибка прикрепления файла: \"%1\" не является файлом.";
    }
    void uploadFailures()
    {
        QFETCH(QString, file);
        QFETCH(QString, limit);
        QFETCH(QString, said);
        exec("DELETE FROM LIST_ATACH_DOCUMENTS");
        // One byte over 2 MB, that is 2097153 bytes, against 1048576 for a limit of 1 MB.
        writeFile(path("two-mb.bin"), QByteArray(2 * 1024 * 1024 + 1, 'x'));
        QDir(dir.path()).mkpath(QStringLiteral("folder"));
        setMaxSizeMb(limit);
        // The command is enabled only on the files tab. On tab 0 it stays off even when idle, and
        // the check after the upload would fail.
        ui()->PageControl_documents->setCurrentIndex(1);
        mw->AttachFileInBackground(path(file), 1, 0, 0);
        // Off even for a file that doesn't exist: the failure is found and said later, not by the
        // call itself.
        QVERIFY(!mw->BarLargeButton_attach->isEnabled());
        waitIdle();
        setMaxSizeMb(QString());
        QVERIFY(mw->BarLargeButton_attach->isEnabled());
        QVERIFY(mw->MainWindowUpload.AttachFilePath.isEmpty());
        if (said.isEmpty()) {
            QVERIFY(script.said.empty());
            QCOMPARE(attachments(), 1);
        } else {
            // Comparing whole lists also proves the message is said exactly once. The size message
            // has no %1, and arg() returns such a text unchanged.
            QCOMPARE(script.texts(TMessageScript::Plain), QStringList{said.arg(path(file))});
            QCOMPARE(attachments(), 0);
        }
    }

    // While a third connection holds the table, the upload waits on its own connection:
    // the main thread keeps querying and its event loop keeps ticking; a card's upload
    // overlaps the page's; a card closed meanwhile is never touched, its row is stored.
    void uploadsWhileLocked()
    {
        exec("DELETE FROM LIST_ATACH_DOCUMENTS");
        writeFile(path("a.txt"), "a");
        writeFile(path("b.txt"), "b");
        writeFile(path("c.txt"), "c");
        // PostgreSQL takes LOCK TABLE only inside a transaction and holds the lock until that
        // ends. SHARE mode lets others read but makes inserts wait, so the uploads stay pending
        // exactly until the COMMIT below.
        ado::Connection locker;
        locker.setSettings(db);
        locker.open();
        testdb::exec(&locker, QStringLiteral("BEGIN"));
        testdb::exec(&locker, QStringLiteral("LOCK TABLE LIST_ATACH_DOCUMENTS IN SHARE MODE"));

        // Declared before the cards so that the counters outlive them.
        int cardDone = 0, closedDone = 0;
        mw->AttachFileInBackground(path("a.txt"), 1, 0, 0);
        CardWindow card;
        card.completions = &cardDone;
        card.attach(path("b.txt"), 2, 0);
        auto* closed = new CardWindow;
        closed->completions = &closedDone;
        closed->attach(path("c.txt"), 2, 0);
        // The lock guarantees the upload is still waiting at this moment, so the deletion can't
        // come too late to test anything.
        delete closed;   // the user closes the card while its upload waits

        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(10);
        // Twenty rounds of at least 20 ms make 400 ms or more, in which a 10 ms timer could fire
        // about 40 times; more than 10 leaves room for a slow machine. Each query uses the
        // program's own connection and would hang here if an upload were waiting on that same
        // connection.
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(20);
            QCOMPARE(testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT count(*) FROM COMPANY")).toInt(), 2);
        }
        QVERIFY(ticks > 10);
        // The page, the open card and the deleted card: closing a card doesn't end its worker.
        QCOMPARE(TProcess::RunningCount(), 3);
        QVERIFY(mw->MainWindowUpload.Running());
        QVERIFY(!mw->BarLargeButton_attach->isEnabled());
        testdb::exec(&locker, QStringLiteral("COMMIT"));
        waitIdle();
        // Tried repeatedly because the completion arrives through the event loop and may come
        // after the worker has ended.
        QTRY_COMPARE(cardDone, 1);
        // A zero proves nothing if it is read too early, so a completion wrongly sent to the
        // deleted card gets time to show up first.
        QTest::qWait(50);
        QCOMPARE(closedDone, 0);
        QCOMPARE(attachments(), 3);
        // The files b.txt and c.txt, so the row of the closed card is among them.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_ATACH_DOCUMENTS WHERE ID_COMPANY = 2").toInt(), 2);
        QVERIFY(script.said.empty());
    }

    // Both counterparty cards attach through their ICompanyDiscript: counterparty and
    // document, the others 0; a card freed while its upload waits is never touched.
    void counterpartyCardUploads()
    {
        exec("DELETE FROM LIST_ATACH_DOCUMENTS");
        writeFile(path("legal.txt"), "legal");
        writeFile(path("private.txt"), "private");
        auto* legal = new Tfrm_Company_discript(nullptr);
        ICompanyDiscript* legalCard = legal;
        QVERIFY(legalCard->GetOpenDialog());
        legalCard->SetAttachEnabled(false);
        legalCard->AttachFile(path("legal.txt"), 1, 79);
        QVERIFY(legal->CardUpload.Running());
        // A card has an upload of its own, which the main window's Running() knows nothing about,
        // so this one is asked directly.
        QTRY_VERIFY_WITH_TIMEOUT(!legal->CardUpload.Running(), 20000);

        ado::Connection locker;
        locker.setSettings(db);
        locker.open();
        testdb::exec(&locker, QStringLiteral("BEGIN"));
        testdb::exec(&locker, QStringLiteral("LOCK TABLE LIST_ATACH_DOCUMENTS IN SHARE MODE"));
        auto* privateCard = new Tfrm_Company_discript_fiz(nullptr);
        static_cast<ICompanyDiscript*>(privateCard)->AttachFile(path("private.txt"), 2, 80);
        // Both cards are freed while the table is still locked, so the second row can only be
        // written after its card is gone.
        delete privateCard;
        delete legal;
        testdb::exec(&locker, QStringLiteral("COMMIT"));
        // The card's own upload object can't be asked any more, so the count of workers tells when
        // the row is written.
        QTRY_COMPARE_WITH_TIMEOUT(TProcess::RunningCount(), 0, 20000);
        QTest::qWait(50);
        // In SQL a single NULL turns the whole concatenation into NULL, and string_agg leaves such
        // a row out. The comparison thus also proves that the unused links are 0 and not NULL,
        // which toInt() in uploadRows can't tell apart.
        QCOMPARE(scalar("SELECT string_agg(FILE_NAME_ATACH || ':' || ID_COMPANY || ':' || ID_DOC || ':' || ID_CONTACT || ':' "
                        "|| ID_LIST_PROJECT_COMPANY || ':' || ID_INFO_BASE || ':' || ID_DEAL, ',' ORDER BY FILE_NAME_ATACH) "
                        "FROM LIST_ATACH_DOCUMENTS").toString(),
                 QStringLiteral("legal.txt:1:79:0:0:0:0,private.txt:2:80:0:0:0:0"));
        QVERIFY(script.said.empty());
    }

    // A card closed before its upload failed: the failure is still said, nothing else.
    void closedCardFailure()
    {
        int done = 0;
        auto* closed = new CardWindow;
        closed->completions = &done;
        closed->attach(path("never-there.txt"), 2, 0);
        delete closed;
        // The card is gone, so the message must come from the upload itself. Waiting for it also
        // shows that the failure has been handled before the counter is checked.
        QTRY_COMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain)[0].startsWith(QStringLiteral("Ошибка прикрепления файла: ")));
        QTest::qWait(20);
        QCOMPARE(done, 0);
    }

    // "Прикрепить" stays off across tab switches while an upload runs.
    void attachCommandAcrossTabs()
    {
        // The lock keeps the upload running for as long as the tabs are switched; without it a
        // file of one byte could be stored before the first check.
        ado::Connection locker;
        locker.setSettings(db);
        locker.open();
        testdb::exec(&locker, QStringLiteral("BEGIN"));
        testdb::exec(&locker, QStringLiteral("LOCK TABLE LIST_ATACH_DOCUMENTS IN SHARE MODE"));
        writeFile(path("tabs.txt"), "t");
        ui()->PageControl_documents->setCurrentIndex(1);
        mw->AttachFileInBackground(path("tabs.txt"), 1, 0, 0);
        ui()->PageControl_documents->setCurrentIndex(0);
        QVERIFY(!mw->BarLargeButton_attach->isEnabled());
        ui()->PageControl_documents->setCurrentIndex(1);
        QVERIFY(!mw->BarLargeButton_attach->isEnabled());
        QVERIFY(!mw->dxBarButtonLibraryAttach->isEnabled());
        testdb::exec(&locker, QStringLiteral("COMMIT"));
        waitIdle();
        QVERIFY(mw->BarLargeButton_attach->isEnabled());
        ui()->PageControl_documents->setCurrentIndex(0);
        // The command depends on two things: on tab 0 it is off although no upload runs any more.
        QVERIFY(!mw->BarLargeButton_attach->isEnabled());
    }

    // --- the documents list ---

    void documentFilters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<int>>("listed");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("all") << 0 << QList<int>{401, 402, 403, 404} << QList<int>{1, 2, 3};
        // 402 is left out because its state 2 is the final one; 403 has no state and still counts
        // as open.
        QTest::newRow("open") << 1 << QList<int>{401, 403, 404} << QList<int>{1, 3};
        // 403 is marked by user 11, and 404 names user 10 but its mark is off, so only 402 fulfils
        // both halves of the condition.
        QTest::newRow("marked by me") << 2 << QList<int>{402} << QList<int>{2};
        QTest::newRow("mine") << 3 << QList<int>{401, 404} << QList<int>{1};
    }
    void documentFilters()
    {
        QFETCH(int, filter);
        QFETCH(QList<int>, listed);
        QFETCH(QList<int>, lines);
        // Lines are removed before the documents they belong to, and every data row starts from
        // the same six documents.
        exec("DELETE FROM LIST_TOVAR_DOC; DELETE FROM LIST_DOCUMENTS");
        // 404: the finish day at 18:00; 405: the day after; 406: in the recycle bin
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, ID_PRIZNZK_DOC, DATA_DOC, ID_MANAGER_EXE, "
             "MARKER_ON, ID_MANAGER_MARKER, TRASH) VALUES "
             "(401, 1, 3, 1, '2026-03-05', 10, NULL, NULL, 0), (402, 1, 3, 2, '2026-03-06', 11, 1, 10, NULL), "
             "(403, 2, 3, NULL, '2026-03-07', 11, 1, 11, 0), (404, 1, 3, 1, '2026-03-10 18:00', 10, 0, 10, 0), "
             "(405, 1, 3, 1, '2026-03-11', 10, 0, NULL, 0), (406, 1, 3, 1, '2026-03-08', 10, 0, NULL, 1)");
        exec("INSERT INTO LIST_TOVAR_DOC (ID_TOVAR_DOC, ID_DOC, TOVAR_DOC, KOL_VO, PRICE, SUMMA) VALUES "
             "(1, 401, 'Болт', 2, 5, 10), (2, 402, 'Гайка', 1, 3, 3), (3, 403, 'Шайба', 4, 1, 4), "
             "(4, 405, 'После периода', 1, 1, 1), (5, 406, 'В корзине', 1, 1, 1)");
        ui()->DateEdit_doc1->setDate(QDate(2026, 3, 1));
        ui()->DateEdit_doc2->setDate(QDate(2026, 3, 10));
        mw->ApplyDocumentListFilter(filter);
        QCOMPARE(keys(mw->ADOQuery_LIST_DOCUMENTS, QStringLiteral("ID_DOC")), listed);
        QCOMPARE(keys(mw->ADOQuery_tovar_to_docs, QStringLiteral("ID_TOVAR_DOC")), lines);
        QVERIFY(script.texts().filter(QStringLiteral("не отмечен статус")).isEmpty());
        // The filter would otherwise stay set, and later slots that call Button_list_docsClick
        // expect every document of the period.
        mw->ApplyDocumentListFilter(0);
    }

    // The goods grid shows the lines of the focused document; a missing final state is
    // said after every run.
    void goodsLinesAndFinalState()
    {
        ui()->DateEdit_doc1->setDate(QDate(2026, 3, 1));
        ui()->DateEdit_doc2->setDate(QDate(2026, 3, 10));
        mw->Button_list_docsClick();
        QVERIFY(mw->ADOQuery_LIST_DOCUMENTS->locate(QStringLiteral("ID_DOC"), 403));
        grid::TableView* lines = mw->findChild<grid::TableView*>(QStringLiteral("Grid_DOCSDBTableView1"));
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->value(lines->recordOfRow(0), lines->columnByName(QStringLiteral("Grid_DOCSDBTableView1TOVAR_DOC"))).toString(),
                 QStringLiteral("Шайба"));
        exec("UPDATE PRIZNAK_DOCUMENTS SET FINAL = NULL");
        mw->Button_list_docsClick();
        // Put back before the checks, so a failed one doesn't leave the later slots without a
        // final state.
        exec("UPDATE PRIZNAK_DOCUMENTS SET FINAL = 'True' WHERE ID_PRIZNAK_DOCUMENT = 2");
        // 0 stands for "no state is marked final".
        QCOMPARE(DataModule1->FinalDocumentStateId, 0);
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        QVERIFY(script.texts(TMessageScript::Info)[0].startsWith(
            QStringLiteral("ВНИМАНИЕ в справочнике [Статусы документа] не отмечен статус,  являющийся")));
        // The data module keeps the value found by the last run, so one more run has to bring the
        // 2 back for the slots that follow.
        mw->Button_list_docsClick();
        QCOMPARE(DataModule1->FinalDocumentStateId, 2);
    }

    // The tick is stored at once; a state asks, "yes" stores, "no" puts the stored one back.
    void documentCellEdits()
    {
        mw->Button_list_docsClick();
        ado::Query* list = mw->ADOQuery_LIST_DOCUMENTS;
        QVERIFY(list->locate(QStringLiteral("ID_DOC"), 401));
        grid::BandedTableView* view = mw->GridDBBandedTableView_DOCS;
        QAbstractItemModel* model = view->tableWidget()->model();
        // The view may show records in another order than the list holds them, so the record
        // number is translated to a row.
        const int row = view->rowOfRecord(list->recNo());
        // A model column is the position of the named column in the view's own list, so the test
        // survives columns being moved.
        const auto cell = [&](const char* name) {
            return model->index(row, int(view->columns().indexOf(view->columnByName(QLatin1String(name)))));
        };
        QVERIFY(model->setData(cell("GridDBBandedTableView_DOCSColumn1"), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(scalar("SELECT ID_CH FROM LIST_DOCUMENTS WHERE ID_DOC = 401").toString(), QStringLiteral("True"));
        script.answers.push_back(false);
        model->setData(cell("GridDBBandedTableView_DOCSID_PRIZNZK_DOC"), 2, Qt::EditRole);
        QCOMPARE(scalar("SELECT ID_PRIZNZK_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = 401").toInt(), 1);
        // The row in the list must be put back along with the stored one, or the grid would go on
        // showing the refused state.
        QCOMPARE(list->fieldByName(QStringLiteral("ID_PRIZNZK_DOC")).asInteger(), 1);
        script.answers.push_back(true);
        model->setData(cell("GridDBBandedTableView_DOCSID_PRIZNZK_DOC"), 2, Qt::EditRole);
        QCOMPARE(scalar("SELECT ID_PRIZNZK_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = 401").toInt(), 2);
        QCOMPARE(list->fieldByName(QStringLiteral("ID_DOC")).asInteger(), 401);   // reloaded on the same row
        // One question for each change of state; the tick asked nothing.
        QCOMPARE(script.texts(TMessageScript::Question).size(), 2);
        // Document 401 goes back to its first state because later slots use it again.
        exec("UPDATE LIST_DOCUMENTS SET ID_PRIZNZK_DOC = 1, ID_CH = NULL WHERE ID_DOC = 401");
    }

    // "Печать" prints the focused document with the card never shown.
    void printOnly()
    {
        // the real card, printed through the printing link that records what it prints
        documents::InstallDocumentWindows();
        // Records the card if it is ever shown, which is what the empty records() below relies on.
        testwin::watch(QStringLiteral("Tfrm_InsertDoc"));
        QStringList printed;
        documents::DocumentCardLinks().PrintDocument = [&](Tfrm_InsertDoc& c) {
            printed << QStringLiteral("%1/%2/%3").arg(c.DocTypeId).arg(c.IsNew).arg(c.isVisible());
        };
        mw->Button_list_docsClick();
        QVERIFY(mw->ADOQuery_LIST_DOCUMENTS->locate(QStringLiteral("ID_DOC"), 401));
        mw->BarLargeButton_print_doc->trigger();
        // The function captures the local list by reference, so it must not stay installed after
        // this slot returns.
        documents::DocumentCardLinks().PrintDocument = nullptr;
        // printed once, the row's type, an existing document, never shown
        QCOMPARE(printed, QStringList{QStringLiteral("3/0/0")});
        QVERIFY(testwin::records().isEmpty());
        // The global pointer must not be left pointing at the card once the print is done.
        QVERIFY(frm_InsertDoc == nullptr);
    }

    // --- the attached files list ---

    void attachedFilesList()
    {
        exec("DELETE FROM LIST_ATACH_DOCUMENTS");
        // 501 own, 502 another's on a readable counterparty, 503 trashed, 504 TRASH NULL,
        // 505 the user's own on counterparty 2, 506 another's on counterparty 2, 507 outside the period
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, ID_MANAGER_CREATOR, DATA_ATACH_DOC, TRASH, "
             "DIR_DOC, FILE_NAME_ATACH, DOC_STREAM) VALUES "
             "(501, 1, 10, '2026-03-10 18:00', 0, '/x/a.txt', 'a.txt', 'abc'), (502, 1, 11, '2026-03-09', 0, NULL, NULL, NULL), "
             "(503, 1, 10, '2026-03-09', 1, NULL, NULL, NULL), (504, 1, 10, '2026-03-09', NULL, NULL, NULL, NULL), "
             "(505, 2, 10, '2026-03-09', 0, NULL, NULL, NULL), (506, 2, 11, '2026-03-09', 0, NULL, NULL, NULL), "
             "(507, 1, 10, '2026-03-11', 0, NULL, NULL, NULL)");
        // counterparties: only the user's own may be read
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False', ONLY_USER_READ = 'True' WHERE ID_MODULE = 1");
        // The read filters are worked out from the settings table and kept, so they have to be
        // loaded again after every change to it, here and after the rights are put back.
        DataModule1->LoadReadFilters(10, frm_ConectWindow->CurrentGroupId);
        ui()->DateEdit_attach_file1->setDate(QDate(2026, 3, 1));
        ui()->DateEdit_attach_file2->setDate(QDate(2026, 3, 10));
        mw->Button_list_attach_fileClick();
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True', ONLY_USER_READ = NULL WHERE ID_MODULE = 1");
        DataModule1->LoadReadFilters(10, frm_ConectWindow->CurrentGroupId);
        // Counterparty 1 belongs to user 10, which lets 502 through although another user attached
        // it. Counterparty 2 doesn't, so 506 is hidden while 505 stays because user 10 attached
        // it. 501 at 18:00 shows that the last day counts to its end, and 504 that a NULL in TRASH
        // means not trashed.
        QCOMPARE(keys(mw->ADOQuery_LIST_ATTACH_DOC, QStringLiteral("ID_LIST_ATACH_DOC")),
                 (QList<int>{501, 502, 504, 505}));

        // the path changes, the stored copy and the name stay
        ado::Query* list = mw->ADOQuery_LIST_ATTACH_DOC;
        QVERIFY(list->locate(QStringLiteral("ID_LIST_ATACH_DOC"), 501));
        script.files.push_back(QStringLiteral("/y/other.txt"));
        mw->GridDBBandedTableView_attach_docDIR_DOCPropertiesButtonClick();
        // The bytes are turned into text so that path, name and copy can be compared in a single
        // string; only the path may differ from the inserted row.
        QCOMPARE(scalar("SELECT DIR_DOC || '|' || FILE_NAME_ATACH || '|' || encode(DOC_STREAM, 'escape') "
                        "FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 501").toString(),
                 QStringLiteral("/y/other.txt|a.txt|abc"));
        // the folder of a path that is gone, and a row with no stored copy
        mw->dxBarButtonShowAttachFolderClick();
        QCOMPARE(script.texts(TMessageScript::Info).last(), QStringLiteral("/y/ Директория не существует либо не доступна."));
        QVERIFY(list->locate(QStringLiteral("ID_LIST_ATACH_DOC"), 502));
        script.files.push_back(path("nothing.bin"));
        mw->dxBarButtonRestoreAttachClick();
        QVERIFY(script.texts(TMessageScript::Info).last().startsWith(
            QStringLiteral("Ошибка востановления файла из базы данных: ")));
        // The restore must find out that there is no copy before it creates the file, or an empty
        // one would be left behind.
        QVERIFY(!QFile::exists(path("nothing.bin")));
    }

    // Without the edit right the path, the status and the trash are refused; with it
    // the file goes to the recycle bin and leaves the list.
    void attachedFileRights()
    {
        ado::Query* list = mw->ADOQuery_LIST_ATTACH_DOC;
        // User 10 may now edit only the files he attached himself. Nothing is loaded again
        // afterwards, unlike with the read filters, so the commands must look the right up when
        // they run.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', CREATOR_EDIT = 'True' WHERE ID_MODULE = 12");
        QVERIFY(list->locate(QStringLiteral("ID_LIST_ATACH_DOC"), 502));   // another user's
        script.answers.push_back(true);
        mw->BarButton_trash4_1Click();
        QCOMPARE(script.texts(TMessageScript::Info).last(),
                 QStringLiteral("У Вас недостаточно прав на редактирование данной позиции."));
        QCOMPARE(scalar("SELECT isnull(TRASH,0) FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 502").toInt(), 0);
        script.files.push_back(QStringLiteral("/z/z.txt"));
        mw->GridDBBandedTableView_attach_docDIR_DOCPropertiesButtonClick();
        // The path was NULL from the start and reads back as an empty string, so the chosen
        // /z/z.txt was not stored.
        QCOMPARE(scalar("SELECT DIR_DOC FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 502").toString(), QString());
        QVERIFY(list->locate(QStringLiteral("ID_LIST_ATACH_DOC"), 505));   // the user's own
        script.answers.push_back(true);
        mw->BarButton_trash4_1Click();
        QCOMPARE(scalar("SELECT TRASH FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 505").toInt(), 1);
        // Checked without running the list again, so the command itself must have taken the row
        // out.
        QVERIFY(!keys(list, QStringLiteral("ID_LIST_ATACH_DOC")).contains(505));
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'True' WHERE ID_MODULE = 12");
    }

    // "Контрагент" asks the read right: a user who may only read opens the card.
    void readOnlyUserOpensCounterparty()
    {
        // the real card, read while it is up and closed unused
        counterparties::InstallCompanyCards();
        int shownCompany = 0;
        // The card's data is read inside the callback because the card is only sure to exist while
        // it is up. QVERIFY in here leaves just the callback.
        testwin::watch(QStringLiteral("Tfrm_Company_discript"), [&](QDialog* w) {
            auto* card = qobject_cast<Tfrm_Company_discript*>(w);
            QVERIFY(card);
            shownCompany = card->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
        });
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False' WHERE ID_MODULE = 1");
        ui()->PageControl_documents->setCurrentIndex(0);
        mw->Button_list_docsClick();
        QVERIFY(mw->ADOQuery_LIST_DOCUMENTS->locate(QStringLiteral("ID_DOC"), 403));
        mw->dxBarButtonDocsCompany->trigger();
        // Restored before the checks, so a failed one doesn't take the edit right from later
        // slots.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'True' WHERE ID_MODULE = 1");
        QCOMPARE(testwin::records().size(), 1);
        QVERIFY(testwin::records()[0].shown);
        QCOMPARE(shownCompany, 2);   // the document's counterparty
        QVERIFY(script.texts(TMessageScript::Info).filter(QStringLiteral("недостаточно прав")).isEmpty());
        // an empty list says so
        ui()->PageControl_documents->setCurrentIndex(1);
        // A closed list stands for an empty one, and the command must answer with a message and
        // not open a card.
        mw->ADOQuery_LIST_ATTACH_DOC->close();
        mw->dxBarButtonDocsCompany->trigger();
        QCOMPARE(script.texts(TMessageScript::Plain).last(), QStringLiteral("Список пуст, или позиция не выбрана."));
        ui()->PageControl_documents->setCurrentIndex(0);
    }

    // --- the library ---

    void librarySections()
    {
        exec("DELETE FROM LIST_ATACH_DOCUMENTS WHERE ID_INFO_BASE <> 0; DELETE FROM LIST_INFO_BASE");
        ui()->suiPageControl1->setCurrentWidget(ui()->cxTabSheetLibrary);
        // Closed so that showing the tab has to open it again; otherwise the tree could still hold
        // the sections deleted a moment ago.
        mw->ADOQuery_info_base->close();
        mw->cxTabSheetLibraryShow();
        QCOMPARE(mw->cxDBTreeList1->nodeCount(), 0);
        // Reads the parent from the database for whichever node is focused. This works because a
        // new section gets the focus as soon as it is made.
        const auto parentOfFocused = [&] {
            return scalar(QStringLiteral("SELECT ID_RAZDEL_INFO_BASE FROM LIST_INFO_BASE WHERE ID_INFO_BASE = %1")
                              .arg(mw->cxDBTreeList1->focusedKey().toInt()));
        };
        mw->dxBarButtonNewSection->trigger();            // on an empty library: top level
        const int top = mw->cxDBTreeList1->focusedKey().toInt();
        // A parent of -1 marks a section of the top level.
        QCOMPARE(parentOfFocused().toInt(), -1);
        mw->dxBarButtonNewSubSection->trigger();         // under it
        const int child = mw->cxDBTreeList1->focusedKey().toInt();
        QCOMPARE(parentOfFocused().toInt(), top);
        mw->dxBarButtonNewSection->trigger();            // beside the child: a sibling
        QCOMPARE(parentOfFocused().toInt(), top);
        QCOMPARE(mw->cxDBTreeList1->nodeCount(), 3);
        QCOMPARE(mw->cxDBTreeList1->childKeysOf(top).size(), 2);
        QCOMPARE(mw->cxDBTreeList1->footer()->text(), QStringLiteral("3"));

        // a section with subsections (or files) stays
        QVERIFY(mw->cxDBTreeList1->focusKey(top));
        // The question is answered "yes", so the refusal comes from the subsections and not from
        // the user.
        script.answers.push_back(true);
        mw->dxBarButtonDeleteSection->trigger();
        QVERIFY(script.texts(TMessageScript::Info).last().startsWith(QStringLiteral("Раздел не удален")));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_INFO_BASE").toInt(), 3);
        QVERIFY(mw->cxDBTreeList1->focusKey(child));
        script.answers.push_back(true);
        mw->dxBarButtonDeleteSection->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_INFO_BASE").toInt(), 2);
        // The top section and its second child remain, and the next slot works with these two.
        QCOMPARE(mw->cxDBTreeList1->nodeCount(), 2);
    }

    // A changed text asks before another section is focused; "no" loses it, "yes" stores it.
    void libraryText()
    {
        const QList<QVariant> keysOfTop = mw->cxDBTreeList1->childKeysOf(mw->cxDBTreeList1->parentKeyOf(
            mw->cxDBTreeList1->focusedKey()));
        const QVariant first = mw->cxDBTreeList1->focusedKey();
        // Relies on the focus left by librarySections: it must be on the remaining subsection,
        // whose parent is the only other section.
        const QVariant second = mw->cxDBTreeList1->parentKeyOf(first);
        QTextEdit* editor = ui()->RichEdit_info_base;
        editor->setPlainText(QStringLiteral("Потерянный текст"));
        QVERIFY(mw->dxBarButtonSaveText->isEnabled());
        script.answers.push_back(false);
        QVERIFY(mw->cxDBTreeList1->focusKey(second));
        QCOMPARE(script.texts(TMessageScript::Question).last(), QStringLiteral("Сохранить изменения в тексте раздела?"));
        // Still NULL, since no text was ever stored for this section and the refused one must not
        // be.
        QVERIFY(scalar(QStringLiteral("SELECT TEXT_INFO_BASE FROM LIST_INFO_BASE WHERE ID_INFO_BASE = %1")
                           .arg(first.toInt())).isNull());
        editor->setPlainText(QStringLiteral("Сохраненный текст"));
        script.answers.push_back(true);
        QVERIFY(mw->cxDBTreeList1->focusKey(first));
        // The text belongs to the section being left, so it has to be stored under second although
        // the focus has already moved to first.
        QVERIFY(scalar(QStringLiteral("SELECT TEXT_INFO_BASE FROM LIST_INFO_BASE WHERE ID_INFO_BASE = %1")
                           .arg(second.toInt())).toString().contains(QStringLiteral("Сохраненный текст")));
        QVERIFY(mw->cxDBTreeList1->focusKey(second));
        QVERIFY(editor->toPlainText().contains(QStringLiteral("Сохраненный текст")));
        // Loading a stored text into the editor must not count as a change, or every move between
        // sections would ask.
        QVERIFY(!mw->dxBarButtonSaveText->isEnabled());
        // the size box: 8 .. 30, 10 at start; 14 sets the text's size; a text that is no number is ignored
        QComboBox* size = mw->cxBarEditItemFontSize;
        // Each whole size from 8 to 30 gives 30 - 8 + 1 = 23 entries, so the last index is 22.
        QCOMPARE(size->count(), 23);
        QCOMPARE(size->itemText(0), QStringLiteral("8"));
        QCOMPARE(size->itemText(22), QStringLiteral("30"));
        mw->SetLibraryFontSize(QStringLiteral("14"));
        QTextCursor c(editor->document());
        // charFormat() describes the character before the cursor, so the cursor is moved past the
        // first one.
        c.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(c.charFormat().fontPointSize(), 14.0);
        mw->SetLibraryFontSize(QStringLiteral("большой"));
        QCOMPARE(c.charFormat().fontPointSize(), 14.0);
        // Gives up the open edit of the text row, so the next slot doesn't begin with one pending.
        mw->ADOQuery_text_info_base->cancel();
        Q_UNUSED(keysOfTop);
    }

    // Section files: attached through the worker, opened only when they are documents,
    // deleted to the recycle bin and gone from the section's list.
    void libraryFiles()
    {
        writeFile(path("script.sh"), "#!/bin/sh\necho hi\n");
        // The owner's execute bit makes it a real script, the sort of file that must be refused.
        QFile::setPermissions(path("script.sh"), QFile::permissions(path("script.sh")) | QFileDevice::ExeOwner);
        script.files.push_back(path("script.sh"));
        mw->dxBarButtonLibraryAttach->trigger();
        waitIdle();
        QCOMPARE(mw->ADOQuery_SELECT_ATCH_DOC_INFO_BASE->recordCount(), 1);
        testenv::UrlCatcher catcher;
        // Takes over file addresses for the time of the trigger, so nothing is launched and an
        // attempt would be recorded. It is removed right after because the catcher is a local
        // object.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        mw->dxBarButtonLibraryOpen->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(catcher.opened.isEmpty());
        QVERIFY(script.texts(TMessageScript::Info).last().contains(QStringLiteral("не открыт")));
        script.answers.push_back(true);
        mw->dxBarButtonLibraryDeleteFile->trigger();
        QCOMPARE(mw->ADOQuery_SELECT_ATCH_DOC_INFO_BASE->recordCount(), 0);
        // The row is still in the table with TRASH at 1: deleting only hides the file from the
        // section.
        QCOMPARE(scalar(QStringLiteral("SELECT TRASH FROM LIST_ATACH_DOCUMENTS WHERE DIR_DOC = '%1'").arg(path("script.sh")))
                     .toInt(),
                 1);
    }

    // The three pages grabbed for a look.
    void grabs()
    {
        // The pictures are meant for a person to look at, so the slot is skipped unless a target
        // folder is given.
        const QString out = qEnvironmentVariable("TAVRIN_GRAB_DIR");
        if (out.isEmpty())
            QSKIP("TAVRIN_GRAB_DIR not set");
        ui()->suiPageControl1->setCurrentWidget(ui()->cxTabSheetDocs);
        ui()->PageControl_documents->setCurrentIndex(0);
        mw->Button_list_docsClick();
        mw->ADOQuery_LIST_DOCUMENTS->locate(QStringLiteral("ID_DOC"), 401);
        // Gives the window time to lay out and paint the new content before it is grabbed.
        QTest::qWait(50);
        QVERIFY(mw->grab().save(out + QStringLiteral("/documents.png")));
        ui()->PageControl_documents->setCurrentIndex(1);
        mw->Button_list_attach_fileClick();
        QTest::qWait(50);
        QVERIFY(mw->grab().save(out + QStringLiteral("/attachments.png")));
        ui()->suiPageControl1->setCurrentWidget(ui()->cxTabSheetLibrary);
        // Numbered names tell the sections apart in the picture, and the insert that follows gives
        // each top section one more child.
        exec("UPDATE LIST_INFO_BASE SET TEMA_NAME = 'Раздел ' || ID_INFO_BASE");
        exec("INSERT INTO LIST_INFO_BASE (ID_RAZDEL_INFO_BASE, TEMA_NAME) SELECT ID_INFO_BASE, 'Подраздел' "
             "FROM LIST_INFO_BASE WHERE ID_RAZDEL_INFO_BASE = -1");
        // The rows were changed past the window, so the tree shows them only after it is loaded
        // again.
        mw->dxBarButtonRefreshSections->trigger();
        QTest::qWait(50);
        QVERIFY(mw->grab().save(out + QStringLiteral("/library.png")));
    }
};

QTEST_MAIN(TestDocumentsPage)
#include "tst_documentspage.moc"
