// The projects and documents tabs of the counterparty cards: the projects with their
// parameters under them (edited in place), the project commands and colours; the
// documents with their goods lines under them, opening, printing and the warnings of a
// missing final state.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace {

const QString ProjectListEmpty = QStringLiteral("Список [проeктов] не заполнен, проeкт не указан.");   // Latin "e"


// a detail list shown in a grid of its own under the tab's grid, filtered to the
// master's current row
grid::TableView* addDetailGrid(QWidget* Page, const QString& GridName, const QString& ViewName, ado::Query* Detail,
                               ado::Query* Master, const QString& Key, QObject* Owner,
                               std::initializer_list<std::pair<const char*, const char*>> Columns)
{
    // The detail query holds the rows of all the master's records at once, and a record filter
    // shows those of the current one. Moving through the master therefore changes the filter, not
    // the detail's SQL, and the detail has to contain the field named by Key.
    auto* g = new grid::Grid(Page);
    g->setObjectName(GridName);
    auto* view = g->addView<grid::TableView>(ViewName);
    for (const auto& [field, caption] : Columns) {
        grid::Column* c = view->addColumn(ViewName + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setCaption(QString::fromUtf8(caption));
    }
    view->setDataSource(new ado::DataSource(Detail, Owner));
    view->setFooter(true);
    // Set once by hand for the row that is current now, since the signal below reports later moves
    // only.
    view->setRecordFilter(TMainWindowLink::DetailRecordFilter(Master, Detail, Key));
    // Everything is captured by value because the lambda outlives this call. The view is the
    // receiver, so the connection goes with it; Master and Detail have to live at least as long as
    // the view.
    QObject::connect(Master, &ado::DataSet::currentRowChanged, view, [view, Master, Detail, Key] {
        view->setRecordFilter(TMainWindowLink::DetailRecordFilter(Master, Detail, Key));
    });
    // The new grid is itself a child of the page by now, but findChild walks the direct children
    // in creation order and meets the tab's own grid first. With the tool bar at 0 and that grid
    // at 1, the detail lands at 2, above the read-only note that follows.
    if (auto* box = qobject_cast<QBoxLayout*>(Page->layout()))
        box->insertWidget(box->indexOf(Page->findChild<grid::Grid*>(QString(), Qt::FindDirectChildrenOnly)) + 1, g);
    return view;
}

} // namespace

// --- projects ---

