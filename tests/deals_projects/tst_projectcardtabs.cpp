// The project card's money, paperwork, correspondence and files: the commission and its
// payment to the responsible user, the payments page, the documents page with their
// lines, the read mark and answers of the messages, the files' upload and write-back,
// and the print-out; on the real main window logged in against a real PostgreSQL as
// the program's restricted login, offscreen.
#include "AdminWindows.h"
#include "CoreFixtures.h"
#include "FinanceHooks.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProjectCardHooks.h"
#include "ReportFixtures.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ReportHooks.h"
#include "TestEnv.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "Tfrm_Project.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "report/Export.h"
#include "report/PreparedReport.h"
#include "report/PreviewWidget.h"
#include "report/Report.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Used both to create the account in initTestCase and to log in with it, so the two must stay the
// same. Its non-ASCII letters go through the whole login.
const QString Password = QStringLiteral("Пароль-1");

// the main window with the document card's calls written down instead of made
class TabsTestWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // The fields stand in the parameter order of OpenDocumentCard. Both the recorded and the
    // expected calls are filled by position, so reordering them would still compile, int for int
    // and bool for bool, and quietly compare the wrong values.
    struct DocCall {
        int company;
        // Compared by address only, to show that the card passed its own document list. The
        // pointer owns nothing and means nothing once the card is destroyed.
        ado::DataSet* list;
        bool isNew;
        bool printOnly;
        int project;
        int deal;
    };
    // Kept in the order the calls came in, which documentCalls compares entry by entry. init()
    // empties it, because one main window serves every test.
    std::vector<DocCall> docCalls;
    // The base class is deliberately not called: no document window opens, and the arguments alone
    // are what a test looks at afterwards.
    void OpenDocumentCard(int CompanyId, ado::DataSet* List, bool IsNew, bool PrintOnly, int ProjectId, int DealId) override
    {
        docCalls.push_back({CompanyId, List, IsNew, PrintOnly, ProjectId, DealId});
    }
};

// Gives lower-case hex, the same form as PostgreSQL's encode(..., 'hex'), so a hash computed by
// the server can be compared with this one as plain text.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace

