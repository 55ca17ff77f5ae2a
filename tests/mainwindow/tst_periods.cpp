// The periods of the main window's lists against a real PostgreSQL: the named periods
// on fixed days, the fifty menu items and the eight drop-down lists that run them, the
// order editors-then-reload, Enter in the period editors with a start after the end,
// the first show of the pages, the period check, the project list filter on a fixture
// and the "Отобразить текущие проекты" option with its registry value.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "PeriodDates.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

const QString StartAfterEnd = QStringLiteral("Начальная дата не должна быть больше конечной!");

// The main window with the period reloads recorded: each runs the shell's own part
// (the period check), is noted in `ran`, and, with openLists, opens its list on a
// one-row statement as a page would.
class RecordingWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QStringList ran;
    bool openLists = false;
    void record(const char* name, ado::Query* list)
    {
        ran << QLatin1String(name);
        if (openLists && list) {
            list->close();
            list->setSql(QStringLiteral("SELECT 1 AS N"));
            if (list == ADOQueryStockDoc)   // its lines open with it
                ADOQueryStockDocTovar->setSql(QStringLiteral("SELECT 1 AS N"));
            list->open();
        }
    }
    void suiButton1Click() override
    {
        Tfrm_MainWindow::suiButton1Click();
        record("suiButton1Click", ADOQuery_plan);
    }
    void cxButtonShowDealFromPeriodClick() override
    {
        Tfrm_MainWindow::cxButtonShowDealFromPeriodClick();
        record("cxButtonShowDealFromPeriodClick", ADOQuery_Deal);
    }
    void cxButtonShowProjectFromPeriodClick() override
    {
        Tfrm_MainWindow::cxButtonShowProjectFromPeriodClick();
        record("cxButtonShowProjectFromPeriodClick", ADOQuery_select_project);
    }
    void cxButtonShowProjectStepsFromPeriodClick() override
    {
        Tfrm_MainWindow::cxButtonShowProjectStepsFromPeriodClick();
        record("cxButtonShowProjectStepsFromPeriodClick", ADOQuery_StepsProjects);
    }
    void Button_list_docsClick() override
    {
        Tfrm_MainWindow::Button_list_docsClick();
        record("Button_list_docsClick", ADOQuery_LIST_DOCUMENTS);
    }
    void Button_list_attach_fileClick() override
    {
        Tfrm_MainWindow::Button_list_attach_fileClick();
        record("Button_list_attach_fileClick", ADOQuery_LIST_ATTACH_DOC);
    }
    void Button_list_monyClick() override
    {
        Tfrm_MainWindow::Button_list_monyClick();
        record("Button_list_monyClick", ADOQuery_LIST_MONY);
    }
    void ButtonShowStockDocsClick() override
    {
        Tfrm_MainWindow::ButtonShowStockDocsClick();
        record("ButtonShowStockDocsClick", ADOQueryStockDoc);
    }
    void Button_list_sending_emailsClick() override
    {
        Tfrm_MainWindow::Button_list_sending_emailsClick();
        record("Button_list_sending_emailsClick", ADOQuery_SELECT_LIST_SENDING_MAILS);
    }
    // the messenger's own reload needs a logged-in user: only noted
    void suiButton4Click() override { record("suiButton4Click", nullptr); }
};

// one period list: its menu, its editors and its reload
struct ListSpec {
    const char* name;
    const char* menu;
    const char* start;
    const char* end;
    const char* reload;
};
const ListSpec Lists[] = {
    {"tasks", "PopupMenuTaskPeriod", "DateTimePicker3", "DateTimePicker4", "suiButton1Click"},
    {"deals", "PopupMenuDealPeriod", "cxDateEditDealStartDate", "cxDateEditDealFinishDate",
     "cxButtonShowDealFromPeriodClick"},
    {"projects", "PopupMenuProcessPeriod", "DateEdit1_project", "DateEdit2_project",
     "cxButtonShowProjectFromPeriodClick"},
    {"steps", "PopupMenuStepsProcessPeriod", "DateEdit1_project_steps", "DateEdit2_project_steps",
     "cxButtonShowProjectStepsFromPeriodClick"},
    {"documents", "PopupMenuDocPeriod", "DateEdit_doc1", "DateEdit_doc2", "Button_list_docsClick"},
    {"files", "PopupMenuDocAttachPeriod", "DateEdit_attach_file1", "DateEdit_attach_file2",
     "Button_list_attach_fileClick"},
    {"finance", "PopupMenuFinPeriod", "DateEdit_mony1", "DateEdit_mony2", "Button_list_monyClick"},
    {"stock", "PopupMenuStockDocPeriod", "DateEditStockDoc1", "DateEditStockDoc2", "ButtonShowStockDocsClick"},
    {"mailings", "PopupMenuMailPeriod", "DateEdit_SENDING_MAILS1", "DateEdit_SENDING_MAILS2",
     "Button_list_sending_emailsClick"},
    {"messenger", "PopupMenuNotepad", "DateEdit_notpad1", "DateEdit_notpad2", "suiButton4Click"},
};

} // namespace

