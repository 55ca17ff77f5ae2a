#include "Tfrm_SearchCompanyAccessLimited.h"
#include "AdminWindows.h"
#include "CompanyCard.h"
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
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setReadOnly(true);
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    struct Col { const char* name; const char* field; const char* caption; const char* footer; };
    const Col cols[] = {
        {"cxGrid1DBTableView1company_name", "company_name", " Наименование компании", "Всего найдено: %1"},
        {"cxGrid1DBTableView1manager_name", "manager_name", " Ответственный", "%1"}};
    for (const Col& c : cols) {
        grid::Column* column = cxGrid1DBTableView1->addColumn(QLatin1String(c.name));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(280);
        column->setFooterSummary(grid::SummaryKind::Count);
        column->setFooterFormat(QString::fromUtf8(c.footer));
    }
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setEditing(false);
    cxGrid1DBTableView1->setColumnAutoWidth(true);
    cxGrid1DBTableView1->setDataSource(DataSource1);
    connect(ADOQuery1, &ado::DataSet::opened, this, &Tfrm_SearchCompanyAccessLimited::ShowEmptyText);
    connect(ADOQuery1, &ado::DataSet::closed, this, &Tfrm_SearchCompanyAccessLimited::ShowEmptyText);
    connect(ui->cxButton1, &QPushButton::clicked, this, &QDialog::reject);
    ShowEmptyText();
}

Tfrm_SearchCompanyAccessLimited::~Tfrm_SearchCompanyAccessLimited()
{
    if (frm_SearchCompanyAccessLimited == this)
        frm_SearchCompanyAccessLimited = nullptr;
}

void Tfrm_SearchCompanyAccessLimited::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// "<Нет найденных компаний>" stands in the grid's place while the list has no row
void Tfrm_SearchCompanyAccessLimited::ShowEmptyText()
{
    const bool empty = !ADOQuery1->active() || ADOQuery1->isEmpty();
    ui->LabelEmpty->setVisible(empty);
    cxGrid1->setVisible(!empty);
}

namespace counterparties {

void InstallCounterpartyWindows()
{
    InstallWindowHook<Tfrm_SearchCompanyAccessLimited>(QStringLiteral("Tfrm_SearchCompanyAccessLimited"),
                                                       &frm_SearchCompanyAccessLimited);
    InstallCompanyCards();
    InstallReferenceListWindows();
    InstallCounterpartyAdminWindows();
}

} // namespace counterparties
