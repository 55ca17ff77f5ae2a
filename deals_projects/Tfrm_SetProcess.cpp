/*
 * Lets the user pick a project and look at, or change, the parameters of the focused one. Reset
 * and SearchClick are the two ways to load: each closes both queries, sets their SQL, opens the
 * projects before the parameters and ends with FollowProject, which narrows the loaded parameter
 * rows to the focused project without another query. SelectClick delivers the choice by
 * CallerKind, either reopening the caller's query on the project key or writing the key into a
 * contact record. The caller's fields must be set before the first show, since that show runs
 * Reset.
 */
#include "Tfrm_SetProcess.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SetProcess.h"
#include <QDate>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTableView>

Tfrm_SetProcess* frm_SetProcess = nullptr;

// The order is part of the meaning: SearchClick passes the position plus one as the area number,
// so "  НАИМЕНОВАНИЕ" is 1 and "  ИНН" is 16. An entry inserted in the middle would shift the
// numbers of those after it.
const QStringList Tfrm_SetProcess::SearchAreas = {
    QStringLiteral("  НАИМЕНОВАНИЕ"), QStringLiteral("  АДРЕС"), QStringLiteral("  КОНТАКТНЫЕ ЛИЦА"),
    QStringLiteral("  ТЕЛЕФОН"), QStringLiteral("  E-MAIL"), QStringLiteral("  ФАМИЛИЯ ФИЗ.ЛИЦА"),
    QStringLiteral("  ИМЯ ФИЗ.ЛИЦА"), QStringLiteral("  РОД ДЕЯТЕЛЬНОСТИ"), QStringLiteral("  РЕЗУЛЬТАТ ЗАДАЧИ"),
    QStringLiteral("  ЦЕЛЬ ЗАДАЧИ"), QStringLiteral("  ПРИМЕЧАНИЕ"), QStringLiteral("  ГОРОД"),
    QStringLiteral("  ИСТОЧНИК ИНФОРМАЦИИ"), QStringLiteral("  ИМЯ ФИЗ.ЛИЦА ЛАТ."),
    QStringLiteral("  ФАМИЛИЯ ФИЗ.ЛИЦА ЛАТ."), QStringLiteral("  ИНН"), QStringLiteral("  КПП"),
    QStringLiteral("  РЕКВИЗИТЫ РС"), QStringLiteral("  РЕКВИЗИТЫ КС"),
    QStringLiteral("  РЕКВИЗИТЫ ЮР.НАИМЕНОВАНИЕ/Ф.И.О."), QStringLiteral("  РЕКВИЗИТЫ ЮР.АДРЕС/РЕГИСТРАЦИЯ"),
    QStringLiteral("  РЕКВИЗИТЫ ФАКТ.АДРЕС"), QStringLiteral("  РЕКВИЗИТЫ ЮР.ДИРЕКТОР"), QStringLiteral("  WEB АДРЕС")};
const QString Tfrm_SetProcess::NoAreaText = QStringLiteral("Не указана область поиска, укажите и повторите поиск.");
// Ends with a space because the error's own text is appended to it.
const QString Tfrm_SetProcess::UpdateFailedText = QStringLiteral("Ошибка обновления записи ");
const QColor Tfrm_SetProcess::NotFinalColour = QColor(255, 210, 210);
const QColor Tfrm_SetProcess::OverdueColour = QColor(255, 0, 0);

