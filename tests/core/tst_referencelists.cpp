// The reference-list windows over a real PostgreSQL, offscreen: the rights gate of each
// list, the keyword filter (inside a name, quote, %, cleared, kept by "Обновить"), the
// save failure channels and closing, delete texts and the refusals of the database,
// the choosing gestures with and without "Выбрать", the types' and statuses' results,
// the cities' country filter and pick targets, the time zones and their labels.
#include "CoreFixtures.h"
#include "DataModuleTestBase.h"
#include "Geography.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "ReferenceListHooks.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ListSprRodDeayt.h"
#include "Tfrm_SelectCity.h"
#include "Tfrm_SelectCountry.h"
#include "Tfrm_SelectTimeZone.h"
#include "Tfrm_SelectTipCompany.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/DBTreeList.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <QAction>
#include <QStandardItemModel>
#include <QTest>
#include <QtTest>
#include <memory>

namespace {

// The colour is a static of the class, so it is read here without building a window;
// statusColour() compares it with a fixed RGB value.
QColor Tfrm_SelectCountryFocusColour() { return Tfrm_SelectCountry::FocusedCellColor(); }

// Stands in for the main window behind the global MainWindowLink. The three connection callbacks
// do nothing; what the tests read are the inherited ChosenCompanyTypeId and ChosenCompanyStatusId,
// which the type and status lists fill when a row is chosen.
struct FakeMainWindow : TMainWindowLink {
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
};

// Gives null when the window is not a TReferenceListWindow, so it suits only classes derived from
// it; the activity-kind tree is cast to its own class in its tests instead. The tests hold the
// wrapper for as long as they use the pointer.
TReferenceListWindow* listOf(TModalWindow& w) { return qobject_cast<TReferenceListWindow*>(w.Window()); }

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so every case
// starts from the same seeded tables. A test builds a window by its class name, drives it through
// its public methods or real key and mouse events, then compares three things: what the view
// shows, what scalar() reads back from the table, and what script recorded of the messages.
class TestReferenceLists : public DataModuleTestBase {
    Q_OBJECT
    FakeMainWindow mainWindow;

    // the window of a class, shown (not modally) with its list open
    std::unique_ptr<TModalWindow> shown(const QString& cls, bool choice = true)
    {
        // The caller must keep the returned wrapper while it works with the list. show() returns
        // at once, so the test can go on driving the window, where a modal loop would block it.
        auto w = std::make_unique<TModalWindow>(cls, true);
        TReferenceListWindow* list = listOf(*w);
        // ChoiceButton may be null, hence the check. Its state is set before show(), so the list
        // opens with "Выбрать" already on or off.
        if (list->ChoiceButton)
            list->ChoiceButton->setEnabled(choice);
        list->show();
        return w;
    }
    // Walks the rows in the order of the view, so a filtered-out row is missing from the result
    // and the order matters in comparisons. A view row is not a record number: recordOfRow()
    // translates it before the value is read.
    QStringList namesShown(TReferenceListWindow* list)
    {
        QStringList out;
        grid::TableView* v = list->cxGrid1DBTableView1;
        grid::Column* c = v->columnByFieldName(list->Shape().NameField);
        for (int r = 0; r < v->rowCount(); ++r)
            out << v->value(v->recordOfRow(r), c).toString();
        return out;
    }
    void typeName(TReferenceListWindow* list, const QString& name)
    {
        // a value typed into the current row's name cell, as the grid writes it
        grid::TableView* v = list->cxGrid1DBTableView1;
        // The write goes through the view's model with EditRole, not straight to the dataset, so
        // it takes the path of an edit made in the grid. The focused record decides the row:
        // callers first locate() or add the one they mean.
        QAbstractItemModel* m = v->viewModel();
        const int row = v->rowOfRecord(v->focusedRecord());
        // A failing QVERIFY in a helper leaves only the helper: the test is marked as failed, but
        // its next lines still run.
        QVERIFY(m->setData(m->index(row, v->columnByFieldName(list->Shape().NameField)->index()), name, Qt::EditRole));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The callback given to openDatabase() points the global link at a member of this object
        // and registers the window classes before the first test builds one by name.
        openDatabase([this] {
            MainWindowLink = &mainWindow;
            counterparties::InstallReferenceListWindows();
        });
    }
    void cleanupTestCase()
    {
        // Cleared before the database closes, so whatever reads the link during closing finds null
        // and not the fake, whose life ends with this object.
        MainWindowLink = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // COMPANY goes first, because its rows refer to types, statuses and departments, and the
        // database refuses to delete those while they are in use. Type 1 is spared:
        // typesAndStatuses() has to switch the table's user triggers off to remove it.
        // LIST_SPR_ROD_DEYAT is not emptied here; the tests of the tree do that themselves.
        exec("DELETE FROM COMPANY; DELETE FROM VID_COMPANY WHERE ID_VID_COMPANY <> 1; DELETE FROM LIST_STATUS_COMPANY; "
             "DELETE FROM LIST_SPR_FORM_SOBST; DELETE FROM LIST_SPR_INFORM_IN_COMPANY; DELETE FROM GROUPS_COMPANY; "
             "DELETE FROM LIST_TIP_TELEPHONES; DELETE FROM S_COUNTRY; DELETE FROM S_REGION; DELETE FROM S_CITY; "
             "DELETE FROM LIST_TIMEZONE");
        // The names are chosen for keyword(): a quote inside a name, a percent sign, and "10
        // долей" beside "100% доля" to expose a percent sign taken as a wildcard. The doubled
        // apostrophe is SQL's way to write a single one.
        exec("INSERT INTO LIST_SPR_FORM_SOBST (FORM_SOBST_COMPANY) VALUES ('ООО'), ('ЗАО'), ('ИП Петров'), "
             "('Товарищество \"О''Брайен\"'), ('100% доля'), ('10 долей')");
        // The ids are given explicitly here and for the statuses and departments, since
        // deleteRows(), typesAndStatuses() and statusColour() look the rows up by number.
        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (2, 'Поставщик'), (3, 'Партнёр')");
        exec("INSERT INTO LIST_STATUS_COMPANY (ID_LIST_STATUS_COMPANY, STATUS_COMPANY, COLOR_STATUS) VALUES "
             "(5, 'Активный', '#FF0000'), (6, 'Спящий', '#00FF00')");
        exec("INSERT INTO LIST_SPR_INFORM_IN_COMPANY (INFORM_IN_COMPANY) VALUES ('Реклама'), ('Выставка')");
        exec("INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) VALUES (2, 'Продажи'), (1, 'Склад')");
        exec("INSERT INTO LIST_TIP_TELEPHONES (TIP_TELEPHONES) VALUES ('Мобильный')");
        exec("INSERT INTO S_COUNTRY (NAME) VALUES ('Россия'), ('Казахстан')");
        exec("INSERT INTO S_REGION (NAME) VALUES ('Тверская область')");
        // OFFSET is a reserved word in PostgreSQL, so the column name has to stay in double
        // quotes.
        exec("INSERT INTO LIST_TIMEZONE (NAME, \"OFFSET\") VALUES ('Москва', 3), ('Нью-Йорк', -5), ('Владивосток', 10), "
             "('Паго-Паго', -11)");
        // "Астана" has no offset, so timeZones() can tell an unset offset from a number. "Алматы"
        // has 5, for which no zone is seeded: a city may hold an offset that the zone list lacks.
        exec("INSERT INTO S_CITY (NAME, COUNTRY, TIMEZONE_OFFSET) VALUES ('Москва', 'Россия', 3), ('Тверь', 'Россия', 3), "
             "('Алматы', 'Казахстан', 5), ('Астана', 'Казахстан', NULL)");
    }
    void cleanup()
    {
        // QtTest calls cleanup() after a failed test too, so neither the message script nor a
        // chosen id is carried over. typesAndStatuses() relies on this: it first expects the
        // chosen type to be 0.
        InstallMessageScript(nullptr);
        mainWindow.ChosenCompanyTypeId = 0;
        mainWindow.ChosenCompanyStatusId = 0;
    }

