/*
 * Runs a paged dialog that edits one project template: its name and numbering flag, its parameters
 * with their values, and its steps with their tasks. BuildDataSets creates the queries and their
 * hooks, BuildGrids binds a grid to each list, and FormShow opens the template row given by
 * TemplateId, which brings the parameters and steps with it. Edits stay pending in the datasets
 * until Enter, a page change or the final button posts them. Posting runs CheckStep or CheckTask
 * through the BeforePost hooks, and a refusal travels back to PostPendingEdits in m_rowRefused.
 */
#include "Tfrm_ProjectTemplate.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ProjectTemplate.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

// Reset by the destructor of the dialog it points to, so it has to be tested for null before use.
Tfrm_ProjectTemplate* frm_ProjectTemplate = nullptr;

namespace {

// These names serve both as column names and as parameter names, so they must match the SQL texts
// letter for letter, including the mixed PROGECT and PROJECT spellings.
const QString StepKey = QStringLiteral("ID_LIST_SPR_STEPS_PROGECT");
const QString TaskKey = QStringLiteral("ID_LIST_SPR_TASK_PROJECT");
const QString PropertyKey = QStringLiteral("ID_LIST_PROPERTIES_PROGECT");
const QString TemplateKey = QStringLiteral("ID_LIST_SPR_PROJECT");
// a number typed below zero is no number
bool missingNumber(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty() || v.toInt() < 0; }

// the context menu of a grid repeats the commands of its bar
void repeatInMenu(grid::TableView* View, std::initializer_list<QAbstractButton*> Buttons)
{
    // With this policy Qt builds the popup from the widget's own action list, so the entries
    // appear in the order the buttons are passed.
    View->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAbstractButton* b : Buttons) {
        auto* a = new QAction(b->text(), View);
        a->setObjectName(b->objectName() + QStringLiteral("Menu"));
        // The action clicks the button instead of calling a handler, so both ways end in the same
        // slot, and a disabled button ignores its menu entry too.
        QObject::connect(a, &QAction::triggered, b, &QAbstractButton::click);
        View->addAction(a);
    }
}

} // namespace

// Runs a handler and turns a std::exception into an error message, so that it does not escape into
// the Qt event loop. The rest of the handler is skipped after a throw; callers that need the
// outcome therefore set a captured flag as their last step, as SetPage does.
void Tfrm_ProjectTemplate::Guarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

