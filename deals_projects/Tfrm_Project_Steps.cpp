// The project card's page "ЭТАПЫ": the steps grid with its columns, lookups and colours,
// its commands (adding, reopening, removing a step with its tasks), the preset column
// layouts of "Вид", the strict-order box and the message to a step's responsible.
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "Checkprojectstep.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ado/Connection.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCursor>
#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <exception>

namespace {

// Lays out the steps grid beside a panel of tasks and carries out the commands on steps. Opening
// the steps query runs StepsAfterOpen, which refills the name lookups and the set of final
// statuses; PaintStepCell colours cells from that set, and StepResponsibleChoose builds its menu
// from the lookups. A change to a step waits for a save, while adding and deleting a step reach
// the database at once. The width of the task panel is kept in the registry between sessions.
// BuildStepsPage must run before AddStepsCommands, which looks up the tool bar made there.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
const QString StepKey = QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY");
const QString StepName = QStringLiteral("Этап выполнения");
const QString FormsRegistryKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");

// Name and Field are separate because some fields are shown by two columns, as DATE_START_STEP is
// by a date and a time column. Name keeps the object names distinct, and StepsFullViewClick finds
// the columns by it.
grid::Column* StepColumn(grid::TableView* View, const char* Name, const char* Field, const QString& Caption, int Width)
{
    grid::Column* c = View->addColumn(View->objectName() + QLatin1String(Name));
    c->setFieldName(QLatin1String(Field));
    c->setCaption(Caption);
    c->setWidth(Width);
    return c;
}

// the hint of a column's cell button ("buttonHint"), shown when the pointer rests on a cell
class ButtonHints : public QObject {
public:
    // The view is also the parent, so the filter lives exactly as long as the view it points to.
    ButtonHints(grid::TableView* View) : QObject(View), m_view(View) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Returning false passes the event on, so other events, and cells without a hint, keep
        // their usual handling.
        if (Event->type() != QEvent::ToolTip)
            return false;
        // The position is relative to the watched widget. It fits indexAt only because the filter
        // is installed on the table's viewport; on the table itself it would be off by the
        // headers.
        const QPoint at = static_cast<QHelpEvent*>(Event)->pos();
        const QModelIndex index = m_view->tableWidget()->indexAt(at);
        // Outside the cells the index is invalid and the column stays null, which ends in an empty
        // hint.
        const grid::Column* c = index.isValid() ? m_view->column(index.column()) : nullptr;
        const QString hint = c ? c->property("buttonHint").toString() : QString();
        if (hint.isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), hint, qobject_cast<QWidget*>(Watched));
        return true;
    }

private:
    grid::TableView* m_view;
};

// Replaces the column's editor settings as a whole, so anything set on the editor before is lost.
// Returning the column allows the call to be wrapped around StepColumn.
grid::Column* WithEditor(grid::Column* Column, grid::EditorKind Kind, const QString& Format = QString())
{
    grid::EditorProperties e = grid::EditorProperties::ofKind(Kind);
    e.displayFormat = Format;
    Column->setEditor(e);
    return Column;
}

} // namespace

// For step A in project B with id 42 the text names [A] and [B], then №42 and the creation date.
// An invalid date gives an empty string, so the text then ends after the word before it.
QString StepAssignedMessage(const QString& Step, const QString& Project, int ProjectId, const QDate& Created)
{
    return QStringLiteral("ВНИМАНИЕ: Вам поручен этап выполнения [") + Step + QStringLiteral("] в проeкте [") + Project
           + QStringLiteral("] №") + QString::number(ProjectId) + QStringLiteral(" добавлен ")
           + Created.toString(QStringLiteral("dd.MM.yyyy"));
}

