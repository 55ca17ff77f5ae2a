// The payment cards over a real PostgreSQL as the program's restricted login, offscreen:
// the new-payment card's arrangement per operation type (the chooser pressed or
// closed), an account, a second account and a document arriving, the total and the
// rates typed, the saves of an income, an expense with a counterparty as agent and a
// transfer (one whole: a row the server refuses leaves nothing, a retry writes once),
// one message per save, the monthly repetition; the editing card under and without the
// edit right, a note-only edit keeping the stored amounts, the caller's list found
// again by the exact key; design mode, the chooser and "Итоги" grabbed.
#include "FinanceHooks.h"
#include "FinanceTestBase.h"
#include "PaymentRules.h"
#include "TDataModule1.h"
#include "TPaymentLookups.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertMany.h"
#include "Tfrm_SetTipMony.h"
#include "Tfrm_SumFinans.h"
#include "Tfrm_UpdateMany.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_InsertMany.h"
#include "ui_Tfrm_SetTipMony.h"
#include "ui_Tfrm_UpdateMany.h"
#include "views/TileControl.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using finance::TPaymentLookups;

// Opens the new-payment card and the editing card, fills their widgets, calls their handlers
// directly and reads the stored payments and messages back with SQL. initTestCase() writes the
// reference rows and then logs the connection in as manager 1; init() empties payments and
// messages and restores the current user before each test. A lookup result is put on a card by
// reopening the lookup's query on a key, so no picker window is needed. Both cards depend on the
// global frm_ConectWindow for the user, and the new card also on frm_SetTipMony for the operation
// type, so these two live as long as the test class runs.
class TestPaymentCards : public FinanceTestBase {
    Q_OBJECT

    std::unique_ptr<Tfrm_InsertMany> card;
    // Both cards are members and not locals of a test, so a check that fails and returns early
    // still leaves them for cleanup() to destroy before endTest().
    std::unique_ptr<Tfrm_UpdateMany> edit;

