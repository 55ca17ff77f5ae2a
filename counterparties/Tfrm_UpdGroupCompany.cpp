/*
 * Shows the departments in a grid and, on the choice, moves one or several counterparties of the
 * main window's list into the chosen one. The department query is opened each time the dialog is
 * shown and closed when it finishes, so the grid's focused row is valid only between those two
 * points. The button, a double click and Enter all lead to the same handler. It takes the
 * counterparties through MainWindowLink, has the database function UPDATE_COMPANY_GROUP move them,
 * and then has the main list reloaded.
 */
#include "Tfrm_UpdGroupCompany.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_UpdGroupCompany.h"
#include <QGuiApplication>
#include <QScreen>

Tfrm_UpdGroupCompany* frm_UpdGroupCompany = nullptr;

Tfrm_UpdGroupCompany::Tfrm_UpdGroupCompany(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_UpdGroupCompany>())
{
    ui->setupUi(this);
    ADOQuery1 = counterparties::NewListQuery(this, QStringLiteral("ADOQuery1"));
    // The choice reads the department by the field name id_group_company, so this query must keep
    // returning it.
    ADOQuery1->setSql(QStringLiteral(
        "SELECT id_group_company, DISCRIPT_GROUP_COMPANY FROM GROUPS_COMPANY ORDER BY id_group_company"));
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    List = counterparties::AddAdminList(ui->PanelGrid, QStringLiteral("cxGrid1"), QStringLiteral("cxGrid1DBTableView1"),
                                        DataSource1,
                                        {{"cxGrid1DBTableView1id_group_company", "id_group_company", " ", 50},
                                         {"cxGrid1DBTableView1DISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY",
                                          "Наименование отдела", 340}},
                                        QStringLiteral("<В списке нет отделов>"));
    connect(ui->cxButtonSelect, &QPushButton::clicked, this, &Tfrm_UpdGroupCompany::cxButtonSelectClick);
    connect(ui->cxButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(List.View, &grid::TableView::cellDoubleClicked, this, &Tfrm_UpdGroupCompany::cxButtonSelectClick);
    // Return on the main keys and Enter on the keypad arrive as different key codes; both count as
    // the choice.
    connect(List.View, &grid::TableView::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            cxButtonSelectClick();
    });
}

Tfrm_UpdGroupCompany::~Tfrm_UpdGroupCompany()
{
    // The global pointer is cleared only if it still points at this window, so deleting an older
    // instance leaves a newer one reachable.
    if (frm_UpdGroupCompany == this)
        frm_UpdGroupCompany = nullptr;
}

void Tfrm_UpdGroupCompany::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    counterparties::KeepInsideScreen(this);
    // Closing first makes open run the query again, so departments changed since the last showing
    // appear.
    ADOQuery1->close();
    ADOQuery1->open();
}

void Tfrm_UpdGroupCompany::done(int Result)
{
    // accept and reject both end here, so the query is closed whichever way the dialog finishes.
    ADOQuery1->close();
    QDialog::done(Result);
}

void Tfrm_UpdGroupCompany::MoveCompany(int CompanyId, int DepartmentId)
{
    ado::Query move(DataModule1->ADOConnection1);
    move.setSql(QStringLiteral("SELECT UPDATE_COMPANY_GROUP(:ID_COMPANY, :id_group_company)"));
    move.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
    move.paramByName(QStringLiteral("id_group_company")).setValue(DepartmentId);
    // The move is a function call inside a SELECT, so opening the query is what carries it out;
    // its result is not read.
    move.open();
    move.close();
}

void Tfrm_UpdGroupCompany::cxButtonSelectClick()
{
    const QVariant department = counterparties::FocusedValue(List, QStringLiteral("id_group_company"));
    // With no department focused or no main window there is nothing to move, and the dialog closes
    // as cancelled.
    if (!department.isValid() || !MainWindowLink) {
        reject();
        return;
    }
    ado::DataSet* list = MainWindowLink->CompanyListDataSet();
    grid::TableView* view = MainWindowLink->CompanyListView();
    try {
        if (!ui->CheckBox_check_company->isChecked()) {
            MoveCompany(list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), department.toInt());
            MainWindowLink->box_menu_refreshClick();
        } else {
            // a tick set last in the grid is stored first
            try {
                list->edit();
                list->post();
            } catch (const std::exception&) {
            }
            // The list is read again before the ticks are collected, so they come from stored
            // data.
            list->close();
            list->open();
            view->setFocusedRowIndex(0);
            const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
            const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
            // the ticked rows the grid shows, in its order; all of them move or none
            {
                ado::Transaction transaction(*DataModule1->ADOConnection1);
                TRightsReadOnce rights;
                for (int company : TickedRowKeys(view, list, QStringLiteral("ID_COMPANY"))) {
                    // A ticked counterparty the user may not edit is skipped without a message: of
                    // 5, 8 and 9 with 8 refused, 5 and 9 move.
                    if (DataModule1->CanEditRecord(1, user, group, company, company))
                        MoveCompany(company, department.toInt());
                }
                transaction.commit();
            }
            list->close();
            list->open();
            view->setFocusedRowIndex(0);
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка выполнения операции ") + QString::fromUtf8(e.what()));
    }
    accept();
}
