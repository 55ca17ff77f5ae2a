/*
 * Shows a task's custom fields as one card and writes changes back to the task's row. CardShown
 * builds the card rows first, since OpenForTask makes its SELECT from them; PageShown and
 * RowChanged then reopen the query when needed. The query's ID_CONTACT parameter remembers which
 * task is loaded. Saving by the button, by a row change or by the caller goes through PostPending.
 */
#include "TTaskAddFieldsPage.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Grid.h"
#include "ui_TTaskAddFieldsPage.h"
#include <QAction>
#include <QToolBar>
#include <QTreeView>

namespace {

bool editing(const ado::DataSet* List)
{
    return List->state() == ado::DataSetState::Edit || List->state() == ado::DataSetState::Insert;
}

} // namespace

TTaskAddFieldsPage::TTaskAddFieldsPage(QWidget* Card, QWidget* Parent)
    : TTaskPageBase(Card, Parent), ui(std::make_unique<Ui::TTaskAddFieldsPage>())
{
    ui->setupUi(this);
    // Without a data module the query is created with no connection, so the page can still be
    // constructed.
    ADOQuery_ADD_FIELD = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_ADD_FIELD->setObjectName(QStringLiteral("ADOQuery_ADD_FIELD"));
    ADOQuery_ADD_FIELD->setUpdateTable(QStringLiteral("LIST_CONTACT_COMPANY"));
    ADOQuery_ADD_FIELD->setKeyFields({QStringLiteral("ID_CONTACT")});
    DataSource_ADD_FIELD = new ado::DataSource(ADOQuery_ADD_FIELD, this);
    DataSource_ADD_FIELD->setObjectName(QStringLiteral("DataSource_ADD_FIELD"));

    auto* g = new grid::Grid(this);
    g->setObjectName(QStringLiteral("cxGridAddField"));
    ui->verticalLayout->replaceWidget(ui->cxGridAddField, g);
    // The placeholder leaves the layout but remains a child of the page, so it has to be hidden.
    ui->cxGridAddField->hide();
    GridDBCardView_ADD_FIELD = g->addView<grid::CardView>(QStringLiteral("GridDBCardView_ADD_FIELD"));
    GridDBCardView_ADD_FIELD->setDataSource(DataSource_ADD_FIELD);
    ui->cxDBNavigator1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cxDBNavigator1Post = ui->cxDBNavigator1->addAction(QStringLiteral("Сохранить"));
    cxDBNavigator1Post->setObjectName(QStringLiteral("cxDBNavigator1Post"));
    cxDBNavigator1Post->setEnabled(false);
    connect(cxDBNavigator1Post, &QAction::triggered, this, &TTaskAddFieldsPage::PostClick);
    // The button follows the query's state: enabled in edit or insert, disabled again after a post
    // or cancel.
    connect(ADOQuery_ADD_FIELD, &ado::DataSet::stateChanged, this,
            [this] { cxDBNavigator1Post->setEnabled(editing(ADOQuery_ADD_FIELD)); });
    // The page starts read-only until ApplyEditable is called with true.
    ApplyEditable(false);
}

TTaskAddFieldsPage::~TTaskAddFieldsPage() = default;

void TTaskAddFieldsPage::CardShown()
{
    if (!DataModule1->AddCustomFieldCardRows(2, GridDBCardView_ADD_FIELD)) {
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
        return;
    }
    // Set only once the rows exist. After a failed build PageShown does nothing, because there are
    // no fields to select.
    m_built = true;
    OpenForTask();
}

void TTaskAddFieldsPage::PageShown()
{
    // the row is open from the card's show; read it when it is not
    if (m_built && !DesignMode() && !ADOQuery_ADD_FIELD->active())
        OpenForTask();
}

void TTaskAddFieldsPage::RowChanged()
{
    if (!ADOQuery_ADD_FIELD->active())
        return;
    // A repeated notice for the loaded task stops here, so it does not reopen the query over
    // values being typed.
    if (ADOQuery_ADD_FIELD->paramByName(QStringLiteral("ID_CONTACT")).value().toInt() == TaskId())
        return;
    // values being typed are stored on their own task before the row moves on
    PostClick();
    OpenForTask();
}

void TTaskAddFieldsPage::OpenForTask()
{
    try {
        // the task's own row again: the key and the fields the card shows
        QStringList columns{QStringLiteral("ID_CONTACT")};
        // Rows without a field are skipped. With fields A_1 and A_2 the query reads SELECT
        // ID_CONTACT, "a_1", "a_2" FROM LIST_CONTACT_COMPANY and so on; the key stays first
        // because posting needs it.
        for (grid::CardRow* row : GridDBCardView_ADD_FIELD->rows())
            if (!row->fieldName().isEmpty())
                columns << QLatin1Char('"') + row->fieldName().toLower() + QLatin1Char('"');
        if (editing(ADOQuery_ADD_FIELD))
            ADOQuery_ADD_FIELD->cancel();
        ADOQuery_ADD_FIELD->close();
        ADOQuery_ADD_FIELD->setSql(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                   + QStringLiteral(" FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = :ID_CONTACT"));
        ADOQuery_ADD_FIELD->paramByName(QStringLiteral("ID_CONTACT")).setDataType(QMetaType::Int);
        ADOQuery_ADD_FIELD->paramByName(QStringLiteral("ID_CONTACT")).setValue(TaskId());
        // Set on each opening too, so the row of another task follows the current right.
        ADOQuery_ADD_FIELD->setReadOnly(!Editable());
        ADOQuery_ADD_FIELD->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// The view and the query are switched together: one governs typing, the other writing.
void TTaskAddFieldsPage::ApplyEditable(bool Editable)
{
    GridDBCardView_ADD_FIELD->setEditing(Editable);
    ADOQuery_ADD_FIELD->setReadOnly(!Editable);
}

void TTaskAddFieldsPage::PostClick()
{
    QString error;
    if (!PostPending(error))
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + error);
}

// Returns true when nothing was pending. On failure the error text goes to Error and no message is
// shown here, which leaves the reporting to the caller.
bool TTaskAddFieldsPage::PostPending(QString& Error)
{
    try {
        // This comes before the state test, because the value handed over may be what puts the
        // query into edit.
        if (GridDBCardView_ADD_FIELD->activeEditor())
            GridDBCardView_ADD_FIELD->treeWidget()->setFocus();   // the editor hands its value over
        if (editing(ADOQuery_ADD_FIELD))
            ADOQuery_ADD_FIELD->post();
        return true;
    } catch (const std::exception& e) {
        Error = ExceptionText(e);
        return false;
    }
}
