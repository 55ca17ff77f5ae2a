// The project card's page "ТОВАРЫ": the project's goods and services lines with their
// worked-out price after the discount and totals, the minimum-price rule of the goods
// catalogue, the project-wide VAT direction and the project's totals read from the
// server. Money is kept in exact decimals throughout.
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Runs the goods page of the project card: an editable list of lines, the matching catalogue rows
// beneath it and the project's totals. OpenGoods calls RebuildGoodsFields, which attaches the
// worked-out fields and opens the list; the events set in BuildGoodsPage then fill the parameter,
// read the totals and reload the catalogue rows. Storing a line passes through CheckMinimumPrice,
// which may lower the discount or raise the price before the row is written. The worked-out fields
// share one TGoodsLineColumns object, which BeforeOpen resets so that field positions and the VAT
// switch are found again.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
// Key of a goods line, used to find the line again after the list is re-read. It differs from
// ID_TOVAR, which identifies the goods and may occur on several lines.
const QString LineKey = QStringLiteral("ID");

// The factor that turns a percentage into a fraction. It is read from text and not from a double,
// because 0.01 has no exact binary form. The static is built at the first call and reused
// afterwards.
const ado::Decimal& Hundredth()
{
    static const ado::Decimal h = *ado::Decimal::fromString(QStringLiteral("0.01"));
    return h;
}

// Reads one cell as an exact decimal. An index outside the row, including the -1 of a field not
// found, gives the same empty result as a null or a value that is not a number, so callers handle
// a single case.
std::optional<ado::Decimal> ExactAt(const QVariantList& Row, int Index)
{
    if (Index < 0 || Index >= Row.size())
        return std::nullopt;
    const QVariant& v = Row.at(Index);
    if (v.isNull() || !v.isValid() || !ado::Decimal::canConvert(v))
        return std::nullopt;
    return ado::Decimal::fromVariant(v);
}

} // namespace

// Where a goods row holds the values its worked-out fields read, found once per opening
// of the list, and whether the project charges VAT on top.
struct TGoodsLineColumns {
    bool resolved = false;
    // -1 marks a position not yet found; ExactAt treats it as an empty value.
    int price = -1, discount = -1, quantity = -1, vat = -1, cost = -1;
    bool vatCharged = false;
    // Does its work only on the first call after a reset, so a list of many rows does not search
    // field names again for each row. VatCharged is also fixed at that moment: rows calculated
    // later use the stored value until resolved is cleared.
    void resolve(const ado::DataSet& Ds, bool VatCharged)
    {
        if (resolved)
            return;
        price = Ds.fieldIndex(QStringLiteral("PRICE_TOVAR"));
        discount = Ds.fieldIndex(QStringLiteral("DISCOUNT"));
        quantity = Ds.fieldIndex(QStringLiteral("KOLVO"));
        vat = Ds.fieldIndex(QStringLiteral("NDS"));
        cost = Ds.fieldIndex(QStringLiteral("SS_PRICE_TOVAR"));
        vatCharged = VatCharged;
        resolved = true;
    }
    // the price after the discount; an empty discount counts as none
    std::optional<ado::Decimal> priceAfterDiscount(const QVariantList& Row) const
    {
        const auto p = ExactAt(Row, price);
        if (!p)
            return std::nullopt;
        // With price 250 and discount 4 this gives 250 - 250 * 4 * 0.01 = 240. The result is not
        // rounded here; two decimals are applied only for display.
        return *p - *p * ExactAt(Row, discount).value_or(ado::Decimal()) * Hundredth();
    }
};

namespace {

// Turns an absent decimal into an invalid QVariant, so the field stays empty and does not show
// zero.
QVariant OrNull(const std::optional<ado::Decimal>& D) { return D ? D->toVariant() : QVariant(); }

// a money value as the list shows it: two decimals
QString MoneyText(const QVariant& V)
{
    // An empty or non-numeric value gives empty text, which keeps "no price" apart from "0.00".
    if (V.isNull() || !V.isValid() || !ado::Decimal::canConvert(V))
        return QString();
    return ado::Decimal::fromVariant(V).toString(2);
}

// a / b to two decimals, never above the exact quotient (a, b > 0)
ado::Decimal FloorDivided2(const ado::Decimal& A, const ado::Decimal& B)
{
    // The division may round upwards, and the next test corrects that. For 10000 / 150 a quotient
    // of 66.67 multiplied back gives 10000.5, more than 10000, so it becomes 66.66. One step of
    // 0.01 is enough, since rounding to two decimals cannot overshoot by more.
    ado::Decimal q = A.divided(B, 2);
    if (q * B > A)
        q -= Hundredth();
    return q;
}

} // namespace

