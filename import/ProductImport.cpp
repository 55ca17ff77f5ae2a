/*
 * Turns sheet rows into staged rows and has the server import them. RunProductImport opens a
 * connection and takes over the session, then within one transaction creates a temporary table,
 * passes the sheet rows through PrepareProductRow into it and applies it in ranges of sheet rows.
 * The field table fixes the order of values that preparing and staging share. A refused row,
 * whether its cell or the server caused it, becomes a message and the run goes on; a cancel or an
 * exception ends the run before the commit.
 */
#include "ProductImport.h"
#include "ado/CopyIn.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QAtomicInt>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace imports {

namespace {

// Entry i fills staged values i * 2 (the value) and i * 2 + 1 (its flag), so a change of order
// here moves the staging columns too. The name must stay first, since PrepareProductRow feeds
// entry 0 from NameColumn and the others from Columns.
const std::vector<TProductField> g_fields{
    {"DISCRIPTION_TOVAT", TProductField::Text, 400},
    {"CODE", TProductField::Text, 100},
    {"EXT_CODE", TProductField::Text, 100},
    {"GROUP_NAME", TProductField::Text, 400},
    {"PRICE_TOVAR", TProductField::Number, 0},
    {"SS_PRICE_TOVAR", TProductField::Number, 0},
    {"ED_IZM_TOVAR", TProductField::Text, 100},
    {"PRIM_TOVAR", TProductField::Text, 1000},
    {"DATE_ACTUAL", TProductField::Date, 0},
    {"PART_NUMBER", TProductField::Text, 50},
    {"NDS", TProductField::Number, 0},
    {"MIN_PRICE", TProductField::Number, 0},
    {"OST_TOVAR", TProductField::Number, 0},
    {"BARCODE_TYPE", TProductField::Text, 100},
    {"BARCODE", TProductField::Text, 100},
    {"WEIGHT", TProductField::Number, 0},
    {"MEASURE_WEIGHT", TProductField::Text, 100},
    {"VOLUME", TProductField::Number, 0},
    {"MEASURE_VOLUME", TProductField::Text, 100},
    {"SALE_EMBARGO", TProductField::Text, 10},
    {"MIN_QNT", TProductField::Number, 0},
    {"GOOD_TYPE", TProductField::Text, 100},
};

constexpr int CustomWidth = 255;
// With 22 fields this is 44. The pair of custom slot n, counted from 0, follows at 45 + 2n and 46
// + 2n, which makes 65 values in all. It is computed from g_fields at start-up, so it has to stand
// below it.
const int FoundByColumn = int(g_fields.size()) * 2;   // index of FOUND_BY among the staged columns

QString cellAddress(int row, int column)
{
    return xlsx::columnLetters(column) + QString::number(row);
}

// the text of a cell by the workbook's rule; an error value throws
QString textAt(const QList<xlsx::Cell>& cells, int column)
{
    // Both 0 (no column chosen) and a column past the end of a short row read as an empty text.
    if (column < 1 || column > cells.size())
        return QString();
    return xlsx::Workbook::textOf(cells.at(column - 1));
}

// a refusal of one cell
struct CellRefusal {
    // 1-based, as cellAddress needs it. The type does not derive from std::exception, so
    // PrepareProductRow has to catch it itself; the handler in RunProductImport would not.
    int column;
    QString reason;
};

// A number field: a number cell gives its exact value; a text is read as a number
// written with a point or a comma and blanks between the digit groups; an empty cell
// is no value. Anything else is refused.
std::optional<QString> numberAt(const QList<xlsx::Cell>& cells, int column, const char* field)
{
    // Lets "12.", ".5" and "1e-3" through, but not "1.2.3" or a lone point.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d{1,4})?$"));
    if (column < 1 || column > cells.size())
        return std::nullopt;
    const xlsx::Cell& cell = cells.at(column - 1);
    switch (cell.type) {
    case xlsx::Cell::Type::Empty:
        return std::nullopt;
    case xlsx::Cell::Type::Number: {
        // When the cell yields no decimal, its raw text is used instead, provided it passes the
        // pattern; otherwise the row is refused.
        if (const auto d = cell.decimal())
            return d->toString();
        const QString digits = cell.text.trimmed();
        if (plain.match(digits).hasMatch())
            return digits;
        break;
    }
    case xlsx::Cell::Type::Text: {
        QString text = cell.text.trimmed();
        if (text.isEmpty())
            return std::nullopt;
        // Plain, no-break and narrow no-break spaces go first, then commas become points: "1
        // 234,50" gives "1234.50". A comma is never a group separator here, so "1,234" gives
        // "1.234", and "1,234.50" ends up with two points and is refused.
        text.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
        text.replace(u',', u'.');
        if (plain.match(text).hasMatch())
            return text;
        break;
    }
    default:
        break;
    }
    throw CellRefusal{column, QStringLiteral("«%1» не число (поле %2)")
                                  .arg(xlsx::Workbook::textOf(cell), QString::fromLatin1(field))};
}

} // namespace

