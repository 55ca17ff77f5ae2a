// The goods lines of the stock document card over a real PostgreSQL, offscreen: the
// worked-out prices and the document's sum, the minimum price of outgoing and reserve
// documents, what is refused as input, the remains after an outgoing document and its
// red names, kits (a new quantity reaching the components of the composition, a kit
// removed with its components only, a bulk removal whole or not at all), and the
// documents made on a basis: a stock document with kits, a copy that fails, a reserve
// from a sales document through "Новый документ резерва".
#include "DataModuleTestBase.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_AddStockDocOnDocBase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_StockDocCard.h"
#include "Gridselectunit.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddStockDocOnDocBase.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Each private slot is one test case run by Qt Test in declaration order. Reference data is
// inserted once in initTestCase, while init empties the document tables before every case, so a
// case builds its documents with doc() and line() and then opens them with open(). Two things are
// shared between the helpers: `card`, the one card open at a time, and `script`, which holds the
// answers given to questions and the messages said. Most checks compare what the card shows with
// what a direct SELECT finds stored.
class TestStockLines : public DataModuleTestBase {
    Q_OBJECT

    std::unique_ptr<Tfrm_StockDocCard> card;

    // Replaces the card of any earlier call, so a pointer returned before is dead after the next
    // open(). For a stored document docId is its own ID; with isNew it is the ID of the document
    // to copy from, or 0 for none, and entity then gives the kind of document. The returned
    // pointer does not own the card.
    Tfrm_StockDocCard* open(int docId, bool isNew = false, int entity = 0)
    {
        card = std::make_unique<Tfrm_StockDocCard>(nullptr);
        // The fields are the card's input and are filled before FormShow is called by hand; the
        // window itself stays hidden unless a test grabs it.
        card->IsNew = isNew;
        card->StockDocId = docId;
        card->Entity = entity;
        card->CompanyId = 1;
        card->FormShow();
        return card.get();
    }
    // a document of `type` in `state` (no lines)
    int doc(int type, int state, const QString& num)
    {
        // The number goes into the SQL between quotes without escaping, so it must not hold an
        // apostrophe. The fixed date, 2026-05-10, lies after the receipt of 2026-01-01 that init
        // stores. RETURNING hands back the new ID, which the tests use for everything that
        // follows.
        return scalar(QStringLiteral("INSERT INTO LIST_STOCK_DOC (ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, "
                                     "ID_COMPANY, NUM_DOC, DATE_DOC, ID_SPR_REQUIS, ID_MANAGER) VALUES "
                                     "(1, %1, %2, 1, '%3', '2026-05-10', 1, 1) RETURNING ID_LIST_STOCK_DOC")
                          .arg(type)
                          .arg(state)
                          .arg(num))
            .toInt();
    }
    // Stores a line straight in the table, past the card and its checks. Parent 0 means a line of
    // its own, another value is the ID of the kit line it belongs to. An empty name takes the
    // good's name from LIST_TOVAR; a given one lets a trigger recognise the line. PRICE1_DISCOUNT
    // is not filled here.
    int line(int docId, int good, const QString& qnt, const QString& price = QStringLiteral("100"),
             const QString& discount = QStringLiteral("0"), int parent = 0, const QString& name = QString())
    {
        // The good's ID stands twice in the text as %2, and one arg() fills both places. The last
        // five values go in through a single arg() call, so a percent sign inside the name is not
        // taken for another placeholder. Quantity, price and discount are pasted as bare SQL
        // numbers and must not be empty.
        return scalar(QStringLiteral("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT, PRICE1_NOT_D, "
                                     "DISCOUNT, PARENT_ID, PRIM_TOVAR) VALUES (%1, %2, %3, %4, %5, %6, "
                                     "coalesce(%7, (SELECT DISCRIPTION_TOVAT FROM LIST_TOVAR WHERE ID_TOVAR = %2))) "
                                     "RETURNING ID_LIST_STOCK_DOC_TOVAR")
                          .arg(docId)
                          .arg(good)
                          .arg(qnt, price, discount, parent ? QString::number(parent) : QStringLiteral("NULL"),
                               name.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + name + QLatin1Char('\'')))
            .toInt();
    }
    QString text(const QString& sql) { return scalar(sql).toString(); }
    ado::Query* lines() { return card->ADOQueryStockDocTovar; }
    // Makes the found line the current record. Since field() reads only the current record, a test
    // calls this first whenever the document has more than one line.
    bool locateLine(int id) { return lines()->locate(QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"), id); }
    // Gives the value as fixed-point text, so tests compare exact digits and not floating point
    // numbers. A null comes back as the word "null", which keeps it apart from a zero, "0.00".
    QString field(const char* name, int decimals = 2)
    {
        const QVariant v = lines()->fieldByName(QLatin1String(name)).value();
        return v.isNull() ? QStringLiteral("null") : ado::Decimal::fromVariant(v).toString(decimals);
    }
    // Shows the widget, renders it and hides it again. The picture is always taken, but written to
    // disk only when TAVRIN_GRAB_DIR is set, so an ordinary run leaves no files behind.
    void grab(QWidget* w, const QString& name, QSize size = {954, 648})
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR");
        w->resize(size);
        w->show();
        // Lets the pending show, resize and layout events run, so the picture has the widget at
        // its new size.
        QCoreApplication::processEvents();
        const QPixmap shot = w->grab();
        // QVERIFY returns from this helper only: on a failure the test is marked as failed, yet
        // the caller goes on with its next line.
        QVERIFY(!shot.isNull());
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        w->hide();
    }
private Q_SLOTS:
    void initTestCase()
    {
        // The window hooks are handed over together with opening the database, before any card or
        // dialog is created.
        openDatabase(stock::InstallStockWindows);
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        // User 1 and group 7 match the rows inserted below: the manager with that ID and the
        // group's rights to modules 1 and 6. The three must be changed together.
        frm_ConectWindow->CurrentUserId = 1;
        frm_ConectWindow->CurrentGroupId = 7;
        // The cases count on these exact rows. Only type 5 is a reserve, so the reserve dialog can
        // choose it by itself. The bolt has a minimum quantity of 5 and a minimum price of 80, the
        // washer only the price, the nut neither. The kit, good 10, is composed of two keys (11);
        // the screwdriver (12) is left out of the composition on purpose for kitQuantity.
        exec(QStringLiteral(
            "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
            " (1, 'Анна Кладовщик', 'anna', 'True', 7), (3, 'Олег Продавец', 'oleg', 'True', 7);"
            "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
            " (7, 1, 'True', 'True'), (7, 6, 'True', 'True');"
            "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7);"
            "INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной склад');"
            "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED) VALUES "
            " (1, 'Приходная', 1, 1), (2, 'Расходная', 2, 1), (5, 'Резерв', 5, 1);"
            "INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Черновик', 0), "
            " (2, 'Проведен', 1);"
            "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'ООО Ромашка');"
            "INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME, USE_DEFAULT) VALUES (1, 'ООО Тессора', 'True');"
            "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, MIN_QNT, MIN_PRICE) VALUES "
            " (1, 'Болт', 5, 80), (2, 'Гайка', 0, NULL), (3, 'Шайба', 0, 80), (10, 'Набор', 0, NULL), "
            " (11, 'Ключ', 0, NULL), (12, 'Отвёртка', 0, NULL);"
            "INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD, QNT) VALUES (10, 11, 2);"));
    }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of the set-up: the card, then the connection window,
        // then the database. The global pointer is cleared so that nothing finds a deleted window
        // through it.
        card.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        // The reset that follows restarts the ID sequences and then stores the receipt under the
        // explicit ID 1000, which does not come from the sequence that doc() draws from. Its ten
        // bolts are the only goods in stock at the start of a case.
        beginTest();
        // ten bolts came in, final, at the start of the year
        exec(QStringLiteral("TRUNCATE LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR, LIST_DOCUMENTS, LIST_TOVAR_DOC RESTART IDENTITY;"
                            "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, "
                            " ID_STOCK_DOC_STATE, DATE_DOC, NUM_DOC, ID_COMPANY) VALUES (1000, 1, 1, 2, '2026-01-01', "
                            " 'П-1', 1);"
                            "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (1000, 1, 10);"));
    }
    void cleanup()
    {
        // The messages the card said often explain a failure better than the failed comparison, so
        // they are printed before the script is left behind.
        if (QTest::currentTestFailed())
            qWarning() << script.texts();
        if (card)
            card->DesignMode = true;   // closes without questions
        card.reset();
        // The trigger sits on the table and survives both TRUNCATE and a case that failed before
        // its own DROP; left in place it would refuse lines in later cases. IF EXISTS covers the
        // cases that never made one. The trigger functions stay, which is why they are made with
        // CREATE OR REPLACE.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_line ON LIST_STOCK_DOC_TOVAR"));
        endTest();
    }

