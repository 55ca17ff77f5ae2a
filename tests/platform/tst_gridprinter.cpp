// Printing of grids: a grouped banded table with group and total footers over pages
// into a PDF read back by pdftotext, a chart's picture, the print dialog, the preview
// and the page set-up through scripted dialogs, and files that cannot be written.
#include "RowsDataSet.h"
#include "TestEnv.h"
#include "ado/DataSource.h"
#include "grid/Grid.h"
#include "grid/GridPrinter.h"
#include "grid/TableView.h"
#include <QFile>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// pdftotext of the file, its pages in layout order
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(60000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Dialogs of a test: the print dialog sends the pages to a PDF file, the preview is
// drawn into a preview widget and kept as a picture, the page set-up turns the page.
class ScriptedDialogs : public grid::PrintDialogs {
public:
    QString printFile;
    bool cancelPrint = false;
    QImage previewPicture;
    int previewPages = 0;
    bool print(QWidget*, QPrinter& printer) override
    {
        if (cancelPrint)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
        return true;
    }
    void preview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override
    {
        QPrintPreviewWidget widget(&printer);
        QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, [&paint](QPrinter* p) { paint(p); });
        widget.resize(900, 700);
        widget.show();
        widget.updatePreview();
        widget.fitInView();
        QCoreApplication::processEvents();
        previewPages = widget.pageCount();
        previewPicture = widget.grab().toImage();
    }
    bool pageSetup(QWidget*, QPrinter& printer) override
    {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    }
};

} // namespace

class TestGridPrinter : public QObject {
    Q_OBJECT

