// The finance page: the payments of a period, narrowed by direction or by the
// completed sign, with the lookups of the payment forms and signs reread after each
// opening; the page's commands, its cell edits and the colour of the expenses.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QStyle>

namespace {

// Keeps the payments list and its grid in step. Button_list_monyClick builds the SQL from the
// module text, the read filter, the period and the chosen narrowing, then opens the query; the
// hook set in BuildFinancePage runs after the opening and refills the lookup columns of the grid.
// BuildFinancePage therefore has to run before the first opening. Commands and callbacks are
// registered in the Finance page description, while cell edits go through SaveTickOrAskKeyChange,
// which decides whether the grid may post the value itself.
bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

} // namespace

const QString Tfrm_MainWindow::KeyScrollQuestion = QStringLiteral(
    "Был использован скроллинг выпадающего списка значений ключевого поля. Сохранить произведенные изменения в строке ?");

void Tfrm_MainWindow::BuildFinancePage()
{
    // Hooked to the query rather than to the list button, so the lookups are refreshed whichever
    // routine opens the list.
    ADOQuery_LIST_MONY->AfterOpen = [this](ado::DataSet&) { ADOQuery_LIST_MONYAfterOpen(); };
    BuildFinanceCommands();
}

void Tfrm_MainWindow::BuildFinanceCommands()
{
    // Shared start of two messages: the task command adds its own ending, the document command
    // uses it as it is. The lambdas copy the string because they run long after this function has
    // returned.
    const QString noCompany = QStringLiteral("Список [финансовых движений] не заполнен, не удалось определить контрагента");
    BarLargeButton_about_mony = NewPageCommand("BarLargeButton_about_mony", QStringLiteral("Подробнее"),
                                               QStyle::SP_FileDialogInfoView, [this] { BarLargeButton_about_monyClick(); });
    BarLargeButton_save_mony = NewPageCommand("BarLargeButton_save_mony", QStringLiteral("СОХРАНИТЬ"),
                                              QStyle::SP_DialogSaveButton, [this] { FinanceSaveClick(); });
    dxBarButtonMonyCompany = NewPageCommand("dxBarButtonMonyCompany", QStringLiteral("Контрагент"), QStyle::SP_DirHomeIcon,
                                            [this] { OpenRowCompanyCard(ADOQuery_LIST_MONY, DataSource_LIST_MONY); });
    dxBarButtonMonyTask = NewPageCommand("dxBarButtonMonyTask", QStringLiteral("Задача"), QStyle::SP_FileDialogNewFolder,
                                         [this, noCompany] {
                                             NewTaskForRowCompany(ADOQuery_LIST_MONY, noCompany + QStringLiteral(
                                                 " в задаче, укажите позицию либо выберите контрагента вручную."));
                                         });
    dxBarButtonMonyDocument = NewPageCommand("dxBarButtonMonyDocument", QStringLiteral("Выписать документ"),
                                             QStyle::SP_FileIcon,
                                             [this, noCompany] { NewDocumentForRowCompany(ADOQuery_LIST_MONY, noCompany); });
    dxBarButtonMonyCall = NewPageCommand("dxBarButtonMonyCall", QStringLiteral("Звонок"), QStyle::SP_MediaPlay,
                                         [this] { CallRowCompany(ADOQuery_LIST_MONY); });
    dxBarButtonMonyColumns = NewPageCommand("dxBarButtonMonyColumns", QStringLiteral("Выбрать поля таблицы"),
                                            QStyle::SP_FileDialogDetailedView,
                                            [this] { ChooseVisibleColumns(PageOf(TPageId::Finance)); });
    // The four commands that act on the row's counterparty go into both lists below; the save
    // command joins only the first one.
    const QList<QAction*> row{dxBarButtonMonyCompany, dxBarButtonMonyTask, dxBarButtonMonyDocument, dxBarButtonMonyCall};
    PlaceRowCommands("dxBarMoney", "dxBarSubItemMoneyTableMenu", ui->BarPopupMenu_mony, ui->BarLargeButton_ADD_FINANS,
                     QList<QAction*>{BarLargeButton_about_mony, BarLargeButton_save_mony} + row,
                     QList<QAction*>{BarLargeButton_about_mony} + row, dxBarButtonMonyColumns);

    // A reference, so the fields are written into the window's own page description and not into a
    // copy. BindPageRoutines comes after them and receives the filled description.
    TPageDescription& p = PageOf(TPageId::Finance);
    p.SaveButton = BarLargeButton_save_mony;
    p.Save = &Tfrm_MainWindow::FinanceSaveClick;
    p.SaveFailure = QStringLiteral("Не удалось внести изменения: ");
    p.Card = &Tfrm_MainWindow::BarLargeButton_about_monyClick;
    p.Add = &Tfrm_MainWindow::BarLargeButton_ADD_FINANSClick;
    p.Trash = &Tfrm_MainWindow::BarButton_trash5Click;
    p.TrashButton = ui->BarButton_trash5;
    p.ExportFileName = QStringLiteral("FinansList.xls");
    p.ListCaption = QStringLiteral("Финансы");
    BindPageRoutines(p);
    grid::TableView* view = GridDBBandedTableViewMONY;
    view->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) { GridEditKeyDown(PageOf(TPageId::Finance), key); };
    // The post flag is passed on by reference: a handler that stores the row itself clears it, and
    // for other columns it keeps the value the grid gave it.
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* c, bool& post) {
        GridDBBandedTableViewMONYEditValueChanged(c, post);
    };
    // an expense's direction on light red, unless the cell has the focus
    view->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& cell) {
        // Runs for each drawn cell, so the cheap tests on focus and column come before the query
        // is read. An exception is swallowed here, and the cell then keeps its usual background.
        try {
            if (cell.focused || !cell.column || cell.column->fieldName().compare(QLatin1String("NAPR_MONY"), Qt::CaseInsensitive) != 0)
                return;
            const int f = ADOQuery_LIST_MONY->fieldIndex(QStringLiteral("NAPR_MONY"));
            if (f >= 0 && ADOQuery_LIST_MONY->value(cell.record, f).toString() == QStringLiteral("РАСХОД"))
                cell.background = QColor(255, 210, 210);
        } catch (...) {
        }
    };
}

