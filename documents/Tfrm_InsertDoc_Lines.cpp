// The document card's goods lines: the card's lines table, the lines dataset with the
// money worked out on the server, the lines grid, its commands and the stock warning.
#include "Tfrm_InsertDoc.h"
#include "CardDialogSupport.h"
#include "DocumentLinesTable.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

namespace {

// This column is the update key of the lines dataset. It is also how a line is found again after a
// reopen or after the catalogue has worked on the dataset.
const QString LineKey = QStringLiteral("ID");
// Checked in BeforePost against the text's size: 1000 characters pass, 1001 stop the post.
constexpr int MaxLineText = 1000;

// a typed number: a point or a comma, blanks between groups; none for another text
std::optional<ado::Decimal> TypedNumber(const QVariant& Value)
{
    // Only strings need the cleanup below. Any other type is converted directly, and one that
    // Decimal cannot take gives nullopt, which BeforePost turns into an error message.
    if (Value.metaType().id() != QMetaType::QString)
        return ado::Decimal::canConvert(Value) ? std::optional(ado::Decimal::fromVariant(Value)) : std::nullopt;
    QString text = Value.toString().trimmed();
    // "1 234,50" becomes "1234.50"; the no-break space (U+00A0) is removed like the plain one. A
    // comma is always read as the decimal mark and never as a group separator, so "1,234" means
    // 1.234.
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).replace(QLatin1Char(','), QLatin1Char('.'));
    return ado::Decimal::fromString(text);
}

} // namespace

QString Tfrm_InsertDoc::LinesTableName() const { return m_lines->Name(); }

