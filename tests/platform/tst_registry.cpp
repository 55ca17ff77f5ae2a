/*
 * Tests a tree of keys and typed values kept in ini files, one file for the current user and one
 * for the machine. A test creates or opens a key, writes values through the open key and reads
 * them back, often through a second Registry object so that the answer comes from the file. The
 * machine root accepts no writes, so its contents are prepared with testenv helpers or by writing
 * the ini file directly. Tests share nothing except the process environment and the configuration
 * folders, which init() sets up again each time.
 */
#include "registry/Registry.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtTest>

#include <functional>

#include <unistd.h>

using reg::Registry;
using reg::RegistryError;
using reg::Root;

class TestRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void fileLocations();
    void machineFileFirstExistingWins();
    void keyPathSpelling_data();
    void keyPathSpelling();
    void emptyKeyExistsAndHidesMarker();
    void openKeyWithoutCreate();
    void deleteValueAndKey();
    void valuesRoundTrip();
    void readErrors_data();
    void readErrors();
    void machineRootIsReadOnly();
    void unwritableConfig_data();
    void unwritableConfig();
};

// Qt Test calls this before each test function and again before each data row, so twelve rows of
// unwritableConfig() mean twelve calls. openKeyWithoutCreate() depends on it, since it expects
// that no user file exists at its start.
void TestRegistry::init()
{
    testenv::isolateConfig();
}

// Checks the two paths first with the XDG variables set by the test environment, then with them
// unset, when the fallback folders apply.
void TestRegistry::fileLocations()
{
    QCOMPARE(Registry::fileName(Root::CurrentUser), testenv::userConfigDir() + "/TavrinDesk/registry.ini");
    QCOMPARE(Registry::fileName(Root::LocalMachine), testenv::systemConfigDir() + "/TavrinDesk/registry.ini");

    // without the XDG variables: ~/.config and /etc/xdg
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
    // A failing QCOMPARE returns from the function at once, so the variables are put back by a
    // guard. Without it the later tests would run against the changed HOME.
    auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", configHome);
        qputenv("XDG_CONFIG_DIRS", configDirs);
    });
    qputenv("HOME", QFile::encodeName(testenv::userConfigDir() + "/home"));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
    QCOMPARE(Registry::fileName(Root::CurrentUser), testenv::userConfigDir() + "/home/.config/TavrinDesk/registry.ini");
    // This fallback path lies on the real system, outside the isolated folders, so it is compared
    // only where no such file exists.
    if (!QFileInfo::exists("/etc/xdg/TavrinDesk/registry.ini"))
        QCOMPARE(Registry::fileName(Root::LocalMachine), QStringLiteral("/etc/xdg/TavrinDesk/registry.ini"));
}

// XDG_CONFIG_DIRS is a colon-separated list in order of preference. While neither folder holds the
// file, the first folder gives the name; as soon as the second holds one, the existing file wins
// over the earlier but empty place.
void TestRegistry::machineFileFirstExistingWins()
{
    const QString first = testenv::systemConfigDir() + "/first";
    const QString second = testenv::systemConfigDir() + "/second";
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(first + ":" + second));
    QCOMPARE(Registry::fileName(Root::LocalMachine), first + "/TavrinDesk/registry.ini");

    QVERIFY(QDir().mkpath(second + "/TavrinDesk"));
    QFile file(second + "/TavrinDesk/registry.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first path component is the ini section, and the rest is joined by single backslashes
    // with the value name last. Value Name of key \SOFTWARE\Vendor\Key is therefore the entry
    // Vendor\Key\Name in section SOFTWARE.
    file.write("[SOFTWARE]\nVendor\\Key\\Name=from second\n");
    // Closing flushes the text to disk before Registry reads the file.
    file.close();
    QCOMPARE(Registry::fileName(Root::LocalMachine), second + "/TavrinDesk/registry.ini");

    Registry machine(Root::LocalMachine);
    QVERIFY(machine.openKeyReadOnly("\\SOFTWARE\\Vendor\\Key"));
    QCOMPARE(machine.readString("Name"), QStringLiteral("from second"));
}

// The rows fix the spelling rules: a leading or trailing backslash makes no difference, the first
// component is matched without regard to case, and the components after it must match exactly.
void TestRegistry::keyPathSpelling_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::newRow("as written") << "\\SOFTWARE\\Vendor Name\\Key" << true;
    QTest::newRow("no leading backslash") << "SOFTWARE\\Vendor Name\\Key" << true;
    QTest::newRow("Software") << "Software\\Vendor Name\\Key" << true;
    QTest::newRow("software, leading backslash") << "\\software\\Vendor Name\\Key" << true;
    QTest::newRow("trailing backslash") << "\\SOFTWARE\\Vendor Name\\Key\\" << true;
    QTest::newRow("other case of vendor") << "\\SOFTWARE\\vendor name\\Key" << false;
    QTest::newRow("other case of key") << "\\SOFTWARE\\Vendor Name\\KEY" << false;
    QTest::newRow("other key") << "\\SOFTWARE\\Vendor Name\\Other" << false;
}

