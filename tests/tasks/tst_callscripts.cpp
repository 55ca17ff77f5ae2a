// The call scripts window over a real PostgreSQL, offscreen: new and copied scripts
// (the same tree, whole or nothing), deleting a section lifts its subsections, the
// messages without a script, the USE_SPR gate, marked steps painted, the tree expanded
// on each move, pending edits posted on closing, and the layouts kept between windows.
#include "CoreFixtures.h"
#include "DataModuleTestBase.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TaskListHooks.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SelectAlgorithm.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

// Each test starts from the two scripts that init inserts, calls the window's click handlers
// directly and then asks the database what was really stored. The inherited `script` stands in for
// the user at message boxes: `answers` holds the replies to give, `said` and `texts` tell what was
// shown. A test that checks what closing a window does keeps it in an inner block, so that the
// checks after the block read the final state.
class TestCallScripts : public DataModuleTestBase {
    Q_OBJECT
    // the tree of a script as text: "info[*](children)" in order, * for a marked step
    QString shape(int scriptId)
    {
        // Steps are numbered among their siblings by ID and the numbers joined into a path, so IDs
        // stay out of the text and a copy compares equal to its source. Padding to three digits
        // makes text order match number order ("002" before "010"). In script 1, step 14 under 11
        // under 10 becomes "001.001.001 Отчество". The walk starts at steps whose PARENTID is
        // NULL, so a step under -1 is not listed.
        return scalar(QStringLiteral(
                          "WITH RECURSIVE t(id, path) AS ("
                          " SELECT ID, lpad(row_number() OVER (ORDER BY ID)::text, 3, '0') FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS"
                          " WHERE ID_LIST_SPR_CONTACT_ALGORITHM = %1 AND PARENTID IS NULL"
                          " UNION ALL SELECT i.ID, t.path || '.' || lpad((SELECT count(*) FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS s"
                          " WHERE s.PARENTID = i.PARENTID AND s.ID <= i.ID)::text, 3, '0')"
                          " FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS i JOIN t ON i.PARENTID = t.id) "
                          "SELECT string_agg(t.path || ' ' || i.INFO || CASE WHEN i.ISSELECT THEN '*' ELSE '' END, '; ' "
                          "ORDER BY t.path) FROM t JOIN LIST_SPR_CONTACT_ALGORITHM_ITEMS i ON i.ID = t.id")
                          .arg(scriptId))
            .toString();
    }
    // The table name goes into the SQL as it stands; callers pass literals.
    int count(const char* table) { return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }
    Tfrm_SelectAlgorithm* open(TModalWindow& w)
    {
        auto* win = qobject_cast<Tfrm_SelectAlgorithm*>(w.Window());
        // show() returns at once, unlike a modal run, so the test keeps control and can call the
        // handlers in turn.
        win->show();
        return win;
    }
    void focusScript(Tfrm_SelectAlgorithm* win, int id)
    {
        // The dataset is moved first and the grid's focus is then set to the same record, as if
        // the user had picked the row. A failed QVERIFY leaves this helper only; the calling test
        // goes on.
        QVERIFY(win->ADOQuery_ALGORITHM->locate("ID", id));
        win->cxGrid1DBTableView1->setFocusedRecord(win->ADOQuery_ALGORITHM->recNo());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, so that the registry layer already looks at private folders when the
        // database and windows are set up.
        testenv::isolateConfig();
        openDatabase(tasks::InstallReferenceListWindows);
    }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        // The steps go with their scripts, which frees the fixed step IDs inserted below for the
        // next test.
        exec("DELETE FROM LIST_SPR_CONTACT_ALGORITHM");
        // script 1: a section with three subsections, the first with one of its own;
        // script 2: one step whose parent is -1 (shown at the top)
        exec("INSERT INTO LIST_SPR_CONTACT_ALGORITHM (ID, NAME) VALUES (1, 'Холодный звонок'), (2, 'Повторный')");
        exec("INSERT INTO LIST_SPR_CONTACT_ALGORITHM_ITEMS (ID, ID_LIST_SPR_CONTACT_ALGORITHM, PARENTID, INFO, ISSELECT) "
             "VALUES (10, 1, NULL, 'Приветствие', false), (11, 1, 10, 'Имя', false), (12, 1, 10, 'Цель', true), "
             "(13, 1, 10, 'Время', false), (14, 1, 11, 'Отчество', false), (20, 2, -1, 'Напомнить', false)");
        // Rows inserted with explicit IDs do not advance the sequences. Set to 100, they give 101
        // next, clear of the fixture's 1 to 20, so a higher ID marks a row the window added.
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_spr_contact_algorithm', 'id'), 100); "
             "SELECT setval(pg_get_serial_sequence('dbo.list_spr_contact_algorithm_items', 'id'), 100)");
    }

    // A new script is named "..."; copying it right away gives a second "..." without steps.
    void newScriptAndItsCopy()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
        auto* win = open(w);
        win->AddAlgorithmClick();
        // The dataset stands on the script just added, which is how its ID is learnt.
        const int added = win->ADOQuery_ALGORITHM->fieldByName("ID").value().toInt();
        QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM LIST_SPR_CONTACT_ALGORITHM WHERE ID = %1").arg(added)).toString(),
                 QStringLiteral("..."));
        win->CopyAlgorithmClick();
        // Both scripts bear the same name, so the count shows that there are two and the IDs below
        // tell them apart.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_CONTACT_ALGORITHM WHERE NAME = '...'").toInt(), 2);
        const int copy = win->ADOQuery_ALGORITHM->fieldByName("ID").value().toInt();
        QVERIFY(copy != added);
        QCOMPARE(win->ADOQuery_ITEMS->recordCount(), 0);
        // Success is silent: neither adding nor copying shows a message.
        QVERIFY(script.said.empty());
    }

    // The copy has the same steps in the same tree and order, marks included.
    void copyKeepsTheTree()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
        auto* win = open(w);
        focusScript(win, 1);
        win->CopyAlgorithmClick();
        const int copy = win->ADOQuery_ALGORITHM->fieldByName("ID").value().toInt();
        // Above the fixture's IDs 1 and 2, so the window has moved to the copy.
        QVERIFY(copy > 2);
        QCOMPARE(win->ADOQuery_ALGORITHM->fieldByName("NAME").asString(), QStringLiteral("Холодный звонок"));
        QCOMPARE(shape(copy), shape(1));
        // Comparing copy and source alone would also pass if both were empty. The literal text
        // rules that out and shows that copying left the source as it was.
        QCOMPARE(shape(1), QStringLiteral("001 Приветствие; 001.001 Имя; 001.001.001 Отчество; 001.002 Цель*; 001.003 Время"));
        QCOMPARE(win->cxDBTreeList1->nodeCount(), 5);
        // a step under -1 stands at the top and is copied too
        focusScript(win, 2);
        win->CopyAlgorithmClick();
        // Counted in the dataset rather than through shape(), which starts from NULL parents and
        // would miss a step kept under -1.
        QCOMPARE(win->ADOQuery_ITEMS->recordCount(), 1);
    }

    // A copy that fails half way leaves nothing behind, and says so.
    void copyFailingHalfWayLeavesNothing()
    {
        // The trigger refuses step 12 alone, so the failure comes after the copying has begun
        // rather than at its start.
        exec("CREATE FUNCTION dbo.test_refuse_step() RETURNS trigger LANGUAGE plpgsql AS "
             "$$ BEGIN RAISE EXCEPTION 'шаг отклонён'; END $$; "
             "CREATE TRIGGER test_refuse_step BEFORE INSERT ON dbo.LIST_SPR_CONTACT_ALGORITHM_ITEMS "
             "FOR EACH ROW WHEN (NEW.INFO = 'Цель') EXECUTE FUNCTION dbo.test_refuse_step()");
        // Taken before the copy, to be compared once the window is gone.
        const int scripts = count("LIST_SPR_CONTACT_ALGORITHM"), steps = count("LIST_SPR_CONTACT_ALGORITHM_ITEMS");
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
            auto* win = open(w);
            focusScript(win, 1);
            win->CopyAlgorithmClick();
            // One message only, made of the window's own opening words and the text the server
            // raised.
            QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
            QVERIFY(script.texts(TMessageScript::Info).first().startsWith(QStringLiteral("Ошибка создания копии: ")));
            QVERIFY(script.texts(TMessageScript::Info).first().contains(QStringLiteral("шаг отклонён")));
            // the window is still usable on the same connection
            QCOMPARE(win->ADOQuery_ALGORITHM->fieldByName("ID").value().toInt(), 1);
            // PostgreSQL refuses further statements in a failed transaction until it is rolled
            // back, so a working re-read shows that the rollback took place.
            win->RefreshAlgorithmClick();
            QCOMPARE(win->ADOQuery_ALGORITHM->recordCount(), scripts);
        }
        exec("DROP TRIGGER test_refuse_step ON dbo.LIST_SPR_CONTACT_ALGORITHM_ITEMS; DROP FUNCTION dbo.test_refuse_step()");
        QCOMPARE(count("LIST_SPR_CONTACT_ALGORITHM"), scripts);
        QCOMPARE(count("LIST_SPR_CONTACT_ALGORITHM_ITEMS"), steps);
    }

    // Deleting a section keeps its subsections one level higher, their own below them;
    // deleting a script takes its steps.
    void deletes()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
        auto* win = open(w);
        focusScript(win, 1);
        // Step 10 is the section at the top, with 11, 12 and 13 below it and 14 below 11.
        QVERIFY(win->cxDBTreeList1->focusKey(10));
        // One reply for the one question asked; the script's deletion further down gets its own.
        script.answers = {true};
        win->DeleteItemClick();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Удалить запись ?")});
        // With 10 gone its children move up to 001, 002 and 003, while 14 stays under 11 as
        // 001.001. The mark on 12 is kept.
        QCOMPARE(shape(1), QStringLiteral("001 Имя; 001.001 Отчество; 002 Цель*; 003 Время"));
        QCOMPARE(win->cxDBTreeList1->nodeCount(), 4);
        // The focus passes to the first of the lifted subsections.
        QCOMPARE(win->cxDBTreeList1->focusedKey().toInt(), 11);
        script.answers = {true};
        win->DeleteAlgorithmClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS WHERE ID_LIST_SPR_CONTACT_ALGORITHM = 1").toInt(), 0);
        // Script 2 is the one left, so the deletion did not reach beyond the current script.
        QCOMPARE(count("LIST_SPR_CONTACT_ALGORITHM"), 1);
    }

    // "Раздел", "Подраздел" and "Сделать копию" without a script: the plain message, nothing
    // added; "Подраздел" on a script without steps adds a top-level step, then one below it.
    void addingSteps()
    {
        // Takes the steps away too, so the sum of both tables checked below starts at 0.
        exec("DELETE FROM LIST_SPR_CONTACT_ALGORITHM");
        TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
        auto* win = open(w);
        win->AddSectionClick();
        win->AddSubsectionClick();
        win->CopyAlgorithmClick();
        const QString none = QStringLiteral("Не выделено ни одного скрипта.");
        // Comparing the whole list fixes the number of messages as well as their text: one for
        // each of the three calls.
        QCOMPARE(script.texts(TMessageScript::Plain), (QStringList{none, none, none}));
        QCOMPARE(count("LIST_SPR_CONTACT_ALGORITHM") + count("LIST_SPR_CONTACT_ALGORITHM_ITEMS"), 0);
        win->AddAlgorithmClick();
        const int id = win->ADOQuery_ALGORITHM->fieldByName("ID").value().toInt();
        // There is no step to hang the new one on, so it is stored with a NULL parent and
        // unmarked.
        win->AddSubsectionClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS WHERE "
                                       "ID_LIST_SPR_CONTACT_ALGORITHM = %1 AND PARENTID IS NULL AND NOT ISSELECT").arg(id))
                     .toInt(),
                 1);
        // The step just added is current, which makes it the parent of the next subsection.
        const int top = win->ADOQuery_ITEMS->fieldByName("ID").value().toInt();
        win->AddSubsectionClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS WHERE PARENTID = %1").arg(top))
                     .toInt(),
                 1);
        // A section goes to the top even though the step added last is a nested one, so the top
        // level now holds two.
        win->AddSectionClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS WHERE "
                                       "ID_LIST_SPR_CONTACT_ALGORITHM = %1 AND PARENTID IS NULL").arg(id))
                     .toInt(),
                 2);
        // Two steps at the top and one below the first.
        QCOMPARE(win->cxDBTreeList1->nodeCount(), 3);
        // Still the three messages from before there was a script; the additions that worked said
        // nothing.
        QCOMPARE(script.said.size(), size_t(3));
    }

    // Without USE_SPR nothing is added, copied, deleted or edited; switching scripts,
    // collapsing and re-reading still work.
    void withoutRight()
    {
        // Withdrawn before the window is created, so that its buttons and grids are set up without
        // the right.
        DataModule1->GeneralRights.UseSpr = false;
        const int scripts = count("LIST_SPR_CONTACT_ALGORITHM"), steps = count("LIST_SPR_CONTACT_ALGORITHM_ITEMS");
        TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
        auto* win = open(w);
        for (const char* name : {"dxBarButtonAdd", "dxBarButtonCopy", "dxBarButtonDelete", "dxBarSubItemAdd",
                                 "dxBarButtonDeleteItem"})
            QVERIFY2(!win->findChild<QAbstractButton*>(name)->isEnabled(), name);
        for (const char* name : {"dxBarButtonRefresh", "dxBarButtonCollapse", "dxBarButtonRefreshItems"})
            QVERIFY2(win->findChild<QAbstractButton*>(name)->isEnabled(), name);
        QVERIFY(!win->cxGrid1DBTableView1->editing());
        QVERIFY(!win->cxDBTreeList1->editable());
        // Ready consent makes the check stricter: if a delete handler did ask, it would be told
        // yes and the counts below would change.
        script.answers = {true, true};
        // Called directly, past the disabled buttons, so this tests the handlers' own check of the
        // right.
        win->AddAlgorithmClick();
        win->CopyAlgorithmClick();
        win->DeleteAlgorithmClick();
        win->AddSectionClick();
        win->AddSubsectionClick();
        win->DeleteItemClick();
        QCOMPARE(count("LIST_SPR_CONTACT_ALGORITHM"), scripts);
        QCOMPARE(count("LIST_SPR_CONTACT_ALGORITHM_ITEMS"), steps);
        // The refusals are silent, without even a question.
        QVERIFY(script.said.empty());
        focusScript(win, 2);
        // The one step of script 2, shown although its parent is -1.
        QCOMPARE(win->cxDBTreeList1->nodeCount(), 1);
        win->CollapseAllClick();
        win->RefreshAlgorithmClick();
        // Re-reading keeps the current script instead of going back to the first.
        QCOMPARE(win->ADOQuery_ALGORITHM->fieldByName("ID").value().toInt(), 2);
    }

    // Every move to a script expands its whole tree; "Свернуть все" collapses it; a marked
    // step is painted.
    void treeExpandedAndMarked()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
        auto* win = open(w);
        focusScript(win, 1);
        QTreeView* tree = win->cxDBTreeList1->treeView();
        auto* model = qobject_cast<QStandardItemModel*>(tree->model());
        // Row 0 at the top is step 10, and row 0 below it is step 11, which has a child of its own
        // and so can show that deeper levels are expanded too.
        const QModelIndex section = model->index(0, 0);
        const QModelIndex name = model->index(0, 0, section);
        QVERIFY(tree->isExpanded(section) && tree->isExpanded(name));
        // Row 1 under the section is step 12, the marked one. Column 0 carries the colour and
        // column 1 the check box.
        QCOMPARE(model->index(1, 0, section).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(253, 214, 214));
        QCOMPARE(model->index(1, 1, section).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // An unmarked step has no brush at all, rather than a white one.
        QVERIFY(!model->index(0, 0, section).data(Qt::BackgroundRole).isValid());
        QVERIFY(win->cxDBTreeList1->focusKey(14));
        // The grab below should find a window that has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(win));
        testenv::grabTo(win, "Tfrm_SelectAlgorithm.png");
        win->CollapseAllClick();
        QVERIFY(!tree->isExpanded(section));
        // Leaving the script and coming back is what expands the tree again.
        focusScript(win, 2);
        focusScript(win, 1);
        // The index is asked for anew, because the tree was refilled by the moves and the older
        // one may no longer be valid.
        QVERIFY(tree->isExpanded(model->index(0, 0)));
    }

    // Ticking "Цвет" on a step enables the steps' "Сохранить"; saved, the step is marked
    // and painted.
    void markingAStep()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
        auto* win = open(w);
        focusScript(win, 1);
        auto* model = qobject_cast<QStandardItemModel*>(win->cxDBTreeList1->treeView()->model());
        const QModelIndex section = model->index(0, 0);
        // Row 2 is step 13, which the fixture leaves unmarked, and column 1 is its check box.
        const QModelIndex time = model->index(2, 1, section);   // "Время"
        // Goes through the model's check state, the path a click on the box takes.
        QVERIFY(model->setData(time, int(Qt::Checked), Qt::CheckStateRole));
        auto* save = win->findChild<QAbstractButton*>("BarButton_save_items");
        QVERIFY(save->isEnabled());
        save->click();
        QVERIFY(!save->isEnabled());
        // Read from the database, so the mark is stored and not merely shown.
        QCOMPARE(scalar("SELECT ISSELECT FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS WHERE ID = 13").toBool(), true);
        // Indexes are taken again after saving, as the rows may have been rebuilt; the text
        // compared next confirms that this is still the same step.
        const QModelIndex painted = model->index(2, 0, model->index(0, 0));
        QCOMPARE(painted.data().toString(), QStringLiteral("Время"));
        QCOMPARE(painted.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(253, 214, 214));
    }

    // Closing posts a pending script name, then a pending step.
    void closingPostsPendingEdits()
    {
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
            auto* win = open(w);
            focusScript(win, 1);
            // The step is edited before the script's name, and the script is not changed in
            // between, so both edits are pending together when the window closes.
            QVERIFY(win->ADOQuery_ITEMS->locate("ID", 13));
            win->ADOQuery_ITEMS->edit();
            win->ADOQuery_ITEMS->fieldByName("INFO").setValue(QStringLiteral("Удобное время"));
            QVERIFY(win->findChild<QAbstractButton*>("BarButton_save_items")->isEnabled());
            win->ADOQuery_ALGORITHM->edit();
            win->ADOQuery_ALGORITHM->fieldByName("NAME").setValue(QStringLiteral("Первый звонок"));
            QVERIFY(win->findChild<QAbstractButton*>("BarButton_save")->isEnabled());
            // Nothing has been saved by a button up to here, so the values found below can come
            // from closing alone.
            win->close();
        }
        QCOMPARE(scalar("SELECT NAME FROM LIST_SPR_CONTACT_ALGORITHM WHERE ID = 1").toString(), QStringLiteral("Первый звонок"));
        QCOMPARE(scalar("SELECT INFO FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS WHERE ID = 13").toString(),
                 QStringLiteral("Удобное время"));
    }

    // The layouts stored on closing come back in a new window.
    void layoutsBackInNewWindow()
    {
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
            auto* win = open(w);
            win->cxGrid1DBTableView1->columnByFieldName("NAME")->setCaption(QStringLiteral("Наименование"));
            // With automatic width the grid would share out its space among the columns, and the
            // 333 set next would not stay.
            win->cxGrid1DBTableView1->setColumnAutoWidth(false);
            win->cxGrid1DBTableView1->columnByFieldName("NAME")->setWidth(333);
            // Lets the first section keep a width of its own instead of following the header's
            // automatic sizing while the second is set to 77.
            win->cxDBTreeList1->treeView()->header()->setSectionResizeMode(0, QHeaderView::Interactive);
            win->cxDBTreeList1->treeView()->header()->resizeSection(1, 77);
            win->close();
        }
        // A second window built from scratch, so the widths checked below can come only from what
        // was stored.
        TModalWindow w(QStringLiteral("Tfrm_SelectAlgorithm"), true);
        auto* win = open(w);
        QCOMPARE(win->cxDBTreeList1->treeView()->header()->sectionSize(1), 77);
        QCOMPARE(win->cxGrid1DBTableView1->columnByFieldName("NAME")->width(), 333);
    }
};

// Creates the QApplication that widgets need and runs the private slots. The .moc file included
// after it is needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCallScripts)
#include "tst_callscripts.moc"
