// The contact person card on the real main window, logged in against a real PostgreSQL
// as the program's restricted login, offscreen: its mode by right, the full name, the
// save and what it stores, the close, the channel lists and the tasks tab.
#include "ContactCardHooks.h"
#include "ChannelPickerHooks.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewTaskHooks.h"
#include "TDataModule1.h"
#include "TaskListHooks.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ContactManDiscript.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ContactManDiscript.h"
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <memory>

namespace {
// The account created in initTestCase and the login that follows both use this one value. Its
// Cyrillic letters take non-ASCII text through the login as well.
const QString Password = QStringLiteral("Пароль-1");

// the main window with its telephone calls recorded
struct DialRecorder : Tfrm_MainWindow {
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // Filled by brace initialisation in DialPhoneNumber, so the member order has to match the
    // argument order there. The first three are all int, and swapping two of them would still
    // compile.
    struct Call { int company, person, user; QString number; };
    std::vector<Call> calls;
    int closedPhones = 0;
    void DialPhoneNumber(int CompanyId, int ContactManId, int UserId, const QString& Number) override
    {
        calls.push_back({CompanyId, ContactManId, UserId, Number});
    }
    // Only counts. dialAndWrite expects exactly one close for one dialled number, and init() sets
    // the counter back to zero.
    void CloseSoftPhone() override { ++closedPhones; }
};

} // namespace

