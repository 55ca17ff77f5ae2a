/*
 * Builds a two-column, read-only grid over a data source and swaps it with a label when there is
 * nothing to list. Two lambdas do the swapping: one sets the visibility from the dataset's state,
 * the other moves the opened and closed connections to the source's current dataset. The caller
 * gets plain pointers to the grid and its view.
 */
#include "FoundCompaniesGrid.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QLabel>
#include <QLayout>
#include <memory>
#include <utility>

TFoundCompaniesGrid BuildFoundCompaniesGrid(QWidget* Panel, QLabel* EmptyLabel, ado::DataSource* Source)
{
    TFoundCompaniesGrid built;
    built.Grid = new grid::Grid(Panel);
    built.Grid->setObjectName(QStringLiteral("cxGrid1"));
    Panel->layout()->addWidget(built.Grid);
    built.View = built.Grid->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    struct Col { const char* name; const char* field; const char* caption; const char* footer; };
    const Col cols[] = {
        {"cxGrid1DBTableView1company_name", "company_name", " Наименование компании", "Всего найдено: %1"},
        {"cxGrid1DBTableView1manager_name", "manager_name", " Ответственный", "%1"}};
    for (const Col& c : cols) {
        grid::Column* column = built.View->addColumn(QLatin1String(c.name));
        column->setFieldName(QLatin1String(c.field));
        // Captions and footers hold Cyrillic text and need UTF-8 decoding; names and fields are
        // plain ASCII.
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(280);
        column->setFooterSummary(grid::SummaryKind::Count);
        column->setFooterFormat(QString::fromUtf8(c.footer));
    }
    built.View->setFooter(true);
    built.View->setEditing(false);
    built.View->setColumnAutoWidth(true);
    built.View->setDataSource(Source);
    // The lambdas outlive this function, so they capture the grid pointer and not the local built.
    grid::Grid* gridWidget = built.Grid;
    auto showEmptyText = [Source, EmptyLabel, gridWidget] {
        ado::DataSet* data = Source->dataSet();
        // No dataset, a closed one and an open one without rows all count as empty.
        const bool empty = !data || !data->active() || data->isEmpty();
        EmptyLabel->setVisible(empty);
        gridWidget->setVisible(!empty);
    };
    // follows the data source's dataset, also when the source is given another one
    auto watched = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    auto follow = [Source, gridWidget, showEmptyText, watched] {
        // On the first run both connections are default-constructed, and disconnecting them does
        // nothing.
        QObject::disconnect(watched->first);
        QObject::disconnect(watched->second);
        if (ado::DataSet* data = Source->dataSet()) {
            watched->first = QObject::connect(data, &ado::DataSet::opened, gridWidget, showEmptyText);
            watched->second = QObject::connect(data, &ado::DataSet::closed, gridWidget, showEmptyText);
        }
        showEmptyText();
    };
    QObject::connect(Source, &ado::DataSource::dataSetChanged, gridWidget, follow);
    // Run once by hand, because dataSetChanged does not fire for the dataset the source already
    // has.
    follow();
    return built;
}
