#pragma once
// What the dialogs built on a configurable layout (card forms) share: fitting the
// window into the screen on its first show, design mode's disabled editors and the
// configurator hidden when the dialog closes.
class QWidget;

// the window sized and moved inside its screen's available area, centred
void FitInsideScreen(QWidget* Window);
// every button, combo box, line edit, spin box and memo below Root disabled
void DisableEditors(QWidget* Root);
// the form configurator's window hidden when it is visible (errors ignored)
void HideFormConfigurator();
