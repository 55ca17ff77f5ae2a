/*
 * Registers one window hook and the factory of card form 7, both tied to the same global pointer,
 * frm_AddNewProject.
 */
#include "NewProjectHooks.h"
#include "CardForms.h"
#include "Tfrm_AddNewProject.h"
#include "WindowHooks.h"

namespace deals_projects {

void InstallNewProjectWindows()
{
    InstallWindowHook<Tfrm_AddNewProject>(QStringLiteral("Tfrm_AddNewProject"), &frm_AddNewProject);
    InstallCardFormFactory(7, [] { return frm_AddNewProject = new Tfrm_AddNewProject(nullptr); });
}

} // namespace deals_projects