    std::unique_ptr<testenv::RowsDataSet> rows;
    std::unique_ptr<ado::DataSource> source;
    std::unique_ptr<grid::Grid> gridControl;
    grid::BandedTableView* view = nullptr;
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        // 90 sales of two departments in three cities: 10 .. 99
        std::vector<QVariantList> data;
        const QStringList departments{QStringLiteral("Север"), QStringLiteral("Юг")};
        const QStringList cities{QStringLiteral("Тверь"), QStringLiteral("Псков"), QStringLiteral("Омск")};
        for (int i = 0; i < 90; ++i)
            data.push_back({departments[i % 2], cities[i % 3], QStringLiteral("Продажа %1").arg(i), 10 + i});
        rows = std::make_unique<testenv::RowsDataSet>(
            std::vector<ado::FieldDef>{{QStringLiteral("DEPT"), QMetaType::QString},
                                       {QStringLiteral("CITY"), QMetaType::QString},
                                       {QStringLiteral("NAME"), QMetaType::QString},
                                       {QStringLiteral("AMOUNT"), QMetaType::Int}},
            data);
        rows->open();
        source = std::make_unique<ado::DataSource>(rows.get());
        gridControl = std::make_unique<grid::Grid>();
        view = gridControl->addView<grid::BandedTableView>(QStringLiteral("SalesView"));
        view->addBand(QStringLiteral("Продажи за период"));
        view->setDataSource(source.get());
        for (const char* field : {"DEPT", "CITY", "NAME", "AMOUNT"}) {
            grid::Column* c = view->addColumn(QLatin1String(field));
            c->setFieldName(QLatin1String(field));
            c->setBand(0);
        }
        view->columnByName(QStringLiteral("DEPT"))->setCaption(QStringLiteral("Отдел"));
        view->columnByName(QStringLiteral("CITY"))->setCaption(QStringLiteral("Город"));
        view->columnByName(QStringLiteral("NAME"))->setCaption(QStringLiteral("Сделка"));
        grid::Column* amount = view->columnByName(QStringLiteral("AMOUNT"));
        amount->setCaption(QStringLiteral("Сумма"));
        amount->setFooterSummary(grid::SummaryKind::Sum);
        amount->setFooterFormat(QStringLiteral("Итого: %1"));
        amount->setGroupSummary(grid::SummaryKind::Sum);
        amount->setGroupSummaryFormat(QStringLiteral("Сумма группы: %1"));
        view->groupBy(view->columnByName(QStringLiteral("DEPT")));
        view->groupBy(view->columnByName(QStringLiteral("CITY")));
        view->fullExpand();
        QVERIFY(dir.isValid());
    }

    void cleanup() { grid::setPrintDialogs(nullptr); }

    // the grouped table over pages: caption, band, headers, group rows, group footers,
    // the total and the page numbers
    void groupedTableToPdf()
    {
        grid::PrintLink link;
        link.setComponent(gridControl.get());
        link.setDocumentCaption(QStringLiteral("Таблица отчета [ПРОДАЖИ]"));
        link.setShading(true);
        const QString file = dir.filePath(QStringLiteral("sales.pdf"));
        const int pages = link.printToPdf(file);
        QVERIFY(pages > 1);
        QCOMPARE(pdfPages(file), pages);
        const QString text = pdfText(file);
        const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        for (int i = 0; i < pages; ++i) {
            // every page: the caption, the column headers and its number
            QVERIFY2(pageTexts[i].contains(QStringLiteral("Таблица отчета [ПРОДАЖИ]")), qPrintable(pageTexts[i]));
            QVERIFY(pageTexts[i].contains(QStringLiteral("Сделка")));
            QVERIFY(pageTexts[i].contains(QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pages)));
        }
        QVERIFY(text.contains(QStringLiteral("Продажи за период")));
        // groups of both levels with their sums: Север = even 10..98, Юг = odd 11..99
        QVERIFY(text.contains(QStringLiteral("Отдел : Север (Сумма группы: 2430)")));
        QVERIFY(text.contains(QStringLiteral("Отдел : Юг (Сумма группы: 2475)")));
        QVERIFY(text.contains(QStringLiteral("Город : Тверь")));
        QVERIFY(text.contains(QStringLiteral("Сумма группы: 2430")));
        QVERIFY(text.contains(QStringLiteral("Итого: 4905")));
        QVERIFY(text.contains(QStringLiteral("Продажа 89")));
        // the total comes last
        QVERIFY(text.lastIndexOf(QStringLiteral("Итого: 4905")) > text.lastIndexOf(QStringLiteral("Продажа")));
    }

    // collapsed groups print as shown: their rows are left out
    void collapsedGroupsLeaveTheirRows()
    {
        view->fullCollapse();
        grid::PrintLink link;
        link.setComponent(view);
        const QString file = dir.filePath(QStringLiteral("collapsed.pdf"));
        QCOMPARE(link.printToPdf(file), 1);
        const QString text = pdfText(file);
        QVERIFY(text.contains(QStringLiteral("Отдел : Юг")));
        QVERIFY(!text.contains(QStringLiteral("Продажа 1")));
        QVERIFY(text.contains(QStringLiteral("Итого: 4905")));
        view->fullExpand();
    }

    // a component without a table prints the picture its owner gives, on one page
    void pictureLink()
    {
        QWidget chart;
        grid::PrintLink link;
        link.setComponent(&chart);
        link.setDocumentCaption(QStringLiteral("График отчета [ПРОДАЖИ]"));
        link.setReportTitle(QStringLiteral("Продажи"));
        link.pictureOf = [](QWidget*) {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(Qt::red);
            return image;
        };
        const QString file = dir.filePath(QStringLiteral("chart.pdf"));
        QCOMPARE(link.printToPdf(file), 1);
        const QString text = pdfText(file);
        QVERIFY(text.contains(QStringLiteral("График отчета [ПРОДАЖИ]")));
        QVERIFY(text.contains(QStringLiteral("Продажи")));
        QVERIFY(text.contains(QStringLiteral("Страница 1 из 1")));
        // nothing to print: no component, or no picture
        grid::PrintLink empty;
        QVERIFY_THROWS_EXCEPTION(grid::GridError, empty.printToPdf(dir.filePath(QStringLiteral("none.pdf"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
    }

    // a file that cannot be written: an error, and no file
    void unwritableFile()
    {
        grid::PrintLink link;
        link.setComponent(view);
        const QString file = dir.filePath(QStringLiteral("no/such/folder/x.pdf"));
        QVERIFY_THROWS_EXCEPTION(grid::GridError, link.printToPdf(file));
        QVERIFY(!QFile::exists(file));
    }

    // the print dialog, the preview and the page set-up of a link
    void dialogs()
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs* d = scripted.get();
        grid::setPrintDialogs(std::move(scripted));
        grid::PrintLink link;
        link.setComponent(view);
        link.setDocumentCaption(QStringLiteral("Таблица отчета [ПРОДАЖИ]"));
        // cancelled: nothing printed
        d->printFile = dir.filePath(QStringLiteral("printed.pdf"));
        d->cancelPrint = true;
        QVERIFY(!link.print(nullptr));
        QVERIFY(!QFile::exists(d->printFile));
        d->cancelPrint = false;
        QVERIFY(link.print(nullptr));
        QVERIFY(pdfText(d->printFile).contains(QStringLiteral("Итого: 4905")));
        // the preview shows the pages
        link.preview(nullptr);
        QVERIFY(d->previewPages > 1);
        QVERIFY(!d->previewPicture.isNull());
        testenv::keepPicture(d->previewPicture, QStringLiteral("grid_print_preview.png"));
        // the page set-up's choice stays with the link
        QVERIFY(!link.page().landscape);
        QVERIFY(link.pageSetup(nullptr));
        QVERIFY(link.page().landscape);
        QCOMPARE(link.page().paper, QPageSize::A4);
        QCOMPARE(link.page().margins.left(), 12.7);
    }
};

QTEST_MAIN(TestGridPrinter)
#include "tst_gridprinter.moc"
