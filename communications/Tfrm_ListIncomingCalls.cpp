/*
 * Keeps a list of incoming calls, one row per call, starting as "пропущен" until its status is
 * changed. AddCall returns the row's index, which the caller keeps and hands to SetStatus later.
 * Double click and Enter share one handler that puts the row's number into the softphone window,
 * starts its lookup and closes the list.
 */
#include "Tfrm_ListIncomingCalls.h"
#include "Tfrm_SoftPhone.h"
#include "ui_Tfrm_ListIncomingCalls.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

Tfrm_ListIncomingCalls* frm_ListIncomingCalls = nullptr;

namespace {
constexpr int StatusColumn = 6;
}

Tfrm_ListIncomingCalls::Tfrm_ListIncomingCalls(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListIncomingCalls>())
{
    ui->setupUi(this);
    QTreeWidget* list = ui->FLvCallListHistory;
    list->setHeaderLabels({QStringLiteral("номер"), QStringLiteral("контрагент"), QStringLiteral("контакт"),
                           QStringLiteral("время"), QStringLiteral("IDк"), QStringLiteral("IDкл"),
                           QStringLiteral("статус")});
    const int widths[] = {100, 110, 180, 90, 1, 1, 80};
    for (int i = 0; i < 7; ++i)
        list->setColumnWidth(i, widths[i]);
    // These columns carry the counterparty and contact identifiers along with the row without
    // showing them.
    list->setColumnHidden(4, true);
    list->setColumnHidden(5, true);
    list->installEventFilter(this);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &Tfrm_ListIncomingCalls::FLvCallListHistoryDblClick);
    setFixedSize(572, 461);
}

Tfrm_ListIncomingCalls::~Tfrm_ListIncomingCalls()
{
    if (frm_ListIncomingCalls == this)
        frm_ListIncomingCalls = nullptr;
}

int Tfrm_ListIncomingCalls::AddCall(const QString& Caption, const QString& Company, const QString& Contact,
                                    const QTime& Rang, const QString& CompanyId, const QString& ContactId)
{
    // Constructing the item with the tree as parent appends it and gives the tree ownership.
    auto* row = new QTreeWidgetItem(ui->FLvCallListHistory);
    row->setText(0, Caption);
    row->setText(1, Company);
    row->setText(2, Contact);
    row->setText(3, Rang.toString(QStringLiteral("HH:mm:ss")));
    row->setText(4, CompanyId);
    row->setText(5, ContactId);
    row->setText(StatusColumn, QStringLiteral("пропущен"));
    // The index identifies the call only while the order of rows stays the same, so sorting or
    // removing rows would direct a later SetStatus to another call.
    return ui->FLvCallListHistory->indexOfTopLevelItem(row);
}

bool Tfrm_ListIncomingCalls::SetStatus(int Row, const QString& Status)
{
    QTreeWidgetItem* row = ui->FLvCallListHistory->topLevelItem(Row);
    if (!row)
        return false;
    row->setText(StatusColumn, Status);
    return true;
}

void Tfrm_ListIncomingCalls::FLvCallListHistoryDblClick()
{
    QTreeWidgetItem* row = ui->FLvCallListHistory->currentItem();
    // Qt can keep a current item that is not selected, so both are required before a number is
    // taken.
    if (!row || !row->isSelected())
        return;
    if (frm_SoftPhone) {
        // The editor is looked up by object name at run time, so a rename in the softphone's form
        // must be repeated here.
        frm_SoftPhone->findChild<QLineEdit*>(QStringLiteral("FEdtSipUri"))->setText(row->text(0));
        frm_SoftPhone->FoundContragentByNumber(row->text(0));
    }
    close();
}

bool Tfrm_ListIncomingCalls::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ui->FLvCallListHistory && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FLvCallListHistoryDblClick();
            // Returning true consumes the key, so neither the list nor the dialog's default button
            // also reacts to Enter.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
