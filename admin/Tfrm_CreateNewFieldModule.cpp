/*
 * Creates a custom field: a column ADD_<name> in the chosen module's table plus its row in
 * SETTING_ADD_FIELDS_MODULE. FormShow fills the module and type lists at the first show. The type
 * then steers the rest: ComboBox_typeChange shows or hides the length and allows or drops the
 * reference list held in ADOQuery_spr, and ImageCheck moves the user off a module that refuses
 * pictures. cxButton_createClick hands over to CreateField, which makes its input checks before it
 * opens the transaction, and then offers another field or closes.
 */
#include "Tfrm_CreateNewFieldModule.h"
#include "CustomFieldsAdministration.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/AdoError.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "ui_Tfrm_CreateNewFieldModule.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

Tfrm_CreateNewFieldModule* frm_CreateNewFieldModule = nullptr;

namespace {

// ImageCheck compares the shown type text with this one exactly, so the picture check works only
// while the type list spells the name the same way.
const QString ImageType = QStringLiteral("Изображение");
// the column's prefix in the table: ADD_<name>
constexpr int ColumnPrefixBytes = 4;
constexpr int MaxCharCount = 10485760;   // the longest varchar the server makes

// a whole number written as it stands (blanks around it allowed), or nothing
std::optional<int> WholeNumber(const QString& Text)
{
    // " 255 " gives 255, while an empty text, "12.5" or a number too large for int gives nothing.
    // Callers can so tell a bad entry from a typed 0.
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// the first value of a one-row query, null when there is no row
QVariant ValueOf(const QString& Sql, std::initializer_list<std::pair<QString, QVariant>> Parameters)
{
    // A missing row comes back as a null QVariant, which the callers turn into an empty string or
    // 0 instead of handling it as an error. When several rows match, the first one counts, so the
    // SQL of the callers that read a name or type orders by ID.
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(Sql);
    for (const auto& [name, value] : Parameters)
        q.paramByName(name).setValue(value);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(0, 0);
}

} // namespace

Tfrm_CreateNewFieldModule::Tfrm_CreateNewFieldModule(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_CreateNewFieldModule>())
{
    ui->setupUi(this);
    // what the type list holds until the table's rows replace it
    ui->ComboBox_type->addItems({QStringLiteral("Текст"), QStringLiteral("Целое число"),
                                 QStringLiteral("Десятичное число"), QStringLiteral("Дата и время"),
                                 QStringLiteral("Поле отметка (галочка)"), ImageType,
                                 QStringLiteral("Текст без ограничения символов"), QStringLiteral("Гиперссылка")});
    ui->ComboBox_type->setCurrentText(QStringLiteral("Текст"));

    grid::EditorProperties props = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    // The order of the buttons is the Index that DBButtonEdit_sprButtonClick receives: 0 is the
    // "X" that clears, 1 opens the picker. Swapping them here would swap their actions.
    props.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("X")}, grid::EditorButton{}};
    DBButtonEdit_spr = new grid::ButtonEditor(props, ui->cxGroupBox_spr);
    DBButtonEdit_spr->setObjectName(QStringLiteral("DBButtonEdit_spr"));
    DBButtonEdit_spr->lineEdit()->setReadOnly(true);
    ui->cxGroupBox_spr->layout()->addWidget(DBButtonEdit_spr);
    const QList<QAbstractButton*> buttons = DBButtonEdit_spr->buttons();
    if (buttons.size() == 2) {
        buttons[0]->setToolTip(QStringLiteral("Очистить"));
        buttons[1]->setToolTip(QStringLiteral("Выбрать справочник"));
    }

    ADOQuery_spr = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_spr->setObjectName(QStringLiteral("ADOQuery_spr"));
    ADOQuery_spr->setSql(QStringLiteral("SELECT ID, SPR_NAME FROM SETTING_LIST_SPR WHERE ID = :ID"));
    ADOQuery_spr->paramByName(QStringLiteral("ID")).setDataType(QMetaType::Int);
    // The query is prepared but not opened, so ChosenListId gives 0 until a list is chosen.
    ADOQuery_spr->paramByName(QStringLiteral("ID")).setValue(0);

    // The signals are connected last, so setting the first type above runs no handler: the
    // handlers use DBButtonEdit_spr and ADOQuery_spr, and ImageCheck may query the database.
    connect(ui->ComboBox_type, &QComboBox::currentTextChanged, this, &Tfrm_CreateNewFieldModule::ComboBox_typeChange);
    connect(ui->ComboBox_module_name, &QComboBox::currentTextChanged, this,
            &Tfrm_CreateNewFieldModule::ComboBox_module_nameChange);
    connect(DBButtonEdit_spr, &grid::ButtonEditor::buttonClicked, this,
            &Tfrm_CreateNewFieldModule::DBButtonEdit_sprButtonClick);
    connect(ui->cxButton_create, &QPushButton::clicked, this, &Tfrm_CreateNewFieldModule::cxButton_createClick);
}

