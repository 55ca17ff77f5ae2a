#pragma once
// The application object. An exception that escapes an event handler is shown
// in the standard exception box (its message, the application title as the
// caption) and the program goes on, as every window of the system expects.
#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // shows an exception's message in the standard exception box
    static void ShowException(const QString& message);
    // installs the Russian translators (Qt's own and ours)
    void InstallTranslators();
    // the machine-wide defaults shipped with the program, beside it
    static constexpr const char* ShippedMachineFile = "share/tavrindesk/registry.ini";
};
