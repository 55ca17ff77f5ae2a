// Chart views and chart grids over real datasets: categories and exact values per
// series, the order of categories, NULL and missing fields, binding and unbinding,
// views that compute only when shown, every diagram kind drawn also when never shown,
// hints, the toolbox and the customize dialog, the value-caption style of a form,
// the levels of a chart grid with their tree, and the pictures of a chart (files,
// clipboard, HTML page).
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "views/ChartGrid.h"
#include "views/ChartPictures.h"
#include "views/ChartView.h"
#include "views/ViewsError.h"
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <memory>

using namespace views;

// Runs QtTest cases that feed small VALUES lists through a query and a data source into chart
// views, then compare what comes out. One database connection is opened before the first case, and
// the queries built by rows() borrow it. Computed values are flattened into short strings for
// comparison, while drawings are judged by counting strongly coloured pixels or by comparing whole
// images. Objects are mostly declared in the order query, source, view, so that the view goes
// first at the end of a case. The metatype declarations let the enums travel through the data
// columns and QFETCH.
Q_DECLARE_METATYPE(views::CategoryOrder)
Q_DECLARE_METATYPE(views::DiagramKind)
Q_DECLARE_METATYPE(views::PictureFormat)

namespace {

// pixels of a strong colour (the series), as opposed to white, greys and black text
int colouredPixels(const QImage& image, const QRect& area = QRect())
{
    // A null rectangle means the whole image. A given area is not clipped, so it must lie inside
    // the image.
    const QRect r = area.isNull() ? image.rect() : area;
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence "<=".
    // QRect(0, 0, 200, 400) covers x from 0 to 199, so areas that touch share no pixel.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // fromRgb drops the alpha, so a fully transparent pixel counts by its colour part
            // alone.
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            // Both limits are on a scale up to 255. Greys have saturation 0 and fall out by the
            // first test. A nearly black pixel such as (10, 0, 0) has full saturation but value
            // 10, so the second test is needed to drop it.
            if (c.hsvSaturation() > 90 && c.value() > 60)
                ++n;
        }
    return n;
}

// the hues (in steps of 20 degrees) that fill more than 200 pixels: one per series drawn
int strongHues(const QImage& image)
{
    // Key is the hue divided by 20, value the number of pixels in that step.
    QMap<int, int> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            // The saturation test also keeps out colourless pixels, whose hue is -1, so the keys
            // run from 0 to 17. Two series whose hues share a step, say 205 and 215 (both step
            // 10), would count as one.
            if (c.hsvSaturation() > 90 && c.value() > 60)
                ++pixels[c.hsvHue() / 20];
        }
    int n = 0;
    // The limit of 200 pixels drops the thin mixed colours at smoothed edges, which would
    // otherwise look like extra series.
    for (int count : pixels)
        n += count > 200 ? 1 : 0;
    return n;
}

