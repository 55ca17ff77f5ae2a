#pragma once
// What the application core needs of the main window. The main window of the
// shell implements it; the core reaches it only through this interface, so that
// the core never depends on the shell.
class QObject;

class TMainWindowLink {
public:
    virtual ~TMainWindowLink() = default;
    virtual void ADOConnection1AfterConnect(QObject* Sender) = 0;
    virtual void ADOConnection1BeforeDisconnect(QObject* Sender) = 0;
    virtual void ADOConnection1AfterDisconnect(QObject* Sender) = 0;
};

// the main window, set by start-up right after it is created
extern TMainWindowLink* MainWindowLink;
