#pragma once
// Our stand-in for the Windows registry: keys and values kept in INI files with
// QSettings. Two roots as on Windows: the current user's (read-write, under
// $XDG_CONFIG_HOME) and the machine-wide one (read-only, found along $XDG_CONFIG_DIRS;
// when none of those folders has one, the defaults the program ships with, named by
// setShippedMachineFile).
// Key paths are written the Windows way ("\SOFTWARE\Vendor\Key"); the leading
// backslash and letter case of "Software"/"SOFTWARE" do not matter.
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>
#include <stdexcept>

class QSettings;

namespace reg {

enum class Root { CurrentUser, LocalMachine };

class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// One key open at a time, as TRegistry works: openKey, read/write values, closeKey.
class Registry {
public:
    explicit Registry(Root root = Root::CurrentUser);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    Root root() const { return m_root; }
    bool keyExists(const QString& key) const;
    // opens a key; with canCreate a missing current-user key is created. Returns false
    // when the key does not exist (and may not be created). Throws RegistryError when
    // a key must be created and the folder cannot be written.
    bool openKey(const QString& key, bool canCreate);
    bool openKeyReadOnly(const QString& key) { return openKey(key, false); }
    void closeKey();              // writes pending changes; throws RegistryError when it cannot
    QString currentPath() const { return m_current; }
    bool createKey(const QString& key);
    bool deleteKey(const QString& key);

    bool valueExists(const QString& name) const;
    QStringList valueNames() const;
    bool deleteValue(const QString& name);
    QString readString(const QString& name) const;   // missing value -> ""
    int readInteger(const QString& name) const;      // missing or not a number -> RegistryError
    bool readBool(const QString& name) const;        // as readInteger, non-zero = true
    QByteArray readBinary(const QString& name) const;
    QVariant readValue(const QString& name) const;   // invalid QVariant when missing
    // writes throw RegistryError for the machine-wide root and for a folder that
    // cannot be written
    void writeString(const QString& name, const QString& value);
    void writeInteger(const QString& name, int value);
    void writeBool(const QString& name, bool value);
    void writeBinary(const QString& name, const QByteArray& value);
    void writeTime(const QString& name, const QTime& value);   // a time value; read back by readValue

    // where the INI file of a root lives (for messages and tests)
    static QString fileName(Root root);
    // the machine-wide defaults that come with the program: the machine-wide root
    // when no folder of $XDG_CONFIG_DIRS holds a file of its own (empty: none)
    static void setShippedMachineFile(const QString& path);
    static QString shippedMachineFile();
    // the QSettings group that holds a key ("\Software\A\B" -> "SOFTWARE/A/B")
    static QString settingsGroup(const QString& key);
    // hidden entry that makes a key exist without values; valueNames() never lists it
    static QString keyMarker() { return QStringLiteral(".key"); }

private:
    void requireOpen() const;
    void checkStatus() const;
    void requireWritable(const QString& group) const;
    void commit(const QString& group);
    bool groupExists(const QString& group) const;
    QString displayPath(const QString& group) const;
    void writeValue(const QString& name, const QVariant& value);
    Root m_root;
    std::unique_ptr<QSettings> m_settings;
    QString m_current;   // normalised path of the open key, empty when none
    bool m_open = false;
};

} // namespace reg