    // a new card as the finance page opens it; the chooser answered with Type (0: closed)
    Tfrm_InsertMany* openNew(int Type, int Company = 1)
    {
        card = std::make_unique<Tfrm_InsertMany>(nullptr);
        card->CallerKind = 1;
        // The company has to be in the parameter before show(), since the card loads the
        // counterparty while opening.
        card->ADOQuery_COMPANY->paramByName(QStringLiteral("id_company")).setValue(Company);
        // The answer is queued before show(): a chooser waiting for its answer would keep the
        // lines after show() from running, while a queued call is delivered by whichever event
        // loop is active.
        QTimer::singleShot(0, [Type] {
            // Type 0 also ends up at cxButton2 here, but the pointer is then left unused and the
            // chooser is rejected instead.
            QAbstractButton* b = Type == 1 ? frm_SetTipMony->ui->ToolButton1
                                 : Type == 2 ? frm_SetTipMony->ui->cxButton1
                                             : frm_SetTipMony->ui->cxButton2;
            if (Type == 0)
                frm_SetTipMony->reject();
            else
                b->click();
        });
        card->show();
        QCoreApplication::processEvents();
        return card.get();
    }
    // Does what a finished pick does: the lookup query is reopened on the key and the card reacts
    // to the new row, for example by fetching the rate. Second addresses the account a transfer
    // credits.
    void account(int Id, bool Second = false)
    {
        TPaymentLookups::Reopen(Second ? card->Lookups->ADOQuery_schets2 : card->Lookups->ADOQuery_schets, Id);
    }
    // The text goes in first, because the handler takes no argument and has to read the amount
    // from the card.
    void typeAmount(const QString& Text)
    {
        card->ui->Edit_rub->setText(Text);
        card->Edit_rubChange();
    }
    // The handler may replace the text: after "0" or "abc" the field holds "1" and a message has
    // been given, so read the field again and do not rely on Text.
    void typeRate(const QString& Text)
    {
        card->ui->ButtonEdit_kurs_r->setText(Text);
        card->ButtonEdit_kurs_rPropertiesChange();
    }
    // Asks the layout item and not the widget, since the operation types show and hide whole items
    // together with their captions. Item must name an existing item, as the result is used without
    // a check.
    bool shown(const char* Item) { return card->dxLayoutControl1->item(QLatin1String(Item))->visible(); }
    QString caption(const char* Item) { return card->dxLayoutControl1->item(QLatin1String(Item))->caption(); }
    // Where is pasted into the statement as it is, so it has to be a complete SQL condition; the
    // default counts the whole table.
    int rows(const QString& Where = QStringLiteral("true"))
    {
        return scalar(QStringLiteral("SELECT count(*) FROM LIST_MANYS WHERE ") + Where).toInt();
    }
    // Counts the notes to managers. A successful save adds one, however many payment rows it
    // writes.
    int messages() { return scalar(QStringLiteral("SELECT count(*) FROM LIST_NOTEPAD_TXT")).toInt(); }
    // The cast to text keeps all stored decimals, so 200.24 in a column of four decimals reads
    // "200.2400". A NULL comes back as an empty string. The column name is pasted in because an
    // identifier cannot be bound as a parameter.
    QString stored(int Id, const char* Column)
    {
        return scalar(QStringLiteral("SELECT %1::text FROM LIST_MANYS WHERE ID_MANY = %2").arg(QLatin1String(Column)).arg(Id))
            .toString();
    }
    // Shows the window itself, which the design mode test relies on to open its cards. A failed
    // check in here marks the test as failed but returns only from this helper; the calling test
    // runs on.
    void grab(QWidget* Window, const QString& Name)
    {
        Window->show();
        QCoreApplication::processEvents();
        const QPixmap shot = Window->grab();
        QVERIFY(!shot.isNull());
        // Each window has to fit a screen of 1366 by 768. This is checked even when no directory
        // is set and nothing is saved.
        QVERIFY2(shot.width() <= 1366 && shot.height() <= 768, qPrintable(Name));
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + Name + QStringLiteral(".png"));
    }
    // a stored payment of company 1 on the dollar account, its agent counterparty 2
    int storedPayment(int Direction = 2, const QString& Creator = QStringLiteral("Анна"))
    {
        // The figures agree to four decimals: 100.1234 * 90.5 = 9061.1677. The card shows two
        // decimals only, so a save that wrote the shown text back would store 100.12 and be
        // noticed. The agent pair -1 and 2 stands for counterparty 2. RETURNING hands the new key
        // to the caller.
        return scalar(QStringLiteral(
                          "INSERT INTO LIST_MANYS (ID_COMPANY, ID_NAPR, ID_PRIZNAK_MANY, ID_SUB_PRIZNAK_MANY, "
                          " ID_LIST_SPR_LIST_SCHETS_MONY, ID_VALUTA, SUM_VALUTA, KURS_RUR, SUM_RUB, KURS_PEREVOD, DATE_MANY, "
                          " TIME_MONY, ID_LIST_SPR_AGENT_MONY, ID_AGENT, ID_MANAGER, MANAGER_NAME_ADD, ID_MANAGER_CREATOR, "
                          " DOP_PRIM, TRASH) VALUES (1, %1, 1, 1, 2, 2, 100.1234, 90.5, 9061.1677, 3.25, "
                          " '2026-03-10 14:20', '14:20', -1, 2, 1, '%2', 1, 'старое', 0) RETURNING ID_MANY")
                          .arg(Direction)
                          .arg(Creator))
            .toInt();
    }
    // The key, the caller's kind and its list are set before show(), as the card loads the payment
    // while opening. Without a Caller there is no list to bring back to the payment's row
    // afterwards.
    Tfrm_UpdateMany* openEdit(int Id, ado::DataSet* Caller = nullptr, int Kind = 1)
    {
        edit = std::make_unique<Tfrm_UpdateMany>(nullptr);
        edit->PaymentId = Id;
        edit->CallerKind = Kind;
        edit->CallerQuery = Caller;
        edit->show();
        QCoreApplication::processEvents();
        return edit.get();
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase();
        // These two globals have to exist before the first card is opened: openNew() presses the
        // buttons of one, and init() writes the current user into the other.
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        frm_SetTipMony = new Tfrm_SetTipMony(nullptr);
        // The rows are chosen for contrast. Group 7 may edit and group 8 may only read. Company 1
        // belongs to manager 2 while the tests work as manager 1, which shows who receives the
        // message. Accounts 1 and 3 share a currency, 2 has another one and 4 has none.
        exec(QStringLiteral(
            "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
            " (1, 'Анна Бухгалтер', 'anna', 'True', 7), (2, 'Пётр Продавец', 'petr', 'True', 8);"
            "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
            " (7, 1, 'True', 'True'), (7, 5, 'True', 'True'), (8, 1, 'True', 'False'), (8, 5, 'True', 'False');"
            "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7), (8);"
            "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'ООО Ромашка', 2), "
            " (2, 'ИП Агентов', 1);"
            "INSERT INTO PRIZNAK_MANYS (ID_PRIZNAK_MANY, DISCRIPTION) VALUES (1, 'Наличные'), (2, 'Безнал');"
            "INSERT INTO SUB_PRIZNAK_MANY (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY) VALUES (1, 'Оплачен'), (2, 'План');"
            "INSERT INTO LIST_SPR_SCHETS_MONY (ID_LIST_SPR_LIST_SCHETS_MONY, RAZDEL, NAME_SCHET, ID_VALUTA) VALUES "
            " (1, -1, 'Касса', 1), (2, -1, 'Валютный', 2), (3, -1, 'Сейф', 1), (4, -1, 'Без валюты', NULL);"
            "INSERT INTO LIST_SPR_STAT_MONY (ID_LIST_SPR_STAT_MONY, RAZDEL, STAT_NAME_MONY) VALUES (1, -1, 'Аренда');"
            "INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (1, 'Счет');"
            "INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_TIP_DOC, NUMBER_DOC, SUMMA, ID_COMPANY) VALUES "
            " (1, 1, '7', 1000, 1), (2, 1, '8', 1000, 1), (3, 1, '9', 1000, 1);"));
        // the rate of the dollar is kept for the day
        exec(QStringLiteral("INSERT INTO LIST_EXCHANGE_RATES (CURRENCYID, EXCHANGEDate, EXCHANGERate) VALUES "
                            "(2, date_trunc('day', now()), 90.5)"));
        // Comes after the reference rows, so that the tests run on a connection logged in as
        // manager 1.
        testdb::logInAs(DataModule1->ADOConnection1, 1);
    }
    void cleanupTestCase()
    {
        // The cards hold queries on the connection, so they have to be gone before
        // closeDatabase().
        card.reset();
        edit.reset();
        delete frm_SetTipMony;
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // Set again each time because editWithoutRight() switches to user 2 and group 8.
        frm_ConectWindow->CurrentUserId = 1;
        frm_ConectWindow->CurrentGroupId = 7;
        frm_ConectWindow->CurrentUserName = QStringLiteral("Анна Бухгалтер");
        // RESTART IDENTITY makes the first payment of each test number 1, which callerReopened()
        // relies on, and takes back the numbering that editFindsCallerRowExactly() moves to 52.
        exec(QStringLiteral("TRUNCATE LIST_MANYS, LIST_NOTEPAD_TXT RESTART IDENTITY"));
    }
    void cleanup()
    {
        // When a card stays open unexpectedly, the messages it gave usually tell why, so they are
        // printed on failure.
        if (QTest::currentTestFailed())
            qWarning() << script.texts();
        card.reset();
        edit.reset();
        endTest();
    }

    // the arrangement the chooser's answer gives; closing it keeps the designed income
    void layouts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("accountCaption");
        QTest::addColumn<QString>("amountCaption");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("agent");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("repeatable");
        QTest::newRow("closed") << 0 << "На счет:" << "Сумма:" << false << true << false << "" << true;
        QTest::newRow("income") << 1 << "На счет:" << "Сумма:" << false << true << false << "" << true;
        // Captions are compared to the letter: the expense has "Сумма" without the colon that the
        // income has.
        QTest::newRow("expense") << 2 << "Со счета:" << "Сумма" << false << true << true << "" << true;
        // The one type with a second account and a note filled in beforehand, and the one type
        // without a project and without repetition.
        QTest::newRow("transfer") << 3 << "Со счета:" << "Списать" << true << false << false
                                 << "Перевод со счета на счет" << false;
    }
    void layouts()
    {
        QFETCH(int, type);
        openNew(type);
        // A closed chooser (0) counts as an income, type 1.
        QCOMPARE(card->OperationTypeValue(), type == 0 ? 1 : type);
        QFETCH(QString, accountCaption);
        QFETCH(QString, amountCaption);
        QCOMPARE(caption("cxDBButtonEdit_SCHETS"), accountCaption);
        QCOMPARE(caption("PanelSumma"), amountCaption);
        // One flag stands for three items, since the second account, the amount credited and the
        // transfer rate appear and disappear together.
        QTEST(shown("cxDBButtonEdit_SCHETS2"), "second");
        QTEST(shown("PanelZachislit"), "second");
        QTEST(shown("PanelKursPerevod"), "second");
        QTEST(shown("cxDBButtonEdit_ZAKAZ"), "project");
        QTEST(shown("cxDBButtonEdit_AGENT"), "agent");
        QVERIFY(shown("cxDBButtonEdit_STAT"));
        QTEST(card->ui->Memo_prim->toPlainText(), "note");
        QTEST(card->ui->CheckBox_cikle->isEnabled(), "repeatable");
        // set-up: the counterparty, the responsible user, the first form and status
        QCOMPARE(card->cxDBButtonEdit1->text(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(card->ui->cxDBTextEdit_ID_COMPANY->text(), QStringLiteral("1"));
        // This is the current user, Анна, and not Пётр, who is responsible for the company.
        QCOMPARE(card->DBEdit_manager_ved_progect->text(), QStringLiteral("Анна Бухгалтер"));
        QCOMPARE(card->ui->ComboBox_forma->currentText(), QStringLiteral("Наличные"));
        QCOMPARE(card->ui->ComboBox_priznak->currentText(), QStringLiteral("Оплачен"));
        grab(card.get(), QStringLiteral("insertmany_") + QString::fromLatin1(QTest::currentDataTag()));
        // a transfer is never repeated
        if (type == 3) {
            // The box is disabled for a transfer, but setChecked() works on a disabled widget too.
            // That way the handler's own refusal is reached.
            card->ui->CheckBox_cikle->setChecked(true);
            card->CheckBox_cikleClick();
            QCOMPARE(script.texts().last(), QStringLiteral("Назначить цикл повторения для операции [Перевод] невозможно."));
        }
    }

    // an account arriving: no currency, the rate of its day (whatever the time of day)
    void accountArrives()
    {
        openNew(1);
        // Account 4 has no currency: the card says so and the rate stays at 1.
        account(4);
        QCOMPARE(script.texts(TMessageScript::Info).value(0), finance::NoCurrencyText());
        QCOMPARE(card->ui->ButtonEdit_kurs_r->text(), QStringLiteral("1"));
        // The stored rate is dated at midnight, so 90.5 is found at 16:45 only if the lookup
        // ignores the time of day.
        card->ui->cxDateEdit1->setDateTime(QDateTime(QDate::currentDate(), QTime(16, 45)));
        account(2);
        QCOMPARE(card->ui->ButtonEdit_kurs_r->text(), QStringLiteral("90.5"));
        QCOMPARE(card->ui->cxDBLabel_valuta->text(), QStringLiteral("Доллар США"));
        // a day without a rate leaves the rate as it is
        card->ui->ButtonEdit_kurs_r->setText(QStringLiteral("1"));
        // There is no rate for this day. The 1 set just before must survive, neither cleared nor
        // replaced by the 90.5 of today.
        card->ui->cxDateEdit1->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
        account(2);
        QCOMPARE(card->ui->ButtonEdit_kurs_r->text(), QStringLiteral("1"));
    }

    // a transfer's second account against the first: equal currencies credit what is debited
    void transferCurrencies_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("rateShown");
        // Accounts 1 and 3 are both in currency 1, account 2 is in currency 2.
        QTest::newRow("equal") << 1 << 3 << "Валюты одинаковые" << false;
        QTest::newRow("different") << 1 << 2 << "Валюты разные" << true;
        // Only the message is compared in this case; the test returns before rateShown is used.
        QTest::newRow("no first account") << 0 << 2 << "ADOQuery_schets->Active == false" << true;
    }
    void transferCurrencies()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        openNew(3);
        if (first)
            account(first);
        account(second, true);
        QTEST(script.texts(TMessageScript::Plain).value(0), "said");
        if (!first)
            return;
        // isHidden() tells whether the widget itself was hidden, regardless of whether its parents
        // are on the screen.
        QTEST(!card->ui->NumberEdit_kurs->isHidden(), "rateShown");
        QCOMPARE(card->ui->Edit_zachislit->isReadOnly(), first == 1 && second == 3);
        typeAmount(QStringLiteral("250"));
        // With equal currencies the amount credited follows the amount debited, 250 giving 250.00,
        // and is locked. With different ones it stays at 0.00 until it is filled in.
        QCOMPARE(card->ui->Edit_zachislit->text(), QString(second == 3 ? QStringLiteral("250.00") : QStringLiteral("0.00")));
    }

    // a document arriving: what is left to pay becomes the amount
    void documentArrives_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("amount");
        QTest::newRow("400 paid") << "400" << "ВНИМАНИЕ! Документ оплачен на сумму 400 из 1000" << "600.00";
        // 1000 - 1200 would be -200. An overpaid document gives a plain "0" and no negative
        // amount, while 1000 - 400 gives "600.00".
        QTest::newRow("1200 paid") << "1200" << "ВНИМАНИЕ! Документ оплачен на сумму 1200 из 1000" << "0";
        QTest::newRow("nothing paid") << "0" << "" << "1000.00";
    }
    void documentArrives()
    {
        QFETCH(QString, paid);
        // With nothing paid no payment is inserted at all, so this case covers a document without
        // any payments.
        if (paid != QLatin1String("0"))
            exec(QStringLiteral("INSERT INTO LIST_MANYS (ID_COMPANY, ID_NAPR, ID_SUB_PRIZNAK_MANY, ID_DOC, SUM_RUB, TRASH) "
                                "VALUES (1, 1, 1, 1, %1, 0)").arg(paid));
        openNew(1);
        TPaymentLookups::Reopen(card->Lookups->ADOQuery_NA_OASNOV_DOC, 1);
        QCOMPARE(card->DBButtonEdit_doc->text(), QStringLiteral("Счет №7"));
        // value(0) of an empty list is an empty string, so an expected "" means that no message
        // was shown.
        QTEST(script.texts(TMessageScript::Plain).value(0), "message");
        QTEST(card->ui->Edit_rub->text(), "amount");
    }

    // the total is the amount times the rate, whichever is typed first; a rate that is
    // no positive number is refused and becomes 1
    void total_data()
    {
        QTest::addColumn<bool>("rateFirst");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("rateAfter");
        QTest::newRow("amount, then rate") << false << "2" << "200.00" << "2";
        QTest::newRow("rate, then amount") << true << "2" << "200.00" << "2";
        // The comma is accepted as the decimal sign, 100 * 2.5 = 250.00, and the field keeps the
        // text as typed.
        QTest::newRow("comma") << true << "2,5" << "250.00" << "2,5";
        // The refused rate is replaced by 1 and the total follows: 100 * 1 = 100.00, not 0.
        QTest::newRow("rate 0") << false << "0" << "100.00" << "1";
        QTest::newRow("rate abc") << true << "abc" << "100.00" << "1";
        QTest::newRow("negative") << false << "-3" << "100.00" << "1";
    }
    void total()
    {
        QFETCH(bool, rateFirst);
        QFETCH(QString, rate);
        openNew(1);
        account(1);   // "Российский рубль": multiplied all the same
        if (rateFirst) {
            typeRate(rate);
            typeAmount(QStringLiteral("100"));
        } else {
            typeAmount(QStringLiteral("100"));
            typeRate(rate);
        }
        QTEST(card->ui->Edit_itog->text(), "total");
        QTEST(card->ui->ButtonEdit_kurs_r->text(), "rateAfter");
        // The message has to appear exactly when the field no longer holds what was typed: "0"
        // turned into "1" calls for it, an accepted "2,5" does not.
        QCOMPARE(script.texts(TMessageScript::Plain).contains(finance::WrongRateText),
                 card->ui->ButtonEdit_kurs_r->text() != rate);
    }

    // the saves of each type: the rows as stored, one message to the responsible user
    void saves_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("second");
        QTest::addColumn<QStringList>("expected");   // ID_NAPR|account|currency|SUM_VALUTA|SUM_RUB|KURS_RUR|KURS_PEREVOD|agent|project|deal
        // 10 * 90.5 = 905.00. Outside a transfer KURS_PEREVOD repeats the account's rate, and 0/-1
        // is what gets stored when no agent was chosen.
        QTest::newRow("income") << 1 << 0
                                << QStringList{"1|2|2|10.00|905.00|90.5|90.5|0/-1|1|1"};
        QTest::newRow("expense, counterparty agent") << 2 << 0
                                << QStringList{"2|2|2|10.00|905.00|90.5|90.5|-1/2|1|1"};
        // The debit row (ID_NAPR 2) comes first and the credit row (1) second. Both carry the
        // rouble total of the debit, 10 * 90.5 = 905.00, although 900 is credited. The dashes
        // stand for an empty project and deal.
        QTest::newRow("transfer, other currency") << 3 << 1
                                << QStringList{"2|2|2|10.00|905.00|90.5|90|0/-1|-|-",
                                               "1|1|1|900.00|905.00|90.5|90|0/-1|-|-"};
        // The test types 900 as the amount credited here too, but with equal currencies the amount
        // of 10 typed later overwrites it, so both rows hold 10.00.
        QTest::newRow("transfer, one currency") << 3 << 3
                                << QStringList{"2|1|1|10.00|10.00|1|1|0/-1|-|-", "1|3|1|10.00|10.00|1|1|0/-1|-|-"};
    }
    void saves()
    {
        QFETCH(int, type);
        QFETCH(int, second);
        // init() does not empty these two tables and the test runs once per data row, hence ON
        // CONFLICT DO NOTHING.
        exec(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY) VALUES (1, 1) "
                            "ON CONFLICT DO NOTHING;"
                            "INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY) VALUES (1, 1) ON CONFLICT DO NOTHING"));
        openNew(type);
        // Account 1 shares its currency with account 3, which makes the one-currency transfer; the
        // other cases start from the dollar account.
        account(second == 3 ? 1 : 2);
        // Project and deal are given for a transfer as well, so the dashes expected there show
        // that a transfer does not store them.
        TPaymentLookups::Reopen(card->ADOQuery_PROJECT, 1);
        TPaymentLookups::Reopen(card->ADOQuery_Deal, 1);
        if (type == 2)
            card->Lookups->ShowAgent(-1, 2);
        if (second) {
            account(second, true);
            card->ui->Edit_zachislit->setText(QStringLiteral("900"));
            if (second != 3)
                card->ui->NumberEdit_kurs->setText(QStringLiteral("90"));
        }
        card->ui->cxDateEdit1->setDateTime(QDateTime(QDate(2026, 4, 2), QTime(11, 5)));
        card->ui->cxTimeEdit1->setTime(QTime(11, 5));
        // The amount comes last, so that its handler computes with the accounts and rates already
        // in place.
        typeAmount(QStringLiteral("10"));
        card->ToolButton1Click();
        // The card closes only after a successful save. If it is still open, the messages become
        // the failure text.
        QVERIFY2(!card->isVisible(), qPrintable(script.texts().join(QLatin1Char('\n'))));
        QStringList got;
        // concat_ws() leaves out NULLs, which would shift the columns after them, so an empty
        // project or deal is turned into '-'. trim_scale() drops trailing zeros, making 90.5000
        // into 90.5. Sorting by ID_MANY keeps the order in which the rows were written.
        const QString sql = QStringLiteral(
            "SELECT string_agg(concat_ws('|', ID_NAPR, ID_LIST_SPR_LIST_SCHETS_MONY, ID_VALUTA, SUM_VALUTA::numeric(19,2), "
            " SUM_RUB::numeric(19,2), trim_scale(KURS_RUR), trim_scale(KURS_PEREVOD), ID_LIST_SPR_AGENT_MONY || '/' || ID_AGENT, "
            " coalesce(ID_LIST_PROJECT_COMPANY::text, '-'), coalesce(ID_DEAL::text, '-')), ';' ORDER BY ID_MANY) "
            "FROM LIST_MANYS");
        QTEST(scalar(sql).toString().split(QLatin1Char(';')), "expected");
        // who, when, at what time
        QCOMPARE(rows(QStringLiteral("MANAGER_NAME_ADD = 'Анна Бухгалтер' AND ID_MANAGER_CREATOR = 1 AND ID_MANAGER = 1 "
                                     "AND DATE_MANY = '2026-04-02 11:05' AND TIME_MONY = '11:05' AND ID_DOC = 0 "
                                     "AND ID_COMPANY = 1 AND ID_PRIZNAK_MANY = 1 AND ID_SUB_PRIZNAK_MANY = 1")),
                 type == 3 ? 2 : 1);
        // All messages are joined into one string, so this also proves that there is just one,
        // even for the two rows of a transfer. It goes to manager 2, who is responsible for the
        // company.
        QCOMPARE(scalar(QStringLiteral("SELECT string_agg(ID_MANAGER || ':' || TEXT_MESSAGE, ';') FROM LIST_NOTEPAD_TXT"))
                     .toString(),
                 QStringLiteral("2:Для контрагента ООО Ромашка сформирован ") + card->ui->ImageComboBox_YUR_FIZ->currentText());
    }

    // the checks refuse before anything is written
    void refusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown form") << 1 << 1 << "Бартер" << "10" << "Заполните графу [Форма оплаты].";
        QTest::newRow("no account") << 1 << 0 << "Наличные" << "10" << "Заполните графу [Счет].";
        QTest::newRow("account without currency") << 2 << 4 << "Наличные" << "10" << finance::NoCurrencyText();
        QTest::newRow("no second account") << 3 << 1 << "Наличные" << "10"
                                           << finance::NoCurrencyText(QStringLiteral(" зачисления "));
        // This text gets past the checks of the single fields and fails when it is converted, so
        // its message begins with SaveFailedText.
        QTest::newRow("amount no number") << 1 << 1 << "Наличные" << "десять"
                                          << finance::SaveFailedText + QStringLiteral("«десять» не является числом.");
    }
    void refusals()
    {
        QFETCH(int, type);
        QFETCH(int, account);
        QFETCH(QString, form);
        QFETCH(QString, amount);
        openNew(type);
        // The fetched variable hides the method of the same name, so the call needs this->.
        if (account)
            this->account(account);
        card->ui->ComboBox_forma->setCurrentText(form);
        card->ui->Edit_rub->setText(amount);
        // Account 4 already reports its missing currency when it arrives. Without clearing, that
        // message could pass for the refusal of the save.
        script.said.clear();
        card->ToolButton1Click();
        // On an empty list the index is -1, for which value() returns an empty string, so a save
        // that says nothing fails the comparison instead of reading out of range.
        QTEST(script.texts().value(script.texts().size() - 1), "said");
        QVERIFY(card->isVisible());
        QCOMPARE(rows(), 0);
        QCOMPARE(messages(), 0);
    }

    // a row the server refuses mid-save leaves nothing written and the card open; the
    // retry writes every row once
    void failedSaveWritesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("written");
        // The debit row is inserted first, so the refusal hits when one row is already written and
        // has to be rolled back.
        QTest::newRow("transfer's credit row") << 3 << "NEW.ID_NAPR = 1" << 2;
        // From 5 January to 30 April on the 5th gives four rows. The third, 5 March, is refused
        // after two have gone in.
        QTest::newRow("third repeat") << 1 << "NEW.DATE_MANY::date = '2026-03-05'" << 4;
    }
    void failedSaveWritesNothing()
    {
        QFETCH(int, type);
        QFETCH(QString, refused);
        // The case's condition is built into a trigger that raises an error before the insert, so
        // the failure comes from the server in the middle of the save and not from the card's
        // checks.
        exec(QStringLiteral("CREATE FUNCTION REFUSE_PAYMENT() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "IF %1 THEN RAISE EXCEPTION 'отказ сервера'; END IF; RETURN NEW; END $$;"
                            "CREATE TRIGGER REFUSE_PAYMENT BEFORE INSERT ON LIST_MANYS FOR EACH ROW "
                            "EXECUTE FUNCTION REFUSE_PAYMENT()").arg(refused));
        openNew(type);
        account(1);
        if (type == 3)
            account(3, true);
        card->ui->cxDateEdit1->setDateTime(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
        if (type == 1) {
            card->ui->CheckBox_cikle->setChecked(true);
            card->CheckBox_cikleClick();
            card->ui->cxDateEdit_cikle->setDateTime(QDateTime(QDate(2026, 4, 30), QTime(8, 0)));
            card->ui->ComboBox_day->setCurrentText(QStringLiteral("5"));
        }
        typeAmount(QStringLiteral("10"));
        // Meant for the question about the repetition; a transfer does not ask it.
        script.answers = {true};
        card->ToolButton1Click();
        QVERIFY(card->isVisible());
        // The button has to be usable again, otherwise the payment could not be sent a second
        // time.
        QVERIFY(card->ui->ToolButton1->isEnabled());
        QVERIFY(script.texts().last().startsWith(finance::SaveFailedText));
        QVERIFY(script.texts().last().contains(QStringLiteral("отказ сервера")));
        // Nothing remains of the rows that were accepted before the refused one: the whole save
        // stands or falls together.
        QCOMPARE(rows(), 0);
        QCOMPARE(messages(), 0);
        // The trigger goes before the function, as PostgreSQL does not drop a function that a
        // trigger still uses.
        exec(QStringLiteral("DROP TRIGGER REFUSE_PAYMENT ON LIST_MANYS; DROP FUNCTION REFUSE_PAYMENT()"));
        script.answers = {true};
        card->ToolButton1Click();
        QVERIFY(!card->isVisible());
        // 2 or 4 rows and one message: the failed attempt neither left rows behind nor made the
        // retry write them twice.
        QTEST(rows(), "written");
        QCOMPARE(messages(), 1);
    }

    // the monthly repetition: the chosen day in every month, shortened to the month's
    // length, the start day skipped, the time of day of the first row
    void repetition_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("said");
        // The day is shortened for each month separately: 29 February and 30 April, but 31 again
        // in March and May.
        QTest::newRow("31st, leap year") << QDate(2028, 1, 31) << "31" << QDate(2028, 5, 31)
                                         << "2028-01-31,2028-02-29,2028-03-31,2028-04-30,2028-05-31" << "";
        // The start day need not be the chosen day. The 15th is the payment itself, and 29 January
        // follows in the same month because it is later; February 2027 has only 28 days.
        QTest::newRow("29th, common year") << QDate(2027, 1, 15) << "29" << QDate(2027, 4, 30)
                                           << "2027-01-15,2027-01-29,2027-02-28,2027-03-29,2027-04-29" << "";
        // The next date would be 10 April, one day past the end, so only the payment itself is
        // written. The following case ends on the 10th and includes it.
        QTest::newRow("up to the 9th") << QDate(2026, 3, 10) << "10" << QDate(2026, 4, 9) << "2026-03-10" << "";
        QTest::newRow("up to the 10th") << QDate(2026, 3, 10) << "10" << QDate(2026, 4, 10)
                                        << "2026-03-10,2026-04-10" << "";
        // Start, chosen day and end coincide, and the day is still written once.
        QTest::newRow("same day") << QDate(2026, 3, 10) << "10" << QDate(2026, 3, 10) << "2026-03-10" << "";
        // A number that is no day of a month yields no repeats and no message, while the payment
        // itself is saved.
        QTest::newRow("day 32") << QDate(2026, 3, 10) << "32" << QDate(2026, 8, 10) << "2026-03-10" << "";
        // Here even the first payment is not written, and the card stays open with the message.
        QTest::newRow("end before start") << QDate(2026, 3, 10) << "10" << QDate(2026, 3, 9) << ""
            << "Внимание! В периоде повторения задачи, начальная дата должна быть меньше даты финальной. Запуск цикла "
               "повторов невозможен.";
        QTest::newRow("day no number") << QDate(2026, 3, 10) << "10-е" << QDate(2026, 5, 10) << ""
                                       << finance::SaveFailedText + QStringLiteral("«10-е» не является числом месяца.");
    }
    void repetition()
    {
        QFETCH(QDate, start);
        QFETCH(QString, day);
        QFETCH(QDate, end);
        openNew(2);
        account(1);
        card->ui->cxDateEdit1->setDateTime(QDateTime(start, QTime(13, 40)));
        card->ui->CheckBox_cikle->setChecked(true);
        card->CheckBox_cikleClick();
        QVERIFY(card->ui->ComboBox_day->isEnabled());
        // The end carries 09:00 and the start 13:40. Periods are compared by date alone: otherwise
        // "same day" would count as ending before it starts, and the last row of "up to the 10th"
        // would be lost.
        card->ui->cxDateEdit_cikle->setDateTime(QDateTime(end, QTime(9, 0)));
        card->ui->ComboBox_day->setCurrentText(day);
        typeAmount(QStringLiteral("75"));
        script.answers = {true};
        card->ToolButton1Click();
        QCOMPARE(script.texts(TMessageScript::Question).value(0),
                 QStringLiteral("Вы действительно хотите, повторить операцию в рамках указанного периода ?"));
        // string_agg() over no rows is NULL; coalesce() makes it the empty string that the refused
        // cases expect.
        QTEST(scalar(QStringLiteral("SELECT coalesce(string_agg(to_char(DATE_MANY, 'YYYY-MM-DD'), ',' ORDER BY DATE_MANY), '') "
                                    "FROM LIST_MANYS")).toString(), "days");
        QFETCH(QString, said);
        if (said.isEmpty()) {
            QVERIFY(!card->isVisible());
            // Counts the rows that differ from the first in time, amount or direction, so 0 means
            // that each repeat is a true copy.
            QCOMPARE(rows(QStringLiteral("DATE_MANY::time <> '13:40' OR SUM_VALUTA <> 75 OR ID_NAPR <> 2")), 0);
            // One message for the whole series, not one per month.
            QCOMPARE(messages(), 1);
        } else {
            QCOMPARE(script.texts().last(), said);
            QVERIFY(card->isVisible());
            QCOMPARE(messages(), 0);
        }
    }

    // answering no: the payment alone, as a plain save
    void repetitionDeclined()
    {
        openNew(1);
        account(1);
        card->ui->CheckBox_cikle->setChecked(true);
        card->CheckBox_cikleClick();
        card->ui->cxDateEdit_cikle->setDateTime(QDateTime::currentDateTime().addMonths(3));
        typeAmount(QStringLiteral("5"));
        script.answers = {false};
        card->ToolButton1Click();
        QVERIFY(!card->isVisible());
        QCOMPARE(rows(), 1);
    }

    // the caller's list reopened on its last row
    void callerReopened()
    {
        // The list is opened while the table is still empty, so the one record found at the end
        // shows that the save reopened it.
        ado::Query list(DataModule1->ADOConnection1);
        list.setSql(QStringLiteral("SELECT ID_MANY FROM LIST_MANYS ORDER BY ID_MANY"));
        list.open();
        openNew(1);
        // Set after the card is open, which is soon enough, as the list is used only once the
        // payment is saved.
        card->CallerQuery = &list;
        account(1);
        typeAmount(QStringLiteral("1"));
        card->ToolButton1Click();
        QVERIFY(list.active());
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.fieldByName(QStringLiteral("ID_MANY")).asInteger(), 1);
    }

    // "[?]" explains the repetition
    void repetitionHelp()
    {
        openNew(1);
        card->URLLabel_RED_PANELClick();
        QCOMPARE(script.texts(TMessageScript::Info).value(0).split(QLatin1Char('\n')),
                 QStringList({QStringLiteral("ЦИКЛ ПОМОЖЕТ ЗАПЛАНИРОВАТЬ"),
                              QStringLiteral("ФИНАНСОВОЕ ДВИЖЕНИЕ НА ОПРЕДЕЛЕННОЕ ЧИСЛО МЕСЯЦА"),
                              QStringLiteral("НА БУДУЩИЙ ПЕРИОД."),
                              QStringLiteral("МОЖНО ЗАПЛАНИРОВАТЬ КАК ПРИХОД, ТАК И РАСХОД.")}));
    }

    // the edit card of an expense: what it shows; a note-only save keeps the stored
    // amounts, the direction, the transfer rate, the creator and the agent pair
    void editKeepsWhatIsNotChanged()
    {
        const int id = storedPayment();
        openEdit(id);
        QVERIFY(edit->CanEdit());
        QVERIFY(edit->ui->LabelReadOnly->isHidden());
        QCOMPARE(edit->dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_SCHETS"))->caption(), QStringLiteral("Со счета*:"));
        QVERIFY(edit->dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_AGENT"))->visible());
        QCOMPARE(edit->cxDBButtonEdit_AGENT->text(), QStringLiteral("ИП Агентов"));
        // The shown amount is cut to two decimals from the stored 100.1234; the comparison after
        // the save depends on this difference.
        QCOMPARE(edit->ui->Edit_rub->text(), QStringLiteral("100.12"));
        QCOMPARE(edit->ui->ButtonEdit_kurs_r->text(), QStringLiteral("90.5"));
        QCOMPARE(edit->ui->Memo_prim->toPlainText(), QStringLiteral("старое"));
        // Loading the payment changes the widgets too, and this must not count as a change by the
        // user.
        QVERIFY(!edit->ui->ToolButton1->isEnabled());
        QVERIFY(script.texts().isEmpty());
        grab(edit.get(), QStringLiteral("updatemany_expense"));
        edit->ui->Memo_prim->setPlainText(QStringLiteral("новое"));
        QVERIFY(edit->ui->ToolButton1->isEnabled());
        edit->ToolButton1Click();
        QVERIFY2(!edit->isVisible(), qPrintable(script.texts().join(QLatin1Char('\n'))));
        // The amounts keep four decimals although the card showed two. MANAGER_NAME_ADD was stored
        // as "Анна", which differs from the current user's full name, so an overwritten creator
        // would show. The note is stored with a line break added, and document, project and deal,
        // left out of the inserted row, read 0 after the save.
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT concat_ws('|', ID_NAPR, SUM_VALUTA, SUM_RUB, KURS_RUR, KURS_PEREVOD, MANAGER_NAME_ADD, "
                     " ID_MANAGER_CREATOR, ID_LIST_SPR_AGENT_MONY, ID_AGENT, DOP_PRIM, MANAGER_NAME_UPD, ID_DOC, "
                     " ID_LIST_PROJECT_COMPANY, ID_DEAL) FROM LIST_MANYS WHERE ID_MANY = %1").arg(id)).toString(),
                 QStringLiteral("2|100.1234|9061.1677|90.5000|3.2500|Анна|1|-1|2|новое\n|Анна Бухгалтер|0|0|0"));
    }

    // a changed rate recomputes the total, which is then stored
    void editRateRecomputes()
    {
        const int id = storedPayment(1);
        openEdit(id);
        QCOMPARE(edit->dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_SCHETS"))->caption(), QStringLiteral("На счет*:"));
        QVERIFY(!edit->dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_AGENT"))->visible());
        grab(edit.get(), QStringLiteral("updatemany_income"));
        edit->dxBarButton2Click();
        QCOMPARE(edit->ui->cxPageControl1->currentIndex(), 1);
        grab(edit.get(), QStringLiteral("updatemany_custom_fields"));
        // Back to the first page before the rate is changed.
        edit->dxBarButton1Click();
        edit->ui->ButtonEdit_kurs_r->setText(QStringLiteral("2"));
        // Here setText() alone recomputes the total, with no handler called. It uses the amount as
        // shown: 100.12 * 2 = 200.24, whereas 100.1234 * 2 = 200.2468 would round to 200.25.
        QCOMPARE(edit->ui->Edit_itog->text(), QStringLiteral("200.24"));
        edit->ToolButton1Click();
        QCOMPARE(stored(id, "SUM_RUB"), QStringLiteral("200.2400"));
        // Only the rate was changed, so the amount keeps its stored decimals although the total
        // was computed from the rounded text.
        QCOMPARE(stored(id, "SUM_VALUTA"), QStringLiteral("100.1234"));
        QCOMPARE(stored(id, "KURS_RUR"), QStringLiteral("2.0000"));
        QCOMPARE(stored(id, "ID_NAPR"), QStringLiteral("1"));
    }

    // without the edit right: read-only, and closing after a change asks and writes nothing
    void editWithoutRight()
    {
        const int id = storedPayment();
        // User and group are switched before the card is opened, so that it is set up without the
        // edit right; init() switches them back for the next test.
        frm_ConectWindow->CurrentUserId = 2;
        frm_ConectWindow->CurrentGroupId = 8;
        openEdit(id);
        QVERIFY(!edit->CanEdit());
        QVERIFY(!edit->ui->LabelReadOnly->isHidden());
        QCOMPARE(edit->ui->LabelReadOnly->text(), QStringLiteral("[Read only] "));
        QVERIFY(edit->ui->ToolButton1->isHidden());
        QVERIFY(edit->ui->Memo_prim->isReadOnly());
        QVERIFY(edit->ui->Edit_rub->isReadOnly());
        QVERIFY(!edit->cxDBButtonEdit_SCHETS->buttons()[0]->isEnabled());
        // Not every button is locked: the second one of this field is off while its first one
        // stays usable.
        QVERIFY(!edit->cxDBButtonEdit1->buttons()[1]->isEnabled());
        QVERIFY(edit->cxDBButtonEdit1->buttons()[0]->isEnabled());
        grab(edit.get(), QStringLiteral("updatemany_readonly"));
        edit->Lookups->ShowAgent(QVariant(), -1);   // the agent picker stays usable
        // The button is hidden, so its handler is called directly to show that it writes nothing
        // by itself.
        edit->ToolButton1Click();
        edit->reject();
        // Closing puts no question here, although the agent on the card was changed just before.
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        // An empty DATE_UPD means that no update reached the row, and the agent is still the
        // stored 2.
        QCOMPARE(stored(id, "DATE_UPD"), QString());
        QCOMPARE(stored(id, "ID_AGENT"), QStringLiteral("2"));
    }

    // closing with a change asks; opening and closing without one asks nothing
    void editClosing()
    {
        const int id = storedPayment();
        openEdit(id);
        edit->reject();
        QVERIFY(script.texts().isEmpty());
        // A fresh card replaces the first one, so the change below is the only one it knows of.
        openEdit(id);
        edit->ui->Memo_prim->setPlainText(QStringLiteral("при закрытии"));
        script.answers = {true};
        edit->reject();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Сохранить изменения ?")});
        // Answering yes goes through the same save as the button, including the line break added
        // to the note.
        QCOMPARE(stored(id, "DOP_PRIM"), QStringLiteral("при закрытии\n"));
    }

    // the caller's list is found again by the payment's exact key, not by a prefix of it
    void editFindsCallerRowExactly()
    {
        // The keys are forced to 5 and 52, because the text "5" is the beginning of "52".
        exec(QStringLiteral("ALTER TABLE LIST_MANYS ALTER COLUMN ID_MANY RESTART WITH 5"));
        const int id = storedPayment();
        exec(QStringLiteral("ALTER TABLE LIST_MANYS ALTER COLUMN ID_MANY RESTART WITH 52"));
        storedPayment();
        ado::Query list(DataModule1->ADOConnection1);
        // In descending order 52 comes first, so a search by the beginning of the key would stop
        // there and not at 5.
        list.setSql(QStringLiteral("SELECT ID_MANY FROM LIST_MANYS ORDER BY ID_MANY DESC"));
        list.open();
        openEdit(id, &list);
        edit->ui->Memo_prim->setPlainText(QStringLiteral("x"));
        edit->ToolButton1Click();
        QCOMPARE(list.fieldByName(QStringLiteral("ID_MANY")).asInteger(), 5);
    }

    // design mode of both cards: the layout only, nothing opened, nothing to save
    void designMode()
    {
        card = std::make_unique<Tfrm_InsertMany>(nullptr);
        // Set before the card is shown, which grab() does below. No answer for the chooser is
        // queued here, as the card does not ask for an operation type in this mode.
        card->DesignMode = true;
        grab(card.get(), QStringLiteral("insertmany_design"));
        QVERIFY(!card->ui->GroupBoxConig->isHidden());
        QVERIFY(card->ui->PanelBottom->isHidden());
        QVERIFY(!card->ui->Edit_rub->isEnabled());
        QVERIFY(card->ui->ImageComboBox_YUR_FIZ->isEnabled());
        QVERIFY(!card->ADOQuery_COMPANY->active());
        // The first card is hidden and destroyed before the second is made, so only one card in
        // design mode exists at a time.
        card->hide();
        card.reset();
        edit = std::make_unique<Tfrm_UpdateMany>(nullptr);
        edit->DesignMode = true;
        grab(edit.get(), QStringLiteral("updatemany_design"));
        QVERIFY(!edit->ui->GroupBoxConig->isHidden());
        QVERIFY(!edit->ui->Edit_rub->isEnabled());
        QVERIFY(!edit->ui->cxTabSheet2->isEnabled());
        QVERIFY(!edit->ADOQuery_many->active());
        edit->hide();
        // Neither card has written a payment, although both were shown and closed.
        QCOMPARE(rows(), 0);
    }

    // the chooser's pictures show under the mouse only; "Итоги" starts at 0 on every tile
    void chooserAndTotals()
    {
        // A chooser of its own, so the global one that openNew() answers stays as it was.
        Tfrm_SetTipMony chooser(nullptr);
        QVERIFY(chooser.ui->cxButton1->icon().isNull());
        // The mouse handlers are called directly, as no real pointer moves offscreen.
        chooser.cxButton1MouseMove();
        QVERIFY(!chooser.ui->cxButton1->icon().isNull());
        grab(&chooser, QStringLiteral("settipmony"));
        chooser.cxButton1MouseLeave();
        QVERIFY(chooser.ui->cxButton1->icon().isNull());
        chooser.hide();
        TModalWindow totals(QStringLiteral("Tfrm_SumFinans"), true);
        // Opening the window by its class name also has to set the global pointer to it.
        QCOMPARE(frm_SumFinans, totals.Window());
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(totals.Component(QStringLiteral("dxTileControl1Item%1").arg(i))->property("valueText").toString(),
                     QStringLiteral("0"));
        // Set by hand so that the picture shows a filled tile beside the zeros.
        totals.Component(QStringLiteral("dxTileControl1Item1"))->setProperty("valueText", QStringLiteral("+1500.00"));
        grab(totals.Window(), QStringLiteral("sumfinans"));
        totals.Window()->hide();
    }
};

QTEST_MAIN(TestPaymentCards)
#include "tst_paymentcards.moc"
