// The new counterparty dialog's duplicate check and field searches against a real
// PostgreSQL, logged in as the program's restricted login, offscreen: each condition
// alone, the recycle bin, the INN of the other kind, blanks, empty values, phone
// suffixes, wildcards and quotes; the found-counterparties window grabbed.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "FixtureWindows.h"
#include "MessageSeam.h"
#include "NewCounterpartyHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_InsertCompany.h"
#include "Tfrm_Sech_company.h"
#include "WindowHooks.h"
#include "ado/DataSet.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_InsertCompany.h"
#include "ui_Tfrm_Sech_company.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// what the real found-counterparties window was given: the rows of its query
QList<int> ShownIds;
// Filled in step with ShownIds, so the same index in both lists is one row of the found query. A
// NULL manager name reads as an empty string and still takes a place, which keeps the two lists
// aligned.
QStringList ShownManagers;
int Shows = 0;
void watchFoundWindow()
{
    testwin::watch(QStringLiteral("Tfrm_Sech_company"), [](QDialog* w) {
        ++Shows;
        auto* list = static_cast<Tfrm_Sech_company*>(w)->FoundQuery.data();
        // The rows are taken in the query's own order from the first one, so comparisons against
        // ShownIds check the sorting as well as the set of ids. The walk leaves the query at its
        // end.
        for (list->first(); !list->eof(); list->next()) {
            ShownIds << list->fieldByName(QStringLiteral("id_company")).asInteger();
            ShownManagers << list->fieldByName(QStringLiteral("manager_name")).asString();
        }
    });
}
const QString NotFound = QStringLiteral("Компания не найдена в списке занесенных клиентов.");
} // namespace

class TestNewCounterparty : public QObject {
    Q_OBJECT
    TMessageScript script;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath());
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // The two lists and the messages are emptied first, so what a test compares afterwards comes
    // from this one search. The results can be read as soon as the call returns, because the found
    // window is shown and read inside it.
    void search(Tfrm_InsertCompany& dialog, int kind, const QString& text)
    {
        ShownIds.clear();
        ShownManagers.clear();
        script.said.clear();
        dialog.SearchCounterparties(kind, text);
    }

