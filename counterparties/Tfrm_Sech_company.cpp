/*
 * Shows a query that the caller supplies in a grid inside a dialog. The constructor ties one data
 * source to the grid, setFoundQuery puts the caller's dataset behind it, and done closes that
 * dataset on the way out. The dataset is held by a QPointer and is not owned here.
 */
#include "Tfrm_Sech_company.h"
#include "FoundCompaniesGrid.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include "ui_Tfrm_Sech_company.h"
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

Tfrm_Sech_company* frm_Sech_company = nullptr;

Tfrm_Sech_company::Tfrm_Sech_company(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_Sech_company>())
{
    ui->setupUi(this);
    DataSource1 = new ado::DataSource(nullptr, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    const TFoundCompaniesGrid built = BuildFoundCompaniesGrid(ui->PanelGrid, ui->LabelEmpty, DataSource1);
    cxGrid1 = built.Grid;
    cxGrid1DBTableView1 = built.View;
    connect(ui->cxButton1, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_Sech_company::~Tfrm_Sech_company()
{
    // Another instance may have taken the global since, so it is cleared only when it still points
    // here.
    if (frm_Sech_company == this)
        frm_Sech_company = nullptr;
}

QObject* Tfrm_Sech_company::foundQuery() const { return FoundQuery.data(); }

void Tfrm_Sech_company::setFoundQuery(QObject* Query)
{
    // the grid shows the caller's query itself
    FoundQuery = qobject_cast<ado::DataSet*>(Query);
    DataSource1->setDataSet(FoundQuery.data());
}

void Tfrm_Sech_company::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tfrm_Sech_company::done(int Result)
{
    // The query is closed before QDialog::done, so code that runs on the dialog's finished signal
    // already finds it inactive.
    if (FoundQuery && FoundQuery->active())
        FoundQuery->close();
    QDialog::done(Result);
}
