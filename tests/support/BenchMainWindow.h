#pragma once
// The main window of a benchmark: the data module connected to the benchmark's
// database, the log-in window standing for a logged-in user, the main window built
// without showing the log-in. For benchmarks that link the main window.
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "TestDatabase.h"
#include "ado/Connection.h"

namespace bench {

inline Tfrm_MainWindow* openMainWindow(const ado::ConnectionSettings& db, int userId, int groupId = 0,
                                       const QString& userName = QString())
{
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    // the database knows whom the connection serves, as after the log-in window
    if (userId > 0
        && testdb::scalarAsOwner(db.database, QStringLiteral("SELECT count(*) FROM MANAGERS WHERE ID_MANAGER = %1")
                                                  .arg(userId)).toInt() == 1)
        testdb::logInAs(DataModule1->ADOConnection1, userId);
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    frm_ConectWindow->CurrentUserId = userId;
    if (groupId)
        frm_ConectWindow->CurrentGroupId = groupId;
    if (!userName.isEmpty())
        frm_ConectWindow->CurrentUserName = userName;
    auto* mw = new Tfrm_MainWindow(nullptr);
    frm_MainWindow = mw;
    MainWindowLink = mw;
    return mw;
}

// the windows and the data module of openMainWindow deleted, the globals cleared
inline void closeMainWindow(Tfrm_MainWindow* mw)
{
    delete mw;
    frm_MainWindow = nullptr;
    MainWindowLink = nullptr;
    delete frm_ConectWindow;
    frm_ConectWindow = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
}

} // namespace bench
