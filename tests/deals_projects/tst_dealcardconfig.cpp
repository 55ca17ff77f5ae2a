// The deal card (card form 14) rearranged through the forms master and the form
// configurator, on the real main window logged in against a real PostgreSQL, offscreen:
// "Отменить" brings back the layout shown, "Сохранить" writes the configuration's
// layout row, the card opened normally by a user whose default it is shows that
// layout, closing unsaved asks, the configurator refused without the edit right, and
// a damaged stored layout opens nothing.
#include "CoreFixtures.h"
#include "DealCardHooks.h"
#include "FixtureWindows.h"
#include "FormConfigAdministration.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_DealCard.h"
#include "Tfrm_DockConfig.h"
#include "Tfrm_FormConfigMaster.h"
#include "Tfrm_MainWindow.h"
#include "layout/CustomizationForm.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_DealCard.h"
#include "ui_Tfrm_DockConfig.h"
#include "ui_Tfrm_FormConfigMaster.h"
#include <QApplication>
#include <QTest>
#include <memory>

namespace {
const QString Password = QStringLiteral("Пароль-1");

// the names of the nodes of the deal card's layout in the visible tree
QStringList placedNodes(layout::LayoutControl* control)
{
    QStringList out;
    for (layout::LayoutNode* node : control->allNodes())
        if (node->isPlaced())
            out << node->name();
    return out;
}

// an item of the visible tree that may go to the available list
layout::LayoutNode* movableItem(layout::LayoutControl* control)
{
    for (layout::LayoutNode* node : control->allNodes())
        if (node->asItem() && node->isPlaced() && node->isShown() && node->parentGroup() && !node->parentGroup()->isRoot())
            return node;
    return nullptr;
}
} // namespace

