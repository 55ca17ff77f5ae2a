#pragma once
// Installs the project card: its window hook (frm_Project) and card form 6's factory.
namespace deals_projects {
void InstallProjectCardWindows();
}
