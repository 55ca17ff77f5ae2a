/*
 * Common behaviour of a deal card page that shows one list of the deal's records in a grid.
 * SetupPage builds the query, data source and grid and has to run before the other methods, which
 * use them unchecked. DealOpened stores the deal and closes the list; PageShown opens it again on
 * demand, so a page that is not visited costs no query. Editing, saving and trashing work on the
 * grid's focused row, and rights are checked per row as well as per deal.
 */
#include "DealCardTab.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "RowEditRight.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace {

// LayoutName is appended to this. CardShown and StoreLayout must build the same key, or a saved
// layout is not found again.
const QString GridFieldsKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\");

const QString RightsErrorText =
    QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ");

} // namespace

// 0 stands for no user while the connection window does not exist; the same goes for the group
// below.
int DealTabUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int DealTabGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

TDealCardTab::TDealCardTab(QWidget* Parent) : QWidget(Parent) {}

TDealCardTab::~TDealCardTab() = default;

// Placeholder must sit in a parent with a box layout, because the grid takes over its position
// there. ReadOnly may be null for a page without that notice.
void TDealCardTab::SetupPage(QToolBar* ToolBar, QWidget* Placeholder, grid::TableView* GridView, QLabel* ReadOnly,
                             const QString& UpdateTable, const QString& Key, const QString& EmptyText)
{
    KeyField = Key;
    // Owned by the page through the parent argument, like the data source, label and menu below,
    // so the destructor has nothing to delete.
    List = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    List->setUpdateTable(UpdateTable);
    List->setKeyFields({Key});
    Source = new ado::DataSource(List, this);
    Bar = ToolBar;
    Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    View = GridView;
    auto* box = qobject_cast<QBoxLayout*>(Placeholder->parentWidget()->layout());
    box->replaceWidget(Placeholder, View);
    // replaceWidget takes the placeholder out of the layout but leaves it a visible child of its
    // parent, so it has to be hidden.
    Placeholder->hide();
    View->setDataSource(Source);
    View->setEditing(true);
    View->setFooter(true);
    ReadOnlyBar = ReadOnly;
    if (ReadOnlyBar) {
        ReadOnlyBar->setText(QStringLiteral("[Ваш уровень доступа  не позволяет редактировать  данную позицию]"));
        ReadOnlyBar->setStyleSheet(QStringLiteral("color: maroon;"));
        ReadOnlyBar->hide();
    }
    EmptyLabel = new QLabel(EmptyText, this);
    EmptyLabel->setObjectName(QStringLiteral("Label_empty"));
    EmptyLabel->setAlignment(Qt::AlignCenter);
    // Placed right after the grid; UpdateEmptyLabel shows it when the open list has no rows.
    box->insertWidget(box->indexOf(View) + 1, EmptyLabel);
    EmptyLabel->hide();
    PopupMenu = new QMenu(this);
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenu->popup(View->mapToGlobal(At)); });
    // Asks for the right each time a cell is about to be edited, so the answer belongs to the row
    // in focus and not to the whole list.
    View->OnEditing = [this](grid::TableView*, grid::Column*, bool& Allow) { Allow = EditAllowed(); };
}

QAction* TDealCardTab::AddCommand(const char* Name, const QString& Caption, std::function<void()> Handler)
{
    QAction* a = new QAction(Caption, this);
    a->setObjectName(QLatin1String(Name));
    connect(a, &QAction::triggered, this, [Handler = std::move(Handler)] { Handler(); });
    return a;
}

// The column's object name is the grid's name plus Name, or plus Field when Name is null. Give
// Name when two columns show the same field, so that their names differ.
grid::Column* TDealCardTab::AddColumn(const char* Field, const QString& Caption, bool Visible, const QString& Alternate,
                                      const char* Name)
{
    grid::Column* c = View->addColumn(View->objectName() + QLatin1String(Name ? Name : Field));
    c->setFieldName(QLatin1String(Field));
    c->setCaption(Caption);
    if (!Alternate.isEmpty())
        c->setAlternateCaption(Alternate);
    c->setVisible(Visible);
    return c;
}

