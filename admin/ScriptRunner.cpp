/*
 * Turns script files and typed lines into batches and runs them in one PostgreSQL transaction.
 * ReadScriptFile decodes bytes into lines, SplitScriptBatches cuts these at the separators, and
 * TScriptSession sends what BatchToRun leaves of each batch. A session is used in the order
 * Connect, Begin, RunScript for each script, then Commit or Rollback. m_pending tells whether a
 * finished script still waits for that decision.
 */
#include "ScriptRunner.h"
#include "ado/Query.h"
#include <QFile>
#include <QStringDecoder>
#include <array>

namespace admin {

namespace {

// blanks and control characters at both ends go, as the runner strips a line
QString stripped(const QString& text)
{
    // The two ends close in on each other and stop where they meet, so a text of blanks alone
    // gives an empty string. Blanks inside stay: " go " becomes "go", but "g o" is left as it is.
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c.isSpace() || c.unicode() < 0x20 || c.category() == QChar::Other_Control; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// windows-1251, the upper half (0x80..0xFF)
constexpr std::array<char16_t, 128> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431,
    0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F};

// statements that would end or nest the run's transaction behind the administrator's back
const QStringList TransactionWords = {QStringLiteral("BEGIN"),  QStringLiteral("START"),    QStringLiteral("COMMIT"),
                                      QStringLiteral("END"),    QStringLiteral("ROLLBACK"), QStringLiteral("ABORT"),
                                      QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};

QString fromCp1251(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // The byte was made unsigned first, because a signed char above 0x7F would be negative and
        // pass for ASCII. Byte 0xC0 reads entry 0xC0 - 0x80 = 64.
        text += b < 0x80 ? QChar(char16_t(b)) : QChar(Cp1251High[b - 0x80]);
    }
    return text;
}

} // namespace

QString ScriptPlaceholder() { return QStringLiteral("/* Введите SQL-скрипт для выполнения */"); }

bool IsBatchSeparator(const QString& Line) { return stripped(Line).toLower() == QLatin1String("go"); }

// The lines "A", "go", "B" give two batches, "A" and "B", each with its line end. Every separator
// closes a batch, even an empty one, so n separators give n + 1 batches.
QStringList SplitScriptBatches(const QStringList& Lines)
{
    QStringList batches;
    QString current;
    for (const QString& line : Lines) {
        if (IsBatchSeparator(line)) {
            batches << current;
            current.clear();
        } else {
            current += line + QStringLiteral("\r\n");
        }
    }
    batches << current;
    return batches;
}

QString BatchToRun(const QString& Batch)
{
    // The empty result is the sign by which RunScript skips a batch.
    if (stripped(Batch).isEmpty())
        return {};
    QString text = Batch;
    text.remove(ScriptPlaceholder(), Qt::CaseSensitive);
    return text;
}

// Text is written only on success and Error only on failure, so a refused file leaves the caller's
// text as it was.
bool DecodeScriptFile(const QByteArray& Bytes, QString& Text, QString& Error)
{
    QString text;
    if (const auto bom = QStringConverter::encodingForData(Bytes)) {
        QStringDecoder decoder(*bom, QStringConverter::Flag::ConvertInvalidToNull);
        text = decoder(Bytes);
        if (decoder.hasError()) {
            Error = QStringLiteral("файл не является текстом в кодировке, указанной в его начале.");
            return false;
        }
        // A mark left in front would stick to the first line, and stripped does not remove it: a
        // "go" there would not be recognised.
        if (!text.isEmpty() && text.front() == QChar(0xFEFF))
            text.remove(0, 1);
    } else {
        // Stateless makes a sequence cut off at the end of the bytes an error too, instead of
        // being held back for a next call. Such a file then goes to the windows-1251 reading.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(Bytes);
        if (utf8.hasError())
            text = fromCp1251(Bytes);
    }
    // This also catches UTF-16 without a mark: its Latin letters pass as valid UTF-8 with a NUL
    // beside each.
    if (text.contains(QChar(0))) {
        Error = QStringLiteral("файл не является текстовым (содержит двоичные данные).");
        return false;
    }
    Text = text;
    return true;
}

bool ReadScriptFile(const QString& Path, QStringList& Lines, QString& Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("не удалось открыть файл: ") + file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure by its result, so a partly read script is caught here before
    // any of it can run.
    if (file.error() != QFileDevice::NoError) {
        Error = QStringLiteral("не удалось прочитать файл: ") + file.errorString();
        return false;
    }
    QString text;
    if (!DecodeScriptFile(bytes, text, Error))
        return false;
    // The pairs go first; otherwise each CR LF would turn into two breaks and add a blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // "a", break, break splits into "a" and two empty strings; one is dropped below and the real
    // blank line stays. An empty file ends as an empty list.
    Lines = text.split(QLatin1Char('\n'));
    // the line break that ends the last line opens no line of its own
    if (!Lines.isEmpty() && Lines.back().isEmpty())
        Lines.removeLast();
    return true;
}

// ---------------------------------------------------------------- the session

TScriptSession::TScriptSession(const ado::ConnectionSettings& Settings)
    : m_connection(std::make_unique<ado::Connection>())
{
    ado::ConnectionSettings settings = Settings;
    // Only the session's copy gets the long time-out; the caller's settings stay as they are.
    settings.commandTimeoutSec = BatchTimeoutSeconds;
    m_connection->setSettings(settings);
}

