#pragma once
// A fresh database for a test binary, copied from the template that
// scripts/test.sh builds from db/ once per run:
//   CREATE DATABASE <fresh> TEMPLATE <template>
// The server comes from the environment set by scripts/test.sh:
//   TAVRIN_TEST_PGHOST, TAVRIN_TEST_PGPORT, TAVRIN_TEST_PGUSER,
//   TAVRIN_TEST_PGPASSWORD, TAVRIN_TEST_TEMPLATE, TAVRIN_TEST_APPUSER,
//   TAVRIN_TEST_APPPASSWORD
// Without them the test fails with a clear message (never skips silently).
//
// Tests reach the database as the program does, through its restricted login
// (TAVRIN_TEST_APPUSER). The superuser only creates databases; fixtures that make
// tables or write what the program may not run as the owner role of the schema
// (execAsOwner), as tavrindesk-db does.
#include "ado/Connection.h"
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace testdb {

// true when the environment names a test server
bool available();
// settings of the server's superuser, with database = the template's name
ado::ConnectionSettings serverSettings();
// the program's restricted login on the template (user and password of the program)
ado::ConnectionSettings programSettings();
// Creates a fresh copy of the template (named after the test binary and the process,
// plus `suffix` when a test wants several) and returns settings of the program's login
// that reach it. The copy lives until the throwaway server of the test run is removed.
ado::ConnectionSettings freshDatabase(const QString& suffix = QString());
// the owner role of the schema (the role tavrindesk-db applies db/ as)
inline const char* OwnerRole = "tavrindesk_owner";
// Runs SQL on the given database as the owner role of the schema (fixtures: tables of
// a test, rows the program may not write); throws ado::Error.
void execAsOwner(const QString& database, const QString& sql);
// The first column of the first row of a SELECT run as the owner role (to look at
// what the program may not read); an invalid QVariant when there is no row.
QVariant scalarAsOwner(const QString& database, const QString& sql);
// Runs SQL as the superuser itself: only for what concerns whole databases (creating
// and dropping them); throws ado::Error.
void execAsSuperuser(const QString& database, const QString& sql);
// Runs SQL on the database of `database` over a connection of its own (not the data
// layer's); throws ado::Error with the server's text.
void execOn(const ado::ConnectionSettings& database, const QString& sql);
// Runs a statement on an open connection of the data layer; throws ado::Error.
void exec(ado::Connection* connection, const QString& sql);
// The first column of the first row of a SELECT on an open connection.
QVariant scalar(ado::Connection* connection, const QString& sql);
// The same with ":NAME" parameters given in the order they appear; an invalid QVariant
// when there is no row.
QVariant scalar(ado::Connection* connection, const QString& sql, const QVariantList& params);
// A connection of the data layer of its own, open on `database` (as the program has it).
std::unique_ptr<ado::Connection> openConnection(const ado::ConnectionSettings& database);
// Logs the connection in as the fixture user `managerId`, as the program's log-in does
// (CHECK_MANAGER_LOGIN binds the connection to the user): the database then knows whom
// the connection serves. The user is given a login when it has none, a password and
// ENABLED 'True' first, as the owner role.
void logInAs(ado::Connection* connection, int managerId);

// The project's database tool of this build ($TAVRIN_DB_TOOL when set).
QString dbToolPath();
// What a run of the tool printed; exitCode -1 when it crashed or did not finish.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs the tool with `args` in `environment` and waits up to two minutes for it.
ToolRun runDbTool(const QStringList& args,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// Runs any program the same way, waiting up to timeoutMs.
ToolRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                   int timeoutMs);

} // namespace testdb
