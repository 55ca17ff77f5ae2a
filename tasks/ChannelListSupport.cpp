/*
 * Builds and runs the editable lists of a counterparty's channels. BuildListWidgets gives the bar
 * and view that AddCommand, AddColumn and SaveOnEnter then extend, so it comes first. AddRow,
 * Refresh and DeleteRow act on the list's query, show failures in the message window and settle a
 * pending edit before they move on. Adding and deleting pass through MayWrite; PostPending does no
 * right check and lets errors through.
 */
#include "ChannelListSupport.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ContactManDiscript.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "views/ViewTexts.h"
#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace channels {

// Page parents the bar and the grid, while Owner parents the data source, so Owner has to live as
// long as the view reads List.
TListWidgets BuildListWidgets(QWidget* Page, const QString& BarName, const QString& Title, const QString& GridName,
                              const QString& ViewName, ado::DataSet* List, QObject* Owner)
{
    // The cast is unchecked: Page must already carry a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(Page->layout());
    TListWidgets w;
    w.Bar = new QToolBar(Page);
    w.Bar->setObjectName(BarName);
    w.Bar->setWindowTitle(Title);
    w.Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(w.Bar);
    auto* g = new grid::Grid(Page);
    g->setObjectName(GridName);
    // Stretch 1 gives the grid the height that the bar leaves over.
    layout->addWidget(g, 1);
    w.View = g->addView<grid::TableView>(ViewName);
    w.View->setDataSource(new ado::DataSource(List, Owner));
    w.View->setEditing(true);
    w.View->setColumnAutoWidth(true);
    return w;
}

QAction* AddCommand(QToolBar* Bar, const QString& Suffix, const QString& Caption)
{
    QAction* a = Bar->addAction(Caption);
    a->setObjectName(Bar->objectName().mid(3) + Suffix);
    return a;
}

// Covers the main Enter key and the keypad's, which Qt reports as two different codes.
void SaveOnEnter(grid::TableView* View, std::function<void()> Save)
{
    View->OnEditKeyDown = [Save = std::move(Save)](grid::TableView* V, grid::Column*, int Key) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // The cell is posted first, otherwise Save would run without the text just typed.
            V->postEditor();
            Save();
        }
    };
}

bool Editing(const ado::DataSet* List)
{
    return List && (List->state() == ado::DataSetState::Edit || List->state() == ado::DataSetState::Insert);
}

grid::Column* AddColumn(grid::TableView* View, const QString& Field, const QString& Caption, grid::EditorKind Kind)
{
    grid::Column* c = View->addColumn(View->objectName() + Field);
    c->setFieldName(Field);
    c->setCaption(Caption);
    // A text column keeps the editor it was created with.
    if (Kind != grid::EditorKind::Text)
        c->setEditor(grid::EditorProperties::ofKind(Kind));
    return c;
}

grid::Column* AddEmailColumn(grid::TableView* View, const QString& Caption)
{
    grid::EditorProperties mail = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    mail.prefix = QStringLiteral("mailto:");
    mail.allowedSchemes = {QStringLiteral("mailto")};
    grid::Column* c = AddColumn(View, QStringLiteral("EMAIL"), Caption);
    c->setEditor(mail);
    return c;
}

void ReloadPhoneTypes(ado::Query* Types, grid::TableView* Phones)
{
    // The new choices are gathered in a copy and set on the column last, so an error while reading
    // never leaves a half-filled list.
    quietly([Types, Phones] {
        Types->close();
        Types->open();
        grid::Column* type = Phones->columnByFieldName(QStringLiteral("FAX"));
        grid::EditorProperties p = type->editor();
        p.lookupItems.clear();
        const int name = Types->fieldIndex(QStringLiteral("TIP_TELEPHONES"));
        Types->forEachRow([&](int row) {
            const QVariant text = Types->value(row, name);
            // The name serves as both stored value and shown text, because FAX keeps the name and
            // not a key.
            p.lookupItems.append(views::LookupItem{text, text.toString()});
        });
        type->setEditor(p);
    });
}

void ShowPersonsAsOwners(ado::DataSet* Persons, const QList<grid::TableView*>& Views, QObject* Context)
{
    // Views is captured by value, so the caller's list may go, but the views themselves must
    // outlive the connection. It ends when Context or Persons is destroyed.
    QObject::connect(Persons, &ado::DataSet::opened, Context, [Persons, Views] {
        QList<views::LookupItem> persons;
        const int key = Persons->fieldIndex(QStringLiteral("ID_CONTACT_MAN"));
        const int name = Persons->fieldIndex(QStringLiteral("CONTACT_MAN_NAME"));
        Persons->forEachRow([&](int row) {
            persons.append(views::LookupItem{Persons->value(row, key), Persons->value(row, name).toString()});
        });
        for (grid::TableView* v : Views) {
            grid::Column* owner = v->columnByFieldName(QStringLiteral("ID_CONTACT_MAN"));
            // Only the lookup items are replaced; the column's other editor settings are carried
            // over in the copy.
            grid::EditorProperties p = owner->editor();
            p.lookupItems = persons;
            owner->setEditor(p);
        }
    });
}

// The editor goes first so that its value is in the row before the state is tested and the row
// posted.
void PostPending(grid::TableView* View, ado::DataSet* List)
{
    if (View->activeEditor())
        View->postEditor();
    if (Editing(List))
        List->post();
}

void WriteTo(const QString& Address)
{
    const QString target = Tfrm_ContactManDiscript::MailtoTarget(Address);
    // An address that yields no target is dropped without a message.
    if (target.isEmpty())
        return;
    grid::EditorProperties mail = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    mail.allowedSchemes = {QStringLiteral("mailto")};
    if (!grid::openHyperlink(target, mail))
        DataModule1->ShowInfoMessage(QStringLiteral("Адрес не открыт: ") + Address);
}

const QString NoEditRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");

// Without a connect window the check runs for user 0 and group 0.
bool MayWrite(int CompanyId)
{
    bool allowed = false;
    try {
        allowed = DataModule1->CanEditRecord(1, frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0,
                                             frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0, CompanyId,
                                             CompanyId);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        // A check that fails counts as a refusal, and its own error text replaces NoEditRight, so
        // the user sees one message.
        return false;
    }
    if (!allowed)
        DataModule1->ShowInfoMessage(NoEditRight);
    return allowed;
}

void AddRow(ado::Query* List, grid::TableView* View, int CompanyId)
{
    if (!MayWrite(CompanyId))
        return;
    try {
        // An unfinished row is stored before the insert. If that post fails, the insert is not
        // reached and the handler cancels the pending edit.
        if (Editing(List))
            List->post();
        List->insert();
        // For counterparty 42 the first post stores a row whose only value set here is ID_COMPANY
        // = 42; the text typed later is an update of that row.
        List->fieldByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        List->post();
        View->setFocus();
        List->edit();
    } catch (const std::exception& e) {
        if (Editing(List))
            List->cancel();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления позиции ") + ExceptionText(e));
    }
}

void Refresh(ado::Query* List, int CompanyId)
{
    try {
        if (Editing(List))
            List->cancel();
        List->close();
        // The parameter is set while the list is closed, so the next open reads for this
        // counterparty.
        List->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        List->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// An inactive or empty list ends this silently, before any question is asked.
void DeleteRow(ado::Query* List, int CompanyId)
{
    if (!List->active() || List->isEmpty())
        return;
    // the grid's own confirmation
    if (!DataModule1->AskYesNo(views::text("grid", "Delete record?")))
        return;
    if (!MayWrite(CompanyId))
        return;
    try {
        if (Editing(List))
            List->cancel();
        List->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

} // namespace channels
