// Sending over SMTP to a server started by the test on a free loopback port: a
// mailing merged from one template over STARTTLS with a login, refused recipients,
// a dropped connection, a stalled server, a refused login.
#include "MailFixtures.h"
#include "MailSink.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "mail/SmtpSender.h"
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace mail;
using namespace mailfixtures;

namespace {

// everything the program logged while a test ran
QStringList g_log;
// Once installed as the message handler it keeps the text and prints nothing, so the type and the
// place of a message are lost. Tests that search the log for a password clear it first.
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_log << text;
}

// The rows are filled by position in braces, so the order of the fields must stay as it is.
struct Recipient {
    QString fio, surname, name, patronymic, email;
};

// Fills the placeholders of a template text one after another; an empty field simply removes its
// placeholder. Later replacements also see the values put in before, so a value must not contain a
// later placeholder. The tests use it both to make the message and to compute the expected text.
QString merged(QString text, const Recipient& r)
{
    return text.replace(QLatin1String("FIO"), r.fio)
        .replace(QLatin1String("PARTF"), r.surname)
        .replace(QLatin1String("PARTI"), r.name)
        .replace(QLatin1String("PARTO"), r.patronymic);
}

// Basic settings for the test server: no encryption, which is accepted because the host is
// loopback, and no login. Tests that need TLS or a login change the result.
MailSettings loopback(int port)
{
    MailSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = Security::None;
    s.senderAddress = QStringLiteral("sales@example.ru");
    s.senderName = QStringLiteral("Отдел продаж");
    s.timeoutSeconds = 5;
    return s;
}

// Makes a small message for one recipient; setTo() replaces the one the fixture comes with.
MailMessage addressed(const QString& to)
{
    MailMessage m = MailMessage::fromBytes(simpleMessage(QStringLiteral("Письмо"), "Tue, 02 Jan 2024 10:00:00 +0300"));
    m.setTo(to);
    return m;
}

} // namespace

// Each test that needs a server starts its own MailSink with options for its behaviour and reads
// the port only after start(). Messages are handed to SmtpSender with send(), and waitForAll()
// returns one report per message in the order of sending. Then the sink is asked what really
// arrived, so the sender's report and the server's view are checked against each other.
class TestMailSmtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Has to run before the other tests, because the password checks are worth something only if
    // the log is being collected.
    void initTestCase() { qInstallMessageHandler(collect); }
    void mailingOverStartTlsWithLogin();
    void templateSentAsUtf8WithItsAttachment();
    void droppedConnection();
    void bccInTheEnvelopeOnly();
    void implicitTls();
    void stalledServer();
    void refusedLogin();
    void noPasswordOverPlainLinkToOtherHosts();
};

