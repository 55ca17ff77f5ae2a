// The task card: the rights display for the caller's row, the hot mark, the moves
// through the caller's view and the colours that follow the row.
#include "Tfrm_TaskDescript.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TaskCardPage.h"
#include "TaskCardRights.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include "grid/TableView.h"
#include "layout/DataEditor.h"
#include "ui_Tfrm_TaskDescript.h"
#include <QComboBox>
#include <QToolButton>

// Keeps the card's widgets in step with the caller's current row. The rights pass stores its
// answer in m_editable, redraws the hot mark, sets the answer link, tells the registered pages and
// only then emits rightsApplied. A move through the caller's view just changes the focused row;
// the rights follow from the list's own after-scroll, while the state colour is set here. Clicking
// the hot mark edits the caller's dataset and leaves posting to others.
void Tfrm_TaskDescript::ApplyRightsDisplay()
{
    if (DesignMode)
        return;
    try {
        m_editable = ApplyTaskCardRights(this, CallerDataSet);
    } catch (const std::exception& e) {
        // the display stays as it was
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ")
                                     + ExceptionText(e));
        // m_editable keeps its former value, and neither the pages nor the signal hear of the
        // failed pass.
        return;
    }
    ShowHotMark();
    ui->LinkStandardAnswer->setEnabled(m_editable);
    for (TTaskCardPage* page : m_pages)
        page->RightsApplied(m_editable);
    Q_EMIT rightsApplied(m_editable);
}

void Tfrm_TaskDescript::ShowHotMark()
{
    const int hot = RowValue(QStringLiteral("IS_HOT")).toInt();
    // Any non-zero IS_HOT, say 2, counts as hot; an invalid value converts to 0 and gives the
    // plain mark.
    const int index = hot == 0 ? 0 : 1;
    const QPixmap picture = MainWindowLink ? MainWindowLink->HotMarkPicture(index) : QPixmap();
    if (!picture.isNull()) {
        ui->TypeCaption->setIcon(QIcon(picture));
        ui->TypeCaption->setText(QString());
    } else {
        ui->TypeCaption->setIcon(QIcon());
        ui->TypeCaption->setText(index == 0 ? QStringLiteral("☆") : QStringLiteral("★"));
    }
    ui->TypeCaption->setProperty("hotImage", index);
}

void Tfrm_TaskDescript::TypeCaptionClick()
{
    if (DesignMode || !ui->TypeCaption->isEnabled() || !CallerDataSet || !CallerDataSet->active()
        || CallerDataSet->isEmpty())
        return;
    try {
        if (CallerDataSet->state() != ado::DataSetState::Edit && CallerDataSet->state() != ado::DataSetState::Insert)
            CallerDataSet->edit();
        ado::Field hot = CallerDataSet->fieldByName(QStringLiteral("IS_HOT"));
        // Null and 0 become 1, anything else becomes 0.
        hot.setValue(hot.isNull() || hot.asInteger() == 0 ? 1 : 0);
        ShowHotMark();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка смены важности ") + ExceptionText(e));
    }
}

void Tfrm_TaskDescript::ColourState()
{
    const bool open = RowValue(QStringLiteral("ID_PRIZNAK_CONTACT")).toInt() == 1;
    ui->DBLookupComboBox_priznak->setStyleSheet(open ? QStringLiteral("QComboBox { background-color: rgb(255, 210, 210); }")
                                                     : QStringLiteral("QComboBox { background-color: white; }"));
    ui->DBLookupComboBox_priznak->setProperty("stateColour", open ? QColor(255, 210, 210) : QColor(Qt::white));
}

void Tfrm_TaskDescript::MoveCallerView(int Step)
{
    auto* view = qobject_cast<grid::TableView*>(CallerView.data());
    if (!view)
        return;
    try {
        const int row = view->focusedRowIndex() + Step;
        // From row 0 a step of -1 gives -1 and the move is dropped; a row with no record behind it
        // stops the move as well.
        if (row < 0 || view->recordOfRow(row) < 0)
            return;
        // the caller's list posts or cancels a pending edit as it scrolls; its
        // after-scroll shows the rights for the new row
        view->setFocusedRowIndex(row);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // Also reached after a caught error, so the colour matches whichever row is current then.
    ColourState();
}

void Tfrm_TaskDescript::PriorClick() { MoveCallerView(-1); }
void Tfrm_TaskDescript::NextClick() { MoveCallerView(1); }

void Tfrm_TaskDescript::ShowRetimeBorder()
{
    QWidget* edit = DBEdit_retime->editorWidget();
    const QVariant text = DBEdit_retime->value();
    if (!text.isValid() || text.toString().isEmpty())
        return;
    // 3 gives no border and 4 gives the red one; text that is not a number converts to 0.
    const bool many = text.toInt() > 3;
    edit->setStyleSheet(many ? QStringLiteral("border: 2px solid red;") : QString());
    DBEdit_retime->setProperty("redBorder", many);
}
