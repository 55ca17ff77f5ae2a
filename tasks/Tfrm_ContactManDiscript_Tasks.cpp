// The contact person card's tasks ("ВСЕ КОНТАКТЫ") and custom fields ("ДОПОЛНИТЕЛЬНО").
// The tasks list shows only what the user's task read filter allows, and each change
// of a task passes the task's edit right.
#include "Gridselectunit.h"
#include "Tfrm_ContactManDiscript.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ContactManDiscript.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QApplication>
#include <QTimer>
#include <QTreeView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Shows the person's tasks in a read-only grid with two memos below that edit the focused task,
// and the custom fields in a card view. TasksRefreshClick builds the SQL, binds the person and
// opens the query, and AfterOpen then fills the lookup columns. Typing in a memo puts the query
// into edit state; a post passes TaskBeforePost for the right and TaskAfterPost for the status.
// m_loading tells text set by code from text typed by the user. The two lookup queries have to
// exist before the tasks are opened, and ADOQuery_ADD_FIELD before its tab is built.
const QString NoTaskRight = QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.");

// True for a changed row and for a new one alike. The save and refresh commands test it first,
// since in the browse state nothing is pending to post or cancel.
bool editing(ado::DataSet* List)
{
    return List->state() == ado::DataSetState::Edit || List->state() == ado::DataSetState::Insert;
}

} // namespace

// Joins three pieces: the fixed select, the user's filter, and the person condition with the sort
// order. The filter has to begin with WHERE, because the last piece begins with AND.
QString Tfrm_ContactManDiscript::TasksSql() const
{
    // A filter of blanks counts as empty. The parentheses in the fallback are needed because AND
    // binds tighter than OR: without them, TRASH = 0 OR TRASH IS NULL AND ID_CONTACT_MAN = 7 would
    // also bring other persons' tasks whose TRASH is 0. A held filter is joined in the same way,
    // so an OR at its top level needs parentheses too.
    QString filter = DataModule1->ReadFilterOf(2).trimmed();
    // no filter held (not logged in): the recycle bin is still left out
    if (filter.isEmpty())
        filter = QStringLiteral("WHERE (LIST_CONTACT_COMPANY.TRASH = 0 OR LIST_CONTACT_COMPANY.TRASH IS NULL)");
    // The inner join drops a task whose counterparty row is gone, while the left joins keep a task
    // that lacks a manager, type, status or person. The line break before the filter matters
    // because the filter was trimmed: without it the text would run together as
    // ID_PRIZNAK_CONTACTWHERE. ID_CONTACT as the second sort key gives tasks of the same date and
    // time a fixed order.
    return QStringLiteral(
               "SELECT LIST_CONTACT_COMPANY.ID_CONTACT, LIST_CONTACT_COMPANY.ID_COMPANY, "
               "LIST_CONTACT_COMPANY.ID_VID_CONTACT, LIST_CONTACT_COMPANY.DATA_CONTACT, "
               "LIST_CONTACT_COMPANY.DATA_CONTACT_FINAL, LIST_CONTACT_COMPANY.ID_PRIZNAK_CONTACT, "
               "LIST_CONTACT_COMPANY.PRIMECHANIE, LIST_CONTACT_COMPANY.REZULTAT_CONTACT, "
               "LIST_CONTACT_COMPANY.ID_MANAGER, LIST_CONTACT_COMPANY.ID_MANAGER_EXE, "
               "LIST_CONTACT_COMPANY.ID_CONTACT_MAN, LIST_CONTACT_COMPANY.ID_LIST_STATUS_CONTACT, "
               "COMPANY.COMPANY_NAME, COMPANY.CITY, MANAGERS.MANAGER_NAME, M_COMP.MANAGER_NAME AS MANAGER_NAME_COMP, "
               "M_EXE.MANAGER_NAME AS MANAGER_NAME_EXE, VID_CONTACT.IMAGE_VID_CONTCT, "
               "GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, LIST_CONTACT_MAN.CONTACT_MAN_NAME, "
               "LIST_STATUS_CONTACT.IMAGE_STATUS_CONTACT, LIST_STATUS_CONTACT.COLOR_STATUS, PRIZNAK_CONTACT.COLOR_SCHLURER "
               "FROM LIST_CONTACT_COMPANY "
               "INNER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_CONTACT_COMPANY.ID_COMPANY "
               "LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_CONTACT_COMPANY.ID_MANAGER "
               "LEFT JOIN MANAGERS M_COMP ON M_COMP.ID_MANAGER = COMPANY.ID_MANAGER "
               "LEFT JOIN MANAGERS M_EXE ON M_EXE.ID_MANAGER = LIST_CONTACT_COMPANY.ID_MANAGER_EXE "
               "LEFT JOIN VID_CONTACT ON VID_CONTACT.ID_VID_CONTACT = LIST_CONTACT_COMPANY.ID_VID_CONTACT "
               "LEFT JOIN GROUPS_COMPANY ON GROUPS_COMPANY.id_group_company = COMPANY.id_group_company "
               "LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_CONTACT_COMPANY.ID_CONTACT_MAN "
               "LEFT JOIN LIST_STATUS_CONTACT ON LIST_STATUS_CONTACT.ID_LIST_STATUS_CONTACT = "
               "LIST_CONTACT_COMPANY.ID_LIST_STATUS_CONTACT "
               "LEFT JOIN PRIZNAK_CONTACT ON PRIZNAK_CONTACT.ID_PRIZNAK_CONTACT = LIST_CONTACT_COMPANY.ID_PRIZNAK_CONTACT\n")
           + filter
           + QStringLiteral("\n AND LIST_CONTACT_COMPANY.ID_CONTACT_MAN = :ID_CONTACT_MAN "
                            "ORDER BY LIST_CONTACT_COMPANY.DATA_CONTACT, LIST_CONTACT_COMPANY.ID_CONTACT");
}