void Tfrm_Project::BuildGoodsPage()
{
    QWidget* page = ui->cxTabSheetGoods;
    auto* box = new QVBoxLayout(page);
    ADOQuery_LIST_TOVAR->BeforeOpen = [this](ado::DataSet& ds) {
        // The downcast is valid because the handler is attached only to ADOQuery_LIST_TOVAR, which
        // is an ado::Query. Each opening thus takes the current ProjectId.
        static_cast<ado::Query&>(ds).paramByName(ProjectKey).setValue(ProjectId);
        // the columns and the VAT direction found again for this opening
        if (m_goodsColumns)
            m_goodsColumns->resolved = false;
    };
    cxGridTovarView = BuildListPage(page, box, "cxGridTovarView", ADOQuery_LIST_TOVAR, nullptr);
    grid::TableView* view = cxGridTovarView;
    // Found by the view name passed to BuildListPage plus "Bar" and used without a test, so both
    // names must be changed together.
    auto* bar = page->findChild<QToolBar*>(QStringLiteral("cxGridTovarViewBar"));
    bar->setWindowTitle(QStringLiteral("Товары и услуги"));
    auto command = [this, bar](QAction*& action, const char* name, const QString& caption, std::function<void()> handler) {
        action = bar->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [h = std::move(handler)] { h(); });
    };
    QAction* refresh = nullptr;
    // Refresh and export have no card member; the locals are kept because the pop-up menu below
    // takes the same actions.
    QAction* exportList = nullptr;
    command(GoodsPick, "GoodsPick", QStringLiteral("Выбрать из справочника"), [this] { GoodsPickClick(); });
    command(GoodsAdd, "GoodsAdd", QStringLiteral("Добавить позицию"), [this] { GoodsAddClick(); });
    command(dxBarButtonSaveTovar, "dxBarButtonSaveTovar", QStringLiteral("Сохранить"), [this] { GoodsSaveClick(); });
    command(refresh, "GoodsRefresh", QStringLiteral("Обновить"), [this] { GoodsRefreshClick(); });
    command(GoodsDelete, "GoodsDelete", QStringLiteral("Удалить"), [this] { GoodsDeleteClick(); });
    command(exportList, "GoodsExport", QStringLiteral("Экспорт списка"), [this] {
        // CardList may return no entry for the data set, hence the test before the pointer is
        // dereferenced.
        if (TProjectCardList* l = CardList(ADOQuery_LIST_TOVAR))
            ExportCardList(*l);
    });
    // Saving is off until AfterEdit reports a change. AfterPost, AfterCancel and a refresh turn it
    // off again.
    dxBarButtonSaveTovar->setEnabled(false);
    // "Поля таблицы"
    auto* fields = new QMenu(page);
    QAction* choose = fields->addAction(QStringLiteral("Выбрать"));
    choose->setObjectName(QStringLiteral("GoodsChooseColumns"));
    connect(choose, &QAction::triggered, this, [this] {
        if (TProjectCardList* l = CardList(ADOQuery_LIST_TOVAR))
            ChooseCardListColumns(*l);
    });
    GoodsNewField = fields->addAction(QStringLiteral("Создать новое"));
    GoodsNewField->setObjectName(QStringLiteral("GoodsNewField"));
    connect(GoodsNewField, &QAction::triggered, this, [this] { GoodsNewFieldClick(); });
    // the second row: the table's columns, grouping, marks and the VAT direction
    auto* bar2 = new QToolBar(page);
    bar2->setObjectName(QStringLiteral("cxGridTovarViewBar2"));
    bar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The position is computed from the first toolbar, so the second row stays directly beneath it
    // wherever BuildListPage placed that bar.
    box->insertWidget(box->indexOf(bar) + 1, bar2);
    auto* fieldsButton = new QToolButton(bar2);
    fieldsButton->setObjectName(QStringLiteral("GoodsFieldsButton"));
    fieldsButton->setText(QStringLiteral("Поля таблицы"));
    fieldsButton->setPopupMode(QToolButton::InstantPopup);
    fieldsButton->setMenu(fields);
    bar2->addWidget(fieldsButton);
    QAction* group = bar2->addAction(QStringLiteral("Группировка"));
    group->setObjectName(QStringLiteral("GoodsGroupBy"));
    group->setToolTip(QStringLiteral("Показать панель группировки"));
    connect(group, &QAction::triggered, this, [view] { DataModule1->ToggleGroupByBox(view); });
    // "Отметки"
    auto* marks = new QMenu(page);
    connect(marks->addAction(QStringLiteral("Отметить список")), &QAction::triggered, view, [view] { MarkAllRows(view, true); });
    connect(marks->addAction(QStringLiteral("Снять отметки")), &QAction::triggered, view, [view] { MarkAllRows(view, false); });
    connect(marks->addAction(QStringLiteral("Удалить все отмеченные")), &QAction::triggered, this, [this, view] {
        // The totals come from the server, so they are read only after the marked rows have been
        // deleted.
        DeleteMarkedRows(view, true);
        ReadGoodsTotals();
    });
    auto* marksButton = new QToolButton(bar2);
    marksButton->setObjectName(QStringLiteral("GoodsMarksButton"));
    marksButton->setText(QStringLiteral("Отметки"));
    marksButton->setPopupMode(QToolButton::InstantPopup);
    marksButton->setMenu(marks);
    bar2->addWidget(marksButton);
    // the project-wide VAT direction
    CheckBoxNdsDirection = new QCheckBox(QStringLiteral("НДС начислять"), bar2);
    CheckBoxNdsDirection->setObjectName(QStringLiteral("CheckBoxNdsDirection"));
    bar2->addSeparator();
    bar2->addWidget(CheckBoxNdsDirection);
    // Qt emits clicked for a user's click but not for setChecked(), so showing the stored
    // direction in the box does not write the project row back.
    connect(CheckBoxNdsDirection, &QCheckBox::clicked, this, [this](bool on) { VatDirectionClick(on); });

    // the grid's own pop-up menu
    auto* popup = new QMenu(view);
    // The menu holds the very actions of the toolbar, so enabling or disabling a command takes
    // effect in both places.
    popup->addActions({GoodsPick, GoodsAdd, dxBarButtonSaveTovar, refresh, GoodsDelete, exportList});
    popup->addMenu(marks)->setText(QStringLiteral("Отметки"));
    // Without this policy Qt does not emit customContextMenuRequested and the menu would not open.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, popup, [view, popup](const QPoint& at) {
        popup->popup(view->mapToGlobal(at));
    });

    // the columns
    auto column = [view](const char* field, const QString& caption, bool readOnly) {
        grid::Column* c = view->addColumn(view->objectName() + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setCaption(caption);
        c->setReadOnly(readOnly);
        return c;
    };
    // Only the displayed text is rounded to two decimals. The stored or calculated value keeps its
    // exact digits, and editing and summing work from that value.
    auto money = [](grid::Column* c) {
        c->OnGetDisplayText = [](grid::Column* col, int record, QString& text) {
            text = MoneyText(col->view()->value(record, col));
        };
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return c;
    };
    // The footer sum goes through the same MoneyText as the cells, so both show two decimals.
    auto footerSum = [](grid::Column* c) {
        c->setFooterSummary(grid::SummaryKind::Sum);
        c->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) { text = MoneyText(value); };
    };
    // The column is read-only for the editor; ticks are made through MarkCellClick and
    // MarkKeyPress, connected further down.
    column("ischeck", QStringLiteral("Отметить"), true)->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    column("ID_TOVAR", QStringLiteral("Код товара"), true);
    column("CODE", QStringLiteral("Артикул"), false);
    column("KOLVO", QStringLiteral("Кол-во"), false);
    grid::Column* name = column("DISCRIPTION_TOVAT", QStringLiteral("Наименование"), false);
    grid::EditorProperties nameEditor = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    // The button opens the catalogue for the current line, while the name itself can still be
    // typed by hand.
    nameEditor.onButtonClick = [this](QObject*, int) { GoodsNameButtonClick(); };
    name->setEditor(nameEditor);
    name->setWidth(260);
    // every line counts, named or not
    name->setFooterSummary(grid::SummaryKind::Count);
    // The summary value passed in is ignored and the view's row count is shown, because a plain
    // field count may leave out empty names.
    name->OnGetSummaryText = [view](grid::Column*, const QVariant&, QString& text) {
        text = QStringLiteral("Всего в списке: ") + QString::number(view->rowCount());
    };
    grid::Column* unit = column("ED_IZM_TOVAR", QStringLiteral("Ед. изм."), false);
    grid::EditorProperties unitEditor = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    unitEditor.onButtonClick = [this](QObject*, int) { GoodsUnitButtonClick(); };
    unit->setEditor(unitEditor);
    money(column("PRICE_TOVAR", QStringLiteral("Цена"), false));
    column("DISCOUNT", QStringLiteral("Скидка[%]"), false);
    column("NDS", QStringLiteral("НДС [%]"), false);
    money(column("SS_PRICE_TOVAR", QStringLiteral("Цена с.с."), false));
    // ITOG_S, ITOG_SS and PRICE are calculated fields added in RebuildGoodsFields, not stored
    // columns, hence read-only here.
    footerSum(money(column("ITOG_S", QStringLiteral("Итого"), true)));
    footerSum(money(column("ITOG_SS", QStringLiteral("Итого с.с."), true)));
    money(column("PRICE", QStringLiteral("Цена П.С."), true));
    column("UNITID", QStringLiteral("Код. ед. изм."), true);
    money(column("MIN_PRICE", QStringLiteral("Мин.цена"), true));
    view->setEmptyText(QStringLiteral(" <Нет товаров и услуг>"));
    view->setColumnAutoWidth(false);
    // The name column keeps its 260, the mark column gets 60 and the others 90. Automatic width is
    // switched off above, otherwise these numbers would not hold.
    for (grid::Column* c : view->columns())
        if (c != name)
            c->setWidth(c->fieldName() == QLatin1String("ischeck") ? 60 : 90);

    // a click on the mark column or Space ticks the row
    connect(view, &grid::TableView::cellClicked, view, [view](int record, grid::Column* c) { MarkCellClick(view, record, c); });
    // Gives the keyboard the same marking as the mouse; the key is passed on and MarkKeyPress
    // decides what to do with it.
    connect(view, &grid::TableView::keyPressed, view, [view](int key) { MarkKeyPress(view, key); });

    // the catalogue rows of the focused line's goods, under the lines: each catalogue row of
    // the project's goods once, found by its key (no comparison of whole rows)
    ADOQuery_TOVAR_SPR_INFO = NewCardQuery(this, "ADOQuery_TOVAR_SPR_INFO", QStringLiteral(
        "SELECT LIST_TOVAR.* FROM LIST_TOVAR\n"
        "WHERE LIST_TOVAR.ID_TOVAR IN (SELECT LIST_TOVAR_PROJECT.ID_TOVAR FROM LIST_TOVAR_PROJECT\n"
        " WHERE LIST_TOVAR_PROJECT.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY)"));
    // Typed once here; the value is set in the list's AfterOpen handler.
    ADOQuery_TOVAR_SPR_INFO->paramByName(ProjectKey).setDataType(QMetaType::Int);
    auto* info = new grid::Grid(page);
    info->setObjectName(QStringLiteral("cxGridTovarSpr"));
    cxGridTovarSprView = info->addView<grid::TableView>(QStringLiteral("cxGridTovarSprView"));
    // The captions are narrow string literals with Cyrillic text and need fromUtf8, while the
    // field names are plain ASCII and pass as Latin-1.
    for (auto [field, caption] : {std::pair{"ID_TOVAR", "Код товара"}, std::pair{"DISCRIPTION_TOVAT", "Наименование"},
                                  std::pair{"CODE", "Артикул"}, std::pair{"PRICE_TOVAR", "Цена"}, std::pair{"MIN_PRICE", "Мин.цена"}}) {
        grid::Column* c = cxGridTovarSprView->addColumn(cxGridTovarSprView->objectName() + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setCaption(QString::fromUtf8(caption));
        c->setReadOnly(true);
        if (QLatin1String(field) == QLatin1String("DISCRIPTION_TOVAT")) {
            c->setFooterSummary(grid::SummaryKind::Count);
            c->setFooterFormat(QStringLiteral("Всего записей: %1"));
            c->setWidth(260);
        }
    }
    cxGridTovarSprView->setFooter(true);
    cxGridTovarSprView->setEditing(false);
    cxGridTovarSprView->setEmptyText(QStringLiteral("<Нет справочных значений>"));
    cxGridTovarSprView->setDataSource(new ado::DataSource(ADOQuery_TOVAR_SPR_INFO, this));
    // Rebuilds the filter that narrows the catalogue rows to the ID_TOVAR of the current line. The
    // query holds the goods of the whole project, so moving between lines needs only a new filter
    // and no trip to the server.
    auto filterInfo = [this] {
        cxGridTovarSprView->setRecordFilter(
            TMainWindowLink::DetailRecordFilter(ADOQuery_LIST_TOVAR, ADOQuery_TOVAR_SPR_INFO, QStringLiteral("ID_TOVAR")));
    };
    connect(ADOQuery_LIST_TOVAR, &ado::DataSet::currentRowChanged, this, filterInfo);
    // Called once directly so that a filter exists before the first change of row.
    filterInfo();
    info->setMaximumHeight(140);
    box->addWidget(info);

    // the totals of the project
    ADOQuery_SUMM = NewCardQuery(this, "ADOQuery_SUMM", QStringLiteral(
        "SELECT t.PR_S AS S_PR, t.PR_SS AS SS_PR, t.PR_S - t.PR_SS AS MARGIN\n"
        "FROM dbo.GET_PROJECT_GOODS_TOTALS(:ID_LIST_PROJECT_COMPANY) t"));
    ADOQuery_SUMM->paramByName(ProjectKey).setDataType(QMetaType::Int);

    // the list's events
    ado::Query* list = ADOQuery_LIST_TOVAR;
    // These handlers tie the list to the page: the save button follows the editing state, and
    // storing a line refreshes the figures that depend on it.
    list->AfterEdit = [this](ado::DataSet&) { dxBarButtonSaveTovar->setEnabled(true); };
    list->AfterCancel = [this](ado::DataSet&) { dxBarButtonSaveTovar->setEnabled(false); };
    // Links a new line to this project. GoodsAddClick relies on it and sets only the quantity and
    // the discount.
    list->OnNewRecord = [this](ado::DataSet& ds) { ds.fieldByName(ProjectKey).setValue(ProjectId); };
    // The check has to run before the post: the corrected price or discount is then written with
    // the same row, and no second save is needed.
    list->BeforePost = [this](ado::DataSet& ds) { CheckMinimumPrice(ds); };
    // Runs after the row is stored, so the server's totals already include it. ProjectChanged
    // records that the card has altered the project.
    list->AfterPost = [this](ado::DataSet&) {
        dxBarButtonSaveTovar->setEnabled(false);
        ReadGoodsTotals();
        ProjectChanged = true;
    };
    list->AfterOpen = [this](ado::DataSet&) {
        ReadGoodsTotals();
        // The catalogue rows are selected through the goods of the project's lines, so they are
        // read again whenever the list opens.
        quietly([this] {
            ADOQuery_TOVAR_SPR_INFO->close();
            ADOQuery_TOVAR_SPR_INFO->paramByName(ProjectKey).setValue(ProjectId);
            ADOQuery_TOVAR_SPR_INFO->open();
        });
        // Set again after the catalogue query has been reopened, so the filter is worked out from
        // the rows now loaded and from the current line.
        cxGridTovarSprView->setRecordFilter(
            TMainWindowLink::DetailRecordFilter(ADOQuery_LIST_TOVAR, ADOQuery_TOVAR_SPR_INFO, QStringLiteral("ID_TOVAR")));
    };
}

