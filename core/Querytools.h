#pragma once
// Dataset tests that cards and list windows use in their save commands and when
// they close.
namespace ado { class DataSet; }

// false when the dataset is none or not open; true when it holds unsaved changes
// (edit or insert state)
bool IsDataSetModified(ado::DataSet* DataSet);
// posts the dataset when IsDataSetModified is true
void PostIfModified(ado::DataSet* DataSet);