    // the line's prices and sums in four-decimal fixed point, the document's sum
    void pricing_data()
    {
        QTest::addColumn<QString>("qnt");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("itogPrice");
        QTest::addColumn<QString>("summa");
        QTest::addColumn<QString>("itogDiscount");
        // The price after discount is 100 × 0.90 = 90.00, the sum 3 × 90 = 270.00, and the
        // discount in money 300 − 270 = 30.00.
        QTest::newRow("100 at 10 %, 3") << "3" << "100" << "10" << "90.00" << "270.00" << "30.00";
        // The discount's fraction is cut, not rounded, to four decimals: 0.12345 becomes 0.1234
        // and 100 × 0.8766 = 87.66. Rounding would give 0.1235 and 87.65.
        QTest::newRow("12.345 % acts as 12.34 %") << "1" << "100" << "12.345" << "87.66" << "87.66" << "12.34";
        // Shows that the sum is made from the rounded price. 123456789.99 × 0.67 = 82716049.2933,
        // shown as 82716049.29, and seven times that is 579012345.03; from the unrounded price it
        // would be 579012345.05. The discount is what remains of the full 864197529.93. The size
        // of the numbers also shows that no digits are lost.
        QTest::newRow("7 x 123456789.99 at 33 %")
            << "7" << "123456789.99" << "33" << "82716049.29" << "579012345.03" << "285185184.90";
        // 0.5 × 0.67 = 0.335 goes up to 0.34, then 3 × 0.34 = 1.02, and 1.50 − 1.02 = 0.48 is the
        // discount.
        QTest::newRow("a half kopeck goes away from zero") << "3" << "0.5" << "33" << "0.34" << "1.02" << "0.48";
    }
    void pricing()
    {
        QFETCH(QString, qnt);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, itogPrice);
        QFETCH(QString, summa);
        QFETCH(QString, itogDiscount);
        // An incoming document with a nut, so no minimum price interferes. Nothing is edited or
        // saved: the values checked are worked out on opening the card.
        const int d = doc(1, 1, QStringLiteral("1"));
        line(d, 2, qnt, price, discount);
        Tfrm_StockDocCard* c = open(d);
        QCOMPARE(field("ITOG_PRICE"), itogPrice);
        QCOMPARE(field("SUMMA"), summa);
        QCOMPARE(field("ITOG_DISCOUNT"), itogDiscount);
        // With a single line the document's sum must equal the line's sum, rounding included.
        QCOMPARE(c->ui->cxCurrencyEditSummDoc->text(), summa);
    }

    // before a line is stored: the minimum price of an outgoing or reserve document,
    // the discount's price stored, an empty discount taken as none
    void minimumPrice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("storedPrice");
        QTest::addColumn<QString>("storedDiscount");
        // The price after discount as it was typed, which the message names; an empty text means
        // that no message may appear.
        QTest::addColumn<QString>("said");
        // 100 less 30 % is 70, below the minimum of 80. The price itself is high enough, so only
        // the discount is cut, to (100 − 80) / 100 = 20 %.
        QTest::newRow("100 at 30 %: discount 20") << 2 << "100" << "30" << "100.00" << "20.00" << "70.00";
        // Here the price is below the minimum even before a discount, so it is raised to 80 and
        // the discount is 0.
        QTest::newRow("70 at 0: the price becomes 80") << 2 << "70" << "0" << "80.00" << "0.00" << "70.00";
        // The price equals the minimum and leaves no room for a discount: 80 × 0.95 = 76 is too
        // low, so 5 % becomes 0.
        QTest::newRow("80 at 5: no discount") << 2 << "80" << "5" << "80.00" << "0.00" << "76.00";
        // The exact discount would be 1 − 80 / 99.99 = 0.19992, kept as 19.99 %. That gives 99.99
        // × 0.8001 = 80.002, not below 80, whereas 20 % would give 79.99.
        QTest::newRow("99.99 at 25 %: discount 19.99") << 2 << "99.99" << "25" << "99.99" << "19.99" << "74.99";
        // 100 less 20 % is exactly 80: a price equal to the minimum is accepted without a word.
        QTest::newRow("at the minimum: nothing") << 2 << "100" << "20" << "100.00" << "20.00" << "";
        QTest::newRow("a reserve is corrected") << 5 << "70" << "0" << "80.00" << "0.00" << "70.00";
        // The same 70 that is raised to 80 on an outgoing document and a reserve is stored as
        // typed on an incoming one.
        QTest::newRow("an incoming document never") << 1 << "70" << "0" << "70.00" << "0.00" << "";
        QTest::newRow("an empty discount is none") << 1 << "70" << "" << "70.00" << "0.00" << "";
    }
    void minimumPrice()
    {
        QFETCH(int, type);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, storedPrice);
        QFETCH(QString, storedDiscount);
        QFETCH(QString, said);
        const int d = doc(type, 1, QStringLiteral("1"));
        // The washer has a minimum price but no minimum quantity. The line starts at price 100
        // without a discount, and the row's values are then typed over it.
        const int l = line(d, 3, QStringLiteral("1"));
        Tfrm_StockDocCard* c = open(d);
        // The save button follows the state of the lines: off while browsing, on once a line is in
        // edit, and off again after a successful save.
        QVERIFY(!c->ButtonSaveLines->isEnabled());
        lines()->edit();
        QVERIFY(c->ButtonSaveLines->isEnabled());
        lines()->fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(price);
        // An empty text in the data row stands for a cleared cell, so the field is given a null
        // and not an empty string.
        lines()->fieldByName(QStringLiteral("DISCOUNT")).setValue(discount.isEmpty() ? QVariant() : QVariant(discount));
        QVERIFY(c->SaveLinesClick());
        QVERIFY(!c->ButtonSaveLines->isEnabled());
        const QString where = QStringLiteral(" FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC_TOVAR = %1").arg(l);
        QCOMPARE(text(QStringLiteral("SELECT round(PRICE1_NOT_D, 2)::text") + where), storedPrice);
        QCOMPARE(text(QStringLiteral("SELECT round(DISCOUNT, 2)::text") + where), storedDiscount);
        // the price after the discount is stored with the line
        const QString itog = text(QStringLiteral("SELECT round(PRICE1_NOT_D * (1 - trunc(DISCOUNT / 100, 4)), 2)::text") + where);
        // line() leaves this column unfilled, so the value can only come from saving. The expected
        // price is worked out from the stored price and discount with the same cut to four
        // decimals: 99.99 at 19.99 % gives 80.00.
        QCOMPARE(text(QStringLiteral("SELECT round(PRICE1_DISCOUNT, 2)::text") + where), itog);
        if (said.isEmpty()) {
            QVERIFY2(script.said.empty(), qPrintable(script.texts().join(" | ")));
        } else {
            // The whole list is compared, so the correction must be announced exactly once, with
            // the price after discount as typed and not as corrected.
            QCOMPARE(script.texts(), QStringList{QStringLiteral(
                                         "На товар \"Шайба\" установлена цена ниже минимальной.\n"
                                         "Минимальная цена товара: 80.00.\n"
                                         "Установленная цена товара: %1.\n"
                                         "Текущая цена товара будет установлена равной минимальной.").arg(said)});
        }
        // the line shown again after the post, with the stored values
        QVERIFY(locateLine(l));
        QCOMPARE(field("PRICE1_NOT_D"), storedPrice);
    }

    // what cannot be stored: said, the line left in edit with what was typed
    void badInput_data()
    {
        QTest::addColumn<QString>("field");
        // A QVariant, so that a row can hold a null, the cleared cell, as well as text.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("said");
        QTest::newRow("quantity below 0") << "QNT" << QVariant("-1") << "Количество не может быть меньше 0.";
        QTest::newRow("no quantity") << "QNT" << QVariant() << "Укажите количество.";
        QTest::newRow("price below 0") << "PRICE1_NOT_D" << QVariant("-0.01") << "Цена не может быть меньше 0.";
        QTest::newRow("discount above 100") << "DISCOUNT" << QVariant("100.5") << "Скидка должна быть от 0 до 100 %.";
        QTest::newRow("discount below 0") << "DISCOUNT" << QVariant("-1") << "Скидка должна быть от 0 до 100 %.";
        // Text that is no number may be stopped in either of two places, by the field on setValue
        // or by the save; badInput accepts both.
        QTest::newRow("no number") << "QNT" << QVariant("два") << "не является числом";
    }
    void badInput()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, said);
        // An incoming document and a good without a minimum price, so the only message that can
        // come is the one about the input.
        const int d = doc(1, 1, QStringLiteral("1"));
        const int l = line(d, 2, QStringLiteral("4"));
        Tfrm_StockDocCard* c = open(d);
        lines()->edit();
        // A field may throw as soon as it is given the value. Then the line never held it and
        // there is nothing to save, so the case ends after checking that the exception carries a
        // text.
        try {
            lines()->fieldByName(field).setValue(value);
        } catch (const std::exception& e) {
            // a text refused by the field itself is said as well
            QVERIFY2(QString::fromUtf8(e.what()).size() > 0, e.what());
            return;
        }
        QVERIFY(!c->SaveLinesClick());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().constFirst().contains(said), qPrintable(script.texts().constFirst()));
        // Staying in edit is what lets the user correct the value: after a refused save the line
        // is neither posted nor cancelled, and the button remains on.
        QCOMPARE(lines()->state(), ado::DataSetState::Edit);
        QVERIFY(c->ButtonSaveLines->isEnabled());
        // The stored line still has the quantity 4 and the default price and discount given by
        // line(), so nothing of the refused edit reached the table.
        QCOMPARE(text(QStringLiteral("SELECT QNT::text || '/' || PRICE1_NOT_D::text || '/' || DISCOUNT::text FROM "
                                     "LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC_TOVAR = %1").arg(l)),
                 QStringLiteral("4.0000/100.0000/0.0000"));
    }

    // remains 10, this document takes 8, minimum 5: 2 left, 3 short, the name red; a new
    // or a final document asks no remains
    void remains()
    {
        const int d = doc(2, 1, QStringLiteral("1"));
        const int bolt = line(d, 1, QStringLiteral("8"));
        const int nut = line(d, 2, QStringLiteral("1"));
        Tfrm_StockDocCard* c = open(d);
        // The card picks the text of the remains query by the document: a draft outgoing document
        // gets the real one, a final or new document the one-row text checked further down.
        QCOMPARE(c->ADOQueryRemainsTovar->SQL().text(), Tfrm_StockDocCard::RemainsSql);
        QVERIFY(c->ADOQueryRemainsTovar->active());
        QVERIFY(locateLine(bolt));
        // 10 in stock less 8 on this line leaves 2, and 2 less the minimum of 5 is −3. A negative
        // second number is what makes the line short.
        QCOMPARE(field("REMAINS_TOVAR"), QStringLiteral("2.00"));
        QCOMPARE(field("REMAINS_BEFORE_CLOSE"), QStringLiteral("-3.00"));
        QVERIFY(c->LineBelowMinimum(lines()->recNo()));
        QVERIFY(locateLine(nut));
        // No nuts ever came in, so 0 − 1 = −1. Even with a minimum of 0 this is below it.
        QCOMPARE(field("REMAINS_TOVAR"), QStringLiteral("-1.00"));
        QVERIFY(c->LineBelowMinimum(lines()->recNo()));
        // the name cell is drawn red, another cell is not
        grid::TableView* v = c->cxGridTovarDBTableView;
        grid::TableView::CellDraw cell;
        cell.record = 0;
        cell.column = v->columnByName(QStringLiteral("cxGridTovarDBTableViewPRIM_TOVAR"));
        // The drawing handler is called directly and leaves its decision in the CellDraw, so the
        // colour can be checked without searching the pixels of a picture.
        v->OnCustomDrawCell(v, cell);
        QCOMPARE(cell.text, QColor(Qt::red));
        grid::TableView::CellDraw other;
        other.record = 0;
        other.column = v->columnByName(QStringLiteral("cxGridTovarDBTableViewQNT"));
        v->OnCustomDrawCell(v, other);
        // An invalid colour means that the handler left the cell to the grid's usual colours.
        QVERIFY(!other.text.isValid());
        grab(c, QStringLiteral("stocklines_red"));
        // 5 taken: nothing short
        exec(QStringLiteral("UPDATE LIST_STOCK_DOC_TOVAR SET QNT = 5 WHERE ID_LIST_STOCK_DOC_TOVAR = %1").arg(bolt));
        // The quantity was changed behind the card's back, so the lines have to be read again. Now
        // 10 − 5 = 5 is left, and being equal to the minimum is not short.
        c->RefreshLinesClick();
        QVERIFY(locateLine(bolt));
        QCOMPARE(field("REMAINS_BEFORE_CLOSE"), QStringLiteral("0.00"));
        QVERIFY(!c->LineBelowMinimum(lines()->recNo()));

        // a final document and a new one: the one-row text, no remains
        const int closed = doc(2, 2, QStringLiteral("2"));
        line(closed, 1, QStringLiteral("1"));
        // This destroys the card `c` points to, so from here on the checks go through `card`.
        open(closed);
        QCOMPARE(card->ADOQueryRemainsTovar->SQL().text(), Tfrm_StockDocCard::EmptyRemainsSql);
        // Null, not zero: without remains there is nothing to compare with the minimum, and the
        // line must not count as short.
        QCOMPARE(field("REMAINS_BEFORE_CLOSE"), QStringLiteral("null"));
        QVERIFY(!card->LineBelowMinimum(0));
        // No stored document at all, only entity 2, the outgoing kind, which would ask for remains
        // were the document not new.
        open(0, true, 2);
        QCOMPARE(card->ADOQueryRemainsTovar->SQL().text(), Tfrm_StockDocCard::EmptyRemainsSql);
    }

    // a kit's quantity 1 -> 3 with a composition of 2 sets its component to 6; a
    // component outside the composition keeps its quantity; the kit line stored too
    void kitQuantity()
    {
        const int d = doc(1, 1, QStringLiteral("1"));
        const int kit = line(d, 10, QStringLiteral("1"));
        // The key is part of the kit's composition, two to a kit; the screwdriver on the next line
        // hangs on the same kit line but is not in the composition. That difference is what the
        // case is about.
        const int key = line(d, 11, QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("0"), kit);
        const int driver = line(d, 12, QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("0"), kit);
        // another kit of the same good, elsewhere in the document, is left alone
        const int kit2 = line(d, 10, QStringLiteral("1"));
        const int key2 = line(d, 11, QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("0"), kit2);
        Tfrm_StockDocCard* c = open(d);
        grid::TableView* v = c->cxGridTovarDBTableView;
        // typed into the grid's "Кол-во" of the kit line, as a user does
        const int qntColumn = v->columns().indexOf(v->columnByName(QStringLiteral("cxGridTovarDBTableViewQNT")));
        // The model is addressed by the view's row and the column's position, neither of which
        // need equal the record number. Record 0 is the first kit line.
        const QModelIndex cell = v->viewModel()->index(v->rowOfRecord(0), qntColumn);
        // Writing with EditRole takes the same way as a value typed in the cell, so the grid's own
        // handling of the new quantity runs, not only the dataset's.
        QVERIFY(v->viewModel()->setData(cell, QStringLiteral("3"), Qt::EditRole));
        // stored once the grid has let go of its editor
        QCoreApplication::processEvents();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(" | ")));
        // Reads the quantity from the table and not from the grid, so it shows what was really
        // stored.
        auto qnt = [&](int id) {
            return text(QStringLiteral("SELECT QNT::text FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC_TOVAR = %1").arg(id));
        };
        // The kit went from 1 to 3, so its key is 3 × 2 = 6. The screwdriver keeps 7, and the key
        // of the second kit keeps 2 because components are found by the kit line they name, not by
        // the good.
        QCOMPARE(qnt(kit), QStringLiteral("3.0000"));
        QCOMPARE(qnt(key), QStringLiteral("6.0000"));
        QCOMPARE(qnt(driver), QStringLiteral("7.0000"));
        QCOMPARE(qnt(key2), QStringLiteral("2.0000"));
        // the grid shows the component's new quantity, the kit line stays current
        QCOMPARE(lines()->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC_TOVAR")).asInteger(), kit);
        QVERIFY(locateLine(key));
        QCOMPARE(field("QNT", 4), QStringLiteral("6.0000"));
        QCoreApplication::processEvents();
        // the component rows on their own colour unless focused
        grid::TableView::CellDraw component;
        component.record = 1;   // the key, the kit's first component
        component.column = v->columnByName(QStringLiteral("cxGridTovarDBTableViewQNT"));
        v->OnCustomDrawCell(v, component);
        QCOMPARE(component.background, QColor(200, 255, 171));
        // A copy of the component's cell with the colour wiped and the focus set: if the handler
        // coloured focused cells too, the background would become valid again.
        grid::TableView::CellDraw focused = component;
        focused.background = QColor();
        focused.focused = true;
        v->OnCustomDrawCell(v, focused);
        QVERIFY(!focused.background.isValid());
        grid::TableView::CellDraw kitCell;
        kitCell.record = 0;
        kitCell.column = component.column;
        v->OnCustomDrawCell(v, kitCell);
        QVERIFY(!kitCell.background.isValid());
        grab(c, QStringLiteral("stocklines_kits"));
    }

    // a kit removed with its components, never a line of another document; a component
    // removed alone
    void removeKit()
    {
        const int d = doc(1, 1, QStringLiteral("1"));
        const int kit = line(d, 10, QStringLiteral("1"));
        const int key = line(d, 11, QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("0"), kit);
        const int driver = line(d, 12, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0"), kit);
        const int other = doc(1, 1, QStringLiteral("2"));
        // A line of another document that names this kit as its parent. Removing by PARENT_ID
        // alone would take it too, so this line proves that the removal stays within the document.
        const int stray = line(other, 11, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0"), kit);
        Tfrm_StockDocCard* c = open(d);
        QVERIFY(locateLine(driver));
        // The answers are prepared before the click, because the question is asked and answered
        // inside it.
        script.answers = {true};
        c->DeleteLineClick();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Удалить запись ?")});
        // The IDs of a document's lines as one text. string_agg gives null when there are no rows,
        // which becomes the empty string expected once the kit is gone.
        auto ids = [&](int docId) {
            return text(QStringLiteral("SELECT string_agg(ID_LIST_STOCK_DOC_TOVAR::text, ',' ORDER BY 1) FROM "
                                       "LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC = %1").arg(docId));
        };
        // Removing a component leaves its kit and the other component alone; only removing the kit
        // line takes the components along.
        QCOMPARE(ids(d), QStringLiteral("%1,%2").arg(kit).arg(key));
        QCOMPARE(lines()->recordCount(), 2);
        QVERIFY(locateLine(kit));
        script.answers = {true};
        c->DeleteLineClick();
        QCOMPARE(ids(d), QString());
        QCOMPARE(ids(other), QString::number(stray));
        QVERIFY(lines()->isEmpty());
        // The sum is worked out anew after the removal and shows zero, not an empty box, for a
        // document without lines.
        QCOMPARE(c->ui->cxCurrencyEditSummDoc->text(), QStringLiteral("0.00"));
    }

    // the marked lines removed together; a line the server refuses keeps every one
    void removeMarked()
    {
        const int d = doc(1, 1, QStringLiteral("1"));
        line(d, 2, QStringLiteral("1"));
        // The name is what the trigger below looks for. This line is record 1, between one that
        // may be deleted and one that is never marked.
        line(d, 3, QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("0"), 0, QStringLiteral("Нельзя"));
        line(d, 1, QStringLiteral("1"));
        // The trigger raises an error for the named line only. For other lines it returns OLD,
        // which lets the delete go on; a null from a BEFORE trigger would silently skip the row.
        exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION dbo.test_refuse_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            " IF OLD.PRIM_TOVAR = 'Нельзя' THEN RAISE EXCEPTION 'строка защищена'; END IF; RETURN OLD; END $$;"
            "CREATE TRIGGER refuse_line BEFORE DELETE ON LIST_STOCK_DOC_TOVAR FOR EACH ROW EXECUTE FUNCTION dbo.test_refuse_delete()"));
        Tfrm_StockDocCard* c = open(d);
        grid::TableView* v = c->cxGridTovarDBTableView;
        // With nothing marked there is only the hint and no question, so no answer is prepared.
        c->DeleteMarkedLinesClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Товары не отмечены. Укажите товар и повторите попытку.")});
        // The script keeps adding to the messages, so they are cleared for the following checks to
        // see only the new ones.
        script.said.clear();
        MarkRecord(v, 0, true);
        MarkRecord(v, 1, true);
        script.answers = {true};
        c->DeleteMarkedLinesClick();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Вы действительно хотите удалить все отмеченные позиции ?")});
        QVERIFY(script.texts(TMessageScript::Info).constLast().contains(QStringLiteral("строка защищена")));
        // All three are still there, including record 0, which the server would have let go: the
        // refusal of one line undoes the removal of the other.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC = %1").arg(d)).toInt(), 3);
        // The same marks and the same answer now succeed, which shows that the trigger alone was
        // behind the refusal.
        exec(QStringLiteral("DROP TRIGGER refuse_line ON LIST_STOCK_DOC_TOVAR"));
        script.said.clear();
        MarkRecord(v, 0, true);
        MarkRecord(v, 1, true);
        script.answers = {true};
        c->DeleteMarkedLinesClick();
        // The bolt, the line never marked, is what remains.
        QCOMPARE(text(QStringLiteral("SELECT string_agg(ID_TOVAR::text, ',') FROM LIST_STOCK_DOC_TOVAR WHERE "
                                     "ID_LIST_STOCK_DOC = %1").arg(d)),
                 QStringLiteral("1"));
        QCOMPARE(lines()->recordCount(), 1);
    }

    // a new document on a stored one with kits: its own copies, the components naming
    // the copies of their kits; the base keeps its lines
    void basisStockDocument()
    {
        const int base = doc(1, 1, QStringLiteral("Б-1"));
        const int kit = line(base, 10, QStringLiteral("1"));
        const int key = line(base, 11, QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("0"), kit);
        line(base, 2, QStringLiteral("4"));
        // Writes the base's lines as ID, good and parent, a dash where there is no parent. Taken
        // before and compared twice afterwards, it would show a line moved, removed or given
        // another parent.
        const QString baseLines = QStringLiteral(
            "SELECT string_agg(ID_LIST_STOCK_DOC_TOVAR || ':' || ID_TOVAR || ':' || coalesce(PARENT_ID::text, '-'), ',' "
            "ORDER BY ID_LIST_STOCK_DOC_TOVAR) FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC = %1").arg(base);
        const QString before = text(baseLines);
        // For a new document made on a basis StockDocId holds the ID of the base until the header
        // is stored; then it changes to that of the new document.
        Tfrm_StockDocCard* c = open(base, true, 1);
        c->cxButtonEditDocNum->setText(QStringLiteral("П-2"));
        // Key 1 is the draft state. The number and the state are set here by hand before the
        // header is added.
        Tfrm_StockDocCard::SelectKey(c->ui->cxLookupComboBoxState, 1);
        c->AddTitleStockDocClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(" | ")));
        const int copy = c->StockDocId;
        QVERIFY(copy != base && copy > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT ID_LIST_STOCK_DOC_BASE FROM LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = %1").arg(copy)).toInt(), base);
        QCOMPARE(text(baseLines), before);
        // the copies: the same goods in order, the component naming the copied kit line
        QCOMPARE(text(QStringLiteral(
                     "SELECT string_agg(t.ID_TOVAR || ':' || coalesce(k.ID_TOVAR::text, '-') || ':' || "
                     " coalesce(k.ID_LIST_STOCK_DOC::text, '-') || ':' || t.QNT, ',' ORDER BY t.ID_LIST_STOCK_DOC_TOVAR) "
                     "FROM LIST_STOCK_DOC_TOVAR t LEFT JOIN LIST_STOCK_DOC_TOVAR k ON k.ID_LIST_STOCK_DOC_TOVAR = t.PARENT_ID "
                     "WHERE t.ID_LIST_STOCK_DOC = %1").arg(copy)),
                 QStringLiteral("10:-:-:1.0000,11:10:%1:2.0000,2:-:-:4.0000").arg(copy));
        QCOMPARE(lines()->recordCount(), 3);
        // removing the copied kit leaves the base whole
        QVERIFY(locateLine(scalar(QStringLiteral("SELECT ID_LIST_STOCK_DOC_TOVAR FROM LIST_STOCK_DOC_TOVAR WHERE "
                                                 "ID_LIST_STOCK_DOC = %1 AND ID_TOVAR = 10").arg(copy)).toInt()));
        script.answers = {true};
        c->DeleteLineClick();
        QCOMPARE(text(baseLines), before);
        // The kit took its copied key along, so only the nuts remain of the three lines.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC = %1").arg(copy)).toInt(), 1);
        Q_UNUSED(key);
    }

    // a line that cannot be copied: the message, no header, no line, the card still new
    void basisCopyFails()
    {
        const int base = doc(1, 1, QStringLiteral("Б-1"));
        line(base, 2, QStringLiteral("1"));
        line(base, 3, QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("0"), 0, QStringLiteral("Нельзя"));
        // Created only after the base's lines are stored, because it would refuse the named line
        // there as well. The first line passes it, so the copy fails halfway, with something
        // already inserted to undo.
        exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION dbo.test_refuse_copy() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            " IF NEW.PRIM_TOVAR = 'Нельзя' THEN RAISE EXCEPTION 'копия запрещена'; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER refuse_line BEFORE INSERT ON LIST_STOCK_DOC_TOVAR FOR EACH ROW "
            " EXECUTE FUNCTION dbo.test_refuse_copy()"));
        // Both tables are counted as a whole, the receipt of init included, so a leftover is
        // noticed whatever document it belongs to.
        const int docs = scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC")).toInt();
        const int all = scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC_TOVAR")).toInt();
        Tfrm_StockDocCard* c = open(base, true, 1);
        c->cxButtonEditDocNum->setText(QStringLiteral("П-2"));
        Tfrm_StockDocCard::SelectKey(c->ui->cxLookupComboBoxState, 1);
        c->AddTitleStockDocClick();
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().constFirst().startsWith(Tfrm_StockDocCard::CopyFailedText)
                     && script.texts().constFirst().contains(QStringLiteral("копия запрещена")),
                 qPrintable(script.texts().constFirst()));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC")).toInt(), docs);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC_TOVAR")).toInt(), all);
        // The card is still new and still points to the base, the state it had before the click,
        // so the user can try again.
        QVERIFY(c->IsNew);
        QCOMPARE(c->StockDocId, base);
        // the base's custom fields are shown, never written, while the card is new
        QVERIFY(c->ADOQueryAddFileds->readOnly());
    }

    // a reserve from a three-line sales document: the goods, quantities, prices and
    // discounts, the sales document and its date, no discount type name
    void reserveFromSalesDocument()
    {
        // A sales document with three lines. Two of them have a discount type name, which the
        // reserve must not take over; the second has a fractional quantity and price.
        exec(QStringLiteral(
            "INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, NUMBER_DOC, DATA_DOC, ID_SPR_REQUIS, ID_MANAGER, "
            " NA_OSNOV_CLIENT) VALUES (70, 1, 'С-70', '2026-04-03', 1, 3, 'Доверенности № 5');"
            "INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, ID_TOVAR, KOL_VO, PRICE1_NOT_D, PRICE, DISCOUNT, "
            " DISCOUNT_NAME, UNITID) VALUES (70, 'Болт М8', 1, 2, 100, 90, 10, 'Оптовая', 5), "
            " (70, 'Гайка М8', 2, 3.5, 12.5, 12.5, 0, NULL, 5), (70, 'Шайба', 3, 1, 120, 96, 20, 'Клубная', 5)"));
        Tfrm_AddStockDocOnDocBase dialog(nullptr);
        // As with the card, the input is set first and FormShow called after it.
        dialog.BaseDocId = 70;
        dialog.ManagerId = 3;
        dialog.FormShow();
        // one enabled reserve type: chosen
        QCOMPARE(Tfrm_StockDocCard::SelectedKey(dialog.ui->cxLookupComboBoxDocType).toInt(), 5);
        // The dialog keeps a new reserve card that is never shown, already filled with the company
        // and manager of the sales document.
        Tfrm_StockDocCard* hidden = dialog.Card();
        QVERIFY(hidden && !hidden->isVisible());
        QCOMPARE(hidden->Entity, 5);
        QCOMPARE(hidden->cxDBButtonEditCompany->text(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(hidden->cxDBButtonEditManager->text(), QStringLiteral("Олег Продавец"));
        Tfrm_StockDocCard::SelectKey(dialog.ui->cxLookupComboBoxState, 1);
        dialog.ui->cxButtonEditDocNum->setText(QStringLiteral("Р-70"));
        grab(&dialog, QStringLiteral("stocklines_reserve_dialog"), {440, 170});
        QString shown;
        // AddClick opens the stored reserve in a modal card and does not return until it is
        // closed. The timer, set beforehand, fires inside that modal loop, notes the title and the
        // number of lines and closes the card. If no such card is open, `shown` stays empty and
        // the comparison below fails.
        QTimer::singleShot(0, [&shown] {
            if (auto* w = qobject_cast<Tfrm_StockDocCard*>(QApplication::activeModalWidget())) {
                shown = w->windowTitle() + QStringLiteral(" / ") + QString::number(w->ADOQueryStockDocTovar->recordCount());
                w->reject();
            }
        });
        dialog.AddClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(" | ")));
        const int reserve = scalar(QStringLiteral("SELECT ID_LIST_STOCK_DOC FROM LIST_STOCK_DOC WHERE ID_DOC = 70")).toInt();
        QVERIFY(reserve > 0);
        QCOMPARE(shown, QStringLiteral("Складской документ ID: %1 / 3").arg(reserve));
        // Closing the card with reject does not matter to the dialog: the reserve is stored, so
        // the dialog counts as accepted.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Type 5, draft, then number, manager, company and the basis text of the sales document.
        // The base is a dash because that column names a stock document, and a sales document is
        // referred to by ID_DOC. The nullable columns need coalesce, since one null would turn the
        // whole joined text into null.
        QCOMPARE(text(QStringLiteral(
                     "SELECT ID_STOCK_DOC_TYPE || ':' || ID_STOCK_DOC_STATE || ':' || NUM_DOC || ':' || ID_MANAGER || ':' || "
                     " ID_COMPANY || ':' || NA_OSNOV_CLIENT || ':' || coalesce(ID_LIST_STOCK_DOC_BASE::text, '-') || ':' || "
                     " coalesce(COMMENT, '-') FROM LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = %1").arg(reserve)),
                 QStringLiteral("5:1:Р-70:3:1:Доверенности № 5:-:-"));
        // PRICE of the sales line arrives as PRICE1_DISCOUNT, and the date is that of the sales
        // document, not of the reserve. concat_ws leaves nulls out, so a column that was not
        // filled shortens the text and fails the comparison.
        QCOMPARE(text(QStringLiteral(
                     "SELECT string_agg(concat_ws(':', ID_TOVAR, PRIM_TOVAR, QNT, PRICE1_NOT_D, PRICE1_DISCOUNT, DISCOUNT, "
                     " coalesce(DISCOUNT_NAME, '-'), ID_DOC, to_char(DATA, 'YYYY-MM-DD'), ID_COMPANY, UNITID, PRICE2_NOT_D), "
                     " ',' ORDER BY ID_LIST_STOCK_DOC_TOVAR) FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC = %1").arg(reserve)),
                 QStringLiteral("1:Болт М8:2.0000:100.0000:90.0000:10.0000:-:70:2026-04-03:1:5:0.0000,"
                                "2:Гайка М8:3.5000:12.5000:12.5000:0.0000:-:70:2026-04-03:1:5:0.0000,"
                                "3:Шайба:1.0000:120.0000:96.0000:20.0000:-:70:2026-04-03:1:5:0.0000"));
    }

    // the reserve dialog's messages: no type for "Добавить" and for the number button,
    // a taken number, a line the server refuses stores nothing and the dialog stays
    void reserveDialogMessages()
    {
        // A second reserve type, so the dialog no longer has a single one to choose by itself as
        // in reserveFromSalesDocument. The sales document has one line that can be copied,
        // followed by one the trigger below refuses.
        exec(QStringLiteral(
            "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED) VALUES "
            " (6, 'Резерв розничный', 5, 1);"
            "INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, NUMBER_DOC, DATA_DOC, ID_SPR_REQUIS) VALUES "
            " (71, 1, 'С-71', '2026-04-03', 1);"
            "INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, ID_TOVAR, KOL_VO, PRICE1_NOT_D, PRICE, DISCOUNT) VALUES "
            " (71, 'Болт', 1, 1, 100, 100, 0), (71, 'Нельзя', 2, 1, 1, 1, 0)"));
        Tfrm_AddStockDocOnDocBase dialog(nullptr);
        dialog.BaseDocId = 71;
        dialog.ManagerId = 1;
        // Really shown this time, because the end of the case checks that the dialog is still
        // visible.
        dialog.show();
        QVERIFY(!Tfrm_StockDocCard::SelectedKey(dialog.ui->cxLookupComboBoxDocType).isValid());
        dialog.AddClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Не указан тип создаваемого документа резерва!")});
        script.said.clear();
        dialog.LastNumberClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Не указан тип документа!")});
        script.said.clear();
        // the number taken by another reserve of the type this year
        exec(QStringLiteral("INSERT INTO LIST_STOCK_DOC (ID_STOCK_DOC_TYPE, ID_COMPANY, NUM_DOC, DATE_DOC, ID_SPR_REQUIS) "
                            "VALUES (6, 1, 'Р-9', '%1-01-02', 1)").arg(QDate::currentDate().year()));
        Tfrm_StockDocCard::SelectKey(dialog.ui->cxLookupComboBoxDocType, 6);
        // Puts the last number used for the type in the box as it is, without counting up. Adding
        // with that number is therefore refused as a duplicate until it is changed.
        dialog.LastNumberClick();
        QCOMPARE(dialog.ui->cxButtonEditDocNum->text(), QStringLiteral("Р-9"));
        Tfrm_StockDocCard::SelectKey(dialog.ui->cxLookupComboBoxState, 1);
        dialog.AddClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral(
                                     "Данный тип документа с таким номером уже существует, увеличите порядковый номер документа.")});
        script.said.clear();
        // a line refused by the server: nothing stored, the dialog stays
        exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION dbo.test_refuse_copy() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            " IF NEW.PRIM_TOVAR = 'Нельзя' THEN RAISE EXCEPTION 'копия запрещена'; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER refuse_line BEFORE INSERT ON LIST_STOCK_DOC_TOVAR FOR EACH ROW "
            " EXECUTE FUNCTION dbo.test_refuse_copy()"));
        // A free number, so the refused line is the only obstacle left.
        dialog.ui->cxButtonEditDocNum->setText(QStringLiteral("Р-10"));
        dialog.AddClick();
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().constFirst().startsWith(Tfrm_StockDocCard::CopyFailedText));
        // Counted by the sales document's ID, so the reserve Р-9 inserted above does not disturb
        // the result. The first line, which the trigger accepts, must be gone too.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC WHERE ID_DOC = 71")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC_TOVAR WHERE ID_DOC = 71")).toInt(), 0);
        QVERIFY(dialog.isVisible());
        // The hidden card has not turned into a stored document, so the same dialog can be used
        // for another try.
        QVERIFY(dialog.Card()->IsNew);
        dialog.hide();
    }

    // "Создать на основании документа" asks for the counterparty, type, state and number first
    void createOnBaseNeedsItems()
    {
        Tfrm_StockDocCard* c = open(0, true, 2);
        c->CreateOnBaseClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Предварительно укажите пункты [Контрагент][Тип][Статус] и [№ документа]")});
        // "Добавить" before the header: step one first
        script.said.clear();
        // Lines need the ID of a stored document to belong to, so while the card is new the button
        // only reminds of the first step.
        c->AddLineClick();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("НЕ выполнен ШАГ №1 - Добавление заголовка складского документа в базу.")});
    }

    // "Показать больше": the memo column in place of the one-line comment and back
    void showMore()
    {
        const int d = doc(1, 1, QStringLiteral("1"));
        line(d, 2, QStringLiteral("1"));
        Tfrm_StockDocCard* c = open(d);
        grid::TableView* v = c->cxGridTovarDBTableView;
        grid::Column* oneLine = v->columnByName(QStringLiteral("cxGridTovarDBTableViewCOMMENT"));
        grid::Column* memo = v->columnByName(QStringLiteral("cxGridTovarDBTableViewCOMMENT_MEMO"));
        QVERIFY(oneLine->visible() && !memo->visible());
        // An unusual width, so that the check below proves the memo column takes over the width of
        // the column it replaces.
        oneLine->setWidth(150);
        c->ShowMoreClick();
        QVERIFY(!oneLine->visible() && memo->visible());
        QCOMPARE(memo->width(), 150);
        // The right to be customized moves with the visibility: only the column in use can be.
        QVERIFY(memo->customizable() && !oneLine->customizable());
        c->ShowMoreClick();
        QVERIFY(oneLine->visible() && !memo->visible());
        // With the comment column hidden there is nothing to replace, so the card first asks
        // whether to show it. After a yes the memo column appears at once, not the one-line one.
        oneLine->setVisible(false);
        script.answers = {true};
        c->ShowMoreClick();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Данный режим применяется к полю \"Коментарий\". Отобразить поле \"Коментарий\"?")});
        QVERIFY(memo->visible() && memo->customizable() && !oneLine->customizable());
        // the footer with its sums toggles
        grid::Column* summa = v->columnByName(QStringLiteral("cxGridTovarDBTableViewSUMMA"));
        // Footer and sum go together: the column has no summary while the footer is hidden, and
        // loses it again when the footer is switched off.
        QVERIFY(!v->footer() && summa->footerSummary() == grid::SummaryKind::None);
        c->ToggleLinesFooterClick();
        QVERIFY(v->footer());
        // A single line of one piece at 100 without a discount, so the footer's sum is 100.00.
        QCOMPARE(ado::Decimal::fromVariant(v->footerValue(summa)).toString(2), QStringLiteral("100.00"));
        c->ToggleLinesFooterClick();
        QVERIFY(!v->footer() && summa->footerSummary() == grid::SummaryKind::None);
    }
};

// The class with Q_OBJECT is declared in this source and not in a header, so the generated moc
// file has to be included after it for the program to link.
QTEST_MAIN(TestStockLines)
#include "tst_stocklines.moc"
