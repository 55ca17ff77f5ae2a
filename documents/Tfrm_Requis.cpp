/*
 * Edits one row of LIST_SPR_REQUIS, picked by RequisId, in a vertical grid whose lines come from
 * OwnRequisitesLines. The caller sets RequisId, and ListQuery if there is a list to refresh,
 * before showing the window; showing it loads the row. All changes meet in ADOQuery_SELECT: the
 * grid and the bank directory alter the row, SaveClick posts it, and the BeforePost hook can
 * refuse. Closing goes through reject, which settles an unsaved edit first and then re-reads the
 * list if something was posted.
 */
#include "Tfrm_Requis.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "OwnRequisites.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/VerticalGrid.h"
#include "ui_Tfrm_Requis.h"
#include <QHeaderView>
#include <QShowEvent>
#include <QTreeView>

Tfrm_Requis* frm_Requis = nullptr;

using documents::OwnRequisitesLine;

Tfrm_Requis::Tfrm_Requis(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_Requis>())
{
    ui->setupUi(this);
    ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_SELECT = new ado::Query(c, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    ADOQuery_SELECT->setSql(QStringLiteral("SELECT * FROM LIST_SPR_REQUIS WHERE ID_REQUIS = :ID_REQUIS"));
    ADOQuery_SELECT->setUpdateTable(QStringLiteral("LIST_SPR_REQUIS"));
    ADOQuery_SELECT->setKeyFields({QStringLiteral("ID_REQUIS")});
    ADOQuery_SELECT->paramByName(QStringLiteral("ID_REQUIS")).setDataType(QMetaType::Int);
    DataSource1 = new ado::DataSource(ADOQuery_SELECT, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // An exception thrown here stops the post before anything is written. SaveClick catches it and
    // shows its text, so the row stays in edit with what the user typed.
    ADOQuery_SELECT->BeforePost = [](ado::DataSet& row) {
        const QString wrong = documents::OwnRequisitesInputError(row);
        if (!wrong.isEmpty())
            throw TWindowError(wrong);
    };
    ADOQuery_SELECT->AfterPost = [this](ado::DataSet&) { m_saved = true; };
    // The save button follows the state of the data set, whoever changed it: typing, the bank
    // choice, a post or a cancel.
    connect(ADOQuery_SELECT, &ado::DataSet::stateChanged, this, [this] { ui->cxButtonSave->setEnabled(Editing()); });

    cxDBVerticalGrid1 = new grid::VerticalGrid(ui->PanelGrid);
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    ui->PanelGridLayout->addWidget(cxDBVerticalGrid1);
    for (const OwnRequisitesLine& line : documents::OwnRequisitesLines()) {
        const QString field = QLatin1String(line.Field);
        grid::VerticalGridRow* row = cxDBVerticalGrid1->addEditorRow(nullptr, QStringLiteral("cxDBEditorRow_") + field);
        row->setFieldName(field);
        row->setCaption(QString::fromUtf8(line.Caption));
        grid::EditorProperties editor;
        // A width of 0 in the line table marks a yes/no field. Lines that are neither this nor the
        // bank name keep the default editor.
        if (line.Width == 0) {
            editor.kind = grid::EditorKind::CheckBox;
        } else if (field == QLatin1String("BANK_NAME")) {
            editor.kind = grid::EditorKind::ButtonEdit;
            editor.alwaysShowButton = true;
            editor.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("::Выбрать")}};
            editor.onButtonClick = [this](QObject*, int) {
                // Queued, because BankClick closes the very editor whose button was pressed; a
                // direct call would do so while that editor is still handling its click.
                QMetaObject::invokeMethod(this, [this] { BankClick(); }, Qt::QueuedConnection);
            };
        }
        row->setEditor(editor);
    }
    cxDBVerticalGrid1->setDataSource(DataSource1);
    cxDBVerticalGrid1->setEditing(true);
    cxDBVerticalGrid1->treeWidget()->header()->resizeSection(0, 240);   // the longest captions whole
    // Enter in a line's editor saves, after the editor has written its value
    RunOnCardViewEnter(cxDBVerticalGrid1, this, [this] { SaveClick(); });

    ui->cxButtonSave->setEnabled(false);
    connect(ui->cxButtonSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(ui->cxButtonExport, &QPushButton::clicked, this, [this] { ExportClick(); });
    ui->LabelEmpty->hide();
}

Tfrm_Requis::~Tfrm_Requis()
{
    if (frm_Requis == this)
        frm_Requis = nullptr;
}

QObject* Tfrm_Requis::listQuery() const { return ListQuery.data(); }
void Tfrm_Requis::setListQuery(QObject* Query) { ListQuery = qobject_cast<ado::DataSet*>(Query); }

bool Tfrm_Requis::Editing() const
{
    return ADOQuery_SELECT->state() == ado::DataSetState::Edit || ADOQuery_SELECT->state() == ado::DataSetState::Insert;
}

void Tfrm_Requis::UpdateEmptyText()
{
    const bool empty = !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty();
    ui->LabelEmpty->setVisible(empty);
    cxDBVerticalGrid1->setVisible(!empty);
}

void Tfrm_Requis::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Reloading then would throw away an edit in progress.
    if (Event->spontaneous())
        return;
    CentreInsideScreen(this);
    FormShow();
}

