// Card layouts against PostgreSQL: the custom-field items of a card and their
// data-aware editors, the user's default configuration loaded into fixture cards,
// design mode, the configurator's entry points, the close question, the
// configuration functions of the database and the new-configuration dialog.
#include "CardForms.h"
#include "CoreFixtures.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_SaveConfig.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "layout/DataEditor.h"
#include "layout/LayoutControl.h"
#include "layout/ToolWindowLease.h"
#include "registry/Registry.h"
#include "ui_Tfrm_SaveConfig.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace fixture {

// A configurable card: a layout control with a group of two editors, a custom-field
// source of its own, and the configurator button outside the layout.
class CardBase : public QDialog, public TConfigurableForm {
public:
    // Widget object names double as layout node names: the tests fetch "GroupMain", "EditSubject"
    // and "EditResult" from the layout by them, and a stored layout refers to the control as
    // "dxLayoutControl1". Renaming a widget here breaks both the lookups and the layout written
    // out by hand in loadFailuresAreShownAndKeepTheLayout_data.
    explicit CardBase(ado::Connection* connection)
    {
        auto* top = new QVBoxLayout(this);
        Layout = new layout::LayoutControl(this);
        Layout->setObjectName("dxLayoutControl1");
        auto* root = new QVBoxLayout(Layout);
        auto* group = new QGroupBox("Основное");
        group->setObjectName("GroupMain");
        auto* form = new QFormLayout(group);
        EditSubject = new QLineEdit;
        EditSubject->setObjectName("EditSubject");
        form->addRow("Тема:", EditSubject);
        EditResult = new QLineEdit;
        EditResult->setObjectName("EditResult");
        form->addRow("Результат:", EditResult);
        root->addWidget(group);
        top->addWidget(Layout);
        ConfigButton = new QPushButton(" КОНСТРУКТОР", this);
        ConfigButton->setObjectName("ConfigButton");
        top->addWidget(ConfigButton);
        // the form's own data, for the cards whose custom fields bind to it
        Query = new ado::Query(connection, this);
        Query->setSql("SELECT * FROM T_CARD ORDER BY ID");
        Source = new ado::DataSource(Query, this);
        resize(420, 320);
    }
    // Called by Tfrm_Project alone. The other two cards inherit the plain constructor, so their
    // own source and query keep empty object names.
    void name(const char* source, const char* query)
    {
        Source->setObjectName(source);
        Query->setObjectName(query);
    }
    layout::LayoutControl* Layout;
    QLineEdit* EditSubject;
    QLineEdit* EditResult;
    QPushButton* ConfigButton;
    ado::Query* Query;
    ado::DataSource* Source;
};

// Q_OBJECT can't be dropped although the class adds nothing: designModeOpensTheCard picks the card
// out with qobject_cast, which needs the class to have its own meta-object.
class Tfrm_TaskDescript : public CardBase {
    Q_OBJECT
public:
    using CardBase::CardBase;
};

class Tfrm_Project : public CardBase {
    Q_OBJECT
public:
    explicit Tfrm_Project(ado::Connection* c) : CardBase(c) { name("DataSourceProject", "ADOQueryProject"); }
};

class Tfrm_AddNewDeal : public CardBase {
    Q_OBJECT
public:
    using CardBase::CardBase;
};

// the main window's task list, which the task card's custom fields bind to
class MainWindow : public QObject, public TMainWindowLink {
    Q_OBJECT
public:
    // The update table and the key let an edited row be posted back to T_CARD by its ID, which
    // editorsFollowAndWriteTheCardsRow relies on. Query and source are children of this object and
    // go with it. One instance serves the whole run, so a test that cares about the current row
    // closes the query first.
    explicit MainWindow(ado::Connection* connection)
    {
        ADOQuery_plan = new ado::Query(connection, this);
        ADOQuery_plan->setObjectName("ADOQuery_plan");
        ADOQuery_plan->setSql("SELECT * FROM T_CARD ORDER BY ID");
        ADOQuery_plan->setUpdateTable("T_CARD");
        ADOQuery_plan->setKeyFields({"ID"});
        DataSource_plan = new ado::DataSource(ADOQuery_plan, this);
        DataSource_plan->setObjectName("DataSource_plan");
    }
    // The connection's events arrive here for as long as MainWindowLink points at this object.
    // These tests expect nothing from them, but the interface requires the handlers.
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    ado::Query* ADOQuery_plan;
    ado::DataSource* DataSource_plan;
};

// the form configurator as the core sees it
class Configurator : public TFormConfiguratorLink {
public:
    // Created without a parent because the window is lent to a card and taken back. It is a member
    // and not a heap object, so it must not remain a child of a card that is destroyed first: Qt
    // would try to delete it.
    QWidget window{nullptr, Qt::Tool};
    QWidget* edited = nullptr;
    bool saved = true;
    bool saveFails = false;
    int saves = 0;
    QString caption;
    QList<int> marks;
    QWidget* Window() override { return &window; }
    void SetEditedForm(QWidget* f) override { edited = f; }
    bool ChangesSaved() const override { return saved; }
    void SetChangesSaved(bool s) override { saved = s; }
    // Throws before counting, so saves holds successful saves only. It leaves the saved flag
    // alone: where a test finds the flag true after a "yes", ConfirmSaveFormConfig set it through
    // SetChangesSaved.
    void SaveFormConfig() override
    {
        if (saveFails)
            throw std::runtime_error("сервер недоступен");
        ++saves;
    }
    void SetCurrentConfigCaption(const QString& c) override { caption = c; }
    // Replaces the list as a whole. A list still empty after a test therefore means that the marks
    // were never set, which is how the "no access row" case is recognised.
    void SetAccessMarks(int editable, int admin) override { marks = {editable, admin}; }
};

} // namespace fixture

namespace {

// Turns the kind of an editor into the word used in the test tables. A null widget, or one that is
// not a DataEditor, gives "none", as qobject_cast returns null for both. The switch has no default
// branch, so a value without a case falls through to "?".
QString editorKind(QWidget* w)
{
    auto* editor = qobject_cast<layout::DataEditor*>(w);
    if (!editor)
        return "none";
    switch (editor->kind()) {
    case grid::EditorKind::CheckBox: return "check";
    case grid::EditorKind::HyperLink: return "link";
    case grid::EditorKind::Image: return "picture";
    case grid::EditorKind::Time: return "time";
    case grid::EditorKind::Date: return "date";
    case grid::EditorKind::DateTime: return "datetime";
    case grid::EditorKind::Memo: return "memo";
    case grid::EditorKind::ButtonEdit: return "button";
    case grid::EditorKind::Text: return "text";
    }
    return "?";
}

// Lists direct children only, in layout order, without descending into nested groups. The
// comparisons with an exact list depend on that order.
QStringList namesIn(const QList<layout::LayoutNode*>& nodes)
{
    QStringList out;
    for (layout::LayoutNode* n : nodes)
        out << n->name();
    return out;
}

} // namespace

