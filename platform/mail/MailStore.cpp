/*
 * Turns item ids into files below the root folder and back. The object keeps only the root path
 * and reads the disk anew on each call. items() lists a folder and builds the ids, itemPath()
 * searches the folder for the file an id names, item() loads it, and add() writes a new file and
 * returns its id. Listing and lookup share messageFiles() and baseName(), so an id from one is
 * found by the other.
 */
#include "MailStore.h"
#include "MailError.h"
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace mail {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// the file name without Maildir flags
QString baseName(const QString& fileName)
{
    // "abc:2,S" becomes "abc". A colon at the very start is not cut at, since that would leave an
    // empty name.
    const int colon = fileName.indexOf(QLatin1Char(':'));
    return colon > 0 ? fileName.left(colon) : fileName;
}

bool isMaildir(const QDir& folder)
{
    // One of the two subfolders is enough, so code that needs a particular one cannot take it for
    // granted.
    return folder.exists(QStringLiteral("cur")) || folder.exists(QStringLiteral("new"));
}

// the message files of a folder
QFileInfoList messageFiles(const QString& folderPath)
{
    const QDir folder(folderPath);
    QFileInfoList files;
    // In a Maildir a file counts whatever its extension; in a plain folder only *.eml does. A
    // missing cur or new simply adds nothing.
    if (isMaildir(folder)) {
        for (const char* sub : {"cur", "new"})
            files << QDir(folder.filePath(QLatin1String(sub))).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    } else {
        files = folder.entryInfoList({QStringLiteral("*.eml")}, QDir::Files | QDir::NoDotAndDotDot);
    }
    return files;
}

// Mailbox names and id parts are joined to the root path, so each must be a single path component:
// a separator or ".." would lead to a different folder.
bool validPart(const QString& part)
{
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")
           && !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\'));
}

} // namespace

MailStore::MailStore(const QString& root) : m_root(root) {}

void MailStore::check() const
{
    const QFileInfo info(m_root);
    if (m_root.isEmpty())
        throw Error(QStringLiteral("Папка хранилища писем не указана."));
    if (!info.isDir())
        throw Error(QStringLiteral("Папка хранилища писем «%1» не найдена.").arg(shown(m_root)));
    // On Unix a folder needs the execute right to be entered, besides the read right to be listed.
    if (!info.isReadable() || !info.isExecutable())
        throw Error(QStringLiteral("Нет доступа к папке хранилища писем «%1».").arg(shown(m_root)));
}