    // Every list: with USE_SPR adding, deleting and editing are open; without it they
    // are closed on gated lists, and choosing still works.
    void gate_data()
    {
        QTest::addColumn<QString>("cls");
        // The column is true in every row, so in this table the expected state follows USE_SPR
        // alone.
        QTest::addColumn<bool>("gated");
        QTest::addColumn<QString>("emptyText");
        QTest::newRow("types") << "Tfrm_SelectTipCompany" << true << "<Нет типов в списке>";
        QTest::newRow("statuses") << "Tfrm_SelectSprStatusCompany" << true << "<Нет статусов в списке>";
        QTest::newRow("sources") << "Tfrm_ListSprInformInCompany" << true << "<Нет источников информации>";
        QTest::newRow("forms") << "Tfrm_SelectFormSoobstCompany" << true << "<Нет форм собственности в списке>";
        QTest::newRow("departments") << "Tfrm_SelectGroupCompany" << true << "<Нет отделов в списке>";
        QTest::newRow("phone types") << "Tfrm_SelectListTipTel" << true << "<Нет типов телефонов в списке>";
        QTest::newRow("countries") << "Tfrm_SelectCountry" << true << "";
        QTest::newRow("regions") << "Tfrm_SelectRegion" << true << "";
        QTest::newRow("cities") << "Tfrm_SelectCity" << true << "";
        QTest::newRow("time zones") << "Tfrm_SelectTimeZone" << true << "";
    }
    void gate()
    {
        QFETCH(QString, cls);
        QFETCH(bool, gated);
        QFETCH(QString, emptyText);
        for (bool useSpr : {true, false}) {
            // The right is set before the window is built, and each pass builds a new window, so
            // the second pass cannot inherit button states from the first.
            DataModule1->GeneralRights.UseSpr = useSpr;
            auto w = shown(cls);
            TReferenceListWindow* list = listOf(*w);
            QVERIFY(list->ADOQuery_SELECT->active());
            QVERIFY(list->VisibleRowCount() > 0);
            // With the right on, the result is true for any list. With it off, a gated list gives
            // false || !true, which is false, so adding, deleting and editing in the grid must all
            // be closed.
            const bool open = useSpr || !gated;
            QCOMPARE(list->dxBarButton1->isEnabled(), open);
            QCOMPARE(list->dxBarButton3->isEnabled(), open);
            QCOMPARE(list->cxGrid1DBTableView1->editing(), open);
            // Nothing has been edited yet, so there is nothing to save, whatever the right says.
            QVERIFY(!list->BarButton_save->isEnabled());
            QCOMPARE(list->windowTitle(), list->Shape().Caption);
            QCOMPARE(list->Shape().EmptyText, emptyText);
            // The time zones are left out of this step; choosing in that list is checked in
            // timeZoneWindow(), where PickMode is set.
            if (!open && cls != QLatin1String("Tfrm_SelectTimeZone")) {
                // choosing is still allowed: the choice closes the window
                list->ChooseClick();
                QVERIFY(!list->isVisible());
            }
        }
    }

