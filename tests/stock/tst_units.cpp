// The units of measure picker over a real PostgreSQL, offscreen: the superscript
// symbols, the symbol and id written for each unit type, the focused unit, the
// keyword, an empty tree.
#include "CoreFixtures.h"
#include "DataModuleTestBase.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SelectListUnitcodes.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>
#include <memory>

class TestUnits : public DataModuleTestBase {
    Q_OBJECT
    // a goods row in edit, as the goods card holds it
    std::unique_ptr<ado::Query> goods(const QVariant& unitId)
    {
        exec("DELETE FROM LIST_TOVAR");
        exec(QStringLiteral("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, UNITID, ED_IZM_TOVAR) "
                            "VALUES (1, 'Болт', %1, 'old')").arg(unitId.isNull() ? "NULL" : unitId.toString()));
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(QStringLiteral("SELECT * FROM LIST_TOVAR"));
        q->setUpdateTable(QStringLiteral("LIST_TOVAR"));
        q->setKeyFields({QStringLiteral("ID_TOVAR")});
        q->open();
        q->edit();
        return q;
    }
    std::unique_ptr<TModalWindow> picker(ado::Query* caller)
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectListUnitcodes"), true);
        w->SetObject("FieldsDataSet", caller);
        w->Set("UnitNameField", QStringLiteral("ED_IZM_TOVAR"));
        w->Set("UnitIdField", QStringLiteral("UNITID"));
        w->Window()->show();
        return w;
    }
    Tfrm_SelectListUnitcodes* of(TModalWindow& w) { return qobject_cast<Tfrm_SelectListUnitcodes*>(w.Window()); }

private Q_SLOTS:
    void initTestCase() { openDatabase(stock::InstallStockWindows); }
    void cleanupTestCase() { closeDatabase(); }
    void init() { testcore::beginScriptedTest(script); }
    void cleanup() { endTest(); }

    void superscripts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("square") << "м^2" << "м²";
        QTest::newRow("cube") << "м^3" << "м³";
        QTest::newRow("6 and 9") << "10^6 и 10^9" << "10⁶ и 10⁹";
        QTest::newRow("12 whole") << "10^12 руб" << "10¹² руб";
        QTest::newRow("18 whole") << "10^18" << "10¹⁸";
        QTest::newRow("two in one") << "10^3 м^3" << "10³ м³";
        QTest::newRow("none") << "шт" << "шт";
        QTest::newRow("empty") << "" << "";
    }
    void superscripts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(Tfrm_SelectListUnitcodes::ToSuperscriptSymbols(stored), shown);
    }

    // The symbol written follows the unit's type (the stored one, not the superscript
    // one); the id is written too; a group row can be chosen.
    void written_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("type 1, square") << 13 << "м^2";
        QTest::newRow("type 2") << 63 << "упак";
        QTest::newRow("type 3: international") << 51 << "kW.h";
        QTest::newRow("group row") << 10 << "";
    }
    void written()
    {
        QFETCH(int, unit);
        QFETCH(QString, symbol);
        auto caller = goods(unit);
        auto w = picker(caller.get());
        Tfrm_SelectListUnitcodes* p = of(*w);
        QCOMPARE(p->FocusedUnitId(), unit);
        // the tree shows the superscript symbol
        if (unit == 13)
            QCOMPARE(p->cxDBTreeList1->currentIndex().siblingAtColumn(3).data().toString(), QStringLiteral("м²"));
        p->ToolButton1Click();
        QCOMPARE(p->result(), 1);
        QCOMPARE(caller->fieldByName("ED_IZM_TOVAR").asString(), symbol);
        QCOMPARE(caller->fieldByName("UNITID").asInteger(), unit);
        QCOMPARE(caller->state(), ado::DataSetState::Edit);
    }

    // 0, NULL or an unknown id: nothing located, the first row focused.
    void notLocated_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::newRow("0") << QVariant(0);
        QTest::newRow("NULL") << QVariant();
        QTest::newRow("unknown") << QVariant(9999);
    }
    void notLocated()
    {
        QFETCH(QVariant, id);
        auto caller = goods(id);
        auto w = picker(caller.get());
        QCOMPARE(of(*w)->FocusedUnitId(), 1);
    }

    // "м" keeps the units whose name or national symbol holds it; a unit whose group
    // does not hold it stands at the top; literal text; emptied: the whole tree.
    void keyword()
    {
        auto caller = goods(QVariant());
        auto w = picker(caller.get());
        Tfrm_SelectListUnitcodes* p = of(*w);
        const int all = p->VisibleRowCount();
        QCOMPARE(all, 37);
        p->findChild<QLineEdit*>("ButtonEdit_find")->setText(QStringLiteral("м"));
        // a group holding "м" keeps its place; a unit of a group without it stands at the top
        QStandardItemModel* m = p->Model;
        QStringList top;
        for (int r = 0; r < m->rowCount(); ++r)
            top << m->index(r, 0).data().toString();
        QVERIFY(top.contains(QStringLiteral("Единицы массы")));
        QVERIFY(top.contains(QStringLiteral("Метр")));            // its group "Единицы длины" has no "м"
        QVERIFY(!top.contains(QStringLiteral("Единицы длины")));
        QVERIFY(top.contains(QStringLiteral("Квадратный метр")));   // "Единицы площади" has no "м"
        QVERIFY(!top.contains(QStringLiteral("Штука")));
        p->findChild<QLineEdit*>("ButtonEdit_find")->setText(QStringLiteral("%"));
        QCOMPARE(p->VisibleRowCount(), 0);
        p->findChild<QLineEdit*>("ButtonEdit_find")->setText(QString());
        QCOMPARE(p->VisibleRowCount(), all);
    }

    // An empty tree: "" and 0 written, result 1.
    void emptyTree()
    {
        exec("CREATE TABLE dbo.UNITS_KEPT AS SELECT * FROM dbo.LIST_UNITCODES; DELETE FROM LIST_UNITCODES");
        auto caller = goods(13);
        auto w = picker(caller.get());
        of(*w)->ToolButton1Click();
        QCOMPARE(of(*w)->result(), 1);
        QCOMPARE(caller->fieldByName("ED_IZM_TOVAR").asString(), QString());
        QCOMPARE(caller->fieldByName("UNITID").asInteger(), 0);
        exec("INSERT INTO LIST_UNITCODES SELECT * FROM dbo.UNITS_KEPT; DROP TABLE dbo.UNITS_KEPT");
    }

    void grab()
    {
        auto caller = goods(13);
        auto w = picker(caller.get());
        QVERIFY(QTest::qWaitForWindowExposed(w->Window()));
        testenv::grabTo(w->Window(), "Tfrm_SelectListUnitcodes.png");
    }
};

QTEST_MAIN(TestUnits)
#include "tst_units.moc"
