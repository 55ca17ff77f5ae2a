#include "Export.h"
#include "TableView.h"
#include "ado/DataSet.h"
#include "views/ViewTexts.h"
#include "xlsx/TableExport.h"
#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>
#include <algorithm>

namespace grid {

namespace {

// the view as the workbook writer reads it: visible columns in display order, data
// rows in display order (a list read on demand is walked page by page)
class ViewTable : public xlsx::TableSource {
public:
    ViewTable(const TableView& view, const QString& sheetName)
        : m_view(view), m_columns(view.visibleColumns()), m_sheetName(sheetName)
    {
        ado::DataSet* ds = view.dataSet();
        m_ds = ds && ds->active() ? ds : nullptr;
        for (Column* c : m_columns)
            m_fields << (m_ds && !c->fieldName().isEmpty() ? m_ds->fieldIndex(c->fieldName()) : -1);
    }
    int columnCount() const override { return int(m_columns.size()); }
    // a column drawn without a caption (a check box, a flag) is headed by its other name
    QString headerText(int column) const override
    {
        const Column* c = m_columns[column];
        const QString caption = c->headerText();
        return caption.trimmed().isEmpty() && !c->alternateCaption().isEmpty() ? c->alternateCaption() : caption;
    }
    QString sheetName() const override { return m_sheetName; }
    // a list read on demand is walked without counting it first
    int rowCount() const override { return m_view.rowCount(); }
    bool hasRow(int row) const override { return m_view.hasRow(row); }
    int knownRowCount() const override { return m_view.rowCountKnown() ? m_view.rowCount() : -1; }
    QVariant value(int row, int column) const override
    {
        if (row != m_lastRow) {
            m_lastRow = row;
            m_record = m_view.recordOfRow(row);
        }
        Column* c = m_columns[column];
        // straight from the dataset, but the row being edited shows its typed values
        const bool edited = m_ds && m_record == m_ds->recNo() && m_ds->state() == ado::DataSetState::Edit;
        const QVariant raw = !m_ds || edited ? m_view.value(m_record, c)
                           : m_fields[column] >= 0 ? m_ds->value(m_record, m_fields[column]) : QVariant();
        // a cell the program draws or words itself (its OnExportValue), and a key shown by
        // its list's text, are written as the grid shows them
        if (c->OnExportValue)
            return c->OnExportValue(c, m_record);
        if (!c->editor().lookupItems.isEmpty())
            return raw.isNull() || !raw.isValid() ? QVariant() : QVariant(m_view.displayText(m_record, c));
        switch (c->editorKind()) {
        case EditorKind::Image:
            return {};
        case EditorKind::CheckBox:
            return isChecked(raw) ? QStringLiteral("✓") : QString();   // a NULL check box is unchecked
        case EditorKind::HyperLink:
            return raw.isValid() && !raw.isNull() ? QVariant(m_view.displayText(m_record, c)) : QVariant();
        default:
            if (raw.metaType().id() == QMetaType::QByteArray)
                return {};
            return raw;
        }
    }
    int columnWidth(int column) const override { return m_columns[column]->width(); }

private:
    const TableView& m_view;
    QList<Column*> m_columns;
    ado::DataSet* m_ds = nullptr;
    QList<int> m_fields;            // field index of each column
    QString m_sheetName;
    mutable int m_lastRow = -1;
    mutable int m_record = -1;
};

} // namespace

xlsx::ExportResult exportToXlsx(const TableView& view, const QString& fileName, const xlsx::ExportOptions& options)
{
    try {
        return xlsx::exportTable(ViewTable(view, options.sheetName), fileName, options);
    } catch (const xlsx::Error& e) {
        throw GridError(e.message());
    }
}

xlsx::ExportResult exportToXlsxWithProgress(const TableView& view, const QString& fileName, QWidget* parent,
                                            const QString& sheetName)
{
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(views::plainText(views::area::Grid, "Export to Excel"));
    progress.setCancelButtonText(views::plainText(views::area::Grid, "Cancel"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);   // a short export shows no window at all
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(360);
    xlsx::ExportOptions options;
    options.sheetName = sheetName;
    options.progress = [&progress](int written, int total) {
        if (total >= 0) {
            progress.setMaximum(std::max(total, 1));
            progress.setLabelText(views::text(views::area::Grid, "Rows written: %1 of %2")
                                      .arg(QLocale().toString(written), QLocale().toString(total)));
        } else {
            progress.setMaximum(0);   // a busy bar: the total is not known
            progress.setLabelText(views::text(views::area::Grid, "Rows written: %1").arg(QLocale().toString(written)));
        }
        // the window repaints and the cancel button answers while the rows are written
        progress.setValue(total >= 0 ? std::min(written, std::max(total, 1)) : written);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    return exportToXlsx(view, fileName, options);
}

} // namespace grid
