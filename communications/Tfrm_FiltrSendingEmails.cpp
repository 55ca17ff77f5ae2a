/*
 * Turns the ticked search fields into SQL conditions with bound parameters and has the recipients
 * window reload its candidates with them. FormShow fills the choice lists, typed text ticks its
 * criterion, and cxButton1Click runs BuildCriteria and passes the result to LoadCandidates. Names
 * chosen in combo boxes are translated to ids by three queries prepared in the constructor. Errors
 * raised while building or loading travel up to cxButton1Click, which reports them and leaves the
 * dialog open.
 */
#include "Tfrm_FiltrSendingEmails.h"
#include "ErrorText.h"
#include "MailingTags.h"
#include "TDataModule1.h"
#include "Tfrm_AddDetailSendingEmails.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddDetailSendingEmails.h"
#include "ui_Tfrm_FiltrSendingEmails.h"
#include <QShowEvent>
#include <tuple>

Tfrm_FiltrSendingEmails* frm_FiltrSendingEmails = nullptr;

namespace {

// The query is prepared but not opened; IdByName opens it once its parameter has a value.
ado::Query* query(QObject* owner, const char* name, const QString& sql)
{
    auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, owner);
    q->setObjectName(QLatin1String(name));
    q->setReadOnly(true);
    q->setSql(sql);
    return q;
}

// Reads the first field of every row into a list, in the order the server returns it. A failing
// statement throws to the caller.
QStringList column(ado::Connection* connection, const QString& sql)
{
    ado::Query q(connection);
    q.setReadOnly(true);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

// a combo box filled again, its text kept
void refill(QComboBox* box, const QStringList& items)
{
    // The selection is restored by text because its position can change: with "B" chosen in A, B,
    // a new list A, C, B moves it from index 1 to 2. If the text is gone, findText returns -1 and
    // nothing is selected; a box that had no selection stays that way instead of taking the first
    // item.
    const QString kept = box->currentText();
    const int keptIndex = box->currentIndex();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(keptIndex < 0 ? -1 : box->findText(kept));
}

} // namespace

Tfrm_FiltrSendingEmails::Tfrm_FiltrSendingEmails(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_FiltrSendingEmails>())
{
    ui->setupUi(this);
    // The three lookups differ in table and parameter name but share one shape, a single parameter
    // in and the id as the first field, which is what lets IdByName serve them all.
    ADOQuery_if_id_tip_company = query(this, "ADOQuery_if_id_tip_company",
        QStringLiteral("SELECT ID_VID_COMPANY FROM VID_COMPANY WHERE VID_COMPANY.DISCRIPTION = :DISCRIPTION"));
    ADOQuery_WHERE_ID_SELECT_LIST_STATUS = query(this, "ADOQuery_WHERE_ID_SELECT_LIST_STATUS",
        QStringLiteral("SELECT ID_LIST_STATUS_COMPANY FROM LIST_STATUS_COMPANY "
                       "WHERE LIST_STATUS_COMPANY.STATUS_COMPANY = :STATUS_COMPANY"));
    ADOQuery_WHERE_ID_MANAGER = query(this, "ADOQuery_WHERE_ID_MANAGER",
        QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME = :MANAGER_NAME"));
    ui->ComboBox_Sex->addItems({QStringLiteral("Мужской"), QStringLiteral("Женский")});
    // Sex has just received its items, so Qt has selected the first; -1 keeps a value from looking
    // chosen before the user picks one.
    for (QComboBox* box : {ui->DBComboBox1, ui->ComboBox_STATUS, ui->ComboBox_managers, ui->ComboBox_Sex})
        box->setCurrentIndex(-1);

    // a text typed ticks its criterion, an emptied one unticks it
    const std::pair<QLineEdit*, QCheckBox*> own[] = {{ui->cxTextEdit1, ui->CheckBox_comp},
                                                    {ui->cxTextEdit2, ui->CheckBox_address},
                                                    {ui->cxTextEdit4, ui->CheckBox_kl},
                                                    {ui->cxTextEdit5, ui->CheckBox_dolg}};
    // textChanged also fires when code sets the text, so a value put into the field by a picker
    // window ticks the box as typing does. The init-captures are needed because C++17 does not let
    // a lambda capture structured bindings directly.
    for (const auto& [edit, box] : own)
        connect(edit, &QLineEdit::textChanged, this, [this, edit = edit, box = box] { Tick(box, edit); });
    for (QLineEdit* edit : {ui->cxTextEdit6, ui->editAddField1, ui->editAddField2, ui->editAddField3})
        connect(edit, &QLineEdit::textChanged, this, [this] { Tick(ui->CheckBox_prim_kl, ui->cxTextEdit6); });

    connect(ui->ButtonRodDeyatel, &QPushButton::clicked, this,
            [this] { PickInto(QStringLiteral("Tfrm_ListSprRodDeayt"), ui->cxTextEdit3); });
    connect(ui->ButtonDolg, &QPushButton::clicked, this,
            [this] { PickInto(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), ui->cxTextEdit5); });
    connect(ui->ButtonCity, &QPushButton::clicked, this, [this] { PickInto(QStringLiteral("Tfrm_SelectCity"), ui->cxTextEdit7); });
    connect(ui->cxButton1, &QPushButton::clicked, this, &Tfrm_FiltrSendingEmails::cxButton1Click);
}

