// Goods picked from the catalogue through its one entry, over a real PostgreSQL,
// offscreen: marked rows against the focused one in each mode and what each mode
// writes, goods under a sale embargo skipped with one message, a project line replaced
// by the focused good alone, kits into a stock document with their components (a kit
// whose component fails stored not at all), a caller that is no stock document card,
// an empty choice, and the choice panel's "Добавить" staying open.
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "Gridselectunit.h"
#include "NeighbourServices.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ListTovar.h"
#include "Tfrm_StockDocCard.h"
#include "ado/AdoError.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListTovar.h"
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
// Key of the LIST_PROJECT_COMPANY row inserted in initTestCase. The SQL texts below repeat 900 as
// a literal, so both have to change together.
constexpr int Project = 900;
// Written into ID_DOC by the OnNewRecord handlers. The queries filter on a literal 800, and a line
// without this value would not be in them.
constexpr int Document = 800;
// Key of the stock document that init() inserts again before each test. openStockCard hands it to
// the card.
constexpr int StockDoc = 700;
constexpr int Kit = 7;           // an empty kit the composition mode fills

// what the user does in the catalogue: marks goods, focuses one, presses a button
struct Gesture {
    // Ids of goods, not row numbers; recordOf finds the rows. Empty means the pick has to fall
    // back on the focused row.
    QList<int> marked;
    // Also a good's id. 0 leaves the focus wherever the catalogue itself put it.
    int focused = 0;
    // "Выбрать" is still pressed afterwards, so such a gesture can add goods twice over: first the
    // marked ones, then the focused one.
    bool addButton = false;       // the choice panel's "Добавить" instead of "Выбрать"
    bool searchNothing = false;   // a search that finds nothing first
};
} // namespace

// Each test prepares a target dataset or a stock card, registers a Gesture, opens the catalogue
// and then checks two things: the rows in the database and the messages collected in script. The
// gesture runs in a callback while the catalogue is open, so what it sees there comes back through
// the members stayedOpen and markedAfter.
class TestGoodsPick : public DataModuleTestBase {
    Q_OBJECT

    std::unique_ptr<ado::Query> target;
    // Owns the card whose raw pointer openStockCard returns. The card's dataset goes with it, so
    // neither pointer may be used after cleanup().
    std::unique_ptr<Tfrm_StockDocCard> stockCard;
    // Set only by a gesture with addButton; other gestures leave it false.
    bool stayedOpen = false;
    // -1 means the count was not taken, which keeps it apart from a real 0, no marks left.
    int markedAfter = -1;

