// The project steps grid of the projects page: saving a step under its project's step
// rules, the state chosen in the grid, the message to a step's responsible user, the
// switch between the one-line and the multi-line step text, and the drawing of the rows.
#include "Checkprojectstep.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QHeaderView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

// Sets up an editable grid over a joined query and paints it by the state and end date of each
// step. An edit stays in the pending row until it is saved: picking a state asks at once, other
// cells wait for the save command, and both ways go through BarButton_SAVE_STEPClick, whose post
// runs the step check in BeforePost. The step text has two columns, plain and memo, and the two
// text commands choose which is in view. BuildProjectStepsGrid must run once the query, the grid
// columns and the data module exist.
const char* PlainStepColumn = "cxGridDBBandedTableView1STEPS_PROGECT";
const char* MemoStepColumn = "cxGridDBBandedTableView1STEPS_PROGECT_MEMO";

// Gives an empty name when there is no connection window.
QString currentUserName() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString(); }

// A missing dataset or field gives an invalid QVariant instead of an error, so callers get 0 from
// toInt() and an empty text from toString(). The record is passed in explicitly because painting
// needs rows other than the current one.
QVariant rowValue(ado::DataSet* ds, int record, const char* field)
{
    const int i = ds ? ds->fieldIndex(QLatin1String(field)) : -1;
    return i < 0 ? QVariant() : ds->value(record, i);
}

} // namespace

