/*
 * Edits a page setup in a dialog: the constructor copies it into the widgets, and page() builds a
 * new one from them. accept() runs the same page() to test the margins, so what is checked is what
 * the caller gets.
 */
#include "ReportPageSettings.h"
#include "Dialogs.h"
#include "ui_ReportPageSettings.h"

namespace report {

ReportPageSettings::ReportPageSettings(const PageSetup& page, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportPageSettings>())
{
    ui->setupUi(this);
    for (QPageSize::PageSizeId id : PageSetup::papers()) {
        // Sizes are shown in whole millimetres, while the item's data keeps the paper id that
        // page() reads back.
        const QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
        ui->comboBoxPaper->addItem(QStringLiteral("%1 (%2 × %3 мм)").arg(PageSetup::paperName(id)).arg(qRound(mm.width())).arg(qRound(mm.height())),
                                   int(id));
    }
    ui->comboBoxPaper->setCurrentIndex(ui->comboBoxPaper->findData(int(page.paper)));
    (page.landscape ? ui->radioButtonLandscape : ui->radioButtonPortrait)->setChecked(true);
    ui->doubleSpinBoxLeft->setValue(page.left);
    ui->doubleSpinBoxTop->setValue(page.top);
    ui->doubleSpinBoxRight->setValue(page.right);
    ui->doubleSpinBoxBottom->setValue(page.bottom);
}

ReportPageSettings::~ReportPageSettings() = default;

PageSetup ReportPageSettings::page() const
{
    PageSetup p;
    p.paper = QPageSize::PageSizeId(ui->comboBoxPaper->currentData().toInt());
    p.landscape = ui->radioButtonLandscape->isChecked();
    p.left = ui->doubleSpinBoxLeft->value();
    p.top = ui->doubleSpinBoxTop->value();
    p.right = ui->doubleSpinBoxRight->value();
    p.bottom = ui->doubleSpinBoxBottom->value();
    return p;
}

void ReportPageSettings::accept()
{
    const QSizeF c = page().contentMm();
    // Both sides of the content area need at least 20 mm: 19 × 250 is refused, 20 × 20 passes.
    // Returning without the base call keeps the dialog open for correction.
    if (c.width() < 20 || c.height() < 20) {
        dialogs().message(this, QStringLiteral("Поля слишком велики для выбранной бумаги."));
        return;
    }
    QDialog::accept();
}

} // namespace report
