/*
 * Hands counterparties over to the user focused in the grid. CallerKind and the two card pointers
 * decide where the counterparty comes from: a live card for 0 or 1, otherwise the main window's
 * list, where the ticked rows can be taken together. ToolButton1Click reads the receiver's
 * department, checks the right to edit each counterparty and calls HandOver for it, which commits
 * on its own. After that the main list is refreshed and this window and the card are closed.
 */
#include "Tfrm_SendClient.h"
#include "CompanyCard.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "RightsReadOnce.h"
#include "Sendmessagetools.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SendClient.h"
#include <QDate>
#include <QGuiApplication>
#include <QScreen>

Tfrm_SendClient* frm_SendClient = nullptr;

namespace {
const QString NoticeText = QStringLiteral("Вам передана компания: ");
const QString UsersSql = QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME, E_MAIL FROM MANAGERS WHERE ENABLED = 'True'");
// Without a login window both ids are 0.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }
} // namespace

Tfrm_SendClient::Tfrm_SendClient(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SendClient>())
{
    ui->setupUi(this);
    ADOQuery1 = counterparties::NewListQuery(this, QStringLiteral("ADOQuery1"));
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    Users = counterparties::AddAdminList(ui->PanelGrid, QStringLiteral("cxGrid1"), QStringLiteral("cxGrid1DBTableView1"),
                                         DataSource1,
                                         {{"cxGrid1DBTableView1ID_MANAGER", "ID_MANAGER", "ID", 50},
                                          {"cxGrid1DBTableView1MANAGER_NAME", "MANAGER_NAME", " Ответственный", 260},
                                          {"cxGrid1DBTableView1e_mail", "E_MAIL", "e-mail", 200}},
                                         QStringLiteral("<Нет данных>"));
    Users.Column("cxGrid1DBTableView1e_mail")->setEditor(counterparties::MailLinkEditor());
    connect(ui->ToolButton1, &QPushButton::clicked, this, &Tfrm_SendClient::ToolButton1Click);
    // A double click obeys the button's enabled state, so once done() has disabled the button it
    // starts nothing.
    connect(Users.View, &grid::TableView::cellDoubleClicked, this, [this] {
        if (ui->ToolButton1->isEnabled())
            ToolButton1Click();
    });
    connect(Users.View, &grid::TableView::focusedRecordChanged, this, &Tfrm_SendClient::UpdatePreview);
    connect(ui->CheckBox_check_company, &QCheckBox::toggled, this, &Tfrm_SendClient::UpdatePreview);
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_SendClient::ButtonEdit_findChange);
}

Tfrm_SendClient::~Tfrm_SendClient()
{
    if (frm_SendClient == this)
        frm_SendClient = nullptr;
}

// An object that is not a QDialog becomes null here, and Card() then reports no card.
void Tfrm_SendClient::SetLegalCard(QObject* Card) { LegalCard = qobject_cast<QDialog*>(Card); }
void Tfrm_SendClient::SetPrivateCard(QObject* Card) { PrivateCard = qobject_cast<QDialog*>(Card); }

// The result is null for a CallerKind other than 0 and 1, and also for a card that was never set
// or has been destroyed. CalledFromCard() rests on this, so in these cases the main window's list
// is the source.
QDialog* Tfrm_SendClient::Card() const
{
    if (CallerKind == 0)
        return LegalCard;
    if (CallerKind == 1)
        return PrivateCard;
    return nullptr;
}

void Tfrm_SendClient::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    counterparties::KeepInsideScreen(this);
    FormShow();
}

void Tfrm_SendClient::FormShow()
{
    // from a card every ticked row of the main list would be the card's own counterparty
    if (CalledFromCard()) {
        // Unticking as well as disabling matters: a tick left over would otherwise stay set with
        // no way for the user to remove it.
        ui->CheckBox_check_company->setChecked(false);
        ui->CheckBox_check_company->setEnabled(false);
    }
    ButtonEdit_findChange();
}

void Tfrm_SendClient::done(int Result)
{
    // accept() and reject() both end in done(), so the button is off and the list of users closed
    // whichever way the window is left.
    ui->ToolButton1->setEnabled(false);
    ADOQuery1->close();
    QDialog::done(Result);
}

