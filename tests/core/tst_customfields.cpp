// Custom fields: the columns, card rows and vertical-grid rows built from the
// registry of a module's fields, the editor each kind of field gets, the per-view
// mark that keeps a failed build from duplicating columns, the picture popup's apply
// button, and the reference-list buttons with the list window they open.
#include "CardDialogSupport.h"
#include "CoreFixtures.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ShowSpr.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "grid/VerticalGrid.h"
#include "ui_Tfrm_ShowSpr.h"
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

// windows that the builders recognise by their class
class Tfrm_InsertDoc : public QWidget {
    Q_OBJECT
};
// Q_OBJECT gives this otherwise empty widget a class name of its own in the meta-object system.
// The module 15 cases rest on that: the same view name gets the list button on Tfrm_InsertDoc and
// not on this window.
class Tfrm_CompanyCard : public QWidget {
    Q_OBJECT
};

namespace {

// Plays the main window in both of its roles: the QMainWindow that owns the main views, and the
// TMainWindowLink through which the active page and the picture popup's button are reached.
class FakeMainWindow : public QMainWindow, public TMainWindowLink {
public:
    FakeMainWindow()
    {
        setObjectName("frm_MainWindow");
        // The window owns the button as its child. A picture popup borrows it by reparenting, so
        // it has to come back before the popup is destroyed; Qt deletes children with their
        // parent, and the pointer returned by AButton() would then dangle.
        button = new QPushButton(this);
        button->setObjectName("AButton");
        button->hide();
    }
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    // Hands out whatever a test has put into the page member. It stays default-constructed until
    // the picture test fills it, and init() does not reset it.
    TActivePageList ActivePageList() override { return page; }
    QAbstractButton* AButton() override { return button; }
    TActivePageList page;
    QPushButton* button = nullptr;
};

// registry rows are written with designated initializers that name only what differs
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
struct Field {
    // Designated initializers must follow the order of declaration, so moving a member of this
    // struct breaks the calls that name several of them, such as .name, .type, .deleted, .caption
    // and .size.
    QString name;
    // The ID of a row in SETTING_LIST_SPR, or 0 for a field with no reference list.
    int list = 0;
    // Integers and not booleans, because the builders look at the number: a logic of 2 leaves a
    // text editor, while a time of 2 still gives the time editor.
    int logic = 0, hyperlink = 0, fullDate = 0, time = 0, image = 0;
    QString type = "varchar";
    QString enabled = "True";
    // Left unset it goes into the registry as NULL. Both NULL and 0 count as a live field; 1 takes
    // the field out of the built views.
    QVariant deleted;
    // When left empty, registerField() makes a caption from the field's name.
    QString caption;
    int size = 120;
};

// what the list window was asked to show
struct ListCall {
    // recordListCalls() fills this struct by position, so the order of the members must stay that
    // of the values listed there.
    QString sql;
    bool selectable = false;
    ado::DataSet* dataSet = nullptr;
    QWidget* control = nullptr;
    // Empty when the caller passed no field at all.
    QString field;
    QWidget* control2 = nullptr;
};

// Unscoped on purpose of use: the values go through int columns of a test table and are compared
// with int again in listButtonOfCardAndGridRows().
enum Builder { Columns, CardRows, GridRows };

} // namespace

// Lets an editor kind be stored in a QVariant, which is how a QTest data table carries its cells
// to QFETCH.
Q_DECLARE_METATYPE(grid::EditorKind)

class TestCustomFields : public QObject {
    Q_OBJECT
    std::unique_ptr<TDataModule1> m_dm;
    // One window serves the whole run, so a view created on it outlives its test unless the test
    // deletes it. Views on a local widget go with that widget.
    std::unique_ptr<FakeMainWindow> m_main;
    TMessageScript m_script;
    // Shared by the tests and opened once. A test may leave it in edit state; init() cancels that
    // edit before the next one starts.
    std::unique_ptr<ado::Query> m_companies;
    std::unique_ptr<ado::DataSource> m_source;
    // Filled while the recorder of recordListCalls() is installed, in the order of the calls.
    std::vector<ListCall> m_calls;

    void exec(const QString& sql) { testdb::exec(m_dm->ADOConnection1, sql); }
    // columns and tables of the test are made as the owner of the schema
    void ownerExec(const QString& sql) { testdb::execAsOwner(m_dm->ADOConnection1->settings().database, sql); }
    // Reads the table and not a dataset, so a value that is still in an unposted edit does not
    // show here. Tests use the difference to tell written from posted.
    QVariant scalar(const QString& sql) { return testdb::scalar(m_dm->ADOConnection1, sql); }
    // Adds one registry row for a module. The values are passed as parameters, so a name
    // containing quotes or semicolons arrives in the table unchanged and it is left to the
    // builders to judge it.
    void registerField(int module, const Field& f)
    {
        ado::Command c(m_dm->ADOConnection1);
        c.setCommandText(
            "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
            "ADD_FIELD_SIZE, ENABLED_FILED, ID_LIST_SETTINGS_SPR, LOGIC_FIELD, HYPERLINK_FIELD, FULL_DATE_FIELD, "
            "TIME_FIELD, IMAGE_FIELD, IS_DELETED) VALUES (:M, :N, :T, :C, :S, :E, :L, :LO, :H, :F, :TI, :I, :D)");
        c.paramByName("M").setValue(module);
        c.paramByName("N").setValue(f.name);
        c.paramByName("T").setValue(f.type);
        // A caption is always stored: ADD_CITY registered without one gets "Поле ADD_CITY".
        c.paramByName("C").setValue(f.caption.isEmpty() ? "Поле " + f.name : f.caption);
        c.paramByName("S").setValue(f.size);
        c.paramByName("E").setValue(f.enabled);
        c.paramByName("L").setValue(f.list);
        c.paramByName("LO").setValue(f.logic);
        c.paramByName("H").setValue(f.hyperlink);
        c.paramByName("F").setValue(f.fullDate);
        c.paramByName("TI").setValue(f.time);
        c.paramByName("I").setValue(f.image);
        // The type is given separately because an unset QVariant carries none, and the parameter
        // is then a NULL of unknown type. Set it before the value.
        c.paramByName("D").setDataType(QMetaType::Int);
        c.paramByName("D").setValue(f.deleted);
        c.execute();
    }
    // Empties the registry for all modules, so a test sees nothing but the fields it registers
    // itself.
    void clearFields() { exec("DELETE FROM SETTING_ADD_FIELDS_MODULE"); }

    // a view of the main window with the given name, bound to the counterparties
    grid::BandedTableView* mainView(const QString& name)
    {
        // The caller deletes the view at the end of the test; its parent is the window that lives
        // for the whole run.
        auto* view = new grid::BandedTableView(m_main.get());
        view->setObjectName(name);
        view->setDataSource(m_source.get());
        return view;
    }

    // the in-place editor of a cell, opened as the user would
    QObject* openEditor(grid::TableView* view, int record, grid::Column* column)
    {
        // The order matters: editing has to be allowed and the cell focused before showEditor(),
        // which opens the editor for the focused cell. Callers check the returned pointer before
        // using it.
        view->setEditing(true);
        view->setFocusedRecord(record);
        view->setFocusedColumn(column);
        view->showEditor();
        return view->activeEditor();
    }

