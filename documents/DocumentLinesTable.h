#pragma once
// The goods lines of one open document card: a temporary table of the connection that
// the card names and owns (each card its own, so a card opened inside another one, or
// the types list's hidden card, never touches the first card's lines), with the fixed
// columns and the custom columns of the goods lines of documents. The card loads the
// stored lines or a project's goods into it, its lines dataset edits it, the save
// copies it into LIST_TOVAR_DOC in one statement, and the table is dropped when the
// card goes.
#include <QList>
#include <QString>
#include <QStringList>

namespace ado { class Connection; }

namespace documents {

// A custom column of the lines: a real ADD_ column of LIST_TOVAR_DOC registered for the
// goods lines of documents and enabled; its name in lower case, its type as the
// database's catalogue gives it.
struct TLinesCustomColumn {
    QString Name;
    QString Type;
};

class TDocumentLinesTable {
public:
    explicit TDocumentLinesTable(ado::Connection* Connection);
    ~TDocumentLinesTable();   // the table dropped (errors ignored)
    TDocumentLinesTable(const TDocumentLinesTable&) = delete;
    TDocumentLinesTable& operator=(const TDocumentLinesTable&) = delete;

    // the table's qualified name, for the statements of other windows that write lines
    QString Name() const { return QStringLiteral("pg_temp.") + m_name; }
    bool Exists() const { return m_created; }
    // the custom columns the table was created with, in registration order
    const QList<TLinesCustomColumn>& CustomColumns() const { return m_custom; }

    // the enabled custom fields of the goods lines that are real columns of LIST_TOVAR_DOC
    static QList<TLinesCustomColumn> ReadCustomColumns(ado::Connection* Connection);

    // Empties the table when it exists (errors ignored), then drops and creates it with
    // the custom columns registered now. Throws ado::Error.
    void Create();
    void Clear();
    // the stored lines of a document appended; the number of lines
    int LoadStoredLines(int DocumentId);
    // the goods lines of a project appended (custom columns are not copied)
    int CopyProjectGoods(int ProjectId);
    // Every line into LIST_TOVAR_DOC for the document, PRICE and SUMMA as the grid
    // computes them (the type's rounding flag, the document's VAT direction); the custom
    // columns registered now that the table has. One statement: inside the caller's
    // transaction when one is open. Returns the lines stored.
    int StoreLines(int DocumentId, bool NdsDirection, bool IsRound4);
    // the goods of one line replaced (the catalogue's replace command)
    void UpdateGoods(int LineId, const QString& TovarDoc, const QVariant& TovarId, const QVariant& Price,
                     const QString& Unit, const QVariant& UnitId, const QVariant& Nds);
    void Drop();

    // the lines dataset's text: every column of the table and the money, stock, minimum,
    // mark and unit code worked out on the server; parameters :IsRound4, :NDS_DIRECTION
    // and :DATE_DOC
    QString SelectSql() const;

private:
    QString ColumnList(const QList<TLinesCustomColumn>& Custom) const;
    int Exec(const QString& Sql, const QList<QPair<QString, QVariant>>& Params);
    ado::Connection* m_connection;
    QString m_name;
    bool m_created = false;
    QList<TLinesCustomColumn> m_custom;
};

// the identifier quoted for SQL ("" doubled inside)
QString QuotedIdentifier(const QString& Name);

} // namespace documents
