#pragma once
// The error list an import window shows after its run (the rows refused and why), on
// the window's result tabs, and saved to a text file on the user's request. Both import
// windows keep it the same way.
#include <QString>
#include <QStringList>

class QListWidget;
class QTabWidget;
class QWidget;

namespace imports {

// Fills the list; with lines, the result tabs show and turn to the errors' tab.
void ShowImportErrors(QListWidget* List, QTabWidget* Tabs, QWidget* ErrorsTab, const QStringList& Lines);
// the list's lines, in order
QStringList ImportErrorLines(const QListWidget* List);
// "Сохранить список...": an empty list is said; otherwise a .txt file is asked (FileName
// proposed) and the lines written one a line; a failed write is said.
void SaveImportErrors(QWidget* Owner, const QListWidget* List, const QString& FileName);

} // namespace imports
