/*
 * Keeps the list of holdings and shows what belongs to the current one. ADOQuery_HOLDINGS is the
 * master; four detail queries for members, contact persons, phones and e-mails take
 * ID_LIST_HOLDING from its current row. OpenHoldings builds and opens the master query, and
 * showing, searching, refreshing, adding and deleting go through it. Choosing a holding writes a
 * membership for CompanyId, rereads the caller's card query and closes the window. The enabled
 * state of the save button doubles as the mark of an unsaved change, which done() checks before
 * closing.
 */
#include "Tfrm_ListHoldings.h"
#include "Querytools.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "MainWindowLink.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListHoldings.h"
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

// Does not own the window; the destructor clears it only if it still points to the window being
// destroyed.
Tfrm_ListHoldings* frm_ListHoldings = nullptr;

namespace {
// the counterparties of the current holding
const QString OfHolding =
    QStringLiteral("(SELECT h.ID_COMPANY FROM LIST_COMP_TO_HOLDING h WHERE h.ID_LIST_HOLDING = :ID_LIST_HOLDING)");

void bindMenu(QWidget* View, QMenu* Menu)
{
    // Without this policy Qt does not emit customContextMenuRequested, and the menu would not
    // open. The menu is the context of the connection, so the connection ends with it.
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(View, &QWidget::customContextMenuRequested, Menu,
                     [View, Menu](const QPoint& at) { Menu->popup(View->mapToGlobal(at)); });
}
// a menu item that follows a button: same text, same state, same command
void mirror(QMenu* Menu, QPushButton* Button)
{
    // The text is copied once, when the menu is built, so a later change of the button's caption
    // does not reach the menu.
    QAction* a = Menu->addAction(Button->text());
    a->setEnabled(Button->isEnabled());
    // The command runs through the button itself. QPushButton::click does nothing on a disabled
    // button, so the menu cannot get past a grey button.
    QObject::connect(a, &QAction::triggered, Button, &QPushButton::click);
    Button->installEventFilter(a);
    // The state is read again just before the menu opens, because buttons such as the save button
    // change while the window is in use.
    QObject::connect(Menu, &QMenu::aboutToShow, a, [a, Button] { a->setEnabled(Button->isEnabled()); });
}
} // namespace

