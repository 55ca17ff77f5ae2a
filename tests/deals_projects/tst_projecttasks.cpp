// The project card's panel "Задачи этапа": the list follows the focused step and shows
// the tasks outside every step on demand, new tasks on a step and outside, rescheduling
// and handing over refused on a counterparty the user may not edit, the importance
// stored at once and the state on "Сохранить" with the project's completion read
// again, the recycle bin, a pending edit stored on close, photos only as JPEG, the
// colour of open tasks; on the real main window logged in against a real PostgreSQL as
// the program's restricted login, offscreen.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewTaskHooks.h"
#include "ProjectCardHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_Project.h"
#include "UserPickerDriver.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

namespace {
const QString Password = QStringLiteral("Пароль-1");
const QString StepKey = QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY");
const QString TaskKey = QStringLiteral("ID_CONTACT");

// the main window with the photo the test chose in place of the open dialog
class TasksTestWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QString photo;
    QString ChoosePhotoFile() override { return photo; }
};
} // namespace

class TestProjectTasks : public QObject {
    Q_OBJECT
    TMessageScript script;
    TasksTestWindow* mw = nullptr;
    ado::ConnectionSettings db;
    std::unique_ptr<Tfrm_Project> card;
    QTemporaryDir dir;

    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    static void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath() + QStringLiteral("/tavrin-grabs"));
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
    }
    // a card shown on a project's steps page
    Tfrm_Project* open(int project)
    {
        card.reset();
        card = std::make_unique<Tfrm_Project>(nullptr);
        card->ProjectId = project;
        card->resize(1300, 700);
        card->show();
        QCoreApplication::processEvents();
        card->ui->NavButton_cxTabSheetSteps->click();
        QCoreApplication::processEvents();
        return card.get();
    }
    ado::Query* tasks() { return card->ADOQueryTask; }
    QList<int> listed()
    {
        QList<int> ids;
        if (tasks()->active())
            tasks()->forEachRow([&](int r) { ids << tasks()->value(r, tasks()->fieldIndex(TaskKey)).toInt(); });
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void focusStep(int step) { QVERIFY(card->ADOQueryStepsProject->locate(StepKey, step)); }
    void focusTask(int task)
    {
        QVERIFY(tasks()->locate(TaskKey, task));
        card->cxGridTaskView->setFocusedRecord(tasks()->recNo());
    }
    QAction* command(const char* name) { return card->findChild<QAction*>(QLatin1String(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // tasks editable on the user's own counterparties only
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE = 2");
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Продажи')");
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True', 7)");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0)");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')");
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT, FINAL) VALUES "
             "(1, 'Идёт', 'False'), (2, 'Готов', 'True')");
        exec("INSERT INTO LIST_STATUS_CONTACT (ID_LIST_STATUS_CONTACT, STATUS_CONTACT) VALUES (1, 'Обычная'), "
             "(2, 'Срочная') ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок') ON CONFLICT DO NOTHING");
        mw = testmain::newWindows<TasksTestWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        deals_projects::InstallProjectCardWindows();
    }
    void cleanupTestCase()
    {
        card.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        exec("DELETE FROM LIST_IMAGES_CONTACT; DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_STEPS_PROGECT_COMPANY; "
             "DELETE FROM LIST_PROJECT_COMPANY");
        // 100 with two steps; 102 without any
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, ID_PRIZNAK_PROJECT, "
             "DATE_CREATE_PROGECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, USE_N_PP, TRASH) VALUES "
             "(100, 1, 1, 1, '2026-01-10 10:00', 10, 10, 'False', 0), (102, 1, 1, 1, '2026-01-10 10:00', 10, 10, 'False', 0)");
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, N_PP, "
             "STEPS_PROGECT, ID_MANAGER, ID_LIST_PRIZNAK_STEP_PROGECT) VALUES "
             "(61, 100, 1, 'Замер', 10, 1), (62, 100, 2, 'Монтаж', 10, 1)");
        // 901 ours and 902 of another user's counterparty on the first step, 903 done on
        // the second, 904 and 905 outside the steps (no step, step 0), 906 of the other project
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_MANAGER_EXE, DATA_CONTACT, "
             "ID_LIST_PROJECT_COMPANY, ID_LIST_STEP_PROGECT_COMPANY, ID_PRIZNAK_CONTACT, ID_LIST_STATUS_CONTACT, "
             "PRIMECHANIE, TRASH) VALUES "
             "(901, 1, 10, 10, now(), 100, 61, 1, 1, 'Замерить', 0), (902, 2, 11, 11, now(), 100, 61, 1, 1, 'Чужая', 0), "
             "(903, 1, 10, 10, now(), 100, 62, 2, 1, 'Смонтировать', 0), (904, 1, 10, 10, now(), 100, NULL, 1, 1, 'Вне', 0), "
             "(905, 1, 10, 10, now(), 100, 0, 1, 1, 'Вне, ноль', 0), (906, 1, 10, 10, now(), 102, NULL, 1, 1, 'Другой', 0)");
        script.said.clear();
    }
    void cleanup() { card.reset(); }

    // the panel lists the focused step's tasks, or those outside every step
    void panelFollowsSteps()
    {
        open(100);
        auto* view = qobject_cast<grid::BandedTableView*>(card->cxGridTaskView);
        QVERIFY(view);
        QCOMPARE(view->bandCaption(0), QStringLiteral("Список задач"));
        QCOMPARE(listed(), (QList<int>{901, 902}));
        QCOMPARE(view->footerText(view->findChild<grid::Column*>(view->objectName() + "DATA_CONTACT_DATE")),
                 QStringLiteral("В списке всего: 2"));
        focusStep(62);
        QCOMPARE(listed(), QList<int>{903});
        card->TasksOutside->trigger();
        QVERIFY(card->TasksOutsideSteps());
        QCOMPARE(listed(), (QList<int>{904, 905}));
        // detached: another step changes nothing
        focusStep(61);
        QCOMPARE(listed(), (QList<int>{904, 905}));
        card->TasksOutside->trigger();
        QCOMPARE(listed(), (QList<int>{901, 902}));
        // a project without steps shows its tasks only outside steps
        open(102);
        QVERIFY(tasks()->active());
        QCOMPARE(listed(), QList<int>{});
        card->TasksOutside->trigger();
        QCOMPARE(listed(), QList<int>{906});
    }

    // a new task through the real dialog: on the focused step, or on none
    void addTask_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::addColumn<QVariant>("step");
        QTest::newRow("on the focused step") << false << QVariant(62);
        QTest::newRow("outside steps") << true << QVariant();
    }
    void addTask()
    {
        QFETCH(bool, outside);
        QFETCH(QVariant, step);
        tasks::InstallNewTaskWindows();
        testwin::answerTaskTypePicker();
        testwin::answerNextTaskOffer();
        testwin::watch(QStringLiteral("Tfrm_InsertContact"),
                       [](QDialog* d) { testwin::addDoneTask(d, QStringLiteral("Новая задача"), QDate::currentDate()); });
        open(100);
        focusStep(62);
        if (outside)
            card->TasksOutside->trigger();
        command("cxGridTaskViewAdd")->trigger();
        const QList<testwin::Record> shown = testwin::recordsOf(QStringLiteral("Tfrm_InsertContact"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().fields.value("ProjectId").toInt(), 100);
        QCOMPARE(shown.first().fields.value("RefreshCallerTasks").toBool(), true);
        const QVariant stored = scalar("SELECT ID_LIST_STEP_PROGECT_COMPANY FROM LIST_CONTACT_COMPANY "
                                       "WHERE PRIMECHANIE = 'Новая задача' AND ID_LIST_PROJECT_COMPANY = 100");
        QCOMPARE(stored.isNull(), step.isNull());
        if (!step.isNull())
            QCOMPARE(stored.toInt(), step.toInt());
        // the list holds the new task
        const int added = scalar("SELECT ID_CONTACT FROM LIST_CONTACT_COMPANY WHERE PRIMECHANIE = 'Новая задача'").toInt();
        QVERIFY(listed().contains(added));
    }
    // "Добавить" and Insert follow the group's block of the tasks' add button
    void addBlocked()
    {
        tasks::InstallNewTaskWindows();
        testwin::watch(QStringLiteral("Tfrm_InsertContact"));
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[2].BlockAddButton = true;
        open(100);
        DataModule1->ModuleRights = saved;
        QVERIFY(!card->TasksAdd->isEnabled());
        Q_EMIT card->cxGridTaskView->keyPressed(Qt::Key_Insert);
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_InsertContact")).isEmpty());
    }

    // rescheduling and handing over ask the right on the task's own counterparty
    void rescheduleAndHandOver_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("checkBox");
        QTest::newRow("reschedule") << "cxGridTaskViewReschedule" << "Tfrm_PerenosContact" << "CheckBox_check_company";
        QTest::newRow("hand over") << "cxGridTaskViewReassign" << "Tfrm_SelectUserToContact" << "CheckBox_check_contact";
    }
    void rescheduleAndHandOver()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, checkBox);
        tasks::InstallNewTaskWindows();
        testwin::watch(QStringLiteral("Tfrm_PerenosContact"));
        testwin::answerUserPicker(QStringLiteral("Вера Козлова"));
        open(100);
        focusTask(902);
        card->findChild<QAction*>(command)->trigger();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{"У Вас нету прав на редактирование данного контакта!"});
        QVERIFY(testwin::recordsOf(window).isEmpty());
        // the user's own task: the window for this one task
        testcore::beginScriptedTest(script);
        focusTask(901);
        card->findChild<QAction*>(command)->trigger();
        const QList<testwin::Record> shown = testwin::recordsOf(window);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().hidden.contains(checkBox));
        if (window == QLatin1String("Tfrm_SelectUserToContact")) {
            QCOMPARE(shown.first().fields.value("Mode").toInt(), 1);
            QCOMPARE(scalar("SELECT ID_MANAGER FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 901").toInt(), 11);
            QCOMPARE(tasks()->fieldByName(TaskKey).asInteger(), 901);
        }
        // an empty list: said, nothing opened
        focusStep(62);
        card->TasksOutside->trigger();
        exec("UPDATE LIST_CONTACT_COMPANY SET TRASH = 1 WHERE ID_CONTACT IN (904, 905)");
        card->dxBarButtonRefreshTasksClick();
        QCOMPARE(listed(), QList<int>{});
        testcore::beginScriptedTest(script);
        card->findChild<QAction*>(command)->trigger();
        QCOMPARE(script.texts(), QStringList{"Список задач пуст, добавьте сначала новую задачу"});
        QCOMPARE(testwin::recordsOf(window).size(), 1);
    }

    // the importance is stored at once; the state waits for "Сохранить", then the task
    // rules run and the completion bar moves
    void importanceAtOnceStateOnSave()
    {
        open(100);
        QCOMPARE(card->ui->cxProgressBar1->value(), 20);   // 903 of five tasks done
        grid::TableView* v = card->cxGridTaskView;
        focusTask(901);
        bool post = true;
        tasks()->edit();
        tasks()->fieldByName(QStringLiteral("PRIMECHANIE")).setValue(QStringLiteral("Замерить дважды"));
        v->OnEditValuePosting(v, v->columnByFieldName(QStringLiteral("PRIMECHANIE")), post);
        QVERIFY(!post);
        QVERIFY(card->ToolButtonSaveTasks->isEnabled());
        QCOMPARE(scalar("SELECT PRIMECHANIE FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 901").toString(),
                 QStringLiteral("Замерить"));
        tasks()->fieldByName(QStringLiteral("ID_LIST_STATUS_CONTACT")).setValue(2);
        v->OnEditValuePosting(v, v->columnByFieldName(QStringLiteral("ID_LIST_STATUS_CONTACT")), post);
        QVERIFY(!card->ToolButtonSaveTasks->isEnabled());
        QCOMPARE(scalar("SELECT ID_LIST_STATUS_CONTACT || '/' || PRIMECHANIE FROM LIST_CONTACT_COMPANY "
                        "WHERE ID_CONTACT = 901").toString(),
                 QStringLiteral("2/Замерить дважды"));
        QCOMPARE(tasks()->fieldByName(TaskKey).asInteger(), 901);
        // the state: stored with Enter after its drop-down closed (as with "Сохранить"),
        // stamped by the task rules
        tasks()->edit();
        tasks()->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(2);
        v->OnEditValuePosting(v, v->columnByFieldName(QStringLiteral("ID_PRIZNAK_CONTACT")), post);
        QCOMPARE(scalar("SELECT ID_PRIZNAK_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 901").toInt(), 1);
        QCOMPARE(card->ui->cxProgressBar1->value(), 20);
        Q_EMIT v->keyPressed(Qt::Key_Return);
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QVERIFY(!card->ToolButtonSaveTasks->isEnabled());
        QCOMPARE(scalar("SELECT ID_PRIZNAK_CONTACT || '/' || (DATA_END_CONTACT IS NOT NULL) FROM LIST_CONTACT_COMPANY "
                        "WHERE ID_CONTACT = 901").toString(),
                 QStringLiteral("2/true"));
        QCOMPARE(card->ui->cxProgressBar1->value(), 40);
    }

    // "Обновить" with a pending edit asks first: stored on yes, dropped on no; the task kept
    void refreshAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("stored") << true;
        QTest::newRow("dropped") << false;
    }
    void refreshAsks()
    {
        QFETCH(bool, answer);
        open(100);
        focusTask(901);
        tasks()->edit();
        tasks()->fieldByName(QStringLiteral("REZULTAT_CONTACT")).setValue(QStringLiteral("Перезвонить"));
        script.answers = {answer};
        command("cxGridTaskViewRefresh")->trigger();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Сохранить изменения в текущей задаче ?"});
        QCOMPARE(scalar("SELECT coalesce(REZULTAT_CONTACT, '') FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 901").toString(),
                 answer ? QStringLiteral("Перезвонить") : QString());
        QCOMPARE(tasks()->fieldByName(TaskKey).asInteger(), 901);
        QVERIFY(!card->ToolButtonSaveTasks->isEnabled());
    }

    // a binned task leaves the list, stays stored for the recycle bin, and no longer counts
    void trash()
    {
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[2].SendTrash = true;
        open(100);
        DataModule1->ModuleRights = saved;
        focusStep(62);
        focusTask(903);
        script.answers = {true};
        card->TasksTrash->trigger();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Отправить указанную позицию в корзину ?"});
        QCOMPARE(scalar("SELECT TRASH FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 903").toInt(), 1);
        QCOMPARE(card->cxGridTaskView->rowCount(), 0);
        // 903 was the one done task: none of the four left is
        QCOMPARE(card->ui->cxProgressBar1->value(), 0);
    }

    // closing the card stores a pending task edit without a question
    void pendingTaskStoredOnClose()
    {
        open(100);
        focusTask(901);
        tasks()->edit();
        tasks()->fieldByName(QStringLiteral("REZULTAT_CONTACT")).setValue(QStringLiteral("Замер сделан"));
        QVERIFY(card->ToolButtonSaveTasks->isEnabled());
        card->reject();
        QVERIFY(card->isHidden());
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QCOMPARE(scalar("SELECT REZULTAT_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 901").toString(),
                 QStringLiteral("Замер сделан"));
    }

    // only a JPEG is attached to the focused task
    void photo_data()
    {
        QTest::addColumn<QByteArray>("bytes");   // empty: a real JPEG
        QTest::addColumn<bool>("stored");
        QTest::newRow("a JPEG") << QByteArray() << true;
        QTest::newRow("a text named .jpg") << QByteArray("не картинка") << false;
    }
    void photo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, stored);
        const QString file = dir.filePath(QStringLiteral("фото.jpg"));
        QFile::remove(file);
        if (bytes.isEmpty()) {
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            QVERIFY(image.save(file, "JPEG"));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        mw->photo = file;
        open(100);
        focusTask(901);
        command("cxGridTaskViewAddJpg")->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_IMAGES_CONTACT WHERE ID_CONTACT = 901").toInt(), stored ? 1 : 0);
        if (!stored)
            QVERIFY2(script.texts().value(0).startsWith(QStringLiteral("Ошибка добавления ")), qPrintable(script.texts().join('\n')));
        // no task: said, nothing asked of the user
        open(102);
        script.said.clear();
        mw->photo.clear();
        command("cxGridTaskViewAddJpg")->trigger();
        QCOMPARE(script.texts(), QStringList{"Задача не выбрана"});
    }

    // open tasks: the state in maroon, but in the focused cell; done tasks as they are
    void openTasksMaroon()
    {
        open(100);
        focusStep(61);
        grid::TableView* v = card->cxGridTaskView;
        for (auto [task, focused, colour] : {std::tuple{901, false, QColor(128, 0, 0)}, std::tuple{901, true, QColor()}}) {
            grid::TableView::CellDraw cell;
            QVERIFY(tasks()->locate(TaskKey, task));
            cell.record = tasks()->recNo();
            cell.focused = focused;
            cell.column = v->columnByFieldName(QStringLiteral("ID_PRIZNAK_CONTACT"));
            v->OnCustomDrawCell(v, cell);
            QCOMPARE(cell.text, colour);
        }
        focusStep(62);
        grid::TableView::CellDraw done;
        QVERIFY(tasks()->locate(TaskKey, 903));
        done.record = tasks()->recNo();
        done.column = v->columnByFieldName(QStringLiteral("ID_PRIZNAK_CONTACT"));
        v->OnCustomDrawCell(v, done);
        QVERIFY(!done.text.isValid());
    }

    // the page in both views and the tasks outside steps, for a look
    void grabPanel()
    {
        open(100);
        card->StepsShortViewClick();
        QTest::qWait(50);
        grab(card.get(), QStringLiteral("projecttasks-short.png"));
        card->StepsFullViewClick();
        QTest::qWait(50);
        grab(card.get(), QStringLiteral("projecttasks-full.png"));
        card->TasksOutside->trigger();
        QTest::qWait(50);
        grab(card.get(), QStringLiteral("projecttasks-outside.png"));
        // every command of the tool bars in sight
        for (const char* name : {"cxGridTaskViewBar", "cxGridTaskViewBar2", "cxGridTaskViewBar3"}) {
            auto* bar = card->findChild<QToolBar*>(QLatin1String(name));
            QVERIFY(bar);
            for (QAction* a : bar->actions())
                QVERIFY2(bar->widgetForAction(a) && bar->widgetForAction(a)->isVisible(), qPrintable(a->text()));
        }
    }
};

QTEST_MAIN(TestProjectTasks)
#include "tst_projecttasks.moc"
