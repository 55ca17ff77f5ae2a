// The counterparty page logged in against a real PostgreSQL, offscreen: the keyword
// search over its 28 fields (each finding its fixture row only, typed text taken
// literally, the key compared as text, trashed and unreadable rows never listed, the
// restricted hits, the strip ended by an empty editor), editing in the list (the tick
// stored, a change stamped once after its post, a refused post), the favourites (the
// star, the bulk commands), the forgotten rows, the scope of a user without one, the
// counterparty variant of ticking the list, the grid's menu, the group rows' count, and a
// grab of the page.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "PeriodDates.h"
#include "BarStaticItem.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "AdminWindows.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ListCuratorsCompany.h"
#include "Tfrm_MainWindow.h"
#include "ReferenceListDriver.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// Drives one logged-in main window through its own handlers and checks the outcome twice, in the
// list the window holds and in the database as a separate connection reads it. initTestCase()
// builds the fixture rows, logs user 10 in and shows the window; the tests then share that window
// and that database. Before each test, and before each data row of one, init() starts the message
// script afresh and reloads the unfiltered list. Changes made by a test outlive it, so tests that
// alter kinds, rights or filters put them back, and tests that count history or favourites empty
// those tables first.
const QString Password = QStringLiteral("Пароль-1");

// The ids come back sorted, so an expected list is written in ascending order, as {101, 200}, and
// has to match in full: one extra row fails the comparison just as a missing one does.
QList<int> idsOf(ado::DataSet* list) { return testmain::companyIdsOf(list); }
} // namespace

