// The deal card: rights, the state buttons, saving (the finish date stamped when a deal
// leaves state 1), the chance label, closing with and without changes, the
// counterparty's phones and e-mails, and the service commands "Новая", "Поручить" and
// "Печать"; on the real main window logged in against a real PostgreSQL as the
// program's restricted login, offscreen. Every page and design mode are grabbed.
#include "CoreFixtures.h"
#include "DealCardHooks.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "PickerHooks.h"
#include "ReportFixtures.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ReportHooks.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_DealCard.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "UserPickerDriver.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "report/Export.h"
#include "report/PreparedReport.h"
#include "report/PreviewWidget.h"
#include "report/Report.h"
#include "ui_Tfrm_DealCard.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// Used twice in initTestCase(), when user 10 is written and when the main window logs in with it,
// so both places must take the same value.
const QString Password = QStringLiteral("Пароль-1");
// Written as the name of user 10, the one who logs in. reassign() later expects this name followed
// by ", Продажи" as the previous responsible user.
const QString Me = QStringLiteral("Анна Смирнова");

// the main window with its calls recorded
struct CardWindow : Tfrm_MainWindow {
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // One entry per call, the four arguments joined with bars: company 1, person 50, user 10 and a
    // number give "1|50|10|74951234567". init() empties the list before each test.
    QStringList dialled;
    // Counts up over the whole run, as init() does not reset it, so a test compares it with the
    // value read just before its own step.
    int softPhoneClosed = 0;
    // Records the call and dials nothing, because the base method is not called. The number is
    // filled in last, so a percent sign inside it cannot be taken for one of the earlier place
    // markers.
    void DialPhoneNumber(int CompanyId, int ContactManId, int UserId, const QString& Number) override
    {
        dialled << QStringLiteral("%1|%2|%3|%4").arg(CompanyId).arg(ContactManId).arg(UserId).arg(Number);
    }
    // Counts the request in place of the base behaviour, which lets callWriteAndWeb() see that the
    // softphone is closed when a number is called.
    void CloseSoftPhone() override { ++softPhoneClosed; }
};
} // namespace

// One database, one logged-in main window and one message script serve the whole run, while the
// deal rows are rebuilt in init() and the card is made anew by open(). Tests act through the card
// and then compare three things: what the card shows, what the database holds, and what the script
// recorded as said. The script also supplies the answers to questions, so script.answers has to be
// set before the step that asks.
class TestDealCard : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Made by testmain::newWindows() and freed by testmain::deleteWindows() in cleanupTestCase(),
    // hence a plain pointer with no owner here.
    CardWindow* mw = nullptr;
    // The database name alone is used for statements run as the owner; the whole settings are used
    // for the login and for reading values back.
    ado::ConnectionSettings db;
    // Holds at most one card. It stays alive after being closed, so a test can still ask
    // recordChanged() or read its editors, until open() or cleanup() drops it.
    std::unique_ptr<Tfrm_DealCard> card;
    // Holds the report template and the PDF written by printTemplate(); the directory is removed
    // together with this object.
    QTemporaryDir tmp;

    // Runs fixture statements as the database owner and not as the program's restricted login,
    // since they create triggers, change rights and delete rows.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            // Ends the whole run: with a fixture statement failed, the checks that follow would
            // compare against rows that are not there.
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // Reads the deal's column with a separate query, so the result is what was really written and
    // not what the card's own dataset holds in edit. The column name goes into the SQL text as it
    // is, so pass plain column names.
    QVariant stored(int deal, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM LIST_DEAL WHERE ID_DEAL = %2").arg(QLatin1String(column)).arg(deal));
    }

    // Opens the card the way a caller does: the deal and the caller's list are set before show(),
    // so they are in place when the window starts up. The returned pointer does not own the card
    // and is good until the next open() or cleanup().
    Tfrm_DealCard* open(int deal, ado::DataSet* caller = nullptr)
    {
        // Destroys the old card before the new one is built. With the assignment alone, the new
        // card would be constructed while the old one still existed.
        card.reset();
        card = std::make_unique<Tfrm_DealCard>(nullptr);
        card->DealId = deal;
        card->CallerDataSet = caller;
        card->show();
        // Lets work queued by the showing run before the test looks at the card.
        QCoreApplication::processEvents();
        return card.get();
    }
    // Closes through reject(), which may ask about unsaved changes and may refuse to close. The
    // answer is therefore read from the window: true when it is hidden, false when the card stayed
    // open, as after a failed save.
    bool closeCard()
    {
        card->reject();
        return card->isHidden();
    }
    // Maps the stored state to its button: 1 open, 2 paid, 3 refused. The state must be within 1
    // to 3, as it indexes the list at state - 1.
    QAbstractButton* stateButton(int state) const
    {
        return QList<QAbstractButton*>{card->ui->cxButtonOpenState, card->ui->cxButtonPaidState,
                                       card->ui->cxButtonRefusedState}.at(state - 1);
    }
    // The reverse of stateButton(): the number of the pressed button, or 0 when none is pressed,
    // which is what design mode is expected to show.
    int pressedState() const
    {
        for (int s = 1; s <= 3; ++s)
            if (stateButton(s)->isChecked())
                return s;
        return 0;
    }
    // For composite editors that keep their text in an inner line edit. The holder must contain
    // one; the text comes from the one found first.
    QString editorText(QWidget* holder) const { return holder->findChild<QLineEdit*>()->text(); }

