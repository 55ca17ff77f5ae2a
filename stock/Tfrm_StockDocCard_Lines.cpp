// The stock document card's goods lines: the lines dataset with its worked-out prices,
// sums and remains, the grid with its toolbar and pop-up menu, the minimum price of
// outgoing and reserve documents, kits and their components, the pickers of unit,
// discount and country, the removal of lines, and the custom-field tab.
#include "Tfrm_StockDocCard.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "Querytools.h"
#include "StockLineSums.h"
#include "TDataModule1.h"
#include "Tfrm_TovarCard.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <QToolButton>

namespace {

// These names serve both as field names and as parameter names, so paramByName(DocKey) finds
// ":ID_LIST_STOCK_DOC" in the SQL texts. A changed value has to match the statements as well as
// the fields.
const QString DocKey = QStringLiteral("ID_LIST_STOCK_DOC");
const QString LineKey = QStringLiteral("ID_LIST_STOCK_DOC_TOVAR");
const QString GoodKey = QStringLiteral("ID_TOVAR");
// The view's name is also the prefix of its columns' names. Code that looks up a column builds
// ViewName plus the suffix given in BuildLineColumns, for example "cxGridTovarDBTableView" +
// "QNT".
const QString ViewName = QStringLiteral("cxGridTovarDBTableView");
// the background of a kit's component lines ($ABFFC8)
const QColor KitComponentColor(200, 255, 171);

QMetaType::Type decimalType() { return QMetaType::Type(qMetaTypeId<ado::Decimal>()); }

// ",0.00;-,0.00": digit groups, two decimals; empty for no value
QString moneyText(const QVariant& v)
{
    // A value that cannot be read as a number also gives an empty text, so painting a cell does
    // not end in an exception.
    if (v.isNull() || !v.isValid() || !ado::Decimal::canConvert(v))
        return QString();
    // The double is for display only, and the sums themselves stay Decimal. With a Russian default
    // locale 1234.5 reads as 1 234,50.
    return QLocale().toString(ado::Decimal::fromVariant(v).toDouble(), 'f', 2);
}

// a quantity with its four decimals
QString quantityText(const QVariant& v)
{
    if (v.isNull() || !v.isValid() || !ado::Decimal::canConvert(v))
        return QString();
    return ado::Decimal::fromVariant(v).toString(4);
}

// a command of the lines' bar: a flat text button in its row
QToolButton* toolbarButton(QWidget* Row, const QString& Name, const QString& Text)
{
    // Row must already have a layout, because the button is added through Row->layout().
    // toolbarRow provides one. Row, as the parent, owns the button.
    auto* b = new QToolButton(Row);
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    Row->layout()->addWidget(b);
    return b;
}

// Makes an empty row ready for toolbarButton. Constructing the QHBoxLayout on the row installs it
// as the row's layout, and both toolbarButton and the stretch added in BuildLinesToolbar rely on
// that.
QWidget* toolbarRow(QWidget* Parent, QBoxLayout* Into, const QString& Name)
{
    auto* row = new QWidget(Parent);
    row->setObjectName(Name);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    Into->addWidget(row);
    return row;
}

// Reads from the row handed to a calculated field, not from the dataset's current record, so the
// result belongs to the line being worked out. QVariantList::value returns an invalid QVariant for
// an index outside the row, and the callers treat that as no value.
QVariant rowValue(const ado::DataSet& ds, const QVariantList& row, const QString& field)
{
    return row.value(ds.fieldIndex(field));
}

// a value of the row being posted: a number (none: the message)
std::optional<ado::Decimal> numberOf(ado::DataSet& Lines, const QString& Field)
{
    // Keeps three cases apart: an empty field gives nullopt, text that is not a number throws,
    // anything else gives the number. The caller decides whether an empty field is allowed.
    const QVariant v = Lines.fieldByName(Field).value();
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (!ado::Decimal::canConvert(v))
        throw ado::Error(QStringLiteral("Значение \"") + v.toString() + QStringLiteral("\" не является числом."));
    return ado::Decimal::fromVariant(v);
}

} // namespace

// One row per good: the server function's figure less the good's whole quantity in this document.
// Lines of 2, 3 and 5 of one good take off 10 together, and an empty quantity counts as 0. The
// document's id occurs twice in the text under one parameter name.
const QString Tfrm_StockDocCard::RemainsSql = QStringLiteral(
    "SELECT LIST_STOCK_DOC_TOVAR.ID_TOVAR,\n"
    " dbo.GET_REMAINS_TOVAR_ON_DATE_EXCLUDE_DOC(LIST_STOCK_DOC_TOVAR.ID_TOVAR, NULL, :DATE_DOC, :ID_LIST_STOCK_DOC)\n"
    "  - sum(coalesce(LIST_STOCK_DOC_TOVAR.QNT, 0)) AS REMAINS_TOVAR\n"
    "FROM LIST_STOCK_DOC_TOVAR\n"
    "WHERE LIST_STOCK_DOC_TOVAR.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC\n"
    "GROUP BY LIST_STOCK_DOC_TOVAR.ID_TOVAR");
// Has the same two columns as RemainsSql, so the dataset can be opened and its AfterOpen can find
// its fields where remains do not apply. Its single row stands under good -1, so the goods of real
// lines find no entry and their remains stay empty.
const QString Tfrm_StockDocCard::EmptyRemainsSql =
    QStringLiteral("SELECT -1 AS ID_TOVAR, CAST(0 AS numeric(19,4)) AS REMAINS_TOVAR");

// --- construction ---

