// The recycle bin of the data module against a real PostgreSQL: one row of each of
// the ten tables sent and taken back, any other module running nothing, failures said;
// the two bulk commands over ticked rows (the question, the pending tick, the view's
// filter, rows the user may not edit, a failing row, the position kept); and the
// user's marker colour.
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QDateTime>
#include <QtTest>
#include <memory>

namespace {

const QString AskSendAll = QStringLiteral(
    "Данная операция может занять несколько минут.Вы сможете изменить значения только у тех записей,к которым у Вас "
    "есть права на редактирование значений.Отправить все отмеченные позиции в корзину ?");
const QString EmptyForTrash = QStringLiteral("Список пуст, нет записей для удаления.");
const QString EmptyForChange = QStringLiteral("Список пуст, нет записей для изменения.");

// a list of tasks or deals shown in a banded view: key, counterparty, tick
struct TickedList {
    std::unique_ptr<ado::Query> query;
    std::unique_ptr<ado::DataSource> source;
    std::unique_ptr<grid::BandedTableView> view;
    grid::Column* key = nullptr;
    grid::Column* company = nullptr;
    grid::Column* tick = nullptr;
    int currentKey() { return query->fieldByName(query->keyFields().first()).asInteger(); }
};

} // namespace

class TestTrash : public QObject {
    Q_OBJECT
    TMessageScript script;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    // tasks 101..106 of counterparty 1 (the user's own) and 2 (another user's), as given
    TickedList taskList(const QString& filter = QString())
    {
        TickedList l;
        l.query = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        l.query->setSql(QStringLiteral("SELECT ID_CONTACT, ID_COMPANY, ID_CH, PRIMECHANIE FROM LIST_CONTACT_COMPANY "
                                       "WHERE coalesce(TRASH, 0) = 0 ORDER BY ID_CONTACT"));
        l.query->setUpdateTable(QStringLiteral("LIST_CONTACT_COMPANY"));
        l.query->setKeyFields({QStringLiteral("ID_CONTACT")});
        l.query->open();
        l.source = std::make_unique<ado::DataSource>(l.query.get());
        l.view = std::make_unique<grid::BandedTableView>();
        l.view->setDataSource(l.source.get());
        l.key = l.view->addColumn(QStringLiteral("ColKey"));
        l.key->setFieldName(QStringLiteral("ID_CONTACT"));
        l.company = l.view->addColumn(QStringLiteral("ColCompany"));
        l.company->setFieldName(QStringLiteral("ID_COMPANY"));
        l.tick = l.view->addColumn(QStringLiteral("ColTick"));
        l.tick->setFieldName(QStringLiteral("ID_CH"));
        if (!filter.isEmpty())
            l.view->filter()->addCondition(QStringLiteral("PRIMECHANIE"), grid::FilterOperator::NotEqual, filter);
        return l;
    }
    QList<int> trashedTasks()
    {
        QList<int> ids;
        const QString list = scalar(QStringLiteral(
            "SELECT string_agg(ID_CONTACT::text, ',' ORDER BY ID_CONTACT) FROM LIST_CONTACT_COMPANY WHERE TRASH = 1")).toString();
        for (const QString& id : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << id.toInt();
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow->CurrentUserId = 10;
        frm_ConectWindow->CurrentUserName = QStringLiteral("Анна Сергеевна");
        frm_ConectWindow->CurrentGroupId = 7;
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, COLOR_SCHLURER_MARKER, ID_GROUP) VALUES "
             "(10, 'Анна Сергеевна', 'anna', 'True', 255, 7), (11, 'Борис', 'boris', 'True', NULL, 7), "
             "(12, 'Вера', 'vera', 'True', 0, 7)");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Своя', 10), (2, 'Чужая', 11)");
        // group 7 may edit the rows of its users' own counterparties in tasks and deals,
        // and every counterparty, project, document and payment
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ONLY_USER_EDIT, ALL_EDIT) VALUES "
             "(7, 2, 'True', NULL), (7, 20, 'True', NULL), (7, 1, NULL, 'True'), (7, 3, NULL, 'True'), "
             "(7, 4, NULL, 'True'), (7, 5, NULL, 'True')");
        // the database knows the connection's user, as after a log-in
        testdb::logInAs(DataModule1->ADOConnection1, 10);
    }
    void cleanupTestCase()
    {
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        DataModule1->ADOConnection1->close();
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_DEAL");
        exec("ALTER TABLE LIST_CONTACT_COMPANY DROP CONSTRAINT IF EXISTS test_refused; "
             "ALTER TABLE LIST_DEAL DROP CONSTRAINT IF EXISTS test_refused");
        // ticked: 101 (own), 102 (another's), 104 (own), 106 (own); 103 'true', 105 NULL
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_CH, PRIMECHANIE) VALUES "
             "(101, 1, 10, 'True', 'a'), (102, 2, 11, 'True', 'b'), (103, 1, 10, 'true', 'c'), "
             "(104, 1, 10, 'True', 'd'), (105, 1, 10, NULL, 'e'), (106, 1, 10, 'True', 'f')");
    }
    void cleanup() { InstallMessageScript(nullptr); }

    // One row of each table into the recycle bin and back: the user's name and the
    // workstation's time on the way in, both kept on the way out; the table's other row
    // untouched.
    void sendAndRestoreOneRow_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("contact persons") << 0 << "LIST_CONTACT_MAN" << "ID_CONTACT_MAN";
        QTest::newRow("counterparties") << 1 << "COMPANY" << "ID_COMPANY";
        QTest::newRow("tasks") << 2 << "LIST_CONTACT_COMPANY" << "ID_CONTACT";
        QTest::newRow("projects") << 3 << "LIST_PROJECT_COMPANY" << "ID_LIST_PROJECT_COMPANY";
        QTest::newRow("documents") << 4 << "LIST_DOCUMENTS" << "ID_DOC";
        QTest::newRow("payments") << 5 << "LIST_MANYS" << "ID_MANY";
        QTest::newRow("stock documents") << 6 << "LIST_STOCK_DOC" << "ID_LIST_STOCK_DOC";
        QTest::newRow("attached files") << 12 << "LIST_ATACH_DOCUMENTS" << "ID_LIST_ATACH_DOC";
        QTest::newRow("stored e-mails") << 13 << "LIST_MSOUTLOOK_MESSAGES" << "ID_LIST_MSOUTLOOK_MESSAGES";
        QTest::newRow("deals") << 20 << "LIST_DEAL" << "ID_DEAL";
    }
    void sendAndRestoreOneRow()
    {
        QFETCH(int, module);
        QFETCH(QString, table);
        QFETCH(QString, key);
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (7), (8) ON CONFLICT DO NOTHING; "
                            "UPDATE %1 SET TRASH = 0, MANAGER_TRASH = NULL, DATE_TRASH = NULL WHERE %2 IN (7, 8)")
                 .arg(table, key));
        // tasks and deals of the user's own counterparty: rows he may edit
        if (module == 2 || module == 20)
            exec(QStringLiteral("UPDATE %1 SET ID_COMPANY = 1 WHERE %2 IN (7, 8)").arg(table, key));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(DataModule1->SendToTrash(module, 7));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        auto stored = [&](const QString& column, int id) {
            return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(column, table, key).arg(id));
        };
        QCOMPARE(stored("TRASH", 7).toInt(), 1);
        QCOMPARE(stored("MANAGER_TRASH", 7).toString(), QStringLiteral("Анна Сергеевна"));
        const QDateTime at = stored("DATE_TRASH", 7).toDateTime();
        QVERIFY2(at >= before && at <= after, qPrintable(at.toString(Qt::ISODate)));
        QCOMPARE(stored("TRASH", 8).toInt(), 0);
        QVERIFY(DataModule1->RestoreFromTrash(module, 7));
        QCOMPARE(stored("TRASH", 7).toInt(), 0);
        QCOMPARE(stored("MANAGER_TRASH", 7).toString(), QStringLiteral("Анна Сергеевна"));
        QCOMPARE(stored("DATE_TRASH", 7).toDateTime(), at);
        QVERIFY(script.said.empty());
    }

    // A module without a table of the recycle bin: false both ways, nothing said and
    // no statement run (the shared command keeps the text it had).
    void otherModuleRunsNothing_data()
    {
        QTest::addColumn<int>("module");
        QTest::newRow("goods") << 14;
        QTest::newRow("goods lines") << 15;
        QTest::newRow("7") << 7;
        QTest::newRow("negative") << -1;
    }
    void otherModuleRunsNothing()
    {
        QFETCH(int, module);
        DataModule1->ADOCommand_all->setCommandText(QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET TRASH = 1"));
        QVERIFY(!DataModule1->SendToTrash(module, 101));
        QVERIFY(!DataModule1->RestoreFromTrash(module, 101));
        QCOMPARE(DataModule1->ADOCommand_all->CommandText().text(), QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET TRASH = 1"));
        QVERIFY(trashedTasks().isEmpty());
        QVERIFY(script.said.empty());
    }

    // A statement the server refuses: its text in the information window, false, the
    // row as it was.
    void refusedStatementIsSaid()
    {
        exec("ALTER TABLE LIST_DEAL ADD CONSTRAINT test_refused CHECK (ID_DEAL <> 9 OR TRASH IS DISTINCT FROM 1)");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, TRASH, ID_COMPANY) VALUES (9, 0, 1)");
        QVERIFY(!DataModule1->SendToTrash(20, 9));
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY(script.said[0].text.startsWith(QStringLiteral("Ошибка перемещения записи в корзину: ")));
        QVERIFY(script.said[0].text.contains(QStringLiteral("test_refused")));
        QCOMPARE(scalar("SELECT TRASH FROM LIST_DEAL WHERE ID_DEAL = 9").toInt(), 0);
        exec("ALTER TABLE LIST_DEAL DROP CONSTRAINT test_refused; UPDATE LIST_DEAL SET TRASH = 1 WHERE ID_DEAL = 9; "
             "ALTER TABLE LIST_DEAL ADD CONSTRAINT test_refused CHECK (ID_DEAL <> 9 OR TRASH IS DISTINCT FROM 0)");
        QVERIFY(!DataModule1->RestoreFromTrash(20, 9));
        QVERIFY(script.said[1].text.startsWith(QStringLiteral("Ошибка восстановления записи из корзины: ")));
        QCOMPARE(scalar("SELECT TRASH FROM LIST_DEAL WHERE ID_DEAL = 9").toInt(), 1);
    }

    // Every ticked row the view shows and the user may edit goes to the recycle bin;
    // another user's row, 'true', NULL and rows hidden by the view's filter stay.
    void ticksSentUnderTheEditRight_data()
    {
        QTest::addColumn<QString>("hiddenByFilter");   // PRIMECHANIE the view leaves out
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("trashed");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("all shown, current stays") << QString() << 105 << QList<int>{101, 104, 106} << 105;
        QTest::newRow("view filter leaves 104 out") << "d" << 103 << QList<int>{101, 106} << 103;
        QTest::newRow("current row sent: the list's first row") << QString() << 104 << QList<int>{101, 104, 106} << 102;
    }
    void ticksSentUnderTheEditRight()
    {
        QFETCH(QString, hiddenByFilter);
        QFETCH(int, current);
        QFETCH(QList<int>, trashed);
        QFETCH(int, currentAfter);
        TickedList l = taskList(hiddenByFilter);
        QVERIFY(l.query->locate(QStringLiteral("ID_CONTACT"), current));
        script.answers = {true};
        DataModule1->SendMarkedRowsToTrash(l.query.get(), l.key, 2, l.view.get(), l.company);
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{AskSendAll});
        QCOMPARE(trashedTasks(), trashed);
        // another user's row stays, ticked, in the reopened list
        QVERIFY(l.query->active());
        QCOMPARE(l.currentKey(), currentAfter);
        QVERIFY(l.query->locate(QStringLiteral("ID_CONTACT"), 102));
        QCOMPARE(l.query->fieldByName(QStringLiteral("ID_CH")).asString(), QStringLiteral("True"));
        QVERIFY(!l.view->isUpdating());
        QCOMPARE(script.said.size(), size_t(1));   // refusals say nothing
        QCOMPARE(scalar("SELECT MANAGER_TRASH FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toString(),
                 QStringLiteral("Анна Сергеевна"));
    }

    // The tick the user set last and that is still pending is stored first; "no"
    // changes nothing, not even that tick.
    void pendingTickAndNoAnswer_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<int>>("trashed");
        QTest::addColumn<QString>("storedTick");
        QTest::newRow("yes") << true << QList<int>{101, 104, 105, 106} << "True";
        QTest::newRow("no") << false << QList<int>{} << QString();
    }
    void pendingTickAndNoAnswer()
    {
        QFETCH(bool, answer);
        QFETCH(QList<int>, trashed);
        QFETCH(QString, storedTick);
        TickedList l = taskList();
        QVERIFY(l.query->locate(QStringLiteral("ID_CONTACT"), 105));
        l.query->edit();
        l.query->fieldByName(QStringLiteral("ID_CH")).setValue(QStringLiteral("True"));
        script.answers = {answer};
        DataModule1->SendMarkedRowsToTrash(l.query.get(), l.key, 2, l.view.get(), l.company);
        QCOMPARE(trashedTasks(), trashed);
        QCOMPARE(scalar("SELECT ID_CH FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 105").toString(), storedTick);
    }

    // Empty and closed lists: the plain message only, no question, nothing run.
    void emptyOrClosedList_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("empty") << false;
        QTest::newRow("closed") << true;
    }
    void emptyOrClosedList()
    {
        QFETCH(bool, closed);
        exec("DELETE FROM LIST_CONTACT_COMPANY");
        TickedList l = taskList();
        if (closed)
            l.query->close();
        DataModule1->SendMarkedRowsToTrash(l.query.get(), l.key, 2, l.view.get(), l.company);
        DataModule1->SetFieldForMarkedRows(2, l.query.get(), QStringLiteral("x"), QStringLiteral("PRIMECHANIE"),
                                           QStringLiteral("ID_COMPANY"), QStringLiteral("ID_CONTACT"), l.view.get());
        QCOMPARE(script.texts(TMessageScript::Plain), (QStringList{EmptyForTrash, EmptyForChange}));
        QCOMPARE(script.said.size(), size_t(2));
        QVERIFY(!l.view->isUpdating());
    }

    // A row whose send fails says so and the walk goes on; the rows done stay done.
    void failingRowDoesNotStopTheWalk()
    {
        exec("ALTER TABLE LIST_CONTACT_COMPANY ADD CONSTRAINT test_refused CHECK (ID_CONTACT <> 104 OR TRASH IS DISTINCT FROM 1)");
        TickedList l = taskList();
        script.answers = {true};
        DataModule1->SendMarkedRowsToTrash(l.query.get(), l.key, 2, l.view.get(), l.company);
        QCOMPARE(trashedTasks(), (QList<int>{101, 106}));
        const QStringList info = script.texts(TMessageScript::Info);
        QCOMPARE(info.size(), 1);
        QVERIFY(info[0].startsWith(QStringLiteral("Ошибка перемещения записи в корзину: ")));
    }

    // One column set on every ticked row the user may edit, no question; a refused post
    // ends the walk quietly and the rows posted before keep their value.
    void setFieldForTickedRows_data()
    {
        QTest::addColumn<bool>("refuse104");
        QTest::addColumn<QString>("changed");   // ids whose PRIMECHANIE became "готово"
        QTest::newRow("all editable ticked rows") << false << "101,104,106";
        QTest::newRow("a refused post stops the walk") << true << "101";
    }
    void setFieldForTickedRows()
    {
        QFETCH(bool, refuse104);
        QFETCH(QString, changed);
        if (refuse104)
            exec("ALTER TABLE LIST_CONTACT_COMPANY ADD CONSTRAINT test_refused CHECK (ID_CONTACT <> 104 OR PRIMECHANIE <> 'готово')");
        TickedList l = taskList();
        QVERIFY(l.query->locate(QStringLiteral("ID_CONTACT"), 103));
        DataModule1->SetFieldForMarkedRows(2, l.query.get(), QStringLiteral("готово"), QStringLiteral("PRIMECHANIE"),
                                           QStringLiteral("ID_COMPANY"), QStringLiteral("ID_CONTACT"), l.view.get());
        QCOMPARE(scalar("SELECT string_agg(ID_CONTACT::text, ',' ORDER BY ID_CONTACT) FROM LIST_CONTACT_COMPANY "
                        "WHERE PRIMECHANIE = 'готово'").toString(), changed);
        QVERIFY(script.said.empty());
        QCOMPARE(l.currentKey(), 103);
        QVERIFY(!l.view->isUpdating());
        // the list shows what is stored, the refused row too
        QCOMPARE(l.query->state(), ado::DataSetState::Browse);
        QVERIFY(l.query->locate(QStringLiteral("ID_CONTACT"), 104));
        QCOMPARE(l.query->fieldByName(QStringLiteral("PRIMECHANIE")).asString(),
                 refuse104 ? QStringLiteral("d") : QStringLiteral("готово"));
    }

    // The user's marker colour: none (NULL or 0) and an unknown user give 0.
    void markerColour_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("colour");
        QTest::newRow("set") << 10 << 255;
        QTest::newRow("NULL") << 11 << 0;
        QTest::newRow("0") << 12 << 0;
        QTest::newRow("no such user") << 99 << 0;
    }
    void markerColour()
    {
        QFETCH(int, user);
        QFETCH(int, colour);
        QCOMPARE(DataModule1->GetUserMarkerColor(user), colour);
    }
};

QTEST_MAIN(TestTrash)
#include "tst_trash.moc"
