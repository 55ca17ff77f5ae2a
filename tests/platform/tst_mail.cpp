// The mail layer without a server: messages read, changed and written back; the
// header inputs that must be refused; the local message store.
#include "MailFixtures.h"
#include "mail/MailError.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "mail/MailStore.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace mail;
using namespace mailfixtures;

namespace {

// Checks reading, changing and writing of mail messages, the local store of message files and the
// readiness check of the mail settings, without a server. Messages usually go through a round
// trip: bytes are parsed, changed through setters, written with bytes() and parsed again, so the
// asserts look at what a later reader would get. Refusals are exceptions, which a helper turns
// into text that the tests search for a telling word. Tests with many inputs take their rows from
// a _data slot of the same name. Store tests build their folders in a temporary directory that
// goes away with the test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the missing parent folders in one go, so a test can name a path such as
    // store/mailbox/folder/cur/file without preparing it.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // In a helper a failed QVERIFY2 returns from the helper alone: the failure is recorded, but
    // the calling test runs on without the file.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// the header lines of a message (before the first empty line), unfolded
QList<QByteArray> headerLines(const QByteArray& bytes)
{
    // Cutting at the first empty line keeps body text out of the checks, so a body line that looks
    // like a header does not count.
    const QByteArray head = bytes.left(bytes.indexOf("\r\n\r\n"));
    // Splitting at LF leaves the CR at the end of a line, so compare with startsWith or contains,
    // not for equality.
    return head.split('\n');
}

// Turns a refusal into text: the message of a mail Error, or an empty string if the call went
// through. Other exception types pass on to the caller. An Error with an empty message would look
// like success, so the tests rely on errors having a text.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

// QtTest runs the private slots one by one, and each builds its own messages and folders, so they
// don't depend on their order. A slot whose name ends in _data is not a test; it fills the rows
// for its namesake.
class TestMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windows1251TemplateReadAndWrittenAsUtf8();
    void headerInputs_data();
    void headerInputs();
    void damagedInput_data();
    void damagedInput();
    void undecodableBytesBecomeReplacementCharacters();
    void newMessageGetsTheBodyItIsGiven();
    void store();
    void serviceReady_data();
    void serviceReady();
};

// Follows a template through the whole path: parse, copy, change the copy, write, parse again.
// Texts must survive the change of charset, and the attachment must come through although it was
// not touched.
void TestMail::windows1251TemplateReadAndWrittenAsUtf8()
{
    const MailMessage original = MailMessage::fromBytes(windows1251Template());
    QCOMPARE(original.subject(), QStringLiteral("Шаблон рассылки"));
    QVERIFY(original.hasPlainBody() && original.hasHtmlBody());
    // Line ends and outer white space are evened out before comparing, so just the text itself has
    // to match.
    QCOMPARE(original.plainBody().replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed(), templatePlain());
    QVERIFY(original.htmlBody().contains(QStringLiteral("приглашаем Вас")));
    // QDateTime compares moments in time, so the expected value can be given in UTC whatever
    // offset the Date header carries.
    QCOMPARE(original.date(), QDateTime(QDate(2024, 1, 2), QTime(7, 0), Qt::UTC));

    // a copy is independent of its template
    MailMessage copy = original.copy();
    copy.setPlainBody(QStringLiteral("Уважаемый Иванов Иван Иванович!"));
    copy.setHtmlBody(QStringLiteral("<p>Уважаемый Иванов Иван Иванович!</p>"));
    copy.setSubject(QStringLiteral("Иванов Иван Рассылка"));
    copy.setTo(QStringLiteral("ivanov@example.ru"));
    // The placeholder must still be in the original after both bodies of the copy were replaced;
    // shared parts would show up here.
    QVERIFY(original.plainBody().contains(QLatin1String("FIO")));

    const QByteArray bytes = copy.bytes();
    QVERIFY2(!bytes.contains("windows-1251\"\r\nContent-Transfer"), "the texts are written as UTF-8");
    QVERIFY(bytes.contains("charset=utf-8"));
    // From here the asserts look at the parsed result of the written bytes and not at the object
    // that was changed, so a setter that works in memory but writes badly is caught.
    const MailMessage back = MailMessage::fromBytes(bytes);
    QCOMPARE(back.plainBody(), QStringLiteral("Уважаемый Иванов Иван Иванович!"));
    QCOMPARE(back.htmlBody(), QStringLiteral("<p>Уважаемый Иванов Иван Иванович!</p>"));
    QCOMPARE(back.subject(), QStringLiteral("Иванов Иван Рассылка"));
    QCOMPARE(back.recipients(), QStringList{QStringLiteral("ivanov@example.ru")});
    const QList<Attachment> attachments = back.attachments();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments[0].fileName, QStringLiteral("price.bin"));
    // Comparing digests keeps a failure report short; the attachment itself is binary and would
    // not print usefully.
    QCOMPARE(QCryptographicHash::hash(attachments[0].data, QCryptographicHash::Sha256),
             QCryptographicHash::hash(binaryAttachment(), QCryptographicHash::Sha256));
    // every line of the wire form ends in CRLF
    QVERIFY(!bytes.contains(QByteArray("\n").prepend('x')) || bytes.count('\n') == bytes.count("\r\n"));
    // A bare LF adds to the first count but not to the second: "a\r\nb\n" would give 2 and 1.
    // Equal counts mean that each LF has its CR.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
}