// Builds the lines dataset with its hooks, then the grid over it, then the commands. m_lines must
// already exist, because its name and select text are used at once. Nothing is opened here:
// RefreshLines does that. A post runs through the hooks: BeforePost checks the line, AfterPost
// reopens the dataset, and AfterOpen rewrites the document's sum.
void Tfrm_InsertDoc::BuildLines()
{
    ADOQuery_select_tovar_temp = NewCardQuery(this, "ADOQuery_select_tovar_temp", m_lines->SelectSql(), false);
    // The three parameters get only their types here. RefreshLines sets their values just before
    // it opens the query.
    ADOQuery_select_tovar_temp->paramByName(QStringLiteral("IsRound4")).setDataType(QMetaType::Bool);
    ADOQuery_select_tovar_temp->paramByName(QStringLiteral("NDS_DIRECTION")).setDataType(QMetaType::Bool);
    ADOQuery_select_tovar_temp->paramByName(QStringLiteral("DATE_DOC")).setDataType(QMetaType::QDateTime);
    // Edits go to the card's own lines table, with the row found by ID. The document's stored
    // lines change only when StoreLines runs.
    ADOQuery_select_tovar_temp->setUpdateTable(m_lines->Name());
    ADOQuery_select_tovar_temp->setKeyFields({LineKey});
    DataSource_select_tovar_temp = new ado::DataSource(ADOQuery_select_tovar_temp, this);
    DataSource_select_tovar_temp->setObjectName(QStringLiteral("DataSource_select_tovar_temp"));
    ado::Query* lines = ADOQuery_select_tovar_temp;
    // Runs on every open, including the reopen after a post, so the document's sum follows the
    // amounts the server has just worked out.
    lines->AfterOpen = [this](ado::DataSet&) { LinesAfterOpen(); };
    lines->OnNewRecord = [this](ado::DataSet&) {
        ui->dxBarButtonSaveTovar->setEnabled(true);
        SetSaveEnabled(true);
    };
    // Entering edit already counts as a change, before any value differs, so both save buttons
    // turn on.
    lines->AfterEdit = [this](ado::DataSet&) {
        ui->dxBarButtonSaveTovar->setEnabled(true);
        SetSaveEnabled(true);
    };
    // Only the line's button goes off. The card's save button keeps its state, since other changes
    // may still be waiting.
    lines->AfterCancel = [this](ado::DataSet&) { ui->dxBarButtonSaveTovar->setEnabled(false); };
    // An exception thrown here stops the post and reaches whoever called it; PostCurrentLine and
    // AddLineClick show its text. The number checks come before the pricing rules so that the
    // rules work on numbers and not on typed text.
    lines->BeforePost = [this](ado::DataSet& ds) {
        // a line's text fits its column; quantity and price are numbers
        if (ds.fieldByName(QStringLiteral("TOVAR_DOC")).asString().size() > MaxLineText)
            throw std::runtime_error(QStringLiteral("Наименование длиннее %1 символов: сократите его.")
                                         .arg(MaxLineText).toStdString());
        // Each field is paired with its column caption, so the message names the column as the
        // user sees it. Empty fields are skipped and not treated as errors.
        for (auto [field, caption] : {std::pair{"KOL_VO", "Кол-во"}, std::pair{"PRICE1_NOT_D", "Цена"},
                                      std::pair{"DISCOUNT", "Скидка [%]"}}) {
            ado::Field f = ds.fieldByName(QLatin1String(field));
            if (f.isNull())
                continue;
            const std::optional<ado::Decimal> number = TypedNumber(f.value());
            if (!number)
                throw std::runtime_error(QStringLiteral("%1: «%2» не является числом.")
                                             .arg(QString::fromUtf8(caption), f.asString()).toStdString());
            // Typed text is replaced by the parsed number, so "12,5" is written as 12.5. Values
            // that are already numeric stay untouched.
            if (f.value().metaType().id() == QMetaType::QString)
                f.setValue(number->toVariant());
        }
        // the pricing rules; neither stops the post
        MinimumPriceRule(ds);
        UnitCodeRule(ds);
    };
    // m_linePosted tells the delayed key handler below that the line has already been posted.
    // m_linesChanged must be set before the refresh, because the reopen runs LinesAfterOpen, which
    // reads it.
    lines->AfterPost = [this](ado::DataSet&) {
        ui->dxBarButtonSaveTovar->setEnabled(false);
        m_linesChanged = true;
        m_linePosted = true;
        SetSaveEnabled(true);
        dxBarButtonRefreshListTovarClick();
    };
    ui->dxBarButtonSaveTovar->setEnabled(false);

    // the grid: one band, the fixed columns, then the custom ones
    auto* g = new grid::Grid(ui->cxGridTovar);
    g->setObjectName(QStringLiteral("dxDBGridTovar"));
    ui->cxGridTovarLayout->addWidget(g);
    auto* v = dxDBGridTovarDBBandedTableView1 = g->addView<grid::BandedTableView>(QStringLiteral("dxDBGridTovarDBBandedTableView1"));
    v->setDataSource(DataSource_select_tovar_temp);
    v->setEmptyText(QStringLiteral(" <Список пуст>"));
    v->setEditing(true);
    const int band = v->addBand(QStringLiteral("Список товаров, услуг включаемых в документ"));
    // Adds a column to the single band. Without the last two arguments it is visible and editable;
    // the returned column lets the caller add an alignment or an editor.
    auto column = [&](const char* name, const char* field, const QString& caption, int width, bool visible = true,
                      bool readOnly = false) {
        grid::Column* c = v->addColumn(QLatin1String(name));
        c->setFieldName(QLatin1String(field));
        c->setCaption(caption);
        c->setWidth(width);
        c->setBand(band);
        c->setVisible(visible);
        c->setReadOnly(readOnly);
        return c;
    };
    // Read-only for the cell editor: clicks and keys on the view are passed to MarkCellClick and
    // MarkKeyPress further down.
    grid::Column* mark = column("dxDBGridTovarischeck", "ischeck", QString(), 24, true, true);
    mark->setAlternateCaption(QStringLiteral("Отметить"));
    mark->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    // a text with a "..." button running Click (painted in every cell when Always)
    auto buttonEditor = [this](bool Always, void (Tfrm_InsertDoc::*Click)()) {
        grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        e.alwaysShowButton = Always;
        // The sender and the row number are ignored, because the commands work on the dataset's
        // current record.
        e.onButtonClick = [this, Click](QObject*, int) { (this->*Click)(); };
        return e;
    };
    grid::Column* name = column("dxDBGridTovarTOVAR_DOC", "TOVAR_DOC", QStringLiteral("Наименование"), 260);
    name->setEditor(buttonEditor(false, &Tfrm_InsertDoc::ReplaceGoodsClick));
    column("dxDBGridTovarKOL_VO", "KOL_VO", QStringLiteral("Кол-во"), 70)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column("dxDBGridTovarED_IZM_TOVAR", "ED_IZM_TOVAR", QStringLiteral("Ед. изм."), 70)
        ->setEditor(buttonEditor(true, &Tfrm_InsertDoc::UnitButtonClick));
    column("dxDBGridTovarPRICE1_NOT_D", "PRICE1_NOT_D", QStringLiteral("Цена"), 90)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column("dxDBGridTovarDISCOUNT", "DISCOUNT", QStringLiteral("Скидка [%]"), 100)
        ->setEditor(buttonEditor(true, &Tfrm_InsertDoc::DiscountButtonClick));
    column("dxDBGridTovarNDS", "NDS", QStringLiteral("НДС [%]"), 70);
    // These amounts are read-only because they are worked out by the query. They change when the
    // dataset is reopened after a post, not while the user types.
    for (auto [n, f, caption, width] : {std::tuple{"dxDBGridTovarDISCAUNT_SUM", "DISCAUNT_SUM", "Скидка", 80},
                                        std::tuple{"dxDBGridTovarPRICE", "PRICE", "Цена П.С.", 90},
                                        std::tuple{"dxDBGridTovarSUMMA", "SUMMA", "Итого", 100},
                                        std::tuple{"dxDBGridTovarSUMMA_WITHOUT_NDS", "SUMMA_WITHOUT_NDS", "Итого без НДС", 100}})
        column(n, f, QString::fromUtf8(caption), width, true, true)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This column and the four after it start hidden. StockWarning reads its values from the
    // dataset, so the red cell does not depend on the stock columns being shown.
    column("dxDBGridTovarID", "ID", QString(), 50, false, true);
    column("dxDBGridTovarUNITID", "UNITID", QStringLiteral("Код ед. изм."), 60, false);
    column("dxDBGridTovarID_TOVAR", "ID_TOVAR", QStringLiteral("Код товара"), 60, false, true);
    column("dxDBGridTovarREMAINS_TOVAR", "REMAINS_TOVAR", QStringLiteral("Остаток"), 70, false, true);
    column("dxDBGridTovarMIN_QNT", "MIN_QNT", QStringLiteral("Мин.ост."), 70, false, true);
    // the footer's sums (SUMMA first) show only on demand
    v->setFooter(false);
    // the stock warning in the name column
    v->OnCustomDrawCell = [this, name](grid::TableView*, grid::TableView::CellDraw& cell) {
        // The focused cell keeps its normal colours. The record here is a row number, not the
        // line's ID.
        if (cell.column == name && !cell.focused && StockWarning(cell.record)) {
            cell.background = QColor(Qt::red);
            cell.text = QColor(Qt::white);
        }
    };
    // marks
    connect(v, &grid::TableView::cellClicked, this, [v](int record, grid::Column* c) { MarkCellClick(v, record, c); });
    // The key must test the button itself, since a disabled button does not stop a key press.
    // While the button is disabled, Insert goes on to MarkKeyPress like any other key.
    connect(v, &grid::TableView::keyPressed, this, [this, v](int key) {
        if (key == Qt::Key_Insert && ui->dxBarButtonCatalogue->isEnabled())
            CatalogueClick();
        else
            MarkKeyPress(v, key);
    });
    // Enter, Up and Down in a cell editor post the line, changed or not, once the editor
    // has handed its value over (the editor does so on the next turn of the event loop,
    // and a value it hands over is posted then)
    v->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Up && key != Qt::Key_Down)
            return;
        // Cleared before the wait, so that it tells only of a post made after this key press.
        m_linePosted = false;
        // Two zero timers are needed: the editor hands its value over on the next turn, and the
        // inner timer runs after that. If the handover led to a post, AfterPost has set
        // m_linePosted and a second post is skipped. Having the card as context drops the timers
        // if it is destroyed first.
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (!m_linePosted)
                    PostCurrentLine();
            });
        });
    };
    // moving to another column posts the line too (when the card may be edited)
    if (QItemSelectionModel* selection = v->tableWidget()->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now, const QModelIndex& before) {
            // Only a move within the same row, with unposted edits, posts here; a change of row is
            // not handled by this slot. m_loading keeps cell moves from posting while the card is
            // being filled.
            if (m_canEdit && !m_loading && before.isValid() && now.isValid() && now.row() == before.row()
                && now.column() != before.column() && IsDataSetModified(ADOQuery_select_tovar_temp))
                PostCurrentLine();
        });

    // the bar's commands
    connect(ui->dxBarButtonAddTovar, &QToolButton::clicked, this, [this] { AddLineClick(); });
    connect(ui->dxBarButtonCatalogue, &QToolButton::clicked, this, [this] { CatalogueClick(); });
    connect(ui->dxBarButtonSaveTovar, &QToolButton::clicked, this, [this] { SaveLineClick(); });
    connect(ui->dxBarButtonRefreshListTovar, &QToolButton::clicked, this, [this] { dxBarButtonRefreshListTovarClick(); });
    connect(ui->dxBarButtonDeleteTovar, &QToolButton::clicked, this, [this] { DeleteLineClick(); });
    connect(ui->dxBarButtonFooter, &QToolButton::clicked, this, [this] { ToggleFooter(); });
    auto action = [this](const char* name, const QString& text, auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    dxBarButtonSelectColumns = action("dxBarButtonSelectColumns", QStringLiteral("Выбрать"), [this] { ChooseColumnsClick(); });
    dxBarButtonNewField = action("dxBarButtonNewField", QStringLiteral("Создать новое"), [this] { NewFieldClick(); });
    auto* fields = new QMenu(this);
    fields->addActions({dxBarButtonSelectColumns, dxBarButtonNewField});
    ui->dxBarSubItemFields->setMenu(fields);
    dxBarButtonMarkAll = action("dxBarButtonMarkAll", QStringLiteral("Отметить список"), [v] { MarkAllRows(v, true); });
    dxBarButtonUnmarkAll = action("dxBarButtonUnmarkAll", QStringLiteral("Снять отметки"), [v] { MarkAllRows(v, false); });
    dxBarButtonDeleteMarked = action("dxBarButtonDeleteMarked", QStringLiteral("Удалить все отмеченные"), [this, v] {
        DeleteMarkedRows(v, true);
        m_linesChanged = true;
        SetSaveEnabled(true);
        // m_linesChanged must be set before this call. If the last lines of an existing document
        // are gone, LinesAfterOpen would otherwise keep the stored sum instead of showing 0.
        LinesAfterOpen();
    });
    dxBarButtonSetNDS = action("dxBarButtonSetNDS", QStringLiteral("Установить НДС"), [this] { dxBarButtonSetNDSClick(); });
    dxBarButtonSetDiscount = action("dxBarButtonSetDiscount", QStringLiteral("Установить скидку"),
                                    [this] { dxBarButtonSetDiscountClick(); });
    auto* marks = new QMenu(this);
    marks->addActions({dxBarButtonMarkAll, dxBarButtonUnmarkAll, dxBarButtonDeleteMarked, dxBarButtonSetNDS,
                       dxBarButtonSetDiscount});
    ui->dxBarSubItemMarks->setMenu(marks);
    // the first six in the grid's pop-up menu
    PopupMenuTovar = new QMenu(this);
    PopupMenuTovar->setObjectName(QStringLiteral("PopupMenuTovar"));
    for (QToolButton* b : {ui->dxBarButtonAddTovar, ui->dxBarButtonCatalogue, ui->dxBarButtonSaveTovar,
                           ui->dxBarButtonRefreshListTovar, ui->dxBarButtonDeleteTovar}) {
        QAction* a = PopupMenuTovar->addAction(b->text());
        // The entry clicks the bar's button instead of calling the command, so both share one
        // handler and a disabled button does nothing.
        connect(a, &QAction::triggered, b, &QToolButton::click);
        a->setEnabled(b->isEnabled());
        // The state is copied each time the menu opens, because the buttons turn on and off while
        // the card is in use.
        connect(PopupMenuTovar, &QMenu::aboutToShow, a, [a, b] { a->setEnabled(b->isEnabled()); });
    }
    // The same menu object serves the bar and the pop-up, so its actions exist only once.
    PopupMenuTovar->addMenu(fields)->setText(ui->dxBarSubItemFields->text());
    // Qt emits customContextMenuRequested only under this policy. For a scroll area the point is
    // in viewport coordinates, which is why the viewport does the mapping.
    v->tableWidget()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v->tableWidget(), &QWidget::customContextMenuRequested, this,
            [this, v](const QPoint& at) { PopupMenuTovar->popup(v->tableWidget()->viewport()->mapToGlobal(at)); });
}

