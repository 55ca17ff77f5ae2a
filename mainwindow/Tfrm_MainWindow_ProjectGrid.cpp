// The projects grid of the projects page: its columns and footers, the editing of
// projects and their parameters in place, the history row of every state change with
// the offer to close the project's tasks, and the drawing of the rows.
#include "Checkprojectstep.h"
#include "ErrorText.h"
#include "HistoryMoments.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "BarStaticItem.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QToolBar>

namespace {

// Two sections split by the semicolon, the second with its own leading minus for negative amounts.
// BuildProjectGrid gives this one mask to all the money columns, so a change here shows in each of
// them.
const QString MoneyFormat = QStringLiteral(",0.00'';-,0.00''");

// The order of the tests matters: a null or closed dataset gives false before isEmpty() is asked.
bool holdsRows(ado::DataSet* ds) { return ds && ds->active() && !ds->isEmpty(); }

// the value of a field of the row, null when the dataset lacks the field
QVariant rowValue(ado::DataSet* ds, int record, const char* field)
{
    // A null dataset takes the same path as a missing field: the index becomes -1 and the caller
    // gets an invalid QVariant, for which isNull() is true.
    const int i = ds ? ds->fieldIndex(QLatin1String(field)) : -1;
    return i < 0 ? QVariant() : ds->value(record, i);
}

// Columns are told apart by object name, so renaming one in the form silently stops its handling
// here. A null column matches no name.
bool isColumn(grid::Column* c, const char* name) { return c && c->objectName() == QLatin1String(name); }

} // namespace

// Looks the state up in the list shared through the data module, opening the list on first need
// and leaving it open for later calls.
QString Tfrm_MainWindow::ProjectStateName(int StateId)
{
    ado::Query* states = DataModule1->ADOQuery_SELECT_PRIZNAK_PROCESS;
    if (!states->active()) {
        if (!states->connection())
            states->setConnection(DataModule1->ADOConnection1);
        states->open();
    }
    const int key = states->fieldIndex(QStringLiteral("ID_PRIZNAK_PROJECT"));
    const int text = states->fieldIndex(QStringLiteral("PRIZNAK_PROJECT"));
    QString name;
    bool found = false;
    // The scan goes through all rows, so the found flag keeps the first match. Rows with a null id
    // are skipped, because toInt() would turn the null into 0 and match state 0.
    states->forEachRow([&](int row) {
        if (!found && !states->value(row, key).isNull() && states->value(row, key).toInt() == StateId) {
            name = states->value(row, text).toString();
            found = true;
        }
    });
    // An id that is not in the list still gives a readable text, for example "#7" for 7. A row
    // that is found but has an empty name returns that empty name, not the number.
    return found ? name : QStringLiteral("#") + QString::number(StateId);
}

