/*
 * Moves values between a full list and the list allowed to one group, writing each move to the
 * database as it is made. UseList turns the table and column names from TablesOf into two SELECTs,
 * an INSERT and a DELETE that share the ID_GROUP parameter. Showing the window opens both lists
 * for GroupId, so GroupId and the wanted list have to be set before that. Each move button takes
 * the current row of one list, runs its statement and reopens both lists, so the grids show what
 * the database holds. Exceptions from these steps end as a message.
 */
#include "Tfrm_SelectValueAdminUser.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectValueAdminUser.h"
#include <QLayout>
#include <QPushButton>

Tfrm_SelectValueAdminUser* frm_SelectValueAdminUser = nullptr;

namespace {

// one list: where its values come from and where the group's allowed values are kept
struct TListTables {
    // The first three names describe the table the values come from, the last three the table of
    // allowed values. The id columns may be named differently on the two sides, so they are kept
    // apart and matched by UseList.
    const char* Source;
    const char* SourceId;
    const char* SourceName;
    const char* Rights;
    const char* RightsId;
    const char* RightsName;
};

TListTables TablesOf(Tfrm_SelectValueAdminUser::TAllowedList List)
{
    using L = Tfrm_SelectValueAdminUser::TAllowedList;
    switch (List) {
    case L::CompanyKinds:
        return {"VID_COMPANY", "ID_VID_COMPANY", "DISCRIPTION", "VID_COMPANY_ADMIN_USER", "ID_VID_COMPANY",
                "DISCRIPTION"};
    case L::Reports:
        return {"LIST_REPORTS_CONFIG", "ID_LIST_REPORT_CONFIG", "REPORT_NAME", "LIST_REPORTS_CONFIG_ADMIN_USER",
                "ID_LIST_REPORT_CONFIG", "REPORT_NAME"};
    // Here the names differ: ID_REPORT of the source is compared with ID_LIST_REPORT_CONFIG of the
    // rights table, and NAME_REPORT is stored as REPORT_NAME.
    case L::OlapReports:
        return {"LIST_OLAP_REPORTS", "ID_REPORT", "NAME_REPORT", "LIST_OLAP_CONFIG_ADMIN_USER",
                "ID_LIST_REPORT_CONFIG", "REPORT_NAME"};
    // Departments leaves the switch for the return below it, so the function has a result on every
    // path.
    case L::Departments:
        break;
    }
    return {"GROUPS_COMPANY", "id_group_company", "DISCRIPT_GROUP_COMPANY", "GROUPS_COMPANY_ADMIN_USER",
            "id_group_company", "DISCRIPT_GROUP_COMPANY"};
}

// Host must already have a layout, since the grid is added to it without a check. The columns are
// bound to ID and NAME, the aliases UseList gives in both SELECTs, so the same grid serves
// whichever list is chosen.
grid::TableView* AddValueList(QWidget* Host, const QString& GridName, ado::Query* List, QObject* Owner)
{
    auto* view = new grid::Grid(Host);
    view->setObjectName(GridName);
    Host->layout()->addWidget(view);
    auto* table = view->addView<grid::TableView>(GridName + QStringLiteral("DBTableView1"));
    grid::Column* id = table->addColumn(GridName + QStringLiteral("DBTableView1ID"));
    id->setFieldName(QStringLiteral("ID"));
    id->setCaption(QString());
    id->setWidth(50);
    grid::Column* name = table->addColumn(GridName + QStringLiteral("DBTableView1NAME"));
    name->setFieldName(QStringLiteral("NAME"));
    name->setCaption(QStringLiteral("Наименование"));
    name->setWidth(260);
    // Rows change only through the two move buttons, which write to the rights table; the grid
    // itself is for picking the current row.
    table->setEditing(false);
    table->setDataSource(new ado::DataSource(List, Owner));
    return table;
}

} // namespace

