// The windows of the report layer, offscreen: the embedded preview of a host window
// (prepared only once the host has shown, a failure shown in its place), the modal
// preview, the template editor (the host's data sets and functions, the check of
// markers, page settings, preview on the host's data, new/open/save, the question
// before changes are lost) and a template made in the editor that prints the same
// once saved and loaded again. Each window is grabbed to PNG.
#include "ReportFixtures.h"
#include "report/PreviewWidget.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreviewDialog.h"
#include "report/Template.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextTable>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace reportfx;

namespace {

// a host window like the report viewers: a preview filling it, and a query of dates
// that the window fills in when it is shown
class HostWindow : public QDialog {
public:
    // Binds the query to the connection but gives it no SQL yet, so until the window is shown a
    // report that reads it has nothing to print.
    HostWindow(ado::Connection* c) : dates(c)
    {
        setWindowTitle(QStringLiteral("Отчет по клиенту"));
        auto* layout = new QVBoxLayout(this);
        preview = new report::PreviewWidget(this);
        preview->setObjectName(QStringLiteral("previewReport"));
        layout->addWidget(preview);
        resize(700, 600);
    }
    // Owned by the window through its Qt parent; the tests hand the same pointer to
    // Report::setPreview.
    report::PreviewWidget* preview;
    // Reports receive the address of this member, so the tests declare the host before the report:
    // locals are destroyed in reverse order, and the report goes first.
    ado::Query dates;
protected:
    // Closes the query before setting the SQL, so a second show runs it afresh. The dates are cast
    // to text on the server, which keeps the expected page text free of date formatting.
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        dates.close();
        dates.setSql(QStringLiteral("SELECT '01.03.2024'::text AS DAT1, '31.03.2024'::text AS DAT2"));
        dates.open();
    }
};

// Searches the whole tree below w by object name, not just direct children. A wrong name or type
// gives null after a warning; callers use the result at once, so that warning is what tells which
// widget was missing.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qWarning("no %s", name);
    return c;
}

} // namespace

// The test slots share one database fixture and one temporary folder, while each test builds its
// own report and fills it through link(). QtTest runs initTestCase() once, before the others, so
// the data sets exist by the time link() takes them.
class TestReportWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void embeddedPreviewAfterTheHostShows();
    void embeddedPreviewShowsAFailure();
    void modalPreview();
    void designKeepsThePagesShown();
    void editorOffersTheHostsNames();
    void editorChecksMarkersAndPage();
    void editorAsksBeforeLosingChanges();
    void editorTemplatePrintsTheSame();

private:
    // Gives a report the data sets C and O and the function PROPIS, which the templates and the
    // editor's tree of names rely on.
    void link(report::Report& r);
    Fixture m_db;
    // Holds the saved templates and the PDFs; the folder is deleted together with the test object.
    QTemporaryDir m_dir;
};

void TestReportWindows::initTestCase()
{
    // The client columns the templates use: NAME, CODE and BALANCE are printed, ID goes to PROPIS.
    m_db.create(QStringLiteral("ID, NAME, CODE, BALANCE"));
}

void TestReportWindows::link(report::Report& r)
{
    r.addDataSet(QStringLiteral("C"), m_db.clients.get(), QStringLiteral("Клиенты"));
    // With the clients as master, the orders follow the current client, so [#row O] inside [#each
    // C] prints that client's orders. The order of registration matters too: the editor test
    // expects C first in the tree and its own set third.
    r.addDataSet(QStringLiteral("O"), m_db.orders.get(), QStringLiteral("Заказы клиента"))->setMaster(m_db.clients.get());
    // The arguments are the declaration, the category and the description. The editor test finds
    // the declaration by its start, expects the category as the parent node and the description in
    // the label.
    r.addFunction(QStringLiteral("function PROPIS(Nubber:sring):string"), QStringLiteral("Числа прописью"),
                  QStringLiteral("Выводит число прописью"));
    // Ignores the function name and works on the first argument alone: ID 1 gives "(1 прописью)".
    // With no arguments, value(0) is an invalid QVariant and the number part comes out empty
    // instead of failing.
    r.OnUserFunction = [](const QString&, const QVariantList& args) -> QVariant {
        return QStringLiteral("(%1 прописью)").arg(args.value(0).toString());
    };
}

