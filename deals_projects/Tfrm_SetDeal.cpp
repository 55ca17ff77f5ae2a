/*
 * Lists the deals of one company that are not in the bin and hands over the chosen one by
 * reopening the caller's own query on its key. CompanyId, CallerKind and CallerDealQuery have to
 * be set before the first show, because that is when FormShow runs the list query. The button, a
 * double click and Enter all end in SelectClick, which reopens the caller's query and closes the
 * window. The modal result does not tell whether a deal was chosen; the caller sees the choice in
 * its query.
 */
#include "Tfrm_SetDeal.h"
#include "DealChance.h"
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SetDeal.h"
#include <QKeyEvent>
#include <QShowEvent>
#include <QTableView>

Tfrm_SetDeal* frm_SetDeal = nullptr;

Tfrm_SetDeal::Tfrm_SetDeal(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetDeal>())
{
    ui->setupUi(this);
    // The inner join needs the company to exist, while the outer joins keep deals without a
    // manager, type or status and leave those names null. A null TRASH counts as not in the bin.
    ADOQueryDeal = NewDataQuery(this, QStringLiteral("ADOQueryDeal"), QStringLiteral(
        "SELECT LIST_DEAL.*, COMPANY.COMPANY_NAME, COMPANY.ID_MANAGER AS ID_MANAGER_COMPANY, MANAGERS.MANAGER_NAME,"
        " MANAGERS2.MANAGER_NAME AS MANAGER_NAME_CREATOR, LIST_TYPE_DEAL.TYPE_DEAL, LIST_STATUS_DEAL.STATUS_DEAL,"
        " DATEDIFF('dd', GETDATE(), LIST_DEAL.DATE_FINISH) AS DAY_OST"
        " FROM LIST_DEAL"
        " INNER JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_DEAL.ID_COMPANY"
        " LEFT OUTER JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_DEAL.ID_MANAGER"
        " LEFT OUTER JOIN MANAGERS MANAGERS2 ON MANAGERS2.ID_MANAGER = LIST_DEAL.ID_MANAGER_ADD"
        " LEFT OUTER JOIN LIST_TYPE_DEAL ON LIST_TYPE_DEAL.ID_TYPE_DEAL = LIST_DEAL.ID_TYPE_DEAL"
        " LEFT OUTER JOIN LIST_STATUS_DEAL ON LIST_STATUS_DEAL.ID_STATUS_DEAL = LIST_DEAL.ID_STATUS_DEAL"
        " WHERE LIST_DEAL.ID_COMPANY = :ID_COMPANY AND isnull(LIST_DEAL.TRASH,0) = 0"));
    ADOQueryDeal->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    DataSourceDeal = new ado::DataSource(ADOQueryDeal, this);
    DataSourceDeal->setObjectName(QStringLiteral("DataSourceDeal"));

    auto* g = new grid::Grid(ui->PanelGrid);
    g->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(g);
    grid::TableView* view = cxGrid1DBTableView1 = g->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    struct ColumnDef { const char* field; const char* caption; int width; };
    // Each entry becomes a column named after the view plus the field. The settings below look
    // columns up by field name, so a field should stand here only once.
    for (const ColumnDef& c : {ColumnDef{"ID_DEAL", " ", 50}, ColumnDef{"TYPE_DEAL", "Тип сделки", 130},
                               ColumnDef{"COMPANY_NAME", "Контрагент", 170}, ColumnDef{"DATE_START", "Начало", 85},
                               ColumnDef{"DATE_CREATED", "Добавлен", 85}, ColumnDef{"DATE_FINISH", "Завершение", 85},
                               ColumnDef{"CHANCE", "Вероятность %", 150}, ColumnDef{"STATUS_DEAL", "Статус", 90},
                               ColumnDef{"MANAGER_NAME", "Ответственный", 130}, ColumnDef{"SUMMA", "Сумма", 100}}) {
        grid::Column* column = view->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
    }
    for (const char* date : {"DATE_START", "DATE_CREATED", "DATE_FINISH"}) {
        grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::Date);
        e.displayFormat = QStringLiteral("dd.MM.yyyy");
        view->columnByFieldName(QLatin1String(date))->setEditor(e);
    }
    grid::Column* chance = view->columnByFieldName(QStringLiteral("CHANCE"));
    // The cell shows the text of ChanceText instead of the bare number; a null chance reads as 0%.
    chance->OnGetDisplayText = [](grid::Column* column, int record, QString& text) {
        text = ChanceText(column->view()->value(record, column)).Text;
    };
    view->OnCustomDrawCell = [chance](grid::TableView* v, grid::TableView::CellDraw& cell) {
        // Only real rows of the chance column are coloured; other cells and negative record
        // numbers keep the grid's drawing.
        if (cell.column != chance || cell.record < 0)
            return;
        // This runs during painting, where an exception must not escape into Qt's event handling.
        try {
            cell.background = ChanceText(v->value(cell.record, chance)).Background;
            cell.text = QColor(Qt::white);
        } catch (...) {
            // the grid's own colours
        }
    };
    grid::Column* sum = view->columnByFieldName(QStringLiteral("SUMMA"));
    // Starts from the column's present editor settings, so only the display format is replaced.
    grid::EditorProperties money = sum->editor();
    money.displayFormat = QStringLiteral(",0.00'';-,0.00''");
    sum->setEditor(money);
    sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid::Column* key = view->columnByFieldName(QStringLiteral("COMPANY_NAME"));
    key->setFooterSummary(grid::SummaryKind::Count);
    key->setFooterFormat(QStringLiteral("В списке всего: %1"));
    view->setFooter(true);
    view->setColumnAutoWidth(true);
    // With editing off no cell editor can be waiting for Enter, which is why eventFilter chooses
    // without checking for one.
    view->setEditing(false);
    view->setDataSource(DataSourceDeal);
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        SelectClick();
    };
    view->tableWidget()->installEventFilter(this);
    connect(ui->cxButton1, &QAbstractButton::clicked, this, [this] { SelectClick(); });
}

