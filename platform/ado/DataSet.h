#pragma once
// Client-side dataset with a current row, as every window of the program uses it:
// open/close, navigation, fields by name (case-insensitive), locate, and
// edit/insert/post/cancel/delete written to one named table by its key.
#include "AdoError.h"
#include "Decimal.h"
#include "Parameters.h"
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace ado {

class Connection;
class DataSet;
namespace detail { struct WriteInfo; }

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct FieldDef {
    QString name;          // as the server returns it
    QMetaType::Type type = QMetaType::UnknownType; // numeric -> qMetaTypeId<ado::Decimal>()
    bool readOnly = false;
    quint32 tableOid = 0;  // the server's table the column comes from (0: computed)
    int tableColumn = 0;   // its column number in that table: a field read under another
                           // name ("ID_X AS ID") is written to the column it reads
    // a field whose values the client works out (a lookup or a calculated field of a
    // dataset given by code): the server's result has no such column, so no condition
    // sent to the server may name it
    bool calculated = false;
};

// A field of the current row (a light handle; valid while the dataset is open).
class Field {
public:
    Field(DataSet* ds, int index) : m_ds(ds), m_index(index) {}
    QString fieldName() const;
    int index() const { return m_index; }
    QVariant value() const;
    void setValue(const QVariant& v);    // only in Edit/Insert state; throws otherwise
    bool isNull() const;
    QString asString() const;            // null -> ""
    int asInteger() const;               // null -> 0
    long long asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;              // 'True'/'False' texts and numbers
    Decimal asDecimal() const;           // null -> 0
    QDateTime asDateTime() const;
    void clear() { setValue(QVariant()); }
private:
    DataSet* m_ds;
    int m_index;
};

// The rows a view of a lazy dataset asks for first: about a screenful. A lazy source
// reads them with a statement of their own, which the server answers sooner than a
// whole page; the view asks for more when they do not fill it.
constexpr int kFirstLazyRows = 60;

// Where a dataset's rows come from. The default source holds every row in memory;
// a source may instead fetch rows on demand (see RowSource::isLazy). A lazy source
// learns its number of rows late: it knows the rows it has read and whether it has
// reached the end of its result, and counts the rest only when rowCount() is asked.
class RowSource {
public:
    virtual ~RowSource() = default;
    // the exact number of rows; a lazy source that has not reached its end counts the
    // rest of its result here, once, and keeps the number
    virtual int rowCount() = 0;
    virtual const QVariantList& row(int index) = 0; // fetches as needed; index must exist
    // one value of a row (a source holding rows compactly makes only that one)
    virtual QVariant value(int index, int column) { return row(index).value(column); }
    virtual bool isLazy() const { return false; }
    // whether the row exists; a lazy source reads the page holding it if needed, never
    // counts. Once it answers false for some index, the count is known (countKnown()).
    virtual bool hasRow(int index) { return index >= 0 && index < rowCount(); }
    // the exact count is at hand without counting (the end of the result was reached)
    virtual bool countKnown() const { return true; }
    // rows known to exist so far: the exact count once it is known
    virtual int knownRowCount() { return rowCount(); }
    // changes made by the dataset's post/delete (the stored rows follow the server);
    // appending to a lazy source that has not reached its end counts it first
    virtual void updateRow(int index, const QVariantList& values) = 0;
    virtual int appendRow(const QVariantList& values) = 0;   // returns the new row's index
    virtual void removeRow(int index) = 0;
    // rows currently held in memory (all of them for the in-memory source)
    virtual int loadedRowCount() { return rowCount(); }
};

// The default source: every row in memory.
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource() = default;
    explicit MemoryRowSource(std::vector<QVariantList> rows) : m_rows(std::move(rows)) {}
    int rowCount() override { return int(m_rows.size()); }
    const QVariantList& row(int index) override { return m_rows.at(size_t(index)); }
    void updateRow(int index, const QVariantList& values) override { m_rows.at(size_t(index)) = values; }
    int appendRow(const QVariantList& values) override { m_rows.push_back(values); return int(m_rows.size()) - 1; }
    void removeRow(int index) override { m_rows.erase(m_rows.begin() + index); }
private:
    std::vector<QVariantList> m_rows;
};

enum LocateOption { LocateCaseInsensitive = 1, LocatePartialKey = 2 };