// The order of the steps matters: setupUi creates the panels, BuildDataSets creates the queries,
// BuildGrids copies those query pointers into its table, and only then can the menus and the focus
// hook refer to the grids.
Tfrm_ProjectTemplate::Tfrm_ProjectTemplate(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ProjectTemplate>())
{
    ui->setupUi(this);
    // Without tabs the user can change pages only through the buttons, and these go through
    // SetPage, which posts pending edits first.
    ui->cxPageControl1->tabBar()->hide();
    ui->cxPageControl1->setCurrentIndex(0);
    BuildDataSets();
    BuildGrids();

    cxDBTextEditName = new QLineEdit(ui->PanelName);
    cxDBTextEditName->setObjectName(QStringLiteral("cxDBTextEditName"));
    cxDBTextEditName->setPlaceholderText(QStringLiteral("*"));
    cxDBTextEditName->setMaxLength(255);
    ui->PanelNameLayout->addWidget(cxDBTextEditName);
    ui->PanelNameLayout->addStretch(1);
    // textEdited fires for typing but not for setText, so ShowTemplateRow can fill the box without
    // putting the row into edit state.
    connect(cxDBTextEditName, &QLineEdit::textEdited, this, [this](const QString& text) {
        Guarded([&] {
            if (!ADOQueryProjectTemplate->active() || ADOQueryProjectTemplate->isEmpty())
                return;
            // edit() is called only from Browse; a row already being edited or inserted keeps its
            // state and its earlier changes.
            if (ADOQueryProjectTemplate->state() == ado::DataSetState::Browse)
                ADOQueryProjectTemplate->edit();
            ADOQueryProjectTemplate->fieldByName(QStringLiteral("NAME_PROJECT")).setValue(text);
        });
    });
    cxDBCheckBoxUseNpp = ui->cxDBCheckBoxUseNpp;
    // clicked, unlike toggled, is not emitted by setChecked, so showing the stored flag does not
    // count as an edit.
    connect(cxDBCheckBoxUseNpp, &QCheckBox::clicked, this, [this](bool on) {
        Guarded([&] {
            if (!ADOQueryProjectTemplate->active() || ADOQueryProjectTemplate->isEmpty())
                return;
            if (ADOQueryProjectTemplate->state() == ado::DataSetState::Browse)
                ADOQueryProjectTemplate->edit();
            // The flag is written as the text True or False; ShowTemplateRow reads it back through
            // grid::isChecked.
            ADOQueryProjectTemplate->fieldByName(QStringLiteral("USE_N_PP"))
                .setValue(on ? QStringLiteral("True") : QStringLiteral("False"));
        });
    });

    connect(ui->ButtonBack, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(ui->ButtonNext, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(ui->ButtonDone, &QPushButton::clicked, this, [this] { DoneClick(); });
    connect(ui->ButtonCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    const std::pair<QAbstractButton*, void (Tfrm_ProjectTemplate::*)()> commands[] = {
        {ui->dxBarButtonAddProperty, &Tfrm_ProjectTemplate::AddPropertyClick},
        {ui->dxBarButtonDeleteProperty, &Tfrm_ProjectTemplate::DeletePropertyClick},
        {ui->dxBarButtonAddValue, &Tfrm_ProjectTemplate::AddValueClick},
        {ui->dxBarButtonDeleteValue, &Tfrm_ProjectTemplate::DeleteValueClick},
        {ui->dxBarButtonAddStep, &Tfrm_ProjectTemplate::AddStepClick},
        {ui->dxBarButtonEditStep, &Tfrm_ProjectTemplate::EditStepClick},
        {ui->dxBarButtonDeleteStep, &Tfrm_ProjectTemplate::DeleteStepClick},
        {ui->dxBarButtonMoreSteps, &Tfrm_ProjectTemplate::MoreStepsClick},
        {ui->dxBarButtonAddTask, &Tfrm_ProjectTemplate::AddTaskClick},
        {ui->dxBarButtonEditTask, &Tfrm_ProjectTemplate::EditTaskClick},
        {ui->dxBarButtonDeleteTask, &Tfrm_ProjectTemplate::DeleteTaskClick},
        {ui->dxBarButtonMoreTasks, &Tfrm_ProjectTemplate::MoreTasksClick},
    };
    // The handler is copied into the lambda because the commands array is gone once the
    // constructor returns.
    for (const auto& [button, handler] : commands)
        connect(button, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    repeatInMenu(cxGridPropertiesView, {ui->dxBarButtonAddProperty, ui->dxBarButtonDeleteProperty});
    repeatInMenu(cxGridValuesView, {ui->dxBarButtonAddValue, ui->dxBarButtonDeleteValue});
    repeatInMenu(cxGridStepsView, {ui->dxBarButtonAddStep, ui->dxBarButtonEditStep, ui->dxBarButtonDeleteStep,
                                   ui->dxBarButtonMoreSteps});
    repeatInMenu(cxGridTasksView, {ui->dxBarButtonAddTask, ui->dxBarButtonEditTask, ui->dxBarButtonDeleteTask,
                                   ui->dxBarButtonMoreTasks});
    // the responsible's cell editor offers its buttons; its text is not typed into
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus lands on the line edit inside the button editor, so the editor is looked for one
        // level up, as the parent of the focused widget.
        auto* editor = now ? qobject_cast<grid::ButtonEditor*>(now->parentWidget()) : nullptr;
        grid::TableView* view = editor ? grid::TableView::ownerOfEditor(editor) : nullptr;
        if (!view || (view != cxGridStepsView && view != cxGridTasksView) || !view->editorColumn()
            || view->editorColumn()->fieldName() != QLatin1String("MANAGER_NAME"))
            return;
        // Only the MANAGER_NAME column gets this far; the task goal column also uses a button
        // editor, but its text remains open to typing.
        editor->lineEdit()->setReadOnly(true);
    });
    // activated is emitted for a choice made by the user, not for setCurrentIndex, so code that
    // selects an entry has to call PropertyChosen or StepChosen itself, as TemplateOpened does.
    connect(ui->cxLookupComboBoxProperty, &QComboBox::activated, this, [this] { PropertyChosen(); });
    connect(ui->cxLookupComboBoxStep, &QComboBox::activated, this, [this] { StepChosen(); });
    ShowPageButtons();
}

Tfrm_ProjectTemplate::~Tfrm_ProjectTemplate()
{
    // The global pointer is cleared only if it refers to this dialog, so destroying one instance
    // leaves a pointer to another intact.
    if (frm_ProjectTemplate == this)
        frm_ProjectTemplate = nullptr;
}

// Creates the queries, the two delete commands and the hooks between them. The hooks capture this
// and use the widgets of ui, so setupUi must have run before.
void Tfrm_ProjectTemplate::BuildDataSets()
{
    ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    auto query = [this](const char* Name, const QString& Sql, const QString& Table, const QString& Key) {
        return NewDataQuery(this, QLatin1String(Name), Sql, Table, Key);
    };
    ADOQueryProjectTemplate = query("ADOQueryProjectTemplate",
                                    QStringLiteral("SELECT * FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = "
                                                   ":ID_LIST_SPR_PROJECT"),
                                    QStringLiteral("LIST_SPR_PROJECT"), TemplateKey);
    ADOQuery_SPR_PROPERTIES = query("ADOQuery_SPR_PROPERTIES",
                                    QStringLiteral("SELECT * FROM LIST_SPR_PROPERTIES_PROGECT WHERE ID_LIST_SPR_PROJECT = "
                                                   ":ID_LIST_SPR_PROJECT ORDER BY ID_LIST_PROPERTIES_PROGECT"),
                                    QStringLiteral("LIST_SPR_PROPERTIES_PROGECT"), PropertyKey);
    // The left join keeps steps that have no responsible; their MANAGER_NAME is null and the grid
    // shows a placeholder. Steps with an equal N_PP fall back to key order: two steps numbered 2
    // with keys 10 and 14 are listed as 10, then 14.
    ADOQuery_SPR_STEPS_PROGECT = query(
        "ADOQuery_SPR_STEPS_PROGECT",
        QStringLiteral("SELECT LIST_SPR_STEPS_PROGECT.*, MANAGERS.MANAGER_NAME FROM LIST_SPR_STEPS_PROGECT "
                       "LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_SPR_STEPS_PROGECT.ID_MANAGER "
                       "WHERE LIST_SPR_STEPS_PROGECT.ID_LIST_SPR_PROJECT = :ID_LIST_SPR_PROJECT "
                       "ORDER BY LIST_SPR_STEPS_PROGECT.N_PP, LIST_SPR_STEPS_PROGECT.ID_LIST_SPR_STEPS_PROGECT"),
        QStringLiteral("LIST_SPR_STEPS_PROGECT"), StepKey);
    // Values hang on a parameter and tasks on a step, not on the template. Neither query is linked
    // as a detail here, so its parameter needs the key of the chosen parameter or step before it
    // is opened.
    ADOQuery_SPR_VALUES_PROPERTIES = query(
        "ADOQuery_SPR_VALUES_PROPERTIES",
        QStringLiteral("SELECT * FROM LIST_SPR_VALUES_PROPERTIES_PROGECT WHERE ID_LIST_PROPERTIES_PROGECT = "
                       ":ID_LIST_PROPERTIES_PROGECT ORDER BY ID_LIST_SPR_VALUES_PROPERTIES_PROGECT"),
        QStringLiteral("LIST_SPR_VALUES_PROPERTIES_PROGECT"), QStringLiteral("ID_LIST_SPR_VALUES_PROPERTIES_PROGECT"));
    ADOQuery_SPR_TASKS_PROGECT = query(
        "ADOQuery_SPR_TASKS_PROGECT",
        QStringLiteral("SELECT LIST_SPR_TASK_PROJECT.*, MANAGERS.MANAGER_NAME FROM LIST_SPR_TASK_PROJECT "
                       "LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_SPR_TASK_PROJECT.ID_MANAGER "
                       "WHERE LIST_SPR_TASK_PROJECT.ID_LIST_SPR_STEPS_PROGECT = :ID_LIST_SPR_STEPS_PROGECT "
                       "ORDER BY LIST_SPR_TASK_PROJECT.N_PP, LIST_SPR_TASK_PROJECT.ID_LIST_SPR_TASK_PROJECT"),
        QStringLiteral("LIST_SPR_TASK_PROJECT"), TaskKey);
    // The two lookup lists are given no table and no key; they only feed choices to the task grid
    // and take no part in PostPendingEdits or done.
    ADOQuery_Task = query("ADOQuery_Task", QStringLiteral("SELECT * FROM VID_CONTACT ORDER BY ID_VID_CONTACT"), {}, {});
    ADOQueryTaskState = query("ADOQueryTaskState",
                              QStringLiteral("SELECT * FROM LIST_STATUS_CONTACT ORDER BY ID_LIST_STATUS_CONTACT"), {}, {});
    // The types are set before any value is known, so a parameter counts as an integer even while
    // it is still null.
    for (ado::Query* q : {ADOQuery_SPR_PROPERTIES, ADOQuery_SPR_STEPS_PROGECT, ADOQueryProjectTemplate})
        q->paramByName(TemplateKey).setDataType(QMetaType::Int);
    ADOQuery_SPR_VALUES_PROPERTIES->paramByName(PropertyKey).setDataType(QMetaType::Int);
    ADOQuery_SPR_TASKS_PROGECT->paramByName(StepKey).setDataType(QMetaType::Int);
    // the parameters and the steps follow the template row
    ADOQueryProjectTemplate->addDetail(ADOQuery_SPR_PROPERTIES, {TemplateKey});
    ADOQueryProjectTemplate->addDetail(ADOQuery_SPR_STEPS_PROGECT, {TemplateKey});

    // Both commands remove a single row by its key, passed in ID; the key has to be set before
    // each run.
    ADOCommandDeleteStep = std::make_unique<ado::Command>(c);
    ADOCommandDeleteStep->setCommandText(
        QStringLiteral("DELETE FROM LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_STEPS_PROGECT = :ID"));
    ADOCommandDeleteStep->paramByName(QStringLiteral("ID")).setDataType(QMetaType::Int);
    ADOCommandDeleteTask = std::make_unique<ado::Command>(c);
    ADOCommandDeleteTask->setCommandText(
        QStringLiteral("DELETE FROM LIST_SPR_TASK_PROJECT WHERE ID_LIST_SPR_TASK_PROJECT = :ID"));
    ADOCommandDeleteTask->paramByName(QStringLiteral("ID")).setDataType(QMetaType::Int);

    // The name box and the check box are plain widgets without a data binding, so they are
    // refreshed by hand when the row is opened and when an edit is cancelled.
    ADOQueryProjectTemplate->AfterOpen = [this](ado::DataSet&) { ShowTemplateRow(); };
    ADOQueryProjectTemplate->AfterCancel = [this](ado::DataSet&) { ShowTemplateRow(); };
    // The caption follows the stored name: it changes after a post, not while the user types.
    ADOQueryProjectTemplate->AfterPost = [this](ado::DataSet&) { UpdateCaption(); };
    // Stamps the template key on the parameter row at the moment of posting, so a row added in the
    // grid belongs to this template without the user seeing the column.
    ADOQuery_SPR_PROPERTIES->BeforePost = [this](ado::DataSet& Row) {
        Row.fieldByName(TemplateKey).setValue(TemplateId);
    };
    // The hook drops the result of CheckStep; a refusal is known to the poster only through
    // m_rowRefused. The same holds for CheckTask below.
    ADOQuery_SPR_STEPS_PROGECT->BeforePost = [this](ado::DataSet& Row) { CheckStep(Row); };
    ADOQuery_SPR_TASKS_PROGECT->BeforePost = [this](ado::DataSet& Row) { CheckTask(Row); };
    // the pickers offer the rows as they are now
    auto properties = [this](ado::DataSet&) {
        // Runs after open, post and close alike. On close the dataset is inactive, so FillPicker
        // just leaves the box empty.
        FillPicker(ui->cxLookupComboBoxProperty, ADOQuery_SPR_PROPERTIES, PropertyKey,
                   QStringLiteral("PROPERTIES_PROGECT"));
    };
    ADOQuery_SPR_PROPERTIES->AfterOpen = properties;
    ADOQuery_SPR_PROPERTIES->AfterPost = properties;
    ADOQuery_SPR_PROPERTIES->AfterClose = properties;
    auto steps = [this](ado::DataSet&) {
        FillPicker(ui->cxLookupComboBoxStep, ADOQuery_SPR_STEPS_PROGECT, StepKey, QStringLiteral("STEPS_PROGECT"));
    };
    ADOQuery_SPR_STEPS_PROGECT->AfterOpen = steps;
    ADOQuery_SPR_STEPS_PROGECT->AfterPost = steps;
    ADOQuery_SPR_STEPS_PROGECT->AfterClose = steps;
}

// Builds the four grids from one table, then their columns. It needs the queries from
// BuildDataSets, since the table stores their pointers by value.
void Tfrm_ProjectTemplate::BuildGrids()
{
    struct Spec {
        // Address of the class member that receives the new grid, which lets one loop fill four
        // different members.
        grid::TableView** view;
        ado::Query* rows;
        QWidget* panel;
        const char* name;
    };
    const Spec specs[] = {
        {&cxGridPropertiesView, ADOQuery_SPR_PROPERTIES, ui->PanelProperties, "cxGridPropertiesView"},
        {&cxGridValuesView, ADOQuery_SPR_VALUES_PROPERTIES, ui->PanelValues, "cxGridValuesView"},
        {&cxGridStepsView, ADOQuery_SPR_STEPS_PROGECT, ui->PanelSteps, "cxGridStepsView"},
        {&cxGridTasksView, ADOQuery_SPR_TASKS_PROGECT, ui->PanelTasks, "cxGridTasksView"},
    };
    int i = 0;
    for (const Spec& s : specs) {
        // The position in specs is also the index in m_sources, so adding a grid needs a matching
        // slot in that array. The dialog is the parent and deletes the source.
        m_sources[i] = new ado::DataSource(s.rows, this);
        auto* v = *s.view = new grid::TableView(s.panel);
        v->setObjectName(QLatin1String(s.name));
        s.panel->layout()->addWidget(v);
        v->setDataSource(m_sources[i]);
        v->setEditing(true);
        v->setFooter(true);
        v->setEmptyText(QStringLiteral("<Нет данных>"));
        // an edit typed in a cell waits for Enter, another row, a page change or "Готово";
        // Enter in the cell's editor stores the row once the editor hands its value over
        v->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
            m_enterPosts = key == Qt::Key_Return || key == Qt::Key_Enter;
        };
        v->OnEditValuePosting = [this, rows = s.rows](grid::TableView*, grid::Column* c, bool& post) {
            post = m_enterPosts;
            // Cleared at once, so that one Enter stores one row and a later edit left by mouse
            // does not post as well.
            m_enterPosts = false;
            // the responsible's name is not typed: its cell holds only the clear and pick buttons
            if (c && c->fieldName() == QLatin1String("MANAGER_NAME")) {
                post = false;
                // If nothing but the responsible's name changed, the edit is cancelled so the row
                // does not stay in edit state for nothing. If N_PP was changed too, the list holds
                // two fields and the row remains pending with both.
                const QStringList changed = rows->modifiedFields();
                if (changed.isEmpty()
                    || (changed.size() == 1 && changed.first().compare(c->fieldName(), Qt::CaseInsensitive) == 0))
                    rows->cancel();
            }
        };
        ++i;
    }
    // The column's object name is the view name plus the given text. The memo columns are
    // therefore created with a _MEMO suffix to keep the names apart, and are then pointed back at
    // the real field.
    auto column = [](grid::TableView* v, const char* Field, const QString& Caption, int Width) {
        grid::Column* c = v->addColumn(v->objectName() + QLatin1String(Field));
        c->setFieldName(QLatin1String(Field));
        c->setCaption(Caption);
        c->setWidth(Width);
        return c;
    };
    auto time = [](grid::Column* c) {
        grid::EditorProperties p = grid::EditorProperties::ofKind(grid::EditorKind::Time);
        p.displayFormat = QStringLiteral("HH:mm");
        c->setEditor(p);
        return c;
    };
    // A second, multi-line column over the same field as a normal one; it starts hidden.
    auto memo = [](grid::Column* c) {
        c->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
        c->setVisible(false);
        return c;
    };
    // the responsible user: a clear button and a pick button; the name itself is not typed
    auto manager = [this](grid::Column* c, bool Step, const QString& Placeholder) {
        grid::EditorProperties p = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        // The order fixes the indexes used below: 0 is the X that clears, 1 is the plain button
        // that picks.
        p.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("X")}, grid::EditorButton{}};
        p.onButtonClick = [this, Step](QObject*, int index) {
            if (Step)
                index == 0 ? ClearStepManagerClick() : PickStepManagerClick();
            else
                index == 0 ? ClearTaskManagerClick() : PickTaskManagerClick();
        };
        c->setEditor(p);
        // Decides by ID_MANAGER rather than by the name: a null key means the responsibility is
        // inherited, and the cell says from whom. A step falls back on the project's responsible,
        // a task on its step's. With a key present the text is left as it is.
        c->OnGetDisplayText = [this, Step, Placeholder](grid::Column*, int record, QString& text) {
            ado::DataSet* rows = Step ? ADOQuery_SPR_STEPS_PROGECT : ADOQuery_SPR_TASKS_PROGECT;
            const int f = rows->fieldIndex(QStringLiteral("ID_MANAGER"));
            // The index is tested first because the field may not be found in the dataset, for
            // instance while it has no fields; the normal text then stays.
            if (f >= 0 && rows->value(record, f).isNull())
                text = Placeholder;
        };
    };

    column(cxGridPropertiesView, "PROPERTIES_PROGECT", QStringLiteral("Наименование параметра"), 400)
        ->setFooterSummary(grid::SummaryKind::Count);
    column(cxGridValuesView, "VALUES_PROPERTIES_PROGECT", QStringLiteral("Список значений выбранного параметра"), 400)
        ->setFooterSummary(grid::SummaryKind::Count);

    grid::TableView* s = cxGridStepsView;
    m_stepName = column(s, "STEPS_PROGECT", QStringLiteral("Этапы выполнения"), 260);
    m_stepName->setFooterSummary(grid::SummaryKind::Count);
    m_stepNameMemo = memo(column(s, "STEPS_PROGECT_MEMO", QStringLiteral("Этапы выполнения"), 260));
    m_stepNameMemo->setFieldName(QStringLiteral("STEPS_PROGECT"));
    column(s, "N_PP", QStringLiteral("№ П.П."), 55);
    // The footer adds up the days: steps of 3 and 5 days show 8.
    column(s, "DURATION", QStringLiteral("Продолжительность (дней)"), 110)->setFooterSummary(grid::SummaryKind::Sum);
    time(column(s, "BEGIN_TIME", QStringLiteral("С"), 55));
    time(column(s, "END_TIME", QStringLiteral("По"), 55));
    manager(column(s, "MANAGER_NAME", QStringLiteral("Ответственный за этап по умолчанию"), 230), true,
            QStringLiteral("Ответственным является ответственный за проeкт"));
    column(s, "USE_TASK_NPP", QStringLiteral("Соблюдать строгую последовательность выполнения задач"), 140)
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));

    grid::TableView* t = cxGridTasksView;
    column(t, "N_PP", QStringLiteral("№ П.П."), 55)->setFooterSummary(grid::SummaryKind::Count);
    column(t, "ID_VID_CONTACT", QStringLiteral("Задача"), 120);
    column(t, "ID_LIST_STATUS_CONTACT", QStringLiteral("Важность"), 100);
    column(t, "DURATION", QStringLiteral("Кол-во дней"), 80)->setFooterSummary(grid::SummaryKind::Sum);
    time(column(t, "BEGIN_TIME", QStringLiteral("С"), 55));
    time(column(t, "END_TIME", QStringLiteral("По"), 55));
    manager(column(t, "MANAGER_NAME", QStringLiteral("Ответственный"), 210), false,
            QStringLiteral("Ответственным является ответственный за этап"));
    m_taskGoal = column(t, "TASK_TARGET", QStringLiteral("Цель"), 260);
    grid::EditorProperties goal = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    // This editor has a single kind of button action, so the index is ignored.
    goal.onButtonClick = [this](QObject*, int) { PickTaskGoalClick(); };
    m_taskGoal->setEditor(goal);
    m_taskGoalMemo = memo(column(t, "TASK_TARGET_MEMO", QStringLiteral("Цель"), 260));
    m_taskGoalMemo->setFieldName(QStringLiteral("TASK_TARGET"));

    // a double click opens the step or the task in its dialog
    cxGridStepsView->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        EditStepClick();
    };
    cxGridTasksView->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        EditTaskClick();
    };
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored; only a show made by the program loads the data.
void Tfrm_ProjectTemplate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Loads the template on the first show. TemplateId must be set before that, because it is read
// here and an already active query makes later shows return at once, keeping page and rows. If the
// first open fails, the query stays inactive and the next show tries again.
void Tfrm_ProjectTemplate::FormShow()
{
    if (ADOQueryProjectTemplate->active())
        return;
    ui->cxPageControl1->setCurrentIndex(0);
    ShowPageButtons();
    Guarded([this] {
        // The parameter has to be in place before open, which also fires AfterOpen and so fills
        // the name and the check box.
        ADOQueryProjectTemplate->paramByName(TemplateKey).setValue(TemplateId);
        ADOQueryProjectTemplate->open();
        // Both lists must be open before FillLookupColumn takes their keys and texts for the task
        // columns.
        ADOQuery_Task->open();
        ADOQueryTaskState->open();
        FillLookupColumn(cxGridTasksView->columnByFieldName(QStringLiteral("ID_VID_CONTACT")), ADOQuery_Task,
                         QStringLiteral("ID_VID_CONTACT"), QStringLiteral("DISCRIPTION_VID_CONTCT"));
        FillLookupColumn(cxGridTasksView->columnByFieldName(QStringLiteral("ID_LIST_STATUS_CONTACT")), ADOQueryTaskState,
                         QStringLiteral("ID_LIST_STATUS_CONTACT"), QStringLiteral("STATUS_CONTACT"));
        TemplateOpened();
    });
    cxDBTextEditName->setFocus();
}