Tfrm_ListHoldings::Tfrm_ListHoldings(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListHoldings>())
{
    ui->setupUi(this);
    // The switch the caller uses to allow or forbid choosing. Its changed signal carries the state
    // over to btnSelect, and btnSelectClick reads the action itself, so double click and Enter
    // obey it too.
    ToolButton1 = new QAction(QStringLiteral("Выбрать"), this);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    connect(ToolButton1, &QAction::changed, this, [this] { ui->btnSelect->setEnabled(ToolButton1->isEnabled()); });

    // Created with no text, because OpenHoldings composes the statement on each reading from the
    // search box and HoldingNameFilter.
    ADOQuery_HOLDINGS = counterparties::NewListQuery(this, QStringLiteral("ADOQuery_HOLDINGS"), QString());
    // The holdings are edited in the grid, so this query must accept changes and posts.
    ADOQuery_HOLDINGS->setReadOnly(false);
    // The inner join leaves out memberships whose company has no COMPANY row. The parameter
    // :ID_LIST_HOLDING has the name of the master field passed to addDetail below; renaming one
    // without the other would break the link.
    ADOQuery_MEMBERS = counterparties::NewListQuery(this, QStringLiteral("ADOQuery_MEMBERS"), QStringLiteral(
        "SELECT LIST_COMP_TO_HOLDING.*, COMPANY.COMPANY_NAME, COMPANY.ADRES FROM LIST_COMP_TO_HOLDING "
        "INNER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_COMP_TO_HOLDING.ID_COMPANY "
        "WHERE LIST_COMP_TO_HOLDING.ID_LIST_HOLDING = :ID_LIST_HOLDING ORDER BY COMPANY.COMPANY_NAME"));
    // Contact persons of all companies in the holding, not of one selected member: the company is
    // matched against the OfHolding subquery. ID_CONTACT_MAN and id_company are not shown in the
    // grid, but dxBarButtonMoreClick needs them.
    ADOQuery_CONTACTS = counterparties::NewListQuery(this, QStringLiteral("ADOQuery_CONTACTS"), QStringLiteral(
        "SELECT m.id_company, m.contact_man_name, m.discription_contact_man, m.discription_contact_man2, "
        "m.ID_CONTACT_MAN, m.DATA_HAPY, c.COMPANY_NAME FROM list_contact_man m "
        "INNER JOIN COMPANY c ON c.ID_COMPANY = m.id_company WHERE m.id_company IN ") + OfHolding
        + QStringLiteral(" ORDER BY m.contact_man_name"));
    // the owner of a phone or address: the contact person's name
    ADOQuery_PHONES = counterparties::NewListQuery(this, QStringLiteral("ADOQuery_PHONES"), QStringLiteral(
        "SELECT t.id_company, t.telephone, t.fax, t.ID_TELPHONE, t.ID_CONTACT_MAN, m.CONTACT_MAN_NAME "
        "FROM list_telephones t LEFT OUTER JOIN LIST_CONTACT_MAN m ON m.ID_CONTACT_MAN = t.ID_CONTACT_MAN "
        "WHERE t.id_company IN ") + OfHolding + QStringLiteral(" ORDER BY t.ID_TELPHONE"));
    // The outer join keeps addresses that have no contact person; their owner column is then
    // empty.
    ADOQuery_EMAILS = counterparties::NewListQuery(this, QStringLiteral("ADOQuery_EMAILS"), QStringLiteral(
        "SELECT e.id_email, e.email, e.ID_COMPANY, e.ID_CONTACT_MAN, m.CONTACT_MAN_NAME "
        "FROM LIST_EMAIL_CLIENT e LEFT OUTER JOIN LIST_CONTACT_MAN m ON m.ID_CONTACT_MAN = e.ID_CONTACT_MAN "
        "WHERE e.ID_COMPANY IN ") + OfHolding + QStringLiteral(" ORDER BY e.id_email"));
    // everything below follows the current holding
    for (ado::Query* detail : {ADOQuery_MEMBERS, ADOQuery_CONTACTS, ADOQuery_PHONES, ADOQuery_EMAILS})
        ADOQuery_HOLDINGS->addDetail(detail, {QStringLiteral("ID_LIST_HOLDING")});

    // Makes one source for each grid, with the window as parent.
    auto source = [this](ado::Query* q) { return new ado::DataSource(q, this); };
    Holdings = counterparties::AddAdminList(
        ui->PanelHoldings, QStringLiteral("cxGrid1"), QStringLiteral("cxGrid1DBTableView1"), source(ADOQuery_HOLDINGS),
        {{"cxGrid1DBTableView1ID_LIST_HOLDING", "ID_LIST_HOLDING", " ", 50},
         {"cxGrid1DBTableView1HOLDING_NAME", "HOLDING_NAME", "Наименование холдинга", 300},
         {"cxGrid1DBTableView1HOLDING_PRIM", "HOLDING_PRIM", "Примечание", 360}},
        QStringLiteral("<В списке нет холдингов>"));
    Holdings.View->setEditing(true);
    // The key stays fixed while the rest of the row is edited; the details, the delete and the
    // return to a row all rely on it.
    Holdings.Column("cxGrid1DBTableView1ID_LIST_HOLDING")->setReadOnly(true);
    Members = counterparties::AddAdminList(
        ui->PanelMembers, QStringLiteral("cxGrid2"), QStringLiteral("cxGrid2DBTableView1"), source(ADOQuery_MEMBERS),
        {{"cxGrid2DBTableView1COMPANY_NAME", "COMPANY_NAME", "Компания", 300, true, "Всего в списке: %1"},
         {"cxGrid2DBTableView1ADRES", "ADRES", "Адрес", 360}},
        QStringLiteral("<В списке нет компаний>"));
    Contacts = counterparties::AddAdminList(
        ui->PanelContacts, QStringLiteral("cxGrid3"), QStringLiteral("cxGrid3DBTableView1"), source(ADOQuery_CONTACTS),
        {{"cxGrid3DBTableView1contact_man_name", "contact_man_name", "Имя", 240, true, "Всего в списке: %1"},
         {"cxGrid3DBTableView1discription_contact_man", "discription_contact_man", "Должность", 200},
         {"cxGrid3DBTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 240}},
        QStringLiteral("<В списке нет контактных лиц>"));
    Phones = counterparties::AddAdminList(
        ui->GroupBoxPhones, QStringLiteral("cxGrid4"), QStringLiteral("cxGrid4DBTableView1"), source(ADOQuery_PHONES),
        {{"cxGrid4DBTableView1telephone", "telephone", " Телефоны", 140},
         {"cxGrid4DBTableView1CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Принадлежит", 140},
         {"cxGrid4DBTableView1fax", "fax", "Тип", 90}},
        QStringLiteral("<В списке нет телефонов>"));
    Emails = counterparties::AddAdminList(
        ui->GroupBoxEmails, QStringLiteral("cxGrid5"), QStringLiteral("cxGrid5DBTableView1"), source(ADOQuery_EMAILS),
        {{"cxGrid5DBTableView1email", "email", "E-mail", 180},
         {"cxGrid5DBTableView1CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Принадлежит", 140}},
        QStringLiteral("<В списке нет e-mail адресов>"));
    Emails.Column("cxGrid5DBTableView1email")->setEditor(counterparties::MailLinkEditor());

    PopupMenuHoldings = new QMenu(this);
    PopupMenuHoldings->setObjectName(QStringLiteral("PopupMenuHoldings"));
    // The buttons must already have their final captions here, since mirror copies the text.
    for (QPushButton* b : {ui->dxBarButtonAdd, ui->dxBarButtonSave, ui->dxBarButtonRefresh, ui->dxBarButtonDelete})
        mirror(PopupMenuHoldings, b);
    bindMenu(Holdings.View, PopupMenuHoldings);
    PopupMenuMembers = new QMenu(this);
    PopupMenuMembers->setObjectName(QStringLiteral("PopupMenuMembers"));
    mirror(PopupMenuMembers, ui->dxBarButtonExclude);
    bindMenu(Members.View, PopupMenuMembers);

    connect(ui->btnSelect, &QPushButton::clicked, this, &Tfrm_ListHoldings::btnSelectClick);
    connect(Holdings.View, &grid::TableView::cellDoubleClicked, this, &Tfrm_ListHoldings::btnSelectClick);
    // Return is the main key and Enter the one on the numeric keypad; Qt reports them as different
    // codes, so both are tested.
    connect(Holdings.View, &grid::TableView::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            btnSelectClick();
    });
    connect(ui->dxBarButtonAdd, &QPushButton::clicked, this, &Tfrm_ListHoldings::dxBarButtonAddClick);
    connect(ui->dxBarButtonSave, &QPushButton::clicked, this, &Tfrm_ListHoldings::dxBarButtonSaveClick);
    connect(ui->dxBarButtonRefresh, &QPushButton::clicked, this, &Tfrm_ListHoldings::dxBarButtonRefreshClick);
    connect(ui->dxBarButtonDelete, &QPushButton::clicked, this, &Tfrm_ListHoldings::dxBarButtonDeleteClick);
    connect(ui->dxBarButtonExclude, &QPushButton::clicked, this, &Tfrm_ListHoldings::dxBarButtonExcludeClick);
    connect(ui->dxBarButtonMore, &QPushButton::clicked, this, &Tfrm_ListHoldings::dxBarButtonMoreClick);
    connect(Contacts.View, &grid::TableView::cellDoubleClicked, this, &Tfrm_ListHoldings::dxBarButtonMoreClick);
    connect(Contacts.View, &grid::TableView::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            dxBarButtonMoreClick();
    });
    // Each change of the text reopens the holdings, also when the code changes it;
    // dxBarButtonAddClick blocks the signal for that reason.
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_ListHoldings::ButtonEdit_findChange);
    // the edit cycle: a change waiting lights "Сохранить"; a post or a cancel puts it out
    ADOQuery_HOLDINGS->AfterEdit = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(true); };
    ADOQuery_HOLDINGS->AfterPost = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(false); };
    ADOQuery_HOLDINGS->AfterCancel = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(false); };
    // Errors from editing inside the grid are shown the same way as those caught in
    // dxBarButtonSaveClick.
    Holdings.View->setOwnEditErrorHandler([](const QString& message) { TApplication::ShowException(message); });
}