void TestReportWindows::embeddedPreviewAfterTheHostShows()
{
    HostWindow host(m_db.connection.get());
    report::Report r;
    link(r);
    // Registered while the query still has no SQL; the host sets that in showEvent. Preparing the
    // report before then would leave the period in the header without its dates.
    r.addDataSet(QStringLiteral("D"), &host.dates);
    r.setPreview(host.preview);
    r.loadFromText(tdr(QStringLiteral("<p>[#pageheader]</p><p>Период [D.\"DAT1\"] — [D.\"DAT2\"]</p><p>[#end]</p>"
                                      "<p>[#each C newpage]</p><p><b>[C.\"NAME\"]</b></p>"
                                      "<table border=\"1\" cellspacing=\"0\"><tr><td>Товар</td><td>Сумма</td></tr>"
                                      "<tr><td>[#row O][O.\"ITEM\"]</td><td>[O.\"SUMMA\" | money]</td></tr></table>"
                                      "<p>[#end]</p>")),
                   QStringLiteral("host.tdr"));
    QVERIFY(r.showReport());          // not prepared yet: the host is not on the screen
    QVERIFY(!r.prepared());
    QVERIFY(host.preview->isPending());
    host.show();
    // Waits in the event loop, because the preparation need not be finished when show() returns.
    QTRY_VERIFY(r.prepared());
    // One page for each of the three clients, since [#each C newpage] starts a new page per
    // record.
    QCOMPARE(host.preview->pageCount(), 3);
    // what the host set up on show is in the pages
    QCOMPARE(pageTexts(*r.prepared()).value(0).value(0), QStringLiteral("Период 01.03.2024 — 31.03.2024"));
    QCOMPARE(child<QLabel>(host.preview, "labelPageCount")->text(), QStringLiteral("из 3"));
    // Pages are counted from 0 in the widget and from 1 in the spin box, so page 1 here reads as 2
    // there.
    host.preview->setCurrentPage(1);
    QCOMPARE(child<QSpinBox>(host.preview, "spinBoxPage")->value(), 2);
    host.preview->setCurrentPage(0);
    testenv::grabTo(&host, QStringLiteral("report_embedded_preview.png"));
}

void TestReportWindows::embeddedPreviewShowsAFailure()
{
    HostWindow host(m_db.connection.get());
    report::Report r;
    link(r);
    r.setPreview(host.preview);
    QStringList failures;
    connect(&r, &report::Report::prepareFailed, this, [&](const QString& m) { failures << m; });
    // The template loads without complaint: the division is evaluated against a record, so the
    // error comes up when pages are prepared, not here.
    r.loadFromText(tdr(QStringLiteral("<p>[#each C]</p><p>[C.\"BALANCE\" / 0]</p><p>[#end]</p>")), QStringLiteral("fail.tdr"));
    // Returns true although the report is going to fail, because the host is still hidden and the
    // work is put off. The failure comes later through prepareFailed, which is why the test
    // collects it from the signal.
    QVERIFY(r.showReport());
    host.show();
    QTRY_COMPARE(failures.size(), 1);
    QVERIFY(failures[0].contains(QStringLiteral("деление на ноль")));
    // The preview quotes the marker at fault, so the user can find it in the template.
    QVERIFY(host.preview->errorText().contains(QStringLiteral("[C.\"BALANCE\" / 0]")));
    QCOMPARE(host.preview->pageCount(), 0);
    QVERIFY(!r.prepared());
}

