// Dialling from the main window: the softphone made on first need, connected to the
// user's line, given the number to call and the counterparty and contact person it
// concerns, then shown; "Телефон" and "Телефония".
#include "ErrorText.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

QDialog* softPhone() { return WindowGlobal(QStringLiteral("Tfrm_SoftPhone")); }

// the softphone, made now with the main window as its owner, into frm_SoftPhone
QDialog* makeSoftPhone(QWidget* owner)
{
    const TWindowHook hook = NeighbourServices().WindowHooks.value(QStringLiteral("Tfrm_SoftPhone"));
    if (!hook.Create)
        throw TWindowError(QStringLiteral("Tfrm_SoftPhone: окно не подключено к программе."));
    QDialog* phone = hook.Create();
    phone->setParent(owner, phone->windowFlags() | Qt::Window);
    if (hook.StoreGlobal)
        hook.StoreGlobal(phone);
    return phone;
}

bool callBool(QObject* target, const char* method, int argument, bool withArgument)
{
    bool result = false;
    if (withArgument)
        QMetaObject::invokeMethod(target, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result), Q_ARG(int, argument));
    else
        QMetaObject::invokeMethod(target, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result));
    return result;
}

void reopenWith(QDialog* phone, const char* query, const char* parameter, int value)
{
    auto* q = qobject_cast<ado::Query*>(FindComponent(phone, QLatin1String(query)));
    if (!q)
        return;
    q->close();
    q->paramByName(QLatin1String(parameter)).setValue(value);
    q->open();
}

} // namespace

void Tfrm_MainWindow::BuildTelephony()
{
    ADOQuery_GetContactMen = new ado::Query(nullptr, this);
    ADOQuery_GetContactMen->setObjectName(QStringLiteral("ADOQuery_GetContactMen"));
    ADOQuery_GetContactMen->setReadOnly(true);
    ADOQuery_GetContactMen->setSql(QStringLiteral("SELECT * FROM dbo.LIST_CONTACT_MAN where ID_CONTACT_MAN = :id_contact_man"));
    ADOQuery_Phones = new ado::Query(nullptr, this);
    ADOQuery_Phones->setObjectName(QStringLiteral("ADOQuery_Phones"));
    ADOQuery_Phones->setReadOnly(true);
    // the phones in the order they were added
    ADOQuery_Phones->setSql(
        QStringLiteral("select * from list_telephones where id_company =:id_company ORDER BY ID_TELPHONE"));
    connect(ui->BarLargeButton_SIPLIST, &QAction::triggered, this, [this] { BarLargeButton_SIPLISTClick(); });
    // "Открыть телефон" on the ribbon's main tab and the phone button of the status bar
    const QIcon phoneIcon = style()->standardIcon(QStyle::SP_MediaVolume);
    auto* openPhone = new QAction(phoneIcon, QStringLiteral("Открыть телефон"), this);
    openPhone->setObjectName(QStringLiteral("dxBarButton131"));
    connect(openPhone, &QAction::triggered, this, [this] { dxBarButton131Click(); });
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarCommunity")))
        bar->addAction(openPhone);
    auto* phoneButton = new QToolButton(ui->StatusBar1);
    phoneButton->setObjectName(QStringLiteral("ButtonStatusBarPhone"));
    phoneButton->setIcon(phoneIcon);
    phoneButton->setToolTip(QStringLiteral("Открыть телефон"));
    phoneButton->setAccessibleName(QStringLiteral("Открыть телефон"));
    phoneButton->setAutoRaise(true);
    connect(phoneButton, &QToolButton::clicked, this, [this] { dxBarButton131Click(); });
    ui->StatusBar1->addPermanentWidget(phoneButton);
}

void Tfrm_MainWindow::dxBarButton131Click()
{
    DialPhoneNumber(0, 0, GetCurrentUserId(), QString());
    ui->LeftMenuPanelCaption->hide();
}

