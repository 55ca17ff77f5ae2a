/*
 * Edits a single requisites row in a vertical grid whose lines come from the table's description.
 * FormShow loads the row by RequisitesId and then its counterparty, whose name and address
 * CopyInto can carry over. PickInto and OpenPicker let other windows write into the row while it
 * is in edit. Every save passes the before-post handler, and a successful one sets m_saved, which
 * makes reject re-read the caller's list on closing. Build must come before the first show.
 */
#include "TRequisitesRowWindow.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "MainWindowLink.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/VerticalGrid.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

using namespace counterparties;
using K = RequisitesLineKind;

TRequisitesRowWindow::TRequisitesRowWindow(const RequisitesTable& Table, QWidget* Owner) : QDialog(Owner), m_table(Table) {}

TRequisitesRowWindow::~TRequisitesRowWindow() = default;

QObject* TRequisitesRowWindow::callerListQuery() const { return CallerListQuery.data(); }
// An object that is not a dataset becomes null here, and reject then skips the re-read of the
// list.
void TRequisitesRowWindow::setCallerListQuery(QObject* Query) { CallerListQuery = qobject_cast<ado::DataSet*>(Query); }

bool TRequisitesRowWindow::Editing() const
{
    return ADOQuery_SELECT->state() == ado::DataSetState::Edit || ADOQuery_SELECT->state() == ado::DataSetState::Insert;
}

// The counterparty is taken from the loaded row, not handed in by the caller. Without a row the
// result is 0, so callers need no check of their own.
int TRequisitesRowWindow::RowCompanyId() const
{
    return ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()
        ? ADOQuery_SELECT->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
        : 0;
}