private Q_SLOTS:
    // The order matters: the data module has to exist before its ADOConnection1 gets settings, the
    // database before users and rows are written, and the users before companies that name them in
    // ID_MANAGER. The watch goes in last and serves the tests that follow.
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), QStringLiteral("Пароль-1"));
        testmain::addUser(db.database, 11, QStringLiteral("user11"), QStringLiteral("Пароль-1"));
        // 1 legal, 2 private, 3 in the recycle bin, 4 without a responsible user
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH, URL_COMPANY, ADRES, YUR_FIZ, "
             "FAM_FIZ, NAME_FIZ, FAM_LAT_FIZ, NAME_LAT_FIZ) VALUES "
             "(1, 'ООО Ромашка', 10, 0, 'romashka.ru', 'Москва, Тверская 1', 1, NULL, NULL, NULL, NULL), "
             "(2, 'Сидоров Иван Петрович', 11, NULL, NULL, NULL, 2, 'Сидоров', 'Иван', 'Sidorov', 'Ivan'), "
             "(3, 'Корзинкин и партнёры', 10, 1, 'trash.ru', 'Тверская 2', 1, 'Корзинкин', NULL, NULL, NULL), "
             "(4, 'O''Reilly Media', NULL, 0, NULL, NULL, 1, NULL, NULL, NULL, NULL)");
        // Numbers are stored as people write them, and the matches work on digits: +7 (495)
        // 123-45-67 counts as 74951234567 and 8 916 555-44-33 as 89165554433.
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE) VALUES "
             "(1, '+7 (495) 123-45-67'), (2, '8 916 555-44-33'), (3, '+7 812 000-11-22')");
        // Counterparty 3 gets an e-mail, as it gets a phone, an INN and a contact person, so that
        // each of these conditions has a value that would match if the recycle bin were not left
        // out.
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, EMAIL) VALUES "
             "(1, 'info@romashka.ru'), (3, 'trash@mail.ru')");
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, INN) VALUES (1, '7701234567'), (3, '7800000000')");
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, INN_REQUIS_FIZ) VALUES (2, '500100732259')");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_COMPANY, CONTACT_MAN_NAME) VALUES (2, 'Петров Сергей'), "
             "(3, 'Корзинкина Анна')");
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        counterparties::InstallNewCounterpartyWindows();
        watchFoundWindow();
    }
    void cleanupTestCase()
    {
        // The watch and the message script are taken out while the objects they refer to still
        // exist; script is a member of this test and ends with it.
        testwin::reset();
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }

    void program_reads_normalised_numbers()
    {
        // the server's normalisation: digits only, the same for NULL and for no digits
        ado::Query q(DataModule1->ADOConnection1);
        // PostgreSQL folds unquoted names to lower case, so dbo.GetPhoneNumber is looked up in
        // pg_proc as getphonenumber. Its provolatile must be i, immutable, the one class
        // PostgreSQL accepts in index expressions.
        q.setSql(QStringLiteral("SELECT dbo.GetPhoneNumber('+7 (495) 123-45-67') AS a, dbo.GetPhoneNumber(NULL) AS b, "
                                "dbo.GetPhoneNumber('()-') AS c, p.provolatile AS v FROM pg_proc p "
                                "WHERE p.proname = 'getphonenumber'"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("a")).asString(), QStringLiteral("74951234567"));
        QCOMPARE(q.fieldByName(QStringLiteral("b")).asString(), QString());
        QCOMPARE(q.fieldByName(QStringLiteral("c")).asString(), QString());
        QCOMPARE(q.fieldByName(QStringLiteral("v")).asString(), QStringLiteral("i"));
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("inn");
        QTest::addColumn<bool>("legal");
        QTest::addColumn<bool>("unique");
        // Rows pair the value under test with this phone and, where the name is not the subject,
        // with this name. Neither matches anything stored, so a duplicate found has one cause; the
        // digits 999 end none of the stored numbers.
        const QString none = QStringLiteral("Новая фирма");
        const QString phone = QStringLiteral("999");
        QTest::newRow("nothing matches") << none << "new.ru" << "new@mail.ru" << "(495) 111-22-33" << "1234567890" << true << true;
        QTest::newRow("name contained, any case") << "ромаШ" << "" << "" << phone << "" << true << false;
        QTest::newRow("two letters inside a name") << "ма" << "" << "" << phone << "" << true << false;
        QTest::newRow("name of the recycle bin") << "Корзинкин" << "" << "" << phone << "" << true << true;
        QTest::newRow("quote is text") << "O'Reilly" << "" << "" << phone << "" << true << false;
        // An empty text as a contained pattern would match every name; true shows that no
        // condition is added for it.
        QTest::newRow("empty surname adds nothing") << "" << "" << "" << phone << "" << false << true;
        QTest::newRow("blank surname adds nothing") << "  " << "" << "" << phone << "" << false << true;
        QTest::newRow("web address equal") << none << "ROMASHKA.ru" << "" << phone << "" << true << false;
        // The address is compared whole and untrimmed but without regard to case: ROMASHKA.ru
        // matches, a leading blank or a missing .ru does not. The e-mail below is trimmed first.
        QTest::newRow("web address as typed, blanks too") << none << " romashka.ru" << "" << phone << "" << true << true;
        QTest::newRow("web address part") << none << "romashka" << "" << phone << "" << true << true;
        QTest::newRow("web address of the recycle bin") << none << "trash.ru" << "" << phone << "" << true << true;
        QTest::newRow("e-mail trimmed") << none << "" << "  info@romashka.ru " << phone << "" << true << false;
        QTest::newRow("e-mail part adds no wildcard") << none << "" << "romashka.ru" << phone << "" << true << true;
        QTest::newRow("e-mail typed wildcard") << none << "" << "%@romashka.ru" << phone << "" << true << false;
        QTest::newRow("e-mail typed underscore") << none << "" << "info@romashka_ru" << phone << "" << true << false;
        QTest::newRow("e-mail of the recycle bin") << none << "" << "trash@mail.ru" << phone << "" << true << true;
        QTest::newRow("e-mail blanks only") << none << "" << "   " << phone << "" << true << true;
        QTest::newRow("INN legal") << none << "" << "" << phone << "7701234567" << true << false;
        // The kind picks the requisites table, so a legal entity's INN is not a duplicate for a
        // private person.
        QTest::newRow("INN legal, private chosen") << none << "" << "" << phone << "7701234567" << false << true;
        QTest::newRow("INN private") << none << "" << "" << phone << "500100732259" << false << false;
        QTest::newRow("INN private, legal chosen") << none << "" << "" << phone << "500100732259" << true << true;
        QTest::newRow("INN of the recycle bin") << none << "" << "" << phone << "7800000000" << true << true;
        // A phone matches when its digits end a stored number: 4951234567 ends 74951234567. With a
        // leading 8 the digits are 84951234567, as long as the stored number but different at the
        // front, so there is no match.
        QTest::newRow("phone without country code") << none << "" << "" << "495 1234567" << "" << true << false;
        QTest::newRow("phone with country code") << none << "" << "" << "+7 (495) 123-45-67" << "" << true << false;
        QTest::newRow("phone, another country code") << none << "" << "" << "8 495 123-45-67" << "" << true << true;
        QTest::newRow("phone of a private person") << none << "" << "" << "(916) 555-44-33" << "" << true << false;
        QTest::newRow("phone of the recycle bin") << none << "" << "" << "812 000-11-22" << "" << true << true;
        // No digits are left here; an empty suffix would end every number, so no condition may be
        // added.
        QTest::newRow("phone without digits adds nothing") << none << "" << "" << "()-" << "" << true << true;
        QTest::newRow("phone empty adds nothing") << none << "" << "" << "" << "" << true << true;
    }
    void duplicates()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, inn);
        QFETCH(bool, legal);
        QFETCH(bool, unique);
        Tfrm_InsertCompany dialog;
        // The kind is not a parameter of the check; it is read from this box, index 0 for a legal
        // entity and 1 for a private person.
        dialog.ui->ImageComboBox_YUR_FIZ->setCurrentIndex(legal ? 0 : 1);
        // Despite its name the method returns true when nothing matched.
        QCOMPARE(dialog.CountDuplicateCounterparties(name, url, email, phone, inn), unique);
    }

    void searches_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("legal");
        QTest::addColumn<QList<int>>("found");   // empty: the not-found message
        using L = QList<int>;
        QTest::newRow("0 is the name") << 0 << "ромашка" << true << L{1};
        QTest::newRow("name") << 1 << "РОМАШКА" << true << L{1};
        QTest::newRow("name of the recycle bin") << 1 << "Корзинкин" << true << L{};
        // The bare wildcard lists every counterparty outside the recycle bin, including 2, whose
        // TRASH is NULL. The order 4, 1, 2 follows the names: O'Reilly Media with a Latin O, ООО
        // Ромашка, Сидоров.
        QTest::newRow("name typed wildcard") << 1 << "%" << true << L{4, 1, 2};
        QTest::newRow("name typed underscore") << 1 << "Ром_шка" << true << L{1};
        QTest::newRow("name with a quote") << 1 << "O'Reilly" << true << L{4};
        QTest::newRow("address") << 2 << "тверская" << true << L{1};
        QTest::newRow("phone suffix") << 3 << "123-45-67" << true << L{1};
        QTest::newRow("phone with city code") << 3 << "(495) 1234567" << true << L{1};
        QTest::newRow("phone, another prefix") << 3 << "6 495 123-45-67" << true << L{};
        QTest::newRow("e-mail") << 4 << "INFO@romashka.ru" << true << L{1};
        QTest::newRow("e-mail part") << 4 << "romashka.ru" << true << L{};
        QTest::newRow("e-mail typed wildcard") << 4 << "%romashka%" << true << L{1};
        QTest::newRow("contact persons") << 5 << "петров" << true << L{2};
        QTest::newRow("contact person of the recycle bin") << 5 << "Корзинкина" << true << L{};
        QTest::newRow("surname") << 6 << "сидор" << true << L{2};
        QTest::newRow("first name") << 7 << "иван" << true << L{2};
        QTest::newRow("latin surname") << 8 << "sido" << true << L{2};
        QTest::newRow("latin first name") << 9 << "IVA" << true << L{2};
        // A search by web address accepts a part of it, unlike the duplicate check, where romashka
        // alone does not match.
        QTest::newRow("web address") << 10 << "romashka" << true << L{1};
        // Kind 11 is entry 10 of the keyword chooser, since its entries start at 0 and the kinds
        // it offers at 1.
        QTest::newRow("INN legal") << 11 << "7701234567" << true << L{1};
        QTest::newRow("INN legal, private chosen") << 11 << "7701234567" << false << L{};
        QTest::newRow("INN private") << 11 << "500100732259" << false << L{2};
        QTest::newRow("INN part adds no wildcard") << 11 << "77012" << true << L{};
    }
    void searches()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, legal);
        QFETCH(QList<int>, found);
        Tfrm_InsertCompany dialog;
        dialog.ui->ImageComboBox_YUR_FIZ->setCurrentIndex(legal ? 0 : 1);
        search(dialog, kind, text);
        QCOMPARE(ShownIds, found);
        // An empty result has to give the message and nothing else; a found one has to stay
        // silent.
        QCOMPARE(script.texts(), found.isEmpty() ? QStringList{NotFound} : QStringList{});
    }

    void list_shows_responsible_users()
    {
        // named columns only; a counterparty without a responsible user stays
        Tfrm_InsertCompany dialog;
        search(dialog, 1, QStringLiteral("%"));
        QCOMPARE(ShownIds, (QList<int>{4, 1, 2}));
        // The managers line up with the ids: 4 has no ID_MANAGER and still appears with an empty
        // name, so the user's row must be optional in the query.
        QCOMPARE(ShownManagers, (QStringList{QString(), QStringLiteral("Пользователь 10"), QStringLiteral("Пользователь 11")}));
    }

    void fields_search_by_their_kind_data()
    {
        QTest::addColumn<QString>("button");    // empty: Enter in the field
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        using L = QList<int>;
        QTest::newRow("name button") << "SearchButton_Memo_name" << "Memo_name" << "ромашка" << L{1};
        QTest::newRow("surname Enter") << "" << "Edit_fam" << "Сидоров" << L{2};
        QTest::newRow("contact phone button") << "SearchButton_Edit_tel_kl1" << "Edit_tel_kl1" << "555-44-33" << L{2};
        QTest::newRow("e-mail Enter") << "" << "Edit_email_cl2" << "info@romashka.ru" << L{1};
        QTest::newRow("web address button") << "SearchButton_Edit_www" << "Edit_www" << "romashka" << L{1};
        QTest::newRow("INN Enter") << "" << "textEditInn" << "7701234567" << L{1};
    }
    void fields_search_by_their_kind()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        Tfrm_InsertCompany dialog;
        dialog.show();
        auto* edit = dialog.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setText(text);
        ShownIds.clear();
        if (button.isEmpty())
            QTest::keyClick(edit, Qt::Key_Return);
        else
            dialog.findChild<QToolButton*>(button)->click();
        QCOMPARE(ShownIds, found);
    }

    void phone_one_searches_city_code_and_number()
    {
        Tfrm_InsertCompany dialog;
        dialog.show();
        dialog.ui->Edit_code_cont_1->setText(QStringLiteral("8"));   // not part of the search
        dialog.ui->Edit_code_citi_1->setText(QStringLiteral("495"));
        dialog.ui->Edit_telepone->setText(QStringLiteral("123-45-67"));
        ShownIds.clear();
        // City code and number are joined to 4951234567, which ends 74951234567. With the country
        // code the digits would be 84951234567 and nothing would be found.
        dialog.ui->SearchButton_Edit_telepone->click();
        QCOMPARE(ShownIds, QList<int>{1});
        // The number alone would find counterparty 1; with 812 in front it is 8121234567, which
        // ends no stored number.
        dialog.ui->Edit_code_citi_2->setText(QStringLiteral("812"));
        dialog.ui->Edit_telepone2->setText(QStringLiteral("123-45-67"));
        ShownIds.clear();
        script.said.clear();
        dialog.ui->SearchButton_Edit_telepone2->click();
        QCOMPARE(ShownIds, QList<int>{});
        QCOMPARE(script.texts(), QStringList{NotFound});
    }

    void keyword_chooser()
    {
        Tfrm_InsertCompany dialog;
        dialog.show();
        QVERIFY(!dialog.ui->suiComboBox1->isVisible());
        QCOMPARE(dialog.ui->suiComboBox1->currentText(), QStringLiteral("Наименование"));
        QCOMPARE(dialog.ui->suiComboBox1->count(), 11);
        QTest::mouseClick(dialog.ui->Edit1_key, Qt::LeftButton);
        QVERIFY(dialog.ui->suiComboBox1->isVisible());
        // "ИНН" while a private person is chosen: the private requisites only
        dialog.ui->ImageComboBox_YUR_FIZ->setCurrentIndex(1);
        dialog.ui->suiComboBox1->setCurrentIndex(10);
        QCOMPARE(dialog.ui->suiComboBox1->currentText(), QStringLiteral("ИНН"));
        dialog.ui->Edit1_key->setText(QStringLiteral("500100732259"));
        ShownIds.clear();
        QTest::keyClick(dialog.ui->Edit1_key, Qt::Key_Return);
        QCOMPARE(ShownIds, QList<int>{2});
        // This INN belongs to counterparty 1 in the legal entities' table, so nothing is found
        // while a private person is chosen. The button must run the same search as Enter.
        dialog.ui->Edit1_key->setText(QStringLiteral("7701234567"));
        ShownIds.clear();
        dialog.ui->SearchButton_Edit1_key->click();
        QCOMPARE(ShownIds, QList<int>{});
        grab(&dialog, QStringLiteral("insertcompany_search"));
    }

    // Works without the shared watch: reset takes it away, the test's own timer reads and closes
    // the window, and watchFoundWindow puts it back afterwards for other tests.
    void found_window()
    {
        // its texts, the footer, "Выбрать" closes it and the search query
        testwin::reset();
        Tfrm_InsertCompany dialog;
        QString caption, heading, footer;
        bool emptyShown = true;
        bool queryOpenWhileShown = false;
        // Queued before the search, because SearchCounterparties does not return while the found
        // window is up; the timer fires in that window's event loop. The captured locals are still
        // alive then, since the test is waiting inside the call.
        QTimer::singleShot(0, [&] {
            Tfrm_Sech_company* w = frm_Sech_company;
            QVERIFY(w);
            caption = w->windowTitle();
            heading = w->ui->Label1->text();
            emptyShown = w->ui->LabelEmpty->isVisible();
            queryOpenWhileShown = dialog.ADOQuery_sech->active();
            footer = w->cxGrid1DBTableView1->footerText(w->cxGrid1DBTableView1->columnByName(
                QStringLiteral("cxGrid1DBTableView1company_name")));
            QTest::qWait(100);
            grab(w, QStringLiteral("sech_company"));
            w->ui->cxButton1->click();
        });
        dialog.SearchCounterparties(1, QStringLiteral("%"));
        watchFoundWindow();
        QCOMPARE(caption, QStringLiteral("Найденные компании "));
        QCOMPARE(heading, QStringLiteral("Список найденных в базе контрагентов по указанному условию поиска"));
        QVERIFY(!emptyShown);
        QVERIFY(queryOpenWhileShown);
        QCOMPARE(footer, QStringLiteral("Всего найдено: 3"));
        // The query feeds the grid while the window is up and is closed afterwards, and the global
        // pointer is cleared too, so nothing may read the rows once the search has returned.
        QVERIFY(!dialog.ADOQuery_sech->active());
        QVERIFY(!frm_Sech_company);
    }
};

QTEST_MAIN(TestNewCounterparty)
#include "tst_newcounterparty.moc"
