#pragma once
// Base SELECT texts of the main window that list pages, report windows, cards
// and the search window copy and extend with their own conditions.
#include <QString>

struct TMainWindowSqlTexts {
    TMainWindowSqlTexts();
};
