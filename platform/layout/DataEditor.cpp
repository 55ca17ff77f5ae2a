/*
 * Wraps one input widget, chosen by the kind in the editor properties, and ties it to one field of
 * a data source's current row. Dataset signals lead to load, which shows the field's value through
 * setValue; the widget's change signals lead to write, which stores the edit in the field. Two
 * flags keep these paths from feeding each other: m_loading makes write ignore changes made by
 * code, and m_writing keeps dataset signals raised by a write from reloading the widget. The
 * widget is built once in the constructor, while the binding can be changed later.
 */
#include "DataEditor.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "LayoutTypes.h"
#include "grid/Editors.h"
#include "grid/TableView_p.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace layout {

namespace {

QString trL(const char* text) { return detail::tr(text); }

// A variant can be valid and still hold a null of its type, so both tests are needed.
bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// NULL shows as a blank date editor: its lowest value stands for it
const QDateTime NullDateTime(QDate(1753, 1, 1), QTime(0, 0));
// time editors keep their times on one day; the last second before it stands for NULL
const QDate TimeDay(2000, 1, 2);
const QDateTime NullTime(QDate(2000, 1, 1), QTime(23, 59, 59));

} // namespace

DataEditor::DataEditor(const grid::EditorProperties& properties, QWidget* parent)
    : QWidget(parent), m_props(properties)
{
    build();
}

DataEditor::~DataEditor() = default;

void DataEditor::build()
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    switch (m_props.kind) {
    case grid::EditorKind::Memo: {
        auto* memo = new QPlainTextEdit(this);
        // Tab moves on to the next editor instead of being typed into the memo.
        memo->setTabChangesFocus(true);
        // textChanged also fires when setValue fills the memo; m_loading keeps that from being
        // written back. A cleared memo is written as an empty string, not as NULL.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { write(memo->toPlainText()); });
        m_editor = memo;
        break;
    }
    case grid::EditorKind::CheckBox: {
        auto* check = new QCheckBox(this);
        connect(check, &QCheckBox::toggled, this, [this](bool on) {
            // The state is stored in the field's own terms: a ticked box writes true to a Bool
            // field, "True" to a string field and 1 to a field of another type.
            const QMetaType::Type type = fieldType();
            if (type == QMetaType::Bool)
                write(on);
            else if (type == QMetaType::QString || type == QMetaType::UnknownType)
                write(on ? QStringLiteral("True") : QStringLiteral("False"));
            else
                write(on ? 1 : 0);
        });
        m_editor = check;
        break;
    }
    case grid::EditorKind::ButtonEdit: {
        // the click goes to the handler with this editor, which names the binding
        grid::EditorProperties inner = m_props;
        // The handler stays in m_props, where clickButton calls it; the inner editor gets a copy
        // without it.
        inner.onButtonClick = nullptr;
        auto* edit = new grid::ButtonEditor(inner, this);
        connect(edit, &grid::ButtonEditor::buttonClicked, this, &DataEditor::clickButton);
        // textEdited fires only for the user's typing, not for setText. Cleared text is written as
        // NULL.
        connect(edit->lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString& text) { write(text.isEmpty() ? QVariant() : QVariant(text)); });
        m_editor = edit;
        break;
    }
    case grid::EditorKind::DateTime:
    case grid::EditorKind::Date:
    case grid::EditorKind::Time: {
        auto* edit = new QDateTimeEdit(this);
        const bool time = m_props.kind == grid::EditorKind::Time;
        QString format = m_props.displayFormat;
        if (format.isEmpty())
            format = time ? QStringLiteral("HH:mm")
                : m_props.kind == grid::EditorKind::Date ? QStringLiteral("dd.MM.yyyy")
                                                         : QStringLiteral("dd.MM.yyyy HH:mm");
        edit->setDisplayFormat(format);
        edit->setCalendarPopup(!time);
        // The range starts at the NULL marker, one second before midnight of the working day. So
        // 00:00 is an ordinary time and not the minimum.
        if (time)
            edit->setDateTimeRange(NullTime, QDateTime(TimeDay, QTime(23, 59, 59)));
        else
            edit->setMinimumDateTime(NullDateTime);
        // Qt shows this text in place of the minimum value. It is a space because an empty string
        // turns the feature off.
        edit->setSpecialValueText(QStringLiteral(" "));
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, edit, time](const QDateTime& value) {
            if (value == edit->minimumDateTime()) {
                write(QVariant());
                return;
            }
            const QMetaType::Type type = fieldType();
            if (time) {
                if (type == QMetaType::QDateTime) {
                    // A time editor on a date-and-time field changes only the time: turning 09:00
                    // into 10:30 keeps the day already stored. Where the field is NULL there is no
                    // day to keep, so today is used.
                    const QVariant old = dataSet() && fieldIndex() >= 0 ? dataSet()->field(fieldIndex()).value() : QVariant();
                    const QDate day = isNullValue(old) ? QDate::currentDate() : old.toDateTime().date();
                    write(QDateTime(day, value.time()));
                } else {
                    write(value.time());
                }
            } else if (m_props.kind == grid::EditorKind::Date) {
                // A pure date field gets a date; a field of another type gets midnight at the
                // start of that day.
                write(type == QMetaType::QDate ? QVariant(value.date()) : QVariant(value.date().startOfDay()));
            } else {
                write(value);
            }
        });
        m_editor = edit;
        break;
    }
    case grid::EditorKind::Image: {
        auto* picture = new grid::ImageEditor(m_props, this);
        connect(picture, &grid::ImageEditor::valueChanged, this, [this, picture] {
            write(picture->value().isEmpty() ? QVariant() : QVariant(picture->value()));
        });
        m_editor = picture;
        break;
    }
    case grid::EditorKind::HyperLink:
    case grid::EditorKind::Text: {
        auto* edit = new QLineEdit(this);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        edit->setPlaceholderText(m_props.emptyText);
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            const QMetaType::Type type = fieldType();
            // An emptied string field keeps an empty string, while a field of another type, a
            // number for example, becomes NULL.
            write(text.isEmpty() && type != QMetaType::QString ? QVariant() : QVariant(text));
        });
        m_editor = edit;
        if (m_props.kind == grid::EditorKind::HyperLink) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Text, m_props.linkColor);
            edit->setPalette(palette);
            box->addWidget(edit, 1);
            auto* open = new QToolButton(this);
            open->setObjectName(QStringLiteral("OpenLinkButton"));
            open->setText(QStringLiteral("\u2197"));
            open->setToolTip(trL("Открыть ссылку"));
            // Without focus of its own the button leaves the cursor in the link's text when
            // clicked.
            open->setFocusPolicy(Qt::NoFocus);
            connect(open, &QToolButton::clicked, this, &DataEditor::openLink);
            box->addWidget(open);
            setFocusProxy(edit);
            // This kind has already put its two widgets into the layout, so it must not reach the
            // common code below, which would add the editor again.
            return;
        }
        break;
    }
    }
    box->addWidget(m_editor, 1);
    setFocusProxy(m_editor);
}