void Tfrm_StockDocCard::BuildLines()
{
    // the lines with their unit's symbol, the good's minimum quantity and price, the mark
    ADOQueryStockDocTovar = NewCardQuery(this, "ADOQueryStockDocTovar", QStringLiteral(
        "SELECT LIST_STOCK_DOC_TOVAR.*, LIST_UNITCODES.UNITSmbNat AS ED_IZM_TOVAR, LIST_TOVAR.MIN_QNT,\n"
        " LIST_TOVAR.MIN_PRICE, false AS ischeck\n"
        "FROM LIST_STOCK_DOC_TOVAR\n"
        " LEFT JOIN LIST_UNITCODES ON (LIST_UNITCODES.UNITID = LIST_STOCK_DOC_TOVAR.UNITID)\n"
        " LEFT JOIN LIST_TOVAR ON (LIST_TOVAR.ID_TOVAR = LIST_STOCK_DOC_TOVAR.ID_TOVAR)\n"
        "WHERE LIST_STOCK_DOC_TOVAR.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC\n"
        "ORDER BY LIST_STOCK_DOC_TOVAR.ID_LIST_STOCK_DOC_TOVAR"), false);
    ado::Query* lines = ADOQueryStockDocTovar;
    // The type is declared here because ReopenLines binds an empty QVariant for a document without
    // an id, and an empty value carries no type of its own.
    lines->paramByName(DocKey).setDataType(QMetaType::Int);
    // The select joins three tables, so the table to write to and its key are named explicitly.
    lines->setUpdateTable(QStringLiteral("LIST_STOCK_DOC_TOVAR"));
    lines->setKeyFields({LineKey});
    DataSourceStockDocTovar = new ado::DataSource(lines, this);
    DataSourceStockDocTovar->setObjectName(QStringLiteral("DataSourceStockDocTovar"));

    // the worked-out prices and sums, the page's and the counterparty card's arithmetic
    const std::pair<const char*, ado::Decimal TStockLineSums::*> amounts[] = {
        {"ITOG_PRICE", &TStockLineSums::ItogPrice},
        {"SUMMA", &TStockLineSums::Summa},
        {"ITOG_DISCOUNT", &TStockLineSums::ItogDiscount},
    };
    // The three fields share one lambda body and differ only in the TStockLineSums member they
    // read. The lambda takes its own copy of the member pointer, since it outlives the loop and
    // the table. A further amount needs just one more entry in the table.
    for (const auto& [name, amount] : amounts)
        lines->addCalculatedField(QLatin1String(name), decimalType(),
                                  [amount = amount](const ado::DataSet& ds, const QVariantList& row) -> QVariant {
                                      const auto s = StockLineSums(rowValue(ds, row, QStringLiteral("QNT")),
                                                                   rowValue(ds, row, QStringLiteral("DISCOUNT")),
                                                                   rowValue(ds, row, QStringLiteral("PRICE1_NOT_D")));
                                      // Where the arithmetic gives no result the cell stays empty.
                                      // UpdateDocSum counts such a line as 0.
                                      return s ? ((*s).*amount).toVariant() : QVariant();
                                  });
    // the remains after this document, from the remains dataset
    lines->addLookupField(QStringLiteral("REMAINS_TOVAR"), decimalType(), GoodKey, [this](const QVariant& good) {
        // A good without an entry in m_remains gives an invalid QVariant, so the cell is empty and
        // does not claim a remainder of 0.
        return good.isNull() || !good.isValid() ? QVariant() : m_remains.value(good.toLongLong());
    });
    lines->addCalculatedField(QStringLiteral("REMAINS_BEFORE_CLOSE"), decimalType(),
                              [this](const ado::DataSet& ds, const QVariantList& row) -> QVariant {
                                  // Outside an unfinished document of entity 2, or while the
                                  // remains are closed, the field is empty. LineBelowMinimum reads
                                  // an empty value as not below the minimum, so no line turns red
                                  // then.
                                  if (Entity != 2 || IsFinalState || !ADOQueryRemainsTovar->active())
                                      return {};
                                  const QVariant good = rowValue(ds, row, GoodKey);
                                  if (good.isNull() || !good.isValid())
                                      return {};
                                  return StockRemainsBeforeClose(m_remains.value(good.toLongLong()),
                                                                 rowValue(ds, row, QStringLiteral("MIN_QNT")))
                                      .toVariant();
                              });

    // the document's sum follows the lines
    auto invalidateSum = [this] { m_docSumValid = false; };
    // m_lineSums is indexed by row number. Once the rows are reset, opened or closed those numbers
    // may belong to other lines, so the total is marked stale and UpdateDocSum adds it up again.
    connect(lines, &ado::DataSet::rowsReset, this, invalidateSum);
    connect(lines, &ado::DataSet::opened, this, invalidateSum);
    connect(lines, &ado::DataSet::closed, this, invalidateSum);
    // A change in one row leaves the row numbers alone, so LineSumChanged can adjust the total by
    // the difference without a pass over the document.
    connect(lines, &ado::DataSet::rowChanged, this, [this](int row) { LineSumChanged(row); });
    lines->AfterOpen = [this](ado::DataSet&) {
        m_docSumValid = false;
        // Comes after the lines are open, so that the lookupsChanged call inside it reaches them.
        // ReopenLines therefore does not refresh the remains itself.
        RefreshLineRemains();
        UpdateDocSum();
    };
    lines->AfterEdit = [this](ado::DataSet&) {
        // A line can enter edit through code as well as through the grid, so the final state and
        // the right to edit are tested again here.
        ButtonSaveLines->setEnabled(!IsFinalState && CanEdit);
        SetSaveAndCloseEnabled(true);
        UpdateDocSum();
    };
    lines->BeforePost = [this](ado::DataSet& ds) { LinesBeforePost(ds); };
    lines->AfterPost = [this](ado::DataSet&) { LinesPosted(); };
    lines->AfterCancel = [this](ado::DataSet&) {
        ButtonSaveLines->setEnabled(false);
        // With the line's changes dropped, only the header can still hold something to save, so
        // its flag decides about the button.
        SetSaveAndCloseEnabled(HeaderModified);
        UpdateDocSum();
    };

    ADOQueryRemainsTovar = NewCardQuery(this, "ADOQueryRemainsTovar", EmptyRemainsSql);
    // The result is copied into a map keyed by the good's id. The lines' lookups and
    // REMAINS_BEFORE_CLOSE then find a value by key and do not move through this dataset.
    ADOQueryRemainsTovar->AfterOpen = [this](ado::DataSet& ds) {
        m_remains.clear();
        const int good = ds.fieldIndex(GoodKey);
        const int remains = ds.fieldIndex(QStringLiteral("REMAINS_TOVAR"));
        ds.forEachRow([&](int row) { m_remains.insert(ds.value(row, good).toLongLong(), ds.value(row, remains)); });
        // Lines that are already open still hold values taken from the former map, so they are
        // told to look them up again.
        if (ADOQueryStockDocTovar->active())
            ADOQueryStockDocTovar->lookupsChanged();
    };
    // Between a close and the next opening the map is empty, so remains of an earlier document or
    // date cannot show through.
    ADOQueryRemainsTovar->AfterClose = [this](ado::DataSet&) { m_remains.clear(); };

    ADOQueryTovarDoc = NewCardQuery(this, "ADOQueryTovarDoc", QStringLiteral(
        "SELECT ID_TOVAR_DOC, ID_DOC, TOVAR_DOC, KOL_VO, PRICE, SUMMA, ED_IZM_TOVAR, UNITID, DISCOUNT,\n"
        " PRICE1_DISCOUNT, DISCOUNT_NAME, PRICE1_NOT_D, ID_TOVAR\n"
        "FROM LIST_TOVAR_DOC WHERE ID_DOC = :ID_DOC ORDER BY ID_TOVAR_DOC"));
    ADOQueryTovarDoc->paramByName(QStringLiteral("ID_DOC")).setDataType(QMetaType::Int);

    BuildLinesToolbar();
    BuildLineColumns();

    // "ДОПОЛНИТЕЛЬНО": the custom fields of the document's row
    auto* g = new grid::Grid(ui->cxTabSheetAdd);
    g->setObjectName(QStringLiteral("cxGridAddField"));
    ui->cxTabSheetAddLayout->addWidget(g);
    GridDBCardView_ADD_FIELD = g->addView<grid::CardView>(QStringLiteral("GridDBCardView_ADD_FIELD"));
    GridDBCardView_ADD_FIELD->setDataSource(new ado::DataSource(ADOQueryAddFileds, this));
    RunOnCardViewEnter(GridDBCardView_ADD_FIELD, this, [this] {
        // Qt does not support exceptions passing through its event loop, so a refused post is
        // caught and told inside the handler.
        try {
            PostIfModified(ADOQueryAddFileds);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
        }
    });
}