// Meant to run once per window, when the grids and queries already exist: a second run would wrap
// the drawing handler around itself, connect the lookup lists again and create another history
// procedure.
void Tfrm_MainWindow::BuildProjectGrid()
{
    TDataModule1* dm = DataModule1;
    // The window is the parent and so owns the procedure. Its connection is filled in by
    // ADOQuery_select_projectAfterPost just before the first history row is written.
    ADOStoredProc_HISTORY_PROJECT = new ado::StoredProc(nullptr, this);
    ADOStoredProc_HISTORY_PROJECT->setObjectName(QStringLiteral("ADOStoredProc_HISTORY_PROJECT"));
    ADOStoredProc_HISTORY_PROJECT->setProcedureName(QStringLiteral("ADD_LIST_HISTORY_PROJECT_COMPANY;1"));
    ADOQuery_SELECT_PROPERTIES->setUpdateTable(QStringLiteral("LIST_PROPERTIES_PROGECT_COMPANY"));
    ADOQuery_SELECT_PROPERTIES->setKeyFields({QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY")});

    // --- the columns ---
    grid::BandedTableView* view = DBGrid_PROGECTSDBBandedTableView1;
    auto col = [view](const char* name) { return view->columnByName(QLatin1String(name)); };
    // Replaces the column's whole editor with a fresh one of the given kind and skips a column the
    // view does not have. It has to run before any step that adjusts an existing editor, or that
    // adjustment would be lost.
    auto editor = [&](const char* name, grid::EditorKind kind, const QString& format = QString()) {
        if (grid::Column* c = col(name)) {
            grid::EditorProperties e = grid::EditorProperties::ofKind(kind);
            e.displayFormat = format;
            c->setEditor(e);
        }
    };
    using K = grid::EditorKind;
    editor("DBGrid_PROGECTSDBBandedTableView1DATE_START_PROJECT", K::Date, QStringLiteral("dd.MM.yyyy"));
    editor("DBGrid_PROGECTSDBBandedTableView1TIME_START_PROJECT", K::Time, QStringLiteral("HH:mm"));
    editor("DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT", K::Date, QStringLiteral("dd.MM.yyyy"));
    editor("DBGrid_PROGECTSDBBandedTableView1TIME_FINAL_PROJECT", K::Time, QStringLiteral("HH:mm"));
    editor("DBGrid_PROGECTSDBBandedTableView1DATE_CREATE_PROGECT", K::DateTime, QStringLiteral("dd.MM.yyyy HH:mm"));
    editor("DBGrid_PROGECTSDBBandedTableView1DATE_CHANCH", K::DateTime, QStringLiteral("dd.MM.yyyy HH:mm"));
    editor("DBGrid_PROGECTSDBBandedTableView1PRIM_PROJECT_COMPANY", K::Memo);
    editor("DBGrid_PROGECTSDBBandedTableView1color_status", K::Color);
    editor("DBGrid_PROGECTSDBBandedTableView1COLOR_SCHLURER_MARKER", K::Color);
    for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1ID_LIST_PROJECT_COMPANY1",
                             "DBGrid_PROGECTSDBBandedTableView1ID_COMPANY1"})
        if (grid::Column* c = col(name))
            c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    col("DBGrid_PROGECTSDBBandedTableView1ID_LIST_PROJECT_COMPANY1")->setAlternateCaption(QStringLiteral("ID "));
    col("DBGrid_PROGECTSDBBandedTableView1ID_CH")->setAlternateCaption(QStringLiteral("Отметить"));
    col("DBGrid_PROGECTSDBBandedTableView1MARKER")->setAlternateCaption(QStringLiteral("Маркер"));
    col("DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT_CODE")->setAlternateCaption(QStringLiteral("Код статуса заказа"));
    col("DBGrid_PROGECTSDBBandedTableView1color_status")->setAlternateCaption(QStringLiteral("Цветовая метка статуса"));
    col("DBGrid_PROGECTSDBBandedTableView1COLOR_SCHLURER_MARKER")
        ->setAlternateCaption(QStringLiteral("Цвет маркера пользователя"));
    for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1DATE_CHANCH", "DBGrid_PROGECTSDBBandedTableView1Hidden"})
        col(name)->setCustomizable(false);
    col("DBGrid_PROGECTSDBBandedTableView1MARKER")->setSizingAllowed(false);
    col("DBGrid_PROGECTSDBBandedTableView1color_status")->setSizingAllowed(false);
    // the only cells typed into: the tick, the state (by its code or its name) and the note
    const QStringList editable{QStringLiteral("DBGrid_PROGECTSDBBandedTableView1ID_CH"),
                               QStringLiteral("DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT_CODE"),
                               QStringLiteral("DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT"),
                               QStringLiteral("DBGrid_PROGECTSDBBandedTableView1PRIM_PROJECT_COMPANY")};
    // Columns of these fields are left out of the loop below, which neither sets nor clears their
    // read-only flag: they keep what the form gave them. They are matched by field name in any
    // letter case, while the editable ones are matched by object name.
    const QStringList undecided{"SUMM_PRIHOD", "SALDO_RUR", "SUMM_PRIHOD_VAL", "SALDO_VAL", "SUMM_RASHOD",
                                "SUMM_RASHOD_VAL", "ID_VID_COMPANY", "ID_LIST_STATUS_COMPANY", "ID_CATEGORY",
                                "TOTAL_COMMISSION"};
    for (grid::Column* c : view->columns())
        if (!editable.contains(c->objectName()) && !undecided.contains(c->fieldName(), Qt::CaseInsensitive))
            c->setReadOnly(true);
    // money: one display format, sums in the footer ("Остаток валюта" has none)
    for (const char* field : {"S_PR", "SS_PR", "MARGIN", "SUMM_PRIHOD", "SALDO_RUR", "SUMM_PRIHOD_VAL", "SALDO_VAL",
                              "SUMM_RASHOD", "SUMM_RASHOD_VAL", "TOTAL_COMMISSION"}) {
        // The search does not stop at the first hit, so a field shown in several columns gets the
        // format and the footer in each of them.
        for (grid::Column* c : view->columns()) {
            if (c->fieldName().compare(QLatin1String(field), Qt::CaseInsensitive) != 0)
                continue;
            // The existing editor is copied and only its display format is changed, so the column
            // keeps its editor kind.
            grid::EditorProperties e = c->editor();
            e.displayFormat = MoneyFormat;
            c->setEditor(e);
            c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (qstrcmp(field, "SALDO_VAL") != 0)
                c->setFooterSummary(grid::SummaryKind::Sum);
        }
    }
    // The projects are counted on the name column, once for the whole footer and once for each
    // group; a group of 12 projects reads "Всего: 12".
    col("DBGrid_PROGECTSDBBandedTableView1NAME_PROJECT")->setFooterSummary(grid::SummaryKind::Count);
    col("DBGrid_PROGECTSDBBandedTableView1NAME_PROJECT")->setGroupSummary(grid::SummaryKind::Count);
    col("DBGrid_PROGECTSDBBandedTableView1NAME_PROJECT")->setGroupSummaryFormat(QStringLiteral("Всего: %1"));
    view->setFooter(true);
    view->setFilterBox(true);
    // the parameters under each project
    grid::TableView* parameters = DBGrid_PROGECTSDBTableView1;
    if (grid::Column* value = parameters->columnByName(QStringLiteral("DBGrid_PROGECTSDBTableView1VALUES_PROPERTIES_PROGECT"))) {
        grid::EditorProperties e = grid::EditorProperties::ofKind(K::ButtonEdit);
        e.alwaysShowButton = true;
        // The handler ignores which button was pressed, so any button in this cell opens the same
        // value picker.
        e.onButtonClick = [this](QObject*, int) { DBGrid_PROGECTSDBTableView1VALUES_PROPERTIES_PROGECTButtonClick(); };
        value->setEditor(e);
        value->setFooterSummary(grid::SummaryKind::Count);
        value->setFooterFormat(QStringLiteral("Всего параметров: %1"));
    }
    if (grid::Column* name = parameters->columnByName(QStringLiteral("DBGrid_PROGECTSDBTableView1PROPERTIES_PROGECT"))) {
        name->setReadOnly(true);
        name->setFooterSummary(grid::SummaryKind::Count);
        name->setFooterFormat(QStringLiteral("Всего параметров: %1"));
    }
    parameters->setFooter(true);
    parameters->setCellAutoHeight(true);
    parameters->setEmptyText(QStringLiteral("<Список параметров пуст>"));

    // --- the list's events (the save button follows them through the page routines) ---
    ado::Query* list = ADOQuery_select_project;
    // These two handlers work as a pair: AfterEdit remembers the state before the user changes it,
    // and AfterPost compares the stored state with that memory to decide on a history row.
    list->AfterEdit = [this](ado::DataSet&) { ADOQuery_select_projectAfterEdit(); };
    list->AfterPost = [this](ado::DataSet&) { ADOQuery_select_projectAfterPost(); };
    ADOQuery_SELECT_PROPERTIES->BeforePost = [this](ado::DataSet&) { ADOQuery_SELECT_PROPERTIESBeforePost(); };
    // the tick and the state are stored at once; the note waits for "СОХРАНИТЬ"
    view->OnEditValuePosting = [](grid::TableView*, grid::Column* c, bool& post) {
        // The state can be edited in two columns, by name and by code, and both must be listed
        // here to be stored at once. Any other column gets false and its change stays in the
        // edited row.
        post = isColumn(c, "DBGrid_PROGECTSDBBandedTableView1ID_CH")
               || isColumn(c, "DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT")
               || isColumn(c, "DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT_CODE");
    };
    view->OnEditValueChanged = [this](grid::TableView* v, grid::Column* c) {
        DBGrid_PROGECTSDBBandedTableView1EditValueChanged(v, c);
    };
    // The capture takes the earlier handler before the assignment replaces it. That handler runs
    // first, so the colours set by this grid's own routine come on top of it.
    view->OnCustomDrawCell = [this, painted = view->OnCustomDrawCell](grid::TableView* v, grid::TableView::CellDraw& cell) {
        if (painted)
            painted(v, cell);
        DBGrid_PROGECTSDBBandedTableView1CustomDrawCell(v, cell);
    };
    // the parameters: Enter in a cell editor stores the row
    parameters->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    parameters->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        // Qt reports the main Enter key and the keypad one as different codes, so both are
        // accepted.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return;
        try {
            // edit() comes first so that post() finds the row in edit state. The post then runs
            // ADOQuery_SELECT_PROPERTIESBeforePost before the row is written.
            ADOQuery_SELECT_PROPERTIES->edit();
            ADOQuery_SELECT_PROPERTIES->post();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
    };
    // the lookups follow their lists
    for (ado::Query* q : {dm->ADOQuery_SELECT_PRIZNAK_PROCESS, dm->ADOQuery_SELECT_TIP_COMPANY,
                          dm->ADOQuery_SELECT_LIST_STATUS, dm->ADOQuery_SELECT_COMPANY_CATEGORY})
        connect(q, &ado::DataSet::opened, this, [this] { FillProjectLookupColumns(); });
}