class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(Connection* connection = nullptr, QObject* parent = nullptr);
    ~DataSet() override;

    Connection* connection() const { return m_connection; }
    void setConnection(Connection* c) { m_connection = c; }

    // --- life ---
    virtual void open();                   // BeforeOpen, fetch, AfterOpen, AfterScroll
    virtual void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    DataSetState state() const { return m_state; }
    void refresh();                        // reopens, keeps nothing
    // Reads the rows again: the new rows are fetched first, and only then is the
    // dataset closed and opened on them (with its events), so a failure (thrown)
    // leaves the rows shown as they were. A closed dataset is opened.
    void requery();

    // --- fields ---
    int fieldCount() const { return int(m_fields.size()); }
    const std::vector<FieldDef>& fieldDefs() const { return m_fields; }
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const;          // -1 when absent (case-insensitive)
    Field fieldByName(const QString& name);             // throws "Field 'X' not found"
    Field field(int index) { return Field(this, index); }
    QVariant value(int row, int column) const;          // any row, without moving
    // Writes a value into a row in the client only (never to the server), for
    // client-side columns such as row marks. The row's views are told; a row being
    // edited gets the value in its edit buffer too. Throws on a closed dataset or a
    // row or field out of range.
    void setClientValue(int row, int column, const QVariant& value);
    // Takes a row out of the rows held in the client only: nothing reaches the server
    // and the stored row stays as it is (a list read on demand takes the row to have
    // left its result too, as a row sent to the recycle bin leaves its list). A pending
    // edit of that row is cancelled; when it was current the next row becomes current,
    // or the one before it after the last. Throws on a closed dataset or a row out of
    // range.
    void removeClientRow(int row);

    // --- navigation ---
    // The exact number of rows. A dataset fetched on demand counts its rows the first
    // time this is asked (not at open) and keeps the number; open, eof/bof, first/next,
    // isEmpty, locate and views bound to it do without it (see hasRecord).
    int recordCount() const;
    int recNo() const { return m_current; }             // 0-based current row, -1 when empty
    bool isEmpty() const { return !hasRecord(0); }
    // rows come from a source that fetches them on demand
    bool isLazy() const { return m_rows && m_rows->isLazy(); }
    // rows currently held in memory (for a lazy source, the pages read so far)
    int loadedRowCount() const { return m_rows ? m_rows->loadedRowCount() : 0; }
    // whether row `row` exists (0-based), without counting the rows: a lazy source
    // reads the page holding it if needed
    bool hasRecord(int row) const { return m_rows && active() && row >= 0 && m_rows->hasRow(row); }
    // whether recordCount() is at hand without counting (always, except for a lazy
    // source that has neither reached its end nor been counted yet)
    bool recordCountKnown() const { return !m_rows || !active() || m_rows->countKnown(); }
    // rows known to exist so far: recordCount() once it is known
    int knownRecordCount() const { return m_rows && active() ? m_rows->knownRowCount() : 0; }
    // min(limit, recordCount()) without counting: a lazy source reads up to the page
    // holding row limit - 1, and a missing row there means it has reached its end
    int recordCountUpTo(int limit) const;
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    void setRecNo(int row);                             // 0-based; clamps
    bool locate(const QStringList& keyFields, const QVariantList& values, int options = 0);
    bool locate(const QString& keyField, const QVariant& value, int options = 0) {
        return locate(QStringList{keyField}, QVariantList{value}, options);
    }
    // walks every row without moving the current row or the views bound to it
    void forEachRow(const std::function<void(int row)>& visit) const;

    // --- lookup fields: worked out in the client from another field of the same row ---
    // A field Name whose value in a row is Lookup(the row's KeyField value). It joins
    // the fields after the server's columns at each opening (marked calculated), is
    // never written, and is read anew each time it is asked, so a change of what
    // Lookup answers shows at once (tell the views with lookupsChanged).
    void addLookupField(const QString& name, QMetaType::Type type, const QString& keyField,
                        std::function<QVariant(const QVariant& key)> lookup);
    // A field Name worked out from several fields of the same row: Calc gets the row's
    // values (the edited values while the row is edited) and the dataset to find the
    // fields by name. Like a lookup field it follows the server's columns, is never
    // written and is worked out each time it is read; removeLookupFields removes it too.
    void addCalculatedField(const QString& name, QMetaType::Type type,
                            std::function<QVariant(const DataSet& ds, const QVariantList& row)> calc);
    void removeLookupFields();
    // the lookup values of every row may have changed: the views draw them again
    void lookupsChanged();
    // the lookup values of one row may have changed
    void lookupChanged(int row);

    // --- editing (written to updateTable() by keyFields()) ---
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    QString updateTable() const { return m_updateTable; }
    void setKeyFields(const QStringList& keys) { m_keyFields = keys; }
    QStringList keyFields() const { return m_keyFields; }
    void setReadOnly(bool ro) { m_readOnly = ro; }
    bool readOnly() const { return m_readOnly; }
    void edit();
    void insert();
    void append() { insert(); }
    // Writes the row. On failure throws ado::Error and stays in Edit/Insert with the
    // typed values kept; the stored row is unchanged. A BeforePost handler that cancels
    // the row stops the post quietly: nothing is written and AfterPost does not run.
    void post();
    void cancel();
    void deleteRecord();
    // the fields given a value other than the stored one since edit() (every field set
    // since insert()); empty in browse state. A BeforePost handler sees what the post writes.
    QStringList modifiedFields() const;

    // --- views ---
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- events (exceptions from them reach the caller) ---
    std::function<void(DataSet&)> BeforeOpen, AfterOpen, AfterScroll, BeforePost, AfterPost,
        BeforeClose, AfterClose, OnNewRecord, AfterEdit, AfterCancel;

    // --- master-detail: a detail dataset reopens when this one's current row moves;
    // its parameters named like `fields` take the master's values ---
    void addDetail(DataSet* detail, const QStringList& masterFields);

