/*
 * Loads counterparties from a workbook into the database in one transaction, on a connection of
 * its own. Each sheet row from the second on is turned into a list of optional texts, one per
 * entry of the parameter table, and copied into a temporary table; a database function then
 * applies that table in ranges of sheet rows. The parameter table fixes both the order of the
 * prepared values and the column list of the copy, so the two always line up. Cancellation is
 * polled while reading, before each range and before the commit, which is the last database step.
 * Notes on single rows are gathered by sheet row and handed back only when the whole run succeeds.
 */
#include "CounterpartyImport.h"
#include "ado/CopyIn.h"
#include "ado/Query.h"
#include <QAtomicInt>
#include <QDate>
#include <QLocale>
#include <algorithm>
#include <map>

namespace imports {

namespace {

// The position of an entry is its index in TPreparedRow::Values and its place in the copy. A new
// entry may go anywhere, since the code finds entries by name, but its lower-cased name must be a
// column of dbo.COUNTERPARTY_IMPORT_ROW. The number is the longest text accepted, in UTF-16 units
// as QString counts them; integers and dates carry 0.
const std::vector<TImportParameter> g_parameters{
    {"ID_MANAGER", TImportParameter::Integer, 0},
    {"NAME", TImportParameter::Text, 200},
    {"ADRES", TImportParameter::Text, 200},
    {"CITY", TImportParameter::Text, 200},
    {"ROD_DEYATEL", TImportParameter::Text, 200},
    {"ID_VID_COMPANY", TImportParameter::Integer, 0},
    {"URL_COMPANY", TImportParameter::Text, 150},
    {"DOP_INF", TImportParameter::Text, 1000},
    {"ID_LIST_STATUS_COMPANY", TImportParameter::Integer, 0},
    {"ID_CATEGORY", TImportParameter::Integer, 0},
    {"INFORM_IN_COMPANY", TImportParameter::Text, 200},
    {"YUR_FIZ", TImportParameter::Integer, 0},
    {"COUNTRY_COMPANY", TImportParameter::Text, 100},
    {"FORM_SOBST_COMPANY", TImportParameter::Text, 100},
    {"FAM_FIZ", TImportParameter::Text, 50},
    {"NAME_FIZ", TImportParameter::Text, 50},
    {"OTCH_FIZ", TImportParameter::Text, 50},
    {"FAM_LAT_FIZ", TImportParameter::Text, 50},
    {"NAME_LAT_FIZ", TImportParameter::Text, 50},
    {"MESTO_RABOT_FIZ", TImportParameter::Text, 50},
    {"DOLGNOST_RABOT_FIZ", TImportParameter::Text, 50},
    {"ADDRESS_RABOT_FIZ", TImportParameter::Text, 50},
    {"TELEPHONE1", TImportParameter::Text, 50},
    {"TELEPHONE2", TImportParameter::Text, 50},
    {"TELEPHONE3", TImportParameter::Text, 50},
    {"TELEPHONE4", TImportParameter::Text, 50},
    {"TELEPHONE5", TImportParameter::Text, 50},
    {"EMAIL1", TImportParameter::Text, 50},
    {"EMAIL2", TImportParameter::Text, 50},
    {"EMAIL3", TImportParameter::Text, 50},
    {"EMAIL4", TImportParameter::Text, 50},
    {"EMAIL5", TImportParameter::Text, 50},
    {"CONTACT_MAN_NAME_1", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN_1", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN2_1", TImportParameter::Text, 200},
    {"CONTACT_MAN_NAME_2", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN_2", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN2_2", TImportParameter::Text, 200},
    {"CONTACT_MAN_NAME_3", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN_3", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN2_3", TImportParameter::Text, 200},
    {"CONTACT_MAN_NAME_4", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN_4", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN2_4", TImportParameter::Text, 200},
    {"CONTACT_MAN_NAME_5", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN_5", TImportParameter::Text, 200},
    {"DISCRIPTION_CONTACT_MAN2_5", TImportParameter::Text, 200},
    {"ADD_FIELD1_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD1_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD2_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD2_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD3_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD3_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD4_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD4_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD5_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD5_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD6_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD6_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD7_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD7_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD8_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD8_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD9_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD9_VALUE", TImportParameter::Text, 255},
    {"ADD_FIELD10_NAME", TImportParameter::Text, 255},
    {"ADD_FIELD10_VALUE", TImportParameter::Text, 255},
    {"DUP", TImportParameter::Integer, 0},
    {"ID_TIP_ADDRESS_1", TImportParameter::Integer, 0},
    {"ID_TIP_ADDRESS_2", TImportParameter::Integer, 0},
    {"ID_TIP_ADDRESS_3", TImportParameter::Integer, 0},
    {"ID_TIP_ADDRESS_4", TImportParameter::Integer, 0},
    {"ID_TIP_ADDRESS_5", TImportParameter::Integer, 0},
    {"ADD_ADDRESS_COMPANY_1", TImportParameter::Text, 255},
    {"ADD_ADDRESS_COMPANY_2", TImportParameter::Text, 255},
    {"ADD_ADDRESS_COMPANY_3", TImportParameter::Text, 255},
    {"ADD_ADDRESS_COMPANY_4", TImportParameter::Text, 255},
    {"ADD_ADDRESS_COMPANY_5", TImportParameter::Text, 255},
    {"PRIM_ADDRESS_COMPANY_1", TImportParameter::Text, 400},
    {"PRIM_ADDRESS_COMPANY_2", TImportParameter::Text, 400},
    {"PRIM_ADDRESS_COMPANY_3", TImportParameter::Text, 400},
    {"PRIM_ADDRESS_COMPANY_4", TImportParameter::Text, 400},
    {"PRIM_ADDRESS_COMPANY_5", TImportParameter::Text, 400},
    {"FIO_REQUIS_FIZ", TImportParameter::Text, 255},
    {"ADDRES_PROPIS", TImportParameter::Text, 255},
    {"INN_REQUIS_FIZ", TImportParameter::Text, 50},
    {"RS_REQUIS_FIZ", TImportParameter::Text, 50},
    {"KS_REQUIS_FIZ", TImportParameter::Text, 50},
    {"BANK_NAME_REQUIS_FIZ", TImportParameter::Text, 255},
    {"BIK_BANK", TImportParameter::Text, 50},
    {"PASPORT_NUMBER", TImportParameter::Text, 50},
    {"PASPORT_VIDAN_KEM", TImportParameter::Text, 255},
    {"GOROD_BANKA_FIZ", TImportParameter::Text, 200},
    {"ADRES_BANK_FIZ", TImportParameter::Text, 200},
    {"Seria_pasp_FIZ", TImportParameter::Text, 20},
    {"KPP", TImportParameter::Text, 100},
    {"INN_BANKA_FIZ", TImportParameter::Text, 50},
    {"GRAJDAN_FIZ", TImportParameter::Text, 200},
    {"KOD_PODRAZDELEN_FIZ", TImportParameter::Text, 20},
    {"FULL_NAME", TImportParameter::Text, 255},
    {"KR_NAME", TImportParameter::Text, 255},
    {"ADRES_YUR", TImportParameter::Text, 255},
    {"ADRES_FACT", TImportParameter::Text, 255},
    {"POCHT_ADR", TImportParameter::Text, 255},
    {"INN", TImportParameter::Text, 20},
    {"KPP2", TImportParameter::Text, 20},
    {"BANK_NAME", TImportParameter::Text, 255},
    {"RS", TImportParameter::Text, 100},
    {"KS", TImportParameter::Text, 100},
    {"BIK", TImportParameter::Text, 100},
    {"GOROD_BANKA", TImportParameter::Text, 200},
    {"ADRES_BANK", TImportParameter::Text, 200},
    {"INN_BANKA", TImportParameter::Text, 50},
    {"DIR_NAME", TImportParameter::Text, 100},
    {"DIR_STATUS", TImportParameter::Text, 100},
    {"OKPO", TImportParameter::Text, 20},
    {"OGRN_CLIENT", TImportParameter::Text, 20},
    {"DATA_KEM_OGRN", TImportParameter::Text, 200},
    {"OKONH", TImportParameter::Text, 20},
    {"OKATO", TImportParameter::Text, 100},
    {"OKVED", TImportParameter::Text, 100},
    {"REGION", TImportParameter::Text, 255},
    {"PASPORT_VIDAN_DATA", TImportParameter::Date, 0},
    {"DATE_HAPY", TImportParameter::Date, 0},
};

const QStringList DateParameters{QStringLiteral("DATE_HAPY"), QStringLiteral("PASPORT_VIDAN_DATA")};

// The name must be in the parameter table: an unknown one gives index -1, which is outside Values.
// Numbers are kept as text because the whole row travels as text in the copy.
void setInteger(TPreparedRow& row, const char* name, int value)
{
    row.Values[ImportParameterIndex(QString::fromLatin1(name))] = QString::number(value);
}

// Gives the address as a spreadsheet shows it: row 7 and column 3 make C7.
QString cellAddress(int row, int column)
{
    return xlsx::columnLetters(column) + QString::number(row);
}

// the text of a cell by the workbook's rule; an error value throws
QString textAt(const QList<xlsx::Cell>& cells, int column)
{
    // Columns count from 1. A target without a column yields 0 from the settings map, and a row
    // can be shorter than the mapped column; both read as empty text.
    if (column < 1 || column > cells.size())
        return QString();
    return xlsx::Workbook::textOf(cells.at(column - 1));
}

} // namespace

const std::vector<TImportParameter>& ImportParameters()
{
    return g_parameters;
}

int ImportParameterIndex(const QString& Name)
{
    // Built once, on the first call, and then only read. Unknown names give -1, which callers with
    // names from the settings have to test.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        for (size_t i = 0; i < g_parameters.size(); ++i)
            h.insert(QString::fromLatin1(g_parameters[i].Name), int(i));
        return h;
    }();
    return byName.value(Name, -1);
}

// Used for rows refused while reading and for those refused by the database, so both read alike in
// the result.
QString RefusedRowText(int Row, const QString& Reason)
{
    return QStringLiteral("Не удалось добавить запись ") + QString::number(Row) + QStringLiteral(" Описание ошибки: ")
        + Reason;
}

// A row ends in one of three ways: Skipped, which the caller passes over without a message; Error,
// which refuses it; or values ready to send, perhaps with Warnings. Cell errors and overlong texts
// are caught inside, so one bad row does not stop the import.
TPreparedRow PrepareRow(const TCounterpartyImportSettings& s, int Row, const QList<xlsx::Cell>& Cells)
{
    TPreparedRow row;
    row.Row = Row;
    // Every value starts as absent, and empty cells leave it so instead of storing an empty text.
    row.Values.resize(qsizetype(g_parameters.size()));

    // the row check goes by the default kind, not by the row's own
    try {
        // Kind 2 needs both NAME_FIZ and FAM_FIZ, any other kind needs NAME. With default kind 1,
        // a row whose own kind cell says 2 is still skipped when NAME is empty, even if both
        // personal names are filled. A required target with no column assigned makes every row
        // skip.
        if (s.DefaultKind == 2) {
            const int first = s.Columns.value(QStringLiteral("NAME_FIZ"));
            const int last = s.Columns.value(QStringLiteral("FAM_FIZ"));
            if (textAt(Cells, first).isEmpty() || textAt(Cells, last).isEmpty()) {
                row.Skipped = true;
                return row;
            }
        } else if (textAt(Cells, s.Columns.value(QStringLiteral("NAME"))).isEmpty()) {
            row.Skipped = true;
            return row;
        }
    } catch (const xlsx::Error&) {
        // An error value in one of these deciding cells counts as an empty one and skips the row,
        // while in the cells read further down it refuses the row with a message.
        row.Skipped = true;
        return row;
    }

    setInteger(row, "DUP", s.Dup);
    setInteger(row, "ID_VID_COMPANY", s.TypeId);
    setInteger(row, "ID_LIST_STATUS_COMPANY", s.StatusId);
    setInteger(row, "ID_CATEGORY", s.CategoryId);
    setInteger(row, "ID_MANAGER", s.ManagerId);
    // The settings count the address types from 0 and the parameters from 1, so entry 0 goes to
    // ID_TIP_ADDRESS_1 and entry 4 to ID_TIP_ADDRESS_5.
    for (int n = 0; n < 5; ++n)
        row.Values[ImportParameterIndex(QStringLiteral("ID_TIP_ADDRESS_%1").arg(n + 1))] =
            QString::number(s.AddressTypeIds[size_t(n)]);

    // Holds the column being read, so that the handlers at the end can name the cell. It must be
    // set before each read that can throw.
    int column = 0;
    try {
        int kind = s.DefaultKind;
        if (s.KindColumn > 0) {
            column = s.KindColumn;
            const QString cell = textAt(Cells, column).toUpper();
            // An empty marker is left out because every text contains the empty string, and it
            // would match all rows. The comparison ignores case by raising both sides to upper
            // case.
            if (!s.YurText.isEmpty() && cell.contains(s.YurText.toUpper()))
                kind = 1;
            // Tested second, so it wins when a cell contains both markers. With the markers "юр"
            // and "физ", the cell "Физ. лицо" gives kind 2, and a cell with neither keeps the
            // default.
            if (!s.FizText.isEmpty() && cell.contains(s.FizText.toUpper()))
                kind = 2;
        }
        setInteger(row, "YUR_FIZ", kind);

        for (int n = 0; n < 10; ++n) {
            // An additional field takes part only when it has both a name and a column. Its name
            // is then sent even if this row's cell is empty, with the value left absent.
            if (s.FieldNames[size_t(n)].isEmpty() || s.FieldColumns[size_t(n)] <= 0)
                continue;
            column = s.FieldColumns[size_t(n)];
            const QString value = textAt(Cells, column);
            row.Values[ImportParameterIndex(QStringLiteral("ADD_FIELD%1_NAME").arg(n + 1))] = s.FieldNames[size_t(n)];
            const int index = ImportParameterIndex(QStringLiteral("ADD_FIELD%1_VALUE").arg(n + 1));
            // The limit itself is allowed: for a width of 255, 255 characters pass and 256 refuse
            // the row. The pair must stay int and qsizetype, because a catch clause does not
            // convert between pair types.
            if (value.size() > g_parameters[size_t(index)].Width)
                throw std::make_pair(index, value.size());
            if (!value.isEmpty())
                row.Values[index] = value;
        }

        // every other target in the order of the parameters
        std::map<int, int> targets;
        // The ordered map makes the outcome independent of the order in the settings: when several
        // cells are bad, the one whose parameter comes first is reported. Unknown names and
        // targets without a column drop out here.
        for (auto it = s.Columns.constBegin(); it != s.Columns.constEnd(); ++it) {
            const int index = ImportParameterIndex(it.key());
            if (index >= 0 && it.value() > 0)
                targets.emplace(index, it.value());
        }
        for (const auto& [index, col] : targets) {
            column = col;
            const TImportParameter& p = g_parameters[size_t(index)];
            if (p.Kind == TImportParameter::Date) {
                // When the row is shorter than the column, an empty cell takes its place. The
                // conditional yields a temporary, which the const reference keeps alive to the end
                // of this block.
                const xlsx::Cell& cell = col <= Cells.size() ? Cells.at(col - 1) : xlsx::Cell();
                QDate date;
                // A real date cell needs no parsing. Its value may come as a date or as a date
                // with time, and the time part is dropped.
                if (cell.type == xlsx::Cell::Type::Date || cell.type == xlsx::Cell::Type::DateTime) {
                    const QVariant v = cell.value();
                    date = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
                } else {
                    const QString text = xlsx::Workbook::textOf(cell);
                    if (text.trimmed().isEmpty())
                        continue;
                    // Typed dates are tried in the short format of the default locale first, then
                    // as day.month.year. So 5.3 followed by a four-digit year is read as 5 March
                    // even where the locale writes dates with slashes.
                    date = QLocale().toDate(text.trimmed(), QLocale::ShortFormat);
                    if (!date.isValid())
                        date = QLocale().toDate(text.trimmed(), QStringLiteral("d.M.yyyy"));
                    if (!date.isValid()) {
                        // An unreadable date costs only its own field: the row is still sent, with
                        // a warning. The three texts are put in by a single arg call, so a percent
                        // sign and digit inside the cell text are not taken for a placeholder.
                        row.Warnings << QStringLiteral("Запись %1: в ячейке %2 не дата («%3»), поле %4 не заполнено")
                                            .arg(Row).arg(cellAddress(Row, col), text, QString::fromLatin1(p.Name));
                        continue;
                    }
                }
                // ISO format keeps the text sent to the database independent of the user's locale.
                if (date.isValid())
                    row.Values[index] = date.toString(Qt::ISODate);
                continue;
            }
            const QString value = textAt(Cells, col);
            if (value.size() > p.Width)
                throw std::make_pair(index, value.size());
            if (!value.isEmpty())
                row.Values[index] = value;
        }
    } catch (const xlsx::Error& e) {
        // Values filled before the failure stay in the row, but the caller does not send a row
        // that has an Error.
        row.Error = QStringLiteral("ячейка %1: %2").arg(cellAddress(Row, column), e.message());
    } catch (const std::pair<int, qsizetype>& tooLong) {
        const TImportParameter& p = g_parameters[size_t(tooLong.first)];
        row.Error = QStringLiteral("ячейка %1: значение поля %2 длиннее %3 знаков (%4)")
                        .arg(cellAddress(Row, column), QString::fromLatin1(p.Name))
                        .arg(p.Width)
                        .arg(tooLong.second);
    }
    return row;
}

// Standard exceptions do not leave this function; their text comes back in Failure. After a
// failure or a cancel the collected row messages are not returned. Progress is called on the
// thread that runs the import, so a callback touching widgets has to pass the call on if that is
// not the GUI thread.
TImportOutcome RunCounterpartyImport(const ado::ConnectionSettings& Connection, const QString& HandoverKey,
                                     const TCounterpartyImportSettings& Settings, const std::atomic<bool>& Cancel,
                                     const std::function<void(int)>& Progress)
{
    // Gives each run in the process its own connection name, starting with 0, so that two imports
    // do not collide.
    static QAtomicInt serial;
    TImportOutcome outcome;
    // Ordered by sheet row, so messages from reading and from applying merge: a refusal by the
    // database in row 5 is listed before a reading error in row 9.
    std::map<int, QStringList> messages;   // by sheet row
    try {
        ado::Connection connection(QStringLiteral("counterparty-import-%1").arg(serial.fetchAndAddRelaxed(1)));
        connection.setSettings(Connection);
        connection.open();
        {
            // The selected value is not read; the call is made for its effect on this new session,
            // before the transaction starts.
            ado::Query take(&connection);
            take.setSql(QStringLiteral("SELECT dbo.TAKE_SESSION_HANDOVER(:KEY)"));
            take.paramByName(QStringLiteral("KEY")).setValue(HandoverKey);
            take.open();
        }
        // Must be open before the temporary table is created. With ON COMMIT DROP and no
        // surrounding transaction, PostgreSQL would drop the table as soon as the CREATE statement
        // ended.
        ado::Transaction transaction(connection);
        ado::Command make(&connection);
        make.setCommandText(QStringLiteral(
            "CREATE TEMPORARY TABLE counterparty_import_rows OF dbo.COUNTERPARTY_IMPORT_ROW ON COMMIT DROP"));
        make.execute();

        const std::unique_ptr<xlsx::Workbook> book = xlsx::Workbook::open(Settings.FileName, xlsx::ReadLimits(), false);
        // Starts at the heading row. If no row is sent it stays 1, the apply loop from 2 does not
        // run, and the empty import simply commits.
        int lastRow = 1;
        {
            // The column order has to match the values added below: the row number first, then the
            // parameters in table order. Lower case is how PostgreSQL stores unquoted names.
            QStringList columns{QStringLiteral("row_no")};
            for (const TImportParameter& p : g_parameters)
                columns << QString::fromLatin1(p.Name).toLower();
            ado::CopyIn copy(connection, QStringLiteral("pg_temp.counterparty_import_rows"), columns);
            QList<std::optional<QString>> values;
            book->readRows(2, [&](int row, const QList<xlsx::Cell>& cells) {
                if (Cancel.load())
                    return false;
                TPreparedRow prepared = PrepareRow(Settings, row, cells);
                if (prepared.Skipped)
                    return true;
                // Taken before the error test, so a refused row keeps its earlier warnings ahead
                // of the refusal.
                if (!prepared.Warnings.isEmpty())
                    messages[row] << prepared.Warnings;
                if (!prepared.Error.isEmpty()) {
                    messages[row] << RefusedRowText(row, prepared.Error);
                    return true;
                }
                values.clear();
                values << QString::number(row);
                values << prepared.Values;
                copy.addRow(values);
                // This is a sheet row number, not a count. If rows 2, 4 and 9 are sent, lastRow is
                // 9 and Sent is 3.
                lastRow = row;
                ++outcome.Sent;
                return true;
            });
            // Reading returns here after a cancel as well, so the flag is tested again before the
            // copy is finished. Returning now leaves the transaction uncommitted.
            if (Cancel.load()) {
                outcome.Cancelled = true;
                return outcome;
            }
            copy.finish();
        }

        // Built after the load, so the copy does not have to maintain it row by row.
        make.setCommandText(QStringLiteral("CREATE INDEX ON pg_temp.counterparty_import_rows (row_no)"));
        make.execute();

        ado::Query apply(&connection);
        apply.setSql(QStringLiteral("SELECT ROW_NO, ERROR_TEXT FROM dbo.APPLY_COUNTERPARTY_IMPORT(:BY_PHONE, :FIRST_ROW, "
                                    ":LAST_ROW)"));
        // Ranges are cut by sheet row, gaps included. With a batch of 100 and lastRow 250 they are
        // 2 to 101, 102 to 201 and 202 to 250.
        for (int first = 2; first <= lastRow; first += ApplyBatchRows) {
            if (Cancel.load()) {
                outcome.Cancelled = true;
                return outcome;
            }
            const int last = std::min(lastRow, first + ApplyBatchRows - 1);
            // The same query object serves every range, so the previous result is closed before
            // the parameters change.
            apply.close();
            apply.paramByName(QStringLiteral("BY_PHONE")).setValue(Settings.ByPhone);
            apply.paramByName(QStringLiteral("FIRST_ROW")).setValue(first);
            apply.paramByName(QStringLiteral("LAST_ROW")).setValue(last);
            apply.open();
            // Each returned record is one refused row with its reason. Such rows remain counted in
            // Sent, which tells what was copied and not what was accepted.
            for (apply.first(); !apply.eof(); apply.next()) {
                const int row = apply.fieldByName(QStringLiteral("ROW_NO")).asInteger();
                messages[row] << RefusedRowText(row, apply.fieldByName(QStringLiteral("ERROR_TEXT")).asString());
            }
            // Less one for the heading row: after the range ending at row 101 it reports 100.
            // Skipped and refused rows are part of this number.
            if (Progress)
                Progress(last - 1);
        }
        // The last point where a cancel counts; once the commit starts the flag is no longer read.
        if (Cancel.load()) {
            outcome.Cancelled = true;
            return outcome;
        }
        transaction.commit();
    } catch (const std::exception& e) {
        outcome.Failure = QString::fromUtf8(e.what());
        return outcome;
    }
    for (const auto& [row, lines] : messages)
        outcome.Messages << lines;
    return outcome;
}

} // namespace imports
