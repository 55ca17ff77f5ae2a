// Export of a page's list to a workbook: the pages' export commands and the routine
// they share.
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "grid/Export.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "xlsx/WorkbookWriter.h"
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

// Turns the export commands of the page lists into xlsx files. Each action is bound once to its
// grid view and a default name, and a click hands both to ExportGridToExcel. That routine gets a
// path from AskExportFile, which wraps the dialog of ChooseExportFile, then writes the workbook,
// reports cut texts and ends in OfferToOpenExport. An empty path or a cancelled result ends the
// export without a message.
void Tfrm_MainWindow::BuildExports()
{
    // each page's list under the file name it offers
    const struct {
        QAction* command;
        grid::TableView* view;
        const char* fileName;
    } exports[] = {
        {ui->BarButton_excel1, dxDBGrid1DBBandedTableView1, "CompanyList.xls"},
        {ui->BarButton_excel2, dxDBGrid2DBBandedTableView1, "TaskList.xls"},
        {ui->dxBarButtonDealExportToExcel, cxGridDBBandedTableViewDeal, "DealList.xls"},
        {ui->BarButton_excel3, DBGrid_PROGECTSDBBandedTableView1, "ProcessList.xls"},
        {ui->BarButton_excel3_1, cxGridDBBandedTableView1, "ProcesStepsList.xls"},
        {ui->BarButton_excel4, GridDBBandedTableView_DOCS, "DocList.xls"},
        {ui->BarButton_excel5, GridDBBandedTableViewMONY, "FinansList.xls"},
        {ui->BarButtonStockDocExport, GridDBBandedTableViewStockDoc, "StockDoc.xls"},
    };
    // The table is local, so the lambda takes copies of the view pointer and the name. The
    // pointers are read now, so the grid views must exist before this method runs.
    for (const auto& e : exports) {
        grid::TableView* view = e.view;
        const QString name = QLatin1String(e.fileName);
        connect(e.command, &QAction::triggered, this, [this, view, name] { ExportGridToExcel(view, name); });
    }
}

QString Tfrm_MainWindow::ChooseExportFile(const QString& DefaultFileName)
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в Excel"),
                                        QDir::home().filePath(DefaultFileName),
                                        QStringLiteral("Книга Microsoft Excel (*.xlsx)"));
}

// An empty result means "do not export", whether the user closed the dialog or refused to replace
// a file. Only the last suffix of the default name is swapped: CompanyList.xls is offered as
// CompanyList.xlsx.
QString Tfrm_MainWindow::AskExportFile(const QString& DefaultFileName)
{
    // the workbook is written in the format of today's Excel
    const QString offered = QFileInfo(DefaultFileName).completeBaseName() + QStringLiteral(".xlsx");
    QString file = ChooseExportFile(offered);
    if (file.isEmpty())
        return {};
    // Done before the existence test, so that the test sees the final name: Report typed without a
    // suffix is checked as Report.xlsx.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");
    // an existing file is replaced only when the user says so
    if (QFileInfo::exists(file)
        && !DataModule1->AskYesNo(QStringLiteral("Файл ") + QDir::toNativeSeparators(file)
                                  + QStringLiteral(" уже существует. Заменить его?")))
        return {};
    return file;
}

void Tfrm_MainWindow::OfferToOpenExport(const QString& File)
{
    // only the file just written is opened
    if (DataModule1->AskYesNo(QStringLiteral("Открыть Exсel для просмотра Вашего файла ?"))
        && !QDesktopServices::openUrl(QUrl::fromLocalFile(File)))
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось открыть файл ") + QDir::toNativeSeparators(File)
                                     + QStringLiteral(": на компьютере нет программы, которая его показывает."));
}

void Tfrm_MainWindow::ExportGridToExcel(grid::TableView* View, const QString& DefaultFileName)
{
    const QString file = AskExportFile(DefaultFileName);
    if (file.isEmpty())
        return;
    xlsx::ExportResult result;
    try {
        result = grid::exportToXlsxWithProgress(*View, file, this);
    } catch (const grid::GridError& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Экспорт не выполнен: ") + e.message());
        return;
    }
    if (result.cancelled)
        return;   // the user stopped it; nothing was written
    // At most 20 row numbers are listed and the rest only counted: with 25 cut rows the message
    // names the first 20 and says 5 more.
    if (!result.cutRows.isEmpty()) {
        QStringList rows;
        for (int i = 0; i < result.cutRows.size() && i < 20; ++i)
            rows << QString::number(result.cutRows[i]);
        QString which = rows.join(QStringLiteral(", "));
        if (result.cutRows.size() > 20)
            which += QStringLiteral(" и еще в %1").arg(result.cutRows.size() - 20);
        // The limit is typed by hand in the text below; a changed constant stops the build here.
        static_assert(xlsx::MaxCellText == 32767, "the message names the limit");
        // One arg call fills %1 and %2 in a single pass, so a "%2" inside the file name is not
        // taken for a placeholder.
        DataModule1->ShowInfoMessage(
            QStringLiteral("Список выгружен в файл %1, но ячейка Excel вмещает не больше 32 767 знаков: более длинный "
                           "текст обрезан до 32 767 знаков в строках файла %2.")
                .arg(QDir::toNativeSeparators(file), which));
    }
    OfferToOpenExport(file);
}
