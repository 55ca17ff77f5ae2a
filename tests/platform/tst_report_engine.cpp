// The report engine over PostgreSQL tables: a full report with master, detail,
// group sums, page header and footer, pictures, a barcode, money and a page-count
// function, checked page by page and in its PDF; template errors and the names a
// template may use; expressions and formats; faults met while preparing; linked data
// sets (hidden and calculated fields, masters and their views, client filters); long
// tables over pages; cancelling; reading template files.
#include "ReportFixtures.h"
#include "ado/DataSource.h"
#include "report/Export.h"
#include "report/Template.h"
#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

using namespace reportfx;

namespace {

// Covers 0 to 4; any other number comes back as digits, so 3 gives "три" and 5 gives "5".
QString wordsFor(int n)
{
    static const QStringList words = {QStringLiteral("ноль"), QStringLiteral("один"), QStringLiteral("два"),
                                      QStringLiteral("три"), QStringLiteral("четыре")};
    return n >= 0 && n < words.size() ? words[n] : QString::number(n);
}

// the report the lead asked for: a page per client, its orders by group with sums
QString fixtureTemplate()
{
    // Markers stand alone in a paragraph or in the first cell of a row, and such paragraphs and
    // rows do not print. The group block holds only its heading and, after the footer marker, its
    // totals. The order row follows the group's end in the template, yet it prints between heading
    // and totals. The header line of the table belongs to no loop and the last total follows the
    // loop over O. Here arg() puts the embedded picture in place of %1.
    return tdr(QStringLiteral(
        "<p>[#pageheader]</p>"
        "<p>%1 Реестр заказов ООО «Таврин» — страница [Page] из [TotalPages#]</p>"
        "<p>[#end]</p>"
        "<p>[#pagefooter]</p>"
        "<p>Листов в отчете: [PAGES_WORDS(0)]</p>"
        "<p>[#end]</p>"
        "<p>Всего листов: [PAGES_WORDS(1)]</p>"
        "<p>[#each C newpage]</p>"
        "<p><b>Клиент: [C.\"NAME\"]</b> код [C.\"CODE\"] [#barcode CODE128 C.\"CODE\"] [#image C.\"PHOTO\" | 12 12]</p>"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
        "<tr><td>Товар</td><td>Кол-во</td><td>Цена</td><td>Сумма</td></tr>"
        "<tr><td>[#each O]</td><td></td><td></td><td></td></tr>"
        "<tr><td>[#group O.\"GRP\"]</td><td></td><td></td><td></td></tr>"
        "<tr><td>Группа: [O.\"GRP\"]</td><td></td><td></td><td></td></tr>"
        "<tr><td>[#footer]</td><td></td><td></td><td></td></tr>"
        "<tr><td>Итого по группе</td><td>[Sum(O.\"QTY\")]</td><td></td><td>[Sum(O.\"SUMMA\") | money]</td></tr>"
        "<tr><td>[#end]</td><td></td><td></td><td></td></tr>"
        "<tr><td>[Line]. [O.\"ITEM\"]</td><td>[O.\"QTY\"]</td><td>[O.\"PRICE\" | money]</td><td>[O.\"SUMMA\" | money]</td></tr>"
        "<tr><td>[#end]</td><td></td><td></td><td></td></tr>"
        "<tr><td>Всего</td><td></td><td></td><td>[Sum(O.\"SUMMA\") | money]</td></tr>"
        "</table>"
        "<p>[#if Count(O) = 0]</p>"
        "<p>Заказов нет.</p>"
        "<p>[#end]</p>"
        "<p>[#end]</p>").arg(embeddedPicture(60, 24, QColor(200, 40, 40))));
}

// The thousands separator in printed amounts is a no-break space. A plain space in an expected
// text would look the same in a failure message and never match.
const QChar nbsp(0x00A0);
// Lets the tests write "2 500,00" with an ordinary space and swaps in the no-break one.
QString money(const char* s) { return QString::fromUtf8(s).replace(QLatin1Char(' '), nbsp); }

} // namespace

// The tables are created once and shared, while the queries are made anew for each test row, so an
// open state, a current row or a parameter cannot leak from one test into the next. A typical test
// makes a Report, gives it the common data sets with link(), loads a small template, prepares it
// and compares the page texts.
class TestReportEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void fixtureReport();
    void templateErrors_data();
    void templateErrors();
    void expressions_data();
    void expressions();
    void runtimeErrors_data();
    void runtimeErrors();
    void calculatedFieldsAreGuarded();
    void masterKeepsItsRowAndViews();
    void clientFilterIsHonoured();
    void longTableRepeatsHeaderOnEveryPage();
    void cancelledPreparationKeepsNothing();
    void databaseErrorReachesCaller();
    void templateFiles();

private:
    void link(report::Report& r);
    // Declared before the queries because members are destroyed in reverse order: the queries go
    // first and the connection they use goes last.
    Fixture m_db;
    std::unique_ptr<ado::Query> m_clients, m_orders, m_users, m_order;
    // Names of the user functions called, in order. templateErrors() uses it to show that nothing
    // ran, expressions() to see which name was passed on.
    QStringList m_calls;
};

// Runs once for the whole class. The tests only select from these tables, so they can share them.
void TestReportEngine::initTestCase()
{
    m_db.create(QStringLiteral("ID"));
}

// Runs before each test function and each data row. Assigning the new queries destroys those of
// the previous test.
void TestReportEngine::init()
{
    m_clients = m_db.query(QStringLiteral("SELECT ID, NAME, CODE, PHOTO, BALANCE FROM R_CLIENT ORDER BY ID"));
    // The :ID parameter is filled from the client row once link() makes m_clients the master.
    // Sorting by GRP first keeps the rows of a group together, which the group block of the
    // template relies on.
    m_orders = m_db.query(QStringLiteral("SELECT * FROM R_ORDER WHERE CLIENT_ID = :ID ORDER BY GRP, ID"));
    // PASWORD is selected on purpose, so that link() has a real column to hide from templates.
    m_users = m_db.query(QStringLiteral("SELECT ID, NAME, PASWORD FROM R_CLIENT ORDER BY ID"));
    m_order = m_db.query(QStringLiteral("SELECT * FROM R_ORDER WHERE ID = 2"));
    m_calls.clear();
}

