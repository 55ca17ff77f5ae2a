// The deal card's contacts of the counterparty (web address, phones, e-mails), the
// buttons of the counterparty and of the two users, and the service commands "Новая",
// "Поручить" and "Печать". The counterparty's phones and e-mails are written only with
// the user's edit right on the counterparty.
#include "Tfrm_DealCard.h"
#include "CardDialogSupport.h"
#include "ChannelListSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "report/Report.h"
#include "ui_Tfrm_DealCard.h"
#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <exception>

namespace {

// PrintClick opens this path under the LocalMachine root and spells the same path out again in its
// error message, so a change here has to be made there too.
const QString ConstantKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");

// the web address opens only as an http(s) link
grid::EditorProperties WebLink()
{
    // Only the open button of the web address uses these properties. They are handed to
    // grid::openHyperlink together with the text, so the prefix and the scheme list stay in one
    // place. An address with the scheme ftp, for example, is not in the list.
    grid::EditorProperties web = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    web.prefix = QStringLiteral("http://");
    web.allowedSchemes = {QStringLiteral("http"), QStringLiteral("https")};
    return web;
}

// Builds one grid with one table view over List. The holder must already have a layout, because
// the grid is added to it without a check. The grid belongs to the holder and the data source to
// Owner, here the card. The view's name is derived from the grid's: "cxGridPhones" gives
// "cxGridPhonesDBTableView1".
grid::TableView* NewContactGrid(QWidget* Holder, const QString& Name, ado::Query* List, QObject* Owner)
{
    auto* g = new grid::Grid(Holder);
    g->setObjectName(Name);
    Holder->layout()->addWidget(g);
    grid::TableView* v = g->addView<grid::TableView>(Name + QStringLiteral("DBTableView1"));
    v->setDataSource(new ado::DataSource(List, Owner));
    v->setColumnAutoWidth(true);
    return v;
}

// Reads a field of the current row and gives an empty string when the query is closed or has no
// row. Callers can therefore use it after a lookup that found nothing or did not open.
QString text(ado::Query* Query, const char* Field)
{
    return Query->active() && !Query->isEmpty() ? Query->fieldByName(QLatin1String(Field)).asString() : QString();
}

} // namespace

