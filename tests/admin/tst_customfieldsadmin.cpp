// Custom fields and extra reference lists over a real PostgreSQL, offscreen, logged in as
// the program's login: what the new-field dialog makes and refuses (the column and its
// registration together or neither), the new extra list and its values, the database's
// own refusals to a user without the right, a table held by another connection, the list
// of reference lists by mode, the list settings, the custom fields list, and grabs of the
// five windows.
#include "CustomFieldsAdministration.h"
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "TestEnv.h"
#include "Tfrm_AdminAddFieldModule.h"
#include "Tfrm_AdminAddSpr.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_CreateNewAddSpr.h"
#include "Tfrm_CreateNewFieldModule.h"
#include "Tfrm_ShowSpr.h"
#include "Tfrm_UpdateAddSpr.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AdminAddFieldModule.h"
#include "ui_Tfrm_AdminAddSpr.h"
#include "ui_Tfrm_CreateNewAddSpr.h"
#include "ui_Tfrm_CreateNewFieldModule.h"
#include "ui_Tfrm_UpdateAddSpr.h"
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
// users: 50 administers fields and lists (group 1), 51 has no right (group 2)
constexpr int Admin = 50, Plain = 51;

const QString NoName = QStringLiteral("Техническое название ?");
// The limit follows from PostgreSQL's 63-byte identifiers: the column is named "ADD_" plus the
// typed text, so 4 + 59 = 63.
const QString BadFieldName = QStringLiteral(
    "Техническое название указано неверно: допускаются только латинские буквы, цифры и знак [ _ ], первой должна "
    "быть латинская буква, не больше 59 знаков.");
// The limit is shorter than for fields because the key's name is the longest one made:
// "pk_add_spr_" takes 11 characters and 11 + 52 = 63, while the table's own name reaches only 8 +
// 52 = 60.
const QString BadListName = QStringLiteral(
    "Техническое название указано неверно: допускаются только латинские буквы, цифры и знак [ _ ], первой должна "
    "быть латинская буква, не больше 52 знаков.");
const QString NoModule =
    QStringLiteral("Не удается обнаружить код данного модуля, возможно, данный модуль не подлежит коррекции");
const QString Registered = QStringLiteral(
    "Поле с таким техническим названием уже создавалось ранее, укажите другое название и повторите попытку..");
const QString NoType = QStringLiteral("Не удалось корректно определить тип данного поля, операция будет прервана.");
// 10485760 is the greatest length PostgreSQL accepts for varchar(n), so the message names the same
// bound as the server.
const QString BadCount = QStringLiteral("Количество символов должно быть целым числом от 1 до 10485760.");
const QString BadWidth = QStringLiteral("Ширина поля на экране должна быть целым числом больше нуля.");
const QString NotCreated = QStringLiteral(
    "Не удалось создать новое поле. Возможно поле с таким техническим названием уже было создано ранее. Попробуйте "
    "указать другое техническое название и создать поле еще раз.");
// Only the opening of the message: the server's own text follows it, so tests compare with
// startsWith and look for their error text separately.
const QString NotRegistered =
    QStringLiteral("Не удалось внести запись в справочник дополнительных полей, текст ошибки PostgreSQL: ");
const QString Restart = QStringLiteral(
    "Изменения в списке полей вступят в силу после перезагрузки приложения. Функция администрирования "
    "дополнительных полей находится в закладке [Сервис].");
const QString TableExists = QStringLiteral(
    "Таблица с указанным [Техническим названием] уже существует в базе данных, укажите другое имя и повторите "
    "попытку.");
const QString BuiltIn = QStringLiteral(
    "Справочник является встроенным, изменение настроек - Не разрешено. Вы можете изменять настройки в "
    "дополнительно созданных справочниках. ");

// The module goes into the brackets as it is written in the combo box, so a test passes the same
// text it selected there.
QString question(const QString& module)
{
    return QStringLiteral("Новое поле данных добавлено и зарегистрировано в модуле [") + module
           + QStringLiteral("]. Хотите добавить еще поле?");
}
} // namespace

