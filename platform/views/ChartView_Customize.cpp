// The customize dialog of a chart view: which series are shown, where the legend
// stands, the title, and whether values are hinted under the mouse.
#include "ChartView.h"
#include "ViewTexts.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace views {

// The pages are filled from the view's current look, and nothing is written back until OK, so
// Cancel leaves the chart as it was. The dialog and its controls live only for the length of this
// call.
void ChartView::customize()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ChartCustomizeDialog"));
    dialog.setWindowTitle(text(area::Grid, "Customize Chart"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = new QTabWidget(&dialog);
    tabs->setObjectName(QStringLiteral("CustomizeTabs"));
    layout->addWidget(tabs);

    // series
    auto* seriesList = new QListWidget;
    seriesList->setObjectName(QStringLiteral("SeriesList"));
    // data() computes the values first when they are out of date, so the list shows the series of
    // the current rows. Row s of the list stands for series s; the handler for OK relies on that
    // order.
    const ChartData& values = data();
    for (int s = 0; s < int(values.series.size()); ++s) {
        auto* item = new QListWidgetItem(values.series[size_t(s)].caption, seriesList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(isSeriesVisible(s) ? Qt::Checked : Qt::Unchecked);
    }
    tabs->addTab(seriesList, text(area::Grid, "Series"));

    // legend
    auto* legendPage = new QWidget;
    auto* legendForm = new QFormLayout(legendPage);
    auto* position = new QComboBox(legendPage);
    position->setObjectName(QStringLiteral("LegendPosition"));
    const std::pair<LegendPosition, const char*> positions[] = {
        {LegendPosition::Default, "Default"}, {LegendPosition::Top, "Top"},     {LegendPosition::Bottom, "Bottom"},
        {LegendPosition::Left, "Left"},       {LegendPosition::Right, "Right"}, {LegendPosition::None, "None"}};
    for (const auto& [p, key] : positions)
        position->addItem(text(area::Grid, key), int(p));
    // The row is found by the enum value stored with each item, so neither the translated texts
    // nor the order of the entries matters here or when the choice is read back.
    position->setCurrentIndex(position->findData(int(m_legend)));
    legendForm->addRow(text(area::Grid, "Position"), position);
    tabs->addTab(legendPage, text(area::Grid, "Legend"));

    // title
    auto* titlePage = new QWidget;
    auto* titleForm = new QFormLayout(titlePage);
    auto* title = new QLineEdit(m_title, titlePage);
    title->setObjectName(QStringLiteral("TitleText"));
    titleForm->addRow(text(area::Grid, "Title"), title);
    tabs->addTab(titlePage, text(area::Grid, "Title"));

    // options
    auto* optionsPage = new QWidget;
    auto* optionsLayout = new QVBoxLayout(optionsPage);
    auto* hints = new QCheckBox(text(area::Grid, "Value Hints"), optionsPage);
    hints->setObjectName(QStringLiteral("ValueHints"));
    hints->setChecked(m_valueHints);
    optionsLayout->addWidget(hints);
    optionsLayout->addStretch();
    tabs->addTab(optionsPage, text(area::Grid, "Options"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // The lambda holds the local controls by reference. That works because accepted is emitted
    // from within exec() below, while this stack frame is still alive. The changes go through the
    // public setters, the same path that code outside the dialog takes.
    connect(&dialog, &QDialog::accepted, this, [&] {
        for (int s = 0; s < seriesList->count(); ++s)
            setSeriesVisible(s, seriesList->item(s)->checkState() == Qt::Checked);
        setLegendPosition(LegendPosition(position->currentData().toInt()));
        setTitle(title->text());
        setValueHints(hints->isChecked());
    });
    // Blocks in a nested event loop until the dialog closes. The result can be ignored, because
    // the accepted handler has already applied the choices.
    dialog.exec();
}

} // namespace views
