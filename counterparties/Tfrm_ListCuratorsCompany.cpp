/*
 * Shows the curators of one counterparty in a grid and lets a permitted user add or delete them.
 * The list window reads its rows by CompanyId each time it is shown, and the rights found at that
 * moment decide whether its buttons work. Adding opens a second dialog that lists users and
 * inserts the chosen one. The two dialogs meet through the global frm_ListCuratorsCompany: the
 * list puts itself there before running the picker, and the picker takes the company from it and
 * calls its Reread after the insert.
 */
#include "Tfrm_ListCuratorsCompany.h"
#include "Querytools.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListCuratorsCompany.h"
#include "ui_Tfrm_SetCuratorClient.h"
#include <QDate>
#include <QGuiApplication>
#include <QScreen>

// The list that the picker writes to. The pointer does not own the window; the destructor clears
// it only when it still points to the window being destroyed.
Tfrm_ListCuratorsCompany* frm_ListCuratorsCompany = nullptr;
Tfrm_SetCuratorClient* frm_SetCuratorClient = nullptr;

namespace {
// The outer joins keep users who have no group or no type. The text ends without WHERE or ORDER
// BY, because ButtonEdit_findChange hands it to ReopenWithKeyword together with the column names
// to use.
const QString UsersSql = QStringLiteral(
    "SELECT MANAGERS.ID_MANAGER, MANAGERS.MANAGER_NAME, GROUPS.DISCRIPT_GROUP1, TIP_USERS.DISCRIPT_TIP_USERS "
    "FROM MANAGERS LEFT OUTER JOIN GROUPS ON GROUPS.ID_GROUP = MANAGERS.ID_GROUP "
    "LEFT OUTER JOIN TIP_USERS ON TIP_USERS.ID_TIP = MANAGERS.TIP");
} // namespace

Tfrm_ListCuratorsCompany::Tfrm_ListCuratorsCompany(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListCuratorsCompany>())
{
    ui->setupUi(this);
    ADOQuery_SELECT = counterparties::NewListQuery(this, QStringLiteral("ADOQuery_SELECT"));
    ADOQuery_SELECT->setSql(QStringLiteral(
        "SELECT LIST_CURATOR_COMPANY.*, MANAGERS.MANAGER_NAME FROM LIST_CURATOR_COMPANY "
        "INNER JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_CURATOR_COMPANY.ID_MANAGER "
        "WHERE LIST_CURATOR_COMPANY.ID_COMPANY = :ID_COMPANY ORDER BY LIST_CURATOR_COMPANY.ID_LIST_CURATOR_COMPANY"));
    // The grid below is built on this source, so the query and the source have to exist first.
    // Both get the window as parent.
    DataSource1 = new ado::DataSource(ADOQuery_SELECT, this);
    List = counterparties::AddAdminList(
        ui->PanelGrid, QStringLiteral("cxGrid1"), QStringLiteral("cxGrid1DBTableView1"), DataSource1,
        {{"cxGrid1DBTableView1MANAGER_NAME", "MANAGER_NAME", "Куратор", 220, true, "Всего в списке: %1"},
         {"cxGrid1DBTableView1DATE_CREATE", "DATE_CREATE", "Добавлен", 100, true, "%1"},
         {"cxGrid1DBTableView1PRIM_CURATOR", "PRIM_CURATOR", "Примечания", 260},
         {"cxGrid1DBTableView1ID_LIST_CURATOR_COMPANY", "ID_LIST_CURATOR_COMPANY", "ID", 60, false},
         {"cxGrid1DBTableView1ID_MANAGER", "ID_MANAGER", "ID_MANAGER", 60, false}},
        QStringLiteral("<Нет кураторов>"));
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    // The column is looked up by the name given in the list above and used at once, so the two
    // spellings must stay the same. With this format 5 March 2024 reads 05.03.2024.
    List.Column("cxGrid1DBTableView1DATE_CREATE")->setEditor(date);
    connect(ui->dxBarButtonAdd, &QPushButton::clicked, this, &Tfrm_ListCuratorsCompany::dxBarButtonAddClick);
    connect(ui->dxBarButtonDelete, &QPushButton::clicked, this, &Tfrm_ListCuratorsCompany::dxBarButtonDeleteClick);
}