// Lays out the buttons through toolbarRow and toolbarButton, connects them to the command methods,
// and builds the pop-up menu last because its actions take their text and names from the finished
// buttons.
void Tfrm_StockDocCard::BuildLinesToolbar()
{
    // two rows of commands, so that every one stays in sight beside "Остальное"
    auto* rows = new QWidget(ui->PanelLinesToolbar);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    ui->PanelLinesToolbar->layout()->addWidget(rows);
    QWidget* bar = toolbarRow(rows, rowsLayout, QStringLiteral("dxBarLinesToolbar"));
    QWidget* bar2 = toolbarRow(rows, rowsLayout, QStringLiteral("dxBarLinesToolbar2"));
    ButtonAddLine = toolbarButton(bar, QStringLiteral("ButtonAddLine"), QStringLiteral("Добавить"));
    ButtonSaveLines = toolbarButton(bar, QStringLiteral("ButtonSaveLines"), QStringLiteral("Сохранить"));
    ButtonRefreshLines = toolbarButton(bar, QStringLiteral("ButtonRefreshLines"), QStringLiteral("Обновить"));
    ButtonDeleteLine = toolbarButton(bar, QStringLiteral("ButtonDeleteLine"), QStringLiteral("Удалить"));
    ButtonChooseLineColumns = toolbarButton(bar, QStringLiteral("ButtonChooseLineColumns"),
                                            QStringLiteral("Выбрать поля таблицы"));
    ButtonShowMore = toolbarButton(bar2, QStringLiteral("ButtonShowMore"), QStringLiteral("Показать больше"));
    ButtonExportLines = toolbarButton(bar2, QStringLiteral("ButtonExportLines"), QStringLiteral("MS Excel"));
    ButtonExportLines->setToolTip(QStringLiteral("Экспорт в Excel"));
    auto* marks = toolbarButton(bar2, QStringLiteral("ButtonMarks"), QStringLiteral("Отметки"));
    // The button has no command of its own: with InstantPopup a press opens the menu at once.
    marks->setPopupMode(QToolButton::InstantPopup);
    auto* marksMenu = new QMenu(marks);
    marksMenu->setObjectName(QStringLiteral("PopupMenuMarks"));
    QAction* markAll = marksMenu->addAction(QStringLiteral("Отметить список"));
    markAll->setObjectName(QStringLiteral("ActionMarkAllLines"));
    QAction* unmarkAll = marksMenu->addAction(QStringLiteral("Снять отметки"));
    unmarkAll->setObjectName(QStringLiteral("ActionUnmarkAllLines"));
    ActionDeleteMarkedLines = marksMenu->addAction(QStringLiteral("Удалить все отмеченные"));
    ActionDeleteMarkedLines->setObjectName(QStringLiteral("ActionDeleteMarkedLines"));
    marks->setMenu(marksMenu);
    ButtonMarks = marks;
    ButtonLinesFooter = toolbarButton(bar2, QStringLiteral("ButtonLinesFooter"),
                                      QStringLiteral("Показать суммирование по строкам"));
    // The stretch goes in after the last button of the row and pushes the buttons to the left. A
    // button added later would land to the right of it. The cast holds because toolbarRow installs
    // a QHBoxLayout.
    static_cast<QBoxLayout*>(bar->layout())->addStretch(1);
    static_cast<QBoxLayout*>(bar2->layout())->addStretch(1);
    // Nothing is in edit yet. The lines' AfterEdit enables the button.
    ButtonSaveLines->setEnabled(false);

    connect(ButtonAddLine, &QAbstractButton::clicked, this, [this] { AddLineClick(); });
    connect(ButtonSaveLines, &QAbstractButton::clicked, this, [this] { SaveLinesClick(); });
    connect(ButtonRefreshLines, &QAbstractButton::clicked, this, [this] { RefreshLinesClick(); });
    connect(ButtonDeleteLine, &QAbstractButton::clicked, this, [this] { DeleteLineClick(); });
    connect(ButtonChooseLineColumns, &QAbstractButton::clicked, this, [this] { ChooseLineColumnsClick(); });
    connect(ButtonShowMore, &QAbstractButton::clicked, this, [this] { ShowMoreClick(); });
    connect(ButtonExportLines, &QAbstractButton::clicked, this, [this] { ExportLinesClick(); });
    connect(markAll, &QAction::triggered, this, [this] { MarkAllLines(true); });
    connect(unmarkAll, &QAction::triggered, this, [this] { MarkAllLines(false); });
    connect(ActionDeleteMarkedLines, &QAction::triggered, this, [this] { DeleteMarkedLinesClick(); });
    connect(ButtonLinesFooter, &QAbstractButton::clicked, this, [this] { ToggleLinesFooterClick(); });

    // the grid's pop-up menu: the toolbar's commands, enabled as their buttons
    PopupMenuLines = new QMenu(this);
    PopupMenuLines->setObjectName(QStringLiteral("PopupMenuLines"));
    for (QAbstractButton* b : {ButtonAddLine, ButtonSaveLines, ButtonRefreshLines, ButtonDeleteLine, ButtonExportLines}) {
        QAction* a = PopupMenuLines->addAction(b->text());
        a->setObjectName(QStringLiteral("Popup") + b->objectName());
        // The action presses the button itself, so both go through one handler, and a disabled
        // button ignores click().
        connect(a, &QAction::triggered, b, &QAbstractButton::click);
        // The state is copied each time the menu is about to open, so code that enables or
        // disables a button need not know about the menu. The action is the connection's context,
        // so the connection ends with it.
        connect(PopupMenuLines, &QMenu::aboutToShow, a, [a, b] { a->setEnabled(b->isEnabled()); });
    }
}