Tfrm_SetDeal::~Tfrm_SetDeal()
{
    // Another instance may have taken the global pointer meanwhile; then it is left alone.
    if (frm_SetDeal == this)
        frm_SetDeal = nullptr;
}

QObject* Tfrm_SetDeal::callerDealQuery() const { return CallerDealQuery.data(); }
// Anything that is not a dataset becomes null, and SelectClick then only closes the window.
void Tfrm_SetDeal::setCallerDealQuery(QObject* Query) { CallerDealQuery = qobject_cast<ado::DataSet*>(Query); }

// Both the cell text and the cell colour come from here, so they rest on the same number.
Tfrm_SetDeal::ChanceShown Tfrm_SetDeal::ChanceText(const QVariant& Chance)
{
    // A null or non-numeric chance counts as 0.
    const int n = Chance.isNull() ? 0 : Chance.toInt();
    const QString band = deals_projects::DealChanceLabelFor(n).Text;
    QColor background;
    // Each limit belongs to the band above it: 24 is light blue, 25 dark green, 40 blue, 65 orange
    // and 80 red. Negative numbers fall into the first band and those over 100 into the last. The
    // wording comes from DealChanceLabelFor, so a change of these limits has to be compared with
    // that function.
    if (n < 25)
        background = QColor(166, 202, 240);
    else if (n < 40)
        background = QColor(0, 107, 0);
    else if (n < 65)
        background = QColor(81, 114, 174);
    else if (n < 80)
        background = QColor(255, 153, 51);
    else
        background = QColor(208, 32, 36);
    return {QString::number(n) + QStringLiteral("% ") + band, background};
}

void Tfrm_SetDeal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later show events leave the list and its focused row as they are.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_SetDeal::FormShow()
{
    // Closed first so that the new company key takes effect with the next open.
    ADOQueryDeal->close();
    ADOQueryDeal->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
    ADOQueryDeal->open();
}

void Tfrm_SetDeal::SelectClick()
{
    if ((CallerKind == 1 || CallerKind == 2) && CallerDealQuery) {
        // With no deal to choose the key is 0, so the caller's query is reopened for key 0 and
        // does not stay on its earlier deal.
        const int deal = ADOQueryDeal->active() && !ADOQueryDeal->isEmpty()
                             ? ADOQueryDeal->fieldByName(QStringLiteral("ID_DEAL")).asInteger()
                             : 0;
        try {
            CallerDealQuery->close();
            // Only a query has a parameter to set; another kind of dataset is just closed and
            // opened again.
            if (auto* q = qobject_cast<ado::Query*>(CallerDealQuery.data()))
                q->paramByName(QStringLiteral("ID_DEAL")).setValue(deal);
            CallerDealQuery->open();
        } catch (const std::exception& e) {
            // The error is shown, and the window closes all the same.
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    }
    close();
}

bool Tfrm_SetDeal::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == cxGrid1DBTableView1->tableWidget() && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SelectClick();
            // Consumes the key, so the table does not act on it after the window has closed.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