Tfrm_ListHoldings::~Tfrm_ListHoldings()
{
    if (frm_ListHoldings == this)
        frm_ListHoldings = nullptr;
}

QObject* Tfrm_ListHoldings::CardCompanyQueryObject() const { return CardCompanyQuery.data(); }
// An object that is not a dataset is stored as null, and RereadCard then does nothing.
void Tfrm_ListHoldings::SetCardCompanyQuery(QObject* Query) { CardCompanyQuery = qobject_cast<ado::DataSet*>(Query); }

// The key of the current row, or 0 when the query is closed or empty. Callers treat 0 as no
// holding, so it must not be used as a real key.
int Tfrm_ListHoldings::CurrentHoldingId() const
{
    if (!ADOQuery_HOLDINGS->active() || ADOQuery_HOLDINGS->isEmpty())
        return 0;
    return ADOQuery_HOLDINGS->fieldByName(QStringLiteral("ID_LIST_HOLDING")).asInteger();
}

void Tfrm_ListHoldings::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    counterparties::KeepInsideScreen(this);
    FormShow();
}

// HoldingNameFilter has to be set before the window is shown, because it is read during this call.
// The 0 asks for no particular row.
void Tfrm_ListHoldings::FormShow() { OpenHoldings(0); }

// the holdings read again (the keyword and the caller's name filter as values), standing
// on Key when it is still there
void Tfrm_ListHoldings::OpenHoldings(int Key)
{
    QString sql = QStringLiteral("SELECT * FROM LIST_HOLDING");
    if (!HoldingNameFilter.isEmpty())
        sql += QStringLiteral(" WHERE HOLDING_NAME = :HOLDING_NAME");
    const QString keyword = ui->ButtonEdit_find->text();
    // The keyword condition is added to a text that may already have a WHERE. With the filter
    // "Alfa" and the keyword "be" both conditions apply: the name must equal the first and match
    // the second.
    sql = counterparties::WithNameKeyword(sql, keyword, QStringLiteral("HOLDING_NAME"));
    ADOQuery_HOLDINGS->close();
    // The order goes on last, after the conditions, as SQL requires.
    ADOQuery_HOLDINGS->setSql(sql + QStringLiteral(" ORDER BY ID_LIST_HOLDING"));
    // The parameter exists only when its condition was added above, so the test must stay the same
    // as the one there. Values are set after setSql and before open.
    if (!HoldingNameFilter.isEmpty())
        ADOQuery_HOLDINGS->paramByName(QStringLiteral("HOLDING_NAME")).setValue(HoldingNameFilter);
    // KEYWORD is the parameter that goes with the condition from WithNameKeyword. The typed text
    // travels as a value and does not become part of the statement.
    if (!keyword.isEmpty())
        ADOQuery_HOLDINGS->paramByName(QStringLiteral("KEYWORD")).setValue(LiteralLikePattern(keyword));
    ADOQuery_HOLDINGS->open();
    // When the row was deleted or is hidden by the search, it is not found and the query is not
    // moved to it.
    if (Key > 0)
        ADOQuery_HOLDINGS->locate(QStringLiteral("ID_LIST_HOLDING"), Key);
    // Rows just read carry no unsaved change, so the mark is put out here as well as after a post
    // or a cancel.
    ui->dxBarButtonSave->setEnabled(false);
}

