/*
 * Builds and runs the grid of payments linked to one deal. The constructor creates the view, its
 * columns and the commands, then hooks the list's events so that the save button follows the state
 * of the edit. DealOpened gives the list its SQL, RefreshClick opens or reloads it, and PageShown
 * settles whether adding is allowed. The module number 5 has to agree in the constructor,
 * DealOpened and PageShown, since the SQL and the rights are both looked up by it.
 */
#include "TDealPaymentsTab.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_TDealPaymentsTab.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

// The text starts with AND, so it has to follow another condition of a WHERE clause. Its :ID_DEAL
// parameter narrows the list to one deal.
const QString TDealPaymentsTab::DealCondition = QStringLiteral(" AND (LIST_MANYS.ID_DEAL = :ID_DEAL) ");

TDealPaymentsTab::TDealPaymentsTab(QWidget* Parent) : TDealCardTab(Parent), ui(std::make_unique<Ui::TDealPaymentsTab>())
{
    ui->setupUi(this);
    LayoutName = QStringLiteral("5_card_deal");
    CustomFieldsMessage = QStringLiteral("Системе не удалось зарегестрировать дополнительные поля данных в модуле [Финансы] ");
    Module = 5;
    ExportFile = QStringLiteral("ListFinances.xls");
    ChooserTitle = QStringLiteral("Финансовые движения");
    MoneyView = new grid::BandedTableView(this);
    MoneyView->setObjectName(QStringLiteral("cxGridMoneyDBBandedTableView1"));
    SetupPage(ui->dxBarMoney, ui->cxGridMoney, MoneyView, ui->LabelReadOnly, QStringLiteral("LIST_MANYS"),
              QStringLiteral("ID_MANY"), QStringLiteral("<Нет финансов>"));
    List->setObjectName(QStringLiteral("ADOQuery_Money"));
    Source->setObjectName(QStringLiteral("DataSource_Money"));

    const int band = MoneyView->addBand(QStringLiteral("Основное"));
    const struct {
        const char* field;
        const char* caption;
        bool shown;
    } columns[] = {{"ID_MANY", "ID", false},
                   {"NAPR_MONY", "Направление", true},
                   {"DATE_MANY", "Дата", true},
                   {"TIME_MONY", "Время", false},
                   {"NAME_SCHET", "Счет", true},
                   {"SUM_VALUTA", "Сумма валюта", true},
                   {"NAME_VALUTA", "Валюта", false},
                   {"KURS_PEREVOD", "Курс", false},
                   {"SUM_RUB", "Сумма", true},
                   {"TIP_DOCUMENT", "Документ", false},
                   {"NUMBER_DOC", "№ Док.", false},
                   {"DATA_DOC", "Дата док.", false},
                   {"SUMMA", "Сумма док.", false},
                   {"ID_PRIZNAK_MANY", "Форма оплаты", false},
                   {"ID_SUB_PRIZNAK_MANY", "Признак оплаты", true},
                   {"color_status", " ", true},
                   {"STAT_NAME_MONY", "Статья", true},
                   {"AGENT_NAME", "Агент", false},
                   {"MANAGER_NAME", "Ответственный", false},
                   {"MANAGER_NAME_CREATOR", "Добавил", false},
                   {"DISCRIPT_GROUP_COMPANY", "Отдел", false},
                   {"ID_LIST_PROJECT_COMPANY", "№ Проекта", false},
                   {"NAME_PROJECT", "Проект", false},
                   {"month", "Месяц", false},
                   {"DOP_PRIM", "Примечание", false},
                   {"DATE_ADD", "Дата добавления", false},
                   {"MANAGER_NAME_UPD", "Изменил", false},
                   {"DATE_UPD", "Дата изменения", false}};
    for (const auto& c : columns) {
        grid::Column* column = AddColumn(c.field, QString::fromUtf8(c.caption), c.shown);
        const QString field = QLatin1String(c.field);
        // The two payment marks and the note stay open to editing in place; the other columns
        // become read-only. ID_SUB_PRIZNAK_MANY is saved at once by the handler below, while the
        // other two wait for the save button.
        if (field != QLatin1String("ID_SUB_PRIZNAK_MANY") && field != QLatin1String("ID_PRIZNAK_MANY")
            && field != QLatin1String("DOP_PRIM"))
            column->setReadOnly(true);
        column->setBand(band);
    }
    grid::EditorProperties colour = grid::EditorProperties::ofKind(grid::EditorKind::Color);
    // The row for color_status must stay in the table above, because its column is looked up here
    // by name. Its header text is a single space, so the alternate caption supplies a readable
    // name.
    grid::Column* mark = MoneyView->columnByFieldName(QStringLiteral("color_status"));
    mark->setAlternateCaption(QStringLiteral("Метка цветом признака"));
    mark->setEditor(colour);

    AddButton = AddCommand("dxBarButtonMoneyAdd", QStringLiteral("Добавить"), [this] { AddClick(); });
    OpenButton = AddCommand("dxBarButtonMoneyOpen", QStringLiteral("Подробней"), [this] { OpenClick(); });
    SaveButton = AddCommand("dxBarButtonMoneySave", QStringLiteral("Сохранить"), [this] { SaveRow(); });
    RefreshButton = AddCommand("dxBarButtonMoneyRefresh", QStringLiteral("Обновить"), [this] { RefreshClick(); });
    TrashButton = AddCommand("dxBarButtonMoneyTrash", QStringLiteral("В корзину"), [this] { TrashRow(); });
    ExportButton = AddCommand("dxBarButtonMoneyExport", QStringLiteral("Экспорт списка"), [this] { ExportList(); });
    ColumnsButton = AddCommand("dxBarButtonMoneyColumns", QStringLiteral("Таблица колонок"), [this] { ChooseColumns(); });
    GroupBoxButton = AddCommand("dxBarButtonMoneyGroupBox", QStringLiteral("Группировка"),
                                [this] { DataModule1->ToggleBandedGroupByBox(MoneyView); });
    GroupBoxButton->setToolTip(QStringLiteral("Показать панель группировки"));
    // Nothing is edited yet. The list hooks below switch the button from here on: on with an edit,
    // off after a post or a cancel.
    SaveButton->setEnabled(false);
    Bar->addActions({AddButton, OpenButton, SaveButton, RefreshButton, TrashButton, ExportButton, ColumnsButton,
                     GroupBoxButton});
    PopupMenu->addActions({AddButton, OpenButton, SaveButton, RefreshButton, TrashButton, ExportButton});

    List->AfterEdit = [this](ado::DataSet&) { SaveButton->setEnabled(true); };
    List->AfterPost = [this](ado::DataSet&) { SaveButton->setEnabled(false); };
    List->AfterCancel = [this](ado::DataSet&) { SaveButton->setEnabled(false); };
    List->AfterScroll = [this](ado::DataSet&) { ReadOnlyBar->hide(); };
    BindListKeys(AddButton, [this] { AddClick(); }, [this] { OpenClick(); });
    // the payment mark chosen in place is saved at once (an error of the reload is ignored)
    MoneyView->OnEditValuePosting = [this](grid::TableView*, grid::Column* Column, bool& Post) {
        // Cleared whatever the column, so the view does not post the row itself. For the payment
        // mark SaveRow takes over and the list is read again; a change elsewhere stays pending.
        Post = false;
        if (Column->fieldName().compare(QStringLiteral("ID_SUB_PRIZNAK_MANY"), Qt::CaseInsensitive) != 0)
            return;
        SaveRow();
        try {
            RefreshClick();
        } catch (const std::exception&) {
        }
    };
    // an outgoing payment: its direction cell in light red, except in the focused row
    MoneyView->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& Cell) {
        if (Cell.focused || Cell.record < 0 || !Cell.column
            || Cell.column->fieldName().compare(QStringLiteral("NAPR_MONY"), Qt::CaseInsensitive) != 0)
            return;
        // A list without this field gives a negative index, and nothing is coloured. For example,
        // record 3 with РАСХОД gets the background 255, 102, 102, while record 4 with another
        // direction keeps its own.
        const int direction = List->fieldIndex(QStringLiteral("NAPR_MONY"));
        if (direction >= 0 && List->value(Cell.record, direction).toString() == QStringLiteral("РАСХОД"))
            Cell.background = QColor(255, 102, 102);
    };
}