void TCompanyCard::BuildProjectTab()
{
    // BuildTabs must have run: the tab, its buttons and its tool bar are used without a null test.
    // The texts set here replace the common ones given there.
    TCardTab* projects = Tab(QStringLiteral("projects"));
    const bool fiz = Kind().PrivatePerson;
    projects->AddButton->setText(fiz ? QStringLiteral("Добавить") : QStringLiteral("Добавить новый проект"));
    projects->OpenButton->setText(fiz ? QStringLiteral("Подробнее") : QStringLiteral("Подробнее о проекте"));
    projects->ExportButton->setToolTip(QStringLiteral("Экспорт таблицы"));
    projects->Add = [this] { ProjectAddClick(); };
    projects->Open = [this, projects] {
        // nothing happens on an empty list
        if (projects->List->active() && !projects->List->isEmpty())
            DataModule1->OpenProjectCard(FocusedValue(*projects, QStringLiteral("ID_LIST_PROJECT_COMPANY")).toInt(),
                                         projects->List, false, projects->View);
    };
    auto* bar = projects->Page->findChild<QToolBar*>(QStringLiteral("projectsToolBar"));
    QAction* move = AddTabCommand(*projects, QStringLiteral("projectsMoveDates"), QStringLiteral("Перенести"),
                                  [this] { ProjectMoveDatesClick(); }, false);
    QAction* history = AddTabCommand(*projects, QStringLiteral("projectsHistory"), QStringLiteral("История"),
                                     [this] { ProjectHistoryClick(); }, false);
    QAction* document = AddTabCommand(*projects, QStringLiteral("projectsDocument"), QStringLiteral("Документ"),
                                      [this] { ProjectDocumentClick(); }, false);
    document->setToolTip(QStringLiteral("Выписать документ на основании проекта"));
    bar->insertActions(projects->ColumnsButton, {move, history, document});
    QAction* group = AddTabCommand(*projects, QStringLiteral("projectsGroupBox"), QStringLiteral("Группировка"),
                                   [projects] { DataModule1->ToggleBandedGroupByBox(projects->View); }, true, false);
    group->setToolTip(QStringLiteral("Показать панель группировки"));

    // the parameters of all the counterparty's projects; the focused project's under the grid
    ADOQuery_SELECT_PROPERTIES = NewQuery(
        QStringLiteral("ADOQuery_SELECT_PROPERTIES"),
        QStringLiteral("SELECT LIST_PROPERTIES_PROGECT_COMPANY.* FROM LIST_PROPERTIES_PROGECT_COMPANY "
                       "INNER JOIN LIST_PROJECT_COMPANY ON LIST_PROPERTIES_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY = "
                       "LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY WHERE LIST_PROJECT_COMPANY.ID_COMPANY = :ID_COMPANY "
                       "ORDER BY 2"),
        QStringLiteral("LIST_PROPERTIES_PROGECT_COMPANY"), QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY"));
    // The query behind this grid loads the parameters of the whole counterparty through its
    // ID_COMPANY parameter; the filter on ID_LIST_PROJECT_COMPANY picks the focused project's. The
    // columns given a blank caption are hidden by the loop below.
    DBGrid_PROGECTSDBTableView1 = addDetailGrid(
        projects->Page, QStringLiteral("DBGrid_PROGECTS_PARAMETERS"), QStringLiteral("DBGrid_PROGECTSDBTableView1"),
        ADOQuery_SELECT_PROPERTIES, projects->List, QStringLiteral("ID_LIST_PROJECT_COMPANY"), this,
        {{"PROPERTIES_PROGECT", "Параметр"}, {"VALUES_PROPERTIES_PROGECT", "Значение"},
         {"MANAGER_NAME_CHANCH_VALUE", "Изменил"}, {"ID_LIST_PROPERTIES_PROGECT_COMPANY", ""},
         {"ID_LIST_PROJECT_COMPANY", ""}, {"ID_LIST_PROPERTIES_PROGECT", ""}, {"MANAGER_NAME_CREATOR", ""}});
    grid::TableView* parameters = DBGrid_PROGECTSDBTableView1;
    parameters->setEditing(true);
    for (grid::Column* c : parameters->columns())
        if (c->caption().isEmpty())
            c->setVisible(false);
    // Of the three columns still visible, these two are locked, which leaves
    // VALUES_PROPERTIES_PROGECT open for editing.
    for (const char* field : {"PROPERTIES_PROGECT", "MANAGER_NAME_CHANCH_VALUE"})
        parameters->columnByFieldName(QLatin1String(field))->setReadOnly(true);
    grid::Column* name = parameters->columnByFieldName(QStringLiteral("PROPERTIES_PROGECT"));
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setFooterFormat(QStringLiteral("Всего параметров: %1"));
    name->setWidth(220);
    grid::EditorProperties value = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    value.onButtonClick = [this](QObject*, int) { ProjectParameterValueClick(); };
    parameters->columnByFieldName(QStringLiteral("VALUES_PROPERTIES_PROGECT"))->setEditor(value);
    ADOQuery_SELECT_PROPERTIES->BeforePost = [this](ado::DataSet&) { ProjectParameterBeforePost(); };
    // a value waits in the row until Enter stores it
    parameters->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    // The value leaves the cell editor first and the row is posted second; ProjectParameterSave
    // alone would post the row without the text still being typed.
    parameters->OnEditKeyDown = [this](grid::TableView* view, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            view->postEditor();
            ProjectParameterSave();
        }
    };
    // the edit guard asks the right on the project the parameter belongs to
    parameters->OnEditing = [this, projects](grid::TableView*, grid::Column*, bool& allow) {
        // Runs before a cell goes into editing. Without a connection window both ids are 0, and
        // without a parameter row the project is a null variant, which toInt turns into 0;
        // CanEditRecord is asked with those zeros all the same.
        try {
            const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
            const int groupId = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
            const QVariant project = ADOQuery_SELECT_PROPERTIES->active() && !ADOQuery_SELECT_PROPERTIES->isEmpty()
                                         ? ADOQuery_SELECT_PROPERTIES->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).value()
                                         : QVariant();
            allow = DataModule1->CanEditRecord(3, userId, groupId, CurrentCompanyId(), project.toInt());
            // The note is set both ways, so it disappears again once editing is tried on a row
            // where it is allowed. It belongs to the projects tab, though this guard sits on the
            // parameters grid.
            if (projects->ReadOnlyNote)
                projects->ReadOnlyNote->setVisible(!allow);
        } catch (const std::exception& e) {
            // When the right cannot be determined, editing is refused and the reason shown, so an
            // error in the check does not open the row.
            DataModule1->ShowInfoMessage(
                QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ") + ExceptionText(e));
            allow = false;
        }
    };

    // after each opening: the parameters read again, the final state looked up
    ChainAfter(projects->List->AfterOpen, [this](ado::DataSet&) {
        // A failure to read the parameters is swallowed so that the final-state lookup below still
        // runs.
        try {
            ReopenForCompany(ADOQuery_SELECT_PROPERTIES);
        } catch (const std::exception&) {
        }
        // The result is kept in the shared data module, so the projects list opened last decides
        // it. 0 stands for no state marked as final, and since this hangs on AfterOpen, the
        // warning comes back each time the list is reopened until a state is marked.
        DataModule1->FinalProjectStateId = FinalStateId(QStringLiteral("LIST_SPR_PRIZNAK_PROJECT"),
                                                        QStringLiteral("ID_PRIZNAK_PROJECT"));
        if (DataModule1->FinalProjectStateId == 0)
            DataModule1->ShowInfoMessage(QStringLiteral(
                "ВНИМАНИЕ в справочнике [Статусы проeктов] не отмечен статус,  являющийся показателем завершения "
                "[Проeкта]. Для избежание не корректного определения статусов, укажите в Вашем справочнике [Статусы "
                "проeктов] какой именно статус является показателем завершения. Закладка  [Справочники][Проeкты]"
                "[Статусы проeктов]."));
    });

    // unfinished projects: the state in dark red, a passed end on light red
    projects->View->OnCustomDrawCell = [](grid::TableView* view, grid::TableView::CellDraw& cell) {
        if (cell.focused || cell.record < 0 || !cell.column)
            return;
        // An exception must not leave the drawing code, hence the outer catch: a cell that fails
        // to evaluate goes without the remaining colouring. The focused cell was left out above
        // and keeps the look of the focus.
        try {
            ado::DataSet* ds = view->dataSet();
            // The state is taken from the record being drawn, by row number, because the dataset's
            // current row is the focused one and must not move during painting.
            const QVariant state = ds->value(cell.record, ds->fieldIndex(QStringLiteral("ID_PRIZNAK_PROJECT")));
            ado::Query* finals = DataModule1->ADOQuery_SELECT_ID_STATUS_FINAL_PROCESS;
            // The list of final states is opened on first use and then stays open for the cells
            // drawn later. It belongs to the data module, so a newly marked state shows here after
            // the query is reopened.
            if (!finals->active()) {
                if (!finals->connection())
                    finals->setConnection(DataModule1->ADOConnection1);
                finals->open();
            }
            bool finished = false;
            const int key = finals->fieldIndex(QStringLiteral("ID_PRIZNAK_PROJECT"));
            // A project with no state matches nothing and counts as unfinished. For example, with
            // final states 4 and 7, state 7 sets finished and the cell keeps its colours, while
            // state 2 goes on to the colouring.
            finals->forEachRow([&](int row) {
                if (!state.isNull() && finals->value(row, key).toInt() == state.toInt())
                    finished = true;
            });
            if (finished)
                return;
            const QString field = cell.column->fieldName();
            if (field.compare(QLatin1String("ID_PRIZNAK_PROJECT"), Qt::CaseInsensitive) == 0)
                cell.text = QColor(128, 0, 0);
            if (field.compare(QLatin1String("DATE_FINAL_PROJECT"), Qt::CaseInsensitive) == 0) {
                const QVariant finish = ds->value(cell.record, ds->fieldIndex(QStringLiteral("DATE_FINAL_PROJECT")));
                // The comparison is to the moment, not to the day: an end date stored without a
                // time means midnight, so it already counts as passed during that day. A project
                // without an end date gets no background.
                if (!finish.isNull() && finish.toDateTime() < QDateTime::currentDateTime())
                    cell.background = QColor(255, 102, 102);
            }
        } catch (...) {
        }
    };
}