// the data sets and the function every report of these tests has
void TestReportEngine::link(report::Report& r)
{
    r.addDataSet(QStringLiteral("C"), m_clients.get(), QStringLiteral("Клиенты"));
    // Orders follow the current client: three for client 1, none for client 2 and two for client
    // 3.
    r.addDataSet(QStringLiteral("O"), m_orders.get(), QStringLiteral("Заказы клиента"))->setMaster(m_clients.get());
    report::DataLink* users = r.addDataSet(QStringLiteral("U"), m_users.get());
    // Two separate limits apply to U: a list of the fields offered and a list of the hidden ones.
    // A template that names PASWORD gets the same answer as for a field that does not exist.
    users->setFields({QStringLiteral("ID"), QStringLiteral("NAME")});
    users->setHiddenFields({QStringLiteral("PASWORD")});
    r.addDataSet(QStringLiteral("ONE"), m_order.get());
    // The declaration fixes the name and the number of arguments. With one parameter declared, a
    // template that passes two is refused before any call.
    r.addFunction(QStringLiteral("function PAGES_WORDS(Nubber:sring):string"), QStringLiteral("Числа прописью"),
                  QStringLiteral("Выводит число страниц прописью"));
    r.addFunction(QStringLiteral("function KIND(X:string):string"), QStringLiteral("Тест"), QStringLiteral("Вид аргумента"));
    // The lambda holds r by reference and is stored in r itself, so the report must stay where it
    // is after link(). The test must also outlive it because of m_calls.
    r.OnUserFunction = [this, &r](const QString& name, const QVariantList& args) -> QVariant {
        m_calls << name;
        // The argument is ignored; the words depend only on the number of prepared pages.
        if (name == QLatin1String("PAGES_WORDS"))
            return wordsFor(r.preparedPageCount());
        // Returns the type name of the value received, which lets a template print how the engine
        // passes a field to a user function.
        if (name == QLatin1String("KIND"))
            return QString::fromLatin1(args.value(0).typeName());
        return QVariant();
    };
}

// Follows one report all the way: prepared page texts, pictures, the state of the data sets
// afterwards, the PDF text and its fonts. There are three clients and each starts a new page,
// hence three pages.
void TestReportEngine::fixtureReport()
{
    report::Report r;
    link(r);
    r.loadFromText(fixtureTemplate(), QStringLiteral("fixture.tdr"));
    QVERIFY(r.prepareReport());
    QCOMPARE(r.preparedPageCount(), 3);
    const report::PreparedReport& p = *r.prepared();

    const QList<QStringList> pages = pageTexts(p);
    QCOMPARE(pages.size(), 3);
    QString missing;
    // the page count was known on the first page too (a second pass), and in every footer
    QVERIFY2(inOrder(pages[0], {QStringLiteral("Реестр заказов ООО «Таврин» — страница 1 из 3"),
                                QStringLiteral("Всего листов: три"),
                                QStringLiteral("Клиент: ООО «Ромашка» код RM-0001"),
                                QStringLiteral("Товар | Кол-во | Цена | Сумма"),
                                QStringLiteral("Группа: Бумага"),
                                QStringLiteral("1. Бумага А4 | 10 | 250,00 | ") + money("2 500,00"),
                                QStringLiteral("2. Бумага А3 | 2 | 420,50 | 841,00"),
                                QStringLiteral("Итого по группе | 12 |  | ") + money("3 341,00"),
                                QStringLiteral("Группа: Ручки"),
                                QStringLiteral("3. Ручка синяя | 100 | 12,35 | ") + money("1 235,00"),
                                QStringLiteral("Итого по группе | 100 |  | ") + money("1 235,00"),
                                QStringLiteral("Всего |  |  | ") + money("4 576,00"),
                                QStringLiteral("Листов в отчете: три")}, &missing), qPrintable(missing));
    // The text belongs to the [#if Count(O) = 0] block, which must print nothing for a client with
    // orders.
    QVERIFY(!pages[0].join(QLatin1Char('\n')).contains(QStringLiteral("Заказов нет")));
    // the client without orders: no table at all, the text instead
    QVERIFY2(inOrder(pages[1], {QStringLiteral("страница 2 из 3"), QStringLiteral("Клиент: ИП Петров код PT-0002"),
                                QStringLiteral("Заказов нет."), QStringLiteral("Листов в отчете: три")}, &missing),
             qPrintable(missing));
    QVERIFY(!pages[1].join(QLatin1Char('\n')).contains(QStringLiteral("Товар")));
    QVERIFY2(inOrder(pages[2], {QStringLiteral("страница 3 из 3"), QStringLiteral("Клиент: АО «Вектор»"),
                                QStringLiteral("Группа: Ручки"), QStringLiteral("1. Ручка красная | 3 | 0,10 | 0,30"),
                                QStringLiteral("2. Карандаш | 7 | 5,00 | 35,00"), QStringLiteral("Итого по группе | 10 |  | 35,30"),
                                QStringLiteral("Всего |  |  | 35,30")}, &missing), qPrintable(missing));
    // pictures: the embedded logo in every header, the photo and the barcode of the first client
    const QList<report::PageContents> contents = p.contents();
    // body[1] is the client paragraph: body[0] is the line with the sheet count, and marker
    // paragraphs leave no entry. It must hold two non-null images, the barcode and the photo.
    int bodyPictures = 0;
    for (const report::Run& run : contents[0].body[1].paragraph.runs)
        bodyPictures += run.isImage && !run.image.isNull();
    QCOMPARE(bodyPictures, 2);
    QVERIFY(contents[2].header.front().paragraph.hasImage());
    // the master and its detail are back on the master's current row
    QCOMPARE(m_clients->recNo(), 0);
    // Preparing moved through all the clients and refilled the orders for each. Afterwards the
    // current client is row 0 again, and its three orders are loaded.
    QCOMPARE(m_orders->recordCount(), 3);

    // the PDF: each page's texts in order
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fixture.pdf"));
    // Exports the pages already prepared, so the PDF must repeat the texts checked above.
    report::exportPrepared(p, pdf, report::defaultExportOptions(report::ExportFormat::Pdf));
    const QList<QStringList> pdfText = pdfPages(pdf);
    QCOMPARE(pdfText.size(), 3);
    QVERIFY2(inOrder(pdfText[0], {QStringLiteral("страница 1 из 3"), QStringLiteral("Всего листов: три"),
                                  QStringLiteral("Клиент: ООО «Ромашка»"), QStringLiteral("Группа: Бумага"),
                                  QStringLiteral("Бумага А4"), QStringLiteral("Итого по группе"), QStringLiteral("Группа: Ручки"),
                                  QStringLiteral("Ручка синяя"), QStringLiteral("Всего"), QStringLiteral("Листов в отчете: три")}, &missing),
             qPrintable(missing));
    QVERIFY2(inOrder(pdfText[1], {QStringLiteral("страница 2 из 3"), QStringLiteral("ИП Петров"), QStringLiteral("Заказов нет.")}, &missing),
             qPrintable(missing));
    // The four lines are the header, the client, the text about no orders and the footer.
    QCOMPARE(pdfText[1].size(), 4);   // nothing of the pages around it, not even clipped away
    QVERIFY(!pdfText[0].join(QLatin1Char(' ')).contains(QStringLiteral("Петров")));
    QVERIFY2(inOrder(pdfText[2], {QStringLiteral("страница 3 из 3"), QStringLiteral("АО «Вектор»"), QStringLiteral("Карандаш"),
                                  QStringLiteral("35,30")}, &missing), qPrintable(missing));
    // fonts are embedded
    QProcess fonts;
    // Needs the pdffonts tool in the path. If it cannot be started, waitForFinished() returns
    // false and the test fails here.
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    QVERIFY(fonts.waitForFinished(30000));
    // The first two lines of the output are column titles and a rule, so mid(2) leaves one line
    // per font.
    const QStringList fontLines = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fontLines.isEmpty());
    // The columns are counted from the end because a font type such as "CID TrueType" contains a
    // space. The last five words are embedded, subset, unicode and the two numbers of the object
    // ID, so the embedded column is at size - 5.
    for (const QString& line : fontLines)
        QVERIFY2(line.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(line.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() - 5)
                     == QLatin1String("yes"), qPrintable(line));
    // Keeps a picture of each page for viewing; pages are counted from 0 here and from 1 in the
    // file names.
    for (int i = 0; i < 3; ++i)
        keepPage(p, i, QStringLiteral("report_fixture_page%1.png").arg(i + 1));
}

