/*
 * Maps backslash-separated key paths onto groups of one INI file per root and reads and writes
 * values there through QSettings. openKey stores the normalised path in m_current, and the value
 * methods put that group before the name they are given, so they throw while no key is open. A
 * change first passes requireWritable, then goes into m_settings, then through commit, which
 * flushes it and turns a failure into RegistryError. A key exists when its group holds an entry,
 * so createKey and deleteValue store a marker entry.
 */
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <unistd.h>

namespace reg {

namespace {

const QString kAppFolder = QStringLiteral("TavrinDesk");
const QString kFileName = QStringLiteral("registry.ini");

QString userConfigHome()
{
    const QString env = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!env.isEmpty())
        return env;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList systemConfigDirs()
{
    // Empty parts are skipped, so a variable that is unset or holds just colons falls back to
    // /etc/xdg. The list thus has at least one entry, which fileName needs for dirs.first().
    QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    return dirs;
}

QString rootName(Root root)
{
    return root == Root::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_LOCAL_MACHINE");
}

QString valueKey(const QString& group, const QString& name)
{
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// Returned by reference so the setter can assign through it. A Registry picks its file in its
// constructor, so a path set later does not reach machine-wide objects that already exist.
QString& shippedFile()
{
    static QString file;
    return file;
}

bool writableByUs(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

Registry::Registry(Root root)
    : m_root(root)
    , m_settings(std::make_unique<QSettings>(fileName(root), QSettings::IniFormat))
{
}

// Defined here because the header forward-declares QSettings, and unique_ptr needs the complete
// type to delete it.
Registry::~Registry() = default;

QString Registry::fileName(Root root)
{
    const QString tail = QLatin1Char('/') + kAppFolder + QLatin1Char('/') + kFileName;
    if (root == Root::CurrentUser)
        return userConfigHome() + tail;
    const QStringList dirs = systemConfigDirs();
    // The first folder holding the file wins: with XDG_CONFIG_DIRS=/a:/b and a file in /b alone,
    // the result lies under /b. With no file anywhere, the path under the first folder is returned
    // all the same.
    for (const QString& dir : dirs) {
        if (QFileInfo::exists(dir + tail))
            return dir + tail;
    }
    if (!shippedFile().isEmpty() && QFileInfo::exists(shippedFile()))
        return shippedFile();
    return dirs.first() + tail;
}

void Registry::setShippedMachineFile(const QString& path) { shippedFile() = path; }

QString Registry::shippedMachineFile() { return shippedFile(); }

QString Registry::settingsGroup(const QString& key)
{
    // Skipping empty parts drops leading, trailing and doubled backslashes; a path of backslashes
    // alone gives the empty root group. Parts after the first keep their letter case.
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.first() = parts.first().toUpper();
    return parts.join(QLatin1Char('/'));
}

QString Registry::displayPath(const QString& group) const
{
    QString path = group;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rootName(m_root) + QLatin1Char('\\') + path;
}

void Registry::requireWritable(const QString& group) const
{
    if (m_root == Root::LocalMachine)
        throw RegistryError(QStringLiteral("Ключ %1 доступен только для чтения").arg(displayPath(group)));
    const QString file = fileName(m_root);
    const QString dir = QFileInfo(file).absolutePath();
    const QFileInfo dirInfo(dir);
    // The check has a side effect: a missing folder is created. The folder must be writable even
    // when the file exists, while a file that does not exist yet is no obstacle.
    bool ok = dirInfo.isDir() || QDir().mkpath(dir);
    ok = ok && QFileInfo(dir).isDir() && writableByUs(dir);
    const QFileInfo fileInfo(file);
    if (ok && fileInfo.exists())
        ok = fileInfo.isFile() && writableByUs(file);
    if (!ok)
        throw RegistryError(QStringLiteral("Не удается записать ключ %1: нет доступа к файлу %2")
                                .arg(displayPath(group), file));
}

void Registry::commit(const QString& group)
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        // start afresh so a failed change does not linger in this object
        m_settings = std::make_unique<QSettings>(fileName(m_root), QSettings::IniFormat);
        throw RegistryError(QStringLiteral("Не удается записать ключ %1 в файл %2")
                                .arg(displayPath(group), fileName(m_root)));
    }
}

bool Registry::groupExists(const QString& group) const
{
    if (group.isEmpty())
        return true;
    // The prefix stays on the shared m_settings until endGroup; without that call later lookups
    // would land under this group.
    m_settings->beginGroup(group);
    const bool exists = !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
    m_settings->endGroup();
    return exists;
}

bool Registry::keyExists(const QString& key) const
{
    return groupExists(settingsGroup(key));
}

bool Registry::createKey(const QString& key)
{
    const QString group = settingsGroup(key);
    requireWritable(group);
    // every level gets its marker so that it outlives the deletion of its subkeys
    QString path;
    const QStringList parts = group.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // For "\Software\A" the loop visits "SOFTWARE" and "SOFTWARE/A", storing "SOFTWARE/.key"
        // and "SOFTWARE/A/.key" where they are missing.
        path = valueKey(path, part);
        if (!m_settings->contains(valueKey(path, keyMarker())))
            m_settings->setValue(valueKey(path, keyMarker()), QString());
    }
    commit(group);
    return true;
}

bool Registry::deleteKey(const QString& key)
{
    const QString group = settingsGroup(key);
    requireWritable(group);
    // The empty group must be turned away here, because QSettings::remove with an empty name
    // clears everything.
    if (group.isEmpty() || !groupExists(group))
        return false;
    m_settings->remove(group);
    commit(group);
    // The added slash keeps siblings apart: deleting "SOFTWARE/A" closes an open "SOFTWARE/A/B"
    // but leaves "SOFTWARE/AB" open.
    if (m_open && (m_current == group || m_current.startsWith(group + QLatin1Char('/')))) {
        m_open = false;
        m_current.clear();
    }
    return true;
}

bool Registry::openKey(const QString& key, bool canCreate)
{
    // Closing comes first, so a failed open leaves no key open. It can itself throw when flushing
    // the previous key fails.
    closeKey();
    const QString group = settingsGroup(key);
    if (!groupExists(group)) {
        if (!canCreate || m_root == Root::LocalMachine)
            return false;
        createKey(key);
    }
    m_current = group;
    m_open = true;
    return true;
}

void Registry::closeKey()
{
    if (!m_open)
        return;
    // The state is cleared before the commit, so the key counts as closed even when commit throws;
    // the copy serves its message.
    const QString group = m_current;
    m_open = false;
    m_current.clear();
    if (m_root == Root::CurrentUser)
        commit(group);
}

void Registry::requireOpen() const
{
    if (!m_open)
        throw RegistryError(QStringLiteral("Ключ настроек не открыт"));
}

void Registry::checkStatus() const
{
    if (m_settings->status() != QSettings::NoError)
        throw RegistryError(QStringLiteral("Не удается прочитать файл %1").arg(fileName(m_root)));
}

bool Registry::valueExists(const QString& name) const
{
    requireOpen();
    return name != keyMarker() && m_settings->contains(valueKey(m_current, name));
}

QStringList Registry::valueNames() const
{
    requireOpen();
    m_settings->beginGroup(m_current);
    QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    names.removeAll(keyMarker());
    return names;
}

bool Registry::deleteValue(const QString& name)
{
    requireOpen();
    requireWritable(m_current);
    if (!valueExists(name))
        return false;
    m_settings->remove(valueKey(m_current, name));
    // the key stays even when its last value goes
    m_settings->setValue(valueKey(m_current, keyMarker()), QString());
    commit(m_current);
    return true;
}

QVariant Registry::readValue(const QString& name) const
{
    requireOpen();
    checkStatus();
    if (name == keyMarker())
        return {};
    return m_settings->value(valueKey(m_current, name));
}

QString Registry::readString(const QString& name) const
{
    const QVariant value = readValue(name);
    return value.isValid() ? value.toString() : QString();
}

int Registry::readInteger(const QString& name) const
{
    const QVariant value = readValue(name);
    if (!value.isValid())
        throw RegistryError(QStringLiteral("Значение \"%1\" отсутствует в ключе %2").arg(name, displayPath(m_current)));
    bool ok = false;
    // Converted through text, since values loaded from an INI file arrive as strings: " 12 " gives
    // 12, while "1.5" and an empty string throw.
    const int result = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw RegistryError(QStringLiteral("Значение \"%1\" ключа %2 не является числом").arg(name, displayPath(m_current)));
    return result;
}

bool Registry::readBool(const QString& name) const
{
    return readInteger(name) != 0;
}

QByteArray Registry::readBinary(const QString& name) const
{
    return readValue(name).toByteArray();
}

// Each call flushes to disk, so a write error surfaces here and not at closeKey. A slash in the
// name is refused because QSettings would take "a/b" as value b of subgroup a.
void Registry::writeValue(const QString& name, const QVariant& value)
{
    requireOpen();
    // the INI file cannot hold these names as values of the key itself
    if (name.isEmpty() || name == keyMarker() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        throw RegistryError(QStringLiteral("Недопустимое имя значения \"%1\" в ключе %2").arg(name, displayPath(m_current)));
    requireWritable(m_current);
    m_settings->setValue(valueKey(m_current, name), value);
    commit(m_current);
}

void Registry::writeString(const QString& name, const QString& value)
{
    writeValue(name, value);
}

void Registry::writeInteger(const QString& name, int value)
{
    writeValue(name, value);
}

void Registry::writeBool(const QString& name, bool value)
{
    // Stored as a number because readBool goes through readInteger, which would refuse the "true"
    // that QSettings writes for a bool.
    writeValue(name, value ? 1 : 0);
}

void Registry::writeBinary(const QString& name, const QByteArray& value)
{
    writeValue(name, value);
}

void Registry::writeTime(const QString& name, const QTime& value)
{
    writeValue(name, value);
}

} // namespace reg
