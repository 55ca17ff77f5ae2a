// Forgotten records, flag columns and the small commands of the main window, logged in
// against a real PostgreSQL: forgotten deals, projects and counterparties with their
// thresholds, the indicator bars and their untick, the forgotten boxes per page, the
// flag cells (click, other columns, a refused post), the tray icon, opening an attached
// file, the finance totals, the status of ticked documents, all messages read, the
// deals' chance text, the pivot's layout file, "Создать на основании" and the window
// messages of the drill-down grid.
#include "FinanceHooks.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SelectPriznakDocuments.h"
#include "StatusListHooks.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include <QTableView>
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QUrl>

using testwin::Record;

namespace {

const QString Password = QStringLiteral("Пароль-1");

// The main window with the commands of later pages recorded and the drill-down
// messages traced in the order they run.
class Window : public testmain::RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    QStringList trace;
    void ToolButton66Click() override { ran << "ToolButton66Click"; }
    void RebuildDrillDownColumns(grid::TableView* View) override
    {
        trace << QStringLiteral("rebuild ") + View->objectName();
        Tfrm_MainWindow::RebuildDrillDownColumns(View);
    }
    void WMBestFitDrillDownView(QObject* WParam) override
    {
        trace << QStringLiteral("fit ") + (WParam ? WParam->objectName() : QStringLiteral("-"));
        Tfrm_MainWindow::WMBestFitDrillDownView(WParam);
    }
};

