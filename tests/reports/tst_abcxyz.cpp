// ABC and XYZ classification and the inventory sheet over a real database: the server
// functions against hand-computed fixtures (shares, cumulative shares, classes, ties,
// excluded counterparties, each basis, monthly demand), two connections calculating at
// once, the client's class percentages and month headings, and both windows opened
// from the main window's own commands (calculation stopped, "Обновить", exports by the
// right to save, the inventory's filter, warehouses, unit text and stored size).
#include "AbcRules.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProgramHooks.h"
#include "ReportCalculation.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_ReportABC.h"
#include "Tfrm_ReportInventory.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_ReportABC.h"
#include "ui_Tfrm_ReportInventory.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The account is created with this password and the login repeats it, so both calls must read the
// same constant.
const QString Password = QStringLiteral("Secret-77");

// Saves a picture of a window only when TAVRIN_GRAB_DIR names a folder. Without the variable the
// call does nothing, and the result of save() is not checked, so pictures never decide a test.
void grabTo(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(QLatin1String(name)));
}

// Goes through Decimal so that whatever numeric type the driver delivers ends as the same
// two-place text, for example 500 as 500.00, and expected rows can be plain strings.
QString fixed(const QVariant& v) { return ado::Decimal::fromVariant(v).toString(2); }

// the rows of a calculation: "name|SUMMA|PART|GROWTH|class", numbers at two places
QStringList abcRows(ado::Connection* c, const QString& sql)
{
    // Fields are read by position, and column 0 is skipped, so the column order of the server
    // functions matters here. The rows keep the order the server gave them, which lets callers
    // check the ranking along with the figures.
    ado::Query q(c);
    q.setSql(sql);
    q.open();
    QStringList rows;
    for (int r = 0; r < q.recordCount(); ++r)
        rows << QStringList{q.value(r, 1).toString(), fixed(q.value(r, 2)), fixed(q.value(r, 3)), fixed(q.value(r, 4)),
                            q.value(r, 5).toString()}
                    .join(QLatin1Char('|'));
    return rows;
}

} // namespace

// The tests share one database, one logged-in main window and one direct connection, all made in
// initTestCase(). Qt Test runs the slots in the order they are declared, and the later ones rely
// on that: abcWindow() deletes the goods and sales xyzClasses() added, and inventoryWindow() then
// expects four goods in the sheet.
class TestAbcXyz : public QObject {
    Q_OBJECT

    TMessageScript script;
    // Settings of the database made for this run. The owner's statements, the login and the
    // additional connections all start from them.
    ado::ConnectionSettings db;
    Tfrm_MainWindow* mw = nullptr;
    // The rights as they stood after the login. Tests change the copy in DataModule1, and init()
    // restores it from here.
    TGeneralRights rights;
    // A connection for calling the server functions directly, without going through a window. The
    // tests that use it need no window open.
    std::unique_ptr<ado::Connection> program;

    // Fixture rows are written as the owner, so preparing data does not depend on the rights given
    // to the logged-in user.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }

