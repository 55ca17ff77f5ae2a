// The project print-out viewer over a real database, offscreen, opened as the projects
// page opens it: three listed projects through the template the program ships, each on
// a page of its own with its own details; the goods amounts; a deal's files and
// documents; the bar's exports read back.
#include "DataModuleTestBase.h"
#include "ReportHooks.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ReportToProgect.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include "report/Export.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include "ui_Tfrm_ReportToProgect.h"
#include "xlsx/WorkbookReader.h"
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {

// Blocks until the program ends or 60 s pass, then returns what it wrote to standard output, read
// as UTF-8. A program that can't be started yields an empty string, which the callers then see as
// too few pages or absent text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns the text of each page, so that pages[i] is page i + 1 of the PDF.
QStringList pdfPages(const QString& file)
{
    // -layout keeps the words of a table row on one line, and the final "-" sends the text to
    // standard output instead of a file.
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
                            .split(QChar(u'\f'));
    // pdftotext ends every page with a form feed, so three pages split into four pieces with an
    // empty one last. Blank pieces are dropped from the end only; a blank page in the middle stays
    // and keeps the numbering right.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Null gets a word of its own so that an absent amount can't pass for zero: a discount of 0 gives
// "0", a discount not given gives "пусто". Amounts come out in short form, 321.00 as "321".
QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("пусто") : ado::Decimal::fromVariant(v).toShortString(); }

// Each name is used twice in openAsProjectsPage: to find the data set in the viewer's window and
// to find or add its link in the report. It has to match in both places.
const char* const Details[] = {"ADOQuery_SELECT_PROPERTIES", "ADOQuery_SELECT_STEPS_PROGECT", "ADOQuery_SLECT_PRIM_PROGECT",
                               "ADOQuery_SELECT_MESSAGE_PROGECT", "ADOQuery_SELECT_ATCH_DOC_PROGECT", "ADOQuery_LIST_TOVAR",
                               "ADOQuery_LIST_DOCUMENTS"};

} // namespace

// The database is filled once in initTestCase and shared by the tests, which only read it. The
// rows are spread unevenly over the projects on purpose: what one project has another lacks, so a
// detail that ignores its master shows up on the wrong page.
class TestProjectPrintout : public DataModuleTestBase {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The list of projects, one report page for each row; init reopens it before each test.
    ado::Query* m_list = nullptr;
    // Wraps m_list as the master source that every detail link is tied to.
    ado::DataSource* m_source = nullptr;

