// The document card's save and line pricing: numbers unique per type, year and own
// requisites (the database refusing a duplicate on insert, on update and between two
// connections saving at once), the header with its lines whole or not at all, the deal
// kept, the number reminder, the minimum-price rule, the unit code, the VAT direction
// and the bulk VAT and discount through their real windows. Real PostgreSQL, the
// program's login, offscreen.
#include "DataModuleTestBase.h"
#include "DocumentCardLinks.h"
#include "DocumentHooks.h"
#include "FinanceHooks.h"
#include "FixtureWindows.h"
#include "Gridselectunit.h"
#include "StockWindowHooks.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_SelectNDS.h"
#include "Tfrm_ListDescauntTovar.h"
#include "Tfrm_SetDiscount.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "CardDialogSupport.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_InsertDoc.h"
#include "ui_Tfrm_SetDiscount.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

namespace {
// The left joins keep a document that has no status or no contact in the list. The documents
// seeded below name no contact, so an inner join on LIST_CONTACT_MAN would leave listOn nothing to
// find.
const QString ListSql = QStringLiteral(
    "SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT, PRIZNAK_DOCUMENTS.PRIZNAK_DOCUMENT, LIST_CONTACT_MAN.CONTACT_MAN_NAME\n"
    "FROM LIST_DOCUMENTS\n"
    " LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC\n"
    " LEFT JOIN PRIZNAK_DOCUMENTS ON PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT = LIST_DOCUMENTS.ID_PRIZNZK_DOC\n"
    " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_DOCUMENTS.ID_CONTACT_MAN\n"
    "ORDER BY LIST_DOCUMENTS.ID_DOC");
// Manager the tests act as. It must equal the ID_MANAGER seeded in initTestCase, because numbers()
// compares it with the manager stored in a new document.
constexpr int Editor = 10;
// Compared as a whole text. The card shows the same message whether its own count found the number
// or the database refused the insert, so the tests of both routes share this constant.
const QString Duplicate = QStringLiteral(
    "Данный тип документа с таким номером уже существует, увеличите порядковый номер документа.");
} // namespace