// Gives the grid its keyboard commands. Insert and Delete follow the enabled state of their
// buttons, so a missing right blocks the key as well. The handlers are copied into the lambdas,
// since they are called long after this method returns.
void TDealCardTab::BindListKeys(QAction* Add, std::function<void()> AddRow, std::function<void()> OpenRow)
{
    connect(View, &grid::TableView::keyPressed, this, [this, Add, AddRow, OpenRow](int Key) {
        if (Key == Qt::Key_Insert && Add->isEnabled())
            AddRow();
        else if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
            OpenRow();
        else if (Key == Qt::Key_Delete && TrashButton->isEnabled())
            TrashRow();
    });
    View->OnCellDblClick = [OpenRow](grid::TableView*, int, grid::Column*, bool& Handled) {
        Handled = true;
        OpenRow();
    };
    SaveOnEnterInEditor();
}

// Enter has two meanings: in the grid it opens the row, inside a cell editor it saves it.
void TDealCardTab::SaveOnEnterInEditor()
{
    View->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int Key) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
            SaveRow();
    };
}

// Closing first makes the lookup read its rows afresh. The try block is inside the loop, so one
// failing lookup leaves the others to be refreshed.
void TDealCardTab::ReopenLookupColumns(std::initializer_list<TLookupColumn> Lookups)
{
    for (const TLookupColumn& l : Lookups)
        try {
            l.List->close();
            l.List->open();
            FillLookupColumn(View, QLatin1String(l.Field), l.List, QLatin1String(l.Key), QLatin1String(l.Text));
        } catch (const std::exception&) {
        }
}

// The parts are joined by line breaks alone, so the filter and DealCondition must each continue
// the SQL before them. OpenList later binds the deal to the ID_DEAL parameter.
QString TDealCardTab::ModuleListSql(int ModuleId, const QString& DealCondition, ado::Query* Target) const
{
    const QString base = MainWindowLink ? MainWindowLink->LoadModuleMainSql(ModuleId, Target) : QString();
    return base + QLatin1Char('\n') + DataModule1->ReadFilterOf(ModuleId) + QLatin1Char('\n') + DealCondition;
}

void TDealCardTab::FillLookupColumn(grid::TableView* GridView, const QString& Field, ado::DataSet* Lookup,
                                    const QString& Key, const QString& Text)
{
    grid::Column* c = GridView->columnByFieldName(Field);
    if (!c || !Lookup || !Lookup->active())
        return;
    const int k = Lookup->fieldIndex(Key);
    const int t = Lookup->fieldIndex(Text);
    if (k < 0 || t < 0)
        return;
    // Works on a copy, which is why setEditor is needed at the end. Clearing the items first keeps
    // a repeated fill from doubling the choices.
    grid::EditorProperties e = c->editor();
    e.lookupItems.clear();
    Lookup->forEachRow([&](int Row) { e.lookupItems.append({Lookup->value(Row, k), Lookup->value(Row, t).toString()}); });
    c->setEditor(e);
}

// Closing the list is what makes the next PageShown load the new deal's rows; without it the
// former deal's rows would stay.
void TDealCardTab::DealOpened(int NewDealId, int NewCompanyId, bool Editable)
{
    m_dealId = NewDealId;
    m_companyId = NewCompanyId;
    List->close();
    RightsChanged(Editable);
}

// Keeps the deal's right for CardShown, which applies it again. TrashRightModule, when not 0,
// replaces the page's own module in the lookup.
void TDealCardTab::RightsChanged(bool Editable)
{
    m_dealEditable = Editable;
    // the module's right and the deal's right both
    if (TrashButton)
        TrashButton->setEnabled(DataModule1->ModuleRights.value(TrashRightModule ? TrashRightModule : Module).SendTrash
                                && Editable);
}

