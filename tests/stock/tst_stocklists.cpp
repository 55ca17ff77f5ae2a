// The warehouse module's reference lists over a real PostgreSQL, offscreen: the rights
// gate, "..." written at once, the keyword filter, used and unused rows deleted, the
// choosing mode; the stock document states' final-state warning and the question of
// the "final" tick; the stock document kind dialog and the card it passes the kind to.
#include "CoreFixtures.h"
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SelectStockDocState.h"
#include "Tfrm_SelectStockDocType.h"
#include "Tfrm_SetStockDocEntity.h"
#include "StockNameList.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QMenu>
#include <QAction>
#include <QTimer>
#include <QtTest>
#include <memory>

using testwin::Record;
using testwin::Spec;

namespace {
// qobject_cast gives null for a window of another class. The three name lists pass through here;
// the document types window and the kind dialog are cast to their own classes in their tests.
TStockNameList* listOf(TModalWindow& w) { return qobject_cast<TStockNameList*>(w.Window()); }

// Compared as a whole string in finalState, so the wording, the brackets and the closing dot must
// match the program's message exactly.
const QString NoFinalState = QStringLiteral(
    "Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной работы "
    "[Складские документы].");
// the kind dialog, once it shows, answered with a button (-1: its close box)
void answerKindDialog(int button)
{
    // A zero timer fires once, on the next pass of an event loop. The modal dialog blocks its
    // caller and runs such a loop itself, so this must be called before the action that opens the
    // dialog; called afterwards it would come too late.
    QTimer::singleShot(0, [button] {
        // The dialog is made inside the code under test, so no pointer to it exists here and it is
        // found by type and visibility among the top level windows. If none is showing, nothing is
        // clicked.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Tfrm_SetStockDocEntity*>(top); d && d->isVisible()) {
                if (button < 0)
                    d->close();
                else
                    d->KindButtons()[button]->click();
            }
    });
}

// The trailing space belongs to the text: the test compares the whole string.
const QString FinalQuestion = QStringLiteral(
    "Установка данной отметки означает: Документ проведен и закрыт. Остатки товаров актуализированы. Установить "
    "данную отметку? ");
} // namespace

