#include "Tfrm_SoftPhone.h"
#include "MailComposeDialog.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_SoftPhone.h"

Tfrm_SoftPhone* frm_SoftPhone = nullptr;

Tfrm_SoftPhone::Tfrm_SoftPhone(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SoftPhone>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    auto query = [&](const char* name, const char* sql) {
        auto* q = new ado::Query(connection, this);
        q->setObjectName(QLatin1String(name));
        q->setReadOnly(true);
        q->setSql(QLatin1String(sql));
        connect(q, &ado::DataSet::opened, this, &Tfrm_SoftPhone::ShowParties);
        return q;
    };
    ADOQuery_SELECT_COMPANY_INSERT =
        query("ADOQuery_SELECT_COMPANY_INSERT", "SELECT * FROM COMPANY WHERE ID_COMPANY =:ID_COMPANY");
    ADOQuery_CL_LIST_INSERT = query("ADOQuery_CL_LIST_INSERT",
                                    "select * from list_contact_man where list_contact_man.ID_CONTACT_MAN = :ID_CONTACT_MAN");
}

Tfrm_SoftPhone::~Tfrm_SoftPhone()
{
    if (frm_SoftPhone == this)
        frm_SoftPhone = nullptr;
}

bool Tfrm_SoftPhone::CONECT_LINE(int /*UserId*/)
{
    if (LineRegistered)
        return true;
    LineRegistered = true;
    ui->LabelStatus->setText(QStringLiteral("Линия подключена"));
    return true;
}

void Tfrm_SoftPhone::ChangePhoneState(bool On, bool /*Quiet*/)
{
    LineRegistered = On;
    ui->LabelStatus->setText(On ? QStringLiteral("Линия подключена") : QStringLiteral("Телефон выключен"));
}

void Tfrm_SoftPhone::ShowParties()
{
    auto first = [](ado::Query* q, const char* field) {
        return q->active() && !q->isEmpty() && q->fieldIndex(QLatin1String(field)) >= 0
                   ? q->fieldByName(QLatin1String(field)).asString()
                   : QString();
    };
    ui->LabelCompany->setText(first(ADOQuery_SELECT_COMPANY_INSERT, "COMPANY_NAME"));
    ui->LabelContact->setText(first(ADOQuery_CL_LIST_INSERT, "CONTACT_MAN_NAME"));
}

namespace communications {

void InstallCommunicationWindows()
{
    InstallWindowHook<Tfrm_SoftPhone>(QStringLiteral("Tfrm_SoftPhone"), &frm_SoftPhone);
    InstallMailSender();
}

} // namespace communications
