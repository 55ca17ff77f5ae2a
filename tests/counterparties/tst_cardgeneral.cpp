// The general page of both counterparty cards against a real PostgreSQL, logged in as a
// user who may edit only his own counterparties: the lists under the card's one edit
// right, the default requisites, the main number, the private person's name and dates,
// public access, the history, the holding, the agent, the contact persons' positions,
// the re-reads that come back to their row, and the print-out without its setting.
#include "AdminWindows.h"
#include "CompanyCard.h"
#include "CompanyPickerDriver.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ReferenceListHooks.h"
#include "TaskListHooks.h"
#include "TDataModule1.h"
#include "TDataModule_COMPANY_DESCRIPT_YUR.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_ReportCompanyDiscript.h"
#include "ReferenceListDriver.h"
#include "Tfrm_SoftPhone.h"
#include "Tfrm_TempMessage.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/DataEditor.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString Password = QStringLiteral("Пароль-1");
const QString NoEditRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");

} // namespace

class TestCardGeneral : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    std::unique_ptr<ado::Query> list;
    std::unique_ptr<ado::DataSource> source;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant stored(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    ado::DataSource* listOf(int Id)
    {
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(QStringLiteral("SELECT %1 AS ID_COMPANY").arg(Id));
        list->open();
        source = std::make_unique<ado::DataSource>(list.get());
        return source.get();
    }
    // opens the card of counterparty Id, runs Action inside it and closes it (the close
    // question, if any, is answered "no")
    bool withCard(int Id, const std::function<void(TCompanyCard*)>& Action)
    {
        bool done = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* card = qobject_cast<TCompanyCard*>(QApplication::activeModalWidget());
            if (!card || !card->isVisible())
                return;
            poll.stop();
            Action(card);
            card->reject();
            done = true;
        });
        poll.start();
        mw->OpenCompanyCard(listOf(Id));
        return done;
    }
    QStringList said(TMessageScript::Kind kind) const { return script.texts(kind); }
    static TGeneralList* listNamed(TCompanyCard* c, const QString& name)
    {
        TGeneralList* l = c->GeneralList(name);
        if (!l->List->active())
            c->ReopenForCompany(l->List);
        return l;
    }

    // the rows of the general page's lists, as every test starts with them
    void seedLists()
    {
        exec("DELETE FROM LIST_CONTACT_MAN; DELETE FROM LIST_TELEPHONES; DELETE FROM LIST_ADD_ADDRESS_COMPANY; "
             "DELETE FROM LIST_REQUIS_COMPANY; DELETE FROM LIST_REQUIS_FIZ; DELETE FROM LIST_EMAIL_CLIENT; "
             "DELETE FROM LIST_SKYPE_NUMBERS; DELETE FROM LIST_ADD_URL_ADDRESS_COMPANY; DELETE FROM LIST_SPR_TIP_ADDRESS");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, SEX) VALUES "
             "(120, 1, 'Сто двадцать', 'Мужской'), (12, 1, 'Двенадцать', 'Мужской'), (61, 6, 'Чужой', 'Мужской'), "
             "(22, 2, 'Сын', 'Мужской'), (21, 2, 'Жена', 'Женский'), (71, 7, 'Муж', 'Мужской')");
        exec("INSERT INTO LIST_TELEPHONES (ID_TELPHONE, ID_COMPANY, TELEPHONE, ID_CONTACT_MAN, ISMAIN) VALUES "
             "(901, 1, '111', NULL, true), (902, 1, '222', 12, false), (903, 1, '333', 120, false), "
             "(961, 6, '666', NULL, false), (921, 2, '222-2', NULL, false), (971, 7, '777', NULL, false)");
        exec("INSERT INTO LIST_SPR_TIP_ADDRESS (ID_TIP_ADDRESS, TIP_ADDRESS) VALUES (1, 'Почтовый'), (2, 'Склад')");
        exec("INSERT INTO LIST_ADD_ADDRESS_COMPANY (ID_LIST_ADD_ADDRESS_COMPANY, ID_COMPANY, ADD_ADDRESS_COMPANY, ID_TIP_ADDRESS) "
             "VALUES (70, 1, 'Семьдесят', 1), (7, 1, 'Семь', 1), (660, 6, 'Чужой адрес', 1), (210, 2, 'Дом', 1), "
             "(710, 7, 'Чужой дом', 1)");
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, KR_NAME, USE_DEFAULT) VALUES "
             "(31, 1, 'Первые', 'True'), (32, 1, 'Вторые', 'False'), (33, 1, 'Третьи', NULL), (34, 2, 'Свои', 'False'), (36, 6, 'Чужие', 'False'), "
             "(37, 7, 'Чужие', 'False')");
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_LIST_REQUIS_FIZ, ID_COMPANY, FIO_REQUIS_FIZ, USE_DEFAULT) VALUES "
             "(41, 1, 'Иванов', 'True'), (42, 1, 'Петров', 'False'), (44, 2, 'Свой', 'False'), (46, 6, 'Чужой', 'False'), (47, 7, 'Чужой', 'False')");
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        exec("UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = NULL WHERE ID_MANAGER = 10");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Борис', 'boris', 'True')");
        // 1 own legal entity, 2 own private person, 6 another user's legal entity, 7 another user's private person
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, PUBLIC_COMPANY, DATA_INPUT, "
             "MANAGER_NAME_CREATER_COMPANY) VALUES "
             "(1, 'Ромашка', 10, 1, 'False', '2026-01-05 09:30', 'admin'), (2, 'Иванов Иван ', 10, 2, 'False', now(), 'admin'), "
             "(6, 'Чужая', 11, 1, 'False', now(), 'Борис'), (7, 'Петров Пётр ', 11, 2, 'False', now(), 'Борис'), "
             "(8, 'Агент', 10, 1, 'False', now(), 'admin')");
        exec("INSERT INTO LIST_HISTORY_SAVE_COMPANY (ID_COMPANY, ID_MANAGER, MANAGER_NAME, DATA_CHANCH) VALUES "
             "(1, 10, 'admin', '2026-02-01 10:15:00'), (1, 11, 'Борис', '2026-02-03 16:45:30')");
        counterparties::InstallCompanyCards();
        communications::InstallCommunicationWindows();
        counterparties::InstallReferenceListWindows();
        counterparties::InstallCounterpartyAdminWindows();
        counterparties::InstallCompanyPicker();
        tasks::InstallReferenceListWindows();
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
    }
    void cleanupTestCase()
    {
        list.reset();
        source.reset();
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        seedLists();
    }

    // --- every list under the card's one edit right ---

    void gate_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("command");   // add, save, delete, enter, pending, lookupYes
        QTest::addColumn<QString>("check");     // SQL counting what the command leaves
        QTest::addColumn<int>("allowedCount");
        QTest::addColumn<int>("refusedCount");
        const QList<std::pair<int, bool>> cards = {{1, true}, {6, false}, {2, true}, {7, false}};
        struct Case { const char* list; const char* command; const char* check; int allowed; int refused; };
        const Case cases[] = {
            {"phones", "add", "SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = %1 AND TELEPHONE IS NULL", 1, 0},
            {"emails", "add", "SELECT count(*) FROM LIST_EMAIL_CLIENT WHERE ID_COMPANY = %1", 1, 0},
            {"skype", "add", "SELECT count(*) FROM LIST_SKYPE_NUMBERS WHERE ID_COMPANY = %1", 1, 0},
            {"web", "add", "SELECT count(*) FROM LIST_ADD_URL_ADDRESS_COMPANY WHERE ID_COMPANY = %1", 1, 0},
            {"requisitesYur", "add", "SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = %1 AND KR_NAME IS NULL", 1, 0},
            {"phones", "save", "SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = %1 AND TELEPHONE = 'новый'", 1, 0},
            {"skype", "pending", "SELECT count(*) FROM LIST_SKYPE_NUMBERS WHERE ID_COMPANY = %1 AND SKYPE_NAME = 'новый'", 1, 0},
            {"contacts", "save", "SELECT count(*) FROM LIST_CONTACT_MAN WHERE ID_COMPANY = %1 AND DISCRIPTION_CONTACT_MAN = 'новый'", 1, 0},
            {"contacts", "enter", "SELECT count(*) FROM LIST_CONTACT_MAN WHERE ID_COMPANY = %1 AND DISCRIPTION_CONTACT_MAN = 'новый'", 1, 0},
            {"contacts", "pending", "SELECT count(*) FROM LIST_CONTACT_MAN WHERE ID_COMPANY = %1 AND DISCRIPTION_CONTACT_MAN = 'новый'", 1, 0},
            {"contacts", "lookupYes", "SELECT count(*) FROM LIST_CONTACT_MAN WHERE ID_COMPANY = %1 AND SEX = 'Женский' AND ID_CONTACT_MAN <> 21", 1, 0},
            {"addresses", "save", "SELECT count(*) FROM LIST_ADD_ADDRESS_COMPANY WHERE ID_COMPANY = %1 AND PRIM_ADDRESS_COMPANY = 'новый'", 1, 0},
            {"addresses", "pending", "SELECT count(*) FROM LIST_ADD_ADDRESS_COMPANY WHERE ID_COMPANY = %1 AND PRIM_ADDRESS_COMPANY = 'новый'", 1, 0},
            {"requisitesFiz", "pending", "SELECT count(*) FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = %1 AND FIO_REQUIS_FIZ = 'новый'", 1, 0},
            {"requisitesYur", "delete", "SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = %1", -1, 0},
            {"phones", "delete", "SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = %1", -1, 0},
        };
        for (const auto& [company, allowed] : cards)
            for (const Case& c : cases)
                QTest::addRow("%s %s, counterparty %d", c.list, c.command, company)
                    << company << c.list << c.command << QString::fromUtf8(c.check).arg(company)
                    << (allowed ? c.allowed : c.refused) << c.refused;
    }
    void gate()
    {
        QFETCH(int, company);
        QFETCH(QString, list);
        QFETCH(QString, command);
        QFETCH(QString, check);
        QFETCH(int, allowedCount);
        const int before = stored(check).toInt();
        bool panel = false;
        QVERIFY(withCard(company, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, list);
            const QString text = list == QLatin1String("phones")   ? QStringLiteral("TELEPHONE")
                                 : list == QLatin1String("skype")  ? QStringLiteral("SKYPE_NAME")
                                 : list == QLatin1String("contacts") ? QStringLiteral("DISCRIPTION_CONTACT_MAN")
                                 : list == QLatin1String("addresses") ? QStringLiteral("PRIM_ADDRESS_COMPANY")
                                 : list == QLatin1String("requisitesFiz") ? QStringLiteral("FIO_REQUIS_FIZ")
                                                                        : QString();
            auto typeInto = [&] {
                if (l->List->isEmpty()) {
                    l->List->insert();
                    l->List->fieldByName(QStringLiteral("ID_COMPANY")).setValue(company);
                } else {
                    l->List->edit();
                }
                l->List->fieldByName(text).setValue(QStringLiteral("новый"));
            };
            if (command == QLatin1String("add")) {
                l->AddButton->trigger();
                if (l->List->state() != ado::DataSetState::Browse)
                    l->List->cancel();
            } else if (command == QLatin1String("save")) {
                typeInto();
                l->SaveButton->trigger();
            } else if (command == QLatin1String("enter")) {
                typeInto();
                l->View->OnEditKeyDown(l->View, nullptr, Qt::Key_Return);
            } else if (command == QLatin1String("pending")) {
                typeInto();
                c->SavePendingCardEdits();
            } else if (command == QLatin1String("lookupYes")) {
                script.answers = {true};
                l->List->first();
                l->List->edit();
                l->List->fieldByName(QStringLiteral("SEX")).setValue(QStringLiteral("Женский"));
                l->List->post();   // as the grid posts a changed cell
            } else if (command == QLatin1String("delete")) {
                script.answers = {true};
                l->DeleteButton->trigger();
            }
            panel = !c->GroupBox_read_only->isHidden();
            if (l->List->state() != ado::DataSetState::Browse)
                l->List->cancel();
        }));
        QCOMPARE(stored(check).toInt() - before, allowedCount);
        // a refusal says so once and shows the panel; an allowed command says nothing of it
        const bool refused = allowedCount == 0;
        QCOMPARE(said(TMessageScript::Info).count(NoEditRight), refused ? 1 : 0);
        QCOMPARE(panel, refused);
    }

    // --- the lookup question ---

    void lookupQuestion_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no restores") << false;
        QTest::newRow("yes stores and stamps") << true;
    }
    void lookupQuestion()
    {
        QFETCH(bool, answer);
        QString shown;
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, QStringLiteral("contacts"));
            QVERIFY(l->List->locate(QStringLiteral("ID_CONTACT_MAN"), 12));
            script.answers = {answer};
            l->List->edit();
            l->List->fieldByName(QStringLiteral("SEX")).setValue(QStringLiteral("Женский"));
            l->List->post();
            shown = l->List->fieldByName(QStringLiteral("SEX")).asString();
        }));
        QCOMPARE(said(TMessageScript::Question).value(0),
                 QStringLiteral("Был использован скроллинг выпадающего списка значений ключевого поля. "
                                "Сохранить произведенные изменения в строке ?"));
        QCOMPARE(shown, answer ? QStringLiteral("Женский") : QStringLiteral("Мужской"));
        QCOMPARE(stored("SELECT SEX FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = 12").toString(), shown);
        QCOMPARE(stored("SELECT STATUS_CONTACT_MAN_DATE_CHANGED::date = current_date FROM LIST_CONTACT_MAN "
                        "WHERE ID_CONTACT_MAN = 12").toBool(),
                 answer);
        exec("UPDATE LIST_CONTACT_MAN SET SEX = 'Мужской', STATUS_CONTACT_MAN_DATE_CHANGED = NULL WHERE ID_CONTACT_MAN = 12");
    }

    // "yes" to the question and the server refuses the row: the list's own text, once;
    // the next refusal, with no question, is the grid's usual one
    void lookupStoreRefused()
    {
        exec("ALTER TABLE LIST_CONTACT_MAN ADD CONSTRAINT T_REFUSED CHECK (SEX <> 'Женский' AND CONTACT_MAN_NAME <> 'Отказ') "
             "NOT VALID");
        auto dropCheck = qScopeGuard([this] { exec("ALTER TABLE LIST_CONTACT_MAN DROP CONSTRAINT IF EXISTS T_REFUSED"); });
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, QStringLiteral("contacts"));
            QVERIFY(l->List->locate(QStringLiteral("ID_CONTACT_MAN"), 12));
            QAbstractItemModel* m = l->View->viewModel();
            const int row = l->View->rowOfRecord(l->List->recNo());
            const auto cell = [&](const char* field) {
                return m->index(row, l->View->columnByFieldName(QLatin1String(field))->index());
            };
            script.answers = {true};
            QVERIFY(!m->setData(cell("SEX"), QStringLiteral("Женский")));
            QTRY_COMPARE(said(TMessageScript::Plain), QStringList{QStringLiteral("Не удалось сохранить измененные данные в базе.")});
            l->List->cancel();
            QVERIFY(!m->setData(cell("contact_man_name"), QStringLiteral("Отказ")));
            QTRY_COMPARE(said(TMessageScript::Info).size(), 1);
            QVERIFY(said(TMessageScript::Info).first().startsWith(QStringLiteral("Изменения не сохранены: ")));
            QCOMPARE(said(TMessageScript::Plain).size(), 1);
            l->List->cancel();
        }));
        QCOMPARE(stored("SELECT SEX FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = 12").toString(), QStringLiteral("Мужской"));
    }

    // --- one default requisites row of each kind ---

    void defaultRequisites_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("yurMarks");   // the keys marked afterwards, in order
        QTest::addColumn<QString>("fizMarks");
        QTest::addColumn<int>("questions");
        QTest::newRow("second legal row, yes") << "requisitesYur" << 32 << true << "32" << "41" << 1;
        QTest::newRow("second legal row, no") << "requisitesYur" << 33 << false << "31" << "41" << 1;
        QTest::newRow("unmark the legal default") << "requisitesYur" << 31 << true << "" << "41" << 0;
        QTest::newRow("second private row, yes") << "requisitesFiz" << 42 << true << "31" << "42" << 1;
    }
    void defaultRequisites()
    {
        QFETCH(QString, list);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QFETCH(QString, yurMarks);
        QFETCH(QString, fizMarks);
        QFETCH(int, questions);
        int focused = 0;
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, list);
            QVERIFY(l->List->locate(l->KeyField, key));
            script.answers = {answer};
            c->RequisitesDefaultToggled(*l);
            focused = l->List->fieldByName(l->KeyField).asInteger();
        }));
        QCOMPARE(focused, key);
        QCOMPARE(said(TMessageScript::Question).size(), questions);
        auto marks = [this](const QString& sql) { return stored(sql).toString(); };
        QCOMPARE(marks("SELECT coalesce(string_agg(ID_REQUIS::text, ',' ORDER BY ID_REQUIS), '') FROM LIST_REQUIS_COMPANY "
                       "WHERE ID_COMPANY = 1 AND USE_DEFAULT = 'True'"),
                 yurMarks);
        QCOMPARE(marks("SELECT coalesce(string_agg(ID_LIST_REQUIS_FIZ::text, ',' ORDER BY 1), '') FROM LIST_REQUIS_FIZ "
                       "WHERE ID_COMPANY = 1 AND USE_DEFAULT = 'True'"),
                 fizMarks);
        // "no" stores nothing at all: the row keeps its empty mark
        if (!answer)
            QVERIFY(stored("SELECT USE_DEFAULT FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = 33").isNull());
        exec("UPDATE LIST_REQUIS_COMPANY SET USE_DEFAULT = CASE ID_REQUIS WHEN 31 THEN 'True' WHEN 33 THEN NULL ELSE 'False' END");
        exec("UPDATE LIST_REQUIS_FIZ SET USE_DEFAULT = CASE ID_LIST_REQUIS_FIZ WHEN 41 THEN 'True' ELSE 'False' END");
    }

    void defaultRequisitesRefused()
    {
        QVERIFY(withCard(6, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, QStringLiteral("requisitesYur"));
            script.answers = {true};
            c->RequisitesDefaultToggled(*l);
        }));
        QCOMPARE(stored("SELECT USE_DEFAULT FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = 36").toString(), QStringLiteral("False"));
        QCOMPARE(said(TMessageScript::Info), QStringList{NoEditRight});
    }

    // --- the main number ---

    void mainNumber()
    {
        QString picked;
        int pickedPerson = 0;
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, QStringLiteral("phones"));
            // a person's phone marked: every other phone of the counterparty loses its mark
            QVERIFY(l->List->locate(QStringLiteral("ID_TELPHONE"), 903));
            c->MainPhoneToggled();
            QCOMPARE(l->List->fieldByName(QStringLiteral("ID_TELPHONE")).asInteger(), 903);
            QVERIFY(l->List->fieldByName(QStringLiteral("ISMAIN")).value().toBool());
            int company = 1;
            picked = mw->PickPhoneNumber(company, pickedPerson);
        }));
        QCOMPARE(stored("SELECT string_agg(ID_TELPHONE::text, ',') FROM LIST_TELEPHONES WHERE ID_COMPANY = 1 AND ISMAIN").toString(),
                 QStringLiteral("903"));
        QCOMPARE(picked, QStringLiteral("333"));
        QCOMPARE(pickedPerson, 120);
        // unmarking leaves none
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, QStringLiteral("phones"));
            QVERIFY(l->List->locate(QStringLiteral("ID_TELPHONE"), 903));
            c->MainPhoneToggled();
        }));
        QCOMPARE(stored("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 1 AND ISMAIN").toInt(), 0);
        // without the right nothing is stored
        QVERIFY(withCard(6, [&](TCompanyCard* c) {
            listNamed(c, QStringLiteral("phones"));
            c->MainPhoneToggled();
        }));
        QCOMPARE(stored("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 6 AND ISMAIN").toInt(), 0);
        QCOMPARE(said(TMessageScript::Info), QStringList{NoEditRight});
        exec("UPDATE LIST_TELEPHONES SET ISMAIN = (ID_TELPHONE = 901)");
    }

    // --- re-reads come back to exactly the focused key ---

    void rereadReturnsToKey()
    {
        int person = 0, address = 0;
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            TGeneralList* contacts = listNamed(c, QStringLiteral("contacts"));
            QVERIFY(contacts->List->locate(QStringLiteral("ID_CONTACT_MAN"), 12));
            contacts->RefreshButton->trigger();
            person = contacts->List->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger();
            TGeneralList* addresses = listNamed(c, QStringLiteral("addresses"));
            QVERIFY(addresses->List->locate(QStringLiteral("ID_LIST_ADD_ADDRESS_COMPANY"), 7));
            addresses->RefreshButton->trigger();
            address = addresses->List->fieldByName(QStringLiteral("ID_LIST_ADD_ADDRESS_COMPANY")).asInteger();
        }));
        QCOMPARE(person, 12);
        QCOMPARE(address, 7);
    }

    // --- extra addresses: delete and the pending save ---

    void addressDelete()
    {
        exec("INSERT INTO LIST_ADD_ADDRESS_COMPANY (ID_LIST_ADD_ADDRESS_COMPANY, ID_COMPANY, ADD_ADDRESS_COMPANY) VALUES (99, 1, 'Удалить')");
        int rows = -1;
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, QStringLiteral("addresses"));
            QVERIFY(l->List->locate(QStringLiteral("ID_LIST_ADD_ADDRESS_COMPANY"), 99));
            script.answers = {true};
            l->DeleteButton->trigger();
            rows = l->List->recordCount();
        }));
        QCOMPARE(said(TMessageScript::Question), QStringList{"Вы действительно хотите удалить выбранный адрес?"});
        QCOMPARE(stored("SELECT count(*) FROM LIST_ADD_ADDRESS_COMPANY WHERE ID_LIST_ADD_ADDRESS_COMPANY = 99").toInt(), 0);
        QCOMPARE(rows, 2);
    }

    // --- contact persons ---

    void positionPick_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("person");
        QTest::addColumn<bool>("storedAtOnce");
        QTest::newRow("legal card stores and stamps") << 1 << 12 << true;
        QTest::newRow("private card waits") << 2 << 21 << false;
    }
    void positionPick()
    {
        QFETCH(int, company);
        QFETCH(int, person);
        QFETCH(bool, storedAtOnce);
        // the real positions list: "Директор" picked
        exec("DELETE FROM LIST_SPR_DISCRIPT_CONTACT_MAN; "
             "INSERT INTO LIST_SPR_DISCRIPT_CONTACT_MAN (DISCRIPTION_CONTACT_MAN) VALUES ('Бухгалтер'), ('Директор')");
        testwin::pickInList(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), QStringLiteral("Директор"));
        bool saveEnabled = false;
        QVERIFY(withCard(company, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, QStringLiteral("contacts"));
            QVERIFY(l->List->locate(QStringLiteral("ID_CONTACT_MAN"), person));
            c->ContactManPositionClick();
            saveEnabled = l->SaveButton->isEnabled();
            if (l->List->state() != ado::DataSetState::Browse)
                l->List->cancel();
        }));
        QCOMPARE(saveEnabled, !storedAtOnce);
        QCOMPARE(stored(QStringLiteral("SELECT coalesce(DISCRIPTION_CONTACT_MAN, '') FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = %1")
                            .arg(person))
                     .toString(),
                 storedAtOnce ? QStringLiteral("Директор") : QString());
        QCOMPARE(stored(QStringLiteral("SELECT STATUS_CONTACT_MAN_DATE_CHANGED::date = current_date FROM LIST_CONTACT_MAN "
                                       "WHERE ID_CONTACT_MAN = %1").arg(person))
                     .toBool(),
                 storedAtOnce);
        exec("UPDATE LIST_CONTACT_MAN SET DISCRIPTION_CONTACT_MAN = NULL, STATUS_CONTACT_MAN_DATE_CHANGED = NULL");
    }

    void contactTrash()
    {
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[1].SendTrash = true;
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES (62, 6, 'Чужой второй'), "
             "(13, 1, 'Тринадцать')");
        for (auto [company, person] : {std::pair{6, 62}, std::pair{1, 13}})
            QVERIFY(withCard(company, [&, person = person](TCompanyCard* c) {
                TGeneralList* l = listNamed(c, QStringLiteral("contacts"));
                QVERIFY(l->List->locate(QStringLiteral("ID_CONTACT_MAN"), person));
                l->View->setFocusedRecord(l->List->recNo());
                script.answers = {true};
                c->ContactManTrashClick();
            }));
        DataModule1->ModuleRights = saved;
        QCOMPARE(stored("SELECT coalesce(TRASH, 0) FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = 62").toInt(), 0);
        QCOMPARE(stored("SELECT coalesce(TRASH, 0) FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = 13").toInt(), 1);
        QCOMPARE(said(TMessageScript::Info), QStringList{NoEditRight});
        QCOMPARE(said(TMessageScript::Question), QStringList{"Отправить указанную позицию в корзину ?"});
    }

    // --- the private person's name and dates ---

    void fullName_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("full");
        QTest::newRow("surname alone") << "Иванов" << "" << "" << "Иванов  ";
        QTest::newRow("surname and name") << "Иванов" << "Иван" << "" << "Иванов Иван ";
        QTest::newRow("no name") << "Иванов" << "" << "Петрович" << "Иванов  Петрович";
        QTest::newRow("untrimmed") << " Иванов" << "Иван " << "Петрович" << " Иванов Иван  Петрович";
    }
    void fullName()
    {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, patronymic);
        QFETCH(QString, full);
        QCOMPARE(TCompanyCard::FullNameOf(surname, name, patronymic), full);
        // typed into the private card's editors, the row's name follows each change
        QString rowName;
        bool saveEnabled = false;
        QVERIFY(withCard(2, [&](TCompanyCard* c) {
            const std::pair<const char*, QString> typed[] = {
                {"EditFAM_FIZ", surname}, {"EditNAME_FIZ", name}, {"EditOTCH_FIZ", patronymic}};
            for (const auto& [editor, text] : typed) {
                auto* e = c->findChild<layout::DataEditor*>(QLatin1String(editor));
                auto* line = qobject_cast<QLineEdit*>(e->editorWidget());
                QVERIFY(line);
                line->setFocus();
                line->selectAll();
                if (text.isEmpty())
                    line->del();
                else
                    for (const QChar ch : text)   // one character at a time, as typed
                        line->insert(QString(ch));
            }
            c->findChild<layout::DataEditor*>(QStringLiteral("EditFAM_LAT_FIZ"))->editorWidget()->setFocus();
            QApplication::processEvents();
            rowName = c->ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).asString();
            saveEnabled = c->findChild<QAction*>(QStringLiteral("ActionSave"))->isEnabled();
            c->ADOQuery1->cancel();
        }));
        QCOMPARE(rowName, full);
        QVERIFY(saveEnabled);
    }

    void latinNameChangesNothing()
    {
        QString rowName;
        QVERIFY(withCard(2, [&](TCompanyCard* c) {
            auto* e = c->findChild<layout::DataEditor*>(QStringLiteral("EditFAM_LAT_FIZ"));
            auto* line = qobject_cast<QLineEdit*>(e->editorWidget());
            line->insert(QStringLiteral("Ivanov"));
            rowName = c->ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).asString();
            c->ADOQuery1->cancel();
        }));
        QCOMPARE(rowName, QStringLiteral("Иванов Иван "));
    }

    void citizenshipPick()
    {
        // the real countries list: "Франция" picked
        exec("INSERT INTO S_COUNTRY (NAME) VALUES ('Италия'), ('Франция')");
        testwin::pickInList(QStringLiteral("Tfrm_SelectCountry"), QStringLiteral("Франция"));
        bool saveEnabled = false;
        QString shown;
        QVERIFY(withCard(2, [&](TCompanyCard* c) {
            auto* e = c->findChild<layout::DataEditor*>(QStringLiteral("EditGRAJD_ANKT"));
            e->clickButton(0);
            saveEnabled = c->findChild<QAction*>(QStringLiteral("ActionSave"))->isEnabled();
            shown = e->value().toString();
            c->ToolButton5Click();
        }));
        QVERIFY(saveEnabled);
        QCOMPARE(shown, QStringLiteral("Франция"));
        QCOMPARE(stored("SELECT GRAJD_ANKT FROM COMPANY WHERE ID_COMPANY = 2").toString(), QStringLiteral("Франция"));
    }

    // "Регион": the real list window with the regions; the chosen one waits in the row
    // for "Сохранить".
    void regionPick()
    {
        admin::InstallAdminServices();
        exec("INSERT INTO S_REGION (NAME) VALUES ('Поволжье'), ('Урал')");
        QStringList offered;
        bool saveEnabled = false;
        QString shown;
        QVERIFY(withCard(2, [&](TCompanyCard* c) {
            auto* e = c->findChild<layout::DataEditor*>(QStringLiteral("EditREGION"));
            // the list window is driven once it is up
            testwin::chooseInReferenceListWhenShown(this, offered, QStringLiteral("Поволжье"));
            e->clickButton(0);
            saveEnabled = c->findChild<QAction*>(QStringLiteral("ActionSave"))->isEnabled();
            shown = e->value().toString();
            c->ToolButton5Click();
        }));
        offered.sort();
        QCOMPARE(offered, (QStringList{"Поволжье", "Урал"}));
        QVERIFY(saveEnabled);
        QCOMPARE(shown, QStringLiteral("Поволжье"));
        QCOMPARE(stored("SELECT REGION FROM COMPANY WHERE ID_COMPANY = 2").toString(), QStringLiteral("Поволжье"));
        QVERIFY(said(TMessageScript::Plain).isEmpty());
        exec("DELETE FROM S_REGION");
    }

    void maskedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");     // empty: stored
        QTest::addColumn<QString>("storedDate");  // what the row holds afterwards
        QTest::newRow("a real date") << "15.03.1980" << "" << "1980-03-15";
        QTest::newRow("31 February") << "31.02.2020" << "Такой даты нет: 31.02.2020" << "";
        QTest::newRow("half filled") << "12.0_.____" << "Дата введена не полностью: 12.0_.____" << "";
        QTest::newRow("emptied") << "__.__.____" << "" << "";
    }
    void maskedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, storedDate);
        exec("UPDATE COMPANY SET DR_COMPANY = NULL WHERE ID_COMPANY = 2");
        bool accepted = false;
        QVERIFY(withCard(2, [&](TCompanyCard* c) {
            accepted = c->StoreMaskedDate(QStringLiteral("DR_COMPANY"), typed);
            if (c->ADOQuery1->state() != ado::DataSetState::Browse)
                c->ToolButton5Click();
        }));
        QCOMPARE(accepted, message.isEmpty());
        QCOMPARE(said(TMessageScript::Info), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(stored("SELECT coalesce(DR_COMPANY::date::text, '') FROM COMPANY WHERE ID_COMPANY = 2").toString(), storedDate);
    }

    // --- header commands ---

    void publicAccess_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("after");
        QTest::newRow("open") << "N_OPEN_ACCESS" << "False" << true << "True";
        QTest::newRow("open, no") << "N_OPEN_ACCESS" << "False" << false << "False";
        QTest::newRow("close") << "N_CLOSE_ACCESS" << "True" << true << "False";
    }
    void publicAccess()
    {
        QFETCH(QString, command);
        QFETCH(QString, before);
        QFETCH(bool, answer);
        QFETCH(QString, after);
        exec(QStringLiteral("UPDATE COMPANY SET PUBLIC_COMPANY = '%1' WHERE ID_COMPANY = 1").arg(before));
        bool openEnabled = false, closeEnabled = false;
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            script.answers = {answer};
            c->ServiceCommand(c->ActionNamed(command));
            openEnabled = c->ActionNamed(QStringLiteral("N_OPEN_ACCESS"))->isEnabled();
            closeEnabled = c->ActionNamed(QStringLiteral("N_CLOSE_ACCESS"))->isEnabled();
        }));
        QCOMPARE(stored("SELECT PUBLIC_COMPANY FROM COMPANY WHERE ID_COMPANY = 1").toString(), after);
        if (answer) {
            QCOMPARE(openEnabled, after == QLatin1String("False"));
            QCOMPARE(closeEnabled, after == QLatin1String("True"));
        }
        exec("UPDATE COMPANY SET PUBLIC_COMPANY = 'False'");
    }

    void publicAccessRefused()
    {
        QVERIFY(withCard(6, [&](TCompanyCard* c) {
            script.answers = {true};
            c->ServiceCommand(c->ActionNamed(QStringLiteral("N_OPEN_ACCESS")));
        }));
        QCOMPARE(stored("SELECT PUBLIC_COMPANY FROM COMPANY WHERE ID_COMPANY = 6").toString(), QStringLiteral("False"));
        QCOMPARE(said(TMessageScript::Info), QStringList{NoEditRight});
        QVERIFY(said(TMessageScript::Question).isEmpty());
    }

    void history()
    {
        QString memo;
        bool shown = false;
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_TempMessage*>(w) != nullptr; },
                                    [&](QWidget* w) { memo = static_cast<Tfrm_TempMessage*>(w)->MemoText(); }, shown);
            c->ServiceCommand(c->ActionNamed(QStringLiteral("N_HISTORY")));
        }));
        QVERIFY(shown);
        QCOMPARE(memo.split(QLatin1Char('\n')),
                 QStringList({"История изменений",
                              "Контрагент добавлен в базу данных: 05.01.2026 09:30:00 Пользователем: admin",
                              "Данные контрагента изменены: admin Date: 01.02.2026 10:15:00",
                              "Данные контрагента изменены: Борис Date: 03.02.2026 16:45:30"}));
    }

    void holding_data()
    {
        QTest::addColumn<QString>("holding");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << "" << "Компания Ромашка не входит в состав ни одного из холдингов.";
        QTest::newRow("with a quote") << "Рога 'и' копыта" << "";
    }
    void holding()
    {
        QFETCH(QString, holding);
        QFETCH(QString, message);
        if (!holding.isEmpty()) {
            exec(QStringLiteral("INSERT INTO LIST_HOLDING (ID_LIST_HOLDING, HOLDING_NAME) VALUES (5, '%1')")
                     .arg(QString(holding).replace(QLatin1Char('\''), QStringLiteral("''"))));
            exec("INSERT INTO LIST_COMP_TO_HOLDING (ID_LIST_HOLDING, ID_COMPANY) VALUES (5, 1)");
        }
        testwin::watch(QStringLiteral("Tfrm_ListHoldings"));
        QVERIFY(withCard(1, [&](TCompanyCard* c) { c->HoldingViewClick(); }));
        const QList<testwin::Record> windows = testwin::recordsOf(QStringLiteral("Tfrm_ListHoldings"));
        if (holding.isEmpty()) {
            QCOMPARE(said(TMessageScript::Plain), QStringList{message});
            QVERIFY(windows.isEmpty());
        } else {
            QCOMPARE(windows.size(), 1);
            QCOMPARE(windows.first().fields.value(QStringLiteral("HoldingNameFilter")).toString(), holding);
            QCOMPARE(windows.first().fields.value(QStringLiteral("CompanyId")).toInt(), 1);
            QVERIFY(windows.first().disabled.contains(QStringLiteral("ToolButton1")));
            exec("DELETE FROM LIST_COMP_TO_HOLDING; DELETE FROM LIST_HOLDING");
        }
    }

    void agent()
    {
        // the real counterparty picker: "Агент" searched and chosen
        testwin::answerCompanyPicker(QStringLiteral("Агент"), 8);
        // picked and stored by "Сохранить"
        QString shown;
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            c->AgentPickClick();
            QVERIFY(stored("SELECT ID_AGENT FROM COMPANY WHERE ID_COMPANY = 1").isNull());
            c->ToolButton5Click();
            shown = c->findChild<grid::ButtonEditor*>(QStringLiteral("ButtonEdit_Agent"))->text();
        }));
        QCOMPARE(shown, QStringLiteral("Агент"));
        QCOMPARE(stored("SELECT ID_AGENT FROM COMPANY WHERE ID_COMPANY = 1").toInt(), 8);
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SerchCompanyInDoc")).first().fields.value("PickMode").toInt(), 3);
        // "[X]" and a close without saving asks, and "no" keeps the agent
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            c->AgentClearClick();
            QVERIFY(c->findChild<grid::ButtonEditor*>(QStringLiteral("ButtonEdit_Agent"))->text().isEmpty());
        }));
        QCOMPARE(said(TMessageScript::Question), QStringList{"Сохранить изменения в общих данных о клиенте?"});
        QCOMPARE(stored("SELECT ID_AGENT FROM COMPANY WHERE ID_COMPANY = 1").toInt(), 8);
        // "[X]" then "Сохранить" clears it
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            c->AgentClearClick();
            c->ToolButton5Click();
        }));
        QVERIFY(stored("SELECT ID_AGENT FROM COMPANY WHERE ID_COMPANY = 1").isNull());
    }

    void printWithoutMachineKey()
    {
        InstallWindowHook<Tfrm_ReportCompanyDiscript>(QStringLiteral("Tfrm_ReportCompanyDiscript"),
                                                      &frm_ReportCompanyDiscript);
        testwin::watch(QStringLiteral("Tfrm_ReportCompanyDiscript"));
        QVERIFY(withCard(1, [&](TCompanyCard* c) { c->ServiceCommand(c->ActionNamed(QStringLiteral("N_PRINT"))); }));
        const QStringList plain = said(TMessageScript::Plain);
        QCOMPARE(plain.value(0), QStringLiteral("Не могу получить доступ к ветке в настройках "
                                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
        QVERIFY(plain.value(1).startsWith(QStringLiteral("Ошибка вызова отчета ")));
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_ReportCompanyDiscript")).isEmpty());
    }

    // The print command with its template: the viewer shows the card's counterparty.
    void printCard()
    {
        InstallWindowHook<Tfrm_ReportCompanyDiscript>(QStringLiteral("Tfrm_ReportCompanyDiscript"),
                                                      &frm_ReportCompanyDiscript);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("company.tdr"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("<p>[#report 1 A4 portrait 10 10 10 10]</p>"
                                   "<p>Клиент [frxDBDataset1.\"COMPANY_NAME\"] ([frxDBDataset_main.\"MANAGER_NAME\"])</p>")
                        .toUtf8());
        }
        testenv::writeSystemValue(QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant"),
                                  QStringLiteral("ReportCompanyDiscript"), file);
        QString text;
        testwin::watch(QStringLiteral("Tfrm_ReportCompanyDiscript"), [&](QDialog* w) {
            auto* r = qobject_cast<report::Report*>(FindComponent(w, QStringLiteral("frxReport1")));
            QVERIFY(QTest::qWaitFor([r] { return r->prepared() != nullptr; }, 10000));
            for (const report::Piece& piece : r->prepared()->contents().value(0).body)
                text += piece.paragraph.text();
        });
        QVERIFY(withCard(1, [&](TCompanyCard* c) { c->ServiceCommand(c->ActionNamed(QStringLiteral("N_PRINT"))); }));
        QVERIFY(said(TMessageScript::Plain).isEmpty());
        QCOMPARE(text, QStringLiteral("Клиент Ромашка (Пользователь 10)"));
    }

    // --- links: only http(s) and mailto are opened ---

    void storedLinks_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");   // empty: nothing opened
        QTest::newRow("e-mail") << "emails" << "email" << "ivan@example.ru" << "mailto:ivan@example.ru";
        QTest::newRow("e-mail holding a path") << "emails" << "email" << "file:///etc/passwd" << "";
        QTest::newRow("web address") << "web" << "ADD_URL_ADDRESS_COMPANY" << "example.ru" << "http://example.ru";
        QTest::newRow("secure web address") << "web" << "ADD_URL_ADDRESS_COMPANY" << "https://example.ru/a" << "https://example.ru/a";
        QTest::newRow("web holding another scheme") << "web" << "ADD_URL_ADDRESS_COMPANY" << "ftp://example.ru/f" << "";
    }
    void storedLinks()
    {
        QFETCH(QString, list);
        QFETCH(QString, field);
        QFETCH(QString, address);
        QFETCH(QString, opened);
        QString seen;
        grid::setHyperlinkOpener([&](const QUrl& url) { seen = url.toString(); });
        QVERIFY(withCard(1, [&](TCompanyCard* c) {
            TGeneralList* l = listNamed(c, list);
            grid::openHyperlink(address, l->View->columnByFieldName(field)->editor());
        }));
        QCOMPARE(seen, opened);
        // "Написать" composes to the row's address
        if (list == QLatin1String("emails") && !opened.isEmpty()) {
            exec(QStringLiteral("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, EMAIL) VALUES (1, '%1')").arg(address));
            seen.clear();
            QVERIFY(withCard(1, [&](TCompanyCard* c) { c->EmailWriteClick(); }));
            QCOMPARE(seen, opened);
        }
    }

    // --- both general pages, filled, and the read-only panel ---

    void grabs()
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath());
        exec("INSERT INTO LIST_SKYPE_NUMBERS (ID_COMPANY, SKYPE_NAME, ID_CONTACT_MAN) VALUES (1, 'romashka.office', 12)");
        for (auto [id, name] : {std::pair{1, "yur"}, std::pair{7, "fiz"}})
            QVERIFY(withCard(id, [&, name = name](TCompanyCard* c) {
                c->resize(1180, 900);
                listNamed(c, QStringLiteral("requisitesYur"));
                listNamed(c, QStringLiteral("phones"))->AddButton->trigger();   // refused on 7: the panel
                QApplication::processEvents();
                QVERIFY(c->grab().save(dir + QStringLiteral("/card_general_%1.png").arg(QLatin1String(name))));
            }));
        exec("DELETE FROM LIST_SKYPE_NUMBERS; DELETE FROM LIST_TELEPHONES WHERE TELEPHONE IS NULL");
    }
};

QTEST_MAIN(TestCardGeneral)
#include "tst_cardgeneral.moc"
