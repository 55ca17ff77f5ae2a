#pragma once
// A data-aware editor for a layout item: one field of a dataset's current row,
// shown and edited by an editor of one of the grid's kinds (text, memo, check box,
// hyperlink, button editor, date, date-time, time, picture). It follows the data
// source: a move, a post, a cancel or a reopen shows the field's value again; an
// edit puts the dataset into edit state and writes the field (never posts).
//
// Its binding is readable as the properties "DataSource" (the ado::DataSource, as
// QObject*) and "DataField" (the field name), which is how the reference-list
// handlers of button editors find what to fill.
#include "grid/GridTypes.h"
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace ado { class DataSet; class DataSource; }

namespace layout {

class DataEditor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ dataField)
public:
    explicit DataEditor(const grid::EditorProperties& properties, QWidget* parent = nullptr);
    ~DataEditor() override;

    grid::EditorKind kind() const { return m_props.kind; }
    const grid::EditorProperties& properties() const { return m_props; }

    void setDataBinding(ado::DataSource* source, const QString& fieldName);
    ado::DataSource* dataSource() const { return m_source; }
    QObject* dataSourceObject() const;
    QString dataField() const { return m_field; }

    // the value shown (invalid QVariant: NULL)
    QVariant value() const;
    // shows a value without writing it to the field
    void setValue(const QVariant& value);
    // the Qt editor inside (QLineEdit, QPlainTextEdit, QCheckBox, QDateTimeEdit,
    // grid::ButtonEditor, grid::ImageEditor)
    QWidget* editorWidget() const { return m_editor; }
    // button editors: as a click on the button; hyperlink editors: opens the address
    void clickButton(int index);
    bool openLink();

Q_SIGNALS:
    // the user changed the value, and the field has it
    void valueEdited();

private:
    void build();
    void load();
    void write(const QVariant& value);
    void bindDataSet(ado::DataSet* dataSet);
    ado::DataSet* dataSet() const;
    int fieldIndex() const;
    QMetaType::Type fieldType() const;

    grid::EditorProperties m_props;
    QWidget* m_editor = nullptr;
    QPointer<ado::DataSource> m_source;
    QPointer<ado::DataSet> m_boundDataSet;
    QString m_field;
    bool m_loading = false;
    bool m_writing = false;
};

} // namespace layout