// --- the fields and the totals ---

bool Tfrm_Project::VatCharged() const
{
    ado::Query* p = ADOQueryProject;
    // The order of the tests matters: the field is read only when the query is open and has a row.
    // In the other cases VAT counts as not charged.
    return p->active() && !p->isEmpty() && p->fieldByName(QStringLiteral("NDS_DIRECTION")).asBoolean();
}

// Attaches the worked-out fields and reopens the list. It serves both the first opening and the
// refresh command, so a field added to the table in the meantime is picked up as well.
void Tfrm_Project::RebuildGoodsFields()
{
    ado::Query* list = ADOQuery_LIST_TOVAR;
    // The set of fields is changed while the list is closed; open() further down brings the rows
    // back with the new fields.
    list->close();
    list->removeLookupFields();
    // each value worked out by itself; a value that cannot be worked out stays empty
    auto columns = std::make_shared<TGoodsLineColumns>();
    // The member and the lambdas below own the same object. BeforeOpen clears its flag through the
    // member, and the first calculated value after that finds the positions again.
    m_goodsColumns = columns;
    const auto type = QMetaType::Type(qMetaTypeId<ado::Decimal>());
    // The discount as money for one unit, without the quantity: price 100 with discount 10 gives
    // 10. Without a price the field stays empty.
    list->addCalculatedField(QStringLiteral("DISCAUNT_SUM"), type,
                             [this, columns](const ado::DataSet& ds, const QVariantList& row) -> QVariant {
                                 columns->resolve(ds, VatCharged());
                                 const auto price = ExactAt(row, columns->price);
                                 if (!price)
                                     return {};
                                 return (*price * ExactAt(row, columns->discount).value_or(ado::Decimal()) * Hundredth())
                                     .toVariant();
                             });
    // The unit price after the discount, before VAT and quantity.
    list->addCalculatedField(QStringLiteral("PRICE"), type,
                             [this, columns](const ado::DataSet& ds, const QVariantList& row) {
                                 columns->resolve(ds, VatCharged());
                                 return OrNull(columns->priceAfterDiscount(row));
                             });
    list->addCalculatedField(QStringLiteral("ITOG_SS"), type,
                             [this, columns](const ado::DataSet& ds, const QVariantList& row) -> QVariant {
                                 columns->resolve(ds, VatCharged());
                                 const auto cost = ExactAt(row, columns->cost);
                                 const auto quantity = ExactAt(row, columns->quantity);
                                 // Either value missing leaves the cost total empty, unlike ITOG_S
                                 // below, which counts missing values as zero.
                                 if (!cost || !quantity)
                                     return {};
                                 return (*cost * *quantity).toVariant();
                             });
    // the line's total as the server's totals take it: VAT on top when the project charges it
    list->addCalculatedField(QStringLiteral("ITOG_S"), type,
                             [this, columns](const ado::DataSet& ds, const QVariantList& row) -> QVariant {
                                 columns->resolve(ds, VatCharged());
                                 // Price 100, discount 10 and quantity 3 give 90 * 3 = 270. A
                                 // missing price or quantity counts as zero, so the line's total
                                 // is then 0 and not empty.
                                 ado::Decimal t = columns->priceAfterDiscount(row).value_or(ado::Decimal())
                                                  * ExactAt(row, columns->quantity).value_or(ado::Decimal());
                                 const ado::Decimal vat = ExactAt(row, columns->vat).value_or(ado::Decimal());
                                 // With VAT 20 the 270 becomes 270 * (1 + 20 * 0.01) = 324. When
                                 // the project does not charge VAT on top, or the rate is empty or
                                 // zero, the total stays 270.
                                 if (columns->vatCharged && !vat.isZero())
                                     t = t * (ado::Decimal(1) + vat * Hundredth());
                                 return t.toVariant();
                             });
    // Fires BeforeOpen and AfterOpen, so the parameter, the totals and the catalogue rows are all
    // renewed from this one call.
    list->open();
    // a custom field added since the columns were built gets its column
    bool missing = false;
    // Custom fields are recognised by the prefix ADD_ in any letter case. One field without a
    // column is enough to have the columns built again.
    for (const QString& f : list->fieldNames())
        if (f.startsWith(QLatin1String("ADD_"), Qt::CaseInsensitive) && !cxGridTovarView->columnByFieldName(f))
            missing = true;
    if (missing) {
        // The record of the earlier build is dropped first, so that the next call builds columns
        // for this view anew. The number 21 is the module GoodsNewFieldClick passes to the dialog
        // for new fields.
        TDataModule1::ForgetCustomFieldsBuild(cxGridTovarView);
        DataModule1->AddCustomFieldColumns(21, cxGridTovarView);
    }
}

