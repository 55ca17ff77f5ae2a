/*
 * Shows a table whose rows point at their parent rows as a tree, in place of the grid of the
 * shared list window. The tree and the base class work on the same ADOQuery_SELECT, so the tree's
 * current node and the query's current row are used together. AddSection and AddSubsection only
 * work out a parent key and leave the insert to AddNode. The keyword filter and the rights gate
 * are overridden to act on the tree, and both use it unchecked, so it must exist before they run.
 */
#include "Tfrm_ListSprRodDeayt.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/DBTreeList.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListSprRodDeayt.h"
#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <functional>

Tfrm_ListSprRodDeayt* frm_ListSprRodDeayt = nullptr;

TReferenceListShape Tfrm_ListSprRodDeayt::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Виды деятельности");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_ROD_DEYAT");
    s.UpdateTable = QStringLiteral("LIST_SPR_ROD_DEYAT");
    s.KeyField = QStringLiteral("ID_LIST_ROD_DEYAT");
    s.NameField = QStringLiteral("ROD_DEYAT_NAME");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 100}};
    s.SaveFailureMessage = false;
    return s;
}

Tfrm_ListSprRodDeayt::Tfrm_ListSprRodDeayt(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListSprRodDeayt>())
{
    ui->setupUi(this);
    BindControls();
    // the rows as a tree in the grid's place
    cxGrid1->hide();
    cxDBTreeList1 = new grid::DBTreeList(ui->PanelGrid);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    ui->PanelGrid->layout()->addWidget(cxDBTreeList1);
    cxDBTreeList1->setCaption(QStringLiteral("Наименование"));
    // The key field, the parent field and the caption field, in that order: a row with RAZDEL 5
    // hangs under the row whose ID_LIST_ROD_DEYAT is 5.
    cxDBTreeList1->setDataSet(ADOQuery_SELECT, QStringLiteral("ID_LIST_ROD_DEYAT"), QStringLiteral("RAZDEL"),
                              QStringLiteral("ROD_DEYAT_NAME"));
    QTreeView* tree = cxDBTreeList1->treeView();
    // Double click is left out of the edit triggers because it chooses the node; editing starts
    // with the edit key or a click on a node already selected.
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tree->setRootIsDecorated(true);
    tree->installEventFilter(this);
    connect(tree, &QTreeView::doubleClicked, this, [this] {
        if (ChoiceEnabled())
            ChooseClick();
    });

    // the add drop-down in place of "Добавить"
    auto* add = qobject_cast<QToolButton*>(dxBarButton1);
    auto* menu = new QMenu(this);
    dxBarButtonRazdel = menu->addAction(QStringLiteral("Раздел"));
    dxBarButtonRazdel->setObjectName(QStringLiteral("dxBarButtonRazdel"));
    dxBarButtonPodrazdel = menu->addAction(QStringLiteral("Подраздел"));
    dxBarButtonPodrazdel->setObjectName(QStringLiteral("dxBarButtonPodrazdel"));
    connect(dxBarButtonRazdel, &QAction::triggered, this, [this] { AddSection(); });
    connect(dxBarButtonPodrazdel, &QAction::triggered, this, [this] { AddSubsection(); });
    // Drops every connection from the button to this window, so that a click opens the menu and no
    // longer runs the handler bound earlier.
    dxBarButton1->disconnect(this);
    if (add) {
        add->setMenu(menu);
        add->setPopupMode(QToolButton::InstantPopup);
    }
    // the context menu has no add entries
    if (PopupMenu1)
        for (QAction* a : PopupMenu1->actions())
            if (a->objectName() == QStringLiteral("dxBarButton1Menu"))
                a->setVisible(false);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& p) {
        // For a scroll area such as the tree the requested point is in viewport coordinates, so it
        // is mapped through the viewport; mapping through the tree itself would shift the menu by
        // the header.
        if (PopupMenu1)
            PopupMenu1->popup(tree->viewport()->mapToGlobal(p));
    });
}

Tfrm_ListSprRodDeayt::~Tfrm_ListSprRodDeayt()
{
    if (frm_ListSprRodDeayt == this)
        frm_ListSprRodDeayt = nullptr;
}

void Tfrm_ListSprRodDeayt::ApplyGate(bool Allowed)
{
    TReferenceListWindow::ApplyGate(Allowed);
    dxBarButtonRazdel->setEnabled(Allowed);
    dxBarButtonPodrazdel->setEnabled(Allowed);
    cxDBTreeList1->setEditable(Allowed);
    // The remembered keyword is applied again last, so the hidden rows match m_keyword whatever
    // the steps above did to the tree.
    ApplyKeyword(m_keyword);
}