    // Runs one of the three builders on a fresh view and returns the editor of the last column or
    // row it made. With one field registered that is the field's own editor; if nothing was built,
    // a default-constructed EditorProperties comes back. The view stays with the owner, and
    // viewName is used for columns alone.
    grid::EditorProperties builtEditor(Builder builder, int module, QWidget* owner, const QString& viewName)
    {
        switch (builder) {
        case Columns: {
            auto* view = new grid::BandedTableView(owner);
            view->setObjectName(viewName);
            m_dm->AddCustomFieldColumns(module, view);
            return view->columns().isEmpty() ? grid::EditorProperties{} : view->columns().last()->editor();
        }
        case CardRows: {
            auto* view = new grid::CardView(owner);
            view->setObjectName("cxGridDBCardView1");
            m_dm->AddCustomFieldCardRows(module, view);
            return view->rows().isEmpty() ? grid::EditorProperties{} : view->rows().last()->editor();
        }
        case GridRows: {
            auto* vgrid = new grid::VerticalGrid(owner);
            vgrid->setObjectName("cxDBVerticalGrid1");
            m_dm->AddCustomFieldGridRows(module, vgrid);
            // The last row is taken because the vertical grid also holds a category row, which
            // comes before the rows of the fields.
            return vgrid->rows().isEmpty() ? grid::EditorProperties{} : vgrid->rows().last()->editor();
        }
        }
        return {};
    }

