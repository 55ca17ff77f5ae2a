// A mailing as the mailings page sends it: 1,000 messages copied from one template
// (windows-1251, two bodies and an attachment), bodies, subject and recipient set,
// sent over one connection to a local SMTP server; against a bare libcurl loop that
// sends the same prepared bytes over one connection to the same server.
// Aim: the mailing within 1.5x the bare loop, same run.
#include "MailFixtures.h"
#include "MailSink.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "mail/SmtpSender.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>

namespace {

constexpr int kMessages = 1000;

QString merged(QString text, int i)
{
    return text.replace(QLatin1String("FIO"), QStringLiteral("Получатель Номер %1").arg(i))
        .replace(QLatin1String("PARTF"), QStringLiteral("Получатель"))
        .replace(QLatin1String("PARTI"), QStringLiteral("Номер"))
        .replace(QLatin1String("PARTO"), QString::number(i));
}

QString recipient(int i)
{
    return QStringLiteral("client%1@example.ru").arg(i);
}

// the mailing: copies of the template, merged and sent through the mail layer
int mailing(const mail::MailSettings& settings, const mail::MailMessage& templ)
{
    mail::SmtpSender sender(settings, QString());
    const QString plain = templ.plainBody();
    const QString html = templ.htmlBody();
    for (int i = 0; i < kMessages; ++i) {
        mail::MailMessage copy = templ.copy();
        copy.setPlainBody(merged(plain, i));
        copy.setHtmlBody(merged(html, i));
        copy.setSubject(QStringLiteral("Получатель Номер %1 Выставка").arg(i));
        copy.setTo(recipient(i));
        copy.stamp();
        sender.send(copy);
    }
    const QList<mail::SendReport> reports = sender.waitForAll();
    return int(std::count_if(reports.begin(), reports.end(), [](const mail::SendReport& r) { return r.sent; }));
}

struct Upload {
    const QByteArray* bytes;
    qsizetype offset;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* data)
{
    auto* u = static_cast<Upload*>(data);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), u->bytes->size() - u->offset);
    std::memcpy(buffer, u->bytes->constData() + u->offset, size_t(n));
    u->offset += n;
    return size_t(n);
}

// the same bytes through one libcurl handle, nothing else
int bareLoop(int port, const QList<QByteArray>& prepared)
{
    CURL* c = curl_easy_init();
    const QByteArray url = "smtp://127.0.0.1:" + QByteArray::number(port);
    int sent = 0;
    for (int i = 0; i < prepared.size(); ++i) {
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, "<sales@example.ru>");
        const QByteArray to = '<' + recipient(i).toUtf8() + '>';
        curl_slist* rcpt = curl_slist_append(nullptr, to.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
        Upload upload{&prepared[i], 0};
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &readUpload);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(prepared[i].size()));
        if (curl_easy_perform(c) == CURLE_OK)
            ++sent;
        curl_slist_free_all(rcpt);
    }
    curl_easy_cleanup(c);
    return sent;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    MailSink sink;
    if (!sink.start()) {
        std::fprintf(stderr, "the local SMTP server did not start: %s\n", qPrintable(sink.errors()));
        return 1;
    }
    mail::MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = sink.port();
    settings.security = mail::Security::None;
    settings.senderAddress = QStringLiteral("sales@example.ru");
    const mail::MailMessage templ = mail::MailMessage::fromBytes(mailfixtures::windows1251Template());

    // the prepared bytes of the bare loop: the same messages, made beforehand
    QList<QByteArray> prepared;
    for (int i = 0; i < kMessages; ++i) {
        mail::MailMessage copy = templ.copy();
        copy.setPlainBody(merged(templ.plainBody(), i));
        copy.setHtmlBody(merged(templ.htmlBody(), i));
        copy.setSubject(QStringLiteral("Получатель Номер %1 Выставка").arg(i));
        copy.setTo(recipient(i));
        copy.stamp();
        prepared << copy.bytes();
    }

    // in turns, so that a busy machine slows both alike; the median of three
    QList<double> tMailing, tBare;
    int sentMailing = 0, sentBare = 0;
    for (int turn = 0; turn < 3; ++turn) {
        QElapsedTimer t;
        t.start();
        sentMailing = mailing(settings, templ);
        tMailing << double(t.nsecsElapsed()) / 1e6;
        t.restart();
        sentBare = bareLoop(sink.port(), prepared);
        tBare << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(tMailing.begin(), tMailing.end());
    std::sort(tBare.begin(), tBare.end());
    const double ratio = tMailing[1] / tBare[1];
    std::printf("%d messages of %lld bytes to a local SMTP server, median of 3 runs in turns\n", kMessages,
                qlonglong(prepared.value(0).size()));
    std::printf("  mailing (copy, merge, send):   %8.1f ms, %d sent\n", tMailing[1], sentMailing);
    std::printf("  bare libcurl loop, same bytes: %8.1f ms, %d sent\n", tBare[1], sentBare);
    std::printf("  ratio %.2f (aim: at most 1.5) %s\n", ratio, ratio <= 1.5 ? "ok" : "MISSED");
    return sentMailing == kMessages && sentBare == kMessages ? 0 : 1;
}