void TestReportWindows::modalPreview()
{
    // No preview is set on this report, so showReport() opens the modal dialog instead of filling
    // a widget.
    report::Report r;
    link(r);
    r.loadFromText(tdr(QStringLiteral("<p>[#pagefooter]</p><p>Страница [Page] из [TotalPages#]</p><p>[#end]</p>"
                                      "<p>[#each C newpage]</p><p>Клиент: [C.\"NAME\"], остаток [C.\"BALANCE\" | money]</p><p>[#end]</p>")),
                   QStringLiteral("modal.tdr"));
    bool done = false;
    QStringList tools;
    int pages = 0;
    // Must be armed before showReport(), which does not return while the dialog is up. The first
    // function picks out the wanted window by its type, the second works on it, and done tells
    // afterwards that it really appeared.
    testenv::whenModalShows([](QWidget* w) { return qobject_cast<report::ReportPreviewDialog*>(w); },
                            [&](QWidget* w) {
                                auto* d = static_cast<report::ReportPreviewDialog*>(w);
                                // Copied out while the dialog is up, so the checks after
                                // showReport() do not depend on the dialog still existing.
                                pages = d->preview()->pageCount();
                                for (const char* name : {"toolButtonPrint", "toolButtonExport", "toolButtonMail", "toolButtonClose"})
                                    tools << child<QToolButton>(d, name)->text();
                                // A failed QCOMPARE returns from this lambda alone: the failure is
                                // recorded and the picture is skipped, but the test function
                                // carries on.
                                QCOMPARE(child<QToolButton>(d, "toolButtonExport")->menu()->actions().size(),
                                         int(report::exportFormats().size()));
                                testenv::grabTo(d, QStringLiteral("report_modal_preview.png"));
                            },
                            done);
    QVERIFY(r.showReport());
    QVERIFY(done);
    QCOMPARE(pages, 3);
    QCOMPARE(tools, (QStringList{QStringLiteral("Печать"), QStringLiteral("Экспорт"), QStringLiteral("Отправить по почте"),
                                 QStringLiteral("Закрыть")}));
}

void TestReportWindows::designKeepsThePagesShown()
{
    ScopedDialogs dialogs;
    HostWindow host(m_db.connection.get());
    report::Report r;
    link(r);
    r.setPreview(host.preview);
    r.loadFromText(tdr(QStringLiteral("<p>Первый вариант</p>")), QStringLiteral("design.tdr"));
    // Shown before showReport(), unlike in the embedded tests above, so the pages are ready as
    // soon as the call returns and no waiting is needed.
    host.show();
    QVERIFY(r.showReport());
    // Kept to compare identity later: the same object must still be in the report and in the
    // preview after the editor has closed.
    const auto shown = r.prepared();
    QVERIFY(shown);
    bool done = false;
    testenv::whenModalShows([](QWidget* w) { return qobject_cast<report::ReportDesigner*>(w); },
                            [](QWidget* w) {
                                auto* d = static_cast<report::ReportDesigner*>(w);
                                // Types at the end of the last paragraph, so "Первый вариант"
                                // becomes "Первый вариант, исправленный" and the document counts
                                // as modified.
                                QTextCursor c(d->editor()->document()->lastBlock());
                                c.movePosition(QTextCursor::EndOfBlock);
                                c.insertText(QStringLiteral(", исправленный"));
                            },
                            done);
    // The answer has to be in place before design(), which asks on closing. No concerns the file
    // alone: the edited text still reaches the report, as templateText() shows below.
    dialogs->answers = {report::Dialogs::Answer::No};   // leave without saving the file
    r.design(&host);
    QVERIFY(done);
    QCOMPARE(dialogs->questions, QStringList{QStringLiteral("Сохранить изменения в шаблоне?")});
    QCOMPARE(r.prepared(), shown);              // the pages shown are not prepared again
    QCOMPARE(host.preview->report(), shown);
    QVERIFY(r.templateText().contains(QStringLiteral("Первый вариант, исправленный")));
    // The edited text gets onto pages through this explicit call; until then the report keeps the
    // old ones.
    QVERIFY(r.prepareReport());
    QCOMPARE(pageTexts(*r.prepared()).value(0), QStringList{QStringLiteral("Первый вариант, исправленный")});
}