// Creates the query, widgets and handlers without opening anything. The query has no SQL until
// TasksRefreshClick sets it, because the text depends on the user's filter at that time.
void Tfrm_ContactManDiscript::BuildTasksTab()
{
    ADOQuery_CONTACTS = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_CONTACTS->setObjectName(QStringLiteral("ADOQuery_CONTACTS"));
    // The select joins several tables, so the table and key to write to are named here; goal,
    // result and status are columns of LIST_CONTACT_COMPANY.
    ADOQuery_CONTACTS->setUpdateTable(QStringLiteral("LIST_CONTACT_COMPANY"));
    ADOQuery_CONTACTS->setKeyFields({QStringLiteral("ID_CONTACT")});

    // The cast is not checked, so the page's layout in the form has to stay a QVBoxLayout.
    // Toolbar, grid and detail card are added from top to bottom, and the stretch of 1 gives the
    // spare height to the grid.
    auto* layout = static_cast<QVBoxLayout*>(ui->cxTabSheet2->layout());
    auto* bar = new QToolBar(ui->cxTabSheet2);
    bar->setObjectName(QStringLiteral("BarTasks"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TasksAdd = bar->addAction(QStringLiteral("Добавить"));
    TasksAdd->setObjectName(QStringLiteral("TasksAdd"));
    TasksSave = bar->addAction(QStringLiteral("Сохранить"));
    TasksSave->setObjectName(QStringLiteral("TasksSave"));
    TasksSave->setEnabled(false);
    TasksRefresh = bar->addAction(QStringLiteral("Обновить"));
    TasksRefresh->setObjectName(QStringLiteral("TasksRefresh"));
    TasksExcel = bar->addAction(QStringLiteral("Excel"));
    TasksExcel->setObjectName(QStringLiteral("TasksExcel"));
    layout->addWidget(bar);
    auto* g = new grid::Grid(ui->cxTabSheet2);
    g->setObjectName(QStringLiteral("cxGridTasks"));
    layout->addWidget(g, 1);
    TasksView = g->addView<grid::TableView>(QStringLiteral("cxGridTasksView"));
    TasksView->setDataSource(new ado::DataSource(ADOQuery_CONTACTS, this));
    TasksView->setEditing(false);
    TasksView->setFooter(true);
    TasksView->setColumnAutoWidth(true);
    // The caption is part of the column's name because the field alone is not unique: DATA_CONTACT
    // feeds both the date column and the time column.
    auto column = [this](const char* Field, const char* Caption, bool Visible = true) {
        grid::Column* c = TasksView->addColumn(TasksView->objectName() + QLatin1String(Field) + QLatin1String(Caption));
        c->setFieldName(QLatin1String(Field));
        c->setCaption(QString::fromUtf8(Caption));
        c->setVisible(Visible);
        c->setReadOnly(true);
        return c;
    };
    column("ID_VID_CONTACT", "Задача");
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    column("DATA_CONTACT", "Дата")->setEditor(date);
    grid::EditorProperties time = grid::EditorProperties::ofKind(grid::EditorKind::Time);
    time.displayFormat = QStringLiteral("H:mm");
    column("DATA_CONTACT", "Время")->setEditor(time);
    column("ID_PRIZNAK_CONTACT", "Статус");
    column("MANAGER_NAME", "Исполнитель")->setFooterSummary(grid::SummaryKind::Count);
    // The query is limited to one person, so this column would repeat the same name in its rows;
    // it starts hidden.
    column("CONTACT_MAN_NAME", "Контактное лицо", false);
    grid::EditorProperties finish = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    finish.displayFormat = QStringLiteral("dd.MM.yyyy H:mm");
    column("DATA_CONTACT_FINAL", "Время финал задачи", false)->setEditor(finish);
    // open tasks: the type cell on a pink ground; all text black
    TasksView->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& Cell) {
        Cell.text = Qt::black;
        if (!Cell.focused && Cell.column && Cell.column->caption() == QLatin1String("Задача")
            && ADOQuery_CONTACTS->value(Cell.record, ADOQuery_CONTACTS->fieldIndex(QStringLiteral("ID_PRIZNAK_CONTACT")))
                       .toInt()
                   == 1)
            Cell.background = QColor(255, 210, 210);
    };

    // the focused task's card: goal and result are edited, the person is shown
    auto* card = new QWidget(ui->cxTabSheet2);
    card->setObjectName(QStringLiteral("TaskDetailCard"));
    auto* form = new QFormLayout(card);
    TaskGoal = new QPlainTextEdit(card);
    TaskGoal->setObjectName(QStringLiteral("cxDBMemoGoal"));
    TaskGoal->setMaximumHeight(70);
    TaskResult = new QPlainTextEdit(card);
    TaskResult->setObjectName(QStringLiteral("cxDBMemoResult"));
    TaskResult->setMaximumHeight(70);
    TaskPerson = new QLabel(card);
    TaskPerson->setObjectName(QStringLiteral("cxDBLabelPerson"));
    form->addRow(QStringLiteral("Цель:"), TaskGoal);
    form->addRow(QStringLiteral("Результат:"), TaskResult);
    form->addRow(QStringLiteral("Контакт:"), TaskPerson);
    layout->addWidget(card);

    // Copies the focused task into the card below the grid. With no task the memos are emptied and
    // disabled. m_loading is set meanwhile, so the textChanged handlers do not take these texts
    // for typing.
    auto showRow = [this] {
        m_loading = true;
        const bool has = ADOQuery_CONTACTS->active() && !ADOQuery_CONTACTS->isEmpty();
        auto text = [&](const char* F) { return has ? ADOQuery_CONTACTS->fieldByName(QLatin1String(F)).asString() : QString(); };
        // The text is replaced just when it differs. A typed letter goes into the field, and the
        // row change may lead back here; setting the same text again would throw the cursor to the
        // start and clear the undo history.
        if (TaskGoal->toPlainText() != text("PRIMECHANIE"))
            TaskGoal->setPlainText(text("PRIMECHANIE"));
        if (TaskResult->toPlainText() != text("REZULTAT_CONTACT"))
            TaskResult->setPlainText(text("REZULTAT_CONTACT"));
        TaskPerson->setText(text("CONTACT_MAN_NAME"));
        TaskGoal->setEnabled(has);
        TaskResult->setEnabled(has);
        m_loading = false;
    };
    // The card has to follow three events: a move to another task, a reset of the rows, and a
    // change within the row.
    ADOQuery_CONTACTS->AfterScroll = [showRow](ado::DataSet&) { showRow(); };
    connect(ADOQuery_CONTACTS, &ado::DataSet::rowsReset, this, showRow);
    connect(ADOQuery_CONTACTS, &ado::DataSet::rowChanged, this, showRow);
    auto typed = [this](QPlainTextEdit* Memo, const char* Field) {
        connect(Memo, &QPlainTextEdit::textChanged, this, [this, Memo, Field] {
            // Without the m_loading test, merely moving to another task would put that task into
            // edit state, because showRow sets the memo's text.
            if (m_loading || !ADOQuery_CONTACTS->active() || ADOQuery_CONTACTS->isEmpty())
                return;
            try {
                // The first keystroke starts the edit and later ones just update the field.
                // Nothing is written to the database until a post.
                if (!editing(ADOQuery_CONTACTS))
                    ADOQuery_CONTACTS->edit();
                ADOQuery_CONTACTS->fieldByName(QLatin1String(Field)).setValue(Memo->toPlainText());
            } catch (const std::exception& e) {
                DataModule1->ShowInfoMessage(ExceptionText(e));
            }
        });
    };
    typed(TaskGoal, "PRIMECHANIE");
    typed(TaskResult, "REZULTAT_CONTACT");
    // While a row is being edited showRow is skipped here; otherwise the state change caused by
    // edit() would put the stored text back over the letter just typed, before it reaches the
    // field. After a cancel the memos return to the stored text: a goal "Call" changed to "Call
    // back" reads "Call" again.
    connect(ADOQuery_CONTACTS, &ado::DataSet::stateChanged, this, [this, showRow] {
        TasksSave->setEnabled(editing(ADOQuery_CONTACTS));
        // a cancelled edit shows the row as it is again
        if (!editing(ADOQuery_CONTACTS))
            showRow();
    });
    ADOQuery_CONTACTS->BeforePost = [this](ado::DataSet& Tasks) { TaskBeforePost(Tasks); };
    ADOQuery_CONTACTS->AfterPost = [this](ado::DataSet& Tasks) { TaskAfterPost(Tasks); };
    // The type and status lists are read again at each open, so the two columns show current names
    // in place of ids. A failure to read one of them is swallowed, so it does not stop the other
    // list or the opening of the tasks.
    ADOQuery_CONTACTS->AfterOpen = [this](ado::DataSet&) {
        for (ado::Query* q : {ADOQuery_VID_CONTACT, ADOQuery_PRIZNAK_CONTACT})
            try {
                q->close();
                q->open();
            } catch (const std::exception&) {
            }
        for (grid::Column* c : TasksView->columns()) {
            if (c->fieldName() == QLatin1String("ID_VID_CONTACT"))
                FillLookupColumn(c, ADOQuery_VID_CONTACT, QStringLiteral("ID_VID_CONTACT"),
                                 QStringLiteral("DISCRIPTION_VID_CONTCT"));
            if (c->fieldName() == QLatin1String("ID_PRIZNAK_CONTACT"))
                FillLookupColumn(c, ADOQuery_PRIZNAK_CONTACT, QStringLiteral("ID_PRIZNAK_CONTACT"),
                                 QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT"));
        }
    };
    connect(TasksAdd, &QAction::triggered, this, [this] { TasksAddClick(); });
    // TasksSaveClick lets exceptions through, so the message for the button is given here.
    connect(TasksSave, &QAction::triggered, this, [this] {
        try {
            TasksSaveClick();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
    });
    connect(TasksRefresh, &QAction::triggered, this, [this] { TasksRefreshClick(); });
    connect(TasksExcel, &QAction::triggered, this, [this] {
        if (MainWindowLink)
            MainWindowLink->ExportGridToExcel(TasksView, QStringLiteral("TaskList.xlsx"));
    });
}

// Runs for each post of a task, including the status change made by TaskAfterPost. Without a login
// window user and group are 0. On a refusal the cancel changes the dataset's state, and the
// stateChanged handler then puts the old goal and result back into the memos.
void Tfrm_ContactManDiscript::TaskBeforePost(ado::DataSet& Tasks)
{
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    const int company = Tasks.fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    const int task = Tasks.fieldByName(QStringLiteral("ID_CONTACT")).asInteger();
    if (!DataModule1->CanEditRecord(2, user, group, company, task)) {
        DataModule1->ShowInfoMessage(NoTaskRight);
        Tasks.cancel();   // the row as it was; nothing is written
    }
}

// Moves a task from status 1 to 2 once it has a result; with another status or an empty result it
// is left alone. The inner post calls this method again, but the status is then 2, so the second
// call returns at the first test and the recursion ends.
void Tfrm_ContactManDiscript::TaskAfterPost(ado::DataSet& Tasks)
{
    // a task with a result is done
    if (Tasks.fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).asInteger() != 1
        || Tasks.fieldByName(QStringLiteral("REZULTAT_CONTACT")).asString().isEmpty())
        return;
    try {
        Tasks.edit();
        Tasks.fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(2);
        Tasks.post();
    } catch (const std::exception& e) {
        // The task's own changes were posted before this point, so the cancel drops just the
        // status change.
        if (editing(&Tasks))
            Tasks.cancel();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка смены статуса задачи: ") + ExceptionText(e)
                                     + QStringLiteral(", смените статус в ручную."));
    }
}

// Does nothing when no change is pending. A failed post throws to the caller.
void Tfrm_ContactManDiscript::TasksSaveClick()
{
    if (editing(ADOQuery_CONTACTS))
        ADOQuery_CONTACTS->post();
}

// Opens the tasks afresh and discards a goal or result not yet posted.
void Tfrm_ContactManDiscript::TasksRefreshClick()
{
    try {
        if (editing(ADOQuery_CONTACTS))
            ADOQuery_CONTACTS->cancel();
        ADOQuery_CONTACTS->close();
        // The SQL is built again on each refresh, so a changed read filter takes effect. The
        // parameter is bound after setSql because its name comes from the new text.
        ADOQuery_CONTACTS->setSql(TasksSql());
        ADOQuery_CONTACTS->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(ContactManId);
        ADOQuery_CONTACTS->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// The counterparty comes from the person's row if it is loaded, otherwise from CompanyId. The name
// is taken from the edit box, so a name typed but not yet saved is used as it stands.
void Tfrm_ContactManDiscript::TasksAddClick()
{
    const int company = ADOQuery_CONTACT_MAN->active() && !ADOQuery_CONTACT_MAN->isEmpty()
                            ? ADOQuery_CONTACT_MAN->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
                            : CompanyId;
    const QString person = ui->Edit_FIO->text();
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("ID_COMPANY"))
            .setValue(company);
        // once the dialog has filled its lists on show (after the task type it asks first,
        // when it is the top modal window again): the person preset, adding a person and
        // opening a person's card off
        QPointer<QDialog> window = dialog.Window();
        // ShowModal blocks until the dialog closes, so the preset has to run from a timer inside
        // the dialog's own event loop. As a child of the window the timer goes away with it, even
        // if the dialog is closed before the preset was made.
        auto* filled = new QTimer(window);
        filled->setInterval(20);
        // Checked every 20 ms: while another modal window is on top the tick does nothing, and the
        // first tick with this dialog on top stops the timer and does the preset once. Doing it
        // earlier would let the filling of the lists overwrite the person.
        QObject::connect(filled, &QTimer::timeout, window, [filled, window, person] {
            if (!window || QApplication::activeModalWidget() != window)
                return;
            filled->stop();
            filled->deleteLater();
            for (const char* name : {"cxButton1", "cxButton2"})
                if (auto* b = qobject_cast<QWidget*>(FindComponent(window, QLatin1String(name))))
                    b->setEnabled(false);
            // If the box is not editable, setCurrentText selects a matching entry and changes
            // nothing when there is none.
            if (auto* box = qobject_cast<QComboBox*>(FindComponent(window, QStringLiteral("suiComboBox2"))))
                box->setCurrentText(person);
        });
        filled->start();
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// --- custom fields ---

void Tfrm_ContactManDiscript::BuildAddFieldTab()
{
    // As on the tasks page, the layout has to be a QVBoxLayout, since the cast is not checked.
    auto* layout = static_cast<QVBoxLayout*>(ui->cxTabSheet3->layout());
    auto* g = new grid::Grid(ui->cxTabSheet3);
    g->setObjectName(QStringLiteral("cxGridAddField"));
    layout->addWidget(g, 1);
    AddFieldView = g->addView<grid::CardView>(QStringLiteral("cxGridDBCardView_ADD_FIELD"));
    // The query pointer is read at this moment, so a query created or replaced later would not
    // reach the view.
    AddFieldView->setDataSource(new ado::DataSource(ADOQuery_ADD_FIELD, this));
    auto* navigator = new QToolBar(ui->cxTabSheet3);
    navigator->setObjectName(QStringLiteral("cxDBNavigator1"));
    navigator->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddFieldPost = navigator->addAction(QStringLiteral("Сохранить"));
    AddFieldPost->setObjectName(QStringLiteral("cxDBNavigator1Post"));
    layout->addWidget(navigator);
    connect(AddFieldPost, &QAction::triggered, this, [this] {
        try {
            // Text still in an open cell editor is not yet in the dataset. Moving the focus to the
            // tree closes the editor; without this step the value being typed would be missing
            // from the post.
            if (AddFieldView->activeEditor())
                AddFieldView->treeWidget()->setFocus();   // the editor hands its value over
            // Tested after the focus change, because the value handed over may be what puts the
            // dataset into edit state. With nothing changed the button does nothing.
            if (editing(ADOQuery_ADD_FIELD))
                ADOQuery_ADD_FIELD->post();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
    });
}