    // the window once shown and idle (the calculation of its show finished)
    void whileOpen(const QString& name, const std::function<void()>& command, const std::function<void(QWidget*)>& action)
    {
        // The helper sets `done` and the action sets `reached`. They are checked separately, so a
        // run that ends without the action having been called fails too.
        bool done = false;
        bool reached = false;
        // The watcher must be set before command() runs, because a modal window keeps command()
        // from returning until it is closed.
        testenv::whenModalShows([name](QWidget* w) {
                                    auto* abc = qobject_cast<Tfrm_ReportABC*>(w);
                                    // For a window of another class the cast gives null and the
                                    // name alone decides. For the ABC window the action also waits
                                    // until Calculating is off, otherwise it would read a result
                                    // that is still being built.
                                    return w->objectName() == name && !(abc && abc->Calculating);
                                },
                                [&](QWidget* w) {
                                    reached = true;
                                    action(w);
                                },
                                done);
        command();
        // QTRY_VERIFY keeps the event loop turning while it waits, so a `done` that is set
        // slightly after command() returns is still seen.
        QTRY_VERIFY(done);
        QVERIFY(reached);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests open and close windows one after another. With Qt's default, closing the last
        // visible one could end the event loop in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        // Month names and number texts are compared in Russian, so the default locale is set
        // before a window is built.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // The report rights are stored before the login below, because the login result is what
        // the check of ReportSave looks at.
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET REPORT_ALL = 'True', REPORT_SAVE = 'True' WHERE ID_GROUP = 7");
        // counterparties and their paid income in 2023: 500, 300, 100, 60, 40; not
        // counted: an expense, an unpaid income, the bin, 2022
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'Альфа'), (2, 'Бета'), (3, 'Гамма'), "
             "(4, 'Дельта'), (5, 'Эпсилон'), (6, 'Жёлудь'), (7, 'Яблоко'), (8, 'Апельсин')");
        // Альфа's 500 is split into two payments and Эпсилон's 40 falls on the last second of the
        // year, so grouping and the upper bound are both tested. TRASH counts as "kept" when NULL
        // and when 0. The counted sums of 2023 make 1000, so a share is the sum divided by 10: 300
        // gives 30 %.
        exec("INSERT INTO LIST_MANYS (ID_COMPANY, ID_NAPR, ID_SUB_PRIZNAK_MANY, DATE_MANY, SUM_RUB, TRASH) VALUES "
             "(1, 1, 1, '2023-02-01 10:00', 200, NULL), (1, 1, 1, '2023-05-01 10:00', 300, 0), "
             "(2, 1, 1, '2023-03-01 10:00', 300, NULL), (3, 1, 1, '2023-03-01 10:00', 100, NULL), "
             "(4, 1, 1, '2023-04-01 10:00', 60, NULL), (5, 1, 1, '2023-12-31 23:59:59', 40, NULL), "
             "(6, 2, 1, '2023-03-01 10:00', 1000, NULL), (6, 1, 2, '2023-03-01 10:00', 1000, NULL), "
             "(6, 1, 1, '2023-03-01 10:00', 1000, 1), (6, 1, 1, '2022-12-31 10:00', 1000, NULL), "
             // equal sums in 2021, ordered by name
             "(7, 1, 1, '2021-06-01 10:00', 100, NULL), (8, 1, 1, '2021-06-01 10:00', 100, NULL)");
        // goods and sales: outgoing documents in a final state; not counted: a draft,
        // the bin, an incoming document
        exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
             "(91, 'Приход', 1), (92, 'Расход', 2) ON CONFLICT DO NOTHING");
        // The stock documents below refer to these ids: 91 is a draft and 92 is final. A row that
        // already has the id is left as it is.
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES "
             "(91, 'Черновик', 0), (92, 'Проведён', 1) ON CONFLICT DO NOTHING");
        // Two warehouses, so the inventory window's box has three entries once "ВСЕ" is added.
        exec("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной'), (2, 'Дальний')");
        // The unit may already exist under this id, so the conflict branch forces the short text
        // "шт" that the inventory rows expect.
        exec("INSERT INTO LIST_UNITCODES (UNITID, UNITParnt, UNITType, UNITDecl, UNITSmbNat) VALUES "
             "(9001, -1, 2, 'Штука', 'шт') ON CONFLICT (UNITID) DO UPDATE SET UNITSmbNat = 'шт'");
        // The goods cover the cases of the unit text. Болт has both a unit code and its own text,
        // and the code's "шт" wins over "штук". Гайка and Шайба have just their own text, and Винт
        // has neither and shows an empty unit. The prices turn quantities into values, for example
        // 22 Болт at 2.50 make 55.00.
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, CODE, UNITID, ED_IZM_TOVAR, SS_PRICE_TOVAR) VALUES "
             "(1, 'Болт', 'B-1', 9001, 'штук', 2.50), (2, 'Гайка', 'G-2', NULL, 'упак', 1.00), "
             "(3, 'Шайба', 'S-3', NULL, 'кг', 4.00), (4, 'Винт', 'V-4', NULL, NULL, 3.00)");
        // stock documents: (id, type, state, stock, company, date, trash)
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, ID_STOCK, ID_COMPANY, "
             "DATE_DOC, TRASH) VALUES "
             "(1, 92, 92, 1, 1, '2023-03-10 10:00', NULL), (2, 92, 92, 1, 2, '2023-03-11 10:00', 0), "
             "(3, 92, 91, 1, 3, '2023-03-12 10:00', NULL), (4, 92, 92, 1, 3, '2023-03-12 10:00', 1), "
             "(5, 91, 92, 1, 3, '2023-03-12 10:00', NULL), (6, 91, 92, 2, NULL, '2023-03-01 10:00', NULL)");
        // sales: Альфа 3 Болт at 40 and 1 Гайка at 80 (200), Бета 2 Болт at 50 (100)
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT, PRICE1_DISCOUNT) VALUES "
             "(1, 1, 3, 40), (1, 2, 1, 80), (2, 1, 2, 50), (3, 1, 100, 1), (4, 1, 100, 1), (5, 1, 20, 1), "
             "(6, 1, 7, 1)");
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        // Copied after the login, once the rights of the group are loaded. Copying earlier would
        // make init() restore rights without ReportSave.
        rights = DataModule1->GeneralRights;
        QVERIFY(rights.ReportSave);
        InstallProgramHooks();
        program = testdb::openConnection(db);
    }

    // Undoes initTestCase() roughly backwards: the direct connection goes first, then the windows,
    // and the data module they work with goes after them.
    void cleanupTestCase()
    {
        program.reset();
        testwin::reset();
        testmain::deleteWindows(mw);
        // The script is a member of this object, so it is taken out of the message boxes before
        // the object itself is destroyed.
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
        QLocale::setDefault(QLocale::c());
    }

    // Runs before each test function and before each row of a data-driven one, so messages and
    // changed rights do not carry over.
    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->GeneralRights = rights;
    }

    // The hooks are installed again after reset(), so that a test which replaced the handling of a
    // window does not affect the next one.
    void cleanup()
    {
        testwin::reset();
        InstallProgramHooks();
    }

    // --- the server's classification ---

    void abcClasses_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("rows");
        // The two period arguments in one text. The end is the last second of the year, which
        // Эпсилон's payment of 23:59:59 needs in order to count.
        const QString year23 = QStringLiteral("'2023-01-01', '2023-12-31 23:59:59'");
        // A class follows from the cumulative share before the row, not after it. Бета starts at
        // 50, below 70, and stays A although it ends at 80. Гамма starts at 80, below 70 + 20, and
        // is B. Дельта starts at 90, which is no longer below 90, and is C.
        QTest::newRow("paid income at 70/20")
            << "CALCULATE_ABC_CLASS('{}', " + year23 + ", 70, 20)"
            << QStringList{"Альфа|500.00|50.00|50.00|A", "Бета|300.00|30.00|80.00|A", "Гамма|100.00|10.00|90.00|B",
                           "Дельта|60.00|6.00|96.00|C", "Эпсилон|40.00|4.00|100.00|C"};
        // Shares are taken of what remains after the exclusion: 300 of 500 is 60 %. Гамма now
        // starts at 60 and moves up to A, and Дельта starts at 80 and becomes B.
        QTest::newRow("Альфа left out")
            << "CALCULATE_ABC_CLASS('{1}', " + year23 + ", 70, 20)"
            << QStringList{"Бета|300.00|60.00|60.00|A", "Гамма|100.00|20.00|80.00|A", "Дельта|60.00|12.00|92.00|B",
                           "Эпсилон|40.00|8.00|100.00|C"};
        // Leaving out 2, 3 and 4 gives a total of 540, so 500 is 92.59 % and 40 is 7.41 %. Эпсилон
        // starts at 92.59, still below 100, and therefore stays A.
        QTest::newRow("A = 100: every row A")
            << "CALCULATE_ABC_CLASS('{2,3,4}', " + year23 + ", 100, 0)"
            << QStringList{"Альфа|500.00|92.59|92.59|A", "Эпсилон|40.00|7.41|100.00|A"};
        // Яблоко has the lower id, so the expected order shows that the name breaks the tie. It
        // also starts at exactly 50, the limit of A, and is B: the comparison with the limit is
        // strict.
        QTest::newRow("equal sums by name")
            << QStringLiteral("CALCULATE_ABC_CLASS('{}', '2021-01-01', '2021-12-31', 50, 30)")
            << QStringList{"Апельсин|100.00|50.00|50.00|A", "Яблоко|100.00|50.00|100.00|B"};
        // An empty period has a total of zero and must give no rows, not a division error.
        QTest::newRow("nothing in the period") << QStringLiteral("CALCULATE_ABC_CLASS('{}', '2030-01-01', '2030-12-31', 70, 20)")
                                               << QStringList{};
        // Альфа bought 3 × 40 + 1 × 80 = 200 and Бета 2 × 50 = 100. Бета starts at 66.67, just
        // below 70, so both are A.
        QTest::newRow("goods sold to counterparties")
            << "CALCULATE_ABC_CLASS_SALE('{}', " + year23 + ", 70, 20)"
            << QStringList{"Альфа|200.00|66.67|66.67|A", "Бета|100.00|33.33|100.00|A"};
        // Болт sold 3 + 2 = 5 of 6 pieces, 83.33 %. Гайка starts there, between 70 and 90, and is
        // B.
        QTest::newRow("goods by quantity")
            << "CALCULATE_ABC_CLASS_PRODUCT_COUNT(" + year23 + ", 70, 20)"
            << QStringList{"Болт|5.00|83.33|83.33|A", "Гайка|1.00|16.67|100.00|B"};
        // The same sales by money: Болт 3 × 40 + 2 × 50 = 220 of 300, so its share falls from
        // 83.33 % to 73.33 %, while the classes stay the same.
        QTest::newRow("goods by amount")
            << "CALCULATE_ABC_CLASS_PRODUCT_SUM(" + year23 + ", 70, 20)"
            << QStringList{"Болт|220.00|73.33|73.33|A", "Гайка|80.00|26.67|100.00|B"};
    }
    void abcClasses()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, rows);
        // Whole lists are compared, so a wrong order or an extra row fails as well as a wrong
        // figure.
        QCOMPARE(abcRows(program.get(), "SELECT * FROM dbo." + call), rows);
    }

    // Six months from a November: the monthly quantities, their mean, population
    // deviation and its share of the mean; a good without sales is not listed.
    void xyzClasses()
    {
        // The ids lie above 10 so that abcWindow() can remove these goods by range. Нулевой does
        // get sales lines, but with quantity 0, and must still be missing from the result.
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT) VALUES (11, 'Ровный'), (12, 'Колеблющийся'), "
             "(13, 'Скачущий'), (14, 'Нулевой')");
        // All three series have a mean of 10 and differ only in spread: 0, 2 and 10, which is 0 %,
        // 20 % and 100 % of the mean. With the limits 15 and 35 they become X, Y and Z.
        const int ten[] = {10, 10, 10, 10, 10, 10}, wave[] = {8, 12, 8, 12, 8, 12}, jump[] = {0, 20, 0, 20, 0, 20};
        int doc = 100;
        for (int m = 0; m < 6; ++m) {
            // The documents are dated the 15th of each month from November 2024 to April 2025,
            // which takes the series across a year's end.
            const QDate day = QDate(2024, 11, 15).addMonths(m);
            exec(QStringLiteral("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, "
                                "ID_STOCK, DATE_DOC) VALUES (%1, 92, 92, 1, '%2')")
                     .arg(++doc).arg(day.toString(Qt::ISODate)));
            // `doc` was already raised by the statement above, so the lines belong to the document
            // just inserted.
            exec(QStringLiteral("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES "
                                "(%1, 11, %2), (%1, 12, %3), (%1, 13, %4), (%1, 14, 0)")
                     .arg(doc).arg(ten[m]).arg(wave[m]).arg(jump[m]));
        }
        ado::Query q(program.get());
        // The start is 20 November, later than the first document of the 15th. Its 8, 10 and 0
        // pieces are still expected in SUMMA1, so the start day selects its whole month.
        q.setSql(QStringLiteral("SELECT * FROM dbo.CALCULATE_ABC_CLASS_PRODUCT_XYZ('2024-11-20', 6, 15, 35)"));
        q.open();
        QStringList rows;
        for (int r = 0; r < q.recordCount(); ++r) {
            // fieldByName() reads the current record, so the cursor has to follow the loop.
            q.setRecNo(r);
            QStringList row{q.fieldByName(QStringLiteral("NAME")).asString()};
            for (const char* f : {"SUMMA1", "SUMMA2", "SUMMA6", "AVERAGE", "SQUARE_DEVIATION", "XYZ_PERCENT"})
                row << fixed(q.fieldByName(QLatin1String(f)).value());
            row << q.fieldByName(QStringLiteral("XYZ_CLASS")).asString();
            rows << row.join(QLatin1Char('|'));
        }
        // For 8 and 12 in turn, every difference from the mean is 2, so the population deviation
        // is exactly 2.00. Dividing by 5 instead of 6 would give 2.19.
        QCOMPARE(rows, (QStringList{"Колеблющийся|8.00|12.00|12.00|10.00|2.00|20.00|Y",
                                    "Ровный|10.00|10.00|10.00|10.00|0.00|0.00|X",
                                    "Скачущий|0.00|20.00|20.00|10.00|10.00|100.00|Z"}));
        // the window's headings of the same start
        QCOMPARE(reports::abc::MonthCaptions(11, QLocale(QLocale::Russian, QLocale::Russia)),
                 (QStringList{"ноябрь", "декабрь", "январь", "февраль", "март", "апрель"}));
    }

    // Each call computes its own rows: two connections with different limits, both in
    // the middle of a transaction, get their own classes.
    void twoConnectionsAtOnce()
    {
        auto other = testdb::openConnection(db);
        // Both transactions are opened before the first call and stay open through the second, so
        // anything a call kept until its commit could disturb the other one.
        ado::Transaction first(*program);
        ado::Transaction second(*other);
        const QString call = QStringLiteral("SELECT * FROM dbo.CALCULATE_ABC_CLASS('{}', '2023-01-01', '2023-12-31 23:59:59', %1)");
        const QStringList wide = abcRows(program.get(), call.arg("70, 20"));
        const QStringList narrow = abcRows(other.get(), call.arg("40, 40"));
        QCOMPARE(wide.first(), QStringLiteral("Альфа|500.00|50.00|50.00|A"));
        QCOMPARE(wide.at(1), QStringLiteral("Бета|300.00|30.00|80.00|A"));
        QCOMPARE(narrow.first(), QStringLiteral("Альфа|500.00|50.00|50.00|A"));
        // With 40 and 40 Бета starts at 50, past the limit of A, and is B. Гамма starts at 80,
        // which is no longer below 80, and is C. On the first connection the same Бета is A.
        QCOMPARE(narrow.at(1), QStringLiteral("Бета|300.00|30.00|80.00|B"));
        QCOMPARE(narrow.at(2), QStringLiteral("Гамма|100.00|10.00|90.00|C"));
    }

    // --- the client's rules ---

    void balance_data()
    {
        // The lists hold A, B and C in per cent. `aChanged` tells which of A and B the user moved
        // to `value`.
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<bool>("aChanged");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("after");
        // The moved value is kept. 90 + 20 exceeds 100, so B is cut to 10 and nothing is left for
        // C.
        QTest::newRow("A to 90") << QList<int>{70, 20, 10} << true << 90 << QList<int>{90, 10, 0};
        // When B is the one moved, A gives way: 70 + 40 exceeds 100, so A falls to 60.
        QTest::newRow("B to 40") << QList<int>{70, 20, 10} << false << 40 << QList<int>{60, 40, 0};
        // 50 + 20 fits into 100, so B stays and C takes the remaining 30.
        QTest::newRow("A to 50") << QList<int>{70, 20, 10} << true << 50 << QList<int>{50, 20, 30};
        QTest::newRow("A to 100") << QList<int>{70, 20, 10} << true << 100 << QList<int>{100, 0, 0};
        QTest::newRow("B above 100 - A") << QList<int>{70, 20, 10} << false << 100 << QList<int>{0, 100, 0};
    }
    void balance()
    {
        QFETCH(QList<int>, before);
        QFETCH(bool, aChanged);
        QFETCH(int, value);
        QFETCH(QList<int>, after);
        // Rebuilds the state at the moment of the change: the moved box already has its new value,
        // while the others, C included, still hold the old ones. Balance() corrects them in place.
        int a = aChanged ? value : before[0], b = aChanged ? before[1] : value, c = before[2];
        reports::abc::Balance(a, b, c, aChanged);
        QCOMPARE((QList<int>{a, b, c}), after);
    }

    // --- the window, from the analytics page's link ---

    void abcWindow()
    {
        // Removes what xyzClasses() added, the lines before the goods they refer to. Otherwise the
        // goods tab would list more than the two goods expected below.
        exec("DELETE FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC > 100");
        exec("DELETE FROM LIST_TOVAR WHERE ID_TOVAR > 10");
        // Must be off before the window opens, since the export commands are checked as soon as it
        // is shown.
        DataModule1->GeneralRights.ReportSave = false;
        whileOpen(QStringLiteral("Tfrm_ReportABC"), [this] { mw->cxLabel19Click(); }, [&](QWidget* w) {
            auto* abc = qobject_cast<Tfrm_ReportABC*>(w);
            // A failed check in this lambda leaves the lambda only. The failure is still recorded,
            // and whileOpen() goes on to its own checks.
            QVERIFY(abc);
            // shown: the counterparties for all time, from the first payment to today
            QCOMPARE(abc->ui->DateFromCompany->date(), QDate(2021, 6, 1));
            QCOMPARE(abc->ui->DateToCompany->date(), QDate::currentDate());
            QVERIFY2(script.said.empty(), qPrintable(script.texts().join(" / ")));
            // All eight counterparties appear: five through 2023, Жёлудь through its one counted
            // payment of 2022, and two through 2021.
            QCOMPARE(abc->ResultCompany->recordCount(), 8);
            QCOMPARE(abc->cxGrid1DBTableView1->footerText(abc->cxGrid1DBTableView1->columnByName(
                         QStringLiteral("cxGrid1DBTableView1PART_PERCENT"))),
                     QStringLiteral("100.00"));
            for (QAction* a : {abc->ui->ToolButton37, abc->ui->dxBarButtonExport2, abc->ui->dxBarButtonExport3})
                QVERIFY(!a->isEnabled());
            grabTo(abc, "ReportABC.png");

            // the class percentages as the user types them
            abc->ui->SpinACompany->setValue(90);
            QCOMPARE(abc->ui->SpinBCompany->value(), 10);
            QCOMPARE(abc->ui->SpinCCompany->value(), 0);
            // A is 90 at this point, so B = 40 pushes it down to 60.
            abc->ui->SpinBCompany->setValue(40);
            QCOMPARE(abc->ui->SpinACompany->value(), 60);
            QCOMPARE(abc->ui->SpinCCompany->value(), 0);

            // an empty "from" passes 1 January 1899; the excluded ids go as an array
            abc->ui->DateFromCompany->setDate(abc->ui->DateFromCompany->minimumDate());
            abc->ui->DateToCompany->setDate(QDate(2023, 12, 31));
            // Without Альфа, Жёлудь and Яблоко five remain: the other four of 2023 and Апельсин of
            // 2021. Эпсилон's payment at 23:59:59 is among them, so the end date covers its whole
            // day.
            for (const char* id : {"1", "6", "7"})
                abc->ui->ListExclude->addItem(QLatin1String(id));
            abc->CalculateCompany();
            QCOMPARE(abc->ResultCompany->recordCount(), 5);
            QCOMPARE(abc->ResultCompany->value(0, 1).toString(), QStringLiteral("Бета"));

            // "Обновить" shows this window's result again, not what the data says now
            exec("INSERT INTO LIST_MANYS (ID_COMPANY, ID_NAPR, ID_SUB_PRIZNAK_MANY, DATE_MANY, SUM_RUB) "
                 "VALUES (1, 1, 1, '2023-06-01', 5000)");
            // Puts the cursor on Гамма, away from the first row, to see that the refresh brings it
            // back to the same counterparty.
            abc->ResultCompany->locate(QStringLiteral("ID"), 3);
            abc->ui->dxBarButtonRefresh1->trigger();
            QCOMPARE(abc->ResultCompany->recordCount(), 5);
            QCOMPARE(abc->ResultCompany->fieldByName(QStringLiteral("ID")).asInteger(), 3);
            exec("DELETE FROM LIST_MANYS WHERE SUM_RUB = 5000");

            // a calculation stopped by the user changes nothing and says nothing
            auto blocker = testdb::openConnection(db);
            {
                // The lock lasts as long as this transaction, so the block ends before the checks
                // that follow.
                ado::Transaction hold(*blocker);
                // This mode shuts out plain reads as well, so the calculation has to wait and the
                // progress dialog stays up long enough to be stopped.
                testdb::exec(blocker.get(), QStringLiteral("LOCK TABLE dbo.LIST_MANYS IN ACCESS EXCLUSIVE MODE"));
                QTimer stopper;
                bool stopped = false;
                // The timer fires while CalculateCompany() is still waiting, and looks for the
                // visible progress dialog. `stopped` keeps later ticks from clicking a second
                // time.
                connect(&stopper, &QTimer::timeout, this, [&] {
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (auto* p = qobject_cast<QProgressDialog*>(top); p && p->isVisible() && !stopped) {
                            auto* button = p->findChild<QPushButton*>();
                            QVERIFY(button && button->text() == QStringLiteral("Отмена"));
                            stopped = true;
                            button->click();
                        }
                });
                stopper.start(50);
                // With nobody excluded, a calculation that ran to its end would give eight rows,
                // so the five found afterwards prove that the old result was kept.
                abc->ui->ListExclude->clear();
                abc->CalculateCompany();
                QVERIFY(stopped);
            }
            QCOMPARE(abc->ResultCompany->recordCount(), 5);
            QVERIFY(script.said.empty());

            // X above Y is refused; Y below X becomes X; Z follows Y
            abc->ui->SpinY->setValue(10);
            QCOMPARE(abc->ui->SpinY->value(), 15);
            QCOMPARE(abc->ui->SpinZ->value(), 15);
            abc->ui->SpinX->setValue(20);
            QCOMPARE(abc->ui->SpinX->value(), 15);
            QCOMPARE(script.texts(TMessageScript::Plain),
                     (QStringList{"Граница X-класса не должна превышать границу Y-класса.",
                                  "Граница X-класса не должна превышать границу Y-класса."}));
            abc->ui->SpinY->setValue(35);
            QCOMPARE(abc->ui->SpinZ->value(), 35);

            // the goods tab calculates its own all time; the XYZ tab starts this month
            abc->ui->cxPageControl1->setCurrentIndex(1);
            // The goods sold are Болт and Гайка. Шайба and Винт have no sales and are not listed.
            QCOMPARE(abc->ResultProduct->recordCount(), 2);
            abc->ui->cxPageControl1->setCurrentIndex(2);
            QCOMPARE(abc->ui->DateStartMonth->date(), QDate::currentDate());
            abc->ui->DateStartMonth->setDate(QDate(2024, 11, 3));
            abc->CalculateXYZ();
            // The third month counted from November is January, so the column headings follow the
            // chosen start month.
            QCOMPARE(abc->cxGrid3DBTableView1->columnByName(QStringLiteral("cxGrid3DBTableView1SUMMA3"))->caption(),
                     QStringLiteral("январь"));
            grabTo(abc, "ReportABC_XYZ.png");
        });
    }

    // --- the inventory sheet ---

    void inventoryQuery_data()
    {
        // An invalid QVariant goes to the server as NULL and asks for all warehouses together.
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("rows");   // name|unit|quantity|value
        // Болт: 7 in at Дальний (1 March), 20 in and 5 out at Основной; Гайка 1 out
        QTest::newRow("all warehouses") << QVariant() << "2023-12-31 23:59:59"
                                        << QStringList{"Болт|шт|22.00|55.00", "Винт||0.00|0.00", "Гайка|упак|-1.00|-1.00",
                                                       "Шайба|кг|0.00|0.00"};
        // Болт here is 20 − 3 − 2 = 15, worth 37.50. The draft and the binned document hold 100
        // pieces each and would show at once if they were counted.
        QTest::newRow("Основной") << QVariant(1) << "2023-12-31 23:59:59"
                                  << QStringList{"Болт|шт|15.00|37.50", "Винт||0.00|0.00", "Гайка|упак|-1.00|-1.00",
                                                 "Шайба|кг|0.00|0.00"};
        // The receipt of 7 is dated 10:00 that day, so an end-of-day bound includes it: 7 × 2.50 =
        // 17.50.
        QTest::newRow("Дальний on 1 March, end of day") << QVariant(2) << "2023-03-01 23:59:59"
                                                        << QStringList{"Болт|шт|7.00|17.50", "Винт||0.00|0.00",
                                                                       "Гайка|упак|0.00|0.00", "Шайба|кг|0.00|0.00"};
        // Goods without any movement are listed with zeros, not left out.
        QTest::newRow("before any document") << QVariant() << "2023-02-28 23:59:59"
                                             << QStringList{"Болт|шт|0.00|0.00", "Винт||0.00|0.00",
                                                            "Гайка|упак|0.00|0.00", "Шайба|кг|0.00|0.00"};
    }
    void inventoryQuery()
    {
        QFETCH(QVariant, stock);
        QFETCH(QString, date);
        QFETCH(QStringList, rows);
        ado::Query q(program.get());
        // The casts give the parameters a type even when the warehouse is NULL. The id limit keeps
        // goods added by other tests out of the comparison.
        q.setSql(QStringLiteral("SELECT * FROM dbo.GET_INVENTORY_ON_DATE(CAST(:S AS integer), CAST(:D AS timestamp)) "
                                "WHERE ID_TOVAR <= 4 ORDER BY DISCRIPTION_TOVAT"));
        q.paramByName(QStringLiteral("S")).setValue(stock);
        q.paramByName(QStringLiteral("D")).setValue(QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.open();
        QStringList got;
        for (int r = 0; r < q.recordCount(); ++r)
            got << QStringList{q.value(r, 2).toString(), q.value(r, 3).toString(), fixed(q.value(r, 4)),
                               fixed(q.value(r, 5))}
                       .join(QLatin1Char('|'));
        QCOMPARE(got, rows);
    }

    void inventoryWindow()
    {
        // a receipt later today counts: the bound is the end of the chosen day
        exec(QStringLiteral("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, "
                            "ID_STOCK, DATE_DOC) VALUES (300, 91, 92, 1, '%1 23:30')")
                 .arg(QDate::currentDate().toString(Qt::ISODate)));
        // Two Шайба at 23:30 today, which a bound at the present moment would normally miss.
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (300, 3, 2)");
        {
            reg::Registry r;
            r.deleteKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms"));
            QVERIFY(r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms"), true));
            // With the width stored and the height absent, the window must take 900 from the
            // registry and fall back to its own 620.
            r.writeInteger(QStringLiteral("ReportInventory_width"), 900);   // no height stored
            r.closeKey();
        }
        DataModule1->GeneralRights.ReportSave = true;
        QAction* opener = mw->findChild<QAction*>(QStringLiteral("dxBarButtonStockInventory"));
        QVERIFY(opener);
        whileOpen(QStringLiteral("Tfrm_ReportInventory"), [opener] { opener->trigger(); }, [&](QWidget* w) {
            auto* inv = qobject_cast<Tfrm_ReportInventory*>(w);
            QVERIFY(inv);
            QCOMPARE(inv->width(), 900);
            QCOMPARE(inv->height(), 620);
            QVERIFY(!inv->ADOQueryInventory->active());   // nothing read before the apply
            QCOMPARE(inv->ui->cxLookupComboBoxStock->currentText(), QStringLiteral("ВСЕ"));
            QCOMPARE(inv->ui->cxLookupComboBoxStock->count(), 3);
            QVERIFY(inv->ui->dxBarButtonExport->isEnabled());
            inv->ui->cxButtonApplyPeriod->click();
            grid::TableView* v = inv->cxGridInventoryDBTableView1;
            // Counts the records the grid shows. A record hidden by the filter has no row, and
            // rowOfRecord() is then negative, while the data set's recordCount() stays the same.
            auto shown = [v] {
                int n = 0;
                for (int r = 0; r < v->dataSource()->dataSet()->recordCount(); ++r)
                    n += v->rowOfRecord(r) >= 0 ? 1 : 0;
                return n;
            };
            QCOMPARE(inv->ADOQueryInventory->recordCount(), 4);
            QVERIFY(inv->ADOQueryInventory->locate(QStringLiteral("ID_TOVAR"), 3));
            QCOMPARE(fixed(inv->ADOQueryInventory->fieldByName(QStringLiteral("REMAINS_QNT")).value()),
                     QStringLiteral("2.00"));
            // 22 Болт make 55.00, −1 Гайка makes −1.00 and 2 Шайба at 4.00 make 8.00, together
            // 62.00.
            QCOMPARE(v->footerText(v->columnByName(QStringLiteral("cxGridInventoryREMAINS_SUMM"))),
                     QStringLiteral("62.00"));
            // "Имеющие остаток" waits for the next apply; then zero rows go, negative stay
            inv->ui->RadioButtonRemains->setChecked(true);
            QCOMPARE(shown(), 4);
            inv->ui->cxButtonApplyPeriod->click();
            // Винт, with a remainder of 0, is the one that goes. Гайка stays with −1.
            QCOMPARE(shown(), 3);
            // one warehouse
            inv->ui->cxLookupComboBoxStock->setCurrentIndex(inv->ui->cxLookupComboBoxStock->findText("Дальний"));
            inv->ui->dxBarButtonRefresh->trigger();
            // The refresh takes over the warehouse as well, with the remainder filter still on.
            // Дальний holds nothing but 7 Болт.
            QCOMPARE(shown(), 1);
            QCOMPARE(v->footerText(v->columnByName(QStringLiteral("cxGridInventoryREMAINS_QNT"))),
                     QStringLiteral("7.00"));
            inv->ui->RadioButtonAll->setChecked(true);
            inv->ui->cxLookupComboBoxStock->setCurrentIndex(0);
            inv->ui->cxButtonApplyPeriod->click();
            grabTo(inv, "ReportInventory.png");
        });
        reg::Registry r;
        QVERIFY(r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms"), false));
        // No height was stored before the window opened, so the value found here was written by
        // the window itself.
        QCOMPARE(r.readInteger(QStringLiteral("ReportInventory_height")), 620);
        QCOMPARE(r.readInteger(QStringLiteral("ReportInventory_state")), 0);
    }
};

// Supplies main() with a QApplication. The .moc include below is needed because a class with
// Q_OBJECT is defined in a source file.
QTEST_MAIN(TestAbcXyz)
#include "tst_abcxyz.moc"
