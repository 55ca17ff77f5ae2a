// Custom fields on card layouts: one layout item with a data-aware editor per
// custom field of a card's module, kept in a group of the available list from
// which a configuration places them.
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "layout/DataEditor.h"
#include "layout/LayoutControl.h"
#include <QFont>

const QString TDataModule1::CustomFieldsGroupName = QStringLiteral("GroupCustomFields");

namespace {

bool isDateTimeType(QMetaType::Type t)
{
    return t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime;
}

} // namespace

void TDataModule1::AddCustomFieldItems(layout::LayoutControl* LayoutControl, bool Editable, int ModuleId,
                                       ado::Query* FieldsQuery, ado::DataSource* DataSource, ado::DataSet* DataSet,
                                       const QString& GroupCaption)
{
    if (!LayoutControl || !FieldsQuery || !DataSet)
        throw std::runtime_error(QStringLiteral("Не задан элемент разметки, список полей или набор данных.").toStdString());
    // 1-2: the card's dataset and the module's fields
    if (!DataSet->active())
        DataSet->open();
    FieldsQuery->close();
    FieldsQuery->paramByName(QStringLiteral("id_module")).setValue(ModuleId);
    FieldsQuery->open();
    // 3: the group, in the available list
    layout::LayoutGroup* group = LayoutControl->addAvailableGroup(CustomFieldsGroupName, GroupCaption);

    // a button editor's list handler by module; other modules get none
    std::function<void(QObject*, int)> pick;
    switch (ModuleId) {
    case 1: pick = [this](QObject* s, int b) { PickCustomFieldValue1(s, b); }; break;
    case 2: pick = [this](QObject* s, int b) { PickCustomFieldValue2(s, b); }; break;
    case 3: pick = [this](QObject* s, int b) { PickCustomFieldValue3(s, b); }; break;
    case 4: pick = [this](QObject* s, int b) { PickCustomFieldValue4(s, b); }; break;
    case 5: pick = [this](QObject* s, int b) { PickCustomFieldValue5(s, b); }; break;
    case 6: pick = [this](QObject* s, int b) { PickCustomFieldValue6(s, b); }; break;
    case 14: pick = [this](QObject* s, int b) { PickCustomFieldValue14(s, b); }; break;
    case 20: pick = [this](QObject* s, int b) { PickCustomFieldValue20(s, b); }; break;
    default: break;
    }

    LayoutControl->beginUpdate();
    for (FieldsQuery->first(); !FieldsQuery->eof(); FieldsQuery->next()) {
        try {
            auto flag = [FieldsQuery](const char* column) { return FieldsQuery->fieldByName(QLatin1String(column)).asInteger(); };
            const QString fieldName = FieldsQuery->fieldByName(QStringLiteral("ADD_FIELD_NAME")).asString();
            if (!IsTrueFlag(FieldsQuery->fieldByName(QStringLiteral("ENABLED_FILED"))))
                continue;
            // a name that cannot be a column makes no item
            if (!IsValidCustomFieldName(fieldName))
                continue;
            const QString itemName = QStringLiteral("Item") + fieldName;
            layout::LayoutItem* item = group->addItem(itemName, QString());
            item->setLookAndFeel(dxLayoutSkinLookAndFeel1);
            const int index = DataSet->fieldIndex(fieldName);
            if (index < 0)
                continue;   // the item stays without a control
            item->setCaption(FieldsQuery->fieldByName(QStringLiteral("ADD_FIELD_CAPTION")).asString());

            const ado::FieldDef& field = DataSet->fieldDefs()[size_t(index)];
            const bool isString = field.type == QMetaType::QString;
            const bool isBlob = field.type == QMetaType::QByteArray;
            const bool isDateTime = isDateTimeType(field.type);
            // PostgreSQL reports no memo type: a text field registered as "text" is one
            const bool isMemo = isString
                && FieldsQuery->fieldByName(QStringLiteral("ADD_FIELD_TYPE")).asString().compare(
                       QLatin1String("text"), Qt::CaseInsensitive) == 0;
            const QFont segoeUi(QStringLiteral("Segoe UI"), 10);

            grid::EditorProperties props;
            QFont font = segoeUi;
            bool leftAligned = false;
            if (field.type == QMetaType::Bool || (isString && flag("LOGIC_FIELD") == 1)) {
                props = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
                font = QFont(QStringLiteral("Segoe"), 10);
                leftAligned = true;
            } else if (flag("HYPERLINK_FIELD") > 0) {
                props = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
                props.emptyText = QStringLiteral("[Web адрес]");
                // put only before an address that has no scheme of its own
                props.prefix = QStringLiteral("http://");
                props.linkColor = QColor(Qt::blue);
                props.autoSelect = false;
            } else if (isBlob && flag("IMAGE_FIELD") == 1) {
                props = grid::EditorProperties::ofKind(grid::EditorKind::Image);
                props.autoSize = false;
                props.fileFilter = QStringLiteral("JPEG|*.jpg|PNG|*.png|GIF|*.gif|BITMAP|*.bmp|TIFF|*.tif");
                props.graphicClassName = QStringLiteral("TdxSmartImage");
            } else if (isDateTime && (flag("TIME_FIELD") == 1 || field.type == QMetaType::QTime)) {
                props = grid::EditorProperties::ofKind(grid::EditorKind::Time);
                props.displayFormat = QStringLiteral("HH:mm");
            } else if (isDateTime && flag("FULL_DATE_FIELD") == 0) {
                props = grid::EditorProperties::ofKind(grid::EditorKind::Date);
                props.displayFormat = QStringLiteral("dd.MM.yyyy");
            } else if (isDateTime) {
                props = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
                props.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
            } else if (isMemo) {
                props = grid::EditorProperties::ofKind(grid::EditorKind::Memo);
            } else if (isString && flag("ID_LIST_SETTINGS_SPR") > 0) {
                props = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
                props.onButtonClick = pick;
            } else {
                props = grid::EditorProperties::ofKind(grid::EditorKind::Text);
            }

            auto* editor = new layout::DataEditor(props, LayoutControl);
            editor->setObjectName(itemName);
            editor->setFont(font);
            if (props.kind == grid::EditorKind::CheckBox) {
                editor->setFixedWidth(20);
                editor->setAttribute(Qt::WA_TranslucentBackground);
                editor->setAutoFillBackground(false);
            }
            // 7: bound to the field by the name the dataset gives it; the value shows at once
            editor->setDataBinding(DataSource, field.name);
            // 8
            item->setControl(editor);
            editor->setEnabled(Editable);
            item->setCaptionAlignment(Qt::AlignRight);
            if (leftAligned)
                item->setItemAlignment(Qt::AlignLeft);
        } catch (const std::exception&) {
            // a field that fails is left out; the next one is tried
        }
    }
    LayoutControl->endUpdate();
}