    // the template the program's shipped settings name
    static QString shippedTemplate(const QString& value)
    {
        // Read after initTestCase has set the shipped settings file, so the path comes from that
        // file's machine settings.
        reg::Registry r(reg::Root::LocalMachine);
        // An empty path fails the isFile check with which the template tests begin, before any
        // report is loaded.
        if (!r.openKeyReadOnly(QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant")))
            return QString();
        return r.readString(value);
    }
    // the viewer shown as its openers show it, once its pages are made
    static bool shown(TModalWindow& w)
    {
        w.Window()->show();
        auto* r = w.Component<report::Report>(QStringLiteral("frxReport1"));
        // qWaitFor keeps the event loop running while it polls, so work queued by the show can go
        // on. Prepared pages are the sign of success; after 20 s without them the result is false.
        return QTest::qWaitFor([r] { return r->prepared() != nullptr; }, 20000);
    }
    // the projects page's print: its list as the master, every detail linked to it
    void openAsProjectsPage(TModalWindow& w, const QString& file)
    {
        auto* r = w.Component<report::Report>(QStringLiteral("frxReport1"));
        // The template goes in first, because the loop below asks the report which data sets it
        // already has.
        r->loadFromFile(file);
        // The master belongs to the test and not to the window, so it is added under the name the
        // template uses for it.
        r->addDataSet(QStringLiteral("ADOQuery_select_project"), m_list);
        for (const char* name : Details) {
            auto* detail = w.Component<ado::DataSet>(QLatin1String(name));
            report::DataLink* link = r->dataSet(QLatin1String(name));
            // A link the report already holds is kept and only gets its master; one is added just
            // for the names that have none.
            if (!link)
                link = r->addDataSet(QLatin1String(name), detail);
            // This is what restricts each detail to the current project.
            link->setMasterSource(m_source);
        }
        // Comes after all links are in place; the pages themselves are awaited in shown().
        r->showReport();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Fixed here so that the machine's own locale plays no part: the expected amounts are
        // written with a decimal comma, such as 500,00.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Must precede the first shippedTemplate call; cleanupTestCase takes it back.
        reg::Registry::setShippedMachineFile(QStringLiteral(TAVRIN_SHIPPED_REGISTRY_FILE));
        openDatabase(reports::InstallReportWindows);
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES "
             "(10, 'Анна Смирнова', 'anna', 'True'), (11, 'Борис Орлов', 'boris', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'АО «Вектор»', 11, 0), (3, 'ИП Лесков', 10, 0)");
        // Project n belongs to counterparty n. Managers alternate, Анна for 1 and 3, Борис for 2,
        // which the expected names below depend on.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_MANAGER_VED, DATE_CREATE_PROGECT, "
             "MANAGER_NAME_CREATOR, PRIM_PROJECT_COMPANY) VALUES "
             "(1, 1, 10, '2026-03-01', 'Анна Смирнова', 'Первый'), (2, 2, 11, '2026-03-02', 'Борис Орлов', 'Второй'), "
             "(3, 3, 10, '2026-03-03', 'Анна Смирнова', 'Третий')");
        // goods of project 1 only: 10 % off, no discount, the discount not given
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID, ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, PRICE_TOVAR, SS_PRICE_TOVAR, "
             "KOLVO, DISCOUNT, ED_IZM_TOVAR) VALUES "
             "(1, 1, 'Насос', 1234.50, 1000, 3, 10, 'шт'), (2, 1, 'Кабель', 80.25, 60, 4, 0, 'м'), "
             "(3, 1, 'Монтаж', 5000, 3500, 1, NULL, 'усл')");
        // steps of projects 1 and 2; project 3 has none
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY, STEPS_PROGECT, N_PP, ID_MANAGER) VALUES "
             "(1, 'Замер объекта', 1, 10), (2, 'Согласование сметы', 1, 11)");
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY, PROPERTIES_PROGECT, "
             "VALUES_PROPERTIES_PROGECT) VALUES (2, 'Площадь', '120 м2')");
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (901, 'Счет клиенту')");
        // Three cases: 71 belongs to project 2, 72 does too but is in the recycle bin, and 73 has
        // no project and hangs on deal 40. Only 71 may appear on a project's page and only 73 in
        // the deal's report.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, SUMMA, "
             "ID_LIST_PROJECT_COMPANY, ID_DEAL, TRASH) VALUES "
             "(71, 2, 901, 'С-17', '2026-03-05', 15000.5, 2, NULL, 0), (72, 2, 901, 'С-18', '2026-03-06', 99, 2, NULL, 1), "
             "(73, 1, 901, 'С-19', '2026-03-07', 500, NULL, 40, 0)");
        // The same split for files: plan.pdf belongs to project 3 alone, deal.doc to deal 40
        // alone.
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, DIR_DOC, FILE_NAME_ATACH, DATA_ATACH_DOC, "
             "ID_LIST_PROJECT_COMPANY, ID_DEAL, DOC_STREAM, TRASH) VALUES "
             "(81, '/srv/files/plan.pdf', 'plan.pdf', '2026-03-08', 3, NULL, 'x', 0), "
             "(82, '/srv/files/deal.doc', 'deal.doc', '2026-03-09', NULL, 40, 'x', 0)");
        exec("INSERT INTO LIST_PRIM_PROGECT (ID_LIST_PROJECT_COMPANY, DATE_PRIM_PROGECT, PRIM_PROGECT, MANAGER_NAME_CREATOR) "
             "VALUES (3, '2026-03-10', 'Клиент просит перезвонить', 'Анна Смирнова')");
        // Sent by manager 11. Project 1 has no other tie to Борис Орлов, so his name on its page
        // can only come from this message.
        exec("INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, ID_LIST_PROJECT_COMPANY) "
             "VALUES (10, 11, 'Смета готова', '2026-03-11', 1)");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, NAME, SUMMA) VALUES (40, 1, 'Поставка насосов', 500)");
        // The login on the connection and the user id in the window below must name the same
        // manager, 10.
        testdb::logInAs(DataModule1->ADOConnection1, 10);
        frm_ConectWindow->CurrentUserId = 10;

        m_list = new ado::Query(DataModule1->ADOConnection1, this);
        // The columns cast from NULL carry names that this list has no value for. The left join
        // keeps a project without a manager, and the final ORDER BY fixes the page order, on which
        // comparing page i with expected[i] relies.
        m_list->setSql(QStringLiteral(
            "SELECT p.*, c.COMPANY_NAME, m.MANAGER_NAME AS MANAGER_NAME_VED, CAST(NULL AS varchar) AS NAME_PROJECT,\n"
            " CAST(NULL AS varchar) AS PRIZNAK_PROJECT, CAST(NULL AS varchar) AS CONTACT_MAN_NAME,\n"
            " dbo.GET_SUM_PR_PROCESS(p.ID_LIST_PROJECT_COMPANY) AS SUM_PR,\n"
            " dbo.GET_SUM_ITOG_S_PROCESS(p.ID_LIST_PROJECT_COMPANY) AS S_PR,\n"
            " dbo.GET_SUM_ITOG_SS_PROCESS(p.ID_LIST_PROJECT_COMPANY) AS SS_PR,\n"
            " dbo.GET_SUM_ITOG_MARGIN_PROCESS(p.ID_LIST_PROJECT_COMPANY) AS MARGIN,\n"
            " dbo.GET_SUM_ITOG_PRIHOD_PROCESS(p.ID_LIST_PROJECT_COMPANY) AS SUMM_PRIHOD\n"
            "FROM LIST_PROJECT_COMPANY p JOIN COMPANY c ON c.ID_COMPANY = p.ID_COMPANY\n"
            " LEFT JOIN MANAGERS m ON m.ID_MANAGER = p.ID_MANAGER_VED\n"
            "ORDER BY p.ID_LIST_PROJECT_COMPANY"));
        m_source = new ado::DataSource(m_list, this);
    }
    void cleanupTestCase()
    {
        // Undoes the setting of initTestCase. The window is then deleted while the database is
        // still open.
        reg::Registry::setShippedMachineFile(QString());
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // Set afresh each time because barAndExports ends with the right withdrawn; the tests can
        // thus run in any order.
        DataModule1->GeneralRights.ReportSave = true;
        // Reopening gives each test the list from its first row, wherever the previous report left
        // it.
        m_list->close();
        m_list->open();
    }
    void cleanup() { endTest(); }

    // The shipped template over three listed projects: a page each, with only its own
    // details; a project without goods or steps prints no such table.
    void threeProjectsThroughShippedTemplate()
    {
        const QString file = shippedTemplate(QStringLiteral("ReportProject"));
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        TModalWindow w(QStringLiteral("Tfrm_ReportToProgect"), false);
        QCOMPARE(w.Window()->windowTitle(), QStringLiteral("Отчет по проекту"));
        openAsProjectsPage(w, file);
        QVERIFY(shown(w));
        auto* r = w.Component<report::Report>(QStringLiteral("frxReport1"));
        const QString pdf = m_dir.filePath(QStringLiteral("projects.pdf"));
        report::exportPrepared(*r->prepared(), pdf, report::defaultExportOptions(report::ExportFormat::Pdf));
        const QStringList pages = pdfPages(pdf);
        // Also guards the loop below: a failed comparison leaves the test, so pages[i] stays in
        // range.
        QCOMPARE(pages.size(), 3);
        struct Expect {
            const char* company;
            QStringList present;
            QStringList absent;
        };
        // Project 1's figures: 1234.50 less 10 % is 1111.05, times 3 is 3333.15; 80.25 times 4 is
        // 321.00. The absent lists hold rows of other projects, the binned С-18, the deal's С-19
        // and deal.doc, and the headings of tables that would be empty.
        const Expect expected[] = {
            {"ООО «Ромашка»", {"Насос", "1 111,05", "3 333,15", "Кабель", "321,00", "Монтаж", "Замер объекта", "Смета готова",
                               "Борис Орлов", "Первый"},
             {"Согласование сметы", "Площадь", "С-17", "plan.pdf", "перезвонить"}},
            {"АО «Вектор»", {"Согласование сметы", "Площадь", "120 м2", "С-17", "15000,50", "Второй"},
             {"Товары и услуги", "Насос", "С-18", "С-19", "Смета готова"}},
            {"ИП Лесков", {"plan.pdf", "Клиент просит перезвонить", "Третий"},
             {"Товары и услуги", "Шаги выполнения", "Документы", "deal.doc"}},
        };
        for (int i = 0; i < 3; ++i) {
            const QString& page = pages[i];
            QVERIFY2(page.contains(QString::fromUtf8(expected[i].company)), qPrintable(page));
            // Numbering runs through the whole print-out and doesn't restart with each project.
            QVERIFY2(page.contains(QStringLiteral("Страница: № %1").arg(i + 1)), qPrintable(page));
            for (const QString& s : expected[i].present)
                QVERIFY2(page.contains(s), qPrintable(QStringLiteral("%1 lacks %2:\n%3").arg(i + 1).arg(s, page)));
            for (const QString& s : expected[i].absent)
                QVERIFY2(!page.contains(s), qPrintable(QStringLiteral("%1 has %2:\n%3").arg(i + 1).arg(s, page)));
        }
    }

    // The goods amounts of project 1's lines: exact, an empty discount leaving the
    // discounted amounts empty and the cost total computed.
    void goodsAmounts()
    {
        TModalWindow w(QStringLiteral("Tfrm_ReportToProgect"), false);
        auto* r = w.Component<report::Report>(QStringLiteral("frxReport1"));
        // Present without a template being loaded, since the window itself brings this link.
        report::DataLink* goods = r->dataSet(QStringLiteral("frxDBDataset_LIST_TOVAR"));
        QVERIFY(goods);
        // the table's columns, read from the server when the window is made
        QVERIFY(goods->fields().contains(QStringLiteral("DISCRIPTION_TOVAT"), Qt::CaseInsensitive));
        QVERIFY(goods->fields().contains(QStringLiteral("PRIM_TOVAR"), Qt::CaseInsensitive));
        auto* q = w.Component<ado::Query>(QStringLiteral("ADOQuery_LIST_TOVAR"));
        // No master is linked here, so the project is given by hand.
        q->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(1);
        q->open();
        // Makes sure that rows 0 to 2 exist before they are calculated.
        QCOMPARE(q->recordCount(), 3);
        // DISCAUNT_SUM, PRICE, ITOG_S, ITOG_SS
        const QStringList expected[] = {{"123.45", "1111.05", "3333.15", "3000"},
                                        {"0", "80.25", "321", "240"},
                                        {"пусто", "пусто", "пусто", "3500"}};
        for (int row = 0; row < 3; ++row) {
            QStringList got;
            for (const QVariant& v : goods->calculate(row))
                got << text(v);
            // Comparing whole lists checks the number and order of the calculated fields along
            // with their values.
            QCOMPARE(got, expected[row]);
        }
    }

    // A deal as the master (the deal card's print): its files and documents by the deal.
    void dealFilesAndDocuments()
    {
        const QString file = shippedTemplate(QStringLiteral("ReportDealCard"));
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        // Declared before the window so that it outlives it: the report and both details refer to
        // this query.
        ado::Query deal(DataModule1->ADOConnection1);
        deal.setSql(QStringLiteral(
            "SELECT LIST_DEAL.*, COMPANY.COMPANY_NAME, CAST(NULL AS varchar) AS MANAGER_NAME_ADD,\n"
            " CAST(NULL AS varchar) AS TYPE_DEAL, CAST(NULL AS varchar) AS STATUS_DEAL\n"
            "FROM LIST_DEAL JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_DEAL.ID_COMPANY WHERE ID_DEAL = 40"));
        deal.open();
        TModalWindow w(QStringLiteral("Tfrm_ReportToProgect"), true);
        auto* r = w.Component<report::Report>(QStringLiteral("frxReport1"));
        r->loadFromFile(file);
        // The window already has this link; only the data set behind it is exchanged for the deal.
        r->dataSet(QStringLiteral("frxDBDataset1"))->setDataSet(&deal);
        // Here the master is the query itself, with no data source in between, and only the two
        // details that the deal's print needs are linked.
        for (const char* name : {"ADOQuery_SELECT_ATCH_DOC_PROGECT", "ADOQuery_LIST_DOCUMENTS"})
            r->addDataSet(QLatin1String(name), w.Component<ado::DataSet>(QLatin1String(name)))->setMaster(&deal);
        r->showReport();
        QVERIFY(shown(w));
        const QString pdf = m_dir.filePath(QStringLiteral("deal.pdf"));
        report::exportPrepared(*r->prepared(), pdf, report::defaultExportOptions(report::ExportFormat::Pdf));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        // deal.doc and С-19 carry ID_DEAL 40 and no project, so finding them shows that the
        // details follow the deal's key.
        for (const char* s : {"Поставка насосов", "ООО «Ромашка»", "deal.doc", "С-19", "500,00"})
            QVERIFY2(pages[0].contains(QString::fromUtf8(s)), qPrintable(pages[0]));
        for (const char* s : {"plan.pdf", "С-17"})
            QVERIFY2(!pages[0].contains(QString::fromUtf8(s)), qPrintable(pages[0]));
    }

    // The bar: "Сохранить" offers the four exports in order, follows the export right,
    // and each export of the prepared pages reads back.
    void barAndExports()
    {
        const QString file = shippedTemplate(QStringLiteral("ReportProject"));
        TModalWindow w(QStringLiteral("Tfrm_ReportToProgect"), false);
        auto* viewer = qobject_cast<Tfrm_ReportToProgect*>(w.Window());
        QVERIFY(viewer);
        openAsProjectsPage(w, file);
        QVERIFY(shown(w));
        QStringList items;
        for (QAction* a : viewer->SaveMenu->actions())
            items << a->text();
        QCOMPARE(items, QStringList({"в MS Excel", "в MS Word", "в Acrobat PDF", "в JPG"}));
        QCOMPARE(viewer->ui->ToolButtonPrint->text(), QStringLiteral("Печать"));
        QCOMPARE(viewer->ui->ToolButtonDesign->text(), QStringLiteral("Изменить"));
        QVERIFY(viewer->ui->ToolButtonSave->isEnabled());
        // A reference into the viewer's report, used by all three exports below, so the viewer
        // must stay alive until the last of them.
        const auto& prepared = *viewer->frxReport1->prepared();
        const QString xlsx = m_dir.filePath(QStringLiteral("p.xlsx"));
        report::exportPrepared(prepared, xlsx, report::defaultExportOptions(report::ExportFormat::Xlsx));
        QStringList cellTexts;
        xlsx::WorkbookReader book(xlsx);
        // All sheets are gathered into one text, so the check doesn't depend on which sheet or
        // cell a value lands in.
        for (int sheet = 0; sheet < book.sheetNames().size(); ++sheet)
            book.readRows(sheet, [&](int, const QList<xlsx::Cell>& cells) {
                for (const xlsx::Cell& c : cells)
                    cellTexts << c.text;
                return true;
            });
        const QString cells = cellTexts.join(u'\n');
        QVERIFY2(cells.contains(QStringLiteral("АО «Вектор»")) && cells.contains(QStringLiteral("Согласование сметы")),
                 qPrintable(cells));
        const QString rtf = m_dir.filePath(QStringLiteral("p.rtf"));
        report::exportPrepared(prepared, rtf, report::defaultExportOptions(report::ExportFormat::Rtf));
        // unrtf's plain text drops what is not ASCII; its HTML keeps it
        QTextDocument read;
        read.setHtml(run(QStringLiteral("unrtf"), {QStringLiteral("--html"), rtf}));
        const QString rtfText = read.toPlainText();
        QVERIFY2(rtfText.contains(QStringLiteral("Клиент просит перезвонить")), qPrintable(rtfText.left(2000)));
        const QString jpg = m_dir.filePath(QStringLiteral("p.jpg"));
        // A JPEG holds one page, so the export returns a list of files: three pages, three images.
        const QStringList images = report::exportPrepared(prepared, jpg, report::defaultExportOptions(report::ExportFormat::Jpeg));
        QCOMPARE(images.size(), 3);
        // Loading each file proves that it decodes as an image, not merely that it exists.
        for (const QString& image : images)
            QVERIFY2(!QImage(image).isNull(), qPrintable(image));
        // without the right to save reports, nothing to save
        DataModule1->GeneralRights.ReportSave = false;
        // A new window is made after the right is withdrawn. It needs no template, since only the
        // state of the button after the show is checked.
        TModalWindow second(QStringLiteral("Tfrm_ReportToProgect"), false);
        auto* other = qobject_cast<Tfrm_ReportToProgect*>(second.Window());
        other->show();
        QVERIFY(!other->ui->ToolButtonSave->isEnabled());
    }
};

// Supplies main() with an application object, which the windows need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestProjectPrintout)
#include "tst_projectprintout.moc"
