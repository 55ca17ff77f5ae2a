/*
 * Builds one fixed set of print links and actions, then runs print, preview, page set-up and chart
 * export on whichever link or chart is current at that moment. A table of names and captions
 * yields the links as children of the component printer, and windows reach them by object name
 * through BindLink and SetCurrentLink. The current link and chart are held weakly, so they read as
 * null once the object is gone. Print and preview share one guarded method, and the picture
 * exports share one table of formats. A standard exception from printing or exporting ends as a
 * message to the user.
 */
#include "Tfrm_PrintUtils.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "grid/Column.h"
#include "grid/GridPrinter.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_PrintUtils.h"
#include "views/ChartGrid.h"
#include "views/ChartPictures.h"
#include "views/ChartView.h"
#include "views/ViewsError.h"
#include <QApplication>
#include <QFileInfo>
#include <QStyle>

// Null while no instance is registered, so users test it first, as Tfrm_ReportABC does.
Tfrm_PrintUtils* frm_PrintUtils = nullptr;

namespace reports {

grid::PrintLink* TComponentPrinter::currentLink() const { return m_current; }
void TComponentPrinter::setCurrentLink(grid::PrintLink* link) { m_current = link; }
QObject* TComponentPrinter::currentLinkObject() const { return m_current; }
// An object of another type, like a null, clears the current link, because the cast then yields
// null.
void TComponentPrinter::setCurrentLinkObject(QObject* link) { m_current = qobject_cast<grid::PrintLink*>(link); }

} // namespace reports

namespace {

// The name becomes the link's object name, the key that Link() searches by, so renaming a row
// breaks the windows that ask for it. The caption is UTF-8 text.
struct TLinkRow {
    const char* name;
    const char* caption;
};

// the links in their order; the first 22 print gray shading
const TLinkRow LinkRows[] = {
    {"ReportLinkZvonVstrGrid", "Таблица отчета [ЗАДАЧИ]"},
    {"ReportLinkZvonVstrChart", "График отчета [ЗАДАЧИ]"},
    {"ReportLinkLogCallGrid", "Таблица отчета [ЗВОНКИ]"},
    {"ReportLinkDocumentGrid", "Таблица отчета [Документооборот]"},
    {"ReportLinkDocumentChart", "График отчета [Документооборот]"},
    {"ReportLinkPlatiGrid", "Таблица отчета [Финансовые движения]"},
    {"ReportLinkPlatiChart", "График отчета [Финансовые движения]"},
    {"ReportLinkPlatiGridOst", "Таблица [Остатки по счетам] отчета [Финансовые движения]"},
    {"ReportLinkTaskDocFinGrid", "Таблица отчета [Соотношение активностей и продаж]"},
    {"ReportLinkReytingTovarGrid", "Таблица отчета [Рейтинг продаваемых товаров и услуг]"},
    {"ReportLinkProdTovarGrid", "Таблица отчета [Складские документы]"},
    {"ReportLinkProdTovarGridFull", "Таблица отчета [Складские документы]"},
    {"ReportLinkProdTovarChart", "График отчета [Складские документы]"},
    {"ReportLinkProcessGrid", "Таблица отчета [Проекты]"},
    {"ReportLinkProcessChart", "График отчета [Проекты]"},
    {"ReportLinkFullClientsGrid", "Таблица отчета [Сводная таблица контрагентов]"},
    {"ReportLinkFullClientsChart", "График отчета [Сводная таблица контрагентов]"},
    {"ReportLinkHapyDayGrid", "Таблица отчета [Дни рождения контактных лиц]"},
    {"ReportLinkHapyDayGridFiz", "Таблица отчета [Дни рождения физических лиц]"},
    {"ReportLinkTimeManagerGrid", "Таблица отчета [Статистика подключений пользователей]"},
    {"ReportLinkDayGrid", "Таблица отчета [План дня]"},
    {"ReportLinkDayChart", "График отчета [План дня]"},
    {"ReportLinkFullClientsGrid2", "Таблица отчета [Сводная таблица контрагентов с контактными лицами]"},
    {"ReportLinkGridABCCompany", "Таблица отчета ABC-анализа контрагентов"},
    {"ReportLinkGridABCProduct", "Таблица отчета ABC-анализ товаров"},
    {"ReportLinkGridXYZProduct", "Таблица отчета XYZ-анализ товаров"},
    {"ReportLinkFullClientsGridAddresses", "Таблица отчета [Все адреса контрагента]"},
    {"ReportLinkDeal", "Сделки"},
    {"ReportLinkDealChart", "Сделки"},
    {"ReportLinkTurnoverBalanceSheet", "Оборотно-сальдовая ведомость"},
    {"ReportLinkInventory", "Инвентаризационная ведомость"},
    {"ReportLinkTurnoverBalanceSheetDocs", "Оборотно-сальдовая ведомость"},
};
// Counts rows from the top of LinkRows: indexes 0 to 21 are shaded, the last being
// ReportLinkDayChart, and ReportLinkFullClientsGrid2 at index 22 is the first without. A row
// inserted above that border shifts it, so this number must move too.
constexpr int ShadedLinks = 22;

// the picture a chart link prints: the focused chart of a chart grid, or the chart itself
QImage ChartPicture(QWidget* Component)
{
    // Stays null for a component that is no chart, such as a table grid.
    views::ChartView* view = qobject_cast<views::ChartView*>(Component);
    if (auto* chartGrid = qobject_cast<views::ChartGrid*>(Component))
        view = chartGrid->focusedView();
    // The null image tells the link that there is no picture, also when a chart grid has no
    // focused view.
    return view ? view->image(view->pictureSize()) : QImage();
}

// One picture format: the suffix is the key ExportChartToFile looks up, the filter and ext go to
// the save dialog, and the failure text is put before the exception's own.
struct TPictureKind {
    const char* suffix;
    const char* filter;
    const char* ext;
    views::PictureFormat format;
    const char* failure;
};

const TPictureKind PictureKinds[] = {
    {".bmp", "Bitmap|*.bmp", "bmp", views::PictureFormat::Bmp, "Ошибка при попытке экспорта графика в Bitmap формат! "},
    {".jpg", "Jpeg|*.jpg", "jpg", views::PictureFormat::Jpeg, "Ошибка при попытке экспорта графика в Jpeg формат! "},
    {".png", "Png|*.png", "png", views::PictureFormat::Png, "Ошибка при попытке экспорта графика в Png формат! "},
};

} // namespace

