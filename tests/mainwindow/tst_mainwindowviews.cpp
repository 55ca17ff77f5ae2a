// The main window's view widgets: the filter tiles, the service tiles and the report
// tiles against the tables of their groups, the tiles' base and hover colours, the
// caption style it gives the charts of report windows, the Russian texts of a chart
// view's toolbox, of the grid views' menus and filter (builder, custom filter, filter
// box), and the look of the tile panels.
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "CoreFixtures.h"
#include "grid/TableView.h"
#include "LocalizeComponentStrings.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "RowsDataSet.h"
#include "SchedulerTaskFields.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "grid/Grid.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/AlertWindow.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include "views/filter/CustomFilterDialog.h"
#include "views/filter/FilterBox.h"
#include "views/filter/FilterBuilderDialog.h"
#include "views/scheduler/SchedulerExport.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include "views/TileControl.h"
#include "views/ViewTexts.h"
#include "views/pivot/PivotGrid.h"
#include "xlsx/WorkbookReader.h"
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using views::TileControl;
using views::TileGroup;
using views::TileItem;

namespace {

using testenv::RowsDataSet;

// one tile as its table gives it: name, caption, second text, colour ("" = the
// control's), hidden in the form
struct Tile {
    // Compared with the tile's objectName, so a renamed tile fails the table even when its caption
    // is unchanged.
    const char* name;
    // Kept as raw UTF-8 bytes and decoded with fromUtf8 in the comparison; a Latin-1 conversion
    // would garble the Cyrillic captions.
    const char* caption;
    // The second line of a tile; an empty string demands that the tile has no second text, it does
    // not skip the check.
    const char* second;
    // A "#RRGGBB" string parsed by QColor. The empty string turns the check round: the tile must
    // then report that it has no colour of its own.
    const char* colour;
    // Left out of the rows below, which makes each of them expect a tile that is not hidden, even
    // inside a hidden group.
    bool hidden = false;
};
// One group of a tile control with its tiles in display order. The order matters, because groups
// and tiles are matched by position and not looked up by name.
struct Group {
    const char* name;
    // The group's own hidden flag, independent of whether the window around it is on screen.
    bool visible;
    std::vector<Tile> tiles;
};

// Walks the control and the table side by side, stopping at the first difference. The QtTest
// macros return from this helper only, so a failure marks the test as failed but its caller
// carries on; both callers therefore make this their last step.
void compareControl(TileControl* control, const std::vector<Group>& expected)
{
    // Checked first because the next line dereferences the pointer.
    QVERIFY(control);
    const QList<TileGroup*> groups = control->groups();
    // The sizes must agree before the loop starts, since the table's index is then used on the
    // control's list. The cast is there because QCOMPARE wants both sides of the same type.
    QCOMPARE(groups.size(), int(expected.size()));
    for (size_t g = 0; g < expected.size(); ++g) {
        const Group& eg = expected[g];
        TileGroup* group = groups[int(g)];
        QCOMPARE(group->objectName(), QLatin1String(eg.name));
        // isHidden, not isVisible: a widget in a window that was not shown is invisible whatever
        // its own flag says, while isHidden still tells the two states apart. The group's name
        // goes into the message to identify the failing row.
        QVERIFY2(group->isHidden() == !eg.visible, eg.name);
        const QList<TileItem*> items = group->items();
        // A group with an empty tile list, such as TileControlGroupFogoten2, passes here with 0
        // against 0 and skips the inner loop.
        QCOMPARE(items.size(), int(eg.tiles.size()));
        for (size_t i = 0; i < eg.tiles.size(); ++i) {
            const Tile& et = eg.tiles[i];
            TileItem* item = items[int(i)];
            QCOMPARE(item->objectName(), QLatin1String(et.name));
            QCOMPARE(item->caption(), QString::fromUtf8(et.caption));
            QCOMPARE(item->secondText(), QString::fromUtf8(et.second));
            // Looks at the first character, so "" takes the branch for tiles without their own
            // colour. Comparing color() there would not tell an inherited colour from one that
            // happens to be set to the same value.
            if (*et.colour)
                QCOMPARE(item->color(), QColor(QLatin1String(et.colour)));
            else
                QVERIFY2(!item->hasOwnColor(), et.name);
            // A tile's own flag again, so the tiles of a hidden group are still expected to be not
            // hidden themselves.
            QVERIFY2(item->isHidden() == et.hidden, et.name);
        }
    }
}

} // namespace

// QtTest runs the private slots in the order of their declaration, with init and cleanup around
// each test. A test may therefore change panels, pivot fields or data sources of the window
// freely, as the next one starts with new windows. The data module is the exception: it is made
// once and shared by the whole run.
class TestMainWindowViews : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Set by init and valid only until cleanup deletes the windows; a test must not keep pointers
    // into it beyond its own end.
    Tfrm_MainWindow* mw = nullptr;
