// Commands of the module pages that do more than open a window.
#include "Tfrm_MainWindow.h"

// Every chart view of a report window gets the caption style on all eight diagram
// kinds; a view that refuses it does not keep the others from theirs.
void Tfrm_MainWindow::PrepareReportCharts(QWidget* Form)
{
    views::applyValueCaptionStyle(Form, ChartCaptionStyle);
}
