#pragma once
// The open and save file dialogs of windows (OpenDialog_ATTACH_FILE and its kin): the
// file chosen, or none when the user cancels. While a message script is installed the
// file comes from the script (MessageSeam.h) and no window is shown.
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

class TFileDialog : public QObject {
    Q_OBJECT
public:
    enum TKind { Open, Save };
    explicit TFileDialog(TKind Kind, QObject* Parent = nullptr) : QObject(Parent), Kind(Kind) {}

    TKind Kind;
    QString FileName;                               // preset before, the choice after Execute
    QString Filter = QStringLiteral("All Files|*.*");   // "caption|patterns|caption|patterns"
    QString Title;
    int FilterIndex = 0;                            // the filter entry preselected, from 1 (0: the first)
    // Open only: several files may be chosen at once; Files then holds them all (FileName
    // the first). A scripted answer names several files on lines of their own.
    bool MultiSelect = false;
    QStringList Files;
    // true when a file was chosen; FileName then holds its full path
    bool Execute(QWidget* Parent = nullptr);
};

// The system's folder dialog: the folder chosen, or "" when the user cancels. While a
// message script is installed the folder comes from its file answers, as above.
QString ChooseFolder(QWidget* Parent, const QString& Title, const QString& StartFolder);