Q_SIGNALS:
    // for views and data sources
    void opened();
    void closed();
    void currentRowChanged(int row);
    void rowChanged(int row);          // values of one row changed (post, refresh of a row)
    void rowsReset();                  // the whole row set changed
    void stateChanged();

protected:
    // subclasses fetch: set m_fields and the row source
    virtual void doOpen() = 0;
    void setRows(std::vector<FieldDef> fields, std::unique_ptr<RowSource> rows);
    // an open dataset takes other rows of the same fields (a new order of its result):
    // a pending edit is posted first, the first row becomes current, views are told
    void replaceRows(std::unique_ptr<RowSource> rows);
    // the rest of open() once the rows are set: state, first row, events
    void finishOpen();
    void scrolled();
    // the parameters a master fills in (null: this dataset takes none)
    virtual Parameters* detailParameters() { return nullptr; }

private:
    friend class Field;
    QVariant currentValue(int index) const;
    void setBufferValue(int index, const QVariant& v);
    void requireActive() const;
    void requireField(int index) const;
    void reopenDetails();
    void setCurrent(int row);
    void checkBrowseMode();
    void resetRows();
    void rowValuesChanged(int row);
    const detail::WriteInfo& writeInfo();
    // the lookup field at index (null: a field of the server's)
    struct LookupField {
        QString name;
        QMetaType::Type type;
        QString keyField;
        std::function<QVariant(const QVariant&)> lookup;
        std::function<QVariant(const DataSet&, const QVariantList&)> calc;   // a calculated field
    };
    const LookupField* lookupAt(int index) const;
    QVariant lookupValue(const LookupField& f, const QVariantList& row) const;
    std::vector<LookupField> m_lookups;
    size_t m_serverFieldCount = 0;          // fields before the lookup fields

    Connection* m_connection = nullptr;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<FieldDef> m_fields;
    std::unique_ptr<RowSource> m_rows;      // default: in memory
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    QVariantList m_buffer;                  // edit/insert buffer
    std::vector<bool> m_modified;           // fields set since edit()/insert()
    std::unique_ptr<detail::WriteInfo> m_write;     // where post() writes (resolved on first use)
    QString m_updateTable;
    QStringList m_keyFields;
    bool m_readOnly = false;
    int m_disableCount = 0;
    bool m_resetPending = false;            // row set / current row changed while controls were disabled
    bool m_scrollPending = false;
    struct Detail { QPointer<DataSet> ds; QStringList fields; };
    std::vector<Detail> m_details;
};

} // namespace ado
