#pragma once
// The windows that product code opens by class name (through TModalWindow, ShowWindow,
// the pickers, the report launchers or a window's global pointer) but that the program
// does not have yet. Each module that brings one of them takes it off this list and
// installs its creation hook at start-up instead; a name is never both hooked and
// pending. Opening a pending window fails as any unhooked window does: the caller's own
// failure text followed by "<class>: окно не подключено к программе.".
#include <QString>
#include <QStringList>

// the class names, in the order of the list
const QStringList& PendingWindows();
bool IsPendingWindow(const QString& ClassName);