void TestRegistry::keyPathSpelling()
{
    QFETCH(QString, path);
    QFETCH(bool, found);
    {
        Registry writer;
        QVERIFY(writer.openKey("\\SOFTWARE\\Vendor Name\\Key", true));
        writer.writeString("SERVER", "db.local");
        writer.closeKey();
    }
    // A second object, made after the writer is gone, has to find the key in what the writer left
    // behind.
    Registry reader;
    QCOMPARE(reader.keyExists(path), found);
    // Create is false, so a spelling that does not match returns false and does not add a new key
    // under the misspelled path.
    QCOMPARE(reader.openKey(path, false), found);
    if (found)
        QCOMPARE(reader.readString("SERVER"), QStringLiteral("db.local"));

    // the machine-wide root folds the first component the same way
    testenv::writeSystemValue("\\Software\\Vendor Name\\Key", "SERVER", "machine");
    Registry machine(Root::LocalMachine);
    QCOMPARE(machine.openKeyReadOnly(path), found);
    if (found)
        QCOMPARE(machine.readString("SERVER"), QStringLiteral("machine"));
}

// A key without values must still be found after the file is read again. The name returned by
// keyMarker() is reserved for Registry: it is left out of valueNames(), valueExists() denies it,
// readString() gives an empty string for it, and writing to it throws.
void TestRegistry::emptyKeyExistsAndHidesMarker()
{
    {
        Registry r;
        QVERIFY(!r.keyExists("\\SOFTWARE\\Vendor\\Empty"));
        QVERIFY(r.createKey("\\SOFTWARE\\Vendor\\Empty"));
        QVERIFY(r.keyExists("\\SOFTWARE\\Vendor\\Empty"));
        QVERIFY(r.openKey("\\SOFTWARE\\Vendor\\Created", true));
        r.closeKey();
    }
    // a fresh object reads the file again
    Registry r;
    QVERIFY(r.keyExists("\\SOFTWARE\\Vendor\\Empty"));
    QVERIFY(r.keyExists("\\SOFTWARE\\Vendor\\Created"));
    // Vendor was not created by itself; it exists because keys lie below it.
    QVERIFY(r.keyExists("\\SOFTWARE\\Vendor"));
    QVERIFY(r.openKey("\\SOFTWARE\\Vendor\\Empty", false));
    QCOMPARE(r.valueNames(), QStringList());
    QVERIFY(!r.valueExists(Registry::keyMarker()));
    QCOMPARE(r.readString(Registry::keyMarker()), QString());
    r.writeString("A", "1");
    r.writeInteger("B", 2);
    QStringList names = r.valueNames();
    // The order of valueNames() is not part of what is tested, so the names are sorted before
    // comparing.
    names.sort();
    QCOMPARE(names, QStringList({"A", "B"}));
    QVERIFY_THROWS_EXCEPTION(RegistryError, r.writeString(Registry::keyMarker(), "x"));
}

void TestRegistry::openKeyWithoutCreate()
{
    Registry r;
    QVERIFY(!r.openKey("\\SOFTWARE\\Vendor\\Missing", false));
    QVERIFY(!r.keyExists("\\SOFTWARE\\Vendor\\Missing"));
    QVERIFY(!r.keyExists("\\SOFTWARE\\Vendor"));
    // A failed open has no side effect, not even an empty file on disk.
    QVERIFY(!QFileInfo::exists(Registry::fileName(Root::CurrentUser)));
    // reading needs an open key
    QVERIFY_THROWS_EXCEPTION(RegistryError, r.readString("SERVER"));
    // Throwing here differs from a missing value in an open key, where readString() returns an
    // empty string.
    QVERIFY_THROWS_EXCEPTION(RegistryError, r.writeString("SERVER", "x"));
}

// Deleting reports whether there was something to delete: the first call returns true and a
// repeated one false, without throwing.
void TestRegistry::deleteValueAndKey()
{
    Registry r;
    QVERIFY(r.openKey("\\SOFTWARE\\Vendor\\Parent\\Child", true));
    r.writeString("Only", "value");
    QVERIFY(r.deleteValue("Only"));
    QVERIFY(!r.deleteValue("Only"));
    QVERIFY(!r.valueExists("Only"));
    r.closeKey();
    // the key outlives its last value
    QVERIFY(r.keyExists("\\SOFTWARE\\Vendor\\Parent\\Child"));

    QVERIFY(r.openKey("\\SOFTWARE\\Vendor\\Parent\\Child\\Grandchild", true));
    r.writeInteger("N", 1);
    r.closeKey();
    // Deleting a key takes its subkeys along, here Grandchild with its value N, while the parent
    // stays.
    QVERIFY(r.deleteKey("\\SOFTWARE\\Vendor\\Parent\\Child"));
    QVERIFY(!r.keyExists("\\SOFTWARE\\Vendor\\Parent\\Child"));
    QVERIFY(!r.keyExists("\\SOFTWARE\\Vendor\\Parent\\Child\\Grandchild"));
    QVERIFY(r.keyExists("\\SOFTWARE\\Vendor\\Parent"));
    QVERIFY(!r.deleteKey("\\SOFTWARE\\Vendor\\Parent\\Child"));
}

