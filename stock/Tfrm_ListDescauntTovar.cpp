/*
 * Lets the user keep the list of discount types and pick one for the caller. ListShape describes
 * the query, the key, the columns and the gestures, and the base window TReferenceListWindow works
 * from that description. CheckRow vets a row's values, while ChooseClick copies the current row to
 * whichever targets the caller has set. Targets left unset are skipped, so a caller may want just
 * the editors or just the dataset fields.
 */
#include "Tfrm_ListDescauntTovar.h"
#include "TDataModule1.h"
#include "ErrorText.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_ListDescauntTovar.h"

namespace {
const QString NameColumn = QStringLiteral("DESCAUNT_TOVAR_NAME");
const QString PercentColumn = QStringLiteral("DESCAUNT_TOVAR");
} // namespace

// Static, because the constructor needs the result for the base class before this object's own
// members exist.
TReferenceListShape Tfrm_ListDescauntTovar::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список типов скидок");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_DESCAUNT_TOVAR");
    s.UpdateTable = QStringLiteral("LIST_DESCAUNT_TOVAR");
    s.KeyField = QStringLiteral("ID_LIST_DESCAUNT_TOVAR");
    s.NameField = NameColumn;
    s.Columns = {{NameColumn, QStringLiteral("Наименование"), 300, 255},
                 {PercentColumn, QStringLiteral(" [%]"), 80}};
    s.Search = false;
    s.EmptyText = QStringLiteral("<Нет типов скидок>");
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_ListDescauntTovar::Tfrm_ListDescauntTovar(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListDescauntTovar>())
{
    ui->setupUi(this);
    // Has to follow setupUi, which creates the controls to be bound.
    BindControls();
}

Tfrm_ListDescauntTovar::~Tfrm_ListDescauntTovar() = default;

QObject* Tfrm_ListDescauntTovar::fieldsDataSet() const { return FieldsDataSet.data(); }
// An object that is not a dataset becomes null here, and ChooseClick then treats the target as
// unset.
void Tfrm_ListDescauntTovar::setFieldsDataSet(QObject* o) { FieldsDataSet = qobject_cast<ado::DataSet*>(o); }

void Tfrm_ListDescauntTovar::CheckRow(ado::DataSet& Data)
{
    TReferenceListWindow::CheckRow(Data);
    // a row "Добавить" writes is named by typing; a row being changed needs its name
    if (Data.state() == ado::DataSetState::Edit && Data.fieldByName(NameColumn).asString().trimmed().isEmpty())
        throw ado::Error(QStringLiteral("Не заполнено наименование скидки."));
    const ado::Field percent = Data.fieldByName(PercentColumn);
    // An empty percent is allowed, and ChooseClick passes it on as 0.
    if (percent.isNull())
        return;
    bool ok = false;
    const double value = percent.value().toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || value < 0 || value > 100)
        throw ado::Error(QStringLiteral("Процент скидки - число от 0 до 100."));
}

void Tfrm_ListDescauntTovar::ChooseClick()
{
    // an empty list gives an empty name and 0
    QString name;
    ado::Decimal percent;
    try {
        if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()) {
            name = ADOQuery_SELECT->fieldByName(NameColumn).asString();
            const QVariant stored = ADOQuery_SELECT->fieldByName(PercentColumn).value();
            // The stored number is fixed to four decimals before it becomes a Decimal, so 12.5
            // goes in as "12.5000" and binary rounding noise is cut off.
            if (!stored.isNull())
                percent = ado::Decimal::fromStringOrZero(QString::number(stored.toDouble(), 'f', 4));
        }
        // Both values have been read by now, so a failure while reading leaves the caller's
        // editors untouched.
        SetControlText(NameEdit, name);
        SetControlText(PercentEdit, percent.toShortString());
        // FieldsDataSet is a QPointer and turns null if the dataset is destroyed, in which case
        // the fields are skipped.
        if (FieldsDataSet && !NameField.isEmpty())
            FieldsDataSet->fieldByName(NameField).setValue(name);
        if (FieldsDataSet && !PercentField.isEmpty())
            FieldsDataSet->fieldByName(PercentField).setValue(percent.toVariant());
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(ExceptionText(e));
        // After an error the window stays open, with the message already shown.
        return;
    }
    close();
}
