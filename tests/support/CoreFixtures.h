#pragma once
// Set-up shared by the tests of the application core and of the windows built on
// it. Header only: the support library does not link the core, the test programs
// that include this do.
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestEnv.h"
#include "ado/Decimal.h"
#include <memory>

namespace testcore {

// A main window of no windows that counts the layouts of its module menu.
struct MenuRecorder : TMainWindowLink {
    int layouts = 0;
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    void LayoutModuleMenu() override { ++layouts; }
};

// The program's global data module for a test run, not connected: created in
// initTestCase, deleted in cleanupTestCase.
inline void createGlobalDataModule()
{
    ado::registerDecimalType();
    DataModule1 = new TDataModule1(nullptr);
}
inline void deleteGlobalDataModule()
{
    delete DataModule1;
    DataModule1 = nullptr;
}

// For one test (init): private settings folders, and an empty script that takes
// every message of the data module until the test's cleanup installs none.
inline void beginScriptedTest(TMessageScript& script)
{
    testenv::isolateConfig();
    script = TMessageScript{};
    InstallMessageScript(&script);
}

// A data module of the test's own, its connection open on the database.
inline std::unique_ptr<TDataModule1> connectedDataModule(const ado::ConnectionSettings& database)
{
    auto dataModule = std::make_unique<TDataModule1>();
    dataModule->ADOConnection1->setSettings(database);
    dataModule->ADOConnection1->open();
    return dataModule;
}

// A script that takes the data module's messages while it lives: a check that
// fails and leaves the test early cannot leave it installed.
struct ScopedMessageScript : TMessageScript {
    ScopedMessageScript() { InstallMessageScript(this); }
    ~ScopedMessageScript() { InstallMessageScript(nullptr); }
    ScopedMessageScript(const ScopedMessageScript&) = delete;
    ScopedMessageScript& operator=(const ScopedMessageScript&) = delete;
};

} // namespace testcore