void TestReportEngine::templateErrors_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("reason");
    const QString each = QStringLiteral("<p>[#each C]</p><p>[C.\"NAME\"]</p><p>[#end]</p>");
    QTest::newRow("no first paragraph") << QStringLiteral("<p>Отчет</p>") << 1 << QStringLiteral("Отчет") << QStringLiteral("первый абзац");
    QTest::newRow("unknown paper") << tdr(QString(), QStringLiteral("[#report 1 A9 portrait 10 10 10 10]")) << 1
                                   << QStringLiteral("[#report") << QStringLiteral("A9");
    // The first and third margins add up to 110, more than the 105 mm width of an A6 sheet.
    QTest::newRow("margins too wide") << tdr(QString(), QStringLiteral("[#report 1 A6 portrait 50 10 60 10]")) << 1
                                      << QStringLiteral("[#report") << QStringLiteral("поля");
    QTest::newRow("each without end") << tdr(QStringLiteral("<p>т</p><p>[#each C]</p><p>[C.\"NAME\"]</p>")) << 3
                                      << QStringLiteral("[#each C]") << QStringLiteral("[#end]");
    QTest::newRow("end without opener") << tdr(each + QStringLiteral("<p>[#end]</p>")) << 5 << QStringLiteral("[#end]")
                                        << QStringLiteral("лишний");
    // Being inside a loop is not enough; a footer needs a group around it.
    QTest::newRow("footer outside group") << tdr(QStringLiteral("<p>[#each C]</p><p>[#footer]</p><p>[#end]</p>")) << 3
                                          << QStringLiteral("[#footer]") << QStringLiteral("[#group]");
    QTest::newRow("group outside each") << tdr(QStringLiteral("<p>[#group C.\"NAME\"]</p><p>[#end]</p>")) << 2
                                        << QStringLiteral("[#group C.\"NAME\"]") << QStringLiteral("[#each]");
    QTest::newRow("marker with text") << tdr(QStringLiteral("<p>Клиенты: [#each C]</p><p>[#end]</p>")) << 2
                                      << QStringLiteral("[#each C]") << QStringLiteral("отдельном абзаце");
    QTest::newRow("unknown marker") << tdr(QStringLiteral("<p>[#foreach C]</p>")) << 2 << QStringLiteral("[#foreach C]")
                                    << QStringLiteral("неизвестный маркер");
    QTest::newRow("row in a paragraph") << tdr(QStringLiteral("<p>[#row C]</p>")) << 2 << QStringLiteral("[#row C]")
                                        << QStringLiteral("строки таблицы");
    // Cells count as lines too: the report paragraph is 1, the cell with "a" is 2 and the cell
    // with the marker is 3.
    QTest::newRow("marker in a later cell") << tdr(QStringLiteral("<table><tr><td>a</td><td>[#row C]</td></tr></table>")) << 3
                                            << QStringLiteral("[#row C]") << QStringLiteral("первой ячейки");
    QTest::newRow("bad expression") << tdr(QStringLiteral("<p>Итого: [1 +]</p>")) << 2 << QStringLiteral("[1 +]")
                                    << QStringLiteral("оборвано");
    QTest::newRow("unclosed bracket") << tdr(QStringLiteral("<p>a</p><p>цена [C.\"NAME\"</p>")) << 3 << QStringLiteral("[C.")
                                      << QStringLiteral("не закрыта");
    QTest::newRow("bad format") << tdr(QStringLiteral("<p>[C.\"BALANCE\" | %q]</p>")) << 2 << QStringLiteral("%q")
                                << QStringLiteral("преобразование");
    // Page numbers are accepted in page headers and footers only, and the reason names that place.
    QTest::newRow("page number in the body") << tdr(QStringLiteral("<p>Стр. [Page]</p>")) << 2 << QStringLiteral("[Page]")
                                             << QStringLiteral("колонтитул");
    QTest::newRow("line outside each") << tdr(QStringLiteral("<p>[Line]</p>")) << 2 << QStringLiteral("[Line]")
                                       << QStringLiteral("[#each]");
    QTest::newRow("unknown barcode kind") << tdr(QStringLiteral("<p>[#barcode QRX C.\"CODE\"]</p>")) << 2
                                          << QStringLiteral("[#barcode QRX") << QStringLiteral("вид штрихкода");
    // names: found when preparing, before any page is made or any function called
    QTest::newRow("unknown data set") << tdr(QStringLiteral("<p>[PAGES_WORDS(1)]</p><p>[X.\"NAME\"]</p>")) << 3
                                      << QStringLiteral("[X.\"NAME\"]") << QStringLiteral("неизвестный набор данных «X»");
    QTest::newRow("unknown field") << tdr(each + QStringLiteral("<p>[C.\"NOPE\"]</p>")) << 5 << QStringLiteral("[C.\"NOPE\"]")
                                   << QStringLiteral("неизвестное поле «NOPE»");
    // The reason reads the same as for an unknown field, so the error text does not reveal that
    // the column exists.
    QTest::newRow("hidden field") << tdr(QStringLiteral("<p>[U.\"NAME\"] [U.\"PASWORD\"]</p>")) << 2
                                  << QStringLiteral("[U.\"PASWORD\"]") << QStringLiteral("неизвестное поле «PASWORD»");
    QTest::newRow("field not offered") << tdr(QStringLiteral("<p>[U.\"BALANCE\"]</p>")) << 2 << QStringLiteral("[U.\"BALANCE\"]")
                                       << QStringLiteral("неизвестное поле «BALANCE»");
    QTest::newRow("unknown each data set") << tdr(QStringLiteral("<p>[#each Z]</p><p>[#end]</p>")) << 2
                                           << QStringLiteral("[#each Z]") << QStringLiteral("неизвестный набор данных «Z»");
    QTest::newRow("unknown function") << tdr(QStringLiteral("<p>[PROPIS(1)]</p>")) << 2 << QStringLiteral("[PROPIS(1)]")
                                      << QStringLiteral("неизвестная функция");
    // The reason states the declared number of arguments, 1, not the number given.
    QTest::newRow("wrong argument count") << tdr(QStringLiteral("<p>[PAGES_WORDS(1, 2)]</p>")) << 2
                                          << QStringLiteral("[PAGES_WORDS(1, 2)]") << QStringLiteral("аргументов: 1");
}

