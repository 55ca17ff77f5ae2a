// The goods import on PostgreSQL through its real window: workbooks opened from the
// window's open button with their caption row, columns mapped, "Запустить" run on the
// worker, and what the catalogue holds afterwards; the checks before a run, the three
// match fields with skip and update, names that look like patterns, a new name twice,
// the article skip, custom fields, groups, failing rows, a cancel, and the procedures.
#include "DataModuleTestBase.h"
#include "ImportHooks.h"
#include "ProductImport.h"
#include "TestDatabase.h"
#include "Tfrm_ImportProductList.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_ImportProductList.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>

namespace {

// a workbook of one sheet: texts and numbers by row and column (an invalid QVariant
// or an empty text leaves the cell empty)
void writeBook(const QString& fileName, const QList<QVariantList>& rows)
{
    // The library takes a plain C path, so the Qt name goes through QFile::encodeName, the
    // encoding used for file names on the platform.
    lxw_workbook* wb = workbook_new(QFile::encodeName(fileName).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    // List indexes are zero-based while Excel rows start at 1: rows.at(0) becomes row 1. With the
    // Header list first, the first data list therefore lands in row 2. An empty list leaves its
    // row without cells, which the caption and preview tests rely on.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant& v = rows.at(r).at(c);
            // The type of the QVariant decides the type of the cell. 20.0 becomes a number cell,
            // while QStringLiteral("7,5") stays a text cell that the import has to parse itself.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else if (!v.toString().isEmpty())
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
        }
    // Closing writes the file and frees the workbook, so write errors show up here. A failed
    // QCOMPARE records the failure and leaves this helper only; the calling test goes on to its
    // next statement.
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
}

// The order fixes the column letters: Название is A, Артикул B, Внешний код C, Цена D, Примечание
// E, Ед F, Категория G, "Вес, ед" H and Доп I. Expected error texts such as "ячейка D5" depend on
// it, so a new caption belongs at the end.
const QVariantList Header{QStringLiteral("Название"), QStringLiteral("Артикул"), QStringLiteral("Внешний код"),
                          QStringLiteral("Цена"), QStringLiteral("Примечание"), QStringLiteral("Ед"),
                          QStringLiteral("Категория"), QStringLiteral("Вес, ед"), QStringLiteral("Доп")};

} // namespace

// The database and its reference rows are set up once, while the goods and the window are renewed
// for each test and each data row. A typical test writes a workbook, opens it through the window,
// maps columns by caption, runs the import, then compares the scripted messages and the tables.
// The message script and the database helpers come from the base class.
class TestProductImport : public DataModuleTestBase {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Owns the window under test. It is reset before endTest() and closeDatabase(), so the window
    // does not outlive the things it works with.
    std::unique_ptr<TModalWindow> m_window;

    // Files live in the temporary directory and go away with it. Data-driven tests use the same
    // name for each data row, so the workbook is overwritten each time.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The cast is unchecked. It holds because newWindow() creates the modal window under exactly
    // this class name, and it needs m_window to be set.
    Tfrm_ImportProductList* win() const { return static_cast<Tfrm_ImportProductList*>(m_window->Window()); }
    // Looks the box up by object name and gives nullptr for an unknown one. choose() checks for
    // that; the other callers use names that must exist.
    QComboBox* box(const QString& name) const { return win()->findChild<QComboBox*>(name); }