void Tfrm_MainWindow::FillProjectLookupColumns()
{
    TDataModule1* dm = DataModule1;
    // Each entry names a column, the list it reads, the key field matched with the column's value
    // and the field shown to the user. One list may open while the others are still closed.
    FillLookupColumns(DBGrid_PROGECTSDBBandedTableView1,
                      {{"DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT", dm->ADOQuery_SELECT_PRIZNAK_PROCESS,
                        "ID_PRIZNAK_PROJECT", "PRIZNAK_PROJECT"},
                       {"DBGrid_PROGECTSDBBandedTableView1ID_VID_COMPANY", dm->ADOQuery_SELECT_TIP_COMPANY,
                        "ID_VID_COMPANY", "DISCRIPTION"},
                       {"DBGrid_PROGECTSDBBandedTableView1ID_LIST_STATUS_COMPANY", dm->ADOQuery_SELECT_LIST_STATUS,
                        "ID_LIST_STATUS_COMPANY", "STATUS_COMPANY"},
                       {"DBGrid_PROGECTSDBBandedTableView1ID_CATEGORY", dm->ADOQuery_SELECT_COMPANY_CATEGORY, "ID",
                        "NAME"}});
}

// Remembers the state id and name as they are before the change; once the row is posted the old
// values can no longer be read from it.
void Tfrm_MainWindow::ADOQuery_select_projectAfterEdit()
{
    ado::Query* list = ADOQuery_select_project;
    if (list->isEmpty()) {
        // -1 stands for "no earlier state known", and ADOQuery_select_projectAfterPost then writes
        // no history row. It differs from 0, which is a real project without a state.
        EditedProjectStateId = -1;
        EditedProjectStateName.clear();
        return;
    }
    // a project without a state counts as state 0 without a name
    const QVariant state = rowValue(list, list->recNo(), "ID_PRIZNAK_PROJECT");
    EditedProjectStateId = state.isNull() ? 0 : state.toInt();
    EditedProjectStateName = state.isNull() ? QString() : rowValue(list, list->recNo(), "PRIZNAK_PROJECT").toString();
}

