// The goods groups tree over a real PostgreSQL, offscreen: "Раздел" beside the current
// group or at the top, "Подраздел" under it and refused on a filter row (the tree still
// repaints), a name saved by leaving its node, filter rows first whatever the sort,
// the group focused on show and chosen, a failing save kept on close.
#include "CoreFixtures.h"
#include "DataModuleTestBase.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SelectTovarGroup.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/DBTreeList.h"
#include <QAbstractButton>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>
#include <memory>

class TestGroups : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<TModalWindow> shown(int selected = 0)
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectTovarGroup"), true);
        w->Set("SelectedGroupId", selected);
        w->Window()->show();
        return w;
    }
    Tfrm_SelectTovarGroup* of(TModalWindow& w) { return qobject_cast<Tfrm_SelectTovarGroup*>(w.Window()); }
    QStringList topNames(Tfrm_SelectTovarGroup* g)
    {
        QAbstractItemModel* m = g->cxDBTreeListGroups->treeView()->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(stock::InstallStockWindows); }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        testcore::beginScriptedTest(script);
        // a group with subgroups is kept by its delete trigger: the table is emptied whole
        exec("TRUNCATE LIST_TOVAR_GROUPS");
        exec("INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) VALUES "
             "(-1, NULL, 'Все товары'), (-2, NULL, 'Без группы'), (1, NULL, 'Крепёж'), (2, 1, 'Болты'), "
             "(3, NULL, 'Абразивы')");
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_tovar_groups', 'id_list_tovar_groups'), 100)");
    }
    void cleanup() { endTest(); }

    // "Раздел": beside the current group; a top-level group on a top-level or filter
    // row and on an empty tree. "Подраздел": under the current group.
    void add_data()
    {
        QTest::addColumn<int>("current");    // 0: the tree is empty
        QTest::addColumn<bool>("child");
        QTest::addColumn<QVariant>("parent");
        QTest::newRow("section beside a subgroup") << 2 << false << QVariant(1);
        QTest::newRow("section beside a top group") << 1 << false << QVariant();
        QTest::newRow("section on a filter row") << -1 << false << QVariant();
        QTest::newRow("section on an empty tree") << 0 << false << QVariant();
        QTest::newRow("subsection") << 1 << true << QVariant(1);
    }
    void add()
    {
        QFETCH(int, current);
        QFETCH(bool, child);
        QFETCH(QVariant, parent);
        if (current == 0)
            exec("TRUNCATE LIST_TOVAR_GROUPS");
        auto w = shown();
        Tfrm_SelectTovarGroup* g = of(*w);
        if (current != 0)
            QVERIFY(g->cxDBTreeListGroups->focusKey(current));
        child ? g->dxBarButtonAddChildRow->trigger() : g->dxBarButtonAddMainRow->trigger();
        QVERIFY(script.said.empty());
        const QVariant stored = scalar("SELECT PARENT_ID FROM LIST_TOVAR_GROUPS WHERE ID_LIST_TOVAR_GROUPS > 100");
        QCOMPARE(stored.isNull(), parent.isNull());
        if (!parent.isNull())
            QCOMPARE(stored.toInt(), parent.toInt());
        QVERIFY(g->GroupsChanged);
        QVERIFY(g->cxDBTreeListGroups->focusedKey().toInt() > 100);
    }

    // "Подраздел" on a filter row: refused with its message, nothing added, the tree
    // repaints afterwards.
    void childOnFilterRow()
    {
        auto w = shown();
        Tfrm_SelectTovarGroup* g = of(*w);
        QVERIFY(g->cxDBTreeListGroups->focusKey(-1));
        g->dxBarButtonAddChildRow->trigger();
        QCOMPARE(script.texts(),
                 QStringList{"Добавлять подразделы можно только в разделы. В фильтр добавлять нельзя."});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_GROUPS").toInt(), 5);
        QVERIFY(g->cxDBTreeListGroups->treeView()->updatesEnabled());
        QVERIFY(!g->GroupsChanged);
    }

    // A name typed and left by moving to another node is saved and sets GroupsChanged.
    void savedByLeaving()
    {
        auto w = shown();
        Tfrm_SelectTovarGroup* g = of(*w);
        QVERIFY(g->cxDBTreeListGroups->focusKey(2));
        QVERIFY(!g->BarButton_save->isEnabled());
        auto* model = qobject_cast<QStandardItemModel*>(g->cxDBTreeListGroups->treeView()->model());
        const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Болты"), 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(hits.size(), 1);
        model->setData(hits.first(), QStringLiteral("Болты и гайки"));
        QVERIFY(g->BarButton_save->isEnabled());
        QVERIFY(!g->GroupsChanged);
        QVERIFY(g->cxDBTreeListGroups->focusKey(3));
        QCOMPARE(scalar("SELECT TOVAR_GROUP_NAME FROM LIST_TOVAR_GROUPS WHERE ID_LIST_TOVAR_GROUPS = 2").toString(),
                 QStringLiteral("Болты и гайки"));
        QVERIFY(g->GroupsChanged);
        QVERIFY(!g->BarButton_save->isEnabled());
        QVERIFY(script.said.empty());
    }

    // Filter rows stay first whatever order the user sorts the names in.
    void filterRowsOnTop_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("ascending") << int(Qt::AscendingOrder);
        QTest::newRow("descending") << int(Qt::DescendingOrder);
    }
    void filterRowsOnTop()
    {
        QFETCH(int, order);
        auto w = shown();
        Tfrm_SelectTovarGroup* g = of(*w);
        QStringList first = topNames(g).mid(0, 2);
        first.sort();
        QCOMPARE(first, (QStringList{"Без группы", "Все товары"}));
        g->cxDBTreeListGroups->treeView()->header()->setSortIndicator(0, Qt::SortOrder(order));
        const QStringList expected = order == Qt::AscendingOrder
            ? QStringList{"Без группы", "Все товары", "Абразивы", "Крепёж"}
            : QStringList{"Все товары", "Без группы", "Крепёж", "Абразивы"};
        QCOMPARE(topNames(g), expected);
        // a new group keeps the order (the tree is laid out again after the post)
        QVERIFY(g->cxDBTreeListGroups->focusKey(1));
        g->dxBarButtonAddMainRow->trigger();
        QCOMPARE(topNames(g).mid(0, 2), expected.mid(0, 2));
    }

    // The group asked for is focused on show; "Выбрать" hands it back with 1; a filter
    // row is not chosen.
    void choose()
    {
        auto w = shown(2);
        Tfrm_SelectTovarGroup* g = of(*w);
        QCOMPARE(g->cxDBTreeListGroups->focusedKey().toInt(), 2);
        QCOMPARE(w->Get("SelectedGroupId").toInt(), 0);
        g->ChoiceButton->click();
        QVERIFY(!g->isVisible());
        QCOMPARE(g->result(), 1);
        QCOMPARE(w->Get("SelectedGroupId").toInt(), 2);
        auto w2 = shown();
        QVERIFY(of(*w2)->cxDBTreeListGroups->focusKey(-1));
        of(*w2)->ChoiceButton->click();
        QVERIFY(of(*w2)->isVisible());
    }

    // A name too long to save: said on close, the window stays with the edit.
    void failingSaveOnClose()
    {
        auto w = shown();
        Tfrm_SelectTovarGroup* g = of(*w);
        QVERIFY(g->cxDBTreeListGroups->focusKey(3));
        g->ADOQuery_SELECT->edit();
        g->ADOQuery_SELECT->fieldByName("TOVAR_GROUP_NAME").setValue(QString(256, QLatin1Char('x')));
        g->close();
        QVERIFY(g->isVisible());
        QCOMPARE(g->ADOQuery_SELECT->state(), ado::DataSetState::Edit);
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY(script.said[0].text.startsWith("Ошибка  сохранения: "));
    }

    void grab()
    {
        auto w = shown(2);
        QVERIFY(QTest::qWaitForWindowExposed(w->Window()));
        testenv::grabTo(w->Window(), "Tfrm_SelectTovarGroup.png");
    }
};

QTEST_MAIN(TestGroups)
#include "tst_groups.moc"
