/*
 * Delivers messages over SMTP from a worker thread, so the caller is not blocked while libcurl
 * runs. SmtpSender numbers each message and posts it to the worker's event loop, which runs the
 * transfers one at a time on one reused curl handle. Each transfer ends in one report, which
 * returns by a queued signal to the sender's thread, is stored there and is passed on. A failure
 * that is not a refusal of the single message sets a stop text, and later messages are then
 * reported unsent without touching the network.
 */
#include "SmtpSender.h"
#include <QEventLoop>
#include <QThread>
#include <QUrl>
#include <curl/curl.h>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace mail {

// Lives on the sender's thread; holds the one libcurl handle of the run.
class SmtpWorker : public QObject {
    Q_OBJECT
public:
    SmtpWorker(const MailSettings& settings, const QString& password)
        : m_settings(settings), m_password(password.toUtf8())
    {
    }
    ~SmtpWorker() override { close(); }

    // Called both when a failure ends the run and by the destructor, so it has to bear a second
    // call; nulling the handle prevents a double cleanup. The password bytes are overwritten here,
    // so no login is possible afterwards.
    void close()
    {
        if (m_curl)
            curl_easy_cleanup(m_curl);
        m_curl = nullptr;
        m_password.fill('\0');
    }

    void transfer(int index, const QByteArray& bytes, const QString& from, const QStringList& recipients);

Q_SIGNALS:
    void done(const mail::SendReport& report);

private:
    // Borrows the message bytes and counts how many libcurl has taken; the bytes must outlive
    // curl_easy_perform.
    struct Upload {
        const QByteArray* bytes;
        qsizetype offset = 0;
    };
    // libcurl's read callback. With 100000 bytes and a buffer of 65536 it hands over 65536, then
    // 34464; a further call returns 0, which means the end of the data.
    static size_t read(char* buffer, size_t size, size_t count, void* data)
    {
        auto* upload = static_cast<Upload*>(data);
        const qsizetype n = std::min<qsizetype>(qsizetype(size * count), upload->bytes->size() - upload->offset);
        std::memcpy(buffer, upload->bytes->constData() + upload->offset, size_t(n));
        upload->offset += n;
        return size_t(n);
    }
    // keeps only what the server says; what the client sends (the login included) is never seen
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
    {
        // The text from libcurl is not zero-terminated, so its size has to be passed along.
        if (type == CURLINFO_HEADER_IN) {
            const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
            // the last refusal (4xx/5xx) wins over the farewell that follows it
            auto* replies = static_cast<QStringList*>(user);
            if (!line.isEmpty())
                (*replies)[0] = line;
            if (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5')))
                (*replies)[1] = line;
        }
        return 0;
    }
    // Tls encrypts from the first byte (smtps); the other modes start as plain smtp, and
    // transfer() decides through CURLOPT_USE_SSL whether an upgrade is demanded.
    QString url() const
    {
        QUrl u;
        u.setScheme(m_settings.security == Security::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
        u.setHost(m_settings.host);
        u.setPort(m_settings.port);
        return u.toString(QUrl::FullyEncoded);
    }

    MailSettings m_settings;
    QByteArray m_password;
    CURL* m_curl = nullptr;
    QString m_stopped;   // why every later message goes unsent (empty: the run goes on)
};

// Blocks the worker thread until the message is settled. Every path emits done() exactly once,
// which waitForAll() relies on when it counts reports. Bad settings or addresses fail this message
// alone and leave m_stopped as it was.
void SmtpWorker::transfer(int index, const QByteArray& bytes, const QString& from, const QStringList& recipients)
{
    SendReport report;
    report.index = index;
    const QString problem = m_settings.sendingProblem();
    if (!problem.isEmpty()) {
        report.reply = problem;
        Q_EMIT done(report);
        return;
    }
    // Each address goes between angle brackets in an SMTP command, where a line break or another
    // bracket would change the command itself.
    const auto badAddress = [](const QString& a) {
        return a.isEmpty() || a.contains(QLatin1Char('\r')) || a.contains(QLatin1Char('\n'))
               || a.contains(QLatin1Char('<')) || a.contains(QLatin1Char('>'));
    };
    if (recipients.isEmpty() || std::any_of(recipients.begin(), recipients.end(), badAddress) || badAddress(from)) {
        report.reply = recipients.isEmpty() ? QStringLiteral("У письма нет получателя.")
                                            : QStringLiteral("Неверный адрес отправителя или получателя.");
        Q_EMIT done(report);
        return;
    }
    // Has to come before the handle is created: close() has wiped the password, and a new handle
    // would open another connection.
    if (!m_stopped.isEmpty()) {
        report.reply = m_stopped;
        Q_EMIT done(report);
        return;
    }
    if (!m_curl) {
        // curl_global_init is needed once per process, however many senders exist.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_curl = curl_easy_init();
    }
    CURL* c = m_curl;
    // Clears the options of the previous message but keeps the live connection, so the next
    // message can reuse it.
    curl_easy_reset(c);
    const QByteArray address = url().toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going
    // on unencrypted.
    curl_easy_setopt(c, CURLOPT_USE_SSL, m_settings.security == Security::None ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = m_settings.caFile.toLocal8Bit();
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    const QByteArray login = m_settings.login.toUtf8();
    if (!login.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.constData());
    }
    // At least one second, because libcurl reads zero as its own default or as no limit.
    const long timeout = std::max(1, m_settings.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout);
    const QByteArray mailFrom = '<' + from.toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_slist* rcpt = nullptr;
    // libcurl does not copy this list, so it is freed only after the transfer.
    for (const QString& r : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + r.toUtf8() + '>').constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    Upload upload{&bytes};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &SmtpWorker::read);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));
    // the server's replies through the debug callback only; nothing is printed
    QStringList replies{QString(), QString()};   // the last reply, the last refusal
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &SmtpWorker::debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
    // Without the verbose option libcurl never calls the debug function.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode result = curl_easy_perform(c);
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    curl_slist_free_all(rcpt);
    // The handle outlives this call but the error array does not, so the pointer is withdrawn.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, nullptr);
    report.code = int(code);
    const QString lastReply = replies[0];
    const QString refusal = replies[1].isEmpty() ? replies[0] : replies[1];
    if (result == CURLE_OK && code >= 200 && code < 300) {
        report.sent = true;
        report.reply = lastReply;
        Q_EMIT done(report);
        return;
    }
    const QString why = QString::fromUtf8(*error ? error : curl_easy_strerror(result));
    // True when the server turned down this message only. A 550 lets the run go on; a 421 (the
    // server is closing the channel), a time-out or a denied login ends it, and so does a transfer
    // libcurl calls successful without a 2xx code.
    const bool refused = code >= 400 && code != 421 && result != CURLE_OPERATION_TIMEDOUT
                         && result != CURLE_LOGIN_DENIED && result != CURLE_OK;
    if (result == CURLE_OK)
        report.reply = QStringLiteral("Сервер не подтвердил прием письма: %1").arg(lastReply);
    else if (refused && !refusal.isEmpty())
        report.reply = refusal;
    else if (result == CURLE_OPERATION_TIMEDOUT)
        report.reply = QStringLiteral("Сервер не ответил за %1 с.").arg(timeout);
    else if (result == CURLE_LOGIN_DENIED)
        report.reply = QStringLiteral("Сервер отклонил имя или пароль: %1").arg(refusal.isEmpty() ? why : refusal);
    else if (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST)
        report.reply = QStringLiteral("Не удалось подключиться к серверу %1:%2: %3").arg(m_settings.host).arg(m_settings.port).arg(why);
    else if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE)
        report.reply = QStringLiteral("Сертификат сервера не прошел проверку: %1").arg(why);
    else if (result == CURLE_USE_SSL_FAILED)
        report.reply = QStringLiteral("Сервер не поддерживает шифрование (STARTTLS): %1").arg(why);
    else
        report.reply = QStringLiteral("Соединение с сервером прервано: %1").arg(why);
    // This message's own report keeps the bare reason; later ones get it with the prefix.
    if (!refused) {
        m_stopped = QStringLiteral("Не отправлено: ") + report.reply;
        close();
    }
    Q_EMIT done(report);
}

