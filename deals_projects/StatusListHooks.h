#pragma once
namespace deals_projects {
// installs the window hooks of the status lists of project steps, projects and documents,
// and of the project templates list and its template editor
void InstallStatusListWindows();
}
