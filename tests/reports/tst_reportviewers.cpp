// The two template viewers over a real database, offscreen, set up as their openers do:
// the counterparty report (its row under both names, contact persons outside the
// recycle bin, the tasks the read filter admits, phones and e-mails with their person's
// name) and the contact plan (the rows its opener hands over, the phones of each row's
// counterparty, the period); the bar's commands and the export right; PDF read back.
#include "DataModuleTestBase.h"
#include "MainWindowLink.h"
#include "ReportHooks.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ReportCompanyDiscript.h"
#include "Tfrm_ReportPlanDay.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "report/Export.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include "ui_Tfrm_ReportCompanyDiscript.h"
#include "ui_Tfrm_ReportPlanDay.h"
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Puts the same #report line before each body, so that a test spells out only the fields it is
// about.
QString tdr(const QString& body) { return QStringLiteral("<p>[#report 1 A4 portrait 10 10 10 10]</p>") + body; }

// Flattens the prepared pages to plain text in reading order: for each page header, body, footer;
// one line for each paragraph and one for each table row, its cells joined by "|". contactPlan
// relies on this order when it matches several lines at once.
QString preparedText(const report::PreparedReport& r)
{
    QStringList out;
    for (const report::PageContents& page : r.contents())
        for (const QList<report::Piece>* pieces : {&page.header, &page.body, &page.footer})
            for (const report::Piece& piece : *pieces) {
                if (piece.kind == report::Piece::Kind::Paragraph)
                    out << piece.paragraph.text();
                // Runs for every piece; one without rows adds nothing.
                for (const report::TableRow& row : piece.rows) {
                    QStringList cells;
                    for (const report::Cell& c : row.cells)
                        cells << c.text();
                    out << cells.join(u'|');
                }
            }
    return out.join(u'\n');
}

// Gives the whole document as one string. If pdftotext can't be run the result is empty, and the
// caller's search for its texts fails.
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// the main window as far as the plan viewer needs it: its plan list
class PlanHolder : public QObject, public TMainWindowLink {
public:
    ado::Query* plan = nullptr;
    PlanHolder()
    {
        plan = new ado::Query(DataModule1->ADOConnection1, this);
        // Makes the query a named child, so that it can be found from the holder by name alone.
        plan->setObjectName(QStringLiteral("ADOQuery_plan"));
        // Lists all three contacts, 201 to 203. The test hands over only some of the ids, so the
        // viewer can't pass by printing the whole list.
        plan->setSql(QStringLiteral(
            "SELECT t.ID_CONTACT, t.ID_COMPANY, t.PRIMECHANIE, c.COMPANY_NAME FROM LIST_CONTACT_COMPANY t\n"
            " JOIN COMPANY c ON c.ID_COMPANY = t.ID_COMPANY ORDER BY t.ID_CONTACT"));
    }
    // The holder keeps no state that depends on the connection, so the three events have nothing
    // to do.
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
};

} // namespace