const std::vector<TProductField>& ProductFields()
{
    return g_fields;
}

int ProductFieldIndex(const QString& Name)
{
    // Built once, on the first call. The lookup is case-sensitive.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        for (size_t i = 0; i < g_fields.size(); ++i)
            h.insert(QString::fromLatin1(g_fields[i].Name), int(i));
        return h;
    }();
    return byName.value(Name, -1);
}

const QStringList& ProductStagingColumns()
{
    // The order has to agree with the indexes PrepareProductRow writes to, because names and
    // values are matched by position when a row is copied.
    static const QStringList columns = [] {
        QStringList l;
        for (const TProductField& f : g_fields)
            l << QString::fromLatin1(f.Name) << QStringLiteral("IS_") + QString::fromLatin1(f.Name);
        l << QStringLiteral("FOUND_BY");
        for (int n = 1; n <= 10; ++n)
            l << QStringLiteral("ADD_FIELD%1_NAME").arg(n) << QStringLiteral("ADD_FIELD%1_VALUE").arg(n);
        return l;
    }();
    return columns;
}

QString FailedProductText(int Ordinal, const QString& Reason)
{
    return QStringLiteral("Не удалось добавить или обновить запись ") + QString::number(Ordinal)
        + QStringLiteral("\n Описание ошибки: ") + Reason;
}