// One database, one login and one main window serve the whole run; the contact persons and their
// lists are rebuilt by init() before each test and each data row. Most tests open a card, act on
// its widgets or datasets, then compare the messages in `script` and the rows read back through
// SQL. Rights, managers and counterparties are set up once, so a test that changes such shared
// tables has to put them back itself.
class TestContactCard : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Lives from initTestCase to cleanupTestCase and is released through deleteWindows. What it
    // records outlives a single test, hence the clearing in init().
    DialRecorder* mw = nullptr;
    ado::ConnectionSettings db;
    // Owns the card on test. Pointers returned by open() and references from channel() are
    // borrowed from it and die with the next open() or with cleanup().
    std::unique_ptr<Tfrm_ContactManDiscript> card;

    // Prepares data through execAsOwner rather than the login being tested, so the restricted
    // rights do not limit the fixtures. An SQL error ends the whole run by qFatal, printing the
    // statement, because checks made on a half-built fixture would mean nothing.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // Reads one column straight from the table, past the card, to prove what was really stored.
    // The column name is pasted into the SQL text, so pass only fixed names. The default id 50 is
    // the fully filled person from init().
    QVariant person(const char* column, int id = 50)
    {
        return scalar(QStringLiteral("SELECT %1 FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = %2")
                          .arg(QLatin1String(column)).arg(id));
    }
    // Opens a fresh card the way most tests need it. The defaults suit persons 50 and 52, who
    // belong to counterparty 1; person 51 needs company 2 passed along.
    Tfrm_ContactManDiscript* open(int personId = 50, int company = 1)
    {
        // Destroys the old card before the next one is constructed. Assigning the new one directly
        // would build it first and leave two cards alive for a moment.
        card.reset();
        card = std::make_unique<Tfrm_ContactManDiscript>(nullptr);
        // The constructor is told neither id, so both have to be in place before show(); the tests
        // read loaded values from the card as soon as open() returns.
        card->ContactManId = personId;
        card->CompanyId = company;
        card->show();
        // Lets events queued while showing run now, so callers meet a settled window.
        QCoreApplication::processEvents();
        return card.get();
    }
    // Dereferences the result without a check, so the name must be one the card has: phones,
    // emails, skype, icq or other. It looks in the current card, so call open() first.
    Tfrm_ContactManDiscript::TChannel& channel(const char* name) { return *card->Channel(QLatin1String(name)); }
    // Collects the values in list order, so comparing the result checks the sorting as well as
    // which rows are present.
    QList<int> keys(ado::DataSet* list, const char* field)
    {
        QList<int> out;
        const int f = list->fieldIndex(QLatin1String(field));
        list->forEachRow([&](int row) { out << list->value(row, f).toInt(); });
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Many tests close the card. Qt quits the application by default when the last visible
        // window closes, which would disturb the event loops that later tests run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        // Has to come before the two updates below: they change existing rights rows of group 7
        // and add none.
        testmain::addGroupRights(db.database);
        // counterparties editable only when the user is responsible; tasks readable when
        // created or executed by the user, editable only when executed
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE = 1");
        // Together with the tasks in tasksTab this gives three cases: a task the user executes can
        // be edited, one he only created can be read, and one he has no part in stays hidden.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False', ALL_EDIT = 'False', CREATOR_READ = 'True', "
             "EXECUTER_READ = 'True', EXECUTER_EDIT = 'True' WHERE ID_GROUP = 7 AND ID_MODULE = 2");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Вера Козлова', 'vera', 'True')");
        // Manager 10 is the user who logs in, 11 is someone else. With the right set above,
        // counterparty 1 opens for editing and counterparty 2 read-only.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0)");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок')");
        exec("INSERT INTO LIST_TIP_TELEPHONES (TIP_TELEPHONES) VALUES ('Рабочий'), ('Мобильный')");
        mw = testmain::newWindows<DialRecorder>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // The fixtures and the expected dial record name user 10 outright. If the login gave
        // another id, this stops the run here, since Qt Test skips the tests when initTestCase
        // fails.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // Needed for the way in through the main window, which finds the card by its hook. open()
        // constructs the card directly and does not depend on it.
        tasks::InstallContactCardWindows();
    }
    void cleanupTestCase()
    {
        // Teardown goes in reverse order of use: the card, then the windows, then the message
        // script, and last the data module that was created first.
        card.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // Qt Test calls this before every test function and also before every data row, so rows cannot
    // see each other's changes.
    void init()
    {
        // Tests count messages exactly, so nothing said or answered earlier may be left over.
        testcore::beginScriptedTest(script);
        // The rows that refer to a person go first and the persons last. The positions list and
        // the custom field settings are not cleared here; the tests that use them do that
        // themselves.
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_TELEPHONES; DELETE FROM LIST_EMAIL_CLIENT; "
             "DELETE FROM LIST_SKYPE_NUMBERS; DELETE FROM LIST_ICQ_NUMBERS; DELETE FROM LIST_ADD_COMMUNICATION; "
             "DELETE FROM LIST_CONTACT_MAN");
        // Three persons with different jobs. 50 has nearly everything filled and belongs to the
        // user's own counterparty. 51 belongs to the other manager's and carries the stored "none"
        // values, 1899-12-30 and 0:00:00. 52 has only a surname and NULL elsewhere, for the blank
        // cases.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, FAM_PART, NAME_PART, "
             "OTCH_PART, DISCRIPTION_CONTACT_MAN, DISCRIPTION_CONTACT_MAN2, DATA_HAPY, RECOM_TIME_CONTACT, SEX, "
             "ID_LIST_STATUS_CONTACT_MAN, CABINET_LOGIN, TRASH) VALUES "
             "(50, 1, 'Иванов Пётр', 'Иванов', 'Пётр', NULL, 'Директор', 'Звонить после обеда', '1980-05-17', "
             "'9:30:00', 'Мужской', 3, 'ivanov', 0), "
             "(51, 2, 'Чужой Человек', 'Чужой', 'Человек', NULL, NULL, NULL, '1899-12-30', '0:00:00', NULL, NULL, "
             "NULL, 0), "
             "(52, 1, 'Сидоров', 'Сидоров', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0)");
        // Gives person 50 a web-cabinet password row. Cost 4 is the lowest that bf accepts, which
        // keeps this cheap although it runs before every test row.
        exec("INSERT INTO LIST_CONTACT_MAN_CABINET (ID_CONTACT_MAN, CABINET_PASS) VALUES (50, public.crypt('секрет', public.gen_salt('bf', 4)))");
        // Tests compare the number of recorded windows and calls with exact values, so both start
        // from nothing each time.
        testwin::reset();
        mw->calls.clear();
        mw->closedPhones = 0;
    }
    // Runs after a failed test too, so a card left open by an early return does not reach the next
    // one.
    void cleanup() { card.reset(); }

    // --- mode ---

    void modeFollowsTheCounterpartyRight_data()
    {
        QTest::addColumn<int>("personId");
        QTest::addColumn<int>("company");
        QTest::addColumn<bool>("editable");
        QTest::newRow("own counterparty") << 50 << 1 << true;
        QTest::newRow("another's counterparty") << 51 << 2 << false;
    }
    void modeFollowsTheCounterpartyRight()
    {
        QFETCH(int, personId);
        QFETCH(int, company);
        QFETCH(bool, editable);
        Tfrm_ContactManDiscript* c = open(personId, company);
        QCOMPARE(c->Editable, editable);
        for (QLineEdit* e : {c->ui->Edit_fam, c->ui->Edit_name, c->ui->Edit_otch, c->ui->Edit_Descript, c->ui->MaskEdit_hapy})
            QCOMPARE(e->isReadOnly(), !editable);
        // Read-only in both modes, because the full name is built from the three parts and not
        // typed.
        QVERIFY(c->ui->Edit_FIO->isReadOnly());
        QCOMPARE(c->ui->Memo_prim->isReadOnly(), !editable);
        QCOMPARE(c->ui->TimeEdit_contact->isReadOnly(), !editable);
        QCOMPARE(c->ui->ToolButton_FIO->isEnabled(), editable);
        QCOMPARE(c->ui->ToolButton_Descript->isEnabled(), editable);
        // Only adding follows the right here. Save is off in both modes since nothing is pending
        // on a freshly opened card, while Refresh and Delete stay enabled; the refusal to delete
        // is checked further down.
        for (const char* name : {"phones", "emails", "skype", "icq", "other"}) {
            QCOMPARE(channel(name).AddButton->isEnabled(), editable);
            QVERIFY(!channel(name).SaveButton->isEnabled());
            QVERIFY(channel(name).RefreshButton->isEnabled());
            QVERIFY(channel(name).DeleteButton->isEnabled());
        }
        // what stays in either mode
        QVERIFY(channel("phones").ExtraButton->isEnabled());
        QVERIFY(channel("emails").ExtraButton->isEnabled());
        QVERIFY(c->TasksAdd->isEnabled());
        QVERIFY(c->TasksRefresh->isEnabled());
        QVERIFY(script.said.empty());
        QCOMPARE(frm_ContactManDiscript, c);
        if (!editable) {
            // a read-only list deletes nothing, even asked
            exec("INSERT INTO LIST_SKYPE_NUMBERS (SKYPE_NAME, ID_COMPANY, ID_CONTACT_MAN) VALUES ('chuzhoy', 2, 51)");
            // The row was inserted after the card had loaded its lists, so without a refresh there
            // would be nothing to delete and the check would prove nothing.
            channel("skype").RefreshButton->trigger();
            // A "yes" is ready on purpose: if the card did ask and went on to delete, the count
            // below would drop to 0.
            script.answers = {true};
            channel("skype").DeleteButton->trigger();
            QCOMPARE(scalar("SELECT count(*) FROM LIST_SKYPE_NUMBERS").toInt(), 1);
            testenv::grabTo(c, QStringLiteral("contact_card_read_only.png"));
        }
    }

    void globalPointerLivesWithTheOpenedCard()
    {
        // the main window's entry point: the card through its hook, modal, deleted after
        bool seen = false;
        // Queued before the modal call, because OpenContactPersonCard returns only after the card
        // closes. The timer fires inside the card's own event loop, looks at it and closes it.
        QTimer::singleShot(0, [&] {
            seen = frm_ContactManDiscript && frm_ContactManDiscript->ContactManId == 50
                   && frm_ContactManDiscript->CompanyId == 1;
            if (frm_ContactManDiscript)
                frm_ContactManDiscript->close();
        });
        mw->OpenContactPersonCard(50, 1, true);
        QVERIFY(seen);
        QCOMPARE(frm_ContactManDiscript, nullptr);
        QVERIFY(script.said.empty());
    }

    // --- the fields ---

    void fullNameFromParts_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("full");
        QTest::newRow("all three") << "Иванов" << "Пётр" << "Сергеевич" << "Иванов Пётр Сергеевич";
        QTest::newRow("blanks around") << "  Иванов " << " Пётр  " << "\tСергеевич " << "Иванов Пётр Сергеевич";
        QTest::newRow("surname and name") << "Иванов" << "Пётр" << "" << "Иванов Пётр";
        QTest::newRow("name and patronymic") << "" << "Пётр" << "Сергеевич" << "Пётр Сергеевич";
        QTest::newRow("surname and patronymic") << "Иванов" << "   " << "Сергеевич" << "Иванов Сергеевич";
        QTest::newRow("name only") << "" << "Пётр" << "" << "Пётр";
        QTest::newRow("none") << " " << "" << "  " << "";
    }
    void fullNameFromParts()
    {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, patronymic);
        QFETCH(QString, full);
        QCOMPARE(Tfrm_ContactManDiscript::BuildFullName(surname, name, patronymic), full);
        // typed into the card, each change rebuilds it
        Tfrm_ContactManDiscript* c = open();
        c->ui->Edit_fam->setText(surname);
        c->ui->Edit_name->setText(name);
        c->ui->Edit_otch->setText(patronymic);
        // Person 50 starts with a name of his own, so this holds only if changes to all three
        // fields reach the full name, including those that clear a part.
        QCOMPARE(c->ui->Edit_FIO->text(), full);
    }

    void storedNoneValuesShowBlank_data()
    {
        // Birthday and time are SQL literals with their own quotes, so that NULL can be given
        // bare; they are pasted into the UPDATE as they stand.
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shownBirthday");
        QTest::addColumn<QTime>("shownTime");
        QTest::newRow("null, null") << "NULL" << "NULL" << "" << QTime(0, 0);
        // 1899-12-30 is day zero of the Delphi and OLE date type, so it stands for "no date" and
        // must not be shown as a birthday.
        QTest::newRow("zero date, zero time") << "'1899-12-30'" << "'0:00:00'" << "" << QTime(0, 0);
        QTest::newRow("a date, a time") << "'1980-05-17'" << "'9:30:00'" << "17.05.1980" << QTime(9, 30);
        QTest::newRow("time with leading zero") << "NULL" << "'09:30'" << "" << QTime(9, 30);
        // The column holds free text, so something that is no time can be stored. The card then
        // shows 0:00 and says nothing.
        QTest::newRow("time that does not read") << "NULL" << "'после обеда'" << "" << QTime(0, 0);
    }
    void storedNoneValuesShowBlank()
    {
        QFETCH(QString, birthday);
        QFETCH(QString, time);
        QFETCH(QString, shownBirthday);
        QFETCH(QTime, shownTime);
        exec(QStringLiteral("UPDATE LIST_CONTACT_MAN SET DATA_HAPY = %1, RECOM_TIME_CONTACT = %2 WHERE ID_CONTACT_MAN = 50")
                 .arg(birthday, time));
        Tfrm_ContactManDiscript* c = open();
        // An empty masked field still returns its two dots, with blanks where the digits would be.
        // Without the blanks that is "..", which counts as empty here; "17.05.1980" passes through
        // unchanged.
        QString shown = c->ui->MaskEdit_hapy->text();
        shown.remove(QLatin1Char(' '));
        QCOMPARE(shown == QLatin1String("..") ? QString() : shown, shownBirthday);
        QCOMPARE(c->ui->TimeEdit_contact->time(), shownTime);
        QVERIFY(script.said.empty());
    }

    // Changes every field the card edits except the name, saves, and reads the row back by SQL.
    // Surname " Петров " and patronymic "Ильич  " show the difference: the full name is stored
    // trimmed as "Петров Пётр Ильич", the parts keep their blanks.
    void savedValuesReadBack()
    {
        Tfrm_ContactManDiscript* c = open();
        QCOMPARE(c->ui->Edit_FIO->text(), QStringLiteral("Иванов Пётр"));
        c->ui->Edit_fam->setText(QStringLiteral(" Петров "));
        c->ui->Edit_otch->setText(QStringLiteral("Ильич  "));
        c->ui->Edit_Descript->setText(QStringLiteral("Главный инженер"));
        c->ui->Memo_prim->setPlainText(QStringLiteral("Новая заметка"));
        c->ui->MaskEdit_hapy->setText(QStringLiteral("01.02.1975"));
        c->ui->TimeEdit_contact->setTime(QTime(14, 5));
        c->SaveClick();
        QVERIFY(script.said.empty());
        // A successful save also closes the card, with no question. The object itself stays alive
        // until the next open() or cleanup().
        QVERIFY(!c->isVisible());
        QCOMPARE(person("CONTACT_MAN_NAME").toString(), QStringLiteral("Петров Пётр Ильич"));
        // the parts as typed
        QCOMPARE(person("FAM_PART").toString(), QStringLiteral(" Петров "));
        QCOMPARE(person("OTCH_PART").toString(), QStringLiteral("Ильич  "));
        QCOMPARE(person("DISCRIPTION_CONTACT_MAN").toString(), QStringLiteral("Главный инженер"));
        QCOMPARE(person("DISCRIPTION_CONTACT_MAN2").toString(), QStringLiteral("Новая заметка"));
        QCOMPARE(person("DATA_HAPY").toDateTime().date(), QDate(1975, 2, 1));
        // Stored as text with seconds. The hour has no leading zero, as the "0:00:00" of the blank
        // case shows.
        QCOMPARE(person("RECOM_TIME_CONTACT").toString(), QStringLiteral("14:05:00"));
        // what the card does not edit stays as loaded
        QCOMPARE(person("SEX").toString(), QStringLiteral("Мужской"));
        QCOMPARE(person("ID_LIST_STATUS_CONTACT_MAN").toInt(), 3);
        QCOMPARE(person("ID_COMPANY").toInt(), 1);
        QCOMPARE(person("CABINET_LOGIN").toString(), QStringLiteral("ivanov"));
    }

    void blankBirthdayAndTimeStoredAsNone()
    {
        // Person 52 starts with NULL in both fields, and the test touches neither before saving.
        Tfrm_ContactManDiscript* c = open(52);
        c->ui->Edit_name->setText(QStringLiteral("Иван"));
        c->SaveClick();
        QVERIFY(script.said.empty());
        QVERIFY(person("DATA_HAPY", 52).isNull());
        // The two blanks are stored differently: the birthday stays NULL, the time becomes the
        // text "0:00:00". Opening the card again must read both as not set.
        QCOMPARE(person("RECOM_TIME_CONTACT", 52).toString(), QStringLiteral("0:00:00"));
        QCOMPARE(person("CONTACT_MAN_NAME", 52).toString(), QStringLiteral("Сидоров Иван"));
        QVERIFY(person("ID_LIST_STATUS_CONTACT_MAN", 52).isNull());
        // A null and an empty QString compare equal, so this accepts NULL as well as an empty
        // text.
        QCOMPARE(person("SEX", 52).toString(), QString());
        // opened again: both shown as not set
        c = open(52);
        QCOMPARE(c->ui->TimeEdit_contact->time(), QTime(0, 0));
        QCOMPARE(c->ui->MaskEdit_hapy->text().remove(QLatin1Char(' ')), QStringLiteral(".."));
    }

    void refusedSavesWriteNothing_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("said");
        QTest::newRow("all parts blank") << "" << "" << QStringLiteral("ВНИМАНИЕ поле ФИО не заполнено");
        // Two ways for a date to be wrong: "12.0" leaves the mask unfinished, while "31.02.1990"
        // fills it completely but is no calendar day. Checking only that the mask is full would
        // let the second one through.
        QTest::newRow("half-typed birthday") << "Петров" << "12.0" << QStringLiteral("Ошибка изменения дата рождения");
        QTest::newRow("impossible birthday") << "Петров" << "31.02.1990" << QStringLiteral("Ошибка изменения дата рождения");
    }
    void refusedSavesWriteNothing()
    {
        QFETCH(QString, surname);
        QFETCH(QString, birthday);
        QFETCH(QString, said);
        Tfrm_ContactManDiscript* c = open();
        c->ui->Edit_fam->setText(surname);
        // Person 50 has no patronymic, so clearing surname and name leaves the full name empty. In
        // the other rows the surname changes to "Петров", and the old name found in the table
        // afterwards proves that the whole save was refused, not just the birthday.
        if (surname.isEmpty())
            c->ui->Edit_name->clear();
        c->ui->MaskEdit_hapy->setText(birthday);
        c->SaveClick();
        // Exactly one message: the save stops at the first problem it meets.
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY2(script.said.front().text.startsWith(said), qPrintable(script.said.front().text));
        QVERIFY(c->isVisible());
        QCOMPARE(person("CONTACT_MAN_NAME").toString(), QStringLiteral("Иванов Пётр"));
        QCOMPARE(person("DATA_HAPY").toDateTime().date(), QDate(1980, 5, 17));
    }

    void positionPickedIntoTheField()
    {
        // the real positions list: "Бухгалтер" picked into the control it was given
        exec("DELETE FROM LIST_SPR_DISCRIPT_CONTACT_MAN; INSERT INTO LIST_SPR_DISCRIPT_CONTACT_MAN "
             "(DISCRIPTION_CONTACT_MAN) VALUES ('Бухгалтер'), ('Директор')");
        tasks::InstallReferenceListWindows();
        // The choice is arranged before the click, since the list opens and is answered while
        // click() is still running.
        testwin::pickInList(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), QStringLiteral("Бухгалтер"));
        Tfrm_ContactManDiscript* c = open();
        c->ui->ToolButton_Descript->click();
        QCOMPARE(c->ui->Edit_Descript->text(), QStringLiteral("Бухгалтер"));
        // read-only: the button does nothing
        c = open(51, 2);
        // Called directly, because click() on a disabled button does nothing and would not reach
        // the handler's own check.
        c->PositionClick();
        // Still the one opening from the editable card, so the read-only call brought up no list.
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectSprDescriptContactMan")).size(), 1);
        QCOMPARE(c->ui->Edit_Descript->text(), QString());
    }

    void noteAboveTwoHundredWarnsOnEachChangeAndIsSavedWhole()
    {
        Tfrm_ContactManDiscript* c = open();
        const QString note(201, QLatin1Char('x'));
        c->ui->Memo_prim->setPlainText(note);
        // Appending starts a new paragraph, so the count grows by a line break and one letter: 201
        // + 1 + 1 = 203. Both changes end above 200 and each brings its own warning.
        c->ui->Memo_prim->appendPlainText(QStringLiteral("y"));
        QCOMPARE(c->ui->Label_count->text(), QStringLiteral("203"));
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList({QStringLiteral(" STOP ! больше чем 200 знаков .. "),
                              QStringLiteral(" STOP ! больше чем 200 знаков .. ")}));
        // Drops the two warnings, so the next check sees only what the save itself says. The limit
        // warns but does not cut: all 203 characters arrive in the table.
        script.said.clear();
        c->SaveClick();
        QVERIFY(script.said.empty());
        QCOMPARE(person("DISCRIPTION_CONTACT_MAN2").toString().size(), 203);
    }

    // --- the close ---

    void closeAsksAboutChangedOwnFields_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes saves") << true << QStringLiteral("Менеджер");
        QTest::newRow("no discards") << false << QStringLiteral("Директор");
    }
    void closeAsksAboutChangedOwnFields()
    {
        QFETCH(bool, answer);
        QFETCH(QString, stored);
        Tfrm_ContactManDiscript* c = open();
        c->close();   // nothing changed: no question
        QVERIFY(script.said.empty());
        QVERIFY(!c->isVisible());
        // The first card is closed, so the question is tried on a new one. The old pointer is no
        // longer valid after this call.
        c = open();
        c->ui->Edit_Descript->setText(QStringLiteral("Менеджер"));
        script.answers = {answer};
        c->close();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Сохранить изменения ?")});
        QVERIFY(!c->isVisible());
        QCOMPARE(person("DISCRIPTION_CONTACT_MAN").toString(), stored);
    }

    void closeWritesPendingListEdits()
    {
        Tfrm_ContactManDiscript* c = open();
        // Adding posts an empty row at once; the edit below then stays pending, which is what
        // switches the save button on.
        channel("skype").AddButton->click();
        ado::DataSet* skype = channel("skype").List;
        QCOMPARE(skype->recordCount(), 1);
        skype->edit();
        skype->fieldByName(QStringLiteral("SKYPE_NAME")).setValue(QStringLiteral("ivanov.petr"));
        QVERIFY(channel("skype").SaveButton->isEnabled());
        c->close();
        QVERIFY(!c->isVisible());
        // Unlike the person's own fields, pending list edits are written on close without a
        // question.
        QVERIFY(script.said.empty());
        // In SQL, joining with || gives NULL as soon as one part is NULL, so this single
        // comparison also proves that the counterparty and the person were filled in.
        QCOMPARE(scalar("SELECT SKYPE_NAME || '/' || ID_COMPANY || '/' || ID_CONTACT_MAN FROM LIST_SKYPE_NUMBERS").toString(),
                 QStringLiteral("ivanov.petr/1/50"));
    }

    void failingPendingPostKeepsTheCardOpen()
    {
        Tfrm_ContactManDiscript* c = open();
        channel("phones").NewAction->trigger();
        ado::DataSet* phones = channel("phones").List;
        phones->edit();
        // 51 characters, one more than the 50 that the message names as the limit.
        phones->fieldByName(QStringLiteral("TELEPHONE")).setValue(QString(51, QLatin1Char('7')));
        c->close();
        QVERIFY(c->isVisible());
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY(script.said.front().text.startsWith(QStringLiteral("Ошибка  сохранения: ")));
        QVERIFY(script.said.front().text.contains(QStringLiteral("50 знаков")));
        // the empty row that "Новый" posted, nothing longer
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TELEPHONES WHERE TELEPHONE IS NULL").toInt(), 1);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TELEPHONES").toInt(), 1);
        // a fixed number lets it go
        phones->fieldByName(QStringLiteral("TELEPHONE")).setValue(QStringLiteral("+74951234567"));
        script.said.clear();
        c->close();
        QVERIFY(!c->isVisible());
        QCOMPARE(scalar("SELECT TELEPHONE FROM LIST_TELEPHONES").toString(), QStringLiteral("+74951234567"));
    }

    // --- channels ---

    void channelListsShowThePersonsRows()
    {
        // Only 101 fits. 102 belongs to the counterparty but to no person, 103 to another person,
        // and 104 names the right person under counterparty 2, so the list must filter by both
        // ids.
        exec("INSERT INTO LIST_TELEPHONES (ID_TELPHONE, TELEPHONE, FAX, ID_COMPANY, ID_CONTACT_MAN) VALUES "
             "(101, '111', 'Рабочий', 1, 50), (102, '222', 'Рабочий', 1, NULL), (103, '333', NULL, 1, 52), "
             "(104, '444', NULL, 2, 50)");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES "
             "(101, 'a@b.ru', 1, 50), (102, 'firm@b.ru', 1, NULL)");
        Tfrm_ContactManDiscript* c = open();
        QCOMPARE(keys(channel("phones").List, "ID_TELPHONE"), QList<int>{101});
        QCOMPARE(keys(channel("emails").List, "ID_EMAIL"), QList<int>{101});
        // the type list offers the phone types
        const auto items = channel("phones").View->columnByFieldName(QStringLiteral("FAX"))->editor().lookupItems;
        // Compared with the table's own count, so phone types that were there before the two from
        // initTestCase do not matter.
        QCOMPARE(items.size(), scalar("SELECT count(*) FROM LIST_TIP_TELEPHONES").toInt());
        QVERIFY(std::any_of(items.begin(), items.end(), [](const views::LookupItem& i) { return i.text == QStringLiteral("Мобильный"); }));
        // "Новый": an empty row of the counterparty tied to the person, stored at once
        channel("emails").NewAction->trigger();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('|'))));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE ID_COMPANY = 1 AND ID_CONTACT_MAN = 50 "
                        "AND EMAIL IS NULL").toInt(), 1);
        channel("other").AddButton->click();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_ADD_COMMUNICATION WHERE ID_COMPANY = 1 AND ID_CONTACT_MAN = 50").toInt(), 1);
        // delete asks first; "no" keeps the row
        channel("phones").View->setFocusedRecord(0);
        script.answers = {false};
        channel("phones").DeleteButton->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_TELPHONE = 101").toInt(), 1);
        script.answers = {true};
        channel("phones").DeleteButton->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_TELPHONE = 101").toInt(), 0);
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList({QStringLiteral("Удалить запись?"), QStringLiteral("Удалить запись?")}));
        c->ui->cxPageControl2->setCurrentIndex(1);
        testenv::grabTo(c, QStringLiteral("contact_card_emails.png"));
    }

    void pickersOpenWithTheirModes()
    {
        // the real pickers, read while they are up and closed unused
        counterparties::InstallChannelPickers();
        // Both watches are set before the actions, because each picker comes up and closes again
        // while trigger() is running; the fields are read from the record afterwards.
        testwin::watch(QStringLiteral("Tfrm_SelectTelephone"));
        testwin::watch(QStringLiteral("Tfrm_SelectEmail"));
        Tfrm_ContactManDiscript* c = open();
        channel("phones").PickAction->trigger();
        const QList<testwin::Record> phones = testwin::recordsOf(QStringLiteral("Tfrm_SelectTelephone"));
        QCOMPARE(phones.size(), 1);
        // The two lists ask for different modes, 1 for phones and 0 for e-mails, but both pass on
        // the card's counterparty.
        QCOMPARE(phones[0].fields.value(QStringLiteral("PickMode")).toInt(), 1);
        QCOMPARE(phones[0].fields.value(QStringLiteral("CompanyId")).toInt(), 1);
        channel("emails").PickAction->trigger();
        const QList<testwin::Record> emails = testwin::recordsOf(QStringLiteral("Tfrm_SelectEmail"));
        QCOMPARE(emails.size(), 1);
        QCOMPARE(emails[0].fields.value(QStringLiteral("PickMode")).toInt(), 0);
        QCOMPARE(emails[0].fields.value(QStringLiteral("CompanyId")).toInt(), 1);
        // a picker that is not there is said
        RemoveWindowHook(QStringLiteral("Tfrm_SelectEmail"));
        channel("emails").PickAction->trigger();
        // A single message in the whole test also shows that the two successful openings were
        // silent.
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY(script.said.front().text.startsWith(QStringLiteral("Ошибка вызова окна ")));
        RemoveWindowHook(QStringLiteral("Tfrm_SelectTelephone"));
        Q_UNUSED(c);
    }

    void dialAndWrite()
    {
        exec("INSERT INTO LIST_TELEPHONES (TELEPHONE, ID_COMPANY, ID_CONTACT_MAN) VALUES ('+7 495 111', 2, 51)");
        exec("INSERT INTO LIST_EMAIL_CLIENT (EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES "
             "('x@y.ru?cc=all@firm.ru&body=hi', 2, 51)");
        QList<QUrl> opened;
        // Catches the link instead of starting a mail program. The lambda refers to the local
        // list, so the opener has to be replaced before this function ends.
        grid::setHyperlinkOpener([&opened](const QUrl& u) { opened << u; });
        // read-only: dialling and writing still work
        open(51, 2);
        channel("phones").ExtraButton->trigger();
        QCOMPARE(mw->closedPhones, 1);
        QCOMPARE(mw->calls.size(), size_t(1));
        QCOMPARE(mw->calls[0].company, 2);
        QCOMPARE(mw->calls[0].person, 51);
        // The user comes from the login, not from the card: person 51 belongs to a counterparty of
        // manager 11, yet the call is recorded for 10.
        QCOMPARE(mw->calls[0].user, 10);
        QCOMPARE(mw->calls[0].number, QStringLiteral("+7 495 111"));
        channel("emails").ExtraButton->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), QStringLiteral("mailto"));
        // the whole text is one address: no extra recipient, no header
        QVERIFY(!opened[0].hasQuery());
        // path() returns the decoded text, so the escaped "?" and "&" read as typed again. The
        // address therefore sits whole in the path and nothing of it became a cc or a body.
        QCOMPARE(opened[0].path(), QStringLiteral("x@y.ru?cc=all@firm.ru&body=hi"));
        grid::setHyperlinkOpener({});
    }

    // --- tasks ---

    void tasksTab()
    {
        // Read the two manager columns by what the rows show, not by their names: ID_MANAGER is
        // the one who executes the task and ID_MANAGER_EXE the one who set it. Task 2 has 11 and
        // 10, so user 10 set it and may read but not edit it.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, DATA_CONTACT, "
             "PRIMECHANIE, ID_CONTACT_MAN, ID_MANAGER, ID_MANAGER_EXE, TRASH) VALUES "
             "(1, 1, 1, 1, '2026-03-10 10:00', 'своя', 50, 10, 10, 0), "
             "(2, 1, 1, 1, '2026-03-09 09:00', 'поставил я, делает Вера', 50, 11, 10, 0), "
             "(3, 1, 1, 1, '2026-03-08 09:00', 'чужая', 50, 11, 11, 0), "
             "(4, 1, 1, 1, '2026-03-07 09:00', 'в корзине', 50, 10, 10, 1), "
             "(5, 1, 1, 1, '2026-03-06 09:00', 'другого лица', 52, 10, 10, 0)");
        Tfrm_ContactManDiscript* c = open();
        ado::DataSet* tasks = c->ADOQuery_CONTACTS;
        // readable, not in the bin, of this person; by date
        QCOMPARE(keys(tasks, "ID_CONTACT"), QList<int>({2, 1}));
        // a result on an open task: saved, then done
        tasks->locate(QStringLiteral("ID_CONTACT"), 1);
        c->TaskResult->setPlainText(QStringLiteral("Договорились"));
        QVERIFY(c->TasksSave->isEnabled());
        c->TasksSave->trigger();
        QVERIFY(!c->TasksSave->isEnabled());
        // Saving the result moves ID_PRIZNAK_CONTACT from 1 to 2 with no separate step by the
        // user.
        QCOMPARE(scalar("SELECT REZULTAT_CONTACT || '/' || ID_PRIZNAK_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 1")
                     .toString(),
                 QStringLiteral("Договорились/2"));
        QVERIFY(script.said.empty());
        // a goal changed on a task the user may read but not edit: refused, reverted
        tasks->locate(QStringLiteral("ID_CONTACT"), 2);
        c->TaskGoal->setPlainText(QStringLiteral("переписано"));
        c->TasksSave->trigger();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.")});
        // The refusal has to be undone in every place: the dataset, the text box and the table all
        // show the old goal, and nothing is left pending for the save button.
        QCOMPARE(tasks->fieldByName(QStringLiteral("PRIMECHANIE")).asString(), QStringLiteral("поставил я, делает Вера"));
        QCOMPARE(c->TaskGoal->toPlainText(), QStringLiteral("поставил я, делает Вера"));
        QCOMPARE(scalar("SELECT PRIMECHANIE FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 2").toString(),
                 QStringLiteral("поставил я, делает Вера"));
        QVERIFY(!c->TasksSave->isEnabled());
        c->ui->cxPageControl1->setCurrentIndex(1);
        testenv::grabTo(c, QStringLiteral("contact_card_tasks.png"));
    }

    void newTaskDialogGetsTheCounterpartyAndPerson()
    {
        // the real task dialog (its type answered), read once the card's presets are in,
        // closed unused
        tasks::InstallNewTaskWindows();
        testwin::answerTaskTypePicker();
        QVariantMap seen;
        // Runs while the dialog is up and copies its values into `seen`, since the dialog is gone
        // once trigger() returns. A failing check in here leaves only the lambda; the comparisons
        // after it then meet missing values.
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [&seen](QDialog* w) {
            auto* dialog = qobject_cast<Tfrm_InsertContact*>(w);
            QVERIFY(dialog);
            auto* person = w->findChild<QComboBox*>(QStringLiteral("suiComboBox2"));
            auto* addPerson = w->findChild<QWidget*>(QStringLiteral("cxButton1"));
            auto* openPerson = w->findChild<QWidget*>(QStringLiteral("cxButton2"));
            QVERIFY(person && addPerson && openPerson);
            // the card presets the person once the dialog has filled its lists
            QTRY_VERIFY_WITH_TIMEOUT(!person->currentText().isEmpty(), 2000);
            seen.insert(QStringLiteral("company"), dialog->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).value());
            seen.insert(QStringLiteral("person"), person->currentText());
            // Joined by "or", so the expected false means that both buttons are disabled.
            seen.insert(QStringLiteral("buttons"), addPerson->isEnabled() || openPerson->isEnabled());
        });
        Tfrm_ContactManDiscript* c = open();
        c->TasksAdd->trigger();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_InsertContact")).size(), 1);
        QCOMPARE(seen.value(QStringLiteral("company")).toInt(), 1);
        QCOMPARE(seen.value(QStringLiteral("person")).toString(), QStringLiteral("Иванов Пётр"));
        QCOMPARE(seen.value(QStringLiteral("buttons")).toBool(), false);
    }

    void customFieldsOfContactPersons()
    {
        // The column stays in the test database afterwards, hence IF NOT EXISTS. It must be there
        // before the card opens and reads the person.
        exec("ALTER TABLE LIST_CONTACT_MAN ADD COLUMN IF NOT EXISTS ADD_HOBBY citext");
        exec("DELETE FROM SETTING_ADD_FIELDS_MODULE");
        // Two fields for two modules: 0 is the contact persons, 1 is not. Exactly one row on the
        // card, "Хобби", shows that the module filter works.
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
             "ADD_FIELD_SIZE, ENABLED_FILED) VALUES (0, 'ADD_HOBBY', 'varchar', 'Хобби', 120, 'True'), "
             "(1, 'ADD_SITE', 'varchar', 'Сайт', 120, 'True')");
        exec("UPDATE LIST_CONTACT_MAN SET ADD_HOBBY = 'рыбалка' WHERE ID_CONTACT_MAN = 50");
        Tfrm_ContactManDiscript* c = open();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('|'))));
        // only the fields of contact persons
        QCOMPARE(c->AddFieldView->rows().size(), 1);
        QCOMPARE(c->AddFieldView->rows().front()->caption(), QStringLiteral("Хобби"));
        ado::DataSet* fields = c->ADOQuery_ADD_FIELD;
        QCOMPARE(fields->fieldByName(QStringLiteral("ADD_HOBBY")).asString(), QStringLiteral("рыбалка"));
        // the person's web-cabinet password is never read into the card
        for (ado::DataSet* ds : {static_cast<ado::DataSet*>(fields), static_cast<ado::DataSet*>(c->ADOQuery_CONTACT_MAN)})
            QCOMPARE(ds->fieldIndex(QStringLiteral("CABINET_PASS")), -1);
        fields->edit();
        fields->fieldByName(QStringLiteral("ADD_HOBBY")).setValue(QStringLiteral("шахматы"));
        // Writes the custom field through its own command, without the card's general save.
        c->AddFieldPost->trigger();
        QCOMPARE(person("ADD_HOBBY").toString(), QStringLiteral("шахматы"));
        c->ui->cxPageControl1->setCurrentIndex(2);
        testenv::grabTo(c, QStringLiteral("contact_card_custom_fields.png"));
        // read-only: the post command is off
        c = open(51, 2);
        QVERIFY(!c->AddFieldPost->isEnabled());
        // init() does not clear this table, so without the delete the cards of later tests would
        // still get the custom field.
        exec("DELETE FROM SETTING_ADD_FIELDS_MODULE");
    }

    void mailtoTargets_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain") << "ivanov@firm.ru" << "mailto:ivanov@firm.ru";
        QTest::newRow("blanks around") << "  ivanov@firm.ru " << "mailto:ivanov@firm.ru";
        // The characters that would start or split a query or a fragment are escaped: "?" becomes
        // %3F, "&" %26 and "#" %23, while "@" and "=" stay. An empty address gives an empty
        // target, not a bare "mailto:".
        QTest::newRow("query and fragment kept inside") << "a@b.ru?cc=c@d.ru&x=1#y" << "mailto:a@b.ru%3Fcc=c@d.ru%26x=1%23y";
        QTest::newRow("empty") << "" << "";
    }
    void mailtoTargets()
    {
        QFETCH(QString, address);
        QFETCH(QString, target);
        // The function is static, so no card is opened for these rows.
        QCOMPARE(Tfrm_ContactManDiscript::MailtoTarget(address), target);
    }

    void windowFitsTheScreen()
    {
        Tfrm_ContactManDiscript* c = open();
        // The available geometry leaves out areas such as task bars, and the card's whole
        // rectangle has to lie inside it.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(c->geometry()));
        testenv::grabTo(c, QStringLiteral("contact_card_general.png"));
    }
};

// Supplies main() with the application object and runs the slots above. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestContactCard)
#include "tst_contactcard.moc"
