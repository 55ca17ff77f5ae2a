/*
 * Fills a check list from the scheduler storage's resources and sends the ticks back as
 * visibility. A show rebuilds the list; after that both list signals lead to
 * CheckListBox_fieldsClick, which applies the current line. Nothing but the row number links a
 * line to its resource, so the resources must keep their order while the dialog is open.
 */
#include "Tfrm_SelectVisibleManagerSchluder.h"
#include "ui_Tfrm_SelectVisibleManagerSchluder.h"
#include "views/scheduler/SchedulerStorage.h"
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

Tfrm_SelectVisibleManagerSchluder* frm_SelectVisibleManagerSchluder = nullptr;

Tfrm_SelectVisibleManagerSchluder::Tfrm_SelectVisibleManagerSchluder(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectVisibleManagerSchluder>())
{
    ui->setupUi(this);
    QListWidget* list = ui->CheckListBox_fields;
    // a tick changed by the mouse or by Space acts on its own line
    connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
        // FormShow sets the flags and the tick after the item has joined the list, and those calls
        // emit itemChanged; without this guard, filling the list would write back to the storage
        // being read.
        if (m_filling)
            return;
        // The handler looks only at the current row, and a tick can change on a line that is not
        // current yet.
        list->setCurrentItem(item);
        CheckListBox_fieldsClick();
    });
    // a click on a line that leaves its tick sets the same visibility again
    connect(list, &QListWidget::itemClicked, this, [this] { CheckListBox_fieldsClick(); });
    connect(ui->cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
}

Tfrm_SelectVisibleManagerSchluder::~Tfrm_SelectVisibleManagerSchluder()
{
    if (frm_SelectVisibleManagerSchluder == this)
        frm_SelectVisibleManagerSchluder = nullptr;
}

void Tfrm_SelectVisibleManagerSchluder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored, and does not rebuild the list.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_SelectVisibleManagerSchluder::FormShow()
{
    QListWidget* list = ui->CheckListBox_fields;
    m_filling = true;
    list->clear();
    const int count = cxSchedulerDBStorage1 ? cxSchedulerDBStorage1->resourceCount() : 0;
    // the line's index is the resource's index
    for (int i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem(cxSchedulerDBStorage1->resourceName(i), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(cxSchedulerDBStorage1->isResourceVisible(i) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void Tfrm_SelectVisibleManagerSchluder::CheckListBox_fieldsClick()
{
    QListWidget* list = ui->CheckListBox_fields;
    const int line = list->currentRow();
    // The row is -1 when no line is current.
    if (!cxSchedulerDBStorage1 || line < 0 || line >= cxSchedulerDBStorage1->resourceCount())
        return;
    cxSchedulerDBStorage1->setResourceVisible(line, list->item(line)->checkState() == Qt::Checked);
}

void Tfrm_SelectVisibleManagerSchluder::cxButton2Click() { close(); }
