#pragma once
namespace reports {
// The creation hooks of the report windows and of the print components.
void InstallReportWindows();
}
