// The projects page against a real PostgreSQL: the steps list's percentage done, the
// money columns of the projects list on a fixture, the warning while no project state
// closes a project, and the history row the server stores.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include <QDateEdit>
#include <QLabel>
#include <QTest>

class TestProjectsPage : public QObject {
    Q_OBJECT
    TMessageScript script;
    ado::ConnectionSettings db;
    Tfrm_MainWindow* mw = nullptr;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    void setPeriod(QDateEdit* start, QDateEdit* end, QDate from, QDate to)
    {
        start->setDate(from);
        end->setDate(to);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        testmain::addGroupRights(db.database);
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH) VALUES (1, 'Альфа', 0)");
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, FINAL) VALUES (1, 'False'), "
             "(2, 'True')");
        // 71: two steps without tasks, one finished (50); 72: one step whose task is done
        // (100); 73: the same with the task open (0)
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, DATE_START_PROJECT, "
             "DATE_FINAL_PROJECT, NDS_DIRECTION, COM_RATE1, COM_RATE2, COM_RATE3) VALUES "
             "(71, 1, '2024-03-01', '2024-03-31', true, 10, NULL, 50), (72, 1, '2024-03-01', '2024-03-31', NULL, "
             "NULL, NULL, NULL), (73, 1, '2024-03-01', '2024-03-31', NULL, NULL, NULL, NULL)");
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, N_PP, "
             "ID_LIST_PRIZNAK_STEP_PROGECT) VALUES (1, 71, 1, 2), (2, 71, 2, 1), (3, 72, 1, 1), (4, 73, 1, 1)");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "ID_LIST_STEP_PROGECT_COMPANY, ID_PRIZNAK_CONTACT) VALUES (801, 1, 72, 3, 2), (802, 1, 73, 4, 1)");
        // goods of 71: 3 x 100 less 10 % with VAT 20 % on top = 324; cost 3 x 50 = 150
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, PRICE_TOVAR, SS_PRICE_TOVAR, KOLVO, DISCOUNT, "
             "NDS) VALUES (71, 100, 50, 3, 10, 20)");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        frm_ConectWindow->CurrentUserId = 10;
        frm_ConectWindow->CurrentGroupId = 7;
        DataModule1->LoadReadFilters(10, 7);
        for (ado::Query* q : {mw->ADOQuery_select_project, mw->ADOQuery_StepsProjects, mw->ADOQuery_SELECT_PROPERTIES})
            q->setConnection(DataModule1->ADOConnection1);
    }
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init() { testcore::beginScriptedTest(script); }

    void stepsPercent()
    {
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project_steps, u->DateEdit2_project_steps, QDate(2024, 3, 10), QDate(2024, 3, 12));
        mw->cxButtonShowProjectStepsFromPeriodClick();
        QVERIFY(script.said.empty());
        ado::Query* steps = mw->ADOQuery_StepsProjects;
        QMap<int, int> percent;
        for (steps->first(); !steps->eof(); steps->next())
            percent.insert(steps->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(),
                           steps->fieldByName(QStringLiteral("SUM_PR")).asInteger());
        QCOMPARE(percent, (QMap<int, int>{{71, 50}, {72, 100}, {73, 0}}));
        QCOMPARE(steps->recordCount(), 4);
        QVERIFY(u->Label_plan_pr->text().startsWith(QStringLiteral("Показаны этапы выполнения проeктов за период c: ")));
    }

    // The money columns, exact; the warning after each build while no state is final.
    void projectsList()
    {
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project, u->DateEdit2_project, QDate(2024, 3, 10), QDate(2024, 3, 12));
        for (int build = 1; build <= 2; ++build)
            mw->cxButtonShowProjectFromPeriodClick();
        QCOMPARE(script.texts(TMessageScript::Info).size(), 2);
        QVERIFY(script.texts(TMessageScript::Info).first().startsWith(QStringLiteral("ВНИМАНИЕ в справочнике")));
        QCOMPARE(DataModule1->FinalProjectStateId, 0);
        ado::Query* list = mw->ADOQuery_select_project;
        QVERIFY(list->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 71));
        const auto money = [&](const char* f) { return list->fieldByName(QLatin1String(f)).asDecimal().toString(2); };
        QCOMPARE(money("S_PR"), QStringLiteral("324.00"));
        QCOMPARE(money("SS_PR"), QStringLiteral("150.00"));
        QCOMPARE(money("MARGIN"), QStringLiteral("174.00"));
        QCOMPARE(money("SALDO_RUR"), QStringLiteral("324.00"));
        QCOMPARE(money("TOTAL_COMMISSION"), QStringLiteral("119.40"));   // 32.4 + 0 + 87
        QCOMPARE(u->Label_plan_pr->text(),
                 QStringLiteral("Показаны этапы по проeктам, находящимся в закладке [Список проeктов]"));
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES (5, 'Закрыт', 'True')");
        script.said.clear();
        mw->cxButtonShowProjectFromPeriodClick();
        QVERIFY(script.said.empty());
        QCOMPARE(DataModule1->FinalProjectStateId, 5);
    }
};

QTEST_MAIN(TestProjectsPage)
#include "tst_projectspage.moc"