// Creates the view, then its columns, then the group sums, and attaches the handlers last. Column
// names and field names are kept apart, since other methods find columns by name while the
// handlers here compare field names.
void Tfrm_StockDocCard::BuildLineColumns()
{
    // the lines take the width "Остальное" does not need
    ui->dxLayoutStockDocGroupOther->setMaximumWidth(330);
    cxGridTovar = new grid::Grid(ui->cxGridTovar);
    cxGridTovar->setObjectName(QStringLiteral("cxGridTovarGrid"));
    ui->cxGridTovar->layout()->addWidget(cxGridTovar);
    grid::TableView* view = cxGridTovar->addView<grid::TableView>(ViewName);
    cxGridTovarDBTableView = view;
    view->setDataSource(DataSourceStockDocTovar);

    // Hidden starts out of sight but stays customizable, NotOffered is neither visible nor
    // customizable. Code can still read a NotOffered field: the drawing handler uses PARENT_ID
    // this way. ShowMoreClick changes the state of the two comment columns later.
    enum Shown { Hidden, Visible, NotOffered };
    // name and field are separate because two columns may show one field, as COMMENT and
    // COMMENT_MEMO do. A null caption becomes an empty one. Captions are UTF-8 literals and are
    // converted as such.
    auto column = [view](const char* name, const char* field, const char* caption, Shown shown, bool readOnly) {
        grid::Column* c = view->addColumn(ViewName + QLatin1String(name));
        c->setFieldName(QLatin1String(field));
        if (caption)
            c->setCaption(QString::fromUtf8(caption));
        else
            c->setCaption(QString());
        c->setVisible(shown == Visible);
        c->setCustomizable(shown != NotOffered);
        c->setReadOnly(readOnly);
        c->setWidth(80);
        return c;
    };
    // Formats the text only, the value in the dataset keeps its full precision. Summaries go
    // through the same formatter, so a group's sum and its cells look alike.
    auto money = [](grid::Column* c) {
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c->OnGetDisplayText = [](grid::Column* col, int record, QString& text) {
            text = moneyText(col->view()->value(record, col));
        };
        c->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) { text = moneyText(value); };
        return c;
    };
    // The handler is moved into the editor's properties and lives as long as they do. The callers
    // pass lambdas that capture the card.
    auto buttonEditor = [](std::function<void()> handler) {
        grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        e.alwaysShowButton = true;
        e.onButtonClick = [h = std::move(handler)](QObject*, int) { h(); };
        return e;
    };

    // The field is the constant false of the select, so reading the lines again clears the marks.
    // The column is read-only because marks are set by MarkCellClick, MarkKeyPress and
    // MarkAllRows, not by typing.
    grid::Column* mark = column("ischeck", "ischeck", nullptr, Visible, true);
    mark->setAlternateCaption(QStringLiteral("Отметить"));
    mark->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    mark->setSortingAllowed(false);
    mark->setWidth(24);
    column("ID_LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", "ID", NotOffered, true);
    column("ID_LIST_STOCK_DOC_TOVAR", "ID_LIST_STOCK_DOC_TOVAR", "Код", Hidden, true);
    column("ID_TOVAR", "ID_TOVAR", "Код товара", Hidden, true);
    column("ID_COMPANY", "ID_COMPANY", "Код контрагента", Hidden, true);
    column("PRIM_TOVAR", "PRIM_TOVAR", "Наименование", Visible, true)->setWidth(260);
    column("DATA", "DATA", nullptr, NotOffered, true);
    grid::Column* qnt = column("QNT", "QNT", "Кол-во", Visible, false);
    qnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    qnt->OnGetDisplayText = [](grid::Column* col, int record, QString& text) {
        text = quantityText(col->view()->value(record, col));
    };
    qnt->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) { text = quantityText(value); };
    // The symbol comes from the joined unit table and cannot be written through the line. The
    // button opens the picker, which is given UNITID to fill instead.
    column("ED_IZM_TOVAR", "ED_IZM_TOVAR", "Ед. изм.", Visible, true)->setEditor(buttonEditor([this] { UnitButtonClick(); }));
    money(column("PRICE1_NOT_D", "PRICE1_NOT_D", "Цена", Visible, false));
    // This column and "[%]" open the same picker, because the discount's name and its percentage
    // are filled in together.
    column("DISCOUNT_NAME", "DISCOUNT_NAME", "Тип скидки", Visible, false)
        ->setEditor(buttonEditor([this] { DiscountButtonClick(); }));
    grid::Column* discount = column("DISCOUNT", "DISCOUNT", "[%]", Visible, false);
    discount->setEditor(buttonEditor([this] { DiscountButtonClick(); }));
    discount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column("PRICE2_NOT_D", "PRICE2_NOT_D", nullptr, NotOffered, true);
    column("PRICE2_DISCOUNT", "PRICE2_DISCOUNT", nullptr, NotOffered, true);
    // This is the stored discounted price, which LinesBeforePost writes. The next column shows the
    // same amount worked out live, so this one is not offered.
    money(column("PRICE1_DISCOUNT", "PRICE1_DISCOUNT", "Цена со скидкой", NotOffered, true));
    money(column("ITOG_PRICE", "ITOG_PRICE", "Цена П.С.", Visible, true));
    money(column("ITOG_DISCOUNT", "ITOG_DISCOUNT", "Сумма скидки", Visible, true));
    money(column("SUMMA", "SUMMA", "Сумма", Visible, true));
    column("ID_DOC", "ID_DOC", "Документ", Visible, false)->setWidth(140);
    column("UNITID", "UNITID", "Код. ед. изм.", Hidden, true);
    money(column("REMAINS_TOVAR", "REMAINS_TOVAR", "Остаток", Hidden, true));
    money(column("MIN_QNT", "MIN_QNT", "Мин.кол.", Hidden, true));
    money(column("REMAINS_BEFORE_CLOSE", "REMAINS_BEFORE_CLOSE", nullptr, NotOffered, true));
    money(column("MIN_PRICE", "MIN_PRICE", "Мин.цена", Hidden, true));
    column("PARENT_ID", "PARENT_ID", "Код родителя", NotOffered, true);
    column("GTD_NUMBER", "GTD_NUMBER", "№ ГТД", Hidden, false);
    column("COUNTRY_CODE", "COUNTRY_CODE", "Код страны", Hidden, false);
    column("COUNTRY_NAME", "COUNTRY_NAME", "Страна", Hidden, false)
        ->setEditor(buttonEditor([this] { CountryButtonClick(); }));
    // A second view of the field COMMENT with a multi-line editor. ShowMoreClick swaps it with the
    // one-line column, and until then it is not offered.
    grid::Column* memo = column("COMMENT_MEMO", "COMMENT", "Коментарий", NotOffered, false);
    memo->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    memo->setWidth(200);
    column("COMMENT", "COMMENT", "Комментарий", Visible, false)->setWidth(160);

    // the group sums; the footer's sums come with the footer (hidden at start)
    for (const char* field : {"SUMMA", "QNT", "ITOG_DISCOUNT"})
        view->columnByName(ViewName + QLatin1String(field))->setGroupSummary(grid::SummaryKind::Sum);
    // Must agree with ToggleLinesFooterClick, which reads the view's footer state to decide
    // whether to show or hide.
    view->setFooter(false);
    view->setGroupByBox(false);
    view->setColumnAutoWidth(true);
    view->setEmptyText(QStringLiteral("<Список пуст>"));
    view->setEditing(true);

    // the documents of the counterparty in the column "Документ"
    ADOQueryDocument->AfterOpen = [this](ado::DataSet&) {
        // The line stores the document's id and the column shows its caption. The list is rebuilt
        // on each opening of ADOQueryDocument, so it follows the documents last read.
        FillLookupColumn(cxGridTovarDBTableView->columnByName(ViewName + QStringLiteral("ID_DOC")), ADOQueryDocument,
                         QStringLiteral("ID_DOC"), QStringLiteral("CAPTION_DOC"));
    };

    // kit components on their own colour; a good that would fall below its minimum red
    view->OnCustomDrawCell = [this](grid::TableView* v, grid::TableView::CellDraw& cell) {
        ado::DataSet* ds = v->dataSet();
        // A negative record number belongs to no line, so there is no field to read for it.
        if (!ds || cell.record < 0)
            return;
        // The focused cell keeps the grid's own background, otherwise the kit colour would hide
        // where the cursor stands.
        if (!cell.focused) {
            const QVariant parent = ds->value(cell.record, ds->fieldIndex(QStringLiteral("PARENT_ID")));
            if (parent.isValid() && !parent.isNull())
                cell.background = KitComponentColor;
        }
        // Independent of the background, so a component line can have the kit colour and a red
        // name at once.
        if (cell.column && cell.column->fieldName() == QLatin1String("PRIM_TOVAR") && LineBelowMinimum(cell.record))
            cell.text = QColor(Qt::red);
    };
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column* c, bool& handled) {
        if (c && c->fieldName() == QLatin1String("PRIM_TOVAR")) {
            // Tells the view that the double click has been dealt with here.
            handled = true;
            GoodsNameDblClick();
        }
    };
    // a cell's value waits in the line for "Сохранить" (Enter); a new quantity is stored
    // at once with the kit's components
    view->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    view->OnEditValueChanged = [this](grid::TableView*, grid::Column* c) {
        // once the grid has let go of its editor: the line and its components are
        // stored together then
        if (c && c->fieldName() == QLatin1String("QNT") && !m_kitPending) {
            // Several change events before the timer fires lead to a single KitQuantityChanged.
            m_kitPending = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the call, so that a quantity changed while the kit is being
                // written can queue its own run.
                m_kitPending = false;
                KitQuantityChanged();
            });
        }
    };
    view->OnEditKeyDown = [this](grid::TableView* v, grid::Column*, int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The order matters: posting the editor can raise OnEditValueChanged, which sets
            // m_kitPending for a quantity, and only then is the flag tested. After a new price
            // Enter saves at once, after a new quantity it leaves the saving to the queued
            // KitQuantityChanged.
            v->postEditor();
            // a new quantity is stored with the kit's components
            if (!m_kitPending)
                SaveLinesClick();
        }
    };
    connect(view, &grid::TableView::keyPressed, this, [this, view](int key) {
        // The keyboard does not pass through the button, so the button's state is tested here. A
        // disabled Insert is still swallowed and does not reach the handling of marks.
        if (key == Qt::Key_Insert) {
            if (ButtonAddLine->isEnabled())
                AddLineClick();
            return;
        }
        MarkKeyPress(view, key);
    });
    connect(view, &grid::TableView::cellClicked, view, [view](int record, grid::Column* c) { MarkCellClick(view, record, c); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request gives a point in the view's coordinates, while QMenu::popup expects a point on
    // the screen.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { PopupMenuLines->popup(view->mapToGlobal(at)); });
}

// --- the dataset's events ---

void Tfrm_StockDocCard::LinesBeforePost(ado::DataSet& Lines)
{
    // what was typed: numbers, no quantity or price below 0, a discount of 0 to 100
    const auto qnt = numberOf(Lines, QStringLiteral("QNT"));
    const auto price = numberOf(Lines, QStringLiteral("PRICE1_NOT_D"));
    const auto discount = numberOf(Lines, QStringLiteral("DISCOUNT"));
    // Only the quantity is required. An empty price or discount passes. KitQuantityChanged calls
    // this method directly as well, so the same rules hold when the line is not stored by a post.
    if (!qnt)
        throw ado::Error(QStringLiteral("Укажите количество."));
    if (qnt->isNegative())
        throw ado::Error(QStringLiteral("Количество не может быть меньше 0."));
    if (price && price->isNegative())
        throw ado::Error(QStringLiteral("Цена не может быть меньше 0."));
    // Both ends are allowed: 0 and 100 pass, 100.01 is refused.
    if (discount && (discount->isNegative() || *discount > ado::Decimal(100)))
        throw ado::Error(QStringLiteral("Скидка должна быть от 0 до 100 %."));
    // Runs after the range checks and before the discounted price is worked out, because it may
    // replace both the price and the discount. The local copies read above can be out of date from
    // here on.
    CheckMinimumPrice(Lines);
    // the discount's price as the line shows it; an empty discount is none
    if (Lines.fieldByName(QStringLiteral("DISCOUNT")).isNull())
        Lines.fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal().toVariant());
    // Read from the fields again, not from the values checked above, so that a correction to the
    // minimum price and a discount just set to 0 are taken in.
    const auto sums = StockLineSums(Lines.fieldByName(QStringLiteral("QNT")).value(),
                                    Lines.fieldByName(QStringLiteral("DISCOUNT")).value(),
                                    Lines.fieldByName(QStringLiteral("PRICE1_NOT_D")).value());
    // Without a result the stored price is emptied too, so that it does not keep the price of
    // earlier values.
    Lines.fieldByName(QStringLiteral("PRICE1_DISCOUNT")).setValue(sums ? sums->ItogPrice.toVariant() : QVariant());
}