// Compares the stored state with the one kept by AfterEdit. Going from 2 to 5 writes one history
// row and then offers to close the tasks; a post that changed only the note or the tick finds
// equal states and does neither.
void Tfrm_MainWindow::ADOQuery_select_projectAfterPost()
{
    ado::Query* list = ADOQuery_select_project;
    if (list->isEmpty())
        return;
    try {
        const int projectId = list->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
        const QVariant state = list->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).value();
        const int newState = state.isNull() ? 0 : state.toInt();
        // A copy is needed because EditedProjectStateId is overwritten further down, while
        // OfferCloseProjectTasks still has to receive the old state.
        const int oldState = EditedProjectStateId;
        if (newState != oldState) {
            // With -1 remembered only the history is skipped; the offer to close the tasks is
            // still made, with -1 as the old state.
            if (oldState != -1) {
                ado::StoredProc* history = ADOStoredProc_HISTORY_PROJECT;
                if (!history->connection())
                    history->setConnection(DataModule1->ADOConnection1);
                // The clock is read once, so the date and the time sent as two parameters belong
                // to the same moment even when midnight passes in between.
                const QDateTime now = QDateTime::currentDateTime();
                history->paramByName(QStringLiteral("DATE_CHENCH_PRIZNAK")).setValue(QDateTime(now.date(), QTime(0, 0)));
                history->paramByName(QStringLiteral("TIME_CHENCH_PRIZNAK"))
                    .setValue(HistoryTimeText(now.time()));
                history->paramByName(QStringLiteral("ID_PRIZNAK_PROJECT")).setValue(newState);
                history->paramByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
                history->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(projectId);
                // "проeкта" and the "c" before the colon are Latin letters, as users know the text
                history->paramByName(QStringLiteral("RUN_NAME_CHANCH"))
                    .setValue(QStringLiteral("Изменен статус про") + QLatin1Char('e') + QStringLiteral("кта ")
                              + QLatin1Char('c') + QStringLiteral(": ") + EditedProjectStateName
                              + QStringLiteral(" на: ") + ProjectStateName(newState));
                // If this throws, the remembered state stays old and the offer below is not made;
                // the user sees the message from the catch block.
                history->execProc();
                // The memory moves on to the new state, so another post without a fresh AfterEdit
                // finds no difference and does not write the same change twice.
                EditedProjectStateId = newState;
                EditedProjectStateName = ProjectStateName(newState);
            }
            OfferCloseProjectTasks(projectId, oldState, newState);
        }
    } catch (const std::exception& e) {
        // the project row itself is stored
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения истории: ") + ExceptionText(e));
    }
}

