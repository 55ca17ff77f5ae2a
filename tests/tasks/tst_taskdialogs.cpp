// The new task dialog, its recurrence and links, the task-type picker, the next-task
// offer, the reschedule window and the reschedule history, on the real main window
// logged in against a real PostgreSQL as the program's restricted login, offscreen.
#include "CoreFixtures.h"
#include "CompanyPickerDriver.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_HistoryRetimeContact.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_PerenosContact.h"
#include "Tfrm_SelectTipRun_Task.h"
#include "Tfrm_SetTipContact.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_InsertContact.h"
#include "ui_Tfrm_PerenosContact.h"
#include "ui_Tfrm_SelectTipRun_Task.h"
#include "ui_Tfrm_SetTipContact.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// The setup stores this password for user 10 and then logs in with the same text, so both places
// must use the one constant. Its Cyrillic letters also take non-ASCII text through the login.
const QString Password = QStringLiteral("Пароль-1");

// The real type picker as a user answers it: the first type kept, a typed text, or the
// window closed without "Продолжить".
struct AnsweringTypePicker {
    // An empty but non-null string is not the same as null: it would be typed into the box and
    // clear it. init() therefore resets this with QString() and not with a literal.
    static inline QString Typed;        // null: keep what the box shows
    // Tested before Typed, so when both are set the window closes and nothing is typed.
    static inline bool CloseOnly = false;
};

// The real next-task offer as a user answers it: 1 "Добавить следующую задачу", 2 "Просто
// закрыть форму", 0 the close box. Counts its shows.
struct AnsweringOffer {
    // The default declines, so a test that closes a task without caring about the offer is not
    // left with a request for a next task.
    static inline int Answer = 2;
    static inline int Shown = 0;
};

// the real pickers of the new task windows' hooks, answered through their controls
void answerPickers()
{
    // The callbacks are attached once for the whole run and read the static fields when a window
    // appears. A test must therefore set its answer before the step that opens the window.
    testwin::watch(QStringLiteral("Tfrm_SetTipContact"), [](QDialog* w) {
        if (AnsweringTypePicker::CloseOnly) {
            w->close();
            return;
        }
        // The callback receives a plain QDialog, so the controls are found by object name;
        // renaming them in the form breaks the lookup.
        auto* box = w->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        auto* next = w->findChild<QAbstractButton*>(QStringLiteral("ToolButton1"));
        // QVERIFY returns from the lambda alone. The test is marked as failed, but the code that
        // opened the window carries on.
        QVERIFY(box && next);
        if (!AnsweringTypePicker::Typed.isNull())
            box->setCurrentText(AnsweringTypePicker::Typed);
        next->click();
    });
    testwin::watch(QStringLiteral("Tfrm_SelectTipRun_Task"), [](QDialog* w) {
        // Counted before the answer is looked at, so a show that ends with the close box counts as
        // well.
        ++AnsweringOffer::Shown;
        if (AnsweringOffer::Answer == 0) {
            w->close();
            return;
        }
        // Any answer other than 0 and 1 falls through to cxButton4, the declining button.
        auto* button = w->findChild<QAbstractButton*>(AnsweringOffer::Answer == 1 ? QStringLiteral("cxButton1")
                                                                                  : QStringLiteral("cxButton4"));
        QVERIFY(button);
        button->click();
    });
}

// one stored task as the tests read it back
struct Task {
    // Columns compared as plain numbers. A person of 0 stands for a task without a contact person.
    int id = 0, company = 0, type = 0, state = 0, person = 0, executor = 0, creator = 0;
    // Kept as QVariant because the tests must tell NULL from 0: a task without a project has to
    // store NULL in its link columns.
    QVariant importance, project, step, deal, npp, result, execution;
    int hot = 0;
    QDateTime start, end;
    QString goal;
};
} // namespace

// Drives the task windows through their real controls and handlers and then reads the database
// back to see what was stored. The database, the main window and the login are made once in
// initTestCase and shared, so init() clears tasks, history, ticks and scripted answers before each
// test. Most tests build the dialog with open(), change a few fields, call the handler of the add
// button and compare the messages in script with the rows from tasks(). Answers for pickers, the
// offer and questions have to be in place before the call that triggers them.
class TestTaskDialogs : public QObject {
    Q_OBJECT
    TMessageScript script;
    // One main window serves the whole run. Its lists, filters and handlers survive from test to
    // test, so a test that changes them has to put them back.
    Tfrm_MainWindow* mw = nullptr;
    // Settings of the fresh database. Its name goes to the owner's helper, the whole record to the
    // login and the scalar reads.
    ado::ConnectionSettings db;
    // Owns the current dialog. The global frm_InsertContact holds a plain pointer to the same
    // object, set in open().
    std::unique_ptr<Tfrm_InsertContact> dlg;
    // A Tuesday. The daily series count from this day, and refuse_third raises on 12 March because
    // that is the third day from here.
    const QDateTime Start = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    const QDateTime End = QDateTime(QDate(2026, 3, 10), QTime(11, 30));

    // Runs SQL as the database owner, so setup can write tables and create triggers without
    // depending on the rights of the program's login.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            // Stops the whole run and names the statement, because every later comparison would
            // rest on data that was not written.
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // The condition is pasted into the SQL as it stands, so the default "true" counts the whole
    // table.
    int count(const QString& where = QStringLiteral("true"))
    {
        return testmain::scalarOf(db, QStringLiteral("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ") + where).toInt();
    }
    // Reads rows through the program's own connection, in ID_CONTACT order. Tests that compare
    // added[0], added[1] and last() rely on newer tasks having higher keys.
    QList<Task> tasks(const QString& where = QStringLiteral("true"))
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT * FROM LIST_CONTACT_COMPANY WHERE ") + where + QStringLiteral(" ORDER BY ID_CONTACT"));
        q.open();
        QList<Task> out;
        for (q.first(); !q.eof(); q.next()) {
            // Captures the query by reference, so each call reads the row the loop currently
            // stands on.
            auto f = [&](const char* n) { return q.fieldByName(QLatin1String(n)); };
            Task t;
            t.id = f("ID_CONTACT").asInteger();
            t.company = f("ID_COMPANY").asInteger();
            t.type = f("ID_VID_CONTACT").asInteger();
            t.state = f("ID_PRIZNAK_CONTACT").asInteger();
            t.person = f("ID_CONTACT_MAN").asInteger();
            t.executor = f("ID_MANAGER").asInteger();
            t.creator = f("ID_MANAGER_EXE").asInteger();
            // From here to N_PP the raw value is kept, so that a test can ask isNull() about a
            // link that was not chosen.
            t.importance = f("ID_LIST_STATUS_CONTACT").value();
            t.project = f("ID_LIST_PROJECT_COMPANY").value();
            t.step = f("ID_LIST_STEP_PROGECT_COMPANY").value();
            t.deal = f("ID_DEAL").value();
            t.npp = f("N_PP").value();
            t.result = f("REZULTAT_CONTACT").value();
            t.execution = f("DATE_EXECUTION").value();
            t.hot = f("IS_HOT").asInteger();
            t.start = f("DATA_CONTACT").asDateTime();
            t.end = f("DATA_CONTACT_FINAL").asDateTime();
            t.goal = f("PRIMECHANIE").asString();
            out << t;
        }
        return out;
    }
    // Reduces the stored tasks to their start days, in key order, for comparing a whole series in
    // one step.
    QList<QDate> startDays(const QString& where = QStringLiteral("true"))
    {
        QList<QDate> out;
        for (const Task& t : tasks(where))
            out << t.start.date();
        return out;
    }

    // a dialog for a counterparty, shown, with the goal and the period filled
    Tfrm_InsertContact* open(int company, const std::function<void(Tfrm_InsertContact*)>& preset = {})
    {
        // Destroys the previous dialog before the next is constructed. With the assignment alone
        // the old one would still exist while the new constructor runs.
        dlg.reset();
        dlg = std::make_unique<Tfrm_InsertContact>(nullptr);
        // Sets the global by hand, since the dialog is built here directly and not by the
        // program's own opening code.
        frm_InsertContact = dlg.get();
        // The counterparty is set before show() because the dialog loads its data while it is
        // being shown; 0 means that none is chosen.
        dlg->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
        // The preset runs before show() for the same reason: TaskId, ProjectId, ProjectStepId and
        // DealId have to be there when the fields are filled.
        if (preset)
            preset(dlg.get());
        // Shown without a modal loop, so control returns to the test. The type picker has been
        // answered by the time open() returns.
        dlg->show();
        // the layout requests of the fields shown and hidden on show
        QCoreApplication::processEvents();
        // Supplies a goal and a valid period, so a test that changes nothing else gets past those
        // checks when it adds.
        dlg->ui->dxMemo1->setPlainText(QStringLiteral("Позвонить"));
        setPeriod(Start, End);
        return dlg.get();
    }
    // Writes the four fields as one step. Initializing holds back the rule by which start and end
    // move each other; otherwise a period of 10:00 to 09:59 would be mended while it is entered
    // and the check in the add could not be reached.
    void setPeriod(const QDateTime& start, const QDateTime& end)
    {
        dlg->Initializing = true;
        dlg->ui->DateTimePicker1->setDate(start.date());
        dlg->ui->dxTimeEdit1->setTime(start.time());
        dlg->ui->cxDateEditFinishDate->setDate(end.date());
        dlg->ui->dxTimeEdit2->setTime(end.time());
        // Lowered again so that edits made later by the test set off the rule as a user's edits
        // do.
        dlg->Initializing = false;
    }
    // Fills the recurrence fields in the order a user would. A choice of -1 leaves the weekday or
    // month unselected, and the number is text so that "abc" or "2.5" can be entered.
    void setSeries(QRadioButton* kind, const QDate& first, const QDate& last, int choice, const QString& number)
    {
        dlg->ui->CheckBox_cikle->setChecked(true);
        // A click and not setChecked(), because the click refills ComboBox_day: 7 weekdays, 12
        // months or 3 months of a quarter.
        kind->click();
        dlg->ui->DateEdit_START->setDate(first);
        dlg->ui->DateEdit_END->setDate(last);
        // Set after the click, since choosing a kind replaces the entries and drops the earlier
        // selection. For a quarterly series an index of 1 is the second month.
        dlg->ui->ComboBox_day->setCurrentIndex(choice);
        dlg->ui->ComboBox_number_day->setCurrentText(number);
    }

