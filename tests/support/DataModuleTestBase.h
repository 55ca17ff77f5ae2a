#pragma once
// What the data-module tests share: the program's data module on a database of the
// test's own, the module's windows hooked, the data module's messages scripted per test,
// and statements and values read as the owner.
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include <QApplication>
#include <QObject>
#include <functional>

class DataModuleTestBase : public QObject {
protected:
    TMessageScript script;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    // the data module on a fresh database, then `installHooks` (the windows under test)
    void openDatabase(const std::function<void()>& installHooks)
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        if (installHooks)
            installHooks();
    }
    void closeDatabase()
    {
        DataModule1->ADOConnection1->close();
        testcore::deleteGlobalDataModule();
    }
    // each test: the messages scripted, the reference-list right granted
    void beginTest()
    {
        testcore::beginScriptedTest(script);
        DataModule1->GeneralRights.UseSpr = true;
    }
    void endTest() { InstallMessageScript(nullptr); }
};