void Tfrm_Project::BuildStepsPage()
{
    QWidget* page = ui->cxTabSheetSteps;
    auto* box = new QVBoxLayout(page);
    CheckBoxStrictOrder = new QCheckBox(QStringLiteral("Соблюдать строгую последовательность"), page);
    CheckBoxStrictOrder->setObjectName(QStringLiteral("CheckBoxStrictOrder"));
    // The clicked signal comes from the user's action and not from setChecked, so code that loads
    // the project's setting into the box does not mark the project as edited.
    connect(CheckBoxStrictOrder, &QCheckBox::clicked, this, [this](bool on) { StrictOrderClick(on); });
    // above the steps: the strict order and the project's completion
    auto* top = new QHBoxLayout;
    top->addWidget(CheckBoxStrictOrder);
    // The progress bar was placed by the form's own layout; it is taken out there so that only the
    // row above the steps manages it.
    ui->dxLayoutControl1Root->removeWidget(ui->cxProgressBar1);
    top->addWidget(ui->cxProgressBar1, 1);
    box->addLayout(top);

    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("SplitterSteps"));
    auto* stepsPanel = new QGroupBox(QStringLiteral("Этапы"), split);
    stepsPanel->setObjectName(QStringLiteral("PanelSteps"));
    auto* topBox = new QVBoxLayout(stepsPanel);
    topBox->setContentsMargins(2, 2, 2, 2);
    cxGridStepsView = BuildListPage(stepsPanel, topBox, "cxGridStepsView", ADOQueryStepsProject, nullptr);
    // The bar exists only after BuildListPage has created it, so this lookup has to follow that
    // call. AddStepsCommands finds the same bar by the same name.
    auto* tb = findChild<QToolBar*>(QStringLiteral("cxGridStepsViewBar"));
    QAction* add = tb->addAction(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("cxGridStepsViewAdd"));
    connect(add, &QAction::triggered, this, [this] { StepsAddClick(); });

    PanelTasks = new QGroupBox(QStringLiteral("Задачи этапа"), split);
    PanelTasks->setObjectName(QStringLiteral("PanelTasks"));
    auto* bottomBox = new QVBoxLayout(PanelTasks);
    bottomBox->setContentsMargins(2, 2, 2, 2);
    QLabel* tasksBar = nullptr;
    cxGridTaskView = BuildListPage(PanelTasks, bottomBox, "cxGridTaskView", ADOQueryTask, &tasksBar, true);
    // Keeps the label that BuildListPage handed back with the view itself, so that code holding
    // only the view can reach it.
    cxGridTaskView->setProperty("readOnlyBar", QVariant::fromValue<QObject*>(tasksBar));
    split->addWidget(stepsPanel);
    split->addWidget(PanelTasks);
    // the panels may be narrowed below their tool bars' widths
    stepsPanel->setMinimumWidth(100);
    PanelTasks->setMinimumWidth(100);
    // When the window grows, the steps take the extra width and the task panel keeps its own.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    box->addWidget(split, 1);
    quietly([this] {
        reg::Registry r(reg::Root::CurrentUser);
        // The stored width is used if there is one, otherwise 500. A failing registry read is
        // passed over, and the splitter then keeps its own division.
        const int w = r.openKey(FormsRegistryKey, false) && r.valueExists(QStringLiteral("ProjectTaskPanelWidth"))
                          ? r.readInteger(QStringLiteral("ProjectTaskPanelWidth"))
                          : 500;
        SetTaskPanelWidth(w);
    });
    connect(ADOQueryStepsProject, &ado::DataSet::currentRowChanged, this, [this] { FollowFocusedStep(); });

    // the users for "Ответственный"
    ADOQuery_FILL_MANAGERS = NewCardQuery(this, "ADOQuery_FILL_MANAGERS",
                                          QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS ORDER BY MANAGER_NAME"));

    grid::TableView* s = cxGridStepsView;
    StepColumn(s, "ID", "ID_LIST_STEP_PROGECT_COMPANY", QStringLiteral("Код"), 60)->setReadOnly(true);
    grid::Column* number = StepColumn(s, "N_PP", "N_PP", QStringLiteral("№ П.П."), 64);
    // Changes the shown text, not the stored number: "3.000" becomes "3" and "2.6" becomes "3". A
    // text that is not a number, an empty one included, is left as it is.
    number->OnGetDisplayText = [](grid::Column*, int, QString& text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            text = QString::number(qRound64(v));
    };
    // The step's name has two columns on the same field, a one-line one and a memo one. Normally
    // at most one is shown; StepsShowMoreClick swaps them and StepsAfterOpen settles the case of
    // both being visible.
    StepNameColumn = StepColumn(s, "STEPS_PROGECT", "STEPS_PROGECT", StepName, 141);
    StepNameColumn->setFooterSummary(grid::SummaryKind::Count);
    StepNameColumn->setFooterFormat(QStringLiteral("Всего в списке: %1"));
    StepNameMemoColumn = WithEditor(StepColumn(s, "STEPS_PROGECT_MEMO", "STEPS_PROGECT", StepName, 141), grid::EditorKind::Memo);
    StepNameMemoColumn->setVisible(false);
    StepNameMemoColumn->setCustomizable(false);
    WithEditor(StepColumn(s, "DATE_START_STEP", "DATE_START_STEP", QStringLiteral("Начало"), 90), grid::EditorKind::Date,
               QStringLiteral("dd.MM.yyyy"));
    // The same field as the column before it, with only the time shown. Both columns work on one
    // value, so a change in one shows up in the other.
    WithEditor(StepColumn(s, "TIME_START_STEP", "DATE_START_STEP", QStringLiteral("Время"), 50), grid::EditorKind::Time,
               QStringLiteral("HH:mm"));
    StepEndColumn = WithEditor(StepColumn(s, "DATE_END_STEP", "DATE_END_STEP", QStringLiteral("Завершение"), 90),
                               grid::EditorKind::Date, QStringLiteral("dd.MM.yyyy"));
    WithEditor(StepColumn(s, "TIME_END_STEP", "DATE_END_STEP", QStringLiteral("Время"), 50), grid::EditorKind::Time,
               QStringLiteral("HH:mm"));
    // the responsible: chosen from the users' list the cell drops down on a double click,
    // cleared (and the step stored) by the cell's button
    grid::Column* responsible = StepColumn(s, "ID_MANAGER", "ID_MANAGER", QStringLiteral("Ответственный"), 103);
    grid::EditorProperties clear = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    clear.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("X")}};
    clear.alwaysShowButton = true;
    clear.onButtonClick = [this](QObject*, int) { StepResponsibleClearClick(); };
    responsible->setEditor(clear);
    // Nothing can be typed into the cell; the user is set by StepResponsibleChoose and removed by
    // the button.
    responsible->setReadOnly(true);
    s->OnCellDblClick = [this, responsible](grid::TableView*, int, grid::Column* column, bool& handled) {
        if (column != responsible)
            return;
        // Set only for this column, so a double click on another one keeps the grid's normal
        // reaction.
        handled = true;
        StepResponsibleChoose();
    };
    // Bound to no field: the column exists only to carry the button that opens the message window.
    grid::Column* message = StepColumn(s, "MESSAGE", "", QStringLiteral("Сообщение ответственному"), 26);
    grid::EditorProperties button = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    button.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("✉")}};
    button.alwaysShowButton = true;
    button.onButtonClick = [this](QObject*, int) { StepMessageClick(); };
    message->setEditor(button);
    message->setProperty("buttonHint", QStringLiteral("Отправить сообщение ответсвенному"));
    s->tableWidget()->viewport()->installEventFilter(new ButtonHints(s));
    StepColumn(s, "ID_LIST_PRIZNAK_STEP_PROGECT", "ID_LIST_PRIZNAK_STEP_PROGECT", QStringLiteral("Состояние"), 103);
    WithEditor(StepColumn(s, "USE_TASK_NPP", "USE_TASK_NPP", QStringLiteral("Учесть №п.п."), 20), grid::EditorKind::CheckBox);
    // Added hidden so that their values belong to the grid, and read-only because they are not the
    // user's to edit. They are captioned with their field names.
    for (const char* hidden : {"MANAGER_NAME_CHANCH_VALUE", "MANAGER_NAME_CREATOR", "ID_LIST_PROJECT_COMPANY"}) {
        grid::Column* c = StepColumn(s, hidden, hidden, QLatin1String(hidden), 100);
        c->setVisible(false);
        c->setReadOnly(true);
    }
    s->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& cell) { PaintStepCell(cell); };
    // Assigned while building, so the page must exist before the query is opened; a list opened
    // earlier would show keys instead of names and know no final statuses.
    ADOQueryStepsProject->AfterOpen = [this](ado::DataSet&) { StepsAfterOpen(); };
}