// One try block covers both stages, since syntax errors are raised by loading and wrong names by
// preparing. Each must be a TemplateError that carries the file, line, marker and reason.
void TestReportEngine::templateErrors()
{
    QFETCH(QString, html);
    QFETCH(int, line);
    QFETCH(QString, marker);
    QFETCH(QString, reason);
    report::Report r;
    link(r);
    try {
        r.loadFromText(html, QStringLiteral("bad.tdr"));
        r.prepareReport();
        // QFAIL returns from the test, so reaching it means that neither stage threw.
        QFAIL("no error");
    } catch (const report::TemplateError& e) {
        QCOMPARE(e.file(), QStringLiteral("bad.tdr"));
        QCOMPARE(e.line(), line);
        QVERIFY2(e.marker().contains(marker), qPrintable(e.marker()));
        QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
        QVERIFY(e.message().contains(QStringLiteral("bad.tdr")));
    }
    // A refused template leaves no prepared report behind, not even a partial one.
    QVERIFY(!r.prepared());
    QVERIFY(m_calls.isEmpty());   // nothing ran
}

// Each expression is put between brackets in a paragraph of its own and compared with the printed
// text. The expected texts use a decimal comma and Russian month names.
void TestReportEngine::expressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    // C's current row is client 1 (balance 1500.50); ONE is order 2: "Бумага А3",
    // 2 x 420.50 = 841.00, no discount, no note, made 2024-03-05 at midnight
    QTest::newRow("field") << QStringLiteral("C.\"NAME\"") << QStringLiteral("ООО «Ромашка»");
    QTest::newRow("unquoted field") << QStringLiteral("c.name") << QStringLiteral("ООО «Ромашка»");
    // 1500.50 * 3 is 4501.50. The trailing zero shows that the decimal scale is kept, where a
    // double would print 4501,5.
    QTest::newRow("decimals exact") << QStringLiteral("C.\"BALANCE\" * 3") << QStringLiteral("4501,50");
    // The product comes first: 2 + 12 - (-1) = 15.
    QTest::newRow("precedence") << QStringLiteral("2 + 3 * 4 - (1 - 2)") << QStringLiteral("15");
    // Dividing two integers is not integer division, otherwise the result would be 2.
    QTest::newRow("division") << QStringLiteral("10 / 4") << QStringLiteral("2,5");
    QTest::newRow("division keeps decimals") << QStringLiteral("ONE.\"SUMMA\" / 2") << QStringLiteral("420,50");
    // %g prints 15 significant digits. The next row shows it again with two digits before the
    // comma and thirteen after it, and there %% stands for one percent sign.
    QTest::newRow("third %g") << QStringLiteral("1 / 3 | %g") << QStringLiteral("0,333333333333333");
    QTest::newRow("share with percent") << QStringLiteral("2 / 3 * 100 | %g%%") << QStringLiteral("66,6666666666667%");
    QTest::newRow("money") << QStringLiteral("C.\"BALANCE\" | money") << money("1 500,50");
    QTest::newRow("fixed") << QStringLiteral("C.\"BALANCE\" | %.1f") << QStringLiteral("1500,5");
    // -2.5 becomes -3. Rounding half to even would give -2, and cutting off the fraction would
    // too.
    QTest::newRow("integer rounds half away") << QStringLiteral("-2.5 | %d") << QStringLiteral("-3");
    QTest::newRow("thousands") << QStringLiteral("1234567.891 | %.2n") << money("1 234 567,89");
    // Text around the conversion is printed as it stands.
    QTest::newRow("prefix and suffix") << QStringLiteral("ONE.\"QTY\" | № %d шт.") << QStringLiteral("№ 2 шт.");
    // A timestamp with a time of midnight prints without the time.
    QTest::newRow("midnight is a date") << QStringLiteral("ONE.\"MADE\"") << QStringLiteral("05.03.2024");
    QTest::newRow("date pattern") << QStringLiteral("ONE.\"MADE\" | dd MMMM yyyy") << QStringLiteral("05 марта 2024");
    // Adding a number to a date adds days: 26 days lead from 5 March to 31 March, and the
    // remaining 4 end on 4 April.
    QTest::newRow("date arithmetic") << QStringLiteral("ONE.\"MADE\" + 30 | dd.MM.yyyy") << QStringLiteral("04.04.2024");
    QTest::newRow("null prints empty") << QStringLiteral("ONE.\"NOTE\"") << QString();
    // A null makes the whole product null, and the money format prints that as empty text, not as
    // zero.
    QTest::newRow("null in arithmetic") << QStringLiteral("ONE.\"DISCOUNT\" * 2 | money") << QString();
    // With text on the left, plus joins, and the integer 2 is turned into text.
    QTest::newRow("text join") << QStringLiteral("ONE.\"ITEM\" + ' x' + ONE.\"QTY\"") << QStringLiteral("Бумага А3 x2");
    QTest::newRow("double-quoted text") << QStringLiteral("\"в кавычках\"") << QStringLiteral("в кавычках");
    QTest::newRow("comparison") << QStringLiteral("ONE.\"QTY\" = 2") << QStringLiteral("True");
    // QTY is 2, so "not (2 > 5)" is true, and 420.50 >= 420.5 compares as numbers in spite of the
    // different scale.
    QTest::newRow("logic") << QStringLiteral("not (ONE.\"QTY\" > 5) and ONE.\"PRICE\" >= 420.5") << QStringLiteral("True");
    QTest::newRow("text order") << QStringLiteral("'а' < 'б'") << QStringLiteral("True");
    // Comparing with null gives true or false here, unlike SQL, where the comparison itself would
    // be null and iif would take the other branch.
    QTest::newRow("null equals only null") << QStringLiteral("iif(ONE.\"NOTE\" = null, 'нет', 'есть')") << QStringLiteral("нет");
    QTest::newRow("iif") << QStringLiteral("iif(C.\"BALANCE\" > 1000, 'много', 'мало')") << QStringLiteral("много");
    QTest::newRow("count of a data set") << QStringLiteral("Count(ONE)") << QStringLiteral("1");
    // Outside a loop the sum runs over all rows of the data set, here the one order.
    QTest::newRow("sum outside each") << QStringLiteral("Sum(ONE.\"SUMMA\") | money") << QStringLiteral("841,00");
    // The price reaches the function as a decimal, not as a double. The lower-case name also
    // checks that function names ignore case.
    QTest::newRow("user function gets decimals") << QStringLiteral("kind(ONE.\"PRICE\")") << QStringLiteral("ado::Decimal");
}

