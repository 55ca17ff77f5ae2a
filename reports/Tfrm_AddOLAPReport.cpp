/*
 * Saves the pivot grid's report under the name typed in the dialog. The opener sets QueryText
 * beforehand; the button or Enter then inserts the row through a stored procedure and writes the
 * grid's layout into that same row. After the commit the main window reloads its report list and
 * the dialog closes as accepted.
 */
#include "Tfrm_AddOLAPReport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddOLAPReport.h"

Tfrm_AddOLAPReport::Tfrm_AddOLAPReport(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddOLAPReport>())
{
    ui->setupUi(this);
    connect(ui->ButtonAdd, &QAbstractButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ui->EditName, &QLineEdit::returnPressed, this, [this] { ButtonAddClick(); });
}

Tfrm_AddOLAPReport::~Tfrm_AddOLAPReport() = default;

// The report row (with its creator's admin row) and the pivot's layout are written in
// one transaction: a failure leaves no report behind and is shown.
void Tfrm_AddOLAPReport::ButtonAddClick()
{
    try {
        ado::Connection& connection = *DataModule1->ADOConnection1;
        ado::Transaction transaction(connection);
        ado::StoredProc insert(&connection);
        insert.setProcedureName(QStringLiteral("INSERT_OLAP_REPORT"));
        insert.paramByName(QStringLiteral("@NAME_REPORT")).setValue(ui->EditName->text());
        insert.paramByName(QStringLiteral("@REPORT_QUERY_TEXT")).setValue(QueryText);
        // The creator is the logged-in user, or 0 when there is no connection window.
        insert.paramByName(QStringLiteral("@ID_MANAGER")).setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
        insert.paramByName(QStringLiteral("@CAPTIONS"))
            .setValue(MainWindowLink ? MainWindowLink->OlapReportCaptions() : QString());
        insert.execProc();
        // The procedure returns the new row's id, which the update below needs to find the row.
        const int id = insert.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
        ado::Query layout(&connection);
        layout.setSql(QStringLiteral("UPDATE dbo.LIST_OLAP_USER_REPORTS SET REPORT_LAYOUT = CAST(:REPORT_LAYOUT AS bytea) "
                                     "WHERE ID_USER_REPORT = CAST(:ID_USER_REPORT AS integer)"));
        layout.paramByName(QStringLiteral("REPORT_LAYOUT"))
            .setValue(MainWindowLink ? MainWindowLink->OlapGridLayout() : QByteArray());
        layout.paramByName(QStringLiteral("ID_USER_REPORT")).setValue(id);
        layout.execSql();
        transaction.commit();
        // Set after the commit, so a failed save leaves the former value for the opener.
        AddedReportId = id;
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        // The dialog stays open with the name still typed, so the user can try again.
        return;
    }
    if (MainWindowLink)
        MainWindowLink->ReloadOlapUserReports();
    accept();
}