// A whole mailing: three copies of one template over an encrypted, logged-in session, where the
// server refuses the second recipient. That refusal must not keep the third message from going
// out.
void TestMailSmtp::mailingOverStartTlsWithLogin()
{
    QTemporaryDir certs;
    QVERIFY(MailSink::makeCertificate(certs.path()));
    MailSink sink;
    // The Cyrillic letters make the encoding matter: client and server have to agree on the bytes
    // of the password.
    const QString password = QStringLiteral("Секрет-42");
    QVERIFY2(sink.start({QStringLiteral("--cert"), certs.filePath(QStringLiteral("cert.pem")), QStringLiteral("--key"),
                         certs.filePath(QStringLiteral("key.pem")), QStringLiteral("--login"), QStringLiteral("sales"),
                         QStringLiteral("--password"), password, QStringLiteral("--refuse"), QStringLiteral("gone@example.ru")}),
             qPrintable(sink.errors()));
    MailSettings settings = loopback(sink.port());
    settings.security = Security::StartTls;
    settings.login = QStringLiteral("sales");
    // The certificate was made just now and no system store knows it, so it is named as trusted
    // itself; without this the TLS handshake would be refused.
    settings.caFile = certs.filePath(QStringLiteral("cert.pem"));

    const QList<Recipient> recipients{
        {QStringLiteral("Иванов Иван Иванович"), QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("ivanov@example.ru")},
        {QStringLiteral("Сидоров Пётр"), QStringLiteral("Сидоров"), QStringLiteral("Пётр"), QString(), QStringLiteral("gone@example.ru")},
        {QStringLiteral("ООО «Ромашка»"), QString(), QString(), QString(), QStringLiteral("romashka@example.ru")},
    };
    const MailMessage templ = MailMessage::fromBytes(windows1251Template());
    const QString mailing = QStringLiteral("Выставка 2024");
    // Drops what earlier tests logged, so the search at the end covers this session.
    g_log.clear();
    {
        // The inner block ends the sender before the sink and the log are examined, so messages
        // logged while it shuts down are searched too.
        SmtpSender sender(settings, password);
        for (const Recipient& r : recipients) {
            // Each recipient gets a fresh copy. Merging into the template itself would use up the
            // placeholders with the first recipient.
            MailMessage copy = templ.copy();
            const QString plain = merged(copy.plainBody(), r);
            const QString html = merged(copy.htmlBody(), r);
            copy.setPlainBody(plain);
            copy.setHtmlBody(html);
            copy.setSubject(r.fio + QLatin1Char(' ') + mailing);
            copy.setTo(r.email);
            copy.setFrom(settings.senderAddress, settings.senderName);
            // Stamped per copy after the sender is set, so each message carries its own id and not
            // that of the template.
            copy.stamp();
            sender.send(copy);
        }
        const QList<SendReport> reports = sender.waitForAll();
        QCOMPARE(reports.size(), 3);
        QVERIFY2(reports[0].sent, qPrintable(reports[0].reply));
        QCOMPARE(reports[0].code, 250);
        QVERIFY(!reports[1].sent);
        // 550 is the server's own permanent refusal, and its text must reach the report so that a
        // user can see the cause.
        QCOMPARE(reports[1].code, 550);
        QVERIFY2(reports[1].reply.contains(QLatin1String("Recipient address rejected")), qPrintable(reports[1].reply));
        QVERIFY2(reports[2].sent, qPrintable(reports[2].reply));
    }
    const QList<QByteArray> received = sink.received();
    QCOMPARE(received.size(), 2);
    QCOMPARE(sink.recipients(1), QStringList{QStringLiteral("ivanov@example.ru")});
    // Sessions are numbered from 1 here, while received() is a list from 0. The refused message
    // takes no number: the third recipient is message 2.
    QCOMPARE(sink.recipients(2), QStringList{QStringLiteral("romashka@example.ru")});
    // Maps the received messages to their rows: received 0 is row 0, received 1 is row 2, as row 1
    // was refused.
    const QList<int> sentRows{0, 2};
    for (int i = 0; i < 2; ++i) {
        const Recipient& r = recipients[sentRows[i]];
        QVERIFY(received[i].contains("charset=utf-8"));
        const MailMessage got = MailMessage::fromBytes(received[i]);
        QCOMPARE(got.subject(), r.fio + QLatin1Char(' ') + mailing);
        QCOMPARE(got.recipients(), QStringList{r.email});
        QCOMPARE(got.fromAddress(), QStringLiteral("sales@example.ru"));
        QCOMPARE(got.plainBody(), merged(templ.plainBody(), r));
        QCOMPARE(got.htmlBody(), merged(templ.htmlBody(), r));
        // The comparison above would also hold if nothing had been merged on either side; this one
        // shows that the name really is in the text.
        QVERIFY(got.plainBody().contains(QStringLiteral("Уважаемый ") + r.fio));
        QVERIFY(!got.messageId().isEmpty());
        QCOMPARE(got.attachments().value(0).data, binaryAttachment());
    }
    // Looks for the password as typed and as base64 of its UTF-8 bytes, the form in which AUTH
    // LOGIN sends it.
    for (const QString& line : g_log)
        QVERIFY2(!line.contains(password) && !line.contains(QString::fromLatin1(password.toUtf8().toBase64())), qPrintable(line));
}

void TestMailSmtp::templateSentAsUtf8WithItsAttachment()
{
    MailSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errors()));
    SmtpSender sender(loopback(sink.port()), QString());
    MailMessage message = MailMessage::fromBytes(windows1251Template());
    message.setTo(QStringLiteral("client@example.ru"));
    // Setting a body to its own text looks idle, but it makes the part be written anew as UTF-8;
    // the check for windows-1251 below depends on it.
    message.setPlainBody(message.plainBody());
    message.setHtmlBody(message.htmlBody());
    sender.send(message);
    const QList<SendReport> reports = sender.waitForAll();
    QVERIFY2(reports.value(0).sent, qPrintable(reports.value(0).reply));
    const QByteArray bytes = sink.received().value(0);
    QVERIFY(!bytes.contains("windows-1251\""));
    const MailMessage got = MailMessage::fromBytes(bytes);
    QCOMPARE(got.plainBody(), MailMessage::fromBytes(windows1251Template()).plainBody());
    QVERIFY(got.htmlBody().contains(QStringLiteral("приглашаем Вас на выставку")));
    QCOMPARE(got.subject(), QStringLiteral("Шаблон рассылки"));
    // Hex digests keep a failure readable, which raw bytes would not be.
    QCOMPARE(QCryptographicHash::hash(got.attachments().value(0).data, QCryptographicHash::Sha256).toHex(),
             QCryptographicHash::hash(binaryAttachment(), QCryptographicHash::Sha256).toHex());
}