void Tfrm_MainWindow::FinanceSaveClick() { PageSave(PageOf(TPageId::Finance)); }

void Tfrm_MainWindow::BarLargeButton_ADD_FINANSClick()
{
    // Module 5 is also the number under which the list takes its main SQL and read filter, so the
    // three uses have to stay the same.
    if (DataModule1->ModuleRights.value(5).BlockAddButton)
        return;
    try {
        TModalWindow card(QStringLiteral("Tfrm_InsertMany"), false);
        card.SetObject("CallerQuery", ADOQuery_LIST_MONY).Set("CallerKind", 1);
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// A tick is stored at once and a refusal is let go; a payment sign picked in the cell
// asks first: yes stores it and reloads the list, no drops the row's changes.
void Tfrm_MainWindow::SaveTickOrAskKeyChange(ado::DataSet* List, grid::Column* Column, bool& Post,
                                             const QString& KeyField, void (Tfrm_MainWindow::*Reload)())
{
    // Without a column, or with one that is neither ID_CH nor KeyField, Post stays untouched and
    // the row is left alone.
    if (!Column)
        return;
    auto is = [Column](const QString& field) { return Column->fieldName().compare(field, Qt::CaseInsensitive) == 0; };
    if (is(QStringLiteral("ID_CH"))) {
        // Cleared because this branch posts the dataset itself; the grid must not post the same
        // value after it.
        Post = false;
        try {
            List->post();
        } catch (const std::exception&) {
            List->cancel();
        }
    } else if (is(KeyField)) {
        Post = false;
        if (!DataModule1->AskYesNo(KeyScrollQuestion)) {
            // Cancels the whole row, so edits made in its other cells before the sign was picked
            // are dropped too.
            List->cancel();
            return;
        }
        try {
            // The reload follows the post inside the same try: if the post throws, the list is not
            // reloaded and the row is still there to be cancelled.
            List->post();
            (this->*Reload)();
        } catch (const std::exception&) {
            // The exception may also come from the reload, when the post has already ended the
            // edit; the state test keeps cancel for a row still being edited.
            if (List->state() == ado::DataSetState::Edit)
                List->cancel();
        }
    }
}

void Tfrm_MainWindow::GridDBBandedTableViewMONYEditValueChanged(grid::Column* Column, bool& Post)
{
    SaveTickOrAskKeyChange(ADOQuery_LIST_MONY, Column, Post, QStringLiteral("ID_SUB_PRIZNAK_MANY"),
                           &Tfrm_MainWindow::dxBarButton250Click);
}

void Tfrm_MainWindow::FillFinanceLookupColumns()
{
    const struct {
        const char* column;
        ado::DataSet* list;
        const char* key;
        const char* text;
    } lookups[] = {
        {"GridDBBandedTableViewMONYID_PRIZNAK_MANY", DataModule1->ADOQuery_FORM_OPL, "ID_PRIZNAK_MANY", "DISCRIPTION"},
        {"GridDBBandedTableViewMONYID_SUB_PRIZNAK_MANY", DataModule1->ADOQuery_PRIZNAK_OPL, "ID_SUB_PRIZNAK_MANY",
         "DISCRIPTION_SUB_MANY"},
    };
    // The editor properties are taken as a copy, given new items and set back, so the other
    // settings of the column's editor survive. The column names must match those in the view,
    // since the result is used directly.
    for (const auto& l : lookups) {
        grid::Column* c = GridDBBandedTableViewMONY->columnByName(QLatin1String(l.column));
        grid::EditorProperties e = c->editor();
        e.lookupItems = LookupItemsOf(l.list, QLatin1String(l.key), QLatin1String(l.text));
        c->setEditor(e);
    }
}

QString Tfrm_MainWindow::PaymentListFilterSql() const
{
    // Each fragment starts with AND and can be appended to an existing WHERE clause. Filter 3, for
    // example, adds the test ID_SUB_PRIZNAK_MANY = 1, while 0 or an unlisted number adds nothing
    // and leaves the whole period.
    switch (PaymentListFilter) {
    case 1: return QStringLiteral(" AND ID_NAPR = 1 ");
    case 2: return QStringLiteral(" AND ID_NAPR = 2 ");
    case 3: return QStringLiteral(" AND LIST_MANYS.ID_SUB_PRIZNAK_MANY = 1 ");
    default: return QString();
    }
}

void Tfrm_MainWindow::Button_list_monyClick()
{
    if (!connected())
        return;
    // Closed first, because the connection and the text are replaced below. The pieces are joined
    // in order, and as the period starts with AND, the text before it must already hold a WHERE
    // condition.
    ADOQuery_LIST_MONY->close();
    ADOQuery_LIST_MONY->setConnection(DataModule1->ADOConnection1);
    ADOQuery_LIST_MONY->setSql(LoadModuleMainSql(5, ADOQuery_LIST_MONY) + DataModule1->ReadFilterOf(5)
                               + QStringLiteral(" AND LIST_MANYS.DATE_MANY between :DAT1 and :DAT2 ")
                               + PaymentListFilterSql());
    // Has to precede the parameters, which read the two date edits it is given.
    PreparePeriod(ui->DateEdit_mony1, ui->DateEdit_mony2);
    // BETWEEN includes both ends, so the times matter: with 1 to 31 March and times 00:00 and
    // 18:00, a payment of 31 March at 19:00 stays out.
    ADOQuery_LIST_MONY->paramByName(QStringLiteral("DAT1"))
        .setValue(QDateTime(ui->DateEdit_mony1->date(), ui->cxTimeEdit1->time()));
    ADOQuery_LIST_MONY->paramByName(QStringLiteral("DAT2"))
        .setValue(QDateTime(ui->DateEdit_mony2->date(), ui->cxTimeEdit2->time()));
    ADOQuery_LIST_MONY->open();
}

void Tfrm_MainWindow::ADOQuery_LIST_MONYAfterOpen()
{
    // Closing an active lookup makes open run its query again, so forms and signs changed since
    // the last opening are picked up. Both must be open before the columns are filled from them.
    for (ado::Query* lookup : {DataModule1->ADOQuery_FORM_OPL, DataModule1->ADOQuery_PRIZNAK_OPL}) {
        if (lookup->active())
            lookup->close();
        lookup->open();
    }
    FillFinanceLookupColumns();
}
