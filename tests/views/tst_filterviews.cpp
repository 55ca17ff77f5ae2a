// The filter on grid views over a real query, driven offscreen as a user would: a
// two-level filter built in the filter builder narrows the rows shown, the footer sum
// and the rows a bulk command marks; the filter box shows it in words and switches it
// off and on; the header menu's custom filter; typing in the filter row; a list read
// on demand offers none of them; values that do not fit; filter files opened and
// saved from the builder; layouts that do not keep the filter.
#include "Gridselectunit.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "views/ViewTexts.h"
#include "views/filter/CustomFilterDialog.h"
#include "views/filter/FilterBox.h"
#include "views/filter/FilterBuilderDialog.h"
#include "views/filter/FilterFile.h"
#include "views/filter/FilterValueEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace grid;
using views::FilterBuilderDialog;
using views::FilterValueEdit;

namespace {

// Runs `action` on the first visible modal dialog that `isTarget` accepts, inside its
// modal loop; a dialog the action left open is then closed as its close box would.
void onModal(std::function<bool(QDialog*)> isTarget, std::function<void(QDialog*)> action, bool& done)
{
    // Arms the watcher and returns at once. It has to be called before the statement that opens
    // the dialog, because that statement blocks in the dialog's own event loop, and it is that
    // loop which fires the timer. `done` is held by reference, so it must outlive the timer.
    done = false;
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, isTarget, action, &done] {
        // activeModalWidget gives the topmost modal window, so a message box over the builder
        // hides the builder from this check. A window of another kind is left alone and the poll
        // tries again 10 ms later.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !isTarget(dialog))
            return;
        // Stopped before the action runs: the action may open a message box with a nested event
        // loop, and a timer still running there could start the same action again.
        poll->stop();
        // deleteLater rather than delete, since the timer is the sender of the signal being
        // handled and owns the connection this lambda runs from.
        poll->deleteLater();
        action(dialog);
        // A failed QVERIFY inside the action leaves only the action, so the dialog may still be
        // open here. Rejecting it ends its loop and lets the blocked test go on to report the
        // failure.
        if (dialog->isVisible())
            dialog->reject();
        // Set last, so a caller's QVERIFY(done) proves that the dialog came up and the action
        // returned. It doesn't prove that the checks inside the action passed; QtTest records
        // those itself.
        done = true;
    });
    poll->start();
}

// Builds the type test for onModal. qobject_cast goes by the meta-object, so T must be a QObject
// class with Q_OBJECT, and a subclass of T is accepted too.
template <typename T>
std::function<bool(QDialog*)> isA()
{
    return [](QDialog* d) { return qobject_cast<T*>(d) != nullptr; };
}

// the message a filter dialog shows, closed by its OK; the text goes to `said`
void expectMessage(QString& said, bool& done)
{
    // Built on onModal, so the same order holds: arm it first, then do what raises the message. It
    // may be armed inside another onModal action, because that outer timer has already been
    // stopped.
    onModal(isA<QMessageBox>(), [&said](QDialog* d) {
        // The text is copied before the click, while the box surely exists. The static_cast relies
        // on isA<QMessageBox>() having checked the type already.
        said = static_cast<QMessageBox*>(d)->text();
        static_cast<QMessageBox*>(d)->button(QMessageBox::Ok)->click();
    }, done);
}

// Triggers the popup menu's item of that text once the menu shows.
void whenMenuShows(const QString& itemText, bool& done)
{
    // The counterpart of onModal for popup menus, which activeModalWidget doesn't report. It too
    // must be armed before the menu is opened, and `done` must outlive the timer.
    done = false;
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, itemText, &done] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->stop();
        poll->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text() == itemText) {
                // Making the item current and pressing Return goes through the menu's own key
                // handling, so the menu closes and its loop ends as it does for a user. Calling
                // trigger() on the action would leave the menu open.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                done = true;
                return;
            }
        // No item has that exact text: the menu is closed so that its loop ends, and `done` stays
        // false, so the caller's check fails instead of the test hanging.
        menu->close();
    });
    poll->start();
}

// types text as keys (Cyrillic too, which QTest::keyClicks cannot)
void typeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        // Qt's key codes for ASCII letters are those of the capitals, so 'a' is sent as Key_A
        // (0x41) and '1' as Key_1 (0x31). A Cyrillic letter goes out as Key_unknown, and the line
        // edit inserts it from the event's text alone.
        const Qt::Key key = ch.unicode() < 128 ? Qt::Key(QChar(ch).toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, QString(ch), Qt::NoModifier);
    }
}

