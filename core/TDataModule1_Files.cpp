// Attached files opened from the paths the database keeps for them.
#include "TDataModule1.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "ado/Query.h"
#include <QSaveFile>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// Kinds of files that run something when the desktop opens them: programs, scripts,
// libraries and desktop entries (launchers).
bool runsSomething(const QFileInfo& file)
{
    // Execute permission alone is enough to refuse a file, so a document that carries it is
    // refused too.
    if (file.isExecutable())
        return true;
    if (file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return true;
    static const char* const programKinds[] = {
        "application/x-executable", "application/x-sharedlib", "application/x-shellscript",
        "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-msi", "application/x-ms-shortcut", "application/x-bat", "application/vnd.microsoft.portable-executable",
    };
    // By default the type is judged from both name and content, so a program under a document's
    // name can still be recognised.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    // inherits() matches the listed type itself and types derived from it, so the table needs no
    // entry for each subtype.
    for (const char* kind : programKinds)
        if (type.inherits(QLatin1String(kind)))
            return true;
    return false;
}

} // namespace

QString TDataModule1::StoredFileName(const QString& Path)
{
    // Both separators count, whichever system wrote the path. In "C:\docs\a.pdf" the last one is
    // at 7, so the name starts at 8: "a.pdf". Without a separator cut is -1 and the whole text is
    // the name.
    const int cut = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return Path.mid(cut + 1);
}

void TDataModule1::OpenAttachmentFile(int AttachmentId, const QString& Path, const QString& MissingText)
{
    if (AttachmentId <= 0) {
        ShowPlainMessage(QStringLiteral("Файл не выбран. Невозможно провести выбранную операцию."));
        return;
    }
    // a link is followed: what it names is what the desktop would open; a folder or any
    // other thing that is not a regular file counts as no file
    const QFileInfo target(QFileInfo(Path).canonicalFilePath());
    // canonicalFilePath() is empty for a missing file or a broken link, so those fail the exists()
    // test.
    if (Path.isEmpty() || !target.exists() || !target.isFile()) {
        // Only a null MissingText selects the default wording; an empty but non-null one shows the
        // bare file name.
        ShowInfoMessage(StoredFileName(Path)
                        + (MissingText.isNull() ? QStringLiteral(" файл больше не существует либо не доступен.      Вы "
                                                                 "можете воспользоваться функцией восстановления файла.")
                                                : MissingText));
        return;
    }
    // The resolved target is tested, not Path: a link named like a document but leading to a
    // script is judged as the script.
    if (runsSomething(target)) {
        ShowInfoMessage(QStringLiteral("Файл ") + StoredFileName(Path)
                        + QStringLiteral(" не открыт: это программа, сценарий или ярлык запуска, а не документ. "
                                         "Из списка открываются только документы."));
        return;
    }
    // Opens the same resolved file that was tested above, not the link.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath())))
        ShowInfoMessage(QStringLiteral("Не удалось открыть файл ") + StoredFileName(Path)
                        + QStringLiteral(": на компьютере нет программы, которая его показывает."));
}

QString TDataModule1::StoredFolder(const QString& Path)
{
    // The separator is kept, so folder and StoredFileName together give Path again:
    // "C:\docs\a.pdf" splits into "C:\docs\" and "a.pdf". A bare name has no folder and gives an
    // empty string.
    const int cut = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : Path.left(cut + 1);
}

namespace {

// a folder opened by the desktop as a folder (never a file handed over as one)
bool openFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists() || !info.isDir())
        return false;
    // The desktop's answer is not passed on: true means the folder exists and was handed over.
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    return true;
}

} // namespace

void TDataModule1::OpenAttachmentFolder(int AttachmentId, const QString& Path)
{
    if (AttachmentId <= 0) {
        ShowPlainMessage(QStringLiteral("Файл не выбран. Невозможно провести выбранную операцию."));
        return;
    }
    // A path without a separator gives an empty folder, which openFolder refuses, so the user gets
    // the message.
    const QString folder = StoredFolder(Path);
    if (!openFolder(folder))
        ShowInfoMessage(folder + QStringLiteral(" Директория не существует либо не доступна."));
}

// Returns the path written, or an empty string when nothing is selected, the dialog is cancelled
// or the restore fails. Failures are reported here and do not leave as exceptions.
QString TDataModule1::RestoreAttachmentFile(int AttachmentId, const QString& Path, bool PlainError, bool ProposePath)
{
    if (AttachmentId <= 0) {
        ShowPlainMessage(QStringLiteral("Файл не выбран. Невозможно провести выбранную операцию."));
        return {};
    }
    TFileDialog dialog(TFileDialog::Save);
    // a path from another workstation is only a name here
    const QString folder = StoredFolder(Path);
    // The full path is proposed only if asked for and its folder exists on this computer;
    // otherwise the dialog starts with the file name alone.
    dialog.FileName = ProposePath && !folder.isEmpty() && QFileInfo(folder).isDir() ? Path : StoredFileName(Path);
    if (!dialog.Execute())
        return {};
    const QString target = dialog.FileName;
    try {
        ado::Query body(ADOConnection1);
        body.setSql(QStringLiteral("SELECT DOC_STREAM FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC=:ID_LIST_ATACH_DOC"));
        body.paramByName(QStringLiteral("ID_LIST_ATACH_DOC")).setValue(AttachmentId);
        body.open();
        // A missing row and a NULL body are treated alike. The error is thrown to the catch below,
        // which gives it the same prefix and message style as the others.
        if (body.isEmpty() || body.fieldByName(QStringLiteral("DOC_STREAM")).isNull())
            throw ado::Error(QStringLiteral("в базе данных нет сохраненной копии этого файла."));
        // Copied out before the query closes, because the field belongs to the open row.
        const QByteArray bytes = body.fieldByName(QStringLiteral("DOC_STREAM")).value().toByteArray();
        body.close();
        // the file appears whole or not at all
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            throw ado::Error(QStringLiteral("не удалось создать файл \"%1\": %2").arg(target, file.errorString()));
        // QSaveFile writes to a temporary file and puts it in place on commit(). After a short
        // write or failed commit the throw destroys it uncommitted, so a file already at the
        // target keeps its contents.
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw ado::Error(QStringLiteral("не удалось записать файл \"%1\": %2").arg(target, file.errorString()));
        // Asked after the commit, so neither the answer nor a folder that fails to open changes
        // the returned path.
        if (AskYesNo(QStringLiteral("Файл успешно востановлен, открыть директорию ?"))) {
            const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
            if (!openFolder(folder))
                ShowInfoMessage(folder + QStringLiteral(" Директория не существует либо доступна."));
        }
        return target;
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Ошибка востановления файла из базы данных: ") + ExceptionText(e);
        PlainError ? ShowPlainMessage(text) : ShowInfoMessage(text);
        return {};
    }
}
