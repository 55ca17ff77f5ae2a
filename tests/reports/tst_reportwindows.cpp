// The report windows over the real main window and a real database: the print
// components (links, actions, the projects guard, chart pictures, the clipboard), the
// period presets, the call log (scope, durations, total, recordings, layouts) and the
// day report (counts, the opener's period, chart tab and level tree, printing).
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ReportHooks.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_PrintUtils.h"
#include "Tfrm_ReportDay.h"
#include "Tfrm_ReportLogCall.h"
#include "Tfrm_ReportReytingTovar.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/GridPrinter.h"
#include "grid/TableView.h"
#include "media/CallAudio.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_ReportDay.h"
#include "ui_Tfrm_ReportLogCall.h"
#include "ui_Tfrm_ReportReytingTovar.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Used twice in initTestCase: it is stored with user 10 and then given at the login, so the two
// uses have to stay the same value.
const QString Password = QStringLiteral("Secret-77");
// the day of the calls
const QDate D(2025, 4, 15);

// the window's main window, whose workbook file is the test's
class ReportsMainWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // Set this before triggering an export: ChooseExportFile returns it as it stands and ignores
    // the name the window proposes.
    QString exportFile;
    QString ChooseExportFile(const QString&) override { return exportFile; }
};

// the print dialog and the preview write PDF files
class PdfDialogs : public grid::PrintDialogs {
public:
    // The target has to be set before a print or preview starts. The preview appends its own
    // suffix, so with day.pdf here it writes day.pdf.preview.pdf and the printed file stays as it
    // was for reading back.
    QString file;
    int printed = 0;
    // Redirects the printer it is handed to a PDF file and returns true, the answer of an accepted
    // dialog. The counter lets a test tell a print that was refused beforehand from one that got
    // as far as the dialog.
    bool print(QWidget*, QPrinter& printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        ++printed;
        return true;
    }
    // Calls paint at once instead of opening a window, so the document is fully drawn by the time
    // this returns and the counter stands for finished previews.
    void preview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file + QStringLiteral(".preview.pdf"));
        paint(&printer);
        ++previewed;
    }
    int previewed = 0;
};

// Turns a PDF into text with the external pdftotext program, which must be found on the path. The
// last argument "-" sends the text to standard output. If the program does not start or cannot
// read the file, the result is an empty string, so the callers' contains() checks fail rather than
// pass.
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// a minimal PCM WAV file of a tenth of a second of silence
void writeWav(const QString& path)
{
    QFile f(path);
    // A failed QVERIFY returns from this helper alone; the failure is recorded, but initTestCase
    // goes on with its next statement.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One byte per sample and one channel, so 800 is the sample count and also the byte size of
    // the data chunk; 800 / 8000 gives the tenth of a second.
    const quint32 samples = 800, rate = 8000;
    // Writes the bytes in the host's own order. RIFF fields are little-endian, so the header comes
    // out right on a little-endian machine.
    auto u32 = [&f](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk with
    // its header and 8 of the data chunk's header make 36, plus 800 bytes of samples, 836 in all.
    u32(36 + samples);
    f.write("WAVEfmt ");
    // The fmt chunk: a body of 16 bytes, format 1 (PCM), one channel, the sample rate, the byte
    // rate (equal to the sample rate at one byte a sample), a block of 1 byte and 8 bits per
    // sample. A change of the sample width has to alter the last three together.
    u32(16); u16(1); u16(1); u32(rate); u32(rate); u16(1); u16(8);
    f.write("data");
    u32(samples);
    // 8-bit PCM samples are unsigned, so silence is the midpoint 0x80 and not 0.
    f.write(QByteArray(int(samples), char(0x80)));
}

} // namespace

// One database, one main window and one print component window serve the whole run. initTestCase
// builds them, and init puts the script, the rights, the group and the read filters back before
// each test function and each data row. A report is opened by a main window command inside
// whileOpen and checked while its modal show lasts. Expected lists are worked out from the rows
// inserted in initTestCase, so a change to those rows has to be carried into the data tables;
// goodsRating adds rows of its own.
class TestReportWindows : public QObject {
    Q_OBJECT

