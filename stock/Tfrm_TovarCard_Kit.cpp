// The goods card: the kit composition ("СОСТАВ") and the suppliers ("ПОСТАВЩИКИ"),
// their datasets, grids, commands and keys.
#include "Tfrm_TovarCard.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "NeighbourServices.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_TovarCard.h"
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs two editable lists of the card, kit components and suppliers, on one shared pattern.
// BuildKitPages wires a query, a grid and bar buttons for each list and has to run before the
// other methods here, which use those pointers unchecked. KitPageShow then opens a list on the
// card's good. A typed cell value stays pending in the query until Enter or the save button posts
// it, and the query's edit, post and cancel events switch that button. Deleting goes round the
// query with a direct SQL command and then refreshes the list.
const QString GoodKey = QStringLiteral("ID_TOVAR");
const QString CompositionKey = QStringLiteral("ID_LIST_TOVAR_COMPOSITION");
// The triple P is how the table and its key column are spelled in the SQL below, so this text must
// match it letter for letter.
const QString SupplierKey = QStringLiteral("ID_LIST_TOVAR_SUPPPLIER");
const QString QntField = QStringLiteral("QNT");

// a pop-up menu of the grid with the page's commands
void addPopup(grid::TableView* View, std::initializer_list<QAbstractButton*> Buttons)
{
    // With this policy Qt builds the menu from the actions added to the view, in the order of
    // Buttons.
    View->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAbstractButton* b : Buttons) {
        auto* a = new QAction(b->text(), View);
        a->setObjectName(b->objectName() + QStringLiteral("Popup"));
        // ApplyKitEditRights reads this property to find the button whose enabled state the action
        // must copy.
        a->setProperty("barButton", QVariant::fromValue<QObject*>(b));
        // The action goes through the button's click(), which does nothing on a disabled button,
        // so the menu cannot run a command that the bar refuses.
        QObject::connect(a, &QAction::triggered, b, &QAbstractButton::click);
        View->addAction(a);
    }
}

// the typed quantity as a number not below 0; nothing when it is neither
std::optional<QVariant> quantityOf(const QVariant& Typed)
{
    // Three results are possible: a number, an empty QVariant for a cleared cell (accepted and
    // written as no value), and nullopt for input the caller must refuse.
    if (!Typed.isValid() || Typed.isNull())
        return QVariant();
    QString text = Typed.toString().trimmed();
    // Values that already have a numeric type take their text from Decimal. Strings are left as
    // typed and cleaned up below.
    if (ado::Decimal::canConvert(Typed) && Typed.metaType().id() != QMetaType::QString)
        text = ado::Decimal::fromVariant(Typed).toString();
    // Plain and non-breaking spaces are dropped as thousands separators and a comma becomes the
    // decimal point, so "1 234,5" is parsed as 1234.5. Text made only of spaces ends up empty and
    // counts as a cleared cell.
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return QVariant();
    const std::optional<ado::Decimal> d = ado::Decimal::fromString(text);
    // Zero passes; "abc" and "-1" both give nullopt.
    if (!d || *d < ado::Decimal(0))
        return std::nullopt;
    return d->toVariant();
}

// the pending edit of a list stored
void postList(ado::Query* List)
{
    // Callers include button handlers and a timer callback, so the exception is turned into a
    // message here and does not travel on into the Qt event loop.
    try {
        PostIfModified(List);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
    }
}

// Enter in a cell: the editor hands its value over once and closes, then the row is stored
void enterList(grid::TableView* View, ado::Query* List)
{
    View->hideEditor(true);
    postList(List);
}

// "Сохранить": the cell editor's text handed over first, then the pending edit stored
void saveList(grid::TableView* View, ado::Query* List)
{
    View->postEditor();
    postList(List);
}

