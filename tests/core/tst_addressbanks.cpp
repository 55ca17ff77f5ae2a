// The address builder, the extra-address dialog and the bank directory over a real
// PostgreSQL, offscreen: the composition rule, "Собрать" into the caller's controls,
// adding classifier values (bad input refused), the address type; the banks' server
// search, its panel, the choice copied into requisites rows unposted, the own
// requisites window, the menu's plain list and the export read back.
#include "CoreFixtures.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "ReferenceListHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_AddAdress.h"
#include "Tfrm_BuildAddress.h"
#include "Tfrm_ListBank.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Export.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddAdress.h"
#include "ui_Tfrm_BuildAddress.h"
#include "ui_Tfrm_ListBank.h"
#include "xlsx/WorkbookReader.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Main window link for these tests. The three connection events have to be overridden but do
// nothing here. An export request goes straight to a file without asking the user for a place, so
// a test can read the workbook back.
struct ExportingMainWindow : TMainWindowLink {
    // Where an export is written. initTestCase sets it once, and it must be set before anything
    // calls ExportClick.
    QString file;
    // The default file name passed with the last export request. It stays empty while nothing has
    // been exported, so a test can clear it and then check that a refused export never got this
    // far.
    QString offered;
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    void ExportGridToExcel(grid::TableView* View, const QString& DefaultFileName) override
    {
        // The proposed name is only recorded. The workbook always goes to the path in file,
        // whatever name the caller offers.
        offered = DefaultFileName;
        grid::exportToXlsx(*View, file);
    }
};

// the own-requisites window as the bank directory finds it: its global and its row
class RequisWindow : public QDialog {
public:
    RequisWindow() : QDialog(nullptr)
    {
        ADOQuery_SELECT = new ado::Query(DataModule1->ADOConnection1, this);
        // The window hook hands this window out as a plain QDialog, which has no such member. The
        // object name, equal to the member name, gives a lookup by name something to match.
        ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
        ADOQuery_SELECT->setSql(QStringLiteral("SELECT * FROM LIST_SPR_REQUIS"));
        ADOQuery_SELECT->setUpdateTable(QStringLiteral("LIST_SPR_REQUIS"));
    }
    ado::Query* ADOQuery_SELECT;
};
// Written by the StoreGlobal hook and read by the Global hook, so both sides see the same window.
// It is null until a window has been stored.
QDialog* requisGlobal = nullptr;

} // namespace

