// The task reference lists and the task pictures window over a real PostgreSQL,
// offscreen: a goal into a memo and into a caller's field, the built-in states locked,
// the types' choosing mode, deleting pictures (the next one shown, an unreadable one
// noted, project images apart), and grabs of the windows.
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "TaskListHooks.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SelectPictureContact.h"
#include "Tfrm_SelectPriznakContact.h"
#include "Tfrm_SelectTipContact.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTest>
#include <QtTest>

namespace {
QByteArray jpeg(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}
} // namespace

class TestTaskLists : public QObject {
    Q_OBJECT
    TMessageScript script;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    void insertPicture(const char* table, const char* owner, const char* column, int ownerId, const QByteArray& b)
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:O, :P)").arg(table, owner, column));
        q.paramByName("O").setValue(ownerId);
        q.paramByName("P").setValue(b);
        q.execSql();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        tasks::InstallReferenceListWindows();
    }
    void cleanupTestCase()
    {
        DataModule1->ADOConnection1->close();
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->GeneralRights.UseSpr = true;
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_STANDART_CEL; DELETE FROM LIST_STANDART_OTVET; "
             "DELETE FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT > 2; DELETE FROM VID_CONTACT; "
             "DELETE FROM LIST_IMAGES_CONTACT; DELETE FROM LIST_IMAGES_PROJECT");
        exec("INSERT INTO LIST_STANDART_CEL (STANDART_CEL) VALUES ('Договориться о встрече')");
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
        exec("INSERT INTO LIST_STANDART_OTVET (STANDART_OTVET) VALUES ('было')");
        target.open();
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectListStandartCel"), true);
            w.SetObject("TargetMemo", &memo).Set("TargetField", "STANDART_OTVET").SetObject("TargetFieldDataSet", &target);
            auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
            list->ChoiceButton->setEnabled(false);   // picks whether "Выбрать" is on or not
            list->show();
            QTest::keyClick(list->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
            QVERIFY(!list->isVisible());
        }
        QCOMPARE(memo.toPlainText(), QStringLiteral("Договориться о встрече"));
        QCOMPARE(target.state(), ado::DataSetState::Edit);
        QCOMPARE(target.fieldByName("STANDART_OTVET").asString(), QStringLiteral("Договориться о встрече"));
        QCOMPARE(scalar("SELECT STANDART_OTVET FROM LIST_STANDART_OTVET").toString(), QStringLiteral("было"));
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
        QTest::newRow("own, no right") << 3 << false << false;
    }
    void statesLock()
    {
        QFETCH(int, state);
        QFETCH(bool, useSpr);
        QFETCH(bool, deletable);
        DataModule1->GeneralRights.UseSpr = useSpr;
        TModalWindow w(QStringLiteral("Tfrm_SelectPriznakContact"), true);
        auto* list = qobject_cast<Tfrm_SelectPriznakContact*>(w.Window());
        list->show();
        QVERIFY(list->ADOQuery_SELECT->locate("ID_PRIZNAK_CONTACT", state));
        QCOMPARE(list->dxBarButton3->isEnabled(), deletable);
        QCOMPARE(list->FocusedRowBuiltIn(), state <= 2);
    }
    void builtInStatesKeptByDatabase()
    {
        QVERIFY_THROWS_EXCEPTION(std::exception, exec("DELETE FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT = 2"));
        QCOMPARE(scalar("SELECT IS_FINAL FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT = 2").toInt(), 1);
    }

    // The choosing mode: an empty list keeps the window open; a row gives its id and 1.
    void typesReturnChoice()
    {
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectTipContact"), true);
            auto* list = qobject_cast<Tfrm_SelectTipContact*>(w.Window());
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
        QCOMPARE(list->result(), 1);
    }

    // Deleting a photo shows the next one; an unreadable picture leaves the viewer empty
    // with a note; the project's texts touch project images only.
    void pictures()
    {
        insertPicture("LIST_IMAGES_CONTACT", "ID_CONTACT", "IMAGES_CONTACT", 10, jpeg(Qt::red));
        insertPicture("LIST_IMAGES_CONTACT", "ID_CONTACT", "IMAGES_CONTACT", 10, QByteArray("not a picture"));
        insertPicture("LIST_IMAGES_PROJECT", "ID_LIST_PROJECT_COMPANY", "IMAGES_PROJECT", 10, jpeg(Qt::blue));
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectPictureContact"), true);
            auto* win = qobject_cast<Tfrm_SelectPictureContact*>(w.Window());
            win->ADOQuery1->paramByName("ID_CONTACT").setValue(10);
            win->show();
            QCOMPARE(win->ADOQuery1->recordCount(), 2);
            QVERIFY(win->PictureShown());
            testenv::grabTo(win, "Tfrm_SelectPictureContact.png");
            script.answers = {true};
            win->DeleteClick();
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Удалить запись?")});
            QCOMPARE(win->ADOQuery1->recordCount(), 1);
            QVERIFY(!win->PictureShown());
            QCOMPARE(win->findChild<QLabel*>("cxDBImage1")->text(), QStringLiteral("Изображение не читается"));
        }
        TModalWindow w(QStringLiteral("Tfrm_SelectPictureContact"), true);
        auto* win = qobject_cast<Tfrm_SelectPictureContact*>(w.Window());
        win->ADOQuery1->setSql(Tfrm_SelectPictureContact::ProjectListSql());
        win->ADOQuery1->paramByName("ID_LIST_PROJECT_COMPANY").setValue(10);
        w.Set("DeleteCommandText", Tfrm_SelectPictureContact::ProjectDeleteSql());
        win->show();
        QCOMPARE(win->ADOQuery1->recordCount(), 1);
        script.answers = {true};
        win->DeleteClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_IMAGES_PROJECT").toInt(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_IMAGES_CONTACT").toInt(), 1);
    }

    void grabs()
    {
        for (const char* cls : {"Tfrm_SelectListStandartCel", "Tfrm_SelectListStandartOtvet",
                                "Tfrm_SelectListStatusContact", "Tfrm_SelectPriznakContact", "Tfrm_SelectTipContact"}) {
            TModalWindow w(QString::fromLatin1(cls), true);
            w.Window()->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.Window()));
            testenv::grabTo(w.Window(), QString::fromLatin1(cls) + ".png");
        }
    }
};

QTEST_MAIN(TestTaskLists)
#include "tst_tasklists.moc"