void Tfrm_ListSprRodDeayt::AddNode(const QVariant& Parent)
{
    if (!m_editAllowed)
        return;
    try {
        // A pending edit is saved before the insert; when SaveClick returns false, no node is
        // added and the edit stays as it is.
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse && !SaveClick())
            return;
        ADOQuery_SELECT->insert();
        ADOQuery_SELECT->fieldByName(QStringLiteral("ROD_DEYAT_NAME")).setValue(QStringLiteral("..."));
        ADOQuery_SELECT->fieldByName(QStringLiteral("RAZDEL")).setValue(Parent);
        ADOQuery_SELECT->post();
        // Read after the post, because nothing here sets the key itself; the new node is then
        // found in the tree by it.
        const QVariant key = ADOQuery_SELECT->fieldByName(QStringLiteral("ID_LIST_ROD_DEYAT")).value();
        cxDBTreeList1->focusKey(key);
    } catch (const std::exception& e) {
        // Leaves the insert state before the message is shown, so the failed row does not linger
        // in the query.
        ADOQuery_SELECT->cancel();
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_ListSprRodDeayt::AddSection()
{
    // With the current node's RAZDEL at 7 the new node becomes its sibling under 7; a null or 0
    // RAZDEL, or an empty list, keeps -1 and gives a top-level node.
    QVariant parent = -1;
    if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()) {
        const ado::Field razdel = ADOQuery_SELECT->fieldByName(QStringLiteral("RAZDEL"));
        if (!razdel.isNull() && razdel.asInteger() != 0)
            parent = razdel.asInteger();
    }
    AddNode(parent);
}

void Tfrm_ListSprRodDeayt::AddSubsection()
{
    // The current row's key becomes the parent, so without a row there is nothing to add under.
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    AddNode(ADOQuery_SELECT->fieldByName(QStringLiteral("ID_LIST_ROD_DEYAT")).value());
}

void Tfrm_ListSprRodDeayt::ChooseClick()
{
    // Enter in the tree calls this without testing ChoiceEnabled, so this test is what stops a
    // pick while choosing is off.
    if (!ChoiceEnabled())
        return;
    TReferenceListWindow::ChooseClick();
}

void Tfrm_ListSprRodDeayt::ApplyKeyword(const QString& Text)
{
    // a node stays in sight when its name holds the text or one of its descendants does
    m_keyword = Text;
    QTreeView* tree = cxDBTreeList1->treeView();
    QAbstractItemModel* model = tree->model();
    // Hides or shows the rows under one parent and returns whether any stayed visible. With A over
    // B over C and the text only in C, C makes B visible and B makes A visible. A match does not
    // carry downwards: children of a matching node are hidden unless they or their descendants
    // match.
    std::function<bool(const QModelIndex&)> show = [&](const QModelIndex& parent) {
        bool any = false;
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            // Computed apart from the condition below: inside the || chain an empty text would
            // skip the recursion, and deeper rows would keep the hidden state of the previous
            // filter.
            const bool inside = show(i);
            const bool visible = Text.isEmpty() || inside || ContainsLiterally(i.data(), Text);
            tree->setRowHidden(r, parent, !visible);
            any = any || visible;
        }
        return any;
    };
    show(QModelIndex());
}

int Tfrm_ListSprRodDeayt::VisibleNodeCount() const
{
    QTreeView* tree = cxDBTreeList1->treeView();
    QAbstractItemModel* model = tree->model();
    int n = 0;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        // Rows below a hidden row are not visited, while rows under a merely collapsed node are
        // counted.
        for (int r = 0; r < model->rowCount(parent); ++r)
            if (!tree->isRowHidden(r, parent)) {
                ++n;
                walk(model->index(r, 0, parent));
            }
    };
    walk(QModelIndex());
    return n;
}

bool Tfrm_ListSprRodDeayt::eventFilter(QObject* watched, QEvent* event)
{
    if (cxDBTreeList1 && watched == cxDBTreeList1->treeView() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // an open node editor takes its own keys: this is Enter on a node
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // An enabled save button means a change is waiting; Enter then picks nothing, but the
            // key is consumed either way and does not reach the tree.
            if (!BarButton_save->isEnabled())
                ChooseClick();
            return true;
        }
        if (key == Qt::Key_Insert) {
            AddSection();
            return true;
        }
    }
    return TReferenceListWindow::eventFilter(watched, event);
}