// "a|b|c" of the categories and "1|2|3" (or "-" without values) of each series
QString categoriesOf(const ChartData& d)
{
    // An empty list and a list with one empty category both give an empty string. A test that must
    // tell them apart compares the list itself or looks at the values too.
    return d.categories.join(QLatin1Char('|'));
}
// Gives one string per series, in series order. Decimals are written with toString, so the scale
// is compared as well: "0.30" and "0.3" are different results.
QStringList valuesOf(const ChartData& d)
{
    QStringList out;
    for (const ChartSeriesValues& s : d.series) {
        // "-" marks a series that has no values at all, as opposed to one whose values are 0.
        if (!s.hasValues) {
            out << QStringLiteral("-");
            continue;
        }
        QStringList v;
        for (const ado::Decimal& x : s.values)
            v << x.toString();
        out << v.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row of it.
class TestCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before each test function and again before each data row, so settings stored by one run
    // do not reach the next.
    void init() { testenv::isolateConfig(); }

    void valuesByCategory_data();
    void valuesByCategory();
    void requiredCategoryField();
    void bindUnbindAndResetLeaveNoStaleCategories();
    void onlyTheShownViewComputes();
    void everyKindIsDrawnAtTheAskedSize_data();
    void everyKindIsDrawnAtTheAskedSize();
    void renderDrawsIntoTheTargetOnly();
    void hintsAndToolboxTexts();
    void textsOfTheRowsAreShownAsTyped();
    void toolboxSwitchesTheDiagram();
    void customizeDialogChangesSeriesLegendTitleHints();
    void callersMenuAndMouseMovesWithoutButtons();
    void valueCaptionStyleOfAWholeForm();
    void chartGridLevelsAndTree();
    void picturesReadBack_data();
    void picturesReadBack();
    void unwritablePictureGivesAnErrorAndNoFile();
    void clipboardHoldsThePicture();
    void htmlPageByteForByte();
    void htmlPageWithoutItsPictureFolder();
    void fixtureWindowLooksRight();

private:
    // Returns a query that is already open. It keeps a plain pointer to m_conn, so it must not
    // outlive the test object.
    std::unique_ptr<ado::Query> rows(const QString& valuesSql);
    // Opened once in initTestCase and shared by the tests. They only select from VALUES lists, so
    // no test leaves rows behind for another.
    std::unique_ptr<ado::Connection> m_conn;
};

// Runs once before the other slots. The settings have to be in place before open(), and rows()
// relies on the connection being open from here on.
void TestCharts::initTestCase()
{
    ado::registerDecimalType();
    m_conn = std::make_unique<ado::Connection>();
    m_conn->setSettings(testdb::freshDatabase());
    m_conn->open();
}

// rows of a VALUES list with the columns CAT (text), AMOUNT (numeric), QTY (int), DAT (date)
std::unique_ptr<ado::Query> TestCharts::rows(const QString& valuesSql)
{
    auto q = std::make_unique<ado::Query>(m_conn.get());
    // The tuples go in as raw SQL. Callers put the type casts on the first tuple, and the plain
    // literals of the later ones take the column type from there; without a cast a column of bare
    // NULLs would come out as text. The order of the tuples is what the first-appearance tests
    // count on.
    q->setSql(QStringLiteral("select * from (values %1) as t(CAT, AMOUNT, QTY, DAT)").arg(valuesSql));
    q->setReadOnly(true);
    q->open();
    return q;
}

// ---------------------------------------------------------------- values

namespace {
// Chosen so that different orders give different results. Б comes first but sorts after А, and it
// appears twice, with 0.10 + 0.20 to add up. The dates written as day.month.year sort as text in
// exactly the reverse of their date order.
const char* const ThreeRows =
    "('Б'::text, 0.10::numeric, 1, date '2026-02-01'), ('А', 0.20, 2, date '2025-12-31'), "
    "('Б', 0.20, 3, date '2026-01-05')";
} // namespace

// Each row holds the tuples, the category field, the order, the series specs and the two expected
// results. The column names must match the QFETCH names in valuesByCategory, and each spec needs
// all three parts between colons.
void TestCharts::valuesByCategory_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("categoryField");
    QTest::addColumn<CategoryOrder>("order");
    QTest::addColumn<QStringList>("series");     // "caption:field:sum|count"
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QStringList>("expected");

    const auto first = CategoryOrder::FirstAppearance;
    const auto asc = CategoryOrder::Ascending;
    // Б is met first and has two rows, А has one, hence "2|1". The ascending row below swaps both
    // the categories and their counts.
    QTest::newRow("count, first appearance") << ThreeRows << "CAT" << first << QStringList{"Кол-во:QTY:count"}
                                             << "Б|А" << QStringList{"2|1"};
    QTest::newRow("count, ascending") << ThreeRows << "CAT" << asc << QStringList{"Кол-во:QTY:count"} << "А|Б"
                                      << QStringList{"1|2"};
    // Binary floating point would give 0.30000000000000004 here. The expected text also requires
    // that the two decimals of the column are kept.
    QTest::newRow("exact sum: 0.10 + 0.20 = 0.30")
        << ThreeRows << "CAT" << first << QStringList{"Сумма:AMOUNT:sum"} << "Б|А" << QStringList{"0.30|0.20"};
    // Quantities add up to 2 for А and 1 + 3 = 4 for Б. Sorting has to move the values of both
    // series along with the categories.
    QTest::newRow("two series, both orders kept apart")
        << ThreeRows << "CAT" << asc << QStringList{"Сумма:AMOUNT:sum", "Штук:QTY:sum"} << "А|Б"
        << QStringList{"0.20|0.30", "2|4"};
    // The two NULL rows are not adjacent, yet they gather in one category: 1.5 + 3 = 4.5 over 2
    // rows. It keeps the place of its first row, before X.
    QTest::newRow("NULL categories form one empty category")
        << "(NULL::text, 1.5::numeric, 1, NULL::date), ('X', 2, 1, NULL), (NULL, 3, 1, NULL)" << "CAT" << first
        << QStringList{"Сумма:AMOUNT:sum", "Кол-во:QTY:count"} << "|X" << QStringList{"4.5|2", "2|1"};
    QTest::newRow("NULL category sorts first")
        << "('Я'::text, 1::numeric, 1, NULL::date), (NULL, 1, 1, NULL)" << "CAT" << asc
        << QStringList{"Кол-во:QTY:count"} << "|Я" << QStringList{"1|1"};
    // B has a single row with a NULL amount and still gets its category, with the sum 0. The
    // result is not "-" because the field itself exists.
    QTest::newRow("NULL values add nothing")
        << "('A'::text, 5::numeric, 1, NULL::date), ('A', NULL, 1, NULL), ('B', NULL, 1, NULL)" << "CAT" << first
        << QStringList{"Сумма:AMOUNT:sum"} << "A|B" << QStringList{"5|0"};
    // A count does not need its field: it still gives 2 and 1. A sum without its field has no
    // values, which must stay distinct from a sum of 0.
    QTest::newRow("missing series field: a count counts rows, a sum shows nothing")
        << ThreeRows << "CAT" << first << QStringList{"Кол-во:ID_CONTACT:count", "Сумма:SUMMA:sum"} << "Б|А"
        << QStringList{"2|1", "-"};
    // The expected categories read as empty, so the values carry the proof: 3 rows counted
    // together and 0.10 + 0.20 + 0.20 = 0.50.
    QTest::newRow("missing category field: all rows in one empty category")
        << ThreeRows << "NO_SUCH_FIELD" << first << QStringList{"Кол-во:QTY:count", "Сумма:AMOUNT:sum"} << ""
        << QStringList{"3", "0.50"};
    // As text the order would be 01.02.2026, 05.01.2026, 31.12.2025. Sorting has to use the
    // field's value, not the caption made from it.
    QTest::newRow("dates sort by date, not by text")
        << ThreeRows << "DAT" << asc << QStringList{"Кол-во:QTY:count"} << "31.12.2025|05.01.2026|01.02.2026"
        << QStringList{"1|1|1"};
    // Sorted as text these would come out as 10, 100, 9.
    QTest::newRow("numbers sort by value")
        << "('a'::text, 10::numeric, 10, NULL::date), ('b', 9, 9, NULL), ('c', 100, 100, NULL)" << "QTY" << asc
        << QStringList{"Кол-во:QTY:count"} << "9|10|100" << QStringList{"1|1|1"};
    // Sorting by character code would put both capitalised words first: Альфа, Вега, альфа, бета.
    // Ignoring case affects the order only; Альфа and альфа remain two categories with one row
    // each.
    QTest::newRow("texts sort alphabetically, case aside")
        << "('бета'::text, 1::numeric, 1, NULL::date), ('Альфа', 1, 1, NULL), ('Вега', 1, 1, NULL), ('альфа', 1, 1, NULL)"
        << "CAT" << asc << QStringList{"Кол-во:QTY:count"} << "Альфа|альфа|бета|Вега" << QStringList{"1|1|1|1"};
}

