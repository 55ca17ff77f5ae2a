/*
 * Shows the scripts in a grid and the steps of the focused one in a tree, both read-only, beside a
 * memo for the answer. The two queries are linked as master and detail and are opened on the first
 * PageShown. The copy button appends the memo's text to the result field of the caller's row,
 * which the card saves, and Enter in the memo calls AddNote. The memo and the button stay locked
 * until ApplyEditable(true) is called.
 */
#include "TTaskScriptsPage.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_SelectAlgorithm.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include "ui_TTaskScriptsPage.h"
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

TTaskScriptsPage::TTaskScriptsPage(QWidget* Card, QWidget* Parent)
    : TTaskPageBase(Card, Parent), ui(std::make_unique<Ui::TTaskScriptsPage>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_ALGORITHM = new ado::Query(connection, this);
    ADOQuery_ALGORITHM->setObjectName(QStringLiteral("ADOQuery_ALGORITHM"));
    // The alias gives the script row a field named like the steps' parameter. The addDetail link
    // below goes by that name: with script 5 focused, the steps are those whose
    // ID_LIST_SPR_CONTACT_ALGORITHM is 5.
    ADOQuery_ALGORITHM->setSql(QStringLiteral("SELECT *, ID AS ID_ALGORITHM FROM LIST_SPR_CONTACT_ALGORITHM ORDER BY ID"));
    ADOQuery_ALGORITHM->setReadOnly(true);
    ADOQuery_ITEMS = new ado::Query(connection, this);
    ADOQuery_ITEMS->setObjectName(QStringLiteral("ADOQuery_ITEMS"));
    ADOQuery_ITEMS->setSql(QStringLiteral("SELECT * FROM LIST_SPR_CONTACT_ALGORITHM_ITEMS "
                                          "WHERE ID_LIST_SPR_CONTACT_ALGORITHM = :ID_ALGORITHM ORDER BY ID"));
    ADOQuery_ITEMS->setReadOnly(true);
    ADOQuery_ALGORITHM->addDetail(ADOQuery_ITEMS, {QStringLiteral("ID_ALGORITHM")});

    auto* v = cxGridAlgorithmDBTableView1 = new grid::TableView(this);
    v->setObjectName(QStringLiteral("cxGridAlgorithmDBTableView1"));
    ui->layoutAlgorithms->replaceWidget(ui->cxGridAlgorithm, v);
    ui->cxGridAlgorithm->hide();
    v->setDataSource(new ado::DataSource(ADOQuery_ALGORITHM, this));
    v->setEditing(false);
    v->setFooter(true);
    v->setColumnAutoWidth(true);
    grid::Column* name = v->addColumn(QStringLiteral("cxGridAlgorithmDBTableView1NAME"));
    name->setFieldName(QStringLiteral("NAME"));
    name->setCaption(QStringLiteral("Наименование"));
    name->setReadOnly(true);
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setWidth(200);

    cxDBTreeList1 = new grid::DBTreeList(ui->cxGroupBoxSteps);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeListSteps"));
    ui->layoutSteps->addWidget(cxDBTreeList1);
    cxDBTreeList1->NodeBackground = [this](int Row) {
        // Marked steps get the same colour as in Tfrm_SelectAlgorithm. When the field is absent or
        // not set, the returned QColor is invalid and names no colour.
        const int marked = ADOQuery_ITEMS->fieldIndex(QStringLiteral("ISSELECT"));
        return marked >= 0 && ADOQuery_ITEMS->value(Row, marked).toBool() ? Tfrm_SelectAlgorithm::MarkedColour : QColor();
    };
    cxDBTreeList1->setCaption(QStringLiteral("Описание"));
    // The tree is built from flat rows: a step with ID 7 and PARENTID 3 hangs under the step with
    // ID 3.
    cxDBTreeList1->setDataSet(ADOQuery_ITEMS, QStringLiteral("ID"), QStringLiteral("PARENTID"), QStringLiteral("INFO"));
    cxDBTreeList1->setEditable(false);
    // the whole tree of every script shown, whenever the steps are read again
    for (auto signal : {&ado::DataSet::opened, &ado::DataSet::rowsReset})
        connect(ADOQuery_ITEMS, signal, this, [this] {
            // The zero timer waits for the event loop, so the expanding runs after the other
            // handlers of the same signal, when the tree has its new nodes. With the tree as
            // context, the call is dropped if the tree is destroyed first.
            QTimer::singleShot(0, cxDBTreeList1, [this] { cxDBTreeList1->treeView()->expandAll(); });
        });

    connect(ui->cxButtonCopyToResult, &QPushButton::clicked, this, &TTaskScriptsPage::cxButtonCopyToResultClick);
    ui->cxMemoResultAlgorithm->installEventFilter(this);
    ApplyEditable(false);
}

TTaskScriptsPage::~TTaskScriptsPage() = default;

void TTaskScriptsPage::PageShown()
{
    if (DesignMode())
        return;
    try {
        // The scripts open before the steps, whose parameter comes from the focused script. Each
        // query is checked by itself, so one that did not open is tried again at the next showing.
        if (!ADOQuery_ALGORITHM->active())
            ADOQuery_ALGORITHM->open();
        if (!ADOQuery_ITEMS->active())
            ADOQuery_ITEMS->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // On a later showing nothing is read and no signal comes, so branches the user has collapsed
    // are expanded here.
    cxDBTreeList1->treeView()->expandAll();
}

void TTaskScriptsPage::ApplyEditable(bool Editable)
{
    ui->cxButtonCopyToResult->setEnabled(Editable);
    // The memo is made read-only and not disabled, so its text can still be selected and copied.
    ui->cxMemoResultAlgorithm->setReadOnly(!Editable);
}

void TTaskScriptsPage::cxButtonCopyToResultClick()
{
    const QString lines = ui->cxMemoResultAlgorithm->toPlainText();
    if (lines.isEmpty() || !HasTask())
        return;
    // Only the caller's row in memory is changed here; nothing is posted.
    ado::DataSet* task = CallerDataSet();
    try {
        // the caller's row enters edit, so the card may save it
        if (task->state() != ado::DataSetState::Edit && task->state() != ado::DataSetState::Insert)
            task->edit();
        ado::Field result = task->fieldByName(QStringLiteral("REZULTAT_CONTACT"));
        const QString before = result.asString();
        // The new text goes on its own line after the old: "called" and then "agreed" give two
        // lines. An empty result takes the text alone, without a leading line break.
        result.setValue(before.isEmpty() ? lines : before + QLatin1Char('\n') + lines);
        // The memo is cleared last, so if the edit or the assignment throws, the typed text is
        // still there.
        ui->cxMemoResultAlgorithm->clear();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

bool TTaskScriptsPage::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ui->cxMemoResultAlgorithm && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // AddNote may be unset, hence the test. The filter runs before the memo handles the key,
        // so at that moment the text does not yet have the new line break. The key is not
        // swallowed here but goes on to the base filter.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && AddNote)
            AddNote();
    }
    return TTaskPageBase::eventFilter(Watched, Event);
}
