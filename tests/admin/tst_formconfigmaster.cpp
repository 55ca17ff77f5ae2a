// The forms master and its access dialog over a real PostgreSQL, offscreen, logged in
// as the program's login: a new configuration (its layout rows, the author's access,
// forms 12 and 13 never listed), the rights rules of the access grid by mouse, button
// and key, the default posted at once and moving its star, deleting a configuration for
// everybody, resetting a form, the question on closing without a default, giving users
// access one by one and all at once; the windows grabbed.
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "FormConfigAdministration.h"
#include "NeighbourServices.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_FormConfigMaster.h"
#include "Tfrm_SaveConfig.h"
#include "Tfrm_SelectUserFormConfig.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_FormConfigMaster.h"
#include "ui_Tfrm_SaveConfig.h"
#include "ui_Tfrm_SelectUserFormConfig.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {
// 50 makes the configurations; 51 administers them, 52 may change layouts, 53 (disabled) has no access
constexpr int Author = 50, Admin = 51, Editor = 52, Outsider = 53;

// These texts are compared word for word with what the program said, so a change of wording in the
// program has to be made here too.
const QString CreatorRights = QStringLiteral("Вы не можете редактировать права создателя конфигурации!");
const QString OwnRights = QStringLiteral("Вы не можете редактировать свои права доступа!");
const QString OthersDefault =
    QStringLiteral("У Вас нет прав на установку данной конфигурации по умолчанию другим пользователям!");
const QString CreatorAccess = QStringLiteral("Вы не можете удалить доступ создателя конфигурации!");
const QString OwnCreatorAccess = QStringLiteral(
    "Вы являетесь создателем конфигурации и ее главным администратором, поэтому не можете удалить свой доступ! Если "
    "хотите полностью стереть конфигурацию, воспользуйтесь кнопкой удаления конфигурации!");
const QString NeedsAdmin = QStringLiteral("Для удаления доступа пользователя нужны права администратора!");
const QString NoDefaultQuestion = QStringLiteral(
    "Вы не установили себе конфигурацию по умолчанию. В этом случае настройки форм Вашего интерфейса останутся "
    "стандартными. Закрыть мастер форм?");
} // namespace

