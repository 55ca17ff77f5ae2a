// The goods card's further pages over a real PostgreSQL, offscreen: the kit composition
// filled through the real catalogue (a good twice, the kit itself), quantities typed and
// refused, the footer sum, the last row removed; the suppliers chosen in the real
// counterparty picker with a second choice of the same one refused; the supplier's and
// the reserve's cards opened on the read right alone; the rights off; the remains per
// warehouse, the reserve documents and the movements of a period with their presets.
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ListTovar.h"
#include "Tfrm_SerchCompanyInDoc.h"
#include "Tfrm_StockDocCard.h"
#include "Tfrm_TovarCard.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// The good under test in the composition tests. init() inserts it under this ID, and
// compositionPicked also adds it to its own composition, so the same number appears there as both
// ID_TOVAR and ID_TOVAR_CHILD.
constexpr int Kit = 1;
constexpr int ReadGroup = 7;      // reads counterparties and stock documents, edits neither
// This group has a row in SETTINGS_ADMIN_USER_OTHER but none in SETTINGS_ADMIN_USER_MODULE, so the
// refusals tested with it come from a missing rights row, not from a stored 'False'.
constexpr int NoReadGroup = 8;    // reads neither

// The main window as these pages reach it: the counterparty picker's list, and the
// counterparty and document cards asked for.
struct PagesLink : TMainWindowLink {
    // IDs in the order the cards were asked for. init() empties this list and the next one, so a
    // test compares them with its own clicks only.
    QList<int> companyCards;
    QList<QPair<int, int>> documentCards;   // counterparty, ID_DOC
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    void ReloadCompanyList(ado::Query* Query, int) override
    {
        // The query may still be open from an earlier filling, so it is closed before its text is
        // replaced. It is left closed: opening it is up to the caller.
        Query->close();
        // coalesce keeps counterparties whose TRASH is NULL in the list. A plain TRASH = 0 would
        // drop them, since a comparison with NULL is never true.
        Query->setSql(QStringLiteral("SELECT * FROM COMPANY WHERE coalesce(TRASH, 0) = 0"));
    }
    void OpenCompanyCard(ado::DataSource* Source) override
    {
        // The ID is taken from the row that is current at the moment of the call, so the recorded
        // number also shows which row the card was standing on.
        companyCards << Source->dataSet()->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    }
    void OpenDocumentCard(int CompanyId, ado::DataSet* List, bool, bool, int, int) override
    {
        // The counterparty comes from the argument and the document from the list's current row.
        // The pair {3, 50} in reserves() therefore checks both sources.
        documentCards << qMakePair(CompanyId, List->fieldByName(QStringLiteral("ID_DOC")).asInteger());
    }
};

QString decimalText(const QVariant& v)
{
    // NULL or an invalid value gives an empty text, which keeps "no quantity" apart from a stored
    // 0. Going through double drops the trailing zeros of the column's scale, so 6.50 reads "6.5".
    // QString::number prints six significant digits by default, so fixture quantities have to stay
    // short: 1234567 would read "1.23457e+06".
    return v.isValid() && !v.isNull() ? QString::number(ado::Decimal::fromVariant(v).toDouble()) : QString();
}

} // namespace

// Drives the goods card the way a user would and checks the outcome in four places: the page's
// dataset, the tables themselves, the calls recorded in link, and the messages collected in
// script. init() rebuilds the goods before each test; the test adds its rows, opens a card with
// card(), and switches pages with clickBar(). A dialog that a click will open must have its
// testwin::watch handler set before that click, because the handler is what works the dialog and
// closes it.
class TestGoodsCardPages : public DataModuleTestBase {
    Q_OBJECT

    PagesLink link;