// The argument is worked out before OpenHoldings closes the query, so the current holding is kept
// while the search narrows, as long as it still matches.
void Tfrm_ListHoldings::ButtonEdit_findChange() { OpenHoldings(CurrentHoldingId()); }

// Reads the caller's card query again after a membership changed and returns to the same company.
// Without a card, or with its query closed, there is nothing to refresh. The key is read before
// close, while the row is still there.
void Tfrm_ListHoldings::RereadCard()
{
    if (!CardCompanyQuery || !CardCompanyQuery->active())
        return;
    const int key = CardCompanyQuery->isEmpty() ? 0
                    : CardCompanyQuery->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    CardCompanyQuery->close();
    CardCompanyQuery->open();
    if (key > 0)
        CardCompanyQuery->locate(QStringLiteral("ID_COMPANY"), key);
}

void Tfrm_ListHoldings::btnSelectClick()
{
    // a holding shown from the card is only looked at
    if (!ToolButton1->isEnabled() || CompanyId <= 0)
        return;
    // The target holding is fixed before any question or query, so the later steps write to the
    // row that was current at the click.
    const int holding = CurrentHoldingId();
    if (holding <= 0)
        return;
    ado::Connection& connection = *DataModule1->ADOConnection1;
    try {
        ado::Query memberships(&connection);
        // An aggregate without GROUP BY gives one row even for a company with no memberships, so N
        // can be read without testing for an empty result. The name comes from a subquery in the
        // same row, for the question below.
        memberships.setSql(QStringLiteral(
            "SELECT count(*) AS N, (SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY) AS COMPANY_NAME "
            "FROM LIST_COMP_TO_HOLDING WHERE ID_COMPANY = :ID_COMPANY"));
        memberships.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        memberships.open();
        const int count = memberships.fieldByName(QStringLiteral("N")).asInteger();
        const QString name = memberships.fieldByName(QStringLiteral("COMPANY_NAME")).asString();
        memberships.close();
        // The question is asked only when a membership exists. Answering no does not stop the
        // work: it skips the delete and the insert is still tried.
        const bool leave = count > 0
                           && DataModule1->AskYesNo(QStringLiteral("Компаний ") + name
                                                    + QStringLiteral(" уже входит в ходинг, удалить ее предварительно "
                                                                     "из прежнего холдинга ? "));
        // the former membership goes only together with the new one
        {
            // Example: company 7 is in holding 3 and the user picks 5. After a yes, the rows of
            // company 7 are deleted and the pair (5, 7) is inserted, then both are committed
            // together. If the insert throws, commit is not reached.
            ado::Transaction transaction(connection);
            ado::Command write(&connection);
            if (leave) {
                write.setCommandText(QStringLiteral("DELETE FROM LIST_COMP_TO_HOLDING WHERE ID_COMPANY = :ID_COMPANY"));
                write.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
                write.execute();
            }
            // The same command object gets a new text, so the company is set again along with the
            // holding.
            write.setCommandText(QStringLiteral(
                "INSERT INTO LIST_COMP_TO_HOLDING (ID_LIST_HOLDING, ID_COMPANY) VALUES (:ID_LIST_HOLDING, :ID_COMPANY)"));
            write.paramByName(QStringLiteral("ID_LIST_HOLDING")).setValue(holding);
            write.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
            write.execute();
            transaction.commit();
        }
        // The master row did not move, so the members have to be reopened by hand to show the new
        // one.
        ADOQuery_MEMBERS->close();
        ADOQuery_MEMBERS->open();
        RereadCard();
    } catch (const std::exception& e) {
        // Catches errors from the whole sequence, the rereading included. The window stays open,
        // so another holding can be tried.
        DataModule1->ShowPlainMessage(
            QStringLiteral("ВНИМАНИЕ не удалось внести клиента  в состав выбранного холдинга, возможно клиент уже "
                           "присутствует в составе выбраного либо другого холдинга.  ")
            + QString::fromUtf8(e.what()));
        return;
    }
    // QDialog::accept goes through done(), which first saves a waiting edit of a holding. If that
    // save is refused the window stays open, although the membership is already committed.
    accept();
}

