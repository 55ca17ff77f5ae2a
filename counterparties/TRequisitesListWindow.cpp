/*
 * Runs an in-place list of one counterparty's requisites on top of a single query. Build must run
 * before the window is shown, because showing it opens the query through FormShow with the
 * CompanyId set by then. Grid edits wait in the dataset until SaveClick posts them, and the
 * query's before-post handler checks the right and the values for any post, whichever command
 * started it. The default mark bypasses that path and is stored by StoreRequisitesDefault.
 * Commands that would disturb a pending edit either save it first or cancel it, and closing goes
 * through reject, which saves.
 */
#include "TRequisitesListWindow.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

using namespace counterparties;

TRequisitesListWindow::TRequisitesListWindow(const RequisitesTable& Table, const QString& RowWindowClass, QWidget* Owner)
    : QDialog(Owner), m_table(Table), m_rowWindow(RowWindowClass)
{
}

TRequisitesListWindow::~TRequisitesListWindow() = default;

// The null test covers calls made before Build has created the query.
bool TRequisitesListWindow::Editing() const
{
    return ADOQuery1 && (ADOQuery1->state() == ado::DataSetState::Edit || ADOQuery1->state() == ado::DataSetState::Insert);
}

void TRequisitesListWindow::Build(QWidget* GridPlace, QVBoxLayout* Layout, QPushButton* Close,
                                  const std::vector<ListColumn>& Columns, const char* NameField, const char* BankField,
                                  bool ContextMenu)
{
    ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery1 = new ado::Query(c, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // Ordering by the key field keeps the rows in the same order after each re-read.
    ADOQuery1->setSql(QStringLiteral("SELECT * FROM %1 WHERE ID_COMPANY = :ID_COMPANY ORDER BY %2").arg(m_table.Table, m_table.KeyField));
    ADOQuery1->setUpdateTable(m_table.Table);
    ADOQuery1->setKeyFields({m_table.KeyField});
    ADOQuery1->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    // every post: the right, then the values; the row is the counterparty's
    ADOQuery1->BeforePost = [this](ado::DataSet& ds) {
        // After a refusal the handler cancels and returns without an exception, so SaveClick has
        // to learn of it from m_right.
        if (!EditAllowed()) {
            DataModule1->ShowInfoMessage(NoEditRightText);
            ds.cancel();
            return;
        }
        // The owner is set before the values are checked, so a freshly appended row already
        // carries its counterparty when RequisitesInputError sees it.
        ds.fieldByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        const QString wrong = RequisitesInputError(ds, m_table);
        if (!wrong.isEmpty())
            throw TWindowError(wrong);
    };
    // This handler and the next one use the save action and the empty label, which are created
    // further down, so the query must stay closed until Build is done.
    connect(ADOQuery1, &ado::DataSet::stateChanged, this, [this] { dxBarButtonSave->setEnabled(Editing()); });
    connect(ADOQuery1, &ado::DataSet::rowsReset, this, [this] { UpdateEmptyText(); });

    dxBarManager1Bar1 = new QToolBar(QStringLiteral("Управление списком"), this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto command = [this](const char* name, const QString& caption, void (TRequisitesListWindow::*slot)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        dxBarManager1Bar1->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    dxBarButtonAdd = command("dxBarButtonAdd", QStringLiteral("Добавить"), &TRequisitesListWindow::AddClick);
    dxBarButtonDetails = command("dxBarButtonDetails", QStringLiteral("Подробней"), &TRequisitesListWindow::DetailsClick);
    // Built without the helper because SaveClick returns bool, while the helper takes slots that
    // return void.
    dxBarButtonSave = new QAction(QStringLiteral("Сохранить"), this);
    dxBarButtonSave->setObjectName(QStringLiteral("dxBarButtonSave"));
    dxBarManager1Bar1->addAction(dxBarButtonSave);
    connect(dxBarButtonSave, &QAction::triggered, this, [this] { SaveClick(); });
    dxBarButtonSave->setEnabled(false);
    dxBarButtonRefresh = command("dxBarButtonRefresh", QStringLiteral("Обновить"), &TRequisitesListWindow::RefreshClick);
    dxBarButtonDelete = command("dxBarButtonDelete", QStringLiteral("Удалить"), &TRequisitesListWindow::DeleteClick);
    Layout->insertWidget(0, dxBarManager1Bar1);

    cxGrid1DBTableView1 = new grid::TableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // replaceWidget hands back the old layout item, which the caller must delete. The placeholder
    // widget itself survives that, so it is hidden next.
    delete Layout->replaceWidget(GridPlace, cxGrid1DBTableView1);
    GridPlace->hide();
    cxGrid1DBTableView1->setDataSource(DataSource1);
    cxGrid1DBTableView1->setEditing(true);
    cxGrid1DBTableView1->setGroupByBox(false);
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setColumnAutoWidth(true);
    grid::EditorProperties opener = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    opener.alwaysShowButton = true;
    // The call is queued so that the grid finishes handling the click before a modal window opens
    // and possibly re-reads the rows under it.
    opener.onButtonClick = [this](QObject*, int) {
        QMetaObject::invokeMethod(this, [this] { DetailsClick(); }, Qt::QueuedConnection);
    };
    for (const ListColumn& lc : Columns) {
        grid::Column* col = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(lc.Field));
        col->setFieldName(QLatin1String(lc.Field));
        col->setCaption(QString::fromUtf8(lc.Caption));
        col->setFilteringAllowed(false);
        col->setWidth(110);
        // The name column carries the button that opens the row window, and its footer counts the
        // rows. The bank column is read-only in the list.
        if (qstrcmp(lc.Field, NameField) == 0) {
            col->setWidth(230);
            col->setEditor(opener);
            col->setFooterSummary(grid::SummaryKind::Count);
            col->setFooterFormat(QStringLiteral("Всего в списке: %1"));
        } else if (qstrcmp(lc.Field, BankField) == 0) {
            col->setReadOnly(true);
        }
    }
    grid::Column* mark = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1USE_DEFAULT"));
    mark->setFieldName(QStringLiteral("USE_DEFAULT"));
    mark->setCaption(QStringLiteral("По умолчанию"));
    mark->setFilteringAllowed(false);
    mark->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));

    // typed values wait for "Сохранить" or Enter
    cxGrid1DBTableView1->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    cxGrid1DBTableView1->OnEditValueChanged = [this](grid::TableView*, grid::Column*) {
        dxBarButtonSave->setEnabled(Editing());
    };
    cxGrid1DBTableView1->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        // Queued, so the key press is fully handled by the editor before the save posts its value.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QMetaObject::invokeMethod(this, [this] { SaveClick(); }, Qt::QueuedConnection);
    };
    // the mark is stored by its own rule, never by the grid
    cxGrid1DBTableView1->OnEditing = [this](grid::TableView*, grid::Column* column, bool& allow) {
        // Refusing the editor leaves the stored mark untouched; the click only triggers
        // DefaultMarkClicked, which decides what to write.
        if (column && column->fieldName().compare(QStringLiteral("USE_DEFAULT"), Qt::CaseInsensitive) == 0) {
            allow = false;
            QMetaObject::invokeMethod(this, [this] { DefaultMarkClicked(); }, Qt::QueuedConnection);
        }
    };
    cxGrid1DBTableView1->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column, bool& handled) {
        // A double click on the mark must not open the row window as well, since that cell has its
        // own handling.
        if (column && column->fieldName().compare(QStringLiteral("USE_DEFAULT"), Qt::CaseInsensitive) == 0)
            return;
        handled = true;
        QMetaObject::invokeMethod(this, [this] { DetailsClick(); }, Qt::QueuedConnection);
    };
    if (ContextMenu) {
        cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu menu(this);
            // The menu shows the same action objects as the toolbar, so the enabled state of
            // "Сохранить" is right in both without extra code.
            menu.addActions({dxBarButtonAdd, dxBarButtonDetails, dxBarButtonSave, dxBarButtonRefresh, dxBarButtonDelete});
            menu.exec(cxGrid1DBTableView1->mapToGlobal(at));
        });
    }

    Label_empty = new QLabel(QStringLiteral("<Нет реквизитов>"), this);
    Label_empty->setObjectName(QStringLiteral("Label_empty"));
    Label_empty->setAlignment(Qt::AlignCenter);
    Label_empty->setTextFormat(Qt::PlainText);
    Layout->insertWidget(Layout->indexOf(cxGrid1DBTableView1) + 1, Label_empty);
    Label_empty->hide();

    ButtonClose = Close;
    // For a visible dialog close() ends up in reject, so the button gets the same saving of a
    // pending edit as Esc.
    connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
}