// Each test starts from one configuration made by init(), opens the master as one of the users,
// acts through its widgets and then checks two things: the messages collected in script and the
// rows in the database. The users differ by their access rows: the administrator has IS_ADMIN
// without IS_EDITABLE, the editor IS_EDITABLE without IS_ADMIN, the outsider no row. A test that
// needs an answer to a question puts it in script.answers before the action that asks.
class TestFormConfigMaster : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    // Owns the window under test; frm_FormConfigMaster gets only the plain pointer. Pointers to
    // its queries and views die with it, so they have to be taken again after each openMaster().
    std::unique_ptr<Tfrm_FormConfigMaster> m_master;
    // Id of "Продажи", made anew by init() for each test. access() always reads the rows of this
    // configuration, whichever one the master stands on.
    int m_config = 0;

    // The user is kept in two places, the connection and the login window, and both are set
    // together so that they cannot name different people.
    void logIn(int user)
    {
        testdb::logInAs(DataModule1->ADOConnection1, user);
        m_login->CurrentUserId = user;
    }
    // a configuration of the author with the access rows of the fixture; returns its id
    int newConfig(const QString& name)
    {
        // Despite its name the function also creates: it leaves the configuration row, 16 layout
        // rows and the author's own access row. With the two rows inserted below that makes the 1
        // + 16 + 3 counted in deleteConfiguration().
        const int id = scalar(QStringLiteral("SELECT dbo.GET_ID_CONFIG(%1, '%2')").arg(Author).arg(name)).toInt();
        // arg() fills the lowest marker left wherever it stands, so the first call puts the id
        // into both %1, the next ones the administrator and the editor.
        exec(QStringLiteral("INSERT INTO LIST_MANAGER_FORM_CONFIG (ID_MANAGER, ID_CONFIG, IS_DEFAULT, IS_EDITABLE, IS_ADMIN) "
                            "VALUES (%2, %1, 'False', 'False', 'True'), (%3, %1, 'False', 'True', 'False')")
                 .arg(id)
                 .arg(Admin)
                 .arg(Editor));
        return id;
    }
    // Opens a fresh master for the user and puts it on the given configuration. With config 0 the
    // list stays where opening left it, for tests that need no particular row or whose user has
    // none.
    Tfrm_FormConfigMaster* openMaster(int user, int config)
    {
        // The old window goes first, while its own user is still logged in; otherwise it would be
        // closed down under the next user's name.
        m_master.reset();
        logIn(user);
        m_master = std::make_unique<Tfrm_FormConfigMaster>(nullptr);
        frm_FormConfigMaster = m_master.get();
        m_master->show();
        // Handles the events queued by show(), so that the grids are laid out before a test asks
        // for the place of a cell to click.
        QCoreApplication::processEvents();
        if (config)
            m_master->ADOQuery1->locate(QStringLiteral("ID"), config);
        return m_master.get();
    }
    // Reads the stored flag, not the grid, so a tick still waiting to be saved is not seen. Gives
    // the flag's text, "-" for NULL and "none" when the user has no row: the second SELECT
    // supplies that word and LIMIT 1 drops it when a real row comes first.
    QString access(int user, const char* flag)
    {
        return scalar(QStringLiteral("SELECT coalesce(%1::text, '-') FROM LIST_MANAGER_FORM_CONFIG "
                                     "WHERE ID_MANAGER = %2 AND ID_CONFIG = %3 UNION ALL SELECT 'none' LIMIT 1")
                          .arg(QLatin1String(flag))
                          .arg(user)
                          .arg(m_config))
            .toString();
    }
    // clicks the check box of the user's access row in the column of flag
    void clickAccess(int user, const char* flag)
    {
        grid::TableView* view = m_master->cxGridUserAccessDBTableView1;
        QVERIFY(m_master->ADOQuery_SELECT_USER_ACCESS->locate(QStringLiteral("ID_MANAGER"), user));
        // The record number is the place in the query, not in the grid, hence the way through
        // rowOfRecord() and the view's model to the cell.
        const int record = m_master->ADOQuery_SELECT_USER_ACCESS->recNo();
        grid::Column* column = view->columnByFieldName(QLatin1String(flag));
        const QModelIndex idx = view->viewModel()->index(view->rowOfRecord(record), column->index());
        const QPoint at = view->tableWidget()->visualRect(idx).center();
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the table widget around it.
        QTest::mouseClick(view->tableWidget()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Names in the order of the master's own query, so comparing the whole list also checks the
    // order and that nothing extra is listed.
    QStringList configNames()
    {
        QStringList out;
        ado::Query* list = m_master->ADOQuery1;
        const int name = list->fieldIndex(QStringLiteral("NAME_CONFIG"));
        list->forEachRow([&](int row) { out << list->value(row, name).toString(); });
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(admin::InstallFormConfigAdministration);
        // These rows serve all the tests, as init() empties only the two configuration tables. 53
        // and 54 get no access from newConfig(), which gives accessDialog() the two users without
        // access it asks for.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES "
             "(50, 'Анна Автор', 'True'), (51, 'Борис Админ', 'True'), (52, 'Вера Редактор', 'True'), "
             "(53, 'Глеб Уволенный', 'False'), (54, 'Дина Новая', 'True')");
        // Never shown here; it exists so that code reading frm_ConectWindow finds the current
        // user. It is made once, and logIn() only changes its CurrentUserId.
        m_login = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = m_login;
    }
    void cleanupTestCase()
    {
        // The master is released before the login window and the connection it works with; the
        // database is closed last.
        m_master.reset();
        testwin::reset();
        delete m_login;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        testwin::reset();
        // Starting from empty tables lets the tests compare whole lists and exact counts, such as
        // a list holding just "Продажи" and the new name.
        exec("DELETE FROM LIST_MANAGER_FORM_CONFIG; DELETE FROM LIST_FORM_CONFIG");
        m_config = newConfig(QStringLiteral("Продажи"));
    }
    void cleanup()
    {
        // The window goes before endTest(), so nothing it does while being destroyed falls outside
        // the test.
        m_master.reset();
        endTest();
    }

    // "Добавить" asks the name: a blank one is refused and nothing is made; a name makes
    // the configuration with a layout row per configurable form and the author's access
    // (edit and administration, not his default); forms 12 and 13 are never listed.
    void newConfiguration_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("named") << "Склад и доставка" << "";
        // Spaces only, so the refusal has to come from a check of the trimmed text and not of its
        // length.
        QTest::newRow("blank") << "   " << "Вы не ввели название конфигурации!";
    }
    void newConfiguration()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        // The administrator is the one who creates here, so the creator's access row is looked for
        // under his id and not under the fixture's author.
        openMaster(Admin, 0);
        bool done = false;
        // Has to be set up before the key press: the dialog is modal, so keyClick() below returns
        // only after it has closed. The first function picks the window, the second works in it,
        // and done shows that it really appeared.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_SaveConfig*>(w) != nullptr; },
                                [typed](QWidget* w) {
                                    auto* dialog = static_cast<Tfrm_SaveConfig*>(w);
                                    // The same limit that rename() checks from the other side with
                                    // a name of 101 characters.
                                    QCOMPARE(dialog->ui->NameEdit->maxLength(), 100);
                                    dialog->ui->NameEdit->setText(typed);
                                    dialog->ui->AddButton->click();
                                },
                                done);
        QTest::keyClick(m_master->FormConfigDBTableView->tableWidget(), Qt::Key_Insert);
        QVERIFY(done);
        // A configuration and its layouts share one table: ID_GROUP is -1 in the configuration's
        // own row and holds the configuration's id in its layout rows.
        const QVariant made =
            scalar(QStringLiteral("SELECT ID_CONFIG FROM LIST_FORM_CONFIG WHERE ID_GROUP = -1 AND NAME_CONFIG = '%1'")
                       .arg(typed.trimmed()));
        if (!said.isEmpty()) {
            QCOMPARE(script.texts(), QStringList{said});
            QVERIFY(made.isNull());
            QCOMPARE(configNames(), QStringList{QStringLiteral("Продажи")});
            return;
        }
        QVERIFY(script.said.empty());
        const int id = made.toInt();
        // Sixteen rows are stored although the grid lists fourteen, since forms 12 and 13 have
        // rows too. TEXT_CONFIG is NULL as long as a form has no layout of its own.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_FORM_CONFIG WHERE ID_GROUP = %1 AND TEXT_CONFIG IS NULL")
                            .arg(id))
                     .toInt(),
                 16);
        // The flags are texts, so joining them checks all three at once: not default, may edit,
        // may administer.
        QCOMPARE(scalar(QStringLiteral("SELECT IS_DEFAULT || IS_EDITABLE || IS_ADMIN FROM LIST_MANAGER_FORM_CONFIG "
                                       "WHERE ID_CONFIG = %1 AND ID_MANAGER = %2")
                            .arg(id)
                            .arg(Admin))
                     .toString(),
                 QStringLiteral("FalseTrueTrue"));
        QCOMPARE(configNames(), (QStringList{QStringLiteral("Продажи"), typed}));
        // The rights and the title checked next belong to the row the list stands on, so the list
        // is moved to the new configuration first.
        QVERIFY(m_master->ADOQuery1->locate(QStringLiteral("ID"), id));
        QVERIFY(m_master->UserIsAdmin && m_master->UserCanEdit);
        QCOMPARE(m_master->ui->GroupBoxForms->title(),
                 QStringLiteral("Настройки форм, входящих в конфигурацию [") + typed + QStringLiteral("]"));
        QList<int> forms;
        ado::Query* rows = m_master->ADOQuery_SELECT_ALL_FORMS;
        rows->forEachRow([&](int row) { forms << rows->value(row, rows->fieldIndex(QStringLiteral("ID_FORM"))).toInt(); });
        // The exact list checks the order as well as the gap between 11 and 14.
        QCOMPARE(forms, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16}));
        QCOMPARE(m_master->cxGridConfigFormsDBTableView1->rowCount(), 14);
    }

    // The rights of the access grid: what each user may tick and what he is told, the
    // refused ticks leaving the stored flags as they were.
    void accessTicks_data()
    {
        // me is the user logged in, row the user whose access row is clicked.
        QTest::addColumn<int>("me");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");   // the row's flag afterwards
        // The author's rights are "True" from the moment the configuration is made, so a refused
        // click that was stored after all would show here as "False".
        QTest::newRow("administrator, author's rights") << Admin << Author << "IS_EDITABLE" << CreatorRights << "True";
        QTest::newRow("administrator, own rights") << Admin << Admin << "IS_ADMIN" << OwnRights << "True";
        QTest::newRow("author, own rights") << Author << Author << "IS_EDITABLE" << OwnRights << "True";
        QTest::newRow("editor, another's default") << Editor << Admin << "IS_DEFAULT" << OthersDefault << "False";
        // Refused without a word: an editor gets no message for another user's rights, unlike for
        // another user's default in the row above.
        QTest::newRow("editor, another's rights") << Editor << Author << "IS_ADMIN" << "" << "True";
        QTest::newRow("editor, own default") << Editor << Editor << "IS_DEFAULT" << "" << "True";
        QTest::newRow("administrator, another's default") << Admin << Editor << "IS_DEFAULT" << "" << "True";
    }
    void accessTicks()
    {
        QFETCH(int, me);
        QFETCH(int, row);
        QFETCH(QString, flag);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        openMaster(me, m_config);
        clickAccess(row, qPrintable(flag));
        QCOMPARE(script.texts(), said.isEmpty() ? QStringList() : QStringList{said});
        // access() asks the database, so the rows that expect a default of "True" also prove that
        // it was written without a save.
        QCOMPARE(access(row, qPrintable(flag)), stored);
        // a default is posted at once: nothing waits for "Сохранить"
        QVERIFY(!m_master->ui->SaveUserButton->isEnabled());
    }

    // A right given by an administrator waits for "Сохранить" (or closing), then is stored.
    void rightWaitsForSave()
    {
        openMaster(Admin, m_config);
        clickAccess(Editor, "IS_ADMIN");
        QVERIFY(script.said.empty());
        // The tick is so far only in the master's query; the stored flag changes when the button
        // is clicked below.
        QCOMPARE(access(Editor, "IS_ADMIN"), QStringLiteral("False"));
        QVERIFY(m_master->ui->SaveUserButton->isEnabled());
        m_master->ui->SaveUserButton->click();
        QCOMPARE(access(Editor, "IS_ADMIN"), QStringLiteral("True"));
        QVERIFY(!m_master->ui->SaveUserButton->isEnabled());
    }

    // One default per user: ticking another configuration moves the star there.
    void defaultMovesTheStar()
    {
        // The editor's star starts on the second configuration, so the click has to take it away
        // there as well as set it here.
        const int other = newConfig(QStringLiteral("Склад"));
        exec(QStringLiteral("UPDATE LIST_MANAGER_FORM_CONFIG SET IS_DEFAULT = 'True' WHERE ID_MANAGER = %1 AND ID_CONFIG = %2")
                 .arg(Editor)
                 .arg(other));
        openMaster(Editor, m_config);
        clickAccess(Editor, "IS_DEFAULT");
        QVERIFY(script.said.empty());
        // All default ids are joined into one text to catch a second star: with ids 7 and 8 both
        // set the text "7,8" turns into 0 and the comparison fails, as it does when no default is
        // left.
        QCOMPARE(scalar(QStringLiteral("SELECT string_agg(ID_CONFIG::text, ',') FROM LIST_MANAGER_FORM_CONFIG "
                                       "WHERE ID_MANAGER = %1 AND IS_DEFAULT = 'True'")
                            .arg(Editor))
                     .toInt(),
                 m_config);
        // the list read again in place, on the same configuration
        QCOMPARE(m_master->SelectedConfigId(), m_config);
        // The database is right by now; this checks that the grid shows it too, on the row that
        // lost the star and on the one that got it.
        grid::TableView* list = m_master->FormConfigDBTableView;
        grid::Column* star = list->columnByFieldName(QStringLiteral("IS_DEFAULT"));
        ado::Query* rows = m_master->ADOQuery1;
        QVERIFY(rows->locate(QStringLiteral("ID"), other));
        QCOMPARE(list->value(rows->recNo(), star).toString(), QStringLiteral("False"));
        QVERIFY(rows->locate(QStringLiteral("ID"), m_config));
        QCOMPARE(list->value(rows->recNo(), star).toString(), QStringLiteral("True"));
    }

    // Removing access: the five cases, by the button and by the Delete key of the grid
    // (which acts for administrators only, like the button).
    void removeAccess_data()
    {
        QTest::addColumn<int>("me");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("rowKept");
        const QString config = QStringLiteral(" к конфигурации [Продажи]?");
        // The four cases run once by button and once by key with the same expectations; the suffix
        // keeps the row names apart.
        for (bool key : {false, true}) {
            const char* how = key ? " by key" : " by button";
            QTest::addRow("author's access%s", how) << Admin << Author << key << QStringList{CreatorAccess} << true;
            QTest::addRow("author's own access%s", how) << Author << Author << key << QStringList{OwnCreatorAccess}
                                                        << true;
            // The question names the user of the row, while the user's own row below gets a
            // different question without a name.
            QTest::addRow("another user's access%s", how)
                << Admin << Editor << key
                << QStringList{QStringLiteral("Вы действительно хотите удалить доступ пользователя Вера Редактор") + config}
                << false;
            QTest::addRow("own access%s", how)
                << Admin << Admin << key
                << QStringList{QStringLiteral("Вы действительно хотите удалить свой доступ") + config} << false;
        }
        // without administration the button is disabled and the key does nothing; the rule
        // itself still holds for the handler
        QTest::newRow("no administration, by key") << Editor << Author << true << QStringList() << true;
        // Goes through DelUserButtonClick() itself, as the disabled button could not be clicked;
        // this is the only case that sees the refusal for missing rights.
        QTest::newRow("no administration, another row") << Editor << Admin << false << QStringList{NeedsAdmin}
                                                        << true;
    }
    void removeAccess()
    {
        QFETCH(int, me);
        QFETCH(int, row);
        QFETCH(bool, byKey);
        QFETCH(QStringList, said);
        QFETCH(bool, rowKept);
        // "Yes" is ready in every case, so a row that stays was kept by the rule and not by the
        // answer.
        script.answers = {true};
        openMaster(me, m_config);
        // The author and the administrator both have IS_ADMIN; only the editor is without it.
        QCOMPARE(m_master->ui->DelUserButton->isEnabled(), me != Editor);
        QVERIFY(m_master->ADOQuery_SELECT_USER_ACCESS->locate(QStringLiteral("ID_MANAGER"), row));
        if (byKey)
            QTest::keyClick(m_master->cxGridUserAccessDBTableView1->tableWidget(), Qt::Key_Delete);
        else
            m_master->DelUserButtonClick();
        QCOMPARE(script.texts(), said);
        // Any flag would do here: "none" comes back only when the row itself is gone.
        QCOMPARE(access(row, "IS_ADMIN") != QLatin1String("none"), rowKept);
        // leaving the configuration takes it off one's own list
        if (me == row && !rowKept)
            QVERIFY(!configNames().contains(QStringLiteral("Продажи")));
    }

    // Deleting a configuration: refused without administration; with it, after the
    // question, the configuration, its layouts and every user's access go, and it leaves
    // every user's list.
    void deleteConfiguration_data()
    {
        QTest::addColumn<int>("me");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("deleted");
        const QString question = QStringLiteral(
            "К данной конфигурации могут иметь доступ другие пользователи. При удалении конфигурация будет удалена у "
            "всех пользователей, имеющих к ней общий доступ. Вы действительно хотите удалить конфигурацию?");
        QTest::newRow("administrator, yes") << Admin << true << question << true;
        QTest::newRow("administrator, no") << Admin << false << question << false;
        QTest::newRow("no administration")
            << Editor << true << "Вы не имеете прав администратора для удаления конфигурации!" << false;
    }
    void deleteConfiguration()
    {
        QFETCH(int, me);
        QFETCH(bool, answer);
        QFETCH(QString, said);
        QFETCH(bool, deleted);
        // Gives the list a row to stand on after the deletion, and shows that the other
        // configuration is left alone.
        const int other = newConfig(QStringLiteral("Склад"));
        script.answers = {answer};
        openMaster(me, m_config);
        // The administrator's cases go by the Delete key; the editor's calls the handler directly
        // to get its refusal.
        if (me == Admin)
            QTest::keyClick(m_master->FormConfigDBTableView->tableWidget(), Qt::Key_Delete);
        else
            m_master->DelConfigButtonClick();
        QCOMPARE(script.texts(), QStringList{said});
        // One number for all that belongs to the configuration: its own row by ID_CONFIG, its
        // layouts by ID_GROUP and the access rows.
        const int left = scalar(QStringLiteral("SELECT (SELECT count(*) FROM LIST_FORM_CONFIG WHERE %1 IN (ID_CONFIG, ID_GROUP))"
                                               " + (SELECT count(*) FROM LIST_MANAGER_FORM_CONFIG WHERE ID_CONFIG = %1)")
                                    .arg(m_config))
                             .toInt();
        // One configuration row, 16 layouts and three access rows (author, administrator, editor):
        // 20 when it is kept. A partial deletion gives neither 20 nor 0 and fails.
        QCOMPARE(left, deleted ? 0 : 1 + 16 + 3);
        QCOMPARE(configNames().contains(QStringLiteral("Продажи")), !deleted);
        if (deleted) {
            // the list stands on what is left, its forms and users loaded
            QCOMPARE(m_master->SelectedConfigId(), other);
            QCOMPARE(m_master->cxGridConfigFormsDBTableView1->rowCount(), 14);
            // The author did not delete it himself, so opening the master as him shows that the
            // configuration has left other users' lists too.
            openMaster(Author, 0);
            QCOMPARE(configNames(), QStringList{QStringLiteral("Склад")});
        }
    }

    // "Сбросить настройки" drops the stored layout at once; without the edit right the
    // forms can only be looked at.
    void resetForm()
    {
        // Any text other than NULL makes the form count as configured; its content is not read by
        // this test.
        exec(QStringLiteral("UPDATE LIST_FORM_CONFIG SET TEXT_CONFIG = 'x' WHERE ID_GROUP = %1 AND ID_FORM = 14")
                 .arg(m_config));
        // Administration does not include editing: this user may delete the configuration but only
        // look at its forms.
        openMaster(Admin, m_config);
        QVERIFY(!m_master->UserCanEdit);
        QCOMPARE(m_master->ui->EditFormButton->text(), QStringLiteral("Можно только просмотреть"));
        QVERIFY(!m_master->ui->LabelAccessLimited->isHidden());
        QVERIFY(!m_master->ui->ResetFormButton->isEnabled());

        // The opposite case, a right to edit without administration. The first master is destroyed
        // here.
        openMaster(Editor, m_config);
        QCOMPARE(m_master->ui->EditFormButton->text(), QStringLiteral("Настроить форму"));
        QVERIFY(m_master->ui->LabelAccessLimited->isHidden());
        ado::Query* forms = m_master->ADOQuery_SELECT_ALL_FORMS;
        QVERIFY(forms->locate(QStringLiteral("ID_FORM"), 14));
        QCOMPARE(forms->fieldByName(QStringLiteral("CONFIG_EXISTS")).asString(), QStringLiteral("True"));
        // The reset is stored by this click alone, with no question before it and no save after
        // it.
        m_master->ui->ResetFormButton->click();
        QVERIFY(script.said.empty());
        QVERIFY(scalar(QStringLiteral("SELECT TEXT_CONFIG FROM LIST_FORM_CONFIG WHERE ID_GROUP = %1 AND ID_FORM = 14")
                           .arg(m_config))
                    .isNull());
        // the same row, painted as not configured
        QCOMPARE(forms->fieldByName(QStringLiteral("ID_FORM")).asInteger(), 14);
        // The query was read again after the reset, yet still stands on form 14, which the line
        // above checks.
        QCOMPARE(forms->fieldByName(QStringLiteral("CONFIG_EXISTS")).asString(), QStringLiteral("False"));
    }

    // Closing without a default configuration asks first; "Нет" keeps the master open.
    void closing_data()
    {
        QTest::addColumn<bool>("hasDefault");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closed");
        // The answer "no" is there on purpose: if the question were asked in spite of the default,
        // the window would stay open and the test fail.
        QTest::newRow("default set") << true << false << true;
        QTest::newRow("no default, yes") << false << true << true;
        QTest::newRow("no default, no") << false << false << false;
    }
    void closing()
    {
        QFETCH(bool, hasDefault);
        QFETCH(bool, answer);
        QFETCH(bool, closed);
        // The editor has only the one configuration here, so the update by user sets a single
        // default.
        if (hasDefault)
            exec(QStringLiteral("UPDATE LIST_MANAGER_FORM_CONFIG SET IS_DEFAULT = 'True' WHERE ID_MANAGER = %1").arg(Editor));
        script.answers = {answer};
        openMaster(Editor, m_config);
        m_master->ui->CloseButton->click();
        QCOMPARE(script.texts(), hasDefault ? QStringList() : QStringList{NoDefaultQuestion});
        // Closing hides the window without destroying it, as m_master still owns it, so its state
        // can be read afterwards.
        QCOMPARE(m_master->isHidden(), closed);
    }

    // The name is edited in place: Enter (or "Сохранить") writes it; a blank name or one
    // longer than the column is refused with its reason and the stored name stays.
    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new name") << "Продажи и склад" << "" << "Продажи и склад";
        QTest::newRow("blank") << "  " << "Вы не ввели название конфигурации!" << "Продажи";
        // One character over the limit of 100. The letter takes two bytes in UTF-8, so the limit
        // is counted in characters.
        QTest::newRow("too long") << QString(101, QChar(u'я'))
                                  << "Название конфигурации не может быть длиннее 100 символов." << "Продажи";
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        openMaster(Admin, m_config);
        grid::TableView* view = m_master->FormConfigDBTableView;
        // The editor opens in the focused column, so the name column has to be chosen before
        // showEditor().
        view->setFocusedColumn(view->columnByFieldName(QStringLiteral("NAME_CONFIG")));
        view->showEditor();
        auto* editor = qobject_cast<QLineEdit*>(view->activeEditor());
        QVERIFY(editor);
        // setText() cuts a text at the field's maximum length, so the message for 101 characters
        // can only come if this editor, unlike the one in the naming dialog, lets them in.
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Gives whatever Enter has set off time to run before the message and the stored name are
        // read.
        QTest::qWait(50);
        QCOMPARE(script.texts(), said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(scalar(QStringLiteral("SELECT NAME_CONFIG FROM LIST_FORM_CONFIG WHERE ID_CONFIG = %1").arg(m_config))
                     .toString(),
                 stored);
        // A refused name stays as an unsaved edit, so the button is still enabled; after a
        // successful save there is nothing left to write.
        QCOMPARE(m_master->ui->dxBarButton1->isEnabled(), !said.isEmpty());
        if (said.isEmpty())
            QCOMPARE(m_master->ui->GroupBoxForms->title(),
                     QStringLiteral("Настройки форм, входящих в конфигурацию [") + stored + QStringLiteral("]"));
    }

    // Without administration the name cannot be edited.
    void renameRefusedWithoutAdministration()
    {
        // The editor's IS_EDITABLE covers the layouts of the forms and not the name of the
        // configuration.
        openMaster(Editor, m_config);
        grid::TableView* view = m_master->FormConfigDBTableView;
        view->setFocusedColumn(view->columnByFieldName(QStringLiteral("NAME_CONFIG")));
        view->showEditor();
        // showEditor() is called just as in rename(), but no editor may open.
        QVERIFY(!view->activeEditor());
    }

    // The search text is matched literally: a "%" or "_" finds only names that hold it.
    void literalSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        // Found in the middle of the name and in spite of the capital letter, so the search
        // ignores case in Cyrillic too.
        QTest::newRow("part of a name") << "дАж" << QStringList{QStringLiteral("Продажи")};
        // As a wildcard "%" would list both names; taken literally it finds only the one that
        // contains it.
        QTest::newRow("percent") << "%" << QStringList{QStringLiteral("Скидки 5%")};
        // As a wildcard "_" would match any character and list both names; neither contains an
        // underscore, so the list is empty.
        QTest::newRow("underscore") << "_" << QStringList();
        QTest::newRow("empty: all") << "" << QStringList{QStringLiteral("Продажи"), QStringLiteral("Скидки 5%")};
    }
    void literalSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        newConfig(QStringLiteral("Скидки 5%"));
        openMaster(Admin, 0);
        // Makes the next setText() a real change in every case: setting an empty text in an empty
        // field would change nothing and start no search.
        m_master->ui->ButtonEdit_find->setText(QStringLiteral("x"));
        m_master->ui->ButtonEdit_find->setText(typed);
        QCOMPARE(configNames(), listed);
        QVERIFY(script.said.empty());
    }

    // Closing posts a right still waiting for "Сохранить".
    void closingPostsPendingRight()
    {
        // With a default set, closing asks no question, so only the saving of the waiting right is
        // tested.
        exec(QStringLiteral("UPDATE LIST_MANAGER_FORM_CONFIG SET IS_DEFAULT = 'True' WHERE ID_MANAGER = %1").arg(Admin));
        openMaster(Admin, m_config);
        clickAccess(Editor, "IS_ADMIN");
        // Shows that the right was still unsaved before closing, so the "True" at the end can only
        // come from the close.
        QCOMPARE(access(Editor, "IS_ADMIN"), QStringLiteral("False"));
        m_master->ui->CloseButton->click();
        QVERIFY(m_master->isHidden());
        QCOMPARE(access(Editor, "IS_ADMIN"), QStringLiteral("True"));
    }

    // A user without any access sees the empty text and no rights.
    void noConfigurations()
    {
        // Config 0, because there is no row to move to.
        openMaster(Outsider, 0);
        QCOMPARE(m_master->cxGridConfigFormsDBTableView1->rowCount(), 0);
        QCOMPARE(m_master->FormConfigDBTableView->rowCount(), 0);
        QCOMPARE(m_master->FormConfigDBTableView->emptyText(), QStringLiteral("<У Вас нет доступных конфигураций>"));
        QVERIFY(!m_master->ui->DelConfigButton->isEnabled() && !m_master->ui->AddUserButton->isEnabled());
    }

    // The access dialog: users who have access are green and cannot be ticked; the ticked
    // ones get access (no rights, not default) and the dialog closes; the disabled user
    // is listed too; "Добавить всех" counts and then finds nobody left.
    void accessDialog()
    {
        openMaster(Admin, m_config);
        // Counted before anyone is added. The number is used again below, where the message of the
        // dialog has to give one less.
        const int without =
            scalar(QStringLiteral("SELECT count(*) FROM MANAGERS WHERE dbo.CONFIG_MANAGER_ACCESS_EXISTS(%1, ID_MANAGER) = 'False'")
                       .arg(m_config))
                .toInt();
        QVERIFY(without >= 2);
        bool done = false;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_SelectUserFormConfig*>(w) != nullptr; },
                                [this](QWidget* w) {
                                    auto* dialog = static_cast<Tfrm_SelectUserFormConfig*>(w);
                                    QCOMPARE(dialog->ConfigId, m_config);
                                    QCOMPARE(dialog->size(), QSize(472, 514));
                                    grid::TableView* view = dialog->cxGrid1DBTableView1;
                                    ado::Query* users = dialog->ADOQuery_SELECT;
                                    // Does for this dialog what clickAccess() does for the master.
                                    // It leaves the query on the clicked user, which the check
                                    // after the second tick relies on.
                                    auto tick = [&](int user) {
                                        QVERIFY(users->locate(QStringLiteral("ID"), user));
                                        const QModelIndex idx = view->viewModel()->index(
                                            view->rowOfRecord(users->recNo()), dialog->ColumnADD->index());
                                        QTest::mouseClick(view->tableWidget()->viewport(), Qt::LeftButton, {},
                                                          view->tableWidget()->visualRect(idx).center());
                                    };
                                    tick(Editor);     // has access already
                                    tick(Outsider);   // disabled, listed all the same
                                    QCOMPARE(view->value(users->recNo(), dialog->ColumnADD).toString(),
                                             QStringLiteral("True"));
                                    // The query stands on the disabled user after the last tick,
                                    // so it is moved back to see that the editor's box stayed
                                    // empty.
                                    QVERIFY(users->locate(QStringLiteral("ID"), Editor));
                                    QVERIFY(view->value(users->recNo(), dialog->ColumnADD).toString()
                                            != QLatin1String("True"));
                                    // Taken before the search, while the tick and the full list
                                    // are still there.
                                    testenv::grabTo(dialog, QStringLiteral("form_config_access_dialog.png"));
                                    // a search reads the list again: the tick goes
                                    dialog->ui->ButtonEdit_find->setText(QStringLiteral("Глеб"));
                                    QCOMPARE(users->recordCount(), 1);
                                    QVERIFY(view->value(0, dialog->ColumnADD).toString() != QLatin1String("True"));
                                    // The earlier tick was lost with the search, so the user has
                                    // to be ticked again to be added.
                                    tick(Outsider);
                                    dialog->ui->SelectButton->click();
                                    QVERIFY(dialog->isHidden());
                                },
                                done);
        // Insert in the access grid opens the dialog; the call returns once the function above has
        // closed it.
        QTest::keyClick(m_master->cxGridUserAccessDBTableView1->tableWidget(), Qt::Key_Insert);
        QVERIFY(done);
        QVERIFY(script.said.empty());
        QCOMPARE(scalar(QStringLiteral("SELECT IS_DEFAULT || IS_EDITABLE || IS_ADMIN FROM LIST_MANAGER_FORM_CONFIG "
                                       "WHERE ID_CONFIG = %1 AND ID_MANAGER = %2")
                            .arg(m_config)
                            .arg(Outsider))
                     .toString(),
                 QStringLiteral("FalseFalseFalse"));
        // The three users of the fixture and the one just added; the attempt on the editor made no
        // second row.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_MANAGER_FORM_CONFIG WHERE ID_CONFIG = %1").arg(m_config))
                     .toInt(),
                 4);
        // The master's own list was read again after the dialog, without reopening the window.
        QVERIFY(m_master->ADOQuery_SELECT_USER_ACCESS->locate(QStringLiteral("ID_MANAGER"), Outsider));

        // everybody at once, twice
        Tfrm_SelectUserFormConfig dialog(nullptr);
        // This dialog is never shown, so FormShow() is called by hand, with the configuration
        // already set.
        dialog.ConfigId = m_config;
        dialog.FormShow();
        dialog.ui->dxBarLargeButton1->click();
        // The second click finds everybody in the list and has to say so instead of adding rows
        // again.
        dialog.ui->dxBarLargeButton1->click();
        const QStringList expected{
            QString::number(without - 1) + QStringLiteral(" пользователей успешно добавлены в список доступа!"),
            QStringLiteral("Все пользователи уже содержатся в списке доступа!")};
        QCOMPARE(script.texts(), expected);
        // Rows minus distinct users gives the number of repeated users. Only one configuration
        // exists in this test, so the right side is 0 and nobody may have two access rows.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) - count(DISTINCT ID_MANAGER) FROM LIST_MANAGER_FORM_CONFIG")).toInt(),
                 scalar(QStringLiteral("SELECT count(*) - count(DISTINCT ID_MANAGER) FROM LIST_MANAGER_FORM_CONFIG "
                                       "WHERE ID_CONFIG <> %1")
                            .arg(m_config))
                     .toInt());
        // Every manager is listed now, the disabled one included, and the master has read its list
        // again.
        QCOMPARE(m_master->ADOQuery_SELECT_USER_ACCESS->recordCount(),
                 scalar(QStringLiteral("SELECT count(*) FROM MANAGERS")).toInt());
    }

    void grabs()
    {
        // Two forms with a layout among fourteen, so the picture shows configured and unconfigured
        // rows side by side.
        exec(QStringLiteral("UPDATE LIST_FORM_CONFIG SET TEXT_CONFIG = 'x' WHERE ID_GROUP = %1 AND ID_FORM IN (4, 14)")
                 .arg(m_config));
        // Gives the pictured list a star to show.
        exec(QStringLiteral("UPDATE LIST_MANAGER_FORM_CONFIG SET IS_DEFAULT = 'True' WHERE ID_MANAGER = %1").arg(Admin));
        newConfig(QStringLiteral("Склад"));
        openMaster(Admin, m_config);
        QCOMPARE(m_master->size(), QSize(885, 608));
        QCOMPARE(m_master->windowTitle(), QStringLiteral("МАСТЕР ФОРМ"));
        // the header hints of the star and the two rights
        QStringList hints;
        // The expected order is that of the two views and of the columns in each; columns without
        // a hint are skipped. The text is read from the header's tooltip role, so it is checked
        // where the user sees it.
        for (grid::TableView* view : {m_master->FormConfigDBTableView, m_master->cxGridUserAccessDBTableView1})
            for (grid::Column* column : view->columns())
                if (!column->hint().isEmpty())
                    hints << view->viewModel()->headerData(column->index(), Qt::Horizontal, Qt::ToolTipRole).toString();
        QCOMPARE(hints, (QStringList{QStringLiteral("По умолчанию"), QStringLiteral("Редактирование"),
                                     QStringLiteral("Администрирование")}));
        testenv::grabTo(m_master.get(), QStringLiteral("form_config_master.png"));
        // The second picture shows the same configuration to a user without administration.
        openMaster(Editor, m_config);
        testenv::grabTo(m_master.get(), QStringLiteral("form_config_master_editor.png"));
    }
};

// Creates the QApplication the windows need and runs the test slots. The class with Q_OBJECT is
// declared in this source, so its generated moc code is included right after.
QTEST_MAIN(TestFormConfigMaster)
#include "tst_formconfigmaster.moc"