Tfrm_ListCuratorsCompany::~Tfrm_ListCuratorsCompany()
{
    if (frm_ListCuratorsCompany == this)
        frm_ListCuratorsCompany = nullptr;
}

QObject* Tfrm_ListCuratorsCompany::MasterDataSourceObject() const { return m_master.data(); }

// Ties the list to the caller's row by ID_COMPANY. An object of another type, or null, leaves
// m_master empty and makes no link. m_master is a QPointer, so it turns null by itself when the
// caller destroys the source.
void Tfrm_ListCuratorsCompany::SetMasterDataSource(QObject* Source)
{
    m_master = qobject_cast<ado::DataSource*>(Source);
    if (m_master && m_master->dataSet())
        m_master->dataSet()->addDetail(ADOQuery_SELECT, {QStringLiteral("ID_COMPANY")});
}

void Tfrm_ListCuratorsCompany::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    counterparties::KeepInsideScreen(this);
    FormShow();
}

// Runs from showEvent, so CompanyId has to be set before the window is shown; a later change needs
// another call, since the rights are worked out only here.
void Tfrm_ListCuratorsCompany::FormShow()
{
    // curators give rights: whoever opens the list, only a user who may edit the
    // counterparty changes it
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    // With CompanyId 0 the rights check is not called at all: editing is off, both buttons go
    // grey, and the query still opens for ID_COMPANY = 0.
    EditAllowed = CompanyId > 0 && DataModule1->CanEditRecord(1, user, group, CompanyId, CompanyId);
    ui->dxBarButtonAdd->setEnabled(EditAllowed);
    ui->dxBarButtonDelete->setEnabled(EditAllowed);
    Reread();
}

// Reads the list again and tries to return to the same row. The key must be taken before close,
// while the current row can still be read; 0 means there was no row to return to.
void Tfrm_ListCuratorsCompany::Reread()
{
    const int key = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()
                        ? ADOQuery_SELECT->fieldByName(QStringLiteral("ID_LIST_CURATOR_COMPANY")).asInteger()
                        : 0;
    ADOQuery_SELECT->close();
    // Set by hand on each reading, so the list opens for CompanyId even when no master source was
    // bound.
    ADOQuery_SELECT->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
    ADOQuery_SELECT->open();
    if (key > 0)
        ADOQuery_SELECT->locate(QStringLiteral("ID_LIST_CURATOR_COMPANY"), key);
}

void Tfrm_ListCuratorsCompany::dxBarButtonAddClick()
{
    // The slot is public and can be called without the button, so the right is checked here too
    // and not only through the grey button.
    if (!EditAllowed)
        return;
    Tfrm_ListCuratorsCompany* previous = frm_ListCuratorsCompany;
    frm_ListCuratorsCompany = this;   // the picker writes to this list
    {
        // The picker has no parent and belongs to the unique_ptr alone. It is destroyed at the end
        // of this block, and its destructor resets frm_SetCuratorClient.
        std::unique_ptr<Tfrm_SetCuratorClient> picker(frm_SetCuratorClient = new Tfrm_SetCuratorClient(nullptr));
        picker->exec();
    }
    // Gives the place back to the list that held it before. If there was none, this list stays
    // registered until its destructor clears the pointer.
    frm_ListCuratorsCompany = previous ? previous : this;
}

