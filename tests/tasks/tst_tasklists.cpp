// The task reference lists and the task pictures window over a real PostgreSQL,
// offscreen: a goal into a memo and into a caller's field, the built-in states locked,
// the types' choosing mode, deleting pictures (the next one shown, an unreadable one
// noted, project images apart), and grabs of the windows.
#include "CoreFixtures.h"
#include "DataModuleTestBase.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "TaskListHooks.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SelectPictureContact.h"
#include "Tfrm_SelectPriznakContact.h"
#include "Tfrm_SelectTipContact.h"
#include "Tfrm_SelectSprDescriptContactMan.h"
#include "grid/Column.h"
#include <QLineEdit>
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTest>
#include <QtTest>

namespace {
// Builds a real picture in memory, 40 by 30 pixels of one colour, so the picture tests depend on
// no file on disk. The bytes go into a database column as they are.
QByteArray jpeg(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named here: a buffer has no file name whose suffix could tell the
    // writer which one to use.
    image.save(&buffer, "JPG");
    return bytes;
}

// the legal-entity card as the positions window sees it
class FixtureCard : public QObject {
    Q_OBJECT
public:
    // Counts the calls from the positions window. positionPick expects 1 for the legal card and 0
    // for the private one, so a double save would fail as well as a missing one.
    int saves = 0;
    // The window receives the card through SetObject as a plain object, and Q_INVOKABLE lists the
    // method in the meta-object, so it can be called by name without knowing this class. The body
    // only counts and posts nothing, which is why positionPick still finds its dataset in edit
    // afterwards.
    Q_INVOKABLE void BarButton_SAVE_CONTACT_MANClick() { ++saves; }
};

// every list: its window, table, key, name column and whether it hands a choice back
struct Member { const char* cls; const char* table; const char* key; const char* name; bool picks; };
// These names are pasted into SQL text, since identifiers cannot be bound as parameters, so they
// must match the schema's spelling exactly, odd ones such as DISCRIPTION_VID_CONTCT included.
// withoutRight takes its cases straight from this table, while the other data tables name their
// classes by hand and look the rest up through member().
const Member members[] = {
    {"Tfrm_SelectListStandartCel", "LIST_STANDART_CEL", "ID_LIST_STANDART_CEL", "STANDART_CEL", true},
    {"Tfrm_SelectListStandartOtvet", "LIST_STANDART_OTVET", "ID_LIST_STANDART_OTVET", "STANDART_OTVET", true},
    {"Tfrm_SelectListStatusContact", "LIST_STATUS_CONTACT", "ID_LIST_STATUS_CONTACT", "STATUS_CONTACT", false},
    {"Tfrm_SelectPriznakContact", "PRIZNAK_CONTACT", "ID_PRIZNAK_CONTACT", "DISCRIPTION_PRIZNAK_CONTACT", false},
    {"Tfrm_SelectTipContact", "VID_CONTACT", "ID_VID_CONTACT", "DISCRIPTION_VID_CONTCT", true},
    {"Tfrm_ListTipNotepadMessage", "LIST_TIP_NOTEPAD_MESSAGE", "ID_TIP_LOCAL_MESSAGE", "NAME_LOCAL_MESSAGE", false},
    {"Tfrm_ListPriznakNotepadMessage", "LIST_PRIZNAK_NOTEPAD_MESSAGE", "ID_PRIZNAK_NOTEPAD_MESSAGE",
     "PRIZNAK_NOTEPAD_MESSAGE", false},
    {"Tfrm_SelectSprDescriptContactMan", "LIST_SPR_DISCRIPT_CONTACT_MAN", "ID_LIST_SPR_DESCRIPT_CONTACT_MAN",
     "DISCRIPTION_CONTACT_MAN", true},
    {"Tfrm_ListStatusContactMan", "LIST_STATUS_CONTACT_MAN", "ID_LIST_STATUS_CONTACT_MAN", "STATUS_CONTACT_MAN", false},
};
// Linear search by window class name. The returned reference stays valid for the whole run because
// the table is a namespace-level constant.
const Member& member(const QString& cls)
{
    for (const Member& m : members)
        if (cls == QLatin1String(m.cls))
            return m;
    // qFatal ends the program, so no return is needed after it. A misspelt class name in a data
    // table stops the run here instead of testing the wrong table.
    qFatal("no member %s", qPrintable(cls));
}
} // namespace