    // Replaces the opening of the list window with a recorder, so a worker that gets as far as the
    // window returns at once instead of waiting for a user. cleanup() takes the recorder out
    // again, hence each test that needs it calls this itself.
    void recordListCalls()
    {
        m_calls.clear();
        NeighbourServices().ShowReferenceListWindow =
            [this](const QString& sql, bool selectable, ado::DataSet* ds, QWidget* control,
                   std::optional<ado::Field> field, QWidget* control2) {
                // The optional field is reduced to its name during the call, so the record does
                // not depend on the field object afterwards.
                m_calls.push_back({sql, selectable, ds, control, field ? field->fieldName() : QString(), control2});
            };
    }

private Q_SLOTS:
    // Prepares what all tests share: a new database, the data module and main window behind their
    // globals, extra COMPANY columns for fields to point at, two companies, three lists and an
    // open query over the companies. Tests change some of this and must put it back.
    void initTestCase()
    {
        ado::registerDecimalType();
        m_dm = testcore::connectedDataModule(testdb::freshDatabase());
        DataModule1 = m_dm.get();   // the list window reads through the data module's connection
        m_main = std::make_unique<FakeMainWindow>();
        MainWindowLink = m_main.get();

        // A registry row only names a column; these are the real columns behind the names the
        // tests register, with types that suit texts, sums, pictures and times.
        ownerExec("ALTER TABLE COMPANY ADD COLUMN ADD_CITY citext, ADD COLUMN ADD_SITE citext, "
             "ADD COLUMN ADD_PHOTO bytea, ADD COLUMN ADD_NUM integer, ADD COLUMN ADD_PRICE float8, "
             "ADD COLUMN ADD_FLAG boolean, ADD COLUMN ADD_WHEN timestamp");
        // Москва in company 1 is the value the later tests look for to prove that an edit did not
        // reach the table.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ADD_CITY) VALUES (1, 'Альфа', 'Москва'), "
             "(2, 'Бета', NULL)");
        // the connection serves a user who may edit every counterparty, as after a log-in
        ownerExec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP) VALUES (90, 'Редактор', 90);"
                  "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_EDIT) VALUES (90, 1, 'True')");
        // From here on the shared connection works as manager 90, who got the right to edit module
        // 1 from the rows inserted just before.
        testdb::logInAs(m_dm->ADOConnection1, 90);
        ownerExec("CREATE TABLE ADD_SPR_CITY (ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, NAME citext)");
        // The identity column numbers the towns 1 to 3 in this order and the list is sorted by ID,
        // so row index 1 is Тверь and row index 2 is Казань. The choosing tests count on that.
        exec("INSERT INTO ADD_SPR_CITY (NAME) VALUES ('Москва'), ('Тверь'), ('Казань')");
        ownerExec("CREATE TABLE ADD_SPR_REGION (ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, NAME citext)");
        // A second list with different content and SELECT, so that a test can see which of two
        // lists a worker picked.
        exec("INSERT INTO ADD_SPR_REGION (NAME) VALUES ('Север'), ('Юг')");
        ownerExec("INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, SQL_TEXT, DEFAULT_SPR) VALUES "
                  "(1, 'Города', 'SELECT * FROM ADD_SPR_CITY ORDER BY ID', 2), (2, 'Пустой', '', 2), "
                  "(3, 'Регионы', 'SELECT * FROM ADD_SPR_REGION ORDER BY ID', 2)");

        m_companies = std::make_unique<ado::Query>(m_dm->ADOConnection1);
        // The fixed order makes record 0 company 1 and record 1 company 2, which openEditor()
        // relies on when a test names a record by number.
        m_companies->setSql("SELECT * FROM COMPANY ORDER BY ID_COMPANY");
        // The update table and the key tell the query where a posted edit goes and which row it
        // belongs to.
        m_companies->setUpdateTable("COMPANY");
        m_companies->setKeyFields({"ID_COMPANY"});
        m_companies->open();
        m_source = std::make_unique<ado::DataSource>(m_companies.get());
    }
    // Runs before each test and before each row of a data table, so the registry, the message
    // script and the state of the shared query start afresh every time.
    void init()
    {
        // A new script drops the messages of the previous test; otherwise the comparisons with an
        // exact list of messages would count them too.
        m_script = TMessageScript{};
        InstallMessageScript(&m_script);
        clearFields();
        // An edit left behind by a failed check would otherwise carry its value into the next
        // test.
        if (m_companies->state() != ado::DataSetState::Browse)
            m_companies->cancel();
    }
    // Runs after a failed test as well, so neither the script nor a recorder that captured this
    // object stays installed.
    void cleanup()
    {
        InstallMessageScript(nullptr);
        NeighbourServices().ShowReferenceListWindow = nullptr;
    }
    void cleanupTestCase()
    {
        // Clears the globals first, then destroys in the reverse order of dependence: the data
        // source points at the query, and the query works on the connection held by the data
        // module, which therefore goes last.
        MainWindowLink = nullptr;
        DataModule1 = nullptr;
        m_source.reset();
        m_companies.reset();
        m_main.reset();
        m_dm.reset();
    }

    void moduleLookups()
    {
        QCOMPARE(m_dm->GetModuleIdByName("Список контрагентов"), 1);
        QCOMPARE(m_dm->GetModuleIdByName("список КОНТРАГЕНТОВ"), 1);   // text compares without case
        QCOMPARE(m_dm->GetModuleIdByName("Сделки"), 20);
        // An unknown name gives -1 and not 0, since 0 is itself used as a module number in the
        // list button cases below.
        QCOMPARE(m_dm->GetModuleIdByName("Нет такого"), -1);
        QCOMPARE(m_dm->GetModuleTableName(1), QStringLiteral("COMPANY"));
        QCOMPARE(m_dm->GetModuleTableName(16), QStringLiteral("LIST_ADD_ADDRESS_COMPANY"));
        QCOMPARE(m_dm->GetModuleTableName(99), QString());
        // The lookup closes its query again, also after a name that was not found, and reports
        // nothing to the user.
        QVERIFY(!m_dm->ADOQuery_SETINGS_GET_ID_MODULE->active());
        QVERIFY(m_script.said.empty());
    }

    // Registers eight fields and expects four columns. ADD_SITE is switched off, ADD_PHOTO is
    // deleted, one name cannot be a column and ADD_WHEN belongs to module 2; ADD_CITY, ADD_NUM,
    // ADD_PRICE and ADD_FLAG remain, in the order of registration.
    void columnsOfTheActiveFields()
    {
        registerField(1, {.name = "ADD_CITY", .caption = "Город", .size = 150});
        registerField(1, {.name = "ADD_SITE", .enabled = "False"});
        registerField(1, {.name = "ADD_PHOTO", .deleted = 1});
        // A deleted mark of 0 keeps the field alive just as NULL does.
        registerField(1, {.name = "ADD_NUM", .type = "int", .deleted = 0, .caption = "Число", .size = 60});
        registerField(1, {.name = "ADD_PRICE", .type = "float"});
        registerField(1, {.name = "ADD_FLAG", .type = "Float"});                 // the case counts: no sum
        registerField(1, {.name = "ADD_X\"; DROP TABLE COMPANY; --"});            // not a column name
        registerField(2, {.name = "ADD_WHEN"});                                  // another module

        Tfrm_CompanyCard card;
        auto* view = new grid::BandedTableView(&card);
        view->setObjectName("cxGridDBBandedTableView1");
        view->setDataSource(m_source.get());
        // A column that was there before the build must survive it and stay in front of the added
        // ones.
        view->addColumn("cxGridDBBandedTableView1COMPANY_NAME")->setFieldName("COMPANY_NAME");
        // Lowered by hand, so that a true value afterwards can come only from this build.
        m_dm->CustomFieldsBuilt = false;
        QVERIFY(m_dm->AddCustomFieldColumns(1, view));
        QVERIFY(m_dm->CustomFieldsBuilt);
        // Two separate records of success: the flag on the data module speaks of the last build,
        // the mark belongs to this one view.
        QVERIFY(TDataModule1::IsCustomFieldsBuilt(view));

        QStringList fields;
        for (grid::Column* c : view->columns())
            fields << c->fieldName();
        QCOMPARE(fields, QStringList({"COMPANY_NAME", "ADD_CITY", "ADD_NUM", "ADD_PRICE", "ADD_FLAG"}));
        grid::Column* city = view->columnByFieldName("ADD_CITY");
        QCOMPARE(city->caption(), QStringLiteral("Город"));
        QCOMPARE(city->width(), 150);
        QCOMPARE(city->footerSummary(), grid::SummaryKind::None);
        QCOMPARE(view->columnByFieldName("ADD_NUM")->caption(), QStringLiteral("Число"));
        QCOMPARE(view->columnByFieldName("ADD_NUM")->width(), 60);
        // A footer sum appears for the types "int" and "float" exactly as written; the varchar
        // field and the one typed "Float" get none.
        QCOMPARE(view->columnByFieldName("ADD_NUM")->footerSummary(), grid::SummaryKind::Sum);
        QCOMPARE(view->columnByFieldName("ADD_PRICE")->footerSummary(), grid::SummaryKind::Sum);
        QCOMPARE(view->columnByFieldName("ADD_FLAG")->footerSummary(), grid::SummaryKind::None);
        // Still able to count both companies, the query shows that the odd field name was not run
        // as SQL.
        QCOMPARE(scalar("SELECT count(*) FROM COMPANY").toInt(), 2);

        // a module without active fields: nothing added, a completed build all the same
        auto* empty = new grid::TableView(&card);
        // Lowered again because the build above raised it; the empty module has to raise it by
        // itself.
        m_dm->CustomFieldsBuilt = false;
        QVERIFY(m_dm->AddCustomFieldColumns(3, empty));
        QVERIFY(empty->columns().isEmpty());
        QVERIFY(m_dm->CustomFieldsBuilt);
        auto* cards = new grid::CardView(&card);
        QVERIFY(m_dm->AddCustomFieldCardRows(3, cards));
        QVERIFY(cards->rows().isEmpty());
    }

    // Lists the flags of a field and the editor they lead to. Where several are set, a later step
    // of the builders replaces the editor of an earlier one: web address wins over yes/no, list
    // over web address, time over list and over date-time, picture over everything.
    void editorByFieldKind_data()
    {
        QTest::addColumn<int>("logic");
        QTest::addColumn<int>("hyperlink");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("fullDate");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("image");
        QTest::addColumn<grid::EditorKind>("expected");
        using K = grid::EditorKind;
        QTest::newRow("plain text") << 0 << 0 << 0 << 0 << 0 << 0 << K::Text;
        QTest::newRow("yes/no") << 1 << 0 << 0 << 0 << 0 << 0 << K::CheckBox;
        QTest::newRow("yes/no only when exactly 1") << 2 << 0 << 0 << 0 << 0 << 0 << K::Text;
        QTest::newRow("web address") << 0 << 1 << 0 << 0 << 0 << 0 << K::HyperLink;
        QTest::newRow("yes/no and web address") << 1 << 1 << 0 << 0 << 0 << 0 << K::HyperLink;
        // List 4 is not among the lists registered in initTestCase(), yet the field gets the
        // button. The builders go by the number in the field's own row; whether the list exists is
        // found out when the button is pressed.
        QTest::newRow("reference list") << 0 << 0 << 4 << 0 << 0 << 0 << K::ButtonEdit;
        QTest::newRow("web address and list") << 0 << 1 << 1 << 0 << 0 << 0 << K::ButtonEdit;
        QTest::newRow("date and time") << 0 << 0 << 0 << 1 << 0 << 0 << K::DateTime;
        QTest::newRow("time and date-time") << 0 << 0 << 0 << 1 << 1 << 0 << K::Time;
        QTest::newRow("list and time") << 0 << 0 << 1 << 0 << 2 << 0 << K::Time;
        QTest::newRow("date-time and picture") << 0 << 0 << 0 << 1 << 0 << 1 << K::Image;
        QTest::newRow("everything: picture") << 1 << 1 << 1 << 1 << 1 << 1 << K::Image;
    }
    void editorByFieldKind()
    {
        QFETCH(int, logic);
        QFETCH(int, hyperlink);
        QFETCH(int, list);
        QFETCH(int, fullDate);
        QFETCH(int, time);
        QFETCH(int, image);
        QFETCH(grid::EditorKind, expected);
        registerField(1, {.name = "ADD_CITY", .list = list, .logic = logic, .hyperlink = hyperlink,
                          .fullDate = fullDate, .time = time, .image = image});
        QWidget owner;
        // all three builders choose alike (columns on the main window's counterparty list,
        // the one view of module 1 whose columns get the list button)
        QCOMPARE(builtEditor(Columns, 1, m_main.get(), "dxDBGrid1DBBandedTableView1").kind, expected);
        QCOMPARE(builtEditor(CardRows, 1, &owner, {}).kind, expected);
        QCOMPARE(builtEditor(GridRows, 1, &owner, {}).kind, expected);
        // The main window outlives the test, so its views are removed by hand. findChildren()
        // returns a list of its own, which makes deleting children while walking it harmless.
        for (QObject* v : m_main->findChildren<grid::TableView*>())
            delete v;
    }

    // Looks past the kind of editor at its settings: texts, colours, formats, the file filter and
    // the popup handler. The view has no data source, because a build needs just the registry.
    void editorSettings()
    {
        registerField(1, {.name = "ADD_SITE", .hyperlink = 1});
        registerField(1, {.name = "ADD_WHEN", .fullDate = 1});
        registerField(1, {.name = "ADD_NUM", .time = 1});
        registerField(1, {.name = "ADD_PHOTO", .image = 1});
        QWidget owner;
        auto* view = new grid::TableView(&owner);
        QVERIFY(m_dm->AddCustomFieldColumns(1, view));

        const grid::EditorProperties link = view->columnByFieldName("ADD_SITE")->editor();
        QCOMPARE(link.emptyText, QStringLiteral("[Web адрес]"));
        QCOMPARE(link.linkColor, QColor(Qt::blue));
        QVERIFY(!link.autoSelect);
        // the prefix goes only before an address without a scheme
        QCOMPARE(grid::hyperlinkTarget("tavrin.ru", link.prefix), QStringLiteral("http://tavrin.ru"));
        QCOMPARE(grid::hyperlinkTarget("https://tavrin.ru/a", link.prefix), QStringLiteral("https://tavrin.ru/a"));
        QCOMPARE(grid::hyperlinkTarget("http://tavrin.ru", link.prefix), QStringLiteral("http://tavrin.ru"));

        QVERIFY(view->columnByFieldName("ADD_WHEN")->editor().displayFormat.contains("HH:mm"));
        QVERIFY(view->columnByFieldName("ADD_WHEN")->editor().displayFormat.contains("yyyy"));
        // The time format is compared whole, as a time editor must not show a date; the date-time
        // format above is only checked for having both a year and a time.
        QCOMPARE(view->columnByFieldName("ADD_NUM")->editor().displayFormat, QStringLiteral("HH:mm"));

        const grid::EditorProperties picture = view->columnByFieldName("ADD_PHOTO")->editor();
        QCOMPARE(picture.graphicClassName, QStringLiteral("TdxSmartImage"));
        QCOMPARE(picture.fileFilter, QStringLiteral("JPEG|*.jpg|PNG|*.png|BMP|*.bmp"));
        QVERIFY(!picture.autoSize);
        QVERIFY(bool(picture.onPopup));

        // card rows get the picture editor without the popup handler
        auto* card = new grid::CardView(&owner);
        QVERIFY(m_dm->AddCustomFieldCardRows(1, card));
        QCOMPARE(card->rowByFieldName("ADD_PHOTO")->editor().kind, grid::EditorKind::Image);
        QVERIFY(!card->rowByFieldName("ADD_PHOTO")->editor().onPopup);
    }

    // Columns get the list button depending on three things together: module, window and view
    // name. Modules 1 to 6, 12 and 20 show it on their main window view, 15 on one view of the
    // document window, and 0, 14, 16, 17, 18 and 21 on whatever window and view is tried here.
    void listButtonOfColumns_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("viewName");
        QTest::addColumn<bool>("button");
        QTest::newRow("1 main list") << 1 << "main" << "dxDBGrid1DBBandedTableView1" << true;
        QTest::newRow("1 same name on a card") << 1 << "card" << "dxDBGrid1DBBandedTableView1" << false;
        QTest::newRow("2 main task list") << 2 << "main" << "dxDBGrid2DBBandedTableView1" << true;
        QTest::newRow("2 task grid of a card") << 2 << "card" << "cxGridDBBandedTableView2" << false;
        QTest::newRow("2 on the counterparty list") << 2 << "main" << "dxDBGrid1DBBandedTableView1" << false;
        QTest::newRow("3 main") << 3 << "main" << "DBGrid_PROGECTSDBBandedTableView1" << true;
        QTest::newRow("4 main") << 4 << "main" << "GridDBBandedTableView_DOCS" << true;
        QTest::newRow("5 main") << 5 << "main" << "GridDBBandedTableViewMONY" << true;
        QTest::newRow("6 main") << 6 << "main" << "GridDBBandedTableViewStockDoc" << true;
        QTest::newRow("12 main") << 12 << "main" << "GridDBBandedTableView_attach_doc" << true;
        QTest::newRow("20 main") << 20 << "main" << "cxGridDBBandedTableViewDeal" << true;
        QTest::newRow("20 card") << 20 << "card" << "cxGridDBBandedTableViewDeal" << false;
        QTest::newRow("15 document card") << 15 << "insertdoc" << "dxDBGridTovarDBBandedTableView1" << true;
        QTest::newRow("15 other view") << 15 << "insertdoc" << "cxGridDBTableView1" << false;
        // The view name alone is not enough for module 15: the same name on a company card gets no
        // button.
        QTest::newRow("15 elsewhere") << 15 << "card" << "dxDBGridTovarDBBandedTableView1" << false;
        QTest::newRow("0 anywhere") << 0 << "card" << "cxGridDBTableView1" << true;
        QTest::newRow("14 anywhere") << 14 << "card" << "v" << true;
        QTest::newRow("16 anywhere") << 16 << "card" << "v" << true;
        QTest::newRow("17 anywhere") << 17 << "card" << "v" << true;
        QTest::newRow("18 anywhere") << 18 << "main" << "v" << true;
        QTest::newRow("21 anywhere") << 21 << "card" << "v" << true;
        // Module 7 goes without a button even under the view name that earns one for module 1.
        QTest::newRow("7 never") << 7 << "main" << "dxDBGrid1DBBandedTableView1" << false;
    }
    void listButtonOfColumns()
    {
        QFETCH(int, module);
        QFETCH(QString, window);
        QFETCH(QString, viewName);
        QFETCH(bool, button);
        // The field is both a list and a yes/no field. A column that is refused the button then
        // shows a check box, which tells a deliberately skipped step from a build that set no
        // editor at all.
        registerField(module, {.name = "ADD_CITY", .list = 1, .logic = 1});
        Tfrm_CompanyCard card;
        Tfrm_InsertDoc doc;
        QWidget* owner = window == "main" ? static_cast<QWidget*>(m_main.get())
                         : window == "insertdoc" ? static_cast<QWidget*>(&doc) : &card;
        const grid::EditorProperties editor = builtEditor(Columns, module, owner, viewName);
        // without the button the column keeps the editor of the earlier steps
        QCOMPARE(editor.kind, button ? grid::EditorKind::ButtonEdit : grid::EditorKind::CheckBox);
        // Button and click handler come together: a column without the button must not keep a
        // handler either.
        QCOMPARE(bool(editor.onButtonClick), button);
        for (QObject* v : m_main->findChildren<grid::TableView*>())
            delete v;
    }

    // Rows differ from columns: each field with a list gets the button editor here, whatever its
    // module. What changes with the module is whether a click does anything, whether the button
    // carries text or its usual look, and on which side the caption stands.
    void listButtonOfCardAndGridRows_data()
    {
        QTest::addColumn<int>("builder");
        QTest::addColumn<int>("module");
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("textButton");
        QTest::addColumn<bool>("captionRight");
        QTest::newRow("card 1") << int(CardRows) << 1 << true << false << false;
        QTest::newRow("card 17") << int(CardRows) << 17 << true << true << true;
        QTest::newRow("card 18") << int(CardRows) << 18 << true << true << true;
        QTest::newRow("card 20") << int(CardRows) << 20 << true << false << false;
        QTest::newRow("card 16: no handler") << int(CardRows) << 16 << false << false << false;
        QTest::newRow("card 12: no handler") << int(CardRows) << 12 << false << false << false;
        QTest::newRow("grid 17") << int(GridRows) << 17 << true << true << true;
        QTest::newRow("grid 20") << int(GridRows) << 20 << true << true << true;
        QTest::newRow("grid 1") << int(GridRows) << 1 << true << false << true;
        QTest::newRow("grid 21: no handler") << int(GridRows) << 21 << false << false << true;
    }
    void listButtonOfCardAndGridRows()
    {
        QFETCH(int, builder);
        QFETCH(int, module);
        QFETCH(bool, handler);
        QFETCH(bool, textButton);
        QFETCH(bool, captionRight);
        registerField(module, {.name = "ADD_CITY", .list = 1});
        QWidget owner;
        Qt::Alignment alignment;
        grid::EditorProperties editor;
        if (builder == CardRows) {
            auto* card = new grid::CardView(&owner);
            QVERIFY(m_dm->AddCustomFieldCardRows(module, card));
            // A card gets one row per field and no heading row, unlike the vertical grid below.
            QCOMPARE(card->rows().size(), 1);
            editor = card->rows().first()->editor();
            alignment = card->rows().first()->captionAlignment();
        } else {
            auto* vgrid = new grid::VerticalGrid(&owner);
            QVERIFY(m_dm->AddCustomFieldGridRows(module, vgrid));
            // One registered field makes two rows, the category and the field under it; the last
            // is the field's.
            QCOMPARE(vgrid->rows().size(), 2);
            editor = vgrid->rows().last()->editor();
            alignment = vgrid->rows().last()->headerAlignment();
        }
        QCOMPARE(editor.kind, grid::EditorKind::ButtonEdit);
        QCOMPARE(bool(editor.onButtonClick), handler);
        // The button is kept permanently in view just where it has a handler, so rows such as card
        // 16 do not advertise a button that does nothing.
        QCOMPARE(editor.alwaysShowButton, handler);
        QCOMPARE(editor.buttons.size(), 1);
        QCOMPARE(editor.buttons[0].kind == grid::EditorButton::Text, textButton);
        if (textButton)
            QCOMPARE(editor.buttons[0].caption, QStringLiteral("::Выбрать"));
        QCOMPARE(bool(alignment & Qt::AlignRight), captionRight);
    }

    // Enter in an open editor of a card's rows runs the card's store step once, after the
    // key has been handled; Enter elsewhere does not, and the watch ends with its owner
    void enterInACardRowEditor()
    {
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* card = new grid::CardView(&window);
        box->addWidget(card);
        auto* elsewhere = new QLineEdit(&window);
        box->addWidget(elsewhere);
        card->setDataSource(m_source.get());
        grid::CardRow* name = card->addRow(QStringLiteral("cardName"));
        name->setFieldName(QStringLiteral("COMPANY_NAME"));
        card->setEditing(true);
        int runs = 0;
        auto* owner = new QObject;
        // The second argument bounds the life of the watch: once that object is deleted, the
        // callback is not run any more. A card passes something that dies no later than what the
        // callback uses.
        RunOnCardViewEnter(card, owner, [&runs] { ++runs; });
        window.show();
        // Key events and in-place editors need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::keyClick(elsewhere, Qt::Key_Return);
        // The step is run later from the event loop, so a wrong run would show only after some
        // events have been processed. Checking at once would prove nothing.
        QTest::qWait(10);
        QCOMPARE(runs, 0);
        card->setFocusedRow(name);
        // Row 0, column 1 is the value cell of the only row; the caption is in column 0.
        const QModelIndex value = card->treeWidget()->model()->index(0, 1);
        card->treeWidget()->edit(value);
        QVERIFY(card->activeEditor());
        QTest::keyClick(card->activeEditor(), Qt::Key_Return);
        // Still zero straight after the key: the step must wait until the editor has finished with
        // Enter and handed over its text. The next check waits for the deferred run.
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);

        delete owner;
        card->treeWidget()->edit(value);
        QVERIFY(card->activeEditor());
        QTest::keyClick(card->activeEditor(), Qt::Key_Return);
        QTest::qWait(10);
        // Still one and not two, although the editor and the key were the same as before; with its
        // owner gone the watch is over.
        QCOMPARE(runs, 1);
        // The rows were edited over the shared query, so any pending edit is dropped here.
        m_companies->cancel();
    }

    void verticalGridCategoryOnlyWithFields()
    {
        QWidget owner;
        auto* vgrid = new grid::VerticalGrid(&owner);
        // Tried with both values, because a build that always set the flag to one of them would
        // pass half of the test. Here the vertical grid differs from the column builder, which
        // raises the flag for a module without fields.
        for (bool before : {false, true}) {
            m_dm->CustomFieldsBuilt = before;
            QVERIFY(m_dm->AddCustomFieldGridRows(18, vgrid));
            QVERIFY(vgrid->rows().isEmpty());
            QCOMPARE(m_dm->CustomFieldsBuilt, before);   // left as it was
        }

        registerField(18, {.name = "ADD_CITY", .caption = "Город"});
        registerField(18, {.name = "ADD_SITE", .enabled = "False"});
        registerField(18, {.name = "ADD_NUM", .caption = "Число"});
        auto* filled = new grid::VerticalGrid(&owner);
        filled->setDataSource(m_source.get());
        m_dm->CustomFieldsBuilt = false;
        QVERIFY(m_dm->AddCustomFieldGridRows(18, filled));
        QVERIFY(m_dm->CustomFieldsBuilt);
        // The fields hang under one category and do not stand at the top level; the disabled
        // ADD_SITE leaves two of the three registered fields as its children.
        QCOMPARE(filled->topLevelRows().size(), 1);
        grid::VerticalGridRow* category = filled->topLevelRows().first();
        QCOMPARE(category->kind(), grid::VerticalGridRow::Category);
        QCOMPARE(category->caption(), QStringLiteral("Дополнительно"));
        QCOMPARE(category->childRows().size(), 2);
        QCOMPARE(category->childRows().at(0)->fieldName(), QStringLiteral("ADD_CITY"));
        QCOMPARE(category->childRows().at(0)->caption(), QStringLiteral("Город"));
        QVERIFY(category->childRows().at(1)->headerAlignment() & Qt::AlignRight);
    }

    void registryWithoutHyperlinkColumn()
    {
        registerField(1, {.name = "ADD_CITY"});
        // Takes the column out of the real table to imitate a registry that lacks it.
        ownerExec("ALTER TABLE SETTING_ADD_FIELDS_MODULE DROP COLUMN HYPERLINK_FIELD");
        QWidget owner;
        auto* view = new grid::TableView(&owner);
        auto* card = new grid::CardView(&owner);
        auto* vgrid = new grid::VerticalGrid(&owner);
        // Results are kept in variables and checked after the column is back. A failing QVERIFY
        // leaves the method at once, and the tests that follow would then run against a registry
        // without the column.
        const bool columns = m_dm->AddCustomFieldColumns(1, view);
        const bool cardRows = m_dm->AddCustomFieldCardRows(1, card);
        // Card rows and grid rows report into the same error slot. The text is copied and the slot
        // cleared before the second build, or the first message could pass for the second one.
        const QString cardError = m_dm->CustomFieldsError[TDataModule1::CustomFieldsCardError];
        m_dm->CustomFieldsError[TDataModule1::CustomFieldsCardError].clear();
        const bool gridRows = m_dm->AddCustomFieldGridRows(1, vgrid);
        const QString gridError = m_dm->CustomFieldsError[TDataModule1::CustomFieldsCardError];
        ownerExec("ALTER TABLE SETTING_ADD_FIELDS_MODULE ADD COLUMN HYPERLINK_FIELD integer");

        // the columns do without links; the rows fail with the missing field
        QVERIFY(columns);
        QCOMPARE(view->columns().size(), 1);
        QCOMPARE(view->columns().first()->editor().kind, grid::EditorKind::Text);
        QVERIFY(!cardRows);
        QVERIFY2(cardError.contains("HYPERLINK_FIELD", Qt::CaseInsensitive), qPrintable(cardError));
        QVERIFY(!gridRows);
        QVERIFY2(gridError.contains("HYPERLINK_FIELD", Qt::CaseInsensitive), qPrintable(gridError));
        // The last build failed, so the flag is down although the columns had been built before
        // it.
        QVERIFY(!m_dm->CustomFieldsBuilt);
        QVERIFY(m_dm->CustomFieldsError[TDataModule1::CustomFieldsGridError].isEmpty());
        QVERIFY(m_script.said.empty());   // the builders say nothing themselves
    }

    // Plays two log-ins in a row, with the second build of module 1 succeeding and that of module
    // 2 breaking the first time. The mark on each view has to keep the finished view from getting
    // its columns twice and let the broken ones be completed.
    void failedBuildDoesNotDuplicateAtTheNextLogin()
    {
        registerField(1, {.name = "ADD_CITY"});
        registerField(1, {.name = "ADD_NUM", .type = "int"});
        registerField(2, {.name = "ADD_CITY"});
        registerField(2, {.name = "ADD_WHEN"});
        grid::BandedTableView* companies = mainView("dxDBGrid1DBBandedTableView1");
        grid::BandedTableView* tasks = mainView("dxDBGrid2DBBandedTableView1");
        QWidget owner;
        auto* card = new grid::CardView(&owner);

        // first log-in: the counterparty list is built, then the registry breaks
        QVERIFY(m_dm->AddCustomFieldColumns(1, companies));
        // The renamed column makes the next builds fail while reading a caption; the name is put
        // back before the checks begin.
        ownerExec("ALTER TABLE SETTING_ADD_FIELDS_MODULE RENAME COLUMN ADD_FIELD_CAPTION TO CAPTION_GONE");
        QVERIFY(!m_dm->AddCustomFieldColumns(2, tasks));
        QVERIFY(!m_dm->AddCustomFieldCardRows(2, card));
        ownerExec("ALTER TABLE SETTING_ADD_FIELDS_MODULE RENAME COLUMN CAPTION_GONE TO ADD_FIELD_CAPTION");
        QVERIFY(!m_dm->CustomFieldsBuilt);
        QVERIFY(m_dm->CustomFieldsError[TDataModule1::CustomFieldsGridError].contains("ADD_FIELD_CAPTION",
                                                                                       Qt::CaseInsensitive));
        // The mark is per view: a later failure on another view lowers the common flag but leaves
        // the finished list marked.
        QVERIFY(TDataModule1::IsCustomFieldsBuilt(companies));
        QVERIFY(!TDataModule1::IsCustomFieldsBuilt(tasks));
        QVERIFY(!TDataModule1::IsCustomFieldsBuilt(card));
        // The build stops midway, after at least one column was added, so a repeat starts from a
        // view that is not empty.
        QVERIFY(tasks->columns().size() >= 1);   // what the failed build added stays for now

        // next log-in: the set-up builds every view again
        QVERIFY(m_dm->AddCustomFieldColumns(1, companies));
        QVERIFY(m_dm->AddCustomFieldColumns(2, tasks));
        QVERIFY(m_dm->AddCustomFieldCardRows(2, card));
        QVERIFY(m_dm->CustomFieldsBuilt);
        // Two builds of two fields must still give 2 columns and not 4. For the task list the
        // column left by the failed build must not come on top of the two either.
        QCOMPARE(companies->columns().size(), 2);
        QCOMPARE(tasks->columns().size(), 2);
        QCOMPARE(card->rows().size(), 2);
        QVERIFY(TDataModule1::IsCustomFieldsBuilt(tasks));
        QVERIFY(TDataModule1::IsCustomFieldsBuilt(card));
        delete companies;
        delete tasks;
    }

    void workersThatCannotFindTheirSource()
    {
        recordListCalls();
        const QString noSource = QStringLiteral("Не удалось определить источник вызова справочника.");
        // A plain QObject that belongs to no grid and has neither DataSource nor DataField, so the
        // workers have nothing to find a dataset by.
        QObject stranger;
        m_dm->PickColumnListValue(nullptr, 1);
        m_dm->PickColumnListValue1(&stranger, 0);
        m_dm->PickCardRowListValue(nullptr, 17);
        m_dm->PickCardRowListValue17(&stranger, 0);
        m_dm->PickCustomFieldValue(&stranger, 1);

        // a grid column's editor is not a card row's
        registerField(1, {.name = "ADD_CITY", .list = 1});
        grid::BandedTableView* view = mainView("dxDBGrid1DBBandedTableView1");
        QVERIFY(m_dm->AddCustomFieldColumns(1, view));
        QObject* editor = openEditor(view, 0, view->columnByFieldName("ADD_CITY"));
        QVERIFY(editor);
        // The editor is a real one, but it sits in a table view. The card worker looks for a card
        // row behind it and must give up instead of taking the column's field.
        m_dm->PickCardRowListValue(editor, 1);
        delete view;

        // Five calls with no usable source and one with the wrong kind of editor: six equal
        // messages, and no list window requested.
        QCOMPARE(m_script.texts(TMessageScript::Info), QStringList(6, noSource));
        QVERIFY(m_calls.empty());
    }

    // Two different failures with two messages. A field whose list number is 0 has no list
    // assigned; a field with a number but no SELECT to be found for it is told so, whether the
    // list row is there or, as with 77, is not.
    void workersWithoutAList()
    {
        recordListCalls();
        registerField(1, {.name = "ADD_CITY", .list = 0});
        registerField(1, {.name = "ADD_SITE", .list = 2});    // a list with an empty SELECT
        registerField(1, {.name = "ADD_NUM", .list = 77});    // a list that is not registered
        const QString noList = QStringLiteral("Вызов справочника прерван, не определен назначенный справочник.");
        const QString noSql = QStringLiteral("Вызов справочника прерван, в списке настроек не найден [текст SQL "
                                             "скрипта] для данного справочника.");
        grid::BandedTableView* view = mainView("dxDBGrid1DBBandedTableView1");
        QVERIFY(m_dm->AddCustomFieldColumns(1, view));
        for (const char* field : {"ADD_CITY", "ADD_SITE", "ADD_NUM"}) {
            QObject* editor = openEditor(view, 0, view->columnByFieldName(field));
            QVERIFY(editor);
            // The worker is called directly, because ADD_CITY has no list and so no button that
            // could be clicked.
            m_dm->PickColumnListValue(editor, 1);
        }
        delete view;
        QCOMPARE(m_script.texts(TMessageScript::Info), QStringList({noList, noSql, noSql}));
        // After the calls the query for the list's SQL is closed, while the one that found the
        // list number stays open. Code that reads from the latter afterwards depends on it.
        QVERIFY(!m_dm->ADOQuery_SETTINGS_GET_SQL_SPR->active());
        QVERIFY(m_dm->ADOQuery_SETTINGS_GET_ID_SPR->active());

        // the card layout's editor reports a missing list in the plain box
        QLineEdit layoutEditor;
        // An editor of a card layout is not part of a grid, so it names its dataset and field
        // through these two properties, and the workers read them from there.
        layoutEditor.setProperty("DataSource", QVariant::fromValue<QObject*>(m_source.get()));
        layoutEditor.setProperty("DataField", "ADD_CITY");
        m_dm->PickCustomFieldValue1(&layoutEditor, 0);
        // This worker uses the plain message box where the column worker uses the information box,
        // so the script files the same text under another kind.
        QCOMPARE(m_script.texts(TMessageScript::Plain), QStringList({noList}));
        QVERIFY(m_calls.empty());
    }

    // The list must be looked up by field name and module together, and also for a field deleted
    // after the view was built. Module 1 uses list 1 and module 2 uses list 3 for the same name,
    // so the SELECT that arrives shows which registry row was used.
    void listOfTheHandlersModuleAndOfADeletedField()
    {
        recordListCalls();
        registerField(1, {.name = "ADD_CITY", .list = 1});
        registerField(2, {.name = "ADD_CITY", .list = 3});   // the same name in another module
        grid::BandedTableView* view = mainView("dxDBGrid1DBBandedTableView1");
        QVERIFY(m_dm->AddCustomFieldColumns(1, view));
        grid::Column* column = view->columnByFieldName("ADD_CITY");
        QCOMPARE(column->editor().kind, grid::EditorKind::ButtonEdit);

        // the administrator deletes the field while the list still shows it
        exec("UPDATE SETTING_ADD_FIELDS_MODULE SET IS_DELETED = 1, ENABLED_FILED = 'False' WHERE ID_MODULE = 1");
        QObject* editor = openEditor(view, 1, column);
        QVERIFY(editor);
        // The handler was tied to module 1 when the column was built, so it finds list 1, the
        // towns, even though the field is now deleted.
        column->editor().onButtonClick(editor, 0);
        // The same editor goes to the worker for module 2, which leads to the regions: the module
        // comes from the worker and not from the column.
        m_dm->PickColumnListValue2(editor, 0);
        delete view;

        QVERIFY(m_script.said.empty());
        QCOMPARE(m_calls.size(), size_t(2));
        QCOMPARE(m_calls[0].sql, QStringLiteral("SELECT * FROM ADD_SPR_CITY ORDER BY ID"));
        QVERIFY(m_calls[0].selectable);
        QCOMPARE(m_calls[0].dataSet, m_companies.get());
        // Compared in upper case because the dataset may report the name in another case than the
        // registry has it.
        QCOMPARE(m_calls[0].field.toUpper(), QStringLiteral("ADD_CITY"));
        QVERIFY(!m_calls[0].control);
        QVERIFY(!m_calls[0].control2);
        QCOMPARE(m_calls[1].sql, QStringLiteral("SELECT * FROM ADD_SPR_REGION ORDER BY ID"));

        // a card row and a card layout's editor reach the same list
        m_calls.clear();
        // Has no WHERE, so it revives the field of module 1 and leaves that of module 2 as active
        // as it was.
        exec("UPDATE SETTING_ADD_FIELDS_MODULE SET IS_DELETED = NULL, ENABLED_FILED = 'True'");
        QLineEdit layoutEditor;
        layoutEditor.setProperty("DataSource", QVariant::fromValue<QObject*>(m_source.get()));
        layoutEditor.setProperty("DataField", "ADD_CITY");
        m_dm->PickCustomFieldValue2(&layoutEditor, 0);
        QCOMPARE(m_calls.size(), size_t(1));
        QCOMPARE(m_calls[0].sql, QStringLiteral("SELECT * FROM ADD_SPR_REGION ORDER BY ID"));
    }

    void chosenNameIsWrittenNotPosted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("enter") << "enter";
        QTest::newRow("double click") << "double click";
    }
    void chosenNameIsWrittenNotPosted()
    {
        QFETCH(QString, how);
        // Puts the real list window behind the service. It is needed in each run, since cleanup()
        // empties that hook after every data row.
        admin::InstallAdminServices();
        registerField(1, {.name = "ADD_CITY", .list = 1});
        grid::BandedTableView* view = mainView("dxDBGrid1DBBandedTableView1");
        QVERIFY(m_dm->AddCustomFieldColumns(1, view));
        grid::Column* column = view->columnByFieldName("ADD_CITY");
        QObject* editor = openEditor(view, 0, column);
        QVERIFY(editor);

        bool shown = false;
        // Must be queued before the click below, because the click does not return until the list
        // window is closed. The timer fires inside the window's own event loop and acts there as
        // the user.
        QTimer::singleShot(0, this, [&] {
            Tfrm_ShowSpr* w = frm_ShowSpr;
            shown = w && w->isVisible();
            if (!w)
                return;
            QCOMPARE(w->windowTitle(), QStringLiteral("Список значений"));
            QVERIFY(w->ui->ToolButton1->isEnabled());
            QTableView* list = w->cxGrid1DBTableView1->tableWidget();
            QVERIFY(list->model());
            // Row 1 in the order of ID, which is Тверь; the cell holds Москва, so a successful
            // choice changes the value.
            const QModelIndex second = list->model()->index(1, w->cxGrid1DBTableView1->columnByFieldName("NAME")->index());
            list->setCurrentIndex(second);
            if (how == "button") {
                QTest::mouseClick(w->ui->ToolButton1, Qt::LeftButton);
            } else if (how == "enter") {
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                const QPoint at = list->visualRect(second).center();
                // A user's double click begins with a single one, and the list gets the same
                // sequence here.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            }
            // A window left open would keep the click handler from returning, and the test would
            // hang instead of failing.
            if (w->isVisible())
                w->reject();   // not chosen: let the test go on
        });
        column->editor().onButtonClick(editor, 0);
        // the cell's editor closed before the choice: nothing writes its older text back
        QVERIFY(!view->activeEditor());
        QCoreApplication::processEvents();
        delete view;

        QVERIFY(shown);
        QVERIFY(frm_ShowSpr == nullptr);   // deleted after the choice, and its global with it
        // The choice goes into the dataset's edit and stops there. The dataset reads Тверь while
        // the table still has Москва; posting is left to the form, and the cancel below throws the
        // choice away.
        QCOMPARE(m_companies->state(), ado::DataSetState::Edit);
        QCOMPARE(m_companies->fieldByName("ADD_CITY").asString(), QStringLiteral("Тверь"));
        QCOMPARE(scalar("SELECT ADD_CITY FROM COMPANY WHERE ID_COMPANY = 1").toString(), QStringLiteral("Москва"));
        m_companies->cancel();
    }

    // A reference list's SELECT is kept in the database: a second statement, a write or
    // a function that writes is refused with a message naming the setting, and nothing
    // changes.
    void storedListTextRunsReadOnly_data()
    {
        // Each row pairs a text that must be refused with a piece of the message it must produce.
        // The last one looks like an ordinary SELECT and writes only through the function it
        // calls.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("failure");
        QTest::newRow("a second statement") << "SELECT ID, NAME FROM ADD_SPR_CITY; DELETE FROM ADD_SPR_CITY"
                                            << "больше одного оператора";
        QTest::newRow("an UPDATE") << "UPDATE ADD_SPR_CITY SET NAME = 'изменено' RETURNING ID, NAME"
                                   << "пытается изменить данные";
        QTest::newRow("a function that writes") << "SELECT ID, NAME, T_WRITES() AS W FROM ADD_SPR_CITY"
                                                << "пытается изменить данные";
    }
    void storedListTextRunsReadOnly()
    {
        QFETCH(QString, sql);
        QFETCH(QString, failure);
        admin::InstallAdminServices();
        ownerExec("CREATE OR REPLACE FUNCTION dbo.T_WRITES() RETURNS integer LANGUAGE sql "
                  "AS 'INSERT INTO dbo.ADD_SPR_CITY (NAME) VALUES (''записано'') RETURNING 1'");
        // the list is registered by those who administer lists: the owner role here
        ownerExec("INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, SQL_TEXT, DEFAULT_SPR) VALUES (9, 'Плохой', '"
                  + QString(sql).replace('\'', QLatin1String("''")) + "', 2)");
        // Sums up the whole table in one string, such as 1Москва,2Тверь,3Казань. An added, removed
        // or renamed row changes it, so one comparison covers every kind of write tried here.
        const QString before = scalar("SELECT string_agg(ID || NAME, ',' ORDER BY ID) FROM ADD_SPR_CITY").toString();
        // If the window does open, it is closed again, so that the call below returns and the
        // checks can report.
        QTimer::singleShot(0, this, [] {
            if (frm_ShowSpr)
                frm_ShowSpr->reject();
        });
        m_dm->ShowReferenceList(9, true, m_companies.get(), nullptr, m_companies->fieldByName("ADD_CITY"), nullptr);
        // Removed before the checks, as a failed check would leave list 9 behind and the next data
        // row could not register the same ID.
        ownerExec("DELETE FROM SETTING_LIST_SPR WHERE ID = 9");
        const QStringList infos = m_script.texts();
        QCOMPARE(infos.size(), 1);
        QVERIFY2(infos.first().startsWith(QStringLiteral("Запрос из настройки SETTING_LIST_SPR.SQL_TEXT не выполнен"))
                     && infos.first().contains(failure),
                 qPrintable(infos.first()));
        QCOMPARE(scalar("SELECT string_agg(ID || NAME, ',' ORDER BY ID) FROM ADD_SPR_CITY").toString(), before);
        QCOMPARE(m_companies->state(), ado::DataSetState::Browse);
    }

    // The flag that allows choosing governs the button and not the window: with it off, the button
    // is dead but Enter on a row still chooses. The second half calls the window without a field,
    // with two controls to receive the name.
    void choiceButtonOffStillChoosesByEnter()
    {
        admin::InstallAdminServices();
        QLineEdit first, second;
        bool disabled = false;
        QTimer::singleShot(0, this, [&] {
            Tfrm_ShowSpr* w = frm_ShowSpr;
            if (!w)
                return;
            disabled = !w->ui->ToolButton1->isEnabled();
            QTableView* list = w->cxGrid1DBTableView1->tableWidget();
            const QModelIndex row = list->model()->index(2, w->cxGrid1DBTableView1->columnByFieldName("NAME")->index());
            list->setCurrentIndex(row);
            testenv::grabTo(w, "reference_list_window.png");
            // the disabled button does nothing; Enter on the row still chooses
            w->ToolButton1Click();
            // Stays true only if the button was disabled and the window was still open after its
            // click handler had been called.
            disabled = disabled && w->isVisible();
            QTest::keyClick(list, Qt::Key_Return);
            if (w->isVisible())
                w->reject();
        });
        // With the flag off and both a field and two controls given, the chosen name reaches both
        // controls and the dataset goes into edit.
        m_dm->ShowReferenceList(1, false, m_companies.get(), &first, m_companies->fieldByName("ADD_CITY"), &second);
        QVERIFY(disabled);
        QCOMPARE(m_companies->state(), ado::DataSetState::Edit);
        QCOMPARE(first.text(), QStringLiteral("Казань"));
        QCOMPARE(second.text(), QStringLiteral("Казань"));
        m_companies->cancel();
        // Emptied so that the same name found below must come from the second choice.
        first.clear();
        second.clear();

        // chosen with two controls: both show the name, the dataset is only put into edit
        QTimer::singleShot(0, this, [&] {
            if (Tfrm_ShowSpr* w = frm_ShowSpr) {
                // Moves the focus through the view this time; record 2 is again Казань.
                w->cxGrid1DBTableView1->setFocusedRecord(2);
                w->ToolButton1Click();
                if (w->isVisible())
                    w->reject();
            }
        });
        m_dm->ShowReferenceList(1, true, m_companies.get(), &first, std::nullopt, &second);
        QCOMPARE(first.text(), QStringLiteral("Казань"));
        QCOMPARE(second.text(), QStringLiteral("Казань"));
        QCOMPARE(m_companies->state(), ado::DataSetState::Edit);
        m_companies->cancel();
    }

    // Two datasets are in edit at once: the card's own query on company 2 and the main list on
    // company 1. The apply button has to post the one behind the picture's view, although the
    // active page of the main window names the other.
    void pictureApplyPostsTheDatasetOfItsView()
    {
        registerField(1, {.name = "ADD_PHOTO", .image = 1, .type = "image"});
        // a card shows the picture column over a dataset of its own
        ado::Query cardRows(m_dm->ADOConnection1);
        cardRows.setSql("SELECT * FROM COMPANY WHERE ID_COMPANY = 2");
        cardRows.setUpdateTable("COMPANY");
        cardRows.setKeyFields({"ID_COMPANY"});
        cardRows.open();
        ado::DataSource cardSource(&cardRows);
        Tfrm_CompanyCard card;
        auto* view = new grid::BandedTableView(&card);
        view->setObjectName("cxGridDBBandedTableView1");
        view->setDataSource(&cardSource);
        QVERIFY(m_dm->AddCustomFieldColumns(1, view));
        grid::Column* column = view->columnByFieldName("ADD_PHOTO");
        QVERIFY(column && column->editor().onPopup);

        // the main window's active page holds the counterparty list, with an edit of its own
        m_main->page = {m_companies.get(), QStringLiteral("КОНТРАГЕНТЫ")};
        m_companies->edit();
        // If the button went by the active page, this text would land in company 1; the check for
        // Москва below would catch it.
        m_companies->fieldByName("ADD_CITY").setValue("не сохранять");

        QObject* editor = openEditor(view, 0, column);
        QVERIFY(editor);
        QWidget popup;
        popup.resize(200, 150);
        // Four buttons stand in for the controls of an editor's popup. The third lies at x = 10 +
        // 40 * 2 = 90, which is the place the apply button is expected to take over.
        for (int i = 0; i < 4; ++i)
            (new QPushButton(QString::number(i), &popup))->setGeometry(10 + 40 * i, 120, 35, 22);
        // The handler runs before the popup is shown, and the borrowed button then appears
        // together with it.
        column->editor().onPopup(editor, &popup);
        popup.show();
        const QList<QPushButton*> own = popup.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
        // The third control is hidden and not removed, so the apply button sits exactly over its
        // place without two buttons overlapping.
        QVERIFY(own.at(2)->isHidden());
        QCOMPARE(m_main->button->parentWidget(), &popup);
        QCOMPARE(m_main->button->geometry(), QRect(90, 120, 35, 22));
        QCOMPARE(m_main->button->text(), QStringLiteral("&Применить"));
        QVERIFY(m_main->button->isVisible());

        cardRows.edit();
        // The length is given explicitly: one byte 0x89 and the eleven characters that follow make
        // 12.
        cardRows.fieldByName("ADD_PHOTO").setValue(QByteArray("\x89PNG picture", 12));
        QTest::mouseClick(m_main->button, Qt::LeftButton);
        QCOMPARE(cardRows.state(), ado::DataSetState::Browse);
        QCOMPARE(scalar("SELECT ADD_PHOTO FROM COMPANY WHERE ID_COMPANY = 2").toByteArray(),
                 QByteArray("\x89PNG picture", 12));
        QCOMPARE(m_companies->state(), ado::DataSetState::Edit);   // the other page's row is not posted
        QCOMPARE(scalar("SELECT ADD_CITY FROM COMPANY WHERE ID_COMPANY = 1").toString(), QStringLiteral("Москва"));
        QVERIFY(m_script.said.empty());

        // a failed save names the module of the column
        cardRows.close();
        QTest::mouseClick(m_main->button, Qt::LeftButton);
        QCOMPARE(m_script.texts(TMessageScript::Info),
                 QStringList({QStringLiteral("НЕ удалось сохранить изображение в модуле [КОНТРАГЕНТЫ]!")}));

        // the popup gives the button back to the main window when it closes
        popup.hide();
        QCOMPARE(m_main->button->parentWidget(), m_main.get());
        // Returned and hidden, since the main window does not show this button outside a picture
        // popup.
        QVERIFY(m_main->button->isHidden());
        m_companies->cancel();
        delete view;
    }

    // Repeats the hand-over with the popup the picture editor builds itself, so the handler's
    // assumptions about the order and place of its controls are tested against the real thing.
    void pictureEditorsPopupShowsTheApplyButton()
    {
        registerField(1, {.name = "ADD_PHOTO", .image = 1, .type = "image"});
        Tfrm_CompanyCard card;
        auto* view = new grid::BandedTableView(&card);
        view->setDataSource(m_source.get());
        QVERIFY(m_dm->AddCustomFieldColumns(1, view));
        auto* editor = qobject_cast<grid::ImageEditor*>(openEditor(view, 0, view->columnByFieldName("ADD_PHOTO")));
        QVERIFY(editor);
        editor->showPopup();
        QFrame* popup = editor->popup();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(m_main->button->parentWidget(), popup);
        QVERIFY(m_main->button->isVisible());
        QCOMPARE(m_main->button->text(), QStringLiteral("&Применить"));
        // Compared with the popup's area and not with fixed numbers, because the layout is the
        // editor's own.
        QVERIFY(popup->rect().contains(m_main->button->geometry()));
        const QList<QWidget*> controls = popup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(controls.at(2)->isHidden());

        popup->hide();
        QCOMPARE(m_main->button->parentWidget(), m_main.get());
        // shown again: the button comes back in the same place
        editor->showPopup();
        QCOMPARE(m_main->button->parentWidget(), popup);
        QVERIFY(popup->rect().contains(m_main->button->geometry()));
        // Deleted while the popup is open, which is the hard case: the button must leave the popup
        // before it is destroyed, or it would be deleted as its child.
        delete view;   // the popup goes with its editor; the button stays the main window's
        QCOMPARE(m_main->button->parentWidget(), m_main.get());
    }
};

// Creates the application object and runs the private slots as tests. The moc file is included at
// the end because the classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestCustomFields)
#include "tst_customfields.moc"