// Each test drives a window through its widgets, then asks the database what was really stored.
// Messages and questions go to the script object, where the test reads them and queues its
// answers. Fixture rows are written with exec, while what the program does runs over
// DataModule1->ADOConnection1, whose user logIn changes.
class TestCustomFieldsAdmin : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;

    // Changes the user on both sides at once: the database session, and the name, id and rights
    // flags the windows read. The two must agree, or a disabled button and a server refusal would
    // be tested for different users. Any id other than Admin gets all three flags false. m_login
    // has to exist before the first call.
    void logIn(int user)
    {
        testdb::logInAs(DataModule1->ADOConnection1, user);
        m_login->CurrentUserId = user;
        m_login->CurrentUserName = user == Admin ? QStringLiteral("Администратор") : QStringLiteral("Сотрудник");
        DataModule1->GeneralRights.UseCreateSpr = user == Admin;
        DataModule1->GeneralRights.UseRunAdminSpr = user == Admin;
        DataModule1->GeneralRights.UseRunAdminFields = user == Admin;
    }
    // columns named so in any table of the schema, and registrations of the name
    int columnsNamed(const QString& column)
    {
        // PostgreSQL folds unquoted names to lower case, hence lower(): ADD_TOWN is stored as
        // add_town. Dropped columns keep a row in pg_attribute and are left out. Counting over the
        // whole schema also finds a column added to the wrong table. The name is pasted into the
        // SQL, so it must hold no quote.
        return scalar("SELECT count(*) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                      "WHERE c.relnamespace = 'dbo'::regnamespace AND NOT a.attisdropped AND a.attname = lower('"
                      + column + "')").toInt();
    }
    // Rows marked deleted and rows of other modules are counted too, so 0 means the name was not
    // registered anywhere.
    int registrations(const QString& column)
    {
        return scalar("SELECT count(*) FROM SETTING_ADD_FIELDS_MODULE WHERE ADD_FIELD_NAME = '" + column + "'").toInt();
    }
    // format_type with the type modifier gives the length as well, for example "character
    // varying(100)". The cast to regclass raises an error if the table does not exist.
    QString columnType(const QString& table, const QString& column)
    {
        return scalar("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'dbo." + table
                      + "'::regclass AND attname = lower('" + column + "') AND NOT attisdropped").toString();
    }
    // The underscore is a LIKE wildcard and is therefore escaped. pg_class also holds indexes and
    // sequences, so the figure is larger than the number of tables and is useful only for
    // comparing before with after.
    int extraTables() { return scalar("SELECT count(*) FROM pg_class WHERE relname LIKE 'add\\_spr\\_%'").toInt(); }
    int listRows() { return scalar("SELECT count(*) FROM SETTING_LIST_SPR").toInt(); }

    // the new-field dialog of a module, shown
    std::unique_ptr<TModalWindow> fieldDialog(int module)
    {
        // ModuleId is set before the window is shown, so the dialog opens on that module. It is
        // shown without a modal loop, which leaves the test in control. Callers keep the returned
        // holder for as long as they use the window.
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_CreateNewFieldModule"), true);
        w->Set("ModuleId", module);
        w->Window()->show();
        return w;
    }
    static Tfrm_CreateNewFieldModule* fieldOf(const TModalWindow& w)
    {
        return qobject_cast<Tfrm_CreateNewFieldModule*>(w.Window());
    }
    // fills the dialog and presses "Создать"
    static void create(Tfrm_CreateNewFieldModule* d, const QString& module, const QString& name, const QString& type,
                       const QString& count, const QString& width, const QString& caption = QStringLiteral("Поле"))
    {
        // Module and type go in before the other fields because changing either can run checks
        // that alter the dialog, as typeAndImageChecks shows. The rows with a module or type
        // outside the list rely on the combo boxes being editable: otherwise setCurrentText
        // ignores unknown text. The default caption is the one newField later looks for in the
        // registration row.
        d->ui->ComboBox_module_name->setCurrentText(module);
        d->ui->ComboBox_type->setCurrentText(type);
        d->ui->TextEdit_field_name->setText(name);
        d->ui->TextEdit_field_caption->setText(caption);
        d->ui->TextEdit_char->setText(count);
        d->ui->TextEdit_size->setText(width);
        // click() runs the handler before it returns, so the messages are already in the script
        // when create ends.
        d->ui->cxButton_create->click();
    }
    // a module node clicked as a user does
    static void clickModule(Tfrm_AdminAddFieldModule* f, const QString& name)
    {
        // A failed QVERIFY in here leaves only this helper; the calling test goes on with the
        // former module selected.
        QTreeWidget* tree = f->ui->TreeView_list_module;
        QTreeWidgetItem* node = tree->findItems(name, Qt::MatchExactly).value(0);
        QVERIFY(node);
        // An item scrolled out of view has its rectangle outside the viewport, and the click below
        // would miss it.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QCOMPARE(tree->currentItem(), node);
    }
    // the list of reference lists in a mode, shown
    std::unique_ptr<TModalWindow> listsWindow(int mode)
    {
        // Mode 1 is the general list from which one is picked, mode 2 the administration of extra
        // lists; the titles checked in listsByMode tell them apart. The mode is set before the
        // window is shown.
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_AdminAddSpr"), true);
        w->Set("Mode", mode);
        w->Window()->show();
        return w;
    }
    static Tfrm_AdminAddSpr* listsOf(const TModalWindow& w) { return qobject_cast<Tfrm_AdminAddSpr*>(w.Window()); }
    static QStringList shownNames(Tfrm_AdminAddSpr* w)
    {
        // Reads what the grid displays, not the dataset, so a filter or sort in the view is seen.
        // A row's position may differ from its record's, hence the step through recordOfRow.
        grid::TableView* v = w->cxGrid1DBBandedTableView1;
        grid::Column* c = v->columnByFieldName(QStringLiteral("SPR_NAME"));
        QStringList out;
        for (int r = 0; r < v->rowCount(); ++r)
            out << v->value(v->recordOfRow(r), c).toString();
        return out;
    }
    // a new extra list made through "Создать новый" of the list of lists
    void makeList(Tfrm_AdminAddSpr* lists, const QString& name, const QString& caption)
    {
        // The watcher has to be in place before the click, since the click opens the dialog and
        // only the watcher can fill it in. Name and caption are captured by value because the
        // watcher is stored beyond this statement.
        testwin::watch(QStringLiteral("Tfrm_CreateNewAddSpr"), [name, caption](QDialog* d) {
            auto* w = qobject_cast<Tfrm_CreateNewAddSpr*>(d);
            QVERIFY(w);
            w->ui->cxTextEdit_name->setText(name);
            w->ui->cxTextEdit_caption->setText(caption);
            w->ui->cxButton1->click();
        });
        lists->ui->dxBarButtonCreate->click();
    }

private Q_SLOTS:
    // The database is opened first, with the administration windows installed in the callback,
    // then the users are written, and only then does logIn run, because it needs user 50 to exist.
    void initTestCase()
    {
        openDatabase([] {
            admin::InstallAdminServices();
            admin::InstallCustomFieldsAdministration();
        });
        // Group 1 has all four rights and group 2 none, with manager 50 in the first and 51 in the
        // second. This is the server's side of the rights; the flags logIn sets must match it.
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы'), (2, 'Сотрудники');"
             "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_RUN_ADMIN_FIELDS, USE_CREATE_SPR, USE_RUN_ADMIN_SPR, "
             "USE_SPR) VALUES (1, 'True', 'True', 'True', 'True'), (2, 'False', 'False', 'False', 'False');"
             "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, HIDDEN_MODULES) VALUES "
             "(50, 'Администратор', 1, 0), (51, 'Сотрудник', 2, 0)");
        m_login = new Tfrm_ConectWindow(nullptr);
        // The login window is built but not shown: it only carries the current user's id and name
        // for the code that reads them through this global pointer.
        frm_ConectWindow = m_login;
        logIn(Admin);
    }
    void cleanupTestCase()
    {
        // The global pointer is cleared before the object is deleted, so nothing that runs during
        // closing can reach a destroyed window.
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    void init() { beginTest(); }
    void cleanup()
    {
        endTest();
        testwin::reset();
    }

    // --- the new field ---

    // What "Создать" makes of what was typed: a column and its registration, or a
    // message and nothing at all.
    void newField_data()
    {
        // An empty refusal marks a row that must succeed; only then do table and made matter. Each
        // refused row is meant to break a single rule, so the message shows which check answered.
        QTest::addColumn<QString>("setup");     // run as the owner first
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("refusal");   // empty: made
        QTest::addColumn<QString>("table");     // made: where, and the column's type
        QTest::addColumn<QString>("made");
        const QString firms = QStringLiteral("Список контрагентов"), tasks = QStringLiteral("Список задач");
        const QString text = QStringLiteral("Текст"), whole = QStringLiteral("Целое число");
        QTest::newRow("text of 100") << "" << firms << "CITY2_COMPANY" << text << "100" << "100" << ""
                                     << "company" << "character varying(100)";
        // "abc" as the count does no harm here because a length belongs to text only; the refused
        // counts further down are all tried with the text type.
        QTest::newRow("whole number, count ignored") << "" << tasks << "NUM" << whole << "abc" << "80" << ""
                                                     << "list_contact_company" << "integer";
        // The longest accepted name: with its prefix the column has exactly 63 characters, and
        // columnType finds it under the full name, so it was not cut.
        QTest::newRow("59 letters") << "" << firms << QString(59, 'L') << text << "20" << "100" << ""
                                    << "company" << "character varying(20)";
        // A name is taken per module: module 1 has ADD_SHARED registered and its column in
        // COMPANY, yet module 2 may still create the same name in its own table.
        QTest::newRow("name of another module")
            << "ALTER TABLE COMPANY ADD COLUMN ADD_SHARED varchar(5);"
               "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME) VALUES (1, 'ADD_SHARED')"
            << tasks << "SHARED" << text << "255" << "100" << "" << "list_contact_company" << "character varying(255)";
        // A field marked deleted keeps its name, because deletion leaves the column in the table,
        // as deleteField checks.
        QTest::newRow("registered, deleted")
            << "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, IS_DELETED) VALUES (1, 'ADD_GONE', 1)"
            << firms << "GONE" << text << "10" << "100" << Registered << "" << "";
        // "kept" becomes ADD_kept, which differs from the registered ADD_KEPT only in case; the
        // column name would be the same in PostgreSQL, so it counts as registered.
        QTest::newRow("registered, other spelling")
            << "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME) VALUES (1, 'ADD_KEPT')" << firms
            << "kept" << text << "10" << "100" << Registered << "" << "";
        // The column exists without a registration, so the check for registered names passes and
        // the refusal comes from the attempt to create it.
        QTest::newRow("column already there") << "ALTER TABLE COMPANY ADD COLUMN ADD_HELD integer" << firms << "HELD"
                                              << whole << "" << "100" << NotCreated << "" << "";
        QTest::newRow("empty name") << "" << firms << "" << text << "10" << "100" << NoName << "" << "";
        // "1abc" and "_x" would be valid column names once prefixed, but the rule applies to the
        // typed part alone, which must begin with a Latin letter.
        for (const char* bad : {"Город", "two words", "it's", "a;b", "x\"y", "1abc", "_x", "a-b"})
            QTest::newRow(qPrintable(QStringLiteral("name ") + QString::fromUtf8(bad)))
                << "" << firms << QString::fromUtf8(bad) << text << "10" << "100" << BadFieldName << "" << "";
        // One letter over the limit: 4 + 60 = 64, which PostgreSQL would silently cut to 63.
        QTest::newRow("60 letters") << "" << firms << QString(60, 'L') << text << "10" << "100" << BadFieldName << ""
                                    << "";
        QTest::newRow("module not in the list") << "" << "Нет такого" << "NOMODULE" << text << "10" << "100" << NoModule
                                                << "" << "";
        QTest::newRow("type not in the list") << "" << firms << "NOTYPE" << "Строка" << "10" << "100" << NoType << ""
                                              << "";
        // The last value is one above the greatest allowed length; the empty one shows that a text
        // field has no silent default.
        for (const char* count : {"0", "-5", "abc", "", "10485761"})
            QTest::newRow(qPrintable(QStringLiteral("count ") + count))
                << "" << firms << "COUNTED" << text << count << "100" << BadCount << "" << "";
        // The type is a whole number and the count is empty, which is allowed, so only the width
        // can be at fault.
        for (const char* width : {"1.5", "abc", "0", ""})
            QTest::newRow(qPrintable(QStringLiteral("width ") + width))
                << "" << firms << "WIDE" << whole << "" << width << BadWidth << "" << "";
    }
    void newField()
    {
        QFETCH(QString, setup);
        QFETCH(QString, module);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, count);
        QFETCH(QString, width);
        QFETCH(QString, refusal);
        QFETCH(QString, table);
        QFETCH(QString, made);
        if (!setup.isEmpty())
            exec(setup);
        const QString column = "ADD_" + name;
        // The name is pasted into SQL by columnsNamed, so "it's" would break the query itself.
        // Names with other characters are checked by the registration count alone. The empty name
        // passes the pattern and is counted as "ADD_".
        const bool plainName = QRegularExpression("^[A-Za-z_0-9]*$").match(name).hasMatch();
        // Taken after the setup, because some rows start with the column present: for HELD the
        // count is 1 before and must still be 1 afterwards.
        const int columnsBefore = plainName ? columnsNamed(column) : 0;
        const int rowsBefore = scalar("SELECT count(*) FROM SETTING_ADD_FIELDS_MODULE").toInt();
        // The dialog opens on module 1 for every row, so the rows for the task list also show that
        // the combo box decides, not the module the dialog was opened with.
        auto w = fieldDialog(1);
        create(fieldOf(*w), module, name, type, count, width);
        if (!refusal.isEmpty()) {
            QCOMPARE(script.texts(), QStringList{refusal});
            QCOMPARE(scalar("SELECT count(*) FROM SETTING_ADD_FIELDS_MODULE").toInt(), rowsBefore);
            if (plainName)
                QCOMPARE(columnsNamed(column), columnsBefore);
            // After a refusal the dialog stays open, so the user can correct the input.
            QVERIFY(w->Window()->isVisible());
            return;
        }
        // made: the column of the type, its row, the question, then the restart notice
        QCOMPARE(columnType(table, column), made);
        // No answer is queued, so the question counts as answered no: the restart notice follows
        // and the dialog closes. With a yes the notice does not come, as addAnotherField shows.
        QCOMPARE(script.texts(), (QStringList{question(module), Restart}));
        QVERIFY(!w->Window()->isVisible());
        const int moduleId = module == QStringLiteral("Список задач") ? 2 : 1;
        // Joins thirteen values into one string to compare them together. concat_ws skips nulls,
        // so a column left null shortens the string and fails the test. For the row "text of 100"
        // the result is 1|varchar|Поле|100|True|Администратор, six zeros and a final t, the t
        // being the check that the creation time is within the last minute.
        QCOMPARE(scalar(QStringLiteral("SELECT concat_ws('|', ID_MODULE, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
                                       "ADD_FIELD_SIZE, ENABLED_FILED, USER_NAME_CREATE, ID_LIST_SETTINGS_SPR, "
                                       "LOGIC_FIELD, FULL_DATE_FIELD, TIME_FIELD, IMAGE_FIELD, HYPERLINK_FIELD, "
                                       "DATE_CREATE > now() - interval '1 minute') FROM SETTING_ADD_FIELDS_MODULE "
                                       "WHERE ID_MODULE = %1 AND ADD_FIELD_NAME = '%2'")
                            .arg(moduleId).arg(column)).toString(),
                 QStringLiteral("%1|%2|Поле|%3|True|Администратор|0|0|0|0|0|0|t")
                     .arg(moduleId).arg(type == QStringLiteral("Текст") ? "varchar" : "int", width));
        // the program reads and writes the new column at once
        testdb::exec(DataModule1->ADOConnection1, "UPDATE " + table + " SET " + column + " = NULL");
    }

    // "Хотите добавить еще поле?" answered yes keeps module, type, count and width and
    // empties the rest; the same name again is then refused before any change.
    void addAnotherField()
    {
        // List 700 is backed by a real table and has DEFAULT_SPR 2, the value that marks extra
        // lists in these fixtures.
        exec("CREATE TABLE ADD_SPR_TOWNS (ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, NAME citext);"
             "INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, SQL_TEXT, DEFAULT_SPR, TABLE_NAME) VALUES "
             "(700, 'Города', 'SELECT * FROM ADD_SPR_TOWNS', 2, 'ADD_SPR_TOWNS')");
        auto w = fieldDialog(2);
        Tfrm_CreateNewFieldModule* d = fieldOf(*w);
        // The defaults of a freshly opened dialog, checked before anything is typed; create
        // replaces the count, width and caption later.
        QCOMPARE(d->ui->ComboBox_module_name->currentText(), QStringLiteral("Список задач"));
        QCOMPARE(d->ui->ComboBox_type->currentText(), QStringLiteral("Текст"));
        QCOMPARE(d->ui->TextEdit_char->text(), QStringLiteral("255"));
        QCOMPARE(d->ui->TextEdit_size->text(), QStringLiteral("100"));
        QCOMPARE(d->ui->TextEdit_field_caption->text(), QStringLiteral("..."));
        QVERIFY(d->ui->ComboBox_module_name->findText(QStringLiteral("Склад")) < 0);
        // the list chosen in the picker, as a user does
        testwin::watch(QStringLiteral("Tfrm_AdminAddSpr"), [](QDialog* p) {
            // Runs while the picker is open, inside the button click below.
            auto* lists = qobject_cast<Tfrm_AdminAddSpr*>(p);
            QCOMPARE(lists->windowTitle(), QStringLiteral("Общий список справочников"));
            QVERIFY(lists->ui->ToolButton1->isEnabled());
            QVERIFY(lists->ADOQuery1->locate(QStringLiteral("ID"), 700));
            // locate moves only the dataset; the grid's focus is set to the same record so that
            // both agree on the chosen row, as they would after a user's click.
            lists->cxGrid1DBBandedTableView1->setFocusedRecord(lists->ADOQuery1->recNo());
            lists->ui->ToolButton1->click();
        });
        // Returns once the picker has closed, so the chosen name can be read on the next line.
        d->DBButtonEdit_spr->clickButton(1);
        QCOMPARE(d->DBButtonEdit_spr->text(), QStringLiteral("Города"));
        // A single yes: the dialog stays open for another field and the script holds the question
        // alone, without the restart notice.
        script.answers = {true};
        create(d, QStringLiteral("Список задач"), QStringLiteral("TOWN"), QStringLiteral("Текст"), QStringLiteral("40"),
               QStringLiteral("120"));
        QCOMPARE(script.texts(), QStringList{question(QStringLiteral("Список задач"))});
        QCOMPARE(scalar("SELECT ID_LIST_SETTINGS_SPR FROM SETTING_ADD_FIELDS_MODULE WHERE ADD_FIELD_NAME = 'ADD_TOWN'")
                     .toInt(), 700);
        QVERIFY(w->Window()->isVisible());
        QCOMPARE(d->ui->TextEdit_field_name->text(), QString());
        QCOMPARE(d->ui->TextEdit_field_caption->text(), QString());
        QCOMPARE(d->DBButtonEdit_spr->text(), QString());
        // 0 stands for no list chosen; the id must be cleared along with the text, or the next
        // field would silently be tied to list 700.
        QCOMPARE(d->ChosenListId(), 0);
        QCOMPARE(d->ui->ComboBox_module_name->currentText(), QStringLiteral("Список задач"));
        QCOMPARE(d->ui->TextEdit_char->text(), QStringLiteral("40"));
        QCOMPARE(d->ui->TextEdit_size->text(), QStringLiteral("120"));
        testenv::grabTo(d, "new_custom_field.png");
        // Clears what was said so far, so the next check sees only the messages of the second
        // attempt.
        script.said.clear();
        d->ui->TextEdit_field_name->setText(QStringLiteral("TOWN"));
        d->ui->cxButton_create->click();
        QCOMPARE(script.texts(), QStringList{Registered});
        // The column still has the length from the first attempt, so the refused one did not alter
        // it.
        QCOMPARE(columnType("list_contact_company", "ADD_TOWN"), QStringLiteral("character varying(40)"));
    }

    // A type other than text hides the count and drops the chosen list; a picture is
    // refused in a module that takes none, which then turns to the counterparties.
    void typeAndImageChecks()
    {
        auto w = fieldDialog(16);
        Tfrm_CreateNewFieldModule* d = fieldOf(*w);
        QCOMPARE(d->ui->ComboBox_module_name->currentText(), QStringLiteral("Список адресов контрагента"));
        // The list is chosen by opening the dialog's query directly with its id, which skips the
        // picker; ChosenListId takes the id from there.
        exec("INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, DEFAULT_SPR) VALUES (701, 'Улицы', 2)");
        d->ADOQuery_spr->paramByName(QStringLiteral("ID")).setValue(701);
        d->ADOQuery_spr->open();
        QCOMPARE(d->ChosenListId(), 701);
        d->ui->ComboBox_type->setCurrentText(QStringLiteral("Целое число"));
        QVERIFY(!d->ui->TextEdit_char->isVisibleTo(d) && !d->DBButtonEdit_spr->isEnabled());
        // Disabling the button is not enough: a list left chosen would be registered with a number
        // field.
        QCOMPARE(d->ChosenListId(), 0);
        QVERIFY(script.said.empty());
        d->ui->ComboBox_type->setCurrentText(QStringLiteral("Изображение"));
        const QStringList said = script.texts();
        QCOMPARE(said.size(), 1);
        // The expected message has a Latin "e" among the Cyrillic letters of this word. It is
        // spliced in separately so that nobody mistakes it for the Cyrillic letter and retypes it;
        // with that letter the check would fail.
        QVERIFY(said.first().contains(QStringLiteral("[Про") + QLatin1Char('e') + QStringLiteral("кты]")));
        QCOMPARE(d->ui->ComboBox_module_name->currentText(), QStringLiteral("Список контрагентов"));
        script.said.clear();
        // The same rule from the other side: the type is still a picture and now the module
        // changes. Exactly one message is expected, so setting the combo box back must not raise a
        // second one.
        d->ui->ComboBox_module_name->setCurrentText(QStringLiteral("Сделки"));
        QCOMPARE(script.texts().size(), 1);
        QCOMPARE(d->ui->ComboBox_module_name->currentText(), QStringLiteral("Список контрагентов"));
        d->ui->ComboBox_type->setCurrentText(QStringLiteral("Текст"));
        QVERIFY(d->ui->TextEdit_char->isVisibleTo(d) && d->DBButtonEdit_spr->isEnabled());
    }

    // The database itself refuses a name the module registered (a deleted field's too)
    // and a name outside the rule, before the table is touched.
    void databaseRefusesNames_data()
    {
        // The names are full column names with the prefix, since they go straight to the database.
        // The second column is only the start of the expected error.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        QTest::newRow("registered, deleted") << "ADD_DB_GONE" << "Поле ADD_DB_GONE уже зарегистрировано";
        QTest::newRow("leading digit") << "ADD_1X" << "Название поля";
        QTest::newRow("Cyrillic") << "ADD_Город" << "Название поля";
    }
    void databaseRefusesNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, says);
        // Inserted for every row, though only the first needs it; the other names must be refused
        // for their form.
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, IS_DELETED) VALUES (1, 'ADD_DB_GONE', 1)");
        QString failure;
        try {
            // Goes past the dialog, so none of its checks can produce the refusal. If the call
            // succeeds, failure stays empty and the startsWith check below fails.
            DataModule1->AddCustomFieldColumn(1, name, QStringLiteral("int"), 0);
        } catch (const ado::Error& e) {
            failure = e.message();
        }
        QVERIFY2(failure.startsWith(says), qPrintable(failure));
        QCOMPARE(columnsNamed(name), 0);
    }

    // A failure of the registration undoes the column: nothing is left half made.
    void failedRegistrationLeavesNoColumn()
    {
        // The trigger breaks just the insert of the registration. PostgreSQL runs ALTER TABLE
        // inside transactions, so a rollback can take the new column back together with the failed
        // insert.
        exec("CREATE FUNCTION dbo.FIXTURE_REFUSE() RETURNS trigger LANGUAGE plpgsql AS "
             "$$ BEGIN RAISE EXCEPTION 'регистрация сорвалась'; END $$;"
             "CREATE TRIGGER REFUSE_REGISTRATION BEFORE INSERT ON SETTING_ADD_FIELDS_MODULE "
             "FOR EACH ROW EXECUTE FUNCTION dbo.FIXTURE_REFUSE()");
        auto w = fieldDialog(1);
        create(fieldOf(*w), QStringLiteral("Список контрагентов"), QStringLiteral("INJECTED"), QStringLiteral("Текст"),
               QStringLiteral("50"), QStringLiteral("100"));
        // Removed before the checks: a failed check returns from the test at once and would leave
        // the trigger to break the tests after it.
        exec("DROP TRIGGER REFUSE_REGISTRATION ON SETTING_ADD_FIELDS_MODULE; DROP FUNCTION dbo.FIXTURE_REFUSE()");
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().startsWith(NotRegistered)
                     && script.texts().first().contains(QStringLiteral("регистрация сорвалась")),
                 qPrintable(script.texts().first()));
        QCOMPARE(columnsNamed("ADD_INJECTED"), 0);
        QCOMPARE(registrations("ADD_INJECTED"), 0);
    }

    // The database refuses a user without the right, whether the windows ask or the
    // functions are called directly; nothing is made.
    void refusedWithoutTheRight()
    {
        // The user changes before the windows open, because the rights flags decide what they
        // enable, such as the create button checked further down.
        logIn(Plain);
        auto w = fieldDialog(1);
        create(fieldOf(*w), QStringLiteral("Список контрагентов"), QStringLiteral("NORIGHT"), QStringLiteral("Текст"),
               QStringLiteral("50"), QStringLiteral("100"));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Недостаточно прав для добавления полей в этот модуль.")});
        // The same connection the windows use, now with the plain user's session, so the functions
        // are called with that user's rights.
        ado::Connection* c = DataModule1->ADOConnection1;
        for (const char* sql : {"SELECT dbo.ADD_CUSTOM_FIELD_COLUMN(1, 'ADD_NORIGHT', 'int')",
                                "SELECT dbo.CREATE_ADD_SPR('NORIGHT', 'Без права', 'Сотрудник')"}) {
            QString failure;
            try {
                testdb::exec(c, QString::fromLatin1(sql));
            } catch (const ado::Error& e) {
                failure = e.message();
            }
            // An empty failure, meaning that the call went through, does not match the prefix
            // either and fails here.
            QVERIFY2(failure.startsWith(QStringLiteral("Недостаточно прав")), qPrintable(failure));
        }
        const int lists = listRows();
        // The refusal seen by the user in this window is a disabled button, so the server is not
        // asked at all.
        auto l = listsWindow(2);
        QVERIFY(!listsOf(*l)->ui->dxBarButtonCreate->isEnabled());
        l.reset();
        // Returns to the administrator so that the tests after this one start with full rights.
        logIn(Admin);
        QCOMPARE(columnsNamed("ADD_NORIGHT"), 0);
        // to_regclass gives null for a missing table, where a cast to regclass would raise an
        // error.
        QCOMPARE(scalar("SELECT to_regclass('dbo.add_spr_noright') IS NULL").toBool(), true);
        QCOMPARE(listRows(), lists);
    }

    // A table held by a long transaction of another user: after the short wait a message
    // that says so, and nothing made.
    void tableHeldElsewhere()
    {
        // A second connection plays the other user. Its SELECT inside an open transaction keeps a
        // shared lock on COMPANY until COMMIT, and adding a column needs an exclusive lock, so the
        // two conflict.
        auto holder = testdb::openConnection(db);
        testdb::exec(holder.get(), "BEGIN");
        testdb::exec(holder.get(), "SELECT count(*) FROM COMPANY");
        auto w = fieldDialog(1);
        QElapsedTimer t;
        t.start();
        create(fieldOf(*w), QStringLiteral("Список контрагентов"), QStringLiteral("WAITED"), QStringLiteral("Текст"),
               QStringLiteral("50"), QStringLiteral("100"));
        // The holder commits only after create has returned, on this same thread, so without a
        // limit on the wait the test would hang. The bound is generous: it proves that the wait
        // ends, not how long it is.
        QVERIFY(t.elapsed() < 20000);
        testdb::exec(holder.get(), "COMMIT");
        QCOMPARE(script.texts().size(), 1);
        // The message names the table, so the user learns what is busy.
        QVERIFY2(script.texts().first().startsWith(QStringLiteral("Поле не добавлено: таблица COMPANY сейчас занята")),
                 qPrintable(script.texts().first()));
        QCOMPARE(columnsNamed("ADD_WAITED"), 0);
        QCOMPARE(registrations("ADD_WAITED"), 0);
    }

    // A list of a million rows open on demand does not hold its table: the field is added
    // and the list reads on.
    void fieldAddedWhileLongListOpen()
    {
        // A million rows make sure that the list cannot be read whole when it opens; with a few
        // rows the test would prove nothing about reading on demand.
        exec("INSERT INTO LIST_MSOUTLOOK_MESSAGES (ID_MANAGER, ITEM_SUBJECT) "
             "SELECT 50, 'Письмо ' || g FROM generate_series(1, 1000000) g");
        ado::Query list(DataModule1->ADOConnection1);
        list.setSql(QStringLiteral("SELECT ID_LIST_MSOUTLOOK_MESSAGES, ITEM_SUBJECT FROM LIST_MSOUTLOOK_MESSAGES "
                                   "ORDER BY ID_LIST_MSOUTLOOK_MESSAGES"));
        list.setFetchOnDemand(true);
        list.open();
        // Makes the list really read something before the field is added. If the query kept a
        // transaction open after that, the dialog would run into the same lock as in
        // tableHeldElsewhere.
        QVERIFY(list.hasRecord(10));
        auto w = fieldDialog(13);
        create(fieldOf(*w), QStringLiteral("Письма"), QStringLiteral("MAIL_TAG"), QStringLiteral("Текст"),
               QStringLiteral("30"), QStringLiteral("100"));
        QCOMPARE(script.texts(), (QStringList{question(QStringLiteral("Письма")), Restart}));
        QCOMPARE(columnType("list_msoutlook_messages", "ADD_MAIL_TAG"), QStringLiteral("character varying(30)"));
        // Asks for a record much further on, after the table has changed, so reading continues
        // across the change.
        QVERIFY(list.hasRecord(5000));
        // The list is closed before the table is emptied, since TRUNCATE needs an exclusive lock
        // as well.
        list.close();
        exec("TRUNCATE LIST_MSOUTLOOK_MESSAGES");
    }

    // --- extra reference lists ---

    // REGIONS_2: a keyed table, its registry row, the new list current in the list of
    // lists, and its values edited in the values window.
    void newExtraList()
    {
        auto l = listsWindow(2);
        Tfrm_AdminAddSpr* lists = listsOf(*l);
        QCOMPARE(lists->windowTitle(), QStringLiteral("Список дополнительных справочников"));
        QVERIFY(lists->ui->dxBarButtonCreate->isEnabled());
        // The digit and the underscore are allowed after the first letter, and the caption may
        // hold any text, here a "№".
        makeList(lists, QStringLiteral("REGIONS_2"), QStringLiteral("Регион №2"));
        QVERIFY(script.said.empty());
        // TABLE_NAME is stored in upper case, while the SELECT uses the lower-case name under
        // which PostgreSQL keeps the table.
        QCOMPARE(scalar("SELECT concat_ws('|', SPR_NAME, KATEGORY, SQL_TEXT, ACTIVE, USER_NAME_CREATE, DEFAULT_SPR, "
                        "TABLE_NAME) FROM SETTING_LIST_SPR WHERE TABLE_NAME = 'ADD_SPR_REGIONS_2'").toString(),
                 QStringLiteral("Регион №2|Дополнительный|SELECT * FROM add_spr_regions_2|True|Администратор|2|"
                                "ADD_SPR_REGIONS_2"));
        QCOMPARE(scalar("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = 'pk_add_spr_regions_2'")
                     .toString(), QStringLiteral("PRIMARY KEY (id)"));
        const int id = scalar("SELECT ID FROM SETTING_LIST_SPR WHERE TABLE_NAME = 'ADD_SPR_REGIONS_2'").toInt();
        // The window reloads and moves to the new list by itself; the "Открыть" click below
        // depends on it.
        QCOMPARE(lists->CurrentListId(), id);
        QVERIFY(shownNames(lists).contains(QStringLiteral("Регион №2")));
        // "Открыть": the values window, a value added there and kept
        bool done = false;
        // Has to be arranged before the click on "Открыть": that click blocks in the modal window
        // until this handler closes it. The done flag proves that the handler ran and the window
        // did not just fail to appear.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_ShowSpr*>(w) != nullptr; },
                                [](QWidget* w) {
                                    auto* values = qobject_cast<Tfrm_ShowSpr*>(w);
                                    values->AddClick();
                                    // the name typed into the new row's cell
                                    grid::TableView* v = values->cxGrid1DBTableView1;
                                    // The cell is found through the dataset's current record,
                                    // because the new row need not be the last one in the view.
                                    const QModelIndex cell = v->viewModel()->index(
                                        v->rowOfRecord(values->ADOQuery_SELECT->recNo()),
                                        v->columnByFieldName(QStringLiteral("NAME"))->index());
                                    v->viewModel()->setData(cell, QStringLiteral("Север"), Qt::EditRole);
                                    // No save button is pressed: closing the window has to store
                                    // the new row, which the query after it confirms.
                                    values->close();
                                },
                                done);
        lists->ui->dxBarButtonOpen->click();
        QVERIFY(done);
        QCOMPARE(scalar("SELECT string_agg(NAME, ',') FROM ADD_SPR_REGIONS_2").toString(), QStringLiteral("Север"));
        testenv::grabTo(lists, "extra_lists.png");
        // the same name again: the table exists
        makeList(lists, QStringLiteral("REGIONS_2"), QStringLiteral("Ещё раз"));
        // Nothing had been said before this point, so the whole script is the one refusal. The
        // caption differs from the first attempt, so the clash is in the name alone.
        QCOMPARE(script.texts(), QStringList{TableExists});
        QCOMPARE(scalar("SELECT count(*) FROM SETTING_LIST_SPR WHERE TABLE_NAME = 'ADD_SPR_REGIONS_2'").toInt(), 1);
    }

    // Names that cannot make a table, and a table already there: refused, nothing made.
    void refusedListNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        // Unlike the new-field dialog, which has its own message for an empty name, this one
        // answers with the general rule.
        QTest::newRow("empty") << "" << BadListName;
        for (const char* bad : {"Регион", "two words", "it's", "a;b", "x\"y", "2regions", "_x"})
            QTest::newRow(bad) << QString::fromUtf8(bad) << BadListName;
        // One letter over the limit: 11 + 53 = 64 characters for the key's name, although the
        // table's name would still fit.
        QTest::newRow("53 letters") << QString(53, 'R') << BadListName;
        QTest::newRow("table there") << "HELD" << TableExists;
    }
    void refusedListNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        // This runs before every row, so the table may already be there from the row before.
        exec("CREATE TABLE IF NOT EXISTS ADD_SPR_HELD (ID integer, NAME citext)");
        // Counted after the fixture table is made, so that the table itself does not look like a
        // change.
        const int tables = extraTables(), lists = listRows();
        auto* dialog = new Tfrm_CreateNewAddSpr(nullptr);
        dialog->ui->cxTextEdit_name->setText(name);
        dialog->ui->cxTextEdit_caption->setText(QStringLiteral("Список"));
        // The handler is called directly on a dialog that was never shown; the outcome is read
        // from the script and the database.
        dialog->cxButton1Click();
        delete dialog;
        QCOMPARE(script.texts(), QStringList{refusal});
        QCOMPARE(extraTables(), tables);
        QCOMPARE(listRows(), lists);
    }

    // A failure of the registration undoes the table: no list is left made and unregistered.
    void failedListRegistrationLeavesNoTable()
    {
        // The trigger breaks the insert into the register of lists only. Creating a table is
        // transactional in PostgreSQL too, so it can be undone with the failed insert.
        exec("CREATE FUNCTION dbo.FIXTURE_REFUSE_LIST() RETURNS trigger LANGUAGE plpgsql AS "
             "$$ BEGIN RAISE EXCEPTION 'реестр недоступен'; END $$;"
             "CREATE TRIGGER REFUSE_LIST BEFORE INSERT ON SETTING_LIST_SPR "
             "FOR EACH ROW EXECUTE FUNCTION dbo.FIXTURE_REFUSE_LIST()");
        const int tables = extraTables(), lists = listRows();
        auto* dialog = new Tfrm_CreateNewAddSpr(nullptr);
        dialog->ui->cxTextEdit_name->setText(QStringLiteral("UNREGISTERED"));
        dialog->cxButton1Click();
        delete dialog;
        // Dropped before the checks, since a failing check would leave the trigger to refuse all
        // later inserts into the register.
        exec("DROP TRIGGER REFUSE_LIST ON SETTING_LIST_SPR; DROP FUNCTION dbo.FIXTURE_REFUSE_LIST()");
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().startsWith(
                     QStringLiteral("Не удалось создать новую таблицу, текст ошибки PostgreSQL: "))
                     && script.texts().first().contains(QStringLiteral("реестр недоступен")),
                 qPrintable(script.texts().first()));
        QCOMPARE(extraTables(), tables);
        QCOMPARE(listRows(), lists);
    }

    // The longest name that fits makes its table and key.
    void longestListName()
    {
        auto* dialog = new Tfrm_CreateNewAddSpr(nullptr);
        dialog->ui->cxTextEdit_name->setText(QString(52, 'R'));
        dialog->cxButton1Click();
        delete dialog;
        QVERIFY(script.said.empty());
        // Looks the key up by its full lower-case name of 63 characters, so a name cut by the
        // server would give 0 and not 1.
        QCOMPARE(scalar("SELECT count(*) FROM pg_constraint WHERE conname = 'pk_add_spr_" + QString(52, 'r') + "'")
                     .toInt(), 1);
    }

    // The list of lists by mode and search text: administration shows the extra lists
    // only, whatever was typed before; the text is taken literally.
    void listsByMode_data()
    {
        // The expected names stand in the order of their ids, 2 to 4 for the extra lists, with the
        // built-in list 1 in front where it is shown.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("before");   // typed first
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        const QStringList extra{"Цвета", "О'Нил 100%", "a_b"};
        QTest::newRow("administration") << 2 << "" << "" << extra;
        // Clearing the search must bring back the mode's own selection, the extra lists, and not
        // the unfiltered register.
        QTest::newRow("administration, cleared") << 2 << "Регионы" << "" << extra;
        // A quote typed by the user has to be found as a character and must not end the string in
        // the query.
        QTest::newRow("administration, quote") << 2 << "" << "'" << QStringList{"О'Нил 100%"};
        QTest::newRow("administration, percent") << 2 << "" << "0%" << QStringList{"О'Нил 100%"};
        QTest::newRow("administration, underscore") << 2 << "" << "a_b" << QStringList{"a_b"};
        QTest::newRow("administration, built-in name") << 2 << "" << "Регионы" << QStringList{};
        QTest::newRow("pick") << 1 << "" << "" << (QStringList{"Регионы"} + extra);
        QTest::newRow("pick, cleared") << 1 << "a_b" << "" << (QStringList{"Регионы"} + extra);
        QTest::newRow("pick, any case") << 1 << "" << "цвет" << QStringList{"Цвета"};
    }
    void listsByMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        // The register is emptied first so that the whole result can be compared. DEFAULT_SPR is 1
        // for the built-in list and 2 for the extra ones, which is what separates the two modes.
        exec("DELETE FROM SETTING_LIST_SPR; INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, SQL_TEXT, DEFAULT_SPR) VALUES "
             "(1, 'Регионы', 'SELECT * FROM S_REGION', 1), (2, 'Цвета', 'SELECT 1 AS ID', 2), "
             "(3, 'О''Нил 100%', 'SELECT 1 AS ID', 2), (4, 'a_b', 'SELECT 1 AS ID', 2)");
        auto l = listsWindow(mode);
        Tfrm_AdminAddSpr* lists = listsOf(*l);
        QCOMPARE(lists->windowTitle(), mode == 1 ? QStringLiteral("Общий список справочников")
                                                 : QStringLiteral("Список дополнительных справочников"));
        // The earlier text goes in first, so the final text replaces a filter already in force.
        lists->ui->ButtonEdit_find->setText(before);
        lists->ui->ButtonEdit_find->setText(search);
        QCOMPARE(shownNames(lists), names);
        QVERIFY(script.said.empty());
    }

    // Settings of a built-in list are refused; an extra list's are edited in the
    // parameters window: the SELECT follows an existing table, a missing one is refused;
    // a category typed in the grid is saved with who changed it.
    void listSettings()
    {
        exec("DELETE FROM SETTING_LIST_SPR; CREATE TABLE IF NOT EXISTS ADD_SPR_COLOUR (ID integer, NAME citext);"
             "INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, SQL_TEXT, DEFAULT_SPR, TABLE_NAME, KATEGORY) VALUES "
             "(1, 'Регионы', 'SELECT * FROM S_REGION', 1, 'S_REGION', 'Встроенный'), "
             "(2, 'Цвета', 'SELECT * FROM add_spr_colour', 2, 'ADD_SPR_COLOUR', 'Дополнительный')");
        auto l = listsWindow(1);
        Tfrm_AdminAddSpr* lists = listsOf(*l);
        QVERIFY(lists->ADOQuery1->locate(QStringLiteral("ID"), 1));
        lists->cxGrid1DBBandedTableView1->setFocusedRecord(lists->ADOQuery1->recNo());
        lists->ui->dxBarButtonSettings->click();
        QCOMPARE(script.texts(), QStringList{BuiltIn});
        // The refusal comes before the settings window is created: not one window was recorded.
        QVERIFY(testwin::records().isEmpty());
        script.said.clear();

        QVERIFY(lists->ADOQuery1->locate(QStringLiteral("ID"), 2));
        lists->cxGrid1DBBandedTableView1->setFocusedRecord(lists->ADOQuery1->recNo());
        QStringList memo;
        // memo is captured by reference, which works because the click that opens the window
        // returns only after it has closed, well within this function.
        testwin::watch(QStringLiteral("Tfrm_UpdateAddSpr"), [&memo](QDialog* d) {
            auto* w = qobject_cast<Tfrm_UpdateAddSpr*>(d);
            QVERIFY(w->ui->cxDBMemo_SQL_TEXT->isReadOnly());
            memo << w->ui->cxDBMemo_SQL_TEXT->toPlainText();
            // Real key presses, because setText does not emit textEdited and the database field
            // would not learn of the change. The letter goes to the end of the name already there.
            QTest::keyClicks(w->ui->cxDBTextEdit_TABLE_NAME, QStringLiteral("X"));   // ADD_SPR_COLOURX
            w->ui->cxButton1->click();
            // Empties the box after the refused name; the window is still open, and the keys that
            // follow type the new name from the start.
            w->ui->cxDBTextEdit_TABLE_NAME->setText(QString());
            QTest::keyClicks(w->ui->cxDBTextEdit_TABLE_NAME, QStringLiteral("S_AREA"));
            w->ui->cxDBTextEdit_KATEGORY->setText(QStringLiteral("Дополнительный новый"));
            // setText alone emits no textEdited, so the signal is sent by hand to make the edit
            // count as typed.
            Q_EMIT w->ui->cxDBTextEdit_KATEGORY->textEdited(w->ui->cxDBTextEdit_KATEGORY->text());
            w->ui->cxButton1->click();
            memo << w->ui->cxDBMemo_SQL_TEXT->toPlainText();
            testenv::grabTo(w, "extra_list_settings.png");
        });
        lists->ui->dxBarButtonSettings->click();
        // Two snapshots: the SELECT before any change and the one after saving. It has followed
        // the table name without being typed, since the memo is read-only.
        QCOMPARE(memo, (QStringList{"SELECT * FROM add_spr_colour", "SELECT * FROM s_area"}));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Таблица или представление [ADD_SPR_COLOURX] не найдены в "
                                                            "базе данных, укажите существующее имя.")});
        QCOMPARE(scalar("SELECT concat_ws('|', TABLE_NAME, SQL_TEXT, KATEGORY, USER_NAME_CORECT, "
                        "DATE_CORECT > now() - interval '1 minute') FROM SETTING_LIST_SPR WHERE ID = 2").toString(),
                 QStringLiteral("S_AREA|SELECT * FROM s_area|Дополнительный новый|Администратор|t"));

        // the category of the built-in list, typed in the grid, saved when the grid leaves the row
        exec("UPDATE SETTING_LIST_SPR SET USER_NAME_CORECT = NULL WHERE ID = 1");
        // Rereads the list, so the grid holds the row as the statement above left it, with no one
        // named as its editor.
        lists->ui->dxBarButtonRefresh->click();
        grid::TableView* v = lists->cxGrid1DBBandedTableView1;
        QVERIFY(lists->ADOQuery1->locate(QStringLiteral("ID"), 1));
        v->setFocusedRecord(lists->ADOQuery1->recNo());
        grid::Column* category = v->columnByFieldName(QStringLiteral("KATEGORY"));
        const QModelIndex cell = v->viewModel()->index(v->focusedRowIndex(), v->columns().indexOf(category));
        QVERIFY(v->viewModel()->setData(cell, QStringLiteral("Общий"), Qt::EditRole));
        // The category can be typed in the grid even for a built-in list, but the column at
        // position 2 stays closed to editing.
        QVERIFY(!(v->viewModel()->flags(v->viewModel()->index(v->focusedRowIndex(), 2)) & Qt::ItemIsEditable));
        // The typed text is still pending in the grid: the database keeps the old category until
        // the row is left.
        QCOMPARE(scalar("SELECT KATEGORY FROM SETTING_LIST_SPR WHERE ID = 1").toString(), QStringLiteral("Встроенный"));
        QVERIFY(lists->ADOQuery1->locate(QStringLiteral("ID"), 2));
        // Moving to another row posts the pending edit, and the row then carries the name of the
        // user who made it.
        v->setFocusedRecord(lists->ADOQuery1->recNo());
        QCOMPARE(scalar("SELECT KATEGORY || '|' || USER_NAME_CORECT FROM SETTING_LIST_SPR WHERE ID = 1").toString(),
                 QStringLiteral("Общий|Администратор"));
    }

    // "Выбрать" reopens the target on the chosen list; without a target it only closes.
    void choose()
    {
        exec("DELETE FROM SETTING_LIST_SPR; INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, DEFAULT_SPR) VALUES "
             "(5, 'Первый', 2), (6, 'Второй', 1)");
        ado::Query target(DataModule1->ADOConnection1);
        target.setSql(QStringLiteral("SELECT ID, SPR_NAME FROM SETTING_LIST_SPR WHERE ID = :ID"));
        // No list has id 0, so the name found at the end can come only from reopening the query
        // with the chosen id 6.
        target.paramByName(QStringLiteral("ID")).setValue(0);
        // The pass without a target comes second, so the last two checks also show that it left
        // the target open on the list chosen first.
        for (const bool withTarget : {true, false}) {
            auto l = listsWindow(1);
            Tfrm_AdminAddSpr* lists = listsOf(*l);
            if (withTarget)
                lists->setTargetQuery(&target);
            QVERIFY(lists->ADOQuery1->locate(QStringLiteral("ID"), 6));
            lists->cxGrid1DBBandedTableView1->setFocusedRecord(lists->ADOQuery1->recNo());
            // Enabled by hand here, since this window was not opened by a field dialog; click() on
            // a disabled button does nothing.
            lists->ui->ToolButton1->setEnabled(true);
            lists->ui->ToolButton1->click();
            QVERIFY(!lists->isVisible());
        }
        QVERIFY(target.active());
        QCOMPARE(target.fieldByName(QStringLiteral("SPR_NAME")).asString(), QStringLiteral("Второй"));
    }

    // --- the custom fields list ---

    // The modules but stock documents; the fields of a clicked module, a list only on text
    // fields (other cells silver); a caption waiting is saved when the module changes.
    void fieldsList()
    {
        // Of the three rows of module 1, 901 is a text field with a list, 902 a number and 903 is
        // marked deleted. Two rows must show, so a null and a 0 in IS_DELETED both mean not
        // deleted. Row 904 belongs to module 2 and must appear only there.
        exec("DELETE FROM SETTING_ADD_FIELDS_MODULE;"
             "INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, DEFAULT_SPR) VALUES (800, 'Районы', 2);"
             "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID, ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
             "ADD_FIELD_SIZE, ENABLED_FILED, ID_LIST_SETTINGS_SPR, IS_DELETED) VALUES "
             "(901, 1, 'ADD_A', 'varchar', 'Район', 100, 'True', 800, NULL), "
             "(902, 1, 'ADD_B', 'int', 'Число', 80, 'False', 0, 0), "
             "(903, 1, 'ADD_C', 'varchar', 'Удалённое', 80, 'False', 0, 1), "
             "(904, 2, 'ADD_D', 'varchar', 'Задачное', 80, 'True', 0, NULL)");
        TModalWindow w(QStringLiteral("Tfrm_AdminAddFieldModule"), true);
        auto* f = qobject_cast<Tfrm_AdminAddFieldModule*>(w.Window());
        f->show();
        QTreeWidget* tree = f->ui->TreeView_list_module;
        QStringList modules;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            modules << tree->topLevelItem(i)->text(0);
        QVERIFY(modules.contains(QStringLiteral("Список контрагентов")) && !modules.contains(QStringLiteral("Склад")));
        QCOMPARE(f->ui->cxLabel_header->text(), QStringLiteral("Выберите модуль"));
        // Nothing is listed until a module is clicked, although the table already holds fields.
        QCOMPARE(f->cxGrid1DBTableView1->rowCount(), 0);
        QCOMPARE(f->cxGrid1DBTableView1->emptyText(), QStringLiteral("<Нет дополнительных полей>"));
        QVERIFY(!f->ui->cxLabel_restart1->isVisibleTo(f));

        clickModule(f, QStringLiteral("Список контрагентов"));
        QCOMPARE(f->ui->cxLabel_header->text(), QStringLiteral("Список контрагентов"));
        grid::TableView* v = f->cxGrid1DBTableView1;
        QCOMPARE(v->rowCount(), 2);
        grid::Column* list = f->cxGrid1DBTableView1ID_LIST_SETTINGS_SPR;
        const QModelIndex listOfText = v->viewModel()->index(0, v->columns().indexOf(list));
        // The cell shows the list's name, not the stored id 800.
        QCOMPARE(listOfText.data().toString(), QStringLiteral("Районы"));
        // Row 0 is the text field and row 1 the number. The drawing and editing handlers are
        // called directly: row 0 keeps an unset colour and allows editing, row 1 turns silver and
        // refuses it.
        for (int row : {0, 1}) {
            grid::TableView::CellDraw cell;
            cell.record = v->recordOfRow(row);
            cell.column = list;
            v->OnCustomDrawCell(v, cell);
            QCOMPARE(cell.background, row == 0 ? QColor() : QColor(192, 192, 192));
            // OnEditing is given the column but no row, so the row in question has to be focused
            // first.
            v->setFocusedRowIndex(row);
            bool allow = true;
            v->OnEditing(v, list, allow);
            QCOMPARE(allow, row == 0);
        }
        testenv::grabTo(f, "custom_fields_list.png");
        // a caption typed, then another module: saved first
        v->setFocusedRowIndex(1);
        const QModelIndex caption = v->viewModel()->index(1, 3);
        QVERIFY(v->viewModel()->setData(caption, QStringLiteral("Количество"), Qt::EditRole));
        // A pending edit enables the save button and brings up the restart note, before anything
        // is stored.
        QVERIFY(f->ui->dxBarButtonSave->isEnabled() && f->ui->cxLabel_restart1->isVisibleTo(f));
        clickModule(f, QStringLiteral("Список задач"));
        // The save button was not pressed: the change of module alone has stored the caption.
        QCOMPARE(scalar("SELECT ADD_FIELD_CAPTION FROM SETTING_ADD_FIELDS_MODULE WHERE ID = 902").toString(),
                 QStringLiteral("Количество"));
        QCOMPARE(v->rowCount(), 1);
        QVERIFY(!f->ui->dxBarButtonSave->isEnabled());
    }

    // "Удалить поле": an active field is refused; unchecked first, the uncheck is saved,
    // then asked; the row is marked (the column stays) and leaves the list.
    void deleteField()
    {
        // ADD_KEEP gets a real column so that the end of the test can tell marking a field from
        // dropping it; ADD_NEXT is the row that should remain.
        exec("DELETE FROM SETTING_ADD_FIELDS_MODULE; ALTER TABLE COMPANY ADD COLUMN IF NOT EXISTS ADD_KEEP integer;"
             "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID, ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ENABLED_FILED) "
             "VALUES (911, 1, 'ADD_KEEP', 'int', 'True'), (912, 1, 'ADD_NEXT', 'int', 'True')");
        TModalWindow w(QStringLiteral("Tfrm_AdminAddFieldModule"), true);
        auto* f = qobject_cast<Tfrm_AdminAddFieldModule*>(w.Window());
        f->show();
        clickModule(f, QStringLiteral("Список контрагентов"));
        grid::TableView* v = f->cxGrid1DBTableView1;
        v->setFocusedRowIndex(0);
        f->ui->dxBarButtonDelete->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Вы не можете удалить активное поле.")});
        script.said.clear();
        const QModelIndex active = v->viewModel()->index(0, 5);
        QVERIFY(v->viewModel()->setData(active, Qt::Unchecked, Qt::CheckStateRole));
        // Answering no must still leave the uncheck stored, because it is saved before the
        // question is asked.
        script.answers = {false};
        f->ui->dxBarButtonDelete->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Вы действительно хотите удалить поле?")});
        // coalesce is needed because joining with a null IS_DELETED would make the whole result
        // null.
        QCOMPARE(scalar("SELECT ENABLED_FILED || '|' || coalesce(IS_DELETED, 0) FROM SETTING_ADD_FIELDS_MODULE "
                        "WHERE ID = 911").toString(), QStringLiteral("False|0"));
        script.answers = {true};
        f->ui->dxBarButtonDelete->click();
        // The mark also records who deleted the field, here user 50 from logIn, and the current
        // day.
        QCOMPARE(scalar("SELECT concat_ws('|', IS_DELETED, ID_MANAGER_DELETED, DATE_DELETED = current_date) "
                        "FROM SETTING_ADD_FIELDS_MODULE WHERE ID = 911").toString(), QStringLiteral("1|50|t"));
        QCOMPARE(v->rowCount(), 1);
        // After the deletion the dataset stands on the remaining field, so the next command does
        // not act on the row just removed.
        QCOMPARE(f->ADOQuery_fields->fieldByName(QStringLiteral("ID")).asInteger(), 912);
        QCOMPARE(columnsNamed("ADD_KEEP"), 1);
    }

    // "Добавить новое поле" opens the dialog for the selected module, module 1 when none is selected.
    void addFieldFromList()
    {
        TModalWindow w(QStringLiteral("Tfrm_AdminAddFieldModule"), true);
        auto* f = qobject_cast<Tfrm_AdminAddFieldModule*>(w.Window());
        f->show();
        QList<int> modules;
        // One watcher serves both openings and collects their module ids in order: 20 for
        // "Сделки", then 1.
        testwin::watch(QStringLiteral("Tfrm_CreateNewFieldModule"),
                       [&modules](QDialog* d) { modules << d->property("ModuleId").toInt(); });
        clickModule(f, QStringLiteral("Сделки"));
        f->ui->dxBarButtonAdd->click();
        // Clears the selection, which leads to the fallback to module 1.
        f->ui->TreeView_list_module->setCurrentItem(nullptr);
        f->ui->dxBarButtonAdd->click();
        QCOMPARE(modules, (QList<int>{20, 1}));
    }

    // The three windows not grabbed above, as they first show.
    void grabs()
    {
        auto* dialog = new Tfrm_CreateNewAddSpr(nullptr);
        dialog->show();
        testenv::grabTo(dialog, "new_extra_list.png");
        delete dialog;
        auto w = fieldDialog(3);
        testenv::grabTo(w->Window(), "new_custom_field_first.png");
        auto l = listsWindow(1);
        // Enabled by hand so that the picture shows the window as it looks when picking a list for
        // a field.
        listsOf(*l)->ui->ToolButton1->setEnabled(true);
        testenv::grabTo(l->Window(), "reference_lists_pick.png");
    }
};

// QTEST_MAIN creates the application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCustomFieldsAdmin)
#include "tst_customfieldsadmin.moc"