QStringList MailStore::mailboxes() const
{
    check();
    return QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The order matters: folderPath() prefers earlier names, and add() creates a missing folder under
// the first. An empty list marks an unknown number.
QStringList MailStore::folderNames(int folder)
{
    switch (folder) {
    case FolderInbox: return {QStringLiteral("Входящие"), QStringLiteral("Inbox")};
    case FolderOutbox: return {QStringLiteral("Исходящие"), QStringLiteral("Outbox")};
    case FolderDeletedItems: return {QStringLiteral("Удаленные"), QStringLiteral("Удалённые"), QStringLiteral("Deleted Items"), QStringLiteral("Deleted")};
    case FolderSentMail: return {QStringLiteral("Отправленные"), QStringLiteral("Sent Items"), QStringLiteral("Sent")};
    case FolderDrafts: return {QStringLiteral("Черновики"), QStringLiteral("Drafts")};
    case FolderJunk: return {QStringLiteral("Нежелательная почта"), QStringLiteral("Junk E-mail"), QStringLiteral("Junk")};
    default: return {};
    }
}

QList<int> MailStore::defaultFolders()
{
    return {FolderInbox, FolderOutbox, FolderDeletedItems, FolderSentMail, FolderDrafts, FolderJunk};
}

QString MailStore::folderPath(const QString& mailbox, int folder) const
{
    if (!validPart(mailbox))
        return {};
    const QDir box(QDir(m_root).filePath(mailbox));
    if (!box.exists())
        return {};
    const QStringList present = box.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Names are the outer loop, so with both "Inbox" and "Входящие" on disk the Russian one wins.
    // The entry's own spelling is returned, which lets "INBOX" match on a case-sensitive file
    // system too.
    for (const QString& name : folderNames(folder))
        for (const QString& entry : present)
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return box.filePath(entry);
    return {};
}

QList<StoreItem> MailStore::items(const QString& mailbox, int folder) const
{
    check();
    // folderPath() returns empty for a missing mailbox as well as a missing folder; testing the
    // mailbox first gives each its own message.
    if (!validPart(mailbox) || !QDir(QDir(m_root).filePath(mailbox)).exists())
        throw Error(QStringLiteral("В хранилище писем нет почтового ящика «%1».").arg(mailbox));
    const QString path = folderPath(mailbox, folder);
    if (path.isEmpty())
        throw Error(QStringLiteral("В почтовом ящике «%1» нет папки «%2».")
                        .arg(mailbox, folderNames(folder).value(0, QString::number(folder))));
    const QString folderName = QFileInfo(path).fileName();
    QList<StoreItem> result;
    for (const QFileInfo& file : messageFiles(path)) {
        StoreItem item;
        item.id = mailbox + QLatin1Char('/') + folderName + QLatin1Char('/') + baseName(file.fileName());
        item.path = file.filePath();
        try {
            const MailMessage message = MailMessage::load(file.filePath());
            item.subject = message.subject();
            item.date = message.date();
        } catch (const Error&) {
            // listed all the same: opening it says what is wrong
        }
        // The date is unset after a failed load or without a usable Date header; the file time
        // gives such an item a place in the sort.
        if (!item.date.isValid())
            item.date = file.lastModified();
        result << item;
    }
    // Equal dates are ordered by id, so the result does not depend on the order of the directory
    // listing.
    std::stable_sort(result.begin(), result.end(), [](const StoreItem& a, const StoreItem& b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    return result;
}

QString MailStore::itemPath(const QString& id) const
{
    check();
    const QStringList parts = id.split(QLatin1Char('/'));
    const QString unknown = QStringLiteral("Письмо «%1» в хранилище писем не найдено.").arg(id);
    // "a/b/c" passes; "a/c" has too few parts and "a//c" an empty one. A malformed id gets the
    // same error as one that is not found.
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), validPart))
        throw Error(unknown);
    const QDir folder(QDir(m_root).filePath(parts[0] + QLatin1Char('/') + parts[1]));
    if (!folder.exists())
        throw Error(unknown);
    // The file is searched for, not addressed directly, because its flags and subfolder are not in
    // the id: "abc" finds "cur/abc:2,S" as well as "new/abc".
    for (const QFileInfo& file : messageFiles(folder.path()))
        if (baseName(file.fileName()) == parts[2])
            return file.filePath();
    throw Error(unknown);
}

MailMessage MailStore::item(const QString& id) const
{
    return MailMessage::load(itemPath(id));
}

QString MailStore::add(const QString& mailbox, int folder, const MailMessage& message) const
{
    check();
    // The test for an empty name list also protects first() below, which needs at least one entry.
    if (!validPart(mailbox) || folderNames(folder).isEmpty())
        throw Error(QStringLiteral("Неверная папка хранилища писем."));
    QString path = folderPath(mailbox, folder);
    if (path.isEmpty()) {
        path = QDir(m_root).filePath(mailbox + QLatin1Char('/') + folderNames(folder).first());
        // mkpath() creates the mailbox folder too when it is missing. The new folder has neither
        // cur nor new, so it is treated as a plain one.
        if (!QDir().mkpath(path))
            throw Error(QStringLiteral("Не удалось создать папку «%1».").arg(shown(path)));
    }
    // The name has no colon, so baseName() leaves it whole and the returned id matches; a plain
    // folder lists it only because of the .eml ending.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".eml");
    QString target;
    if (isMaildir(QDir(path))) {
        // cur may be absent, since a folder with new alone already counts as a Maildir.
        QDir().mkpath(path + QStringLiteral("/cur"));
        target = path + QStringLiteral("/cur/") + name;
    } else {
        target = path + QLatin1Char('/') + name;
    }
    message.save(target);
    // The id takes the folder's name from disk and leaves out cur, the same form items() builds.
    return mailbox + QLatin1Char('/') + QFileInfo(path).fileName() + QLatin1Char('/') + name;
}

} // namespace mail