// Only the two state columns lead to a refresh; a tick or a note leaves the list as it is. They
// are the same state columns that BuildProjectGrid lets post at once.
void Tfrm_MainWindow::DBGrid_PROGECTSDBBandedTableView1EditValueChanged(grid::TableView*, grid::Column* Column)
{
    if (isColumn(Column, "DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT")
        || isColumn(Column, "DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT_CODE"))
        dxBarButtonRefreshProjectsClick();   // the computed columns follow the new state
}

// Wired as the dataset's BeforePost, so it runs on every post of a parameter row, and the project
// list is passed along because the parameter belongs to the current project.
void Tfrm_MainWindow::ADOQuery_SELECT_PROPERTIESBeforePost()
{
    StampProjectParameter(ADOQuery_SELECT_PROPERTIES, ADOQuery_select_project);
}

void Tfrm_MainWindow::DBGrid_PROGECTSDBTableView1VALUES_PROPERTIES_PROGECTButtonClick()
{
    PickProjectParameterValue(ADOQuery_SELECT_PROPERTIES, 2);
}

// Works on any dataset that has the parameter id and value fields, not only on the one of this
// page. A null, closed or empty dataset ends it before a window is shown.
void Tfrm_MainWindow::PickProjectParameterValue(ado::DataSet* Parameters, int CallerKind)
{
    try {
        ado::DataSet* p = Parameters;
        if (!holdsRows(p))
            return;
        // The picker is a local object that outlives ShowModal(), so the chosen value can still be
        // read from it after the window closes.
        TModalWindow picker(QStringLiteral("Tfrm_SelectValuePrametrs"), true);
        picker.Set("ParameterId", p->fieldByName(QStringLiteral("ID_LIST_PROPERTIES_PROGECT")).asInteger());
        picker.Set("CallerKind", CallerKind);
        picker.SetObject("CallerDataSet", p);
        // the window writes the chosen value into the row itself, or hands it back
        if (picker.ShowModal() != QDialog::Accepted || !picker.Get("SelectedValue").isValid())
            return;
        // The value goes into the edited row without a post here; storing it is left to a later
        // post, such as the one made by Enter in the parameters grid.
        p->edit();
        p->fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).setValue(picker.Get("SelectedValue"));
    } catch (...) {
        // the value stays as it was
    }
}