void Tfrm_SendClient::ButtonEdit_findChange()
{
    // Runs at show time and on each change of the search text, so the users on offer follow what
    // is typed.
    counterparties::ReopenWithKeyword(ADOQuery1, UsersSql, ui->ButtonEdit_find->text(), QStringLiteral("MANAGER_NAME"),
                                      QStringLiteral("ID_MANAGER"));
    UpdatePreview();
}

// The sources are tried in order: the id held by a TCompanyCard, the property CompanyId for a card
// of another class, then the current row of the main window's list. The result is 0 when that list
// is absent, closed or empty.
int Tfrm_SendClient::SingleCompanyId() const
{
    if (auto* card = qobject_cast<TCompanyCard*>(Card()))
        return card->CurrentCompanyId();
    if (CalledFromCard())
        return CompanyId;
    ado::DataSet* list = MainWindowLink ? MainWindowLink->CompanyListDataSet() : nullptr;
    if (!list || !list->active() || list->isEmpty())
        return 0;
    return list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
}

// Follows the order of SingleCompanyId, except that a card which is not a TCompanyCard yields an
// empty name, since only its id is known here.
QString Tfrm_SendClient::SingleCompanyName() const
{
    ado::DataSet* row = nullptr;
    if (auto* card = qobject_cast<TCompanyCard*>(Card()))
        row = card->ADOQuery1;
    else if (!CalledFromCard() && MainWindowLink)
        row = MainWindowLink->CompanyListDataSet();
    if (!row || !row->active() || row->isEmpty())
        return {};
    return row->fieldByName(QStringLiteral("COMPANY_NAME")).asString();
}

void Tfrm_SendClient::UpdatePreview()
{
    // Several counterparties have no single name to show, so the preview ends after the fixed
    // text; HandOver still puts the proper name into each message.
    const bool all = CallerKind == 3 && ui->CheckBox_check_company->isChecked();
    ui->cxMemo1->setPlainText(all ? NoticeText : NoticeText + SingleCompanyName());
}

// one counterparty handed over in one transaction: sender read, SEND_COMPANY, log row;
// the notice after it (its failure is ignored)
void Tfrm_SendClient::HandOver(int Company, const QString& CompanyName, int ReceiverId, int ReceiverDepartment)
{
    ado::Connection& connection = *DataModule1->ADOConnection1;
    {
        // The inner block ends the transaction before the notice is sent, so no trouble with the
        // message can undo a hand-over already made.
        ado::Transaction transaction(connection);
        ado::Query sender(&connection);
        // FOR UPDATE locks the row until the transaction ends. A second hand-over of the same
        // counterparty that takes this lock has to wait, so the sender logged below is the one
        // this hand-over replaces.
        sender.setSql(QStringLiteral("SELECT ID_MANAGER FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY FOR UPDATE"));
        sender.paramByName(QStringLiteral("ID_COMPANY")).setValue(Company);
        sender.open();
        if (sender.isEmpty())
            throw ado::Error(QStringLiteral("Контрагент с кодом %1 не найден.").arg(Company));
        // The sender is the manager stored with the counterparty, who need not be the user
        // pressing the button. It is read before SEND_COMPANY runs, for the log row.
        const QVariant senderId = sender.fieldByName(QStringLiteral("ID_MANAGER")).value();
        sender.close();
        ado::Query send(&connection);
        send.setSql(QStringLiteral("SELECT SEND_COMPANY(:ID_COMPANY, :ID_MANAGER, :id_group_company)"));
        send.paramByName(QStringLiteral("ID_COMPANY")).setValue(Company);
        send.paramByName(QStringLiteral("ID_MANAGER")).setValue(ReceiverId);
        send.paramByName(QStringLiteral("id_group_company")).setValue(ReceiverDepartment);
        // The function is run by opening the SELECT; its result is not read.
        send.open();
        send.close();
        ado::Command log(&connection);
        log.setCommandText(QStringLiteral(
            "INSERT INTO DRIVE_COMPANY (ID_MANAGER_SENDER, ID_MANAGER_RECEIVER, DATA_SEND, ID_COMPANY) "
            "VALUES (:ID_MANAGER_SENDER, :ID_MANAGER_RECEIVER, :DATA_SEND, :ID_COMPANY)"));
        log.paramByName(QStringLiteral("ID_MANAGER_SENDER")).setValue(senderId);
        log.paramByName(QStringLiteral("ID_MANAGER_RECEIVER")).setValue(ReceiverId);
        // The log gets the start of the current day, not the time of the click.
        log.paramByName(QStringLiteral("DATA_SEND")).setValue(QDate::currentDate().startOfDay());
        log.paramByName(QStringLiteral("ID_COMPANY")).setValue(Company);
        log.execute();
        transaction.commit();
    }
    // Counted after the commit and before the notice, so a hand-over whose message fails still
    // counts.
    ++HandedOver;
    try {
        const int message = SendUserMessage(ReceiverId, NoticeText + CompanyName);
        if (message > 0 && MainWindowLink)
            MainWindowLink->AddMessageStateHistory(message, 2);
    } catch (...) {
        // the notice is not the hand-over
    }
}

