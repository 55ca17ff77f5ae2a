// Program start-up: the application object, the long-lived windows in their
// fixed order, the message loop.
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "ErrorText.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"

int main(int argc, char* argv[])
{
    // the program takes no command line: everything comes from the registry and the database
    TApplication app(argc, argv);
    try {
        app.InstallTranslators();
        ado::registerDecimalType();
        // 1. the main window (main form); its constructor needs neither of the next two
        frm_MainWindow = new Tfrm_MainWindow(nullptr);
        MainWindowLink = frm_MainWindow;
        // 2. the login window, holder of the session fields
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        // 3. the data module with the database connection
        DataModule1 = new TDataModule1(&app);
        // 4-36. the long-lived dialogs and list windows of the other subsystems are
        // created here, in the same order, as their subsystems are built.
        frm_MainWindow->showMaximized();
        app.exec();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    } catch (...) {
        TApplication::ShowException(QString());
    }
    delete frm_ConectWindow;
    frm_ConectWindow = nullptr;
    delete frm_MainWindow;
    frm_MainWindow = nullptr;
    MainWindowLink = nullptr;
    return 0;
}
