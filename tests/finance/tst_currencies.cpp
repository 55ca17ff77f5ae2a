// The currencies in use, the classifier and the word forms over a real PostgreSQL,
// offscreen: priorities kept 1..n by the window's commands, activation and its question,
// the reference-list right, the literal search, the codes' masks, and grabs.
#include "FinanceTestBase.h"
#include "CoreFixtures.h"
#include "FinanceHooks.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ActiveCurrency.h"
#include "Tfrm_CurrencySettings.h"
#include "Tfrm_ListCurrency.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ActiveCurrency.h"
#include "ui_Tfrm_CurrencySettings.h"
#include <QAbstractButton>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QtTest>

// Drives the active-currency list, the classifier and the word-form editor through their buttons,
// keys and handlers, then checks the outcome in the widgets and straight in LIST_CURRENCY. The
// database is opened once for the whole run, so init puts the table back before each data row: 1,
// 2 and 3 in use with priority equal to id, 4 and 5 out of use with priority 0. A test queues its
// replies in script.answers before the command that asks, and reads what was said from script
// afterwards. Most outcomes are compared as the one-line text that order() builds.
class TestCurrencies : public FinanceTestBase {
    Q_OBJECT

    // the active currencies' ids in priority order, with their priorities
    QString order()
    {
        // Gives one id:priority pair per active currency, so ids 3, 1, 2 at priorities 1, 2, 3
        // read "3:1 1:2 2:3". A gap or a repeat shows in the numbers after the colons. With no
        // active row string_agg returns NULL, which becomes an empty string.
        return scalar("SELECT string_agg(CURRENCYID || ':' || CURRENCYPriority, ' ' ORDER BY CURRENCYPriority) "
                      "FROM LIST_CURRENCY WHERE CURRENCYIsActive = 'True'").toString();
    }
    void focus(Tfrm_ActiveCurrency* w, int id)
    {
        // The query is positioned first because recNo reads its current record, and that number is
        // what the view is given. A failed check returns from this helper only; the caller goes on
        // with the test already marked as failed.
        QVERIFY(w->ADOQuery_ACTIVE_CURRENCY->locate("CURRENCYID", id));
        w->viewCurrency->setFocusedRecord(w->ADOQuery_ACTIVE_CURRENCY->recNo());
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        // Rates go first, since a currency that has rates cannot be deleted. Rows above 3 go next
        // so that the inserts of 4 and 5 meet no existing key. The percent sign in the name of 5
        // is there for literalSearch.
        exec("DELETE FROM LIST_EXCHANGE_RATES; DELETE FROM LIST_CURRENCY WHERE CURRENCYID > 3; "
             "UPDATE LIST_CURRENCY SET CURRENCYIsActive = 'True', CURRENCYPriority = CURRENCYID; "
             "INSERT INTO LIST_CURRENCY (CURRENCYID, CURRENCYCode, CURRENCYCodeName, CURRENCYNomSg, CURRENCYIsActive, "
             "CURRENCYPriority) VALUES (4, 392, 'JPY', 'Японская иена', 'False', 0), "
             "(5, 156, 'CNY', 'Китайский юань 100%', 'False', 0)");
    }
    void cleanup() { endTest(); }