    TMessageScript script;
    // Filled by initTestCase; exec takes the database name from it, so it cannot be used before
    // that.
    ado::ConnectionSettings db;
    // Created in initTestCase once the user exists, and handed to deleteWindows in
    // cleanupTestCase; the tests only borrow it.
    ReportsMainWindow* mw = nullptr;
    // Holds the recordings and the exported and printed files. QTemporaryDir deletes the folder
    // with its content when the test object goes, so nothing has to be cleared by hand.
    QTemporaryDir dir;
    // The rights as they were right after the login. Tests change ReportSave in the live copy, and
    // init starts from this one again.
    TGeneralRights generalRights;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }

    // runs `action` on the report window of class `name` while the command's modal show lasts
    template <class W>
    void whileOpen(const QString& name, const std::function<void()>& command, const std::function<void(W*)>& action)
    {
        // The hook below holds both flags by reference, so it has to have finished before this
        // function returns. reached is set only when a window of the wanted name was found, which
        // sets a command that opened nothing apart from one that opened its report.
        bool done = false;
        bool reached = false;
        // Armed before command() runs, because a modal show does not return to the caller until
        // the window closes; the action therefore has to run from inside that show. A QVERIFY or
        // QCOMPARE that fails in the action leaves only the lambda, and the test function carries
        // on after whileOpen.
        testenv::whenModalShows([name](QWidget* w) { return w->objectName() == name; },
                                [&](QWidget* w) {
                                    reached = true;
                                    // The cast gives null if a window has the expected object name
                                    // but another class, which is what the QVERIFY(w) in callLog
                                    // looks for.
                                    action(qobject_cast<W*>(w));
                                },
                                done);
        command();
        // Keeps processing events while it waits, up to Qt Test's default of five seconds, so a
        // hook still queued when the command returns can finish.
        QTRY_VERIFY(done);
        QVERIFY(reached);
    }

    // Sorted, so a comparison says which calls were found and not in what order. Repeated IDs are
    // kept: a query that returned a call twice would fail the comparison. An empty result gives an
    // empty list.
    QList<int> ids(ado::DataSet* data)
    {
        QList<int> out;
        for (int r = 0; r < data->recordCount(); ++r)
            out << data->value(r, data->fieldIndex(QStringLiteral("ID"))).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }

    // the call log shows the calls of day D (the window's own search)
    void searchDay(Tfrm_ReportLogCall* w, const QDate& start, const QDate& finish)
    {
        // Both dates are in place before the click, because setting an editor does not run the
        // query; the refresh checks rely on that difference.
        w->ui->DateEdit1->setDate(start);
        w->ui->DateEdit2->setDate(finish);
        w->ui->ButtonSearch->click();
    }

    QString durationOf(Tfrm_ReportLogCall* w, int id)
    {
        grid::TableView* v = w->GridLogCallDBTableView1;
        ado::DataSet* data = v->dataSet();
        for (int r = 0; r < data->recordCount(); ++r)
            if (data->value(r, data->fieldIndex(QStringLiteral("ID"))).toInt() == id)
                return v->displayText(r, v->columnByName(QStringLiteral("GridLogCallDBTableView1MINUT")));
        return QStringLiteral("<none>");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Report windows open and close during the whole run. With Qt's default, closing the last
        // visible window would ask the application to quit in the middle of the tests.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        // Id 10 is the "own" user in the expected lists: the rows inserted below with ID_MANAGER
        // 10 are this user's.
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // User 11 owns the rows that a restricted reader must not see. The name itself appears in
        // the expected rows of the day report and is typed as the user filter in goodsRating.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (11, 'Коллега', 'True')");
        // Gives the same report entry to groups 7 and 8, the two groups between which the call log
        // and day report cases switch.
        exec("INSERT INTO LIST_REPORTS_CONFIG_ADMIN_USER (ID_LIST_REPORT_CONFIG, ID_GROUP) VALUES (2, 7), (2, 8)");
        // group 8 reads the counterparties and the tasks its users are responsible for
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ONLY_USER_READ) VALUES (8, 1, 'True'), "
             "(8, 2, 'True')");
        // Both counterparties are non-public, so the responsible user decides who may read them.
        // Group 8, limited to its user's own, gets 301 and not 302. Group 7 has no such limit and
        // gets both, which is the whole difference between the two rows of callLog.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, PUBLIC_COMPANY) VALUES "
             "(301, 'Своя', 10, 'False'), (302, 'Чужая', 11, 'False')");
        // the recordings: a WAV, a text file, a file that is gone
        writeWav(dir.filePath(QStringLiteral("call2.wav")));
        // Plain text under a .wav name, so that only a look at the content can tell it from a
        // recording.
        QFile text(dir.filePath(QStringLiteral("call8.wav")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a recording");
        // Closing flushes the text to disk; without it the file could still be empty when the
        // tests read it.
        text.close();
        const QString wav = dir.filePath(QStringLiteral("call2.wav"));
        const QString notWav = dir.filePath(QStringLiteral("call8.wav"));
        // The folder "gone" is never created, so this path cannot exist. In the insert below,
        // arg() fills %1, %2 and %3 in the order wav, gone, notWav: call 2 gets the real
        // recording, call 7 the missing file and call 8 the text file.
        const QString gone = dir.filePath(QStringLiteral("gone/call7.wav"));
        // calls of day D (ID, date, start, end, number, counterparty, user, recording)
        exec(QStringLiteral(
                 "INSERT INTO LIST_LOG_CALL (ID, DATE_CAL, TIME_START, TIME_FINAL, TEL_NUMBER, ID_COMPANY, ID_MANAGER, "
                 "PRIM, SAVE_FILE) VALUES "
                 "(1, '2025-04-15 09:00', '2025-04-15 09:00', '2025-04-15 10:02:05', '101', NULL, 10, 'Исходящий', ''), "
                 "(2, '2025-04-15 11:00', '2025-04-15 11:00', '2025-04-19 15:00', '102', 301, 11, 'Входящий', '%1'), "
                 "(3, '2025-04-15 12:00', '2025-04-15 12:00', '2025-04-15 12:01', '103', 302, 11, 'Входящий', ''), "
                 "(4, '2025-04-15 12:30', '2025-04-15 12:30', '2025-04-15 12:31', '104', NULL, 11, 'Входящий', ''), "
                 "(5, '2025-04-15 13:00', '2025-04-15 13:00:10', '2025-04-15 13:00', '105', NULL, 10, 'Исходящий', ''), "
                 "(6, '2025-04-15 14:00', '2025-04-15 14:00', NULL, '106', NULL, 10, 'Исходящий', ''), "
                 "(7, '2025-04-15 15:00', '2025-04-15 15:00', '2025-04-15 15:00', '107', NULL, 10, 'Исходящий', '%2'), "
                 "(8, '2025-04-15 23:59', '2025-04-15 23:59', '2025-04-15 23:59:30', '108', NULL, 10, 'Исходящий', '%3'), "
                 "(9, '2025-04-16 00:00', '2025-04-16 00:00', '2025-04-16 00:01', '109', NULL, 10, 'Исходящий', ''), "
                 "(10, '2025-04-15 16:00', '2025-04-15 16:00', '2025-04-15 16:01', '', NULL, 10, 'Исходящий', ''), "
                 "(11, '2025-04-15 16:30', '2025-04-14 23:00', '2025-04-15 16:31', '111', NULL, 10, 'Исходящий', '')")
                 .arg(wav, gone, notWav));
        // tasks of 10 to 12 March 2025
        exec("INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT) VALUES "
             "(1, 'Открыта'), (2, 'Выполнена') ON CONFLICT (ID_PRIZNAK_CONTACT) DO UPDATE SET "
             "DISCRIPTION_PRIZNAK_CONTACT = EXCLUDED.DISCRIPTION_PRIZNAK_CONTACT");
        // The conflict clause makes the insert work whether or not the database already holds
        // types 1 and 2, and in both cases leaves the names that the expected rows spell out.
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча') "
             "ON CONFLICT (ID_VID_CONTACT) DO UPDATE SET DISCRIPTION_VID_CONTCT = EXCLUDED.DISCRIPTION_VID_CONTCT");
        // Measured against the period 10 to 12 March: tasks 1, 2, 3, 5, 8 and 9 fall in it, task 4
        // ends one second before it begins, and tasks 6 and 7 drop out for want of a matching
        // state or type. Dates sit right at the edges on purpose, so moving one changes the counts
        // in dayReport.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_PRIZNAK_CONTACT, ID_VID_CONTACT, "
             "DATA_CONTACT, DATA_CONTACT_FINAL) VALUES "
             "(1, 301, 10, 1, 1, '2025-03-10 09:00', '2025-03-10 10:00'), "     // inside
             "(2, 301, 10, 1, 1, '2025-03-12 18:00', '2025-03-19 18:00'), "     // 18:00 of the last day
             "(3, 301, 10, 2, 1, '2025-03-01 09:00', '2025-03-20 18:00'), "     // over the whole period
             "(4, 301, 10, 1, 1, '2025-03-09 09:00', '2025-03-09 23:59:59'), "  // the day before
             "(5, 301, NULL, 1, 2, '2025-03-11 09:00', '2025-03-11 10:00'), "   // no responsible user
             "(6, 301, 10, NULL, 1, '2025-03-11 09:00', '2025-03-11 10:00'), "  // no state
             "(7, 301, 10, 1, 99, '2025-03-11 09:00', '2025-03-11 10:00'), "    // a type that is not there
             "(8, 302, 11, 1, 1, '2025-03-11 09:00', '2025-03-11 10:00'), "     // the colleague's
             "(9, 301, 10, 1, 1, '2025-03-11 10:00', NULL)");                   // no end, starts inside
        // A failure in initTestCase makes Qt Test skip the test functions, so a missing key shows
        // up here once and not as a failure in each test.
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows<ReportsMainWindow>(db, QStringLiteral("admin"), Password);
        // Checked at once, since ownership in the expected lists is written in terms of id 10.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // Taken after the login, when the rights have been loaded; init copies it back.
        generalRights = DataModule1->GeneralRights;
        mw->resize(1280, 860);
        mw->TopMenuReportsClick();
        // The picture is thrown away. Rendering it makes Qt carry out the pending layout and
        // painting of the page just chosen.
        mw->grab();
        reports::InstallReportWindows();
        // Has no parent, so no other object deletes it; cleanupTestCase does.
        frm_PrintUtils = new Tfrm_PrintUtils(nullptr);
    }

    // Takes things down against the order of initTestCase: the print components, then the main
    // window, then the message script, and the data module last. The script is uninstalled here
    // because it is a member of the test object and must not be reached once that object is gone.
    void cleanupTestCase()
    {
        grid::setPrintDialogs(nullptr);
        delete frm_PrintUtils;
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }

    // Runs before each data row as well as each test. Rows leave the group at 8 or 1 and
    // ReportSave at false, so the start state is group 7 with the export allowed. The read filters
    // are loaded separately from CurrentGroupId, and whoever changes the group has to load them
    // again.
    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->GeneralRights = generalRights;
        DataModule1->GeneralRights.ReportSave = true;
        frm_ConectWindow->CurrentGroupId = 7;
        DataModule1->LoadReadFilters(10, 7);
    }
    // Runs after a failed test too, so a PDF dialog object installed by one test does not serve
    // the next.
    void cleanup() { grid::setPrintDialogs(nullptr); }

    // --- the print components ---

    void printComponents()
    {
        Tfrm_PrintUtils* p = frm_PrintUtils;
        QCOMPARE(p->windowTitle(), QStringLiteral("Компоненты печати"));
        // The window has to be found under its class name, and it must be this very object and not
        // a second one.
        QCOMPARE(WindowGlobal(QStringLiteral("Tfrm_PrintUtils")), p);
        const QList<grid::PrintLink*> links = p->Links();
        // The number and the positions are fixed here: the loop below and the checks by index
        // count on the order in which the links stand, so a new link put in the middle shifts
        // them.
        QCOMPARE(links.size(), 32);
        QCOMPARE(links[2]->objectName(), QStringLiteral("ReportLinkLogCallGrid"));
        QCOMPARE(links[2]->documentCaption(), QStringLiteral("Таблица отчета [ЗВОНКИ]"));
        QCOMPARE(links[20]->documentCaption(), QStringLiteral("Таблица отчета [План дня]"));
        QCOMPARE(links[21]->objectName(), QStringLiteral("ReportLinkDayChart"));
        // Links 0 to 21 are shaded and 22 to 31 are not; the day chart at 21 is the last shaded
        // one. The page is the default one for each link.
        for (int i = 0; i < links.size(); ++i) {
            QCOMPARE(links[i]->shading(), i < 22);
            QCOMPARE(links[i]->page(), grid::PrintPage());
        }
        QCOMPARE(p->Link(QStringLiteral("ReportLinkInventory"))->reportTitle(),
                 QStringLiteral("Инвентаризационная ведомость"));
        // The link that is current before any report was opened. It holds because Qt Test runs the
        // slots in the order of declaration and this one is first; later tests make other links
        // current.
        QCOMPARE(p->dxComponentPrinter->property("CurrentLink").value<QObject*>(),
                 p->Link(QStringLiteral("ReportLinkTurnoverBalanceSheet")));
        QStringList actions;
        // findChildren returns the actions in the order they were added, so the list below pins
        // the order as well as the names and captions.
        for (QAction* a : p->ListPrintActions->findChildren<QAction*>())
            actions << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(actions, QStringList({"actPageSetup=Настройки", "actPrint=Печать", "actPreview=Просмотр",
                                       "actExportChartToHtml=Экспорт в HTML", "actExportChartToBitmap=Экспорт в Bitmap",
                                       "actExportChartToJpeg=Экспорт в Jpeg", "actExportChartToPng=Экспорт в Png",
                                       "actCopyChartToClipboard=Скопировать в буфер обмена"}));
        // the chart actions before any chart tab: nothing asked, nothing said
        p->ChartView = nullptr;
        // One answer lies ready for a file dialog. An action that opened a dialog would use it up,
        // so finding it still there after the five triggers shows that none asked for a file.
        script.files = {dir.filePath(QStringLiteral("never.png"))};
        for (QAction* a : {p->actExportChartToPng, p->actExportChartToJpeg, p->actExportChartToBitmap,
                           p->actExportChartToHtml, p->actCopyChartToClipboard})
            a->trigger();
        QCOMPARE(script.files.size(), size_t(1));
        QVERIFY(script.said.empty());
        script.files.clear();
    }

    // the projects report prints only while its progress column is hidden
    void projectsGuard_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("column shown") << true;
        QTest::newRow("column hidden") << false;
    }
    void projectsGuard()
    {
        QFETCH(bool, shown);
        auto dialogs = std::make_unique<PdfDialogs>();
        // The grid library takes over the object, and this plain pointer is kept to read the
        // counters. It stays usable for the length of the test, as the dialogs are replaced only
        // in cleanup().
        PdfDialogs* d = dialogs.get();
        d->file = dir.filePath(QStringLiteral("projects.pdf"));
        // Both data rows use the same file name; without this, a PDF left from an earlier row
        // could mislead the check on whether the file exists.
        QFile::remove(d->file);
        grid::setPrintDialogs(std::move(dialogs));
        grid::Grid projects;
        auto* view = projects.addView<grid::BandedTableView>(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1"));
        // The progress column is the one thing that differs between the two data rows; the second
        // column stays visible, so the hidden case still has something to print.
        grid::Column* progress = view->addColumn(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1Column1"));
        progress->setCaption(QStringLiteral("Выполнено %"));
        progress->setVisible(shown);
        view->addColumn(QStringLiteral("Name"))->setCaption(QStringLiteral("Проект"));
        // The grid is bound and the link made current before the triggers, because the two actions
        // take no argument and work on the current link.
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkProcessGrid"), &projects);
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkProcessGrid"));
        frm_PrintUtils->actPrint->trigger();
        frm_PrintUtils->actPreview->trigger();   // the guard stops the preview too
        const QString refusal =
            QStringLiteral("Для печати отчета [ПРОEКТЫ] предварительно сделайте поле [Выполнено %] невидимым!");
        if (shown) {
            // The refusal comes once for each action. The zero counters show that the guard stops
            // before the dialog, not after it.
            QCOMPARE(script.texts(TMessageScript::Plain), QStringList({refusal, refusal}));
            QCOMPARE(d->printed, 0);
            QCOMPARE(d->previewed, 0);
            QVERIFY(!QFile::exists(d->file));
        } else {
            QVERIFY(script.texts(TMessageScript::Plain).isEmpty());
            QCOMPARE(d->printed, 1);
            QCOMPARE(d->previewed, 1);
            // Read from the printed file; the preview went to the file with the added suffix, so
            // it cannot stand in for the print.
            QVERIFY(pdfText(d->file).contains(QStringLiteral("Таблица отчета [Проекты]")));
        }
        // The grid is local to this function while the link lives on in frm_PrintUtils, so the
        // link must let go of it before the function ends.
        frm_PrintUtils->BindLink(QStringLiteral("ReportLinkProcessGrid"), nullptr);
    }

    // --- the frame ---

    void presets_data()
    {
        // The preset travels as an int, which QTest::addColumn accepts without registering the
        // enum as a meta type; presets() casts it back.
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("finish");
        using P = reports::TPeriodPreset;
        // Weeks run from Monday to Sunday: Sunday 10 March 2024 closes the week begun on Monday
        // the 4th and does not open a new one.
        QTest::newRow("week on a Sunday") << int(P::Week) << QDate(2024, 3, 10) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
        QTest::newRow("week on a Monday") << int(P::Week) << QDate(2024, 3, 11) << QDate(2024, 3, 11) << QDate(2024, 3, 17);
        // 1 January 2025 is a Wednesday, so the week starts two days earlier, in the old year.
        QTest::newRow("week over a new year") << int(P::Week) << QDate(2025, 1, 1) << QDate(2024, 12, 30) << QDate(2025, 1, 5);
        // The three month rows cover lengths of 29, 28 and 30 days. The second has today on the
        // month's last day, which must not push the period on to March.
        QTest::newRow("month, leap February") << int(P::Month) << QDate(2024, 2, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("month, February") << int(P::Month) << QDate(2023, 2, 28) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("month, April") << int(P::Month) << QDate(2023, 4, 10) << QDate(2023, 4, 1) << QDate(2023, 4, 30);
        QTest::newRow("today") << int(P::Today) << QDate(2024, 3, 10) << QDate(2024, 3, 10) << QDate(2024, 3, 10);
        QTest::newRow("tomorrow at a year's end") << int(P::Tomorrow) << QDate(2024, 12, 31) << QDate(2025, 1, 1) << QDate(2025, 1, 1);
        // Stepping back from 1 March 2024 has to land on the leap day.
        QTest::newRow("yesterday on the 1st") << int(P::Yesterday) << QDate(2024, 3, 1) << QDate(2024, 2, 29) << QDate(2024, 2, 29);
    }
    void presets()
    {
        QFETCH(int, preset);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, finish);
        // The day is passed in and not read from the clock, which is what lets the table use fixed
        // dates.
        const auto period = reports::PresetPeriod(reports::TPeriodPreset(preset), today);
        QCOMPARE(period.first, start);
        QCOMPARE(period.second, finish);
    }

    // --- the call log ---

    void formatDuration_data()
    {
        // A variant column, because "no value" and zero seconds must give different texts: an
        // empty string and 00:00:00.
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QVariant(0) << QStringLiteral("00:00:00");
        // 3725 = 1 * 3600 + 2 * 60 + 5.
        QTest::newRow("an hour and more") << QVariant(3725) << QStringLiteral("01:02:05");
        // Hours do not wrap into days: 360000 / 3600 = 100, and the field grows to three digits.
        QTest::newRow("a hundred hours") << QVariant(360000) << QStringLiteral("100:00:00");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("negative") << QVariant(-10) << QString();
        // The seconds come as a decimal here, not an int. 363755 is 101 hours (363600) and 155
        // seconds, so 2 minutes and 35 seconds are left; it is also the total of the first callLog
        // row.
        QTest::newRow("a sum") << ado::Decimal::fromVariant(363755).toVariant() << QStringLiteral("101:02:35");
    }
    void formatDuration()
    {
        QFETCH(QVariant, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatDuration(seconds), text);
    }

    // opened by its tile: today at first; the calls of a day in the user's scope, the
    // durations and their total; the export offered by the group's right
    void callLog_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("calls");
        // The total adds up only the calls that show a duration: 3725 (call 1) + 360000 (call 2) +
        // 0 (call 7) + 30 (call 8) = 363755 seconds, or 101:02:35. Calls 5, 6 and 11 are listed
        // but add nothing.
        QTest::addColumn<QString>("total");
        // own calls (1, 5-8, 11), the readable counterparty's (2); not 3 (unreadable),
        // 4 (another's without a counterparty), 9 (next day), 10 (no number)
        QTest::newRow("own and readable") << 8 << QList<int>{1, 2, 5, 6, 7, 8, 11} << QStringLiteral("101:02:35");
        // Call 3 joins, because its counterparty is readable now, and its one minute takes the
        // total from 101:02:35 to 101:03:35. Call 4 stays out even here: it is another user's and
        // has no counterparty that could make it readable.
        QTest::newRow("every counterparty readable")
            << 7 << QList<int>{1, 2, 3, 5, 6, 7, 8, 11} << QStringLiteral("101:03:35");
    }
    void callLog()
    {
        QFETCH(int, group);
        QFETCH(QList<int>, calls);
        QFETCH(QString, total);
        frm_ConectWindow->CurrentGroupId = group;
        // The scope comes from the loaded filters. init loaded those of group 7, so changing
        // CurrentGroupId alone would not be enough.
        DataModule1->LoadReadFilters(10, group);
        // Tied to the group, so the two rows also cover both states of the export button.
        DataModule1->GeneralRights.ReportSave = group == 7;
        whileOpen<Tfrm_ReportLogCall>(QStringLiteral("Tfrm_ReportLogCall"), [this] { mw->suiURLLabel30Click(); },
                                      [&](Tfrm_ReportLogCall* w) {
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Отчет [Звонки]"));
            QCOMPARE(w->ui->DateEdit1->date(), QDate::currentDate());
            QCOMPARE(w->ui->DateEdit2->date(), QDate::currentDate());
            // The query has already run for today's date when the window appears, before a search
            // is pressed.
            QVERIFY(w->ADOQueryPhoneCall->active());
            QCOMPARE(w->ui->ToolButton37->isEnabled(), group == 7);
            // Opening the report makes its own link the current one, so the shared print actions
            // print this grid.
            QCOMPARE(frm_PrintUtils->dxComponentPrinter->currentLink(),
                     frm_PrintUtils->Link(QStringLiteral("ReportLinkLogCallGrid")));
            searchDay(w, D, D);
            // The period takes in whole days: call 8 at 23:59 belongs to the day, and call 9 at
            // 00:00 of the next does not.
            QCOMPARE(ids(w->ADOQueryPhoneCall), calls);
            QCOMPARE(durationOf(w, 1), QStringLiteral("01:02:05"));
            // From 11:00 on the 15th to 15:00 on the 19th is four days and four hours, 100 hours.
            QCOMPARE(durationOf(w, 2), QStringLiteral("100:00:00"));
            QCOMPARE(durationOf(w, 5), QString());   // ends before it starts
            QCOMPARE(durationOf(w, 6), QString());   // no end
            QCOMPARE(durationOf(w, 7), QStringLiteral("00:00:00"));
            QCOMPARE(durationOf(w, 8), QStringLiteral("00:00:30"));   // 23:59 of the finish day
            // Its end lies 17:31:00 after its start, so the sign of the difference is not what
            // blanks it; the start on the 14th, before the call's date of the 15th, is.
            QCOMPARE(durationOf(w, 11), QString());  // starts before its date
            grid::TableView* v = w->GridLogCallDBTableView1;
            // The footer text goes through the same hours:minutes:seconds form as the cells, so a
            // raw number of seconds here would fail.
            QCOMPARE(v->footerText(v->columnByName(QStringLiteral("GridLogCallDBTableView1MINUT"))), total);
            QCOMPARE(v->footerText(v->columnByName(QStringLiteral("GridLogCallDBTableView1PRIM"))),
                     QStringLiteral("Всего: %1").arg(calls.size()));
            // the next day alone; a start after the finish gives nothing
            searchDay(w, D.addDays(1), D.addDays(1));
            // The call at exactly midnight is found on the day that begins then.
            QCOMPARE(ids(w->ADOQueryPhoneCall), QList<int>{9});
            searchDay(w, D.addDays(1), D);
            QCOMPARE(ids(w->ADOQueryPhoneCall), QList<int>{});
            // "Обновить" keeps the row and the period of the last search
            searchDay(w, D, D);
            // Puts the cursor on a chosen call, so that the check after the refresh can tell
            // whether the window went back to it once the query had run again.
            w->ADOQueryPhoneCall->locate(QStringLiteral("ID"), 7);
            w->ui->DateEdit1->setDate(D.addDays(-30));
            w->ui->dxBarButton8->trigger();
            QCOMPARE(ids(w->ADOQueryPhoneCall), calls);
            QCOMPARE(w->ADOQueryPhoneCall->fieldByName(QStringLiteral("ID")).asInteger(), 7);
            if (group == 7) {
                // The path must be set before the trigger, because the export asks
                // ChooseExportFile for it.
                mw->exportFile = dir.filePath(QStringLiteral("calls.xlsx"));
                w->ui->ToolButton37->trigger();
                QVERIFY(QFileInfo(mw->exportFile).size() > 0);
                testenv::grabTo(w, QStringLiteral("report_call_log.png"));
            }
        });
        // Looked at after the window has closed, so messages at closing count too. The group
        // without the export must go through the test without a message; the group with it is let
        // off.
        QVERIFY2(script.said.empty() || group == 7, qPrintable(script.texts().join(" | ")));
    }

    // "Прослушать файл": no recording, a file gone, a file that is not a WAV, a WAV played
    void recordings_data()
    {
        // Each row names the call whose recording is asked for; the files behind the calls are
        // laid out in initTestCase.
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("played");
        QTest::newRow("no recording") << 1 << QStringLiteral("Запись файла не осуществлялась.") << false;
        QTest::newRow("file gone") << 7 << QStringLiteral("call7.wav файл больше не существует либо не доступен.") << false;
        QTest::newRow("not a WAV")
            << 8 << QStringLiteral("call8.wav не является записью разговора в формате WAV и не воспроизводится.") << false;
        QTest::newRow("a WAV") << 2 << QString() << true;
    }
    void recordings()
    {
        QFETCH(int, call);
        QFETCH(QString, said);
        QFETCH(bool, played);
        // Ends whatever an earlier row left playing, and then notes the player's current file; a
        // refused recording must leave that note unchanged.
        media::WavPlayer::instance().stop();
        const QString before = media::WavPlayer::instance().current();
        whileOpen<Tfrm_ReportLogCall>(QStringLiteral("Tfrm_ReportLogCall"), [this] { mw->suiURLLabel30Click(); },
                                      [&](Tfrm_ReportLogCall* w) {
            // The window opens on today's calls, so the day has to be searched before locate can
            // find the call. The button then works on the row under the cursor.
            searchDay(w, D, D);
            QVERIFY(w->ADOQueryPhoneCall->locate(QStringLiteral("ID"), call));
            w->ui->dxBarButton1->trigger();
        });
        // The message must come exactly once and be of the Info kind; for the WAV the list has to
        // be empty.
        QCOMPARE(script.texts(TMessageScript::Info), said.isEmpty() ? QStringList() : QStringList{said});
        if (played)
            QCOMPARE(media::WavPlayer::instance().current(), dir.filePath(QStringLiteral("call2.wav")));
        else
            QCOMPARE(media::WavPlayer::instance().current(), before);
        // Stops the sound, so it does not run on into the next test.
        media::WavPlayer::instance().stop();
    }

    // the layout: as defined at the first opening, kept when the window closes, found
    // again by the next window
    void callLogLayout()
    {
        // The number passed in ends the key, so each report number has a layout of its own.
        const QString key = reports::ReportLayoutKey(2);
        QCOMPARE(key, QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\Report2"));
        whileOpen<Tfrm_ReportLogCall>(QStringLiteral("Tfrm_ReportLogCall"), [this] { mw->suiURLLabel30Click(); },
                                      [&](Tfrm_ReportLogCall* w) {
            grid::TableView* v = w->GridLogCallDBTableView1;
            // Earlier tests have opened and closed this window too, but they changed no column, so
            // the stored layout still shows this one.
            QVERIFY(v->columnByName(QStringLiteral("GridLogCallDBTableView1TEL_NUMBER"))->visible());
            v->columnByName(QStringLiteral("GridLogCallDBTableView1TEL_NUMBER"))->setVisible(false);
            v->columnByName(QStringLiteral("GridLogCallDBTableView1MANAGER_NAME"))->setWidth(222);
        });
        // The first whileOpen has returned by now, so that window has closed and stored its
        // layout; this is a new window reading it.
        whileOpen<Tfrm_ReportLogCall>(QStringLiteral("Tfrm_ReportLogCall"), [this] { mw->suiURLLabel30Click(); },
                                      [&](Tfrm_ReportLogCall* w) {
            grid::TableView* v = w->GridLogCallDBTableView1;
            QVERIFY(!v->columnByName(QStringLiteral("GridLogCallDBTableView1TEL_NUMBER"))->visible());
            QCOMPARE(v->columnByName(QStringLiteral("GridLogCallDBTableView1MANAGER_NAME"))->width(), 222);
            // the summaries are the window's, not the layout's
            QCOMPARE(v->columnByName(QStringLiteral("GridLogCallDBTableView1MINUT"))->footerSummary(),
                     grid::SummaryKind::Sum);
            // Closing stores the layout again, so without this the column would stay hidden in
            // later openings.
            v->columnByName(QStringLiteral("GridLogCallDBTableView1TEL_NUMBER"))->setVisible(true);
        });
    }

    // --- the day report ---

    // counts of the opener's period, kept at show; only readable tasks
    void dayReport_data()
    {
        // A row reads user|state|type|count. An empty first field stands for the task without a
        // responsible user.
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("rows");
        // tasks 1, 2 and 9 open calls; 3 done; 5 without a user; 8 the colleague's
        QTest::newRow("all tasks readable")
            << 7 << QStringList{"|Открыта|Встреча|1", "Коллега|Открыта|Звонок|1", "Пользователь 10|Выполнена|Звонок|1",
                                "Пользователь 10|Открыта|Звонок|3"};
        // (the task without a user is on the user's own counterparty)
        QTest::newRow("tasks of own counterparties")
            << 8 << QStringList{"|Открыта|Встреча|1", "Пользователь 10|Выполнена|Звонок|1", "Пользователь 10|Открыта|Звонок|3"};
    }
    void dayReport()
    {
        QFETCH(int, group);
        QFETCH(QStringList, rows);
        frm_ConectWindow->CurrentGroupId = group;
        DataModule1->LoadReadFilters(10, group);
        DataModule1->GeneralRights.ReportSave = group == 7;
        // The report takes its period from these two editors of the main window, so they have to
        // be set before the command opens it.
        mw->ui->DateTimePicker3->setDate(QDate(2025, 3, 10));
        mw->ui->DateTimePicker4->setDate(QDate(2025, 3, 12));
        // Flattens each grouped row to one text and sorts the list, so the comparison does not
        // depend on the query's order. A null name becomes an empty field.
        auto rowsOf = [](ado::DataSet* data) {
            QStringList out;
            for (int r = 0; r < data->recordCount(); ++r)
                out << QStringList{data->value(r, data->fieldIndex(QStringLiteral("MANAGER_NAME"))).toString(),
                                   data->value(r, data->fieldIndex(QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT"))).toString(),
                                   data->value(r, data->fieldIndex(QStringLiteral("DISCRIPTION_VID_CONTCT"))).toString(),
                                   data->value(r, data->fieldIndex(QStringLiteral("C"))).toString()}
                           .join(QLatin1Char('|'));
            out.sort();
            return out;
        };
        whileOpen<Tfrm_ReportDay>(QStringLiteral("Tfrm_ReportDay"), [this] { mw->ToolButton17Click(); },
                                  [&](Tfrm_ReportDay* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Отчет дня"));
            // the opener's period stays
            QCOMPARE(w->ui->DateEdit1->date(), QDate(2025, 3, 10));
            QCOMPARE(w->ui->DateEdit2->date(), QDate(2025, 3, 12));
            // For user 10 the three open calls are task 1, task 2, which starts at 18:00 on the
            // last day, and task 9, which has no end and counts by its start. Task 3 covers the
            // whole period from outside and is the one done.
            QCOMPARE(rowsOf(w->ADOQuery1), rows);
            QCOMPARE(w->ui->ToolButton37->isEnabled(), group == 7);
            // Leaves only the lambda; the window then closes and the message check at the end
            // still runs. What follows needs the export right and the full scope.
            if (group != 7)
                return;
            // the search binds the editors' period to the opener's text: a start after
            // the finish finds the tasks whose own span holds a bound
            w->ui->DateEdit1->setDate(QDate(2025, 3, 12));
            w->ui->DateEdit2->setDate(QDate(2025, 3, 10));
            w->ui->ButtonSearch->click();
            // Only task 3, from 1 to 20 March, holds both bounds. Task 2 starts at 18:00 on the
            // 12th, after that day's beginning, and task 1 is over at 10:00 on the 10th.
            QCOMPARE(rowsOf(w->ADOQuery1), QStringList{"Пользователь 10|Выполнена|Звонок|1"});
            // a one-day period: the task starting at 18:00 is in
            w->ui->DateEdit1->setDate(QDate(2025, 3, 12));
            w->ui->DateEdit2->setDate(QDate(2025, 3, 12));
            w->ui->ButtonSearch->click();
            // On 12 March alone, task 3 spans the day and task 2 begins in it, so each state has a
            // count of 1.
            QCOMPARE(rowsOf(w->ADOQuery1), QStringList({"Пользователь 10|Выполнена|Звонок|1", "Пользователь 10|Открыта|Звонок|1"}));
            // "Обновить" on the same row, the period of the last search
            QVERIFY(w->ADOQuery1->locate(QStringList{"DISCRIPTION_PRIZNAK_CONTACT"}, QVariantList{"Открыта"}));
            // The editor is changed without a search. Had the refresh read it, the period from 1
            // January would bring in the colleague's task and the one without a user as well, and
            // there would be more than the two rows expected below.
            w->ui->DateEdit1->setDate(QDate(2025, 1, 1));
            w->ui->dxBarButton5->trigger();
            QCOMPARE(w->ADOQuery1->recordCount(), 2);
            QCOMPARE(w->ADOQuery1->fieldByName(QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT")).asString(),
                     QStringLiteral("Открыта"));
            // the table's link prints the grid
            testenv::grabTo(w, QStringLiteral("report_day_table.png"));
            QCOMPARE(frm_PrintUtils->dxComponentPrinter->currentLink(),
                     frm_PrintUtils->Link(QStringLiteral("ReportLinkDayGrid")));
            const QString table = dir.filePath(QStringLiteral("day.pdf"));
            // Prints straight to a file through the link, without the print dialog, so no
            // PdfDialogs object is needed here.
            frm_PrintUtils->dxComponentPrinter->currentLink()->printToPdf(table);
            const QString text = pdfText(table);
            QVERIFY2(text.contains(QStringLiteral("Таблица отчета [План дня]")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Кол-во")));
            QVERIFY(text.contains(QStringLiteral("Выполнена")));
            // the chart tab: the level tree, the chart link and its view
            w->ui->cxPageControl1->setCurrentIndex(1);
            QTreeWidget* tree = w->ui->tv_levels;
            QCOMPARE(tree->topLevelItemCount(), 3);
            QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("Статус задачи"));
            // Changing the tab moves the current link from the table to the chart, and the same
            // print action now prints the picture.
            QCOMPARE(frm_PrintUtils->dxComponentPrinter->currentLink(),
                     frm_PrintUtils->Link(QStringLiteral("ReportLinkDayChart")));
            // The chart actions work on this view, so it has to follow the level that is shown:
            // level 0 at first, level 1 after the click below.
            QCOMPARE(frm_PrintUtils->ChartView.data(), w->ui->cxGrid2->levelView(0));
            tree->setCurrentItem(tree->topLevelItem(1));
            // Setting the current item does not emit itemClicked, which Qt sends for a mouse
            // click; it is emitted by hand so that the window reacts as to the user.
            Q_EMIT tree->itemClicked(tree->topLevelItem(1), 0);
            QCOMPARE(frm_PrintUtils->ChartView.data(), w->ui->cxGrid2->levelView(1));
            QCOMPARE(w->ui->cxGrid2->activeLevel(), 1);
            testenv::grabTo(w, QStringLiteral("report_day_chart.png"));
            // the chart link prints the chart's picture
            const QString chart = dir.filePath(QStringLiteral("daychart.pdf"));
            QCOMPARE(frm_PrintUtils->dxComponentPrinter->currentLink()->printToPdf(chart), 1);
            QVERIFY(pdfText(chart).contains(QStringLiteral("График отчета [План дня]")));
            // the export of the table
            mw->exportFile = dir.filePath(QStringLiteral("ReportDay.xlsx"));
            w->ui->ToolButton37->trigger();
            QVERIFY(QFileInfo(mw->exportFile).size() > 0);
        });
        // Export and print errors come as plain messages, as the other tests here show, so an
        // empty list means none was raised along the way.
        QVERIFY2(script.texts(TMessageScript::Plain).isEmpty(), qPrintable(script.texts().join(" | ")));
    }

    // the chart actions on the day report's chart: each picture format read back, the
    // page, the clipboard; a cancelled dialog and a file that cannot be written
    void chartExports()
    {
        whileOpen<Tfrm_ReportDay>(QStringLiteral("Tfrm_ReportDay"), [this] { mw->ToolButton17Click(); },
                                  [&](Tfrm_ReportDay* w) {
            // The chart actions do nothing until a chart view is set, and going to this tab sets
            // it.
            w->ui->cxPageControl1->setCurrentIndex(1);
            Tfrm_PrintUtils* p = frm_PrintUtils;
            // Each entry holds the action, the name answered in the file dialog and the format's
            // suffix. The first name has no suffix on purpose, to cover the case where the export
            // adds it: "chart" becomes chart.png.
            const std::tuple<QAction*, const char*, const char*> files[] = {
                {p->actExportChartToPng, "chart", "png"},
                {p->actExportChartToJpeg, "chart.jpg", "jpg"},
                {p->actExportChartToBitmap, "chart.bmp", "bmp"}};
            for (const auto& [action, name, ext] : files) {
                // One answer for the one dialog that the next trigger opens.
                script.files = {dir.filePath(QLatin1String(name))};
                action->trigger();
                // a name without a suffix gets the format's own
                const QString written =
                    dir.filePath(QLatin1String(name)) + (QFileInfo(QLatin1String(name)).suffix().isEmpty()
                                                             ? QLatin1Char('.') + QLatin1String(ext) : QString());
                QImage image;
                // Loading the file back proves that it holds a readable picture; the width check
                // after it rules out a tiny one.
                QVERIFY2(image.load(written), qPrintable(written));
                QVERIFY(image.width() > 50);
            }
            script.files = {dir.filePath(QStringLiteral("chart.html"))};
            p->actExportChartToHtml->trigger();
            QFile page(dir.filePath(QStringLiteral("chart.html")));
            QVERIFY(page.open(QIODevice::ReadOnly));
            // The page refers to its picture by a path relative to itself, in a folder named after
            // the page, so the two belong side by side.
            QVERIFY(QString::fromUtf8(page.readAll()).contains(QStringLiteral("chart.html_files/cxGrid2ChartView1.bmp")));
            QVERIFY(QImage(dir.filePath(QStringLiteral("chart.html_files/cxGrid2ChartView1.bmp"))).width() > 50);
            // Emptied first, so an image found afterwards can only have come from the action.
            QGuiApplication::clipboard()->clear();
            p->actCopyChartToClipboard->trigger();
            QVERIFY(!QGuiApplication::clipboard()->image().isNull());
            // cancelled: nothing written, nothing said
            script.files = {QString()};
            p->actExportChartToPng->trigger();
            // The script is not reset within the test, so this also shows that the exports above
            // went through without a message.
            QVERIFY(script.said.empty());
            // a folder that is not there
            const QString bad = dir.filePath(QStringLiteral("no/such/chart.png"));
            script.files = {bad};
            // The export does not create missing folders; it reports the failure once. Only the
            // start of the text is compared, because the reason that follows may vary.
            p->actExportChartToPng->trigger();
            QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
            QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(
                QStringLiteral("Ошибка при попытке экспорта графика в Png формат! ")));
            QVERIFY(!QFile::exists(bad));
        });
    }
    // --- the goods rating ---

    void ratingFilter_data()
    {
        QTest::addColumn<bool>("dbAdmin");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");
        // The two flags are true exactly in the rows whose text holds the matching placeholder, so
        // they tell which parameters have to be given a value.
        QTest::addColumn<bool>("byDepartment");
        QTest::addColumn<bool>("byUser");
        // Must be the same text as ratingFilter passes in; rows that expect it back show that the
        // visibility clause was kept.
        const QString vis = QStringLiteral(" WHERE (VIS) ");
        QTest::newRow("group 1, all") << true << 1 << "ВСЕ" << "ВСЕ" << "" << false << false;
        // Groups 1 and 2 are not held to the visibility clause, so the filter starts with its own
        // WHERE. Each piece brings its own spaces, hence the two before AND, and the comparison is
        // exact.
        QTest::newRow("group 2, department and user")
            << true << 2 << "Продажи" << "Коллега"
            << " WHERE COMPANY.id_group_company =:id_group_company  AND COMPANY.ID_MANAGER =:ID_MANAGER " << true << true;
        QTest::newRow("group 1, user alone") << true << 1 << "ВСЕ" << "Коллега" << " WHERE COMPANY.ID_MANAGER =:ID_MANAGER "
                                             << false << true;
        QTest::newRow("other group, department changes nothing") << true << 8 << "Продажи" << "ВСЕ" << vis << false << false;
        // Outside groups 1 and 2 the visibility clause stays and the user condition is added to it
        // with AND, so a choice can narrow what is readable and not widen it.
        QTest::newRow("other group, user narrows") << true << 8 << "ВСЕ" << "Коллега"
                                                   << vis + " AND COMPANY.ID_MANAGER =:ID_MANAGER " << false << true;
        // Without the privilege the group number does not help: even group 1 gets the visibility
        // clause, and both choices are ignored.
        QTest::newRow("no admin privilege: visibility only") << false << 1 << "Продажи" << "Коллега" << vis << false << false;
        // The word for "all" is compared with its case, so the lower-case form counts as the name
        // of a department and sets a condition.
        QTest::newRow("\"все\" is not \"ВСЕ\"") << true << 1 << "все" << "ВСЕ"
                                                << " WHERE COMPANY.id_group_company =:id_group_company " << true << false;
    }
    void ratingFilter()
    {
        QFETCH(bool, dbAdmin);
        QFETCH(int, group);
        QFETCH(QString, department);
        QFETCH(QString, user);
        QFETCH(QString, text);
        QFETCH(bool, byDepartment);
        QFETCH(bool, byUser);
        // A static function of plain values, so the rules are checked without a window or a query.
        const auto f = Tfrm_ReportReytingTovar::CounterpartyFilter(dbAdmin, group, QStringLiteral(" WHERE (VIS) "), department,
                                                                   user);
        QCOMPARE(f.Text, text);
        QCOMPARE(f.Department, byDepartment);
        QCOMPARE(f.User, byUser);
    }

    // Final outgoing documents outside the bin, the end day included; the average empty
    // at 0; a restricted reader; "Обновить" keeps the period it ran with.
    void goodsRating()
    {
        // Type 801 is the outgoing kind that the rating counts and 802 another one; state 801 is
        // final and 802 is not.
        exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, ID_STOCK_DOC_ENTITY) VALUES (801, 2), (802, 1)");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, IS_FINAL) VALUES (801, 1), (802, 0)");
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT) VALUES (801, 'Насос'), (802, 'Кабель'), (803, 'Фильтр'), "
             "(804, 'Пробник')");
        // documents: id, type, state, date, bin, user
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC, TRASH, "
             "ID_COMPANY, ID_MANAGER) VALUES "
             "(801, 801, 801, '2025-06-10 09:00', 0, 301, 10), (802, 801, 801, '2025-06-12 18:00', NULL, 302, 11), "
             "(803, 801, 802, '2025-06-11 10:00', 0, 301, 10), (804, 802, 801, '2025-06-11 10:00', 0, 301, 10), "
             "(805, 801, 801, '2025-06-11 10:00', 1, 301, 10), (806, 801, 801, '2025-06-13 00:00', 0, 301, 10), "
             "(807, 801, 801, '2025-06-09 23:59', 0, 301, 10)");
        // Product 803 stands only on documents that must not count: one not final (803), one of
        // the other type (804), one in the bin (805), one at midnight after the last day (806) and
        // one a minute before the first (807). If it turns up in the result, one of these rules
        // has gone. The line without a product must not count either, while document 802 with a
        // null bin mark does.
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, ID_COMPANY, QNT, PRICE1_NOT_D, DISCOUNT) VALUES "
             "(801, 801, 301, 3, 100, 10), (802, 801, 302, 2, 100, 0), (801, 802, 301, 10, 5, 0), "
             "(802, 804, 302, 0, 50, 0), (801, NULL, 301, 99, 1, 0), "
             "(803, 803, 301, 7, 1, 0), (804, 803, 301, 7, 1, 0), (805, 803, 301, 7, 1, 0), (806, 803, 301, 7, 1, 0), "
             "(807, 803, 301, 7, 1, 0)");
        // With the privilege and group 1, the counterparty filter is empty while both boxes stand
        // at "ВСЕ", as in the first row of ratingFilter_data.
        frm_ConectWindow->DbAdminPrivilege = true;
        frm_ConectWindow->CurrentGroupId = 1;
        // Gives "name quantity sum average" for each row, rounded to three places, with "-" for
        // null so that an empty average differs from 0. The rows are not sorted here, so the
        // comparisons also hold the query to its order.
        auto rows = [](ado::Query* q) {
            QStringList out;
            const int name = q->fieldIndex(QStringLiteral("PRIM_TOVAR"));
            q->forEachRow([&](int r) {
                auto num = [&](const char* f) {
                    const QVariant v = q->value(r, q->fieldIndex(QLatin1String(f)));
                    return v.isNull() ? QStringLiteral("-") : ado::Decimal::fromVariant(v).rounded(3).toShortString();
                };
                out << QStringLiteral("%1 %2 %3 %4").arg(q->value(r, name).toString(), num("SHT"), num("SUMM"), num("SR_PRICE"));
            });
            return out;
        };
        // Made on the stack and shown without a modal loop, so the test drives it directly and
        // whileOpen is not needed; it is destroyed when the function ends.
        Tfrm_ReportReytingTovar w;
        w.show();
        QVERIFY(w.ADOQuery1->active());   // "Сегодня" on show
        QCOMPARE(w.ui->suiComboBox_otd->itemText(0), QStringLiteral("ВСЕ"));
        // Index 0 is taken by "ВСЕ", so a real user has to be found further down; -1 would mean
        // not found.
        QVERIFY(w.ui->suiComboBox_user->findText(QStringLiteral("Коллега")) > 0);
        w.ui->DateEdit1->setDate(QDate(2025, 6, 10));
        w.ui->DateEdit2->setDate(QDate(2025, 6, 12));
        w.ButtonSearchClick();
        // The pump: 3 * 100 less 10 % is 270, plus 2 * 100 is 470 for 5 pieces, an average of 94.
        // The cable: 10 * 5 = 50. The sample has a quantity of 0, so there is nothing to divide by
        // and its average is empty.
        const QStringList all{QStringLiteral("Кабель 10 50 5"), QStringLiteral("Насос 5 470 94"),
                              QStringLiteral("Пробник 0 0 -")};
        QCOMPARE(rows(w.ADOQuery1), all);
        // "Обновить" after another period without the run: the old period again
        w.ui->DateEdit1->setDate(QDate(2025, 6, 13));
        w.ui->DateEdit2->setDate(QDate(2025, 6, 13));
        w.ui->dxBarButtonRefresh->trigger();
        // On 13 June alone the result would be document 806 with product 803, so the unchanged
        // rows show that the refresh did not read the editors.
        QCOMPARE(rows(w.ADOQuery1), all);
        // a reader of the user's own stock documents only
        const auto saved = DataModule1->ReadFilters;
        DataModule1->ReadFilters[5] = QStringLiteral(" WHERE (LIST_STOCK_DOC.ID_MANAGER = 10) ");
        w.ui->DateEdit1->setDate(QDate(2025, 6, 10));
        w.ui->DateEdit2->setDate(QDate(2025, 6, 12));
        w.ButtonSearchClick();
        // Only document 801 is user 10's, so the pump falls to 3 pieces for 270 and the sample,
        // which stands on document 802, is gone.
        QCOMPARE(rows(w.ADOQuery1), (QStringList{QStringLiteral("Кабель 10 50 5"), QStringLiteral("Насос 3 270 90")}));
        DataModule1->ReadFilters = saved;
        // the user's counterparties: Коллега's counterparty 302 only
        w.ui->suiComboBox_user->setEditText(QStringLiteral("Коллега"));
        w.ButtonSearchClick();
        // The filter goes by the counterparty's responsible user: 302 is on document 802 alone,
        // which leaves 2 pumps for 200 and the sample with no average.
        QCOMPARE(rows(w.ADOQuery1), (QStringList{QStringLiteral("Насос 2 200 100"), QStringLiteral("Пробник 0 0 -")}));
        // a name that is nobody: id 0, nothing
        w.ui->suiComboBox_user->setEditText(QStringLiteral("Никто"));
        w.ButtonSearchClick();
        // An unknown name still narrows the result; it is not treated like "ВСЕ", which would
        // bring back the full list.
        QVERIFY(w.ADOQuery1->isEmpty());
    }
};

int main(int argc, char** argv)
{
    // Comes before the application object, because Qt picks its platform and screens while that is
    // being constructed.
    testenv::useOffscreenScreens({{"wide", 0, 0, 1920, 1080}});
    // Created before the test object and so destroyed after it: widgets need a living
    // QApplication.
    QApplication app(argc, argv);
    TestReportWindows test;
    // qExec returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportwindows.moc"