private Q_SLOTS:
    // Builds what the whole run shares. User 10, the group and its rights are written before the
    // login, because the main window logs in with them, and the script is in place before that
    // window exists, so nothing said during the start waits for a person.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // The tests close their windows over and over; closing the last visible one must not make
        // Qt quit the application.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // deals and counterparties: editable when the user is responsible for the counterparty
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE IN (1, 20)");
        // The group's name appears after the user's name in the card, as in "Вера Козлова,
        // Продажи".
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Продажи')");
        // The SIP login 701 is the number that callWriteAndWeb() expects to be dialled for the
        // responsible user.
        exec(QStringLiteral("UPDATE MANAGERS SET MANAGER_NAME = '%1', SIP_LOGIN = '701' WHERE ID_MANAGER = 10").arg(Me));
        // User 11 is the other party in the tests: responsible for counterparty 2, creator of
        // deals 200 and 201, and the new responsible user in reassign().
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP, SIP_LOGIN) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True', 7, '702')");
        // Counterparty 1 belongs to the logged-in user 10 and counterparty 2 to user 11, and the
        // editing rights in these tests follow from that. The address of the second has the file
        // scheme so that callWriteAndWeb() can check that it is not opened.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, URL_COMPANY, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 'romashka.example', 0), (2, 'ЗАО «Чужая»', 11, 'file:///etc/passwd', 0)");
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1, 'Поставка')");
        exec("INSERT INTO LIST_TIP_TELEPHONES (TIP_TELEPHONES) VALUES ('Рабочий'), ('Мобильный')");
        // The recording subclass is created here, so calls made from the card end up in dialled
        // and softPhoneClosed.
        mw = testmain::newWindows<CardWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        deals_projects::InstallDealCardWindows();
        reports::InstallReportWindows();
        deals_projects::InstallPickerWindows();
    }
    // Takes things down in the reverse order of use: the card, the main window, then the data
    // module whose connection they work on. The script is uninstalled because it is a member of
    // this object and must not be called after the object is gone.
    void cleanupTestCase()
    {
        card.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // Runs before each test and each data row, so a row never sees what the one before it stored
    // in the tables listed here. COMPANY is not among them: a test that changes it has to put it
    // back.
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        mw->dialled.clear();
        // newDeal() sets this flag and clears it in its last line, which is not reached when one
        // of its checks fails and returns early.
        DataModule1->ModuleRights[20].BlockAddButton = false;
        // CASCADE removes the trigger along with its function. The trigger made by
        // failingSaveKeepsCard() would otherwise refuse each later update of a deal.
        exec("DROP FUNCTION IF EXISTS dbo.REFUSE_DEAL() CASCADE; DELETE FROM LIST_DEAL; DELETE FROM LIST_TELEPHONES; "
             "DELETE FROM LIST_EMAIL_CLIENT; DELETE FROM LIST_CONTACT_MAN; DELETE FROM LIST_NOTEPAD_TXT");
        // 200: ours, open; 201: another user's counterparty; 202: ours, refused
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_TYPE_DEAL, ID_STATUS_DEAL, ID_MANAGER, ID_MANAGER_ADD, "
             "DATE_CREATED, DATE_START, DATE_FINISH, CHANCE, SUMMA, NOTE, TRASH) VALUES "
             "(200, 1, 1, 1, 10, 11, '2026-01-09 09:00', '2026-01-10', '2026-02-10', 55, 1500, 'Первая', 0), "
             "(201, 2, 1, 1, 11, 11, '2026-01-09 09:00', '2026-01-10', '2026-02-10', 30, 700, '', 0), "
             "(202, 1, 1, 3, 10, 10, '2026-01-09 09:00', '2026-01-10', '2026-02-10', 80, 900, '', 0)");
        // One person for each counterparty, so contacts() can tell whether the owner list is
        // limited to the right one.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(50, 1, 'Иванов Пётр', 0), (51, 2, 'Чужой', 0)");
        // The phone's key equals its counterparty's key; contacts() relies on this when it locates
        // the row by the company number. The e-mail rows below follow the same pattern.
        exec("INSERT INTO LIST_TELEPHONES (ID_TELPHONE, ID_COMPANY, TELEPHONE, FAX, ID_CONTACT_MAN) VALUES "
             "(1, 1, '74951234567', 'Рабочий', 50), (2, 2, '74957654321', 'Мобильный', 51)");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, ID_COMPANY, EMAIL, ID_CONTACT_MAN) VALUES "
             "(1, 1, 'info@romashka.example', 50), (2, 2, 'boss@other.example', 51)");
        // The rows above were inserted with explicit keys, which does not move the sequences. Set
        // to 100, they hand out 101 next, so a phone or e-mail added by the card cannot collide
        // with keys 1 and 2.
        exec("SELECT setval(pg_get_serial_sequence('dbo.LIST_TELEPHONES', 'id_telphone'), 100); "
             "SELECT setval(pg_get_serial_sequence('dbo.LIST_EMAIL_CLIENT', 'id_email'), 100)");
    }
    // Runs after a failed test as well, so a card left open does not reach the next init(), which
    // deletes the rows it shows.
    void cleanup() { card.reset(); }

    // --- opening and rights ---

    void rights_data()
    {
        // Both deals are in state 1 and have the same dates and creator, so the differences in the
        // result come from the right and the counterparty.
        QTest::addColumn<int>("deal");
        QTest::addColumn<bool>("editable");
        QTest::newRow("the user's counterparty") << 200 << true;
        QTest::newRow("another user's counterparty") << 201 << false;
    }
    // Opens a deal as editor or reader, presses a state button and checks that the right governs
    // all of it: the read-only label, the dataset, the button, "Сохранить" and the note.
    void rights()
    {
        QFETCH(int, deal);
        QFETCH(bool, editable);
        open(deal);
        QCOMPARE(card->windowTitle(), QStringLiteral("Сделка ID: ") + QString::number(deal));
        QCOMPARE(card->ui->cxPageControl1->currentWidget(), card->ui->cxTabSheetCommon);
        // The label keeps its text in both cases and only its visibility changes, so the flag and
        // the text are checked apart.
        QCOMPARE(card->ui->LabelReadOnly->isHidden(), editable);
        QCOMPARE(card->ui->LabelReadOnly->text(), QStringLiteral("[Read only] "));
        QCOMPARE(card->ADOQuery_Deal->readOnly(), !editable);
        QCOMPARE(card->CanEdit(), editable);
        // "Сохранить" is off until something is changed, for an editor too.
        QVERIFY(!card->ui->ToolButtonSave->isEnabled());
        QCOMPARE(pressedState(), 1);
        // a reader's state button snaps back and nothing is put into edit
        stateButton(3)->click();
        // Starting from state 1, a click on button 3 leaves 3 pressed for the editor, while for
        // the reader button 1 is pressed again.
        QCOMPARE(pressedState(), editable ? 3 : 1);
        QCOMPARE(card->ui->ToolButtonSave->isEnabled(), editable);
        // The click alone puts the editor's row into edit; nothing has been saved at this point.
        QCOMPARE(card->ADOQuery_Deal->state(),
                 editable ? ado::DataSetState::Edit : ado::DataSetState::Browse);
        // the editors show the row and its details
        QCOMPARE(editorText(card->ui->cxDBButtonEditCompany),
                 deal == 200 ? QStringLiteral("ООО «Ромашка»") : QStringLiteral("ЗАО «Чужая»"));
        QCOMPARE(card->ui->cxDBTextEditTypeDeal->text(), QStringLiteral("Поставка"));
        // The creator comes from ID_MANAGER_ADD, which is 11 in both deals, and not from the
        // responsible user, who is 10 in deal 200.
        QCOMPARE(editorText(card->ui->cxButtonEditCreator), QStringLiteral("Вера Козлова, Продажи"));
        QCOMPARE(card->ui->cxDBDateEditStart->date(), QDate(2026, 1, 10));
        QCOMPARE(card->ui->cxDBDateEditFinish->date(), QDate(2026, 2, 10));
        QCOMPARE(card->ui->cxDBMemoNote->isReadOnly(), !editable);
        // Deal 200 is still in edit here, so a question raised while cleanup() drops the card
        // would be answered no.
        script.answers = {false};
    }
    // "ДОПОЛНИТЕЛЬНО": the deal's own row, editable by the right; a stored row marks the deal changed
    void customFieldsPage_data()
    {
        QTest::addColumn<int>("deal");
        QTest::addColumn<bool>("editable");
        QTest::newRow("editor") << 200 << true;
        QTest::newRow("reader") << 201 << false;
    }
    // The page's query is opened by the first visit to the page, so it is checked as closed before
    // the click and as open after it.
    void customFieldsPage()
    {
        QFETCH(int, deal);
        QFETCH(bool, editable);
        open(deal);
        QVERIFY(!card->ADOQuery_ADD_FIELD->active());
        card->ui->ToolButton_cxTabSheetCustomFields->click();
        QCOMPARE(card->ui->cxPageControl1->currentWidget(), card->ui->cxTabSheetCustomFields);
        QVERIFY(card->ADOQuery_ADD_FIELD->active());
        // The page must show the row of this deal and not merely some row of the table.
        QCOMPARE(card->ADOQuery_ADD_FIELD->fieldByName(QStringLiteral("ID_DEAL")).asInteger(), deal);
        QCOMPARE(card->ADOQuery_ADD_FIELD->readOnly(), !editable);
        QCOMPARE(card->cxGridDBCardView_ADD_FIELD->editing(), editable);
        if (editable) {
            card->ADOQuery_ADD_FIELD->edit();
            card->ADOQuery_ADD_FIELD->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("доп"));
            // Stores the page's row by its own call, without "Сохранить". The value is then found
            // in LIST_DEAL itself, and the card counts as changed, although its main dataset was
            // not edited.
            card->CustomFieldsPost();
            QVERIFY(card->recordChanged());
            QCOMPARE(stored(deal, "NAME").toString(), QStringLiteral("доп"));
        }
    }

    // --- states and saving ---

    void states_data()
    {
        // The stamp depends on the state being left, not on the one being entered: 1 to 2 and 1 to
        // 3 set the finish date, 3 to 2 and 3 to 1 leave it.
        QTest::addColumn<int>("deal");
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("open to refused: finish today") << 200 << 3 << true;
        QTest::newRow("open to paid: finish today") << 200 << 2 << true;
        QTest::newRow("refused to paid: finish kept") << 202 << 2 << false;
        QTest::newRow("refused to open: finish kept") << 202 << 1 << false;
    }
    // Follows one state change from the click through the save to the caller's list, checking at
    // each stage what the database holds.
    void states()
    {
        QFETCH(int, deal);
        QFETCH(int, press);
        QFETCH(bool, stamped);
        // Stands in for the list the card was opened from. It is read before the change, so it
        // holds the old state until the card reopens it.
        auto list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(QStringLiteral("SELECT ID_DEAL, ID_STATUS_DEAL FROM LIST_DEAL ORDER BY ID_DEAL"));
        list->open();
        open(deal, list.get());
        stateButton(press)->click();
        QVERIFY(card->ui->ToolButtonSave->isEnabled());
        // nothing is written before "Сохранить"
        QCOMPARE(stored(deal, "ID_STATUS_DEAL").toInt(), deal == 200 ? 1 : 3);
        QVERIFY(card->ToolButtonSaveClick());
        // On failure the message texts are printed, which tells why the save was refused.
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('\n'))));
        QCOMPARE(stored(deal, "ID_STATUS_DEAL").toInt(), press);
        // Deal 200 had 2026-02-10 and now has today's date; deal 202 keeps 2026-02-10. Only the
        // date part is compared, so a stored time of day does not matter.
        QCOMPARE(stored(deal, "DATE_FINISH").toDateTime().date(), stamped ? QDate::currentDate() : QDate(2026, 2, 10));
        QVERIFY(!card->ui->ToolButtonSave->isEnabled());
        QVERIFY(card->recordChanged());
        QCOMPARE(pressedState(), press);
        // the caller's list is reopened on the same deal
        list->first();
        QVERIFY(closeCard());
        QCOMPARE(list->fieldByName(QStringLiteral("ID_DEAL")).asInteger(), deal);
        QCOMPARE(list->fieldByName(QStringLiteral("ID_STATUS_DEAL")).asInteger(), press);
    }
    // the pressed button again: no edit; a stored state other than 1..3 presses none
    void stateButtonEdges()
    {
        open(202);
        QCOMPARE(pressedState(), 3);
        stateButton(3)->click();
        // The click on the pressed button changes nothing, so the row is not put into edit and
        // closing asks nothing.
        QCOMPARE(card->ADOQuery_Deal->state(), ado::DataSetState::Browse);
        QVERIFY(!card->ui->ToolButtonSave->isEnabled());
        QVERIFY(closeCard());
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        // A NULL state is shown as state 1. The update is made while no card is open, so the next
        // open() reads it.
        exec("UPDATE LIST_DEAL SET ID_STATUS_DEAL = NULL WHERE ID_DEAL = 200");
        open(200);
        QCOMPARE(pressedState(), 1);
        QVERIFY(closeCard());
    }
    // In the "only viewed" row the answer is of no account, because no question is expected.
    void closing_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("answer");
        QTest::newRow("only viewed") << false << false;
        QTest::newRow("changed, answered no") << true << false;
        QTest::newRow("changed, answered yes") << true << true;
    }
    // Closes the card by the same route with and without a change. The question, the stored note
    // and the position of the caller's list must agree with one another in all three cases.
    void closing()
    {
        QFETCH(bool, change);
        QFETCH(bool, answer);
        auto list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(QStringLiteral("SELECT ID_DEAL, NOTE FROM LIST_DEAL ORDER BY ID_DEAL"));
        list->open();
        // The last row is deal 202, so the list standing on 200 afterwards can only come from the
        // card.
        list->last();
        open(200, list.get());
        if (change)
            card->ui->cxDBMemoNote->setPlainText(QStringLiteral("Вторая"));
        script.answers = {answer};
        QVERIFY(closeCard());
        QCOMPARE(script.texts(TMessageScript::Question),
                 change ? QStringList{QStringLiteral("Сохранить изменения ?")} : QStringList{});
        // Only the "yes" case writes "Вторая"; after "no" the note typed into the card is gone and
        // the stored "Первая" remains.
        QCOMPARE(stored(200, "NOTE").toString(), answer ? QStringLiteral("Вторая") : QStringLiteral("Первая"));
        // the caller's list moves to the deal only after a save
        QCOMPARE(list->fieldByName(QStringLiteral("ID_DEAL")).asInteger(), answer ? 200 : 202);
    }
    // a save refused by the database: said, the row stays in edit, the card stays open
    void failingSaveKeepsCard()
    {
        open(200);
        card->ui->cxDBMemoNote->setPlainText(QStringLiteral("не сохранится"));
        // Created after the card is open, so the card loads as usual and the first thing to fail
        // is its update.
        exec("CREATE FUNCTION dbo.REFUSE_DEAL() RETURNS trigger LANGUAGE plpgsql AS "
             "$$BEGIN RAISE EXCEPTION 'сделка заблокирована'; END$$; "
             "CREATE TRIGGER REFUSE_DEAL BEFORE UPDATE ON LIST_DEAL FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_DEAL()");
        QVERIFY(!card->ToolButtonSaveClick());
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        // The two blanks in the middle belong to the program's message, so keep them when editing
        // this text. The database's own words follow the colon.
        QVERIFY(script.texts().first().startsWith(QStringLiteral("Ошибка  сохранения: ")));
        QVERIFY(script.texts().first().contains(QStringLiteral("сделка заблокирована")));
        QCOMPARE(card->ADOQuery_Deal->state(), ado::DataSetState::Edit);
        QVERIFY(card->ui->ToolButtonSave->isEnabled());
        // Answering yes must not lose the note: the save fails again, so reject() leaves the
        // window open.
        script.answers = {true};
        QVERIFY(!closeCard());
        QCOMPARE(card->ui->cxDBMemoNote->toPlainText(), QStringLiteral("не сохранится"));
        script.answers = {false};
        QVERIFY(closeCard());
        QCOMPARE(stored(200, "NOTE").toString(), QStringLiteral("Первая"));
    }
    // a period that ends before it starts is refused on save, the row kept in edit
    void startAfterFinishRefused()
    {
        open(200);
        // 1 March is later than the stored finish, 10 February, which makes the period invalid
        // with this one change.
        card->ui->cxDBDateEditStart->setDate(QDate(2026, 3, 1));
        QVERIFY(!card->ToolButtonSaveClick());
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Ошибка  сохранения: Дата начала сделки позже даты её завершения. "
                                            "Исправьте период сделки.")});
        QCOMPARE(card->ADOQuery_Deal->state(), ado::DataSetState::Edit);
        QCOMPARE(stored(200, "DATE_START").toDateTime().date(), QDate(2026, 1, 10));
        // a corrected period is stored
        card->ui->cxDBDateEditFinish->setDate(QDate(2026, 3, 31));
        // Also shows that the finish entered by hand is kept: the deal stays in state 1, so
        // today's date is not put in its place.
        QVERIFY(card->ToolButtonSaveClick());
        QCOMPARE(stored(200, "DATE_FINISH").toDateTime().date(), QDate(2026, 3, 31));
    }

    // Accepted input may have blanks between the digits and either a comma or a point before the
    // decimals: "1 234,50" is stored as 1234.50.
    void sumTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");   // empty: refused
        QTest::newRow("comma and blanks") << QStringLiteral("1 234,50") << QStringLiteral("1234.50");
        QTest::newRow("point") << QStringLiteral("12.5") << QStringLiteral("12.50");
        QTest::newRow("no number") << QStringLiteral("abc") << QString();
    }
    // Types a sum and saves at once, so a text that is not a number has to be caught by the save,
    // which then returns false and leaves the stored 1500 alone.
    void sumTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        open(200);
        card->ui->cxDBCurrencyEditSumma->setText(typed);
        // setText() does not emit textEdited(), the signal Qt sends when a person types, so it is
        // emitted by hand.
        Q_EMIT card->ui->cxDBCurrencyEditSumma->textEdited(typed);
        QCOMPARE(card->ToolButtonSaveClick(), !expected.isEmpty());
        // The cast to two decimals fixes the form of the text: 12.5 reads back as "12.50" and the
        // untouched 1500 as "1500.00".
        QCOMPARE(scalar("SELECT CAST(SUMMA AS numeric(19,2))::text FROM LIST_DEAL WHERE ID_DEAL = 200").toString(),
                 expected.isEmpty() ? QStringLiteral("1500.00") : expected);
        if (expected.isEmpty()) {
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("Ошибка  сохранения: «abc» не является суммой.")});
            QCOMPARE(card->ADOQuery_Deal->state(), ado::DataSetState::Edit);
        }
        // After the refusal the row is still in edit, so a question about it would be answered no.
        script.answers = {false};
    }

    // --- the chance and the note ---

    void chance_data()
    {
        QTest::addColumn<QVariant>("storedChance");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("words");
        QTest::newRow("24") << QVariant(24) << 24 << QStringLiteral("Низкая");
        QTest::newRow("25") << QVariant(25) << 25 << QStringLiteral("Ниже средней");
        QTest::newRow("39") << QVariant(39) << 39 << QStringLiteral("Ниже средней");
        QTest::newRow("40") << QVariant(40) << 40 << QStringLiteral("Средняя");
        QTest::newRow("64") << QVariant(64) << 64 << QStringLiteral("Средняя");
        QTest::newRow("65") << QVariant(65) << 65 << QStringLiteral("Выше средней");
        QTest::newRow("79") << QVariant(79) << 79 << QStringLiteral("Выше средней");
        QTest::newRow("80") << QVariant(80) << 80 << QStringLiteral("Высокая");
        QTest::newRow("stored 0") << QVariant(0) << 10 << QStringLiteral("Низкая");
        QTest::newRow("stored 250") << QVariant(250) << 100 << QStringLiteral("Высокая");
        QTest::newRow("null") << QVariant() << 10 << QStringLiteral("Низкая");
    }
    // Checks the slider and its words for a stored chance and, above all, that bringing the value
    // into range is not mistaken for a move by the user.
    void chance()
    {
        QFETCH(QVariant, storedChance);
        QFETCH(int, position);
        QFETCH(QString, words);
        // An invalid QVariant stands for a missing chance and is written as the word NULL.
        exec(QStringLiteral("UPDATE LIST_DEAL SET CHANCE = %1 WHERE ID_DEAL = 200")
                 .arg(storedChance.isValid() ? storedChance.toString() : QStringLiteral("NULL")));
        open(200);
        QCOMPARE(card->ui->cxDBTrackBarChance->value(), position);
        QCOMPARE(card->ui->cxLabelChance->text(), words);
        // showing it does not change the row
        QCOMPARE(card->ADOQuery_Deal->state(), ado::DataSetState::Browse);
        QVERIFY(!card->ui->ToolButtonSave->isEnabled());
        QVERIFY(closeCard());
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
    }
    // Here the slider is moved after loading, so unlike in chance() the row goes into edit and
    // "Сохранить" is switched on.
    void chanceMovedAndNote()
    {
        open(200);
        card->ui->cxDBTrackBarChance->setValue(85);
        QCOMPARE(card->ui->cxLabelChance->text(), QStringLiteral("Высокая"));
        QVERIFY(card->ui->ToolButtonSave->isEnabled());
        // One character above the limit of 1000. The limit only warns: the text is not cut, and
        // all 1001 characters are stored below.
        card->ui->cxDBMemoNote->setPlainText(QString(1001, QLatin1Char('x')));
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral(" STOP ! больше чем 1000 знаков .. ")});
        QVERIFY(card->ToolButtonSaveClick());
        QCOMPARE(stored(200, "CHANCE").toInt(), 85);
        QCOMPARE(stored(200, "NOTE").toString().size(), 1001);
    }

    // --- the counterparty and its contacts ---

    void companyButton()
    {
        open(200);
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False', ONLY_USER_READ = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE = 1");
        script.said.clear();
        // For deal 200 only the absence of the refusal is checked; other messages are allowed
        // here.
        card->CompanyButtonClick();
        // the user may read the counterparty (no edit right is asked): no refusal
        QVERIFY2(!script.texts().contains(QStringLiteral(
                     "У Вас недостаточно прав доступа для просмотра карточки данного контрагента")),
                 qPrintable(script.texts().join(QLatin1Char('\n'))));
        QVERIFY(closeCard());
        open(201);
        script.said.clear();
        card->CompanyButtonClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral(
                                     "У Вас недостаточно прав доступа для просмотра карточки данного контрагента")});
        // init() does not rebuild the rights table, so the general read right is given back here
        // for the tests that follow.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True' WHERE ID_GROUP = 7 AND ID_MODULE = 1");
    }
    // The right to change contacts is that of the counterparty, and the same steps are run for a
    // user who has it and one who does not.
    void contacts_data()
    {
        QTest::addColumn<int>("deal");
        QTest::addColumn<bool>("mayWrite");
        QTest::newRow("counterparty the user may edit") << 200 << true;
        QTest::newRow("counterparty the user may not edit") << 201 << false;
    }
    // Takes the phone list through add, save and delete, then adds an e-mail, comparing the stored
    // rows after each step. Without the right, each step must say the refusal and leave the
    // database as it was.
    void contacts()
    {
        QFETCH(int, deal);
        QFETCH(bool, mayWrite);
        // Doubles as the key of the counterparty's first phone, because init() gives both the same
        // number.
        const int company = deal == 200 ? 1 : 2;
        const QString refusal = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");
        const QString count = QStringLiteral("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = %1").arg(company);
        open(deal);
        QCOMPARE(card->ADOQuery_TELEPHONES->recordCount(), 1);
        QCOMPARE(card->ADOQuery_EMAIL->recordCount(), 1);
        // "Принадлежит" of both lists names the counterparty's own person
        for (grid::TableView* v : {card->cxGridPhonesView, card->cxGridEmailView}) {
            const QList<views::LookupItem> owners =
                v->columnByFieldName(QStringLiteral("ID_CONTACT_MAN"))->editor().lookupItems;
            // Exactly one owner: a list that was not limited to the counterparty would offer
            // persons 50 and 51 together.
            QCOMPARE(owners.size(), 1);
            QCOMPARE(owners.first().key.toInt(), company == 1 ? 50 : 51);
            QCOMPARE(owners.first().text, company == 1 ? QStringLiteral("Иванов Пётр") : QStringLiteral("Чужой"));
        }
        // The address is shown just as stored, even with the file scheme; whether it may be opened
        // is decided when the button is pressed.
        QCOMPARE(card->ui->cxDBHyperLinkEditWeb->text(),
                 company == 1 ? QStringLiteral("romashka.example") : QStringLiteral("file:///etc/passwd"));
        // add: a row of the counterparty stored at once, put into edit
        card->PhoneAddClick();
        QCOMPARE(script.texts(), mayWrite ? QStringList{} : QStringList{refusal});
        // The new phone is in the table before anything is typed into it: the count goes from 1 to
        // 2 at once, and PhoneSaveClick() later fills that row in.
        QCOMPARE(scalar(count).toInt(), mayWrite ? 2 : 1);
        if (mayWrite) {
            QCOMPARE(card->ADOQuery_TELEPHONES->state(), ado::DataSetState::Edit);
            card->ADOQuery_TELEPHONES->fieldByName(QStringLiteral("telephone")).setValue(QStringLiteral("74950000001"));
            card->ADOQuery_TELEPHONES->fieldByName(QStringLiteral("fax")).setValue(QStringLiteral("Мобильный"));
            QVERIFY(card->PhoneSaveClick());
            QCOMPARE(scalar(QStringLiteral("SELECT FAX FROM LIST_TELEPHONES WHERE TELEPHONE = '74950000001'")).toString(),
                     QStringLiteral("Мобильный"));
        }
        // save of an edited row asks the right as well
        script.said.clear();
        // After the add, the current row is the new phone, so the row from init() has to be found
        // again.
        QVERIFY(card->ADOQuery_TELEPHONES->locate(QStringLiteral("ID_TELPHONE"), company));
        card->ADOQuery_TELEPHONES->edit();
        card->ADOQuery_TELEPHONES->fieldByName(QStringLiteral("ADD_TEL_NUMBER")).setValue(QStringLiteral("15"));
        // The dataset lets even the reader start an edit; it is the save that asks the right and
        // returns false.
        QCOMPARE(card->PhoneSaveClick(), mayWrite);
        // A missing extension reads as an empty text, which compares equal to the null QString
        // expected for the reader.
        QCOMPARE(scalar(QStringLiteral("SELECT isnull(ADD_TEL_NUMBER, '') FROM LIST_TELEPHONES WHERE ID_TELPHONE = %1")
                            .arg(company)).toString(),
                 mayWrite ? QStringLiteral("15") : QString());
        if (!mayWrite) {
            QVERIFY(script.texts().join(QLatin1Char('\n')).contains(refusal));
            card->PhoneRefreshClick();
        }
        // delete: the grid's question, then the right
        script.said.clear();
        QVERIFY(card->ADOQuery_TELEPHONES->locate(QStringLiteral("ID_TELPHONE"), company));
        // The question is answered yes for the reader too, so his phone survives because of the
        // right and not because of the answer.
        script.answers = {true};
        card->PhoneDeleteClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_TELPHONE = %1").arg(company)).toInt(),
                 mayWrite ? 0 : 1);
        // e-mails the same way
        script.said.clear();
        card->EmailAddClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE ID_COMPANY = %1").arg(company)).toInt(),
                 mayWrite ? 2 : 1);
        QCOMPARE(script.texts(), mayWrite ? QStringList{} : QStringList{refusal});
        // The added e-mail may still be in edit when the card is dropped; a question about it
        // would be answered no.
        script.answers = {false};
    }
    // Checks the four ways out of the card, namely the two calls, the mail and the web address,
    // with nothing really dialled or opened: the calls go to CardWindow and the addresses to the
    // catcher.
    void callWriteAndWeb()
    {
        testenv::UrlCatcher catcher;
        // The opener holds a reference to the local catcher, so it has to be taken out again
        // before this function ends, which the last line does.
        grid::setHyperlinkOpener([&catcher](const QUrl& url) { catcher.open(url); });
        open(200);
        // "Позвонить": the softphone closed, then the row's number with its person
        QVERIFY(card->ADOQuery_TELEPHONES->locate(QStringLiteral("ID_TELPHONE"), 1));
        // The counter runs on from earlier tests, so the step is measured as a difference.
        const int closedBefore = mw->softPhoneClosed;
        card->PhoneCallClick();
        QCOMPARE(mw->softPhoneClosed, closedBefore + 1);
        QCOMPARE(mw->dialled, QStringList{QStringLiteral("1|50|10|74951234567")});
        // the responsible user's hidden call button: the user's SIP login
        card->UserCallClick(true);
        QCOMPARE(mw->dialled.last(), QStringLiteral("0|0|10|701"));
        // "Написать": mailto: and the address
        card->EmailWriteClick();
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:info@romashka.example"))});
        // "Web:" opens http(s) only
        card->ui->ButtonWebOpen->click();
        QCOMPARE(catcher.opened.last(), QUrl(QStringLiteral("http://romashka.example")));
        QVERIFY(closeCard());
        open(201);
        catcher.opened.clear();
        script.said.clear();
        card->ui->ButtonWebOpen->click();
        // For the file address nothing reaches the opener, and the user is told which address was
        // not opened.
        QVERIFY(catcher.opened.isEmpty());
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Адрес не открыт: file:///etc/passwd")});
        grid::setHyperlinkOpener({});
    }
    // The window is modal, so UserMessageClick() does not return until it is closed. Its fields
    // have to be read from inside that wait and kept in local variables for the checks afterwards.
    void userMessage()
    {
        // the real message window, read while it is up and closed unsent
        tasks::InstallMessageWindows();
        open(200);
        QString recipient;
        bool choose = true, shown = false;
        // Queued before the click and run by the modal window's own event loop; placed after the
        // click it would come too late.
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<Tfrm_NewTxtNotePad*>(QApplication::activeModalWidget());
            // A failed check here leaves just the lambda, so shown stays false and the outer check
            // reports it too.
            QVERIFY(w);
            shown = true;
            recipient = w->RecipientName;
            choose = w->ChooseRecipients;
            // Ends the modal loop without sending, which lets the click return.
            w->reject();
        });
        card->UserMessageClick(false);
        QVERIFY(shown);
        // The argument false picks the creator, user 11, where true in callWriteAndWeb() picked
        // the responsible user. The recipient is fixed, so choosing others is off.
        QCOMPARE(recipient, QStringLiteral("Вера Козлова"));
        QVERIFY(!choose);
    }

    // --- "Управление" ---

    void newDeal_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("adding allowed") << false;
        QTest::newRow("adding blocked") << true;
    }
    // unsaved changes answered no twice: cancelled, the card closes, then the new deal
    void newDeal()
    {
        QFETCH(bool, blocked);
        // Set straight in the logged-in user's loaded rights, without going through the database.
        DataModule1->ModuleRights[20].BlockAddButton = blocked;
        testwin::watch(QStringLiteral("Tfrm_SetDealType"));   // closed without a choice
        auto list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(QStringLiteral("SELECT ID_DEAL FROM LIST_DEAL ORDER BY ID_DEAL"));
        list->open();
        open(200, list.get());
        card->ui->cxDBMemoNote->setPlainText(QStringLiteral("не сохранять"));
        // The first answer is for the command's own question, the second for the one asked by
        // closing.
        script.answers = {false, false};
        card->dxBarButtonNew->trigger();
        QVERIFY(card->isHidden());
        QCOMPARE(script.texts(TMessageScript::Question),
                 (QStringList{QStringLiteral("Сохранить предварительно изменения в карточке ?"),
                              QStringLiteral("Сохранить изменения ?")}));
        QCOMPARE(stored(200, "NOTE").toString(), QStringLiteral("Первая"));
        // Still empty although the card is hidden: hiding it is not enough to start the new deal.
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_SetDealType")).isEmpty());
        // the sequence starts when the opener deletes the card
        card.reset();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SetDealType")).size(), blocked ? 0 : 1);
        DataModule1->ModuleRights[20].BlockAddButton = false;
    }
    // Runs the command twice, on a deal the user may not edit and on one he may. In the second
    // case the new responsible user is written by the picker, so the card has to read its row
    // again and pass the change on to the caller's list.
    void reassign()
    {
        auto list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(QStringLiteral("SELECT ID_DEAL, ID_MANAGER FROM LIST_DEAL ORDER BY ID_DEAL"));
        list->open();
        list->last();
        // the real picker, the new responsible chosen in it
        testwin::answerUserPicker(QStringLiteral("Вера Козлова"));
        // refused: no picker
        open(201);
        // The right is asked before anything else, so the refusal is the sole message and no
        // picker window is recorded.
        card->dxBarButtonReassign->trigger();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("У Вас недостаточно прав доступа для редактирования данной сделки")});
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact")).isEmpty());
        QVERIFY(closeCard());
        // allowed: the unsaved change answered no, the picker with its fields
        script.said.clear();
        open(200, list.get());
        card->ui->cxDBMemoNote->setPlainText(QStringLiteral("не сохранять"));
        script.answers = {false};
        card->dxBarButtonReassign->trigger();
        // This text has no blank before the question mark, unlike the similar one in newDeal();
        // both are compared exactly.
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Сохранить предварительно изменения в карточке?")});
        // When no picker was recorded, value(0) gives an empty record where indexing would run out
        // of range.
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact")).value(0);
        QVERIFY(r.shown);
        QCOMPARE(r.fields.value(QStringLiteral("Mode")).toInt(), 20);
        QCOMPARE(r.fields.value(QStringLiteral("DealId")).toInt(), 200);
        QCOMPARE(r.fields.value(QStringLiteral("PreviousManagerName")).toString(), Me + QStringLiteral(", Продажи"));
        QCOMPARE(r.fields.value(QStringLiteral("CompanyName")).toString(), QStringLiteral("ООО «Ромашка»"));
        // The picker is handed the card's own dataset, not the caller's list.
        QCOMPARE(r.fields.value(QStringLiteral("CallerDataSet")).value<QObject*>(), card->ADOQuery_Deal);
        QVERIFY(r.hidden.contains(QStringLiteral("CheckBox_check_contact")));
        // the row read again: the new responsible, the unsaved note dropped
        QCOMPARE(editorText(card->ui->cxButtonEditResponsible), QStringLiteral("Вера Козлова, Продажи"));
        // Reading the row again replaces the typed note with the stored one, in keeping with the
        // answer no.
        QCOMPARE(card->ui->cxDBMemoNote->toPlainText(), QStringLiteral("Первая"));
        // "Сохранить" was not used, yet the card counts as changed, and that makes the close below
        // refresh the list.
        QVERIFY(card->recordChanged());
        list->first();
        QVERIFY(closeCard());
        QCOMPARE(list->fieldByName(QStringLiteral("ID_DEAL")).asInteger(), 200);
        // The list was read with user 10 in this row, so 11 shows that it was reopened.
        QCOMPARE(list->fieldByName(QStringLiteral("ID_MANAGER")).asInteger(), 11);
    }
    // no machine-wide key: the registry message, then the report's own failure
    void printWithoutMachineKey()
    {
        testwin::watch(QStringLiteral("Tfrm_ReportToProgect"));
        open(200);
        card->dxBarButtonPrint->trigger();
        const QStringList said = script.texts(TMessageScript::Plain);
        // Both messages are expected in this order: the missing setting is reported, and the print
        // command still goes on to the report, which then fails by itself.
        QCOMPARE(said.size(), 2);
        QCOMPARE(said[0], QStringLiteral("Не могу получить доступ к ветке в настройках "
                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
        QVERIFY2(said[1].startsWith(QStringLiteral("Ошибка вызова отчета ")), qPrintable(said[1]));
        // The report has no template to show, so its window must not have come up.
        QVERIFY(!testwin::recordsOf(QStringLiteral("Tfrm_ReportToProgect")).value(0).shown);
    }
    // The second row removes the counterparty while the deal stays, to see that the report still
    // prints.
    void printTemplate_data()
    {
        QTest::addColumn<bool>("companyRemoved");
        QTest::newRow("the deal") << false;
        QTest::newRow("its counterparty removed") << true;
    }
    // a fixture template: the PDF of the prepared pages shows the deal
    void printTemplate()
    {
        QFETCH(bool, companyRemoved);
        const QString path = tmp.filePath(QStringLiteral("deal.tdr"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The lines between #each and #end repeat for each row of the deal's dataset. "Конец"
            // stands after the loop, so it is printed even when the dataset has no rows.
            f.write(QStringLiteral("<html><body><p>[#report 1 A4 portrait 10 10 10 10]</p>"
                                   "<p>[#each frxDBDataset1]</p>"
                                   "<p>Сделка [frxDBDataset1.\"ID_DEAL\"]: [frxDBDataset1.\"COMPANY_NAME\"]</p>"
                                   "<p>Вид: [frxDBDataset1.\"TYPE_DEAL\"], состояние: [frxDBDataset1.\"STATUS_DEAL\"]</p>"
                                   "<p>Создал: [frxDBDataset1.\"MANAGER_NAME_ADD\"]</p>"
                                   "<p>[#end]</p><p>Конец</p></body></html>").toUtf8());
        }
        // The print command finds its template through this machine-wide value, the one whose
        // absence printWithoutMachineKey() checks.
        testenv::writeSystemValue(QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant"), QStringLiteral("ReportDealCard"),
                                  path);
        // Done before the card is opened, so the card and the report both work without the
        // counterparty.
        if (companyRemoved)
            exec("DELETE FROM COMPANY WHERE ID_COMPANY = 1");
        QList<QStringList> pages;
        QStringList details;
        // Called with the report window while it is up. A check that fails inside leaves only this
        // callback, and pages then stays empty, which the page count below catches.
        testwin::watch(QStringLiteral("Tfrm_ReportToProgect"), [&](QDialog* w) {
            QCoreApplication::processEvents();
            auto* r = w->findChild<report::Report*>(QStringLiteral("frxReport1"));
            QVERIFY(r && r->prepared());
            // the deal's files and documents are read by the deal's key
            for (const char* n : {"ADOQuery_SELECT_ATCH_DOC_PROGECT", "ADOQuery_LIST_DOCUMENTS"}) {
                auto* q = w->findChild<ado::Query*>(QLatin1String(n));
                QVERIFY(q && q->active());
                details << QStringLiteral("%1=%2").arg(QLatin1String(n)).arg(
                    q->paramByName(QStringLiteral("ID_DEAL")).value().toInt());
            }
            const QString pdf = tmp.filePath(QStringLiteral("deal.pdf"));
            report::exportPrepared(*r->prepared(), pdf, report::defaultExportOptions(report::ExportFormat::Pdf));
            pages = reportfx::pdfPages(pdf);
        });
        open(200);
        card->dxBarButtonPrint->trigger();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('\n'))));
        QCOMPARE(pages.size(), 1);
        const QString text = pages[0].join(QLatin1Char('\n'));
        // Without the counterparty the deal's row drops out of the report altogether, so its type
        // and creator are missing along with the company name.
        QCOMPARE(text.contains(QStringLiteral("Сделка 200: ООО «Ромашка»")), !companyRemoved);
        QCOMPARE(text.contains(QStringLiteral("Вид: Поставка, состояние: Открыта")), !companyRemoved);
        QCOMPARE(text.contains(QStringLiteral("Создал: Вера Козлова")), !companyRemoved);
        QVERIFY(text.contains(QStringLiteral("Конец")));
        if (!companyRemoved)
            QCOMPARE(details, QStringList({QStringLiteral("ADOQuery_SELECT_ATCH_DOC_PROGECT=200"),
                                           QStringLiteral("ADOQuery_LIST_DOCUMENTS=200")}));
        // init() does not restore COMPANY, and the later tests need counterparty 1 for deal 200.
        if (companyRemoved)
            exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, URL_COMPANY, TRASH) VALUES "
                 "(1, 'ООО «Ромашка»', 10, 'romashka.example', 0)");
    }

    // the configurator shows card form 14 in design mode: the layout only, no data, nothing said
    void designModeThroughConfigurator()
    {
        bool done = false;
        bool checked = false;
        // Has to be registered before the call that shows the window. The first function picks the
        // card out of the windows shown, the second examines it.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_DealCard*>(w) != nullptr; },
                                [&checked](QWidget* w) {
                                    auto* d = static_cast<Tfrm_DealCard*>(w);
                                    // Inside the configurator the global frm_DealCard points at
                                    // the card being shown; the last check of this test wants it
                                    // null again once the card is closed.
                                    checked = d->DesignMode && d == frm_DealCard && !d->ui->GroupBoxConig->isHidden()
                                              && !d->ADOQuery_Deal->active() && !d->ui->ToolButtonSave->isEnabled()
                                              && !d->ui->cxButtonOpenState->isEnabled()
                                              && !d->ui->ToolButton_cxTabSheetFiles->isEnabled();
                                },
                                done);
        DataModule1->OpenFormInDesignMode(14, QByteArray(), true, QStringLiteral("False"));
        QVERIFY(done);
        QVERIFY(checked);
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('\n'))));
        QVERIFY(!frm_DealCard);
    }

    // --- the window ---

    void grabs()
    {
        open(200);
        // A fixed size keeps the pictures comparable from run to run.
        card->resize(1100, 640);
        // The names follow the order of the tabs, since the same index goes to ShowPage() and into
        // the file name. The count check below catches a page added or removed, but not two that
        // changed places.
        const QStringList pages = {QStringLiteral("common"), QStringLiteral("custom_fields"), QStringLiteral("tasks"),
                                   QStringLiteral("documents"), QStringLiteral("money"), QStringLiteral("files")};
        QCOMPARE(card->ui->cxPageControl1->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            card->ShowPage(i);
            QCoreApplication::processEvents();
            testenv::grabTo(card.get(), QStringLiteral("deal_card_") + pages[i] + QStringLiteral(".png"));
        }
        // Going through the pages has visited the additional fields, which is what opens their
        // query.
        QVERIFY(card->ADOQuery_ADD_FIELD->active());
        QVERIFY(closeCard());
        open(201);
        testenv::grabTo(card.get(), QStringLiteral("deal_card_read_only.png"));
        QVERIFY(closeCard());
        // design mode: the layout only
        card = std::make_unique<Tfrm_DealCard>(nullptr);
        card->DesignMode = true;
        card->show();
        QCoreApplication::processEvents();
        QVERIFY(!card->ui->GroupBoxConig->isHidden());
        QVERIFY(!card->ADOQuery_Deal->active());
        QVERIFY(!card->ui->ToolButtonSave->isEnabled());
        QVERIFY(!card->ui->dxBarSubItemControl->isEnabled());
        QVERIFY(!card->ui->cxGridPhones->isEnabled());
        QVERIFY(!card->ui->ToolButton_cxTabSheetTasks->isEnabled());
        // Switching to the common page stays possible, while the tasks page, the contacts and the
        // commands are off.
        QVERIFY(card->ui->ToolButton_cxTabSheetCommon->isEnabled());
        // No row is loaded, so none of the three state buttons may be pressed.
        QVERIFY(!pressedState());
        testenv::grabTo(card.get(), QStringLiteral("deal_card_design_mode.png"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots. The moc
// file is included after it because the Q_OBJECT class is declared in this source file and not in
// a header.
QTEST_MAIN(TestDealCard)
#include "tst_dealcard.moc"