// Writes one value of each kind, drops the object and reads them back through a new one, so each
// type has to survive the ini text.
void TestRegistry::valuesRoundTrip()
{
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. It counts 3 bytes, 8 for the word with its spaces, the newline, 0x7f and the literal's
    // own closing zero, 14 in all.
    const QByteArray binary("\x00\x01\xff layout \n\x7f", 14);
    {
        Registry r;
        QVERIFY(r.openKey("\\SOFTWARE\\Vendor\\Values", true));
        // Equals sign, semicolon, quotes and brackets have a meaning in ini syntax, and the
        // Cyrillic letters test the encoding.
        r.writeString("Text", QStringLiteral("Сервер = 1; \"кавычки\" [x]"));
        r.writeString("Empty", QString());
        r.writeInteger("Int", -42);
        r.writeBool("Yes", true);
        r.writeBool("No", false);
        r.writeBinary("Blob", binary);
        r.writeString("NumberText", " 17 ");
        r.writeTime("Time", QTime(9, 30));
        r.closeKey();
    }
    Registry r;
    QVERIFY(r.openKey("Software\\Vendor\\Values", false));
    QCOMPARE(r.readString("Text"), QStringLiteral("Сервер = 1; \"кавычки\" [x]"));
    // An empty value and a missing one both read as an empty string, so only valueExists() tells
    // them apart.
    QVERIFY(r.valueExists("Empty"));
    QCOMPARE(r.readString("Empty"), QString());
    QCOMPARE(r.readInteger("Int"), -42);
    QCOMPARE(r.readString("Int"), QStringLiteral("-42"));
    QCOMPARE(r.readBool("Yes"), true);
    QCOMPARE(r.readBool("No"), false);
    QCOMPARE(r.readBinary("Blob"), binary);
    // The spaces around the digits are accepted when text is read as an integer.
    QCOMPARE(r.readInteger("NumberText"), 17);
    // The type is checked as well as the value, since text such as 09:30 could also convert to the
    // right time.
    QCOMPARE(r.readValue("Time").metaType().id(), int(QMetaType::QTime));
    QCOMPARE(r.readValue("Time").toTime(), QTime(9, 30));
    QCOMPARE(r.readString("Missing"), QString());
    QVERIFY(!r.readValue("Missing").isValid());
    QVERIFY(r.readBinary("Missing").isEmpty());

    // overwriting keeps one value
    r.writeInteger("Int", 5);
    QCOMPARE(r.readInteger("Int"), 5);
    QCOMPARE(r.valueNames().count("Int"), 1);
}

// The flag covers readInteger() and readBool() alike, because both need a whole number. The text
// 1.5 is refused, not cut down to 1.
void TestRegistry::readErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("integerThrows");
    QTest::newRow("missing value") << "Missing" << true;
    QTest::newRow("text value") << "Text" << true;
    QTest::newRow("empty value") << "Empty" << true;
    QTest::newRow("number with fraction") << "Fraction" << true;
    QTest::newRow("integer value") << "Int" << false;
}

void TestRegistry::readErrors()
{
    QFETCH(QString, name);
    QFETCH(bool, integerThrows);
    Registry r;
    QVERIFY(r.openKey("\\SOFTWARE\\Vendor\\Values", true));
    r.writeString("Text", "abc");
    r.writeString("Empty", "");
    r.writeString("Fraction", "1.5");
    r.writeInteger("Int", 3);
    if (integerThrows) {
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.readInteger(name));
        QVERIFY_THROWS_EXCEPTION(RegistryError, r.readBool(name));
    } else {
        QCOMPARE(r.readInteger(name), 3);
        // The stored 3 reads as true, so a boolean is not limited to 0 and 1.
        QVERIFY(r.readBool(name));
    }
}