void Tfrm_ListCuratorsCompany::dxBarButtonDeleteClick()
{
    if (!EditAllowed || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    // The key is taken before the question is asked, so the row deleted is the one that was
    // focused when the user pressed the button.
    const QVariant key = counterparties::FocusedValue(List, QStringLiteral("ID_LIST_CURATOR_COMPANY"));
    if (!key.isValid() || !DataModule1->AskYesNo(QStringLiteral("Точно удаляем?")))
        return;
    try {
        ado::Command remove(DataModule1->ADOConnection1);
        remove.setCommandText(
            QStringLiteral("DELETE FROM LIST_CURATOR_COMPANY WHERE ID_LIST_CURATOR_COMPANY = :ID_LIST_CURATOR_COMPANY"));
        remove.paramByName(QStringLiteral("ID_LIST_CURATOR_COMPANY")).setValue(key.toInt());
        remove.execute();
        // Inside the try, so an error while reading the list again is shown the same way as a
        // failed delete.
        Reread();
    } catch (const std::exception& e) {
        TApplication::ShowException(QString::fromUtf8(e.what()));
    }
}

Tfrm_SetCuratorClient::Tfrm_SetCuratorClient(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetCuratorClient>())
{
    ui->setupUi(this);
    ADOQuery1 = counterparties::NewListQuery(this, QStringLiteral("ADOQuery1"));
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    Users = counterparties::AddAdminList(ui->PanelGrid, QStringLiteral("cxGrid1"), QStringLiteral("cxGrid1DBTableView1"),
                                         DataSource1,
                                         {{"cxGrid1DBTableView1ID_MANAGER", "ID_MANAGER", " ", 50},
                                          {"cxGrid1DBTableView1MANAGER_NAME", "MANAGER_NAME", "Пользователь", 260},
                                          {"cxGrid1DBTableView1DISCRIPT_GROUP1", "DISCRIPT_GROUP1", "Группа", 200}},
                                         QStringLiteral("<Нет данных>"));
    connect(ui->cxButtonSelect, &QPushButton::clicked, this, &Tfrm_SetCuratorClient::cxButtonSelectClick);
    connect(ui->cxButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(Users.View, &grid::TableView::cellDoubleClicked, this, &Tfrm_SetCuratorClient::cxButtonSelectClick);
    // Each change of the search text runs the query again; there is no separate search button to
    // press.
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_SetCuratorClient::ButtonEdit_findChange);
}

Tfrm_SetCuratorClient::~Tfrm_SetCuratorClient()
{
    if (frm_SetCuratorClient == this)
        frm_SetCuratorClient = nullptr;
}

void Tfrm_SetCuratorClient::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    counterparties::KeepInsideScreen(this);
    // The first filling of the list: the query has no text until this call, and with an empty
    // search box it goes through the same path as a search.
    ButtonEdit_findChange();
}

void Tfrm_SetCuratorClient::ButtonEdit_findChange()
{
    counterparties::ReopenWithKeyword(ADOQuery1, UsersSql, ui->ButtonEdit_find->text(),
                                      QStringLiteral("MANAGERS.MANAGER_NAME"), QStringLiteral("MANAGERS.ID_MANAGER"));
}

// Adds the focused user as a curator. The company comes from the registered list, not from the
// picker, so without a registered list, or with no user focused, nothing happens and the dialog
// stays open.
void Tfrm_SetCuratorClient::cxButtonSelectClick()
{
    const QVariant user = counterparties::FocusedValue(Users, QStringLiteral("ID_MANAGER"));
    Tfrm_ListCuratorsCompany* curators = frm_ListCuratorsCompany;
    if (!user.isValid() || !curators)
        return;
    try {
        ado::Command insert(DataModule1->ADOConnection1);
        insert.setCommandText(QStringLiteral(
            "INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER, DATE_CREATE, PRIM_CURATOR) "
            "VALUES (:ID_COMPANY, :ID_MANAGER, :DATE_CREATE, :PRIM_CURATOR)"));
        insert.paramByName(QStringLiteral("ID_COMPANY")).setValue(curators->CompanyId);
        insert.paramByName(QStringLiteral("ID_MANAGER")).setValue(user.toInt());
        // The first moment of today, so the column holds a day without the time of adding.
        insert.paramByName(QStringLiteral("DATE_CREATE")).setValue(QDate::currentDate().startOfDay());
        insert.paramByName(QStringLiteral("PRIM_CURATOR")).setValue(ui->cxMemo1->toPlainText());
        insert.execute();
    } catch (const std::exception& e) {
        TApplication::ShowException(QString::fromUtf8(e.what()));
        // After a refused insert the picker stays open with the chosen user and the typed note,
        // ready for another try.
        return;
    }
    // Reached only after a successful insert: the list under the picker shows the new curator
    // before the picker closes.
    curators->Reread();
    accept();
}
