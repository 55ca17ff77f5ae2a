/*
 * Checks how secrets are sealed with a key kept in a file of the user's configuration folder. Each
 * test starts in a fresh configuration; most first call protect(), which creates the key, and then
 * spoil either the sealed bytes or the key file. The two kinds of trouble must stay apart: data
 * that does not fit the key makes unprotect() return an empty optional, while a key file that
 * cannot be used throws. Functions ending in _data supply the rows for the test of the same name.
 */
#include "secret/SecretBox.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>
#include <sys/stat.h>

#include <stdexcept>

class TestSecretBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void keyFileCreatedOnFirstUse();
    void roundTrip_data();
    void roundTrip();
    void damagedData_data();
    void damagedData();
    void otherUsersKey();
    void badKeyFile_data();
    void badKeyFile();
    void keyReadableByOthers_data();
    void keyReadableByOthers();
    void randomPassword();
};

// writes a file only its owner reads, as a key file must be
static void writeFile(const QString& path, const QByteArray& data)
{
    // The key's folder does not exist until something creates it, and QFile does not make folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
    // A key file open to others is refused for that reason alone, so without this the tests of a
    // wrong length could pass for the wrong cause.
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// QtTest calls this before each test function and again before each data row, so a key damaged in
// one row does not reach the next.
void TestSecretBox::init()
{
    testenv::isolateConfig();
}

void TestSecretBox::keyFileCreatedOnFirstUse()
{
    const QString path = secret::keyFilePath();
    QCOMPARE(path, testenv::userConfigDir() + "/TavrinDesk/secret.key");

    // opening needs no key; it does not make one either
    QVERIFY(!secret::unprotect(QByteArray(64, 'x')).has_value());
    // A failed opening must leave the disk as it was; the key appears with the first protect()
    // below.
    QVERIFY(!QFileInfo::exists(path));

    const QByteArray sealed = secret::protect("password");
    const QFileInfo info(path);
    QVERIFY(info.isFile());
    QCOMPARE(info.size(), 32);
    // Masks out the owner's bits and requires that none of the group's or others' bits remain.
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                   | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QVERIFY(info.permissions().testFlag(QFile::ReadOwner));

    // the same key serves later calls
    QFile keyFile(path);
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    secret::protect("again");
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), key);
    // Sealed before the second protect(), so it opens only if that call kept the key.
    QCOMPARE(secret::unprotect(sealed).value_or("?"), QByteArray("password"));
}

void TestSecretBox::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << QByteArray("s3cret!");
    QTest::newRow("utf-8 cyrillic") << QStringLiteral("пароль Ёж").toUtf8();
    // The length is given because the constructor would otherwise stop at the first zero byte and
    // make an empty array.
    QTest::newRow("zero bytes") << QByteArray("\x00\x01\x00\xff", 4);
    QTest::newRow("long") << QByteArray(100000, 'z');
}

void TestSecretBox::roundTrip()
{
    QFETCH(QByteArray, plain);
    const QByteArray a = secret::protect(plain);
    const QByteArray b = secret::protect(plain);
    // The seven bytes of "s3cret!" become 47, and empty text becomes 40.
    QCOMPARE(a.size(), plain.size() + 40);   // nonce 24 + MAC 16
    QVERIFY(a != b);                          // a fresh nonce each time
    // Skips the empty row, since any array contains the empty one and the check would fail there.
    if (plain.size() >= 4)
        QVERIFY(!a.contains(plain));
    // Compared as optionals, so that an empty secret that opened is told apart from one that did
    // not open.
    QCOMPARE(secret::unprotect(a), std::optional<QByteArray>(plain));
    QCOMPARE(secret::unprotect(b), std::optional<QByteArray>(plain));
}

void TestSecretBox::damagedData_data()
{
    QTest::addColumn<int>("flipAt");     // -1: no flip
    QTest::addColumn<int>("keepBytes");  // -1: all
    // For "password" the sealed data has 48 bytes: 0 to 23 nonce, 24 to 39 MAC, 40 to 47 text.
    // Positions 3, 30 and 45 thus hit one part each, and keeping 39 bytes leaves less than the
    // header.
    QTest::newRow("nonce changed") << 3 << -1;
    QTest::newRow("MAC changed") << 30 << -1;
    QTest::newRow("text changed") << 45 << -1;
    QTest::newRow("last byte cut") << -1 << 47;
    QTest::newRow("only nonce and MAC") << -1 << 40;
    QTest::newRow("shorter than the header") << -1 << 39;
    QTest::newRow("empty") << -1 << 0;
}

void TestSecretBox::damagedData()
{
    QFETCH(int, flipAt);
    QFETCH(int, keepBytes);
    QByteArray sealed = secret::protect("password");
    QCOMPARE(sealed.size(), 48);
    // Flips a single bit, the smallest damage possible.
    if (flipAt >= 0)
        sealed[flipAt] = char(sealed.at(flipAt) ^ 0x01);
    if (keepBytes >= 0)
        sealed.truncate(keepBytes);
    QVERIFY(!secret::unprotect(sealed).has_value());
}