void TRequisitesListWindow::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Re-reading then would throw away an edit in progress.
    if (Event->spontaneous())
        return;
    CentreInsideScreen(this);
    FormShow();
}

void TRequisitesListWindow::FormShow()
{
    try {
        // The parameter is changed while the query is closed, so the rows always belong to the
        // current CompanyId. If opening fails, the message is shown and the window stays up with
        // the empty label.
        ADOQuery1->close();
        ADOQuery1->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        ADOQuery1->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

// A query that isn't open counts as empty, and testing that first avoids asking a closed query for
// its rows.
void TRequisitesListWindow::UpdateEmptyText() { Label_empty->setVisible(!ADOQuery1->active() || ADOQuery1->isEmpty()); }

// The first call asks and m_right keeps the answer for the life of the window. CompanyId must
// therefore be set before the first write; a later change would still use the old answer.
bool TRequisitesListWindow::EditAllowed()
{
    if (!m_right)
        m_right = CounterpartyEditAllowed(CompanyId);
    return m_right.value_or(true);
}

void TRequisitesListWindow::AddClick()
{
    if (!ADOQuery1->active())
        return;
    if (!EditAllowed()) {
        DataModule1->ShowInfoMessage(NoEditRightText);
        return;
    }
    // A pending edit of another row is saved first; if that fails or is refused, no row is added.
    if (Editing() && !SaveClick())
        return;
    try {
        ADOQuery1->append();
        // The new row is posted at once, so it has its stored key before the user types anything.
        // DetailsClick relies on that key. The values are filled in later as ordinary edits.
        ADOQuery1->post();   // the counterparty comes from the before-post
    } catch (const std::exception& e) {
        // A rejected post can leave the half-made row in insert state; cancelling removes it from
        // the list.
        if (Editing())
            ADOQuery1->cancel();
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

bool TRequisitesListWindow::SaveClick()
{
    // With no row there is nothing to save, which counts as success so that callers can go on.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return true;
    try {
        // Typed text still sits in the cell editor, so it is moved to the field before the state
        // is tested. If that alone did not start an edit, edit() does, because post() needs one.
        cxGrid1DBTableView1->postEditor();
        if (!Editing())
            ADOQuery1->edit();
        ADOQuery1->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return false;
    }
    // a refused right cancels the row: nothing was written
    return m_right.value_or(true);
}

void TRequisitesListWindow::DetailsClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;   // the row window needs a row
    // a pending edit is written first, so that neither the row window nor its re-read drops it
    if (Editing() && !SaveClick())
        return;
    // The key is read after the save, and a row without one can't be opened by the row window.
    const QVariant key = ADOQuery1->fieldByName(m_table.KeyField).value();
    if (key.isNull())
        return;
    try {
        TModalWindow w(m_rowWindow, true);
        // The row window loads its own copy by key. It gets this query only to re-read the list
        // after it has saved something.
        w.Set("RequisitesId", key.toInt()).SetObject("CallerListQuery", ADOQuery1);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
    UpdateEmptyText();
}

// Unlike the other commands this one drops a pending edit instead of saving it. The key is
// remembered before the close so that the cursor can return to the same row if it still exists.
void TRequisitesListWindow::RefreshClick()
{
    try {
        const QVariant key = ADOQuery1->active() && !ADOQuery1->isEmpty() ? ADOQuery1->fieldByName(m_table.KeyField).value()
                                                                           : QVariant();
        if (Editing())
            ADOQuery1->cancel();
        ADOQuery1->close();
        ADOQuery1->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        ADOQuery1->open();
        if (!key.isNull())
            ADOQuery1->locate(m_table.KeyField, key);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

void TRequisitesListWindow::DeleteClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    // The right comes before the question, so a user who may not delete is never asked to confirm.
    if (!EditAllowed()) {
        DataModule1->ShowInfoMessage(NoEditRightText);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        if (Editing())
            ADOQuery1->cancel();
        ADOQuery1->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

void TRequisitesListWindow::DefaultMarkClicked()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    // The key is taken before any save, so the mark goes to the clicked row even if the cursor
    // moves later.
    const int key = ADOQuery1->fieldByName(m_table.KeyField).asInteger();
    // the stored value, as it was before the click
    const QString stored = ADOQuery1->value(ADOQuery1->recNo(), ADOQuery1->fieldIndex(QStringLiteral("USE_DEFAULT"))).toString();
    // A null or false mark means the click sets it, anything else means the click clears it. For
    // example, "" or "false" gives marking = true, while "True" gives false and skips the question
    // below.
    const bool marking = stored.isEmpty() || stored.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0;
    if (!EditAllowed()) {
        DataModule1->ShowInfoMessage(NoEditRightText);
        return;
    }
    if (marking && !DataModule1->AskYesNo(SetDefaultQuestion))
        return;   // the cell keeps its value; nothing is written
    if (Editing() && !SaveClick())
        return;
    try {
        StoreRequisitesDefault(m_table, key, CompanyId, marking);
        // The whole list is re-read because setting one default may change the mark on another row
        // too.
        DataModule1->ReopenAndLocate(key, ADOQuery1, m_table.KeyField);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

// the close box, Esc and "Закрыть": a pending edit is saved; a failing save keeps the
// window open with its message
void TRequisitesListWindow::reject()
{
    // Editing() is tested twice on purpose. A failed post leaves the row in edit and the window
    // stays open; a refused one was cancelled, so the second test is false and the window closes.
    if (dxBarButtonSave->isEnabled() && Editing() && !SaveClick() && Editing())
        return;
    QDialog::reject();
}