// Runs for each drawn cell, so the work is kept to lookups in open datasets. The colours are laid
// in order: state text, overdue tint, then the user's marker.
void Tfrm_MainWindow::DBGrid_PROGECTSDBBandedTableView1CustomDrawCell(grid::TableView* Sender,
                                                                       grid::TableView::CellDraw& Cell)
{
    // The focused cell keeps the look the grid gives it, and a negative record has no project row
    // to read.
    if (Cell.focused || Cell.record < 0 || !Cell.column)
        return;
    try {
        ado::DataSet* ds = Sender->dataSet();
        // The value is read by the cell's own record number, not from the current row, so drawing
        // does not move the user's position in the list.
        const QVariant state = rowValue(ds, Cell.record, "ID_PRIZNAK_PROJECT");
        // the final states, read once per opening of their list
        ado::Query* finals = DataModule1->ADOQuery_SELECT_ID_STATUS_FINAL_PROCESS;
        // The first cell that finds the list closed opens it; later cells reuse the open rows.
        if (!finals->active()) {
            if (!finals->connection())
                finals->setConnection(DataModule1->ADOConnection1);
            finals->open();
        }
        bool final = false;
        const int key = finals->fieldIndex(QStringLiteral("ID_PRIZNAK_PROJECT"));
        finals->forEachRow([&](int row) {
            // A project without a state never counts as final, so it can still be shown as
            // overdue.
            if (!state.isNull() && finals->value(row, key).toInt() == state.toInt())
                final = true;
        });
        if (!final) {
            if (isColumn(Cell.column, "DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT"))
                Cell.text = QColor(128, 0, 0);
            const QVariant finish = rowValue(ds, Cell.record, "DATE_FINAL_PROJECT");
            // The limit is today at midnight, so a project due today is not yet overdue: on 10 May
            // a finish date of 9 May is tinted and one of 10 May is not. The null test keeps
            // projects without a finish date untinted.
            if (isColumn(Cell.column, "DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT") && !finish.isNull()
                && finish.toDateTime() < QDateTime(QDate::currentDate(), QTime(0, 0)))
                Cell.background = QColor(255, 210, 210);
        }
        // a marked row takes its marker's colour, over the overdue tint
        PaintMarkedRow(PageOf(TPageId::Projects), Cell);
    } catch (...) {
        // the cell is drawn as the grid draws it
    }
}
