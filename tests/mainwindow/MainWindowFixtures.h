#pragma once
// The main window and the login window of a test, as start-up makes them, and their
// removal with the connection closed first (its disconnect handlers need both).
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"

namespace testmain {

inline Tfrm_MainWindow* newWindows()
{
    auto* mw = new Tfrm_MainWindow(nullptr);
    frm_MainWindow = mw;
    MainWindowLink = mw;
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    return mw;
}

inline void deleteWindows(Tfrm_MainWindow*& mw)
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

} // namespace testmain