// Needs the bar and the commands that BuildListPage put on it, because two of those are moved into
// the menu here.
void Tfrm_Project::AddStepsCommands()
{
    auto* tb = findChild<QToolBar*>(QStringLiteral("cxGridStepsViewBar"));
    // Creates an action without showing it: the bar is only its parent, and the caller decides
    // whether it appears on the bar or in the menu.
    auto add = [this, tb](const char* Name, const QString& Caption, std::function<void()> Handler) {
        QAction* a = new QAction(Caption, tb);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, [h = std::move(Handler)] { h(); });
        return a;
    };
    tb->addAction(add("cxGridStepsViewRefresh", QStringLiteral("Обновить"), [this] { StepsRefreshClick(); }));
    tb->addAction(add("cxGridStepsViewDelete", QStringLiteral("Удалить"), [this] { StepsDeleteClick(); }));
    // "Вид": the preset layouts, the chooser, the widths and the name's display
    auto* menu = new QMenu(tb);
    menu->setObjectName(QStringLiteral("StepsViewMenu"));
    menu->addAction(add("StepsShortView", QStringLiteral("Краткий вид"), [this] { StepsShortViewClick(); }));
    menu->addAction(add("StepsFullView", QStringLiteral("Расширенный вид"), [this] { StepsFullViewClick(); }));
    for (const char* moved : {"cxGridStepsViewColumns", "cxGridStepsViewAutoWidth"})
        if (auto* a = tb->findChild<QAction*>(QLatin1String(moved))) {
            // Taken off the bar first, or the command would be offered in both places. The action
            // itself stays the same object, with its handlers and its parent. A command that is
            // not found is skipped.
            tb->removeAction(a);
            menu->addAction(a);
        }
    menu->addAction(add("StepsShowMore", QStringLiteral("Показывать больше"), [this] { StepsShowMoreClick(); }));
    // an action with the menu, so that a narrow tool bar still offers it in its overflow
    QAction* view = new QAction(QStringLiteral("Вид"), tb);
    view->setObjectName(QStringLiteral("StepsViewButton"));
    view->setMenu(menu);
    tb->addAction(view);
    // The action has no handler of its own, so one click on its button has to open the menu
    // directly.
    if (auto* button = qobject_cast<QToolButton*>(tb->widgetForAction(view)))
        button->setPopupMode(QToolButton::InstantPopup);
}