Tfrm_PrintUtils::Tfrm_PrintUtils(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_PrintUtils>())
{
    ui->setupUi(this);
    dxComponentPrinter = new reports::TComponentPrinter(this);
    dxComponentPrinter->setObjectName(QStringLiteral("dxComponentPrinter"));
    int index = 0;
    for (const TLinkRow& row : LinkRows) {
        auto* link = new grid::PrintLink(dxComponentPrinter);
        link->setObjectName(QLatin1String(row.name));
        link->setDocumentCaption(QString::fromUtf8(row.caption));
        // The index follows the table's order and grows once per row, so the first ShadedLinks
        // rows get true.
        link->setShading(index++ < ShadedLinks);
        link->pictureOf = ChartPicture;
    }
    // Must come after the loop, since Link() finds the links just created. The result is used
    // without a null test, so this name has to stay in LinkRows.
    Link(QStringLiteral("ReportLinkInventory"))->setReportTitle(QStringLiteral("Инвентаризационная ведомость"));
    // A default, in force until a report window makes its own link current.
    dxComponentPrinter->setCurrentLink(Link(QStringLiteral("ReportLinkTurnoverBalanceSheet")));

    SaveDialog = new TFileDialog(TFileDialog::Save, this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));

    // the eight actions in their order
    ListPrintActions = new QObject(this);
    ListPrintActions->setObjectName(QStringLiteral("ListPrintActions"));
    QStyle* s = QApplication::style();
    // Makes an action owned by ListPrintActions and ties its trigger to a method of this class.
    // The handler is captured by value because the lambda's parameters are gone when the action
    // fires.
    auto action = [this, s](const char* name, const QString& caption, QStyle::StandardPixmap icon,
                            void (Tfrm_PrintUtils::*handler)()) {
        auto* a = new QAction(s->standardIcon(icon), caption, ListPrintActions);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    actPageSetup = action("actPageSetup", QStringLiteral("Настройки"), QStyle::SP_FileDialogDetailedView,
                          &Tfrm_PrintUtils::actPageSetupExecute);
    actPrint = action("actPrint", QStringLiteral("Печать"), QStyle::SP_DialogSaveButton, &Tfrm_PrintUtils::actPrintExecute);
    actPreview = action("actPreview", QStringLiteral("Просмотр"), QStyle::SP_FileDialogContentsView,
                        &Tfrm_PrintUtils::actPreviewExecute);
    actExportChartToHtml = action("actExportChartToHtml", QStringLiteral("Экспорт в HTML"), QStyle::SP_FileIcon,
                                  &Tfrm_PrintUtils::actExportChartToHtmlExecute);
    actExportChartToBitmap = action("actExportChartToBitmap", QStringLiteral("Экспорт в Bitmap"), QStyle::SP_FileIcon,
                                    &Tfrm_PrintUtils::actExportChartToBitmapExecute);
    actExportChartToJpeg = action("actExportChartToJpeg", QStringLiteral("Экспорт в Jpeg"), QStyle::SP_FileIcon,
                                  &Tfrm_PrintUtils::actExportChartToJpegExecute);
    actExportChartToPng = action("actExportChartToPng", QStringLiteral("Экспорт в Png"), QStyle::SP_FileIcon,
                                 &Tfrm_PrintUtils::actExportChartToPngExecute);
    actCopyChartToClipboard = action("actCopyChartToClipboard", QStringLiteral("Скопировать в буфер обмена"),
                                     QStyle::SP_DialogApplyButton, &Tfrm_PrintUtils::actCopyChartToClipboardExecute);
}