// Takes the common base class, so push buttons, check boxes and radio buttons all go through it. A
// failed QVERIFY leaves only this helper; the caller runs on with the failure recorded.
void click(QAbstractButton* b)
{
    QVERIFY(b);
    // A mouse click on a disabled button does nothing, so without this check the test would fail
    // later, at some result that doesn't point to the button.
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

// Picks an item by its visible text, as a user would. The text must match an item of the list;
// otherwise the wanted text is put into the failure message.
void choose(QComboBox* box, const QString& text)
{
    QVERIFY(box);
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // setCurrentIndex emits currentIndexChanged but not activated, which Qt keeps for a choice
    // made by the user. Code that listens to activated would miss the choice without this line.
    Q_EMIT box->activated(i);
}

// the condition row widget of the builder's current item
QWidget* currentRow(FilterBuilderDialog* b)
{
    // Null when the tree has no current item or the item carries no widget. Adding a condition or
    // group makes the new condition row current, which is what lets the tests call setCondition
    // straight after the click.
    return b->tree()->itemWidget(b->tree()->currentItem(), 0);
}

// sets the builder's current condition: field, operator and typed value
void setCondition(FilterBuilderDialog* b, const QString& field, FilterOperator op, const QString& typed)
{
    QWidget* row = currentRow(b);
    // The current item may also be a group, whose row has a join box instead of a field and an
    // operator, so the kind of row is checked before its children are used.
    QVERIFY(row && row->objectName() == QStringLiteral("ConditionRow"));
    choose(row->findChild<QComboBox*>(QStringLiteral("ComboField")), field);
    choose(row->findChild<QComboBox*>(QStringLiteral("ComboOperator")), views::operatorText(op));
    // Looked up after the field and the operator are set, because the test below on which input is
    // visible has to see the row in its final state for that pair.
    auto* value = row->findChild<FilterValueEdit*>(QStringLiteral("EditValue1"));
    // An empty text means "leave the value alone"; the "nothing typed" data row uses this to press
    // OK on a condition without a value.
    if (typed.isEmpty())
        return;
    // A value edit holds both a combo box and a line edit and shows the one that suits the
    // condition. isVisible is true only while the dialog itself is shown, so this helper needs an
    // open builder.
    if (value->comboBox()->isVisible()) {
        choose(value->comboBox(), typed);
    } else {
        value->lineEdit()->clear();
        typeText(value->lineEdit(), typed);
    }
}

QPushButton* button(QWidget* dialog, const char* name)
{
    // findChild searches the whole tree below the dialog by object name and gives null when
    // nothing matches; click() turns that null into a test failure.
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

// QtTest runs the private slots as tests in the order declared, apart from initTestCase, init and
// the _data slot, which it calls itself. The tests share one connection and one table, while each
// builds its own query, data source and view through fixture(), so filters don't carry over from
// one test to the next.
class TestFilterViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void builderFilterNarrowsRowsSumsAndMarks();
    void filterBoxSwitchesOffAndClears();
    // QtTest pairs this with the slot of the same name without _data and runs that slot once for
    // each row added here.
    void valuesThatDoNotFitApplyNothing_data();
    void valuesThatDoNotFitApplyNothing();
    void customFilterFromTheHeader();
    void headerBlanksAndAll();
    void typingInTheFilterRow();
    void onDemandListOffersNoFilter();
    void builderFiles();
    void layoutsDoNotKeepTheFilter();
    void datesWithOrWithoutTime();
    void textsFollowTheTranslator();

private:
    // The order of the first three members matters: they are destroyed in reverse, so the view
    // goes before the data source it shows, and the source before the query it reads.
    struct Fixture {
        std::unique_ptr<ado::Query> query;
        std::unique_ptr<ado::DataSource> source;
        std::unique_ptr<BandedTableView> view;
        // The column pointers come from the view's addColumn and are not deleted here; they may be
        // used only while `view` lives.
        Column* name = nullptr;
        Column* city = nullptr;
        Column* amount = nullptr;
        Column* dat = nullptr;
    };
    std::unique_ptr<Fixture> fixture(bool onDemand = false);
    // Gives the IDs of the rows now shown, top to bottom, which is how most tests read a filter's
    // effect.
    QList<int> shownIds(TableView& view);
    // Opened once in initTestCase and used by every fixture. The fixtures are locals of the tests,
    // so they are gone before the connection is.
    std::unique_ptr<ado::Connection> m_conn;
};

void TestFilterViews::initTestCase()
{
    // Done before any query is opened, since AMOUNT is a numeric column and its values are read by
    // the queries that follow.
    ado::registerDecimalType();
    const ado::ConnectionSettings s = testdb::freshDatabase();
    // The expected results rest on these rows. Names 1, 2 and 7 begin with "ив" once case is
    // ignored; row 4 has no amount and no date, row 6 no city; row 3 is dated exactly midnight and
    // row 6 one minute before the year ends. The amounts add up to 1445.64. Changing a row means
    // working out the expectations again.
    testdb::execAsOwner(s.database, QStringLiteral(
        "CREATE SCHEMA IF NOT EXISTS dbo; "
        "CREATE TABLE dbo.T_FILTER_ITEMS (ID int PRIMARY KEY, NAME text, CITY_ID int, AMOUNT numeric(12,2), "
        "  DAT timestamp); "
        "INSERT INTO dbo.T_FILTER_ITEMS VALUES "
        " (1, 'Иванов', 1, 100.00, '2025-01-02 10:30'), "
        " (2, 'ивашкин', 2, 250.50, '2024-12-15 09:00'), "
        " (3, 'Петров', 2, 0.10, '2025-01-02 00:00'), "
        " (4, 'Сидоров', 3, NULL, NULL), "
        " (5, 'O''Brien', 1, 1000.00, '2025-02-01 12:00'), "
        " (6, 'Абрамов', NULL, 12.34, '2024-12-31 23:59'), "
        " (7, 'Иволгин', 3, 5.00, '2025-01-15 08:00'), "
        " (8, 'Яковлев', 2, 77.70, '2025-01-02 18:45')"));
    m_conn = std::make_unique<ado::Connection>();
    m_conn->setSettings(s);
    m_conn->open();
}

void TestFilterViews::init()
{
    // QtTest calls init before each test function and, for a data-driven one, before each data
    // row.
    testenv::isolateConfig();
}

std::unique_ptr<TestFilterViews::Fixture> TestFilterViews::fixture(bool onDemand)
{
    auto f = std::make_unique<Fixture>();
    f->query = std::make_unique<ado::Query>(m_conn.get());
    // Sorting by ID makes the record index equal to ID - 1, which the check of marked records
    // counts on. ischeck isn't a column of the table; the query supplies it as false for each row,
    // so marking starts from nothing marked.
    f->query->setSql(QStringLiteral("select ID, NAME, CITY_ID, AMOUNT, DAT, cast(false as boolean) as ischeck "
                                    "from dbo.T_FILTER_ITEMS order by ID"));
    // Set before open(); the on-demand test closes the query before it changes this and then opens
    // it again.
    f->query->setFetchOnDemand(onDemand);
    f->query->open();
    f->source = std::make_unique<ado::DataSource>(f->query.get());
    f->view = std::make_unique<BandedTableView>();
    BandedTableView& v = *f->view;
    // The band has to exist before the columns, which are put into band 0 below.
    v.addBand(QStringLiteral("Список"));
    v.setDataSource(f->source.get());
    // Field names are plain ASCII, while the captions are Cyrillic in a UTF-8 source, hence the
    // two different conversions.
    const auto add = [&](const char* field, const char* caption) {
        Column* c = v.addColumn(QStringLiteral("Col") + QString::fromLatin1(field));
        c->setFieldName(QString::fromLatin1(field));
        c->setCaption(QString::fromUtf8(caption));
        c->setBand(0);
        return c;
    };
    // The caption is left empty, so the builder has nothing but the field name to offer: the
    // builder test expects "ischeck" first in its list.
    Column* mark = add("ischeck", "");
    mark->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    mark->setWidth(24);
    Column* id = add("ID", "Код");
    id->setVisible(false);                          // hidden columns are offered by the builder too
    f->name = add("NAME", "Наименование");
    f->name->setWidth(150);
    f->city = add("CITY_ID", "Город");
    // CITY_ID holds 1, 2 or 3 but shows a town's name, so the tests can check that filters take
    // and display "Тула" where the data holds 2.
    EditorProperties lookup;
    lookup.lookupItems = {{1, QStringLiteral("Москва")}, {2, QStringLiteral("Тула")}, {3, QStringLiteral("Тверь")}};
    f->city->setEditor(lookup);
    f->amount = add("AMOUNT", "Сумма");
    // The footer sum gives the tests a second witness of the filter besides the rows: it has to
    // follow the rows shown.
    f->amount->setFooterSummary(SummaryKind::Sum);
    f->amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->dat = add("DAT", "Дата");
    f->dat->setEditor(EditorProperties::ofKind(EditorKind::DateTime));
    f->dat->setWidth(130);
    v.resize(700, 380);
    return f;
}

QList<int> TestFilterViews::shownIds(TableView& view)
{
    QList<int> ids;
    // Found by field name although the column is hidden; hiding a column doesn't take its values
    // away.
    Column* id = view.columnByFieldName(QStringLiteral("ID"));
    for (int row = 0; row < view.rowCount(); ++row)
        ids << view.value(view.recordOfRow(row), id).toInt();
    return ids;
}

// ---------------------------------------------------------------- the builder

void TestFilterViews::builderFilterNarrowsRowsSumsAndMarks()
{
    auto f = fixture();
    BandedTableView& view = *f->view;
    view.show();
    // isVisible and the grabbed pictures need a window that is really up, so the test waits for it
    // before checking anything.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.rowCount(), 8);
    QVERIFY(!view.filterBoxWidget()->isVisible());

    // Дата > 01.01.2025 and (Наименование begins with "ив" or Город = Тула)
    bool done = false;
    // Filled inside the action and compared after the dialog has closed. Capturing locals by
    // reference works because showFilterBuilder blocks until then.
    QStringList fieldsOffered;
    onModal(isA<FilterBuilderDialog>(), [&](QDialog* d) {
        auto* b = static_cast<FilterBuilderDialog*>(d);
        QCOMPARE(b->windowTitle(), views::plainText(views::area::FilterBuilder, "Filter builder"));
        QVERIFY(b->findChild<QLabel*>(QStringLiteral("LabelEmptyHint"))->isVisible());
        click(button(b, "ButtonAddCondition"));
        auto* fields = currentRow(b)->findChild<QComboBox*>(QStringLiteral("ComboField"));
        for (int i = 0; i < fields->count(); ++i)
            fieldsOffered << fields->itemText(i);
        setCondition(b, QStringLiteral("Дата"), FilterOperator::Greater, QStringLiteral("01.01.2025"));
        click(button(b, "ButtonAddGroup"));
        // "Add group" puts a new group into the tree together with its first condition and makes
        // that condition current, so the group is the parent of the current item.
        QTreeWidgetItem* group = b->tree()->currentItem()->parent();
        // Had the button added a plain condition, its parent would be the root, and the test would
        // go on to change the join of the whole filter.
        QVERIFY(group && group != b->rootItem());
        // Only the nested group is set to OR. The root keeps its default join, AND, which gives
        // the two-level filter described above.
        choose(b->tree()->itemWidget(group, 0)->findChild<QComboBox*>(QStringLiteral("ComboJoin")),
               views::plainText(views::area::FilterBuilder, "OR"));
        setCondition(b, QStringLiteral("Наименование"), FilterOperator::BeginsWith, QStringLiteral("ив"));
        click(button(b, "ButtonAddCondition"));                   // into the group of the current row
        QCOMPARE(b->tree()->currentItem()->parent(), group);
        setCondition(b, QStringLiteral("Город"), FilterOperator::Equal, QStringLiteral("Тула"));
        // a row added by mistake and removed again
        click(button(b, "ButtonAddCondition"));
        // The row just added is the current one, so it is the row removed; the group must be back
        // at its two conditions.
        click(button(b, "ButtonRemoveRow"));
        QCOMPARE(group->childCount(), 2);
        b->resize(760, 330);
        testenv::grabTo(b, QStringLiteral("filter_builder.png"));
        click(button(b, "ButtonOK"));
        QVERIFY(!b->isVisible());
    }, done);
    QVERIFY(view.showFilterBuilder());
    QVERIFY(done);
    QCOMPARE(fieldsOffered, (QStringList{"ischeck", "Код", "Наименование", "Город", "Сумма", "Дата"}));

    // rows shown: the date compares as a date (15.12.2024 is not after 01.01.2025)
    QCOMPARE(shownIds(view), (QList<int>{1, 3, 7, 8}));
    // Rows 1, 3, 5, 7 and 8 are later than 01.01.2025; of these 1 and 7 begin with "ив", and 3 and
    // 8 are in Тула. Row 2 meets both parts of the OR but dates from December 2024. The sum is
    // 100.00 + 0.10 + 5.00 + 77.70 = 182.80.
    QCOMPARE(view.footerText(f->amount), QStringLiteral("182.80"));
    QVERIFY(view.filterBoxWidget()->isVisible());
    // The words carry the brackets of the nested group, captions instead of field names, and the
    // town's name instead of its number.
    QCOMPARE(view.filterBoxWidget()->filterText(),
             QStringLiteral("Дата is greater than '01.01.2025' and (Наименование begins with 'ив' or Город equals 'Тула')"));
    QCOMPARE(view.filterText(), view.filterBoxWidget()->filterText());
    testenv::grabTo(&view, QStringLiteral("filter_view_builder.png"));

    // the builder opens again on the filter in force
    onModal(isA<FilterBuilderDialog>(), [&](QDialog* d) {
        auto* b = static_cast<FilterBuilderDialog*>(d);
        QCOMPARE(b->readCriteria(false), std::optional<views::FilterCriteria>(view.filter()->criteria()));
        // Two children: the date condition and the OR group, whose own conditions are not counted
        // here.
        QCOMPARE(b->rootItem()->childCount(), 2);
    }, done);
    // True although onModal rejects the dialog after the action: the result tells that the builder
    // was opened, not that OK was pressed. showCustomFilter differs and gives false for a dialog
    // that was cancelled.
    QVERIFY(view.showFilterBuilder());
    QVERIFY(done);

    // marking every row marks only the rows shown
    QCOMPARE(MarkAllRows(&view, true), 4);
    view.filter()->clear();
    QCOMPARE(view.rowCount(), 8);
    // Record indexes count from 0, so 0, 2, 6 and 7 are IDs 1, 3, 7 and 8, the rows the filter
    // showed. The filter is cleared first, to prove that the four hidden records were left
    // unmarked.
    QCOMPARE(GetMarkedRecords(&view), (QList<int>{0, 2, 6, 7}));
    QVERIFY(!view.filterBoxWidget()->isVisible());
}

void TestFilterViews::filterBoxSwitchesOffAndClears()
{
    auto f = fixture();
    BandedTableView& view = *f->view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.filter()->addCondition(QStringLiteral("AMOUNT"), FilterOperator::Less, QStringLiteral("50"));
    // The typed "50" is compared as a number: 0.10, 12.34 and 5.00 pass. As text, "1000.00" would
    // sort before "50" and row 5 would slip in. The empty amount of row 4 is not less than
    // anything.
    QCOMPARE(shownIds(view), (QList<int>{3, 6, 7}));
    views::FilterBox* box = view.filterBoxWidget();
    QVERIFY(box->isVisible());
    QCOMPARE(box->filterText(), QStringLiteral("Сумма is less than '50'"));

    // switched off: every row, the box stays with its words; on again
    click(box->checkBox());
    QVERIFY(!view.filter()->enabled());
    QCOMPARE(view.rowCount(), 8);
    // The sum of the whole table; the empty amount of row 4 adds nothing.
    QCOMPARE(view.footerText(f->amount), QStringLiteral("1445.64"));
    QVERIFY(box->isVisible());
    QCOMPARE(box->filterText(), QStringLiteral("Сумма is less than '50'"));
    click(box->checkBox());
    QCOMPARE(shownIds(view), (QList<int>{3, 6, 7}));
    // 0.10 + 12.34 + 5.00.
    QCOMPARE(view.footerText(f->amount), QStringLiteral("17.44"));

    // "Customize..." opens the builder; the clear button empties the filter and hides the box
    bool done = false;
    // The action is empty: it's enough that the builder opens, and onModal then rejects it, which
    // leaves the filter as it was.
    onModal(isA<FilterBuilderDialog>(), [](QDialog*) {}, done);
    click(box->customizeButton());
    QVERIFY(done);
    click(box->clearButton());
    QVERIFY(view.filter()->isEmpty());
    QCOMPARE(view.rowCount(), 8);
    QVERIFY(!box->isVisible());
    // a view without the box never shows it
    view.setFilterBox(false);
    // The filter is added all the same; only its box stays away.
    view.filter()->addCondition(QStringLiteral("NAME"), FilterOperator::Blanks);
    QVERIFY(!box->isVisible());
}

void TestFilterViews::valuesThatDoNotFitApplyNothing_data()
{
    QTest::addColumn<QString>("field");
    // The operator travels as an int, which QtTest can hold in a data column without a metatype
    // declared for the enum.
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("typed");
    QTest::newRow("letters in a number") << "Сумма" << int(FilterOperator::Equal) << "12a";
    QTest::newRow("31 February") << "Дата" << int(FilterOperator::Less) << "31.02.2024";
    QTest::newRow("nothing typed") << "Наименование" << int(FilterOperator::Equal) << "";
    // A list is split at the semicolons and each part must fit: "1" does, "два" doesn't, and the
    // whole condition is refused rather than cut down to the part that fits.
    QTest::newRow("one of a list") << "Сумма" << int(FilterOperator::In) << "1; два";
    // The same for lookup texts: "Тула" is one of the column's towns, "Казань" isn't.
    QTest::newRow("unknown city") << "Город" << int(FilterOperator::In) << "Тула; Казань";
}

void TestFilterViews::valuesThatDoNotFitApplyNothing()
{
    QFETCH(QString, field);
    QFETCH(int, op);
    QFETCH(QString, typed);
    auto f = fixture();
    BandedTableView& view = *f->view;
    // A filter is put in force first, so that "nothing applied" can be told apart from "the filter
    // was emptied".
    view.filter()->addCondition(QStringLiteral("NAME"), FilterOperator::NonBlanks);
    const views::FilterCriteria before = view.filter()->criteria();
    bool done = false;
    QString said;
    bool stayedOpen = false;
    onModal(isA<FilterBuilderDialog>(), [&](QDialog* d) {
        auto* b = static_cast<FilterBuilderDialog*>(d);
        click(button(b, "ButtonAddCondition"));
        setCondition(b, field, FilterOperator(op), typed);
        if (FilterOperator(op) == FilterOperator::In && field == QStringLiteral("Город")) {
            auto* value = currentRow(b)->findChild<FilterValueEdit*>(QStringLiteral("EditValue1"));
            QVERIFY(value->lineEdit()->isVisible());   // a list of lookup texts is typed
        }
        // Both buttons must refuse the value. Apply comes first; OK can be tried after it only
        // because the refused Apply leaves the dialog open.
        for (const char* which : {"ButtonApply", "ButtonOK"}) {
            bool messageDone = false;
            // Armed before the click, as the click doesn't return until the message box has been
            // closed.
            expectMessage(said, messageDone);
            click(button(b, which));
            QTRY_VERIFY(messageDone);
            QCOMPARE(said, views::text(views::area::FilterBuilder, "Invalid value"));
            QCOMPARE(view.filter()->criteria(), before);
        }
        // Has to be read inside the action, because onModal closes the dialog as soon as the
        // action returns.
        stayedOpen = b->isVisible();
    }, done);
    view.showFilterBuilder();
    QVERIFY(done);
    QVERIFY(stayedOpen);
    QCOMPARE(view.filter()->criteria(), before);

    // a decimal comma reads as a number, and Apply applies without closing
    onModal(isA<FilterBuilderDialog>(), [&](QDialog* d) {
        auto* b = static_cast<FilterBuilderDialog*>(d);
        // The builder opens with the NAME condition in force, so it is emptied first to test the
        // amounts alone.
        click(button(b, "ButtonClearAll"));
        click(button(b, "ButtonAddCondition"));
        setCondition(b, QStringLiteral("Сумма"), FilterOperator::Between, QStringLiteral("0,1"));
        typeText(currentRow(b)->findChild<FilterValueEdit*>(QStringLiteral("EditValue2"))->lineEdit(),
                         QStringLiteral("77,7"));
        click(button(b, "ButtonApply"));
        QVERIFY(b->isVisible());
        // Both ends of the range count: 0.10 and 77.70 are in, along with 5.00 and 12.34, while
        // 100.00 is out.
        QCOMPARE(shownIds(view), (QList<int>{3, 6, 7, 8}));
        click(button(b, "ButtonCancel"));
    }, done);
    view.showFilterBuilder();
    QVERIFY(done);
    // Cancel closes the builder but doesn't take back what Apply has already put in force.
    QCOMPARE(shownIds(view), (QList<int>{3, 6, 7, 8}));
}

// ---------------------------------------------------------------- the header menu

void TestFilterViews::customFilterFromTheHeader()
{
    auto f = fixture();
    BandedTableView& view = *f->view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.tableWidget()->horizontalHeader();
    // A point inside the name column, in the coordinates of the header's viewport, which is what
    // customContextMenuRequested carries. The menu acts on the column at this point.
    const QPoint onName(header->sectionViewportPosition(f->name->index()) + 20, header->height() - 8);

    bool menuDone = false;
    bool done = false;
    // Armed before the menu is opened: the menu item brings up the dialog, and by then the test
    // function may be blocked in the menu's loop.
    onModal(isA<views::CustomFilterDialog>(), [&](QDialog* d) {
        auto* c = static_cast<views::CustomFilterDialog*>(d);
        QCOMPARE(c->findChild<QLabel*>(QStringLiteral("LabelColumn"))->text(), QStringLiteral("Наименование"));
        QCOMPARE(c->findChild<QLabel*>(QStringLiteral("LabelShowRows"))->text(),
                 views::plainText(views::area::FilterBuilder, "Show rows where:"));
        // The hints must name the two wildcards, _ for one character and % for a run of them.
        QVERIFY(c->findChild<QLabel*>(QStringLiteral("LabelHintSingle"))->text().contains(QStringLiteral(" _ ")));
        QVERIFY(c->findChild<QLabel*>(QStringLiteral("LabelHintSeries"))->text().contains(QStringLiteral(" % ")));
        choose(c->operatorBox(0), views::operatorText(FilterOperator::Like));
        typeText(c->valueEdit(0)->lineEdit(), QStringLiteral("ив%"));
        click(c->findChild<QRadioButton*>(QStringLiteral("RadioOr")));
        choose(c->operatorBox(1), views::operatorText(FilterOperator::Equal));
        typeText(c->valueEdit(1)->lineEdit(), QStringLiteral("o'brien"));
        testenv::grabTo(c, QStringLiteral("filter_custom.png"));
        click(button(c, "ButtonOK"));
    }, done);
    whenMenuShows(QCoreApplication::translate("filter", "(Custom...)"), menuDone);
    // The signal is emitted by hand in place of a right click. The slot behind it shows the menu,
    // and whenMenuShows picks the item while it's up.
    Q_EMIT header->customContextMenuRequested(onName);
    QVERIFY(menuDone);
    QTRY_VERIFY(done);
    // Like 'ив%' gives 1, 2 and 7, and "o'brien" matches O'Brien in row 5, so both operators
    // ignore case. The quote in the value is an ordinary character and isn't doubled in the words
    // either.
    QCOMPARE(shownIds(view), (QList<int>{1, 2, 5, 7}));
    QCOMPARE(view.filterText(), QStringLiteral("Наименование like 'ив%' or Наименование equals 'o'brien'"));

    // opened again, the dialog shows the column's filter; the second condition goes
    onModal(isA<views::CustomFilterDialog>(), [&](QDialog* d) {
        auto* c = static_cast<views::CustomFilterDialog*>(d);
        QCOMPARE(c->operatorBox(0)->currentText(), views::operatorText(FilterOperator::Like));
        QCOMPARE(c->valueEdit(0)->lineEdit()->text(), QStringLiteral("ив%"));
        QVERIFY(c->findChild<QRadioButton*>(QStringLiteral("RadioOr"))->isChecked());
        QCOMPARE(c->valueEdit(1)->lineEdit()->text(), QStringLiteral("o'brien"));
        // Entry 0 of the second operator box stands for "no condition". The old value is still in
        // its edit, yet it must no longer count, so row 5 drops out below.
        c->operatorBox(1)->setCurrentIndex(0);             // no second condition
        click(button(c, "ButtonOK"));
    }, done);
    QVERIFY(view.showCustomFilter(f->name));
    QVERIFY(done);
    QCOMPARE(shownIds(view), (QList<int>{1, 2, 7}));

    // a value that does not fit keeps the dialog open and the filter as it was
    QString said;
    // Read inside the action for the same reason as in the builder test: the dialog is rejected
    // right after it.
    bool stayedOpen = false;
    onModal(isA<views::CustomFilterDialog>(), [&](QDialog* d) {
        auto* c = static_cast<views::CustomFilterDialog*>(d);
        choose(c->operatorBox(0), views::operatorText(FilterOperator::Greater));
        c->valueEdit(0)->lineEdit()->setText(QStringLiteral("сто"));
        bool messageDone = false;
        expectMessage(said, messageDone);
        click(button(c, "ButtonOK"));
        QTRY_VERIFY(messageDone);
        stayedOpen = c->isVisible();
    }, done);
    // False, because the dialog ends by being rejected. The filter on the name column, set before,
    // stays in force.
    QVERIFY(!view.showCustomFilter(f->amount));
    QVERIFY(done);
    QVERIFY(stayedOpen);
    QCOMPARE(said, views::text(views::area::FilterBuilder, "Invalid value"));
    QCOMPARE(shownIds(view), (QList<int>{1, 2, 7}));
}

void TestFilterViews::headerBlanksAndAll()
{
    auto f = fixture();
    BandedTableView& view = *f->view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.tableWidget()->horizontalHeader();
    // Opens the menu on a column's header and picks one item. The local `done` may go out of scope
    // afterwards because the menu has come and gone by the time the emit returns.
    const auto menuOn = [&](Column* c, const char* item) {
        bool done = false;
        whenMenuShows(QCoreApplication::translate("filter", item), done);
        Q_EMIT header->customContextMenuRequested(QPoint(header->sectionViewportPosition(c->index()) + 10, 10));
        QVERIFY(done);
    };
    menuOn(f->amount, "(Blanks)");
    QCOMPARE(shownIds(view), (QList<int>{4}));
    menuOn(f->amount, "(NonBlanks)");
    // The seven rows with an amount, everything but row 4.
    QCOMPARE(view.rowCount(), 7);
    menuOn(f->city, "(Blanks)");                         // a second column narrows further
    QCOMPARE(shownIds(view), (QList<int>{6}));
    menuOn(f->amount, "(All)");
    // "(All)" drops the condition of its own column only. Row 6 is still the one row without a
    // town, so the list doesn't change until the city's condition goes as well.
    QCOMPARE(shownIds(view), (QList<int>{6}));
    menuOn(f->city, "(All)");
    QCOMPARE(view.rowCount(), 8);
    QVERIFY(view.filter()->isEmpty());
}

// ---------------------------------------------------------------- the filter row

void TestFilterViews::typingInTheFilterRow()
{
    auto f = fixture();
    BandedTableView& view = *f->view;
    view.setFilterRow(true);
    view.setFilterRowHint(QStringLiteral("Фильтр по первым символам"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.tableWidget()->horizontalHeader();
    // Used only to aim: half of this above the header's lower edge falls inside the filter row,
    // which is the lowest part of the header.
    const int rowHeight = view.fontMetrics().height() + 8;
    const auto clickCell = [&](Column* c) -> QLineEdit* {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c->index()) + 10, header->height() - rowHeight / 2));
        // The editor exists only while a cell is being edited, so it's looked up by name after the
        // click and is null if no cell opened.
        return header->viewport()->findChild<QLineEdit*>(QStringLiteral("FilterRowEditor"));
    };
    testenv::grabTo(&view, QStringLiteral("filter_row_empty.png"));

    QLineEdit* editor = clickCell(f->name);
    QVERIFY(editor);
    QVERIFY(editor->hasFocus());
    typeText(editor, QStringLiteral("ив"));
    // QTRY keeps the event loop running until the rows match, so the test doesn't depend on how
    // soon after a key the filter is applied.
    QTRY_COMPARE(shownIds(view), (QList<int>{1, 2, 7}));        // as the user types, case ignored
    QCOMPARE(view.filterRowText(f->name), QStringLiteral("ив"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTRY_COMPARE(view.rowCount(), 3);                          // "и": Иванов, ивашкин, Иволгин
    // The cell now reads "иво", which only Иволгин begins with.
    typeText(editor, QStringLiteral("во"));
    QTRY_COMPARE(shownIds(view), (QList<int>{7}));
    QTest::keyClick(editor, Qt::Key_Return);                   // the cell closes, the filter stays
    QTRY_VERIFY(!header->viewport()->findChild<QLineEdit*>(QStringLiteral("FilterRowEditor")));
    QCOMPARE(shownIds(view), (QList<int>{7}));

    // a second column: a number's text begins with the digits typed
    view.setFilterRowText(f->name, QString());
    // The name's text was emptied just above; otherwise the two columns would narrow the list
    // together, and the result wouldn't show what the amount does by itself.
    editor = clickCell(f->amount);
    QVERIFY(editor);
    typeText(editor, QStringLiteral("1"));
    // The texts 100.00, 1000.00 and 12.34 begin with "1"; compared as a number, 1 would match none
    // of them.
    QTRY_COMPARE(shownIds(view), (QList<int>{1, 5, 6}));
    QVERIFY(view.filterBoxWidget()->isVisible());
    QCOMPARE(view.filterBoxWidget()->filterText(), QStringLiteral("Сумма begins with '1'"));
    testenv::grabTo(&view, QStringLiteral("filter_view_row.png"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!header->viewport()->findChild<QLineEdit*>(QStringLiteral("FilterRowEditor")));

    // a lookup column: the texts shown are what the row reads
    view.setFilterRowText(f->amount, QString());
    view.setFilterRowText(f->city, QStringLiteral("т"));
    // "т" fits Тула (rows 2, 3 and 8) and Тверь (rows 4 and 7). Had the stored numbers been read,
    // nothing would match.
    QCOMPARE(shownIds(view), (QList<int>{2, 3, 4, 7, 8}));
    // a column's filter from elsewhere is not dropped by a cell left as it was
    view.filter()->setColumnItem(QStringLiteral("NAME"),
                                 views::FilterNode::ofCondition({QStringLiteral("NAME"), FilterOperator::EndsWith,
                                                                 QStringLiteral("ов")}));
    // Names ending in "ов" are rows 1, 3, 4 and 6; of these only 3 and 4 are in a town beginning
    // with "т". Row 1 is in Москва and row 6 has no town.
    QCOMPARE(shownIds(view), (QList<int>{3, 4}));
    editor = clickCell(f->name);
    QVERIFY(editor);
    // The cell is empty although the column is filtered, because the ends-with condition wasn't
    // typed here. Leaving the cell with Tab must not take that empty text as a wish to clear the
    // column.
    QCOMPARE(editor->text(), QString());
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_VERIFY(!header->viewport()->findChild<QLineEdit*>(QStringLiteral("FilterRowEditor")));
    QCOMPARE(shownIds(view), (QList<int>{3, 4}));
    // all cleared: the row shows its hint again
    view.filter()->clear();
    QCOMPARE(view.rowCount(), 8);
    QVERIFY(!view.filterBoxWidget()->isVisible());
}

// ---------------------------------------------------------------- lists read on demand

void TestFilterViews::onDemandListOffersNoFilter()
{
    auto f = fixture(true);
    BandedTableView& view = *f->view;
    view.setFilterRow(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.tableWidget()->horizontalHeader();
    QVERIFY(!view.filteringOffered());
    // Measured while the filter row is switched on but not shown; the test compares against it
    // once the list has been read into memory.
    const int headerHeight = header->height();

    // a filter in force is switched off; none of its controls shows or opens
    view.filter()->addCondition(QStringLiteral("AMOUNT"), FilterOperator::Less, 50);
    // The condition is kept but not applied. It comes back into play at the end of this test.
    QVERIFY(!view.filter()->enabled());
    QCOMPARE(view.rowCount(), 8);
    QVERIFY(!view.filterBoxWidget()->isVisible());
    // False here means that no dialog was opened, so neither call blocks and no onModal is needed.
    QVERIFY(!view.showFilterBuilder());
    QVERIFY(!view.showCustomFilter(f->name));
    view.setFilterRowText(f->name, QStringLiteral("ив"));
    QCOMPARE(view.rowCount(), 8);
    // Clicks low in the header, where a filter cell would be if the row were shown.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(f->name->index()) + 10,
                                                                      header->height() - 4));
    QVERIFY(!header->viewport()->findChild<QLineEdit*>(QStringLiteral("FilterRowEditor")));
    view.clearSorting();                                       // that click sorted by the column
    QStringList items;
    // A poll of its own, because it collects the texts of the menu's items instead of picking one.
    // It stops before closing the menu, so the items are gathered once.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            poll->stop();
            for (QAction* a : menu->actions())
                items << a->text();
            menu->close();
        }
    });
    poll->start();
    Q_EMIT header->customContextMenuRequested(QPoint(header->sectionViewportPosition(f->name->index()) + 10, 10));
    // The handler refers to locals of this test, so the timer must not outlive them. A plain
    // delete will do, since its handler isn't running at this point.
    delete poll;
    // Proves that the menu did open; without this, the two checks below would pass on an empty
    // list.
    QVERIFY(!items.isEmpty());
    QVERIFY(!items.contains(QCoreApplication::translate("filter", "(Custom...)")));
    QVERIFY(!items.contains(QCoreApplication::translate("filter", "(Blanks)")));

    // read into memory again: the filter is offered, its box shows it switched off
    f->query->close();
    f->query->setFetchOnDemand(false);
    f->query->open();
    QVERIFY(view.filteringOffered());
    QVERIFY(view.filterBoxWidget()->isVisible());
    // Coming back doesn't switch the filter on by itself: all eight rows stay until the user ticks
    // the box, as the click below does.
    QVERIFY(!view.filterBoxWidget()->filterEnabled());
    QTRY_VERIFY(header->height() > headerHeight);              // the filter row is back
    QCOMPARE(view.rowCount(), 8);
    click(view.filterBoxWidget()->checkBox());
    QCOMPARE(shownIds(view), (QList<int>{3, 6, 7}));
}