void TestCharts::valuesByCategory()
{
    QFETCH(QString, values);
    QFETCH(QString, categoryField);
    QFETCH(CategoryOrder, order);
    QFETCH(QStringList, series);
    QFETCH(QString, categories);
    QFETCH(QStringList, expected);

    auto q = rows(values);
    // Declared after the query and before the view, so at the end of the test the view is
    // destroyed first, then the source, then the query.
    ado::DataSource source(q.get());
    ChartView view;
    // The source is bound before the field, the order and the series are set, so the result has to
    // reflect setters called on a bound view. The next tests also bind last or rebind.
    view.setDataSource(&source);
    view.setCategoryField(categoryField);
    view.setCategoryOrder(order);
    for (const QString& s : series) {
        const QStringList p = s.split(QLatin1Char(':'));
        // Anything other than "sum" in the third part becomes a count.
        view.addSeries(p[0], p[1], p[2] == QLatin1String("sum") ? Summary::Sum : Summary::Count);
    }
    const ChartData& d = view.data();
    QCOMPARE(categoriesOf(d), categories);
    QCOMPARE(valuesOf(d), expected);
    QCOMPARE(int(d.series.size()), series.size());
    // The caption is the part before the first colon. Each data row has at least one series, so
    // index 0 exists on both sides.
    QCOMPARE(d.series[0].caption, series[0].section(QLatin1Char(':'), 0, 0));
}

// A view that needs its category field draws nothing over rows without it, and
// follows the field once the rows have it.
void TestCharts::requiredCategoryField()
{
    auto q = rows(ThreeRows);
    ado::DataSource source(q.get());
    ChartView view;
    view.setDataSource(&source);
    view.setCategoryField(QStringLiteral("NO_SUCH_FIELD"));
    view.addSeries(QStringLiteral("Кол-во"), QStringLiteral("QTY"), Summary::Count);
    // Compares the list itself, because categoriesOf gives the same empty string for no category
    // and for one empty category.
    QCOMPARE(view.data().categories, QStringList{QString()});   // one empty category holding every row
    QCOMPARE(valuesOf(view.data()), QStringList{"3"});
    // Same rows and same missing field as above: only this switch turns the single catch-all
    // category into no series and no points.
    view.setCategoryFieldRequired(true);
    QVERIFY(!view.data().hasPoints());
    QVERIFY(view.data().series.empty());
    // A chart without points still gives a picture, so callers that draw or export it need no
    // special case.
    QVERIFY(!view.image(QSize(200, 150)).isNull());
    // Only the field name changes. The view must recompute by itself, with the required switch
    // still on.
    view.setCategoryField(QStringLiteral("CAT"));
    QCOMPARE(categoriesOf(view.data()), QStringLiteral("Б|А"));
    QCOMPARE(valuesOf(view.data()), QStringList{"2|1"});
}

void TestCharts::bindUnbindAndResetLeaveNoStaleCategories()
{
    auto q = rows(ThreeRows);
    ado::DataSource source(q.get());
    ChartView view;
    view.setCategoryField(QStringLiteral("CAT"));
    view.addSeries(QStringLiteral("Кол-во"), QStringLiteral("QTY"), Summary::Count);
    view.setDataSource(&source);
    QCOMPARE(categoriesOf(view.data()), QStringLiteral("Б|А"));

    // the same query reopened on other rows
    q->close();
    // The view stays bound while its query is closed. It must show no categories rather than the
    // last ones computed.
    QCOMPARE(categoriesOf(view.data()), QString());
    // Only the query is touched here. The view has to learn of the new rows through the data
    // source.
    q->setSql(QStringLiteral("select * from (values ('В'::text, 1::numeric, 1, NULL::date)) as t(CAT, AMOUNT, QTY, DAT)"));
    q->open();
    QCOMPARE(categoriesOf(view.data()), QStringLiteral("В"));

    // the data source handed another dataset
    auto other = rows(QStringLiteral("('Г'::text, 1::numeric, 1, NULL::date), ('Д', 1, 1, NULL)"));
    // The first query is still open with its own row, so the categories must come from the dataset
    // the source holds now.
    source.setDataSet(other.get());
    QCOMPARE(categoriesOf(view.data()), QStringLiteral("Г|Д"));

    // unbound: nothing at all
    view.setDataSource(nullptr);
    // Checked on the list itself, so that one empty category would not pass for none.
    QVERIFY(view.data().categories.isEmpty());
    QVERIFY(!view.data().hasPoints());

    // values handed over by code replace any binding, and a new binding replaces them
    ChartData fed;
    fed.categories = QStringList{QStringLiteral("Ячейка 1"), QStringLiteral("Ячейка 2")};
    // The members are caption, whether there are values, and the values, one per category in the
    // same order.
    fed.series.push_back({QStringLiteral("Сумма"), true, {ado::Decimal(3), ado::Decimal(4)}});
    // Bound again first, so that setValues has a binding to drop. The null data source checked
    // below shows that it did.
    view.setDataSource(&source);
    view.setValues(fed);
    QCOMPARE(view.dataSource(), nullptr);
    QCOMPARE(categoriesOf(view.data()), QStringLiteral("Ячейка 1|Ячейка 2"));
    other->close();   // no longer bound: changes nothing
    QCOMPARE(categoriesOf(view.data()), QStringLiteral("Ячейка 1|Ячейка 2"));
    // Reopened so that the rebinding below finds rows again. The source has held this dataset all
    // along.
    other->open();
    view.setDataSource(&source);
    QCOMPARE(categoriesOf(view.data()), QStringLiteral("Г|Д"));

    // the dataset gone: nothing stale
    other.reset();
    // The view is still bound to a source whose dataset has just been destroyed. Reading the data
    // must give nothing and must not touch the old dataset.
    QVERIFY(view.data().categories.isEmpty());
}