void Tfrm_Project::OpenGoods()
{
    quietly([this] {
        // The lines take over the read-only state of the project row, set before
        // RebuildGoodsFields opens the list. The add, unit and delete commands test it.
        ADOQuery_LIST_TOVAR->setReadOnly(ADOQueryProject->readOnly());
        RebuildGoodsFields();
    });
}

// Shows the three project sums from the server. It is called after opening, posting and deleting,
// so the figures follow the stored lines and not a line still being edited.
void Tfrm_Project::ReadGoodsTotals()
{
    quietly([this] {
        ado::Query* sums = ADOQuery_SUMM;
        sums->close();
        sums->paramByName(ProjectKey).setValue(ProjectId);
        sums->open();
        auto text = [sums](const char* field) {
            const ado::Field f = sums->fieldByName(QLatin1String(field));
            // A null sum is shown as "0"; other values get two decimals.
            return f.isNull() ? QStringLiteral("0") : f.asDecimal().toString(2);
        };
        ui->DBEdit_S_PR->setText(text("S_PR"));
        ui->DBEdit_SS_PR->setText(text("SS_PR"));
        ui->DBEdit_MARGIN->setText(text("MARGIN"));
    });
}

// --- the minimum price ---

void Tfrm_Project::CheckMinimumPrice(ado::DataSet& Goods)
{
    try {
        // 1. free positions are not controlled
        if (Goods.fieldByName(QStringLiteral("ID_TOVAR")).asInteger() <= 0)
            return;
        // 2. the list price, the minimum and the price after the discount
        const ado::Decimal p0 = Goods.fieldByName(QStringLiteral("PRICE_TOVAR")).asDecimal();
        const ado::Decimal pmin = Goods.fieldByName(QStringLiteral("MIN_PRICE")).asDecimal();
        const ado::Decimal discount = Goods.fieldByName(QStringLiteral("DISCOUNT")).asDecimal();
        // The same formula as the PRICE column: 200 with discount 15 gives 170. It is worked out
        // here from the record being posted, which may hold values not yet stored.
        const ado::Decimal p = p0 - p0 * discount * Hundredth();
        const QString name = Goods.fieldByName(QStringLiteral("DISCRIPTION_TOVAT")).asString();
        // 3. at or above the minimum
        if (!(p < pmin))
            return;
        // 4. said
        DataModule1->ShowInfoMessage(QStringLiteral("На товар \"") + name + QStringLiteral("\" установлена цена ниже минимальной.\n")
                                     + QStringLiteral("Минимальная цена товара: ") + pmin.toString(2) + QStringLiteral(".\n")
                                     + QStringLiteral("Установленная цена товара: ") + p.toString(2) + QStringLiteral(".\n")
                                     + QStringLiteral("Текущая цена товара будет установлена равной минимальной."));
        // 5. the largest two-decimal discount that keeps the price at the minimum or above
        if (p0 < pmin) {
            // The list price alone is already too low, so no discount could help. A price of 80
            // with a minimum of 100 becomes 100 with discount 0.
            Goods.fieldByName(QStringLiteral("PRICE_TOVAR")).setValue(pmin.toVariant());
            Goods.fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal().toVariant());
        } else if (p0 == pmin) {
            // The list price equals the minimum, so the discount must go entirely while the price
            // stays.
            Goods.fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal().toVariant());
        } else {
            // For price 150 and minimum 50 the exact discount is 66.666..., cut down to 66.66,
            // which leaves 50.01. Rounded up to 66.67 it would leave 49.995, below the minimum,
            // which is why FloorDivided2 is used.
            Goods.fieldByName(QStringLiteral("DISCOUNT"))
                .setValue(FloorDivided2((p0 - pmin) * ado::Decimal(100), p0).toVariant());
        }
    } catch (const std::exception& e) {
        // 6. the line goes on unchanged
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка контроля минимальной цены:") + ExceptionText(e));
    }
}