class TestPeriods : public QObject {
    Q_OBJECT
    TMessageScript script;
    RecordingWindow* mw = nullptr;
    ado::ConnectionSettings db;

    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    QDateEdit* editor(const QString& name) const { return mw->findChild<QDateEdit*>(name); }
    QStringList said(TMessageScript::Kind kind) const { return script.texts(kind); }
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    // the period lists closed, every editor on a day no period gives
    void resetLists()
    {
        for (ado::Query* list : mw->PageLists())
            list->close();
        for (const ListSpec& l : Lists)
            for (const char* e : {l.start, l.end})
                editor(QLatin1String(e))->setDate(QDate(2000, 6, 1));
    }
    // the editors' writes noted in `ran` beside the reloads
    void noteWrites(const ListSpec& l)
    {
        QDateEdit* start = editor(QLatin1String(l.start));
        QDateEdit* end = editor(QLatin1String(l.end));
        connect(start, &QDateEdit::dateChanged, mw, [this] { mw->ran << QStringLiteral("start"); });
        connect(end, &QDateEdit::dateChanged, mw, [this] { mw->ran << QStringLiteral("end"); });
    }
    void forgetWrites()
    {
        for (const ListSpec& l : Lists)
            for (const char* e : {l.start, l.end})
                disconnect(editor(QLatin1String(e)), &QDateEdit::dateChanged, mw, nullptr);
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
        // a closing document state, so the documents list runs without its warning
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT, FINAL) VALUES (1, 'Закрыт', 'True')");
        // a closing project state, so the projects list runs without its warning
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES (90, 'Завершен', 'True')");
        // and a final stock document state, for the stock documents list
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Проведен', 1)");
        mw = testmain::newWindows<RecordingWindow>();
        frm_ConectWindow->CurrentUserId = 10;
        frm_ConectWindow->CurrentGroupId = 7;
        DataModule1->LoadReadFilters(10, 7);
        // shown (the pages get their show events) without the login window
        Tfrm_ConectWindow* login = frm_ConectWindow;
        frm_ConectWindow = nullptr;
        mw->resize(1280, 860);
        mw->show();
        QTRY_VERIFY(mw->ADOQuery_plan->connection());   // the first show has bound the lists
        frm_ConectWindow = login;
    }
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        ui()->suiPageControl1->setCurrentIndex(0);
        resetLists();
        mw->ran.clear();
        mw->openLists = false;
        mw->Today = [] { return QDate(2024, 1, 14); };   // a Sunday
    }
    void cleanup()
    {
        forgetWrites();
        InstallMessageScript(nullptr);
    }

    // Today, tomorrow, yesterday, the Monday-to-Sunday week and the calendar month.
    void namedPeriodDates_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        const int today = int(NamedPeriod::Today), tomorrow = int(NamedPeriod::Tomorrow),
                  yesterday = int(NamedPeriod::Yesterday), week = int(NamedPeriod::Week),
                  month = int(NamedPeriod::Month);
        QTest::newRow("today") << today << QDate(2024, 1, 14) << QDate(2024, 1, 14) << QDate(2024, 1, 14);
        QTest::newRow("week on Sunday 14 January 2024")
            << week << QDate(2024, 1, 14) << QDate(2024, 1, 8) << QDate(2024, 1, 14);
        QTest::newRow("week on Monday 15 January 2024")
            << week << QDate(2024, 1, 15) << QDate(2024, 1, 15) << QDate(2024, 1, 21);
        QTest::newRow("week across a year") << week << QDate(2025, 1, 1) << QDate(2024, 12, 30) << QDate(2025, 1, 5);
        QTest::newRow("month of 10 February 2024 (leap)")
            << month << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("month of 10 February 2023") << month << QDate(2023, 2, 10) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("month of February 2100 (no leap year)")
            << month << QDate(2100, 2, 3) << QDate(2100, 2, 1) << QDate(2100, 2, 28);
        QTest::newRow("month of February 2000 (leap)") << month << QDate(2000, 2, 29) << QDate(2000, 2, 1) << QDate(2000, 2, 29);
        QTest::newRow("month of 31 December") << month << QDate(2023, 12, 31) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        QTest::newRow("tomorrow on 31 December") << tomorrow << QDate(2023, 12, 31) << QDate(2024, 1, 1) << QDate(2024, 1, 1);
        QTest::newRow("yesterday on 1 March 2024") << yesterday << QDate(2024, 3, 1) << QDate(2024, 2, 29) << QDate(2024, 2, 29);
    }
    void namedPeriodDates()
    {
        QFETCH(int, period);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const auto [from, to] = NamedPeriodDates(NamedPeriod(period), today);
        QCOMPARE(from, first);
        QCOMPARE(to, last);
    }

    // Every item of the ten period menus writes the start editor, then the end editor of
    // its own list, then runs that list's reload (today: Sunday 14 January 2024).
    void menuItems_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("item");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        const char* captions[] = {"Сегодня", "Завтра", "Вчера", "Неделя", "Месяц"};
        const QDate dates[][2] = {{QDate(2024, 1, 14), QDate(2024, 1, 14)}, {QDate(2024, 1, 15), QDate(2024, 1, 15)},
                                  {QDate(2024, 1, 13), QDate(2024, 1, 13)}, {QDate(2024, 1, 8), QDate(2024, 1, 14)},
                                  {QDate(2024, 1, 1), QDate(2024, 1, 31)}};
        for (int l = 0; l < int(std::size(Lists)); ++l)
            for (int i = 0; i < 5; ++i)
                QTest::addRow("%s: %s", Lists[l].name, captions[i]) << l << i << dates[i][0] << dates[i][1];
    }
    void menuItems()
    {
        QFETCH(int, list);
        QFETCH(int, item);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const ListSpec& l = Lists[list];
        auto* menu = mw->findChild<QMenu*>(QLatin1String(l.menu));
        QVERIFY(menu);
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), 5);
        const QStringList captions{"Сегодня", "Завтра", "Вчера", "Неделя", "Месяц"};
        QCOMPARE(items[item]->text(), captions[item]);
        noteWrites(l);
        items[item]->trigger();
        QCOMPARE(editor(QLatin1String(l.start))->date(), first);
        QCOMPARE(editor(QLatin1String(l.end))->date(), last);
        QCOMPARE(mw->ran, (QStringList{"start", "end", QLatin1String(l.reload)}));
        QVERIFY(script.said.empty());
    }

    // The form as it opens: every drop-down list shows "Сегодня"; only the stock and
    // messenger menus hang on buttons; the day bounds; the hidden date-column selector.
    void formAtStart()
    {
        const QStringList five{"Сегодня", "Завтра", "Вчера", "Неделя", "Месяц"};
        const QStringList six = QStringList{"Период"} + five;
        const std::pair<QComboBox*, QStringList> combos[] = {
            {ui()->ComboBoxPeriodTask, five}, {ui()->ComboBoxPeriodDeal, five}, {ui()->ComboBoxPeriodProject, five},
            {ui()->ComboBoxPeriodProjectSteps, six}, {ui()->ComboBoxPeriodDocs, five}, {ui()->ComboBoxPeriodFiles, six},
            {ui()->ComboBoxPeriodMoney, five}, {ui()->ComboBoxPeriodEmails, six}};
        for (const auto& [combo, items] : combos) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
            QCOMPARE(texts, items);
            QCOMPARE(combo->currentText(), QStringLiteral("Сегодня"));
            QVERIFY(!combo->isEditable());
        }
        QCOMPARE(ui()->ButtonStockDocPeriod->menu(), ui()->PopupMenuStockDocPeriod);
        QCOMPARE(ui()->suiButton5->menu(), ui()->PopupMenuNotepad);
        QCOMPARE(ui()->cxTimeEdit1->time(), QTime(0, 0, 0));
        QCOMPARE(ui()->cxTimeEdit2->time(), QTime(23, 59, 59));
        QVERIFY(ui()->ComboBox_d_filld_progect->isHidden());
        // the period bars as they look
        for (const auto& [page, file] : {std::pair{1, "periods_tasks.png"}, std::pair{3, "periods_projects.png"},
                                         std::pair{6, "periods_stock.png"}}) {
            ui()->suiPageControl1->setCurrentIndex(page);
            testenv::grabTo(mw, QLatin1String(file));
        }
        ui()->DockPanel_Community->show();
        testenv::grabTo(ui()->DockPanel_Community, QStringLiteral("periods_messenger.png"));
        ui()->DockPanel_Community->close();
    }

    // A drop-down list runs the named period of its item; "Период" runs nothing. The
    // lists act on close-up (also when the same item is chosen again), the mailings'
    // on a change of its selection.
    void dropDownLists_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QString>("reload");   // "": nothing runs
        QTest::addColumn<bool>("onSelection");
        QTest::newRow("tasks: Сегодня") << "ComboBoxPeriodTask" << 0 << "DateTimePicker3" << QDate(2024, 1, 14)
                                        << "suiButton1Click" << false;
        QTest::newRow("tasks: Неделя") << "ComboBoxPeriodTask" << 3 << "DateTimePicker3" << QDate(2024, 1, 8)
                                       << "suiButton1Click" << false;
        QTest::newRow("deals: Вчера") << "ComboBoxPeriodDeal" << 2 << "cxDateEditDealStartDate" << QDate(2024, 1, 13)
                                      << "cxButtonShowDealFromPeriodClick" << false;
        QTest::newRow("projects: Месяц") << "ComboBoxPeriodProject" << 4 << "DateEdit1_project" << QDate(2024, 1, 1)
                                         << "cxButtonShowProjectFromPeriodClick" << false;
        QTest::newRow("steps: Период") << "ComboBoxPeriodProjectSteps" << 0 << "DateEdit1_project_steps"
                                       << QDate(2000, 6, 1) << "" << false;
        QTest::newRow("steps: Сегодня") << "ComboBoxPeriodProjectSteps" << 1 << "DateEdit1_project_steps"
                                        << QDate(2024, 1, 14) << "cxButtonShowProjectStepsFromPeriodClick" << false;
        QTest::newRow("documents: Завтра") << "ComboBoxPeriodDocs" << 1 << "DateEdit_doc1" << QDate(2024, 1, 15)
                                           << "Button_list_docsClick" << false;
        QTest::newRow("files: Период") << "ComboBoxPeriodFiles" << 0 << "DateEdit_attach_file1" << QDate(2000, 6, 1)
                                       << "" << false;
        QTest::newRow("files: Месяц") << "ComboBoxPeriodFiles" << 5 << "DateEdit_attach_file1" << QDate(2024, 1, 1)
                                      << "Button_list_attach_fileClick" << false;
        QTest::newRow("finance: Неделя") << "ComboBoxPeriodMoney" << 3 << "DateEdit_mony1" << QDate(2024, 1, 8)
                                         << "Button_list_monyClick" << false;
        QTest::newRow("mailings: Период") << "ComboBoxPeriodEmails" << 0 << "DateEdit_SENDING_MAILS1"
                                          << QDate(2000, 6, 1) << "" << true;
        QTest::newRow("mailings: Вчера") << "ComboBoxPeriodEmails" << 3 << "DateEdit_SENDING_MAILS1"
                                         << QDate(2024, 1, 13) << "Button_list_sending_emailsClick" << true;
    }
    void dropDownLists()
    {
        QFETCH(QString, combo);
        QFETCH(int, index);
        QFETCH(QString, start);
        QFETCH(QDate, first);
        QFETCH(QString, reload);
        QFETCH(bool, onSelection);
        auto* box = mw->findChild<QComboBox*>(combo);
        QVERIFY(box);
        // the mailings' list away from the row's item first, without a reload
        if (onSelection) {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(index == 1 ? 2 : 1);
        }
        box->setCurrentIndex(index);
        if (!onSelection) {
            // a selection made by the program is no close-up
            QVERIFY(mw->ran.isEmpty());
            Q_EMIT box->activated(index);
        }
        QCOMPARE(mw->ran, reload.isEmpty() ? QStringList{} : QStringList{reload});
        QCOMPARE(editor(start)->date(), first);
        if (!onSelection && !reload.isEmpty()) {
            // the same item chosen again runs again
            Q_EMIT box->activated(index);
            QCOMPARE(mw->ran.size(), 2);
        }
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(box->count() == 6 ? 1 : 0);
    }

    // The two date-column selectors run the projects' chosen period again; no list reads
    // their value.
    void dateColumnSelectors()
    {
        {
            const QSignalBlocker quiet(ui()->ComboBoxPeriodProject);
            ui()->ComboBoxPeriodProject->setCurrentIndex(3);   // "Неделя"
        }
        for (QComboBox* selector : {ui()->ComboBox_d_filld_step, ui()->ComboBox_d_filld_progect}) {
            resetLists();
            mw->ran.clear();
            selector->setCurrentIndex((selector->currentIndex() + 1) % 3);
            QCOMPARE(mw->ran, QStringList{"cxButtonShowProjectFromPeriodClick"});
            QCOMPARE(ui()->DateEdit1_project->date(), QDate(2024, 1, 8));
            QCOMPARE(ui()->DateEdit2_project->date(), QDate(2024, 1, 14));
        }
        const QSignalBlocker quiet(ui()->ComboBoxPeriodProject);
        ui()->ComboBoxPeriodProject->setCurrentIndex(0);
    }

    // Enter in a period editor posts the typed date and runs the list's reload, whose
    // period check corrects a start after the end to the end (with its message) and goes
    // on. The messenger's editors have no Enter action.
    void enterInPeriodEditors_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("inStart");        // Enter in the start editor, else in the end one
        QTest::addColumn<QString>("typedStart");  // typed into the start editor, not posted
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<bool>("corrected");
        for (int l = 0; l < int(std::size(Lists)); ++l) {
            const bool enter = QByteArray(Lists[l].name) != "messenger";
            QTest::addRow("%s: start after the end, Enter in the start", Lists[l].name)
                << l << true << "20.01.2024" << enter << enter;
        }
        QTest::newRow("tasks: start after the end, Enter in the end") << 0 << false << "20.01.2024" << true << true;
        QTest::newRow("deals: equal dates pass") << 1 << true << "15.01.2024" << true << false;
        QTest::newRow("finance: start before the end") << 6 << false << "10.01.2024" << true << false;
    }
    void enterInPeriodEditors()
    {
        QFETCH(int, list);
        QFETCH(bool, inStart);
        QFETCH(QString, typedStart);
        QFETCH(bool, reloads);
        QFETCH(bool, corrected);
        const ListSpec& l = Lists[list];
        QDateEdit* start = editor(QLatin1String(l.start));
        QDateEdit* end = editor(QLatin1String(l.end));
        end->setDate(QDate(2024, 1, 15));
        start->setDate(QDate(2024, 1, 1));
        start->findChild<QLineEdit*>()->setText(typedStart);
        QTest::keyClick(inStart ? start : end, Qt::Key_Return);
        QCOMPARE(mw->ran, reloads ? QStringList{QLatin1String(l.reload)} : QStringList{});
        if (!reloads) {
            QVERIFY(script.said.empty());
            return;
        }
        const QDate typed = QDate::fromString(typedStart, QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(start->date(), corrected ? QDate(2024, 1, 15) : typed);
        QCOMPARE(end->date(), QDate(2024, 1, 15));
        QCOMPARE(said(TMessageScript::Plain), corrected ? QStringList{StartAfterEnd} : QStringList{});
        QCOMPARE(int(script.said.size()), corrected ? 1 : 0);
    }

    // The period check of the lists and reports: a start after the end takes the end's
    // day (its time removed); equal dates and a start before the end pass silently.
    void checkPeriodDates_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDateTime>("startAfter");
        const QDateTime end(QDate(2024, 3, 5), QTime(17, 30));
        QTest::newRow("start after the end") << QDateTime(QDate(2024, 3, 6), QTime(8, 0)) << end
                                             << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("the same day, later hour") << QDateTime(QDate(2024, 3, 5), QTime(20, 0)) << end
                                                  << QDateTime(QDate(2024, 3, 5), QTime(20, 0));
        QTest::newRow("start before the end") << QDateTime(QDate(2024, 2, 1), QTime(9, 0)) << end
                                              << QDateTime(QDate(2024, 2, 1), QTime(9, 0));
    }
    void checkPeriodDates()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QDateTime, startAfter);
        QDateTimeEdit from(start), to(end);
        CheckPeriodDates(&from, &to);
        QCOMPARE(from.dateTime(), startAfter);
        QCOMPARE(to.dateTime(), end);
        QCOMPARE(said(TMessageScript::Plain), startAfter == start ? QStringList{} : QStringList{StartAfterEnd});
    }

    // A page shown while its lists are closed loads today's rows of each closed list;
    // shown again with its lists open, it keeps its period and rows.
    void firstShow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("openBefore");   // lists already open
        QTest::addColumn<QStringList>("reloads");
        QTest::newRow("tasks") << 1 << QStringList{} << QStringList{"suiButton1Click"};
        QTest::newRow("projects: both lists") << 3 << QStringList{}
                                              << QStringList{"cxButtonShowProjectFromPeriodClick",
                                                             "cxButtonShowProjectStepsFromPeriodClick"};
        QTest::newRow("projects: the steps open") << 3 << QStringList{"ADOQuery_StepsProjects"}
                                                  << QStringList{"cxButtonShowProjectFromPeriodClick"};
        QTest::newRow("documents: both lists") << 4 << QStringList{}
                                               << QStringList{"Button_list_docsClick", "Button_list_attach_fileClick"};
        QTest::newRow("documents: the documents open") << 4 << QStringList{"ADOQuery_LIST_DOCUMENTS"}
                                                       << QStringList{"Button_list_attach_fileClick"};
        QTest::newRow("finance") << 5 << QStringList{} << QStringList{"Button_list_monyClick"};
        QTest::newRow("stock") << 6 << QStringList{} << QStringList{"ButtonShowStockDocsClick"};
        QTest::newRow("mailings") << 7 << QStringList{} << QStringList{"Button_list_sending_emailsClick"};
        QTest::newRow("deals") << 2 << QStringList{} << QStringList{"cxButtonShowDealFromPeriodClick"};
        QTest::newRow("library: none") << 9 << QStringList{} << QStringList{};
    }
    void firstShow()
    {
        QFETCH(int, page);
        QFETCH(QStringList, openBefore);
        QFETCH(QStringList, reloads);
        mw->openLists = true;
        for (const QString& name : openBefore) {
            auto* list = mw->findChild<ado::Query*>(name);
            list->setSql(QStringLiteral("SELECT 1 AS N"));
            list->open();
        }
        ui()->suiPageControl1->setCurrentIndex(page);
        QCOMPARE(mw->ran, reloads);
        if (reloads.contains(QStringLiteral("suiButton1Click")))
            QCOMPARE(ui()->DateTimePicker3->date(), QDate(2024, 1, 14));   // today's rows
        // shown again: the period the user chose and the rows stay
        for (QDateEdit* e : mw->findChildren<QDateEdit*>())
            if (e->objectName() != QLatin1String("DateTimePicker_data"))
                e->setDate(QDate(2023, 5, 5));
        mw->ran.clear();
        ui()->suiPageControl1->setCurrentIndex(0);
        ui()->suiPageControl1->setCurrentIndex(page);
        QVERIFY(mw->ran.isEmpty());
        QCOMPARE(ui()->DateTimePicker3->date(), QDate(2023, 5, 5));
        QCOMPARE(ui()->DateEdit_doc1->date(), QDate(2023, 5, 5));
        for (ado::Query* list : mw->PageLists())
            QVERIFY(!list->active() || list->recordCount() == 1);
    }

    // The projects' period and filter kinds on a fixture, through the module's base
    // SELECT and the user's read filter, for the period 10 to 12 March 2024.
    void buildProjectFilter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("projects");
        // 1 final state, 2 open state, 3 no state, 4 a state missing from the list, 5 marked
        // by the user, 6 marked by another user (a state with FINAL null), 8 ending at
        // midnight of the first day, 11 final and marked off by the user
        QTest::newRow("0 all") << 0 << QList<int>{1, 2, 3, 4, 5, 6, 8, 11};
        QTest::newRow("1 not closed") << 1 << QList<int>{2, 5, 6, 8};
        QTest::newRow("2 closed") << 2 << QList<int>{1, 11};
        QTest::newRow("3 marked by the user") << 3 << QList<int>{5};
        QTest::newRow("another value: all") << 7 << QList<int>{1, 2, 3, 4, 5, 6, 8, 11};
    }
    void buildProjectFilter()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, projects);
        static bool filled = false;
        if (!filled) {
            filled = true;
            exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH) VALUES (1, 'Альфа', 0)");
            exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
                 "(1, 'Закрыт', 'True'), (2, 'В работе', 'False'), (3, 'Новый', NULL)");
            exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_PRIZNAK_PROJECT, "
                 "DATE_START_PROJECT, DATE_FINAL_PROJECT, MARKER_ON, ID_MANAGER_MARKER, TRASH) VALUES "
                 "(1, 1, 1, '2024-03-01', '2024-03-31', NULL, NULL, 0),"
                 "(2, 1, 2, '2024-03-01', '2024-03-31', 0, NULL, NULL),"
                 "(3, 1, NULL, '2024-03-01', '2024-03-31', NULL, NULL, 0),"
                 "(4, 1, 999, '2024-03-11 10:00', '2024-03-11 12:00', NULL, NULL, 0),"
                 "(5, 1, 2, '2024-03-01', '2024-03-31', 1, 10, 0),"
                 "(6, 1, 3, '2024-03-01', '2024-03-31', 1, 11, 0),"
                 "(7, 1, 2, '2024-03-01', '2024-03-09 23:00', NULL, NULL, 0),"
                 "(8, 1, 2, '2024-03-01', '2024-03-10 00:00', NULL, NULL, 0),"
                 "(9, 1, 2, '2024-03-13 00:00', '2024-03-20', 1, 10, 0),"
                 "(10, 1, 2, '2024-03-01', '2024-03-31', 1, 10, 1),"
                 "(11, 1, 1, '2024-03-01', '2024-03-31', 0, 10, 0)");
        }
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(PeriodPreludeSql + mw->LoadModuleMainSql(3, &q) + QLatin1Char('\n') + DataModule1->ReadFilterOf(3)
                 + QLatin1Char('\n') + mw->BuildProjectFilter(kind)
                 + QStringLiteral("\nORDER BY LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY"));
        // the bounds the lists pass: the first day at 00:00:00, the last at 23:59:59
        q.paramByName(QStringLiteral("DAT1")).setValue(QDateTime(QDate(2024, 3, 10), ui()->cxTimeEdit1->time()));
        q.paramByName(QStringLiteral("DAT2")).setValue(QDateTime(QDate(2024, 3, 12), ui()->cxTimeEdit2->time()));
        mw->BindProjectFilter(&q);
        q.open();
        QList<int> found;
        for (q.first(); !q.eof(); q.next())
            found << q.fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
        QCOMPARE(found, projects);
    }

    // "Отобразить текущие проекты": the option, the steps' date-column selector shown
    // exactly while it is off, and the registry value (its key made when missing).
    void showCurrentProjects()
    {
        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(!r.keyExists(Tfrm_MainWindow::ConstantKey));
        QAction* option = ui()->cxBarEditItemShowCurrentProjects;
        QVERIFY(option->isCheckable());
        QCOMPARE(option->text(), QStringLiteral("Отобразить текущие проекты"));
        for (bool on : {true, false}) {
            option->setChecked(on);
            QCOMPARE(DataModule1->ShowCurrentProjects, on);
            QCOMPARE(ui()->ComboBox_d_filld_step->isHidden(), on);
            QVERIFY(r.openKey(Tfrm_MainWindow::ConstantKey, false));
            QCOMPARE(r.readInteger(QStringLiteral("ShowCurrentProjects")), on ? 1 : 0);
            r.closeKey();
        }
        // the after-login set-up applies what it reads back
        DataModule1->ShowCurrentProjects = true;
        mw->ApplyShowCurrentProjects();
        QVERIFY(ui()->ComboBox_d_filld_step->isHidden());
    }
};

QTEST_MAIN(TestPeriods)
#include "tst_periods.moc"