QObject* DataEditor::dataSourceObject() const { return m_source.data(); }

ado::DataSet* DataEditor::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

// Gives -1 without a dataset, while it is closed, or with an empty field name. load and write take
// that as not bound.
int DataEditor::fieldIndex() const
{
    ado::DataSet* ds = dataSet();
    return ds && ds->active() && !m_field.isEmpty() ? ds->fieldIndex(m_field) : -1;
}

QMetaType::Type DataEditor::fieldType() const
{
    const int index = fieldIndex();
    return index >= 0 ? dataSet()->fieldDefs()[size_t(index)].type : QMetaType::UnknownType;
}

void DataEditor::setDataBinding(ado::DataSource* source, const QString& fieldName)
{
    // Drops the connections to the old source first, so that its later dataset changes cannot
    // rebind this editor.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_field = fieldName;
    if (source)
        connect(source, &ado::DataSource::dataSetChanged, this, &DataEditor::bindDataSet);
    // Called for a null source too: load then blanks the editor and makes it read-only.
    bindDataSet(source ? source->dataSet() : nullptr);
}

void DataEditor::bindDataSet(ado::DataSet* ds)
{
    // Without this the old dataset would go on reloading the editor, and binding the same one
    // twice would double each reload.
    if (m_boundDataSet)
        disconnect(m_boundDataSet, nullptr, this, nullptr);
    m_boundDataSet = ds;
    if (ds) {
        auto reload = [this] {
            if (!m_writing)
                load();
        };
        connect(ds, &ado::DataSet::opened, this, reload);
        connect(ds, &ado::DataSet::closed, this, reload);
        connect(ds, &ado::DataSet::currentRowChanged, this, reload);
        connect(ds, &ado::DataSet::rowsReset, this, reload);
        connect(ds, &ado::DataSet::stateChanged, this, reload);
        // Changes in other rows are ignored, since the editor shows only the current one.
        connect(ds, &ado::DataSet::rowChanged, this, [this, reload](int row) {
            if (dataSet() && row == dataSet()->recNo())
                reload();
        });
    }
    load();
}

void DataEditor::load()
{
    ado::DataSet* ds = dataSet();
    const int index = fieldIndex();
    QVariant v;
    // An empty dataset has no current row and is read only while a new row is being inserted. In
    // other cases v stays invalid and the editor shows blank.
    if (index >= 0 && (ds->recNo() >= 0 || ds->state() == ado::DataSetState::Insert))
        v = ds->field(index).value();
    m_loading = true;
    setValue(v);
    const bool readOnly = index < 0 || ds->readOnly() || m_props.readOnly;
    if (auto* e = qobject_cast<QLineEdit*>(m_editor))
        e->setReadOnly(readOnly);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(m_editor))
        e->setReadOnly(readOnly);
    else if (auto* e = qobject_cast<QDateTimeEdit*>(m_editor))
        e->setReadOnly(readOnly);
    else if (auto* e = qobject_cast<grid::ButtonEditor*>(m_editor))
        e->lineEdit()->setReadOnly(readOnly);
    else if (auto* e = qobject_cast<QCheckBox*>(m_editor))
        e->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    m_loading = false;
}