// The tests share one pattern: init refills the tables, a window is opened by its class name, a
// command is called, and the result is read from the window, from the table by scalar and from
// script. Before a command, script.answers and script.files hold the replies to coming questions
// and file choices; script.said gathers the messages shown and is cleared between steps that
// compare them.
class TestStockLists : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<TModalWindow> shown(const QString& cls, bool pick = false)
    {
        // The window is shown without a modal loop, so the test keeps control and can call its
        // methods one by one. PickMode is set before the show. The caller must keep the returned
        // owner alive as long as it uses the pointer from listOf.
        auto w = std::make_unique<TModalWindow>(cls, false);
        w->Set("PickMode", pick);
        w->Window()->show();
        return w;
    }
    // The names are read through the grid, row to record to value, and not from the query, so the
    // result is what the user sees after filtering.
    QStringList namesShown(TStockNameList* list)
    {
        QStringList out;
        grid::TableView* v = list->cxGrid1DBTableView1;
        grid::Column* c = v->columnByFieldName(QStringLiteral("NAME"));
        for (int r = 0; r < v->rowCount(); ++r)
            out << v->value(v->recordOfRow(r), c).toString();
        return out;
    }
    // a value given to a cell of the current row, as the grid writes it
    bool setCell(TStockNameList* list, const QString& field, const QVariant& value, int role = Qt::EditRole)
    {
        grid::TableView* v = list->cxGrid1DBTableView1;
        QAbstractItemModel* m = v->viewModel();
        // A view row and a record number are different things, so the focused record is turned
        // into its row before the model is addressed.
        const int row = v->rowOfRecord(v->focusedRecord());
        // The role decides what is written: EditRole gives a text or number, CheckStateRole a
        // tick. The returned flag is the model's own and says nothing about what reached the
        // table.
        return m->setData(m->index(row, v->columnByFieldName(field)->index()), value, role);
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(stock::InstallStockWindows); }
    void cleanupTestCase() { closeDatabase(); }
    // Qt Test runs init and cleanup around each data row, not once per function, so each row
    // starts from the same four warehouses, four goods types, four states and two document types.
    void init()
    {
        beginTest();
        // Documents and goods go first because they refer to the reference rows, and the database
        // keeps a row that is in use.
        exec("DELETE FROM LIST_STOCK_DOC; DELETE FROM LIST_TOVAR; DELETE FROM LIST_SPR_STOCK; "
             "DELETE FROM LIST_SPR_GOOD_TYPE; DELETE FROM LIST_SPR_STOCK_DOC_STATE; DELETE FROM LIST_SPR_STOCK_DOC_TYPE");
        // The two types differ on purpose: type 1 is switched on and has a path and a key to
        // clear, type 2 has no path, which typeTemplates needs in order to see one being stored.
        exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED, DIR_REPORT, "
             "KEY_REPORT) VALUES (1, 'Приходная накладная', 1, 1, '/tmp/in.tdr', 'IN_KEY'), "
             "(2, 'Расходная накладная', 2, NULL, NULL, NULL)");
        // The doubled apostrophe is SQL for a single one. In each list exactly one name holds О'Н
        // and one holds 0%, and none has an underscore; the keyword test counts on these numbers.
        exec("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной склад'), (2, 'Склад \"О''Нил\"'), "
             "(3, 'Брак 100%'), (4, 'Магазин')");
        exec("INSERT INTO LIST_SPR_GOOD_TYPE (ID_GOOD_TYPE, NAME) VALUES (1, 'Товар'), (2, 'Услуга \"О''Нил\"'), "
             "(3, 'Набор 100%'), (4, 'Материал')");
        // State 2 is the only final one, so clearing its tick leaves the list without any. In
        // state 3 the quote and the percent sign sit in the same name, and its IS_FINAL is NULL
        // rather than 0.
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, COLOR_SCHLURER, IS_FINAL) VALUES "
             "(1, 'Черновик', 255, 0), (2, 'Проведен', 65280, 1), (3, 'Отменен \"О''Нил\" 100%', NULL, NULL), "
             "(4, 'Ждет', 16711680, 0)");
        // Rows inserted with explicit ids do not move the sequence, so the first added row could
        // collide with id 1. After setval to 100 the next id is 101. The column name is cut from
        // the table name: dropping the nine characters of list_spr_ turns list_spr_stock into
        // stock, giving id_stock.
        for (const char* t : {"list_spr_stock", "list_spr_good_type", "list_spr_stock_doc_state", "list_spr_stock_doc_type"})
            exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('dbo.%1', 'id_%2'), 100)")
                     .arg(QLatin1String(t), QLatin1String(t).mid(9)));
    }
    void cleanup() { endTest(); }

    // Also called by addStoredAtOnce_data and blankName_data, so a list added here is run by those
    // tests too. The _data ending keeps Qt Test from running it as a test of its own.
    void names_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("warehouses") << "Tfrm_SelectStock";
        QTest::newRow("goods types") << "Tfrm_SelectGoodType";
        QTest::newRow("states") << "Tfrm_SelectStockDocState";
    }

    // Adding, deleting and editing need USE_SPR; choosing never does.
    void gate_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QStringList>("context");   // the context menu's commands
        QTest::newRow("warehouses") << "Tfrm_SelectStock" << QStringList{"Сохранить", "Обновить", "Удалить"};
        QTest::newRow("goods types") << "Tfrm_SelectGoodType" << QStringList{"Сохранить", "Обновить", "Удалить"};
        QTest::newRow("states") << "Tfrm_SelectStockDocState" << QStringList{"Добавить", "Удалить"};
    }
    void gate()
    {
        QFETCH(QString, cls);
        QFETCH(QStringList, context);
        {
            // The menu is read from a window that has not been shown; an action's visibility is
            // its own flag and does not depend on that. The block destroys this window before the
            // loop below opens others.
            TModalWindow w(cls, false);
            QStringList shownCommands;
            for (QAction* a : listOf(w)->PopupMenu1->actions())
                if (a->isVisible())
                    shownCommands << a->text();
            QCOMPARE(shownCommands, context);
        }
        // The four combinations show that the two settings are independent: the right governs
        // adding, deleting and editing in the grid, PickMode governs choosing.
        for (bool useSpr : {true, false})
            for (bool pick : {false, true}) {
                // Set before the window is made, so the window finds the right already in place.
                DataModule1->GeneralRights.UseSpr = useSpr;
                auto w = shown(cls, pick);
                TStockNameList* list = listOf(*w);
                QCOMPARE(list->VisibleRowCount(), 4);
                QCOMPARE(list->dxBarButton1->isEnabled(), useSpr);
                QCOMPARE(list->dxBarButton3->isEnabled(), useSpr);
                QCOMPARE(list->cxGrid1DBTableView1->editing(), useSpr);
                QVERIFY(!list->BarButton_save->isEnabled());
                QCOMPARE(list->ChoiceButton->isEnabled(), pick);
                // without the right "Добавить" adds nothing
                list->AddClick();
                // AddClick is called directly, past the disabled button, so the method itself has
                // to refuse: 4 rows become 5 with the right and stay 4 without it.
                QCOMPARE(list->ADOQuery_SELECT->recordCount(), useSpr ? 5 : 4);
                if (useSpr)
                    QCOMPARE(list->ADOQuery_SELECT->fieldByName("NAME").asString(), QStringLiteral("..."));
                list->ChooseClick();
                // Outside the choosing mode ChooseClick leaves the window open; in it the window
                // closes with Accepted, which is 1.
                QCOMPARE(list->isVisible(), !pick);
                if (pick)
                    QCOMPARE(list->result(), int(QDialog::Accepted));
                // The added row is already in the table, so it has to be removed or the next pass
                // would start with 5 rows. Without the right there is no such row and nothing is
                // deleted.
                exec(QStringLiteral("DELETE FROM %1 WHERE NAME = '...'").arg(list->Shape().UpdateTable));
            }
    }

    // "Добавить" writes "..." at once: the row is in the table before any save.
    void addStoredAtOnce_data() { names_data(); }
    void addStoredAtOnce()
    {
        QFETCH(QString, cls);
        auto w = shown(cls);
        TStockNameList* list = listOf(*w);
        list->AddClick();
        const QString table = list->Shape().UpdateTable;
        const QString key = list->Shape().KeyField;
        // The id is read from the current record right after adding. A value above zero shows that
        // the key given by the database has come back into the dataset, and the queries below find
        // the row by it.
        const int id = list->ADOQuery_SELECT->fieldByName(key).asInteger();
        QVERIFY(id > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM %1 WHERE %2 = %3").arg(table, key).arg(id)).toString(),
                 QStringLiteral("..."));
        // Nothing is waiting to be saved, since the new row was posted by the add itself.
        QVERIFY(!list->BarButton_save->isEnabled());
        // renamed in place, written as the cell is left
        QVERIFY(setCell(list, "NAME", QStringLiteral("Новый")));
        QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM %1 WHERE %2 = %3").arg(table, key).arg(id)).toString(),
                 QStringLiteral("Новый"));
    }

    // The keyword box keeps the rows whose name holds the text literally.
    void keyword_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        for (const char* cls : {"Tfrm_SelectStock", "Tfrm_SelectGoodType", "Tfrm_SelectStockDocState"}) {
            // The underscore is the telling case: as a LIKE wildcard it would match all 4 names,
            // taken literally it matches none. The emptied box must bring all 4 back.
            QTest::addRow("%s quote", cls) << cls << "О'Н" << 1;
            QTest::addRow("%s percent", cls) << cls << "0%" << 1;
            QTest::addRow("%s underscore", cls) << cls << "_" << 0;
            QTest::addRow("%s emptied", cls) << cls << "" << 4;
        }
    }
    void keyword()
    {
        QFETCH(QString, cls);
        QFETCH(QString, text);
        QFETCH(int, rows);
        auto w = shown(cls);
        TStockNameList* list = listOf(*w);
        // Another text is entered first, so the count shows that a filter replaces the one before
        // it and does not narrow it further. For the empty text this also gives the box something
        // to clear.
        list->ButtonEdit_find->setText(QStringLiteral("а"));
        list->ButtonEdit_find->setText(text);
        QCOMPARE(namesShown(list).size(), rows);
        // The comparison is case sensitive. For the empty text contains is true of any name, so
        // that row rests on the count alone.
        for (const QString& name : namesShown(list))
            QVERIFY(name.contains(text));
        QVERIFY(script.said.empty());
    }

    // A row stock documents or goods use is kept by the database; an unused one goes.
    void deleteRows_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("gone");
        // The ids follow the document and the goods inserted by the test: warehouse 1 is the
        // source, 2 the target, state 2 and goods type 1 are in use, and the rows with id 4 are
        // not.
        QTest::newRow("warehouse of a document") << "Tfrm_SelectStock" << 1 << false;
        QTest::newRow("receiving warehouse") << "Tfrm_SelectStock" << 2 << false;
        QTest::newRow("unused warehouse") << "Tfrm_SelectStock" << 4 << true;
        QTest::newRow("goods type of goods") << "Tfrm_SelectGoodType" << 1 << false;
        QTest::newRow("unused goods type") << "Tfrm_SelectGoodType" << 4 << true;
        QTest::newRow("state of a document") << "Tfrm_SelectStockDocState" << 2 << false;
        QTest::newRow("unused state") << "Tfrm_SelectStockDocState" << 4 << true;
    }
    void deleteRows()
    {
        QFETCH(QString, cls);
        QFETCH(int, id);
        QFETCH(bool, gone);
        // Inserted before the window opens and for each data row, so the links exist whichever
        // list is tested.
        exec("INSERT INTO LIST_STOCK_DOC (ID_STOCK, ID_STOCK_TARGET, ID_STOCK_DOC_STATE) VALUES (1, 2, 2)");
        exec("INSERT INTO LIST_TOVAR (DISCRIPTION_TOVAT, ID_GOOD_TYPE) VALUES ('Болт', 1)");
        auto w = shown(cls);
        TStockNameList* list = listOf(*w);
        const QString key = list->Shape().KeyField;
        // DeleteClick works on the current row, so locate chooses what will be deleted; it returns
        // false when there is no such key.
        QVERIFY(list->ADOQuery_SELECT->locate(key, id));
        // "no" keeps the row without a word
        script.answers = {false};
        list->DeleteClick();
        QCOMPARE(script.texts(), QStringList{"Удалить запись ?"});
        QVERIFY(list->ADOQuery_SELECT->locate(key, id));
        script.said.clear();
        script.answers = {true};
        list->DeleteClick();
        // Only the questions are compared after a "yes", because a refused deletion can bring a
        // further message of another kind.
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Удалить запись ?"});
        // Both sides are checked, the open dataset here and the table below: a refused row must
        // still be found in the list, not just in the database.
        QCOMPARE(list->ADOQuery_SELECT->locate(key, id), !gone);
        const int left = scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3")
                                    .arg(list->Shape().UpdateTable, key).arg(id)).toInt();
        QCOMPARE(left, gone ? 0 : 1);
    }

    // The choosing mode: a row gives 1 (the states hand back the id), an empty list 2;
    // in list mode "Выбрать", Enter and a double click do nothing.
    void choosing_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("result");   // -1: still open
        for (const char* cls : {"Tfrm_SelectStock", "Tfrm_SelectGoodType", "Tfrm_SelectStockDocState"}) {
            QTest::addRow("%s row", cls) << cls << true << false << 1;
            QTest::addRow("%s empty", cls) << cls << true << true << 2;
            QTest::addRow("%s list mode", cls) << cls << false << false << -1;
        }
    }
    void choosing()
    {
        QFETCH(QString, cls);
        QFETCH(bool, pick);
        QFETCH(bool, empty);
        QFETCH(int, result);
        // This runs before the window is opened, so the list loads empty. No documents or goods
        // exist at this point, and the deletes meet no links.
        if (empty)
            exec("DELETE FROM LIST_SPR_STOCK; DELETE FROM LIST_SPR_GOOD_TYPE; DELETE FROM LIST_SPR_STOCK_DOC_STATE");
        // on an empty list only "Выбрать" closes: Enter and a double click find no row
        for (int gesture = 0; gesture < (empty ? 1 : 3); ++gesture) {
            auto w = shown(cls, pick);
            TStockNameList* list = listOf(*w);
            if (!empty)
                QVERIFY(list->ADOQuery_SELECT->locate(list->Shape().KeyField, 2));
            // The double click goes to the viewport because visualRect gives viewport coordinates.
            // It hits view row 0, not necessarily the record located above, so the chosen id is
            // not checked for that gesture.
            if (gesture == 0)
                list->ChooseClick();
            else if (gesture == 1)
                QTest::keyClick(list->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
            else
                QTest::mouseDClick(list->cxGrid1DBTableView1->tableWidget()->viewport(), Qt::LeftButton, {},
                                   list->cxGrid1DBTableView1->tableWidget()->visualRect(
                                       list->cxGrid1DBTableView1->viewModel()->index(0, 1)).center());
            if (result < 0) {
                // The gesture number is printed on failure, since three gestures share one data
                // row.
                QVERIFY2(list->isVisible(), qPrintable(QString::number(gesture)));
                continue;
            }
            QVERIFY2(!list->isVisible(), qPrintable(QString::number(gesture)));
            QCOMPARE(list->result(), result);
            // Record 2 was located, so the id handed back is 2; from an empty list it is 0.
            if (cls == QLatin1String("Tfrm_SelectStockDocState") && gesture == 0)
                QCOMPARE(w->Get("SelectedStateId").toInt(), result == 1 ? 2 : 0);
        }
    }

    // With no final state every post warns, a rename too; ticking "Это финал" asks, "no"
    // leaves the state as it was; clearing the tick is saved without a question.
    void finalState()
    {
        auto w = shown(QStringLiteral("Tfrm_SelectStockDocState"));
        TStockNameList* list = listOf(*w);
        // State 1 is not final while state 2 is, so a final state exists during this step and the
        // question is the only message expected.
        QVERIFY(list->ADOQuery_SELECT->locate("ID_STOCK_DOC_STATE", 1));
        // ticking, "no"
        script.answers = {false};
        // setData returns true although the answer is "no", so the refusal is judged by the table,
        // the field and the dataset state below.
        QVERIFY(setCell(list, "IS_FINAL", Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(script.texts(), QStringList{FinalQuestion});
        QCOMPARE(scalar("SELECT IS_FINAL FROM LIST_SPR_STOCK_DOC_STATE WHERE ID_STOCK_DOC_STATE = 1").toInt(), 0);
        QCOMPARE(list->ADOQuery_SELECT->fieldByName("IS_FINAL").asInteger(), 0);
        // Browse means the refused tick left no open edit behind that a later move to another row
        // would post.
        QCOMPARE(list->ADOQuery_SELECT->state(), ado::DataSetState::Browse);
        // clearing the only final state: saved at once, then the warning
        script.said.clear();
        QVERIFY(list->ADOQuery_SELECT->locate("ID_STOCK_DOC_STATE", 2));
        QVERIFY(setCell(list, "IS_FINAL", Qt::Unchecked, Qt::CheckStateRole));
        // The list holds the warning alone, which also proves that clearing the tick asks nothing.
        QCOMPARE(script.texts(), QStringList{NoFinalState});
        QCOMPARE(scalar("SELECT IS_FINAL FROM LIST_SPR_STOCK_DOC_STATE WHERE ID_STOCK_DOC_STATE = 2").toInt(), 0);
        // every later post warns again: a rename, a new row
        script.said.clear();
        QVERIFY(setCell(list, "NAME", QStringLiteral("Проведён")));
        // Adding posts its "..." row by itself, so together with the rename there are two posts
        // and two warnings.
        list->AddClick();
        QCOMPARE(script.texts(), (QStringList{NoFinalState, NoFinalState}));
        // ticking, "yes": stored, no warning any more
        script.said.clear();
        script.answers = {true};
        // The add moved the current record to the new row, so state 4 has to be located again
        // before it is ticked.
        QVERIFY(list->ADOQuery_SELECT->locate("ID_STOCK_DOC_STATE", 4));
        QVERIFY(setCell(list, "IS_FINAL", Qt::Checked, Qt::CheckStateRole));
        // Once state 4 is stored as final the condition for the warning is gone, so this post
        // brings the question and nothing more.
        QCOMPARE(script.texts(), QStringList{FinalQuestion});
        QCOMPARE(scalar("SELECT IS_FINAL FROM LIST_SPR_STOCK_DOC_STATE WHERE ID_STOCK_DOC_STATE = 4").toInt(), 1);
    }

    // A blank name is refused with a message; the row stays in edit and the window open.
    void blankName_data() { names_data(); }
    void blankName()
    {
        QFETCH(QString, cls);
        auto w = shown(cls);
        TStockNameList* list = listOf(*w);
        list->ADOQuery_SELECT->edit();
        // Two spaces rather than an empty text: the check must treat a name of blanks as not
        // filled in.
        list->ADOQuery_SELECT->fieldByName("NAME").setValue(QStringLiteral("  "));
        QVERIFY(!list->SaveClick());
        QCOMPARE(list->ADOQuery_SELECT->state(), ado::DataSetState::Edit);
        // Closing is refused too while the blank name is in edit, so the window remains visible.
        list->close();
        QVERIFY(list->isVisible());
        // Both the save and the close may speak, so the test looks for the message anywhere in the
        // joined texts and does not fix their number.
        QVERIFY(script.texts().join('|').contains("Не заполнено наименование."));
    }

    // Each button gives exactly its kind with result 1; the close box gives 2 and 0.
    void kindDialog_data()
    {
        QTest::addColumn<int>("button");   // -1: the close box
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("entity");
        // The kind is the button's index plus one: button 0 gives 1, button 4 gives 5. The close
        // box gives result 2, which is not Qt's Rejected, that being 0.
        QTest::newRow("Приход") << 0 << 1 << 1;
        QTest::newRow("Расход") << 1 << 1 << 2;
        QTest::newRow("Перемещение") << 2 << 1 << 3;
        QTest::newRow("Ввод остатков") << 3 << 1 << 4;
        QTest::newRow("Резервирование") << 4 << 1 << 5;
        QTest::newRow("close box") << -1 << 2 << 0;
    }
    void kindDialog()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        QFETCH(int, entity);
        TModalWindow w(QStringLiteral("Tfrm_SetStockDocEntity"), false);
        auto* dialog = qobject_cast<Tfrm_SetStockDocEntity*>(w.Window());
        // A QPointer turns null if the widget is destroyed, so the comparison after the dialog has
        // closed never uses a dangling pointer.
        QPointer<QWidget> focused;
        // Queued before ShowModal, which blocks until the dialog closes. With the dialog as the
        // context object the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [&] {
            // The focus is read inside the modal loop, before the click, because the click closes
            // the dialog and could change it.
            focused = dialog->focusWidget();
            if (button < 0)
                dialog->close();
            else
                dialog->KindButtons()[button]->click();
        });
        QCOMPARE(w.ShowModal(), result);
        QCOMPARE(w.Get("Entity").toInt(), entity);
        // The first kind must hold the focus when the dialog opens.
        QCOMPARE(focused.data(), static_cast<QWidget*>(dialog->KindButtons()[0]));
        QVERIFY(dialog->windowTitle().isEmpty());
    }

    // A new stock document: the kind chosen in the real dialog reaches the card as its
    // Entity; the close box opens no card.
    void newStockDocKind_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("entity");   // 0: no card
        QTest::newRow("Резервирование") << 4 << 5;
        QTest::newRow("Расход") << 1 << 2;
        QTest::newRow("close box") << -1 << 0;
    }
    void newStockDocKind()
    {
        QFETCH(int, button);
        QFETCH(int, entity);
        // Earlier records are dropped so that the count below concerns this call alone.
        testwin::records().clear();
        testwin::watch(QStringLiteral("Tfrm_StockDocCard"));
        exec("INSERT INTO LIST_STOCK_DOC (ID_STOCK) VALUES (1)");
        ado::Query docs(DataModule1->ADOConnection1);
        docs.setSql(QStringLiteral("SELECT * FROM LIST_STOCK_DOC"));
        docs.open();
        // Must come before OpenStockDocCard, which does not return until the kind dialog has been
        // answered.
        answerKindDialog(button);
        DataModule1->OpenStockDocCard(&docs, 0, false, false, 2, true, 0);
        const QList<Record> cards = testwin::recordsOf(QStringLiteral("Tfrm_StockDocCard"));
        // One card is expected when a kind was chosen and none after the close box, where entity
        // is 0.
        QCOMPARE(cards.size(), entity ? 1 : 0);
        if (entity)
            QCOMPARE(cards[0].fields.value("Entity").toInt(), entity);
        InstallWindowHook<Tfrm_SetStockDocEntity>(QStringLiteral("Tfrm_SetStockDocEntity"));
    }


    // A new type: the kind first (none: no row); "...", switched on, of that kind.
    void typeAdd_data()
    {
        QTest::addColumn<int>("button");   // -1: the close box
        QTest::newRow("Резервирование") << 4;
        QTest::newRow("Приход") << 0;
        QTest::newRow("kind cancelled") << -1;
    }
    void typeAdd()
    {
        QFETCH(int, button);
        TModalWindow w(QStringLiteral("Tfrm_SelectStockDocType"), false);
        auto* types = qobject_cast<Tfrm_SelectStockDocType*>(w.Window());
        types->show();
        // PickMode is not set here, so there is nothing to choose for.
        QVERIFY(!types->ChoiceButton->isEnabled());
        answerKindDialog(button);
        // The click returns only after the queued answer has closed the kind dialog, so the table
        // can be read right away.
        types->dxBarButton1->click();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_STOCK_DOC_TYPE").toInt(), button < 0 ? 2 : 3);
        // Ids above 2 leave out the two rows from init, so one row is found. Button 4 must give
        // "...|1|5". In SQL joining with NULL gives NULL, so a column left unset would fail the
        // comparison as well.
        if (button >= 0)
            QCOMPARE(scalar("SELECT NAME || '|' || IS_ENABLED || '|' || ID_STOCK_DOC_ENTITY FROM LIST_SPR_STOCK_DOC_TYPE "
                            "WHERE ID_STOCK_DOC_TYPE > 2").toString(),
                     QStringLiteral("...|1|%1").arg(button + 1));
        QVERIFY(script.said.empty());
    }

    // Switching a type off asks ("no": stays on, nothing stored); switching on posts at
    // once; the key's clear button stores NULL after its question.
    void typeSwitchAndKey()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectStockDocType"), false);
        auto* types = qobject_cast<Tfrm_SelectStockDocType*>(w.Window());
        types->show();
        const QString question = QStringLiteral("Снятие значка [Активировать] означает, что данный тип документа не "
                                                "будет фигурировать в действиях связанных с выбором типа и шаблона "
                                                "документов.");
        QVERIFY(types->ADOQuery_SELECT->locate("ID_STOCK_DOC_TYPE", 1));
        grid::TableView* v = types->cxGrid1DBTableView1;
        // Does what setCell does, for a window that is not handled as a TStockNameList here. The
        // row is looked up at each call, as the focused record may have moved after a post.
        auto setCheck = [&](bool on) {
            QAbstractItemModel* m = v->viewModel();
            const int row = v->rowOfRecord(v->focusedRecord());
            return m->setData(m->index(row, v->columnByFieldName("IS_ENABLED")->index()),
                              on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        };
        script.answers = {false};
        setCheck(false);
        QCOMPARE(script.texts(), QStringList{question});
        // A refused switch has to leave three things alone: the field on screen, the dataset state
        // and the stored value.
        QCOMPARE(types->ADOQuery_SELECT->fieldByName("IS_ENABLED").asInteger(), 1);
        QCOMPARE(types->ADOQuery_SELECT->state(), ado::DataSetState::Browse);
        QCOMPARE(scalar("SELECT IS_ENABLED FROM LIST_SPR_STOCK_DOC_TYPE WHERE ID_STOCK_DOC_TYPE = 1").toInt(), 1);
        script.said.clear();
        script.answers = {true};
        setCheck(false);
        QCOMPARE(scalar("SELECT IS_ENABLED FROM LIST_SPR_STOCK_DOC_TYPE WHERE ID_STOCK_DOC_TYPE = 1").toInt(), 0);
        // on again: no question
        script.said.clear();
        setCheck(true);
        // Only switching off has a consequence to confirm, so the way back to 1 must be silent.
        QVERIFY(script.said.empty());
        QCOMPARE(scalar("SELECT IS_ENABLED FROM LIST_SPR_STOCK_DOC_TYPE WHERE ID_STOCK_DOC_TYPE = 1").toInt(), 1);
        // the key cleared: "no" keeps it, "yes" stores NULL (not an empty text)
        script.answers = {false};
        types->KeyReportButtonClick();
        QCOMPARE(scalar("SELECT KEY_REPORT FROM LIST_SPR_STOCK_DOC_TYPE WHERE ID_STOCK_DOC_TYPE = 1").toString(),
                 QStringLiteral("IN_KEY"));
        script.answers = {true};
        types->KeyReportButtonClick();
        // Asked as IS NULL in SQL because toString turns NULL into an empty text, and the two
        // could not be told apart here.
        QVERIFY(scalar("SELECT KEY_REPORT IS NULL FROM LIST_SPR_STOCK_DOC_TYPE WHERE ID_STOCK_DOC_TYPE = 1").toBool());
        // The messages are not cleared between the two calls, so both questions, the refused and
        // the accepted one, are expected.
        QCOMPARE(script.texts(TMessageScript::Question), (QStringList{"Очистить ?", "Очистить ?"}));
    }

    // Without USE_SPR the types can be browsed only; a type documents use is kept with
    // its message; the current type's template is looked for through the print window.
    void typeGateDeleteTemplate()
    {
        // Type 1 is now in use and type 2 is not, which gives one refused and one successful
        // deletion below.
        exec("INSERT INTO LIST_STOCK_DOC (ID_STOCK_DOC_TYPE) VALUES (1)");
        // The pass without the right comes first and only looks at the controls, so the second
        // pass still finds both types in the table.
        for (bool useSpr : {false, true}) {
            DataModule1->GeneralRights.UseSpr = useSpr;
            TModalWindow w(QStringLiteral("Tfrm_SelectStockDocType"), false);
            auto* types = qobject_cast<Tfrm_SelectStockDocType*>(w.Window());
            types->show();
            QCOMPARE(types->dxBarButton1->isEnabled(), useSpr);
            QCOMPARE(types->dxBarButton3->isEnabled(), useSpr);
            QCOMPARE(types->dxBarSubItemFastReport->isEnabled(), useSpr);
            QCOMPARE(types->cxGrid1DBTableView1->editing(), useSpr);
            if (!useSpr)
                continue;
            QVERIFY(types->ADOQuery_SELECT->locate("ID_STOCK_DOC_TYPE", 1));
            script.answers = {true};
            types->DeleteClick();
            // value returns an empty string past the end of the list, so a missing message fails
            // the comparison instead of reading out of range.
            QCOMPARE(script.texts().value(0), QStringLiteral("Вы действительно хотите удалить тип складского документа?"));
            // Only the beginning is compared, as the rest of the message goes on from there.
            QVERIFY(script.texts().value(1).startsWith("Запись не удалена: имеются активные связи "));
            QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_STOCK_DOC_TYPE").toInt(), 2);
            script.said.clear();
            QVERIFY(types->ADOQuery_SELECT->locate("ID_STOCK_DOC_TYPE", 2));
            script.answers = {true};
            types->DeleteClick();
            QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_STOCK_DOC_TYPE").toInt(), 1);
            script.said.clear();
            // Type 2 has been deleted, so type 1 is the one row left and its template is the one
            // looked for.
            types->dxBarButtonShowTemplate->trigger();
            // the type names a machine-wide value, and this machine has no such settings
            QCOMPARE(script.texts(), QStringList{"Не могу получить доступ к ветке в настройках "
                                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "});
        }
    }

    // The path column's button: the chosen template left in edit and stored by
    // "Сохранить"; "Создать" opens the designer on an empty template; a cancelled
    // "Открыть из файла" does nothing.
    void typeTemplates()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectStockDocType"), false);
        auto* types = qobject_cast<Tfrm_SelectStockDocType*>(w.Window());
        types->show();
        QVERIFY(types->ADOQuery_SELECT->locate("ID_STOCK_DOC_TYPE", 2));
        // The reply to the coming file choice. Type 2 starts without a path, so whatever appears
        // in the field comes from here.
        script.files = {QStringLiteral("/tmp/out.tdr")};
        types->DirReportButtonClick();
        QCOMPARE(types->ADOQuery_SELECT->state(), ado::DataSetState::Edit);
        QVERIFY(types->BarButton_save->isEnabled());
        // Read before SaveClick: the path is in the edited record while the table still holds
        // NULL, so choosing a template alone stores nothing.
        QVERIFY(scalar("SELECT DIR_REPORT IS NULL FROM LIST_SPR_STOCK_DOC_TYPE WHERE ID_STOCK_DOC_TYPE = 2").toBool());
        QVERIFY(types->SaveClick());
        QCOMPARE(scalar("SELECT DIR_REPORT FROM LIST_SPR_STOCK_DOC_TYPE WHERE ID_STOCK_DOC_TYPE = 2").toString(),
                 QStringLiteral("/tmp/out.tdr"));
        // "Открыть из файла" cancelled
        script.files = {};
        types->dxBarButtonOpenTemplate->trigger();
        // "Создать": the designer opens (closed here at once), nothing is said
        bool designed = false;
        // Queued before the trigger, because the designer is modal and blocks it. It is reached as
        // the active modal window, so its class need not be known; if none opens, designed stays
        // false and the test fails.
        QTimer::singleShot(0, [&designed] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                designed = true;
                modal->close();
            }
        });
        types->dxBarButtonNewTemplate->trigger();
        QVERIFY(designed);
        // The messages were not cleared in this test, so this covers all the steps above:
        // choosing, saving, the cancelled opening and the designer.
        QVERIFY(script.said.empty());
    }

    // Every window as the user sees it.
    void grabs()
    {
        // PickMode is set for each class, so the lists are pictured with choosing available.
        for (const char* cls : {"Tfrm_SelectStock", "Tfrm_SelectGoodType", "Tfrm_SelectStockDocState",
                                "Tfrm_SetStockDocEntity", "Tfrm_SelectStockDocType"}) {
            TModalWindow w(QString::fromLatin1(cls), false);
            w.Set("PickMode", true);
            w.Window()->show();
            // show returns before the window system has put the window on screen, so the picture
            // is taken only after it is exposed.
            QVERIFY(QTest::qWaitForWindowExposed(w.Window()));
            testenv::grabTo(w.Window(), QString::fromLatin1(cls) + ".png");
        }
    }
};

// Makes the QApplication that the widgets need and runs the private slots as tests. The class with
// Q_OBJECT is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestStockLists)
#include "tst_stocklists.moc"
