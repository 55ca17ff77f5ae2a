// The data module's query, command and dataset helpers: reopening a list on a key,
// filling a combo box, ad-hoc queries and statements, the final stock-document states,
// read-only cards, the hidden-module bits, the task state checks, and the two
// dataset tests of Querytools.
#include "CoreFixtures.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Runs the helpers of one connected data module against a fresh test database and checks the
// outcome both through the datasets and by separate SQL. Qt Test calls the slots in the order they
// are declared, and the tests share the module, its connection and the T_ROWS table, so a row left
// behind or a login switched by one test is there for the next. Messages raised during a test are
// caught by a script that is renewed before it, so a test can check the exact text said or that
// nothing was said. Cases that need other rights than the module's connection go through the
// schema owner.
class TestDataHelpers : public QObject {
    Q_OBJECT
    std::unique_ptr<TDataModule1> m_dm;
    // Its address is handed out in init, so it has to be a member that outlives each test.
    TMessageScript m_script;

    void exec(const QString& sql) { testdb::exec(m_dm->ADOConnection1, sql); }
    // tables of the test are made as the owner of the schema
    void ownerExec(const QString& sql) { testdb::execAsOwner(m_dm->ADOConnection1->settings().database, sql); }
    // The result goes through toInt, so a value that does not convert, such as NULL, comes back as
    // 0.
    int scalar(const QString& sql) { return testdb::scalar(m_dm->ADOConnection1, sql).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        ado::registerDecimalType();
        m_dm = testcore::connectedDataModule(testdb::freshDatabase());
        // Later tests lean on both column types: the primary key makes a duplicate ID fail, and
        // citext compares names without regard to case.
        ownerExec("CREATE TABLE T_ROWS (ID integer PRIMARY KEY, NAME citext)");
        // Four rows are the baseline: createQuery counts them, so a test that adds a row has to
        // take it out again.
        exec("INSERT INTO T_ROWS VALUES (1, 'один'), (2, 'два'), (3, 'три'), (4, 'четыре')");
        ownerExec("CREATE TABLE T_EMPTY (ID integer PRIMARY KEY, NAME citext)");
    }
    void init()
    {
        // Emptied before each test, otherwise a message caught earlier would break the checks that
        // nothing was said.
        m_script = TMessageScript{};
        InstallMessageScript(&m_script);
    }
    void cleanup() { InstallMessageScript(nullptr); }
    void cleanupTestCase() { m_dm.reset(); }

