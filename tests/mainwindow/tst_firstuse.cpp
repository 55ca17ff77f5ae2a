// The main window as a new user first meets it, on a 1366 x 768 screen, against a
// real PostgreSQL server: the left menu after a refused log-in, the messenger dock on
// a screen that cannot hold it beside the pages, a message to oneself, the reply with
// nothing to reply to, the memory-mode menu, the export of a page's list, and the
// controls that act on a click being buttons.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_NewTxtNotePad.h"
#include "views/AlertWindow.h"
#include "xlsx/WorkbookReader.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QDir>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString Password = QStringLiteral("Пароль-1");
constexpr int Me = 10;
const QString MyName = QStringLiteral("Пользователь 10");

using testmain::scalarOf;
using testmain::storedOf;

template <typename T>
void whenModalShows(std::function<void(T*)> action, bool& done)
{
    testenv::whenModalShows([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                            [action](QWidget* w) { action(static_cast<T*>(w)); }, done);
}

// The main window of the test: the file the export asks for is the test's answer.
class ExportingWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QString exportAnswer;
    QStringList offered;
    QString ChooseExportFile(const QString& DefaultFileName) override
    {
        offered << DefaultFileName;
        return exportAnswer;
    }
};

} // namespace

class TestFirstUse : public QObject {
    Q_OBJECT
    TMessageScript script;
    ExportingWindow* mw = nullptr;
    ado::ConnectionSettings s;

    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void logInAsMe(const QString& password = Password) { testmain::logIn(s, QStringLiteral("me"), password); }