// A test usually goes through openNew or open, fills the card, changes its goods lines through
// addLine, triggers a save and then checks three things: what the card said, whether it hid
// itself, and what SQL finds in the tables. Fixture rows seeded once in initTestCase serve all
// tests. Documents 1 to 3 belong to the fixture, and documents created by a save get ids above
// 100. Counts by number ignore type and year, so a new test should use a document number of its
// own.
class TestDocumentSaving : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<ado::Query> list;
    // Declared after the list because the card holds a plain pointer to that query as ListQuery.
    // Members are destroyed in reverse order, so the card goes first.
    std::unique_ptr<Tfrm_InsertDoc> card;

    // Opens a fresh list and puts it on the given document, which is the one a card opened with
    // isNew false will edit. The query stays owned by the member, so the returned pointer lasts
    // until the next call.
    ado::Query* listOn(int doc)
    {
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(ListSql);
        list->open();
        list->locate(QStringLiteral("ID_DOC"), doc);
        return list.get();
    }
    // With isNew false the card edits the row the passed list stands on. The deal defaults to 0,
    // meaning the card is told of no deal; linesOnUpdate relies on this to show that a stored deal
    // survives such a save.
    Tfrm_InsertDoc* open(bool isNew, ado::DataSet* rows, int deal = 0)
    {
        // Destroys the previous card before the next is built. The assignment alone would
        // construct the new card first, and two cards would exist for a moment.
        card.reset();
        card = std::make_unique<Tfrm_InsertDoc>(nullptr);
        card->CompanyId = 1;
        card->ListQuery = rows;
        card->IsNew = isNew;
        card->DealId = deal;
        // The public fields are filled before this call so that whatever the card does while being
        // shown already sees its company, list, mode and deal.
        card->show();
        QCoreApplication::processEvents();
        return card.get();
    }
    // a new card of type "Счет" numbered Number, dated Date, on the own requisites Requis
    Tfrm_InsertDoc* openNew(const QString& number, const QDate& date = QDate(2026, 3, 1), int requis = 1)
    {
        // The list stands on document 1 even for a new card; numbers() later checks that a
        // successful save moves it to the new document.
        Tfrm_InsertDoc* c = open(true, listOn(1));
        c->TypeEditor->setText(QStringLiteral("Счет"));
        c->ui->Edit_numb->setText(number);
        c->ui->dxDateEdit_date->setDate(date);
        // Looks the requisites up by id, not by position. Selecting them on a new card also sets
        // the VAT direction: off for 1 and on for 2, as seeded.
        c->ui->DBLookupComboBox_requis->setCurrentIndex(c->ui->DBLookupComboBox_requis->findData(requis));
        // Drops whatever was said during preparation, so a test can compare script.texts() with
        // the exact messages of its own actions.
        script.said.clear();
        return c;
    }
    // The goods lines of the current card. Call it after open or openNew, and fetch it again after
    // reopening, since each card has its own set.
    ado::Query* lines() const { return card->ADOQuery_select_tovar_temp; }
    // a line of goods (or free text when Goods is 0) added and posted
    void addLine(const QString& text, int goods, const char* price, const char* discount = "0", const char* unit = "")
    {
        lines()->insert();
        lines()->fieldByName(QStringLiteral("TOVAR_DOC")).setValue(text);
        // For free text the goods id is left unset instead of being stored as 0, so the line
        // refers to no goods and no minimum price applies to it.
        if (goods > 0)
            lines()->fieldByName(QStringLiteral("ID_TOVAR")).setValue(goods);
        // Quantity 1 and VAT 20 are fixed to keep the totals easy to follow: a price of 100 gives
        // a SUMMA of 100 with the VAT direction off and 120 with it on. The prices pass through
        // Decimal, so 33.333 does not go through a binary fraction.
        lines()->fieldByName(QStringLiteral("KOL_VO")).setValue(ado::Decimal(1).toVariant());
        lines()->fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(ado::Decimal::fromString(QLatin1String(price))->toVariant());
        lines()->fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal::fromString(QLatin1String(discount))->toVariant());
        lines()->fieldByName(QStringLiteral("NDS")).setValue(ado::Decimal(20).toVariant());
        lines()->fieldByName(QStringLiteral("ED_IZM_TOVAR")).setValue(QString::fromUtf8(unit));
        // Posting is the step after which the minimum-price and unit-code rules have been applied,
        // so price, discount and UNITID may differ from what was set above.
        lines()->post();
    }
    // Finds the line by its text and leaves the cursor on it, so texts should be unique within a
    // card. A missing line and a null field come back as words, which makes a failed comparison
    // readable. The short form drops trailing zeros: 0.50 reads as "0.5".
    QString lineValue(const QString& text, const char* field)
    {
        if (!lines()->locate(QStringLiteral("TOVAR_DOC"), text))
            return QStringLiteral("no line");
        const QVariant v = lines()->fieldByName(QLatin1String(field)).value();
        return v.isNull() ? QStringLiteral("NULL") : ado::Decimal::fromVariant(v).toShortString();
    }
    // Counts documents in the bin too, and across all types, years and requisites.
    int documents(const QString& number)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM dbo.LIST_DOCUMENTS WHERE NUMBER_DOC = '%1'").arg(number)).toInt();
    }
    // Reaches the lines through their header, so the result is 0 both for a document without lines
    // and for no document at all. Pair it with documents() to tell the two apart.
    int storedLines(const QString& number)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM dbo.LIST_TOVAR_DOC t JOIN dbo.LIST_DOCUMENTS d ON d.ID_DOC = t.ID_DOC "
                                     "WHERE d.NUMBER_DOC = '%1'").arg(number)).toInt();
    }
    // Saves a picture of the window under the temporary directory. The fixed size keeps pictures
    // from different runs comparable. A failed QVERIFY here marks the test as failed but returns
    // from this helper only, so the calling test goes on.
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-documentsaving"));
        QDir().mkpath(dir);
        w->resize(954, 691);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase([] {
            documents::InstallDocumentWindows();
            stock::InstallStockWindows();
            finance::InstallFinanceWindows();
        });
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (10, 'Анна Смирнова', 'anna', 'True', 1)");
        // Manager 10 belongs to group 1, and this row gives that group both reading and editing in
        // the module. CurrentGroupId below must name the same group.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (1, 4, 'True', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО «Ромашка»', 10, 0)");
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT, IS_ROUND4) VALUES (1, 'Счет', false), (2, 'Акт', false)");
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT) VALUES (1, 'Выставлен')");
        // The two requisites differ in NDS_DIRECTION on purpose: vatDirection switches between
        // them and expects the card's direction to follow.
        exec("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME, NDS_DIRECTION, USE_DEFAULT) VALUES "
             "(1, 'ООО «Своя»', false, 'True'), (2, 'ИП Свой', true, 'False')");
        exec("INSERT INTO LIST_SPR_NDS (NAME) VALUES (0), (10), (20)");
        // One minimum for each case of the price rule: a round one, one with three decimals to
        // force rounding, one that the entered price equals or falls below, and none at all.
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, MIN_PRICE) VALUES "
             "(7, 'Болт', 90), (8, 'Гайка', 33.333), (9, 'Шайба', 60), (10, 'Винт', NULL)");
        // an existing document with a deal, and a number in the recycle bin
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, ID_PRIZNZK_DOC, NUMBER_DOC, DATA_DOC, NDS_DIRECTION, "
             "ID_SPR_REQUIS, ID_DEAL, ID_MANAGER, ID_MANAGER_EXE, TRASH) VALUES "
             "(1, 1, 1, 1, 'С-100', '2026-03-10', false, 1, 55, 10, 10, 0), "
             "(2, 1, 1, 1, 'С-200', '2026-03-11', false, 1, NULL, 10, 10, 1), "
             "(3, 1, 1, 1, 'С-101', '2026-03-12', false, 1, NULL, 10, 10, 0)");
        // Explicit ids do not advance a PostgreSQL sequence. Set to 100, it hands out 101 next, so
        // saved documents cannot collide with the fixture ids and "ID_DOC > 100" selects exactly
        // those created later.
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_documents', 'id_doc'), 100)");
        exec("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, PRICE1_NOT_D, DISCOUNT, NDS) VALUES "
             "(1, 'Старая строка', 1, 10, 0, 0)");
        // the third line of a save fails
        exec("CREATE FUNCTION dbo.test_refuse_line() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF NEW.TOVAR_DOC = 'Сбой' THEN RAISE EXCEPTION 'строка отклонена'; END IF; RETURN NEW; END $$");
        // The trigger goes by the line's text, not by its position: it raises for "Сбой" and lets
        // other lines through by returning NEW. In linesOnUpdate it is the second line that fails.
        exec("CREATE TRIGGER test_refuse_line BEFORE INSERT ON dbo.LIST_TOVAR_DOC FOR EACH ROW EXECUTE FUNCTION dbo.test_refuse_line()");
        // The user is set in two places, the database session here and the connection window's ids
        // below. They must name the same manager, since both the database functions and the cards
        // work on his behalf.
        testdb::logInAs(DataModule1->ADOConnection1, Editor);
        frm_ConectWindow->CurrentUserId = Editor;
        frm_ConectWindow->CurrentGroupId = 1;
    }
    void cleanupTestCase()
    {
        // Taken down in order of dependence: the card uses the list, and the list uses the
        // connection that closeDatabase ends.
        card.reset();
        list.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // a new card asks its type first: the real picker, closed unused (the tests set the type)
        testwin::watch(QStringLiteral("Tfrm_SetTipDocument"));
    }
    void cleanup()
    {
        card.reset();
        testwin::reset();
        endTest();
    }

    // a new number against the stored ones: same type, year and requisites refused with
    // the number flashing; another year, other requisites or a number in the bin accepted
    void numbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("requis");
        QTest::addColumn<bool>("stored");
        // Document 1 holds this number with the date 10 March 2026. The new date is in May, which
        // shows that the year is compared and not the day.
        QTest::newRow("taken") << QStringLiteral("С-100") << QDate(2026, 5, 1) << 1 << false;
        // The letter is Cyrillic, so the comparison has to ignore case beyond ASCII.
        QTest::newRow("taken, other case") << QStringLiteral("с-100") << QDate(2026, 5, 1) << 1 << false;
        QTest::newRow("other year") << QStringLiteral("С-100") << QDate(2025, 5, 1) << 1 << true;
        QTest::newRow("other requisites") << QStringLiteral("С-100") << QDate(2026, 5, 1) << 2 << true;
        QTest::newRow("in the bin") << QStringLiteral("С-200") << QDate(2026, 5, 1) << 1 << true;
    }
    void numbers()
    {
        QFETCH(QString, number);
        QFETCH(QDate, date);
        QFETCH(int, requis);
        QFETCH(bool, stored);
        // Removes what earlier rows or tests stored, so that the count further down is exactly 1
        // after a save and 0 after a refusal.
        exec("DELETE FROM LIST_DOCUMENTS WHERE ID_DOC > 100");
        Tfrm_InsertDoc* c = openNew(number, date, requis);
        c->ui->ButtonSave->click();
        QCOMPARE(c->Saved, stored);
        QCOMPARE(c->isHidden(), stored);
        QCOMPARE(c->NumberFlashing(), !stored);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_DOCUMENTS WHERE ID_DOC > 100").toInt(), stored ? 1 : 0);
        if (!stored) {
            QCOMPARE(script.texts(), QStringList{Duplicate});
            // the border flashes red and white every half second
            const QString first = c->ui->Edit_numb->styleSheet();
            if (QTest::currentDataTag() == QLatin1String("taken"))
                grab(c, QStringLiteral("duplicate-number"));
            // The wait covers one half-second colour change but not two. After a full second the
            // border would be back to its first style and the comparison below would fail.
            QTest::qWait(600);
            QVERIFY(c->ui->Edit_numb->styleSheet() != first);
            QVERIFY(first.contains(QStringLiteral("red")));
        } else {
            // the list stands on the new document
            QCOMPARE(list->fieldByName(QStringLiteral("ID_DOC")).asInteger(), c->NewDocumentId);
            QCOMPARE(scalar(QStringLiteral("SELECT ID_MANAGER FROM LIST_DOCUMENTS WHERE ID_DOC = %1").arg(c->NewDocumentId)).toInt(),
                     Editor);
        }
    }

    // "Зарезервировать": "no" leaves all as it was; a refused save opens nothing; "yes"
    // saves the document, closes the card and opens the reserve dialog on the document
    void reserve()
    {
        exec("DELETE FROM LIST_DOCUMENTS WHERE ID_DOC > 100");
        // Stays at -1 until the reserve dialog opens, so it also proves that neither a declined
        // question nor a refused save opened it.
        int base = -1;
        // The document id is read as a property by name, so the test does not need the dialog's
        // own class.
        testwin::watch(QStringLiteral("Tfrm_AddStockDocOnDocBase"),
                       [&](QDialog* w) { base = w->property("BaseDocId").toInt(); });
        const QString question =
            QStringLiteral("Далее будут открыты формы добавления документа резерва. Текущая форма будет закрыта. Продолжить?");
        Tfrm_InsertDoc* c = openNew(QStringLiteral("Р-1"));
        script.answers = {false};
        c->ui->ButtonReserve->click();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{question});
        QVERIFY(c->isVisible());
        QCOMPARE(documents(QStringLiteral("Р-1")), 0);
        // Emptying the number makes the save fail after the question has been answered with "yes",
        // which separates a refused save from a declined question.
        c->ui->Edit_numb->clear();
        script.said.clear();
        script.answers = {true};
        c->ui->ButtonReserve->click();
        QVERIFY(script.texts().contains(QStringLiteral("Заполните графу [№ документа]")));
        QVERIFY(c->isVisible());
        QCOMPARE(base, -1);
        c->ui->Edit_numb->setText(QStringLiteral("Р-1"));
        script.answers = {true};
        c->ui->ButtonReserve->click();
        QVERIFY(c->isHidden());
        QCOMPARE(documents(QStringLiteral("Р-1")), 1);
        QVERIFY(c->NewDocumentId > 100);
        QCOMPARE(base, c->NewDocumentId);
    }

    // an update to a number another document holds is refused by the card and, behind
    // its back, by the database
    void updateToTakenNumber()
    {
        // Document 3 is С-101. It shares type, year and requisites with document 1, which holds
        // С-100, so the rename below collides.
        Tfrm_InsertDoc* c = open(false, listOn(3));
        c->ui->Edit_numb->setText(QStringLiteral("С-100"));
        c->ButtonSaveDocClick();
        QCOMPARE(script.texts(), QStringList{Duplicate});
        QVERIFY(!c->Saved);
        QVERIFY(c->NumberFlashing());
        QCOMPARE(scalar("SELECT NUMBER_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = 3").toString(), QStringLiteral("С-101"));
        // A second connection calls the update function directly and so skips the card's check,
        // which leaves the database's own rule to raise the error.
        auto other = testdb::openConnection(db);
        testdb::logInAs(other.get(), Editor);
        QVERIFY_THROWS_EXCEPTION(ado::Error, testdb::exec(other.get(), "SELECT dbo.UPDATE_DOCUMENT(3, 1, 1, 1, 'С-100', '2026-03-12', "
                                                                      "ID_SPR_REQUIS => 1)"));
    }

    // two users saving one number at once, twenty times: one document each time
    void twoConnectionsOneNumber()
    {
        std::atomic<int> stored{0}, refused{0}, other{0};
        for (int round = 0; round < 20; ++round) {
            // Made anew in each round: it counts the threads that have connected and logged in.
            std::atomic<int> ready{0};
            // two users of the program, each on a connection of its own thread
            auto save = [&] {
                // An exception that left a thread function would end the whole process, so
                // failures are caught and counted in "other" instead.
                try {
                    auto connection = testdb::openConnection(db);
                    ado::Connection* c = connection.get();
                    testdb::exec(c, QStringLiteral("SELECT CHECK_MANAGER_LOGIN('anna', 'fixture')"));
                    ++ready;
                    // Holds the first thread until the second is connected too, so the two inserts
                    // start close together rather than one after the other.
                    while (ready < 2)
                        std::this_thread::yield();
                    // Sorts the refusals: 23505 is PostgreSQL's unique violation, the expected
                    // one. Another error counts as "other" and fails the test at the end.
                    try {
                        testdb::exec(c, QStringLiteral("SELECT dbo.ADD_NEW_DOCUMENT(1, 1, 1, 'Г-%1', '2026-06-01', "
                                                       "ID_SPR_REQUIS => 1)").arg(round));
                        ++stored;
                    } catch (const ado::Error& e) {
                        (e.sqlState() == QLatin1String("23505") ? refused : other)++;
                    }
                } catch (const std::exception&) {
                    // Releases the partner when this thread fails before the meeting point. If
                    // login fails with ready at 1, the counter becomes 3 and the partner's wait
                    // ends; otherwise it would spin forever.
                    ready += 2;
                    ++other;
                }
            };
            std::thread a(save), b(save);
            // Both joins come before the comparison, because a failed QCOMPARE returns at once and
            // destroying a thread that was not joined ends the process.
            a.join();
            b.join();
            QCOMPARE(documents(QStringLiteral("Г-%1").arg(round)), 1);
        }
        // Twenty rounds of two saves make 40 attempts: 20 stored, 20 refused and nothing left
        // over.
        QCOMPARE(stored.load(), 20);
        QCOMPARE(refused.load(), 20);
        QCOMPARE(other.load(), 0);
        // the card whose count saw the number free, its insert refused: the duplicate
        // message, nothing stored
        std::atomic<bool> inserted{false};
        // The rival inserts the number inside an open transaction. Until it commits, other
        // connections cannot see the row, so the card's count finds the number free while its
        // insert runs into the uncommitted one and has to wait for the outcome.
        std::thread rival([&] {
            try {
                auto c = testdb::openConnection(db);
                testdb::exec(c.get(), QStringLiteral("SELECT CHECK_MANAGER_LOGIN('anna', 'fixture')"));
                testdb::exec(c.get(), QStringLiteral("BEGIN"));
                testdb::exec(c.get(), QStringLiteral("SELECT dbo.ADD_NEW_DOCUMENT(1, 1, 1, 'Г-гонка', '2026-06-01', "
                                                     "ID_SPR_REQUIS => 1)"));
                inserted = true;
                // Keeps the transaction open long enough for the card to open and count. If that
                // takes longer, the count already finds the number and the card gives the same
                // message.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                testdb::exec(c.get(), QStringLiteral("COMMIT"));
            } catch (const std::exception&) {
                // Lets the main thread go on after a failure as well. Without the rival's row the
                // card's save would succeed, and the message comparison would then fail.
                inserted = true;
            }
        });
        while (!inserted)
            std::this_thread::yield();
        // Type, year and requisites must match the rival's insert, or the two documents would not
        // compete for the number.
        Tfrm_InsertDoc* c = openNew(QStringLiteral("Г-гонка"), QDate(2026, 6, 1));
        c->ButtonSaveDocClick();
        rival.join();
        QCOMPARE(script.texts(), QStringList{Duplicate});
        QVERIFY(!c->Saved);
        QVERIFY(c->NumberFlashing());
        QCOMPARE(documents(QStringLiteral("Г-гонка")), 1);
    }

    // the third line refused: "yes" stores nothing and keeps the card with its lines;
    // "no" stores the header alone
    void linesRefusedOnInsert_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stop") << true;
        QTest::newRow("header alone") << false;
    }
    void linesRefusedOnInsert()
    {
        QFETCH(bool, stop);
        // Each row has its own number, so the header stored by one cannot disturb the count of the
        // other.
        const QString number = stop ? QStringLiteral("Л-1") : QStringLiteral("Л-2");
        Tfrm_InsertDoc* c = openNew(number);
        addLine(QStringLiteral("Первая"), 0, "10");
        addLine(QStringLiteral("Вторая"), 0, "20");
        addLine(QStringLiteral("Сбой"), 0, "30");
        // a pending edit of a line: the question comes before anything is written
        lines()->edit();
        // 31 instead of the posted 30 lets the last check tell whether the pending edit was kept.
        lines()->fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(ado::Decimal(31).toVariant());
        script.said.clear();
        // The first answer agrees to keep the pending line edit; the second decides whether the
        // save stops.
        script.answers = {true, stop};
        c->ButtonSaveDocClick();
        const QStringList said = script.texts();
        QCOMPARE(said.size(), 3);
        QCOMPARE(said[0], QStringLiteral("Сохранить изменения в списке товаров и услуг ?"));
        QVERIFY2(said[1].startsWith(QStringLiteral("Не удалось добавить позицию из списка товаров и услуг: ")), qPrintable(said[1]));
        QVERIFY(said[1].contains(QStringLiteral("строка отклонена")));
        QCOMPARE(said[2], QStringLiteral("Остановить процесс добавления ?"));
        QCOMPARE(documents(number), stop ? 0 : 1);
        // Zero in both cases: the two good lines that came before the refused one are not left
        // behind, even when the header is kept.
        QCOMPARE(storedLines(number), 0);
        QCOMPARE(c->Saved, !stop);
        QCOMPARE(c->isHidden(), !stop);
        if (stop) {
            QCOMPARE(lines()->recordCount(), 3);
            QCOMPARE(lineValue(QStringLiteral("Сбой"), "PRICE1_NOT_D"), QStringLiteral("31"));
        }
    }

    // an update: the lines replaced with the header in one go; refused lines with "no"
    // store the header and leave the stored lines as they were; a card opened without its
    // deal keeps the stored deal
    void linesOnUpdate()
    {
        Tfrm_InsertDoc* c = open(false, listOn(1));
        QCOMPARE(lines()->recordCount(), 1);
        addLine(QStringLiteral("Сбой"), 0, "30");
        c->ui->dxMemo_prim->setPlainText(QStringLiteral("после сбоя"));
        script.said.clear();
        // One answer is enough here, since addLine posted the line and no edit is pending. The
        // texts are therefore the error first and the question second.
        script.answers = {false};
        c->ButtonSaveDocClick();
        // value(1) gives an empty string when the message is missing, so the comparison fails
        // cleanly instead of reading past the list.
        QCOMPARE(script.texts().value(1), QStringLiteral("Остановить процесс сохранения ?"));
        QVERIFY(c->Saved);
        QCOMPARE(scalar("SELECT PRIM_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = 1").toString(), QStringLiteral("после сбоя"));
        // The old line must still be there although the save was replacing the lines: the refused
        // replacement is undone as a whole, while the header's new note stays.
        QCOMPARE(scalar("SELECT string_agg(TOVAR_DOC, ',') FROM LIST_TOVAR_DOC WHERE ID_DOC = 1").toString(),
                 QStringLiteral("Старая строка"));
        QCOMPARE(scalar("SELECT ID_DEAL FROM LIST_DOCUMENTS WHERE ID_DOC = 1").toInt(), 55);
        QCOMPARE(scalar("SELECT ID_PRIZNAK_INCLUDE_TOVAR FROM LIST_DOCUMENTS WHERE ID_DOC = 1").toInt(), 1);
        // "yes": nothing changes, the card stays
        c = open(false, listOn(1));
        addLine(QStringLiteral("Сбой"), 0, "30");
        c->ui->dxMemo_prim->setPlainText(QStringLiteral("не сохранится"));
        script.said.clear();
        script.answers = {true};
        c->ButtonSaveDocClick();
        QVERIFY(!c->Saved);
        QVERIFY(!c->isHidden());
        QCOMPARE(scalar("SELECT PRIM_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = 1").toString(), QStringLiteral("после сбоя"));
        // good lines replace the stored ones; PRICE and SUMMA as the grid shows them
        c = open(false, listOn(1));
        // Set directly, because on a stored document choosing other requisites does not change the
        // direction.
        c->SetNdsDirection(true);
        // Goods 10 has no minimum, so the discount stands. 33.333 less 10 % is 29.9997, which
        // makes any difference in rounding between the grid and the database visible.
        addLine(QStringLiteral("Винт"), 10, "33.333", "10");
        // Read before the save, while the card still holds its lines.
        const QString gridPrice = lineValue(QStringLiteral("Винт"), "PRICE");
        const QString gridSum = lineValue(QStringLiteral("Винт"), "SUMMA");
        c->ButtonSaveDocClick();
        QVERIFY(c->Saved);
        // The old line and the new one. The "Сбой" lines of the two earlier cards left nothing in
        // the table.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_DOC WHERE ID_DOC = 1").toInt(), 2);
        QCOMPARE(ado::Decimal::fromVariant(scalar("SELECT PRICE FROM LIST_TOVAR_DOC WHERE TOVAR_DOC = 'Винт'")).toShortString(), gridPrice);
        QCOMPARE(ado::Decimal::fromVariant(scalar("SELECT SUMMA FROM LIST_TOVAR_DOC WHERE TOVAR_DOC = 'Винт'")).toShortString(), gridSum);
        QCOMPARE(scalar("SELECT NDS_DIRECTION FROM LIST_DOCUMENTS WHERE ID_DOC = 1").toBool(), true);
        QCOMPARE(scalar("SELECT ID_DEAL FROM LIST_DOCUMENTS WHERE ID_DOC = 1").toInt(), 55);
        QCOMPARE(list->fieldByName(QStringLiteral("ID_DOC")).asInteger(), 1);
    }

    // refusals before anything is stored, in their order
    void badInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no type") << "type" << "" << "Заполните графу [Тип документа]";
        QTest::newRow("no number") << "number" << "" << "Заполните графу [№ документа]";
        QTest::newRow("sum") << "sum" << "12x" << " Неверный формат поля 'Сумма', приведите в числовой формат и повторите попытку.";
        // 201 characters is one more than the limit named in the message.
        QTest::newRow("long note") << "note" << QString(201, QLatin1Char('a')) << "Поле [Примечание] длиннее 200 символов: сократите его.";
    }
    void badInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Tfrm_InsertDoc* c = openNew(QStringLiteral("В-1"));
        if (field == QLatin1String("type"))
            c->TypeEditor->setText(value);
        else if (field == QLatin1String("number"))
            c->ui->Edit_numb->setText(value);
        else if (field == QLatin1String("sum"))
            c->ui->Edit_summa->setText(value);
        else {
            // With its signals blocked, nothing connected to the memo reacts to the change, and
            // the check made on saving meets the full 201 characters.
            const QSignalBlocker block(c->ui->dxMemo_prim);
            c->ui->dxMemo_prim->setPlainText(value);
        }
        c->ButtonSaveDocClick();
        QCOMPARE(script.texts(), QStringList{message});
        QVERIFY(!c->Saved);
        QVERIFY(!c->isHidden());
        QCOMPARE(documents(QStringLiteral("В-1")), 0);
    }

    // the reminder: the number with the highest numeric part of the type, year and
    // requisites outside the bin; none empties the editor
    void reminder()
    {
        // Each row tests one condition. N-12 must beat N-9, though as text it sorts lower; the
        // number without digits counts as 0; N-99 is in the bin, N-50 is from another year and
        // N-70 has other requisites.
        exec("INSERT INTO LIST_DOCUMENTS (ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, ID_SPR_REQUIS, TRASH) VALUES "
             "(1, 2, 'N-9', '2026-01-05', 1, 0), (1, 2, 'N-12', '2026-01-06', 1, 0), (1, 2, 'без номера', '2026-01-07', 1, 0), "
             "(1, 2, 'N-99', '2026-01-08', 1, 1), (1, 2, 'N-50', '2025-01-08', 1, 0), (1, 2, 'N-70', '2026-01-08', 2, 0)");
        Tfrm_InsertDoc* c = openNew(QStringLiteral("x"), QDate(2026, 2, 1));
        c->TypeEditor->setText(QStringLiteral("Акт"));
        c->ui->ButtonNumberReminder->click();
        QCOMPARE(c->ui->Edit_numb->text(), QStringLiteral("N-12"));
        // No document of this type is dated 2024, so the number found before must be cleared
        // rather than kept.
        c->ui->dxDateEdit_date->setDate(QDate(2024, 2, 1));
        c->ui->ButtonNumberReminder->click();
        QCOMPARE(c->ui->Edit_numb->text(), QString());
        // no type, no requisites
        c->TypeEditor->setText(QString());
        c->ui->DBLookupComboBox_requis->setCurrentIndex(-1);
        // With both inputs missing, one click reports both, type first.
        c->ui->ButtonNumberReminder->click();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 (QStringList{QStringLiteral("Не указан тип документа!"), QStringLiteral("Не выбраны Ваши реквизиты!")}));
        // The function yields 0 for a text without digits. From "N-012/7" it takes the first run
        // of digits as a number, which gives 12 and not 7 or 127.
        QCOMPARE(scalar("SELECT dbo.GET_NUMBERDOC('без номера')").toString(), QStringLiteral("0"));
        QCOMPARE(scalar("SELECT dbo.GET_NUMBERDOC('N-012/7')").toString(), QStringLiteral("12"));
    }

    // the minimum price: price, minimum (by goods), discount → the line afterwards
    void minimumPrice_data()
    {
        QTest::addColumn<int>("goods");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("newPrice");
        QTest::addColumn<QString>("newDiscount");
        QTest::addColumn<QString>("finalPrice");
        QTest::addColumn<bool>("said");
        // 20 % off 100 gives 80, below the minimum of 90. The price stays and the discount is cut
        // to (100 - 90) / 100 = 10 %.
        QTest::newRow("100/90/20") << 7 << "100" << "20" << "100" << "10" << "90" << true;
        // The exact limit is 66.667 %. Rounded to 66.67 it would give 33.33, just under 33.333, so
        // the discount is rounded down to 66.66 and the price ends at 33.34.
        QTest::newRow("100/33.333/70") << 8 << "100" << "70" << "100" << "66.66" << "33.34" << true;
        // The price itself is under the minimum, so it is raised to 60 and the discount is
        // dropped.
        QTest::newRow("50/60") << 9 << "50" << "5" << "60" << "0" << "60" << true;
        // At the minimum there is no room for a discount: 15 % would give 51, so it becomes 0 and
        // the user is told.
        QTest::newRow("equal price") << 9 << "60" << "15" << "60" << "0" << "60" << true;
        QTest::newRow("equal, no discount") << 9 << "60" << "0" << "60" << "0" << "60" << false;
        QTest::newRow("above") << 7 << "100" << "5" << "100" << "5" << "95" << false;
        // A null minimum means no limit, so even 99 % is accepted without a message.
        QTest::newRow("no minimum") << 10 << "100" << "99" << "100" << "99" << "1" << false;
        QTest::newRow("free line") << 0 << "1" << "50" << "1" << "50" << "0.5" << false;
    }
    void minimumPrice()
    {
        QFETCH(int, goods);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, newPrice);
        QFETCH(QString, newDiscount);
        QFETCH(QString, finalPrice);
        QFETCH(bool, said);
        openNew(QStringLiteral("М-1"));
        // The temporary byte arrays live until the end of this full statement, so the pointers
        // stay valid throughout the call.
        addLine(QStringLiteral("Строка"), goods, price.toLatin1().constData(), discount.toLatin1().constData());
        QCOMPARE(lineValue(QStringLiteral("Строка"), "PRICE1_NOT_D"), newPrice);
        QCOMPARE(lineValue(QStringLiteral("Строка"), "DISCOUNT"), newDiscount);
        QCOMPARE(lineValue(QStringLiteral("Строка"), "PRICE"), finalPrice);
        QCOMPARE(script.texts().size(), said ? 1 : 0);
        if (said && goods == 7)
            QCOMPARE(script.texts().first(),
                     QStringLiteral("На товар \"Болт\" установлена цена ниже минимальной.\nМинимальная цена товара: 90.00.\n"
                                    "Установленная цена товара: 80.00.\nТекущая цена товара будет установлена равной минимальной."));
    }

    // the unit code: a typed symbol matches exactly (never as a pattern); a picked code
    // of that symbol stays; nothing matching gives 0
    void unitCode()
    {
        // Two codes share one symbol, and a third symbol merely begins with it. This separates an
        // exact match from a prefix match, and a picked code from a looked-up one.
        exec("INSERT INTO LIST_UNITCODES (UNITID, UNITSmbNat) VALUES (9001, 'ящ'), (9002, 'ящ'), (9003, 'ящик')");
        openNew(QStringLiteral("Е-1"));
        addLine(QStringLiteral("Typed"), 0, "1", "0", "ящ");
        QCOMPARE(lineValue(QStringLiteral("Typed"), "UNITID"), QStringLiteral("9001"));
        // Used as a LIKE pattern, this text would match all three symbols. Taken literally it
        // matches none, hence 0.
        addLine(QStringLiteral("Pattern"), 0, "1", "0", "ящ%");
        QCOMPARE(lineValue(QStringLiteral("Pattern"), "UNITID"), QStringLiteral("0"));
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Typed")));
        lines()->edit();
        // 9002 carries the same symbol as 9001, so the next post must leave it alone and not look
        // the code up again.
        lines()->fieldByName(QStringLiteral("UNITID")).setValue(9002);
        lines()->post();
        QCOMPARE(lineValue(QStringLiteral("Typed"), "UNITID"), QStringLiteral("9002"));
        QVERIFY(script.texts().isEmpty());
    }

    // the VAT direction follows the own requisites on a new card only
    void vatDirection()
    {
        Tfrm_InsertDoc* c = openNew(QStringLiteral("Н-1"));
        QVERIFY(!c->GetNdsDirection());
        addLine(QStringLiteral("Строка"), 0, "100");
        QCOMPARE(lineValue(QStringLiteral("Строка"), "SUMMA"), QStringLiteral("100"));
        // Switching to requisites 2 recalculates the line already entered: with the direction on,
        // 20 % is added to 100 and SUMMA becomes 120.
        c->ui->DBLookupComboBox_requis->setCurrentIndex(c->ui->DBLookupComboBox_requis->findData(2));
        QVERIFY(c->GetNdsDirection());
        QCOMPARE(lineValue(QStringLiteral("Строка"), "SUMMA"), QStringLiteral("120"));
        c = open(false, listOn(3));
        QVERIFY(!c->GetNdsDirection());
        c->ui->DBLookupComboBox_requis->setCurrentIndex(c->ui->DBLookupComboBox_requis->findData(2));
        QVERIFY(!c->GetNdsDirection());
        // Saving is available after the change of requisites, even though the direction stayed as
        // stored.
        QVERIFY(c->SaveEnabled());
    }

    // the bulk commands on the marked lines through their real windows; a discount below a
    // minimum is reduced per line with its message
    void bulkVatAndDiscount()
    {
        Tfrm_InsertDoc* c = openNew(QStringLiteral("Б-1"));
        grid::TableView* v = c->dxDBGridTovarDBBandedTableView1;
        addLine(QStringLiteral("Болт"), 7, "100");
        addLine(QStringLiteral("Винт"), 10, "100");
        addLine(QStringLiteral("Доставка"), 0, "100");
        c->dxBarButtonSetNDS->trigger();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Не выбрано ни одной позиции.")});
        script.said.clear();
        // Marks the bolt and the screw by position, in the order they were added. The delivery
        // line stays unmarked to show that the commands leave it alone.
        MarkRecord(v, 0, true);
        MarkRecord(v, 1, true);
        // The handler is set before the command is triggered, because it has to act on the window
        // that the command opens.
        testwin::watch(QStringLiteral("Tfrm_SelectNDS"), [](QDialog* w) {
            auto* nds = qobject_cast<Tfrm_SelectNDS*>(w);
            QVERIFY(nds);
            QVERIFY(nds->PickMode);
            QVERIFY(nds->ADOQuery_SELECT->locate(QStringLiteral("NAME"), 10));
            nds->ChooseClick();
        });
        c->dxBarButtonSetNDS->trigger();
        QCOMPARE(lineValue(QStringLiteral("Болт"), "NDS"), QStringLiteral("10"));
        QCOMPARE(lineValue(QStringLiteral("Винт"), "NDS"), QStringLiteral("10"));
        QCOMPARE(lineValue(QStringLiteral("Доставка"), "NDS"), QStringLiteral("20"));
        // The marks survive the first command, and the discount command below relies on them to
        // reach the same two lines.
        QCOMPARE(GetMarkedRecords(v).size(), 2);
        grab(c, QStringLiteral("bulk-vat"));
        testwin::watch(QStringLiteral("Tfrm_SetDiscount"), [](QDialog* w) {
            auto* d = qobject_cast<Tfrm_SetDiscount*>(w);
            QVERIFY(d);
            d->cxButtonEditDiscountName->setText(QStringLiteral("Оптовая"));
            d->ui->cxCurrencyEditPercent->setText(QStringLiteral("30"));
            d->ui->cxButtonSetDiscount->click();
        });
        c->dxBarButtonSetDiscount->trigger();
        // the bolt may go down to 90 only; the screw has no minimum
        QCOMPARE(lineValue(QStringLiteral("Болт"), "DISCOUNT"), QStringLiteral("10"));
        QCOMPARE(lineValue(QStringLiteral("Винт"), "DISCOUNT"), QStringLiteral("30"));
        QCOMPARE(lineValue(QStringLiteral("Доставка"), "DISCOUNT"), QStringLiteral("0"));
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Винт")));
        QCOMPARE(lines()->fieldByName(QStringLiteral("DISCOUNT_NAME")).asString(), QStringLiteral("Оптовая"));
        // The texts were cleared before the VAT change, so this single message also shows that the
        // VAT change and the screw's discount said nothing.
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(QStringLiteral("На товар \"Болт\"")));
    }

    // "Скидка [%]" of one line: the discount types list writes name and percent into the
    // line in edit and never posts; the post runs the minimum-price rule
    void lineDiscount()
    {
        exec("INSERT INTO LIST_DESCAUNT_TOVAR (DESCAUNT_TOVAR_NAME, DESCAUNT_TOVAR) VALUES ('Постоянный клиент', 25)");
        Tfrm_InsertDoc* c = openNew(QStringLiteral("С-1"));
        addLine(QStringLiteral("Болт"), 7, "100");
        testwin::watch(QStringLiteral("Tfrm_ListDescauntTovar"), [](QDialog* w) {
            auto* list = qobject_cast<Tfrm_ListDescauntTovar*>(w);
            QVERIFY(list);
            // These two names tell the list which fields of the goods line receive the percent and
            // the discount's name.
            QCOMPARE(list->PercentField, QStringLiteral("DISCOUNT"));
            QCOMPARE(list->NameField, QStringLiteral("DISCOUNT_NAME"));
            QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("DESCAUNT_TOVAR_NAME"), QStringLiteral("Постоянный клиент")));
            list->ChooseClick();
        });
        c->DiscountButtonClick();
        QCOMPARE(lines()->state(), ado::DataSetState::Edit);
        // Read directly from the field, not through lineValue, whose search would move the cursor
        // while the line is still in edit.
        QCOMPARE(ado::Decimal::fromVariant(lines()->fieldByName(QStringLiteral("DISCOUNT")).value()).toShortString(),
                 QStringLiteral("25"));
        // 25 % off 100 is 75, under the bolt's minimum of 90, yet nothing is said until the line
        // is posted.
        QVERIFY(script.texts().isEmpty());
        c->SaveLineClick();
        QCOMPARE(lineValue(QStringLiteral("Болт"), "DISCOUNT"), QStringLiteral("10"));
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Болт")));
        // The chosen name stays on the line even though its percent was cut from 25 to 10.
        QCOMPARE(lines()->fieldByName(QStringLiteral("DISCOUNT_NAME")).asString(), QStringLiteral("Постоянный клиент"));
        QCOMPARE(script.texts().size(), 1);
    }
};

// Supplies main(), creates the application object the widgets need and runs the private slots in
// the order they are declared. The .moc include below is required because a Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(TestDocumentSaving)
#include "tst_documentsaving.moc"
