// The keyword search windows against a real PostgreSQL: Tfrm_Filter2 over the lists of
// the main window (column search of every kind, project parameters, goods lines of
// stock documents, the full counterparty report's lists with a chosen user), the
// columns it offers, the result panel and the type failure; Tfrm_Filtr finding the
// counterparties whose last task is older than a day. Both windows grabbed offscreen.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "RowsDataSet.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_Filter2.h"
#include "Tfrm_Filtr.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Filter2.h"
#include "ui_Tfrm_Filtr.h"
#include "ui_Tfrm_MainWindow.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// NoColumn is compared as a whole message, while WrongType is only a beginning: wrongType checks
// that the shown text starts with it and then looks for the type name in the rest.
const QString NoColumn = QStringLiteral("Не удалось определить, столбец фильтрации.");
const QString WrongType = QStringLiteral("Ошибка создания фильтра, не верный тип данных: ");

using Ints = QList<int>;

// A column of a test view: field, caption, editor kind.
grid::Column* addColumn(grid::TableView* view, const QString& field, const QString& caption,
                        grid::EditorKind kind = grid::EditorKind::Text)
{
    // The editor kind matters here as much as the field. As offeredColumns shows, columns with a
    // check box, picture, date or time editor are not offered for a search, while text, memo, link
    // and button editors are.
    grid::Column* c = view->addColumn();
    c->setFieldName(field);
    c->setCaption(caption);
    c->setEditor(grid::EditorProperties::ofKind(kind));
    return c;
}

// the values of one integer field of an open dataset, sorted
Ints valuesOf(ado::DataSet* list, const QString& field)
{
    // Sorting makes the comparison independent of the order in which the server returns rows.
    // Duplicates are kept, and projectParameter relies on that when it counts how many rows belong
    // to one project.
    Ints out;
    list->forEachRow([&](int row) { out << list->value(row, list->fieldIndex(field)).toInt(); });
    std::sort(out.begin(), out.end());
    return out;
}

// selects the item of a window's column list by its text
bool chooseItem(QComboBox* combo, const QString& text)
{
    // findText gives -1 for an unknown text, and setting that index clears the selection. A
    // misspelt item therefore makes the caller's QVERIFY fail instead of letting the search run on
    // the item selected before.
    const int i = combo->findText(text);
    combo->setCurrentIndex(i);
    return i >= 0;
}

} // namespace

// Runs the search windows against one database, one main window and one set of views, all built in
// initTestCase and shared by the test methods. Each method makes its own search window, and init()
// brings the result panel and the tasks list back to a known state before it. The rows are written
// once, and the expected id lists depend on them, so a new row can change the result of several
// methods at once.
class TestKeywordSearch : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created in initTestCase once the connection is open, and deleted in cleanupTestCase after
    // the views that show its lists.
    Tfrm_MainWindow* mw = nullptr;
    // The same settings serve two ways in: the application's own connection, and the direct
    // statements of exec() and scalarAsOwner.
    ado::ConnectionSettings db;
    // the caller's result panel
    QGroupBox* panel = nullptr;
    // The label and the check box are children of panel, so deleting panel deletes them too.
    QLabel* label = nullptr;
    QCheckBox* cancel = nullptr;
    // the test's views over the main window's lists
    grid::TableView* taskView = nullptr;
    grid::TableView* projectView = nullptr;
    grid::TableView* stockView = nullptr;
    grid::TableView* goodsView = nullptr;
    grid::TableView* keyView = nullptr;   // a view with only the list's key column
    ado::Query* properties = nullptr;     // the projects' parameters list
    ado::DataSource* goodsSource = nullptr;

    // Goes through testdb and not through ADOConnection1, which is why initTestCase can fill the
    // tables before the application's connection is opened.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QStringList said(TMessageScript::Kind kind) const { return script.texts(kind); }
    // a page list as its page opens it: the module's base SELECT and the read filter
    void openPageList(ado::Query* list, int module)
    {
        // The read filter is appended to the text on a line of its own. It comes from
        // LoadReadFilters, so this helper can be used only after initTestCase has called that for
        // user 10 and group 7.
        list->close();
        list->setSql(mw->LoadModuleMainSql(module, list) + QLatin1Char('\n') + DataModule1->ReadFilterOf(module));
        list->open();
    }
    // a window for one search, shown (not modal)
    std::unique_ptr<Tfrm_Filter2> window(int kind, grid::TableView* view, ado::Query* list)
    {
        // Only the fields common to every kind of search are filled here. DetailQuery, DetailView
        // and ReportManagerId are left to the tests that need them, which set them before show(),
        // as the column lists are looked at right after it. The user and group are the same 10 and
        // 7 that initTestCase gives to frm_ConectWindow.
        auto w = std::make_unique<Tfrm_Filter2>(nullptr);
        w->SourceView = view;
        w->SearchKind = kind;
        w->CallerGroupId = 7;
        w->CallerUserId = 10;
        w->ListQuery = list;
        w->ResultLabel = label;
        w->ResultPanel = panel;
        w->CancelCheckBox = cancel;
        return w;
    }
    QStringList items(const QComboBox* combo) const
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