void Tfrm_ListHoldings::dxBarButtonAddClick()
{
    try {
        // A Query and not a Command, because RETURNING hands back a row: the new key is read from
        // it and then used to find the holding in the list.
        ado::Query insert(DataModule1->ADOConnection1);
        insert.setSql(QStringLiteral(
            "INSERT INTO LIST_HOLDING (HOLDING_NAME) VALUES ('...') RETURNING ID_LIST_HOLDING"));
        insert.open();
        const int key = insert.fieldByName(QStringLiteral("ID_LIST_HOLDING")).asInteger();
        insert.close();
        // a name keyword would hide the new row
        ui->ButtonEdit_find->blockSignals(true);
        // With signals blocked, clearing the box does not start a reading of its own; the single
        // one below already uses the empty keyword and goes to the new key.
        ui->ButtonEdit_find->clear();
        ui->ButtonEdit_find->blockSignals(false);
        OpenHoldings(key);
        // Moves the grid's focus to the record OpenHoldings found, so the placeholder name "..."
        // can be replaced right away.
        Holdings.View->setFocusedRecord(ADOQuery_HOLDINGS->recNo());
    } catch (const std::exception& e) {
        TApplication::ShowException(QString::fromUtf8(e.what()));
    }
}

void Tfrm_ListHoldings::dxBarButtonSaveClick()
{
    if (!ADOQuery_HOLDINGS->active() || ADOQuery_HOLDINGS->isEmpty())
        return;
    try {
        // A row in browse state is put into edit first, so post is called from an edit state even
        // when no change is waiting. A successful post puts out the save button through AfterPost.
        if (ADOQuery_HOLDINGS->state() == ado::DataSetState::Browse)
            ADOQuery_HOLDINGS->edit();
        ADOQuery_HOLDINGS->post();
    } catch (const std::exception& e) {
        TApplication::ShowException(QString::fromUtf8(e.what()));
    }
}