namespace {

// Used both as a field name and as the name of a query parameter, so the caller's SQL has to use
// the same name.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
// Begins with AND, so it can only follow text that already has a WHERE; ReadableProjects provides
// that.
const QString CompanyCondition = QStringLiteral(" AND LIST_PROJECT_COMPANY.ID_COMPANY = :ID_COMPANY");

// the names of the looked-up rows are read per project row (each by its key), so that the
// planner orders only the projects, their totals and the counterparties
const QString ProjectSelectSql = QStringLiteral(
    "SELECT LIST_PROJECT_COMPANY.*, COMPANY.COMPANY_NAME, COMPANY.ID_MANAGER AS ID_MANAGER_COMPANY,"
    " (SELECT m.MANAGER_NAME FROM MANAGERS m WHERE m.ID_MANAGER = COMPANY.ID_MANAGER) AS MANAGER_NAME,"
    " (SELECT m.MANAGER_NAME FROM MANAGERS m WHERE m.ID_MANAGER = LIST_PROJECT_COMPANY.ID_MANAGER_CREATOR)"
    " AS MANAGER_NAME_CREATOR,"
    " (SELECT m.MANAGER_NAME FROM MANAGERS m WHERE m.ID_MANAGER = LIST_PROJECT_COMPANY.ID_MANAGER_VED) AS MANAGER_NAME_VED,"
    " (SELECT s.NAME_PROJECT FROM LIST_SPR_PROJECT s WHERE s.ID_LIST_SPR_PROJECT = LIST_PROJECT_COMPANY.ID_LIST_SPR_PROJECT)"
    " AS NAME_PROJECT,"
    " (SELECT s.PRIZNAK_PROJECT FROM LIST_SPR_PRIZNAK_PROJECT s"
    " WHERE s.ID_PRIZNAK_PROJECT = LIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT) AS PRIZNAK_PROJECT,"
    " (SELECT s.color_status FROM LIST_SPR_PRIZNAK_PROJECT s"
    " WHERE s.ID_PRIZNAK_PROJECT = LIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT) AS color_status,"
    " (SELECT s.FINAL FROM LIST_SPR_PRIZNAK_PROJECT s"
    " WHERE s.ID_PRIZNAK_PROJECT = LIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT) AS FINAL_PRIZNAK_PROJECT,"
    " (SELECT c.CONTACT_MAN_NAME FROM LIST_CONTACT_MAN c WHERE c.ID_CONTACT_MAN = LIST_PROJECT_COMPANY.ID_CONTACT_MAN)"
    " AS CONTACT_MAN_NAME,"
    " DATEDIFF('dd', GETDATE(), LIST_PROJECT_COMPANY.DATE_FINAL_PROJECT) AS DAY_OST,"
    " PR_PROGRESS.SUM_PR,"
    " round(PR_TOTALS.PR_S, 2) AS S_PR, round(PR_TOTALS.PR_SS, 2) AS SS_PR,"
    " round(PR_TOTALS.PR_S - PR_TOTALS.PR_SS, 2) AS MARGIN\n"
    " FROM LIST_PROJECT_COMPANY\n"
    " CROSS JOIN LATERAL dbo.GET_PROJECT_GOODS_TOTALS(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY) PR_TOTALS\n"
    " CROSS JOIN LATERAL dbo.GET_PROJECT_PROGRESS(LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY) PR_PROGRESS\n"
    " INNER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY\n");

// The joins add no columns to the result. They are there because the read filter appended
// afterwards refers to the project and company tables.
const QString PropertiesSelectSql = QStringLiteral(
    "SELECT LIST_PROPERTIES_PROGECT_COMPANY.* FROM LIST_PROPERTIES_PROGECT_COMPANY\n"
    " INNER JOIN LIST_PROJECT_COMPANY"
    " ON LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = LIST_PROPERTIES_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY\n"
    " INNER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY\n");

// the projects the user may read (the projects' read filter), never those in the bin
QString ReadableProjects()
{
    const QString filter = DataModule1->ReadFilterOf(3);
    // A null TRASH counts as not in the bin, for the project as well as for its counterparty.
    if (filter.trimmed().isEmpty())
        return QStringLiteral(" WHERE (isnull(LIST_PROJECT_COMPANY.TRASH,0) = 0 AND isnull(COMPANY.TRASH,0) = 0)");
    // Appended directly after the joins, so a filter that is not blank has to bring its own WHERE,
    // to which further conditions are added with AND.
    return filter;
}

} // namespace

