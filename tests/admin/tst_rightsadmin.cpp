// The administration of user groups over a real PostgreSQL, offscreen, logged in as the
// program's login: the rights editor per module, its questions and notice, the value
// chooser per list, the group list and the new-group dialog, what the database refuses
// to a user who does not administer groups, the hidden modules, and grabs of the windows.
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "MainWindowLink.h"
#include "RightsAdministration.h"
#include "TestEnv.h"
#include "Tfrm_AddGroupUsers.h"
#include "Tfrm_AdminUser.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_HideModules.h"
#include "Tfrm_SelectGroupUser.h"
#include "Tfrm_SelectValueAdminUser.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddGroupUsers.h"
#include "ui_Tfrm_AdminUser.h"
#include "ui_Tfrm_HideModules.h"
#include "ui_Tfrm_SelectGroupUser.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {
// users: 50 administers groups (group 1), 51 is a member of group 2, 52 of group 3
// (no rights rows at all)
constexpr int Admin = 50, Member = 51;
// Compared word for word with what the message script recorded, so the two spaces before [Группы]
// count. The tests expect it when an editor that has saved something closes.
const QString Notice = QStringLiteral(
    "ВНИМАНИЕ изменения прав доступа  [Группы] вступят в силу после переподключения пользователя к базе данных.");
} // namespace