// Finishes the load: makes sure both detail queries are open, then selects the first parameter and
// the first step. An empty list is skipped, so its picker stays without a choice.
void Tfrm_ProjectTemplate::TemplateOpened()
{
    UpdateCaption();
    // the parameters and steps opened with the template row; the first of each chosen
    if (!ADOQuery_SPR_PROPERTIES->active())
        ADOQuery_SPR_PROPERTIES->open();
    if (!ADOQuery_SPR_STEPS_PROGECT->active())
        ADOQuery_SPR_STEPS_PROGECT->open();
    if (!ADOQuery_SPR_PROPERTIES->isEmpty()) {
        ui->cxLookupComboBoxProperty->setCurrentIndex(0);
        PropertyChosen();
    }
    if (!ADOQuery_SPR_STEPS_PROGECT->isEmpty()) {
        ui->cxLookupComboBoxStep->setCurrentIndex(0);
        StepChosen();
    }
}

// Copies the current row into the two unbound widgets. With a closed or empty query the name
// becomes blank and the box unchecked.
void Tfrm_ProjectTemplate::ShowTemplateRow()
{
    const bool row = ADOQueryProjectTemplate->active() && !ADOQueryProjectTemplate->isEmpty();
    cxDBTextEditName->setText(row ? ADOQueryProjectTemplate->fieldByName(QStringLiteral("NAME_PROJECT")).asString()
                                  : QString());
    cxDBCheckBoxUseNpp->setChecked(row && grid::isChecked(
        ADOQueryProjectTemplate->fieldByName(QStringLiteral("USE_N_PP")).value()));
}

