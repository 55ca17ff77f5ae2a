/*
 * Sends a typed group name and description to a stored procedure and, when it succeeds, has the
 * open group list read again before the dialog closes. The procedure object is made once in the
 * constructor and used again by each click, so a failed attempt can be repeated with corrected
 * text.
 */
#include "Tfrm_AddGroupUsers.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_SelectGroupUser.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddGroupUsers.h"

Tfrm_AddGroupUsers* frm_AddGroupUsers = nullptr;

Tfrm_AddGroupUsers::Tfrm_AddGroupUsers(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddGroupUsers>()),
      ADOStoredProc_ADD_GROUPS_USERS(new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this))
{
    ui->setupUi(this);
    ADOStoredProc_ADD_GROUPS_USERS->setObjectName(QStringLiteral("ADOStoredProc_ADD_GROUPS_USERS"));
    ADOStoredProc_ADD_GROUPS_USERS->setProcedureName(QStringLiteral("ADD_GROUPS_USERS;1"));
    connect(ui->cxButton1, &QPushButton::clicked, this, &Tfrm_AddGroupUsers::cxButton1Click);
}

Tfrm_AddGroupUsers::~Tfrm_AddGroupUsers()
{
    // The pointer is cleared only while it names this dialog, so a newer one is not forgotten.
    if (frm_AddGroupUsers == this)
        frm_AddGroupUsers = nullptr;
}

void Tfrm_AddGroupUsers::cxButton1Click()
{
    try {
        ADOStoredProc_ADD_GROUPS_USERS->paramByName(QStringLiteral("@DISCRIPT_GROUP1")).setValue(ui->cxTextEdit1->text());
        ADOStoredProc_ADD_GROUPS_USERS->paramByName(QStringLiteral("@DISCRIPT_GROUP2"))
            .setValue(ui->cxMemo1->toPlainText());
        ADOStoredProc_ADD_GROUPS_USERS->execProc();
    } catch (const std::exception& e) {
        // the dialog stays open with what was typed
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка добавления  ") + ExceptionText(e));
        return;
    }
    // The list may not exist, as the dialog does not need it. Otherwise the procedure's return
    // value is handed to OpenGroups, which has to be read after execProc.
    if (frm_SelectGroupUser)
        frm_SelectGroupUser->OpenGroups(
            ADOStoredProc_ADD_GROUPS_USERS->paramByName(QStringLiteral("@RETURN_VALUE")).value().toInt());
    accept();
}
