// The counterparty import on PostgreSQL through its real window: a workbook opened
// from the window's open button, columns mapped, "Запустить" run on the worker, and
// what the database holds afterwards; the checks before a run, the enabling rules,
// duplicates by name and by phone within the file, the row kinds, dates, refused rows
// and their list, a cancel, the preview and a hostile file.
#include "CounterpartyImport.h"
#include "DataModuleTestBase.h"
#include "ImportHooks.h"
#include "TestDatabase.h"
#include "Tfrm_DataPumpFromExcel.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_DataPumpFromExcel.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>

namespace {

// a workbook of one sheet: texts, numbers and dates (QDate) by row and column
void writeBook(const QString& fileName, const QList<QVariantList>& rows)
{
    // libxlsxwriter takes the name as bytes, hence encodeName; the file appears on disk only when
    // workbook_close below succeeds.
    lxw_workbook* wb = workbook_new(QFile::encodeName(fileName).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    lxw_format* date = workbook_add_format(wb);
    // A worksheet has no date type of its own: a date is a number, and only the cell's number
    // format tells a reader to take it as one. Without this format a birth date would read back as
    // a plain number.
    format_set_num_format(date, "dd.mm.yyyy");
    // Rows and columns count from zero here and from one in a cell address, so rows.at(0),
    // normally the captions, is sheet row 1 and the first data row is row 2. The error texts
    // expected further down use the sheet's numbering.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant& v = rows.at(r).at(c);
            // The type is asked before any conversion, because a QDate would also convert to a
            // string and would then be written as text instead of a date cell.
            if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &dt, date);
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            } else if (!v.toString().isEmpty()) {
                // An empty string and a null QVariant both come here as empty text and write no
                // cell at all, so a QString() or QVariant() in a row means a missing cell, not a
                // cell with an empty string.
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
    // Closing writes the file and frees the workbook. QCOMPARE in a helper returns from the helper
    // only; the failure is recorded, but the calling test goes on to its next statement.
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
}

const QVariantList Header{QStringLiteral("Название"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                          QStringLiteral("Признак"), QStringLiteral("Телефон"), QStringLiteral("Почта"),
                          QStringLiteral("Контакт"), QStringLiteral("Должность"), QStringLiteral("ИНН"),
                          QStringLiteral("Адрес склада"), QStringLiteral("Штат"), QStringLiteral("Дата рождения"),
                          QStringLiteral("Город")};

} // namespace

// Drives the import window and, for a few cases, the import function beneath it. The reference
// lists, rights and custom fields are put in once by initTestCase; imported data and the window
// are renewed around each test and each data row, so no mapping or counterparty carries over. Most
// tests go the same way: writeBook, openBook, chooseWholeFile, choose per column, run, then
// queries on the tables.
class TestCounterpartyImport : public DataModuleTestBase {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Owns the window and lives from init() to cleanup(). It has to be gone before the test's
    // database work is ended, so both cleanups reset it first.
    std::unique_ptr<TModalWindow> m_window;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Unchecked cast: it holds because newWindow() creates no other kind of window, and it needs
    // m_window to be set.
    Tfrm_DataPumpFromExcel* win() const { return static_cast<Tfrm_DataPumpFromExcel*>(m_window->Window()); }
    // Finds a control by object name and gives null for an unknown name. choose() checks for that;
    // the tests that call box() directly rely on the name being right.
    QComboBox* box(const QString& name) const { return win()->findChild<QComboBox*>(name); }