void Tfrm_ProjectTemplate::UpdateCaption()
{
    QString name;
    if (ADOQueryProjectTemplate->active() && !ADOQueryProjectTemplate->isEmpty())
        name = ADOQueryProjectTemplate->fieldByName(QStringLiteral("NAME_PROJECT")).asString();
    setWindowTitle(QStringLiteral("Шаблон проeкта ") + QLatin1Char('"') + name + QLatin1Char('"'));
}

// Refills a picker from the dataset while keeping the user's choice. The choice is remembered by
// key, not by position, since a changed N_PP may move the row; if the key is gone, or nothing was
// chosen, the index becomes -1.
void Tfrm_ProjectTemplate::FillPicker(QComboBox* Box, ado::DataSet* Rows, const QString& Key, const QString& Text)
{
    // Must be read before clear(), which drops the current item and its data.
    const QVariant chosen = Box->currentData();
    // Raised while the box is emptied and refilled, when its current index does not reflect a
    // choice by the user.
    m_loadingPickers = true;
    Box->clear();
    if (Rows->active()) {
        const int k = Rows->fieldIndex(Key);
        const int t = Rows->fieldIndex(Text);
        Rows->forEachRow([&](int row) {
            // Rows without a key are left out, since an entry could not be found again by
            // findData. Only the first line of the text is shown: "Design\nDrawings" is listed as
            // "Design".
            const QVariant key = Rows->value(row, k);
            if (!key.isNull())
                Box->addItem(Rows->value(row, t).toString().section(QLatin1Char('\n'), 0, 0), key);
        });
    }
    Box->setCurrentIndex(chosen.isValid() ? Box->findData(chosen) : -1);
    m_loadingPickers = false;
}

