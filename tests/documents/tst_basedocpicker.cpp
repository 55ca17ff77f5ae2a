// The base-document picker: its lists (one counterparty, every counterparty, the
// keyword search of each area, taken literally), the documents the user may not read
// never listed, an empty list choosing nothing, and what choosing does in each mode:
// into the open document card (lines appended with their custom columns, requisites by
// exact key, the counterparty kept or taken), into a stock document card (header and
// lines together or nothing), the caller's one-document query, the payment's sum
// editor, and the attachment re-linked when the user may change it. Real PostgreSQL,
// the program's login, offscreen; the picker and the card grabbed to PNG.
#include "DataModuleTestBase.h"
#include "DocumentCardLinks.h"
#include "DocumentHooks.h"
#include "FixtureWindows.h"
#include "StockWindowHooks.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_SetDocNaOsnov.h"
#include "Tfrm_StockDocCard.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_InsertDoc.h"
#include "ui_Tfrm_SetDocNaOsnov.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// These ids must match the MANAGERS rows in initTestCase, and the same numbers stand in ID_MANAGER
// of the test documents, which decides what Creator sees.
constexpr int Editor = 10;    // group 1: reads and edits every document and file
constexpr int Reader = 11;    // group 2: reads them, may not change a file
constexpr int Creator = 12;   // group 3: reads the documents it issued only

// The result is sorted, so the tests compare which documents are listed, not their order in the
// grid. Sorting goes by character code: "A%2", "AB3", "A_3", then the Cyrillic "Л-4" and "Н-1".
// Expected lists must be written in that order.
QStringList numbersOf(ado::Query* q)
{
    QStringList out;
    // A closed query gives the same empty list as an open one without rows; a test that must tell
    // them apart has to check the query itself.
    if (!q->active())
        return out;
    const int f = q->fieldIndex(QStringLiteral("NUMBER_DOC"));
    q->forEachRow([&](int row) { out << q->value(row, f).toString(); });
    out.sort();
    return out;
}
} // namespace