// --- the lines table ---

void Tfrm_InsertDoc::CreateLinesTable()
{
    try {
        m_lines->Create();
        // the dataset reads the columns the table has now
        ADOQuery_select_tovar_temp->close();
    } catch (const std::exception& e) {
        // The error is shown and not passed on, so the caller is not told. RefreshLines asks
        // Exists() before it opens the dataset.
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка создания временной таблицы  ") + ExceptionText(e));
    }
}

// Reports failure in two ways: the result tells the caller at once, and m_linesLoadFailed makes a
// later StoreLines refuse.
bool Tfrm_InsertDoc::LoadStoredLines(int DocumentId)
{
    try {
        m_lines->LoadStoredLines(DocumentId);
        // A successful load lifts the block left by an earlier failed one.
        m_linesLoadFailed = false;
        return true;
    } catch (const std::exception& e) {
        // the next save must not replace the stored lines by none
        m_linesLoadFailed = true;
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка загрузки товарных позиций документа: ") + ExceptionText(e)
                                      + QStringLiteral("\nСписок товаров и услуг документа не будет сохранен."));
        return false;
    }
}

// Errors pass to the caller. The dataset is not reopened here and the change flags are not set.
void Tfrm_InsertDoc::CopyProjectGoods(int ProjectId) { m_lines->CopyProjectGoods(ProjectId); }

