/*
 * Uses the list widget itself as the store of the error lines: filling replaces its items, and
 * saving reads them back from it, so a file holds what the list shows at that moment.
 */
#include "ImportErrorList.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include <QFile>
#include <QListWidget>
#include <QTabWidget>

namespace imports {

void ShowImportErrors(QListWidget* List, QTabWidget* Tabs, QWidget* ErrorsTab, const QStringList& Lines)
{
    List->clear();
    List->addItems(Lines);
    if (!Lines.isEmpty()) {
        Tabs->setVisible(true);
        Tabs->setCurrentWidget(ErrorsTab);
    }
}

QStringList ImportErrorLines(const QListWidget* List)
{
    QStringList out;
    for (int i = 0; i < List->count(); ++i)
        out << List->item(i)->text();
    return out;
}

void SaveImportErrors(QWidget* Owner, const QListWidget* List, const QString& FileName)
{
    if (List->count() == 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список ошибок пуст."));
        return;
    }
    TFileDialog dialog(TFileDialog::Save, Owner);
    dialog.Filter = QStringLiteral("Текстовый файл|*.txt");
    dialog.FileName = FileName;
    if (!dialog.Execute(Owner))
        return;
    QFile file(dialog.FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список не сохранен: ") + file.errorString());
        return;
    }
    // The added newline ends the last line too. An entry that holds a newline itself takes more
    // than one line of the file.
    file.write((ImportErrorLines(List).join(u'\n') + u'\n').toUtf8());
    // Writes are buffered, so a full disk may show up only when the buffer is flushed.
    if (!file.flush())
        DataModule1->ShowPlainMessage(QStringLiteral("Список не сохранен: ") + file.errorString());
}

} // namespace imports