// The database, the data module and the custom fields are made once in initTestCase and shared,
// while the configuration tables are emptied before each test. A test that alters anything else
// shared, such as a query text or an enabled flag, has to put it back itself.
class TestFormLayouts : public QObject {
    Q_OBJECT
    std::unique_ptr<TDataModule1> m_dm;
    // Its query runs on the connection of m_dm, so it has to be destroyed first. Being declared
    // after m_dm ensures that, since members are destroyed in reverse order, and cleanupTestCase
    // resets the two in the same sequence.
    std::unique_ptr<fixture::MainWindow> m_main;
    TMessageScript m_script;

    void exec(const QString& sql) { testdb::exec(m_dm->ADOConnection1, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalar(m_dm->ADOConnection1, sql); }
    // tables of the test are made as the owner of the schema
    void ownerExec(const QString& sql) { testdb::execAsOwner(m_dm->ADOConnection1->settings().database, sql); }

    // a custom field of the task module
    void registerField(const QString& name, const QString& type, const QString& flags = QString(),
                       const QString& enabled = "True", int deleted = 0)
    {
        // flags is pasted into the statement as six ready values in the order of the last six
        // columns: logic, link, picture, time, full date, list id. For example "0, 1, 0, 0, 1, 1"
        // is a link that also has list 1. Left empty, it means a plain field with the full date
        // flag set. The module is fixed at 2, the number the tests pass to AddCustomFieldItems,
        // and the caption is "Поле " plus the name.
        exec(QString("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, "
                     "ADD_FIELD_CAPTION, ENABLED_FILED, IS_DELETED, LOGIC_FIELD, HYPERLINK_FIELD, IMAGE_FIELD, "
                     "TIME_FIELD, FULL_DATE_FIELD, ID_LIST_SETTINGS_SPR) VALUES (2, '%1', '%2', 'Поле %1', '%3', %4, %5)")
                 .arg(name, type, enabled)
                 .arg(deleted)
                 .arg(flags.isEmpty() ? "0, 0, 0, 0, 1, 0" : flags));
    }

    // a configuration of the current user, his default, with a layout for one form
    int defaultConfigWith(int formId, const QByteArray& stream)
    {
        // GET_ID_CONFIG creates the configuration together with one row for each form from 1 to
        // 16, all without a layout. The update below therefore only fills a row that exists: with
        // formId 4, form 4 gets the stream while form 6 keeps its NULL. A formId outside that
        // range would match no row and store nothing.
        const int config = scalar("SELECT dbo.GET_ID_CONFIG(7, 'Рабочая')").toInt();
        exec(QString("UPDATE LIST_MANAGER_FORM_CONFIG SET IS_DEFAULT = 'True' WHERE ID_CONFIG = %1").arg(config));
        // The layout goes in as a bound parameter and not as SQL text, because one of the streams
        // used here is binary and contains zero bytes.
        ado::Command update(m_dm->ADOConnection1);
        update.setCommandText("UPDATE LIST_FORM_CONFIG SET TEXT_CONFIG = :T WHERE ID_GROUP = :G AND ID_FORM = :F");
        update.paramByName("T").setValue(stream);
        update.paramByName("G").setValue(config);
        update.paramByName("F").setValue(formId);
        update.execute();
        return config;
    }

private Q_SLOTS:
    // The order matters: the connection has to exist before the main window's query is built on
    // it, and the table and its fields before a card binds to them. The globals set here are taken
    // down again in cleanupTestCase.
    void initTestCase()
    {
        ado::registerDecimalType();
        m_dm = testcore::connectedDataModule(testdb::freshDatabase());
        DataModule1 = m_dm.get();
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        // The same user id as in the SQL of the tests, which create configurations and access rows
        // for manager 7.
        frm_ConectWindow->CurrentUserId = 7;
        m_main = std::make_unique<fixture::MainWindow>(m_dm->ADOConnection1);
        MainWindowLink = m_main.get();
        // There is a column for each field registered below except ADD_GONE and the malformed
        // name. ADD_OFF and ADD_OLD do have columns, so their absence from a card can only come
        // from the disabled and deleted marks, not from a missing column.
        ownerExec("CREATE TABLE T_CARD (ID integer PRIMARY KEY, ADD_BOOL boolean, ADD_LOGIC varchar(10), "
                  "ADD_INT_LOGIC integer, ADD_LINK varchar(200), ADD_LINK_LIST varchar(50), ADD_PICTURE bytea, "
                  "ADD_TIME timestamp, ADD_DATE timestamp, ADD_STAMP timestamp, ADD_MEMO text, ADD_LIST varchar(50), "
                  "ADD_TEXT varchar(50), ADD_OFF varchar(10), ADD_OLD varchar(10))");
        // The rows differ wherever a test needs to see the cursor move: the text, the logic value,
        // and a link without a scheme against one with it. ADD_LIST is NULL in row 1, so that a
        // value filled in and then cancelled can be seen to vanish.
        exec("INSERT INTO T_CARD (ID, ADD_TEXT, ADD_LOGIC, ADD_LINK, ADD_LIST) VALUES "
             "(1, 'первый', 'True', 'example.org', NULL), (2, 'второй', 'False', 'https://tavrin.example', 'Тверь')");
        const QString plain = "0, 0, 0, 0, 1, 0";   // logic, link, picture, time, full date, list
        registerField("ADD_BOOL", "boolean", plain);
        registerField("ADD_LOGIC", "varchar", "1, 0, 0, 0, 1, 0");
        registerField("ADD_INT_LOGIC", "int", "1, 0, 0, 0, 1, 0");
        registerField("ADD_LINK", "text", "0, 1, 0, 0, 1, 0");
        // Carries both the link flag and a list id, to settle which rule wins. The expected editor
        // is the link.
        registerField("ADD_LINK_LIST", "varchar", "0, 1, 0, 0, 1, 1");
        registerField("ADD_PICTURE", "image", "0, 0, 1, 0, 1, 0");
        registerField("ADD_TIME", "timestamp", "0, 0, 0, 1, 1, 0");
        // ADD_DATE and ADD_STAMP have the same column type and differ in the full date flag alone:
        // 0 gives a date editor, 1 a date and time editor.
        registerField("ADD_DATE", "timestamp", "0, 0, 0, 0, 0, 0");
        registerField("ADD_STAMP", "timestamp", "0, 0, 0, 0, 1, 0");
        registerField("ADD_MEMO", "text", plain);
        registerField("ADD_LIST", "varchar", "0, 0, 0, 0, 1, 1");
        registerField("ADD_TEXT", "varchar", plain);
        registerField("ADD_OFF", "varchar", plain, "False");
        registerField("ADD_OLD", "varchar", plain, "True", 1);
        registerField("ADD_GONE", "varchar", plain);              // not in the card's dataset
        registerField("ADD bad;name", "varchar", plain);          // refused as a name
        // The list that the id 1 in the flags of ADD_LIST and ADD_LINK_LIST refers to. The doubled
        // quotes are SQL escaping, needed because the list's query is itself stored as a string.
        ownerExec("INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, SQL_TEXT, DEFAULT_SPR) VALUES "
                  "(1, 'Города', 'SELECT 1 AS ID, ''Москва'' AS NAME', 2)");

        // The factories run later, when OpenFormInDesignMode asks for a card, and read m_dm at
        // that moment. Cards are installed for 4, 6 and 15 only; designModeOpensNothingForOtherIds
        // uses 5 as an id that has none.
        InstallCardFormFactory(4, [this] { return new fixture::Tfrm_TaskDescript(m_dm->ADOConnection1); });
        InstallCardFormFactory(6, [this] { return new fixture::Tfrm_Project(m_dm->ADOConnection1); });
        InstallCardFormFactory(15, [this] { return new fixture::Tfrm_AddNewDeal(m_dm->ADOConnection1); });
    }
    // Qt Test runs this before each data row as well as before each plain test, so every case
    // starts without configurations. T_CARD and the registered fields are not reset: row 2 keeps
    // the values that editorsFollowAndWriteTheCardsRow posts to it.
    void init()
    {
        testcore::beginScriptedTest(m_script);
        exec("DELETE FROM LIST_FORM_CONFIG");
        exec("DELETE FROM LIST_MANAGER_FORM_CONFIG");
    }
    // The tests install a Configurator that lives on their own stack. Clearing the pointer here
    // covers a test that returned early from a failed check too, so the next one does not start
    // with a dangling pointer.
    void cleanup()
    {
        InstallMessageScript(nullptr);
        NeighbourServices().FormConfigurator = nullptr;
    }
    // MainWindowLink is cleared before its object goes, so that a late connection event finds no
    // dangling pointer. The main window's query is destroyed next, while the connection it uses
    // still exists, and the data module goes last.
    void cleanupTestCase()
    {
        MainWindowLink = nullptr;
        m_main.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        DataModule1 = nullptr;
        m_dm.reset();
    }

    // ------------------------------------------------------------ custom-field items

    void anEditorPerRule_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("font");
        // A boolean column becomes a check box through its type, without the logic flag. The flag
        // makes a check box of a text column, but an integer column that carries it stays a text
        // editor, as the next two rows show.
        QTest::newRow("boolean column, no logic flag") << "ADD_BOOL" << "check" << "Segoe";
        QTest::newRow("text with the logic flag") << "ADD_LOGIC" << "check" << "Segoe";
        QTest::newRow("integer with the logic flag") << "ADD_INT_LOGIC" << "text" << "Segoe UI";
        QTest::newRow("link") << "ADD_LINK" << "link" << "Segoe UI";
        QTest::newRow("link before list") << "ADD_LINK_LIST" << "link" << "Segoe UI";
        QTest::newRow("picture") << "ADD_PICTURE" << "picture" << "Segoe UI";
        QTest::newRow("time") << "ADD_TIME" << "time" << "Segoe UI";
        QTest::newRow("date only") << "ADD_DATE" << "date" << "Segoe UI";
        QTest::newRow("date and time") << "ADD_STAMP" << "datetime" << "Segoe UI";
        QTest::newRow("memo") << "ADD_MEMO" << "memo" << "Segoe UI";
        QTest::newRow("list") << "ADD_LIST" << "button" << "Segoe UI";
        QTest::newRow("text") << "ADD_TEXT" << "text" << "Segoe UI";
    }