// Collects what the desktop was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class TestForgottenFlags : public QObject {
    Q_OBJECT
    TMessageScript script;
    Window* mw = nullptr;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    // the keys a list shows, in its order
    static QList<int> keys(ado::Query* list, const QString& key)
    {
        QList<int> out;
        for (int r = 0; r < list->recordCount(); ++r)
            out << list->value(r, list->fieldIndex(key)).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    void openList(ado::Query* list, const QString& sql)
    {
        list->close();
        list->setSql(sql);
        list->open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION, ID_CH_VID) VALUES (1, 'Клиент', 'True'), "
             "(2, 'Поставщик', 'False') ON CONFLICT (ID_VID_COMPANY) DO UPDATE SET DISCRIPTION = EXCLUDED.DISCRIPTION, ID_CH_VID = EXCLUDED.ID_CH_VID");
        // 1: last task ended yesterday; 2: ends today; 3: no task; 4: a kind outside the rule
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY) VALUES "
             "(1, 'Вчера', 10, 1), (2, 'Сегодня', 10, 1), (3, 'Без задач', 10, 1), (4, 'Поставщик', 10, 2)");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT, DATA_CONTACT_FINAL) "
             "VALUES (101, 1, 10, current_date - 3, current_date - 1), (102, 2, 10, current_date - 3, current_date), "
             "(103, 2, 10, current_date - 9, current_date - 5), (104, 4, 10, current_date - 9, current_date - 5), "
             "(105, NULL, 10, current_date - 9, current_date - 5)");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, DATE_FINISH) VALUES "
             "(201, 1, 10, 1, '2026-02-28 23:59'), (202, 1, 10, 1, '2026-03-01 00:00'), (203, 1, 10, 2, '2026-02-01'), "
             "(204, 1, 10, 1, '2026-04-01')");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, FINAL) VALUES (1, 'true'), (2, NULL)");
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_PRIZNAK_PROJECT, "
             "DATE_FINAL_PROJECT) VALUES (301, 1, 2, '2026-02-01'), (302, 1, 1, '2026-02-01'), (303, 1, 2, '2026-05-01')");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT, ID_LIST_PROJECT_COMPANY) "
             "VALUES (110, 1, 10, now(), 301)");
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER, ID_PRIZNZK_DOC) "
             "SELECT 400 + i, CASE WHEN i = 5 THEN 4 ELSE 1 END, 10, 1 FROM generate_series(1, 10) i");
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER) VALUES (501, 1, 10), (502, 1, 10)");

        mw = testmain::newWindows<Window>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        mw->Today = [] { return QDate::currentDate(); };
        mw->resize(1600, 900);
        mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(mw));
    }
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        mw->ran.clear();
        mw->trace.clear();
    }

    // --- forgotten deals, projects, counterparties ---

    // From 01.03 00:00: an open deal ending 28.02 is forgotten, one ending 01.03 00:00
    // is not (strictly before), a paid one never; the bar shows ticked. Unticking it
    // saves the pending deal edit first and reruns the period's list.
    void forgottenDealsAndTheirBar()
    {
        // the first visit lists today's deals; the period is chosen after it
        ui()->suiPageControl1->setCurrentIndex(2);
        ui()->cxDateEditDealStartDate->setDate(QDate(2026, 3, 1));
        ui()->cxTimeEdit1->setTime(QTime(0, 0));
        mw->ran.clear();
        ui()->GroupBoxFogotenDeals->click();
        QCOMPARE(keys(mw->ADOQuery_Deal, "ID_DEAL"), QList<int>{201});
        QVERIFY(!ui()->Panel_filtr_deal->isHidden());
        QVERIFY(ui()->CheckBox_filtr_deal->isChecked());
        QVERIFY(ui()->_PanelMenuFiter->isHidden());
        QCOMPARE(ui()->Panel_filtr_deal->maximumHeight(), 40);
        QTest::qWait(50);
        testenv::grabTo(ui()->Panel_filtr_deal->parentWidget(), QStringLiteral("forgotten_deals_bar.png"));

        // ticking does nothing; unticking with an edit pending saves it first
        ui()->CheckBox_filtr_deal->click();   // unticked
        QCOMPARE(mw->ran, QStringList{"cxButtonShowDealFromPeriodClick"});
        QVERIFY(ui()->Panel_filtr_deal->isHidden());
        mw->ran.clear();
        ui()->CheckBox_filtr_deal->click();   // ticked again by hand: nothing
        QVERIFY(mw->ran.isEmpty());
        ui()->GroupBoxFogotenDeals->click();
        mw->ADOQuery_Deal->edit();
        mw->ADOQuery_Deal->fieldByName(QStringLiteral("NOTE")).setValue(QStringLiteral("сохранить"));
        ui()->ToolButtonSaveDeal->setEnabled(true);
        ui()->CheckBox_filtr_deal->click();
        QCOMPARE(scalar("SELECT NOTE FROM LIST_DEAL WHERE ID_DEAL = 201").toString(), QStringLiteral("сохранить"));
        QCOMPARE(mw->ran, QStringList{"cxButtonShowDealFromPeriodClick"});
        ui()->ToolButtonSaveDeal->setEnabled(false);
        QVERIFY(script.said.empty());
    }

    // A project in a final state is never forgotten; the users' list is grouped by user;
    // a broken statement says its text and raises no bar.
    void forgottenProjects()
    {
        ui()->DateEdit1_project->setDate(QDate(2026, 3, 1));
        ui()->DateEdit2_project->setDate(QDate(2026, 3, 31));
        ui()->Panel_filtr_project->hide();
        mw->BarButtonFogotenProjectClick();
        QCOMPARE(keys(mw->ADOQuery_select_project, "ID_LIST_PROJECT_COMPANY"), QList<int>{301});
        QCOMPARE(keys(DataModule1->ADOQuery_SELECT_ALL_USERS_PROCESS, "ID_MANAGER"), QList<int>{10});
        QVERIFY(mw->ADOQuery_SELECT_PROPERTIES->SQL().text().contains(QStringLiteral(" ORDER BY 2 ")));
        QVERIFY(!ui()->Panel_filtr_project->isHidden());
        ui()->CheckBox_filtr_project->click();
        QVERIFY(ui()->Panel_filtr_project->isHidden());

        exec("ALTER TABLE LIST_SPR_PRIZNAK_PROJECT RENAME COLUMN FINAL TO FINAL_GONE");
        mw->BarButtonFogotenProjectClick();
        exec("ALTER TABLE LIST_SPR_PRIZNAK_PROJECT RENAME COLUMN FINAL_GONE TO FINAL");
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        QVERIFY(script.texts(TMessageScript::Info)[0].startsWith(QStringLiteral("Ошибка в тексте запроса SQL: ")));
        QVERIFY(ui()->Panel_filtr_project->isHidden());
    }

    // Latest task yesterday: listed; today: not; no task: listed; a kind outside the
    // rule: never; a task without a counterparty changes nothing. The list stays on the
    // counterparty the user stood on, the strip says what is shown.
    void forgottenCounterparties()
    {
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 3));
        ui()->TileControlFilterMenuItem9->click();
        QCOMPARE(keys(mw->ADOQuery1, "ID_COMPANY"), (QList<int>{1, 3}));
        QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), 3);
        QCOMPARE(ui()->CheckBox_filtr->text(), QStringLiteral(" Внимание показаны только забытые компании"));
        QVERIFY(ui()->CheckBox_filtr->isChecked());
        QVERIFY(!ui()->Panel_filtr->isHidden());
        QVERIFY(script.said.empty());
    }

    // The forgotten box of each page: counterparties toggle the tile panel with the
    // forgotten tiles; tasks run the forgotten tasks, the panel never opening; the
    // documents page toggles the panel with no group.
    void forgottenBoxPerPage()
    {
        QWidget* panel = ui()->_PanelMenuFiter;
        panel->hide();
        ui()->suiPageControl1->setCurrentIndex(0);
        ui()->GroupBoxFogotenCompany->click();
        QVERIFY(!panel->isHidden());
        QVERIFY(!ui()->TileControlGroupFogoten1->isHidden());
        ui()->GroupBoxFogotenCompany->click();
        QVERIFY(panel->isHidden());

        ui()->suiPageControl1->setCurrentIndex(1);
        mw->ran.clear();   // the page's own reload
        ui()->GroupBoxFogotenTask->click();
        QCOMPARE(mw->ran, QStringList{"ToolButton66Click"});
        QVERIFY(panel->isHidden());

        ui()->suiPageControl1->setCurrentIndex(4);
        mw->GroupBoxFogotenCompanyClick();
        QVERIFY(!panel->isHidden());
        QVERIFY(ui()->TileControlGroupFogoten1->isHidden());
        QCOMPARE(panel->width(), ui()->GroupBoxNameOfModule->width() + ui()->GroupBoxFogotenCompany->width());
        mw->GroupBoxFogotenCompanyClick();
        QVERIFY(panel->isHidden());
    }

    // --- flag columns ---

    // A hot flag NULL -> 1 -> 0 by clicks on its cell, ID_MANAGER_MARKER untouched; a
    // click on another column changes nothing; a refused post leaves the row showing
    // its stored flag, and nothing is said.
    void flagClicks()
    {
        exec("UPDATE LIST_CONTACT_COMPANY SET IS_HOT = NULL, ID_MANAGER_MARKER = 77 WHERE ID_CONTACT = 101");
        testmain::openModuleList(mw, mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
        grid::TableView* view = mw->dxDBGrid2DBBandedTableView1;
        grid::Column* flag = view->columnByName(QStringLiteral("dxDBGrid2DBBandedTableView1MARKER"));
        QCOMPARE(flag->fieldName(), QStringLiteral("IS_HOT"));
        QCOMPARE(flag->alternateCaption(), QStringLiteral("Маркер"));
        QVERIFY(!flag->filteringAllowed());
        QVERIFY(!flag->sizingAllowed());
        QCOMPARE(flag->width(), 35);
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 101));
        const int record = mw->ADOQuery_plan->recNo();
        auto hot = [&] { return scalar("SELECT coalesce(IS_HOT::text, 'null') FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toString(); };

        Q_EMIT view->cellClicked(record, view->columnByName(QStringLiteral("dxDBGrid2DBBandedTableView1ID_CONTACT")));
        QCOMPARE(hot(), QStringLiteral("null"));
        Q_EMIT view->cellClicked(record, flag);
        QCOMPARE(hot(), QStringLiteral("1"));
        Q_EMIT view->cellClicked(record, flag);
        QCOMPARE(hot(), QStringLiteral("0"));
        QCOMPARE(scalar("SELECT ID_MANAGER_MARKER FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toInt(), 77);

        exec("ALTER TABLE LIST_CONTACT_COMPANY ADD CONSTRAINT test_refused CHECK (coalesce(IS_HOT, 0) <> 1)");
        Q_EMIT view->cellClicked(record, flag);
        exec("ALTER TABLE LIST_CONTACT_COMPANY DROP CONSTRAINT test_refused");
        QCOMPARE(hot(), QStringLiteral("0"));
        QCOMPARE(mw->ADOQuery_plan->state(), ado::DataSetState::Browse);
        QCOMPARE(mw->ADOQuery_plan->fieldByName(QStringLiteral("IS_HOT")).asInteger(), 0);
        QVERIFY(script.said.empty());
    }

    // The five grids' flag columns, set and not set, drawn on the rows' own background.
    void flagColumnsGrab()
    {
        exec("UPDATE LIST_DEAL SET MARKER_ON = CASE WHEN ID_DEAL % 2 = 0 THEN 1 ELSE NULL END");
        testmain::openModuleList(mw, mw->ADOQuery_Deal, 20, QStringLiteral("ID_DEAL"));
        ui()->suiPageControl1->setCurrentIndex(2);
        ui()->Panel_filtr_deal->hide();
        for (auto [view, width] : {std::pair{mw->cxGridDBBandedTableViewDeal, 35}, {mw->DBGrid_PROGECTSDBBandedTableView1, 40},
                                   {mw->GridDBBandedTableView_DOCS, 40}, {mw->GridDBBandedTableViewMONY, 40}}) {
            grid::Column* flag = view->columns().value(1);
            QCOMPARE(flag->alternateCaption(), QStringLiteral("Маркер"));
            QCOMPARE(flag->width(), width);
        }
        QTest::qWait(50);
        testenv::grabTo(ui()->Panel_filtr_deal->parentWidget(), QStringLiteral("flag_columns_deals.png"));
    }

    // --- the tray icon, the attached file ---

    void trayIcon()
    {
        ui()->DockPanel_Community->hide();
        mw->TrayIconIndex = 0;
        mw->showMinimized();
        mw->TrayIcon1Click();
        QVERIFY(!(mw->windowState() & Qt::WindowMinimized));
        QVERIFY(ui()->DockPanel_Community->isHidden());
        mw->TrayIconIndex = 2;
        mw->TrayIcon1Click();
        QVERIFY(!ui()->DockPanel_Community->isHidden());
        QVERIFY(mw->isVisible());
        mw->TrayIconIndex = 0;
    }

    // None: "Файл не выбран..."; gone: its name and that it is gone; present: handed to
    // the desktop; a program: refused, never handed on.
    void openAttachedFile()
    {
        QTemporaryDir dir;
        QFile doc(dir.filePath(QStringLiteral("договор.txt")));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.write("текст");
        doc.close();
        QFile program(dir.filePath(QStringLiteral("запуск.sh")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\necho hi\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        exec(QStringLiteral("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, DIR_DOC) VALUES "
                            "(451, 1, '%1'), (452, 1, '%2'), (453, 1, '%3')")
                 .arg(doc.fileName(), dir.filePath(QStringLiteral("нет.pdf")), program.fileName()));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        ado::Query* files = mw->ADOQuery_LIST_ATTACH_DOC;
        openList(files, QStringLiteral("SELECT * FROM LIST_ATACH_DOCUMENTS WHERE false"));
        mw->dxBarButton245Click();
        openList(files, QStringLiteral("SELECT * FROM LIST_ATACH_DOCUMENTS ORDER BY ID_LIST_ATACH_DOC"));
        for (int id : {452, 453, 451}) {
            QVERIFY(files->locate(QStringLiteral("ID_LIST_ATACH_DOC"), id));
            ui()->dxBarButton245->trigger();
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{"Файл не выбран. Невозможно провести выбранную операцию."});
        const QStringList info = script.texts(TMessageScript::Info);
        QCOMPARE(info.size(), 2);
        QCOMPARE(info[0], QStringLiteral("нет.pdf файл больше не существует либо не доступен.      Вы можете "
                                         "воспользоваться функцией восстановления файла."));
        QVERIFY(info[1].contains(QStringLiteral("запуск.sh")));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(doc.fileName())});
        QCOMPARE(files->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger(), 451);
    }

    // --- finance totals ---

    void totals_data()
    {
        QTest::addColumn<QString>("rows");   // (direction, base amount, currency amount)
        QTest::addColumn<QStringList>("tiles");   // Приход, Расход, Доход, В валюте x2, Доход в валюте
        QTest::newRow("income and expense") << "('ПРИХОД', 1000, 10), ('ПРИХОД', 250.5, 2.5), ('РАСХОД', -300, -3)"
                                            << QStringList{"+1250.5", "-300", "950.5", "+12.5", "-3", "9.5"};
        QTest::newRow("third direction, NULL amount")
            << "('ПРИХОД', 1000, NULL), ('ПЕРЕВОД', 5000, 50), ('РАСХОД', -0.1, -0.2)"
            << QStringList{"+1000", "-0.1", "999.9", "+0", "-0.2", "-0.2"};
        QTest::newRow("empty") << "" << QStringList{"+0", "0", "0", "+0", "0", "0"};
    }
    void totals()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, tiles);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const QString names[] = {"dxTileControl1Item1", "dxTileControl1Item2", "dxTileControl1Item3",
                                 "dxTileControl1Item5", "dxTileControl1Item6", "dxTileControl1Item4"};
        // the real totals window, its tiles read while it is up
        finance::InstallFinanceWindows();
        QStringList shown;
        testwin::watch(QStringLiteral("Tfrm_SumFinans"), [&](QDialog* w) {
            for (const QString& n : names)
                shown << w->findChild<QWidget*>(n)->property("valueText").toString();
        });
        openList(mw->ADOQuery_LIST_MONY,
                 QStringLiteral("SELECT * FROM (VALUES ('x', 0::numeric, 0::numeric)%1) AS t(NAPR_MONY, SUMM_RESULT_RUB, "
                                "SUMM_RESULT_VALUTA) WHERE NAPR_MONY <> 'x'")
                     .arg(rows.isEmpty() ? QString() : QStringLiteral(", ") + rows));
        ui()->Button_FIN_SUM->trigger();
        QLocale::setDefault(QLocale::c());
        for (QString& t : tiles)
            t.replace(QLatin1Char('.'), QLatin1Char(','));
        QCOMPARE(shown, tiles);
        if (!rows.isEmpty()) {
            ui()->suiPageControl1->setCurrentIndex(5);
            QTest::qWait(50);
            testenv::grabTo(mw->GridDBBandedTableViewMONY, QStringLiteral("totals_fixture.png"));
        }
    }

    // A grouped list: "no" keeps the grouping and shows nothing; "yes" ungroups, then
    // counts the rows the view's filter leaves.
    void totalsOfAGroupedList()
    {
        finance::InstallFinanceWindows();
        testwin::watch(QStringLiteral("Tfrm_SumFinans"));
        openList(mw->ADOQuery_LIST_MONY,
                 QStringLiteral("SELECT * FROM (VALUES (1, 'ПРИХОД', 10::numeric, 1::numeric), (2, 'ПРИХОД', 20, 2)) "
                                "AS t(ID_MANY, NAPR_MONY, SUMM_RESULT_RUB, SUMM_RESULT_VALUTA)"));
        grid::BandedTableView* view = mw->GridDBBandedTableViewMONY;
        view->columnByName(QStringLiteral("GridDBBandedTableViewMONYNAPR_MONY"))->setGroupIndex(0);
        ui()->Button_FIN_SUM->trigger();
        QVERIFY(!view->groupedColumns().isEmpty());
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_SumFinans")).isEmpty());
        view->filter()->addCondition(QStringLiteral("ID_MANY"), grid::FilterOperator::NotEqual, 2);
        script.answers = {true};
        ui()->Button_FIN_SUM->trigger();
        view->filter()->clear();
        QVERIFY(view->groupedColumns().isEmpty());
        QCOMPARE(script.texts(), (QStringList{"Необходимо предварительно отменить группировку. Отменить ?",
                                             "Необходимо предварительно отменить группировку. Отменить ?"}));
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SumFinans")).size(), 1);
    }

    // --- the status of the ticked documents ---

    // Three of ten ticked, one of them of a counterparty the user may not edit: the two
    // others change, the current row stays; cancelling the picker changes nothing.
    void documentStatus()
    {
        exec("UPDATE LIST_DOCUMENTS SET ID_PRIZNZK_DOC = 1, ID_CH = CASE WHEN ID_DOC IN (402, 405, 409) THEN 'True' END");
        exec("UPDATE COMPANY SET ID_MANAGER = 99 WHERE ID_COMPANY = 4");
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7 "
             "AND ID_MODULE = 4");
        DataModule1->LoadGroupRights(7);
        testmain::openModuleList(mw, mw->ADOQuery_LIST_DOCUMENTS, 4, QStringLiteral("ID_DOC"));
        QVERIFY(mw->ADOQuery_LIST_DOCUMENTS->locate(QStringLiteral("ID_DOC"), 407));
        // the real status list: closed unused, then "Закрыт" chosen with "Выбрать"
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT, FINAL) VALUES (1, 'Открыт', NULL), "
             "(3, 'Закрыт', 'True')");
        deals_projects::InstallStatusListWindows();
        testwin::watch(QStringLiteral("Tfrm_SelectPriznakDocuments"));
        ui()->dxBarButtonDocumentsChangeState->trigger();
        testwin::watch(QStringLiteral("Tfrm_SelectPriznakDocuments"), [](QDialog* w) {
            auto* picker = qobject_cast<Tfrm_SelectPriznakDocuments*>(w);
            QVERIFY(picker);
            QVERIFY(picker->ADOQuery_SELECT->locate(QStringLiteral("PRIZNAK_DOCUMENT"), QStringLiteral("Закрыт")));
            QCOMPARE(picker->ChoiceButton->text(), QStringLiteral("Выбрать"));
            picker->ChoiceButton->click();
        });
        ui()->dxBarButtonDocumentsChangeState->trigger();
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'True', ONLY_USER_EDIT = NULL WHERE ID_GROUP = 7");
        exec("UPDATE COMPANY SET ID_MANAGER = 10 WHERE ID_COMPANY = 4");
        DataModule1->LoadGroupRights(7);
        QCOMPARE(scalar("SELECT string_agg(ID_DOC::text, ',' ORDER BY ID_DOC) FROM LIST_DOCUMENTS WHERE ID_PRIZNZK_DOC = 3")
                     .toString(),
                 QStringLiteral("402,409"));
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_SelectPriznakDocuments"));
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].fields.value("ChangeStateMode").toInt(), 1);
        QCOMPARE(mw->ADOQuery_LIST_DOCUMENTS->fieldByName(QStringLiteral("ID_DOC")).asInteger(), 407);
        QVERIFY(!mw->GridDBBandedTableView_DOCS->isUpdating());
        QVERIFY(script.said.empty());
        // no picker at all: the window's error text
        testwin::reset();
        RemoveWindowHook(QStringLiteral("Tfrm_SelectPriznakDocuments"));
        ui()->dxBarButtonDocumentsChangeState->trigger();
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain)[0].startsWith(QStringLiteral("Ошибка вызова окна ")));
    }

    // --- all messages read ---

    void allMessagesRead()
    {
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (20, 'Борис', 'boris', 'True') "
             "ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) "
             "VALUES (10, 20, 'мне', '2020-01-01', 2), (10, 20, 'мне ещё', now(), 2), (20, 10, 'ему', now(), 2)");
        const QVariant history = scalar("SELECT count(*) FROM LIST_HISTORY_NOTEPAD");
        QPushButton* button = mw->findChild<QPushButton*>(QStringLiteral("cxButton_all_read"));
        QVERIFY(button);
        button->click();   // "no"
        QCOMPARE(scalar("SELECT count(*) FROM LIST_NOTEPAD_TXT WHERE ID_PRIZNAK_NOTEPAD_MESSAGE = 2").toInt(), 3);
        script.answers = {true};
        button->click();
        QCOMPARE(scalar("SELECT string_agg(ID_MANAGER || ':' || ID_PRIZNAK_NOTEPAD_MESSAGE, ',' ORDER BY ID_NOTEPAD_TXT) "
                        "FROM LIST_NOTEPAD_TXT").toString(),
                 QStringLiteral("10:1,10:1,20:2"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_HISTORY_NOTEPAD"), history);
        QCOMPARE(script.texts(TMessageScript::Question).size(), 2);
        QVERIFY(script.texts(TMessageScript::Info).isEmpty());
    }

    // --- small page commands ---

    void chanceText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "0% Низкая";
        QTest::newRow("24") << "24" << "24% Низкая";
        QTest::newRow("25") << "25" << "25% Ниже средней";
        QTest::newRow("40") << "40" << "40% Средняя";
        QTest::newRow("64") << "64" << "64% Средняя";
        QTest::newRow("65") << "65" << "65% Выше средней";
        QTest::newRow("80") << "80" << "80% Высокая";
        QTest::newRow("100") << "100" << "100% Высокая";
    }
    void chanceText()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(Tfrm_MainWindow::ChanceDisplayText(value), shown);
    }

    // "rep" + ID_REPORT + ".ini" in the current folder; with the report list closed
    // nothing is written. "Создать на основании": blocked, nothing; empty, the message.
    void pivotLayoutFileAndCreateOnBasis()
    {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        mw->ADOQuery_SELECT_OLAP_REPORTS->close();
        ui()->dxBarButtonOLAPSaveToIniFile->trigger();
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        openList(mw->ADOQuery_SELECT_OLAP_REPORTS, QStringLiteral("SELECT 7 AS ID_REPORT"));
        ui()->dxBarButtonOLAPSaveToIniFile->trigger();
        QDir::setCurrent(before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"rep7.ini"});

        openList(mw->ADOQueryStockDoc, mw->LoadModuleMainSql(6, mw->ADOQueryStockDoc) + QStringLiteral("\nWHERE false"));
        DataModule1->ModuleRights[6].BlockAddButton = true;
        ui()->dxBarButtonStockDocCreateOnBasis->trigger();
        QVERIFY(script.said.empty());
        DataModule1->ModuleRights[6].BlockAddButton = false;
        ui()->dxBarButtonStockDocCreateOnBasis->trigger();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{"Список пуст, или позиция не выбрана."});
    }

    // --- window messages of the drill-down grid ---

    // 1026 with anything but 2 does nothing; with 2 the rebuild runs, then the fit of
    // that view, each from the queue; 1025 with anything but a grid view does nothing.
    void drillDownMessages()
    {
        QVERIFY(mw->PostWindowMessage(Tfrm_MainWindow::WM_RebuildDrillDownView, 3));
        QVERIFY(mw->PostWindowMessage(Tfrm_MainWindow::WM_BestFitDrillDownView, 0, ui()->OLAPGrid));
        QCoreApplication::sendPostedEvents(mw);
        QCOMPARE(mw->trace, QStringList{"fit OLAPGrid"});
        mw->trace.clear();
        // the data change asks; nothing runs inside the signal
        mw->OLAPGridDrillDownDataSetDataChanged();
        QVERIFY(mw->trace.isEmpty());
        QCoreApplication::sendPostedEvents(mw);
        QCoreApplication::sendPostedEvents(mw);
        QCOMPARE(mw->trace, (QStringList{"rebuild OLAPDrillDownTableView", "fit OLAPDrillDownTableView"}));
    }

    // A window not yet on the screen posts nothing.
    void noMessageBeforeTheWindowExists()
    {
        Window fresh(nullptr);
        QVERIFY(!fresh.PostWindowMessage(Tfrm_MainWindow::WM_RebuildDrillDownView, 2));
        QCoreApplication::sendPostedEvents(&fresh);
        QVERIFY(fresh.trace.isEmpty());
    }
};

int main(int argc, char** argv)
{
    testenv::useOffscreenScreens({{"wide", 0, 0, 1920, 1080}});
    QApplication app(argc, argv);
    TestForgottenFlags test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forgottenflags.moc"
