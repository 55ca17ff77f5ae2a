// The accounts and budget articles over a real PostgreSQL, offscreen: sections and
// subsections, deleting refused for a used account, a section with rows under it and a
// usage check that fails, the picker handing its key to the caller's query, the right,
// the question on closing, and grabs.
#include "FinanceTestBase.h"
#include "CoreFixtures.h"
#include "FinanceHooks.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SetSchetMony.h"
#include "Tfrm_SetStatMony.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

// Opens the account tree and the article tree by class name, drives them through their shared
// TMoneyTreeWindow members and checks the outcome in the tables with direct SQL. init() rebuilds
// the same few sections and rows before each test, so the keys 7, 8 and 9 can be used as constants
// throughout. Answers to questions are put into script.answers before the action that asks, and
// the messages shown are read back from script afterwards. Rows that depend on a special state,
// such as a payment using an account, are set up by SQL before the window is opened.
class TestMoneyTrees : public FinanceTestBase {
    Q_OBJECT


private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        // The payments go first, as they hold keys of accounts and articles. User triggers are off
        // during the deletes because the database refuses to drop a section that still has rows
        // under it; they are switched on again so that the tests meet them.
        exec("DELETE FROM LIST_MANYS; ALTER TABLE LIST_SPR_SCHETS_MONY DISABLE TRIGGER USER; "
             "ALTER TABLE LIST_SPR_STAT_MONY DISABLE TRIGGER USER; DELETE FROM LIST_SPR_SCHETS_MONY; "
             "DELETE FROM LIST_SPR_STAT_MONY; ALTER TABLE LIST_SPR_SCHETS_MONY ENABLE TRIGGER USER; "
             "ALTER TABLE LIST_SPR_STAT_MONY ENABLE TRIGGER USER");
        // RAZDEL holds the key of the parent, or -1 at the top level. So 7 is a section with 8
        // under it, while 9 stands alone and can be deleted. Keys 7 and 8 form the same pair among
        // the articles, which lets one data row serve both windows.
        exec("INSERT INTO LIST_SPR_SCHETS_MONY (ID_LIST_SPR_LIST_SCHETS_MONY, RAZDEL, NAME_SCHET, ID_VALUTA, SALDO_RUR) "
             "VALUES (7, -1, 'Банк', 1, 1000), (8, 7, 'Расчетный счет', 1, NULL), (9, -1, 'Касса', 2, NULL)");
        exec("INSERT INTO LIST_SPR_STAT_MONY (ID_LIST_SPR_STAT_MONY, RAZDEL, STAT_NAME_MONY) "
             "VALUES (7, -1, 'Доходы'), (8, 7, 'Продажи')");
        // The rows above were written with explicit keys, which do not move the sequences. Set to
        // 100, they give new rows keys above 100, clear of 7 to 9.
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_spr_schets_mony', 'id_list_spr_list_schets_mony'), 100); "
             "SELECT setval(pg_get_serial_sequence('dbo.list_spr_stat_mony', 'id_list_spr_stat_mony'), 100)");
    }
    void cleanup() { endTest(); }

    // "Раздел" beside the focused row (a top-level row, or on an empty list: -1),
    // "Подраздел" under it; each new row written at once.
    void create_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("focused");   // 0: the list emptied first
        QTest::addColumn<bool>("sub");
        QTest::addColumn<int>("razdel");
        // The class name is part of each row's tag, which keeps the four cases apart between the
        // two windows.
        for (const char* cls : {"Tfrm_SetSchetMony", "Tfrm_SetStatMony"}) {
            QTest::newRow(QByteArray(cls).append(" section on top row").constData()) << cls << 7 << false << -1;
            // A section takes the parent of the focused row: beside 8, whose RAZDEL is 7, the new
            // row gets 7. The subsection case also expects 7, but there it is the key of the
            // focused row itself.
            QTest::newRow(QByteArray(cls).append(" section on child").constData()) << cls << 8 << false << 7;
            QTest::newRow(QByteArray(cls).append(" subsection").constData()) << cls << 7 << true << 7;
            QTest::newRow(QByteArray(cls).append(" section on empty list").constData()) << cls << 0 << false << -1;
        }
    }
    void create()
    {
        QFETCH(QString, cls);
        QFETCH(int, focused);
        QFETCH(bool, sub);
        QFETCH(int, razdel);
        const bool accounts = cls == "Tfrm_SetSchetMony";
        const QString table = accounts ? "LIST_SPR_SCHETS_MONY" : "LIST_SPR_STAT_MONY";
        if (focused == 0)
            exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER; DELETE FROM %1; ALTER TABLE %1 ENABLE TRIGGER USER")
                     .arg(table));
        // Made after the optional emptying above, so that the window loads the list in the state
        // the case asks for.
        TModalWindow w(cls, true);
        auto* tree = qobject_cast<TMoneyTreeWindow*>(w.Window());
        tree->show();
        if (focused)
            QVERIFY(tree->FocusKey(focused));
        // Counted at this point because the start differs by case: 3 accounts, 2 articles, or 0
        // after emptying.
        const int before = scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
        if (sub)
            tree->dxBarButtonPodrazdel->trigger();
        else
            tree->dxBarButtonRazdel->trigger();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), before + 1);
        // The focus has to move to the new row. The rows from init() have keys up to 9, so a key
        // above 100 can only be one the sequence gave.
        const int key = tree->FocusedKey();
        QVERIFY(key > 100);
        QCOMPARE(scalar(QStringLiteral("SELECT RAZDEL FROM %1 WHERE %2 = %3")
                            .arg(table, tree->Shape().KeyField).arg(key)).toInt(), razdel);
        // shown under its parent
        const QModelIndex index = tree->cxDBTreeList1->currentIndex();
        // A top-level row has no valid parent index and is mapped to -1, the value RAZDEL holds
        // for it. One expected number therefore covers both the table and the tree.
        QCOMPARE(index.parent().isValid() ? index.parent().data(Qt::UserRole + 1).toInt() : -1, razdel);
    }

    // Deleting: an account a payment uses is refused with the message; a failed check
    // refuses too; a section with rows under it is kept by the database; a free row goes
    // after the question.
    void deleting_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("kept");
        // Account 9 has no rows under it, so the payment is the only thing that can hold it back.
        QTest::newRow("used account") << "Tfrm_SetSchetMony" << 9
                                      << "INSERT INTO LIST_MANYS (ID_NAPR, ID_LIST_SPR_LIST_SCHETS_MONY) VALUES (1, 9)"
                                      << true;
        // With the table renamed the usage check cannot run its query. Account 9 is otherwise
        // free, so its survival shows that a failed check counts as a refusal and not as "unused".
        QTest::newRow("check fails") << "Tfrm_SetSchetMony" << 9 << "ALTER TABLE LIST_MANYS RENAME TO LIST_MANYS_AWAY"
                                     << true;
        QTest::newRow("account section") << "Tfrm_SetSchetMony" << 7 << "" << true;
        QTest::newRow("free account") << "Tfrm_SetSchetMony" << 9 << "" << false;
        QTest::newRow("used article") << "Tfrm_SetStatMony" << 8
                                      << "INSERT INTO LIST_MANYS (ID_NAPR, ID_LIST_SPR_STAT_MONY) VALUES (1, 8)" << true;
        QTest::newRow("article section") << "Tfrm_SetStatMony" << 7 << "" << true;
        QTest::newRow("free article") << "Tfrm_SetStatMony" << 8 << "" << false;
    }
    void deleting()
    {
        QFETCH(QString, cls);
        QFETCH(int, key);
        QFETCH(QString, setUp);
        QFETCH(bool, kept);
        if (!setUp.isEmpty())
            exec(setUp);
        TModalWindow w(cls, true);
        auto* tree = qobject_cast<TMoneyTreeWindow*>(w.Window());
        tree->show();
        QVERIFY(tree->FocusKey(key));
        // The answer is yes in each case, so a row that is kept was not saved by the user
        // declining.
        script.answers = {true};
        tree->DeleteClick();
        // The name is put back before the first comparison: a failed QCOMPARE leaves the test at
        // once, and the next init() needs LIST_MANYS under its own name.
        if (setUp.contains("RENAME"))
            exec("ALTER TABLE LIST_MANYS_AWAY RENAME TO LIST_MANYS");
        const QString table = cls == "Tfrm_SetSchetMony" ? "LIST_SPR_SCHETS_MONY" : "LIST_SPR_STAT_MONY";
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3")
                            .arg(table, tree->Shape().KeyField).arg(key)).toInt(), kept ? 1 : 0);
        // Only the used account has a message of its own, shown before any question. The other
        // refusals, the used article among them, are checked just for having said something; a
        // free row must go through the question.
        if (setUp.startsWith("INSERT") && cls == "Tfrm_SetSchetMony") {
            QVERIFY(script.texts(TMessageScript::Question).isEmpty());
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("Невозможно удалить счет, так как по нему имеются финансовые движения. "
                                                "Удалите финансовые движения и попробуйте еще раз.")});
        } else if (kept) {
            QVERIFY(!script.texts(TMessageScript::Plain).isEmpty());
        } else {
            QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Удалить запись ?")});
        }
    }

    // The picker: read-only, bar hidden, "Выбрать" on; a double click reopens the
    // caller's query on the row's key and closes. In the reference mode it does not pick.
    void picker()
    {
        ado::Query target(DataModule1->ADOConnection1);
        // The parameter bears the name of the account key field, which is where the picker puts
        // the chosen key. The query is not opened here, so finding it active later proves that the
        // picker did it.
        target.setSql("SELECT NAME_SCHET FROM LIST_SPR_SCHETS_MONY "
                      "WHERE ID_LIST_SPR_LIST_SCHETS_MONY = :ID_LIST_SPR_LIST_SCHETS_MONY");
        TModalWindow w(QStringLiteral("Tfrm_SetSchetMony"), true);
        w.SetObject("TargetQuery", &target);
        auto* tree = qobject_cast<TMoneyTreeWindow*>(w.Window());
        tree->show();
        QVERIFY(tree->ButtonSelect->isEnabled());
        QVERIFY(!tree->findChild<QWidget*>("dxBarDockControl1")->isVisible());
        QVERIFY(!tree->EditAllowed());
        QVERIFY(tree->FocusKey(9));
        // visualRect() is in viewport coordinates, so the double click goes to the viewport and
        // not to the tree itself.
        const QRect cell = tree->cxDBTreeList1->visualRect(tree->cxDBTreeList1->currentIndex());
        QTest::mouseDClick(tree->cxDBTreeList1->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!tree->isVisible());
        QVERIFY(target.active());
        QCOMPARE(target.fieldByName("NAME_SCHET").asString(), QStringLiteral("Касса"));

        TModalWindow plain(QStringLiteral("Tfrm_SetStatMony"), true);
        auto* articles = qobject_cast<TMoneyTreeWindow*>(plain.Window());
        articles->show();
        // No TargetQuery was set on this window, which is what makes it the reference mode;
        // calling ChooseClick() directly must leave it open too.
        QVERIFY(!articles->ButtonSelect->isEnabled());
        articles->ChooseClick();
        QVERIFY(articles->isVisible());

        // an empty list: "Выбрать" says that nothing is chosen and stays open
        exec("ALTER TABLE LIST_SPR_SCHETS_MONY DISABLE TRIGGER USER; DELETE FROM LIST_SPR_SCHETS_MONY; "
             "ALTER TABLE LIST_SPR_SCHETS_MONY ENABLE TRIGGER USER");
        TModalWindow empty(QStringLiteral("Tfrm_SetSchetMony"), true);
        empty.SetObject("TargetQuery", &target);
        auto* none = qobject_cast<TMoneyTreeWindow*>(empty.Window());
        none->show();
        // The first pick left the query open. Closing it makes the last check meaningful: still
        // inactive means that the empty picker did not touch it.
        target.close();
        none->ButtonSelect->click();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Не выбрано ни одной позиции.")});
        QVERIFY(none->isVisible());
        QVERIFY(!target.active());
    }

    // Without the right nothing can be created, deleted or edited.
    void rightGate()
    {
        // Taken away before the window is made, so that its whole set-up runs without the right.
        DataModule1->GeneralRights.UseSpr = false;
        TModalWindow w(QStringLiteral("Tfrm_SetSchetMony"), true);
        auto* tree = qobject_cast<TMoneyTreeWindow*>(w.Window());
        tree->show();
        QVERIFY(!tree->ButtonCreate->isEnabled());
        QVERIFY(!tree->ButtonDelete->isEnabled());
        QVERIFY(tree->MemoNote->isReadOnly());
        QCOMPARE(tree->cxDBTreeList1->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The action is triggered on its own, past the disabled ButtonCreate; the count stays at
        // the 3 rows of init().
        tree->dxBarButtonRazdel->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_SCHETS_MONY").toInt(), 3);
    }

    // A name edited and left unsaved: closing asks; no keeps the stored name, yes saves.
    void closingAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void closingAsks()
    {
        QFETCH(bool, answer);
        TModalWindow w(QStringLiteral("Tfrm_SetSchetMony"), true);
        auto* tree = qobject_cast<TMoneyTreeWindow*>(w.Window());
        tree->show();
        QVERIFY(tree->FocusKey(9));
        // Changing the item in the model stands for typing into the cell; the enabled save button
        // shows that the change was noticed as unsaved.
        tree->Model->itemFromIndex(tree->cxDBTreeList1->currentIndex())->setText(QStringLiteral("Сейф"));
        QVERIFY(tree->BarButton_save->isEnabled());
        script.answers = {answer};
        tree->close();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Сохранить изменения ?")});
        QCOMPARE(scalar("SELECT NAME_SCHET FROM LIST_SPR_SCHETS_MONY WHERE ID_LIST_SPR_LIST_SCHETS_MONY = 9").toString(),
                 answer ? QStringLiteral("Сейф") : QStringLiteral("Касса"));
    }

    void grabs()
    {
        TModalWindow w(QStringLiteral("Tfrm_SetSchetMony"), true);
        auto* tree = qobject_cast<TMoneyTreeWindow*>(w.Window());
        // Columns 2 to 4 are made visible before show() so that the picture contains them as well.
        for (int c : {2, 3, 4})
            tree->cxDBTreeList1->setColumnHidden(c, false);
        tree->show();
        testenv::grabTo(tree, "Tfrm_SetSchetMony.png");
        TModalWindow a(QStringLiteral("Tfrm_SetStatMony"), true);
        a.Window()->show();
        testenv::grabTo(a.Window(), "Tfrm_SetStatMony.png");
    }
};

QTEST_MAIN(TestMoneyTrees)
#include "tst_moneytrees.moc"