    void anEditorPerRule()
    {
        QFETCH(QString, field);
        QFETCH(QString, kind);
        QFETCH(QString, font);
        fixture::Tfrm_TaskDescript card(m_dm->ADOConnection1);
        // The second argument decides whether the editors can be used: true for a working card,
        // false for design mode, where they are created disabled. The module number 2 selects the
        // fields made by registerField.
        m_dm->AddCustomFieldItems(card.Layout, true, 2, m_dm->ADOQuery_select_add_fields, m_main->DataSource_plan,
                                  m_main->ADOQuery_plan, "Поля задачи");
        layout::LayoutItem* item = card.Layout->item("Item" + field);
        QVERIFY(item);
        QCOMPARE(editorKind(item->control()), kind);
        QCOMPARE(item->control()->font().family(), font);
        QCOMPARE(item->control()->font().pointSize(), 10);
        QCOMPARE(item->caption(), "Поле " + field);
        QCOMPARE(item->captionAlignment(), Qt::AlignRight);
        QCOMPARE(item->lookAndFeel(), m_dm->dxLayoutSkinLookAndFeel1);
        QVERIFY(item->control()->isEnabled());
        QCOMPARE(item->control()->objectName(), item->name());
        // PostgreSQL folds unquoted column names to lower case, so the bound name is compared in
        // upper case.
        QCOMPARE(item->control()->property("DataField").toString().toUpper(), field);
        QCOMPARE(item->control()->property("DataSource").value<QObject*>(), m_main->DataSource_plan);
        // Check boxes are the only editors pinned to the left, with a fixed width of 20. The
        // others expect an empty alignment, meaning that none was set.
        QCOMPARE(item->itemAlignment(), kind == "check" ? Qt::AlignLeft : Qt::Alignment());
        if (kind == "check")
            QCOMPARE(item->control()->width(), 20);
        if (kind == "link") {
            auto* editor = static_cast<layout::DataEditor*>(item->control());
            QCOMPARE(editor->properties().emptyText, QString("[Web адрес]"));
            QVERIFY(!editor->properties().autoSelect);
        }
    }