// Counts computations instead of looking at results. Eleven levels share one source, and a hidden
// one should cost nothing until it is shown.
void TestCharts::onlyTheShownViewComputes()
{
    auto q = rows(ThreeRows);
    ado::DataSource source(q.get());
    QWidget window;
    auto* grid = new ChartGrid(&window);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(grid);
    for (int i = 0; i < 11; ++i) {
        ChartView* v = grid->addLevel(QStringLiteral("Разрез %1").arg(i), QStringLiteral("View%1").arg(i));
        v->setCategoryField(QStringLiteral("CAT"));
        v->addSeries(QStringLiteral("Кол-во"), QStringLiteral("QTY"), Summary::Count);
        v->setDataSource(&source);
    }
    window.resize(500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets pending updates run before the counters are read.
    QCoreApplication::processEvents();
    auto counts = [grid] {
        QList<int> out;
        for (ChartView* v : grid->views())
            out << v->computeCount();
        return out;
    };
    QList<int> expected(11, 0);
    // The first level added is the active one. Its field, series and source were set one by one,
    // yet it has computed only once.
    expected[0] = 1;
    QCOMPARE(counts(), expected);

    // the list reopened: the shown view follows once, the hidden ones wait
    q->close();
    q->open();
    QCoreApplication::processEvents();
    // Closing and reopening are two changes but only one more computation: 2, not 3. No events run
    // between the two calls, so the view can take them together.
    expected[0] = 2;
    QCOMPARE(counts(), expected);

    // another level shown: it computes then, once
    grid->setActiveLevel(7);
    QCoreApplication::processEvents();
    expected[7] = 1;
    // Level 0 stays at 2 although it was shown before. Only the level coming into view computes.
    QCOMPARE(counts(), expected);
    QCOMPARE(grid->focusedView()->objectName(), QStringLiteral("View7"));
    // Read last, after the counters have been compared.
    QCOMPARE(categoriesOf(grid->focusedView()->data()), QStringLiteral("Б|А"));
}

// ---------------------------------------------------------------- drawing

void TestCharts::everyKindIsDrawnAtTheAskedSize_data()
{
    QTest::addColumn<DiagramKind>("kind");
    // The rows come from the list of kinds itself, so a kind added there is drawn here too. The
    // key of the kind serves as the row's name.
    for (DiagramKind k : diagramKinds())
        QTest::newRow(diagramKindKey(k)) << k;
}

void TestCharts::everyKindIsDrawnAtTheAskedSize()
{
    QFETCH(DiagramKind, kind);
    auto q = rows(ThreeRows);
    ado::DataSource source(q.get());
    ChartView view;   // never shown
    view.setDataSource(&source);
    view.setCategoryField(QStringLiteral("CAT"));
    view.addSeries(QStringLiteral("Сумма"), QStringLiteral("AMOUNT"), Summary::Sum);
    view.addSeries(QStringLiteral("Кол-во"), QStringLiteral("QTY"), Summary::Count);
    view.setDiagramKind(kind);
    view.setTitle(QStringLiteral("Продажи"));
    view.setValueCaptionsVisible(true);
    // The view has no window and no size of its own, so layout and drawing have to follow the size
    // asked for here.
    const QImage image = view.image(QSize(420, 300));
    QCOMPARE(image.size(), QSize(420, 300));
    // Optional: with the variable set, each picture is also saved for a look by eye. The result of
    // the test does not depend on it.
    if (!qEnvironmentVariableIsEmpty("TAVRIN_GRAB_DIR"))
        image.save(QDir(qEnvironmentVariable("TAVRIN_GRAB_DIR")).filePath(QStringLiteral("chart_kind_%1.png").arg(int(kind))));
    // The title and both series are set for this kind too, but nothing in a strong colour may be
    // drawn.
    if (kind == DiagramKind::None)
        QCOMPARE(colouredPixels(image), 0);
    else
        QVERIFY2(colouredPixels(image) > 500, qPrintable(QString::number(colouredPixels(image))));
    // Making the picture must not show the widget as a side effect.
    QVERIFY(!view.isVisible());
}

void TestCharts::renderDrawsIntoTheTargetOnly()
{
    ChartView view;
    ChartData d;
    d.categories = QStringList{QStringLiteral("А"), QStringLiteral("Б")};
    d.series.push_back({QStringLiteral("Сумма"), true, {ado::Decimal(5), ado::Decimal(7)}});
    view.setValues(d);
    QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before coloured ones are counted.
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    // The target starts at x 200 and y 100, leaving a strip on the left and one above that have to
    // stay uncoloured.
    view.render(&p, QRectF(200, 100, 380, 280));
    // The painter has to finish before the canvas is read.
    p.end();
    QCOMPARE(colouredPixels(canvas, QRect(0, 0, 200, 400)), 0);
    QCOMPARE(colouredPixels(canvas, QRect(0, 0, 600, 100)), 0);
    QVERIFY(colouredPixels(canvas, QRect(200, 100, 380, 280)) > 1000);
}

// ---------------------------------------------------------------- texts and controls

namespace {
// Translates just two texts of the context "grid", enough to see a language change in both a hint
// and the diagram list.
class RussianChartTexts : public QTranslator {
public:
    // Qt sends no language change for a translator that reports itself empty, and one without a
    // loaded file does so by default.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "grid") != 0)
            return {};
        if (qstrcmp(source, "%s for %s is %s") == 0)
            return QStringLiteral("%s для %s есть %s");
        if (qstrcmp(source, "Column diagram") == 0)
            return QStringLiteral("Гистограмма");
        return {};
    }
};
} // namespace