TScriptSession::~TScriptSession()
{
    // An exception leaving a destructor would end the program, so whatever fails here is
    // swallowed.
    try {
        Rollback();
        m_connection->close();
    } catch (...) {
    }
}

void TScriptSession::Connect()
{
    // A living connection is kept, together with any transaction open on it.
    if (m_connection->connected() && !m_connection->isConnectionLost())
        return;
    m_connection->close();
    // Work that waited on the old connection went with it, so no decision is left to take.
    m_pending = false;
    m_connection->open();
    bool refused = false;
    try {
        ado::Query who(m_connection.get());
        who.setSql(QStringLiteral(
            "SELECT r.rolsuper OR pg_has_role(session_user, 'tavrindesk_owner', 'MEMBER') AS REFUSED "
            "FROM pg_roles r WHERE r.rolname = session_user"));
        who.open();
        // The login passes only on a clear answer: a missing row and a failed query both refuse
        // it. session_user is the login itself, which SET ROLE does not change.
        refused = who.isEmpty() || who.fieldByName(QStringLiteral("REFUSED")).asBoolean();
    } catch (const ado::Error&) {
        refused = true;
    }
    if (refused) {
        // Closed before the throw, so that the next Connect checks again instead of returning
        // early on an open connection.
        m_connection->close();
        throw ado::Error(QStringLiteral(
            "Скрипты не выполняются под учетной записью суперпользователя или владельца базы данных: "
            "программа должна подключаться к серверу под своей собственной учетной записью."));
    }
}

void TScriptSession::Begin()
{
    // Scripts run later join the open transaction, and the savepoint counter goes on.
    if (m_connection->inTransaction())
        return;
    m_connection->executeScript(QStringLiteral("BEGIN"));
    m_pending = false;
    m_scripts = 0;
}

void TScriptSession::RunScript(const QStringList& Batches)
{
    // The counter restarts only with a new transaction, so each script in it has its own name:
    // tavrin_script_1, tavrin_script_2 and so on.
    const QString savepoint = QStringLiteral("tavrin_script_%1").arg(++m_scripts);
    // PostgreSQL accepts a savepoint only inside a transaction, so Begin has to come first.
    m_connection->executeScript(QStringLiteral("SAVEPOINT ") + savepoint);
    try {
        for (const QString& batch : Batches) {
            const QString text = BatchToRun(batch);
            if (text.isEmpty())
                continue;
            // The words are checked before the batch is sent, so a refused batch has done nothing;
            // the batches before it are undone by the handler below.
            for (const QString& word : ado::statementKeywords(text))
                if (TransactionWords.contains(word))
                    throw ado::Error(QStringLiteral(
                        "скрипт не может сам управлять транзакцией (%1): все скрипты выполнения идут в одной "
                        "транзакции, которую администратор фиксирует или откатывает кнопками «Зафиксировать» и "
                        "«Откатить».").arg(word));
            m_connection->executeScript(text);
            // Asked after every batch, because without the transaction the next batches would no
            // longer be under the administrator's decision.
            if (!m_connection->inTransaction())
                throw ado::Error(QStringLiteral(
                    "скрипт сам завершил транзакцию (COMMIT или ROLLBACK); скрипты выполняются в одной транзакции, "
                    "которую фиксирует или откатывает администратор."));
        }
    } catch (const ado::Error& e) {
        // After a failed statement PostgreSQL refuses further work until a rollback, and going
        // back to the savepoint makes the transaction usable again. If scripts 1 and 2 passed and
        // 3 fails, only 3 is undone and m_pending stays true for the other two.
        if (m_connection->inTransaction() && !e.connectionLost()) {
            try {
                m_connection->executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
            } catch (const ado::Error&) {
                // the transaction cannot go on: everything is undone
                Rollback();
            }
        } else {
            // With the transaction or the connection gone, the earlier scripts' work no longer
            // waits either.
            m_pending = false;
        }
        throw;
    }
    // Releasing drops the savepoint but keeps its changes in the transaction, where Rollback can
    // still undo them.
    m_connection->executeScript(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    m_pending = true;
}

void TScriptSession::Commit()
{
    // Cleared before anything can throw, so a failed commit does not leave work shown as waiting.
    m_pending = false;
    if (!m_connection->inTransaction())
        throw ado::Error(QStringLiteral("нет открытой транзакции: сервер уже отменил изменения."));
    m_connection->executeScript(QStringLiteral("COMMIT"));
}

void TScriptSession::Rollback()
{
    // Rollback may be called at any time: without a connection or a transaction it only clears the
    // flag.
    m_pending = false;
    if (!m_connection->connected() || !m_connection->inTransaction())
        return;
    try {
        m_connection->executeScript(QStringLiteral("ROLLBACK"));
    } catch (const ado::Error&) {
        // a connection the server closed holds nothing any more
    }
}

int TScriptSession::IdleLimitSeconds()
{
    try {
        ado::Query limit(m_connection.get());
        // The setting is in milliseconds and the division drops the rest: 600000 gives 600, 90500
        // gives 90. A failed query gives 0, the same as no limit.
        limit.setSql(QStringLiteral("SELECT setting::bigint / 1000 AS LIMIT_SECONDS FROM pg_settings "
                                    "WHERE name = 'idle_in_transaction_session_timeout'"));
        limit.open();
        return limit.isEmpty() ? 0 : limit.fieldByName(QStringLiteral("LIMIT_SECONDS")).asInteger();
    } catch (const ado::Error&) {
        return 0;
    }
}

} // namespace admin