    void itemsOnlyForEnabledFieldsInTheirGroup()
    {
        fixture::Tfrm_TaskDescript card(m_dm->ADOConnection1);
        // The query is shared and may have been left open by an earlier test. Closing it is what
        // gives the check below its meaning: AddCustomFieldItems has to open the dataset itself.
        m_main->ADOQuery_plan->close();
        m_dm->AddCustomFieldItems(card.Layout, false, 2, m_dm->ADOQuery_select_add_fields, m_main->DataSource_plan,
                                  m_main->ADOQuery_plan, "Поля задачи");
        QVERIFY(m_main->ADOQuery_plan->active());   // opened for the items
        layout::LayoutGroup* group = card.Layout->group(TDataModule1::CustomFieldsGroupName);
        QVERIFY(group);
        // New custom items wait in a group of their own that is not part of the visible layout.
        // They reach the card only when the user or a loaded layout moves them.
        QVERIFY(!group->isPlaced());
        QCOMPARE(group->caption(), QString("Поля задачи"));
        const QStringList names = namesIn(group->children());
        QVERIFY(!names.contains("ItemADD_OFF"));       // disabled
        QVERIFY(!names.contains("ItemADD_OLD"));       // deleted
        QCOMPARE(names.filter("bad").size(), 0);       // a name that is no column
        // a field the dataset lacks: an item without a control, removed with the others
        QVERIFY(names.contains("ItemADD_GONE"));
        QVERIFY(!card.Layout->item("ItemADD_GONE")->control());
        // Sixteen fields are registered. The disabled one, the deleted one and the malformed name
        // drop out, which leaves the twelve of anEditorPerRule and ADD_GONE.
        QCOMPARE(names.size(), 13);
        // in design mode every editor is disabled, and the items can still be placed
        for (layout::LayoutNode* n : group->children())
            if (layout::LayoutItem* item = n->asItem(); item->control())
                QVERIFY(!item->control()->isEnabled());
        card.Layout->moveNode(card.Layout->item("ItemADD_TEXT"), card.Layout->group("GroupMain"));
        QVERIFY(card.Layout->item("ItemADD_TEXT")->isPlaced());
        // The return value is the number of items removed: just ADD_GONE, the one field without an
        // editor.
        QCOMPARE(card.Layout->removeItemsWithoutControl(), 1);
        QVERIFY(!card.Layout->item("ItemADD_GONE"));
    }

    void editorsFollowAndWriteTheCardsRow()
    {
        fixture::Tfrm_TaskDescript card(m_dm->ADOConnection1);
        ado::Query* rows = m_main->ADOQuery_plan;
        // Closing the shared query makes the call below reopen it, so that the test starts on row
        // 1 wherever an earlier test left the cursor.
        rows->close();
        m_dm->AddCustomFieldItems(card.Layout, true, 2, m_dm->ADOQuery_select_add_fields, m_main->DataSource_plan,
                                  rows, "Поля задачи");
        auto* text = static_cast<layout::DataEditor*>(card.Layout->item("ItemADD_TEXT")->control());
        auto* logic = static_cast<layout::DataEditor*>(card.Layout->item("ItemADD_LOGIC")->control());
        auto* link = static_cast<layout::DataEditor*>(card.Layout->item("ItemADD_LINK")->control());
        auto* list = static_cast<layout::DataEditor*>(card.Layout->item("ItemADD_LIST")->control());
        // the current row shows at once, and each move shows the next
        QCOMPARE(text->value().toString(), QString("первый"));
        QVERIFY(logic->value().toBool());
        rows->next();
        QCOMPARE(text->value().toString(), QString("второй"));
        QVERIFY(!logic->value().toBool());

        // typing edits the row; the card posts it
        auto* edit = qobject_cast<QLineEdit*>(text->editorWidget());
        // The text is typed with key events and not set on the editor, because it is the user's
        // input that has to put the row into the Edit state.
        edit->clear();
        QTest::keyClicks(edit, "N3");
        QCOMPARE(rows->state(), ado::DataSetState::Edit);
        qobject_cast<QCheckBox*>(logic->editorWidget())->setChecked(true);
        rows->post();
        // ADD_LOGIC is a varchar column, so the ticked box is stored as the word "True" and can be
        // joined to the text in SQL.
        QCOMPARE(scalar("SELECT ADD_TEXT || '/' || ADD_LOGIC FROM T_CARD WHERE ID = 2").toString(),
                 QString("N3/True"));

        // links open with "http://" only before an address without a scheme
        QList<QUrl> opened;
        grid::setHyperlinkOpener([&opened](const QUrl& url) { opened << url; });
        QVERIFY(link->openLink());
        rows->first();
        QVERIFY(link->openLink());
        grid::setHyperlinkOpener(nullptr);
        QCOMPARE(opened, QList<QUrl>({QUrl("https://tavrin.example"), QUrl("http://example.org")}));

        // the list button finds its binding through the editor and fills the field
        NeighbourServices().ShowReferenceListWindow = [](const QString&, bool, ado::DataSet* ds, QWidget*,
                                                         std::optional<ado::Field> field, QWidget*) {
            ds->edit();
            field->setValue("Москва");
        };
        list->clickButton(0);
        NeighbourServices().ShowReferenceListWindow = nullptr;
        QCOMPARE(list->value().toString(), QString("Москва"));
        rows->cancel();
        QVERIFY(list->value().isNull());   // the row as stored
        QVERIFY(m_script.said.empty());
    }

    // ------------------------------------------------------------ default configurations

