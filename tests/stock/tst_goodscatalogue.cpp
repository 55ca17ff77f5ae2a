// The goods catalogue and the goods card over a real PostgreSQL, offscreen: the top-1000
// banner, "Остаток" against the server rule, the filter rows, a group removed whole or
// not at all, the keyword search, the delete check's refusals one by one and in bulk,
// the rights; the card's editors, unit check, picture, note limit, saving, the close
// question and the return to the same good, design mode of card form 16.
#include "CardForms.h"
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ListTovar.h"
#include "Tfrm_TovarCard.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Drives two windows through their own handlers and checks what lands on screen, in the script's
// list of messages and in the database. QtTest calls init, one test slot and cleanup for each data
// row, so a slot starts from five goods in a small group tree with full rights. A typical slot
// adds rows by SQL, opens a window through catalogue() or card(), acts on it, then compares
// script.texts() and scalar() results. SQL fixtures come before the window opens, because the
// window reads its data then. Answers and file names for dialogs are queued in script before the
// action that needs them.
class TestGoodsCatalogue : public DataModuleTestBase {
    Q_OBJECT

    std::unique_ptr<TModalWindow> catalogue()
    {
        // The returned holder owns the window for the length of the test, so a slot keeps it in a
        // local variable and takes the typed pointer from of(). Without show() the isVisible()
        // checks on banners and buttons would fail whatever the rights or the data.
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_ListTovar"), true);
        w->Window()->show();
        return w;
    }
    static Tfrm_ListTovar* of(TModalWindow& w) { return qobject_cast<Tfrm_ListTovar*>(w.Window()); }
    // The good's key and the caller's query are handed over before show(), so the card has both
    // when it opens. The caller may be left null; closeReturnsToSameGood is the test that passes
    // one, and that query has to outlive the window.
    std::unique_ptr<TModalWindow> card(int good, ado::DataSet* caller = nullptr)
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_TovarCard"), true);
        w->Set("GoodId", good);
        w->SetObject("CallerQuery", caller);
        w->Window()->show();
        return w;
    }
    static Tfrm_TovarCard* cardOf(TModalWindow& w) { return qobject_cast<Tfrm_TovarCard*>(w.Window()); }
    // Names come in the order of the query's rows, so comparing the list with an expected one
    // checks the order as well as the contents.
    QStringList shownNames(Tfrm_ListTovar* c)
    {
        QStringList names;
        c->ADOQueryTovar->forEachRow([&](int row) {
            names << c->ADOQueryTovar->value(row, c->ADOQueryTovar->fieldIndex("DISCRIPTION_TOVAT")).toString();
        });
        return names;
    }
    // The name must be that of an existing child widget, as the result of findChild is used
    // without a check.
    bool toolEnabled(Tfrm_ListTovar* c, const char* name)
    {
        return c->findChild<QWidget*>(QLatin1String(name))->isEnabled();
    }
    // Appends one document with a single goods line to the SQL text without running it, so a test
    // can collect several and execute them together. Stock and quantity are passed as text and go
    // in unquoted: "NULL" gives a document without a stock, and "5.5" reaches the server without
    // passing through a double.
    static void doc(QString& sql, int id, int kind, const char* stock, const char* date, int good, const char* qnt)
    {
        // arg() fills the lowest numbered marker left, so the calls below must follow the numbers
        // %1 to %6 and not the order of the parameters. The document number is used in both
        // inserts, which ties the line to its document.
        sql += QStringLiteral("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, "
                              "ID_STOCK_DOC_STATE, DATE_DOC, DATE_CREATED) VALUES (%1, %2, %3, 1, '%4', '%4');"
                              "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (%1, %5, %6);")
                   .arg(id)
                   .arg(QLatin1String(stock))
                   .arg(kind)
                   .arg(QLatin1String(date))
                   .arg(good)
                   .arg(QLatin1String(qnt));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The windows must be registered while the database opens, since catalogue() and card()
        // later ask for them by class name.
        openDatabase(stock::InstallStockWindows);
        // Reference rows are inserted once for the whole run. init() leaves these tables out of
        // its TRUNCATE, so a test that changed them would affect the ones after it.
        exec("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной'), (2, 'Второй');"
             "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
             " (1, 'Приход', 1), (2, 'Расход', 2), (3, 'Перемещение', 3), (4, 'Ввод остатков', 4), (5, 'Резерв', 5);"
             "INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Проведен', 1);"
             "INSERT INTO LIST_SPR_NDS (NAME) VALUES (0), (20);");
    }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        // rights() and cardReadOnly() change these shared flags, so they are set again before
        // every test and the order of the tests doesn't matter.
        DataModule1->GeneralRights.UseAdminTovarList = true;
        DataModule1->GeneralRights.NotShowPrimeCost = false;
        // Groups form the chain 1 > 2 > 3 with 4 beside it, and -1 is the filter row. Goods 1 and
        // 2 lie in group 2, good 3 in group 1, good 4 in group 4 and good 5 in group 3. Explicit
        // keys don't advance a sequence, so setval moves both to 100 and the next generated key is
        // 101, clear of the fixture.
        exec("TRUNCATE LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR, LIST_TOVAR, LIST_TOVAR_COMPOSITION, LIST_TOVAR_DOC, "
             "LIST_TOVAR_PROJECT, LIST_TOVAR_GROUPS RESTART IDENTITY;"
             "INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) VALUES "
             " (-1, NULL, 'Все товары'), (1, NULL, 'Крепёж'), (2, 1, 'Болты'), (3, 2, 'Длинные'), (4, NULL, 'Инструмент');"
             "SELECT setval(pg_get_serial_sequence('dbo.list_tovar_groups', 'id_list_tovar_groups'), 100);"
             "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, ID_LIST_TOVAR_GROUPS, PRICE_TOVAR, SS_PRICE_TOVAR) VALUES "
             " (1, 'Болт М8', 2, 12.5, 7), (2, 'Болт М10', 2, 18, 11), (3, 'Гайка М8', 1, 2.3, 1.1), "
             " (4, 'Молоток', 4, 450, 260), (5, 'БОЛТ анкерный', 3, 30, 20);"
             "SELECT setval(pg_get_serial_sequence('dbo.list_tovar', 'id_tovar'), 100);");
    }
    void cleanup()
    {
        // Window records are shared between tests; left in place, they would be counted by the
        // next test that expects exactly one card or none.
        testwin::records().clear();
        endTest();
    }

    // 1,000 goods: no banner; 1,001: the banner, and the filter row lists 1,000
    void topThousand_data()
    {
        QTest::addColumn<int>("goods");
        QTest::addColumn<bool>("banner");
        QTest::newRow("1000") << 1000 << false;
        QTest::newRow("1001") << 1001 << true;
    }
    void topThousand()
    {
        QFETCH(int, goods);
        QFETCH(bool, banner);
        // The five goods of init() are removed first, so the count is exactly the number in the
        // data row. The new goods have no group and are still listed, because the catalogue opens
        // on the filter row.
        exec(QStringLiteral("TRUNCATE LIST_TOVAR; INSERT INTO LIST_TOVAR (DISCRIPTION_TOVAT) "
                            "SELECT 'Товар ' || g FROM generate_series(1, %1) g")
                 .arg(goods));
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        QCOMPARE(c->cxDBTreeList1->focusedKey().toInt(), -1);
        QCOMPARE(c->findChild<QLabel*>("LabelTop1000")->isVisible(), banner);
        // Both rows expect 1000 records: in the first case that is everything there is, in the
        // second one good is cut off and the banner says so.
        QCOMPARE(c->ADOQueryTovar->recordCount(), 1000);
    }

    // "Остаток" of every good is the server rule's GET_REMAINS_TOVAR(good, NULL)
    void remainsColumnEqualsRule()
    {
        QString sql;
        doc(sql, 1, 4, "1", "2026-03-01", 1, "10");
        doc(sql, 2, 2, "1", "2026-03-02", 1, "3");
        doc(sql, 3, 3, "1", "2026-03-03", 1, "2");
        doc(sql, 4, 1, "2", "2026-03-01", 2, "5.5");
        doc(sql, 5, 2, "NULL", "2026-03-01", 3, "4");
        doc(sql, 6, 5, "1", "2026-03-01", 4, "2");
        // doc() has no parameter for the target stock, so the transfer receives its second stock
        // here, in the same batch.
        exec(sql + "UPDATE LIST_STOCK_DOC SET ID_STOCK_TARGET = 2 WHERE ID_LIST_STOCK_DOC = 3;");
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        QCOMPARE(c->ADOQueryTovar->recordCount(), 5);
        const QStringList expected{"7", "5.5", "-4", "0", "0"};
        for (int record = 0; record < 5; ++record) {
            // The expected text is looked up by the good's key, not by the row, so the test holds
            // whatever order the list is sorted in.
            const int good = c->ADOQueryTovar->value(record, c->ADOQueryTovar->fieldIndex("ID_TOVAR")).toInt();
            const QString rule = testdb::scalar(DataModule1->ADOConnection1,
                                                QStringLiteral("SELECT dbo.GET_REMAINS_TOVAR(%1, NULL)").arg(good))
                                     .value<ado::Decimal>()
                                     .toString();
            // Three things must agree: the window's own text, the server's result and what the
            // grid cell displays. The server's value is compared as a decimal, the other two as
            // exact text.
            QCOMPARE(c->RemainsText(record), expected.at(good - 1));
            QCOMPARE(ado::Decimal::fromString(c->RemainsText(record)), ado::Decimal::fromString(rule));
            QCOMPARE(c->cxGridItemsDBTableView->displayText(record, c->cxGridItemsDBTableViewREMAINS),
                     expected.at(good - 1));
        }
    }

    // the filter row: no subsection under it, never removed
    void filterRowRefusals()
    {
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        QVERIFY(c->cxDBTreeList1->focusKey(-1));
        c->dxBarButtonAddChildRow->trigger();
        c->DeleteGroupClick();
        // One message per attempt, in the order of the two calls; the count of 5 below includes
        // the filter row itself.
        QCOMPARE(script.texts(), (QStringList{"Добавлять подразделы можно только в разделы. В фильтр добавлять нельзя.",
                                              "Нельзя удалять фильтр."}));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_GROUPS").toInt(), 5);
    }

    // removing a group: its subgroups one level up, its goods without a group, at once;
    // a failing statement leaves everything as it was
    void removeGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("subgroupParent");   // of group 3 afterwards
        QTest::newRow("under a section") << 2 << false << "1";
        QTest::newRow("top level") << 1 << false << "";
        QTest::newRow("a statement fails") << 2 << true << "2";
    }
    void removeGroup()
    {
        QFETCH(int, group);
        QFETCH(bool, fail);
        QFETCH(QString, subgroupParent);
        // For the top-level case group 3 is hung directly under group 1, so that removing 1
        // concerns it as an immediate child.
        if (group == 1)
            exec("UPDATE LIST_TOVAR_GROUPS SET PARENT_ID = 1 WHERE ID_LIST_TOVAR_GROUPS = 3;"
                 "DELETE FROM LIST_TOVAR_GROUPS WHERE ID_LIST_TOVAR_GROUPS = 2 AND false;");
        // The trigger raises an error when the group row is deleted, so the removal fails inside
        // the server and not in a check made by the window.
        if (fail)
            exec("CREATE FUNCTION t_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "RAISE EXCEPTION 'нельзя'; END $$;"
                 "CREATE TRIGGER t_refuse BEFORE DELETE ON LIST_TOVAR_GROUPS FOR EACH ROW EXECUTE FUNCTION t_refuse();");
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        QVERIFY(c->cxDBTreeList1->focusKey(group));
        c->DeleteGroupClick();
        // The trigger goes before the comparisons, because a failing QCOMPARE leaves the slot at
        // once and would skip the clean-up.
        if (fail)
            exec("DROP TRIGGER t_refuse ON LIST_TOVAR_GROUPS; DROP FUNCTION t_refuse();");
        const QVariant parent = scalar("SELECT PARENT_ID FROM LIST_TOVAR_GROUPS WHERE ID_LIST_TOVAR_GROUPS = 3");
        QCOMPARE(parent.isNull() ? QString() : parent.toString(), subgroupParent);
        // Counts the goods that still point at the removed group: 2 after a failure, as goods 1
        // and 2 belong to group 2, and 0 after a success.
        const int left = scalar(QStringLiteral("SELECT count(*) FROM LIST_TOVAR WHERE ID_LIST_TOVAR_GROUPS = %1").arg(group))
                             .toInt();
        const int groups = scalar(QStringLiteral("SELECT count(*) FROM LIST_TOVAR_GROUPS WHERE ID_LIST_TOVAR_GROUPS = %1")
                                      .arg(group))
                               .toInt();
        if (fail) {
            QCOMPARE(groups, 1);
            QCOMPARE(left, 2);
            QCOMPARE(script.texts().size(), 1);
            // Compared by its beginning, since the rest of the message depends on the error.
            QVERIFY(script.texts().first().startsWith("Ошибка удаления раздела: "));
        } else {
            QCOMPARE(groups, 0);
            QCOMPARE(left, 0);
            QVERIFY(script.texts().isEmpty());
        }
    }

    // the search: names of every group, Cyrillic case ignored, the tree left alone while
    // it is shown; emptying the box brings back the tree's group
    void search()
    {
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        QVERIFY(c->cxDBTreeList1->focusKey(4));
        // Group 4 holds one good, so the later result of three names can't come from the tree's
        // group.
        QCOMPARE(shownNames(c), QStringList{"Молоток"});
        auto* box = c->findChild<QLineEdit*>("cxTextEditSearch");
        box->setText(QStringLiteral("болт"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(c->Searching());
        // The matches lie in groups 2 and 3 while the tree stands on 4, and "БОЛТ" is found by a
        // lower-case word.
        QCOMPARE(shownNames(c), (QStringList{"Болт М8", "Болт М10", "БОЛТ анкерный"}));
        QVERIFY(c->findChild<QWidget*>("cxButtonSearchRepeat")->isVisible());
        // the remains of a search cover every group
        QCOMPARE(c->RemainsText(0), QStringLiteral("0"));
        QVERIFY(c->cxDBTreeList1->focusKey(1));
        // Moving the tree to group 1 during a search must not filter the list, so the three
        // matches stay.
        QCOMPARE(shownNames(c).size(), 3);
        // a pattern character is taken literally
        box->setText(QStringLiteral("%"));
        QTest::keyClick(box, Qt::Key_Return);
        // Taken as a wildcard, "%" would match all five goods; taken as a plain character it
        // matches none.
        QVERIFY(shownNames(c).isEmpty());
        box->clear();
        QVERIFY(!c->Searching());
        // Clearing the box is enough, without Return. The list follows the group focused during
        // the search, 1, not the one from before it. "Болт М8" is absent, so a group's list leaves
        // out the goods of its subgroups.
        QCOMPARE(shownNames(c), QStringList{"Гайка М8"});
    }

    // "Добавить" on the filter row: a good without a group named "..."
    void addOnFilterRow()
    {
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        QVERIFY(c->cxDBTreeList1->focusKey(-1));
        c->AddGoodClick();
        // The new good is found by its placeholder name and its null group, which also shows that
        // the filter row's key -1 was not stored as a group.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR WHERE DISCRIPTION_TOVAT = '...' AND ID_LIST_TOVAR_GROUPS IS NULL")
                     .toInt(),
                 1);
    }

    // the delete check: one refusal per code, two blanks before the ending
    void deleteRefused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        // The head ends with a blank and each ending starts with one, which gives the two blanks;
        // trimming either side would break the comparison.
        const QString head = QStringLiteral("Товар \"Болт М8\" не может быть удален, так как он содержится ");
        QTest::newRow("kit") << "INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD) VALUES (2, 1)"
                             << head + " в составе других товаров.";
        QTest::newRow("project") << "INSERT INTO LIST_TOVAR_PROJECT (ID_TOVAR) VALUES (1)" << head + " в товарах проектов.";
        QTest::newRow("document") << "INSERT INTO LIST_TOVAR_DOC (ID_TOVAR) VALUES (1)" << head + " в товарах документов.";
        QTest::newRow("stock document") << "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_TOVAR) VALUES (1)"
                                        << head + " в товарах складских документов.";
        QTest::newRow("free") << QString() << QString();
    }
    void deleteRefused()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        if (!fixture.isEmpty())
            exec(fixture);
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        // Deleting acts on the current record, so the cursor is placed on good 1 first.
        QVERIFY(c->ADOQueryTovar->locate("ID_TOVAR", 1));
        c->DeleteGoodClick();
        // The row must be gone exactly when no refusal is expected, so a message shown after a
        // deletion would fail as surely as a silent refusal.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR WHERE ID_TOVAR = 1").toInt(), message.isEmpty() ? 0 : 1);
        QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // three marked, one used in a document: two go, the third is named in one message
    void deleteMarked()
    {
        exec("INSERT INTO LIST_TOVAR_DOC (ID_TOVAR) VALUES (2)");
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        // Nothing is marked yet, so this call yields the message about an empty choice; the
        // current record doesn't count as a choice.
        c->DeleteMarkedClick();
        QCOMPARE(script.texts(), QStringList{"Не выбрано ни одной позиции."});
        // Drops that first message, so the final comparison sees what the bulk deletion says and
        // nothing else.
        script.said.clear();
        for (int good : {1, 2, 3}) {
            QVERIFY(c->ADOQueryTovar->locate("ID_TOVAR", good));
            // Marks go by record number, which locate() has just set for this good; a key passed
            // here would mark a wrong row.
            MarkRecordForTest(c, c->ADOQueryTovar->recNo());
        }
        c->dxBarButtonDeleteMarked->trigger();
        // Good 2 survives because of its document line, 4 and 5 because they weren't marked. The
        // refusal of one good doesn't stop the others, even though it stands in the middle.
        QCOMPARE(scalar("SELECT string_agg(ID_TOVAR::text, ',' ORDER BY ID_TOVAR) FROM LIST_TOVAR").toString(),
                 QStringLiteral("2,4,5"));
        QCOMPARE(script.texts(),
                 QStringList{"Товар \"Болт М10\" не может быть удален, так как он содержится  в товарах документов."});
    }

    // the rights: without the goods list's right a banner, a read-only list, commands
    // off; without the cost price's the cost column hidden and kept from the chooser
    void rights_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("noCost");
        QTest::newRow("admin") << true << false;
        QTest::newRow("reader") << false << false;
        QTest::newRow("admin without cost") << true << true;
    }
    void rights()
    {
        QFETCH(bool, admin);
        QFETCH(bool, noCost);
        DataModule1->GeneralRights.UseAdminTovarList = admin;
        DataModule1->GeneralRights.NotShowPrimeCost = noCost;
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        QCOMPARE(c->findChild<QLabel*>("LabelReadOnlyBanner")->isVisible(), !admin);
        QCOMPARE(c->ADOQueryTovar->readOnly(), !admin);
        QCOMPARE(c->cxGridItemsDBTableView->editing(), admin);
        // These commands are looked up as widgets by name, while the two below are reached as
        // members of the window.
        for (const char* name : {"dxBarSubItemAddGroup", "dxBarButtonDeleteGroup", "dxBarButtonAddGood",
                                 "dxBarButtonDeleteGood", "dxBarButtonExport", "dxBarSubItemMarks", "dxBarButtonMoveGood"})
            QCOMPARE(toolEnabled(c, name), admin);
        QCOMPARE(c->dxBarButtonCreateField->isEnabled(), admin);
        QCOMPARE(c->dxBarButtonDeleteMarked->isEnabled(), admin);
        grid::Column* cost = c->cxGridItemsDBTableView->columnByFieldName("SS_PRICE_TOVAR");
        QCOMPARE(cost->visible(), !noCost);
        QCOMPARE(cost->customizable(), !noCost);
        // a reader's delete does nothing
        c->DeleteGoodClick();
        // The handler is called directly, past the disabled button, so the refusal has to come
        // from the handler itself. With the right the same call deletes the current good and
        // leaves 4 of 5.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR").toInt(), admin ? 4 : 5);
    }

    // a double click in mode 0 opens the good's card once
    void doubleClickOpensCardOnce()
    {
        // Watching starts before the click, because the card's opening is what gets recorded.
        testwin::watch("Tfrm_TovarCard");
        auto w = catalogue();
        Tfrm_ListTovar* c = of(*w);
        QVERIFY(c->ADOQueryTovar->locate("ID_TOVAR", 2));
        const int record = c->ADOQueryTovar->recNo();
        bool handled = false;
        // The grid's event is called by hand with the record and column a real double click would
        // give; handled must come back true.
        c->cxGridItemsDBTableView->OnCellDblClick(c->cxGridItemsDBTableView, record,
                                                  c->cxGridItemsDBTableView->columnByFieldName("DISCRIPTION_TOVAT"),
                                                  handled);
        QVERIFY(handled);
        const QList<testwin::Record> cards = testwin::recordsOf("Tfrm_TovarCard");
        QCOMPARE(cards.size(), 1);
        // The recorded fields show which good the card was asked for, so opening a card for the
        // wrong row would fail here.
        QCOMPARE(cards.first().fields.value("GoodId").toInt(), 2);
    }

    // --- the card ---

    void cardWithoutRow()
    {
        // The query is open but has no rows, which is the case of a list with nothing to choose.
        ado::Query empty(DataModule1->ADOConnection1);
        empty.setSql("SELECT * FROM LIST_TOVAR WHERE false");
        empty.open();
        testwin::watch("Tfrm_TovarCard");
        ShowGoodsCard(&empty, "ID_TOVAR");
        QCOMPARE(script.texts(), QStringList{"Не выбрано ни одной позиции."});
        QVERIFY(testwin::recordsOf("Tfrm_TovarCard").isEmpty());
    }

    // One card is taken through its ordinary life: opened clean, price typed, saved, help read,
    // pages switched. The steps depend on each other, since the save must come after the check
    // that the button is off and before the closing.
    void cardShowsGood()
    {
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC) "
             "VALUES (1, 1, 1, 1, '2026-03-01'), (2, 1, 5, 1, '2026-03-01');"
             "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (1, 1, 9), (2, 1, 2)");
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        QCOMPARE(k->windowTitle(), QStringLiteral("Товар ID: 1"));
        QCOMPARE(k->findChild<QLineEdit*>("cxDBTextEditName")->text(), QStringLiteral("Болт М8"));
        // Kind 1 brings in 9 and kind 5 reserves 2; the reserve is shown beside the remains and
        // not taken from them. The expected text is built with the same locale rules, two
        // decimals.
        QCOMPARE(k->findChild<QLineEdit*>("cxDBTextEditRemains")->text(), QLocale().toString(9.0, 'f', 2));
        QCOMPARE(k->findChild<QLineEdit*>("cxDBTextEditReserve")->text(), QLocale().toString(2.0, 'f', 2));
        QVERIFY(!k->findChild<QWidget*>("ToolButtonSave")->isEnabled());
        QVERIFY(!k->findChild<QLabel*>("LabelReadOnly")->isVisible());
        // a price that is no number is refused by its editor
        auto* price = k->findChild<QLineEdit*>("cxDBCurrencyEditPrice");
        price->clear();
        QTest::keyClicks(price, QStringLiteral("1x2,5"));
        // The letter is dropped as it is typed and the rest goes through. The editor keeps the
        // decimal comma, while the value read back from the server has a point.
        QCOMPARE(price->text(), QStringLiteral("12,5"));
        QVERIFY(k->ToolButtonSaveClick());
        QCOMPARE(scalar("SELECT PRICE_TOVAR FROM LIST_TOVAR WHERE ID_TOVAR = 1").toString(), QStringLiteral("12.5"));
        QVERIFY(k->property("Changed").toBool());
        // "[?]"
        k->findChild<QAbstractButton*>("LabelExtCodeHelp")->click();
        QCOMPARE(script.texts().last(),
                 QStringLiteral("Внешний код служит для связи с другими программами (например с 1С)."));
        // the pages of the bar
        k->findChild<QAbstractButton*>("dxBarButtonMore")->click();
        QCOMPARE(k->findChild<QStackedWidget*>("cxPageControl1")->currentIndex(), 1);
        testenv::grabTo(k, "Tfrm_TovarCard_More.png");
        k->findChild<QAbstractButton*>("dxBarButtonMain")->click();
        testenv::grabTo(k, "Tfrm_TovarCard.png");
        w->Window()->reject();
    }

    void cardReadOnly()
    {
        DataModule1->GeneralRights.UseAdminTovarList = false;
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        QVERIFY(k->findChild<QLabel*>("LabelReadOnly")->isVisible());
        QVERIFY(!k->dxLayoutControlTovar->isEnabled());
        QVERIFY(!k->dxLayoutControlAddInfo->isEnabled());
        // Called directly although the button is off: without the right the call must not mark the
        // card as changed.
        k->ToolButtonSaveClick();
        QVERIFY(!k->findChild<QWidget*>("ToolButtonSave")->isEnabled());
        QVERIFY(!k->property("Changed").toBool());
        w->Window()->reject();
    }

    // a group row of the units is refused and the unit stays as it was
    void unitGroupRefused()
    {
        // A units row without a code is a group, one with a code is a real unit. Keys are looked
        // up because the test doesn't create these rows; a missing row gives 0 and stops at the
        // check below.
        const int group = scalar("SELECT min(UNITID) FROM LIST_UNITCODES WHERE UNITCode IS NULL").toInt();
        const int unit = scalar("SELECT min(UNITID) FROM LIST_UNITCODES WHERE UNITCode IS NOT NULL").toInt();
        QVERIFY(group > 0 && unit > 0);
        exec(QStringLiteral("UPDATE LIST_TOVAR SET UNITID = %1 WHERE ID_TOVAR = 1").arg(unit));
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        k->ADOQuery_Tovar->edit();
        k->ADOQuery_Tovar->fieldByName("UNITID").setValue(group);
        // The refusal also undoes the edit: the data set returns to Browse and the field shows the
        // stored unit again, not the group.
        QVERIFY(!CheckUnitIsNotGroup(k->ADOQuery_Tovar, "UNITID"));
        QCOMPARE(script.texts(), QStringList{"Выберите единицу измерения, а не группу."});
        QCOMPARE(k->ADOQuery_Tovar->state(), ado::DataSetState::Browse);
        QCOMPARE(k->ADOQuery_Tovar->fieldByName("UNITID").asInteger(), unit);
        k->ADOQuery_Tovar->edit();
        k->ADOQuery_Tovar->fieldByName("UNITID").setValue(QVariant());
        // An empty unit is allowed, so a good may be left without one.
        QVERIFY(CheckUnitIsNotGroup(k->ADOQuery_Tovar, "UNITID"));
        w->Window()->reject();
    }

    // a picture that is no image or over 5 MB: said, nothing stored
    void pictureRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an image") << QByteArray("это не картинка")
                                      << "Изображение не загружено: файл не является изображением.";
        // One byte past the limit. The content is no image either, so the expected message shows
        // that the size is judged first.
        QTest::newRow("over 5 MB") << QByteArray(Tfrm_TovarCard::MaxPictureBytes + 1, 'x')
                                   << "Изображение не загружено: файл больше 5 МБ.";
    }
    void pictureRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile f(dir.filePath("picture.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes the buffered bytes to disk before the card opens the file by name.
        f.close();
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        script.files.push_back(f.fileName());
        k->ButtonLoadPicture->click();
        QCOMPARE(script.texts(), QStringList{message});
        // A refused picture must not leave the row in edit state, or the card would count as
        // having unsaved data.
        QCOMPARE(k->ADOQuery_Tovar->state(), ado::DataSetState::Browse);
        w->Window()->reject();
        QVERIFY(scalar("SELECT PICTURE FROM LIST_TOVAR WHERE ID_TOVAR = 1").isNull());
    }

    // the 1001st character of the note is said each time, and kept
    void noteLimit()
    {
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        auto* memo = k->findChild<QPlainTextEdit*>("cxDBMemoNote");
        memo->setPlainText(QString(1000, QLatin1Char('a')));
        // Exactly 1000 characters pass without a message.
        QVERIFY(script.texts().isEmpty());
        memo->moveCursor(QTextCursor::End);
        // keyClicks sends one key at a time, so the two characters past the limit give two
        // messages, and 1000 + 2 characters stay in the field.
        QTest::keyClicks(memo, "bc");
        QCOMPARE(script.texts(), (QStringList{" STOP ! больше чем 1000 знаков .. ", " STOP ! больше чем 1000 знаков .. "}));
        QCOMPARE(k->ADOQuery_Tovar->fieldByName("PRIM_TOVAR").asString().size(), 1002);
        w->Window()->reject();
    }

    // closing with an unsaved price asks; yes stores it, no drops it
    void closeQuestion_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes") << true << "99";
        QTest::newRow("no") << false << "12.5";
    }
    void closeQuestion()
    {
        QFETCH(bool, answer);
        QFETCH(QString, stored);
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        auto* price = k->findChild<QLineEdit*>("cxDBCurrencyEditPrice");
        price->clear();
        QTest::keyClicks(price, "99");
        QVERIFY(k->findChild<QWidget*>("ToolButtonSave")->isEnabled());
        // Queued before reject(), because the question is asked inside that call.
        script.answers.push_back(answer);
        w->Window()->reject();
        QCOMPARE(script.texts(), QStringList{"В карточке есть несохраненные данные. Сохранить изменения ?"});
        QCOMPARE(scalar("SELECT PRICE_TOVAR FROM LIST_TOVAR WHERE ID_TOVAR = 1").toString(), stored);
    }

    // after a save the caller's list is read again and returns to the same good, by its
    // key, among goods named alike
    void closeReturnsToSameGood()
    {
        // Keys and names share digits with 12 on purpose, so a match by part of the text could
        // land on another good.
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT) VALUES (12, 'Болт 12'), (21, 'Болт 1'), (120, 'Болт 120')");
        // Declared before the window, so it is destroyed after it; the card uses this query while
        // closing.
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql("SELECT * FROM LIST_TOVAR ORDER BY ID_TOVAR");
        caller.open();
        QVERIFY(caller.locate("ID_TOVAR", 12));
        auto w = card(12, &caller);
        Tfrm_TovarCard* k = cardOf(*w);
        QVERIFY(k->ToolButtonSaveClick());
        // Moves the caller away from good 12, so the final position can't be a leftover and must
        // come from the card's own key.
        QVERIFY(caller.locate("ID_TOVAR", 1));
        w->Window()->reject();
        QCOMPARE(caller.fieldByName("ID_TOVAR").asInteger(), 12);
    }

    // design mode of card form 16: the configurator bar, no data, the other pages off
    void designMode()
    {
        const TCardFormFactory factory = CardFormFactory(16);
        QVERIFY(factory);
        std::unique_ptr<QWidget> form(factory());
        auto* k = qobject_cast<Tfrm_TovarCard*>(form.get());
        QVERIFY(k);
        k->DesignMode = true;
        k->show();
        QVERIFY(QTest::qWaitForWindowExposed(k));
        QVERIFY(k->findChild<QWidget*>("GroupBoxConig")->isVisible());
        QVERIFY(!k->ADOQuery_Tovar->active());
        QVERIFY(!k->findChild<QWidget*>("dxBarButtonMore")->isEnabled());
        QVERIFY(!k->findChild<QWidget*>("cxDBMemoNote")->isEnabled());
        QVERIFY(k->findChild<QWidget*>("cxTabSheetMain")->isEnabled());
        testenv::grabTo(k, "Tfrm_TovarCard_Design.png");
        k->hide();
    }

    // Saves a picture of the catalogue for viewing; the test itself fails only if the window
    // doesn't appear.
    void grabCatalogue()
    {
        auto w = catalogue();
        QVERIFY(QTest::qWaitForWindowExposed(w->Window()));
        testenv::grabTo(w->Window(), "Tfrm_ListTovar.png");
    }

private:
    // Defined below the class, after the header that supplies MarkRecord. It takes a record
    // number, not a good's key.
    static void MarkRecordForTest(Tfrm_ListTovar* c, int record);
};

#include "Gridselectunit.h"
void TestGoodsCatalogue::MarkRecordForTest(Tfrm_ListTovar* c, int record)
{
    MarkRecord(c->cxGridItemsDBTableView, record, true);
}

// Supplies main() with a QApplication, which the windows need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestGoodsCatalogue)
#include "tst_goodscatalogue.moc"