void TCompanyCard::ProjectAddClick()
{
    // The dialog is created by class name and its properties are set by name before ShowModal, so
    // a renamed property is not caught by the compiler. Both steps stand inside the try, so a
    // failure at either ends in a message.
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_AddNewProject"), true);
        dialog.Set("CompanyId", CurrentCompanyId());
        dialog.SetObject("CallerProjectQuery", ADOQuery_select_project);
        dialog.Set("CallerKind", 2);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void TCompanyCard::ProjectMoveDatesClick()
{
    TCardTab* projects = Tab(QStringLiteral("projects"));
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_PerenosDateEndProgect"), true);
        dialog.SetObject("CallerProjectQuery", projects->List);
        dialog.Set("ProjectId", FocusedValue(*projects, QStringLiteral("ID_LIST_PROJECT_COMPANY")).toInt());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

void TCompanyCard::ProjectHistoryClick()
{
    TCardTab* projects = Tab(QStringLiteral("projects"));
    if (MainWindowLink)
        MainWindowLink->ShowProjectHistory(projects->Source, projects->List, QStringLiteral("Ошибка вызова окна  "));
}

void TCompanyCard::ProjectDocumentClick()
{
    TCardTab* projects = Tab(QStringLiteral("projects"));
    // An empty list is reported before the main window is looked at, because the company and the
    // project both come from the focused row.
    if (!projects->List->active() || projects->List->isEmpty()) {
        DataModule1->ShowInfoMessage(ProjectListEmpty);
        return;
    }
    // The company is taken from the project row, not from the card. Unlike the calls of
    // OpenDocumentCard made by the documents tab, no list is passed and the third argument is
    // true, with the project's id next to last and 0 at the end.
    if (MainWindowLink)
        MainWindowLink->OpenDocumentCard(FocusedValue(*projects, QStringLiteral("ID_COMPANY")).toInt(), nullptr, true,
                                         false, FocusedValue(*projects, QStringLiteral("ID_LIST_PROJECT_COMPANY")).toInt(),
                                         0);
}

void TCompanyCard::ProjectParameterValueClick()
{
    if (MainWindowLink)
        MainWindowLink->PickProjectParameterValue(ADOQuery_SELECT_PROPERTIES, 3);
}

void TCompanyCard::ProjectParameterSave()
{
    ado::Query* p = ADOQuery_SELECT_PROPERTIES;
    if (!p->active() || p->isEmpty())
        return;
    try {
        // postEditor has already put the value into the row; edit() makes sure the dataset is in
        // the editing state that post() needs. post() then fires BeforePost, where
        // ProjectParameterBeforePost stamps the row.
        p->edit();
        p->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void TCompanyCard::ProjectParameterBeforePost()
{
    TMainWindowLink::StampProjectParameter(ADOQuery_SELECT_PROPERTIES, ADOQuery_select_project);
}

// --- documents ---

void TCompanyCard::BuildDocumentTab()
{
    TCardTab* documents = Tab(QStringLiteral("documents"));
    const bool fiz = Kind().PrivatePerson;
    documents->AddButton->setText(QStringLiteral("Добавить новый документ"));
    documents->OpenButton->setText(fiz ? QStringLiteral("Подробнее") : QStringLiteral("Подробнее о документе"));
    documents->ColumnsButton->setText(fiz ? QStringLiteral("Поля таблицы") : QStringLiteral("Таблица колонок"));
    documents->Open = [this, documents] {
        if (MainWindowLink)
            MainWindowLink->OpenDocumentCard(CurrentCompanyId(), documents->List, false, false,
                                             FocusedValue(*documents, QStringLiteral("ID_LIST_PROJECT_COMPANY")).toInt(),
                                             FocusedValue(*documents, QStringLiteral("ID_DEAL")).toInt());
    };
    auto* bar = documents->Page->findChild<QToolBar*>(QStringLiteral("documentsToolBar"));
    QAction* print = AddTabCommand(*documents, QStringLiteral("documentsPrint"), QStringLiteral("Печать"),
                                   [this] { DocumentPrintClick(); }, false);
    bar->insertAction(documents->ExportButton, print);
    QAction* group = AddTabCommand(*documents, QStringLiteral("documentsGroupBox"), QStringLiteral("Группировка"),
                                   [documents] { DataModule1->ToggleBandedGroupByBox(documents->View); }, !fiz, false);
    group->setToolTip(QStringLiteral("Показать панель группировки"));
    // These two are appended to the five commands BuildTabs put into the menu, whereas the files
    // tab rebuilds its menu from nothing.
    documents->PopupMenu->addActions({documents->SaveButton, documents->ExportButton});

    // the goods lines of the counterparty's documents; the focused document's under the grid
    ADOQuery_tovar = NewQuery(QStringLiteral("ADOQuery_tovar"),
                              QStringLiteral("SELECT LIST_TOVAR_DOC.* FROM LIST_TOVAR_DOC INNER JOIN LIST_DOCUMENTS ON "
                                             "LIST_TOVAR_DOC.ID_DOC = LIST_DOCUMENTS.ID_DOC "
                                             "WHERE LIST_DOCUMENTS.ID_COMPANY = :ID_COMPANY"));
    // The goods query joins the documents to reach ID_COMPANY and returns the lines of the whole
    // counterparty; ID_DOC ties a line to the focused document.
    GridDBTableView_tovar = addDetailGrid(documents->Page, QStringLiteral("Grid_tovar"), QStringLiteral("GridDBTableView_tovar"),
                                          ADOQuery_tovar, documents->List, QStringLiteral("ID_DOC"), this,
                                          {{"TOVAR_DOC", "Наименование"}, {"ED_IZM_TOVAR", "Ед.изм."}, {"KOL_VO", "Кол-во"},
                                           {"PRICE", "Цена"}, {"SUMMA", "Сумма"}});
    grid::Column* goods = GridDBTableView_tovar->columnByFieldName(QStringLiteral("TOVAR_DOC"));
    goods->setFooterSummary(grid::SummaryKind::Count);
    goods->setFooterFormat(QStringLiteral("Всего записей: %1"));
    goods->setWidth(220);
    documents->View->columnByFieldName(QStringLiteral("SUMMA"))->setFooterSummary(grid::SummaryKind::Sum);
    documents->View->columnByFieldName(QStringLiteral("SUMMA"))->setFooterFormat(QStringLiteral("Всего в списке: %1"));

    // The goods lines are read again each time the documents list opens, so both lists stay on the
    // same counterparty. A failure there is swallowed, and the final document state is looked up
    // regardless; 0 means that none is marked.
    ChainAfter(documents->List->AfterOpen, [this](ado::DataSet&) {
        try {
            ReopenForCompany(ADOQuery_tovar);
        } catch (const std::exception&) {
        }
        DataModule1->FinalDocumentStateId = FinalStateId(QStringLiteral("PRIZNAK_DOCUMENTS"),
                                                         QStringLiteral("ID_PRIZNAK_DOCUMENT"));
        if (DataModule1->FinalDocumentStateId == 0)
            DataModule1->ShowInfoMessage(QStringLiteral(
                "ВНИМАНИЕ в справочнике [Статусы документа] не отмечен статус,  являющийся показателем закрытия "
                "[Документа]. Для избежание не корректного определения статусов, укажите в Вашем справочнике "
                "[Статусы документов] какой именно статус является показателем завершения. Закладка  [Справочники]"
                "[Формирование документов][Статусы документов]."));
    });

    // the legal card shows no project number that is empty or not above 0
    if (!fiz)
        documents->View->columnByFieldName(QStringLiteral("ID_LIST_PROJECT_COMPANY"))->OnGetDisplayText =
            [documents](grid::Column* column, int record, QString& text) {
                // The text alone is blanked; the stored value stays as it is. 0, -1 and null show
                // nothing, 15 keeps its normal text.
                const QVariant v = documents->View->value(record, column);
                if (v.isNull() || v.toInt() <= 0)
                    text.clear();
            };
}

void TCompanyCard::DocumentPrintClick()
{
    TCardTab* documents = Tab(QStringLiteral("documents"));
    if (MainWindowLink)
        MainWindowLink->OpenDocumentCard(CurrentCompanyId(), documents->List, false, true, 0, 0);
}
