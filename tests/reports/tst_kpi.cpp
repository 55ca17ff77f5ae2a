// KPI profiles and the KPI activity sheet over the real main window and a real database,
// the date fixed: the four-decimal arithmetic and the working days against hand-computed
// figures, the list and the card of profiles (rights, first save, targets, duplicates,
// close questions, deletion), and the three sheets of a month (what counts, what does
// not, every target listed, bars, money terms, the user box and the banner).
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "KpiArithmetic.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProgramHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_KPIReport.h"
#include "Tfrm_KPISettingsCard.h"
#include "Tfrm_KPISettingsList.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_KPIReport.h"
#include "ui_Tfrm_KPISettingsCard.h"
#include "ui_Tfrm_KPISettingsList.h"
#include <QAction>
#include <QDir>
#include <QLocale>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <QKeyEvent>
#include <QTimer>
#include <QApplication>
#include <QToolBar>

using ado::Decimal;
namespace kpi = reports::kpi;

namespace {

// Used both to create the account and to log in, so the two cannot drift apart.
const QString Password = QStringLiteral("Secret-77");

// The parsed result is dereferenced without a check, so the text must be a valid number written
// with a point.
Decimal dec(const char* text) { return *Decimal::fromString(QLatin1String(text)); }

// a grab of a window to look at, when the run names a folder for them
void grabTo(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(QLatin1String(name)));
}

// typed into a control key by key, as a user types (any alphabet)
void typeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        // The key code is 0 and the character travels in the event's text, from which the editors
        // insert. That is why Cyrillic needs no key mapping.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

// The tests share one database and one logged-in main window, with the program's date fixed at 15
// March 2024. The expected figures depend on exactly the rows inserted in initTestCase(), so a
// test that writes to the database puts the old state back before it ends. A new test has to do
// the same, or the sheet tests further down will count its rows.
class TestKpi : public QObject {
    Q_OBJECT

    TMessageScript script;
    ado::ConnectionSettings db;
    Tfrm_MainWindow* mw = nullptr;
    // The rights after the login, KPI_EDIT and KPI_VIEW included. init() copies them back over
    // whatever a test switched off.
    TGeneralRights rights;

    // Runs as the owner, so fixtures can be written even while the user's own rights are
    // withdrawn.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    // Reads one value straight from the database. The tests use it to tell what was really stored
    // from what a window's data set shows.
    QVariant stored(const QString& sql) { return testmain::storedOf(db, sql); }

    // runs `action` on the modal window named `name` while `command` shows it
    void whileOpen(const QString& name, const std::function<void()>& command, const std::function<void(QWidget*)>& action)
    {
        // `done` comes from the helper and `reached` from the action, so a wait that ends without
        // the action having run is reported too.
        bool done = false;
        bool reached = false;
        // Set up before command(), which does not return while its modal window is open.
        testenv::whenModalShows([name](QWidget* w) { return w->objectName() == name; },
                                [&](QWidget* w) {
                                    reached = true;
                                    action(w);
                                },
                                done);
        command();
        QTRY_VERIFY(done);
        QVERIFY(reached);
    }

    // Gives null when the main window has no action of that name, so callers verify the result
    // before they use it.
    QAction* command(const char* name) { return mw->findChild<QAction*>(QLatin1String(name)); }

