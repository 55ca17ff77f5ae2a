// The payment forms, payment statuses and VAT rates over a real PostgreSQL, offscreen:
// the reference-list right, status 1 and used rows kept, the VAT picker's results, and
// grabs of the windows.
#include "FinanceTestBase.h"
#include "CoreFixtures.h"
#include "FinanceHooks.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SelectNDS.h"
#include "Tfrm_SelectPriznakOpl.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include <QRandomGenerator>
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QtTest>

// Opens the payment-form, status and VAT windows by class name and treats them alike through
// TReferenceListWindow where their rules are shared, while the VAT picker's modes and results go
// through its own type. The last checks leave the windows out and call the database routines for
// rates and priorities directly, the priorities over two connections. init puts back the payments
// and the three lists before each data row, but its statements do not touch currencies or rates,
// so the tests that use those clear or restore them themselves.
class TestFinanceLists : public FinanceTestBase {
    Q_OBJECT


private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        // Payments go first because they refer to forms and statuses and would block their
        // deletion. The insert brings back form 1 after a test has deleted it and does nothing if
        // it is there. Setting the sequence to 1 makes the next generated id 2, clear of the fixed
        // row.
        exec("DELETE FROM LIST_MANYS; DELETE FROM LIST_SPR_NDS; "
             "DELETE FROM PRIZNAK_MANYS WHERE ID_PRIZNAK_MANY > 1; "
             "INSERT INTO PRIZNAK_MANYS (ID_PRIZNAK_MANY, DISCRIPTION) VALUES (1, 'Безналичный расчет') "
             "ON CONFLICT DO NOTHING; "
             "SELECT setval(pg_get_serial_sequence('dbo.priznak_manys', 'id_priznak_many'), 1); "
             "DELETE FROM SUB_PRIZNAK_MANY WHERE ID_SUB_PRIZNAK_MANY > 2");
        // The same for the statuses: 1 and 2 are put back where missing, and the next generated id
        // is 3.
        exec("INSERT INTO SUB_PRIZNAK_MANY (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY) "
             "VALUES (1, 'Оплачено'), (2, 'К оплате') ON CONFLICT DO NOTHING; "
             "SELECT setval(pg_get_serial_sequence('dbo.sub_priznak_many', 'id_sub_priznak_many'), 2)");
    }
    void cleanup() { endTest(); }

    // Adding, deleting and editing in place follow the reference-list right.
    void rightGate_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("useSpr");
        // Three windows by two rights give six rows, named like "Tfrm_SelectNDS, no right". newRow
        // copies the name, so the temporary byte array may go at the end of the statement.
        for (const char* cls : {"Tfrm_SelectFormsOplat", "Tfrm_SelectPriznakOpl", "Tfrm_SelectNDS"}) {
            QTest::newRow(QByteArray(cls).append(", right").constData()) << QString::fromLatin1(cls) << true;
            QTest::newRow(QByteArray(cls).append(", no right").constData()) << QString::fromLatin1(cls) << false;
        }
    }
    void rightGate()
    {
        QFETCH(QString, cls);
        QFETCH(bool, useSpr);
        // Set before the window is made, so that its buttons are built under the right being
        // tested.
        DataModule1->GeneralRights.UseSpr = useSpr;
        TModalWindow w(cls, true);
        // The cast to the common base lets one body serve all three windows; a class that did not
        // derive from it would give null here.
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        QVERIFY(list->ADOQuery_SELECT->active());
        QCOMPARE(list->dxBarButton1->isEnabled(), useSpr);
        QCOMPARE(list->dxBarButton3->isEnabled(), useSpr);
        QCOMPARE(list->EditAllowed(), useSpr);
        // This button does not depend on the right, and saving is off in both cases because
        // nothing has been edited yet.
        QVERIFY(list->dxBarButton4->isEnabled());
        QVERIFY(!list->BarButton_save->isEnabled());
        const int before = list->ADOQuery_SELECT->recordCount();
        // Called directly, since a disabled button would swallow the click. Without the right the
        // row count must not move.
        list->AddClick();
        QCOMPARE(list->ADOQuery_SELECT->recordCount(), before + (useSpr ? 1 : 0));
        list->close();
    }

    // Deleting: status 1 is refused with its message and no question; a form or status
    // that a payment uses is refused by the database; an unused one goes after the question.
    void deleteRefusals_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        // "used" stores a payment that refers to the row before the deletion; "kept" tells whether
        // the row must survive it.
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("kept");
        // Refused by its code alone: no payment uses it here, so the database would not have
        // stopped the deletion.
        QTest::newRow("status 1") << "Tfrm_SelectPriznakOpl" << "SUB_PRIZNAK_MANY" << "ID_SUB_PRIZNAK_MANY" << 1
                                  << false << true;
        QTest::newRow("used status") << "Tfrm_SelectPriznakOpl" << "SUB_PRIZNAK_MANY" << "ID_SUB_PRIZNAK_MANY" << 2
                                     << true << true;
        // The same status 2 as in the row above; the payment is the only difference between kept
        // and deleted.
        QTest::newRow("free status") << "Tfrm_SelectPriznakOpl" << "SUB_PRIZNAK_MANY" << "ID_SUB_PRIZNAK_MANY" << 2
                                     << false << false;
        QTest::newRow("used form") << "Tfrm_SelectFormsOplat" << "PRIZNAK_MANYS" << "ID_PRIZNAK_MANY" << 1 << true
                                   << true;
        // Form 1 can be deleted when unused, so the fixed-code rule belongs to the statuses and
        // not to the forms.
        QTest::newRow("free form") << "Tfrm_SelectFormsOplat" << "PRIZNAK_MANYS" << "ID_PRIZNAK_MANY" << 1 << false
                                   << false;
    }
    void deleteRefusals()
    {
        QFETCH(QString, cls);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, id);
        QFETCH(bool, used);
        QFETCH(bool, kept);
        // The payment's column has the same name as the list's key, so key serves for both. For
        // the used form this runs INSERT INTO LIST_MANYS (ID_NAPR, ID_PRIZNAK_MANY) VALUES (1, 1).
        if (used)
            exec(QStringLiteral("INSERT INTO LIST_MANYS (ID_NAPR, %1) VALUES (1, %2)").arg(key).arg(id));
        TModalWindow w(cls, true);
        auto* list = qobject_cast<TReferenceListWindow*>(w.Window());
        list->show();
        QVERIFY(list->ADOQuery_SELECT->locate(key, id));
        list->cxGrid1DBTableView1->setFocusedRecord(list->ADOQuery_SELECT->recNo());
        // Yes is queued for status 1 too, although no question may come there; the refusal must
        // not depend on the answer.
        script.answers = {true};
        list->DeleteClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3").arg(table, key).arg(id)).toInt(),
                 kept ? 1 : 0);
        // The refusal of status 1 comes before the question, as an information message.
        if (cls == "Tfrm_SelectPriznakOpl" && id == 1) {
            QVERIFY(script.texts(TMessageScript::Question).isEmpty());
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("Нельзя удалить признак с кодом [1]. Данный признак является "
                                                "показателям завершения финансовой операции.")});
        } else {
            QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Удалить запись ?")});
            // A refused deletion reports it in a plain message after the question. With no message
            // value(0) is an empty string, so contains gives false, which matches "kept" being
            // false.
            QCOMPARE(script.texts(TMessageScript::Plain).value(0).contains(QStringLiteral("Запись не удалена")), kept);
        }
    }

    // The VAT picker: the bottom button's caption by mode, the results 1 and the exact
    // rate or 2 and 0; a new row starts at 0.
    void vatPicker_data()
    {
        // The rate goes into the SQL as written; an empty text leaves the table without rows.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("result");
        QTest::addColumn<float>("rate");
        QTest::newRow("20") << "20" << 1 << 20.0f;
        // A fraction must come back whole, not cut to 9.
        QTest::newRow("fraction") << "9.5" << 1 << 9.5f;
        QTest::newRow("empty") << "" << 2 << 0.0f;
    }
    void vatPicker()
    {
        QFETCH(QString, rows);
        QFETCH(int, result);
        QFETCH(float, rate);
        if (!rows.isEmpty())
            exec(QStringLiteral("INSERT INTO LIST_SPR_NDS (NAME) VALUES (%1)").arg(rows));
        TModalWindow w(QStringLiteral("Tfrm_SelectNDS"), true);
        // The mode is set after the window is made and before it is shown, and the caption must
        // follow at once.
        w.Set("PickMode", true);
        auto* nds = qobject_cast<Tfrm_SelectNDS*>(w.Window());
        QCOMPARE(nds->ChoiceButton->text(), QStringLiteral("Выбрать"));
        // ShowModal does not return until the window closes, so the key press is queued beforehand
        // and runs inside the modal loop. With nds as its context the call is dropped if the
        // window is gone by then.
        QTimer::singleShot(0, nds, [nds] {
            QTest::keyClick(nds->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
        });
        // Enter closes the picker on an empty list too, but with 2, a rate of 0 and no id.
        QCOMPARE(w.ShowModal(), result);
        QCOMPARE(nds->SelectedRate, rate);
        QCOMPARE(nds->SelectedId != 0, result == 1);
    }
    void vatReferenceMode()
    {
        exec("INSERT INTO LIST_SPR_NDS (NAME) VALUES (20)");
        TModalWindow w(QStringLiteral("Tfrm_SelectNDS"), true);
        w.Set("PickMode", false);
        auto* nds = qobject_cast<Tfrm_SelectNDS*>(w.Window());
        QCOMPARE(nds->ChoiceButton->text(), QStringLiteral("Закрыть"));
        nds->show();
        // Enter on a row does not close in the reference mode
        QTest::keyClick(nds->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
        QVERIFY(nds->isVisible());
        // The only row so far has the rate 20, so a single row at 0 shows that the new one is
        // already stored.
        nds->AddClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_NDS WHERE NAME = 0").toInt(), 1);
        testenv::grabTo(nds, "Tfrm_SelectNDS.png");
        // a double click anywhere on the grid closes
        QTest::mouseDClick(nds->cxGrid1DBTableView1->tableWidget()->viewport(), Qt::LeftButton);
        QVERIFY(!nds->isVisible());
    }

    // Rates: one row per currency and day whichever routine stores it, the day at
    // midnight; a rate not above zero, absurd, or of an unknown currency is refused.
    void ratesUpsert()
    {
        // init leaves the rates as they are, and the counts below need an empty table.
        exec("DELETE FROM LIST_EXCHANGE_RATES");
        ado::Query q(DataModule1->ADOConnection1);
        // Three stores for currency 2 on one day, by two routines. The 14:30 must be cut to
        // midnight for the later ones to meet the same row; the last one wins, so 92 replaces 90.5
        // and 91.25.
        q.setSql("SELECT dbo.INSERT_RATE_TODAY(2, 90.5, '2026-03-05 14:30', 1)");
        q.execSql();
        q.setSql("SELECT dbo.INSERT_RATE_TODAY(2, 91.25, '2026-03-05', 0.5)");
        q.execSql();
        q.setSql("SELECT dbo.ADD_EXCHANGE_RATE(2, 92, '2026-03-05')");
        q.execSql();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_EXCHANGE_RATES").toInt(), 1);
        QCOMPARE(scalar("SELECT EXCHANGERate::text || ' ' || EXCHANGECBRF || ' ' || EXCHANGEDate::text "
                        "FROM LIST_EXCHANGE_RATES").toString(),
                 QStringLiteral("92.000000 False 2026-03-05 00:00:00"));
        // In turn: zero, negative, too large, an unknown currency and no date. The first four use
        // the next day, so one let through would make a second row instead of updating the first.
        for (const char* bad : {"SELECT dbo.ADD_EXCHANGE_RATE(2, 0, '2026-03-06')",
                                "SELECT dbo.ADD_EXCHANGE_RATE(2, -1, '2026-03-06')",
                                "SELECT dbo.ADD_EXCHANGE_RATE(2, 1e12, '2026-03-06')",
                                "SELECT dbo.ADD_EXCHANGE_RATE(999, 1, '2026-03-06')",
                                "SELECT dbo.ADD_EXCHANGE_RATE(2, 1, NULL)"}) {
            q.setSql(QString::fromLatin1(bad));
            QVERIFY_THROWS_EXCEPTION(std::exception, q.execSql());
        }
        // Still one row: a refused call must leave nothing behind.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_EXCHANGE_RATES").toInt(), 1);
        // the older model reads the same rows and cannot be written
        QCOMPARE(scalar("SELECT KURS::text FROM LIST_KURS_VALUTA WHERE ID_VALUTA = 2").toString(),
                 QStringLiteral("92.000000"));
        q.setSql("DELETE FROM LIST_KURS_VALUTA");
        QVERIFY_THROWS_EXCEPTION(std::exception, q.execSql());
        // a currency with rates is kept
        QVERIFY_THROWS_EXCEPTION(std::exception, exec("DELETE FROM LIST_CURRENCY WHERE CURRENCYID = 2"));
    }

    // Random raises, lowers, activations and deactivations from two sessions in turn
    // leave the active currencies numbered 1..n with no gap or repeat.
    void prioritiesStayConsecutive()
    {
        exec("DELETE FROM LIST_EXCHANGE_RATES");
        // generate_series includes both ends, so this adds eight currencies, 101 to 108, out of
        // use at priority 0. With 1 to 3 that makes the eleven ids drawn from below.
        exec("INSERT INTO LIST_CURRENCY (CURRENCYID, CURRENCYNomSg, CURRENCYIsActive, CURRENCYPriority) "
             "SELECT g, 'Валюта ' || g, 'False', 0 FROM generate_series(101, 108) g ON CONFLICT DO NOTHING");
        // A second session on the same database. Even steps use the module's connection and odd
        // ones this, one call at a time, so each must see what the other has just stored.
        ado::Connection second;
        second.setSettings(db);
        second.open();
        ado::Connection* sessions[] = {DataModule1->ADOConnection1, &second};
        // The fixed seed gives the same sequence in every run, so a failing step can be repeated.
        QRandomGenerator random(64);
        const QList<int> ids = {1, 2, 3, 101, 102, 103, 104, 105, 106, 107, 108};
        for (int i = 0; i < 300; ++i) {
            ado::Query q(sessions[i % 2]);
            const int id = ids.at(random.bounded(int(ids.size())));
            // bounded(4) gives 0 to 3, and default takes 3. The draw ignores the currency's state,
            // so moves of currencies out of use or at either end, and repeated activations, come
            // up too and must keep the numbering whole.
            switch (random.bounded(4)) {
            case 0: q.setSql("SELECT dbo.MOVE_CURRENCY_PRIORITY(:ID, -1)"); break;
            case 1: q.setSql("SELECT dbo.MOVE_CURRENCY_PRIORITY(:ID, 1)"); break;
            case 2: q.setSql("SELECT dbo.SET_CURRENCY_ACTIVE(:ID, true)"); break;
            default: q.setSql("SELECT dbo.SET_CURRENCY_ACTIVE(:ID, false)"); break;
            }
            q.paramByName("ID").setValue(id);
            q.execSql();
            // The first number counts active rows whose priority differs from their place, the
            // second inactive rows with a priority other than 0. Priorities 1, 3, 4 stand at
            // places 1, 2, 3 and would give "2/0". Checking after each step ties a failure to the
            // call just made.
            const QString gaps = scalar(
                "SELECT count(*) FILTER (WHERE CURRENCYPriority <> n) || '/' || "
                "(SELECT count(*) FROM LIST_CURRENCY WHERE CURRENCYIsActive <> 'True' AND CURRENCYPriority <> 0) "
                "FROM (SELECT CURRENCYPriority, row_number() OVER (ORDER BY CURRENCYPriority) n "
                "FROM LIST_CURRENCY WHERE CURRENCYIsActive = 'True') a").toString();
            QCOMPARE(gaps, QStringLiteral("0/0"));
        }
        // Puts the shared table back by hand: 1 to 3 in use with priority equal to id, the rest at
        // 0. Only then do the added rows go, so no gap is left among the active ones.
        exec("UPDATE LIST_CURRENCY SET CURRENCYIsActive = CASE WHEN CURRENCYID <= 3 THEN 'True' ELSE 'False' END, "
             "CURRENCYPriority = CASE WHEN CURRENCYID <= 3 THEN CURRENCYID ELSE 0 END");
        exec("DELETE FROM LIST_CURRENCY WHERE CURRENCYID > 100");
    }

    void grabs_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("forms") << "Tfrm_SelectFormsOplat";
        QTest::newRow("statuses") << "Tfrm_SelectPriznakOpl";
    }
    void grabs()
    {
        QFETCH(QString, cls);
        // Gives status 2 a colour value before the window opens, so that the statuses' picture
        // includes such a row; the forms' picture does not depend on it.
        exec("UPDATE SUB_PRIZNAK_MANY SET color_status = '255' WHERE ID_SUB_PRIZNAK_MANY = 2");
        TModalWindow w(cls, true);
        w.Window()->show();
        // The picture is named after the window class, so the two data rows write separate files.
        testenv::grabTo(w.Window(), cls + ".png");
        w.Window()->close();
    }
};

// This main makes the lists a test program of their own, apart from the currencies' one, as two
// mains cannot be linked together.
QTEST_MAIN(TestFinanceLists)
#include "tst_financelists.moc"
