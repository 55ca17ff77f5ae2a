// The main window's openers of reference lists and its report launchers, logged in
// against a real PostgreSQL, the program's own windows hooked as at start-up (fixture
// windows only for reports still to come): each list's plain-list fields, its
// commands in the menus, its failure; each analytics tile's report right, its export
// commands by the right to save reports and its place over the report area; the day
// report's statement on real tasks (its period overlap and the tasks read filter).
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_ReportDay.h"
#include "ProgramHooks.h"
#include "Tfrm_SelectListSprOsnovDoc.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/TileControl.h"
#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// fixture specs are written with designated initializers that name only what they need
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testwin::Record;
using testwin::Spec;

namespace {

const QString Password = QStringLiteral("Пароль-1");
const QString NotConnected = QStringLiteral(": окно не подключено к программе.");
const QString OpenFailed = QStringLiteral("Ошибка вызова окна ");
const QString OpenFailed2 = QStringLiteral("Ошибка вызова окна  ");
const QString OpenFailedProperty = QStringLiteral("Ошибка вызова окна свойства ");
const QString Refused = QStringLiteral("У Вас недостаточно прав доступа, на открытие этого отчета.");
const QString RefusedNoComma = QStringLiteral("У Вас недостаточно прав доступа на открытие этого отчета.");

// What a real reference list shows while open: its sources' cost column and the
// accounts' tree columns 2 to 4, where it has them.
struct ListSeen {
    bool costShown = false;
    bool accountColumnsShown = false;
};
ListSeen seeList(QDialog* w)
{
    ListSeen seen;
    for (auto* view : w->findChildren<grid::TableView*>())
        if (grid::Column* cost = view->columnByFieldName(QStringLiteral("SUM_ZATRAT")))
            seen.costShown = seen.costShown || cost->visible();
    if (auto* tree = w->findChild<QTreeView*>(QStringLiteral("cxDBTreeList1")))
        seen.accountColumnsShown = !tree->isColumnHidden(2) && !tree->isColumnHidden(3) && !tree->isColumnHidden(4);
    return seen;
}

// What the real day report was given, read while it is shown.
struct DayReportSeen {
    QStringList rows;            // "user|state|type|count", sorted
    QVariant dat1, dat2;
    QDate date1, date2;
};

} // namespace