void TRequisitesRowWindow::Build(QWidget* GridPlace, QVBoxLayout* Layout, QPushButton* Save, QPushButton* Export)
{
    ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_SELECT = new ado::Query(c, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    ADOQuery_SELECT->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = :ID").arg(m_table.Table, m_table.KeyField));
    ADOQuery_SELECT->setUpdateTable(m_table.Table);
    ADOQuery_SELECT->setKeyFields({m_table.KeyField});
    ADOQuery_SELECT->paramByName(QStringLiteral("ID")).setDataType(QMetaType::Int);
    DataSource1 = new ado::DataSource(ADOQuery_SELECT, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // Source for the copy buttons only. A form 'A' and a name 'B' give 'A B'. The coalesce matters
    // because a null form would otherwise make the joined text null as well.
    ADOQuery_COMPANY = new ado::Query(c, this);
    ADOQuery_COMPANY->setObjectName(QStringLiteral("ADOQuery_COMPANY"));
    // the bare name when the form of ownership is empty
    ADOQuery_COMPANY->setSql(QStringLiteral(
        "SELECT ADRES, CASE WHEN coalesce(FORM_SOBST_COMPANY, '') = '' THEN COMPANY_NAME "
        "ELSE FORM_SOBST_COMPANY || ' ' || COMPANY_NAME END AS FS_COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    ADOQuery_COMPANY->setReadOnly(true);

    // whatever starts a post: the right first (a refusal cancels the row's changes), then the values
    ADOQuery_SELECT->BeforePost = [this](ado::DataSet& ds) {
        // The right is asked again at each post, with the counterparty of the row itself.
        if (!CounterpartyEditAllowed(RowCompanyId())) {
            DataModule1->ShowInfoMessage(NoEditRightText);
            ds.cancel();
            return;
        }
        // Throwing stops the post with the row still in edit, so the user can correct the value;
        // SaveClick shows the text.
        const QString wrong = RequisitesInputError(ds, m_table);
        if (!wrong.isEmpty())
            throw TWindowError(wrong);
    };
    ADOQuery_SELECT->AfterPost = [this](ado::DataSet&) { m_saved = true; };
    // cxButtonSave is assigned only at the end of Build, so the query must not be opened before
    // that.
    connect(ADOQuery_SELECT, &ado::DataSet::stateChanged, this, [this] { cxButtonSave->setEnabled(Editing()); });

    cxDBVerticalGrid1 = new grid::VerticalGrid(this);
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    delete Layout->replaceWidget(GridPlace, cxDBVerticalGrid1);
    GridPlace->hide();
    // The category that following lines are placed under. It holds until the next category or a
    // top-level line. With the lines category A, x, top-level y, z, the row x goes under A, while
    // y and z both stand at the top.
    grid::VerticalGridRow* category = nullptr;
    for (const RequisitesLine& line : m_table.Lines) {
        if (line.Kind == K::Hidden)
            continue;
        if (line.Kind == K::Category) {
            category = cxDBVerticalGrid1->addCategory(QString::fromUtf8(line.Caption));
            continue;
        }
        if (line.TopLevel)
            category = nullptr;
        const QString field = QLatin1String(line.Field);
        grid::VerticalGridRow* row = cxDBVerticalGrid1->addEditorRow(category, QStringLiteral("cxDBEditorRow_") + field);
        row->setFieldName(field);
        row->setCaption(QString::fromUtf8(line.Caption));
        row->setHeaderAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid::EditorProperties editor;
        switch (line.Kind) {
        case K::Memo: editor.kind = grid::EditorKind::Memo; break;
        case K::Date:
            editor.kind = grid::EditorKind::Date;
            editor.displayFormat = QStringLiteral("dd.MM.yyyy");
            break;
        case K::ReadOnly: row->setReadOnly(true); break;
        case K::Text: break;
        // The remaining kinds all get a button: the two copy kinds fill the field from the
        // counterparty, the others open a picker.
        default: {
            const bool copy = line.Kind == K::CopyName || line.Kind == K::CopyAddress;
            editor.kind = grid::EditorKind::ButtonEdit;
            editor.alwaysShowButton = true;
            const QString caption = !copy ? QStringLiteral("::Выбрать")
                                          : m_table.Legal ? QStringLiteral("::Перенести") : QStringLiteral(":: Перенести");
            editor.buttons = {grid::EditorButton{grid::EditorButton::Text, caption}};
            // The field name is captured by value because the loop variable is gone by the time of
            // a click. Queuing lets the editor finish the click before the field changes or a
            // modal window opens.
            editor.onButtonClick = [this, field, copy](QObject*, int) {
                QMetaObject::invokeMethod(this, [this, field, copy] { copy ? CopyInto(field) : PickInto(field); },
                                          Qt::QueuedConnection);
            };
            break;
        }
        }
        row->setEditor(editor);
    }
    cxDBVerticalGrid1->setDataSource(DataSource1);
    cxDBVerticalGrid1->setEditing(true);
    cxDBVerticalGrid1->treeWidget()->header()->resizeSection(0, 250);   // the longest captions whole
    // Enter in the grid (in an editor or on a line) saves, after the editor has written its value
    cxDBVerticalGrid1->treeWidget()->installEventFilter(this);
    // Both objects need the filter: keys on a line reach the tree, while the viewport reports the
    // editors created inside it.
    cxDBVerticalGrid1->treeWidget()->viewport()->installEventFilter(this);

    cxButtonSave = Save;
    cxButtonSave->setEnabled(false);
    connect(cxButtonSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    cxButtonExport = Export;
    connect(cxButtonExport, &QPushButton::clicked, this, [this] { ExportClick(); });
}

// Watches the grid for Enter. Editors are created on demand, so each is given this same filter at
// the moment it is added to a watched widget.
bool TRequisitesRowWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::ChildAdded) {
        // in-place editors are children of the viewport
        if (auto* child = static_cast<QChildEvent*>(Event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    } else if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // the memo takes Enter as a new line
            if (Watched->inherits("QPlainTextEdit") || Watched->inherits("QTextEdit"))
                return QDialog::eventFilter(Watched, Event);
            // The key is not swallowed: the editor still receives it below, and the queued save
            // runs afterwards with the value in place.
            QMetaObject::invokeMethod(this, [this] { SaveClick(); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TRequisitesRowWindow::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A restored window also gets a show event, a spontaneous one; loading again at that point
    // would replace the row being edited.
    if (Event->spontaneous())
        return;
    CentreInsideScreen(this);
    FormShow();
}

void TRequisitesRowWindow::FormShow()
{
    try {
        // The order matters: RowCompanyId reads the row just opened, so the counterparty query can
        // only follow it. If the row no longer exists, the parameter becomes 0.
        ADOQuery_SELECT->close();
        ADOQuery_SELECT->paramByName(QStringLiteral("ID")).setValue(RequisitesId);
        ADOQuery_SELECT->open();
        ADOQuery_COMPANY->close();
        ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(RowCompanyId());
        ADOQuery_COMPANY->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Custom fields are added after the load, and a failure there is only reported; the window
    // stays usable with its standard lines.
    if (!DataModule1->AddCustomFieldGridRows(m_table.CustomFieldModule, cxDBVerticalGrid1))
        DataModule1->ShowInfoMessage(QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле ")
                                     + m_table.ModuleCaption + QStringLiteral(" ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
}

// Returns true when no edit is left open. That includes a refused right, where the handler has
// cancelled the changes, so true does not prove that something was written; m_saved is what
// records a completed post.
bool TRequisitesRowWindow::SaveClick()
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return true;
    try {
        // The editor hands over its value when it loses focus, which has to happen before the
        // post.
        if (QWidget* editor = cxDBVerticalGrid1->activeEditor())
            editor->clearFocus();   // the open editor writes its value
        if (!Editing())
            ADOQuery_SELECT->edit();
        ADOQuery_SELECT->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return false;
    }
    return !Editing();
}

void TRequisitesRowWindow::ExportClick()
{
    // The export is done by the main window; without one the click does nothing.
    if (MainWindowLink)
        MainWindowLink->ExportVerticalGridToExcel(cxDBVerticalGrid1, QStringLiteral("RequesCompany.xlsx"));
}

// Overwrites the field with the counterparty's name or address, whichever the line's kind names.
// The row is left in edit, so the user still has to save it.
void TRequisitesRowWindow::CopyInto(const QString& Field)
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    const RequisitesLine* line = nullptr;
    for (const RequisitesLine& l : m_table.Lines)
        if (l.Field && Field == QLatin1String(l.Field))
            line = &l;
    if (!line)
        return;
    try {
        const QString source = line->Kind == K::CopyName ? QStringLiteral("FS_COMPANY_NAME") : QStringLiteral("ADRES");
        // If the counterparty could not be read, the value is null and the copy empties the field.
        const QVariant value = ADOQuery_COMPANY->active() && !ADOQuery_COMPANY->isEmpty()
            ? ADOQuery_COMPANY->fieldByName(source).value()
            : QVariant();
        if (!Editing())
            ADOQuery_SELECT->edit();
        ADOQuery_SELECT->fieldByName(Field).setValue(value);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void TRequisitesRowWindow::PickInto(const QString& Field)
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    // Turns the field name from the button back into its line, since the line's kind decides which
    // window opens.
    for (const RequisitesLine& l : m_table.Lines)
        if (l.Field && Field == QLatin1String(l.Field)) {
            OpenPicker(l);
            return;
        }
}

void TRequisitesRowWindow::OpenPicker(const RequisitesLine& Line)
{
    const QString field = QLatin1String(Line.Field);
    try {
        // The pickers write straight into this dataset, so it has to be in edit before they open.
        // Nothing here posts the row or ends the edit afterwards; that is left to the save or to
        // the question on closing.
        if (!Editing())
            ADOQuery_SELECT->edit();
        switch (Line.Kind) {
        case K::Bank: {
            TModalWindow w(QStringLiteral("Tfrm_ListBank"), true);
            // The bank list gets the whole row instead of one target field, with kind 1 for the
            // legal table and 2 for the other.
            w.Set("RequisitesKind", m_table.Legal ? 1 : 2).SetObject("RequisitesQuery", ADOQuery_SELECT);
            w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
            w.ShowModal();
            break;
        }
        case K::Position: {
            TModalWindow w(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), true);
            w.Set("TargetField", field).SetObject("TargetFieldDataSet", ADOQuery_SELECT);
            w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
            w.ShowModal();
            break;
        }
        case K::ContactPerson: {
            TModalWindow w(QStringLiteral("Tfrm_ContactMan"), true);
            // This window also receives the row's data source, besides the field and dataset to
            // write to.
            w.SetObject("CallerDataSource", DataSource1).Set("PickIntoField", 1).Set("TargetField", field);
            w.SetObject("TargetFieldDataSet", ADOQuery_SELECT);
            w.ShowModal();
            break;
        }
        case K::Phone: {
            TModalWindow w(QStringLiteral("Tfrm_SelectTelephone"), true);
            // Mode 5 tells the picker to write its choice into TargetField of the given dataset.
            // The counterparty id limits the choice to that counterparty's own rows.
            w.Set("CompanyId", RowCompanyId()).Set("PickMode", 5).Set("TargetField", field);
            w.SetObject("TargetFieldDataSet", ADOQuery_SELECT);
            w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
            w.ShowModal();
            break;
        }
        case K::Email: {
            TModalWindow w(QStringLiteral("Tfrm_SelectEmail"), true);
            w.Set("CompanyId", RowCompanyId()).Set("PickMode", 5).Set("TargetField", field);
            w.SetObject("TargetFieldDataSet", ADOQuery_SELECT);
            w.ShowModal();
            break;
        }
        // Copy lines do not come this way, as their buttons call CopyInto.
        default: break;
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// the close box and Esc
void TRequisitesRowWindow::reject()
{
    // Only an open edit brings up the question. Answering no cancels the edit and goes on closing.
    if (cxButtonSave->isEnabled() && Editing()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?"))) {
            // a refused right cancels the changes; a failing post keeps the window open
            if (!SaveClick() && Editing())
                return;
        } else {
            ADOQuery_SELECT->cancel();
        }
    }
    // m_saved covers every post since the window was created, so the list is re-read even if the
    // last changes were discarded. A failed re-read is reported but does not keep the window open.
    if (m_saved && CallerListQuery && CallerListQuery->active()) {
        try {
            DataModule1->ReopenAndLocate(RequisitesId, CallerListQuery, m_table.KeyField);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    }
    QDialog::reject();
}
