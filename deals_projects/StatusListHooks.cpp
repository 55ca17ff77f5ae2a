/*
 * Registers five window hooks, each made of a window class, the class name as text and the address
 * of its global pointer.
 */
#include "StatusListHooks.h"
#include "Tfrm_SelectListStatusStepsProgect.h"
#include "Tfrm_SelectPriznakDocuments.h"
#include "Tfrm_SelectPriznalProject.h"
#include "Tfrm_ProjectTemplate.h"
#include "Tfrm_SelectTipProject.h"
#include "WindowHooks.h"

namespace deals_projects {

void InstallStatusListWindows()
{
    // The name is plain text, so renaming a class does not change it and still compiles; the
    // string has to be changed by hand together with the template argument and the include.
    InstallWindowHook<Tfrm_SelectListStatusStepsProgect>(QStringLiteral("Tfrm_SelectListStatusStepsProgect"),
                                                         &frm_SelectListStatusStepsProgect);
    InstallWindowHook<Tfrm_SelectPriznalProject>(QStringLiteral("Tfrm_SelectPriznalProject"), &frm_SelectPriznalProject);
    InstallWindowHook<Tfrm_SelectPriznakDocuments>(QStringLiteral("Tfrm_SelectPriznakDocuments"),
                                                   &frm_SelectPriznakDocuments);
    InstallWindowHook<Tfrm_SelectTipProject>(QStringLiteral("Tfrm_SelectTipProject"), &frm_SelectTipProject);
    InstallWindowHook<Tfrm_ProjectTemplate>(QStringLiteral("Tfrm_ProjectTemplate"), &frm_ProjectTemplate);
}

} // namespace deals_projects
