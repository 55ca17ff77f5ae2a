/*
 * Shows the date changes of one task in a read-only, one-column grid. The constructor builds the
 * query, data source and grid but opens nothing. When the program shows the dialog, showEvent
 * calls FormShow, which reruns the query and reveals a label if no rows come back. The ID_CONTACT
 * parameter therefore has to be set before the dialog is shown.
 */
#include "Tfrm_HistoryRetimeContact.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_HistoryRetimeContact.h"
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

Tfrm_HistoryRetimeContact* frm_HistoryRetimeContact = nullptr;

Tfrm_HistoryRetimeContact::Tfrm_HistoryRetimeContact(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_HistoryRetimeContact>())
{
    ui->setupUi(this);
    ADOQuery_SELECT = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    ADOQuery_SELECT->setSql(QStringLiteral(
        "SELECT ID, ID_CONTACT, DATA_CONTACT_FINAL FROM LIST_HISTORY_RETIME_CONTACT WHERE ID_CONTACT = :ID_CONTACT ORDER BY ID"));
    ADOQuery_SELECT->setReadOnly(true);
    ADOQuery_SELECT->paramByName(QStringLiteral("ID_CONTACT")).setDataType(QMetaType::Int);
    DataSource1 = new ado::DataSource(ADOQuery_SELECT, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    // the grid in place of its placeholder
    cxGrid1DBTableView1 = new grid::TableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    ui->verticalLayout->replaceWidget(ui->cxGrid1, cxGrid1DBTableView1);
    // replaceWidget only swaps the layout item; the placeholder stays a child of the dialog and
    // has to be hidden, or it would still be drawn.
    ui->cxGrid1->hide();
    cxGrid1DBTableView1->setDataSource(DataSource1);
    grid::Column* moved = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1DATA_CONTACT_FINAL"));
    moved->setFieldName(QStringLiteral("DATA_CONTACT_FINAL"));
    moved->setCaption(QStringLiteral("Перенесена на дату"));
    moved->setFooterSummary(grid::SummaryKind::Count);
    moved->setWidth(260);
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setEditing(false);

    Label_empty = new QLabel(QStringLiteral("<Нет истории>"), this);
    Label_empty->setObjectName(QStringLiteral("Label_empty"));
    Label_empty->setAlignment(Qt::AlignCenter);
    ui->verticalLayout->addWidget(Label_empty);
    Label_empty->hide();
}

Tfrm_HistoryRetimeContact::~Tfrm_HistoryRetimeContact()
{
    if (frm_HistoryRetimeContact == this)
        frm_HistoryRetimeContact = nullptr;
}

void Tfrm_HistoryRetimeContact::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window, and
    // does not requery.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_HistoryRetimeContact::FormShow()
{
    // Closing first makes open() run again with the current ID_CONTACT when the dialog is reused
    // for another task.
    ADOQuery_SELECT->close();
    ADOQuery_SELECT->open();
    Label_empty->setVisible(ADOQuery_SELECT->isEmpty());
}