// Compares the line's price and discount with the good's minimum price and, where a correction
// comes back, tells the user and writes the corrected pair into the line being posted. An error on
// the way is told and does not stop the post.
void Tfrm_StockDocCard::CheckMinimumPrice(ado::DataSet& Lines)
{
    if (Entity != 2 && Entity != 5)
        return;
    try {
        // A line without a positive good id has no good behind it, and so no minimum to compare
        // with.
        if (Lines.fieldByName(GoodKey).asInteger() <= 0)
            return;
        const QVariant min = Lines.fieldByName(QStringLiteral("MIN_PRICE")).value();
        const auto c = StockMinPriceCorrection(Lines.fieldByName(QStringLiteral("PRICE1_NOT_D")).value(),
                                               Lines.fieldByName(QStringLiteral("DISCOUNT")).value(), min);
        if (!c)
            return;
        // The message comes before the fields are written and names the price that was refused.
        // The minimum falls back to 0 in the text if it cannot be read as money.
        DataModule1->ShowInfoMessage(
            QStringLiteral("На товар \"%1\" установлена цена ниже минимальной.\n").arg(Lines.fieldByName(QStringLiteral("PRIM_TOVAR")).asString())
            + QStringLiteral("Минимальная цена товара: %1.\n").arg(StockMoney(min).value_or(ado::Decimal()).toString(2))
            + QStringLiteral("Установленная цена товара: %1.\n").arg(c->ItogPrice.toString(2))
            + QStringLiteral("Текущая цена товара будет установлена равной минимальной."));
        // Price and discount are written as a pair, since the price the customer pays comes from
        // both.
        Lines.fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(c->Price.toVariant());
        Lines.fieldByName(QStringLiteral("DISCOUNT")).setValue(c->Discount.toVariant());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка контроля минимальной цены:") + ExceptionText(e));
    }
}

// Runs after a post of the dataset, and is called by KitQuantityChanged when that method has
// stored the line with its own statement and no AfterPost follows. The lines are then read again,
// once for however many posts came before the timer.
void Tfrm_StockDocCard::LinesPosted()
{
    ButtonSaveLines->setEnabled(false);
    SetSaveAndCloseEnabled(HeaderModified);
    UpdateDocSum();
    // "Обновить" once the post has left the dataset and the grid (a kit's components
    // are written first)
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is already down if the lines were read again in the meantime, and then a second
        // reading is spared. While a kit is being written the lines stay as they are, because
        // KitQuantityChanged works with record numbers that a new reading could change.
        if (m_refreshQueued && !m_kitUpdating)
            RefreshLinesClick();
        m_refreshQueued = false;
    });
}

// --- remains and sums ---

void Tfrm_StockDocCard::RefreshLineRemains()
{
    // the remains after this document, for a stored outgoing document not yet final
    ado::Query* q = ADOQueryRemainsTovar;
    // Closed before the statement and its parameters are replaced. AfterClose empties the map at
    // the same time.
    q->close();
    // A document without an id has no stored lines to take off, so it gets the empty statement
    // too.
    if (Entity != 2 || IsFinalState || StockDocId < 1) {
        q->setSql(EmptyRemainsSql);
    } else {
        q->setSql(RemainsSql);
        q->paramByName(DocKey).setDataType(QMetaType::Int);
        q->paramByName(DocKey).setValue(StockDocId);
        q->paramByName(QStringLiteral("DATE_DOC")).setDataType(QMetaType::QDateTime);
        // Uses the date standing in the editor, at midnight, whether or not the header has been
        // saved with it.
        q->paramByName(QStringLiteral("DATE_DOC")).setValue(QDateTime(ui->dxDateEditDateDoc->date(), QTime(0, 0)));
    }
    // While the card is loading, the statement and its parameters are prepared but the query is
    // not run.
    if (!Loading)
        quietly([&] { q->open(); });
    // Needed besides the call in AfterOpen: if the query was not opened, the close above has
    // emptied the map, and the lines would go on showing the old remains.
    if (ADOQueryStockDocTovar->active())
        ADOQueryStockDocTovar->lookupsChanged();
}

// Answers the drawing handler from the calculated field REMAINS_BEFORE_CLOSE. A value of exactly 0
// is not below the minimum, and an empty one is not either.
bool Tfrm_StockDocCard::LineBelowMinimum(int Record) const
{
    ado::Query* lines = ADOQueryStockDocTovar;
    if (Entity != 2 || IsFinalState || !lines->active() || !lines->hasRecord(Record))
        return false;
    const QVariant v = lines->value(Record, lines->fieldIndex(QStringLiteral("REMAINS_BEFORE_CLOSE")));
    return v.isValid() && !v.isNull() && ado::Decimal::canConvert(v) && ado::Decimal::fromVariant(v).isNegative();
}

