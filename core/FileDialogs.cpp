/*
 * Runs file and folder dialogs through Qt, or takes the answers from the current message script.
 * Both entry points draw on the same queue, one answer per dialog, so scripted answers must be
 * queued in the order the dialogs open.
 */
#include "FileDialogs.h"
#include "MessageSeam.h"
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace {

// "All Files|*.*" in the form Qt's dialogs take: "All Files (*)"
QString qtFilter(const QString& filter)
{
    // Parts pair up as caption and patterns, and a last caption without patterns is dropped:
    // "Docs|*.doc;*.txt|All Files|*.*" becomes "Docs (*.doc *.txt);;All Files (*)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns.trimmed() == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace

bool TFileDialog::Execute(QWidget* Parent)
{
    QString chosen;
    QStringList several;
    // An exhausted script leaves chosen empty, which counts as a cancel.
    if (TMessageScript* script = CurrentMessageScript()) {
        if (!script->files.empty()) {
            chosen = script->files.front();
            script->files.pop_front();
        }
        if (Kind == Open && MultiSelect)
            several = chosen.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else if (Kind == Open && MultiSelect) {
        const QString filters = qtFilter(Filter);
        // FilterIndex counts from 1, so 2 takes entry 1 of the list; 0 looks up -1, gets an empty
        // string and leaves the preselection to Qt.
        QString selected = filters.split(QStringLiteral(";;")).value(FilterIndex - 1);
        several = QFileDialog::getOpenFileNames(Parent, Title, FileName, filters, selected.isEmpty() ? nullptr : &selected);
        chosen = several.value(0);
    } else if (Kind == Open) {
        const QString filters = qtFilter(Filter);
        QString selected = filters.split(QStringLiteral(";;")).value(FilterIndex - 1);
        chosen = QFileDialog::getOpenFileName(Parent, Title, FileName, filters, selected.isEmpty() ? nullptr : &selected);
    } else {
        // A relative name is placed in the home folder; an empty or absolute one is passed on as
        // it is.
        const QString start = FileName.isEmpty() || QDir::isAbsolutePath(FileName)
                                  ? FileName
                                  : QDir::home().filePath(FileName);
        chosen = QFileDialog::getSaveFileName(Parent, Title, start, qtFilter(Filter));
    }
    // A cancel empties Files here, while FileName keeps its preset.
    if (Kind == Open && MultiSelect) {
        Files = several;
        chosen = several.value(0);
    }
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

QString ChooseFolder(QWidget* Parent, const QString& Title, const QString& StartFolder)
{
    if (TMessageScript* script = CurrentMessageScript()) {
        if (script->files.empty())
            return {};
        QString chosen = script->files.front();
        script->files.pop_front();
        return chosen;
    }
    return QFileDialog::getExistingDirectory(Parent, Title, StartFolder);
}
