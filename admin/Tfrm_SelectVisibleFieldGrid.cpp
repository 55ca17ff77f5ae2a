/*
 * Lists the columns of a grid view or tree list as ticked items and passes each toggle straight to
 * the column. The caller sets GridView or TreeList first; FormShow then fills the list, storing
 * with each item what is needed to find its column again. The toggle handler uses that stored
 * value, so both have to choose between grid and tree in the same order. Cost-price columns are
 * locked when the group's rights hide prime cost.
 */
#include "Tfrm_SelectVisibleFieldGrid.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "WindowHooks.h"
#include "grid/Column.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectVisibleFieldGrid.h"
#include <QListWidget>

Tfrm_SelectVisibleFieldGrid* frm_SelectVisibleFieldGrid = nullptr;

namespace {

// Under this role an item keeps a column pointer for a grid view, but a column index for a tree
// list.
constexpr int ColumnRole = Qt::UserRole;

// cost-price columns that a group without the right sees but may not show or hide
bool IsCostPriceColumn(const QString& Name, bool TreeList)
{
    // The match is on the exact object name, so renaming one of these columns in a caller's window
    // would unlock it here.
    if (TreeList)
        return Name == QLatin1String("cxDBTreeList1SS_PRICE_TOVAR");
    return Name == QLatin1String("cxGridDBTableView2SS_PRICE_TOVAR") || Name == QLatin1String("cxGridDBTableView2ITOG_SS");
}

// Without a data module nothing counts as hidden.
bool CostPriceHidden() { return DataModule1 && DataModule1->GeneralRights.NotShowPrimeCost; }

} // namespace

Tfrm_SelectVisibleFieldGrid::Tfrm_SelectVisibleFieldGrid(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectVisibleFieldGrid>())
{
    ui->setupUi(this);
    Label1 = ui->Label1;
    // Qt emits itemChanged for changes made in code as well as for the user's clicks, so the
    // handler has to filter what it gets.
    connect(ui->CheckListBox_fields, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { CheckListBox_fieldsClickCheck(item); });
}

Tfrm_SelectVisibleFieldGrid::~Tfrm_SelectVisibleFieldGrid()
{
    if (frm_SelectVisibleFieldGrid == this)
        frm_SelectVisibleFieldGrid = nullptr;
}

QObject* Tfrm_SelectVisibleFieldGrid::gridView() const { return GridView.data(); }
// An object of another type becomes null through the cast, and FormShow then falls back to
// TreeList.
void Tfrm_SelectVisibleFieldGrid::setGridView(QObject* View) { GridView = qobject_cast<grid::TableView*>(View); }
QObject* Tfrm_SelectVisibleFieldGrid::treeList() const { return TreeList.data(); }
void Tfrm_SelectVisibleFieldGrid::setTreeList(QObject* Tree) { TreeList = qobject_cast<grid::DBTreeList*>(Tree); }

void Tfrm_SelectVisibleFieldGrid::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CentreOnFirstShow(this, m_shown))
        FormShow();
}

void Tfrm_SelectVisibleFieldGrid::AddItem(const QString& Text, const QVariant& Column, bool Visible, bool Locked)
{
    // The item gets its data, flags and tick before it joins the list, so setting them emits no
    // itemChanged.
    auto* item = new QListWidgetItem(Text);
    item->setData(ColumnRole, Column);
    // A locked item has no flags at all: it still shows its tick, but it is greyed and cannot be
    // toggled.
    item->setFlags(Locked ? Qt::ItemFlags(Qt::NoItemFlags) : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable));
    item->setCheckState(Visible ? Qt::Checked : Qt::Unchecked);
    ui->CheckListBox_fields->addItem(item);
}

void Tfrm_SelectVisibleFieldGrid::FormShow()
{
    // Keeps the toggle handler from acting on the caller's columns while the list is being
    // rebuilt.
    m_filling = true;
    ui->CheckListBox_fields->clear();
    const bool costHidden = CostPriceHidden();
    if (GridView) {
        for (int i = 0; i < GridView->columnCount(); ++i) {
            grid::Column* column = GridView->column(i);
            // columns a window withdrew from customization are never offered
            if (!column || !column->customizable())
                continue;
            // A header that is blank or just "::" would give an unreadable item, so the alternate
            // caption stands in for it.
            QString text = column->headerText().trimmed();
            if (text.isEmpty() || text == QLatin1String("::"))
                text = column->alternateCaption();
            // The pointer is stored because skipped columns shift the rows: if column 1 is
            // withdrawn, column 2 sits in row 1. The columns must live as long as the list refers
            // to them.
            AddItem(text, QVariant::fromValue<QObject*>(column), column->visible(),
                    costHidden && IsCostPriceColumn(column->objectName(), false));
        }
    } else if (TreeList) {
        for (int i = 0; i < TreeList->columnCount(); ++i) {
            QString text = TreeList->columnCaption(i).trimmed();
            if (text.isEmpty())
                text = TreeList->columnStatusHint(i);
            // No tree column is skipped, and the index is kept for setColumnVisible, so the tree's
            // columns must not be reordered or removed while the list is in use.
            AddItem(text, i, TreeList->columnVisible(i), costHidden && IsCostPriceColumn(TreeList->columnName(i), true));
        }
    }
    m_filling = false;
}

void Tfrm_SelectVisibleFieldGrid::CheckListBox_fieldsClickCheck(QListWidgetItem* Item)
{
    // The flag test also turns away locked items, whose columns must stay as they are.
    if (m_filling || !Item || !(Item->flags() & Qt::ItemIsUserCheckable))
        return;
    const bool visible = Item->checkState() == Qt::Checked;
    if (GridView) {
        if (auto* column = qobject_cast<grid::Column*>(Item->data(ColumnRole).value<QObject*>()))
            column->setVisible(visible);
    } else if (TreeList) {
        TreeList->setColumnVisible(Item->data(ColumnRole).toInt(), visible);
    }
}

namespace admin {

void InstallColumnChooser()
{
    InstallWindowHook<Tfrm_SelectVisibleFieldGrid>(QStringLiteral("Tfrm_SelectVisibleFieldGrid"),
                                                    &frm_SelectVisibleFieldGrid);
}

} // namespace admin