void TestCharts::hintsAndToolboxTexts()
{
    auto q = rows(ThreeRows);
    ado::DataSource source(q.get());
    ChartView view;
    view.setDataSource(&source);
    view.setCategoryField(QStringLiteral("CAT"));
    view.addSeries(QStringLiteral("Сумма"), QStringLiteral("AMOUNT"), Summary::Sum);
    // The arguments are series index, then category index. Б is category 0 with 0.10 + 0.20, and
    // the sum keeps its two decimals.
    QCOMPARE(view.valueHint(0, 0), QStringLiteral("Сумма for Б is 0.30"));
    // There are only two categories, so index 9 is out of range and gives an empty hint.
    QCOMPARE(view.valueHint(0, 9), QString());
    QCOMPARE(view.diagramSelector()->currentText(), QStringLiteral("Column diagram"));
    QCOMPARE(view.customizeButton()->text(), QStringLiteral("Customize Chart"));

    // a translator installed later reaches views that exist already
    RussianChartTexts russian;
    QCoreApplication::installTranslator(&russian);
    // A failed comparison returns from the test at once. The guard takes the translator out in
    // that case too, so later tests still see the English texts, and it runs before the translator
    // itself is destroyed.
    auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&russian); });
    QCoreApplication::processEvents();   // the language change reaches the widgets
    QCOMPARE(view.valueHint(0, 1), QStringLiteral("Сумма для А есть 0.20"));
    QCOMPARE(view.diagramSelector()->currentText(), QStringLiteral("Гистограмма"));
    // a category holding "%s" is not read as a placeholder
    ChartData d;
    d.categories = QStringList{QStringLiteral("50%s")};
    d.series.push_back({QStringLiteral("%s"), true, {ado::Decimal(1)}});
    view.setValues(d);
    // Filling the placeholders one after another would go wrong here: the caption puts a new "%s"
    // at the front, the category would land in it, and the value would land inside the category as
    // "501". All three have to be placed in a single pass over the pattern.
    QCOMPARE(view.valueHint(0, 0), QStringLiteral("%s для 50%s есть 1"));
}

// Another user's category values and captions reach the chart as text, never as
// markup (the diagrams read rich text), and two categories that read alike keep two
// places on the axis.
void TestCharts::textsOfTheRowsAreShownAsTyped()
{
    ChartView view;
    ChartData d;
    // The last two categories are both empty, so they are the pair that reads alike.
    d.categories = QStringList{QStringLiteral("<b>x</b>"), QStringLiteral("<img src=\"/etc/a.png\">"), QString(),
                               QString()};
    d.series.push_back({QStringLiteral("A & <i>B</i>"), true,
                        {ado::Decimal(1), ado::Decimal(2), ado::Decimal(3), ado::Decimal(4)}});
    view.setValues(d);
    view.setTitle(QStringLiteral("<u>Итоги</u>"));
    view.resize(500, 350);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The chart pointer is kept and used again after the change to a pie below, so the view must
    // keep its QChart and exchange only what is in it.
    QChart* chart = view.findChild<QChartView*>()->chart();
    QCOMPARE(chart->title(), QStringLiteral("&lt;u&gt;Итоги&lt;/u&gt;"));
    // value(0) gives null on an empty list and the cast passes null on, so a missing axis fails
    // the check below instead of crashing.
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // QBarCategoryAxis takes each label only once. Four entries therefore mean that the view made
    // the two empty labels differ; otherwise the fourth value would lose its place.
    QCOMPARE(axis->count(), 4);
    QCOMPARE(axis->at(0), QStringLiteral("&lt;b&gt;x&lt;/b&gt;"));
    QCOMPARE(axis->at(1), QStringLiteral("&lt;img src=&quot;/etc/a.png&quot;&gt;"));
    auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().value(0)->label(), QStringLiteral("A &amp; &lt;i&gt;B&lt;/i&gt;"));
    testenv::grabTo(&view, QStringLiteral("chart_plain_texts.png"));
    view.setDiagramKind(DiagramKind::Pie);
    // Lets the change of diagram finish before its series are looked up.
    QCoreApplication::processEvents();
    auto* pie = qobject_cast<QPieSeries*>(chart->series().value(0));
    QVERIFY(pie);
    QCOMPARE(pie->slices().value(0)->label(), QStringLiteral("&lt;b&gt;x&lt;/b&gt;"));
}

void TestCharts::toolboxSwitchesTheDiagram()
{
    ChartView view;
    QSignalSpy changed(&view, &ChartView::diagramKindChanged);
    QComboBox* selector = view.diagramSelector();
    // One entry per choice offered; this number has to change when a kind is added to the
    // selector.
    QCOMPARE(selector->count(), 9);
    // The entries carry the kind as an int, so the lookup does not depend on their order or
    // language.
    selector->setCurrentIndex(selector->findData(int(DiagramKind::Pie)));
    // QComboBox emits activated only for a choice by the user. Setting the index from code does
    // not, so the signal is sent by hand.
    Q_EMIT selector->activated(selector->currentIndex());
    QCOMPARE(view.diagramKind(), DiagramKind::Pie);
    QCOMPARE(changed.count(), 1);
    // The other direction: a kind set from code has to move the selector along.
    view.setDiagramKind(DiagramKind::StackedBar);
    QCOMPARE(selector->currentData().toInt(), int(DiagramKind::StackedBar));
    view.setToolboxVisible(false);
    QVERIFY(!view.toolboxVisible());
}

