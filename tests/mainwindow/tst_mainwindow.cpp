// The main window as a frame: start-up with the login, connect, the disconnect
// handlers, the close with its question and registry writes, the small commands,
// the Russian texts of our widgets and the page grids' layouts, against a real
// PostgreSQL server.
#include "CoreFixtures.h"
#include "LocalizeComponentStrings.h"
#include "MainWindowFixtures.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "StoredPassword.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_ConectWindow.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

namespace {

const QString GridKeyBase = QStringLiteral("\\SOFTWARE\\Quillary CRM\\DBGridFields");

bool userKeyExists(const QString& key)
{
    return reg::Registry(reg::Root::CurrentUser).keyExists(key);
}

QVariant userValue(const QString& key, const QString& name)
{
    reg::Registry r(reg::Root::CurrentUser);
    if (!r.keyExists(key))
        return {};
    r.openKey(key, false);
    return r.readValue(name);
}

void createUserKey(const QString& key)
{
    reg::Registry r(reg::Root::CurrentUser);
    QVERIFY(r.openKey(key, true));
    r.closeKey();
}

// Runs `action` inside the login window's modal loop as soon as it is shown, then
// closes the login window as its close box would. `done` turns true afterwards.
void whenLoginShows(std::function<void()> action, bool& done)
{
    testenv::whenModalShows([](QWidget* w) { return w == frm_ConectWindow; }, [action](QWidget*) { action(); }, done);
}

// what the after-login set-up leaves for these tests: a user row that is online
int addOnlineUser(const QString& database, int id, const QString& name)
{
    testdb::execAsOwner(database, QStringLiteral(
        "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ONLINE, REGONLINE) "
        "VALUES (%1, '%2', 'login%1', 'True', 1, GETDATE())").arg(id).arg(name));
    return id;
}

int onlineOf(const ado::ConnectionSettings& s, int userId)
{
    ado::Connection c(QStringLiteral("check_online"));
    c.setSettings(s);
    c.open();
    ado::Query q(&c);
    q.setSql(QStringLiteral("SELECT ONLINE FROM MANAGERS WHERE ID_MANAGER = :ID"));
    q.paramByName(QStringLiteral("ID")).setValue(userId);
    q.open();
    const int online = q.fieldByName(QStringLiteral("ONLINE")).asInteger();
    q.close();
    c.close();
    return online;
}


} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;

    void newWindows() { mw = testmain::newWindows(); }
    void deleteWindows() { testmain::deleteWindows(mw); }
    void logIn(const ado::ConnectionSettings& s)
    {
        Tfrm_ConectWindow* c = frm_ConectWindow;
        c->ui->Edit_ServerName->setText(s.host + "," + QString::number(s.port));
        c->ui->Edit_base_name->setText(s.database);
        c->AuthMode = 2;
        c->SqlLogin = s.user;
        c->SqlPasswordStored = ProtectPassword(s.password);
        c->ToolButton1Click();
    }
    QStringList storedGridKeys() const
    {
        QStringList out;
        for (const auto& g : mw->PageGridLayouts())
            if (userKeyExists(QLatin1Char('\\') + g.registryKey))
                out << g.registryKey;
        return out;
    }
    grid::Column* col(grid::TableView* view, const char* name)
    {
        grid::Column* c = view->columnByName(QLatin1String(name));
        if (!c)
            qFatal("no column %s", name);
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
    }
    void cleanupTestCase() { testcore::deleteGlobalDataModule(); }
    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->ColorScheme = 1;
        DataModule1->LoadRam = false;
        DataModule1->GeneralRights = TGeneralRights{};
        newWindows();
    }
    void cleanup()
    {
        deleteWindows();
        InstallMessageScript(nullptr);
    }

    // Start-up: the main window comes up maximised and shows the login window
    // modally over itself; a log-in there reaches the test database; whatever the
    // outcome, the show goes on with the frame prepared.
    void startSequence()
    {
        const ado::ConnectionSettings s = testdb::freshDatabase();
        bool modalOverMain = false;
        bool sidePanelsClosed = false;
        bool connected = false;
        bool done = false;
        whenLoginShows([&] {
            modalOverMain = frm_ConectWindow->isModal() && mw->isVisible();
            // nothing of a session shows behind the login window
            sidePanelsClosed = !mw->ui->DockPanel_Community->isVisible()
                && mw->ui->GroupBoxFogotenCompany->maximumWidth() == 0 && mw->ui->box_menu_tab1->maximumWidth() == 0;
            logIn(s);
            connected = DataModule1->ADOConnection1->connected();
        }, done);
        mw->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(modalOverMain);
        QVERIFY(sidePanelsClosed);
        QVERIFY2(connected, qPrintable(frm_ConectWindow->ConnectionString));
        QVERIFY(mw->windowState() & Qt::WindowMaximized);
        // the show's caption, then the one of the log-in
        QCOMPARE(mw->windowTitle(), QStringLiteral("Tavrin CRM 8.1.0 от 19.05.2016"));
        QTRY_VERIFY(!mw->ui->DockPanel_Community->isVisible());
        QCOMPARE(mw->ui->box_menu_tab1->width(), 0);
        QCOMPARE(mw->ui->GroupBoxFogotenProject->maximumWidth(), 0);
        QVERIFY(!mw->ui->dxBarButtonOLAPSaveToIniFile->isVisible());
        QVERIFY(DataModule1->ADOConnection1->connected());
    }

    // The frame as the constructor builds it: ten pages in the module order, tabs
    // hidden, periods at today, timers off, six status bar panels.
    void construction()
    {
        QTabWidget* pages = mw->ui->suiPageControl1;
        const QStringList expected{"cxTabSheetCompany", "cxTabSheetTask", "cxTabSheetDeal", "cxTabSheetProject",
                                   "cxTabSheetDocs", "cxTabSheetMoney", "cxTabSheetStockDoc", "cxTabSheetDirectMail",
                                   "cxTabSheetAnalytics", "cxTabSheetLibrary"};
        QStringList names;
        for (int i = 0; i < pages->count(); ++i)
            names << pages->widget(i)->objectName();
        QCOMPARE(names, expected);
        QVERIFY(pages->tabBar()->isHidden());
        QCOMPARE(mw->ui->PageControl_contacts->currentIndex(), 0);
        QCOMPARE(mw->ui->GroupBoxTopMain->height(), 46);
        QVERIFY(mw->ui->LeftMenuPanelIcons->isHidden());
        QVERIFY(mw->ui->LeftMenuPanelCaption->isHidden());
        QVERIFY(mw->dxDBGrid1->isHidden());
        QCOMPARE(mw->ui->DateTimePicker3->date(), QDate::currentDate());
        QCOMPARE(mw->ui->cxDateEditDealFinishDate->date(), QDate::currentDate());
        for (QTimer* t : {mw->Timer_new_message_notpad_today, mw->Timer_TIME_CONTACT, mw->Timer_user_online,
                          mw->Timer_upd_all})
            QVERIFY(!t->isActive());
        QCOMPARE(mw->Timer_user_online->interval(), 3000);
        QCOMPARE(mw->Timer_upd_all->interval(), 20000);
        QCOMPARE(mw->Timer_TIME_CONTACT->interval(), 60000);
        QCOMPARE(mw->Timer_new_message_notpad_today->interval(), 12000);
        QCOMPARE(mw->ui->StatusBar1->findChildren<QLabel*>(QRegularExpression("^StatusBar1Panel")).size(), 6);
        QCOMPARE(mw->ui->ToolButton1->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ"));
        QCOMPARE(mw->ui->dxBarLargeButton109->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ"));
        QCOMPARE(mw->ui->MonthPeriod->text(), QStringLiteral("Месяц"));
        QVERIFY(mw->ui->PopupMenuTaskPeriod->actions().contains(mw->ui->MonthPeriod));
        QCOMPARE(mw->MessengerSql, mw->SqlMessagesAll);
        QVERIFY(!DataModule1->ADOConnection1->connected());   // nothing opened
        // no skin file beside the program: the built-in style, without a word
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(script.said.empty());
    }

    // A skin file beside the program becomes the application's style sheet.
    void skinFromProgramFolder()
    {
        const QString skin = QDir(QCoreApplication::applicationDirPath()).filePath("Tavrin1.skinres");
        QFile f(skin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("QToolTip { color: #123456; }");
        f.close();
        auto* skinned = new Tfrm_MainWindow(nullptr);
        QFile::remove(skin);
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(QString());
        delete skinned;
        QCOMPARE(sheet, QStringLiteral("QToolTip { color: #123456; }"));
        QVERIFY(script.said.empty());
    }

    // Closing asks "Закрыть программу?"; only "Да" closes.
    void closeAsks()
    {
        bool done = false;
        whenLoginShows([] {}, done);
        mw->show();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        script.answers = {false};
        QVERIFY(!mw->close());
        QVERIFY(mw->isVisible());
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Закрыть программу?"});
        script.answers = {true};
        QVERIFY(mw->close());
        QVERIFY(!mw->isVisible());
        QCOMPARE(script.texts(TMessageScript::Question).size(), 2);
    }

    // The close writes the colour scheme and the memory mode only into keys that
    // exist, and creates neither.
    void closeWritesExistingKeysOnly_data()
    {
        QTest::addColumn<bool>("constantKey");
        QTest::addColumn<bool>("ramKey");
        QTest::newRow("both keys") << true << true;
        QTest::newRow("colour key only") << true << false;
        QTest::newRow("memory key only") << false << true;
        QTest::newRow("no keys") << false << false;
    }
    void closeWritesExistingKeysOnly()
    {
        QFETCH(bool, constantKey);
        QFETCH(bool, ramKey);
        if (constantKey)
            createUserKey(Tfrm_MainWindow::ConstantKey);
        if (ramKey)
            createUserKey(Tfrm_MainWindow::RamKey);
        DataModule1->ColorScheme = 2;
        DataModule1->LoadRam = true;
        mw->FormClose();
        QCOMPARE(userKeyExists(Tfrm_MainWindow::ConstantKey), constantKey);
        QCOMPARE(userKeyExists(Tfrm_MainWindow::RamKey), ramKey);
        QCOMPARE(userValue(Tfrm_MainWindow::ConstantKey, "COLOR_SCHEMA"), constantKey ? QVariant(2) : QVariant());
        QCOMPARE(userValue(Tfrm_MainWindow::RamKey, "LOAD_RAM"), ramKey ? QVariant(1) : QVariant());
        QVERIFY(script.said.empty());
    }

    // Closing without ever logging in stores no layouts and says nothing.
    void closeWithoutLogIn()
    {
        QCOMPARE(frm_ConectWindow->CurrentUserId, 0);
        mw->FormClose();
        QVERIFY(storedGridKeys().isEmpty());
        QVERIFY(!userKeyExists(GridKeyBase));
        QVERIFY(!mw->GridLayoutsSaved);
        QVERIFY(script.said.empty());
        QVERIFY(!mw->TrayIcon1->isVisible());
    }

    // A disconnect marks the user offline (UPDATE_ONLINE_STATUS with 2) and stores the
    // layouts once; a reconnection marks the old session offline but stores nothing.
    void disconnectAndReconnect()
    {
        const ado::ConnectionSettings s = testdb::freshDatabase();
        const int me = addOnlineUser(s.database, 501, QStringLiteral("Иванов Иван"));
        const int other = addOnlineUser(s.database, 502, QStringLiteral("Петров Петр"));
        logIn(s);
        QVERIFY(DataModule1->ADOConnection1->connected());
        frm_ConectWindow->CurrentUserId = me;   // what the after-login set-up finds

        // reconnection: offline, no layouts
        logIn(s);
        QVERIFY(DataModule1->ADOConnection1->connected());
        QCOMPARE(onlineOf(s, me), 2);
        QCOMPARE(onlineOf(s, other), 1);
        QVERIFY(storedGridKeys().isEmpty());
        QVERIFY(!mw->GridLayoutsSaved);

        // a plain disconnect stores the nine layouts and the task row height
        testdb::execAsOwner(s.database, "UPDATE MANAGERS SET ONLINE = 1, REGONLINE = GETDATE()");
        frm_ConectWindow->CurrentUserId = me;   // the reconnection found no user of its own
        DataModule1->ADOConnection1->close();
        QCOMPARE(onlineOf(s, me), 2);
        QCOMPARE(onlineOf(s, other), 1);
        QCOMPARE(storedGridKeys().size(), 9);
        QVERIFY(mw->GridLayoutsSaved);
        QVERIFY(mw->TaskRowHeightSaved);
        QVERIFY(userValue(Tfrm_MainWindow::SettingsKey, "TASK_ROW").isValid());

        // the close does not store them twice: a layout changed since stays unstored
        col(mw->dxDBGrid1DBBandedTableView1, "dxDBGrid1ID_COMPANY")->setWidth(222);
        mw->FormClose();
        auto* fresh = new Tfrm_MainWindow(nullptr);
        fresh->RestoreGridLayouts();
        QVERIFY(col(fresh->dxDBGrid1DBBandedTableView1, "dxDBGrid1ID_COMPANY")->width() != 222);
        delete fresh;
        QVERIFY(script.said.empty());
    }

    // When the presence update fails (the server is gone), the disconnect stores no
    // layouts and says nothing; the close stores them.
    void presenceFailureDefersLayouts()
    {
        const ado::ConnectionSettings s = testdb::freshDatabase();
        testdb::execAsOwner(s.database, "DROP FUNCTION dbo.UPDATE_ONLINE_STATUS(integer, integer)");
        logIn(s);
        QVERIFY(DataModule1->ADOConnection1->connected());
        frm_ConectWindow->CurrentUserId = 3;
        DataModule1->ADOConnection1->close();
        QVERIFY(!DataModule1->ADOConnection1->connected());
        QVERIFY(storedGridKeys().isEmpty());
        QVERIFY(!mw->GridLayoutsSaved);
        QVERIFY(!mw->TaskRowHeightSaved);
        QVERIFY(script.said.empty());
        QCOMPARE(mw->ui->UserName1->text(), QStringLiteral("Отключен"));   // the logged-off state still follows

        mw->FormClose();
        QCOMPARE(storedGridKeys().size(), 9);
        QVERIFY(mw->GridLayoutsSaved);
        QVERIFY(mw->TaskRowHeightSaved);
    }

    // After a disconnect the window is logged off: commands disabled, "Отключен",
    // session timers stopped, grids hidden, the name gone (the id stays).
    void afterDisconnectState()
    {
        const ado::ConnectionSettings s = testdb::freshDatabase();
        logIn(s);
        QVERIFY(DataModule1->ADOConnection1->connected());
        // a session as the after-login set-up leaves it
        frm_ConectWindow->CurrentUserId = 7;
        frm_ConectWindow->CurrentUserName = QStringLiteral("Иванов Иван");
        mw->SetStatusPanelText(5, frm_ConectWindow->CurrentUserName);
        for (QTimer* t : {mw->Timer_new_message_notpad_today, mw->Timer_TIME_CONTACT, mw->Timer_user_online,
                          mw->Timer_upd_all})
            t->start();
        mw->ui->LeftMenuPanelIcons->show();
        mw->ui->GroupBoxTopMain->show();
        mw->dxDBGrid1->show();
        mw->ui->DockPanel_Community->show();

        DataModule1->ADOConnection1->close();

        for (QTimer* t : {mw->Timer_new_message_notpad_today, mw->Timer_TIME_CONTACT, mw->Timer_user_online,
                          mw->Timer_upd_all})
            QVERIFY2(!t->isActive(), qPrintable(t->objectName()));
        for (QAction* a : {mw->ui->BarSubItem_USERS_LIST, mw->ui->BarButton_excel1, mw->ui->BarButton_excel5,
                           mw->ui->BarButtonStockDocExport, mw->ui->dxBarButtonDealExportToExcel,
                           mw->ui->BarButton_trash1, mw->ui->BarButton_trash5, mw->ui->BarButtonStockDocSendToTrash,
                           mw->ui->dxBarButtonDealTrash, mw->ui->BarLargeButtonSQL, mw->ui->BarLargeButtonADD_FIELDS,
                           mw->ui->BarLargeButtonADD_SPRS, mw->ui->BarLargeButton_SIPLIST,
                           mw->ui->BarLargeButton_IMP_EXCEL, mw->ui->BarLargeButton_add_spr})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(mw->ui->dxBarLargeButton109->isEnabled());   // connecting again stays possible
        QCOMPARE(mw->ui->UserName1->text(), QStringLiteral("Отключен"));
        QCOMPARE(mw->StatusPanelText(5), QString());
        QCOMPARE(frm_ConectWindow->CurrentUserName, QString());
        QCOMPARE(frm_ConectWindow->CurrentUserId, 7);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 mw->dxDBGrid1, mw->dxDBGrid2, mw->DBGrid_PROGECTS, mw->Grid_DOCS, mw->cxGrid5, mw->GridStockDoc,
                 mw->dxDBGridDeal, mw->ui->GroupBoxTopMain, mw->ui->LeftMenuPanelIcons, mw->ui->GroupBoxNameOfModule,
                 mw->ui->box_caption_menu_service, mw->ui->DockPanel_Community})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        QVERIFY(!mw->ui->LeftMenuPanelCaption->isHidden());
        QVERIFY(!mw->TrayIcon1->isVisible());
        QVERIFY(!mw->ADOQuery2->active());
    }

    // Cancelling the first login leaves the window as prepared; "ПОДКЛЮЧИТЬСЯ"
    // brings the login window back.
    void cancelledFirstLogIn()
    {
        bool done = false;
        whenLoginShows([] {}, done);
        mw->show();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!DataModule1->ADOConnection1->connected());
        QVERIFY(!mw->ADOQuery1->active());
        for (QTimer* t : {mw->Timer_new_message_notpad_today, mw->Timer_TIME_CONTACT, mw->Timer_user_online,
                          mw->Timer_upd_all})
            QVERIFY(!t->isActive());
        QVERIFY(mw->ui->BarButton_excel1->isEnabled());
        QVERIFY(mw->ui->LeftMenuPanelCaption->isHidden());
        QCOMPARE(mw->ui->suiPageControl1->currentIndex(), 0);

        bool again = false;
        whenLoginShows([] {}, again);
        QTimer::singleShot(0, mw->ui->ToolButton1, &QToolButton::click);
        QTRY_VERIFY_WITH_TIMEOUT(again, 10000);
        whenLoginShows([] {}, again);
        QTimer::singleShot(0, mw->ui->dxBarLargeButton109, &QAction::trigger);
        QTRY_VERIFY_WITH_TIMEOUT(again, 10000);
    }

    // "Месяц" of the tasks period: the calendar month holding today.
    void monthPreset_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("leap century") << QDate(2000, 2, 29) << QDate(2000, 2, 1) << QDate(2000, 2, 29);
        QTest::newRow("common February") << QDate(2023, 2, 28) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("century not leap") << QDate(2100, 2, 1) << QDate(2100, 2, 1) << QDate(2100, 2, 28);
        QTest::newRow("30 days") << QDate(2024, 4, 30) << QDate(2024, 4, 1) << QDate(2024, 4, 30);
        QTest::newRow("year end") << QDate(2024, 12, 31) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    }
    void monthPreset()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        mw->Today = [today] { return today; };
        mw->ui->MonthPeriod->trigger();
        QCOMPARE(mw->ui->DateTimePicker3->date(), first);
        QCOMPARE(mw->ui->DateTimePicker4->date(), last);
    }

    // Texts of our widgets in Russian, each in its area; texts outside the table
    // stay English; Qt's own texts come from Qt's Russian translation.
    void localisation_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        QTest::newRow("filter builder title, second text stays")
            << "filterbuilder" << "Filter builder" << "Конструктор фильтров";
        QTest::newRow("remove row, second text stays") << "filterbuilder" << "&Remove Row" << "Удалить запись";
        QTest::newRow("scheduler location") << "scheduler" << "Location" << "Контрагент";
        QTest::newRow("scheduler subject") << "scheduler" << "Subject" << "Задача";
        QTest::newRow("scheduler OK differs from editors") << "scheduler" << "&OK" << "Да";
        QTest::newRow("editors OK") << "editors" << "&OK" << "Принять";
        QTest::newRow("date editor clear") << "editors" << "Clear" << "Отмена";
        QTest::newRow("group-by panel") << "grid" << "Drag a column header here to group by that column"
                                        << "Панель группировки данных, перетащите заголовок столбца таблицы в эту область";
        QTest::newRow("placeholder kept") << "pivot" << "%s Count" << "%s Кол-во";
        QTest::newRow("trailing blank kept") << "pivot"
            << "Provider version doesn't match the OLAP data source version"
            << "Версия поставщика не соответствует версии источника данных OLAP ";
        QTest::newRow("filter operator") << "filter" << "not like" << "текст не равен значению";
        QTest::newRow("navigation") << "navigation" << "Navigation Pane" << "Панель навигации";
        QTest::newRow("outside the table stays English") << "scheduler" << "Reminder" << "Reminder";
        QTest::newRow("area matters") << "filter" << "Location" << "Location";
    }
    void localisation()
    {
        QFETCH(QString, area);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        QCOMPARE(QCoreApplication::translate(area.toLatin1().constData(), english.toUtf8().constData()), russian);
    }
    void localisationReachesWidgetsAndQt()
    {
        QCOMPARE(grid::TableView::groupByBoxText(),
                 QStringLiteral("Панель группировки данных, перетащите заголовок столбца таблицы в эту область"));
        // Qt's own texts (the standard buttons of its dialogs)
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        // a second main window installs nothing twice
        LocalizeComponentStrings();
        QCOMPARE(QCoreApplication::translate("filterbuilder", "Filter builder"), QStringLiteral("Конструктор фильтров"));
    }

    // What one main window stores, the next one restores, and the column settings are
    // put right after every restore.
    void layoutsSurviveRestart()
    {
        frm_ConectWindow->CurrentUserId = 5;
        grid::BandedTableView* v = mw->dxDBGrid1DBBandedTableView1;
        col(v, "dxDBGrid1ID_COMPANY")->setWidth(123);
        col(v, "dxDBGrid1DBBandedTableView1COLOR_STATUS")->setVisible(false);
        col(v, "dxDBGrid1ID_CH")->setWidth(90);                                   // fixed again at restore
        col(v, "dxDBGrid1DBBandedTableView1FavoritesHidden")->setVisible(true);  // hidden again at restore
        col(mw->GridDBBandedTableView_attach_doc, "GridDBBandedTableView_attach_docID_LIST_ATACH_DOC")->setWidth(77);
        col(mw->cxGridDBBandedTableViewDeal, "cxGridDBBandedTableViewDealColumn_MARKER_ON")->setWidth(90);
        mw->FormClose();
        QVERIFY(mw->GridLayoutsSaved);
        QCOMPARE(storedGridKeys().size(), 9);
        deleteWindows();

        newWindows();
        v = mw->dxDBGrid1DBBandedTableView1;
        mw->RestoreGridLayouts();
        QCOMPARE(col(v, "dxDBGrid1ID_COMPANY")->width(), 123);
        QVERIFY(!col(v, "dxDBGrid1DBBandedTableView1COLOR_STATUS")->visible());
        QCOMPARE(col(v, "dxDBGrid1ID_CH")->width(), 40);
        QVERIFY(!col(v, "dxDBGrid1DBBandedTableView1FavoritesHidden")->visible());
        QCOMPARE(col(mw->GridDBBandedTableView_attach_doc, "GridDBBandedTableView_attach_docID_LIST_ATACH_DOC")->width(),
                 77);
        QCOMPARE(col(mw->cxGridDBBandedTableViewDeal, "cxGridDBBandedTableViewDealColumn_MARKER_ON")->width(), 35);
        QCOMPARE(col(mw->cxGridDBBandedTableViewDeal, "cxGridDBBandedTableViewDealColumn_CHANCE")->editorKind(),
                 grid::EditorKind::Text);
        QVERIFY(script.said.empty());
    }

    // Nothing stored: the grids keep the form's layout, with automatic widths and
    // heights, and the column settings still apply.
    void restoreWithNothingStored()
    {
        mw->RestoreGridLayouts();
        mw->RestoreTaskRowHeight();
        for (const auto& g : mw->PageGridLayouts()) {
            QVERIFY(g.view->columnAutoWidth());
            QVERIFY(g.view->cellAutoHeight());
        }
        QCOMPARE(col(mw->DBGrid_PROGECTSDBBandedTableView1, "DBGrid_PROGECTSDBBandedTableView1MARKER")->width(), 40);
        QCOMPARE(col(mw->dxDBGrid2DBBandedTableView1, "dxDBGrid2ID_CH")->width(), 40);
        QVERIFY(script.said.empty());
    }

    // The task row height comes back after a restart; without the value the rows
    // keep their height, without a message.
    void taskRowHeight()
    {
        const int formHeight = mw->dxDBGrid2DBBandedTableView1->dataRowHeight();
        mw->dxDBGrid2DBBandedTableView1->setDataRowHeight(44);
        mw->SaveTaskRowHeight();
        QCOMPARE(userValue(Tfrm_MainWindow::SettingsKey, "TASK_ROW").toInt(), 44);
        deleteWindows();

        newWindows();
        mw->RestoreTaskRowHeight();
        QCOMPARE(mw->dxDBGrid2DBBandedTableView1->dataRowHeight(), 44);
        deleteWindows();

        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(r.openKey(Tfrm_MainWindow::SettingsKey, false));
        QVERIFY(r.deleteValue("TASK_ROW"));
        r.closeKey();
        newWindows();
        mw->RestoreTaskRowHeight();
        QCOMPARE(mw->dxDBGrid2DBBandedTableView1->dataRowHeight(), formHeight);
        QVERIFY(script.said.empty());
    }

    // The project steps grid shows at most one form of the step column, and the
    // column chooser offers exactly the shown one.
    void projectStepsRule_data()
    {
        QTest::addColumn<bool>("memoShown");
        QTest::addColumn<bool>("plainShown");
        QTest::addColumn<bool>("memoAfter");
        QTest::addColumn<bool>("plainAfter");
        QTest::addColumn<bool>("memoOffered");
        QTest::addColumn<bool>("plainOffered");
        QTest::newRow("both shown: memo hidden") << true << true << false << true << false << true;
        QTest::newRow("memo only") << true << false << true << false << true << false;
        QTest::newRow("plain only") << false << true << false << true << false << true;
        // neither shown: nothing changes (both stay offered as they were)
        QTest::newRow("neither") << false << false << false << false << true << true;
    }
    void projectStepsRule()
    {
        QFETCH(bool, memoShown);
        QFETCH(bool, plainShown);
        QFETCH(bool, memoAfter);
        QFETCH(bool, plainAfter);
        QFETCH(bool, memoOffered);
        QFETCH(bool, plainOffered);
        grid::BandedTableView* v = mw->cxGridDBBandedTableView1;
        col(v, "cxGridDBBandedTableView1STEPS_PROGECT_MEMO")->setVisible(memoShown);
        col(v, "cxGridDBBandedTableView1STEPS_PROGECT")->setVisible(plainShown);
        mw->SaveGridLayouts();
        deleteWindows();

        newWindows();
        v = mw->cxGridDBBandedTableView1;
        col(v, "cxGridDBBandedTableView1STEPS_PROGECT_MEMO")->setCustomizable(true);
        col(v, "cxGridDBBandedTableView1STEPS_PROGECT")->setCustomizable(true);
        mw->RestoreGridLayouts();
        QCOMPARE(col(v, "cxGridDBBandedTableView1STEPS_PROGECT_MEMO")->visible(), memoAfter);
        QCOMPARE(col(v, "cxGridDBBandedTableView1STEPS_PROGECT")->visible(), plainAfter);
        QCOMPARE(col(v, "cxGridDBBandedTableView1STEPS_PROGECT_MEMO")->customizable(), memoOffered);
        QCOMPARE(col(v, "cxGridDBBandedTableView1STEPS_PROGECT")->customizable(), plainOffered);
    }

    void groupByBoxOfPageGrids()
    {
        mw->SetPageGridsGroupByBox(true);
        for (const auto& g : mw->PageGridLayouts())
            QVERIFY2(g.view->groupByBox(), qPrintable(g.view->objectName()));
        mw->SetPageGridsGroupByBox(false);
        for (const auto& g : mw->PageGridLayouts())
            QVERIFY(!g.view->groupByBox());
    }

    // Groups that may not see cost prices lose the cost and margin columns of the
    // projects grid, also from the column chooser.
    void primeCostColumns_data()
    {
        QTest::addColumn<bool>("hidePrimeCost");
        QTest::newRow("hidden from the group") << true;
        QTest::newRow("shown") << false;
    }
    void primeCostColumns()
    {
        QFETCH(bool, hidePrimeCost);
        DataModule1->GeneralRights.NotShowPrimeCost = hidePrimeCost;
        grid::BandedTableView* v = mw->DBGrid_PROGECTSDBBandedTableView1;
        col(v, "DBGrid_PROGECTSDBBandedTableView1Column3")->setCustomizable(false);
        // shown by the user's layout (the form hides them)
        for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1Column3", "DBGrid_PROGECTSDBBandedTableView1Column4"})
            col(v, name)->setVisible(true);
        bool done = false;
        whenLoginShows([] {}, done);
        mw->show();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QTRY_VERIFY(!mw->ui->DockPanel_Community->isVisible());   // the show ran to its end
        for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1Column3", "DBGrid_PROGECTSDBBandedTableView1Column4"}) {
            QCOMPARE(col(v, name)->visible(), !hidePrimeCost);
            QCOMPARE(col(v, name)->customizable(), !hidePrimeCost);
        }
        QCOMPARE(col(v, "DBGrid_PROGECTSDBBandedTableView1Column3")->caption(), QStringLiteral("С.Стоимость"));
        QCOMPARE(col(v, "DBGrid_PROGECTSDBBandedTableView1Column4")->fieldName(), QStringLiteral("MARGIN"));
    }

    // The show reads the colour scheme into SettingsColor and creates the key.
    void showReadsColour_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("settingsColor");
        QTest::newRow("dark") << QVariant(1) << 1;
        QTest::newRow("light") << QVariant(0) << 0;
        QTest::newRow("no value") << QVariant() << 0;
    }
    void showReadsColour()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, settingsColor);
        if (stored.isValid()) {
            reg::Registry r(reg::Root::CurrentUser);
            QVERIFY(r.openKey(Tfrm_MainWindow::SettingsKey, true));
            r.writeInteger("color", stored.toInt());
            r.closeKey();
        }
        bool done = false;
        whenLoginShows([] {}, done);
        mw->show();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QTRY_VERIFY(!mw->ui->DockPanel_Community->isVisible());
        QCOMPARE(mw->SettingsColor, settingsColor);
        QVERIFY(userKeyExists(Tfrm_MainWindow::SettingsKey));
        QVERIFY(!mw->ui->dxBarButtonOLAPSaveToIniFile->isVisible());
    }

    // Help opens the file named by help_crm; a missing machine key, a missing file and a
    // desktop that cannot show it are reported.
    void help()
    {
        testenv::UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        mw->ToolButton_helpClick();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{"Не могу получить доступ к ветке в настройках "
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "});
        QVERIFY(catcher.opened.isEmpty());

        QTemporaryDir dir;
        const QString guide = dir.filePath("руководство пользователя.html");
        QFile file(guide);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, "help_crm", guide);
        mw->ToolButton_helpClick();
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(guide)});
        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, "help_crm", "https://help.example.org/crm");
        mw->ToolButton_helpClick();
        QCOMPARE(catcher.opened.last(), QUrl("https://help.example.org/crm"));
        QCOMPARE(catcher.opened.size(), 2);

        script.said.clear();
        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, "help_crm", "/opt/tavrin/help/crm.chm");
        mw->ToolButton_helpClick();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Файл справки не найден: /opt/tavrin/help/crm.chm")});
        QCOMPARE(catcher.opened.size(), 2);
        // no program of the desktop takes the address
        QDesktopServices::unsetUrlHandler("https");
        script.said.clear();
        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, "help_crm", "https://help.example.org/crm");
        mw->ToolButton_helpClick();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Не удалось открыть справку https://help.example.org/crm: на компьютере "
                                            "нет программы, которая её показывает.")});
        QDesktopServices::unsetUrlHandler("file");
    }

    // A fresh installation, with no machine-wide settings of the administrator's: the
    // defaults the build ships name the user's guide that ships with the program, and
    // Help opens it. Settings of the administrator's own take precedence.
    void helpFromShippedDefaults()
    {
        testenv::UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        const QString shipped = QStringLiteral(TAVRIN_SHIPPED_REGISTRY_FILE);
        QVERIFY2(QFileInfo::exists(shipped), qPrintable(shipped));
        auto contents = [&shipped] {
            QFile f(shipped);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray shippedBefore = contents();
        reg::Registry::setShippedMachineFile(shipped);
        mw->ToolButton_helpClick();
        QVERIFY2(script.said.empty(), qPrintable(script.said.empty() ? QString() : script.said.front().text));
        QCOMPARE(catcher.opened.size(), 1);
        const QString guide = catcher.opened.first().toLocalFile();
        QCOMPARE(QFileInfo(guide).fileName(), QStringLiteral("guide.html"));
        QFile file(guide);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("Руководство пользователя")));
        QVERIFY(text.contains(QStringLiteral("Справка")));

        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, "help_crm", "https://help.example.org/crm");
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        mw->ToolButton_helpClick();
        QCOMPARE(catcher.opened.last(), QUrl("https://help.example.org/crm"));
        // the administrator's setting went to the administrator's file: what the build
        // ships is as it was built
        QCOMPARE(contents(), shippedBefore);
        reg::Registry::setShippedMachineFile(QString());
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");
    }

    // A picture of the frame in a session: left menu, ribbon, top bar, page grid,
    // status bar with the user's name.
    void grab()
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR");
        bool done = false;
        // before the log-in: the frame behind the login window
        QPixmap beforeLogIn;
        whenLoginShows([&] { beforeLogIn = mw->grab(); }, done);
        mw->resize(1366, 768);
        mw->show();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!beforeLogIn.isNull());
        if (!dir.isEmpty())
            QVERIFY(beforeLogIn.save(QDir(dir).filePath("main_window_before_login.png")));
        mw->ui->LeftMenuPanelIcons->show();
        mw->ui->GroupBoxTopMain->show();
        mw->dxDBGrid1->show();
        mw->SetPageGridsGroupByBox(true);
        mw->SetStatusPanelText(5, QStringLiteral("Иванов Иван"));
        mw->ui->UserName1->setText(QStringLiteral("Иванов Иван"));
        QTest::qWait(50);
        const QPixmap shot = mw->grab();
        QVERIFY(!shot.isNull());
        if (!dir.isEmpty())
            QVERIFY(shot.save(QDir(dir).filePath("main_window.png")));
        // the tasks page with its period bar
        mw->ui->suiPageControl1->setCurrentIndex(1);
        mw->dxDBGrid2->show();
        QTest::qWait(50);
        if (!dir.isEmpty())
            QVERIFY(mw->grab().save(QDir(dir).filePath("main_window_tasks.png")));

        // logged off: the caption column of the left menu with "ПОДКЛЮЧИТЬСЯ"
        mw->ADOConnection1AfterDisconnect(nullptr);
        QTest::qWait(50);
        const QPixmap off = mw->grab();
        QVERIFY(!off.isNull());
        if (!dir.isEmpty())
            QVERIFY(off.save(QDir(dir).filePath("main_window_logged_off.png")));
    }
};

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
