// The new deal dialog and the deal dates window on the real main window, logged in
// against a real PostgreSQL as the program's restricted login, offscreen.
#include "CompanyPickerDriver.h"
#include "CoreFixtures.h"
#include "DealCardHooks.h"
#include "DealChance.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewCounterpartyHooks.h"
#include "NewDealHooks.h"
#include "PickerHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_AddNewDeal.h"
#include "Tfrm_ChangeDealDates.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SetDealType.h"
#include "UserPickerDriver.h"
#include "ado/AdoError.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddNewDeal.h"
#include "ui_Tfrm_ChangeDealDates.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_SetDealType.h"
#include <QAbstractButton>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {
// Both users added in initTestCase and the login there use this one value, so changing it in only
// one of those places would make the login fail.
const QString Password = QStringLiteral("Пароль-1");
// Refusals about the sum are this prefix followed by the reason. Texts are compared exactly, so
// the leading blank and the three trailing ones count.
const QString AddFailed = QStringLiteral(" Запись не добавлена описание ошибки -   ");

// Puts the real period handler back for these tests. The qualified call is not virtual, so it goes
// straight to Tfrm_MainWindow and past any override in RecordingWindow.
class DealsWindow : public testmain::RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    void cxButtonShowDealFromPeriodClick() override { Tfrm_MainWindow::cxButtonShowDealFromPeriodClick(); }
};
} // namespace