private Q_SLOTS:
    // The order matters: the data module first, then the database and its rows, then the
    // connection, then the main window, and at the end the views, which take their data sources
    // from that window.
    void initTestCase()
    {
        // The tests close windows again and again. With Qt's default setting, closing the last
        // visible one would ask the application to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        // A fresh database lets the rows below use fixed ids and lets the tests compare exact
        // results, such as the six counterparties counted after each column search.
        db = testdb::freshDatabase();
        testmain::addGroupRights(db.database);
        // a closing project state, so the projects list runs without its warning
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES (90, 'Завершен', 'True')");
        // Counterparty 3 is in the recycle bin, and the rows hung on it further down must stay out
        // of the results. Counterparty 2 is the only one of user 11, which is how reportLists
        // tells the two users apart.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО \"Альфа\"', 10, 0), (2, 'Бета', 11, 0), (3, 'Гамма в корзине', 10, 1), "
             "(21, 'Дельта', 10, 0), (22, 'Эпсилон', 10, 0), (23, 'Зета без задач', 10, 0)");
        // Several rows are there to be left out. The word "договор" stands in 101, 103, 109 and
        // 110, but 109 belongs to the counterparty in the recycle bin and 110 is there itself, so
        // 101 and 103 remain. Task 103 has NULL in TRASH and must still be found. Only 101, 102
        // and no others have kind 15. The dates of the last tasks decide forgottenCounterparties.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, PRIMECHANIE, ID_VID_CONTACT, DATA_CONTACT, "
             "TRASH) VALUES "
             "(101, 1, 'Позвонить по Договору', 15, '2019-05-05 10:00', 0),"
             "(102, 1, 'Встреча в офисе', 15, '2024-01-10 10:00', 0),"
             "(103, 2, 'Отправить договор', 7, '2024-01-11 10:00', NULL),"
             "(104, 1, 'Письмо O''Brien', 7, '2024-01-09 10:00', 0),"
             "(105, 1, 'Скидка 50% на всё', 7, '2024-01-09 11:00', 0),"
             "(106, 1, 'Скидка 50 рублей', 7, '2024-01-09 12:00', 0),"
             "(107, 1, 'код a_b', 7, '2024-01-09 13:00', 0),"
             "(108, 1, 'код axb', 7, '2024-01-09 14:00', 0),"
             "(109, 3, 'договор контрагента в корзине', 7, '2024-01-09 15:00', 0),"
             "(110, 1, 'договор в корзине', 7, '2024-01-09 16:00', 1),"
             "(121, 21, 'последняя до марта', 7, '2024-02-28 15:00', 0),"
             "(122, 22, 'ранняя', 7, '2024-02-20 10:00', 0),"
             "(123, 22, 'первого марта', 7, '2024-03-01 09:00', 0),"
             "(124, NULL, 'задача без контрагента', 7, '2024-01-01 10:00', 0)");
        // Project 304 is in the recycle bin although its counterparty is not, so it tests the
        // project's own mark.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, TRASH) VALUES "
             "(301, 1, 0), (302, 1, 0), (303, 2, 0), (304, 1, 1)");
        // Row 6 carries "красный" under "Размер", not under "Цвет", so a search that matched name
        // and value on different rows would wrongly find project 302. Project 301 has two
        // parameters, which shows whether the parameters list returns all rows of a found project
        // or just the matching one.
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROPERTIES_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "PROPERTIES_PROGECT, VALUES_PROPERTIES_PROGECT) VALUES "
             "(1, 301, 'Цвет', 'Красный'), (2, 301, 'Размер', 'XL'), (3, 302, 'Цвет', 'Синий'), "
             "(4, 303, 'Цвет', 'тёмно-красный'), (5, 304, 'Цвет', 'Красный'), (6, 302, 'Размер', 'красный')");
        // Document 604 is not marked itself. It must stay out because its counterparty 3 is in the
        // recycle bin.
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, TRASH) VALUES (601, 1, 0), (602, 1, 0), "
             "(603, 2, 0), (604, 3, 0)");
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, PRIM_TOVAR, QNT) VALUES "
             "(701, 601, 'Кабель ВВГ', 10), (702, 601, 'Розетка', 5), (703, 602, 'Кабель UTP', 100), "
             "(704, 603, 'Лампа', 10), (705, 604, 'Кабель в корзине', 10)");
        // Files 801 and 802 both contain the word searched in kinds(), but 802 belongs to the
        // counterparty in the recycle bin, so 801 alone is expected.
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, FILE_NAME_ATACH) VALUES "
             "(801, 1, 'договор.pdf'), (802, 3, 'договор удалённого.pdf'), (803, 2, 'счёт.xlsx')");
        // Documents, finance rows and deals get two rows each, so that a search by one id has a
        // row to find and a row to leave out.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY) VALUES (401, 1), (402, 2)");
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY) VALUES (501, 1), (502, 2)");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY) VALUES (201, 1), (202, 2)");

        // The settings have to be in place before open(), because they name the database just
        // created.
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        mw = testmain::newWindows<Tfrm_MainWindow>();
        // User and group are set by hand in place of a login. User 10 is the manager of most of
        // the counterparties above.
        frm_ConectWindow->CurrentUserId = 10;
        frm_ConectWindow->CurrentGroupId = 7;
        // Has to run before the first openPageList, which asks ReadFilterOf for the text to
        // append.
        DataModule1->LoadReadFilters(10, 7);
        // The lists are put on the open connection explicitly. findChild in kinds() and
        // openPageList later reach the same objects, so each list searched by these tests is named
        // here.
        for (ado::DataSet* d : QList<ado::DataSet*>{mw->ADOQuery1, mw->ADOQuery_plan, mw->ADOQuery_select_project,
                                                   mw->ADOQueryStockDoc, mw->ADOQueryStockDocTovar,
                                                   mw->ADOQuery_LIST_ATTACH_DOC, mw->ADOQuery_LIST_DOCUMENTS,
                                                   mw->ADOQuery_LIST_MONY, mw->ADOQuery_Deal})
            d->setConnection(DataModule1->ADOConnection1);

        // The panel has no parent, so nothing deletes it but cleanupTestCase. It stands in for the
        // panel in which a calling page shows what the list is filtered by.
        panel = new QGroupBox;
        auto* panelLayout = new QHBoxLayout(panel);
        label = new QLabel(panel);
        cancel = new QCheckBox(QStringLiteral("Отменить условия поиска"), panel);
        panelLayout->addWidget(label);
        panelLayout->addWidget(cancel);

        taskView = new grid::TableView;
        taskView->setDataSource(mw->DataSource_plan);
        addColumn(taskView, "ID_CONTACT", "ID");
        addColumn(taskView, "PRIMECHANIE", "Цель");
        addColumn(taskView, "ID_VID_CONTACT", "Вид");
        // The same field is bound twice under different editors, because the editor changes how
        // the keyword is compared. As a plain column "Вид" is searched by equality; under the memo
        // editor its text is searched, so "1" finds the tasks of kind 15.
        addColumn(taskView, "ID_VID_CONTACT", "Вид как текст", grid::EditorKind::Memo);
        addColumn(taskView, "COMPANY_NAME", "Контрагент", grid::EditorKind::ButtonEdit);
        // This column has a date editor, so the window must not offer it: columnSearch expects six
        // items from these seven columns.
        addColumn(taskView, "DATA_CONTACT", "Дата", grid::EditorKind::DateTime);
        addColumn(taskView, "COLOR_SCHLURER_MARKER", "::")->setAlternateCaption(QStringLiteral("Цвет маркера"));

        projectView = new grid::TableView;
        projectView->setDataSource(mw->DataSource_select_project);
        addColumn(projectView, "ID_LIST_PROJECT_COMPANY", "ID");
        addColumn(projectView, "COMPANY_NAME", "Контрагент");
        // This list has no view or data source of its own. projectParameter hands it to the window
        // as DetailQuery.
        properties = new ado::Query(DataModule1->ADOConnection1, this);

        stockView = new grid::TableView;
        stockView->setDataSource(mw->DataSourceStockDoc);
        addColumn(stockView, "ID_LIST_STOCK_DOC", "ID");
        addColumn(stockView, "COMPANY_NAME", "Контрагент");
        goodsView = new grid::TableView;
        goodsView->setDataSource(mw->DataSourceStockDocTovar);
        addColumn(goodsView, "PRIM_TOVAR", "Товар");
        addColumn(goodsView, "QNT", "Кол-во");
        // Taken out of the column chooser, so goodsLines expects just the two columns above it in
        // the goods combo box.
        addColumn(goodsView, "MEASURE_NAME", "Ед.")->setCustomizable(false);

        // Gets no columns and no data source, so the window finds nothing to offer. noColumn
        // depends on this.
        keyView = new grid::TableView;
    }
    void cleanupTestCase()
    {
        // The views go before the main window, because the data sources they were given are its
        // own. The data module with the connection goes last, after the lists that use it.
        for (QWidget* w : std::initializer_list<QWidget*>{taskView, projectView, stockView, goodsView, keyView, panel})
            delete w;
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // Puts back what a search leaves behind: the panel shown, the box ticked, the caption filled
    // and the tasks list rewritten or, after a type failure, closed. The script is installed again
    // first because cleanup() detaches it after each test.
    void init()
    {
        testcore::beginScriptedTest(script);
        panel->hide();
        cancel->setChecked(false);
        label->clear();
        openPageList(mw->ADOQuery_plan, 2);
    }
    void cleanup() { InstallMessageScript(nullptr); }

    // FillSearchColumns offers, in column order, only what the chooser offers, bound to a
    // field of the dataset that the server gives, under an editor a keyword fits;
    // blank captions give the alternate caption; the first item is selected.
    void offeredColumns()
    {
        // The fields are described by hand, without any rows, since the choice of columns depends
        // on the field's name, type and origin. Each field or column below differs from an
        // accepted one in one respect, so a wrong item in the result points to the rule that
        // failed.
        std::vector<ado::FieldDef> fields;
        auto field = [&fields](const char* name, QMetaType::Type type, bool calculated = false) {
            ado::FieldDef f;
            f.name = QLatin1String(name);
            f.type = type;
            f.calculated = calculated;
            fields.push_back(f);
        };
        for (const char* n : {"ID_X", "NAME", "NOTE", "SITE", "PHONE", "KIND", "COLOR", "BLANK", "EMPTYALT", "HIDDEN"})
            field(n, QMetaType::QString);
        field("FLAG", QMetaType::Bool);
        field("PIC", QMetaType::QByteArray);
        field("DAT", QMetaType::QDate);
        field("DT", QMetaType::QDateTime);
        field("TM", QMetaType::QTime);
        field("CALC", QMetaType::QString, true);
        // The field exists in the dataset under exactly this name and with a text type, so only
        // the name itself, which is not a plain SQL identifier, can keep its column out.
        field("bad name", QMetaType::QString);
        testenv::RowsDataSet data(fields, {});
        data.open();
        grid::TableView view;
        using K = grid::EditorKind;
        addColumn(&view, "ID_X", "Код");
        addColumn(&view, "NAME", "Наименование");
        addColumn(&view, "NOTE", "Примечание", K::Memo);
        addColumn(&view, "SITE", "Сайт", K::HyperLink);
        addColumn(&view, "PHONE", "Телефон", K::ButtonEdit);
        addColumn(&view, "FLAG", "Флаг", K::CheckBox);
        addColumn(&view, "PIC", "Фото", K::Image);
        addColumn(&view, "DAT", "Дата", K::Date);
        addColumn(&view, "DT", "Создан", K::DateTime);
        addColumn(&view, "TM", "Время", K::Time);
        // The field is text, but the column shows lookup items in place of the stored value. It is
        // expected to be left out, because the user would type what is shown and the search would
        // compare what is stored.
        grid::EditorProperties lookup;
        lookup.lookupItems = {{1, QStringLiteral("Звонок")}};
        addColumn(&view, "KIND", "Вид")->setEditor(lookup);
        addColumn(&view, "CALC", "Расчёт");
        addColumn(&view, "HIDDEN", "Скрытый")->setCustomizable(false);
        addColumn(&view, "COLOR", "::")->setAlternateCaption(QStringLiteral("Цвет маркера"));
        addColumn(&view, "BLANK", " ")->setAlternateCaption(QStringLiteral("Пометка"));
        // Neither caption nor alternate caption is given, and the item is expected to fall back to
        // the field name, "EMPTYALT".
        addColumn(&view, "EMPTYALT", "");
        addColumn(&view, "", "Без поля");
        addColumn(&view, "MISSING", "Нет в наборе");
        addColumn(&view, "bad name", "Не имя");
        Tfrm_Filter2 w(nullptr);
        // Called directly, without showing the window, so the method is tested apart from anything
        // the window does when it opens.
        w.FillSearchColumns(&view, w.ui->LookupComboBox_collumn, &data);
        QCOMPARE(items(w.ui->LookupComboBox_collumn),
                 (QStringList{"Код", "Наименование", "Примечание", "Сайт", "Телефон", "Цвет маркера", "Пометка",
                              "EMPTYALT"}));
        QCOMPARE(w.ui->LookupComboBox_collumn->currentIndex(), 0);
        // An item must lead back to its grid column, not just to a caption, since two columns may
        // be bound to one field, as in taskView.
        QCOMPARE(Tfrm_Filter2::ColumnOfItem(w.ui->LookupComboBox_collumn), view.column(0));
        // a closed query is asked for its fields without its rows
        ado::Query closed(DataModule1->ADOConnection1);
        closed.setSql(QStringLiteral("SELECT 1 AS ID_X, 'a'::text AS NAME, true AS FLAG"));
        w.FillSearchColumns(&view, w.ui->cxComboBoxTovarFieldName, &closed);
        QCOMPARE(items(w.ui->cxComboBoxTovarFieldName), (QStringList{"Код", "Наименование"}));
        // Learning the fields must not leave the query open: the page that owns the list decides
        // when its rows are read.
        QVERIFY(!closed.active());
        // no view or no list: nothing
        w.FillSearchColumns(nullptr, w.ui->cxComboBoxTovarFieldName, &closed);
        w.FillSearchColumns(&view, nullptr, &closed);
        // The combo box still has the two items of the call before, so a missing view returns
        // before the old items are cleared.
        QCOMPARE(w.ui->cxComboBoxTovarFieldName->count(), 2);
    }

    // The column search of the tasks list: every task the user may read, whatever its
    // date; text contains the keyword (a typed % or _ stays a wildcard), anything else
    // equals it; the result panel shows the column's caption.
    void columnSearch_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ints>("tasks");
        // Task 101 is from 2019 and 103 belongs to the counterparty of user 11; both are found.
        // The stored words begin with "Д" and "д", which covers the case.
        QTest::newRow("contains in text, any case, any date") << "Цель" << "договор" << Ints{101, 103};
        QTest::newRow("equal in an integer column") << "Вид" << "15" << Ints{101, 102};
        QTest::newRow("a quote") << "Цель" << "O'Brien" << Ints{104};
        // With the typed % kept as a wildcard the pattern asks for "50" followed by anything, so
        // "50% на всё" and "50 рублей" both match. If it were taken literally, 105 alone would be
        // found.
        QTest::newRow("% stays a wildcard") << "Цель" << "50%" << Ints{105, 106};
        // The underscore stands for any one character, so "a_b" matches both "a_b" and "axb".
        QTest::newRow("_ stays a wildcard") << "Цель" << "a_b" << Ints{107, 108};
        // The quote and the statement after it must reach the server as plain text to look for.
        // Nothing contains it, so the result is empty, and columnSearch then counts the
        // counterparties to show that none were deleted.
        QTest::newRow("a statement in the keyword") << "Цель" << "x'; DELETE FROM COMPANY; --" << Ints{};
        QTest::newRow("memo over a number: its text contains") << "Вид как текст" << "1" << Ints{101, 102};
        // The quotes are part of the stored name and the case differs. All tasks of counterparty 1
        // are found except 110, which is in the recycle bin.
        QTest::newRow("button editor over a text") << "Контрагент" << "\"АЛЬФА\"" << Ints{101, 102, 104, 105, 106, 107, 108};
    }
    void columnSearch()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(Ints, tasks);
        auto w = window(2, taskView, mw->ADOQuery_plan);
        w->show();
        // The window is 140 high when neither extra group is shown. For projects and stock
        // documents, where one of them is, the tests expect 240.
        QCOMPARE(w->height(), 140);
        QVERIFY(w->ui->cxGroupBoxProject->isHidden());
        QVERIFY(w->ui->cxGroupBoxTovar->isHidden());
        // the date column is not offered; the "::" column under its alternate caption
        QCOMPARE(items(w->ui->LookupComboBox_collumn),
                 (QStringList{"ID", "Цель", "Вид", "Вид как текст", "Контрагент", "Цвет маркера"}));
        QVERIFY(chooseItem(w->ui->LookupComboBox_collumn, column));
        w->ui->cxTextEdit1->setText(text);
        // The spy is attached after the window is set up, so it counts only what the search itself
        // emits. The box must end up ticked with no signal, because a caller's handler on it would
        // react as if the user had clicked.
        QSignalSpy toggled(cancel, &QCheckBox::toggled);
        QTest::keyClick(w->ui->cxTextEdit1, Qt::Key_Return);   // Enter searches
        // The message is chosen with a condition because front() must not be called on an empty
        // list, which is the normal case when the check passes.
        QVERIFY2(script.said.empty(), script.said.empty() ? "" : qPrintable(script.said.front().text));
        QVERIFY(mw->ADOQuery_plan->active());
        QCOMPARE(valuesOf(mw->ADOQuery_plan, "ID_CONTACT"), tasks);
        QCOMPARE(label->text(), column);
        QVERIFY(!panel->isHidden());
        QVERIFY(cancel->isChecked());
        QCOMPARE(toggled.count(), 0);   // ticked without the caller's handler
        QVERIFY(w->isVisible());        // the window stays for another search
        // nothing was changed by the typed text
        QCOMPARE(testdb::scalarAsOwner(db.database, "SELECT count(*) FROM COMPANY").toInt(), 6);
        // One row of the data table is enough for the picture; the others would overwrite it under
        // the same name.
        if (column == QStringLiteral("Цель") && text == QStringLiteral("договор"))
            testenv::grabTo(w.get(), QStringLiteral("keyword_search_tasks.png"));
    }

    // A keyword the server cannot compare with the column's type: the type message, the
    // panel hidden, the box unticked, the list left closed; the window stays.
    void wrongType_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters in an integer column") << "Вид" << "пятнадцать";
        QTest::newRow("a fraction in an integer column") << "ID" << "1,5";
        // An empty keyword is an error here because an empty text is no integer. In a text column
        // it is a valid search that matches every row, which reportLists uses.
        QTest::newRow("nothing typed, integer column") << "Вид" << "";
    }
    void wrongType()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        auto w = window(2, taskView, mw->ADOQuery_plan);
        w->show();
        QVERIFY(chooseItem(w->ui->LookupComboBox_collumn, column));
        w->ui->cxTextEdit1->setText(text);
        w->ui->dxBarLargeButton1->click();
        const QStringList info = said(TMessageScript::Info);
        QCOMPARE(info.size(), 1);
        QVERIFY2(info.first().startsWith(WrongType), qPrintable(info.first()));
        // The server's own text follows the fixed beginning. Looking for the type name in it shows
        // that the failure came from the comparison and not from some other error in the
        // statement.
        QVERIFY(info.first().contains(QStringLiteral("integer")));
        QVERIFY(panel->isHidden());
        QVERIFY(!cancel->isChecked());
        QVERIFY(!mw->ADOQuery_plan->active());
        QVERIFY(w->isVisible());
        // another search from the same window
        QVERIFY(chooseItem(w->ui->LookupComboBox_collumn, QStringLiteral("Вид")));
        w->ui->cxTextEdit1->setText(QStringLiteral("15"));
        // The failed search left the list closed, so this one has to set the text and open it
        // again without help from the page.
        w->cxButton1Click();
        QCOMPARE(valuesOf(mw->ADOQuery_plan, "ID_CONTACT"), (Ints{101, 102}));
    }

    // No column to search in: the message, and the list and panel stay as they were.
    void noColumn()
    {
        auto w = window(2, keyView, mw->ADOQuery_plan);
        w->show();
        QCOMPARE(w->ui->LookupComboBox_collumn->count(), 0);
        // The text is kept because a missing column must be noticed before the list is touched.
        // Comparing it together with active() shows that the list was neither rewritten nor
        // closed.
        const QString before = mw->ADOQuery_plan->SQL().text();
        w->ui->cxTextEdit1->setText(QStringLiteral("договор"));
        w->cxButton1Click();
        QCOMPARE(said(TMessageScript::Info), QStringList{NoColumn});
        QCOMPARE(mw->ADOQuery_plan->SQL().text(), before);
        QVERIFY(mw->ADOQuery_plan->active());
        QVERIFY(panel->isHidden());
        QVERIFY(!cancel->isChecked());
    }

    // Every kind's list text: the module's base SELECT (or the attached files' text)
    // with the read filter, searched on its key.
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ints>("found");
        QTest::newRow("3 projects") << 3 << "ADOQuery_select_project" << "ID_LIST_PROJECT_COMPANY"
                                    << "ID_LIST_PROJECT_COMPANY" << "304" << Ints{};   // in the recycle bin
        QTest::newRow("4 documents") << 4 << "ADOQuery_LIST_DOCUMENTS" << "ID_DOC" << "ID_DOC" << "402" << Ints{402};
        QTest::newRow("5 finance") << 5 << "ADOQuery_LIST_MONY" << "ID_MANY" << "ID_MANY" << "501" << Ints{501};
        // The letter "а" is in the names of counterparties 1, 2 and 3 alike, so all four stock
        // documents match. Document 604 drops out by the filter, not by the keyword.
        QTest::newRow("6 stock documents") << 6 << "ADOQueryStockDoc" << "ID_LIST_STOCK_DOC" << "COMPANY_NAME"
                                           << "а" << Ints{601, 602, 603};
        QTest::newRow("20 deals") << 20 << "ADOQuery_Deal" << "ID_DEAL" << "ID_DEAL" << "202" << Ints{202};
        QTest::newRow("40 attached files of readable counterparties")
            << 40 << "ADOQuery_LIST_ATTACH_DOC" << "ID_LIST_ATACH_DOC" << "FILE_NAME_ATACH" << "договор" << Ints{801};
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, list);
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(Ints, found);
        // The list is found by its object name, so the names in the data table must match those of
        // the main window's queries exactly.
        auto* query = mw->findChild<ado::Query*>(list);
        query->close();
        // Kind 40 takes its text from SqlAttachedFiles, the others from their module. The read
        // filter is left out on purpose of the check: the search has to add it, or project 304 and
        // file 802 would appear. The list stays closed here, so the window must learn its fields
        // without rows.
        query->setSql(kind == 40 ? mw->SqlAttachedFiles : mw->LoadModuleMainSql(kind, query));
        // Declared before the search window, so the window is destroyed first and never outlives
        // the view it was given.
        grid::TableView view;
        addColumn(&view, column, column);
        auto w = window(kind, &view, query);
        w->show();
        QCOMPARE(items(w->ui->LookupComboBox_collumn), QStringList{column});
        w->ui->cxTextEdit1->setText(text);
        w->cxButton1Click();
        QVERIFY2(script.said.empty(), script.said.empty() ? "" : qPrintable(script.said.front().text));
        QCOMPARE(valuesOf(query, key), found);
        query->close();
    }

    // Projects by the value of a parameter: the list rewritten and reopened, the
    // parameters list rewritten but left for the page to open.
    void projectParameter()
    {
        openPageList(mw->ADOQuery_select_project, 3);
        // The list starts open on all parameters, so the later check that it is closed proves that
        // the search did it.
        properties->setSql(QStringLiteral("SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY"));
        properties->open();
        auto w = window(3, projectView, mw->ADOQuery_select_project);
        w->DetailQuery = properties;
        w->show();
        QCOMPARE(w->height(), 240);
        QVERIFY(!w->ui->cxGroupBoxProject->isHidden());
        QVERIFY(w->ui->CheckBox_Param->isEnabled());
        QVERIFY(!w->ui->TextEdit_Param->isEnabled());
        QVERIFY(!w->ui->LookupComboBox_Param->isEnabled());
        // The names are offered once each and in order: four rows of "Цвет" and two of "Размер"
        // give two items.
        QCOMPARE(items(w->ui->LookupComboBox_Param), (QStringList{"Размер", "Цвет"}));
        testenv::grabTo(w.get(), QStringLiteral("keyword_search_projects.png"));
        w->ui->CheckBox_Param->setChecked(true);
        QVERIFY(!w->ui->cxTextEdit1->isEnabled());
        QVERIFY(!w->ui->LookupComboBox_collumn->isEnabled());
        QVERIFY(w->ui->TextEdit_Param->isEnabled());
        QVERIFY(w->ui->LookupComboBox_Param->isEnabled());
        QVERIFY(chooseItem(w->ui->LookupComboBox_Param, QStringLiteral("Цвет")));
        // The value is searched by containing, in any case: "красн" matches "Красный" of 301 and
        // "тёмно-красный" of 303.
        w->ui->TextEdit_Param->setText(QStringLiteral("красн"));
        QTest::keyClick(w->ui->TextEdit_Param, Qt::Key_Return);
        QVERIFY(script.said.empty());
        // the trashed project 304 stays out; "красный" under another parameter does not count
        QCOMPARE(valuesOf(mw->ADOQuery_select_project, "ID_LIST_PROJECT_COMPANY"), (Ints{301, 303}));
        QCOMPARE(label->text(), QStringLiteral("Внимание, активирован фильтр по параметру: Цвет"));
        QVERIFY(cancel->isChecked());
        QVERIFY(!properties->active());
        properties->open();
        // Project 301 must appear twice, for its colour and its size, though only the colour
        // matched. The rewritten list therefore holds all parameters of the projects found, not
        // just the matching rows.
        const Ints projectsOfRows = valuesOf(properties, "ID_LIST_PROJECT_COMPANY");
        QVERIFY(projectsOfRows.count(301) == 2 && projectsOfRows.count(303) == 1 && !projectsOfRows.contains(302));
        // unticked: the column search again
        w->ui->CheckBox_Param->setChecked(false);
        QVERIFY(w->ui->cxTextEdit1->isEnabled());
        QVERIFY(!w->ui->TextEdit_Param->isEnabled());
        properties->close();
    }

    // Stock documents by their goods lines: the documents with at least one matching line
    // and, in the goods list, the matching lines; text contains, a number equals.
    void goodsLines_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ints>("documents");   // empty with no lines: nothing happened
        QTest::addColumn<Ints>("lines");
        QTest::newRow("contains in the goods name") << "Товар" << "кабель" << Ints{601, 602} << Ints{701, 703};
        QTest::newRow("equal in the quantity") << "Кол-во" << "10" << Ints{601, 603} << Ints{701, 704};
        QTest::newRow("no value: nothing") << "Товар" << "" << Ints{} << Ints{};
        QTest::newRow("no column: nothing") << "" << "кабель" << Ints{} << Ints{};
    }
    void goodsLines()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(Ints, documents);
        QFETCH(Ints, lines);
        openPageList(mw->ADOQueryStockDoc, 6);
        mw->ADOQueryStockDocTovar->close();
        // The goods lines carry the read filter of module 6, the same as their documents, so the
        // lines of a document the user may not read stay out of both lists.
        mw->ADOQueryStockDocTovar->setSql(mw->SqlStockGoodsLines + QLatin1Char('\n') + DataModule1->ReadFilterOf(6));
        mw->ADOQueryStockDocTovar->open();
        auto w = window(6, stockView, mw->ADOQueryStockDoc);
        // The goods list and its view are given before show(), since the goods combo box is filled
        // from them by the time the window is up.
        w->DetailQuery = mw->ADOQueryStockDocTovar;
        w->DetailView = goodsView;
        w->show();
        QCOMPARE(w->height(), 240);
        QVERIFY(!w->ui->cxGroupBoxTovar->isHidden());
        QCOMPARE(items(w->ui->cxComboBoxTovarFieldName), (QStringList{"Товар", "Кол-во"}));
        if (column.isEmpty())
            testenv::grabTo(w.get(), QStringLiteral("keyword_search_stock.png"));
        w->ui->cxCheckBoxFoundInGood->setChecked(true);
        QVERIFY(w->ui->cxComboBoxTovarFieldName->isEnabled());
        QVERIFY(!w->ui->cxTextEdit1->isEnabled());
        // Filling the combo box selects its first item, so the case without a column has to clear
        // the selection by hand.
        if (column.isEmpty())
            w->ui->cxComboBoxTovarFieldName->setCurrentIndex(-1);
        else
            QVERIFY(chooseItem(w->ui->cxComboBoxTovarFieldName, column));
        w->ui->cxTextEditTovarValue->setText(text);
        const QString listBefore = mw->ADOQueryStockDoc->SQL().text();
        w->cxButton1Click();
        QVERIFY(script.said.empty());
        // An empty expectation means that the search must do nothing at all: the statement text is
        // unchanged, the panel stays hidden and, as checked above, no message is shown.
        if (documents.isEmpty()) {
            QCOMPARE(mw->ADOQueryStockDoc->SQL().text(), listBefore);
            QVERIFY(panel->isHidden());
            return;
        }
        QCOMPARE(valuesOf(mw->ADOQueryStockDoc, "ID_LIST_STOCK_DOC"), documents);
        QCOMPARE(label->text(), QStringLiteral("Внимание активирован фильтр по столбцу товара: ") + column);
        // the page opens the lines with the documents
        QVERIFY(mw->ADOQueryStockDocTovar->active());
        QCOMPARE(valuesOf(mw->ADOQueryStockDocTovar, "ID_LIST_STOCK_DOC_TOVAR"), lines);
    }

    // The full counterparty report's lists: the stored text of the kind, no read filter
    // added, :ID_MANAGER taken from the report's chosen user when there is one.
    void reportLists_data()
    {
        QTest::addColumn<int>("manager");
        QTest::addColumn<Ints>("found");
        // User 10 has counterparties 1, 3, 21, 22 and 23; 3 is in the recycle bin and is left out.
        QTest::newRow("user 10 chosen") << 10 << Ints{1, 21, 22, 23};
        QTest::newRow("no user: the report's own value stays") << 0 << Ints{2};
    }
    void reportLists()
    {
        QFETCH(int, manager);
        QFETCH(Ints, found);
        // The search of kind 41 starts from this stored text, which already holds the read filter
        // and the condition on the manager. That is why the search must not add a filter of its
        // own.
        mw->PivotReportSqlTexts[0] = mw->SqlCompaniesFull + QLatin1Char('\n') + DataModule1->ReadFilterOf(1)
                                     + QStringLiteral(" AND (COMPANY.ID_MANAGER =:ID_MANAGER) ");
        ado::Query report(DataModule1->ADOConnection1);
        report.setSql(mw->PivotReportSqlTexts[0]);
        // The report itself runs for user 11. With ReportManagerId 0 this value must survive the
        // rewriting of the text, giving counterparty 2; with 10 it must be replaced.
        report.paramByName(QStringLiteral("ID_MANAGER")).setValue(11);
        report.open();
        grid::TableView view;
        addColumn(&view, "COMPANY_NAME", "Наименование");
        auto w = window(41, &view, &report);
        w->ReportManagerId = manager;
        w->show();
        w->ui->cxTextEdit1->clear();   // contains nothing: every row of the text
        w->cxButton1Click();
        QVERIFY(script.said.empty());
        QCOMPARE(valuesOf(&report, "ID_COMPANY"), found);
        QCOMPARE(label->text(), QStringLiteral("Наименование"));
        // The text belongs to the shared main window, so it is emptied for the tests that follow.
        mw->PivotReportSqlTexts[0].clear();
    }

    // Other subsystems open the window through its hook and hand it the fields as
    // properties.
    void openedThroughItsHook()
    {
        // Registers the windows under their class names, which TModalWindow below needs to create
        // them by name.
        mainwindow::InstallSearchWindows();
        {
            // The fields are set by name through strings, so a renamed property would still
            // compile. Reading each one back from the real object is what catches that.
            TModalWindow search(QStringLiteral("Tfrm_Filter2"), true);
            search.SetObject("SourceView", taskView).Set("SearchKind", 2).SetObject("ListQuery", mw->ADOQuery_plan);
            search.SetObject("ResultLabel", label).SetObject("ResultPanel", panel).SetObject("CancelCheckBox", cancel);
            search.Set("ReportManagerId", 5);
            auto* w = qobject_cast<Tfrm_Filter2*>(search.Window());
            QVERIFY(w);
            QCOMPARE(frm_Filter2, w);
            QCOMPARE(w->SourceView.data(), taskView);
            QCOMPARE(w->SearchKind, 2);
            QCOMPARE(w->ListQuery.data(), mw->ADOQuery_plan);
            QCOMPARE(w->CancelCheckBox.data(), cancel);
            QCOMPARE(w->ReportManagerId, 5);
            TModalWindow forgotten(QStringLiteral("Tfrm_Filtr"), true);
            forgotten.Set("Mode", 1);
            QCOMPARE(qobject_cast<Tfrm_Filtr*>(forgotten.Window())->Mode, 1);
        }
        // The block above has ended and destroyed both windows. The global pointers must then be
        // null, so that no other code reaches a deleted window through them.
        QCOMPARE(frm_Filter2, nullptr);
        QCOMPARE(frm_Filtr, nullptr);
    }

    // "Поиск" on 1 March 2024: the counterparties whose last task starts before that day
    // and those without tasks; a task without a counterparty changes nothing. Unticked,
    // the date condition is left out.
    void forgottenCounterparties_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<Ints>("found");
        // 1: last task in January; 2: January; 21: 28 February 15:00; 22: 1 March 09:00;
        // 23: no task; 3 is in the recycle bin
        QTest::newRow("before 1 March") << true << 0 << false << Ints{1, 2, 21, 23};
        // Mode 1 and the Enter key must lead to the same search as the button in mode 0, hence the
        // same list.
        QTest::newRow("from the counterparty page, by Enter") << true << 1 << true << Ints{1, 2, 21, 23};
        // Without the date condition counterparty 22 comes back, but 3 stays out, as the recycle
        // bin is a matter of the read filter and not of the date.
        QTest::newRow("no date condition") << false << 0 << false << Ints{1, 2, 21, 22, 23};
    }
    void forgottenCounterparties()
    {
        QFETCH(bool, byDate);
        QFETCH(int, mode);
        QFETCH(bool, byEnter);
        QFETCH(Ints, found);
        mw->ui->Panel_filtr->hide();
        mw->ui->CheckBox_filtr->setChecked(false);
        mw->ADOQuery1->close();
        // Replaced before the window is made, because its date picker starts on this day.
        // Counterparty 22 shows that the last task counts: it has one on 20 February, but its last
        // is on 1 March at 09:00, which is not before the day, so it is not listed. For 21 the
        // last is on 28 February at 15:00, so it is.
        mw->Today = [] { return QDate(2024, 3, 1); };
        Tfrm_Filtr w(nullptr);
        w.Mode = mode;
        QCOMPARE(w.windowTitle(), QStringLiteral("Поиск"));
        QVERIFY(w.ui->CheckBox_Data->isChecked());
        QVERIFY(w.ui->CheckBox_Data->text().isEmpty());
        w.show();
        QCOMPARE(w.ui->DateTimePicker_data->date(), QDate(2024, 3, 1));
        if (byDate && mode == 0)
            testenv::grabTo(&w, QStringLiteral("forgotten_counterparties.png"));
        w.ui->CheckBox_Data->setChecked(byDate);
        if (byEnter)
            QTest::keyClick(w.ui->DateTimePicker_data, Qt::Key_Return);
        else
            w.ui->cxButton1->click();
        QVERIFY(!w.isVisible());   // closed after the search
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(mw->ADOQuery1->active());
        QCOMPARE(valuesOf(mw->ADOQuery1, "ID_COMPANY"), found);
        // isHidden() looks at the panel's own state, so the check does not depend on whether the
        // main window is on the screen.
        QVERIFY(!mw->ui->Panel_filtr->isHidden());
        QVERIFY(mw->ui->CheckBox_filtr->isChecked());
        // The main window is shared, so the real date is put back for later tests.
        mw->Today = [] { return QDate::currentDate(); };
    }

    // "Отмена" closes the window and leaves the list as it was.
    void forgottenCancelled()
    {
        mw->ADOQuery1->close();
        // A short text no search would produce, so any rewriting of the list by "Отмена" would
        // show in the comparison below.
        mw->ADOQuery1->setSql(QStringLiteral("SELECT 1 AS ID_COMPANY"));
        Tfrm_Filtr w(nullptr);
        w.show();
        w.ui->dxBarLargeButton2->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(mw->ADOQuery1->SQL().text(), QStringLiteral("SELECT 1 AS ID_COMPANY"));
        QVERIFY(!mw->ADOQuery1->active());
    }
};

// Makes the application object and runs the private slots in the order they are declared, each
// once per row of its _data slot if it has one. The moc file is included after it because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestKeywordSearch)
#include "tst_keywordsearch.moc"
