#pragma once
namespace deals_projects {
// installs the new project dialog's window hook and card form 7's factory
void InstallNewProjectWindows();
}