void TestReportEngine::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    report::Report r;
    link(r);
    // Operators such as < and the quotes would be taken for markup, so the expression is escaped
    // before it goes into the HTML.
    r.loadFromText(tdr(QStringLiteral("<p>[%1]</p>").arg(expression.toHtmlEscaped())), QStringLiteral("expr.tdr"));
    QVERIFY(r.prepareReport());
    const QStringList lines = pageTexts(*r.prepared()).value(0);
    // value(0) gives an empty string when the page has no line, so the rows that expect empty text
    // pass whether the paragraph prints blank or is left out.
    QCOMPARE(lines.value(0), expected);
    if (expression.startsWith(QLatin1String("kind")))
        QCOMPARE(m_calls, QStringList{QStringLiteral("KIND")});   // the declared name, whatever the template wrote
}

// These templates are valid and fail only on the data. The rows column is the part of the error
// that tells which record of each data set was current, counted from 1.
void TestReportEngine::runtimeErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("rows");
    // The first order has quantity 10 and gives 10 / 8. The second has quantity 2, so the divisor
    // is 2 - 2 = 0 and the error names row 2 of O.
    QTest::newRow("division by zero") << QStringLiteral("[O.\"QTY\" / (O.\"QTY\" - 2)]") << QStringLiteral("деление на ноль")
                                      << QStringLiteral("набор «C», строка 1; набор «O», строка 2");
    QTest::newRow("text that is no number") << QStringLiteral("[O.\"ITEM\" * 2]") << QStringLiteral("текст «Бумага А4» не является числом")
                                            << QStringLiteral("набор «C», строка 1; набор «O», строка 1");
    // EAN13 encodes digits only, so the item name is refused on the first order.
    QTest::newRow("barcode the library refuses") << QStringLiteral("[#barcode EAN13 O.\"ITEM\"]") << QStringLiteral("штрихкод EAN13 «Бумага А4»")
                                                 << QStringLiteral("набор «O», строка 1");
}