    // Waits until the window is really on screen, because later checks ask for isVisible() on its
    // parts and take pictures of it.
    void newWindow()
    {
        m_window = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_ImportProductList"), true);
        win()->show();
        QVERIFY(QTest::qWaitForWindowExposed(win()));
    }
    void openBook(const QString& file)
    {
        // The answer for the file dialog must be in the script before the click, since the click
        // asks for the file. The captions are read in the same step, so a test that needs another
        // header row sets cxSpinEdit1 before calling this.
        script.files = {file};
        win()->Button_openClick();
    }
    QStringList items(const QString& control)
    {
        // Starts at 1 because entry 0 of these boxes is the blank "nothing chosen" entry. A box
        // without captions therefore has count() 1 and gives an empty list here.
        QStringList out;
        for (int i = 1; i < box(control)->count(); ++i)
            out << box(control)->itemText(i);
        return out;
    }
    void choose(const QString& control, const QString& text)
    {
        // Names starting with "cb_" are the boxes that pick a custom field and are used as they
        // are. Other names are field names: "CODE" becomes "CommonComboBox_CODE", the box that
        // picks the column.
        QComboBox* b = box(control.startsWith(QLatin1StringView("cb_")) ? control : QStringLiteral("CommonComboBox_") + control);
        QVERIFY2(b, qPrintable(control));
        // findText compares the whole text with letter case and returns the first hit, so of two
        // equal captions the upper entry is taken. An absent caption fails with the control and
        // the text in the message, instead of silently leaving the box blank.
        const int i = b->findText(text);
        QVERIFY2(i >= 0, qPrintable(control + QStringLiteral(": ") + text));
        b->setCurrentIndex(i);
    }
    // The compare index follows the order of the list: 0 is the name, 1 the article, 2 the
    // external code. The two radio buttons decide what happens to an item that is already known.
    void settings(int compare, bool update)
    {
        win()->ui->cxComboBoxCompareType->setCurrentIndex(compare);
        (update ? win()->ui->rgCheckDuplicateUpdate : win()->ui->rgCheckDuplicateSkip)->setChecked(true);
    }
    void run()
    {
        // The spy is connected before the click, so a signal sent early is not lost. When a check
        // refuses the run, Running() is false after the click and there is nothing to wait for;
        // otherwise the wait lasts up to two minutes.
        QSignalSpy ended(win(), &Tfrm_ImportProductList::RunFinished);
        win()->cxButton2Click();
        if (win()->Running())
            QVERIFY(ended.wait(120000));
    }
    // The text is appended to the FROM clause as it stands, so callers may add a condition after
    // the table name, as the group checks do with WHERE.
    int count(const QString& table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    // the catalogue, one item a part: name,code,ext,price,note,cost
    QString goods()
    {
        // concat_ws leaves out NULL arguments, so each field is coalesced to an empty text to keep
        // six positions: an item with only a name and an article reads "С артикулом,S-1,,,,". The
        // cast to float8 drops the trailing zeros of the numeric columns, giving 7.5 and not
        // 7.5000. An empty table yields NULL, which turns into an empty string.
        return scalar(QStringLiteral(
                   "SELECT string_agg(concat_ws(',', coalesce(DISCRIPTION_TOVAT, ''), coalesce(CODE, ''), coalesce(EXT_CODE, ''), "
                   "coalesce(PRICE_TOVAR::float8::text, ''), coalesce(PRIM_TOVAR, ''), "
                   "coalesce(SS_PRICE_TOVAR::float8::text, '')), '|' ORDER BY ID_TOVAR) FROM LIST_TOVAR")).toString();
    }
    void grab(const QString& name)
    {
        // The pictures go below the current directory and not into m_dir, so they are still there
        // after the run. mkpath also succeeds when the directory already exists.
        const QString dir = QDir::current().filePath(QStringLiteral("grabs"));
        QDir().mkpath(dir);
        QVERIFY(win()->grab().save(dir + u'/' + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Under this locale the decimal sign is a comma, yet the preview is expected to show
        // "12.5", so the text of a value must not follow the default locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        openDatabase([] { imports::InstallImportWindows(); });
        // Two users in two groups, because the import right belongs to the group: manager 10 in
        // group 7 has it, manager 12 in group 8 does not. The tests run as 10; serverRefusals()
        // logs in as 12 on a connection of its own.
        exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ID_GROUP) VALUES "
                            "(10, 'Иванов Иван', 'True', 7), (12, 'Петров Пётр', 'True', 8)"));
        exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_IMPORT_FROM_EXCEL) "
                            "VALUES (7, 'True'), (8, 'False')"));
        // custom fields of the goods: two offered (one caption twice), three not
        exec(QStringLiteral("ALTER TABLE LIST_TOVAR ADD COLUMN ADD_DENSITY double precision"));
        // citext compares without regard to letter case but is still a text column, so it serves
        // as the custom field that keeps the cell as typed.
        exec(QStringLiteral("ALTER TABLE LIST_TOVAR ADD COLUMN ADD_COLOUR citext"));
        exec(QStringLiteral("ALTER TABLE LIST_TOVAR ADD COLUMN ADD_PHOTO bytea"));
        // Each row tests one condition of the list. IS_DELETED counts as live both as NULL and as
        // 0; the rows with IS_DELETED 1, ENABLED_FILED 'False', the image type and another
        // ID_MODULE must not be offered. The caption "Цвет" is given to two different fields, to
        // show which one it leads to.
        exec(QStringLiteral(
            "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
            "ENABLED_FILED, IS_DELETED) VALUES "
            "(14, 'ADD_DENSITY', 'float', 'Плотность', 'True', NULL), (14, 'ADD_COLOUR', 'varchar', 'Цвет', 'True', 0), "
            "(14, 'ADD_DENSITY', 'float', 'Цвет', 'True', 0), (14, 'ADD_PHOTO', 'image', 'Фото', 'True', 0), "
            "(14, 'ADD_COLOUR', 'varchar', 'Старое', 'True', 1), (14, 'ADD_COLOUR', 'varchar', 'Скрытое', 'False', 0), "
            "(1, 'ADD_COLOUR', 'varchar', 'Чужое', 'True', 0)"));
        // Fixed ids let init() spare these two groups and let expected texts name them. "Мелочи"
        // lies below "Инструмент", so finding it shows that the search by name is not limited to
        // the root.
        exec(QStringLiteral("INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) "
                            "VALUES (500, NULL, 'Инструмент'), (501, 500, 'Мелочи')"));
        testdb::logInAs(DataModule1->ADOConnection1, 10);
    }
    void cleanupTestCase()
    {
        // The window goes first, while the connection it was opened on still exists.
        m_window.reset();
        closeDatabase();
    }
    // QtTest calls this before each data row too, so the rows of one table cannot see each other's
    // goods.
    void init()
    {
        beginTest();
        exec(QStringLiteral("DELETE FROM LIST_TOVAR"));
        // Removes the groups that earlier imports made. Groups with an id of 0 or below and the
        // two made in initTestCase() stay.
        exec(QStringLiteral("DELETE FROM LIST_TOVAR_GROUPS WHERE ID_LIST_TOVAR_GROUPS > 0 "
                            "AND ID_LIST_TOVAR_GROUPS NOT IN (500, 501)"));
        // A fresh window puts the header row, first data row, mappings and counters back to their
        // initial state, so no test inherits the choices of another.
        newWindow();
    }
    void cleanup()
    {
        m_window.reset();
        endTest();
    }

    // The lists: custom fields of the goods only (live, enabled, no pictures), the first
    // of a caption; the captions of the chosen header row, trimmed, without empty ones,
    // leftmost of equal ones, nothing past AJ; a cancelled dialog changes nothing; the
    // match field marks its label.
    void listsAndCaptions()
    {
        // Both "Цвет" rows appear in the list, but the caption leads to one field only: the map
        // has two keys for three entries. Its value joins the column name and the type with "#",
        // and the first registered field, ADD_COLOUR, wins over ADD_DENSITY.
        QCOMPARE(items(QStringLiteral("cb_AddFieldList10")),
                 (QStringList{QStringLiteral("Плотность"), QStringLiteral("Цвет"), QStringLiteral("Цвет")}));
        QCOMPARE(win()->CustomFieldByCaption.value(QStringLiteral("Цвет")), QStringLiteral("ADD_COLOUR#varchar"));
        QCOMPARE(win()->CustomFieldByCaption.size(), 2);
        QCOMPARE(win()->MappingControls().size(), 32);
        // AJ is the 36th column, 26 single letters plus AA to AJ. Captions further right are out
        // of reach of the mapping.
        QCOMPARE(Tfrm_ImportProductList::ColumnLettersByColumn().last(), QStringLiteral("AJ"));
        // Without a workbook there is nothing to run, so the start button becomes available only
        // after a successful open.
        QVERIFY(!win()->ui->cxButton2->isEnabled());
        QVERIFY(win()->ui->CommonComboBox_PART_NUMBER->isHidden() && win()->ui->CommonComboBox_DATE_ACTUAL->isHidden());

        // captions in row 3; row 1 holds something else; AK is past the table
        QVariantList third{QStringLiteral("  Название "), QString(), QStringLiteral("Цена"), 2024.0,
                           QStringLiteral("Цена")};
        // Five entries are there already, so the loop adds К6 to К36, which is 31 captions, and
        // fills the row up to AJ. The next append then lands in AK, the first column that must be
        // ignored.
        for (int c = third.size(); c < 36; ++c)
            third << QStringLiteral("К%1").arg(c + 1);
        third << QStringLiteral("За краем");
        const QString file = path(QStringLiteral("captions.xlsx"));
        writeBook(file, {{QStringLiteral("Заголовок файла")}, {}, third, {QStringLiteral("Стул")}});
        win()->ui->cxSpinEdit1->setValue(3);
        openBook(file);
        QVERIFY(win()->ui->cxButton2->isEnabled());
        // The empty cell B3 gives no entry, the padded name comes out trimmed, and the number cell
        // 2024.0 reads "2024" without decimals. The second "Цена" stays in the list although it
        // adds no key to the map.
        const QStringList captions = items(QStringLiteral("CommonComboBox_DISCRIPTION_TOVAT"));
        QCOMPARE(captions.mid(0, 4), (QStringList{QStringLiteral("Название"), QStringLiteral("Цена"),
                                                  QStringLiteral("2024"), QStringLiteral("Цена")}));
        QCOMPARE(captions.size(), 4 + 31);
        QVERIFY(!captions.contains(QStringLiteral("За краем")));
        QCOMPARE(items(QStringLiteral("CommonComboBox_ADD_FIELD7_VALUE")), captions);
        // This box is hidden, as checked above, and is filled with the captions all the same.
        QCOMPARE(items(QStringLiteral("CommonComboBox_DATE_ACTUAL")), captions);
        // "Цена" stands in C3 and E3. The map keeps C, so choosing either of the equal entries
        // leads to the same column.
        QCOMPARE(win()->ColumnByCaption.value(QStringLiteral("Цена")), QStringLiteral("C"));
        QCOMPARE(win()->CellAddressFor(QStringLiteral("К36"), 17), QStringLiteral("AJ17"));
        QCOMPARE(box(QStringLiteral("cb_AddFieldList1"))->count(), 4);   // not touched by the captions

        // the header row is read when a workbook is opened, not later; a cancel changes nothing
        win()->ui->cxSpinEdit1->setValue(1);
        // With the header row now at 1, a fresh read would offer "Заголовок файла" as the only
        // caption. The unchanged list shows that neither the spin box nor the cancelled dialog
        // caused a read.
        script.files = {QString()};
        win()->Button_openClick();
        QCOMPARE(items(QStringLiteral("CommonComboBox_CODE")), captions);

        // an empty sheet: no captions at all
        const QString empty = path(QStringLiteral("empty.xlsx"));
        // No rows means a sheet without a single cell. The old captions must go as well, otherwise
        // boxes would offer columns of the previous workbook.
        writeBook(empty, {});
        openBook(empty);
        QCOMPARE(box(QStringLiteral("CommonComboBox_CODE"))->count(), 1);
        QVERIFY(win()->ColumnByCaption.isEmpty());

        // the match field's label
        win()->ui->cxComboBoxCompareType->setCurrentIndex(1);
        QCOMPARE(win()->ui->StaticTextCode->text(), QStringLiteral("Артикул *:"));
        QVERIFY(win()->ui->StaticTextCode->font().bold());
        // Choosing another match field has to take the mark off the old label as well as put it on
        // the new one.
        win()->ui->cxComboBoxCompareType->setCurrentIndex(2);
        QCOMPARE(win()->ui->StaticTextCode->text(), QStringLiteral("Артикул:"));
        QCOMPARE(win()->ui->StaticTextExtCode->text(), QStringLiteral("Внешний код *:"));
        // A typed text that is not in the list means that no match field is chosen, so the mark
        // disappears altogether. checks() uses the same text to reach its "no match field" case.
        win()->ui->cxComboBoxCompareType->setEditText(QStringLiteral("Цвету"));
        QCOMPARE(win()->ui->StaticTextExtCode->text(), QStringLiteral("Внешний код:"));

        // the help texts
        win()->ui->cxLabelHelpExtCode->click();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Внешний код служит для связи с другими программами (например с 1С).")});
        QVERIFY(win()->ui->cxLabelHelpGroup->toolTip().startsWith(QStringLiteral("Ячейка входного файла Excel")));
        grab(QStringLiteral("goods-import-window"));
    }

    // The checks before any row: the first that fails is said, nothing is read or written.
    void checks_data()
    {
        // The columns are the match field, the box to blank, the skip option and the expected
        // message. Each row breaks one condition and keeps the others, so the message shows which
        // check spoke.
        QTest::addColumn<int>("compare");
        QTest::addColumn<QString>("omit");      // the box left empty ("" none)
        QTest::addColumn<bool>("skipEmpty");
        QTest::addColumn<QString>("message");
        QTest::newRow("no match field") << -1 << "" << false << "Не выбрано поле для сравнения!";
        QTest::newRow("name") << 0 << "DISCRIPTION_TOVAT" << false
                              << "Для сравнения выбрано поле \"Наименование\", но не указан столбец для его получения!";
        QTest::newRow("article") << 1 << "CODE" << false
                                 << "Для сравнения выбрано поле \"Артикул\", но не указан столбец для его получения!";
        QTest::newRow("external code") << 2 << "EXT_CODE" << false
                                       << "Для сравнения выбрано поле \"Внешний код\", но не указан столбец для его получения!";
        // The match field itself is mapped here, so the first check passes and the separate demand
        // for a name column is reached.
        QTest::newRow("article, no name") << 1 << "DISCRIPTION_TOVAT" << false
                                          << "Не указан столбец для поля \"Наименование\"! Без него ни один товар не "
                                             "будет импортирован.";
        // Matching by name keeps the missing article from being reported as a missing match
        // column. Only the skip option makes it an error.
        QTest::newRow("skip empty article, no article") << 0 << "CODE" << true
                                                        << "Выбран пропуск товаров с неуказанным артикулом, но не указан "
                                                           "столбец для поля \"Артикул\"!";
    }
    void checks()
    {
        QFETCH(int, compare);
        QFETCH(QString, omit);
        QFETCH(bool, skipEmpty);
        QFETCH(QString, message);
        const QString file = path(QStringLiteral("checks.xlsx"));
        writeBook(file, {Header, {QStringLiteral("Стул"), QStringLiteral("A-1"), QStringLiteral("X-1")}});
        openBook(file);
        // All three key columns are mapped first and then one is blanked, so the omitted box is
        // the only difference between the cases.
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        choose(QStringLiteral("CODE"), QStringLiteral("Артикул"));
        choose(QStringLiteral("EXT_CODE"), QStringLiteral("Внешний код"));
        if (!omit.isEmpty())
            box(QStringLiteral("CommonComboBox_") + omit)->setCurrentIndex(0);
        if (compare < 0)
            win()->ui->cxComboBoxCompareType->setEditText(QStringLiteral("Цвету"));
        else
            win()->ui->cxComboBoxCompareType->setCurrentIndex(compare);
        win()->ui->cb_SkipEmptySKU->setChecked(skipEmpty);
        run();
        // texts() without a kind is compared with a list of one entry, so a further message, such
        // as the one about a finished import, would fail the test.
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(count(QStringLiteral("LIST_TOVAR")), 0);
    }

    // Each match field with skip and with update: a known item (letter case aside, the
    // cell trimmed) is left alone or gets the mapped fields and the name; unmapped and
    // disabled boxes keep their fields; the unit text gives its unit; the other row is new.
    void matching_data()
    {
        QTest::addColumn<int>("compare");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("expected");
        // The known item as it stands in the table. The note "старое" and the cost 5 must survive
        // an update too: the note's box is disabled and the cost is not mapped.
        const QString kept = QStringLiteral("Стул,A-1,X-1,10,старое,5");
        const QString added = QStringLiteral("|Табурет,B-2,Y-2,7.5,,");
        QTest::newRow("name, skip") << 0 << false << kept + added;
        // Trimming serves the comparison only. " стул " finds "Стул", but the update stores the
        // cell as it is, so the spaces around the name and around " a-1 " show up in the result.
        QTest::newRow("name, update") << 0 << true << QStringLiteral(" стул , a-1 ,x-1,20,старое,5") + added;
        QTest::newRow("article, skip") << 1 << false << kept + added;
        QTest::newRow("article, update") << 1 << true << QStringLiteral("Стул новый, a-1 ,x-1,20,старое,5") + added;
        QTest::newRow("external code, skip") << 2 << false << kept + added;
        QTest::newRow("external code, update") << 2 << true << QStringLiteral("Стул новый, a-1 ,x-1,20,старое,5") + added;
    }
    void matching()
    {
        QFETCH(int, compare);
        QFETCH(bool, update);
        QFETCH(QString, expected);
        // Unit 33 gives the item a value that the file does not map, to be compared after the run.
        exec(QStringLiteral("INSERT INTO LIST_TOVAR (DISCRIPTION_TOVAT, CODE, EXT_CODE, PRICE_TOVAR, PRIM_TOVAR, "
                            "SS_PRICE_TOVAR, UNITID) VALUES ('Стул', 'A-1', 'X-1', 10, 'старое', 5, 33)"));
        const QString file = path(QStringLiteral("match.xlsx"));
        // When matching by article or external code the name in the file is a different one, so
        // the item can be found only through the chosen key. The second row matches nothing and
        // also brings the price as the text "7,5", stored as 7.5.
        writeBook(file, {Header,
                         {compare == 0 ? QStringLiteral(" стул ") : QStringLiteral("Стул новый"), QStringLiteral(" a-1 "),
                          QStringLiteral("x-1"), 20.0, QStringLiteral("новое"), QStringLiteral("шт")},
                         {QStringLiteral("Табурет"), QStringLiteral("B-2"), QStringLiteral("Y-2"), QStringLiteral("7,5"),
                          QString(), QStringLiteral("ШТ")}});
        openBook(file);
        for (const auto& [control, caption] : QList<QPair<QString, QString>>{
                 {QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название")},
                 {QStringLiteral("CODE"), QStringLiteral("Артикул")},
                 {QStringLiteral("EXT_CODE"), QStringLiteral("Внешний код")},
                 {QStringLiteral("PRICE_TOVAR"), QStringLiteral("Цена")},
                 {QStringLiteral("PRIM_TOVAR"), QStringLiteral("Примечание")}})
            choose(control, caption);
        win()->ui->CommonComboBox_PRIM_TOVAR->setEnabled(false);   // mapped but disabled: not sent
        settings(compare, update);
        run();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Импорт товаров завершен")});
        QVERIFY2(win()->ErrorLines().isEmpty(), qPrintable(win()->ErrorLines().join(u'\n')));
        // The counter shows rows handled, not rows written: it is 2 in skip mode too, where one of
        // them was left alone.
        QCOMPARE(win()->ui->Label10->text(), QStringLiteral("2"));
        QCOMPARE(goods(), expected);
        // the unit was not mapped: the known item keeps its unit, the new one has none
        QCOMPARE(scalar(QStringLiteral("SELECT string_agg(coalesce(UNITID, 0)::text, ',' ORDER BY ID_TOVAR) "
                                       "FROM LIST_TOVAR")).toString(), QStringLiteral("33,0"));
    }

    // Units, groups and names that look like patterns: an apostrophe, "%" and "_" match
    // only themselves; a group is found by name at any level or made once at the root;
    // no group column leaves the root.
    void groupsUnitsAndPatterns()
    {
        // If these characters worked as LIKE wildcards, "Клей 100%" would match "Клей 1005" and
        // "Болт_М6" would match "БолтXМ6", and those two rows would be skipped as known. The item
        // called "%" checks the other direction, where it would match any name.
        exec(QStringLiteral("INSERT INTO LIST_TOVAR (DISCRIPTION_TOVAT) VALUES ('Клей 100%'), ('Болт_М6'), ('Д''Артаньян')"));
        const QString file = path(QStringLiteral("groups.xlsx"));
        writeBook(file, {Header,
                         {QStringLiteral("Клей 100%")},
                         {QStringLiteral("Клей 1005"), QString(), QString(), QVariant(), QString(), QStringLiteral("кг"),
                          QStringLiteral("Мебель")},
                         {QStringLiteral("БолтXМ6"), QString(), QString(), QVariant(), QString(), QStringLiteral("Литр"),
                          QStringLiteral(" мебель ")},
                         {QStringLiteral("Д'Артаньян")},
                         {QStringLiteral("О'Нил"), QString(), QString(), QVariant(), QString(), QStringLiteral("пуд"),
                          QStringLiteral("Мелочи")},
                         {QStringLiteral("%"), QString(), QString(), QVariant(), QString(), QString(),
                          QStringLiteral("Мебель")},
                         {QStringLiteral("Без группы")}});
        openBook(file);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        choose(QStringLiteral("ED_IZM_TOVAR"), QStringLiteral("Ед"));
        choose(QStringLiteral("GROUP_NAME"), QStringLiteral("Категория"));
        settings(0, false);
        run();
        QVERIFY2(win()->ErrorLines().isEmpty(), qPrintable(win()->ErrorLines().join(u'\n')));
        // Here concat_ws is meant to drop NULLs, so missing parts shorten the item. "кг" and
        // "Литр" are followed by their unit ids 33 and 23, while the unknown "пуд" is kept as text
        // without an id. "Мелочи" shows its parent 500; "Мебель" has none because it was made at
        // the root.
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT string_agg(concat_ws(',', t.DISCRIPTION_TOVAT, t.ED_IZM_TOVAR, t.UNITID, g.TOVAR_GROUP_NAME, "
                     "g.PARENT_ID), '|' ORDER BY t.ID_TOVAR) FROM LIST_TOVAR t "
                     "LEFT JOIN LIST_TOVAR_GROUPS g ON g.ID_LIST_TOVAR_GROUPS = t.ID_LIST_TOVAR_GROUPS")).toString(),
                 QStringLiteral("Клей 100%|Болт_М6|Д'Артаньян|Клей 1005,кг,33,Мебель|БолтXМ6,Литр,23,Мебель|"
                                "О'Нил,пуд,Мелочи,500|%,Мебель|Без группы"));
        // Three rows name this group, once in lower case with spaces around it, and only one group
        // may result.
        QCOMPARE(count(QStringLiteral("LIST_TOVAR_GROUPS WHERE TOVAR_GROUP_NAME = 'мебель'")), 1);
    }

    // A new key twice in one file: the second row finds the first, in either mode.
    void newKeyTwice_data()
    {
        QTest::addColumn<int>("compare");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("expected");
        // Matching by name skips "новый" as a repeat of "Новый", but "Другой2" is added although
        // its article k1 repeats K1, since the article is not compared in this mode.
        QTest::newRow("name, skip") << 0 << false << "Новый,K1,,1,,|Другой,k3,,3,,|Другой2,k1,,4,,";
        QTest::newRow("name, update") << 0 << true << "новый,K2,,2,,|Другой,k3,,3,,|Другой2,k1,,4,,";
        QTest::newRow("article, skip") << 1 << false << "Новый,K1,,1,,|новый,K2,,2,,|Другой,k3,,3,,";
        // Row four finds the item of row one through k1 and rewrites it in place. It keeps its id,
        // so "Другой2" comes first in the ordered result.
        QTest::newRow("article, update") << 1 << true << "Другой2,k1,,4,,|новый,K2,,2,,|Другой,k3,,3,,";
    }
    void newKeyTwice()
    {
        QFETCH(int, compare);
        QFETCH(bool, update);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("twice.xlsx"));
        // The prices 1 to 4 tell which row of the file an item took its values from last.
        writeBook(file, {Header,
                         {QStringLiteral("Новый"), QStringLiteral("K1"), QString(), 1.0},
                         {QStringLiteral("новый"), QStringLiteral("K2"), QString(), 2.0},
                         {QStringLiteral("Другой"), QStringLiteral("k3"), QString(), 3.0},
                         {QStringLiteral("Другой2"), QStringLiteral("k1"), QString(), 4.0}});
        openBook(file);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        choose(QStringLiteral("CODE"), QStringLiteral("Артикул"));
        choose(QStringLiteral("PRICE_TOVAR"), QStringLiteral("Цена"));
        settings(compare, update);
        run();
        QCOMPARE(goods(), expected);
    }

    // Skipping rows without an article while matching by name; a row without a name is
    // skipped in every mode; skipped rows are counted.
    void skipEmptyArticle()
    {
        const QString file = path(QStringLiteral("sku.xlsx"));
        // The four data rows are a missing article, a good row, a missing name and a name of
        // blanks only. The last two have an article, so it is the name that rules them out.
        writeBook(file, {Header,
                         {QStringLiteral("Без артикула")},
                         {QStringLiteral("С артикулом"), QStringLiteral("S-1")},
                         {QString(), QStringLiteral("S-2")},
                         {QStringLiteral("   "), QStringLiteral("S-3")}});
        openBook(file);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        choose(QStringLiteral("CODE"), QStringLiteral("Артикул"));
        win()->ui->cb_SkipEmptySKU->setChecked(true);
        settings(0, false);
        run();
        QCOMPARE(goods(), QStringLiteral("С артикулом,S-1,,,,"));
        // The counter and the progress bar both reach 4 although a single item was stored.
        QCOMPARE(win()->ui->Label10->text(), QStringLiteral("4"));
        QCOMPARE(win()->ui->suiProgressBar1->value(), 4);
    }

    // Custom fields: "1,5" goes as 1.5 into a "float" field and as typed into another;
    // a main number field takes a number cell exactly and a text with a comma; a slot
    // with a column and no field sends nothing.
    void customFieldsAndNumbers()
    {
        const QString file = path(QStringLiteral("custom.xlsx"));
        // The first price is a number cell and the second a text with a space between the
        // thousands and a comma for decimals. Both rows have a value in "Доп", which feeds two
        // custom fields at once.
        writeBook(file, {Header,
                         {QStringLiteral("Краска"), QString(), QString(), 1234.5678, QString(), QString(), QString(),
                          QString(), QStringLiteral("1,5")},
                         {QStringLiteral("Лак"), QString(), QString(), QStringLiteral("1 234,5"), QString(), QString(),
                          QString(), QString(), QStringLiteral("2")}});
        openBook(file);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        choose(QStringLiteral("PRICE_TOVAR"), QStringLiteral("Цена"));
        choose(QStringLiteral("cb_AddFieldList1"), QStringLiteral("Плотность"));
        choose(QStringLiteral("ADD_FIELD1_VALUE"), QStringLiteral("Доп"));
        // Slot 6 reads the same column as slot 1, so one cell is converted for the number field
        // and passed on unchanged for the text field. The unused slots in between do not matter.
        choose(QStringLiteral("cb_AddFieldList6"), QStringLiteral("Цвет"));
        choose(QStringLiteral("ADD_FIELD6_VALUE"), QStringLiteral("Доп"));
        choose(QStringLiteral("ADD_FIELD3_VALUE"), QStringLiteral("Цена"));   // no field: nothing
        settings(0, false);
        run();
        QVERIFY2(win()->ErrorLines().isEmpty(), qPrintable(win()->ErrorLines().join(u'\n')));
        // The last part of the first item is the single text "1,5" of ADD_COLOUR, not two values.
        // PRICE_TOVAR is printed without the float8 cast used in goods(), so its four decimals are
        // visible: 1234.5000.
        QCOMPARE(scalar(QStringLiteral("SELECT string_agg(concat_ws(',', DISCRIPTION_TOVAT, PRICE_TOVAR, ADD_DENSITY, "
                                       "ADD_COLOUR), '|' ORDER BY ID_TOVAR) FROM LIST_TOVAR")).toString(),
                 QStringLiteral("Краска,1234.5678,1.5,1,5|Лак,1234.5000,2,2"));
    }

    // Failing rows are listed with their ordinals among the data rows and the reason,
    // together at the end; the run goes on and keeps the good rows.
    void failingRows()
    {
        const QString file = path(QStringLiteral("failing.xlsx"));
        // A title in row 1 moves the captions to row 2 and the data to row 3. The long name has
        // 401 characters, one more than the field takes; each of the other bad rows has one
        // unusable value in a mapped column.
        writeBook(file, {{QStringLiteral("Отчёт о товарах")},
                         Header,
                         {QStringLiteral("Хороший")},
                         {QString(401, u'Д')},
                         {QStringLiteral("Плохая цена"), QString(), QString(), QStringLiteral("много")},
                         {QStringLiteral("Плохой вес"), QString(), QString(), QVariant(), QString(), QString(), QString(),
                          QStringLiteral("парсек")},
                         {QStringLiteral("Плохая плотность"), QString(), QString(), QVariant(), QString(), QString(),
                          QString(), QString(), QStringLiteral("густо")},
                         {QStringLiteral("Последний")}});
        // The header row is set before the open, which reads it, while the first data row is
        // needed only by the run and may follow later.
        win()->ui->cxSpinEdit1->setValue(2);
        openBook(file);
        win()->ui->cxSpinEdit2->setValue(3);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        choose(QStringLiteral("PRICE_TOVAR"), QStringLiteral("Цена"));
        choose(QStringLiteral("MEASURE_WEIGHT"), QStringLiteral("Вес, ед"));
        choose(QStringLiteral("cb_AddFieldList2"), QStringLiteral("Плотность"));
        choose(QStringLiteral("ADD_FIELD2_VALUE"), QStringLiteral("Доп"));
        settings(0, false);
        run();
        QCOMPARE(goods(), QStringLiteral("Хороший,,,,,|Последний,,,,,"));
        const QStringList lines = win()->ErrorLines();
        // Ordinals count from the first data row and cell addresses from the top of the sheet:
        // record 2 is row 4 and record 3 is row 5. The first two errors name the cell; the unknown
        // weight unit and the unsuitable custom value name the value or the field instead.
        QCOMPARE(lines, (QStringList{
            QStringLiteral("Не удалось добавить или обновить запись 2\n Описание ошибки: ячейка A4: значение поля "
                           "DISCRIPTION_TOVAT длиннее 400 знаков (401)"),
            QStringLiteral("Не удалось добавить или обновить запись 3\n Описание ошибки: ячейка D5: «много» не число "
                           "(поле PRICE_TOVAR)"),
            QStringLiteral("Не удалось добавить или обновить запись 4\n Описание ошибки: Единица измерения веса «парсек» "
                           "не найдена в справочнике единиц."),
            QStringLiteral("Не удалось добавить или обновить запись 5\n Описание ошибки: Значение «густо» не подходит "
                           "для дополнительного поля ADD_DENSITY (тип double precision).")}));
        // The failures arrive as one message with the lines joined, so a file with many bad rows
        // does not raise a dialog for each of them. The closing message appears as after a clean
        // run.
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{lines.join(u'\n')});
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Импорт товаров завершен")});
        QVERIFY(win()->ui->ResultTabs->isVisible());
        grab(QStringLiteral("goods-import-errors"));
    }

    // A first data row after the last used row: nothing read, the counter as it was.
    void firstRowPastTheEnd()
    {
        const QString file = path(QStringLiteral("short.xlsx"));
        writeBook(file, {Header, {QStringLiteral("Стул")}, {QStringLiteral("Табурет")}});
        openBook(file);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        // The last used row is 3, so starting at 10 leaves no rows. This counts as a finished
        // import and not as an error.
        win()->ui->cxSpinEdit2->setValue(10);
        run();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Импорт товаров завершен")});
        QCOMPARE(win()->ui->Label10->text(), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("LIST_TOVAR")), 0);
    }

    // A cancel while the rows are applied leaves nothing; so does one from the window.
    void cancelLeavesNothing()
    {
        const QString file = path(QStringLiteral("many.xlsx"));
        QList<QVariantList> rows{Header};
        // More rows than one batch holds, so a cancel after the first batch still finds rows to
        // apply. The articles differ, so no row matches an earlier one, and i % 3 spreads the
        // goods over three new groups.
        for (int i = 0; i < imports::ProductBatchRows + 500; ++i)
            rows << QVariantList{QStringLiteral("Товар %1").arg(i), QStringLiteral("A%1").arg(i), QString(), 1.0 * i,
                                 QString(), QString(), QStringLiteral("Группа %1").arg(i % 3)};
        writeBook(file, rows);
        openBook(file);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        choose(QStringLiteral("CODE"), QStringLiteral("Артикул"));
        choose(QStringLiteral("GROUP_NAME"), QStringLiteral("Категория"));
        settings(1, true);
        // PrepareRun fills the settings from the window without starting anything. The test can
        // then call the import directly and choose the exact moment of the cancel, which a run
        // from the window would leave to timing.
        imports::TProductImportSettings s;
        QString failure;
        QVERIFY(win()->PrepareRun(&s, &failure));
        // The import is given connection settings and this key, not the open connection. The key
        // carries the user: in serverRefusals() one issued for manager 12 gets the import refused.
        const QString key = testdb::scalar(DataModule1->ADOConnection1,
                                           QStringLiteral("SELECT dbo.ISSUE_SESSION_HANDOVER()")).toString();
        std::atomic<bool> cancel{false};
        int progressed = 0;
        const imports::TProductImportOutcome outcome = imports::RunProductImport(
            DataModule1->ADOConnection1->settings(), key, s, cancel, [&](int done) {
                progressed = done;
                cancel = true;   // after the first batch
            });
        QVERIFY(outcome.Cancelled);
        // The progress callback was last called with the size of one batch, so the second batch
        // was never reported as done.
        QCOMPARE(progressed, imports::ProductBatchRows);
        QCOMPARE(count(QStringLiteral("LIST_TOVAR")), 0);
        // Groups made along the way must vanish together with the goods, so they have to belong to
        // the same transaction.
        QCOMPARE(count(QStringLiteral("LIST_TOVAR_GROUPS WHERE TOVAR_GROUP_NAME LIKE 'Группа%'")), 0);

        // The same cancel through the window. The settings still hold, and the table is empty
        // again after the first part.
        QSignalSpy ended(win(), &Tfrm_ImportProductList::RunFinished);
        win()->cxButton2Click();
        QVERIFY(win()->Running());
        // While the worker runs, the start button is locked against a second run and only the
        // cancel is on offer.
        QVERIFY(win()->ui->ButtonCancel->isEnabled() && !win()->ui->cxButton2->isEnabled());
        QTest::mouseClick(win()->ui->ButtonCancel, Qt::LeftButton);
        // A click on cancel is a request; the run is over when RunFinished arrives, and only then
        // are the message and the table checked.
        QVERIFY(ended.wait(120000));
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Импорт отменен, ни одна запись не сохранена.")});
        QCOMPARE(count(QStringLiteral("LIST_TOVAR")), 0);
    }

    // The preview shows the first rows as they will be sent and stores nothing.
    void preview()
    {
        const QString file = path(QStringLiteral("preview.xlsx"));
        // The second data row holds one empty text, so writeBook puts no cell into row 3. "Стол"
        // remains in row 4.
        writeBook(file, {Header, {QStringLiteral("Стул"), QString(), QString(), 12.5}, {QString()},
                         {QStringLiteral("Стол"), QString(), QString(), QStringLiteral("дорого")}});
        openBook(file);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        choose(QStringLiteral("PRICE_TOVAR"), QStringLiteral("Цена"));
        win()->ButtonPreviewClick();
        QTableWidget* t = win()->ui->PreviewTable;
        QCOMPARE(t->rowCount(), 2);   // a row without values is not in the sheet's rows
        // Column 1 of the preview is the state of the row and column 3 the price. The second
        // preview line reports cell D4, so addresses keep the row number of the sheet even where a
        // row was left out.
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("отправляется"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("12.5"));
        QVERIFY(t->item(1, 1)->text().startsWith(QStringLiteral("ошибка: ячейка D4: «дорого» не число")));
        QCOMPARE(count(QStringLiteral("LIST_TOVAR")), 0);
    }

    // The server asks the right of the group as it stands now and checks a custom
    // field's name against the registry, whatever the client sends.
    void serverRefusals_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Manager 12 belongs to the group without the import right, so the refusal comes whatever
        // the field is.
        QTest::newRow("right taken away") << 12 << "" << "Недостаточно прав: импорт данных из Excel Вам не разрешён.";
        // PRICE_TOVAR is a real column of the goods table but has no entry in the registry of
        // custom fields. Being a column is not enough.
        QTest::newRow("a column that is no custom field") << 10 << "PRICE_TOVAR" << "не найдено";
        QTest::newRow("a quoted name") << 10 << "ADD_COLOUR\"; DROP TABLE LIST_TOVAR; --" << "не найдено";
        // This field is registered and enabled, and is refused for its image type alone, just as
        // the window leaves it out of its lists.
        QTest::newRow("an image field") << 10 << "ADD_PHOTO" << "не найдено";
    }
    void serverRefusals()
    {
        QFETCH(int, user);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("server.xlsx"));
        writeBook(file, {Header, {QStringLiteral("Стул")}});
        openBook(file);
        choose(QStringLiteral("DISCRIPTION_TOVAT"), QStringLiteral("Название"));
        imports::TProductImportSettings s;
        QString failure;
        QVERIFY(win()->PrepareRun(&s, &failure));
        // The first slot is overwritten after PrepareRun, because the window offers only
        // registered fields and could not produce these names. Name and column are both set, since
        // a slot with a column and no field sends nothing.
        s.FieldNames[0] = field;
        s.FieldColumns[0] = 1;
        // A connection of its own keeps the login of manager 12 away from the shared one, on which
        // the other tests rely as manager 10.
        auto connection = testdb::openConnection(DataModule1->ADOConnection1->settings());
        testdb::logInAs(connection.get(), user);
        const QString key = testdb::scalar(connection.get(), QStringLiteral("SELECT dbo.ISSUE_SESSION_HANDOVER()")).toString();
        std::atomic<bool> cancel{false};
        const imports::TProductImportOutcome outcome =
            imports::RunProductImport(connection->settings(), key, s, cancel, nullptr);
        // A refusal may end the whole run or be reported for a row. Joining both texts lets one
        // check cover either case.
        const QString said = outcome.Failure + outcome.Messages.join(u'\n');
        QVERIFY2(said.contains(expected), qPrintable(said));
        QCOMPARE(count(QStringLiteral("LIST_TOVAR")), 0);
    }

    // The two procedures, called by name with the window's parameters: 42 and 65 inputs,
    // the update changes the flagged fields only and finds its item by FOUND_BY.
    void procedures()
    {
        // PostgreSQL folds unquoted names to lower case, hence the spelling of proname, and
        // pronargs counts input arguments only. A changed parameter list breaks calls by name, so
        // the numbers are pinned here.
        QCOMPARE(scalar(QStringLiteral("SELECT pronargs FROM pg_proc WHERE proname = 'insert_products_from_excel'")).toInt(),
                 42);
        QCOMPARE(scalar(QStringLiteral("SELECT pronargs FROM pg_proc WHERE proname = 'update_products_from_excel'")).toInt(),
                 65);
        ado::Query call(DataModule1->ADOConnection1);
        // Arguments are passed by name and the omitted ones take their defaults. Slot 4 is filled
        // while slots 1 to 3 are left out, so a custom field does not depend on the slots before
        // it.
        call.setSql(QStringLiteral("SELECT dbo.INSERT_PRODUCTS_FROM_EXCEL(DISCRIPTION_TOVAT => :N, CODE => :C, "
                                   "PRICE_TOVAR => CAST(:P AS numeric), GROUP_NAME => :G, "
                                   "ADD_FIELD4_NAME => 'ADD_DENSITY', ADD_FIELD4_VALUE => '0.25')"));
        call.paramByName(QStringLiteral("N")).setValue(QStringLiteral("Стул"));
        call.paramByName(QStringLiteral("C")).setValue(QStringLiteral("A-1"));
        call.paramByName(QStringLiteral("P")).setValue(QStringLiteral("10.5"));
        call.paramByName(QStringLiteral("G")).setValue(QStringLiteral("Инструмент"));
        call.open();
        ado::Query update(DataModule1->ADOConnection1);
        // FOUND_BY 2 stands for the article here, one more than the index 1 of the window's list.
        // CODE is passed with IS_CODE false: it finds the item but is not written.
        update.setSql(QStringLiteral("SELECT dbo.UPDATE_PRODUCTS_FROM_EXCEL(DISCRIPTION_TOVAT => :N, "
                                     "IS_DISCRIPTION_TOVAT => true, CODE => :C, IS_CODE => false, "
                                     "PRICE_TOVAR => 99, IS_PRICE_TOVAR => true, PRIM_TOVAR => 'заметка', "
                                     "IS_PRIM_TOVAR => 'True', FOUND_BY => 2)"));
        update.paramByName(QStringLiteral("N")).setValue(QStringLiteral("Стул мягкий"));
        // The leading space and the lower case do not prevent the match with "A-1", and the stored
        // article stays "A-1" in the result.
        update.paramByName(QStringLiteral("C")).setValue(QStringLiteral(" a-1"));
        update.open();
        QCOMPARE(goods(), QStringLiteral("Стул мягкий,A-1,,99,заметка,"));
        // The group 500 and the density come from the insert. The update did not mention them, so
        // they must be unchanged.
        QCOMPARE(scalar(QStringLiteral("SELECT concat_ws(',', ID_LIST_TOVAR_GROUPS, ADD_DENSITY) FROM LIST_TOVAR")).toString(),
                 QStringLiteral("500,0.25"));
        // The query is closed before its parameter changes and it is opened again. An update that
        // finds no item has to raise an error instead of passing quietly or adding one.
        update.close();
        update.paramByName(QStringLiteral("C")).setValue(QStringLiteral("нет такого"));
        QVERIFY_THROWS_EXCEPTION(std::exception, update.open());
    }
};

// The macro supplies main() with the application object the widgets need. The class has Q_OBJECT
// inside a .cpp file, so the generated moc code is included below, after the class is complete.
QTEST_MAIN(TestProductImport)
#include "tst_productimport.moc"
