// The goods catalogue: construction, show, the datasets, "Остаток", the keyword search,
// the double click and closing; PickGoodsFromCatalogue.
#include "Tfrm_ListTovar.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "NeighbourServices.h"
#include "Querytools.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListTovar.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

Tfrm_ListTovar* frm_ListTovar = nullptr;

// Restoring on show and saving on close both use this key together with GridViewName. Changing
// either one loses sight of the layouts users have already saved.
const QString Tfrm_ListTovar::GridRegistryKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\14");
const QString Tfrm_ListTovar::GridViewName = QStringLiteral("MainGrid14_ver70");

namespace {

const QString GoodKey = QStringLiteral("ID_TOVAR");
const QString GroupKey = QStringLiteral("ID_LIST_TOVAR_GROUPS");
constexpr int KeyRole = Qt::UserRole + 1;       // the tree list's key of a node
// Holds the composed sort text of a node, such as "1|name", apart from the visible text.
constexpr int SortRole = Qt::UserRole + 20;

// The goods of a group (NULL or -1: every good) with their unit symbol, reserve and
// manufacturer, and the client-side mark; the search adds its condition, the tail
// limits the rows.
const QString GoodsSql = QStringLiteral(
    "WITH P AS (SELECT CAST(:ID_LIST_TOVAR_GROUPS AS integer) AS G)\n"
    "SELECT LIST_TOVAR.*, LIST_UNITCODES.UNITSmbNat AS ED_IZM_TOVAR_NAME,\n"
    " coalesce((SELECT sum(V.QNT) FROM VIEW_CLOSED_STOCKDOCTOVAR V\n"
    "           WHERE V.ID_TOVAR = LIST_TOVAR.ID_TOVAR AND V.ID_STOCK_DOC_ENTITY = 5), 0) AS RESERVE_TOVAR,\n"
    " COMPANY.COMPANY_NAME AS MANUFACTURER_NAME, false AS ischeck\n"
    "FROM P CROSS JOIN LIST_TOVAR\n"
    " LEFT JOIN LIST_UNITCODES ON (LIST_UNITCODES.UNITID = LIST_TOVAR.UNITID)\n"
    " LEFT JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_TOVAR.ID_MANUFACTURER)\n"
    "WHERE (P.G IS NULL OR P.G = -1 OR LIST_TOVAR.ID_LIST_TOVAR_GROUPS = P.G)");
// Goes after the optional search condition, because ORDER BY has to follow the whole WHERE clause.
// The limit applies after the sort, so a larger result is cut to the 1000 lowest keys.
const QString GoodsTail = QStringLiteral("\nORDER BY LIST_TOVAR.ID_TOVAR\nLIMIT 1000");
// Starts with AND, so it fits only right behind the WHERE clause of GoodsSql. The escape character
// reaches the server as a single backslash and has to agree with what LiteralLikePattern produces.
const QString SearchCondition = QStringLiteral("\n AND LIST_TOVAR.DISCRIPTION_TOVAT LIKE :KEYWORD ESCAPE '\\'");

// a remains value as plain text: no digit groups, as many decimals as it needs
QString plainNumber(const ado::Decimal& d)
{
    QString text = d.toString();
    // Zeros are cut only behind a decimal point: "12.5000" becomes "12.5", while "100" keeps its
    // zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        // "3.000" has become "3." by now and loses the point as well.
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as "-0.000" is stripped down to "-0", which is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

Tfrm_ListTovar::Tfrm_ListTovar(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListTovar>())
{
    ui->setupUi(this);
    ui->cxSplitter1->setStretchFactor(0, 0);
    ui->cxSplitter1->setStretchFactor(1, 1);
    ui->cxSplitter1->setSizes({280, 940});
    // These start hidden. FormShow decides about the size notice, ApplyRights about the read-only
    // banner and SearchClick about the repeat button.
    ui->LabelTop1000->hide();
    ui->LabelReadOnlyBanner->hide();
    ui->cxButtonSearchRepeat->hide();
    // The datasets come first, because the tree and the grid are bound to them as they are built.
    BuildDataSets();
    BuildTree();
    BuildGrid();
    BuildCommands();
}

Tfrm_ListTovar::~Tfrm_ListTovar()
{
    // The dataset hooks and connections use this dialog's widgets and its remains table. They are
    // detached here so that nothing a dataset does during destruction runs into members already
    // gone. The casts give the three pointers one common type for the list.
    for (ado::DataSet* ds : {static_cast<ado::DataSet*>(ADOQueryTovarGroup), static_cast<ado::DataSet*>(ADOQuery1),
                             static_cast<ado::DataSet*>(ADOQueryTovar)}) {
        ds->AfterOpen = nullptr;
        ds->AfterPost = nullptr;
        ds->AfterEdit = nullptr;
        ds->AfterCancel = nullptr;
        disconnect(ds, nullptr, this, nullptr);
    }
    // A newer catalogue may have taken over the global, and its pointer must stay.
    if (frm_ListTovar == this)
        frm_ListTovar = nullptr;
}

QObject* Tfrm_ListTovar::targetQuery() const { return TargetQuery.data(); }
// Anything that is not a dataset is stored as null. The QPointer also turns null if the caller's
// dataset is destroyed while the catalogue is open.
void Tfrm_ListTovar::setTargetQuery(QObject* Query) { TargetQuery = qobject_cast<ado::DataSet*>(Query); }
QObject* Tfrm_ListTovar::callerCard() const { return CallerCard.data(); }
void Tfrm_ListTovar::setCallerCard(QObject* Card) { CallerCard = qobject_cast<QWidget*>(Card); }

// --- datasets ---

void Tfrm_ListTovar::BuildDataSets()
{
    ADOQueryTovarGroup = NewDataQuery(this, QStringLiteral("ADOQueryTovarGroup"),
                                      QStringLiteral("SELECT * FROM LIST_TOVAR_GROUPS"),
                                      QStringLiteral("LIST_TOVAR_GROUPS"), GroupKey);
    // the filter rows (keys 0 and below) have no picture; the groups have picture 1
    ADOQueryTovarGroup->addCalculatedField(QStringLiteral("IMAGE_INDEX"), QMetaType::Int,
                                           [](const ado::DataSet& ds, const QVariantList& row) {
                                               const QVariant key = row.value(ds.fieldIndex(GroupKey));
                                               // SortTree applies the same test to the key, above 0
                                               // for a real group, when it picks the icons and the
                                               // order.
                                               return key.toInt() > 0 ? QVariant(1) : QVariant();
                                           });
    // The save button is on only while a group is being edited and the user has the right. Each
    // hook below keeps its own copy of this lambda, so the local variable may go out of scope.
    auto groupEdited = [this](bool on) { ui->dxBarButtonSaveGroup->setEnabled(on && m_canEdit); };
    ADOQueryTovarGroup->AfterOpen = [groupEdited](ado::DataSet&) { groupEdited(false); };
    ADOQueryTovarGroup->AfterPost = [groupEdited](ado::DataSet&) { groupEdited(false); };
    ADOQueryTovarGroup->AfterCancel = [groupEdited](ado::DataSet&) { groupEdited(false); };
    ADOQueryTovarGroup->AfterEdit = [groupEdited](ado::DataSet&) { groupEdited(true); };

    ADOQueryTovar = NewDataQuery(this, QStringLiteral("ADOQueryTovar"), GoodsSql + GoodsTail,
                                 QStringLiteral("LIST_TOVAR"), GoodKey);
    // The type is set explicitly, since the value is NULL when no group is current.
    ADOQueryTovar->paramByName(GroupKey).setDataType(QMetaType::Int);
    // "Остаток": the good's remains from the lookup, by key
    ADOQueryTovar->addCalculatedField(QStringLiteral("REMAINS_TOVAR"), QMetaType::Type(qMetaTypeId<ado::Decimal>()),
                                      [this](const ado::DataSet& ds, const QVariantList& row) {
                                          const QVariant id = row.value(ds.fieldIndex(GoodKey));
                                          // A row without a key shows nothing, while a good that
                                          // has no entry in the remains table shows the default
                                          // Decimal, which is 0.
                                          if (id.isNull())
                                              return QVariant();
                                          return m_remains.value(id.toInt()).toVariant();
                                      });
    DataSourceTovar = new ado::DataSource(ADOQueryTovar, this);
    DataSourceTovar->setObjectName(QStringLiteral("DataSourceTovar"));
    // The same rule as for groups: AfterEdit turns the button on, and opening, posting or
    // cancelling turns it off.
    auto goodsEdited = [this](bool on) { ui->dxBarButtonSaveGoods->setEnabled(on && m_canEdit); };
    ADOQueryTovar->AfterOpen = [goodsEdited](ado::DataSet&) { goodsEdited(false); };
    ADOQueryTovar->AfterPost = [goodsEdited](ado::DataSet&) { goodsEdited(false); };
    ADOQueryTovar->AfterCancel = [goodsEdited](ado::DataSet&) { goodsEdited(false); };
    ADOQueryTovar->AfterEdit = [goodsEdited](ado::DataSet&) { goodsEdited(true); };

    ADOQuery1 = NewDataQuery(this, QStringLiteral("ADOQuery1"),
                             QStringLiteral("SELECT * FROM dbo.GET_REMAINS_TOVAR_OF_GROUP(:ID_LIST_TOVAR_GROUPS)"));
    ADOQuery1->paramByName(GroupKey).setDataType(QMetaType::Int);
    // the lookup read once per opening into a table by key
    ADOQuery1->AfterOpen = [this](ado::DataSet& ds) {
        // Emptied first, otherwise goods missing from the new result would keep the figures of the
        // previous opening.
        m_remains.clear();
        const int id = ds.fieldIndex(GoodKey);
        const int remains = ds.fieldIndex(QStringLiteral("REMAINS_TOVAR"));
        ds.forEachRow([&](int row) {
            m_remains.insert(ds.value(row, id).toInt(), ado::Decimal::fromVariant(ds.value(row, remains)));
        });
        // Matters when the remains are reopened under an open goods list, whose calculated column
        // then has to be refreshed. OpenGoods closes the goods first, so on that path this is
        // skipped.
        if (ADOQueryTovar->active())
            ADOQueryTovar->lookupsChanged();
    };
    ADOQueryCount = NewDataQuery(this, QStringLiteral("ADOQueryCount"),
                                 QStringLiteral("select count(*) as C from LIST_TOVAR"));
    ADOQueryNDS = NewDataQuery(this, QStringLiteral("ADOQueryNDS"), QStringLiteral("SELECT * FROM LIST_SPR_NDS ORDER BY NAME"));
    ADOQueryActiveCurrency = NewDataQuery(this, QStringLiteral("ADOQueryActiveCurrency"),
                                          QStringLiteral("SELECT * FROM VIEW_ACTIVE_CURRENCY"));
    ADOQueryGoodType = NewDataQuery(this, QStringLiteral("ADOQueryGoodType"), QStringLiteral("SELECT * FROM LIST_SPR_GOOD_TYPE"));
    ADOQueryCheckTovarBeforeDelete = NewDataQuery(this, QStringLiteral("ADOQueryCheckTovarBeforeDelete"),
                                                  QStringLiteral("select dbo.CHECK_TOVAR_BEFORE_DELETE(:ID_TOVAR) as RESULT"));
    ADOQueryCheckTovarBeforeDelete->paramByName(GoodKey).setDataType(QMetaType::Int);
    // the components of every good picked at once, in the order they were added
    ADOQuery_Composition = NewDataQuery(this, QStringLiteral("ADOQuery_Composition"), QStringLiteral(
        "SELECT ID_TOVAR, ID_TOVAR_CHILD, QNT FROM LIST_TOVAR_COMPOSITION\n"
        "WHERE ID_TOVAR = ANY (CAST(string_to_array(:ID_TOVARS, ',') AS integer[]))\n"
        "ORDER BY ID_TOVAR, ID_LIST_TOVAR_COMPOSITION"));
}

void Tfrm_ListTovar::BuildTree()
{
    cxDBTreeList1 = new grid::DBTreeList(ui->PanelTree);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    ui->PanelTreeLayout->addWidget(cxDBTreeList1);
    cxDBTreeList1->setCaption(QStringLiteral("Группы"));
    // The arguments after the dataset are the node's key, its parent's key and the visible name.
    // PARENT_ID is what places a group under another.
    cxDBTreeList1->setDataSet(ADOQueryTovarGroup, GroupKey, QStringLiteral("PARENT_ID"), QStringLiteral("TOVAR_GROUP_NAME"));
    QTreeView* tree = cxDBTreeList1->treeView();
    tree->setRootIsDecorated(true);
    // Lets eventFilter see the Insert key pressed in the tree.
    tree->installEventFilter(this);
    // before the tree's cursor moves, the pending group and goods edits are stored
    cxDBTreeList1->BeforeFocusedNodeChange = [this] { PostPending(); };
    // By the time this arrives, the hook above has already tried to store pending edits, so
    // GroupMoved can close the goods list.
    connect(cxDBTreeList1, &grid::DBTreeList::focusedNodeChanged, this, [this] { GroupMoved(); });
    // Loading or changing rows alters the nodes, and their sort texts have to be composed again.
    for (auto signal : {&ado::DataSet::opened, &ado::DataSet::rowsReset})
        connect(ADOQueryTovarGroup, signal, this, [this] { SortTree(); });
    connect(ADOQueryTovarGroup, &ado::DataSet::rowChanged, this, [this] { SortTree(); });
    tree->header()->setSortIndicatorShown(true);
    tree->header()->setSectionsClickable(true);
    connect(tree->header(), &QHeaderView::sortIndicatorChanged, this, [this](int, Qt::SortOrder) { SortTree(); });
}

// filter rows first (by IMAGE_INDEX), then the name in the order the user chose
void Tfrm_ListTovar::SortTree()
{
    // The work below can raise signals that lead back here, and the flag makes such a nested call
    // return at once.
    if (m_resorting)
        return;
    m_resorting = true;
    QTreeView* tree = cxDBTreeList1->treeView();
    auto* model = qobject_cast<QStandardItemModel*>(tree->model());
    // Without a standard item model there is nothing to sort. The flag is released so that later
    // calls are not shut out.
    if (!model) {
        m_resorting = false;
        return;
    }
    const Qt::SortOrder order = tree->header()->sortIndicatorOrder();
    const bool descending = order == Qt::DescendingOrder;
    // Silenced while sort texts and icons are written, so the views don't react to every single
    // node. Signals are back on before the sort, because the view has to hear about the new order.
    model->blockSignals(true);
    // A std::function, because the lambda calls itself for the children and a plain auto lambda
    // can't refer to its own name.
    std::function<void(QStandardItem*)> mark = [&](QStandardItem* parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem* item = parent->child(r, 0);
            const int image = item->data(KeyRole).toInt() > 0 ? 1 : 0;
            // Keeps the filter rows on top in both directions. Ascending, a group "Cables" gets
            // "1|Cables" and a filter row "0|...", so the filter row comes first. Descending, the
            // digits are swapped to "0|Cables" and "1|...", and the reversed order again puts the
            // filter row first.
            const int first = descending ? 1 - image : image;
            item->setData(QString::number(first) + QLatin1Char('|') + item->text(), SortRole);
            item->setIcon(style()->standardIcon(image == 1 ? QStyle::SP_DirIcon : QStyle::SP_FileDialogContentsView));
            mark(item);
        }
    };
    mark(model->invisibleRootItem());
    model->blockSignals(false);
    model->setSortRole(SortRole);
    // Sorts the nodes under each parent by the composed text, so within the groups the name
    // decides.
    model->sort(0, order);
    m_resorting = false;
}

void Tfrm_ListTovar::BuildGrid()
{
    cxGridItems = new grid::Grid(ui->PanelGrid);
    cxGridItems->setObjectName(QStringLiteral("cxGridItems"));
    ui->PanelGridLayout->addWidget(cxGridItems);
    grid::TableView* v = cxGridItems->addView<grid::TableView>(QStringLiteral("cxGridItemsDBTableView"));
    cxGridItemsDBTableView = v;
    struct Col {
        const char* field;
        const char* caption;
        int width;
        bool shown;
        bool editable;
        bool offered;     // in the column chooser
        bool money;
    };
    // The order of the entries is the initial column order. The mark column is visible but not
    // editable, because marks are set by MarkCellClick and MarkKeyPress and not by a cell editor.
    // UNITID, IS_SALE_EMBARGO and InvQnt are neither shown nor offered in the column chooser.
    const Col columns[] = {
        {"ischeck", "", 24, true, false, true, false},
        {"ID_TOVAR", "Код", 60, false, false, true, false},
        {"CODE", "Артикул", 90, true, false, true, false},
        {"DISCRIPTION_TOVAT", "Наименование", 260, true, false, true, false},
        {"EXT_CODE", "Артикул поставщика", 110, false, true, true, false},
        {"PRICE_TOVAR", "Цена", 80, true, true, true, true},
        {"SS_PRICE_TOVAR", "C.Стоимость", 80, true, true, true, true},
        {"MIN_PRICE", "Мин.цена", 80, true, true, true, true},
        {"CURRENCYID", "Валюта", 120, true, true, true, false},
        {"NDS", "НДС", 50, true, true, true, false},
        {"PRIM_TOVAR", "Примечание", 150, false, true, true, false},
        {"UNITID", "Ед.измерения", 60, false, false, false, false},
        {"ED_IZM_TOVAR_NAME", "Ед.измерения", 80, false, true, true, false},
        {"ID_GOOD_TYPE", "Тип", 90, true, true, true, false},
        {"REMAINS_TOVAR", "Остаток", 70, true, false, true, false},
        {"RESERVE_TOVAR", "Резерв", 70, true, false, true, false},
        {"RAZDEL", "Раздел", 90, false, false, true, false},
        {"IS_SALE_EMBARGO", "", 40, false, false, false, false},
        {"OST_TOVAR", "Доступно", 70, false, true, true, false},
        {"MANUFACTURER_NAME", "Производитель", 150, false, false, true, false},
        {"PART_NUMBER", "№ партии", 90, false, true, true, false},
        {"InvQnt", "", 40, false, false, false, false},
    };
    for (const Col& c : columns) {
        // The name is the view's name plus the field's, for example "cxGridItemsDBTableViewCODE".
        grid::Column* column = v->addColumn(QStringLiteral("cxGridItemsDBTableView") + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        // Captions contain Cyrillic text and need UTF-8 decoding, while the field names are plain
        // ASCII.
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setVisible(c.shown);
        column->setCustomizable(c.offered);
        // This sets the limit per column. Whether the grid can be edited at all is decided by
        // setEditing, which FormShow calls with the user's right.
        column->setReadOnly(!c.editable);
        if (c.money || QLatin1String(c.field) == QLatin1String("REMAINS_TOVAR")
            || QLatin1String(c.field) == QLatin1String("RESERVE_TOVAR") || QLatin1String(c.field) == QLatin1String("OST_TOVAR"))
            column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The special cases below look columns up by field name, so they have to come after the loop
    // that adds them.
    grid::Column* check = v->columnByFieldName(QStringLiteral("ischeck"));
    check->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    check->setAlternateCaption(QStringLiteral("Отметить"));
    check->setSortingAllowed(false);
    // prices: ",0.00;-,0.00"
    for (const char* f : {"PRICE_TOVAR", "SS_PRICE_TOVAR", "MIN_PRICE"})
        v->columnByFieldName(QLatin1String(f))->OnGetDisplayText = [](grid::Column*, int, QString& text) {
            // Text that is not a number, such as that of an empty price, is left as it is.
            // Otherwise only the displayed text is rounded to two decimals, in the program's
            // default locale, and the stored price keeps its precision.
            if (const auto d = ado::Decimal::fromString(text))
                text = QLocale().toString(d->toDouble(), 'f', 2);
        };
    // the reserve and the VAT rate as plain numbers
    for (const char* f : {"RESERVE_TOVAR", "NDS"})
        v->columnByFieldName(QLatin1String(f))->OnGetDisplayText = [](grid::Column*, int, QString& text) {
            // Here "20.00" is shown as "20", and text that doesn't parse stays unchanged.
            if (const auto d = ado::Decimal::fromString(text))
                text = plainNumber(*d);
        };
    // the unit: its button opens the units picker
    grid::EditorProperties unit = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    // The unit cell changes through the picker that UnitButtonClick opens.
    unit.onButtonClick = [this](QObject*, int) { UnitButtonClick(); };
    v->columnByFieldName(QStringLiteral("ED_IZM_TOVAR_NAME"))->setEditor(unit);
    cxGridItemsDBTableViewREMAINS = v->columnByFieldName(QStringLiteral("REMAINS_TOVAR"));
    cxGridItemsDBTableViewREMAINS->OnGetDisplayText = [this](grid::Column*, int record, QString& text) {
        // Whatever text the grid proposes is replaced by the figure RemainsText looks up for the
        // record.
        text = RemainsText(record);
    };
    grid::Column* names = v->columnByFieldName(QStringLiteral("DISCRIPTION_TOVAT"));
    names->setFooterSummary(grid::SummaryKind::Count);
    names->setFooterFormat(QStringLiteral("Всего: %1"));
    v->setFooter(true);
    v->setFilterBox(true);
    // Editing is off until FormShow has established the rights.
    v->setEditing(false);
    v->setEmptyText(QStringLiteral("<Нет товаров в списке>"));
    // Attached last, when the columns, editors and display hooks are in place.
    v->setDataSource(DataSourceTovar);
    // marks: a click on the check cell, the space key on it
    connect(v, &grid::TableView::cellClicked, this,
            [v](int record, grid::Column* column) { MarkCellClick(v, record, column); });
    connect(v, &grid::TableView::keyPressed, this, [v](int key) { MarkKeyPress(v, key); });
    // a double click runs once per gesture: the card, or the choice in a pick mode
    v->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column, bool& handled) {
        // Set before the early return, so a double click that is ignored below counts as handled
        // too.
        handled = true;
        // Drops a double click that arrives while the previous one is still at work. One on the
        // mark column is ignored as well, because clicks there set marks.
        if (m_inDoubleClick || (column && column->fieldName().compare(QLatin1String("ischeck"), Qt::CaseInsensitive) == 0))
            return;
        m_inDoubleClick = true;
        if (PickMode == 0)
            CardClick();
        else
            ChooseClick();
        m_inDoubleClick = false;
    };
}

// --- show ---

void Tfrm_ListTovar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow, so that a show event arriving while it runs, for example around a
    // message box, doesn't start it twice. It also lets GroupMoved respond from here on.
    m_shown = true;
    FormShow();
    // Comes after FormShow, which may show or hide panels.
    FitInsideScreen(this);
}

void Tfrm_ListTovar::ApplyRights()
{
    // Without a data module the window is read-only. Everything else in this method, and the save
    // buttons later, follows from this one flag.
    m_canEdit = DataModule1 && DataModule1->GeneralRights.UseAdminTovarList;
    ui->LabelReadOnlyBanner->setVisible(!m_canEdit);
    // The datasets are locked as well as the controls, so an edit is refused even if it comes by a
    // way other than the buttons.
    ADOQueryTovar->setReadOnly(!m_canEdit);
    ADOQueryTovarGroup->setReadOnly(!m_canEdit);
    // The element type is spelled out because the controls are of different widget classes and no
    // common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dxBarSubItemAddGroup, ui->dxBarButtonDeleteGroup,
                                                      ui->dxBarButtonAddGood, ui->dxBarButtonDeleteGood,
                                                      ui->dxBarButtonExport, ui->dxBarSubItemMarks,
                                                      ui->dxBarButtonMoveGood})
        w->setEnabled(m_canEdit);
    for (QAction* a : {dxBarButtonAddMainRow, dxBarButtonAddChildRow, dxBarButtonCreateField, dxBarButtonMoveMarked,
                       dxBarButtonDeleteMarked, dxBarButtonMarkAll, dxBarButtonUnmarkAll})
        a->setEnabled(m_canEdit);
    // Off regardless of the right, since nothing is being edited yet. The datasets' AfterEdit
    // hooks turn these on.
    ui->dxBarButtonSaveGroup->setEnabled(false);
    ui->dxBarButtonSaveGoods->setEnabled(false);
}

