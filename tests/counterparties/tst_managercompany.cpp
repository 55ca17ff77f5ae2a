// A user of the program made a counterparty, against a real PostgreSQL, logged in as the
// program's restricted login, offscreen: the card and the user's link written together,
// the kind looked up by the name shown, refusals that store nothing and keep the dialog
// open, and the open project card's payments refreshed (and only then), with a grab.
#include "AdminWindows.h"
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertManagerAsCompany.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_Project.h"
#include "ProjectCardHooks.h"
#include "WindowHooks.h"
#include "ado/AdoError.h"
#include "ui_Tfrm_InsertManagerAsCompany.h"
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>
#include <stdexcept>

namespace {
const QString Password = QStringLiteral("Пароль-1");

} // namespace

class TestManagerCompany : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;

    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    int companies() { return scalar("SELECT count(*) FROM COMPANY").toInt(); }

    // the dialog for user `manager`, shown (not modally), the kind `type` chosen (empty: none)
    std::unique_ptr<Tfrm_InsertManagerAsCompany> open(int manager, const QString& name, const QString& type)
    {
        auto w = std::make_unique<Tfrm_InsertManagerAsCompany>(nullptr);
        w->ManagerId = manager;
        w->CompanyName = name;
        w->show();
        if (!type.isEmpty())
            w->ui->cxLookupComboBoxType->setCurrentText(type);
        return w;
    }

    // A real project card open on project 900 of counterparty `company`, its payments
    // read (none yet), named by the card's global pointer as while it is shown. A payment
    // is then added behind its back: the card shows it only once its list is read again.
    std::unique_ptr<Tfrm_Project> openProjectCard(int company)
    {
        exec(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, "
                            "ID_MANAGER_VED, ID_MANAGER_CREATOR, TRASH) VALUES (900, %1, 10, 10, 0)")
                 .arg(company));
        auto card = std::make_unique<Tfrm_Project>(nullptr);
        card->ProjectId = 900;
        card->show();
        QCoreApplication::processEvents();
        card->RefreshPaymentsList();
        if (card->ADOQuery_many->recordCount() != 0)
            qFatal("the project card lists a payment before any was made");
        exec(QStringLiteral("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_LIST_PROJECT_COMPANY, TRASH) "
                            "VALUES (300, %1, 900, 0)").arg(company));
        frm_Project = card.get();
        return card;
    }
    static int paymentsShown(Tfrm_Project* card)
    {
        return card->ADOQuery_many->active() ? card->ADOQuery_many->recordCount() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("user11"), Password);
        testmain::addGroupRights(db.database);
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        counterparties::InstallCounterpartyAdminWindows();
        deals_projects::InstallProjectCardWindows();
        // the project card finds a final step status and says nothing on opening
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Готов', 'True')");
        // kind 1 is built in; two kinds share a name
        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES "
             "(4, 'Сотрудник'), (6, 'Партнёр'), (5, 'Партнёр')");
    }
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        script.said.clear();
        exec("UPDATE MANAGERS SET ID_COMPANY = NULL");
        exec("DELETE FROM COMPANY");
        exec("DELETE FROM VID_COMPANY WHERE ID_VID_COMPANY > 6");
        exec("DELETE FROM LIST_MANYS");
        exec("DELETE FROM LIST_PROJECT_COMPANY");
    }

    // the card and the link, one call through the window's hook as its callers make it
    void addsCardAndLink_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("typeId");
        QTest::newRow("kind chosen") << QStringLiteral("Сотрудник") << QVariant(4);
        QTest::newRow("none chosen: null kind") << QString() << QVariant();
        QTest::newRow("two kinds of one name: the first") << QStringLiteral("Партнёр") << QVariant(5);
    }
    void addsCardAndLink()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, typeId);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        TModalWindow dialog(QStringLiteral("Tfrm_InsertManagerAsCompany"), true);
        dialog.Set("ManagerId", 11).Set("CompanyName", QStringLiteral("Пользователь 11, Продажи"));
        bool globalSet = false;
        QTimer::singleShot(0, [&] {
            globalSet = frm_InsertManagerAsCompany == dialog.Window();
            auto* w = static_cast<Tfrm_InsertManagerAsCompany*>(dialog.Window());
            if (!type.isEmpty())
                w->ui->cxLookupComboBoxType->setCurrentText(type);
            w->ui->cxButtonAdd->click();
        });
        QTimer::singleShot(5000, dialog.Window(), &QDialog::reject);   // a failed add stays open
        dialog.ShowModal();
        QVERIFY(globalSet);
        QVERIFY(script.said.empty());
        QCOMPARE(companies(), 1);
        const int id = scalar("SELECT ID_COMPANY FROM COMPANY").toInt();
        QCOMPARE(scalar("SELECT ID_COMPANY FROM MANAGERS WHERE ID_MANAGER = 11").toInt(), id);
        QCOMPARE(scalar("SELECT count(*) FROM MANAGERS WHERE ID_COMPANY IS NOT NULL").toInt(), 1);
        QCOMPARE(scalar("SELECT COMPANY_NAME FROM COMPANY").toString(), QStringLiteral("Пользователь 11, Продажи"));
        QCOMPARE(scalar("SELECT YUR_FIZ FROM COMPANY").toInt(), 2);
        QCOMPARE(scalar("SELECT ID_MANAGER FROM COMPANY").toInt(), 10);
        QCOMPARE(scalar("SELECT MANAGER_NAME_CREATER_COMPANY FROM COMPANY").toString(), QStringLiteral("Пользователь 10"));
        QCOMPARE(scalar("SELECT TRASH FROM COMPANY").toInt(), 0);
        const QVariant kind = scalar("SELECT ID_VID_COMPANY FROM COMPANY");
        QCOMPARE(kind.isNull(), typeId.isNull());
        if (!typeId.isNull())
            QCOMPARE(kind.toInt(), typeId.toInt());
        const QDateTime added = scalar("SELECT DATA_INPUT FROM COMPANY").toDateTime();
        QVERIFY2(added >= before && added <= QDateTime::currentDateTime(), qPrintable(added.toString(Qt::ISODate)));
    }

    // refused: the server's reason in the error box, nothing stored, the dialog still open
    void refusedStoresNothing_data()
    {
        QTest::addColumn<int>("manager");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a card already") << 10 << QStringLiteral("Второй раз") << QStringLiteral("уже добавлен");
        QTest::newRow("blank name") << 11 << QStringLiteral("   ") << QStringLiteral("Не указано наименование");
        QTest::newRow("no name") << 11 << QString() << QStringLiteral("Не указано наименование");
        QTest::newRow("no such user") << 99 << QStringLiteral("Никто") << QStringLiteral("не найден");
    }
    void refusedStoresNothing()
    {
        QFETCH(int, manager);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, YUR_FIZ) VALUES (500, 'Пользователь 10', 2)");
        exec("UPDATE MANAGERS SET ID_COMPANY = 500 WHERE ID_MANAGER = 10");
        auto card = openProjectCard(500);
        auto w = open(manager, name, QStringLiteral("Клиент"));
        w->ui->cxButtonAdd->click();
        frm_Project = nullptr;
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY2(script.texts().constFirst().contains(reason), qPrintable(script.texts().constFirst()));
        QVERIFY(w->isVisible());
        QCOMPARE(companies(), 1);
        QCOMPARE(scalar("SELECT ID_COMPANY FROM MANAGERS WHERE ID_MANAGER = 10").toInt(), 500);
        QVERIFY(scalar("SELECT ID_COMPANY FROM MANAGERS WHERE ID_MANAGER = 11").isNull());
        QCOMPARE(paymentsShown(card.get()), 0);   // not read again
    }

    // the open project card's payments read again after the add, its failure ignored;
    // no card open: nothing attempted
    void projectCardRefresh_data()
    {
        QTest::addColumn<bool>("cardOpen");
        QTest::addColumn<bool>("refreshFails");
        QTest::addColumn<int>("refreshed");   // payments the card shows after (-1: its list failed)
        QTest::newRow("card open") << true << false << 1;
        QTest::newRow("card open, refresh fails") << true << true << -1;
        QTest::newRow("no card") << false << false << 0;
    }
    void projectCardRefresh()
    {
        QFETCH(bool, cardOpen);
        QFETCH(bool, refreshFails);
        QFETCH(int, refreshed);
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, YUR_FIZ) VALUES (501, 'ООО «Заказчик»', 1)");
        auto card = openProjectCard(501);
        if (!cardOpen)
            frm_Project = nullptr;
        if (refreshFails)   // the payments statement fails on the server when read again
            card->ADOQuery_many->setSql(card->ADOQuery_many->SQL().text() + QStringLiteral(" AND 1 / 0 = 1"));
        auto w = open(11, QStringLiteral("Пользователь 11"), QString());
        w->ui->dxBarButtonAdd->trigger();
        frm_Project = nullptr;
        QCOMPARE(paymentsShown(card.get()), refreshed);
        QVERIFY(script.said.empty());
        QVERIFY(!w->isVisible());
        QCOMPARE(scalar("SELECT ID_COMPANY FROM MANAGERS WHERE ID_MANAGER = 11").toInt(),
                 scalar("SELECT ID_COMPANY FROM COMPANY WHERE ID_COMPANY <> 501").toInt());
    }

    // the kinds read again on each show, none chosen; the texts; "Отмена" stores nothing
    void showAndTexts()
    {
        auto w = open(11, QStringLiteral("Пользователь 11"), QString());
        QCOMPARE(w->windowTitle(), QStringLiteral("Добавление сотрудника в базу контрагентов"));
        QCOMPARE(w->ui->cxLabelNotice->text(),
                 QStringLiteral("Чтобы выписать расход на сотрудника необходимо добавить его в базу контрагентов"));
        QCOMPARE(w->ui->cxLabelType->text(), QStringLiteral("Тип:"));
        QCOMPARE(w->ui->cxButtonAdd->text(), QStringLiteral("Добавить и закрыть"));
        QCOMPARE(w->ui->dxBarButtonAdd->text(), QStringLiteral("Добавить и закрыть"));
        QCOMPARE(w->ui->cxButtonCancel->text(), QStringLiteral("Отмена"));
        QCOMPARE(w->ui->cxLookupComboBoxType->count(), 4);
        QCOMPARE(w->ui->cxLookupComboBoxType->currentIndex(), -1);
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(w->frameGeometry()));
        w->ui->cxLookupComboBoxType->setCurrentText(QStringLiteral("Сотрудник"));
        QCOMPARE(w->ui->cxLookupComboBoxType->currentText(), QStringLiteral("Сотрудник"));
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath());
        QVERIFY(w->grab().save(dir + QStringLiteral("/insert_manager_as_company.png")));

        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (9, 'Подрядчик')");
        w->hide();
        w->show();
        QCOMPARE(w->ui->cxLookupComboBoxType->count(), 5);
        QCOMPARE(w->ui->cxLookupComboBoxType->currentIndex(), -1);

        w->ui->cxButtonCancel->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(companies(), 0);
        QVERIFY(script.said.empty());
    }
};

QTEST_MAIN(TestManagerCompany)
#include "tst_managercompany.moc"