// All tests share one database, created once in initTestCase. init empties and refills the tables
// before each test function and each data row, so no row depends on what an earlier one left
// behind.
class TestAddressBanks : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Settings of the fresh database. exec and scalar take the database name from here, so neither
    // can be used before initTestCase has filled it.
    ado::ConnectionSettings db;
    ExportingMainWindow mainWindow;
    QTemporaryDir dir;

    // Works by database name as the owner, not through the connection of the data module. Rows
    // added here are therefore changes made behind the application's back, which it sees only
    // after reading again.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    // Reads outside the application's own queries, so it shows what is stored in the database and
    // not what an unposted row holds in memory.
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    // Selects by exact text. findText gives -1 for a missing text, and the check reports which
    // one. A failed QVERIFY2 leaves only this helper: the calling test is marked as failed but
    // runs on to its next line.
    static void pick(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    // Bank names in the order the grid shows them. Each visible row is first mapped to its record,
    // because row numbers and record numbers need not agree once the grid filters or sorts.
    QStringList banksShown(Tfrm_ListBank* banks)
    {
        QStringList out;
        grid::TableView* v = banks->cxGrid1DBTableView1;
        for (int r = 0; r < v->rowCount(); ++r)
            out << v->value(v->recordOfRow(r), v->columnByFieldName("NAME_BANK")).toString();
        return out;
    }

private Q_SLOTS:
    // The order matters: the connection belongs to the data module, so the module comes first,
    // then the settings of the new database, then the opening. The main window link and the window
    // hooks must be in place before a test opens a window.
    void initTestCase()
    {
        // The tests close their windows one after another. Without this, closing the last visible
        // one would ask the application to quit.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        mainWindow.file = dir.filePath("banks.xlsx");
        // The link points at a member of this test object, so cleanupTestCase sets it back to null
        // while the object still exists.
        MainWindowLink = &mainWindow;
        counterparties::InstallReferenceListWindows();
        TWindowHook hook;
        hook.Create = [] { return static_cast<QDialog*>(new RequisWindow); };
        hook.StoreGlobal = [](QDialog* w) { requisGlobal = w; };
        hook.Global = [] { return requisGlobal; };
        // The key must equal the name chooseIntoOwnRequisites gives to TModalWindow; that is how
        // the RequisWindow above gets created.
        InstallWindowHook(QStringLiteral("Tfrm_Requis"), hook);
    }
    void cleanupTestCase()
    {
        // The link goes first, so nothing can reach the main window during the teardown. The
        // connection is closed while the data module that owns it still exists.
        MainWindowLink = nullptr;
        DataModule1->ADOConnection1->close();
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        // plainListAndExport switches this right off in its second half. Setting it here gives the
        // next test the full rights again.
        DataModule1->GeneralRights.UseSpr = true;
        exec("DELETE FROM S_COUNTRY; DELETE FROM S_CITY; DELETE FROM S_REGION; DELETE FROM S_AREA; DELETE FROM S_ULIC; "
             "DELETE FROM s_type_adress; DELETE FROM s_index_rus; DELETE FROM BANKS_SPR; "
             "DELETE FROM LIST_ADD_ADDRESS_COMPANY; DELETE FROM LIST_SPR_TIP_ADDRESS");
        // Exactly one value in each classifier. addValues relies on it: a count of 2 means the new
        // value was stored, a count of 1 that it was refused.
        exec("INSERT INTO S_COUNTRY (NAME) VALUES ('Россия'); INSERT INTO S_CITY (NAME) VALUES ('Тверь'); "
             "INSERT INTO S_REGION (NAME) VALUES ('Тверская обл.'); INSERT INTO S_AREA (NAME) VALUES ('Заволжский'); "
             "INSERT INTO S_ULIC (NAME) VALUES ('Ленина'); INSERT INTO s_type_adress (name) VALUES ('ул.'); "
             "INSERT INTO s_index_rus (ind) VALUES (170000)");
        // The BIKs are chosen for the searches: "2809" occurs only in 042809679 and "603" only in
        // 049205603. The doubled quote in the SQL text stores the name with a single one, О'Нил.
        exec("INSERT INTO BANKS_SPR (NAME_BANK, CITY_BANK, ADDRESS, BIK, KOR_S, LIC, TELEPHONE, INDEX_BANK) VALUES "
             "('Первый банк', 'Москва', 'ул. Тверская, 1', '044525225', '30101810400000000225', '1481', '111', '101000'), "
             "('Банк \"О''Нил\"', 'Тверь', 'пр. Ленина, 2', '042809679', '30101810700000000679', '2', '222', '170000'), "
             "('Третий', 'Казань', 'ул. Баумана', '049205603', '30101810000000000603', '3', '333', '420000')");
    }
    // QtTest calls this after every row, failed ones included, so the script never stays installed
    // beyond its test.
    void cleanup() { InstallMessageScript(nullptr); }

    // The memo recomposed from the choices in the fixed order, with the prefixes.
    void composition_data()
    {
        QTest::addColumn<QStringList>("chosen");   // classifier=value or detail=value
        QTest::addColumn<QString>("text");
        QTest::newRow("only a city") << QStringList{"city=Тверь"} << "Тверь ";
        // The choices are made in exactly the reverse of the expected order, so the row passes
        // only if the text follows the fixed order and not the order of choosing. Each part ends
        // with a blank, which is why the text does too.
        QTest::newRow("the whole order")
            << QStringList{"kv=5", "dom=12", "ulic=Ленина", "type=ул.", "city=Тверь", "index=170000", "country=Россия"}
            << "Россия 170000 Тверь ул. Ленина дом 12 кв./оф. 5 ";
        QTest::newRow("letter before building")
            << QStringList{"korp=2", "litera=А", "drob=1", "region=Тверская обл.", "area=Заволжский"}
            << "Тверская обл. Заволжский литера А корп. 2 дробь 1 ";
        QTest::newRow("no street type") << QStringList{"ulic=Ленина", "dom=1"} << "Ленина дом 1 ";
        QTest::newRow("nothing") << QStringList{} << "";
    }
    void composition()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, text);
        Tfrm_BuildAddress b;
        b.show();
        // Text typed by hand beforehand shows that recomposing replaces the whole memo and does
        // not append to it.
        b.ui->Memo_address->setPlainText("набранный руками текст");
        for (const QString& c : chosen) {
            // Split at the first equals sign: "city=Тверь" gives the control suffix "city" and the
            // value "Тверь".
            const QString what = c.section('=', 0, 0), value = c.section('=', 1);
            // The suffix alone decides the kind of control. If a combo box of that name exists it
            // is a classifier, otherwise it is a detail typed into a line edit, such as Edit_dom.
            if (auto* box = b.findChild<QComboBox*>("ComboBox_" + what))
                pick(box, value);
            else
                b.findChild<QLineEdit*>("Edit_" + what)->setText(value);
        }
        // With no choices no control changes, so nothing would trigger the recomposition and the
        // typed text would stay. The direct call covers this case.
        if (chosen.isEmpty())
            b.Recompose();
        QCOMPARE(b.ui->Memo_address->toPlainText(), text);
        // A key of 0 means that nothing is chosen. The comparison works both ways: the key must be
        // set when the row picks a city and must be 0 when it does not.
        QCOMPARE(b.ChosenKey(Tfrm_BuildAddress::City) != 0, chosen.contains("city=Тверь"));
    }

    // "Собрать": the memo as edited into the address; city, country, region only when
    // chosen, so an empty city keeps the caller's.
    void build()
    {
        // Declared before the windows that receive pointers to them, so they are destroyed after
        // those windows.
        QLineEdit address, city, country, region;
        city.setText("Старый город");
        country.setText("Старая страна");
        TModalWindow w(QStringLiteral("Tfrm_BuildAddress"), true);
        w.SetObject("AddressEdit", &address).SetObject("CityEdit", &city).SetObject("CountryEdit", &country)
            .SetObject("RegionEdit", &region);
        auto* b = qobject_cast<Tfrm_BuildAddress*>(w.Window());
        b->show();
        pick(b->ui->ComboBox_country, "Россия");
        b->ui->Edit_dom->setText("7");
        // The manual addition has to come last, because each choice or detail composes the memo
        // anew and would wipe it. The memo holds "Россия дом 7 " at this point, so the result is
        // "Россия дом 7 подъезд 2".
        b->ui->Memo_address->setPlainText(b->ui->Memo_address->toPlainText() + "подъезд 2");
        b->BuildClick();
        QCOMPARE(address.text(), QStringLiteral("Россия дом 7 подъезд 2"));
        // No city was chosen, so the old text must survive, while the country picked above
        // replaces the old one.
        QCOMPARE(city.text(), QStringLiteral("Старый город"));
        QCOMPARE(country.text(), QStringLiteral("Россия"));
        QCOMPARE(region.text(), QString());
        QCOMPARE(b->result(), int(QDialog::Accepted));

        // nothing chosen and an empty memo empty the address
        TModalWindow w2(QStringLiteral("Tfrm_BuildAddress"), true);
        // Only the address control is handed over this time, so BuildClick also has to work
        // without the city, country and region controls. The address still holds the text of the
        // first window, which makes the emptying visible.
        w2.SetObject("AddressEdit", &address);
        auto* b2 = qobject_cast<Tfrm_BuildAddress*>(w2.Window());
        b2->show();
        b2->BuildClick();
        QCOMPARE(address.text(), QString());
    }

    // Adding classifier values: stored, the box emptied, the drop-down unchanged; empty,
    // too long, or a postal code that is no whole number: a message, nothing stored.
    void addValues_data()
    {
        QTest::addColumn<int>("classifier");
        QTest::addColumn<QString>("text");
        // The beginning of the expected message. An empty text stands for success and makes
        // addValues check the stored case instead.
        QTest::addColumn<QString>("said");       // empty: stored
        QTest::addColumn<QString>("countSql");
        QTest::addColumn<int>("count");
        const int street = Tfrm_BuildAddress::Street, index = Tfrm_BuildAddress::Index,
                  type = Tfrm_BuildAddress::StreetType, city = Tfrm_BuildAddress::City;
        QTest::newRow("street") << street << "Садовая" << "" << "SELECT count(*) FROM s_ulic" << 2;
        QTest::newRow("empty street") << street << "" << "Укажите наименование улицы .." << "SELECT count(*) FROM s_ulic" << 1;
        // One character over the limit of 60. The type row below does the same with 11 against 10,
        // while the city row shows that 30 characters are still accepted there.
        QTest::newRow("street of 61") << street << QString(61, 'x') << "Наименование длиннее 60 знаков"
                                      << "SELECT count(*) FROM s_ulic" << 1;
        QTest::newRow("type of 11") << type << QString(11, 'x') << "Наименование длиннее 10 знаков"
                                    << "SELECT count(*) FROM s_type_adress" << 1;
        QTest::newRow("city of 30") << city << QString(30, 'x') << "" << "SELECT count(*) FROM S_CITY" << 2;
        QTest::newRow("postal code") << index << "170001" << "" << "SELECT count(*) FROM s_index_rus" << 2;
        QTest::newRow("empty postal code") << index << "" << "Укажите новый индекс." << "SELECT count(*) FROM s_index_rus" << 1;
        QTest::newRow("postal code of letters") << index << "17A" << "Индекс должен быть целым числом"
                                                << "SELECT count(*) FROM s_index_rus" << 1;
    }
    void addValues()
    {
        QFETCH(int, classifier);
        QFETCH(QString, text);
        QFETCH(QString, said);
        QFETCH(QString, countSql);
        QFETCH(int, count);
        Tfrm_BuildAddress b;
        b.show();
        auto c = Tfrm_BuildAddress::Classifier(classifier);
        QComboBox* box = b.Box(c);
        // A known position to start from. The text shown here is compared again at the end, since
        // adding a value must not change the user's choice, whether it was stored or refused.
        box->setCurrentIndex(0);
        const QString before = box->currentText();
        // mid(9) cuts off the nine characters of "ComboBox_", so ComboBox_city leads to the line
        // edit Edit_new_city.
        QLineEdit* edit = b.findChild<QLineEdit*>("Edit_new_" + box->objectName().mid(9));
        edit->setText(text);
        b.AddClassifierValue(c);
        QCOMPARE(scalar(countSql).toInt(), count);
        if (said.isEmpty()) {
            QVERIFY(script.said.empty());
            QVERIFY(edit->text().isEmpty());
            QCOMPARE(box->count(), 2);
            QCOMPARE(b.List(c)->recNo(), 1);
        } else {
            QCOMPARE(script.said.size(), size_t(1));
            // Only the beginning is compared, so a message may go on after the expected words.
            QVERIFY2(script.said[0].text.startsWith(said), qPrintable(script.said[0].text));
        }
        QCOMPARE(box->currentText(), before);
    }

    // The extra address: the type by its text, the row written, the caller's list read
    // again; without a type a message and nothing written; too long an address refused.
    void extraAddress()
    {
        // The ids 4 and 5 differ from any position in a two-item list. The check for 5 at the end
        // therefore proves that the key of the chosen type was written, not its index.
        exec("INSERT INTO LIST_SPR_TIP_ADDRESS (ID_TIP_ADDRESS, TIP_ADDRESS) VALUES (4, 'Почтовый'), (5, 'Склад')");
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql("SELECT * FROM LIST_ADD_ADDRESS_COMPANY WHERE ID_COMPANY = 9");
        // Opened before the dialog, while the table is empty. Its record count can become 1 later
        // only if the dialog reads this query again after writing.
        caller.open();
        {
            TModalWindow w(QStringLiteral("Tfrm_AddAdress"), true);
            w.Set("CompanyId", 9).SetObject("CallerAddressQuery", &caller);
            auto* a = qobject_cast<Tfrm_AddAdress*>(w.Window());
            a->show();
            // The remark is filled in before the first, refused attempt, to check that a refusal
            // keeps what the user has typed.
            a->ui->Memo_prim->setPlainText("до 18:00");
            a->ui->Memo_address->setPlainText("Тверь\nул. Ленина, 1");
            a->AddClick();
            QCOMPARE(script.texts(), QStringList{"Вы забыли указать тип адреса."});
            QVERIFY(a->isVisible());
            QCOMPARE(a->ui->Memo_prim->toPlainText(), QStringLiteral("до 18:00"));
            a->ui->ComboBox_type->setCurrentIndex(a->ui->ComboBox_type->findText("Склад"));
            // 256 characters, one more than the column takes. The type is now chosen, so only the
            // length can be the reason for the refusal.
            a->ui->Memo_address->setPlainText(QString(256, 'x'));
            a->AddClick();
            // The message about the missing type is still in the list, so the new one is looked
            // for at its end.
            QVERIFY(script.texts().last().startsWith("Адрес длиннее 255 знаков"));
            a->ui->Memo_address->setPlainText("Тверь\nул. Ленина, 1");
            a->AddClick();
            QVERIFY(!a->isVisible());
        }
        QCOMPARE(caller.recordCount(), 1);
        // The line break typed into the memo must arrive in the database unchanged.
        QCOMPARE(caller.fieldByName("ADD_ADDRESS_COMPANY").asString(), QStringLiteral("Тверь\nул. Ленина, 1"));
        QCOMPARE(caller.fieldByName("PRIM_ADDRESS_COMPANY").asString(), QStringLiteral("до 18:00"));
        QCOMPARE(caller.fieldByName("ID_TIP_ADDRESS").asInteger(), 5);
    }

    // Server search by area: digits of the BIK, kept by "Обновить", ended by unticking;
    // a quote in a name; the panel and the box's clear glyph.
    void search()
    {
        TModalWindow w(QStringLiteral("Tfrm_ListBank"), true);
        auto* banks = qobject_cast<Tfrm_ListBank*>(w.Window());
        banks->show();
        QCOMPARE(banks->ui->ComboBox_area->currentText(), QStringLiteral("БИК"));
        QVERIFY(!banks->ui->Panel_search->isVisible());
        // These digits stand in the middle of 042809679, so the search must match anywhere in the
        // BIK and not just at its beginning.
        banks->ui->ButtonEdit_find->setText("2809");
        banks->SearchClick();
        QCOMPARE(banksShown(banks), QStringList{"Банк \"О'Нил\""});
        QVERIFY(banks->ui->Panel_search->isVisible());
        QVERIFY(banks->ui->CheckBox_search->isChecked());
        // Added behind the application's back, with a BIK that also contains 2809. It can appear
        // only if the refresh asks the server again, and the other two banks stay away only if the
        // search condition is kept.
        exec("INSERT INTO BANKS_SPR (NAME_BANK, BIK) VALUES ('Четвёртый', '042809001')");
        banks->RefreshClick();
        QCOMPARE(banksShown(banks), (QStringList{"Банк \"О'Нил\"", "Четвёртый"}));
        // The glyph empties the text box but does not end the search. Only unticking the check box
        // does that.
        banks->ui->ButtonFindClear->click();
        QVERIFY(banks->ui->ButtonEdit_find->text().isEmpty());
        QVERIFY(banks->SearchInForce());
        banks->ui->CheckBox_search->setChecked(false);
        // The three banks from init and the one added above.
        QCOMPARE(banksShown(banks).size(), 4);
        QVERIFY(!banks->ui->Panel_search->isVisible());

        banks->ui->ComboBox_area->setCurrentIndex(banks->ui->ComboBox_area->findText("Наименование"));
        // The quote would end an SQL text literal early if it were pasted into the statement as it
        // is. The search must treat it as an ordinary character of the name.
        banks->ui->ButtonEdit_find->setText("О'Н");
        banks->SearchClick();
        QCOMPARE(banksShown(banks), QStringList{"Банк \"О'Нил\""});
        // A percent sign matches everything in an SQL LIKE pattern. Here it has to be taken
        // literally, and as no bank name contains one, the list must be empty.
        banks->ui->ButtonEdit_find->setText("%");
        banks->SearchClick();
        QCOMPARE(banksShown(banks), QStringList{});
        banks->ui->ComboBox_area->setCurrentIndex(-1);
        banks->ui->ButtonEdit_find->setText("Банк");
        banks->SearchClick();
        // The whole list of messages is compared, so this also proves that none of the searches
        // above said anything.
        QCOMPARE(script.texts(), QStringList{"Не указана область поиска, укажите и повторите поиск."});
    }

    // The choice copied into the five bank columns of either kind of requisites row,
    // the row left unposted; other columns untouched.
    void chooseIntoRequisites_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        // The order is part of the test: chooseIntoRequisites compares these columns by position
        // with name, address, city, account and BIK of the chosen bank.
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("untouched");
        QTest::newRow("legal") << 1 << "LIST_REQUIS_COMPANY"
                               << QStringList{"BANK_NAME", "ADRES_BANK", "GOROD_BANKA", "KS", "BIK"} << "INN_BANKA";
        QTest::newRow("private") << 2 << "LIST_REQUIS_FIZ"
                                 << QStringList{"BANK_NAME_REQUIS_FIZ", "ADRES_BANK_FIZ", "GOROD_BANKA_FIZ",
                                                "KS_REQUIS_FIZ", "BIK_BANK"}
                                 << "RS_REQUIS_FIZ";
    }
    void chooseIntoRequisites()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QString, untouched);
        // The row starts with a company id and a marker in the column that must stay untouched.
        // The bank columns are not filled, which the last check of this test relies on.
        exec(QStringLiteral("DELETE FROM %1; INSERT INTO %1 (ID_COMPANY, %2) VALUES (1, 'было')").arg(table, untouched));
        ado::Query row(DataModule1->ADOConnection1);
        row.setSql("SELECT * FROM " + table);
        row.setUpdateTable(table);
        row.open();
        // The caller's row is already being edited when the directory opens, as with a requisites
        // form in use. The choice must go into this edit and leave it open.
        row.edit();
        TModalWindow w(QStringLiteral("Tfrm_ListBank"), true);
        w.Set("RequisitesKind", kind).SetObject("RequisitesQuery", &row);
        w.SetCommandEnabled("ToolButton1", true);
        auto* banks = qobject_cast<Tfrm_ListBank*>(w.Window());
        banks->show();
        QVERIFY(banks->ADOQuery_SELECT->locate("BIK", "042809679"));
        banks->ChooseClick();
        QVERIFY(!banks->isVisible());
        const QStringList expected{"Банк \"О'Нил\"", "пр. Ленина, 2", "Тверь", "30101810700000000679", "042809679"};
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(row.fieldByName(columns[i]).asString(), expected[i]);
        QCOMPARE(row.fieldByName(untouched).asString(), QStringLiteral("было"));
        QCOMPARE(row.state(), ado::DataSetState::Edit);
        // The counterpart of the state check: the values are in the edited row, but the first bank
        // column is still NULL in the database, so nothing was posted.
        QCOMPARE(scalar("SELECT count(*) FROM " + table + " WHERE " + columns[0] + " IS NOT NULL").toInt(), 0);
    }

    // The own requisites are not handed over as a query. The directory gets just a flag and has to
    // find the open window through the hook, so that window is created first and outlives the
    // directory.
    void chooseIntoOwnRequisites()
    {
        exec("DELETE FROM LIST_SPR_REQUIS; INSERT INTO LIST_SPR_REQUIS (KR_NAME) VALUES ('Своя фирма')");
        TModalWindow requis(QStringLiteral("Tfrm_Requis"), true);
        auto* own = static_cast<RequisWindow*>(requis.Window());
        // Opened but not put into edit mode, unlike in chooseIntoRequisites. The Edit state
        // checked below must therefore come from the choice itself.
        own->ADOQuery_SELECT->open();
        TModalWindow w(QStringLiteral("Tfrm_ListBank"), true);
        w.Set("OwnRequisites", true);
        w.SetCommandEnabled("ToolButton1", true);
        auto* banks = qobject_cast<Tfrm_ListBank*>(w.Window());
        banks->show();
        QVERIFY(banks->ADOQuery_SELECT->locate("BIK", "044525225"));
        // The choice is made with the Return key here, so the key handling of the grid is covered
        // as well. plainListAndExport checks that the same key does nothing in the plain list.
        QTest::keyClick(banks->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
        QVERIFY(!banks->isVisible());
        QCOMPARE(own->ADOQuery_SELECT->state(), ado::DataSetState::Edit);
        QCOMPARE(own->ADOQuery_SELECT->fieldByName("BANK_NAME").asString(), QStringLiteral("Первый банк"));
        QCOMPARE(own->ADOQuery_SELECT->fieldByName("KS").asString(), QStringLiteral("30101810400000000225"));
        QCOMPARE(own->ADOQuery_SELECT->fieldByName("BIK").asString(), QStringLiteral("044525225"));
    }

    // The menu's plain list: gestures inert; without USE_SPR no add, delete, export or
    // editing, yet searching works; the export read back.
    void plainListAndExport()
    {
        {
            TModalWindow w(QStringLiteral("Tfrm_ListBank"), true);
            w.Set("ListOnly", 1);
            auto* banks = qobject_cast<Tfrm_ListBank*>(w.Window());
            banks->show();
            QVERIFY(!banks->ChoiceButton->isEnabled());
            QTableView* table = banks->cxGrid1DBTableView1->tableWidget();
            const QRect cell = table->visualRect(
                table->model()->index(0, banks->cxGrid1DBTableView1->columnByFieldName("NAME_BANK")->index()));
            // A table view receives mouse events through its viewport, and visualRect is in
            // viewport coordinates too. Key events go to the table itself.
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::keyClick(table, Qt::Key_Return);
            QVERIFY(banks->isVisible());
            banks->ExportClick();
            QCOMPARE(mainWindow.offered, QStringLiteral("BankList.xlsx"));
            xlsx::WorkbookReader reader(mainWindow.file);
            const xlsx::SheetData sheet = reader.readSheet(0);
            // The heading row and the three banks.
            QCOMPARE(sheet.rowCount(), 4);
            QCOMPARE(sheet.value(0, 0).toString(), QStringLiteral("Наименование"));
            QCOMPARE(sheet.value(0, 5).toString(), QStringLiteral("БИК"));
            QCOMPARE(sheet.value(2, 0).toString(), QStringLiteral("Банк \"О'Нил\""));
            // The BIK must come back with its leading zero, so it has to be exported as text; as a
            // number it would read 42809679.
            QCOMPARE(sheet.value(2, 5).toString(), QStringLiteral("042809679"));
        }
        {
            // Switched off before the window is created, so the window starts without the right.
            DataModule1->GeneralRights.UseSpr = false;
            // The first half left "BankList.xlsx" here, which would hide whether the second window
            // exports.
            mainWindow.offered.clear();
            TModalWindow w(QStringLiteral("Tfrm_ListBank"), true);
            auto* banks = qobject_cast<Tfrm_ListBank*>(w.Window());
            banks->show();
            QVERIFY(!banks->dxBarButton1->isEnabled());
            QVERIFY(!banks->dxBarButton3->isEnabled());
            QVERIFY(!banks->ui->dxBarButton5->isEnabled());
            QVERIFY(!banks->cxGrid1DBTableView1->editing());
            // Called directly, past the disabled button, so the handler itself must refuse when
            // the right is missing.
            banks->ExportClick();
            QVERIFY(mainWindow.offered.isEmpty());
            banks->ui->ButtonEdit_find->setText("603");
            banks->SearchClick();
            QCOMPARE(banksShown(banks), QStringList{"Третий"});
        }
    }
};

QTEST_MAIN(TestAddressBanks)
#include "tst_addressbanks.moc"
