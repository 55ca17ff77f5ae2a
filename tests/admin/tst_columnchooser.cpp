// The column chooser "Выбрать поля" over a fixture grid view and tree list, opened as
// its callers open it: which columns are offered and under what text, the cost-price
// columns locked without the right, a toggle reaching the caller's column at once.
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestEnv.h"
#include "Tfrm_SelectVisibleFieldGrid.h"
#include "WindowHooks.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectVisibleFieldGrid.h"
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// what the chooser offers: "text|ticked|enabled" per item
QStringList offered(Tfrm_SelectVisibleFieldGrid* w)
{
    QStringList out;
    QListWidget* list = w->ui->CheckListBox_fields;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        out << QStringLiteral("%1|%2|%3")
                   .arg(item->text())
                   .arg(item->checkState() == Qt::Checked ? "on" : "off")
                   .arg(item->flags() & Qt::ItemIsUserCheckable ? "free" : "locked");
    }
    return out;
}

QListWidgetItem* itemOf(Tfrm_SelectVisibleFieldGrid* w, const QString& text)
{
    const QList<QListWidgetItem*> hits = w->ui->CheckListBox_fields->findItems(text, Qt::MatchExactly);
    return hits.isEmpty() ? nullptr : hits.first();
}

} // namespace

class TestColumnChooser : public QObject {
    Q_OBJECT
    TMessageScript script;
    std::unique_ptr<grid::Grid> gridHolder;
    grid::TableView* view = nullptr;
    std::unique_ptr<grid::DBTreeList> tree;

    grid::Column* column(const char* name) { return view->findChild<grid::Column*>(QLatin1String(name)); }