// Database, login and main window are built once and shared; rows, message script, watchers and
// card are renewed around each test. A test therefore inserts its rows first and calls open()
// afterwards, so that the card finds them when it loads. Changes to DataModule1 are not undone by
// init(), so a test that alters ModuleRights has to put them back itself.
class TestProjectCardTabs : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created in initTestCase and destroyed through testmain::deleteWindows in cleanupTestCase, so
    // no other place may delete it.
    TabsTestWindow* mw = nullptr;
    // Filled once by initTestCase; exec() and scalar() use it to reach the database without going
    // through the card.
    ado::ConnectionSettings db;
    // At most one card exists at a time. It is released in cleanup(), and once more before the
    // main window goes away.
    std::unique_ptr<Tfrm_Project> card;
    // Shared by all tests of the run and removed with this object. Files written by one test are
    // still there in the next, so tests use different file names or truncate what they find.
    QTemporaryDir dir;

    // Runs fixture SQL as the database owner, so the rights of the logged-in user don't limit what
    // a test can set up.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            // Ends the whole run instead of failing one test. A QFAIL here would only return from
            // this helper, and the test would carry on with its rows missing.
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Reads from the database itself, so a check can tell a stored value from one that is only
    // held in the card's datasets.
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // Saves a picture for a person to look at; nothing compares it. The folder comes from
    // TAVRIN_GRAB_DIR, or else lies under the temporary directory, and is created when missing. A
    // picture that can't be saved does fail the test.
    static void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath() + QStringLiteral("/tavrin-grabs"));
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
    }
    // Replaces the current card with a new one for the project. The returned pointer still belongs
    // to the member, so the next open() or cleanup() makes it invalid.
    Tfrm_Project* open(int project)
    {
        // Destroys the old card before the new one is built. Assignment alone would construct the
        // new card while the old one was still alive.
        card.reset();
        card = std::make_unique<Tfrm_Project>(nullptr);
        // Set between construction and show(), so the card already knows its project when it first
        // appears.
        card->ProjectId = project;
        card->resize(1200, 700);
        card->show();
        // Lets the work queued by showing the card run before the test looks at it.
        QCoreApplication::processEvents();
        return card.get();
    }
    // Changes page as a user does, through the navigation button, so whatever the card does on a
    // page change happens too. The page needs a button named NavButton_ plus its own object name.
    void showPage(QWidget* page)
    {
        card->findChild<QPushButton*>(QStringLiteral("NavButton_") + page->objectName())->click();
        QCoreApplication::processEvents();
    }
    // the row of a list focused in its view
    static void focus(grid::TableView* view, ado::Query* list, const QString& key, int value)
    {
        // A key that isn't found marks the test as failed but leaves only this helper; the calling
        // test goes on with the row it had.
        QVERIFY(list->locate(key, value));
        // Dataset and view keep separate positions, so both are moved. The record number is passed
        // on unchanged as the view's record index.
        view->setFocusedRecord(list->recNo());
        QCoreApplication::processEvents();
    }
    // a value given to a cell as the grid gives it: the row in edit, the value, the posting event
    static void typeCell(grid::TableView* view, ado::Query* list, const char* field, const QVariant& value)
    {
        // The row has to be in edit state before the field can take a value.
        list->edit();
        list->fieldByName(QLatin1String(field)).setValue(value);
        // Starts as true, so a view without a handler simply posts the row. A handler that sets it
        // to false keeps the row from being posted here.
        bool post = true;
        if (view->OnEditValuePosting)
            view->OnEditValuePosting(view, view->columnByFieldName(QLatin1String(field)), post);
        if (post)
            list->post();
    }
    // Counts the whole table without a project filter, so a payment written to the wrong project
    // is noticed as well. This works because init() empties the table.
    int payments() { return scalar("SELECT count(*) FROM LIST_MANYS").toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Tests close cards and dialogs all the time. Without this, closing the last visible
        // window would ask the application to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        // Number 10 is the current user throughout: the rows in the tests use it as owner, sender
        // or recipient, and the stored payment is checked for it.
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        // Has to come before the UPDATE below, which changes only rows that already exist: with
        // none for group 7 it would alter nothing and raise no error.
        testmain::addGroupRights(db.database);
        // projects, documents, payments: editable on the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE IN (3, 4, 5)");
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Продажи')");
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Готов', 'True')");
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True', 7)");
        // Counterparty 1 belongs to the logged-in user and 2 to another user, which gives an
        // editable and a foreign project. Number 3 stands for user 11 as a counterparty and is
        // linked to that user only by the tests that need it.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0), (3, 'Вера Козлова, Продажи', 11, 0)");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')");
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT) VALUES (1, 'Выписан'), (2, 'Оплачен')");
        mw = testmain::newWindows<TabsTestWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // Matches the row with FINAL = 'True' inserted above; the two have to be changed together.
        DataModule1->FinalProjectStateId = 2;
        // The Install calls run once, after the login, and init() does not repeat them. Tests
        // later recognise the opened windows by class name through testwin::watch.
        deals_projects::InstallProjectCardWindows();
        reports::InstallReportWindows();
        counterparties::InstallCounterpartyAdminWindows();
        finance::InstallFinanceWindows();
        tasks::InstallMessageWindows();
    }
    void cleanupTestCase()
    {
        // Teardown goes from the dependent to the shared: the card first, then the main window,
        // then the message script, and the data module last.
        card.reset();
        testmain::deleteWindows(mw);
        // The script is a member of this object, so it is detached here rather than left
        // installed.
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Tests compare complete lists of messages, so anything said in an earlier test would
        // break them.
        testcore::beginScriptedTest(script);
        // Some watchers capture local variables of their test by reference (paymentCards,
        // answerAndNew, printOut), so none may still be active when another test opens a window.
        testwin::reset();
        mw->docCalls.clear();
        // Empties the tables that tests write to and cuts the link between users and
        // counterparties. debitCommission relies on that link being absent at first and sets it
        // halfway through.
        exec("DELETE FROM LIST_TOVAR_PROJECT; DELETE FROM LIST_PROJECT_COMPANY; DELETE FROM LIST_MANYS; "
             "DELETE FROM LIST_TOVAR_DOC; DELETE FROM LIST_DOCUMENTS; DELETE FROM LIST_ATACH_DOCUMENTS; "
             "DELETE FROM LIST_NOTEPAD_TXT; UPDATE MANAGERS SET ID_COMPANY = NULL");
        // 100: on the user's counterparty, Вера responsible; 101: another user's counterparty
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
             "ID_PRIZNAK_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, USE_N_PP, NDS_DIRECTION, COM_RATE1, TRASH) VALUES "
             "(100, 1, 1, 1, 11, 10, 'False', false, 10, 0), (101, 2, 1, 1, 11, 11, 'False', false, NULL, 0)");
    }
    // Qt Test calls this after a failed test too, so no card outlives its test and stays open
    // while init() deletes the rows beneath it.
    void cleanup() { card.reset(); }

    // --- the commission ---

    // (S_PR r1 + SS_PR r2 + MARGIN r3) / 100, exactly, in its shortest text
    void commission_data()
    {
        QTest::addColumn<QStringList>("values");   // S_PR, SS_PR, MARGIN, rate 1, rate 2, rate 3
        QTest::addColumn<QString>("sum");
        // (1000 × 10 + 600 × 0 + 400 × 5) / 100 = 12000 / 100 = 120, written without decimals.
        QTest::newRow("1000/600/400 at 10/0/5") << QStringList{"1000.00", "600.00", "400.00", "10", "0", "5"} << "120";
        // (0.10 + 0.20 + 0.30) / 100 is exactly 0.006. In double arithmetic the three tenths add
        // up to 0.6000000000000001, so a sum taken that way could show the stray digits.
        QTest::newRow("tenths that floating point misses") << QStringList{"0.10", "0.20", "0.30", "1", "1", "1"}
                                                           << "0.006";
        // The space is dropped and the comma read as the decimal point: 1234.50 × 2.5 / 100 =
        // 30.8625. All four decimals have to survive.
        QTest::newRow("a comma and digit groups") << QStringList{"1 234,50", "0", "0", "2,5", "0", "0"} << "30.8625";
        // Each product has one unusable factor: an empty amount, a word as amount, and 100 with an
        // empty rate. All three come to 0, so the text is "0" and not empty.
        QTest::newRow("empty and words count as 0") << QStringList{"", "abc", "100", "10", "10", ""} << "0";
        // Only the margin has a rate here: -50 × 10 / 100 = -5. A loss lowers the commission below
        // zero and is not cut off at 0.
        QTest::newRow("negative income") << QStringList{"100", "150", "-50", "0", "0", "10"} << "-5";
    }
    void commission()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, sum);
        open(100);
        Ui::Tfrm_Project& u = *card->ui;
        // Same order as the "values" column of the data rows: three amounts, then their three
        // rates. The loop below pairs them by index.
        const QList<QLineEdit*> edits{u.DBEdit_S_PR, u.DBEdit_SS_PR, u.DBEdit_MARGIN,
                                      u.DBEdit_COM_RATE1, u.DBEdit_COM_RATE2, u.DBEdit_COM_RATE3};
        // setText() emits textChanged but not textEdited, so the sum has to follow changes made by
        // code too. Only the result after the last field is compared; those in between mix new
        // values with the ones loaded at open.
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(values[i]);
        QCOMPARE(u.DBEdit_COMMISSION->text(), sum);
    }

    // at open: the stored rates ("0" for none) on the goods totals, as the projects list has it
    void commissionAtOpen()
    {
        // Rate 2 stays NULL, as init() left it, to show how a missing rate is displayed. The goods
        // line gives a result with more than two decimals: 3 × 333.33 at 10 % is already 99.999,
        // so rounding to kopecks on one side only would show.
        exec("UPDATE LIST_PROJECT_COMPANY SET COM_RATE1 = 10, COM_RATE3 = 2.5 WHERE ID_LIST_PROJECT_COMPANY = 100");
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID, ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, "
             "SS_PRICE_TOVAR, DISCOUNT) VALUES (1, 100, 'Монтаж', 3, 333.33, 111.11, 0)");
        open(100);
        QCOMPARE(card->ui->DBEdit_COM_RATE2->text(), QStringLiteral("0"));
        // The database function supplies the expected value, so card and server can't drift apart
        // unnoticed. The short form drops trailing zeros, which the column's scale would otherwise
        // add to the text.
        const QString server = ado::Decimal::fromVariant(scalar("SELECT dbo.GET_SUM_COMMISSION_PROJECT(100)")).toShortString();
        // Without this, two zeros would count as agreement and the comparison below would prove
        // nothing.
        QVERIFY(server != QLatin1String("0"));
        QCOMPARE(card->ui->DBEdit_COMMISSION->text(), server);
    }

    // the responsible user is no counterparty yet: the dialog for that user, no payment;
    // once the user is one, one expense of the project by the current user
    void debitCommission()
    {
        open(100);
        card->ui->DBEdit_S_PR->setText(QStringLiteral("1200"));   // 10 % of it
        QCOMPARE(card->ui->DBEdit_COMMISSION->text(), QStringLiteral("120"));
        // Registered before the click, because the dialog opens and closes inside it.
        testwin::watch(QStringLiteral("Tfrm_InsertManagerAsCompany"));
        // The single "yes" is for the confirmation question. It is given anew before the second
        // click.
        script.answers = {true};
        card->cxButtonDebitCommission->click();
        const QList<testwin::Record> dialog = testwin::recordsOf(QStringLiteral("Tfrm_InsertManagerAsCompany"));
        QCOMPARE(dialog.size(), 1);
        QCOMPARE(dialog[0].fields.value("ManagerId").toInt(), 11);
        // The proposed name is the user's name and the group's name joined by a comma:
        // MANAGER_NAME of user 11 and DISCRIPT_GROUP1 of group 7, both from initTestCase.
        QCOMPARE(dialog[0].fields.value("CompanyName").toString(), QStringLiteral("Вера Козлова, Продажи"));
        QCOMPARE(payments(), 0);
        // Two letters of the expected text are Latin "e" and "c" among Cyrillic ones. They are
        // spelled as separate QLatin1Char pieces because they look the same on screen; typing the
        // Cyrillic letters would make the comparison fail.
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Данная функция добавит финансовую операцию (выплата комиссии ответственному за "
                                            "выполненный про") + QLatin1Char('e') + QStringLiteral("кт).  Вы действительно "
                                            "хотите ") + QLatin1Char('c') + QStringLiteral("делать это ?")});
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Теперь, можно повторить операцию расходования комиссии.")});
        // the user made a counterparty (as the dialog does), the command again
        exec("UPDATE MANAGERS SET ID_COMPANY = 3 WHERE ID_MANAGER = 11");
        // The script collects messages until it is cleared; otherwise the first click's text would
        // appear in the second comparison.
        script.said.clear();
        script.answers = {true};
        card->cxButtonDebitCommission->click();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Финансовая операция добавлена, подробности в разделе этой формы [Финансы].")});
        // The row is compared as one string. In SQL, joining with NULL gives NULL, so any
        // unexpectedly empty column turns the whole text empty and fails the check. ID_VALUTA is
        // expected to be NULL and is therefore tested with IS NULL, which adds "true" at the end.
        QCOMPARE(scalar("SELECT ID_COMPANY || '/' || ID_NAPR || '/' || ID_LIST_PROJECT_COMPANY || '/' || SUM_RUB || '/' || "
                        "SUM_VALUTA || '/' || ID_PRIZNAK_MANY || '/' || ID_SUB_PRIZNAK_MANY || '/' || KURS_PEREVOD || '/' || "
                        "KURS_RUR || '/' || ID_MANAGER || '/' || ID_MANAGER_CREATOR || '/' || MANAGER_NAME_ADD || '/' || "
                        "(ID_VALUTA IS NULL) FROM LIST_MANYS").toString(),
                 QStringLiteral("3/2/100/120.0000/120.0000/1/2/1.0000/1.0000/10/10/Анна Смирнова/true"));
        // the payments page lists it as an expense, in light red
        showPage(card->ui->cxTabSheetMoney);
        ado::Query* list = card->ADOQuery_many;
        // Also shows that the first, interrupted attempt left no payment behind.
        QCOMPARE(list->recordCount(), 1);
        QCOMPARE(list->fieldByName(QStringLiteral("NAPR_MONY")).asString(), QStringLiteral("РАСХОД"));
        QCOMPARE(list->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), 100);
        // The drawing event is called directly with a hand-made cell, so the colour can be read
        // from the result without painting and picking pixels. Record 0 is the only payment.
        grid::TableView::CellDraw cell;
        cell.record = 0;
        cell.column = card->cxGridManyView->columnByFieldName(QStringLiteral("NAPR_MONY"));
        card->cxGridManyView->OnCustomDrawCell(card->cxGridManyView, cell);
        QCOMPARE(cell.background, QColor(255, 102, 102));
        // The footer holds the same formatted sum, which for one payment equals its amount.
        QCOMPARE(card->cxGridManyView->footerText(card->cxGridManyView->columnByFieldName(QStringLiteral("SUM_RUB"))),
                 ProjectMoneyText(ado::Decimal(120)));
    }

    // refused before anything is asked or stored
    void debitCommissionRefused_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("blockAdd");
        QTest::addColumn<QString>("commission");   // typed over the computed one ("" = as computed)
        // True for the last two rows: a missing responsible user and an unusable amount are
        // reported only after the question has been confirmed. The two missing rights are reported
        // before any question.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("said");
        // Project 101 belongs to counterparty 2, which is another user's, while the rights set up
        // in initTestCase allow editing only on one's own counterparties.
        QTest::newRow("no edit right on the project") << 101 << QString() << false << QString() << false
                                                      << "У Вас недостаточно прав доступа для изменения этого проекта.";
        QTest::newRow("payments may not be added") << 100 << QString() << true << QString() << false
                                                   << "У Вас недостаточно прав доступа для добавления финансовых операций.";
        QTest::newRow("no responsible") << 100
                                        << "UPDATE LIST_PROJECT_COMPANY SET ID_MANAGER_VED = NULL WHERE ID_LIST_PROJECT_COMPANY = 100"
                                        << false << QString() << true
                                        << "У проекта не указан ответственный: выплачивать комиссию некому, выплата не выписана.";
        // A word typed over the computed sum gives no amount, so the payment is refused and not
        // written as 0.
        QTest::newRow("no amount") << 100 << QString() << false << "сто" << true
                                   << "Сумма комиссии не рассчитана: выплата не выписана.";
    }
    void debitCommissionRefused()
    {
        QFETCH(int, project);
        QFETCH(QString, setUp);
        QFETCH(bool, blockAdd);
        QFETCH(QString, commission);
        QFETCH(bool, asked);
        QFETCH(QString, said);
        // Makes the responsible user a counterparty in every row, so the refusal comes from the
        // tested cause and not from the step that would first create one.
        exec("UPDATE MANAGERS SET ID_COMPANY = 3 WHERE ID_MANAGER = 11");
        if (!setUp.isEmpty())
            exec(setUp);
        // A copy of all the rights, put back straight after the click. A failing QCOMPARE returns
        // at once, so restoring after the checks could leave the changed right to later tests.
        const auto saved = DataModule1->ModuleRights;
        // Changed before the card opens and kept until after the click, so it holds whether the
        // right is read at opening or when the command runs.
        DataModule1->ModuleRights[5].BlockAddButton = blockAdd;
        open(project);
        if (!commission.isEmpty())
            card->ui->DBEdit_COMMISSION->setText(commission);
        testwin::watch(QStringLiteral("Tfrm_InsertManagerAsCompany"));
        // An answer is ready even for rows where no question is expected; the count of questions
        // below tells whether it was asked.
        script.answers = {true};
        card->cxButtonDebitCommission->click();
        DataModule1->ModuleRights = saved;
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{said});
        QCOMPARE(script.texts(TMessageScript::Question).size(), asked ? 1 : 0);
        // Watched although no dialog should come, so an unexpected one would leave a record here.
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_InsertManagerAsCompany")).isEmpty());
        QCOMPARE(payments(), 0);
    }

    // the server refuses the payment of a project the connection's user may not edit
    void commissionPaymentGuardedByServer()
    {
        // Opens the editable project and then fills the card's own procedure by hand for project
        // 101. This passes by the button's checks, so the refusal has to come from the database.
        open(100);
        ado::StoredProc* add = card->ADOStoredProc_ADD_DEBIT_COMMISSION;
        add->paramByName(QStringLiteral("ID_COMPANY")).setValue(2);
        add->paramByName(QStringLiteral("SUM_VALUTA")).setValue(5);
        add->paramByName(QStringLiteral("SUM_RUB")).setValue(5);
        add->paramByName(QStringLiteral("ID_NAPR")).setValue(2);
        add->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(101);
        QVERIFY_THROWS_EXCEPTION(ado::Error, add->execProc());
        // The error alone would not show that nothing was written before it was raised.
        QCOMPARE(payments(), 0);
    }

    // --- payments ---

    // the payment mark is stored as soon as it is chosen; a note waits for "Сохранить"
    void paymentCells()
    {
        // The amounts serve the format checks below: 1234567.5 needs two group separators and a
        // padded decimal, and -7 makes the footer a true sum of unlike signs.
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_NAPR, SUM_RUB, SUM_VALUTA, "
             "ID_SUB_PRIZNAK_MANY, ID_MANAGER, DATE_MANY, TRASH) VALUES (300, 1, 100, 1, 1234567.5, -0.004, 1, 10, now(), 0), "
             "(301, 1, 100, 2, -7, 0, 1, 10, now(), 0)");
        open(100);
        showPage(card->ui->cxTabSheetMoney);
        grid::TableView* v = card->cxGridManyView;
        ado::Query* list = card->ADOQuery_many;
        QCOMPARE(list->recordCount(), 2);
        QVERIFY(card->PaymentsAdd->isEnabled());
        focus(v, list, QStringLiteral("ID_MANY"), 300);
        typeCell(v, list, "ID_SUB_PRIZNAK_MANY", 2);
        // Read from the database before "Сохранить" is used, which proves that choosing the mark
        // was enough to store it.
        QCOMPARE(scalar("SELECT ID_SUB_PRIZNAK_MANY FROM LIST_MANYS WHERE ID_MANY = 300").toInt(), 2);
        // the list was read again and stands on the same payment
        QCOMPARE(list->fieldByName(QStringLiteral("ID_MANY")).asInteger(), 300);
        typeCell(v, list, "DOP_PRIM", QStringLiteral("аванс"));
        QVERIFY(scalar("SELECT DOP_PRIM FROM LIST_MANYS WHERE ID_MANY = 300").isNull());
        // The waiting note has to switch the save command on; without it the user could not store
        // the note.
        QVERIFY(card->BarButton_SAVE_FINANS->isEnabled());
        card->BarButton_SAVE_FINANS->trigger();
        QCOMPARE(scalar("SELECT DOP_PRIM FROM LIST_MANYS WHERE ID_MANY = 300").toString(), QStringLiteral("аванс"));
        // ",0.00;-,0.00" in the cells and the footer
        const QLocale l;
        QCOMPARE(v->displayText(list->recNo(), v->columnByFieldName(QStringLiteral("SUM_RUB"))),
                 ProjectMoneyText(ado::Decimal::fromString(QStringLiteral("1234567.5")).value()));
        // The expected text is put together from the locale's own separators, so the formatter is
        // checked against something other than itself and the test holds under any regional
        // setting. 1234567.5 becomes 1, 234, 567 and then 50.
        QCOMPARE(ProjectMoneyText(ado::Decimal::fromString(QStringLiteral("1234567.5")).value()),
                 QStringLiteral("1") + l.groupSeparator() + QStringLiteral("234") + l.groupSeparator()
                     + QStringLiteral("567") + l.decimalPoint() + QStringLiteral("50"));
        // -0.004 rounds to zero at two decimals and has to appear without a minus sign.
        QCOMPARE(ProjectMoneyText(ado::Decimal::fromString(QStringLiteral("-0.004")).value()),
                 QStringLiteral("0") + l.decimalPoint() + QStringLiteral("00"));
        // 1234567.5 + (-7) = 1234560.5: the footer adds stored amounts and doesn't turn the sign
        // for an expense.
        QCOMPARE(v->footerText(v->columnByFieldName(QStringLiteral("SUM_RUB"))),
                 ProjectMoneyText(ado::Decimal::fromString(QStringLiteral("1234560.5")).value()));
        // In this column the footer counts rows and adds nothing up.
        QCOMPARE(v->footerText(v->columnByFieldName(QStringLiteral("NAPR_MONY"))), QStringLiteral("2"));
        grab(card.get(), QStringLiteral("projectcard-payments.png"));
    }

    // "Добавить" and "Подробней" through the real payment cards
    void paymentCards()
    {
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_NAPR, SUM_RUB, TRASH) VALUES "
             "(300, 1, 100, 1, 10, 0)");
        testwin::watch(QStringLiteral("Tfrm_SetTipMony"));
        int projectSeen = 0;
        int companySeen = 0;
        // The dialog's queries are read while it is open, because the record kept by testwin holds
        // only chosen fields. Project and counterparty have to be filled in from the card.
        testwin::watch(QStringLiteral("Tfrm_InsertMany"), [&](QDialog* w) {
            auto* project = w->findChild<ado::Query*>(QStringLiteral("ADOQuery_PROJECT"));
            // A closed or empty query counts as 0, so a project that wasn't passed shows up as a
            // mismatch with 100.
            projectSeen = project->active() && !project->isEmpty()
                              ? project->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger()
                              : 0;
            auto* company = w->findChild<ado::Query*>(QStringLiteral("ADOQuery_COMPANY"));
            companySeen = company->paramByName(QStringLiteral("id_company")).value().toInt();
        });
        testwin::watch(QStringLiteral("Tfrm_UpdateMany"));
        open(100);
        showPage(card->ui->cxTabSheetMoney);
        card->PaymentsAdd->trigger();
        const QList<testwin::Record> added = testwin::recordsOf(QStringLiteral("Tfrm_InsertMany"));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0].fields.value("CallerKind").toInt(), 2);
        QCOMPARE(projectSeen, 100);
        QCOMPARE(companySeen, 1);
        card->PaymentsOpen->trigger();
        const QList<testwin::Record> opened = testwin::recordsOf(QStringLiteral("Tfrm_UpdateMany"));
        QCOMPARE(opened.size(), 1);
        // Payment 300 is the only row and so the current one, without the test focusing it.
        QCOMPARE(opened[0].fields.value("PaymentId").toInt(), 300);
        QCOMPARE(opened[0].fields.value("CallerKind").toInt(), 2);
        // without the right to add, "Добавить" stays off
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[5].BlockAddButton = true;
        // Leaves the page and returns to it, so that the buttons are set again under the changed
        // right.
        showPage(card->ui->cxTabSheetCommon);
        showPage(card->ui->cxTabSheetMoney);
        DataModule1->ModuleRights = saved;
        QVERIFY(!card->PaymentsAdd->isEnabled());
        // Covers the whole test: neither opening the two cards nor changing pages may produce a
        // message.
        QVERIFY(script.said.empty());
    }

    // --- documents ---

    // the three calls of the document card; without the right to add, the other two still work
    void documentCalls_data()
    {
        QTest::addColumn<bool>("blockAdd");
        QTest::newRow("may add") << false;
        QTest::newRow("BLOCK_ADD_BUTTON") << true;
    }
    void documentCalls()
    {
        QFETCH(bool, blockAdd);
        // The document carries deal 7, so that calls for an existing document can be told from the
        // call for a new one, which passes 0.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_DEAL, ID_PRIZNZK_DOC, NUMBER_DOC, "
             "SUMMA, ID_MANAGER, TRASH) VALUES (500, 1, 100, 7, 1, 'A-1', 10, 10, 0)");
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[4].BlockAddButton = blockAdd;
        open(100);
        showPage(card->ui->cxTabSheetDocuments);
        // Put back once the page has been shown: the button's state was decided by then, and a
        // failed check below can't leak the changed right.
        DataModule1->ModuleRights = saved;
        QCOMPARE(card->DocumentsAdd->isEnabled(), !blockAdd);
        // With the right blocked, this must come to nothing: the expected list then has no entry
        // for a new document.
        card->DocumentsAdd->trigger();
        card->DocumentsOpen->trigger();
        card->DocumentsPrint->trigger();
        ado::DataSet* list = card->ADOQuery_LIST_DOCUMENTS;
        std::vector<TabsTestWindow::DocCall> expected;
        if (!blockAdd)
            expected.push_back({1, list, true, false, 100, 0});
        // Opening and printing differ in the printOnly flag alone; company, project and deal come
        // from the current document.
        expected.push_back({1, list, false, false, 100, 7});
        expected.push_back({1, list, false, true, 100, 7});
        // A different number ends the test here, so the index in the loop below stays within both
        // lists.
        QCOMPARE(mw->docCalls.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto& a = mw->docCalls[i];
            const auto& b = expected[i];
            QVERIFY2(a.company == b.company && a.list == b.list && a.isNew == b.isNew && a.printOnly == b.printOnly
                         && a.project == b.project && a.deal == b.deal,
                     qPrintable(QStringLiteral("call %1").arg(i)));
        }
    }

    // a status chosen is stored at once and read again; each document unfolds its own lines
    void documentStatusAndLines()
    {
        // Document 502 belongs to project 101 and must not be listed, hence two records and not
        // three. Document 501 has no lines, for the empty case.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_PRIZNZK_DOC, NUMBER_DOC, "
             "SUMMA, ID_MANAGER, TRASH) VALUES (500, 1, 100, 1, 'A-1', 30, 10, 0), (501, 1, 100, 1, 'A-2', 0, 10, 0), "
             "(502, 1, 101, 1, 'B-1', 5, 11, 0)");
        exec("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, PRICE, SUMMA) VALUES "
             "(500, 'Кабель', 2, 10, 20), (500, 'Монтаж', 1, 10, 10), (502, 'Чужое', 1, 5, 5)");
        open(100);
        showPage(card->ui->cxTabSheetDocuments);
        grid::TableView* v = card->cxGridDocumentsView;
        ado::Query* list = card->ADOQuery_LIST_DOCUMENTS;
        QCOMPARE(list->recordCount(), 2);
        grid::TableView* lines = card->Grid_DOCSDBTableView1;
        focus(v, list, QStringLiteral("ID_DOC"), 500);
        // Only the lines of document 500 are shown; the line of 502 is there to reveal a missing
        // filter.
        QCOMPARE(lines->rowCount(), 2);
        // 20 + 10 = 30, added up from the lines and not taken from the document's own sum.
        QCOMPARE(lines->footerText(lines->columnByFieldName(QStringLiteral("SUMMA"))),
                 ProjectMoneyText(ado::Decimal(30)));
        grab(card.get(), QStringLiteral("projectcard-documents.png"));
        focus(v, list, QStringLiteral("ID_DOC"), 501);
        QCOMPARE(lines->rowCount(), 0);
        QCOMPARE(lines->emptyText(), QStringLiteral("<Список товаров пуст>"));
        // the status
        typeCell(v, list, "ID_PRIZNZK_DOC", 2);
        // No save command is used, so the value can be in the database only if choosing it stored
        // the row.
        QCOMPARE(scalar("SELECT ID_PRIZNZK_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = 501").toInt(), 2);
        // Reading the list again must not throw the user back to the first document.
        QCOMPARE(list->fieldByName(QStringLiteral("ID_DOC")).asInteger(), 501);
        QCOMPARE(list->fieldByName(QStringLiteral("ID_PRIZNZK_DOC")).asInteger(), 2);
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
    }

    // --- messages ---

    // a message waiting for the current user is read once it is focused; another's stays
    void readMark()
    {
        // Message 701 was sent by the current user and waits for user 11; 700 and 702 wait for the
        // current user. In the mark column 2 is still waiting and 1 is read, as the checks below
        // show.
        exec("INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, "
             "ID_PRIZNAK_NOTEPAD_MESSAGE, ID_LIST_PROJECT_COMPANY) VALUES "
             "(700, 10, 11, 'Посмотри смету', '2026-01-01', 2, 100), (701, 11, 10, 'Готово', '2026-01-02', 2, 100), "
             "(702, 10, 11, 'Ещё одно', '2026-01-03', 2, 100)");
        open(100);
        showPage(card->ui->cxTabSheetMessages);
        // The mark isn't expected immediately: the event loop gets a moment to run what focusing
        // the message set off.
        QTest::qWait(50);
        // Asks the database each time, so a mark changed only in the card's list would not count.
        auto state = [this](int id) {
            return testmain::storedOf(db, QStringLiteral("SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT "
                                                         "WHERE ID_NOTEPAD_TXT = %1").arg(id))
                .toInt();
        };
        // at open: the current row only
        QCOMPARE(state(700), 1);
        QCOMPARE(state(702), 2);
        ado::Query* list = card->ADOQuery_MESSAGES;
        focus(card->cxGridMessagesView, list, QStringLiteral("ID_NOTEPAD_TXT"), 701);
        QTest::qWait(50);
        // Focusing a message addressed to someone else must leave it waiting, or that person would
        // never see it as new.
        QCOMPARE(state(701), 2);
        focus(card->cxGridMessagesView, list, QStringLiteral("ID_NOTEPAD_TXT"), 702);
        QTest::qWait(50);
        QCOMPARE(state(702), 1);
        // Storing the mark must leave the user on the message being read.
        QCOMPARE(list->fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger(), 702);
        grab(card.get(), QStringLiteral("projectcard-messages.png"));
    }

    // an answer goes to the sender with the three lines; "Новое" replies to the focused one
    void answerAndNew()
    {
        // Opened with no messages yet, to try the answer command without a current row.
        open(100);
        card->MessagesAnswer->trigger();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Не выбрано сообщение.")});
        // Stored with mark 1, already read, so the read mark plays no part in this test.
        exec("INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, "
             "ID_PRIZNAK_NOTEPAD_MESSAGE, ID_LIST_PROJECT_COMPANY) VALUES (700, 10, 11, 'Посмотри смету', '2026-01-01', 1, 100)");
        card->MessagesRefreshClick();
        // The messages page is never shown here, so the query may still be closed after the
        // refresh. In that case it is opened by hand for the same project.
        if (!card->ADOQuery_MESSAGES->active()) {
            card->ADOQuery_MESSAGES->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(100);
            card->ADOQuery_MESSAGES->open();
        }
        QStringList memos;
        // The text is copied while the window is open; it belongs to the window and is not among
        // the recorded fields.
        testwin::watch(QStringLiteral("Tfrm_NewTxtNotePad"), [&memos](QDialog* w) {
            memos << static_cast<Tfrm_NewTxtNotePad*>(w)->Memo_notepad()->toPlainText();
        });
        card->MessagesAnswer->trigger();
        card->Button_new_message->trigger();
        const QList<testwin::Record> shown = testwin::recordsOf(QStringLiteral("Tfrm_NewTxtNotePad"));
        QCOMPARE(shown.size(), 2);
        // The recipient is the sender of the message, user 11, by name; the list of recipients is
        // therefore not offered.
        QCOMPARE(shown[0].fields.value("RecipientName").toString(), QStringLiteral("Вера Козлова"));
        QCOMPARE(shown[0].fields.value("ChooseRecipients").toBool(), false);
        QCOMPARE(shown[0].fields.value("ReplyToMessageId").toInt(), 700);
        QCOMPARE(shown[0].fields.value("ProjectId").toInt(), 100);
        QCOMPARE(memos.value(0), QStringLiteral("Вы писали:\nПосмотри смету\nОтвет:"));
        QCOMPARE(memos.value(1), QString());
        QCOMPARE(shown[1].fields.value("ChooseRecipients").toBool(), true);
        // A new message still refers to the focused one, although its text starts empty and the
        // recipients are free to choose.
        QCOMPARE(shown[1].fields.value("ReplyToMessageId").toInt(), 700);
        QCOMPARE(shown[1].fields.value("ProjectId").toInt(), 100);
    }

    // --- files ---

    // the upload stores the file's bytes with the project; the write-back gives them back
    void uploadAndRestore()
    {
        const QString path = dir.filePath(QStringLiteral("смета.bin"));
        QByteArray bytes;
        // 13 is odd, so the pattern runs through all 256 byte values before it repeats, zero bytes
        // included. A transfer that treats the data as text or stops at a zero byte would change
        // the hash. 70000 is also more than 65536.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i * 13));
        {
            // The inner block closes the file, so all bytes are on disk before the upload reads
            // it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        open(100);
        showPage(card->ui->cxTabSheetFiles);
        // cancelled: nothing starts
        script.files = {QString()};
        card->ToolButton_attach_doc->trigger();
        // An empty name stands for a cancelled file dialog: the button stays on because no upload
        // was started.
        QVERIFY(card->ToolButton_attach_doc->isEnabled());
        script.files = {path};
        card->ToolButton_attach_doc->trigger();
        // trigger() returns while the upload is still going on. The switched-off button and the
        // waiting text are checked at once, before the event loop runs and can deliver the end of
        // the upload.
        QVERIFY(!card->ToolButton_attach_doc->isEnabled());
        // isVisibleTo() asks whether the label is hidden within the card and doesn't depend on the
        // card itself being on screen.
        QVERIFY(card->statusBarWait->isVisibleTo(card.get()));
        // The expected text has a Latin "e" among Cyrillic letters, kept apart here because the
        // two look alike.
        QCOMPARE(card->statusBarWait->text(), QStringLiteral("[Дождитесь окончания про") + QLatin1Char('e')
                                                  + QStringLiteral("кта прикрепления файла..]"));
        // The button coming back on is the sign that the upload has ended. The wait runs the event
        // loop, and returns as soon as that happens.
        QTRY_VERIFY_WITH_TIMEOUT(card->ToolButton_attach_doc->isEnabled(), 20000);
        QVERIFY(!card->statusBarWait->isVisibleTo(card.get()));
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        // Both dates have to be equal at the first upload, and DIR_DOC holds the full path
        // including the file name. A NULL in any part would empty the whole text.
        QCOMPARE(scalar("SELECT ID_COMPANY || '/' || ID_LIST_PROJECT_COMPANY || '/' || ID_MANAGER_CREATOR || '/' || "
                        "FILE_NAME_ATACH || '/' || (DATA_ATACH_DOC = DATA_RESAVE_DOC) || '/' || DIR_DOC "
                        "FROM LIST_ATACH_DOCUMENTS").toString(),
                 QStringLiteral("1/100/10/смета.bin/true/") + path);
        // The server hashes what it stored, so the check doesn't depend on the code that later
        // writes the file back.
        QCOMPARE(scalar("SELECT encode(sha256(DOC_STREAM), 'hex') FROM LIST_ATACH_DOCUMENTS").toString(), sha256(bytes));
        ado::Query* files = card->ADOQuery_SELECT_ATCH_DOC_PROGECT;
        // The list shows the new file without a refresh command.
        QCOMPARE(files->recordCount(), 1);
        grab(card.get(), QStringLiteral("projectcard-files.png"));
        // written back, whole
        const QString target = dir.filePath(QStringLiteral("восстановлен.bin"));
        card->cxGridAttachView->setFocusedRecord(0);
        script.files = {target};
        // Declines the offer to open the folder, so no file manager is started.
        script.answers = {false};
        QVERIFY(card->AttachRestore->isEnabled());
        card->AttachRestore->trigger();
        // Read without waiting: unlike the upload, the write-back has finished when trigger()
        // returns.
        QFile restored(target);
        QVERIFY(restored.open(QIODevice::ReadOnly));
        QCOMPARE(sha256(restored.readAll()), sha256(bytes));
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Файл успешно востановлен, открыть директорию ?")});
        // "Обновить" stays on the row
        card->findChild<QAction*>(QStringLiteral("AttachRefresh"))->trigger();
        QCOMPARE(files->recordCount(), 1);
        QCOMPARE(card->cxGridAttachView->focusedRecord(), 0);
    }

    // an unreadable file stores nothing; a stored row without bytes writes nothing; a
    // folder that is not there is named
    void fileFailures()
    {
        // The row has no DOC_STREAM and names a folder that doesn't exist, so it serves both the
        // folder command and the write-back.
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_LIST_PROJECT_COMPANY, ID_COMPANY, DIR_DOC, "
             "FILE_NAME_ATACH, TRASH) VALUES (900, 100, 1, '/нет/такой/папки/акт.pdf', 'акт.pdf', 0)");
        open(100);
        showPage(card->ui->cxTabSheetFiles);
        script.files = {dir.filePath(QStringLiteral("нет-файла.bin"))};
        card->ToolButton_attach_doc->trigger();
        // The button has to come back on after a failure as well, or no further upload could be
        // started.
        QTRY_VERIFY_WITH_TIMEOUT(card->ToolButton_attach_doc->isEnabled(), 20000);
        // The one row is number 900 from above; the failed upload added none.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_ATACH_DOCUMENTS").toInt(), 1);
        const QStringList plain = script.texts(TMessageScript::Plain);
        QCOMPARE(plain.size(), 1);
        // Only the fixed beginning is compared, because the rest is the cause and may differ
        // between systems.
        QVERIFY2(plain[0].startsWith(QStringLiteral("Ошибка прикрепления файла: ")), qPrintable(plain[0]));
        script.said.clear();
        card->cxGridAttachView->setFocusedRecord(0);
        // The folder is what remains of DIR_DOC without the file name, with its closing slash, as
        // the expected message shows.
        card->AttachFolder->trigger();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("/нет/такой/папки/ Директория не существует либо не доступна.")});
        script.said.clear();
        const QString target = dir.filePath(QStringLiteral("пусто.pdf"));
        script.files = {target};
        card->AttachRestore->trigger();
        // No empty file may be left behind, which a user could mistake for the restored document.
        QVERIFY(!QFile::exists(target));
        const QStringList failed = script.texts(TMessageScript::Plain);
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed[0].startsWith(QStringLiteral("Ошибка востановления файла из базы данных: ")), qPrintable(failed[0]));
        // without the documents' right to add, no write-back
        const auto saved = DataModule1->ModuleRights;
        // A new card is opened under the changed right, because the one already open was set up
        // with the old one.
        DataModule1->ModuleRights[4].BlockAddButton = true;
        open(100);
        DataModule1->ModuleRights = saved;
        QVERIFY(!card->AttachRestore->isEnabled());
    }

    // --- the print-out ---

    void printOut_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::newRow("ReportProject names a missing file: said, no viewer") << false;
        QTest::newRow("ReportProject names a template") << true;
    }
    void printOut()
    {
        QFETCH(bool, withTemplate);
        const QString path = dir.filePath(QStringLiteral("project.tdr"));
        {
            QFile f(path);
            // Both data rows write the same path, so an earlier template is cut off before
            // writing.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The part between #each and #end is repeated for every record of the main dataset,
            // here the one project; the closing word lies outside the loop.
            f.write(QStringLiteral("<html><body><p>[#report 1 A4 portrait 10 10 10 10]</p>"
                                   "<p>[#each frxDBDataset1]</p>"
                                   "<p>Проект [frxDBDataset1.\"ID_LIST_PROJECT_COMPANY\"]: [frxDBDataset1.\"COMPANY_NAME\"]</p>"
                                   "<p>Ответственный: [frxDBDataset1.\"MANAGER_NAME_VED\"]</p>"
                                   "<p>[#end]</p><p>Конец</p></body></html>").toUtf8());
        }
        // Set in both cases, so neither depends on a value left by the other.
        testenv::writeSystemValue(QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant"), QStringLiteral("ReportProject"),
                                  withTemplate ? path : dir.filePath(QStringLiteral("нет-шаблона.tdr")));
        // Filled inside the watcher and checked after the command returns, because the viewer's
        // reports and queries are only looked at while it is open.
        QStringList details;
        QList<QStringList> pages;
        const char* names[] = {"ADOQuery_SELECT_PROPERTIES", "ADOQuery_SELECT_STEPS_PROGECT", "ADOQuery_SLECT_PRIM_PROGECT",
                               "ADOQuery_SELECT_MESSAGE_PROGECT", "ADOQuery_SELECT_ATCH_DOC_PROGECT", "ADOQuery_LIST_TOVAR",
                               "ADOQuery_LIST_DOCUMENTS"};
        testwin::watch(QStringLiteral("Tfrm_ReportToProgect"), [&](QDialog* w) {
            // Lets the viewer finish work it has queued before its report is examined.
            QCoreApplication::processEvents();
            auto* r = w->findChild<report::Report*>(QStringLiteral("frxReport1"));
            // Inside the lambda this returns from the lambda only. The test itself goes on, and
            // the count of details further down is then short.
            QVERIFY(r);
            // each list of the viewer was read for this card's project
            for (const char* n : names) {
                report::DataLink* link = r->dataSet(QLatin1String(n));
                auto* q = w->findChild<ado::Query*>(QLatin1String(n));
                // -1 stands for a list that is not linked to the report, not found or not open, so
                // all three cases fail the "=100" check and the text names the list.
                details << QStringLiteral("%1=%2").arg(QLatin1String(n)).arg(
                    link && q && q->active() ? q->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).value().toInt() : -1);
            }
            // The main data has to be the card's own query and not a second one, so the print-out
            // and the card show the same record.
            report::DataLink* main = r->dataSet(QStringLiteral("frxDBDataset1"));
            QVERIFY(main && main->dataSet() == card->ADOQuery1);
            // Without a usable template there is no prepared report, and pages stays empty.
            if (r->prepared()) {
                const QString pdf = dir.filePath(QStringLiteral("project.pdf"));
                report::exportPrepared(*r->prepared(), pdf, report::defaultExportOptions(report::ExportFormat::Pdf));
                // The PDF is read back as text, so the check covers what would really be printed
                // and not only the template's fields.
                pages = reportfx::pdfPages(pdf);
            }
        });
        open(100);
        card->dxBarButtonPrint->trigger();
        if (!withTemplate) {
            const QStringList said = script.texts(TMessageScript::Plain);
            QCOMPARE(said.size(), 1);
            QVERIFY2(said[0].startsWith(QStringLiteral("Ошибка вызова отчета ")) && said[0].contains(QStringLiteral("нет-шаблона.tdr")),
                     qPrintable(said[0]));
            // value(0) gives a default record when the viewer left none, so a viewer that was
            // never created also passes as not shown.
            QVERIFY(!testwin::recordsOf(QStringLiteral("Tfrm_ReportToProgect")).value(0).shown);
            return;
        }
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('\n'))));
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_ReportToProgect")).value(0).shown);
        for (const QString& d : details)
            QVERIFY2(d.endsWith(QStringLiteral("=100")), qPrintable(d));
        // The loop above passes on an empty list; this count makes sure that the watcher ran and
        // reached all seven names.
        QCOMPARE(details.size(), 7);
        QCOMPARE(card->ADOQuery1->fieldByName(QStringLiteral("MANAGER_NAME_VED")).asString(), QStringLiteral("Вера Козлова"));
        QCOMPARE(card->ADOQuery1->fieldByName(QStringLiteral("MANAGER_NAME_CREATOR")).asString(),
                 QStringLiteral("Анна Смирнова"));
        if (withTemplate) {
            // One project fills one page, and the check also keeps the index below within range.
            QCOMPARE(pages.size(), 1);
            const QString text = pages[0].join(QLatin1Char('\n'));
            QVERIFY2(text.contains(QStringLiteral("Проект 100: ООО «Ромашка»")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Ответственный: Вера Козлова")));
        }
    }
};

// Supplies main() with the application object that widgets need and runs the private slots as
// tests in the order they are declared.
QTEST_MAIN(TestProjectCardTabs)
#include "tst_projectcardtabs.moc"