    // the main window maximized in a session, the left menu with or without its captions
    bool showLoggedIn(bool captions)
    {
        logInAsMe();
        mw->showMaximized();
        if (!QTest::qWaitForWindowExposed(mw))
            return false;
        mw->ui->LeftMenuPanelCaption->setVisible(captions);
        QTest::qWait(50);
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        QCOMPARE(screenArea().size(), QSize(1366, 768));
    }
    void cleanupTestCase() { testcore::deleteGlobalDataModule(); }
    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->LoadRam = false;
        DataModule1->CustomFieldsBuilt = false;
        mw = testmain::newWindows<ExportingWindow>();
        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(r.openKey(Tfrm_MainWindow::ConstantKey, true));
        QVERIFY(r.openKey(Tfrm_MainWindow::RamKey, true));
        r.writeInteger(QStringLiteral("LOAD_RAM"), 0);
        r.closeKey();
        s = testdb::freshDatabase();
        testmain::addUser(s.database, Me, QStringLiteral("me"), Password);
        testmain::addGroupRights(s.database);
    }
    void cleanup()
    {
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
    }

    // After log-in the left menu shows its icons alone, whatever came before: a refused
    // password, a failed connection or a second log-in.
    void leftMenuAfterLogIn_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("straight in") << "";
        QTest::newRow("a wrong password first") << "wrong password";
        QTest::newRow("logged in again") << "again";
    }
    void leftMenuAfterLogIn()
    {
        QFETCH(QString, before);
        mw->showMaximized();
        if (before == QLatin1String("wrong password")) {
            logInAsMe(QStringLiteral("не тот"));
            QCOMPARE(frm_ConectWindow->CurrentUserId, 0);
        } else if (before == QLatin1String("again")) {
            logInAsMe();
            QCOMPARE(frm_ConectWindow->CurrentUserId, Me);
            // a second session under the same login waits for the first one's heartbeat
            testdb::execAsOwner(s.database, QStringLiteral(
                "UPDATE MANAGERS SET ONLINE = 2, REGONLINE = GETDATE() - interval '1 minute' WHERE ID_MANAGER = 10"));
        }
        logInAsMe();
        QCOMPARE(frm_ConectWindow->CurrentUserId, Me);
        QVERIFY(mw->ui->LeftMenuPanelIcons->isVisible());
        QVERIFY(mw->ui->LeftMenuPanelCaption->isHidden());
        QTRY_COMPARE(mw->ui->suiPageControl1->mapTo(mw, QPoint(0, 0)).x(),
                     mw->ui->LeftMenuPanelIcons->mapTo(mw, QPoint(mw->ui->LeftMenuPanelIcons->width(), 0)).x());
        QVERIFY(mw->width() <= screenArea().width());
    }

    // At 1366x768 every entry of the left menu can be reached, "Сервис" the last of them,
    // with the captions shown or not: the menu scrolls when the window is lower than it.
    void leftMenuReachesItsLastEntry_data() { communityDockStaysOnScreen_data(); }
    void leftMenuReachesItsLastEntry()
    {
        QFETCH(bool, captions);
        QVERIFY(showLoggedIn(captions));
        auto* area = mw->findChild<QScrollArea*>(QStringLiteral("LeftMenuScrollArea"));
        QVERIFY(area);
        QWidget* last = captions ? static_cast<QWidget*>(mw->ui->box_caption_menu_service)
                                 : static_cast<QWidget*>(mw->ui->box_menu_service);
        area->ensureWidgetVisible(last, 0, 0);
        QTest::qWait(50);
        const QRect shown(last->mapTo(mw, QPoint(0, 0)), last->size());
        QVERIFY2(mw->rect().contains(shown), qPrintable(QStringLiteral("%1,%2 in %3x%4").arg(shown.x()).arg(shown.y())
                                                            .arg(mw->width()).arg(mw->height())));
        QVERIFY(area->viewport()->rect().contains(QRect(last->mapTo(area->viewport(), QPoint(0, 0)), last->size())));
        // the pages start where the menu ends
        QTRY_COMPARE(mw->ui->suiPageControl1->mapTo(mw, QPoint(0, 0)).x(),
                     area->mapTo(mw, QPoint(area->width(), 0)).x());
        QVERIFY(mw->frameGeometry().width() <= screenArea().width());
        testenv::grabTo(mw, captions ? "left_menu_captions.png" : "left_menu_icons.png");
    }

    // The analytics page's OLAP commands: "OLAP ОТЧЕТЫ" turns to the pivot's tab, "Экспорт"
    // writes the pivot, "Экспорт графика" says why there is nothing to write.
    void olapCommands()
    {
        logInAsMe();
        mw->ui->dxBarLargeButton97->setEnabled(true);
        mw->ui->dxBarLargeButton97->trigger();
        QCOMPARE(mw->ui->suiPageControl1->currentIndex(), 8);
        QCOMPARE(mw->ui->PageControlReport->currentWidget(), mw->ui->cxTabSheetReportOlap);
        QMenu* pivot = mw->ui->ExportReportBarSubItem->menu();
        QVERIFY(pivot);
        QStringList captions;
        for (QAction* a : pivot->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"Экспортировать в EXCEL", "Экспортировать в TXT", "Экспортировать в HTML",
                                        "Экспортировать в XML"}));
        QTemporaryDir dir;
        mw->exportAnswer = dir.filePath(QStringLiteral("отчет.dat"));
        pivot->actions().at(1)->trigger();
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("отчет.txt"))));
        QMenu* chart = mw->ui->ExportGraphBarSubItem->menu();
        QVERIFY(chart);
        QCOMPARE(chart->actions().size(), 3);
        script.said.clear();
        for (QAction* a : chart->actions())
            a->trigger();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList(3, Tfrm_MainWindow::NoOlapChartText));
    }

    // The messenger dock beside the pages when they both fit the screen; floating inside
    // the screen when they do not. Either way the main window stays within the screen,
    // also after the dock is closed.
    void communityDockStaysOnScreen_data()
    {
        QTest::addColumn<bool>("captions");   // the left menu with its captions (wider pages' minimum)
        QTest::newRow("icons only") << false;
        QTest::newRow("with captions") << true;
    }
    void communityDockStaysOnScreen()
    {
        QFETCH(bool, captions);
        QVERIFY(showLoggedIn(captions));
        const QRect area = screenArea();
        QVERIFY(mw->frameGeometry().width() <= area.width());
        mw->dxStart_CommunityClick();
        QDockWidget* dock = mw->ui->DockPanel_Community;
        QTRY_VERIFY(dock->isVisible());
        QTest::qWait(50);
        QVERIFY2(mw->frameGeometry().width() <= area.width(), qPrintable(QString::number(mw->frameGeometry().width())));
        QVERIFY2(area.contains(dock->frameGeometry()) || !dock->isFloating(),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dock->x()).arg(dock->y()).arg(dock->width())
                                .arg(dock->height())));
        if (captions)
            QVERIFY(dock->isFloating());   // the pages need the whole width here
        testenv::grabTo(mw, captions ? "community_floating.png" : "community_docked.png");
        dock->close();
        QTest::qWait(50);
        QVERIFY(mw->frameGeometry().width() <= area.width());
    }

    // A message to oneself arrives unread in "Входящие", like any other incoming
    // message: neither the reload after sending nor the poll reads it; the user's own
    // look at the unread list does.
    void messageToSelfArrivesUnread()
    {
        logInAsMe();
        mw->dxStart_CommunityClick();   // the unread list, empty
        QCOMPARE(mw->ADOQuery_SELECT_LIST_NOTEPAD->recordCount(), 0);
        bool done = false;
        whenModalShows<Tfrm_NewTxtNotePad>([](Tfrm_NewTxtNotePad* w) {
            const auto me = w->ui->ListBox_1->findItems(MyName, Qt::MatchExactly);
            QVERIFY(me.size() == 1);
            w->ui->ListBox_1->setCurrentItem(me.first());
            w->ToolButton1Click();
            w->Memo_notepad()->setPlainText(QStringLiteral("Не забыть позвонить"));
            w->ToolButton2Click();
        }, done);
        mw->ToolButton2Click();   // "Новое" of the dock
        QVERIFY(done);
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_NOTEPAD_TXT").toInt(), 1);
        QCOMPARE(storedOf(s, "SELECT ID_MANAGER || ' ' || ID_MANAGER_SEND || ' ' || ID_PRIZNAK_NOTEPAD_MESSAGE || ' ' || "
                             "(DATE_READ IS NULL) FROM LIST_NOTEPAD_TXT").toString(),
                 QStringLiteral("10 10 2 true"));
        // it is in the list the dock shows, and stays unread there
        QCOMPARE(mw->ADOQuery_SELECT_LIST_NOTEPAD->recordCount(), 1);
        QCOMPARE(mw->ADOQuery_SELECT_LIST_NOTEPAD->fieldByName("TEXT_MESSAGE").asString(),
                 QStringLiteral("Не забыть позвонить"));
        // the poll counts it and alerts it, and reads nothing
        mw->Timer_new_message_notpad_todayTimer();
        QCOMPARE(mw->ui->ButtonInMessage->text(), QStringLiteral("1"));
        QCOMPARE(mw->AlertMsg->windows().size(), 1);
        QCOMPARE(mw->AlertMsg->windows().first()->lines(),
                 (QStringList{QStringLiteral("От: ") + MyName, QStringLiteral("Не забыть позвонить")}));
        QCOMPARE(storedOf(s, "SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT").toInt(), 2);
        // the user shows the unread list: it stands on the message, still unread; a click
        // on the message opens it: now it is read, with its history row
        QTest::mouseClick(mw->ui->suiButton7, Qt::LeftButton);
        QCOMPARE(storedOf(s, "SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT").toInt(), 2);
        Q_EMIT mw->dxDBGrid_notepadDBBandedTableView1->cellClicked(mw->ADOQuery_SELECT_LIST_NOTEPAD->recNo(), nullptr);
        QCOMPARE(storedOf(s, "SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT").toInt(), 1);
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_HISTORY_NOTEPAD WHERE ID_PRIZNAK_NOTEPAD_MESSAGE = 1").toInt(), 1);
        mw->AlertMsg->closeAll();
    }

    // "Ответ" with no message of today opens a new message with the recipients to
    // choose, not a quote of nothing to nobody.
    void replyWithNothingToReplyTo()
    {
        logInAsMe();
        bool done = false;
        bool choose = false;
        QString memo = QStringLiteral("?");
        QStringList recipients{QStringLiteral("?")};
        whenModalShows<Tfrm_NewTxtNotePad>([&](Tfrm_NewTxtNotePad* w) {
            choose = w->ChooseRecipients;
            memo = w->Memo_notepad()->toPlainText();
            recipients.clear();
            for (int i = 0; i < w->ui->ListBox_2->count(); ++i)
                recipients << w->ui->ListBox_2->item(i)->text();
        }, done);
        mw->ui->dxBarButton281->trigger();   // "Ответ"
        QVERIFY(done);
        QVERIFY(choose);
        QVERIFY(memo.isEmpty());
        QVERIFY(recipients.isEmpty());
    }

    // "Ресурс памяти": one choice of two that shows the mode in force, changes it only
    // while the list is open and the user agrees, and is stored when the program closes.
    void memoryModeMenu_data()
    {
        QTest::addColumn<bool>("startOnDemand");
        QTest::addColumn<QString>("item");   // the item chosen
        QTest::addColumn<bool>("listOpen");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("onDemand");  // the mode after
        QTest::newRow("to on demand") << false << "BarButton_UN_LOAD_RAM" << true << true << true;
        QTest::newRow("back into memory") << true << "BarButton_LOAD_RAM" << true << true << false;
        QTest::newRow("refused") << false << "BarButton_UN_LOAD_RAM" << true << false << false;
        QTest::newRow("list closed: nothing changes") << true << "BarButton_LOAD_RAM" << false << true << true;
        QTest::newRow("the mode in force chosen again") << false << "BarButton_LOAD_RAM" << true << true << false;
    }
    void memoryModeMenu()
    {
        QFETCH(bool, startOnDemand);
        QFETCH(QString, item);
        QFETCH(bool, listOpen);
        QFETCH(bool, answer);
        QFETCH(bool, onDemand);
        testdb::execAsOwner(s.database, QStringLiteral(
            "INSERT INTO COMPANY (COMPANY_NAME, ID_MANAGER) SELECT 'Контрагент ' || g, 10 FROM generate_series(1, 30) g"));
        {
            reg::Registry r(reg::Root::CurrentUser);
            QVERIFY(r.openKey(Tfrm_MainWindow::RamKey, false));
            r.writeInteger(QStringLiteral("LOAD_RAM"), startOnDemand ? 1 : 0);
            r.closeKey();
        }
        frm_ConectWindow->LoadConnectionSettings();
        logInAsMe();
        QAction* load = mw->ui->BarButton_LOAD_RAM;
        QAction* unload = mw->ui->BarButton_UN_LOAD_RAM;
        QCOMPARE(DataModule1->LoadRam, startOnDemand);
        QCOMPARE(unload->isChecked(), startOnDemand);
        QCOMPARE(load->isChecked(), !startOnDemand);
        if (!listOpen)
            mw->ADOQuery1->close();
        script.answers = {answer};
        mw->findChild<QAction*>(item)->trigger();
        QCOMPARE(script.texts(TMessageScript::Question).size(), listOpen ? 1 : 0);
        QCOMPARE(DataModule1->LoadRam, onDemand);
        // one tick, on the mode in force
        QCOMPARE(unload->isChecked(), onDemand);
        QCOMPARE(load->isChecked(), !onDemand);
        QCOMPARE(mw->ui->GroupBox_LOAD_RAM->isVisibleTo(mw), onDemand);
        if (listOpen) {
            QVERIFY(mw->ADOQuery1->active());
            QCOMPARE(mw->ADOQuery1->isLazy(), onDemand);
            QCOMPARE(mw->ADOQuery1->recordCountUpTo(100), 30);
        }
        // stored when the program closes
        mw->FormClose();
        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(r.openKey(Tfrm_MainWindow::RamKey, false));
        QCOMPARE(r.readInteger(QStringLiteral("LOAD_RAM")), onDemand ? 1 : 0);
    }

    // "Экспорт таблицы" of the counterparty page: a note longer than a cell holds is
    // written cut, the export finishes and says which rows; a long list shows its
    // progress and can be cancelled, which leaves no file.
    void exportOfTheCounterpartyList()
    {
        testdb::execAsOwner(s.database, QStringLiteral(
            "INSERT INTO COMPANY (COMPANY_NAME, ID_MANAGER) VALUES "
            "('Альфа', 10), (repeat('Очень длинное название ', 2000), 10), ('Гамма', 10);"
            "UPDATE SETTINGS_ADMIN_USER_MODULE SET EXPORT_DATA_OTHER_FORMAT = 'True' WHERE ID_MODULE = 1"));
        logInAsMe();
        QVERIFY(mw->ui->BarButton_excel1->isEnabled());
        // the page's own columns come with the counterparty page; the name is enough here
        grid::Column* name = mw->dxDBGrid1DBBandedTableView1->addColumn(QStringLiteral("TestCompanyName"));
        name->setFieldName(QStringLiteral("COMPANY_NAME"));
        name->setCaption(QStringLiteral("Наименование"));
        QTemporaryDir dir;
        mw->exportAnswer = dir.filePath(QStringLiteral("контрагенты.xlsx"));
        script.answers = {false};   // the file is not opened afterwards
        mw->ui->BarButton_excel1->trigger();
        QCOMPARE(mw->offered, QStringList{QStringLiteral("CompanyList.xlsx")});
        QVERIFY(QFileInfo::exists(mw->exportAnswer));
        const QStringList info = script.texts(TMessageScript::Info);
        QCOMPARE(info.size(), 1);
        grid::TableView* view = mw->dxDBGrid1DBBandedTableView1;
        int longRow = -1;
        for (int r = 0; r < view->rowCount(); ++r)
            if (view->value(view->recordOfRow(r), name).toString().size() > 32767)
                longRow = r;
        QVERIFY(longRow >= 0);
        // the sheet's rows: the header, then the list's rows in their order
        QVERIFY2(info.first().endsWith(QStringLiteral("обрезан до 32 767 знаков в строках файла %1.").arg(longRow + 2)),
                 qPrintable(info.first()));
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Открыть Exсel для просмотра Вашего файла ?")});
        const xlsx::SheetData data = xlsx::WorkbookReader(mw->exportAnswer).readSheet(0);
        QCOMPARE(data.rowCount(), 4);
        bool cut = false;
        for (int c = 0; c < data.columnCount(); ++c)
            cut = cut || data.value(longRow + 1, c).toString().size() == 32767;
        QVERIFY(cut);

        // "Да" with no program of the desktop for workbooks: the user is told so
        script.said.clear();
        mw->exportAnswer = dir.filePath(QStringLiteral("открыть.xlsx"));
        script.answers = {true};
        mw->ui->BarButton_excel1->trigger();
        QVERIFY(QFileInfo::exists(mw->exportAnswer));
        QCOMPARE(script.texts(TMessageScript::Info).last(),
                 QStringLiteral("Не удалось открыть файл %1: на компьютере нет программы, которая его показывает.")
                     .arg(QDir::toNativeSeparators(mw->exportAnswer)));

        // a long list: the progress window counts the rows and its cancel leaves no file
        testdb::execAsOwner(s.database, QStringLiteral(
            "INSERT INTO COMPANY (COMPANY_NAME, ID_MANAGER) SELECT 'Контрагент ' || g, 10 FROM generate_series(1, 150000) g"));
        mw->box_menu_refreshClick();
        QCOMPARE(mw->dxDBGrid1DBBandedTableView1->rowCount(), 150003);
        script.said.clear();
        mw->offered.clear();
        mw->exportAnswer = dir.filePath(QStringLiteral("длинный.xlsx"));
        QString label;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = mw->findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
            if (!progress || !progress->labelText().contains(QStringLiteral(" из ")))
                return;
            poll.stop();
            label = progress->labelText();
            if (progress->isVisible()) {
                testenv::grabTo(progress, "export_progress.png");
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            } else {
                progress->cancel();   // a machine fast enough not to need the window yet
            }
        });
        poll.start();
        mw->ui->BarButton_excel1->trigger();
        QVERIFY2(label.startsWith(QStringLiteral("Записано строк: "))
                     && label.endsWith(QStringLiteral(" из ") + QLocale().toString(150003)),
                 qPrintable(label));
        QCOMPARE(QLocale().toString(150003), QStringLiteral("150\u00a0003"));
        QVERIFY(!QFileInfo::exists(mw->exportAnswer));
        QVERIFY(script.said.empty());   // cancelled: nothing to open, nothing to say
    }

    // Every control of the main window that acts on a click is a button: reached with
    // Tab, pressed with Space, named for screen readers; no label takes clicks.
    void controlsAreButtons()
    {
        logInAsMe();
        mw->showMaximized();
        mw->dxStart_CommunityClick();
        for (const char* name : {"box_menu_companys", "box_menu_tasks", "box_menu_deals", "box_menu_orders",
                                 "box_menu_doc", "box_menu_finance", "box_menu_analisys", "suiButton7", "cxButton1"}) {
            auto* button = mw->findChild<QAbstractButton*>(QLatin1String(name));
            QVERIFY2(button, name);
            QVERIFY2(button->focusPolicy() & Qt::TabFocus, name);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), name);
        }
        for (QLabel* label : mw->findChildren<QLabel*>()) {
            if (label->cursor().shape() != Qt::PointingHandCursor)
                continue;
            bool inButton = false;
            for (QObject* p = label->parent(); p && !inButton; p = p->parent())
                inButton = qobject_cast<QAbstractButton*>(p) != nullptr;
            QVERIFY2(inButton, qPrintable(label->objectName()));
        }
        // Space on "Не прочитанные" loads the unread list
        mw->ADOQuery_SELECT_LIST_NOTEPAD->close();
        mw->ui->suiButton7->setFocus();
        QTest::keyClick(mw->ui->suiButton7, Qt::Key_Space);
        QVERIFY(mw->ADOQuery_SELECT_LIST_NOTEPAD->active());
    }
};

int main(int argc, char** argv)
{
    // the screen of a common laptop
    testenv::useOffscreenScreens({{"laptop", 0, 0, 1366, 768}});
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));   // as the program runs
    TestFirstUse test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstuse.moc"
