// Program start-up: the application object, the long-lived windows in their
// fixed order, the message loop.
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "ProgramHooks.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TProcess.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_DockConfig.h"
#include "Tfrm_HistoryConnectDay.h"
#include "Tfrm_KPIReport.h"
#include "Tfrm_ListIncomingCalls.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_FiltrSendingEmails.h"
#include "Tfrm_MessageTimeContact.h"
#include "Tfrm_PrintUtils.h"
#include "Tfrm_SetDiscount.h"
#include "ado/Decimal.h"
#include <cstdio>

int main(int argc, char* argv[])
{
    // without a display the windowing system would end the program with its own words
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("tavrindesk needs a graphical session (a display): start it from a terminal of your desktop "
                   "session (over SSH: ssh -X).\n", stderr);
        return 3;
    }
    // the program takes no command line: everything comes from the registry and the database
    TApplication app(argc, argv);
    try {
        app.InstallTranslators();
        ado::registerDecimalType();
        // 1. the data module with the database connection (not yet open): the main
        //    window's constructor binds its lists to the module's reference lists
        DataModule1 = new TDataModule1(&app);
        // 2. the main window (main form)
        frm_MainWindow = new Tfrm_MainWindow(nullptr);
        MainWindowLink = frm_MainWindow;
        // 3. the login window, holder of the session fields
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        // entry points of the subsystems that the core calls, and every window's hook
        InstallProgramHooks();
        // 4. the due-task reminder
        frm_MessageTimeContact = new Tfrm_MessageTimeContact(nullptr);
        // 5-36. the long-lived dialogs and list windows of the other subsystems, each
        // created here with the application as owner, in this order, as its subsystem
        // is built: Tfrm_MsWord, Tfrm_FiltrSendingEmails,
        // Tfrm_HistoryConnectDay, Tfrm_DockConfig, Tfrm_PrintUtils, Tfrm_ListIncomingCalls,
        // Tfrm_SearchCompanyAccessLimited, Tfrm_ImportExchange, Tfrm_SelectAddFields,
        // Tfrm_SetTipMony, Tfrm_SeTipProcess, Tfrm_SelectNDS (the call scripts window and
        // the hidden-modules window are created per use instead),
        // Tfrm_SelectDealType, Tfrm_SelectDealState, Tfrm_AddNewDeal,
        // Tfrm_DealCard, Tfrm_ChangeDealDates, Tfrm_ProjectTemplate, Tfrm_ReportDeal,
        // Tfrm_MergeCompanies, Tfrm_SetDealType, Tfrm_SelectListStatusStepsProgect,
        // Tfrm_SelectTimeZone, Tfrm_SetProjectStepFinalState, Tfrm_AddNewStepInTemplate,
        // Tfrm_AddNewTaskInTemplate, Tfrm_SetDiscount, Tfrm_KPIReport,
        // Tfrm_ReportProdTovarOld, Tfrm_SetDeal. Each keeps its global pointer frm_<Name>
        // beside its class. Creating a window opens no dataset and no connection.
        frm_FiltrSendingEmails = new Tfrm_FiltrSendingEmails(nullptr);
        frm_DockConfig = new Tfrm_DockConfig(nullptr);
        frm_HistoryConnectDay = new Tfrm_HistoryConnectDay(nullptr);
        frm_PrintUtils = new Tfrm_PrintUtils(nullptr);
        frm_ListIncomingCalls = new Tfrm_ListIncomingCalls(nullptr);
        frm_SetDiscount = new Tfrm_SetDiscount(nullptr);
        frm_KPIReport = new Tfrm_KPIReport(nullptr);
        frm_MainWindow->showMaximized();
        app.exec();
        // uploads still running are let finish: their rows are stored
        TProcess::WaitForAll();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    } catch (...) {
        TApplication::ShowException(QString());
    }
    delete frm_DockConfig;
    frm_DockConfig = nullptr;
    delete frm_KPIReport;
    frm_KPIReport = nullptr;
    delete frm_FiltrSendingEmails;
    frm_FiltrSendingEmails = nullptr;
    delete frm_HistoryConnectDay;
    frm_HistoryConnectDay = nullptr;
    delete frm_SetDiscount;
    frm_SetDiscount = nullptr;
    delete frm_ListIncomingCalls;
    frm_ListIncomingCalls = nullptr;
    delete frm_PrintUtils;
    delete frm_MessageTimeContact;
    frm_MessageTimeContact = nullptr;
    delete frm_ConectWindow;
    frm_ConectWindow = nullptr;
    delete frm_MainWindow;
    frm_MainWindow = nullptr;
    MainWindowLink = nullptr;
    return 0;
}