void Tfrm_StockDocCard::UpdateDocSum()
{
    // the sum of "Сумма" over the document's lines, 0 with none; worked out over every
    // line after the lines are read, then line by line as lines change
    try {
        ado::Query* lines = ADOQueryStockDocTovar;
        // A valid total is only written out again, which keeps this method cheap for the many
        // handlers that call it.
        if (!m_docSumValid) {
            m_docSum = ado::Decimal();
            m_lineSums.clear();
            if (lines->active()) {
                const int summa = lines->fieldIndex(QStringLiteral("SUMMA"));
                lines->forEachRow([&](int row) {
                    const QVariant v = lines->value(row, summa);
                    // A line without a sum still gets an entry of 0, so that the position in
                    // m_lineSums stays equal to the row number LineSumChanged receives.
                    m_lineSums.push_back(v.isValid() && !v.isNull() ? ado::Decimal::fromVariant(v) : ado::Decimal());
                    m_docSum += m_lineSums.back();
                });
            }
            m_docSumValid = true;
        }
        // Rounding to two decimals happens in the text alone, m_docSum keeps what was added up.
        ui->cxCurrencyEditSummDoc->setText(m_docSum.toString(2));
    } catch (const std::exception& e) {
        // An error part way leaves a partial total, so the next call starts from nothing.
        m_docSumValid = false;
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка расчета суммы документа: ") + ExceptionText(e));
    }
}

// Adjusts the total by the difference of one line. With a total of 500 and a line going from 120
// to 150, 30 is added and the total becomes 530. The field on the card is written by UpdateDocSum,
// not here.
void Tfrm_StockDocCard::LineSumChanged(int Row)
{
    ado::Query* lines = ADOQueryStockDocTovar;
    if (!m_docSumValid)
        return;
    // A row beyond the remembered ones was not part of the last full pass, so there is no old sum
    // to subtract. The total is given up and added up afresh on the next UpdateDocSum.
    if (Row < 0 || size_t(Row) >= m_lineSums.size() || !lines->active()) {
        m_docSumValid = false;
        return;
    }
    const QVariant v = lines->value(Row, lines->fieldIndex(QStringLiteral("SUMMA")));
    const ado::Decimal now = v.isValid() && !v.isNull() ? ado::Decimal::fromVariant(v) : ado::Decimal();
    // The old sum has to be subtracted before the next statement overwrites it.
    m_docSum += now - m_lineSums[size_t(Row)];
    m_lineSums[size_t(Row)] = now;
}

// --- opening and the toolbar's state ---

void Tfrm_StockDocCard::ReopenLines()
{
    ado::Query* lines = ADOQueryStockDocTovar;
    grid::TableView* view = cxGridTovarDBTableView;
    // Holds the grid back while the dataset is closed and opened. Both ways out of the method call
    // endUpdate.
    view->beginUpdate();
    try {
        // The key is taken before closing, because the current record is lost then. With no
        // current line it stays invalid and no search follows.
        const QVariant line = lines->active() && !lines->isEmpty() ? lines->fieldByName(LineKey).value() : QVariant();
        lines->close();
        // A document without an id gets NULL. In SQL an equality with NULL matches no row, so the
        // lines open empty but with their fields.
        lines->paramByName(DocKey).setValue(StockDocId > 0 ? QVariant(StockDocId) : QVariant());
        lines->open();
        if (line.isValid())
            lines->locate(LineKey, line);
    } catch (const std::exception& e) {
        view->endUpdate();
        // No line is in edit after a failed opening either, so there is nothing to save.
        ButtonSaveLines->setEnabled(false);
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    view->endUpdate();
    ButtonSaveLines->setEnabled(false);
}

bool Tfrm_StockDocCard::LinesModified() const { return IsDataSetModified(ADOQueryStockDocTovar); }

void Tfrm_StockDocCard::SetLinesEnabled(bool Enabled)
{
    ui->dxLayoutControlStockDocGroupDocItems->setEnabled(Enabled);
    SetLinesToolbarEnabled(Enabled);
}

// The commands for columns, the wide comment and the footer are not touched, since they change
// only the view. Saving needs a changed line besides Enabled.
void Tfrm_StockDocCard::SetLinesToolbarEnabled(bool Enabled)
{
    cxGridTovar->setEnabled(Enabled);
    for (QAbstractButton* b : {ButtonAddLine, ButtonRefreshLines, ButtonDeleteLine, ButtonExportLines, ButtonMarks})
        b->setEnabled(Enabled);
    ButtonSaveLines->setEnabled(Enabled && LinesModified());
    // Comes last, because the loop above has just enabled buttons that a document in its final
    // state may have to keep disabled.
    if (Enabled)
        ApplyFinalStateLock();
}

// --- commands ---

void Tfrm_StockDocCard::AddLineClick()
{
    // The lines refer to their document by id, so the header must be stored before a line can be
    // added.
    if (StockDocId == 0) {
        DataModule1->ShowPlainMessage(
            QStringLiteral("НЕ выполнен ШАГ №1 - Добавление заголовка складского документа в базу."));
        return;
    }
    // The state of the "Сохранить" button serves as the sign of a line in edit: AfterEdit turns it
    // on, a post or a cancel turns it off. If saving fails the catalogue is not opened, and the
    // typed values stay in the line.
    if (ButtonSaveLines->isEnabled()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить текущие изменения в списке товаров и услуг ?"))) {
            if (!SaveLinesClick())
                return;
        } else {
            quietly([this] { ADOQueryStockDocTovar->cancel(); });
        }
    }
    const auto& pick = NeighbourServices().PickGoodsFromCatalogue;
    if (!pick) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  каталог товаров: окно не подключено к программе."));
        return;
    }
    pick(5, ADOQueryStockDocTovar, StockDocId, this, 0);
    // The catalogue is given the lines' dataset to work on, so the total is brought up to date
    // after it returns.
    UpdateDocSum();
}

// Returns false only if the post failed. With nothing to save the result is true, so AddLineClick
// and UnitButtonClick can use it as leave to go on.
bool Tfrm_StockDocCard::SaveLinesClick()
{
    try {
        PostIfModified(ADOQueryStockDocTovar);
    } catch (const std::exception& e) {
        // the line stays in edit with what was typed
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
        return false;
    }
    // the lines are read again once the grid's editor has let go (LinesPosted)
    return true;
}

void Tfrm_StockDocCard::RefreshLinesClick()
{
    // Cancels a reading queued by LinesPosted, since this call does the same work. Its timer still
    // fires but finds the flag down.
    m_refreshQueued = false;
    // the remains are chosen again when the lines open
    ReopenLines();
    // A successful opening has already refreshed the remains in AfterOpen, so this covers the case
    // where the lines could not be opened.
    if (!ADOQueryStockDocTovar->active())
        RefreshLineRemains();
    UpdateDocSum();
}

// Reaches one level down: the line itself and the lines whose PARENT_ID names it. If either
// statement throws, the commit is not reached. DeleteMarkedLinesClick runs several of these calls
// inside a transaction of its own.
void Tfrm_StockDocCard::RemoveStockDocLine(int LineId)
{
    // the line and the components naming it, in this document only: both or neither
    ado::Transaction t(*DataModule1->ADOConnection1);
    ado::Command c(DataModule1->ADOConnection1);
    c.setCommandText(QStringLiteral("DELETE FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC_TOVAR = :ID_LIST_STOCK_DOC_TOVAR"));
    c.paramByName(LineKey).setValue(LineId);
    c.execute();
    c.setCommandText(QStringLiteral("DELETE FROM LIST_STOCK_DOC_TOVAR WHERE PARENT_ID = :ID_LIST_STOCK_DOC_TOVAR"
                                    " AND ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"));
    // The command has a new text, so the line's id is bound again along with the document's.
    c.paramByName(LineKey).setValue(LineId);
    c.paramByName(DocKey).setValue(StockDocId);
    c.execute();
    t.commit();
}

void Tfrm_StockDocCard::DeleteLineClick()
{
    ado::Query* lines = ADOQueryStockDocTovar;
    if (!lines->active() || lines->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбрано ни одной позиции."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        // Changes typed into a line about to be deleted are dropped, so that reading the lines
        // again does not meet a pending edit.
        if (IsDataSetModified(lines))
            lines->cancel();
        RemoveStockDocLine(lines->fieldByName(LineKey).asInteger());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления: ") + ExceptionText(e));
    }
    // Also after an error, so the grid shows what the database really holds.
    RefreshLinesClick();
}