    // The window's commands: raising the first and lowering the last do nothing; any
    // move keeps 1..n and the moved currency focused; "Удалить" takes it out of use.
    void commandsKeepOrder_data()
    {
        QTest::addColumn<QString>("steps");   // u<id> raise, d<id> lower, x<id> out of use
        QTest::addColumn<QString>("expected");
        QTest::newRow("raise first") << "u1" << "1:1 2:2 3:3";
        QTest::newRow("lower last") << "d3" << "1:1 2:2 3:3";
        QTest::newRow("raise last") << "u3" << "1:1 3:2 2:3";
        // The first step gives 2:1 1:2 3:3 and the second 2:1 3:2 1:3, so the second must act on
        // the order the first one left.
        QTest::newRow("lower first twice") << "d1 d1" << "2:1 3:2 1:3";
        QTest::newRow("second out") << "x2" << "1:1 3:2";
        // Taking out 1 closes the gap to 2:1 3:2; raising 3 then swaps the two, giving 3:1 2:2.
        QTest::newRow("out, then move") << "x1 u3" << "3:1 2:2";
    }
    void commandsKeepOrder()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        // The window is made from its class name, and the cast gives the test its typed members.
        TModalWindow w(QStringLiteral("Tfrm_ActiveCurrency"), true);
        auto* list = qobject_cast<Tfrm_ActiveCurrency*>(w.Window());
        list->show();
        for (const QString& step : steps.split(' ')) {
            // The first character picks the button and the rest is the id, so "u3" focuses
            // currency 3 and clicks the up button.
            const int id = step.mid(1).toInt();
            focus(list, id);
            if (step[0] == 'u')
                list->ui->dxBarButtonUp->click();
            else if (step[0] == 'd')
                list->ui->dxBarButtonDown->click();
            else
                list->ui->dxBarButtonDelete->click();
            // A currency taken out of use leaves this list, so only the moves can be checked for
            // kept focus.
            if (step[0] != 'x')
                QCOMPARE(list->FocusedCurrencyId(), id);
        }
        QCOMPARE(order(), expected);
        // order() sees active rows only; this covers the others, which must hold priority 0. After
        // "x2" that means 2, 4 and 5.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_CURRENCY WHERE CURRENCYIsActive = 'False' AND CURRENCYPriority <> 0")
                     .toInt(), 0);
        // None of these commands may ask or report anything, not even a move that has nowhere to
        // go.
        QVERIFY(script.said.empty());
    }

    // Deleting a currency in use from the classifier leaves the others 1..n and
    // reloads nothing wrongly; a currency with rates is kept.
    void classifierDelete()
    {
        // Puts 4 in the middle, 1:1 4:2 2:3 3:4, so that deleting it has to shift 2 and 3 down by
        // one. Deleting the last in order would prove nothing about renumbering.
        exec("UPDATE LIST_CURRENCY SET CURRENCYIsActive = 'True', CURRENCYPriority = 2 WHERE CURRENCYID = 4; "
             "UPDATE LIST_CURRENCY SET CURRENCYPriority = 3 WHERE CURRENCYID = 2; "
             "UPDATE LIST_CURRENCY SET CURRENCYPriority = 4 WHERE CURRENCYID = 3");
        Tfrm_ListCurrency classifier;
        classifier.show();
        QVERIFY(classifier.ADOQuery_SELECT->locate("CURRENCYID", 4));
        classifier.cxGrid1DBTableView1->setFocusedRecord(classifier.ADOQuery_SELECT->recNo());
        script.answers = {true};
        classifier.DeleteClick();
        QCOMPARE(order(), QStringLiteral("1:1 2:2 3:3"));
        // A rate now refers to currency 3. The deletion is confirmed again, yet the row must stay
        // and a message must name the links.
        exec("SELECT dbo.ADD_EXCHANGE_RATE(3, 99, '2026-03-05')");
        QVERIFY(classifier.ADOQuery_SELECT->locate("CURRENCYID", 3));
        classifier.cxGrid1DBTableView1->setFocusedRecord(classifier.ADOQuery_SELECT->recNo());
        script.answers = {true};
        classifier.DeleteClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_CURRENCY WHERE CURRENCYID = 3").toInt(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).value(0).contains(QStringLiteral("активные связи")));
    }

    // Without the reference-list right only "Обновить" is on; the classifier's
    // activation and editing are gated too.
    void rightGate()
    {
        // Cleared before the windows are made, so both are built and shown without the right.
        DataModule1->GeneralRights.UseSpr = false;
        TModalWindow w(QStringLiteral("Tfrm_ActiveCurrency"), true);
        auto* list = qobject_cast<Tfrm_ActiveCurrency*>(w.Window());
        list->show();
        for (QAbstractButton* b : {list->ui->dxBarButtonAdd, list->ui->dxBarButtonSettings, list->ui->dxBarButtonKurs,
                                   list->ui->dxBarButtonUp, list->ui->dxBarButtonDown, list->ui->dxBarButtonDelete})
            QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        QVERIFY(list->ui->dxBarButtonRefresh->isEnabled());
        // The buttons are off, so the handlers are called directly to show that the right holds
        // behind them too.
        list->RaiseClick();
        list->DeleteClick();
        QCOMPARE(order(), QStringLiteral("1:1 2:2 3:3"));
        Tfrm_ListCurrency classifier;
        classifier.show();
        QVERIFY(!classifier.ChoiceButton->isEnabled());
        QVERIFY(!classifier.EditAllowed());
        // Currency 4 is out of use, so an activation let through would add a fourth pair to the
        // order.
        QVERIFY(classifier.ADOQuery_SELECT->locate("CURRENCYID", 4));
        classifier.ChooseClick();
        QCOMPARE(order(), QStringLiteral("1:1 2:2 3:3"));
    }

    // Activation puts the currency last (n + 1) and asks to go on; an active currency
    // chosen again keeps its place, so no gap is left.
    void activation_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new, stop") << 4 << false << "1:1 2:2 3:3 4:4";
        // Three currencies are in use, so 5 gets priority 3 + 1 = 4, whatever its id.
        QTest::newRow("new, go on") << 5 << true << "1:1 2:2 3:3 5:4";
        QTest::newRow("already active") << 2 << false << "1:1 2:2 3:3";
    }
    void activation()
    {
        QFETCH(int, id);
        QFETCH(bool, goOn);
        QFETCH(QString, expected);
        TModalWindow w(QStringLiteral("Tfrm_ActiveCurrency"), true);
        auto* active = qobject_cast<Tfrm_ActiveCurrency*>(w.Window());
        active->show();
        // Declared after w, so it is destroyed before it; a local object with a Qt parent must go
        // before that parent does, or it would be deleted twice.
        Tfrm_ListCurrency classifier(active);
        frm_ListCurrency = &classifier;
        classifier.show();
        QVERIFY(classifier.ADOQuery_SELECT->locate("CURRENCYID", id));
        classifier.cxGrid1DBTableView1->setFocusedRecord(classifier.ADOQuery_SELECT->recNo());
        script.answers = {goOn};
        // The key is sent straight to the grid's widget, so the test does not depend on keyboard
        // focus offscreen.
        QTest::keyClick(classifier.cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
        QCOMPARE(order(), expected);
        // The name is read from the table so that the expected question does not repeat the seeded
        // names.
        const QString name = scalar(QStringLiteral("SELECT CURRENCYNomSg FROM LIST_CURRENCY WHERE CURRENCYID = %1")
                                        .arg(id)).toString();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Валюта [") + name
                             + QStringLiteral("] активирована. Желаете продолжить выбор валют из справочника?")});
        // Yes keeps the classifier open for another choice and no closes it, also when the
        // currency was already active.
        QCOMPARE(classifier.isVisible(), goOn);
        // the active list was reloaded
        QCOMPARE(active->ADOQuery_ACTIVE_CURRENCY->recordCount(), expected.count(':'));
        // The classifier is local to this test, so the global pointer is cleared before the object
        // goes.
        frm_ListCurrency = nullptr;
    }

    // The classifier's search is literal: "%" and "." match only themselves.
    void literalSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // Only the name of 5 holds a percent sign. Taken as a wildcard it would match all five
        // rows, as a dot would in a regular expression.
        QTest::newRow("percent") << "%" << 1;
        QTest::newRow("dot") << "." << 0;
        QTest::newRow("part") << "ев" << 1;
        QTest::newRow("none") << "нет такой" << 0;
        QTest::newRow("cleared") << "" << 5;
    }
    void literalSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        Tfrm_ListCurrency classifier;
        classifier.show();
        // A different text goes in first so that the next call is a real change even for the empty
        // row; a Qt line edit signals nothing when its text stays the same.
        classifier.ButtonEdit_find->setText(QStringLiteral("x"));
        classifier.ButtonEdit_find->setText(text);
        QCOMPARE(classifier.VisibleRowCount(), rows);
    }

    // The word forms: codes off their masks are refused with a message and nothing is
    // stored; a numeric code typed with leading zeros is stored as a number.
    void codes_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("stored");
        QTest::newRow("good") << "JPY" << "392" << true;
        // "008" is stored as 8, so the row must read "ALL 8 иен" afterwards.
        QTest::newRow("leading zeros") << "ALL" << "008" << true;
        QTest::newRow("lower case") << "jpy" << "392" << false;
        QTest::newRow("two letters") << "JP" << "392" << false;
        QTest::newRow("two digits") << "JPY" << "39" << false;
    }
    void codes()
    {
        QFETCH(QString, letters);
        QFETCH(QString, digits);
        QFETCH(bool, stored);
        Tfrm_CurrencySettings settings;
        // Set before show, after which the fields must already hold the row of currency 4.
        settings.CurrencyId = 4;
        settings.show();
        QCOMPARE(settings.ui->EditCURRENCYCodeName->text(), QStringLiteral("JPY"));
        QCOMPARE(settings.ui->EditCURRENCYCode->text(), QStringLiteral("392"));
        // the masks take no other character
        settings.ui->EditCURRENCYCodeName->clear();
        QTest::keyClicks(settings.ui->EditCURRENCYCodeName, QStringLiteral("a1B"));
        QCOMPARE(settings.ui->EditCURRENCYCodeName->text(), QStringLiteral("B"));
        // The codes are set from the program, not typed, to bring to SaveClick values that typing
        // would have stopped, such as "jpy".
        settings.ui->EditCURRENCYCodeName->setText(letters);
        settings.ui->EditCURRENCYCode->setText(digits);
        settings.ui->EditCURRENCYGenPl->setText(QStringLiteral("иен"));
        QCOMPARE(settings.SaveClick(), stored);
        // init leaves CURRENCYGenPl unset, read here as "-". A refused save must leave it so,
        // which shows that the valid fields are not stored on their own either.
        QCOMPARE(scalar("SELECT CURRENCYCodeName || ' ' || CURRENCYCode || ' ' || coalesce(CURRENCYGenPl, '-') "
                        "FROM LIST_CURRENCY WHERE CURRENCYID = 4").toString(),
                 stored ? letters + ' ' + QString::number(digits.toInt()) + QStringLiteral(" иен")
                        : QStringLiteral("JPY 392 -"));
        QCOMPARE(script.texts(TMessageScript::Plain).isEmpty(), stored);
        // The form stays open after a stored save as well as after a refused one.
        QVERIFY(settings.isVisible());
    }

    // Compares nothing: it opens the three windows on the rows from init and hands each to grabTo
    // with its own file name.
    void grabs()
    {
        TModalWindow w(QStringLiteral("Tfrm_ActiveCurrency"), true);
        w.Window()->show();
        testenv::grabTo(w.Window(), "Tfrm_ActiveCurrency.png");
        Tfrm_ListCurrency classifier;
        classifier.show();
        testenv::grabTo(&classifier, "Tfrm_ListCurrency.png");
        Tfrm_CurrencySettings settings;
        settings.CurrencyId = 2;
        settings.show();
        testenv::grabTo(&settings, "Tfrm_CurrencySettings.png");
    }
};

// Supplies the program's main with a Qt application. The moc output is included below because the
// Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(TestCurrencies)
#include "tst_currencies.moc"