// Gives the task panel the asked width and the steps the rest: with a splitter 1200 wide and Width
// 500 the sizes are 700 and 500.
void Tfrm_Project::SetTaskPanelWidth(int Width)
{
    auto* split = findChild<QSplitter*>(QStringLiteral("SplitterSteps"));
    if (!split)
        return;
    PanelTasks->resize(Width, PanelTasks->height());
    // Before the page is laid out the splitter may still be narrow. The total is then raised, for
    // example to 600 for a Width of 500, so the share of the steps never drops below 100 or
    // becomes negative.
    const int total = qMax(split->width(), Width + 100);
    split->setSizes({total - Width, Width});
}

// Index 1 is the task panel, which was added second. Without a splitter the answer is 0; value()
// also gives 0 when there is no second entry.
int Tfrm_Project::TaskPanelWidth() const
{
    auto* split = findChild<QSplitter*>(QStringLiteral("SplitterSteps"));
    return split ? split->sizes().value(1) : 0;
}

// Writes the value that BuildStepsPage reads back for the next card. A failure is passed over,
// since losing a panel width should not disturb the user.
void Tfrm_Project::StoreTaskPanelWidth()
{
    quietly([this] {
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(FormsRegistryKey, true))
            r.writeInteger(QStringLiteral("ProjectTaskPanelWidth"), TaskPanelWidth());
    });
}