// the current row of a list removed from Table by its key, with no question; the list
// reopened on the next row (the previous one at the end)
void deleteCurrentRow(grid::TableView* View, ado::Query* List, const QString& Table, const QString& Key)
{
    // A closed or empty list, or one with no current row, makes the command do nothing, without a
    // message.
    if (!List->active() || List->isEmpty() || List->recNo() < 0)
        return;
    try {
        // a pending edit of the removed row goes with it
        if (IsDataSetModified(List))
            List->cancel();
        ado::Command del(DataModule1->ADOConnection1);
        // Table and column names cannot be bound as parameters, so they are joined into the text;
        // callers pass constants for them. Only the key value is bound, under the key's own name,
        // as in "where ID_LIST_TOVAR_COMPOSITION = :ID_LIST_TOVAR_COMPOSITION".
        del.setCommandText(QStringLiteral("delete from ") + Table + QStringLiteral(" where ") + Key
                           + QStringLiteral(" = :") + Key);
        del.paramByName(Key).setValue(List->fieldByName(Key).asInteger());
        del.execute();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        // A failed delete leaves before the refresh, so the list is not reopened and the row stays
        // in view.
        return;
    }
    RefreshKeepNextPosition(View, List, Key);
}

} // namespace

// Creates both pages with their queries still closed; OpenPageList supplies the good's id and
// opens them on first show. The left joins of the composition keep a kit row whose component or
// unit is gone, with those cells blank.
void Tfrm_TovarCard::BuildKitPages()
{
    // --- the composition: the kit's rows with each component's article, name and unit
    ADOQuery_Composition = NewCardQuery(this, "ADOQuery_Composition", QStringLiteral(
        "SELECT C.*, T.CODE, T.DISCRIPTION_TOVAT, U.UNITSmbNat AS TOVAR_MEASURE\n"
        "FROM LIST_TOVAR_COMPOSITION C\n"
        " LEFT JOIN LIST_TOVAR T ON (T.ID_TOVAR = C.ID_TOVAR_CHILD)\n"
        " LEFT JOIN LIST_UNITCODES U ON (U.UNITID = T.UNITID)\n"
        "WHERE C.ID_TOVAR = :ID_TOVAR\n"
        "ORDER BY C.ID_LIST_TOVAR_COMPOSITION"), false);
    ADOQuery_Composition->paramByName(GoodKey).setDataType(QMetaType::Int);
    // The SELECT joins three tables, so the query is told which one a post writes to and which key
    // finds the row. Article, name and unit come from the joined tables and are display only.
    ADOQuery_Composition->setUpdateTable(QStringLiteral("LIST_TOVAR_COMPOSITION"));
    ADOQuery_Composition->setKeyFields({CompositionKey});
    // These three handlers are what drives the save button: on as soon as a row goes into edit,
    // off again when the edit is stored or dropped.
    ADOQuery_Composition->AfterEdit = [this](ado::DataSet&) { ui->dxBarButtonCompositionSave->setEnabled(true); };
    ADOQuery_Composition->AfterPost = [this](ado::DataSet&) { ui->dxBarButtonCompositionSave->setEnabled(false); };
    ADOQuery_Composition->AfterCancel = [this](ado::DataSet&) { ui->dxBarButtonCompositionSave->setEnabled(false); };

    cxGridDBTableViewComposition = AddPageGrid(ui->cxTabSheetComposition, QStringLiteral("cxGridDBTableViewComposition"),
                                               ADOQuery_Composition,
                                               {{"ID_LIST_TOVAR_COMPOSITION", "Код", 60, false, false},
                                                {"CODE", "Артикул", 110, false, false},
                                                {"DISCRIPTION_TOVAT", "Наименование", 300, false, false},
                                                {"QNT", "Количество", 100, true, true},
                                                {"TOVAR_MEASURE", "Ед.изм.", 70, false, false}},
                                               QStringLiteral("<Нет стандартных отчетов>"));
    DataSource_Composition = cxGridDBTableViewComposition->dataSource();
    grid::TableView* comp = cxGridDBTableViewComposition;
    // a typed quantity waits for "Сохранить" (or Enter); one that is no number or below 0
    // is refused and the cell keeps what it had
    comp->OnEditValuePosting = [this](grid::TableView*, grid::Column* c, bool& post) {
        // Set before the column check so that it holds for every column: leaving a cell does not
        // store the row.
        post = false;
        if (!c || c->fieldName().compare(QntField, Qt::CaseInsensitive) != 0)
            return;
        // The typed value is already in the field at this point, so it is read from there,
        // normalised and written back. Typing "2,5" leaves 2.5 pending, while "-1" takes the
        // cancel and throw below.
        ado::Field f = ADOQuery_Composition->fieldByName(QntField);
        const std::optional<QVariant> value = quantityOf(f.value());
        if (value) {
            f.setValue(*value);
            return;
        }
        // the row's only editable value: the typed one goes, the stored one stays
        ADOQuery_Composition->cancel();
        throw std::runtime_error("Количество должно быть числом не меньше 0.");
    };
    comp->setOwnEditErrorHandler([](const QString& message) { DataModule1->ShowInfoMessage(message); });
    comp->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        // The zero timer runs enterList after the key event has been finished, so the editor is
        // not closed from inside its own key handler.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, [this] { enterList(cxGridDBTableViewComposition, ADOQuery_Composition); });
    };
    comp->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        // Marks the double click as dealt with. It opens the component's card from any column, the
        // editable quantity included.
        handled = true;
        CompositionDetailsClick();
    };
    connect(comp, &grid::TableView::keyPressed, this, [this](int key) {
        // While a cell is being edited Enter belongs to OnEditKeyDown. Without this check the same
        // key press could also open the component's card.
        if (cxGridDBTableViewComposition->activeEditor())
            return;
        // The key calls the method directly and not through click(), so the button's state has to
        // be asked here.
        if (key == Qt::Key_Insert && ui->dxBarButtonCompositionAdd->isEnabled())
            CompositionAddClick();
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            CompositionDetailsClick();
    });
    connect(ui->dxBarButtonCompositionAdd, &QAbstractButton::clicked, this, [this] { CompositionAddClick(); });
    connect(ui->dxBarButtonCompositionDetails, &QAbstractButton::clicked, this, [this] { CompositionDetailsClick(); });
    connect(ui->dxBarButtonCompositionSave, &QAbstractButton::clicked, this, [this] { CompositionSaveClick(); });
    connect(ui->dxBarButtonCompositionRefresh, &QAbstractButton::clicked, this, [this] { CompositionRefreshClick(); });
    connect(ui->dxBarButtonCompositionDelete, &QAbstractButton::clicked, this, [this] { CompositionDeleteClick(); });
    ui->dxBarButtonCompositionSave->setEnabled(false);
    addPopup(comp, {ui->dxBarButtonCompositionAdd, ui->dxBarButtonCompositionDetails, ui->dxBarButtonCompositionDelete});

    // --- the suppliers: the good's rows with the counterparty's name
    ADOQuery_Supplier = NewCardQuery(this, "ADOQuery_Supplier", QStringLiteral(
        "SELECT S.*, (SELECT COMPANY.COMPANY_NAME FROM COMPANY WHERE COMPANY.ID_COMPANY = S.ID_COMPANY) AS COMPANY_NAME\n"
        "FROM LIST_TOVAR_SUPPPLIER S\n"
        "WHERE S.ID_TOVAR = :ID_TOVAR\n"
        "ORDER BY S.ID_LIST_TOVAR_SUPPPLIER"), false);
    // The name comes from a subselect, so a row whose counterparty no longer exists is still
    // listed, with an empty name.
    ADOQuery_Supplier->paramByName(GoodKey).setDataType(QMetaType::Int);
    ADOQuery_Supplier->setUpdateTable(QStringLiteral("LIST_TOVAR_SUPPPLIER"));
    ADOQuery_Supplier->setKeyFields({SupplierKey});
    ADOQuery_Supplier->AfterEdit = [this](ado::DataSet&) { ui->dxBarButtonSupplierSave->setEnabled(true); };
    ADOQuery_Supplier->AfterPost = [this](ado::DataSet&) { ui->dxBarButtonSupplierSave->setEnabled(false); };
    ADOQuery_Supplier->AfterCancel = [this](ado::DataSet&) { ui->dxBarButtonSupplierSave->setEnabled(false); };

    cxGridDBTableViewSupplier = AddPageGrid(ui->cxTabSheetSuppliers, QStringLiteral("cxGridDBTableViewSupplier"),
                                            ADOQuery_Supplier,
                                            {{"ID_LIST_TOVAR_SUPPPLIER", "Код", 60, false, false},
                                             {"COMPANY_NAME", "Поставщик", 300, false, false},
                                             {"TOVAR_MARKING", "Артикул", 150, true, false},
                                             {"DISCOUNT", "Скидка", 90, true, false}},
                                            QStringLiteral("<Нет поставщиков>"));
    DataSource_Supplier = cxGridDBTableViewSupplier->dataSource();
    grid::TableView* sup = cxGridDBTableViewSupplier;
    sup->setFilterBox(true);
    // DISCOUNT is not a summed column, so AddPageGrid does not format it as a number by itself.
    ShowAsNumber(sup->columnByFieldName(QStringLiteral("DISCOUNT")));
    // Article and discount are not checked here; as with the quantity, they only wait in the
    // pending edit for Enter or the save button.
    sup->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    sup->setOwnEditErrorHandler([](const QString& message) { DataModule1->ShowInfoMessage(message); });
    sup->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, [this] { enterList(cxGridDBTableViewSupplier, ADOQuery_Supplier); });
    };
    sup->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        SupplierDetailsClick();
    };
    connect(sup, &grid::TableView::keyPressed, this, [this](int key) {
        if (cxGridDBTableViewSupplier->activeEditor())
            return;
        if (key == Qt::Key_Insert && ui->dxBarButtonSupplierAdd->isEnabled())
            OpenSupplierPicker();
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            SupplierSaveClick();
    });
    connect(ui->dxBarButtonSupplierAdd, &QAbstractButton::clicked, this, [this] { OpenSupplierPicker(); });
    connect(ui->dxBarButtonSupplierDetails, &QAbstractButton::clicked, this, [this] { SupplierDetailsClick(); });
    connect(ui->dxBarButtonSupplierSave, &QAbstractButton::clicked, this, [this] { SupplierSaveClick(); });
    connect(ui->dxBarButtonSupplierRefresh, &QAbstractButton::clicked, this, [this] { SupplierRefreshClick(); });
    connect(ui->dxBarButtonSupplierDelete, &QAbstractButton::clicked, this, [this] { SupplierDeleteClick(); });
    ui->dxBarButtonSupplierSave->setEnabled(false);
    addPopup(sup, {ui->dxBarButtonSupplierAdd, ui->dxBarButtonSupplierDetails, ui->dxBarButtonSupplierDelete});
}

