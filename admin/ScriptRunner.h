#pragma once
// Running administrators' SQL scripts: splitting a script into batches at its "go"
// lines, reading script files, and the session that runs them.
//
// The session works on a connection of its own, opened with the program's connection
// settings and bound to no user of the program (a function that needs a signed-in user
// refuses there). All scripts of one run share one transaction, each script under a
// savepoint of its own: a failing batch undoes its script and ends the run, and what
// the scripts before it did waits for the administrator's decision (Commit or
// Rollback). The server's idle-in-transaction limit undoes work nobody decides on.
#include "ado/Connection.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace admin {

// The one-line placeholder removed from every batch before it runs.
QString ScriptPlaceholder();

// Whether a line separates batches: lower-cased and stripped of blanks and control
// characters at both ends, it is "go".
bool IsBatchSeparator(const QString& Line);
// The batches of a script given as lines, in order: each the text of its lines, every
// line followed by CR LF; the "go" lines belong to none. The last batch ends with the
// last line and may be empty.
QStringList SplitScriptBatches(const QStringList& Lines);
// What of a batch is sent to the server: "" when the batch holds nothing but blanks and
// control characters (it is skipped), otherwise the batch without the placeholder.
QString BatchToRun(const QString& Batch);

// The text of a script file: the encoding from its byte-order mark (UTF-8, UTF-16,
// UTF-32), else UTF-8 when the bytes are valid UTF-8, else windows-1251. A file that
// holds NUL characters is no text: false, with the reason in Error.
bool DecodeScriptFile(const QByteArray& Bytes, QString& Text, QString& Error);
// A file's lines (split at CR LF, LF or CR); false with the reason when it cannot be
// read or is no text.
bool ReadScriptFile(const QString& Path, QStringList& Lines, QString& Error);

// One session of the runner.
class TScriptSession {
public:
    // The command time-out of one batch, in seconds.
    static constexpr int BatchTimeoutSeconds = 3000;

    explicit TScriptSession(const ado::ConnectionSettings& Settings);
    ~TScriptSession();   // undecided work is rolled back
    TScriptSession(const TScriptSession&) = delete;
    TScriptSession& operator=(const TScriptSession&) = delete;

    // Opens the connection when it is not open (again after the server closed it) and
    // refuses a login that is a superuser or acts as the owner of the schema; throws
    // ado::Error with the reason.
    void Connect();
    // Begins the run's transaction when none is open.
    void Begin();
    // Runs one script (its batches in order) under a savepoint of its own; on a failing
    // batch undoes the script and throws ado::Error with the server's text. A script
    // that ends the run's transaction itself (COMMIT, ROLLBACK) is refused too.
    void RunScript(const QStringList& Batches);
    // Whether work waits for a decision.
    bool Pending() const { return m_pending; }
    // Commits or rolls back the run's transaction. Commit throws ado::Error when the
    // server refused it (the work is then lost: the transaction is gone).
    void Commit();
    void Rollback();
    // The server's idle-in-transaction limit of this connection in seconds (0: none).
    int IdleLimitSeconds();

    ado::Connection& Connection() { return *m_connection; }

private:
    std::unique_ptr<ado::Connection> m_connection;
    bool m_pending = false;
    int m_scripts = 0;
};

} // namespace admin