SmtpSender::SmtpSender(const MailSettings& settings, const QString& password, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    // Queued signals can carry only registered types.
    qRegisterMetaType<mail::SendReport>();
    m_thread = new QThread;
    // Created without a parent, since moveToThread() refuses an object that has one.
    m_worker = new SmtpWorker(settings, password);
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &SmtpWorker::done, this, &SmtpSender::receive, Qt::QueuedConnection);
    m_thread->start();
}

SmtpSender::~SmtpSender()
{
    // quit() does not interrupt a running transfer, so wait() may block until that returns. The
    // thread object can be deleted only after it has stopped.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

int SmtpSender::send(const MailMessage& message)
{
    const QString from = m_settings.senderAddress.isEmpty() ? message.fromAddress() : m_settings.senderAddress;
    return sendBytes(message.wireBytes(), from, message.recipients());
}

int SmtpSender::sendBytes(const QByteArray& bytes, const QString& from, const QStringList& recipients)
{
    // The counter has no lock, so calls belong on the sender's own thread. The lambda holds its
    // own copies, and the caller's arguments may be gone when it runs.
    const int index = m_queued++;
    auto* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, index, bytes, from, recipients] {
        worker->transfer(index, bytes, from, recipients);
    }, Qt::QueuedConnection);
    return index;
}

void SmtpSender::receive(const SendReport& report)
{
    // Stored before the signal, so that the check in waitForAll() already counts this report.
    m_reports << report;
    Q_EMIT reported(report);
}

QList<SendReport> SmtpSender::waitForAll()
{
    // Tested first because no further signal would end the loop if all reports were in. The count
    // is read anew at each report, so messages queued by a handler meanwhile are awaited too.
    if (m_reports.size() < m_queued) {
        QEventLoop loop;
        connect(this, &SmtpSender::reported, &loop, [&] {
            if (m_reports.size() >= m_queued)
                loop.quit();
        });
        loop.exec();
    }
    return m_reports;
}

} // namespace mail

#include "SmtpSender.moc"
