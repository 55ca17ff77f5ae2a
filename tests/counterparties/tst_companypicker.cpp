// The counterparty search-and-pick dialog on the real main window's counterparty list,
// logged in against a real PostgreSQL, offscreen: the search over its 24 fields (each
// finding its fixture row only, across the scope, typed text taken literally, trashed
// and unreadable rows never listed), the choice in every pick mode with its refusals
// and failures, the scope tiles, the bar commands, and grabs of the window.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SerchCompanyInDoc.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SerchCompanyInDoc.h"
#include "views/TileControl.h"
#include "views/menu/MenuBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// Both users share this password; only the admin account logs in, while user11 exists to own the
// counterparties of somebody else.
const QString Password = QStringLiteral("Пароль-1");
// the read filter of a user who reads only his own counterparties
const QString OwnOnlyFilter = QStringLiteral(" WHERE (isnull(COMPANY.TRASH,0) = 0) AND COMPANY.ID_MANAGER = 10 ");

// QList equality looks at order and repeats, so expected ids written in another order, or an id
// returned twice, fail the comparison.
QList<int> idsOf(ado::DataSet* list) { return testmain::companyIdsOf(list); }
} // namespace

// All tests share one database and one logged-in main window, and Qt Test runs the slots in the
// order they are declared. Rows written by one test stay for the next ones unless the test removes
// them, so new fixture ids must not collide with those already used, and a moved or inserted test
// may see other data.
class TestCompanyPicker : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created by the login at the end of initTestCase() and deleted in cleanupTestCase(); open()
    // writes the wanted scope into it before each picker is built.
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // Owns the one picker alive at a time. Every open() destroys the former one, so a
    // Tfrm_SerchCompanyInDoc pointer kept from an earlier open() must not be used afterwards.
    std::unique_ptr<Tfrm_SerchCompanyInDoc> picker;
    // Ids 1 and 2, owned by users 10 and 11. Together they are the expected list whenever the
    // scope is 1 and no search is applied.
    QList<int> todays;   // the counterparties added today

    // Changes the data as the database owner, past the picker and its datasets. A failing
    // statement aborts the whole run through qFatal(), because the checks after it would only
    // report the missing data in a roundabout way.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Reads a single value through the connection settings instead of the picker's datasets, so a
    // check made with it tells what was really stored and not what a grid still holds.
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }

    // a fresh picker shown for the main window's scope
    Tfrm_SerchCompanyInDoc* open(int mainScope = 3)
    {
        // The old picker has to go before the new one is built. Assigning make_unique() straight
        // away would construct the second picker while the first still exists, and destroy the
        // first only afterwards.
        picker.reset();
        // The scope is set before the construction, since the picker takes its starting scope from
        // the main window. In these tests 1 lists today's rows, 3 all of them and 4 the user's
        // own.
        mw->CompanyDataScope = mainScope;
        picker = std::make_unique<Tfrm_SerchCompanyInDoc>(nullptr);
        // The global pointer is normally set by whoever creates the window; here it is set by
        // hand, before show(), so that code reaching the picker through it meets this instance.
        frm_SerchCompanyInDoc = picker.get();
        picker->show();
        return picker.get();
    }
    // Runs a search as the user would: field, text, button. The item is the position in the field
    // chooser, and the fixture row for it has the id 300 + item, so search(11, "Тверь") must give
    // 311.
    void search(int item, const QString& text)
    {
        picker->ui->suiComboBox1->setCurrentIndex(item);
        picker->ui->suiEdit1->setText(text);
        picker->cxButtonSearchClick();
    }
    // the picker's list standing on a counterparty
    void standOn(int id) { QVERIFY(picker->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), id)); }
    // Stands in for the dataset of the window that called the picker. It is built with the current
    // picker, so open() has to come first. The query is returned closed; a test that needs a live
    // list, a current row or editing opens it itself.
    ado::Query* callerQuery(const QString& sql)
    {
        auto* q = new ado::Query(DataModule1->ADOConnection1, picker.get());
        q->setSql(sql);
        return q;
    }