void Tfrm_Project::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Leaves at least 100 of the window to the steps: in a window 600 wide a panel of 700 shrinks
    // to 500, while at 900 it stays as it is. The pointer is tested because a resize can arrive
    // before the page is built.
    if (PanelTasks && width() - 100 < TaskPanelWidth())
        SetTaskPanelWidth(width() - 100);
}

// --- after the steps opened: lookups, final flags, the name columns ---

void Tfrm_Project::StepsAfterOpen()
{
    // The two lookups are loaded in separate quiet blocks, so a failure to read the users does not
    // stop the statuses from loading.
    quietly([this] {
        ADOQuery_FILL_MANAGERS->close();
        ADOQuery_FILL_MANAGERS->open();
        grid::Column* c = cxGridStepsView->columnByFieldName(QStringLiteral("ID_MANAGER"));
        grid::EditorProperties e = c->editor();
        // The settings are a copy: clearing prevents duplicates from the previous opening, and
        // setEditor below puts the new list into effect.
        e.lookupItems.clear();
        ado::Query* m = ADOQuery_FILL_MANAGERS;
        const int k = m->fieldIndex(QStringLiteral("ID_MANAGER")), t = m->fieldIndex(QStringLiteral("MANAGER_NAME"));
        m->forEachRow([&](int r) { e.lookupItems.append({m->value(r, k), m->value(r, t).toString()}); });
        c->setEditor(e);
    });
    // Emptied before the reading starts, so a status that is no longer marked final does not
    // linger from the last opening.
    m_finalStepStatus.clear();
    quietly([this] {
        ado::Query* st = DataModule1->ADOQuery_PriznakStep;
        st->close();
        st->open();
        grid::Column* c = cxGridStepsView->columnByFieldName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT"));
        grid::EditorProperties e = c->editor();
        e.lookupItems.clear();
        const int k = st->fieldIndex(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT"));
        const int t = st->fieldIndex(QStringLiteral("PRIZNAK_STEP_PROGECT"));
        const int f = st->fieldIndex(QStringLiteral("FINAL"));
        st->forEachRow([&](int r) {
            e.lookupItems.append({st->value(r, k), st->value(r, t).toString()});
            // The index is negative when the table has no FINAL field; the names are still loaded
            // and no status counts as final. The flag is compared as the text "True".
            if (f >= 0 && st->value(r, f).toString() == QLatin1String("True"))
                m_finalStepStatus.insert(st->value(r, k).toInt());
        });
        c->setEditor(e);
    });
    // said once per card, however often the steps are reopened
    if (m_finalStepStatus.isEmpty() && !m_noFinalStatusSaid && !FinalStepStatusExists()) {
        m_noFinalStatusSaid = true;
        DataModule1->ShowInfoMessage(QStringLiteral(
            "ВНИМАНИЕ в справочнике [Конструктор проeктов] в разделе [Этапы выполнения][Статусы выполнения] не отмечен "
            "статус,  являющийся показателем завершения [Этапа выполнения]. Для избежание не корректного определения "
            "статусов, укажите в Вашем справочнике [Конструктор проeктов] [Этапы выполнения][Статусы выполнения] какой "
            "именно статус является показателем завершения. Закладка  [Справочники][Конструктор]."));
    }
    // both name columns shown: the one-line one alone stays
    if (StepNameColumn->visible() && StepNameMemoColumn->visible())
        StepNameMemoColumn->setVisible(false);
    // Only the visible name column stays customizable, so that the two are not offered side by
    // side. If neither is visible both are withheld, and StepsShowMoreClick can bring the name
    // back.
    StepNameColumn->setCustomizable(StepNameColumn->visible());
    StepNameMemoColumn->setCustomizable(StepNameMemoColumn->visible());
}

// Colours the cells of unfinished steps. The focused cell keeps its own look, and a step whose
// status is final is left unpainted.
void Tfrm_Project::PaintStepCell(grid::TableView::CellDraw& Cell)
{
    if (Cell.focused)
        return;
    ado::Query* steps = ADOQueryStepsProject;
    const int st = steps->fieldIndex(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT"));
    if (st < 0 || Cell.record < 0)
        return;
    const QVariant status = steps->value(Cell.record, st);
    // A step without a status counts as unfinished. The null test is needed because a null would
    // otherwise turn into key 0.
    const bool final = !status.isNull() && m_finalStepStatus.contains(status.toInt());
    if (final)
        return;
    Cell.background = QColor(255, 210, 210);
    if (Cell.column == StepEndColumn) {
        const QVariant end = steps->value(Cell.record, steps->fieldIndex(QStringLiteral("DATE_END_STEP")));
        // Only the days are compared: a step that ended yesterday at 18:00 is red, one that was
        // due this morning is still pink today. The red goes to the end date cell alone; the other
        // cells of the row stay pink.
        if (!end.isNull() && end.toDateTime().date() < QDate::currentDate())
            Cell.background = QColor(255, 0, 0);
    }
}

// --- the commands ---

void Tfrm_Project::StepResponsibleChoose()
{
    ado::Query* steps = ADOQueryStepsProject;
    if (!steps->active() || steps->isEmpty() || steps->readOnly())
        return;
    const grid::EditorProperties& e = cxGridStepsView->columnByFieldName(QStringLiteral("ID_MANAGER"))->editor();
    QMenu menu(this);
    for (const views::LookupItem& user : e.lookupItems)
        menu.addAction(user.text)->setData(user.key);
    QAction* chosen = menu.exec(QCursor::pos());
    // The menu was closed without a choice; the step is not put into edit mode.
    if (!chosen)
        return;
    // the step waits for "Сохранить", Enter or another row, as any other change of it
    try {
        // A row already being edited is left in that state, so earlier changes to it are saved
        // together with this one.
        if (!IsDataSetModified(steps))
            steps->edit();
        steps->fieldByName(QStringLiteral("ID_MANAGER")).setValue(chosen->data());
    } catch (const std::exception& ex) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(ex));
    }
}