// Needs m_canEdit already decided and both pages built. It can be run again whenever the right
// changes, since every state is set from the flag and not just switched off.
void Tfrm_TovarCard::ApplyKitEditRights()
{
    // both lists shown to everyone; adding, removing and typing only with the right
    for (grid::TableView* v : {cxGridDBTableViewComposition, cxGridDBTableViewSupplier})
        v->setEditing(m_canEdit);
    // The grid setting stops cell editors and this one locks the query itself, so both levels
    // follow the same right.
    for (ado::Query* q : {ADOQuery_Composition, ADOQuery_Supplier})
        q->setReadOnly(!m_canEdit);
    // Details and refresh are left out because readers may use them, and the save buttons because
    // the edit events drive them.
    for (QAbstractButton* b : {ui->dxBarButtonCompositionAdd, ui->dxBarButtonCompositionDelete,
                               ui->dxBarButtonSupplierAdd, ui->dxBarButtonSupplierDelete})
        b->setEnabled(m_canEdit);
    // the pop-up menus follow their bar buttons
    for (grid::TableView* v : {cxGridDBTableViewComposition, cxGridDBTableViewSupplier})
        for (QAction* a : v->actions())
            if (auto* b = qobject_cast<QAbstractButton*>(a->property("barButton").value<QObject*>()))
                a->setEnabled(b->isEnabled());
}