private Q_SLOTS:
    // Builds everything in a fixed order: data module, message script, database, users, rights and
    // rows, and the login last, so that the main window starts with its rights and data already in
    // place.
    void initTestCase()
    {
        // The tests hide and close windows all the time; with the default setting, closing the
        // last visible one could ask the application to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        // User 10 is the one the fixtures are built around: the favourites, the own-rows filter
        // and the owner of the search rows all name this id.
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("user11"), Password);
        // every module readable and editable, except the attached files (module 12)
        for (int m : {1, 2, 3})
            exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                                "VALUES (7, %1, 'True', 'True')").arg(m));
        exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)");
        // Kind 2 is named by the 24 search rows inserted next, so it goes in before them.
        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION, ID_CH_VID) VALUES (2, 'Партнер', 'False')");
        // one counterparty per search item (id = 300 + item), all added long ago
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY, DATA_INPUT, TRASH) "
             "SELECT 300 + g, 'К' || g, 10, 2, '2020-01-01', 0 FROM generate_series(0, 23) g");
        // Only row 300 loses its generated name. Rows 301 to 323 keep "К1" to "К23", which the
        // choice tests compare with and the last grab searches for.
        exec("UPDATE COMPANY SET COMPANY_NAME = 'ООО Уникальное Имя' WHERE ID_COMPANY = 300");
        exec("UPDATE COMPANY SET FAM_FIZ = 'Пушкин' WHERE ID_COMPANY = 305");
        exec("UPDATE COMPANY SET NAME_FIZ = 'Александр' WHERE ID_COMPANY = 306");
        exec("UPDATE COMPANY SET ROD_DEYATEL = 'Лесозаготовка' WHERE ID_COMPANY = 307");
        // The stored note holds one percent sign, one quote, one underscore and one backslash: the
        // doubled quote is SQL escaping and the doubled backslash is C++ escaping. The cases of
        // item 10 look for each of them.
        exec("UPDATE COMPANY SET DOP_INF = 'скидка 100% и O''Brien_x \\ конец' WHERE ID_COMPANY = 310");
        exec("UPDATE COMPANY SET CITY = 'Тверь' WHERE ID_COMPANY = 311");
        exec("UPDATE COMPANY SET INFORM_IN_COMPANY = 'Выставка' WHERE ID_COMPANY = 312");
        exec("UPDATE COMPANY SET NAME_LAT_FIZ = 'Ivan' WHERE ID_COMPANY = 313");
        exec("UPDATE COMPANY SET FAM_LAT_FIZ = 'Petrov' WHERE ID_COMPANY = 314");
        // From here on the searched values live in child tables, one counterparty to each field,
        // so these searches have to get from a detail row back to its counterparty.
        exec("INSERT INTO LIST_ADD_ADDRESS_COMPANY (ID_COMPANY, ADD_ADDRESS_COMPANY) VALUES (301, 'Садовая улица, 5')");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_COMPANY, CONTACT_MAN_NAME) VALUES (302, 'Иванов Пётр')");
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE) VALUES (303, '+7 495 111-22-33')");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, EMAIL) VALUES (304, 'boss@firm.example')");
        // Row 308 has only a result and row 309 only a goal, so a search that mixed up the two
        // columns would find the wrong counterparty or none.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_MANAGER, REZULTAT_CONTACT, PRIMECHANIE) VALUES "
             "(308, 10, 'договор подписан', NULL), (309, 10, NULL, 'презентация')");
        // Each row fills a single requisite and leaves the others NULL. Items 16, 18, 20 and 22
        // therefore prove which column is read, not merely that the table is.
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, KPP, KS, ADRES_YUR, DIR_NAME) VALUES "
             "(316, '770101001', NULL, NULL, NULL), (318, NULL, '30101810400000000225', NULL, NULL), "
             "(320, NULL, NULL, 'Москва, Тверская 7', NULL), (322, NULL, NULL, NULL, 'Сидоров С.С.')");
        // The same pattern for the requisites of persons, serving the odd items 15, 17, 19 and 21.
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, INN_REQUIS_FIZ, RS_REQUIS_FIZ, FIO_REQUIS_FIZ, ADDRES_FACT) VALUES "
             "(315, '500100732259', NULL, NULL, NULL), (317, NULL, '40702810000000000001', NULL, NULL), "
             "(319, NULL, NULL, 'Кузнецова Анна', NULL), (321, NULL, NULL, NULL, 'Склад у реки')");
        exec("INSERT INTO LIST_ADD_URL_ADDRESS_COMPANY (ID_COMPANY, ADD_URL_ADDRESS_COMPANY) VALUES (323, 'site.example')");
        // the traps: in the recycle bin, and another user's (unreadable when only own rows are)
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, DATA_INPUT, TRASH) VALUES "
             "(399, 'ООО Уникальное Имя в корзине', 10, '2020-01-01', 1), "
             "(398, 'ООО Уникальное Имя чужое', 11, '2020-01-01', 0)");
        // Gives the trashed counterparty the same INN as row 315. Without the recycle bin
        // condition, item 15 would return 399 besides 315.
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, INN_REQUIS_FIZ) VALUES (399, '500100732259')");
        // added today: one of the user's, one of another user's
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, DATA_INPUT, TRASH, CITY) VALUES "
             "(1, 'Сегодняшняя', 10, CAST(GETDATE() AS date) + time '09:00', 0, 'Тула'), "
             "(2, 'Сегодняшняя чужая', 11, CAST(GETDATE() AS date) + time '09:00', 0, NULL)");
        todays = {1, 2};
        // the favourites of the user
        exec("INSERT INTO LIST_FAVORITES_COMPANY (ID_MANAGER, ID_COMPANY) VALUES (10, 305), (10, 306)");
        // the goods with their suppliers; a caller's supplier list that keeps the name
        // beside the counterparty (mode 5 writes it where the list has it)
        exec("ALTER TABLE LIST_TOVAR_SUPPPLIER ADD COLUMN COMPANY_NAME citext");
        // Goods 5 starts with suppliers 301 and 302; the supplier test counts on exactly this
        // pair, and the manufacturer test reuses the goods row.
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT) VALUES (5, 'Болт')");
        exec("INSERT INTO LIST_TOVAR_SUPPPLIER (ID_TOVAR, ID_COMPANY, COMPANY_NAME) VALUES (5, 301, 'К1'), (5, 302, 'К2')");
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        // The favourites, the own rows and OwnOnlyFilter are all written for id 10; under another
        // id the lists would differ for reasons unrelated to the picker.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
    }
    // Takes things down in the reverse of their dependence: the picker first, then the windows,
    // then the script, and the data module last, because its connection serves the queries of all
    // the others.
    void cleanupTestCase()
    {
        picker.reset();
        testmain::deleteWindows(mw);
        // The script is a member of this object, so it is uninstalled before the object goes away
        // and no later message can reach it.
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // Runs before every test and every data row, so a check that nothing was said speaks of the
    // current case only.
    void init() { script.said.clear(); }

    // --- the window as it opens ---

    void opensInTheMainScope()
    {
        Tfrm_SerchCompanyInDoc* p = open(1);
        QCOMPARE(p->windowTitle(), QStringLiteral("Выбрать"));
        // The picker takes over the main window's scope of 1, and the list compared next holds
        // just the two rows added today.
        QCOMPARE(p->ListScope(), 1);
        QCOMPARE(idsOf(p->ADOQuery1), todays);
        // the caption reads "Сегодня" whatever the scope, until a tile is chosen
        QCOMPARE(p->ui->LabelNameOfFilter->text(), QStringLiteral("Сегодня"));
        p = open(3);
        QCOMPARE(p->ui->LabelNameOfFilter->text(), QStringLiteral("Сегодня"));
        QVERIFY(idsOf(p->ADOQuery1).contains(300));
        QVERIFY(!idsOf(p->ADOQuery1).contains(399));
        // the grid: captions, "Код" sorted and counted, the address hidden, no band captions
        grid::BandedTableView* view = p->dxDBGrid1DBBandedTableView1;
        QStringList captions;
        for (grid::Column* c : view->columns())
            captions << c->caption();
        QCOMPARE(captions, (QStringList{"Код", "Наименование", "Ответственный", "Тип", "Город", "Адрес факт."}));
        // The band has a caption even though its header is not shown, so the two are checked
        // separately.
        QCOMPARE(view->bandCaption(0), QStringLiteral("Список клиентов "));
        QVERIFY(!view->bandHeadersVisible());
        grid::Column* code = view->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1ID_COMPANY"));
        QCOMPARE(view->sortedColumns(), QList<grid::Column*>{code});
        // The footer under the code column counts the records, so it must equal the record count
        // of the dataset behind the grid.
        QCOMPARE(view->footerValue(code).toInt(), p->ADOQuery1->recordCount());
        QVERIFY(!view->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1ADRES"))->visible());
        QCOMPARE(p->ui->suiComboBox1->count(), 24);
        QCOMPARE(p->ui->suiComboBox1->currentText(), QStringLiteral("Наименование"));
        QCOMPARE(p->ui->suiComboBox1->maxVisibleItems(), 20);
        // With no search applied, the clear button, the filter mark and the "empty" label are all
        // hidden; the search tests check that they change together with the list.
        QVERIFY(p->ui->cxButtonClear->isHidden());
        QVERIFY(p->ui->CheckBox_filtr->isHidden());
        QVERIFY(p->Label_empty->isHidden());
    }

    // --- the search ---

    void searchFindsItsRow_data()
    {
        // Each row gives the field's position in the chooser, the typed text and the exact ids
        // expected. An empty list also means that the "empty" label must appear.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        const QList<int> none;
        // (398 is another user's, readable here; the trashed 399 never)
        QTest::newRow("0 name, any case") << 0 << "ооо уникальное" << QList<int>{300, 398};
        QTest::newRow("1 extra address") << 1 << "садовая" << QList<int>{301};
        QTest::newRow("2 contact person") << 2 << "Пётр" << QList<int>{302};
        QTest::newRow("3 phone as stored") << 3 << "111-22" << QList<int>{303};
        // The same number written as bare digits finds nothing: the text is compared with "+7 495
        // 111-22-33" character by character, and the spaces and hyphens break up the run of
        // digits.
        QTest::newRow("3 phone in another form") << 3 << "4951112233" << none;
        QTest::newRow("4 e-mail") << 4 << "boss@" << QList<int>{304};
        QTest::newRow("5 surname") << 5 << "пушк" << QList<int>{305};
        QTest::newRow("6 first name") << 6 << "Александр" << QList<int>{306};
        QTest::newRow("7 activity") << 7 << "лесо" << QList<int>{307};
        QTest::newRow("8 task result") << 8 << "подписан" << QList<int>{308};
        QTest::newRow("9 task goal") << 9 << "презент" << QList<int>{309};
        QTest::newRow("10 note, % literal") << 10 << "100%" << QList<int>{310};
        // Pasted unescaped into the statement, this quote would end the SQL literal early and the
        // search would fail instead of finding 310.
        QTest::newRow("10 note, a quote") << 10 << "O'Brien" << QList<int>{310};
        QTest::newRow("10 note, _ literal") << 10 << "n_x" << QList<int>{310};
        QTest::newRow("10 note, _ is no wildcard") << 10 << "n_y" << none;
        QTest::newRow("10 note, backslash") << 10 << "\\ кон" << QList<int>{310};
        QTest::newRow("11 city") << 11 << "Тверь" << QList<int>{311};
        QTest::newRow("12 source") << 12 << "выстав" << QList<int>{312};
        QTest::newRow("13 latin first name") << 13 << "ivan" << QList<int>{313};
        QTest::newRow("14 latin surname") << 14 << "PETROV" << QList<int>{314};
        QTest::newRow("15 INN, not the trashed one") << 15 << "5001007" << QList<int>{315};
        // Letters typed into a field that holds digits are an ordinary search without a match: an
        // empty list and no message.
        QTest::newRow("15 INN, letters") << 15 << "абв" << none;
        QTest::newRow("16 KPP") << 16 << "770101" << QList<int>{316};
        QTest::newRow("17 RS of a person") << 17 << "407028" << QList<int>{317};
        QTest::newRow("18 KS") << 18 << "301018" << QList<int>{318};
        QTest::newRow("19 person's full name") << 19 << "Кузнецова" << QList<int>{319};
        QTest::newRow("20 legal address") << 20 << "Тверская" << QList<int>{320};
        QTest::newRow("21 actual address") << 21 << "реки" << QList<int>{321};
        QTest::newRow("22 director") << 22 << "Сидоров" << QList<int>{322};
        QTest::newRow("23 extra web address") << 23 << "site.ex" << QList<int>{323};
        // Far longer than any stored name; it has to end as an empty result, with neither an error
        // nor a message.
        QTest::newRow("300 characters") << 0 << QString(300, QLatin1Char('я')) << none;
    }
    void searchFindsItsRow()
    {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        // Count and sum of the ids, joined as text, are compared before and after the search. One
        // row added and another deleted would leave the count alone but, with different ids, move
        // the sum.
        const QString before = scalar("SELECT count(*) || '/' || sum(ID_COMPANY) FROM COMPANY").toString();
        Tfrm_SerchCompanyInDoc* p = open(3);
        search(item, text);
        QCOMPARE(idsOf(p->ADOQuery1), found);
        QVERIFY(p->ui->CheckBox_filtr->isChecked());
        QVERIFY(!p->ui->cxButtonClear->isHidden());
        // The label is hidden exactly when rows were found, so each data row checks one side of
        // this rule.
        QCOMPARE(p->Label_empty->isHidden(), !found.isEmpty());
        QVERIFY(script.said.empty());
        QCOMPARE(scalar("SELECT count(*) || '/' || sum(ID_COMPANY) FROM COMPANY").toString(), before);
    }

    // Under "За сегодня" a search looks through every readable counterparty; clearing
    // (the button, or emptying the box) returns to today's; unreadable rows never show.
    void searchSpansTheScope()
    {
        Tfrm_SerchCompanyInDoc* p = open(1);
        QCOMPARE(idsOf(p->ADOQuery1), todays);
        search(0, QStringLiteral("Уникальное"));
        // Both rows date from 2020 and lie outside today's scope, so finding them proves that the
        // search is not narrowed by the scope the list was opened with.
        QCOMPARE(idsOf(p->ADOQuery1), (QList<int>{300, 398}));
        p->cxButtonClearClick();
        QCOMPARE(idsOf(p->ADOQuery1), todays);
        QVERIFY(p->ui->suiEdit1->text().isEmpty());
        QVERIFY(p->ui->cxButtonClear->isHidden());
        QVERIFY(!p->ui->CheckBox_filtr->isChecked());
        // emptying the box during a search acts as the clear button
        search(11, QStringLiteral("Тверь"));
        QCOMPARE(idsOf(p->ADOQuery1), QList<int>{311});
        // No button is pressed here: emptying the edit is enough to drop the search and reload the
        // scope.
        p->ui->suiEdit1->clear();
        QCOMPARE(idsOf(p->ADOQuery1), todays);
        QVERIFY(!p->ui->CheckBox_filtr->isChecked());
        // Enter in the box and in the chooser runs the search
        p->ui->suiComboBox1->setCurrentIndex(11);
        p->ui->suiEdit1->setText(QStringLiteral("Тула"));
        // Enter is sent to the box and, further down, to the field chooser, each time with a new
        // text, so that the second list cannot be left over from the first search.
        QTest::keyClick(p->ui->suiEdit1, Qt::Key_Return);
        QCOMPARE(idsOf(p->ADOQuery1), QList<int>{1});
        p->ui->suiEdit1->setText(QStringLiteral("Тверь"));
        QTest::keyClick(p->ui->suiComboBox1, Qt::Key_Return);
        QCOMPARE(idsOf(p->ADOQuery1), QList<int>{311});
        // unticking the hidden mark reloads the scope
        p->ui->CheckBox_filtr->setChecked(false);
        // setChecked() does not emit clicked(), so the handler is called directly after the state
        // has changed, in the order a real click would give.
        p->CheckBox_filtrClick();
        QCOMPARE(idsOf(p->ADOQuery1), todays);

        // a user who reads only his own counterparties
        auto& filter = DataModule1->ReadFilters[0];
        const QString kept = filter;
        // The filter is replaced before open(), so it already applies to the query the picker
        // opens with, and then to the search as well.
        filter = OwnOnlyFilter;
        p = open(1);
        // Row 2 was added today too but belongs to user 11, so only row 1 remains.
        QCOMPARE(idsOf(p->ADOQuery1), QList<int>{1});
        search(0, QStringLiteral("Уникальное"));
        // The shared filter is put back ahead of the comparison, because a failing QCOMPARE leaves
        // the function at once and the following tests would inherit the narrowed filter.
        filter = kept;
        // The same text gave 300 and 398 under the normal filter; 398 belongs to user 11 and drops
        // out here.
        QCOMPARE(idsOf(p->ADOQuery1), QList<int>{300});
        QVERIFY(script.said.empty());
    }

    // Pressing search without a chosen field must only show the message: no reload to something
    // else and no filter mark.
    void searchWithoutAField()
    {
        Tfrm_SerchCompanyInDoc* p = open(1);
        p->ui->suiComboBox1->setCurrentIndex(-1);
        p->ui->suiEdit1->setText(QStringLiteral("Уникальное"));
        p->cxButtonSearchClick();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Не указана область поиска, укажите и повторите поиск.")});
        QCOMPARE(idsOf(p->ADOQuery1), todays);
        QVERIFY(!p->ui->CheckBox_filtr->isChecked());
        // choosing a field puts the focus into the box
        p->activateWindow();
        p->ui->suiComboBox1->setFocus();
        p->ui->suiComboBox1->setCurrentIndex(3);
        // The handler is called directly, so the check does not depend on which signal of the
        // combo box it is connected to.
        p->suiComboBox1Change();
        // focusWidget() is asked of the window and not of the application, so it gives the child
        // that would have the focus even if the offscreen window is not active.
        QCOMPARE(p->focusWidget(), static_cast<QWidget*>(p->ui->suiEdit1));
        // an empty box with nothing applied: back to the scope, no message
        script.said.clear();
        p->ui->suiEdit1->clear();
        p->cxButtonSearchClick();
        QVERIFY(script.said.empty());
        QVERIFY(p->ui->cxButtonClear->isHidden());
        QCOMPARE(idsOf(p->ADOQuery1), todays);
    }

    // --- the choice ---

    void modeZeroReopensTheCallersQuery()
    {
        Tfrm_SerchCompanyInDoc* p = open(3);
        // The query is left closed with its parameter unset. The picker finds the parameter by
        // name, fills in the chosen id and opens the query, so the caller's SQL must contain
        // :ID_COMPANY.
        ado::Query* caller = callerQuery("SELECT ID_COMPANY, COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY");
        p->CallerCompanyQuery = caller;
        standOn(311);
        p->cxButtonSelectClick();
        QCOMPARE(p->SelectedCompanyId, 311);
        QVERIFY(caller->active());
        QCOMPARE(caller->fieldByName("COMPANY_NAME").asString(), QStringLiteral("К11"));
        // A choice only hides the picker. The object stays alive and keeps its caller query, so
        // the second half can show it again and choose once more.
        QVERIFY(!p->isVisible());
        // an empty list: id 0, and the caller reopened with it (no counterparty)
        p->show();
        search(0, QStringLiteral("нет такого"));
        QVERIFY(!p->Label_empty->isHidden());
        p->cxButtonSelectClick();
        QCOMPARE(p->SelectedCompanyId, 0);
        QVERIFY(caller->active());
        // No counterparty has the id 0, so the caller's query is open but without rows. Code
        // behind such a caller must expect an empty dataset, not a closed one.
        QVERIFY(caller->isEmpty());
        QCOMPARE(caller->paramByName("ID_COMPANY").value().toInt(), 0);
    }

    void modeOneMovesTheProject()
    {
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY) VALUES (70, 301)");
        Tfrm_SerchCompanyInDoc* p = open(3);
        ado::Query* caller = callerQuery("SELECT ID_COMPANY FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 70");
        // The caller's list is open on the old value 301 and the test never refreshes it. Reading
        // 312 from it later proves that the picker reloaded it after the update.
        caller->open();
        p->PickMode = 1;
        p->ProjectId = 70;
        p->CallerCompanyQuery = caller;
        standOn(312);
        p->cxButtonSelectClick();
        QCOMPARE(scalar("SELECT ID_COMPANY FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 70").toInt(), 312);
        QCOMPARE(caller->fieldByName("ID_COMPANY").asInteger(), 312);
        QVERIFY(!p->isVisible());
    }

    // Moving an attached file asks the right of the attached files first.
    void modeTwoMovesTheAttachment()
    {
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, FILE_NAME_ATACH) VALUES "
             "(80, 301, 'a.txt'), (81, 302, 'b.txt')");
        Tfrm_SerchCompanyInDoc* p = open(3);
        ado::Query* list = callerQuery("SELECT ID_LIST_ATACH_DOC, ID_COMPANY FROM LIST_ATACH_DOCUMENTS ORDER BY 1");
        list->open();
        // The list stands on 81 while 80 is the attachment being moved, so the later check can
        // tell a restored position from a jump to the changed row.
        QVERIFY(list->locate("ID_LIST_ATACH_DOC", 81));
        p->PickMode = 2;
        p->AttachmentId = 80;
        p->CallerCompanyQuery = list;
        standOn(313);
        // without the right: refused, nothing written, the window stays
        p->cxButtonSelectClick();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.")});
        QCOMPARE(scalar("SELECT ID_COMPANY FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 80").toInt(), 301);
        QVERIFY(p->isVisible());
        // with it: written, the list reopened on its former row
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
             "VALUES (7, 12, 'True', 'True')");
        script.said.clear();
        // The right was added after the login and still counts, so it is looked up at the moment
        // of the choice. The same picker and the same standing row are used for the second try.
        p->cxButtonSelectClick();
        QVERIFY(script.said.empty());
        QCOMPARE(scalar("SELECT ID_COMPANY FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 80").toInt(), 313);
        QCOMPARE(list->fieldByName("ID_LIST_ATACH_DOC").asInteger(), 81);
        // Row 0 is attachment 80 because the list is ordered by its first column, and column 1 is
        // ID_COMPANY: the reopened list shows the move although its current row is another one.
        QCOMPARE(list->value(0, 1).toInt(), 313);
        QVERIFY(!p->isVisible());
        // Removes the right again, so that the later tests run with the attached files refused, as
        // set up at the start.
        exec("DELETE FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_MODULE = 12");
    }

    // Mode 3 has two kinds of target: a pair of edits that receive the id and the name as text, or
    // a query that is given the agent's row. Each half sets only its own kind.
    void modeThreeSetsTheAgent()
    {
        // cards: the two edits
        Tfrm_SerchCompanyInDoc* p = open(3);
        QLineEdit idEdit, nameEdit;
        p->PickMode = 3;
        p->AgentIdEdit = &idEdit;
        p->AgentNameEdit = &nameEdit;
        standOn(314);
        p->cxButtonSelectClick();
        QCOMPARE(idEdit.text(), QStringLiteral("314"));
        QCOMPARE(nameEdit.text(), QStringLiteral("К14"));
        QVERIFY(!p->isVisible());
        // payments: the agent query rebuilt on the chosen counterparty
        p = open(3);
        // The starting SQL has none of the agent columns, so the fields read below can exist only
        // if the picker replaced the statement.
        ado::Query* agent = callerQuery("SELECT 1 AS SOMETHING_ELSE");
        agent->open();
        p->PickMode = 3;
        p->TargetQuery = agent;
        standOn(315);
        p->cxButtonSelectClick();
        QVERIFY(agent->active());
        QCOMPARE(agent->recordCount(), 1);
        QCOMPARE(agent->fieldByName("AGENT_NAME").asString(), QStringLiteral("К15"));
        QCOMPARE(agent->fieldByName("ID_AGENT").asInteger(), 315);
        // The column and the parameter share a name but not a value: the row carries -1 there,
        // while the parameter holds the counterparty id 315.
        QCOMPARE(agent->fieldByName("ID_LIST_SPR_AGENT_MONY").asInteger(), -1);
        QCOMPARE(agent->paramByName("ID_LIST_SPR_AGENT_MONY").value().toInt(), 315);
    }

    // Suppliers of goods: a new one added, a duplicate refused with the list on its row.
    void modesFourAndFiveSuppliers()
    {
        // Builds a fresh editable supplier list for goods 5. The update table and the key tell the
        // dataset where and by what its edits are written, so both are set before opening and the
        // key column is part of the SELECT.
        auto suppliers = [&] {
            ado::Query* q = callerQuery("SELECT ID_LIST_TOVAR_SUPPPLIER, ID_TOVAR, ID_COMPANY, COMPANY_NAME "
                                        "FROM LIST_TOVAR_SUPPPLIER WHERE ID_TOVAR = 5 ORDER BY ID_COMPANY");
            q->setUpdateTable("LIST_TOVAR_SUPPPLIER");
            q->setKeyFields({"ID_LIST_TOVAR_SUPPPLIER"});
            q->open();
            return q;
        };
        // Reads the stored suppliers as one ordered text such as "301,302". It needs no condition
        // on the goods, since goods 5 is the only one with suppliers.
        auto companiesOfGoods = [&] {
            return scalar("SELECT string_agg(ID_COMPANY::text, ',' ORDER BY ID_COMPANY) FROM LIST_TOVAR_SUPPPLIER").toString();
        };
        // 4, a duplicate: message, the list back on its row, the window stays
        Tfrm_SerchCompanyInDoc* p = open(3);
        ado::Query* list = suppliers();
        // The list stands on 302 and the duplicate tried is 301. Still reading 302 afterwards
        // shows that the search for duplicates did not leave the list on the row it found.
        QVERIFY(list->locate("ID_COMPANY", 302));
        p->PickMode = 4;
        p->TovarId = 5;
        p->TargetQuery = list;
        standOn(301);
        p->cxButtonSelectClick();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral(" Такой поставщик уже задан для данного товара. ")});
        QCOMPARE(list->fieldByName("ID_COMPANY").asInteger(), 302);
        QVERIFY(p->isVisible());
        QCOMPARE(companiesOfGoods(), QStringLiteral("301,302"));
        // 4, a new one: added, the list reopened, closed
        script.said.clear();
        // The refusal left the picker open, so the user can simply take another counterparty; the
        // mode, the goods and the target list are still set.
        standOn(303);
        p->cxButtonSelectClick();
        QVERIFY(script.said.empty());
        QCOMPARE(companiesOfGoods(), QStringLiteral("301,302,303"));
        QCOMPARE(list->recordCount(), 3);
        QVERIFY(!p->isVisible());
        // 5: the current supplier changed in place, a duplicate refused
        p = open(3);
        list = suppliers();
        // Mode 5 works on the current row of the target list, so the list must stand on the
        // supplier to be replaced: 303 becomes 304, while 301 and 302 stay.
        QVERIFY(list->locate("ID_COMPANY", 303));
        p->PickMode = 5;
        p->TargetQuery = list;
        standOn(302);
        p->cxButtonSelectClick();
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        QVERIFY(p->isVisible());
        script.said.clear();
        standOn(304);
        p->cxButtonSelectClick();
        QVERIFY(script.said.empty());
        QCOMPARE(companiesOfGoods(), QStringLiteral("301,302,304"));
        // This list has a COMPANY_NAME column, so the name must change along with the id;
        // otherwise the row would show the old supplier's name beside the new id.
        QCOMPARE(scalar("SELECT COMPANY_NAME FROM LIST_TOVAR_SUPPPLIER WHERE ID_COMPANY = 304").toString(),
                 QStringLiteral("К4"));
        QVERIFY(!p->isVisible());
        // a write the server refuses: the error box, the window stays, nothing written
        exec("ALTER TABLE LIST_TOVAR_SUPPPLIER ADD CONSTRAINT no_305 CHECK (ID_COMPANY <> 305)");
        p = open(3);
        list = suppliers();
        p->PickMode = 4;
        p->TovarId = 5;
        p->TargetQuery = list;
        standOn(305);
        p->cxButtonSelectClick();
        // A server error arrives as a Plain message, unlike the Info messages of the picker's own
        // refusals. The constraint name in its text shows that the server's reason reaches the
        // user.
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).first().contains(QStringLiteral("no_305")));
        QVERIFY(p->isVisible());
        // The insert that failed must be cancelled. Left in an editing state, the caller's list
        // would carry the refused row along and might try to post it again.
        QCOMPARE(list->state(), ado::DataSetState::Browse);
        QCOMPARE(companiesOfGoods(), QStringLiteral("301,302,304"));
        exec("ALTER TABLE LIST_TOVAR_SUPPPLIER DROP CONSTRAINT no_305");
    }

    // Writes through the caller's own dataset, so the update table and the key are set here too;
    // both the stored row and the dataset's current row are checked.
    void modeSixSetsTheManufacturer()
    {
        Tfrm_SerchCompanyInDoc* p = open(3);
        ado::Query* goods = callerQuery("SELECT ID_TOVAR, ID_MANUFACTURER FROM LIST_TOVAR WHERE ID_TOVAR = 5");
        goods->setUpdateTable("LIST_TOVAR");
        goods->setKeyFields({"ID_TOVAR"});
        goods->open();
        p->PickMode = 6;
        p->TargetQuery = goods;
        standOn(306);
        p->cxButtonSelectClick();
        QCOMPARE(scalar("SELECT ID_MANUFACTURER FROM LIST_TOVAR WHERE ID_TOVAR = 5").toInt(), 306);
        QCOMPARE(goods->fieldByName("ID_MANUFACTURER").asInteger(), 306);
        QVERIFY(!p->isVisible());
    }

    // -1 and any unknown mode only leave the id; the close box leaves nothing.
    void modesThatOnlySelect_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<int>("selected");
        QTest::newRow("-1") << -1 << true << 307;
        QTest::newRow("9") << 9 << true << 307;
        // Mode 0 would fill and open the caller if a choice were made, so a caller still closed
        // proves that the close box runs none of the mode's work.
        QTest::newRow("close box") << 0 << false << 0;
    }
    void modesThatOnlySelect()
    {
        QFETCH(int, mode);
        QFETCH(bool, choose);
        QFETCH(int, selected);
        Tfrm_SerchCompanyInDoc* p = open(3);
        ado::Query* caller = callerQuery("SELECT ID_COMPANY FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY");
        QLineEdit idEdit;
        p->PickMode = mode;
        p->CallerCompanyQuery = caller;
        p->AgentIdEdit = &idEdit;
        standOn(307);
        if (choose)
            p->cxButtonSelectClick();
        else
            QVERIFY(p->close());
        QCOMPARE(p->SelectedCompanyId, selected);
        // The result stays Rejected even after a choice, so a caller has to judge the outcome by
        // SelectedCompanyId and not by the dialog result.
        QCOMPARE(p->result(), int(QDialog::Rejected));
        QVERIFY(!p->isVisible());
        QVERIFY(!caller->active());
        QVERIFY(idEdit.text().isEmpty());
    }

    // A double click and Enter in the grid choose like the button.
    void doubleClickAndEnterChoose()
    {
        Tfrm_SerchCompanyInDoc* p = open(3);
        // Mode -1 only records the id, which keeps this test to the question of whether the key
        // and the mouse reach the choice.
        p->PickMode = -1;
        standOn(308);
        QTableView* table = p->dxDBGrid1DBBandedTableView1->tableWidget();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(p->SelectedCompanyId, 308);
        QVERIFY(!p->isVisible());
        p->show();
        standOn(309);
        // The grid has its own sorting, so the record number of the dataset is translated into a
        // grid row instead of being used as one.
        const int row = p->dxDBGrid1DBBandedTableView1->rowOfRecord(p->ADOQuery1->recNo());
        const QModelIndex cell = table->model()->index(row, 1);
        // visualRect() answers in viewport coordinates, which is why both clicks go to the
        // viewport and not to the table itself.
        const QPoint at = table->visualRect(cell).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        // The earlier choice left 308, so 309 can come only from the double click.
        QCOMPARE(p->SelectedCompanyId, 309);
    }

    // --- the scope tiles and the bar ---

    void tilesChangeTheScope()
    {
        Tfrm_SerchCompanyInDoc* p = open(1);
        QVERIFY(p->ui->_PanelMenuFiter->isHidden());
        // hovering lights the filter box as the main window's boxes, leaving rests it
        const QColor rest = p->ui->box_menu_filter->color();
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        // The events are sent directly, as no real pointer moves offscreen. Entering through the
        // caption and leaving through the box shows that both belong to one hover area.
        QApplication::sendEvent(p->ui->LabelNameOfFilter, &enter);
        QCOMPARE(p->ui->box_menu_filter->color(), p->ui->box_menu_filter->borderColor());
        QApplication::sendEvent(p->ui->box_menu_filter, &leave);
        QCOMPARE(p->ui->box_menu_filter->color(), rest);
        p->ui->box_menu_filter->click();
        QVERIFY(!p->ui->_PanelMenuFiter->isHidden());
        testenv::grabTo(p, QStringLiteral("companypicker_tiles.png"));
        standOn(1);
        // the same scope: nothing happens
        int opened = 0;
        // Counts the reloads from here on. The picker is the context object, so the connection
        // ends when open(4) replaces it further down, before the captured counter goes out of
        // scope.
        connect(p->ADOQuery1, &ado::DataSet::opened, p, [&] { ++opened; });
        p->ui->TileControlItemCompanysToDay->click();
        // Choosing the tile of the current scope must not query the server again, and it leaves
        // the tile panel open.
        QCOMPARE(opened, 0);
        QVERIFY(!p->ui->_PanelMenuFiter->isHidden());
        QCOMPARE(p->ui->LabelNameOfFilter->text(), QStringLiteral("Сегодня"));
        // another scope: reloaded, the focused counterparty kept, the caption set
        p->ui->TileControlItemCompanysAll->click();
        QCOMPARE(opened, 1);
        QCOMPARE(p->ListScope(), 3);
        QVERIFY(idsOf(p->ADOQuery1).contains(300));
        // Row 1 is in both scopes, so the reload can put the focus back on it although the full
        // list holds many more rows.
        QCOMPARE(p->ADOQuery1->fieldByName("ID_COMPANY").asInteger(), 1);
        QVERIFY(p->ui->_PanelMenuFiter->isHidden());
        QCOMPARE(p->ui->LabelNameOfFilter->text(), QStringLiteral("Все"));
        p->ui->box_menu_filter->click();
        p->ui->TileControlItemCompanysFavorit->click();
        QCOMPARE(idsOf(p->ADOQuery1), (QList<int>{305, 306}));
        QCOMPARE(p->ui->LabelNameOfFilter->text(), QStringLiteral("Избранные"));
        // the main window's "Мои компании": own rows, and tiles for 1 to 3 only
        p = open(4);
        QCOMPARE(p->ListScope(), 4);
        const QList<int> own = idsOf(p->ADOQuery1);
        // Rows 2 and 398 belong to user 11. Row 2 matters because it was added today: it must
        // reappear once the today tile is clicked.
        QVERIFY(own.contains(1) && !own.contains(2) && !own.contains(398));
        QList<views::TileItem*> tiles = p->ui->TileControlGroupCompanys->items();
        QCOMPARE(tiles.size(), 3);
        p->ui->TileControlItemCompanysToDay->click();
        QCOMPARE(idsOf(p->ADOQuery1), todays);
    }

    void refreshAndColumnChooser()
    {
        Tfrm_SerchCompanyInDoc* p = open(3);
        standOn(310);
        // The name changes behind the picker's back, so the list goes on holding "К10" until the
        // refresh button reloads it; the id check shows that the reload kept the row.
        exec("UPDATE COMPANY SET COMPANY_NAME = 'К10 новое' WHERE ID_COMPANY = 310");
        p->ui->dxBarButtonRefresh->click();
        QCOMPARE(p->ADOQuery1->fieldByName("ID_COMPANY").asInteger(), 310);
        QCOMPARE(p->ADOQuery1->fieldByName("COMPANY_NAME").asString(), QStringLiteral("К10 новое"));
        // the chooser with no window installed: the failure is said
        RemoveWindowHook(QStringLiteral("Tfrm_SelectVisibleFieldGrid"));
        // The hook taken out above is not put back, so a test placed after this one that needs the
        // chooser has to install it itself.
        p->ui->dxBarButtonTable->click();
        const QStringList info = script.texts(TMessageScript::Info);
        QCOMPARE(info.size(), 1);
        // Only the beginning is compared, as the text after the window's name carries the detail
        // of the failure.
        QVERIFY2(info.first().startsWith(QStringLiteral("Ошибка вызова окна: Tfrm_SelectVisibleFieldGrid")),
                 qPrintable(info.first()));
        QVERIFY(p->isVisible());
    }

    void grabWhileSearching()
    {
        Tfrm_SerchCompanyInDoc* p = open(1);
        p->resize(900, 600);
        // The text matches anywhere in the name, so "К1" finds 301 and 310 to 319, enough rows to
        // fill the grid for the picture.
        search(0, QStringLiteral("К1"));
        QVERIFY(!idsOf(p->ADOQuery1).isEmpty());
        testenv::grabTo(p, QStringLiteral("companypicker_search.png"));
    }
};

// Supplies main() with a QApplication and runs the slots. The moc output is included below because
// a class with Q_OBJECT defined in a .cpp file has no header through which it could be compiled.
QTEST_MAIN(TestCompanyPicker)
#include "tst_companypicker.moc"