void TestCharts::customizeDialogChangesSeriesLegendTitleHints()
{
    ChartView view;
    ChartData d;
    d.categories = QStringList{QStringLiteral("А")};
    d.series.push_back({QStringLiteral("Сумма"), true, {ado::Decimal(1)}});
    d.series.push_back({QStringLiteral("Кол-во"), true, {ado::Decimal(2)}});
    view.setValues(d);
    view.setTitle(QStringLiteral("Было"));

    bool done = false;
    // Has to be set up before the button is clicked, because the click returns only once the modal
    // dialog is closed. The first function recognises the dialog by its name, the second works its
    // controls and closes it with OK.
    testenv::whenModalShows([](QWidget* w) { return w->objectName() == QLatin1String("ChartCustomizeDialog"); },
                            [](QWidget* w) {
                                auto* list = w->findChild<QListWidget*>(QStringLiteral("SeriesList"));
                                QCOMPARE(list->count(), 2);
                                list->item(1)->setCheckState(Qt::Unchecked);
                                auto* pos = w->findChild<QComboBox*>(QStringLiteral("LegendPosition"));
                                // Found by its data rather than by its place in the list, so the
                                // order of the positions may change.
                                pos->setCurrentIndex(pos->findData(int(LegendPosition::Bottom)));
                                w->findChild<QLineEdit*>(QStringLiteral("TitleText"))->setText(QStringLiteral("Стало"));
                                w->findChild<QCheckBox*>(QStringLiteral("ValueHints"))->setChecked(false);
                                w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                            },
                            done);
    view.customizeButton()->click();
    // Without this check, a dialog that never opened would show up only as unchanged settings
    // further down.
    QVERIFY(done);
    QVERIFY(view.isSeriesVisible(0));
    QVERIFY(!view.isSeriesVisible(1));
    QCOMPARE(view.legendPosition(), LegendPosition::Bottom);
    QCOMPARE(view.title(), QStringLiteral("Стало"));
    QVERIFY(!view.valueHints());

    // a hidden series is not drawn: only the first colour is left
    view.setDiagramKind(DiagramKind::Column);
    // Each visible series fills its own step of hue, so the number of strong hues is the number of
    // series drawn: 1 with the second hidden, 2 once it is back.
    QCOMPARE(strongHues(view.image(QSize(300, 200))), 1);
    view.setSeriesVisible(1, true);
    QCOMPARE(strongHues(view.image(QSize(300, 200))), 2);
}