// Decides on skipping before it checks the fields, so a row without its key is not refused for a
// bad price. A refusal stops at the first bad cell and may leave Values half filled, so a caller
// has to look at Skipped and Error before using them.
TPreparedProduct PrepareProductRow(const TProductImportSettings& s, int Row, const QList<xlsx::Cell>& Cells)
{
    TPreparedProduct row;
    row.Row = Row;
    // Every value starts as nullopt, so whatever is not set below is sent as a null.
    row.Values.resize(ProductStagingColumns().size());

    // Set ahead of the reads, so that the handler of xlsx::Error can name the cell that was being
    // read.
    int column = 0;
    try {
        // the name and the keys: a row without them is skipped
        column = s.NameColumn;
        const QString name = textAt(Cells, s.NameColumn);
        QString code;
        QString extCode;
        // The article is read here only when it decides about the row, so an error value in its
        // cell cannot refuse the row at this point without need.
        if (s.FoundBy == 2 || s.SkipEmptySku) {
            column = s.CodeColumn;
            code = textAt(Cells, s.CodeColumn);
        }
        if (s.FoundBy == 3) {
            column = s.ExtCodeColumn;
            extCode = textAt(Cells, s.ExtCodeColumn);
        }
        // Trimming serves the test only; the staged texts keep their outer blanks.
        if (name.trimmed().isEmpty() || (s.FoundBy == 2 && code.trimmed().isEmpty())
            || (s.FoundBy == 3 && extCode.trimmed().isEmpty()) || (s.SkipEmptySku && code.trimmed().isEmpty())) {
            row.Skipped = true;
            return row;
        }

        // every field: its value, and its flag (true where a column feeds it)
        for (size_t i = 0; i < g_fields.size(); ++i) {
            const TProductField& f = g_fields[i];
            const QString fieldName = QString::fromLatin1(f.Name);
            column = i == 0 ? s.NameColumn : s.Columns.value(fieldName);
            // A date field counts as unmapped even when a column is chosen for it: its value stays
            // null and its flag is false.
            const bool mapped = column > 0 && f.Kind != TProductField::Date;
            // The flag tells two nulls apart: an empty cell in a mapped column sends a null with
            // "true", a field without a column a null with "false".
            row.Values[qsizetype(i * 2 + 1)] = mapped ? QStringLiteral("true") : QStringLiteral("false");
            if (!mapped)
                continue;
            if (f.Kind == TProductField::Number) {
                row.Values[qsizetype(i * 2)] = numberAt(Cells, column, f.Name);
                continue;
            }
            const QString value = textAt(Cells, column);
            // A text that is too long refuses the whole row instead of being cut. The size counts
            // UTF-16 units, so a character outside the basic plane counts as two.
            if (value.size() > f.Width)
                throw CellRefusal{column, QStringLiteral("значение поля %1 длиннее %2 знаков (%3)")
                                              .arg(fieldName).arg(f.Width).arg(value.size())};
            if (!value.isEmpty())
                row.Values[qsizetype(i * 2)] = value;
        }
        row.Values[FoundByColumn] = QString::number(s.FoundBy);

        // custom fields: both of a slot or neither; a "float" field takes a comma as
        // its decimal point
        for (int n = 0; n < 10; ++n) {
            if (s.FieldNames[size_t(n)].isEmpty() || s.FieldColumns[size_t(n)] <= 0)
                continue;
            column = s.FieldColumns[size_t(n)];
            QString value = textAt(Cells, column);
            // Only the comma is changed, "2,5" to "2.5"; whether the result is a number is not
            // checked here.
            if (s.FieldTypes[size_t(n)] == QLatin1StringView("float"))
                value.replace(u',', u'.');
            if (value.size() > CustomWidth)
                throw CellRefusal{column, QStringLiteral("значение дополнительного поля %1 длиннее %2 знаков (%3)")
                                              .arg(s.FieldNames[size_t(n)]).arg(CustomWidth).arg(value.size())};
            // The name is sent even when the cell is empty, and the value then stays null.
            row.Values[FoundByColumn + 1 + n * 2] = s.FieldNames[size_t(n)];
            if (!value.isEmpty())
                row.Values[FoundByColumn + 2 + n * 2] = value;
        }
    } catch (const xlsx::Error& e) {
        row.Error = QStringLiteral("ячейка %1: %2").arg(cellAddress(Row, column), e.message());
    } catch (const CellRefusal& refusal) {
        row.Error = QStringLiteral("ячейка %1: %2").arg(cellAddress(Row, refusal.column), refusal.reason);
    }
    return row;
}