Tfrm_PrintUtils::~Tfrm_PrintUtils()
{
    // Clears the global only if it points here, so destroying a second instance leaves the
    // registered one reachable.
    if (frm_PrintUtils == this)
        frm_PrintUtils = nullptr;
}

// Defined here, not in the header, because converting to QObject needs the full ChartView class
// and the header only declares its name.
QObject* Tfrm_PrintUtils::ChartViewObject() const { return ChartView; }

void Tfrm_PrintUtils::SetChartViewObject(QObject* View) { ChartView = qobject_cast<views::ChartView*>(View); }

grid::PrintLink* Tfrm_PrintUtils::Link(const QString& Name) const
{
    // Searches the printer's own children and not deeper, so an object nested inside a link cannot
    // be taken for one.
    return dxComponentPrinter->findChild<grid::PrintLink*>(Name, Qt::FindDirectChildrenOnly);
}

QList<grid::PrintLink*> Tfrm_PrintUtils::Links() const
{
    // A null name matches any link. Children come back in creation order, which is the order of
    // LinkRows.
    return dxComponentPrinter->findChildren<grid::PrintLink*>(QString(), Qt::FindDirectChildrenOnly);
}

void Tfrm_PrintUtils::BindLink(const QString& Name, QWidget* Grid)
{
    // An unknown name is ignored without a message.
    if (grid::PrintLink* link = Link(Name))
        link->setComponent(Grid);
}

void Tfrm_PrintUtils::SetCurrentLink(const QString& Name)
{
    // An unknown name leaves the former link current, so a mistyped name shows up as the wrong
    // report being printed.
    if (grid::PrintLink* link = Link(Name))
        dxComponentPrinter->setCurrentLink(link);
}

