// The finance and stock documents pages on PostgreSQL: which payments a period and a
// filter list, the signed amounts, the expense colour, the commands on the row's
// counterparty, the add block; the stock documents not closed, the final-state
// warning, the goods lines' amounts, the discount list and a line stored by Enter.
#include "FinanceHooks.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewTaskHooks.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_ListDescauntTovar.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Shared by addUser and logInStill, so the account stored in the database and the login typed into
// the window cannot drift apart.
const QString Password = QStringLiteral("Пароль-1");

// Declares two handlers of the window public so that the tests can call them directly. The
// overrides only forward to the base, so what runs is the real window's code.
class PagesWindow : public testmain::RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    void Button_list_monyClick() override { Tfrm_MainWindow::Button_list_monyClick(); }
    void BarLargeButton_ADD_FINANSClick() override { Tfrm_MainWindow::BarLargeButton_ADD_FINANSClick(); }
};

// Collects the key of every listed row, whichever row is current. Duplicates are kept, so a row
// that a join lists twice makes the comparison fail.
QList<int> idsOf(ado::DataSet* list, const char* key)
{
    QList<int> out;
    for (int r = 0; r < list->recordCount(); ++r)
        out << list->value(r, list->fieldIndex(QLatin1String(key))).toInt();
    // Sorted so that the expected lists can be written in ascending order and do not depend on the
    // order in which the page shows its rows.
    std::sort(out.begin(), out.end());
    return out;
}

// Compared as a whole with the message said, so the doubled spaces inside it are part of the
// expected text and must stay.
const QString NoFinalState = QStringLiteral(
    "ВНИМАНИЕ в справочнике [Статусы складских документов] не отмечен статус,  являющийся показателем выполнения "
    "[Складского документа]. Для исключения не корректного определения статусов, укажите в Вашем справочнике "
    "[Статусы складских документов] какой именно статус является показателем выполнения. Закладка  "
    "[Справочники][Склад][Статусы складских документов].");
} // namespace

class TestFinanceStock : public QObject {
    Q_OBJECT
    TMessageScript script;
    PagesWindow* mw = nullptr;
    ado::ConnectionSettings db;

