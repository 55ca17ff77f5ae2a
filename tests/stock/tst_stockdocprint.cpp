// Printing a stock document through its type's template: where the template is found
// (and every refusal with its message and channel), the words functions, the data sets
// a waybill reads, a PDF read back with pdftotext, and the card's own print command
// reaching the preview. Real PostgreSQL, the program's login, offscreen.
#include "DataModuleTestBase.h"
#include "StockWindowHooks.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_StockDocCard.h"
#include "Tfrm_StockDocCardReport.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "report/Export.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include "report/ReportPreviewDialog.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ConstantKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");
// The refusals are compared with what the program says, so these constants must match its wording
// character for character. NoPath is expected in the message window (Info); NoType, WrongPath and
// NoKey in the plain message box.
const QString NoType = QStringLiteral("Не выбран тип документа.");
const QString NoPath = QStringLiteral(
    "Путь к шаблону документа не найден, воспользуйтесь справочником типов складских документов для того, чтобы "
    "выбрать или создать шаблон для текущего документа.");
const QString WrongPath = QStringLiteral(
    "Путь к шаблону документа указан неверно. Проверьте существует ли шаблон на диске Вашего компьютера по указанному "
    "в справочнике [Типы складских документов] пути.");
const QString NoKey = QStringLiteral(
    "Не могу получить доступ к ветке в настройках [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] ");
// The id of the manager seeded in initTestCase. The same id goes to the connection login, to
// CurrentUserId and into document 100's ID_MANAGER, which is why dataSets() expects one name both
// as the responsible person and as the one printing.
constexpr int User = 10;

QString tdr(const QString& body) { return QStringLiteral("<p>[#report 1 A4 portrait 10 10 10 10]</p>") + body; }

// Flattens a prepared report into one string per page, so the list's size is the page count.
// Within a page the order is header, body, footer, one text line per paragraph or table row.
QStringList pageTexts(const report::PreparedReport& r)
{
    QStringList pages;
    for (const report::PageContents& page : r.contents()) {
        QStringList out;
        for (const QList<report::Piece>* pieces : {&page.header, &page.body, &page.footer})
            for (const report::Piece& piece : *pieces) {
                if (piece.kind == report::Piece::Kind::Paragraph)
                    out << piece.paragraph.text();
                // Runs for each piece whatever its kind: a piece without rows adds nothing here.
                // Cells are joined with '|', so a row of two cells reads "Товар|Кол-во".
                for (const report::TableRow& row : piece.rows) {
                    QStringList cells;
                    for (const report::Cell& c : row.cells)
                        cells << c.text();
                    out << cells.join(u'|');
                }
            }
        pages << out.join(u'\n');
    }
    return pages;
}

} // namespace