// Qt Test runs the private slots in the order they are declared; the helpers above them are plain
// members, so it does not take them for tests. A slot ending in _data fills the table for the slot
// of the same name.
class TestCompanyPage : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Made in initTestCase() and deleted by testmain::deleteWindows(), which takes the pointer by
    // reference and sets it to null.
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;

    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    grid::TableView* view() const { return mw->dxDBGrid1DBBandedTableView1; }
    // Runs fixture SQL as the schema's owner, past the window's own connection, so a list already
    // open does not show the change until it is reloaded. A failing statement ends the whole
    // program through qFatal: a failed QVERIFY would leave just this helper, and the test would go
    // on with half a fixture.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Opens a connection of its own for each call, so a value it returns was committed to the
    // database and is not merely pending in the window's list.
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // `field` counts from 1 as the fixture ids do, while the combo box counts from 0: field 6
    // selects index 5 and is meant to find row 106. The field and the text have to be set before
    // the button command, which reads them.
    void search(int field, const QString& text)
    {
        ui()->suiComboBox1->setCurrentIndex(field - 1);
        ui()->suiEdit1->setText(text);
        mw->suiEdit1PropertiesButtonClick(1);
    }
    void browseAll()
    {
        if (ui()->CheckBox_filtr->isChecked()) {
            // setChecked() does not emit clicked(), so the handler a user's click would reach is
            // called by hand on the next line.
            ui()->CheckBox_filtr->setChecked(false);
            mw->CheckBox_filtrClick();
        }
        // Scope 3 lists rows of other managers too, row 200 of user 11 among them. It is set on
        // the window directly, so a scope left by an earlier test does not matter.
        mw->CompanyDataScope = 3;
        mw->ReloadCompanyList(mw->ADOQuery1, 3);
        mw->OpenCompanyListOn(0);
    }
    grid::Column* column(const char* name) const { return view()->columnByName(QLatin1String(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Windows and dialogs open and close during the tests; without this, closing the last
        // visible one would ask the application to quit.
        qApp->setQuitOnLastWindowClosed(false);
        // The data module comes before the windows because the log-in and the lists work through
        // its connection; cleanupTestCase() takes them down in the opposite order.
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        // User 11 never logs in. He is the other party of the fixture: manager of row 200, curator
        // of row 125 and owner of a favourite that user 10's commands must leave alone.
        testmain::addUser(db.database, 11, QStringLiteral("user11"), Password);
        testmain::addGroupRights(db.database);
        // Kind 1 carries the 'True' marker that lets a counterparty count as forgotten, kind 2
        // does not. The fixture rows all start as kind 2, so none is forgotten until a test moves
        // it to kind 1. The conflict clause overwrites the two kinds if their ids are already
        // there.
        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION, ID_CH_VID) VALUES (1, 'Клиент', 'True'), "
             "(2, 'Партнер', 'False') ON CONFLICT (ID_VID_COMPANY) DO UPDATE SET DISCRIPTION = EXCLUDED.DISCRIPTION, ID_CH_VID = EXCLUDED.ID_CH_VID");
        // one counterparty per search field (id = 100 + field), plus the traps
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY, ADRES, FAM_FIZ, NAME_FIZ, "
             "ROD_DEYATEL, DOP_INF, CITY, INFORM_IN_COMPANY, NAME_LAT_FIZ, FAM_LAT_FIZ, URL_COMPANY, CODE_1C, TRASH) VALUES "
             "(101, 'ООО Ромашка', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0), "
             "(102, 'Б2', 10, 2, 'ул. Садовая 1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0), "
             "(106, 'Б6', 10, 2, NULL, 'Пушкин', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0), "
             "(107, 'Б7', 10, 2, NULL, NULL, 'Александр', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0), "
             "(108, 'Б8', 10, 2, NULL, NULL, NULL, 'Лесозаготовка', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0), "
             "(111, 'Б11', 10, 2, NULL, NULL, NULL, NULL, 'скидка 100% и O''Brien_x', NULL, NULL, NULL, NULL, NULL, NULL, 0), "
             "(112, 'Б12', 10, 2, NULL, NULL, NULL, NULL, NULL, 'Тверь', NULL, NULL, NULL, NULL, NULL, 0), "
             "(113, 'Б13', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, 'Выставка', NULL, NULL, NULL, NULL, 0), "
             "(114, 'Б14', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Ivan', NULL, NULL, NULL, 0), "
             "(115, 'Б15', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Petrov', NULL, NULL, 0), "
             "(124, 'Б24', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'site.example', NULL, 0), "
             "(128, 'Б28', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '1С-555', 0), "
             "(12, 'Двенадцать', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0), "
             "(120, 'Сто двадцать', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0), "
             "(199, 'ООО Ромашка в корзине', 10, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1), "
             "(200, 'ООО Ромашка чужая', 11, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0)");
        // These rows have nothing but a name of their own, and most get their searchable text from
        // the child tables filled below. Row 127 is named with 'Ромашк', one letter short, so a
        // search for 'Ромашка' passes it by while 'Ромашк' finds it.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY) VALUES "
             "(103, 'Б3', 10, 2), (104, 'Б4', 10, 2), (105, 'Б5', 10, 2), (109, 'Б9', 10, 2), (110, 'Б10', 10, 2), "
             "(116, 'Б16', 10, 2), (117, 'Б17', 10, 2), (118, 'Б18', 10, 2), (119, 'Б19', 10, 2), (121, 'Б21', 10, 2), "
             "(122, 'Б22', 10, 2), (123, 'Б23', 10, 2), (125, 'Б25', 10, 2), (126, 'Б26', 10, 2), "
             "(127, 'Б27 Ромашк', 10, 2)");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_COMPANY, CONTACT_MAN_NAME) VALUES (103, 'Иванов Пётр')");
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE) VALUES (104, '+7 495 111-22-33')");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, EMAIL) VALUES (105, 'boss@firm.example')");
        // Each of the two tasks leaves the other's column null, so a search by result cannot reach
        // 110 and a search by goal cannot reach 109.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_MANAGER, REZULTAT_CONTACT, PRIMECHANIE) VALUES "
             "(109, 10, 'договор подписан', NULL), (110, 10, NULL, 'презентация')");
        // One column is filled per row besides the key, so a hit shows which column was searched.
        // The address of 121 contains 'Твер' like the city of 112: the city search has to return
        // 112 alone and the legal address search 121 alone.
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, INN, KPP, RS, KS, FULL_NAME, ADRES_YUR, ADRES_FACT, DIR_NAME) VALUES "
             "(117, NULL, '770101001', NULL, NULL, NULL, NULL, NULL, NULL), "
             "(118, NULL, NULL, '40702810000000000001', NULL, NULL, NULL, NULL, NULL), "
             "(119, NULL, NULL, NULL, '30101810400000000225', NULL, NULL, NULL, NULL), "
             "(121, NULL, NULL, NULL, NULL, NULL, 'Москва, Тверская 7', NULL, NULL), "
             "(122, NULL, NULL, NULL, NULL, NULL, NULL, 'Склад у реки', NULL), "
             "(123, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Сидоров С.С.')");
        // Rows 116 and 199 share one INN, and 199 is in the trash. The INN search must therefore
        // return 116 alone, which shows that the trash condition also holds for hits found through
        // a child table.
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, INN_REQUIS_FIZ, FIO_REQUIS_FIZ) VALUES "
             "(116, '500100732259', NULL), (199, '500100732259', NULL), (120, NULL, 'Кузнецова Анна')");
        // The curator is matched by name, 'Пользователь 11' as addUser() writes it. Row 200 has
        // the same user as its manager and must not turn up in that search.
        exec("INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER) VALUES (125, 11)");
        exec("INSERT INTO LIST_HOLDING (ID_LIST_HOLDING, HOLDING_NAME) VALUES (1, 'Северный холдинг')");
        exec("INSERT INTO LIST_COMP_TO_HOLDING (ID_LIST_HOLDING, ID_COMPANY) VALUES (1, 126)");
        // Logs in after the users and the group's rights are stored, since the log-in depends on
        // them. The session timers are stopped on return, so no tick of theirs reloads a list in
        // the middle of a test.
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        // Stops the run here if the log-in failed; the later checks on history and favourites
        // count rows of manager 10.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        mw->resize(1366, 860);
        mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(mw));
    }
    void cleanupTestCase()
    {
        // The windows go while the data module still exists: deleteWindows() first closes the
        // connection held there, and the disconnect handlers need both windows.
        testmain::deleteWindows(mw);
        // The script is a member of this object, so it is uninstalled before the object is
        // destroyed.
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // The script starts before the list is reloaded, so a message raised by the reload lands
        // in the record of the test about to run and fails those that expect silence.
        testcore::beginScriptedTest(script);
        browseAll();
    }

    // --- the keyword search ---

    void keywordSearch_data()
    {
        // Each row gives a field number, the typed text and the exact ids expected. Many texts are
        // fragments or differ in case from the stored value, as 'пушк' for 'Пушкин', so the match
        // has to be a case-insensitive one on part of the text.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("1 name, any case") << 1 << "ооо ромашка" << QList<int>{101, 200};
        QTest::newRow("2 address") << 2 << "Садовая" << QList<int>{102};
        QTest::newRow("3 contact person") << 3 << "Пётр" << QList<int>{103};
        QTest::newRow("4 phone") << 4 << "111-22" << QList<int>{104};
        QTest::newRow("5 e-mail") << 5 << "boss@" << QList<int>{105};
        QTest::newRow("6 surname") << 6 << "пушк" << QList<int>{106};
        QTest::newRow("7 first name") << 7 << "Алекс" << QList<int>{107};
        QTest::newRow("8 activity") << 8 << "заготов" << QList<int>{108};
        QTest::newRow("9 task result") << 9 << "подписан" << QList<int>{109};
        QTest::newRow("10 task goal") << 10 << "презент" << QList<int>{110};
        QTest::newRow("11 note with %") << 11 << "100%" << QList<int>{111};
        // The quote has to reach the database as a character of the text; pasted raw into the
        // statement it would end the SQL literal.
        QTest::newRow("11 a quote") << 11 << "O'Brien" << QList<int>{111};
        QTest::newRow("11 _ is no wildcard") << 11 << "n_x" << QList<int>{111};
        QTest::newRow("11 _ matches only _") << 11 << "n_y" << QList<int>{};
        QTest::newRow("11 % alone matches only %") << 11 << "%" << QList<int>{111};
        QTest::newRow("11 a backslash") << 11 << "\\" << QList<int>{};
        QTest::newRow("12 city") << 12 << "твер" << QList<int>{112};
        QTest::newRow("13 source") << 13 << "Выстав" << QList<int>{113};
        QTest::newRow("14 latin name") << 14 << "iva" << QList<int>{114};
        QTest::newRow("15 latin surname") << 15 << "PETR" << QList<int>{115};
        QTest::newRow("16 private INN, trashed row left out") << 16 << "732259" << QList<int>{116};
        QTest::newRow("17 KPP") << 17 << "770101" << QList<int>{117};
        QTest::newRow("18 account") << 18 << "4070281" << QList<int>{118};
        QTest::newRow("19 corr. account") << 19 << "301018104" << QList<int>{119};
        QTest::newRow("20 private full name") << 20 << "Кузнецова" << QList<int>{120};
        QTest::newRow("21 legal address") << 21 << "Тверская" << QList<int>{121};
        QTest::newRow("22 actual address") << 22 << "реки" << QList<int>{122};
        QTest::newRow("23 director") << 23 << "Сидоров" << QList<int>{123};
        QTest::newRow("24 web") << 24 << "site.exa" << QList<int>{124};
        QTest::newRow("25 curator") << 25 << "Пользователь 11" << QList<int>{125};
        QTest::newRow("26 holding") << 26 << "северный" << QList<int>{126};
        // The key must equal the typed text as a whole: '12' finds 12 but not 112, 120 or 128,
        // which merely contain it.
        QTest::newRow("27 key as text") << 27 << "12" << QList<int>{12};
        // Letters are a legal key text that matches nothing. Converting them to a number for the
        // comparison would give an error instead of an empty list.
        QTest::newRow("27 letters") << 27 << "abc" << QList<int>{};
        QTest::newRow("28 accounting code") << 28 << "1с-5" << QList<int>{128};
        // Over-long input has to end in an empty list like any other miss, with no message said.
        QTest::newRow("300 characters") << 1 << QString(300, QChar(u'я')) << QList<int>{};
    }
    void keywordSearch()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        search(field, text);
        QVERIFY(mw->ADOQuery1->active());
        QCOMPARE(idsOf(mw->ADOQuery1), found);
        QVERIFY(ui()->CheckBox_filtr->isChecked());
        // isHidden() asks whether the panel itself was hidden, whatever page is in front;
        // isVisible() would also depend on its parents being shown.
        QVERIFY(!ui()->Panel_filtr->isHidden());
        QCOMPARE(ui()->CheckBox_filtr->text(), QStringLiteral(" Активирован поиск по ключевому слову"));
        QVERIFY(script.texts(TMessageScript::Info).isEmpty());
        QCOMPARE(scalar("SELECT count(*) FROM COMPANY WHERE ID_COMPANY = 111").toInt(), 1);   // nothing run from text
    }

    // A search covers every scope; an empty editor (Enter or emptied) ends it and the
    // scope's list returns; no field chosen is said.
    void searchAcrossScopesAndItsEnd()
    {
        mw->CompanyDataScope = 2;   // favourites, none of which matches
        mw->ReloadCompanyList(mw->ADOQuery1, 2);
        mw->OpenCompanyListOn(0);
        search(6, QStringLiteral("Пушкин"));
        QCOMPARE(idsOf(mw->ADOQuery1), QList<int>{106});
        // No command is called here: setText() emits textChanged(), and the search has to end from
        // that alone.
        ui()->suiEdit1->setText(QString());   // emptied: the search ends
        QVERIFY(!ui()->CheckBox_filtr->isChecked());
        QVERIFY(ui()->Panel_filtr->isHidden());
        // Row 106 is no favourite, so its absence tells the favourites list from the full one,
        // which would contain it.
        QVERIFY(!idsOf(mw->ADOQuery1).contains(106));   // the favourites scope again
        // Enter on an empty editor lists nothing new
        mw->suiEdit1PropertiesButtonClick(1);
        QVERIFY(!ui()->CheckBox_filtr->isChecked());
        // no field
        ui()->suiEdit1->setText(QStringLiteral("x"));
        // Index -1 leaves the combo box with no choice. It stays so afterwards, and search() picks
        // a field again before its next use.
        ui()->suiComboBox1->setCurrentIndex(-1);
        mw->suiEdit1PropertiesButtonClick(1);
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Не указана область поиска, укажите и повторите поиск.")});
        ui()->suiEdit1->clear();
    }

    // A user who may read only his own counterparties sees his rows and learns of the others.
    void restrictedHits()
    {
        // A reference to the filter in use, not a copy: assigning to it changes what the next
        // search may read.
        auto& filter = DataModule1->ReadFilters[0];
        const QString kept = filter;
        filter = QStringLiteral(" WHERE (isnull(COMPANY.TRASH,0) = 0) AND COMPANY.ID_MANAGER = 10 ");
        search(1, QStringLiteral("Ромашка"));
        // Put back before the first check, because a failing QCOMPARE leaves the function at once
        // and the narrowed filter would then apply to the tests that follow.
        filter = kept;
        QCOMPARE(idsOf(mw->ADOQuery1), QList<int>{101});
        // Three names contain the word. 101 is listed, 200 belongs to user 11 and is reported by
        // its id alone, and 199 is in the trash and is not mentioned at all.
        QCOMPARE(mw->RestrictedSearchHits(), QStringLiteral("200"));
        QVERIFY(!ui()->cxGroupBox4->isHidden());
        // the strip unticked by the user: back to the scope, the hits forgotten
        ui()->CheckBox_filtr->setChecked(false);
        mw->CheckBox_filtrClick();
        QVERIFY(mw->RestrictedSearchHits().isEmpty());
        QVERIFY(ui()->cxGroupBox4->isHidden());
        QVERIFY(ui()->suiEdit1->text().isEmpty());
        QVERIFY(idsOf(mw->ADOQuery1).contains(200));
    }

    // --- editing in the list ---

    // The tick is stored at once without a stamp; a note is stamped once after its post;
    // a change given up is never stamped.
    void editingStampsOnceAfterPost()
    {
        // Emptied so the counts below are absolute: 0 after the tick, 1 after the note, and still
        // 1 after the cancelled and the unchanged edit.
        exec("DELETE FROM LIST_HISTORY_SAVE_COMPANY");
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 112));
        const int record = mw->ADOQuery1->recNo();
        view()->setFocusedRecord(record);
        // Goes through the view's model as a click on the check box would. The model is addressed
        // by view row, which need not equal the record number, hence rowOfRecord().
        QVERIFY(view()->viewModel()->setData(view()->viewModel()->index(view()->rowOfRecord(record), column("dxDBGrid1ID_CH")->index()),
                                             Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(scalar("SELECT ID_CH FROM COMPANY WHERE ID_COMPANY = 112").toString(), QStringLiteral("True"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY").toInt(), 0);
        // The save button is off because the tick has already been posted and nothing waits in
        // edit.
        QVERIFY(!mw->dxBarLargeButton14->isEnabled());
        // a note typed and posted: one stamp
        const QModelIndex note = view()->viewModel()->index(view()->rowOfRecord(record), column("dxDBGrid1DOP_INF")->index());
        QVERIFY(view()->viewModel()->setData(note, QStringLiteral("позвонить"), Qt::EditRole));
        QCOMPARE(scalar("SELECT DOP_INF FROM COMPANY WHERE ID_COMPANY = 112").toString(), QStringLiteral("позвонить"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = 112 AND ID_MANAGER = 10").toInt(), 1);
        // Besides the history row, the stamp writes the editor's name into the counterparty row
        // itself.
        QCOMPARE(scalar("SELECT MANAGER_NAME_CHANCH_VALUE FROM COMPANY WHERE ID_COMPANY = 112").toString(),
                 QStringLiteral("Пользователь 10"));
        // a change cancelled
        mw->ADOQuery1->edit();
        mw->ADOQuery1->fieldByName(QStringLiteral("CITY")).setValue(QStringLiteral("Казань"));
        QVERIFY(mw->dxBarLargeButton14->isEnabled());
        mw->ADOQuery1->cancel();
        // Saving after the cancel must find nothing to post, so the dropped city brings no second
        // history row.
        mw->dxBarLargeButton14Click();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY").toInt(), 1);
        // the same value again is no change
        mw->ADOQuery1->edit();
        mw->ADOQuery1->fieldByName(QStringLiteral("DOP_INF")).setValue(QStringLiteral("позвонить"));
        // The tick does change here, from True to False, while the note keeps its value. A tick
        // alone is not stamped, so the count has to stay at 1.
        mw->ADOQuery1->fieldByName(QStringLiteral("ID_CH")).setValue(QStringLiteral("False"));
        mw->dxBarLargeButton14Click();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY").toInt(), 1);
    }

    // A post the server refuses is said with the save's prefix; the row stays in edit.
    void refusedPost()
    {
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 113));
        mw->ADOQuery1->edit();
        // The field accepts the text on the client side; the refusal comes from the server when
        // the row is posted.
        mw->ADOQuery1->fieldByName(QStringLiteral("DATA_INPUT")).setValue(QStringLiteral("не дата"));
        mw->dxBarLargeButton14Click();
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        // The expected prefix has two spaces after its first word, and the comparison is literal.
        QVERIFY(script.texts(TMessageScript::Info).first().startsWith(QStringLiteral("Ошибка  сохранения: ")));
        QCOMPARE(mw->ADOQuery1->state(), ado::DataSetState::Edit);
        // Drops the edit that the refused post left open, so the next reload does not start with a
        // pending row.
        mw->ADOQuery1->cancel();
    }

    // Without the edit right no editor opens (no picker, no stamp), but the tick is stored.
    void noEditRight()
    {
        // The right changes in the database with no new log-in, so the handler called below has to
        // work from the stored value and not from one kept since the log-in.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False' WHERE ID_MODULE = 1");
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 200));
        view()->setFocusedRecord(mw->ADOQuery1->recNo());
        // `allow` is passed in and changed by the handler. It starts as true, so the false checked
        // afterwards can have come from nowhere but the handler.
        bool allow = true;
        view()->OnEditing(view(), column("dxDBGrid1CITY"), allow);
        QVERIFY(!allow);
        QCOMPARE(mw->dxBarStatic1->caption(), QStringLiteral("Read Only"));
        allow = true;
        view()->OnEditing(view(), column("dxDBGrid1ID_CH"), allow);
        QVERIFY(allow);
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'True' WHERE ID_MODULE = 1");
    }

    // --- favourites ---

    void starTogglesOneRow()
    {
        exec("DELETE FROM LIST_FAVORITES_COMPANY");
        // The delete above went past the window, whose lookup may still hold old favourites;
        // rebuilding it brings the two in line before the first click.
        mw->RebuildFavouriteLookup();
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 101));
        const int record = mw->ADOQuery1->recNo();
        view()->setFocusedRecord(record);
        // The star column is the one clicked, while the state behind it is read from this hidden
        // column.
        grid::Column* hidden = column("dxDBGrid1DBBandedTableView1FavoritesHidden");
        QVERIFY(!view()->value(record, hidden).toBool());
        Q_EMIT view()->cellClicked(record, column("dxDBGrid1DBBandedTableView1IS_FAVORITES"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_FAVORITES_COMPANY WHERE ID_MANAGER = 10 AND ID_COMPANY = 101").toInt(), 1);
        QVERIFY(view()->value(record, hidden).toBool());   // shown at once
        QVERIFY(mw->IsFavouriteCompany(101));
        Q_EMIT view()->cellClicked(record, column("dxDBGrid1DBBandedTableView1IS_FAVORITES"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_FAVORITES_COMPANY").toInt(), 0);
        QVERIFY(!view()->value(record, hidden).toBool());
        // another column does nothing
        Q_EMIT view()->cellClicked(record, column("dxDBGrid1COMPANY_NAME"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_FAVORITES_COMPANY").toInt(), 0);
    }

    // Bulk over the ticked rows the view shows; an existing pair is kept once; removal.
    void bulkFavourites()
    {
        exec("DELETE FROM LIST_FAVORITES_COMPANY");
        // Two pairs that test the edges: (10, 102) already exists and must not be doubled, and
        // (11, 103) belongs to another user, so it must neither keep 103 from user 10 nor vanish
        // when his favourites are removed.
        exec("INSERT INTO LIST_FAVORITES_COMPANY (ID_MANAGER, ID_COMPANY) VALUES (10, 102), (11, 103)");
        exec("UPDATE COMPANY SET ID_CH = CASE WHEN ID_COMPANY IN (102, 103, 104) THEN 'True' ELSE 'False' END");
        mw->RefreshCompanyList();
        // 104 is hidden by the view's filter
        view()->filter()->addCondition(QStringLiteral("ID_COMPANY"), grid::FilterOperator::Less, 104);
        // 102, 103 and 104 are ticked, but the condition "less than 104" leaves 102 and 103 in
        // view, so those two become favourites. A doubled pair would show up below as
        // '102,102,103'.
        mw->dxBarButtonAddFavoritesClick();
        view()->filter()->clear();
        QCOMPARE(scalar("SELECT string_agg(ID_COMPANY::text, ',' ORDER BY ID_COMPANY) FROM LIST_FAVORITES_COMPANY "
                        "WHERE ID_MANAGER = 10").toString(), QStringLiteral("102,103"));
        QVERIFY(mw->IsFavouriteCompany(103));
        // Runs after the view's filter is cleared, so 104 is in view and ticked too; removing a
        // favourite that does not exist must do no harm.
        mw->dxBarButtonDeleteFavoritesClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_FAVORITES_COMPANY WHERE ID_MANAGER = 10").toInt(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_FAVORITES_COMPANY WHERE ID_MANAGER = 11").toInt(), 1);
        exec("UPDATE COMPANY SET ID_CH = 'False'");
    }

    // The counterparty variant of ticking: an empty list is said and runs nothing.
    void tickAllEmptyList()
    {
        // A closed list stands for an empty one here, and the command has to answer with its
        // message instead of walking the rows.
        mw->ADOQuery1->close();
        mw->dxBarButtonCompanySelectAllClick();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Список контрагентов пуст.")});
    }

    // --- forgotten counterparties ---

    void forgottenRows_data()
    {
        // The table pins the rule. The kind must carry the marker, and then a row is red when the
        // day difference is negative, or when there is neither a difference nor a planned date. A
        // difference of 4, or a planned date with nothing completed, keeps it unmarked.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("between");
        QTest::addColumn<QVariant>("plan");
        QTest::addColumn<bool>("red");
        // An invalid QVariant, which is bound as SQL NULL.
        const QVariant none;
        QTest::newRow("no task") << "True" << none << none << true;
        QTest::newRow("completed later than planned") << "True" << QVariant(-3) << QVariant(QDateTime::currentDateTime()) << true;
        QTest::newRow("planned later") << "True" << QVariant(4) << QVariant(QDateTime::currentDateTime()) << false;
        QTest::newRow("planned, nothing completed") << "True" << none << QVariant(QDateTime::currentDateTime()) << false;
        QTest::newRow("kind without the marker") << "False" << none << none << false;
        QTest::newRow("kind 'true' in other case") << "true" << QVariant(-1) << none << true;
    }
    void forgottenRows()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, between);
        QFETCH(QVariant, plan);
        QFETCH(bool, red);
        ado::Query q(DataModule1->ADOConnection1);
        // The row to judge is made from three parameters, so the rule is tested without arranging
        // tasks in the database. The casts give a NULL parameter its type, and citext makes 'true'
        // equal 'True' whatever the case.
        q.setSql(QStringLiteral("SELECT CAST(:K AS citext) AS ID_CH_VID, CAST(:B AS integer) AS BETWEEN_DAY, "
                                "CAST(:P AS timestamp) AS LAST_PLAN"));
        q.paramByName(QStringLiteral("K")).setValue(kind);
        q.paramByName(QStringLiteral("B")).setValue(between);
        q.paramByName(QStringLiteral("P")).setValue(plan);
        q.open();
        QCOMPARE(mw->CompanyRowForgotten(&q, 0), red);
        // With the marking off no row may count as forgotten, so the same red row has to give
        // false.
        mw->RedMarkerOn = false;
        QVERIFY(!mw->CompanyRowForgotten(&q, 0));
        mw->RedMarkerOn = true;
    }

    // Counted over the rows the list holds at each opening; none while the marking is off.
    void forgottenCount()
    {
        // The two rows get the marked kind and have no task, since the fixture's tasks belong to
        // 109 and 110; that gives the count of 2.
        exec("UPDATE COMPANY SET ID_VID_COMPANY = 1 WHERE ID_COMPANY IN (101, 102)");
        mw->RefreshCompanyList();
        QCOMPARE(mw->ForgottenCount, 2);   // kind 1, no task
        QCOMPARE(mw->ForgottenCompanyCount, 2);
        mw->RedMarkerOn = false;
        mw->RefreshCompanyList();
        QCOMPARE(mw->ForgottenCount, 0);
        mw->RedMarkerOn = true;
        exec("UPDATE COMPANY SET ID_VID_COMPANY = 2 WHERE ID_COMPANY IN (101, 102)");
        mw->RefreshCompanyList();
        // Zero for another reason than before: the marking is on again, but no listed row has the
        // marked kind.
        QCOMPARE(mw->ForgottenCount, 0);
    }

    // --- the scope of a user without one, and the week of the presets ---

    void scopeWithoutStoredValue()
    {
        // With NULL stored, the loader has to fall back to 3, the scope browseAll() also uses.
        exec("UPDATE MANAGERS SET COMPANY_DATA_ID = NULL WHERE ID_MANAGER = 10");
        QCOMPARE(mw->LoadCompanyDataScope(), 3);
    }

    // A week runs from Monday to Sunday and both ends are included: Sunday 14 January 2024 gives
    // the 8th to the 14th, and the Monday after it the 15th to the 21st. The period travels
    // through the table as an int and is cast back in presets().
    void presets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("week on Sunday") << QDate(2024, 1, 14) << int(NamedPeriod::Week) << QDate(2024, 1, 8) << QDate(2024, 1, 14);
        QTest::newRow("week on Monday") << QDate(2024, 1, 15) << int(NamedPeriod::Week) << QDate(2024, 1, 15) << QDate(2024, 1, 21);
        QTest::newRow("month of a leap February") << QDate(2024, 2, 10) << int(NamedPeriod::Month) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("month of February") << QDate(2023, 2, 10) << int(NamedPeriod::Month) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("31.12 tomorrow") << QDate(2024, 12, 31) << int(NamedPeriod::Tomorrow) << QDate(2025, 1, 1) << QDate(2025, 1, 1);
    }
    void presets()
    {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The day is passed in and not taken from the clock, so the results are the same on
        // whatever date the tests run.
        const auto [start, end] = NamedPeriodDates(NamedPeriod(period), today);
        QCOMPARE(start, from);
        QCOMPARE(end, to);
    }

    // --- the columns and the page grabbed ---

    // The grid's menu: the card first, the counterparty's commands in their order, one
    // "Обновить" at the end of them.
    void gridMenu()
    {
        QStringList texts;
        for (QAction* a : ui()->dxBarPopupMenu1->actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts.first(), QStringLiteral("Подробнее"));
        QCOMPARE(texts.count(QStringLiteral("Обновить")), 1);
        int last = -1;
        for (const char* text : {"Подробнее", "Добавить", "Задача", "История", "Документ", "Звонок", "Изменить",
                                 "Передать другому", "Назначить куратора", "В корзину", "Обновить"}) {
            // indexOf() gives -1 for a missing text, which is never greater than `last`, so one
            // check catches both a missing and a misplaced command. Other entries may stand
            // between the listed ones.
            const int at = texts.indexOf(QString::fromUtf8(text));
            QVERIFY2(at > last, text);
            last = at;
        }
    }

    // "Назначить куратора" of the grid's menu: the real curators window on the focused
    // counterparty, bound to the list's row.
    void curatorsFromMenu()
    {
        counterparties::InstallCounterpartyAdminWindows();
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 125));
        QAction* curators = nullptr;
        for (QAction* a : ui()->dxBarPopupMenu1->actions())
            if (a->text() == QStringLiteral("Назначить куратора"))
                curators = a;
        QVERIFY(curators);
        // Start values that cannot pass: if the timer's function never ran, the comparisons after
        // the trigger would fail.
        int company = 0, rows = -1;
        bool bound = false;
        // Queued before the trigger because the curators window holds up the call that opens it.
        // The function runs in that window's event loop, copies what is to be checked and closes
        // it; the values are compared after trigger() returns.
        QTimer::singleShot(0, this, [&] {
            Tfrm_ListCuratorsCompany* w = frm_ListCuratorsCompany;
            QVERIFY(w && w->isVisible());
            company = w->CompanyId;
            bound = w->MasterDataSourceObject() == mw->DataSource1;
            rows = w->ADOQuery_SELECT->active() ? w->ADOQuery_SELECT->recordCount() : -1;
            w->reject();
        });
        curators->trigger();
        QCOMPARE(company, 125);
        QVERIFY(bound);
        // The one row is user 11, entered as curator of 125 in initTestCase().
        QCOMPARE(rows, 1);   // the one curator of 125
        QVERIFY(!frm_ListCuratorsCompany);
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('\n')));
    }

    // The region column's "...": the real list window with the regions; the chosen one
    // goes into the row, which waits in edit for its save.
    void regionPicker()
    {
        admin::InstallAdminServices();
        exec("INSERT INTO S_REGION (NAME) VALUES ('Поволжье'), ('Урал')");
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 102));
        // run from the button of the cell's open editor, as a user does
        grid::TableView* view = mw->dxDBGrid1DBBandedTableView1;
        grid::Column* region = view->columnByFieldName(QStringLiteral("REGION"));
        // Remembered and put back at the end, since columnsAndGrab() compares the exact set of
        // visible columns.
        const bool wasVisible = region->visible();
        region->setVisible(true);
        view->setFocusedRecord(mw->ADOQuery1->recNo());
        view->setFocusedColumn(region);
        view->showEditor();
        QVERIFY(view->activeEditor());
        QStringList offered;
        // Has to be set up before the button handler runs: the choice is made while the list
        // window is open, and `offered` is filled by the time the handler returns.
        testwin::chooseInReferenceListWhenShown(this, offered, QStringLiteral("Урал"));
        mw->dxDBGrid1REGIONPropertiesButtonClick();
        // Sorted here because the test is about which regions are offered, not their order in the
        // window.
        offered.sort();
        QCOMPARE(offered, (QStringList{"Поволжье", "Урал"}));
        QVERIFY(!frm_ShowSpr);
        // the editor closed before the choice, so no older text comes back over it
        QVERIFY(!view->activeEditor());
        // Gives events still queued from the closed editor their chance to run; the chosen region
        // has to survive them.
        QCoreApplication::processEvents();
        QCOMPARE(mw->ADOQuery1->state(), ado::DataSetState::Edit);
        QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("REGION")).asString(), QStringLiteral("Урал"));
        mw->ADOQuery1->cancel();
        region->setVisible(wasVisible);
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('\n')));
        exec("DELETE FROM S_REGION");
    }

    // "Открыть телефон" on the ribbon and the status bar's phone button open the phone as
    // the left menu's phone item does (the caption column of the left menu is hidden).
    void openPhoneCommands()
    {
        auto* ribbon = mw->findChild<QAction*>(QStringLiteral("dxBarButton131"));
        QVERIFY(ribbon);
        QCOMPARE(ribbon->text(), QStringLiteral("Открыть телефон"));
        QVERIFY(mw->findChild<QToolBar*>(QStringLiteral("dxBarCommunity"))->actions().contains(ribbon));
        auto* button = ui()->StatusBar1->findChild<QToolButton*>(QStringLiteral("ButtonStatusBarPhone"));
        QVERIFY(button);
        // Both ways of opening the phone go through the same check. The caption is shown again
        // before each press, so finding it hidden is the work of that press and not of the one
        // before.
        for (const std::function<void()>& press :
             {std::function<void()>([ribbon] { ribbon->trigger(); }), std::function<void()>([button] { button->click(); })}) {
            ui()->LeftMenuPanelCaption->show();
            script.said.clear();
            press();
            QVERIFY(ui()->LeftMenuPanelCaption->isHidden());
        }
    }

    // Grouped by a column, each group row counts its counterparties. The group-by box
    // stands over the list after the log-in, as over every page list.
    void groupRowsCountCounterparties()
    {
        QVERIFY(view()->groupByBox());
        exec("UPDATE COMPANY SET ID_VID_COMPANY = 1 WHERE ID_COMPANY IN (101, 102, 103)");
        browseAll();
        grid::Column* kind = column("dxDBGrid1ID_VID_COMPANY");
        view()->groupBy(kind);
        QStringList texts;
        // A plain row has an empty group text, so what is collected is the group rows, in the
        // order they are shown.
        for (int row = 0; row < view()->viewModel()->rowCount(); ++row)
            if (!view()->groupRowText(row).isEmpty())
                texts << view()->groupRowText(row);
        // Grouping and kinds are put back before the comparison, so a failure there does not leave
        // them changed for the next test.
        view()->clearGrouping();
        exec("UPDATE COMPANY SET ID_VID_COMPANY = 2 WHERE ID_COMPANY IN (101, 102, 103)");
        int partners = 0;
        const int k = mw->ADOQuery1->fieldIndex(QStringLiteral("ID_VID_COMPANY"));
        // Counts from the list still in memory, which was loaded before the kinds were put back.
        // Of the fixture's 31 rows, 199 is in the trash and three are clients, which leaves 27
        // partners.
        mw->ADOQuery1->forEachRow([&](int row) { partners += mw->ADOQuery1->value(row, k).toInt() == 2; });
        QCOMPARE(texts, (QStringList{QStringLiteral("Тип : Клиент (Всего: 3)"),
                                     QStringLiteral("Тип : Партнер (Всего: %1)").arg(partners)}));
    }

    // The columns are compared in display order. One without a field, such as the star, is named
    // by its object name instead.
    void columnsAndGrab()
    {
        QStringList visible;
        for (grid::Column* c : view()->visibleColumns())
            visible << (c->fieldName().isEmpty() ? c->objectName() : c->fieldName());
        QCOMPARE(visible, (QStringList{"ID_CH", "dxDBGrid1DBBandedTableView1IS_FAVORITES", "COMPANY_NAME", "MANAGER_NAME",
                                       "ID_VID_COMPANY", "ID_CATEGORY", "ID_LIST_STATUS_COMPANY", "URL_COMPANY"}));
        QVERIFY(!column("dxDBGrid1ID_CH_VID")->customizable());
        QVERIFY(!column("dxDBGrid1DBBandedTableView1FavoritesHidden")->customizable());
        QVERIFY(column("dxDBGrid1COMPANY_NAME")->readOnly());
        QVERIFY(!column("dxDBGrid1CITY")->readOnly());
        QCOMPARE(view()->filterRowHint(), QStringLiteral("Фильтр по первым символам"));
        // the lookup columns show the kinds' names
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 101));
        QCOMPARE(view()->displayText(mw->ADOQuery1->recNo(), column("dxDBGrid1ID_VID_COMPANY")), QStringLiteral("Партнер"));
        // a grab with a search strip and a favourite
        exec("UPDATE COMPANY SET ID_VID_COMPANY = 1 WHERE ID_COMPANY = 101");
        exec("INSERT INTO LIST_FAVORITES_COMPANY (ID_MANAGER, ID_COMPANY) VALUES (10, 101)");
        // The favourite was inserted past this query; closing it drops the rows it had read, so
        // the new one is not missed.
        mw->ADOQueryFavorites->close();
        // Without its last letter the word also finds 127, so 101, 127 and 200 are in the picture.
        search(1, QStringLiteral("Ромашк"));
        ui()->suiPageControl1->setCurrentIndex(0);
        QApplication::processEvents();
        // The folder comes from the environment, or is the system's temporary one if the variable
        // is not set. It has to exist, since save() returns false otherwise and the test fails.
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath());
        QVERIFY(mw->grab().save(dir + QStringLiteral("/companypage.png")));
    }
};

// Makes the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestCompanyPage)
#include "tst_companypage.moc"