// Drives the dialogs by their real widgets and then checks three things: the messages caught by
// script, the rows in the database and the state left in the caller's list. One database, one
// login and one main window serve the whole run, while init() empties the deals and the message
// script before each test. Dialogs opened through open() are not modal and are driven directly;
// those the program opens itself are driven by callbacks that must be set up before the click or
// call that shows them.
class TestNewDeal : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created once in initTestCase and released through deleteWindows. It outlives the single
    // tests, so its deal list keeps whatever the last test loaded until listMarch() reads it
    // again.
    DealsWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // Owns the dialog made by open(). The next open() or cleanup() destroys it, so a pointer
    // returned earlier must not be used after that.
    std::unique_ptr<Tfrm_AddNewDeal> dlg;

    // Fixtures and checks run as the database owner, not through the program's login, so they do
    // not depend on the rights under test.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    int deals() { return scalar(QStringLiteral("SELECT count(*) FROM LIST_DEAL")).toInt(); }
    // A column name cannot be a bound parameter, so it is pasted into the text. It must be a plain
    // column name: a percent marker in it would be taken by the second arg().
    QVariant stored(int deal, const char* field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM LIST_DEAL WHERE ID_DEAL = %2").arg(QLatin1String(field)).arg(deal));
    }
    // The type and the counterparty are set before show(), because the presets are expected to be
    // on screen as soon as the dialog is up. Type 0 or company 0 stands for "none given".
    Tfrm_AddNewDeal* open(int company, int type = 1)
    {
        // The new dialog is built before the assignment destroys the previous one, so for a moment
        // both exist.
        dlg = std::make_unique<Tfrm_AddNewDeal>(nullptr);
        frm_AddNewDeal = dlg.get();
        dlg->DealTypeId = type;
        dlg->CompanyId = company;
        dlg->show();
        QCoreApplication::processEvents();
        return dlg.get();
    }
    // Loads the deals of March 2026 into ADOQuery_Deal. Insert the rows first, with dates inside
    // that month, or a later locate() will not find them.
    void listMarch()
    {
        mw->DealListFilter = 0;
        mw->ui->cxDateEditDealStartDate->setDate(QDate(2026, 3, 1));
        mw->ui->cxDateEditDealFinishDate->setDate(QDate(2026, 3, 31));
        mw->cxButtonShowDealFromPeriodClick();
    }
    // the deal dates window over the main window's deal list
    std::unique_ptr<Tfrm_ChangeDealDates> dates(bool allMarked)
    {
        // The window works on the caller's query and view, not on a copy of the list, so the
        // wanted row has to be made current before this is called. With allMarked false only that
        // row is meant.
        auto w = std::make_unique<Tfrm_ChangeDealDates>(nullptr);
        w->CallerDealQuery = mw->ADOQuery_Deal;
        w->CallerView = mw->cxGridDBBandedTableViewDeal;
        w->ui->CheckBoxAllMarked->setEnabled(true);
        w->ui->CheckBoxAllMarked->setChecked(allMarked);
        w->show();
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests close windows all the time. By default Qt would quit the application when the
        // last visible one closes, which would end later modal loops early.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        // The script is needed already here, so that messages during the login are caught instead
        // of waiting for a click. init() starts it afresh for each test.
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("other"), Password);
        testmain::addGroupRights(db.database);
        // deals may be changed only through the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_MODULE = 20");
        // The dialog shows these names and the user picker is answered by them, so they must match
        // the literals in opensWithPresets and storedValues.
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Вера Козлова' WHERE ID_MANAGER = 11");
        // Counterparties 1 and 3 belong to user 10, who logs in, and 2 belongs to user 11. With
        // the rights set above, deals of 1 and 3 can be changed and a deal of 2 is refused.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0), (3, 'ИП Лес', 10, 0)");
        // Explicit ids do not advance the sequence. After setval to 100 the next generated id is
        // 101, so it cannot collide with 1 to 3, and counterpartyPickers can tell a new row by its
        // id being over 100.
        exec("SELECT setval(pg_get_serial_sequence('dbo.company', 'id_company'), 100)");
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1, 'Поставка'), (2, 'Сервис')");
        mw = testmain::newWindows<DealsWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // The rights tests mean nothing under another user. A failure in initTestCase keeps QtTest
        // from running the test functions at all.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        deals_projects::InstallNewDealWindows();
        deals_projects::InstallDealCardWindows();
        counterparties::InstallCompanyPicker();
        counterparties::InstallNewCounterpartyWindows();
        deals_projects::InstallPickerWindows();
    }
    void cleanupTestCase()
    {
        // The dialog and the windows go first, while the message script and the data module are
        // still there. The script is a member of this object, so it has to be uninstalled before
        // the object dies.
        dlg.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        // Only rows are removed: the id sequences run on from test to test, and counterparties
        // added by a test stay. That is why new deals are looked up by max(ID_DEAL) unless a test
        // sets the sequence itself.
        exec("DELETE FROM LIST_DEAL; DELETE FROM LIST_NOTEPAD_TXT");
    }
    void cleanup() { dlg.reset(); }

    // --- the new deal dialog ---

    void opensWithPresets()
    {
        Tfrm_AddNewDeal* d = open(1, 2);
        QCOMPARE(d->ui->cxLookupComboBoxTypeDeal->count(), 2);
        QCOMPARE(d->ui->cxLookupComboBoxTypeDeal->currentText(), QStringLiteral("Сервис"));
        QCOMPARE(d->ui->cxDBButtonEditCompany->text(), QStringLiteral("ООО «Ромашка»"));
        QCOMPARE(d->ui->cxDBButtonEditManager->text(), QStringLiteral("Анна Смирнова"));
        QCOMPARE(d->ui->cxDateEditStart->date(), QDate::currentDate());
        QCOMPARE(d->ui->cxDateEditFinish->date(), QDate::currentDate());
        QCOMPARE(d->ui->cxCurrencyEditSumma->text(), QStringLiteral("0.00"));
        // The starting chance of 55 lies in the 40 to 64 band, hence the word "Средняя" below.
        QCOMPARE(d->ui->cxTrackBarChance->value(), 55);
        QCOMPARE(d->ui->cxLabelChance->text(), QStringLiteral("Средняя"));
        QVERIFY(d->ui->GroupBoxConig->isHidden());
        QVERIFY(d->ui->PanelBottom->isVisible());
        QVERIFY(script.said.empty());
        // The whole frame, title bar included, must fit into the usable part of the screen.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(d->frameGeometry()));
        // Moving the slider alone must change both word and colour: 85 is past the edge at 80, so
        // the label goes to the top band.
        d->ui->cxTrackBarChance->setValue(85);
        QCOMPARE(d->ui->cxLabelChance->text(), QStringLiteral("Высокая"));
        QCOMPARE(d->ui->cxLabelChance->palette().color(QPalette::WindowText), QColor(208, 32, 36));
        testenv::grabTo(d, QStringLiteral("new_deal.png"));
        // without a counterparty the box is empty ("*") and the responsible is still the user
        d = open(0);
        QCOMPARE(d->ui->cxDBButtonEditCompany->text(), QString());
        QCOMPARE(d->ui->cxDBButtonEditCompany->placeholderText(), QStringLiteral("*"));
        QCOMPARE(d->ui->cxLookupComboBoxTypeDeal->currentText(), QStringLiteral("Поставка"));
    }

    void chanceWords_data()
    {
        QTest::addColumn<int>("chance");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        const QColor low(166, 202, 240), belowMid(0, 128, 0), mid(0, 0, 255), aboveMid(255, 153, 51), high(208, 32, 36);
        // The rows stand on both sides of each edge: 24 and 25, 39 and 40, 64 and 65, 79 and 80.
        // Moving a limit by one in DealChanceLabelFor makes one of them fail. 10 and 100 cover the
        // outer ends.
        QTest::newRow("10") << 10 << "Низкая" << low;
        QTest::newRow("24") << 24 << "Низкая" << low;
        QTest::newRow("25") << 25 << "Ниже средней" << belowMid;
        QTest::newRow("39") << 39 << "Ниже средней" << belowMid;
        QTest::newRow("40") << 40 << "Средняя" << mid;
        QTest::newRow("64") << 64 << "Средняя" << mid;
        QTest::newRow("65") << 65 << "Выше средней" << aboveMid;
        QTest::newRow("79") << 79 << "Выше средней" << aboveMid;
        QTest::newRow("80") << 80 << "Высокая" << high;
        QTest::newRow("100") << 100 << "Высокая" << high;
    }
    void chanceWords()
    {
        QFETCH(int, chance);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // The function is called directly, without a dialog; opensWithPresets checks that the
        // slider and the label are connected to it.
        const deals_projects::DealChanceLabel shown = deals_projects::DealChanceLabelFor(chance);
        QCOMPARE(shown.Text, text);
        QCOMPARE(shown.Colour, colour);
    }

    // Refused adds: the dialog stays open with what was typed, nothing is stored.
    void refusedAdds_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("type");
        // Days added to today for the finish date. The start stays today, so -1 gives a finish of
        // yesterday and a period that runs backwards.
        QTest::addColumn<int>("finishShift");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("said");
        QTest::newRow("no counterparty") << 0 << 1 << 0 << "0.00" << "Не указан контрагент.";
        QTest::newRow("no type") << 1 << 0 << 0 << "0.00" << "Не указан вид сделки. Выберите вид сделки из списка.";
        QTest::newRow("start after finish") << 1 << 1 << -1 << "0.00"
                                            << "Дата начала сделки позже даты её завершения. Исправьте период сделки.";
        QTest::newRow("sum not a number") << 1 << 1 << 0 << "abc" << AddFailed + "«abc» не является суммой.";
        // One comma is a decimal mark, as storedValues shows with "12,5", but a second one makes
        // the text no number. The message quotes the sum as it was typed.
        QTest::newRow("sum with two commas") << 1 << 1 << 0 << "1,2,3" << AddFailed + "«1,2,3» не является суммой.";
    }
    void refusedAdds()
    {
        QFETCH(int, company);
        QFETCH(int, type);
        QFETCH(int, finishShift);
        QFETCH(QString, sum);
        QFETCH(QString, said);
        Tfrm_AddNewDeal* d = open(company, type);
        // Clears the choice outright, so the row tests an empty type box whatever the dialog
        // selects for type 0.
        if (type == 0)
            d->ui->cxLookupComboBoxTypeDeal->setCurrentIndex(-1);
        d->ui->cxDateEditFinish->setDate(QDate::currentDate().addDays(finishShift));
        d->ui->cxCurrencyEditSumma->setText(sum);
        d->ui->cxMemoNote->setPlainText(QStringLiteral("Оставить"));
        d->ui->Button_AddNewDeal->click();
        // The whole list is compared, so a second message after the first refusal would fail too.
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{said});
        QCOMPARE(deals(), 0);
        QVERIFY(d->isVisible());
        // NewDealId stays 0 as long as nothing has been added; callers can tell an added deal by
        // it.
        QCOMPARE(d->NewDealId, 0);
        QCOMPARE(d->ui->cxMemoNote->toPlainText(), QStringLiteral("Оставить"));
    }

    void serverRefusesStartAfterFinish()
    {
        // Goes past the dialog and its own date check, straight to the procedure over the
        // program's connection: a start of 2 March with a finish of 1 March must be refused by the
        // database itself.
        ado::StoredProc p(DataModule1->ADOConnection1);
        p.setProcedureName(QStringLiteral("ADD_LIST_DEAL"));
        p.paramByName(QStringLiteral("ID_COMPANY")).setValue(1);
        p.paramByName(QStringLiteral("DATE_START")).setValue(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        p.paramByName(QStringLiteral("DATE_FINISH")).setValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        QVERIFY_THROWS_EXCEPTION(ado::Error, p.execProc());
        QCOMPARE(deals(), 0);
    }

    // The stored values, a sum as typed, the type changed in the dialog, another user
    // responsible (picked, nobody told), and the card asked for.
    void storedValues_data()
    {
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("exact");
        QTest::newRow("comma") << "12,5" << "12.5";
        QTest::newRow("point") << "12.5" << "12.5";
        // The blank is dropped and the comma read as the decimal mark, so "1 234,50" becomes
        // 1234.5. The second column is pasted into SQL as a number and therefore always uses a
        // point.
        QTest::newRow("blanks and comma") << "1 234,50" << "1234.5";
        QTest::newRow("empty") << "" << "0";
    }
    void storedValues()
    {
        QFETCH(QString, sum);
        QFETCH(QString, exact);
        // Set up before the click on ButtonManagerPick, since the picker opens and is answered
        // within that click.
        testwin::answerUserPicker(QStringLiteral("Вера Козлова"));
        Tfrm_AddNewDeal* d = open(1, 1);
        d->ui->ButtonManagerPick->click();
        // value(0) yields an empty record when no picker was shown, so the comparison fails
        // cleanly instead of reading past the end of the list.
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact")).value(0).fields.value("Mode").toInt(), 2);
        QCOMPARE(d->ui->cxDBButtonEditManager->text(), QStringLiteral("Вера Козлова"));
        d->ui->cxLookupComboBoxTypeDeal->setCurrentIndex(d->ui->cxLookupComboBoxTypeDeal->findText(QStringLiteral("Сервис")));
        d->ui->cxCurrencyEditSumma->setText(sum);
        // The apostrophes show that the note arrives as typed and does not break the SQL.
        d->ui->cxMemoNote->setPlainText(QStringLiteral("Примечание 'в кавычках'"));
        // Queued before the click, because the question about the card is asked while the click is
        // being handled. True stands for yes.
        script.answers.push_back(true);
        // A second of slack, so that a creation time rounded a little differently by the server
        // does not count as too early.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        d->ui->Button_AddNewDeal->click();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Сделка успешно добавлена. Хотите сразу открыть карточку сделки ?")});
        QCOMPARE(deals(), 1);
        const int id = scalar(QStringLiteral("SELECT max(ID_DEAL) FROM LIST_DEAL")).toInt();
        QCOMPARE(d->NewDealId, id);
        // The dialog does not show the card itself: it closes and leaves this flag, together with
        // NewDealId, for its caller.
        QVERIFY(d->OpenCardAfterAdd);
        QVERIFY(!d->isVisible());
        QCOMPARE(stored(id, "ID_COMPANY").toInt(), 1);
        QCOMPARE(stored(id, "ID_TYPE_DEAL").toInt(), 2);
        QCOMPARE(stored(id, "ID_STATUS_DEAL").toInt(), 1);
        // The picked user becomes responsible, while ID_MANAGER_ADD below keeps the user who is
        // logged in.
        QCOMPARE(stored(id, "ID_MANAGER").toInt(), 11);
        QCOMPARE(stored(id, "ID_MANAGER_ADD").toInt(), 10);
        QCOMPARE(stored(id, "CHANCE").toInt(), 55);
        // Dates are stored at midnight, without the time of day at which the deal was added.
        QCOMPARE(stored(id, "DATE_START").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(stored(id, "DATE_FINISH").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QVERIFY(stored(id, "DATE_CREATED").toDateTime() >= before);
        // The comparison is left to the database, where numerics compare by value: 1234.50 equals
        // 1234.5, and no conversion to a floating type can blur the sum.
        QCOMPARE(scalar(QStringLiteral("SELECT SUMMA = %1 FROM LIST_DEAL WHERE ID_DEAL = %2").arg(exact).arg(id)).toBool(),
                 true);
        QCOMPARE(stored(id, "NOTE").toString(), QStringLiteral("Примечание 'в кавычках'"));
        // This is the check that nobody was told about being made responsible: no row may appear
        // here.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_NOTEPAD_TXT")).toInt(), 0);
    }

    // "Нет" to the card: the dialog closes and the caller's list stands on its last row.
    void answerNoReopensCallerOnLastRow()
    {
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_STATUS_DEAL) VALUES (1, 1, 1), (2, 1, 1)");
        // Makes the id of the deal added below predictable: 101, as the checks expect.
        exec("SELECT setval(pg_get_serial_sequence('dbo.LIST_DEAL', 'id_deal'), 100)");
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql(QStringLiteral("SELECT ID_DEAL FROM LIST_DEAL ORDER BY ID_DEAL"));
        // Opened before the add, so it holds two rows. A count of three afterwards proves that the
        // dialog has read the list again.
        caller.open();
        Tfrm_AddNewDeal* d = open(1);
        d->CallerDataSet = &caller;
        // No answer is queued here, and the script then answers no, as the unset OpenCardAfterAdd
        // confirms.
        d->ui->Button_AddNewDeal->click();
        QVERIFY(!d->isVisible());
        QVERIFY(!d->OpenCardAfterAdd);
        QCOMPARE(d->NewDealId, 101);
        QCOMPARE(caller.recordCount(), 3);
        QCOMPARE(caller.fieldByName(QStringLiteral("ID_DEAL")).asInteger(), 101);
        // closed without adding: the list is left as it stands
        caller.first();
        open(1)->close();
        QCOMPARE(caller.fieldByName(QStringLiteral("ID_DEAL")).asInteger(), 1);
    }

    void noteOverLimitIsSaidNotCut()
    {
        Tfrm_AddNewDeal* d = open(1);
        // One character over the limit. 1000 characters pass without a word; 1001 bring the
        // message, and all 1001 must still be in the box afterwards.
        const QString long_ = QString(1001, QLatin1Char('x'));
        d->ui->cxMemoNote->setPlainText(QString(1000, QLatin1Char('x')));
        QVERIFY(script.said.empty());
        d->ui->cxMemoNote->setPlainText(long_);
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral(" STOP ! больше чем 1000 знаков .. ")});
        QCOMPARE(d->ui->cxMemoNote->toPlainText(), long_);
    }

    // The counterparty: the picker in its default mode on the dialog's query, the new
    // counterparty dialog (quiet, another allowed, no text); then the add succeeds.
    void counterpartyPickers()
    {
        // the real picker: the counterparty searched by name and chosen
        testwin::answerCompanyPicker(QStringLiteral("ИП Лес"), 3);
        Tfrm_AddNewDeal* d = open(0);
        d->ui->Button_AddNewDeal->click();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Не указан контрагент.")});
        // Return in the counterparty box opens the picker. The dialog is the one whose add was
        // refused just before, so it must still be usable.
        QTest::keyClick(d->ui->cxDBButtonEditCompany, Qt::Key_Return);
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SerchCompanyInDoc")).value(0).fields.value("PickMode").toInt(), 0);
        QCOMPARE(d->ui->cxDBButtonEditCompany->text(), QStringLiteral("ИП Лес"));
        // the real new counterparty dialog: a name and a phone typed, "Добавить" clicked
        testwin::watch(QStringLiteral("Tfrm_InsertCompany"), [](QDialog* w) {
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("Memo_name"));
            auto* phone = w->findChild<QLineEdit*>(QStringLiteral("Edit_telepone"));
            auto* add = w->findChild<QAbstractButton*>(QStringLiteral("Button_Add"));
            // Inside the lambda QVERIFY returns from the lambda only. The test itself goes on, and
            // the checks on the records below catch a dialog that was not filled in.
            QVERIFY(name && phone && add);
            name->setText(QStringLiteral("Новая Лига"));
            phone->setText(QStringLiteral("3334455"));
            add->click();
        });
        d->ui->ButtonCompanyNew->click();
        const QList<testwin::Record> shown = testwin::recordsOf(QStringLiteral("Tfrm_InsertCompany"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].fields.value(QStringLiteral("NoNextActionChooser")).toBool());
        QVERIFY(!shown[0].fields.value(QStringLiteral("NoAddNext")).toBool());
        QCOMPARE(shown[0].fields.value(QStringLiteral("PresetPhone")).toString(), QString());
        const int added = scalar(QStringLiteral("SELECT max(ID_COMPANY) FROM COMPANY")).toInt();
        // Ids up to 100 are fixtures or unused. If no new row came in, the texts said so far are
        // printed, since they usually hold the reason.
        QVERIFY2(added > 100, qPrintable(script.texts().join(QLatin1Char('\n'))));
        const QString addedName =
            scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = %1").arg(added)).toString();
        QVERIFY(addedName.contains(QStringLiteral("Новая Лига")));
        QCOMPARE(d->ui->cxDBButtonEditCompany->text(), addedName);
        // nothing added there (closed unused): the counterparty stays
        testwin::watch(QStringLiteral("Tfrm_InsertCompany"));
        d->ui->ButtonCompanyNew->click();
        // Records add up within a test, so two means the first dialog plus this one.
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_InsertCompany")).size(), 2);
        QCOMPARE(d->ui->cxDBButtonEditCompany->text(), addedName);
        d->ui->Button_AddNewDeal->click();
        QCOMPARE(stored(d->NewDealId, "ID_COMPANY").toInt(), added);
    }

    // The main window's add: the type picker, this dialog with the type and the
    // counterparty, then the card of the new deal.
    void addDealWithTypeThroughTheDialog()
    {
        listMarch();
        testwin::watch(QStringLiteral("Tfrm_SetDealType"), [](QDialog* d) {
            auto* w = qobject_cast<Tfrm_SetDealType*>(d);
            QVERIFY(w);
            const int service = w->ui->cxLookupComboBox1->findText(QStringLiteral("Сервис"));
            QVERIFY(service >= 0);
            w->ui->cxLookupComboBox1->setCurrentIndex(service);
            w->ui->ToolButton1->click();
        });
        testwin::watch(QStringLiteral("Tfrm_DealCard"));
        bool done = false;
        QString shownType, shownCompany;
        // Armed before AddDealWithType, which does not return until its modal dialog is closed.
        // The texts are copied out in the callback, because the dialog is gone by the time they
        // are compared.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_AddNewDeal*>(w) != nullptr; },
                                [&](QWidget* w) {
                                    auto* d = static_cast<Tfrm_AddNewDeal*>(w);
                                    shownType = d->ui->cxLookupComboBoxTypeDeal->currentText();
                                    shownCompany = d->ui->cxDBButtonEditCompany->text();
                                    script.answers.push_back(true);
                                    d->ui->Button_AddNewDeal->click();
                                },
                                done);
        mw->AddDealWithType(mw->ADOQuery_Deal, 3);
        // Checked first: if the dialog never came up, the copied texts are merely empty and the
        // comparisons below would mislead.
        QVERIFY(done);
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SetDealType")).size(), 1);
        QCOMPARE(shownType, QStringLiteral("Сервис"));
        QCOMPARE(shownCompany, QStringLiteral("ИП Лес"));
        const int id = scalar(QStringLiteral("SELECT max(ID_DEAL) FROM LIST_DEAL")).toInt();
        QVERIFY(id > 0);
        const QList<testwin::Record> cards = testwin::recordsOf(QStringLiteral("Tfrm_DealCard"));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.value(0).fields.value("DealId").toInt(), id);
        // The global must be null again after the modal run, or later code would reach a dialog
        // that no longer exists.
        QVERIFY(!frm_AddNewDeal);
    }

    void designMode()
    {
        bool done = false;
        bool checked = false;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_AddNewDeal*>(w) != nullptr; },
                                [&checked](QWidget* w) {
                                    auto* d = static_cast<Tfrm_AddNewDeal*>(w);
                                    // In design mode the inputs are disabled, the button panel
                                    // gives way to the settings box, and the type list stays empty
                                    // because nothing is loaded. The result is gathered in one
                                    // flag and verified after the dialog has closed.
                                    checked = d->DesignMode && d->ui->PanelBottom->isHidden()
                                              && d->ui->GroupBoxConig->isVisible()
                                              && !d->ui->cxLookupComboBoxTypeDeal->isEnabled()
                                              && !d->ui->ButtonCompanySearch->isEnabled()
                                              && !d->ui->ButtonManagerPick->isEnabled()
                                              && !d->ui->cxDateEditStart->isEnabled() && !d->ui->cxMemoNote->isEnabled()
                                              && !d->ui->cxCurrencyEditSumma->isEnabled()
                                              && !d->ui->cxTrackBarChance->isEnabled()
                                              && d->ui->cxLookupComboBoxTypeDeal->count() == 0;
                                    testenv::grabTo(d, QStringLiteral("new_deal_design_mode.png"));
                                },
                                done);
        // Shows the dialog modally, so the callback above has to be waiting already. done tells
        // that it appeared, checked that its state was right.
        DataModule1->OpenFormInDesignMode(15, QByteArray(), true, QStringLiteral("False"));
        QVERIFY(done);
        QVERIFY(checked);
        QVERIFY(script.said.empty());
    }

    // --- the deal dates window ---

    void datesOnShow()
    {
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_STATUS_DEAL, DATE_START, DATE_FINISH, ID_CH) VALUES "
             "(1, 1, 1, '2026-03-10', '2026-03-20', 'False')");
        listMarch();
        QVERIFY(mw->ADOQuery_Deal->locate(QStringLiteral("ID_DEAL"), 1));
        auto w = dates(false);
        QCOMPARE(w->ui->cxDateEditStart->date(), QDate(2026, 3, 10));
        QCOMPARE(w->windowTitle(), QStringLiteral("Перенести сделку"));
        testenv::grabTo(w.get(), QStringLiteral("deal_dates.png"));
        // Tomorrow is counted from today, not from the deal's own start of 10 March.
        w->ui->ButtonTomorrow->click();
        QCOMPARE(w->ui->cxDateEditStart->date(), QDate::currentDate().addDays(1));
        // no list: today
        Tfrm_ChangeDealDates plain(nullptr);
        // Neither CallerDealQuery nor CallerView is set here, so there is no row to take a date
        // from.
        plain.show();
        QCOMPARE(plain.ui->cxDateEditStart->date(), QDate::currentDate());
    }

    // The focused deal alone: moved when the user may edit it (the finish stays), refused
    // with the rights message otherwise; an error is said and the window closes.
    void datesSingle()
    {
        // All three deals are ticked on purpose: with the box unchecked the ticks must not matter,
        // so deal 3 has to stay on 10 March when deal 1 moves.
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_STATUS_DEAL, DATE_START, DATE_FINISH, ID_CH) VALUES "
             "(1, 1, 1, '2026-03-10', '2026-03-20', 'True'), (2, 2, 1, '2026-03-10', '2026-03-20', 'True'),"
             "(3, 1, 1, '2026-03-10', '2026-03-20', 'True')");
        listMarch();
        QVERIFY(mw->ADOQuery_Deal->locate(QStringLiteral("ID_DEAL"), 1));
        auto w = dates(false);
        w->ui->cxDateEditStart->setDate(QDate(2026, 3, 15));
        w->ui->ButtonMove->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(stored(1, "DATE_START").toDate(), QDate(2026, 3, 15));
        QCOMPARE(stored(1, "DATE_FINISH").toDate(), QDate(2026, 3, 20));
        QCOMPARE(stored(3, "DATE_START").toDate(), QDate(2026, 3, 10));
        QVERIFY(script.said.empty());
        // another user's counterparty
        QVERIFY(mw->ADOQuery_Deal->locate(QStringLiteral("ID_DEAL"), 2));
        w = dates(false);
        w->ui->cxDateEditStart->setDate(QDate(2026, 3, 15));
        w->ui->ButtonMove->click();
        QVERIFY(!w->isVisible());
        // texts() without a kind covers messages of every kind, so the refusal must be the only
        // thing said since the test began.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.")});
        QCOMPARE(stored(2, "DATE_START").toDate(), QDate(2026, 3, 10));
        // an error: said, the window closes all the same
        script.said.clear();
        // A closed list leaves no current deal, which brings the error path. The message is the
        // fixed text followed directly by the reason.
        mw->ADOQuery_Deal->close();
        w = dates(false);
        w->ui->ButtonMove->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Ошибка выполнения, даты не изменены !Сделка не выбрана.")});
    }

    // All marked: the ticked deals the user may edit move; an uneditable one and an
    // unticked one stay.
    void datesAllMarked()
    {
        // Deals 1 and 4 are ticked and belong to the user's counterparties, so they move to 17
        // March. Deal 2 is ticked but belongs to user 11, and deal 3 is the user's own but not
        // ticked, so both keep 10 March.
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_STATUS_DEAL, DATE_START, DATE_FINISH, ID_CH) VALUES "
             "(1, 1, 1, '2026-03-10', '2026-03-20', 'True'), (2, 2, 1, '2026-03-10', '2026-03-20', 'True'),"
             "(3, 1, 1, '2026-03-10', '2026-03-20', 'False'), (4, 3, 1, '2026-03-11', '2026-03-20', 'True')");
        listMarch();
        // The current row is the unticked deal, which shows that the marks decide here and not the
        // focus.
        QVERIFY(mw->ADOQuery_Deal->locate(QStringLiteral("ID_DEAL"), 3));
        auto w = dates(true);
        w->ui->cxDateEditStart->setDate(QDate(2026, 3, 17));
        w->ui->ButtonMove->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(stored(1, "DATE_START").toDate(), QDate(2026, 3, 17));
        QCOMPARE(stored(4, "DATE_START").toDate(), QDate(2026, 3, 17));
        QCOMPARE(stored(2, "DATE_START").toDate(), QDate(2026, 3, 10));
        QCOMPARE(stored(3, "DATE_START").toDate(), QDate(2026, 3, 10));
        QCOMPARE(stored(1, "DATE_FINISH").toDate(), QDate(2026, 3, 20));
        // the list is read again and keeps its row
        QCOMPARE(mw->ADOQuery_Deal->fieldByName(QStringLiteral("ID_DEAL")).asInteger(), 3);
    }
};

QTEST_MAIN(TestNewDeal)
#include "tst_newdeal.moc"