    void aStoredTaskLayoutAndABuiltInProjectCard()
    {
        // the layout the configurator stored for the task card
        QByteArray taskLayout;
        {
            // The designed card lives in a block of its own, so only the stored bytes carry the
            // layout over to the card that loads it.
            fixture::Tfrm_TaskDescript designed(m_dm->ADOConnection1);
            designed.Layout->moveNode(designed.Layout->item("EditResult"), designed.Layout->root(), 0);
            designed.Layout->item("EditSubject")->renameCaption("Задача:");
            m_dm->StoreFormLayout(taskLayout, &designed);
        }
        const int config = defaultConfigWith(4, taskLayout);
        QVERIFY(m_dm->UserHasDefaultFormConfig(7));
        // The id is positive although form 6 has no layout stored: having a default configuration
        // and having a layout in it are separate questions. LoadDefaultFormConfig must then leave
        // the project card as it was built, which is checked further down.
        QVERIFY(scalar(QString("SELECT dbo.GET_DEFAULT_CONFIG(7, 6)")).toInt() > 0);   // a row, no layout
        QCOMPARE(scalar("SELECT dbo.GET_DEFAULT_CONFIG(8, 4)").toInt(), 0);              // another user: none

        fixture::Tfrm_TaskDescript task(m_dm->ADOConnection1);
        const QByteArray taskBuiltIn = task.Layout->saveLayout();
        m_dm->LoadDefaultFormConfig(4, &task);
        // Saving after loading must give the stored bytes again, so the format has to be stable
        // from write to read to write. The later check against the built-in layout makes sure that
        // the two differ at all; otherwise a load that did nothing would pass.
        QCOMPARE(task.Layout->saveLayout(), taskLayout);
        QCOMPARE(task.Layout->root()->children().first()->name(), QString("EditResult"));
        QCOMPARE(task.Layout->item("EditSubject")->caption(), QString("Задача:"));
        QVERIFY(taskLayout != taskBuiltIn);

        fixture::Tfrm_Project project(m_dm->ADOConnection1);
        const QByteArray projectBuiltIn = project.Layout->saveLayout();
        m_dm->LoadDefaultFormConfig(6, &project);
        QCOMPARE(project.Layout->saveLayout(), projectBuiltIn);
        QVERIFY(m_script.said.empty());

        // the new-deal dialog asks for 20 and gets what is stored under 15
        QByteArray dealLayout;
        {
            fixture::Tfrm_AddNewDeal designed(m_dm->ADOConnection1);
            designed.Layout->group("GroupMain")->setDirection(layout::GroupDirection::Horizontal);
            m_dm->StoreFormLayout(dealLayout, &designed);
        }
        // Writes into the configuration made above instead of making another one. Its row for form
        // 15 already exists, created by GET_ID_CONFIG.
        ado::Command update(m_dm->ADOConnection1);
        update.setCommandText("UPDATE LIST_FORM_CONFIG SET TEXT_CONFIG = :T WHERE ID_GROUP = :G AND ID_FORM = 15");
        update.paramByName("T").setValue(dealLayout);
        update.paramByName("G").setValue(config);
        update.execute();
        fixture::Tfrm_AddNewDeal deal(m_dm->ADOConnection1);
        // Id 20 has no row of its own, as the rows stop at 16. It is mapped to the stored id 15,
        // the mapping that builtInLayoutsGoToTheRegistryAndBack checks through CardFormStoredId.
        m_dm->LoadDefaultFormConfig(20, &deal);
        QCOMPARE(deal.Layout->group("GroupMain")->direction(), layout::GroupDirection::Horizontal);
        QVERIFY(m_script.said.empty());
    }

    void aVanishedCustomFieldLosesItsPlaceAlone()
    {
        QByteArray stored;
        {
            fixture::Tfrm_TaskDescript designed(m_dm->ADOConnection1);
            m_dm->AddCustomFieldItems(designed.Layout, false, 2, m_dm->ADOQuery_select_add_fields,
                                      m_main->DataSource_plan, m_main->ADOQuery_plan, "Поля задачи");
            // GroupMain starts as EditSubject, EditResult. ADD_TEXT goes in at index 1, ADD_MEMO
            // is appended, and EditResult leaves for the end of the root, so the stored group
            // reads EditSubject, ItemADD_TEXT, ItemADD_MEMO. With ADD_TEXT disabled, the load must
            // give the same order without the middle item.
            designed.Layout->moveNode(designed.Layout->item("ItemADD_TEXT"), designed.Layout->group("GroupMain"), 1);
            designed.Layout->moveNode(designed.Layout->item("ItemADD_MEMO"), designed.Layout->group("GroupMain"));
            designed.Layout->moveNode(designed.Layout->item("EditResult"), designed.Layout->root());
            m_dm->StoreFormLayout(stored, &designed);
        }
        defaultConfigWith(4, stored);
        exec("UPDATE SETTING_ADD_FIELDS_MODULE SET ENABLED_FILED = 'False' WHERE ADD_FIELD_NAME = 'ADD_TEXT'");
        fixture::Tfrm_TaskDescript card(m_dm->ADOConnection1);
        // The items have to be added before the layout is loaded, since loading places items that
        // exist and does not create them. ADD_TEXT is disabled at this point, so the stored layout
        // names an item the card does not have.
        m_dm->AddCustomFieldItems(card.Layout, true, 2, m_dm->ADOQuery_select_add_fields, m_main->DataSource_plan,
                                  m_main->ADOQuery_plan, "Поля задачи");
        m_dm->LoadDefaultFormConfig(4, &card);
        // Enabled again before the first check: a failed check returns from the test at once and
        // would leave the field disabled for the tests that follow.
        exec("UPDATE SETTING_ADD_FIELDS_MODULE SET ENABLED_FILED = 'True' WHERE ADD_FIELD_NAME = 'ADD_TEXT'");
        QVERIFY(m_script.said.empty());
        QCOMPARE(namesIn(card.Layout->group("GroupMain")->children()),
                 QStringList({"EditSubject", "ItemADD_MEMO"}));
        QCOMPARE(card.Layout->root()->children().last()->name(), QString("EditResult"));
        QVERIFY(!card.Layout->node("ItemADD_TEXT"));
        QVERIFY(!card.Layout->node("ItemADD_GONE"));   // empty items go with the load
    }

    void loadFailuresAreShownAndKeepTheLayout_data()
    {
        QTest::addColumn<QString>("idSql");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("reason");
        const QString real = "SELECT dbo.GET_DEFAULT_CONFIG(:ID_MANAGER, :ID_FORM) AS ID_DEFAULT";
        // The replacement queries keep both parameters, because the calling code sets them, and
        // cast them so that PostgreSQL can tell their types. The column X serves only to hold
        // them.
        QTest::newRow("a NULL default id") << "SELECT CAST(NULL AS integer) AS ID_DEFAULT, CAST(:ID_MANAGER AS int) + CAST(:ID_FORM AS int) AS X"
                                           << QByteArray() << "GET_DEFAULT_CONFIG";
        QTest::newRow("an id without its row") << "SELECT 987654 AS ID_DEFAULT, CAST(:ID_MANAGER AS int) + CAST(:ID_FORM AS int) AS X"
                                               << QByteArray() << "987654";
        // The length is given because the bytes include zeros: built from the literal alone, the
        // array would end at the first one and hold a single byte.
        QTest::newRow("a binary layout") << real << QByteArray("\x05\x00\x00\x01\x02\x03", 6) << "UTF-8";
        // Well formed and naming the right control, but written for another form. The message must
        // name that form, which shows that the form is compared and not just the syntax.
        QTest::newRow("another form's layout") << real
                                               << QByteArray(R"({"format":"tavrindesk-layout","version":1,)"
                                                             R"("form":"Tfrm_Project","control":"dxLayoutControl1",)"
                                                             R"("root":{"children":[]},"available":[]})")
                                               << "Tfrm_Project";
    }

