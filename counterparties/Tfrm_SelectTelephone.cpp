/*
 * Lists the phone numbers of one counterparty with their type and owner, and passes the chosen one
 * on. The constructor describes the table to the base picker, calls Build, then adds the columns
 * and prepares a second query for the phone types. That query is opened on show, when its rows
 * become the choices of the type column. ChooseIntoCaller then writes the number to the place the
 * mode asks for.
 */
#include "Tfrm_SelectTelephone.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectTelephone.h"
#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>

Tfrm_SelectTelephone* frm_SelectTelephone = nullptr;

Tfrm_SelectTelephone::Tfrm_SelectTelephone(QWidget* Owner)
    : TChannelPicker(Owner), ui(std::make_unique<Ui::Tfrm_SelectTelephone>())
{
    ui->setupUi(this);
    Shape s;
    s.Table = QStringLiteral("LIST_TELEPHONES");
    s.KeyField = QStringLiteral("ID_TELPHONE");
    s.CompanyField = QStringLiteral("id_company");
    s.ValueField = QStringLiteral("telephone");
    s.SelectSql = QStringLiteral("SELECT id_company, telephone, fax, ID_TELPHONE, ID_CONTACT_MAN FROM LIST_TELEPHONES "
                                 "WHERE id_company = :id_company ORDER BY ID_TELPHONE");
    s.EmptyText = QStringLiteral("<Нет телефонов в списке>");
    s.PersonCardClass = QStringLiteral("Tfrm_ContactManDiscript");
    s.CardReopen = QStringLiteral("ReopenPhones");
    s.PostNewRowAtOnce = true;
    s.PostAtOnceFields = {QStringLiteral("fax")};
    Build(s, ui->cxGrid1, ui->verticalLayout, ui->Panel1);

    // The query is only prepared here. Without a data module it gets no connection, so the window
    // can still be constructed; opening waits for showEvent.
    ADOQuery_tip_telephones = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_tip_telephones->setObjectName(QStringLiteral("ADOQuery_tip_telephones"));
    ADOQuery_tip_telephones->setSql(
        QStringLiteral("SELECT TIP_TELEPHONES FROM LIST_TIP_TELEPHONES ORDER BY ID_LIST_TIP_LELEPHONES"));
    ADOQuery_tip_telephones->setReadOnly(true);

    grid::TableView* v = cxGrid1DBTableView1;
    // The field name also forms the column's object name: "fax" gives cxGrid1DBTableView1fax. The
    // new column is returned for further settings, which the calls below do not need.
    auto add = [v](const char* field, const QString& caption, int width) {
        grid::Column* c = v->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setCaption(caption);
        c->setWidth(width);
        c->setFilteringAllowed(false);
        return c;
    };
    add("telephone", QStringLiteral(" Телефон"), 200);
    add("fax", QStringLiteral("Тип"), 130);
    add("ID_CONTACT_MAN", QStringLiteral("Принадлежит"), 190);
}

Tfrm_SelectTelephone::~Tfrm_SelectTelephone()
{
    if (frm_SelectTelephone == this)
        frm_SelectTelephone = nullptr;
}

void Tfrm_SelectTelephone::showEvent(QShowEvent* event)
{
    TChannelPicker::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored, and needs no new reading of the types.
    if (event->spontaneous())
        return;
    // the types for the "Тип" drop-down, stored as their names
    try {
        // Closing first makes open run the query again, so types added since the last show appear
        // in the drop-down.
        ADOQuery_tip_telephones->close();
        ADOQuery_tip_telephones->open();
        grid::Column* type = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("fax"));
        grid::EditorProperties p = type->editor();
        // The old entries are dropped first, or each show would add the whole list once more.
        p.lookupItems.clear();
        for (int row = 0; ADOQuery_tip_telephones->hasRecord(row); ++row) {
            // Column 0 is TIP_TELEPHONES, the only one selected. The name serves as both stored
            // value and label, so renaming a type does not change phones already saved with the
            // old name.
            const QVariant name = ADOQuery_tip_telephones->value(row, 0);
            p.lookupItems.append(views::LookupItem{name, name.toString()});
        }
        type->setEditor(p);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

bool Tfrm_SelectTelephone::ChooseIntoCaller(int Mode, QString& Error)
{
    const QString number = CurrentValue(QStringLiteral("telephone")).toString();
    switch (Mode) {
    case 2:
    case 3: {
        QDialog* dialog = WindowGlobal(QStringLiteral("Tfrm_InsertContactMen"));
        if (!dialog) {
            Error = QStringLiteral("окно нового контактного лица не открыто.");
            return false;
        }
        // The digit picks one of the dialog's two sets of phone controls. Mode 3 gives "2", hence
        // Edit_tel_kl2, ComboBox_tip_tel2 and the two code boxes ending in _2, and the id goes to
        // Phone2Id.
        const QString n = Mode == 2 ? QStringLiteral("1") : QStringLiteral("2");
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit_tel_kl") + n);
        auto* type = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox_tip_tel") + n);
        // Both controls are checked before the first write, so a failure leaves the dialog as it
        // was.
        if (!edit || !type) {
            Error = QStringLiteral("в окне нового контактного лица нет полей телефона.");
            return false;
        }
        edit->setText(number);
        // If the combo box is not editable, a type missing from its list leaves its selection
        // unchanged.
        type->setCurrentText(CurrentValue(QStringLiteral("fax")).toString());
        dialog->setProperty(Mode == 2 ? "Phone1Id" : "Phone2Id", CurrentValue(QStringLiteral("ID_TELPHONE")).toInt());
        // The code boxes are optional: one that is not found is skipped without an error. Those
        // found are locked along with the number and type, so that the entry keeps matching the
        // stored phone id.
        for (const QString& name : {QStringLiteral("Edit_code_cont_kl_") + n, QStringLiteral("Edit_code_citi_kl_") + n})
            if (auto* code = dialog->findChild<QLineEdit*>(name))
                code->setReadOnly(true);
        edit->setReadOnly(true);
        type->setEnabled(false);
        return true;
    }
    case 4:
        // The number is set through the text property by name, so the target may be any control
        // that has one.
        if (TargetControl)
            TargetControl->setProperty("text", number);
        return true;
    case 5:
        // Mode 5 does the same as mode 4 and also writes the number to the target field, so the
        // control and the data agree.
        if (TargetControl)
            TargetControl->setProperty("text", number);
        WriteTargetField(number);
        return true;
    default:
        return false;
    }
}