    // The caller owns the returned window and must keep it while it uses the pointer from
    // cardOf(), which points into it. Tests end with reject(), which also runs the card's own
    // closing logic, as closeOffersPendingEdits shows.
    std::unique_ptr<TModalWindow> card(int good)
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_TovarCard"), true);
        // The good is set before show(), so the card already knows which good it belongs to when
        // it appears.
        w->Set("GoodId", good);
        w->Window()->show();
        return w;
    }
    static Tfrm_TovarCard* cardOf(TModalWindow& w) { return qobject_cast<Tfrm_TovarCard*>(w.Window()); }
    static void clickBar(Tfrm_TovarCard* k, const char* name)
    {
        auto* b = k->findChild<QAbstractButton*>(QLatin1String(name));
        // A missing button fails with its name. QVERIFY2 returns from this helper only, so the
        // calling test carries on to its next line with the failure recorded.
        QVERIFY2(b, name);
        // click() does nothing on a disabled button, so a test that needs the command to be
        // available has to check isEnabled() itself, as rightsOff does for the opposite case.
        b->click();
    }
    // the list's rows, each field of Fields as text, joined by "|"
    static QStringList rowsOf(ado::DataSet* d, const QStringList& Fields)
    {
        QStringList rows;
        // Rows come in the dataset's own order and are not sorted here, so the expected lists in
        // the tests also fix the order in which the page shows its rows.
        d->forEachRow([&](int row) {
            QStringList cells;
            for (const QString& f : Fields) {
                const QVariant v = d->value(row, d->fieldIndex(f));
                // Only a value that really holds a Decimal goes through decimalText, so a quantity
                // of 3.00 compares as "3". Other types keep their own toString(), and NULL becomes
                // an empty cell, which is why an expected row can contain "||".
                cells << (ado::Decimal::canConvert(v) && v.metaType().id() == qMetaTypeId<ado::Decimal>()
                              ? decimalText(v) : v.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        });
        return rows;
    }
    // the catalogue, opened by the card, marks the goods and returns them with "Выбрать"
    void pickInCatalogue(const QList<int>& goods)
    {
        // Call this before the click that opens the catalogue; the handler runs once the window is
        // up. The list is captured by value because the handler outlives this call.
        testwin::watch(QStringLiteral("Tfrm_ListTovar"), [goods](QDialog* w) {
            auto* c = qobject_cast<Tfrm_ListTovar*>(w);
            QVERIFY(c);
            const int key = c->ADOQueryTovar->fieldIndex(QStringLiteral("ID_TOVAR"));
            // Marks go on the rows whose key matches, wherever they stand in the catalogue. An ID
            // that is not listed marks nothing. The order of the goods in the list does not decide
            // the order of the added rows: {2, 3, Kit} comes back with the kit first in
            // compositionPicked.
            for (int good : goods)
                c->ADOQueryTovar->forEachRow([&](int row) {
                    if (c->ADOQueryTovar->value(row, key).toInt() == good)
                        MarkRecord(c->cxGridItemsDBTableView, row, true);
                });
            c->findChild<QAbstractButton*>(QStringLiteral("ToolButtonSelect"))->click();
        });
    }
    // the counterparty picker, opened by the card, chooses the counterparty; a refused
    // choice leaves it open, and the user closes it
    void pickSupplier(int company)
    {
        testwin::watch(QStringLiteral("Tfrm_SerchCompanyInDoc"), [company](QDialog* w) {
            auto* p = qobject_cast<Tfrm_SerchCompanyInDoc*>(w);
            QVERIFY(p);
            // The picker's button acts on the current row, so the list is first moved to the
            // wanted counterparty. If it is not in the list the handler stops here with a failure.
            QVERIFY(p->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), company));
            p->findChild<QAbstractButton*>(QStringLiteral("cxButtonSelect"))->click();
            // An accepted choice has already closed the picker. After a refusal it is still
            // visible and has to be closed here, or the click that opened it would not return.
            if (w->isVisible())
                w->reject();
        });
    }
    // a value typed into a cell of the view, as its in-place editor hands it over
    static bool type(grid::TableView* v, int record, const QString& field, const QString& text)
    {
        // Goes straight to the view's model, with no editor widget and no Enter. The value stays
        // pending, which lets a test look at the Save button before anything is stored. The record
        // number is turned into a view row first, and the result is false if the model refuses the
        // text.
        QAbstractItemModel* m = v->viewModel();
        return m->setData(m->index(v->rowOfRecord(record), v->columnByFieldName(field)->index()), text, Qt::EditRole);
    }
    // the page as the user sees it, once its columns are fitted to the width
    static void grab(QWidget* w, const QString& name)
    {
        QTest::qWait(20);
        testenv::grabTo(w, name);
    }
    // a value typed into the cell's in-place editor and Enter pressed, as a user does
    static void typeInCell(grid::TableView* v, int record, const QString& field, const QString& text)
    {
        // The editor opens on the focused cell, so both record and column are set before
        // showEditor(). Unlike type(), this path ends with Enter and so covers storing as well.
        v->setFocusedRecord(record);
        v->setFocusedColumn(v->columnByFieldName(field));
        v->showEditor();
        auto* editor = qobject_cast<QLineEdit*>(v->activeEditor());
        QVERIFY(editor);
        editor->selectAll();
        // Typing an empty text sends no keys, and the selected old value would stay in the editor.
        // It is cleared explicitly so that the "emptied" case really hands over an empty cell.
        if (text.isEmpty())
            editor->clear();
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Gives the event loop a moment, so that work queued by Enter has run before the caller
        // looks at the table and the buttons.
        QTest::qWait(20);
    }
    static QAction* popupAction(grid::TableView* v, const char* button)
    {
        // A button's twin in the grid's context menu carries the button's name plus "Popup":
        // "dxBarButtonCompositionDelete" is found as "dxBarButtonCompositionDeletePopup". The
        // result is null if the view has no such action, and callers use it without checking.
        for (QAction* a : v->actions())
            if (a->objectName() == QLatin1String(button) + QStringLiteral("Popup"))
                return a;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase([] {
            stock::InstallStockWindows();
            counterparties::InstallCompanyPicker();
        });
        // The global points at a member of this test object, so it is valid only while the object
        // lives; cleanupTestCase resets it.
        MainWindowLink = &link;
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        // User 1 is the manager 'Анна' inserted just below. The group is not set here, because
        // init() sets it anew for each test.
        frm_ConectWindow->CurrentUserId = 1;
        // Reference rows that init() does not truncate, so they are shared by the whole run and a
        // test that adds to them must remove its own rows. Group 7 may read modules 1 and 6 but
        // edit neither. Document 50 belongs to counterparty 3 and is the sales document that
        // reserve 20 of stockFixture() refers to.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (1, 'Анна', 'anna', 'True', 7);"
             "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
             " (7, 1, 'True', 'False'), (7, 6, 'True', 'False');"
             "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7), (8);"
             "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             " (1, 'Поставщик А', 1, 0), (2, 'Поставщик Б', 1, 0), (3, 'Клиент', 1, 0);"
             "INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной'), (2, 'Второй');"
             "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
             " (1, 'Приход', 1), (2, 'Расход', 2), (5, 'Резерв', 5);"
             "INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES "
             " (1, 'Проведен', 1), (2, 'Черновик', 0);"
             "INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (1, 'Счет');"
             "INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT) VALUES (1, 'Оплачен');"
             "INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, ID_PRIZNZK_DOC, NUMBER_DOC, DATA_DOC, ID_MANAGER) "
             " VALUES (50, 3, 1, 1, '15', '2026-03-02', 1);");
    }
    void cleanupTestCase()
    {
        // The link is cleared before the database closes, so nothing that runs during closing can
        // reach this object through the global. The window pointer is likewise nulled after its
        // delete, so that it does not dangle.
        MainWindowLink = nullptr;
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // The edit right and the group are set for each test, so rightsOff and the tests with
        // another group may change them without putting them back. Both are changed before the
        // card is opened.
        DataModule1->GeneralRights.UseAdminTovarList = true;
        frm_ConectWindow->CurrentGroupId = ReadGroup;
        link.companyCards.clear();
        link.documentCards.clear();
        // The root group is truncated together with the rest and has to be inserted again. The
        // goods get explicit IDs 1 to 4, which do not advance the sequence, so setval moves it to
        // 100 and the next generated ID is 101 instead of colliding with 1.
        exec("TRUNCATE LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR, LIST_TOVAR, LIST_TOVAR_COMPOSITION, LIST_TOVAR_SUPPPLIER, "
             "LIST_TOVAR_GROUPS RESTART IDENTITY;"
             "INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) VALUES (-1, NULL, 'Все товары');"
             "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, CODE) VALUES "
             " (1, 'Набор монтажника', 'K-1'), (2, 'Болт М8', 'B-8'), (3, 'Гайка М8', 'G-8'), (4, 'Шайба', 'S-1');"
             "SELECT setval(pg_get_serial_sequence('dbo.list_tovar', 'id_tovar'), 100);");
    }
    void cleanup()
    {
        // Records of opened windows outlive a test unless they are dropped here; rightsOff relies
        // on starting from an empty list to prove that no dialog was opened.
        testwin::records().clear();
        endTest();
    }

    // three goods picked for a kit, the kit itself among them, then one of them again:
    // four rows with empty quantities, the footer empty until a quantity is typed
    void compositionPicked()
    {
        auto w = card(Kit);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonComposition");
        QCOMPARE(k->findChild<QStackedWidget*>("cxPageControl1")->currentIndex(), int(Tfrm_TovarCard::CompositionPage));
        grid::TableView* v = k->cxGridDBTableViewComposition;
        QCOMPARE(v->rowCount(), 0);
        QCOMPARE(v->emptyText(), QStringLiteral("<Нет стандартных отчетов>"));
        // The kit is picked for itself on purpose: the card accepts it, and the SQL below expects
        // the row 1/1.
        pickInCatalogue({2, 3, Kit});
        clickBar(k, "dxBarButtonCompositionAdd");
        pickInCatalogue({2});
        QTest::keyClick(v->tableWidget(), Qt::Key_Insert);   // the same command on the grid's key
        // concat_ws skips NULL arguments, so a NULL quantity is turned into '-' to stay visible.
        // The text "1/2/-,1/2/-" shows that good 2 holds two separate rows and is not merged into
        // one.
        QCOMPARE(scalar("SELECT string_agg(concat_ws('/', ID_TOVAR, ID_TOVAR_CHILD, coalesce(QNT::text, '-')), ',' "
                        "ORDER BY ID_TOVAR_CHILD, ID_LIST_TOVAR_COMPOSITION) FROM LIST_TOVAR_COMPOSITION").toString(),
                 QStringLiteral("1/1/-,1/2/-,1/2/-,1/3/-"));
        QCOMPARE(v->rowCount(), 4);
        // The second pick is appended after the first, so B-8 stands both in the second row and in
        // the last one.
        QCOMPARE(rowsOf(k->ADOQuery_Composition, {"CODE", "DISCRIPTION_TOVAT"}).join(QLatin1Char(',')),
                 QStringLiteral("K-1|Набор монтажника,B-8|Болт М8,G-8|Гайка М8,B-8|Болт М8"));
        grid::Column* qnt = v->columnByFieldName(QStringLiteral("QNT"));
        // With four NULL quantities the footer holds a real 0, not NULL: decimalText would return
        // an empty text for NULL.
        QCOMPARE(decimalText(v->footerValue(qnt)), QStringLiteral("0"));
        // two quantities typed and stored, the others left empty: the footer sums the typed
        QVERIFY(type(v, 0, QStringLiteral("QNT"), QStringLiteral("2,5")));
        // A typed quantity is pending and enables Save; once stored, nothing is pending and the
        // button goes off again.
        QVERIFY(k->findChild<QAbstractButton*>("dxBarButtonCompositionSave")->isEnabled());
        clickBar(k, "dxBarButtonCompositionSave");
        QVERIFY(!k->findChild<QAbstractButton*>("dxBarButtonCompositionSave")->isEnabled());
        QVERIFY(type(v, 2, QStringLiteral("QNT"), QStringLiteral("4")));
        // The second save calls the card's method directly instead of going through the button;
        // the result has to be the same.
        k->CompositionSaveClick();
        // 2.5 + 4 = 6.5. The next check shows that the two untouched rows are still NULL and were
        // not saved as 0.
        QCOMPARE(scalar("SELECT sum(QNT) FROM LIST_TOVAR_COMPOSITION").toDouble(), 6.5);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_COMPOSITION WHERE QNT IS NULL").toInt(), 2);
        QCOMPARE(decimalText(v->footerValue(qnt)), QStringLiteral("6.5"));
        grab(k, "Tfrm_TovarCard_Composition.png");
        w->Window()->reject();
    }

    // a quantity that is no number or below 0 is refused by the editor, the stored one kept
    void compositionQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        // What the table must hold afterwards. Refused inputs expect "7", the quantity
        // compositionQuantity() inserts before typing.
        QTest::addColumn<QString>("stored");
        QTest::newRow("comma") << "1,25" << true << "1.25";
        QTest::newRow("point") << "3.5" << true << "3.5";
        QTest::newRow("zero") << "0" << true << "0";
        // An emptied cell is a valid input and stores NULL, shown as an empty text. That differs
        // from the "zero" row, where a real 0 is stored.
        QTest::newRow("emptied") << "" << true << "";
        QTest::newRow("letters") << "abc" << false << "7";
        QTest::newRow("below 0") << "-1" << false << "7";
        QTest::newRow("number and letters") << "5pcs" << false << "7";
    }
    void compositionQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, stored);
        exec("INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD, QNT) VALUES (1, 2, 7)");
        auto w = card(Kit);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonComposition");
        grid::TableView* v = k->cxGridDBTableViewComposition;
        // Created before typing, because a spy counts only the signals sent after it was set up.
        QSignalSpy refused(v, &grid::TableView::editError);
        // Enter in the cell's editor stores a taken value at once
        typeInCell(v, 0, QStringLiteral("QNT"), typed);
        QCOMPARE(refused.count(), taken ? 0 : 1);
        QCOMPARE(script.texts(), taken ? QStringList() : QStringList({QStringLiteral("Количество должно быть числом не меньше 0.")}));
        // Holds for both outcomes: a taken value was stored by Enter and a refused one was
        // dropped, so neither leaves anything to save.
        QVERIFY(!k->findChild<QAbstractButton*>("dxBarButtonCompositionSave")->isEnabled());
        // The cast to float8 removes the trailing zeros of the numeric column and coalesce turns
        // NULL into an empty text. The result has the same form as decimalText, so one expected
        // string serves for the table and for the grid.
        QCOMPARE(scalar("SELECT coalesce(QNT::float8::text, '') FROM LIST_TOVAR_COMPOSITION").toString(), stored);
        QCOMPARE(decimalText(v->value(0, v->columnByFieldName(QStringLiteral("QNT")))), stored);
        w->Window()->reject();
    }

    // "Удалить" moves to the next row, to the previous one at the end; the last row
    // removed leaves the empty list
    void compositionDelete()
    {
        // Explicit keys make the moves traceable. Starting on 12, the first removal lands on 13,
        // the next row. Removing 13, the last one, falls back to 11. Removing 11 empties the list.
        exec("INSERT INTO LIST_TOVAR_COMPOSITION (ID_LIST_TOVAR_COMPOSITION, ID_TOVAR, ID_TOVAR_CHILD) VALUES "
             "(11, 1, 2), (12, 1, 3), (13, 1, 4)");
        auto w = card(Kit);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonComposition");
        grid::TableView* v = k->cxGridDBTableViewComposition;
        ado::Query* q = k->ADOQuery_Composition;
        const QString key = QStringLiteral("ID_LIST_TOVAR_COMPOSITION");
        QVERIFY(q->locate(key, 12));
        clickBar(k, "dxBarButtonCompositionDelete");
        QCOMPARE(q->fieldByName(key).asInteger(), 13);
        clickBar(k, "dxBarButtonCompositionDelete");
        QCOMPARE(q->fieldByName(key).asInteger(), 11);
        // The last row is removed through the context menu, so the menu's action is covered as
        // well as the button.
        popupAction(v, "dxBarButtonCompositionDelete")->trigger();
        QCOMPARE(v->rowCount(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_COMPOSITION").toInt(), 0);
        // nothing left to remove: nothing happens, nothing is said
        clickBar(k, "dxBarButtonCompositionDelete");
        QVERIFY(script.texts().isEmpty());
        w->Window()->reject();
    }

    // "Подробнее", Enter and a double click open the component's card
    void compositionDetails()
    {
        exec("INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD, QNT) VALUES (1, 3, 2)");
        auto w = card(Kit);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonComposition");
        QList<int> opened;
        // The handler is set after the outer card is already open, so it meets only the cards
        // opened from it. It notes the good and closes the card at once, which lets the click
        // return.
        testwin::watch(QStringLiteral("Tfrm_TovarCard"), [&opened](QDialog* d) {
            opened << qobject_cast<Tfrm_TovarCard*>(d)->GoodId;
            d->reject();
        });
        clickBar(k, "dxBarButtonCompositionDetails");
        QTest::keyClick(k->cxGridDBTableViewComposition->tableWidget(), Qt::Key_Return);
        // One entry for the button and one for Enter, both opening component 3 and not the kit.
        QCOMPARE(opened, QList<int>({3, 3}));
        w->Window()->reject();
    }

    // without the right both lists are shown but nothing is added, removed or typed
    void rightsOff()
    {
        DataModule1->GeneralRights.UseAdminTovarList = false;
        exec("INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD, QNT) VALUES (1, 2, 1);"
             "INSERT INTO LIST_TOVAR_SUPPPLIER (ID_TOVAR, ID_COMPANY) VALUES (1, 1)");
        auto w = card(Kit);
        Tfrm_TovarCard* k = cardOf(*w);
        // Watched without a handler: if a command still opened the catalogue or the picker, it
        // would show up in testwin::records(), which must be empty at the end.
        testwin::watch(QStringLiteral("Tfrm_ListTovar"));
        testwin::watch(QStringLiteral("Tfrm_SerchCompanyInDoc"));
        // Both lists obey the same right, so one table drives the same checks on each. The field
        // is the column into which a value is tried.
        const struct {
            const char* page;
            grid::TableView* view;
            const char* add;
            const char* remove;
            const char* field;
        } pages[] = {{"dxBarButtonComposition", k->cxGridDBTableViewComposition, "dxBarButtonCompositionAdd",
                      "dxBarButtonCompositionDelete", "QNT"},
                     {"dxBarButtonSuppliers", k->cxGridDBTableViewSupplier, "dxBarButtonSupplierAdd",
                      "dxBarButtonSupplierDelete", "TOVAR_MARKING"}};
        for (const auto& p : pages) {
            clickBar(k, p.page);
            QCOMPARE(p.view->rowCount(), 1);
            QVERIFY(!p.view->editing());
            for (const char* b : {p.add, p.remove}) {
                QVERIFY(!k->findChild<QAbstractButton*>(QLatin1String(b))->isEnabled());
                QVERIFY(!popupAction(p.view, b)->isEnabled());
            }
            // The Insert key and a direct write to the model both go round the disabled buttons,
            // so the view has to refuse them itself. The result of type() is not looked at; the
            // counts after the loop decide.
            QTest::keyClick(p.view->tableWidget(), Qt::Key_Insert);
            type(p.view, 0, QLatin1String(p.field), QStringLiteral("9"));
        }
        QVERIFY(testwin::records().isEmpty());
        // Each table holds one row. Had the typed "9" got through, the row would no longer match
        // its condition and the count would be 0.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_COMPOSITION WHERE QNT = 1").toInt(), 1);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_SUPPPLIER WHERE TOVAR_MARKING IS NULL").toInt(), 1);
        w->Window()->reject();
    }

    // a supplier chosen in the picker; the same one again is refused with the message;
    // an article typed and stored with Enter; the row removed
    void suppliers()
    {
        auto w = card(2);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonSuppliers");
        grid::TableView* v = k->cxGridDBTableViewSupplier;
        QCOMPARE(v->emptyText(), QStringLiteral("<Нет поставщиков>"));
        pickSupplier(2);
        clickBar(k, "dxBarButtonSupplierAdd");
        pickSupplier(1);
        // The second supplier is added with the Insert key, so the grid's key is covered here
        // along with the button.
        QTest::keyClick(v->tableWidget(), Qt::Key_Insert);
        QCOMPARE(rowsOf(k->ADOQuery_Supplier, {"ID_TOVAR", "ID_COMPANY", "COMPANY_NAME"}),
                 QStringList({"2|2|Поставщик Б", "2|1|Поставщик А"}));
        QVERIFY(script.texts().isEmpty());
        // Supplier 2 is already in the list. The card refuses the choice with a message, the
        // picker stays open and pickSupplier's handler closes it, leaving two rows. The spaces
        // around the message are part of the compared text.
        pickSupplier(2);
        clickBar(k, "dxBarButtonSupplierAdd");
        QCOMPARE(script.texts(), QStringList({QStringLiteral(" Такой поставщик уже задан для данного товара. ")}));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_SUPPPLIER").toInt(), 2);
        QCOMPARE(v->rowCount(), 2);
        // the article typed waits for Enter
        QVERIFY(k->ADOQuery_Supplier->locate(QStringLiteral("ID_COMPANY"), 1));
        QVERIFY(type(v, k->ADOQuery_Supplier->recNo(), QStringLiteral("TOVAR_MARKING"), QStringLiteral("A-100")));
        QVERIFY(k->findChild<QAbstractButton*>("dxBarButtonSupplierSave")->isEnabled());
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_SUPPPLIER WHERE TOVAR_MARKING IS NOT NULL").toInt(), 0);
        // With an article pending, Enter on the grid stores it. The check before this line proves
        // that typing alone had written nothing.
        QTest::keyClick(v->tableWidget(), Qt::Key_Return);
        QCOMPARE(scalar("SELECT TOVAR_MARKING FROM LIST_TOVAR_SUPPPLIER WHERE ID_COMPANY = 1").toString(),
                 QStringLiteral("A-100"));
        grab(k, "Tfrm_TovarCard_Suppliers.png");
        clickBar(k, "dxBarButtonSupplierDelete");
        QCOMPARE(scalar("SELECT string_agg(ID_COMPANY::text, ',') FROM LIST_TOVAR_SUPPPLIER").toString(), QStringLiteral("2"));
        QCOMPARE(v->rowCount(), 1);
        w->Window()->reject();
    }

    // the database keeps a counterparty once per good whoever writes the row
    void supplierOncePerGood()
    {
        // The same counterparty on two different goods is allowed; only the repeated pair (2, 1)
        // must make the insert throw.
        exec("INSERT INTO LIST_TOVAR_SUPPPLIER (ID_TOVAR, ID_COMPANY) VALUES (2, 1), (3, 1)");
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 exec("INSERT INTO LIST_TOVAR_SUPPPLIER (ID_TOVAR, ID_COMPANY) VALUES (2, 1)"));
        // a good's supplier rows go with the good, and with a counterparty deleted for good
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (9, 'Удаляемый');"
             "INSERT INTO LIST_TOVAR_SUPPPLIER (ID_TOVAR, ID_COMPANY) VALUES (3, 9), (4, 9)");
        // Four rows exist at this point: 2/1, 3/1, 3/9 and 4/9. Deleting good 2 takes 2/1 with it,
        // deleting counterparty 9 takes 3/9 and 4/9, and 3/1 alone remains.
        exec("DELETE FROM LIST_TOVAR WHERE ID_TOVAR = 2");
        exec("DELETE FROM COMPANY WHERE ID_COMPANY = 9");
        QCOMPARE(scalar("SELECT string_agg(concat(ID_TOVAR, '/', ID_COMPANY), ',' ORDER BY ID_TOVAR) "
                        "FROM LIST_TOVAR_SUPPPLIER").toString(),
                 QStringLiteral("3/1"));
    }

    // "Подробней": the counterparty's card on the read right alone (it shows read-only
    // where editing is refused); without reading, the message
    void supplierDetails_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("opened");
        QTest::newRow("reads, may not edit") << ReadGroup << true;
        QTest::newRow("may not read") << NoReadGroup << false;
    }
    void supplierDetails()
    {
        QFETCH(int, group);
        QFETCH(bool, opened);
        // Overrides the group that init() has set, before the card is opened.
        frm_ConectWindow->CurrentGroupId = group;
        exec("INSERT INTO LIST_TOVAR_SUPPPLIER (ID_TOVAR, ID_COMPANY) VALUES (2, 1)");
        auto w = card(2);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonSuppliers");
        clickBar(k, "dxBarButtonSupplierDetails");
        // The two checks exclude each other: either the link was asked for counterparty 1 and
        // nothing was said, or the message came and no card was asked for.
        QCOMPARE(link.companyCards, opened ? QList<int>({1}) : QList<int>());
        QCOMPARE(script.texts(), opened ? QStringList()
                                        : QStringList({QStringLiteral(
                                              "У Вас недостаточно прав доступа для просмотра карточки данного контрагента")}));
        w->Window()->reject();
    }

    // stock documents of good 1: remains on two warehouses (one back to 0), a draft
    // receipt, and reserves — final with a sales document, final without a warehouse
    // or a sales document, a draft, one in the bin, one whose lines sum to 0
    void stockFixture()
    {
        // Good 1 on warehouse 1: receipt 10 gives 10, while the draft 13 with its 100 must not
        // count. On warehouse 2 the receipt of 5 and the issue of 5 cancel out. Reserves that
        // count are 20 with 3 and 21 with 2; draft 22, binned 23 and 24 with 3 - 3 = 0 do not.
        // Documents 10 and 21 have TRASH NULL, which means not in the bin. The 50 in document 20
        // belongs to good 2 and must not leak in.
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC, "
             " TRASH, ID_DOC, ID_COMPANY, NUM_DOC, ID_MANAGER) VALUES "
             " (10, 1, 1, 1, '2026-03-01', NULL, NULL, NULL, 'П-1', 1), (11, 2, 1, 1, '2026-03-01', 0, NULL, NULL, 'П-2', 1),"
             " (12, 2, 2, 1, '2026-03-02', 0, NULL, NULL, 'Р-1', 1), (13, 1, 1, 2, '2026-03-02', 0, NULL, NULL, 'П-3', 1),"
             " (20, 1, 5, 1, '2026-03-03', 0, 50, 3, 'Р-20', 1), (21, NULL, 5, 1, '2026-03-04', NULL, NULL, 3, 'Р-21', NULL),"
             " (22, 1, 5, 2, '2026-03-05', 0, NULL, 3, 'Р-22', 1), (23, 1, 5, 1, '2026-03-05', 1, NULL, 3, 'Р-23', 1),"
             " (24, 1, 5, 1, '2026-03-05', 0, NULL, 3, 'Р-24', 1);"
             "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES "
             " (10, 1, 10), (11, 1, 5), (12, 1, 5), (13, 1, 100), (20, 1, 3), (20, 2, 50), (21, 1, 2), (22, 1, 4),"
             " (23, 1, 6), (24, 1, 3), (24, 1, -3)");
    }

    void remains()
    {
        stockFixture();
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonRemains");
        grid::TableView* v = k->cxGridDBTableViewRemains;
        // Warehouse 2 has neither remains nor reserve and gets no row. Reserve 21 has no
        // warehouse, so its 2 is shown on a separate row with ID -1 and remains of 0.
        QCOMPARE(rowsOf(k->ADOQueryRemains, {"ID_STOCK", "NAME", "REMAINS_TOVAR", "RESERVE_TOVAR"}),
                 QStringList({"1|Основной|10|3", "-1|Вне склада|0|2"}));
        QCOMPARE(decimalText(v->footerValue(v->columnByFieldName(QStringLiteral("REMAINS_TOVAR")))), QStringLiteral("10"));
        QCOMPARE(decimalText(v->footerValue(v->columnByFieldName(QStringLiteral("RESERVE_TOVAR")))), QStringLiteral("5"));
        QVERIFY(!v->editing());
        // the page's numbers are the card's own: the main page's totals agree
        QCOMPARE(scalar("SELECT dbo.GET_REMAINS_TOVAR(1, NULL)::float8").toDouble(), 10.0);
        QCOMPARE(scalar("SELECT dbo.GET_RESERVE_TOVAR(1, NULL)::float8").toDouble(), 5.0);
        // a new receipt is seen after "Обновить", on the same warehouse row
        QVERIFY(k->ADOQueryRemains->locate(QStringLiteral("ID_STOCK"), -1));
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC) "
             "VALUES (30, 2, 1, 1, '2026-03-06'); INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (30, 1, 1)");
        clickBar(k, "dxBarButtonRemainsRefresh");
        // Warehouse 2 now holds 5 - 5 + 1 = 1 and is listed again. The row without a warehouse
        // stays last although its name would sort before the others.
        QCOMPARE(rowsOf(k->ADOQueryRemains, {"NAME", "REMAINS_TOVAR"}),
                 QStringList({"Второй|1", "Основной|10", "Вне склада|0"}));
        QCOMPARE(k->ADOQueryRemains->fieldByName(QStringLiteral("ID_STOCK")).asInteger(), -1);
        grab(k, "Tfrm_TovarCard_Remains.png");
        w->Window()->reject();
        // a good with no stock and no reserve: no rows, the list's own text
        auto empty = card(4);
        Tfrm_TovarCard* e = cardOf(*empty);
        clickBar(e, "dxBarButtonRemains");
        QCOMPARE(e->cxGridDBTableViewRemains->rowCount(), 0);
        QCOMPARE(e->cxGridDBTableViewRemains->emptyText(), QStringLiteral("<Нет остатков>"));
        empty->Window()->reject();
    }

    void reserves()
    {
        stockFixture();
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonReserves");
        grid::TableView* v = k->cxGridDBTableViewReserveDocs;
        // Only reserves 20 and 21 remain of the fixture's five. Document 20 shows 3, the quantity
        // of good 1 alone, and its sales document as type and number together, "Счет 15". Document
        // 21 has no warehouse, manager or sales document, yet it is still listed, with those cells
        // empty.
        QCOMPARE(rowsOf(k->ADOQueryReserveDocs, {"ID_LIST_STOCK_DOC", "NUM_DOC", "STOCK_NAME", "STOCK_MANAGER",
                                                 "STOCK_DOC_TYPE_NAME", "STOCK_DOC_STATE_NAME", "COMPANY_NAME",
                                                 "NUMBER_DOC_FULL", "PRIZNAK_DOCUMENT", "ID_DOC", "ID_COMPANY_DOC",
                                                 "DOC_MANAGER", "QNT"}),
                 QStringList({"20|Р-20|Основной|Анна|Резерв|Проведен|Клиент|Счет 15|Оплачен|50|3|Анна|3",
                              "21|Р-21|||Резерв|Проведен|Клиент||||||2"}));
        QCOMPARE(decimalText(v->footerValue(v->columnByFieldName(QStringLiteral("QNT")))), QStringLiteral("5"));
        QCOMPARE(v->emptyText(), QStringLiteral("<Нет документов резерва>"));
        // "Карточка документа": the sales document of the reserve; none: the message
        QVERIFY(k->ADOQueryReserveDocs->locate(QStringLiteral("ID_LIST_STOCK_DOC"), 20));
        clickBar(k, "dxBarButtonDocumentCard");
        QCOMPARE(link.documentCards, (QList<QPair<int, int>>{{3, 50}}));
        // Reserve 21 has no ID_DOC, so the command must say so and leave the one earlier request
        // in the link as it was.
        QVERIFY(k->ADOQueryReserveDocs->locate(QStringLiteral("ID_LIST_STOCK_DOC"), 21));
        clickBar(k, "dxBarButtonDocumentCard");
        QCOMPARE(link.documentCards.size(), 1);
        QCOMPARE(script.texts(), QStringList({QStringLiteral(" Документ не определен! ")}));
        // "ВИД" and the group-by box
        auto* view = k->findChild<QToolButton*>("dxBarSubItemView");
        QCOMPARE(view->toolTip(), QStringLiteral("Управление набором полей"));
        // The starting state is read, not assumed, so the check covers the toggle itself whatever
        // the default is.
        const bool autoWidth = v->columnAutoWidth();
        k->findChild<QAction*>("dxBarButtonReserveAutoWidth")->trigger();
        QCOMPARE(v->columnAutoWidth(), !autoWidth);
        QVERIFY(!v->groupByBox());
        clickBar(k, "dxBarButtonGroupBox");
        QVERIFY(v->groupByBox());
        grab(k, "Tfrm_TovarCard_Reserves.png");
        w->Window()->reject();
    }

    // "Карточка движения": the reserve's stock document card on the read right alone
    // (read-only where editing is refused); without reading, the message
    void reserveStockCard_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("opened");
        QTest::newRow("reads, may not edit") << ReadGroup << true;
        QTest::newRow("may not read") << NoReadGroup << false;
    }
    void reserveStockCard()
    {
        QFETCH(int, group);
        QFETCH(bool, opened);
        stockFixture();
        frm_ConectWindow->CurrentGroupId = group;
        auto w = card(1);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonReserves");
        QVERIFY(k->ADOQueryReserveDocs->locate(QStringLiteral("ID_LIST_STOCK_DOC"), 20));
        // These starting values are also the expected ones for the group without the read right:
        // if the card never opens, the handler does not run and they stay 0 and false.
        int shownDoc = 0;
        bool readOnly = false;
        testwin::watch(QStringLiteral("Tfrm_StockDocCard"), [&](QDialog* d) {
            auto* s = qobject_cast<Tfrm_StockDocCard*>(d);
            shownDoc = s->StockDocId;
            // Read inside the handler, while the document card is still open; it is closed right
            // after.
            readOnly = s->ADOQueryStockDoc->readOnly();
            d->reject();
        });
        clickBar(k, "dxBarButtonStockDocCard");
        QCOMPARE(shownDoc, opened ? 20 : 0);
        QCOMPARE(readOnly, opened);
        if (!opened)
            QCOMPARE(script.texts(),
                     QStringList({QStringLiteral("У Вас недостаточно прав на редактирование данного движения.")}));
        w->Window()->reject();
    }

    // the good's lines of the period in every state, outside the bin; the end date's
    // whole last minute counts; a start after the end lists nothing
    void movements_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("rows");
        // The period covers 40 and 41. Document 41 has a source and a target warehouse but no type
        // and no state, so those cells are empty; it must be listed all the same.
        QTest::newRow("three days") << QDate(2026, 4, 10) << QDate(2026, 4, 12)
                                    << QStringList({"40|Основной||Приход|Приход|Проведен|1", "41|Основной|Второй||||2"});
        // With both dates equal the period is that whole day, so the line at 23:59:30 still falls
        // into it.
        QTest::newRow("one day") << QDate(2026, 4, 12) << QDate(2026, 4, 12)
                                 << QStringList({"41|Основной|Второй||||2"});
        QTest::newRow("start after end") << QDate(2026, 4, 12) << QDate(2026, 4, 10) << QStringList();
    }
    void movements()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, rows);
        // Each document sits on one edge of 10 to 12 April: 39 half a second before it, 40 exactly
        // at its start, 41 in the last minute, 42 at midnight after it, 43 inside but in the bin.
        // The quantities are distinct powers of two, so a wrongly added line can be told from the
        // sum. The 32 belongs to good 2.
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_TARGET, ID_STOCK_DOC_TYPE, "
             " ID_STOCK_DOC_STATE, DATE_DOC, TRASH) VALUES "
             " (39, 1, NULL, 1, 1, '2026-04-09 23:59:59.5', 0), (40, 1, NULL, 1, 1, '2026-04-10 00:00:00', 0),"
             " (41, 1, 2, NULL, NULL, '2026-04-12 23:59:30', 0), (42, 1, NULL, 1, 1, '2026-04-13 00:00:00', 0),"
             " (43, 1, NULL, 1, 1, '2026-04-11 12:00:00', 1);"
             "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES "
             " (39, 3, 8), (40, 3, 1), (41, 3, 2), (42, 3, 4), (43, 3, 16), (40, 2, 32)");
        auto w = card(3);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonMovements");
        // Both dates are set before "dxBarButtonShow" is clicked, so the list is checked for the
        // complete period.
        k->findChild<QDateEdit*>("cxDateEditStart")->setDate(start);
        k->findChild<QDateEdit*>("cxDateEditEnd")->setDate(end);
        clickBar(k, "dxBarButtonShow");
        QCOMPARE(rowsOf(k->ADOQueryStockDocs, {"ID_LIST_STOCK_DOC", "STOCK_NAME", "STOCK2_NAME", "STOCK_DOC_TYPE_NAME",
                                               "STOCK_DOC_ENTITY_NAME", "STOCK_DOC_STATE_NAME", "QNT"}),
                 rows);
        grid::TableView* v = k->cxGridDBTableViewStockDocs;
        QCOMPARE(v->emptyText(), QStringLiteral("<Нет движений>"));
        // Only the "three days" case has two rows, so the picture is taken once and is not
        // overwritten by the shorter lists.
        if (rows.size() == 2)
            grab(k, "Tfrm_TovarCard_Movements.png");
        w->Window()->reject();
    }

    // the first show of the page lists today's lines; the presets set their days
    void movementsFirstShowIsToday()
    {
        // Noon today and noon yesterday, twelve hours on each side of midnight, which keeps both
        // lines well away from the day's edges. The day comes from the server's clock, while the
        // expected dates come from this process, so both have to agree on the current date.
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC) VALUES "
             " (44, 1, 1, 1, date_trunc('day', localtimestamp) + interval '12 hours'),"
             " (45, 1, 1, 1, date_trunc('day', localtimestamp) - interval '12 hours');"
             "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (44, 3, 1), (45, 3, 2)");
        auto w = card(3);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonMovements");
        const QDate today = QDate::currentDate();
        QCOMPARE(k->findChild<QDateEdit*>("cxDateEditStart")->date(), today);
        QCOMPARE(k->findChild<QDateEdit*>("cxDateEditEnd")->date(), today);
        QCOMPARE(rowsOf(k->ADOQueryStockDocs, {"ID_LIST_STOCK_DOC"}), QStringList({"44"}));
        // The preset's action carries its number at the end of its name. Triggering it sets the
        // dates and also refills the list, with no click on "dxBarButtonShow".
        k->findChild<QAction*>(QStringLiteral("dxBarButtonPeriod%1").arg(int(Tfrm_TovarCard::Yesterday)))->trigger();
        QCOMPARE(k->findChild<QDateEdit*>("cxDateEditStart")->date(), today.addDays(-1));
        QCOMPARE(rowsOf(k->ADOQueryStockDocs, {"ID_LIST_STOCK_DOC"}), QStringList({"45"}));
        // Five entries, as many as the presets covered in periodDays_data.
        QCOMPARE(k->findChild<QToolButton*>("dxBarSubItemPeriod")->menu()->actions().size(), 5);
        w->Window()->reject();
    }

    void periodDays_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // Weeks run from Monday to Sunday. 20 December 2026 is a Sunday and belongs to the week
        // that began six days earlier, on the 14th, not to the one starting the next day.
        QTest::newRow("week on a Sunday") << int(Tfrm_TovarCard::Week) << QDate(2026, 12, 20) << QDate(2026, 12, 14)
                                          << QDate(2026, 12, 20);
        QTest::newRow("week on a Monday") << int(Tfrm_TovarCard::Week) << QDate(2026, 12, 14) << QDate(2026, 12, 14)
                                          << QDate(2026, 12, 20);
        QTest::newRow("week across the year") << int(Tfrm_TovarCard::Week) << QDate(2026, 12, 31)
                                              << QDate(2026, 12, 28) << QDate(2027, 1, 3);
        // The last day follows the month's real length: 29 February in the leap year 2028, 28 in
        // 2027.
        QTest::newRow("month, leap February") << int(Tfrm_TovarCard::Month) << QDate(2028, 2, 10) << QDate(2028, 2, 1)
                                               << QDate(2028, 2, 29);
        QTest::newRow("month, February") << int(Tfrm_TovarCard::Month) << QDate(2027, 2, 28) << QDate(2027, 2, 1)
                                         << QDate(2027, 2, 28);
        QTest::newRow("tomorrow at the year's end") << int(Tfrm_TovarCard::Tomorrow) << QDate(2026, 12, 31)
                                                    << QDate(2027, 1, 1) << QDate(2027, 1, 1);
        QTest::newRow("yesterday on the 1st") << int(Tfrm_TovarCard::Yesterday) << QDate(2027, 3, 1)
                                              << QDate(2027, 2, 28) << QDate(2027, 2, 28);
        QTest::newRow("today") << int(Tfrm_TovarCard::Today) << QDate(2027, 3, 1) << QDate(2027, 3, 1)
                               << QDate(2027, 3, 1);
    }
    void periodDays()
    {
        QFETCH(int, preset);
        QFETCH(QDate, day);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // The day is passed in, so these cases need no card and do not depend on the current date.
        const QPair<QDate, QDate> days = Tfrm_TovarCard::PeriodDays(preset, day);
        QCOMPARE(days.first, first);
        QCOMPARE(days.second, last);
    }

    // unsaved quantities and articles are offered for saving when the card closes
    void closeOffersPendingEdits_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void closeOffersPendingEdits()
    {
        QFETCH(bool, answer);
        exec("INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD) VALUES (1, 2);"
             "INSERT INTO LIST_TOVAR_SUPPPLIER (ID_TOVAR, ID_COMPANY) VALUES (1, 1)");
        auto w = card(Kit);
        Tfrm_TovarCard* k = cardOf(*w);
        clickBar(k, "dxBarButtonComposition");
        QVERIFY(type(k->cxGridDBTableViewComposition, 0, QStringLiteral("QNT"), QStringLiteral("3")));
        // The page is changed while the quantity is still pending. The edit has to survive that,
        // since the expected result for "yes" includes it.
        clickBar(k, "dxBarButtonSuppliers");
        QVERIFY(type(k->cxGridDBTableViewSupplier, 0, QStringLiteral("DISCOUNT"), QStringLiteral("5")));
        // The answer is queued before reject(), because the question is asked while the card is
        // closing.
        script.answers.push_back(answer);
        w->Window()->reject();
        // Pending edits on two pages lead to one question, and the one answer applies to both.
        QCOMPARE(script.texts(), QStringList({QStringLiteral("В карточке есть несохраненные данные. Сохранить изменения ?")}));
        // Reads both values in one text; the inner SELECT works because the supplier table holds a
        // single row. "Yes" gives 3/5, "no" leaves both columns NULL and gives -/-.
        QCOMPARE(scalar("SELECT concat(coalesce(QNT::float8::text, '-'), '/', "
                        "(SELECT coalesce(DISCOUNT::float8::text, '-') FROM LIST_TOVAR_SUPPPLIER)) FROM LIST_TOVAR_COMPOSITION")
                     .toString(),
                 answer ? QStringLiteral("3/5") : QStringLiteral("-/-"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include after this line is needed and
// has to stay below the class definition.
QTEST_MAIN(TestGoodsCardPages)
#include "tst_goodscardpages.moc"
