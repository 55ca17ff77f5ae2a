// The new contact person dialog, the contact person pick list, the name entry and the
// phone and e-mail pickers, on the real main window logged in against a real
// PostgreSQL as the program's restricted login, offscreen. The open contact-person card
// the pickers write into is a small fixture reached through its global pointer.
#include "ChannelPickerHooks.h"
#include "ContactCardHooks.h"
#include "ContactPersonDialogHooks.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ContactMan.h"
#include "Tfrm_ContactManDiscript.h"
#include "Tfrm_InsertContactMen.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SelectEmail.h"
#include "Tfrm_SelectTelephone.h"
#include "Tfrm_SetFIO.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ContactMan.h"
#include "ui_Tfrm_InsertContactMen.h"
#include "ui_Tfrm_SetFIO.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {
// Used both to create the user and to log in, so the stored password and the typed one cannot
// drift apart.
const QString Password = QStringLiteral("Пароль-1");
// Compared whole in refusedWithoutRight and as a prefix in newPersonInput, so the wording has to
// match the program's refusal text character for character.
const QString NoRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");

} // namespace

// Qt Test runs the private slots in the order of their declaration and feeds each `_data`
// function's rows to the slot of the same name. The tests share one login and one database, while
// init rebuilds persons, phones and addresses before each test and before each data row. That lets
// a test rely on fixed ids such as phone 100 or person 52 whatever ran earlier.
class TestContactPickers : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created and logged in once in initTestCase and released in cleanupTestCase; apart from those
    // two, pickListFromTasksPage is the one test that works through it directly.
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;

    // Runs as the database owner, so fixture statements do not depend on the restricted login's
    // rights. A failing statement ends the whole run through qFatal, because the tests after it
    // would be judged against a half-built fixture.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // Also used to read a single id, not just a count(*). A null or non-numeric value turns into
    // 0, so an expected 0 may stand for NULL, whereas an expected id such as 52 proves that a real
    // value came back.
    int count(const QString& sql) { return scalar(sql).toInt(); }
    // Saves a picture for a human to look at; nothing compares it. Pending events are handled
    // first so that layout and repainting are done before the widget is rendered, and the result
    // of save is not examined, so the picture has no say in the test's outcome.
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath());
        QCoreApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // a double click on the current row of a grid
    static void doubleClickCurrent(grid::TableView* v)
    {
        // The data set's record number is turned into a view row first, since the grid's rows need
        // not follow the record order. visualRect answers in viewport coordinates, which is why
        // the mouse events go to the viewport and not to the table widget itself. The row has to
        // be scrolled into view for the point to hit it.
        const int record = v->dataSet()->recNo();
        const QModelIndex idx = v->viewModel()->index(v->rowOfRecord(record), v->visibleColumns().first()->index());
        const QPoint at = v->tableWidget()->visualRect(idx).center();
        QTest::mouseClick(v->tableWidget()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(v->tableWidget()->viewport(), Qt::LeftButton, {}, at);
    }
    // a picker's grid on the row whose key is `key`
    static void focusRow(TChannelPicker* p, const QString& keyField, int key)
    {
        // QVERIFY returns from this helper alone, so after a missing key the calling test carries
        // on with the old row, already marked as failed.
        QVERIFY(p->ADOQuery1->locate(keyField, key));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests hide and close windows all the time; with Qt's default, closing the last
        // visible one would ask the application to quit and could end event loops that later tests
        // need.
        qApp->setQuitOnLastWindowClosed(false);
        // The data module comes first because the queries in the tests run on its connection, and
        // the message script comes before the login so that messages raised while starting up are
        // already caught.
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // counterparties editable only when the user is responsible for them
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        // A second manager who never logs in. He exists to be responsible for company 2, which
        // puts that company outside the logged-in user's right to edit.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Вера Козлова', 'vera', 'True')");
        // Company 1 belongs to manager 10, the user who logs in, and company 2 to manager 11. With
        // the group rights set above, edits on company 1 must pass and edits on company 2 must be
        // refused; the tests on rights rest on this split.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0)");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // Pins the assumption behind the ownership split: if the login yielded another id, company
        // 1 would not be editable and many tests would fail for a misleading reason.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        tasks::InstallContactPersonDialogs();
        counterparties::InstallChannelPickers();
        tasks::InstallContactCardWindows();
    }
    void cleanupTestCase()
    {
        // Takes things down in the reverse order of initTestCase: windows, message script, data
        // module. The windows work with queries on the module's connection, so the module has to
        // outlive them.
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        // Phones and addresses are deleted before the persons, because their rows point at persons
        // through ID_CONTACT_MAN.
        exec("DELETE FROM LIST_TELEPHONES; DELETE FROM LIST_EMAIL_CLIENT; DELETE FROM LIST_CONTACT_MAN");
        // The three TRASH values are deliberate: 0 and NULL both count as not deleted, 1 as
        // deleted. So company 1 has persons 50 and 52 to show and 51 to hide, and person 60 stands
        // for the company the user may not edit.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(50, 1, 'Иванов Пётр', 0), (51, 1, 'Удалённый', 1), (52, 1, 'Сидоров', NULL), (60, 2, 'Чужой', 0)");
        // Company 1 has four phones: 100 without a person, 101 and 102 with person 50, and 103
        // with the deleted person 51. Person 52 has none, so a phone found on 52 later was put
        // there by the test. The FAX column holds the kind of phone as text.
        exec("INSERT INTO LIST_TELEPHONES (ID_TELPHONE, ID_COMPANY, TELEPHONE, FAX, ID_CONTACT_MAN) VALUES "
             "(100, 1, '+74951112233', 'Рабочий', NULL), (101, 1, '89001234567', 'Мобильный', 50), "
             "(102, 1, '3334455', 'Домашний', 50), (103, 1, '5556677', NULL, 51), (110, 2, '7770000', NULL, NULL)");
        // Company 1 has two addresses, 200 without a person and 201 with person 50; company 2 has
        // one. The pickers' expected row counts come from here.
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES "
             "(200, 'office@romashka.ru', 1, NULL), (201, 'petr@romashka.ru', 1, 50), (210, 'x@other.ru', 2, NULL)");
        testwin::reset();
        // new rows get keys above the fixture's
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_contact_man', 'id_contact_man'), 1000); "
             "SELECT setval(pg_get_serial_sequence('dbo.list_telephones', 'id_telphone'), 1000); "
             "SELECT setval(pg_get_serial_sequence('dbo.list_email_client', 'id_email'), 1000)");
    }
    // Unhooks the script so that a message shown between tests is not recorded for the wrong one;
    // init starts it again.
    void cleanup() { InstallMessageScript(nullptr); }

    // --- the pickers' choice, mode by mode ---
    void choice_data()
    {
        // Each row names the picker, its mode and which receivers are open, then what must be true
        // after a double click. An owner of 0 stands for NULL in the database, so it means that
        // the choice left the row's person alone.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("card");          // a contact-person card is open (person 52)
        QTest::addColumn<bool>("dialog");        // a new-contact-person dialog is open
        QTest::addColumn<int>("owner");          // the chosen row's ID_CONTACT_MAN afterwards
        QTest::addColumn<QString>("target");     // what the caller's edit holds afterwards
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("message");
        const QString phone = "Tfrm_SelectTelephone", mail = "Tfrm_SelectEmail";
        // Modes 0 and 1 hand the row to the open card, so its person becomes 52. Without a card
        // the same mode must report an error and stay open, with nothing written.
        QTest::newRow("phone 0 to the card") << phone << 0 << true << false << 52 << "" << true << "";
        QTest::newRow("phone 1 to the card") << phone << 1 << true << false << 52 << "" << true << "";
        QTest::newRow("phone 0 without a card") << phone << 0 << false << false << 0 << "" << false << "Ошибка выбора ";
        // The card is open here too, which shows that mode 2 goes by the mode and not by whichever
        // receiver happens to be open: the dialog gets the phone and the card's person gets
        // nothing.
        QTest::newRow("phone 2 into phone 1") << phone << 2 << true << true << 0 << "" << true << "";
        QTest::newRow("phone 3 into phone 2") << phone << 3 << false << true << 0 << "" << true << "";
        QTest::newRow("phone 2 without a dialog") << phone << 2 << false << false << 0 << "" << false << "Ошибка выбора ";
        // Mode 4 writes the number into the caller's edit; mode 5 writes it there and into a field
        // of the caller's data set as well. The open card must stay out of both.
        QTest::newRow("phone 4 softphone") << phone << 4 << true << false << 0 << "+74951112233" << true << "";
        QTest::newRow("phone 5 requisites") << phone << 5 << true << false << 0 << "+74951112233" << true << "";
        // Mode 7 with both receivers open: the picker closes without an error and without writing
        // anywhere. This is how the table tells a mode with no receiver from a mode whose receiver
        // is missing, which is an error.
        QTest::newRow("phone 7 nothing") << phone << 7 << true << true << 0 << "" << true << "";
        QTest::newRow("mail 0 to the card") << mail << 0 << true << false << 52 << "" << true << "";
        QTest::newRow("mail 1 to the card") << mail << 1 << true << false << 52 << "" << true << "";
        QTest::newRow("mail 1 without a card") << mail << 1 << false << false << 0 << "" << false << "Ошибка выбора ";
        QTest::newRow("mail 2 into the dialog") << mail << 2 << true << true << 0 << "" << true << "";
        // The address picker has no counterpart to the phone picker's modes 3 and 4: the dialog
        // has two phone slots but one address, and no edit is filled in mode 4. Both modes must
        // close quietly.
        QTest::newRow("mail 3 nothing") << mail << 3 << true << true << 0 << "" << true << "";
        QTest::newRow("mail 4 nothing") << mail << 4 << true << false << 0 << "" << true << "";
        // For addresses mode 5 fills the data set field alone; choice() hands no edit to this
        // picker.
        QTest::newRow("mail 5 requisites") << mail << 5 << true << false << 0 << "office@romashka.ru" << true << "";
        QTest::newRow("mail 7 nothing") << mail << 7 << true << true << 0 << "" << true << "";
    }
    void choice()
    {
        QFETCH(QString, picker);
        QFETCH(int, mode);
        QFETCH(bool, card);
        QFETCH(bool, dialog);
        QFETCH(int, owner);
        QFETCH(QString, target);
        QFETCH(bool, closed);
        QFETCH(QString, message);
        const bool isPhone = picker == QLatin1String("Tfrm_SelectTelephone");
        const QString table = isPhone ? "LIST_TELEPHONES" : "LIST_EMAIL_CLIENT";
        const QString key = isPhone ? "ID_TELPHONE" : "id_email";
        // Both rows start without a person, so an owner read afterwards can come from nothing but
        // the choice under test.
        const int chosen = isPhone ? 100 : 200;

        // the real card of the person, open beside the picker
        std::unique_ptr<TModalWindow> cardWindow, dialogWindow;
        // Stays null in the rows without a card. The later check that reads it runs only when an
        // owner is expected, and the table expects one only in rows that open the card.
        Tfrm_ContactManDiscript* personCard = nullptr;
        if (card) {
            cardWindow = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_ContactManDiscript"), true);
            cardWindow->Set("ContactManId", 52).Set("CompanyId", 1);
            personCard = qobject_cast<Tfrm_ContactManDiscript*>(cardWindow->Window());
            personCard->show();
        }
        Tfrm_InsertContactMen* newPerson = nullptr;
        if (dialog) {
            dialogWindow = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_InsertContactMen"), true);
            dialogWindow->Set("CompanyId", 1);
            newPerson = qobject_cast<Tfrm_InsertContactMen*>(dialogWindow->Window());
            newPerson->show();
        }
        // Stands in for the requisites window's data set. It is already in edit state so that mode
        // 5 can set a field in the pending row; nothing posts it, and the cancel at the end keeps
        // the company's name in the database unchanged.
        ado::Query requisites(DataModule1->ADOConnection1);
        requisites.setSql("SELECT ID_COMPANY, COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 1");
        requisites.open();
        requisites.edit();
        QLineEdit softphone;

        TModalWindow w(picker, true);
        w.Set("CompanyId", 1).Set("PickMode", mode);
        // The field and its data set are handed over in mode 5 only. In the other modes the data
        // set still exists, so the later check on COMPANY_NAME also shows that nothing reached it
        // by another way.
        if (mode == 5)
            w.Set("TargetField", "COMPANY_NAME").SetObject("TargetFieldDataSet", &requisites);
        if (isPhone && (mode == 4 || mode == 5))
            w.SetObject("TargetControl", &softphone);
        auto* p = qobject_cast<TChannelPicker*>(w.Window());
        p->show();
        // Counts company 1's rows from init, including phone 103 of the deleted person: this
        // picker lists the company's phones whoever they belong to.
        QCOMPARE(p->ADOQuery1->recordCount(), isPhone ? 4 : 2);
        focusRow(p, key, chosen);
        p->ToolButton1->setEnabled(false);   // the gestures do not look at "Выбрать"
        doubleClickCurrent(p->cxGrid1DBTableView1);

        // The window object is read after it was closed, so closing may hide it but must not
        // delete it while `w` is alive.
        QCOMPARE(p->isVisible(), !closed);
        QCOMPARE(scalar(QStringLiteral("SELECT coalesce(ID_CONTACT_MAN, 0) FROM %1 WHERE %2 = %3")
                            .arg(table, key).arg(chosen)).toInt(), owner);
        // With no message expected, texts of every kind must be absent; otherwise the first plain
        // message must begin with the given words, since what follows them depends on the cause.
        if (message.isEmpty())
            QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('|')));
        else
            QVERIFY(script.texts(TMessageScript::Plain).value(0).startsWith(message));
        // The test does not refresh the card itself. locate searches the rows the card holds, so
        // it finds the chosen key only if the picker made the card read its list again.
        if (owner)   // the card's list was read again and shows the row
            QVERIFY((isPhone ? personCard->ADOQuery_TELEPHONES : personCard->ADOQuery_EMAIL)->locate(key, chosen));
        // For addresses this compares empty with empty; their target is covered by the field check
        // that follows.
        QCOMPARE(isPhone ? softphone.text() : QString(), isPhone ? target : QString());
        if (mode == 5)
            QCOMPARE(requisites.fieldByName("COMPANY_NAME").asString(), target);
        else
            QCOMPARE(requisites.fieldByName("COMPANY_NAME").asString(), QStringLiteral("ООО «Ромашка»"));
        if (newPerson) {
            auto* ui = newPerson->ui.get();
            // At most one of the three is true, and each names the slot that must be filled. The
            // checks below test the filled slot and the untouched ones alike, so a choice landing
            // in the wrong slot fails twice.
            const bool one = isPhone && mode == 2, two = isPhone && mode == 3, mailed = !isPhone && mode == 2;
            QCOMPARE(newPerson->Phone1Id, one ? 100 : 0);
            QCOMPARE(newPerson->Phone2Id, two ? 100 : 0);
            QCOMPARE(newPerson->EmailId, mailed ? 200 : 0);
            // The stored number arrives whole in the number edit, country and city code included.
            // All three edits then turn read-only and the type is locked, because the slot now
            // refers to an existing phone row by its id and no longer describes a new one.
            QCOMPARE(ui->Edit_tel_kl1->text(), one ? QStringLiteral("+74951112233") : QString());
            QCOMPARE(ui->Edit_tel_kl1->isReadOnly(), one);
            QCOMPARE(ui->Edit_code_cont_kl_1->isReadOnly(), one);
            QCOMPARE(ui->Edit_code_citi_kl_1->isReadOnly(), one);
            QCOMPARE(ui->ComboBox_tip_tel1->isEnabled(), !one);
            // The type shown is the FAX text of phone 100, not a choice made in the dialog.
            if (one)
                QCOMPARE(ui->ComboBox_tip_tel1->currentText(), QStringLiteral("Рабочий"));
            QCOMPARE(ui->Edit_tel_kl2->text(), two ? QStringLiteral("+74951112233") : QString());
            QCOMPARE(ui->Edit_code_citi_kl_2->isReadOnly(), two);
            QCOMPARE(ui->Edit_email->text(), mailed ? QStringLiteral("office@romashka.ru") : QString());
            QCOMPARE(ui->Edit_email->isReadOnly(), mailed);
        }
        // nothing but the card's choice ever changes a row
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_CONTACT_MAN = 52"), isPhone ? owner / 52 : 0);
        // owner / 52 turns the expected owner into a row count: 52 / 52 = 1 and 0 / 52 = 0. The
        // table that was not picked from must stay at 0.
        QCOMPARE(count("SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE ID_CONTACT_MAN = 52"), isPhone ? 0 : owner / 52);
        requisites.cancel();
    }

    // The real card: a phone chosen from its list becomes the person's and the card lists it.
    void choiceIntoRealCard()
    {
        tasks::InstallContactCardWindows();
        {
            TModalWindow card(QStringLiteral("Tfrm_ContactManDiscript"), true);
            card.Set("ContactManId", 52).Set("CompanyId", 1);
            auto* c = qobject_cast<Tfrm_ContactManDiscript*>(card.Window());
            c->show();
            // Person 52 starts without phones, so the single row counted after the choice is the
            // chosen one.
            QCOMPARE(c->ADOQuery_TELEPHONES->recordCount(), 0);
            // One card takes a phone in mode 1 and then an address in mode 0, so the second choice
            // also shows that the card still works after the first. Choose() is called directly
            // here; the mouse and keyboard ways are covered by choice() and enterChooses().
            for (const char* cls : {"Tfrm_SelectTelephone", "Tfrm_SelectEmail"}) {
                const bool phone = QLatin1String(cls) == QLatin1String("Tfrm_SelectTelephone");
                TModalWindow w(QLatin1String(cls), true);
                w.Set("CompanyId", 1).Set("PickMode", phone ? 1 : 0);
                auto* p = qobject_cast<TChannelPicker*>(w.Window());
                p->show();
                focusRow(p, phone ? "ID_TELPHONE" : "id_email", phone ? 100 : 200);
                QVERIFY(p->Choose());
            }
            QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('|')));
            // Read from the card's own queries with no refresh by the test, so both lists must
            // have been read again by the choices.
            QCOMPARE(c->ADOQuery_TELEPHONES->recordCount(), 1);
            QCOMPARE(c->ADOQuery_EMAIL->recordCount(), 1);
            c->hide();
        }
        // Checked after the block has ended and its windows are gone: the link must be stored in
        // the database and not just shown in the card.
        QCOMPARE(count("SELECT ID_CONTACT_MAN FROM LIST_TELEPHONES WHERE ID_TELPHONE = 100"), 52);
        QCOMPARE(count("SELECT ID_CONTACT_MAN FROM LIST_EMAIL_CLIENT WHERE id_email = 200"), 52);
    }

    // Enter on a row chooses as a double click does.
    void enterChooses()
    {
        // The card is set up but never shown; the picker must still find the person to write to.
        TModalWindow cardWindow(QStringLiteral("Tfrm_ContactManDiscript"), true);
        cardWindow.Set("ContactManId", 52).Set("CompanyId", 1);
        TModalWindow w(QStringLiteral("Tfrm_SelectTelephone"), true);
        w.Set("CompanyId", 1).Set("PickMode", 1);
        auto* p = qobject_cast<TChannelPicker*>(w.Window());
        p->show();
        // Phone 102 already belongs to person 50. Choosing it for 52 must move it, so an existing
        // owner does not block a choice.
        focusRow(p, "ID_TELPHONE", 102);
        QTest::keyClick(p->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
        QVERIFY(!p->isVisible());
        QCOMPARE(count("SELECT ID_CONTACT_MAN FROM LIST_TELEPHONES WHERE ID_TELPHONE = 102"), 52);
    }

    // --- adding and saving in the pickers ---
    void phoneAddPostsEmptyRow()
    {
        // Mode 7 has no receiver, which keeps this test to adding and saving.
        TModalWindow w(QStringLiteral("Tfrm_SelectTelephone"), true);
        w.Set("CompanyId", 1).Set("PickMode", 7);
        auto* p = qobject_cast<TChannelPicker*>(w.Window());
        p->show();
        p->dxBarButtonAdd->trigger();
        // The new phone reaches the database at once, with its number still NULL, so nothing is
        // pending and saving is disabled. The address picker behaves the other way, see
        // emailAddWaitsForEnter.
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 1 AND TELEPHONE IS NULL"), 1);
        QVERIFY(!p->dxBarButtonSave->isEnabled());
        QCOMPARE(p->ADOQuery1->recordCount(), 5);
        // a typed number waits for "Сохранить"; a type picked is posted at once
        grid::TableView* v = p->cxGrid1DBTableView1;
        // The row is worked out once, while the data set stands on the new record, and the lambda
        // reuses it. Writing through the model with EditRole takes the path a cell editor would,
        // so the view's own reactions to an edit run too.
        const int row = v->rowOfRecord(p->ADOQuery1->recNo());
        auto cell = [&](const char* field) { return v->viewModel()->index(row, v->columnByFieldName(field)->index()); };
        QVERIFY(v->viewModel()->setData(cell("telephone"), QStringLiteral("84951234567"), Qt::EditRole));
        QVERIFY(p->dxBarButtonSave->isEnabled());
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE TELEPHONE = '84951234567'"), 0);
        // Picking the type posts the whole record, so the number typed before goes along with it:
        // the count goes from 0 to 1 and saving is disabled again.
        QVERIFY(v->viewModel()->setData(cell("fax"), QStringLiteral("Факс"), Qt::EditRole));
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE TELEPHONE = '84951234567' AND FAX = 'Факс' "
                       "AND ID_COMPANY = 1"), 1);
        QVERIFY(!p->dxBarButtonSave->isEnabled());
        grab(p, QStringLiteral("phone_picker"));
    }
    void emailAddWaitsForEnter()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectEmail"), true);
        w.Set("CompanyId", 1).Set("PickMode", 0);
        auto* p = qobject_cast<TChannelPicker*>(w.Window());
        p->show();
        p->dxBarButtonAdd->trigger();
        // Still the three addresses from init: the added row exists only in the picker's data set
        // until it is posted, which is why saving is enabled.
        QCOMPARE(count("SELECT count(*) FROM LIST_EMAIL_CLIENT"), 3);
        QVERIFY(p->dxBarButtonSave->isEnabled());
        // typed into the cell and confirmed with Enter
        grid::TableView* v = p->cxGrid1DBTableView1;
        // The column has to be focused before showEditor, as the editor opens on the focused cell.
        v->setFocusedColumn(v->columnByFieldName("email"));
        v->showEditor();
        auto* editor = qobject_cast<QLineEdit*>(v->activeEditor());
        QVERIFY(editor);
        editor->setText(QStringLiteral("new@romashka.ru"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Retries for a while instead of checking once, because the post may follow the Enter key
        // through the event loop.
        QTRY_COMPARE(count("SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE email = 'new@romashka.ru' AND ID_COMPANY = 1"), 1);
        grab(p, QStringLiteral("email_picker"));
    }
    // A user who may not edit the counterparty adds and saves nothing, and gives no
    // phone to a person.
    void refusedWithoutRight()
    {
        // Person 60 and company 2 belong to manager 11. The card is set up so that Choose() has a
        // receiver and fails for lack of the right, not for lack of a card.
        TModalWindow cardWindow(QStringLiteral("Tfrm_ContactManDiscript"), true);
        cardWindow.Set("ContactManId", 60).Set("CompanyId", 2);
        for (const char* cls : {"Tfrm_SelectTelephone", "Tfrm_SelectEmail"}) {
            // Starts each picker with an empty record, since the message counts below are per
            // picker. The same object is assigned to, so the hooked script stays in place.
            script = TMessageScript{};
            TModalWindow w(QLatin1String(cls), true);
            w.Set("CompanyId", 2).Set("PickMode", 1);
            auto* p = qobject_cast<TChannelPicker*>(w.Window());
            p->show();
            p->dxBarButtonAdd->trigger();
            p->ADOQuery1->first();
            // Edits the data set directly, past the grid, so that saving has something to refuse
            // even if the grid would not allow typing. The field is taken by position to let the
            // same line serve both pickers.
            p->ADOQuery1->edit();
            p->ADOQuery1->fieldByName(p->ADOQuery1->fieldNames().at(1)).setValue(QStringLiteral("изменено"));
            // Accepts two outcomes: saving reports a refusal, or the data set is already back in
            // browse state. The counts after the loop settle that the text was not stored.
            QVERIFY(!p->SaveClick() || p->ADOQuery1->state() == ado::DataSetState::Browse);
            QVERIFY(!p->Choose());
            QVERIFY(p->isVisible());
            // Counts exact matches: one from adding and one from saving. The choice puts its own
            // words in front of the same text, so it is not among the two and is looked for
            // separately.
            QCOMPARE(script.texts(TMessageScript::Plain).count(NoRight), 2);
            QVERIFY(script.texts(TMessageScript::Plain).contains(QStringLiteral("Ошибка выбора ") + NoRight));
        }
        // One phone and one address, as in init: a refused add must not leave an empty row behind.
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 2"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE ID_COMPANY = 2"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE TELEPHONE = 'изменено' OR ID_CONTACT_MAN = 60"), 0);
        QCOMPARE(count("SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE EMAIL = 'изменено' OR ID_CONTACT_MAN = 60"), 0);
    }
    // Closing with a typed row asks; yes with a post that fails keeps the window open
    // with the error, no drops the row.
    void closeWithPendingRow_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("stored");
        QTest::newRow("yes, stored") << true << QStringLiteral("a@b.ru") << false << 1;
        // Sixty characters are meant to make the post fail, so that answering yes has an error to
        // meet. The window must then stay open, which leaves the user the typed row to correct.
        QTest::newRow("yes, too long") << true << QString(60, QLatin1Char('a')) << true << 0;
        QTest::newRow("no") << false << QStringLiteral("a@b.ru") << false << 0;
    }
    void closeWithPendingRow()
    {
        QFETCH(bool, answer);
        QFETCH(QString, typed);
        QFETCH(bool, open);
        QFETCH(int, stored);
        // Queued before the window is closed, because the question comes up inside close() and
        // takes its answer from here.
        script.answers = {answer};
        TModalWindow w(QStringLiteral("Tfrm_SelectEmail"), true);
        w.Set("CompanyId", 1);
        auto* p = qobject_cast<TChannelPicker*>(w.Window());
        p->show();
        p->dxBarButtonAdd->trigger();
        // Set on the pending row without posting, so close() finds unsaved changes. No PickMode is
        // given, as nothing is chosen.
        p->ADOQuery1->fieldByName("email").setValue(typed);
        p->close();
        // The whole list is compared, so asking twice would fail as well as not asking.
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Сохранить изменения ?")});
        QCOMPARE(p->isVisible(), open);
        if (open)
            QVERIFY(script.texts(TMessageScript::Info).value(0).startsWith(QStringLiteral("Ошибка  сохранения: ")));
        QCOMPARE(count("SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE ID_COMPANY = 1 AND email = '" + typed + "'"), stored);
    }

    // --- the new contact person dialog ---
    void newPersonChosenAndTyped()
    {
        // Plays the list of the window that opened the dialog. Sorting by id puts a new person
        // last, since new keys start above 1000 and the fixture's persons end at 60.
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql("SELECT ID_CONTACT_MAN, CONTACT_MAN_NAME FROM LIST_CONTACT_MAN WHERE ID_COMPANY = 1 ORDER BY ID_CONTACT_MAN");
        caller.open();
        TModalWindow w(QStringLiteral("Tfrm_InsertContactMen"), true);
        w.Set("CompanyId", 1).SetObject("CallerContactQuery", &caller).Set("RelationHint", QStringLiteral("[Приходится]"));
        auto* d = qobject_cast<Tfrm_InsertContactMen*>(w.Window());
        d->show();
        QCOMPARE(d->ui->Edit_discript->placeholderText(), QStringLiteral("[Приходится]"));
        QCOMPARE(d->ui->ComboBox_tip_tel1->count(), 4);
        auto* ui = d->ui.get();
        // The spaces around the surname are there to show two treatments: the full name is built
        // from cleaned parts, giving "Петрова Анна", while the part itself is stored as typed,
        // spaces included.
        ui->Edit_fam->setText(QStringLiteral("  Петрова "));
        ui->Edit_name->setText(QStringLiteral("Анна"));
        QCOMPARE(ui->Edit_fio->text(), QStringLiteral("Петрова Анна"));
        ui->Edit_discript->setText(QStringLiteral("Бухгалтер"));
        ui->TimeEdit_recom->setTime(QTime(9, 30));
        ui->MaskEdit_hapy->setText(QStringLiteral("05.04.1990"));
        // phone 1 and the address chosen as the pickers do it, phone 2 typed
        d->Phone1Id = 100;
        d->EmailId = 200;
        ui->Edit_email->setText(QStringLiteral("office@romashka.ru"));
        // The three parts are joined without separators: "+7", "(812)" and "1234567" become
        // "+7(812)1234567".
        ui->Edit_code_cont_kl_2->setText(QStringLiteral("+7"));
        ui->Edit_code_citi_kl_2->setText(QStringLiteral("(812)"));
        ui->Edit_tel_kl2->setText(QStringLiteral("1234567"));
        ui->ComboBox_tip_tel2->setCurrentText(QStringLiteral("Мобильный"));
        grab(d, QStringLiteral("new_contact_person"));
        // Enter in the full name confirms the dialog, the same as its add button used in the other
        // tests.
        QTest::keyClick(ui->Edit_fio, Qt::Key_Return);
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('|')));
        QVERIFY(!d->isVisible());
        const int person = count("SELECT ID_CONTACT_MAN FROM LIST_CONTACT_MAN WHERE CONTACT_MAN_NAME = 'Петрова Анна'");
        QVERIFY(person > 0);
        // In SQL a NULL in any part makes the whole joined text NULL, so this one comparison also
        // proves that every column was written. Sex, left alone, is an empty text and the status
        // is 0; the time 9:30 is kept as text without a leading zero.
        QCOMPARE(scalar(QStringLiteral("SELECT FAM_PART || '|' || NAME_PART || '|' || DISCRIPTION_CONTACT_MAN || '|' || "
                                       "RECOM_TIME_CONTACT || '|' || to_char(DATA_HAPY, 'DD.MM.YYYY') || '|' || SEX || '|' "
                                       "|| ID_LIST_STATUS_CONTACT_MAN FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = %1")
                            .arg(person)).toString(),
                 QStringLiteral("  Петрова |Анна|Бухгалтер|9:30:00|05.04.1990||0"));
        QCOMPARE(count(QStringLiteral("SELECT ID_CONTACT_MAN FROM LIST_TELEPHONES WHERE ID_TELPHONE = 100")), person);
        // Leaving out phone 100 isolates the typed one, which must also carry the company's id to
        // appear in the company's picker.
        QCOMPARE(scalar(QStringLiteral("SELECT TELEPHONE || '|' || FAX || '|' || ID_COMPANY FROM LIST_TELEPHONES "
                                       "WHERE ID_CONTACT_MAN = %1 AND ID_TELPHONE <> 100").arg(person)).toString(),
                 QStringLiteral("+7(812)1234567|Мобильный|1"));
        // The address was both chosen and shown as text. One row with this address means that the
        // existing row was linked and no copy was inserted from the text.
        QCOMPARE(count("SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE email = 'office@romashka.ru'"), 1);
        QCOMPARE(count("SELECT ID_CONTACT_MAN FROM LIST_EMAIL_CLIENT WHERE id_email = 200"), person);
        // the caller's list read again, on its last row
        QCOMPARE(caller.fieldByName("ID_CONTACT_MAN").asInteger(), person);
    }
    // What is typed decides what is written; refusals write nothing.
    void newPersonInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("codes");     // country and city code of phone 1
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("type2");     // the type of a typed phone 2 ("" = none)
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("persons");       // persons made
        QTest::addColumn<int>("phones");        // phones made
        QTest::addColumn<QString>("message");   // the start of what was said
        // The smallest valid input: one name part is enough, and empty phone fields make no phone.
        QTest::newRow("first name only") << "Ольга" << "" << "" << "" << "" << 1 << 1 << 0 << "";
        // Codes alone are not a phone, so the person is made and the codes are dropped without a
        // message.
        QTest::newRow("codes without a number") << "Ольга" << "" << "+7495" << "" << "" << 1 << 1 << 0 << "";
        // A name of blanks counts as missing, and the typed number must not be stored without its
        // person.
        QTest::newRow("no name") << "  " << "" << "" << "555" << "" << 1 << 0 << 0 << "ВНИМАНИЕ поле ФИО";
        // The two bad dates differ in kind: one is incomplete and the other is complete but not in
        // the calendar. Both must refuse the whole entry and not store a person without a
        // birthday.
        QTest::newRow("half-typed birthday") << "Ольга" << "12.0" << "" << "" << "" << 1 << 0 << 0 << " Запись не добавлена - ";
        QTest::newRow("impossible birthday") << "Ольга" << "31.02.2001" << "" << "" << "" << 1 << 0 << 0
                                             << " Запись не добавлена - ";
        // The length counts for the joined number: "+7" gives 2 characters and the digits 49,
        // together 51, one over the limit, though the number edit alone would fit.
        QTest::newRow("phone over 50") << "Ольга" << "" << "+7" << QString(49, QLatin1Char('1')) << "" << 1 << 0 << 0
                                       << " Запись не добавлена - ";
        // The first phone is valid and the failure comes with the second one's overlong type. Zero
        // persons and zero phones means that what was written before the failure is undone.
        QTest::newRow("second phone fails") << "Ольга" << "" << "" << "555" << QString(60, QChar(u'т')) << 1 << 0 << 0
                                            << " Запись не добавлена - ";
        QTest::newRow("no right") << "Ольга" << "" << "" << "555" << "" << 2 << 0 << 0 << NoRight;
    }
    void newPersonInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, birthday);
        QFETCH(QString, codes);
        QFETCH(QString, number);
        QFETCH(QString, type2);
        QFETCH(int, company);
        QFETCH(int, persons);
        QFETCH(int, phones);
        QFETCH(QString, message);
        // Results are measured as differences, so the fixture's own persons and phones do not
        // enter the expected numbers.
        const int personsBefore = count("SELECT count(*) FROM LIST_CONTACT_MAN");
        const int phonesBefore = count("SELECT count(*) FROM LIST_TELEPHONES");
        TModalWindow w(QStringLiteral("Tfrm_InsertContactMen"), true);
        w.Set("CompanyId", company);
        auto* d = qobject_cast<Tfrm_InsertContactMen*>(w.Window());
        d->show();
        auto* ui = d->ui.get();
        ui->Edit_name->setText(name);
        // Typed key by key so that the edit's input handling sees a partial date as a user would
        // leave it. With no birthday the field is not touched at all.
        if (!birthday.isEmpty())
            QTest::keyClicks(ui->MaskEdit_hapy, birthday);
        // The whole code text goes into the country edit; the city edit stays empty.
        ui->Edit_code_cont_kl_1->setText(codes);
        ui->Edit_tel_kl1->setText(number);
        if (!type2.isEmpty()) {
            ui->Edit_tel_kl2->setText(QStringLiteral("777"));
            ui->ComboBox_tip_tel2->setCurrentText(type2);
        }
        ui->Button_add->click();
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_MAN") - personsBefore, persons);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES") - phonesBefore, phones);
        // The dialog closes on success only; after a refusal it stays open with the input, ready
        // for another try.
        QCOMPARE(d->isVisible(), persons == 0);
        if (message.isEmpty()) {
            QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('|')));
            // An untouched birthday is stored as NULL, while an untouched time is stored as the
            // text "0:00:00", hence the joined "null0:00:00".
            QCOMPARE(scalar("SELECT coalesce(DATA_HAPY::text, 'null') || RECOM_TIME_CONTACT FROM LIST_CONTACT_MAN "
                            "WHERE CONTACT_MAN_NAME = 'Ольга'").toString(),
                     QStringLiteral("null0:00:00"));
        } else {
            QVERIFY2(script.texts(TMessageScript::Plain).value(0).startsWith(message), qPrintable(script.texts().join('|')));
        }
    }
    // A failure after the person was stored leaves nothing; the retry makes one person.
    void newPersonRetryAfterFailure()
    {
        TModalWindow w(QStringLiteral("Tfrm_InsertContactMen"), true);
        w.Set("CompanyId", 1);
        auto* d = qobject_cast<Tfrm_InsertContactMen*>(w.Window());
        d->show();
        d->ui->Edit_fam->setText(QStringLiteral("Орлов"));
        d->ui->Edit_tel_kl1->setText(QStringLiteral("111"));
        d->ui->Edit_tel_kl2->setText(QStringLiteral("222"));
        // The overlong type fails at the second phone, when the person and phone 111 have already
        // been handled, so the test needs all three writes to stand or fall together.
        d->ui->ComboBox_tip_tel2->setCurrentText(QString(60, QLatin1Char('x')));
        d->ui->Button_add->click();
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_MAN WHERE CONTACT_MAN_NAME = 'Орлов'"), 0);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE TELEPHONE = '111'"), 0);
        QVERIFY(d->isVisible());
        // Only the bad value is corrected, in the same dialog. The second click must start afresh:
        // relying on ids left from the failed try would link phones to a person who is not there,
        // and a leftover person would give two.
        d->ui->ComboBox_tip_tel2->setCurrentText(QStringLiteral("Факс"));
        d->ui->Button_add->click();
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_MAN WHERE CONTACT_MAN_NAME = 'Орлов'"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES t JOIN LIST_CONTACT_MAN m USING (ID_CONTACT_MAN) "
                       "WHERE m.CONTACT_MAN_NAME = 'Орлов'"), 2);
    }
    void noteCounter()
    {
        TModalWindow w(QStringLiteral("Tfrm_InsertContactMen"), true);
        auto* d = qobject_cast<Tfrm_InsertContactMen*>(w.Window());
        // Exactly 200 characters are still allowed, 201 are not. The limit is a warning: the
        // counter shows 201 and the text is kept whole, not cut.
        d->ui->Memo_prim->setPlainText(QString(200, QLatin1Char('a')));
        QVERIFY(script.texts().isEmpty());
        d->ui->Memo_prim->setPlainText(QString(201, QLatin1Char('a')));
        QCOMPARE(d->ui->Label_count->text(), QStringLiteral("201"));
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral(" STOP ! больше чем 200 знаков .. ")});
        QCOMPARE(d->ui->Memo_prim->toPlainText().size(), 201);
    }

    // --- the pick list ---
    void pickList()
    {
        // Gives the list its company through a data source, the way a calling window does: the
        // persons shown are those of the current row's company.
        ado::Query company(DataModule1->ADOConnection1);
        company.setSql("SELECT ID_COMPANY, COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 1");
        company.open();
        ado::DataSource source(&company);
        // Held on company 2's row in edit state, so a picked name is easy to tell from the
        // company's own and is dropped by the final cancel.
        ado::Query requisites(DataModule1->ADOConnection1);
        requisites.setSql("SELECT ID_COMPANY, COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 2");
        requisites.open();
        requisites.edit();
        // The pass without the flag comes first, while the field still has its old name. It shows
        // that a target field is ignored unless PickIntoField is set; the second pass then
        // overwrites it.
        for (int pick : {0, 1}) {
            TModalWindow w(QStringLiteral("Tfrm_ContactMan"), true);
            w.SetObject("CallerDataSource", &source).Set("PickIntoField", pick).Set("TargetField", "COMPANY_NAME")
                .SetObject("TargetFieldDataSet", &requisites);
            auto* l = qobject_cast<Tfrm_ContactMan*>(w.Window());
            l->show();
            // two phones, two rows; the trashed person out; a person without a phone once
            QCOMPARE(l->ADOQuery1->recordCount(), 3);
            // The footer counts rows, not persons: person 50 appears twice, once for each phone,
            // and person 52 once, which makes 3.
            QCOMPARE(l->cxGrid1DBTableView1->footerText(l->cxGrid1DBTableView1->columnByFieldName("contact_man_name")),
                     QStringLiteral("Всего: 3"));
            QVERIFY(!l->ADOQuery1->locate("ID_CONTACT_MAN", 51));
            QVERIFY(!l->Label_empty->isVisible());
            if (pick == 1)
                grab(l, QStringLiteral("contact_person_list"));
            // Person 52 has NULL in TRASH and no phone, so finding it shows that neither of them
            // drops a person from the list.
            QVERIFY(l->ADOQuery1->locate("ID_CONTACT_MAN", 52));
            l->ui->ToolButton1->click();
            QVERIFY(!l->isVisible());
            QCOMPARE(requisites.fieldByName("COMPANY_NAME").asString(),
                     pick ? QStringLiteral("Сидоров") : QStringLiteral("ЗАО «Чужая»"));
        }
        requisites.cancel();
    }
    // From the tasks page: "Выбрать" and "Подробнее" off, a double click opens nothing;
    // with "Подробнее" on it opens the card.
    void pickListDetails()
    {
        ado::Query company(DataModule1->ADOConnection1);
        company.setSql("SELECT ID_COMPANY FROM COMPANY WHERE ID_COMPANY = 1");
        company.open();
        ado::DataSource source(&company);
        // the real card, closed unused
        testwin::watch(QStringLiteral("Tfrm_ContactManDiscript"));
        // The disabled pass goes first because the recorded windows add up: 0 after it and 1 after
        // the enabled one.
        for (bool enabled : {false, true}) {
            TModalWindow w(QStringLiteral("Tfrm_ContactMan"), true);
            w.SetObject("CallerDataSource", &source);
            // Both commands are switched together, as the tasks page does, and the double click
            // must respect that even though it does not go through a button.
            w.SetCommandEnabled("ToolButton1", enabled);
            w.SetCommandEnabled("ToolButton2", enabled);
            auto* l = qobject_cast<Tfrm_ContactMan*>(w.Window());
            l->show();
            QVERIFY(l->ADOQuery1->locate("ID_CONTACT_MAN", 52));
            doubleClickCurrent(l->cxGrid1DBTableView1);
            const QList<testwin::Record> cards = testwin::recordsOf(QStringLiteral("Tfrm_ContactManDiscript"));
            QCOMPARE(cards.size(), enabled ? 1 : 0);
            if (enabled)
                QCOMPARE(cards.first().fields.value(QStringLiteral("ContactManId")).toInt(), 52);
            // After the card closes the list must stand on the same person, even if it was read
            // again in between.
            if (enabled)
                QCOMPARE(l->ADOQuery1->fieldByName("ID_CONTACT_MAN").asInteger(), 52);
        }
    }
    // The tasks page's "Контактные лица": the persons of the focused task's counterparty,
    // with "Выбрать" and "Подробнее" off.
    void pickListFromTasksPage()
    {
        // init does not touch this table, so the test empties it before and after to keep its row
        // 900 away from the other tests.
        exec("DELETE FROM LIST_CONTACT_COMPANY");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_PRIZNAK_CONTACT, ID_MANAGER, DATA_CONTACT, "
             "DATA_CONTACT_FINAL) VALUES (900, 1, 1, 10, localtimestamp, localtimestamp)");
        testmain::openModuleList(mw, mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 900));
        // Starting values that fail the checks below: if the timer's code never sees the list,
        // rows stays -1 and both flags stay true.
        int rows = -1;
        bool choose = true, details = true;
        // Queued before the click, because the click does not return until the list is closed. The
        // timer fires inside the list's own event loop, reads the state and closes the list, which
        // lets the click return.
        QTimer::singleShot(0, this, [&] {
            if (!frm_ContactMan)
                return;
            rows = frm_ContactMan->ADOQuery1->recordCount();
            choose = frm_ContactMan->ui->ToolButton1->isEnabled();
            details = frm_ContactMan->ToolButton2->isEnabled();
            frm_ContactMan->close();
        });
        mw->dxBarButton155Click();
        QCOMPARE(rows, 3);
        QVERIFY(!choose);
        QVERIFY(!details);
        // The global pointer must be cleared once the list is gone, since other code tests it to
        // learn whether the list is open.
        QVERIFY(!frm_ContactMan);
        exec("DELETE FROM LIST_CONTACT_COMPANY");
    }
    void pickListEmpty()
    {
        // Person 60 is the company's only person, and phone 110 has none, so the list has neither
        // persons nor stray phones to show.
        exec("DELETE FROM LIST_CONTACT_MAN WHERE ID_COMPANY = 2");
        ado::Query company(DataModule1->ADOConnection1);
        company.setSql("SELECT ID_COMPANY FROM COMPANY WHERE ID_COMPANY = 2");
        company.open();
        ado::DataSource source(&company);
        TModalWindow w(QStringLiteral("Tfrm_ContactMan"), true);
        w.SetObject("CallerDataSource", &source);
        auto* l = qobject_cast<Tfrm_ContactMan*>(w.Window());
        l->show();
        QVERIFY(l->Label_empty->isVisible());
        QCOMPARE(l->Label_empty->text(), QStringLiteral("<Нет контактных лиц>"));
    }

    // --- the name entry ---
    void nameEntry_data()
    {
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("o");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("text");
        // The parts are joined with one space each, even when empty: "Иванов" + " " + "" + " " +
        // "" ends in two spaces.
        QTest::newRow("surname only") << "Иванов" << "" << "" << 1 << "Иванов  ";
        // Nothing is trimmed, unlike in the new person dialog: the space after "Пётр" and the
        // joining one give the double space before "Ильич".
        QTest::newRow("all, untrimmed, slot 2") << " Иванов" << "Пётр " << "Ильич" << 2 << " Иванов Пётр  Ильич";
    }
    void nameEntry()
    {
        QFETCH(QString, f);
        QFETCH(QString, n);
        QFETCH(QString, o);
        QFETCH(int, slot);
        QFETCH(QString, text);
        // A bare dialog is enough as the caller, because the name entry finds the memo by its
        // object name. It is declared before `w` and so destroyed after it, and it owns both memos
        // as their parent.
        QDialog caller;
        auto* memo1 = new QPlainTextEdit(QStringLiteral("было"), &caller);
        memo1->setObjectName("Memo_Contact_men");
        auto* memo2 = new QPlainTextEdit(QStringLiteral("было"), &caller);
        memo2->setObjectName("Memo_Contact_men2");
        TModalWindow w(QStringLiteral("Tfrm_SetFIO"), true);
        w.Set("ContactSlot", slot).SetObject("CallerDialog", &caller);
        auto* e = qobject_cast<Tfrm_SetFIO*>(w.Window());
        e->show();
        e->ui->F->setText(f);
        e->ui->N->setText(n);
        e->ui->O->setText(o);
        if (slot == 1)
            grab(e, QStringLiteral("name_entry"));
        QTest::keyClick(e->ui->O, Qt::Key_Return);
        QVERIFY(!e->isVisible());
        QCOMPARE((slot == 1 ? memo1 : memo2)->toPlainText(), text);
        // The other slot's memo must keep its old text, or a name meant for one person would
        // overwrite the second.
        QCOMPARE((slot == 1 ? memo2 : memo1)->toPlainText(), QStringLiteral("было"));
        // The separate parts come back as dynamic properties on the caller, with the slot number
        // at the end of the name: FamPart1 for slot 1, FamPart2 for slot 2. They are passed as
        // typed, spaces included.
        const QByteArray s = QByteArray::number(slot);
        QCOMPARE(caller.property("FamPart" + s).toString(), f);
        QCOMPARE(caller.property("NamePart" + s).toString(), n);
        QCOMPARE(caller.property("OtchPart" + s).toString(), o);
    }
    void nameEntryClosed()
    {
        QDialog caller;
        auto* memo = new QPlainTextEdit(QStringLiteral("было"), &caller);
        memo->setObjectName("Memo_Contact_men");
        TModalWindow w(QStringLiteral("Tfrm_SetFIO"), true);
        // No slot is given, and closing instead of confirming must leave the caller as it was.
        w.SetObject("CallerDialog", &caller);
        auto* e = qobject_cast<Tfrm_SetFIO*>(w.Window());
        e->show();
        e->ui->F->setText(QStringLiteral("Новый"));
        e->close();
        QCOMPARE(memo->toPlainText(), QStringLiteral("было"));
        // isValid tells a property that was never set from one set to an empty name, which
        // toString could not.
        QVERIFY(!caller.property("FamPart1").isValid());
    }
};

// Makes the application object, which the widgets need, and runs the slots of the class. The moc
// file is included after it because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestContactPickers)
#include "tst_contactpickers.moc"
