// The document card's links: each button of the header opens its window with the
// fields it needs and reads again what it shows (requisites on the same exact key, the
// bases and contact persons refilled with the typed text kept), the buttons that need a
// counterparty say so without one, the counterparty's card asks the right to read it,
// the responsible user from the user picker, the project card and the change of the
// project (yes, no, the same project, a failing copy), the base of the base document,
// and the custom fields' page. Real PostgreSQL, the program's login, offscreen; the
// second page grabbed to PNG.
#include "ContactPersonDialogHooks.h"
#include "DataModuleTestBase.h"
#include "DocumentHooks.h"
#include "FixtureWindows.h"
#include "MainWindowLink.h"
#include "PickerHooks.h"
#include "RequisitesWindowHooks.h"
#include "StockWindowHooks.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_SetProcess.h"
#include "UserPickerDriver.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "ui_Tfrm_InsertDoc.h"
#include "ui_Tfrm_SetProcess.h"
#include <QAction>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QTreeView>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {
// Both ids must match the MANAGERS rows inserted in initTestCase, and the group given to logIn
// beside them must match ID_GROUP there, since the rights are stored per group and not per user.
constexpr int Editor = 10;   // group 1: every right
constexpr int Outsider = 11; // group 2: documents yes, counterparties no

// The list query a stored document's card is opened over. The joins are LEFT because the fixture's
// documents are inserted without ID_PRIZNZK_DOC and ID_CONTACT_MAN; an inner join on such a null
// would drop the row and openExisting could not stand on it.
const QString ListSql = QStringLiteral(
    "SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT, PRIZNAK_DOCUMENTS.PRIZNAK_DOCUMENT, LIST_CONTACT_MAN.CONTACT_MAN_NAME\n"
    "FROM LIST_DOCUMENTS\n"
    " LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC\n"
    " LEFT JOIN PRIZNAK_DOCUMENTS ON PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT = LIST_DOCUMENTS.ID_PRIZNZK_DOC\n"
    " LEFT JOIN LIST_CONTACT_MAN ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_DOCUMENTS.ID_CONTACT_MAN\n"
    "ORDER BY LIST_DOCUMENTS.ID_DOC");

// the main window as far as the counterparty's card needs it: the opener recorded, and
// what the card changes done while it is "open"
struct CardLink : TMainWindowLink {
    // Counterparty ids in the order the card asked for them; an empty list means the opener was
    // not called.
    QList<int> opened;
    // Runs inside OpenCompanyCard, so its change is in the database before the document card gets
    // control back and reads again. It may stay empty.
    std::function<void()> whileOpen;
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    void OpenCompanyCard(ado::DataSource* Source) override
    {
        // The id is taken from the row the card's source stands on, so the test sees which
        // counterparty was passed and not just that a call came.
        opened << Source->dataSet()->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
        if (whileOpen)
            whileOpen();
    }
};

