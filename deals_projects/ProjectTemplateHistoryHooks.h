#pragma once
namespace deals_projects {
// The creation hooks of the template step and task dialogs, the project history and
// the project date window.
void InstallProjectTemplateHistoryWindows();
}
