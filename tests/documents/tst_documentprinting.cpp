// Document printing from the card: each template kind and every refusal of the print
// command, the report data sets reached by a template (and the users' secrets refused),
// the amounts-in-words functions, the values of the Word tags, the .docx fill with its
// goods tables (read back with python-docx), the tag list with its filter, export and
// test fill, and the document types list's template commands on its hidden card.
// Real PostgreSQL, the program's login, offscreen; templates are made by the test.
#include "DataModuleTestBase.h"
#include "DocumentCardLinks.h"
#include "DocumentHooks.h"
#include "DocumentLinesTable.h"
#include "FixtureWindows.h"
#include "StockWindowHooks.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_ListSprTegsMsWord.h"
#include "Tfrm_SelectTipDocuments.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "office/DocumentOutput.h"
#include "office/DocxDocument.h"
#include "registry/Registry.h"
#include "report/Export.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreviewDialog.h"
#include "ui_Tfrm_InsertDoc.h"
#include "ui_Tfrm_ListSprTegsMsWord.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <limits>
#include <memory>

namespace {

// The query behind ListQuery, whose current row tells the card which document to show. The type
// and the contact come by LEFT JOIN, so a document without a contact, such as 2 and 3 of the
// fixture, stays in the result and locate() on ID_DOC can find it.
const QString ListSql = QStringLiteral(
    "SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT, LIST_CONTACT_MAN.CONTACT_MAN_NAME FROM LIST_DOCUMENTS\n"
    " LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC\n"
    " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_DOCUMENTS.ID_CONTACT_MAN\n"
    "ORDER BY LIST_DOCUMENTS.ID_DOC");
// Must equal the ID_MANAGER of the row initTestCase puts into MANAGERS: the connection's login and
// frm_ConectWindow->CurrentUserId are both set from it, and the documents carry 10 as their
// manager.
constexpr int User = 10;
// setMachineValue writes under this key. The same path stands inside NoRegistryKey below, so a
// changed key has to be changed in both.
const QString ConstantKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");
// Compared whole by kinds(), so the blank at the end counts.
const QString NoRegistryKey = QStringLiteral(
    "Не могу получить доступ к ветке в реестре Windows [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] ");
// This text and WrongPath tell two refusals apart: NoPath is for a type whose path is empty (type
// 10), WrongPath for a path that names no file (type 9). kinds() compares both in full.
const QString NoPath = QStringLiteral(
    "Путь к шаблону документа не найден, воспользуйтесь справочником типов документов, для того чтобы выбрать, либо "
    "создать шаблон для выбранного документа.");
const QString WrongPath = QStringLiteral(
    "Путь к шаблону документа указан неверно. Проверьте существует ли шаблон на диске Вашего компьютера по указанному "
    "в справочнике [Типы документов] пути.");
// Only the beginning of the message: the tests check it with startsWith, because the text after it
// depends on the error that stopped the load.
const QString LoadError = QStringLiteral("Внимание, произошла ошибка при загрузке шаблона.");

// Falls back to a lookup through PATH when the usual place has no interpreter. Whichever is taken
// must be able to import openpyxl, which tagList() uses directly, and whatever the fixture script
// needs.
QString python() { return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"); }

// Runs the interpreter to its end and gives back what it printed on standard output. A failure
// ends the whole test program through qFatal: QVERIFY cannot be used in a function that returns a
// value, and without the fixture file the tests after it would mean nothing.
QByteArray runPython(const QStringList& args)
{
    QProcess p;
    p.start(python(), args);
    // The order matters: waitForFinished is false when the process did not start or took over two
    // minutes, and the exit code has a meaning only after a normal exit, so the exit status is
    // asked before it.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("python3 %s failed: %s", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// Watches for a modal dialog of the kind while it lives: the action runs on it, then
// it is closed. Unlike a watch that outlives the command, nothing is left polling.
class ModalWatch {
public:
    // The watch has to be constructed before the command that opens the dialog, because that
    // command does not return while the dialog is up. The timer still fires then, since a modal
    // dialog runs its own event loop. The lambda holds this, and its connection ends with m_timer,
    // so the watch has to stay where it was built until its scope closes.
    ModalWatch(std::function<bool(QWidget*)> isTarget, std::function<void(QWidget*)> action)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, isTarget, action] {
            // Another modal window, or one not shown yet, is passed over and looked at again 10 ms
            // later. A dialog of the wrong kind is therefore not closed by the watch.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !isTarget(dialog))
                return;
            // Stopped before the action, which may itself process events, for instance while
            // grabbing a picture; a further tick would otherwise run the action again on the same
            // dialog.
            m_timer.stop();
            action(dialog);
            dialog->reject();
            done = true;
        });
        m_timer.start();
    }
    // Becomes true only after the action ran and the dialog was rejected. It stays false when no
    // matching dialog came up, which is how print() learns that no preview was shown.
    bool done = false;

private:
    QTimer m_timer;
};

// A ready predicate for ModalWatch, as in isA<report::ReportDesigner>. T must be a QObject class
// with its own Q_OBJECT, or qobject_cast cannot tell it from its base.
template <class T>
bool isA(QWidget* w) { return qobject_cast<T*>(w) != nullptr; }

// Puts the report's header paragraph in front of the body, so that the tests write only the
// content of a template. The page layout of all report templates here is set in this one place.
QString tdr(const QString& body) { return QStringLiteral("<p>[#report 1 A4 portrait 10 10 10 10]</p>") + body; }

// Flattens a prepared report into text the tests can search: page by page, header, body and footer
// in that order, one line for a paragraph and one for a table row with its cells joined by a bar.
// A goods row of the invoice becomes "Монтаж & наладка|1|480,00|480,00".
QString preparedText(const report::PreparedReport& r)
{
    QStringList out;
    for (const report::PageContents& page : r.contents())
        for (const QList<report::Piece>* pieces : {&page.header, &page.body, &page.footer})
            for (const report::Piece& piece : *pieces) {
                // The kind is asked only for paragraphs. Rows are walked for each piece, which
                // adds nothing for a piece that has none.
                if (piece.kind == report::Piece::Kind::Paragraph)
                    out << piece.paragraph.text();
                for (const report::TableRow& row : piece.rows) {
                    QStringList cells;
                    for (const report::Cell& c : row.cells)
                        cells << c.text();
                    out << cells.join(u'|');
                }
            }
    return out.join(u'\n');
}

} // namespace

// One database, one user and one set of fixture rows serve all the tests; init and cleanup bracket
// each test with beginTest and endTest. A typical test points a document type at a template with
// setTypePath, opens a document with openDocument, prints it through print() and then looks at the
// preview's text, at LastWordDocument, at the messages in script and at the files caught in
// opened.
class TestDocumentPrinting : public DataModuleTestBase {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The folder for filled documents, inside the temporary directory. It gets its value at the
    // end of initTestCase and is handed to DocumentOutput before each test; kinds() checks that a
    // filled document really lands there.
    QString m_outputs;
    // Declared before card on purpose: the card keeps a bare pointer to this query, and members
    // are destroyed in reverse order, so the card goes first.
    std::unique_ptr<ado::Query> list;
    std::unique_ptr<Tfrm_InsertDoc> card;
    // Takes the place of the desktop for file addresses, so that a document "opened" by the
    // program is only noted here and no office program starts during the tests.
    testenv::UrlCatcher opened;