void TestReportWindows::editorOffersTheHostsNames()
{
    ado::Query closed(m_db.connection.get());   // never opened: the server describes it
    closed.setSql(QStringLiteral("SELECT ID, NAME, PASWORD FROM R_CLIENT"));
    report::Report r;
    link(r);
    // A hidden field must not be offered in the editor, although the query selects it.
    r.addDataSet(QStringLiteral("U"), &closed, QStringLiteral("Пользователь"))->setHiddenFields({QStringLiteral("PASWORD")});
    report::ReportDesigner d(&r);
    auto* tree = child<QTreeWidget>(&d, "treeWidgetNames");
    // The data sets are the first top-level group of the tree, with the sets below it in the order
    // they were added.
    QTreeWidgetItem* data = tree->topLevelItem(0);
    QCOMPARE(data->text(0), QStringLiteral("Наборы данных"));
    QCOMPARE(data->childCount(), 3);
    QCOMPARE(data->child(0)->text(0), QStringLiteral("C — Клиенты"));
    QTreeWidgetItem* user = data->child(2);
    QStringList fields;
    for (int i = 0; i < user->childCount(); ++i)
        fields << user->child(i)->text(0);
    // Lower case although the SQL has capitals: the names come from the server, which folds
    // unquoted identifiers. Three columns are selected and two are listed, PASWORD being hidden.
    QCOMPARE(fields, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    QVERIFY(!closed.active());
    // functions with their descriptions; a double click inserts
    QTreeWidgetItem* propis = nullptr;
    // The search has to be recursive because functions sit below their category nodes.
    for (QTreeWidgetItem* item : tree->findItems(QStringLiteral("function PROPIS"), Qt::MatchStartsWith | Qt::MatchRecursive))
        propis = item;
    QVERIFY(propis);
    QCOMPARE(propis->parent()->text(0), QStringLiteral("Числа прописью"));
    tree->setCurrentItem(propis);
    QCOMPARE(child<QLabel>(&d, "labelDescription")->text(), QStringLiteral("Выводит число прописью"));
    d.newTemplate();
    // Emits the signal directly in place of a mouse double click. Child 1 is the field name, so
    // [U."name"] is inserted.
    Q_EMIT tree->itemDoubleClicked(user->child(1), 0);
    QVERIFY(d.editor()->toPlainText().contains(QStringLiteral("[U.\"name\"]")));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    testenv::grabTo(&d, QStringLiteral("report_editor.png"));
}

void TestReportWindows::editorChecksMarkersAndPage()
{
    ScopedDialogs dialogs;
    report::Report r;
    link(r);
    report::ReportDesigner d(&r);
    d.newTemplate();
    // The three inserts land in paragraphs of their own; the comparisons of block text below rely
    // on that.
    d.insertText(QStringLiteral("Клиенты"));
    d.insertText(QStringLiteral("[#each C]"));
    d.insertText(QStringLiteral("[C.\"NOPE\"]"));
    // the markers first: [#each] is not closed
    QVERIFY(!d.checkTemplate());
    QCOMPARE(dialogs->messages.size(), 1);
    QVERIFY(dialogs->messages[0].contains(QStringLiteral("[#end]")));
    QCOMPARE(d.editor()->textCursor().block().text(), QStringLiteral("[#each C]"));   // the cursor on the fault
    // The failed check has left the cursor on the [#each C] paragraph. Without moving it to the
    // end, [#end] would go in there and close the loop before the field marker.
    QTextCursor end(d.editor()->document());
    end.movePosition(QTextCursor::End);
    d.editor()->setTextCursor(end);
    d.insertText(QStringLiteral("[#end]"));
    // then the names, against the host's data sets
    QVERIFY(!d.checkTemplate());
    QVERIFY(dialogs->messages.back().contains(QStringLiteral("неизвестное поле «NOPE»")));
    QCOMPARE(d.editor()->textCursor().block().text(), QStringLiteral("[C.\"NOPE\"]"));
    QVERIFY(child<QLabel>(&d, "labelStatus")->text().contains(QStringLiteral("NOPE")));
    // The check has put the cursor on the faulty paragraph, so selecting the block under it takes
    // exactly that marker. For a block that is not the first, Qt's selection also includes the
    // break before it, hence the "\n" at the start of the replacement; without it the marker would
    // join the [#each C] line.
    QTextCursor c = d.editor()->textCursor();
    c.select(QTextCursor::BlockUnderCursor);
    c.insertText(QStringLiteral("\n[C.\"NAME\"]"));
    QVERIFY(d.checkTemplate());
    QVERIFY(child<QLabel>(&d, "labelStatus")->text().contains(QStringLiteral("Ошибок не найдено")));
    // page settings change the first paragraph and the width of the page in the editor
    const int portrait = d.editor()->lineWrapColumnOrWidth();
    // Stands in for the page setup dialog: it changes the settings in place, and returning true
    // accepts them.
    dialogs->onPageSetup = [](report::PageSetup& p) {
        p.paper = QPageSize::A5;
        p.landscape = true;
        p.left = 15;
        return true;
    };
    d.pageSettings();
    // The 15 is the left value set above; the three tens were not touched by the hook. The
    // settings live in the template text itself, so they are saved with it, and the check below
    // must accept this line.
    QCOMPARE(d.editor()->document()->begin().text(), QStringLiteral("[#report 1 A5 landscape 15 10 10 10]"));
    QVERIFY(d.editor()->lineWrapColumnOrWidth() != portrait);
    QVERIFY(d.checkTemplate());
    // the preview runs on the host's data
    bool done = false;
    int pages = 0;
    testenv::whenModalShows([](QWidget* w) { return qobject_cast<report::ReportPreviewDialog*>(w); },
                            [&](QWidget* w) { pages = static_cast<report::ReportPreviewDialog*>(w)->preview()->pageCount(); },
                            done);
    d.previewReport();
    QVERIFY(done);
    // No newpage in this loop, so the clients share a single page.
    QCOMPARE(pages, 1);
    QVERIFY(!r.prepared());   // the host's own pages are not touched
}

void TestReportWindows::editorAsksBeforeLosingChanges()
{
    ScopedDialogs dialogs;
    report::Report r;
    link(r);
    const QString file = m_dir.filePath(QStringLiteral("asked.tdr"));
    {
        // The inner scope destroys this editor before the next one opens the saved file, so the
        // second editor starts with no state from the first.
        report::ReportDesigner d(&r);
        d.show();
        d.insertText(QStringLiteral("Изменение"));
        dialogs->answers = {report::Dialogs::Answer::Cancel};
        d.reject();
        QVERIFY(d.isVisible());                 // cancelled: nothing lost
        dialogs->answers = {report::Dialogs::Answer::Yes};
        // Drops ".tdr", so the dialog returns a name ending in "asked"; the file must still appear
        // as asked.tdr, and fileName() must report the full name.
        dialogs->saveNames = {file.chopped(4)};  // the suffix is added
        d.reject();
        QVERIFY(!d.isVisible());
        // One question for each reject(): the first cancelled, the second answered Yes.
        QCOMPARE(dialogs->questions.size(), 2);
        QVERIFY(QFile::exists(file));
        QCOMPARE(d.fileName(), file);
    }
    {
        report::ReportDesigner d(&r);
        QVERIFY(d.openFile(file));
        QVERIFY(d.editor()->toPlainText().contains(QStringLiteral("Изменение")));
        d.insertText(QStringLiteral(" ещё"));
        dialogs->answers = {report::Dialogs::Answer::No};
        // Called directly it asks nothing, even with changes in the text: the count below is still
        // two after this call and the next. The No prepared above is therefore not used up.
        d.newTemplate();                         // through the button, which asks first
        QVERIFY(d.openFile(file));               // asks nothing: New left it unmodified
        QCOMPARE(dialogs->questions.size(), 2);
        d.insertText(QStringLiteral(" ещё"));
        dialogs->answers = {report::Dialogs::Answer::Cancel};
        // The text was modified again, so the question comes up and Cancel makes openFile() return
        // false without loading.
        QVERIFY(!d.openFile(file));               // cancelled before the dialog
        QCOMPARE(dialogs->questions.size(), 3);
    }
}

void TestReportWindows::editorTemplatePrintsTheSame()
{
    ScopedDialogs dialogs;
    report::Report r;
    link(r);
    report::ReportDesigner d(&r);
    d.newTemplate();
    QTextEdit* edit = d.editor();
    d.insertText(QStringLiteral("Реестр клиентов на [Date | dd.MM.yyyy]"));
    d.insertText(QStringLiteral("[#each C]"));
    // textCursor() returns a copy. Text inserted through it changes the document, but the editor's
    // own cursor is put in place by setTextCursor() below, and the table goes in there.
    QTextCursor c = edit->textCursor();
    c.insertText(QStringLiteral("Клиент [C.\"NAME\"], код [C.\"CODE\"] "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Bold for this marker alone, so one paragraph mixes two formats; its text must still print as
    // one line, "код RM-0001 (1 прописью)".
    c.insertText(QStringLiteral("[PROPIS(C.\"ID\")]"), bold);
    edit->setTextCursor(c);
    child<QToolButton>(&d, "toolButtonTable")->click();   // 2 x 3
    // Works because inserting the table leaves the editor's cursor inside it; otherwise
    // currentTable() would be null.
    QTextTable* table = edit->textCursor().currentTable();
    QVERIFY(table);
    const QStringList cells = {QStringLiteral("Товар"), QStringLiteral("Кол-во"), QStringLiteral("Сумма"),
                               QStringLiteral("[#row O][O.\"ITEM\"]"), QStringLiteral("[O.\"QTY\"]"), QStringLiteral("[O.\"SUMMA\" | money]")};
    // Fills row by row: index 4 goes to row 1, column 1, which is [O."QTY"]. The [#row O] in the
    // first cell of row 1 repeats that row per order, while the heading row prints once per
    // client.
    for (int i = 0; i < cells.size(); ++i)
        table->cellAt(i / 3, i % 3).firstCursorPosition().insertText(cells[i]);
    // The cursor is still in the table. [#end] has to come after it, so that the loop over the
    // clients takes in the table as well.
    QTextCursor after(edit->document());
    after.movePosition(QTextCursor::End);
    edit->setTextCursor(after);
    d.insertText(QStringLiteral("[#end]"));
    QVERIFY(d.checkTemplate());
    // Taken before saving, so the comparison sets the text held in the editor against what was
    // written and read back.
    const QString inMemory = d.text();
    dialogs->saveNames = {m_dir.filePath(QStringLiteral("made.tdr"))};
    QVERIFY(d.saveAs());

    report::Report fromEditor;
    link(fromEditor);
    fromEditor.loadFromText(inMemory, QStringLiteral("memory"));
    QVERIFY(fromEditor.prepareReport());
    report::Report fromFile;
    link(fromFile);
    QVERIFY(fromFile.loadFromFile(m_dir.filePath(QStringLiteral("made.tdr"))));
    QVERIFY(fromFile.prepareReport());
    // Both reports use the same data sets, so a difference in the pages can come only from saving
    // and loading the template.
    const QList<QStringList> pages = pageTexts(*fromFile.prepared());
    QCOMPARE(pages, pageTexts(*fromEditor.prepared()));
    QString missing;
    QVERIFY2(inOrder(pages.value(0), {QStringLiteral("Реестр клиентов на"),
                                      QStringLiteral("Клиент ООО «Ромашка», код RM-0001 (1 прописью)"),
                                      QStringLiteral("Товар | Кол-во | Сумма"), QStringLiteral("Бумага А4 | 10 | ") + QString::fromUtf8("2\u00A0500,00"),
                                      QStringLiteral("Клиент ИП Петров, код PT-0002 (2 прописью)"),
                                      QStringLiteral("Клиент АО «Вектор»"), QStringLiteral("Карандаш | 7 | 35,00")}, &missing),
             qPrintable(missing + QLatin1Char('\n') + pages.value(0).join(QLatin1Char('\n'))));
    // the same pages in the PDF of either
    report::exportPrepared(*fromFile.prepared(), m_dir.filePath(QStringLiteral("file.pdf")), report::defaultExportOptions(report::ExportFormat::Pdf));
    report::exportPrepared(*fromEditor.prepared(), m_dir.filePath(QStringLiteral("memory.pdf")), report::defaultExportOptions(report::ExportFormat::Pdf));
    // Compares what is read out of the PDFs, not their bytes, which may differ between two
    // exports, for instance in the creation time.
    QCOMPARE(pdfPages(m_dir.filePath(QStringLiteral("file.pdf"))), pdfPages(m_dir.filePath(QStringLiteral("memory.pdf"))));
    keepPage(*fromFile.prepared(), 0, QStringLiteral("report_made_in_editor.png"));
}

// Creates a QApplication, which the widgets of these tests need.
QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
