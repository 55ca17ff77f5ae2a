#pragma once
namespace deals_projects {
// installs the window hooks of the project and deal pickers, the parameter value dialog,
// the deal type and deal status lists and the small choosers of new deals, new projects
// and closed project steps
void InstallPickerWindows();
}
