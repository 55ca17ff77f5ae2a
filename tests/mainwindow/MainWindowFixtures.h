#pragma once
// The main window and the login window of a test, as start-up makes them, and their
// removal with the connection closed first (its disconnect handlers need both); a
// user of the test database and the log-in the login window runs for him.
#include "MainWindowLink.h"
#include "StoredPassword.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include <QLineEdit>
#include <algorithm>
#include <QTimer>

namespace testmain {

// T: the main window class of the test (a subclass may record the page commands it runs)
template <class T = Tfrm_MainWindow>
inline T* newWindows()
{
    auto* mw = new T(nullptr);
    frm_MainWindow = mw;
    MainWindowLink = mw;
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    return mw;
}

template <class T>
inline void deleteWindows(T*& mw)
{
    if (DataModule1->ADOConnection1->connected())
        DataModule1->ADOConnection1->close();
    delete frm_ConectWindow;
    frm_ConectWindow = nullptr;
    delete mw;
    mw = nullptr;
    frm_MainWindow = nullptr;
    MainWindowLink = nullptr;
}

// A user in rights group `group` and department `department`, his password stored as
// the database keeps it.
inline void addUser(const QString& database, int id, const QString& login, const QString& password,
                    const QString& enabled = QStringLiteral("'True'"), const QString& group = QStringLiteral("7"),
                    const QString& department = QStringLiteral("3"))
{
    testdb::execAsOwner(database, QStringLiteral(
        "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, PASWORD, ENABLED, ID_GROUP, "
        "ID_GROUP_COMPANY) VALUES (%1, 'Пользователь %1', '%2', "
        "public.crypt('%3', public.gen_salt('bf', 4)), %4, %5, %6)")
        .arg(id).arg(login, password, enabled, group, department));
}

// Rights of group 7: every row of every module readable and editable, no command flag.
inline void addGroupRights(const QString& database)
{
    for (int m : {1, 2, 3, 4, 5, 6, 13, 20})
        testdb::execAsOwner(database, QStringLiteral(
            "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
            "VALUES (7, %1, 'True', 'True')").arg(m));
    testdb::execAsOwner(database, QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)"));
}

// The current user's key of the connection settings, as the login window's first show
// leaves it (the after-login set-up writes into it only when it exists).
inline bool createConnectionKey()
{
    reg::Registry r(reg::Root::CurrentUser);
    const bool made = r.openKey(Tfrm_MainWindow::ConstantKey, true);
    r.closeKey();
    return made;
}

// the ID_COMPANY of every row a list holds, in ascending order
inline QList<int> companyIdsOf(ado::DataSet* list)
{
    QList<int> ids;
    const int k = list->fieldIndex(QStringLiteral("ID_COMPANY"));
    list->forEachRow([&](int row) { ids << list->value(row, k).toInt(); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

// One value as the owner of the schema reads it: also rows that no user of the program
// may read (another user's messages), and whatever the program's connection is doing.
inline QVariant storedOf(const ado::ConnectionSettings& s, const QString& sql)
{
    return testdb::scalarAsOwner(s.database, sql);
}

// One value read on a connection of its own (what the database holds, whatever the
// program's connection is doing).
inline QVariant scalarOf(const ado::ConnectionSettings& s, const QString& sql)
{
    ado::Connection c(QStringLiteral("fixture_check"));
    c.setSettings(s);
    c.open();
    const QVariant v = testdb::scalar(&c, sql);
    c.close();
    return v;
}

// the login window's boxes as a user fills them, then its log-in command
inline void logIn(const ado::ConnectionSettings& s, const QString& login, const QString& password)
{
    Tfrm_ConectWindow* c = frm_ConectWindow;
    auto box = [c](const char* name) { return c->findChild<QLineEdit*>(QLatin1String(name)); };
    box("Edit_ServerName")->setText(s.host + QLatin1Char(',') + QString::number(s.port));
    box("Edit_base_name")->setText(s.database);
    box("Edit1")->setText(login);
    box("Edit2")->setText(password);
    c->AuthMode = 2;
    c->SqlLogin = s.user;
    c->SqlPasswordStored = ProtectPassword(s.password);
    c->ToolButton1Click();
}

// The main window's log-in as a test needs it: the connection key present, the user
// logged in, the session timers stopped.
inline void logInStill(Tfrm_MainWindow* mw, const ado::ConnectionSettings& s, const QString& login,
                       const QString& password)
{
    reg::Registry r(reg::Root::CurrentUser);
    r.openKey(Tfrm_MainWindow::ConstantKey, true);
    r.closeKey();
    logIn(s, login, password);
    for (QTimer* t : mw->SessionTimers())
        t->stop();
}

// a page list opened on its module's base SELECT and the user's read filter
inline void openModuleList(Tfrm_MainWindow* mw, ado::Query* list, int module, const QString& orderBy)
{
    list->close();
    list->setSql(mw->LoadModuleMainSql(module, list) + QLatin1Char('\n') + DataModule1->ReadFilterOf(module)
                 + QStringLiteral("\nORDER BY ") + orderBy);
    list->open();
}

// the lists of the counterparties, tasks, projects, documents, finance and stock pages
// opened on their modules' base SELECTs
inline void openModuleLists(Tfrm_MainWindow* mw)
{
    openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
    openModuleList(mw, mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
    openModuleList(mw, mw->ADOQuery_select_project, 3, QStringLiteral("ID_LIST_PROJECT_COMPANY"));
    openModuleList(mw, mw->ADOQuery_LIST_DOCUMENTS, 4, QStringLiteral("ID_DOC"));
    openModuleList(mw, mw->ADOQuery_LIST_MONY, 5, QStringLiteral("ID_MANY"));
    openModuleList(mw, mw->ADOQueryStockDoc, 6, QStringLiteral("ID_LIST_STOCK_DOC"));
}

// A log-in of the test's user, the main window of class T made first; the session
// timers are stopped after it, so that no tick of theirs runs inside a test.
template <class T = Tfrm_MainWindow>
inline T* newLoggedInWindows(const ado::ConnectionSettings& s, const QString& login, const QString& password)
{
    T* mw = newWindows<T>();
    logIn(s, login, password);
    for (QTimer* t : mw->SessionTimers())
        t->stop();
    return mw;
}

// The main window with the page commands that the module pages complete recorded
// (in `ran`) instead of run, and the views whose filter command ran (in `filtered`).
class RecordingWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QStringList ran;
    QList<grid::TableView*> filtered;
    void suiButton1Click() override { ran << "suiButton1Click"; }
    void ToolButton39Click() override { ran << "ToolButton39Click"; }
    void ToolButton46Click() override { ran << "ToolButton46Click"; }
    void ToolButtonAddNewDealClick() override { ran << "ToolButtonAddNewDealClick"; }
    void ToolButton102Click() override { ran << "ToolButton102Click"; }
    void BarLargeButton_attachClick() override { ran << "BarLargeButton_attachClick"; }
    void dxBarLargeButton72Click() override { ran << "dxBarLargeButton72Click"; }
    void Button_list_docsClick() override { ran << "Button_list_docsClick"; }
    void BarLargeButton_ADD_FINANSClick() override { ran << "BarLargeButton_ADD_FINANSClick"; }
    void ToolButton45Click() override { ran << "ToolButton45Click"; }
    void dxBarButton267Click() override { ran << "dxBarButton267Click"; }
    void Button_list_sending_emailsClick() override { ran << "Button_list_sending_emailsClick"; }
    void cxButton3Click() override { ran << "cxButton3Click"; }
    void suiURLLabel30Click() override { ran << "suiURLLabel30Click"; }
    void Label30Click() override { ran << "Label30Click"; }
    void suiURLLabel1Click() override { ran << "suiURLLabel1Click"; }
    void cxButton1Click() override { ran << "cxButton1Click"; }
    void cxButton2Click() override { ran << "cxButton2Click"; }
    void URLLabel_reports_processClick() override { ran << "URLLabel_reports_processClick"; }
    void Label29Click() override { ran << "Label29Click"; }
    void Label32Click() override { ran << "Label32Click"; }
    void Label35Click() override { ran << "Label35Click"; }
    void TileControlReportsItemDealClick() override { ran << "TileControlReportsItemDealClick"; }
    void BuildTaskFilter() override { ran << "BuildTaskFilter"; }
    void cxButtonShowDealFromPeriodClick() override { ran << "cxButtonShowDealFromPeriodClick"; }
    void cxButtonShowProjectFromPeriodClick() override { ran << "cxButtonShowProjectFromPeriodClick"; }
    void cxButtonShowProjectStepsFromPeriodClick() override { ran << "cxButtonShowProjectStepsFromPeriodClick"; }
    void Button_list_attach_fileClick() override { ran << "Button_list_attach_fileClick"; }
    void Button_list_monyClick() override { ran << "Button_list_monyClick"; }
    void suiEdit1PropertiesButtonClick(int index) override
    {
        ran << QStringLiteral("suiEdit1PropertiesButtonClick %1").arg(index);
    }
    bool openFilterBuilder = false;   // the view's own filter command runs too
    void RunViewFilterCommand(grid::TableView* view) override
    {
        filtered << view;
        if (openFilterBuilder)
            Tfrm_MainWindow::RunViewFilterCommand(view);
    }
};

} // namespace testmain
