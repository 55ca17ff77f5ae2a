// The creation hooks of the report windows and of the print components.
#include "ReportHooks.h"
#include "Tfrm_PrintUtils.h"
#include "Tfrm_ReportDay.h"
#include "Tfrm_ReportLogCall.h"
#include "WindowHooks.h"

namespace reports {

void InstallReportWindows()
{
    InstallWindowHook<Tfrm_PrintUtils>(QStringLiteral("Tfrm_PrintUtils"), &frm_PrintUtils);
    InstallWindowHook<Tfrm_ReportLogCall>(QStringLiteral("Tfrm_ReportLogCall"), &frm_ReportLogCall);
    InstallWindowHook<Tfrm_ReportDay>(QStringLiteral("Tfrm_ReportDay"), &frm_ReportDay);
}

} // namespace reports
