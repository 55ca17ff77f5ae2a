/*
 * Registers the window hook of Tfrm_Project and a factory for card form 6 that keeps its new
 * window in frm_Project.
 */
#include "ProjectCardHooks.h"
#include "CardForms.h"
#include "Tfrm_Project.h"
#include "WindowHooks.h"

namespace deals_projects {

void InstallProjectCardWindows()
{
    InstallWindowHook<Tfrm_Project>(QStringLiteral("Tfrm_Project"), &frm_Project);
    InstallCardFormFactory(6, [] { return frm_Project = new Tfrm_Project(nullptr); });
}

} // namespace deals_projects