void Tfrm_ListHoldings::dxBarButtonRefreshClick() { OpenHoldings(CurrentHoldingId()); }

void Tfrm_ListHoldings::dxBarButtonDeleteClick()
{
    const int holding = CurrentHoldingId();
    // With no current holding the first test ends the method before the question is asked.
    if (holding <= 0 || !DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        ado::Command remove(DataModule1->ADOConnection1);
        remove.setCommandText(QStringLiteral("DELETE FROM LIST_HOLDING WHERE ID_LIST_HOLDING = :ID_LIST_HOLDING"));
        remove.paramByName(QStringLiteral("ID_LIST_HOLDING")).setValue(holding);
        remove.execute();
        // The deleted key cannot be found again, so no row is asked for.
        OpenHoldings(0);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        DataModule1->ShowPlainMessage(QStringLiteral("ВНИМАНИЕ не возможно удалить холдинг если в его состав входят "
                                                     "клиенты, исключите всех клиентов из данного холдинга и "
                                                     "повторите пытку.  ")
                                      + text);
    }
}

void Tfrm_ListHoldings::dxBarButtonExcludeClick()
{
    if (!ADOQuery_MEMBERS->active() || ADOQuery_MEMBERS->isEmpty())
        return;
    // The key and both names are read before the question and the delete, while the queries still
    // stand on the rows the user sees.
    const int member = ADOQuery_MEMBERS->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    const QString memberName = ADOQuery_MEMBERS->fieldByName(QStringLiteral("COMPANY_NAME")).asString();
    const QString holdingName = ADOQuery_HOLDINGS->fieldByName(QStringLiteral("HOLDING_NAME")).asString();
    if (!DataModule1->AskYesNo(QStringLiteral("Вы уверены, что компанию ") + memberName
                               + QStringLiteral(" необходимо исключить из холдинга ") + holdingName
                               + QStringLiteral("?")))
        return;
    try {
        ado::Command remove(DataModule1->ADOConnection1);
        remove.setCommandText(QStringLiteral("DELETE FROM LIST_COMP_TO_HOLDING WHERE ID_COMPANY = :ID_COMPANY"));
        remove.paramByName(QStringLiteral("ID_COMPANY")).setValue(member);
        remove.execute();
        // The members are reopened because the delete went past their query. The card is reread as
        // well, since the company it shows may be the one excluded.
        ADOQuery_MEMBERS->close();
        ADOQuery_MEMBERS->open();
        RereadCard();
    } catch (const std::exception& e) {
        TApplication::ShowException(QString::fromUtf8(e.what()));
    }
}

void Tfrm_ListHoldings::dxBarButtonMoreClick()
{
    if (!ADOQuery_CONTACTS->active() || ADOQuery_CONTACTS->isEmpty() || !MainWindowLink)
        return;
    // The contact and its company come from the same row, because the list mixes people from all
    // members of the holding.
    MainWindowLink->OpenContactPersonCard(ADOQuery_CONTACTS->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger(),
                                          ADOQuery_CONTACTS->fieldByName(QStringLiteral("id_company")).asInteger(),
                                          false);
    // Phones and addresses are read again once the call returns, so changes made by then appear
    // here. The contacts query is not reopened and keeps its current row.
    for (ado::Query* q : {ADOQuery_EMAILS, ADOQuery_PHONES}) {
        q->close();
        q->open();
    }
}

// a change still waiting is saved before the window closes; a refused save keeps it open
void Tfrm_ListHoldings::done(int Result)
{
    // Qt calls done() from accept, reject and the window's close button, so all these ways out
    // pass this check. The save button is enabled only by AfterEdit in this code, which makes it
    // the sign that a change may be waiting.
    if (ui->dxBarButtonSave->isEnabled() && ADOQuery_HOLDINGS->active()) {
        try {
            if (ADOQuery_HOLDINGS->state() != ado::DataSetState::Browse)
                ADOQuery_HOLDINGS->post();
        } catch (const std::exception& e) {
            TApplication::ShowException(QString::fromUtf8(e.what()));
            // Returning without QDialog::done leaves the dialog open with the edit still in place,
            // so the user can correct or cancel it.
            return;
        }
        ui->dxBarButtonSave->setEnabled(false);
    }
    QDialog::done(Result);
}