// Creates the queries without SQL; Reset sets the text and opens them at the first show.
Tfrm_SetProcess::Tfrm_SetProcess(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetProcess>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_select_project = new ado::Query(connection, this);
    ADOQuery_select_project->setObjectName(QStringLiteral("ADOQuery_select_project"));
    ADOQuery_select_project->setReadOnly(true);
    DataSource_select_project = new ado::DataSource(ADOQuery_select_project, this);
    DataSource_select_project->setObjectName(QStringLiteral("DataSource_select_project"));
    ADOQuery_SELECT_PROPERTIES = new ado::Query(connection, this);
    ADOQuery_SELECT_PROPERTIES->setObjectName(QStringLiteral("ADOQuery_SELECT_PROPERTIES"));
    // The SELECT joins three tables, so the table and key that changes are written to are named
    // here.
    ADOQuery_SELECT_PROPERTIES->setUpdateTable(QStringLiteral("LIST_PROPERTIES_PROGECT_COMPANY"));
    ADOQuery_SELECT_PROPERTIES->setKeyFields({QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY")});
    // who changed a value last
    ADOQuery_SELECT_PROPERTIES->BeforePost = [](ado::DataSet& d) {
        // Runs on each post, whether the value was typed in the grid or chosen in the value
        // dialog. Without the connection window an empty name is stored.
        d.fieldByName(QStringLiteral("MANAGER_NAME_CHANCH_VALUE"))
            .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString());
    };
    DataSource_SELECT_PROPERTIES = new ado::DataSource(ADOQuery_SELECT_PROPERTIES, this);
    DataSource_SELECT_PROPERTIES->setObjectName(QStringLiteral("DataSource_SELECT_PROPERTIES"));
    // Has to follow the creation of both data sources, because the views are bound to them there.
    BuildGrids();

    ui->suiComboBox1->addItems(SearchAreas);
    ui->suiComboBox1->setCurrentIndex(0);
    ui->cxButtonClear->hide();
    // clicked is sent after the check state has changed, so Reset already reads the new state.
    connect(ui->dxBarButtonAllCompany, &QAbstractButton::clicked, this, [this] { Reset(); });
    connect(ui->cxButtonSearch, &QAbstractButton::clicked, this, [this] { SearchClick(); });
    connect(ui->suiEdit1, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    connect(ui->cxButtonClear, &QAbstractButton::clicked, this, [this] { ClearClick(); });
    connect(ui->cxButton1, &QAbstractButton::clicked, this, [this] { SelectClick(); });
    // A move to another row and a fresh load can both change the focused project, so both signals
    // renew the parameter filter.
    connect(ADOQuery_select_project, &ado::DataSet::currentRowChanged, this, [this] { FollowProject(); });
    connect(ADOQuery_select_project, &ado::DataSet::opened, this, [this] { FollowProject(); });
    ui->Splitter1->setStretchFactor(0, 3);
    ui->Splitter1->setStretchFactor(1, 1);
}

Tfrm_SetProcess::~Tfrm_SetProcess()
{
    // Leaves the global pointer alone when it refers to another instance.
    if (frm_SetProcess == this)
        frm_SetProcess = nullptr;
}

QObject* Tfrm_SetProcess::callerQuery() const { return CallerQuery.data(); }
// An object that is not a dataset becomes null; SelectClick tests for that before using it.
void Tfrm_SetProcess::setCallerQuery(QObject* Query) { CallerQuery = qobject_cast<ado::DataSet*>(Query); }

void Tfrm_SetProcess::BuildGrids()
{
    auto* projects = new grid::Grid(ui->PanelGrid);
    projects->setObjectName(QStringLiteral("DBGrid_PROGECTS"));
    ui->PanelGrid->layout()->addWidget(projects);
    grid::BandedTableView* view = DBGrid_PROGECTSDBBandedTableView1 =
        projects->addView<grid::BandedTableView>(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1"));
    const int band = view->addBand(QStringLiteral("Список проектов-заказов"));
    // The column name is kept apart from the field because the start and finish fields each feed
    // two columns, one for the date and one for the time. A lookup by field could not tell them
    // apart, so the code below uses column names.
    struct ColumnDef { const char* name; const char* field; const char* caption; int width; bool visible; };
    const ColumnDef columns[] = {
        {"ID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", " ", 50, true},
        {"NAME_PROJECT", "NAME_PROJECT", "Тип проекта", 150, true},
        {"COMPANY_NAME", "COMPANY_NAME", "Контрагент", 190, true},
        {"DATE_START_PROJECT", "DATE_START_PROJECT", "Начало", 85, true},
        {"TIME_START_PROJECT", "DATE_START_PROJECT", "Время начала", 70, false},
        {"DATE_CREATE_PROGECT", "DATE_CREATE_PROGECT", "Добавлен", 85, true},
        {"DATE_FINAL_PROJECT", "DATE_FINAL_PROJECT", "Завершение", 85, true},
        {"TIME_FINAL_PROJECT", "DATE_FINAL_PROJECT", "Время завершения", 70, false},
        {"PRIZNAK_PROJECT", "PRIZNAK_PROJECT", "Статус", 120, true},
        {"MANAGER_NAME_VED", "MANAGER_NAME_VED", "Ответственный", 150, true},
        {"SUM_PR", "SUM_PR", "Выполнено %", 80, false},
        {"DATE_CHANCH", "DATE_CHANCH", "Дата изменения", 110, false},
    };
    for (const ColumnDef& c : columns) {
        grid::Column* column = view->addColumn(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1") + QLatin1String(c.name));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setVisible(c.visible);
        column->setBand(band);
    }
    // The name must be one from the table above, as the column found is used without a check.
    auto format = [view](const char* name, grid::EditorKind kind, const QString& f) {
        grid::EditorProperties e = grid::EditorProperties::ofKind(kind);
        e.displayFormat = f;
        view->columnByName(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1") + QLatin1String(name))->setEditor(e);
    };
    for (const char* date : {"DATE_START_PROJECT", "DATE_CREATE_PROGECT", "DATE_FINAL_PROJECT"})
        format(date, grid::EditorKind::Date, QStringLiteral("dd.MM.yyyy"));
    for (const char* time : {"TIME_START_PROJECT", "TIME_FINAL_PROJECT"})
        format(time, grid::EditorKind::Time, QStringLiteral("HH:mm"));
    format("DATE_CHANCH", grid::EditorKind::DateTime, QStringLiteral("dd.MM.yyyy HH:mm"));
    view->columnByName(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1SUM_PR"))->OnGetDisplayText =
        [](grid::Column*, int, QString& text) {
            // A project without a progress figure keeps an empty cell instead of a lone percent
            // sign; "45" becomes "45 %".
            if (!text.isEmpty())
                text += QStringLiteral(" %");
        };
    grid::Column* count = view->columnByName(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1NAME_PROJECT"));
    count->setFooterSummary(grid::SummaryKind::Count);
    count->setFooterFormat(QStringLiteral("В списке всего: %1"));
    view->setFooter(true);
    view->setEditing(false);
    view->setDataSource(DataSource_select_project);
    grid::Column* finish = view->columnByName(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT"));
    view->OnCustomDrawCell = [this, finish](grid::TableView*, grid::TableView::CellDraw& cell) {
        // The focused cell keeps the grid's own highlight.
        if (cell.focused || cell.record < 0)
            return;
        // An exception must not leave a paint handler, so a failed read only costs the row its
        // colour.
        try {
            ado::Query* q = ADOQuery_select_project;
            // a final state (any of them, known before the projects page has looked one up)
            const QVariant state = q->value(cell.record, q->fieldIndex(QStringLiteral("ID_PRIZNAK_PROJECT")));
            const QVariant final = q->value(cell.record, q->fieldIndex(QStringLiteral("FINAL_PRIZNAK_PROJECT")));
            // A project is final if its state is the data module's final state or if that state's
            // FINAL field reads as true. Such rows keep the grid's colours even when their finish
            // date has passed; a project without a state is never taken as final.
            if (!state.isNull()
                && (state.toInt() == DataModule1->FinalProjectStateId
                    || final.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0))
                return;
            // The whole row gets this colour first, and the finish date cell may then replace it.
            cell.background = NotFinalColour;
            if (cell.column == finish) {
                const QVariant end = q->value(cell.record, q->fieldIndex(QStringLiteral("DATE_FINAL_PROJECT")));
                // Only the days are compared: a project due today is not overdue whatever its
                // time, one due yesterday is. Without a finish date the cell keeps the colour of
                // the row.
                if (!end.isNull() && end.toDateTime().date() < QDate::currentDate())
                    cell.background = OverdueColour;
            }
        } catch (...) {
            // the grid's own colours
        }
    };
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        SelectClick();
    };
    // The filter sits on the project table alone, so Enter in the parameter grid keeps its usual
    // meaning.
    view->tableWidget()->installEventFilter(this);

    // the parameters of the focused project
    auto* properties = new grid::Grid(ui->PanelProperties);
    properties->setObjectName(QStringLiteral("DBGrid_PROPERTIES"));
    ui->PanelProperties->layout()->addWidget(properties);
    grid::TableView* p = DBGrid_PROGECTSDBTableView1 = properties->addView<grid::TableView>(QStringLiteral("DBGrid_PROGECTSDBTableView1"));
    const ColumnDef parameterColumns[] = {
        {"PROPERTIES_PROGECT", "PROPERTIES_PROGECT", "Параметр", 250, true},
        {"VALUES_PROPERTIES_PROGECT", "VALUES_PROPERTIES_PROGECT", "Значение", 350, true},
        {"MANAGER_NAME_CHANCH_VALUE", "MANAGER_NAME_CHANCH_VALUE", "Изменил", 180, true},
    };
    for (const ColumnDef& c : parameterColumns) {
        grid::Column* column = p->addColumn(QStringLiteral("DBGrid_PROGECTSDBTableView1") + QLatin1String(c.name));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
    }
    // Only the value can be typed; the name of who changed it is filled in by the query's
    // BeforePost.
    p->columnByFieldName(QStringLiteral("PROPERTIES_PROGECT"))->setReadOnly(true);
    p->columnByFieldName(QStringLiteral("MANAGER_NAME_CHANCH_VALUE"))->setReadOnly(true);
    grid::Column* value = p->columnByFieldName(QStringLiteral("VALUES_PROPERTIES_PROGECT"));
    grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    e.alwaysShowButton = true;
    // The button opens the value dialog, while the cell itself can still be typed into.
    e.onButtonClick = [this](QObject*, int) { ParameterValueClick(); };
    value->setEditor(e);
    grid::Column* name = p->columnByFieldName(QStringLiteral("PROPERTIES_PROGECT"));
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setFooterFormat(QStringLiteral("Всего параметров: %1"));
    p->setFooter(true);
    p->setColumnAutoWidth(true);
    p->setEditing(true);
    p->setEmptyText(QStringLiteral("<Список параметров пуст>"));
    p->setDataSource(DataSource_SELECT_PROPERTIES);
    // Errors from typing in the grid are shown here; those from the dialog's value are shown by
    // ParameterValueClick.
    p->setOwnEditErrorHandler([](const QString& message) { DataModule1->ShowPlainMessage(message); });
}

void Tfrm_SetProcess::FollowProject()
{
    ado::Query* q = ADOQuery_select_project;
    // Becomes 0 when the project list is closed or empty, so parameters of the previously focused
    // project no longer match.
    m_shownProject = q->active() && !q->isEmpty() ? q->fieldByName(ProjectKey).asInteger() : 0;
    ado::Query* p = ADOQuery_SELECT_PROPERTIES;
    // The filter captures this and not the number, so it compares with the project focused at the
    // time it runs. It works on rows already loaded, which makes moving through the projects
    // cheap.
    DBGrid_PROGECTSDBTableView1->setRecordFilter([this, p](int record) {
        // Opening the projects triggers this method while the parameters are still closed, so the
        // column may be missing; a row is then hidden.
        const int column = p->fieldIndex(ProjectKey);
        return column >= 0 && p->value(record, column).toInt() == m_shownProject;
    });
}

void Tfrm_SetProcess::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A repeated show event must not throw away a search or the focused row.
    if (!m_shown) {
        m_shown = true;
        Reset();
    }
}

// This text and the one for the parameters end with the same read filter, so the parameters loaded
// belong to projects the user may read. Both end inside the WHERE and can be extended with AND.
QString Tfrm_SetProcess::ProjectBaseSql() const { return ProjectSelectSql + ReadableProjects(); }
QString Tfrm_SetProcess::PropertiesBaseSql() const { return PropertiesSelectSql + ReadableProjects(); }

void Tfrm_SetProcess::OpenLists()
{
    ADOQuery_select_project->open();
    // the parameters follow the projects
    ADOQuery_SELECT_PROPERTIES->open();
    // The opened signal already set the filter, but before the parameters were loaded, so it is
    // set again.
    FollowProject();
}

// Loads the list anew without any search, either for CompanyId alone or, with the button checked,
// for all counterparties. Also serves as the way back from a search.
void Tfrm_SetProcess::Reset()
{
    ado::Query* projects = ADOQuery_select_project;
    ado::Query* parameters = ADOQuery_SELECT_PROPERTIES;
    // Both are closed before their SQL changes, so the two grids do not show rows from different
    // selections.
    projects->close();
    parameters->close();
    QString projectSql = ProjectBaseSql();
    QString parameterSql = PropertiesBaseSql();
    const bool all = ui->dxBarButtonAllCompany->isChecked();
    if (!all) {
        projectSql += CompanyCondition;
        parameterSql += CompanyCondition;
    }
    projects->setSql(projectSql);
    // The sort order has to come after the company condition. It sorts by position, so it depends
    // on the second column of the parameter table.
    parameters->setSql(parameterSql + QStringLiteral(" ORDER BY 2"));
    if (!all)
        for (ado::Query* q : {projects, parameters}) {
            // The parameter exists only when CompanyCondition was added, hence the same test as
            // above.
            q->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
            q->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        }
    OpenLists();
    {
        const QSignalBlocker blocker(ui->suiEdit1);
        ui->suiEdit1->clear();
    }
    ui->cxButtonClear->hide();
}

void Tfrm_SetProcess::SearchClick()
{
    const QString text = ui->suiEdit1->text();
    // Searching for nothing means going back to the unsearched list.
    if (text.isEmpty()) {
        Reset();
        return;
    }
    // Shown before the checks below, so the way back is offered even if the search stops at one of
    // them.
    ui->cxButtonClear->show();
    // The lists stay as they were, as nothing has been closed yet.
    if (ui->suiComboBox1->currentText().isEmpty()) {
        DataModule1->ShowInfoMessage(NoAreaText);
        return;
    }
    // the counterparty page's condition of the area; the text reaches it as a pattern
    // matched literally, and the search is not held to the counterparty
    const int area = std::max(ui->suiComboBox1->currentIndex(), 0) + 1;
    // Without a main window link, or for an area that yields no condition, the text is empty and
    // the search ends with the lists unchanged. This also guarantees that the link is not null
    // where it is used further down.
    const QString condition = MainWindowLink ? MainWindowLink->BuildCompanyKeywordFilter(area) : QString();
    if (condition.isEmpty())
        return;
    ado::Query* projects = ADOQuery_select_project;
    ado::Query* parameters = ADOQuery_SELECT_PROPERTIES;
    projects->close();
    parameters->close();
    // the matching counterparties are found first, once, and their projects looked up by
    // key (the planner would otherwise walk every readable project before the condition)
    const QString matching = QStringLiteral(" AND LIST_PROJECT_COMPANY.ID_COMPANY = ANY (ARRAY(SELECT COMPANY.ID_COMPANY "
                                            "FROM COMPANY WHERE ") + condition + QStringLiteral("))");
    // The read filter still applies, but CompanyCondition is left out, so the matches may belong
    // to any counterparty.
    projects->setSql(ProjectBaseSql() + matching);
    // Comes after setSql, whose text names these parameters. The typed text travels as parameter
    // values and does not become part of the SQL.
    MainWindowLink->SetCompanyKeywordParameters(projects->parameters(), text);
    projects->open();
    // the parameters of the projects found, by their keys (the condition is not run twice)
    QStringList keys;
    // Looked up once, because the column index is the same for each row.
    const int key = projects->fieldIndex(ProjectKey);
    projects->forEachRow([&](int row) { keys << QString::number(projects->value(row, key).toInt()); });
    // Needs no read filter of its own, since the keys come from projects that have already passed
    // it.
    parameters->setSql(QStringLiteral("SELECT LIST_PROPERTIES_PROGECT_COMPANY.* FROM LIST_PROPERTIES_PROGECT_COMPANY"
                                      " WHERE LIST_PROPERTIES_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY = ANY "
                                      "(string_to_array(:PROJECTS, ',')::integer[]) ORDER BY 2"));
    // Keys 12, 15 and 40 travel as the one text "12,15,40", which the database splits into an
    // integer array. If no project was found the array is empty and no parameter matches.
    parameters->paramByName(QStringLiteral("PROJECTS")).setValue(keys.join(QLatin1Char(',')));
    parameters->open();
    // The filter set while the projects opened came before these parameters were loaded.
    FollowProject();
}

void Tfrm_SetProcess::ClearClick() { Reset(); }

// Lets the user choose a value for the focused parameter in a modal dialog and stores it straight
// away. Opening the dialog and posting have separate try blocks, because only a failed post leaves
// a change to undo and an error to show.
void Tfrm_SetProcess::ParameterValueClick()
{
    ado::Query* p = ADOQuery_SELECT_PROPERTIES;
    if (!p->active() || p->isEmpty())
        return;
    try {
        TModalWindow values(QStringLiteral("Tfrm_SelectValuePrametrs"), true);
        values.Set("ParameterId", p->fieldByName(QStringLiteral("ID_LIST_PROPERTIES_PROGECT")).asInteger());
        // Kind 3 makes the dialog return the text in SelectedValue; writing the row stays with
        // this method.
        values.Set("CallerKind", 3);
        values.SetObject("CallerDataSet", p);
        // isValid asks whether there is a value, not whether it has content: a chosen empty text
        // is valid and clears the parameter.
        if (values.ShowModal() != QDialog::Accepted || !values.Get("SelectedValue").isValid())
            return;
        const QVariant value = values.Get("SelectedValue");
        // The button sits in an editable cell, so the row may already be in edit.
        if (p->state() == ado::DataSetState::Browse)
            p->edit();
        p->fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).setValue(value);
    } catch (const std::exception&) {
        return;   // the value stays as it was
    }
    // written at once: the window may close before the row is left
    try {
        p->post();
    } catch (const std::exception& e) {
        // Brings the row back to its stored value before the message appears, so no failed change
        // is left pending behind it.
        p->cancel();
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_SetProcess::SelectClick()
{
    ado::Query* q = ADOQuery_select_project;
    // an empty list chooses nothing: the caller keeps its project
    if (!q->active() || q->isEmpty()) {
        close();
        return;
    }
    // Read before the caller's query is touched and used by both branches below.
    const int project = q->fieldByName(ProjectKey).asInteger();
    // These kinds expect a query on one project key. It is closed, given the new key and opened
    // again, so the caller sees the chosen project in its own dataset.
    if ((CallerKind == 1 || CallerKind == 4 || CallerKind == 5) && CallerQuery) {
        CallerQuery->close();
        // A dataset that is not a query has no parameter to set and is only reopened.
        if (auto* caller = qobject_cast<ado::Query*>(CallerQuery.data()))
            caller->paramByName(ProjectKey).setValue(project);
        CallerQuery->open();
    } else if (CallerKind == 6) {
        // Kind 6 stores the project directly in the contact whose key is TaskId, so it works
        // without a caller's query too.
        try {
            // The command object belongs to the data module and is not this window's own, so its
            // text is set before each use and the parameters after it.
            ado::Command* command = DataModule1->ADOCommand_all;
            command->setCommandText(QStringLiteral(
                "UPDATE LIST_CONTACT_COMPANY SET ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"
                " WHERE ID_CONTACT = :ID_CONTACT"));
            command->paramByName(ProjectKey).setValue(project);
            command->paramByName(QStringLiteral("ID_CONTACT")).setValue(TaskId);
            command->execute();
            // Runs after the update, so the reloaded list already holds the new project and
            // returns to the same contact.
            if (CallerQuery)
                DataModule1->ReopenAndLocate(TaskId, CallerQuery, QStringLiteral("ID_CONTACT"));
        } catch (const std::exception& e) {
            // The failure is shown, then the window closes as it does after a success.
            DataModule1->ShowInfoMessage(UpdateFailedText + ExceptionText(e));
        }
    }
    close();
}

bool Tfrm_SetProcess::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == DBGrid_PROGECTSDBBandedTableView1->tableWidget() && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // The project grid is not editable, so Enter can choose at once without asking whether an
        // editor is open.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SelectClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