void Tfrm_TovarCard::KitPageShow(int Index)
{
    // Any index other than CompositionPage opens the suppliers, so the caller must pass only these
    // two pages.
    OpenPageList(Index == CompositionPage ? ADOQuery_Composition : ADOQuery_Supplier);
}

// --- composition ---

void Tfrm_TovarCard::CompositionAddClick()
{
    if (!m_canEdit)
        return;
    // Makes sure the list is open on this good before it is handed over as the target; a list that
    // is open already stays untouched.
    KitPageShow(CompositionPage);
    // the catalogue adds one row per picked good and reopens the list after each
    NeighbourServices().PickGoodsFromCatalogue(10, ADOQuery_Composition, GoodId, nullptr, 0);
}

void Tfrm_TovarCard::CompositionDetailsClick()
{
    // The field is the component's id. ID_TOVAR in this list is the kit itself, which is the good
    // this card already shows.
    ShowGoodsCard(ADOQuery_Composition, QStringLiteral("ID_TOVAR_CHILD"));
}

void Tfrm_TovarCard::CompositionSaveClick()
{
    saveList(cxGridDBTableViewComposition, ADOQuery_Composition);
}

void Tfrm_TovarCard::CompositionRefreshClick() { RefreshPageList(cxGridDBTableViewComposition, ADOQuery_Composition, CompositionKey); }

