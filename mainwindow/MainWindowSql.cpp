/*
 * Defines the constructor, which leaves each text empty for later filling.
 */
#include "MainWindowSql.h"

TMainWindowSqlTexts::TMainWindowSqlTexts() = default;