// ---------------------------------------------------------------- files

void TestFilterViews::builderFiles()
{
    auto f = fixture();
    QTemporaryDir dir;
    const QList<views::FilterField> fields = f->view->filterFields();
    FilterBuilderDialog builder(fields);
    builder.show();

    // saved, then opened into another builder: the same tree
    const views::FilterCriteria saved = [] {
        views::FilterCriteria c;
        // Chosen to strain the file format: a negated join, a nested group, a value made of quotes
        // and wildcards, a list of values, and an operator without any value.
        c.setRoot(views::FilterNode::ofGroup(views::FilterJoin::NotOr, {
            views::FilterNode::ofCondition({QStringLiteral("NAME"), FilterOperator::Contains, QStringLiteral("'%_\"")}),
            views::FilterNode::ofGroup(views::FilterJoin::And, {
                views::FilterNode::ofCondition({QStringLiteral("CITY_ID"), FilterOperator::In, {}, {}, {1, 3}}),
                views::FilterNode::ofCondition({QStringLiteral("DAT"), FilterOperator::ThisWeek})})}));
        return c;
    }();
    builder.setCriteria(saved);
    // The path has a space and Cyrillic letters on purpose.
    const QString path = dir.filePath(QStringLiteral("мой фильтр.flt"));
    QVERIFY(builder.saveFile(path));
    FilterBuilderDialog other(fields);
    other.show();
    QVERIFY(other.openFile(path));
    const std::optional<views::FilterCriteria> read = other.readCriteria(false);
    // Checked before the optional is dereferenced below.
    QVERIFY(read);
    QCOMPARE(views::displayText(*read, fields), views::displayText(saved, fields));
    // Top-level item 0 is the root group, and its child 1 is the nested group with its two
    // conditions.
    QCOMPARE(other.tree()->topLevelItem(0)->child(1)->childCount(), 2);

    // a damaged file: the message, the tree as it was
    QFile damaged(dir.filePath(QStringLiteral("damaged.flt")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The JSON breaks off in the middle of a condition, after a valid beginning, so a reader that
    // fills the tree as it goes would be caught having changed it.
    damaged.write("{\"format\":\"TavrinDesk filter\",\"version\":1,\"root\":{\"join\":\"and\",\"items\":[{\"field\"");
    damaged.close();
    QString said;
    bool done = false;
    // openFile blocks on its message, so the box has to be awaited before the call.
    expectMessage(said, done);
    QVERIFY(!other.openFile(damaged.fileName()));
    QVERIFY(done);
    QCOMPARE(said, views::text(views::area::FilterBuilder, "Can't build filter from source"));
    QCOMPARE(views::displayText(*other.readCriteria(false), fields), views::displayText(saved, fields));

    // a file of another list: its conditions on columns this view lacks are dropped, with a message
    views::FilterCriteria foreign;
    // PHONE isn't among the fields of the fixture, and AMOUNT is.
    foreign.setRoot(views::FilterNode::ofGroup(views::FilterJoin::And, {
        views::FilterNode::ofCondition({QStringLiteral("PHONE"), FilterOperator::BeginsWith, QStringLiteral("+7")}),
        views::FilterNode::ofCondition({QStringLiteral("AMOUNT"), FilterOperator::Greater, 10})}));
    const QString foreignPath = dir.filePath(QStringLiteral("other.flt"));
    views::saveFilterFile(foreignPath, foreign);
    expectMessage(said, done);
    // Still true: dropping a condition is reported but the file counts as opened. The message ends
    // with the name of the column left out.
    QVERIFY(other.openFile(foreignPath));
    QVERIFY(done);
    QVERIFY2(said.endsWith(QStringLiteral(": PHONE")), qPrintable(said));
    QCOMPARE(views::displayText(*other.readCriteria(false), fields), QStringLiteral("Сумма is greater than '10'"));

    // a view's filter is untouched by what its builder opened and then cancelled
    f->view->filter()->addCondition(QStringLiteral("NAME"), FilterOperator::Blanks);
    const views::FilterCriteria before = f->view->filter()->criteria();
    onModal(isA<FilterBuilderDialog>(), [&](QDialog* d) {
        auto* b = static_cast<FilterBuilderDialog*>(d);
        bool messageDone = false;
        QString message;
        // Opening the foreign file inside the modal builder raises the same message, one modal
        // loop deeper.
        expectMessage(message, messageDone);
        QVERIFY(b->openFile(foreignPath));
        QVERIFY(messageDone);
        click(button(b, "ButtonCancel"));
    }, done);
    f->view->showFilterBuilder();
    QVERIFY(done);
    QCOMPARE(f->view->filter()->criteria(), before);
}

void TestFilterViews::layoutsDoNotKeepTheFilter()
{
    auto f = fixture();
    // The value appears nowhere else in the view, neither in a caption nor in a field name, so
    // finding it in the layout could only mean that the filter was stored. No name begins with it
    // either, so this filter shows no rows.
    f->view->filter()->addCondition(QStringLiteral("NAME"), FilterOperator::BeginsWith, QStringLiteral("ЗНАЧЕНИЕ"));
    f->view->storeToRegistry(QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\Report1"), QStringLiteral("Grid1"));
    const QByteArray layout = f->view->saveLayout();
    QVERIFY(!layout.contains("ЗНАЧЕНИЕ") && !layout.contains(QStringLiteral("ЗНАЧЕНИЕ").toUtf8()));
    // A second fixture starts without a filter, so one found after the restore could only have
    // come from the stored layout.
    auto g = fixture();
    QVERIFY(g->view->restoreFromRegistry(QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\Report1"),
                                         QStringLiteral("Grid1")));
    QVERIFY(g->view->filter()->isEmpty());
    QCOMPARE(g->view->rowCount(), 8);
    // restoring a layout leaves a filter in force alone
    QVERIFY(f->view->restoreLayout(layout));
    // Zero rows show that the filter is still in force; had the restore dropped it, there would be
    // eight.
    QCOMPARE(f->view->rowCount(), 0);
}

void TestFilterViews::datesWithOrWithoutTime()
{
    auto f = fixture();
    f->view->filter()->addCondition(QStringLiteral("DAT"), FilterOperator::Equal, QStringLiteral("02.01.2025"));
    // A date typed without a time means its midnight, and only row 3 has exactly that moment; rows
    // 1 and 8 are at 10:30 and 18:45 of the same day.
    QCOMPARE(shownIds(*f->view), (QList<int>{3}));           // midnight alone
    f->view->setDateFilterIgnoresTime(true);
    // The change takes effect on the filter already in force, without setting it again.
    QCOMPARE(shownIds(*f->view), (QList<int>{1, 3, 8}));     // the whole day
    // setConditions replaces the earlier condition; joined to it, the result would have stayed
    // with the second of January.
    f->view->filter()->setConditions({{QStringLiteral("DAT"), FilterOperator::Greater, QStringLiteral("31.12.2024")}});
    // With the time ignored, row 6 falls on 31.12.2024 itself and so isn't after it.
    QCOMPARE(shownIds(*f->view), (QList<int>{1, 3, 5, 7, 8}));
    f->view->setDateFilterIgnoresTime(false);
    QCOMPARE(shownIds(*f->view), (QList<int>{1, 3, 5, 6, 7, 8}));   // 31.12.2024 23:59 is after its midnight
}

void TestFilterViews::textsFollowTheTranslator()
{
    auto f = fixture();
    f->view->filter()->addCondition(QStringLiteral("AMOUNT"), FilterOperator::Blanks);
    FilterBuilderDialog builder(f->view->filterFields());
    // Read before the translator is installed, to have the untranslated words as the starting
    // point.
    QCOMPARE(f->view->filterBoxWidget()->filterText(), QStringLiteral("Сумма is blank"));
    testenv::ContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // A failed QCOMPARE returns from the test at once, and the guard removes the translator even
    // then. It's declared after the translator, so it runs first, while the object still exists.
    auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    // widgets that exist take the texts of a translator installed later
    QTRY_COMPARE(f->view->filterBoxWidget()->filterText(), QStringLiteral("Сумма filter|is blank"));
    // The translator puts its context before each text, so these checks also hold the context a
    // text is looked up in: "grid" for the box, "filterbuilder" for the builder.
    QCOMPARE(f->view->filterBoxWidget()->customizeButton()->text(), QStringLiteral("grid|Customize..."));
    QCOMPARE(builder.windowTitle(), QStringLiteral("filterbuilder|Filter builder"));
    QCOMPARE(button(&builder, "ButtonRemoveRow")->text(), QStringLiteral("filterbuilder|Remove Row"));
}

QTEST_MAIN(TestFilterViews)
#include "tst_filterviews.moc"