// Defined here, where the ui header is included: unique_ptr needs the complete type to delete it,
// and the class header only forward-declares it.
TDealPaymentsTab::~TDealPaymentsTab() = default;

void TDealPaymentsTab::DealOpened(int NewDealId, int NewCompanyId, bool Editable)
{
    TDealCardTab::DealOpened(NewDealId, NewCompanyId, Editable);
    // The base class has been given the new deal by now. This step replaces the SQL and does not
    // open the list itself.
    List->setSql(ModuleListSql(5, DealCondition, List));
}

void TDealPaymentsTab::PageShown()
{
    TDealCardTab::PageShown();
    // Set after the base class has run, so the module right has the last word here: with
    // BlockAddButton set, the button is grey even for an editable deal.
    AddButton->setEnabled(!DataModule1->ModuleRights.value(5).BlockAddButton);
}

// Ties two code columns to shared lookup queries of the data module, so that the grid can show
// descriptions in place of codes.
void TDealPaymentsTab::ReopenLookups()
{
    ReopenLookupColumns({{DataModule1->ADOQuery_FORM_OPL, "ID_PRIZNAK_MANY", "ID_PRIZNAK_MANY", "DISCRIPTION"},
                         {DataModule1->ADOQuery_PRIZNAK_OPL, "ID_SUB_PRIZNAK_MANY", "ID_SUB_PRIZNAK_MANY",
                          "DISCRIPTION_SUB_MANY"}});
}

void TDealPaymentsTab::AddClick()
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertMany"), true);
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("id_company"))
            .setValue(CompanyId());
        dialog.SetObject("CallerQuery", List);
        // the one-deal query: the new payment is linked to this deal
        auto* deal = dialog.Component<ado::Query>(QStringLiteral("ADOQuery_Deal"));
        // Closed first so that the query runs again with the new ID_DEAL; a parameter set on an
        // open query would leave its present rows as they are.
        deal->close();
        deal->paramByName(QStringLiteral("ID_DEAL")).setValue(DealId());
        deal->open();
        dialog.Set("CallerKind", 2);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
    UpdateEmptyLabel();
}

void TDealPaymentsTab::OpenClick()
{
    DataModule1->OpenPaymentCard(List, FocusedKey(), 2);
}

void TDealPaymentsTab::RefreshClick()
{
    // An active list is reloaded in place: FocusedKey is evaluated before the call, so the same
    // ID_MANY can be looked for after the reopening. The lookups and the empty label are then
    // renewed here, while a list not yet open takes the OpenList path.
    if (List->active()) {
        DataModule1->ReopenAndLocate(FocusedKey(), List, QStringLiteral("ID_MANY"));
        ReopenLookups();
        UpdateEmptyLabel();
    } else {
        OpenList();
    }
}
