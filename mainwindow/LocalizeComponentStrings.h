#pragma once
// Russian texts for the built-in strings of our widgets (grid views, editors,
// filters and the filter builder, pivot grid, chart views, scheduler, navigation)
// and Qt's own Russian translations. Our widgets ask for their texts with
// QCoreApplication::translate(<area>, <English text>); the areas are "navigation",
// "editors", "pivot", "grid", "scheduler", "filterbuilder" and "filter".

// Installs both translators; runs once per program run (later calls do nothing).
void LocalizeComponentStrings();