    // A row typed into a grid that the server refuses is said in the message window
    // with the server's text; the row keeps what was typed.
    void gridRowRefusedIsSaid()
    {
        ado::Query q(m_dm->ADOConnection1);
        q.setSql(QStringLiteral("SELECT ID, NAME FROM T_ROWS ORDER BY ID"));
        // The table that an edited row is written to.
        q.setUpdateTable(QStringLiteral("T_ROWS"));
        q.open();
        ado::DataSource source(&q);
        grid::TableView view;
        view.setDataSource(&source);
        view.createColumnsForFields();
        QAbstractItemModel* model = view.viewModel();
        // Row index 1 holds ID 2. Changing it to 1 collides with the primary key of the first row,
        // so the server refuses the write and setData returns false.
        QVERIFY(!model->setData(model->index(1, 0), 1));   // the key of the first row
        // The check is retried while events are processed, so the message may also arrive after
        // setData has returned.
        QTRY_COMPARE(m_script.texts(TMessageScript::Info).size(), 1);
        const QString said = m_script.texts(TMessageScript::Info).first();
        // The name is looked for in lower case because PostgreSQL folds unquoted identifiers, so
        // T_ROWS appears as t_rows in the server's text.
        QVERIFY2(said.startsWith(QStringLiteral("Изменения не сохранены: ")) && said.contains(QStringLiteral("t_rows")),
                 qPrintable(said));
        // The refused row stays in edit with the typed 1 in it, both in the dataset and in the
        // grid, so the user can correct it.
        QCOMPARE(q.state(), ado::DataSetState::Edit);
        QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 1);
        QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("1"));
        q.cancel();
        // The table still holds ID 2, so the refused value never reached it.
        QCOMPARE(scalar("SELECT count(*) FROM T_ROWS WHERE ID = 2"), 1);
    }

    void reopenAndLocateFindsTheKeyAgainOrStaysOnTheFirstRow()
    {
        ado::Query q(m_dm->ADOConnection1);
        q.setSql("SELECT * FROM T_ROWS ORDER BY ID");
        q.open();
        // Added after the query was opened, so only a real reopening can bring the record count
        // from 4 to 5.
        exec("INSERT INTO T_ROWS VALUES (5, 'пять')");
        m_dm->ReopenAndLocate(3, &q, "ID");
        QCOMPARE(q.fieldByName("NAME").asString(), QStringLiteral("три"));
        QCOMPARE(q.recordCount(), 5);   // reopened: sees the new row

        // the row is deleted by someone else: the list stays on its first row
        q.last();
        // The cursor stands on row 5 when that row goes, so ending on the first row shows a move.
        // The delete also restores the four rows other tests expect.
        exec("DELETE FROM T_ROWS WHERE ID = 5");
        m_dm->ReopenAndLocate(5, &q, "id");
        // recNo counts from 0 here, so 0 is the first row.
        QCOMPARE(q.recNo(), 0);
        QCOMPARE(q.fieldByName("ID").asInteger(), 1);
    }

    void fillComboFromQuery()
    {
        QComboBox combo;
        // An item from before the call: a count of 3 rather than 4 below shows that the list is
        // cleared first.
        combo.addItem("старое");
        ado::Query q(m_dm->ADOConnection1);
        q.setSql("SELECT * FROM T_ROWS WHERE ID <= 3 ORDER BY ID");
        q.open();
        // The cursor starts on the last row, so the helper has to go back to the first one to
        // collect all three names.
        q.last();
        m_dm->FillComboFromQuery(&q, &combo, "NAME");
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(0), QStringLiteral("один"));
        QCOMPARE(combo.itemText(2), QStringLiteral("три"));
        // The query stays open and is left past its last row; the former position is not restored.
        QVERIFY(q.active());
        QVERIFY(q.eof());

        // an empty result leaves no items
        ado::Query empty(m_dm->ADOConnection1);
        empty.setSql("SELECT * FROM T_EMPTY");
        // This query was not opened beforehand. The three items of the previous fill must be gone
        // even though no row replaces them.
        m_dm->FillComboFromQuery(&empty, &combo, "NAME");
        QCOMPARE(combo.count(), 0);
    }

    void openQueryWithParamsSetsThreeLinesAndIntegers()
    {
        ado::Query q(m_dm->ADOConnection1);
        // Old text that must be replaced: if the three parts were appended to it, there would be
        // four lines.
        q.setSql("SELECT 1");
        QMap<QString, int> params;
        // Values are bound by name. TOP is inserted first but stands second in the SQL; bound by
        // position it would give BETWEEN 3 AND 2, which matches nothing.
        params.insert("TOP", 3);
        params.insert("BOTTOM", 2);
        m_dm->OpenQueryWithParams(&q, "SELECT * FROM T_ROWS", "WHERE ID BETWEEN :BOTTOM AND :TOP", "ORDER BY ID DESC",
                                  params);
        QCOMPARE(q.SQL().count(), 3);
        QCOMPARE(q.SQL().lines().at(1), QStringLiteral("WHERE ID BETWEEN :BOTTOM AND :TOP"));
        // BETWEEN 2 AND 3 leaves two rows, and the descending order puts ID 3 first.
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.fieldByName("ID").asInteger(), 3);
    }

    void createQuery()
    {
        // The caller owns the query that comes back, hence the unique_ptr.
        std::unique_ptr<ado::Query> ok(m_dm->CreateQuery("SELECT * FROM T_ROWS", true));
        QVERIFY(ok->active());
        QCOMPARE(ok->recordCount(), 4);
        QCOMPARE(ok->connection(), m_dm->ADOConnection1);

        std::unique_ptr<ado::Query> closed(m_dm->CreateQuery("SELECT * FROM T_ROWS", false));
        QVERIFY(!closed->active());
        // Checked before the failing call, so it covers both good ones.
        QVERIFY(m_script.said.empty());

        // a syntax error: the server's text follows the message with no separator, and
        // the query comes back all the same, not open
        std::unique_ptr<ado::Query> bad(m_dm->CreateQuery("SELEC * FROM T_ROWS", true));
        QVERIFY(bad);
        QVERIFY(!bad->active());
        const QStringList said = m_script.texts(TMessageScript::Info);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("Ошибка получения данных")), qPrintable(said[0]));
        // The part after the fixed message must quote the misspelt word, which shows that it is
        // the server's own text.
        QVERIFY2(said[0].mid(QStringLiteral("Ошибка получения данных").size()).contains("SELEC"), qPrintable(said[0]));
        QVERIFY(!said[0].mid(QStringLiteral("Ошибка получения данных").size()).startsWith(' '));
    }

    void executeSqlRunsAndLeavesErrorsToTheCaller()
    {
        m_dm->ExecuteSql("UPDATE T_ROWS SET NAME = 'ONE' WHERE ID = 1");
        QCOMPARE(scalar("SELECT count(*) FROM T_ROWS WHERE NAME = 'one'"), 1);   // citext
        // Unlike CreateQuery, which turns a failure into a message, this one lets ado::Error
        // through and says nothing.
        QVERIFY_THROWS_EXCEPTION(ado::Error, m_dm->ExecuteSql("UPDATE NO_SUCH_TABLE SET X = 1"));
        QVERIFY(m_script.said.empty());
    }

    void stockDocFinalStateIds_data()
    {
        QTest::addColumn<QString>("rows");     // id:IS_FINAL pairs, "n" = NULL
        QTest::addColumn<QString>("expected");
        // Only 1 counts as final: states 5 (0) and 8 (NULL) are left out, and 3 and 7 are joined
        // with a comma and no space.
        QTest::newRow("two final states") << "3:1 5:0 7:1 8:n" << "3,7";
        QTest::newRow("none final") << "3:0 5:n" << "";
        QTest::newRow("no states") << "" << "";
        QTest::newRow("one") << "12:1" << "12";
    }
    void stockDocFinalStateIds()
    {
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        // Each data row starts from an empty table, as the states of the previous one are still
        // there.
        exec("DELETE FROM LIST_SPR_STOCK_DOC_STATE");
        // Skipping empty parts turns an empty string into no pairs, so nothing is inserted for "no
        // states".
        for (const QString& pair : rows.split(' ', Qt::SkipEmptyParts)) {
            const QStringList p = pair.split(':');
            // The pair "8:n" becomes VALUES (8, 'с', NULL).
            exec(QStringLiteral("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) "
                                "VALUES (%1, 'с', %2)")
                     .arg(p[0], p[1] == "n" ? "NULL" : p[1]));
        }
        // A leftover value, so that an expected empty string proves the list was replaced and not
        // just left alone.
        m_dm->StockDocFinalStateIds = "old";
        m_dm->LoadStockDocFinalStates();
        QCOMPARE(m_dm->StockDocFinalStateIds, expected);
        QVERIFY(!m_dm->ADOQueryStockDocFinalStates->active());
    }

    void stockDocFinalStatesSwallowErrors()
    {
        // A connection that was never opened makes the load fail.
        ado::Connection closed;
        m_dm->ADOQueryStockDocFinalStates->setConnection(&closed);
        m_dm->StockDocFinalStateIds = "3,7";
        m_dm->LoadStockDocFinalStates();
        // Put back before the checks: a failed QCOMPARE returns at once, and the query would go on
        // pointing to a local connection that no longer exists.
        m_dm->ADOQueryStockDocFinalStates->setConnection(m_dm->ADOConnection1);
        // After a failure the list is empty and does not keep the earlier "3,7".
        QCOMPARE(m_dm->StockDocFinalStateIds, QString());
        QVERIFY(m_script.said.empty());
    }

    void saveHiddenModules()
    {
        // Stands in for the main window and counts how often the menu is laid out.
        testcore::MenuRecorder main;
        MainWindowLink = &main;
        Tfrm_ConectWindow login;
        frm_ConectWindow = &login;
        // The second manager is there to show that a save touches the current user's row only.
        ownerExec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, HIDDEN_MODULES) "
                  "VALUES (41, 'я', 0), (42, 'другой', 0)");
        // the database lets a user store only their own choice of modules
        testdb::logInAs(m_dm->ADOConnection1, 41);
        // The save finds its row by the user id kept in the login window.
        login.CurrentUserId = 41;

        // the current mask: nothing is stored and the menu is not laid out
        m_dm->HiddenModulesMask = 9;
        // The stored value is made to differ from the mask in memory. If SaveHiddenModules(9)
        // wrote anything, 77 would turn into 9.
        ownerExec("UPDATE MANAGERS SET HIDDEN_MODULES = 77 WHERE ID_MANAGER = 41");
        m_dm->SaveHiddenModules(9, true);
        QCOMPARE(scalar("SELECT HIDDEN_MODULES FROM MANAGERS WHERE ID_MANAGER = 41"), 77);
        QCOMPARE(main.layouts, 0);

        // 1 | 128 is 129, which differs from 9, so it is stored, kept in the module and, because
        // of the true, followed by one menu layout.
        m_dm->SaveHiddenModules(1 | 128, true);
        QCOMPARE(m_dm->HiddenModulesMask, 129);
        QCOMPARE(scalar("SELECT HIDDEN_MODULES FROM MANAGERS WHERE ID_MANAGER = 41"), 129);
        QCOMPARE(scalar("SELECT HIDDEN_MODULES FROM MANAGERS WHERE ID_MANAGER = 42"), 0);
        QCOMPARE(main.layouts, 1);

        // With false the new mask is stored all the same, but the layout count stays at 1.
        m_dm->SaveHiddenModules(512, false);
        QCOMPARE(scalar("SELECT HIDDEN_MODULES FROM MANAGERS WHERE ID_MANAGER = 41"), 512);
        QCOMPARE(main.layouts, 1);

        // Both globals point to locals of this test, so they are cleared before those go out of
        // scope.
        frm_ConectWindow = nullptr;
        MainWindowLink = nullptr;
    }

    void taskStates()
    {
        exec("DELETE FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT > 2");
        // States 1 and 2 may already exist, so the insert overwrites them on conflict. The three
        // rows cover IS_FINAL as NULL, 1 and 0.
        exec("INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT, IS_FINAL) "
             "VALUES (1, 'открыта', NULL), (2, 'выполнена', 1), (3, 'отложена', 0) "
             "ON CONFLICT (ID_PRIZNAK_CONTACT) DO UPDATE SET DISCRIPTION_PRIZNAK_CONTACT = "
             "EXCLUDED.DISCRIPTION_PRIZNAK_CONTACT, IS_FINAL = EXCLUDED.IS_FINAL");
        // Task 503 refers to state 99, which has no row.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_PRIZNAK_CONTACT) VALUES (501, 1), (502, 2), (503, 99)");
        QVERIFY(!m_dm->IsTaskStateFinal(1));
        QVERIFY(m_dm->IsTaskStateFinal(2));
        QVERIFY(!m_dm->IsTaskStateFinal(3));
        QVERIFY(!m_dm->IsTaskStateFinal(99));   // no such state
        // A task is final when its state is: 501 leads to state 1 (NULL, not final) and 502 to
        // state 2 (final). A missing task or state gives false without a message.
        QVERIFY(!m_dm->IsTaskFinal(501));
        QVERIFY(m_dm->IsTaskFinal(502));
        QVERIFY(!m_dm->IsTaskFinal(503));        // state without a row
        QVERIFY(!m_dm->IsTaskFinal(999));        // no such task
        QVERIFY(m_script.said.empty());
    }

    void isDataSetModifiedAndPostIfModified()
    {
        QVERIFY(!IsDataSetModified(nullptr));
        PostIfModified(nullptr);

        ado::Query q(m_dm->ADOConnection1);
        q.setSql("SELECT * FROM T_ROWS ORDER BY ID");
        // Update table and key field tell the post where to write and which row to change.
        q.setUpdateTable("T_ROWS");
        q.setKeyFields({"ID"});
        QVERIFY(!IsDataSetModified(&q));   // not open
        q.open();
        QVERIFY(!IsDataSetModified(&q));
        PostIfModified(&q);                // browse: nothing to post

        q.edit();
        QVERIFY(IsDataSetModified(&q));   // edit state counts even before a value changed
        q.fieldByName("NAME").setValue("первый");
        PostIfModified(&q);
        // Back in browse state means the post went through; the count below confirms it in the
        // table.
        QCOMPARE(q.state(), ado::DataSetState::Browse);
        QCOMPARE(scalar("SELECT count(*) FROM T_ROWS WHERE ID = 1 AND NAME = 'первый'"), 1);

        // pending changes dropped by closing: a closed dataset is never modified
        q.edit();
        q.fieldByName("NAME").setValue("несохранённое");
        // Closing throws the unsaved name away, so the call that follows has nothing to write.
        q.close();
        QVERIFY(!IsDataSetModified(&q));
        PostIfModified(&q);
        QCOMPARE(scalar("SELECT count(*) FROM T_ROWS WHERE NAME = 'несохранённое'"), 0);

        q.open();
        q.insert();
        QVERIFY(IsDataSetModified(&q));
        // The new row has no key yet, so it is dropped and not posted.
        q.cancel();
    }

    void makeControlReadOnly()
    {
        grid::Grid gridControl;
        auto* table = gridControl.addView<grid::TableView>("GridView1");
        auto* banded = gridControl.addView<grid::BandedTableView>("GridView2");
        table->setEditing(true);
        banded->setEditing(true);
        // A grid is not disabled as a whole. Editing is switched off in each of its views, so the
        // rows can still be browsed.
        m_dm->MakeControlReadOnly(&gridControl);
        QVERIFY(gridControl.isEnabled());
        QVERIFY(!table->editing());
        QVERIFY(!banded->editing());
        QVERIFY(table->isEnabled());

        grid::BandedTableView lone;
        lone.setEditing(true);
        // A view can also be passed directly, without its grid, and is treated the same way.
        m_dm->MakeControlReadOnly(&lone);
        QVERIFY(lone.isEnabled());
        QVERIFY(!lone.editing());

        QGroupBox box;
        // A group box stays enabled, since disabling a Qt widget disables all its children with
        // it.
        m_dm->MakeControlReadOnly(&box);
        QVERIFY(box.isEnabled());
        QLineEdit edit;
        // A plain input control is simply disabled.
        m_dm->MakeControlReadOnly(&edit);
        QVERIFY(!edit.isEnabled());
    }

    void makeLayoutReadOnlyWalksItemsGroupsAndGroupBoxes()
    {
        m_dm->MakeLayoutReadOnly(nullptr);   // none: nothing happens

        // Owns the whole tree: widgets added to the layouts become children of the control or of
        // their box and are freed with the card.
        QWidget card;
        auto* control = new layout::LayoutControl(&card);
        control->setObjectName("dxLayoutControl1");
        auto* top = new QVBoxLayout(control);
        auto* plain = new QLineEdit;
        plain->setObjectName("plain");
        top->addWidget(plain);
        auto* group = new QHBoxLayout;             // a caption-less group
        group->setObjectName("groupRow");
        auto* inGroup = new QPushButton("Сохранить");
        inGroup->setObjectName("inGroup");
        group->addWidget(inGroup);
        auto* innerGroup = new QVBoxLayout;        // a group in a group
        innerGroup->setObjectName("innerGroup");
        auto* deep = new QLineEdit;
        deep->setObjectName("deep");
        innerGroup->addWidget(deep);
        group->addLayout(innerGroup);
        // A stretch is a layout item with neither widget nor layout, so the walk has to step over
        // it.
        group->addStretch();
        top->addLayout(group);
        auto* captioned = new QGroupBox("Адрес");  // a captioned group of the layout
        captioned->setObjectName("captioned");
        auto* captionedLayout = new QVBoxLayout(captioned);
        auto* inCaptioned = new QLineEdit;
        inCaptioned->setObjectName("inCaptioned");
        captionedLayout->addWidget(inCaptioned);
        top->addWidget(captioned);
        // a group box that is one item's control: walked breadth-first
        auto* box = new QGroupBox("Реквизиты");
        box->setObjectName("box");
        // The property marks this box as the control of one item, while the captioned box above,
        // which lacks it, is a group of the layout.
        box->setProperty("layoutRole", "control");
        auto* boxLayout = new QVBoxLayout(box);
        auto* inBox = new QLineEdit;
        boxLayout->addWidget(inBox);
        auto* nestedBox = new QGroupBox("Банк");
        auto* nestedLayout = new QVBoxLayout(nestedBox);
        auto* inNested = new QLineEdit;
        nestedLayout->addWidget(inNested);
        // A grid two boxes deep: the walk must reach it and apply the grid rule, editing off but
        // the control enabled.
        auto* gridInBox = new grid::Grid;
        auto* view = gridInBox->addView<grid::TableView>("GoodsView");
        view->setEditing(true);
        nestedLayout->addWidget(gridInBox);
        boxLayout->addWidget(nestedBox);
        top->addWidget(box);
        auto* spare = new QLineEdit;               // waits in the available list
        spare->setObjectName("spare");
        spare->setProperty("layoutRole", "available");
        top->addWidget(spare);
        auto* note = new QLabel("Примечание");     // a label is no item
        note->setObjectName("note");
        top->addWidget(note);

        m_dm->MakeLayoutReadOnly(control);
        QVERIFY(control->isEnabled());
        QVERIFY(!plain->isEnabled());
        QVERIFY(!inGroup->isEnabled());
        QVERIFY(!deep->isEnabled());
        QVERIFY(!inCaptioned->isEnabled());
        // isEnabled also reports a disabled parent. Checking that the boxes stay enabled therefore
        // proves that the edits inside them were disabled one by one.
        QVERIFY(box->isEnabled());
        QVERIFY(nestedBox->isEnabled());
        QVERIFY(!inBox->isEnabled());
        QVERIFY(!inNested->isEnabled());
        QVERIFY(gridInBox->isEnabled());
        QVERIFY(!view->editing());
        // Items in the available list are made read-only too, although they are not placed on the
        // card.
        QVERIFY(!spare->isEnabled());
        QVERIFY(note->isEnabled());
        // the controls themselves were made read-only, not their places in the layout
        QVERIFY(control->item("plain")->enabled());
    }

    void toggles()
    {
        grid::BandedTableView banded;
        // The starting value is read and not assumed, so the test holds for either default.
        const bool box = banded.groupByBox();
        m_dm->ToggleBandedGroupByBox(&banded);
        QCOMPARE(banded.groupByBox(), !box);
        // The general helper accepts a banded view as well and flips the same option, which brings
        // it back to the start.
        m_dm->ToggleGroupByBox(&banded);
        QCOMPARE(banded.groupByBox(), box);

        // the two options flip each from its own value
        grid::TableView view;
        // The options start out opposite: true/false becomes false/true and then true/false again.
        // Copying one value to both would leave them equal.
        view.setColumnAutoWidth(true);
        view.setCellAutoHeight(false);
        m_dm->ToggleColumnAutoWidth(&view);
        QVERIFY(!view.columnAutoWidth());
        QVERIFY(view.cellAutoHeight());
        m_dm->ToggleColumnAutoWidth(&view);
        QVERIFY(view.columnAutoWidth());
        QVERIFY(!view.cellAutoHeight());
    }
};

// Creates the QApplication that the widget tests need and runs the slots. The moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDataHelpers)
#include "tst_datahelpers.moc"