// Most tests follow one path: write a template into the temporary folder, point document type 1 at
// it, build a print window whose card dataset holds a seeded document, load, prepare, then compare
// the page texts. The database is seeded once in initTestCase and shared by the tests, while the
// message script and the configuration are renewed before each test or data row.
// templateResolution() skips the stored type and feeds the loader a dataset of its own.
class TestStockDocPrint : public DataModuleTestBase {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // Returns the full path, as DIR_REPORT needs it. The file is closed when f goes out of scope,
    // so the text is on disk before a caller can load it. An existing file of that name is
    // replaced, which lets each data row write the same names again.
    QString writeTemplate(const QString& name, const QString& html)
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(name));
        f.write(html.toUtf8());
        return path(name);
    }
    // a print window whose hidden card stands on stored document `docId`
    std::unique_ptr<Tfrm_StockDocCardReport> windowOn(int docId, const QString& words = QString())
    {
        auto w = std::make_unique<Tfrm_StockDocCardReport>(nullptr);
        // The card is never shown here; its document dataset is simply pointed at the wanted row.
        // Closing it first drops whatever query it held before the SQL is replaced.
        ado::Query* doc = w->StockDocCard->ADOQueryStockDoc;
        doc->close();
        doc->setSql(QStringLiteral("SELECT * FROM LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = %1").arg(docId));
        doc->open();
        // Nothing in this helper works out the amount in words, so the text is put into the card's
        // edit by hand. dataSets() expects to read it back unchanged as SUMMA_PROPIS.
        w->StockDocCard->ui->Edit_summa_propis->setText(words);
        return w;
    }
    // Changes type 1, which both seeded documents use. A null QString is stored as NULL, while an
    // empty but non-null one would be stored as ''. The new values stay in the table, so the tests
    // that print through the stored type call this first instead of counting on what an earlier
    // one left.
    void setType(const QString& key, const QString& dir)
    {
        exec(QStringLiteral("UPDATE LIST_SPR_STOCK_DOC_TYPE SET KEY_REPORT = %1, DIR_REPORT = %2 WHERE ID_STOCK_DOC_TYPE = 1")
                 .arg(key.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(key),
                      dir.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(dir)));
    }
    // the pages of the document printed with the template file
    QStringList printed(int docId, const QString& file, const QString& words = QString())
    {
        setType(QString(), file);
        auto w = windowOn(docId, words);
        // A refused load comes back as a single "page" holding the messages said, so the check
        // that fails in the caller shows the reason instead of an empty text.
        if (!w->LoadStockDocReportData())
            return {QStringLiteral("not loaded: ") + script.texts().join(u'|')};
        w->frxReportStockDoc->prepareReport();
        return pageTexts(*w->frxReportStockDoc->prepared());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here ends initTestCase, and QtTest then runs none of the tests, since they
        // would have nowhere to put their templates.
        QVERIFY(m_dir.isValid());
        // The expected texts use Russian number forms, such as 1 234,50 with a no-break space and
        // a comma, so the locale is fixed here instead of being taken from the machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        openDatabase(stock::InstallStockWindows);
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO TIP_USERS (ID_TIP, DISCRIPT_TIP_USERS) VALUES (1, 'Менеджер')");
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1, DISCRIPT_GROUP2, ID_TIP) VALUES (1, 'Продажи', 'Отдел продаж', 1)");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP, TIP, SIP_LOGIN) VALUES "
             "(10, 'Анна Смирнова', 'anna', 'True', 1, 1, '101')");
        exec("SELECT SET_MANAGER_PASSWORD(10, 'секрет')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО «Ромашка»', 10, 0)");
        // Persons 1 and 2 have two phones and two e-mails each, which makes the combinations
        // counted in dataSets(). Person 3 is marked as trash but still has a phone, so a query
        // that forgot the mark could bring the name into the print.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(1, 1, 'Иванов', 0), (2, 1, 'Петров', 0), (3, 1, 'Удаленный', 1)");
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, ID_CONTACT_MAN, TELEPHONE) VALUES "
             "(1, 1, '111'), (1, 1, '112'), (1, 2, '221'), (1, 2, '222'), (1, 3, '333')");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, ID_CONTACT_MAN, EMAIL) VALUES "
             "(1, 1, 'a@x.ru'), (1, 1, 'b@x.ru'), (1, 2, 'c@x.ru'), (1, 2, 'd@x.ru')");
        exec("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, FULL_NAME, KR_NAME) VALUES (1, 'ООО «Своя»', 'Своя')");
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, FULL_NAME, KR_NAME) VALUES (5, 1, 'ООО «Ромашка» полное', 'Ромашка')");
        // No key is given for this row or the next. Document 100 looks both keys up with a
        // subselect and LIMIT 1, which is unambiguous while this setup adds one row to each table.
        exec("INSERT INTO LIST_SPR_OSNOV_DOC (OSNOV_DOC, DIR_NAME) VALUES ('Доверенности №5', 'Кузнецов')");
        exec("INSERT INTO LIST_SPR_OSNOV_DOC_COMPANY (ID_COMPANY, OSNOV_DOC_COMPANY) VALUES (1, 'Устава')");
        exec("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной склад')");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED) VALUES "
             "(1, 'Накладная', 2, 1)");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Проведен', 1)");
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT) VALUES (7, 'Кабель ВВГ'), (8, 'Розетка')");
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (1, 'Счет')");
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, SUMMA) VALUES (1, 1, 1, 'С-7', 1234.5)");
        // document 100 on sales document 1, document 101 on none
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, ID_COMPANY, "
             "NUM_DOC, DATE_DOC, ID_CURRENCY, ID_MANAGER, ID_DOC, ID_SPR_REQUIS, ID_REQUIS_COMPANY, NA_OSNOV_COMPANY, "
             "NA_OSNOV_CLIENT, ID_CONTACT_MAN) SELECT 100, 1, 1, 1, 1, 'Н-15', '2026-05-10', 1, 10, 1, 1, 5, "
             "(SELECT LIST_OSNOV FROM LIST_SPR_OSNOV_DOC LIMIT 1), (SELECT LIST_OSNOV FROM LIST_SPR_OSNOV_DOC_COMPANY LIMIT 1), 2");
        // ID_DOC, the manager, the date, the requisites and the contact person are all left out,
        // so printing 101 shows that the data sets can be empty without stopping the report.
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, ID_COMPANY, "
             "NUM_DOC, ID_CURRENCY) VALUES (101, 1, 1, 1, 1, 'Н-16', 1)");
        // a kit's component line does not count in the sum
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, PRIM_TOVAR, QNT, PRICE1_NOT_D, PARENT_ID) VALUES "
             "(100, 7, 'Кабель ВВГ', 10, 100, NULL), (100, 8, 'Розетка', 2, 117.25, NULL), (100, 8, 'Розетка в наборе', 1, 5, 1)");
        // The login comes after the seeding because manager 10 must exist and have a password by
        // then. The connect window is given the same user and group, so the program's idea of the
        // current user agrees with the connection.
        testdb::logInAs(DataModule1->ADOConnection1, User);
        frm_ConectWindow->CurrentUserId = User;
        frm_ConectWindow->CurrentGroupId = 1;
    }
    void cleanupTestCase()
    {
        // The window is destroyed and the global pointer cleared while the database is still open;
        // closing comes last.
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // Needed before each data row, not just once: in templateResolution the "machine key
        // missing" row runs after rows that created the key and its value, and it must not find
        // them.
        testenv::isolateConfig();
    }
    void cleanup() { endTest(); }

    // Where the template comes from, and each refusal with its message and channel.
    void templateResolution_data()
    {
        // A null string and an empty one differ in the first two columns: null becomes SQL NULL.
        // In the two message columns an empty string means that nothing may be said on that
        // channel.
        QTest::addColumn<QString>("key");            // KEY_REPORT (null: NULL)
        QTest::addColumn<QString>("dir");            // DIR_REPORT ("good": a template, "bad": malformed)
        QTest::addColumn<int>("machine");            // 0 no machine key, 1 key without the value, 2 key with it
        QTest::addColumn<bool>("closed");            // the types dataset closed
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("plain");          // plain message box (start of it)
        QTest::addColumn<QString>("info");           // message window
        // The path points to a file that does not exist, yet the load succeeds: once the key gives
        // a template, DIR_REPORT does not matter.
        QTest::newRow("key with its value") << "Waybill" << "missing.tdr" << 2 << false << true << "" << "";
        QTest::newRow("key without its value, the path is not tried") << "Waybill" << "good" << 1 << false << false << WrongPath << "";
        // A usable path does not help here either. A filled KEY_REPORT commits the search to the
        // machine settings, and their absence is reported as such.
        QTest::newRow("machine key missing") << "Waybill" << "good" << 0 << false << false << NoKey << "";
        QTest::newRow("both blank") << QString() << QString() << 2 << false << false << "" << NoPath;
        QTest::newRow("spaces only") << "   " << "  " << 2 << false << false << "" << NoPath;
        QTest::newRow("path of a missing file") << QString() << "missing.tdr" << 2 << false << false << WrongPath << "";
        // The machine key is absent in this row, yet NoKey is not expected: a KEY_REPORT of spaces
        // counts as blank, so the search goes straight to the path. The spaces round the path must
        // be dropped before the file is opened.
        QTest::newRow("path of a template, trimmed") << "  " << " good " << 0 << false << true << "" << "";
        // The file exists but its [#each] has no matching [#end], so it is the parsing that fails
        // and not the search. The expected text is only the beginning, as the error's own details
        // follow it.
        QTest::newRow("malformed template") << QString() << "bad" << 0 << false << false
                                            << "Внимание, произошла ошибка при загрузке шаблона: " << "";
        QTest::newRow("types dataset closed") << QString() << "good" << 0 << true << false << NoType << "";
    }
    void templateResolution()
    {
        QFETCH(QString, key);
        QFETCH(QString, dir);
        QFETCH(int, machine);
        QFETCH(bool, closed);
        QFETCH(bool, loaded);
        QFETCH(QString, plain);
        QFETCH(QString, info);
        const QString good = writeTemplate(QStringLiteral("good.tdr"), tdr(QStringLiteral("<p>Накладная</p>")));
        const QString bad = writeTemplate(QStringLiteral("bad.tdr"), tdr(QStringLiteral("<p>[#each Nothing]</p>")));
        if (machine == 1)
            testenv::createSystemKey(ConstantKey);
        // The value's name equals the KEY_REPORT used in the rows, and its data is the full path
        // of the good template. Case 1 above creates the key alone, so the lookup gets one step
        // further than in case 0 and still finds nothing.
        if (machine == 2)
            testenv::writeSystemValue(ConstantKey, QStringLiteral("Waybill"), good);
        // The data rows are built without knowing the temporary folder, so the short words are
        // turned into real paths here. " good " keeps its outer spaces round the full path, which
        // is what the trimming row needs. A null string contains neither word and stays null.
        QString d = dir;
        d.replace(QStringLiteral("good"), good).replace(QStringLiteral("bad"), bad);
        if (d == QLatin1String("missing.tdr"))
            d = path(d);
        // A one-row dataset made from parameters takes the place of the types table, so each row
        // can try its own pair of values without an UPDATE. The casts give both columns a text
        // type even when the parameter is NULL.
        ado::Query types(DataModule1->ADOConnection1);
        types.setSql(QStringLiteral("SELECT CAST(:K AS text) AS KEY_REPORT, CAST(:D AS text) AS DIR_REPORT"));
        types.paramByName(QStringLiteral("K")).setValue(key.isNull() ? QVariant() : QVariant(key));
        types.paramByName(QStringLiteral("D")).setValue(d.isNull() ? QVariant() : QVariant(d));
        if (!closed)
            types.open();
        Tfrm_StockDocCardReport w(nullptr);
        QCOMPARE(w.LoadStockDocTemplate(&types), loaded);
        const QStringList plainSaid = script.texts(TMessageScript::Plain);
        const QStringList infoSaid = script.texts(TMessageScript::Info);
        // Both channels are counted, so a right message sent to the wrong one fails, and so does a
        // second message after the expected one.
        QCOMPARE(plainSaid.size(), plain.isEmpty() ? 0 : 1);
        QCOMPARE(infoSaid.size(), info.isEmpty() ? 0 : 1);
        if (!plain.isEmpty())
            QVERIFY2(plainSaid[0].startsWith(plain), qPrintable(plainSaid[0]));
        if (plain.startsWith(QStringLiteral("Внимание")))
            QVERIFY2(plainSaid[0].contains(QStringLiteral("bad.tdr")), qPrintable(plainSaid[0]));
        if (!info.isEmpty())
            QCOMPARE(infoSaid[0], info);
        // After a refusal the report must hold no template. After a success the three words
        // functions must already be registered, though this test never asks for them: loading does
        // it.
        QCOMPARE(w.frxReportStockDoc->isEmpty(), !loaded);
        if (loaded)
            QCOMPARE(w.frxReportStockDoc->functions().size(), 3);
    }

    // The card's document dataset closed: the type cannot be read.
    void closedCardDataSet()
    {
        // The dataset is closed explicitly, so the type cannot be looked up and the load has to
        // stop with a message before it comes to any template.
        Tfrm_StockDocCardReport w(nullptr);
        w.StockDocCard->ADOQueryStockDoc->close();
        QVERIFY(!w.LoadStockDocReportData());
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{NoType});
        // and a card that is gone
        w.StockDocCard = nullptr;
        // Forgets the first message, so that the comparison below sees only what the missing card
        // causes.
        script.said.clear();
        QVERIFY(!w.LoadStockDocReportData());
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Не определена переменная формы складского документа.")});
    }

    // The three functions as declared, then what each gives.
    void userFunctions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("result");   // "*x": contains x
        // The argument is a Decimal here and text in the other rows with an amount, so both forms
        // have to be accepted. Zero gives an empty string, not the word for zero.
        QTest::newRow("PROPIS of 0") << "PROPIS" << QVariantList{QVariant::fromValue(ado::Decimal::fromString("0").value())} << "";
        // The argument has a space between the thousands and the expected value is computed from
        // the text without it, so the row passes only if the space is ignored. DataModule1 is
        // usable here because QtTest calls data functions after initTestCase.
        QTest::newRow("PROPIS of 1 234,5") << "PROPIS" << QVariantList{QStringLiteral("1 234,5")}
                                           << DataModule1->NumberTextToWords(QStringLiteral("1234,5"));
        QTest::newRow("PROPIS_SUMM with currency 0") << "PROPIS_SUMM" << QVariantList{QStringLiteral("100"), 0} << "";
        QTest::newRow("PROPIS_SUMM of 0") << "PROPIS_SUMM" << QVariantList{QStringLiteral("0"), 1} << "";
        QTest::newRow("PROPIS_SUMM in roubles") << "PROPIS_SUMM" << QVariantList{QStringLiteral("1234,50"), 1}
                                                << "*рубля";
        QTest::newRow("another name") << "SOMETHING" << QVariantList{1} << "";
    }
    void userFunctions()
    {
        QFETCH(QString, name);
        QFETCH(QVariantList, args);
        QFETCH(QString, result);
        Tfrm_StockDocCardReport w(nullptr);
        // Called directly, as no template is loaded in this test. The order of registration, the
        // declarations and the description are then compared literally, so a change to any of them
        // must be repeated here.
        w.RegisterAmountInWordsFunctions();
        const QList<report::FunctionInfo> f = w.frxReportStockDoc->functions();
        QCOMPARE(f.size(), 3);
        QCOMPARE(f[0].declaration, QStringLiteral("function PROPIS(Nubber:sring):string"));
        QCOMPARE(f[1].declaration, QStringLiteral("function PROPIS_PAGE(Nubber:sring):string"));
        QCOMPARE(f[2].declaration, QStringLiteral("function PROPIS_SUMM(Nubber:sring,Currency:Integer):string"));
        QCOMPARE(f[2].description, QStringLiteral("Выводит сумму прописью с указанием валюты"));
        QCOMPARE(f[0].category, QStringLiteral("Числа прописью"));
        // Calls the handler by name, the way a report would. An unknown name has to give an empty
        // result, as the "another name" row expects.
        const QString got = w.frxReportStockDocUserFunction(name, args).toString();
        if (result.startsWith(u'*'))
            QVERIFY2(got.contains(result.mid(1)), qPrintable(got));
        else
            QCOMPARE(got, result);
    }

    // PROPIS_PAGE gives the page count on every page of a three-page report.
    void pageCountInWords()
    {
        // The header block is repeated on each page and newpage starts a page for each line of the
        // document. Document 100 has three lines, the kit's component included, hence three pages.
        // The 0 passed to PROPIS_PAGE does not affect the words, which come from the finished page
        // count.
        const QString file = writeTemplate(QStringLiteral("pages.tdr"), tdr(QStringLiteral(
            "<p>[#pageheader]</p><p>Листов: [PROPIS_PAGE(0)]</p><p>[#end]</p>"
            "<p>[#each DatasetListTovarDoc newpage]</p><p>[DatasetListTovarDoc.\"PRIM_TOVAR\"]</p><p>[#end]</p>")));
        const QStringList pages = printed(100, file);
        QCOMPARE(pages.size(), 3);
        for (const QString& page : pages)
            QVERIFY2(page.contains(QStringLiteral("Листов: три")), qPrintable(page));
    }

    // What a waybill reads: the header, lines with their catalogue rows, the amounts and
    // words, contact persons by combination, requisites and signing bases, the users.
    void dataSets()
    {
        // One template reads all the data sets at once, so a renamed data set or field breaks this
        // test. [Line] numbers the records of the loop from 1, and Count() gives the number of
        // rows in a data set.
        const QString file = writeTemplate(QStringLiteral("waybill.tdr"), tdr(QStringLiteral(
            "<p>Накладная № [DataSet_StockDoc.\"NUM_DOC\"] ([DataSet_StockDoc.\"DOC_TYPE_NAME\"], "
            "[DataSet_StockDoc.\"ENTITY_NAME\"], [DataSet_StockDoc.\"STOCK_NAME\"]) на основании "
            "[DataSet_StockDoc.\"NUMBER_DOC_FULL\"]</p>"
            "<p>[#each DatasetListTovarDoc]</p><p>Строка [Line]: [DatasetListTovarDirectory.\"DISCRIPTION_TOVAT\"] x "
            "[DatasetListTovarDoc.\"QNT\" | %g]</p><p>[#end]</p>"
            "<p>Сумма [DataSetDataSummaValuta.\"SUMMA_DOC\" | money] [DataSetDataSummaValuta.\"CURRENCY_NAME\"]: "
            "[DataSetDataSummaValuta.\"SUMMA_PROPIS\"]</p>"
            "<p>Основание: [Count(Dataset_NA_OASNOV_DOC)] [Dataset_NA_OASNOV_DOC.\"NUMBER_DOC\"]</p>"
            "<p>Лиц: [Count(DataSet_AllContactMen)]</p>"
            "<p>[#each DataSet_AllContactMen]</p><p>[DataSet_AllContactMen.\"CONTACT_MAN_NAME\"] "
            "[DataSet_AllContactMen.\"TELEPHONE\"] [DataSet_AllContactMen.\"EMAIL\"]</p><p>[#end]</p>"
            "<p>Поставщик [DataSetRequisite.\"KR_NAME\"] по [DataSetDover.\"OSNOV_DOC\"], покупатель "
            "[DataSetRequisiteYur.\"KR_NAME\"] по [DataSetDoverClient.\"OSNOV_DOC_COMPANY\"]</p>"
            "<p>Кому: [DatasetContactMan.\"CONTACT_MAN_NAME\"]; ответственный [Dataset_MANAGER_OTVET.\"MANAGER_NAME\"], "
            "печатает [Dataset_user.\"MANAGER_NAME\"] ([Dataset_user.\"DISCRIPT_GROUP1\"])</p>")));
        const QString words = QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 копеек");
        const QString page = printed(100, file, words).join(u'\n');
        QVERIFY2(page.contains(QStringLiteral("Накладная № Н-15 (Накладная, Расход, Основной склад) на основании Счет С-7")),
                 qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Строка 1: Кабель ВВГ x 10")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Строка 2: Розетка x 2")), qPrintable(page));
        // The sum is 10 x 100 + 2 x 117.25 = 1234.50. With the kit's component line, 1 x 5, it
        // would be 1239.50. The words after the colon are the text given to the card's edit.
        QVERIFY2(page.contains(QStringLiteral("Сумма 1\u00A0234,50 Российский рубль: ") + words), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Основание: 1 С-7")), qPrintable(page));
        // 2 persons x 2 phones x 2 e-mails; the person in the recycle bin is not printed
        QVERIFY2(page.contains(QStringLiteral("Лиц: 8")), qPrintable(page));
        // Both of this person's phones begin with 11, so the search finds each of the four rows:
        // 111 and 112, each with two e-mails.
        QCOMPARE(page.count(QStringLiteral("Иванов 11")), 4);
        QVERIFY(!page.contains(QStringLiteral("Удаленный")));
        QVERIFY2(page.contains(QStringLiteral("Поставщик Своя по Доверенности №5, покупатель Ромашка по Устава")),
                 qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Кому: Петров; ответственный Анна Смирнова, печатает Анна Смирнова (Продажи)")),
                 qPrintable(page));
        // a document without a sales document
        const QString other = printed(101, file).join(u'\n');
        // Document 101 has no ID_DOC, so the count is 0 and the field after it prints as nothing,
        // leaving only the space between them.
        QVERIFY2(other.contains(QStringLiteral("Основание: 0 ")), qPrintable(other));
        QVERIFY(other.contains(QStringLiteral("Накладная № Н-16")));
    }

    // The users' rows never offer the password.
    void noPasswordColumn()
    {
        const QString file = writeTemplate(QStringLiteral("secret.tdr"),
                                           tdr(QStringLiteral("<p>[Dataset_MANAGER_OTVET.\"PASWORD\"]</p>")));
        setType(QString(), file);
        auto w = windowOn(100);
        // The load itself succeeds: field names are looked up only when the report is prepared, so
        // the refusal is expected there, as an exception.
        QVERIFY(w->LoadStockDocReportData());
        try {
            w->frxReportStockDoc->prepareReport();
            // Reached only if prepareReport() did not throw. QFAIL returns from the test, so the
            // failure cannot be missed.
            QFAIL("a template reading the password was prepared");
        } catch (const report::TemplateError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("неизвестное поле «PASWORD»")), e.what());
        }
    }

    // The waybill to PDF, read back.
    void waybillToPdf()
    {
        // [#row] repeats its table row for each line of the document. The words function takes the
        // currency from the document itself, where ID_CURRENCY is 1, hence the roubles checked at
        // the end.
        const QString file = writeTemplate(QStringLiteral("pdf.tdr"), tdr(QStringLiteral(
            "<p>Расходная накладная № [DataSet_StockDoc.\"NUM_DOC\"]</p>"
            "<table border=\"1\"><tr><td>Товар</td><td>Кол-во</td></tr>"
            "<tr><td>[#row DatasetListTovarDoc][DatasetListTovarDoc.\"PRIM_TOVAR\"]</td>"
            "<td>[DatasetListTovarDoc.\"QNT\" | %g]</td></tr></table>"
            "<p>[PROPIS_SUMM(DataSetDataSummaValuta.\"SUMMA_DOC\", DataSet_StockDoc.\"ID_CURRENCY\")]</p>")));
        setType(QString(), file);
        auto w = windowOn(100);
        QVERIFY(w->LoadStockDocReportData());
        QVERIFY(w->frxReportStockDoc->prepareReport());
        const QString pdf = path(QStringLiteral("waybill.pdf"));
        report::exportPrepared(*w->frxReportStockDoc->prepared(), pdf, report::defaultExportOptions(report::ExportFormat::Pdf));
        QProcess p;
        // The "-" sends the text to standard output, where it is read back. The tool must be on
        // the PATH: if it cannot start, waitForFinished returns false and the test fails at the
        // next line.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Расходная накладная № Н-15")), qPrintable(text));
        // The names are looked for separately because the spacing between table columns is up to
        // pdftotext.
        QVERIFY2(text.contains(QStringLiteral("Кабель ВВГ")) && text.contains(QStringLiteral("Розетка")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("рубля")), qPrintable(text));
    }

    // The card's print: the preview opens on the document (grabbed); without a
    // template nothing opens and the card's message says why.
    void printFromCard()
    {
        const QString file = writeTemplate(QStringLiteral("card.tdr"), tdr(QStringLiteral(
            "<p><b>Расходная накладная № [DataSet_StockDoc.\"NUM_DOC\"]</b> от [DataSet_StockDoc.\"DATE_DOC\" | dd.MM.yyyy]</p>"
            "<p>Покупатель: [DataSet_StockDoc.\"COMPANY_NAME\"]</p>"
            "<table border=\"1\" cellpadding=\"3\"><tr><td>№</td><td>Товар</td><td>Кол-во</td></tr>"
            "<tr><td>[#row DatasetListTovarDoc][Line]</td><td>[DatasetListTovarDoc.\"PRIM_TOVAR\"]</td>"
            "<td>[DatasetListTovarDoc.\"QNT\" | %g]</td></tr></table>"
            "<p>Всего: [DataSetDataSummaValuta.\"SUMMA_DOC\" | money] ([PROPIS_SUMM(DataSetDataSummaValuta.\"SUMMA_DOC\", 1)])</p>"
            "<p>Листов: [PROPIS_PAGE(0)]</p>")));
        setType(QString(), file);
        auto w = windowOn(100);
        bool shown = false;
        // The handler has to be set before PrintStockDoc(), since the preview is modal and the
        // call does not return while it is open. The events are processed after the resize so that
        // the picture shows the new layout.
        testenv::whenModalShows([](QWidget* d) { return qobject_cast<report::ReportPreviewDialog*>(d) != nullptr; },
                                [](QWidget* d) {
                                    d->resize(900, 700);
                                    QApplication::processEvents();
                                    testenv::grabTo(d, QStringLiteral("stockdoc_print_preview.png"));
                                },
                                shown);
        w->PrintStockDoc();
        QVERIFY(shown);
        QVERIFY(script.texts().isEmpty());
        // The prepared pages are still held by the report after the preview has closed, so they
        // can be read here.
        const QString text = pageTexts(*w->frxReportStockDoc->prepared()).join(u'\n');
        QVERIFY2(text.contains(QStringLiteral("Листов: один")), qPrintable(text));
        // no template: the card says it, no preview
        setType(QString(), QString());
        auto again = windowOn(100);
        bool shownAgain = false;
        // This flag is checked once, at the end, and so covers both cases below: no template, and
        // a template that cannot be prepared.
        testenv::whenModalShows([](QWidget* d) { return qobject_cast<report::ReportPreviewDialog*>(d) != nullptr; },
                                [](QWidget*) {}, shownAgain);
        again->PrintStockDoc();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{NoPath});
        // a template reading a field the document has not: the error names the file and the line
        setType(QString(), writeTemplate(QStringLiteral("wrong.tdr"), tdr(QStringLiteral(
            "<p>Накладная</p><p>[DataSet_StockDoc.\"NO_SUCH_FIELD\"]</p>"))));
        script.said.clear();
        auto wrong = windowOn(100);
        wrong->PrintStockDoc();
        // Lets pending events run first, so a preview or a message that was merely queued would
        // still be noticed by the checks that follow.
        QCoreApplication::processEvents();
        QVERIFY(!shownAgain);
        const QStringList plain = script.texts(TMessageScript::Plain);
        QCOMPARE(plain.size(), 1);
        // This text ends in a full stop and a line break, whereas a template that fails to parse
        // is reported with a colon. Here the file loads and the unknown field is found later,
        // while preparing.
        QVERIFY2(plain[0].startsWith(QStringLiteral("Внимание, произошла ошибка при загрузке шаблона.\n")), qPrintable(plain[0]));
        QVERIFY2(plain[0].contains(QStringLiteral("wrong.tdr")) && plain[0].contains(QStringLiteral("строка 3")),
                 qPrintable(plain[0]));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below, after the
// class is complete.
QTEST_MAIN(TestStockDocPrint)
#include "tst_stockdocprint.moc"