void TestRegistry::machineRootIsReadOnly()
{
    testenv::writeSystemValue("\\SOFTWARE\\Vendor\\Constant", "SERVER", "srv");
    testenv::writeSystemValue("\\SOFTWARE\\Vendor\\Constant", "TIP_CONECT", 1);
    testenv::createSystemKey("\\SOFTWARE\\Vendor\\EmptyKey");

    Registry machine(Root::LocalMachine);
    QCOMPARE(machine.root(), Root::LocalMachine);
    QVERIFY(machine.keyExists("\\SOFTWARE\\Vendor\\EmptyKey"));
    // Opening with create set returns false on this root, whereas createKey() and deleteKey()
    // throw.
    QVERIFY(!machine.openKey("\\SOFTWARE\\Vendor\\Missing", true));   // never created
    QVERIFY(!machine.keyExists("\\SOFTWARE\\Vendor\\Missing"));
    QVERIFY_THROWS_EXCEPTION(RegistryError, machine.createKey("\\SOFTWARE\\Vendor\\New"));
    QVERIFY_THROWS_EXCEPTION(RegistryError, machine.deleteKey("\\SOFTWARE\\Vendor\\Constant"));

    QVERIFY(machine.openKeyReadOnly("\\SOFTWARE\\Vendor\\Constant"));
    QCOMPARE(machine.readString("SERVER"), QStringLiteral("srv"));
    QCOMPARE(machine.readInteger("TIP_CONECT"), 1);
    QCOMPARE(machine.readString("PAS_USE"), QString());
    // The key is open here, so the exception comes from the read-only root and not from a missing
    // open key.
    QVERIFY_THROWS_EXCEPTION(RegistryError, machine.writeString("SERVER", "other"));
    QVERIFY_THROWS_EXCEPTION(RegistryError, machine.writeInteger("TIP_CONECT", 2));
    QVERIFY_THROWS_EXCEPTION(RegistryError, machine.deleteValue("SERVER"));
    machine.closeKey();

    // the user's root is a separate file
    Registry user;
    QVERIFY(!user.keyExists("\\SOFTWARE\\Vendor\\Constant"));
    // A new object reads the file again, which shows that the refused calls changed nothing on
    // disk.
    Registry again(Root::LocalMachine);
    QVERIFY(again.openKeyReadOnly("\\SOFTWARE\\Vendor\\Constant"));
    QCOMPARE(again.readString("SERVER"), QStringLiteral("srv"));
}

// Four obstacles times three operations give twelve rows, each named after its pair.
void TestRegistry::unwritableConfig_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("operation");
    const QStringList obstacles = {"config folder is a file", "registry.ini is a folder", "read-only folder", "read-only file"};
    const QStringList operations = {"createKey", "openKey creating", "write"};
    for (const QString& obstacle : obstacles)
        for (const QString& operation : operations)
            QTest::addRow("%s, %s", qPrintable(obstacle), qPrintable(operation)) << obstacle << operation;
}

// The key is opened and a value stored while the file can still be written; then the obstacle is
// put in place and one operation is tried. It must throw a RegistryError that names the file.
void TestRegistry::unwritableConfig()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, operation);
    const QString file = Registry::fileName(Root::CurrentUser);
    const QString folder = QFileInfo(file).absolutePath();

    Registry r;
    QVERIFY(r.openKey("\\SOFTWARE\\Vendor\\Existing", true));
    r.writeString("Kept", "yes");

    // Gives the owner full access again on every way out, including a skip or a failed check, so
    // that the folder can be cleaned up or replaced later.
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    });
    if (obstacle == "config folder is a file") {
        const QString home = testenv::userConfigDir();
        QVERIFY(QDir(home).removeRecursively());
        QFile blocker(home);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (obstacle == "registry.ini is a folder") {
        QVERIFY(QFile::remove(file));
        // mkpath() makes a folder under the very name of the ini file, so the file can be neither
        // opened nor replaced.
        QVERIFY(QDir().mkpath(file));
    } else {
        const QString target = obstacle == "read-only folder" ? folder : file;
        // The folder keeps its execute bit, without which even reading the file inside would fail.
        // Only changing its entries is barred.
        const auto perms = obstacle == "read-only folder" ? (QFile::ReadOwner | QFile::ExeOwner) : QFile::ReadOwner;
        QVERIFY(QFile::setPermissions(target, perms));
        if (::access(QFile::encodeName(target).constData(), W_OK) == 0)
            QSKIP("the permission bits do not stop this user (root); the other rows cover the failure");
    }

    std::function<void()> step;
    if (operation == "createKey")
        step = [&] { r.createKey("\\SOFTWARE\\Vendor\\New"); };
    else if (operation == "openKey creating")
        step = [&] { r.openKey("\\SOFTWARE\\Vendor\\New", true); };
    else
        step = [&] { r.writeString("Other", "no"); };
    // Stays empty if the step does not throw, and the check on the file name then fails.
    QString message;
    try {
        step();
    } catch (const RegistryError& e) {
        message = e.message();
    }
    // the message names the file so that a caller can show it
    QVERIFY2(message.contains(file), qPrintable("no error naming the file, got: " + message));
}

// Needs no display, since the tests run with a QCoreApplication.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