// The expression sits inside two loops, behind the report paragraph and the two openers, so its
// line is 4 in each row.
void TestReportEngine::runtimeErrors()
{
    QFETCH(QString, expression);
    QFETCH(QString, reason);
    QFETCH(QString, rows);
    report::Report r;
    link(r);
    r.loadFromText(tdr(QStringLiteral("<p>[#each C]</p><p>[#each O]</p><p>%1</p><p>[#end]</p><p>[#end]</p>")
                           .arg(expression.toHtmlEscaped())),
                   QStringLiteral("run.tdr"));
    try {
        r.prepareReport();
        QFAIL("no error");
    } catch (const report::RuntimeError& e) {
        QCOMPARE(e.expression(), expression);
        QCOMPARE(e.line(), 4);
        QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
        QVERIFY2(e.rows().contains(rows), qPrintable(e.rows()));
    }
    // The failure comes in the middle of preparing, so what was made before it has to be dropped
    // as well.
    QVERIFY(!r.prepared());
    QCOMPARE(r.preparedPageCount(), 0);
    // the detail is back on the master's current row
    QCOMPARE(m_orders->recordCount(), 3);
}

// Adds four computed fields to the orders. They show a null being passed on, one computed field
// reading another, and a field whose function throws leaving its cell empty while the rest of the
// report is still made.
void TestReportEngine::calculatedFieldsAreGuarded()
{
    report::Report r;
    link(r);
    report::DataLink* o = r.dataSet(QStringLiteral("O"));
    // Null in either factor gives null, not zero. The multiplication is done in decimals, so no
    // binary rounding creeps in.
    auto times = [](const QVariant& a, const QVariant& b) -> QVariant {
        if (a.isNull() || b.isNull())
            return {};
        return QVariant::fromValue(ado::Decimal::fromVariant(a) * ado::Decimal::fromVariant(b));
    };
    // The discount is a percentage: 250.00 * 5 / 100 = 12.50, divided to two decimals. A discount
    // of 0 gives 0.00, while a null discount stays null; the expected rows keep these two cases
    // apart.
    o->addCalculatedField(QStringLiteral("DISCAUNT_SUM"), [times](const report::CalcRow& row) {
        const QVariant d = times(row.value(QStringLiteral("PRICE")), row.value(QStringLiteral("DISCOUNT")));
        return d.isNull() ? d : QVariant::fromValue(ado::Decimal::fromVariant(d).divided(ado::Decimal(100), 2));
    });
    // Reads DISCAUNT_SUM through the row, so computed fields can build on each other. The null
    // check passes the gap on: 250.00 - 12.50 = 237.50, but without a discount the cell is empty.
    o->addCalculatedField(QStringLiteral("NET"), [](const report::CalcRow& row) -> QVariant {
        const QVariant d = row.value(QStringLiteral("DISCAUNT_SUM"));
        if (d.isNull())
            return {};
        return QVariant::fromValue(ado::Decimal::fromVariant(row.value(QStringLiteral("PRICE"))) - ado::Decimal::fromVariant(d));
    });
    // Fails on each of the three orders, in two ways. Quantity 100 throws directly, and the other
    // rows ask for a field that does not exist.
    o->addCalculatedField(QStringLiteral("BROKEN"), [](const report::CalcRow& row) -> QVariant {
        if (row.value(QStringLiteral("QTY")).toInt() == 100)
            throw std::runtime_error("bad row");
        return row.value(QStringLiteral("NOPE"));   // an unknown field throws too
    });
    o->addCalculatedField(QStringLiteral("COST"), [times](const report::CalcRow& row) {
        return times(row.value(QStringLiteral("PRICE")), row.value(QStringLiteral("QTY")));
    });
    // No loop over C surrounds the table, so the rows are the orders of the current client, the
    // first one.
    r.loadFromText(tdr(QStringLiteral("<table><tr><td>[#row O][O.\"ITEM\"]</td><td>[O.\"DISCAUNT_SUM\"]</td><td>[O.\"NET\"]</td>"
                                      "<td>[O.\"BROKEN\"]</td><td>[O.\"COST\"]</td></tr></table>")),
                   QStringLiteral("calc.tdr"));
    QVERIFY(r.prepareReport());
    // discount 5 %; no discount (empty, and what is made of it empty); discount 0
    QCOMPARE(pageTexts(*r.prepared()).value(0),
             (QStringList{QStringLiteral("Бумага А4 | 12,50 | 237,50 |  | 2500,00"),
                          QStringLiteral("Бумага А3 |  |  |  | 841,00"),
                          QStringLiteral("Ручка синяя | 0,00 | 12,35 |  | 1235,00")}));
    QVERIFY(o->availableFields().contains(QStringLiteral("NET")));
}

// A report must not disturb a host window on the same query. It goes through all the clients, yet
// the current row, the selection in the view and the signals stay as if nothing had happened.
void TestReportEngine::masterKeepsItsRowAndViews()
{
    ado::DataSource source(m_clients.get());
    QTableView view;
    source.attach(&view);
    m_clients->open();
    // Rows count from 0, so this is client 3. Starting away from the first row makes a reset to
    // row 0 show up.
    m_clients->setRecNo(2);
    view.show();
    QCOMPARE(view.currentIndex().row(), 2);
    // Both spies are set after the host has opened and positioned the query, so they count only
    // what the report causes.
    QSignalSpy moved(m_clients.get(), &ado::DataSet::currentRowChanged);
    QSignalSpy reset(m_clients.get(), &ado::DataSet::rowsReset);

    report::Report r;
    link(r);
    // Replaces the master set by link() with the same query reached through a DataSource, as a
    // form would bind it.
    r.dataSet(QStringLiteral("O"))->setMasterSource(&source);
    r.loadFromText(tdr(QStringLiteral("<p>[#each C]</p><p>[C.\"NAME\"]: [Count(O)]</p><p>[#end]</p>")), QStringLiteral("m.tdr"));
    QVERIFY(r.prepareReport());
    QCOMPARE(pageTexts(*r.prepared()).value(0),
             (QStringList{QStringLiteral("ООО «Ромашка»: 3"), QStringLiteral("ИП Петров: 0"), QStringLiteral("АО «Вектор»: 2")}));
    QCOMPARE(m_clients->recNo(), 2);
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(reset.count(), 0);
    // the detail follows the master's current row again (client 3)
    QCOMPARE(m_orders->recordCount(), 2);
    // The loaded orders belong to client 3, the current row of the host, and not just to the last
    // client printed with a count that happens to fit.
    QCOMPARE(m_orders->value(0, m_orders->fieldIndex(QStringLiteral("CLIENT_ID"))).toInt(), 3);

    // the same query under a second name (one counterparty, two field lists): its rows
    // run the detail too
    r.addDataSet(QStringLiteral("C2"), m_clients.get());
    // The loop is over C2 while the orders have their master under the name C. The counts 3, 0 and
    // 2 show that the link goes by the query and not by the name.
    r.loadFromText(tdr(QStringLiteral("<p>[#each C2]</p><p>[C2.\"CODE\"]: [Count(O)]</p><p>[#end]</p>")), QStringLiteral("m2.tdr"));
    QVERIFY(r.prepareReport());
    QCOMPARE(pageTexts(*r.prepared()).value(0),
             (QStringList{QStringLiteral("RM-0001: 3"), QStringLiteral("PT-0002: 0"), QStringLiteral("VK-0003: 2")}));
    QCOMPARE(m_clients->recNo(), 2);
    QCOMPARE(moved.count(), 0);
}