// --- posting and checks -------------------------------------------------------------

bool Tfrm_ProjectTemplate::PostPendingEdits()
{
    // Reset here because the checks clear it only for steps and tasks; a leftover refusal would
    // otherwise stop the loop after posting a template, parameter or value row.
    m_rowRefused = false;
    for (ado::DataSet* rows : {static_cast<ado::DataSet*>(ADOQueryProjectTemplate),
                               static_cast<ado::DataSet*>(ADOQuery_SPR_PROPERTIES),
                               static_cast<ado::DataSet*>(ADOQuery_SPR_VALUES_PROPERTIES),
                               static_cast<ado::DataSet*>(ADOQuery_SPR_STEPS_PROGECT),
                               static_cast<ado::DataSet*>(ADOQuery_SPR_TASKS_PROGECT)}) {
        // The list runs from owner to dependant, so the template row is stored before its
        // parameters and steps, and these before values and tasks. Datasets in Browse have nothing
        // pending.
        if (!rows->active() || rows->state() == ado::DataSetState::Browse)
            continue;
        rows->post();
        // A refused row ends its post without an exception, so the flag is the only sign. A step
        // with a blank name sets it through CheckStep and RejectRow, and the tasks are then not
        // tried; rows posted earlier in the loop stay stored.
        if (m_rowRefused)
            return false;
    }
    return true;
}

