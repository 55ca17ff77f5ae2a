// The main window's navigation boxes and its service screen, shown offscreen and
// logged in against a real PostgreSQL: the hover colours of every family of boxes
// (read from their sources, before and after the sources are repainted), the left
// menu's panel toggles, "Облако", the five group switches of the service panel and
// the windows its fourteen tiles open (through fixture windows), refused without the
// right of their ribbon command.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "FormConfigAdministration.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "ProgramHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_About.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/TileControl.h"
#include "views/menu/ColorBox.h"
#include "views/menu/MenuBox.h"
#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testwin::Record;
using testwin::Spec;

namespace {

const QString Password = QStringLiteral("Пароль-1");
const QString RefusedWindow = QStringLiteral("У Вас недостаточно прав доступа на открытие этого окна.");

QColor colourOf(QWidget* box)
{
    return box->property("color").value<QColor>();
}

} // namespace

class TestServiceScreen : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    TGeneralRights generalRights;

    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    QWidget* widget(const QString& name) const { return mw->findChild<QWidget*>(name); }
    QStringList allSaid() const
    {
        QStringList out;
        for (const auto& s : script.said)
            out << s.text;
        return out;
    }
    // the mouse rests over a point outside every box (the middle of the page)
    void moveAway() { QTest::mouseMove(ui()->suiPageControl1, ui()->suiPageControl1->rect().center()); }
    void moveOver(QWidget* w) { QTest::mouseMove(w, w->rect().center()); }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // the group list and the rights editor ask the database for the administrator's right
        testdb::execAsOwner(db.database, QStringLiteral(
            "UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_USERS_LIST = 'True' WHERE ID_GROUP = 7"));
        testdb::execAsOwner(db.database, QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) "
                                                        "VALUES (1, 'Альфа', 10), (2, 'Бета', 10)"));
        // the forms master closes without asking: the administrator has a default configuration
        testdb::execAsOwner(db.database, QStringLiteral("SELECT dbo.GET_ID_CONFIG(10, 'Основная')"));
        testdb::execAsOwner(db.database, QStringLiteral(
            "UPDATE LIST_MANAGER_FORM_CONFIG SET IS_DEFAULT = 'True' WHERE ID_MANAGER = 10"));
        mw = testmain::newLoggedInWindows(db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        InstallProgramHooks();
        generalRights = DataModule1->GeneralRights;
        mw->resize(1366, 860);
        mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(mw));
    }
    void cleanupTestCase()
    {
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        DataModule1->GeneralRights = generalRights;
        ui()->suiPageControl1->setCurrentIndex(0);
        ui()->LeftMenuPanelIcons->show();
        ui()->LeftMenuPanelCaption->show();
        moveAway();
    }
    void cleanup() { InstallMessageScript(nullptr); }

    // --- hover feedback ---

    // Moving over a box, its picture or its label lights the box (and, in the left
    // menu, its caption box) in its family's hover colour; moving away gives both the
    // rest colour. Both colours are read from their sources at the event.
    void hoverColours_data()
    {
        QTest::addColumn<QString>("over");      // the control the mouse moves over
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("second");    // the box lit with it ("" = none)
        QTest::addColumn<QString>("hover");     // the source of the hover colour
        QTest::addColumn<QString>("rest");
        // sources: a colour box's colour, "accent" (border of box_menu_filter), "menu" (MenuHoverColor)
        QTest::newRow("tasks icon") << "box_menu_tasks" << "box_menu_tasks" << "box_caption_menu_tasks" << "menu"
                                    << "LeftMenuPanelIcons";
        QTest::newRow("tasks picture") << "Button_menu_tasks" << "box_menu_tasks" << "box_caption_menu_tasks" << "menu"
                                       << "LeftMenuPanelIcons";
        QTest::newRow("tasks caption label") << "caption_menu_tasks" << "box_caption_menu_tasks" << "box_menu_tasks"
                                             << "menu" << "LeftMenuPanelIcons";
        QTest::newRow("service") << "Button_menu_service" << "box_menu_service" << "box_caption_menu_service"
                                 << "menu" << "LeftMenuPanelIcons";
        QTest::newRow("cloud caption") << "cxLabel21" << "box_caption_menu_cloud" << "box_menu_cloud" << "menu"
                                       << "LeftMenuPanelIcons";
        QTest::newRow("phone picture") << "Image42" << "box_menu_tel" << "box_caption_menu_tel" << "menu"
                                       << "LeftMenuPanelIcons";
        QTest::newRow("message caption") << "caption_menu_message" << "box_caption_menu_message" << "box_menu_message"
                                         << "menu" << "LeftMenuPanelIcons";
        QTest::newRow("online users, inner box") << "cxGroupBox29" << "box_menu_chat" << "Button_menu_chat" << "menu"
                                                 << "LeftMenuPanelIcons";
        QTest::newRow("online users caption") << "cxLabel20" << "Button_menu_chat" << "box_menu_chat" << "menu"
                                              << "LeftMenuPanelIcons";
        QTest::newRow("menu toggle") << "Button_menu_list" << "box_menu_list" << "box_caption_menu_list" << "accent"
                                     << "GroupBoxNameOfModule";
        QTest::newRow("add box picture") << "Image6" << "box_menu_add" << "" << "accent" << "GroupBoxNameOfModule";
        QTest::newRow("filter caption") << "LabelNameOfFilter" << "box_menu_filter" << "" << "accent"
                                        << "GroupBoxNameOfModule";
        QTest::newRow("refresh picture") << "Image19" << "box_menu_refresh" << "" << "Panel_color_button_top2"
                                         << "Panel8";
        QTest::newRow("chart box of the counterparties")
            << "Label_menu_chart1" << "box_menu_chart1" << "" << "Panel_color_button_top2" << "Panel8";
        QTest::newRow("back box of the online users") << "Button_menu_back" << "box_menu_back" << ""
                                                      << "Panel_color_button_top2" << "Panel8";
        QTest::newRow("forgotten counterparties") << "Image39" << "GroupBoxFogotenCompany" << "" << "Panel_color_B2"
                                                  << "Panel_color_fogoten";
    }
    void hoverColours()
    {
        QFETCH(QString, over);
        QFETCH(QString, box);
        QFETCH(QString, second);
        QFETCH(QString, hover);
        QFETCH(QString, rest);
        // the boxes that are folded to nothing in a session are given room to be reached
        ui()->ListOfUsers->show();
        QWidget* target = widget(box);
        QVERIFY(target);
        const int foldedWidth = target->maximumWidth();
        if (foldedWidth == 0)
            target->setFixedWidth(64);
        ui()->suiPageControl1->setCurrentIndex(0);
        ui()->PageControlSerhMenu->setCurrentIndex(0);
        auto source = [&](const QString& name) {
            if (name == QLatin1String("menu"))
                return mw->MenuHoverColor;
            if (name == QLatin1String("accent"))
                return ui()->box_menu_filter->borderColor();
            return colourOf(widget(name));
        };
        const QString title = ui()->Label_module->text();
        QApplication::processEvents();
        for (int round = 0; round < 2; ++round) {
            moveOver(widget(over));
            QCOMPARE(colourOf(target), source(hover));
            if (!second.isEmpty())
                QCOMPARE(colourOf(widget(second)), source(hover));
            moveAway();
            QCOMPARE(colourOf(target), source(rest));
            if (!second.isEmpty())
                QCOMPARE(colourOf(widget(second)), source(rest));
            QCOMPARE(ui()->Label_module->text(), title);   // the title never changes here
            // the page switch (or a colour scheme) repaints the sources: the feedback follows
            ui()->GroupBoxNameOfModule->setColor(QColor(168, 3, 203));
            ui()->box_menu_filter->setBorderColor(QColor(209, 10, 252));
            ui()->Panel8->setColor(QColor("#E0E0E0"));
            ui()->Panel_color_button_top2->setColor(QColor("#202080"));
            ui()->Panel_color_fogoten->setColor(QColor("#AA0000"));
            ui()->Panel_color_B2->setColor(QColor("#FF0000"));
            ui()->LeftMenuPanelIcons->setColor(QColor("#101010"));
            mw->MenuHoverColor = QColor("#606060");
        }
        ui()->BarButtonColorBlue->trigger();   // the form's colours back
        ui()->GroupBoxNameOfModule->setColor(QColor("#4040FF"));
        ui()->box_menu_filter->setBorderColor(QColor("#5959FF"));
        ui()->LeftMenuPanelIcons->setColor(QColor("#242424"));
        mw->MenuHoverColor = mw->TileBaseColor;
        mw->RestoreMenuBoxColours();
        if (foldedWidth == 0)
            target->setFixedWidth(0);
        ui()->ListOfUsers->hide();
    }

    // From the "Задачи" icon to its caption both boxes stay lit; leaving the caption
    // column returns both to the icon column's colour.
    void hoverAcrossTheMenu()
    {
        const QColor hover = mw->MenuHoverColor;
        const QColor rest = ui()->LeftMenuPanelIcons->color();
        moveOver(ui()->Button_menu_tasks);
        moveOver(ui()->box_caption_menu_tasks);
        moveOver(ui()->caption_menu_tasks);
        QCOMPARE(ui()->box_menu_tasks->color(), hover);
        QCOMPARE(ui()->box_caption_menu_tasks->color(), hover);
        moveAway();
        QCOMPARE(ui()->box_menu_tasks->color(), rest);
        QCOMPARE(ui()->box_caption_menu_tasks->color(), rest);
        // the next entry lit, the previous one at rest
        moveOver(ui()->box_menu_tasks);
        moveOver(ui()->box_menu_deals);
        QCOMPARE(ui()->box_menu_tasks->color(), rest);
        QCOMPARE(ui()->box_menu_deals->color(), hover);
        QCOMPARE(ui()->box_caption_menu_deals->color(), hover);
    }

    // A box added later binds the same rule.
    void laterBoxBindsTheRule()
    {
        auto* box = new views::MenuBox(ui()->TabSheetSerhStockDoc);
        box->setObjectName(QStringLiteral("box_menu_search7"));
        auto* picture = new QLabel(QStringLiteral("▶"), box);
        box->setFixedSize(40, 30);
        static_cast<QBoxLayout*>(ui()->TabSheetSerhStockDoc->layout())->insertWidget(0, box);
        mw->BindMenuHover(box, nullptr, Tfrm_MainWindow::TMenuHover::SearchBar);
        QCOMPARE(box->color(), ui()->Panel8->color());
        ui()->PageControlSerhMenu->setCurrentIndex(6);
        QApplication::processEvents();
        moveOver(picture);
        QCOMPARE(box->color(), ui()->Panel_color_button_top2->color());
        moveAway();
        QCOMPARE(box->color(), ui()->Panel8->color());
        delete box;
        ui()->PageControlSerhMenu->setCurrentIndex(0);
    }

    // The dark scheme repaints the search bars' sources and the boxes follow at once.
    void colourSchemeRepaintsTheBoxes()
    {
        const QColor formRest = ui()->Panel8->color();
        ui()->BarButtonColorDark->trigger();
        QVERIFY(ui()->Panel8->color() != formRest);
        QCOMPARE(ui()->box_menu_refresh->color(), ui()->Panel8->color());
        ui()->BarButtonColorBlue->trigger();
        QCOMPARE(ui()->Panel8->color(), formRest);
        QCOMPARE(ui()->box_menu_refresh->color(), formRest);
    }

    // --- the left menu's panel commands ---

    void toggles_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QList<bool>>("shown");   // after each click
        QTest::newRow("menu toggle, icon and caption")
            << QStringList{"box_menu_list", "box_caption_menu_list", "Button_menu_list"} << "LeftMenuPanelCaption"
            << QList<bool>{true, false, true};
        QTest::newRow("online users twice") << QStringList{"box_menu_chat", "box_menu_chat"} << "ListOfUsers"
                                            << QList<bool>{true, false};
        QTest::newRow("online users by caption and picture")
            << QStringList{"cxLabel20", "Button_menu_user"} << "ListOfUsers" << QList<bool>{true, false};
        QTest::newRow("back box inside the panel") << QStringList{"Button_menu_chat", "box_menu_back"} << "ListOfUsers"
                                                   << QList<bool>{true, false};
        QTest::newRow("back box from the inner boxes") << QStringList{"cxGroupBox29", "Label_menu_back"}
                                                       << "ListOfUsers" << QList<bool>{true, false};
    }
    void toggles()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, panel);
        QFETCH(QList<bool>, shown);
        ui()->ListOfUsers->hide();
        ui()->LeftMenuPanelCaption->setVisible(panel != QLatin1String("LeftMenuPanelCaption"));
        for (int i = 0; i < clicks.size(); ++i) {
            QWidget* w = widget(clicks[i]);
            QVERIFY2(w && w->isVisible(), qPrintable(clicks[i]));
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            QCOMPARE(!widget(panel)->isHidden(), shown[i]);
        }
        ui()->ListOfUsers->hide();
        ui()->LeftMenuPanelCaption->show();
    }

    // The users panel holds the users online and their count.
    void onlineUsersPanel()
    {
        QCOMPARE(ui()->TreeView_user_onlien->parentWidget(), ui()->ListOfUsers);
        QCOMPARE(ui()->Label_online2->window(), static_cast<QWidget*>(mw));
        ui()->box_menu_chat->click();
        mw->Timer_user_onlineTimer();
        QCOMPARE(ui()->TreeView_user_onlien->topLevelItemCount(), 1);
        QCOMPARE(ui()->TreeView_user_onlien->topLevelItem(0)->text(0), QStringLiteral("Пользователь 10"));
        testenv::grabTo(mw, QStringLiteral("main_online_users.png"));
        ui()->box_menu_chat->click();
    }

    // Closing "Телефон " closes its dock site; "Телефон" of the menu opens the phone
    // and folds the captions; "Сообщение" opens the messenger.
    void phoneAndMessages()
    {
        mw->ShowPhoneStatusMessage(true, QStringLiteral("Ваш телефон включен"));
        QVERIFY(!ui()->DockSiteMessage->isHidden());
        ui()->DockPanelStatusOfTelephoneCloseButton->click();
        QVERIFY(ui()->DockSiteMessage->isHidden());

        ui()->LeftMenuPanelCaption->show();
        ui()->box_caption_menu_tel->click();
        QVERIFY(ui()->LeftMenuPanelCaption->isHidden());

        ui()->DockPanel_Community->close();
        ui()->box_menu_message->click();
        QVERIFY(ui()->DockPanel_Community->isVisible());
        ui()->DockPanel_Community->close();
    }

    // "Облако" opens the address of the machine-wide setting, or ours by default.
    void cloud()
    {
        testenv::UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        ui()->box_menu_cloud->click();
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(Tfrm_MainWindow::CloudDefaultAddress)});
        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, "cloud_url", "https://crm.example.org/web");
        QTest::mouseClick(ui()->cxLabel21, Qt::LeftButton);
        QCOMPARE(catcher.opened.last(), QUrl("https://crm.example.org/web"));
        QDesktopServices::unsetUrlHandler("https");
        QVERIFY(allSaid().isEmpty());
        // a desktop without a browser: the user learns why nothing opened
        ui()->box_menu_cloud->click();
        QCOMPARE(allSaid(), QStringList{QStringLiteral("Не удалось открыть облачные интерфейсы https://crm.example.org/web: "
                                                       "на компьютере нет программы, которая открывает веб-адреса.")});
    }

    // --- the service screen ---

    void groupSwitches_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("group");
        QTest::newRow("Пользователи") << "BarSubItem_USERS_LIST" << "TileControlGroupUsers";
        QTest::newRow("Интерфейс") << "menuinterface" << "TileControlGroupInterface";
        QTest::newRow("Импорт данных") << "BarLargeButton_IMP_EXCEL" << "TileControlOfServiceGroupImport";
        QTest::newRow("О программе") << "BarButtonAbout" << "TileControlOfServiceGroupVersion";
        QTest::newRow("Сообщения") << "dxBarSubItem12" << "TileControlOfServiceGroupMessage";
    }
    void groupSwitches()
    {
        QFETCH(QString, command);
        QFETCH(QString, group);
        DataModule1->GeneralRights.UseAdminUsersList = true;
        DataModule1->GeneralRights.UseImportFromExcel = true;
        mw->ApplyRightsToCommands();
        if (ui()->PanelService->isHidden())
            ui()->box_menu_service->click();
        // the switches are the buttons of the service panel's bar
        auto* action = mw->findChild<QAction*>(command);
        auto* bar = ui()->PanelService->findChild<QToolBar*>(QStringLiteral("dxBarService"));
        QVERIFY(action && bar);
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        const QList<views::TileGroup*> groups = ui()->TileControlOfService->groups();
        QCOMPARE(groups.size(), 5);
        for (views::TileGroup* g : groups) {
            QCOMPARE(!g->isHidden(), g->objectName() == group);
            // the tiles of the other groups cannot be reached
            for (views::TileItem* tile : g->items())
                QCOMPARE(tile->isVisible(), g->objectName() == group);
        }
        testenv::grabTo(ui()->PanelService, QStringLiteral("main_service_%1.png").arg(group));
        // the screen keeps the group until another group command runs
        ui()->box_menu_service->click();
        ui()->box_menu_service->click();
        QVERIFY(!ui()->TileControlOfService->groupByName(group)->isHidden());
        ui()->box_menu_service->click();
        ui()->menuinterface->trigger();
    }

    // Without the users right the switch of the users' group is disabled, and without
    // the import right that of the imports.
    void groupSwitchesFollowRights()
    {
        DataModule1->GeneralRights.UseAdminUsersList = false;
        DataModule1->GeneralRights.UseImportFromExcel = false;
        mw->ApplyRightsToCommands();
        QVERIFY(!ui()->BarSubItem_USERS_LIST->isEnabled());
        QVERIFY(!ui()->BarLargeButton_IMP_EXCEL->isEnabled());
        QVERIFY(ui()->menuinterface->isEnabled());
        DataModule1->GeneralRights = generalRights;
        mw->ApplyRightsToCommands();
    }

    // Each tile opens its window (created, shown modally, deleted); the ones of the
    // ribbon's rights are refused without them, with nothing opened.
    void tiles_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");      // the flag cleared in the refused row ("" = none)
        QTest::addColumn<bool>("globalNamed");   // the window's global pointer named it while shown
        QTest::newRow("users") << "TileControlItemUserList" << "Tfrm_SelectUsers" << "" << false;
        QTest::newRow("users refused") << "TileControlItemUserList" << "Tfrm_SelectUsers" << "UseAdminUsersList"
                                       << false;
        QTest::newRow("rights groups") << "TileControlItemGroupList" << "Tfrm_SelectGroupUser" << "" << true;
        QTest::newRow("departments") << "TileControlItemUserOtdList" << "Tfrm_SelectGroupCompany" << "" << true;
        QTest::newRow("modules") << "TileControlOfServiceItemModules" << "Tfrm_HideModules" << "" << true;
        QTest::newRow("forms master") << "TileControlOfServiceItemMasterForm" << "Tfrm_FormConfigMaster" << "" << true;
        QTest::newRow("forms master refused") << "TileControlOfServiceItemMasterForm" << "Tfrm_FormConfigMaster"
                                              << "UseRunSql" << true;
        QTest::newRow("custom fields") << "TileControlOfServiceItemColumns" << "Tfrm_AdminAddFieldModule" << ""
                                       << true;
        QTest::newRow("custom fields refused") << "TileControlOfServiceItemColumns" << "Tfrm_AdminAddFieldModule"
                                               << "UseRunAdminFields" << true;
        QTest::newRow("reference lists") << "TileControlOfServiceItemSPR" << "Tfrm_AdminAddSpr" << "" << true;
        QTest::newRow("goods import") << "TileControlOfServiceItem2" << "Tfrm_ImportProductList" << "" << true;
        QTest::newRow("goods import refused") << "TileControlOfServiceItem2" << "Tfrm_ImportProductList"
                                              << "UseImportFromExcel" << true;
        QTest::newRow("message types") << "TileControlOfServiceItem6" << "Tfrm_ListTipNotepadMessage" << "" << true;
        QTest::newRow("message states") << "TileControlOfServiceItem8" << "Tfrm_ListPriznakNotepadMessage" << ""
                                        << true;
    }
    void tiles()
    {
        QFETCH(QString, tile);
        QFETCH(QString, window);
        QFETCH(QString, right);
        QFETCH(bool, globalNamed);
        TGeneralRights& g = DataModule1->GeneralRights;
        g.UseAdminUsersList = g.UseRunSql = g.UseRunAdminFields = g.UseRunAdminSpr = g.UseImportFromExcel = true;
        if (right == QLatin1String("UseAdminUsersList"))
            g.UseAdminUsersList = false;
        else if (right == QLatin1String("UseRunSql"))
            g.UseRunSql = false;
        else if (right == QLatin1String("UseRunAdminFields"))
            g.UseRunAdminFields = false;
        else if (right == QLatin1String("UseImportFromExcel"))
            g.UseImportFromExcel = false;
        // built windows are the program's own, watched as their callers show them
        testwin::standInOrWatch(window, Spec{.widgets = {"CHOICE_PANEL"}});
        auto* item = mw->findChild<views::TileItem*>(tile);
        QVERIFY(item);
        item->click();
        const QList<Record> r = testwin::recordsOf(window);
        if (!right.isEmpty()) {
            QVERIFY(r.isEmpty());
            QCOMPARE(allSaid(), QStringList{RefusedWindow});
            return;
        }
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].shown);
        QVERIFY(r[0].deleted);
        QCOMPARE(r[0].globalNamedIt, globalNamed);
        QVERIFY(allSaid().isEmpty());
    }

    // A window whose subsystem is not installed yet is reported by its command.
    void tileWithoutItsWindow()
    {
        DataModule1->GeneralRights.UseRunSql = true;
        RemoveWindowHook(QStringLiteral("Tfrm_FormConfigMaster"));
        ui()->TileControlOfServiceItemMasterForm->click();
        admin::InstallFormConfigAdministration();
        QCOMPARE(allSaid(), QStringList{QStringLiteral("Ошибка вызова окна Tfrm_FormConfigMaster: окно не "
                                                       "подключено к программе.")});
    }

    // The counterparty import asks whether to reload the counterparty list afterwards;
    // "Да" reopens it (rows imported meanwhile appear), "Нет" leaves it as it is.
    void counterpartyImport_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("reload") << true << true << 3;
        QTest::newRow("no reload") << true << false << 2;
        QTest::newRow("refused") << false << true << 2;
    }
    void counterpartyImport()
    {
        QFETCH(bool, right);
        QFETCH(bool, answer);
        QFETCH(int, rows);
        DataModule1->GeneralRights.UseImportFromExcel = right;
        mw->ADOQuery1->close();
        mw->ADOQuery1->open();
        QCOMPARE(mw->ADOQuery1->recordCount(), 2);
        // the real import window: a row is added while it is open
        testwin::watch(QStringLiteral("Tfrm_DataPumpFromExcel"), [this](QDialog* window) {
            QVERIFY(window->findChild<QWidget*>(QStringLiteral("cxButton2")));
            testdb::execAsOwner(db.database, QStringLiteral(
                "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (3, 'Гамма', 10)"));
        });
        script.answers = {answer};
        ui()->TileControlOfServiceItem1->click();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_DataPumpFromExcel")).size(), right ? 1 : 0);
        QCOMPARE(mw->ADOQuery1->recordCount(), rows);
        QCOMPARE(script.texts(TMessageScript::Question),
                 right ? QStringList{QStringLiteral("Обновить список контрагентов?")} : QStringList{});
        testdb::execAsOwner(db.database, QStringLiteral("DELETE FROM COMPANY WHERE ID_COMPANY = 3"));
    }

    // The version group: the help named by help_crm, the version and the maker's windows.
    void versionTiles()
    {
        testenv::UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, "help_crm", "https://help.example.org/crm");
        ui()->TileControlOfServiceItem5->click();
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://help.example.org/crm")});
        QDesktopServices::unsetUrlHandler("https");

        for (const char* name : {"TileControlOfServiceItem4", "TileControlOfServiceItem7"}) {
            bool done = false;
            QString shownClass;
            testenv::whenModalShows([](QWidget* w) { return w->inherits("QDialog"); },
                                    [&](QWidget* w) { shownClass = QString::fromLatin1(w->metaObject()->className()); },
                                    done);
            mw->findChild<views::TileItem*>(QLatin1String(name))->click();
            QVERIFY(done);
            QCOMPARE(shownClass, QLatin1String(name) == QLatin1String("TileControlOfServiceItem4")
                                     ? QStringLiteral("Tfrm_About")
                                     : QStringLiteral("Tfrm_AboutDevel"));
        }
    }

    // The ribbon's "Мастер форм" runs the same command as its tile.
    void masterFormOfTheRibbon()
    {
        testwin::standInOrWatch(QStringLiteral("Tfrm_FormConfigMaster"));
        DataModule1->GeneralRights.UseRunSql = true;
        mw->ApplyRightsToCommands();
        ui()->BarLargeButton_MasterForm->trigger();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_FormConfigMaster")).size(), 1);
        DataModule1->GeneralRights = generalRights;
        mw->ApplyRightsToCommands();
    }

    void look()
    {
        ui()->LeftMenuPanelCaption->show();
        ui()->ListOfUsers->show();
        QApplication::processEvents();
        testenv::grabTo(mw, QStringLiteral("main_left_menu_and_users.png"));
        ui()->ListOfUsers->hide();
        ui()->LeftMenuPanelCaption->hide();
        moveOver(ui()->box_menu_deals);
        testenv::grabTo(mw, QStringLiteral("main_menu_hover.png"));
        moveAway();
    }
};

QTEST_MAIN(TestServiceScreen)
#include "tst_servicescreen.moc"
