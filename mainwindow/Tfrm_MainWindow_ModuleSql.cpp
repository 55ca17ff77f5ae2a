#include "Tfrm_MainWindow.h"

QString Tfrm_MainWindow::LoadModuleMainSql(int /*moduleId*/)
{
    return {};
}