Tfrm_SelectValueAdminUser::Tfrm_SelectValueAdminUser(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectValueAdminUser>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery1 = new ado::Query(connection, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery2 = new ado::Query(connection, this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    ADOCommand_INSERT = std::make_unique<ado::Command>(connection);
    ADOCommand_DELETE = std::make_unique<ado::Command>(connection);
    // UseList dereferences both queries and both commands, so it has to come after all four are
    // created. A caller wanting another list calls it again before showing the window.
    UseList(TAllowedList::Departments);
    // The numbers cross over: cxGrid1 shows ADOQuery2, the allowed values, and cxGrid2 shows
    // ADOQuery1, the values still to choose from.
    cxGrid1DBTableView1 = AddValueList(ui->GroupBoxChosen, QStringLiteral("cxGrid1"), ADOQuery2, this);
    cxGrid2DBTableView1 = AddValueList(ui->GroupBoxFull, QStringLiteral("cxGrid2"), ADOQuery1, this);
    connect(ui->cxButtonAdd, &QPushButton::clicked, this, &Tfrm_SelectValueAdminUser::cxButtonAddClick);
    connect(ui->cxButtonRemove, &QPushButton::clicked, this, &Tfrm_SelectValueAdminUser::cxButtonRemoveClick);
    connect(ui->cxButtonClose, &QPushButton::clicked, this, &QDialog::close);
}

Tfrm_SelectValueAdminUser::~Tfrm_SelectValueAdminUser()
{
    // The global is cleared only when it names this window; a newer instance stored there keeps
    // its pointer.
    if (frm_SelectValueAdminUser == this)
        frm_SelectValueAdminUser = nullptr;
}

void Tfrm_SelectValueAdminUser::UseList(TAllowedList List)
{
    const TListTables t = TablesOf(List);
    const QString source = QLatin1String(t.Source), sourceId = QLatin1String(t.SourceId),
                  sourceName = QLatin1String(t.SourceName), rights = QLatin1String(t.Rights),
                  rightsId = QLatin1String(t.RightsId), rightsName = QLatin1String(t.RightsName);
    // Both queries are left closed after their text changes; OpenLists binds the group and opens
    // them again.
    ADOQuery1->close();
    // Table and column names cannot be bound as parameters, so they are put into the text, and
    // they come only from the constants in TablesOf. For departments this reads id_group_company
    // from GROUPS_COMPANY where GROUPS_COMPANY_ADMIN_USER has no row with that id for the group.
    // The id as second sort key gives equal names a fixed order.
    ADOQuery1->setSql(QStringLiteral("SELECT s.%2 AS ID, s.%3 AS NAME FROM %1 s WHERE NOT EXISTS "
                                     "(SELECT 1 FROM %4 r WHERE r.%5 = s.%2 AND r.ID_GROUP = :ID_GROUP) "
                                     "ORDER BY s.%3, s.%2")
                          .arg(source, sourceId, sourceName, rights, rightsId));
    ADOQuery2->close();
    // The name comes from the rights table, where the INSERT below stored a copy, and not from the
    // source table's present row.
    ADOQuery2->setSql(QStringLiteral("SELECT %2 AS ID, %3 AS NAME FROM %1 WHERE ID_GROUP = :ID_GROUP ORDER BY %3, %2")
                          .arg(rights, rightsId, rightsName));
    ADOCommand_INSERT->setCommandText(
        QStringLiteral("INSERT INTO %1 (ID_GROUP, %2, %3) VALUES (:ID_GROUP, :ID, :NAME)").arg(rights, rightsId, rightsName));
    // Both conditions are needed: with the id alone, the value would be taken from other groups
    // too.
    ADOCommand_DELETE->setCommandText(
        QStringLiteral("DELETE FROM %1 WHERE %2 = :ID AND ID_GROUP = :ID_GROUP").arg(rights, rightsId));
}

void Tfrm_SelectValueAdminUser::showEvent(QShowEvent* Event)
{
    // There is no first-show guard, so showing the window again reads both lists afresh.
    QDialog::showEvent(Event);
    FormShow();
}

void Tfrm_SelectValueAdminUser::FormShow()
{
    try {
        OpenLists();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_SelectValueAdminUser::OpenLists()
{
    // A move changes both sides, so both lists are reopened. GroupId is bound anew each time, and
    // a failure is passed on to the caller, which reports it.
    for (ado::Query* list : {ADOQuery1, ADOQuery2}) {
        list->close();
        list->paramByName(QStringLiteral("ID_GROUP")).setValue(GroupId);
        list->open();
    }
}

void Tfrm_SelectValueAdminUser::cxButtonAddClick()
{
    // A closed or empty list has no current row to take the ID and NAME from.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    try {
        ADOCommand_INSERT->paramByName(QStringLiteral("ID")).setValue(ADOQuery1->fieldByName(QStringLiteral("ID")).value());
        // The stored name is cut to 255 characters: one of 300 keeps its first 255. The ID is what
        // ties the row to its source, so a shortened name does not affect the NOT EXISTS test.
        ADOCommand_INSERT->paramByName(QStringLiteral("NAME"))
            .setValue(ADOQuery1->fieldByName(QStringLiteral("NAME")).asString().left(255));
        ADOCommand_INSERT->paramByName(QStringLiteral("ID_GROUP")).setValue(GroupId);
        ADOCommand_INSERT->execute();
        // Reached only when the INSERT succeeded; the added value then drops out of the full list
        // and appears among the chosen ones.
        OpenLists();
    } catch (const std::exception& e) {
        // the lists stay as they were
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_SelectValueAdminUser::cxButtonRemoveClick()
{
    if (!ADOQuery2->active() || ADOQuery2->isEmpty())
        return;
    try {
        // This ID was read from the rights table's own id column, the one the DELETE compares.
        ADOCommand_DELETE->paramByName(QStringLiteral("ID")).setValue(ADOQuery2->fieldByName(QStringLiteral("ID")).value());
        ADOCommand_DELETE->paramByName(QStringLiteral("ID_GROUP")).setValue(GroupId);
        ADOCommand_DELETE->execute();
        OpenLists();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}
