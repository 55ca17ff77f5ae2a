/*
 * Shows the goods groups as an editable tree over the inherited query, in place of the inherited
 * grid. Adding saves any pending edit, inserts a row under the right parent, focuses it and opens
 * its name for typing. Whenever the rows are laid out again the tree is re-sorted with filter rows
 * on top, and m_resorting keeps that sort from triggering itself. SelectedGroupId carries the
 * group in both directions: the one to focus on opening, and the one chosen on closing.
 */
#include "Tfrm_SelectTovarGroup.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/DBTreeList.h"
#include "grid/Grid.h"
#include "ui_Tfrm_SelectTovarGroup.h"
#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

Tfrm_SelectTovarGroup* frm_SelectTovarGroup = nullptr;

namespace {
const QString KeyField = QStringLiteral("ID_LIST_TOVAR_GROUPS");
const QString NameField = QStringLiteral("TOVAR_GROUP_NAME");
const QString ParentField = QStringLiteral("PARENT_ID");
// This must equal the role under which the tree list stores its keys, or the sort would read empty
// keys.
constexpr int KeyRole = Qt::UserRole + 1;       // the tree list's key of a node
constexpr int SortRole = Qt::UserRole + 20;

// the tree is not repainted between its opening and its closing, whatever happens
class UpdateBracket {
public:
    explicit UpdateBracket(QWidget* w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    // Painting is switched on unconditionally, so brackets on the same widget must not be nested:
    // the inner one would end the outer one early.
    ~UpdateBracket() { m_w->setUpdatesEnabled(true); }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    QWidget* m_w;
};
} // namespace

TReferenceListShape Tfrm_SelectTovarGroup::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Группы товаров");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_TOVAR_GROUPS");
    s.UpdateTable = QStringLiteral("LIST_TOVAR_GROUPS");
    s.KeyField = KeyField;
    s.NameField = NameField;
    s.Columns = {{NameField, QStringLiteral("Наименование"), 300, 255}};
    s.Gated = false;
    s.Search = false;
    s.ChoiceButton = QStringLiteral("ToolButtonSelect");
    s.ContextMenu = false;
    return s;
}

Tfrm_SelectTovarGroup::Tfrm_SelectTovarGroup(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectTovarGroup>())
{
    ui->setupUi(this);
    BindControls();
    // The inherited grid still exists, but the tree takes its place in the panel; both show
    // ADOQuery_SELECT.
    cxGrid1->hide();
    cxDBTreeListGroups = new grid::DBTreeList(ui->PanelGrid);
    cxDBTreeListGroups->setObjectName(QStringLiteral("cxDBTreeListGroups"));
    ui->PanelGrid->layout()->addWidget(cxDBTreeListGroups);
    cxDBTreeListGroups->setCaption(QStringLiteral("Наименование"));
    cxDBTreeListGroups->setEditable(true);
    cxDBTreeListGroups->setDataSet(ADOQuery_SELECT, KeyField, ParentField, NameField);
    QTreeView* tree = cxDBTreeListGroups->treeView();
    tree->setRootIsDecorated(true);
    // Lets eventFilter see the Insert key before the tree does.
    tree->installEventFilter(this);
    // moving to another node saves the name typed
    cxDBTreeListGroups->BeforeFocusedNodeChange = [this] { SavePending(); };
    // after the tree list has laid the rows out again, they are sorted again
    for (auto signal : {&ado::DataSet::opened, &ado::DataSet::rowsReset})
        connect(ADOQuery_SELECT, signal, this, [this] { cxDBTreeListGroupsSorted(); });
    connect(ADOQuery_SELECT, &ado::DataSet::rowChanged, this, [this] { cxDBTreeListGroupsSorted(); });
    tree->header()->setSortIndicatorShown(true);
    tree->header()->setSectionsClickable(true);
    connect(tree->header(), &QHeaderView::sortIndicatorChanged, this, [this](int, Qt::SortOrder order) {
        // The sort itself sets the header's indicator, which raises this signal again; only a
        // change made by the user may be recorded.
        if (m_resorting)
            return;
        // Until the first header click names play no part in the order, only the split between
        // filters and groups.
        m_nameSorted = true;
        m_nameOrder = order;
        cxDBTreeListGroupsSorted();
    });

    // "Добавить": "Раздел", "Подраздел"
    auto* add = qobject_cast<QToolButton*>(dxBarButton1);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("dxBarSubItemAdd"));
    dxBarButtonAddMainRow = menu->addAction(QStringLiteral("Раздел"));
    dxBarButtonAddMainRow->setObjectName(QStringLiteral("dxBarButtonAddMainRow"));
    dxBarButtonAddChildRow = menu->addAction(QStringLiteral("Подраздел"));
    dxBarButtonAddChildRow->setObjectName(QStringLiteral("dxBarButtonAddChildRow"));
    connect(dxBarButtonAddMainRow, &QAction::triggered, this, [this] { dxBarButtonAddMainRowClick(); });
    connect(dxBarButtonAddChildRow, &QAction::triggered, this, [this] { dxBarButtonAddChildRowClick(); });
    // Removes the inherited click action, so that the button only opens the menu.
    dxBarButton1->disconnect(this);
    // If the button is not a QToolButton it gets no menu, and the tree's context menu and the
    // Insert key remain as ways to add.
    if (add) {
        add->setMenu(menu);
        add->setPopupMode(QToolButton::InstantPopup);
    }
    // the tree's context menu: "Добавить"
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree, menu](const QPoint& p) {
        // The temporary menu only refers to the shared add menu, which belongs to the window and
        // survives it.
        QMenu context;
        context.addMenu(menu)->setText(QStringLiteral("Добавить"));
        context.exec(tree->viewport()->mapToGlobal(p));
    });
}

