/*
 * Shows found counterparties in a read-only grid, and also holds the single call that installs the
 * counterparty windows. The constructor connects query, data source and grid but opens nothing;
 * the rows appear once the caller has loaded ADOQuery1. InstallCounterpartyWindows registers this
 * window itself and leaves the other groups to their own install functions.
 */
#include "Tfrm_SearchCompanyAccessLimited.h"
#include "AdminWindows.h"
#include "CompanyCard.h"
#include "FoundCompaniesGrid.h"
#include "NewCounterpartyHooks.h"
#include "ReferenceListHooks.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SearchCompanyAccessLimited.h"
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

Tfrm_SearchCompanyAccessLimited* frm_SearchCompanyAccessLimited = nullptr;

Tfrm_SearchCompanyAccessLimited::Tfrm_SearchCompanyAccessLimited(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SearchCompanyAccessLimited>())
{
    ui->setupUi(this);
    // The query is created without a connection when there is no data module yet.
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setReadOnly(true);
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    const TFoundCompaniesGrid built = BuildFoundCompaniesGrid(ui->PanelGrid, ui->LabelEmpty, DataSource1);
    cxGrid1 = built.Grid;
    cxGrid1DBTableView1 = built.View;
    connect(ui->cxButton1, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_SearchCompanyAccessLimited::~Tfrm_SearchCompanyAccessLimited()
{
    if (frm_SearchCompanyAccessLimited == this)
        frm_SearchCompanyAccessLimited = nullptr;
}

void Tfrm_SearchCompanyAccessLimited::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Subtracting the window's own centre turns the screen's centre into a top-left corner: an 800
    // by 600 window in a free area of 1920 by 1040 starting at 0,0 moves to 560,220.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

namespace counterparties {

void InstallCounterpartyWindows()
{
    InstallWindowHook<Tfrm_SearchCompanyAccessLimited>(QStringLiteral("Tfrm_SearchCompanyAccessLimited"),
                                                       &frm_SearchCompanyAccessLimited);
    InstallCompanyCards();
    InstallReferenceListWindows();
    InstallNewCounterpartyWindows();
    InstallCounterpartyAdminWindows();
}

} // namespace counterparties