int Tfrm_InsertDoc::StoreLines(int DocumentId)
{
    // Throws instead of returning, so a save cannot take the missing list for an empty one and
    // carry on.
    if (m_linesLoadFailed)
        throw ado::Error(QStringLiteral("Список товаров и услуг документа не был загружен: он не сохраняется."));
    // Passes the same tax direction and rounding setting that RefreshLines gives the query behind
    // the grid.
    return m_lines->StoreLines(DocumentId, NdsDirection(), m_isRound4);
}

void Tfrm_InsertDoc::ADOCommand_UPDATE_TOVAR_NAME(int LineId, const QString& TovarDoc, const QVariant& TovarId,
                                                  const QVariant& Price, const QString& Unit, const QVariant& UnitId,
                                                  const QVariant& Nds)
{
    // The write goes through m_lines and not through a post of the dataset, so BeforePost and
    // AfterPost do not run. The two lines below set by hand what AfterPost would have set.
    m_lines->UpdateGoods(LineId, TovarDoc, TovarId, Price, Unit, UnitId, Nds);
    m_linesChanged = true;
    SetSaveEnabled(true);
}

void Tfrm_InsertDoc::RefreshLines()
{
    // Leaves the dataset as it is while the card is loading, in design mode, or when there is no
    // lines table to read.
    if (m_loading || DesignMode || !m_lines->Exists())
        return;
    ado::Query* q = ADOQuery_select_tovar_temp;
    try {
        q->close();
        q->paramByName(QStringLiteral("IsRound4")).setValue(m_isRound4);
        q->paramByName(QStringLiteral("NDS_DIRECTION")).setValue(NdsDirection());
        // An invalid date or the editor's minimum date counts as no date, and the current moment
        // is used. Otherwise 5 March becomes 5 March 23:59:59.
        const QDate date = ui->dxDateEdit_date->date();
        // the stock at the end of the document's day: that day's receipts count
        q->paramByName(QStringLiteral("DATE_DOC"))
            .setValue(date.isValid() && date != ui->dxDateEdit_date->minimumDate() ? QDateTime(date, QTime(23, 59, 59))
                                                                                     : QDateTime::currentDateTime());
        // Opening fires AfterOpen, which updates the document's sum.
        q->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_InsertDoc::dxBarButtonRefreshListTovarClick()
{
    // Unlike RefreshLines, this keeps the user's place by returning to the same line. DATE_DOC is
    // not set again and keeps the value from the last RefreshLines.
    ado::Query* q = ADOQuery_select_tovar_temp;
    if (!q->active()) {
        RefreshLines();
        return;
    }
    // The ID is read before the reopen, while the current record still exists; 0 stands for an
    // empty list.
    const int line = q->isEmpty() ? 0 : q->fieldByName(LineKey).asInteger();
    try {
        q->paramByName(QStringLiteral("IsRound4")).setValue(m_isRound4);
        q->paramByName(QStringLiteral("NDS_DIRECTION")).setValue(NdsDirection());
        DataModule1->ReopenAndLocate(line, q, LineKey);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_InsertDoc::LinesAfterOpen()
{
    // a document without lines keeps the sum it was stored with until its lines change
    if (!IsNew && !m_linesChanged && ADOQuery_select_tovar_temp->isEmpty())
        return;
    // A new card reaches this even without lines and shows 0.
    SetSumText(DocumentTotalText());
}

QString Tfrm_InsertDoc::DocumentTotalText() const
{
    ado::Query* q = ADOQuery_select_tovar_temp;
    // A closed or empty dataset gives "0", without decimals, unlike the two-decimal text below.
    if (!q->active() || q->isEmpty())
        return QStringLiteral("0");
    const int column = q->fieldIndex(QStringLiteral("SUMMA"));
    ado::Decimal total;
    // Rows are read by number and added as decimals, so no binary rounding error builds up. The
    // total is formatted once, at the end: 10.10 and 20.20 give "30.30".
    q->forEachRow([&](int row) { total += ado::Decimal::fromVariant(q->value(row, column)); });
    return total.toString(2);
}

bool Tfrm_InsertDoc::StockWarning(int Record) const
{
    ado::Query* q = ADOQuery_select_tovar_temp;
    // The grid asks this while painting, so a row that the dataset does not have, or a closed
    // dataset, simply gives no warning.
    if (Record < 0 || !q->active() || !q->hasRecord(Record))
        return false;
    // a free-text line has no goods and so no stock
    if (q->value(Record, q->fieldIndex(QStringLiteral("ID_TOVAR"))).isNull())
        return false;
    // An empty or non-numeric value counts as zero. With no minimum set, the warning appears only
    // when the quantity exceeds the stock.
    auto number = [&](const char* field) {
        const QVariant v = q->value(Record, q->fieldIndex(QLatin1String(field)));
        return v.isNull() || !ado::Decimal::canConvert(v) ? ado::Decimal() : ado::Decimal::fromVariant(v);
    };
    // Warns when what is left after this line falls below the minimum. With a minimum of 5 and a
    // stock of 12, a quantity of 8 leaves 4 and warns; a quantity of 7 leaves exactly 5 and does
    // not.
    return number("MIN_QNT") > number("REMAINS_TOVAR") - number("KOL_VO");
}

// --- commands ---

void Tfrm_InsertDoc::PostCurrentLine()
{
    ado::Query* q = ADOQuery_select_tovar_temp;
    if (!q->active() || q->isEmpty() || q->readOnly())
        return;
    try {
        // An unchanged line is put into edit first, so that the post still runs the checks and
        // pricing rules in BeforePost.
        if (!IsDataSetModified(q))
            q->edit();
        q->post();
    } catch (const std::exception& e) {
        // There is no cancel here, unlike in AddLineClick, so the values the user typed are not
        // thrown away by this method.
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_InsertDoc::AddLineClick()
{
    ado::Query* q = ADOQuery_select_tovar_temp;
    if (!q->active() || q->readOnly())
        return;
    try {
        q->insert();
        // The line is posted at once with quantity 1 and zero price, discount and unit code.
        // ID_TOVAR is not filled, so StockWarning ignores a line added this way.
        q->fieldByName(QStringLiteral("KOL_VO")).setValue(ado::Decimal(1).toVariant());
        q->fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal(0).toVariant());
        q->fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(ado::Decimal(0).toVariant());
        q->fieldByName(QStringLiteral("UNITID")).setValue(0);
        q->post();
    } catch (const std::exception& e) {
        // The half-made record is cancelled before the message appears, so a failed insert does
        // not stay pending in the dataset.
        quietly([q] { q->cancel(); });
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

// the goods catalogue's pick entry; none (said) while the goods module has not installed it
const std::function<void(int, ado::DataSet*, int, QWidget*, int)>* Tfrm_InsertDoc::Catalogue() const
{
    // Taken by reference, since its address is returned; a copy would be gone when the method
    // ends. Callers only test for null, because the message has already been shown here.
    const auto& catalogue = NeighbourServices().PickGoodsFromCatalogue;
    if (catalogue)
        return &catalogue;
    DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  каталог товаров: окно не подключено к программе."));
    return nullptr;
}

void Tfrm_InsertDoc::CatalogueClick()
{
    ado::Query* q = ADOQuery_select_tovar_temp;
    // An open edit is settled before the catalogue receives the dataset: it is posted on yes and
    // cancelled on no.
    if (IsDataSetModified(q)) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить текущие изменения в списке товаров и услуг ?")))
            quietly([q] { q->post(); });
        else
            quietly([q] { q->cancel(); });
    }
    if (const auto* catalogue = Catalogue())
        (*catalogue)(3, q, 0, this, 0);
}

void Tfrm_InsertDoc::ReplaceGoodsClick()
{
    ado::Query* q = ADOQuery_select_tovar_temp;
    if (!q->active() || q->isEmpty() || q->readOnly())
        return;
    // The ID is kept because the catalogue may leave the dataset on another line; afterwards the
    // line is located again and posted.
    const int line = q->fieldByName(LineKey).asInteger();
    // Looked up before the cancel below, so that a missing catalogue does not cost the user the
    // pending edits.
    const auto* catalogue = Catalogue();
    if (!catalogue)
        return;
    quietly([q] { if (IsDataSetModified(q)) q->cancel(); });
    (*catalogue)(4, q, 0, this, line);
    // the pricing rules run on the new goods
    if (q->active() && q->locate(LineKey, line))
        PostCurrentLine();
}

void Tfrm_InsertDoc::UnitButtonClick()
{
    // The picker fills both the unit's name and its code, which must stay in step; the name is the
    // one shown in the open cell.
    PickIntoLine(QStringLiteral("Tfrm_SelectListUnitcodes"), true,
                 {{"UnitNameField", QStringLiteral("ED_IZM_TOVAR")}, {"UnitIdField", QStringLiteral("UNITID")}},
                 QStringLiteral("ED_IZM_TOVAR"));
}

void Tfrm_InsertDoc::DiscountButtonClick()
{
    PickIntoLine(QStringLiteral("Tfrm_ListDescauntTovar"), false,
                 {{"NameField", QStringLiteral("DISCOUNT_NAME")}, {"PercentField", QStringLiteral("DISCOUNT")}},
                 QStringLiteral("DISCOUNT"));
}

// the current line into edit and a picker writing into it (its field names given)
void Tfrm_InsertDoc::PickIntoLine(const QString& ClassName, bool StoreGlobal,
                                  const QList<QPair<const char*, QString>>& Fields, const QString& ShownField)
{
    ado::Query* q = ADOQuery_select_tovar_temp;
    if (!q->active() || q->isEmpty() || q->readOnly())
        return;
    try {
        // The picker writes into the current record, so the record must be in edit first. Nothing
        // is posted here: the line stays pending until the save button, an editor key or a move to
        // another column posts it.
        if (!IsDataSetModified(q))
            q->edit();
        TModalWindow picker(ClassName, StoreGlobal);
        picker.SetObject("FieldsDataSet", q);
        for (const auto& [property, field] : Fields)
            picker.Set(property, field);
        picker.ShowModal();
        ShowChoiceInEditor(ShownField);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// the cell's editor, open while a picker wrote into the line, shows what was chosen (its
// own older text would otherwise be handed back when it closes)
void Tfrm_InsertDoc::ShowChoiceInEditor(const QString& Field)
{
    grid::TableView* v = dxDBGridTovarDBBandedTableView1;
    // The cast gives null both when no editor is open and when it is of another kind; an editor on
    // a different column is left alone as well.
    auto* editor = qobject_cast<grid::ButtonEditor*>(v->activeEditor());
    if (!editor || !v->editorColumn() || v->editorColumn()->fieldName().compare(Field, Qt::CaseInsensitive) != 0)
        return;
    const QVariant value = ADOQuery_select_tovar_temp->fieldByName(Field).value();
    // Numbers are formatted through Decimal, while a value that is already text is shown exactly
    // as it is, even if it looks like a number.
    editor->setText(ado::Decimal::canConvert(value) && value.metaType().id() != QMetaType::QString
                        ? ado::Decimal::fromVariant(value).toString()
                        : value.toString());
}

void Tfrm_InsertDoc::SaveLineClick()
{
    // Posts only a changed line, whereas Enter, Up and Down in a cell editor post an unchanged one
    // too.
    if (IsDataSetModified(ADOQuery_select_tovar_temp))
        PostCurrentLine();
}

void Tfrm_InsertDoc::DeleteLineClick()
{
    ado::Query* q = ADOQuery_select_tovar_temp;
    if (!q->active() || q->isEmpty() || q->readOnly())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        q->deleteRecord();
        // A delete does not go through AfterPost, so its steps are repeated here. The flag comes
        // before LinesAfterOpen, so that deleting the last line brings the sum to 0.
        m_linesChanged = true;
        SetSaveEnabled(true);
        LinesAfterOpen();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_InsertDoc::ChooseColumnsClick()
{
    // The column chooser belongs to the main window, so without one there is only a message.
    if (!MainWindowLink) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: главное окно не открыто."));
        return;
    }
    MainWindowLink->ChooseVisibleColumns(dxDBGridTovarDBBandedTableView1, QStringLiteral("Товары и услуги в документах"));
}

void Tfrm_InsertDoc::NewFieldClick()
{
    try {
        TModalWindow window(QStringLiteral("Tfrm_CreateNewFieldModule"), true);
        window.Set("ModuleId", 15);
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_InsertDoc::ToggleFooter()
{
    grid::TableView* v = dxDBGridTovarDBBandedTableView1;
    // The view's own state decides, not the button's, which is then set to match at the end.
    const bool show = !v->footer();
    // The columns are used without a null check, so these three fields must keep their columns in
    // BuildLines.
    for (const char* f : {"SUMMA", "DISCAUNT_SUM", "KOL_VO"})
        v->columnByFieldName(QLatin1String(f))->setFooterSummary(show ? grid::SummaryKind::Sum : grid::SummaryKind::None);
    v->setFooter(show);
    // setChecked does not emit clicked, so this does not call the method again.
    ui->dxBarButtonFooter->setChecked(show);
}
