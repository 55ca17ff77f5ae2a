/*
 * Checks how passwords are turned into stored text and read back. Stored text comes in two forms
 * told apart by their prefix: the protected one, which depends on a key file, and the older "XXX"
 * one, which is a plain XOR; text with neither prefix is taken as the password itself. The tests
 * cover the round trip, the recognition of the forms, and what happens when the text or the key
 * file is damaged. Reading then gives empty text, while storing with an unusable key file throws.
 */
#include "core/StoredPassword.h"
#include "secret/SecretBox.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <stdexcept>

class TestStoredPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void protectAndRecover_data();
    void protectAndRecover();
    void recoverForms_data();
    void recoverForms();
    void scramblerCoversTheCodePage();
    void storedFormTable_data();
    void storedFormTable();
    void undecryptableGivesEmptyText_data();
    void undecryptableGivesEmptyText();
    void unusableKeyFile();
};

// Qt Test calls this before each data row too, not just once per check, which matters because some
// rows overwrite or remove the key file.
void TestStoredPassword::init()
{
    testenv::isolateConfig();
}

void TestStoredPassword::protectAndRecover_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("latin") << "Secret_123";
    QTest::newRow("cyrillic") << QStringLiteral("ПарольЁё");
    // Protecting must take its input as a plain password even when it looks like a stored form.
    // Were this one passed through or unscrambled, the user would get another password back; the
    // next row asks the same for the protected marker.
    QTest::newRow("begins with XXX") << "XXXpass";
    QTest::newRow("begins with the marker") << ProtectedPasswordMarker + "abc";
    QTest::newRow("symbols and blanks") << " ;=\"'{}\\ ";
    QTest::newRow("outside the code page") << QStringLiteral("日本€😀");
    QTest::newRow("empty") << "";
}

void TestStoredPassword::protectAndRecover()
{
    QFETCH(QString, plain);
    const QString stored = ProtectPassword(plain);
    QVERIFY(stored.startsWith(ProtectedPasswordMarker));
    QVERIFY(IsProtectedForm(stored));
    QVERIFY(IsStoredForm(stored));
    // The two prefixes must not overlap, or recovery could not tell which way to read the text.
    QVERIFY(!stored.startsWith(StoredPasswordMarker));
    // A very short password could turn up in the encoded text by chance, so it is not searched
    // for.
    if (plain.size() > 3)
        QVERIFY(!stored.contains(plain));
    // plain ASCII, so it survives any text storage
    for (QChar c : stored)
        QVERIFY(c.unicode() > 0x20 && c.unicode() < 0x7f);
    QCOMPARE(RecoverPassword(stored), plain);
    // Protecting the same password twice gives different texts, so stored values cannot be
    // compared to find out whether two passwords are equal.
    QVERIFY(ProtectPassword(plain) != stored);
}

void TestStoredPassword::recoverForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("plain");
    // legacy values as the old program wrote them: each byte XOR '#'
    QTest::newRow("legacy latin") << "XXXBA@" << "abc";
    // '1' is 0x31, and 0x31 XOR 0x23 is 0x12, so scrambled digits are control characters that must
    // not be trimmed or dropped.
    QTest::newRow("legacy digits") << QStringLiteral("XXX\u0012\u0011\u0010") << "123";
    // The XOR works on the Windows-1251 byte, not on the Unicode value: 'П' is 0xCF, and 0xCF XOR
    // 0x23 is 0xEC, which is 'м'.
    QTest::newRow("legacy cyrillic") << QStringLiteral("XXXм") << QStringLiteral("П");
    QTest::newRow("legacy empty") << "XXX" << "";
    QTest::newRow("legacy from scrambler") << "XXX" + ScramblePassword(QStringLiteral("Пароль 1!")) << QStringLiteral("Пароль 1!");
    QTest::newRow("plain") << "secret" << "secret";
    QTest::newRow("plain cyrillic") << QStringLiteral("пароль") << QStringLiteral("пароль");
    QTest::newRow("plain lower-case xxx") << "xxxabc" << "xxxabc";
    QTest::newRow("plain XX") << "XX" << "XX";
    QTest::newRow("empty") << "" << "";
}

void TestStoredPassword::recoverForms()
{
    QFETCH(QString, stored);
    QFETCH(QString, plain);
    QCOMPARE(RecoverPassword(stored), plain);
    // converting to the protected form keeps the password
    QCOMPARE(RecoverPassword(ProtectPassword(RecoverPassword(stored))), plain);
}