    // Writes past the window's own queries, so a list shows the change only after it has been run
    // again.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    ado::Query* payments() const { return mw->ADOQuery_LIST_MONY; }
    // Runs the payments list for 1 to 10 March 2026. The filter and both dates are set before the
    // handler is called, because it builds the list from them.
    void listPayments(int filter)
    {
        mw->PaymentListFilter = filter;
        mw->ui->DateEdit_mony1->setDate(QDate(2026, 3, 1));
        mw->ui->DateEdit_mony2->setDate(QDate(2026, 3, 10));
        mw->Button_list_monyClick();
    }
    // Runs the stock documents list for the whole of March 2026, which takes in all three fixture
    // documents, dated 2 to 4 March.
    void listStock()
    {
        mw->ui->DateEditStockDoc1->setDate(QDate(2026, 3, 1));
        mw->ui->DateEditStockDoc2->setDate(QDate(2026, 3, 31));
        mw->ButtonShowStockDocsClick();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The main window stays hidden in most tests, so a dialog may be the last visible window;
        // without this, closing it would make Qt ask the application to quit in the middle of the
        // run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // Company 0 is a stored row, so payment 5 points to an existing company, yet the page's
        // commands have to treat it as no counterparty.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Клиент', 10), (0, 'Нет', 10)");
        // 1 income, 2 expense completed, 3 income on the last day at 23:00, 4 after the period,
        // 5 a payment of no counterparty
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER, ID_NAPR, ID_SUB_PRIZNAK_MANY, SUM_RUB, "
             "SUM_VALUTA, DATE_MANY) VALUES "
             "(1, 1, 10, 1, 2, 100.50, 1.5, '2026-03-02 10:00'),"
             "(2, 1, 10, 2, 1, 40.25, 0.5, '2026-03-05 12:00'),"
             "(3, 1, 10, 1, 1, 7, NULL, '2026-03-10 23:00'),"
             "(4, 1, 10, 2, 1, 9, NULL, '2026-03-11 00:00:01'),"
             "(5, 0, 10, 1, 2, 1, NULL, '2026-03-03 09:00')");
        // No state starts as final; the tests that need a final one mark it themselves.
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES "
             "(1, 'Черновик', 0), (2, 'Проведен', 0), (3, 'Закрыт', 0)");
        // One document in each state, so the ids listed tell directly which states were let
        // through.
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER, ID_STOCK_DOC_STATE, DATE_DOC) VALUES "
             "(601, 1, 10, 1, '2026-03-02'), (602, 1, 10, 2, '2026-03-03'), (603, 1, 10, 3, '2026-03-04')");
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, ID_COMPANY, PRIM_TOVAR, QNT, "
             "PRICE1_NOT_D, DISCOUNT) VALUES "
             "(701, 601, 1, 'Гвозди', 3, 100.00, 15), (702, 601, 1, 'Шурупы', 3, 100.00, 10),"
             "(703, 601, 1, 'Болты', 2, 50.00, 0), (704, 602, 1, 'Гайки', 7, 123456789.99, 33),"
             "(705, 602, 1, 'Шайбы', NULL, 10.00, 5)");
        // The user and the group rights have to be stored by now, since the login that follows is
        // made with them.
        mw = testmain::newWindows<PagesWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
    }
    // The window goes before the data module, the reverse of the order in which they were made.
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    // Qt Test calls this before each data row as well as each test, so the messages and window
    // records counted in a test are its own.
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
    }

    // --- finance ---

    void paymentFilters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<int>>("listed");
        // Payment 3, at 23:00 on the last day, belongs to the period, while payment 4, at 00:00:01
        // on the next day, does not. An upper bound taken as midnight at the start of 10 March
        // would lose payment 3.
        QTest::newRow("0 all, 23:00 on the last day") << 0 << QList<int>{1, 2, 3, 5};
        QTest::newRow("1 incomes") << 1 << QList<int>{1, 3, 5};
        // Payment 4 is an expense too, but lies after the period.
        QTest::newRow("2 expenses") << 2 << QList<int>{2};
        // Completed cuts across direction: payments 2 and 3 have ID_SUB_PRIZNAK_MANY 1, one being
        // an expense and the other an income. Payments 1 and 5 have 2 and drop out.
        QTest::newRow("3 completed") << 3 << QList<int>{2, 3};
    }
    void paymentFilters()
    {
        QFETCH(int, filter);
        QFETCH(QList<int>, listed);
        listPayments(filter);
        QCOMPARE(idsOf(payments(), "ID_MANY"), listed);
        QVERIFY(script.said.empty());
    }

    // Amounts signed by direction; an expense's direction cell is light red unless
    // focused, an income's is not.
    void signedAmountsAndExpenseColour()
    {
        listPayments(0);
        grid::TableView* view = mw->GridDBBandedTableViewMONY;
        grid::Column* direction = view->columnByName(QStringLiteral("GridDBBandedTableViewMONYNAPR_MONY"));
        // Calls the view's draw handler directly, so nothing has to be painted. It makes the
        // payment current, passes its record number and returns the background the handler left;
        // an invalid QColor() means the handler set none.
        auto draw = [&](int payment, bool focused, grid::Column* column) {
            payments()->locate(QStringLiteral("ID_MANY"), payment);
            grid::TableView::CellDraw cell;
            cell.record = payments()->recNo();
            cell.focused = focused;
            cell.column = column;
            view->OnCustomDrawCell(view, cell);
            return cell.background;
        };
        // Payment 2 is stored as 40.25 with direction 2, so its result is -40.2500; payment 1,
        // with direction 1, keeps its 1.5 positive. Comparing text checks the four decimals as
        // well as the value.
        QVERIFY(payments()->locate(QStringLiteral("ID_MANY"), 2));
        QCOMPARE(ado::Decimal::fromVariant(payments()->fieldByName(QStringLiteral("SUMM_RESULT_RUB")).value()).toString(),
                 QStringLiteral("-40.2500"));
        QVERIFY(payments()->locate(QStringLiteral("ID_MANY"), 1));
        QCOMPARE(ado::Decimal::fromVariant(payments()->fieldByName(QStringLiteral("SUMM_RESULT_VALUTA")).value()).toString(),
                 QStringLiteral("1.5000"));
        QCOMPARE(draw(2, false, direction), QColor(255, 210, 210));
        QCOMPARE(draw(2, true, direction), QColor());
        QCOMPARE(draw(1, false, direction), QColor());
        // Another column of the same expense row stays uncoloured: the colour belongs to the
        // direction cell and not to the whole row.
        QCOMPARE(draw(2, false, view->columnByName(QStringLiteral("GridDBBandedTableViewMONYCOMPANY_NAME"))), QColor());
    }

    // "Выписать документ" refuses a row with no counterparty and opens no card; "Задача"
    // says so and still opens the task dialog, with no counterparty preset.
    void commandsOnRowWithoutCounterparty()
    {
        listPayments(0);
        QVERIFY(payments()->locate(QStringLiteral("ID_MANY"), 5));
        mw->dxBarButtonMonyDocument->trigger();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Список [финансовых движений] не заполнен, не удалось определить контрагента")});
        QVERIFY(testwin::records().isEmpty());
        // Cleared so that the next check sees only what the task command says.
        script.said.clear();
        // the real task dialog, read while it is up and closed unused
        tasks::InstallNewTaskWindows();
        testwin::answerTaskTypePicker();
        QList<int> presetCompanies;
        // Set before the command is triggered, because the callback reads the dialog while it is
        // up. A QVERIFY that fails in here returns from the callback only and the test goes on.
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [&](QDialog* w) {
            auto* dialog = qobject_cast<Tfrm_InsertContact*>(w);
            QVERIFY(dialog);
            presetCompanies << dialog->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).value().toInt();
        });
        mw->dxBarButtonMonyTask->trigger();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Список [финансовых движений] не заполнен, не удалось определить контрагента "
                                            "в задаче, укажите позицию либо выберите контрагента вручную.")});
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_InsertContact")).size(), 1);
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_InsertContact")).value(0).shown);
        // on a row with a counterparty the task dialog opens without a word
        script.said.clear();
        QVERIFY(payments()->locate(QStringLiteral("ID_MANY"), 1));
        mw->dxBarButtonMonyTask->trigger();
        QVERIFY(script.said.empty());
        // Both openings are counted, as the records are cleared only between tests.
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_InsertContact")).size(), 2);
        // One entry for each opening: 0 for payment 5 and 1 for payment 1. An unset parameter
        // would also read as 0 through toInt().
        QCOMPARE(presetCompanies, (QList<int>{0, 1}));
    }

    // "Добавить" and Insert open the new-payment card over the list, not under the add block.
    void addPayment()
    {
        listPayments(0);
        DataModule1->ModuleRights[5].BlockAddButton = true;
        mw->ui->BarLargeButton_ADD_FINANS->trigger();
        mw->GridKeyDown(mw->PageOf(TPageId::Finance), Qt::Key_Insert);
        // Lifted before the check below, because a failing QVERIFY leaves the function at once and
        // the block would stay on in the shared data module for later tests.
        DataModule1->ModuleRights[5].BlockAddButton = false;
        QVERIFY(testwin::records().isEmpty());
        // the real new-payment card, its type chooser closed and itself closed unused
        finance::InstallFinanceWindows();
        testwin::watch(QStringLiteral("Tfrm_SetTipMony"));
        testwin::watch(QStringLiteral("Tfrm_InsertMany"));
        mw->GridKeyDown(mw->PageOf(TPageId::Finance), Qt::Key_Insert);
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_InsertMany")).value(0);
        QVERIFY(r.shown);
        QCOMPARE(r.fields.value(QStringLiteral("CallerKind")).toInt(), 1);
        // Compares pointers: the card has to be given the page's own payments query, not another
        // one with the same rows.
        QCOMPARE(r.fields.value(QStringLiteral("CallerQuery")).value<QObject*>(), static_cast<QObject*>(payments()));
    }

    // --- stock documents ---

    // "Незакрытые" leaves out the final states, whatever the period; with none marked
    // final every state counts as open and the warning is said on every run.
    void notClosed_data()
    {
        // The final states are given as text that goes straight into an SQL IN list; an empty text
        // means that none is marked.
        QTest::addColumn<QString>("finalStates");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("none final") << "" << QList<int>{601, 602, 603};
        QTest::newRow("one final") << "3" << QList<int>{601, 602};
        QTest::newRow("two final") << "2,3" << QList<int>{601};
    }
    void notClosed()
    {
        QFETCH(QString, finalStates);
        QFETCH(QList<int>, listed);
        // Clears the marks first, since a data row that failed earlier may have left without
        // reaching the reset at the end.
        exec("UPDATE LIST_SPR_STOCK_DOC_STATE SET IS_FINAL = 0");
        // Skipped for an empty list, because IN () is a syntax error in PostgreSQL.
        if (!finalStates.isEmpty())
            exec(QStringLiteral("UPDATE LIST_SPR_STOCK_DOC_STATE SET IS_FINAL = 1 WHERE ID_STOCK_DOC_STATE IN (%1)")
                     .arg(finalStates));
        mw->ButtonNotClosedStockDocs->click();
        QCOMPARE(idsOf(mw->ADOQueryStockDoc, "ID_LIST_STOCK_DOC"), listed);
        const QStringList warned = finalStates.isEmpty() ? QStringList{NoFinalState} : QStringList{};
        QCOMPARE(script.texts(TMessageScript::Info), warned);
        // the period's list warns as well, each run
        script.said.clear();
        listStock();
        listStock();
        // Two runs give two warnings when no state is final, and none otherwise.
        QCOMPARE(script.texts(TMessageScript::Info), finalStates.isEmpty() ? warned + warned : QStringList{});
        exec("UPDATE LIST_SPR_STOCK_DOC_STATE SET IS_FINAL = 0");
    }

    // The lines' amounts as the page's lines list works them out, as the stock document
    // card does: the price after the discount to kopecks, the sums from it to 0.0001.
    void lineAmounts_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("sum");
        // The price is 100 less 15 %, 85.00; the discount is 15.00 x 3 = 45.00 and the sum 85.00 x
        // 3 = 255.00.
        QTest::newRow("3 x 100 at 15 %") << 701 << "85.00" << "45.00" << "255.00";
        QTest::newRow("3 x 100 at 10 %") << 702 << "90.00" << "30.00" << "270.00";
        QTest::newRow("no discount") << 703 << "50.00" << "0.00" << "100.00";
        // Shows that rounding comes before multiplying: 123456789.99 x 0.67 = 82716049.2933,
        // rounded to 82716049.29, and x 7 gives 579012345.03. Multiplying the unrounded price
        // would end in .05. The discount is 40740740.70 x 7, and the two sums add up to the full
        // 864197529.93.
        QTest::newRow("7 x 123456789.99 at 33 %") << 704 << "82716049.29" << "285185184.90" << "579012345.03";
        // A missing quantity leaves all three amounts empty, even the price, which would otherwise
        // be 9.50.
        QTest::newRow("no quantity") << 705 << "" << "" << "";
    }
    void lineAmounts()
    {
        QFETCH(int, line);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, sum);
        exec("UPDATE LIST_SPR_STOCK_DOC_STATE SET IS_FINAL = 1 WHERE ID_STOCK_DOC_STATE = 3");
        listStock();
        ado::Query* lines = mw->ADOQueryStockDocTovar;
        QVERIFY(lines->active());
        // No document is chosen first, so the lines of both 601 and 602 have to be in this list
        // for every data row to be found.
        QVERIFY(lines->locate(QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"), line));
        // Turns a null into an empty string, so that a missing amount ("") stays distinct from a
        // zero one ("0.00").
        auto text = [lines](const char* field) {
            const QVariant v = lines->fieldByName(QLatin1String(field)).value();
            return v.isNull() ? QString() : ado::Decimal::fromVariant(v).toString(2);
        };
        QCOMPARE(text("ITOG_PRICE"), price);
        QCOMPARE(text("ITOG_DISCOUNT"), discount);
        QCOMPARE(text("SUMMA"), sum);
    }

    // The discount list writes percent and name into the line without storing it;
    // Enter in the line's editor stores that line.
    void discountThenEnter()
    {
        // With a final state marked the list gives no warning, which the check for silence at the
        // end relies on.
        exec("UPDATE LIST_SPR_STOCK_DOC_STATE SET IS_FINAL = 1 WHERE ID_STOCK_DOC_STATE = 3");
        listStock();
        QVERIFY(mw->ADOQueryStockDoc->locate(QStringLiteral("ID_LIST_STOCK_DOC"), 601));
        ado::Query* lines = mw->ADOQueryStockDocTovar;
        QVERIFY(lines->locate(QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"), 703));
        // the real discount list: "Оптовая" chosen with "Выбрать"
        exec("INSERT INTO LIST_DESCAUNT_TOVAR (DESCAUNT_TOVAR_NAME, DESCAUNT_TOVAR) VALUES ('Розничная', 5), "
             "('Оптовая', 20)");
        stock::InstallStockWindows();
        // Runs while the list is open, so it has to be set before the editor's button is pressed
        // below.
        testwin::watch(QStringLiteral("Tfrm_ListDescauntTovar"), [](QDialog* w) {
            auto* list = qobject_cast<Tfrm_ListDescauntTovar*>(w);
            QVERIFY(list);
            QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("DESCAUNT_TOVAR_NAME"), QStringLiteral("Оптовая")));
            list->ChoiceButton->click();
        });
        grid::TableView* view = mw->GridStockDocDBTableViewTovar;
        const grid::EditorProperties e =
            view->columnByName(QStringLiteral("GridStockDocDBTableViewTovarDISCOUNT_NAME"))->editor();
        QVERIFY(e.onButtonClick);
        e.onButtonClick(nullptr, 0);
        // Still in Edit: the choice has changed the line's fields but has not posted them.
        QCOMPARE(lines->state(), ado::DataSetState::Edit);
        // 50.00 less 20 % is 40.00, so the calculated price already follows the discount that is
        // not stored yet.
        QCOMPARE(ado::Decimal::fromVariant(lines->fieldByName(QStringLiteral("ITOG_PRICE")).value()).toString(),
                 QStringLiteral("40.00"));
        // Read from the database itself, which must still hold the old discount.
        QCOMPARE(scalar("SELECT DISCOUNT FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC_TOVAR = 703").toInt(), 0);
        // Sent from the first column rather than the discount column, so Enter has to store the
        // line from there too.
        view->OnEditKeyDown(view, view->columns().first(), Qt::Key_Return);
        QCOMPARE(lines->state(), ado::DataSetState::Browse);
        // Joins name and percent into one text, so a single comparison proves both were stored;
        // the cast to int drops the decimals from the percent.
        QCOMPARE(scalar("SELECT DISCOUNT_NAME || ' ' || DISCOUNT::int FROM LIST_STOCK_DOC_TOVAR "
                        "WHERE ID_LIST_STOCK_DOC_TOVAR = 703").toString(),
                 QStringLiteral("Оптовая 20"));
        QVERIFY(script.said.empty());
    }

    // the two pages as they look
    void looks()
    {
        // Nothing is compared with a stored picture here; the two images are saved for a person to
        // look at.
        mw->ui->suiPageControl1->setCurrentIndex(5);
        listPayments(0);
        mw->show();
        QTest::qWait(100);   // the columns fitted to the shown page
        testenv::grabTo(mw, QStringLiteral("finance_page.png"));
        // Marked so that listing the documents does not raise the warning about a missing final
        // state.
        exec("UPDATE LIST_SPR_STOCK_DOC_STATE SET IS_FINAL = 1 WHERE ID_STOCK_DOC_STATE = 3");
        mw->ui->suiPageControl1->setCurrentIndex(6);
        listStock();
        QVERIFY(mw->ADOQueryStockDoc->locate(QStringLiteral("ID_LIST_STOCK_DOC"), 601));
        mw->show();
        QTest::qWait(100);   // the columns fitted to the shown page
        testenv::grabTo(mw, QStringLiteral("stock_page.png"));
    }
};

// Supplies main() with the application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFinanceStock)
#include "tst_financestock.moc"