// Each row names a header, the text given to its setter, whether it is accepted and what is read
// back after writing. Refused rows leave readBack empty because the test returns before using it.
void TestMail::headerInputs_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("readBack");

    // The line break becomes one space, so "Bcc:" stays part of the subject text and does not
    // start a header of its own.
    QTest::newRow("subject with CR LF") << "Subject" << QStringLiteral("Тема\r\nBcc: victim@example.ru") << true
                                        << QStringLiteral("Тема Bcc: victim@example.ru");
    // In UTF-8 this subject takes 85 bytes: 37 Cyrillic letters of two bytes, four digits and
    // seven spaces. One encoded word may have at most 75 characters, so the text has to be split
    // and joined again without losing or adding a space.
    QTest::newRow("long Cyrillic subject") << "Subject" << QStringLiteral("Иванов Иван Иванович Выставка 2024 года в Москве") << true
                                           << QStringLiteral("Иванов Иван Иванович Выставка 2024 года в Москве");
    QTest::newRow("subject with a bare LF") << "Subject" << QStringLiteral("a\nb") << true << QStringLiteral("a b");
    // setTo() takes exactly one address; a list is refused as a whole and not cut to its first
    // entry.
    QTest::newRow("two addresses in To") << "To" << QStringLiteral("a@example.ru, b@example.ru") << false << QString();
    QTest::newRow("two addresses by semicolon") << "To" << QStringLiteral("a@example.ru; b@example.ru") << false << QString();
    QTest::newRow("empty To") << "To" << QString() << false << QString();
    QTest::newRow("blank To") << "To" << QStringLiteral("   ") << false << QString();
    QTest::newRow("no domain") << "To" << QStringLiteral("ivanov") << false << QString();
    // Unlike the subject, an address with a line break is refused and not repaired.
    QTest::newRow("To with a line break") << "To" << QStringLiteral("a@example.ru\r\nBcc: b@example.ru") << false << QString();
    QTest::newRow("Cyrillic name") << "To" << QStringLiteral("Иван Петров <ivan@example.ru>") << true
                                   << QStringLiteral("ivan@example.ru");
    // The comma belongs to the quoted name, so a plain search for commas would wrongly refuse this
    // row as a list of two addresses.
    QTest::newRow("comma inside a quoted name") << "To" << QStringLiteral("\"Петров, Иван\" <ivan@example.ru>") << true
                                                << QStringLiteral("ivan@example.ru");
    QTest::newRow("bare address") << "To" << QStringLiteral("ivan@example.ru") << true << QStringLiteral("ivan@example.ru");
}

