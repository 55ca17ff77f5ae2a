// The report windows at scale:
//  1. a 20,000-row grid grouped on two levels, with group and total footers, printed
//     to PDF by its print link, against the same rows written as one plain table of
//     text cells with QPdfWriter on the same paper and font, in the same run (limit 2x);
//  2. one day of a 1,000,000-call log opened by the call log report's search (its
//     query with the period and the user's scope) against the same SELECT run bare in
//     a libpq session already open, every cell looked at (limit 1.5x).
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "RowsDataSet.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ReportLogCall.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/GridPrinter.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportLogCall.h"
#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

namespace {

// Builds one data set that both sides read, times the print link and the hand-drawn table in
// turns, and returns whether the ratio of their medians keeps to the limit. The data set and the
// grid are prepared once, outside the timed lambdas.
bool gridPrint()
{
    std::vector<QVariantList> data;
    data.reserve(20000);
    // The moduli 7 and 23 share no factor, so all 7 * 23 = 161 department and city pairs occur,
    // with about 124 rows in each inner group. Consecutive rows fall into different groups, so the
    // grid has to gather them itself.
    for (int i = 0; i < 20000; ++i)
        data.push_back({QStringLiteral("Отдел %1").arg(i % 7), QStringLiteral("Город %1").arg(i % 23),
                        QStringLiteral("Сделка номер %1").arg(i), QStringLiteral("Контрагент %1").arg(i % 997), i});
    testenv::RowsDataSet rows({{QStringLiteral("DEPT"), QMetaType::QString},
                               {QStringLiteral("CITY"), QMetaType::QString},
                               {QStringLiteral("NAME"), QMetaType::QString},
                               {QStringLiteral("COMPANY"), QMetaType::QString},
                               {QStringLiteral("AMOUNT"), QMetaType::Int}},
                              data);
    rows.open();
    ado::DataSource source(&rows);
    grid::Grid control;
    auto* view = control.addView<grid::BandedTableView>(QStringLiteral("Deals"));
    view->addBand(QStringLiteral("Сделки"));
    view->setDataSource(&source);
    for (const char* field : {"DEPT", "CITY", "NAME", "COMPANY", "AMOUNT"}) {
        grid::Column* c = view->addColumn(QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setBand(0);
    }
    grid::Column* amount = view->columnByName(QStringLiteral("AMOUNT"));
    amount->setFooterSummary(grid::SummaryKind::Sum);
    amount->setGroupSummary(grid::SummaryKind::Sum);
    // The order of these two calls sets the nesting: departments outside, cities inside.
    view->groupBy(view->columnByName(QStringLiteral("DEPT")));
    view->groupBy(view->columnByName(QStringLiteral("CITY")));
    // Comes after the grouping, so that the groups it opens exist and the detail rows are printed
    // like those of the baseline.
    view->fullExpand();
    grid::PrintLink link;
    link.setComponent(view);
    link.setDocumentCaption(QStringLiteral("Сделки"));
    link.setShading(true);

    int pages = 0;
    QByteArray printed, plain;
    // Buffer and writer are made anew in each turn, so setting up and finishing the PDF counts as
    // part of the time, as it does for the baseline.
    auto printLink = [&] {
        QBuffer buffer(&printed);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        pages = link.render(&writer, writer.resolution());
    };
    // the baseline: the rows' texts in five columns, a rule under each row, as many rows
    // a page as the link puts there
    auto plainTable = [&] {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        // Declared after the writer and the buffer, so it is destroyed first: the document is
        // finished while both still exist, and within the timed turn.
        QPainter p(&writer);
        QFont font = QGuiApplication::font();
        font.setPointSizeF(8);
        p.setFont(font);
        // Dots per millimetre at 300 dpi, about 11.81. The number must follow the resolution set
        // on the writer above.
        const double mm = 300 / 25.4;
        // The metrics are taken for the writer, so the height comes in its dots; metrics of the
        // screen would give rows far too low at 300 dpi.
        const double h = QFontMetricsF(font, &writer).height() * 1.5;
        // The page layout has no margins, so they are added here: 12.7 mm is 150 dots, and the
        // remaining 184.6 mm give about 2,180 dots, or 436 for each of the five columns.
        const double left = 12.7 * mm, top = 12.7 * mm, width = (210 - 25.4) * mm, bottom = (297 - 12.7) * mm;
        double y = top;
        for (int r = 0; r < rows.recordCount(); ++r) {
            // Tested before drawing, so a row that would cross the bottom margin goes whole to the
            // next page.
            if (y + h > bottom) {
                writer.newPage();
                y = top;
            }
            for (int c = 0; c < 5; ++c)
                p.drawText(QRectF(left + c * width / 5, y, width / 5, h), Qt::AlignLeft | Qt::AlignVCenter,
                           rows.value(r, c).toString());
            p.drawLine(QPointF(left, y + h), QPointF(left + width, y + h));
            y += h;
        }
    };
    const auto [linkMs, plainMs] = benchtiming::medianMsInTurns(printLink, plainTable);
    std::printf("grouped grid, 20,000 rows: %d pages, %.0f KB, %.1f ms; plain table: %.0f KB, %.1f ms\n", pages,
                printed.size() / 1024.0, linkMs, plain.size() / 1024.0, plainMs);
    return bench::verdict("grid printed to PDF against a plain QPdfWriter table", linkMs / plainMs, 2.0);
}

// Fills the log, sets up the globals the report window works with, then times its search against
// the same SQL sent through libpq. Besides the ratio, both sides must return the same number of
// rows.
bool callLogDay()
{
    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("filling 1,000,000 calls over 1,000 days...\n");
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) SELECT i, 'Контрагент ' || i, 1 + i % 5 "
        "FROM generate_series(1, 1000) i"));
    // Calls are 86.4 seconds apart, and 86,400 / 86.4 makes exactly 1,000 a day. The measured day
    // is 530 days after the first, so it holds i = 530000 to 530999, before the user's filter; its
    // last call starts at 23:58:33.6.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_LOG_CALL (DATE_CAL, TIME_START, TIME_FINAL, TEL_NUMBER, ID_COMPANY, ID_MANAGER, PRIM, "
        "SAVE_FILE) SELECT t, t, t + (i % 600) * interval '1 second', '+7900' || i, 1 + i % 1000, 1 + i % 5, "
        "'Исходящий', '' FROM (SELECT i, timestamp '2022-01-01' + i * interval '86.4 seconds' AS t "
        "FROM generate_series(0, 999999) i) s"));
    // Gives the planner statistics for the rows just loaded, so that the plans do not depend on
    // whether autovacuum has reached the tables yet.
    testdb::execAsOwner(db.database, QStringLiteral("ANALYZE LIST_LOG_CALL"));
    testdb::execAsOwner(db.database, QStringLiteral("ANALYZE COMPANY"));

    TMessageScript script;
    InstallMessageScript(&script);
    testcore::createGlobalDataModule();
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    // Must be written before LoadReadFilters runs, since the filter taken below goes into both the
    // report's comparison query and its row count check.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ONLY_USER_READ) VALUES (8, 1, 'True')"));
    DataModule1->LoadReadFilters(1, 8);
    const QString filter = DataModule1->ReadFilterOf(1);

    // user 1, who reads the counterparties he is responsible for
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    // Has to be the same user as the 1 put in place of :ID_USER in the bare query, or the two
    // sides would select different calls.
    frm_ConectWindow->CurrentUserId = 1;
    Tfrm_ReportLogCall window;
    const QDate day(2023, 6, 15);
    window.ui->DateEdit1->setDate(day);
    window.ui->DateEdit2->setDate(day);
    int rows = 0;
    auto report = [&] {
        window.ButtonSearchClick();
        rows = window.ADOQueryPhoneCall->recordCount();
    };
    // Connected outside the timed lambda, so the baseline pays for the query and the reading only.
    PGconn* c = bench::libpqConnect(db);
    // Takes the SQL from the window's own class, so the two texts cannot drift apart. libpq does
    // not know named parameters, so literals replace them; the dates repeat the day set in the
    // window and must change with it.
    QString bare = Tfrm_ReportLogCall::CallLogSql(filter);
    bare.replace(QStringLiteral(":DAT1"), QStringLiteral("'2023-06-15 00:00:00'"))
        .replace(QStringLiteral(":DAT2"), QStringLiteral("'2023-06-15 23:59:59'"))
        .replace(QStringLiteral(":ID_USER"), QStringLiteral("1"));
    int bareRows = 0;
    auto select = [&] { bareRows = bench::readLibpq(c, bare.toUtf8()); };
    const auto [reportMs, bareMs] = benchtiming::medianMsInTurns(report, select);
    PQfinish(c);
    std::printf("one day: %d calls in the report (%d bare), %.1f ms; the SELECT bare: %.1f ms\n", rows, bareRows,
                reportMs, bareMs);
    // Two empty results would also agree while measuring nothing, so at least one row is required.
    const bool ok = rows == bareRows && rows > 0;
    if (!ok)
        std::printf("the report and the bare SELECT disagree: FAIL\n");
    delete frm_ConectWindow;
    frm_ConectWindow = nullptr;
    DataModule1->ADOConnection1->close();
    testcore::deleteGlobalDataModule();
    // The script is a local object, so the pointer to it is withdrawn before the function returns,
    // and only after the data module is gone.
    InstallMessageScript(nullptr);
    // The verdict stands first in the condition, so it is still worked out when the row counts
    // disagree.
    return bench::verdict("call log day against its SELECT bare", reportMs / bareMs, 1.5) && ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Both results are stored before they are combined; calling the functions inside the && would
    // skip the call log whenever the grid missed its limit.
    const bool printing = gridPrint();
    const bool calls = callLogDay();
    return printing && calls ? 0 : 1;
}