// The projects report prints its table only while its progress column is hidden.
bool Tfrm_PrintUtils::PrintAllowed()
{
    grid::PrintLink* link = dxComponentPrinter->currentLink();
    // The rule concerns one link; any other, or none at all, passes.
    if (!link || link->objectName() != QLatin1String("ReportLinkProcessGrid"))
        return true;
    grid::TableView* view = link->tableView();
    // The column is found by its component name, so renaming it in the projects window would
    // silently switch this guard off: a column not found counts as hidden.
    grid::Column* progress =
        view ? view->columnByName(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1Column1")) : nullptr;
    if (!progress || !progress->visible())
        return true;
    DataModule1->ShowPlainMessage(
        QStringLiteral("Для печати отчета [ПРОEКТЫ] предварительно сделайте поле [Выполнено %] невидимым!"));
    return false;
}

void Tfrm_PrintUtils::actPageSetupExecute()
{
    // Skips PrintAllowed, so the page can be set up even while printing is refused. The active
    // window is the owner because this dialog itself stays hidden.
    if (grid::PrintLink* link = dxComponentPrinter->currentLink())
        link->pageSetup(QApplication::activeWindow());
}

// Print and preview: the guard, then the current link's grid; a link without one says so.
void Tfrm_PrintUtils::PrintCurrentLink(bool Preview)
{
    grid::PrintLink* link = dxComponentPrinter->currentLink();
    // Returns silently, since PrintAllowed has already told the user why.
    if (!link || !PrintAllowed())
        return;
    if (!link->component()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Нет данных для печати."));
        return;
    }
    try {
        if (Preview)
            link->preview(QApplication::activeWindow());
        else
            link->print(QApplication::activeWindow());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_PrintUtils::actPrintExecute() { PrintCurrentLink(false); }

void Tfrm_PrintUtils::actPreviewExecute() { PrintCurrentLink(true); }

QString Tfrm_PrintUtils::AskFile(TFileDialog* Dialog, const QString& Filter, const QString& DefaultExt)
{
    Dialog->Filter = Filter;
    // The dialog is shared by the exports, so a name left from the previous one must not carry
    // over into another format.
    Dialog->FileName.clear();
    if (!Dialog->Execute(QApplication::activeWindow()))
        return {};
    QString file = Dialog->FileName;
    // The default suffix is added to a bare name: "chart" becomes "chart.png" for a Png export,
    // while "chart.v2" stays as it is because "v2" already counts as a suffix.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + DefaultExt;
    return file;
}

void Tfrm_PrintUtils::actExportChartToHtmlExecute()
{
    if (!ChartView)
        return;
    const QString file = AskFile(SaveDialog, QStringLiteral("HTML|*.html"), QStringLiteral("html"));
    // An empty name means the user cancelled, so nothing is written or reported.
    if (file.isEmpty())
        return;
    try {
        views::saveChartHtmlPage(ChartView, file);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при попытке экспорта диаграммы в HTML формат! ")
                                      + ExceptionText(e));
    }
}

// View and Dialog are parameters, so a window can export a chart other than the current one
// through its own dialog. Suffix needs its dot and must match exactly: ".jpg" finds the Jpeg row,
// "jpg" finds none and the call does nothing.
void Tfrm_PrintUtils::ExportChartToFile(views::ChartView* View, const QString& Suffix, TFileDialog* Dialog)
{
    if (!View)
        return;
    for (const TPictureKind& kind : PictureKinds) {
        if (Suffix != QLatin1String(kind.suffix))
            continue;
        const QString file = AskFile(Dialog, QLatin1String(kind.filter), QLatin1String(kind.ext));
        if (file.isEmpty())
            return;
        try {
            // The format comes from the matched row, not from the name the user typed.
            views::saveChartPicture(View, file, kind.format);
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QString::fromUtf8(kind.failure) + ExceptionText(e));
        }
        return;
    }
}

void Tfrm_PrintUtils::actExportChartToBitmapExecute() { ExportChartToFile(ChartView, QStringLiteral(".bmp"), SaveDialog); }
void Tfrm_PrintUtils::actExportChartToJpegExecute() { ExportChartToFile(ChartView, QStringLiteral(".jpg"), SaveDialog); }
void Tfrm_PrintUtils::actExportChartToPngExecute() { ExportChartToFile(ChartView, QStringLiteral(".png"), SaveDialog); }

void Tfrm_PrintUtils::actCopyChartToClipboardExecute()
{
    // ChartView is null when no chart was set or the chart has since been destroyed.
    if (!ChartView)
        return;
    try {
        views::copyChartToClipboard(ChartView);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при попытке копирования графика в буфер обмена! ")
                                      + ExceptionText(e));
    }
}