void Tfrm_Project::StepsAddClick()
{
    ado::Query* steps = ADOQueryStepsProject;
    if (!steps->active())
        return;
    if (steps->readOnly()) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас не достаточно прав на изменения этого проeкта."));
        return;
    }
    try {
        // An unsaved change of another step is stored first. If that fails, the exception skips
        // the append, and the user keeps the row that caused the error.
        if (IsDataSetModified(steps))
            steps->post();
        steps->append();
        // Posted straight away, so the new step is in the database before the user fills it in,
        // and nothing is left for the save command.
        steps->post();
        dxBarButtonSaveSteps->setEnabled(false);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_Project::StepsRefreshClick()
{
    // The step is found again by its key after the reread, so the focus does not jump to another
    // row when the order has changed.
    quietly([this] { RefreshKeepPosition(cxGridStepsView, ADOQueryStepsProject, StepKey); });
    dxBarButtonSaveSteps->setEnabled(false);
}

void Tfrm_Project::StepsDeleteClick()
{
    ado::Query* steps = ADOQueryStepsProject;
    if (steps->readOnly()) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас не достаточно прав на изменения этого проeкта."));
        return;
    }
    if (!steps->active() || steps->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("При удалении этапа проекта все связанные задачи также будут удалены. "
                                              "Вы действительно хотите удалить этап проекта?")))
        return;
    // Read before anything is removed, since both statements below and the reread depend on which
    // step was current at the time of the question.
    const int step = steps->fieldByName(StepKey).asInteger();
    try {
        // the tasks binned with their stamps and the step gone, together or not at all
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        ado::Query q(DataModule1->ADOConnection1);
        // The tasks are not deleted but marked as binned, with the user and the time; only the
        // step's own row is really removed. The tasks keep their step key.
        q.setSql(QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET TRASH = 1, MANAGER_TRASH = :MANAGER_TRASH, "
                                "DATE_TRASH = :DATE_TRASH WHERE ID_LIST_STEP_PROGECT_COMPANY = :ID"));
        q.paramByName(QStringLiteral("MANAGER_TRASH")).setValue(CurrentUserName());
        q.paramByName(QStringLiteral("DATE_TRASH")).setValue(QDateTime::currentDateTime());
        q.paramByName(QStringLiteral("ID")).setValue(step);
        q.execSql();
        ado::Query d(DataModule1->ADOConnection1);
        d.setSql(QStringLiteral("DELETE FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = :ID"));
        d.paramByName(QStringLiteral("ID")).setValue(step);
        d.execSql();
        // Nothing is final before this call. An exception in either statement skips it and goes to
        // the message, and the lists are then not reread.
        transaction.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления: ") + ExceptionText(e));
        return;
    }
    StepsRefreshClick();
    // The binned tasks belong to a different query, so rereading the steps alone would leave them
    // on screen.
    dxBarButtonRefreshTasksClick();
}