// Common end of a failed check: marks the refusal, tells the user why and cancels the row. What
// was typed in that row is lost, so the caller must not read it as the edited row afterwards.
void Tfrm_ProjectTemplate::RejectRow(ado::DataSet& Row, const QString& Message)
{
    m_rowRefused = true;
    DataModule1->ShowInfoMessage(Message);
    // the row as it was stored (a new row disappears); the post stops quietly
    Row.cancel();
}

// Checks a step just before it is stored. The conditions form one chain because RejectRow cancels
// the row, so only the first problem is reported. A name of blanks counts as empty; for N_PP and
// DURATION 0 is accepted, while an empty value or -1 is refused.
bool Tfrm_ProjectTemplate::CheckStep(ado::DataSet& Row)
{
    m_rowRefused = false;
    if (Row.fieldByName(QStringLiteral("STEPS_PROGECT")).asString().trimmed().isEmpty())
        RejectRow(Row, QStringLiteral(" Поле \"Этап выполнения\" должно быть заполнено! "));
    else if (missingNumber(Row.fieldByName(QStringLiteral("N_PP")).value()))
        RejectRow(Row, QStringLiteral(" Поле \"№ П.П.\" должно быть заполнено! "));
    else if (missingNumber(Row.fieldByName(QStringLiteral("DURATION")).value()))
        RejectRow(Row, QStringLiteral(" Поле \"Продолжительность(дней)\" должно быть заполнено! "));
    return !m_rowRefused;
}

