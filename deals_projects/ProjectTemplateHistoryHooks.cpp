/*
 * Registers four window hooks, each pairing a class and its name with a global pointer.
 */
#include "ProjectTemplateHistoryHooks.h"
#include "Tfrm_AddNewStepInTemplate.h"
#include "Tfrm_AddNewTaskInTemplate.h"
#include "Tfrm_HistoryProject.h"
#include "Tfrm_PerenosDateEndProgect.h"
#include "WindowHooks.h"

namespace deals_projects {

void InstallProjectTemplateHistoryWindows()
{
    // The address of the global is passed, so the hook receives the variable itself and not the
    // window it holds at this moment.
    InstallWindowHook<Tfrm_AddNewStepInTemplate>(QStringLiteral("Tfrm_AddNewStepInTemplate"), &frm_AddNewStepInTemplate);
    InstallWindowHook<Tfrm_AddNewTaskInTemplate>(QStringLiteral("Tfrm_AddNewTaskInTemplate"), &frm_AddNewTaskInTemplate);
    InstallWindowHook<Tfrm_HistoryProject>(QStringLiteral("Tfrm_HistoryProject"), &frm_HistoryProject);
    InstallWindowHook<Tfrm_PerenosDateEndProgect>(QStringLiteral("Tfrm_PerenosDateEndProgect"), &frm_PerenosDateEndProgect);
}

} // namespace deals_projects