    // the chooser as the callers open it: through its hook, the list and its name given,
    // shown modally; Act runs while it is up, then it is closed by its close box
    void openChooser(QObject* gridView, QObject* treeList, const std::function<void(Tfrm_SelectVisibleFieldGrid*)>& act)
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<Tfrm_SelectVisibleFieldGrid*>(QApplication::activeModalWidget());
            QVERIFY(w && w == frm_SelectVisibleFieldGrid);
            ran = true;
            act(w);
            w->close();
        });
        {
            TModalWindow chooser(QStringLiteral("Tfrm_SelectVisibleFieldGrid"), true);
            if (gridView)
                chooser.SetObject("GridView", gridView);
            if (treeList)
                chooser.SetObject("TreeList", treeList);
            chooser.Component<QLabel>(QStringLiteral("Label1"))->setText(QStringLiteral("Список товаров и услуг"));
            chooser.ShowModal();
        }
        QVERIFY(ran);
        QVERIFY(!frm_SelectVisibleFieldGrid);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        admin::InstallColumnChooser();
    }
    void cleanupTestCase() { testcore::deleteGlobalDataModule(); }
    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->GeneralRights.NotShowPrimeCost = false;
        gridHolder = std::make_unique<grid::Grid>();
        view = gridHolder->addView<grid::TableView>(QStringLiteral("cxGridDBTableView2"));
        auto add = [this](const char* name, const QString& caption, bool visible, const QString& alternate = {}) {
            grid::Column* c = view->addColumn(QLatin1String(name));
            c->setFieldName(QLatin1String(name).mid(18));
            c->setCaption(caption);
            c->setAlternateCaption(alternate);
            c->setVisible(visible);
            return c;
        };
        add("cxGridDBTableView2ID_TOVAR", QStringLiteral("Код"), true)->setCustomizable(false);
        add("cxGridDBTableView2NAME_TOVAR", QStringLiteral("  Наименование  "), true);
        add("cxGridDBTableView2FLAG", QStringLiteral("   "), false, QStringLiteral(" Отметка "));
        add("cxGridDBTableView2STATE", QStringLiteral("::"), true, QStringLiteral("Состояние"));
        add("cxGridDBTableView2SS_PRICE_TOVAR", QStringLiteral("Себестоимость"), false);
        add("cxGridDBTableView2ITOG_SS", QStringLiteral("Итого себестоимость"), true);
        add("cxGridDBTableView2HIDDEN", QStringLiteral("Служебная"), false)->setCustomizable(false);
        add("cxGridDBTableView2NOTE", QStringLiteral("Примечание"), false);
        gridHolder->resize(900, 300);

        tree = std::make_unique<grid::DBTreeList>();
        tree->setObjectName(QStringLiteral("cxDBTreeList1"));
        tree->setCaption(QStringLiteral("  "));
        tree->setColumnName(0, QStringLiteral("cxDBTreeList1NAME_GROUP"));
        tree->setColumnStatusHint(0, QStringLiteral("Группа товаров"));
        tree->setCheckField(QStringLiteral("SS_PRICE_TOVAR"), QStringLiteral(" Себестоимость "));
        tree->setColumnName(1, QStringLiteral("cxDBTreeList1SS_PRICE_TOVAR"));
    }
    void cleanup()
    {
        tree.reset();
        gridHolder.reset();
        InstallMessageScript(nullptr);
    }

    // What is offered: only customizable grid columns in column order, captions trimmed,
    // a blank or "::" caption under the alternate caption as it stands; every tree
    // column, a blank caption under the status hint; the cost-price columns locked
    // (showing their state) without the right; with both lists given, the grid's alone.
    void offeredItems_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("tree");
        QTest::addColumn<bool>("noCostPrice");
        QTest::addColumn<QStringList>("items");
        const QStringList gridFree{"Наименование|on|free", " Отметка |off|free", "Состояние|on|free",
                                   "Себестоимость|off|free", "Итого себестоимость|on|free", "Примечание|off|free"};
        QStringList gridLocked = gridFree;
        gridLocked[3] = "Себестоимость|off|locked";
        gridLocked[4] = "Итого себестоимость|on|locked";
        QTest::newRow("grid, cost price allowed") << true << false << false << gridFree;
        QTest::newRow("grid, cost price withheld") << true << false << true << gridLocked;
        QTest::newRow("tree, cost price allowed") << false << true << false
                                                  << QStringList{"Группа товаров|on|free", "Себестоимость|on|free"};
        QTest::newRow("tree, cost price withheld") << false << true << true
                                                   << QStringList{"Группа товаров|on|free", "Себестоимость|on|locked"};
        QTest::newRow("both given: the grid wins") << true << true << false << gridFree;
        QTest::newRow("neither given") << false << false << false << QStringList{};
    }
    void offeredItems()
    {
        QFETCH(bool, grid);
        QFETCH(bool, tree);
        QFETCH(bool, noCostPrice);
        QFETCH(QStringList, items);
        DataModule1->GeneralRights.NotShowPrimeCost = noCostPrice;
        QStringList seen;
        QString label;
        openChooser(grid ? view : nullptr, tree ? this->tree.get() : nullptr, [&](Tfrm_SelectVisibleFieldGrid* w) {
            seen = offered(w);
            label = w->Label1->text();
            QCOMPARE(w->windowTitle(), QStringLiteral("Выбрать поля"));
        });
        QCOMPARE(seen, items);
        QCOMPARE(label, QStringLiteral("Список товаров и услуг"));
        QVERIFY(script.said.empty());
    }

    // Unticking hides the caller's column while the chooser is still up, ticking shows
    // it again; a locked item does not move its column; closing undoes nothing.
    void toggleReachesTheColumnAtOnce_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("both");
        QTest::newRow("grid view") << true << false;
        QTest::newRow("tree list") << false << false;
        QTest::newRow("both given: the grid's column") << true << true;
    }
    void toggleReachesTheColumnAtOnce()
    {
        QFETCH(bool, grid);
        QFETCH(bool, both);
        const QString text = grid ? QStringLiteral("Наименование") : QStringLiteral("Группа товаров");
        auto shown = [&] {
            return grid ? column("cxGridDBTableView2NAME_TOVAR")->visible() && !view->tableWidget()->isColumnHidden(1)
                        : tree->columnVisible(0) && !tree->treeView()->isColumnHidden(0);
        };
        gridHolder->show();
        tree->show();
        QVERIFY(shown());
        bool hiddenWhileUp = false, shownAgain = false;
        openChooser(grid ? static_cast<QObject*>(view) : nullptr, !grid || both ? tree.get() : nullptr, [&](Tfrm_SelectVisibleFieldGrid* w) {
            QListWidgetItem* item = itemOf(w, text);
            QVERIFY(item);
            item->setCheckState(Qt::Unchecked);
            hiddenWhileUp = !shown();
            item->setCheckState(Qt::Checked);
            shownAgain = shown();
            item->setCheckState(Qt::Unchecked);
            testenv::grabTo(w, grid ? "column_chooser_grid.png" : "column_chooser_tree.png");
        });
        QVERIFY(hiddenWhileUp);
        QVERIFY(shownAgain);
        QVERIFY(!shown());   // kept after closing
        if (grid)
            QVERIFY(tree->columnVisible(0));   // the tree list is left alone

        // a locked cost-price item keeps its column as it is
        DataModule1->GeneralRights.NotShowPrimeCost = true;
        openChooser(view, nullptr, [&](Tfrm_SelectVisibleFieldGrid* w) {
            QListWidgetItem* item = itemOf(w, QStringLiteral("Итого себестоимость"));
            QVERIFY(item && !(item->flags() & Qt::ItemIsEnabled));
            item->setCheckState(Qt::Unchecked);
        });
        QVERIFY(column("cxGridDBTableView2ITOG_SS")->visible());
    }
};

QTEST_MAIN(TestColumnChooser)
#include "tst_columnchooser.moc"
