/*
 * Shows a checklist of modules and turns the ticks into one integer bit mask of hidden modules
 * kept by DataModule1. Showing the dialog rebuilds the rows from the stored mask; saving and
 * closing both recompute the mask from the rows, so the grid itself is the only holder of unsaved
 * edits. Closing passes through done, which can offer to save and can refuse to close.
 */
#include "Tfrm_HideModules.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "ui_Tfrm_HideModules.h"
#include <QHeaderView>
#include <QTableWidgetItem>

Tfrm_HideModules* frm_HideModules = nullptr;

namespace {
// The order must match the header labels set in the constructor.
enum Column { IdColumn, ModuleColumn, HideColumn };
}

// Bits must be distinct powers of two, since they are OR-ed together; the array order is only the
// row order.
const std::array<Tfrm_HideModules::TModuleBit, 7> Tfrm_HideModules::Modules = {{
    {"Контрагенты", 1},
    {"Задачи", 2},
    {"Сделки", 512},
    {"Заказы", 4},
    {"Документы", 8},
    {"Финансы", 16},
    {"Аналитика", 128},
}};

Tfrm_HideModules::Tfrm_HideModules(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_HideModules>())
{
    ui->setupUi(this);
    QTableWidget* grid = ui->cxGrid1TableView1;
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Модуль"), QStringLiteral("Скрыть")});
    grid->setColumnHidden(IdColumn, true);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(ModuleColumn, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(HideColumn, QHeaderView::ResizeToContents);
    connect(ui->cxButton1, &QPushButton::clicked, this, &Tfrm_HideModules::cxButton1Click);
}

Tfrm_HideModules::~Tfrm_HideModules()
{
    // Another instance may have taken over the global pointer, so it is cleared only when it still
    // points here.
    if (frm_HideModules == this)
        frm_HideModules = nullptr;
}

void Tfrm_HideModules::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void Tfrm_HideModules::FormShow()
{
    QTableWidget* grid = ui->cxGrid1TableView1;
    grid->setRowCount(0);
    const int stored = DataModule1 ? DataModule1->HiddenModulesMask : 0;
    for (const TModuleBit& module : Modules) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        auto* id = new QTableWidgetItem;
        // The hidden cell carries the bit that CheckedMask reads back, so the mask does not depend
        // on row positions.
        id->setData(Qt::DisplayRole, module.Bit);
        grid->setItem(row, IdColumn, id);
        auto* name = new QTableWidgetItem(QString::fromUtf8(module.Caption));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, ModuleColumn, name);
        auto* hide = new QTableWidgetItem;
        hide->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // With a stored mask of 6, the rows with bits 2 and 4 start ticked and the others clear.
        hide->setCheckState((stored & module.Bit) == module.Bit ? Qt::Checked : Qt::Unchecked);
        grid->setItem(row, HideColumn, hide);
    }
    grid->setCurrentCell(0, ModuleColumn);
}

int Tfrm_HideModules::CheckedMask() const
{
    const QTableWidget* grid = ui->cxGrid1TableView1;
    int mask = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem* hide = grid->item(row, HideColumn);
        const QTableWidgetItem* id = grid->item(row, IdColumn);
        if (hide && id && hide->checkState() == Qt::Checked)
            mask |= id->data(Qt::DisplayRole).toInt();
    }
    return mask;
}

// Turns an exception into a shown message and false, which callers take as a reason to stay open.
bool Tfrm_HideModules::Save(int Mask)
{
    try {
        DataModule1->SaveHiddenModules(Mask, true);
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        return false;
    }
    return true;
}

void Tfrm_HideModules::cxButton1Click()
{
    // after a save the sets are equal: closing asks nothing
    if (Save(CheckedMask()))
        accept();
}

// Accepting, rejecting and Esc all arrive here. Declining the question closes without saving;
// agreeing closes only if the save succeeds.
void Tfrm_HideModules::done(int Result)
{
    const int mask = CheckedMask();
    if (DataModule1 && mask != DataModule1->HiddenModulesMask
        && DataModule1->AskYesNo(QStringLiteral("Данные были изменены. Сохранить данные?")) && !Save(mask))
        return;
    QDialog::done(Result);
}
