#pragma once
// What the benchmarks share: times in milliseconds, medians, the printed verdict of a
// ratio against its limit, and psql run as a process of its own against a database.
#include "ado/Connection.h"
#include "ado/Query.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <libpq-fe.h>
#include <cstdio>
#include <vector>

namespace bench {

inline double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// prints "<what>: ratio r (limit l): PASS|FAIL"; true when within the limit
inline bool verdict(const char* what, double ratio, double limit)
{
    const bool ok = ratio <= limit;
    std::printf("%s: ratio %.2f (limit %.2f): %s\n", what, ratio, limit, ok ? "PASS" : "FAIL");
    return ok;
}

// a libpq session of its own on the database (search path as the program's), for
// baselines measured in an open session
inline PGconn* libpqConnect(const ado::ConnectionSettings& s)
{
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), db = s.database.toUtf8(),
                     user = s.user.toUtf8(), password = s.password.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.constData(), user.constData(),
                            password.constData(), nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK)
        qFatal("libpq: %s", PQerrorMessage(c));
    PQclear(PQexec(c, "SET search_path TO dbo, public"));
    return c;
}

// the statement through libpq, every cell looked at; returns the number of rows
inline int readLibpq(PGconn* c, const QByteArray& sql)
{
    PGresult* r = PQexec(c, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        qFatal("libpq: %s", PQresultErrorMessage(r));
    long long sum = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            sum += PQgetisnull(r, i, j) ? 0 : PQgetvalue(r, i, j)[0];
    PQclear(r);
    return sum == -1 ? -1 : rows;   // the sum keeps the reads from being optimized away
}

struct PsqlRun {
    double ms = 0;        // from the start of the process to its end
    QByteArray output;
};

// psql running each of `commands` (-c) in order; a failure ends the benchmark
inline PsqlRun runPsql(const ado::ConnectionSettings& db, const QStringList& commands)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (exe.isEmpty())
        qFatal("psql not found");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), db.password);
    p.setProcessEnvironment(env);
    QStringList args = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), db.host,
                        QStringLiteral("-p"), QString::number(db.port), QStringLiteral("-U"), db.user,
                        QStringLiteral("-d"), db.database, QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
    for (const QString& c : commands)
        args << QStringLiteral("-c") << c;
    QElapsedTimer t;
    t.start();
    p.start(exe, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("psql failed: %s", p.readAllStandardError().constData());
    PsqlRun run;
    run.ms = ms(t);
    run.output = p.readAllStandardOutput();
    return run;
}

// Runs this program again as a memory child ("--rss <database> <rows>") and returns
// the numbers of the last line it printed; a failure ends the benchmark.
inline std::vector<double> runMemoryChild(const QString& database, int limitRows)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rss"), database, QString::number(limitRows)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("memory child failed: %s", p.readAllStandardError().constData());
    std::vector<double> out;
    for (const QByteArray& f : p.readAllStandardOutput().trimmed().split('\n').last().split(' '))
        out.push_back(f.toDouble());
    return out;
}

// a query's text with its parameters written as literals, as libpq is given it
inline QByteArray literalText(ado::Query& q)
{
    QString text = q.SQL().text();
    for (int i = 0; i < q.parameters().count(); ++i) {
        const ado::Parameter& p = q.parameters().at(i);
        const QString literal = p.value().isNull()
            ? QStringLiteral("NULL")
            : QStringLiteral("'%1'").arg(p.value().toString().replace(QLatin1Char('\''), QStringLiteral("''")));
        text.replace(QRegularExpression(QLatin1Char(':') + p.name() + QStringLiteral("\\b"),
                                        QRegularExpression::CaseInsensitiveOption),
                     literal);
    }
    return text.toUtf8();
}

} // namespace bench