// The server breaks off after two messages while four are queued. Each of the four still needs a
// report, and the two that were accepted must stay marked as sent.
void TestMailSmtp::droppedConnection()
{
    MailSink sink;
    QVERIFY2(sink.start({QStringLiteral("--drop-after"), QStringLiteral("2")}), qPrintable(sink.errors()));
    SmtpSender sender(loopback(sink.port()), QString());
    for (int i = 1; i <= 4; ++i)
        sender.send(addressed(QStringLiteral("r%1@example.ru").arg(i)));
    const QList<SendReport> reports = sender.waitForAll();
    QCOMPARE(reports.size(), 4);
    QVERIFY(reports[0].sent && reports[1].sent);
    QVERIFY(!reports[2].sent && !reports[3].sent);
    // The loss can show up in two ways, as a broken connection or as a 421 reply sent before
    // closing; both are accepted.
    QVERIFY2(reports[2].reply.contains(QStringLiteral("Соединение")) || reports[2].code == 421, qPrintable(reports[2].reply));
    QVERIFY(!reports[3].reply.isEmpty());
    QCOMPARE(sink.received().size(), 2);
    // A count of 1 also shows that the server took no further connection after the drop.
    QCOMPARE(sink.connections(), 1);   // both sent ones over one connection
}

void TestMailSmtp::bccInTheEnvelopeOnly()
{
    MailSink sink;
    QVERIFY(sink.start());
    SmtpSender sender(loopback(sink.port()), QString());
    QByteArray bytes = simpleMessage(QStringLiteral("Скрытая копия"), "Tue, 02 Jan 2024 10:00:00 +0300");
    // The header is put into the raw bytes in front of the Subject line and needs its own CR LF,
    // or the two would run together.
    bytes.insert(bytes.indexOf("Subject:"), "Bcc: hidden@example.ru\r\n");
    sender.send(MailMessage::fromBytes(bytes));
    QVERIFY(sender.waitForAll().value(0).sent);
    // The hidden recipient must be in the envelope, after the one from To, though the next check
    // wants it gone from the text.
    QCOMPARE(sink.recipients(1), (QStringList{QStringLiteral("someone@example.ru"), QStringLiteral("hidden@example.ru")}));
    QVERIFY(!sink.received().value(0).contains("hidden@example.ru"));

    // nobody listening (the port of a server that has stopped): said as such
    auto gone = std::make_unique<MailSink>();
    QVERIFY(gone->start());
    const MailSettings nowhere = loopback(gone->port());
    // The port is read before the server goes away, which gives a port that was in use a moment
    // ago and now has no listener.
    gone.reset();
    SmtpSender lost(nowhere, QString());
    lost.send(addressed(QStringLiteral("a@example.ru")));
    const SendReport report = lost.waitForAll().value(0);
    QVERIFY(!report.sent);
    QVERIFY2(report.reply.contains(QStringLiteral("Не удалось подключиться")), qPrintable(report.reply));
}

// TLS starts with the connection here, without a plain greeting and STARTTLS first, so both the
// server option and Security::Tls are needed.
void TestMailSmtp::implicitTls()
{
    QTemporaryDir certs;
    QVERIFY(MailSink::makeCertificate(certs.path()));
    MailSink sink;
    QVERIFY2(sink.start({QStringLiteral("--implicit-tls"), QStringLiteral("--cert"), certs.filePath(QStringLiteral("cert.pem")),
                         QStringLiteral("--key"), certs.filePath(QStringLiteral("key.pem")), QStringLiteral("--login"),
                         QStringLiteral("sales"), QStringLiteral("--password"), QStringLiteral("tls-pass")}),
             qPrintable(sink.errors()));
    MailSettings settings = loopback(sink.port());
    settings.security = Security::Tls;
    settings.login = QStringLiteral("sales");
    settings.caFile = certs.filePath(QStringLiteral("cert.pem"));
    SmtpSender sender(settings, QStringLiteral("tls-pass"));
    sender.send(addressed(QStringLiteral("a@example.ru")));
    const SendReport report = sender.waitForAll().value(0);
    QVERIFY2(report.sent, qPrintable(report.reply));
    QCOMPARE(sink.received().size(), 1);
}

