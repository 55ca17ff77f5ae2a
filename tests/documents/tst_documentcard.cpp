// The document card: its set-up in each mode (new from a project, existing, read-only by
// right and by list, print-only, design, hidden), two cards keeping their own lines, a
// failed load of the stored lines blocking their save, a new custom column from the next
// set-up, save tracking per source, both close questions, the stock warning, bad input
// in the lines, and the cards grabbed to PNG. Real PostgreSQL, the program's login,
// offscreen.
#include "CustomFieldsAdministration.h"
#include "DataModuleTestBase.h"
#include "DocumentCardLinks.h"
#include "DocumentHooks.h"
#include "DocumentLinesTable.h"
#include "FixtureWindows.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "Tfrm_SelectListUnitcodes.h"
#include "StockWindowHooks.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_ListTovar.h"
#include "Gridselectunit.h"
#include "ui_Tfrm_ListTovar.h"
#include "Tfrm_SetTipDocument.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "CardDialogSupport.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// The LEFT JOINs keep documents whose links are empty. Document 2 has no contact person, so an
// inner join on LIST_CONTACT_MAN would drop it, and listOn(2) would have no row to stand on.
const QString ListSql = QStringLiteral(
    "SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT, PRIZNAK_DOCUMENTS.PRIZNAK_DOCUMENT, LIST_CONTACT_MAN.CONTACT_MAN_NAME\n"
    "FROM LIST_DOCUMENTS\n"
    " LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC\n"
    " LEFT JOIN PRIZNAK_DOCUMENTS ON PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT = LIST_DOCUMENTS.ID_PRIZNZK_DOC\n"
    " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_DOCUMENTS.ID_CONTACT_MAN\n"
    "ORDER BY LIST_DOCUMENTS.ID_DOC");
// Both numbers are ID_MANAGER values of the MANAGERS rows written by initTestCase, and logIn
// derives the group from them. A change here has to be made in those rows as well.
constexpr int Editor = 10;   // group 1: may edit every document
constexpr int Reader = 11;   // group 2: may read them only

// the main window as far as the lines' column chooser needs it
struct ChooserLink : TMainWindowLink {
    // One entry per call, as "view object name/caption"; lineCommands compares the whole list, so
    // a second call would show up too.
    QStringList chosen;
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    void ChooseVisibleColumns(grid::TableView* View, const QString& ListCaption) override
    {
        chosen << View->objectName() + QLatin1Char('/') + ListCaption;
    }
};
} // namespace