void Tfrm_SendClient::ToolButton1Click()
{
    const QVariant receiver = counterparties::FocusedValue(Users, QStringLiteral("ID_MANAGER"));
    if (!receiver.isValid())
        return;
    // Restarted on each click, because the closing message below depends on this count alone.
    HandedOver = 0;
    try {
        ado::Query department(DataModule1->ADOConnection1);
        department.setSql(QStringLiteral("SELECT ID_GROUP_COMPANY FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));
        department.paramByName(QStringLiteral("ID_MANAGER")).setValue(receiver.toInt());
        department.open();
        // A receiver who is no longer in MANAGERS gives department 0.
        const int receiverDepartment = department.isEmpty() ? 0
                                       : department.fieldByName(QStringLiteral("ID_GROUP_COMPANY")).asInteger();
        department.close();
        if (ui->CheckBox_check_company->isChecked() && CallerKind == 3 && MainWindowLink) {
            // the ticked rows as the counterparty grid shows them
            grid::TableView* view = MainWindowLink->CompanyListView();
            ado::DataSet* list = MainWindowLink->CompanyListDataSet();
            const int key = list->fieldIndex(QStringLiteral("ID_COMPANY"));
            const int name = list->fieldIndex(QStringLiteral("COMPANY_NAME"));
            TRightsReadOnce rights;
            // Rows the user may not edit are passed over without a message: of three ticked rows
            // with one not editable, HandedOver ends at 2. Each HandOver commits separately, so an
            // error in a later row leaves the earlier ones handed over.
            for (int record : TickedRecords(view, list)) {
                const int company = list->value(record, key).toInt();
                if (!DataModule1->CanEditRecord(1, currentUserId(), currentGroupId(), company, company))
                    continue;
                HandOver(company, list->value(record, name).toString(), receiver.toInt(), receiverDepartment);
            }
        } else {
            const int company = SingleCompanyId();
            if (!DataModule1->CanEditRecord(1, currentUserId(), currentGroupId(), company, company)) {
                // Tells a counterparty that does not exist from one the user may not edit. The
                // first ends in the catch below, the second in its own message; both leave the
                // window open.
                if (!counterparties::CompanyExists(company))
                    throw ado::Error(QStringLiteral("Контрагент с кодом %1 не найден.").arg(company));
                DataModule1->ShowInfoMessage(
                    QStringLiteral("У Вас недостаточно прав на редактирование выбранного контрагента."));
                return;
            }
            HandOver(company, SingleCompanyName(), receiver.toInt(), receiverDepartment);
        }
    } catch (const std::exception&) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка компания не передана :"));
        return;
    }
    // 0 can occur only on the path of the ticked rows, when none was ticked or none was editable;
    // a single HandOver either counts or throws.
    DataModule1->ShowPlainMessage(HandedOver > 0 ? QStringLiteral("Контрагент передан ")
                                                 : QStringLiteral("Ни один контрагент не передан: среди отмеченных "
                                                                  "нет контрагентов, которых Вы можете редактировать."));
    if (MainWindowLink)
        MainWindowLink->box_menu_refreshClick();
    // The card is kept in a local QPointer, so nothing of this window is needed after accept(),
    // and the pointer turns null if the card goes away meanwhile.
    QPointer<QDialog> card = Card();
    accept();
    if (card)
        card->close();
}
