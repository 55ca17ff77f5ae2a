#pragma once
// Rows sent to a table by COPY ... FROM STDIN in text form: the quickest way to hand
// many rows to the server. Values are escaped here (a tab, a line break or a backslash
// inside a text stays data); a null is sent as a null.
#include "Connection.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace ado {

class CopyIn {
public:
    // starts COPY table (columns) FROM STDIN; table and columns are quoted as identifiers
    // ("pg_temp.rows" names the schema and the table)
    CopyIn(Connection& connection, const QString& table, const QStringList& columns);
    ~CopyIn();   // a copy not finished is abandoned (the server drops its rows)
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // one row, a value per column; std::nullopt is a null
    void addRow(const QList<std::optional<QString>>& values);
    // sends what is left and ends the copy; throws ado::Error with the server's text
    void finish();

private:
    void flush();
    Connection& m_connection;
    QByteArray m_buffer;
    int m_columns = 0;
    bool m_open = false;
};

} // namespace ado
