/*
 * Chooses the folder and file name for a filled document, saves it there and opens it. write()
 * gets the folder from the user's setting or the default, asks uniquePath for a free name,
 * reserves that name by creating an empty file, and then lets the document save itself over it.
 * Failures to create, write or open reach the caller as exceptions.
 */
#include "DocumentOutput.h"
#include "DocxDocument.h"
#include "registry/Registry.h"
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace office {

namespace {

const QString kKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Documents");
const QString kValue = QStringLiteral("OutputFolder");

QString cleanStem(const QString& stem)
{
    QString out;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const QChar c = stem.at(i);
        if (c.isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate()) {
            out += c;
            out += stem.at(++i);
        } else if (c.isSurrogate()) {
            continue;   // half of a pair: no file system takes it
        } else if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c)) {
            // Each forbidden character becomes one underscore: "a/b" gives "a_b".
            out += u'_';
        } else {
            out += c;
        }
    }
    out = out.trimmed();
    // A leading dot would hide the file on Unix, and a stem of dots alone ends up empty and takes
    // the default name.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // The limit counts UTF-16 units. If unit 99 is the first half of a pair, the cut moves to 99
    // so that the pair is not split.
    if (out.size() > 100)
        out.truncate(out.at(99).isHighSurrogate() ? 99 : 100);
    return out.isEmpty() ? QStringLiteral("Документ") : out;
}

} // namespace

QString DocumentOutput::folder()
{
    reg::Registry r(reg::Root::CurrentUser);
    if (r.openKeyReadOnly(kKey)) {
        const QString stored = r.readString(kValue).trimmed();
        if (!stored.isEmpty())
            return stored;
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("TavrinDesk"));
}

void DocumentOutput::setFolder(const QString& path)
{
    reg::Registry r(reg::Root::CurrentUser);
    r.openKey(kKey, true);
    r.writeString(kValue, path);
    r.closeKey();
}

QString DocumentOutput::uniquePath(const QString& folder, const QString& stem)
{
    const QDir dir(folder);
    const QString base = cleanStem(stem);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".docx") : QStringLiteral("%1 (%2).docx").arg(base).arg(n);
        const QString path = dir.filePath(name);
        // Only a look: another process can take the name right after it, which is why write()
        // still has to reserve it.
        if (!QFileInfo::exists(path))
            return path;
    }
}

QString DocumentOutput::write(const DocxDocument& document, const QString& stem)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        throw DocxError(QStringLiteral("Не удалось создать папку для документов «%1».").arg(dir));
    // the name is taken by creating the file, so that two fills never share it
    for (;;) {
        const QString path = uniquePath(dir, stem);
        QFile reserve(path);
        // NewOnly fails if the file exists. When the name was taken since the check, the loop asks
        // for the next one; any other failure is final.
        if (!reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue;
            throw DocxError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, reserve.errorString()));
        }
        reserve.close();
        try {
            document.save(path);
        } catch (...) {
            // Removes the reserved file, so a failed save leaves no empty document behind and the
            // name is free again.
            QFile::remove(path);
            throw;
        }
        return path;
    }
}

void DocumentOutput::open(const QString& path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw DocxError(QStringLiteral("Документ сохранён в файл «%1», но открыть его не удалось: нет программы для "
                                       "просмотра документов Word.").arg(path));
}

QString DocumentOutput::writeAndOpen(const DocxDocument& document, const QString& stem)
{
    const QString path = write(document, stem);
    // If this throws, the written file stays on disk.
    open(path);
    return path;
}

} // namespace office
