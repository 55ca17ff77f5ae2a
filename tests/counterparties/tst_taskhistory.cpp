// A counterparty's task history, on the real main window logged in against a real
// PostgreSQL as the program's restricted login, offscreen: the readable tasks only, the
// columns, the empty list, the commands, and the task rules on the list the task card
// posts.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewTaskHooks.h"
#include "TDataModule1.h"
#include "TaskCardHooks.h"
#include "TaskHistoryHooks.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ContactCompany.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_TaskDescript.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ContactCompany.h"
#include "xlsx/WorkbookReader.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
const QString Password = QStringLiteral("Пароль-1");

class ExportingMainWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QString Offered, Answer;
    QString ChooseExportFile(const QString& DefaultFileName) override
    {
        Offered = DefaultFileName;
        return Answer;
    }
};
} // namespace

class TestTaskHistory : public QObject {
    Q_OBJECT
    TMessageScript script;
    ExportingMainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    std::unique_ptr<Tfrm_ContactCompany> window;

    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    Tfrm_ContactCompany* open(int company)
    {
        window = std::make_unique<Tfrm_ContactCompany>(nullptr);
        window->CompanyId = company;
        window->show();
        QCoreApplication::processEvents();
        return window.get();
    }
    QList<int> keys(ado::DataSet* list)
    {
        QList<int> out;
        const int f = list->fieldIndex(QStringLiteral("ID_CONTACT"));
        list->forEachRow([&](int row) { out << list->value(row, f).toInt(); });
        return out;
    }
    QString cell(Tfrm_ContactCompany* w, const char* column, int row)
    {
        grid::TableView* v = w->cxGrid1DBTableView1;
        return v->displayText(row, v->columnByName(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(column)));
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
        // tasks readable when created or executed by the user, editable when executed
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False', ALL_EDIT = 'False', CREATOR_READ = 'True', "
             "EXECUTER_READ = 'True', EXECUTER_EDIT = 'True' WHERE ID_GROUP = 7 AND ID_MODULE = 2");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Вера Козлова', 'vera', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Другая»', 10, 0), (3, 'Пустая', 10, 0)");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча')");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(50, 1, 'Иванов Пётр', 0)");
        mw = testmain::newWindows<ExportingMainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        counterparties::InstallTaskHistoryWindow();
    }
    void cleanupTestCase()
    {
        window.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        counterparties::InstallTaskHistoryWindow();
        exec("DELETE FROM LIST_CONTACT_COMPANY");
        // 101, 103: the user's own; 102: another user's (not readable); 104: in the bin;
        // 105: another counterparty's
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, "
             "DATA_CONTACT, DATA_CONTACT_FINAL, PRIMECHANIE, REZULTAT_CONTACT, ID_CONTACT_MAN, ID_MANAGER, "
             "ID_MANAGER_EXE, TRASH) VALUES "
             "(101, 1, 1, 1, '2026-03-05 14:07', '2026-03-05 15:00', 'Позвонить', NULL, 50, 10, 10, 0), "
             "(102, 1, 2, 1, '2026-03-06 09:00', '2026-03-06 10:00', 'Чужая', NULL, NULL, 11, 11, 0), "
             "(103, 1, 2, 2, '2026-03-07 08:30', '2026-03-07 09:30', 'Встретиться', 'Встретились', NULL, 10, 11, 0), "
             "(104, 1, 1, 1, '2026-03-08 10:00', '2026-03-08 11:00', 'Удалена', NULL, NULL, 10, 10, 1), "
             "(105, 2, 1, 1, '2026-03-09 10:00', '2026-03-09 11:00', 'Другая', NULL, NULL, 10, 10, 0)");
        mw->Offered.clear();
        mw->Answer.clear();
    }
    void cleanup()
    {
        window.reset();
        testwin::reset();
    }

    // Only the counterparty's tasks the user may read are listed, the bin's left out;
    // the date shows in two columns, the type by its name; the footers count the rows.
    void readableTasksOnly()
    {
        Tfrm_ContactCompany* w = open(1);
        QCOMPARE(w->windowTitle(), QStringLiteral("История контактов"));
        QList<int> listed = keys(w->ADOQuery1);
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, (QList<int>{101, 103}));
        QVERIFY(!w->Label_empty->isVisible());
        QVERIFY(w->ui->Label_access->isVisible());
        QCOMPARE(w->ui->Label_access->text(), QStringLiteral("Внимание список показан по Вашему уровню доступа"));
        QVERIFY(w->ADOQuery1->locate(QStringLiteral("ID_CONTACT"), 101));
        const int row = w->cxGrid1DBTableView1->focusedRecord();
        QCOMPARE(cell(w, "data_contact_date", row), QStringLiteral("05.03.2026"));
        QCOMPARE(cell(w, "data_contact_time", row), QStringLiteral("14:07"));
        QCOMPARE(cell(w, "ID_VID_CONTACT", row), QStringLiteral("Звонок"));
        QCOMPARE(cell(w, "CONTACT_MAN_NAME", row), QStringLiteral("Иванов Пётр"));
        QCOMPARE(cell(w, "MANAGER_NAME", row), QStringLiteral("Пользователь 10"));
        grid::TableView* v = w->cxGrid1DBTableView1;
        QCOMPARE(v->footerText(v->columnByName(QStringLiteral("cxGrid1DBTableView1ID_VID_CONTACT"))),
                 QStringLiteral("Всего: 2"));
        QCOMPARE(v->footerText(v->columnByName(QStringLiteral("cxGrid1DBTableView1PRIMECHANIE"))), QStringLiteral("2"));
        QVERIFY(!v->editing());
        QVERIFY(script.said.empty());
        testenv::grabTo(w, QStringLiteral("task_history.png"));
    }

    // A counterparty without readable tasks: the empty text, "Подробней" refused with the
    // opener's text, and a new task still names the counterparty.
    void emptyList()
    {
        // the real task card and task dialog, read while they are up and closed unused
        tasks::InstallTaskCardWindows();
        tasks::InstallNewTaskWindows();
        testwin::answerTaskTypePicker();
        testwin::watch(QStringLiteral("Tfrm_TaskDescript"));
        int given = -1;
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [&given](QDialog* d) {
            auto* dialog = qobject_cast<Tfrm_InsertContact*>(d);
            QVERIFY(dialog);
            given = dialog->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).value().toInt();
        });
        Tfrm_ContactCompany* w = open(3);
        QVERIFY(w->ADOQuery1->isEmpty());
        QVERIFY(w->Label_empty->isVisible());
        QCOMPARE(w->Label_empty->text(), QStringLiteral("<Нет контактов>"));
        w->dxBarButtonDetails->trigger();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Список задач пуст, добавьте сначала новую задачу")});
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_TaskDescript")).isEmpty());
        w->dxBarButtonNewTask->trigger();
        QCOMPARE(given, 3);
        testenv::grabTo(w, QStringLiteral("task_history_empty.png"));
    }

    // "Подробней" and a double click open the card on this list, its source and its
    // view, the counterparty button shown; a new task takes the current row's
    // counterparty and the list is not read again.
    void commands()
    {
        // the real task card and task dialog, read while they are up and closed unused
        tasks::InstallTaskCardWindows();
        tasks::InstallNewTaskWindows();
        testwin::answerTaskTypePicker();
        QList<bool> companyButtonShown;
        testwin::watch(QStringLiteral("Tfrm_TaskDescript"), [&companyButtonShown](QDialog* d) {
            QVERIFY(qobject_cast<Tfrm_TaskDescript*>(d));
            QAbstractButton* button = EditorButtonOf(d->findChild<QWidget*>(QStringLiteral("DBButtonEdit_company")), 0);
            QVERIFY(button);
            companyButtonShown << !button->isHidden();
        });
        int given = -1;
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [this, &given](QDialog* d) {
            auto* dialog = qobject_cast<Tfrm_InsertContact*>(d);
            QVERIFY(dialog);
            given = dialog->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).value().toInt();
            exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_PRIZNAK_CONTACT, ID_MANAGER, "
                 "ID_MANAGER_EXE, TRASH) VALUES (110, 1, 1, 10, 10, 0)");
        });
        Tfrm_ContactCompany* w = open(1);
        w->dxBarButtonDetails->trigger();
        QTableView* table = w->cxGrid1DBTableView1->tableWidget();
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 3)).center());
        const QList<testwin::Record> cards = testwin::recordsOf(QStringLiteral("Tfrm_TaskDescript"));
        QCOMPARE(cards.size(), 2);
        for (const testwin::Record& r : cards) {
            QCOMPARE(r.fields.value("CallerDataSet").value<QObject*>(), static_cast<QObject*>(w->ADOQuery1));
            QCOMPARE(r.fields.value("CallerDataSource").value<QObject*>(), static_cast<QObject*>(w->DataSource1));
            QCOMPARE(r.fields.value("CallerView").value<QObject*>(), static_cast<QObject*>(w->cxGrid1DBTableView1));
        }
        QCOMPARE(companyButtonShown, (QList<bool>{true, true}));
        w->dxBarButtonNewTask->trigger();
        QCOMPARE(given, 1);
        QCOMPARE(w->ADOQuery1->recordCount(), 2);   // the new task waits for the next opening
        QVERIFY(script.said.empty());
    }

    // The card saves by posting this list: a task marked done gets its completion stamp
    // from the task rules, and the open card's save button follows the list's state.
    void postRunsTheTaskRules()
    {
        Tfrm_ContactCompany* w = open(1);
        ado::Query* list = w->ADOQuery1;
        QVERIFY(list->locate(QStringLiteral("ID_CONTACT"), 101));
        list->edit();
        list->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(2);
        list->fieldByName(QStringLiteral("REZULTAT_CONTACT")).setValue(QStringLiteral("Дозвонились"));
        list->post();
        QCOMPARE(scalar("SELECT ID_PRIZNAK_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toInt(), 2);
        QCOMPARE(scalar("SELECT REZULTAT_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toString(),
                 QStringLiteral("Дозвонились"));
        QVERIFY(!scalar("SELECT DATE_EXECUTION FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").isNull());
        QVERIFY(!scalar("SELECT DATA_END_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").isNull());
        // another counterparty's rows stay as they were
        QVERIFY(scalar("SELECT DATE_EXECUTION FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 103").isNull());
    }

    // "Экспорт" offers the workbook's name and writes the listed rows.
    void exportList()
    {
        QTemporaryDir dir;
        mw->Answer = dir.filePath(QStringLiteral("history.xlsx"));
        script.answers = {false};
        Tfrm_ContactCompany* w = open(1);
        w->dxBarButtonExport->trigger();
        QCOMPARE(mw->Offered, QStringLiteral("HistoryContact.xlsx"));
        xlsx::WorkbookReader reader(mw->Answer);
        const xlsx::SheetData sheet = reader.readSheet(0);
        QCOMPARE(sheet.rowCount(), 3);   // the header and the two readable tasks
        QStringList header;
        for (const xlsx::Cell& c : sheet.rows[0])
            header << c.text;
        QVERIFY(header.contains(QStringLiteral("Тип контакта")));
    }

    // The task page's "Иcтория контактов" opens this window for the current task's
    // counterparty.
    void openedFromTheTaskPage()
    {
        testmain::openModuleList(mw, mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 105));
        int shownFor = -1;
        QList<int> listed;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<Tfrm_ContactCompany*>(QApplication::activeModalWidget());
            QVERIFY(w);
            QCOMPARE(frm_ContactCompany, w);
            shownFor = w->CompanyId;
            listed = keys(w->ADOQuery1);
            w->close();
        });
        mw->dxBarButton154Click();
        QCOMPARE(shownFor, 2);
        QCOMPARE(listed, QList<int>{105});
        QVERIFY(!frm_ContactCompany);
    }
};

QTEST_MAIN(TestTaskHistory)
#include "tst_taskhistory.moc"