void TestCharts::callersMenuAndMouseMovesWithoutButtons()
{
    ChartView view;
    QMenu menu;
    menu.addAction(QStringLiteral("Печать"));
    view.setContextMenu(&menu);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget* area = view.findChild<QWidget*>(QStringLiteral("ChartArea"));
    // Mouse and context menu events of a scroll area arrive at its viewport, so they are sent
    // there and not to the area itself.
    QWidget* viewport = static_cast<QAbstractScrollArea*>(area)->viewport();

    QSignalSpy moved(&view, &ChartView::mouseMoved);
    // For a move the fourth argument is always NoButton; the buttons being held are the fifth.
    // That one is what differs between this event and the dragging one.
    QMouseEvent free(QEvent::MouseMove, QPointF(50, 60), viewport->mapToGlobal(QPointF(50, 60)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &free);
    QCOMPARE(moved.count(), 1);
    QMouseEvent dragging(QEvent::MouseMove, QPointF(55, 60), viewport->mapToGlobal(QPointF(55, 60)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dragging);
    // Still 1: a move with the left button held is not reported.
    QCOMPARE(moved.count(), 1);

    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(40, 40), viewport->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::sendEvent(viewport, &right);
    // Polls for a while, so the menu may also open after the event handler has returned.
    QTRY_VERIFY(menu.isVisible());
    // An open popup would hold on to the mouse, so it is closed before the test ends.
    menu.hide();
}

void TestCharts::valueCaptionStyleOfAWholeForm()
{
    QWidget form;
    auto* grid = new ChartGrid(&form);
    ChartView* a = grid->addLevel(QStringLiteral("Первый"), QStringLiteral("cxGrid2DBChartView1"));
    ChartView* b = grid->addLevel(QStringLiteral("Второй"), QStringLiteral("cxGrid2DBChartView2"));
    // A view directly on the form, outside any grid. With the two in the grid, one of them on a
    // hidden level, this makes the three counted below.
    auto* loose = new ChartView(&form);
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI Symbol"), QStringLiteral("DejaVu Sans")});
    font.setBold(true);
    font.setPixelSize(13);
    const ValueCaptionStyle style{font, Qt::black};
    QCOMPARE(applyValueCaptionStyle(&form, style), 3);
    // The style is kept per diagram kind, so each kind is asked, not just the current one. None is
    // left out.
    for (ChartView* v : {a, b, loose})
        for (DiagramKind k : diagramKinds())
            if (k != DiagramKind::None)
                QVERIFY2(v->valueCaptionStyle(k) == style, diagramKindKey(k));
    // No form is not an error: zero views are styled.
    QCOMPARE(applyValueCaptionStyle(nullptr, style), 0);
}

void TestCharts::chartGridLevelsAndTree()
{
    QWidget window;
    auto* grid = new ChartGrid(&window);
    const QStringList captions{QStringLiteral("Ответственный"), QStringLiteral("Тип задачи"),
                               QStringLiteral("Статус задачи"), QStringLiteral("День недели")};
    for (int i = 0; i < captions.size(); ++i)
        grid->addLevel(captions[i], QStringLiteral("cxGrid2DBChartView%1").arg(i + 1));
    QCOMPARE(grid->levelCaptions(), captions);
    // The first level added becomes active without being asked for.
    QCOMPARE(grid->activeLevel(), 0);
    QCOMPARE(grid->focusedView()->objectName(), QStringLiteral("cxGrid2DBChartView1"));
    // every view belongs to the window, shown or not
    QCOMPARE(window.findChildren<ChartView*>().size(), 4);

    QTreeWidget tree;
    grid->fillLevelTree(&tree);
    grid->fillLevelTree(&tree);   // again: no duplicates
    QCOMPARE(tree.topLevelItemCount(), 4);
    QCOMPARE(tree.topLevelItem(3)->text(0), QStringLiteral("День недели"));
    // Nothing is current in the tree yet. The answer is null and the active level stays as it was.
    QCOMPARE(grid->activateFromTree(&tree), nullptr);   // no node selected
    QCOMPARE(grid->activeLevel(), 0);
    QSignalSpy changed(grid, &ChartGrid::activeLevelChanged);
    // Selecting a node only marks it; activateFromTree does the switch and returns the view now
    // shown.
    tree.setCurrentItem(tree.topLevelItem(2));
    QCOMPARE(grid->activateFromTree(&tree)->objectName(), QStringLiteral("cxGrid2DBChartView3"));
    QCOMPARE(grid->activeLevel(), 2);
    // One switch gives one signal. The spy was made after the call without a selection, so it
    // covers this switch alone.
    QCOMPARE(changed.count(), 1);
    grid->setActiveLevel(9);   // out of range: nothing
    QCOMPARE(grid->activeLevel(), 2);
    QCOMPARE(grid->viewByName(QStringLiteral("cxGrid2DBChartView4")), grid->levelView(3));
}

// ---------------------------------------------------------------- pictures

namespace {
// a view with values, named like the views of the forms
std::unique_ptr<ChartView> pictureView()
{
    auto view = std::make_unique<ChartView>();
    view->setObjectName(QStringLiteral("cxGrid2DBChartView1"));
    ChartData d;
    d.categories = QStringList{QStringLiteral("Москва"), QStringLiteral("Тверь")};
    d.series.push_back({QStringLiteral("Сумма"), true, {ado::Decimal(12), ado::Decimal(7)}});
    view->setValues(d);
    return view;
}
} // namespace

// The last column says whether the file must give back each pixel. JPEG loses detail, so it is
// judged by its amount of colour.
void TestCharts::picturesReadBack_data()
{
    QTest::addColumn<PictureFormat>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("exact");
    QTest::newRow("bmp") << PictureFormat::Bmp << "bmp" << true;
    QTest::newRow("png") << PictureFormat::Png << "png" << true;
    QTest::newRow("jpeg") << PictureFormat::Jpeg << "jpg" << false;
}

void TestCharts::picturesReadBack()
{
    QFETCH(PictureFormat, format);
    QFETCH(QString, suffix);
    QFETCH(bool, exact);
    QTemporaryDir dir;
    auto view = pictureView();
    // A name outside ASCII, so the path must survive the trip to the file system unchanged.
    const QString file = dir.filePath(QStringLiteral("график.") + suffix);
    saveChartPicture(view.get(), file, format);
    const QImage back(file);
    QCOMPARE(back.size(), QSize(640, 480));
    // Drawn a second time for the comparison, so two drawings of an unchanged view must match
    // pixel for pixel. Both sides are brought to one format, since QImages of different formats
    // never compare equal.
    const QImage drawn = view->image(QSize(640, 480)).convertToFormat(QImage::Format_RGB32);
    if (exact)
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), drawn);
    else
        QVERIFY(colouredPixels(back) > colouredPixels(drawn) / 2);
    // the same name again replaces the file
    saveChartPicture(view.get(), file, format);
    QCOMPARE(QImage(file).size(), QSize(640, 480));
    // One entry after two saves: the second replaced the first, and nothing written on the way is
    // left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);   // no temporary file left
}