void Tfrm_TovarCard::CompositionDeleteClick()
{
    if (m_canEdit)
        deleteCurrentRow(cxGridDBTableViewComposition, ADOQuery_Composition, QStringLiteral("LIST_TOVAR_COMPOSITION"),
                         CompositionKey);
}

// --- suppliers ---

void Tfrm_TovarCard::OpenSupplierPicker()
{
    if (!m_canEdit)
        return;
    KitPageShow(SuppliersPage);
    // The guard covers the whole modal run, so an error raised while the picker is being set up or
    // shown ends as a message and the card stays usable.
    try {
        // the picker inserts the row (or refuses a counterparty already listed) and
        // reopens the list
        TModalWindow picker(QStringLiteral("Tfrm_SerchCompanyInDoc"), true);
        // The picker works on the card's own query, so the page shows the new row without a
        // further refresh here. Its properties must be set before ShowModal.
        picker.SetObject("TargetQuery", ADOQuery_Supplier);
        picker.Set("TovarId", GoodId);
        picker.Set("PickMode", 4);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления поставщика ") + ExceptionText(e));
    }
}

void Tfrm_TovarCard::SupplierDetailsClick()
{
    ado::Query* q = ADOQuery_Supplier;
    // Checked before any field is read, because the company id below comes from the current row.
    if (!q->active() || q->isEmpty() || q->recNo() < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Контрагент не выбран."));
        return;
    }
    const int company = q->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    // reading is enough to open the card; it shows read-only where editing is refused
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    // The company is passed twice: once as the owner the right is checked against and once as the
    // record itself, which here are the same. The reserve page passes a company and a document
    // instead.
    if (!DataModule1->CanReadRecord(1, user, group, company, company)) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    DataModule1->OpenCompanyCard(DataSource_Supplier);
}

void Tfrm_TovarCard::SupplierSaveClick()
{
    saveList(cxGridDBTableViewSupplier, ADOQuery_Supplier);
}

void Tfrm_TovarCard::SupplierRefreshClick() { RefreshPageList(cxGridDBTableViewSupplier, ADOQuery_Supplier, SupplierKey); }

void Tfrm_TovarCard::SupplierDeleteClick()
{
    if (m_canEdit)
        deleteCurrentRow(cxGridDBTableViewSupplier, ADOQuery_Supplier, QStringLiteral("LIST_TOVAR_SUPPPLIER"),
                         SupplierKey);
}