Tfrm_SelectTovarGroup::~Tfrm_SelectTovarGroup()
{
    if (frm_SelectTovarGroup == this)
        frm_SelectTovarGroup = nullptr;
}

void Tfrm_SelectTovarGroup::AfterOpen()
{
    if (SelectedGroupId >= 1) {
        cxDBTreeListGroups->focusKey(SelectedGroupId);
        // Cleared once used, so a later opening does not jump back to the old group and closing
        // without a choice does not report it.
        SelectedGroupId = 0;
    }
}

void Tfrm_SelectTovarGroup::AfterRowPosted()
{
    GroupsChanged = true;
}

bool Tfrm_SelectTovarGroup::SavePending()
{
    // True means there is nothing left to save. False means the save failed, and callers must stop
    // there so the typed text is not lost.
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->state() == ado::DataSetState::Browse)
        return true;
    return SaveClick();
}

void Tfrm_SelectTovarGroup::cxDBTreeListGroupsSorted()
{
    if (m_resorting)
        return;
    m_resorting = true;
    QTreeView* tree = cxDBTreeListGroups->treeView();
    auto* model = qobject_cast<QStandardItemModel*>(tree->model());
    // the sort keys: the image index first (filter rows on top in either order), then
    // the name when the user sorted by it
    const bool descending = m_nameSorted && m_nameOrder == Qt::DescendingOrder;
    // Writing sort keys and icons would otherwise emit a change signal for every node, although no
    // group data changes.
    model->blockSignals(true);
    std::function<void(QStandardItem*)> mark = [&](QStandardItem* parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem* item = parent->child(r, 0);
            const int image = ImageIndex(item->data(KeyRole));
            // The image index is 0 or 1, with 0 for filters. Ascending, a filter gets "0|..." and
            // a group "1|...". Descending, the digits swap to "1|..." and "0|...", so the reversed
            // order still puts filters first.
            const int first = descending ? 1 - image : image;
            item->setData(QString::number(first) + QLatin1Char('|') + (m_nameSorted ? item->text() : QString()),
                          SortRole);
            item->setIcon(style()->standardIcon(image == 1 ? QStyle::SP_DirIcon : QStyle::SP_FileDialogContentsView));
            mark(item);
        }
    };
    mark(model->invisibleRootItem());
    model->blockSignals(false);
    model->setSortRole(SortRole);
    // The model sorts the children of each parent separately, so nodes change places only among
    // their siblings.
    model->sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (m_nameSorted)
        tree->header()->setSortIndicator(0, m_nameOrder);
    // Released only after the indicator is set, because setting it can call the header handler.
    m_resorting = false;
}

