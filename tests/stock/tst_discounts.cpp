// The discount types picker and the one-discount dialog over a real PostgreSQL,
// offscreen: the choice written into a goods line (never posted) and into editors, an
// empty list, the close box, the rights gate, bad percents and names; "Установить".
#include "CoreFixtures.h"
#include "DataModuleTestBase.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ListDescauntTovar.h"
#include "Tfrm_SetDiscount.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

// Opens the discount windows by name through TModalWindow, works their controls and checks what
// reached the goods line, the dialog's results or the tables. init() puts back one goods line and
// two discount types before each test and each data row, so no case depends on what another one
// wrote. ShowModal() blocks, so clicks meant for a modal picker are queued on a timer before it
// opens. Messages the windows would show are collected in script, where tests read them.
class TestDiscounts : public DataModuleTestBase {
    Q_OBJECT
    // the goods line as the stock documents page holds it
    std::unique_ptr<ado::Query> goodsLine()
    {
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(QStringLiteral("SELECT * FROM LIST_STOCK_DOC_TOVAR"));
        q->setUpdateTable(QStringLiteral("LIST_STOCK_DOC_TOVAR"));
        // The key field identifies the row that a later post would update.
        q->setKeyFields({QStringLiteral("ID_LIST_STOCK_DOC_TOVAR")});
        q->open();
        return q;
    }
    // the picker as the stock documents page opens it; `act` runs while it is shown
    void pickForLine(ado::Query* line, std::function<void(Tfrm_ListDescauntTovar*)> act)
    {
        TModalWindow discounts(QStringLiteral("Tfrm_ListDescauntTovar"), false);
        // The picker gets the dataset and the names of the two columns to fill, so the caller
        // decides where the choice goes.
        discounts.SetObject("FieldsDataSet", line);
        discounts.Set("PercentField", QStringLiteral("DISCOUNT"));
        discounts.Set("NameField", QStringLiteral("DISCOUNT_NAME"));
        // The line is put in edit here, by the caller; the tests then check that it is still in
        // edit after the picker closes.
        line->edit();
        auto* picker = qobject_cast<Tfrm_ListDescauntTovar*>(discounts.Window());
        // Must be queued before ShowModal(), which does not return until the window closes; the
        // zero timer fires once the modal loop runs. With the picker as context, the call is
        // dropped if the window is gone by then.
        QTimer::singleShot(0, picker, [picker, act] { act(picker); });
        // act has to close the picker, by a choice or otherwise, or this call never returns.
        discounts.ShowModal();
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(stock::InstallStockWindows); }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        exec("DELETE FROM LIST_STOCK_DOC_TOVAR; DELETE FROM LIST_DESCAUNT_TOVAR");
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, DISCOUNT, DISCOUNT_NAME) VALUES (1, 3, 'Старая')");
        // The tests choose without moving in the grid and expect "Оптовая", so the picker has to
        // open on that row.
        exec("INSERT INTO LIST_DESCAUNT_TOVAR (DESCAUNT_TOVAR_NAME, DESCAUNT_TOVAR) VALUES ('Оптовая', 12.5), "
             "('Постоянный клиент', 7)");
    }
    void cleanup() { endTest(); }

    // The chosen discount reaches the line in edit; nothing is posted; an empty list
    // writes "" and 0; the close box writes nothing.
    void pickIntoLine_data()
    {
        // "how" names the way the picker is left; name and percent are what the line should hold
        // afterwards, with 3 and "Старая" meaning untouched.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("percent");
        QTest::newRow("Выбрать") << "choose" << false << "Оптовая" << "12.5";
        QTest::newRow("Enter") << "enter" << false << "Оптовая" << "12.5";
        QTest::newRow("empty list") << "choose" << true << "" << "0";
        QTest::newRow("close box") << "close" << false << "Старая" << "3";
    }
    void pickIntoLine()
    {
        QFETCH(QString, how);
        QFETCH(bool, empty);
        QFETCH(QString, name);
        QFETCH(QString, percent);
        if (empty)
            exec("DELETE FROM LIST_DESCAUNT_TOVAR");
        auto line = goodsLine();
        pickForLine(line.get(), [how](Tfrm_ListDescauntTovar* picker) {
            if (how == QLatin1String("choose"))
                picker->ChoiceButton->click();
            else if (how == QLatin1String("enter"))
                QTest::keyClick(picker->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
            else
                picker->close();
        });
        QCOMPARE(line->state(), ado::DataSetState::Edit);
        QCOMPARE(line->fieldByName("DISCOUNT_NAME").asString(), name);
        QCOMPARE(ado::Decimal::fromVariant(line->fieldByName("DISCOUNT").value()).toShortString(), percent);
        // the line is the caller's to post
        QCOMPARE(scalar("SELECT DISCOUNT_NAME FROM LIST_STOCK_DOC_TOVAR").toString(), QStringLiteral("Старая"));
        // None of the ways out, the empty list included, may bring up a message.
        QVERIFY(script.said.empty());
    }

    // Changing the list needs USE_SPR; picking does not.
    void gate()
    {
        for (bool useSpr : {true, false}) {
            // Set before the picker is created, so the window sees the right from the start.
            DataModule1->GeneralRights.UseSpr = useSpr;
            auto line = goodsLine();
            // Starts false, so the test also fails if the action never ran. The result is carried
            // out of the lambda because a failing QVERIFY inside would return before the click and
            // leave the picker open.
            bool checked = false;
            pickForLine(line.get(), [&](Tfrm_ListDescauntTovar* picker) {
                checked = picker->dxBarButton1->isEnabled() == useSpr && picker->dxBarButton3->isEnabled() == useSpr
                          && picker->cxGrid1DBTableView1->editing() == useSpr;
                picker->ChoiceButton->click();
            });
            QVERIFY(checked);
            QCOMPARE(line->fieldByName("DISCOUNT_NAME").asString(), QStringLiteral("Оптовая"));
        }
    }

    // A percent outside 0..100 or no number, a blank name: said, the row stays in edit.
    void badInput_data()
    {
        // Each row spoils one value and keeps the other valid, so the message can only be about
        // the spoiled one.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("said");
        QTest::newRow("above 100") << "Оптовая" << "101" << "Процент скидки - число от 0 до 100.";
        QTest::newRow("negative") << "Оптовая" << "-1" << "Процент скидки - число от 0 до 100.";
        QTest::newRow("blank name") << "  " << "5" << "Не заполнено наименование скидки.";
    }
    void badInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, percent);
        QFETCH(QString, said);
        TModalWindow w(QStringLiteral("Tfrm_ListDescauntTovar"), false);
        auto* list = qobject_cast<Tfrm_ListDescauntTovar*>(w.Window());
        // Shown without a modal loop, so the test keeps control and can call SaveClick() itself.
        list->show();
        list->ADOQuery_SELECT->edit();
        list->ADOQuery_SELECT->fieldByName("DESCAUNT_TOVAR_NAME").setValue(name);
        list->ADOQuery_SELECT->fieldByName("DESCAUNT_TOVAR").setValue(percent.toDouble());
        QVERIFY(!list->SaveClick());
        QVERIFY(script.texts().join('|').contains(said));
        QCOMPARE(list->ADOQuery_SELECT->state(), ado::DataSetState::Edit);
        // close() is expected to be turned down while the bad row is in edit, so the window must
        // still be visible.
        list->close();
        QVERIFY(list->isVisible());
        // One query covers the three rows: 101, -1 and a name of spaces would each be counted,
        // while the seeded 12.5 and 7 are not.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_DESCAUNT_TOVAR WHERE DESCAUNT_TOVAR > 100 OR DESCAUNT_TOVAR < 0 "
                        "OR btrim(DESCAUNT_TOVAR_NAME) = ''").toInt(), 0);
        // Drops the bad edit, which would otherwise keep the window from closing.
        list->ADOQuery_SELECT->cancel();
    }

    // "Установить": the name picked, the percent typed (empty: 0), result 1; a percent
    // that is no number from 0 to 100 is said and the dialog stays.
    void setDiscount_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("typed");   // typed over the picked percent ("-": none typed)
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("percent"); // empty: refused
        QTest::newRow("nothing") << false << "-" << "" << "0";
        QTest::newRow("empty percent") << false << "" << "" << "0";
        QTest::newRow("picked") << true << "-" << "Оптовая" << "12.5";
        // Typed with a decimal comma over the picked 12.5, it comes back as the number 15.25.
        QTest::newRow("picked, changed") << true << "15,25" << "Оптовая" << "15.25";
        QTest::newRow("over 100") << false << "150" << "" << "";
    }
    void setDiscount()
    {
        QFETCH(bool, pick);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, percent);
        TModalWindow w(QStringLiteral("Tfrm_SetDiscount"), true);
        auto* dialog = qobject_cast<Tfrm_SetDiscount*>(w.Window());
        // The global pointer has to refer to the dialog just created.
        QCOMPARE(static_cast<QDialog*>(frm_SetDiscount), w.Window());
        if (pick) {
            // The picker does not exist yet, so the queued call has no window to hold on to and
            // looks for a visible one among the top-level widgets. It is queued first because
            // clickButton(0) opens the picker.
            QTimer::singleShot(0, [] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<Tfrm_ListDescauntTovar*>(top); p && p->isVisible())
                        p->ChoiceButton->click();
            });
            dialog->cxButtonEditDiscountName->clickButton(0);
        }
        // Comes after the pick, which fills in a percent of its own and would overwrite the typed
        // one.
        if (typed != QLatin1String("-"))
            dialog->findChild<QLineEdit*>("cxCurrencyEditPercent")->setText(typed);
        dialog->show();
        const bool ok = dialog->cxButtonSetDiscountClick();
        QCOMPARE(ok, !percent.isEmpty());
        if (!ok) {
            QVERIFY(dialog->isVisible());
            // Compares the whole list, so exactly one message is allowed.
            QCOMPARE(script.texts(), QStringList{"Процент скидки - число от 0 до 100."});
            return;
        }
        QCOMPARE(dialog->result(), 1);
        // The results are read from the window wrapper by name, the way a caller gets them.
        QCOMPARE(w.Get("DiscountName").toString(), name);
        QCOMPARE(w.Get("DiscountPercent").value<ado::Decimal>().toShortString(), percent);
    }

    // Saves pictures of both windows and compares nothing; it fails only if a window is not
    // exposed. Waiting for that ensures there is something drawn to grab.
    void grabs()
    {
        TModalWindow list(QStringLiteral("Tfrm_ListDescauntTovar"), false);
        list.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.Window()));
        testenv::grabTo(list.Window(), "Tfrm_ListDescauntTovar.png");
        TModalWindow set(QStringLiteral("Tfrm_SetDiscount"), false);
        auto* dialog = qobject_cast<Tfrm_SetDiscount*>(set.Window());
        dialog->cxButtonEditDiscountName->setText(QStringLiteral("Оптовая"));
        dialog->findChild<QLineEdit*>("cxCurrencyEditPercent")->setText(QStringLiteral("12,50"));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        testenv::grabTo(dialog, "Tfrm_SetDiscount.png");
    }
};

QTEST_MAIN(TestDiscounts)
#include "tst_discounts.moc"