QString Tfrm_MainWindow::PickPhoneNumber(int& CompanyId, int& ContactManId)
{
    // 1. only a contact person: the counterparty is his
    if (CompanyId < 1 && ContactManId > 0) {
        ADOQuery_GetContactMen->close();
        ADOQuery_GetContactMen->paramByName(QStringLiteral("id_contact_man")).setValue(ContactManId);
        ADOQuery_GetContactMen->open();
        if (!ADOQuery_GetContactMen->isEmpty())
            CompanyId = ADOQuery_GetContactMen->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    }
    if (CompanyId < 1)
        return {};
    // 2. the counterparty's phones: the main one (of the person when one is given),
    // else the first phone, or any phone of the person
    ado::Query& phones = *ADOQuery_Phones;
    phones.close();
    phones.paramByName(QStringLiteral("id_company")).setValue(CompanyId);
    phones.open();
    if (phones.isEmpty())
        return {};
    const int person = ContactManId;
    auto isMain = [&phones](int row) { return phones.value(row, phones.fieldIndex(QStringLiteral("ISMAIN"))).toBool(); };
    auto ofPerson = [&phones, person](int row) {
        return phones.value(row, phones.fieldIndex(QStringLiteral("ID_CONTACT_MAN"))).toInt() == person;
    };
    int chosen = -1;
    for (int row = 0; phones.hasRecord(row) && chosen < 0; ++row)
        if (isMain(row) && (person <= 0 || ofPerson(row)))
            chosen = row;
    for (int row = 0; phones.hasRecord(row) && chosen < 0; ++row)
        if (person <= 0 || ofPerson(row))
            chosen = row;
    if (chosen < 0)
        return {};
    phones.setRecNo(chosen);
    if (ContactManId <= 0)
        ContactManId = phones.fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger();
    return phones.fieldByName(QStringLiteral("telephone")).asString();
}

void Tfrm_MainWindow::DialPhoneNumber(int CompanyId, int ContactManId, int UserId, const QString& Number)
{
    // 1. the user's SIP line (the data module has said why when there is none)
    if (!DataModule1->CheckSipLine(UserId))
        return;
    try {
        const bool showPanel = frm_ConectWindow && frm_ConectWindow->ShowPhonePanel;
        // 2. made on first need
        QDialog* phone = softPhone();
        if (showPanel && !phone)
            phone = makeSoftPhone(this);
        // 3. connected, given the number and the parties, shown
        if (phone && (callBool(phone, "IsPhoneConnected", 0, false) || showPanel)) {
            if (!callBool(phone, "CONECT_LINE", UserId, true))
                return;
            QString number = Number;
            if (number.isEmpty() && (CompanyId > 0 || ContactManId > 0)) {
                try {
                    number = PickPhoneNumber(CompanyId, ContactManId);
                } catch (const std::exception&) {
                    number.clear();   // the softphone opens without a number
                }
            }
            reopenWith(phone, "ADOQuery_SELECT_COMPANY_INSERT", "ID_COMPANY", CompanyId);
            reopenWith(phone, "ADOQuery_CL_LIST_INSERT", "ID_CONTACT_MAN", ContactManId);
            if (auto* uri = qobject_cast<QLineEdit*>(FindComponent(phone, QStringLiteral("FEdtSipUri"))))
                uri->setText(number);
            phone->setEnabled(true);
            phone->show();
            phone->raise();
            return;
        }
        // 4. the phone is off: the advice, and the softphone to switch it on
        DataModule1->ShowPhoneStatusMessage(
            false, QStringLiteral("Рекомендуем предварительно включить Ваш телефон. Для этого нажмите кнопку включения "
                                  "телефона в панели [Программный телефон]."));
        if (!phone)
            phone = makeSoftPhone(this);
        phone->show();
        phone->raise();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::CloseSoftPhone()
{
    if (QDialog* phone = softPhone())
        phone->close();
}

void Tfrm_MainWindow::BarLargeButton_SIPLISTClick()
{
    try {
        TModalWindow window(QStringLiteral("Tfrm_ListSipChanel"), false);
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}