// The tests share one database filled once by initTestCase, and one list and one card at a time
// held in the members. A typical test calls openExisting or open, drives the card through its own
// commands or widgets, then reads the result from lines(), the widgets and the recorded messages.
// The document numbers, prices and stock figures of the seed rows are built into the expected
// values of many tests, so changing a row means recalculating them.
class TestDocumentCard : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<ado::Query> list;
    // Declared after list on purpose: members are destroyed in reverse order, so the card goes
    // before the query that its ListQuery points to.
    std::unique_ptr<Tfrm_InsertDoc> card;
    // Counts calls of the SaveDocument handler that closeQuestions installs. One test object
    // serves all the tests and data rows, so init has to set it back to zero.
    int saves = 0;

    // Switches both the database connection and the ids kept in frm_ConectWindow, so that the two
    // name the same user. Any user other than Editor is put in group 2.
    void logIn(int user)
    {
        testdb::logInAs(DataModule1->ADOConnection1, user);
        frm_ConectWindow->CurrentUserId = user;
        frm_ConectWindow->CurrentGroupId = user == Editor ? 1 : 2;
    }
    // the documents list standing on a document
    ado::Query* listOn(int doc, bool readOnly = false)
    {
        // Assigning here destroys the previous query, so a pointer returned by an earlier call is
        // no longer valid. A test that needs two lists at once has to make the second one itself,
        // as twoCardsKeepTheirLines does.
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(ListSql);
        list->setReadOnly(readOnly);
        list->open();
        // The card takes its document from the row the list stands on, so the position has to be
        // set before the card is opened.
        list->locate(QStringLiteral("ID_DOC"), doc);
        return list.get();
    }
    // Replaces the current card with one set up from the arguments and returns a pointer that
    // stays owned by the card member; it is valid until the next open or cleanup. The project
    // argument is an ID_LIST_PROJECT_COMPANY such as 900, not the number of the project in
    // LIST_SPR_PROJECT.
    Tfrm_InsertDoc* open(bool isNew, int company, ado::DataSet* rows, int project = 0, bool design = false)
    {
        // Dropped first because the assignment below would otherwise build the new card while the
        // old one still existed, and two cards would be alive for a moment.
        card.reset();
        card = std::make_unique<Tfrm_InsertDoc>(nullptr);
        // The inputs are assigned before show, since the tests expect a finished set-up as soon as
        // this method returns.
        card->CompanyId = company;
        card->ListQuery = rows;
        card->IsNew = isNew;
        card->ProjectId = project;
        card->DesignMode = design;
        card->show();
        QCoreApplication::processEvents();
        return card.get();
    }
    // Opens the card for company 1, to which both seeded documents belong. The list is placed on
    // the document first and then handed to the card.
    Tfrm_InsertDoc* openExisting(int doc, bool readOnlyList = false)
    {
        return open(false, 1, listOn(doc, readOnlyList));
    }
    // Reads through the current card, so it may only be used while one is open. The query belongs
    // to the card: take it anew after each reopening.
    ado::Query* lines() const { return card->ADOQuery_select_tovar_temp; }
    // Gives a cell as decimal text with its scale, so a comparison checks the number of decimals
    // as well as the amount: a price comes back as 90.0000 and a sum as 216.00. A null gives NULL
    // and can't be mistaken for zero. Rows count from zero, as recNo() does.
    QString linesValue(int row, const char* field) const
    {
        const QVariant v = lines()->value(row, lines()->fieldIndex(QLatin1String(field)));
        return v.isNull() ? QStringLiteral("NULL") : ado::Decimal::fromVariant(v).toString();
    }
    // Writes the widget as a PNG into a folder under the system's temporary directory, which is
    // created when absent. The size is fixed so that pictures of different runs can be compared. A
    // failed QVERIFY in here marks the test as failed but returns only from this helper; the
    // calling test goes on.
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-documentcard"));
        QDir().mkpath(dir);
        // as the card opens on the screen of the program's smallest target (1366 × 768)
        w->resize(954, 691);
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
        // Has to exist before logIn is called, which writes the user and group ids into it.
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
             "(10, 'Анна Смирнова', 'anna', 'True', 1), (11, 'Вера Козлова', 'vera', 'True', 2)");
        // Both groups may read module 4, but only group 1 may edit it. This difference is what the
        // "by right" row of readOnly rests on.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
             "(1, 4, 'True', 'True'), (2, 4, 'True', 'False')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО «Ромашка»', 10, 0)");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES (1, 1, 'Иванов И.И.', 0)");
        // Type 2 carries IS_ROUND4, so choosing it in newFromProject has to make IsRound4() true;
        // document 1 is of this type too.
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT, IS_ROUND4) VALUES (1, 'Счет', false), (2, 'Накладная', true)");
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT) VALUES (1, 'Выставлен'), (2, 'Оплачен')");
        // Row 2 is marked as the default and has its VAT direction on, which is what
        // newFromProject expects of a new card. Document 1 uses row 1, whose direction is off,
        // while its own NDS_DIRECTION is on; existing() thereby shows that a stored document's
        // direction comes from the document and not from the requisites.
        exec("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME, NDS_DIRECTION, USE_DEFAULT) VALUES "
             "(1, 'ООО «Своя»', false, 'False'), (2, 'ИП Свой', true, 'True')");
        // typingIntoTheGrid expects exactly three rates and takes the second, 10, by its position.
        exec("INSERT INTO LIST_SPR_NDS (NAME) VALUES (0), (10), (20)");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Монтаж')");
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT) VALUES (900, 1, 1)");
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, DISCOUNT, NDS) VALUES "
             "(900, 'Кабель', 2, 100, 10, 20), (900, 'Монтаж кабеля', 1, 500, 0, 20)");
        // goods 7 with a minimum stock of 5 and 6 in stock from the 1st of March
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, MIN_QNT) VALUES (7, 5)");
        // goods of the catalogue: one under a sale embargo, one for sale in metres
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, PRICE_TOVAR, UNITID, NDS, IS_SALE_EMBARGO) VALUES "
             "(70, 'Шайба', 1, NULL, 20, 'True'), (71, 'Гайка', 5, 5, 20, 'False')");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Проведен', 1)");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES (1, 'Приход', 1)");
        // The receipt is in the state marked IS_FINAL and is dated the 1st of March, so
        // stockWarning can ask for a date before it and find nothing in stock.
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC, TRASH) "
             "VALUES (1, 1, 1, 1, '2026-03-01', 0)");
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (1, 7, 6)");
        // document 1 with two lines; document 2 without lines and a sum typed by hand
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, ID_PRIZNZK_DOC, NUMBER_DOC, DATA_DOC, DATE_CLOSING, "
             "NDS_DIRECTION, ID_VALUTA, ID_CONTACT_MAN, NA_OSNOV_COMPANY, NA_OSNOV_CLIENT, ID_SPR_REQUIS, PRIM_DOC, SUMMA, "
             "SUM_PROPIS, ID_MANAGER, ID_MANAGER_EXE) VALUES "
             "(1, 1, 2, 2, 'С-17', '2026-03-10', '2027-03-10', true, 1, 1, 'Доверенности', 'Устава', 1, 'Срочно', 1, 'один', 10, 11), "
             "(2, 1, 1, 1, 'С-18', '2026-03-11', NULL, false, 1, NULL, 'Устава', '', 1, '', 1234.50, 'вручную', 10, 10)");
        // The first line has goods 7, the article with a minimum stock, and VAT of 20; the second
        // has neither goods nor VAT. Their sums are 80.00 and 100.00, the base of the totals
        // expected in existing, typingIntoTheGrid and lineCommands.
        exec("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, ID_TOVAR, KOL_VO, ED_IZM_TOVAR, UNITID, DISCOUNT, PRICE1_NOT_D, NDS) VALUES "
             "(1, 'Болт', 7, 2, 'шт', 0, 0, 33.333, 20), (1, 'Доставка', NULL, 1, '', 0, 0, 100, 0)");
        logIn(Editor);
    }
    void cleanupTestCase()
    {
        // The card goes first because it points to the list, and both go before the connection
        // they work on is closed.
        card.reset();
        list.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        saves = 0;
        // Handlers left by a test capture its local variables by reference, so none may live on
        // into the next test.
        documents::DocumentCardLinks() = {};
        // a new card asks its type first: the picker closed unused unless a test chooses
        testwin::watch(QStringLiteral("Tfrm_SetTipDocument"));
    }
    void cleanup()
    {
        // The card is destroyed while the links and the login it worked with are still in place;
        // only then are they put back.
        card.reset();
        // lineCommands sets this to a ChooserLink on its own stack, so the pointer must not
        // outlive that test.
        MainWindowLink = nullptr;
        NeighbourServices().PickGoodsFromCatalogue = nullptr;
        // readOnly leaves the reader logged in for one of its rows; the next test expects the
        // editor.
        logIn(Editor);
        testwin::reset();
        endTest();
    }

    // a new document from a project: the type picker asked at once, the project's goods,
    // the current user, the first own requisites with their VAT direction, the currency
    // last used; the lines total is the sum, in words
    void newFromProject()
    {
        {
            // The inner block ends the life of the registry object before the card is opened. The
            // value 1 written here is the currency the card is expected to preselect.
            reg::Registry r(reg::Root::CurrentUser);
            QVERIFY(r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS"), true));
            r.writeInteger(QStringLiteral("curence_default"), 1);
        }
        // Takes the place of the unused picker set by init. It has to be registered before open,
        // because the card asks for the type during its set-up and the answer must be ready by
        // then.
        testwin::watch(QStringLiteral("Tfrm_SetTipDocument"), [](QDialog* w) {
            auto* picker = qobject_cast<Tfrm_SetTipDocument*>(w);
            picker->ADOQuery_SELECT->locate(QStringLiteral("ID_TIP_DOCUMENT"), 2);
            picker->ChoiceButton->click();
        });
        // A new card has no row in a list, hence the null; 900 is the company's project whose two
        // goods lines are to be copied.
        Tfrm_InsertDoc* c = open(true, 1, nullptr, 900);
        QCOMPARE(c->ui->ButtonSave->text(), QStringLiteral("Добавить и закрыть"));
        QVERIFY(c->ui->ButtonSave->isEnabled());
        QVERIFY(c->ui->ButtonNumberReminder->isEnabled());
        QCOMPARE(c->DocTypeId, 2);
        QVERIFY(c->IsRound4());
        QCOMPARE(c->ADOQuery_MANAGERS->fieldByName(QStringLiteral("MANAGER_NAME")).asString(), QStringLiteral("Анна Смирнова"));
        QCOMPARE(c->ui->DBLookupComboBox_requis->currentText(), QStringLiteral("ИП Свой"));
        QVERIFY(c->NdsDirection());
        QCOMPARE(c->ui->cxLookupComboBoxCurrency->currentData().toInt(), 1);
        QCOMPARE(c->ui->DBEdit1->text(), QStringLiteral("ООО «Ромашка»"));
        QCOMPARE(c->ui->ComboBox_osnovanie->currentText(), QStringLiteral("Устава"));
        QCOMPARE(lines()->recordCount(), 2);
        // 2 × 90 + 20 % = 216, 500 + 20 % = 600
        QCOMPARE(linesValue(0, "PRICE"), QStringLiteral("90.0000"));
        // PRICE is the price after discount: 100 less 10 % is 90. VAT then goes on top, so two
        // pieces give 180 + 36 = 216.
        QCOMPARE(linesValue(0, "SUMMA"), QStringLiteral("216.00"));
        QCOMPARE(c->ui->Edit_summa->text(), QStringLiteral("816.00"));
        // Only the beginning is compared, so the words that follow the number are left open.
        QVERIFY2(c->ui->Edit_summa_propis->text().startsWith(QStringLiteral("Восемьсот шестнадцать")),
                 qPrintable(c->ui->Edit_summa_propis->text()));
        QVERIFY(script.texts().isEmpty());
        grab(c, QStringLiteral("new"));
        // no choice of type: the picker closed unused leaves the card without a type
        testwin::reset();
        testwin::watch(QStringLiteral("Tfrm_SetTipDocument"));
        // No project this time, so there are no lines to copy, and the sum has to read a plain 0.
        c = open(true, 1, nullptr);
        QCOMPARE(c->DocTypeId, 0);
        QVERIFY(c->TypeEditor->text().isEmpty());
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(c->ui->Edit_summa->text(), QStringLiteral("0"));
    }

    // an existing document: the row's fields, its lines priced with its type's rounding,
    // the lines total as the sum, the save button off until a change
    void existing()
    {
        Tfrm_InsertDoc* c = openExisting(1);
        QCOMPARE(c->DocumentId(), 1);
        QVERIFY(c->CanEdit());
        QCOMPARE(c->ui->ButtonSave->text(), QStringLiteral("Сохранить и закрыть"));
        // The total shown differs from the stored SUMMA of 1, yet the save button stays off:
        // recalculating the sum on opening does not count as a change by the user.
        QVERIFY(!c->ui->ButtonSave->isEnabled());
        QVERIFY(!c->TypeEditor->isEnabled());
        QVERIFY(!c->ui->cxButton2->isEnabled());
        QCOMPARE(c->TypeEditor->text(), QStringLiteral("Накладная"));
        QCOMPARE(c->ui->Edit_numb->text(), QStringLiteral("С-17"));
        QCOMPARE(c->ui->dxDateEdit_date->date(), QDate(2026, 3, 10));
        QCOMPARE(c->ui->suiComboBox_priznak_doc->currentText(), QStringLiteral("Оплачен"));
        QCOMPARE(c->ui->ComboBox_contact_man->currentText(), QStringLiteral("Иванов И.И."));
        QCOMPARE(c->ui->ComboBox_osnovanie->currentText(), QStringLiteral("Доверенности"));
        QCOMPARE(c->ui->DBLookupComboBox_requis->currentText(), QStringLiteral("ООО «Своя»"));
        QCOMPARE(c->ui->dxMemo_prim->toPlainText(), QStringLiteral("Срочно"));
        // Document 1 has 10 in ID_MANAGER and 11 in ID_MANAGER_EXE. The name expected is that of
        // user 11, so the card has to follow ID_MANAGER_EXE.
        QCOMPARE(c->ADOQuery_MANAGERS->fieldByName(QStringLiteral("MANAGER_NAME")).asString(), QStringLiteral("Вера Козлова"));
        QVERIFY(c->NdsDirection());
        QCOMPARE(lines()->recordCount(), 2);
        // four decimals by the type: 33.333 × 2 + 20 % = 79.9992 → 80.00; 100
        QCOMPARE(linesValue(0, "PRICE"), QStringLiteral("33.3330"));
        // 80.00 + 100.00. The row itself stores a SUMMA of 1, chosen to differ, so this passes
        // only if the card adds up its lines instead of showing the stored sum.
        QCOMPARE(c->ui->Edit_summa->text(), QStringLiteral("180.00"));
        QVERIFY(c->ui->LabelReadOnly->isHidden());
        QVERIFY(script.texts().isEmpty());
        // closing unchanged asks nothing
        c->reject();
        QVERIFY(c->isHidden());
        QVERIFY(script.said.empty());
    }

    // Each row gives only one reason for being read-only: the reader with a writable list, then
    // the editor with a read-only list. Either one alone has to lock the card.
    void readOnly_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("readOnlyList");
        QTest::newRow("by right") << Reader << false;
        QTest::newRow("by list") << Editor << true;
    }
    void readOnly()
    {
        QFETCH(int, user);
        QFETCH(bool, readOnlyList);
        logIn(user);
        Tfrm_InsertDoc* c = openExisting(1, readOnlyList);
        QVERIFY(!c->CanEdit());
        QVERIFY(c->ui->LabelReadOnly->isVisible());
        QVERIFY(lines()->readOnly());
        QCOMPARE(lines()->recordCount(), 2);
        QVERIFY(!c->ui->dxBarButtonAddTovar->isEnabled());
        QVERIFY(!c->dxDBGridTovarDBBandedTableView1->editing());
        QVERIFY(!c->ui->Edit_numb->isEnabled() || c->ui->Edit_numb->isReadOnly());
        // Called directly, past the disabled button, to prove that the command itself refuses and
        // does not rely on the button being off.
        c->AddLineClick();
        QCOMPARE(lines()->recordCount(), 2);
        if (QTest::currentDataTag() == QLatin1String("by right"))
            grab(c, QStringLiteral("readonly"));
    }

    // print-only: set up, the type from the row, printed; nothing written, nothing asked
    void printOnly()
    {
        QStringList printed;
        // Records document, type and number of lines, so the 1/2/2 expected below means document
        // 1, type 2 and two lines: the lines have to be loaded by the time printing starts, though
        // the card is never shown.
        documents::DocumentCardLinks().PrintDocument = [&](Tfrm_InsertDoc& c) {
            printed << QStringLiteral("%1/%2/%3").arg(c.DocumentId()).arg(c.DocTypeId).arg(c.ADOQuery_select_tovar_temp->recordCount());
        };
        listOn(1);
        {
            // Drives the card by class name through the generic window interface, the way a caller
            // that does not know the class would. The inputs are set before FormShow, the type
            // after it. The end of the block destroys the window, and the check of frm_InsertDoc
            // below depends on that.
            TModalWindow w(QStringLiteral("Tfrm_InsertDoc"), true);
            w.Set("CompanyId", 1).SetObject("ListQuery", list.get()).Set("IsNew", false);
            w.Invoke("FormShow");
            w.Set("DocTypeId", 2);
            w.Invoke("ButtonPrintDocClick");
        }
        QCOMPARE(printed, QStringList{QStringLiteral("1/2/2")});
        QVERIFY(script.said.empty());
        reg::Registry r(reg::Root::CurrentUser);
        // A key that does not exist and a key without doc_width both pass; either way no window
        // size was written.
        QVERIFY(!r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms"), false) || !r.valueExists(QStringLiteral("doc_width")));
        QVERIFY(frm_InsertDoc == nullptr);
        // without the printing connected the command says so
        documents::DocumentCardLinks().PrintDocument = nullptr;
        open(false, 1, listOn(1))->ButtonPrintDocClick();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Печать: команда ещё не подключена к программе.")});
    }

    // design mode: the configurator's group, no data, nothing to change
    void designMode()
    {
        // IsNew is false and there is still no list: the design mode has to do without a document
        // row. That no table of lines was made is checked through LinesTable().
        Tfrm_InsertDoc* c = open(false, 1, nullptr, 0, true);
        QVERIFY(c->ui->GroupBoxConig->isVisible());
        QVERIFY(c->ui->PanelBottom->isHidden());
        QVERIFY(!c->ui->cxGridTovar->isEnabled());
        QVERIFY(!c->ui->dxBarButtonAddTovar->isEnabled());
        QVERIFY(!c->ui->Edit_numb->isEnabled());
        QVERIFY(!c->LinesTable().Exists());
        reg::Registry r(reg::Root::CurrentUser);
        // One key serves forms 8 and 9 together, which fits hiddenCard, where both numbers give
        // the same class.
        QVERIFY(r.keyExists(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\FORM8_9_DEFAULT_LAYOUT")));
        grab(c, QStringLiteral("design"));
        QVERIFY(card->close());
    }

    // the card factory of forms 8 and 9 makes the card; hidden: lines and report data only
    void hiddenCard()
    {
        for (int form : {8, 9}) {
            // CardFormFactory returns a function, which is called at once; the caller owns the
            // widget. The class name is read from the meta object, so it is that of the object
            // really made and not of the QWidget pointer.
            std::unique_ptr<QWidget> w(CardFormFactory(form)());
            QCOMPARE(QString::fromLatin1(w->metaObject()->className()), QStringLiteral("Tfrm_InsertDoc"));
        }
        // Since the card is not shown, the two steps that prepare the lines are called by hand,
        // the table first and the reading second.
        Tfrm_InsertDoc hidden(nullptr);
        hidden.CreateLinesTable();
        hidden.RefreshLines();
        QVERIFY(hidden.ADOQuery_select_tovar_temp->active());
        QVERIFY(hidden.isHidden());
    }

    // two cards, the second opened while the first is open: each keeps its lines
    void twoCardsKeepTheirLines()
    {
        Tfrm_InsertDoc* first = openExisting(1);
        QCOMPARE(first->ADOQuery_select_tovar_temp->recordCount(), 2);
        {
            // A query of its own, because listOn would destroy the one the first card is still
            // using. It is declared before the second card, so it also outlives it when the block
            // ends.
            ado::Query other(DataModule1->ADOConnection1);
            other.setSql(ListSql);
            other.open();
            other.locate(QStringLiteral("ID_DOC"), 2);
            Tfrm_InsertDoc second(nullptr);
            second.CompanyId = 1;
            second.ListQuery = &other;
            second.FormShow();
            // frm_InsertDoc names the card set up last. Once the second card is gone it has to
            // point to the first again, which is checked after the block; other code reaches the
            // card through this pointer.
            QCOMPARE(frm_InsertDoc, &second);
            QCOMPARE(second.ADOQuery_select_tovar_temp->recordCount(), 0);
            second.AddLineClick();
            QCOMPARE(second.ADOQuery_select_tovar_temp->recordCount(), 1);
        }
        QCOMPARE(frm_InsertDoc, first);
        // Reads the lines again after the second card has been destroyed. If both cards used one
        // table, or the second removed the first's on closing, the two lines would not come back.
        first->dxBarButtonRefreshListTovarClick();
        QCOMPARE(first->ADOQuery_select_tovar_temp->recordCount(), 2);
    }

    // a failed load of the stored lines is said and their save refused
    void failedLoadBlocksTheLinesSave()
    {
        // The right to read is taken away only while the card opens, so that the load of its lines
        // fails but the checks further down can read the table again.
        exec("REVOKE SELECT ON LIST_TOVAR_DOC FROM tavrindesk_program");
        Tfrm_InsertDoc* c = openExisting(1);
        exec("GRANT SELECT ON LIST_TOVAR_DOC TO tavrindesk_program");
        QVERIFY(c->LinesStoreBlocked());
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(QStringLiteral("Ошибка загрузки товарных позиций документа: ")));
        // The stored lines are readable again by now, but the block has to hold for as long as
        // this card lives. Its own table never received the two lines, and storing it could
        // replace them with nothing; the count below shows that they are still there.
        QVERIFY_THROWS_EXCEPTION(ado::Error, c->StoreLines(1));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_DOC WHERE ID_DOC = 1").toInt(), 2);
    }

    // a custom field of the lines registered while a card is open is there from the next set-up
    void newFieldFromNextSetUp()
    {
        Tfrm_InsertDoc* c = openExisting(1);
        exec("ALTER TABLE LIST_TOVAR_DOC ADD COLUMN add_serial citext");
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, ENABLED_FILED) "
             "VALUES (15, 'ADD_SERIAL', 'varchar', 'Серийный номер', 'True')");
        // The open card keeps the set of fields it started with, and adding a line to it must go
        // on working although the stored table has one column more.
        QCOMPARE(lines()->fieldIndex(QStringLiteral("ADD_SERIAL")), -1);
        c->AddLineClick();
        QCOMPARE(lines()->recordCount(), 3);
        // Opening again destroys the first card, so the old pointer has to be replaced by the new
        // one.
        c = openExisting(1);
        QVERIFY(lines()->fieldIndex(QStringLiteral("ADD_SERIAL")) >= 0);
        QVERIFY(c->dxDBGridTovarDBBandedTableView1->columnByFieldName(QStringLiteral("ADD_SERIAL")));
        // Takes the field's registration back, so that a card opened later is set up without this
        // column.
        exec("DELETE FROM SETTING_ADD_FIELDS_MODULE WHERE ID_MODULE = 15");
    }

    // Each name has a branch in saveTracking. A name without one would change nothing, and its row
    // would fail at the check that saving is enabled.
    void saveTracking_data()
    {
        QTest::addColumn<QString>("source");
        for (const char* s : {"date", "closing date", "number", "own basis", "client basis", "contact", "status", "note",
                              "currency", "own requisites", "legal requisites", "private requisites", "document row", "line"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void saveTracking()
    {
        QFETCH(QString, source);
        // The test body runs once for every data row, hence the guards against inserting twice.
        // The rows give the pickers something to change to: one legal and one private set of
        // requisites, and a further currency.
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, KR_NAME) SELECT 1, 'Ромашка-1' WHERE NOT EXISTS (SELECT 1 FROM LIST_REQUIS_COMPANY)");
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, FIO_REQUIS_FIZ) SELECT 1, 'Петров' WHERE NOT EXISTS (SELECT 1 FROM LIST_REQUIS_FIZ)");
        exec("INSERT INTO LIST_CURRENCY (CURRENCYID, CURRENCYNomSg, CURRENCYIsActive, CURRENCYPriority) "
             "SELECT 77, 'Тестовая', 'True', 9 WHERE NOT EXISTS (SELECT 1 FROM LIST_CURRENCY WHERE CURRENCYID = 77)");
        Tfrm_InsertDoc* c = openExisting(1);
        // The starting point has to be off; otherwise the last check would pass whatever the
        // source does.
        QVERIFY(!c->SaveEnabled());
        // Moves to the next entry and goes back to the first after the last: index 0 of 2 becomes
        // 1, index 1 of 2 becomes 0, and no selection (-1) becomes 0. A box with a single entry
        // already chosen would stay as it is and send no change, so the list must offer another.
        auto pick = [](QComboBox* box) { box->setCurrentIndex(box->currentIndex() + 1 < box->count() ? box->currentIndex() + 1 : 0); };
        auto* ui = c->ui.get();
        // The number is typed with key presses because QLineEdit sends textEdited only for the
        // user's typing, not for setText. The last two sources change no value: putting the
        // document row into editing, or posting the current line, has to be enough to enable
        // saving.
        if (source == "date") ui->dxDateEdit_date->setDate(QDate(2026, 3, 12));
        else if (source == "closing date") ui->cxDateEditDateClosing->setDate(QDate(2027, 1, 1));
        else if (source == "number") QTest::keyClicks(ui->Edit_numb, QStringLiteral("7"));
        else if (source == "own basis") ui->ComboBox_osnovanie->setCurrentText(QStringLiteral("Приказа"));
        else if (source == "client basis") ui->ComboBox_osnovanie_client->setCurrentText(QStringLiteral("Приказа"));
        else if (source == "contact") ui->ComboBox_contact_man->setCurrentText(QStringLiteral("Сидоров"));
        else if (source == "status") pick(ui->suiComboBox_priznak_doc);
        else if (source == "note") ui->dxMemo_prim->setPlainText(QStringLiteral("иначе"));
        else if (source == "currency") pick(ui->cxLookupComboBoxCurrency);
        else if (source == "own requisites") pick(ui->DBLookupComboBox_requis);
        else if (source == "legal requisites") pick(ui->DBLookupComboBox_requis_client);
        else if (source == "private requisites") pick(ui->DBLookupComboBox_requis_client_fiz);
        else if (source == "document row") c->ADOQuery_DOCUMENT->edit();
        else if (source == "line") c->PostCurrentLine();
        QVERIFY(c->SaveEnabled());
        quietly([c] { c->ADOQuery_DOCUMENT->cancel(); });
    }

    // The card stays open in just two of the six cases, where the answer is yes and the save
    // fails. When the answer is no, no save is called, so saveSucceeds has no effect in those
    // rows.
    void closeQuestions_data()
    {
        QTest::addColumn<bool>("formed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<bool>("closes");
        QTest::newRow("changes, yes, saved") << false << true << true << true;
        QTest::newRow("changes, yes, save failed") << false << true << false << false;
        QTest::newRow("changes, no") << false << false << false << true;
        QTest::newRow("formed, yes, saved") << true << true << true << true;
        QTest::newRow("formed, yes, save failed") << true << true << false << false;
        QTest::newRow("formed, no") << true << false << false << true;
    }
    void closeQuestions()
    {
        QFETCH(bool, formed);
        QFETCH(bool, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(bool, closes);
        // Stands in for the real save and reports its result through the card's Saved flag, by
        // which the card decides whether it may close.
        documents::DocumentCardLinks().SaveDocument = [&](Tfrm_InsertDoc& c) {
            ++saves;
            c.Saved = saveSucceeds;
        };
        Tfrm_InsertDoc* c = openExisting(1);
        c->ui->Edit_numb->setText(QStringLiteral("С-17/1"));
        // setText alone does not send textEdited, so the signal is sent by hand to make the card
        // notice the change.
        Q_EMIT c->ui->Edit_numb->textEdited(c->ui->Edit_numb->text());
        // The flag picks the wording: a formed document gets its own warning in place of the plain
        // question about changes. Exactly one of the two may be asked.
        c->DocumentFormed = formed;
        script.answers = {answer};
        c->reject();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{formed ? QStringLiteral("ВНИМАНИЕ документ был сформирован но не сохранен в базу данных, сохранить документ в базу?")
                                    : QStringLiteral("Cохранить изменения ?")});
        QCOMPARE(saves, answer ? 1 : 0);
        QCOMPARE(c->isHidden(), closes);
    }

    // the card's size and the currency of a new card kept when it closes
    void closeKeepsSizeAndCurrency()
    {
        Tfrm_InsertDoc* c = open(true, 1, nullptr);
        c->resize(900, 650);
        // Refuses the question about saving, so the card closes without it. The size and the
        // currency have to be kept all the same, since they don't belong to the document.
        script.answers = {false};
        c->reject();
        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms"), false));
        QCOMPARE(r.readInteger(QStringLiteral("doc_width")), 900);
        QVERIFY(r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS"), false));
        QCOMPARE(r.readInteger(QStringLiteral("curence_default")), c->ui->cxLookupComboBoxCurrency->currentData().toInt());
    }

    void stockWarning_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("warned");
        // 6 in stock from the 1st of March, minimum 5
        QTest::newRow("one leaves five") << "1" << QDate(2026, 3, 10) << false;
        // 6 - 2 = 4 is below the minimum of 5. In the row above, 6 - 1 = 5 only reaches the
        // minimum, which must not warn.
        QTest::newRow("two leave four") << "2" << QDate(2026, 3, 10) << true;
        // In February nothing had come in yet, so the stock is 0 and below 5 even with a quantity
        // of 0.
        QTest::newRow("before the receipt") << "0" << QDate(2026, 2, 1) << true;
    }
    void stockWarning()
    {
        QFETCH(QString, quantity);
        QFETCH(QDate, date);
        QFETCH(bool, warned);
        Tfrm_InsertDoc* c = openExisting(1);
        c->ui->dxDateEdit_date->setDate(date);   // the lines read again for the date
        lines()->first();
        lines()->edit();
        lines()->fieldByName(QStringLiteral("KOL_VO")).setValue(quantity);
        lines()->post();
        // Posting reads the lines again, so the line is looked up by its text before its record
        // number is used.
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Болт")));
        QCOMPARE(c->StockWarning(lines()->recNo()), warned);
        // the line without goods is never warned
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Доставка")));
        QVERIFY(!c->StockWarning(lines()->recNo()));
    }

    // a value typed into a cell is posted and the lines read again with their money
    void typingIntoTheGrid()
    {
        Tfrm_InsertDoc* c = openExisting(1);
        grid::TableView* v = c->dxDBGridTovarDBBandedTableView1;
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Доставка")));
        const int row = v->rowOfRecord(lines()->recNo());
        // Works out the index anew for each call from the current record. Each posted value makes
        // the lines be read again, so an index kept from before could point to another row or to
        // none.
        auto cell = [&](const char* field) {
            return v->viewModel()->index(v->rowOfRecord(lines()->recNo()), v->columnByFieldName(QLatin1String(field))->index());
        };
        QVERIFY(v->viewModel()->setData(cell("TOVAR_DOC"), QStringLiteral("Доставка курьером"), Qt::EditRole));
        // Counts in the card's own table of lines on the server, which shows that the value was
        // really posted and is not just held in the grid.
        QCOMPARE(testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT count(*) FROM %1 WHERE TOVAR_DOC = 'Доставка курьером'")
                                                                 .arg(c->LinesTableName())).toInt(), 1);
        Q_UNUSED(row);
        QVERIFY(v->viewModel()->setData(cell("KOL_VO"), QStringLiteral("3"), Qt::EditRole));
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Доставка курьером")));
        QCOMPARE(linesValue(lines()->recNo(), "SUMMA"), QStringLiteral("300.00"));
        // 80.00 of the first line plus 3 × 100 without VAT.
        QCOMPARE(c->ui->Edit_summa->text(), QStringLiteral("380.00"));
        QVERIFY(c->SaveEnabled());
        // the VAT rate chosen from the rates list
        grid::Column* nds = v->columnByFieldName(QStringLiteral("NDS"));
        QCOMPARE(nds->editor().lookupItems.size(), 3);
        // The second of the three rates is 10, so the 300.00 becomes 330.00. The key of the list
        // entry is passed, as choosing from the list would do.
        QVERIFY(v->viewModel()->setData(cell("NDS"), nds->editor().lookupItems.at(1).key, Qt::EditRole));
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Доставка курьером")));
        QCOMPARE(linesValue(lines()->recNo(), "SUMMA"), QStringLiteral("330.00"));
        // typed into the cell's editor and taken by Enter
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Доставка курьером")));
        // Record and column have to be focused before showEditor, which opens the editor on the
        // focused cell.
        v->setFocusedRecord(lines()->recNo());
        v->setFocusedColumn(v->columnByFieldName(QStringLiteral("TOVAR_DOC")));
        v->showEditor();
        QWidget* editor = v->activeEditor();
        QVERIFY(editor);
        // The active editor may be a container around the text field, so the line edit is looked
        // for among its children.
        auto* edit = editor->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Taxi"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Taxi")));
    }

    // the lines' commands: the catalogue in its two pick modes (and the Insert key), the
    // unit picker, deleting, marks, the footer, the column chooser and the new field
    void lineCommands()
    {
        QStringList calls;
        // Plays the goods catalogue: mode 3 adds a line to the target, the other mode replaces the
        // goods of the given line. Each call is noted as mode, whether the target is the card's
        // lines, whether the caller is the card, and the line id. So 3/1/1/0 is an addition with
        // the right target and caller and no line.
        NeighbourServices().PickGoodsFromCatalogue = [&](int mode, ado::DataSet* target, int, QWidget* caller, int line) {
            calls << QStringLiteral("%1/%2/%3/%4").arg(mode).arg(target == lines()).arg(caller == card.get()).arg(line);
            if (mode == 3) {
                target->insert();
                target->fieldByName(QStringLiteral("ID_TOVAR")).setValue(7);
                target->fieldByName(QStringLiteral("TOVAR_DOC")).setValue(QStringLiteral("Болт М8"));
                target->fieldByName(QStringLiteral("KOL_VO")).setValue(ado::Decimal(1).toVariant());
                // At a price of 10 with 20 % VAT each inserted line comes to 12.00, so two calls
                // raise the total from 180.00 to 204.00.
                target->fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(ado::Decimal(10).toVariant());
                target->fieldByName(QStringLiteral("NDS")).setValue(ado::Decimal(20).toVariant());
                target->post();
            } else {
                frm_InsertDoc->ADOCommand_UPDATE_TOVAR_NAME(line, QStringLiteral("Гайка"), 7, ado::Decimal(5).toVariant(),
                                                           QStringLiteral("шт"), 0, ado::Decimal(20).toVariant());
                // The replacement goes to the table behind the query's back, so the lines have to
                // be read again before the new name can be seen.
                frm_InsertDoc->dxBarButtonRefreshListTovarClick();
            }
        };
        ChooserLink link;
        MainWindowLink = &link;
        admin::InstallCustomFieldsAdministration();
        testwin::watch(QStringLiteral("Tfrm_CreateNewFieldModule"));
        Tfrm_InsertDoc* c = openExisting(1);
        grid::TableView* v = c->dxDBGridTovarDBBandedTableView1;
        c->ui->dxBarButtonCatalogue->click();
        Q_EMIT v->keyPressed(Qt::Key_Insert);
        QCOMPARE(calls, (QStringList{QStringLiteral("3/1/1/0"), QStringLiteral("3/1/1/0")}));
        QCOMPARE(lines()->recordCount(), 4);
        QVERIFY(c->SaveEnabled());
        // 2 × 33.333, 100, and two bolts of 10, all + 20 %
        QCOMPARE(c->ui->Edit_summa->text(), QStringLiteral("204.00"));
        // the goods of one line replaced, the line posted again
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Доставка")));
        // The id is kept because neither the name nor the position is a dependable way back to the
        // line once its goods are replaced and the lines read again.
        const int line = lines()->fieldByName(QStringLiteral("ID")).asInteger();
        c->ReplaceGoodsClick();
        QCOMPARE(calls.last(), QStringLiteral("4/1/1/%1").arg(line));
        QVERIFY(lines()->locate(QStringLiteral("ID"), line));
        QCOMPARE(lines()->fieldByName(QStringLiteral("TOVAR_DOC")).asString(), QStringLiteral("Гайка"));
        QCOMPARE(lines()->fieldByName(QStringLiteral("ED_IZM_TOVAR")).asString(), QStringLiteral("шт"));
        // the unit picker writes into the line, Enter posts it
        testwin::watch(QStringLiteral("Tfrm_SelectListUnitcodes"), [](QDialog* w) {
            auto* picker = qobject_cast<Tfrm_SelectListUnitcodes*>(w);
            QVERIFY(picker);
            picker->ButtonEdit_findPropertiesChange(QStringLiteral("Метр"));
            picker->ToolButton1Click();
        });
        c->UnitButtonClick();
        // The picker only fills in the fields and leaves the line in editing; nothing is stored
        // until SaveLineClick posts it.
        QCOMPARE(lines()->state(), ado::DataSetState::Edit);
        c->SaveLineClick();
        QVERIFY(lines()->locate(QStringLiteral("ID"), line));
        QVERIFY(!lines()->fieldByName(QStringLiteral("ED_IZM_TOVAR")).asString().isEmpty());
        QVERIFY(lines()->fieldByName(QStringLiteral("UNITID")).asInteger() > 0);
        QVERIFY(!lines()->fieldByName(QStringLiteral("CODE_ED_IZM_TOVAR")).isNull());
        // deleting asks first
        script.answers = {false, true};
        // The first queued answer is no and the line stays; the second is yes and it goes. The
        // order of the answers is therefore the order of the clicks.
        c->DeleteLineClick();
        QCOMPARE(lines()->recordCount(), 4);
        c->DeleteLineClick();
        QCOMPARE(lines()->recordCount(), 3);
        QCOMPARE(script.texts(TMessageScript::Question),
                 (QStringList{QStringLiteral("Удалить запись ?"), QStringLiteral("Удалить запись ?")}));
        // the footer: the sums, the first of them the document's
        c->ui->dxBarButtonFooter->click();
        QVERIFY(v->footer());
        // Both come from the same lines but by different ways, the grid's footer and the card's
        // sum field; they have to agree to two decimals.
        QCOMPARE(ado::Decimal::fromVariant(v->footerValue(v->columnByFieldName(QStringLiteral("SUMMA")))).toString(2),
                 c->ui->Edit_summa->text());
        c->ui->dxBarButtonFooter->click();
        QVERIFY(!v->footer());
        // every line marked, the marked ones deleted after the question
        c->dxBarButtonMarkAll->trigger();
        script.answers = {true};
        c->dxBarButtonDeleteMarked->trigger();
        QCOMPARE(lines()->recordCount(), 0);
        QCOMPARE(c->ui->Edit_summa->text(), QStringLiteral("0"));
        // the column chooser and the new field of the lines
        c->dxBarButtonSelectColumns->trigger();
        QCOMPARE(link.chosen, QStringList{QStringLiteral("dxDBGridTovarDBBandedTableView1/Товары и услуги в документах")});
        c->dxBarButtonNewField->trigger();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_CreateNewFieldModule")).size(), 1);
        // 15 is the ID_MODULE under which newFieldFromNextSetUp registers its field, so a field
        // created from here belongs to the lines of documents.
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_CreateNewFieldModule")).first().fields.value(QStringLiteral("ModuleId")).toInt(), 15);
    }

    // what the lines refuse, and the typed sum of a document without lines
    // the real catalogue into the card's lines: goods under a sale embargo refused with
    // their message, the others added; a line's goods replaced only by a good for sale
    void catalogueIntoLines()
    {
        stock::InstallGoodsCatalogue();
        // Prepares what the catalogue window will do when it next opens: mark some goods, focus
        // one and press the select button. Both arguments are captured by value because the inner
        // function runs only later, after this one has returned.
        auto pickIn = [](QList<int> marked, int focused) {
            testwin::watch(QStringLiteral("Tfrm_ListTovar"), [marked, focused](QDialog* w) {
                auto* catalogue = qobject_cast<Tfrm_ListTovar*>(w);
                QVERIFY(catalogue);
                ado::Query* goods = catalogue->ADOQueryTovar;
                // Finds the record of a good by its id and gives -1 when the catalogue does not
                // show it.
                auto recordOf = [goods](int good) {
                    int found = -1;
                    goods->forEachRow([&](int row) {
                        if (goods->value(row, goods->fieldIndex(QStringLiteral("ID_TOVAR"))).toInt() == good)
                            found = row;
                    });
                    return found;
                };
                for (int good : marked)
                    MarkRecord(catalogue->cxGridItemsDBTableView, recordOf(good), true);
                catalogue->cxGridItemsDBTableView->setFocusedRecord(recordOf(focused));
                catalogue->ui->ToolButtonSelect->click();
            });
        };
        Tfrm_InsertDoc* c = openExisting(1);
        pickIn({70, 71}, 70);
        c->ui->dxBarButtonCatalogue->click();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("У товара \"Шайба\" установлен запрет продаж")});
        QCOMPARE(lines()->recordCount(), 3);
        // Counted from zero, this is the third line: the cursor has to end on the line just added,
        // not on the ones that were there before.
        QCOMPARE(lines()->recNo(), 2);
        QCOMPARE(lines()->fieldByName(QStringLiteral("TOVAR_DOC")).asString(), QStringLiteral("Гайка"));
        QCOMPARE(lines()->fieldByName(QStringLiteral("KOL_VO")).asDecimal().toString(0), QStringLiteral("1"));
        QVERIFY(c->SaveEnabled());
        // "Доставка" offered a good under embargo: refused, the line as it was
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Доставка")));
        const int line = lines()->fieldByName(QStringLiteral("ID")).asInteger();
        // Nothing is marked and the embargoed good has the focus, because a replacement goes by
        // the focused good.
        pickIn({}, 70);
        c->ReplaceGoodsClick();
        QCOMPARE(script.texts(TMessageScript::Info).last(), QStringLiteral("Проверьте возможность продажи данной товарной позиции."));
        QVERIFY(lines()->locate(QStringLiteral("ID"), line));
        QCOMPARE(lines()->fieldByName(QStringLiteral("TOVAR_DOC")).asString(), QStringLiteral("Доставка"));
        // the focused good for sale takes the line, whatever is marked
        pickIn({70}, 71);
        c->ReplaceGoodsClick();
        QVERIFY(lines()->locate(QStringLiteral("ID"), line));
        QCOMPARE(lines()->fieldByName(QStringLiteral("TOVAR_DOC")).asString(), QStringLiteral("Гайка"));
        QCOMPARE(lines()->fieldByName(QStringLiteral("ID_TOVAR")).asInteger(), 71);
        QCOMPARE(lines()->fieldByName(QStringLiteral("ED_IZM_TOVAR")).asString(), QStringLiteral("м"));
        // The catalogue row of this good has UNITID 5; both the unit's number and its short name
        // have to arrive in the line, along with the price.
        QCOMPARE(lines()->fieldByName(QStringLiteral("UNITID")).asInteger(), 5);
        QCOMPARE(lines()->fieldByName(QStringLiteral("PRICE1_NOT_D")).asDecimal().toString(2), QStringLiteral("5.00"));
        // Besides the two notices about goods that may not be sold, no plain message may have
        // appeared in the whole test.
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList());
    }

    void badInput()
    {
        Tfrm_InsertDoc* c = openExisting(1);
        lines()->first();
        lines()->edit();
        lines()->fieldByName(QStringLiteral("KOL_VO")).setValue(QStringLiteral("много"));
        try {
            lines()->post();
            QFAIL("a quantity that is no number was stored");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Кол-во: «много» не является числом."));
        }
        // The refused value leaves the line in editing, so it has to be cancelled before the next
        // attempt.
        lines()->cancel();
        c->PostCurrentLine();
        lines()->edit();
        lines()->fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(QStringLiteral("1 234,5"));
        lines()->post();
        QVERIFY(lines()->locate(QStringLiteral("TOVAR_DOC"), QStringLiteral("Болт")));
        // The space between the thousands and the decimal comma are both accepted: "1 234,5" is
        // stored as 1234.5000, with the four decimals of a price.
        QCOMPARE(linesValue(lines()->recNo(), "PRICE1_NOT_D"), QStringLiteral("1234.5000"));
        lines()->edit();
        // One character above the limit of 1000 named in the expected message.
        lines()->fieldByName(QStringLiteral("TOVAR_DOC")).setValue(QString(1001, QLatin1Char('x')));
        try {
            lines()->post();
            QFAIL("a text of 1001 characters was stored");
        } catch (const std::exception& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("1000")));
        }
        lines()->cancel();
        // a lineless document keeps its typed sum until its lines change
        c = openExisting(2);
        QCOMPARE(c->ui->Edit_summa->text(), QStringLiteral("1234.50"));
        QCOMPARE(c->ui->Edit_summa_propis->text(), QStringLiteral("вручную"));
        c->AddLineClick();
        // The empty line ends the use of the typed sum, and the total of the lines is shown
        // instead. It reads 0.00 because a line exists; a card without lines, after its last one
        // is deleted, shows 0.
        QCOMPARE(c->ui->Edit_summa->text(), QStringLiteral("0.00"));
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its generated
// meta-object code has to be included at the end, after the class.
QTEST_MAIN(TestDocumentCard)
#include "tst_documentcard.moc"