class TestDealCardConfig : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    std::unique_ptr<Tfrm_FormConfigMaster> master;
    int config = 0;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    QVariant stored() { return scalar(QStringLiteral("SELECT TEXT_CONFIG FROM LIST_FORM_CONFIG WHERE ID_GROUP = %1 AND ID_FORM = 14").arg(config)); }

    // the master on the configuration's deal card row
    void openMaster()
    {
        master.reset();
        master = std::make_unique<Tfrm_FormConfigMaster>(nullptr);
        frm_FormConfigMaster = master.get();
        master->show();
        QCoreApplication::processEvents();
        QVERIFY(master->ADOQuery1->locate(QStringLiteral("ID"), config));
        QVERIFY(master->ADOQuery_SELECT_ALL_FORMS->locate(QStringLiteral("ID_FORM"), 14));
    }
    // "Настроить форму" on the deal card; Action runs while the card is shown in design mode
    void designCard(const std::function<void(Tfrm_DealCard*)>& Action)
    {
        bool done = false;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_DealCard*>(w) != nullptr; },
                                [&Action](QWidget* w) { Action(static_cast<Tfrm_DealCard*>(w)); }, done);
        master->ui->EditFormButton->click();
        QVERIFY(done);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testenv::isolateConfig();
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Продажи')");
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'ООО «Ромашка»', 10)");
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1, 'Поставка')");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_TYPE_DEAL, ID_STATUS_DEAL, ID_MANAGER, ID_MANAGER_ADD, "
             "DATE_CREATED, DATE_START, DATE_FINISH, CHANCE, SUMMA, NOTE, TRASH) VALUES "
             "(200, 1, 1, 1, 10, 10, '2026-01-09 09:00', '2026-01-10', '2026-02-10', 55, 1500, 'Первая', 0)");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        deals_projects::InstallDealCardWindows();
        admin::InstallFormConfigAdministration();
        frm_DockConfig = new Tfrm_DockConfig(nullptr);
        QCOMPARE(NeighbourServices().FormConfigurator, static_cast<TFormConfiguratorLink*>(frm_DockConfig));
    }
    void cleanupTestCase()
    {
        master.reset();
        delete frm_DockConfig;
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        exec("DELETE FROM LIST_MANAGER_FORM_CONFIG; DELETE FROM LIST_FORM_CONFIG");
        config = scalar(QStringLiteral("SELECT dbo.GET_ID_CONFIG(10, 'Продажи')")).toInt();
        exec("UPDATE LIST_MANAGER_FORM_CONFIG SET IS_DEFAULT = 'True' WHERE ID_MANAGER = 10");
    }
    void cleanup() { master.reset(); }

    // Rearranged, "Отменить" brings back the layout the card was shown with and writes
    // nothing; rearranged again, "Сохранить" (after its question) writes the layout row
    // with its author and date, and the card then closes without asking. Opened normally,
    // the card of the user whose default this configuration is shows that layout.
    void rearrangeCancelSave()
    {
        openMaster();
        QString moved;
        QStringList shown, afterCancel, saved;
        QString caption;
        script.answers = {true};
        designCard([&](Tfrm_DealCard* card) {
            QVERIFY(card->DesignMode);
            QVERIFY(card->ui->ConfigButton->isEnabled());
            card->ui->ConfigButton->click();
            QVERIFY(frm_DockConfig->isVisible());
            QVERIFY(frm_DockConfig->IsConfigMode);
            QVERIFY(!frm_DockConfig->ChangesSaved());
            caption = frm_DockConfig->ui->LabelCurrentConfig->text();
            layout::LayoutControl* control = card->dxLayoutControl1;
            frm_DockConfig->ui->ConfigButton->click();
            QVERIFY(control->isCustomizing());
            QCOMPARE(control->customizationForm()->windowTitle(), QStringLiteral("Настройка полей формы"));
            QCOMPARE(control->customizationForm()->text(layout::CustomizationForm::AddSplitter),
                     QStringLiteral("Добавить сплиттер"));
            testenv::grabTo(card, QStringLiteral("deal_card_config_before.png"));
            testenv::grabTo(frm_DockConfig, QStringLiteral("form_configurator.png"));
            testenv::grabTo(control->customizationForm(), QStringLiteral("form_configurator_customization.png"));
            shown = placedNodes(control);
            layout::LayoutNode* node = movableItem(control);
            QVERIFY(node);
            moved = node->name();
            control->moveNode(node, nullptr);
            QVERIFY(!placedNodes(control).contains(moved));
            frm_DockConfig->ui->DefaultButton->click();
            afterCancel = placedNodes(control);
            QVERIFY(stored().isNull());
            control->moveNode(control->node(moved), nullptr);
            saved = placedNodes(control);
            frm_DockConfig->ui->SaveButton->click();
            QVERIFY(frm_DockConfig->ChangesSaved());
            control->stopCustomization();
        });
        QCOMPARE(caption, QStringLiteral("Текущая конфигурация: Продажи"));
        QCOMPARE(afterCancel, shown);
        QCOMPARE(script.texts(), (QStringList{QStringLiteral("Вы действительно хотите перезаписать выбранную конфигурацию?"),
                                              QStringLiteral("Выбранная конфигурация успешно перезаписана!")}));
        QVERIFY(!stored().isNull());
        QCOMPARE(scalar(QStringLiteral("SELECT ID_MANAGER FROM LIST_FORM_CONFIG WHERE ID_GROUP = %1 AND ID_FORM = 14")
                            .arg(config))
                     .toInt(),
                 10);
        // the master's row: configured, by the current user
        QCOMPARE(master->ADOQuery_SELECT_ALL_FORMS->fieldByName(QStringLiteral("CONFIG_EXISTS")).asString(),
                 QStringLiteral("True"));
        QCOMPARE(master->ADOQuery_SELECT_ALL_FORMS->fieldByName(QStringLiteral("MANAGER_NAME")).asString(),
                 QStringLiteral("Анна Смирнова"));
        QVERIFY(!frm_DockConfig->isVisible());

        // a normal opening applies the user's default configuration
        script.said.clear();
        Tfrm_DealCard card(nullptr);
        card.DealId = 200;
        card.show();
        QCoreApplication::processEvents();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('\n'))));
        QCOMPARE(placedNodes(card.dxLayoutControl1), saved);
        QVERIFY(!placedNodes(card.dxLayoutControl1).contains(moved));
        testenv::grabTo(&card, QStringLiteral("deal_card_config_after.png"));
        card.reject();
    }

    // Closing the card after the configurator was shown and nothing saved asks
    // "Сохранить изменения?"; "Нет" stores nothing. Without the edit right the card's
    // configurator button is disabled.
    void closingAndRights_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("written");
        QTest::newRow("unsaved, no") << true << false << QStringList{QStringLiteral("Сохранить изменения?")} << false;
        QTest::newRow("unsaved, yes") << true << true << QStringList{QStringLiteral("Сохранить изменения?")} << true;
        QTest::newRow("no edit right") << false << true << QStringList() << false;
    }
    void closingAndRights()
    {
        QFETCH(bool, editable);
        QFETCH(bool, answer);
        QFETCH(QStringList, said);
        QFETCH(bool, written);
        if (!editable)
            exec("UPDATE LIST_MANAGER_FORM_CONFIG SET IS_EDITABLE = 'False' WHERE ID_MANAGER = 10");
        openMaster();
        script.answers = {answer};
        designCard([&](Tfrm_DealCard* card) {
            QCOMPARE(card->ui->ConfigButton->isEnabled(), editable);
            if (!editable)
                return;
            card->ui->ConfigButton->click();
            layout::LayoutControl* control = card->dxLayoutControl1;
            control->moveNode(movableItem(control), nullptr);
        });
        QCOMPARE(script.texts(), said);
        QCOMPARE(!stored().isNull(), written);
    }

    // A damaged stored layout: the card is not opened and the reason is said.
    void damagedLayout()
    {
        exec(QStringLiteral("UPDATE LIST_FORM_CONFIG SET TEXT_CONFIG = 'не макет' WHERE ID_GROUP = %1 AND ID_FORM = 14")
                 .arg(config));
        openMaster();
        master->ui->EditFormButton->click();
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(
            QStringLiteral("Ошибка при попытке открыть форму в режиме редактирования!")));
        QVERIFY(!frm_DealCard);
    }
};

QTEST_MAIN(TestDealCardConfig)
#include "tst_dealcardconfig.moc"