Tfrm_FiltrSendingEmails::~Tfrm_FiltrSendingEmails()
{
    // Only the instance the global refers to may reset it, so another open filter window stays
    // reachable.
    if (frm_FiltrSendingEmails == this)
        frm_FiltrSendingEmails = nullptr;
}

void Tfrm_FiltrSendingEmails::Tick(QCheckBox* Box, const QLineEdit* Edit) { Box->setChecked(!Edit->text().isEmpty()); }

// Opens a directory window by its class name and hands it the line edit itself as the place for
// the result. The city window takes the edit under another property name and needs PickMode as
// well; the activity directory also needs its ToolButton1 command enabled. Failures are reported
// here, and the filter stays usable with typed text.
void Tfrm_FiltrSendingEmails::PickInto(const QString& Window, QLineEdit* Edit)
{
    try {
        TModalWindow w(Window, true);
        if (Window == QLatin1String("Tfrm_SelectCity")) {
            w.Set("PickMode", 1).SetObject("CityEdit", Edit);
        } else {
            if (Window == QLatin1String("Tfrm_ListSprRodDeayt"))
                w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
            w.SetObject("TargetEdit", Edit);
        }
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_FiltrSendingEmails::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The lists are reloaded when the program shows the dialog, not when the window system merely
    // restores it.
    if (!Event->spontaneous())
        FormShow();
}

void Tfrm_FiltrSendingEmails::FormShow()
{
    // One handler covers all the lists: the first query that fails skips those after it, while the
    // lists already refilled keep their new content and the rest keep their old one.
    try {
        ado::Connection* c = DataModule1->ADOConnection1;
        refill(ui->DBComboBox1, column(c, QStringLiteral("SELECT DISCRIPTION FROM VID_COMPANY")));
        refill(ui->ComboBox_STATUS, column(c, QStringLiteral("SELECT STATUS_COMPANY FROM LIST_STATUS_COMPANY")));
        refill(ui->ComboBox_managers, column(c, QStringLiteral("SELECT MANAGER_NAME FROM MANAGERS")));
        const QStringList fields = column(c, QStringLiteral(
            "SELECT ADD_FIELD_CAPTION FROM SETTING_ADD_FIELDS_MODULE WHERE (IS_DELETED = 0 OR IS_DELETED IS NULL) "
            "AND ID_MODULE = 0 AND ENABLED_FILED = 'True'"));
        for (QComboBox* box : {ui->cbxAddField1, ui->cbxAddField2, ui->cbxAddField3})
            refill(box, fields);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списков: ") + ExceptionText(e));
    }
}

// Returns the id from the first row, or 0 when the name is not found, so a ticked criterion with
// an unknown name compares its column with 0. The parameter is addressed by position because its
// name differs between the queries. The query is closed before the new value is set, so each call
// runs afresh, and closed again before returning.
int Tfrm_FiltrSendingEmails::IdByName(ado::Query* Query, const QString& Name)
{
    Query->close();
    Query->parameters().at(0).setValue(Name);
    Query->open();
    const int id = Query->isEmpty() ? 0 : Query->field(0).asInteger();
    Query->close();
    return id;
}

QString Tfrm_FiltrSendingEmails::CustomFieldColumn(const QString& Caption)
{
    // the field's column, when the contact persons' table really has it
    ado::Query q(DataModule1->ADOConnection1);
    q.setReadOnly(true);
    // A column name cannot be bound as a parameter, so it has to become part of the SQL text. The
    // join returns the name from the database's own catalogue, and only when list_contact_man has
    // that column; the caption typed in the settings serves solely as a bound search value.
    q.setSql(QStringLiteral(
        "SELECT c.column_name FROM SETTING_ADD_FIELDS_MODULE f "
        "JOIN information_schema.columns c ON c.table_schema = 'dbo' AND c.table_name = 'list_contact_man' "
        "AND c.column_name = lower(CAST(f.ADD_FIELD_NAME AS text)) "
        "WHERE f.ID_MODULE = 0 AND (f.IS_DELETED = 0 OR f.IS_DELETED IS NULL) AND f.ADD_FIELD_CAPTION = :CAPTION"));
    q.paramByName(QStringLiteral("CAPTION")).setValue(Caption);
    q.open();
    if (q.isEmpty())
        return {};
    QString name = q.field(0).asString();
    // Quotes inside an identifier are doubled, as SQL requires: a column a"b becomes
    // LIST_CONTACT_MAN."a""b".
    return QStringLiteral("LIST_CONTACT_MAN.\"") + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Collects one condition per ticked criterion, joins them with the chosen operator and puts the
// user's access restriction in front. With company name "abc" and manager id 7 under AND, the
// user's part is " and ( COMPANY.COMPANY_NAME LIKE '%' || :F1 || '%' AND COMPANY.ID_MANAGER = :F2
// )" with F1 = "abc" and F2 = 7. The three id lookups run whether or not their boxes are ticked,
// so an error in one of them stops the whole build.
Tfrm_FiltrSendingEmails::Criteria Tfrm_FiltrSendingEmails::BuildCriteria()
{
    Criteria out;
    const QString op = ui->RadioButtonAnd->isChecked() ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    const int kind = IdByName(ADOQuery_if_id_tip_company, ui->DBComboBox1->currentText());
    const int status = IdByName(ADOQuery_WHERE_ID_SELECT_LIST_STATUS, ui->ComboBox_STATUS->currentText());
    const int manager = IdByName(ADOQuery_WHERE_ID_MANAGER, ui->ComboBox_managers->currentText());

    QStringList conditions;
    auto add = [&](const QString& condition, const QVariant& value) {
        // The number comes from the list size before the condition is appended, so names run F1,
        // F2, F3 without gaps even when criteria in between are unticked. Placeholder and
        // parameter must use the same name; the value itself never enters the SQL text.
        const QString name = QStringLiteral("F%1").arg(conditions.size() + 1);
        conditions << QString(condition).replace(QStringLiteral("%P"), QLatin1Char(':') + name);
        out.Parameters.insert(name, value);
    };
    auto contains = [&](QCheckBox* box, const char* column, const QString& text) {
        if (box->isChecked())
            add(QLatin1String(column) + QStringLiteral(" LIKE '%' || %P || '%'"), text);
    };
    contains(ui->CheckBox_comp, "COMPANY.COMPANY_NAME", ui->cxTextEdit1->text());
    contains(ui->CheckBox_address, "COMPANY.ADRES", ui->cxTextEdit2->text());
    contains(ui->CheckBox_rd, "COMPANY.ROD_DEYATEL", ui->cxTextEdit3->text());
    contains(ui->CheckBox_kl, "LIST_CONTACT_MAN.CONTACT_MAN_NAME", ui->cxTextEdit4->text());
    contains(ui->CheckBox_dolg, "LIST_CONTACT_MAN.DISCRIPTION_CONTACT_MAN", ui->cxTextEdit5->text());
    contains(ui->CheckBox_prim_kl, "LIST_CONTACT_MAN.DISCRIPTION_CONTACT_MAN2", ui->cxTextEdit6->text());
    contains(ui->CheckBox_city, "COMPANY.CITY", ui->cxTextEdit7->text());
    if (ui->CheckBox_tip_comp->isChecked())
        add(QStringLiteral("COMPANY.ID_VID_COMPANY = %P"), kind);
    if (ui->CheckBox_status_comp->isChecked())
        add(QStringLiteral("COMPANY.ID_LIST_STATUS_COMPANY = %P"), status);
    if (ui->CheckBox_id_manager->isChecked())
        add(QStringLiteral("COMPANY.ID_MANAGER = %P"), manager);
    contains(ui->CheckBox_sex, "LIST_CONTACT_MAN.SEX", ui->ComboBox_Sex->currentText());
    const std::tuple<QCheckBox*, QComboBox*, QLineEdit*> custom[] = {
        {ui->CheckBoxAddField1, ui->cbxAddField1, ui->editAddField1},
        {ui->CheckBoxAddField2, ui->cbxAddField2, ui->editAddField2},
        {ui->CheckBoxAddField3, ui->cbxAddField3, ui->editAddField3}};
    for (const auto& [box, field, edit] : custom) {
        // A ticked row without a chosen field has no column to compare, so it is passed over and
        // uses up no parameter number.
        if (!box->isChecked() || field->currentIndex() < 0)
            continue;
        try {
            const QString columnName = CustomFieldColumn(field->currentText());
            // The cast to citext makes the comparison ignore case and allows LIKE on columns that
            // are not text.
            if (!columnName.isEmpty())
                add(QStringLiteral("CAST(") + columnName + QStringLiteral(" AS citext) LIKE '%' || %P || '%'"),
                    edit->text());
        } catch (const std::exception&) {
            // a field that cannot be looked up adds nothing
        }
    }
    // Counts the user's criteria only; the access restriction added below is not included.
    out.Count = int(conditions.size());

    // the counterparties the user may take into a mailing, within what he may read
    QString visible = communications::BuildMailingCompanyWhere();
    // LoadCandidates appends its conditions to a statement that already has some, so the leading "
    // WHERE " is exchanged for " AND ": " WHERE X" becomes " AND X".
    const QString where = QStringLiteral(" WHERE ");
    if (visible.startsWith(where))
        out.Conditions = QStringLiteral(" AND ") + visible.mid(where.size());
    // The parentheses matter when the operator is OR: without them, AND would bind first and an
    // alternative such as "a OR b" could bring in rows outside the access restriction. With no
    // criteria the group is omitted, because empty parentheses are not valid SQL.
    if (!conditions.isEmpty())
        out.Conditions += QStringLiteral(" and ( ") + conditions.join(op) + QStringLiteral(" )");
    return out;
}

void Tfrm_FiltrSendingEmails::cxButton1Click()
{
    // The window assigned to RecipientsWindow takes precedence; qobject_cast gives null if it is
    // unset or of another class, and then the global instance is used.
    auto* recipients = qobject_cast<Tfrm_AddDetailSendingEmails*>(RecipientsWindow);
    if (!recipients)
        recipients = frm_AddDetailSendingEmails;
    if (!recipients) {
        DataModule1->ShowPlainMessage(QStringLiteral("Окно состава рассылки не открыто: фильтровать нечего."));
        return;
    }
    try {
        const Criteria c = BuildCriteria();
        recipients->LoadCandidates(c.Conditions, c.Parameters);
    } catch (const std::exception& e) {
        // the window stays open with its input
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
        return;
    }
    // Reached only after the candidates have loaded, so the recipients window shows its filter box
    // as ticked only when the filter is really in effect.
    recipients->ui->CheckBox_filtr->setVisible(true);
    recipients->ui->CheckBox_filtr->setChecked(true);
    accept();
}