void TestStoredPassword::scramblerCoversTheCodePage()
{
    QCOMPARE(ScramblePassword("abc"), QStringLiteral("BA@"));
    QCOMPARE(UnscramblePassword("BA@"), QStringLiteral("abc"));
    QCOMPARE(ScramblePassword(QStringLiteral("П")), QStringLiteral("м"));
    // one character per character, for every character of the code page
    QString all;
    // The range includes '#', which XOR with itself turns into U+0000, so the scrambler must go by
    // length and not stop at a zero character.
    for (char16_t c = 0x20; c < 0x7f; ++c)
        all.append(QChar(c));
    // '»' is 0xBB and becomes 0x98, a byte to which Windows-1251 assigns no character; it still
    // has to map to one character and back.
    all += QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюяЁ№«»");
    const QString scrambled = ScramblePassword(all);
    QCOMPARE(scrambled.size(), all.size());
    QCOMPARE(UnscramblePassword(scrambled), all);
}

void TestStoredPassword::storedFormTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("isProtected");
    QTest::newRow("protected") << ProtectedPasswordMarker + "AAAA" << true << true;
    // The prefix alone decides the form. Whether the rest can be decrypted shows only on recovery,
    // which gives empty text for this value.
    QTest::newRow("marker only") << ProtectedPasswordMarker << true << true;
    QTest::newRow("legacy") << "XXXabc" << true << false;
    QTest::newRow("legacy marker only") << "XXX" << true << false;
    QTest::newRow("plain") << "secret" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("lower-case xxx") << "xxxabc" << false << false;
    QTest::newRow("blank before XXX") << " XXXabc" << false << false;
    QTest::newRow("XX") << "XX" << false << false;
    QTest::newRow("marker in other case") << ProtectedPasswordMarker.toLower() + "AAAA" << false << false;
    QTest::newRow("marker not at start") << "a" + ProtectedPasswordMarker << false << false;
}

void TestStoredPassword::storedFormTable()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(bool, isProtected);
    QCOMPARE(IsStoredForm(text), stored);
    QCOMPARE(IsProtectedForm(text), isProtected);
}

// The text in the column picks a branch in the check; a text no branch names falls into the last
// one, so a new kind of damage needs its own branch.
void TestStoredPassword::undecryptableGivesEmptyText_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("another user's key") << "other key";
    QTest::newRow("no key file") << "no key";
    QTest::newRow("broken Base64") << "base64";
    QTest::newRow("changed byte") << "flip";
    QTest::newRow("marker only") << "marker only";
}

void TestStoredPassword::undecryptableGivesEmptyText()
{
    QFETCH(QString, damage);
    QString stored = ProtectPassword(QStringLiteral("пароль"));
    // Proves that the value was readable before the damage, so the empty result at the end comes
    // from the damage alone.
    QCOMPARE(RecoverPassword(stored), QStringLiteral("пароль"));
    const QString keyFile = secret::keyFilePath();
    if (damage == "other key") {
        // The file object ends with this block, which flushes and closes it before recovery reads
        // the new key.
        QFile f(keyFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(secret::randomBytes(32));
    } else if (damage == "no key") {
        QVERIFY(QFile::remove(keyFile));
    } else if (damage == "base64") {
        // QByteArray::fromBase64 by default skips characters outside the alphabet and would decode
        // this as if undamaged, so recovery has to decode strictly to pass.
        stored.insert(ProtectedPasswordMarker.size() + 2, QStringLiteral("*!"));
    } else if (damage == "flip") {
        QByteArray raw = QByteArray::fromBase64(stored.mid(ProtectedPasswordMarker.size()).toLatin1());
        // Flipping one bit is sure to change the byte. The length and the Base64 stay valid, so
        // only the decryption itself can notice.
        raw[raw.size() - 1] = char(raw.at(raw.size() - 1) ^ 0x40);
        stored = ProtectedPasswordMarker + QString::fromLatin1(raw.toBase64());
    } else {
        stored = ProtectedPasswordMarker;
    }
    QCOMPARE(RecoverPassword(stored), QString());
}

void TestStoredPassword::unusableKeyFile()
{
    const QString stored = ProtectPassword("pw");
    const QString keyFile = secret::keyFilePath();
    // The file has to go first, as mkpath cannot create a folder where a file of that name exists.
    QVERIFY(QFile::remove(keyFile));
    QVERIFY(QDir().mkpath(keyFile));   // a folder where the key should be
    // recovering yields empty text (the server then refuses), storing fails loudly
    QCOMPARE(RecoverPassword(stored), QString());
    // An empty return value would not do as a sign of failure, since empty text recovers as an
    // empty password.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ProtectPassword("pw"));
}

QTEST_GUILESS_MAIN(TestStoredPassword)
#include "tst_storedpassword.moc"