TProductImportOutcome RunProductImport(const ado::ConnectionSettings& Connection, const QString& HandoverKey,
                                       const TProductImportSettings& Settings, const std::atomic<bool>& Cancel,
                                       const std::function<void(int)>& Progress)
{
    // Numbers the connection names, product-import-0, product-import-1 and so on, so that runs in
    // one process do not share a name.
    static QAtomicInt serial;
    TProductImportOutcome outcome;
    std::map<int, QString> messages;   // by sheet row
    const int first = std::max(Settings.FirstRow, 1);
    // Messages count records from the first data row: with FirstRow 2, sheet row 5 is record 4.
    // The map is keyed by sheet row, so a later message for the same row replaces the earlier one.
    const auto failed = [&](int row, const QString& reason) {
        messages[row] = FailedProductText(row - first + 1, reason);
    };
    try {
        ado::Connection connection(QStringLiteral("product-import-%1").arg(serial.fetchAndAddRelaxed(1)));
        connection.setSettings(Connection);
        connection.open();
        {
            ado::Query take(&connection);
            take.setSql(QStringLiteral("SELECT dbo.TAKE_SESSION_HANDOVER(:KEY)"));
            take.paramByName(QStringLiteral("KEY")).setValue(HandoverKey);
            take.open();
        }
        ado::Transaction transaction(connection);
        ado::Command make(&connection);
        // ON COMMIT DROP needs the open transaction: outside one, the table would be gone as soon
        // as this statement ended.
        make.setCommandText(
            QStringLiteral("CREATE TEMPORARY TABLE product_import_rows OF dbo.PRODUCT_IMPORT_ROW ON COMMIT DROP"));
        make.execute();

        const std::unique_ptr<xlsx::Workbook> book = xlsx::Workbook::open(Settings.FileName, xlsx::ReadLimits(), false);
        // Starts one below the first row, so the batch loop does not run when no row was staged.
        int lastRow = first - 1;
        {
            QStringList columns{QStringLiteral("row_no")};
            for (const QString& c : ProductStagingColumns())
                columns << c.toLower();
            ado::CopyIn copy(connection, QStringLiteral("pg_temp.product_import_rows"), columns);
            QList<std::optional<QString>> values;
            // A skipped or refused row returns true so that the reading goes on; only a cancel
            // returns false.
            book->readRows(first, [&](int row, const QList<xlsx::Cell>& cells) {
                if (Cancel.load())
                    return false;
                TPreparedProduct prepared = PrepareProductRow(Settings, row, cells);
                if (prepared.Skipped)
                    return true;
                if (!prepared.Error.isEmpty()) {
                    failed(row, prepared.Error);
                    return true;
                }
                values.clear();
                values << QString::number(row);
                values << prepared.Values;
                copy.addRow(values);
                lastRow = row;
                ++outcome.Sent;
                return true;
            });
            // Tells a stopped reading from the end of the sheet, and leaves before the copy is
            // finished.
            if (Cancel.load()) {
                outcome.Cancelled = true;
                return outcome;
            }
            copy.finish();
        }

        // Created after the rows are in, which is cheaper than updating the index with each row;
        // the batches select by row_no ranges.
        make.setCommandText(QStringLiteral("CREATE INDEX ON pg_temp.product_import_rows (row_no)"));
        make.execute();
        // Autovacuum does not reach temporary tables, so without this the planner would have no
        // statistics for it.
        make.setCommandText(QStringLiteral("ANALYZE pg_temp.product_import_rows"));
        make.execute();

        ado::Query apply(&connection);
        apply.setSql(QStringLiteral(
            "SELECT ROW_NO, ERROR_TEXT FROM dbo.APPLY_PRODUCT_IMPORT(:FOUND_BY, :DO_UPDATE, :FIRST_ROW, :LAST_ROW)"));
        // Batches are ranges of sheet rows, not counts of staged ones, so skipped and refused rows
        // leave gaps in them. With first 2 and lastRow 12000 they are 2 to 5001, 5002 to 10001 and
        // 10002 to 12000, and Progress gets 5000, 10000 and 11999.
        for (int from = first; from <= lastRow; from += ProductBatchRows) {
            if (Cancel.load()) {
                outcome.Cancelled = true;
                return outcome;
            }
            const int to = std::min(lastRow, from + ProductBatchRows - 1);
            apply.close();
            apply.paramByName(QStringLiteral("FOUND_BY")).setValue(Settings.FoundBy);
            apply.paramByName(QStringLiteral("DO_UPDATE")).setValue(Settings.Update);
            apply.paramByName(QStringLiteral("FIRST_ROW")).setValue(from);
            apply.paramByName(QStringLiteral("LAST_ROW")).setValue(to);
            apply.open();
            // Each row returned here is one the server reports as failing; it is noted and the
            // next batch still runs.
            for (apply.first(); !apply.eof(); apply.next())
                failed(apply.fieldByName(QStringLiteral("ROW_NO")).asInteger(),
                       apply.fieldByName(QStringLiteral("ERROR_TEXT")).asString());
            if (Progress)
                Progress(to - first + 1);
        }
        // The last look at Cancel: a stop during the final batch still prevents the commit, a
        // later one has no effect.
        if (Cancel.load()) {
            outcome.Cancelled = true;
            return outcome;
        }
        transaction.commit();
    } catch (const std::exception& e) {
        outcome.Failure = QString::fromUtf8(e.what());
        return outcome;
    }
    // Reached only after the commit, so a cancelled or failed run returns no messages. The map's
    // order puts cell refusals and server errors together in sheet order.
    for (const auto& [row, text] : messages)
        outcome.Messages << text;
    return outcome;
}

} // namespace imports