void TestSecretBox::otherUsersKey()
{
    const QByteArray sealed = secret::protect("password");
    // A sound key of the right length, just a different one, so the result is an empty optional
    // and not an exception.
    writeFile(secret::keyFilePath(), secret::randomBytes(32));
    QVERIFY(!secret::unprotect(sealed).has_value());

    // what the new key protects it opens
    QCOMPARE(secret::unprotect(secret::protect("x")).value_or("?"), QByteArray("x"));
}

// A key file that others may read is refused, saying how to set its mode right; once
// it is private again, what it protected opens again.
void TestSecretBox::keyReadableByOthers_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("read by everyone") << 0644;
    QTest::newRow("read by the group") << 0640;
    // Refused although nobody else can read it: whoever can write the file could replace the key.
    QTest::newRow("written by the group") << 0620;
    QTest::newRow("read by others only") << 0604;
}

void TestSecretBox::keyReadableByOthers()
{
    QFETCH(int, mode);
    // Creates the key with its private mode, and a sealed value to open once the mode is put
    // right.
    const QByteArray sealed = secret::protect("password");
    const QByteArray path = QFile::encodeName(secret::keyFilePath());
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    // Tries the three entry points in turn: the explicit check, sealing and opening. Each has to
    // throw, with a message naming both the command and the path of the key.
    for (int step = 0; step < 3; ++step) {
        try {
            if (step == 0)
                secret::checkKeyFile();
            else if (step == 1)
                secret::protect("x");
            else
                secret::unprotect(sealed);
            QFAIL("the key was used");
        } catch (const std::runtime_error& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(QStringLiteral("chmod 600")) && message.contains(secret::keyFilePath()),
                     qPrintable(message));
        }
    }
    QCOMPARE(::chmod(path.constData(), 0600), 0);
    // Stands outside a try block, so an exception here fails the test.
    secret::checkKeyFile();
    QCOMPARE(secret::unprotect(sealed).value_or("?"), QByteArray("password"));
}

void TestSecretBox::badKeyFile_data()
{
    QTest::addColumn<QString>("problem");
    // The text picks the branch in badKeyFile(); a new row needs a branch there, or it falls into
    // the last one.
    QTest::newRow("key too short") << "short";
    QTest::newRow("key too long") << "long";
    QTest::newRow("key path is a folder") << "folder";
    QTest::newRow("config folder is a file") << "blocked";
}

void TestSecretBox::badKeyFile()
{
    QFETCH(QString, problem);
    const QByteArray sealed = secret::protect("password");
    const QString path = secret::keyFilePath();
    // Removes the good key made by protect() above, which frees the path for a file of 31 or 33
    // bytes, one off the right length, or for a folder.
    QVERIFY(QFile::remove(path));
    if (problem == "short")
        writeFile(path, QByteArray(31, 'k'));
    else if (problem == "long")
        writeFile(path, QByteArray(33, 'k'));
    else if (problem == "folder")
        QVERIFY(QDir().mkpath(path));
    else {
        // Puts a plain file where the configuration folder was, so no key can be read or created
        // below it.
        QVERIFY(QDir(testenv::userConfigDir()).removeRecursively());
        writeFile(testenv::userConfigDir(), "not a folder");
    }

    // a broken key is never replaced silently: that would lose every stored secret
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, secret::protect("password"));
    // With the folder blocked there is no key file at all, and opening gives nothing, as before
    // first use. In the other rows something unusable lies at the path, and that throws.
    if (problem != "blocked")
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, secret::unprotect(sealed));
    else
        QVERIFY(!secret::unprotect(sealed).has_value());
}

void TestSecretBox::randomPassword()
{
    // The star lets the empty password of length 0 match.
    const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]*$"));
    // Gathers characters over all four lengths. Digits are the rarest group, 10 of 62, and even
    // they would be missing from 217 even draws with a chance of (52/62)^217, about 3 in 10^17.
    QSet<QChar> seen;
    for (int length : {0, 1, 16, 200}) {
        const QString p = secret::randomPassword(length);
        QCOMPARE(p.size(), length);
        QVERIFY2(allowed.match(p).hasMatch(), qPrintable(p));
        for (QChar c : p)
            seen.insert(c);
    }
    // Without an argument the length is 16.
    QCOMPARE(secret::randomPassword().size(), 16);
    QVERIFY(secret::randomPassword() != secret::randomPassword());
    // 217 draws from 62 symbols: lower case, upper case and digits all turn up
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](QChar c) { return c.isDigit(); }));
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](QChar c) { return c.isUpper(); }));
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](QChar c) { return c.isLower(); }));

    QCOMPARE(secret::randomBytes(32).size(), 32);
    QVERIFY(secret::randomBytes(32) != secret::randomBytes(32));
}

// No widgets here, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestSecretBox)
#include "tst_secretbox.moc"