    void loadFailuresAreShownAndKeepTheLayout()
    {
        QFETCH(QString, idSql);
        QFETCH(QByteArray, stream);
        QFETCH(QString, reason);
        // An empty stream marks the rows that fail at the configuration's id, before the layout of
        // the form matters. They get "{}" stored.
        defaultConfigWith(4, stream.isEmpty() ? QByteArray("{}") : stream);
        // The query belongs to the shared data module. Its text is kept here and put back right
        // after the load, ahead of the checks, so a failing case cannot spoil the following ones.
        const QString realSql = m_dm->ADOQuery_SELECT_DEFAULT_CONFIG->SQL().text();
        m_dm->ADOQuery_SELECT_DEFAULT_CONFIG->setSql(idSql);
        fixture::Tfrm_TaskDescript card(m_dm->ADOConnection1);
        // Moving a node to nullptr takes it out of the visible layout. The card now differs from
        // its built-in state, so a failed load that reset it to the built-in layout would be
        // noticed as well as one that applied half of the stream.
        card.Layout->moveNode(card.Layout->item("EditResult"), nullptr);
        const QByteArray before = card.Layout->saveLayout();
        m_dm->LoadDefaultFormConfig(4, &card);
        m_dm->ADOQuery_SELECT_DEFAULT_CONFIG->setSql(realSql);
        const QStringList said = m_script.texts(TMessageScript::Info);
        QCOMPARE(said.size(), 1);
        QVERIFY(said.first().startsWith("Ошибка при попытке загрузки дефолтной конфигурации формы!"));
        QVERIFY2(said.first().contains(reason), qPrintable(said.first()));
        QCOMPARE(card.Layout->saveLayout(), before);
    }

    void noDefaultOrNoStoredLayoutKeepsTheBuiltInQuietly()
    {
        // Two quiet cases in turn: first the user has no configuration at all, then he has a
        // default one in which the layout for this form is NULL. Neither counts as an error, so no
        // message may appear.
        fixture::Tfrm_TaskDescript card(m_dm->ADOConnection1);
        const QByteArray builtIn = card.Layout->saveLayout();
        QVERIFY(!m_dm->UserHasDefaultFormConfig(7));
        m_dm->LoadDefaultFormConfig(4, &card);
        defaultConfigWith(6, QByteArray());   // the configuration stores no task layout
        exec("UPDATE LIST_FORM_CONFIG SET TEXT_CONFIG = NULL");
        m_dm->LoadDefaultFormConfig(4, &card);
        QCOMPARE(card.Layout->saveLayout(), builtIn);
        QVERIFY(m_script.said.empty());
        // a default flag other than 'True' is no default
        exec("UPDATE LIST_MANAGER_FORM_CONFIG SET IS_DEFAULT = 'False'");
        QVERIFY(!m_dm->UserHasDefaultFormConfig(7));
    }

    void builtInLayoutsGoToTheRegistryAndBack()
    {
        fixture::Tfrm_TaskDescript card(m_dm->ADOConnection1);
        const QByteArray builtIn = card.Layout->saveLayout();
        m_dm->SaveFormDefaultLayouts(&card);
        reg::Registry registry;
        QVERIFY(registry.openKey("\\SOFTWARE\\Quillary CRM\\Forms\\FORM4_DEFAULT_LAYOUT", false));
        QCOMPARE(registry.readBinary("Layout"), builtIn);
        // The item is taken out so that the restore has something to undo; without this the
        // comparison would hold even if nothing were read back.
        card.Layout->moveNode(card.Layout->item("EditSubject"), nullptr);
        m_dm->RestoreFormDefaultLayouts(&card);
        QCOMPARE(card.Layout->saveLayout(), builtIn);
        // the new-payment card's key is the one it writes
        QCOMPARE(CardFormById(11)->RegistryKeys, QStringList({"FORM9_DEFAULT_LAYOUT"}));
        QCOMPARE(CardFormStoredId(20), 15);
        QCOMPARE(CardFormStoredId(4), 4);
    }

    // ------------------------------------------------------------ design mode

    void designModeOpensTheCard_data()
    {
        // layoutExists is passed as text and compared exactly. Only "True" applies the stored
        // layout; with "true" or "False" the card opens as built, and the custom item stays in its
        // waiting group.
        QTest::addColumn<QString>("layoutExists");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("placed");
        QTest::newRow("stored layout, editable") << "True" << true << true;
        QTest::newRow("stored layout, look only") << "True" << false << true;
        QTest::newRow("layoutExists False") << "False" << true << false;
        QTest::newRow("layoutExists true (case counts)") << "true" << true << false;
    }

    void designModeOpensTheCard()
    {
        QFETCH(QString, layoutExists);
        QFETCH(bool, editable);
        QFETCH(bool, placed);
        QByteArray stored;
        {
            fixture::Tfrm_TaskDescript designed(m_dm->ADOConnection1);
            m_dm->AddCustomFieldItems(designed.Layout, false, 2, m_dm->ADOQuery_select_add_fields,
                                      m_main->DataSource_plan, m_main->ADOQuery_plan, "Поля задачи");
            designed.Layout->moveNode(designed.Layout->item("ItemADD_TEXT"), designed.Layout->root(), 0);
            m_dm->StoreFormLayout(stored, &designed);
        }
        bool done = false;
        bool checked = false;
        // Has to be set up before OpenFormInDesignMode, which does not return while the card is
        // open; the checks run from inside that call. A failing QVERIFY in the lambda leaves only
        // the lambda, so checked is set on its last line to prove that it ran to the end, while
        // done tells that the card appeared.
        testenv::whenModalShows(
            [](QWidget* w) { return qobject_cast<fixture::Tfrm_TaskDescript*>(w); },
            [&](QWidget* w) {
                auto* card = static_cast<fixture::Tfrm_TaskDescript*>(w);
                QVERIFY(card->DesignMode);
                QCOMPARE(card->ConfigButton->isEnabled(), editable);
                layout::LayoutItem* item = card->Layout->item("ItemADD_TEXT");
                QVERIFY(item);
                QCOMPARE(item->isPlaced(), placed);
                QVERIFY(!item->control()->isEnabled());
                if (!placed)
                    QCOMPARE(item->parentGroup()->name(), TDataModule1::CustomFieldsGroupName);
                checked = true;
            },
            done);
        m_dm->OpenFormInDesignMode(4, stored, editable, layoutExists);
        QVERIFY(done);
        QVERIFY(checked);
        QVERIFY(m_script.said.empty());
    }

    void designModeOpensNothingForOtherIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("0") << 0;
        QTest::newRow("17") << 17;
        QTest::newRow("-1") << -1;
        QTest::newRow("a card not built yet") << 5;
    }

    void designModeOpensNothingForOtherIds()
    {
        QFETCH(int, id);
        m_dm->OpenFormInDesignMode(id, QByteArray(), true, "False");
        QVERIFY(!QApplication::activeModalWidget());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(m_script.said.empty());
    }

    // ------------------------------------------------------------ the configurator's entry points

    void theConfiguratorShowsLentToTheCard()
    {
        fixture::Tfrm_TaskDescript card(m_dm->ADOConnection1);
        // No configurator is installed yet, as cleanup clears it after each test, so the first
        // call can only report that the window cannot be opened. The count at the end of the test
        // shows that the second call added no message.
        m_dm->ShowFormConfigurator(&card);
        QCOMPARE(m_script.texts(TMessageScript::Plain), QStringList({"Невозможно открыть окно конфигуратора форм!"}));

        fixture::Configurator configurator;
        NeighbourServices().FormConfigurator = &configurator;
        card.show();
        m_dm->ShowFormConfigurator(&card);
        QCOMPARE(configurator.edited, &card);
        QVERIFY(configurator.window.isVisible());
        QCOMPARE(layout::ToolWindowLease::holder(&configurator.window), &card);
        // Hiding the card ends the loan: the window disappears and loses its parent. Were it still
        // a child of the card, the card's destruction would take the window with it.
        card.hide();
        QVERIFY(!configurator.window.isVisible());
        QVERIFY(!configurator.window.parentWidget());
        QCOMPARE(m_script.texts(TMessageScript::Plain).size(), 1);
    }

    void currentConfigurationAndMarks_data()
    {
        // access is the SQL for IS_EDITABLE and IS_ADMIN. The first mark is 0 for an exact 'True'
        // and 1 otherwise, the second 2 or 3 in the same way, so "'true', 'True'" gives 1 and 2.
        // An empty text inserts no row, and then an exception is expected instead of marks.
        QTest::addColumn<QString>("access");
        QTest::addColumn<QList<int>>("marks");
        QTest::newRow("edit and admin") << "'True', 'True'" << QList<int>({0, 2});
        QTest::newRow("neither") << "'False', 'False'" << QList<int>({1, 3});
        QTest::newRow("lower-case true is not True") << "'true', 'True'" << QList<int>({1, 2});
        QTest::newRow("no access row") << "" << QList<int>();
    }

    void currentConfigurationAndMarks()
    {
        QFETCH(QString, access);
        QFETCH(QList<int>, marks);
        fixture::Configurator configurator;
        NeighbourServices().FormConfigurator = &configurator;
        if (!access.isEmpty())
            exec("INSERT INTO LIST_MANAGER_FORM_CONFIG (ID_MANAGER, ID_CONFIG, IS_EDITABLE, IS_ADMIN) VALUES (7, 55, "
                 + access + ")");
        bool failed = false;
        try {
            m_dm->ShowCurrentFormConfig("Отдел продаж", 55);
        } catch (const std::exception&) {
            failed = true;
        }
        // Expected in the failing case too, so the caption has to be set before the access row is
        // read.
        QCOMPARE(configurator.caption, QString("Текущая конфигурация: Отдел продаж"));
        QCOMPARE(configurator.marks, marks);
        QCOMPARE(failed, access.isEmpty());
    }

    void closingADesignModeCard_data()
    {
        QTest::addColumn<bool>("designMode");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("canClose");
        QTest::addColumn<bool>("savedAfter");
        QTest::addColumn<bool>("throws");
        // canClose starts false in every row
        QTest::newRow("not in design mode") << false << true << true << false << true << false
                                            << false << 0 << false << false << false;
        // Outside design mode, or without the right to edit, nothing is asked and the close flag
        // is left as the caller passed it. That is why both rows expect false, the starting value,
        // and not a permission to close.
        QTest::newRow("may not edit") << true << false << true << false << true << false
                                      << false << 0 << false << false << false;
        QTest::newRow("saved by the configurator") << true << true << true << true << true << false
                                                   << false << 0 << true << true << false;
        QTest::newRow("unsaved, yes") << true << true << true << false << true << false
                                      << true << 1 << true << true << false;
        // Answering "no" saves nothing but still marks the changes as saved and lets the card
        // close, so the same changes are not asked about again.
        QTest::newRow("unsaved, no") << true << true << true << false << false << false
                                     << true << 0 << true << true << false;
        // The exception reaches the caller with the changes still marked unsaved and closing not
        // permitted, so the work on the layout is not lost with a failed save.
        QTest::newRow("unsaved, yes, the save fails") << true << true << true << false << true << true
                                                      << true << 0 << false << false << true;
        QTest::newRow("configurator never shown") << true << true << false << false << true << false
                                                  << false << 0 << true << false << false;
    }

    void closingADesignModeCard()
    {
        QFETCH(bool, designMode);
        QFETCH(bool, editable);
        QFETCH(bool, installed);
        QFETCH(bool, saved);
        QFETCH(bool, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, asked);
        QFETCH(int, saves);
        QFETCH(bool, canClose);
        QFETCH(bool, savedAfter);
        QFETCH(bool, throws);
        fixture::Configurator configurator;
        configurator.saved = saved;
        configurator.saveFails = saveFails;
        if (installed)
            NeighbourServices().FormConfigurator = &configurator;
        // Queued in every row, including those where no question is expected. Whether it was used
        // is seen from the recorded questions.
        m_script.answers.push_back(answer);
        bool close = false;
        bool threw = false;
        try {
            m_dm->ConfirmSaveFormConfig(designMode, editable, close);
        } catch (const std::exception&) {
            threw = true;
        }
        QCOMPARE(m_script.texts(TMessageScript::Question), asked ? QStringList({"Сохранить изменения?"}) : QStringList());
        QCOMPARE(configurator.saves, saves);
        QCOMPARE(close, canClose);
        QCOMPARE(configurator.saved, savedAfter);
        QCOMPARE(threw, throws);
    }

    // ------------------------------------------------------------ new configurations

    void getIdConfigMakesTheConfigurationWithItsRows()
    {
        const int id = scalar("SELECT dbo.GET_ID_CONFIG(7, 'Отдел продаж')").toInt();
        QVERIFY(id > 0);
        // Configurations and their form layouts share one table. The configuration itself is the
        // row with ID_GROUP -1, and its form rows carry its id in ID_GROUP, which is why the tests
        // count configurations by -1.
        QCOMPARE(scalar(QString("SELECT NAME_CONFIG || '/' || ID_MANAGER FROM LIST_FORM_CONFIG "
                                "WHERE ID_CONFIG = %1 AND ID_GROUP = -1").arg(id)).toString(),
                 QString("Отдел продаж/7"));
        QCOMPARE(scalar(QString("SELECT string_agg(ID_FORM::text, ',' ORDER BY ID_FORM) FROM LIST_FORM_CONFIG "
                                "WHERE ID_GROUP = %1 AND TEXT_CONFIG IS NULL").arg(id)).toString(),
                 QString("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"));
        // The three words are joined in the order default, editable, admin. The creator may edit
        // and administer the new configuration, but it does not become his default by itself.
        QCOMPARE(scalar(QString("SELECT IS_DEFAULT || IS_EDITABLE || IS_ADMIN FROM LIST_MANAGER_FORM_CONFIG "
                                "WHERE ID_MANAGER = 7 AND ID_CONFIG = %1").arg(id)).toString(),
                 QString("FalseTrueTrue"));
        QCOMPARE(scalar("SELECT string_agg(CLASS_FORM, ',' ORDER BY ID_FORM_EDITABLE) FROM LIST_FORMS_EDITABLE "
                        "WHERE ID_FORM_EDITABLE IN (11, 15)").toString(),
                 QString("Tfrm_InsertMany,Tfrm_AddNewDeal"));
        // the table of the client and the catalogue of the database agree
        for (const TCardForm& form : CardForms())
            QCOMPARE(scalar(QString("SELECT CLASS_FORM FROM LIST_FORMS_EDITABLE WHERE ID_FORM_EDITABLE = %1")
                                .arg(form.Id)).toString(),
                     form.ClassName);
    }

    void saveConfigDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("breakProc");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("made");
        QTest::newRow("a name") << "Склад" << false << QStringList() << true << 1;
        QTest::newRow("quotes and Cyrillic") << "Отдел «Юг»; 'x'" << false << QStringList() << true << 1;
        // The two failures end differently: with an empty name the dialog stays open for another
        // try, while an error from the server shows a message and closes it. Neither creates a
        // configuration or refreshes the list.
        QTest::newRow("empty") << "" << false << QStringList({"Вы не ввели название конфигурации!"}) << false << 0;
        QTest::newRow("the server fails") << "Склад" << true
                                          << QStringList({"Ошибка при попытке добавления новой конфигурации!"}) << true
                                          << 0;
    }

    void saveConfigDialog()
    {
        QFETCH(QString, name);
        QFETCH(bool, breakProc);
        QFETCH(QStringList, said);
        QFETCH(bool, closed);
        QFETCH(int, made);
        int refreshed = 0;
        NeighbourServices().RefreshFormConfigMaster = [&refreshed] { ++refreshed; };
        // The global pointer is set as the program would have it, while the unique_ptr owns the
        // dialog. The check after dialog.reset() expects the dialog's destruction to have cleared
        // the global.
        frm_SaveConfig = new Tfrm_SaveConfig(nullptr);
        std::unique_ptr<Tfrm_SaveConfig> dialog(frm_SaveConfig);
        // A procedure name that does not exist makes the call fail on the server itself, so the
        // dialog's real error path is taken.
        if (breakProc)
            dialog->ADOStoredProc1->setProcedureName("GET_ID_CONFIG_GONE");
        dialog->show();
        dialog->ui->NameEdit->setText(name);   // typed
        // Return in the name field must do the work of the add button; no button is clicked in
        // this test.
        QTest::keyClick(dialog->ui->NameEdit, Qt::Key_Return);
        // The callback refers to the local counter, so it is removed before the first check that
        // could leave the test early.
        NeighbourServices().RefreshFormConfigMaster = nullptr;
        QCOMPARE(m_script.texts(TMessageScript::Info), said);
        QCOMPARE(dialog->isVisible(), !closed);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_FORM_CONFIG WHERE ID_GROUP = -1").toInt(), made);
        QCOMPARE(refreshed, made);
        // Reading the name back by the id the dialog reports shows two things: NewConfigId is the
        // id of the new row, and quotes and semicolons in a name arrive unchanged.
        if (made)
            QCOMPARE(scalar(QString("SELECT NAME_CONFIG FROM LIST_FORM_CONFIG WHERE ID_CONFIG = %1")
                                .arg(dialog->NewConfigId)).toString(),
                     name);
        dialog.reset();
        QVERIFY(!frm_SaveConfig);
    }

    void saveConfigDialogLooks()
    {
        Tfrm_SaveConfig dialog;
        QCOMPARE(dialog.windowTitle(), QString("Сохранение конфигурации"));
        QCOMPARE(dialog.ui->NameGroup->title(), QString("Введите имя новой конфигурации:"));
        QCOMPARE(dialog.ui->AddButton->text(), QString("Добавить"));
        QCOMPARE(dialog.ui->CancelButton->text(), QString("Отменить"));
        QCOMPARE(dialog.ui->NameEdit->maxLength(), 100);
        dialog.show();
        dialog.ui->NameEdit->setText("Отдел продаж");
        // Lets the event loop run for a moment so that the dialog is painted before its picture is
        // taken.
        QTest::qWait(20);
        testenv::grabTo(&dialog, "save_config_dialog.png");
        QTest::mouseClick(dialog.ui->CancelButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(scalar("SELECT count(*) FROM LIST_FORM_CONFIG").toInt(), 0);
    }
};

// Creates the QApplication that the widgets need and runs the test slots. The .moc include after
// it is required because classes with Q_OBJECT are defined in this source file and not in a
// header.
QTEST_MAIN(TestFormLayouts)
#include "tst_formlayouts.moc"