Tfrm_CreateNewFieldModule::~Tfrm_CreateNewFieldModule()
{
    if (frm_CreateNewFieldModule == this)
        frm_CreateNewFieldModule = nullptr;
}

bool Tfrm_CreateNewFieldModule::IsTextType(const QString& TypeText)
{
    // Only the exact names count. "Текст без ограничения символов" is not a text type here, so it
    // gets neither a length nor a reference list.
    return TypeText == QStringLiteral("Текст") || TypeText == QLatin1String("Text");
}

void Tfrm_CreateNewFieldModule::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Qt sends a show event each time the window appears. The flag limits the filling to the first
    // one, so a later show keeps what the user has entered.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_CreateNewFieldModule::FormShow()
{
    QStringList modules, types;
    QString module;
    try {
        ado::Query q(DataModule1->ADOConnection1);
        // the stock documents module is not offered; a caller may still pass it
        q.setSql(QStringLiteral("SELECT MODULE_NAME FROM SITTINGS_LIST_MODULE WHERE USE_ADD_SETINGS = 'True' "
                                "AND ID_MODULE <> 6 ORDER BY ID"));
        q.open();
        q.forEachRow([&](int row) { modules << q.value(row, 0).toString(); });
        q.close();
        q.setSql(QStringLiteral("SELECT RUR_NAME_TYPE FROM SETTINGS_TYPE_ADD_FIELDS ORDER BY ID"));
        q.open();
        q.forEachRow([&](int row) { types << q.value(row, 0).toString(); });
        module = ValueOf(QStringLiteral("SELECT MODULE_NAME FROM SITTINGS_LIST_MODULE WHERE ID_MODULE = :ID_MODULE "
                                        "ORDER BY ID"),
                         {{QStringLiteral("ID_MODULE"), ModuleId}})
                     .toString();
    } catch (const std::exception& e) {
        // A failure does not stop the filling below: what was read before the error is still used,
        // and an empty type list leaves the types set in the constructor.
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    {
        // Clearing and refilling would fire currentTextChanged several times and could start
        // ImageCheck on a half-filled form. The blockers end with this block, before
        // ComboBox_typeChange is called by hand.
        const QSignalBlocker blockModules(ui->ComboBox_module_name);
        const QSignalBlocker blockTypes(ui->ComboBox_type);
        const QString type = ui->ComboBox_type->currentText();
        ui->ComboBox_module_name->clear();
        ui->ComboBox_module_name->addItems(modules);
        // Adding items to an empty combo box can select the first one. The selection is removed so
        // that a module missing from the list does not silently become the first module offered.
        ui->ComboBox_module_name->setCurrentIndex(-1);
        ui->ComboBox_module_name->setCurrentText(module);
        if (!types.isEmpty()) {
            ui->ComboBox_type->clear();
            ui->ComboBox_type->addItems(types);
        }
        ui->ComboBox_type->setCurrentText(type);
    }
    // One call brings the length, the list and the picture check in line with the restored type
    // and module, as their signals were blocked.
    ComboBox_typeChange();
}

int Tfrm_CreateNewFieldModule::ChosenListId() const
{
    // The choice is not kept in a field of its own: the row on which ADOQuery_spr stands is the
    // choice, and a closed or empty query means none.
    return ADOQuery_spr->active() && !ADOQuery_spr->isEmpty()
               ? ADOQuery_spr->fieldByName(QStringLiteral("ID")).asInteger()
               : 0;
}

void Tfrm_CreateNewFieldModule::ShowChosenList()
{
    DBButtonEdit_spr->setText(ADOQuery_spr->active() && !ADOQuery_spr->isEmpty()
                                  ? ADOQuery_spr->fieldByName(QStringLiteral("SPR_NAME")).asString()
                                  : QString());
}

void Tfrm_CreateNewFieldModule::DropList()
{
    // The parameter goes back to 0 as well, so a later reopening does not bring the old list back.
    // ShowChosenList then finds the query closed and empties the text.
    ADOQuery_spr->close();
    ADOQuery_spr->paramByName(QStringLiteral("ID")).setValue(0);
    ShowChosenList();
}

void Tfrm_CreateNewFieldModule::ComboBox_typeChange()
{
    // The length and the reference list belong to the text types only. Going from "Текст" to "Дата
    // и время", for example, hides the length box, disables the list editor and forgets the chosen
    // list, so that it cannot be registered with the date field.
    const bool text = IsTextType(ui->ComboBox_type->currentText());
    for (QWidget* w : {static_cast<QWidget*>(ui->cxLabel_char), static_cast<QWidget*>(ui->TextEdit_char),
                       static_cast<QWidget*>(ui->cxLabel_char_hint)})
        w->setVisible(text);
    DBButtonEdit_spr->setEnabled(text);
    if (!text)
        DropList();
    ImageCheck();
}

void Tfrm_CreateNewFieldModule::ComboBox_module_nameChange() { ImageCheck(); }

void Tfrm_CreateNewFieldModule::ImageCheck()
{
    // Runs after a change of type and after a change of module, since either can produce the
    // forbidden pair. For any other type it returns before asking the database.
    if (ui->ComboBox_type->currentText() != ImageType)
        return;
    QString allowed;
    QString counterparties;
    try {
        allowed = ValueOf(QStringLiteral("SELECT USE_ADD_IMAGE_FIELD FROM SITTINGS_LIST_MODULE "
                                         "WHERE MODULE_NAME = :MODULE_NAME ORDER BY ID"),
                          {{QStringLiteral("MODULE_NAME"), ui->ComboBox_module_name->currentText()}})
                      .toString();
        // The second query runs only when the module is about to be refused. It sits in the same
        // try, so if either query fails, the user's choice stays as it was.
        if (allowed == QLatin1String("False"))
            counterparties = ValueOf(QStringLiteral("SELECT MODULE_NAME FROM SITTINGS_LIST_MODULE WHERE ID_MODULE = 1 "
                                                    "ORDER BY ID"),
                                     {})
                                 .toString();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    // a module without a row or without a value takes pictures
    if (allowed != QLatin1String("False"))
        return;
    DataModule1->ShowInfoMessage(QStringLiteral(
        "Поле с изображением можно добавлять только в следующие модули: [Контрагенты], [План задач], "
        "[Проeкты], [Документы], [Финансы], [Склад], [Список товаров и услуг], "
        "[Список товаров и услуг в документе]."));   // the "e" of "Проeкты" is a Latin letter
    // the counterparties module, by the name the database gives it
    ui->ComboBox_module_name->setCurrentText(counterparties.isEmpty() ? QStringLiteral("Контрагенты")
                                                                      : counterparties);
}

void Tfrm_CreateNewFieldModule::DBButtonEdit_sprButtonClick(int Index)
{
    // The slot is public and can be called without a click, so the disabled state is checked here
    // too: a type without a list must not get one.
    if (!DBButtonEdit_spr->isEnabled())
        return;
    if (Index == 0) {
        DropList();
        return;
    }
    try {
        TModalWindow picker(QStringLiteral("Tfrm_AdminAddSpr"), true);
        picker.Set("Mode", 1);
        picker.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        // The picker works on the dialog's own query, so the choice comes back through
        // ADOQuery_spr and not as a return value.
        picker.SetObject("TargetQuery", ADOQuery_spr);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // Runs after a failure as well, so the text shown always matches the row that ChosenListId
    // will read.
    ShowChosenList();
}

void Tfrm_CreateNewFieldModule::cxButton_createClick()
{
    // CreateField has already told the user why it refused, so the dialog just stays open with the
    // input untouched.
    if (!CreateField())
        return;
    const QString module = ui->ComboBox_module_name->currentText();
    if (DataModule1->AskYesNo(QStringLiteral("Новое поле данных добавлено и зарегистрировано в модуле [") + module
                              + QStringLiteral("]. Хотите добавить еще поле?"))) {
        // module, type, count and width stay for the next field
        ui->TextEdit_field_name->clear();
        ui->TextEdit_field_caption->clear();
        // The list is dropped with the names, otherwise the next field would be tied to the
        // reference list of the previous one.
        DropList();
        return;
    }
    DataModule1->ShowInfoMessage(QStringLiteral(
        "Изменения в списке полей вступят в силу после перезагрузки приложения. Функция администрирования "
        "дополнительных полей находится в закладке [Сервис]."));
    close();
}

bool Tfrm_CreateNewFieldModule::CreateField()
{
    // Shows the reason and gives false, so each failed step can report and leave in one return
    // statement.
    auto refuse = [](const QString& text) {
        DataModule1->ShowInfoMessage(text);
        return false;
    };
    const QString name = ui->TextEdit_field_name->text();
    if (name.isEmpty())
        return refuse(QStringLiteral("Техническое название ?"));
    if (!admin::IsValidTechnicalName(name, ColumnPrefixBytes))
        return refuse(QStringLiteral("Техническое название указано неверно: допускаются только латинские буквы, "
                                     "цифры и знак [ _ ], первой должна быть латинская буква, не больше %1 знаков.")
                          .arg(admin::MaxTechnicalNameLength(ColumnPrefixBytes)));
    const QString fieldName = QStringLiteral("ADD_") + name;
    const QString typeText = ui->ComboBox_type->currentText();
    // isVisibleTo(this) tells whether the length box would show with the dialog open, so it
    // follows what ComboBox_typeChange set and does not depend on the dialog being on screen.
    const bool withCount = ui->TextEdit_char->isVisibleTo(this);
    int moduleId = -1;
    QString type;
    try {
        moduleId = DataModule1->GetModuleIdByName(ui->ComboBox_module_name->currentText());
        if (moduleId == -1)
            return refuse(QStringLiteral("Не удается обнаружить код данного модуля, возможно, данный модуль не "
                                         "подлежит коррекции"));
        if (DataModule1->GetModuleTableName(moduleId).isEmpty())
            return refuse(QStringLiteral("Не удается обнаружить наименование таблицы выбранного модуля"));
        // a deleted field's name counts: its column is still in the table
        const int registered = ValueOf(QStringLiteral("SELECT count(*) FROM SETTING_ADD_FIELDS_MODULE "
                                                      "WHERE ID_MODULE = :ID_MODULE AND ADD_FIELD_NAME = :ADD_FIELD_NAME"),
                                       {{QStringLiteral("ID_MODULE"), moduleId},
                                        {QStringLiteral("ADD_FIELD_NAME"), fieldName}})
                                   .toInt();
        if (registered > 0)
            return refuse(QStringLiteral("Поле с таким техническим названием уже создавалось ранее, укажите другое "
                                         "название и повторите попытку.."));
        // The combo box holds the readable name of the type, while the column needs TYPE from the
        // same row. A name without a row leaves the type empty and is refused below.
        type = ValueOf(QStringLiteral("SELECT TYPE FROM SETTINGS_TYPE_ADD_FIELDS WHERE RUR_NAME_TYPE = :RUR_NAME_TYPE "
                                      "ORDER BY ID"),
                       {{QStringLiteral("RUR_NAME_TYPE"), typeText}})
                   .toString();
    } catch (const std::exception& e) {
        return refuse(ExceptionText(e));
    }
    if (type.isEmpty())
        return refuse(QStringLiteral("Не удалось корректно определить тип данного поля, операция будет прервана."));
    // the numbers are checked before the table is touched
    const std::optional<int> count = WholeNumber(ui->TextEdit_char->text());
    // The length counts only for a text type, so leftover text in the hidden box cannot block
    // another type. For text, 0 and 10485761 are refused, 1 and 10485760 pass.
    if (withCount && (!count || *count < 1 || *count > MaxCharCount))
        return refuse(QStringLiteral("Количество символов должно быть целым числом от 1 до %1.").arg(MaxCharCount));
    const std::optional<int> width = WholeNumber(ui->TextEdit_size->text());
    // The width is needed for each type, unlike the length: it is stored as ADD_FIELD_SIZE.
    if (!width || *width < 1)
        return refuse(QStringLiteral("Ширина поля на экране должна быть целым числом больше нуля."));
    // 0 is stored in ID_LIST_SETTINGS_SPR when the type takes no list or none was chosen.
    const int listId = withCount ? ChosenListId() : 0;

    // the column and its registration: both or neither
    ado::Connection& connection = *DataModule1->ADOConnection1;
    try {
        ado::Transaction transaction(connection);
        try {
            // The column comes first, so the registration is tried only for a column that was
            // added. A length of 0 stands for a type without one; *count may be read only because
            // the check above has refused an empty count when withCount is set.
            DataModule1->AddCustomFieldColumn(moduleId, fieldName, type, withCount ? *count : 0);
        } catch (const ado::Error& e) {
            // a table held by another user or a right taken away: the server says what happened
            if (e.sqlState() == QLatin1String("55P03") || e.sqlState() == QLatin1String("42501"))
                return refuse(e.message());
            // Other server errors get this general text, which names a duplicate column as the
            // likely cause. Exceptions that are not ado::Error go on to the outer catch.
            return refuse(QStringLiteral("Не удалось создать новое поле. Возможно поле с таким техническим названием "
                                         "уже было создано ранее. Попробуйте указать другое техническое название и "
                                         "создать поле еще раз."));
        }
        try {
            ado::Command insert(&connection);
            insert.setCommandText(QStringLiteral(
                "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
                "ADD_FIELD_SIZE, ENABLED_FILED, USER_NAME_CREATE, DATE_CREATE, ID_LIST_SETTINGS_SPR, LOGIC_FIELD, "
                "FULL_DATE_FIELD, TIME_FIELD, IMAGE_FIELD, HYPERLINK_FIELD) VALUES (:ID_MODULE, :ADD_FIELD_NAME, "
                ":ADD_FIELD_TYPE, :ADD_FIELD_CAPTION, :ADD_FIELD_SIZE, 'True', :USER_NAME_CREATE, :DATE_CREATE, "
                ":ID_LIST_SETTINGS_SPR, :LOGIC_FIELD, :FULL_DATE_FIELD, :TIME_FIELD, :IMAGE_FIELD, :HYPERLINK_FIELD)"));
            // The flags compare the readable type name, not the SQL type. With "Гиперссылка"
            // chosen, HYPERLINK_FIELD gets 1 and the other flags 0.
            auto flag = [&typeText](const char* typeName) { return typeText == QString::fromUtf8(typeName) ? 1 : 0; };
            const std::pair<const char*, QVariant> values[] = {
                {"ID_MODULE", moduleId},
                {"ADD_FIELD_NAME", fieldName},
                {"ADD_FIELD_TYPE", type},
                {"ADD_FIELD_CAPTION", ui->TextEdit_field_caption->text()},
                {"ADD_FIELD_SIZE", *width},
                {"USER_NAME_CREATE", admin::SignedInUserName()},
                {"DATE_CREATE", QDateTime::currentDateTime()},
                {"ID_LIST_SETTINGS_SPR", listId},
                {"LOGIC_FIELD", flag("Логическое (галочка)")},
                {"FULL_DATE_FIELD", flag("Дата и время")},
                {"TIME_FIELD", flag("Время")},
                {"IMAGE_FIELD", flag("Изображение")},
                {"HYPERLINK_FIELD", flag("Гиперссылка")}};
            for (const auto& [parameter, value] : values)
                insert.paramByName(QLatin1String(parameter)).setValue(value);
            insert.execute();
            // The commit must stay the last step: a failure of the column or of the insert leaves
            // before it, so neither is kept without the other.
            transaction.commit();
        } catch (const std::exception& e) {
            return refuse(QStringLiteral("Не удалось внести запись в справочник дополнительных полей, текст ошибки "
                                         "PostgreSQL: ")
                          + ExceptionText(e));
        }
    } catch (const std::exception& e) {
        // the transaction could not even begin (the connection lost)
        return refuse(ExceptionText(e));
    }
    return true;
}