void Tfrm_MainWindow::BuildProjectStepsGrid()
{
    ado::Query* steps = ADOQuery_StepsProjects;
    // The steps come from a join of several tables, so posting needs to be told which table to
    // write and which key finds the row. The key field must stay in the SELECT.
    steps->setUpdateTable(QStringLiteral("LIST_STEPS_PROGECT_COMPANY"));
    steps->setKeyFields({QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY")});
    // Hooked on the query rather than on the save button, so a post started from elsewhere is
    // checked as well.
    steps->BeforePost = [this](ado::DataSet& ds) { ADOQuery_StepsProjectsBeforePost(ds); };
    ADOQuery_MANAGER_NAME = new ado::Query(nullptr, this);
    ADOQuery_MANAGER_NAME->setObjectName(QStringLiteral("ADOQuery_MANAGER_NAME"));
    // The text is set once; each use only closes the query, changes ID_MANAGER and opens it again.
    ADOQuery_MANAGER_NAME->setSql(QStringLiteral("SELECT MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER =:ID_MANAGER"));

    grid::BandedTableView* view = cxGridDBBandedTableView1;
    auto col = [view](const char* name) { return view->columnByName(QLatin1String(name)); };
    col("cxGridDBBandedTableView1MARKER")->setAlternateCaption(QStringLiteral("Маркер"));
    col("cxGridDBBandedTableView1MARKER")->setFilteringAllowed(false);
    col("cxGridDBBandedTableView1MARKER")->setSizingAllowed(false);
    col("cxGridDBBandedTableView1ID_LIST_STEP_PROGECT_COMPANY")->setAlternateCaption(QStringLiteral("ID заказа"));
    col("cxGridDBBandedTableView1ID_LIST_PROJECT_COMPANY")->setAlternateCaption(QStringLiteral("ID Проекта"));
    col("cxGridDBBandedTableView1color_status")->setAlternateCaption(QStringLiteral("Цветовая метка статуса"));
    col("cxGridDBBandedTableView1COLOR_SCHLURER_MARKER")->setAlternateCaption(QStringLiteral("Цвет маркера пользователя"));
    col("cxGridDBBandedTableView1ID_MANAGER")->setCustomizable(false);
    // These hold colour values, shown through the colour editor and not open to change here.
    for (const char* name : {"cxGridDBBandedTableView1color_status", "cxGridDBBandedTableView1COLOR_SCHLURER_MARKER"}) {
        col(name)->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
        col(name)->setReadOnly(true);
    }
    // These values are joined in from the project, company and manager tables or computed, as
    // SUM_PR is. They are not columns of the table that posts are written to, so editing them here
    // would have nowhere to go.
    for (const char* name : {"cxGridDBBandedTableView1NAME_PROJECT", "cxGridDBBandedTableView1MANAGER_NAME",
                             "cxGridDBBandedTableView1COMPANY_NAME", "cxGridDBBandedTableView1SUM_PR",
                             "cxGridDBBandedTableView1ID_COMPANY"})
        col(name)->setReadOnly(true);
    for (const char* name : {"cxGridDBBandedTableView1DATE_START_STEP", "cxGridDBBandedTableView1DATE_END_STEP"}) {
        grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::Date);
        e.displayFormat = QStringLiteral("dd.MM.yyyy");
        col(name)->setEditor(e);
    }
    // the message to the step's responsible user
    {
        grid::Column* message = col("cxGridDBBandedTableView1MESSAGE");
        message->setAlternateCaption(QStringLiteral("Сообщение ответственному за этап"));
        grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        e.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("✉")}};
        e.alwaysShowButton = true;
        // The text cannot be typed over; the cell serves as a place for the button, which stays
        // visible without the cell being in edit.
        e.readOnly = true;
        e.onButtonClick = [this](QObject*, int) { cxGridDBBandedTableView1MESSAGEButtonClick(); };
        message->setEditor(e);
    }
    // The memo column carries a count of its own besides the one under the project name; the plain
    // column is given none here.
    col("cxGridDBBandedTableView1NAME_PROJECT")->setFooterSummary(grid::SummaryKind::Count);
    col(MemoStepColumn)->setFooterSummary(grid::SummaryKind::Count);
    view->setFooter(true);
    view->setFilterBox(true);
    view->setDateFilterIgnoresTime(true);

    // the state chosen in the grid asks first; the other cells wait for "СОХРАНИТЬ"
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* c, bool& post) {
        // Refusing the automatic post leaves the change pending in the row. Without this, leaving
        // a cell would save it without the user's question or the save command.
        post = false;
        if (c && c->objectName() == QLatin1String("cxGridDBBandedTableView1ID_LIST_PRIZNAK_STEP_PROGECT"))
            cxGridDBBandedTableView1StateChosen();
    };
    view->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        GridEditKeyDown(PageOf(TPageId::ProjectSteps), key);
    };
    // The rights are asked before an editor opens, and the page's check answers through allow.
    view->OnEditing = [this](grid::TableView* sender, grid::Column* item, bool& allow) {
        EditingRightsCheck(PageOf(TPageId::ProjectSteps), sender, item, allow);
    };
    // The handler already set on the view is captured and called first, so this colouring lies on
    // top of it. The capture happens now: a drawing handler assigned later replaces both instead
    // of joining the chain.
    view->OnCustomDrawCell = [this, painted = view->OnCustomDrawCell](grid::TableView* v, grid::TableView::CellDraw& cell) {
        if (painted)
            painted(v, cell);
        cxGridDBBandedTableView1CustomDrawCell(v, cell);
    };
    // The list is refilled on every opening of the states, which each load of the steps brings
    // about. An opening before this connection is made fills nothing. With the window as context,
    // the connection ends when the window is destroyed.
    connect(DataModule1->ADOQuery_PriznakStep, &ado::DataSet::opened, this, [this, view] {
        grid::Column* c = view->columnByName(QStringLiteral("cxGridDBBandedTableView1ID_LIST_PRIZNAK_STEP_PROGECT"));
        // The editor properties are taken out, given the new items and set back, so the column's
        // other editor settings survive the refill.
        grid::EditorProperties e = c->editor();
        e.lookupItems = LookupItemsOf(DataModule1->ADOQuery_PriznakStep, QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT"),
                                      QStringLiteral("PRIZNAK_STEP_PROGECT"));
        c->setEditor(e);
    });
}

