#pragma once
// The creation hooks of the import windows.
namespace imports {
void InstallImportWindows();
}