// The tests write their own small templates, so what they check is the names and rows the viewers
// offer, not the layout of a real report.
class TestReportViewers : public DataModuleTestBase {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString writeTemplate(const QString& name, const QString& html)
    {
        const QString file = QDir(m_dir.path()).filePath(name);
        QFile f(file);
        // The function returns a path and so can't use QVERIFY, which returns nothing; a file that
        // can't be written ends the whole run.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(file));
        f.write(html.toUtf8());
        // The file is closed when f goes out of scope, so the text is on disk before the caller
        // loads it.
        return file;
    }
    // shows the viewer as its opener does and waits for the report built after the show
    static QString shownText(TReportViewer* w)
    {
        w->show();
        // The wait keeps the event loop going, which lets the report be built after the show. A
        // timeout is returned as a plain text, and fixedFieldList counts on getting exactly that.
        if (!QTest::qWaitFor([w] { return w->frxReport1->prepared() != nullptr; }, 10000))
            return QStringLiteral("not prepared");
        return preparedText(*w->frxReport1->prepared());
    }
    // the counterparty report of counterparty 1 with the template, as the card opens it
    QString companyReport(TModalWindow& w, const QString& file)
    {
        // A template may name data that the window doesn't offer; LeaveEmpty asks for such places
        // to stay blank. fixedFieldList shows that a field outside a data set's fixed list still
        // stops the report.
        w.Component<report::Report>(QStringLiteral("frxReport1"))->loadFromFile(file, report::Report::Missing::LeaveEmpty);
        auto* row = w.Component<ado::Query>(QStringLiteral("ADOQuery1"));
        // The parameter has to be set before the row is opened, and the row opened before the
        // report is shown.
        row->paramByName(QStringLiteral("ID_COMPANY")).setValue(1);
        row->open();
        w.Component<report::Report>(QStringLiteral("frxReport1"))->showReport(w.Window());
        return shownText(qobject_cast<TReportViewer*>(w.Window()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        openDatabase(reports::InstallReportWindows);
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES "
             "(10, 'Анна Смирнова', 'anna', 'True'), (11, 'Борис Орлов', 'boris', 'True')");
        exec("INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) VALUES (1, 'Отдел продаж')");
        // Both counterparties share the group but differ in manager, so a mix-up of the two would
        // show in the manager's name.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, id_group_company, CITY, CODE_1C, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 1, 'Тверь', 'К-1', 0), (2, 'АО «Вектор»', 11, 1, 'Клин', NULL, 0)");
        // Person 3 is in the recycle bin yet keeps a phone and an e-mail in the inserts below. The
        // report must leave him out of the persons and still print his name beside them.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(1, 1, 'Иванов', 0), (3, 1, 'Удаленный', 1), (5, 2, 'Сидоров', 0)");
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, ID_CONTACT_MAN, TELEPHONE) VALUES "
             "(1, 1, '111-11'), (1, 3, '333-33'), (2, 5, '555-55')");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, ID_CONTACT_MAN, EMAIL) VALUES (1, 3, 'old@x.ru')");
        // 201 and 202 belong to the same counterparty but to different managers, which lets a read
        // filter part them; 203 belongs to the other counterparty and has no time.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, PRIMECHANIE, TIME_CONTACT, TRASH) VALUES "
             "(201, 1, 10, 'Звонок Анны', '2026-05-10 09:30', 0), (202, 1, 11, 'Встреча Бориса', '2026-05-10 14:05', 0), "
             "(203, 2, 11, 'Письмо в Вектор', NULL, 0)");
        // The login and the user id below both name manager 10, whose own task is 201.
        testdb::logInAs(DataModule1->ADOConnection1, 10);
        frm_ConectWindow->CurrentUserId = 10;
    }
    void cleanupTestCase()
    {
        // Deleted while the database is still open, then set to null so that no stale pointer
        // remains.
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // Starts each test without the export right; a test that needs it grants it itself.
        DataModule1->GeneralRights.ReportSave = false;
        // Blanks all the filters, so that one set by companyReport can't narrow the rows of a
        // later test.
        DataModule1->ReadFilters.fill(QString());
    }
    void cleanup() { endTest(); }

    // The counterparty report: a read filter that admits only the user's own tasks, a
    // person in the recycle bin absent while the phone and e-mail keep the name.
    void companyReport()
    {
        // Reads the same counterparty through two names, frxDBDataset1 and frxDBDataset_main, and
        // repeats a block for each of the four detail sets.
        const QString file = writeTemplate(QStringLiteral("company.tdr"), tdr(QStringLiteral(
            "<p>Клиент: [frxDBDataset1.\"COMPANY_NAME\"], [frxDBDataset1.\"CITY_1\"] ([frxDBDataset_main.\"MG\"]) "
            "код [frxDBDataset_main.\"CODE_1C\"]</p>"
            "<p>[#each frxDBDataset_contact_man]</p><p>Лицо: [frxDBDataset_contact_man.\"contact_man_name\"]</p><p>[#end]</p>"
            "<p>[#each frxDBDataset_contact]</p><p>Задача: [frxDBDataset_contact.\"PRIMECHANIE\"] в "
            "[frxDBDataset_contact.\"time_contact\"] ([frxDBDataset_contact.\"MANAGER_NAME\"], клиент ведет "
            "[frxDBDataset_contact.\"MANAGER_NAME_COMP\"])</p><p>[#end]</p>"
            "<p>[#each frxDBDataset_tel]</p><p>Тел: [frxDBDataset_tel.\"telephone\"] [frxDBDataset_tel.\"CONTACT_MAN_NAME\"]</p><p>[#end]</p>"
            "<p>[#each frxDBDataset_emails]</p><p>Почта: [frxDBDataset_emails.\"email\"] "
            "[frxDBDataset_emails.\"CONTACT_MAN_NAME\"]</p><p>[#end]</p>")));
        // the user reads only the tasks that are his own
        DataModule1->ReadFilters[1] = QStringLiteral(" WHERE (LIST_CONTACT_COMPANY.ID_MANAGER = 10) ");
        {
            // The inner block destroys this viewer before the filter and the right are changed for
            // the second one.
            TModalWindow w(QStringLiteral("Tfrm_ReportCompanyDiscript"), true);
            QCOMPARE(w.Window()->windowTitle(), QStringLiteral("Отчет по клиенту"));
            QVERIFY(w.Window()->windowState() & Qt::WindowMaximized);
            const QString text = companyReport(w, file);
            // MG holds both the manager and the group, "Анна Смирнова, Отдел продаж", within a
            // single field.
            QVERIFY2(text.contains(QStringLiteral("Клиент: ООО «Ромашка», Тверь (Анна Смирнова, Отдел продаж) код К-1")),
                     qPrintable(text));
            // Only the time of '2026-05-10 09:30' is printed. The first name is the task's
            // manager, the second the counterparty's; here they are the same person.
            QVERIFY2(text.contains(QStringLiteral("Задача: Звонок Анны в 09:30 (Анна Смирнова, клиент ведет Анна Смирнова)")),
                     qPrintable(text));
            // Task 202 is of this very counterparty, so only the read filter keeps it out.
            QVERIFY(!text.contains(QStringLiteral("Бориса")));
            // Here it is the counterparty's id that matters: nothing of counterparty 2 may appear.
            QVERIFY(!text.contains(QStringLiteral("Вектор")));
            // Two persons are stored for counterparty 1 and one of them is in the recycle bin, so
            // one line is left.
            QCOMPARE(text.count(QStringLiteral("Лицо: ")), 1);
            QVERIFY(text.contains(QStringLiteral("Лицо: Иванов")));
            QVERIFY2(text.contains(QStringLiteral("Тел: 333-33 Удаленный")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Почта: old@x.ru Удаленный")));
            // without the export right the save submenu is disabled
            auto* v = qobject_cast<Tfrm_ReportCompanyDiscript*>(w.Window());
            QVERIFY(!v->ui->ToolButtonSave->isEnabled());
            QCOMPARE(v->ui->ToolButtonDesign->text(), QStringLiteral("Изменить"));
            QStringList items;
            for (QAction* a : v->SaveMenu->actions())
                items << a->text();
            QCOMPARE(items, (QStringList{"в MS Word", "в Notepad", "в Acrobat PDF", "в JPG"}));
            v->resize(1366, 740);
            // Lets the resize take effect before the picture is taken.
            QApplication::processEvents();
            testenv::grabTo(v, QStringLiteral("report_company_discript.png"));
            // the report to PDF, read back
            const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("company.pdf"));
            // Exports the pages already prepared for the viewer; the disabled button doesn't bear
            // on this direct call.
            report::exportPrepared(*v->frxReport1->prepared(), pdf, report::defaultExportOptions(report::ExportFormat::Pdf));
            const QString read = pdfText(pdf);
            QVERIFY2(read.contains(QStringLiteral("ООО «Ромашка»")) && read.contains(QStringLiteral("Звонок Анны")),
                     qPrintable(read));
        }
        // every task of the counterparty without a limiting filter; with the right, exports
        DataModule1->ReadFilters[1].clear();
        DataModule1->GeneralRights.ReportSave = true;
        // A fresh window, so that the cleared filter and the granted right are in force from the
        // moment it is made.
        TModalWindow w(QStringLiteral("Tfrm_ReportCompanyDiscript"), true);
        const QString text = companyReport(w, file);
        QVERIFY(text.contains(QStringLiteral("Встреча Бориса в 14:05")));
        // Without the read filter the report is still bound to its own counterparty.
        QVERIFY(!text.contains(QStringLiteral("Вектор")));
        QVERIFY(qobject_cast<Tfrm_ReportCompanyDiscript*>(w.Window())->ui->ToolButtonSave->isEnabled());
    }

    // frxDBDataset1 offers its fixed field list only; the main name offers every column.
    void fixedFieldList()
    {
        // CODE_1C is a real column, which companyReport prints through frxDBDataset_main; asked
        // for through frxDBDataset1 it must be refused.
        const QString file = writeTemplate(QStringLiteral("fields.tdr"),
                                           tdr(QStringLiteral("<p>[frxDBDataset1.\"CODE_1C\"]</p>")));
        TModalWindow w(QStringLiteral("Tfrm_ReportCompanyDiscript"), true);
        const QString text = companyReport(w, file);
        // The report never gets ready, so this test takes the full 10 s of the wait.
        QCOMPARE(text, QStringLiteral("not prepared"));
        auto* v = qobject_cast<Tfrm_ReportCompanyDiscript*>(w.Window());
        // The preview has to name the field at fault, not just stay blank.
        QVERIFY2(v->ui->frxPreview1->errorText().contains(QStringLiteral("CODE_1C")), qPrintable(v->ui->frxPreview1->errorText()));
    }

    // The contact plan: the rows whose ids the opener hands over, each with its
    // counterparty's phones, and the period; none handed over: no task rows.
    void contactPlan_data()
    {
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<bool>("mayExport");
        // 202 is left out in between, so the two rows must be picked by id; they also belong to
        // different counterparties, which tests the change of phones from row to row.
        QTest::newRow("two tasks shown") << QVariantList{201, 203} << QStringList{"Звонок Анны", "Письмо в Вектор"} << true;
        // An empty list must mean no tasks and not every task. This row also covers the bar
        // without the export right.
        QTest::newRow("an empty grid") << QVariantList{} << QStringList{} << false;
    }
    void contactPlan()
    {
        QFETCH(QVariantList, ids);
        QFETCH(QStringList, tasks);
        QFETCH(bool, mayExport);
        // Set before the window is made, overriding the default from init.
        DataModule1->GeneralRights.ReportSave = mayExport;
        PlanHolder holder;
        holder.plan->open();
        // Kept so that the global link can be put back once the viewer is gone.
        TMainWindowLink* before = MainWindowLink;
        MainWindowLink = &holder;
        // The phone block is nested in the task block, so it is repeated for every task with that
        // task's counterparty.
        const QString file = writeTemplate(QStringLiteral("plan.tdr"), tdr(QStringLiteral(
            "<p>План с [frxDBDataset_DATES.\"DAT1\"] по [frxDBDataset_DATES.\"DAT2\"]</p>"
            "<p>[#each frxDBDataset1]</p><p>Задача: [frxDBDataset1.\"PRIMECHANIE\"] — [frxDBDataset1.\"COMPANY_NAME\"]</p>"
            "<p>[#each frxDBDataset_TELEPHONES]</p><p>тел. [frxDBDataset_TELEPHONES.\"telephone\"] "
            "[frxDBDataset_TELEPHONES.\"CONTACT_MAN_NAME\"]</p><p>[#end]</p><p>[#end]</p>")));
        // Declared outside the block because it is checked after the window has been destroyed.
        QString text;
        {
            TModalWindow w(QStringLiteral("Tfrm_ReportPlanDay"), true);
            auto* v = qobject_cast<Tfrm_ReportPlanDay*>(w.Window());
            QCOMPARE(v->windowTitle(), QStringLiteral("План контактов"));
            v->frxReport1->loadFromFile(file);
            // The period is handed over as ready text, so it is printed exactly as written here.
            v->ADOQuery_DATES->setSql(QStringLiteral("SELECT CAST('01.05.2026' AS varchar) AS DAT1, CAST('31.05.2026' AS varchar) AS DAT2"));
            v->ADOQuery_DATES->open();
            // The property has to hold a QList<int>, so the variants of the test row are converted
            // one by one.
            QList<int> handed;
            for (const QVariant& id : ids)
                handed << id.toInt();
            // Must be set before showReport, as the rows to print are chosen by it.
            v->frxReport1->setProperty("TaskIds", QVariant::fromValue(handed));
            v->frxReport1->showReport();
            text = shownText(v);
            QCOMPARE(v->ui->ToolButtonSave->isEnabled(), mayExport);
            QStringList items;
            for (QAction* a : v->SaveMenu->actions())
                items << a->text();
            QCOMPARE(items, (QStringList{"в MS Excel", "в MS Word", "в Notepad", "в Acrobat PDF", "в JPG"}));
            // The picture is taken only for the test row that has tasks to show.
            if (!tasks.isEmpty()) {
                v->resize(1366, 740);
                QApplication::processEvents();
                testenv::grabTo(v, QStringLiteral("report_plan_day.png"));
            }
        }
        // Put back before the checks on the text: a failing one leaves the test at once, and the
        // holder is destroyed with it.
        MainWindowLink = before;
        // The period is expected in both test rows, so the report is built even when there are no
        // tasks.
        QVERIFY2(text.contains(QStringLiteral("План с 01.05.2026 по 31.05.2026")), qPrintable(text));
        // Two ids give two lines and an empty list gives none; a stray 202 would make it three.
        QCOMPARE(text.count(QStringLiteral("Задача: ")), tasks.size());
        for (const QString& t : tasks)
            QVERIFY2(text.contains(QStringLiteral("Задача: ") + t), qPrintable(text));
        if (!tasks.isEmpty()) {
            // the phones follow each row: two of Ромашка's under the first task, Вектор's under the other
            QVERIFY2(text.contains(QStringLiteral("Задача: Звонок Анны — ООО «Ромашка»\nтел. 111-11 Иванов\nтел. 333-33 Удаленный\n"
                                                  "Задача: Письмо в Вектор — АО «Вектор»\nтел. 555-55 Сидоров")),
                     qPrintable(text));
        }
        // the plan list itself is left as it was
        QCOMPARE(holder.plan->recordCount(), 3);
    }
};

// Supplies main() and the application object. The .moc include that follows is needed because this
// Q_OBJECT class, too, is defined in a .cpp.
QTEST_MAIN(TestReportViewers)
#include "tst_reportviewers.moc"