// Runs one row against a message that already has a subject and a recipient, so a refused input
// can be told from one that damaged the old value.
void TestMail::headerInputs()
{
    QFETCH(QString, header);
    QFETCH(QString, input);
    QFETCH(bool, accepted);
    QFETCH(QString, readBack);

    MailMessage message = MailMessage::fromBytes(simpleMessage(QStringLiteral("Исходная"), "Tue, 02 Jan 2024 10:00:00 +0300"));
    const QString error = errorOf([&] {
        if (header == QLatin1String("Subject"))
            message.setSubject(input);
        else
            message.setTo(input);
    });
    // An empty text from errorOf() stands for acceptance, so this one comparison covers both kinds
    // of row.
    QCOMPARE(error.isEmpty(), accepted);
    // The message is written in refused rows too: a setter that threw must leave it in a state
    // that can still be written and parsed.
    const QByteArray bytes = message.bytes();
    for (const QByteArray& line : headerLines(bytes))
        QVERIFY2(!line.startsWith("Bcc:"), line.constData());
    const MailMessage back = MailMessage::fromBytes(bytes);
    if (!accepted) {
        // The refused rows are all for To, which is why the error is expected to speak of an
        // address.
        QVERIFY(error.contains(QStringLiteral("адрес")));
        QCOMPARE(back.recipients(), QStringList{QStringLiteral("someone@example.ru")});   // unchanged
        return;
    }
    if (header == QLatin1String("Subject")) {
        QCOMPARE(back.subject(), readBack);
    } else {
        QCOMPARE(back.recipients(), QStringList{readBack});
        // Picks the single To row that has an unquoted Cyrillic name; subject rows starting with
        // the same letters have gone the other way above.
        if (input.startsWith(QStringLiteral("Иван"))) {
            QVERIFY(back.to().contains(QStringLiteral("Иван Петров")));
            for (const QByteArray& line : headerLines(bytes))
                if (line.startsWith("To:"))
                    QVERIFY2(line.contains("=?"), "a Cyrillic name is encoded");
        }
    }
}

// Pairs broken bytes with a word that the error must contain, so each kind of damage has to be
// told apart from the others.
void TestMail::damagedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("пусто");
    // The length is given because the data holds zero bytes; without it the array would end at the
    // first of them, after eight bytes.
    QTest::newRow("not a message") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR binary", 22) << QStringLiteral("повреждено");
    // The structure is sound here and just the charset is unknown, so the error has to name that
    // charset.
    QTest::newRow("unknown charset") << QByteArray("From: a@example.ru\r\nSubject: x\r\nContent-Type: text/plain; charset=x-no-such-charset\r\n\r\nabc\r\n")
                                     << QStringLiteral("x-no-such-charset");
}

void TestMail::damagedInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.eml"));
    writeFile(path, bytes);
    // Loading and reading the body are in one call, so the row passes whichever of the two steps
    // reports the damage.
    const QString error = errorOf([&] { MailMessage::load(path).plainBody(); });
    QVERIFY2(error.contains(text), qPrintable(error));
}

// Bad bytes inside a known charset are no error, unlike an unknown charset: the readable text
// around them is kept and U+FFFD marks the gap.
void TestMail::undecodableBytesBecomeReplacementCharacters()
{
    // The bytes FF and FE cannot occur in valid UTF-8, so the decoder must replace them.
    const QByteArray bytes("From: a@example.ru\r\nSubject: x\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nok \xFF\xFE end\r\n");
    const QString text = MailMessage::fromBytes(bytes).plainBody();
    QVERIFY(text.startsWith(QLatin1String("ok ")));
    QVERIFY(text.contains(QChar(0xFFFD)));
    QVERIFY(text.contains(QLatin1String("end")));
    // the same in a single-byte charset converted by iconv
    const QByteArray koi("From: a@example.ru\r\nSubject: x\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\nok \x1b$B\xFF\xFF end\r\n");
    // ESC $ B switches this charset to two-byte characters made of seven-bit values, so the pair
    // FF FF has no meaning in it.
    QVERIFY(MailMessage::fromBytes(koi).plainBody().contains(QChar(0xFFFD)));
}