class TestLaunchers : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    TGeneralRights generalRights;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    QStringList allSaid() const { return script.texts(); }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (20, 'Коллега', 'True')");
        // the seven reports of the tiles are granted to group 7
        exec("INSERT INTO LIST_REPORTS_CONFIG_ADMIN_USER (ID_LIST_REPORT_CONFIG, ID_GROUP) "
             "SELECT r, 7 FROM unnest(ARRAY[2, 4, 5, 7, 9, 12, 20]) r");
        // group 8 reads the tasks of the counterparties its users are responsible for
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ONLY_USER_READ) VALUES (8, 2, 'True')");
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ) VALUES (8, 1, 'True')");
        // a final state in each status list that asks for one before it closes
        exec("INSERT INTO PRIZNAK_DOCUMENTS (PRIZNAK_DOCUMENT, FINAL) VALUES ('Оплачен', 'True')");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (PRIZNAK_PROJECT, FINAL) VALUES ('Сдан', 'True')");
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Готов', 'True')");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (NAME, IS_FINAL) VALUES ('Проведен', 1)");
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows(db, QStringLiteral("admin"), Password);
        InstallProgramHooks();
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        generalRights = DataModule1->GeneralRights;
        mw->resize(1280, 860);
        mw->TopMenuReportsClick();
        mw->grab();   // lays the window out: the report area has its size
    }
    void cleanupTestCase()
    {
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        DataModule1->GeneralRights = generalRights;
        frm_ConectWindow->CurrentGroupId = 7;
    }
    void cleanup() { InstallMessageScript(nullptr); }

    // --- reference lists ---

    // Each list opens through its own commands (every one of them in a menu) as a plain
    // list: the real window with the fields its row sets, its choosing buttons and choice
    // panel as a plain list shows them; its global pointer names it while shown, except
    // the stock lists, which the opener alone holds; it is deleted afterwards.
    void referenceLists_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("captions");      // of its commands
        QTest::addColumn<bool>("global");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QVariantMap>("fields");
        const QStringList none;
        const QStringList select{"ToolButtonSelect"};
        const QStringList button1{"ToolButton1"};
        const QStringList choicePanel{"CHOICE_PANEL"};
        auto row = [&](const char* window, const QStringList& captions, bool global, const QStringList& disabled = {},
                       const QStringList& hidden = {}, const QVariantMap& fields = {}) {
            QTest::newRow(window) << QString::fromLatin1(window) << captions << global << disabled << hidden << fields;
        };
        row("Tfrm_SelectTipCompany", {"Типы контрагентов"}, true, select);
        row("Tfrm_SelectTipDocuments", {"Типы документов"}, true);
        row("Tfrm_SelectPriznakDocuments", {"Статусы документов"}, true);
        row("Tfrm_SelectFormsOplat", {"Форма оплаты"}, true, none, choicePanel);
        row("Tfrm_SelectPriznakOpl", {"Признак оплаты"}, true, none, choicePanel);
        row("Tfrm_ActiveCurrency", {"Валюты", "Валюта"}, true);
        row("Tfrm_ListExchange", {"Курс валют"}, true, none, {"CHOICE_PANEL"}, {{"PickMode", true}});
        row("Tfrm_SetSchetMony", {"Счета"}, true, select, none, {{"accountColumnsShown", true}});
        row("Tfrm_SetStatMony", {"Статьи"}, true, select, none, {{"accountColumnsShown", true}});
        row("Tfrm_SelectStockDocType", {"Типы складских документов"}, false);
        row("Tfrm_SelectStockDocState", {"Статусы складских документов"}, false);
        row("Tfrm_SelectTipContact", {"Типы задач"}, true);
        row("Tfrm_SelectPriznakContact", {"Статусы задач"}, true, none, choicePanel);
        row("Tfrm_SelectListStatusContact", {"Важность задач"}, true, none, choicePanel);
        row("Tfrm_SelectListStandartOtvet", {"Стандартные результаты задач"}, true, button1);
        row("Tfrm_SelectListStandartCel", {"Стандартные цели задач"}, true, button1);
        row("Tfrm_ListStatusContactMan", {"Статусы контактных лиц"}, true);
        row("Tfrm_SelectTipProject", {"Конструктор процессов"}, true, none, choicePanel);
        row("Tfrm_SelectPriznalProject", {"Статусы заказов"}, true);
        row("Tfrm_SelectListStatusStepsProgect", {"Статусы этапов заказов"}, true);
        row("Tfrm_ListSprRequis", {"Реквизиты Вашего предприятия"}, true);
        row("Tfrm_ListBank", {"Список банков"}, true, button1, none, {{"ListOnly", 1}});
        row("Tfrm_ListSprRodDeayt", {"Виды деятельности "}, true, button1);
        row("Tfrm_ListSprInformInCompany", {"Источники информации о Вашем предприятии"}, true, button1, none,
            {{"costShown", true}});
        row("Tfrm_SelectListTipTel", {"Типы телефонов"}, true, none, choicePanel);
        row("Tfrm_SelectTimeZone", {"Часовые пояса"}, true, none, none, {{"PickMode", 0}});
    }
    void referenceLists()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, captions);
        QFETCH(bool, global);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, hidden);
        QFETCH(QVariantMap, fields);
        QList<ListSeen> seen;
        testwin::watch(window, [&seen](QDialog* w) { seen << seeList(w); });
        const QList<QAction*> commands = mw->RibbonOpenerCommands(window);
        QStringList shownCaptions;
        for (QAction* command : commands) {
            shownCaptions << command->text();
            bool inMenu = false;
            for (QObject* o : command->associatedObjects())
                inMenu = inMenu || qobject_cast<QMenu*>(o);
            QVERIFY2(inMenu, qPrintable(command->text()));
            command->trigger();
        }
        QCOMPARE(shownCaptions, captions);
        const QList<Record> r = testwin::recordsOf(window);
        QCOMPARE(r.size(), captions.size());
        QCOMPARE(seen.size(), captions.size());
        for (const Record& w : r) {
            QVERIFY(w.shown);
            QVERIFY(w.deleted);
            QCOMPARE(w.globalNamedIt, global);
            QSet<QString> choosing = w.disabled & QSet<QString>{"ToolButtonSelect", "ToolButton1"};
            QCOMPARE(choosing, QSet<QString>(disabled.cbegin(), disabled.cend()));
            QCOMPARE(w.hidden.contains(QStringLiteral("CHOICE_PANEL")), hidden.contains(QStringLiteral("CHOICE_PANEL")));
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                if (!it.key().endsWith(QLatin1String("Shown")))
                    QCOMPARE(w.fields.value(it.key()), it.value());
        }
        // the cost column and the accounts' columns shown where the row says so
        for (const ListSeen& l : seen) {
            QCOMPARE(l.costShown, fields.contains(QStringLiteral("costShown")));
            QCOMPARE(l.accountColumnsShown, fields.contains(QStringLiteral("accountColumnsShown")));
        }
        QVERIFY(allSaid().isEmpty());
    }

    // "Выписка документов на основании" is in the documents page's "Справочники" and opens
    // the firm's signatory bases modally
    void ownBasesFromDocumentsDirectories()
    {
        QMenu* directories = ui()->BarSubItem_spr4->menu();
        QVERIFY(directories);
        QVERIFY(directories->actions().contains(ui()->N127));
        QCOMPARE(ui()->N127->text(), QStringLiteral("Выписка документов на основании"));
        QString shown;
        bool modal = false;
        testwin::watch(QStringLiteral("Tfrm_SelectListSprOsnovDoc"), [&](QDialog* w) {
            shown = w->windowTitle();
            modal = w->isModal();
        });
        ui()->N127->trigger();
        QCOMPARE(shown, QStringLiteral("Список документов на основании"));
        QVERIFY(modal);
        QVERIFY(allSaid().isEmpty());
    }

    // "Типы контрагентов" is also in the counterparty list's " Справочники" and on the
    // filter tiles; the goods catalogue of the administration tab browses the catalogue.
    void otherPlacesOfTheLists()
    {
        testwin::watch(QStringLiteral("Tfrm_SelectTipCompany"));
        QMenu* directories = nullptr;
        for (QAction* a : ui()->dxBarPopupMenu1->actions())
            if (a->menu() && a->text() == QStringLiteral(" Справочники"))
                directories = a->menu();
        QVERIFY(directories);
        QVERIFY(directories->actions().contains(mw->RibbonOpenerCommands("Tfrm_SelectTipCompany").first()));
        ui()->TileControlFilterMenuItem19->click();
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_SelectTipCompany"));
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].disabled.contains(QStringLiteral("ToolButtonSelect")));

        QList<int> pickModes;
        NeighbourServices().PickGoodsFromCatalogue = [&](int mode, ado::DataSet* target, int, QWidget* card, int) {
            QVERIFY(!target && !card);
            pickModes << mode;
        };
        ui()->BarLargeButton_LIST_TOVAR->setEnabled(true);
        ui()->BarLargeButton_LIST_TOVAR->trigger();
        NeighbourServices().PickGoodsFromCatalogue = nullptr;
        QCOMPARE(pickModes, QList<int>{0});
    }

    // A list whose window is not there is said with the row's prefix and the error in
    // the message box; a row without a prefix lets the error reach the program's
    // exception box. Nothing is made.
    void referenceListFailures_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("prefix");     // "" = none
        QTest::newRow("types") << "Tfrm_SelectTipCompany" << OpenFailedProperty;
        QTest::newRow("documents") << "Tfrm_SelectTipDocuments" << OpenFailed;
        QTest::newRow("rates") << "Tfrm_ListExchange" << OpenFailed;
        QTest::newRow("importance") << "Tfrm_SelectListStatusContact" << OpenFailed2;
        QTest::newRow("sources") << "Tfrm_ListSprInformInCompany" << OpenFailed2;
        QTest::newRow("stock types") << "Tfrm_SelectStockDocType" << OpenFailed;
        QTest::newRow("accounts") << "Tfrm_SetSchetMony" << "";
        QTest::newRow("articles") << "Tfrm_SetStatMony" << "";
        QTest::newRow("contact statuses") << "Tfrm_ListStatusContactMan" << "";
    }
    void referenceListFailures()
    {
        QFETCH(QString, window);
        QFETCH(QString, prefix);
        testwin::WithoutWindow missing(window);
        int made = 0;
        testwin::watch(window, [&made](QDialog*) { ++made; });
        QAction* command = mw->RibbonOpenerCommands(window).first();
        if (prefix.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(TWindowError, mw->RunRibbonOpener(window));
        } else {
            command->trigger();
            QCOMPARE(script.texts(TMessageScript::Plain), QStringList{prefix + window + NotConnected});
        }
        QCOMPARE(made, 0);
    }

    // --- report launchers ---

    // Each tile asks the group's right to its report; the window is laid over the
    // report area and its export commands follow the right to save reports; without
    // the report's right the row's refusal is said and no window is made.
    void reportTiles_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("exports");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("rights");   // "none", "view", "save"
        const std::tuple<const char*, const char*, QStringList, QString> tiles[] = {
            {"dxTileControl1Item3", "Tfrm_ReportPlati", {"ToolButton37", "dxBarSubItem5", "dxBarButton22"}, Refused},
            {"dxTileControl1Item6", "Tfrm_ReportProdTovar", {"ToolButton37", "dxBarButton9"}, Refused},
            {"dxTileControl1Item9", "Tfrm_ReportHapyDay", {"ToolButton37"}, Refused},
            {"dxTileControl1Item1", "Tfrm_ReportLogCall", {"ToolButton37"}, Refused},
            {"dxTileControl1Item7", "Tfrm_ReportTaskDocFin", {"dxBarButton3"}, Refused},
            {"dxTileControl1Item5", "Tfrm_ReportProcess", {"ToolButton37"}, RefusedNoComma},
            {"TileControlReportsItemDeal", "Tfrm_ReportDeal", {"dxBarButtonExportToExcel"}, RefusedNoComma}};
        for (const auto& [tile, window, exports, refusal] : tiles)
            for (const char* rights : {"none", "view", "save"})
                QTest::addRow("%s %s", window, rights) << QString::fromLatin1(tile) << QString::fromLatin1(window)
                                                      << exports << refusal << QString::fromLatin1(rights);
    }
    void reportTiles()
    {
        QFETCH(QString, tile);
        QFETCH(QString, window);
        QFETCH(QStringList, exports);
        QFETCH(QString, refusal);
        QFETCH(QString, rights);
        DataModule1->GeneralRights.ReportAll = false;
        DataModule1->GeneralRights.ReportSave = rights == QLatin1String("save");
        // group 9 has no report at all
        frm_ConectWindow->CurrentGroupId = rights == QLatin1String("none") ? 9 : 7;
        // a report still to come stands in with every export command of every report:
        // only its own are touched; a built report is the real window
        const QSet<QString> anyExport{"ToolButton37", "dxBarSubItem5", "dxBarButton22", "dxBarButtonExportToExcel",
                                     "dxBarButton9", "dxBarButton3"};
        testwin::standInOrWatch(window, Spec{.commands = QStringList(anyExport.cbegin(), anyExport.cend())});
        auto* item = mw->findChild<views::TileItem*>(tile);
        QVERIFY(item);
        item->click();
        const QList<Record> r = testwin::recordsOf(window);
        if (rights == QLatin1String("none")) {
            QVERIFY(r.isEmpty());
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{refusal});
            return;
        }
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].shown);
        QVERIFY(r[0].deleted);
        QCOMPARE(r[0].globalNamedIt, window != QLatin1String("Tfrm_ReportHapyDay"));   // the only one without
        const QSet<QString> disabledExports = r[0].disabled & anyExport;
        QStringList disabled(disabledExports.cbegin(), disabledExports.cend());
        disabled.sort();
        QStringList expected = rights == QLatin1String("save") ? QStringList() : exports;
        expected.sort();
        QCOMPARE(disabled, expected);
        QCOMPARE(r[0].geometry, mw->ReportArea());
        QVERIFY(allSaid().isEmpty());
    }

    void reportWindowMissing()
    {
        DataModule1->GeneralRights.ReportAll = true;
        testwin::WithoutWindow missing(QStringLiteral("Tfrm_ReportPlati"));
        mw->cxButton1Click();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{OpenFailed2 + "Tfrm_ReportPlati" + NotConnected});
    }

    // "Отчет дня" opens for every group: the tasks of the tasks page's period, counted
    // per user, state and type, a task planned before the period and completed after it
    // included, only the tasks the user may read; the report's own period editors take
    // the page's dates; it stands 20 pixels below the report area's top.
    void dayReport_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("every task readable")
            << 7 << QStringList{"Коллега|Выполнена|Встреча|1", "Пользователь 10|Выполнена|Звонок|1",
                                "Пользователь 10|Открыта|Звонок|2"};
        QTest::newRow("own counterparties' tasks only")
            << 8 << QStringList{"Пользователь 10|Выполнена|Звонок|1", "Пользователь 10|Открыта|Звонок|2"};
    }
    void dayReport()
    {
        QFETCH(int, group);
        QFETCH(QStringList, rows);
        exec("DELETE FROM LIST_CONTACT_COMPANY");
        exec("DELETE FROM COMPANY");
        exec("DELETE FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT > 2");
        exec("DELETE FROM VID_CONTACT");
        exec("INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT) VALUES "
             "(1, 'Открыта'), (2, 'Выполнена') ON CONFLICT (ID_PRIZNAK_CONTACT) DO UPDATE SET DISCRIPTION_PRIZNAK_CONTACT = EXCLUDED.DISCRIPTION_PRIZNAK_CONTACT");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча')");
        // counterparty 1 is the user's, 2 his colleague's
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Альфа', 10), (2, 'Бета', 20)");
        // the period: 10 to 12 March 2025
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_PRIZNAK_CONTACT, ID_VID_CONTACT, "
             "DATA_CONTACT, DATA_CONTACT_FINAL) VALUES "
             "(1, 1, 10, 1, 1, '2025-03-10 09:00', '2025-03-10 10:00'), "    // inside
             "(2, 1, 10, 1, 1, '2025-03-12 23:59:59', '2025-03-13 08:00'), " // starts on the last second
             "(3, 1, 10, 2, 1, '2025-03-01 09:00', '2025-03-20 18:00'), "    // planned before, completed after
             "(4, 1, 10, 1, 1, '2025-03-09 09:00', '2025-03-09 23:59:59'), " // the day before
             "(5, 1, 10, 1, 1, '2025-03-13 00:00', '2025-03-13 01:00'), "    // the day after
             "(6, 2, 20, 2, 2, '2025-03-11 09:00', '2025-03-11 10:00')");    // the colleague's counterparty
        DataModule1->LoadReadFilters(10, group);
        // no report right at all: the day report asks none
        DataModule1->GeneralRights.ReportAll = false;
        frm_ConectWindow->CurrentGroupId = 9;
        ui()->DateTimePicker3->setDate(QDate(2025, 3, 10));
        ui()->DateTimePicker4->setDate(QDate(2025, 3, 12));
        // the real report, read while shown
        DayReportSeen s;
        const bool grab = group == 7;
        testwin::records().clear();
        testwin::watch(QStringLiteral("Tfrm_ReportDay"), [&s, grab](QDialog* w) {
            ado::Query* query = static_cast<Tfrm_ReportDay*>(w)->ADOQuery1;
            query->forEachRow([&](int row) {
                auto v = [&](const char* f) { return query->value(row, query->fieldIndex(QLatin1String(f))).toString(); };
                s.rows << v("MANAGER_NAME") + QLatin1Char('|') + v("DISCRIPTION_PRIZNAK_CONTACT") + QLatin1Char('|')
                              + v("DISCRIPTION_VID_CONTCT") + QLatin1Char('|') + v("C");
            });
            s.rows.sort();
            s.dat1 = query->paramByName(QStringLiteral("DAT1")).value();
            s.dat2 = query->paramByName(QStringLiteral("DAT2")).value();
            s.date1 = qobject_cast<QDateEdit*>(FindComponent(w, QStringLiteral("DateEdit1")))->date();
            s.date2 = qobject_cast<QDateEdit*>(FindComponent(w, QStringLiteral("DateEdit2")))->date();
            if (grab)
                testenv::grabTo(w, QStringLiteral("report_day.png"));
        });
        mw->findChild<QAction*>(QStringLiteral("ToolButton17"))->trigger();
        DataModule1->LoadReadFilters(10, 7);
        QVERIFY2(allSaid().isEmpty(), qPrintable(allSaid().join(" | ")));
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_ReportDay"));
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].shown);
        QVERIFY(r[0].globalNamedIt);
        QVERIFY(r[0].deleted);
        QCOMPARE(s.rows, rows);
        QCOMPARE(s.dat1.toDateTime(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
        QCOMPARE(s.dat2.toDateTime(), QDateTime(QDate(2025, 3, 12), QTime(23, 59, 59)));
        QCOMPARE(s.date1, QDate(2025, 3, 10));
        QCOMPARE(s.date2, QDate(2025, 3, 12));
        QCOMPARE(r[0].geometry, mw->ReportArea(20));
        QCOMPARE(r[0].geometry.top(), mw->ReportArea().top() + 20);
    }

    // The day report from each of its commands; a window that is not there is said.
    void dayReportCommands()
    {
        const QStringList commands{"ToolButton17", "dxBarButtonReportDayAnalytics", "dxBarButtonReportDayMain"};
        for (const QString& name : commands) {
            auto* command = mw->findChild<QAction*>(name);
            QVERIFY(command);
            QCOMPARE(command->text(), QStringLiteral("Отчет дня"));
            QVERIFY(!command->associatedObjects().isEmpty());
        }
        testwin::WithoutWindow missing(QStringLiteral("Tfrm_ReportDay"));
        mw->findChild<QAction*>(QStringLiteral("dxBarButtonReportDayAnalytics"))->trigger();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{OpenFailed2 + "Tfrm_ReportDay" + NotConnected});
    }
};

int main(int argc, char** argv)
{
    // a screen that holds the main window and a report window laid over its report area
    testenv::useOffscreenScreens({{"wide", 0, 0, 1920, 1080}});
    QApplication app(argc, argv);
    TestLaunchers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_launchers.moc"
