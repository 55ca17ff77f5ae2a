#pragma once
// What the application core needs of the main window. The main window of the
// shell implements it; the core reaches it only through this interface, so that
// the core never depends on the shell.
#include <QString>

class QObject;
class QAbstractButton;
namespace ado { class DataSet; }

class TMainWindowLink {
public:
    virtual ~TMainWindowLink() = default;
    virtual void ADOConnection1AfterConnect(QObject* Sender) = 0;
    virtual void ADOConnection1BeforeDisconnect(QObject* Sender) = 0;
    virtual void ADOConnection1AfterDisconnect(QObject* Sender) = 0;

    // applies the hidden-module bits to the module menu and the pages
    virtual void LayoutModuleMenu() {}

    // The list dataset of the active module page and the module's caption used in
    // its messages ("КОНТРАГЕНТЫ", "ЗАДАЧИ", ...); no dataset on a page without one.
    struct TActivePageList {
        ado::DataSet* DataSet = nullptr;
        QString ModuleCaption;
    };
    virtual TActivePageList ActivePageList() { return {}; }

    // the hidden button AButton that a picture popup borrows as its apply button
    virtual QAbstractButton* AButton() { return nullptr; }
};

// the main window, set by start-up right after it is created
extern TMainWindowLink* MainWindowLink;
