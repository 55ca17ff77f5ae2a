#pragma once
// The finance tests' base: the shared data-module set-up with the finance windows hooked.
#include "DataModuleTestBase.h"
#include "FinanceHooks.h"

class FinanceTestBase : public DataModuleTestBase {
protected:
    void openDatabase() { DataModuleTestBase::openDatabase(finance::InstallFinanceWindows); }
};