// The tests share one pattern: insert fixture rows, construct a TModalWindow by class name, cast
// Window() to the concrete type, set its inputs, show it, then call the handlers or send keys.
// Answers for message boxes are queued in script before the click that asks, and what was said is
// read back from script afterwards. Database results are checked through scalar(), apart from the
// window's own dataset, so an unposted edit cannot pass for a stored one.
class TestTaskLists : public DataModuleTestBase {
    Q_OBJECT
    void insertPicture(const char* table, const char* owner, const char* column, int ownerId, const QByteArray& b)
    {
        // Table and column names are substituted into the text, while the owner and the picture
        // are bound as parameters. Binding lets arbitrary bytes through without quoting or
        // escaping.
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:O, :P)").arg(table, owner, column));
        q.paramByName("O").setValue(ownerId);
        q.paramByName("P").setValue(b);
        q.execSql();
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(tasks::InstallReferenceListWindows); }
    void cleanupTestCase() { closeDatabase(); }
    // Qt Test calls this before each test function and again before each data row, so fixed keys
    // such as 901 can be inserted anew every time without a clash.
    void init()
    {
        beginTest();
        // Order matters: rows that refer to a list go, or are detached, before the list itself is
        // emptied. LIST_CONTACT_COMPANY is cleared before PRIZNAK_CONTACT, and persons lose their
        // status before the statuses are deleted. The limits on the keys keep the built-in rows
        // (states 1 and 2, message type 1, message statuses 1 and 2). Persons are not deleted, so
        // tests that insert one must cope with a row left from an earlier case.
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_STANDART_CEL; DELETE FROM LIST_STANDART_OTVET; "
             "DELETE FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT > 2; DELETE FROM VID_CONTACT; "
             "DELETE FROM LIST_IMAGES_CONTACT; DELETE FROM LIST_IMAGES_PROJECT; DELETE FROM LIST_STATUS_CONTACT; "
             "DELETE FROM LIST_TIP_NOTEPAD_MESSAGE WHERE ID_TIP_LOCAL_MESSAGE > 1; "
             "DELETE FROM LIST_PRIZNAK_NOTEPAD_MESSAGE WHERE ID_PRIZNAK_NOTEPAD_MESSAGE > 2; "
             "DELETE FROM LIST_SPR_DISCRIPT_CONTACT_MAN; UPDATE LIST_CONTACT_MAN SET ID_LIST_STATUS_CONTACT_MAN = NULL; "
             "DELETE FROM LIST_STATUS_CONTACT_MAN");
        // The only goal in the list, so the window in goalIntoTargets has just this row to hand
        // over.
        exec("INSERT INTO LIST_STANDART_CEL (STANDART_CEL) VALUES ('Договориться о встрече')");
        // State 3 is the first key beyond the built-in ones; statesLock uses it as the row that
        // may be deleted.
        exec("INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT) VALUES (3, 'Отложена')");
    }

    // A goal goes into the caller's memo, and into the caller's field with its dataset
    // put in edit and left unposted; from the menu (no target) the gestures only close.
    void goalIntoTargets()
    {
        QPlainTextEdit memo;
        ado::Query target(DataModule1->ADOConnection1);
        target.setSql("SELECT * FROM LIST_STANDART_OTVET");
        target.setUpdateTable("LIST_STANDART_OTVET");
        target.setKeyFields({"ID_LIST_STANDART_OTVET"});
        // The dataset needs an existing row to be put in edit, so this one is inserted before
        // open(). Its old text also serves as the marker that nothing was posted.
        exec("INSERT INTO LIST_STANDART_OTVET (STANDART_OTVET) VALUES ('было')");
        target.open();
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectListStandartCel"), true);
            // Both kinds of target are set at once, so a single Return has to fill the memo and
            // the field together.
            w.SetObject("TargetMemo", &memo).Set("TargetField", "STANDART_OTVET").SetObject("TargetFieldDataSet", &target);
            auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
            list->ChoiceButton->setEnabled(false);   // picks whether "Выбрать" is on or not
            list->show();
            // The key goes to the grid's table, not to the window, because Return on a row is the
            // gesture under test.
            QTest::keyClick(list->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
            QVERIFY(!list->isVisible());
        }
        QCOMPARE(memo.toPlainText(), QStringLiteral("Договориться о встрече"));
        QCOMPARE(target.state(), ado::DataSetState::Edit);
        // The field already holds the new text while the next check still reads the old one from
        // the table. Together they show that the pick edits the caller's row and leaves posting to
        // the caller.
        QCOMPARE(target.fieldByName("STANDART_OTVET").asString(), QStringLiteral("Договориться о встрече"));
        QCOMPARE(scalar("SELECT STANDART_OTVET FROM LIST_STANDART_OTVET").toString(), QStringLiteral("было"));
        // Drops the pending edit, so the row in the table keeps its old text when the dataset goes
        // out of scope.
        target.cancel();
    }

    // Built-in states 1 and 2: "Удалить" off; state 3 follows the gate; deleting a
    // built-in state is refused by the database as well.
    void statesLock_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("useSpr");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("open") << 1 << true << false;
        QTest::newRow("done") << 2 << true << false;
        QTest::newRow("own") << 3 << true << true;
        // Same row as the case above but without the right. It separates the two reasons for a
        // disabled button: here the row is not built-in, yet deletion is still off.
        QTest::newRow("own, no right") << 3 << false << false;
    }
    void statesLock()
    {
        QFETCH(int, state);
        QFETCH(bool, useSpr);
        QFETCH(bool, deletable);
        // Set before the window is constructed, so the window sees the right from the start.
        DataModule1->GeneralRights.UseSpr = useSpr;
        TModalWindow w(QStringLiteral("Tfrm_SelectPriznakContact"), true);
        auto* list = qobject_cast<Tfrm_SelectPriznakContact*>(w.Window());
        list->show();
        QVERIFY(list->ADOQuery_SELECT->locate("ID_PRIZNAK_CONTACT", state));
        // Checked after locate() alone, before the grid focus is set explicitly: the button has to
        // follow the dataset's current row.
        QCOMPARE(list->dxBarButton3->isEnabled(), deletable);
        list->cxGrid1DBTableView1->setFocusedRecord(list->ADOQuery_SELECT->recNo());
        // Being built-in depends on the key and not on the right: states 1 and 2 give true, and
        // state 3 gives false in both of its cases.
        QCOMPARE(list->FocusedRowBuiltIn(), state <= 2);
    }
    void builtInStatesKeptByDatabase()
    {
        QVERIFY_THROWS_EXCEPTION(std::exception, exec("DELETE FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT = 2"));
        // Reading the flag also proves that the row survived, since a deleted row could not give
        // 1.
        QCOMPARE(scalar("SELECT IS_FINAL FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT = 2").toInt(), 1);
    }

    // The choosing mode: an empty list keeps the window open; a row gives its id and 1.
    void typesReturnChoice()
    {
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectTipContact"), true);
            auto* list = qobject_cast<Tfrm_SelectTipContact*>(w.Window());
            // Set before show(), because the button caption and the hidden toolbar are checked
            // right after it. init() has emptied the table, so the choice below finds no row: the
            // window must stay open and the id stay 0.
            list->ReturnChoice = 1;
            list->show();
            QCOMPARE(list->ChoiceButton->text(), QStringLiteral("Выбрать"));
            QVERIFY(!list->ToolBarPanel->isVisible());
            list->ChooseClick();
            QVERIFY(list->isVisible());
            QCOMPARE(list->SelectedTypeId, 0);
        }
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (7, 'Звонок')");
        TModalWindow w(QStringLiteral("Tfrm_SelectTipContact"), true);
        auto* list = qobject_cast<Tfrm_SelectTipContact*>(w.Window());
        list->ReturnChoice = 1;
        list->show();
        list->ChooseClick();
        QCOMPARE(list->SelectedTypeId, 7);
        // The id and the dialog result are separate outputs. The key 7 differs from the result 1,
        // so a mix-up of the two would be noticed.
        QCOMPARE(list->result(), 1);
    }

    // Deleting a photo shows the next one; an unreadable picture leaves the viewer empty
    // with a note; the project's texts touch project images only.
    void pictures()
    {
        // Owner number 10 is used for both the contact and the project on purpose: a query or a
        // delete aimed at the wrong table would still find rows, and the counts at the end would
        // show it. The readable photo goes in first and the broken one second, so deleting the
        // first leaves the broken one on view.
        insertPicture("LIST_IMAGES_CONTACT", "ID_CONTACT", "IMAGES_CONTACT", 10, jpeg(Qt::red));
        insertPicture("LIST_IMAGES_CONTACT", "ID_CONTACT", "IMAGES_CONTACT", 10, QByteArray("not a picture"));
        insertPicture("LIST_IMAGES_PROJECT", "ID_LIST_PROJECT_COMPANY", "IMAGES_PROJECT", 10, jpeg(Qt::blue));
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectPictureContact"), true);
            auto* win = qobject_cast<Tfrm_SelectPictureContact*>(w.Window());
            // The parameter has to be filled before show(). The test never opens the query itself,
            // yet expects two records right after the window appears.
            win->ADOQuery1->paramByName("ID_CONTACT").setValue(10);
            win->show();
            QCOMPARE(win->ADOQuery1->recordCount(), 2);
            QVERIFY(win->PictureShown());
            testenv::grabTo(win, "Tfrm_SelectPictureContact.png");
            script.answers = {true};
            win->DeleteClick();
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Удалить запись?")});
            QCOMPARE(win->ADOQuery1->recordCount(), 1);
            // The one remaining record holds the text bytes, so there is a current row but no
            // image. The viewer must tell this apart from an empty list by showing its note.
            QVERIFY(!win->PictureShown());
            QCOMPARE(win->findChild<QLabel*>("cxDBImage1")->text(), QStringLiteral("Изображение не читается"));
        }
        TModalWindow w(QStringLiteral("Tfrm_SelectPictureContact"), true);
        auto* win = qobject_cast<Tfrm_SelectPictureContact*>(w.Window());
        // The text is replaced first and the parameter filled next, because the project query has
        // a differently named parameter that exists only once the new text is set.
        win->ADOQuery1->setSql(Tfrm_SelectPictureContact::ProjectListSql());
        win->ADOQuery1->paramByName("ID_LIST_PROJECT_COMPANY").setValue(10);
        // The list text and the delete text are separate settings, so switching the window to
        // project images means replacing both before it is shown.
        w.Set("DeleteCommandText", Tfrm_SelectPictureContact::ProjectDeleteSql());
        win->show();
        QCOMPARE(win->ADOQuery1->recordCount(), 1);
        script.answers = {true};
        win->DeleteClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_IMAGES_PROJECT").toInt(), 0);
        // Two contact pictures were inserted and the first block deleted one, so 1 means the
        // project delete left this table alone.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_IMAGES_CONTACT").toInt(), 1);
    }

    // Without USE_SPR no member adds, deletes or edits; the pickers still hand the name back.
    void withoutRight_data()
    {
        QTest::addColumn<QString>("cls");
        // Each entry of the members table becomes a case, so a list added there is checked here
        // without further work.
        for (const Member& m : members)
            QTest::newRow(m.cls) << QString::fromLatin1(m.cls);
    }
    void withoutRight()
    {
        QFETCH(QString, cls);
        const Member& m = member(cls);
        exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (900, 'Старое')").arg(m.table, m.key, m.name));
        // Counted after the fixture row is in and before the window opens. Built-in rows may be
        // present too, so the test compares with this number and not with 1.
        const int before = scalar(QStringLiteral("SELECT count(*) FROM %1").arg(m.table)).toInt();
        DataModule1->GeneralRights.UseSpr = false;
        QLineEdit target;
        TModalWindow w(cls, true);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        // The target is given to every list, including those that do not pick. Only members with
        // picks set are then asked to hand the name back.
        list->TargetEdit = &target;
        list->show();
        QVERIFY(list->ADOQuery_SELECT->locate(m.key, 900));
        list->cxGrid1DBTableView1->setFocusedRecord(list->ADOQuery_SELECT->recNo());
        QVERIFY(!list->dxBarButton1->isEnabled());
        QVERIFY(!list->dxBarButton3->isEnabled());
        QVERIFY(!list->cxGrid1DBTableView1->editing());
        // The handler is called directly, past the disabled button, so the refusal has to come
        // from the handler itself.
        list->AddClick();
        // A "yes" is waiting, so a delete that wrongly got as far as its question would go through
        // and change the count. The empty list of questions below shows that it was never asked.
        script.answers = {true};
        list->DeleteClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1").arg(m.table)).toInt(), before);
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        if (m.picks) {
            const bool byId = cls == QLatin1String("Tfrm_SelectTipContact");   // the types hand back an id
            // Set through the property system because list is held as the base class here. For the
            // types window the choice is read from SelectedTypeId, and the target edit is not
            // checked.
            if (byId)
                list->setProperty("ReturnChoice", 1);
            list->ChooseClick();
            if (byId)
                QCOMPARE(list->property("SelectedTypeId").toInt(), 900);
            else
                QCOMPARE(target.text(), QStringLiteral("Старое"));
        }
    }

    // The keyword box narrows the list at once; clearing it shows every row.
    void keywordFilter_data()
    {
        QTest::addColumn<QString>("cls");
        // Named by hand and not taken from the members table, since the test demands a visible
        // ButtonEdit_find; a class added here must have one.
        for (const char* cls : {"Tfrm_SelectListStandartCel", "Tfrm_SelectListStandartOtvet", "Tfrm_SelectTipContact",
                                "Tfrm_ListTipNotepadMessage", "Tfrm_SelectSprDescriptContactMan",
                                "Tfrm_ListStatusContactMan"})
            QTest::newRow(cls) << QString::fromLatin1(cls);
    }
    void keywordFilter()
    {
        QFETCH(QString, cls);
        const Member& m = member(cls);
        // Only the first of the two names contains the keyword, so the filter must leave exactly
        // one row.
        exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (901, 'Главный бухгалтер'), (902, 'Менеджер')")
                 .arg(m.table, m.key, m.name));
        TModalWindow w(cls, true);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        QVERIFY(list->ButtonEdit_find->isVisible());
        const int all = list->VisibleRowCount();
        // Not an exact 2, because some lists hold other rows already: the goals have the one from
        // init(), which makes 3. The full count is kept to check that clearing the box restores
        // it.
        QVERIFY(all >= 2);
        // Typed in capitals while the stored word is in small letters, so the match has to ignore
        // case for Cyrillic as well.
        list->ButtonEdit_find->setText(QStringLiteral("БУХ"));
        QCOMPARE(list->VisibleRowCount(), 1);
        list->ButtonEdit_find->clear();
        QCOMPARE(list->VisibleRowCount(), all);
    }

    // A name longer than the column holds: a clear message, nothing written.
    void tooLongName_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("width");
        // The width is the longest name the column takes. It must agree with the schema, because
        // the test saves a name of exactly that length and expects the number itself in the error
        // message.
        QTest::newRow("type") << "Tfrm_SelectTipContact" << 25;
        QTest::newRow("goal") << "Tfrm_SelectListStandartCel" << 255;
        QTest::newRow("result") << "Tfrm_SelectListStandartOtvet" << 255;
        QTest::newRow("importance") << "Tfrm_SelectListStatusContact" << 200;
        QTest::newRow("message type") << "Tfrm_ListTipNotepadMessage" << 255;
    }
    void tooLongName()
    {
        QFETCH(QString, cls);
        QFETCH(int, width);
        const Member& m = member(cls);
        // Tries both sides of the limit with a new window each time: for the types, 25 letters
        // must be saved and 26 refused.
        for (int length : {width, width + 1}) {
            // Forgets what the previous length produced, so the count of messages below covers
            // this window only.
            script.said.clear();
            TModalWindow w(cls, true);
            auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
            list->show();
            list->AddClick();
            // A Cyrillic letter takes two bytes in UTF-8, so 25 of them are 50 bytes. The case
            // passes only if the limit is counted in characters.
            const QString name(length, QChar(u'я'));
            list->ADOQuery_SELECT->edit();
            list->ADOQuery_SELECT->fieldByName(m.name).setValue(name);
            const bool saved = list->SaveClick();
            QCOMPARE(saved, length == width);
            // Looks for the exact name, so a text cut down to the column's width would not count
            // as saved.
            QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '%3'").arg(m.table, m.name, name)).toInt(),
                     saved ? 1 : 0);
            if (!saved) {
                const QStringList said = script.texts(TMessageScript::Info);
                QCOMPARE(said.size(), 1);
                QVERIFY2(said.first().startsWith(QStringLiteral("Ошибка  сохранения: ")), qPrintable(said.first()));
                QVERIFY(said.first().contains(QString::number(width)));
                // Discards the refused name, so the window is not left with a pending edit when it
                // is destroyed at the end of this pass.
                list->ADOQuery_SELECT->cancel();
            }
        }
    }

    // Delete questions of each list; a row still used elsewhere is refused in the error box.
    void deleteTexts_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("useSql");
        // The questions are compared letter by letter, and some lists have a space before the
        // question mark while others do not. useSql makes another table refer to row 901; an empty
        // text means the row is free and must be deleted.
        QTest::newRow("states") << "Tfrm_SelectPriznakContact" << "Удалить запись ?"
                                << "INSERT INTO LIST_CONTACT_COMPANY (ID_PRIZNAK_CONTACT) VALUES (901)";
        QTest::newRow("message types") << "Tfrm_ListTipNotepadMessage" << "Удалить запись ?" << "";
        QTest::newRow("message statuses") << "Tfrm_ListPriznakNotepadMessage" << "Удалить запись?" << "";
        QTest::newRow("positions") << "Tfrm_SelectSprDescriptContactMan" << "Удалить запись ?" << "";
        QTest::newRow("person statuses") << "Tfrm_ListStatusContactMan" << "Удалить запись?" << "";
        // Person 951 may still be there from an earlier run, as init() only clears the status of
        // persons. The upsert therefore links the existing row again instead of failing on its
        // key.
        QTest::newRow("person status in use") << "Tfrm_ListStatusContactMan" << "Удалить запись?"
                                              << "INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, CONTACT_MAN_NAME, "
                                                 "ID_LIST_STATUS_CONTACT_MAN) VALUES (951, 'Петров', 901) "
                                                 "ON CONFLICT (ID_CONTACT_MAN) DO UPDATE SET ID_LIST_STATUS_CONTACT_MAN = 901";
    }
    void deleteTexts()
    {
        QFETCH(QString, cls);
        QFETCH(QString, question);
        QFETCH(QString, useSql);
        const Member& m = member(cls);
        exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (901, 'Лишнее')").arg(m.table, m.key, m.name));
        bool used = !useSql.isEmpty();
        if (used) {
            exec(useSql);
            // Confirms that the reference really exists before the delete is tried; otherwise a
            // delete that succeeds could be blamed on the window. Either table may hold the
            // reference, so the two counts are added.
            used = scalar(QStringLiteral("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_PRIZNAK_CONTACT = 901")).toInt()
                       + scalar("SELECT count(*) FROM LIST_CONTACT_MAN WHERE ID_LIST_STATUS_CONTACT_MAN = 901").toInt()
                   > 0;
            QVERIFY2(used, "the fixture row is not in use");
        }
        TModalWindow w(cls, true);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        QVERIFY(list->ADOQuery_SELECT->locate(m.key, 901));
        list->cxGrid1DBTableView1->setFocusedRecord(list->ADOQuery_SELECT->recNo());
        script.answers = {true};
        list->DeleteClick();
        // The question is asked even for a row in use. The refusal comes only after the "yes", as
        // a separate message of the Plain kind.
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{question});
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 901").arg(m.table, m.key)).toInt(),
                 used ? 1 : 0);
        // value(0) gives an empty string when nothing was said, so a missing error box fails the
        // comparison instead of reading past the end of the list.
        if (used)
            QCOMPARE(script.texts(TMessageScript::Plain).value(0).contains(QStringLiteral("Запись не удалена")), true);
        else
            QVERIFY(script.texts(TMessageScript::Plain).isEmpty());
    }

    // "Удалить" follows the focused row: off on the built-in message type and statuses.
    void messageListsDeletePerRow_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("type 1") << "Tfrm_ListTipNotepadMessage" << 1 << false;
        QTest::newRow("own type") << "Tfrm_ListTipNotepadMessage" << 901 << true;
        QTest::newRow("status read") << "Tfrm_ListPriznakNotepadMessage" << 1 << false;
        QTest::newRow("status unread") << "Tfrm_ListPriznakNotepadMessage" << 2 << false;
        QTest::newRow("own status") << "Tfrm_ListPriznakNotepadMessage" << 901 << true;
    }
    void messageListsDeletePerRow()
    {
        QFETCH(QString, cls);
        QFETCH(int, key);
        QFETCH(bool, deletable);
        const Member& m = member(cls);
        // Inserted for every case, though only the "own" ones move to it. In the others it means a
        // deletable row is present while a built-in one is focused.
        exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (901, 'Своё')").arg(m.table, m.key, m.name));
        TModalWindow w(cls, true);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        QVERIFY(list->ADOQuery_SELECT->locate(m.key, key));
        list->cxGrid1DBTableView1->setFocusedRecord(list->ADOQuery_SELECT->recNo());
        QCOMPARE(list->dxBarButton3->isEnabled(), deletable);
        // The popup menu has its own action for deleting, apart from the toolbar button, so both
        // must be switched as the row changes.
        QCOMPARE(list->PopupMenu1->findChild<QAction*>("dxBarButton3Menu")->isEnabled(), deletable);
    }
    // A built-in status that reaches "Удалить" anyway is refused with the system's text.
    void builtInMessageStatusRefused()
    {
        TModalWindow w(QStringLiteral("Tfrm_ListPriznakNotepadMessage"), true);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        QVERIFY(list->ADOQuery_SELECT->locate("ID_PRIZNAK_NOTEPAD_MESSAGE", 2));
        // Switches the button back on by hand, to reach the handler with a row for which it would
        // normally be off.
        list->dxBarButton3->setEnabled(true);
        script.answers = {true};
        list->DeleteClick();
        // texts() is called without a kind, so it returns messages of all kinds. A list with this
        // single text shows that no confirmation was asked before the refusal, although a "yes"
        // was ready.
        QCOMPARE(script.texts(), QStringList{QStringLiteral(
                                     "Признак 'ПРОЧИТАНО','НЕ ПРОЧИТАНО' является признаком по умолчанию и не "
                                     "подлежит удалению!")});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_PRIZNAK_NOTEPAD_MESSAGE WHERE ID_PRIZNAK_NOTEPAD_MESSAGE = 2").toInt(), 1);
    }
    // A new status: coloured in the grid, stored as an integer colour, posted as the grid
    // leaves the row with "Сохранить" never on, then deleted by its key.
    void newMessageStatusColoured()
    {
        TModalWindow w(QStringLiteral("Tfrm_ListPriznakNotepadMessage"), true);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        list->AddClick();
        // The key is read while the new row is still unposted, so AddClick must have assigned it
        // already. It is kept to find the row again once the focus has moved away.
        const int id = list->ADOQuery_SELECT->fieldByName("ID_PRIZNAK_NOTEPAD_MESSAGE").value().toInt();
        grid::TableView* view = list->cxGrid1DBTableView1;
        QAbstractItemModel* model = view->tableWidget()->model();
        const int row = view->focusedRecord();
        // Works out the cell anew on each call from the table's current row and the field name, so
        // the test does not depend on the order of columns.
        auto index = [&](const char* field) {
            return model->index(view->tableWidget()->currentIndex().row(), view->columnByFieldName(field)->index());
        };
        QVERIFY(model->setData(index("PRIZNAK_NOTEPAD_MESSAGE"), QStringLiteral("Важное"), Qt::EditRole));
        QVERIFY(model->setData(index("COLOR_SCHLURER"), QColor(10, 20, 30), Qt::EditRole));
        QVERIFY(!list->BarButton_save->isEnabled());
        Q_UNUSED(row);
        view->setFocusedRecord(0);   // leaving the row posts it
        QCOMPARE(list->ADOQuery_SELECT->state(), ado::DataSetState::Browse);
        // Red sits in the lowest byte, then green, then blue: 10 + 20 * 256 + 30 * 65536 =
        // 1971210.
        QCOMPARE(scalar(QStringLiteral("SELECT COLOR_SCHLURER FROM LIST_PRIZNAK_NOTEPAD_MESSAGE "
                                       "WHERE ID_PRIZNAK_NOTEPAD_MESSAGE = %1").arg(id)).toInt(),
                 10 | (20 << 8) | (30 << 16));
        QVERIFY(list->ADOQuery_SELECT->locate("ID_PRIZNAK_NOTEPAD_MESSAGE", id));
        // Posting moved the focus to the first record, so the new row is located by key and
        // focused again before deleting. Otherwise the delete would hit a built-in status.
        view->setFocusedRecord(list->ADOQuery_SELECT->recNo());
        script.answers = {true};
        list->DeleteClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_PRIZNAK_NOTEPAD_MESSAGE "
                                       "WHERE ID_PRIZNAK_NOTEPAD_MESSAGE = %1").arg(id)).toInt(), 0);
        // The row must be gone from the window's own dataset too, not just from the table.
        QVERIFY(!list->ADOQuery_SELECT->locate("ID_PRIZNAK_NOTEPAD_MESSAGE", id));
    }

    // Positions: the legal card's pick saves the card's person row at once (flag back to
    // 0); the private card's row is only put in edit; from the menu nothing is written.
    // Renaming a position changes no stored person.
    void positionPick_data()
    {
        QTest::addColumn<int>("saveCardContact");
        QTest::addColumn<int>("saves");
        QTest::newRow("legal card") << 1 << 1;
        QTest::newRow("private card") << 0 << 0;
    }
    void positionPick()
    {
        QFETCH(int, saveCardContact);
        QFETCH(int, saves);
        exec("INSERT INTO LIST_SPR_DISCRIPT_CONTACT_MAN (DISCRIPTION_CONTACT_MAN) VALUES ('Директор')");
        // Person 950 survives from the first data row to the second, since init() deletes no
        // persons. The upsert clears the position, so the text found later can only come from this
        // pick.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, CONTACT_MAN_NAME) VALUES (950, 'Иванов') "
             "ON CONFLICT (ID_CONTACT_MAN) DO UPDATE SET DISCRIPTION_CONTACT_MAN = NULL");
        ado::Query rows(DataModule1->ADOConnection1);
        rows.setSql("SELECT * FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = 950");
        rows.setUpdateTable("LIST_CONTACT_MAN");
        rows.setKeyFields({"ID_CONTACT_MAN"});
        rows.open();
        FixtureCard card;
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), true);
            // The field name is given in small letters while the checks below use capitals, so the
            // window has to find the field regardless of case.
            w.Set("TargetField", QStringLiteral("discription_contact_man")).SetObject("TargetFieldDataSet", &rows);
            w.Set("SaveCardContact", saveCardContact).SetObject("CompanyCard", &card);
            auto* list = qobject_cast<Tfrm_SelectSprDescriptContactMan*>(w.Window());
            list->show();
            list->cxGrid1DBTableView1->setFocusedRecord(0);
            QTest::keyClick(list->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
            QVERIFY(!list->isVisible());
            QCOMPARE(list->SaveCardContact, 0);
        }
        QCOMPARE(card.saves, saves);
        // Holds for both cards: the pick puts the row in edit, and FixtureCard only counts the
        // save without posting, so the state stays Edit even when a save was requested.
        QCOMPARE(rows.state(), ado::DataSetState::Edit);
        QCOMPARE(rows.fieldByName("DISCRIPTION_CONTACT_MAN").asString(), QStringLiteral("Директор"));
        // Stores the picked text in the person's row. Without this the renaming check below would
        // have no stored value to compare.
        rows.post();
        // renaming the position in the list leaves the person's text alone
        TModalWindow w(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), true);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        list->ADOQuery_SELECT->edit();
        list->ADOQuery_SELECT->fieldByName("DISCRIPTION_CONTACT_MAN").setValue(QStringLiteral("Генеральный директор"));
        QVERIFY(list->SaveClick());
        QCOMPARE(scalar("SELECT DISCRIPTION_CONTACT_MAN FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = 950").toString(),
                 QStringLiteral("Директор"));
    }
    // The menu's positions list: a double click closes and writes nothing anywhere.
    void positionFromMenuWritesNothing()
    {
        exec("INSERT INTO LIST_SPR_DISCRIPT_CONTACT_MAN (DISCRIPTION_CONTACT_MAN) VALUES ('Директор')");
        TModalWindow w(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), true);
        w.SetCommandEnabled(QStringLiteral("ToolButton1"), false);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        // The gesture needs a real place on screen, so the middle of a cell in the first row is
        // used. visualRect() answers in viewport coordinates, and item views take mouse events on
        // the viewport, hence the click goes there and not to the table itself.
        const QModelIndex cell = list->cxGrid1DBTableView1->tableWidget()->model()->index(0, 1);
        QTest::mouseDClick(list->cxGrid1DBTableView1->tableWidget()->viewport(), Qt::LeftButton, {},
                           list->cxGrid1DBTableView1->tableWidget()->visualRect(cell).center());
        QVERIFY(!list->isVisible());
        // No message of any kind may appear, and the count below shows that the list still has its
        // single row.
        QVERIFY(script.said.empty());
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_DISCRIPT_CONTACT_MAN").toInt(), 1);
    }

    void grabs()
    {
        // The classes are spelled out here, so a list added to the members table needs its name
        // here as well to get a picture.
        for (const char* cls : {"Tfrm_SelectListStandartCel", "Tfrm_SelectListStandartOtvet",
                                "Tfrm_SelectListStatusContact", "Tfrm_SelectPriznakContact", "Tfrm_SelectTipContact",
                                "Tfrm_ListTipNotepadMessage", "Tfrm_ListPriznakNotepadMessage",
                                "Tfrm_SelectSprDescriptContactMan", "Tfrm_ListStatusContactMan"}) {
            TModalWindow w(QString::fromLatin1(cls), true);
            w.Window()->show();
            // Waits until the window system has shown the window, so the grab is not taken before
            // the first layout and paint.
            QVERIFY(QTest::qWaitForWindowExposed(w.Window()));
            testenv::grabTo(w.Window(), QString::fromLatin1(cls) + ".png");
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT classes are defined in this .cpp and not in a header.
QTEST_MAIN(TestTaskLists)
#include "tst_tasklists.moc"