// --- the commands ---

void Tfrm_Project::GoodsPickClick()
{
    ProjectChanged = true;
    // The catalogue window is reached through a function that may not be set; the user is told so
    // and the list is left alone.
    const auto& catalogue = NeighbourServices().PickGoodsFromCatalogue;
    if (!catalogue) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  каталог товаров: окно не подключено к программе."));
        return;
    }
    catalogue(1, ADOQuery_LIST_TOVAR, ProjectId, this, 0);
    quietly([this] {
        // The list is read again to show what the catalogue window stored, and the position moves
        // to the last row.
        if (!ADOQuery_LIST_TOVAR->active())
            ADOQuery_LIST_TOVAR->open();
        else
            ADOQuery_LIST_TOVAR->requery();
        ADOQuery_LIST_TOVAR->last();
    });
}

// Adds a line and stores it at once, so that it has a row in the table before the user fills it
// in. A failed save is reported and the focus is not moved.
void Tfrm_Project::GoodsAddClick()
{
    ado::Query* list = ADOQuery_LIST_TOVAR;
    if (!list->active() || list->readOnly())
        return;
    try {
        list->append();
        // Quantity 1 and discount 0 are the starting values; the project key has already been set
        // by OnNewRecord during append().
        list->fieldByName(QStringLiteral("KOLVO")).setValue(1);
        list->fieldByName(QStringLiteral("DISCOUNT")).setValue(0);
        list->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return;
    }
    // Moves the grid's focus to the row just stored, using the data set's record number.
    cxGridTovarView->setFocusedRecord(list->recNo());
    MarkFocusedRow(cxGridTovarView, false);
}

