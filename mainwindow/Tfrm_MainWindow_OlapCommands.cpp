// The analytics page's OLAP commands: "OLAP ОТЧЕТЫ" turns to the pivot's tab, "Экспорт"
// writes the whole pivot in one of four formats. The pivot's chart is not part of the
// page yet: "Экспорт графика" says so.
#include "TDataModule1.h"
#include "ado/Query.h"
#include "Tfrm_MainWindow.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/ViewsError.h"
#include "views/pivot/PivotGrid.h"
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// One text serves the three entries of the chart menu. It is a static member, which lets their
// handlers show it without capturing the window.
const QString Tfrm_MainWindow::NoOlapChartText =
    QStringLiteral("График отчета OLAP еще не подключен к программе: экспортировать нечего.");

void Tfrm_MainWindow::BuildOlapCommands()
{
    connect(ui->dxBarLargeButton97, &QAction::triggered, this, [this] { dxBarLargeButton97Click(); });

    // a sub-item drops its menu down from its button
    auto subMenu = [this](QAction* item, const char* name) {
        // The window is the menu's parent and owner, because QAction::setMenu takes no ownership.
        auto* menu = new QMenu(item->text(), this);
        menu->setObjectName(QLatin1String(name));
        item->setMenu(menu);
        // widgetForAction gives null for a bar that does not hold the item, and the cast passes
        // that null on, so only bars already carrying the item are touched. InstantPopup opens the
        // menu on a press, with no separate arrow to hit.
        for (QToolBar* bar : findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(item)))
                button->setPopupMode(QToolButton::InstantPopup);
        return menu;
    };
    QMenu* pivot = subMenu(ui->ExportReportBarSubItem, "ExportReportBarSubItemMenu");
    const struct {
        const char* name;
        const char* caption;
        views::PivotExportFormat format;
    } pivotExports[] = {
        {"exportPivotXLS", "Экспортировать в EXCEL", views::PivotExportFormat::Xlsx},
        {"exportPivotTXT", "Экспортировать в TXT", views::PivotExportFormat::Text},
        {"exportPivotHTML", "Экспортировать в HTML", views::PivotExportFormat::Html},
        {"exportPivotXML", "Экспортировать в XML", views::PivotExportFormat::Xml},
    };
    for (const auto& e : pivotExports) {
        QAction* a = pivot->addAction(QString::fromUtf8(e.caption));
        a->setObjectName(QLatin1String(e.name));
        // The format is copied into the handler, since the table it comes from is gone when this
        // method returns.
        connect(a, &QAction::triggered, this, [this, format = e.format] { ExportPivotGrid(format); });
    }

    QMenu* chart = subMenu(ui->ExportGraphBarSubItem, "ExportGraphBarSubItemMenu");
    const std::pair<const char*, const char*> chartExports[] = {
        {"exportPivotChartClipboard", "Скопировать в буфер обмена"},
        {"exportPivotChartBMP", "Экспортировать в BITMAP"},
        {"exportPivotChartHTML", "Экспортировать в HTML"},
    };
    for (const auto& [name, caption] : chartExports) {
        QAction* a = chart->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [] { DataModule1->ShowInfoMessage(NoOlapChartText); });
    }
}

void Tfrm_MainWindow::dxBarLargeButton97Click()
{
    // the analytics page, where the pivot's tab is, comes first when another is shown
    TopMenuReportsClick();
    // This turns the inner tab control only. The outer page has to be switched as well, or the tab
    // would change on a page nobody sees.
    ui->PageControlReport->setCurrentWidget(ui->cxTabSheetReportOlap);
}

void Tfrm_MainWindow::ExportPivotGrid(views::PivotExportFormat Format)
{
    const QString file =
        ChooseExportFile(QStringLiteral("OlapReport.") + views::PivotGrid::exportExtension(Format));
    // An empty name means no file was chosen, and nothing is written.
    if (file.isEmpty())
        return;
    // Only views::Error becomes a message here; an exception of another type goes on to the
    // caller.
    try {
        ui->OLAPGrid->exportTo(file, Format);
    } catch (const views::Error& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Экспорт не выполнен: ") + e.message());
    }
}

QString Tfrm_MainWindow::OlapReportCaptions()
{
    ado::Query* reports = ADOQuery_SELECT_OLAP_REPORTS;
    // The tests run from left to right: the pointer before its use, then an open list with a row,
    // then the column. If one fails, the caller gets an empty string.
    if (!reports || !reports->active() || reports->isEmpty() || reports->fieldIndex(QStringLiteral("CAPTIONS")) < 0)
        return {};
    return reports->fieldByName(QStringLiteral("CAPTIONS")).asString();
}

QByteArray Tfrm_MainWindow::OlapGridLayout() { return ui->OLAPGrid->engine()->saveLayout(); }
