/*
 * Shows one counterparty's tasks in a read-only grid, with two memos below bound to the same data
 * source. The constructor builds the query, grid and memos but opens nothing. The first PageShown
 * reads the list, and RowChanged reads it again when the card has moved to another counterparty.
 * Both go through OpenForCompany, which puts the SQL together, opens it, fills the lookup columns
 * and moves to the card's task.
 */
#include "Gridselectunit.h"
#include "TTaskHistoryPage.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "layout/DataEditor.h"
#include "ui_TTaskHistoryPage.h"
#include <QFormLayout>

TTaskHistoryPage::TTaskHistoryPage(QWidget* Card, QWidget* Parent)
    : TTaskPageBase(Card, Parent), ui(std::make_unique<Ui::TTaskHistoryPage>())
{
    ui->setupUi(this);
    // Without DataModule1 the query gets no connection; that is enough here, as nothing is opened
    // before the page is shown.
    ADOQuery_history = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_history->setObjectName(QStringLiteral("ADOQuery_history"));
    ADOQuery_history->setReadOnly(true);
    DataSource_history = new ado::DataSource(ADOQuery_history, this);
    DataSource_history->setObjectName(QStringLiteral("DataSource_history"));

    grid::TableView* v = cxGridHistoryDBTableView1 = new grid::TableView(this);
    v->setObjectName(QStringLiteral("cxGridHistoryDBTableView1"));
    // The grid takes the place of the form's placeholder. replaceWidget does not delete the old
    // widget, so it has to be hidden or it would stay visible over the page.
    ui->verticalLayout->replaceWidget(ui->cxGridHistory, v);
    ui->cxGridHistory->hide();
    ui->verticalLayout->setStretchFactor(v, 1);
    v->setDataSource(DataSource_history);
    v->setEditing(false);
    v->setFooter(true);
    // Name only makes the column's object name, Field says what it reads. They are separate
    // because two columns may read one field, and OpenForCompany finds its lookup columns by the
    // object name.
    auto column = [v](const char* Name, const char* Field, const char* Caption, int Width) {
        grid::Column* c = v->addColumn(v->objectName() + QLatin1String(Name));
        c->setFieldName(QLatin1String(Field));
        c->setCaption(QString::fromUtf8(Caption));
        c->setWidth(Width);
        c->setReadOnly(true);
        return c;
    };
    column("ID_VID_CONTACT", "ID_VID_CONTACT", "Вид задачи", 130)->setFooterSummary(grid::SummaryKind::Count);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    // The date and time columns read the same field and differ only in format: 5 March 2024 14:30
    // shows as 05.03.2024 in this one and as 14:30 in the next.
    grid::Column* day = column("data_contact", "data_contact", "Дата", 85);
    day->setEditor(date);
    grid::EditorProperties time = grid::EditorProperties::ofKind(grid::EditorKind::Time);
    time.displayFormat = QStringLiteral("HH:mm");
    column("data_contact_time", "data_contact", "Время", 55)->setEditor(time);
    column("CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо", 150);
    column("MANAGER_NAME", "MANAGER_NAME", "Исполнитель", 140);
    column("ID_PRIZNAK_CONTACT", "ID_PRIZNAK_CONTACT", "Статус", 100);
    column("ID_CONTACT", "ID_CONTACT", "ID_CONTACT", 60)->setVisible(false);
    column("id_company", "id_company", "id_company", 60)->setVisible(false);
    column("MANAGER_NAME_COMP", "MANAGER_NAME_COMP", "Ответвенный", 120)->setVisible(false);
    day->setSortOrder(grid::SortOrder::Ascending);
    // open tasks on a light red, the focused row as the grid draws it
    v->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& Cell) {
        // A negative record has no row in the query to read the state from.
        if (Cell.focused || Cell.record < 0)
            return;
        // The field is looked up by name at each draw because the SQL is put together at run time.
        // If the text has no such field the index is negative and the cell stays uncoloured. The
        // test is on the stored key, not on the text the lookup column shows.
        const int state = ADOQuery_history->fieldIndex(QStringLiteral("ID_PRIZNAK_CONTACT"));
        if (state >= 0 && ADOQuery_history->value(Cell.record, state).toInt() == 1)
            Cell.background = QColor(255, 210, 210);
    };

    // under the list: the focused task's goal and result
    auto* form = static_cast<QFormLayout*>(ui->PanelHistoryDetail->layout());
    grid::EditorProperties memo = grid::EditorProperties::ofKind(grid::EditorKind::Memo);
    memo.readOnly = true;
    // Both memos follow the focused row through the data source, so no code here has to refresh
    // them.
    for (auto [name, field, caption] : {std::tuple{"cxDBMemoHistoryGoal", "PRIMECHANIE", "Цель:"},
                                        std::tuple{"cxDBMemoHistoryResult", "REZULTAT_CONTACT", "Результат:"}}) {
        auto* e = new layout::DataEditor(memo, ui->PanelHistoryDetail);
        e->setObjectName(QLatin1String(name));
        e->setDataBinding(DataSource_history, QLatin1String(field));
        e->setMaximumHeight(56);
        form->addRow(QString::fromUtf8(caption), e);
    }
}