// Turns the marked records into line ids and removes them one by one under an outer transaction.
// If a kit and its component are both marked, the kit's turn deletes both lines, and the
// component's own turn then matches no row, which is not an error in SQL.
void Tfrm_StockDocCard::DeleteMarkedLinesClick()
{
    ado::Query* lines = ADOQueryStockDocTovar;
    const QList<int> marked = GetMarkedRecords(cxGridTovarDBTableView);
    if (marked.isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Товары не отмечены. Укажите товар и повторите попытку."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить все отмеченные позиции ?")))
        return;
    // The ids are gathered before the cancel and the deletions, because record numbers are good
    // only for the rows as they stand now.
    QList<int> ids;
    const int key = lines->fieldIndex(LineKey);
    for (int record : marked)
        ids << lines->value(record, key).toInt();
    try {
        // every marked line or none
        quietly([lines] {
            if (IsDataSetModified(lines))
                lines->cancel();
        });
        ado::Transaction t(*DataModule1->ADOConnection1);
        for (int id : ids)
            RemoveStockDocLine(id);
        t.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления: ") + ExceptionText(e));
    }
    RefreshLinesClick();
    UpdateDocSum();
}

void Tfrm_StockDocCard::MarkAllLines(bool Mark) { MarkAllRows(cxGridTovarDBTableView, Mark); }

void Tfrm_StockDocCard::ChooseLineColumnsClick() { ChooseColumnsOf(cxGridTovarDBTableView, QStringLiteral("Товары документа")); }

// Switches between the one-line and the multi-line column of the same comment. With neither shown
// it offers to show the multi-line one, with both shown it keeps the multi-line one, and with one
// shown it swaps them.
void Tfrm_StockDocCard::ShowMoreClick()
{
    grid::TableView* view = cxGridTovarDBTableView;
    grid::Column* line = view->columnByName(ViewName + QStringLiteral("COMMENT"));
    grid::Column* memo = view->columnByName(ViewName + QStringLiteral("COMMENT_MEMO"));
    if (!line->visible() && !memo->visible()) {
        if (!DataModule1->AskYesNo(QStringLiteral(
                "Данный режим применяется к полю \"Коментарий\". Отобразить поле \"Коментарий\"?")))
            return;
        memo->setVisible(true);
        memo->setCustomizable(true);
        // The customizable flag moves along with the visible column, so that the choice of columns
        // offers one of the pair, not both.
        line->setCustomizable(false);
        return;
    }
    if (line->visible() && memo->visible()) {
        line->setVisible(false);
        line->setCustomizable(false);
        memo->setCustomizable(true);
        return;
    }
    // one shown: the other takes its place and width
    grid::Column* shown = line->visible() ? line : memo;
    grid::Column* hidden = shown == line ? memo : line;
    // Width and position are copied while the old column is still visible, as its visual index is
    // needed for the move.
    hidden->setWidth(shown->width());
    view->moveColumn(hidden, shown->visualIndex());
    hidden->setVisible(true);
    shown->setVisible(false);
    hidden->setCustomizable(true);
    shown->setCustomizable(false);
}

void Tfrm_StockDocCard::ExportLinesClick()
{
    // The export is done by the main window, so the card cannot do it without one.
    if (!MainWindowLink) {
        DataModule1->ShowPlainMessage(QStringLiteral("Экспорт в Excel недоступен: главное окно программы не открыто."));
        return;
    }
    MainWindowLink->ExportGridToExcel(cxGridTovarDBTableView, QStringLiteral("StockDocs.xlsx"));
}

void Tfrm_StockDocCard::ToggleLinesFooterClick()
{
    // the footer shows while its sums are there: "Сумма", "Кол-во", "Сумма скидки"
    grid::TableView* view = cxGridTovarDBTableView;
    // The view's own footer flag is the only record of the state, so there is no separate variable
    // to keep in step.
    const bool show = !view->footer();
    for (const char* field : {"SUMMA", "QNT", "ITOG_DISCOUNT"})
        view->columnByName(ViewName + QLatin1String(field))
            ->setFooterSummary(show ? grid::SummaryKind::Sum : grid::SummaryKind::None);
    view->setFooter(show);
}

// --- kits ---