// The database is filled once in initTestCase and shared by all the tests, so a test that changes
// rows puts them back or sets them again at its start. The picker under test, and the document
// card where one is needed, are held as members: cleanup() then destroys them even when a failed
// check leaves the test early.
class TestBaseDocPicker : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<Tfrm_SetDocNaOsnov> picker;
    std::unique_ptr<Tfrm_InsertDoc> card;
    // The server gives this currency key on insert, so it is kept here for the documents'
    // ID_VALUTA and for the card's currency check.
    int dollar = 0;

    // The login on the connection, the current user and group in frm_ConectWindow and the loaded
    // read filters have to change together; otherwise a test would run with one user's session and
    // another's rights. The group must be the one the user has in MANAGERS.
    void logIn(int user, int group)
    {
        testdb::logInAs(DataModule1->ADOConnection1, user);
        frm_ConectWindow->CurrentUserId = user;
        frm_ConectWindow->CurrentGroupId = group;
        DataModule1->LoadReadFilters(user, group);
    }
    // The fields callback runs before the show, so the caller's queries, editor or card are
    // already in place when the picker starts. The returned pointer belongs to the member and dies
    // with the next open() or with cleanup().
    Tfrm_SetDocNaOsnov* open(int mode, int company, bool all = false,
                             const std::function<void(Tfrm_SetDocNaOsnov*)>& fields = {})
    {
        picker = std::make_unique<Tfrm_SetDocNaOsnov>(nullptr);
        picker->Mode = mode;
        picker->CompanyId = company;
        picker->ShowAllDocuments = all;
        // The default is an empty std::function, and calling one throws, hence the test before the
        // call.
        if (fields)
            fields(picker.get());
        picker->show();
        QCoreApplication::processEvents();
        return picker.get();
    }
    // the document made current and "Выбрать" clicked
    void choose(Tfrm_SetDocNaOsnov* p, int doc)
    {
        // A failed check here returns from this helper only. The test is marked as failed, but its
        // remaining lines still run without a choice having been made.
        QVERIFY(p->ADOQuery_LIST_DOCUMENTS->locate(QStringLiteral("ID_DOC"), doc));
        p->ui->cxButton4->click();
        QCoreApplication::processEvents();
    }
    // The area is the index in the combo box, as lists_data uses it: 0 number, 1 type, 2 sum, 3
    // date, 4 responsible.
    void search(Tfrm_SetDocNaOsnov* p, int area, const QString& text)
    {
        p->ui->suiComboBox1->setCurrentIndex(area);
        p->ui->suiEdit1->setText(text);
        p->ui->cxButtonSearch->click();
    }
    // Opens the query with a null parameter. In SQL "= NULL" matches no row, so the query starts
    // open but empty, and a row found in it later can only come from a re-opening with a real key.
    // The param must be the name used in the sql.
    std::unique_ptr<ado::Query> oneRow(const QString& sql, const char* param)
    {
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(sql);
        q->paramByName(QLatin1String(param)).setValue(QVariant());
        q->open();
        return q;
    }
    // Saves a picture for a person to look at; nothing compares it, and only a failed save fails
    // the test. Events are processed after the resize so that the layout has settled before the
    // painting.
    void grab(QWidget* w, const QString& name, QSize size)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-basedocpicker"));
        QDir().mkpath(dir);
        w->resize(size);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase([] {
            documents::InstallDocumentWindows();
            stock::InstallStockWindows();
        });
        // Must exist before the first logIn(), which writes the current user and group into it.
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
             "(10, 'Анна Смирнова', 'anna', 'True', 1), (11, 'Вера Козлова', 'vera', 'True', 2), "
             "(12, 'Глеб Орлов', 'gleb', 'True', 3)");
        // Group 2 differs from group 1 only in ALL_EDIT, so what Reader is refused comes from the
        // missing edit right, not from reading. Group 3 has ALL_READ off and CREATOR_READ on for
        // module 4, which leaves it the documents with its own ID_MANAGER.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT, CREATOR_READ) VALUES "
             "(1, 1, 'True', 'True', NULL), (1, 4, 'True', 'True', NULL), (1, 12, 'True', 'True', NULL), "
             "(2, 1, 'True', 'False', NULL), (2, 4, 'True', 'False', NULL), (2, 12, 'True', 'False', NULL), "
             "(3, 1, 'True', 'False', NULL), (3, 4, 'False', 'False', 'True')");
        // The third counterparty has no documents on purpose; emptyList opens the picker on it.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ИП Лес', 10, 0), (3, 'ЗАО Пусто', 10, 0)");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(1, 1, 'Иванов И.И.', 0), (2, 2, 'Петров П.П.', 0)");
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (1, 'Счет'), (2, 'Акт сверки')");
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT) VALUES (1, 'Выставлен')");
        // Document 1 uses requisites 2 while the default is 1, so a card that shows 2 has taken
        // them from the document.
        exec("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME, NDS_DIRECTION, USE_DEFAULT) VALUES "
             "(1, 'ООО «Своя»', false, 'True'), (2, 'ИП Свой', false, 'False')");
        // legal requisites 12 and 120 of the first counterparty: 12 must never find 120
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, KR_NAME, USE_DEFAULT) VALUES "
             "(120, 1, 'Ромашка (основные)', 'True'), (12, 1, 'Ромашка (вторые)', 'False'), (7, 2, 'Лес', 'True')");
        // 5 against 50 is the same trap for a private person's requisites. In both tables the row
        // document 1 refers to is not the default one, so falling back to the default would show
        // as 120 or 50.
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_LIST_REQUIS_FIZ, ID_COMPANY, FIO_REQUIS_FIZ, USE_DEFAULT) VALUES "
             "(50, 1, 'Ромашкин Р.Р.', 'True'), (5, 1, 'Ромашкина А.А.', 'False'), (8, 2, 'Лесов Л.Л.', 'True')");
        dollar = scalar("INSERT INTO LIST_CURRENCY (CURRENCYCode, CURRENCYCodeName, CURRENCYNomSg, CURRENCYIsActive, "
                        "CURRENCYPriority) VALUES (840, 'USD', 'Доллар США', 'True', 2) RETURNING CURRENCYID").toInt();
        // A custom column needs both parts: the real column in the table and its registration in
        // the settings. The names differ only in case, and PostgreSQL folds an unquoted name to
        // lower case, so the tests read it as add_colour.
        exec("ALTER TABLE LIST_TOVAR_DOC ADD COLUMN add_colour citext");
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ENABLED_FILED, IS_DELETED) "
             "VALUES (15, 'ADD_COLOUR', 'varchar', 'True', 0)");
        // Each row has its use: "A%2" and "A_3" hold LIKE wildcards and "AB3" is what an unescaped
        // search would find as well; document 3 has a NULL in TRASH and must still be listed;
        // document 5 is in the bin although its number, sum and date resemble those of document 1.
        // The single arg() call replaces the lowest marker, %1, wherever it stands, so the %2
        // inside 'A%2' stays as text.
        exec(QStringLiteral(
                 "INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, ID_PRIZNZK_DOC, NUMBER_DOC, DATA_DOC, ID_VALUTA, "
                 "ID_CONTACT_MAN, ID_SPR_REQUIS, ID_REQUIS_COMPANY, ID_LIST_REQUIS_FIZ, SUMMA, ID_MANAGER, TRASH, PRIM_DOC) VALUES "
                 "(1, 1, 1, 1, 'Н-1', '2024-03-05', %1, 1, 2, 12, 5, 1500, 10, 0, 'основной'), "
                 "(2, 1, 2, 1, 'A%2', '2024-04-01', %1, NULL, 1, NULL, NULL, 99.5, 11, 0, ''), "
                 "(3, 1, 1, 1, 'A_3', '2024-03-20', %1, NULL, 1, NULL, NULL, 150, 12, NULL, ''), "
                 "(4, 2, 2, 1, 'Л-4', '2023-03-15', %1, 2, 1, 7, 8, 700, 12, 0, ''), "
                 "(5, 1, 1, 1, 'Н-5', '2024-03-06', %1, NULL, 1, NULL, NULL, 1500.5, 10, 1, 'в корзине'), "
                 "(6, 1, 1, 1, 'AB3', '2024-05-01', %1, NULL, 1, NULL, NULL, 10, 10, 0, '')")
                 .arg(dollar));
        // The lines of document 1 add up to 200 + 30 = 230, the footer that showAndClear expects.
        // The 700 of document 4 would show at once if another document's lines were read too.
        exec("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, ED_IZM_TOVAR, DISCOUNT, PRICE1_NOT_D, PRICE, SUMMA, NDS, "
             "add_colour) VALUES (1, 'Болт', 2, 'шт', 0, 100, 100, 200, 0, 'синий'), "
             "(1, 'Гайка', 3, 'шт', 0, 10, 10, 30, 0, 'красный'), (4, 'Доска', 1, 'м', 0, 700, 700, 700, 0, NULL)");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Монтаж')");
        // Project 900 gives a new document card one goods line of its own, "Кабель", before
        // anything is picked; intoDocumentCard relies on it.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT) VALUES (900, 1, 1)");
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, DISCOUNT, NDS) "
             "VALUES (900, 'Кабель', 2, 100, 0, 0)");
        // The attachment starts without a document; attachmentRelinked links it and resets it.
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, FILE_NAME_ATACH, ID_DOC) VALUES "
             "(70, 1, 'скан.pdf', NULL)");
    }
    void cleanupTestCase()
    {
        // The windows go first, while the connection their queries use is still open;
        // closeDatabase() comes last.
        picker.reset();
        card.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // Every test and every data row starts as Editor, so a test that needs another user logs
        // in itself and need not log back.
        logIn(Editor, 1);
        testwin::watch(QStringLiteral("Tfrm_SetTipDocument"));
    }
    void cleanup()
    {
        picker.reset();
        card.reset();
        testwin::reset();
        endTest();
    }

    // the lists: one counterparty's documents, every counterparty's, and the keyword of
    // each area over every counterparty, taken literally; the bin is never listed
    void lists_data()
    {
        QTest::addColumn<bool>("all");
        // An area of -1 means that no search is made and the list is checked as the show left it.
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        // "A_3" belongs here though its TRASH is NULL, and "Н-5" is missing because its TRASH is
        // 1.
        QTest::newRow("one counterparty") << false << -1 << QString() << QStringList{"A%2", "AB3", "A_3", "Н-1"};
        QTest::newRow("every counterparty") << true << -1 << QString() << QStringList{"A%2", "AB3", "A_3", "Л-4", "Н-1"};
        // The lower-case keyword has to find the upper-case "Н-1", so the search ignores case.
        // "Н-5" matches as well but is in the bin.
        QTest::newRow("number contains") << false << 0 << QStringLiteral("н-") << QStringList{"Н-1"};
        QTest::newRow("number, % literal") << false << 0 << QStringLiteral("A%") << QStringList{"A%2"};
        QTest::newRow("number, _ literal") << false << 0 << QStringLiteral("A_") << QStringList{"A_3"};
        // A quote must be plain text to the query: an empty list, and no error message, which
        // lists() checks for each row.
        QTest::newRow("number, quote") << false << 0 << QStringLiteral("'") << none;
        // The picker is opened on counterparty 1, yet "Л-4" of counterparty 2 is expected: a
        // search leaves the counterparty behind.
        QTest::newRow("type over every counterparty") << false << 1 << QStringLiteral("акт") << QStringList{"A%2", "Л-4"};
        QTest::newRow("sum whole") << false << 2 << QStringLiteral("1500") << QStringList{"Н-1"};
        // A sum is compared whole: "150" finds the document of 150 and not the one of 1500, and
        // "15" below finds neither.
        QTest::newRow("sum, part of it") << false << 2 << QStringLiteral("150") << QStringList{"A_3"};
        QTest::newRow("sum, fraction") << false << 2 << QStringLiteral("99.5") << QStringList{"A%2"};
        QTest::newRow("sum, digits of a number") << false << 2 << QStringLiteral("15") << none;
        // The keyword is matched as part of a day.month.year date: "03.2024" fits 05.03.2024 and
        // 20.03.2024 but not 15.03.2023.
        QTest::newRow("date, month") << false << 3 << QStringLiteral("03.2024") << QStringList{"A_3", "Н-1"};
        QTest::newRow("date, day") << false << 3 << QStringLiteral("15.03.2023") << QStringList{"Л-4"};
        // The name is that of the manager in ID_MANAGER; user 12 has documents 3 and 4, one for
        // each counterparty.
        QTest::newRow("responsible") << false << 4 << QStringLiteral("глеб") << QStringList{"A_3", "Л-4"};
    }
    void lists()
    {
        QFETCH(bool, all);
        QFETCH(int, area);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Tfrm_SetDocNaOsnov* p = open(3, 1, all);
        if (area >= 0)
            search(p, area, text);
        QCOMPARE(numbersOf(p->ADOQuery_LIST_DOCUMENTS), expected);
        QVERIFY(script.said.empty());
        // a search shows the clear button and marks the keyword state
        QCOMPARE(p->ui->cxButtonClear->isVisibleTo(p), area >= 0);
        QCOMPARE(p->ui->CheckBox_filtr->isChecked(), area >= 0);
        // The cancel button must not remain once the list is read, whether or not a search was
        // made.
        QVERIFY(!p->ui->cxButtonCancelSearch->isVisibleTo(p));
    }

    // the last document stands current and its lines only are read below it; clearing
    // a search brings the counterparty's list back
    void showAndClear()
    {
        Tfrm_SetDocNaOsnov* p = open(3, 1);
        QCOMPARE(p->windowTitle(), QStringLiteral("Список документов по указанному контрагенту"));
        QCOMPARE(p->ui->suiComboBox1->currentText(), QStringLiteral(" Номер"));
        // Document 6 has both the latest date and the highest ID_DOC among the four listed, so
        // this check does not tell which of the two the order follows.
        QCOMPARE(p->ADOQuery_LIST_DOCUMENTS->fieldByName(QStringLiteral("ID_DOC")).asInteger(), 6);
        QVERIFY(p->ADOQuery_LIST_DOCUMENTS->locate(QStringLiteral("ID_DOC"), 1));
        QCOMPARE(p->ADOQuery_tovar_to_docs->recordCount(), 2);
        // 200 + 30 from the two lines of document 1, shown with four decimals.
        QCOMPARE(p->cxGrid4DBTableView2->footerText(p->cxGrid4DBTableView2->columnByFieldName(QStringLiteral("SUMMA"))),
                 QStringLiteral("230.0000"));
        grab(p, QStringLiteral("picker"), {944, 511});
        search(p, 1, QStringLiteral("акт"));
        QCOMPARE(numbersOf(p->ADOQuery_LIST_DOCUMENTS), (QStringList{"A%2", "Л-4"}));
        p->ui->cxButtonClear->click();
        QCOMPARE(numbersOf(p->ADOQuery_LIST_DOCUMENTS), (QStringList{"A%2", "AB3", "A_3", "Н-1"}));
        QVERIFY(p->ui->suiEdit1->text().isEmpty());
        QVERIFY(!p->ui->cxButtonClear->isVisibleTo(p));
        // no area: said, the list as it was
        p->ui->suiComboBox1->setCurrentIndex(-1);
        p->ui->suiEdit1->setText(QStringLiteral("Н"));
        p->ui->cxButtonSearch->click();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{Tfrm_SetDocNaOsnov::NoAreaText});
        QCOMPARE(numbersOf(p->ADOQuery_LIST_DOCUMENTS), (QStringList{"A%2", "AB3", "A_3", "Н-1"}));
        // the document view's layout is kept from one show to the next
        p->cxGrid4DBTableView1->columnByFieldName(QStringLiteral("NAME_VALUTA"))->setWidth(222);
        p->close();
        Tfrm_SetDocNaOsnov* again = open(3, 1);
        QCOMPARE(again->cxGrid4DBTableView1->columnByFieldName(QStringLiteral("NAME_VALUTA"))->width(), 222);
    }

    // a caller naming the counterparty through the lists' parameter (the attachments
    // page) gets its documents
    void counterpartyByParameter()
    {
        // Built by hand and not through open(), which would set CompanyId; here the counterparty
        // is given by the query parameter alone. The goods lines query has the same parameter and
        // gets the same value.
        picker = std::make_unique<Tfrm_SetDocNaOsnov>(nullptr);
        for (ado::Query* q : {picker->ADOQuery_LIST_DOCUMENTS, picker->ADOQuery_tovar_to_docs})
            q->paramByName(QStringLiteral("ID_COMPANY")).setValue(2);
        picker->Mode = 6;
        picker->show();
        QCoreApplication::processEvents();
        QCOMPARE(numbersOf(picker->ADOQuery_LIST_DOCUMENTS), QStringList{"Л-4"});
    }

    // a user who reads only the documents it issued sees no other, listed or searched
    void unreadableNeverListed()
    {
        logIn(Creator, 3);
        Tfrm_SetDocNaOsnov* p = open(3, 1, true);
        // Documents 3 and 4 are the ones with ID_MANAGER 12. All counterparties are asked for, so
        // only the read filter can keep the others out.
        QCOMPARE(numbersOf(p->ADOQuery_LIST_DOCUMENTS), (QStringList{"A_3", "Л-4"}));
        // "н" fits the number "Н-1", which another user issued, so an empty result shows that the
        // filter holds during a search as well.
        search(p, 0, QStringLiteral("н"));
        QCOMPARE(numbersOf(p->ADOQuery_LIST_DOCUMENTS), QStringList{});
    }

    // a counterparty without documents: the empty text, and "Выбрать" chooses nothing and says so
    void emptyList()
    {
        auto base = oneRow(QStringLiteral("SELECT * FROM LIST_DOCUMENTS WHERE ID_DOC = :ID_DOC"), "ID_DOC");
        Tfrm_SetDocNaOsnov* p = open(3, 3, false, [&](Tfrm_SetDocNaOsnov* w) { w->BaseDocQuery = base.get(); });
        QVERIFY(p->ADOQuery_LIST_DOCUMENTS->isEmpty());
        QCOMPARE(p->cxGrid4DBTableView1->emptyText(), QStringLiteral("<Нет данных в списке>"));
        p->ui->cxButton4->click();
        QVERIFY(p->isVisible());
        // The caller's query started empty and must stay so: the click may not re-open it on some
        // document.
        QVERIFY(base->isEmpty());
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Не выбрано ни одной позиции.")});
    }

    // modes 3, 4, 5 and others: the caller's one-document query re-opened on the choice;
    // mode 4 takes the counterparty only when every counterparty's documents were listed;
    // mode 5 puts the sum into the sum editor
    void callerModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("all");
        // 0 in baseAfter or companyAfter stands for a query left empty. Document 4, the one chosen
        // in every row, belongs to counterparty 2 and has the sum 700.
        QTest::addColumn<int>("baseAfter");
        QTest::addColumn<int>("companyAfter");
        QTest::addColumn<QString>("sumText");
        // Every counterparty is listed and the counterparty query starts empty, and it must still
        // be empty after the choice: mode 3 never fills it.
        QTest::newRow("3 attach dialog") << 3 << true << 4 << 0 << QString();
        QTest::newRow("4 with a counterparty") << 4 << false << 4 << 2 << QString();
        // Here the counterparty query starts empty, so the 2 can only come from the chosen
        // document; in the row above it was already there before the choice.
        QTest::newRow("4 with every counterparty") << 4 << true << 4 << 2 << QString();
        QTest::newRow("5 the payment's sum") << 5 << false << 4 << 2 << QStringLiteral("700.00");
        QTest::newRow("7 only closes") << 7 << true << 0 << 0 << QString();
    }
    void callerModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, all);
        QFETCH(int, baseAfter);
        QFETCH(int, companyAfter);
        QFETCH(QString, sumText);
        auto base = oneRow(QStringLiteral("SELECT * FROM LIST_DOCUMENTS WHERE ID_DOC = :ID_DOC"), "ID_DOC");
        auto company = oneRow(QStringLiteral("SELECT * FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"), "ID_COMPANY");
        // Without the full list the caller already has its counterparty, so its query is opened on
        // 2 beforehand, the same one the picker is opened on.
        if (!all) {
            company->close();
            company->paramByName(QStringLiteral("ID_COMPANY")).setValue(2);
            company->open();
        }
        QLineEdit sum;
        Tfrm_SetDocNaOsnov* p = open(mode, all ? 0 : 2, all, [&](Tfrm_SetDocNaOsnov* w) {
            w->BaseDocQuery = base.get();
            w->CompanyQuery = company.get();
            w->SumEdit = &sum;
        });
        choose(p, 4);
        QVERIFY(!p->isVisible());
        QCOMPARE(base->isEmpty() ? 0 : base->fieldByName(QStringLiteral("ID_DOC")).asInteger(), baseAfter);
        QCOMPARE(company->isEmpty() ? 0 : company->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), companyAfter);
        // In the rows other than mode 5 the editor has to remain untouched; its empty text equals
        // the QString() of the data row.
        QCOMPARE(sum.text(), sumText);
    }

    // mode 6: the attachment re-linked and the caller's list read again on it, when the
    // user may change the file; refused otherwise
    void attachmentRelinked_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("group");
        // 0 stands for no link: the check below turns the NULL in ID_DOC into 0.
        QTest::addColumn<int>("linked");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("may change it") << Editor << 1 << 6 << QStringList{};
        QTest::newRow("may not") << Reader << 2 << 0
                                 << QStringList{QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.")};
    }
    void attachmentRelinked()
    {
        QFETCH(int, user);
        QFETCH(int, group);
        QFETCH(int, linked);
        QFETCH(QStringList, said);
        // The first row links the attachment to document 6; without this reset the refused row
        // would find that link and fail.
        exec("UPDATE LIST_ATACH_DOCUMENTS SET ID_DOC = NULL WHERE ID_LIST_ATACH_DOC = 70");
        logIn(user, group);
        ado::Query files(DataModule1->ADOConnection1);
        files.setSql(QStringLiteral("SELECT * FROM LIST_ATACH_DOCUMENTS ORDER BY ID_LIST_ATACH_DOC"));
        files.open();
        Tfrm_SetDocNaOsnov* p = open(6, 1, false, [&](Tfrm_SetDocNaOsnov* w) {
            w->AttachmentId = 70;
            w->BaseDocQuery = &files;
        });
        choose(p, 6);
        // The table is checked first, then the caller's query. Its ID_DOC was NULL when it was
        // opened, so a 6 there shows that it was read again, and 70 that it stands on the same
        // attachment.
        QCOMPARE(scalar("SELECT coalesce(ID_DOC, 0) FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 70").toInt(), linked);
        QCOMPARE(files.fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger(), 70);
        QCOMPARE(files.fieldByName(QStringLiteral("ID_DOC")).asInteger(), linked);
        // Messages of every kind are compared, so the permitted change must pass without a word.
        QCOMPARE(script.texts(), said);
    }

    // mode 1 from the card's own button: the card keeps its lines and gets the
    // document's after them with their custom column, its sum, currency, requisites by
    // exact key, addressee, own requisites and the document as its base; its
    // counterparty stays, or is the document's when the card had none
    void intoDocumentCard_data()
    {
        QTest::addColumn<int>("cardCompany");
        QTest::newRow("the card's counterparty stays") << 1;
        QTest::newRow("the document's counterparty taken") << 0;
    }
    void intoDocumentCard()
    {
        QFETCH(int, cardCompany);
        // IsNew, the counterparty and the project are set before the show. With counterparty 1 the
        // project brings one line in, without one the card starts with none.
        card = std::make_unique<Tfrm_InsertDoc>(nullptr);
        card->CompanyId = cardCompany;
        card->IsNew = true;
        card->ProjectId = cardCompany ? 900 : 0;
        card->show();
        QCoreApplication::processEvents();
        const int before = card->ADOQuery_select_tovar_temp->recordCount();
        QCOMPARE(before, cardCompany ? 1 : 0);
        bool listedAll = false;
        // The handler is registered before the click because the picker opens and is answered
        // while click() is still running; the locals it captures by reference are read right
        // afterwards.
        testwin::watch(QStringLiteral("Tfrm_SetDocNaOsnov"), [&](QDialog* w) {
            auto* p = qobject_cast<Tfrm_SetDocNaOsnov*>(w);
            QVERIFY(p);
            QCOMPARE(p->Mode, 1);
            listedAll = p->ShowAllDocuments;
            choose(p, 1);
        });
        card->ui->cxButton2->click();
        QCOMPARE(listedAll, cardCompany == 0);
        Tfrm_InsertDoc* c = card.get();
        ado::Query* lines = c->ADOQuery_select_tovar_temp;
        QCOMPARE(lines->recordCount(), before + 2);
        QStringList goods;
        lines->forEachRow([&](int row) {
            goods << lines->value(row, lines->fieldIndex(QStringLiteral("TOVAR_DOC"))).toString() + QLatin1Char('/')
                         + lines->value(row, lines->fieldIndex(QStringLiteral("add_colour"))).toString();
        });
        // mid(before) skips the card's own lines, so for counterparty 1 the list "Кабель/",
        // "Болт/синий", "Гайка/красный" is compared from its second entry. This also proves that
        // the new lines come last.
        QCOMPARE(goods.mid(before), (QStringList{"Болт/синий", "Гайка/красный"}));
        if (cardCompany)
            QCOMPARE(goods.first(), QStringLiteral("Кабель/"));
        // The same name is right in both rows: it was the card's own in the first and is taken
        // from document 1 in the second.
        QCOMPARE(c->ui->DBEdit1->text(), QStringLiteral("ООО «Ромашка»"));
        QCOMPARE(c->ui->DBLookupComboBox_requis_client->currentData().toInt(), 12);
        QCOMPARE(c->ui->DBLookupComboBox_requis_client_fiz->currentData().toInt(), 5);
        // 2 is the document's value; the default own requisites are 1.
        QCOMPARE(c->ui->DBLookupComboBox_requis->currentData().toInt(), 2);
        QCOMPARE(c->ui->ComboBox_contact_man->currentText(), QStringLiteral("Иванов И.И."));
        QCOMPARE(c->ui->cxLookupComboBoxCurrency->currentData().toInt(), dollar);
        QCOMPARE(c->ui->Edit_na_osnov->text(), QStringLiteral("Счет № Н-1"));
        QCOMPARE(c->ADOQuery_NA_OASNOV_DOC->fieldByName(QStringLiteral("ID_DOC")).asInteger(), 1);
        // the type, number and note are the card's own
        QVERIFY(c->ui->Edit_numb->text().isEmpty());
        QVERIFY(c->ui->dxMemo_prim->toPlainText().isEmpty());
        QVERIFY(c->SaveEnabled());
        if (!cardCompany)
            grab(c, QStringLiteral("card-on-basis"), {954, 691});
    }

    // mode 2: a stock document stored on the basis of the chosen one with one line per
    // goods line, header and lines together; a line the server refuses leaves nothing
    void intoStockCard_data()
    {
        QTest::addColumn<bool>("refuseLine");
        QTest::addColumn<bool>("finalBelowMinimum");
        QTest::newRow("stored whole") << false << false;
        QTest::newRow("a refused line stores nothing") << true << false;
        QTest::newRow("final, goods below their minimum: refused") << false << true;
    }
    void intoStockCard()
    {
        QFETCH(bool, refuseLine);
        QFETCH(bool, finalBelowMinimum);
        // The test runs once per data row on the same database, so the reference rows are added
        // only if they are not there yet.
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Черновик', 0), "
             "(2, 'Проведен', 1) ON CONFLICT DO NOTHING");
        // the bolt is a goods item of no stock with a minimum of 5
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, MIN_QNT) VALUES (7, 5) ON CONFLICT DO NOTHING");
        // Only the third row ties the bolt line to goods item 7. Taking 2 of an item that has no
        // stock and a minimum of 5 goes below that minimum.
        exec(QStringLiteral("UPDATE LIST_TOVAR_DOC SET ID_TOVAR = %1 WHERE ID_DOC = 1 AND TOVAR_DOC = 'Болт'")
                 .arg(finalBelowMinimum ? QStringLiteral("7") : QStringLiteral("NULL")));
        exec("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной склад') ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED) "
             "VALUES (1, 'Расходная', 2, 1) ON CONFLICT DO NOTHING");
        // Clears what an earlier row stored, the lines before the headers they belong to, so that
        // the counts below start from zero.
        exec("DELETE FROM LIST_STOCK_DOC_TOVAR; DELETE FROM LIST_STOCK_DOC");
        exec("ALTER TABLE LIST_STOCK_DOC_TOVAR DROP CONSTRAINT IF EXISTS no_nuts");
        // The constraint refuses the nut, the second goods line, when the header and the bolt have
        // already been sent. If they were not undone together, the counts would find them.
        if (refuseLine)
            exec("ALTER TABLE LIST_STOCK_DOC_TOVAR ADD CONSTRAINT no_nuts CHECK (PRIM_TOVAR <> 'Гайка')");
        Tfrm_StockDocCard stock(nullptr);
        stock.IsNew = true;
        stock.CompanyId = 1;
        stock.Entity = 2;
        // Called by hand because the card itself is not shown; its fields are set before and the
        // type, number and state chosen after.
        stock.FormShow();
        Tfrm_StockDocCard::SelectKey(stock.ui->cxLookupComboBoxDocType, 1);
        stock.cxButtonEditDocNum->setText(QStringLiteral("Р-1"));
        Tfrm_StockDocCard::SelectKey(stock.ui->cxLookupComboBoxState, finalBelowMinimum ? 2 : 1);
        // State 2 is the one with IS_FINAL set; the check makes sure the card sees it as a final
        // outgoing document before the picker relies on that.
        QCOMPARE(stock.IsFinalOutgoing(), finalBelowMinimum);
        Tfrm_SetDocNaOsnov* p = open(2, 1, false, [&](Tfrm_SetDocNaOsnov* w) { w->StockDocCard = &stock; });
        choose(p, 1);
        // The counts are taken first, then the constraint and the goods link are removed, and only
        // then is anything compared. A failed QCOMPARE leaves the test at once, and would
        // otherwise leave the changed table to the tests that follow.
        const int headers = scalar("SELECT count(*) FROM LIST_STOCK_DOC WHERE ID_DOC = 1").toInt();
        const int stored = scalar("SELECT count(*) FROM LIST_STOCK_DOC_TOVAR").toInt();
        exec("ALTER TABLE LIST_STOCK_DOC_TOVAR DROP CONSTRAINT IF EXISTS no_nuts");
        exec("UPDATE LIST_TOVAR_DOC SET ID_TOVAR = NULL WHERE ID_DOC = 1");
        const bool nothing = refuseLine || finalBelowMinimum;
        QCOMPARE(headers, nothing ? 0 : 1);
        QCOMPARE(stored, nothing ? 0 : 2);
        // The card may hold a document id only if the document was really stored.
        QCOMPARE(stock.StockDocId == 0, nothing);
        // The picker closes in all three rows, also after a refusal.
        QVERIFY(!p->isVisible());
        if (finalBelowMinimum) {
            QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
            QVERIFY(script.texts(TMessageScript::Info).first().startsWith(
                QStringLiteral("Вы создаете складской документ с финальным статусом.")));
            // A refused final document is reported as Info before any copying, so the checks of
            // the copy's own messages do not apply.
            return;
        }
        QCOMPARE(script.texts(TMessageScript::Plain).size(), refuseLine ? 1 : 0);
        if (refuseLine)
        {
            // The message starts with the picker's own text and carries the server's error,
            // recognised by the constraint name.
            const QString said = script.texts(TMessageScript::Plain).first();
            QVERIFY2(said.startsWith(Tfrm_SetDocNaOsnov::CopyFailedText) && said.contains(QLatin1String("no_nuts")), qPrintable(said));
        }
        else
            QCOMPARE(scalar("SELECT string_agg(PRIM_TOVAR || ':' || QNT::text, ',' ORDER BY ID_LIST_STOCK_DOC_TOVAR) "
                            "FROM LIST_STOCK_DOC_TOVAR").toString(),
                     QStringLiteral("Болт:2.0000,Гайка:3.0000"));
    }

    // mode 2 from anything but a stock document card: said, the dialog stays
    void stockModeWithoutCard()
    {
        // No callback is passed, so StockDocCard stays unset while document 1 can still be chosen.
        Tfrm_SetDocNaOsnov* p = open(2, 1);
        choose(p, 1);
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Не задана форма карточки складского документа")});
        QVERIFY(p->isVisible());
    }
};

// Runs the private slots in the order they are declared, with init() and cleanup() around each
// data row. The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBaseDocPicker)
#include "tst_basedocpicker.moc"
