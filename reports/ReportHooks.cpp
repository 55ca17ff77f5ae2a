// The creation hooks of the report windows and of the print components.
#include "ReportHooks.h"
#include "Tfrm_AddOLAPReport.h"
#include "Tfrm_OLAPUserReportAccess.h"
#include "Tfrm_HistoryConnectDay.h"
#include "Tfrm_KPIReport.h"
#include "Tfrm_KPISettingsList.h"
#include "Tfrm_PrintUtils.h"
#include "Tfrm_ReportCompanyDiscript.h"
#include "Tfrm_ReportABC.h"
#include "Tfrm_ReportDay.h"
#include "Tfrm_ReportDeal.h"
#include "Tfrm_ReportDocument.h"
#include "Tfrm_ReportFullClients.h"
#include "Tfrm_ReportHapyDay.h"
#include "Tfrm_ReportInventory.h"
#include "Tfrm_ReportLogCall.h"
#include "Tfrm_ReportPlanDay.h"
#include "Tfrm_ReportPlati.h"
#include "Tfrm_ReportProcess.h"
#include "Tfrm_ReportReytingTovar.h"
#include "Tfrm_ReportToProgect.h"
#include "Tfrm_ReportProdTovar.h"
#include "Tfrm_ReportTaskDocFin.h"
#include "Tfrm_ReportTimeManager.h"
#include "Tfrm_ReportTurnoverBalanceSheet.h"
#include "Tfrm_ReportZvonVstr.h"
#include "WindowHooks.h"

namespace reports {

// Makes one InstallWindowHook call per window class, giving the class as template argument and its
// name as a string. The compiler checks the type but not the string, so renaming a class means
// changing both. The optional last argument is the address of the window's global pointer, not its
// value, so the hook can work with the variable itself.
void InstallReportWindows()
{
    // TPeriodReportFrame.cpp reads this same frm_PrintUtils pointer for its print menus, print
    // links and chart export, and tests it for null before each use, so the report frames also
    // work while it is not set.
    InstallWindowHook<Tfrm_PrintUtils>(QStringLiteral("Tfrm_PrintUtils"), &frm_PrintUtils);
    InstallWindowHook<Tfrm_ReportLogCall>(QStringLiteral("Tfrm_ReportLogCall"), &frm_ReportLogCall);
    InstallWindowHook<Tfrm_ReportDay>(QStringLiteral("Tfrm_ReportDay"), &frm_ReportDay);
    InstallWindowHook<Tfrm_ReportDeal>(QStringLiteral("Tfrm_ReportDeal"), &frm_ReportDeal);
    // No pointer is passed for this window, nor for Tfrm_ReportHapyDay,
    // Tfrm_ReportTurnoverBalanceSheet, Tfrm_ReportInventory and Tfrm_AddOLAPReport; their hooks
    // get just the class and the name.
    InstallWindowHook<Tfrm_ReportDocument>(QStringLiteral("Tfrm_ReportDocument"));
    InstallWindowHook<Tfrm_ReportPlati>(QStringLiteral("Tfrm_ReportPlati"), &frm_ReportPlati);
    InstallWindowHook<Tfrm_ReportFullClients>(QStringLiteral("Tfrm_ReportFullClients"), &frm_ReportFullClients);
    InstallWindowHook<Tfrm_ReportHapyDay>(QStringLiteral("Tfrm_ReportHapyDay"));
    InstallWindowHook<Tfrm_KPISettingsList>(QStringLiteral("Tfrm_KPISettingsList"), &frm_KPISettingsList);
    InstallWindowHook<Tfrm_KPIReport>(QStringLiteral("Tfrm_KPIReport"), &frm_KPIReport);
    InstallWindowHook<Tfrm_ReportZvonVstr>(QStringLiteral("Tfrm_ReportZvonVstr"), &frm_ReportZvonVstr);
    InstallWindowHook<Tfrm_ReportProcess>(QStringLiteral("Tfrm_ReportProcess"), &frm_ReportProcess);
    InstallWindowHook<Tfrm_ReportCompanyDiscript>(QStringLiteral("Tfrm_ReportCompanyDiscript"),
                                                  &frm_ReportCompanyDiscript);
    InstallWindowHook<Tfrm_ReportProdTovar>(QStringLiteral("Tfrm_ReportProdTovar"), &frm_ReportProdTovar);
    InstallWindowHook<Tfrm_ReportTaskDocFin>(QStringLiteral("Tfrm_ReportTaskDocFin"), &frm_ReportTaskDocFin);
    InstallWindowHook<Tfrm_ReportTimeManager>(QStringLiteral("Tfrm_ReportTimeManager"), &frm_ReportTimeManager);
    InstallWindowHook<Tfrm_ReportTurnoverBalanceSheet>(QStringLiteral("Tfrm_ReportTurnoverBalanceSheet"));
    InstallWindowHook<Tfrm_ReportPlanDay>(QStringLiteral("Tfrm_ReportPlanDay"), &frm_ReportPlanDay);
    InstallWindowHook<Tfrm_ReportABC>(QStringLiteral("Tfrm_ReportABC"), &frm_ReportABC);
    InstallWindowHook<Tfrm_ReportInventory>(QStringLiteral("Tfrm_ReportInventory"));
    InstallWindowHook<Tfrm_AddOLAPReport>(QStringLiteral("Tfrm_AddOLAPReport"));
    // Unlike Tfrm_AddOLAPReport above, this window is registered with its global pointer.
    InstallWindowHook<Tfrm_OLAPUserReportAccess>(QStringLiteral("Tfrm_OLAPUserReportAccess"), &frm_OLAPUserReportAccess);
    InstallWindowHook<Tfrm_HistoryConnectDay>(QStringLiteral("Tfrm_HistoryConnectDay"), &frm_HistoryConnectDay);
    InstallWindowHook<Tfrm_ReportReytingTovar>(QStringLiteral("Tfrm_ReportReytingTovar"), &frm_ReportReytingTovar);
    InstallWindowHook<Tfrm_ReportToProgect>(QStringLiteral("Tfrm_ReportToProgect"), &frm_ReportToProgect);
}

} // namespace reports