    // The keyword box keeps the rows whose name holds the text anywhere, literally.
    void keyword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("inside a name") << "Петр" << QStringList{"ИП Петров"};
        QTest::newRow("any case") << "ооо" << QStringList{"ООО"};
        QTest::newRow("quote") << "О'Б" << QStringList{"Товарищество \"О'Брайен\""};
        // Read as a LIKE pattern, "0%" would match "10 долей" as well; taken literally, the two
        // characters stand together only in "100% доля".
        QTest::newRow("percent") << "0%" << QStringList{"100% доля"};
        // As a wildcard the underscore stands for any one character, so "1_0" would find the "100"
        // of "100% доля". Taken literally it finds nothing.
        QTest::newRow("underscore") << "1_0" << QStringList{};
        // The C++ literal is a single backslash, the default escape character of LIKE in
        // PostgreSQL. No seeded name holds one, so the right answer is an empty list and no error.
        QTest::newRow("backslash") << "\\" << QStringList{};
        QTest::newRow("cleared") << "" << QStringList{"ООО", "ЗАО", "ИП Петров", "Товарищество \"О'Брайен\"",
                                                       "100% доля", "10 долей"};
    }
    void keyword()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        auto w = shown(QStringLiteral("Tfrm_SelectFormSoobstCompany"));
        TReferenceListWindow* list = listOf(*w);
        // A first filter is set so that each row starts from a narrowed list. This matters for
        // "cleared": it shows that an empty text removes a filter in force, not merely that a new
        // window has none.
        list->ButtonEdit_find->setText(QStringLiteral("Петр"));
        list->ButtonEdit_find->setText(text);
        // Joined into one string, a mismatch prints all the names at once, while comparing the
        // lists would report only the first difference.
        QCOMPARE(namesShown(list).join('|'), rows.join('|'));
        // "Обновить" reads the table again and keeps the filter
        exec("INSERT INTO LIST_SPR_FORM_SOBST (FORM_SOBST_COMPANY) VALUES ('ИП Петрова')");
        // The new row went in by plain SQL, so the window can learn of it only by reading the
        // table again. "ИП Петрова" holds "Петр" and must appear under that filter; with the box
        // cleared there are 6 + 1 = 7 rows; under the other texts nothing changes.
        list->RefreshClick();
        if (text == QStringLiteral("Петр"))
            QCOMPARE(namesShown(list), (QStringList{"ИП Петров", "ИП Петрова"}));
        else if (!text.isEmpty())
            QCOMPARE(namesShown(list), rows);
        else
            QCOMPARE(namesShown(list).size(), rows.size() + 1);
        // No text typed into the box, special characters included, may end in an error message.
        QVERIFY(script.said.empty());
    }

    // Edit, a failing save (too long a name) said in the member's channel, the row kept
    // in edit; closing saves first and stays open when that fails; Esc gives up.
    void saveFailure_data()
    {
        QTest::addColumn<QString>("cls");
        // The longest name the column takes, in characters. The test tries width + 1, which must
        // be refused, and then exactly width, which must be saved: 101 and 100 for the forms.
        QTest::addColumn<int>("width");
        // Picks the channel of the refusal: true means an Info message with the "Ошибка
        // сохранения: " prefix, false a Plain message that begins with the field's own text.
        QTest::addColumn<bool>("message");
        QTest::newRow("forms") << "Tfrm_SelectFormSoobstCompany" << 100 << true;
        QTest::newRow("statuses") << "Tfrm_SelectSprStatusCompany" << 200 << true;
        QTest::newRow("sources") << "Tfrm_ListSprInformInCompany" << 100 << false;
        QTest::newRow("countries") << "Tfrm_SelectCountry" << 100 << true;
        QTest::newRow("cities") << "Tfrm_SelectCity" << 30 << true;
    }
    void saveFailure()
    {
        QFETCH(QString, cls);
        QFETCH(int, width);
        QFETCH(bool, message);
        auto w = shown(cls);
        TReferenceListWindow* list = listOf(*w);
        ado::Query* q = list->ADOQuery_SELECT;
        // The table, the key name and the id are taken before the edit, so the last SELECT can
        // find the same row after the window has closed. The row is whichever one the list opens
        // on.
        const QString table = q->updateTable();
        const QString key = list->Shape().KeyField;
        const QVariant id = q->fieldByName(key).value();
        q->edit();
        // The value is one character too long, 201 for the statuses. Setting it raises no error;
        // the refusal comes when the row is saved.
        q->fieldByName(list->Shape().NameField).setValue(QString(width + 1, QLatin1Char('x')));
        QVERIFY(list->BarButton_save->isEnabled());
        // A refused save returns false, says exactly one message that names the allowed width, and
        // leaves the dataset in Edit, so the user's text is not lost.
        QVERIFY(!list->SaveClick());
        QCOMPARE(script.said.size(), size_t(1));
        QCOMPARE(script.said[0].kind, message ? TMessageScript::Info : TMessageScript::Plain);
        QVERIFY(script.said[0].text.startsWith(message ? "Ошибка  сохранения: " : "Значение поля"));
        QVERIFY(script.said[0].text.contains(QString::number(width)));
        QCOMPARE(q->state(), ado::DataSetState::Edit);
        QVERIFY(list->BarButton_save->isEnabled());
        // closing tries the save again and stays open with the edit
        list->close();
        QVERIFY(list->isVisible());
        // The count tells that closing really tried to save: each failed attempt adds one message,
        // so there are now two.
        QCOMPARE(script.said.size(), size_t(2));
        // a name that fits is saved by closing
        q->fieldByName(list->Shape().NameField).setValue(QString(width, QLatin1Char('y')));
        list->close();
        QVERIFY(!list->isVisible());
        // The sources are read under other column names than the table has, so for that list the
        // real name and key columns are put into the SELECT by hand. The other lists use the names
        // from Shape() as they are.
        QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                            .arg(cls == "Tfrm_ListSprInformInCompany" ? "INFORM_IN_COMPANY" : list->Shape().NameField,
                                 table, cls == "Tfrm_ListSprInformInCompany" ? "ID_LIST_SPR_INFORM_IN_COMPANY" : key,
                                 id.toString()))
                     .toString(),
                 QString(width, QLatin1Char('y')));
    }

    void escapeGivesUpTheEdit()
    {
        auto w = shown(QStringLiteral("Tfrm_SelectCountry"));
        TReferenceListWindow* list = listOf(*w);
        // The name is 101 characters, one more than the column takes, so an attempt to save would
        // produce a message. Closing in silence shows that Esc drops the edit without trying.
        list->ADOQuery_SELECT->edit();
        list->ADOQuery_SELECT->fieldByName("NAME").setValue(QString(101, QLatin1Char('x')));
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(script.said.empty());
        QCOMPARE(scalar("SELECT count(*) FROM S_COUNTRY WHERE length(NAME) > 100").toInt(), 0);
    }

    // "Добавить" writes a row and opens its name; typing names it; a row left without a
    // name is gone after closing. Under USE_SPR only.
    void addAndName()
    {
        auto w = shown(QStringLiteral("Tfrm_SelectRegion"));
        TReferenceListWindow* list = listOf(*w);
        // AddClick() leaves the new row focused, and typeName() depends on that to name the right
        // one.
        list->AddClick();
        typeName(list, QStringLiteral("Псковская область"));
        list->AddClick();   // left empty
        list->close();
        // Ordering by ID gives the order of insertion: the seeded region first, then the typed
        // one, and no placeholder from the second, unnamed row.
        QCOMPARE(scalar("SELECT string_agg(NAME, ',' ORDER BY ID) FROM S_REGION").toString(),
                 QStringLiteral("Тверская область,Псковская область"));
        QVERIFY(script.said.empty());
    }

    // Deleting: the question, type 1 refused before asking, a type in use refused by the
    // database with the types' text, an unused one gone; other lists show the error.
    void deleteRows_data()
    {
        QTest::addColumn<QString>("cls");
        // A key value, not a position in the list. With -1 the test deletes whichever row the list
        // opens on, since the sources are seeded without fixed ids.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("question");     // empty: none asked
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("gone");
        // The text is compared exactly, down to the space at its end.
        QTest::newRow("type 1") << "Tfrm_SelectTipCompany" << 1 << ""
                                << "Тип с кодом №1 является константным и не подлежит удалению " << false;
        QTest::newRow("type in use") << "Tfrm_SelectTipCompany" << 2 << "Удалить запись ?"
                                     << "Запись не удалена имеются активные связи" << false;
        QTest::newRow("type unused") << "Tfrm_SelectTipCompany" << 3 << "Удалить запись ?" << "" << true;
        QTest::newRow("status in use") << "Tfrm_SelectSprStatusCompany" << 5 << "Удалить запись ?"
                                       << "Запись не удалена имеются активные связи" << false;
        QTest::newRow("status unused") << "Tfrm_SelectSprStatusCompany" << 6 << "Удалить запись ?" << "" << true;
        QTest::newRow("department in use") << "Tfrm_SelectGroupCompany" << 2 << "Удалить запись ?"
                                           << "Запись не удалена имеются активные связи" << false;
        // The sources ask without a space before the question mark, unlike the other lists here.
        QTest::newRow("source") << "Tfrm_ListSprInformInCompany" << -1 << "Удалить запись?" << "" << true;
    }
    void deleteRows()
    {
        QFETCH(QString, cls);
        QFETCH(int, row);
        QFETCH(QString, question);
        QFETCH(QString, said);
        QFETCH(bool, gone);
        // This one company makes type 2, status 5 and department 2 rows in use. Type 3, status 6
        // and the sources have nothing that refers to them, so they can be deleted.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_VID_COMPANY, ID_LIST_STATUS_COMPANY, id_group_company) "
             "VALUES (1, 'Ромашка', 2, 5, 2)");
        auto w = shown(cls);
        TReferenceListWindow* list = listOf(*w);
        const QString key = list->Shape().KeyField;
        if (row > 0)
            QVERIFY(list->ADOQuery_SELECT->locate(key, row));
        // Read back from the current row, not taken from the test data, so the last check also
        // works for the -1 case.
        const QVariant id = list->ADOQuery_SELECT->fieldByName(key).value();
        const int before = list->ADOQuery_SELECT->recordCount();
        // One "yes" is prepared for the question. Type 1 is refused before any question, so there
        // the answer is not used.
        script.answers = {true};
        list->DeleteClick();
        QStringList expected;
        if (!question.isEmpty())
            expected << question;
        if (!said.isEmpty())
            expected << said;
        // Both order and number count: a type in use gives the question and then the refusal, an
        // unused one the question alone, type 1 the refusal alone.
        QCOMPARE(script.texts(), expected);
        QCOMPARE(list->ADOQuery_SELECT->recordCount(), gone ? before - 1 : before);
        // The count and the lookup are checked together: for type 3 the list goes from 3 records
        // to 2 and the id can no longer be found, while a refused delete leaves both as they were.
        QCOMPARE(list->ADOQuery_SELECT->locate(key, id), !gone);
    }

    // Only a type still in use gets the types' own text: any other failure of the delete
    // (here the server's refusal as for a lost connection) is said in its own words.
    void typeDeleteOtherFailure()
    {
        // The trigger raises connection_failure, a different class of error from a broken
        // reference. Type 3 has no company, so nothing but this trigger stands in the way of the
        // delete.
        exec("CREATE FUNCTION dbo.TEST_FAIL_DELETE() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "RAISE EXCEPTION 'соединение с сервером потеряно' USING ERRCODE = 'connection_failure'; END $$");
        exec("CREATE TRIGGER TEST_FAIL_DELETE BEFORE DELETE ON dbo.VID_COMPANY "
             "FOR EACH ROW EXECUTE FUNCTION dbo.TEST_FAIL_DELETE()");
        auto w = shown(QStringLiteral("Tfrm_SelectTipCompany"));
        TReferenceListWindow* list = listOf(*w);
        QVERIFY(list->ADOQuery_SELECT->locate(list->Shape().KeyField, 3));
        script.answers = {true};
        list->DeleteClick();
        // Dropped before the checks, because a failing check leaves the test at once, and a
        // trigger left behind would make the DELETE in the next init() fail. The trigger goes
        // before its function: PostgreSQL does not drop a function that a trigger still uses.
        exec("DROP TRIGGER TEST_FAIL_DELETE ON dbo.VID_COMPANY");
        exec("DROP FUNCTION dbo.TEST_FAIL_DELETE()");
        // Two texts are expected, the question and then the error; the last one must carry the
        // server's own words.
        QCOMPARE(script.texts().size(), 2);
        QVERIFY2(script.texts().last().contains(QStringLiteral("соединение с сервером потеряно")),
                 qPrintable(script.texts().last()));
        QVERIFY(!script.texts().contains(QStringLiteral("Запись не удалена имеются активные связи")));
        QVERIFY(list->ADOQuery_SELECT->locate(list->Shape().KeyField, 3));
    }

    // Gestures: a double click or Enter on a row picks where the list picks, with
    // "Выбрать" on or off as each list wants; no target: the window just closes.
    void gestures_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("choice");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<bool>("closes");
        // Whether the chosen name must land in the target edit. It is separate from closing:
        // "departments" closes on Enter without writing anything, and "forms" does neither.
        QTest::addColumn<bool>("writes");
        QTest::newRow("sources, double click") << "Tfrm_ListSprInformInCompany" << true << false << true << true;
        QTest::newRow("sources, Enter") << "Tfrm_ListSprInformInCompany" << true << true << true << true;
        QTest::newRow("sources, menu") << "Tfrm_ListSprInformInCompany" << false << false << true << false;
        QTest::newRow("countries, menu") << "Tfrm_SelectCountry" << false << false << true << false;
        QTest::newRow("countries, Enter") << "Tfrm_SelectCountry" << true << true << true << true;
        QTest::newRow("regions") << "Tfrm_SelectRegion" << true << false << true << true;
        // For the types the button decides: with "Выбрать" on a double click closes the window,
        // with it off the window stays open.
        QTest::newRow("types, choice on") << "Tfrm_SelectTipCompany" << true << false << true << false;
        QTest::newRow("types, choice off") << "Tfrm_SelectTipCompany" << false << false << false << false;
        QTest::newRow("statuses") << "Tfrm_SelectSprStatusCompany" << true << false << false << false;
        QTest::newRow("forms") << "Tfrm_SelectFormSoobstCompany" << true << true << false << false;
        QTest::newRow("departments") << "Tfrm_SelectGroupCompany" << false << true << true << false;
    }
    void gestures()
    {
        QFETCH(QString, cls);
        QFETCH(bool, choice);
        QFETCH(bool, enter);
        QFETCH(bool, closes);
        QFETCH(bool, writes);
        QLineEdit target;
        // Built here and not through shown(), because the target edit is handed over between
        // building the window and showing it.
        auto w = std::make_unique<TModalWindow>(cls, true);
        TReferenceListWindow* list = listOf(*w);
        if (list->ChoiceButton)
            list->ChoiceButton->setEnabled(choice);
        if (choice && writes)
            w->SetObject("TargetEdit", &target);
        list->show();
        QTableView* table = list->cxGrid1DBTableView1->tableWidget();
        list->cxGrid1DBTableView1->setFocusedRecord(0);
        // The name is read from the dataset after the view has focused record 0, so the dataset
        // must follow the focus for the later comparison to hold.
        const QString first = list->ADOQuery_SELECT->fieldByName(list->Shape().NameField).asString();
        if (enter) {
            QTest::keyClick(table, Qt::Key_Return);
        } else {
            grid::Column* name = list->cxGrid1DBTableView1->columnByFieldName(list->Shape().NameField);
            // visualRect() answers in the viewport's coordinates, and the viewport is also the
            // widget that receives mouse events in a Qt item view; so the double click goes there,
            // while the key goes to the table.
            const QRect cell = table->visualRect(table->model()->index(0, name->index()));
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QCOMPARE(!list->isVisible(), closes);
        QCOMPARE(target.text(), writes ? first : QString());
    }

    // The types: the choosing mode, an empty list, the main window's chosen type; the
    // statuses hand their id to the main window.
    void typesAndStatuses()
    {
        {
            auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectTipCompany"), true);
            // ReturnChoice is set before show(), and the window opens without its toolbar and
            // closed to editing. The chosen id then comes back through SelectedTypeId with result
            // 1, and the main window's field stays 0.
            w->Set("ReturnChoice", 1);
            auto* types = qobject_cast<Tfrm_SelectTipCompany*>(w->Window());
            types->show();
            QVERIFY(!types->cxGrid1DBTableView1->editing());
            QVERIFY(!types->ToolBarPanel->isVisible());
            QVERIFY(types->ADOQuery_SELECT->locate("ID_VID_COMPANY", 3));
            types->ChooseClick();
            QCOMPARE(w->Get("SelectedTypeId").toInt(), 3);
            QCOMPARE(types->result(), 1);
            QCOMPARE(mainWindow.ChosenCompanyTypeId, 0);
        }
        {
            exec("DELETE FROM VID_COMPANY WHERE ID_VID_COMPANY <> 1");
            // DISABLE TRIGGER USER switches off the table's own triggers but not the internal ones
            // that guard foreign keys, and they are switched on again in the same call. This lets
            // type 1 go too, so the list is really empty.
            exec("ALTER TABLE VID_COMPANY DISABLE TRIGGER USER; DELETE FROM VID_COMPANY; "
                 "ALTER TABLE VID_COMPANY ENABLE TRIGGER USER");
            auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectTipCompany"), true);
            w->Set("ReturnChoice", 1);
            auto* types = qobject_cast<Tfrm_SelectTipCompany*>(w->Window());
            types->show();
            // With no row to choose, the click must neither close the window nor report an id.
            types->ChooseClick();
            QVERIFY(types->isVisible());
            QCOMPARE(w->Get("SelectedTypeId").toInt(), 0);
            // The next block needs type 2. Type 1 has to come back as well, because init() itself
            // inserts only 2 and 3, and deleteRows() looks for 1.
            exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (1, 'Клиент'), (2, 'Поставщик')");
        }
        {
            // Without ReturnChoice the same click hands the id to the main window instead.
            auto w = shown(QStringLiteral("Tfrm_SelectTipCompany"));
            TReferenceListWindow* types = listOf(*w);
            QVERIFY(types->ADOQuery_SELECT->locate("ID_VID_COMPANY", 2));
            types->ChooseClick();
            QCOMPARE(mainWindow.ChosenCompanyTypeId, 2);
        }
        {
            auto w = shown(QStringLiteral("Tfrm_SelectSprStatusCompany"));
            TReferenceListWindow* statuses = listOf(*w);
            QVERIFY(statuses->ADOQuery_SELECT->locate("ID_LIST_STATUS_COMPANY", 6));
            // ChooseClick() closes the statuses, whereas a double click on a row leaves them open,
            // as gestures() expects.
            statuses->ChooseClick();
            QCOMPARE(mainWindow.ChosenCompanyStatusId, 6);
            QVERIFY(!statuses->isVisible());
        }
    }

    // A name read under another column name (sources: AS NAME) is written to its column.
    void aliasWrittenToItsColumn()
    {
        auto w = shown(QStringLiteral("Tfrm_ListSprInformInCompany"));
        TReferenceListWindow* list = listOf(*w);
        // The dataset knows the column by its alias NAME, and typeName() writes under it too; the
        // SELECT below looks in INFORM_IN_COMPANY, where the text must arrive.
        QVERIFY(list->ADOQuery_SELECT->locate("NAME", "Реклама"));
        typeName(list, QStringLiteral("Реклама в сети"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_INFORM_IN_COMPANY WHERE INFORM_IN_COMPANY = 'Реклама в сети'")
                     .toInt(), 1);
        QVERIFY(script.said.empty());
    }

    // Cities: a card's country filters and stays, its empty country is filled and a
    // filled one kept; a city added under the filter gets the country.
    void cityPick_data()
    {
        QTest::addColumn<QString>("cardCountry");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("countryAfter");
        QTest::newRow("country filters and stays") << "Казахстан" << "Астана" << QStringList{"Алматы", "Астана"}
                                                   << "Казахстан";
        // With no country on the card the filter is not applied and all four cities show. Picking
        // "Тверь" then fills the empty country edit from the city's own row.
        QTest::newRow("empty country filled") << "" << "Тверь" << QStringList{"Москва", "Тверь", "Алматы", "Астана"}
                                              << "Россия";
    }
    void cityPick()
    {
        QFETCH(QString, cardCountry);
        QFETCH(QString, pick);
        // This local hides the member function shown(), so the window is built directly below.
        QFETCH(QStringList, shown);
        QFETCH(QString, countryAfter);
        QLineEdit cityEdit, countryEdit;
        countryEdit.setText(cardCountry);
        TModalWindow w(QStringLiteral("Tfrm_SelectCity"), true);
        // PickMode 1 gives the button the text "Выбрать"; with 0, as in cityAddedUnderFilter(), it
        // says "Закрыть". Both edits are handed over, since one pick may fill the city and the
        // country.
        w.Set("PickMode", 1).SetObject("CityEdit", &cityEdit).SetObject("CountryEdit", &countryEdit);
        if (!cardCountry.isEmpty()) {
            // Country has to be set before ApplyCountryFilter is invoked, because the filter takes
            // its value from there.
            w.Set("Country", cardCountry);
            w.Invoke("ApplyCountryFilter");
        }
        auto* city = qobject_cast<Tfrm_SelectCity*>(w.Window());
        city->show();
        QCOMPARE(namesShown(city), shown);
        QCOMPARE(city->ChoiceButton->text(), QStringLiteral("Выбрать"));
        QVERIFY(city->ADOQuery_SELECT->locate("NAME", pick));
        city->ChooseClick();
        QCOMPARE(cityEdit.text(), pick);
        QCOMPARE(countryEdit.text(), countryAfter);
    }

    void cityAddedUnderFilter()
    {
        TModalWindow w(QStringLiteral("Tfrm_SelectCity"), true);
        // The filter is in force before the window is shown, so the city added below is created
        // under it.
        w.Set("PickMode", 0).Set("Country", QStringLiteral("Казахстан"));
        w.Invoke("ApplyCountryFilter");
        auto* city = qobject_cast<Tfrm_SelectCity*>(w.Window());
        city->show();
        QCOMPARE(city->ChoiceButton->text(), QStringLiteral("Закрыть"));
        city->AddClick();
        typeName(city, QStringLiteral("Караганда"));
        // Nobody typed the country: the new row got it from the filter. The row is already in the
        // table without a call to SaveClick().
        QCOMPARE(scalar("SELECT COUNTRY FROM S_CITY WHERE NAME = 'Караганда'").toString(), QStringLiteral("Казахстан"));
        // the keyword replaces the country filter, and the country box replaces the keyword
        city->ButtonEdit_find->setText(QStringLiteral("Мос"));
        // "Москва" belongs to "Россия", so it can show only if the filter by "Казахстан" has been
        // dropped.
        QCOMPARE(namesShown(city), QStringList{"Москва"});
        city->ApplyCountryFilter();
        QVERIFY(city->ButtonEdit_find->text().isEmpty());
        QCOMPARE(namesShown(city), (QStringList{"Алматы", "Астана", "Караганда"}));
        city->ClearCountryFilter();
        // Four seeded cities and the added "Караганда" make 5.
        QCOMPARE(namesShown(city).size(), 5);
        // a double click in the plain list chooses nothing
        QVERIFY(city->isVisible());
    }

    // The activity-kind tree: sections and subsections written at once as "...", RAZDEL
    // 0 taken as the top; renaming in place waits for "Сохранить", and Enter picks only
    // while nothing waits; the gate closes the add drop-down.
    void activityTree()
    {
        // init() leaves this table alone, so the test empties it to make the node counts below
        // exact.
        exec("DELETE FROM LIST_SPR_ROD_DEYAT");
        QLineEdit target;
        TModalWindow w(QStringLiteral("Tfrm_ListSprRodDeayt"), true);
        w.SetObject("TargetEdit", &target);
        // With false instead, as in activityTreeGateAndChoiceOff(), neither ChooseClick() nor
        // Enter picks.
        w.SetCommandEnabled("ToolButton1", true);
        auto* tree = qobject_cast<Tfrm_ListSprRodDeayt*>(w.Window());
        tree->show();
        QCOMPARE(tree->cxDBTreeList1->nodeCount(), 0);
        tree->AddSubsection();   // nothing to hang it under
        QCOMPARE(tree->cxDBTreeList1->nodeCount(), 0);
        tree->dxBarButtonRazdel->trigger();
        // A new section is in the table at once, with "..." for a name and RAZDEL -1, the value
        // that marks the top level.
        QCOMPARE(scalar("SELECT string_agg(ROD_DEYAT_NAME || ':' || RAZDEL, ',') FROM LIST_SPR_ROD_DEYAT").toString(),
                 QStringLiteral("...:-1"));
        // There is only one row so far, so the query needs no condition. Its id serves below as
        // the RAZDEL of the subsections.
        const int top = scalar("SELECT ID_LIST_ROD_DEYAT FROM LIST_SPR_ROD_DEYAT").toInt();
        // The new section is still the current node, so the subsection goes under it: its RAZDEL
        // equals the section's id.
        tree->dxBarButtonPodrazdel->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_ROD_DEYAT WHERE RAZDEL = " + QString::number(top)).toInt(), 1);
        QCOMPARE(tree->cxDBTreeList1->childKeysOf(top).size(), 1);
        // Insert on the child adds a section beside it
        QTest::keyClick(tree->cxDBTreeList1->treeView(), Qt::Key_Insert);
        // The key acted on the child, so the new row takes the child's RAZDEL and there are now
        // two under the same section.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_ROD_DEYAT WHERE RAZDEL = " + QString::number(top)).toInt(), 2);
        // a row whose RAZDEL is 0 gets its section at the top
        exec("INSERT INTO LIST_SPR_ROD_DEYAT (ROD_DEYAT_NAME, RAZDEL) VALUES ('Старый', 0)");
        // The row came in by plain SQL, so the tree has to be read again before it can be located.
        tree->RefreshClick();
        QVERIFY(tree->ADOQuery_SELECT->locate("ROD_DEYAT_NAME", "Старый"));
        tree->AddSection();
        // The new section must not copy the 0 of its neighbour: it gets -1, which makes two such
        // rows with the first section.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_ROD_DEYAT WHERE RAZDEL = -1").toInt(), 2);

        // a rename waits for "Сохранить"; Enter then does not pick
        QVERIFY(tree->cxDBTreeList1->focusKey(top));
        QStandardItemModel* model = qobject_cast<QStandardItemModel*>(tree->cxDBTreeList1->treeView()->model());
        // Changing the item's text in the model imitates a rename in place. The save button coming
        // on shows that the change is noticed, and it waits there until SaveClick().
        model->itemFromIndex(tree->cxDBTreeList1->treeView()->currentIndex())->setText("Торговля");
        QVERIFY(tree->BarButton_save->isEnabled());
        QTest::keyClick(tree->cxDBTreeList1->treeView(), Qt::Key_Return);
        QVERIFY(tree->isVisible());
        QVERIFY(target.text().isEmpty());
        QVERIFY(tree->SaveClick());
        QCOMPARE(scalar("SELECT ROD_DEYAT_NAME FROM LIST_SPR_ROD_DEYAT WHERE ID_LIST_ROD_DEYAT = " + QString::number(top))
                     .toString(), QStringLiteral("Торговля"));
        // The text is found inside a name: "орго" stands only in "Торговля", so one node is left.
        tree->ButtonEdit_find->setText("орго");
        QCOMPARE(tree->VisibleNodeCount(), 1);
        tree->ButtonEdit_find->clear();
        // All the nodes again: the first section, its two subsections, "Старый" and the section
        // added beside it make 5.
        QCOMPARE(tree->VisibleNodeCount(), 5);
        QVERIFY(tree->cxDBTreeList1->focusKey(top));
        // The same key that did nothing while the rename waited now picks, closes the window and
        // writes the saved name.
        QTest::keyClick(tree->cxDBTreeList1->treeView(), Qt::Key_Return);
        QVERIFY(!tree->isVisible());
        QCOMPARE(target.text(), QStringLiteral("Торговля"));
        QVERIFY(script.said.empty());
    }

    void activityTreeGateAndChoiceOff()
    {
        // Set before the window is built, as in gate(), so the buttons open in their closed state.
        DataModule1->GeneralRights.UseSpr = false;
        exec("DELETE FROM LIST_SPR_ROD_DEYAT; INSERT INTO LIST_SPR_ROD_DEYAT (ROD_DEYAT_NAME, RAZDEL) VALUES ('А', -1)");
        QLineEdit target;
        TModalWindow w(QStringLiteral("Tfrm_ListSprRodDeayt"), true);
        w.SetObject("TargetEdit", &target);
        w.SetCommandEnabled("ToolButton1", false);
        auto* tree = qobject_cast<Tfrm_ListSprRodDeayt*>(w.Window());
        tree->show();
        QVERIFY(!tree->dxBarButton1->isEnabled());
        QVERIFY(!tree->dxBarButton3->isEnabled());
        // Called directly, past the disabled button, so the method itself has to refuse. The table
        // keeps its one row.
        tree->AddSection();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_ROD_DEYAT").toInt(), 1);
        // "Выбрать" was switched off above, so both the click handler and Enter must leave the
        // window open and the target empty.
        tree->ChooseClick();
        QTest::keyClick(tree->cxDBTreeList1->treeView(), Qt::Key_Return);
        QVERIFY(tree->isVisible());
        QVERIFY(target.text().isEmpty());
    }

    // Every kind of window as the user sees it.
    void grabs()
    {
        // The ids are written out because RAZDEL refers to them: 2 and 3 hang under 1, while 1 and
        // 4 stand at the top.
        exec("DELETE FROM LIST_SPR_ROD_DEYAT; INSERT INTO LIST_SPR_ROD_DEYAT (ID_LIST_ROD_DEYAT, ROD_DEYAT_NAME, RAZDEL) "
             "VALUES (1, 'Торговля', -1), (2, 'Оптовая', 1), (3, 'Розничная', 1), (4, 'Услуги', -1)");
        for (const char* cls : {"Tfrm_ListSprRodDeayt", "Tfrm_SelectCity", "Tfrm_SelectTipCompany",
                                "Tfrm_SelectSprStatusCompany", "Tfrm_SelectCountry", "Tfrm_SelectTimeZone",
                                "Tfrm_SelectListTipTel", "Tfrm_ListBank", "Tfrm_BuildAddress", "Tfrm_AddAdress"}) {
            // Each window ends with its pass of the loop. Only Window() is used, with no cast to a
            // list class, so the tree and the address windows can go through the same steps.
            TModalWindow w(QString::fromLatin1(cls), true);
            if (QString::fromLatin1(cls) == "Tfrm_SelectCity")
                w.Set("PickMode", 1);
            w.Window()->show();
            // The picture is taken only once the window is exposed; before that it may not have
            // been painted.
            QVERIFY(QTest::qWaitForWindowExposed(w.Window()));
            testenv::grabTo(w.Window(), QString::fromLatin1(cls) + ".png");
        }
        // an empty list shows its text
        exec("DELETE FROM LIST_TIP_TELEPHONES");
        TModalWindow w(QStringLiteral("Tfrm_SelectListTipTel"), true);
        w.Window()->show();
        testenv::grabTo(w.Window(), "Tfrm_SelectListTipTel_empty.png");
        // The label is looked up by its object name, so renaming it in the window breaks this
        // check.
        QVERIFY(w.Window()->findChild<QLabel*>("LabelEmptyList")->isVisible());
    }

    // The colour column: the drop-down's colour stored as "#RRGGBB" text; the one
    // routine reads both text and integer colours (red in the low byte).
    void statusColour()
    {
        auto w = shown(QStringLiteral("Tfrm_SelectSprStatusCompany"));
        TReferenceListWindow* list = listOf(*w);
        QVERIFY(list->ADOQuery_SELECT->locate("ID_LIST_STATUS_COMPANY", 6));
        grid::TableView* v = list->cxGrid1DBTableView1;
        QAbstractItemModel* m = v->viewModel();
        // The dataset's record number is turned into a view row first, since the model counts rows
        // as the view shows them.
        const QModelIndex cell = m->index(v->rowOfRecord(list->ADOQuery_SELECT->recNo()),
                                          v->columnByFieldName("color_status")->index());
        // The editor hands over a QColor, and the column must receive text: 0x12, 0x34 and 0x56
        // become "#123456". Three different parts would reveal red and blue being swapped.
        QVERIFY(m->setData(cell, QColor(0x12, 0x34, 0x56), Qt::EditRole));
        QCOMPARE(scalar("SELECT COLOR_STATUS FROM LIST_STATUS_COMPANY WHERE ID_LIST_STATUS_COMPANY = 6").toString(),
                 QStringLiteral("#123456"));
        QCOMPARE(grid::colorOfValue(QStringLiteral("#123456")), QColor(0x12, 0x34, 0x56));
        // With false the colour becomes an integer, not text; reading it back must give the same
        // colour. In the next line pure red gives 0x0000FF, so red is the lowest byte.
        QCOMPARE(grid::colorOfValue(grid::colorToValue(QColor(0x12, 0x34, 0x56), false)), QColor(0x12, 0x34, 0x56));
        QCOMPARE(grid::colorToValue(QColor(255, 0, 0), false).toInt(), 0x0000FF);
        // A colour name and a text of five digits are not guessed at: both give an invalid QColor.
        QVERIFY(!grid::colorOfValue(QStringLiteral("clRed")).isValid());
        QVERIFY(!grid::colorOfValue(QStringLiteral("#12345")).isValid());
        QCOMPARE(Tfrm_SelectCountryFocusColour(), QColor(0xDA, 0xF0, 0xFA));
    }

    // Zone labels; the city keeps the offset, so renaming a zone changes only its label.
    void timeZones()
    {
        QCOMPARE(TimeZoneLabel(-5, "Нью-Йорк"), QStringLiteral("(UTC-05:00) Нью-Йорк"));
        QCOMPARE(TimeZoneLabel(10, "Владивосток"), QStringLiteral("(UTC+10:00) Владивосток"));
        QCOMPARE(TimeZoneLabel(-11, "Паго-Паго"), QStringLiteral("(UTC-11:00) Паго-Паго"));
        // Zero takes the plus sign, and the hours always fill two digits.
        QCOMPARE(TimeZoneLabel(0, "Лондон"), QStringLiteral("(UTC+00:00) Лондон"));
        // The name is matched without regard to case or to spaces around it, so this finds
        // "Алматы" and its offset 5.
        QCOMPARE(CityTimeZoneOffset(QStringLiteral("  алматы ")), std::optional<int>(5));
        // An unset offset gives an empty optional, not 0, because 0 is itself a valid offset. A
        // null name gives the same.
        QCOMPARE(CityTimeZoneOffset(QStringLiteral("Астана")), std::optional<int>());
        QCOMPARE(CityTimeZoneOffset(QString()), std::optional<int>());

        exec("UPDATE LIST_TIMEZONE SET NAME = 'Москва (MSK)' WHERE \"OFFSET\" = 3");
        TModalWindow w(QStringLiteral("Tfrm_SelectCity"), true);
        auto* city = qobject_cast<Tfrm_SelectCity*>(w.Window());
        city->show();
        grid::TableView* v = city->cxGrid1DBTableView1;
        // The city row holds only the number 3; the label is put together from it and the zone's
        // present name, so the rename shows here without a change to S_CITY.
        QCOMPARE(v->displayText(0, v->columnByFieldName("TIMEZONE_OFFSET")), QStringLiteral("(UTC+03:00) Москва (MSK)"));
        QCOMPARE(scalar("SELECT TIMEZONE_OFFSET FROM S_CITY WHERE NAME = 'Москва'").toInt(), 3);
    }

    void timeZoneWindow()
    {
        {
            // an offset that is no whole number is refused with a message, nothing written
            TModalWindow w(QStringLiteral("Tfrm_SelectTimeZone"), true);
            auto* zones = qobject_cast<Tfrm_SelectTimeZone*>(w.Window());
            zones->show();
            zones->AddClick();
            QCOMPARE(zones->ADOQuery_SELECT->fieldByName("NAME").asString(), QStringLiteral("..."));
            zones->ADOQuery_SELECT->edit();
            // Setting the text raises no error; SaveClick() is what refuses it, since the offset
            // must be a whole number.
            zones->ADOQuery_SELECT->fieldByName("OFFSET").setValue(QStringLiteral("3,5"));
            QVERIFY(!zones->SaveClick());
            QVERIFY(script.texts().last().startsWith("Ошибка  сохранения: Смещение от UTC"));
            // Drops the refused edit, so that no change is pending when the window is destroyed at
            // the end of the block.
            zones->ADOQuery_SELECT->cancel();
        }
        {
            TModalWindow w(QStringLiteral("Tfrm_SelectTimeZone"), true);
            w.Set("PickMode", 1);
            auto* zones = qobject_cast<Tfrm_SelectTimeZone*>(w.Window());
            zones->show();
            QVERIFY(zones->ADOQuery_SELECT->locate("OFFSET", -5));
            zones->ChooseClick();
            // Result 1 goes with a real choice; the block below gets 2 when there was no row to
            // choose.
            QCOMPARE(zones->result(), 1);
            QCOMPARE(w.Get("SelectedOffset").toInt(), -5);
            QVERIFY(w.Get("SelectedTimeZoneId").toInt() > 0);
        }
        {
            exec("DELETE FROM LIST_TIMEZONE");
            TModalWindow w(QStringLiteral("Tfrm_SelectTimeZone"), true);
            w.Set("PickMode", 1);
            auto* zones = qobject_cast<Tfrm_SelectTimeZone*>(w.Window());
            zones->show();
            QTableView* table = zones->cxGrid1DBTableView1->tableWidget();
            // The table has no rows, so the point lies on the empty area of the viewport and there
            // is no cell to aim at.
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            QVERIFY(!zones->isVisible());
            QCOMPARE(zones->result(), 2);
            // An offset of 0 could also be a real zone, so the caller has to tell "nothing chosen"
            // by the result 2 or the zero id, not by the offset.
            QCOMPARE(w.Get("SelectedOffset").toInt(), 0);
            QCOMPARE(w.Get("SelectedTimeZoneId").toInt(), 0);
        }
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the windows need. The .moc include after
// it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestReferenceLists)
#include "tst_referencelists.moc"
