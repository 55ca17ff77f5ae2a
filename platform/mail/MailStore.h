#pragma once
// The local message store: a root folder whose top folders are mailboxes; in each
// mailbox the default folders (Russian or English names), each a Maildir (messages
// in cur/ and new/) or a plain folder of *.eml files.
//
// An item's id is "<mailbox>/<folder>/<file name>"; a Maildir file's flags (":2,...")
// are not part of it, so the id stays when the flags change.
#include "MailMessage.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace mail {

// the default folders by their numbers
enum DefaultFolder {
    FolderDeletedItems = 3,
    FolderOutbox = 4,
    FolderSentMail = 5,
    FolderInbox = 6,
    FolderDrafts = 16,
    FolderJunk = 23,
};

struct StoreItem {
    QString id;
    QString subject;
    QDateTime date;       // the Date header; the file's time when the message has none
    QString path;
};

class MailStore {
public:
    explicit MailStore(const QString& root);
    QString root() const { return m_root; }

    // Error when the root is missing or cannot be read
    void check() const;
    QStringList mailboxes() const;
    // every name a default folder goes by (Russian first); empty for another number
    static QStringList folderNames(int folder);
    static QList<int> defaultFolders();
    // the folder's path in the mailbox; empty when it has none
    QString folderPath(const QString& mailbox, int folder) const;
    // the messages of a folder, oldest first; Error when the mailbox or folder is missing
    QList<StoreItem> items(const QString& mailbox, int folder) const;
    // the message of an id; Error for an unknown id or a damaged message
    MailMessage item(const QString& id) const;
    QString itemPath(const QString& id) const;   // Error as item()
    // writes a message into a folder (created when missing); returns its id
    QString add(const QString& mailbox, int folder, const MailMessage& message) const;

private:
    QString m_root;
};

} // namespace mail