// Saves the current row with whatever changes are pending in it. The user's name is written on
// each save, even when no cell was changed. Errors from the post, the step check included, end in
// the message here and do not reach the caller.
void Tfrm_MainWindow::BarButton_SAVE_STEPClick()
{
    ado::Query* steps = ADOQuery_StepsProjects;
    if (!steps->active() || steps->isEmpty())
        return;
    try {
        steps->edit();
        steps->fieldByName(QStringLiteral("MANAGER_NAME_CHANCH_VALUE")).setValue(currentUserName());
        steps->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::ADOQuery_StepsProjectsBeforePost(ado::DataSet& Steps)
{
    // The project's name, ID_MANAGER_VED and USE_N_PP are joined in by the steps query, so its
    // SELECT has to keep them. If they went missing the check would not fail but receive an empty
    // name, 0 and false.
    const int record = Steps.recNo();
    ::CheckStepStatusChange(Steps, false, rowValue(&Steps, record, "NAME_PROJECT").toString(),
                            rowValue(&Steps, record, "ID_MANAGER_VED").toInt(), {},
                            QVariant(rowValue(&Steps, record, "USE_N_PP").toString() == QLatin1String("True")));
}

// Called while the posting is held back, so the answer decides the fate of the pending row. Yes
// saves it and then reloads the list.
void Tfrm_MainWindow::cxGridDBBandedTableView1StateChosen()
{
    if (DataModule1->AskYesNo(QStringLiteral("Был использован скроллинг выпадающего списка значений ключевого поля. "
                                             "Сохранить произведенные изменения в строке ?"))) {
        BarButton_SAVE_STEPClick();
        dxBarButtonRefreshProjectStepsClick();
    } else {
        // This drops the pending changes of the whole row, including other cells edited before the
        // state was chosen.
        ADOQuery_StepsProjects->cancel();
    }
}

void Tfrm_MainWindow::cxGridDBBandedTableView1MESSAGEButtonClick()
{
    ado::Query* steps = ADOQuery_StepsProjects;
    if (!steps->active() || steps->isEmpty())
        return;
    try {
        TModalWindow notepad(QStringLiteral("Tfrm_NewTxtNotePad"), true);
        // The row with the focus in the grid is preferred; the query's current record is used when
        // no row has it, which the grid reports as a negative number.
        const int record = cxGridDBBandedTableView1->focusedRecord() >= 0 ? cxGridDBBandedTableView1->focusedRecord()
                                                                           : steps->recNo();
        // All values are read from the same record, so the number, the recipient and the text
        // describe one step.
        const int projectId = rowValue(steps, record, "ID_LIST_PROJECT_COMPANY").toInt();
        notepad.Set("ProjectId", projectId);
        notepad.Set("ChooseRecipients", false);
        ado::Query* name = ADOQuery_MANAGER_NAME;
        name->close();
        if (!name->connection())
            name->setConnection(DataModule1->ADOConnection1);
        // A step without a responsible user looks up ID 0; when no row is found, the recipient's
        // name is passed on empty.
        name->paramByName(QStringLiteral("ID_MANAGER")).setValue(rowValue(steps, record, "ID_MANAGER").toInt());
        name->open();
        notepad.Set("RecipientName", name->isEmpty() ? QString() : name->fieldByName(QStringLiteral("MANAGER_NAME")).asString());
        // Without a start date the text ends after "начало выполнения" with nothing following.
        const QVariant start = rowValue(steps, record, "DATE_START_STEP");
        // "проeкте" with a Latin "e", as users know the text
        notepad.Component<QPlainTextEdit>(QStringLiteral("Memo_notepad"))
            ->setPlainText(QStringLiteral("ВНИМАНИЕ Вам поручен этап выполнения [")
                           + rowValue(steps, record, "STEPS_PROGECT").toString() + QStringLiteral("] в про")
                           + QLatin1Char('e') + QStringLiteral("кте [") + rowValue(steps, record, "NAME_PROJECT").toString()
                           + QStringLiteral("] №") + QString::number(projectId) + QStringLiteral(" начало выполнения ")
                           + (start.isNull() ? QString() : QLocale().toString(start.toDateTime(), QLocale::ShortFormat)));
        // The properties and the text must be set before this call, which holds until the window
        // is closed. The window object then goes out of scope with the try block.
        notepad.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Switches the step text between its two columns. There are three cases: neither column in view
// asks whether to show the memo one, both in view leaves the memo one, and exactly one in view is
// replaced by the other in the same place.
void Tfrm_MainWindow::dxBarButton109Click()
{
    grid::Column* plain = cxGridDBBandedTableView1->columnByName(QLatin1String(PlainStepColumn));
    grid::Column* memo = cxGridDBBandedTableView1->columnByName(QLatin1String(MemoStepColumn));
    // With both hidden there is no position to swap, so on yes the memo column appears where it
    // last stood; on no, nothing changes.
    if (!plain->visible() && !memo->visible()) {
        if (DataModule1->AskYesNo(QStringLiteral("Данный режим применяется к полю \"Этап выполнения\". Отобразить поле "
                                                 "\"Этап выполнения\"?"))) {
            memo->setVisible(true);
            memo->setCustomizable(true);
            plain->setCustomizable(false);
        }
        return;
    }
    if (plain->visible() && memo->visible()) {
        plain->setVisible(false);
        plain->setCustomizable(false);
        return;
    }
    // Exactly one column is visible from here on, so testing the plain one settles both roles.
    grid::Column* shown = plain->visible() ? plain : memo;
    grid::Column* hidden = plain->visible() ? memo : plain;
    // The incoming column takes over width and band first, as the position is read only after the
    // band is set.
    hidden->setWidth(shown->width());
    hidden->setBand(shown->band());
    QHeaderView* header = cxGridDBBandedTableView1->tableWidget()->horizontalHeader();
    // With the shown column at visual position 3 and the hidden one at 7, the hidden one moves to
    // 3 and pushes the other to 4. The other is then hidden, so the text appears to stay in its
    // place.
    header->moveSection(header->visualIndex(hidden->index()), shown->visualIndex());
    shown->setVisible(false);
    hidden->setVisible(true);
    // The customizing flag goes with the column in view, so the pair is offered as a single field.
    shown->setCustomizable(false);
    hidden->setCustomizable(true);
}

// Goes to the plain column from any state, without asking. Unlike the switch above, it does not
// carry over width, band or position, so the plain column returns where it last stood.
void Tfrm_MainWindow::dxBarButton114Click()
{
    grid::Column* plain = cxGridDBBandedTableView1->columnByName(QLatin1String(PlainStepColumn));
    grid::Column* memo = cxGridDBBandedTableView1->columnByName(QLatin1String(MemoStepColumn));
    plain->setVisible(true);
    plain->setCustomizable(true);
    memo->setVisible(false);
    memo->setCustomizable(false);
}

void Tfrm_MainWindow::cxGridDBBandedTableView1CustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell)
{
    // The focused cell keeps the grid's own colours, and a cell without a record or column has
    // nothing to look up.
    if (Cell.focused || Cell.record < 0 || !Cell.column)
        return;
    try {
        ado::DataSet* ds = Sender->dataSet();
        const QVariant state = rowValue(ds, Cell.record, "ID_LIST_PRIZNAK_STEP_PROGECT");
        // Every row whose state is not 2 gets the light red, a row with no state included.
        if (state.isNull() || state.toInt() != 2) {
            Cell.background = QColor(255, 210, 210);
            const QVariant finish = rowValue(ds, Cell.record, "DATE_END_STEP");
            // Only the end date cell turns full red, and only when the date lies before today's
            // midnight. If today is 10 May, an end on 9 May at 18:00 is red, while one on 10 May
            // at 00:00 is not yet overdue.
            if (Cell.column->objectName() == QLatin1String("cxGridDBBandedTableView1DATE_END_STEP") && !finish.isNull()
                && finish.toDateTime() < QDateTime(QDate::currentDate(), QTime(0, 0)))
                Cell.background = QColor(255, 0, 0);
        }
        // Called after the state colours and for finished rows too, so whatever it paints takes
        // precedence over them.
        PaintMarkedRow(PageOf(TPageId::ProjectSteps), Cell);
    } catch (...) {
        // the cell is drawn as the grid draws it
    }
}
