/*
 * Shows a project's history rows in a read-only grid under a short header, with the action text of
 * the focused row beneath. Two queries drive it: one reads the project row, the other reads its
 * history as a detail of the first, both keyed by the same project parameter. The constructor
 * builds queries and widgets but opens nothing; FormShow opens the data, so the master source has
 * to be set before the window is shown. Signals of the two queries then lead to ShowHeader and
 * ShowAction, which refill the texts from the current row.
 */
#include "Tfrm_HistoryProject.h"
#include "TDataModule1.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_HistoryProject.h"
#include <QLabel>
#include <QShowEvent>

// The constructor does not set this pointer; the destructor resets it when it still points at the
// window being destroyed.
Tfrm_HistoryProject* frm_HistoryProject = nullptr;

Tfrm_HistoryProject::Tfrm_HistoryProject(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_HistoryProject>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_select_project = new ado::Query(connection, this);
    ADOQuery_select_project->setObjectName(QStringLiteral("ADOQuery_select_project"));
    // The left joins keep the project row even when a company, status or person is missing; the
    // matching text is then NULL. MANAGERS is joined three times because three different keys
    // point into it: the company's manager, the project's creator and ID_MANAGER_VED. ShowHeader
    // reads the last one by its alias MANAGER_NAME_VED, so the alias and that method must change
    // together.
    ADOQuery_select_project->setSql(QStringLiteral(
        "SELECT LIST_PROJECT_COMPANY.*, COMPANY.COMPANY_NAME, MANAGERS.MANAGER_NAME,"
        " MANAGERS2.MANAGER_NAME AS MANAGER_NAME_CREATOR_, MANAGERS3.MANAGER_NAME AS MANAGER_NAME_VED,"
        " LIST_SPR_PROJECT.NAME_PROJECT, LIST_SPR_PRIZNAK_PROJECT.PRIZNAK_PROJECT, LIST_CONTACT_MAN.CONTACT_MAN_NAME"
        " FROM LIST_PROJECT_COMPANY"
        " LEFT JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY"
        " LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = COMPANY.ID_MANAGER"
        " LEFT JOIN MANAGERS MANAGERS2 ON MANAGERS2.ID_MANAGER = LIST_PROJECT_COMPANY.ID_MANAGER_CREATOR"
        " LEFT JOIN MANAGERS MANAGERS3 ON MANAGERS3.ID_MANAGER = LIST_PROJECT_COMPANY.ID_MANAGER_VED"
        " LEFT JOIN LIST_SPR_PROJECT ON LIST_SPR_PROJECT.ID_LIST_SPR_PROJECT = LIST_PROJECT_COMPANY.ID_LIST_SPR_PROJECT"
        " LEFT JOIN LIST_SPR_PRIZNAK_PROJECT"
        "  ON LIST_SPR_PRIZNAK_PROJECT.ID_PRIZNAK_PROJECT = LIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT"
        " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_PROJECT_COMPANY.ID_CONTACT_MAN"
        " WHERE LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
    ADOQuery_select_project->setReadOnly(true);
    ADOQuery_select_project->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setDataType(QMetaType::Int);

    ADOQuery_HISTORY = new ado::Query(connection, this);
    ADOQuery_HISTORY->setObjectName(QStringLiteral("ADOQuery_HISTORY"));
    // The row key is the second sort column because the date alone may not separate rows: the
    // window that moves project dates stores DATE_CHENCH_PRIZNAK at midnight, so two moves on one
    // day have equal dates and the key decides their order.
    ADOQuery_HISTORY->setSql(QStringLiteral(
        "SELECT LIST_HISTORY_PROJECT_COMPANY.*, LIST_SPR_PRIZNAK_PROJECT.PRIZNAK_PROJECT, MANAGERS.MANAGER_NAME"
        " FROM LIST_HISTORY_PROJECT_COMPANY"
        " LEFT JOIN LIST_SPR_PRIZNAK_PROJECT"
        "  ON LIST_SPR_PRIZNAK_PROJECT.ID_PRIZNAK_PROJECT = LIST_HISTORY_PROJECT_COMPANY.ID_PRIZNAK_PROJECT"
        " LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_HISTORY_PROJECT_COMPANY.ID_MANAGER"
        " WHERE LIST_HISTORY_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"
        " ORDER BY LIST_HISTORY_PROJECT_COMPANY.DATE_CHENCH_PRIZNAK, LIST_HISTORY_PROJECT_COMPANY.ID_LIST_HISTORY_PROJECT"));
    ADOQuery_HISTORY->setReadOnly(true);
    ADOQuery_HISTORY->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setDataType(QMetaType::Int);
    // the rows follow the header's project
    ADOQuery_select_project->addDetail(ADOQuery_HISTORY, {QStringLiteral("ID_LIST_PROJECT_COMPANY")});
    DataSource_HISTORY = new ado::DataSource(ADOQuery_HISTORY, this);
    DataSource_HISTORY->setObjectName(QStringLiteral("DataSource_HISTORY"));

    cxGrid1DBTableView1 = new grid::TableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // replaceWidget takes the designed placeholder out of the layout but neither deletes nor hides
    // it, so without the hide below it would stay visible on top of or beside the grid.
    ui->verticalLayout->replaceWidget(ui->cxGrid1, cxGrid1DBTableView1);
    ui->cxGrid1->hide();
    cxGrid1DBTableView1->setDataSource(DataSource_HISTORY);
    struct ColumnDef { const char* field; const char* caption; int width; };
    for (const ColumnDef& c : {ColumnDef{"DATE_CHENCH_PRIZNAK", "Дата", 150},
                               ColumnDef{"PRIZNAK_PROJECT", "Статус проекта", 200},
                               ColumnDef{"MANAGER_NAME", "Пользователем", 200}}) {
        // Each column gets a name made of the view's name and its field, for example
        // cxGrid1DBTableView1MANAGER_NAME, so names stay distinct as long as no field is listed
        // twice.
        grid::Column* column = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        // Captions hold Cyrillic text and need UTF-8 decoding, while the field names are plain
        // ASCII and can go through QLatin1String.
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
    }
    // The lookup result is used without a null check, which relies on the loop above having added
    // this very field. Renaming it there means renaming it here.
    cxGrid1DBTableView1->columnByFieldName(QStringLiteral("DATE_CHENCH_PRIZNAK"))->setFooterSummary(grid::SummaryKind::Count);
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setEditing(false);

    Label_empty = new QLabel(QStringLiteral("<Нет истории>"), this);
    Label_empty->setObjectName(QStringLiteral("Label_empty"));
    Label_empty->setAlignment(Qt::AlignCenter);
    // The label goes directly after the grid whatever else the designed layout holds, because its
    // position is computed from the grid's index. This must therefore follow replaceWidget.
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(cxGrid1DBTableView1) + 1, Label_empty);
    Label_empty->hide();

    // The header is also refilled when someone other than FormShow reopens the query, such as a
    // caller that linked it to its own list.
    connect(ADOQuery_select_project, &ado::DataSet::opened, this, [this] { ShowHeader(); });
    connect(ADOQuery_HISTORY, &ado::DataSet::opened, this, [this] { ShowAction(); });
    // Closing counts as a change too: ShowAction then finds no active row, clears the memo and
    // shows the label for an empty history.
    connect(ADOQuery_HISTORY, &ado::DataSet::closed, this, [this] { ShowAction(); });
    connect(ADOQuery_HISTORY, &ado::DataSet::currentRowChanged, this, [this] { ShowAction(); });
}

Tfrm_HistoryProject::~Tfrm_HistoryProject()
{
    // Another instance may have been registered in the meantime, so the pointer is cleared only if
    // it is this window's own.
    if (frm_HistoryProject == this)
        frm_HistoryProject = nullptr;
}

QObject* Tfrm_HistoryProject::masterDataSource() const { return MasterDataSource.data(); }

// An object of another type is cast to null. FormShow then behaves as if no master had been given.
// The QPointer also becomes null by itself if the source is destroyed first.
void Tfrm_HistoryProject::setMasterDataSource(QObject* Source) { MasterDataSource = qobject_cast<ado::DataSource*>(Source); }

void Tfrm_HistoryProject::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they must not run the opening code again.
    if (!event->spontaneous())
        FormShow();
}