    // Row of a good in the catalogue's current list, or -1 when the list does not hold it, for
    // instance after a search that filtered it out.
    static int recordOf(Tfrm_ListTovar* c, int good)
    {
        int found = -1;
        const int key = c->ADOQueryTovar->fieldIndex(QStringLiteral("ID_TOVAR"));
        c->ADOQueryTovar->forEachRow([&](int row) {
            if (c->ADOQueryTovar->value(row, key).toInt() == good)
                found = row;
        });
        return found;
    }
    // the catalogue opened through the entry, the gesture made in it as a user would
    void pick(int mode, ado::DataSet* into, int targetId, QWidget* caller, int line, const Gesture& g)
    {
        // The watch has to stand before the entry is called: the tests read the results straight
        // after pick() returns, so the gesture must happen inside that call.
        watchCatalogue(g);
        NeighbourServices().PickGoodsFromCatalogue(mode, into, targetId, caller, line);
    }
    // the gesture made in the catalogue when a caller opens it
    void watchCatalogue(const Gesture& g)
    {
        // Both results are cleared here, so a gesture that never runs cannot pass with values from
        // an earlier one.
        stayedOpen = false;
        markedAfter = -1;
        // The gesture is captured by value. In stockKits it is a temporary that is gone by the
        // time the button opens the catalogue, so a reference would dangle.
        testwin::watch(QStringLiteral("Tfrm_ListTovar"), [this, g](QDialog* w) {
            auto* c = qobject_cast<Tfrm_ListTovar*>(w);
            // Inside the lambda QVERIFY records the failure and leaves the lambda only; the test
            // method itself goes on.
            QVERIFY(c);
            grid::TableView* v = c->cxGridItemsDBTableView;
            if (g.searchNothing) {
                c->ui->cxTextEditSearch->setText(QStringLiteral("нет такого товара"));
                c->SearchClick();
            }
            // Marks come before the focus, so the focused row at the moment of the button press is
            // the one the gesture names, whatever marking did to it.
            for (int good : g.marked)
                MarkRecord(v, recordOf(c, good), true);
            if (g.focused)
                v->setFocusedRecord(recordOf(c, g.focused));
            if (g.addButton) {
                // Visibility and marks are read between the two clicks, because the "Выбрать"
                // below closes the catalogue.
                c->ui->ToolButtonAddChecked->click();
                stayedOpen = w->isVisible();
                markedAfter = int(GetMarkedRecords(v).size());
            }
            // Pressed in each gesture, also after "Добавить", so the catalogue is closed and the
            // call that opened it can return.
            c->ui->ToolButtonSelect->click();
        });
    }
    // Opens an editable query that stands in for the list of a calling card. The pointer is valid
    // until the next call or cleanup(), since target keeps one query at a time.
    ado::Query* targetOver(const QString& sql, const QString& table, const QString& key)
    {
        target = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        target->setSql(sql);
        // A post needs to know which table it writes and which column identifies the row, so both
        // are given before the query is opened.
        target->setUpdateTable(table);
        target->setKeyFields({key});
        target->open();
        return target.get();
    }
    Tfrm_StockDocCard* openStockCard()
    {
        // The ids are set before FormShow, which is called by hand because this helper does not
        // show the window. Entity 1 is the kind of document type 1, the type of document 700.
        stockCard = std::make_unique<Tfrm_StockDocCard>(nullptr);
        stockCard->StockDocId = StockDoc;
        stockCard->CompanyId = 1;
        stockCard->Entity = 1;
        stockCard->FormShow();
        return stockCard.get();
    }
    // Ids of the goods the inner query returns, in the order of its column K. The query must
    // therefore name its columns ID_TOVAR and K; the callers alias the line's key as K, which
    // gives the order of insertion.
    QList<int> goodsOf(const QString& sql)
    {
        QList<int> goods;
        const QString csv = scalar(QStringLiteral("SELECT string_agg(ID_TOVAR::text, ',' ORDER BY K) FROM (")
                                   + sql + QStringLiteral(") s")).toString();
        // string_agg over no rows gives NULL, which becomes an empty string here. Skipping empty
        // parts turns it into an empty list instead of a list with one 0.
        for (const QString& id : csv.split(QLatin1Char(','), Qt::SkipEmptyParts))
            goods << id.toInt();
        return goods;
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(stock::InstallStockWindows);
        // a storekeeper who may edit stock documents
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        // User 1 and group 7 have to match the MANAGERS and SETTINGS rows inserted next, otherwise
        // the rights granted there belong to somebody else.
        frm_ConectWindow->CurrentUserId = 1;
        frm_ConectWindow->CurrentGroupId = 7;
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (1, 'Анна', 'anna', 'True', 7);"
             "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (7, 6, 'True', 'True');"
             "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7);");
        // Reference rows that init() does not truncate, so one insert serves all tests. 900 is
        // Project, and type 1 has entity 1 as the stock card expects.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH) VALUES (1, 'ООО «Ромашка»', 0);"
             "INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Монтаж');"
             "INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT) VALUES (900, 1, 1);"
             "INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной');"
             "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES (1, 'Приход', 1);");
    }
    void cleanupTestCase()
    {
        // The window is deleted before the database is closed, and the global pointer is cleared
        // so that nothing finds a dead window through it.
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // The goods cover each case once: 3 and 4 carry the embargo in two spellings, 'True' and
        // 'true', while 1 has 'False' and the rest NULL, both of which mean no embargo. Good 1 has
        // all its values filled, so it serves for the comparison of written columns. Keys given by
        // hand do not advance a sequence, hence the setval to 100 after the inserts.
        exec("TRUNCATE LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR, LIST_TOVAR, LIST_TOVAR_COMPOSITION, LIST_TOVAR_DOC, "
             "LIST_TOVAR_PROJECT, LIST_TOVAR_GROUPS RESTART IDENTITY;"
             "INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) VALUES (-1, NULL, 'Все товары');"
             "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, CODE, PRICE_TOVAR, SS_PRICE_TOVAR, NDS, UNITID, "
             " IS_SALE_EMBARGO, PRIM_TOVAR) VALUES "
             " (1, 'Кабель', 'K-1', 12.5, 7, 20, 5, 'False', 'медный'), (2, 'Гайка М8', 'G-8', 2.3, 1.1, 20, NULL, NULL, NULL),"
             " (3, 'Шайба', 'S-1', 1, 0.5, 20, NULL, 'True', NULL), (4, 'Шуруп', 'S-2', 1.5, 0.7, 0, NULL, 'true', NULL),"
             " (5, 'Набор крепежа', 'N-1', 90, 60, 20, NULL, NULL, NULL), (6, 'Набор сломанный', 'N-2', 50, 30, 20, NULL, NULL, NULL),"
             " (7, 'Набор пустой', 'N-3', 10, 5, 20, NULL, NULL, NULL);"
             "SELECT setval(pg_get_serial_sequence('dbo.list_tovar', 'id_tovar'), 100);"
             // kit 5: four cables and eight nuts; kit 6: two cables and a good that is gone
             "INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD, QNT) VALUES (5, 1, 4), (5, 2, 8), (6, 1, 2), (6, 999, 1);"
             "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_COMPANY, NUM_DOC, DATE_DOC) "
             " VALUES (700, 1, 1, 1, '1', '2026-05-10');");
    }
    void cleanup()
    {
        // The dataset and the card are released before endTest. Pointers that a test took from
        // targetOver or openStockCard end here.
        target.reset();
        stockCard.reset();
        testwin::reset();
        endTest();
    }

    // the marked goods are added, whichever row is focused; none marked: the focused
    // one; each mode writes the good's values into its target and the list stands on
    // the last row
    void pickedRows_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<QString>("firstLine");
        // Follows the column order of the mode 1 query below: name, code, price, cost, unit name,
        // unit id, tax, note, then quantity 1 and discount 0 as the starting values. concat_ws
        // leaves out NULLs, so a column that was not written makes the text shorter and the
        // comparison fails.
        const QString project = QStringLiteral("Кабель|K-1|12.5000|7.0000|м|5|20.0000|медный|1.0000|0.0000");
        // A document line takes neither the code nor the cost price; quantity comes last here,
        // after the discount.
        const QString document = QStringLiteral("Кабель|12.5000|м|5|20.0000|0.0000|1.0000");
        // The line's PRIM_TOVAR takes the good's name, not its note "медный". With discount 0 both
        // prices are 12.5, and the last two values are the company and the date of document 700.
        const QString stock = QStringLiteral("Кабель|12.5000|12.5000|5|1.0000|0.0000|1|2026-05-10 00:00:00");
        // In the marked cases the focused good is not among the marked ones, so adding it by
        // mistake would show up in the list of added goods.
        QTest::newRow("project, marked") << 1 << QList<int>{1, 2} << 4 << QList<int>{1, 2} << project;
        QTest::newRow("project, focused") << 1 << QList<int>{} << 1 << QList<int>{1} << project;
        QTest::newRow("document, marked") << 3 << QList<int>{1, 2} << 5 << QList<int>{1, 2} << document;
        QTest::newRow("document, focused") << 3 << QList<int>{} << 1 << QList<int>{1} << document;
        QTest::newRow("stock, marked") << 5 << QList<int>{1, 2} << 4 << QList<int>{1, 2} << stock;
        QTest::newRow("stock, focused") << 5 << QList<int>{} << 1 << QList<int>{1} << stock;
        // The text ends with a bar because the quantity of a new component stays NULL: kit 7,
        // component 1, nothing.
        QTest::newRow("composition, marked") << 10 << QList<int>{1, 2} << 5 << QList<int>{1, 2} << QStringLiteral("7|1|");
        QTest::newRow("composition, focused") << 10 << QList<int>{} << 1 << QList<int>{1} << QStringLiteral("7|1|");
    }
    void pickedRows()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, marked);
        QFETCH(int, focused);
        QFETCH(QList<int>, added);
        QFETCH(QString, firstLine);
        ado::DataSet* into = nullptr;
        QWidget* caller = nullptr;
        int targetId = 0;
        QString lines, first;
        // Each mode sets the dataset the catalogue writes to, the query listing the added goods
        // and the query for the first line. targetId stays 0 for modes 3 and 5, and only mode 5
        // has a caller window.
        switch (mode) {
        case 1:
            into = targetOver(QStringLiteral("SELECT * FROM LIST_TOVAR_PROJECT WHERE ID_LIST_PROJECT_COMPANY = 900 ORDER BY ID"),
                              QStringLiteral("LIST_TOVAR_PROJECT"), QStringLiteral("ID"));
            targetId = Project;
            lines = QStringLiteral("SELECT ID_TOVAR, ID AS K FROM LIST_TOVAR_PROJECT WHERE ID_LIST_PROJECT_COMPANY = 900");
            first = QStringLiteral("SELECT concat_ws('|', DISCRIPTION_TOVAT, CODE, PRICE_TOVAR, SS_PRICE_TOVAR, ED_IZM_TOVAR, UNITID, "
                                   "NDS, PRIM_TOVAR, KOLVO, DISCOUNT) FROM LIST_TOVAR_PROJECT ORDER BY ID LIMIT 1");
            break;
        case 3:
            into = targetOver(QStringLiteral("SELECT * FROM LIST_TOVAR_DOC WHERE ID_DOC = 800 ORDER BY ID_TOVAR_DOC"),
                              QStringLiteral("LIST_TOVAR_DOC"), QStringLiteral("ID_TOVAR_DOC"));
            // the lines of this document: the card's own dataset knows its document
            into->OnNewRecord = [](ado::DataSet& d) { d.fieldByName(QStringLiteral("ID_DOC")).setValue(Document); };
            lines = QStringLiteral("SELECT ID_TOVAR, ID_TOVAR_DOC AS K FROM LIST_TOVAR_DOC WHERE ID_DOC = 800");
            first = QStringLiteral("SELECT concat_ws('|', TOVAR_DOC, PRICE1_NOT_D, ED_IZM_TOVAR, UNITID, NDS, DISCOUNT, KOL_VO) "
                                   "FROM LIST_TOVAR_DOC ORDER BY ID_TOVAR_DOC LIMIT 1");
            break;
        case 5:
            // The stock mode writes into the card's own dataset, so the card is both the caller
            // and the owner of the target.
            caller = openStockCard();
            into = stockCard->ADOQueryStockDocTovar;
            // Components of a kit are lines with a PARENT_ID; only the picked goods themselves are
            // listed.
            lines = QStringLiteral("SELECT ID_TOVAR, ID_LIST_STOCK_DOC_TOVAR AS K FROM LIST_STOCK_DOC_TOVAR "
                                   "WHERE ID_LIST_STOCK_DOC = 700 AND PARENT_ID IS NULL");
            first = QStringLiteral("SELECT concat_ws('|', PRIM_TOVAR, PRICE1_NOT_D, PRICE1_DISCOUNT, UNITID, QNT, DISCOUNT, "
                                   "ID_COMPANY, DATA) FROM LIST_STOCK_DOC_TOVAR ORDER BY ID_LIST_STOCK_DOC_TOVAR LIMIT 1");
            break;
        case 10:
            into = targetOver(QStringLiteral("SELECT * FROM LIST_TOVAR_COMPOSITION WHERE ID_TOVAR = 7 ORDER BY ID_LIST_TOVAR_COMPOSITION"),
                              QStringLiteral("LIST_TOVAR_COMPOSITION"), QStringLiteral("ID_LIST_TOVAR_COMPOSITION"));
            targetId = Kit;
            lines = QStringLiteral("SELECT ID_TOVAR_CHILD AS ID_TOVAR, ID_LIST_TOVAR_COMPOSITION AS K "
                                   "FROM LIST_TOVAR_COMPOSITION WHERE ID_TOVAR = 7");
            // Without the coalesce concat_ws would skip a NULL quantity and give "7|1", which
            // would hide whether QNT was looked at.
            first = QStringLiteral("SELECT concat_ws('|', ID_TOVAR, ID_TOVAR_CHILD, coalesce(QNT::text, '')) "
                                   "FROM LIST_TOVAR_COMPOSITION WHERE ID_TOVAR = 7 ORDER BY ID_LIST_TOVAR_COMPOSITION LIMIT 1");
            break;
        }
        pick(mode, into, targetId, caller, 0, Gesture{marked, focused});
        // Read from the tables, not from the dataset, so rows that were never posted do not count.
        QCOMPARE(goodsOf(lines), added);
        QCOMPARE(scalar(first).toString(), firstLine);
        // No message of any kind may appear in a pick that succeeds.
        QCOMPARE(script.texts(), QStringList());
        // the caller's list holds the new lines
        QCOMPARE(into->recordCount(), int(added.size()));
        // recNo counts from 0: after two goods recordCount is 2 and the last row is 1. The
        // position is checked for the project and document modes only.
        if (mode == 1 || mode == 3)
            QCOMPARE(into->recNo(), into->recordCount() - 1);
    }

    // goods under a sale embargo are skipped; the refusals come in one message, a line each
    void embargoSkipped()
    {
        ado::Query* into = targetOver(QStringLiteral("SELECT * FROM LIST_TOVAR_DOC WHERE ID_DOC = 800 ORDER BY ID_TOVAR_DOC"),
                                      QStringLiteral("LIST_TOVAR_DOC"), QStringLiteral("ID_TOVAR_DOC"));
        into->OnNewRecord = [](ado::DataSet& d) { d.fieldByName(QStringLiteral("ID_DOC")).setValue(Document); };
        // The focus is on good 3, itself under embargo, and good 1 stands between the two refused
        // ones, so the loop has to go on after a refusal.
        pick(3, into, 0, nullptr, 0, Gesture{{3, 1, 4}, 3});
        QCOMPARE(goodsOf(QStringLiteral("SELECT ID_TOVAR, ID_TOVAR_DOC AS K FROM LIST_TOVAR_DOC")), QList<int>{1});
        // A list of exactly one string: two separate messages would fail here even with the same
        // words.
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("У товара \"Шайба\" установлен запрет продаж\n"
                                            "У товара \"Шуруп\" установлен запрет продаж")});
    }

    // a line the document refuses is said with its good's name; the others are added
    void documentLineRefused()
    {
        ado::Query* into = targetOver(QStringLiteral("SELECT * FROM LIST_TOVAR_DOC ORDER BY ID_TOVAR_DOC"),
                                      QStringLiteral("LIST_TOVAR_DOC"), QStringLiteral("ID_TOVAR_DOC"));
        // Plays the part of a document that rejects a line. It throws before the row is written,
        // and only for good 2.
        into->BeforePost = [](ado::DataSet& d) {
            if (d.fieldByName(QStringLiteral("ID_TOVAR")).asInteger() == 2)
                throw ado::Error(QStringLiteral("строка отклонена"));
        };
        // The refused good is in the middle, so good 5 shows that the work continues after the
        // error.
        pick(3, into, 0, nullptr, 0, Gesture{{1, 2, 5}, 1});
        QCOMPARE(goodsOf(QStringLiteral("SELECT ID_TOVAR, ID_TOVAR_DOC AS K FROM LIST_TOVAR_DOC")), (QList<int>{1, 5}));
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Ошибка при добавлении товара \"Гайка М8\" в список товаров: строка отклонена")});
        // The refused row must be cancelled, not left in an open insert. Browse state and a count
        // of 2 show that no half-made row remains in the list.
        QCOMPARE(into->state(), ado::DataSetState::Browse);
        QCOMPARE(into->recordCount(), 2);
    }

    // the focused good replaces the one line named, even with other goods marked
    void projectLineReplaced()
    {
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID, ID_LIST_PROJECT_COMPANY, ID_TOVAR, DISCRIPTION_TOVAT, PRICE_TOVAR, KOLVO, "
             "DISCOUNT) VALUES (31, 900, 1, 'Кабель', 12.5, 3, 5), (32, 900, 1, 'Кабель', 12.5, 2, 0)");
        ado::Query* into = targetOver(QStringLiteral("SELECT * FROM LIST_TOVAR_PROJECT WHERE ID_LIST_PROJECT_COMPANY = 900 ORDER BY ID"),
                                      QStringLiteral("LIST_TOVAR_PROJECT"), QStringLiteral("ID"));
        // Mode 2 takes the key of the line to replace, 32. Goods 2 and 4 are marked only to show
        // that the marks are ignored here.
        pick(2, into, Project, nullptr, 32, Gesture{{2, 4}, 5});
        QCOMPARE(scalar("SELECT string_agg(concat_ws('|', ID, ID_TOVAR, DISCRIPTION_TOVAT, CODE, PRICE_TOVAR, SS_PRICE_TOVAR, "
                        "KOLVO, DISCOUNT), ';' ORDER BY ID) FROM LIST_TOVAR_PROJECT")
                     .toString(),
                 QStringLiteral("31|1|Кабель|12.5000|3.0000|5.0000;32|5|Набор крепежа|N-1|90.0000|60.0000|2.0000|0.0000"));
        // the card's list read again, on the replaced line
        QCOMPARE(into->fieldByName(QStringLiteral("ID")).asInteger(), 32);
        QCOMPARE(into->fieldByName(QStringLiteral("DISCRIPTION_TOVAT")).asString(), QStringLiteral("Набор крепежа"));
        QCOMPARE(script.texts(), QStringList());
    }

    // kits come with their components under them; a kit whose component cannot be stored
    // is stored not at all, said, and the next good follows; the card lists the lines
    void stockKits()
    {
        Tfrm_StockDocCard* card = openStockCard();
        // the card's "Добавить" of its lines opens the catalogue
        watchCatalogue(Gesture{{5, 6, 7}, 1});
        // click() on a disabled button does nothing, so without this check missing rights would
        // look like a catalogue that failed to open.
        QVERIFY(card->ButtonAddLine->isEnabled());
        card->ButtonAddLine->click();
        // The self join prints the good of the parent line, or '-' for a line without one. Kit 5
        // gives its own line plus 4 cables and 8 nuts under it, and the empty kit 7 gives a single
        // line. Of kit 6 nothing remains, not even the cable, which is a valid component.
        QCOMPARE(scalar("SELECT string_agg(concat_ws('|', L.ID_TOVAR, L.QNT, coalesce(P.ID_TOVAR::text, '-')), ';' "
                        "ORDER BY L.ID_LIST_STOCK_DOC_TOVAR) FROM LIST_STOCK_DOC_TOVAR L "
                        "LEFT JOIN LIST_STOCK_DOC_TOVAR P ON P.ID_LIST_STOCK_DOC_TOVAR = L.PARENT_ID")
                     .toString(),
                 QStringLiteral("5|1.0000|-;1|4.0000|5;2|8.0000|5;7|1.0000|-"));
        const QStringList said = script.texts(TMessageScript::Info);
        QCOMPARE(said.size(), 1);
        // Only the opening words and the id of the absent good are checked; the rest of the error
        // text is left open.
        QVERIFY2(said.first().startsWith(QStringLiteral("Не удалось добавить позицию в список товаров: ")), qPrintable(said.first()));
        QVERIFY2(said.first().contains(QStringLiteral("999")), qPrintable(said.first()));
        // One kit, its two components and the empty kit make 4, so the card's list holds component
        // lines as well.
        QCOMPARE(card->ADOQueryStockDocTovar->recordCount(), 4);
    }

    // a caller that is no stock document card: said, nothing added
    void notStockCard()
    {
        // A plain widget is a caller that exists but has the wrong type, which is a different case
        // from a null caller.
        QWidget other;
        ado::Query* into = targetOver(QStringLiteral("SELECT * FROM LIST_STOCK_DOC_TOVAR ORDER BY ID_LIST_STOCK_DOC_TOVAR"),
                                      QStringLiteral("LIST_STOCK_DOC_TOVAR"), QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"));
        // One simple good and one kit, so neither way of adding may get past the check of the
        // caller.
        pick(5, into, 0, &other, 0, Gesture{{1, 5}, 1});
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Не задана форма карточки складского документа")});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_STOCK_DOC_TOVAR").toInt(), 0);
    }

    // nothing to pick: said, nothing written
    void nothingPicked_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("project") << 1;
        QTest::newRow("document") << 3;
        QTest::newRow("stock") << 5;
        QTest::newRow("composition") << 10;
    }
    void nothingPicked()
    {
        QFETCH(int, mode);
        Tfrm_StockDocCard* card = mode == 5 ? openStockCard() : nullptr;
        // The same dataset serves all four modes: nothing is to be written, so it need not match
        // the mode's table.
        ado::Query* into = targetOver(QStringLiteral("SELECT * FROM LIST_TOVAR_COMPOSITION ORDER BY 1"),
                                      QStringLiteral("LIST_TOVAR_COMPOSITION"), QStringLiteral("ID_LIST_TOVAR_COMPOSITION"));
        // No marks and no focused good, and the search empties the list, so there is no row left
        // to fall back on.
        Gesture g;
        g.searchNothing = true;
        pick(mode, into, mode == 10 ? Kit : Project, card, 0, g);
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Не выбрано ни одной позиции для добавления.")});
        // Counts cannot be negative, so a sum of 0 means each one is 0. The filter on kit 7 keeps
        // out the rows of kits 5 and 6, which init() puts into the table.
        QCOMPARE(scalar("SELECT (SELECT count(*) FROM LIST_TOVAR_PROJECT) + (SELECT count(*) FROM LIST_STOCK_DOC_TOVAR)"
                        " + (SELECT count(*) FROM LIST_TOVAR_COMPOSITION WHERE ID_TOVAR = 7)")
                     .toInt(),
                 0);
    }

    // "Добавить" of the choice panel adds, unmarks and stays; "Выбрать" then adds the
    // focused good and closes
    void addButtonStays()
    {
        ado::Query* into = targetOver(QStringLiteral("SELECT * FROM LIST_TOVAR_PROJECT WHERE ID_LIST_PROJECT_COMPANY = 900 ORDER BY ID"),
                                      QStringLiteral("LIST_TOVAR_PROJECT"), QStringLiteral("ID"));
        // Good 5 is focused but not marked, which separates what the two buttons add.
        Gesture g{{1, 2}, 5};
        g.addButton = true;
        pick(1, into, Project, nullptr, 0, g);
        QVERIFY(stayedOpen);
        QCOMPARE(markedAfter, 0);
        // "Добавить" brings 1 and 2, then "Выбрать" brings 5. Had the marks stayed, the second
        // button would have taken the marked goods again instead of the focused one.
        QCOMPARE(goodsOf(QStringLiteral("SELECT ID_TOVAR, ID AS K FROM LIST_TOVAR_PROJECT")), (QList<int>{1, 2, 5}));
    }
};

// Provides main() with an application object. The moc file is included after it because a class
// with Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestGoodsPick)
#include "tst_goodspick.moc"