    // the value of a field of the sheet's row whose type is `type`
    Decimal sheetValue(ado::DataSet* sheet, int type, const char* field)
    {
        // Reads by record number and leaves the sheet's cursor where it is, so the grid checks
        // that follow are not affected.
        for (int r = 0; r < sheet->recordCount(); ++r)
            if (sheet->value(r, sheet->fieldIndex(QStringLiteral("ID_TYPE"))).toInt() == type)
                return kpi::Fixed(sheet->value(r, sheet->fieldIndex(QLatin1String(field))));
        // A missing row gives −1. Counts and percentages here are never negative, so the
        // comparison fails instead of passing on a zero.
        return dec("-1");
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Working days, the bounds of "today" and "this month" and the stamps of a profile all
        // come from this date. It is replaced before a window is created.
        kpi::Today = [] { return QDate(2024, 3, 15); };
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // Stored before the login, because the rights checked below are the ones the login loads.
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET KPI_EDIT = true, KPI_VIEW = true, USE_ADMIN_USERS_LIST = 'True' "
             "WHERE ID_GROUP = 7");
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Андреев' WHERE ID_MANAGER = 10");
        // ENABLED has three cases here: true, false and NULL. The sheet's user box must leave out
        // both the false and the NULL one.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (11, 'Борисов', 'True'), "
             "(12, 'Уволенный', 'False'), (13, 'Без отметки', NULL)");
        // The ids may already be taken in the new database, so a conflict overwrites the text. The
        // tests look the types up by these names.
        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (1, 'Клиент'), (2, 'Партнёр'), "
             "(3, 'Поставщик') ON CONFLICT (ID_VID_COMPANY) DO UPDATE SET DISCRIPTION = EXCLUDED.DISCRIPTION");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча') "
             "ON CONFLICT (ID_VID_CONTACT) DO UPDATE SET DISCRIPTION_VID_CONTCT = EXCLUDED.DISCRIPTION_VID_CONTCT");
        // the profile of user 10: counterparty targets 42 (Клиент), 0 (Партнёр) and 20
        // (Поставщик, no activity this month); a task target 42 (Звонок); money terms
        exec("INSERT INTO LIST_SPR_KPI (ID_KPI, NAME, MANAGER_CREATE_ID, DATE_CREATE) OVERRIDING SYSTEM VALUE "
             "VALUES (1, 'Продажи', 10, '2024-01-10')");
        // Module 1 holds counterparty targets and module 2 task targets. ID_TYPE 1 occurs in both,
        // because each module counts types of its own list. The target of 0 is there for the
        // percentages, which have to come out as 0 instead of dividing by it.
        exec("INSERT INTO LIST_KPI_SETTINGS (ID_KPI, ID_MODULE, ID_TYPE, VALUE) VALUES (1, 1, 1, 42), (1, 1, 2, 0), "
             "(1, 1, 3, 20), (1, 2, 1, 42)");
        // A plan of 500,000, a salary of 50,000 and a commission of 7.5 %. The money figures in
        // the tests below are worked out from these three.
        exec("INSERT INTO LIST_KPI_SETTINGS_OVERALL (ID_KPI, MONEY_OVERALL, MONEY_SALARY, MONEY_PERSENTAGE_OVERALL) "
             "VALUES (1, 500000.00, 50000.00, 7.5)");
        exec("UPDATE MANAGERS SET ID_KPI = 1 WHERE ID_MANAGER = 10");
        // Profile 1 was inserted with an explicit id, which does not move the sequence. Without
        // this step a profile created in the card could be given an id that is already in use. It
        // also leaves 5 free for deleteProfile().
        exec("SELECT setval(pg_get_serial_sequence('dbo.LIST_SPR_KPI', 'id_kpi'), 10)");
        // counterparties: Клиент 3 today (the last second of the day included) and 7 more
        // this month; Партнёр 2 today; not counted: the bin, February, April, a colleague's
        exec("INSERT INTO COMPANY (COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY, DATA_INPUT, TRASH) VALUES "
             "('к1', 10, 1, '2024-03-15 00:00', NULL), ('к2', 10, 1, '2024-03-15 12:00', 0), "
             "('к3', 10, 1, '2024-03-15 23:59:59', NULL), ('к4', 10, 1, '2024-03-01 00:00', NULL), "
             "('к5', 10, 1, '2024-03-04 10:00', NULL), ('к6', 10, 1, '2024-03-11 10:00', NULL), "
             "('к7', 10, 1, '2024-03-12 10:00', NULL), ('к8', 10, 1, '2024-03-13 10:00', NULL), "
             "('к9', 10, 1, '2024-03-14 10:00', NULL), ('к10', 10, 1, '2024-03-31 23:59:59', NULL), "
             "('п1', 10, 2, '2024-03-15 09:00', NULL), ('п2', 10, 2, '2024-03-15 10:00', NULL), "
             "('корзина', 10, 1, '2024-03-15 10:00', 1), ('февраль', 10, 1, '2024-02-29 23:59:59', NULL), "
             "('апрель', 10, 1, '2024-04-01 00:00', NULL), ('коллеги', 11, 1, '2024-03-15 10:00', NULL)");
        // tasks done (state 2) of the type Звонок: 3 today, 7 more this month; not counted:
        // an open task today, the bin, a colleague's, February
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_MANAGER, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, DATE_EXECUTION, TRASH) "
             "SELECT 10, 1, 2, d, NULL FROM unnest(ARRAY['2024-03-15 08:00', '2024-03-15 13:00', '2024-03-15 23:59', "
             "'2024-03-01 09:00', '2024-03-05 09:00', '2024-03-06 09:00', '2024-03-07 09:00', '2024-03-08 09:00', "
             "'2024-03-12 09:00', '2024-03-14 09:00']::timestamp[]) AS d");
        // Each row breaks one condition: the first has state 1, the second is in the bin, the
        // third belongs to user 11 and the last falls on 29 February.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_MANAGER, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, DATE_EXECUTION, TRASH) "
             "VALUES (10, 1, 1, '2024-03-15 10:00', NULL), (10, 1, 2, '2024-03-15 10:00', 1), "
             "(11, 1, 2, '2024-03-15 10:00', NULL), (10, 1, 2, '2024-02-29 10:00', NULL)");
        // paid income: 1,000.01 today and 122,456.77 earlier this month; not counted: an
        // expense, an unpaid income, the bin, a colleague's, February
        exec("INSERT INTO LIST_MANYS (ID_MANAGER, ID_NAPR, ID_SUB_PRIZNAK_MANY, DATE_MANY, SUM_RUB, TRASH) VALUES "
             "(10, 1, 1, '2024-03-15 11:00', 1000.01, NULL), (10, 1, 1, '2024-03-04 11:00', 122456.77, 0), "
             "(10, 2, 1, '2024-03-15 11:00', 500, NULL), (10, 1, 2, '2024-03-15 11:00', 700, NULL), "
             "(10, 1, 1, '2024-03-15 11:00', 900, 1), (11, 1, 1, '2024-03-15 11:00', 300, NULL), "
             "(10, 1, 1, '2024-02-28 11:00', 100, NULL)");
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        // The counted counterparties, tasks and payments belong to user 10, so the sheets would be
        // empty for anyone else.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // Taken after the login and verified at once, so that a missing right is reported here and
        // not as a disabled button in a later test.
        rights = DataModule1->GeneralRights;
        QVERIFY(rights.KpiEdit && rights.KpiView && rights.UseAdminUsersList);
        InstallProgramHooks();
        mw->resize(1280, 860);
    }

    // The windows go before the data module they use, and the message script is detached because
    // it is a member of this object.
    void cleanupTestCase()
    {
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
        QLocale::setDefault(QLocale::c());
    }

    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->GeneralRights = rights;
        // Set again before each test, because listStampAndClose() moves the date to 14 March and
        // salaryOnWeekendStart() to 1 June.
        kpi::Today = [] { return QDate(2024, 3, 15); };
    }

    // reset() also removes what a test arranged for windows it expected to open, so the program's
    // own hooks are installed again for the next one.
    void cleanup()
    {
        testwin::reset();
        InstallProgramHooks();
    }

    // --- arithmetic ---

    void workingDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("inMonth");
        QTest::addColumn<int>("toDate");
        // March 2024 has 31 days with five Saturdays and five Sundays, which leaves 21. Up to the
        // 15th two of each have passed, 15 − 4 = 11, with today included. Friday 8 March is
        // counted: only weekends are taken out, not holidays.
        QTest::newRow("Friday 15 March 2024") << QDate(2024, 3, 15) << 21 << 11;
        // A weekend day adds nothing, so the figure is the same as on Friday.
        QTest::newRow("Saturday 16 March 2024") << QDate(2024, 3, 16) << 21 << 11;
        QTest::newRow("Friday 1 March 2024") << QDate(2024, 3, 1) << 21 << 1;
        QTest::newRow("Sunday 31 March 2024") << QDate(2024, 3, 31) << 21 << 21;
        // The month begins on a Saturday, so no working day has passed yet. salaryOnWeekendStart()
        // uses this case to get a salary of 0.
        QTest::newRow("Saturday 1 June 2024") << QDate(2024, 6, 1) << 20 << 0;
        // 29 days from a Thursday are four full weeks and one more Thursday: 20 + 1 = 21.
        QTest::newRow("February of a leap year") << QDate(2024, 2, 29) << 21 << 21;
    }
    void workingDays()
    {
        QFETCH(QDate, today);
        QFETCH(int, inMonth);
        QFETCH(int, toDate);
        QCOMPARE(kpi::CountWorkingDaysInMonth(today), inMonth);
        QCOMPARE(kpi::CountWorkingDaysToDate(today), toDate);
    }

    // products to the nearest ten-thousandth (halves to even), quotients cut toward zero
    void arithmetic_data()
    {
        // "div", "mul" and "pct" call the function of that name. "com" is the commission: the
        // product first, then a division by 100.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day plan 42 / 21") << "div" << "42" << "21" << "2.0000";
        QTest::newRow("3 of a day plan of 2") << "pct" << "3" << "2" << "150.0000";
        // The multiplication by 100 comes before the division: 1000 / 42 = 23.80952, cut to
        // 23.8095. Dividing first would cut 10 / 42 to 0.2380 and give 23.8000.
        QTest::newRow("10 of 42 this month") << "pct" << "10" << "42" << "23.8095";
        // A percentage of a plan of 0 is 0, not an error. The sheet relies on it for targets of 0
        // and for profiles without money terms.
        QTest::newRow("plan 0") << "pct" << "5" << "0" << "0.0000";
        // The exact quotient is 2380.95238, so rounding would give 2380.9524. The last digit shows
        // that it is cut.
        QTest::newRow("salary a day") << "div" << "50000.00" << "21" << "2380.9523";
        // Built on the daily figure that was already cut: 2380.9523 × 11 = 26190.4753. Working
        // from 50000 × 11 / 21 would give 26190.4761.
        QTest::newRow("salary to 15 March") << "mul" << "2380.9523" << "11" << "26190.4753";
        QTest::newRow("commission of 123,456.78") << "com" << "123456.78" << "7.5" << "9259.2585";
        // 1000.01 × 7.5 = 7500.075, and a hundredth of that is 75.00075. The division cuts the
        // final 5.
        QTest::newRow("commission of 1,000.01 cut") << "com" << "1000.01" << "7.5" << "75.0007";
        QTest::newRow("money month 24.6913 %") << "pct" << "123456.78" << "500000.00" << "24.6913";
        QTest::newRow("money day plan") << "div" << "500000.00" << "21" << "23809.5238";
        // The divisor is the cut day plan from the row above, slightly too small, so the exact
        // result lies just over 4.2 and the cut leaves 4.2000.
        QTest::newRow("money day 4.2 %") << "pct" << "1000.00" << "23809.5238" << "4.2000";
        // The product 0.00005 lies exactly between 0.0000 and 0.0001 and goes to the even 0.0000.
        QTest::newRow("half to even, down") << "mul" << "0.0001" << "0.5" << "0.0000";
        // 0.00015 lies between 0.0001 and 0.0002 and goes to the even 0.0002. Together with the
        // row above this tells half-to-even from always up or always down.
        QTest::newRow("half to even, up") << "mul" << "0.0003" << "0.5" << "0.0002";
        QTest::newRow("above a half") << "mul" << "0.0003" << "0.51" << "0.0002";
        // Cutting toward zero gives −0.3333, where rounding down would give −0.3334.
        QTest::newRow("negative quotient cut toward zero") << "div" << "-1" << "3" << "-0.3333";
        QTest::newRow("division by 0") << "div" << "7" << "0" << "0.0000";
    }
    void arithmetic()
    {
        QFETCH(QString, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        // The operands arrive as text and pass through Fixed(), so they are at four places before
        // the operation, as the sheet's own values are.
        const Decimal x = kpi::Fixed(QVariant(a)), y = kpi::Fixed(QVariant(b));
        Decimal r;
        if (op == QLatin1String("div"))
            r = kpi::Div(x, y);
        else if (op == QLatin1String("mul"))
            r = kpi::Mul(x, y);
        else if (op == QLatin1String("pct"))
            r = kpi::Percent(x, y);
        else
            r = kpi::Div(kpi::Mul(x, y), kpi::Fixed(100));
        QCOMPARE(r.toString(), expected);
        // nulls count 0, database decimals and doubles come in at four places
        QCOMPARE(kpi::Fixed(QVariant()).toString(), QStringLiteral("0.0000"));
        // 1.23456 is past the half at the fourth place and goes up, so Fixed() rounds where Div()
        // cuts.
        QCOMPARE(kpi::Fixed(QVariant::fromValue(dec("1.23456"))).toString(), QStringLiteral("1.2346"));
        // A double on the half ends at the even 0.0000, the same rule as for products.
        QCOMPARE(kpi::Fixed(QVariant(0.00005)).toString(), QStringLiteral("0.0000"));
    }

    void barTexts_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        // The bar counts in hundredths of a per cent. Above 100 % its maximum grows with the
        // value, so a bar at 150 % is full and does not run past its end.
        QTest::newRow("150") << "150.0000" << "150%" << 15000 << 15000;
        // The text rounds to 23,81 while the position is cut: 2380.95 becomes 2380. Up to 100 %
        // the maximum stays at 10000.
        QTest::newRow("23.8095") << "23.8095" << "23,81%" << 10000 << 2380;
        QTest::newRow("0") << "0" << "0%" << 10000 << 0;
        // The text drops trailing zeros, so 4.2000 reads "4,2%" and not "4,20%".
        QTest::newRow("4.2") << "4.2000" << "4,2%" << 10000 << 420;
        QTest::newRow("100 exactly") << "100" << "100%" << 10000 << 10000;
        // Text and position may disagree at the edge: the text rounds up to 100% although the bar
        // stands one step short of full.
        QTest::newRow("99.995 rounds up") << "99.9950" << "100%" << 10000 << 9999;
    }
    void barTexts()
    {
        QFETCH(QString, percent);
        QFETCH(QString, text);
        QFETCH(int, maximum);
        QFETCH(int, position);
        QProgressBar bar;
        // SetBar() is called on a bare progress bar, without a sheet or its queries. The comma in
        // the texts comes from the Russian default locale.
        Tfrm_KPIReport::SetBar(&bar, *Decimal::fromString(percent));
        QCOMPARE(bar.text(), text);
        QCOMPARE(bar.maximum(), maximum);
        QCOMPARE(bar.value(), position);
        // Half a hundredth goes up here, 0.785 to 0,79, whereas half-to-even would give 0,78. The
        // thousands are separated by a no-break space, which an ordinary space in the expected
        // text would not match.
        QCOMPARE(kpi::NumberText(dec("123456.785")), QStringLiteral("123\u00a0456,79"));
    }

    // --- the commands of the main window ---

    void commandsOnAnalyticsBar()
    {
        auto* bar = mw->findChild<QToolBar*>(QStringLiteral("dxBarOlapReports"));
        QVERIFY(bar);
        QAction* settings = command("dxBarButtonKPISettings");
        QAction* report = command("dxBarButtonKPIReport");
        QVERIFY(settings && report);
        QCOMPARE(settings->text(), QStringLiteral("Настройки KPI"));
        QCOMPARE(report->text(), QStringLiteral("Активность KPI"));
        // The actions could exist in the main window without being offered to the user, so their
        // place on the toolbar is checked apart from finding them.
        QVERIFY(bar->actions().contains(settings) && bar->actions().contains(report));
        whileOpen(QStringLiteral("Tfrm_KPISettingsList"), [&] { settings->trigger(); }, [&](QWidget* w) {
            auto* list = qobject_cast<Tfrm_KPISettingsList*>(w);
            QVERIFY(list);
            QCOMPARE(list->windowTitle(), QStringLiteral("Ключевые показатели эффективности"));
            QCOMPARE(list->ADOQueryKPI->recordCount(), 1);
            // The footer under the name column shows the number of profiles, here 1.
            QCOMPARE(list->cxGrid1DBTableView1->footerText(
                         list->cxGrid1DBTableView1->columnByName(QStringLiteral("cxGrid1DBTableView1NAME"))),
                     QStringLiteral("1"));
            QCOMPARE(list->ADOQueryKPI->fieldByName(QStringLiteral("MANAGER_CREATE_NAME")).asString(),
                     QStringLiteral("Андреев"));
            QVERIFY(!list->ui->LabelReadOnlyBanner->isVisible());
            // Save is enabled only by a pending edit, and nothing has been changed yet.
            QVERIFY(!list->ui->dxBarButtonSave->isEnabled());
            QVERIFY(!list->ui->ToolButtonSelect->isEnabled());
            grabTo(list, "kpi_list.png");
        });
        whileOpen(QStringLiteral("Tfrm_KPIReport"), [&] { report->trigger(); }, [&](QWidget* w) {
            auto* sheet = qobject_cast<Tfrm_KPIReport*>(w);
            QVERIFY(sheet);
            QCOMPARE(sheet->windowTitle(), QStringLiteral("Активность KPI"));
            // The sheet opens on the user who is logged in.
            QCOMPARE(sheet->ChosenUserId(), 10);
            QVERIFY(sheet->ADOQueryKPICompany->active());
        });
        // Neither window may have said anything on opening. Messages go to the script and not to
        // the screen, so they would otherwise pass unnoticed.
        QVERIFY(script.texts().isEmpty());
    }

    // --- profiles ---

    // a new profile gets its targets and money terms only after its first save; a blank
    // name is refused; a type goes once into a profile
    void newProfileCard()
    {
        // The list is created and shown directly, not through the main window, so the test can go
        // on using it after the card has closed.
        Tfrm_KPISettingsList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        whileOpen(QStringLiteral("Tfrm_KPISettingsCard"), [&] { list.ui->dxBarButtonAdd->click(); }, [&](QWidget* w) {
            auto* card = qobject_cast<Tfrm_KPISettingsCard*>(w);
            QVERIFY(card);
            QCOMPARE(card->windowTitle(), QStringLiteral("Конфигуратор KPI"));
            QVERIFY(card->IsNewProfile());
            QVERIFY(card->ui->cxButtonAdd->isVisible());
            // Targets and money terms refer to the profile's id, which does not exist before the
            // first save.
            QVERIFY(!card->ui->cxTabSheetPlan->isEnabled() && !card->ui->cxTabSheetPay->isEnabled());
            QVERIFY(!card->ui->cxButtonSave->isEnabled());
            grabTo(card, "kpi_card_new.png");
            // blank names refused, the card stays as it was
            for (const char* blank : {"", "   "}) {
                // The first round leaves the field empty and the second types just spaces, which
                // have to be treated the same way.
                card->ui->cxDBTextEditName->clear();
                typeText(card->ui->cxDBTextEditName, QLatin1String(blank));
                card->ui->cxButtonAdd->click();
                QCOMPARE(script.texts(), QStringList{QStringLiteral("Поле [Наименование] не может быть пустым.")});
                // Emptied in each round, so that the comparison sees one message and not those of
                // earlier rounds.
                script.said.clear();
                QVERIFY(card->IsNewProfile());
            }
            // The refused attempts must not have left a row behind: profile 1 is still the only
            // one.
            QCOMPARE(stored("SELECT count(*) FROM LIST_SPR_KPI").toInt(), 1);
            card->ui->cxDBTextEditName->clear();
            // Typed with spaces around it. The query below looks for the trimmed name, so it finds
            // the row only if the save cut them off.
            typeText(card->ui->cxDBTextEditName, QStringLiteral("  Новый профиль "));
            card->ui->cxButtonAdd->click();
            QVERIFY(script.texts().isEmpty());
            QVERIFY(!card->IsNewProfile());
            QVERIFY(card->ui->cxButtonAdd->isHidden());
            QVERIFY(card->ui->cxTabSheetPlan->isEnabled() && card->ui->cxTabSheetPay->isEnabled());
            const int id = stored("SELECT ID_KPI FROM LIST_SPR_KPI WHERE NAME = 'Новый профиль'").toInt();
            QVERIFY(id > 1);
            // The first save fills both pairs of stamps, created and updated, with user 10 and the
            // fixed date.
            QCOMPARE(stored(QStringLiteral("SELECT MANAGER_CREATE_ID || ' ' || DATE_CREATE || ' ' || MANAGER_UPDATE_ID "
                                           "|| ' ' || DATE_UPDATE FROM LIST_SPR_KPI WHERE ID_KPI = %1").arg(id))
                         .toString(),
                     QStringLiteral("10 2024-03-15 10 2024-03-15"));
            // The first save also creates the row of money terms, so the pay tab has a record to
            // edit from the start.
            QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM LIST_KPI_SETTINGS_OVERALL WHERE ID_KPI = %1").arg(id)).toInt(),
                     1);
            QVERIFY(card->ADOQueryKPISettingsOverall->active() && !card->ADOQueryKPISettingsOverall->isEmpty());
            // a target through the counterparty type list, then the same type again
            for (int round = 0; round < 2; ++round) {
                // The choice has to be prepared before each click, because the click opens the
                // selection window and waits for it.
                testwin::pickInList(QStringLiteral("Tfrm_SelectTipCompany"), QStringLiteral("Поставщик"));
                card->ui->dxBarButtonAddCompany->click();
            }
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Этот тип контрагента уже есть в плане профиля.")});
            script.said.clear();
            // "1:3" stands for module 1, type 3. A second row from the repeated choice would show
            // as another pair.
            QCOMPARE(stored(QStringLiteral("SELECT string_agg(ID_MODULE || ':' || ID_TYPE, ',') FROM LIST_KPI_SETTINGS "
                                           "WHERE ID_KPI = %1").arg(id)).toString(),
                     QStringLiteral("1:3"));
            QCOMPARE(card->ADOQueryKPISettingsCompany->recordCount(), 1);
            QCOMPARE(card->cxGridCompanyDBTableView1->displayText(
                         0, card->cxGridCompanyDBTableView1->columnByFieldName(QStringLiteral("ID_TYPE"))),
                     QStringLiteral("Поставщик"));
            // the target's count typed in its cell: a number of 0 or more, else refused
            grid::TableView* targets = card->cxGridCompanyDBTableView1;
            // The view model is addressed by column number, so the number is looked up from the
            // field name and does not depend on the order of the columns.
            const int valueColumn = targets->columns().indexOf(targets->columnByFieldName(QStringLiteral("VALUE")));
            const QModelIndex value = targets->viewModel()->index(0, valueColumn);
            // The count is NULL until one is typed. coalesce() turns that into a text, so "nothing
            // stored" can be compared like any other value.
            const QString stored1 = QStringLiteral("SELECT coalesce(VALUE::text, 'null') FROM LIST_KPI_SETTINGS "
                                                   "WHERE ID_KPI = %1").arg(id);
            for (const char* refused : {"-5", "много"}) {
                // setData() returns false for a refused value, and the query below shows that
                // nothing was written either.
                QVERIFY(!targets->viewModel()->setData(value, QString::fromUtf8(refused), Qt::EditRole));
                QTRY_VERIFY(!script.said.empty());   // said once the cell's editor has closed
                QCOMPARE(script.texts(), QStringList{QStringLiteral("Количество должно быть числом не меньше 0.")});
                script.said.clear();
                QCOMPARE(stored(stored1).toString(), QStringLiteral("null"));
            }
            // The comma is accepted as the decimal sign. The database keeps four places and the
            // grid shows two.
            QVERIFY(targets->viewModel()->setData(value, QStringLiteral("12,5"), Qt::EditRole));
            QCOMPARE(stored(stored1).toString(), QStringLiteral("12.5000"));
            QCOMPARE(targets->displayText(0, targets->columnByFieldName(QStringLiteral("VALUE"))), QStringLiteral("12,50"));
            // Clears the arrangements for the counterparty list before the task list is answered,
            // and then installs the program's hooks again.
            testwin::reset();
            InstallProgramHooks();
            testwin::pickInList(QStringLiteral("Tfrm_SelectTipContact"), QStringLiteral("Встреча"));
            card->ui->dxBarButtonAddTask->click();
            QCOMPARE(card->ADOQueryKPISettingsTask->recordCount(), 1);
            // money terms typed: a sign is refused by the editor, the save writes them
            typeText(card->ui->cxDBCurrencyEditSalary, QStringLiteral("-50000,5"));
            // The editor drops the minus sign as it is typed and keeps the other characters, so a
            // negative salary cannot be entered by keyboard.
            QCOMPARE(card->ui->cxDBCurrencyEditSalary->text(), QStringLiteral("50000,5"));
            QVERIFY(card->ui->cxButtonSave->isEnabled());
            card->ui->cxPageControl1->setCurrentIndex(1);
            grabTo(card, "kpi_card_pay.png");
            card->ui->cxPageControl1->setCurrentIndex(0);
            card->ui->cxButtonSave->click();
            QVERIFY(script.texts().isEmpty());
            QCOMPARE(stored(QStringLiteral("SELECT MONEY_SALARY::text FROM LIST_KPI_SETTINGS_OVERALL WHERE ID_KPI = %1").arg(id))
                         .toString(),
                     QStringLiteral("50000.5000"));
            // Once everything is written, Save is disabled again, just as it is when there is
            // nothing to save.
            QVERIFY(!card->ui->cxButtonSave->isEnabled());
            grabTo(card, "kpi_card_existing.png");
        });
        // the card gave the list its notifications back, the list was read again
        QCOMPARE(list.ADOQueryKPI->recordCount(), 2);
        // The list was read again and stands on the new profile, not on its first row.
        QCOMPARE(list.ADOQueryKPI->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Новый профиль"));
        // An edit in the list must enable the list's own Save button. That works only if the card
        // has handed back the data set's notifications.
        list.ADOQueryKPI->edit();
        QVERIFY(list.ui->dxBarButtonSave->isEnabled());
        // Dropped before the list is closed, otherwise reject() would ask about unsaved changes.
        list.ADOQueryKPI->cancel();
        list.reject();
        // The sequence was set to 10, so the profile made here has an id above 1 and this removes
        // it without touching profile 1.
        exec("DELETE FROM LIST_SPR_KPI WHERE ID_KPI > 1");
    }

    // a type once per profile, also in the database
    void typeOncePerProfile()
    {
        // Profile 1 already has a target for module 1, type 1, so this second row must be refused.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 exec("INSERT INTO LIST_KPI_SETTINGS (ID_KPI, ID_MODULE, ID_TYPE, VALUE) VALUES (1, 1, 1, 5)"));
        // Type 9 has no target yet, so the rule against duplicates does not apply to this row. Its
        // count is below 0.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 exec("INSERT INTO LIST_KPI_SETTINGS (ID_KPI, ID_MODULE, ID_TYPE, VALUE) VALUES (1, 1, 9, -1)"));
    }

    // closing a card with changes: "no" drops them (a never-saved profile included),
    // "yes" saves and closes
    void cardCloseQuestion_data()
    {
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<bool>("answer");
        QTest::newRow("new profile, no") << true << false;
        QTest::newRow("existing profile, no") << false << false;
        QTest::newRow("existing profile, yes") << false << true;
    }
    void cardCloseQuestion()
    {
        QFETCH(bool, fresh);
        QFETCH(bool, answer);
        Tfrm_KPISettingsList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // One answer is queued for the one question expected when the card is closed.
        script.answers = {answer};
        // The button for a new profile or the one for details is clicked. The latter opens the
        // record on which the list stands, here the only profile.
        whileOpen(QStringLiteral("Tfrm_KPISettingsCard"),
                  [&] { (fresh ? list.ui->dxBarButtonAdd : list.ui->dxBarButtonDetails)->click(); },
                  [&](QWidget* w) {
                      auto* card = qobject_cast<Tfrm_KPISettingsCard*>(w);
                      card->ui->cxDBTextEditName->clear();
                      typeText(card->ui->cxDBTextEditName, QStringLiteral("Изменено"));
                      // Typing enables Save on an existing profile. A new one is stored through
                      // its Add button, so Save stays off.
                      QCOMPARE(card->ui->cxButtonSave->isEnabled(), !fresh);
                  });
        // The action leaves the card with unsaved text. Closing it afterwards brings up this
        // question, exactly once.
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Есть несохраненные данные. Сохранить изменения ?")});
        // All names are joined, so one comparison covers both risks: a changed name that should
        // have been dropped, and a new profile that should not have been stored.
        QCOMPARE(stored("SELECT string_agg(NAME, ',' ORDER BY ID_KPI) FROM LIST_SPR_KPI").toString(),
                 answer ? QStringLiteral("Изменено") : QStringLiteral("Продажи"));
        QCOMPARE(list.ADOQueryKPI->recordCount(), 1);
        // The card edits the list's data set. It must not leave it in an edit or insert state, or
        // the list would have a half-made record of its own.
        QCOMPARE(list.ADOQueryKPI->state(), ado::DataSetState::Browse);
        list.reject();
        // Needed after the row answered with "yes". For the other two it changes nothing.
        exec("UPDATE LIST_SPR_KPI SET NAME = 'Продажи' WHERE ID_KPI = 1");
    }

    // without KPI_EDIT: the banner, no add, delete or open, not even by double click;
    // the database refuses the write too
    void withoutEditRight()
    {
        // Takes the right away in the program alone. The database still allows the write until the
        // UPDATE further down, so the two barriers are tested one at a time.
        DataModule1->GeneralRights.KpiEdit = false;
        Tfrm_KPISettingsList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.ui->LabelReadOnlyBanner->isVisible());
        QCOMPARE(list.ui->LabelReadOnlyBanner->text(),
                 QStringLiteral("Внимание, редактирование списка запрещено Вашим уровнем доступа"));
        for (QToolButton* b : {list.ui->dxBarButtonAdd, list.ui->dxBarButtonDelete, list.ui->dxBarButtonDetails})
            QVERIFY(!b->isEnabled());
        // Reading again changes nothing, so Refresh stays available to users without the right.
        QVERIFY(list.ui->dxBarButtonRefresh->isEnabled());
        QVERIFY(list.ADOQueryKPI->readOnly());
        QVERIFY(!list.cxGrid1DBTableView1->editing());
        for (QAction* a : list.PopupMenu1->actions())
            QVERIFY(!a->isEnabled());
        // a card that opens anyway is noted and closed
        bool opened = false;
        // If a card did open, its modal loop would hold the test. The timer closes it from inside
        // that loop and remembers that it appeared.
        QTimer guard;
        guard.setInterval(10);
        connect(&guard, &QTimer::timeout, this, [&opened] {
            if (auto* card = qobject_cast<Tfrm_KPISettingsCard*>(QApplication::activeModalWidget())) {
                opened = true;
                card->reject();
            }
        });
        guard.start();
        QTableView* table = list.cxGrid1DBTableView1->tableWidget();
        // The first row holds the only profile. The double click needs a real cell, since an empty
        // part of the grid would open nothing in any case.
        const QModelIndex cell = table->model()->index(0, 1);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
        // The handlers are called directly, past the disabled buttons, so they have to check the
        // right themselves.
        list.dxBarButtonDetailsClick();
        list.dxBarButtonAddClick();
        // Gives the 10 ms timer several turns, in case a card opens with a delay.
        QTest::qWait(100);
        QVERIFY(!opened);
        grabTo(&list, "kpi_list_readonly.png");
        list.reject();
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET KPI_EDIT = false WHERE ID_GROUP = 7");
        // Uses the program's own connection, the one of the logged-in user. exec() would run as
        // the owner and prove nothing about the right.
        ado::Query write(DataModule1->ADOConnection1);
        write.setSql(QStringLiteral("UPDATE LIST_SPR_KPI SET NAME = 'x' WHERE ID_KPI = 1"));
        QVERIFY_THROWS_EXCEPTION(std::exception, write.execSql());
        // init() restores just the rights held in memory, so the right stored in the database has
        // to be put back here.
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET KPI_EDIT = true WHERE ID_GROUP = 7");
        QCOMPARE(stored("SELECT NAME FROM LIST_SPR_KPI WHERE ID_KPI = 1").toString(), QStringLiteral("Продажи"));
    }

    // a name typed in the list: the stamp on the post; closing with a failed post says
    // so and closes all the same
    void listStampAndClose()
    {
        // A day other than the usual 15 March, so the stamp can only come from this save.
        kpi::Today = [] { return QDate(2024, 3, 14); };
        Tfrm_KPISettingsList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.ADOQueryKPI->edit();
        list.ADOQueryKPI->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("Продажи 2"));
        QVERIFY(list.ui->dxBarButtonSave->isEnabled());
        // The Save button posts the pending edit, and the post adds user and date. The query below
        // reads them from the database.
        list.ui->dxBarButtonSave->click();
        QVERIFY(!list.ui->dxBarButtonSave->isEnabled());
        QCOMPARE(stored("SELECT NAME || ' ' || MANAGER_UPDATE_ID || ' ' || DATE_UPDATE FROM LIST_SPR_KPI WHERE ID_KPI = 1")
                     .toString(),
                 QStringLiteral("Продажи 2 10 2024-03-14"));
        // A second edit is left open with a blank name, so the save asked for on closing has to
        // fail.
        list.ADOQueryKPI->edit();
        list.ADOQueryKPI->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("  "));
        script.answers = {true};
        list.reject();
        // The whole sequence is compared, spaces included: first the question, then the reason why
        // the save failed.
        QCOMPARE(script.texts(),
                 QStringList({QStringLiteral(" Есть несохраненные данные. Сохранить? "),
                              QStringLiteral("Ошибка  сохранения: Поле [Наименование] не может быть пустым.")}));
        QVERIFY(!list.isVisible());
        // The failed save left the name from the first, successful one.
        QCOMPARE(stored("SELECT NAME FROM LIST_SPR_KPI WHERE ID_KPI = 1").toString(), QStringLiteral("Продажи 2"));
        // The stamps go back to NULL together with the name, as the fixture had them.
        exec("UPDATE LIST_SPR_KPI SET NAME = 'Продажи', MANAGER_UPDATE_ID = NULL, DATE_UPDATE = NULL WHERE ID_KPI = 1");
    }

    // deleting a profile takes its targets and money terms and clears its users' profile
    void deleteProfile()
    {
        exec("INSERT INTO LIST_SPR_KPI (ID_KPI, NAME) OVERRIDING SYSTEM VALUE VALUES (5, 'Удаляемый')");
        exec("INSERT INTO LIST_KPI_SETTINGS (ID_KPI, ID_MODULE, ID_TYPE, VALUE) VALUES (5, 1, 1, 3), (5, 2, 1, 4)");
        exec("INSERT INTO LIST_KPI_SETTINGS_OVERALL (ID_KPI, MONEY_SALARY) VALUES (5, 100)");
        // User 11 is given the profile that is about to be deleted, so there is a reference for
        // the deletion to clear.
        exec("UPDATE MANAGERS SET ID_KPI = 5 WHERE ID_MANAGER = 11");
        Tfrm_KPISettingsList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The delete button works on the current record, so the cursor must stand on profile 5 and
        // not on the one the other tests need.
        QVERIFY(list.ADOQueryKPI->locate(QStringLiteral("ID_KPI"), 5));
        // The first click is answered with "no" and must leave both profiles. The second is
        // answered with "yes".
        script.answers = {false, true};
        list.ui->dxBarButtonDelete->click();
        QCOMPARE(list.ADOQueryKPI->recordCount(), 2);
        list.ui->dxBarButtonDelete->click();
        QCOMPARE(script.texts(), QStringList(2, QStringLiteral("Вы действительно хотите удалить настройку KPI?")));
        QCOMPARE(list.ADOQueryKPI->recordCount(), 1);
        QCOMPARE(stored("SELECT count(*) FROM LIST_KPI_SETTINGS WHERE ID_KPI = 5").toInt(), 0);
        QCOMPARE(stored("SELECT count(*) FROM LIST_KPI_SETTINGS_OVERALL WHERE ID_KPI = 5").toInt(), 0);
        // The user stays and merely loses the profile. User 10, who has profile 1, must not be
        // affected.
        QVERIFY(stored("SELECT ID_KPI FROM MANAGERS WHERE ID_MANAGER = 11").isNull());
        QCOMPARE(stored("SELECT ID_KPI FROM MANAGERS WHERE ID_MANAGER = 10").toInt(), 1);
        list.reject();
    }

    // --- the sheet ---

    // March 2024 to Friday the 15th: each sheet against the hand-computed figures
    void sheetOfMarch()
    {
        Tfrm_KPIReport sheet;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.WorkingDaysInMonth, 21);
        QCOMPARE(sheet.WorkingDaysToDate, 11);
        QCOMPARE(sheet.ChosenUserId(), 10);
        QVERIFY(sheet.ChosenUserHasProfile());
        QVERIFY(sheet.ui->PanelNoKpi->isHidden());
        QVERIFY(sheet.ui->cxLookupComboBoxManager->isEnabled());
        QVERIFY(sheet.ui->cxButtonSetup->isEnabled());
        // the enabled users only, by name
        QStringList users;
        // Of the four users the one with ENABLED false and the one with NULL are missing.
        // usersAndRights() relies on this order when it picks index 1.
        for (int i = 0; i < sheet.ui->cxLookupComboBoxManager->count(); ++i)
            users << sheet.ui->cxLookupComboBoxManager->itemText(i);
        QCOMPARE(users, QStringList({QStringLiteral("Андреев"), QStringLiteral("Борисов")}));
        // counterparties: every target type listed, Поставщик with nothing counted in P
        ado::Query* c = sheet.ADOQueryKPICompany;
        QVERIFY(c->active());
        // A tab is read when it is first shown, so opening the sheet loads the counterparties
        // alone.
        QVERIFY(!sheet.ADOQueryKPITask->active() && !sheet.ADOQueryKPIMoney->active());
        QCOMPARE(c->recordCount(), 3);
        // Type, today, month, then both percentages. For Клиент the day plan is 42 / 21 = 2, so 3
        // makes 150 %, and 10 of 42 makes 23.8095 %. The month runs to its last day, so the row of
        // 31 March counts although today is the 15th. Партнёр has 2 but a target of 0, which gives
        // 0 %.
        const std::tuple<int, const char*, const char*, const char*, const char*> rows[] = {
            {1, "3", "10", "150.0000", "23.8095"}, {2, "2", "2", "0.0000", "0.0000"}, {3, "0", "0", "0.0000", "0.0000"}};
        for (const auto& [type, day, month, dayPercent, monthPercent] : rows) {
            QCOMPARE(sheetValue(c, type, "DAY_QNT"), kpi::Fixed(QVariant(QLatin1String(day))));
            QCOMPARE(sheetValue(c, type, "MONTH_QNT"), kpi::Fixed(QVariant(QLatin1String(month))));
            QCOMPARE(sheetValue(c, type, "DAY_PERCENT").toString(), QLatin1String(dayPercent));
            QCOMPARE(sheetValue(c, type, "MONTH_PERCENT").toString(), QLatin1String(monthPercent));
        }
        grid::BandedTableView* v = sheet.cxGridCompanyDBBandedTableView1;
        QCOMPARE(v->bandCount(), 3);
        QCOMPARE(v->bandCaption(0) + v->bandCaption(1) + v->bandCaption(2), QStringLiteral("ОбщееСегодняМесяц"));
        // The grid is asked for the row of the sheet's current record, which is Клиент.
        QCOMPARE(v->displayText(c->recNo(), v->columnByFieldName(QStringLiteral("DISCRIPTION"))), QStringLiteral("Клиент"));
        // The grid rounds to two places, while the field itself keeps 23.8095.
        QCOMPARE(v->displayText(c->recNo(), v->columnByFieldName(QStringLiteral("MONTH_PERCENT"))), QStringLiteral("23,81"));
        QCOMPARE(v->displayText(c->recNo(), v->columnByFieldName(QStringLiteral("DAY_QNT"))), QStringLiteral("3,00"));
        // P 62, D 5, M 12: month 19.3548 %, day plan 2.9523, day 169.3594 %
        QCOMPARE(sheet.CompanyTotals.Plan.toString(), QStringLiteral("62.0000"));
        QCOMPARE(sheet.CompanyTotals.MonthPercent.toString(), QStringLiteral("19.3548"));
        QCOMPARE(sheet.CompanyTotals.DayPlan.toString(), QStringLiteral("2.9523"));
        // The totals are worked out anew from the sums and not averaged over the rows: 5 × 100 /
        // 2.9523, using the day plan that was already cut.
        QCOMPARE(sheet.CompanyTotals.DayPercent.toString(), QStringLiteral("169.3594"));
        QCOMPARE(sheet.ui->cxProgressBarCompanyDay->text(), QStringLiteral("169,36%"));
        // 169.3594 × 100 is cut to 16935, while the text above rounds the same percentage to
        // 169,36.
        QCOMPARE(sheet.ui->cxProgressBarCompanyDay->maximum(), 16935);
        QCOMPARE(sheet.ui->cxProgressBarCompanyMonth->text(), QStringLiteral("19,35%"));
        QCOMPARE(sheet.ui->cxProgressBarCompanyMonth->maximum(), 10000);
        grabTo(&sheet, "kpi_sheet_companies.png");
        // tasks: done tasks only: plan 42, today 3, month 10
        sheet.ui->cxPageControl1->setCurrentIndex(1);
        ado::Query* t = sheet.ADOQueryKPITask;
        QVERIFY(t->active());
        QCOMPARE(t->recordCount(), 1);
        // The task of today that is still open has the same type and user. If it were counted,
        // this would be 4.
        QCOMPARE(sheetValue(t, 1, "DAY_QNT").toString(), QStringLiteral("3.0000"));
        QCOMPARE(sheetValue(t, 1, "MONTH_QNT").toString(), QStringLiteral("10.0000"));
        QCOMPARE(sheet.TaskTotals.DayPlan.toString(), QStringLiteral("2.0000"));
        QCOMPARE(sheet.ui->cxProgressBarTaskDay->text(), QStringLiteral("150%"));
        QCOMPARE(sheet.ui->cxProgressBarTaskDay->maximum(), 15000);
        QCOMPARE(sheet.ui->cxProgressBarTaskMonth->text(), QStringLiteral("23,81%"));
        // Below 100 % the maximum does not shrink to the value, so the bar shows how much is
        // missing.
        QCOMPARE(sheet.ui->cxProgressBarTaskMonth->maximum(), 10000);
        grabTo(&sheet, "kpi_sheet_tasks.png");
        // money: paid income only
        sheet.ui->cxPageControl1->setCurrentIndex(2);
        ado::Query* m = sheet.ADOQueryKPIMoney;
        QVERIFY(m->active());
        // The money sheet is read from its current record, and Fixed() brings each value to the
        // four places used in the expected texts.
        auto money = [m](const char* f) { return kpi::Fixed(m->fieldByName(QLatin1String(f)).value()).toString(); };
        QCOMPARE(money("DAY_SUM"), QStringLiteral("1000.0100"));
        // 1,000.01 + 122,456.77. Today's payment is part of the month as well.
        QCOMPARE(money("MONTH_SUM"), QStringLiteral("123456.7800"));
        QCOMPARE(money("MONTH_PERCENT"), QStringLiteral("24.6913"));
        // 1000.01 × 100 / 23809.5238 = 4.20004, cut to 4.2000.
        QCOMPARE(money("DAY_PERCENT"), QStringLiteral("4.2000"));
        QCOMPARE(money("MONTH_COMMISION"), QStringLiteral("9259.2585"));
        QCOMPARE(money("DAY_COMMISION"), QStringLiteral("75.0007"));
        ado::Query* o = sheet.ADOQuerySettingsOverall;
        QCOMPARE(kpi::Fixed(o->fieldByName(QStringLiteral("DAY_SALARY")).value()).toString(), QStringLiteral("2380.9523"));
        // The cut daily salary times the 11 working days so far, the same figures as in the rows
        // of arithmetic_data().
        QCOMPARE(kpi::Fixed(o->fieldByName(QStringLiteral("MONTH_SALARY")).value()).toString(),
                 QStringLiteral("26190.4753"));
        QCOMPARE(sheet.ui->cxDBLabelMONTH_SUM->text(), QStringLiteral("123\u00a0456,78"));
        // The labels show two places: 26190.4753 is rounded up to 26 190,48, and 75.0007 below
        // becomes 75,00.
        QCOMPARE(sheet.ui->cxDBLabelMONTH_SALARY->text(), QStringLiteral("26\u00a0190,48"));
        QCOMPARE(sheet.ui->cxDBLabelDAY_COMMISION->text(), QStringLiteral("75,00"));
        QCOMPARE(sheet.ui->cxProgressBarMoneyMonth->text(), QStringLiteral("24,69%"));
        // A bar drops the trailing zero of 4,20, while the labels always keep two places.
        QCOMPARE(sheet.ui->cxProgressBarMoneyDay->text(), QStringLiteral("4,2%"));
        grabTo(&sheet, "kpi_sheet_money.png");
        // a tab keeps its rows until the next reload; a reload fetches the shown tab only
        exec("INSERT INTO COMPANY (COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY, DATA_INPUT) VALUES "
             "('новый', 10, 1, '2024-03-15 15:00')");
        sheet.ui->cxPageControl1->setCurrentIndex(0);
        // Going back to the tab does not read it again: the new counterparty is in the database,
        // but the count is still 3.
        QCOMPARE(sheetValue(c, 1, "DAY_QNT").toString(), QStringLiteral("3.0000"));
        sheet.ui->cxButtonRefresh->click();
        QCOMPARE(sheetValue(c, 1, "DAY_QNT").toString(), QStringLiteral("4.0000"));
        // The refresh closes the tabs that are not shown, so they are read afresh the next time
        // they are opened and do not mix old and new figures.
        QVERIFY(!sheet.ADOQueryKPIMoney->active());
        // Taken out again, since the other sheet tests expect the original rows.
        exec("DELETE FROM COMPANY WHERE COMPANY_NAME = 'новый'");
        QVERIFY(script.texts().isEmpty());
    }

    // a user without a profile, or without money terms; the box without KPI_VIEW
    void usersAndRights()
    {
        DataModule1->GeneralRights.KpiView = false;
        DataModule1->GeneralRights.UseAdminUsersList = false;
        {
            // The block destroys this sheet before the rights come back, so the second sheet is
            // built with them from the start.
            Tfrm_KPIReport sheet;
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            QVERIFY(!sheet.ui->cxLookupComboBoxManager->isEnabled());
            QVERIFY(!sheet.ui->cxButtonSetup->isEnabled());
            QCOMPARE(sheet.ChosenUserId(), 10);
            // Without the rights the user can neither choose someone else nor open the settings,
            // but still sees the sheet of their own activity.
            QVERIFY(sheet.ADOQueryKPICompany->active());
        }
        DataModule1->GeneralRights = rights;
        exec("DELETE FROM LIST_KPI_SETTINGS_OVERALL WHERE ID_KPI = 1");
        Tfrm_KPIReport sheet;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // no money terms: commission, percentages and salary 0
        sheet.ui->cxPageControl1->setCurrentIndex(2);
        // The income itself is still there. With no terms to measure it against, each derived
        // figure must read as 0.
        for (const char* f : {"DAY_COMMISION", "MONTH_COMMISION", "DAY_PERCENT", "MONTH_PERCENT"})
            QCOMPARE(kpi::Fixed(sheet.ADOQueryKPIMoney->fieldByName(QLatin1String(f)).value()).toString(),
                     QStringLiteral("0.0000"));
        QCOMPARE(sheet.ui->cxDBLabelMONTH_SALARY->text(), QStringLiteral("0,00"));
        // The same figures as in initTestCase(). The rest of this test and salaryOnWeekendStart()
        // depend on them.
        exec("INSERT INTO LIST_KPI_SETTINGS_OVERALL (ID_KPI, MONEY_OVERALL, MONEY_SALARY, MONEY_PERSENTAGE_OVERALL) "
             "VALUES (1, 500000.00, 50000.00, 7.5)");
        // a user without a profile: the banner, nothing loaded
        sheet.ui->cxLookupComboBoxManager->setCurrentIndex(1);
        // Index 1 is Борисов, id 11, who has payments of his own but no profile.
        QCOMPARE(sheet.ChosenUserId(), 11);
        QVERIFY(!sheet.ChosenUserHasProfile());
        QVERIFY(sheet.ui->PanelNoKpi->isVisible());
        QCOMPARE(sheet.ui->LabelNoKpi->text(), QStringLiteral("[У пользователя не заданы настройки KPI] "));
        // The money tab is the one shown, and its earlier rows must be gone. Otherwise the figures
        // of user 10 would stand under another name.
        QVERIFY(!sheet.ADOQueryKPIMoney->active());
        grabTo(&sheet, "kpi_sheet_no_profile.png");
        // "Настроить": the user card of the chosen user, then users and sheet read again
        bool cardShown = false;
        // Stands in for the user card and must be set before the click. While the card is "open"
        // it gives user 11 a profile in the database, as someone working in the card would.
        testwin::watch(QStringLiteral("Tfrm_UserDiscript"), [&](QDialog* card) {
            cardShown = true;
            // The card has to be opened for the user chosen in the box, not for the one who is
            // logged in.
            QCOMPARE(card->property("ManagerId").toInt(), 11);
            exec("UPDATE MANAGERS SET ID_KPI = 1 WHERE ID_MANAGER = 11");
        });
        sheet.ui->cxButtonSetup->click();
        QVERIFY(cardShown);
        // The users are read again after the card closes, and the choice has to survive it and not
        // fall back to the first entry.
        QCOMPARE(sheet.ChosenUserId(), 11);
        QVERIFY(sheet.ChosenUserHasProfile());
        QVERIFY(sheet.ui->PanelNoKpi->isHidden());
        QVERIFY(sheet.ADOQueryKPIMoney->active());
        // 300 is the payment of user 11 that the sheet of user 10 leaves out, so the figures now
        // follow the chosen user.
        QCOMPARE(kpi::Fixed(sheet.ADOQueryKPIMoney->fieldByName(QStringLiteral("DAY_SUM")).value()).toString(),
                 QStringLiteral("300.0000"));
        // Without this, user 11 would keep the profile in the tests that follow.
        exec("UPDATE MANAGERS SET ID_KPI = NULL WHERE ID_MANAGER = 11");
    }

    // a month that began on a weekend: nothing earned to Saturday 1 June
    void salaryOnWeekendStart()
    {
        kpi::Today = [] { return QDate(2024, 6, 1); };
        Tfrm_KPIReport sheet;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.WorkingDaysInMonth, 20);
        QCOMPARE(sheet.WorkingDaysToDate, 0);
        sheet.ui->cxPageControl1->setCurrentIndex(2);
        ado::Query* o = sheet.ADOQuerySettingsOverall;
        // 50000 / 20 working days = 2500 a day. Times 0 days passed, the month's salary is 0.
        QCOMPARE(kpi::Fixed(o->fieldByName(QStringLiteral("DAY_SALARY")).value()).toString(), QStringLiteral("2500.0000"));
        QCOMPARE(kpi::Fixed(o->fieldByName(QStringLiteral("MONTH_SALARY")).value()).toString(), QStringLiteral("0.0000"));
        // No payment of the fixture falls in June, so the month's income has to be 0 and not
        // missing.
        QCOMPARE(kpi::Fixed(sheet.ADOQueryKPIMoney->fieldByName(QStringLiteral("MONTH_SUM")).value()).toString(),
                 QStringLiteral("0.0000"));
        sheet.ui->cxPageControl1->setCurrentIndex(0);
        QCOMPARE(sheet.ADOQueryKPICompany->recordCount(), 3);   // the targets, nothing counted
        // The sum of the targets is still 62, so this is a true 0 of 62 and not the result of a
        // plan of 0.
        QCOMPARE(sheet.CompanyTotals.MonthPercent.toString(), QStringLiteral("0.0000"));
    }
};

// Generates main() with a QApplication for the windows. The .moc include that follows is required
// for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TestKpi)
#include "tst_kpi.moc"