void DataEditor::setValue(const QVariant& v)
{
    // Restores the earlier flag instead of clearing it: load sets m_loading before calling here
    // and still relies on it afterwards.
    const bool wasLoading = m_loading;
    m_loading = true;
    const bool null = isNullValue(v);
    if (auto* e = qobject_cast<QCheckBox*>(m_editor)) {
        e->setChecked(!null && grid::isChecked(v));
    } else if (auto* e = qobject_cast<QDateTimeEdit*>(m_editor)) {
        if (null) {
            // The minimum stands for NULL and shows as blank.
            e->setDateTime(e->minimumDateTime());
        } else if (m_props.kind == grid::EditorKind::Time) {
            // A plain time is taken as it is; other values are converted to local time first.
            // Either way only the time of day is put on the fixed day, because the editor's range
            // covers no other.
            const QTime t = v.metaType().id() == QMetaType::QTime ? v.toTime() : v.toDateTime().toLocalTime().time();
            e->setDateTime(QDateTime(TimeDay, t));
        } else if (v.metaType().id() == QMetaType::QDate) {
            e->setDateTime(v.toDate().startOfDay());
        } else {
            e->setDateTime(v.toDateTime().toLocalTime());
        }
    } else if (auto* e = qobject_cast<grid::ImageEditor*>(m_editor)) {
        e->setValue(null ? QByteArray() : v.toByteArray());
    } else if (auto* e = qobject_cast<grid::ButtonEditor*>(m_editor)) {
        e->setText(grid::detail::plainText(v));
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(m_editor)) {
        e->setPlainText(grid::detail::plainText(v));
    } else if (auto* e = qobject_cast<QLineEdit*>(m_editor)) {
        e->setText(grid::detail::plainText(v));
        if (!m_props.autoSelect)
            e->deselect();
    }
    m_loading = wasLoading;
}

// Reads the widget, not the field, so the types can differ from what write stores: a check box
// gives a bool whatever the field's type, and a date editor gives a date. An empty memo gives an
// empty string, while the other text editors give NULL.
QVariant DataEditor::value() const
{
    if (auto* e = qobject_cast<QCheckBox*>(m_editor))
        return e->isChecked();
    if (auto* e = qobject_cast<QDateTimeEdit*>(m_editor)) {
        if (e->dateTime() == e->minimumDateTime())
            return {};
        if (m_props.kind == grid::EditorKind::Time)
            return e->time();
        return m_props.kind == grid::EditorKind::Date ? QVariant(e->date()) : QVariant(e->dateTime());
    }
    if (auto* e = qobject_cast<grid::ImageEditor*>(m_editor))
        return e->value().isEmpty() ? QVariant() : QVariant(e->value());
    if (auto* e = qobject_cast<grid::ButtonEditor*>(m_editor))
        return e->text().isEmpty() ? QVariant() : QVariant(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(m_editor))
        return e->toPlainText();
    if (auto* e = qobject_cast<QLineEdit*>(m_editor))
        return e->text().isEmpty() ? QVariant() : QVariant(e->text());
    return {};
}

void DataEditor::write(const QVariant& value)
{
    // Changes made by load and setValue are not edits by the user.
    if (m_loading)
        return;
    ado::DataSet* ds = dataSet();
    const int index = fieldIndex();
    if (index < 0)
        return;
    // edit() and setValue can raise dataset signals while the user types; a reload at that point
    // would replace the text under the cursor.
    m_writing = true;
    try {
        // Only a browsing dataset has to be switched to editing; one in the middle of an insert or
        // edit stays in that state.
        if (ds->state() == ado::DataSetState::Browse)
            ds->edit();
        ds->field(index).setValue(value);
    } catch (const std::exception&) {
        // a dataset that cannot take the value shows its own again
        m_writing = false;
        load();
        return;
    }
    m_writing = false;
    // Sent only after a successful write and with m_writing already cleared, so dataset changes
    // made by a listener reach the editor again.
    Q_EMIT valueEdited();
}

void DataEditor::clickButton(int index)
{
    if (m_props.kind != grid::EditorKind::ButtonEdit)
        return;
    // The handler gets this editor rather than the inner one, so it can find the field through the
    // binding.
    if (m_props.onButtonClick)
        m_props.onButtonClick(this, index);
    // the handler may have filled the field
    load();
}

// Returns false for kinds without a plain line edit; otherwise the result is that of
// openHyperlink. It uses the text now in the editor.
bool DataEditor::openLink()
{
    auto* edit = qobject_cast<QLineEdit*>(m_editor);
    return edit && grid::openHyperlink(edit->text(), m_props);
}

} // namespace layout