void TDealCardTab::CardShown()
{
    // Custom columns are added once per page, and before the layout is restored, so that the
    // restore finds them. The flag is set first: a failed attempt is reported and not repeated.
    if (!m_customColumns) {
        m_customColumns = true;
        if (!DataModule1->AddCustomFieldColumns(Module, View))
            DataModule1->ShowInfoMessage(CustomFieldsMessage
                                         + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
    }
    RestoreGridLayout(View, GridFieldsKey + LayoutName, QStringLiteral("MainGrid") + LayoutName);
    // Comes after the restore so that it has the last word on the group box.
    View->setGroupByBox(false);
    RightsChanged(m_dealEditable);
}

// Failing to save a layout is ignored, as it affects only the look of the grid.
void TDealCardTab::StoreLayout()
{
    try {
        SaveGridLayout(View, GridFieldsKey + LayoutName, QStringLiteral("MainGrid") + LayoutName);
    } catch (const std::exception&) {
    }
}

void TDealCardTab::PageShown()
{
    if (!List->active())
        OpenList();
}

// Also serves as a refresh, since it closes the list first. Errors from opening reach the caller,
// and then neither the lookups nor the empty label are updated.
void TDealCardTab::OpenList()
{
    List->close();
    List->paramByName(QStringLiteral("ID_DEAL")).setDataType(QMetaType::Int);
    List->paramByName(QStringLiteral("ID_DEAL")).setValue(m_dealId);
    List->open();
    ReopenLookups();
    UpdateEmptyLabel();
}

// A closed list shows no label, so "not loaded yet" is not mistaken for "no records".
void TDealCardTab::UpdateEmptyLabel()
{
    EmptyLabel->setVisible(List->active() && List->isEmpty());
}

// The grid's record number is used directly as the list's row number. No focus, a closed list or
// an unknown field gives an invalid value, which FocusedKey turns into 0.
QVariant TDealCardTab::FocusedValue(const QString& Field) const
{
    const int record = View->focusedRecord();
    if (record < 0 || !List->active())
        return {};
    const int column = List->fieldIndex(Field);
    return column < 0 ? QVariant() : List->value(record, column);
}

int TDealCardTab::FocusedKey() const { return FocusedValue(KeyField).toInt(); }

// Puts the row into edit state and posts it even if nothing was changed; PostPending instead posts
// only an edit or insert already under way.
bool TDealCardTab::SaveRow()
{
    try {
        List->edit();
        List->post();
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(SaveMessage + ExceptionText(e));
        return false;
    }
}

void TDealCardTab::ShowListError(const std::exception& Error)
{
    DataModule1->ShowInfoMessage(ExceptionText(Error));
}

// True means nothing is left unsaved, including when there was nothing to post; false means the
// post failed and the user has been told.
bool TDealCardTab::PostPending()
{
    const ado::DataSetState state = List->state();
    if (state != ado::DataSetState::Edit && state != ado::DataSetState::Insert)
        return true;
    try {
        List->post();
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(SaveMessage + ExceptionText(e));
        return false;
    }
}

void TDealCardTab::OfferSave(const QString& Question)
{
    // asked only when a row holds an edit
    if (SaveButton && SaveButton->isEnabled() && IsDataSetModified(List) && DataModule1->AskYesNo(Question))
        SaveRow();
}

// The button is checked again because the call can come from elsewhere than a click.
void TDealCardTab::TrashRow()
{
    if (TrashButton && !TrashButton->isEnabled())
        return;
    const int record = View->focusedRecord();
    if (record < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Отправить указанную позицию в корзину ?")))
        return;
    const int key = FocusedKey();
    // the row's own edit right, whatever the deal's
    if (!MayEditRow(Module, m_companyId, key))
        return;
    if (!DataModule1->SendToTrash(Module, key))
        return;
    // Reached only after SendToTrash succeeded, so a refused row stays visible. The row is taken
    // out of the grid without running the query again, and the label is updated in case it was the
    // last one.
    View->removeLoadedRecord(record);
    UpdateEmptyLabel();
}

void TDealCardTab::ExportList()
{
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(View, ExportFile);
}

void TDealCardTab::ChooseColumns()
{
    try {
        TModalWindow chooser(QStringLiteral("Tfrm_SelectVisibleFieldGrid"), true);
        chooser.SetObject("GridView", View);
        chooser.Component<QLabel>(QStringLiteral("Label1"))->setText(ChooserTitle);
        chooser.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

// With no focused row the answer is no and the notice stays as it was. Otherwise the notice
// follows the latest answer, so it disappears once an editable row is tried. A failed check counts
// as a refusal.
bool TDealCardTab::EditAllowed()
{
    if (!List->active() || View->focusedRecord() < 0)
        return false;
    try {
        const bool allowed =
            DataModule1->CanEditRecord(Module, DealTabUserId(), DealTabGroupId(), m_companyId, FocusedKey());
        if (ReadOnlyBar)
            ReadOnlyBar->setVisible(!allowed);
        return allowed;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(RightsErrorText + ExceptionText(e));
        return false;
    }
}
