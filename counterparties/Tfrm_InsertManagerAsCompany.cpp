#include "Tfrm_InsertManagerAsCompany.h"
#include "AdminListView.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_InsertManagerAsCompany.h"
#include <QAction>
#include <QDateTime>
#include <QMetaObject>

Tfrm_InsertManagerAsCompany* frm_InsertManagerAsCompany = nullptr;

namespace {
const int PrivatePerson = 2;   // YUR_FIZ of a private person
}

Tfrm_InsertManagerAsCompany::Tfrm_InsertManagerAsCompany(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_InsertManagerAsCompany>())
{
    ui->setupUi(this);
    // two kinds of one name: the first row, the smallest key
    ADOQuery_SELECT_TYPE = counterparties::NewListQuery(
        this, QStringLiteral("ADOQuery_SELECT_TYPE"),
        QStringLiteral("SELECT ID_VID_COMPANY FROM VID_COMPANY WHERE DISCRIPTION = :TYPE_NAME ORDER BY ID_VID_COMPANY"));
    ADOStoredProc_ADD_MANAGER_AS_COMPANY = new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOStoredProc_ADD_MANAGER_AS_COMPANY->setObjectName(QStringLiteral("ADOStoredProc_ADD_MANAGER_AS_COMPANY"));
    ADOStoredProc_ADD_MANAGER_AS_COMPANY->setProcedureName(QStringLiteral("ADD_MANAGER_AS_COMPANY"));

    connect(ui->cxButtonAdd, &QPushButton::clicked, this, &Tfrm_InsertManagerAsCompany::cxButtonAddClick);
    connect(ui->dxBarButtonAdd, &QAction::triggered, this, &Tfrm_InsertManagerAsCompany::cxButtonAddClick);
    connect(ui->cxButtonCancel, &QPushButton::clicked, this, &QDialog::close);
}

Tfrm_InsertManagerAsCompany::~Tfrm_InsertManagerAsCompany()
{
    if (frm_InsertManagerAsCompany == this)
        frm_InsertManagerAsCompany = nullptr;
}

void Tfrm_InsertManagerAsCompany::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    counterparties::KeepInsideScreen(this);
    // the data module's kinds read again; none chosen at first
    DataModule1->FillComboFromQuery(DataModule1->ADOQuery_SELECT_TIP_COMPANY, ui->cxLookupComboBoxType,
                                    QStringLiteral("DISCRIPTION"));
    ui->cxLookupComboBoxType->setCurrentIndex(-1);
}

// the chosen kind's key by the name shown; null when none is chosen or none has that name
QVariant Tfrm_InsertManagerAsCompany::ChosenTypeId()
{
    if (ui->cxLookupComboBoxType->currentIndex() < 0)
        return QVariant();
    ado::Query& q = *ADOQuery_SELECT_TYPE;
    q.close();
    q.paramByName(QStringLiteral("TYPE_NAME")).setValue(ui->cxLookupComboBoxType->currentText());
    q.open();
    const QVariant id = q.isEmpty() ? QVariant() : QVariant(q.fieldByName(QStringLiteral("ID_VID_COMPANY")).asInteger());
    q.close();
    return id;
}

void Tfrm_InsertManagerAsCompany::cxButtonAddClick()
{
    try {
        const QVariant type = ChosenTypeId();
        ado::StoredProc& p = *ADOStoredProc_ADD_MANAGER_AS_COMPANY;
        auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
        set("ID_ADDED_MANAGER", ManagerId);
        set("COMPANY_NAME", CompanyName);
        set("YUR_FIZ", PrivatePerson);
        // the one who adds the card is its responsible user and its creator
        set("ID_MANAGER", frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
        set("MANAGER_NAME_CREATER_COMPANY", frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString());
        set("ID_VID_COMPANY", type);
        set("DATA_INPUT", QDateTime::currentDateTime());
        p.execProc();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        return;
    }
    // an open project card shows the new payee's payments again; its failures do not matter here
    if (QDialog* card = WindowGlobal(QStringLiteral("Tfrm_Project"))) {
        try {
            QMetaObject::invokeMethod(card, "RefreshPaymentsList", Qt::DirectConnection);
        } catch (...) {
        }
    }
    close();
}