    // a fixture statement; a failure names the statement
    void exec(const QString& sql)
    {
        // Replaces the base class's exec under the same name, so fixture errors come with their
        // SQL. The statement is cut to 300 characters because one of the inserts carries a name of
        // 10,000. qFatal ends the run instead of letting later tests fail on missing rows.
        try {
            DataModuleTestBase::exec(sql);
        } catch (const std::exception& e) {
            qFatal("%s\n%s", e.what(), qPrintable(sql.left(300)));
        }
    }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // Has the fixture script build a template of the named kind in the temporary directory and
    // returns its path. The extra arguments follow the file name; the kinds made with tags take
    // there the path of a text file listing them.
    QString makeDocx(const QString& kind, const QString& name, const QStringList& extra = {})
    {
        runPython(QStringList{QStringLiteral(TAVRIN_PRINT_FIXTURES), QStringLiteral("make"), kind, path(name)} + extra);
        return path(name);
    }
    // Reads a document back through the fixture script as JSON: "paragraphs" is an array of texts,
    // "tables" an array of tables made of rows of cells. Output that is not JSON gives an empty
    // object, from which paragraphs() and table() make empty lists.
    static QJsonObject dump(const QString& file)
    {
        return QJsonDocument::fromJson(runPython({QStringLiteral(TAVRIN_PRINT_FIXTURES), QStringLiteral("dump"), file})).object();
    }
    static QStringList paragraphs(const QJsonObject& d)
    {
        QStringList out;
        for (const QJsonValue& v : d.value(u"paragraphs").toArray())
            out << v.toString();
        return out;
    }
    // The rows of one table, counted from 0 in the order of the dump. An index past the last table
    // gives an empty list, not an error, so callers compare the size before they use a row.
    static QList<QStringList> table(const QJsonObject& d, int index)
    {
        QList<QStringList> rows;
        for (const QJsonValue& row : d.value(u"tables").toArray().at(index).toArray()) {
            QStringList cells;
            for (const QJsonValue& c : row.toArray())
                cells << c.toString();
            rows << cells;
        }
        return rows;
    }
    // Written as UTF-8, over an earlier file of the same name. A failed QVERIFY leaves only this
    // helper: the test is marked failed but its next lines still run.
    void writeTemplate(const QString& name, const QString& html)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(html.toUtf8());
    }
    // A null key is stored as SQL NULL, while any other string is stored in quotes, blanks
    // included: that is how a test tells "no key" from a key of blanks. A null file becomes an
    // empty DIR_DOC, not NULL.
    void setTypePath(int type, const QString& file, const QString& key = QString())
    {
        // The first arg fills %1 and %2 in one pass, so a percent sign followed by a digit in the
        // path is not taken for a placeholder; the type's number then takes %3.
        exec(QStringLiteral("UPDATE TIP_DOCUMENTS SET DIR_DOC = '%1', KEY_DOC = %2 WHERE ID_TIP_DOCUMENT = %3")
                 .arg(file, key.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + key + QLatin1Char('\''))
                 .arg(type));
    }
    // Opens the card on a stored document the way the documents list does: the list's current row
    // says which one. Document number, query and flags are set before show(). The returned pointer
    // is owned by card and is dead after the next openDocument or cleanup.
    Tfrm_InsertDoc* openDocument(int doc)
    {
        // The old card goes before its query is replaced, since it still points to it.
        card.reset();
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(ListSql);
        list->open();
        list->locate(QStringLiteral("ID_DOC"), doc);
        card = std::make_unique<Tfrm_InsertDoc>(nullptr);
        card->CompanyId = 1;
        card->ListQuery = list.get();
        card->IsNew = false;
        card->show();
        // Lets the events caused by showing the card run before a test touches its fields.
        QCoreApplication::processEvents();
        return card.get();
    }
    // prints with the shown type name; the preview, when one shows, gives its text
    QString print(Tfrm_InsertDoc* c, const QString& typeName, bool* previewed = nullptr)
    {
        // The type is given by its shown name and not by its number, so a test can also ask for a
        // name that two types share or that none has.
        c->TypeEditor->setText(typeName);
        QString text;
        // The text must be taken while the preview is up, because the watch closes the dialog
        // right after. It stays empty when no preview came or no report was prepared.
        ModalWatch watch(isA<report::ReportPreviewDialog>, [&](QWidget*) {
            if (c->frxReport1->prepared())
                text = preparedText(*c->frxReport1->prepared());
        });
        // Returns only after the preview has been closed by the watch, so by the next line the
        // text is complete.
        c->ButtonPrintDocClick();
        QCoreApplication::processEvents();
        // Also written when nothing was previewed, so the caller's earlier value cannot be
        // mistaken for a result.
        if (previewed)
            *previewed = watch.done;
        return text;
    }
    void setMachineValue(const QString& name, const QString& value)
    {
        testenv::writeSystemValue(ConstantKey, name, value);
    }
    static QByteArray hashOf(const QString& file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

private Q_SLOTS:
    // The order counts: the locale comes first because expected texts such as 05.03.2026 and
    // 480,00 depend on it, then the database, the fixture rows, the login as user 10 and last the
    // template that several tests share.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // the workstation's formats are Russian, as the program sets them at start
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The window modules are installed in the callback given to openDatabase; the tests need
        // them for the windows that the card and the types list open by name.
        openDatabase([] {
            documents::InstallDocumentWindows();
            stock::InstallStockWindows();
        });
        // The program reads the current user from this global window. It is created here by hand
        // and has to be deleted in cleanupTestCase; its user and group numbers follow after the
        // login below.
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow->CurrentUserName = QStringLiteral("Анна Смирнова");
        // From here on QDesktopServices passes file addresses to the slot named "open" of the
        // catcher. The handler is taken off again in cleanupTestCase, before the catcher dies with
        // the test object.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        exec("INSERT INTO TIP_USERS (ID_TIP, DISCRIPT_TIP_USERS) VALUES (1, 'Менеджер')");
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1, DISCRIPT_GROUP2, ID_TIP) VALUES (1, 'Продажи', 'Отдел продаж', 1)");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP, TELEPHON_JOB, SIP_LOGIN) VALUES "
             "(10, 'Анна Смирнова', 'anna', 'True', 1, '+7 495 000-00-01', '101')");
        exec("SELECT SET_MANAGER_PASSWORD(10, 'секрет')");
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (1, 4, 'True', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО «Ромашка»', 10, 0)");
        // Two contacts for one company: dataSets() expects the number 2 for all contacts (15:2)
        // and the first of them for the document (16:), which keeps the two data sets apart.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(1, 1, 'Иванов И.И.', 0), (2, 1, 'Петров П.П.', 0)");
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, ID_CONTACT_MAN, TELEPHONE) VALUES (1, 1, '+7 900 111-22-33')");
        exec("INSERT INTO LIST_ADD_URL_ADDRESS_COMPANY (ID_COMPANY, ADD_URL_ADDRESS_COMPANY) VALUES (1, 'romashka.example')");
        exec("INSERT INTO LIST_SPR_TIP_ADDRESS (ID_TIP_ADDRESS, TIP_ADDRESS) VALUES (1, 'Юридический')");
        exec("INSERT INTO LIST_ADD_ADDRESS_COMPANY (ID_COMPANY, ADD_ADDRESS_COMPANY, ID_TIP_ADDRESS) VALUES (1, 'Москва, Лесная 1', 1)");
        // the own firm's name with the characters XML and Word care about
        exec("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, FULL_NAME, KR_NAME, INN_KPP, DIR_NAME, DIR_NAME_1, DIR_NAME_3, "
             "DIR_STATUS, DIR_STATUS_1, DEYSTV, DEYSTV1, RS, BANK_NAME, USE_DEFAULT) VALUES "
             "(1, E'ООО \"Своя & Co\" <Север>\\nвторая строка', 'Своя', '7700000001/770001001', 'Сидоров Семен Семенович', "
             "'Сидорова Семена Семеновича', 'Сидоров С.С.', 'Генеральный директор', 'Генерального директора', 'ий', 'его', "
             "'40702810', 'Банк', 'True')");
        exec("INSERT INTO LIST_SPR_OSNOV_DOC (OSNOV_DOC, DIR_NAME, PASS_SERIAL, PASS_NUMBER) VALUES "
             "('Доверенности №5', 'Кузнецов Кузьма', '4510', '123456')");
        exec("INSERT INTO LIST_SPR_OSNOV_DOC_COMPANY (ID_COMPANY, OSNOV_DOC_COMPANY) VALUES (1, 'Устава')");
        // the counterparty's full name: 10,000 characters, quotes, an ampersand, brackets, a line break
        const QString longName = QStringLiteral("Общество \"Ромашка & Co\" <Юг>\nвторая строка ") + QString(9957, u'я');
        // The beginning of the name is 43 characters long, and with 9957 letters after it makes
        // exactly 10,000, the length tagValues() measures in the tag's value and again in the
        // filled document.
        exec(QStringLiteral("INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, FULL_NAME, KR_NAME, INN, KPP, DIR_NAME, USE_DEFAULT) "
                            "VALUES (5, 1, '%1', 'Ромашка', '7711111111', '771101001', 'Ромашкин Р.Р.', 'True')")
                 .arg(QString(longName).replace(u'\'', QStringLiteral("''"))));
        // The only rate in the table: currency 2 on the date of document 1. With the document's
        // own currency 1 the rate's data set is empty (17:0), and after a switch to currency 2 it
        // has one row (17:1).
        exec("INSERT INTO LIST_EXCHANGE_RATES (CURRENCYID, EXCHANGEDate, EXCHANGERate) VALUES (2, '2026-03-05', 90.5)");
        // Of the three lines of document 1 only the cable points to a stored item. Its directory
        // row gives "D:К-7" and its composition one row, "K:1"; the count is of rows, not of the
        // quantity 3. The lines without ID_TOVAR give "D: K:0".
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, CODE) VALUES (7, 'Кабель ВВГ', 'К-7')");
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT) VALUES (8, 'Жила')");
        exec("INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD, QNT) VALUES (7, 8, 3)");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Монтаж')");
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT) VALUES (900, 1, 1)");
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR) VALUES (900, 'Проект-товар', 1, 10)");
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY) VALUES (900)");
        // The two flags choose the engine. Type 3 has both, 4 neither, and 7 and 8 share a name
        // but not an engine, so the result shows which was picked. Paths are left out here: each
        // test sets those it needs with setTypePath.
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT, use_fast, use_word) VALUES "
             "(1, 'Счет', 'True', 'False'), (2, 'Договор', 'False', 'True'), (3, 'Акт', 'True', 'True'), "
             "(4, 'Справка', 'False', 'False'), (5, 'Письмо', 'False', 'True'), (6, 'Накладная', 'True', 'False'), "
             "(7, 'Дубль', 'True', 'False'), (8, 'Дубль', 'False', 'True'), (9, 'Пропавший', 'True', 'False'), "
             "(10, 'Пустой', 'True', 'False')");
        // document 1: 5 March 2026, three lines with 20 % VAT inside 1180; its base is document 2
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, NDS_DIRECTION, ID_VALUTA, "
             "ID_CONTACT_MAN, NA_OSNOV_COMPANY, NA_OSNOV_CLIENT, ID_SPR_REQUIS, ID_REQUIS_COMPANY, PRIM_DOC, SUMMA, SUM_PROPIS, "
             "ID_MANAGER, ID_MANAGER_EXE, ID_DOC_OSNOV, ID_LIST_PROJECT_COMPANY) VALUES "
             "(1, 1, 2, 'Д-5', '2026-03-05', false, 1, 1, 'Доверенности №6', 'Устава', 1, 5, 'Примечание', 1180, "
             "'одна тысяча сто восемьдесят рублей 00 копеек', 10, 10, 2, 900), "
             "(2, 1, 1, 'С-1', '2026-02-01', false, 1, NULL, 'Устава', '', 1, 5, '', 100, '', 10, 10, NULL, NULL), "
             "(3, 1, 1, 'С-2', '2026-02-02', false, 1, NULL, 'Устава', '', 1, 5, '', 0, '', 10, 10, NULL, NULL)");
        // The lines agree with the documents' sums: 2 × 250 + 480 + 200 = 1180 for document 1 and
        // 4 × 25 = 100 for document 2. Document 3 gets none, which makes it the case of an empty
        // goods table in fill().
        exec("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, ID_TOVAR, KOL_VO, ED_IZM_TOVAR, UNITID, DISCOUNT, PRICE1_NOT_D, NDS) VALUES "
             "(1, 'Кабель ВВГ', 7, 2, 'м', 0, 0, 250, 20), (1, 'Монтаж & наладка', NULL, 1, 'усл', 0, 0, 480, 20), "
             "(1, 'Доставка', NULL, 1, 'усл', 0, 0, 200, 20), (2, 'Болт', NULL, 4, 'шт', 0, 0, 25, 20)");
        // Switches the program's connection to user 10. The two numbers set next must describe the
        // same user: group 1 is the one in the MANAGERS row and the one given rights on module 4
        // above.
        testdb::logInAs(DataModule1->ADOConnection1, User);
        frm_ConectWindow->CurrentUserId = User;
        frm_ConectWindow->CurrentGroupId = 1;

        // the templates
        writeTemplate(QStringLiteral("invoice.tdr"), tdr(QStringLiteral(
            "<p>Счет № [DBDataset_summa_valuta_data_number_kontakt.\"NUMBER_DOC\"] от "
            "[DBDataset_summa_valuta_data_number_kontakt.\"DATA_DOC\"]</p>"
            "<p>Поставщик: [DBDataset_requis.\"KR_NAME\"], покупатель: [DBDataset_requis_client.\"KR_NAME\"]</p>"
            "<table border=\"1\"><tr><td>Товар</td><td>Кол-во</td><td>Цена</td><td>Сумма</td></tr>"
            "<tr><td>[#row DBDataset_list_tovar][DBDataset_list_tovar.\"TOVAR_DOC\"]</td><td>[DBDataset_list_tovar.\"KOL_VO\" | %g]</td>"
            "<td>[DBDataset_list_tovar.\"PRICE\" | money]</td><td>[DBDataset_list_tovar.\"SUMMA\" | money]</td></tr></table>"
            "<p>Итого: [DBDataset_summa_valuta_data_number_kontakt.\"SUMMA_DOC\"]</p>"
            "<p>Прописью: [PROPIS_SUMM(DBDataset_summa_valuta_data_number_kontakt.\"SUMMA_DOC\", DBDataset_VALUTA_CODE.\"ID_VALUTA\")]</p>"
            "<p>Примечание: [DBDataset_summa_valuta_data_number_kontakt.\"PRIM_TXT\"]</p>")));
        m_outputs = path(QStringLiteral("out"));
    }
    // The card goes before the query it points to, and both before the database is closed, since
    // the query works on that connection. The global window pointer is cleared so that nothing
    // finds the deleted window.
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        card.reset();
        list.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    // Sets the output folder and empties the list of opened files, so that a test may compare the
    // whole list with the one file it expects.
    void init()
    {
        beginTest();
        office::DocumentOutput::setFolder(m_outputs);
        opened.opened.clear();
    }
    // The card is destroyed while the test's database state still stands; only then does endTest
    // close it.
    void cleanup()
    {
        card.reset();
        endTest();
    }

    // each template kind and every refusal of the print command
    void kinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("outcome");   // report, word, nothing, or the message
        // The expected DocumentFormed. It is false for the refusals only: a type with neither
        // engine produces nothing and says nothing, and still counts as formed.
        QTest::addColumn<bool>("formed");
        QTest::newRow("report") << "Счет" << "report" << true;
        QTest::newRow("word") << "Договор" << "word" << true;
        QTest::newRow("both: report") << "Акт" << "report" << true;
        QTest::newRow("neither: nothing") << "Справка" << "nothing" << true;
        QTest::newRow("KEY_DOC of blanks: DIR_DOC") << "Письмо" << "word" << true;
        QTest::newRow("key missing") << "Накладная" << NoRegistryKey << false;
        QTest::newRow("file missing") << "Пропавший" << WrongPath << false;
        QTest::newRow("no path") << "Пустой" << NoPath << false;
        // Type 7 is a report and type 8 a Word template, so a preview proves that the first of the
        // two was taken.
        QTest::newRow("two types of one name: first") << "Дубль" << "report" << true;
        QTest::newRow("no such type") << "Нет такого" << "Не выбран тип документа." << false;
    }
    // Prepares all types before each row, so each row can be run alone. An outcome that is not
    // report, word or nothing is itself the message expected, and it has to be the only one.
    void kinds()
    {
        QFETCH(QString, type);
        QFETCH(QString, outcome);
        QFETCH(bool, formed);
        const QString contract = makeDocx(QStringLiteral("contract"), QStringLiteral("contract.docx"));
        for (int t : {1, 3, 7})
            setTypePath(t, path(QStringLiteral("invoice.tdr")));
        for (int t : {2, 8})
            setTypePath(t, contract);
        // A good path on the type with neither flag: if nothing happens, the flags are the reason
        // and not a missing template.
        setTypePath(4, contract);
        setTypePath(5, contract, QStringLiteral("   "));
        // DIR_DOC holds a good file here, and the row still expects the registry message. A
        // KEY_DOC that is not blank therefore decides alone, and DIR_DOC is no second choice.
        setTypePath(6, path(QStringLiteral("invoice.tdr")), QStringLiteral("INVOICE"));
        setTypePath(9, path(QStringLiteral("nowhere.tdr")));
        setTypePath(10, QString());
        Tfrm_InsertDoc* c = openDocument(1);
        // Only what the print command says is to be judged, not what opening the card may have
        // said.
        script.said.clear();
        bool previewed = false;
        const QString text = print(c, type, &previewed);
        QCOMPARE(c->DocumentFormed, formed);
        QVERIFY2(previewed == (outcome == u"report"), qPrintable(script.texts().join(u'\n')));
        // The card is new for each row, so a name in LastWordDocument can only come from this
        // print.
        QCOMPARE(!c->LastWordDocument.isEmpty(), outcome == u"word");
        if (outcome == u"report") {
            QVERIFY2(text.contains(u"Счет № Д-5 от 05.03.2026"), qPrintable(text));
            QVERIFY(text.contains(u"Монтаж & наладка|1|480,00|480,00"));
            QVERIFY(text.contains(u"Одна тысяча сто восемьдесят рублей"));
            QVERIFY(script.said.empty());
        } else if (outcome == u"word") {
            // Compared as a whole list: the filled document is opened once and nothing else is.
            QCOMPARE(opened.opened, QList<QUrl>{QUrl::fromLocalFile(c->LastWordDocument)});
            QVERIFY(c->LastWordDocument.startsWith(m_outputs));
            QVERIFY(script.said.empty());
        } else if (outcome == u"nothing") {
            QVERIFY(script.said.empty());
            QVERIFY(opened.opened.isEmpty());
        } else {
            QCOMPARE(script.texts(), QStringList{outcome});
        }
    }

    // KEY_DOC names a machine-wide value: that path; a value naming no file fails the load
    void machineWideValue()
    {
        // DIR_DOC is left empty, so the invoice can only be found through the machine-wide value.
        setTypePath(6, QString(), QStringLiteral("INVOICE"));
        setMachineValue(QStringLiteral("INVOICE"), path(QStringLiteral("invoice.tdr")));
        bool previewed = false;
        QVERIFY(print(openDocument(1), QStringLiteral("Накладная"), &previewed).contains(u"Счет № Д-5"));
        QVERIFY(previewed);
        setMachineValue(QStringLiteral("INVOICE"), path(QStringLiteral("nowhere.tdr")));
        script.said.clear();
        // The same card prints again after the value was changed, which shows that the value is
        // read at each print and not kept from the first.
        print(card.get(), QStringLiteral("Накладная"), &previewed);
        QVERIFY(!previewed);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(LoadError));
        // Differs from a bad DIR_DOC, where kinds() expects false: here the path passed the
        // command's checks and failed only in the load, so the document counts as formed.
        QVERIFY(card->DocumentFormed);
    }

    // every data set reached by one template; the users' secrets refused
    void dataSets()
    {
        writeTemplate(QStringLiteral("all.tdr"), tdr(QStringLiteral(
            "<p>[#each DBDataset_list_tovar]</p><p>L:[DBDataset_list_tovar.\"TOVAR_DOC\"] D:[DatasetListTovarDirectory.\"CODE\"] "
            "K:[Count(DatasetTovarComposition)]</p><p>[#end]</p>"
            "<p>1:[DBDataset_requis.\"KR_NAME\"] 2:[DBDataset_requis_client.\"KR_NAME\"] 3:[Count(DBDataset_requis_client_fiz)] "
            "4:[DBDataset_summa_valuta_data_number_kontakt.\"KONTAKT_DOC\"] 5:[DBDataset_COMPANY.\"COMPANY_NAME\"] "
            "6:[DBDataset_NA_OASNOV_DOC.\"NUMBER_DOC\"] 7:[Count(DBDataset_NA_OASNOV_DOC2)] 8:[DBDataset_MANAGER_OTVET.\"TELEPHON_JOB\"] "
            "9:[DBDataset_user.\"DISCRIPT_TIP_USERS\"] 10:[DBDataset_PROCESS.\"ID_LIST_PROJECT_COMPANY\"] "
            "11:[Count(DBDataset_PROCESS_PROPERTIES)] 12:[DBDatasetProductProject.\"DISCRIPTION_TOVAT\"] "
            "13:[DBDataset_ADOQuery_WEBS.\"ADD_URL_ADDRESS_COMPANY\"] 14:[DBDataset_ADDRESSES.\"TIP_ADDRESS\"] "
            "15:[Count(DBDataset_ALL_CONTACT_MEN)] 16:[DBDataset_CONTACT_MAN.\"CONTACT_MAN_NAME\"] "
            "17:[Count(DBDataset_SELECT_KURS)] 18:[DBDataset_VALUTA_CODE.\"CODE\"] 19:[DBDataset_LIST_DOVER.\"DIR_NAME\"] "
            "20:[DBDataset_LIST_DOVER_CLIENT.\"LIST_OSNOV\"] 21:[DBDataset_ALL_DOC_FIELDS.\"TIP_DOCUMENT\"] "
            "22:[DBDataset_user.\"MANAGER_NAME\"]</p>")));
        setTypePath(1, path(QStringLiteral("all.tdr")));
        Tfrm_InsertDoc* c = openDocument(1);
        // The stored basis of document 1 is not in the list of bases. This one is, so number 19 in
        // the template finds its signatory.
        c->ui->ComboBox_osnovanie->setCurrentText(QStringLiteral("Доверенности №5"));
        bool previewed = false;
        const QString text = print(c, QStringLiteral("Счет"), &previewed);
        QVERIFY2(previewed, qPrintable(script.texts().join(u'\n')));
        // The numbers in the texts are the labels of the template, so a mismatch names its data
        // set. Number 21 is the type stored with document 1 and not the "Счет" typed for printing:
        // that data set reads the list's row.
        for (const QString& expected :
             {u"L:Кабель ВВГ D:К-7 K:1"_qs, u"L:Доставка D: K:0"_qs, u"1:Своя 2:Ромашка 3:0 4:Иванов И.И. 5:ООО «Ромашка»"_qs,
              u"6:С-1 7:0 8:+7 495 000-00-01 9:Менеджер 10:900 11:1 12:Проект-товар 13:romashka.example 14:Юридический"_qs,
              u"15:2 16:Иванов И.И. 17:0 18:RUB 19:Кузнецов Кузьма 20:Устава 21:Договор 22:Анна Смирнова"_qs})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_qs + text));
        // the rate of the document's currency on its date
        c->ui->cxLookupComboBoxCurrency->setCurrentIndex(c->ui->cxLookupComboBoxCurrency->findData(2));
        // The rate's date is the document's date, so choosing the currency alone takes the count
        // from 0 to 1; the data sets are opened again by each print.
        QVERIFY(print(c, QStringLiteral("Счет")).contains(u"17:1 18:USD"));
    }
    void secretsRefused_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("user's password") << "DBDataset_user.\"PASWORD\"";
        QTest::newRow("user's login") << "DBDataset_user.\"LOGIN\"";
        QTest::newRow("responsible's password") << "DBDataset_MANAGER_OTVET.\"PASWORD\"";
        QTest::newRow("responsible's SIP secret") << "DBDataset_MANAGER_OTVET.\"SIP_PASW\"";
    }
    // Naming a secret field makes the whole load fail. No preview with an empty place appears, and
    // the one message starts as a failed load does.
    void secretsRefused()
    {
        QFETCH(QString, expression);
        writeTemplate(QStringLiteral("secret.tdr"), tdr(QStringLiteral("<p>[%1]</p>").arg(expression)));
        setTypePath(1, path(QStringLiteral("secret.tdr")));
        // Starts as true so that the check below passes only if print() has set it to false.
        bool previewed = true;
        print(openDocument(1), QStringLiteral("Счет"), &previewed);
        QVERIFY(!previewed);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(LoadError));
    }

    // the functions: zero arguments give nothing, page count in words, registered once
    void functions()
    {
        Tfrm_InsertDoc* c = openDocument(1);
        // Three functions are there as soon as the card is open, before the first print. The order
        // is fixed too, as the lines below pick them by position.
        QCOMPARE(c->frxReport1->functions().size(), 3);
        QCOMPARE(c->frxReport1->functions().at(2).declaration,
                 QStringLiteral("function PROPIS_SUMM(Nubber:sring,Currency:Integer):string"));
        QCOMPARE(c->frxReport1->functions().at(0).category, QStringLiteral("Числа прописью"));
        // the declarations as registered, typos kept; two arguments for PROPIS_SUMM
        QCOMPARE(c->frxReport1->functions().at(0).arity, 1);
        QCOMPARE(c->frxReport1->functions().at(2).arity, 2);
        // A zero gives an empty text and not the word for zero. Further down the same holds for
        // currency 0, for a call without arguments and for the name in small letters, as names are
        // matched with their case.
        QCOMPARE(c->frxReport1UserFunction(QStringLiteral("PROPIS"), {0}).toString(), QString());
        QCOMPARE(c->frxReport1UserFunction(QStringLiteral("PROPIS"), {QStringLiteral("21")}).toString(),
                 DataModule1->NumberTextToWords(QStringLiteral("21")));
        QCOMPARE(c->frxReport1UserFunction(QStringLiteral("PROPIS_SUMM"), {QStringLiteral("1180"), 0}).toString(), QString());
        QCOMPARE(c->frxReport1UserFunction(QStringLiteral("PROPIS_SUMM"), {QStringLiteral("1180"), 1}).toString(),
                 DataModule1->AmountInWords(QStringLiteral("1180"), 1));
        QCOMPARE(c->frxReport1UserFunction(QStringLiteral("propis"), {QStringLiteral("21")}).toString(), QString());
        QCOMPARE(c->frxReport1UserFunction(QStringLiteral("PROPIS"), {}).toString(), QString());
        // three pages: PROPIS_PAGE(5) says three
        writeTemplate(QStringLiteral("pages.tdr"), tdr(QStringLiteral(
            "<p>[#each DBDataset_list_tovar newpage]</p><p>[DBDataset_list_tovar.\"TOVAR_DOC\"] из [PROPIS_PAGE(5)]</p><p>[#end]</p>")));
        setTypePath(1, path(QStringLiteral("pages.tdr")));
        const QString text = print(c, QStringLiteral("Счет"));
        // The loop starts a new page for each of the three goods lines. PROPIS_PAGE gives the
        // count of pages in words, so its argument 5 leaves no trace in the text.
        QCOMPARE(c->frxReport1->prepared()->pageCount(), 3);
        QVERIFY2(text.contains(u"Доставка из "_qs + DataModule1->NumberTextToWords(QStringLiteral("3"))), qPrintable(text));
        // A second print on the same card must not register the functions again; the count stays
        // 3.
        print(c, QStringLiteral("Счет"));
        QCOMPARE(c->frxReport1->functions().size(), 3);
        QVERIFY(c->ReportFunctionsRegistered);
    }

    // the values of all 131 tags on the fixture document
    void tagValues()
    {
        // The list in the code and the table in the database have to hold the same tags. Both are
        // sorted before the comparison, so order does not matter but a tag added on one side only
        // fails here.
        QCOMPARE(Tfrm_InsertDoc::KnownWordTags().size(), 131);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TEG_MSWORD").toInt(), 131);
        QStringList stored;
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT NAME_TEG_MSWORD FROM LIST_TEG_MSWORD ORDER BY ID_LIST_TEG_MSWORD"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            stored << q.fieldByName(QStringLiteral("NAME_TEG_MSWORD")).asString();
        QStringList known = Tfrm_InsertDoc::KnownWordTags();
        known.sort();
        stored.sort();
        QCOMPARE(stored, known);

        Tfrm_InsertDoc* c = openDocument(1);
        c->ui->CheckBoxFioDover->setChecked(true);   // "Доверенности №6": no such basis
        // a type with neither engine: the data sets opened, nothing produced
        setTypePath(4, path(QStringLiteral("invoice.tdr")));
        // WordTagValues reads the data sets opened by the print command, so a print has to come
        // first. Type 4 lets it run without a preview or a file.
        print(c, QStringLiteral("Справка"));
        const QMap<QString, QString> v = c->WordTagValues();
        QCOMPARE(v.size(), 131);
        QCOMPARE(v.value(u"<DATE_DOC>"_qs), QStringLiteral("\"05\" марта 2026"));
        QCOMPARE(v.value(u"<MONTH>"_qs), QStringLiteral("марта"));
        QCOMPARE(v.value(u"<YEAR>"_qs), QStringLiteral("2026"));
        QCOMPARE(v.value(u"<DATE_DOC_KR_FORM>"_qs), QStringLiteral("05.03.2026"));
        QCOMPARE(v.value(u"<NOM_DOC>"_qs), QStringLiteral("Д-5"));
        QCOMPARE(v.value(u"<SUMA>"_qs), QStringLiteral("1180.00"));
        const QString words = c->ui->Edit_summa_propis->text();
        QVERIFY(words.startsWith(u"Одна тысяча сто восемьдесят рублей"));
        QCOMPARE(v.value(u"<SUMA_PROPIS>"_qs), words);
        // The closing blank after the bracket belongs to the value.
        QCOMPARE(v.value(u"<SUMA_DOC>"_qs), QStringLiteral("1180.00 (") + words + QStringLiteral(") "));
        // the VAT the lines carry (83.33 + 80 + 33.33), not 18/118 of the sum (that would be 180)
        QCOMPARE(v.value(u"<NDS>"_qs), QStringLiteral("196,66"));
        QCOMPARE(v.value(u"<NDS_PROPIS>"_qs), DataModule1->AmountInWords(QStringLiteral("196.66"), 1));
        QCOMPARE(v.value(u"<MANAGER_NAME>"_qs), QStringLiteral("Анна Смирнова"));
        QCOMPARE(v.value(u"<MANAGER_NAME_DOC>"_qs), QStringLiteral("Анна Смирнова"));
        QCOMPARE(v.value(u"<ID_COMPANY>"_qs), QStringLiteral("1"));
        // The goods marker stands for itself, so replacing tags leaves it in the text, where the
        // goods table or a plain paragraph can still show it.
        QCOMPARE(v.value(u"<LIST_TOVAR>"_qs), QStringLiteral("<LIST_TOVAR>"));
        QCOMPARE(v.value(u"<OSNOVANIE>"_qs), QStringLiteral("Доверенности №6"));
        QCOMPARE(v.value(u"<OSNOVANIE_CLIENT>"_qs), QStringLiteral("Устава"));
        // "Ф.И.О. из доверенности" without a basis: empty, the requisites are no fall-back
        for (const char* tag : {"<DIR_FULL_NAME1>", "<DIR_DOLG>", "<DEYSTV>", "<DIR_KR_NAME>"})
            QCOMPARE(v.value(QLatin1String(tag)), QString());
        QCOMPARE(v.value(u"<FULL_NAME_COMPANY>"_qs), QStringLiteral("ООО \"Своя & Co\" <Север>\nвторая строка"));
        QCOMPARE(v.value(u"<FULL_NAME_COMPANY_CLIENT>"_qs).size(), 10000);
        QCOMPARE(v.value(u"<INN_COMPANY>"_qs), QStringLiteral("7700000001/770001001"));
        QCOMPARE(v.value(u"<KR_NAME_COMPANY_CLIENT>"_qs), QStringLiteral("Ромашка"));
        QCOMPARE(v.value(u"<KPP_YUR>"_qs), QStringLiteral("771101001"));
        QCOMPARE(v.value(u"<DIR_FULL_NAME1_CLIENT>"_qs), QStringLiteral("Ромашкин Р.Р."));
        QCOMPARE(v.value(u"<FIO_FUL_FIZ_L>"_qs), QString());
        // The labels stay when there is no passport, with nothing after them.
        QCOMPARE(v.value(u"<N_PASP_CL>"_qs), QStringLiteral("Серия:  №: "));
        QCOMPARE(v.value(u"<NUMBER_DOC_NA_OSNOV>"_qs), QStringLiteral("С-1"));
        QCOMPARE(v.value(u"<TIP_DOC_NA_OSNOV>"_qs), QStringLiteral("Счет"));
        QCOMPARE(v.value(u"<DATE_DOC_NA_OSNOV>"_qs), QStringLiteral("01.02.2026"));
        // the basis named in the editor, ticked: its signatory; the passport always from it
        c->ui->ComboBox_osnovanie->setCurrentText(QStringLiteral("Доверенности №5"));
        // Printed again because the basis is looked up when the data sets are opened. The tick box
        // a few lines below needs no print: WordTagValues asks it directly.
        print(c, QStringLiteral("Справка"));
        QMap<QString, QString> w = c->WordTagValues();
        QCOMPARE(w.value(u"<DIR_FULL_NAME1>"_qs), QStringLiteral("Кузнецов Кузьма"));
        QCOMPARE(w.value(u"<ATTORNEY_PASP_SERIAL>"_qs), QStringLiteral("4510"));
        c->ui->CheckBoxFioDover->setChecked(false);
        w = c->WordTagValues();
        // Without the tick the signatory comes from the firm's requisites, while the passport
        // number checked below still comes from the basis.
        QCOMPARE(w.value(u"<DIR_FULL_NAME1>"_qs), QStringLiteral("Сидоров Семен Семенович"));
        QCOMPARE(w.value(u"<DIR_DOLG2>"_qs), QStringLiteral("Генерального директора"));
        QCOMPARE(w.value(u"<ATTORNEY_PASP_NUMBER>"_qs), QStringLiteral("123456"));
        // month names
        QCOMPARE(Tfrm_InsertDoc::MonthName(QStringLiteral("01")), QStringLiteral("января"));
        QCOMPARE(Tfrm_InsertDoc::MonthName(QStringLiteral("12")), QStringLiteral("декабря"));
        for (const char* bad : {"13", "3", "00", ""})
            QCOMPARE(Tfrm_InsertDoc::MonthName(QLatin1String(bad)), QStringLiteral("Месяц не определен ..."));

        // all 131 tags in one template, filled: each paragraph carries its value
        QFile list(path(QStringLiteral("tags.txt")));
        // The fixture script reads this file, one tag on a line, and makes one paragraph for each,
        // with the tag's name in square brackets before the value. Square brackets are not a tag,
        // so the name survives the fill and shows which value belongs to it.
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(Tfrm_InsertDoc::KnownWordTags().join(u'\n').toUtf8());
        list.close();
        setTypePath(2, makeDocx(QStringLiteral("tags"), QStringLiteral("tags.docx"), {list.fileName()}));
        print(c, QStringLiteral("Договор"));
        QVERIFY2(!c->LastWordDocument.isEmpty(), qPrintable(script.texts().join(u'\n')));
        const QStringList filled = paragraphs(dump(c->LastWordDocument));
        QCOMPARE(filled.size(), 131);
        QVERIFY(filled.contains(u"[DATE_DOC]=\"05\" марта 2026"_qs));
        QVERIFY(filled.contains(u"[NDS]=196,66"_qs));
        QVERIFY(filled.contains(u"[LIST_TOVAR]=<LIST_TOVAR>"_qs));
        QVERIFY(filled.contains(u"[Seria_pasp]="_qs));
        QVERIFY(filled.contains(u"[FULL_NAME_COMPANY]=ООО \"Своя & Co\" <Север>\nвторая строка"_qs));
        // value(0) gives an empty string when no paragraph matches, so the check below fails with
        // a message instead of reading past the end of a list.
        const QString full = filled.filter(u"[FULL_NAME_COMPANY_CLIENT]="_qs).value(0);
        QVERIFY2(full.startsWith(u"[FULL_NAME_COMPANY_CLIENT]=Общество \"Ромашка & Co\" <Юг>\nвторая строка яя"), qPrintable(full.left(80)));
        // The name in brackets plus 10,000 characters: nothing of a long value is cut in the
        // document. Line breaks count as one character, as they did in the database.
        QCOMPARE(full.size(), QStringLiteral("[FULL_NAME_COMPANY_CLIENT]=").size() + 10000);
    }

    // the goods tables: 0, 1 and 3 lines, a totals row, a marker elsewhere, a one-row
    // table, a narrow table; the template itself unchanged
    void fill_data()
    {
        QTest::addColumn<int>("doc");
        QTest::addColumn<int>("lines");
        QTest::newRow("three lines") << 1 << 3;
        QTest::newRow("one line") << 2 << 1;
        QTest::newRow("no lines") << 3 << 0;
    }
    // Both templates are printed from one card by changing the type's path in between, and each is
    // compared with the number of lines in the document.
    void fill()
    {
        QFETCH(int, doc);
        QFETCH(int, lines);
        const QString contract = makeDocx(QStringLiteral("contract"), QStringLiteral("fill-contract.docx"));
        const QString tables = makeDocx(QStringLiteral("tables"), QStringLiteral("fill-tables.docx"));
        const QByteArray before = hashOf(contract);
        setTypePath(2, contract);
        Tfrm_InsertDoc* c = openDocument(doc);
        print(c, QStringLiteral("Договор"));
        QVERIFY2(!c->LastWordDocument.isEmpty(), qPrintable(script.texts().join(u'\n')));
        // The fill works on a copy: the template's content after the print is byte for byte what
        // it was before.
        QCOMPARE(hashOf(contract), before);
        const QJsonObject d = dump(c->LastWordDocument);
        const QList<QStringList> goods = table(d, 0);
        // heading, the lines (the marker row when there are none), the totals, the signature
        QCOMPARE(goods.size(), 4 + std::max(lines, 1) - 1);
        QCOMPARE(goods.at(0).at(0), QStringLiteral("Наименование"));
        if (lines == 0)
            QCOMPARE(goods.at(1).at(0).trimmed(), QStringLiteral("<LIST_TOVAR>"));
        if (lines == 3) {
            // Numbers are written without needless zeros, 250 and not 250.00. The sixth cell is
            // beyond the five values of a line: its text comes from the template's marker row,
            // which the first line takes over.
            QCOMPARE(goods.at(1), (QStringList{u"Кабель ВВГ"_qs, u"м"_qs, u"2"_qs, u"250"_qs, u"500"_qs, u"по договору"_qs}));
            // Only the five filled cells are compared for the further lines.
            QCOMPARE(goods.at(2).mid(0, 5), (QStringList{u"Монтаж & наладка"_qs, u"усл"_qs, u"1"_qs, u"480"_qs, u"480"_qs}));
            QCOMPARE(goods.at(3).at(0), QStringLiteral("Доставка"));
        }
        if (lines == 1)
            QCOMPARE(goods.at(1).mid(0, 5), (QStringList{u"Болт"_qs, u"шт"_qs, u"4"_qs, u"25"_qs, u"100"_qs}));
        // Counted from the end, so the check holds for each number of lines: rows below the marker
        // move down and keep their text.
        QCOMPARE(goods.at(goods.size() - 2).at(0), QStringLiteral("Итого"));
        QCOMPARE(goods.at(goods.size() - 1).at(0), QStringLiteral("Подпись"));
        const QStringList text = paragraphs(d);
        QVERIFY2(text.at(0).startsWith(u"ДОГОВОР № "_qs + c->ui->Edit_numb->text() + u" от \""_qs), qPrintable(text.at(0)));
        QVERIFY2(text.at(3).contains(u"неизвестный <UNKNOWN_TAG>"), qPrintable(text.at(3)));   // not a tag: left as typed
        QVERIFY(text.at(3).startsWith(u"ИНН7711111111КПП"));                                     // inside a word
        if (doc == 1)
            QVERIFY2(text.at(2).contains(u"в т.ч. НДС 196,66 ("), qPrintable(text.at(2)));     // lower case found

        // the other tables: only a marker in row 2, column 1 of a table of two rows or more
        setTypePath(2, tables);
        print(c, QStringLiteral("Договор"));
        const QJsonObject t = dump(c->LastWordDocument);
        const QList<QStringList> narrow = table(t, 0);
        // The heading and the goods rows, nothing after them. The table has three columns, and the
        // check below makes sure that the five values of a line do not widen it.
        QCOMPARE(narrow.size(), 1 + std::max(lines, 1));
        if (lines > 0)
            QCOMPARE(narrow.at(1).size(), 3);
        // A marker in the second column is no goods table: it stays as it is and the table keeps
        // its two rows. The table after it has a single row, so its marker has no heading above it
        // and stays too.
        QCOMPARE(table(t, 1).at(1).at(1), QStringLiteral("<LIST_TOVAR>"));
        QCOMPARE(table(t, 1).size(), 2);
        QCOMPARE(table(t, 2).size(), 1);
        QCOMPARE(table(t, 2).at(0).at(0), QStringLiteral("<LIST_TOVAR>"));
        QCOMPARE(table(t, 3).size(), 2 + std::max(lines, 1));
        QCOMPARE(table(t, 3).last().at(0), QStringLiteral("Итого"));
    }

    // bad templates: the fill's texts, nothing written
    void badTemplates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("binary .doc") << "old.doc" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 old word", 17);
        QTest::newRow("damaged") << "damaged.docx" << QByteArray("PK\x03\x04 not really a zip");
        QTest::newRow("foreign") << "notes.docx" << QByteArray("просто текст");
    }
    // A bad template is told by its content and not by its name, since two of the three files end
    // in .docx. Each gives one message with the same first line, and neither a file nor an opened
    // document.
    void badTemplates()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFile f(path(file));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        setTypePath(2, path(file));
        Tfrm_InsertDoc* c = openDocument(1);
        print(c, QStringLiteral("Договор"));
        QVERIFY(c->LastWordDocument.isEmpty());
        QVERIFY(opened.opened.isEmpty());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().startsWith(u"Шаблон документа не найден.\n"), qPrintable(script.texts().first()));
    }

    // a new document prints its own data, not the list's current document
    void newDocumentPrintsItsOwn()
    {
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(ListSql);
        list->open();
        // The list stands on document 1 while the card is new. That is the row the report must not
        // pick up.
        list->locate(QStringLiteral("ID_DOC"), 1);
        // Put in place before the card is made and shown, so that a type window opened by a new
        // card is met by the watch and does not stop the test.
        testwin::watch(QStringLiteral("Tfrm_SetTipDocument"));
        card = std::make_unique<Tfrm_InsertDoc>(nullptr);
        card->CompanyId = 1;
        card->ListQuery = list.get();
        card->IsNew = true;
        card->show();
        QCoreApplication::processEvents();
        writeTemplate(QStringLiteral("fields.tdr"), tdr(QStringLiteral("<p>N:[Count(DBDataset_ALL_DOC_FIELDS)]</p>")));
        setTypePath(1, path(QStringLiteral("fields.tdr")));
        // No row for the new card, and one row for document 1 on the next line with the same
        // template. The second print shows that the 0 is not just a data set that stays empty.
        QVERIFY(print(card.get(), QStringLiteral("Счет")).contains(u"N:0"));
        QVERIFY(print(openDocument(1), QStringLiteral("Счет")).contains(u"N:1"));
        testwin::reset();
    }

    // the tag list: filter, export read back, test fill of the filtered tags
    void tagList()
    {
        const QString contract = makeDocx(QStringLiteral("contract"), QStringLiteral("list-contract.docx"));
        setTypePath(2, contract);
        Tfrm_SelectTipDocuments types(nullptr);
        // The window is a local object and the global only points to it, so the pointer is cleared
        // at the end of the test, before the window is gone.
        frm_SelectTipDocuments = &types;
        types.show();
        QCoreApplication::processEvents();
        // The tag list's test fill works on the template of the row current in the types list, so
        // that row has to be type 2.
        QVERIFY(types.ADOQuery_SELECT->locate(QStringLiteral("ID_TIP_DOCUMENT"), 2));
        Tfrm_ListSprTegsMsWord w(nullptr);
        w.ui->name_doc->setText(QStringLiteral("Договор"));
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), QSize(686, 628));
        QCOMPARE(w.cxGrid1DBTableView1->rowCount(), 131);
        QVERIFY(!w.cxGrid1DBTableView1->editing());
        testenv::grabTo(&w, QStringLiteral("documentprinting_taglist.png"));
        // the keyword taken literally
        w.ui->ButtonEdit_find->setText(QStringLiteral("ИНН"));
        QCoreApplication::processEvents();
        const int inn = scalar("SELECT count(*) FROM LIST_TEG_MSWORD WHERE TEG_MSWORD LIKE '%ИНН%'").toInt();
        // Guards the comparison below: with no matching tag in the table, an empty filter result
        // would pass as well.
        QVERIFY(inn >= 4);
        QCOMPARE(w.cxGrid1DBTableView1->rowCount(), inn);
        // As a LIKE pattern a percent sign would match all 131 rows. Taken as a plain character it
        // is found in none.
        w.ui->ButtonEdit_find->setText(QStringLiteral("%"));
        QCoreApplication::processEvents();
        QCOMPARE(w.cxGrid1DBTableView1->rowCount(), 0);
        w.ui->ButtonEdit_find->setText(QStringLiteral("ИНН"));
        QCoreApplication::processEvents();
        // the export: the filtered rows; "No" opens nothing
        const QString xlsx = path(QStringLiteral("tags.xlsx"));
        // The answers are queued before the command that asks for them: the name for the save
        // dialog, then "No" to the question about opening the file.
        script.files.push_back(xlsx);
        script.answers.push_back(false);
        w.cxButton6Click();
        QVERIFY(QFile::exists(xlsx));
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Открыть Exсel для просмотра Вашего файла ?")});
        QVERIFY(opened.opened.isEmpty());
        const QByteArray rows = runPython({QStringLiteral("-c"), QStringLiteral(
            "import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
            "print('\\n'.join('|'.join(str(c.value) for c in r) for r in ws.iter_rows()))"), xlsx});
        const QStringList lines = QString::fromUtf8(rows).trimmed().split(u'\n');
        // One row for the heading and one for each filtered tag; the rows hidden by the filter are
        // not exported.
        QCOMPARE(lines.size(), inn + 1);
        QVERIFY2(lines.first().startsWith(u"Описание|Группа|Тег"), qPrintable(lines.first()));
        QVERIFY(lines.join(u'\n').contains(u"<INN_YUR>"));
        // the test fill: the listed tags become "ОК!", the others stay
        w.cxButton7Click();
        QVERIFY2(!w.LastTestDocument.isEmpty(), qPrintable(script.texts().join(u'\n')));
        QCOMPARE(opened.opened, QList<QUrl>{QUrl::fromLocalFile(w.LastTestDocument)});
        const QStringList text = paragraphs(dump(w.LastTestDocument));
        // The tag for the tax number is in the filter and is replaced inside the word, while the
        // document number's tag and the goods marker checked below are not listed and stay as they
        // are.
        QVERIFY2(text.at(3).startsWith(u"ИННОК!КПП"), qPrintable(text.at(3)));
        QVERIFY(text.at(0).contains(u"<NOM_DOC>"));
        QCOMPARE(table(dump(w.LastTestDocument), 0).at(1).at(0).trimmed(), QStringLiteral("<LIST_TOVAR>"));
        frm_SelectTipDocuments = nullptr;
    }

    // the types list: the hidden card and its lines, the template commands
    void typesListTemplates()
    {
        const QString contract = makeDocx(QStringLiteral("contract"), QStringLiteral("types-contract.docx"));
        setTypePath(1, path(QStringLiteral("invoice.tdr")));
        setTypePath(2, contract);
        setTypePath(3, path(QStringLiteral("invoice.tdr")));
        setTypePath(5, contract, QStringLiteral("  "));
        setTypePath(6, QString(), QStringLiteral("NO_SUCH_VALUE"));
        setTypePath(9, path(QStringLiteral("nowhere.tdr")));
        // With another value written under the key, the key itself exists, so type 6 now stands
        // for a missing value. The missing key is a case of its own in kinds().
        setMachineValue(QStringLiteral("OTHER"), QStringLiteral("x"));
        auto types = std::make_unique<Tfrm_SelectTipDocuments>(nullptr);
        frm_SelectTipDocuments = types.get();
        types->show();
        QCoreApplication::processEvents();
        Tfrm_InsertDoc* hidden = types->HiddenCard();
        QVERIFY(hidden);
        QVERIFY(!hidden->isVisible());
        // The global points to the hidden card while the types list is open. Further down a
        // visible card comes and goes, and the global has to point to the hidden one again
        // afterwards.
        QCOMPARE(frm_InsertDoc, hidden);
        QVERIFY(hidden->ADOQuery_select_tovar_temp->active());
        QVERIFY(hidden->frxReport1->dataSet(QStringLiteral("DBDataset_list_tovar"))->availableFields().contains(u"SUMMA"_qs,
                                                                                                               Qt::CaseInsensitive));
        // a line of the hidden card survives a document card opened and closed meanwhile
        ado::Query add(DataModule1->ADOConnection1);
        // Written straight into the hidden card's own lines table, found by its name. The card
        // opened next loads its three lines into another table, and after RefreshLines the hidden
        // card still shows just this one.
        add.setSql(QStringLiteral("INSERT INTO %1 (TOVAR_DOC, KOL_VO) VALUES ('Своя строка', 1)").arg(hidden->LinesTableName()));
        add.execSql();
        openDocument(1);
        QCOMPARE(card->ADOQuery_select_tovar_temp->recordCount(), 3);
        card.reset();
        QCOMPARE(frm_InsertDoc, hidden);
        hidden->RefreshLines();
        QCOMPARE(hidden->ADOQuery_select_tovar_temp->recordCount(), 1);

        auto on = [&](int type) { QVERIFY(types->ADOQuery_SELECT->locate(QStringLiteral("ID_TIP_DOCUMENT"), type)); };
        // FASTREPORT "Показать шаблон": the designer on the type's template with the card's data sets
        on(1);
        QStringList offered;
        {
            // Each watch has a block of its own, so its timer is gone before the next command
            // opens the same kind of dialog. The data set names are read while the designer is up,
            // as the user would see them offered.
            ModalWatch watch(isA<report::ReportDesigner>, [&](QWidget* w) {
                testenv::grabTo(w, QStringLiteral("documentprinting_designer.png"));
                for (report::DataLink* l : hidden->frxReport1->dataSets())
                    offered << l->userName();
            });
            types->FastShowTemplateClick();
            QVERIFY(watch.done);
        }
        // The number of data sets offered to a template. One added to or taken from the card has
        // to be counted here as well.
        QCOMPARE(offered.size(), 24);
        QCOMPARE(hidden->frxReport1->functions().size(), 3);
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(u'\n')));
        // "Создать": an empty report in the designer
        {
            ModalWatch watch(isA<report::ReportDesigner>, [](QWidget*) {});
            types->FastCreateClick();
            QVERIFY(watch.done);
            QVERIFY(hidden->frxReport1->isEmpty());
        }
        // refusals and failures
        struct Case { int type; std::function<void()> command; QString said; };
        // The last entry is a type with the right flag but a missing file, so it fails in the
        // designer's load and not at the flag. Type 3 has both flags and is still refused the tag
        // list, which is for types with Word alone.
        const QList<Case> cases = {
            {2, [&] { types->FastShowTemplateClick(); },
             u"У данного шаблона не указан параметр принадлежности к формату [FastReport]"_qs},
            {1, [&] { types->WordShowTemplateClick(); },
             u"У данного шаблона не указан параметр принадлежности к формату [MS Word]"_qs},
            {3, [&] { types->WordTagListClick(); }, u"Доступно только для шаблонов MS Word.."_qs},
            {9, [&] { types->FastShowTemplateClick(); }, u"Ошибка редактирования шаблона: "_qs},
        };
        for (const Case& c : cases) {
            on(c.type);
            script.said.clear();
            c.command();
            QCOMPARE(script.texts().size(), 1);
            // Compared by its beginning, because the failed load adds the reason after the fixed
            // text.
            QVERIFY2(script.texts().first().startsWith(c.said), qPrintable(script.texts().first()));
        }
        QCOMPARE(types->HiddenCard(), hidden);
        // MSWORD "Показать шаблон": KEY_DOC of blanks opens DIR_DOC; a value naming no
        // file does nothing and says nothing
        on(5);
        script.said.clear();
        types->WordShowTemplateClick();
        // The desktop gets the canonical path, so the expected address is built the same way; in a
        // temporary directory reached through a link the plain path would differ.
        QCOMPARE(opened.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(contract).canonicalFilePath())});
        // Type 6 is a report type in the fixture and the Word command would refuse it by its flag.
        // ReopenOn then reads the rows again, as the list still holds the old ones.
        exec("UPDATE TIP_DOCUMENTS SET use_word = 'True' WHERE ID_TIP_DOCUMENT = 6");
        types->ReopenOn(6);
        opened.opened.clear();
        types->WordShowTemplateClick();
        QVERIFY(opened.opened.isEmpty());
        QVERIFY(script.said.empty());
        // an executable file is never handed to the desktop
        const QString script_ = path(QStringLiteral("run.docx"));
        QFile exe(script_);
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("#!/bin/sh\necho\n");
        exe.close();
        exe.setPermissions(exe.permissions() | QFile::ExeOwner);
        exec(QStringLiteral("UPDATE TIP_DOCUMENTS SET KEY_DOC = NULL, DIR_DOC = '%1' WHERE ID_TIP_DOCUMENT = 6").arg(script_));
        types->ReopenOn(6);
        types->WordShowTemplateClick();
        QVERIFY(opened.opened.isEmpty());
        QCOMPARE(script.texts().size(), 1);
        // the pop-up: a type with both flags goes to the designer
        on(3);
        {
            ModalWatch watch(isA<report::ReportDesigner>, [](QWidget*) {});
            types->PopupShowTemplateClick();
            QVERIFY(watch.done);
        }
        // the menus as they stand
        QStringList fast, word;
        // The whole lists are compared, so an entry added, renamed or moved in either menu has to
        // be entered here too.
        for (QAction* a : types->dxBarSubItemFastReport->actions())
            fast << a->text();
        for (QAction* a : types->dxBarSubItemWord->actions())
            word << a->text();
        QCOMPARE(fast, (QStringList{u"Показать шаблон"_qs, u"Открыть из файла"_qs, u"Создать"_qs}));
        QCOMPARE(word, (QStringList{u"Показать шаблон"_qs, u"Список <тегов>"_qs}));
        // "Список <тегов>" opens the tag list for the row's type
        on(2);
        QString caption;
        // The callback takes the type's name from the window's label while the window is up. The
        // text is checked only after the command has returned.
        testwin::watch(QStringLiteral("Tfrm_ListSprTegsMsWord"), [&caption](QDialog* w) {
            caption = w->findChild<QLabel*>(QStringLiteral("name_doc"))->text();
        });
        types->WordTagListClick();
        QCOMPARE(caption, QStringLiteral("Договор"));
        testwin::reset();
        // closing deletes the hidden card
        types->reject();
        QCoreApplication::processEvents();
        QVERIFY(types->HiddenCard() == nullptr);
        QVERIFY(frm_InsertDoc == nullptr);
        types.reset();
        frm_SelectTipDocuments = nullptr;
    }

    // Speed: a 1,000-line document with all 131 tags filled by the print command, against
    // the document layer's bare open, the same cell writes and save of that template
    void speed()
    {
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, NDS_DIRECTION, ID_VALUTA, "
             "ID_SPR_REQUIS, ID_REQUIS_COMPANY, SUMMA, ID_MANAGER, ID_MANAGER_EXE) VALUES "
             "(40, 1, 2, 'Б-1000', '2026-03-05', false, 1, 1, 5, 0, 10, 10)");
        // Quantities run from 1 to 17 (g % 17 + 1), so no line has a zero quantity.
        exec("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, ED_IZM_TOVAR, UNITID, DISCOUNT, PRICE1_NOT_D, NDS) "
             "SELECT 40, 'Товар номер ' || g, g % 17 + 1, 'шт', 0, 0, 1250, 20 FROM generate_series(1, 1000) g");
        QFile tags(path(QStringLiteral("bench-tags.txt")));
        QVERIFY(tags.open(QIODevice::WriteOnly));
        tags.write(Tfrm_InsertDoc::KnownWordTags().join(u'\n').toUtf8());
        tags.close();
        const QString tpl = makeDocx(QStringLiteral("tagsgoods"), QStringLiteral("bench.docx"), {tags.fileName()});
        setTypePath(2, tpl);
        Tfrm_InsertDoc* c = openDocument(40);
        QCOMPARE(c->ADOQuery_select_tovar_temp->recordCount(), 1000);
        c->TypeEditor->setText(QStringLiteral("Договор"));
        QElapsedTimer clock;
        qint64 fill = std::numeric_limits<qint64>::max();
        // The fastest of three runs is kept, here and for the bare run, so that one slow moment of
        // the machine does not decide the ratio.
        for (int i = 0; i < 3; ++i) {
            clock.start();
            // Calls the fill step itself and not the button, so looking up the type and its path
            // by name is not part of the time.
            c->FillWordTemplate(tpl);
            fill = std::min(fill, clock.elapsed());
        }
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(u'\n')));
        // 1000 goods rows, the heading and one more row of the template, so all lines really went
        // into the measured document.
        QCOMPARE(office::DocxDocument::open(c->LastWordDocument).table(0).rowCount(), 1002);
        qint64 bare = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            clock.start();
            office::DocxDocument doc = office::DocxDocument::open(tpl);
            office::DocxTable t = doc.table(0);
            // 999 insertions, because row 1 of the template is already the first goods row. The
            // loop below then writes five cells in each of the rows 1 to 1000.
            for (int r = 1; r < 1000; ++r)
                t.insertRowAfter(1);
            for (int r = 0; r < 1000; ++r)
                for (int k = 0; k < 5; ++k)
                    t.setCellText(1 + r, k, QStringLiteral("значение %1").arg(r));
            doc.save(path(QStringLiteral("bare.docx")));
            bare = std::min(bare, clock.elapsed());
        }
        qInfo("print fill of 1000 lines and 131 tags: %lld ms; bare open, cell writes and save: %lld ms; ratio %.2f",
              fill, bare, double(fill) / double(std::max<qint64>(bare, 1)));
        // A limit relative to this machine's own speed: the fill may take three times the bare
        // work. The lower bound of 1 ms keeps the limit above zero when the bare run is too short
        // to measure.
        QVERIFY2(fill <= 3 * std::max<qint64>(bare, 1), qPrintable(QStringLiteral("%1 ms against %2 ms").arg(fill).arg(bare)));
    }

    // the fixture invoice and contract printed: PDF and PNG of the invoice, the contract's
    // .docx, to look at
    void printedToLookAt()
    {
        const QString contract = makeDocx(QStringLiteral("contract"), QStringLiteral("look-contract.docx"));
        setTypePath(1, path(QStringLiteral("invoice.tdr")));
        setTypePath(2, contract);
        Tfrm_InsertDoc* c = openDocument(1);
        print(c, QStringLiteral("Счет"));
        // Under the system's temporary directory and not in m_dir, which is deleted with the test
        // object; these files are meant to be there after the run.
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-documentprinting"));
        QDir().mkpath(dir);
        report::ExportOptions pdf = report::defaultExportOptions(report::ExportFormat::Pdf);
        QVERIFY(!report::exportPrepared(*c->frxReport1->prepared(), dir + QStringLiteral("/invoice.pdf"), pdf).isEmpty());
        QVERIFY(c->frxReport1->prepared()->renderPage(0, 96).save(dir + QStringLiteral("/invoice.png")));
        print(c, QStringLiteral("Договор"));
        // QFile::copy does not write over an existing file, so on a repeated run the copy is
        // refused and the second condition accepts the contract already lying there.
        QVERIFY(QFile::copy(c->LastWordDocument, dir + QStringLiteral("/contract.docx")) || QFile::exists(dir + QStringLiteral("/contract.docx")));
    }
};

// Supplies main() with the application object that the windows need. The .moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDocumentPrinting)
#include "tst_documentprinting.moc"