// Opens whichever of the two queries is not open yet, the header before the history because the
// history takes its key from the header's parameter. Queries that are already active are left as
// they are.
void Tfrm_HistoryProject::FormShow()
{
    // a caller that made the header a detail of its list has opened it already
    if (!ADOQuery_select_project->active()) {
        ado::DataSet* master = MasterDataSource ? MasterDataSource->dataSet() : nullptr;
        // The key starts as a NULL of type int. Without a usable master row it stays NULL, and
        // since no key equals NULL in SQL, both queries open empty instead of failing on a missing
        // value.
        QVariant key(QMetaType(QMetaType::Int));
        if (master && master->active() && !master->isEmpty())
            key = master->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).value();
        ADOQuery_select_project->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(key);
        ADOQuery_select_project->open();
    }
    if (!ADOQuery_HISTORY->active()) {
        // Opening the header may already have opened this detail; this branch covers the case
        // where it did not, copying the key so both show one project.
        ADOQuery_HISTORY->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY"))
            .setValue(ADOQuery_select_project->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).value());
        ADOQuery_HISTORY->open();
    }
    // The signals do not fire for queries that were open before the show, so the texts are filled
    // here once more.
    ShowHeader();
    ShowAction();
}

void Tfrm_HistoryProject::ShowHeader()
{
    ado::Query* h = ADOQuery_select_project;
    const bool row = h->active() && !h->isEmpty();
    // Returns an empty string without a current row, so the fields are blanked rather than left
    // with the previous project's texts.
    auto text = [&](const char* field) { return row ? h->fieldByName(QLatin1String(field)).asString() : QString(); };
    ui->DBText_Company->setText(text("COMPANY_NAME"));
    ui->DBText_Project->setText(text("NAME_PROJECT"));
    ui->DBText_Status->setText(text("PRIZNAK_PROJECT"));
    ui->DBText_Manager->setText(text("MANAGER_NAME_VED"));
}

void Tfrm_HistoryProject::ShowAction()
{
    ado::Query* h = ADOQuery_HISTORY;
    const bool row = h->active() && !h->isEmpty();
    // The label and the memo follow the same test, so a visible label goes together with an empty
    // memo.
    Label_empty->setVisible(!row);
    ui->cxDBMemo_Action->setPlainText(row ? h->fieldByName(QStringLiteral("RUN_NAME_CHANCH")).asString() : QString());
}
