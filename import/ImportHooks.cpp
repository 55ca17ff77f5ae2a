// The creation hooks of the import windows.
#include "ImportHooks.h"
#include "Tfrm_DataPumpFromExcel.h"
#include "Tfrm_ImportProductList.h"
#include "WindowHooks.h"

namespace imports {

void InstallImportWindows()
{
    InstallWindowHook<Tfrm_DataPumpFromExcel>(QStringLiteral("Tfrm_DataPumpFromExcel"), &frm_DataPumpFromExcel);
    InstallWindowHook<Tfrm_ImportProductList>(QStringLiteral("Tfrm_ImportProductList"), &frm_ImportProductList);
}

} // namespace imports