    // a new window through the product's hook, shown (its lists loaded)
    void newWindow()
    {
        // The modal wrapper is only a holder here: the window is shown with show(), not run
        // modally, so the test keeps control and can press its buttons by calling the slots.
        m_window = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_DataPumpFromExcel"), true);
        win()->show();
        QVERIFY(QTest::qWaitForWindowExposed(win()));
    }
    void openBook(const QString& file)
    {
        // The path must be in the script before the click, since the click handler takes its file
        // from there within the same call. The saving of the error list is fed the same way.
        script.files = {file};
        win()->Button_openClick();
    }
    // Selects an item by its text. Names that begin with "Combo" or "cb_" are taken whole, others
    // are short for a mapping control: "INN" becomes CommonComboBox_INN, while cb_AddressType1
    // stays as it is.
    void choose(const QString& control, const QString& text)
    {
        QComboBox* b = box(control.startsWith(QLatin1StringView("Combo")) || control.startsWith(QLatin1StringView("cb_"))
                               ? control : QStringLiteral("CommonComboBox_") + control);
        QVERIFY2(b, qPrintable(control));
        // findText gives the first exact match, letter case included. With equal captions in the
        // list that is the leftmost one.
        const int i = b->findText(text);
        // An absent text gives -1, and passing that on would silently clear the box; the check
        // names the control and the text instead.
        QVERIFY2(i >= 0, qPrintable(control + QStringLiteral(": ") + text));
        b->setCurrentIndex(i);
    }
    // the whole-file values every run needs
    void chooseWholeFile()
    {
        // MANAGERS holds this name twice, under 10 and 11; threeRows() expects 10 to be stored.
        // The default kind is not chosen here: the tests rely on the window starting with the
        // legal one.
        choose(QStringLiteral("ComboBox_ID_MANAGER"), QStringLiteral("Иванов Иван"));
        choose(QStringLiteral("ComboBox_ID_VID_COMPANY"), QStringLiteral("Дилер"));
        choose(QStringLiteral("ComboBox_ID_LIST_STATUS_COMPANY"), QStringLiteral("Новый"));
        choose(QStringLiteral("ComboBox_ID_CATEGORY"), QStringLiteral("Крупный"));
    }
    void run()
    {
        // The spy is connected before the click so that no early end of the run is missed.
        QSignalSpy ended(win(), &Tfrm_DataPumpFromExcel::RunFinished);
        win()->BitBtn1Click();
        // A run refused by its checks never starts and sends no signal, so waiting for one would
        // only burn the two minutes. wait() counts just a signal that arrives while it waits.
        if (win()->Running())
            QVERIFY(ended.wait(120000));
    }
    // The text is appended to the FROM as it stands, so a caller may add a condition;
    // serverRefusals() passes a table with its WHERE.
    int count(const QString& table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    QString names()
    {
        // Names in order of their ids, joined by a bar. With no counterparty string_agg gives
        // NULL, which reads as an empty string.
        return scalar(QStringLiteral("SELECT string_agg(COMPANY_NAME::text, '|' ORDER BY ID_COMPANY) FROM COMPANY"))
            .toString();
    }
    void grab(const QString& name)
    {
        // Pictures go to "grabs" under the working directory of the run, not beside the sources;
        // mkpath succeeds when the folder is already there.
        const QString dir = QDir::current().filePath(QStringLiteral("grabs"));
        QDir().mkpath(dir);
        QVERIFY(win()->grab().save(dir + u'/' + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    // Seeds what the tests share and do not change. The ids differ between the lists (manager 10,
    // type 5, status 6, category 7), so a value stored in the wrong column shows up in
    // threeRows().
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        openDatabase([] { imports::InstallImportWindows(); });
        // Users 10 and 11 share a name and a group; user 12 belongs to group 8, which gets no
        // right to import.
        exec(QStringLiteral(
            "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ID_GROUP) VALUES "
            "(10, 'Иванов Иван', 'True', 7), (11, 'Иванов Иван', 'True', 7), (12, 'Петров Пётр', 'True', 8)"));
        // Both groups get the same full rights on the modules, so the Excel right set next is the
        // only difference between them and the only cause for the refusal of user 12.
        for (int m : {1, 2, 3, 4, 5, 20})
            exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                                "VALUES (7, %1, 'True', 'True'), (8, %1, 'True', 'True')").arg(m));
        exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_IMPORT_FROM_EXCEL) "
                            "VALUES (7, 'True'), (8, 'False')"));
        exec(QStringLiteral("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (5, 'Дилер')"));
        exec(QStringLiteral("INSERT INTO LIST_STATUS_COMPANY (ID_LIST_STATUS_COMPANY, STATUS_COMPANY) VALUES (6, 'Новый')"));
        exec(QStringLiteral("INSERT INTO LIST_SPR_CATEGORY (ID, NAME) VALUES (7, 'Крупный')"));
        // "Склад" stands twice on purpose, under 21 and 23: the window must resolve the name to
        // the first id.
        exec(QStringLiteral("INSERT INTO LIST_SPR_TIP_ADDRESS (ID_TIP_ADDRESS, TIP_ADDRESS) VALUES "
                            "(21, 'Склад'), (22, 'Офис'), (23, 'Склад')"));
        // custom fields of the counterparties: one offered, three not
        exec(QStringLiteral("ALTER TABLE COMPANY ADD COLUMN ADD_STAFF integer"));
        exec(QStringLiteral("ALTER TABLE COMPANY ADD COLUMN ADD_PHOTO bytea"));
        exec(QStringLiteral("ALTER TABLE COMPANY ADD COLUMN ADD_OLD citext"));
        // Each row that must not be offered breaks one condition: a picture type, deleted, not
        // enabled, or belonging to module 2. The offered one has IS_DELETED NULL, so NULL has to
        // count as not deleted.
        exec(QStringLiteral(
            "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
            "ENABLED_FILED, IS_DELETED) VALUES "
            "(1, 'ADD_STAFF', 'int', 'Штат', 'True', NULL), (1, 'ADD_PHOTO', 'image', 'Фото', 'True', 0), "
            "(1, 'ADD_OLD', 'varchar', 'Старое', 'True', 1), (1, 'ADD_OLD', 'varchar', 'Скрытое', 'False', 0), "
            "(2, 'ADD_STAFF', 'int', 'Чужое', 'True', 0)"));
        // Comes after the inserts because user 10 and the rights of group 7 must exist by then.
        // The name of this user is also what threeRows() finds as the creator of each
        // counterparty.
        testdb::logInAs(DataModule1->ADOConnection1, 10);
    }
    void cleanupTestCase()
    {
        // A reset of an empty pointer does nothing, so this is harmless after cleanup() and still
        // puts the window before the closing of the database.
        m_window.reset();
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // Only the tables an import fills are emptied; the reference lists of initTestCase stay.
        // The tests sort by ID_COMPANY but never compare its value, so it does not matter from
        // where the ids go on.
        for (const char* t : {"COMPANY", "LIST_CONTACT_MAN", "LIST_TELEPHONES", "LIST_EMAIL_CLIENT",
                              "LIST_ADD_ADDRESS_COMPANY", "LIST_REQUIS_COMPANY", "LIST_REQUIS_FIZ"})
            exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Opened last, so its lists are loaded from the tables as the test will use them.
        newWindow();
    }
    void cleanup()
    {
        m_window.reset();
        endTest();
    }

    // The lists of the whole file and the captions: types of addresses with the first
    // id of a name, only live, enabled, non-picture custom fields of the counterparties,
    // captions in column order without empty ones, the leftmost of equal captions.
    void listsAndCaptions()
    {
        // Four fits a blank item and the three seeded types: the box keeps both "Склад" entries,
        // and only the map from name to id settles on one.
        QCOMPARE(box(QStringLiteral("cb_AddressType3"))->count(), 4);
        QCOMPARE(win()->AddressTypeIdByName.value(QStringLiteral("Склад")), QStringLiteral("21"));
        // The blank item and "Штат"; the other four rows of the registry are left out.
        QCOMPARE(box(QStringLiteral("cb_AddFieldList10"))->count(), 2);
        QCOMPARE(box(QStringLiteral("cb_AddFieldList1"))->itemText(1), QStringLiteral("Штат"));
        QCOMPARE(win()->MappingControls().size(), 104);
        // The letters count from zero: Z is at 25, so 26 is the first with two letters.
        QCOMPARE(Tfrm_DataPumpFromExcel::ColumnLetters().at(26), QStringLiteral("AA"));
        // CZ is column 26 + 3 × 26 = 104, the last one whose caption is read.
        QCOMPARE(Tfrm_DataPumpFromExcel::HeaderCells().last(), QStringLiteral("CZ1"));
        QVERIFY(!win()->ui->cxButton2->isEnabled());

        const QString file = path(QStringLiteral("captions.xlsx"));
        // Gives A "Название", no cell in B, C "Телефон", D the number 2024 and E "Телефон" again:
        // a gap, a numeric caption and a repeated one in a single row.
        writeBook(file, {{QStringLiteral("Название"), QString(), QStringLiteral("Телефон"), 2024.0,
                          QStringLiteral("Телефон")}});
        openBook(file);
        QVERIFY(win()->ui->cxButton2->isEnabled());
        QStringList items;
        // Item 0 is the blank one that means "not mapped", so the captions start at 1.
        for (int i = 1; i < box(QStringLiteral("CommonComboBox_NAME"))->count(); ++i)
            items << box(QStringLiteral("CommonComboBox_NAME"))->itemText(i);
        // The gap in B leaves no item, the number reads without decimals, and both equal captions
        // stay in the list.
        QCOMPARE(items, (QStringList{QStringLiteral("Название"), QStringLiteral("Телефон"), QStringLiteral("2024"),
                                     QStringLiteral("Телефон")}));
        QCOMPARE(box(QStringLiteral("CommonComboBox_INN"))->count(), 5);
        // C and not E: of equal captions the leftmost column wins, so choosing the second
        // "Телефон" still reads column C.
        QCOMPARE(win()->ColumnByCaption.value(QStringLiteral("Телефон")), QStringLiteral("C"));
        // The caption gives the column and the argument the sheet row: "2024" is in D, hence D17.
        // A caption that is not in the workbook gives an empty address rather than some default
        // cell.
        QCOMPARE(win()->CellAddressFor(QStringLiteral("2024"), 17), QStringLiteral("D17"));
        QCOMPARE(win()->CellAddressFor(QStringLiteral("нет такого"), 17), QString());

        // a second workbook leaves only its own captions
        const QString second = path(QStringLiteral("second.xlsx"));
        writeBook(second, {{QStringLiteral("Другое")}});
        openBook(second);
        // The blank item and "Другое". The map is checked as well, since a caption left from the
        // first workbook would send a column that the second does not have.
        QCOMPARE(box(QStringLiteral("CommonComboBox_CITY"))->count(), 2);
        QVERIFY(!win()->ColumnByCaption.contains(QStringLiteral("Телефон")));
        grab(QStringLiteral("import-window"));
    }

    // Three rows: a legal entity with two contact persons, their phones and e-mails, an
    // extra address and legal requisites; a private person told by the kind column with
    // its birth date; a legal entity with a custom-field value.
    void threeRows()
    {
        const QString file = path(QStringLiteral("three.xlsx"));
        // The third data row has no kind cell and takes the default. The empty cells matter too:
        // they must end as NULL in the table, which the joined strings below would show.
        writeBook(file, {Header,
                         {QStringLiteral("Ромашка"), QString(), QString(), QStringLiteral("ООО"),
                          QStringLiteral("+7 (900) 111-22-33"), QStringLiteral("info@romashka.ru"),
                          QStringLiteral("Сидоров С. С."), QStringLiteral("директор"), QStringLiteral("7701234567"),
                          QStringLiteral("Москва, Складская 1"), 12.0, QVariant(), QStringLiteral("Москва")},
                         // the row check goes by the default kind (legal): the name cell is filled
                         {QStringLiteral("Кузнецова А."), QStringLiteral("Кузнецова"), QStringLiteral("Анна"),
                          QStringLiteral("физлицо"),
                          QStringLiteral("8 912 000 00 01"), QString(), QString(), QString(), QString(), QString(),
                          QVariant(), QDate(1980, 3, 5), QStringLiteral("Тверь")},
                         {QStringLiteral("Лютик"), QString(), QString(), QString(), QString(), QString(), QString(),
                          QString(), QString(), QString(), 7.0, QVariant(), QString()}});
        openBook(file);
        chooseWholeFile();
        // The order matters for "YUR_FIZ": choosing the kind column is what makes the substring
        // fields usable, so it comes before the text set after the loop.
        for (const auto& [control, caption] : QList<QPair<QString, QString>>{
                 {QStringLiteral("NAME"), QStringLiteral("Название")},
                 {QStringLiteral("YUR_FIZ"), QStringLiteral("Признак")},
                 {QStringLiteral("CONTACT_MAN_NAME_1"), QStringLiteral("Контакт")},
                 {QStringLiteral("DISCRIPTION_CONTACT_MAN_1"), QStringLiteral("Должность")},
                 {QStringLiteral("TELEPHONE1"), QStringLiteral("Телефон")},
                 {QStringLiteral("EMAIL1"), QStringLiteral("Почта")},
                 {QStringLiteral("INN"), QStringLiteral("ИНН")},
                 {QStringLiteral("ADD_ADDRESS_COMPANY_1"), QStringLiteral("Адрес склада")},
                 {QStringLiteral("ADD_FIELD1_VALUE"), QStringLiteral("Штат")},
                 {QStringLiteral("CITY"), QStringLiteral("Город")}})
            choose(control, caption);
        // Only the private substring is given. "физлицо" upper-cased is "ФИЗЛИЦО" and contains
        // "ФИЗ", so that row is private; "ООО" and the empty cell do not contain it and fall to
        // the default, legal.
        win()->ui->TextEditFIZ->setText(QStringLiteral("ФИЗ"));   // enables the private-person controls
        choose(QStringLiteral("FAM_FIZ"), QStringLiteral("Фамилия"));
        choose(QStringLiteral("NAME_FIZ"), QStringLiteral("Имя"));
        choose(QStringLiteral("DATE_HAPY"), QStringLiteral("Дата рождения"));
        choose(QStringLiteral("cb_AddressType1"), QStringLiteral("Склад"));
        // A custom field needs two choices tied by their number: cb_AddFieldList1 says which
        // field, ADD_FIELD1_VALUE from which column.
        choose(QStringLiteral("cb_AddFieldList1"), QStringLiteral("Штат"));
        run();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Импорт данных завершен")});
        QCOMPARE(win()->ui->LabelProcessed->text(), QStringLiteral("3"));
        QVERIFY2(win()->ErrorLines().isEmpty(), qPrintable(win()->ErrorLines().join(u'\n')));

        // For the private person the name is built from surname and first name; the "Кузнецова А."
        // of the name column is not stored.
        QCOMPARE(names(), QStringLiteral("Ромашка|Кузнецова Анна|Лютик"));
        // concat_ws leaves out NULLs, so the strings differ in length: the first has no birth
        // date, the second no ADD_STAFF, and in the third the city is missing and the second 7 is
        // ADD_STAFF. An empty string stored instead of NULL would show as two commas in a row.
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT string_agg(concat_ws(',', YUR_FIZ, ID_MANAGER, ID_VID_COMPANY, ID_LIST_STATUS_COMPANY, "
                     "ID_CATEGORY, CITY, ADD_STAFF, to_char(DR_COMPANY, 'YYYY-MM-DD'), MANAGER_NAME_CREATER_COMPANY), "
                     "'|' ORDER BY ID_COMPANY) FROM COMPANY")).toString(),
                 QStringLiteral("1,10,5,6,7,Москва,12,Иванов Иван|2,10,5,6,7,Тверь,1980-03-05,Иванов Иван|"
                                "1,10,5,6,7,7,Иванов Иван"));
        // The joins go through the contact person, so the phone and the e-mail must both hang on
        // the same person; the phone of the private row has no person and drops out.
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT concat_ws(',', p.CONTACT_MAN_NAME, p.DISCRIPTION_CONTACT_MAN, t.TELEPHONE, e.EMAIL, "
                     "t.ISMAIN) FROM LIST_CONTACT_MAN p JOIN LIST_TELEPHONES t ON t.ID_CONTACT_MAN = p.ID_CONTACT_MAN "
                     "JOIN LIST_EMAIL_CLIENT e ON e.ID_CONTACT_MAN = p.ID_CONTACT_MAN")).toString(),
                 QStringLiteral("Сидоров С. С.,директор,+7 (900) 111-22-33,info@romashka.ru,t"));
        // the private person's phone belongs to the counterparty, not to a person
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_CONTACT_MAN IS NULL "
                                       "AND TELEPHONE = '8 912 000 00 01'")).toInt(), 1);
        // 21 is the first id of "Склад", the one the window's map gave.
        QCOMPARE(scalar(QStringLiteral("SELECT concat_ws(',', ADD_ADDRESS_COMPANY, ID_TIP_ADDRESS) "
                                       "FROM LIST_ADD_ADDRESS_COMPANY")).toString(),
                 QStringLiteral("Москва, Складская 1,21"));
        QCOMPARE(scalar(QStringLiteral("SELECT concat_ws(',', INN, USE_DEFAULT) FROM LIST_REQUIS_COMPANY")).toString(),
                 QStringLiteral("7701234567,True"));
        // The birth date is kept in two places, in DR_COMPANY of the counterparty, checked above,
        // and here in the private requisites.
        QCOMPARE(scalar(QStringLiteral("SELECT to_char(DATE_HAPY, 'DD.MM.YYYY') FROM LIST_REQUIS_FIZ")).toString(),
                 QStringLiteral("05.03.1980"));
    }

    // The checks before a run, in their order: the first that fails is said and no row
    // is sent.
    void checks_data()
    {
        // One choice is left out per data row and all others are made, so the message can come
        // from one check only. A name without the "ComboBox" prefix is a mapping control.
        QTest::addColumn<QString>("omit");      // what is left unchosen
        QTest::addColumn<QString>("message");
        // The texts are compared whole, so the closing space and the asterisks are part of what is
        // expected.
        QTest::newRow("name") << "NAME" << "Не указано поле *НАИМЕНОВАНИЕ* ";
        QTest::newRow("surname") << "FAM_FIZ" << "Не указаны поля *ФАМИЛИЯ* и/или *ИМЯ*";
        QTest::newRow("responsible") << "ComboBox_ID_MANAGER" << "Не определен *ОТВЕТСТВЕННЫЙ*";
        QTest::newRow("type") << "ComboBox_ID_VID_COMPANY" << "Не определен *ТИП КОМПАНИИ*";
        QTest::newRow("default kind") << "ComboBox_YUR_FIZ" << "Не определен *ПРИЗНАК ЮР./ФИЗ. ЛИЦА*";
        QTest::newRow("category") << "ComboBox_ID_CATEGORY" << "Не определена *КАТЕГОРИЯ* контрагента*";
        QTest::newRow("status") << "ComboBox_ID_LIST_STATUS_COMPANY" << "Не определен *СТАТУС* контрагента*";
    }
    void checks()
    {
        QFETCH(QString, omit);
        QFETCH(QString, message);
        const QString file = path(QStringLiteral("checks.xlsx"));
        // Both the name and the surname are filled, so the row itself gives no reason to refuse
        // it.
        writeBook(file, {Header, {QStringLiteral("Ромашка"), QStringLiteral("Кузнецова"), QStringLiteral("Анна")}});
        openBook(file);
        chooseWholeFile();
        choose(QStringLiteral("NAME"), QStringLiteral("Название"));
        // No kind column is chosen in this test, which leaves the field disabled; it is enabled by
        // hand so that its text can turn on the private-person controls. Without them the surname
        // check would have nothing to check.
        win()->ui->TextEditFIZ->setEnabled(true);
        win()->ui->TextEditFIZ->setText(QStringLiteral("физ"));
        choose(QStringLiteral("FAM_FIZ"), QStringLiteral("Фамилия"));
        choose(QStringLiteral("NAME_FIZ"), QStringLiteral("Имя"));
        // The default kind has no blank item, its index 0 being the legal kind, so it is emptied
        // with -1. In the other boxes index 0 is the blank item.
        if (omit == QLatin1StringView("ComboBox_YUR_FIZ"))
            win()->ui->ComboBox_YUR_FIZ->setCurrentIndex(-1);
        else if (omit.startsWith(QLatin1StringView("ComboBox")))
            box(omit)->setCurrentIndex(0);
        else
            box(QStringLiteral("CommonComboBox_") + omit)->setCurrentIndex(0);
        // The run is refused before it starts, so run() returns without waiting.
        run();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{message});
        QCOMPARE(count(QStringLiteral("COMPANY")), 0);
    }

    // The legal and private controls follow the default kind and the two substrings.
    void enablingRules_data()
    {
        // 0 is legal and 1 private, as indexes of the box; 10 is no index but a mark for the test
        // to go to private and back, which shows that the controls of the first choice are turned
        // off again.
        QTest::addColumn<int>("kind");         // ComboBox_YUR_FIZ
        QTest::addColumn<QString>("yur");
        QTest::addColumn<QString>("fiz");
        QTest::addColumn<bool>("legal");
        QTest::addColumn<bool>("personal");
        QTest::newRow("legal default") << 0 << "" << "" << true << false;
        QTest::newRow("private default") << 1 << "" << "" << false << true;
        // A filled substring is enough to enable its side in addition to that of the default kind,
        // since either kind may then occur in the file.
        QTest::newRow("private default, legal substring") << 1 << "ооо" << "" << true << true;
        QTest::newRow("legal default, private substring") << 0 << "" << "ип" << true << true;
        QTest::newRow("private then legal again") << 10 << "" << "" << true << false;
    }
    void enablingRules()
    {
        QFETCH(int, kind);
        QFETCH(QString, yur);
        QFETCH(QString, fiz);
        QFETCH(bool, legal);
        QFETCH(bool, personal);
        const QString file = path(QStringLiteral("rules.xlsx"));
        // Captions alone will do, as nothing is run here.
        writeBook(file, {Header});
        openBook(file);
        QVERIFY(!win()->ui->YurFizGroupBox->isEnabled());
        // The substrings are searched in the kind column, so their fields open only once that
        // column is chosen.
        choose(QStringLiteral("YUR_FIZ"), QStringLiteral("Признак"));
        QVERIFY(win()->ui->TextEditYUR->isEnabled() && win()->ui->TextEditFIZ->isEnabled());
        if (kind == 10) {
            win()->ui->ComboBox_YUR_FIZ->setCurrentIndex(1);
            win()->ui->ComboBox_YUR_FIZ->setCurrentIndex(0);
        } else {
            win()->ui->ComboBox_YUR_FIZ->setCurrentIndex(kind);
        }
        // The texts are set after the default kind, and the expected state must hold after the
        // last change, whichever of the three controls made it.
        win()->ui->TextEditYUR->setText(yur);
        win()->ui->TextEditFIZ->setText(fiz);
        QCOMPARE(box(QStringLiteral("CommonComboBox_NAME"))->isEnabled(), legal);
        QCOMPARE(box(QStringLiteral("CommonComboBox_FORM_SOBST_COMPANY"))->isEnabled(), legal);
        // All private-person controls are checked one by one, so a newly added one that the rule
        // forgets is caught only if it is listed here.
        for (const char* p : {"FAM_FIZ", "NAME_FIZ", "OTCH_FIZ", "FAM_LAT_FIZ", "NAME_LAT_FIZ", "MESTO_RABOT_FIZ",
                              "DOLGNOST_RABOT_FIZ", "ADDRESS_RABOT_FIZ"})
            QCOMPARE(box(QStringLiteral("CommonComboBox_") + QString::fromLatin1(p))->isEnabled(), personal);
        // no kind column: both substrings emptied and disabled
        box(QStringLiteral("CommonComboBox_YUR_FIZ"))->setCurrentIndex(0);
        // Emptying matters as much as disabling: a substring left in a disabled field would keep
        // the controls of its kind enabled.
        QVERIFY(win()->ui->TextEditYUR->text().isEmpty() && win()->ui->TextEditFIZ->text().isEmpty());
        QVERIFY(!win()->ui->YurFizGroupBox->isEnabled() && !win()->ui->TextEditYUR->isEnabled());
    }

    // Duplicates within the file, by name (letter case aside) and by phone digits: a
    // later row finds an earlier one of the same file.
    void duplicates_data()
    {
        QTest::addColumn<bool>("byPhone");
        // What to do with a duplicate: 0 adds it, 1 skips it, 2 updates the earlier counterparty.
        QTest::addColumn<int>("dup");
        QTest::addColumn<QString>("names");
        QTest::addColumn<int>("phones");
        // The three rows of the file: "Альфа" with 9001112233, "АЛЬФА" with 9002220000, "Бета"
        // with 9001112233 written with brackets. By name the second repeats the first, by phone
        // the third does.
        QTest::newRow("name, add") << false << 0 << "Альфа|АЛЬФА|Бета" << 3;
        QTest::newRow("name, skip") << false << 1 << "Альфа|Бета" << 2;
        // The second row overwrites the name of the first and its other phone is added, so two
        // counterparties hold three phones.
        QTest::newRow("name, update") << false << 2 << "АЛЬФА|Бета" << 3;
        QTest::newRow("phone, add") << true << 0 << "Альфа|АЛЬФА|Бета" << 3;
        QTest::newRow("phone, skip") << true << 1 << "Альфа|АЛЬФА" << 2;
        // "Бета" takes over the first counterparty, which keeps its place ahead of "АЛЬФА". Its
        // phone has the same digits as the one already there and is not added again, hence two
        // phones.
        QTest::newRow("phone, update") << true << 2 << "Бета|АЛЬФА" << 2;
    }
    void duplicates()
    {
        QFETCH(bool, byPhone);
        QFETCH(int, dup);
        QFETCH(QString, names);
        QFETCH(int, phones);
        const QString file = path(QStringLiteral("dups.xlsx"));
        // The phones differ in punctuation as well as digits, so a comparison of the raw texts
        // would miss the pair of rows 2 and 4.
        writeBook(file, {Header,
                         {QStringLiteral("Альфа"), QString(), QString(), QString(), QStringLiteral("900-111-22-33")},
                         {QStringLiteral("АЛЬФА"), QString(), QString(), QString(), QStringLiteral("900 222 00 00")},
                         {QStringLiteral("Бета"), QString(), QString(), QString(), QStringLiteral("(900) 111 22 33")}});
        openBook(file);
        chooseWholeFile();
        choose(QStringLiteral("NAME"), QStringLiteral("Название"));
        choose(QStringLiteral("TELEPHONE1"), QStringLiteral("Телефон"));
        (byPhone ? win()->ui->RadioDuplicateByPhone : win()->ui->RadioDuplicateByName)->setChecked(true);
        (dup == 0 ? win()->ui->rgCheckDupAdd : dup == 1 ? win()->ui->rgCheckDupSkip : win()->ui->rgCheckDupUpdate)
            ->setChecked(true);
        run();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Импорт данных завершен")});
        // The fetched value called names hides the method of that name, so the method is reached
        // through this.
        QCOMPARE(this->names(), names);
        QCOMPARE(count(QStringLiteral("LIST_TELEPHONES")), phones);
    }

    // The kind of a row by the two substrings, upper-cased by Unicode rules; both found:
    // a private person; neither: the default.
    void kinds_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("kind");
        // The cell is upper-cased before the search: "ооо «Ромашка»" becomes "ООО «РОМАШКА»",
        // which contains "ООО". An upper-casing limited to Latin letters would leave it unmatched,
        // though the default would hide that here; the next row shows it.
        QTest::newRow("legal substring") << "ооо «Ромашка»" << 1;
        QTest::newRow("private substring, other case") << "Частное Лицо" << 2;
        QTest::newRow("both") << "ооо частное лицо" << 2;
        QTest::newRow("neither, default legal") << "прочее" << 1;
    }
    void kinds()
    {
        QFETCH(QString, cell);
        QFETCH(int, kind);
        const QString file = path(QStringLiteral("kinds.xlsx"));
        // Name, surname and first name are all filled, so the row can be stored under either kind
        // and the stored name shows which one was taken.
        writeBook(file, {Header, {QStringLiteral("Ромашка"), QStringLiteral("Кузнецова"), QStringLiteral("Анна"), cell}});
        openBook(file);
        chooseWholeFile();
        choose(QStringLiteral("NAME"), QStringLiteral("Название"));
        choose(QStringLiteral("YUR_FIZ"), QStringLiteral("Признак"));
        // Set after the kind column is chosen, because without that column the window empties both
        // substrings.
        win()->ui->TextEditYUR->setText(QStringLiteral("ООО"));
        win()->ui->TextEditFIZ->setText(QStringLiteral("ЧАСТНОЕ ЛИЦО"));
        choose(QStringLiteral("FAM_FIZ"), QStringLiteral("Фамилия"));
        choose(QStringLiteral("NAME_FIZ"), QStringLiteral("Имя"));
        run();
        QCOMPARE(scalar(QStringLiteral("SELECT YUR_FIZ FROM COMPANY")).toInt(), kind);
        QCOMPARE(names(), kind == 2 ? QStringLiteral("Кузнецова Анна") : QStringLiteral("Ромашка"));
    }

    // Refused rows go to the list and leave nothing; the others are stored; the list
    // is saved as a text file. A date that is no date stores none and is remarked.
    void refusedRowsAndTheList()
    {
        const QString file = path(QStringLiteral("refused.xlsx"));
        // Python writes this workbook because writeBook knows only texts, numbers and dates, while
        // a real error cell is needed. The escapes pass two languages: \\t here is \t for Python
        // and a tab in the cell, and four backslashes end as one.
        QProcess p;
        p.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                      : QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl\n"
                                "wb = openpyxl.Workbook(); ws = wb.active\n"
                                "ws.append(['Название', 'Штат', 'Дата рождения', 'Город'])\n"
                                "ws.append(['Хорошая', 5, '05.03.1980', 'Тверь,\\tцентр\\nC:\\\\дом'])\n"
                                "ws.append(['Ошибка в ячейке', 5, None, '#N/A'])\n"
                                "ws.append(['Д' * 201, 5, None, None])\n"
                                "ws.append(['Штат не число', 'много', None, None])\n"
                                "ws.append(['Не дата', 1, 'вчера', None])\n"
                                "ws.append([None, 1, None, 'без имени'])\n"
                                "wb.save(r'%1')\n").arg(file)});
        // Also false when Python cannot be started; a missing openpyxl shows in the exit code
        // instead.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        openBook(file);
        chooseWholeFile();
        choose(QStringLiteral("NAME"), QStringLiteral("Название"));
        choose(QStringLiteral("CITY"), QStringLiteral("Город"));
        choose(QStringLiteral("DATE_HAPY"), QStringLiteral("Дата рождения"));
        // The second pair of custom-field controls is used with the first left blank, so the pairs
        // need not be filled from the start.
        choose(QStringLiteral("ADD_FIELD2_VALUE"), QStringLiteral("Штат"));
        choose(QStringLiteral("cb_AddFieldList2"), QStringLiteral("Штат"));
        run();
        // Of six data rows two are stored: sheet rows 3, 4 and 5 are refused, row 7 has no name
        // and is skipped.
        QCOMPARE(names(), QStringLiteral("Хорошая|Не дата"));
        // tabs, line breaks and backslashes of a text stay data on their way to the server
        QCOMPARE(scalar(QStringLiteral("SELECT CITY FROM COMPANY WHERE COMPANY_NAME = 'Хорошая'")).toString(),
                 QStringLiteral("Тверь,\tцентр\nC:\\дом"));
        // The row with "вчера" must not leave private requisites with an empty date behind.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_REQUIS_FIZ WHERE DATE_HAPY IS NULL")).toInt(), 0);
        // The cell held the text "05.03.1980", not a date cell, and is read as day, month, year.
        QCOMPARE(scalar(QStringLiteral("SELECT to_char(DATE_HAPY, 'YYYY-MM-DD') FROM LIST_REQUIS_FIZ")).toString(),
                 QStringLiteral("1980-03-05"));
        const QStringList lines = win()->ErrorLines();
        // Three refusals and one remark, in the order of the sheet. The row without a name is
        // skipped without a line.
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("Не удалось добавить запись 3 Описание ошибки: ячейка D3:"))
                     && lines.at(0).contains(QStringLiteral("#N/A")), qPrintable(lines.at(0)));
        // The name is 201 letters long, one above the limit; the text gives both the limit and the
        // length found.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Не удалось добавить запись 4 Описание ошибки: ячейка A4: "
                                                       "значение поля NAME длиннее 200 знаков (201)")),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("Не удалось добавить запись 5 Описание ошибки: "))
                     && lines.at(2).contains(QStringLiteral("Значение «много» не подходит для дополнительного поля ADD_STAFF")),
                 qPrintable(lines.at(2)));
        // A remark begins with "Запись" and not with "Не удалось добавить", since the row itself
        // was stored, only without its date.
        QVERIFY2(lines.at(3).startsWith(QStringLiteral("Запись 6: в ячейке C6 не дата («вчера»)")), qPrintable(lines.at(3)));
        QVERIFY(win()->ui->ResultTabs->isVisible());
        grab(QStringLiteral("import-errors"));

        const QString saved = path(QStringLiteral("errors.txt"));
        script.files = {saved};
        win()->ButtonSaveErrorsClick();
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file holds one message per line in UTF-8; trimmed() takes off the final line break,
        // which would otherwise give an empty last item.
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed().split(u'\n'), lines);
    }

    // The preview shows the first data rows as they will be sent, skips and errors
    // marked, and stores nothing.
    void preview()
    {
        const QString file = path(QStringLiteral("preview.xlsx"));
        QList<QVariantList> rows{Header};
        // Data row i is sheet row i + 2 and table row i. Row 1 has no name and must be skipped;
        // row 2 has 21 digits in "ИНН", one above the limit of 20.
        for (int i = 0; i < 30; ++i)
            rows << QVariantList{i == 1 ? QString() : QStringLiteral("Фирма %1").arg(i), QString(), QString(),
                                 QString(), QString(), QString(), QString(), QString(),
                                 i == 2 ? QString(21, u'7') : QStringLiteral("77%1").arg(i)};
        writeBook(file, rows);
        openBook(file);
        chooseWholeFile();
        choose(QStringLiteral("NAME"), QStringLiteral("Название"));
        choose(QStringLiteral("INN"), QStringLiteral("ИНН"));
        win()->ButtonPreviewClick();
        QTableWidget* t = win()->ui->PreviewTable;
        // Of the thirty rows the first twenty are shown, and skipped or faulty ones count among
        // them.
        QCOMPARE(t->rowCount(), 20);
        // Column 0 is the row number in the sheet, column 1 what will happen to the row, and the
        // mapped fields follow from column 2.
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("2"));
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("отправляется"));
        QCOMPARE(t->item(1, 1)->text(), QStringLiteral("пропускается"));
        // "ИНН" is the ninth caption, column I, and table row 2 is sheet row 4.
        QVERIFY(t->item(2, 1)->text().startsWith(QStringLiteral("ошибка: ячейка I4: значение поля INN длиннее 20")));
        QCOMPARE(t->horizontalHeaderItem(2)->text(), QStringLiteral("NAME"));
        QCOMPARE(t->item(3, 2)->text(), QStringLiteral("Фирма 3"));
        QCOMPARE(count(QStringLiteral("COMPANY")), 0);
        grab(QStringLiteral("import-preview"));
    }

    // A cancel while the rows are applied leaves no row of the file; so does one asked
    // from the window.
    void cancelLeavesNothing()
    {
        const QString file = path(QStringLiteral("many.xlsx"));
        QList<QVariantList> rows{Header};
        // More than one batch, so that rows are still waiting when the cancel comes after the
        // first.
        for (int i = 0; i < imports::ApplyBatchRows + 1000; ++i)
            rows << QVariantList{QStringLiteral("Фирма %1").arg(i), QString(), QString(), QString(),
                                 QStringLiteral("900%1").arg(i)};
        writeBook(file, rows);
        openBook(file);
        chooseWholeFile();
        choose(QStringLiteral("NAME"), QStringLiteral("Название"));
        choose(QStringLiteral("TELEPHONE1"), QStringLiteral("Телефон"));
        imports::TCounterpartyImportSettings settings;
        QString failure;
        // PrepareRun fills the settings from the window without starting anything, which lets the
        // test call the import itself and cancel at an exact point.
        QVERIFY(win()->PrepareRun(&settings, &failure));
        // The import is given connection settings, not the open connection; the key issued here is
        // what carries the logged-in session over to it.
        const QString key = testdb::scalar(DataModule1->ADOConnection1,
                                           QStringLiteral("SELECT dbo.ISSUE_SESSION_HANDOVER()")).toString();
        std::atomic<bool> cancel{false};
        int progressed = 0;
        const imports::TImportOutcome outcome = imports::RunCounterpartyImport(
            DataModule1->ADOConnection1->settings(), key, settings, cancel, [&](int done) {
                // Called with the number of rows applied so far. Setting the flag here makes the
                // moment of the cancel certain, where a timer would depend on the speed of the
                // machine.
                progressed = done;
                cancel = true;   // after the first batch
            });
        QVERIFY(outcome.Cancelled);
        // Exactly one batch was reported, so the flag was seen before the second was reported; the
        // empty tables below then prove that the applied batch was undone too.
        QCOMPARE(progressed, imports::ApplyBatchRows);
        QCOMPARE(count(QStringLiteral("COMPANY")), 0);
        QCOMPARE(count(QStringLiteral("LIST_TELEPHONES")), 0);

        // from the window: "Отмена" at once
        QSignalSpy ended(win(), &Tfrm_DataPumpFromExcel::RunFinished);
        // The click returns while the worker is still busy, which is why the window can be checked
        // in its running state next. The rows are the same, so the run is long enough to be
        // caught.
        win()->BitBtn1Click();
        QVERIFY(win()->Running());
        QVERIFY(win()->ui->ButtonCancel->isEnabled() && !win()->ui->cxButton2->isEnabled());
        QTest::mouseClick(win()->ui->ButtonCancel, Qt::LeftButton);
        // The end is signalled for a cancelled run as well, and only after it may the tables be
        // counted.
        QVERIFY(ended.wait(120000));
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Импорт отменен, ни одна запись не сохранена.")});
        QCOMPARE(count(QStringLiteral("COMPANY")), 0);
    }

    // A workbook of the captions alone: no row, the final message.
    void captionsOnly()
    {
        const QString file = path(QStringLiteral("captions-only.xlsx"));
        writeBook(file, {Header});
        openBook(file);
        chooseWholeFile();
        choose(QStringLiteral("NAME"), QStringLiteral("Название"));
        run();
        // No data rows is not an error: the run goes through to the same final message.
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Импорт данных завершен")});
        QCOMPARE(count(QStringLiteral("COMPANY")), 0);
    }

    // A hostile file is refused with its message, and the window keeps what it had.
    void hostileFileKeepsTheWindow()
    {
        const QString good = path(QStringLiteral("good.xlsx"));
        writeBook(good, {Header});
        openBook(good);
        const QString bad = path(QStringLiteral("bad.xlsx"));
        {
            // The inner block closes the file, and so flushes it, before the window opens it.
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Plain text under an .xlsx name: the content has to be judged, not the extension.
            f.write("Название;Город\n");
        }
        openBook(bad);
        const QStringList said = script.texts(TMessageScript::Plain);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(QStringLiteral("Файл MS Excel не открыт. "))
                     && said.first().contains(QStringLiteral("не является книгой Excel")), qPrintable(said.first()));
        // The thirteen captions of the good workbook and the blank item: a failed opening must not
        // clear the lists first.
        QCOMPARE(box(QStringLiteral("CommonComboBox_NAME"))->count(), Header.size() + 1);
    }

    // The server asks the right of the group as it stands now, and checks a custom
    // field's name against the registry whatever the client sends.
    void serverRefusals_data()
    {
        // 12 is in the group without the right; 10 may import, so its rows are refused for the
        // field alone.
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right taken away") << 12 << "" << "Недостаточно прав: импорт данных из Excel Вам не разрешён.";
        // ID_MANAGER is a real column of COMPANY, so it is not enough for the server to find the
        // column: the name has to be in the registry of custom fields.
        QTest::newRow("a column that is no custom field") << 10 << "ID_MANAGER" << "не найдено";
        QTest::newRow("a quoted name") << 10 << "ADD_STAFF\"; DROP TABLE COMPANY; --" << "не найдено";
        QTest::newRow("an image field") << 10 << "ADD_PHOTO" << "не найдено";
        QTest::newRow("a deleted field") << 10 << "ADD_OLD" << "не найдено";
    }
    void serverRefusals()
    {
        QFETCH(int, user);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("server.xlsx"));
        writeBook(file, {Header, {QStringLiteral("Ромашка")}});
        openBook(file);
        chooseWholeFile();
        choose(QStringLiteral("NAME"), QStringLiteral("Название"));
        imports::TCounterpartyImportSettings settings;
        QString failure;
        QVERIFY(win()->PrepareRun(&settings, &failure));
        // Replaces the name after the window has prepared the settings, as the window's own lists
        // would not offer it.
        settings.FieldNames[0] = field;
        settings.FieldColumns[0] = 1;
        // A connection of its own, so that logging in as another user leaves the session shared by
        // the other tests as it is.
        auto connection = testdb::openConnection(DataModule1->ADOConnection1->settings());
        testdb::logInAs(connection.get(), user);
        const QString key = testdb::scalar(connection.get(), QStringLiteral("SELECT dbo.ISSUE_SESSION_HANDOVER()")).toString();
        std::atomic<bool> cancel{false};
        const imports::TImportOutcome outcome =
            imports::RunCounterpartyImport(connection->settings(), key, settings, cancel, nullptr);
        // A refusal of the whole run and a refusal of one row come back in different places, so
        // both are searched.
        const QString said = outcome.Failure + outcome.Messages.join(u'\n');
        QVERIFY2(said.contains(expected), qPrintable(said));
        QCOMPARE(count(QStringLiteral("COMPANY")), 0);
        // The table must still exist after the quoted name. PostgreSQL keeps unquoted names in
        // lower case, hence 'company'.
        QVERIFY(count(QStringLiteral("pg_class WHERE relname = 'company'")) == 1);
        // a key is good once
        QVERIFY_THROWS_EXCEPTION(std::exception, testdb::scalar(connection.get(),
            QStringLiteral("SELECT dbo.TAKE_SESSION_HANDOVER('%1')").arg(key)));
    }

    // One call of the procedure per row keeps the same contract: the parameters as one
    // row, named as the import's parameters.
    void procedureCall()
    {
        ado::Query call(DataModule1->ADOConnection1);
        // jsonb_populate_record builds the typed row from the object; with NULL as its base every
        // parameter that the object lacks becomes NULL.
        call.setSql(QStringLiteral("SELECT dbo.INSERT_DATA_FROM_EXCEL(jsonb_populate_record("
                                   "NULL::dbo.COUNTERPARTY_IMPORT_ROW, CAST(:ROW AS jsonb)))"));
        // The keys must be in lower case, as PostgreSQL folds the unquoted names of the row type,
        // and a key that matches no name is ignored without an error.
        const QJsonObject row{{QStringLiteral("id_manager"), 10},
                              {QStringLiteral("name"), QStringLiteral("Ромашка")},
                              {QStringLiteral("yur_fiz"), 1},
                              {QStringLiteral("dup"), 1},
                              {QStringLiteral("email2"), QStringLiteral("a@b.ru")},
                              {QStringLiteral("add_field3_name"), QStringLiteral("ADD_STAFF")},
                              {QStringLiteral("add_field3_value"), QStringLiteral("40")}};
        // The second call sends the same row with dup 1, so it must find the first by name and add
        // neither a counterparty nor an e-mail.
        for (int round = 0; round < 2; ++round) {
            call.close();
            call.paramByName(QStringLiteral("ROW")).setValue(QString::fromUtf8(QJsonDocument(row).toJson()));
            call.open();
        }
        QCOMPARE(names(), QStringLiteral("Ромашка"));
        // The value travels as the text "40" and is stored in an integer column.
        QCOMPARE(scalar(QStringLiteral("SELECT ADD_STAFF FROM COMPANY")).toInt(), 40);
        QCOMPARE(count(QStringLiteral("LIST_EMAIL_CLIENT")), 1);
        // Counts functions by name, so an extra overload of either would fail this too.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname IN "
                                       "('insert_data_from_excel', 'insert_data_from_excel_by_phone_check')")).toInt(), 2);
    }
};

QTEST_MAIN(TestCounterpartyImport)
#include "tst_counterpartyimport.moc"