// A filtered-out client must be missing everywhere: from the loop, the line numbers, the count and
// the sum.
void TestReportEngine::clientFilterIsHonoured()
{
    report::Report r;
    link(r);
    // the host's client filter over its list: "ID=1 or ID=3"
    r.dataSet(QStringLiteral("C"))->setFilter([](const ado::DataSet& ds, int row) {
        const int id = ds.value(row, ds.fieldIndex(QStringLiteral("ID"))).toInt();
        return id == 1 || id == 3;
    });
    // [Line] numbers the rows kept, so client 3 prints as 2. The sum is 1500,50 for client 1 and
    // -20,05 for client 3, 1480,45 together.
    r.loadFromText(tdr(QStringLiteral("<p>[#each C]</p><p>[Line] [C.\"NAME\"]</p><p>[#end]</p><p>[Count(C)] [Sum(C.\"BALANCE\")]</p>")),
                   QStringLiteral("f.tdr"));
    QVERIFY(r.prepareReport());
    QCOMPARE(pageTexts(*r.prepared()).value(0),
             (QStringList{QStringLiteral("1 ООО «Ромашка»"), QStringLiteral("2 АО «Вектор»"), QStringLiteral("2 1480,45")}));
}

// A table of 300 rows breaks over several pages. Each page must repeat the header row once, no
// data row may be lost or doubled at a break, and the total must come after the last row.
void TestReportEngine::longTableRepeatsHeaderOnEveryPage()
{
    // Declared before the report, so it is destroyed after it; the report holds a pointer to this
    // query.
    ado::Query lines(m_db.connection.get());
    lines.setSql(QStringLiteral("SELECT g AS N, 'Строка номер ' || g AS NAME, (g * 1.5)::numeric(12,2) AS SUMMA "
                                "FROM generate_series(1, 300) g ORDER BY g"));
    report::Report r;
    r.addDataSet(QStringLiteral("L"), &lines);
    // The first table row stands above the [#row L] row and serves as the header, and the row
    // below it prints once at the end.
    r.loadFromText(tdr(QStringLiteral("<p>[#pagefooter]</p><p>Стр. [Page]</p><p>[#end]</p>"
                                      "<table border=\"1\" cellspacing=\"0\"><tr><td>№</td><td>Наименование</td><td>Сумма</td></tr>"
                                      "<tr><td>[#row L][L.\"N\"]</td><td>[L.\"NAME\"]</td><td>[L.\"SUMMA\"]</td></tr>"
                                      "<tr><td></td><td>Итого</td><td>[Sum(L.\"SUMMA\")]</td></tr></table>"
                                      "<p>Конец</p>")),
                   QStringLiteral("long.tdr"));
    QVERIFY(r.prepareReport());
    const QList<QStringList> pages = pageTexts(*r.prepared());
    // With fewer pages there would be too few breaks for the checks below to mean much.
    QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
    QList<int> numbers;
    for (int p = 0; p < pages.size(); ++p) {
        QCOMPARE(pages[p].value(0), QStringLiteral("№ | Наименование | Сумма"));   // every page begins with the header
        QCOMPARE(pages[p].count(QStringLiteral("№ | Наименование | Сумма")), 1);      // and has it once
        QCOMPARE(pages[p].back(), QStringLiteral("Стр. %1").arg(p + 1));
        for (const QString& line : pages[p]) {
            // Three cells and the row text in the middle one single out data rows; the header and
            // the total also have three cells but another middle text.
            const QStringList cells = line.split(QStringLiteral(" | "));
            if (cells.size() == 3 && cells[1].startsWith(QStringLiteral("Строка номер")))
                numbers << cells[0].toInt();
        }
    }
    QList<int> all;
    for (int i = 1; i <= 300; ++i)
        all << i;
    QCOMPARE(numbers, all);   // every row once, in order
    // The sum is 1.5 * (300 * 301 / 2) = 1.5 * 45150 = 67725. The line starts with the separator
    // because its first cell is empty.
    QVERIFY(inOrder(pages.back(), {QStringLiteral(" | Итого | 67725,00"), QStringLiteral("Конец")}));
    keepPage(*r.prepared(), 1, QStringLiteral("report_long_table_page2.png"));

    // the PDF has the same pages, each with its header
    QTemporaryDir dir;
    report::exportPrepared(*r.prepared(), dir.filePath(QStringLiteral("long.pdf")), report::defaultExportOptions(report::ExportFormat::Pdf));
    const QList<QStringList> pdf = pdfPages(dir.filePath(QStringLiteral("long.pdf")));
    QCOMPARE(pdf.size(), pages.size());
    for (const QStringList& page : pdf) {   // the header, then rows
        QVERIFY2(page.value(0).startsWith(QStringLiteral("№")) && page.value(0).contains(QStringLiteral("Наименование")),
                 qPrintable(page.value(0)));
        QVERIFY(page.value(1).contains(QStringLiteral("Строка номер")));
    }
}