// Builds a message from nothing, without a template to take parts from, and checks that the parts
// read back are those that were given.
void TestMail::newMessageGetsTheBodyItIsGiven()
{
    MailMessage message;
    message.setFrom(QStringLiteral("sales@example.ru"), QStringLiteral("Отдел продаж"));
    message.setTo(QStringLiteral("client@example.ru"));
    message.setSubject(QStringLiteral("Приглашение"));
    // The name is escaped before it goes into the markup, so its angle brackets, quotes and
    // ampersand come back as entities and not as a tag.
    message.setHtmlBody(QStringLiteral("<p>Добро пожаловать, %1</p>").arg(MailMessage::htmlEscape(QStringLiteral("<ООО \"Ромашка\" & Ко>"))));
    // Given to a message that has just an HTML body, this text is dropped; the check after the
    // round trip expects no plain part.
    message.setPlainBody(QStringLiteral("не пишется: у письма только HTML"));
    message.addAttachment(QStringLiteral("Отчет.pdf"), QByteArray("%PDF-1.4 fake"), QStringLiteral("application/pdf"));
    message.stamp();
    const MailMessage back = MailMessage::fromBytes(message.bytes());
    QVERIFY(!back.hasPlainBody());
    QCOMPARE(back.htmlBody(), QStringLiteral("<p>Добро пожаловать, &lt;ООО &quot;Ромашка&quot; &amp; Ко&gt;</p>"));
    // value(0) yields an empty attachment if the list is empty, so a lost attachment fails the
    // comparison instead of reading past the end.
    QCOMPARE(back.attachments().value(0).fileName, QStringLiteral("Отчет.pdf"));
    QCOMPARE(back.attachments().value(0).data, QByteArray("%PDF-1.4 fake"));
    QVERIFY(back.messageId().endsWith(QLatin1String("@example.ru")));
    // The Date header holds whole seconds and the test itself takes time, so a minute of
    // difference either way is allowed.
    QVERIFY(qAbs(back.date().secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(back.fromAddress(), QStringLiteral("sales@example.ru"));
    QVERIFY(back.from().contains(QStringLiteral("Отдел продаж")));

    // a copy of a message without a body has none either
    MailMessage empty;
    empty.setSubject(QStringLiteral("Пустое"));
    const MailMessage emptyCopy = empty.copy();
    QVERIFY(!emptyCopy.hasPlainBody() && !emptyCopy.hasHtmlBody());
    QCOMPARE(emptyCopy.subject(), QStringLiteral("Пустое"));
}

// Lays out two mailboxes as root/mailbox/folder/file, then lists, opens and adds messages. The
// steps build on each other: later counts include messages added earlier in the test.
void TestMail::store()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("store"));
    // mailbox 1: Russian names, plain .eml folders and a Maildir
    writeFile(root + QStringLiteral("/Иванов/Входящие/later.eml"),
              simpleMessage(QStringLiteral("Счёт на оплату"), "Tue, 02 Jan 2024 10:00:00 +0300"));
    writeFile(root + QStringLiteral("/Иванов/Входящие/earlier.eml"),
              simpleMessage(QStringLiteral("Коммерческое предложение"), "Mon, 01 Jan 2024 10:00:00 +0300"));
    // A file without the .eml ending in a plain folder must not be listed; the inbox count below
    // stays at 2.
    writeFile(root + QStringLiteral("/Иванов/Входящие/notes.txt"), "not a message");
    // In a Maildir the part from ":2," on holds the flags, here S for seen. Mail programs rename
    // the file when the flags change.
    writeFile(root + QStringLiteral("/Иванов/Черновики/cur/1700000000.M1.host:2,S"),
              simpleMessage(QStringLiteral("Черновик"), "Mon, 01 Jan 2024 09:00:00 +0300"));
    QDir().mkpath(root + QStringLiteral("/Иванов/Черновики/new"));
    // mailbox 2: English names; no drafts folder
    writeFile(root + QStringLiteral("/Petrov/Inbox/new/1700000001.M2.host"),
              simpleMessage(QStringLiteral("Привет"), "Wed, 03 Jan 2024 10:00:00 +0300"));
    writeFile(root + QStringLiteral("/Petrov/Sent Items/a.eml"),
              simpleMessage(QStringLiteral("Ответ"), "Wed, 03 Jan 2024 11:00:00 +0300"));
    // An empty file cannot be read as a message, yet it must not stop the listing of the folder it
    // lies in.
    writeFile(root + QStringLiteral("/Petrov/Sent Items/broken.eml"), QByteArray());

    const MailStore store(root);
    // The Latin name comes before the Cyrillic one, and the mailbox names are the folder names
    // unchanged.
    QCOMPARE(store.mailboxes(), (QStringList{QStringLiteral("Petrov"), QStringLiteral("Иванов")}));

    const QList<StoreItem> inbox = store.items(QStringLiteral("Иванов"), FolderInbox);
    QCOMPARE(inbox.size(), 2);
    QCOMPARE(inbox[0].subject, QStringLiteral("Коммерческое предложение"));   // oldest first
    QCOMPARE(inbox[1].subject, QStringLiteral("Счёт на оплату"));
    // An id is the path below the root with "/" between mailbox, folder and file, and it can be
    // given back to item().
    QCOMPARE(inbox[0].id, QStringLiteral("Иванов/Входящие/earlier.eml"));
    QCOMPARE(store.item(inbox[1].id).subject(), QStringLiteral("Счёт на оплату"));

    const QList<StoreItem> drafts = store.items(QStringLiteral("Иванов"), FolderDrafts);
    QCOMPARE(drafts.size(), 1);
    QCOMPARE(drafts[0].id, QStringLiteral("Иванов/Черновики/1700000000.M1.host"));   // flags not part of the id
    // the flags change: the same id still finds it
    QVERIFY(QFile::rename(root + QStringLiteral("/Иванов/Черновики/cur/1700000000.M1.host:2,S"),
                          root + QStringLiteral("/Иванов/Черновики/cur/1700000000.M1.host:2,RS")));
    // The id has neither cur/ nor the flags, so item() has to look for the file by the part of its
    // name before them.
    QCOMPARE(store.item(drafts[0].id).subject(), QStringLiteral("Черновик"));

    // This message lies in new/, so listing a Maildir has to cover new/ as well as cur/.
    QCOMPARE(store.items(QStringLiteral("Petrov"), FolderInbox).value(0).subject, QStringLiteral("Привет"));
    const QList<StoreItem> sent = store.items(QStringLiteral("Petrov"), FolderSentMail);
    QCOMPARE(sent.size(), 2);   // the damaged one listed; opening it says what is wrong
    QVERIFY(errorOf([&] { store.item(QStringLiteral("Petrov/Sent Items/broken.eml")); }).contains(QStringLiteral("broken.eml")));

    // A missing folder gives an empty path here, while items() below throws and names the folder.
    QVERIFY(store.folderPath(QStringLiteral("Petrov"), FolderDrafts).isEmpty());
    QVERIFY(errorOf([&] { store.items(QStringLiteral("Petrov"), FolderDrafts); }).contains(QStringLiteral("Черновики")));
    QVERIFY(errorOf([&] { store.items(QStringLiteral("Сидоров"), FolderInbox); }).contains(QStringLiteral("Сидоров")));
    // Covers a missing file, an id that is no path, and ".." at the start, in the middle and near
    // the end. They get the same "not found" answer.
    for (const QString& id : {QStringLiteral("Petrov/Inbox/nothing"), QStringLiteral("000000001A2B3C"),
                              QStringLiteral("../Иванов/Входящие/later.eml"), QStringLiteral("Иванов/../Иванов/later.eml"),
                              QStringLiteral("Иванов/Входящие/../Входящие")})
        QVERIFY2(errorOf([&] { store.item(id); }).contains(QStringLiteral("не найдено")), qPrintable(id));

    // written into a folder created on demand, read back by its id
    MailMessage message = store.item(inbox[0].id);
    message.setSubject(QStringLiteral("Копия"));
    // This mailbox had no drafts folder, as checked above, so add() has to create it, under the
    // Russian name.
    const QString id = store.add(QStringLiteral("Petrov"), FolderDrafts, message);
    QVERIFY(id.startsWith(QStringLiteral("Petrov/Черновики/")));
    QCOMPARE(store.item(id).subject(), QStringLiteral("Копия"));
    // into a Maildir: its cur/ folder
    const QString maildirId = store.add(QStringLiteral("Иванов"), FolderDrafts, message);
    QCOMPARE(store.items(QStringLiteral("Иванов"), FolderDrafts).size(), 2);
    // Fields count from 0, so section 2 drops mailbox and folder and leaves the file name, which
    // must exist in cur/ exactly as the id gives it.
    QVERIFY(QFile::exists(root + QStringLiteral("/Иванов/Черновики/cur/") + maildirId.section(QLatin1Char('/'), 2)));

    QVERIFY(errorOf([&] { MailStore(dir.filePath(QStringLiteral("missing"))).mailboxes(); }).contains(QStringLiteral("не найдена")));
}