QStringList itemsOf(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

// One card at a time lives in the members below, and the helpers and tests share it. QtTest calls
// init before and cleanup after each data row, so a row starts without a card and with a fresh
// link.
class TestDocumentCardLinks : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<ado::Query> list;
    // Declared after list so that it is destroyed first: a card from openExisting keeps a raw
    // pointer to that query in ListQuery.
    std::unique_ptr<Tfrm_InsertDoc> card;
    CardLink link;

    // The current user is kept in three places, the connection, the connect window and the loaded
    // read filters, and they have to agree. Call it before a card is opened; counterpartyCard
    // calls it again over the Editor login made by init.
    void logIn(int user, int group)
    {
        testdb::logInAs(DataModule1->ADOConnection1, user);
        frm_ConectWindow->CurrentUserId = user;
        frm_ConectWindow->CurrentGroupId = group;
        DataModule1->LoadReadFilters(user, group);
    }
    // A company or project of 0 means none. The fixture owns the card, so the returned pointer is
    // good only until the next openNew or openExisting, or until cleanup.
    Tfrm_InsertDoc* openNew(int company, int project = 0)
    {
        card = std::make_unique<Tfrm_InsertDoc>(nullptr);
        // The fields are set between construction and show, so the constructor cannot have seen
        // them; whatever the card does with them comes at show or later. The processEvents call
        // then lets queued work finish before the test looks at the card.
        card->CompanyId = company;
        card->IsNew = true;
        card->ProjectId = project;
        card->show();
        QCoreApplication::processEvents();
        return card.get();
    }
    // Opens the card of a stored document the way a list would: the query is placed on the row,
    // the counterparty is read from that row, and the card gets the query itself. The query is a
    // member because it has to outlive this call for as long as the card uses it.
    Tfrm_InsertDoc* openExisting(int doc)
    {
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(ListSql);
        list->open();
        list->locate(QStringLiteral("ID_DOC"), doc);
        card = std::make_unique<Tfrm_InsertDoc>(nullptr);
        card->CompanyId = list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
        card->ListQuery = list.get();
        card->show();
        QCoreApplication::processEvents();
        return card.get();
    }
    // Names of the open card's goods lines in the query's row order. The tests compare whole
    // lists, so a changed order fails as well as a missing or doubled line. A card must be open.
    QStringList lineNames() const
    {
        QStringList out;
        ado::Query* q = card->ADOQuery_select_tovar_temp;
        q->forEachRow([&](int row) { out << q->value(row, q->fieldIndex(QStringLiteral("TOVAR_DOC"))).toString(); });
        return out;
    }
    // the project picker answered: the project's row chosen with "Выбрать"
    void answerProjectPicker(int project)
    {
        // Must be called before the pick action is triggered, as the handler answers the window
        // while it is shown. The row is located first because the button takes the current row. A
        // failing QVERIFY returns from this lambda only: the failure is recorded, but the calling
        // test goes on.
        testwin::watch(QStringLiteral("Tfrm_SetProcess"), [project](QDialog* w) {
            auto* picker = qobject_cast<Tfrm_SetProcess*>(w);
            QVERIFY(picker);
            QVERIFY(picker->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), project));
            picker->ui->cxButton1->click();
        });
    }