void Tfrm_SelectTovarGroup::AddGroup(const QVariant& Parent)
{
    try {
        ADOQuery_SELECT->insert();
        // An invalid Parent is stored as NULL and makes a top-level group.
        ADOQuery_SELECT->fieldByName(ParentField).setValue(Parent);
        ADOQuery_SELECT->post();
    } catch (...) {
        // The unfinished row is dropped before the error goes on to the caller, which words the
        // message for its own command.
        if (ADOQuery_SELECT->state() == ado::DataSetState::Insert)
            ADOQuery_SELECT->cancel();
        throw;
    }
    // The key is read only after the post, since this code never assigns one itself.
    cxDBTreeListGroups->focusKey(ADOQuery_SELECT->fieldByName(KeyField).value());
}

void Tfrm_SelectTovarGroup::dxBarButtonAddMainRowClick()
{
    if (!SavePending())
        return;
    try {
        QVariant parent;
        {
            UpdateBracket bracket(cxDBTreeListGroups->treeView());
            if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()) {
                // The new row becomes a sibling of the current one: if the current PARENT_ID is 7,
                // the new row gets 7 as well. With NULL, 0 or an empty list the parent stays
                // invalid and the row goes to the top level.
                const ado::Field current = ADOQuery_SELECT->fieldByName(ParentField);
                if (!current.isNull() && current.asInteger() > 0)
                    parent = current.asInteger();
            }
            AddGroup(parent);
        }
        // Editing starts after the inner block has ended, so painting is on again when the name
        // editor opens.
        cxDBTreeListGroups->treeView()->edit(cxDBTreeListGroups->treeView()->currentIndex());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления раздела: ") + ExceptionText(e));
    }
}

void Tfrm_SelectTovarGroup::dxBarButtonAddChildRowClick()
{
    if (!SavePending())
        return;
    try {
        {
            UpdateBracket bracket(cxDBTreeListGroups->treeView());
            if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
                return;
            const int id = ADOQuery_SELECT->fieldByName(KeyField).asInteger();
            // Negative keys belong to filters, which cannot have children: a current key of 12
            // gives a child with PARENT_ID 12, while -3 only shows the message.
            if (id < 0) {
                DataModule1->ShowInfoMessage(
                    QStringLiteral("Добавлять подразделы можно только в разделы. В фильтр добавлять нельзя."));
                return;
            }
            AddGroup(id);
        }
        cxDBTreeListGroups->treeView()->edit(cxDBTreeListGroups->treeView()->currentIndex());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления подраздела: ") + ExceptionText(e));
    }
}

void Tfrm_SelectTovarGroup::ReloadGroups(const QVariant& GroupId)
{
    // Reload and refocus happen under one bracket, so the tree is not painted in between with the
    // wrong row focused.
    UpdateBracket bracket(cxDBTreeListGroups->treeView());
    RefreshClick();
    if (GroupId.isValid())
        cxDBTreeListGroups->focusKey(GroupId);
}

void Tfrm_SelectTovarGroup::ChooseClick()
{
    // A new or renamed group is stored first, so the key handed back belongs to a saved row.
    if (!SavePending())
        return;
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    SelectedGroupId = ADOQuery_SELECT->fieldByName(KeyField).asInteger();
    // Only a positive key closes the window; on a filter row it stays open.
    if (SelectedGroupId > 0)
        done(QDialog::Accepted);
}

bool Tfrm_SelectTovarGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (cxDBTreeListGroups && watched == cxDBTreeListGroups->treeView() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        dxBarButtonAddMainRowClick();
        // Reporting the key as handled keeps the tree from acting on it as well.
        return true;
    }
    return TReferenceListWindow::eventFilter(watched, event);
}