// The server stays silent for 20 seconds while the sender waits 2. Finishing within 10 shows that
// the sender's own limit ended the wait; even one full wait per message would make about 4
// seconds.
void TestMailSmtp::stalledServer()
{
    MailSink sink;
    QVERIFY2(sink.start({QStringLiteral("--stall"), QStringLiteral("20")}), qPrintable(sink.errors()));
    MailSettings settings = loopback(sink.port());
    settings.timeoutSeconds = 2;
    SmtpSender sender(settings, QString());
    QElapsedTimer timer;
    timer.start();
    sender.send(addressed(QStringLiteral("a@example.ru")));
    sender.send(addressed(QStringLiteral("b@example.ru")));
    const QList<SendReport> reports = sender.waitForAll();
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(reports.size(), 2);
    QVERIFY(!reports[0].sent && !reports[1].sent);
    QVERIFY2(reports[0].reply.contains(QStringLiteral("не ответил")), qPrintable(reports[0].reply));
}

// Two ways to fail before a message is passed on: a wrong password, then a certificate that is not
// trusted. The sink must be empty after both.
void TestMailSmtp::refusedLogin()
{
    QTemporaryDir certs;
    QVERIFY(MailSink::makeCertificate(certs.path()));
    MailSink sink;
    QVERIFY(sink.start({QStringLiteral("--cert"), certs.filePath(QStringLiteral("cert.pem")), QStringLiteral("--key"),
                        certs.filePath(QStringLiteral("key.pem")), QStringLiteral("--login"), QStringLiteral("sales"),
                        QStringLiteral("--password"), QStringLiteral("right")}));
    MailSettings settings = loopback(sink.port());
    settings.security = Security::StartTls;
    settings.login = QStringLiteral("sales");
    settings.caFile = certs.filePath(QStringLiteral("cert.pem"));
    g_log.clear();
    // An unusual text, so that finding it in the log or in a reply cannot be chance.
    const QString wrong = QStringLiteral("wrong-password-771");
    {
        SmtpSender sender(settings, wrong);
        sender.send(addressed(QStringLiteral("a@example.ru")));
        sender.send(addressed(QStringLiteral("b@example.ru")));
        const QList<SendReport> reports = sender.waitForAll();
        // The second message must fail along with the first, and it needs a report of its own.
        QVERIFY(!reports[0].sent && !reports[1].sent);
        QVERIFY2(reports[0].reply.contains(QStringLiteral("имя или пароль")), qPrintable(reports[0].reply));
        // The reply is meant for display, so it may name the login problem but not repeat the
        // password.
        QVERIFY(!reports[0].reply.contains(wrong));
    }
    QVERIFY(sink.received().isEmpty());
    for (const QString& line : g_log)
        QVERIFY2(!line.contains(wrong), qPrintable(line));

    // without the server's certificate among the trusted ones nothing is sent
    settings.caFile.clear();
    // The password is the right one this time, so the certificate is the one thing left that can
    // stop the message.
    SmtpSender untrusted(settings, QStringLiteral("right"));
    untrusted.send(addressed(QStringLiteral("a@example.ru")));
    const SendReport report = untrusted.waitForAll().value(0);
    QVERIFY(!report.sent);
    QVERIFY2(report.reply.contains(QStringLiteral("Сертификат")), qPrintable(report.reply));
    QVERIFY(sink.received().isEmpty());
}

// Needs no server: the settings themselves rule out sending. The host is replaced by one that is
// not loopback, while encryption stays off.
void TestMailSmtp::noPasswordOverPlainLinkToOtherHosts()
{
    MailSettings settings = loopback(25);
    settings.host = QStringLiteral("mail.example.ru");
    QVERIFY(settings.sendingProblem().contains(QStringLiteral("STARTTLS")));
    SmtpSender sender(settings, QStringLiteral("pw"));
    sender.send(addressed(QStringLiteral("a@example.ru")));
    const SendReport report = sender.waitForAll().value(0);
    QVERIFY(!report.sent);
    // Code 0 means that no server reply stands behind the failure; the reason comes from the check
    // of the settings.
    QCOMPARE(report.code, 0);
    QVERIFY(report.reply.contains(QStringLiteral("STARTTLS")));
}

QTEST_GUILESS_MAIN(TestMailSmtp)
#include "tst_mail_smtp.moc"