// The test slots share one database, filled once in initTestCase, and run in the order they are
// declared. Several of them change rows the others read, so they put the flags, names or login
// back before they end. addGroup, for one, counts exactly three groups and relies on nothing
// before it having left another.
class TestRightsAdmin : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    // Stands in for the main window through MainWindowLink. Its layouts counter tells
    // hiddenModules whether the menu was laid out again.
    testcore::MenuRecorder m_main;

    // Reads one right straight from the table, past the editor, so a test sees what was stored and
    // not what a box shows. The column goes into the SQL as an identifier and has to be a literal
    // of the test. The flags are text, hence comparisons with "True" and "False".
    QString flag(int group, int module, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = %2 AND ID_MODULE = %3")
                          .arg(QLatin1String(column)).arg(group).arg(module)).toString();
    }
    // The general row has no module, so the group alone finds it.
    QString other(int group, const char* column)
    {
        // The cast is needed because the row mixes types: USE_SPR holds the text 'True' or
        // 'False', KPI_VIEW is a boolean. Cast to text, a boolean reads "true" or "false" in lower
        // case, so the expected strings differ in case from column to column.
        return scalar(QStringLiteral("SELECT %1::text FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = %2")
                          .arg(QLatin1String(column)).arg(group)).toString();
    }
    // the rights editor of a group, shown
    std::unique_ptr<TModalWindow> editorOf(int group)
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_AdminUser"), true);
        // The group is set before show(), so whatever the window reads on being shown already
        // knows its group.
        w->Set("GroupId", group);
        w->Window()->show();
        return w;
    }
    // Gives null for a window of another class. The callers use the result unchecked and keep the
    // TModalWindow alive while they use it.
    static Tfrm_AdminUser* editor(const TModalWindow& w) { return qobject_cast<Tfrm_AdminUser*>(w.Window()); }
    // Moves the cursor of the module query instead of clicking in the window; the editor follows
    // the cursor, and this move is what brings up the save question in switchWithEdits. The result
    // of locate is dropped, so a module that is not offered goes unnoticed unless the test checks
    // CurrentModuleId afterwards.
    static void chooseModule(Tfrm_AdminUser* e, int module) { e->ADOQuery_MODULES->locate(QStringLiteral("ID_MODULE"), module); }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(admin::InstallRightsAdministration);
        // Rows inserted with explicit ids do not advance the sequence. setval at 10 makes the next
        // generated id 11, clear of 1 to 3. The names passed to pg_get_serial_sequence are lower
        // case because unquoted identifiers are stored that way and the column name is matched
        // literally.
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы'), (2, 'Менеджеры'), "
             "(3, 'Без прав');"
             "SELECT setval(pg_get_serial_sequence('dbo.groups', 'id_group'), 10)");
        // the upgrade step's rows, as every group has them
        exec("SELECT dbo.ADD_MISSING_GROUP_RIGHTS(g) FROM unnest(ARRAY[1, 2]) g");
        // USE_ADMIN_USERS_LIST is what lets user 50 administer groups. The odd text in
        // USE_FORM_CONFIG is a marker: saveAndRefusal looks for it after a save to prove that the
        // column was left alone.
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_USERS_LIST = 'True', USE_FORM_CONFIG = 'Хранится' "
             "WHERE ID_GROUP = 1");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, HIDDEN_MODULES) VALUES "
             "(50, 'Администратор', 1, 0), (51, 'Менеджер', 2, 0), (52, 'Новичок', 3, 0)");
        // The ids are used by number later: 7, 5, 1 and 3 in chooser_data, 8 in refusedToMember.
        // ON CONFLICT lets the report row be there already, in which case it keeps the name it
        // has.
        exec("INSERT INTO GROUPS_COMPANY (ID_GROUP_COMPANY, DISCRIPT_GROUP_COMPANY) VALUES (7, 'Продажи'), (8, 'Склад');"
             "INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (5, 'Клиент');"
             "INSERT INTO LIST_REPORTS_CONFIG (ID_LIST_REPORT_CONFIG, REPORT_NAME) VALUES (1, 'Задачи') "
             "ON CONFLICT DO NOTHING;"
             "INSERT INTO LIST_OLAP_REPORTS (ID_REPORT, NAME_REPORT) VALUES (3, 'Продажи по месяцам')");
        // The application's connection takes on user 50 after the fixtures are in. Tests that need
        // another user switch this connection and must switch it back, since the rest expect user
        // 50.
        testdb::logInAs(DataModule1->ADOConnection1, Admin);
        m_login = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = m_login;
        // Has to name the same user as the login above. Later calls of logInAs are given only the
        // connection, so this id stays 50 even while the connection serves user 51.
        m_login->CurrentUserId = Admin;
        MainWindowLink = &m_main;
    }
    void cleanupTestCase()
    {
        // Both globals are cleared before what they point to goes away: m_login is deleted below
        // and m_main ends with the test object.
        MainWindowLink = nullptr;
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    // Per module: the merge box, the added-rows and executor rows with their labels, the
    // administration section.
    void moduleSections_data()
    {
        // The column types must match the QFETCH types in moduleSections exactly, or the fetch
        // fails at run time.
        QTest::addColumn<int>("module");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("creator");
        QTest::addColumn<QString>("creatorLabel");
        QTest::addColumn<bool>("executer");
        QTest::addColumn<QString>("executerLabel");
        QTest::addColumn<bool>("administration");
        const QString c = QStringLiteral("Добавляемые позиции в список ");
        const QString x = QStringLiteral("Является ответственным, исполнителем");
        // Module 1 is the one row with the merge box. Its added-rows and executor boxes are
        // disabled, and both labels keep the bare text with no list name appended.
        QTest::newRow("1") << 1 << true << false << c << false << x << true;
        // The + binds tighter than <<, so each label is put together before it is streamed into
        // the row.
        QTest::newRow("2") << 2 << false << true << c + "[Список задач]" << true << x + " за [Список задач]" << true;
        QTest::newRow("3") << 3 << false << true << c + "[Список проектов]" << true << x + " за [Список проектов]"
                           << true;
        // Module 13 breaks the pattern of the others: the added-rows boxes are enabled under a
        // label of their own, the executor boxes are disabled, and the administration section is
        // off.
        QTest::newRow("13") << 13 << false << true << "Только свои перенесенные письма" << false << x << false;
        QTest::newRow("20") << 20 << false << true << c + "[Сделки]" << true << x + " за [Сделки]" << true;
    }
    void moduleSections()
    {
        QFETCH(int, module);
        QFETCH(bool, merge);
        QFETCH(bool, creator);
        QFETCH(QString, creatorLabel);
        QFETCH(bool, executer);
        QFETCH(QString, executerLabel);
        QFETCH(bool, administration);
        // Group 2 has all its rights rows, so a disabled box here comes from the module and not
        // from a missing row, which is the case missingRows covers.
        auto w = editorOf(2);
        Tfrm_AdminUser* e = editor(*w);
        QCOMPARE(e->windowTitle(), QStringLiteral("Настройка прав доступа группы пользователей [Менеджеры]"));
        // the modules offered, in the server's order; stock (6) is not among them
        QStringList names;
        e->ADOQuery_MODULES->forEachRow([&](int row) {
            names << e->ADOQuery_MODULES->value(row, e->ADOQuery_MODULES->fieldIndex("ID_MODULE")).toString();
        });
        QCOMPARE(names, (QStringList{"1", "2", "3", "4", "5", "13", "20"}));
        chooseModule(e, module);
        // Proves that the editor followed the cursor; without it the checks below could be passing
        // on the module shown first.
        QCOMPARE(e->CurrentModuleId(), module);
        QVERIFY(e->ui->GroupBoxModule->title().startsWith(QStringLiteral("Права доступа к модулю [")));
        // isVisibleTo asks whether the box would show if the editor did, so the answer does not
        // depend on the state of the top-level window.
        QCOMPARE(e->ModuleBoxes["BLOCK_MERGE_BUTTON"]->isVisibleTo(e), merge);
        QCOMPARE(e->ModuleBoxes["CREATOR_READ"]->isEnabled(), creator);
        QCOMPARE(e->ModuleBoxes["CREATOR_EDIT"]->isEnabled(), creator);
        QCOMPARE(e->ui->cxLabelCreator->text(), creatorLabel);
        QCOMPARE(e->ModuleBoxes["EXECUTER_READ"]->isEnabled(), executer);
        QCOMPARE(e->ui->cxLabelExecuter->text(), executerLabel);
        // These four share one expected value because they form one section, switched as a whole
        // by module.
        for (const char* column : {"USE_CREATE_FIELDS", "EXPORT_DATA_OTHER_FORMAT", "SEND_TRASH", "USE_TRASH"})
            QCOMPARE(e->ModuleBoxes[column]->isEnabled(), administration);
        // These stay enabled for the module of every data row, so a rule that disables too much is
        // caught here.
        for (const char* column : {"ALL_READ", "ALL_EDIT", "BLOCK_ADD_BUTTON", "GROUPS_READ", "TIP_COMPANY_EDIT"})
            QVERIFY(e->ModuleBoxes[column]->isEnabled());
        // Moving between modules is not an edit: the save button stays off, and the close below
        // must bring up no question.
        QVERIFY(!e->ui->cxButton1->isEnabled());
        w->Window()->close();
        QVERIFY(script.said.empty());
    }

    // A switch with edits asks once: yes writes both rows, no drops both; the notice
    // follows a save, also when the last edits were answered with no.
    void switchWithEdits_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void switchWithEdits()
    {
        QFETCH(bool, answer);
        // Both data rows start from the same state, whatever the run before stored: one click then
        // turns each box from False to True. ALL_READ is cleared for all modules of the group,
        // which gives the later check on module 2 its meaning.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False' WHERE ID_GROUP = 2;"
             "UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_SPR = 'False', KPI_VIEW = false WHERE ID_GROUP = 2");
        auto w = editorOf(2);
        Tfrm_AdminUser* e = editor(*w);
        // The editor opens on module 1, so this click edits that module's row, while the next two
        // edit the general row of the group.
        e->ModuleBoxes["ALL_READ"]->click();
        e->OtherBoxes["USE_SPR"]->click();
        e->OtherBoxes["KPI_VIEW"]->click();
        QVERIFY(e->ui->cxButton1->isEnabled());
        // The answer must be queued before the move, because the question comes up and is answered
        // inside chooseModule.
        script.answers = {answer};
        chooseModule(e, 2);
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Сохранить сделанные изменения?"});
        const QString expected = answer ? "True" : "False";
        // With yes the three values read "True", "True" and "true"; with no they stay at the
        // values set above.
        QCOMPARE(flag(2, 1, "ALL_READ"), expected);
        QCOMPARE(other(2, "USE_SPR"), expected);
        QCOMPARE(other(2, "KPI_VIEW"), answer ? "true" : "false");
        // The edit belongs to module 1. Had the editor saved after moving its cursor, the tick
        // would have landed in the row of module 2.
        QCOMPARE(flag(2, 2, "ALL_READ"), QStringLiteral("False"));
        QVERIFY(!e->ui->cxButton1->isEnabled());
        // The general row is shown for every module, so its box must keep the saved tick after yes
        // and fall back to the stored value after no.
        QCOMPARE(e->OtherBoxes["USE_SPR"]->isChecked(), answer);
        // Set by a successful save, not by an edit; the notice on closing depends on it.
        QCOMPARE(e->RightsChanged, answer);
        // a further edit answered no on closing: the notice still follows the earlier save
        e->ModuleBoxes["SEND_TRASH"]->click();
        // Forgets the question of the switch, so that the lists compared below hold just what
        // closing brings up.
        script.said.clear();
        script.answers = {false};
        w->Window()->close();
        // Closing asks with a wording of its own, different from the one used when switching
        // modules.
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Сохранить изменения ?"});
        // After an earlier yes the one info message is the notice. After no, nothing was ever
        // written and the list is empty, although there was an edit.
        QCOMPARE(script.texts(TMessageScript::Info), answer ? QStringList{Notice} : QStringList{});
        QCOMPARE(flag(2, 2, "SEND_TRASH"), QStringLiteral("False"));
    }

    // "Сохранить" writes both rows; USE_FORM_CONFIG, which the editor does not offer, keeps
    // its value; a refused write shows its text and keeps the edit.
    void saveAndRefusal()
    {
        // Group 1 is the group of the logged-in user 50, so taking the right from it further down
        // hits the very user who is editing.
        auto w = editorOf(1);
        Tfrm_AdminUser* e = editor(*w);
        e->ModuleBoxes["USE_TRASH"]->click();
        e->OtherBoxes["REPORT_SAVE"]->click();
        e->ui->cxButton1->click();
        // The save button asks nothing, so no answer is queued, and both rows are written by the
        // one click.
        QCOMPARE(flag(1, 1, "USE_TRASH"), QStringLiteral("True"));
        QCOMPARE(other(1, "REPORT_SAVE"), QStringLiteral("True"));
        QCOMPARE(other(1, "USE_FORM_CONFIG"), QStringLiteral("Хранится"));
        QVERIFY(!e->ui->cxButton1->isEnabled());
        // the administrator's right is taken away meanwhile: the database refuses the write
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_USERS_LIST = 'False' WHERE ID_GROUP = 1");
        // The stored value is True by now, so this click unticks the box.
        e->ModuleBoxes["USE_TRASH"]->click();
        e->ui->cxButton1->click();
        const QStringList info = script.texts(TMessageScript::Info);
        // One message in all: the first save was silent, since the notice waits for the window to
        // close. Only the start of the text is compared.
        QCOMPARE(info.size(), 1);
        QVERIFY2(info[0].startsWith(QStringLiteral("Ошибка  сохранения: Недостаточно прав")), qPrintable(info[0]));
        // The three checks together show the edit is kept but not stored: the button still offers
        // to save, the box is still unticked, and the table still says True.
        QVERIFY(e->ui->cxButton1->isEnabled());
        QVERIFY(!e->ModuleBoxes["USE_TRASH"]->isChecked());
        QCOMPARE(flag(1, 1, "USE_TRASH"), QStringLiteral("True"));
        // This has to succeed while user 50 lacks the right, so exec must not be held to the
        // rights of the application's login.
        exec("UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_USERS_LIST = 'True' WHERE ID_GROUP = 1");
        // The refused edit is still pending, so closing asks; no lets the window go without
        // another try at writing.
        script.answers = {false};
        w->Window()->close();
        // The first save reached the table, so both flags are put back by hand.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET USE_TRASH = 'False' WHERE ID_GROUP = 1;"
             "UPDATE SETTINGS_ADMIN_USER_OTHER SET REPORT_SAVE = 'False' WHERE ID_GROUP = 1");
    }

    // A group without its rights rows: its boxes are disabled with a message, nothing saves.
    void missingRows()
    {
        // Group 3 was left out when initTestCase added the rights rows, so it has neither a module
        // row nor a general one.
        auto w = editorOf(3);
        Tfrm_AdminUser* e = editor(*w);
        QVERIFY(!e->HasModuleRow() && !e->HasOtherRow());
        QVERIFY(!e->ModuleBoxes["ALL_READ"]->isEnabled());
        QVERIFY(!e->OtherBoxes["USE_SPR"]->isEnabled());
        QVERIFY(e->ui->LabelModuleRowMissing->isVisibleTo(e));
        QVERIFY(e->ui->LabelOtherRowMissing->isVisibleTo(e));
        QVERIFY(!e->ui->cxButton1->isEnabled());
        testenv::grabTo(e, "Tfrm_AdminUser_missing_rows.png");
        // With all boxes checked above disabled there is nothing to save, and the window closes
        // without a question or the notice.
        w->Window()->close();
        QVERIFY(script.said.empty());
    }

    // The chooser per list: a value moves to the chosen list and back, each move written
    // at once; a value allowed to one group stays offered to another; an empty list's
    // button does nothing.
    void chooser_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        // The enum value travels as an int, which QFETCH can read without registering the type,
        // and is cast back when the window is opened.
        QTest::newRow("departments") << int(Tfrm_SelectValueAdminUser::TAllowedList::Departments)
                                     << "GROUPS_COMPANY_ADMIN_USER" << "id_group_company" << 7 << "Продажи";
        QTest::newRow("kinds") << int(Tfrm_SelectValueAdminUser::TAllowedList::CompanyKinds) << "VID_COMPANY_ADMIN_USER"
                               << "ID_VID_COMPANY" << 5 << "Клиент";
        QTest::newRow("reports") << int(Tfrm_SelectValueAdminUser::TAllowedList::Reports)
                                 << "LIST_REPORTS_CONFIG_ADMIN_USER" << "ID_LIST_REPORT_CONFIG" << 1 << "Задачи";
        // The column is called ID_LIST_REPORT_CONFIG here too, but it holds ID_REPORT of
        // LIST_OLAP_REPORTS, so 3 is the OLAP report from the fixtures.
        QTest::newRow("olap") << int(Tfrm_SelectValueAdminUser::TAllowedList::OlapReports)
                              << "LIST_OLAP_CONFIG_ADMIN_USER" << "ID_LIST_REPORT_CONFIG" << 3 << "Продажи по месяцам";
    }
    void chooser()
    {
        QFETCH(int, list);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, id);
        QFETCH(QString, name);
        // Clears the table for all groups, since the test later expects an empty chosen list and a
        // count of 0 over the whole table.
        exec(QStringLiteral("DELETE FROM %1").arg(table));
        // The list and the group are set before show(), so the two queries are filled for them.
        // The caller holds the returned wrapper for as long as it uses the window.
        auto open = [&](int group) {
            auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectValueAdminUser"), true);
            auto* c = qobject_cast<Tfrm_SelectValueAdminUser*>(w->Window());
            c->UseList(Tfrm_SelectValueAdminUser::TAllowedList(list));
            c->GroupId = group;
            c->show();
            return w;
        };
        auto w = open(2);
        auto* c = qobject_cast<Tfrm_SelectValueAdminUser*>(w->Window());
        QVERIFY(c->ADOQuery2->isEmpty());
        c->cxButtonRemoveClick();   // nothing chosen: nothing happens
        // Besides checking that the value is offered, locate puts the cursor on it, and the button
        // moves the row under the cursor.
        QVERIFY(c->ADOQuery1->locate(QStringLiteral("ID"), id));
        c->cxButtonAddClick();
        // The value's name is stored next to its id, in a column that differs by table:
        // DISCRIPTION for kinds, DISCRIPT_GROUP_COMPANY for departments, REPORT_NAME for both
        // report lists. For departments the condition reads ID_GROUP = 2 AND id_group_company = 7
        // AND DISCRIPT_GROUP_COMPANY = 'Продажи'.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE ID_GROUP = 2 AND %2 = %3 AND %4 = '%5'")
                            .arg(table, key).arg(id).arg(table == "VID_COMPANY_ADMIN_USER" ? "DISCRIPTION"
                                                         : table == "GROUPS_COMPANY_ADMIN_USER" ? "DISCRIPT_GROUP_COMPANY"
                                                                                               : "REPORT_NAME", name))
                     .toInt(), 1);
        QVERIFY(c->ADOQuery2->locate(QStringLiteral("ID"), id));
        QVERIFY(!c->ADOQuery1->locate(QStringLiteral("ID"), id));
        // One data row makes the picture; otherwise each list would overwrite the same file.
        if (list == 0)
            testenv::grabTo(c, "Tfrm_SelectValueAdminUser.png");
        {
            // The value now belongs to group 2. The offered list must leave out only what the
            // window's own group has, so group 1 still finds it.
            auto another = open(1);
            QVERIFY(qobject_cast<Tfrm_SelectValueAdminUser*>(another->Window())->ADOQuery1->locate("ID", id));
        }
        // Puts the cursor back on the value before the remove button acts on it.
        QVERIFY(c->ADOQuery2->locate(QStringLiteral("ID"), id));
        c->cxButtonRemoveClick();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
        QVERIFY(c->ADOQuery1->locate(QStringLiteral("ID"), id));
        QVERIFY(c->ADOQuery2->isEmpty());
        QVERIFY(script.said.empty());
    }

    // The new-group dialog creates the group with a rights row per module and its general
    // row, nothing granted; a name over 255 characters is refused whole with its text.
    void addGroup()
    {
        // Removes what an earlier run of this test may have left, so that the count of three below
        // holds.
        exec("DELETE FROM GROUPS WHERE DISCRIPT_GROUP1 LIKE 'Новая%'");
        // The list is opened before the dialog and stays open, because part of the test is that
        // creating a group refreshes it.
        TModalWindow list(QStringLiteral("Tfrm_SelectGroupUser"), true);
        auto* l = qobject_cast<Tfrm_SelectGroupUser*>(list.Window());
        l->show();
        const int before = l->ADOQuery1->recordCount();
        TModalWindow dialog(QStringLiteral("Tfrm_AddGroupUsers"), true);
        auto* d = qobject_cast<Tfrm_AddGroupUsers*>(dialog.Window());
        // 256 is the shortest length over the limit.
        d->ui->cxTextEdit1->setText(QString(256, QChar(u'я')));
        d->ui->cxButton1->click();
        // This dialog reports a failure as a plain message, whereas the editor and the list use an
        // info message for a refused save.
        const QStringList plain = script.texts(TMessageScript::Plain);
        QCOMPARE(plain.size(), 1);
        QVERIFY2(plain[0].startsWith(QStringLiteral("Ошибка добавления  Название группы длиннее 255")), qPrintable(plain[0]));
        // Just the three groups of the fixtures: the refused name was not cut to length and
        // stored.
        QCOMPARE(scalar("SELECT count(*) FROM GROUPS").toInt(), 3);
        // The same dialog is used again after the refusal, so a failed attempt must leave it open
        // for a second one.
        d->ui->cxTextEdit1->setText(QStringLiteral("Новая группа"));
        d->ui->cxMemo1->setPlainText(QStringLiteral("строка 1\nстрока 2"));
        testenv::grabTo(d, "Tfrm_AddGroupUsers.png");
        d->ui->cxButton1->click();
        // A missing group would read as 0, which the next check catches before the id goes into
        // further queries.
        const int group = scalar("SELECT ID_GROUP FROM GROUPS WHERE DISCRIPT_GROUP1 = 'Новая группа'").toInt();
        QVERIFY(group > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT DISCRIPT_GROUP2 FROM GROUPS WHERE ID_GROUP = %1").arg(group)).toString(),
                 QStringLiteral("строка 1\nстрока 2"));
        // The WHERE clause drops a module with either right granted, so the full string proves
        // both that the rows exist and that they grant neither. Module 6 has a row although the
        // editor does not offer it.
        QCOMPARE(scalar(QStringLiteral("SELECT string_agg(ID_MODULE::text, ',' ORDER BY ID_MODULE) FROM "
                                       "SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = %1 AND ALL_READ = 'False' "
                                       "AND USE_TRASH = 'False'").arg(group)).toString(),
                 QStringLiteral("1,2,3,4,5,6,13,20"));
        QCOMPARE(other(group, "USE_ADMIN_USERS_LIST"), QStringLiteral("False"));
        // A boolean column cast to text, hence lower case, unlike the text flag above.
        QCOMPARE(other(group, "KPI_EDIT"), QStringLiteral("false"));
        // the open list was read again and stands on the new group
        QCOMPARE(l->ADOQuery1->recordCount(), before + 1);
        QCOMPARE(l->CurrentGroupId(), group);
        l->close();
    }

    // The upgrade step adds the rows a group lacks and leaves the ones it has as they are.
    void missingRowsAdded()
    {
        // Module 2 already has a row with ALL_READ granted, and the function runs twice. The first
        // call must fill the gaps around that row, and the second must find nothing to do.
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (40, 'Старая');"
             "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ) VALUES (40, 2, 'True');"
             "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(40); SELECT dbo.ADD_MISSING_GROUP_RIGHTS(40)");
        // An overwritten row would read 2:False, and a row added twice would repeat its module, as
        // in 1:False,1:False.
        QCOMPARE(scalar("SELECT string_agg(ID_MODULE || ':' || ALL_READ, ',' ORDER BY ID_MODULE) "
                        "FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = 40").toString(),
                 QStringLiteral("1:False,2:True,3:False,4:False,5:False,6:False,13:False,20:False"));
        QCOMPARE(scalar("SELECT count(*) FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = 40").toInt(), 1);
        // The rights rows go before the group they refer to.
        exec("DELETE FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = 40; "
             "DELETE FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = 40; DELETE FROM GROUPS WHERE ID_GROUP = 40");
    }

    // Deleting: a group users belong to stays whole with the server's text; an unused one
    // goes with its rights rows and allowed values.
    void deleteGroup()
    {
        // The function returns the new group's id. Going straight to it keeps the dialog out of
        // this test.
        const int group = scalar("SELECT dbo.ADD_GROUPS_USERS('Удаляемая', '')").toInt();
        // One arg() fills both places of %1. The allowed kind is there to show that deletion takes
        // such values along; user 60 is what blocks the first attempt.
        exec(QStringLiteral("INSERT INTO VID_COMPANY_ADMIN_USER (ID_GROUP, ID_VID_COMPANY) VALUES (%1, 5);"
                            "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP) VALUES (60, 'Участник', %1)")
                 .arg(group));
        TModalWindow list(QStringLiteral("Tfrm_SelectGroupUser"), true);
        auto* l = qobject_cast<Tfrm_SelectGroupUser*>(list.Window());
        l->show();
        // Both the query and the grid's focus are set on the group before the button is clicked. A
        // QVERIFY that fails in here leaves just the lambda: the test is marked as failed, but the
        // code after the call still runs.
        auto remove = [&] {
            QVERIFY(l->ADOQuery1->locate(QStringLiteral("ID_GROUP"), group));
            l->cxGrid1DBTableView1->setFocusedRecord(l->ADOQuery1->recNo());
            script.answers = {true};
            l->ui->dxBarButtonDelete->click();
        };
        remove();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Вы действительно хотите удалить группу?"});
        const QStringList plain = script.texts(TMessageScript::Plain);
        QCOMPARE(plain.size(), 1);
        // The number at the end is the count of users in the group, here the one user 60.
        QVERIFY2(plain[0].startsWith(QStringLiteral("Группа не удалена имеются активные связи,удаление повлечет к "
                                                    "нарушению целостности данных,переведите всех пользователей из "
                                                    "данной группы и повторите попытку. в группе пользователей: 1")),
                 qPrintable(plain[0]));
        // Adds up the group and its dependent rows in four tables, so one number shows whether
        // anything was left behind or lost.
        auto rowsOf = [&] {
            return scalar(QStringLiteral("SELECT (SELECT count(*) FROM GROUPS WHERE ID_GROUP = %1) + "
                                         "(SELECT count(*) FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = %1) + "
                                         "(SELECT count(*) FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = %1) + "
                                         "(SELECT count(*) FROM VID_COMPANY_ADMIN_USER WHERE ID_GROUP = %1)")
                              .arg(group)).toInt();
        };
        // One group, eight module rows, one general row and one allowed kind make 11: the refused
        // deletion took nothing.
        QCOMPARE(rowsOf(), 1 + 8 + 1 + 1);
        // With its last user gone the group may be deleted, and the second attempt must say
        // nothing and leave 0 rows.
        exec("DELETE FROM MANAGERS WHERE ID_MANAGER = 60");
        script.said.clear();
        remove();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{});
        QCOMPARE(rowsOf(), 0);
        QVERIFY(!l->ADOQuery1->locate(QStringLiteral("ID_GROUP"), group));
        l->close();
    }

    // The list: a name edited in place is saved when the window closes; the search takes
    // its text literally; grabs of the list and the editor.
    void listEditAndSearch()
    {
        // Gives one group a description with both LIKE wildcards in it. The search checks further
        // down need such characters in the data.
        exec("UPDATE GROUPS SET DISCRIPT_GROUP2 = '100% _все_' WHERE ID_GROUP = 2");
        TModalWindow list(QStringLiteral("Tfrm_SelectGroupUser"), true);
        auto* l = qobject_cast<Tfrm_SelectGroupUser*>(list.Window());
        l->show();
        QVERIFY(!l->ui->dxBarButtonSave->isEnabled());
        QVERIFY(l->ADOQuery1->locate(QStringLiteral("ID_GROUP"), 2));
        l->ADOQuery1->edit();
        l->ADOQuery1->fieldByName(QStringLiteral("DISCRIPT_GROUP1")).setValue(QStringLiteral("Менеджеры_%"));
        // The button is enabled by the change itself, before anything is posted to the database.
        QVERIFY(l->ui->dxBarButtonSave->isEnabled());
        l->close();
        QCOMPARE(scalar("SELECT DISCRIPT_GROUP1 FROM GROUPS WHERE ID_GROUP = 2").toString(), QStringLiteral("Менеджеры_%"));
        l->show();
        // As a LIKE pattern "_%" would match any text that is not empty, and "%" any text at all.
        // Taken literally, both are found in group 2 alone: "_%" in its new name, "%" in the name
        // and the description.
        l->ui->ButtonEdit_find->setText(QStringLiteral("_%"));
        QCOMPARE(l->cxGrid1DBTableView1->rowCount(), 1);
        l->ui->ButtonEdit_find->setText(QStringLiteral("%"));
        QCOMPARE(l->cxGrid1DBTableView1->rowCount(), 1);
        // Lower case finds "Администраторы", so the search ignores case.
        l->ui->ButtonEdit_find->setText(QStringLiteral("адм"));
        QCOMPARE(l->cxGrid1DBTableView1->rowCount(), 1);
        l->ui->ButtonEdit_find->clear();
        QCOMPARE(l->cxGrid1DBTableView1->rowCount(), l->ADOQuery1->recordCount());
        testenv::grabTo(l, "Tfrm_SelectGroupUser.png");
        // "Уровень доступа" and a double click hand the focused group to the rights editor
        QVERIFY(l->ADOQuery1->locate(QStringLiteral("ID_GROUP"), 2));
        // The rights button works on the focused record of the grid, so the focus has to follow
        // the query's cursor.
        l->cxGrid1DBTableView1->setFocusedRecord(l->ADOQuery1->recNo());
        // Must come before the clicks: from here on openings of the editor are recorded, and the
        // records are read back below.
        testwin::watch(QStringLiteral("Tfrm_AdminUser"));
        l->ui->dxBarButtonRights->click();
        {
            grid::TableView* view = l->cxGrid1DBTableView1;
            // Goes from the query's record to the row of the view, since sorting or filtering may
            // place it elsewhere, and takes the centre of the name cell. visualRect is in viewport
            // coordinates, which is why the clicks go to the viewport.
            const QPoint at = view->tableWidget()->visualRect(view->viewModel()->index(
                view->rowOfRecord(l->ADOQuery1->recNo()),
                view->columnByName(QStringLiteral("cxGrid1DBTableView1DISCRIPT_GROUP1"))->index())).center();
            QTest::mouseClick(view->tableWidget()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->tableWidget()->viewport(), Qt::LeftButton, {}, at);
            // The clicks may have opened the in-place editor of the cell. Escape leaves it without
            // a change, so the edit made below starts clean.
            if (QWidget* editor = view->activeEditor())
                QTest::keyClick(editor, Qt::Key_Escape);
        }
        const QList<testwin::Record> opened = testwin::recordsOf(QStringLiteral("Tfrm_AdminUser"));
        // One opening from the button and one from the double click. Each must have been given
        // group 2, the focused one.
        QCOMPARE(opened.size(), 2);
        for (const testwin::Record& r : opened)
            QVERIFY(r.shown && r.globalNamedIt && r.fields.value("GroupId").toInt() == 2);
        testwin::reset();
        // a name over 255 characters typed in place: its message, nothing written, the edit kept
        l->ADOQuery1->edit();
        l->ADOQuery1->fieldByName(QStringLiteral("DISCRIPT_GROUP1")).setValue(QString(300, QChar(u'ж')));
        l->ui->dxBarButtonSave->click();
        const QStringList info = script.texts(TMessageScript::Info);
        // Nothing before this in the test gave an info message, so the refused save accounts for
        // the only one.
        QCOMPARE(info.size(), 1);
        QVERIFY2(info[0].startsWith(QStringLiteral("Ошибка  сохранения: Название группы длиннее 255")), qPrintable(info[0]));
        QVERIFY(l->ui->dxBarButtonSave->isEnabled());
        QCOMPARE(scalar("SELECT DISCRIPT_GROUP1 FROM GROUPS WHERE ID_GROUP = 2").toString(), QStringLiteral("Менеджеры_%"));
        script.said.clear();
        l->ui->dxBarButtonRefresh->click();   // drops the edit
        QVERIFY(!l->ui->dxBarButtonSave->isEnabled());
        l->close();
        // Gives group 2 its fixture name back, which moduleSections expects in the title of the
        // editor.
        exec("UPDATE GROUPS SET DISCRIPT_GROUP1 = 'Менеджеры' WHERE ID_GROUP = 2");
        auto w = editorOf(2);
        editor(*w)->resize(editor(*w)->size());
        // The editor is large, and has to fit a screen of 1366 by 768.
        QVERIFY(editor(*w)->width() <= 1366 && editor(*w)->height() <= 768);
        testenv::grabTo(w->Window(), "Tfrm_AdminUser.png");
        w->Window()->close();
        QVERIFY(script.said.empty());
    }

    // A user without USE_ADMIN_USERS_LIST: the windows refuse to open, whatever opens them,
    // and the database refuses every write of theirs, the procedure and a direct UPDATE.
    void refusedToMember()
    {
        // Only the user of the connection changes; CurrentUserId stays 50. The refusals below
        // therefore have to follow from the connection.
        testdb::logInAs(DataModule1->ADOConnection1, Member);
        for (const char* cls : {"Tfrm_SelectGroupUser", "Tfrm_AdminUser"}) {
            script.said.clear();
            TModalWindow w(QLatin1String(cls), true);
            w.Set("GroupId", 2);
            w.Window()->show();
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{admin::RefusedWindowText()});
            // The window is not expected to be gone when show() returns. QTRY_VERIFY keeps the
            // event loop running until it is hidden or the wait runs out.
            QTRY_VERIFY(!w.Window()->isVisible());
        }
        // Counted here and compared after the attempts, so the check does not depend on how many
        // groups earlier tests left.
        const int groups = scalar("SELECT count(*) FROM GROUPS").toInt();
        // Covers group creation through the function and direct writes to the groups, to both
        // rights tables and to the four tables of allowed values. The third statement matters
        // most: with it a member could grant himself the right to administer.
        const QStringList writes{
            "SELECT dbo.ADD_GROUPS_USERS('Своя', '')",
            "UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'True' WHERE ID_GROUP = 2",
            "UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_USERS_LIST = 'True' WHERE ID_GROUP = 2",
            "UPDATE GROUPS SET DISCRIPT_GROUP1 = 'x' WHERE ID_GROUP = 2",
            "DELETE FROM GROUPS WHERE ID_GROUP = 3",
            "INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (2, 8)",
            "INSERT INTO VID_COMPANY_ADMIN_USER (ID_GROUP, ID_VID_COMPANY) VALUES (2, 5)",
            "INSERT INTO LIST_REPORTS_CONFIG_ADMIN_USER (ID_GROUP, ID_LIST_REPORT_CONFIG) VALUES (2, 1)",
            "INSERT INTO LIST_OLAP_CONFIG_ADMIN_USER (ID_GROUP, ID_LIST_REPORT_CONFIG) VALUES (2, 3)"};
        for (const QString& sql : writes) {
            try {
                testdb::exec(DataModule1->ADOConnection1, sql);
                QFAIL(qPrintable(sql + " was written"));
            } catch (const ado::Error& e) {
                // The text is checked because an error alone proves little. Group 3 still has user
                // 52, so its deletion could also fail over that user, which would say nothing
                // about rights.
                QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("Недостаточно прав")), e.what());
            }
        }
        QCOMPARE(scalar("SELECT count(*) FROM GROUPS").toInt(), groups);
        // The refused statements must have left no trace either, not just raised an error.
        QCOMPARE(flag(2, 1, "ALL_EDIT"), QStringLiteral("False"));
        QCOMPARE(scalar("SELECT count(*) FROM GROUPS_COMPANY_ADMIN_USER WHERE ID_GROUP = 2").toInt(), 0);
        // the chooser shows the refusal's text and keeps its lists
        {
            script.said.clear();
            TModalWindow chooser(QStringLiteral("Tfrm_SelectValueAdminUser"), true);
            auto* c = qobject_cast<Tfrm_SelectValueAdminUser*>(chooser.Window());
            // No UseList call here: the chooser then works on the departments, as the id 8 and the
            // table checked below show.
            c->GroupId = 2;
            c->show();
            QVERIFY(c->ADOQuery1->locate(QStringLiteral("ID"), 8));
            c->cxButtonAddClick();
            const QStringList plain = script.texts(TMessageScript::Plain);
            QCOMPARE(plain.size(), 1);
            QVERIFY2(plain[0].startsWith(QStringLiteral("Недостаточно прав")), qPrintable(plain[0]));
            // The value is not moved to the chosen list ahead of the database's consent.
            QVERIFY(c->ADOQuery2->isEmpty());
            QCOMPARE(scalar("SELECT count(*) FROM GROUPS_COMPANY_ADMIN_USER WHERE ID_GROUP = 2").toInt(), 0);
        }
        // The tests that follow expect user 50 again.
        testdb::logInAs(DataModule1->ADOConnection1, Admin);
    }

    // An administrator revokes a report, the recycle bin and a read scope: the member's next
    // log-in has them no more; meanwhile an edit the member may no longer make is refused.
    void revokedAtNextLogIn()
    {
        // Module 1 is given all three rights, so that clicking the boxes later takes them away.
        // Counterparty 900 is entered under manager 50, not under the member, so his own records
        // do not cover it.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True', ALL_EDIT = 'True', USE_TRASH = 'True' "
             "WHERE ID_GROUP = 2 AND ID_MODULE = 1;"
             "INSERT INTO LIST_REPORTS_CONFIG_ADMIN_USER (ID_GROUP, ID_LIST_REPORT_CONFIG, REPORT_NAME) "
             "VALUES (2, 1, 'Задачи') ON CONFLICT DO NOTHING;"
             "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (900, 'Чужой', 50)");
        // A second data module with its own connection lets the member stay logged in while the
        // administrator works through DataModule1.
        auto member = testcore::connectedDataModule(db);
        testdb::logInAs(member->ADOConnection1, Member);
        // Reads the group's rights into the data module, where they stay until the next call. The
        // second call further down stands for a new log-in.
        member->LoadGroupRights(2);
        QVERIFY(member->ModuleRights[1].UseTrash);
        QVERIFY(member->CanUseReport(2, 1));
        // Kept as the filter that goes with ALL_READ. Later it is only compared for being
        // different, so its exact text is not fixed here.
        const QString allRows = member->BuildReadFilter(1, Member, 2);

        auto w = editorOf(2);
        Tfrm_AdminUser* e = editor(*w);
        // The three flags are True from the setup, so one click on each revokes it. They reach the
        // database with the save button.
        for (const char* column : {"ALL_READ", "ALL_EDIT", "USE_TRASH"})
            e->ModuleBoxes[column]->click();
        e->ui->cxButton1->click();
        {
            // The chooser writes the removal at once, so it does not wait for the editor, which is
            // still open with its save already done.
            TModalWindow chooser(QStringLiteral("Tfrm_SelectValueAdminUser"), true);
            auto* c = qobject_cast<Tfrm_SelectValueAdminUser*>(chooser.Window());
            c->UseList(Tfrm_SelectValueAdminUser::TAllowedList::Reports);
            c->GroupId = 2;
            c->show();
            QVERIFY(c->ADOQuery2->locate(QStringLiteral("ID"), 1));
            c->cxButtonRemoveClick();
        }
        w->Window()->close();
        // Exactly one info message: neither the save nor the removal in the chooser says anything
        // by itself.
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{Notice});

        // the member, still logged in, may no longer change the counterparty
        QVERIFY_THROWS_EXCEPTION(ado::Error, testdb::exec(member->ADOConnection1,
                                                          "UPDATE COMPANY SET COMPANY_NAME = 'Свой' WHERE ID_COMPANY = 900"));
        // The member's data module still holds the old rights at this point, so it is the database
        // that stopped the change.
        QCOMPARE(scalar("SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 900").toString(), QStringLiteral("Чужой"));
        // the next log-in
        member->LoadGroupRights(2);
        QVERIFY(!member->ModuleRights[1].UseTrash);
        QVERIFY(!member->CanUseReport(2, 1));
        QVERIFY(member->BuildReadFilter(1, Member, 2) != allRows);
    }

    // Hidden modules: nothing changed writes nothing; the OR of the ticked rows; the bits no
    // window offers are written 0; a refused update keeps the set as stored.
    void hiddenModules_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("tick");     // rows ticked over what is shown
        QTest::addColumn<int>("written");         // -1: nothing written
        // With nothing ticked the window is simply closed, and the stored value must stay as it
        // is.
        QTest::newRow("no change") << 0 << QList<int>{} << -1;
        QTest::newRow("deals") << 0 << QList<int>{2} << 512;
        // 671 is 1 + 2 + 4 + 8 + 16 + 128 + 512, one bit for each of the seven rows. The bits 32,
        // 64 and 256 have no row.
        QTest::newRow("every module") << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6} << 671;
        // Stored is 354, of which only bit 2 has a row, shown ticked. Ticking row 0 adds bit 1, so
        // 3 is written, and 32, 64 and 256 are lost.
        QTest::newRow("stored extra bits") << (32 | 64 | 256 | 2) << QList<int>{0} << 3;
        QTest::newRow("stored 512 shown") << 512 << QList<int>{} << -1;
    }
    void hiddenModules()
    {
        QFETCH(int, stored);
        QFETCH(QList<int>, tick);
        QFETCH(int, written);
        exec(QStringLiteral("UPDATE MANAGERS SET HIDDEN_MODULES = %1 WHERE ID_MANAGER = 50").arg(stored));
        // The mask lives both in the user's row and in the data module. Both are set, as at a
        // log-in, so the window starts from one consistent value.
        DataModule1->HiddenModulesMask = stored;
        // The recorder serves all data rows, so its count has to start from 0 each time.
        m_main.layouts = 0;
        TModalWindow w(QStringLiteral("Tfrm_HideModules"), true);
        auto* h = qobject_cast<Tfrm_HideModules*>(w.Window());
        h->show();
        QTableWidget* grid = h->ui->cxGrid1TableView1;
        QCOMPARE(grid->rowCount(), 7);
        QStringList shown;
        for (int row = 0; row < 7; ++row) {
            // Column 1 holds the name and column 2 the tick. The state is noted before the test
            // adds its own tick, so a "+" marks a module hidden by the stored mask.
            shown << grid->item(row, 1)->text() + (grid->item(row, 2)->checkState() == Qt::Checked ? "+" : "");
            if (tick.contains(row))
                grid->item(row, 2)->setCheckState(Qt::Checked);
        }
        if (stored == 512)
            QCOMPARE(shown, (QStringList{"Контрагенты", "Задачи", "Сделки+", "Заказы", "Документы", "Финансы", "Аналитика"}));
        // An unchanged window is closed without saving, to show that it asks nothing. A changed
        // one is saved with the button, which closes the window by itself and without a message.
        if (tick.isEmpty()) {
            h->close();
            QVERIFY(script.said.empty());
        } else {
            h->ui->cxButton1->click();
            QVERIFY(!h->isVisible());
            QVERIFY(script.said.empty());
        }
        // The row and the data module's mask must agree afterwards. The menu is laid out once
        // after a write and not at all without one.
        QCOMPARE(scalar("SELECT HIDDEN_MODULES FROM MANAGERS WHERE ID_MANAGER = 50").toInt(),
                 written < 0 ? stored : written);
        QCOMPARE(DataModule1->HiddenModulesMask, written < 0 ? stored : written);
        QCOMPARE(m_main.layouts, written < 0 ? 0 : 1);
        if (stored == 512)
            testenv::grabTo(h, "Tfrm_HideModules.png");
    }

    // Closing with a change asks; a refused update shows its text, keeps the window open and
    // the set as stored.
    void hiddenModulesRefused()
    {
        // The data rows before this left other masks behind, and the checks below expect 0.
        exec("UPDATE MANAGERS SET HIDDEN_MODULES = 0 WHERE ID_MANAGER IN (50, 51)");
        DataModule1->HiddenModulesMask = 0;
        TModalWindow w(QStringLiteral("Tfrm_HideModules"), true);
        auto* h = qobject_cast<Tfrm_HideModules*>(w.Window());
        h->show();
        h->ui->cxGrid1TableView1->item(1, 2)->setCheckState(Qt::Checked);
        // the connection serves a member who may not write another user's row
        testdb::logInAs(DataModule1->ADOConnection1, Member);
        // Yes makes the window try to save, and the database refuses this connection's user.
        script.answers = {true};
        h->close();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Данные были изменены. Сохранить данные?"});
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        // The failed save has to cancel the close, so the user does not lose the choice.
        QVERIFY(h->isVisible());
        // The mask in memory may change only after the database has accepted the write; otherwise
        // the menu and the stored row would drift apart.
        QCOMPARE(DataModule1->HiddenModulesMask, 0);
        QCOMPARE(scalar("SELECT HIDDEN_MODULES FROM MANAGERS WHERE ID_MANAGER = 50").toInt(), 0);
        testdb::logInAs(DataModule1->ADOConnection1, Admin);
        script.said.clear();
        // The tick is still pending, so closing asks again. No discards it, and this time the
        // window goes.
        script.answers = {false};
        h->close();
        QVERIFY(!h->isVisible());
        QCOMPARE(DataModule1->HiddenModulesMask, 0);
    }
};

// Supplies main() with an application object and runs the slots. The include below is needed
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestRightsAdmin)
#include "tst_rightsadmin.moc"