// Works like CheckStep, with two more rules: kind and importance must be chosen from their lookup
// lists, and for these only null counts as missing.
bool Tfrm_ProjectTemplate::CheckTask(ado::DataSet& Row)
{
    m_rowRefused = false;
    if (Row.fieldByName(QStringLiteral("TASK_TARGET")).asString().trimmed().isEmpty())
        RejectRow(Row, QStringLiteral(" Поле \"Цель\" должно быть заполнено! "));
    else if (missingNumber(Row.fieldByName(QStringLiteral("N_PP")).value()))
        RejectRow(Row, QStringLiteral(" Поле \"№ П.П.\" должно быть заполнено! "));
    else if (missingNumber(Row.fieldByName(QStringLiteral("DURATION")).value()))
        RejectRow(Row, QStringLiteral(" Поле \"Кол-во дней\" должно быть заполнено! "));
    else if (Row.fieldByName(QStringLiteral("ID_VID_CONTACT")).isNull())
        RejectRow(Row, QStringLiteral(" Поле \"Тип\" должно быть заполнено! "));
    else if (Row.fieldByName(QStringLiteral("ID_LIST_STATUS_CONTACT")).isNull())
        RejectRow(Row, QStringLiteral(" Поле \"Важность\" должно быть заполнено! "));
    return !m_rowRefused;
}