private Q_SLOTS:
    // Runs once before the first test. The data module is created here, so it exists before init
    // builds any window and is deleted only after the last one is gone.
    void initTestCase()
    {
        // Windows are shown and destroyed repeatedly during the run. By default Qt asks the
        // application to quit when the last visible window closes, which could end event loops
        // that later tests depend on.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
    }
    void cleanupTestCase() { testcore::deleteGlobalDataModule(); }
    // Runs before each test.
    void init()
    {
        // The script is started ahead of the windows so that it is already in place while they are
        // being constructed.
        testcore::beginScriptedTest(script);
        mw = testmain::newWindows();
    }
    // Runs after each test, also after a failed one, so the next test does not inherit this one's
    // windows.
    void cleanup()
    {
        // The windows go first and the message script is taken out afterwards, the reverse of
        // init, so the script is there for their destruction too.
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
    }

    // Checks the form's settings without showing the window: the panel's geometry first, then the
    // group table. Only the first group is expected to be unhidden.
    void filterTiles()
    {
        TileControl* control = mw->ui->TileControlFilterMenu;
        QCOMPARE(control->parentWidget(), mw->ui->_PanelMenuFiter);
        // Equal minimum and maximum pin the panel at 170 pixels, so a layout can neither stretch
        // nor squeeze it.
        QCOMPARE(mw->ui->_PanelMenuFiter->maximumHeight(), 170);
        QCOMPARE(mw->ui->_PanelMenuFiter->minimumHeight(), 170);
        QVERIFY(mw->ui->_PanelMenuFiter->isHidden());
        // These three measures decide where tiles land: tilePanelsLookRight expects the first tile
        // of a lone group at x 10 and y 20, exactly the two indents.
        QCOMPARE(control->itemSize(), 100);
        QCOMPARE(control->indentHorz(), 10);
        QCOMPARE(control->indentVert(), 20);
        // In this table TileControlFilterMenuItem22 is the one tile with an empty colour, so it
        // must be using the control's colour. The last group has no tiles but still has to be
        // there, since the group count is compared.
        compareControl(control, {
            {"TileControlGroupCompanys", true,
             {{"TileControlItemCompanysToDay", "За сегодня", "", "#FF6A6A"},
              {"TileControlItemCompanysFavorit", "Избранные", "", "#5E5EFF"},
              {"TileControlItemCompanyOnlyMy", "Мои", "", "#5E5EFF"},
              {"TileControlItemCompanysAll", "Все", "", "#494949"},
              {"TileControlItemCompanysChart", "Создать фильтр", "", "#FF8040"}}},
            {"TileControlGroupTask", false,
             {{"TileControlFilterMenuItem1", "Невыполненные", "", "#FF6A6A"},
              {"TileControlFilterMenuItem2", "Выполненные", "", "#009148"},
              {"TileControlFilterMenuItem26", "Горящие", "", "#DF0070"},
              {"TileControlFilterMenuItemTaskAll", "Все", "", "#494949"},
              {"TileControlFilterMenuItem4", "Создать фильтр", "", "#FF8040"}}},
            {"TileControlGroupDeal", false,
             {{"TileControlFilterMenuItem6", "Открытые", "", "#FF6A6A"},
              {"TileControlFilterMenuItem7", "Оплаченные", "", "#009148"},
              {"TileControlFilterMenuItem8", "Отказы", "", "#8D8D8D"},
              {"TileControlFilterMenuItem27", "Избранные", "", "#5B5BFF"},
              {"TileControlFilterMenuItemDealAll", "Все", "", "#494949"},
              {"TileControlItemDealChart", "Создать фильтр", "", "#FF8040"}}},
            {"TileControlGroupProcess", false,
             {{"TileControlFilterMenuItem10", "Незакрытые", "", "#FF6A6A"},
              {"TileControlFilterMenuItem11", "Закрытые", "", "#009148"},
              {"TileControlFilterMenuItem12", "Избранные", "", "#5B5BFF"},
              {"TileControlFilterMenuItemOrderAll", "Все", "", "#494949"},
              {"TileControlItemProcessChart", "Создать фильтр", "", "#FF8040"}}},
            {"TileControlGroupDocs", false,
             {{"TileControlFilterMenuItem16", "Открытые", "", "#FF6A6A"},
              {"TileControlFilterMenuItem17", "Избранные", "", "#5B5BFF"},
              {"TileControlFilterMenuItem18", "Мои", "", "#5B5BFF"},
              {"TileControlFilterMenuItemDocsAll", "Все", "", "#494949"},
              {"TileControlFilterMenuItemCharDoc", "Создать фильтр", "", "#FF8040"}}},
            {"TileControlGroupFin", false,
             {{"TileControlFilterMenuItem20", "Приходы", "", "#5B5BFF"},
              {"TileControlFilterMenuItem21", "Расходы", "", "#5B5BFF"},
              {"TileControlFilterMenuItem22", "Оплаченные", "", ""},
              {"TileControlFilterMenuItemFinanceAll", "Все", "", "#494949"},
              {"TileControlItemFinChart", "Создать фильтр", "", "#FF8040"}}},
            {"TileControlGroupFogoten1", false,
             {{"TileControlFilterMenuItem9", "Показать только забытых", "", "#CC00CC"},
              {"TileControlFilterMenuItem15", "Отменить определение забытых", "", "#494949"},
              {"TileControlFilterMenuItem14", "Пояснить что такое забытые", "", "#0080FF"},
              {"TileControlFilterMenuItem19", "Справочник типов контрагентов", "", "#0080FF"}}},
            {"TileControlGroupFogoten2", false, {}},
        });
    }

    // The same comparison as for the filter tiles, here with rows that have a second text.
    void serviceTiles()
    {
        TileControl* control = mw->ui->TileControlOfService;
        QCOMPARE(control->parentWidget(), mw->ui->PanelService);
        QVERIFY(mw->ui->PanelService->isHidden());
        // Only the upper limit is checked here; unlike the filter panel, the minimum is not.
        QCOMPARE(mw->ui->PanelService->maximumHeight(), 206);
        // The interface group is the only one expected to be unhidden.
        compareControl(control, {
            {"TileControlGroupUsers", false,
             {{"TileControlItemUserList", "Список", "", "#369CF8"},
              {"TileControlItemGroupList", "Группы доступа", "", "#369CF8"},
              {"TileControlItemUserOtdList", "Отделы", "", "#369CF8"}}},
            {"TileControlGroupInterface", true,
             {{"TileControlOfServiceItemModules", "Вкл. модули", "", "#8080FF"},
              {"TileControlOfServiceItemMasterForm", "Мастер форм", "", "#8080FF"},
              {"TileControlOfServiceItemColumns", "Поля", "Добавленные", "#8080FF"},
              {"TileControlOfServiceItemSPR", "Справочники", "Добавленные", "#8080FF"}}},
            {"TileControlOfServiceGroupImport", false,
             {{"TileControlOfServiceItem1", "Контрагенты", "", "#369CF8"},
              {"TileControlOfServiceItem2", "Товары и услуги", "", "#369CF8"}}},
            {"TileControlOfServiceGroupVersion", false,
             {{"TileControlOfServiceItem5", "Инструкция", "", "#8080FF"},
              {"TileControlOfServiceItem4", "Верcия", "", "#8080FF"},
              {"TileControlOfServiceItem7", "Разработчик", "", "#8080FF"}}},
            {"TileControlOfServiceGroupMessage", false,
             {{"TileControlOfServiceItem6", "Типы", "Сообщений", "#369CF8"},
              {"TileControlOfServiceItem8", "Признаки", "Сообщений", "#369CF8"}}},
        });
    }

    // Checks names, captions and hidden flags with its own lists instead of compareControl, so the
    // tiles' colours are not covered here.
    void reportTiles()
    {
        TileControl* control = mw->ui->TileControlReports;
        // the tiles fill the report area of the analytics page
        QVERIFY(mw->ui->ScrollBox1->isAncestorOf(control));
        // Together with the line above this fixes the chain from tab to scroll box to tile
        // control; isAncestorOf is used for the inner step because a scroll area places its
        // content inside a viewport widget.
        QCOMPARE(mw->ui->ScrollBox1->parentWidget(), mw->ui->cxTabSheetReportTiles);
        const QList<TileGroup*> groups = control->groups();
        // Must hold before the loop below, which indexes the groups with 0 to 2.
        QCOMPARE(groups.size(), 3);
        // One inner list per group, in display order and including hidden tiles.
        const QList<QStringList> captions{
            {"ЗАДАЧИ", "ЗВОНКИ", "ДОКУМЕНТЫ", "РЕЗУЛЬТАТИВНОСТЬ"},
            {"ФИНАНСЫ", "СКЛАД", "ЗАКАЗЫ", "СДЕЛКИ", "РЕЙТИНГ"},
            {"СПИСОК КОНТРАГЕНТОВ", "ВОРОНКА ПРОДАЖ", "ABC-XYZ", "ДНИ РОЖДЕНИЯ", "ПОДКЛЮЧЕНИЯ"}};
        // The numbers in the names do not follow the display order, so this list guards against a
        // tile keeping its caption but changing places with another object.
        const QList<QStringList> names{
            {"dxTileControl1Item2", "dxTileControl1Item1", "dxTileControl1Item4", "dxTileControl1Item7"},
            {"dxTileControl1Item3", "dxTileControl1Item6", "dxTileControl1Item5", "TileControlReportsItemDeal",
             "dxTileControl1Item8"},
            {"dxTileControl1Item11", "dxTileControl1Item10", "dxTileControl1Item12", "dxTileControl1Item9",
             "dxTileControl1Item16"}};
        for (int g = 0; g < 3; ++g) {
            // The lists are collected first and compared whole, so a missing, extra or swapped
            // tile shows up as a difference at one index.
            QStringList c, n;
            for (TileItem* item : groups[g]->items()) {
                c << item->caption();
                n << item->objectName();
                // Sits inside the tile loop and so runs only for groups that have tiles; the list
                // comparisons below make sure that none of the three is empty.
                QVERIFY(!groups[g]->isHidden());
            }
            QCOMPARE(c, captions[g]);
            QCOMPARE(n, names[g]);
        }
        // the two tiles hidden in the form, and the subtitles
        QVERIFY(control->itemByName("dxTileControl1Item6")->isHidden());
        QVERIFY(control->itemByName("dxTileControl1Item8")->isHidden());
        QCOMPARE(groups[0]->visibleItems().size(), 4);
        // The second group has five tiles, and Item6 and Item8 are hidden, which leaves 3. In the
        // first group nothing is hidden, hence 4 of 4 above.
        QCOMPARE(groups[1]->visibleItems().size(), 3);
        QCOMPARE(control->itemByName("dxTileControl1Item1")->secondText(), QStringLiteral("IP телефония"));
        QCOMPARE(control->itemByName("dxTileControl1Item7")->secondText(),
                 QStringLiteral("Количество действий до совершения сделки"));
        QCOMPARE(control->itemByName("dxTileControl1Item8")->secondText(), QStringLiteral("Рейтинг товаров и услуг"));
        QCOMPARE(control->itemByName("dxTileControl1Item11")->secondText(),
                 QStringLiteral("Полный список с контактными лицами"));
        // The trailing space belongs to the expected text; trimming it here would make the
        // comparison fail.
        QCOMPARE(control->itemByName("dxTileControl1Item16")->secondText(),
                 QStringLiteral("Подключения пользователей. "));
    }

    // Both members are public values of the window and are expected to hold the same colour, so a
    // change to one of them needs a deliberate change here.
    void tileAndHoverColours()
    {
        QCOMPARE(mw->TileBaseColor, QColor(QStringLiteral("#494949")));
        QCOMPARE(mw->MenuHoverColor, QColor(QStringLiteral("#494949")));
    }

    // Report windows call this on show: every chart view of the window, shown or not,
    // gets the caption style (bold, 13 pixels, black) on all eight diagram kinds.
    void reportChartsGetTheCaptionStyle()
    {
        // A plain widget stands for a report window and is never shown, so the styling cannot
        // depend on a show event of the charts. It is on the stack and owns the grid through the
        // parent given below.
        QWidget report;
        auto* grid = new views::ChartGrid(&report);
        // Two levels, because styling just the first or the current chart view would go unnoticed
        // with a single one.
        views::ChartView* first = grid->addLevel(QStringLiteral("Ответственный"), QStringLiteral("cxGrid2DBChartView1"));
        views::ChartView* second = grid->addLevel(QStringLiteral("Тип"), QStringLiteral("cxGrid2DBChartView2"));
        // Gets only the window, so it has to find the chart views among the widgets below it.
        mw->PrepareReportCharts(&report);
        for (views::ChartView* v : {first, second})
            for (views::DiagramKind k : views::diagramKinds()) {
                // The list of kinds also contains the "no diagram" entry, which has no values to
                // caption. Nine entries less this one give the eight kinds that are checked.
                if (k == views::DiagramKind::None)
                    continue;
                const views::ValueCaptionStyle style = v->valueCaptionStyle(k);
                QVERIFY(style.font.bold());
                QCOMPARE(style.font.pixelSize(), 13);
                // value(0) gives an empty string for an empty family list, so a missing font
                // family ends in a failed comparison and not in an out-of-range access.
                QCOMPARE(style.font.families().value(0), QStringLiteral("Segoe UI Symbol"));
                QCOMPARE(style.color, QColor(Qt::black));
            }
    }

    // The window's construction installed the Russian texts: a chart view reads them.
    void chartToolboxReadsRussian()
    {
        // The texts are put in place before the view is constructed, so its labels and buttons are
        // created with the Russian words available.
        LocalizeComponentStrings();
        views::ChartView view;
        // The label is reached by its object name, which does not change with the language, and
        // only then is its text compared.
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("DiagramSelectorLabel"))->text(),
                 QStringLiteral("Выбор диаграммы"));
        // Nothing was selected yet, so this also fixes the initial diagram kind of a new view.
        QCOMPARE(view.diagramSelector()->currentText(), QStringLiteral("Гистограмма"));
        QCOMPARE(view.customizeButton()->text(), QStringLiteral("Настроить диаграмму"));
        QStringList kinds;
        for (int i = 0; i < view.diagramSelector()->count(); ++i)
            kinds << view.diagramSelector()->itemText(i);
        // Compares the whole list in order. The "no diagram" entry comes last, and the first entry
        // is the one found selected above.
        QCOMPARE(kinds, (QStringList{"Гистограмма", "Линейчатая диаграмма", "График", "Диаграмма с областями",
                                     "Круговая диаграмма", "Гистограмма с накоплением",
                                     "Линейчатая диаграмма с накоплением", "Диаграмма с областями с накоплением",
                                     "Нет диаграммы"}));
        // The smallest data that can yield a hint: one category and one series with one value.
        views::ChartData d;
        d.categories = QStringList{QStringLiteral("Москва")};
        d.series.push_back({QStringLiteral("Кол-во"), true, {ado::Decimal(3)}});
        view.setValues(d);
        // The hint is put together as series, "для", category, "есть", value. With the series
        // "Кол-во", the category "Москва" and the value 3 this gives "Кол-во для Москва есть 3".
        QCOMPARE(view.valueHint(0, 0), QStringLiteral("Кол-во для Москва есть 3"));
    }

    // The pivot grid of the analytics page: unbound, "ИТОГО" totals, totals for single
    // values; the widgets' pivot texts read Russian.
    void pivotGridOnTheAnalyticsPage()
    {
        views::PivotGrid* grid = mw->ui->OLAPGrid;
        // Must pass before anything else in the test, as every later check on the form's grid goes
        // through this pointer.
        QVERIFY(grid);
        // the pivot over its drill-down grid, both on the analytics tab
        QVERIFY(mw->ui->cxTabSheetReportOlap->isAncestorOf(grid));
        QVERIFY(mw->ui->cxTabSheetReportOlap->isAncestorOf(mw->OLAPDrillDownGrid));
        // None means that no data source is attached, so the checks below read settings of the
        // form and not results of loaded data.
        QCOMPARE(grid->engine()->sourceKind(), views::PivotEngine::SourceKind::None);
        // The form's grid has captions of its own. The fresh grid further down reads "Общий итог"
        // from the text table, which shows that the two do not affect each other.
        QCOMPARE(grid->rowGrandTotalCaption(), QStringLiteral("ИТОГО"));
        QCOMPARE(grid->columnGrandTotalCaption(), QStringLiteral("ИТОГО"));
        QVERIFY(grid->totalsForSingleValues());
        LocalizeComponentStrings();
        // A grid without any settings from the form, so that what it shows comes from the
        // installed texts alone.
        views::PivotGrid fresh;
        QCOMPARE(fresh.areaHintText(views::PivotArea::Row), QStringLiteral("Перетащите сюда поля строк"));
        QCOMPARE(fresh.areaHintText(views::PivotArea::Column), QStringLiteral("Перетащите сюда поля столбцов"));
        QCOMPARE(fresh.areaHintText(views::PivotArea::Data), QStringLiteral("Перетащите сюда поля данных"));
        QCOMPARE(fresh.areaHintText(views::PivotArea::Filter), QStringLiteral("Перетащите сюда поля фильтра"));
        QCOMPARE(fresh.rowGrandTotalCaption(), QStringLiteral("Общий итог"));
        QCOMPARE(fresh.columnGrandTotalCaption(), QStringLiteral("Общий итог"));
        // The caption of a group's total is the group's value followed by "Итог"; the call is
        // static and needs no grid.
        QCOMPARE(views::PivotTable::totalCaption(QStringLiteral("Москва")), QStringLiteral("Москва Итог"));
        // Having its own total captions must not cut the form's grid off from the translated
        // hints.
        QCOMPARE(grid->areaHintText(views::PivotArea::Row), QStringLiteral("Перетащите сюда поля строк"));
        // This test does not show the window, so no layout has given the grid a useful size for
        // the picture.
        grid->resize(800, 300);
        testenv::grabTo(grid, QStringLiteral("main_olap_grid.png"));
    }

    // "Сохранить в ini файл" passes "rep<ID>.ini" in the current folder: the layout read
    // back by a fresh pivot; the file's content is re-created each time.
    void savePivotLayoutToIni()
    {
        // Keeps the files out of the folder the tests run in; the directory is removed when the
        // object goes out of scope.
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // The window is given a bare file name, which is resolved against the current folder.
        // Without this switch the file would land wherever the test was started.
        QVERIFY(QDir::setCurrent(dir.path()));
        views::PivotEngine* e = mw->ui->OLAPGrid->engine();
        // Groups the changes to the fields into one update that ends with endUpdate, so the engine
        // is not asked to settle on half-configured states.
        e->beginUpdate();
        // Four fields, so that the row, column and data areas are each used once and one field is
        // left over to be made invisible.
        for (const char* name : {"ID", "REGION", "YEAR", "AMOUNT"})
            e->createField(QString::fromLatin1(name));
        e->fieldByName(QStringLiteral("REGION"))->setArea(views::PivotArea::Row);
        e->fieldByName(QStringLiteral("REGION"))->setSortOrder(views::PivotSortOrder::Descending);
        // The null QVariant stands next to an ordinary text on purpose: an excluded blank value
        // has to survive the way through a text file and come back as null, not as an empty
        // string.
        e->fieldByName(QStringLiteral("REGION"))->setExcludedValues({QStringLiteral("Юг"), QVariant()});
        e->fieldByName(QStringLiteral("YEAR"))->setArea(views::PivotArea::Column);
        e->fieldByName(QStringLiteral("AMOUNT"))->setArea(views::PivotArea::Data);
        // A setting that differs from the other fields, so that the visible flag is tested in both
        // states.
        e->fieldByName(QStringLiteral("ID"))->setVisible(false);
        e->endUpdate();
        {
            // The braces around this matter: the QFile is flushed and closed at their end, before
            // the window writes to the same name.
            QFile old(QStringLiteral("rep7.ini"));   // whatever was there before goes
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[Old]\nJunk=1\n");
        }
        mw->SavePivotLayoutToIni(QStringLiteral("rep7.ini"));
        // Looks with the absolute path, which proves that the file was written to the temporary
        // folder.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("rep7.ini"))));

        views::PivotEngine fresh;
        // The fields are created in the reverse order of the saved engine. A restore that matched
        // them by position would give AMOUNT the settings of ID; only matching by field name
        // passes the comparison below.
        for (const char* name : {"AMOUNT", "YEAR", "REGION", "ID"})
            fresh.createField(QString::fromLatin1(name));
        // Also uses the relative name, so it has to come before the current folder is changed
        // back.
        QVERIFY(fresh.restoreLayoutFromIni(QStringLiteral("rep7.ini")));
        // Done before the temporary directory is destroyed, because some platforms cannot remove a
        // folder that is still the current one.
        QDir::setCurrent(previous);
        // Compares field by field through the name. The enums are cast to int so that a failure
        // prints the two values.
        for (const views::PivotField* f : e->fields()) {
            const views::PivotField* g = fresh.fieldByName(f->fieldName());
            QCOMPARE(int(g->area()), int(f->area()));
            QCOMPARE(g->areaIndex(), f->areaIndex());
            QCOMPARE(g->visible(), f->visible());
            QCOMPARE(int(g->sortOrder()), int(f->sortOrder()));
            QCOMPARE(g->excludedValues(), f->excludedValues());
        }
    }

    // The grid views' filter reads Russian: the builder, the custom filter, the box.
    // The menus of a grid view's header and of its group-by box read Russian: the items
    // the program's table names with its words, the others with the widgets' own.
    void gridMenusReadRussian()
    {
        // Installed before the view is built, so that neither the view nor its menus start with
        // other texts.
        LocalizeComponentStrings();
        grid::TableView view;
        grid::Column* name = view.addColumn(QStringLiteral("ColName"));
        name->setFieldName(QStringLiteral("NAME"));
        name->setCaption(QStringLiteral("Наименование"));
        view.resize(600, 300);
        view.show();
        // The header needs its real geometry for the click position below, and a popup needs a
        // window that is actually on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Returns the texts of the menu that openMenu brings up. The list is returned as soon as
        // openMenu comes back, so this relies on openMenu blocking in the menu's event loop; the
        // timer fires inside that loop, reads the entries and closes the menu.
        auto itemsOf = [](const std::function<void()>& openMenu) {
            QStringList items;
            QTimer poll;
            // Repeats every 10 ms because the popup may not be there at the first tick; ticks
            // without an active menu do nothing.
            poll.setInterval(10);
            // Capturing locals by reference is fine here: the timer is a local too, and its
            // connection ends with it when the lambda returns.
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    // Stopped before the entries are read, so a further tick cannot add them a
                    // second time.
                    poll.stop();
                    for (QAction* a : menu->actions())
                        if (!a->isSeparator())
                            items << a->text();
                    // Ends the menu's event loop, which lets openMenu return. Without it the test
                    // would hang at this point.
                    menu->close();
                }
            });
            // Has to be running before the menu opens, since no code after openMenu is reached
            // while the menu is up.
            poll.start();
            openMenu();
            return items;
        };
        QHeaderView* header = view.tableWidget()->horizontalHeader();
        // Ten pixels into the first section, so the request falls on the Наименование column and
        // not on its border or the empty part of the header.
        const QPoint onName(header->sectionViewportPosition(0) + 10, 10);
        // The signal is emitted directly instead of sending a mouse event, which makes the test
        // independent of how the platform triggers context menus.
        const QStringList headerItems = itemsOf([&] { Q_EMIT header->customContextMenuRequested(onName); });
        // Checks for presence only, so the menu may hold further entries and the order is free. On
        // failure the message lists the entries that were found.
        for (const QString& item : {QStringLiteral("Сортировать по возрастанию"), QStringLiteral("Сортировать по убыванию"),
                                    QStringLiteral("Отменить сортировку"), QStringLiteral("Группировать по этому столбцу"),
                                    QStringLiteral("Показать панель группировки"), QStringLiteral("Скрыть этот столбец"),
                                    QStringLiteral("Подобрать ширину"), QStringLiteral("Подобрать ширину (все столбцы)"),
                                    QStringLiteral("Конфигурирование"), QStringLiteral("(Пользовательский...)")})
            QVERIFY2(headerItems.contains(item), qPrintable(item + QStringLiteral(" in ") + headerItems.join(" | ")));

        // Grouping the column and showing the box turns two entries into their opposites, which is
        // why the same menu is opened a second time.
        view.groupBy(name);
        view.setGroupByBox(true);
        const QStringList groupedItems = itemsOf([&] { Q_EMIT header->customContextMenuRequested(onName); });
        QVERIFY(groupedItems.contains(QStringLiteral("Отменить группировку по столбцу")));
        QVERIFY(groupedItems.contains(QStringLiteral("Скрыть панель группировки")));
        auto* box = view.findChild<QLabel*>(QStringLiteral("GroupByBox"));
        // The box has its own menu. Its list is compared in full and in order, and the first entry
        // contains the column's caption, not its field name.
        const QStringList boxItems = itemsOf([&] { Q_EMIT box->customContextMenuRequested(QPoint(5, 5)); });
        QCOMPARE(boxItems, (QStringList{QStringLiteral("Отменить группировку по столбцу «Наименование»"),
                                        QStringLiteral("Развернуть все группы"), QStringLiteral("Свернуть все группы"),
                                        QStringLiteral("Отменить группировку"), QStringLiteral("Скрыть панель группировки")}));
        // not one English word in any of them
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        // Covers entries that are not in the lists above as well. The column's caption is
        // Cyrillic, so a field name such as NAME or an untranslated entry is what would trip the
        // pattern.
        for (const QString& item : headerItems + groupedItems + boxItems)
            QVERIFY2(!item.contains(latin), qPrintable(item));
        // the program's table still wins where it names a text
        QCOMPARE(views::text(views::area::Grid, "Customization"), QStringLiteral("Конфигурирование"));
        // A key close to the one above with a different text: "Customization" belongs to the menu
        // entry, "Customize..." to the button of the filter box checked in filterTextsReadRussian.
        QCOMPARE(views::text(views::area::Grid, "Customize..."), QStringLiteral("Настроить фильтр.."));
    }

    // Goes from the fixed texts of the two dialogs to texts composed from real criteria, and takes
    // pictures of all three widgets at the end.
    void filterTextsReadRussian()
    {
        LocalizeComponentStrings();
        // One field of each kind used here: text, number and date. The first one also serves the
        // custom filter dialog below.
        const QList<views::FilterField> fields{
            {QStringLiteral("NAME"), QStringLiteral("Наименование"), views::FieldKind::Text, {}},
            {QStringLiteral("AMOUNT"), QStringLiteral("Сумма"), views::FieldKind::Number, {}},
            {QStringLiteral("DAT"), QStringLiteral("Дата"), views::FieldKind::Date, {}}};
        views::FilterBuilderDialog builder(fields);
        QCOMPARE(builder.windowTitle(), QStringLiteral("Конструктор фильтров"));
        // Finds a button by its object name, so that the identity of the button does not depend on
        // the text being tested.
        const auto buttonText = [](QWidget* w, const char* name) {
            return w->findChild<QPushButton*>(QString::fromLatin1(name))->text();
        };
        QCOMPARE(buttonText(&builder, "ButtonRemoveRow"), QStringLiteral("Удалить запись"));
        QCOMPARE(buttonText(&builder, "ButtonAddCondition"), QStringLiteral("Добавить условие"));
        QCOMPARE(buttonText(&builder, "ButtonAddGroup"), QStringLiteral("Добавить группу"));
        QCOMPARE(buttonText(&builder, "ButtonClearAll"), QStringLiteral("Очистить все"));
        QCOMPARE(buttonText(&builder, "ButtonOpen"), QStringLiteral("Открыть..."));
        QCOMPARE(buttonText(&builder, "ButtonSaveAs"), QStringLiteral("Сохранить как..."));
        QCOMPARE(buttonText(&builder, "ButtonApply"), QStringLiteral("Принять"));
        QCOMPARE(buttonText(&builder, "ButtonOK"), QStringLiteral("ОК"));
        QCOMPARE(buttonText(&builder, "ButtonCancel"), QStringLiteral("Отмена"));
        // The root row is drawn by a widget set on the tree item, so its labels and combo box are
        // searched below that widget and not in the whole dialog.
        QWidget* root = builder.tree()->itemWidget(builder.rootItem(), 0);
        QCOMPARE(root->findChild<QLabel*>(QStringLiteral("LabelFilter"))->text(), QStringLiteral("Фильтр"));
        QCOMPARE(root->findChild<QLabel*>(QStringLiteral("LabelApplies"))->text(), QStringLiteral("принять следующие условия"));
        auto* join = root->findChild<QComboBox*>(QStringLiteral("ComboJoin"));
        QStringList joins;
        for (int i = 0; i < join->count(); ++i)
            joins << join->itemText(i);
        // The order is part of the check: and, or, and then the two negated joins.
        QCOMPARE(joins, (QStringList{"И", "ИЛИ", "ИСКЛЮЧАЮЩЕЕ И", "ИСКЛЮЧАЮЩЕЕ ИЛИ"}));

        views::CustomFilterDialog custom(fields[0]);
        QCOMPARE(custom.windowTitle(), QStringLiteral("Новый фильтр"));
        QCOMPARE(custom.findChild<QLabel*>(QStringLiteral("LabelShowRows"))->text(), QStringLiteral("Показать здесь ряды:"));
        QCOMPARE(custom.findChild<QLabel*>(QStringLiteral("LabelHintSingle"))->text(),
                 QStringLiteral("Используйте _ для обозначения любого одного символа"));
        QCOMPARE(custom.findChild<QLabel*>(QStringLiteral("LabelHintSeries"))->text(),
                 QStringLiteral("Используйте % для обозначения любой последовательности символов"));
        // The entry is located by the operator stored as its data, so the check holds wherever the
        // operator stands in the list.
        QCOMPARE(custom.operatorBox(0)->itemText(custom.operatorBox(0)->findData(int(views::FilterOperator::Like))),
                 QStringLiteral("текст равен значению"));
        // Read straight from the text table, as the dialogs above are in no state in which these
        // error messages would be on show.
        QCOMPARE(views::text(views::area::FilterBuilder, "Invalid value"), QStringLiteral("Неверное значение"));
        QCOMPARE(views::text(views::area::FilterBuilder, "Can't build filter from source"),
                 QStringLiteral("Невозможно построить фильтр из источника"));

        // a view with its filter box and filter row, in Russian words
        RowsDataSet rows({{QStringLiteral("NAME"), QMetaType::QString}, {QStringLiteral("AMOUNT"), QMetaType::Type(qMetaTypeId<ado::Decimal>())},
                          {QStringLiteral("CITY"), QMetaType::Int}},
                         {{QStringLiteral("Иванов"), ado::Decimal(120).toVariant(), 1},
                          {QStringLiteral("ивашкин"), ado::Decimal(80).toVariant(), QVariant()},
                          {QStringLiteral("Петров"), ado::Decimal(75).toVariant(), 2}});
        rows.open();
        // Declared after the rows and before the view. Locals are destroyed in reverse order, so
        // the view goes first, then the source, then the data it refers to.
        ado::DataSource source(&rows);
        grid::TableView view;
        view.setDataSource(&source);
        view.setFilterRow(true);
        // The columns have to exist before the calls below can find them by field name and set
        // their captions.
        view.createColumnsForFields();
        view.columnByFieldName(QStringLiteral("NAME"))->setCaption(QStringLiteral("Наименование"));
        view.columnByFieldName(QStringLiteral("AMOUNT"))->setCaption(QStringLiteral("Сумма"));
        grid::EditorProperties city;
        // Maps the stored numbers to city names: 1 is shown as Москва and 2 as Тула. The second
        // row has no city at all, which is what the Blanks condition needs.
        city.lookupItems = {{1, QStringLiteral("Москва")}, {2, QStringLiteral("Тула")}};
        view.columnByFieldName(QStringLiteral("CITY"))->setCaption(QStringLiteral("Город"));
        view.columnByFieldName(QStringLiteral("CITY"))->setEditor(city);
        views::FilterCriteria c;
        // Reads as AMOUNT > 50 and (NAME begins with "ив" or not (CITY is blank)). NotAnd around a
        // single condition is a plain negation. The nesting is there so that the filter text has
        // to show an outer join, an inner join and a negation.
        c.setRoot(views::FilterNode::ofGroup(views::FilterJoin::And, {
            views::FilterNode::ofCondition({QStringLiteral("AMOUNT"), views::FilterOperator::Greater, 50}),
            views::FilterNode::ofGroup(views::FilterJoin::Or, {
                views::FilterNode::ofCondition({QStringLiteral("NAME"), views::FilterOperator::BeginsWith, QStringLiteral("ив")}),
                views::FilterNode::ofGroup(views::FilterJoin::NotAnd, {
                    views::FilterNode::ofCondition({QStringLiteral("CITY"), views::FilterOperator::Blanks})})})}));
        view.filter()->setCriteria(c);
        // All three rows pass, by different ways. The amounts 120, 80 and 75 exceed 50. "ивашкин"
        // has no city and passes by its name; "Петров" fails on the name and passes because city 2
        // is not blank; "Иванов" has city 1 and passes on that alone.
        QCOMPARE(view.rowCount(), 3);
        views::FilterBox* box = view.filterBoxWidget();
        // The text uses the column captions instead of the field names, quotes the values, puts
        // nested groups in brackets and leaves the outermost one without them.
        QCOMPARE(box->filterText(),
                 QStringLiteral("Сумма более чем '50' и (Наименование начинается с 'ив' или не (Город пусто))"));
        QCOMPARE(box->customizeButton()->text(), QStringLiteral("Настроить фильтр.."));
        QCOMPARE(box->clearButton()->toolTip(), QStringLiteral("Очистить фильтр"));
        view.resize(560, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        testenv::grabTo(&view, QStringLiteral("filter_view_russian.png"));
        // Given to the builder only now, so the earlier checks ran on an empty one, while the
        // picture shows the nested conditions of the view.
        builder.setCriteria(view.filter()->criteria());
        builder.resize(720, 300);
        builder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builder));
        testenv::grabTo(&builder, QStringLiteral("filter_builder_russian.png"));
        custom.show();
        QVERIFY(QTest::qWaitForWindowExposed(&custom));
        testenv::grabTo(&custom, QStringLiteral("filter_custom_russian.png"));
    }

    // The tasks page's scheduler and its storage: the task list's fields mapped, both
    // sources unbound, the built-in working day, reminders five minutes before.
    void schedulerOnTheTasksPage()
    {
        // Taken from the form, whereas the storage below is a member of the window itself; the
        // test checks that the two are connected.
        views::SchedulerView* scheduler = mw->ui->cxScheduler1;
        QVERIFY(mw->ui->TabSheetContactsPlan->isAncestorOf(scheduler));
        QVERIFY(scheduler->isAncestorOf(scheduler->dateNavigator()));
        views::SchedulerStorage* storage = mw->cxSchedulerDBStorage1;
        QVERIFY(storage);
        QCOMPARE(storage->objectName(), QStringLiteral("cxSchedulerDBStorage1"));
        QCOMPARE(scheduler->storage(), storage);
        // Unbound in a new window. schedulerExportReadsRussian binds its own source and clears it
        // again.
        QVERIFY(!storage->dataSource());
        QVERIFY(!storage->resourceDataSource());
        // the task list's fields as the tasks page maps them
        views::SchedulerStorage expected;
        // Fills a separate storage with the expected mapping, so the field names are not repeated
        // here.
        schedulertest::mapTaskFields(expected);
        // Goes through the roles by number, so a role that the expected storage leaves without a
        // field must be without one in the window's storage too.
        for (int r = 0; r < views::SchedulerRoleCount; ++r)
            QCOMPARE(storage->fieldName(views::SchedulerRole(r)), expected.fieldName(views::SchedulerRole(r)));
        QCOMPARE(storage->customFieldNames(), expected.customFieldNames());
        QCOMPARE(storage->resourceIdFieldName(), expected.resourceIdFieldName());
        QCOMPARE(storage->resourceNameFieldName(), expected.resourceNameFieldName());
        QVERIFY(storage->remindersEnabled());
        // The export test depends on this value: a task at 10:00 has to be reminded at 9:55.
        QCOMPARE(storage->reminderMinutesBeforeStart(), 5);
        QCOMPARE(scheduler->workStart(), QTime(8, 0));
        QCOMPARE(scheduler->workFinish(), QTime(17, 0));
    }

    // The export of the scheduler, read back: the Russian column captions and the
    // reminder five minutes before the start.
    void schedulerExportReadsRussian()
    {
        ado::Connection connection;
        // A connection of its own to a fresh test database, independent of the data module shared
        // by the run.
        connection.setSettings(testdb::freshDatabase());
        connection.open();
        ado::Query tasks(&connection);
        // Selects constants without a table, so no data has to be prepared. The aliases carry the
        // meaning, because the storage finds its values by these field names. The result is one
        // task on 11 March 2024 from 10:00 to 11:30.
        tasks.setSql(QStringLiteral(
            "SELECT 7 AS ID_CONTACT, timestamp '2024-03-11 10:00' AS DATA_CONTACT, "
            "timestamp '2024-03-11 11:30' AS DATA_CONTACT_FINAL, 10 AS ID_MANAGER, 'Звонок' AS DISCRIPTION_VID_CONTCT, "
            "'ООО Ромашка' AS COMPANY_NAME, 'Обсудить договор' AS PRIMECHANIE, 7915775 AS COLOR_SCHLURER"));
        tasks.open();
        ado::DataSource source(&tasks);
        mw->cxSchedulerDBStorage1->setDataSource(&source);
        // Unbinds on every way out, including the early return of a failed check. The storage
        // lives until cleanup, while source and query are locals. The guard is declared after both
        // and is therefore destroyed before them.
        auto unbind = qScopeGuard([&] { mw->cxSchedulerDBStorage1->setDataSource(nullptr); });
        QTemporaryDir dir;
        const QString file = dir.filePath(views::schedulerExportFileName());
        // The range runs from Monday 11 to Sunday 17 March 2024, and the task lies on its first
        // day, so the start of the range has to be inclusive.
        views::exportSchedulerEvents(*mw->cxSchedulerDBStorage1, QDate(2024, 3, 11), QDate(2024, 3, 17), file);
        const xlsx::SheetData sheet = xlsx::WorkbookReader(file).readSheet(0);
        QStringList header;
        // Row 0 holds the captions. The whole row is collected, so an additional column fails the
        // comparison as much as a missing one.
        for (int c = 0; c < sheet.columnCount(); ++c)
            header << sheet.value(0, c).toString();
        QCOMPARE(header, (QStringList{"Задача", "Дата начала", "Время начала", "Дата окончания", "Время окончания",
                                      "Событие на весь день", "Напоминание вкл/выкл", "Дата напоминания",
                                      "Время напоминания", "Категории", "Описание", "Контрагент",
                                      "Показывать время как"}));
        // One row of captions and one for the single task.
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.value(1, 0).toString(), QStringLiteral("Звонок"));
        QCOMPARE(sheet.value(1, 6).toBool(), true);
        QCOMPARE(sheet.value(1, 7).toDate(), QDate(2024, 3, 11));
        // The start at 10:00 less the five minutes set in the storage gives 9:55, on the same date
        // as the task.
        QCOMPARE(sheet.value(1, 8).toTime(), QTime(9, 55));
        QCOMPARE(sheet.value(1, 11).toString(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(sheet.value(1, 12).toString(), QStringLiteral("Занят"));
        // the page as it looks with the task bound
        mw->ui->cxScheduler1->selectDays(QDate(2024, 3, 11), QDate(2024, 3, 11));
        // The outer page is switched first and the inner one after it, since the scheduler's tab
        // lies inside the tasks page.
        mw->ui->suiPageControl1->setCurrentWidget(mw->ui->cxTabSheetTask);
        mw->ui->PageControl_contacts->setCurrentWidget(mw->ui->TabSheetContactsPlan);
        // The window is not shown in this test, so the size for the picture is set by hand.
        mw->ui->TabSheetContactsPlan->resize(1100, 600);
        testenv::grabTo(mw->ui->TabSheetContactsPlan, QStringLiteral("main_scheduler_page.png"));
    }

    // The alert belongs to the main window. The last check ties it to the window's screen and
    // would catch an alert set up for another one.
    void alertWindowOfTheMainWindow()
    {
        QCOMPARE(mw->AlertMsg->objectName(), QStringLiteral("AlertMsg"));
        QCOMPARE(mw->AlertMsg->displayTime(), 7000);
        QCOMPARE(mw->AlertMsg->screen(), mw->screen());
    }

    // The tile panels as the user sees them (the main window shown after a cancelled log-in).
    void tilePanelsLookRight()
    {
        bool done = false;
        // Registered before show, because the log-in window comes up as a consequence of it. The
        // first function is evaluated when a modal window appears, so it reads the global pointer
        // at that time; the second does nothing to the dialog.
        testenv::whenModalShows([](QWidget* w) { return w == frm_ConectWindow; }, [](QWidget*) {}, done);
        mw->resize(1280, 800);
        mw->show();
        // Keeps processing events until the log-in window has been dealt with, for at most 10
        // seconds. Going on earlier would take the pictures with a modal dialog still in the way.
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // The panel is hidden in the form, as filterTiles checks, so it is shown by hand. The
        // event processing after it lets the layout and painting happen before the picture.
        mw->ui->_PanelMenuFiter->show();
        QCoreApplication::processEvents();
        testenv::grabTo(mw->ui->_PanelMenuFiter, QStringLiteral("main_filter_tiles.png"));
        // the deals group alone, then the forgotten counterparties
        mw->ui->TileControlFilterMenu->showOnlyGroup(mw->ui->TileControlGroupDeal);
        QCoreApplication::processEvents();
        // The deals group is the third of the control, yet its first tile must sit exactly at the
        // indents of 10 and 20. Hidden groups must therefore leave no gap.
        QCOMPARE(mw->ui->TileControlFilterMenuItem6->mapTo(mw->ui->TileControlFilterMenu, QPoint(0, 0)),
                 QPoint(10, 20));
        testenv::grabTo(mw->ui->_PanelMenuFiter, QStringLiteral("main_filter_tiles_deals.png"));
        mw->ui->TileControlFilterMenu->showOnlyGroup(mw->ui->TileControlGroupFogoten1);
        QCoreApplication::processEvents();
        testenv::grabTo(mw->ui->_PanelMenuFiter, QStringLiteral("main_filter_tiles_forgotten.png"));
        // Hidden again before the service panel is shown, so that the two panels do not share the
        // space in the next picture.
        mw->ui->_PanelMenuFiter->hide();
        mw->ui->PanelService->show();
        QCoreApplication::processEvents();
        testenv::grabTo(mw->ui->PanelService, QStringLiteral("main_service_tiles.png"));
        mw->ui->PanelService->hide();
        // The report tiles get their final geometry only once their page is the current one, which
        // the rectangle check below needs.
        mw->ui->suiPageControl1->setCurrentWidget(mw->ui->cxTabSheetAnalytics);
        QCoreApplication::processEvents();
        testenv::grabTo(mw->ui->cxTabSheetReportTiles, QStringLiteral("main_report_tiles.png"));
        // every report tile shown lies inside the tab
        const QRect tab = mw->ui->TileControlReports->rect();
        // Uses visibleItems, since the two hidden tiles take no part in the layout. Each tile's
        // rectangle is mapped to the control's coordinates and must lie inside it completely, so a
        // tile cut off at the edge fails as well.
        for (TileGroup* g : mw->ui->TileControlReports->groups())
            for (TileItem* item : g->visibleItems())
                QVERIFY2(tab.contains(QRect(item->mapTo(mw->ui->TileControlReports, QPoint(0, 0)), item->size())),
                         qPrintable(item->caption()));
    }
};

// Provides main with the application object the widgets need. The include after it is required
// because the Q_OBJECT class is defined in a .cpp file, so its moc output has to be compiled in
// here.
QTEST_MAIN(TestMainWindowViews)
#include "tst_mainwindowviews.moc"
