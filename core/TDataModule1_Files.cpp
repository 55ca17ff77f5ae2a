// Attached files opened from the paths the database keeps for them.
#include "TDataModule1.h"
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// Kinds of files that run something when the desktop opens them: programs, scripts,
// libraries and desktop entries (launchers).
bool runsSomething(const QFileInfo& file)
{
    if (file.isExecutable())
        return true;
    if (file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return true;
    static const char* const programKinds[] = {
        "application/x-executable", "application/x-sharedlib", "application/x-shellscript",
        "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-msi", "application/x-ms-shortcut", "application/x-bat", "application/vnd.microsoft.portable-executable",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    for (const char* kind : programKinds)
        if (type.inherits(QLatin1String(kind)))
            return true;
    return false;
}

} // namespace

QString TDataModule1::StoredFileName(const QString& Path)
{
    const int cut = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return Path.mid(cut + 1);
}

void TDataModule1::OpenAttachmentFile(int AttachmentId, const QString& Path)
{
    if (AttachmentId <= 0) {
        ShowPlainMessage(QStringLiteral("Файл не выбран. Невозможно провести выбранную операцию."));
        return;
    }
    // a link is followed: what it names is what the desktop would open; a folder or any
    // other thing that is not a regular file counts as no file
    const QFileInfo target(QFileInfo(Path).canonicalFilePath());
    if (Path.isEmpty() || !target.exists() || !target.isFile()) {
        ShowInfoMessage(StoredFileName(Path)
                        + QStringLiteral(" файл больше не существует либо не доступен.      Вы можете воспользоваться "
                                         "функцией восстановления файла."));
        return;
    }
    if (runsSomething(target)) {
        ShowInfoMessage(QStringLiteral("Файл ") + StoredFileName(Path)
                        + QStringLiteral(" не открыт: это программа, сценарий или ярлык запуска, а не документ. "
                                         "Из списка открываются только документы."));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath())))
        ShowInfoMessage(QStringLiteral("Не удалось открыть файл ") + StoredFileName(Path)
                        + QStringLiteral(": на компьютере нет программы, которая его показывает."));
}