void Tfrm_Requis::FormShow()
{
    try {
        // Closed first, since the new parameter value counts from the next open. This also lets
        // the same card object be shown again for another RequisId.
        ADOQuery_SELECT->close();
        ADOQuery_SELECT->paramByName(QStringLiteral("ID_REQUIS")).setValue(RequisId);
        ADOQuery_SELECT->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

bool Tfrm_Requis::SaveClick()
{
    // With no row there is nothing to lose, so this counts as success and reject may go on
    // closing.
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return true;
    try {
        if (QWidget* editor = cxDBVerticalGrid1->activeEditor())
            editor->clearFocus();   // the open editor writes its value
        // Even without changes the row is put in edit and posted, so an explicit save still runs
        // the input check and sets m_saved.
        if (!Editing())
            ADOQuery_SELECT->edit();
        ADOQuery_SELECT->post();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return false;
    }
    return true;
}

void Tfrm_Requis::BankClick()
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    // the bank line's open editor is closed first (what was typed in it written): left
    // open it would write its old text over the chosen bank when the user moves on
    if (QWidget* editor = cxDBVerticalGrid1->activeEditor()) {
        editor->clearFocus();
        QTreeView* tree = cxDBVerticalGrid1->treeWidget();
        // Losing the focus may already have closed the editor, hence the second check before
        // closing it by hand.
        if (cxDBVerticalGrid1->activeEditor())
            tree->closePersistentEditor(tree->currentIndex());
    }
    try {
        TModalWindow banks(QStringLiteral("Tfrm_ListBank"), true);
        banks.Set("OwnRequisites", true);
        // The row must be in edit before the modal window runs, because fields are written from
        // there. The edit stays open afterwards, so the choice is stored by a save or dropped on
        // closing.
        if (!Editing())
            ADOQuery_SELECT->edit();
        banks.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        banks.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_Requis::ExportClick()
{
    if (MainWindowLink)
        MainWindowLink->ExportVerticalGridToExcel(cxDBVerticalGrid1, QStringLiteral("BankList.xls"));
}

// the close box and Esc
void Tfrm_Requis::reject()
{
    if (ui->cxButtonSave->isEnabled() && Editing()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?"))) {
            if (!SaveClick())
                return;   // a failing post keeps the card open with its message
        } else {
            ADOQuery_SELECT->cancel();
        }
    }
    // The list is re-read only after a real post. ListQuery is a QPointer and turns null if the
    // list was destroyed meanwhile. A failed re-read is reported, but the card still closes.
    if (m_saved && ListQuery && ListQuery->active()) {
        try {
            DataModule1->ReopenAndLocate(RequisId, ListQuery, QStringLiteral("ID_REQUIS"));
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    }
    QDialog::reject();
}