void Tfrm_StockDocCard::KitQuantityChanged()
{
    // Stores a changed quantity together with the kit's components. If all the changed fields are
    // in the writable list, one statement updates the line and its components. Otherwise the line
    // is posted the usual way and the statement updates the components alone. The grid is then
    // corrected in place. For a line that is no kit the component part finds nothing to change.
    ado::Query* lines = ADOQueryStockDocTovar;
    if (!lines->active() || lines->isEmpty())
        return;
    const QVariant line = lines->fieldByName(LineKey).value();
    const QVariant good = lines->fieldByName(GoodKey).value();
    // Kept for writing the stored values back to this row after the edit is cancelled.
    const int record = lines->recNo();
    // the columns of a line the statement below may write (names of this list only)
    static const QStringList writable = {
        QStringLiteral("QNT"), QStringLiteral("PRICE1_NOT_D"), QStringLiteral("DISCOUNT"),
        QStringLiteral("DISCOUNT_NAME"), QStringLiteral("PRICE1_DISCOUNT"), QStringLiteral("ID_DOC"),
        QStringLiteral("UNITID"), QStringLiteral("GTD_NUMBER"), QStringLiteral("COUNTRY_CODE"),
        QStringLiteral("COUNTRY_NAME"), QStringLiteral("COMMENT")};
    // Holds off the reading queued by LinesPosted until the kit has been written and shown.
    m_kitUpdating = true;
    try {
        // the line's own rules first: a refused value is said and stays in the line
        QStringList fields;
        QVariantList values;
        bool oneStatement = true;
        if (lines->state() == ado::DataSetState::Edit) {
            // The single statement bypasses the dataset's post and so its BeforePost, hence the
            // direct call. It must come before modifiedFields is read, because it can itself
            // change the price, the discount and the discounted price.
            LinesBeforePost(*lines);
            for (const QString& f : lines->modifiedFields()) {
                // A field name cannot be a bound parameter and goes into the SQL text. It is
                // therefore matched without regard to case, and the spelling from the list is what
                // gets used.
                const int at = writable.indexOf(f.toUpper());
                if (at < 0) {
                    // One field outside the list sends the whole line through the ordinary post.
                    // fields may be partly filled by then, which is why the later steps test
                    // oneStatement as well.
                    oneStatement = false;
                    break;
                }
                fields << writable.at(at);
                values << lines->fieldByName(f).value();
            }
        } else if (lines->state() != ado::DataSetState::Browse) {
            // In states other than edit and browse, such as insert, the update by key is not used
            // and the line is posted first. In browse state fields stays empty and only the
            // components are worked out again.
            oneStatement = false;
        }
        const QVariant q = lines->fieldByName(QStringLiteral("QNT")).value();
        // the kit line and its components found in its composition (quantity x composition
        // quantity) in one statement: both or neither
        ado::Query update(DataModule1->ADOConnection1);
        QString sql;
        if (oneStatement && !fields.isEmpty()) {
            QStringList sets;
            // The values travel as parameters numbered by position. Changed QNT and
            // PRICE1_DISCOUNT give "QNT = :V0, PRICE1_DISCOUNT = :V1".
            for (int i = 0; i < fields.size(); ++i)
                sets << fields.at(i) + QStringLiteral(" = :V") + QString::number(i);
            sql = QStringLiteral("WITH k AS (UPDATE LIST_STOCK_DOC_TOVAR SET ") + sets.join(QStringLiteral(", "))
                  + QStringLiteral(" WHERE ID_LIST_STOCK_DOC_TOVAR = :PARENT_ID RETURNING 1),\n");
        } else {
            sql = QStringLiteral("WITH k AS (SELECT 1),\n");
        }
        // In PostgreSQL the parts of one WITH statement see the same snapshot, so c cannot read
        // the quantity k has just written and gets it as :QNT. The test against :PARENT_ID keeps c
        // off the kit's own row, since one statement must not update a row twice. A kit quantity
        // of 3 with 0.3333 in the composition gives 0.9999. Components absent from the composition
        // keep their quantity.
        sql += QStringLiteral(
            "c AS (UPDATE LIST_STOCK_DOC_TOVAR AS t SET QNT = round(CAST(:QNT AS numeric) * c.QNT, 4)\n"
            " FROM LIST_TOVAR_COMPOSITION c\n"
            " WHERE t.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC AND t.PARENT_ID = :PARENT_ID\n"
            "  AND t.ID_LIST_STOCK_DOC_TOVAR <> :PARENT_ID\n"
            "  AND c.ID_TOVAR = :ID_TOVAR AND c.ID_TOVAR_CHILD = t.ID_TOVAR\n"
            " RETURNING t.ID_LIST_STOCK_DOC_TOVAR, t.QNT)\n"
            "SELECT c.ID_LIST_STOCK_DOC_TOVAR, c.QNT FROM c, (SELECT count(*) FROM k) n");
        std::optional<ado::Transaction> t;
        if (!oneStatement) {
            // other changes of the line go through the line's own post, in one transaction with the components
            t.emplace(*DataModule1->ADOConnection1);
            // This post runs BeforePost and AfterPost as usual, so LinesPosted is not called by
            // hand for this path.
            PostIfModified(lines);
        }
        update.setSql(sql);
        for (int i = 0; i < values.size() && oneStatement; ++i)
            update.paramByName(QStringLiteral("V") + QString::number(i)).setValue(values.at(i));
        update.paramByName(QStringLiteral("QNT")).setValue(q);
        update.paramByName(DocKey).setDataType(QMetaType::Int);
        update.paramByName(DocKey).setValue(StockDocId);
        update.paramByName(QStringLiteral("PARENT_ID")).setDataType(QMetaType::Int);
        update.paramByName(QStringLiteral("PARENT_ID")).setValue(line);
        update.paramByName(GoodKey).setDataType(QMetaType::Int);
        update.paramByName(GoodKey).setValue(good);
        // Opened, not executed, because the statement returns the id and the new quantity of each
        // component it changed.
        update.open();
        if (t)
            t->commit();
        // the stored values shown without reading the lines again, the grid left alone
        QHash<qint64, QVariant> changed;
        update.forEachRow([&](int row) { changed.insert(update.value(row, 0).toLongLong(), update.value(row, 1)); });
        cxGridTovarDBTableView->beginUpdate();
        if (oneStatement && lines->state() == ado::DataSetState::Edit) {
            // The database already has these values, so the edit is cancelled, not posted, which
            // would write them twice. The cancel brings the old values back into the row, and the
            // loop below puts the stored ones in their place.
            lines->cancel();
            for (int i = 0; i < fields.size(); ++i)
                lines->setClientValue(record, lines->fieldIndex(fields.at(i)), values.at(i));
        }
        if (!changed.isEmpty()) {
            const int key = lines->fieldIndex(LineKey);
            const int qnt = lines->fieldIndex(QStringLiteral("QNT"));
            QList<int> records;
            // The rows are collected first and changed afterwards, so the dataset is not altered
            // during its own pass.
            lines->forEachRow([&](int row) {
                if (changed.contains(lines->value(row, key).toLongLong()))
                    records << row;
            });
            for (int row : records)
                lines->setClientValue(row, qnt, changed.value(lines->value(row, key).toLongLong()));
        }
        // Puts the cursor back on the line whose quantity was changed.
        lines->locate(LineKey, line);
        cxGridTovarDBTableView->endUpdate();
        if (oneStatement && !fields.isEmpty())
            LinesPosted();
    } catch (const std::exception& e) {
        m_kitUpdating = false;
        // The error may have come before or after beginUpdate, so the grid is released only as far
        // as it is really held.
        while (cxGridTovarDBTableView->isUpdating())
            cxGridTovarDBTableView->endUpdate();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка изменения количества комплекта: ") + ExceptionText(e));
        return;
    }
    m_kitUpdating = false;
    UpdateDocSum();
}

// --- pickers ---

void Tfrm_StockDocCard::UnitButtonClick()
{
    ado::Query* lines = ADOQueryStockDocTovar;
    cxGridTovarDBTableView->hideEditor(false);
    // The line is saved before the picker opens. A cancel after a dismissed picker then drops the
    // unit alone and not a price typed earlier.
    if (!SaveLinesClick() || !lines->active() || lines->isEmpty() || lines->readOnly() || IsFinalState)
        return;
    try {
        TModalWindow units(QStringLiteral("Tfrm_SelectListUnitcodes"), true);
        units.SetObject("FieldsDataSet", lines);
        units.Set("UnitIdField", QStringLiteral("UNITID"));
        // The picker writes into this dataset, so the line must be in edit before the window is
        // shown.
        lines->edit();
        if (units.ShowModal() != 1) {
            lines->cancel();
            return;
        }
    } catch (const std::exception& e) {
        // The window may have failed after the line went into edit, so the edit is taken back.
        quietly([lines] { lines->cancel(); });
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
        return;
    }
    if (!CheckUnitIsNotGroup(lines, QStringLiteral("UNITID")))
        return;
    try {
        PostIfModified(lines);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохранения: ") + ExceptionText(e));
        return;
    }
    // The unit's symbol is joined in by the select and follows the new UNITID only when the lines
    // are read again. This call also takes the place of the reading that the post has queued.
    RefreshLinesClick();
}

// Opens the discount picker on the current line, whichever of the two discount columns was
// pressed. The window's result is not examined, and the percentage chosen is checked by
// LinesBeforePost when the line is saved.
void Tfrm_StockDocCard::DiscountButtonClick()
{
    ado::Query* lines = ADOQueryStockDocTovar;
    cxGridTovarDBTableView->hideEditor(true);
    if (!lines->active() || lines->isEmpty() || lines->readOnly() || IsFinalState)
        return;
    try {
        TModalWindow discounts(QStringLiteral("Tfrm_ListDescauntTovar"), false);
        discounts.SetObject("FieldsDataSet", lines);
        discounts.Set("NameField", QStringLiteral("DISCOUNT_NAME"));
        discounts.Set("PercentField", QStringLiteral("DISCOUNT"));
        // the line stays in edit: "Сохранить" (Enter) stores it
        lines->edit();
        discounts.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// Opens the country picker on the current line. Unlike a discount, the choice does not wait for
// "Сохранить", and other changes pending in the line are stored with it.
void Tfrm_StockDocCard::CountryButtonClick()
{
    ado::Query* lines = ADOQueryStockDocTovar;
    cxGridTovarDBTableView->hideEditor(true);
    if (!lines->active() || lines->isEmpty() || lines->readOnly() || IsFinalState)
        return;
    try {
        TModalWindow countries(QStringLiteral("Tfrm_SelectCountry"), true);
        countries.SetObject("TargetFieldDataSet", lines);
        countries.Set("TargetField", QStringLiteral("COUNTRY_NAME"));
        lines->edit();
        countries.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
    // stored whether a country was chosen or not
    SaveLinesClick();
}

void Tfrm_StockDocCard::GoodsNameDblClick() { ShowGoodsCard(ADOQueryStockDocTovar, GoodKey); }