void Tfrm_Project::StrictOrderClick(bool On)
{
    // The member is set before the test below, so the order rule takes effect in this card even
    // when the project's row cannot be changed.
    StrictOrder = On ? 1 : 0;
    ado::Query* p = ADOQueryProject;
    if (!p->active() || p->isEmpty() || p->readOnly())
        return;
    quietly([this, p, On] {
        if (!IsDataSetModified(p))
            p->edit();
        // The choice goes into the project's row as the text "True" or "False" and is not posted
        // here; it waits for the project's own save button, enabled on the next line.
        p->fieldByName(QStringLiteral("USE_N_PP")).setValue(On ? QStringLiteral("True") : QStringLiteral("False"));
        ui->ToolButton1_SAVE->setEnabled(true);
    });
}

// --- "Вид" ---

void Tfrm_Project::StepsShortViewClick()
{
    SetTaskPanelWidth(700);
    grid::TableView* s = cxGridStepsView;
    // Hiding everything first means that columns not named below stay hidden whatever the layout
    // was before, the memo variant of the name included.
    for (grid::Column* c : s->columns())
        c->setVisible(false);
    // A column with its target position and width.
    struct Place { grid::Column* column; int position; int width; };
    for (const Place& p : {Place{s->columnByFieldName(QStringLiteral("N_PP")), 0, 64}, Place{StepNameColumn, 1, 141},
                           Place{s->columnByFieldName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")), 9, 103}}) {
        s->moveColumn(p.column, p.position);
        p.column->setWidth(p.width);
        p.column->setVisible(true);
    }
}

void Tfrm_Project::StepsFullViewClick()
{
    SetTaskPanelWidth(500);
    grid::TableView* s = cxGridStepsView;
    for (grid::Column* c : s->columns())
        c->setVisible(false);
    const QString n = s->objectName();
    // Listed by the Name given to StepColumn, not by field: the date and time columns share their
    // fields, so a search by field could not tell them apart. The memo name and the three service
    // columns are missing here and stay hidden.
    const std::pair<const char*, int> order[] = {{"ID", 60}, {"N_PP", 64}, {"STEPS_PROGECT", 141}, {"DATE_START_STEP", 90},
                                                 {"TIME_START_STEP", 50}, {"DATE_END_STEP", 90}, {"TIME_END_STEP", 50},
                                                 {"ID_MANAGER", 103}, {"MESSAGE", 26},
                                                 {"ID_LIST_PRIZNAK_STEP_PROGECT", 103}, {"USE_TASK_NPP", 20}};
    int position = 0;
    for (const auto& [name, width] : order) {
        grid::Column* c = s->findChild<grid::Column*>(n + QLatin1String(name));
        if (!c)
            continue;
        // The position advances only for columns that were found, so a missing one leaves no gap
        // in the order.
        s->moveColumn(c, position++);
        c->setWidth(width);
        c->setVisible(true);
    }
    StepNameColumn->setCustomizable(true);
    StepNameMemoColumn->setCustomizable(false);
}

// Switches the step's name between its one-line and its memo column, or offers to show it when it
// is hidden.
void Tfrm_Project::StepsShowMoreClick()
{
    grid::Column* line = StepNameColumn;
    grid::Column* memo = StepNameMemoColumn;
    if (!line->visible() && !memo->visible()) {
        const QString quoted = QLatin1Char('"') + StepName + QLatin1Char('"');
        if (!DataModule1->AskYesNo(QStringLiteral("Данный режим применяется к полю ") + quoted
                                   + QStringLiteral(". Отобразить поле ") + quoted + QStringLiteral("?")))
            return;
        // With no visible column to copy from, the memo keeps the width and place it had.
        memo->setVisible(true);
        memo->setCustomizable(true);
        line->setCustomizable(false);
        return;
    }
    // Keeps the memo when both are visible, whereas StepsAfterOpen keeps the one-line column in
    // the same situation.
    if (line->visible() && memo->visible()) {
        line->setVisible(false);
        line->setCustomizable(false);
        memo->setCustomizable(true);
        return;
    }
    grid::Column* shown = line->visible() ? line : memo;
    grid::Column* hidden = shown == line ? memo : line;
    hidden->setWidth(shown->width());
    // Width and place are taken over while the old column is still visible, so the name does not
    // jump. Example: a one-line column 141 wide at index 1 is replaced by the memo, 141 wide at
    // index 1; the next call swaps them back.
    cxGridStepsView->moveColumn(hidden, shown->visualIndex());
    hidden->setVisible(true);
    shown->setVisible(false);
    hidden->setCustomizable(true);
    shown->setCustomizable(false);
    // Rows grow with their text only while the memo is the one shown; back on the one-line column
    // they return to equal height.
    cxGridStepsView->setCellAutoHeight(memo->visible());
}

// --- the message to the responsible ---

QString Tfrm_Project::StepMessageText() const
{
    ado::Query* p = ADOQueryProject;
    ado::Query* s = ADOQueryStepsProject;
    const bool row = p->active() && !p->isEmpty();
    // A missing step or project row gives empty names and an invalid date instead of an error, so
    // the text can be built in any state of the two lists.
    return StepAssignedMessage(s->active() && !s->isEmpty() ? s->fieldByName(QStringLiteral("STEPS_PROGECT")).asString()
                                                            : QString(),
                               row ? p->fieldByName(QStringLiteral("NAME_PROJECT")).asString() : QString(), ProjectId,
                               row ? p->fieldByName(QStringLiteral("DATE_CREATE_PROGECT")).value().toDateTime().date()
                                   : QDate());
}

void Tfrm_Project::StepMessageClick()
{
    ado::Query* s = ADOQueryStepsProject;
    if (!s->active() || s->isEmpty())
        return;
    QString name;
    // The name is read from the users' table. If the step has no matching user or the query fails,
    // it stays empty and the window opens all the same.
    quietly([&] {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));
        q.paramByName(QStringLiteral("ID_MANAGER")).setValue(s->fieldByName(QStringLiteral("ID_MANAGER")).asInteger());
        q.open();
        if (!q.isEmpty())
            name = q.fieldByName(QStringLiteral("MANAGER_NAME")).asString();
    });
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_NewTxtNotePad"), true);
        dialog.Set("ChooseRecipients", 0);
        dialog.Set("RecipientName", name);
        dialog.Set("RecipientId", s->fieldByName(QStringLiteral("ID_MANAGER")).asInteger());
        dialog.Set("ProjectId", ProjectId);
        // The text has to be in place before ShowModal, which returns only when the window is
        // closed. The user can still change it there.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(FindComponent(dialog.Window(), QStringLiteral("Memo_notepad"))))
            memo->setPlainText(StepMessageText());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // Reread however the window was closed, as MessagesAddClick does, so a message just sent shows
    // at once on the messages page. A failure here is passed over, since it does not concern the
    // steps.
    quietly([this] {
        ADOQuery_MESSAGES->close();
        ADOQuery_MESSAGES->paramByName(ProjectKey).setValue(ProjectId);
        ADOQuery_MESSAGES->open();
        ADOQuery_MESSAGES->last();
    });
}