void TestCharts::unwritablePictureGivesAnErrorAndNoFile()
{
    QTemporaryDir dir;
    auto view = pictureView();
    // A plain file stands where the path expects a folder. This fails for any user, where a
    // write-protected folder would not stop an administrator.
    QFile blocker(dir.filePath(QStringLiteral("не папка")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = dir.filePath(QStringLiteral("не папка/график.png"));
    // Caught by hand because the message is checked as well: it has to name the file that could
    // not be written.
    try {
        saveChartPicture(view.get(), file, PictureFormat::Png);
        QFAIL("no error");
    } catch (const views::Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("график.png")), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(file));
    // The one file is the blocker itself, so no partly written picture was left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    // A missing view raises the same kind of error as a file that cannot be written.
    QVERIFY_THROWS_EXCEPTION(views::Error, saveChartPicture(nullptr, dir.filePath("x.png"), PictureFormat::Png));
}

void TestCharts::clipboardHoldsThePicture()
{
    auto view = pictureView();
    // Emptied first, so a picture from earlier cannot pass for the one copied here.
    QGuiApplication::clipboard()->clear();
    copyChartToClipboard(view.get());
    const QImage held = QGuiApplication::clipboard()->image();
    QCOMPARE(held.size(), QSize(640, 480));
    // Formats may change on the way through the clipboard, so both are converted before comparing.
    QCOMPARE(held.convertToFormat(QImage::Format_RGB32),
             view->image(QSize(640, 480)).convertToFormat(QImage::Format_RGB32));
}

void TestCharts::htmlPageByteForByte()
{
    QTemporaryDir root;
    // Quotes, an ampersand and angle brackets in one name: each has to be escaped in the page but
    // kept as it is on disk.
    const QString folder = root.filePath(QStringLiteral("Отчёт \"Q&A\" <1>"));
    QVERIFY(QDir().mkdir(folder));
    auto view = pictureView();
    // This name becomes the title of the page and the name of the picture file.
    view->setObjectName(QStringLiteral("Chart&View"));
    const QString page = folder + QStringLiteral("/диаграмма.html");
    const HtmlPageResult result = saveChartHtmlPage(view.get(), page);
    // The folder is named after the whole page name, extension included, with "_files" added.
    const QString pictures = folder + QStringLiteral("/диаграмма.html_files");
    QCOMPARE(result.pictureFolder, pictures);
    QCOMPARE(result.pictureFile, pictures + QStringLiteral("/Chart&View.bmp"));
    QVERIFY(result.pictureWritten);
    QCOMPARE(QImage(result.pictureFile).size(), QSize(640, 480));

    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The picture is referenced by its full path. On disk it is Chart&View.bmp, in the page
    // Chart&amp;View.bmp. The path of the temporary folder goes in unescaped, so it must hold no
    // such characters itself.
    const QByteArray expected = QStringLiteral(
        "<html><head><title>Chart&amp;View</title></head><body><img src=\"%1/Отчёт &quot;Q&amp;A&quot; &lt;1&gt;"
        "/диаграмма.html_files/Chart&amp;View.bmp\"></body></html>").arg(root.path()).toUtf8();
    QCOMPARE(f.readAll(), expected);

    // a second export to the same name replaces page and picture
    f.close();
    saveChartHtmlPage(view.get(), page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);
    // Exactly one picture after two exports, so nothing is numbered or left over.
    QCOMPARE(QDir(pictures).entryList(QDir::Files), QStringList{QStringLiteral("Chart&View.bmp")});
}

void TestCharts::htmlPageWithoutItsPictureFolder()
{
    QTemporaryDir root;
    // a file where the picture folder would go: the folder cannot be made
    QFile blocker(root.filePath(QStringLiteral("chart.html_files")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto view = pictureView();
    const HtmlPageResult result = saveChartHtmlPage(view.get(), root.filePath(QStringLiteral("chart.html")));
    // A missing picture is reported in the result and raises no error, so the page is still
    // written. Callers have to look at this flag.
    QVERIFY(!result.pictureWritten);
    QFile page(root.filePath(QStringLiteral("chart.html")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The page refers to the picture although it is absent. Only the end of the path is compared,
    // since the front is the temporary folder.
    QVERIFY(page.readAll().contains("chart.html_files/cxGrid2DBChartView1.bmp\""));

    // a page that cannot be written: an error and no page
    const QString nowhere = root.filePath(QStringLiteral("нет/chart.html"));
    // The folder "нет" does not exist and is not created. Unlike the missing picture above, a page
    // that cannot be written is an error.
    QVERIFY_THROWS_EXCEPTION(views::Error, saveChartHtmlPage(view.get(), nowhere));
    QVERIFY(!QFile::exists(nowhere));
}

// ---------------------------------------------------------------- the look

void TestCharts::fixtureWindowLooksRight()
{
    // Иванов has two rows, so his amounts add up to 1500.50 and his count is 2, while 06.01.2026
    // holds two different people.
    auto q = rows(QStringLiteral(
        "('Иванов'::text, 1200.50::numeric, 3, date '2026-01-05'), ('Петрова', 800, 5, date '2026-01-06'), "
        "('Иванов', 300, 1, date '2026-01-06'), ('Сидоров', 450.25, 2, date '2026-01-07')"));
    ado::DataSource source(q.get());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Разрезы"));
    auto* layout = new QHBoxLayout(&window);
    auto* tree = new QTreeWidget(&window);
    tree->setHeaderLabel(QStringLiteral("Разрез графика"));
    tree->setMaximumWidth(180);
    auto* grid = new ChartGrid(&window);
    layout->addWidget(tree);
    layout->addWidget(grid, 1);
    // One level per drawing style, so the window shows how the same rows look under different
    // fields and kinds. The captions are UTF-8 and are converted where they are used.
    const struct { const char* caption; const char* field; DiagramKind kind; } levels[] = {
        {"Ответственный", "CAT", DiagramKind::Column},
        {"Дата", "DAT", DiagramKind::Line},
        {"Сумма по ответственным", "CAT", DiagramKind::Pie},
        {"Штук", "CAT", DiagramKind::StackedBar}};
    int n = 0;
    for (const auto& l : levels) {
        ChartView* v = grid->addLevel(QString::fromUtf8(l.caption), QStringLiteral("ChartView%1").arg(++n));
        v->setCategoryField(QLatin1String(l.field));
        v->setCategoryOrder(CategoryOrder::Ascending);
        v->addSeries(QStringLiteral("Сумма"), QStringLiteral("AMOUNT"), Summary::Sum);
        v->addSeries(QStringLiteral("Количество"), QStringLiteral("QTY"), Summary::Count);
        v->setDiagramKind(l.kind);
        v->setTitle(QString::fromUtf8(l.caption));
        v->setValueCaptionsVisible(true);
        v->setDataSource(&source);
    }
    // Filled after the levels exist, because the nodes follow the levels in number and order. The
    // index used for the selection below depends on that.
    grid->fillLevelTree(tree);
    window.resize(900, 520);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    testenv::grabTo(&window, QStringLiteral("chart_grid_column.png"));
    // Node 2 is the pie level. The tree has no connection to the grid here, so the switch is made
    // by the call that follows.
    tree->setCurrentItem(tree->topLevelItem(2));
    grid->activateFromTree(tree);
    QCoreApplication::processEvents();
    testenv::grabTo(&window, QStringLiteral("chart_grid_pie.png"));
    // The pie level computed once, when it was shown. The line level was never opened and stays at
    // 0, even with a source bound and a picture of the window taken.
    QCOMPARE(grid->focusedView()->computeCount(), 1);
    QCOMPARE(grid->levelView(1)->computeCount(), 0);
}

// With widgets in the build this makes a QApplication, which the views need. The moc file is
// included after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
