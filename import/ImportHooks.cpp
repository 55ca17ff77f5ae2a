// The creation hooks of the import windows.
#include "ImportHooks.h"
#include "Tfrm_DataPumpFromExcel.h"
#include "WindowHooks.h"

namespace imports {

void InstallImportWindows()
{
    InstallWindowHook<Tfrm_DataPumpFromExcel>(QStringLiteral("Tfrm_DataPumpFromExcel"), &frm_DataPumpFromExcel);
}

} // namespace imports
