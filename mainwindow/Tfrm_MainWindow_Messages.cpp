// The main window's own messages and the drill-down grid of the analytics pivot. When
// the drill-down rows change, the window posts itself message 1026; taken from its
// queue, the message rebuilds the drill-down view's columns and posts 1025, which fits
// the view's column widths. Neither runs inside the signal that asked for it, and the
// fit runs only after the rebuild has returned.
#include "Tfrm_MainWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/pivot/PivotDrillDown.h"
#include "views/pivot/PivotGrid.h"
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// One message of the window's queue: its number, the whole-number WParam and, for a
// message that names an object, that object (gone objects arrive as null).
class TWindowMessage : public QEvent {
public:
    TWindowMessage(int Message, qintptr WParam, QObject* WParamObject)
        : QEvent(type()), Message(Message), WParam(WParam), WParamObject(WParamObject)
    {
    }
    static QEvent::Type type()
    {
        static const int registered = QEvent::registerEventType();
        return QEvent::Type(registered);
    }
    const int Message;
    const qintptr WParam;
    const QPointer<QObject> WParamObject;
};

} // namespace

void Tfrm_MainWindow::BuildDrillDown()
{
    ADOQuery_OLAP_test = new ado::Query(nullptr, this);
    ADOQuery_OLAP_test->setObjectName(QStringLiteral("ADOQuery_OLAP_test"));
    DataSource_OLAP_test = new ado::DataSource(ADOQuery_OLAP_test, this);
    DataSource_OLAP_test->setObjectName(QStringLiteral("DataSource_OLAP_test"));

    // the drill-down rows of the cells selected in the pivot, and their grid under it
    OLAPGridDrillDownDataSet = new views::PivotDrillDownDataSet(this);
    OLAPGridDrillDownDataSet->setObjectName(QStringLiteral("OLAPGridDrillDownDataSet"));
    OLAPGridDrillDownDataSet->setPivotGrid(ui->OLAPGrid);
    OLAPGridDrillDownDataSet->setSynchronized(true);
    OLAPDrillDownDataSource = new ado::DataSource(OLAPGridDrillDownDataSet, this);
    OLAPDrillDownDataSource->setObjectName(QStringLiteral("OLAPDrillDownDataSource"));

    auto* splitter = new QSplitter(Qt::Vertical, ui->cxTabSheetReportOlap);
    splitter->setObjectName(QStringLiteral("cxSplitter2"));
    splitter->setToolTip(QStringLiteral("Показать/скрыть детальные данные"));
    splitter->setChildrenCollapsible(true);
    ui->cxTabSheetReportOlapLayout->removeWidget(ui->OLAPGrid);
    splitter->addWidget(ui->OLAPGrid);
    OLAPDrillDownGrid = new grid::Grid(splitter);
    OLAPDrillDownGrid->setObjectName(QStringLiteral("OLAPDrillDownGrid"));
    OLAPDrillDownTableView = OLAPDrillDownGrid->addView<grid::TableView>(QStringLiteral("OLAPDrillDownTableView"));
    OLAPDrillDownTableView->setDataSource(OLAPDrillDownDataSource);
    OLAPDrillDownTableView->setFooter(true);
    OLAPDrillDownTableView->setGroupByBox(false);
    splitter->addWidget(OLAPDrillDownGrid);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    ui->cxTabSheetReportOlapLayout->addWidget(splitter);
    // the rebuild is asked for, never done inside the signal
    connect(OLAPGridDrillDownDataSet, &views::PivotDrillDownDataSet::dataChanged, this,
            &Tfrm_MainWindow::OLAPGridDrillDownDataSetDataChanged);

    // the pivot's menu
    OLAPGridPopupMenu = new QMenu(this);
    OLAPGridPopupMenu->setObjectName(QStringLiteral("OLAPGridPopupMenu"));
    OLAPGridPopupMenu->addAction(ui->dxBarButtonOLAPSaveToIniFile);
    ui->OLAPGrid->setContextMenu(OLAPGridPopupMenu);
}

bool Tfrm_MainWindow::PostWindowMessage(int Message, qintptr WParam, QObject* WParamObject)
{
    // a window that is not on the screen yet has no queue to post to
    if (!testAttribute(Qt::WA_WState_Created))
        return false;
    QCoreApplication::postEvent(this, new TWindowMessage(Message, WParam, WParamObject));
    return true;
}

void Tfrm_MainWindow::customEvent(QEvent* event)
{
    if (event->type() != TWindowMessage::type()) {
        QMainWindow::customEvent(event);
        return;
    }
    const auto* message = static_cast<TWindowMessage*>(event);
    switch (message->Message) {
    case WM_BestFitDrillDownView:
        WMBestFitDrillDownView(message->WParamObject);
        break;
    case WM_RebuildDrillDownView:
        WMRebuildDrillDownView(message->WParam);
        break;
    default:
        QMainWindow::customEvent(event);
        break;
    }
}

void Tfrm_MainWindow::OLAPGridDrillDownDataSetDataChanged()
{
    try {
        PostWindowMessage(WM_RebuildDrillDownView, 2);
    } catch (...) {
    }
}

void Tfrm_MainWindow::WMRebuildDrillDownView(qintptr WParam)
{
    if (WParam != 2)
        return;
    RebuildDrillDownColumns(OLAPDrillDownTableView);
    PostWindowMessage(WM_BestFitDrillDownView, 0, OLAPDrillDownTableView);
}

void Tfrm_MainWindow::WMBestFitDrillDownView(QObject* WParam)
{
    if (auto* view = qobject_cast<grid::TableView*>(WParam))
        view->applyBestFit();
}

void Tfrm_MainWindow::RebuildDrillDownColumns(grid::TableView* View)
{
    auto* rows = qobject_cast<views::PivotDrillDownDataSet*>(View->dataSet());
    View->beginUpdate();
    try {
        if (rows)
            views::fillDrillDownView(*View, *rows);
    } catch (...) {
        View->endUpdate();
        throw;
    }
    View->endUpdate();
}