private Q_SLOTS:
    // Runs once for the whole class. The connect window has to exist before the first init,
    // because logIn writes the user and group into it.
    void initTestCase()
    {
        openDatabase([] {
            documents::InstallDocumentWindows();
            stock::InstallStockWindows();
            counterparties::InstallRequisitesWindows();
            tasks::InstallContactPersonDialogs();
            deals_projects::InstallPickerWindows();
        });
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
             "(10, 'Анна Смирнова', 'anna', 'True', 1), (11, 'Вера Козлова', 'vera', 'True', 2)");
        // Group 2 is refused module 1 and granted module 4. That split lets Outsider open a
        // document card and still be turned away from the counterparty's card.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
             "(1, 1, 'True', 'True'), (1, 3, 'True', 'True'), (1, 4, 'True', 'True'), "
             "(2, 1, 'False', 'False'), (2, 4, 'True', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО «Ромашка»', 10, 0)");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES (1, 1, 'Иванов И.И.', 0)");
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (1, 'Счет'), (2, 'Договор')");
        exec("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME, USE_DEFAULT) VALUES (1, 'ООО «Своя»', 'True'), (2, 'ИП Свой', 'False')");
        exec("INSERT INTO LIST_SPR_OSNOV_DOC (OSNOV_DOC) VALUES ('Устава')");
        // The ids are chosen to trap a loose key match: 12 is the beginning of 120, and 120 is the
        // default row. A lookup by partial text for 12 could land on 120 and look like a fallback
        // to the default. The private requisites repeat the trap with 5 and 50.
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, KR_NAME, USE_DEFAULT) VALUES "
             "(120, 1, 'Ромашка (основные)', 'True'), (12, 1, 'Ромашка (вторые)', 'False')");
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_LIST_REQUIS_FIZ, ID_COMPANY, FIO_REQUIS_FIZ, USE_DEFAULT) VALUES "
             "(50, 1, 'Ромашкин Р.Р.', 'True'), (5, 1, 'Ромашкина А.А.', 'False')");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Монтаж'), (2, 'Поставка')");
        // Project 900 has one goods row, 901 has two and 902 has one that cannot be copied, so the
        // lines on the card tell which project they came from.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, TRASH) VALUES "
             "(900, 1, 1, 0), (901, 1, 2, 0), (902, 1, 2, 0)");
        // project 902's goods cannot be a line (a VAT rate beyond the lines' column)
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, DISCOUNT, NDS) VALUES "
             "(900, 'Кабель', 2, 100, 0, 0), (901, 'Щит', 1, 900, 0, 0), (901, 'Автомат', 4, 50, 0, 0), "
             "(902, 'Брак', 1, 1, 0, 999999999999999)");
        // The documents form a chain through ID_DOC_OSNOV: 3 is based on 2, and 2 on 1. Only
        // document 3 belongs to a project. baseOfBase walks this chain, while customFieldsPage and
        // customFieldsStored open document 2.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, ID_DOC_OSNOV, SUMMA, "
             "ID_MANAGER, ID_MANAGER_EXE, ID_LIST_PROJECT_COMPANY) VALUES "
             "(1, 1, 2, 'Д-1', '2026-01-10', NULL, 0, 10, 10, NULL), (2, 1, 1, 'С-2', '2026-02-10', 1, 0, 10, 10, NULL), "
             "(3, 1, 1, 'С-3', '2026-03-10', 2, 0, 10, 10, 900)");
    }
    void cleanupTestCase()
    {
        // The card goes before the query it points to, and both go before the database is closed,
        // since the query works over its connection.
        card.reset();
        list.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        logIn(Editor, 1);
        // Drops the ids recorded by the previous row and its whileOpen, whose captured change
        // would otherwise run again in a test that did not ask for it.
        link = {};
        MainWindowLink = &link;
        // A new card asks for the document type through this window by itself. It therefore
        // appears among the records of tests that open nothing else, and noCounterparty and
        // projectCard allow for it.
        testwin::watch(QStringLiteral("Tfrm_SetTipDocument"));
    }
    void cleanup()
    {
        // The card is destroyed while the main window link and the window hooks are still in
        // place, so nothing it does on the way out meets a cleared link. QtTest calls this after a
        // failed test too.
        card.reset();
        MainWindowLink = nullptr;
        testwin::reset();
        endTest();
    }

    // each list button: its window with its fields; a row added there meanwhile is in
    // the card's list afterwards, which stands on what it stood on (or keeps the text)
    void listButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        // True where the opened window must have been given CompanyId 1; the other rows do not
        // check that field.
        QTest::addColumn<bool>("companyId");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("added");
        // For the requisites this is a fixture row with USE_DEFAULT False, so a refill that falls
        // back to the default row is noticed. For the bases and the contact person it is text
        // found in no table, for example "Доверенности №5", so it survives only if the card puts
        // the typed text back.
        QTest::addColumn<QString>("stays");
        QTest::newRow("own requisites") << "cxButton3" << "Tfrm_ListSprRequis" << false
                                        << "INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME) VALUES (3, 'ЗАО Новая')"
                                        << "DBLookupComboBox_requis" << "ЗАО Новая" << "ИП Свой";
        QTest::newRow("own bases") << "cxButton4" << "Tfrm_SelectListSprOsnovDoc" << false
                                   << "INSERT INTO LIST_SPR_OSNOV_DOC (OSNOV_DOC) VALUES ('Приказа')"
                                   << "ComboBox_osnovanie" << "Приказа" << "Доверенности №5";
        QTest::newRow("legal requisites") << "cxButton6" << "Tfrm_ListRequisCompanyYur" << true
                                          << "INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, KR_NAME) VALUES (121, 1, 'Ромашка (третьи)')"
                                          << "DBLookupComboBox_requis_client" << "Ромашка (третьи)" << "Ромашка (вторые)";
        QTest::newRow("private requisites") << "cxButton7" << "Tfrm_ListRequisCompanyFiz" << true
                                            << "INSERT INTO LIST_REQUIS_FIZ (ID_LIST_REQUIS_FIZ, ID_COMPANY, FIO_REQUIS_FIZ) VALUES (51, 1, 'Ромашко Б.Б.')"
                                            << "DBLookupComboBox_requis_client_fiz" << "Ромашко Б.Б." << "Ромашкина А.А.";
        QTest::newRow("counterparty's bases") << "cxButton8" << "Tfrm_SelectListSprOsnovDocCompany" << true
                                              << "INSERT INTO LIST_SPR_OSNOV_DOC_COMPANY (ID_COMPANY, OSNOV_DOC_COMPANY) VALUES (1, 'Положения')"
                                              << "ComboBox_osnovanie_client" << "Положения" << "Решения собрания";
        QTest::newRow("contact persons") << "cxButton9" << "Tfrm_ContactMan" << false
                                         << "INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES (2, 1, 'Сидоров С.С.', 0)"
                                         << "ComboBox_contact_man" << "Сидоров С.С." << "Петрову";
    }
    void listButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(bool, companyId);
        QFETCH(QString, insert);
        QFETCH(QString, combo);
        QFETCH(QString, added);
        QFETCH(QString, stays);
        Tfrm_InsertDoc* c = openNew(1);
        auto* box = c->findChild<QComboBox*>(combo);
        QVERIFY(box);
        // the user's choice or typed text before the window opens
        if (box->isEditable())
            box->setCurrentText(stays);
        else
            box->setCurrentIndex(box->findText(stays));
        // Guards the setup: findText gives -1 for an unknown text, which would leave the box blank
        // and make the later comparison meaningless.
        QCOMPARE(box->currentText(), stays);
        auto whileShown = [this, insert](QDialog*) { exec(insert); };
        // Where a fixture window may take the real one's place it is installed, otherwise the real
        // dialog is watched. Both ways run the same insert while the window is up, so the new row
        // exists before the card refills its list.
        if (testwin::mayStandIn(window)) {
            testwin::Spec spec;
            spec.whileShown = [this, insert](testwin::FixtureWindow*) { exec(insert); };
            testwin::install(window, spec);
        } else {
            testwin::watch(window, whileShown);
        }
        c->findChild<QToolButton*>(button)->click();
        const QList<testwin::Record> records = testwin::recordsOf(window);
        // Exactly one record: none means the button is not connected, two that the click was
        // handled twice. The type window of the new card does not count, as the records are taken
        // by class name.
        QCOMPARE(records.size(), 1);
        if (companyId)
            QCOMPARE(records.first().fields.value(QStringLiteral("CompanyId")).toInt(), 1);
        if (window == QLatin1String("Tfrm_ContactMan"))
            QVERIFY(records.first().fields.value(QStringLiteral("CallerDataSource")).value<QObject*>());
        // The added row was not there when the card opened, so finding it proves the list was read
        // again after the window closed; the next check proves that the refill did not move the
        // choice or wipe the text.
        QVERIFY2(itemsOf(box).contains(added), qPrintable(itemsOf(box).join(QLatin1Char('|'))));
        QCOMPARE(box->currentText(), stays);
        QVERIFY(script.said.empty());
    }

    // without a counterparty the buttons that need one say so and open nothing
    void noCounterparty_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("said");
        const QString fill = QStringLiteral("Заполните графу [Контрагент]");
        QTest::newRow("legal requisites") << "cxButton6" << fill;
        QTest::newRow("private requisites") << "cxButton7" << fill;
        QTest::newRow("counterparty's bases") << "cxButton8" << fill;
        QTest::newRow("counterparty's card") << "DBEdit1Card"
                                             << "Контрагент не выбран, предварительно выберете контрагента из списка, кнопка №1 [поиск].";
    }
    void noCounterparty()
    {
        QFETCH(QString, button);
        QFETCH(QString, said);
        // Registered although it must not open, so that an opening by mistake shows up in the
        // records checked below.
        testwin::standInOrWatch(QStringLiteral("Tfrm_SelectListSprOsnovDocCompany"));
        Tfrm_InsertDoc* c = openNew(0);
        // Three rows name a tool button and the last one names an action. For "DBEdit1Card" the
        // button search gives null and the action is triggered instead.
        if (auto* b = c->findChild<QToolButton*>(button))
            b->click();
        else
            c->findChild<QAction*>(button)->trigger();
        // The whole list is compared, so a second message of whatever kind fails as well as a
        // wrong text.
        QCOMPARE(script.texts(), QStringList{said});
        for (const testwin::Record& r : testwin::records())
            QCOMPARE(r.className, QStringLiteral("Tfrm_SetTipDocument"));   // the new card's own question only
        QVERIFY(link.opened.isEmpty());
    }

    // the counterparty's card needs the right to read it; afterwards the requisites are
    // read again on the same exact keys
    void counterpartyCard_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("opened");
        QTest::newRow("may read it") << Editor << 1 << true;
        QTest::newRow("may not") << Outsider << 2 << false;
    }
    void counterpartyCard()
    {
        QFETCH(int, user);
        QFETCH(int, group);
        QFETCH(bool, opened);
        logIn(user, group);
        Tfrm_InsertDoc* c = openNew(1);
        // Stands on the second requisites, not on the default 120, so that a reread that loses the
        // key is visible.
        c->ui->DBLookupComboBox_requis_client->setCurrentIndex(c->ui->DBLookupComboBox_requis_client->findData(12));
        link.whileOpen = [this] { exec("UPDATE LIST_REQUIS_COMPANY SET KR_NAME = 'Ромашка (запасные)' WHERE ID_REQUIS = 12"); };
        c->DBEdit1Card->trigger();
        // Puts the name back before the checks, because a failing QCOMPARE leaves the function at
        // once. The card has already read the changed name by then, so the box must still show
        // "Ромашка (запасные)" while the table holds the old name again.
        exec("UPDATE LIST_REQUIS_COMPANY SET KR_NAME = 'Ромашка (вторые)' WHERE ID_REQUIS = 12");
        QCOMPARE(link.opened, opened ? QList<int>{1} : QList<int>{});
        if (opened) {
            QVERIFY(script.said.empty());
            QCOMPARE(c->ui->DBLookupComboBox_requis_client->currentData().toInt(), 12);
            QCOMPARE(c->ui->DBLookupComboBox_requis_client->currentText(), QStringLiteral("Ромашка (запасные)"));
        } else {
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента")});
        }
    }

    // the responsible user from the user picker (its pick-only mode), shown by name
    void responsible()
    {
        testwin::answerUserPicker(QStringLiteral("Вера Козлова"));
        Tfrm_InsertDoc* c = openNew(1);
        // User 10 is both the logged-in user and the manager of company 1, so this check fixes the
        // starting name but not which of the two it came from.
        QCOMPARE(c->ui->DBEdit_manager_ved_progect->text(), QStringLiteral("Анна Смирнова"));
        c->DBEdit_manager_ved_progectButton->trigger();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact")).first().fields.value("Mode").toInt(), 2);
        // The query has to stand on the picked user's row, not just the edit show the name.
        QCOMPARE(c->ADOQuery_MANAGERS->fieldByName(QStringLiteral("ID_MANAGER")).asInteger(), 11);
        QCOMPARE(c->ui->DBEdit_manager_ved_progect->text(), QStringLiteral("Вера Козлова"));
    }

    // another project: asked; yes replaces the lines by its goods (a copy that fails
    // keeps them), no keeps them; the same project asks nothing
    void projectChange_data()
    {
        // In the rows below, lines is what the card must hold afterwards and failures is the
        // number of information messages. The card starts with project 900 and its one line
        // "Кабель", so keeping the lines always reads as that list.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("failures");
        QTest::newRow("yes") << 901 << true << true << QStringList{"Щит", "Автомат"} << 0;
        QTest::newRow("no") << 901 << false << true << QStringList{"Кабель"} << 0;
        QTest::newRow("the same project") << 900 << true << false << QStringList{"Кабель"} << 0;
        // The goods of 902 fail on their VAT rate after the user has said yes. The old line must
        // still be there, so removing the lines and copying the new ones has to succeed or be
        // undone as a whole.
        QTest::newRow("a failing copy") << 902 << true << true << QStringList{"Кабель"} << 1;
    }
    void projectChange()
    {
        QFETCH(int, chosen);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(QStringList, lines);
        QFETCH(int, failures);
        Tfrm_InsertDoc* c = openNew(1, 900);
        // A new card opened with a project takes the project's goods as its lines; this is the
        // state the change starts from.
        QCOMPARE(lineNames(), QStringList{"Кабель"});
        QCOMPARE(c->ui->DBButtonEdit_PROCESS_NAME->text(), QStringLiteral("Монтаж"));
        // The answer must be queued before the action is triggered. In the row with the same
        // project it stays unused, as no question is asked.
        script.answers = {yes};
        answerProjectPicker(chosen);
        c->DBButtonEdit_PROCESS_NAMEPick->trigger();
        const QList<testwin::Record> picker = testwin::recordsOf(QStringLiteral("Tfrm_SetProcess"));
        QCOMPARE(picker.first().fields.value("CompanyId").toInt(), 1);
        QCOMPARE(picker.first().fields.value("CallerKind").toInt(), 1);
        QCOMPARE(script.texts(TMessageScript::Question),
                 asked ? QStringList{Tfrm_InsertDoc::ProjectLinesQuestion} : QStringList{});
        QCOMPARE(lineNames(), lines);
        // The question is about the lines only. The project itself changes in every row, also
        // after "no" and after a failed copy: choosing 901 with "no" gives ProjectId 901 with the
        // line "Кабель".
        QCOMPARE(c->ProjectId, chosen);
        // The parameter has to follow ProjectId, otherwise the query would go on selecting by
        // project 900.
        QCOMPARE(c->ADOQuery_SELECT_PROPERTIES->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).value().toInt(), chosen);
        const QStringList infos = script.texts(TMessageScript::Info);
        QCOMPARE(infos.size(), failures);
        // Only the beginning of the message is compared; the rest depends on the error that
        // stopped the copy.
        if (failures)
            QVERIFY(infos.first().startsWith(QStringLiteral("Ошибка добавления товарных позиций проeкта в документ: ")));
    }

    // the project's card: none without a project, else the project card's opener
    void projectCard()
    {
        Tfrm_InsertDoc* c = openNew(1);
        c->DBButtonEdit_PROCESS_NAMECard->trigger();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Данный документ не является частью проeкта.")});
        QVERIFY(testwin::records().size() <= 1);   // the type picker only
    }

    // the base document shown, and its own base read for printing; the type and base
    // buttons are off on a stored document
    void baseOfBase()
    {
        Tfrm_InsertDoc* c = openExisting(3);
        // The text is put together from the base document's type and number: document 2 has type
        // 1, "Счет", and number "С-2". The second query goes one step further, from document 2 to
        // its own base, document 1 with "Д-1".
        QCOMPARE(c->ui->Edit_na_osnov->text(), QStringLiteral("Счет № С-2"));
        QCOMPARE(c->ADOQuery_NA_OASNOV_DOC2->fieldByName(QStringLiteral("NUMBER_DOC")).asString(), QStringLiteral("Д-1"));
        QVERIFY(!c->ui->cxButton2->isEnabled());
        QVERIFY(!c->TypeEditor->isEnabled());
        QCOMPARE(c->ui->DBButtonEdit_PROCESS_NAME->text(), QStringLiteral("Монтаж"));
    }

    // the second page: said on a new document, which stays on its first page; on a
    // stored one the custom fields with a navigator of one post button
    void customFieldsPage()
    {
        // The column and its settings row must exist before a card is opened. customFieldsStored
        // uses both without creating them, and it comes later in the class, so keep this order or
        // move the setup to initTestCase.
        exec("ALTER TABLE LIST_DOCUMENTS ADD COLUMN IF NOT EXISTS add_stage citext");
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ENABLED_FILED, IS_DELETED, "
             "ADD_FIELD_CAPTION) VALUES (4, 'ADD_STAGE', 'varchar', 'True', 0, 'Этап')");
        Tfrm_InsertDoc* fresh = openNew(1);
        fresh->ui->ToolButton_cxTabSheetCustomFields->click();
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        QVERIFY(script.texts(TMessageScript::Info).first().startsWith(QStringLiteral("Закладка [Дополнительно] доступна")));
        // A refused switch must also put the buttons back: the click checks the second one, so
        // without that the header would show a page that is not open.
        QCOMPARE(fresh->ui->cxPageControl1->currentIndex(), 0);
        QVERIFY(fresh->ui->ToolButton_cxTabSheetCommon->isChecked());
        QVERIFY(!fresh->ui->ToolButton_cxTabSheetCustomFields->isChecked());
        // Replaces the member card, so fresh is destroyed here and must not be used below.
        Tfrm_InsertDoc* c = openExisting(2);
        c->ui->ToolButton_cxTabSheetCustomFields->click();
        QCOMPARE(c->ui->cxPageControl1->currentIndex(), 1);
        QVERIFY(c->cxDBNavigator1Post->isVisible());
        auto* navigator = c->findChild<QToolBar*>(QStringLiteral("cxDBNavigator1"));
        QVERIFY(navigator);
        QCOMPARE(navigator->actions(), QList<QAction*>{c->cxDBNavigator1Post});   // the post button only
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-documentcardlinks"));
        QDir().mkpath(dir);
        c->resize(954, 691);
        // Lets the new size reach the layout before the picture is taken. Only the saving is
        // checked; the picture is there to be looked at.
        QCoreApplication::processEvents();
        QVERIFY(c->grab().save(dir + QStringLiteral("/second-page.png")));
    }

    // a custom field of a stored document is stored by the post button, by Enter in its
    // editor and when the card closes
    void customFieldsStored_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("post button") << "post";
        QTest::newRow("Enter in the editor") << "enter";
        QTest::newRow("closing the card") << "close";
    }
    void customFieldsStored()
    {
        QFETCH(QString, how);
        // Clears what the previous data row stored, so each way of storing starts from an empty
        // field.
        exec("UPDATE LIST_DOCUMENTS SET add_stage = NULL WHERE ID_DOC = 2");
        Tfrm_InsertDoc* c = openExisting(2);
        c->ui->ToolButton_cxTabSheetCustomFields->click();
        // The value carries the way of storing, for example "этап post", so a value left by
        // another row cannot pass for this one.
        const QString value = QStringLiteral("этап ") + how;
        if (how == QLatin1String("enter")) {
            // Focus and key events need a window that is really shown, which the two other ways do
            // without.
            QVERIFY(QTest::qWaitForWindowExposed(c));
            grid::CardView* view = c->cxGridDBCardView_ADD_FIELD;
            grid::CardRow* row = view->rowByFieldName(QStringLiteral("ADD_STAGE"));
            QVERIFY(row);
            view->setFocusedRow(row);
            QTreeView* tree = view->treeWidget();
            // Column 1 of the focused row holds the value, so editing is started there whatever
            // column the current index is in.
            tree->edit(tree->currentIndex().siblingAtColumn(1));
            QWidget* active = view->activeEditor();
            // The active editor may be the line edit itself or a widget that contains one; both
            // are accepted, and with neither the check below fails with the class name found.
            auto* editor = active ? (qobject_cast<QLineEdit*>(active) ? qobject_cast<QLineEdit*>(active)
                                                                       : active->findChild<QLineEdit*>())
                                  : nullptr;
            QVERIFY2(editor, active ? active->metaObject()->className() : "no editor");
            editor->setFocus();
            editor->setText(value);
            QTest::keyClick(editor, Qt::Key_Return);
            // Polls the database, because the storing may finish only after the key event has
            // returned. The other two ways are compared at once.
            QTRY_COMPARE(scalar("SELECT add_stage FROM LIST_DOCUMENTS WHERE ID_DOC = 2").toString(), value);
            return;
        }
        QVERIFY(!c->cxDBNavigator1Post->isEnabled());   // nothing to store yet
        // Changes the field through the query and not through an editor. An open edit is what
        // enables the post button, and it is also what closing the card has to store without a
        // press of that button.
        c->ADOQuery_ADD_FIELD->edit();
        c->ADOQuery_ADD_FIELD->fieldByName(QStringLiteral("add_stage")).setValue(value);
        QVERIFY(c->cxDBNavigator1Post->isEnabled());
        if (how == QLatin1String("post"))
            c->cxDBNavigator1Post->trigger();
        else
            c->close();
        QCOMPARE(scalar("SELECT add_stage FROM LIST_DOCUMENTS WHERE ID_DOC = 2").toString(), value);
    }

};

QTEST_MAIN(TestDocumentCardLinks)
#include "tst_documentcardlinks.moc"
