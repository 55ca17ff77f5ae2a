#pragma once
// Query (a dataset over an SQL text with ":NAME" parameters), Command (a statement
// that returns no rows) and StoredProc (a PostgreSQL function called by name, its
// scalar result in the parameter "@RETURN_VALUE").
#include "DataSet.h"

namespace ado {

class Connection;

// SQL text held as lines, as the windows build it.
class SqlText {
public:
    void clear() { m_lines.clear(); }
    void add(const QString& line) { m_lines << line; }
    SqlText& operator<<(const QString& line) { add(line); return *this; }
    void setText(const QString& text) { m_lines = QStringList{text}; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    const QStringList& lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
private:
    QStringList m_lines;
};

// One column of an order given by its field name.
struct ServerSortTerm {
    QString field;
    bool descending = false;
    bool operator==(const ServerSortTerm&) const = default;
};

class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(Connection* connection = nullptr, QObject* parent = nullptr);
    SqlText& SQL() { m_paramsParsed = false; return m_sql; }
    const SqlText& SQL() const { return m_sql; }
    void setSql(const QString& text) { m_sql.setText(text); m_paramsParsed = false; }
    // parameters of the current SQL text (parsed on first use after the text changed)
    Parameters& parameters();
    Parameter& paramByName(const QString& name) { return parameters().paramByName(name); }
    // runs a statement that returns no rows; returns the number of rows affected
    int execSql();
    // the field list of the query without fetching its rows
    std::vector<FieldDef> describeFields();
    // fetch on demand: rows are read in pages, each page a statement of its own on a
    // connection of their own (no transaction stays open between pages). Opening reads
    // the first page only; recordCount() is exact, counted the first time it is asked
    // (or known once the pages read reach the end) and kept. The text must be a single
    // statement.
    void setFetchOnDemand(bool on) { m_onDemand = on; }
    bool fetchOnDemand() const { return m_onDemand; }
    // A query fetched on demand and open: orders its rows on the server by these
    // fields (each the name of one column of the result) in place of the text's own
    // ORDER BY, and shows the first page of that order. An empty list brings the text's
    // own order back. False, and nothing changes, when the rows cannot be ordered so (not
    // open, not on demand, a name that is not exactly one column). The order is kept
    // when the query is opened again while its result has those columns.
    bool setServerOrder(const QList<ServerSortTerm>& terms);
    const QList<ServerSortTerm>& serverOrder() const { return m_serverOrder; }
    // A text kept in the database (a setting), named by `origin` for messages: it must be
    // a single statement and runs in a read-only transaction, so a second statement or
    // a statement that writes fails with a message naming the setting, and changes
    // nothing. An empty origin: an ordinary query.
    void setReadOnlyText(const QString& origin) { m_readOnlyOrigin = origin; }
    QString readOnlyText() const { return m_readOnlyOrigin; }
protected:
    void doOpen() override;
    Parameters* detailParameters() override { return &parameters(); }
private:
    SqlText m_sql;
    Parameters m_params;
    bool m_paramsParsed = false;
    bool m_onDemand = false;
    QList<ServerSortTerm> m_serverOrder;
    QString m_readOnlyOrigin;
};

class Command {
public:
    explicit Command(Connection* connection = nullptr) : m_connection(connection) {}
    void setConnection(Connection* c) { m_connection = c; }
    SqlText& CommandText() { m_paramsParsed = false; return m_sql; }
    void setCommandText(const QString& text) { m_sql.setText(text); m_paramsParsed = false; }
    Parameters& parameters();
    Parameter& paramByName(const QString& name) { return parameters().paramByName(name); }
    int execute();  // rows affected; throws ado::Error
private:
    Connection* m_connection;
    SqlText m_sql;
    Parameters m_params;
    bool m_paramsParsed = false;
};

class StoredProc : public DataSet {
    Q_OBJECT
public:
    explicit StoredProc(Connection* connection = nullptr, QObject* parent = nullptr);
    void setProcedureName(const QString& name);     // "NAME", "dbo.NAME", "NAME;1"
    QString procedureName() const { return m_name; }
    // Reads the function's arguments from the server. Parameter names are the
    // argument names with a leading '@' (so "@ID_MANAGER" and "ID_MANAGER" both find
    // it), plus "@RETURN_VALUE". Done automatically on first use.
    Parameters& parameters();
    Parameter& paramByName(const QString& name);
    void execProc();   // calls the function; its scalar result goes to @RETURN_VALUE
protected:
    void doOpen() override; // set-returning functions: the rows become the dataset
    Parameters* detailParameters() override { return &parameters(); }
private:
    void refreshParameters();
    QString callText(QList<QByteArray>& values, QList<bool>& nulls);
    struct Arg {
        QString name;       // as the server keeps it (may be empty)
        QString type;       // format_type() text, used as a cast
        bool in = true;
        bool out = false;
        bool hasDefault = false;
    };
    QString m_name;
    QString m_function;     // quoted schema.name of the function found
    Parameters m_params;
    std::vector<Arg> m_args;
    bool m_refreshed = false;
};

} // namespace ado