// Cancelling is not an error: prepareReport() returns false without throwing, and no pages are
// kept.
void TestReportEngine::cancelledPreparationKeepsNothing()
{
    // Stands in for the dialogs until the end of the test, so that the progress window can be
    // cancelled without a user.
    ScopedDialogs dialogs;
    dialogs->cancelProgressAfter = 0;
    ado::Query lines(m_db.connection.get());
    lines.setSql(QStringLiteral("SELECT g AS N FROM generate_series(1, 500) g"));
    report::Report r;
    r.addDataSet(QStringLiteral("L"), &lines);
    r.loadFromText(tdr(QStringLiteral("<p>[#each L]</p><p>[L.\"N\"]</p><p>[#end]</p>")), QStringLiteral("c.tdr"));
    QVERIFY(!r.prepareReport());
    QVERIFY(!r.prepared());
    QVERIFY(!r.showReport());   // a modal preview would block: it is never shown
    QVERIFY(!r.prepared());
}

// Loading does not run the query, so the bad column shows up only in prepareReport(). The
// exception arrives as ado::Error and is not turned into a template or runtime error.
void TestReportEngine::databaseErrorReachesCaller()
{
    ado::Query broken(m_db.connection.get());
    broken.setSql(QStringLiteral("SELECT NO_SUCH_COLUMN FROM R_CLIENT"));
    report::Report r;
    r.addDataSet(QStringLiteral("B"), &broken);
    r.loadFromText(tdr(QStringLiteral("<p>[B.\"X\"]</p>")), QStringLiteral("db.tdr"));
    QVERIFY_THROWS_EXCEPTION(ado::Error, r.prepareReport());
    QVERIFY(!r.prepared());
}

// Goes through the ways a template can be loaded or refused. Every failed load must leave the
// report empty, so that an earlier template is not printed by mistake under the new name.
void TestReportEngine::templateFiles()
{
    QTemporaryDir dir;
    // QVERIFY inside a lambda returns only from the lambda. A file that cannot be written is
    // marked as a failure, but the test goes on.
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    const QString good = dir.filePath(QStringLiteral("good.tdr"));
    write(QStringLiteral("good.tdr"), tdr(QStringLiteral("<p>Привет</p>")).toUtf8());
    write(QStringLiteral("old.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Report/>");
    // The UTF-8 byte order mark precedes the XML declaration, so the check for the old format has
    // to look past it.
    write(QStringLiteral("xml.tdr"), "\xEF\xBB\xBF<?xml version=\"1.0\"?><Report/>");
    write(QStringLiteral("latin1.tdr"), "<html><body><p>[#report 1 A4 portrait 10 10 10 10]</p>\n<p>\xCF\xF0\xE8\xE2\xE5\xF2</p></body></html>");

    report::Report r;
    QVERIFY(r.loadFromFile(good));
    QCOMPARE(r.fileName(), good);
    // a missing file: raised, or an empty report as the host asks; either way emptied first
    QVERIFY_THROWS_EXCEPTION(report::Error, r.loadFromFile(dir.filePath(QStringLiteral("none.tdr"))));
    // The good template loaded before is gone, although the new file could not be read.
    QVERIFY(r.isEmpty());
    QVERIFY(r.loadFromFile(good));
    // With LeaveEmpty the same missing file gives false and no exception.
    QVERIFY(!r.loadFromFile(dir.filePath(QStringLiteral("none.tdr")), report::Report::Missing::LeaveEmpty));
    QVERIFY(r.isEmpty());
    // An empty report can be prepared and succeeds, with no pages.
    QVERIFY(r.prepareReport());
    QCOMPARE(r.preparedPageCount(), 0);
    // templates of the Windows version and text that is not UTF-8 are refused, naming the file
    const struct { const char* file; int line; const char* reason; } refused[] = {
        {"old.xml", 1, "Windows-версии"}, {"xml.tdr", 1, "Windows-версии"}, {"latin1.tdr", 2, "UTF-8"}};
    for (const auto& c : refused) {
        try {
            r.loadFromFile(dir.filePath(QLatin1String(c.file)));
            QFAIL(c.file);
        } catch (const report::TemplateError& e) {
            QCOMPARE(e.file(), dir.filePath(QLatin1String(c.file)));
            QCOMPARE(e.line(), c.line);
            QVERIFY2(e.reason().contains(QString::fromUtf8(c.reason)), qPrintable(e.reason()));
        }
        // Checked after each refusal, since the next pass of the loop starts from this state.
        QVERIFY(r.isEmpty());
    }
    // a template reads no file: a picture named by its path, as a picture or a
    // background, is refused; pictures are embedded in the template
    QFile secret(dir.filePath(QStringLiteral("secret.png")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    // A real picture that could be read, so the refusal cannot be put down to a missing or damaged
    // file.
    QImage(8, 8, QImage::Format_RGB32).save(&secret, "PNG");
    secret.close();
    // Four ways to name a file: a plain path, a file URL, a table background and a background in a
    // style.
    const QStringList outside = {
        QStringLiteral("<p>a</p><p>x <img src=\"%1\" /></p>"),
        QStringLiteral("<p>a</p><p>x <img src=\"file://%1\" /></p>"),
        QStringLiteral("<p>a</p><table background=\"%1\"><tr><td>x</td></tr></table>"),
        QStringLiteral("<p>a</p><p style=\"background-image:url(%1)\">x</p>"),
    };
    for (const QString& body : outside) {
        try {
            r.loadFromText(tdr(body.arg(secret.fileName())), QStringLiteral("img.tdr"));
            QFAIL(qPrintable(body));
        } catch (const report::TemplateError& e) {
            QVERIFY2(e.reason().contains(QStringLiteral("встраиваются в шаблон")), qPrintable(e.message()));
            QVERIFY2(e.line() >= 3, qPrintable(e.message()));
        }
    }
}

// Some tests use a QTableView, so this needs the full QApplication that QTEST_MAIN creates in a
// widgets build.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