TTaskHistoryPage::~TTaskHistoryPage() = default;

void TTaskHistoryPage::PageShown()
{
    // A list that is already open is kept as it is, so coming back to the page does not read it
    // again.
    if (DesignMode() || ADOQuery_history->active())
        return;
    OpenForCompany(CompanyId());
}

// A page that was never shown has nothing to move; PageShown will read the counterparty current by
// then. When the counterparty is the same, the list and its focused row stay untouched.
void TTaskHistoryPage::RowChanged()
{
    // the open list follows the caller's counterparty
    if (ADOQuery_history->active() && CompanyId() != m_company)
        OpenForCompany(CompanyId());
}

void TTaskHistoryPage::OpenForCompany(int Company)
{
    try {
        ADOQuery_history->close();
        // The counterparty condition below is joined with AND, so the filter has to bring its own
        // WHERE. When the read filter is blank, the default one supplies that WHERE and leaves out
        // the rows marked as trash.
        QString filter = DataModule1->ReadFilterOf(2);
        if (filter.trimmed().isEmpty())
            filter = QStringLiteral(" WHERE (isnull(LIST_CONTACT_COMPANY.TRASH,0) = 0) ");
        ADOQuery_history->setSql((MainWindowLink ? MainWindowLink->LoadModuleMainSql(2, ADOQuery_history) : QString()) + QLatin1Char('\n')
                                 + filter
                                 + QStringLiteral("\n AND (LIST_CONTACT_COMPANY.ID_COMPANY = :ID_COMPANY) "));
        // The parameter belongs to the SQL text just set, so it is typed and filled here on every
        // read, not once in the constructor.
        ADOQuery_history->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
        ADOQuery_history->paramByName(QStringLiteral("ID_COMPANY")).setValue(Company);
        // RowChanged compares with this value, but only while the query is active, so a failed
        // open does no harm to the comparison.
        m_company = Company;
        ADOQuery_history->open();
        // The two lookup lists belong to DataModule1 and are opened only if nobody has opened them
        // yet.
        for (ado::Query* q : {DataModule1->ADOQuery_LIST_VID_CONTACT, DataModule1->ADOQuery_LIST_PRIZNAK_CONTAKT})
            if (!q->active())
                q->open();
        // Columns are found by the view's name plus the suffix given in the constructor, for
        // example cxGridHistoryDBTableView1ID_VID_CONTACT. Renaming one there means renaming it
        // here.
        grid::TableView* v = cxGridHistoryDBTableView1;
        FillLookupColumn(v->columnByName(v->objectName() + QStringLiteral("ID_VID_CONTACT")),
                         DataModule1->ADOQuery_LIST_VID_CONTACT, QStringLiteral("ID_VID_CONTACT"),
                         QStringLiteral("DISCRIPTION_VID_CONTCT"));
        FillLookupColumn(v->columnByName(v->objectName() + QStringLiteral("ID_PRIZNAK_CONTACT")),
                         DataModule1->ADOQuery_LIST_PRIZNAK_CONTAKT, QStringLiteral("ID_PRIZNAK_CONTACT"),
                         QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT"));
        // the task the card shows, when the list holds it
        if (HasTask())
            ADOQuery_history->locate(QStringLiteral("ID_CONTACT"), TaskId());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}