// --- pages ---------------------------------------------------------------------------

int Tfrm_ProjectTemplate::CurrentPage() const { return ui->cxPageControl1->currentIndex(); }

// Posts pending edits and only then changes the page. Returns false, with the page unchanged, if a
// row was refused or posting threw.
bool Tfrm_ProjectTemplate::SetPage(int Page)
{
    bool moved = false;
    Guarded([&] {
        if (!PostPendingEdits())
            return;
        // Clamps the request to the existing pages: with four pages, 4 becomes 3 and -1 becomes 0.
        ui->cxPageControl1->setCurrentIndex(qBound(0, Page, ui->cxPageControl1->count() - 1));
        ShowPageButtons();
        if (CurrentPage() == 0)
            cxDBTextEditName->setFocus();
        // Set last, so an exception in any step above leaves the result false.
        moved = true;
    });
    return moved;
}

// Shows the buttons that make sense on the current page. With four pages, index 0 offers only
// Next, 1 and 2 offer Back and Next, and 3 offers Back and Done. It has to be called after each
// page change.
void Tfrm_ProjectTemplate::ShowPageButtons()
{
    const int page = CurrentPage();
    const int last = ui->cxPageControl1->count() - 1;
    ui->ButtonBack->setVisible(page > 0);
    ui->ButtonNext->setVisible(page < last);
    ui->ButtonDone->setVisible(page == last);
}

void Tfrm_ProjectTemplate::BackClick() { SetPage(CurrentPage() - 1); }

void Tfrm_ProjectTemplate::NextClick() { SetPage(CurrentPage() + 1); }

void Tfrm_ProjectTemplate::DoneClick()
{
    // Stays false on a refusal as well as on an exception, so the dialog remains open and the user
    // can correct the data.
    bool posted = false;
    Guarded([&] { posted = PostPendingEdits(); });
    if (posted)
        accept();
}

// reject() leads to done(), where the pending edits are dropped; rows already posted by Enter or a
// page change are not undone.
void Tfrm_ProjectTemplate::CancelClick() { reject(); }

// Common exit for accept and reject. Dependants are cancelled before their owners, the reverse of
// the order in PostPendingEdits. After DoneClick the datasets have already been posted, so
// normally nothing is left to cancel.
void Tfrm_ProjectTemplate::done(int Result)
{
    // what was posted stays; an edit not yet posted is dropped
    for (ado::DataSet* rows : {static_cast<ado::DataSet*>(ADOQuery_SPR_TASKS_PROGECT),
                               static_cast<ado::DataSet*>(ADOQuery_SPR_STEPS_PROGECT),
                               static_cast<ado::DataSet*>(ADOQuery_SPR_VALUES_PROPERTIES),
                               static_cast<ado::DataSet*>(ADOQuery_SPR_PROPERTIES),
                               static_cast<ado::DataSet*>(ADOQueryProjectTemplate)})
        if (rows->active() && rows->state() != ado::DataSetState::Browse)
            rows->cancel();
    // Called last because it hides the dialog and emits the finished signals, so listeners see
    // datasets without pending edits.
    QDialog::done(Result);
}

void Tfrm_ProjectTemplate::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the cells and the name; it does not close the wizard
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A line edit lets Enter through to the dialog, so pressing it in the name box stores the
        // template row here.
        if (cxDBTextEditName->hasFocus())
            Guarded([this] { PostIfModified(ADOQueryProjectTemplate); });
        // Returns without the base class, which would click the default button on Enter. Other
        // keys go on to QDialog, so Escape still rejects.
        return;
    }
    QDialog::keyPressEvent(event);
}