// Replaces the goods of an existing line from the catalogue. The steps depend on their order:
// remember the key, store pending changes, let the catalogue write, then re-read the line and post
// it.
void Tfrm_Project::GoodsNameButtonClick()
{
    ado::Query* list = ADOQuery_LIST_TOVAR;
    if (!list->active() || list->isEmpty())
        return;
    // The key is taken before anything else, because the list is reopened later and its current
    // row cannot be relied on afterwards.
    const int line = list->fieldByName(LineKey).asInteger();
    const auto& catalogue = NeighbourServices().PickGoodsFromCatalogue;
    if (!catalogue) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  каталог товаров: окно не подключено к программе."));
        return;
    }
    // a pending change of the line is stored first: the catalogue writes the stored line
    if (IsDataSetModified(list) && !GoodsSaveClick())
        return;
    catalogue(2, list, ProjectId, this, line);
    // the line read again and stored, so that the line's rules run on its new price
    try {
        // The list still holds the values from before the catalogue wrote the line. Posting
        // without this reading would work on the old price.
        DataModule1->ReopenAndLocate(line, list, LineKey);
        if (list->locate(LineKey, line)) {
            // Nothing is changed between edit and post. The pair serves to run BeforePost with
            // CheckMinimumPrice on the new price, and AfterPost with the totals.
            list->edit();
            list->post();
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_Project::GoodsUnitButtonClick()
{
    ado::Query* list = ADOQuery_LIST_TOVAR;
    if (!list->active() || list->isEmpty() || list->readOnly())
        return;
    try {
        // The list is put into editing before the window opens, since the window is given this
        // data set and two of its field names. A line already being changed keeps its changes.
        if (!IsDataSetModified(list))
            list->edit();
        TModalWindow units(QStringLiteral("Tfrm_SelectListUnitcodes"), true);
        units.SetObject("FieldsDataSet", list);
        units.Set("UnitNameField", QStringLiteral("ED_IZM_TOVAR"));
        units.Set("UnitIdField", QStringLiteral("UNITID"));
        // The line is not posted here. It stays in editing, and the user stores it with the save
        // command.
        units.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

bool Tfrm_Project::GoodsSaveClick()
{
    TProjectCardList* l = CardList(ADOQuery_LIST_TOVAR);
    // False is returned both for a list without an entry and for a failed save.
    // GoodsNameButtonClick depends on this to stop before the catalogue opens.
    return l ? SaveCardList(*l) : false;
}

void Tfrm_Project::GoodsRefreshClick()
{
    // More than a plain re-read: the calculated fields are attached again and columns for new
    // custom fields are added.
    quietly([this] { RebuildGoodsFields(); });
    dxBarButtonSaveTovar->setEnabled(false);
}

void Tfrm_Project::GoodsDeleteClick()
{
    ado::Query* list = ADOQuery_LIST_TOVAR;
    if (!list->active() || list->isEmpty() || list->readOnly())
        return;
    // The question comes after the tests on the list, so it is not asked when there is nothing to
    // delete or the list is read-only.
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        list->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления: ") + ExceptionText(e));
    }
    // No delete event is handled in BuildGoodsPage, so the totals are read explicitly. This also
    // happens after a failed deletion and then shows the figures the server holds.
    ReadGoodsTotals();
}

void Tfrm_Project::GoodsNewFieldClick()
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_CreateNewFieldModule"), true);
        // The same module number as in RebuildGoodsFields. A field created here gets its column
        // when that method next runs, for example through the refresh command.
        dialog.Set("ModuleId", 21);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

// Stores the VAT direction in the project row and then recalculates the lines. The row has to be
// saved first, because the line totals take the direction from it through VatCharged().
void Tfrm_Project::VatDirectionClick(bool On)
{
    ado::Query* p = ADOQueryProject;
    // without the right to edit the project only the box changes
    if (!p->active() || p->isEmpty() || p->readOnly() || !m_canEdit)
        return;
    try {
        // A row with changes already pending is not put into editing again; the direction is saved
        // together with them.
        if (!IsDataSetModified(p))
            p->edit();
        p->fieldByName(QStringLiteral("NDS_DIRECTION")).setValue(On);
        // If the row is not saved, the lines are not re-read and keep the totals they had.
        if (!SaveProjectRow())
            return;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return;
    }
    quietly([this] {
        // The lines are re-read around the same key, so ITOG_S can follow the new direction while
        // the user stays on the same line. A list not yet opened is left alone, as it reads the
        // direction when it opens.
        if (ADOQuery_LIST_TOVAR->active())
            RefreshKeepPosition(cxGridTovarView, ADOQuery_LIST_TOVAR, LineKey);
    });
}