private Q_SLOTS:
    // Builds the shared world in dependency order: data module, database, seed rows, main window,
    // login, then the task windows and their answers. Tests rely on the fixed keys given here, so
    // changing a seed row changes expected values further down.
    void initTestCase()
    {
        // The tests close windows all the time; without this, closing the last visible one would
        // ask the application to quit.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // counterparties and tasks editable only through the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        // The login is "admin", but the executor box lists people by MANAGER_NAME, so the expected
        // texts use this name.
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        // User 11 is a second valid executor and the owner of counterparty 2. User 12 is disabled,
        // which leaves two names in the executor box.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True'), (12, 'Уволенный', 'gone', 'False')");
        // Counterparty 2 belongs to user 11. With the rights set above, user 10 may change tasks
        // of 1, 3 and 4 but not of 2, and the bulk tests expect that refusal.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0), (3, 'ИП Лес', 10, 0), (4, 'АО Поле', 10, 0)");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча')");
        // Person 51 is in the trash and must not be offered. Person 52 has a NULL trash mark and
        // must be, so NULL counts as not trashed.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(50, 1, 'Иванов Пётр', 0), (51, 1, 'Удалённый', 1), (52, 3, 'Сидоров', NULL)");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')");
        // Two projects of the same kind: 70 gets steps below and 71 has none, for the case where
        // the step box stays disabled.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT) VALUES "
             "(70, 1, 1), (71, 1, 1)");
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "STEPS_PROGECT, N_PP, ID_MANAGER) VALUES (80, 70, 'Анализ', 1, 10), (81, 70, 'Запуск', 2, 11)");
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1, 'Поставка')");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_TYPE_DEAL, ID_STATUS_DEAL) VALUES (90, 1, 1, 1)");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        // Logs in after the seed rows and group rights are written, so the session starts with
        // them in place.
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // If a check fails in initTestCase, Qt Test runs none of the test functions, so a wrong
        // login stops here and does not surface as many odd failures.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        tasks::InstallNewTaskWindows();
        answerPickers();
    }
    // Tears down in reverse: the dialog, then the main windows, and the data module last because
    // their queries work over its connection.
    void cleanupTestCase()
    {
        dlg.reset();
        testmain::deleteWindows(mw);
        // Detaches the script, which is a member of this object and does not outlive it.
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // Runs before each test and each data row. The seeded people, counterparties, projects and
    // deals stay; what a test may add or tick is removed.
    void init()
    {
        testcore::beginScriptedTest(script);
        // The ticks are stored in COMPANY itself, so they would carry over into the next bulk test
        // unless reset here. Ticks on tasks go with their deleted rows.
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_HISTORY_RETIME_CONTACT; "
             "UPDATE COMPANY SET ID_CH = 'False'");
        AnsweringTypePicker::Typed = QString();
        AnsweringTypePicker::CloseOnly = false;
        AnsweringOffer::Answer = 2;
        AnsweringOffer::Shown = 0;
    }
    // Runs after a failed test too, so a dialog left open by an early return does not reach the
    // next one.
    void cleanup() { dlg.reset(); }

    // --- the dialog as it opens ---

    void opensWithTypeExecutorAndPersons()
    {
        // Nothing is preset, so this is the state a user sees for counterparty 1 after accepting
        // the first type.
        Tfrm_InsertContact* d = open(1);
        // the picker's first type, the current user, the untrashed persons
        QCOMPARE(d->ui->suiComboBox1->currentText(), QStringLiteral("Звонок"));
        QCOMPARE(d->ui->suiComboBox1->count(), 2);
        QCOMPARE(d->ui->ComboBox_SelectUsers->currentText(), QStringLiteral("Анна Смирнова"));
        QCOMPARE(d->ui->ComboBox_SelectUsers->count(), 2);   // the disabled user is not offered
        QCOMPARE(d->ui->DBEdit1->text(), QStringLiteral("ООО «Ромашка»"));
        // One of the two persons of counterparty 1 is offered, because the other is in the trash.
        QCOMPARE(d->ui->suiComboBox2->count(), 1);
        QCOMPARE(d->ui->suiComboBox2->itemText(0), QStringLiteral("Иванов Пётр"));
        QVERIFY(d->ui->CheckBox_check_company->isHidden());
        QVERIFY(d->ui->GroupBoxConig->isHidden());
        // The result can be entered once the close-at-once box is ticked, which the last step of
        // this test does.
        QVERIFY(!d->ui->Memo_rezult->isEnabled());
        QVERIFY(!d->dxLayoutControl1->group(QStringLiteral("GroupBoxRecurrence"))->visible());
        QVERIFY(!d->ui->cxLookupComboBoxStep->isEnabled());
        // A normal opening says nothing; messages of every kind would be collected here.
        QVERIFY(script.said.empty());
        // the counterparty changes: the persons follow
        d->ADOQuery_COMPANY->close();
        // The parameter is changed while the dialog is open and the query reopened, as a picker
        // would do it. Opening the query is what refills the persons.
        d->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(3);
        d->ADOQuery_COMPANY->open();
        QCOMPARE(d->ui->suiComboBox2->count(), 1);
        QCOMPARE(d->ui->suiComboBox2->itemText(0), QStringLiteral("Сидоров"));
        // The list is refilled but no person is preselected, since the contact is optional.
        QCOMPARE(d->ui->suiComboBox2->currentText(), QString());
        testenv::grabTo(d, QStringLiteral("new_task_plain.png"));
        // frameGeometry() includes the window border, so the title bar and edges must fit on the
        // screen as well.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(d->frameGeometry()));
        // the closing of the close-at-once box enables the result group
        d->ui->CheckBox_close->setChecked(true);
        QVERIFY(d->ui->Memo_rezult->isEnabled());
        QVERIFY(d->ui->suiURLLabel1->isEnabled());
    }

    // Refusing to choose a type does not stop the dialog: it opens with an empty type and a
    // warning, and the add will ask for the type again.
    void pickerClosedWithoutTypeWarns()
    {
        AnsweringTypePicker::CloseOnly = true;
        open(1);
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Не выбран тип задачи, это обязательно значение и Вам предстоит сделать это "
                                            "перед добавлением задачи.")});
        QCOMPARE(dlg->ui->suiComboBox1->currentText(), QString());
    }

    // The two ends of the period drag each other, date and time together. From 10 March 10:00 to
    // 11:30, a start on the 12th gives an end of 12 March 10:00, not 11:30. An end on the 9th then
    // gives a start of 9 March 10:00, and an end time of 09:00 takes the start to 09:00.
    void startAndEndFollowEachOther()
    {
        Tfrm_InsertContact* d = open(1);
        // a start after the end moves the end along
        d->ui->DateTimePicker1->setDate(QDate(2026, 3, 12));
        QCOMPARE(d->ui->cxDateEditFinishDate->date(), QDate(2026, 3, 12));
        QCOMPARE(d->ui->dxTimeEdit2->time(), QTime(10, 0));
        // an end before the start pulls the start back
        d->ui->cxDateEditFinishDate->setDate(QDate(2026, 3, 9));
        QCOMPARE(d->ui->DateTimePicker1->date(), QDate(2026, 3, 9));
        QCOMPARE(d->ui->dxTimeEdit1->time(), QTime(10, 0));
        d->ui->dxTimeEdit2->setTime(QTime(9, 0));
        QCOMPARE(d->ui->dxTimeEdit1->time(), QTime(9, 0));
    }

    // Starts without a counterparty, so the first click on cxButton1 is refused with a message.
    // After the choice the same click gets further and reports that its window is not connected,
    // as do the project and deal buttons.
    void pickersReachTheirWindows()
    {
        // the real counterparty picker in mode 0 reopens the dialog's query on its choice
        counterparties::InstallCompanyPicker();
        testwin::answerCompanyPicker(QStringLiteral("ИП Лес"), 3);
        Tfrm_InsertContact* d = open(0);
        d->cxButton1Click();
        QTest::keyClick(d->ui->DBEdit1, Qt::Key_Return);
        // The scripted answer is taken off as soon as it has been used, so it does not reach later
        // tests.
        RemoveWindowHook(QStringLiteral("Tfrm_SerchCompanyInDoc"));
        const QList<testwin::Record> pickers = testwin::recordsOf(QStringLiteral("Tfrm_SerchCompanyInDoc"));
        // One record proves that the refused click before it did not open the picker.
        QCOMPARE(pickers.size(), 1);
        QCOMPARE(pickers[0].fields.value(QStringLiteral("PickMode")).toInt(), 0);
        QCOMPARE(d->ui->DBEdit1->text(), QStringLiteral("ИП Лес"));
        QCOMPARE(d->ui->suiComboBox2->itemText(0), QStringLiteral("Сидоров"));
        // the windows of later subsystems are reached through their hooks
        d->cxButton1Click();
        d->ProjectButtonClick(1);
        d->DealButtonClick(1);
        QCOMPARE(script.texts(TMessageScript::Plain),
                 (QStringList{QStringLiteral("Невозможно добавить контактное лицо. Контрагент не выбран."),
                              QStringLiteral("Ошибка вызова окна Tfrm_InsertContactMen: окно не подключено к программе."),
                              QStringLiteral("Ошибка вызова окна Tfrm_SetProcess: окно не подключено к программе."),
                              QStringLiteral("Ошибка вызова окна Tfrm_SetDeal: окно не подключено к программе.")}));
    }

    // --- "Добавить": the checks, in order; nothing stored, the window open ---

    void refusedAdds_data()
    {
        // Each row breaks one thing unless its name says otherwise. Read together, the rows fix
        // the order of checks: empty fields first, then the period, then the texts looked up in
        // their lists.
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("goal");
        QTest::addColumn<int>("endMinutes");   // the end, minutes after the start
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("executor");
        QTest::addColumn<QString>("message");
        const QString typeText = QStringLiteral("Не верно указан параметр [Тип задачи], сделайте выбор из выпадающего "
                                                "списка. Список [типов задач] можно пополнять в разеделе справочники.");
        const QString order = QStringLiteral("Время начала задачи не может быть больше времени её окончания");
        QTest::newRow("no type") << 1 << "" << "цель" << 10 << "" << "Анна Смирнова" << "Не указан параметр [Тип задачи]";
        // Company 0 matches no counterparty, so the dialog is open without one.
        QTest::newRow("no counterparty") << 0 << "Звонок" << "цель" << 10 << "" << "Анна Смирнова"
                                         << "Не указан параметр [Контрагент]";
        QTest::newRow("no goal") << 1 << "Звонок" << "" << 10 << "" << "Анна Смирнова" << "Не указан параметр [Цель задачи]";
        // A value of -1 puts the end at 09:59 for a start of 10:00.
        QTest::newRow("end a minute early") << 1 << "Звонок" << "цель" << -1 << "" << "Анна Смирнова" << order;
        // Two faults at once: the type is unknown and the end is early. The period message is
        // expected, because names are looked up after the period check.
        QTest::newRow("unknown type after the period") << 1 << "Совещание" << "цель" << -1 << "" << "Анна Смирнова" << order;
        // The period has length 0 here, which is allowed, so the unknown type is what gets
        // reported.
        QTest::newRow("unknown type") << 1 << "Совещание" << "цель" << 0 << "" << "Анна Смирнова" << typeText;
        QTest::newRow("unknown person") << 1 << "Звонок" << "цель" << 0 << "Петров" << "Анна Смирнова"
                                        << "Не верно указан параметр [Контакт], сделайте выбор из выпадающего списка "
                                           "либо оставьте поле пустым.";
        // This person exists, but for counterparty 3. The lookup covers the persons of the chosen
        // counterparty, so the name is as wrong as an invented one.
        QTest::newRow("person of another counterparty") << 1 << "Звонок" << "цель" << 0 << "Сидоров" << "Анна Смирнова"
                                        << "Не верно указан параметр [Контакт], сделайте выбор из выпадающего списка "
                                           "либо оставьте поле пустым.";
        QTest::newRow("unknown executor") << 1 << "Звонок" << "цель" << 0 << "" << "Никто"
                                          << "Не верно указан параметр [Исполнитель], сделайте выбор из выпадающего списка.";
    }
    // Overwrites the valid values from open() with those of the row. One message, no stored task
    // and a visible window together show that the add stops at the first failed check.
    void refusedAdds()
    {
        QFETCH(int, company);
        QFETCH(QString, type);
        QFETCH(QString, goal);
        QFETCH(int, endMinutes);
        QFETCH(QString, person);
        QFETCH(QString, executor);
        QFETCH(QString, message);
        Tfrm_InsertContact* d = open(company);
        d->ui->suiComboBox1->setCurrentText(type);
        d->ui->dxMemo1->setPlainText(goal);
        // An offset of -1 becomes -60 seconds. setPeriod() is needed because typing this end into
        // the field would pull the start back.
        setPeriod(Start, Start.addSecs(60 * endMinutes));
        d->ui->suiComboBox2->setCurrentText(person);
        d->ui->ComboBox_SelectUsers->setCurrentText(executor);
        d->ToolButtonAddClick();
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(count(), 0);
        QVERIFY(d->isVisible());
    }

    // --- stored values ---

    void storedValues_data()
    {
        // The expected values are derived from these inputs in the test, so a row states just what
        // the user does.
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("hot");
        QTest::addColumn<bool>("links");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("executor");
        QTest::newRow("open, plain, no person") << false << false << false << "" << "Анна Смирнова";
        QTest::newRow("closed at once, person") << true << false << false << "Иванов Пётр" << "Вера Козлова";
        QTest::newRow("hot") << false << true << false << "" << "Анна Смирнова";
        // The person is written in lower case on purpose: the lookup has to find person 50
        // regardless of case.
        QTest::newRow("project, step and deal") << false << false << true << "иванов пётр" << "Анна Смирнова";
    }
    void storedValues()
    {
        QFETCH(bool, closed);
        QFETCH(bool, hot);
        QFETCH(bool, links);
        QFETCH(QString, person);
        QFETCH(QString, executor);
        // A row already in project 70 with number 4, so a task linked to that project must get 5.
        // It is also the row the caller stands on.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, N_PP, ID_PRIZNAK_CONTACT) "
             "VALUES (500, 1, 70, 4, 2)");
        // The links are set before the dialog is shown, as a caller that opens it from a project
        // or a deal would do.
        Tfrm_InsertContact* d = open(1, [links](Tfrm_InsertContact* w) {
            w->TaskId = 500;
            if (links) {
                w->ProjectId = 70;
                w->ProjectStepId = 81;
                w->DealId = 90;
            }
        });
        if (links) {
            // The project and deal fields show the key followed by the name.
            QCOMPARE(d->ui->cxDBButtonEditProject->text(), QStringLiteral("70 Внедрение"));
            QCOMPARE(d->ui->cxLookupComboBoxStep->currentText(), QStringLiteral("Запуск"));
            QVERIFY(d->ui->cxLookupComboBoxStep->isEnabled());
            QCOMPARE(d->ui->cxDBButtonEditDeal->text(), QStringLiteral("90 Поставка"));
        }
        // Differs from the first type that the picker put in, so type 2 in the row proves that the
        // box was read at the time of the add.
        d->ui->suiComboBox1->setCurrentText(QStringLiteral("Встреча"));
        d->ui->suiComboBox2->setCurrentText(person);
        d->ui->ComboBox_SelectUsers->setCurrentText(executor);
        d->ui->CheckBox_close->setChecked(closed);
        // Filled in every case, though it may be stored only with a closed task; the open rows
        // expect NULL in the result.
        d->ui->Memo_rezult->setPlainText(QStringLiteral("Договорились"));
        if (hot)
            d->ImageIsHotClick();
        // One second of slack, in case the stored time has no fraction: an add at 10:00:00.7 kept
        // as 10:00:00 would otherwise look earlier than the click.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        d->ToolButtonAddClick();
        // On failure the collected messages are printed, which tells at once which check refused
        // the add.
        QVERIFY2(script.texts(TMessageScript::Info).isEmpty(), qPrintable(script.texts().join('|')));
        QVERIFY(!d->isVisible());
        // Leaves out the seeded row, so what remains was added by the dialog.
        const QList<Task> added = tasks(QStringLiteral("ID_CONTACT <> 500"));
        QCOMPARE(added.size(), 1);
        const Task& t = added[0];
        QCOMPARE(t.company, 1);
        QCOMPARE(t.type, 2);
        // State 2 is a closed task, state 1 an open one.
        QCOMPARE(t.state, closed ? 2 : 1);
        QCOMPARE(t.start, Start);
        QCOMPARE(t.end, End);
        QCOMPARE(t.goal, QStringLiteral("Позвонить"));
        QCOMPARE(t.person, person.isEmpty() ? 0 : 50);
        QCOMPARE(t.executor, executor == QStringLiteral("Вера Козлова") ? 11 : 10);
        QCOMPARE(t.creator, 10);
        QVERIFY(t.importance.isNull());
        QCOMPARE(t.hot, hot ? 1 : 0);
        // The result and the execution time go together: both are set when the task is closed at
        // once, both are NULL otherwise.
        QCOMPARE(t.result.isNull(), !closed);
        if (closed) {
            QCOMPARE(t.result.toString(), QStringLiteral("Договорились"));
            QVERIFY(t.execution.toDateTime() >= before && t.execution.toDateTime() <= QDateTime::currentDateTime());
        } else {
            QVERIFY(t.execution.isNull());
        }
        // The three links and the number in the project are either all stored or all NULL in these
        // rows.
        QCOMPARE(t.project.isNull(), !links);
        QCOMPARE(t.step.isNull(), !links);
        QCOMPARE(t.deal.isNull(), !links);
        QCOMPARE(t.npp.isNull(), !links);
        if (links) {
            QCOMPARE(t.project.toInt(), 70);
            QCOMPARE(t.step.toInt(), 81);
            QCOMPARE(t.deal.toInt(), 90);
            QCOMPARE(t.npp.toInt(), 5);
        }
        // a single add leaves the caller's row
        QCOMPARE(d->TaskId, 500);
    }

    // Button index 0 on the project and deal fields clears the link, index 1 asks for a new one. A
    // cleared link must store NULL, although the dialog was opened with one.
    void clearedLinksStoreNone()
    {
        Tfrm_InsertContact* d = open(1, [](Tfrm_InsertContact* w) {
            w->ProjectId = 70;
            w->DealId = 90;
        });
        d->ProjectButtonClick(0);
        QCOMPARE(d->ui->cxDBButtonEditProject->text(), QString());
        // Steps belong to a project, so clearing the project disables the step box too.
        QVERIFY(!d->ui->cxLookupComboBoxStep->isEnabled());
        d->DealButtonClick(0);
        QCOMPARE(d->ui->cxDBButtonEditDeal->text(), QString());
        d->ToolButtonAddClick();
        const QList<Task> added = tasks();
        QCOMPARE(added.size(), 1);
        QVERIFY(added[0].project.isNull());
        QVERIFY(added[0].deal.isNull());
        // Without a project there is nothing to number within, so N_PP stays NULL.
        QVERIFY(added[0].npp.isNull());
        // a project without steps leaves "Этап:" off; picking needs a counterparty
        d = open(0, [](Tfrm_InsertContact* w) { w->ProjectId = 71; });
        QCOMPARE(d->ui->cxDBButtonEditProject->text(), QStringLiteral("71 Внедрение"));
        QVERIFY(!d->ui->cxLookupComboBoxStep->isEnabled());
        // With no counterparty both pickers refuse at once with the same message, so two equal
        // texts are expected.
        d->ProjectButtonClick(1);
        d->DealButtonClick(1);
        QCOMPARE(script.texts(TMessageScript::Info),
                 (QStringList{QStringLiteral("Заполните графу [Контрагент]"), QStringLiteral("Заполните графу [Контрагент]")}));
    }

    // --- the dates of a series ---

    void recurrenceDates_data()
    {
        using K = Tfrm_InsertContact::RecurrenceKind;
        // Passed as int so the column needs no registered metatype for the enum. A 0 in number,
        // weekday or month means not given. Weekdays run from 1 for Sunday to 7 for Saturday, and
        // month is the month of the year or, for quarterly rows, of the quarter.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("taskDay");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<int>("month");
        QTest::addColumn<QList<QDate>>("dates");
        auto d = [](int y, int m, int day) { return QDate(y, m, day); };
        // The result leaves out the task's own day, because that task is stored separately. From
        // 10 to 13 March with the task on the 10th, the 11th, 12th and 13th remain.
        QTest::newRow("daily from the task's own day") << int(K::Day) << d(2026, 3, 10) << d(2026, 3, 13) << d(2026, 3, 10)
            << 0 << 0 << 0 << QList<QDate>{d(2026, 3, 11), d(2026, 3, 12), d(2026, 3, 13)};
        // The task lies before the period, so nothing is dropped and both ends of the period are
        // included.
        QTest::newRow("daily, task outside the period") << int(K::Day) << d(2026, 3, 10) << d(2026, 3, 12) << d(2026, 3, 1)
            << 0 << 0 << 0 << QList<QDate>{d(2026, 3, 10), d(2026, 3, 11), d(2026, 3, 12)};
        // 9 March 2026 is a Monday; Wednesday = 4
        QTest::newRow("weekly on Wednesday from a Monday") << int(K::Week) << d(2026, 3, 9) << d(2026, 3, 31) << d(2026, 3, 9)
            << 0 << 4 << 0 << QList<QDate>{d(2026, 3, 11), d(2026, 3, 18), d(2026, 3, 25)};
        // Weekday 2 is Monday: 9, 16 and 23 March match, and the 9th is dropped as the task's own
        // day.
        QTest::newRow("weekly on the task's own weekday") << int(K::Week) << d(2026, 3, 9) << d(2026, 3, 23) << d(2026, 3, 9)
            << 0 << 2 << 0 << QList<QDate>{d(2026, 3, 16), d(2026, 3, 23)};
        // The day is cut to the length of each month, starting from the requested 31 each time.
        // After 28 February the series therefore returns to 31 March and does not stay on the
        // 28th.
        QTest::newRow("monthly on the 31st") << int(K::Month) << d(2026, 1, 15) << d(2026, 5, 31) << d(2026, 1, 1)
            << 31 << 0 << 0 << QList<QDate>{d(2026, 1, 31), d(2026, 2, 28), d(2026, 3, 31), d(2026, 4, 30), d(2026, 5, 31)};
        QTest::newRow("monthly on the 31st, leap February") << int(K::Month) << d(2024, 2, 1) << d(2024, 3, 31) << d(2024, 1, 1)
            << 31 << 0 << 0 << QList<QDate>{d(2024, 2, 29), d(2024, 3, 31)};
        // 10 March lies before the first day, so the series begins in April; 10 June is past the
        // last day.
        QTest::newRow("monthly on the 10th from the 20th") << int(K::Month) << d(2026, 3, 20) << d(2026, 5, 20) << d(2026, 3, 20)
            << 10 << 0 << 0 << QList<QDate>{d(2026, 4, 10), d(2026, 5, 10)};
        QTest::newRow("monthly, the first day is the task's day") << int(K::Month) << d(2026, 3, 10) << d(2026, 5, 10)
            << d(2026, 3, 10) << 10 << 0 << 0 << QList<QDate>{d(2026, 4, 10), d(2026, 5, 10)};
        // A number above 31 is accepted and ends up on the last day of each month.
        QTest::newRow("monthly on day 40: the last days") << int(K::Month) << d(2026, 1, 1) << d(2026, 3, 31) << d(2025, 1, 1)
            << 40 << 0 << 0 << QList<QDate>{d(2026, 1, 31), d(2026, 2, 28), d(2026, 3, 31)};
        // The second month of a quarter is February, May, August or November. Starting on 1
        // November gives 5 November first and then crosses into the next year.
        QTest::newRow("quarterly 2nd month, day 5, from 1 November") << int(K::Quarter) << d(2025, 11, 1) << d(2026, 8, 31)
            << d(2025, 10, 1) << 5 << 0 << 2 << QList<QDate>{d(2025, 11, 5), d(2026, 2, 5), d(2026, 5, 5), d(2026, 8, 5)};
        // The first quarter's date would be 5 January, before the period starts on 20 February, so
        // the series begins with the second quarter.
        QTest::newRow("quarterly, target already past") << int(K::Quarter) << d(2026, 2, 20) << d(2026, 8, 31)
            << d(2026, 1, 1) << 5 << 0 << 1 << QList<QDate>{d(2026, 4, 5), d(2026, 7, 5)};
        // 29 February becomes the 28th in common years and comes back as the 29th in 2024 and
        // 2028.
        QTest::newRow("yearly on 29 February") << int(K::Year) << d(2023, 1, 1) << d(2028, 12, 31) << d(2022, 1, 1)
            << 29 << 0 << 2
            << QList<QDate>{d(2023, 2, 28), d(2024, 2, 29), d(2025, 2, 28), d(2026, 2, 28), d(2027, 2, 28), d(2028, 2, 29)};
        // 10 March 2026 is the task's own day and is dropped, while 10 March 2028 is the last day
        // of the period and is kept.
        QTest::newRow("yearly, the task's own day") << int(K::Year) << d(2026, 3, 10) << d(2028, 3, 10) << d(2026, 3, 10)
            << 10 << 0 << 3 << QList<QDate>{d(2027, 3, 10), d(2028, 3, 10)};
        QTest::newRow("one day, daily") << int(K::Day) << d(2026, 3, 10) << d(2026, 3, 10) << d(2026, 1, 1)
            << 0 << 0 << 0 << QList<QDate>{d(2026, 3, 10)};
        // A period that holds nothing but the task's own day gives an empty list, which is a valid
        // result.
        QTest::newRow("one day, its own") << int(K::Day) << d(2026, 3, 10) << d(2026, 3, 10) << d(2026, 3, 10)
            << 0 << 0 << 0 << QList<QDate>{};
        // 10 March 2026 is a Tuesday, number 3, and weekday 5 is Thursday, so no day of the period
        // matches.
        QTest::newRow("one day, weekly on another weekday") << int(K::Week) << d(2026, 3, 10) << d(2026, 3, 10)
            << d(2026, 1, 1) << 0 << 5 << 0 << QList<QDate>{};
        // inputs missing: no dates, and the list ends
        QTest::newRow("weekly without weekday") << int(K::Week) << d(2026, 3, 1) << d(2026, 4, 1) << d(2026, 1, 1)
            << 0 << 0 << 0 << QList<QDate>{};
        // Zero is not clamped upwards the way 40 is clamped downwards: it means no dates at all.
        QTest::newRow("monthly on day 0") << int(K::Month) << d(2026, 3, 1) << d(2026, 4, 1) << d(2026, 1, 1)
            << 0 << 0 << 0 << QList<QDate>{};
        QTest::newRow("quarterly without month") << int(K::Quarter) << d(2026, 3, 1) << d(2026, 9, 1) << d(2026, 1, 1)
            << 5 << 0 << 0 << QList<QDate>{};
        QTest::newRow("yearly without month") << int(K::Year) << d(2026, 3, 1) << d(2028, 9, 1) << d(2026, 1, 1)
            << 5 << 0 << 0 << QList<QDate>{};
    }
    // Calls the static date function directly, without a dialog or a stored task, so a failure
    // here points at the calculation and not at the form.
    void recurrenceDates()
    {
        QFETCH(int, kind);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, taskDay);
        QFETCH(int, number);
        QFETCH(int, weekday);
        QFETCH(int, month);
        QFETCH(QList<QDate>, dates);
        Tfrm_InsertContact::RecurrenceInput in;
        in.Kind = Tfrm_InsertContact::RecurrenceKind(kind);
        in.First = first;
        in.Last = last;
        in.TaskDay = taskDay;
        in.Number = number;
        in.Weekday = weekday;
        in.Month = month;
        QCOMPARE(Tfrm_InsertContact::BuildRecurrenceDates(in), dates);
    }

    // The month may run past 12 and carries into the next year, while a day that is too large is
    // cut to the month's end and a day of 0 gives an invalid date.
    void clampAndWeekdays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("date");
        QTest::newRow("31 April") << 2026 << 4 << 31 << QDate(2026, 4, 30);
        QTest::newRow("30 February, leap") << 2024 << 2 << 30 << QDate(2024, 2, 29);
        QTest::newRow("29 February") << 2026 << 2 << 29 << QDate(2026, 2, 28);
        // Month 14 of 2026 is February 2027; day 31 is then cut to the 28th.
        QTest::newRow("month 14") << 2026 << 14 << 31 << QDate(2027, 2, 28);
        QTest::newRow("day 40") << 2026 << 1 << 40 << QDate(2026, 1, 31);
        QTest::newRow("a date that exists") << 2026 << 6 << 15 << QDate(2026, 6, 15);
        QTest::newRow("day 0") << 2026 << 6 << 0 << QDate();
    }
    // The weekday checks do not depend on the data row and are simply repeated with each one.
    void clampAndWeekdays()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, date);
        QCOMPARE(Tfrm_InsertContact::MakeDateClampDay(year, month, day), date);
        // The order matters: index i must give i + 1, so Sunday comes first and gives 1. Text that
        // does not match a name exactly gives 0, the same value that the date function takes as no
        // weekday.
        const QStringList names = {"Воскресенье", "Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(Tfrm_InsertContact::WeekdayNameToNumber(names[i]), i + 1);
        QCOMPARE(Tfrm_InsertContact::WeekdayNameToNumber(QStringLiteral("среда ")), 0);
        QCOMPARE(Tfrm_InsertContact::WeekdayNameToNumber(QString()), 0);
    }

    // Follows the layout as the user switches the kind of recurrence. A weekly series needs a
    // weekday alone, a monthly one a day number alone, so the field that does not apply has to
    // disappear.
    void recurrenceLayout()
    {
        Tfrm_InsertContact* d = open(1);
        layout::LayoutControl* lc = d->dxLayoutControl1;
        d->ui->CheckBox_cikle->setChecked(true);
        QVERIFY(lc->group(QStringLiteral("GroupBoxRecurrence"))->visible());
        // Ticking the box alone shows the recurrence group; the choice group waits for a kind that
        // needs it.
        QVERIFY(!lc->group(QStringLiteral("GroupBoxChoice"))->visible());
        d->ui->RadioButtonDayOfWeek->click();
        QVERIFY(lc->group(QStringLiteral("GroupBoxChoice"))->visible());
        QCOMPARE(lc->group(QStringLiteral("GroupBoxChoice"))->caption(), QStringLiteral("По:"));
        QCOMPARE(lc->item(QStringLiteral("ComboBox_day"))->caption(), QStringLiteral("День недели"));
        QVERIFY(!lc->item(QStringLiteral("ComboBox_number_day"))->visible());
        QCOMPARE(d->ui->ComboBox_day->count(), 7);
        d->ui->RadioButtonYear->click();
        QCOMPARE(lc->group(QStringLiteral("GroupBoxChoice"))->caption(), QStringLiteral("Каждое:"));
        QCOMPARE(lc->item(QStringLiteral("ComboBox_day"))->caption(), QStringLiteral("Месяц"));
        QCOMPARE(d->ui->ComboBox_day->count(), 12);
        // Switching from weekdays to months must not leave a selection behind, or a month would be
        // chosen without the user picking one.
        QCOMPARE(d->ui->ComboBox_day->currentIndex(), -1);
        d->ui->RadioButtonDateOfQuarterly->click();
        QCOMPARE(d->ui->ComboBox_day->count(), 3);
        d->ui->RadioButtonDayOfMonth->click();
        QVERIFY(!lc->item(QStringLiteral("ComboBox_day"))->visible());
        QVERIFY(lc->item(QStringLiteral("ComboBox_number_day"))->visible());
        // Fills a complete quarterly series for the picture, after the checks on visibility are
        // done.
        setSeries(d->ui->RadioButtonDateOfQuarterly, QDate(2026, 3, 1), QDate(2026, 12, 31), 1, QStringLiteral("5"));
        QCoreApplication::processEvents();
        testenv::grabTo(d, QStringLiteral("new_task_recurring.png"));
    }

    // --- a series: checked whole before anything is stored, written whole ---

    void dailySeriesStoredWhole()
    {
        // The row with number 7 belongs to counterparty 2 but to the same project 70. Numbering
        // goes by project, so the series for counterparty 1 continues with 8.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, N_PP) VALUES (500, 2, 70, 7)");
        Tfrm_InsertContact* d = open(1, [](Tfrm_InsertContact* w) {
            w->TaskId = 500;
            w->ProjectId = 70;
        });
        // 10 to 13 March: the task itself on the 10th and three repeats, four rows in all.
        setSeries(d->ui->RadioButtonDay, Start.date(), Start.date().addDays(3), -1, QString());
        // The add asks for confirmation before it repeats a task, so the yes must be queued before
        // the click.
        script.answers = {true};
        d->ToolButtonAddClick();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Вы действительно хотите повторить задачу в рамках указанного периода ?")});
        const QList<Task> added = tasks(QStringLiteral("ID_CONTACT <> 500"));
        QCOMPARE(added.size(), 4);
        QList<int> numbers;
        for (int i = 0; i < added.size(); ++i) {
            // Each repeat moves to its own day and keeps the times, so row 2 runs on 12 March from
            // 10:00 to 11:30.
            QCOMPARE(added[i].start, QDateTime(Start.date().addDays(i), Start.time()));
            QCOMPARE(added[i].end, QDateTime(Start.date().addDays(i), End.time()));
            numbers << added[i].npp.toInt();
        }
        QCOMPARE(numbers, (QList<int>{8, 9, 10, 11}));
        // Unlike a single add, a series moves TaskId to the last row it stored.
        QCOMPARE(d->TaskId, added.last().id);
        QVERIFY(!d->isVisible());
    }

    // Answering no leaves an ordinary single add. The series has no weekday selected, which a yes
    // would have had refused, so the no also skips the checks of the series.
    void seriesDeclinedStoresTheFirstOnly()
    {
        Tfrm_InsertContact* d = open(1);
        setSeries(d->ui->RadioButtonDayOfWeek, Start.date(), Start.date().addDays(30), -1, QString());
        script.answers = {false};
        d->ToolButtonAddClick();
        QCOMPARE(count(), 1);
        QVERIFY(!d->isVisible());
    }

    void refusedSeries_data()
    {
        // The numbers are positions in the array of radio buttons in the test below, not values of
        // RecurrenceKind.
        QTest::addColumn<int>("kind");   // 0 day, 1 week, 2 month, 3 quarter, 4 year
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // The dialog treats 1 January 1900 as a date that was not entered.
        const QDate a(2026, 3, 1), b(2026, 6, 30), none(1900, 1, 1);
        QTest::newRow("no first day") << 0 << none << b << -1 << "" << "Не указана начальная дата периода повторения задачи..";
        QTest::newRow("no last day") << 0 << a << none << -1 << "" << "Не указана конечная дата периода повторения задачи..";
        QTest::newRow("first after last") << 0 << b << a << -1 << ""
            << "Внимание! В периоде повторения задачи, начальная дата должна быть меньше даты финальной. Запуск цикла "
               "повторов невозможен.";
        QTest::newRow("weekly, no weekday") << 1 << a << b << -1 << ""
            << "Не указан день недели повторения задачи. Запуск цикла повторов невозможен.";
        QTest::newRow("quarterly, no month") << 3 << a << b << -1 << "5"
            << "Не указан месяц квартала повторения задачи. Запуск цикла повторов невозможен.";
        QTest::newRow("yearly, no month") << 4 << a << b << -1 << "5"
            << "Не указан месяц повторения задачи. Запуск цикла повторов невозможен.";
        const QString badDay = QStringLiteral("Не верно указано число повторения задачи: нужно целое число от 1 до 31. "
                                              "Запуск цикла повторов невозможен.");
        // Text that is no number, zero and an empty field all give the same message. A number
        // above 31 is not among them, because it is taken as the last day of the month.
        QTest::newRow("monthly, day abc") << 2 << a << b << -1 << "abc" << badDay;
        QTest::newRow("monthly, day 0") << 2 << a << b << -1 << "0" << badDay;
        QTest::newRow("monthly, no day") << 2 << a << b << -1 << "" << badDay;
        // Choice 3 selects April, so the month is valid and the fractional day is the one fault.
        QTest::newRow("yearly, day 2.5") << 4 << a << b << 3 << "2.5" << badDay;
    }
    // Nothing may be stored, not even the first task: the series is checked in full before any row
    // is written.
    void refusedSeries()
    {
        QFETCH(int, kind);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, choice);
        QFETCH(QString, number);
        QFETCH(QString, message);
        Tfrm_InsertContact* d = open(1);
        // The order has to match the kind column above.
        QRadioButton* kinds[] = {d->ui->RadioButtonDay, d->ui->RadioButtonDayOfWeek, d->ui->RadioButtonDayOfMonth,
                                 d->ui->RadioButtonDateOfQuarterly, d->ui->RadioButtonYear};
        setSeries(kinds[kind], first, last, choice, number);
        // The yes is queued so that the run is not refused for want of confirmation; the message
        // under test must come from the checks.
        script.answers = {true};
        d->ToolButtonAddClick();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{message});
        QCOMPARE(count(), 0);
        QVERIFY(d->isVisible());
    }

    // The day is entered as 40 through the form and reaches the dates as the end of each month.
    // The task of 5 December lies outside the period, so its row comes on top of the four repeats.
    void monthlyDayFortyTakesLastDays()
    {
        Tfrm_InsertContact* d = open(1);
        setPeriod(QDateTime(QDate(2025, 12, 5), QTime(9, 0)), QDateTime(QDate(2025, 12, 5), QTime(9, 30)));
        setSeries(d->ui->RadioButtonDayOfMonth, QDate(2026, 1, 1), QDate(2026, 4, 30), -1, QStringLiteral("40"));
        script.answers = {true};
        d->ToolButtonAddClick();
        QCOMPARE(startDays(), (QList<QDate>{QDate(2025, 12, 5), QDate(2026, 1, 31), QDate(2026, 2, 28),
                                            QDate(2026, 3, 31), QDate(2026, 4, 30)}));
    }

    void failureOnTheThirdDateStoresNothing()
    {
        // Raises on 12 March, the third date of a daily series from the 10th. Two rows are written
        // before it, so a count of 0 proves that they were taken back.
        exec("CREATE FUNCTION refuse_third() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF NEW.DATA_CONTACT::date = DATE '2026-03-12' THEN RAISE EXCEPTION 'день закрыт'; END IF; RETURN NEW; END $$");
        exec("CREATE TRIGGER refuse_third BEFORE INSERT ON LIST_CONTACT_COMPANY FOR EACH ROW EXECUTE FUNCTION refuse_third()");
        Tfrm_InsertContact* d = open(1);
        setSeries(d->ui->RadioButtonDay, Start.date(), Start.date().addDays(4), -1, QString());
        script.answers = {true};
        d->ToolButtonAddClick();
        // Dropped before the first comparison, because a failing check returns at once and the
        // trigger would stay on the table for all later tests.
        exec("DROP TRIGGER refuse_third ON LIST_CONTACT_COMPANY; DROP FUNCTION refuse_third()");
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(QStringLiteral("Ошибка, контакт не добавлен")));
        // The server's own text must be part of the message, so the user learns the reason.
        QVERIFY(script.texts(TMessageScript::Plain).first().contains(QStringLiteral("день закрыт")));
        QCOMPARE(count(), 0);
        QVERIFY(d->isVisible());
        // the connection is usable again: the same add goes through
        d->ui->CheckBox_cikle->setChecked(false);
        // The same dialog is used again without the series, which would fail if the broken
        // transaction were still open.
        d->ToolButtonAddClick();
        QCOMPARE(count(), 1);
    }

    // --- every ticked counterparty ---

    void bulkAddsPerTickedEditableRow()
    {
        // ticked: 1, 2 (another user's), 3 (hidden by the view), 4
        exec("UPDATE COMPANY SET ID_CH = 'True' WHERE ID_COMPANY IN (1, 2, 3, 4)");
        // Descending keys make the order visible: the new tasks have to follow the list, 4 before
        // 1, and not the order of keys in the table.
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY DESC"));
        ado::DataSet* list = mw->ADOQuery1;
        const int key = list->fieldIndex(QStringLiteral("ID_COMPANY"));
        // Hides counterparty 3 in the view while its tick stays in the database. It must get no
        // task, so the bulk add goes by the rows on view.
        mw->dxDBGrid1DBBandedTableView1->setRecordFilter([list, key](int r) { return list->value(r, key).toInt() != 3; });
        // Stands on a row that is neither first nor last, so the check at the end can tell whether
        // the position was restored.
        QVERIFY(list->locate(QStringLiteral("ID_COMPANY"), 2));
        // No task has key 77; it serves as a value that the add must replace.
        Tfrm_InsertContact* d = open(1, [](Tfrm_InsertContact* w) { w->TaskId = 77; });
        d->ui->CheckBox_check_company->setVisible(true);
        d->ui->CheckBox_check_company->setChecked(true);
        // This person and the deal below belong to counterparty 1. In a bulk add they must not be
        // written, not even to the task of counterparty 1 itself.
        d->ui->suiComboBox2->setCurrentText(QStringLiteral("Иванов Пётр"));
        d->DealId = 90;
        d->ToolButtonAddClick();
        // Removed before the comparisons, since the main window is shared and an early return
        // would leave the filter on for other tests.
        mw->dxDBGrid1DBBandedTableView1->setRecordFilter({});
        // The 1 at the end is the number of refused counterparties: number 2, which belongs to
        // user 11.
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Задача не назначена контрагентам, которые Вам не разрешено изменять: 1.")});
        QVERIFY(!d->isVisible());
        const QList<Task> added = tasks();
        QCOMPARE(added.size(), 2);
        // in the view's order (descending keys), person 0, no deal, no number
        QCOMPARE(added[0].company, 4);
        QCOMPARE(added[1].company, 1);
        for (const Task& t : added) {
            QCOMPARE(t.person, 0);
            QVERIFY(t.deal.isNull());
            QVERIFY(t.npp.isNull());
            QCOMPARE(t.start, Start);
        }
        QCOMPARE(d->TaskId, added.last().id);
        // the list stands where it stood, and no offer was made
        QCOMPARE(list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), 2);
        QCOMPARE(AnsweringOffer::Shown, 0);
    }

    // init() has cleared the ticks, so the loop has nothing to do. The dialog still closes,
    // without a message, and TaskId keeps the caller's value because no row was added.
    void bulkWithNoneTickedStoresNothing()
    {
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
        Tfrm_InsertContact* d = open(1, [](Tfrm_InsertContact* w) { w->TaskId = 77; });
        d->ui->CheckBox_check_company->setChecked(true);
        d->ToolButtonAddClick();
        QCOMPARE(count(), 0);
        QVERIFY(script.said.empty());
        QVERIFY(!d->isVisible());
        QCOMPARE(d->TaskId, 77);
    }

    // The list runs in ascending order, so 1 and 3 are inserted before 4 is refused. A count of 0
    // shows that the bulk add is one transaction.
    void bulkFailureStoresNothing()
    {
        exec("UPDATE COMPANY SET ID_CH = 'True' WHERE ID_COMPANY IN (1, 3, 4)");
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
        exec("CREATE FUNCTION refuse_four() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF NEW.ID_COMPANY = 4 THEN RAISE EXCEPTION 'нельзя'; END IF; RETURN NEW; END $$");
        exec("CREATE TRIGGER refuse_four BEFORE INSERT ON LIST_CONTACT_COMPANY FOR EACH ROW EXECUTE FUNCTION refuse_four()");
        Tfrm_InsertContact* d = open(1);
        d->ui->CheckBox_check_company->setChecked(true);
        d->ToolButtonAddClick();
        // Taken away at once so that a failed check cannot leave the trigger behind.
        exec("DROP TRIGGER refuse_four ON LIST_CONTACT_COMPANY; DROP FUNCTION refuse_four()");
        QCOMPARE(count(), 0);
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(QStringLiteral("Ошибка, контакт не добавлен")));
        QVERIFY(d->isVisible());
    }

    // --- the next-task offer ---

    void nextTaskOffer_data()
    {
        // The offer is expected for a task closed at once when the counterparty has no later open
        // task. The last two rows accept in advance, so an offer shown by mistake would also show
        // up as a request.
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("laterOpenTask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("requested");
        QTest::newRow("closed, nothing later, accepted") << true << false << 1 << true << true;
        QTest::newRow("closed, nothing later, declined") << true << false << 2 << true << false;
        QTest::newRow("closed, nothing later, close box") << true << false << 0 << true << false;
        QTest::newRow("closed, a later open task") << true << true << 1 << false << false;
        QTest::newRow("open: itself is later") << false << false << 1 << false << false;
    }
    void nextTaskOffer()
    {
        QFETCH(bool, closed);
        QFETCH(bool, laterOpenTask);
        QFETCH(int, answer);
        QFETCH(bool, offered);
        QFETCH(bool, requested);
        // An open task for the same counterparty on 1 April, later than the one added for 10
        // March.
        if (laterOpenTask)
            exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_PRIZNAK_CONTACT, DATA_CONTACT) "
                 "VALUES (1, 1, '2026-04-01 09:00')");
        AnsweringOffer::Answer = answer;
        // Preset to the opposite of what is expected, so the check below passes only if the dialog
        // really wrote the choice.
        mw->NextTaskChoice = !requested;
        Tfrm_InsertContact* d = open(1);
        d->ui->CheckBox_close->setChecked(closed);
        d->ToolButtonAddClick();
        QCOMPARE(AnsweringOffer::Shown, offered ? 1 : 0);
        QCOMPARE(d->NextTaskRequested, requested);
        // Without an offer there is no choice to pass on, so the preset value is not compared.
        if (offered)
            QCOMPARE(mw->NextTaskChoice, requested);
    }

    void offerWindowLook()
    {
        // Built directly and not through the hook, so no scripted answer closes it during the
        // checks.
        Tfrm_SelectTipRun_Task offer(nullptr);
        QCOMPARE(offer.windowTitle(), QStringLiteral("Действие"));
        QVERIFY(offer.windowFlags() & Qt::WindowStaysOnTopHint);
        offer.show();
        QVERIFY(offer.ui->Image1->isHidden());
        // The hover is imitated by sending the event to the button, which does not depend on a
        // real mouse pointer.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(offer.ui->cxButton1, &enter);
        QVERIFY(offer.ui->Image1->isVisible());
        QVERIFY(offer.ui->Image2->isHidden());
        testenv::grabTo(&offer, QStringLiteral("next_task_offer.png"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(offer.ui->cxButton1, &leave);
        QVERIFY(offer.ui->Image1->isHidden());
        offer.close();
        // A plain QDialog that is closed ends with 0. The 2 shows that this window sets its own
        // result when it is closed without a button.
        QCOMPARE(offer.result(), 2);
    }

    void typedTypeReachesTheDialog()
    {
        // A picker of its own, opened without the hook, to see its contents before any answer is
        // given.
        Tfrm_SetTipContact picker(nullptr);
        picker.show();
        QCOMPARE(picker.ui->ComboBox1->currentText(), QStringLiteral("Звонок"));
        QCOMPARE(picker.ui->ComboBox1->count(), 2);
        testenv::grabTo(&picker, QStringLiteral("task_type_picker.png"));
        picker.close();
        // a typed name that is no type is refused only at "Добавить"
        AnsweringTypePicker::Typed = QStringLiteral("Совещание");
        // The unknown name passes through the picker into the dialog unchecked, and the add is the
        // step that refuses it.
        Tfrm_InsertContact* d = open(1);
        QCOMPARE(d->ui->suiComboBox1->currentText(), QStringLiteral("Совещание"));
        d->ToolButtonAddClick();
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        QVERIFY(script.texts(TMessageScript::Info).first().startsWith(QStringLiteral("Не верно указан параметр [Тип задачи]")));
        QCOMPARE(count(), 0);
    }

    // --- close ---

    void closeReopensTheLists()
    {
        // Two tasks, so that the list can stand on one of them while the dialog is asked to return
        // to the other.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_PRIZNAK_CONTACT, DATA_CONTACT, DATA_CONTACT_FINAL, "
             "ID_MANAGER) VALUES (600, 1, 1, '2026-03-01 10:00', '2026-03-01 11:00', 10), "
             "(601, 1, 1, '2026-03-02 10:00', '2026-03-02 11:00', 10)");
        // the main list open: reopened on TaskId
        testmain::openModuleList(mw, mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
        // Stands on 600 before the dialog opens, so ending on 601 can only come from TaskId.
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 600));
        Tfrm_InsertContact* d = open(1, [](Tfrm_InsertContact* w) {
            w->TaskId = 601;
            w->RefreshMainTaskList = true;
        });
        d->ToolButtonAddClick();
        QVERIFY(!d->isVisible());
        // The two seeded tasks and the new one. The position is 601 and not the new row, because a
        // single add leaves TaskId alone.
        QCOMPARE(mw->ADOQuery_plan->recordCount(), 3);
        QCOMPARE(mw->ADOQuery_plan->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 601);
        // the main list closed: "Сегодня" opens it
        mw->ADOQuery_plan->close();
        // No TaskId and nothing added: closing alone has to open the list, with today's date in
        // DAT1.
        d = open(1, [](Tfrm_InsertContact* w) { w->RefreshMainTaskList = true; });
        d->close();
        QVERIFY(mw->ADOQuery_plan->active());
        QCOMPARE(mw->ADOQuery_plan->paramByName(QStringLiteral("DAT1")).value().toDateTime().date(), mw->Today());
        // the caller's list: reopened on TaskId, closed without adding as well
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql(QStringLiteral("SELECT ID_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 1 ORDER BY ID_CONTACT"));
        caller.open();
        d = open(1, [&caller](Tfrm_InsertContact* w) {
            w->TaskId = 600;
            w->RefreshCallerTasks = true;
            // The caller's query is handed over as a dynamic property holding a QObject pointer,
            // not as a member.
            w->setProperty("CallerTaskQuery", QVariant::fromValue<QObject*>(&caller));
        });
        // Closed without an add, which must refresh the caller's list just the same.
        d->close();
        QCOMPARE(caller.recordCount(), 3);
        QCOMPARE(caller.fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 600);
    }

    void designMode()
    {
        // Both flags are set inside the callback, because the window is modal and the test gets
        // control back only after it is gone.
        bool done = false;
        bool checked = false;
        // Registered before the window is opened; the call that opens it does not return while it
        // is shown.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_InsertContact*>(w) != nullptr; },
                                [&checked](QWidget* w) {
                                    auto* d = static_cast<Tfrm_InsertContact*>(w);
                                    // Evaluated while the window exists and kept in a flag. In
                                    // design mode the input fields are disabled and the type list
                                    // is not even loaded.
                                    checked = d->DesignMode && d->ui->PanelBottom->isHidden()
                                              && d->ui->GroupBoxConig->isVisible() && !d->ui->suiComboBox1->isEnabled()
                                              && !d->ui->DBEdit1->isEnabled() && !d->ui->ButtonCompanySearch->isEnabled()
                                              && !d->ui->suiURLLabel3->isEnabled() && !d->ui->dxMemo1->isEnabled()
                                              && d->ui->suiComboBox1->count() == 0;
                                    testenv::grabTo(d, QStringLiteral("new_task_design_mode.png"));
                                },
                                done);
        // Opens the dialog the program's own way, so open() and its presets play no part here.
        DataModule1->OpenFormInDesignMode(5, QByteArray(), true, QStringLiteral("False"));
        QVERIFY(done);
        QVERIFY(checked);
        // the type picker never opened, nothing was said
        QVERIFY(script.said.empty());
        QVERIFY(!frm_InsertContact);
    }

    // --- rescheduling ---

    void rescheduleOneTask_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("moved");
        const QDateTime a(QDate(2026, 5, 4), QTime(9, 15));
        // A task of zero length is allowed; just a start after the end is refused.
        QTest::newRow("same start and end") << a << a << true;
        QTest::newRow("an hour") << a << a.addSecs(3600) << true;
        // Starts at 09:16 and ends at 09:15.
        QTest::newRow("start after end") << a.addSecs(60) << a << false;
    }
    void rescheduleOneTask()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, moved);
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, DATA_CONTACT, DATA_CONTACT_FINAL) "
             "VALUES (700, 1, '2026-03-01 10:00', '2026-03-01 11:00')");
        // Stands in for the list of the window that asked for the rescheduling.
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql(QStringLiteral("SELECT ID_CONTACT FROM LIST_CONTACT_COMPANY ORDER BY ID_CONTACT"));
        caller.open();
        Tfrm_PerenosContact w(nullptr);
        w.TaskId = 700;
        w.ReopenCallerTasks = true;
        w.CallerTaskQuery = &caller;
        w.show();
        // The window proposes today for both dates and does not take over the task's dates of 1
        // March.
        QCOMPARE(w.ui->DateTimePicker1->date(), QDate::currentDate());
        QCOMPARE(w.ui->DateTimePicker2->date(), QDate::currentDate());
        // the start first, then the end's time before its date: the end stays on today until
        // its date moves, so it never passes below the start on the way, whatever the clock says
        w.ui->DateTimePicker1->setDate(start.date());
        w.ui->dxTimeEdit1->setTime(start.time());
        w.ui->dxTimeEdit2->setTime(end.time());
        w.ui->DateTimePicker2->setDate(end.date());
        if (!moved) {
            // the rule would have mended it; typed values can still cross
            QCOMPARE(w.ui->dxTimeEdit1->time(), end.time());
            // With signals blocked the time changes without setting off the rule, so the crossed
            // period reaches the save and its own check has to refuse it.
            w.ui->dxTimeEdit1->blockSignals(true);
            w.ui->dxTimeEdit1->setTime(start.time());
            w.ui->dxTimeEdit1->blockSignals(false);
        }
        w.dxBarLargeButton1Click();
        const Task t = tasks(QStringLiteral("ID_CONTACT = 700")).first();
        if (moved) {
            QVERIFY(script.said.empty());
            QCOMPARE(t.start, start);
            QCOMPARE(t.end, end);
            QVERIFY(!w.isVisible());
            // Each move leaves one row in the history that the history window shows.
            QCOMPARE(testmain::scalarOf(db, "SELECT count(*) FROM LIST_HISTORY_RETIME_CONTACT WHERE ID_CONTACT = 700").toInt(), 1);
            QCOMPARE(caller.recordCount(), 1);
        } else {
            QCOMPARE(script.texts(TMessageScript::Plain),
                     QStringList{QStringLiteral("Время начала задачи не может быть больше времени её окончания")});
            // After a refusal the task keeps its old start and the window stays open for another
            // try.
            QCOMPARE(t.start, QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
            QVERIFY(w.isVisible());
        }
    }

    // The same dragging rule as in the new task dialog. Today 08:00 to 17:00 with the end moved
    // back two days gives a start two days ago at 17:00. A start moved to tomorrow then pushes the
    // end to tomorrow.
    void rescheduleFieldsFollow()
    {
        Tfrm_PerenosContact w(nullptr);
        w.show();
        w.ui->dxTimeEdit1->setTime(QTime(8, 0));
        w.ui->dxTimeEdit2->setTime(QTime(17, 0));
        // the end pulled before the start takes the start along
        w.ui->DateTimePicker2->setDate(QDate::currentDate().addDays(-2));
        QCOMPARE(w.ui->DateTimePicker1->date(), QDate::currentDate().addDays(-2));
        QCOMPARE(w.ui->dxTimeEdit1->time(), QTime(17, 0));
        // a start after the end pushes the end
        w.ui->DateTimePicker1->setDate(QDate::currentDate().addDays(1));
        QCOMPARE(w.ui->DateTimePicker2->date(), QDate::currentDate().addDays(1));
        // "Завтра": both days, the times stay
        w.ui->dxTimeEdit2->setTime(QTime(18, 30));
        // Brings the start back to today, so the button has one date to move while the other
        // already stands on tomorrow.
        w.ui->DateTimePicker1->setDate(QDate::currentDate());
        w.ButtonTomorrowClick();
        QCOMPARE(w.ui->DateTimePicker1->date(), QDate::currentDate().addDays(1));
        QCOMPARE(w.ui->DateTimePicker2->date(), QDate::currentDate().addDays(1));
        QCOMPARE(w.ui->dxTimeEdit1->time(), QTime(17, 0));
        QCOMPARE(w.ui->dxTimeEdit2->time(), QTime(18, 30));
        testenv::grabTo(&w, QStringLiteral("reschedule.png"));
    }

    void rescheduleTicked_data()
    {
        // The last column is the task on which the window and the list must stand afterwards: the
        // last one moved, or the original 802 when none was moved.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("failOnSecond");
        QTest::addColumn<QList<int>>("moved");
        QTest::addColumn<int>("taskId");
        // Task 802 belongs to counterparty 2 of user 11, so it is skipped and the other two are
        // still moved.
        QTest::newRow("one of another user's counterparty refused") << QList<int>{801, 802, 803} << false
                                                                    << QList<int>{801, 803} << 803;
        QTest::newRow("none ticked") << QList<int>{} << false << QList<int>{} << 802;
        // Task 801 is updated before 803 fails, so the empty result shows that the first move is
        // taken back too.
        QTest::newRow("an error moves none") << QList<int>{801, 803} << true << QList<int>{} << 802;
    }
    void rescheduleTicked()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(bool, failOnSecond);
        QFETCH(QList<int>, moved);
        QFETCH(int, taskId);
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_PRIZNAK_CONTACT, ID_MANAGER, DATA_CONTACT, "
             "DATA_CONTACT_FINAL, ID_CH) VALUES "
             "(801, 1, 1, 10, '2026-03-01 10:00', '2026-03-01 11:00', 'False'), "
             "(802, 2, 1, 10, '2026-03-01 10:00', '2026-03-01 11:00', 'False'), "
             "(803, 3, 1, 10, '2026-03-01 10:00', '2026-03-01 11:00', 'False')");
        // Ticked before the list is opened, so that the list loads the ticks.
        for (int id : ticked)
            exec(QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET ID_CH = 'True' WHERE ID_CONTACT = %1").arg(id));
        if (failOnSecond) {
            exec("CREATE FUNCTION refuse_803() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "IF NEW.ID_CONTACT = 803 THEN RAISE EXCEPTION 'занято'; END IF; RETURN NEW; END $$");
            // Created after the ticks are written, because those are updates as well and the tick
            // on 803 would be refused.
            exec("CREATE TRIGGER refuse_803 BEFORE UPDATE ON LIST_CONTACT_COMPANY FOR EACH ROW EXECUTE FUNCTION refuse_803()");
        }
        testmain::openModuleList(mw, mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
        // Stands on 802, which differs from the expected end position in the row where tasks are
        // moved.
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 802));
        Tfrm_PerenosContact w(nullptr);
        w.TaskId = 802;
        w.FromMainTaskList = true;
        w.ui->CheckBox_check_company->setChecked(true);
        w.show();
        const QDateTime start(QDate(2026, 6, 1), QTime(12, 0));
        w.ui->DateTimePicker2->setDate(start.date());
        w.ui->dxTimeEdit2->setTime(start.time());
        w.ui->DateTimePicker1->setDate(start.date());
        w.ui->dxTimeEdit1->setTime(start.time());
        w.dxBarLargeButton1Click();
        if (failOnSecond)
            exec("DROP TRIGGER refuse_803 ON LIST_CONTACT_COMPANY; DROP FUNCTION refuse_803()");
        // Collects by the new start time, so a task left untouched simply does not appear.
        QList<int> movedNow;
        for (const Task& t : tasks(QStringLiteral("ID_CONTACT BETWEEN 801 AND 803")))
            if (t.start == start)
                movedNow << t.id;
        QCOMPARE(movedNow, moved);
        QCOMPARE(w.TaskId, taskId);
        QCOMPARE(mw->ADOQuery_plan->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), taskId);
        if (ticked.contains(802) && !failOnSecond)
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("Не перенесены задачи, которые Вам не разрешено изменять: 1.")});
        if (failOnSecond) {
            QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
            QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(QStringLiteral("Ошибка выполнения, запись не добавлена !")));
        }
        if (ticked.isEmpty())
            QVERIFY(script.said.empty());
    }

    // Refreshing the main list from a task card has to keep its AfterScroll handler quiet during
    // the reopen and give it back afterwards. The fields stay as the window proposes them.
    void rescheduleFromTaskCardKeepsTheHandler()
    {
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, DATA_CONTACT, DATA_CONTACT_FINAL, ID_MANAGER) "
             "VALUES (900, 1, '2026-03-01 10:00', '2026-03-01 11:00', 10), (901, 1, '2026-03-01 10:00', '2026-03-01 11:00', 10)");
        testmain::openModuleList(mw, mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
        Tfrm_PerenosContact w(nullptr);
        w.TaskId = 901;
        w.ReopenFromTaskCard = true;
        w.CallerTaskQuery = mw->ADOQuery_plan;
        // Starts as true, so the test also fails if the list is not reopened and the probe is not
        // called.
        bool handlerDuringReopen = true;
        // The probe notes, at the moment the list opens again, whether the scroll handler is
        // attached.
        mw->ADOQuery_plan->AfterOpen = [&](ado::DataSet&) { handlerDuringReopen = bool(mw->ADOQuery_plan->AfterScroll); };
        w.show();
        w.dxBarLargeButton1Click();
        // The probe refers to local variables by reference, so it has to go before any check can
        // leave the function.
        mw->ADOQuery_plan->AfterOpen = nullptr;
        QVERIFY(!handlerDuringReopen);
        QVERIFY(bool(mw->ADOQuery_plan->AfterScroll));
        QCOMPARE(mw->ADOQuery_plan->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 901);
    }

    void rescheduleHistory()
    {
        exec("INSERT INTO LIST_HISTORY_RETIME_CONTACT (ID_CONTACT, DATA_CONTACT_FINAL) VALUES "
             "(700, '2026-03-02 11:00'), (700, '2026-03-05 11:00'), (701, '2026-03-09 11:00')");
        // Task 700 has two moves and 702 none. The row of task 701 must appear in neither window.
        for (int task : {700, 702}) {
            TModalWindow history(QStringLiteral("Tfrm_HistoryRetimeContact"), true);
            auto* w = static_cast<Tfrm_HistoryRetimeContact*>(history.Window());
            // The key is set before the window is shown, as the query runs with it at that point.
            history.Component<ado::Query>(QStringLiteral("ADOQuery_SELECT"))->paramByName(QStringLiteral("ID_CONTACT")).setValue(task);
            w->show();
            QCOMPARE(w->windowTitle(), QStringLiteral("История"));
            grid::Column* c = w->cxGrid1DBTableView1->columns().first();
            QCOMPARE(c->caption(), QStringLiteral("Перенесена на дату"));
            QCOMPARE(w->cxGrid1DBTableView1->rowCount(), task == 700 ? 2 : 0);
            // The footer holds the number of moves and must give 0 for an empty history, where the
            // label appears in place of rows.
            QCOMPARE(w->cxGrid1DBTableView1->footerValue(c).toInt(), task == 700 ? 2 : 0);
            QCOMPARE(w->Label_empty->isVisible(), task != 700);
            QCoreApplication::processEvents();
            testenv::grabTo(w, task == 700 ? QStringLiteral("reschedule_history.png") : QStringLiteral("reschedule_history_empty.png"));
        }
    }
};

// Supplies main() with the application object and runs the private slots. The include after it is
// needed because a Q_OBJECT class declared in a .cpp file has its moc code compiled as part of
// that file.
QTEST_MAIN(TestTaskDialogs)
#include "tst_taskdialogs.moc"
