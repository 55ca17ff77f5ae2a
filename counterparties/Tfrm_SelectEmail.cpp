/*
 * Lists the e-mail addresses of one counterparty and passes the chosen one on. The constructor
 * describes the table to the base picker in a Shape, lets Build set up the grid, then adds the
 * columns. When a choice is made, ChooseIntoCaller covers modes 2 and 5; for other modes it
 * returns false and leaves Error as it was.
 */
#include "Tfrm_SelectEmail.h"
#include "WindowHooks.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectEmail.h"
#include <QLineEdit>

Tfrm_SelectEmail* frm_SelectEmail = nullptr;

Tfrm_SelectEmail::Tfrm_SelectEmail(QWidget* Owner) : TChannelPicker(Owner), ui(std::make_unique<Ui::Tfrm_SelectEmail>())
{
    ui->setupUi(this);
    Shape s;
    s.Table = QStringLiteral("LIST_EMAIL_CLIENT");
    s.KeyField = QStringLiteral("id_email");
    s.CompanyField = QStringLiteral("ID_COMPANY");
    s.ValueField = QStringLiteral("email");
    s.SelectSql = QStringLiteral("SELECT id_email, email, ID_COMPANY, ID_CONTACT_MAN FROM LIST_EMAIL_CLIENT "
                                 "WHERE ID_COMPANY = :id_company ORDER BY id_email");
    s.EmptyText = QStringLiteral("<Нет e-mail в списке>");
    s.PersonCardClass = QStringLiteral("Tfrm_ContactManDiscript");
    s.CardReopen = QStringLiteral("ReopenEmails");
    // Build comes before the columns, because the view they are added to is taken from the base
    // only after it has run.
    Build(s, ui->cxGrid1, ui->verticalLayout, ui->Panel1);

    grid::TableView* v = cxGrid1DBTableView1;
    grid::Column* mail = v->addColumn(QStringLiteral("cxGrid1DBTableView1email"));
    mail->setFieldName(QStringLiteral("email"));
    mail->setCaption(QStringLiteral("E-mail"));
    mail->setWidth(280);
    mail->setFilteringAllowed(false);
    grid::EditorProperties link = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    // The field holds the bare address; the scheme comes from the prefix, and mailto is the one
    // scheme the link allows.
    link.prefix = QStringLiteral("mailto:");
    link.allowedSchemes = {QStringLiteral("mailto")};
    mail->setEditor(link);
    grid::Column* owner = v->addColumn(QStringLiteral("cxGrid1DBTableView1ID_CONTACT_MAN"));
    owner->setFieldName(QStringLiteral("ID_CONTACT_MAN"));
    owner->setCaption(QStringLiteral("Принадлежит"));
    owner->setWidth(200);
    owner->setFilteringAllowed(false);
}

Tfrm_SelectEmail::~Tfrm_SelectEmail()
{
    if (frm_SelectEmail == this)
        frm_SelectEmail = nullptr;
}

bool Tfrm_SelectEmail::ChooseIntoCaller(int Mode, QString& Error)
{
    const QString address = CurrentValue(QStringLiteral("email")).toString();
    switch (Mode) {
    case 2: {
        QDialog* dialog = WindowGlobal(QStringLiteral("Tfrm_InsertContactMen"));
        auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("Edit_email")) : nullptr;
        // A missing dialog and a dialog without the e-mail box end in the same message, and
        // nothing has been written by then.
        if (!edit) {
            Error = QStringLiteral("окно нового контактного лица не открыто.");
            return false;
        }
        edit->setText(address);
        // The box is locked because EmailId below records which row was chosen; typing over the
        // address would leave the text and the id disagreeing.
        edit->setReadOnly(true);
        dialog->setProperty("EmailId", CurrentValue(QStringLiteral("id_email")).toInt());
        return true;
    }
    case 5:
        WriteTargetField(address);
        return true;
    default:
        return false;
    }
}
