// The keyword search over the tasks list: 200,000 tasks of 1,000 counterparties, a
// keyword contained in the goal of about 2,000 of them. The window's search (the list
// rewritten around the module's base SELECT and the read filter, reopened) must take at
// most 1.2 times the same statement run bare through the data layer: the window adds
// no work per row.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_Filter2.h"
#include "Tfrm_MainWindow.h"
#include "MainWindowLink.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Filter2.h"
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <cstdio>

// The fill, the globals and the main window's list come first, because the filter window only gets
// pointers to what they set up. One untimed click makes the window write its SQL into the list;
// that text is then copied to a second query on the same connection, and the two are timed in
// turns. The exit code is 0 only when the ratio passes and both sides return 2,000 rows.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 200,000 tasks...\n");
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) "
                        "SELECT i, 'ООО Контрагент ' || i, 1 + i % 20, 0 FROM generate_series(1, 1000) i"));
    // Every hundredth goal starts with the searched word, so 200,000 / 100 = 2,000 rows match, the
    // count checked at the end. Row 100, for example, gets counterparty 101, manager 1 and a goal
    // ending in 100. Changing the modulus or the row count means changing the expected 2,000 too.
    exec(QStringLiteral("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_VID_CONTACT, "
                        "PRIMECHANIE, DATA_CONTACT, DATA_CONTACT_FINAL, TRASH) "
                        "SELECT i, 1 + i % 1000, 1 + i % 20, 1 + i % 5, "
                        "CASE WHEN i % 100 = 0 THEN 'Особый звонок ' ELSE 'Звонок по заказу ' END || i, "
                        "timestamp '2020-01-01' + i * interval '7 minutes', "
                        "timestamp '2020-01-01' + i * interval '7 minutes' + interval '1 hour', 0 "
                        "FROM generate_series(1, 200000) i"));
    // Group 7 is the group handed to LoadReadFilters below, so its rights must be in the table
    // before that call. Module 2, whose SELECT and filter the list uses, is among them.
    for (int m : {1, 2, 3, 4, 5, 6, 13, 20})
        exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                            "VALUES (7, %1, 'True', 'True')").arg(m));
    // Gives the planner statistics for the rows just loaded; without them the plans, and so the
    // times, could rest on default estimates.
    exec(QStringLiteral("ANALYZE COMPANY, LIST_CONTACT_COMPANY"));

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    auto* mw = new Tfrm_MainWindow(nullptr);
    frm_MainWindow = mw;
    MainWindowLink = mw;
    // Must precede ReadFilterOf(2), whose text is appended to the list's statement below.
    DataModule1->LoadReadFilters(1, 7);
    ado::Query* list = mw->ADOQuery_plan;
    list->setConnection(DataModule1->ADOConnection1);
    // The newline keeps the filter apart from the last word of the base SELECT.
    list->setSql(mw->LoadModuleMainSql(2, list) + QLatin1Char('\n') + DataModule1->ReadFilterOf(2));

    grid::TableView view;
    view.setDataSource(mw->DataSource_plan);
    grid::Column* goal = view.addColumn();
    goal->setFieldName(QStringLiteral("PRIMECHANIE"));
    goal->setCaption(QStringLiteral("Цель"));
    QGroupBox panel;
    QLabel label(&panel);
    QCheckBox cancel(&panel);

    Tfrm_Filter2 window(nullptr);
    window.SourceView = &view;
    window.SearchKind = 2;
    window.ListQuery = list;
    window.ResultLabel = &label;
    window.ResultPanel = &panel;
    window.CancelCheckBox = &cancel;
    window.show();
    // Typed in lower case while the stored goals begin with a capital, so the 2,000 rows are found
    // only if the search ignores case.
    window.ui->cxTextEdit1->setText(QStringLiteral("особый"));

    // the statement the window builds, run bare: the same text and keyword
    window.cxButton1Click();
    // Stops here if the list stayed closed or a message was raised, since there would be no sound
    // statement to copy and time.
    if (!list->active() || !script.said.empty()) {
        std::printf("FAIL: the search did not open the list%s\n",
                    script.said.empty() ? "" : qPrintable(QStringLiteral(": ") + script.said.front().text));
        return 1;
    }
    ado::Query bare(DataModule1->ADOConnection1);
    // The copied text carries no parameter values, so the keyword is bound again by hand, with a
    // percent sign on both sides to match it anywhere in the goal.
    bare.setSql(list->SQL().text());
    bare.paramByName(QStringLiteral("SEARCH_TEXT")).setValue(QStringLiteral("%особый%"));

    int windowRows = 0, bareRows = 0;
    const auto [windowMs, bareMs] = benchtiming::medianMsInTurns(
        [&] {
            window.cxButton1Click();
            windowRows = list->recordCount();
        },
        [&] {
            bare.close();
            bare.open();
            bareRows = bare.recordCount();
        });
    std::printf("the window's search: %d rows, %.1f ms (median of 11)\n", windowRows, windowMs);
    std::printf("the same statement bare: %d rows, %.1f ms (median of 11)\n", bareRows, bareMs);
    // Comparing the two counts alone would let both sides be wrong together, so the known 2,000 is
    // required as well.
    const bool same = windowRows == bareRows && windowRows == 2000;
    if (!same)
        std::printf("FAIL: %d and %d rows, 2000 expected\n", windowRows, bareRows);
    const bool ok = bench::verdict("keyword search over 200,000 tasks", windowMs / bareMs, 1.2);
    window.hide();
    // The main window goes before the data module because its list uses that module's connection;
    // each global is cleared once its object is gone.
    delete mw;
    frm_MainWindow = nullptr;
    MainWindowLink = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
    return ok && same ? 0 : 1;
}
