// The deals grid's commands on PostgreSQL: the state of the ticked deals, the hand-over
// to another user, the add block, the cell edits, the drawing of the cells and a
// period typed backwards.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "NewDealHooks.h"
#include "PickerHooks.h"
#include "Tfrm_ChangeDealDates.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "UserPickerDriver.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ChangeDealDates.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
const QString Password = QStringLiteral("Пароль-1");

class DealsWindow : public testmain::RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    void cxButtonShowDealFromPeriodClick() override { Tfrm_MainWindow::cxButtonShowDealFromPeriodClick(); }
    void ToolButtonAddNewDealClick() override { Tfrm_MainWindow::ToolButtonAddNewDealClick(); }
};

const QString Col = QStringLiteral("cxGridDBBandedTableViewDealColumn_");
} // namespace

class TestDealCommands : public QObject {
    Q_OBJECT
    TMessageScript script;
    DealsWindow* mw = nullptr;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    ado::Query* deals() const { return mw->ADOQuery_Deal; }
    grid::BandedTableView* view() const { return mw->cxGridDBBandedTableViewDeal; }
    QVariant stored(int deal, const char* field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM LIST_DEAL WHERE ID_DEAL = %2").arg(QLatin1String(field)).arg(deal));
    }
    void listMarch()
    {
        mw->DealListFilter = 0;
        mw->ui->cxDateEditDealStartDate->setDate(QDate(2026, 3, 1));
        mw->ui->cxDateEditDealFinishDate->setDate(QDate(2026, 3, 31));
        mw->cxButtonShowDealFromPeriodClick();
    }
    int recordOf(int deal) const
    {
        const int key = deals()->fieldIndex(QStringLiteral("ID_DEAL"));
        for (int r = 0; r < deals()->recordCount(); ++r)
            if (deals()->value(r, key).toInt() == deal)
                return r;
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("other"), Password);
        testmain::addGroupRights(db.database);
        // the deals may be changed only through the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_MODULE = 20");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Своя', 10), (2, 'Чужая', 11)");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, DATE_START, DATE_FINISH, CHANCE, "
             "ID_CH) VALUES "
             "(1, 1, 10, 1, '2026-03-10', '2026-03-20', 24, 'True'),"
             "(2, 2, 11, 1, '2026-03-10', '2026-03-20', 25, 'True'),"
             "(3, 1, 10, 1, '2026-03-10', '2026-03-20', 39, 'True'),"
             "(4, 1, 10, 2, '2026-03-10', '2026-03-20', 40, 'False')");
        mw = testmain::newWindows<DealsWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        deals_projects::InstallPickerWindows();
    }
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
    }

    // Three ticked open deals: one of another user's counterparty, one hidden by the
    // view's filter. Only the visible one the user may change gets the state, and its
    // finish is stamped.
    void changeStateOfTicked()
    {
        listMarch();
        view()->setRecordFilter([this](int record) {
            return deals()->value(record, deals()->fieldIndex(QStringLiteral("ID_DEAL"))).toInt() != 3;
        });
        testwin::pickInList(QStringLiteral("Tfrm_SelectDealState"), QStringLiteral("Оплачена"));
        mw->dxBarButtonDealChangeStateForSelected->trigger();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectDealState")).size(), 1);
        view()->setRecordFilter({});
        QCOMPARE(stored(1, "ID_STATUS_DEAL").toInt(), 2);
        QCOMPARE(stored(1, "DATE_FINISH").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(stored(2, "ID_STATUS_DEAL").toInt(), 1);
        QCOMPARE(stored(3, "ID_STATUS_DEAL").toInt(), 1);
        QCOMPARE(stored(3, "DATE_FINISH").toDate(), QDate(2026, 3, 20));
        // a cancelled choice changes nothing
        exec("UPDATE LIST_DEAL SET ID_STATUS_DEAL = 1, DATE_FINISH = '2026-03-20' WHERE ID_DEAL = 1");
        testwin::reset();
        testwin::watch(QStringLiteral("Tfrm_SelectDealState"));   // closed without a choice
        listMarch();
        mw->dxBarButtonDealChangeStateForSelectedClick();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectDealState")).size(), 1);
        QCOMPARE(stored(1, "ID_STATUS_DEAL").toInt(), 1);
    }

    // "Перенести" with the real deal dates window: the pending edit is stored first, the
    // window gets the list and its view with "Все отмеченные" ticked and enabled, and
    // moves the ticked deals the user may change.
    void changeDatesOfTicked()
    {
        deals_projects::InstallNewDealWindows();
        exec("UPDATE LIST_DEAL SET DATE_START = '2026-03-10', NOTE = NULL");
        listMarch();
        QVERIFY(deals()->locate(QStringLiteral("ID_DEAL"), 4));
        deals()->edit();
        deals()->fieldByName(QStringLiteral("NOTE")).setValue(QStringLiteral("перезвонить"));
        bool ticked = false, enabled = false, givenList = false, givenView = false, sawStored = false;
        QTimer::singleShot(0, this, [&] {
            Tfrm_ChangeDealDates* w = frm_ChangeDealDates;
            QVERIFY(w && w->isVisible());
            sawStored = stored(4, "NOTE").toString() == QStringLiteral("перезвонить");
            ticked = w->ui->CheckBoxAllMarked->isChecked();
            enabled = w->ui->CheckBoxAllMarked->isEnabled();
            givenList = w->CallerDealQuery == deals();
            givenView = w->CallerView == view();
            w->ui->cxDateEditStart->setDate(QDate(2026, 3, 17));
            w->ui->ButtonMove->click();
        });
        mw->ToolButtonChangeDealDates->trigger();
        QVERIFY(sawStored && ticked && enabled && givenList && givenView);
        QVERIFY(!frm_ChangeDealDates);
        QCOMPARE(stored(1, "DATE_START").toDate(), QDate(2026, 3, 17));
        QCOMPARE(stored(3, "DATE_START").toDate(), QDate(2026, 3, 17));
        QCOMPARE(stored(2, "DATE_START").toDate(), QDate(2026, 3, 10));   // another user's counterparty
        QCOMPARE(stored(4, "DATE_START").toDate(), QDate(2026, 3, 10));   // not ticked
        QVERIFY(mw->dxBarPopupMenuDeal->actions().contains(mw->ToolButtonChangeDealDates));
        exec("UPDATE LIST_DEAL SET DATE_START = '2026-03-10', NOTE = NULL");
    }

    // The hand-over: refused on an empty list and on a focused deal the user may not
    // change (even with ticked ones he may); otherwise the picker in mode 20 gets the
    // ticked deals he may change, the pending edit is offered for saving, and the list
    // comes back on the same deal.
    void handOver()
    {
        // the real picker hands the ticked deals to the user chosen
        testwin::answerUserPicker(scalar("SELECT MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = 11").toString(), true);

        // empty list
        mw->DealListFilter = 0;
        mw->ui->cxDateEditDealStartDate->setDate(QDate(2030, 1, 1));
        mw->ui->cxDateEditDealFinishDate->setDate(QDate(2030, 1, 1));
        mw->cxButtonShowDealFromPeriodClick();
        mw->ChangeDealManager(true);
        QCOMPARE(script.texts().value(0), QStringLiteral("Список сделок пуст, добавьте сначала новую сделку"));
        // the focused deal is another user's
        script.said.clear();
        listMarch();
        QVERIFY(deals()->locate(QStringLiteral("ID_DEAL"), 2));
        mw->dxBarButtonDealChangeManagerForSelected->trigger();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("У Вас нету прав на редактирование данной сделки!")});
        QVERIFY(testwin::records().isEmpty());

        // the focused deal is the user's own, with an unsaved note
        script.said.clear();
        QVERIFY(deals()->locate(QStringLiteral("ID_DEAL"), 3));
        deals()->edit();
        deals()->fieldByName(QStringLiteral("NOTE")).setValue(QStringLiteral("позвонить"));
        QVERIFY(mw->ui->ToolButtonSaveDeal->isEnabled());
        script.answers = {true};
        mw->dxBarButtonDealChangeManagerForSelected->trigger();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Сохранить изменения в сделке?")});
        QCOMPARE(stored(3, "NOTE").toString(), QStringLiteral("позвонить"));
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact")).value(0);
        QCOMPARE(r.fields.value(QStringLiteral("Mode")).toInt(), 20);
        QCOMPARE(r.fields.value(QStringLiteral("DealId")).toInt(), 3);
        QCOMPARE(r.fields.value(QStringLiteral("CompanyName")).toString(), QStringLiteral("Своя"));
        QCOMPARE(r.fields.value(QStringLiteral("ApplyToChecked")).toInt(), 1);
        QVariantList given = r.fields.value(QStringLiteral("CheckedDealIds")).toList();
        std::sort(given.begin(), given.end(), [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); });
        QCOMPARE(given, (QVariantList{1, 3}));
        QCOMPARE(stored(1, "ID_MANAGER").toInt(), 11);
        QCOMPARE(stored(2, "ID_MANAGER").toInt(), 11);
        QCOMPARE(deals()->fieldByName(QStringLiteral("ID_DEAL")).asInteger(), 3);
        QCOMPARE(deals()->fieldByName(QStringLiteral("MANAGER_NAME")).asString(),
                 scalar("SELECT MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = 11").toString());
        exec("UPDATE LIST_DEAL SET ID_MANAGER = 10 WHERE ID_DEAL IN (1, 3)");
    }

    // Under the add block of the deals no caller opens anything.
    void blockedAddIsSilent()
    {
        listMarch();
        DataModule1->ModuleRights[20].BlockAddButton = true;
        mw->AddDealWithType(deals(), 1);
        mw->ToolButtonAddNewDealClick();
        mw->ui->ToolButtonAddNewDeal->trigger();
        mw->GridKeyDown(mw->PageOf(TPageId::Deals), Qt::Key_Insert);
        DataModule1->ModuleRights[20].BlockAddButton = false;
        QVERIFY(testwin::records().isEmpty());
        QVERIFY(script.said.empty());
        // without the block the type is asked first; a refused choice ends the path
        testwin::watch(QStringLiteral("Tfrm_SetDealType"));   // closed without a choice
        testwin::watch(QStringLiteral("Tfrm_AddNewDeal"));
        mw->GridKeyDown(mw->PageOf(TPageId::Deals), Qt::Key_Insert);
        QCOMPARE(testwin::records().size(), 1);
        QCOMPARE(testwin::records().value(0).className, QStringLiteral("Tfrm_SetDealType"));
    }

    // A tick is stored at once; a state picked in the cell asks, and "no" leaves the
    // deal as stored.
    void cellEdits()
    {
        listMarch();
        QVERIFY(deals()->locate(QStringLiteral("ID_DEAL"), 4));
        grid::Column* tick = view()->columnByName(Col + QStringLiteral("ID_CH"));
        grid::Column* state = view()->columnByName(Col + QStringLiteral("ID_STATUS_DEAL"));
        deals()->edit();
        deals()->fieldByName(QStringLiteral("ID_CH")).setValue(QStringLiteral("True"));
        bool post = true;
        mw->cxGridDBBandedTableViewDealEditValueChanged(tick, post);
        QVERIFY(!post);
        QCOMPARE(stored(4, "ID_CH").toString(), QStringLiteral("True"));
        for (bool yes : {false, true}) {
            deals()->edit();
            deals()->fieldByName(QStringLiteral("ID_STATUS_DEAL")).setValue(3);
            script.answers = {yes};
            mw->cxGridDBBandedTableViewDealEditValueChanged(state, post);
            QCOMPARE(stored(4, "ID_STATUS_DEAL").toInt(), yes ? 3 : 2);
            QCOMPARE(deals()->state(), ado::DataSetState::Browse);
        }
        exec("UPDATE LIST_DEAL SET ID_STATUS_DEAL = 2, ID_CH = 'False' WHERE ID_DEAL = 4");
    }

    void drawing_data()
    {
        QTest::addColumn<int>("chance");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("24") << 24 << QColor(166, 202, 240);
        QTest::newRow("25") << 25 << QColor(0, 107, 0);
        QTest::newRow("39") << 39 << QColor(0, 107, 0);
        QTest::newRow("40") << 40 << QColor(81, 114, 174);
        QTest::newRow("64") << 64 << QColor(81, 114, 174);
        QTest::newRow("65") << 65 << QColor(255, 153, 51);
        QTest::newRow("79") << 79 << QColor(255, 153, 51);
        QTest::newRow("80") << 80 << QColor(208, 32, 36);
    }
    void drawing()
    {
        QFETCH(int, chance);
        QFETCH(QColor, colour);
        exec(QStringLiteral("UPDATE LIST_DEAL SET CHANCE = %1, MARKER_ON = NULL WHERE ID_DEAL = 1").arg(chance));
        listMarch();
        grid::TableView::CellDraw cell;
        cell.record = recordOf(1);
        cell.column = view()->columnByName(Col + QStringLiteral("CHANCE"));
        mw->cxGridDBBandedTableViewDealCustomDrawCell(view(), cell);
        QCOMPARE(cell.background, colour);
        QCOMPARE(cell.text, QColor(Qt::white));
    }

    // A marked row shows the marker's colour, the chance column included (focused: the
    // band colour); the state column has its own colours over it.
    void drawingMarkedRowAndStates()
    {
        exec("UPDATE MANAGERS SET COLOR_SCHLURER_MARKER = 255 WHERE ID_MANAGER = 11");   // red, as 0xBBGGRR
        exec("UPDATE LIST_DEAL SET MARKER_ON = 1, ID_MANAGER_MARKER = 11, CHANCE = 50 WHERE ID_DEAL = 1");
        exec("UPDATE LIST_DEAL SET ID_STATUS_DEAL = 3 WHERE ID_DEAL = 3");
        listMarch();
        auto draw = [this](int deal, const char* column, bool focused) {
            grid::TableView::CellDraw cell;
            cell.record = recordOf(deal);
            cell.focused = focused;
            cell.column = view()->columnByName(Col + QLatin1String(column));
            mw->cxGridDBBandedTableViewDealCustomDrawCell(view(), cell);
            return cell.background;
        };
        QCOMPARE(draw(1, "CHANCE", false), QColor(255, 0, 0));
        QCOMPARE(draw(1, "CHANCE", true), QColor(81, 114, 174));
        QCOMPARE(draw(1, "COMPANY_NAME", false), QColor(255, 0, 0));
        QCOMPARE(draw(1, "COMPANY_NAME", true), QColor());
        QCOMPARE(draw(1, "ID_STATUS_DEAL", false), QColor(55, 155, 255));
        QCOMPARE(draw(4, "ID_STATUS_DEAL", false), QColor(0, 107, 0));
        QCOMPARE(draw(3, "ID_STATUS_DEAL", false), QColor(179, 33, 16));
        QCOMPARE(draw(3, "ID_STATUS_DEAL", true), QColor());
        exec("UPDATE LIST_DEAL SET MARKER_ON = NULL, ID_STATUS_DEAL = 1 WHERE ID_DEAL IN (1, 3)");
    }

    // A start after the finish is said, the start becomes the finish, that day is listed.
    void startAfterFinish()
    {
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, DATE_START, DATE_FINISH) "
             "VALUES (9, 1, 10, 1, '2026-04-05 10:00', '2026-04-05 11:00')");
        mw->ui->cxDateEditDealStartDate->setDate(QDate(2026, 4, 9));
        mw->ui->cxDateEditDealFinishDate->setDate(QDate(2026, 4, 5));
        mw->cxButtonShowDealFromPeriodClick();
        QCOMPARE(script.said.size(), size_t(1));
        QCOMPARE(mw->ui->cxDateEditDealStartDate->date(), QDate(2026, 4, 5));
        QCOMPARE(deals()->recordCount(), 1);
        QCOMPARE(deals()->fieldByName(QStringLiteral("ID_DEAL")).asInteger(), 9);
        exec("DELETE FROM LIST_DEAL WHERE ID_DEAL = 9");
    }

    // the page as it looks with a marked deal and the three states
    void looks()
    {
        // every deal has a type (the new-deal path asks for one); the footer counts them
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1, 'Поставка'), (2, 'Услуги')");
        exec("UPDATE LIST_DEAL SET ID_TYPE_DEAL = 1 + ID_DEAL % 2, NOTE = NULL");
        exec("UPDATE MANAGERS SET COLOR_SCHLURER_MARKER = 65280 WHERE ID_MANAGER = 10");
        exec("UPDATE LIST_DEAL SET MARKER_ON = 1, ID_MANAGER_MARKER = 10, SUMMA = 1250000.5 WHERE ID_DEAL = 4");
        exec("UPDATE LIST_DEAL SET ID_STATUS_DEAL = 3, CHANCE = 90, SUMMA = 300 WHERE ID_DEAL = 3");
        mw->ui->suiPageControl1->setCurrentIndex(2);
        listMarch();
        QCOMPARE(mw->cxGridDBBandedTableViewDeal->footerText(
                     mw->cxGridDBBandedTableViewDeal->columnByName(Col + QStringLiteral("ID_TYPE_DEAL"))),
                 QStringLiteral("Всего: 4"));
        // the amounts as ",0.00", the footer's sum too
        grid::Column* sum = mw->cxGridDBBandedTableViewDeal->columnByName(Col + QStringLiteral("SUMMA"));
        QCOMPARE(mw->cxGridDBBandedTableViewDeal->footerText(sum), QStringLiteral("1,250,300.50"));
        QVERIFY(deals()->locate(QStringLiteral("ID_DEAL"), 4));
        QCOMPARE(mw->cxGridDBBandedTableViewDeal->displayText(deals()->recNo(), sum), QStringLiteral("1,250,000.50"));
        mw->show();
        QTest::qWait(100);   // the columns fitted to the shown page
        testenv::grabTo(mw, QStringLiteral("deals_page.png"));
        mw->dxBarPopupMenuDeal->popup(QPoint(0, 0));
        testenv::grabTo(mw->dxBarPopupMenuDeal, QStringLiteral("deals_menu.png"));
        mw->dxBarPopupMenuDeal->close();
    }
};

QTEST_MAIN(TestDealCommands)
#include "tst_dealcommands.moc"