// Each row after the first two spoils one setting of an otherwise complete set, so the reason
// found can be put down to that setting.
void TestMail::serviceReady_data()
{
    QTest::addColumn<QString>("host");
    // The enum travels as int, a type QtTest columns know without registration; the test casts it
    // back.
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("storePresent");
    QTest::addColumn<QString>("reason");   // empty: ready
    QTest::newRow("complete") << "smtp.example.ru" << int(Security::StartTls) << "sales@example.ru" << true << QString();
    // An unencrypted link is accepted to this computer; the same setting with another host is
    // refused two rows below.
    QTest::newRow("plain to loopback") << "127.0.0.1" << int(Security::None) << "sales@example.ru" << true << QString();
    QTest::newRow("no server") << "" << int(Security::StartTls) << "sales@example.ru" << true << QStringLiteral("Не указан сервер");
    QTest::newRow("plain to another computer") << "smtp.example.ru" << int(Security::None) << "sales@example.ru" << true
                                               << QStringLiteral("STARTTLS");
    QTest::newRow("no sender") << "smtp.example.ru" << int(Security::Tls) << "" << true << QStringLiteral("адрес отправителя");
    QTest::newRow("two senders") << "smtp.example.ru" << int(Security::Tls) << "a@example.ru, b@example.ru" << true
                                 << QStringLiteral("Адрес отправителя");
    QTest::newRow("store missing") << "smtp.example.ru" << int(Security::Tls) << "sales@example.ru" << false
                                   << QStringLiteral("не найдена");
}

void TestMail::serviceReady()
{
    QFETCH(QString, host);
    QFETCH(int, security);
    QFETCH(QString, sender);
    QFETCH(bool, storePresent);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    MailSettings settings;
    settings.host = host;
    settings.security = Security(security);
    settings.senderAddress = sender;
    // filePath() just builds a name and creates nothing, so the second path points to a folder
    // that does not exist.
    settings.storeRoot = storePresent ? dir.path() : dir.filePath(QStringLiteral("нет"));
    QString why;
    QCOMPARE(MailService::ready(settings, &why), reason.isEmpty());
    // A ready result must leave the reason empty. Otherwise the case is ignored, since the
    // expected words may open a sentence or stand inside it.
    QVERIFY2(reason.isEmpty() ? why.isEmpty() : why.contains(reason, Qt::CaseInsensitive), qPrintable(why));
}

// Runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
