// The deal type and deal status lists, the deal picker and the small choosers of new
// deals, new projects and closed project steps, on the real main window logged in
// against a real PostgreSQL as the program's restricted login, offscreen.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewDealHooks.h"
#include "NewProjectHooks.h"
#include "PickerHooks.h"
#include "StatusListHooks.h"
#include "TDataModule1.h"
#include "TFinalStatusListWindow.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_AddNewProject.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SeTipProcess.h"
#include "Tfrm_SelectDealState.h"
#include "Tfrm_SelectDealType.h"
#include "Tfrm_SetDeal.h"
#include "Tfrm_SetDealType.h"
#include "Tfrm_SetProjectStepFinalState.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddNewProject.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_SeTipProcess.h"
#include "ui_Tfrm_SetDeal.h"
#include "ui_Tfrm_SetDealType.h"
#include "ui_Tfrm_SetProjectStepFinalState.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {
// The same value is given to addUser and to logInStill, so the stored account and the login always
// agree.
const QString Password = QStringLiteral("Пароль-1");
}

// The slots run in the order they stand and share one database, one logged-in main window and one
// message script. Tests that change the seeded deals or deal types put them back at their end;
// tests on the other lists empty their table first and fill in what they need, so they don't
// depend on what ran before.
class TestDealPickers : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;

    // Setup and checks go through the database owner, not the program's restricted login, so they
    // work whatever rights that login has. One call may carry several statements separated by
    // semicolons.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    // Keeps the order of the box; a box without items gives an empty list, which compares equal to
    // QStringList{}.
    static QStringList comboTexts(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests open and close windows all the time; without this Qt could ask the application
        // to quit when the last visible one closes.
        qApp->setQuitOnLastWindowClosed(false);
        // The data module comes before the main window and the login, and is deleted after the
        // window in cleanupTestCase().
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        // exec() and scalar() take the database name from db, so nothing can be seeded before this
        // assignment.
        db = testdb::freshDatabase();
        // Id 10 is the manager of the companies and deals inserted below.
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // Company 2 gets no deals; dealPicker() uses it for the empty list.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Своя', 10), (2, 'Пустая', 10)");
        // Rows inserted with explicit ids don't move the sequence. Setting it to 10 makes the next
        // generated id 11, so the type added in dealTypeList() can't collide with 1 or 2.
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1, 'Поставка'), (2, 'Услуга');"
             "SELECT setval(pg_get_serial_sequence('dbo.LIST_TYPE_DEAL', 'id_type_deal'), 10)");
        // Deals 1 and 2 are live and deal 3 is in the bin (TRASH 1), so the picker shows two. Of
        // the live ones only deal 1 has ID_CH set, so a status change for ticked deals must reach
        // deal 1 and leave deal 2 alone.
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_TYPE_DEAL, ID_STATUS_DEAL, DATE_START, "
             "DATE_FINISH, CHANCE, ID_CH, TRASH) VALUES "
             "(1, 1, 10, 1, 1, '2026-03-10', '2026-03-20', 24, 'True', 0),"
             "(2, 1, 10, 2, 1, '2026-03-10', '2026-03-20', 65, 'False', 0),"
             "(3, 1, 10, 1, 1, '2026-03-10', '2026-03-20', 80, 'True', 1)");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        deals_projects::InstallNewDealWindows();
        deals_projects::InstallNewProjectWindows();
        deals_projects::InstallStatusListWindows();
        deals_projects::InstallPickerWindows();
    }
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        // The script is a member of this object, so it is uninstalled before the object goes away.
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Runs before each data row too, not just each test function. A new script keeps messages
        // of an earlier test out of script.texts().
        testcore::beginScriptedTest(script);
        // dealStateRightsAndEmpty() switches this right off, and a failed check there returns at
        // once; setting it here keeps that from spreading to the next tests.
        DataModule1->GeneralRights.UseSpr = true;
        // Window records start again from none, so the second row of templateChooser() can also
        // expect exactly one.
        testwin::reset();
    }

    // --- the deal picker ---

    void chanceText_data()
    {
        // A QVariant rather than an int, so that the last row can pass a deal without a chance.
        QTest::addColumn<QVariant>("chance");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        // The rows stand on both sides of each limit: 24/25, 39/40, 64/65 and 79/80. A limit moved
        // by one makes a row fail.
        QTest::newRow("24") << QVariant(24) << "24% Низкая" << QColor(166, 202, 240);
        QTest::newRow("25") << QVariant(25) << "25% Ниже средней" << QColor(0, 107, 0);
        QTest::newRow("39") << QVariant(39) << "39% Ниже средней" << QColor(0, 107, 0);
        QTest::newRow("40") << QVariant(40) << "40% Средняя" << QColor(81, 114, 174);
        QTest::newRow("64") << QVariant(64) << "64% Средняя" << QColor(81, 114, 174);
        QTest::newRow("65") << QVariant(65) << "65% Выше средней" << QColor(255, 153, 51);
        QTest::newRow("79") << QVariant(79) << "79% Выше средней" << QColor(255, 153, 51);
        QTest::newRow("80") << QVariant(80) << "80% Высокая" << QColor(208, 32, 36);
        // An empty chance is shown as 0% and falls in the lowest band, with the same colour as 24.
        QTest::newRow("empty") << QVariant() << "0% Низкая" << QColor(166, 202, 240);
    }
    void chanceText()
    {
        QFETCH(QVariant, chance);
        QFETCH(QString, text);
        QFETCH(QColor, background);
        // Called without a window; dealPicker() checks that the grid shows the same text and
        // colour for the 65% deal.
        const Tfrm_SetDeal::ChanceShown shown = Tfrm_SetDeal::ChanceText(chance);
        QCOMPARE(shown.Text, text);
        QCOMPARE(shown.Background, background);
    }

    // the counterparty's deals not in the bin; the chosen deal re-aims the caller
    void dealPicker()
    {
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql(QStringLiteral("SELECT * FROM LIST_DEAL WHERE ID_DEAL = :ID_DEAL"));
        // No deal has id 0, so the query starts empty and a row found later can only come from the
        // picker setting the parameter anew.
        caller.paramByName(QStringLiteral("ID_DEAL")).setValue(0);
        caller.open();
        // Both caller kinds must end in the same way: the caller's query reopened on the chosen
        // deal.
        for (int kind : {1, 2}) {
            Tfrm_SetDeal p;
            p.CompanyId = 1;
            p.CallerKind = kind;
            p.CallerDealQuery = &caller;
            p.show();
            QCOMPARE(p.windowTitle(), QStringLiteral("Список сделок контрагента"));
            // Company 1 has three deals, but deal 3 is in the bin.
            QCOMPARE(p.ADOQueryDeal->recordCount(), 2);
            grid::TableView* v = p.cxGrid1DBTableView1;
            QVERIFY(p.ADOQueryDeal->locate(QStringLiteral("ID_DEAL"), 2));
            // The grid addresses its rows by this record number, both for the text and for the
            // drawing below.
            const int record = p.ADOQueryDeal->recNo();
            QCOMPARE(v->displayText(record, v->columnByFieldName(QStringLiteral("CHANCE"))), QStringLiteral("65% Выше средней"));
            grid::TableView::CellDraw cell;
            cell.record = record;
            cell.column = v->columnByFieldName(QStringLiteral("CHANCE"));
            // The draw handler is called directly, so its colours can be read from the cell
            // without painting anything.
            v->OnCustomDrawCell(v, cell);
            QCOMPARE(cell.background, QColor(255, 153, 51));
            QCOMPARE(cell.text, QColor(Qt::white));
            // One picture is enough; the second pass would only overwrite it.
            if (kind == 1)
                testenv::grabTo(&p, QStringLiteral("Tfrm_SetDeal.png"));
            // Return picks the current record, which locate() put on deal 2; the picker then hides
            // itself.
            QTest::keyClick(v->tableWidget(), Qt::Key_Return);
            QVERIFY(!p.isVisible());
            QCOMPARE(caller.fieldByName(QStringLiteral("ID_DEAL")).asInteger(), 2);
            // Back to the empty start, so the second pass can't succeed on the row left by the
            // first.
            caller.close();
            caller.paramByName(QStringLiteral("ID_DEAL")).setValue(0);
            caller.open();
        }
        // no deals: the caller's query finds none
        caller.close();
        // Opened on deal 1, which exists. The query is therefore not empty beforehand, and the
        // last check shows that the picker really changed it.
        caller.paramByName(QStringLiteral("ID_DEAL")).setValue(1);
        caller.open();
        Tfrm_SetDeal empty;
        empty.CompanyId = 2;
        empty.CallerKind = 1;
        empty.CallerDealQuery = &caller;
        empty.show();
        empty.ui->cxButton1->click();
        QVERIFY(caller.isEmpty());
    }

    // --- the deal type chooser ---

    // reached from the main window's new deal: the first type preset, the chosen one
    // handed to the new deal dialog
    void dealTypeChooser()
    {
        // The handler acts on the dialog once it opens, so it has to be set before
        // AddDealWithType(). A failed check inside it leaves only the handler, not the test
        // function.
        testwin::watch(QStringLiteral("Tfrm_SetDealType"), [](QDialog* d) {
            auto* w = qobject_cast<Tfrm_SetDealType*>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Укажите тип создаваемой сделки"));
            QCOMPARE(w->ui->cxLookupComboBox1->currentText(), QStringLiteral("Поставка"));
            testenv::grabTo(w, QStringLiteral("Tfrm_SetDealType.png"));
            // Index 1 is the second type, id 2, which must arrive below as DealTypeId; the preset
            // first type would give 1.
            w->ui->cxLookupComboBox1->setCurrentIndex(1);
            w->ui->ToolButton1->click();
        });
        testwin::watch(QStringLiteral("Tfrm_AddNewDeal"));
        mw->AddDealWithType(nullptr, 1);
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SetDealType")).size(), 1);
        // value(0) gives a default record when no dialog opened, so that case fails as 0 against 2
        // instead of reading past the end.
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_AddNewDeal")).value(0).fields.value("DealTypeId").toInt(), 2);
        // an empty list: result 2 and no new deal dialog
        exec("CREATE TABLE IF NOT EXISTS keep_types AS SELECT * FROM LIST_TYPE_DEAL; DELETE FROM LIST_TYPE_DEAL");
        // The shared query may still hold the types just deleted; closed, it has to be read again.
        DataModule1->ADOQuery_LIST_TYPE_DEAL->close();
        // Also drops the handler set above, which expects a filled list.
        testwin::reset();
        Tfrm_SetDealType none;
        none.show();
        QCOMPARE(none.ui->cxLookupComboBox1->currentIndex(), -1);
        none.ui->ToolButton1->click();
        // 2 is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so a caller can tell an
        // empty list from a cancelled choice.
        QCOMPARE(none.result(), 2);
        exec("INSERT INTO LIST_TYPE_DEAL SELECT * FROM keep_types; DROP TABLE keep_types");
        // Closed again so that later users read the restored types, not the empty result.
        DataModule1->ADOQuery_LIST_TYPE_DEAL->close();
    }

    // --- the deal type list ---

    void dealTypeList()
    {
        // from the menu: not in pick mode
        testwin::watch(QStringLiteral("Tfrm_SelectDealType"), [this](QDialog* d) {
            auto* w = qobject_cast<Tfrm_SelectDealType*>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Типы сделок"));
            QCOMPARE(w->ChoiceButton->text(), QStringLiteral("Закрыть"));
            QVERIFY(!w->cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ID_TYPE_DEAL"))->visible());
            // a new type stands as "..." with "Сохранить" on; a name typed and the window
            // closed keeps it, and the shared list sees it
            DataModule1->ADOQuery_LIST_TYPE_DEAL->open();
            w->dxBarButton1->click();
            QCOMPARE(w->ADOQuery_SELECT->fieldByName(QStringLiteral("TYPE_DEAL")).asString(), QStringLiteral("..."));
            QVERIFY(w->BarButton_save->isEnabled());
            // Qt places the open editor of a table cell as a child of the viewport; finding one
            // shows that the new row went straight into editing.
            auto* editor = w->cxGrid1DBTableView1->tableWidget()->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            // The text is only put in the editor, not confirmed. Closing the window has to commit
            // the cell and save the row.
            editor->setText(QStringLiteral("Аренда"));
            testenv::grabTo(w, QStringLiteral("Tfrm_SelectDealType.png"));
            w->ChoiceButton->click();
            QVERIFY(!w->isVisible());
            QCOMPARE(w->result(), 0);
        });
        mw->dxBarButtonDealDirectoriesTypeClick();
        // Saving on close asks nothing and reports nothing.
        QCOMPARE(script.texts(), QStringList{});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TYPE_DEAL WHERE TYPE_DEAL = 'Аренда'").toInt(), 1);
        ado::Query* shared = DataModule1->ADOQuery_LIST_TYPE_DEAL;
        // The shared query was opened in the handler before the type was added and isn't reopened
        // here, so finding the new row shows that the window refreshed it.
        QVERIFY(shared->active());
        QVERIFY(shared->locate(QStringLiteral("TYPE_DEAL"), QStringLiteral("Аренда")));

        // pick mode: the button reads "Выбрать" and hands the type back
        Tfrm_SelectDealType pick(true, nullptr);
        pick.show();
        QCOMPARE(pick.ChoiceButton->text(), QStringLiteral("Выбрать"));
        QVERIFY(pick.ADOQuery_SELECT->locate(QStringLiteral("ID_TYPE_DEAL"), 2));
        QTest::keyClick(pick.cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
        QCOMPARE(pick.result(), int(QDialog::Accepted));
        QCOMPARE(pick.SelectedTypeId, 2);
        // Leaves the list with the two seeded types.
        exec("DELETE FROM LIST_TYPE_DEAL WHERE TYPE_DEAL = 'Аренда'");
    }

    // --- the deal status list ---

    // "Сменить статус": the chosen status reaches the ticked deals of the deals page
    void dealStateReachesDealsPage()
    {
        mw->DealListFilter = 0;
        // The period covers all of March 2026; the seeded deals run from the 10th to the 20th.
        mw->ui->cxDateEditDealStartDate->setDate(QDate(2026, 3, 1));
        mw->ui->cxDateEditDealFinishDate->setDate(QDate(2026, 3, 31));
        mw->cxButtonShowDealFromPeriodClick();
        testwin::watch(QStringLiteral("Tfrm_SelectDealState"), [](QDialog* d) {
            auto* w = qobject_cast<Tfrm_SelectDealState*>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Статусы сделок"));
            QCOMPARE(w->ChoiceButton->text(), QStringLiteral("Выбрать"));
            QVERIFY(!w->findChild<QWidget*>(QStringLiteral("dxBarDockControl1")));
            // Status 3 isn't inserted by these tests; it comes with the fresh database. It differs
            // from the seeded status 1, so the change can be seen.
            QVERIFY(w->ADOQuery_SELECT->locate(QStringLiteral("ID_STATUS_DEAL"), 3));
            testenv::grabTo(w, QStringLiteral("Tfrm_SelectDealState.png"));
            // Item views take mouse events on their viewport, so the click needs a point there:
            // record number to grid row, row to model index, index to the centre of its visible
            // rectangle.
            QTest::mouseDClick(w->cxGrid1DBTableView1->tableWidget()->viewport(), Qt::LeftButton, {},
                               w->cxGrid1DBTableView1->tableWidget()->visualRect(
                                   w->cxGrid1DBTableView1->viewModel()->index(
                                       w->cxGrid1DBTableView1->rowOfRecord(w->ADOQuery_SELECT->recNo()), 1)).center());
        });
        mw->dxBarButtonDealChangeStateForSelected->trigger();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectDealState")).size(), 1);
        QCOMPARE(scalar("SELECT ID_STATUS_DEAL FROM LIST_DEAL WHERE ID_DEAL = 1").toInt(), 3);
        // Deal 2 isn't ticked and keeps its status.
        QCOMPARE(scalar("SELECT ID_STATUS_DEAL FROM LIST_DEAL WHERE ID_DEAL = 2").toInt(), 1);
        exec("UPDATE LIST_DEAL SET ID_STATUS_DEAL = 1");
    }

    // in-place edits only with the reference-list right; an empty list returns 2
    void dealStateRightsAndEmpty()
    {
        // Set before the window is built and shown; each value of the right gets a window of its
        // own.
        DataModule1->GeneralRights.UseSpr = false;
        {
            Tfrm_SelectDealState w;
            w.show();
            QVERIFY(!w.cxGrid1DBTableView1->editing());
            w.close();
        }
        DataModule1->GeneralRights.UseSpr = true;
        {
            Tfrm_SelectDealState w;
            w.show();
            QVERIFY(w.cxGrid1DBTableView1->editing());
            w.close();
        }
        Tfrm_SelectDealState empty;
        // No id is below 0, so the replaced statement gives an empty list without touching the
        // table.
        empty.ADOQuery_SELECT->setSql(QStringLiteral("select * from LIST_STATUS_DEAL where ID_STATUS_DEAL < 0"));
        empty.show();
        empty.ChoiceButton->click();
        QCOMPARE(empty.result(), 2);
        QCOMPARE(empty.SelectedStatusId, 0);
    }

    // two statuses may be final, without a word
    void twoFinalStatuses()
    {
        // One status is final and the other isn't; ticking the second makes two.
        exec("DELETE FROM LIST_SPR_PRIZNAK_PROJECT; INSERT INTO LIST_SPR_PRIZNAK_PROJECT (PRIZNAK_PROJECT, FINAL) "
             "VALUES ('Сдан', 'True'), ('Отменён', 'False')");
        TModalWindow w(QStringLiteral("Tfrm_SelectPriznalProject"), true);
        auto* list = qobject_cast<TFinalStatusListWindow*>(w.Window());
        list->show();
        QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("PRIZNAK_PROJECT"), QStringLiteral("Отменён")));
        // A yes is ready should the window ask a question; the check below covers only messages of
        // the Info kind.
        script.answers = {true};
        grid::TableView* v = list->cxGrid1DBTableView1;
        const QModelIndex cell = v->viewModel()->index(v->rowOfRecord(list->ADOQuery_SELECT->recNo()),
                                                       v->columnByFieldName(QStringLiteral("FINAL"))->index());
        // Sets the check state through the model, as Qt's own delegate does for a click on a check
        // box.
        QVERIFY(v->viewModel()->setData(cell, Qt::Checked, Qt::CheckStateRole));
        // Counted in the database before the window is closed, so the tick must have been saved at
        // once.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_PRIZNAK_PROJECT WHERE FINAL = 'True'").toInt(), 2);
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{});
        list->close();
        QVERIFY(!list->isVisible());
    }

    // --- the template chooser ---

    void templateChooser_data()
    {
        QTest::addColumn<QStringList>("templates");
        QTest::addColumn<int>("chosen");
        // The number is a zero-based combo box index, so 1 is the second template; -1 in the next
        // row means no current item.
        QTest::newRow("second of three") << QStringList{"Внедрение", "Поставка", "Сервис"} << 1;
        QTest::newRow("no templates") << QStringList{} << -1;
    }
    void templateChooser()
    {
        QFETCH(QStringList, templates);
        QFETCH(int, chosen);
        // Removes the templates of the previous data row.
        exec("DELETE FROM LIST_SPR_PROJECT");
        // The ids rise in the alphabetical order of the names, so sorting by id or by name gives
        // the same list.
        for (int i = 0; i < templates.size(); ++i)
            exec(QStringLiteral("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (%1, '%2')")
                     .arg(i + 1).arg(templates[i]));
        testwin::watch(QStringLiteral("Tfrm_SeTipProcess"), [&](QDialog* d) {
            auto* w = qobject_cast<Tfrm_SeTipProcess*>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QString());
            QCOMPARE(comboTexts(w->ui->ComboBox_tip_progect), templates);
            // The first template is preset, so choosing index 1 is a real change that must travel
            // back to the project dialog.
            QCOMPARE(w->ui->ComboBox_tip_progect->currentIndex(), templates.isEmpty() ? -1 : 0);
            if (!templates.isEmpty()) {
                w->ui->ComboBox_tip_progect->setCurrentIndex(chosen);
                testenv::grabTo(w, QStringLiteral("Tfrm_SeTipProcess.png"));
            }
            w->ui->ToolButton1->click();
        });
        auto dlg = std::make_unique<Tfrm_AddNewProject>(nullptr);
        dlg->CompanyId = 1;
        dlg->show();
        // The chooser may open only after show() has returned; this keeps processing events until
        // its record appears or the time runs out.
        QTRY_COMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SeTipProcess")).size(), 1);
        QCOMPARE(dlg->ui->ComboBox_tip_progect->currentIndex(), chosen);
        // With no template chosen is -1, which at() can't take.
        if (chosen >= 0)
            QCOMPARE(dlg->ui->ComboBox_tip_progect->currentText(), templates.at(chosen));
        dlg.reset();
    }

    // --- the final step status ---

    void stepFinalState()
    {
        // Only status 2 is final, so there is nothing for the user to choose.
        exec("DELETE FROM LIST_PRIZNAK_STEP_PROGECT; INSERT INTO LIST_PRIZNAK_STEP_PROGECT "
             "(ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT, FINAL) VALUES (1, 'Начат', 'False'), (2, 'Готов', 'True')");
        // one final status: taken, no window
        QCOMPARE(mw->ChooseStepFinalState(), 2);
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SetProjectStepFinalState")).size(), 0);
        {
            // The dialog's own method takes the single final status too, without help from the
            // main window.
            Tfrm_SetProjectStepFinalState w;
            QCOMPARE(w.ChooseStepFinalState(), 2);
        }
        // two: the user picks; "Продолжить" with nothing chosen is refused
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT, FINAL) "
             "VALUES (3, 'Отменён', 'True')");
        testwin::watch(QStringLiteral("Tfrm_SetProjectStepFinalState"), [this](QDialog* d) {
            auto* w = qobject_cast<Tfrm_SetProjectStepFinalState*>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Выберите завершающий статус"));
            // Only final statuses are offered; 'Начат' is left out.
            QCOMPARE(comboTexts(w->ui->cxLookupComboBox1), (QStringList{"Готов", "Отменён"}));
            // Nothing is preset, so this first press has no status to return: the window stays
            // open and shows the one message.
            w->ui->ToolButton1->click();
            QVERIFY(w->isVisible());
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{Tfrm_SetProjectStepFinalState::NothingChosenText});
            // Index 1 is 'Отменён', id 3, the value ChooseStepFinalState() must return below.
            w->ui->cxLookupComboBox1->setCurrentIndex(1);
            testenv::grabTo(w, QStringLiteral("Tfrm_SetProjectStepFinalState.png"));
            w->ui->ToolButton1->click();
        });
        QCOMPARE(mw->ChooseStepFinalState(), 3);
        // closed with its close box: no status
        testwin::watch(QStringLiteral("Tfrm_SetProjectStepFinalState"), [](QDialog* d) { d->reject(); });
        // 0 stands for no choice; the statuses inserted here start at 1.
        QCOMPARE(mw->ChooseStepFinalState(), 0);
    }
};

// Makes the main function with the application object the windows need. The moc file is included
// after it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestDealPickers)
#include "tst_dealpickers.moc"