void Tfrm_ListTovar::FormShow()
{
    frm_ListTovar = this;
    // 1. the rights
    ApplyRights();
    // 2. the goods list's own text
    BaseGoodsSql = GoodsSql;
    // BaseGoodsSql is set before the tree opens, because opening it can move the cursor, and
    // GroupMoved would then build the goods query from that text. An error anywhere in this block
    // is reported, and the steps after it still run, so rights and layout are applied even with
    // empty lists.
    try {
        // 3. the tree and the size of the table
        ADOQueryTovarGroup->open();
        ADOQueryCount->open();
        // The notice that the list is cut off appears only when the table holds more than TopRows
        // goods. The count covers the whole table, not just the current group.
        ui->LabelTop1000->setVisible(ADOQueryCount->fieldByName(QStringLiteral("C")).asInteger() > TopRows);
        // 4. the goods of the current group with their remains; the choice lists
        for (ado::Query* list : {ADOQueryNDS, ADOQueryActiveCurrency, ADOQueryGoodType})
            list->open();
        // The choices are taken from datasets that the loop above has just opened. For NDS the
        // stored value and the shown text are the same field, while currency and goods type store
        // a key and show a name.
        FillLookupColumn(cxGridItemsDBTableView->columnByFieldName(QStringLiteral("NDS")), ADOQueryNDS,
                         QStringLiteral("NAME"), QStringLiteral("NAME"));
        FillLookupColumn(cxGridItemsDBTableView->columnByFieldName(QStringLiteral("CURRENCYID")), ADOQueryActiveCurrency,
                         QStringLiteral("CURRENCYID"), QStringLiteral("CURRENCYNomSg"));
        FillLookupColumn(cxGridItemsDBTableView->columnByFieldName(QStringLiteral("ID_GOOD_TYPE")), ADOQueryGoodType,
                         QStringLiteral("ID_GOOD_TYPE"), QStringLiteral("NAME"));
        // The empty keyword means no search, so the current group alone decides which goods are
        // read.
        OpenGoods(CurrentGroupId(), QString());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // 5. the choice panel
    ui->ToolButtonSelect->setEnabled(PickMode != 0);
    // Adding marked goods is possible in pick modes 1, 3, 5 and 10. In other pick modes only the
    // single choice button is enabled.
    ui->ToolButtonAddChecked->setEnabled(PickMode == 1 || PickMode == 3 || PickMode == 5 || PickMode == 10);
    ui->CHOICE_PANEL->setVisible(PickMode != 0);
    // 6. the custom fields of the goods as columns
    if (!DataModule1->AddCustomFieldColumns(14, cxGridItemsDBTableView))
        DataModule1->ShowInfoMessage(
            QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Товары и услуги] ")
            + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
    // 7. the user's layout of the goods
    RestoreGridLayout(cxGridItemsDBTableView, GridRegistryKey, GridViewName);
    // 8. editing by the right; the cost price out of sight for those who may not see it
    cxGridItemsDBTableView->setEditing(m_canEdit);
    cxDBTreeList1->setEditable(m_canEdit);
    // Done after the layout is restored, because a layout saved with the cost price visible would
    // bring the column back. Clearing the customizable flag keeps it out of the column chooser
    // too.
    if (DataModule1->GeneralRights.NotShowPrimeCost) {
        grid::Column* cost = cxGridItemsDBTableView->columnByFieldName(QStringLiteral("SS_PRICE_TOVAR"));
        cost->setVisible(false);
        cost->setCustomizable(false);
    }
}

// Gives 0 when the tree is closed or empty. OpenGoods and OpenRemains turn that 0 into NULL, so 0
// stands for "no current group" throughout this class.
int Tfrm_ListTovar::CurrentGroupId() const
{
    if (!ADOQueryTovarGroup->active() || ADOQueryTovarGroup->isEmpty())
        return 0;
    return ADOQueryTovarGroup->fieldByName(GroupKey).asInteger();
}

void Tfrm_ListTovar::OpenRemains(int GroupId)
{
    // The query is closed before its parameter changes, and opening it again refills m_remains
    // through AfterOpen.
    ADOQuery1->close();
    if (GroupId == 0)
        ADOQuery1->paramByName(GroupKey).setValue(QVariant());
    else
        ADOQuery1->paramByName(GroupKey).setValue(GroupId);
    ADOQuery1->open();
}

// The one place where the goods list is read, used on show, on a move in the tree and by the
// search. Reopening discards an unsaved edit, so the callers that react to the user have pending
// edits stored beforehand.
void Tfrm_ListTovar::OpenGoods(int GroupId, const QString& Keyword)
{
    ADOQueryTovar->close();
    // The text is put together anew each time. A search adds its condition between the WHERE
    // clause and the tail, and a plain group view leaves it out.
    ADOQueryTovar->setSql(BaseGoodsSql + (Keyword.isEmpty() ? QString() : SearchCondition) + GoodsTail);
    // the tree's group; a search looks at every group (-1); no current row: NULL, every good
    ADOQueryTovar->paramByName(GroupKey).setValue(GroupId == 0 ? QVariant() : QVariant(GroupId));
    // The parameter KEYWORD exists only in a statement with the search condition.
    // LiteralLikePattern prepares the user's text for LIKE, so that it is searched for literally.
    if (!Keyword.isEmpty())
        ADOQueryTovar->paramByName(QStringLiteral("KEYWORD")).setValue(LiteralLikePattern(Keyword));
    // Remembered so that GroupMoved can tell whether the list already shows the group. After a
    // search this is -1.
    m_goodsGroup = GroupId;
    // The remains are read before the goods, so the calculated "Остаток" finds its figures as soon
    // as the goods open.
    OpenRemains(GroupId);
    ADOQueryTovar->open();
}

void Tfrm_ListTovar::GroupMoved()
{
    // a search shown stays as it is
    if (m_searching || !m_shown)
        return;
    const int group = CurrentGroupId();
    // Moving onto the group already shown reads nothing. If an earlier opening failed, the list is
    // closed, and the same group is then tried again.
    if (group == m_goodsGroup && ADOQueryTovar->active())
        return;
    try {
        OpenGoods(group, QString());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

QString Tfrm_ListTovar::RemainsText(int Record) const
{
    // No text for a closed list or for a record number below 0.
    if (!ADOQueryTovar->active() || Record < 0)
        return {};
    const QVariant id = ADOQueryTovar->value(Record, ADOQueryTovar->fieldIndex(GoodKey));
    if (id.isNull())
        return {};
    // A good missing from the remains table gives "0", in agreement with the calculated field.
    return plainNumber(m_remains.value(id.toInt()));
}

// --- the search ---

void Tfrm_ListTovar::SearchClick()
{
    // Edits are stored first because the search reopens the goods list. If saving fails the search
    // is given up, and the edit remains for the user to correct.
    if (!PostPending())
        return;
    // Text made only of spaces counts as empty and ends the search.
    const QString text = ui->cxTextEditSearch->text().trimmed();
    try {
        if (text.isEmpty()) {
            // back to the tree's group
            m_searching = false;
            m_keyword.clear();
            OpenGoods(CurrentGroupId(), QString());
            ui->cxButtonSearchRepeat->hide();
            return;
        }
        // Set before the goods are opened, so that from now on a move in the tree leaves the found
        // goods on screen.
        m_searching = true;
        m_keyword = text;
        // The group -1 goes to both queries, so the remains are requested with the same wide scope
        // as the goods.
        OpenGoods(-1, text);
        // Reached only if the search query opened without an error.
        ui->cxButtonSearchRepeat->show();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// --- pending edits, closing ---

bool Tfrm_ListTovar::PostPending()
{
    try {
        // Groups are stored before goods. If the group fails, the goods are not attempted and
        // their edit stays pending.
        PostIfModified(ADOQueryTovarGroup);
        PostIfModified(ADOQueryTovar);
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
        // The error has already been shown, so a caller only has to stop.
        return false;
    }
}

// Settles unsaved edits and stores the layout. It never holds up the closing, since the result is
// true on every path.
bool Tfrm_ListTovar::FormCloseQuery()
{
    if (IsDataSetModified(ADOQueryTovarGroup) || IsDataSetModified(ADOQueryTovar)) {
        if (DataModule1->AskYesNo(QStringLiteral(" Есть несохраненные данные. Сохранить? "))) {
            // Two separate attempts, so that a group that can't be saved doesn't keep the goods
            // edit from being saved.
            quietly([this] { PostIfModified(ADOQueryTovarGroup); });
            quietly([this] { PostIfModified(ADOQueryTovar); });
        }
        // Whatever is still modified, because the user said no or because saving failed, is
        // cancelled here so that no dataset is left in the middle of an edit.
        quietly([this] {
            if (IsDataSetModified(ADOQueryTovarGroup))
                ADOQueryTovarGroup->cancel();
        });
        quietly([this] {
            if (IsDataSetModified(ADOQueryTovar))
                ADOQueryTovar->cancel();
        });
    }
    // Stands outside the condition, so the layout is saved whether or not there were edits.
    quietly([this] { SaveGridLayout(cxGridItemsDBTableView, GridRegistryKey, GridViewName); });
    return true;
}

void Tfrm_ListTovar::done(int Result)
{
    // Accepting, rejecting and the close box all end up in done(). The flag makes sure the
    // question is asked and the layout saved once, even if done() is called again.
    if (!m_closed) {
        m_closed = true;
        // Runs before the base class ends the dialog, while the window is still up to ask its
        // question.
        FormCloseQuery();
    }
    QDialog::done(Result);
}

bool Tfrm_ListTovar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The pointer is checked because the filter may be called before BuildTree has made the
        // tree. Insert is swallowed even without the right to edit, in which case it does nothing.
        if (cxDBTreeList1 && watched == cxDBTreeList1->treeView() && key == Qt::Key_Insert) {
            if (m_canEdit)
                AddSectionClick();
            return true;
        }
        // Enter is consumed here, otherwise it would go on to the dialog and could press its
        // default button.
        if (watched == ui->cxTextEditSearch && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            SearchClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- the entry of every other window ---

namespace stock {

// Installs the two ways into the catalogue: the window hook by name, and a service through which
// other windows pick goods without including this class.
void InstallGoodsCatalogue()
{
    InstallWindowHook<Tfrm_ListTovar>(QStringLiteral("Tfrm_ListTovar"), &frm_ListTovar);
    NeighbourServices().PickGoodsFromCatalogue = [](int PickMode, ado::DataSet* TargetQuery, int TargetId,
                                                    QWidget* CallerCard, int TargetLineId) {
        try {
            // The window is made by name through the hook installed above.
            TModalWindow catalogue(QStringLiteral("Tfrm_ListTovar"), true);
            // The values travel as properties looked up by name, so these strings have to match
            // the properties of Tfrm_ListTovar. They must be set before ShowModal, because
            // FormShow reads PickMode to set up the choice panel. A PickMode of 0 leaves that
            // panel hidden, and a double click then opens the card.
            catalogue.Set("PickMode", PickMode);
            // Object pointers go through the property's setter, which checks the class and keeps a
            // guarded pointer.
            catalogue.SetObject("TargetQuery", TargetQuery);
            catalogue.Set("TargetId", TargetId);
            catalogue.SetObject("CallerCard", CallerCard);
            catalogue.Set("TargetLineId", TargetLineId);
            catalogue.ShowModal();
        } catch (const std::exception& e) {
            // Errors in creating or running the window end here as a message and don't reach the
            // calling window.
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
        }
    };
}

} // namespace stock