// Creates the queries, editors, grids and menu, and opens no query; OpenContacts does that once
// the counterparty is known. The order matters: the queries must exist before the grids that show
// them, and both views before the person list is attached to them.
void Tfrm_DealCard::BuildContacts()
{
    auto* conn = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    // Helper for the queries that are filtered by the counterparty. It touches the ID_COMPANY
    // parameter without asking whether the SQL has one, so the phone types and the print query,
    // which have no such parameter, are set up by hand.
    auto query = [this, conn](const char* name, const QString& sql, bool readOnly) {
        auto* q = new ado::Query(conn, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        q->setReadOnly(readOnly);
        q->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
        return q;
    };
    ADOQuery_WEB = query("ADOQuery_WEB", QStringLiteral("SELECT URL_COMPANY FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"),
                         true);
    ADOQuery_TELEPHONES = query("ADOQuery_TELEPHONES", QStringLiteral(
        "SELECT id_company, telephone, fax, ID_TELPHONE, ID_CONTACT_MAN, ADD_TEL_NUMBER FROM list_telephones\n"
        "WHERE id_company = :ID_COMPANY ORDER BY ID_TELPHONE"), false);
    // The update table and the key field tell the query where an edited row is written and which
    // row it is. ID_TELPHONE must therefore stay in the SELECT list, although no column shows it.
    ADOQuery_TELEPHONES->setUpdateTable(QStringLiteral("LIST_TELEPHONES"));
    ADOQuery_TELEPHONES->setKeyFields({QStringLiteral("ID_TELPHONE")});
    // The phone types are the same for every counterparty, so this query takes no parameter and is
    // missing from the loop in OpenContacts. It is loaded through the AfterOpen handler of the
    // phones.
    ADOQuery_TIP_TELEPHONES = new ado::Query(conn, this);
    ADOQuery_TIP_TELEPHONES->setObjectName(QStringLiteral("ADOQuery_TIP_TELEPHONES"));
    ADOQuery_TIP_TELEPHONES->setSql(QStringLiteral("SELECT * FROM LIST_TIP_TELEPHONES ORDER BY ID_LIST_TIP_LELEPHONES"));
    ADOQuery_CONTACT_MAN = query("ADOQuery_CONTACT_MAN", QStringLiteral(
        "SELECT * FROM list_contact_man WHERE ID_COMPANY = :ID_COMPANY ORDER BY CONTACT_MAN_NAME, ID_CONTACT_MAN"), true);
    ADOQuery_EMAIL = query("ADOQuery_EMAIL", QStringLiteral(
        "SELECT id_email, email, ID_COMPANY, ID_CONTACT_MAN FROM LIST_EMAIL_CLIENT WHERE ID_COMPANY = :ID_COMPANY\n"
        "ORDER BY id_email"), false);
    ADOQuery_EMAIL->setUpdateTable(QStringLiteral("LIST_EMAIL_CLIENT"));
    ADOQuery_EMAIL->setKeyFields({QStringLiteral("id_email")});
    // a change is written only with the right on the counterparty
    for (ado::Query* list : {ADOQuery_TELEPHONES, ADOQuery_EMAIL})
        list->BeforePost = [this](ado::DataSet&) {
            // The right is asked at the moment of posting and for the counterparty of that moment,
            // so the save button and Enter in a cell meet the same test. Throwing stops the post;
            // saveContactRow catches the exception, shows its text and returns false.
            if (!channels::MayWrite(CompanyId()))
                throw std::runtime_error(channels::NoEditRight.toStdString());
        };

    // the print query: the deal with its counterparty (inner join), never a password column
    ADOQuery_DealPrint = new ado::Query(conn, this);
    ADOQuery_DealPrint->setObjectName(QStringLiteral("ADOQuery_DealPrint"));
    // MANAGERS is joined twice under two aliases, once for the counterparty's manager and once for
    // the creator of the deal, hence the renamed columns. The left joins keep a deal whose type,
    // status or user is not found and leave those columns null, while a deal without a matching
    // COMPANY row yields no row at all.
    ADOQuery_DealPrint->setSql(QStringLiteral(
        "SELECT LIST_DEAL.*, COMPANY.COMPANY_NAME, COMPANY.ID_MANAGER AS ID_MANAGER_COMPANY,\n"
        " MANAGERS_COMPANY.MANAGER_NAME, MANAGERS_ADD.MANAGER_NAME AS MANAGER_NAME_ADD, LIST_TYPE_DEAL.TYPE_DEAL,\n"
        " LIST_STATUS_DEAL.STATUS_DEAL\n"
        "FROM LIST_DEAL\n"
        " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_DEAL.ID_COMPANY)\n"
        " LEFT JOIN MANAGERS MANAGERS_COMPANY ON (MANAGERS_COMPANY.ID_MANAGER = COMPANY.ID_MANAGER)\n"
        " LEFT JOIN MANAGERS MANAGERS_ADD ON (MANAGERS_ADD.ID_MANAGER = LIST_DEAL.ID_MANAGER_ADD)\n"
        " LEFT JOIN LIST_TYPE_DEAL ON (LIST_TYPE_DEAL.ID_TYPE_DEAL = LIST_DEAL.ID_TYPE_DEAL)\n"
        " LEFT JOIN LIST_STATUS_DEAL ON (LIST_STATUS_DEAL.ID_STATUS_DEAL = LIST_DEAL.ID_STATUS_DEAL)\n"
        "WHERE LIST_DEAL.ID_DEAL = :ID_DEAL"));
    ADOQuery_DealPrint->paramByName(QStringLiteral("ID_DEAL")).setDataType(QMetaType::Int);

    // the counterparty and the two users
    m_companyEditor = PlaceButtonEditor(ui->cxDBButtonEditCompany, {grid::EditorButton{}});
    m_companyEditor->setObjectName(QStringLiteral("cxDBButtonEditCompanyEditor"));
    connect(m_companyEditor, &grid::ButtonEditor::buttonClicked, this, [this](int) { CompanyButtonClick(); });
    // button 0 calls (hidden), button 1 writes a message
    const QList<grid::EditorButton> userButtons = {grid::EditorButton{},
                                                   grid::EditorButton{grid::EditorButton::Text, QStringLiteral("✉")}};
    m_responsibleEditor = PlaceButtonEditor(ui->cxButtonEditResponsible, userButtons);
    m_creatorEditor = PlaceButtonEditor(ui->cxButtonEditCreator, userButtons);
    // The pair's second value decides which user the handler works for: true for the responsible
    // one, false for the creator. It is copied into the lambda as r, because before C++20 a
    // structured binding cannot be captured by its own name.
    for (auto [editor, responsible] : {std::pair{m_responsibleEditor, true}, std::pair{m_creatorEditor, false}}) {
        // The call button is hidden and not left out, so the message button keeps index 1. The
        // handler below tells the two apart by index alone; removing button 0 would turn a click
        // on the envelope into a call.
        editor->buttons().at(0)->hide();
        editor->buttons().at(1)->setToolTip(QStringLiteral("Написать сообщение"));
        connect(editor, &grid::ButtonEditor::buttonClicked, this, [this, r = responsible](int index) {
            index == 0 ? UserCallClick(r) : UserMessageClick(r);
        });
    }

    // "Web:"
    connect(ui->ButtonWebRefresh, &QToolButton::clicked, this, [this] { WebRefreshClick(); });
    // The address is taken from the editor's text and not from the query. An address that could
    // not be opened is reported, while an empty field stays silent, since there is nothing to
    // open.
    connect(ui->ButtonWebOpen, &QToolButton::clicked, this, [this] {
        if (!grid::openHyperlink(ui->cxDBHyperLinkEditWeb->text(), WebLink()) && !ui->cxDBHyperLinkEditWeb->text().isEmpty())
            DataModule1->ShowInfoMessage(QStringLiteral("Адрес не открыт: ") + ui->cxDBHyperLinkEditWeb->text());
    });

    // the phones
    cxGridPhonesView = NewContactGrid(ui->cxGridPhones, QStringLiteral("cxGridPhones"), ADOQuery_TELEPHONES, this);
    channels::AddColumn(cxGridPhonesView, QStringLiteral("telephone"), QStringLiteral("Телефон"));
    channels::AddColumn(cxGridPhonesView, QStringLiteral("ADD_TEL_NUMBER"), QStringLiteral("Доб."));
    // The FAX field holds the phone type here, which is why its caption is "Тип".
    channels::AddColumn(cxGridPhonesView, QStringLiteral("FAX"), QStringLiteral("Тип"));
    channels::AddColumn(cxGridPhonesView, QStringLiteral("ID_CONTACT_MAN"), QStringLiteral("Принадлежит"));
    // the phone types after the phones; the type is stored as its text
    ADOQuery_TELEPHONES->AfterOpen = [this](ado::DataSet&) {
        // Hooked to the opening of the phones, so the type list is loaded again whenever the
        // phones are reopened, for instance by OpenContacts after a change of counterparty. It
        // needs cxGridPhonesView, which is why it is set after the grid has been built.
        channels::ReloadPhoneTypes(ADOQuery_TIP_TELEPHONES, cxGridPhonesView);
    };
    // the e-mails
    cxGridEmailView = NewContactGrid(ui->cxGridEmail, QStringLiteral("cxGridEmail"), ADOQuery_EMAIL, this);
    channels::AddEmailColumn(cxGridEmailView, QStringLiteral("E-Mail"));
    channels::AddColumn(cxGridEmailView, QStringLiteral("ID_CONTACT_MAN"), QStringLiteral("Принадлежит"));
    // "Принадлежит" names the counterparty's persons
    channels::ShowPersonsAsOwners(ADOQuery_CONTACT_MAN, {cxGridPhonesView, cxGridEmailView}, this);
    // Enter in a cell stores the row
    channels::SaveOnEnter(cxGridPhonesView, [this] { PhoneSaveClick(); });
    // The bool result can be dropped in these handlers, because saveContactRow has already shown
    // the error when it returns false.
    channels::SaveOnEnter(cxGridEmailView, [this] { EmailSaveClick(); });
    // The table holds pointers to void methods without parameters. PhoneSaveClick and
    // EmailSaveClick return bool and do not fit that type, so they are connected separately below.
    // A new button with a void handler needs only one more row.
    for (auto [button, handler] : std::initializer_list<std::pair<QToolButton*, void (Tfrm_DealCard::*)()>>{
             {ui->ButtonPhoneAdd, &Tfrm_DealCard::PhoneAddClick},
             {ui->ButtonPhoneRefresh, &Tfrm_DealCard::PhoneRefreshClick},
             {ui->ButtonPhoneDelete, &Tfrm_DealCard::PhoneDeleteClick},
             {ui->ButtonPhoneCall, &Tfrm_DealCard::PhoneCallClick},
             {ui->ButtonEmailAdd, &Tfrm_DealCard::EmailAddClick},
             {ui->ButtonEmailRefresh, &Tfrm_DealCard::EmailRefreshClick},
             {ui->ButtonEmailDelete, &Tfrm_DealCard::EmailDeleteClick},
             {ui->ButtonEmailWrite, &Tfrm_DealCard::EmailWriteClick}})
        connect(button, &QToolButton::clicked, this, [this, h = handler] { (this->*h)(); });
    connect(ui->ButtonPhoneSave, &QToolButton::clicked, this, [this] { PhoneSaveClick(); });
    connect(ui->ButtonEmailSave, &QToolButton::clicked, this, [this] { EmailSaveClick(); });
    // the e-mails are hidden in the built-in arrangement
    ui->GroupBoxEmail->hide();

    // "Управление"
    auto* menu = new QMenu(ui->dxBarSubItemControl);
    menu->setObjectName(QStringLiteral("dxBarPopupMenuControl"));
    // The action is taken by reference to a pointer, so each call fills the member field passed in
    // and other code can reach the command later. The inner lambda copies the handler, because the
    // parameter is gone by the time the menu item is clicked.
    auto item = [&](QAction*& action, const char* name, const QString& caption, void (Tfrm_DealCard::*handler)()) {
        action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    item(dxBarButtonNew, "dxBarButtonNew", QStringLiteral("Новая"), &Tfrm_DealCard::NewDealClick);
    item(dxBarButtonReassign, "dxBarButtonReassign", QStringLiteral("Поручить"), &Tfrm_DealCard::ReassignClick);
    menu->addSeparator();
    item(dxBarButtonPrint, "dxBarButtonPrint", QStringLiteral("Печать"), &Tfrm_DealCard::PrintClick);
    ui->dxBarSubItemControl->setMenu(menu);
}

// Loads the contacts for the counterparty of the current deal row. It has to run after the deal
// row is open; otherwise CompanyId() is 0 and the lists are asked for counterparty 0.
void Tfrm_DealCard::OpenContacts()
{
    const int company = CompanyId();
    for (ado::Query* q : {ADOQuery_WEB, ADOQuery_TELEPHONES, ADOQuery_CONTACT_MAN, ADOQuery_EMAIL})
        quietly([q, company] {
            // Closing first makes the new parameter value take effect on the open. It also means
            // that a list whose open fails stays closed and does not go on showing the rows of the
            // previous counterparty.
            q->close();
            q->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
            q->open();
        });
    // The web editor is filled by hand here, so its text must be set again after each reopening of
    // ADOQuery_WEB. When that query is closed or empty, text() clears the editor.
    ui->cxDBHyperLinkEditWeb->setText(text(ADOQuery_WEB, "URL_COMPANY"));
}

// --- the counterparty and the users ---

void Tfrm_DealCard::CompanyButtonClick()
{
    // Opens the counterparty's card only after a check of the read right. An error during the
    // check is shown and ends the click, so it never counts as permission.
    const int company = CompanyId();
    bool allowed = false;
    try {
        // The comparison comes first, so a deal without a counterparty never reaches the rights
        // check: CompanyId() is 0, allowed stays false and the user sees the "no rights" message.
        // Without a connection window the group is passed as 0.
        allowed = company > 0
                  && DataModule1->CanReadRecord(1, CurrentUserId(), frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                                company, company);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    if (!allowed) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    DataModule1->OpenCompanyCard(DataSource_COMPANY);
}

void Tfrm_DealCard::UserMessageClick(bool Responsible)
{
    // With the user query closed or empty the name is an empty string, and WriteMessageTo is still
    // called with it.
    WriteMessageTo(text(Responsible ? ADOQuery_MANAGER : ADOQuery_MANAGER_ADD, "MANAGER_NAME"));
}

void Tfrm_DealCard::UserCallClick(bool Responsible)
{
    ado::Query* user = Responsible ? ADOQuery_MANAGER : ADOQuery_MANAGER_ADD;
    if (!MainWindowLink || !user->active() || user->isEmpty())
        return;
    // The first two arguments are the places where PhoneCallClick passes the counterparty and the
    // contact person. A call to a user of the program has neither, so both are 0, and SIP_LOGIN
    // takes the place of the phone number.
    MainWindowLink->DialPhoneNumber(0, 0, CurrentUserId(), text(user, "SIP_LOGIN"));
}

void Tfrm_DealCard::WebRefreshClick()
{
    // Repeats the web part of OpenContacts alone, so the phones and e-mails keep their current row
    // and any edit in progress.
    quietly([this] {
        ADOQuery_WEB->close();
        ADOQuery_WEB->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId());
        ADOQuery_WEB->open();
    });
    ui->cxDBHyperLinkEditWeb->setText(text(ADOQuery_WEB, "URL_COMPANY"));
}

// --- phones and e-mails ---

namespace {

// Shared by the phones and the e-mails. Errors of the post, including the missing edit right
// thrown in BeforePost, end here as a message. The result is true when PostPending returned
// without an exception.
bool saveContactRow(ado::Query* List, grid::TableView* View)
{
    try {
        channels::PostPending(View, List);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
    return true;
}

} // namespace

// These handlers read CompanyId() at each click and do not keep it, so they follow the deal row if
// its counterparty has changed since the lists were built.
void Tfrm_DealCard::PhoneAddClick() { channels::AddRow(ADOQuery_TELEPHONES, cxGridPhonesView, CompanyId()); }
bool Tfrm_DealCard::PhoneSaveClick() { return saveContactRow(ADOQuery_TELEPHONES, cxGridPhonesView); }
void Tfrm_DealCard::PhoneRefreshClick() { channels::Refresh(ADOQuery_TELEPHONES, CompanyId()); }
void Tfrm_DealCard::PhoneDeleteClick() { channels::DeleteRow(ADOQuery_TELEPHONES, CompanyId()); }
void Tfrm_DealCard::EmailAddClick() { channels::AddRow(ADOQuery_EMAIL, cxGridEmailView, CompanyId()); }
bool Tfrm_DealCard::EmailSaveClick() { return saveContactRow(ADOQuery_EMAIL, cxGridEmailView); }
void Tfrm_DealCard::EmailRefreshClick() { channels::Refresh(ADOQuery_EMAIL, CompanyId()); }
void Tfrm_DealCard::EmailDeleteClick() { channels::DeleteRow(ADOQuery_EMAIL, CompanyId()); }

void Tfrm_DealCard::PhoneCallClick()
{
    ado::Query* phones = ADOQuery_TELEPHONES;
    if (!MainWindowLink || !phones->active() || phones->isEmpty())
        return;
    // The soft phone is closed before dialling, so this order must be kept. The number and the
    // contact person both come from the current row of the phone list.
    MainWindowLink->CloseSoftPhone();
    MainWindowLink->DialPhoneNumber(CompanyId(), phones->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger(),
                                    CurrentUserId(), phones->fieldByName(QStringLiteral("telephone")).asString());
}

void Tfrm_DealCard::EmailWriteClick()
{
    ado::Query* mails = ADOQuery_EMAIL;
    // Without a current row there is no address to write to, and the click does nothing.
    if (!mails->active() || mails->isEmpty())
        return;
    channels::WriteTo(mails->fieldByName(QStringLiteral("email")).asString());
}

// --- "Управление" ---

void Tfrm_DealCard::NewDealClick()
{
    // 1. unsaved changes first
    if (ui->ToolButtonSave->isEnabled()
        && DataModule1->AskYesNo(QStringLiteral("Сохранить предварительно изменения в карточке ?")))
        ToolButtonSaveClick();
    // 2. the new deal follows the card's close (the close steps run)
    NewDealOnClose = true;
    // Taken before close(), because CompanyId() gives 0 as soon as the deal row is closed, and the
    // new deal would then start without its counterparty.
    m_companyOnClose = CompanyId();
    // In a visible QDialog, close() goes through reject() to done(), which this class overrides.
    // The new deal is not opened here; this method only leaves the flag and the counterparty for
    // whoever acts after the close.
    close();
}

void Tfrm_DealCard::ReassignClick()
{
    // 1. only who may edit the deal
    bool allowed = false;
    try {
        // Asks for the right anew and does not use CanEdit(), which holds the value of the last
        // load or save. The call may throw, and then the hand-over is given up.
        allowed = CanEditDeal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    if (!allowed) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав доступа для редактирования данной сделки"));
        return;
    }
    // 2. unsaved changes first
    if (ui->ToolButtonSave->isEnabled()
        && DataModule1->AskYesNo(QStringLiteral("Сохранить предварительно изменения в карточке?"))
        && !ToolButtonSaveClick())
        return;
    // 3. the user picker hands the deal over and tells the new responsible user
    try {
        // The picker is created by its class name and receives its input as properties, also by
        // name, so the compiler does not notice a misspelled one. All of them must be set before
        // ShowModal(), which returns only when the window is closed.
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("PreviousManagerName", m_responsibleEditor->text());
        picker.SetObject("CallerDataSet", ADOQuery_Deal);
        picker.Set("Mode", 20);
        picker.Set("DealId", ADOQuery_Deal->fieldByName(QStringLiteral("ID_DEAL")).asInteger());
        picker.Set("CompanyName", ADOQuery_Deal->fieldByName(QStringLiteral("COMPANY_NAME")).asString());
        // The check box is looked up by its object name and hidden when it is found; a picker
        // without it works just as well.
        if (auto* box = qobject_cast<QWidget*>(FindComponent(picker.Window(), QStringLiteral("CheckBox_check_contact"))))
            box->hide();
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // 4. the deal read again with its new responsible user
    RecordChanged = true;
    try {
        // Edits can still be pending here when the user answered "no" to saving. For example, a
        // changed sum is kept while the picker is open and is dropped by this cancel, so that the
        // row can be read again from the database.
        if (IsDataSetModified(ADOQuery_Deal))
            ADOQuery_Deal->cancel();
        // The row is reopened with the lock type it already had, so a card opened for reading
        // stays read-only after the hand-over.
        OpenDealRow(ADOQuery_Deal->readOnly());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия сделки: ") + ExceptionText(e));
    }
}

void Tfrm_DealCard::PrintClick()
{
    try {
        // 1. the print window
        TModalWindow window(QStringLiteral("Tfrm_ReportToProgect"), true);
        // 2, 3. the template named by the machine-wide setting
        reg::Registry r(reg::Root::LocalMachine);
        // Stays empty unless the key could be opened; the file name comes from the value
        // "ReportDealCard".
        QString templateFile;
        if (!r.openKeyReadOnly(ConstantKey))
            DataModule1->ShowPlainMessage(QStringLiteral("Не могу получить доступ к ветке в настройках "
                                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
        else
            templateFile = r.readString(QStringLiteral("ReportDealCard"));
        r.closeKey();
        // The report object belongs to the print window, so the window must live until the preview
        // is over. Both are used within this one block.
        auto* report = window.Component<report::Report>(QStringLiteral("frxReport1"));
        report->loadFromFile(templateFile);
        // 4. the deal as the main data set; the window's attachments and documents follow it
        ADOQuery_DealPrint->close();
        // The deal is read from the database by its key and not taken from the editors, so changes
        // not yet saved do not appear in print. Closing the query first allows printing several
        // times from one card.
        ADOQuery_DealPrint->paramByName(QStringLiteral("ID_DEAL")).setValue(DealId);
        ADOQuery_DealPrint->open();
        // If the report already knows this name, only its data set is replaced; otherwise the set
        // is added under it. Either way, the template finds the deal as "frxDBDataset1".
        report::DataLink* main = report->dataSet(QStringLiteral("frxDBDataset1"));
        if (main)
            main->setDataSet(ADOQuery_DealPrint);
        else
            report->addDataSet(QStringLiteral("frxDBDataset1"), ADOQuery_DealPrint);
        // These two sets live in the print window. One that the window does not have is skipped,
        // so the report still opens without it. A set that the report does not yet know is added
        // first, because the link to the master needs an entry to be set on.
        for (const char* name : {"ADOQuery_SELECT_ATCH_DOC_PROGECT", "ADOQuery_LIST_DOCUMENTS"}) {
            auto* detail = qobject_cast<ado::DataSet*>(FindComponent(window.Window(), QLatin1String(name)));
            if (!detail)
                continue;
            report::DataLink* link = report->dataSet(QLatin1String(name));
            if (!link)
                link = report->addDataSet(QLatin1String(name), detail);
            link->setMaster(ADOQuery_DealPrint);
        }
        // 5. the preview, then the window
        report->showReport();
        // Comes after showReport(), so the data sets and master links above must be complete
        // before either is shown. An exception from any step lands in the single catch below, and
        // the remaining steps are skipped.
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова отчета ") + ExceptionText(e));
    }
}
