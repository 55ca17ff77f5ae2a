// The new counterparty dialog on the real main window, logged in against a real
// PostgreSQL as the program's restricted login, offscreen: show, kind switch, the
// composed name and the copy boxes, the required fields and duplicate questions, the
// rows a save writes (phones and e-mails against the contact persons', main flags),
// the notice to another responsible user, a failing save that leaves nothing, the
// next-action chooser's four outcomes, the callers and the kind kept for next time.
#include "ContactPersonDialogHooks.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewTaskHooks.h"
#include "NewCounterpartyHooks.h"
#include "ReferenceListHooks.h"
#include "TaskListHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertCompany.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SelectTipRun.h"
#include "UserPickerDriver.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_InsertCompany.h"
#include "ui_Tfrm_SelectTipRun.h"
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
const QString Password = QStringLiteral("Пароль-1");
// A prefix: the save appends the database's own error text, so failingSaveLeavesNothing tests with
// startsWith.
const QString SaveFailed = QStringLiteral("Запись не добавлена, описание ошибки -  ");
const QString Required =
    QStringLiteral("Поля [НАИМЕНОВАНИЕ] и [ТЕЛЕФОН] обязательны для заполнения, заполните и повторите попытку.");
// The two duplicate questions differ in more than [Наименование] against [Фамилия]: this one has a
// blank before the last question mark and the private one has none. They are compared whole, so
// keep both as they are.
const QString LegalDuplicate = QStringLiteral(
    "Компания с такими параметрами уже есть в базе данных. Воспользуйтесь функцией поиска для определения "
    "контрагента, проверка по параметрам [Наименование][Телефон][WEB адрес][E@mail][ИНН]. Вы хотите игнорировать "
    "сообщение и добавить этого контрагента в базу CRM прямо сейчас, без предварительного поиска ?");
const QString PrivateDuplicate = QStringLiteral(
    "Компания с такими параметрами уже есть в базе данных. Воспользуйтесь функцией поиска для определения "
    "контрагента, проверка по параметрам [Фамилия][Телефон][WEB адрес][E@mail][ИНН]. Вы хотите игнорировать "
    "сообщение и добавить этого контрагента в базу CRM прямо сейчас, без предварительного поиска?");
const QString NoSurname = QStringLiteral(
    "Не заполнена графа [Фамилия], существует вероятность что проверка на за двоение контрагентов будет неверной. "
    "Все равно продолжить?");
// init deletes this key before each test, which keeps the kind remembered by one dialog from
// deciding how the next one opens.
const QString SettingsKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS");

// the main window with the card opener recorded
class CardsWindow : public testmain::RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    QList<int> openedCards;
    // Records instead of opening a card. The id comes from the current row of the given source, so
    // a test also sees whether that source stood on the new counterparty when the call came.
    void OpenCompanyCard(ado::DataSource* Source) override
    {
        openedCards << Source->dataSet()->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    }
};
} // namespace

class TestNewCounterpartySave : public QObject {
    Q_OBJECT
    TMessageScript script;
    CardsWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // Holds the dialog that open makes. It is released after each test row and before the main
    // window goes, so no dialog outlives what it works with.
    std::unique_ptr<Tfrm_InsertCompany> dlg;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    int count(const char* table) { return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    // Takes the highest id as the newest row and gives 0 for an empty table. duplicateQuestions
    // plants id 900 itself and counts rows instead.
    int lastCompany() { return scalar(QStringLiteral("SELECT coalesce(max(ID_COMPANY), 0) FROM COMPANY")).toInt(); }
    // the phones of a counterparty in the order written: number:person:main
    QString phones(int company)
    {
        // Gives number:surname:main:fax per phone, joined by semicolons: +74951112233:-:t: is a
        // main phone with no person and no fax. The left join keeps phones that belong to the
        // company alone, a NULL ISMAIN reads as f, and no phones give an empty string.
        return scalar(QStringLiteral(
                          "SELECT coalesce(string_agg(t.TELEPHONE || ':' || coalesce(m.FAM_PART, '-') || ':' || "
                          "CASE WHEN t.ISMAIN THEN 't' ELSE 'f' END || ':' || coalesce(t.FAX, ''), ';' "
                          "ORDER BY t.ID_TELPHONE), '') FROM LIST_TELEPHONES t LEFT JOIN LIST_CONTACT_MAN m "
                          "ON m.ID_CONTACT_MAN = t.ID_CONTACT_MAN WHERE t.ID_COMPANY = %1")
                          .arg(company))
            .toString();
    }
    QString emails(int company)
    {
        return scalar(QStringLiteral("SELECT coalesce(string_agg(e.EMAIL || ':' || coalesce(m.FAM_PART, '-'), ';' "
                                     "ORDER BY e.ID_EMAIL), '') FROM LIST_EMAIL_CLIENT e LEFT JOIN LIST_CONTACT_MAN m "
                                     "ON m.ID_CONTACT_MAN = e.ID_CONTACT_MAN WHERE e.ID_COMPANY = %1")
                          .arg(company))
            .toString();
    }
    // The brackets make a trailing blank in the stored name visible. A NULL name would turn its
    // whole entry NULL and string_agg would skip it, so a missing entry can also mean a person
    // without a name.
    QString persons(int company)
    {
        return scalar(QStringLiteral("SELECT coalesce(string_agg('[' || CONTACT_MAN_NAME || ']' || "
                                     "coalesce(DISCRIPTION_CONTACT_MAN, ''), ';' ORDER BY ID_CONTACT_MAN), '') "
                                     "FROM LIST_CONTACT_MAN WHERE ID_COMPANY = %1")
                          .arg(company))
            .toString();
    }
    // The cast to text lets one helper read numbers, flags and strings. NULL and an empty string
    // both come back empty. The column is spliced into the SQL as it stands, so pass literal
    // column names.
    QString companyValue(int company, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1::text FROM COMPANY WHERE ID_COMPANY = %2")
                          .arg(QLatin1String(column))
                          .arg(company))
            .toString();
    }
    // The new dialog is built before the assignment destroys a former one. The global is set by
    // hand here because the test creates the dialog itself; for dialogs run through the data
    // module, callers checks that it is empty again afterwards.
    Tfrm_InsertCompany* open(bool legal = true, bool noChooser = true)
    {
        dlg = std::make_unique<Tfrm_InsertCompany>(nullptr);
        frm_InsertCompany = dlg.get();
        // With the chooser left on, AddClick opens another modal window, and a test has to call
        // answerChooser first or the save would wait for an answer.
        dlg->NoNextActionChooser = noChooser;
        dlg->show();
        QCoreApplication::processEvents();
        // Set after the show, so the wanted kind holds whatever kind the dialog came up with.
        dlg->ui->ImageComboBox_YUR_FIZ->setCurrentIndex(legal ? 0 : 1);
        return dlg.get();
    }
    // a legal entity that matches nothing in the database
    void fillLegal(Tfrm_InsertCompany* d, const QString& name, const QString& number)
    {
        // Phone 1 is saved from its three parts: +7, 495 and 1112233 become +74951112233. An empty
        // number leaves the two codes filled, the case requiredFields needs.
        d->ui->ComboBox_FORM_YUR->setCurrentText(QStringLiteral("ООО"));
        d->ui->Memo_name->setText(name);
        d->ui->Edit_code_cont_1->setText(QStringLiteral("+7"));
        d->ui->Edit_code_citi_1->setText(QStringLiteral("495"));
        d->ui->Edit_telepone->setText(number);
    }
    // Call it before the click that opens the chooser, because that click does not return until
    // the chooser is closed. addNextEnabled is written later, while the chooser is up, so it must
    // point to a variable that lives until then.
    void answerChooser(const QString& button, bool* addNextEnabled = nullptr)
    {
        // Static because the helper takes it by reference and sets it after this function has
        // returned; a local would be gone by then.
        static bool done = false;
        done = false;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_SelectTipRun*>(w) != nullptr; },
                                [button, addNextEnabled](QWidget* w) {
                                    auto* c = static_cast<Tfrm_SelectTipRun*>(w);
                                    if (addNextEnabled)
                                        *addNextEnabled = c->ui->ButtonAddNext->isEnabled();
                                    testenv::grabTo(c, QStringLiteral("new_counterparty_chooser.png"));
                                    c->findChild<QPushButton*>(button)->click();
                                },
                                done);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("other"), Password);
        testmain::addGroupRights(db.database);
        // Both rows are changed before the login, so the session starts with them. Department 3
        // turns up in the saved company's id_group_company; the NULL of user 11 leaves that column
        // empty in noticeToAnotherResponsible.
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова', ID_GROUP_COMPANY = 3 WHERE ID_MANAGER = 10");
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Вера Козлова', ID_GROUP_COMPANY = NULL WHERE ID_MANAGER = 11");
        exec("INSERT INTO LIST_SPR_FORM_SOBST (FORM_SOBST_COMPANY) VALUES ('ООО'), ('ЗАО')");
        mw = testmain::newWindows<CardsWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        counterparties::InstallNewCounterpartyWindows();
    }
    void cleanupTestCase()
    {
        dlg.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        // Clears the watches and prepared answers of the former test; the window hooks are
        // installed again after it.
        testwin::reset();
        counterparties::InstallNewCounterpartyWindows();
        tasks::InstallContactPersonDialogs();
        tasks::InstallReferenceListWindows();
        counterparties::InstallReferenceListWindows();
        mw->openedCards.clear();
        // Rows that refer to a company go before COMPANY itself. With the tables empty, count and
        // lastCompany describe one test's rows alone.
        exec("DELETE FROM LIST_TELEPHONES; DELETE FROM LIST_EMAIL_CLIENT; DELETE FROM LIST_CONTACT_MAN; "
             "DELETE FROM LIST_REQUIS_COMPANY; DELETE FROM LIST_REQUIS_FIZ; DELETE FROM LIST_NOTEPAD_TXT; "
             "DELETE FROM COMPANY");
        reg::Registry r;
        r.deleteKey(SettingsKey);
    }
    void cleanup() { dlg.reset(); }

    // --- show ---

    void showsLegalEntityFirst()
    {
        Tfrm_InsertCompany* d = open();
        QCOMPARE(d->ui->ImageComboBox_YUR_FIZ->currentText(), QStringLiteral("Добавляется юридическое лицо"));
        QCOMPARE(d->ui->cxDBTextEdit1->text(), QStringLiteral("Анна Смирнова"));
        QCOMPARE(d->ui->ComboBox_tip_tel1->count(), 4);
        QCOMPARE(d->ui->ComboBox_tip_tel_cl_l2->itemText(1), QStringLiteral("Мобильный"));
        QCOMPARE(d->ui->ComboBox_FORM_YUR->count(), 2);
        QVERIFY(d->ui->GroupBoxConig->isHidden());
        QVERIFY(d->ui->ADD_PANEL->isVisible());
        // the location fields wait in the configurator's list
        for (const char* name : {"Memo_adres", "Edit_country", "cxButtonEdit1", "Edit1_CITY"})
            QVERIFY2(d->dxLayoutControl1->availableNodes().contains(d->dxLayoutControl1->node(QLatin1String(name))), name);
        QVERIFY(d->ui->Memo_name->isVisible() && !d->ui->Edit_fam->isVisible());
        QVERIFY(d->dxLayoutControl1->node(QStringLiteral("KlPosRow1"))->visible());
        // The frame with its title bar has to fit, not just the client area, so no button ends up
        // off the screen or under a task bar.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(d->frameGeometry()));
        // the stored arrangement the configurator returns to
        QVERIFY(reg::Registry().keyExists(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\FORM3_DEFAULT_LAYOUT")));
        QVERIFY(script.said.empty());
        testenv::grabTo(d, QStringLiteral("new_counterparty_legal.png"));
    }

    void kindNameAndCopyBoxes()
    {
        Tfrm_InsertCompany* d = open(false);
        auto node = [d](const char* n) { return d->dxLayoutControl1->node(QLatin1String(n))->visible(); };
        QVERIFY(!node("NameRow") && node("FioRow") && !node("TabContact2") && !node("KlPosRow1"));
        QVERIFY(!d->ui->checkBoxFio->isHidden());
        // the name is composed when the first name or patronymic changes, blanks kept
        d->ui->Edit_fam->setText(QStringLiteral("Сидоров"));
        QCOMPARE(d->ui->Memo_name->text(), QString());
        d->ui->Edit_name->setText(QStringLiteral("Пётр"));
        // Surname, first name and patronymic are joined with a blank between them, so an empty
        // patronymic leaves the blank after Пётр. The same text is later stored as COMPANY_NAME.
        QCOMPARE(d->ui->Memo_name->text(), QStringLiteral("Сидоров Пётр "));
        d->ui->checkBoxFio->click();
        QCOMPARE(d->ui->Memo_Contact_men->text(), QStringLiteral("Сидоров Пётр "));
        QVERIFY(!d->ui->Memo_Contact_men->isEnabled());
        // The copy fills the parts of contact person 1 as well as the display text, and the parts
        // are what the save works from; unticking has to empty both.
        QCOMPARE(d->ContactPerson1Name, QStringLiteral("Пётр"));
        d->ui->checkBoxFio->click();
        QVERIFY(d->ui->Memo_Contact_men->text().isEmpty() && d->ContactPerson1Surname.isEmpty());
        testenv::grabTo(d, QStringLiteral("new_counterparty_private.png"));
        // phone 1 and the e-mail copied and locked; unticked, emptied
        d->ui->ImageComboBox_YUR_FIZ->setCurrentIndex(0);
        QVERIFY(node("NameRow") && !node("FioRow") && node("TabContact2") && d->ui->checkBoxFio->isHidden());
        fillLegal(d, QStringLiteral("Альфа"), QStringLiteral("1112233"));
        d->ui->ComboBox_tip_tel1->setCurrentText(QStringLiteral("Рабочий"));
        d->ui->Edit_email->setText(QStringLiteral("a@alfa.ru"));
        d->ui->CheckBox_tel1->click();
        QCOMPARE(d->ui->Edit_code_citi_kl_1->text() + d->ui->Edit_tel_kl1->text(), QStringLiteral("4951112233"));
        QCOMPARE(d->ui->ComboBox_tip_tel_cl_l1->currentText(), QStringLiteral("Рабочий"));
        QVERIFY(!d->ui->Edit_tel_kl1->isEnabled());
        d->ui->CheckBox_tel1->click();
        QVERIFY(d->ui->Edit_tel_kl1->text().isEmpty() && d->ui->Edit_tel_kl1->isEnabled());
        d->ui->CheckBox_email1->click();
        QCOMPARE(d->ui->Edit_email_cl1->text(), QStringLiteral("a@alfa.ru"));
        QVERIFY(!d->ui->Edit_email_cl1->isEnabled());
        // phone 2's box keeps the copy when unticked
        d->ui->Edit_telepone2->setText(QStringLiteral("5554433"));
        d->ui->CheckBox_tel2->click();
        QVERIFY(!d->ui->Edit_tel_kl2->isEnabled());
        d->ui->CheckBox_tel2->click();
        QCOMPARE(d->ui->Edit_tel_kl2->text(), QStringLiteral("5554433"));
        QVERIFY(d->ui->Edit_tel_kl2->isEnabled());
    }

    void designMode()
    {
        bool done = false;
        bool checked = false;
        // Registered before OpenFormInDesignMode, which blocks until its window closes. The
        // reaction looks and does not close the window itself, as in
        // closedWithoutSavingGivesNothing, where an empty reaction is enough for the call to
        // return.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_InsertCompany*>(w) != nullptr; },
                                [&checked](QWidget* w) {
                                    auto* d = static_cast<Tfrm_InsertCompany*>(w);
                                    // Collected into one flag and tested after the window is gone.
                                    // The empty responsible user and the phone types at 0, against
                                    // 4 in normal use, show that no data is loaded into a form
                                    // that is being arranged.
                                    checked = d->DesignMode && d->ui->ADD_PANEL->isHidden()
                                              && d->ui->GroupBoxConig->isVisible() && !d->ui->Memo_name->isEnabled()
                                              && !d->ui->ImageComboBox_YUR_FIZ->isEnabled()
                                              && !d->ui->Edit1_key->isEnabled() && !d->ui->ButtonManager->isEnabled()
                                              && d->ui->cxDBTextEdit1->text().isEmpty()
                                              && d->ui->ComboBox_tip_tel1->count() == 0;
                                    testenv::grabTo(d, QStringLiteral("new_counterparty_design_mode.png"));
                                },
                                done);
        DataModule1->OpenFormInDesignMode(3, QByteArray(), true, QStringLiteral("False"));
        QVERIFY(done);
        QVERIFY(checked);
        QCOMPARE(count("COMPANY"), 0);
    }

    // --- add: required fields and questions ---

    void requiredFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        // fillLegal still sets the form ООО, which must not count as a name.
        QTest::newRow("no name") << "" << "1112233";
        // The codes +7 and 495 are filled, so the phone is judged by its number part.
        QTest::newRow("codes without a number") << "Альфа" << "";
    }
    void requiredFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        Tfrm_InsertCompany* d = open();
        fillLegal(d, name, number);
        d->AddClick();
        QCOMPARE(script.texts(), QStringList{Required});
        QCOMPARE(count("COMPANY"), 0);
        QVERIFY(d->isVisible());
    }

    void duplicateQuestions_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("added");
        // Бета is contained in the stored ООО Бета, while 74951234567 and the stored 74957776655
        // differ, so the name alone causes the question.
        QTest::newRow("legal duplicate, no") << true << "" << QList<bool>{false} << QStringList{LegalDuplicate} << false;
        QTest::newRow("legal duplicate, yes") << true << "" << QList<bool>{true} << QStringList{LegalDuplicate} << true;
        // Declining to go on without a surname stops before the duplicate check, so the second
        // question does not come.
        QTest::newRow("no surname, no") << false << "" << QList<bool>{false} << QStringList{NoSurname} << false;
        // an empty surname adds no condition: only the phone can still match
        QTest::newRow("no surname, yes, phone repeats")
            << false << "" << QList<bool>{true, false} << QStringList{NoSurname, PrivateDuplicate} << false;
        // The check takes the surname, not the composed name: Бета Ян is not part of ООО Бета,
        // Бета is.
        QTest::newRow("private duplicate by surname, yes")
            << false << "Бета" << QList<bool>{true} << QStringList{PrivateDuplicate} << true;
    }
    void duplicateQuestions()
    {
        QFETCH(bool, legal);
        QFETCH(QString, surname);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, added);
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH) VALUES (900, 'ООО Бета', 0)");
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE) VALUES (900, '+7 (495) 777-66-55')");
        Tfrm_InsertCompany* d = open(legal);
        if (legal) {
            fillLegal(d, QStringLiteral("Бета"), QStringLiteral("1234567"));
        } else {
            d->ui->Edit_fam->setText(surname);
            d->ui->Edit_name->setText(QStringLiteral("Ян"));
            d->ui->Edit_code_citi_1->setText(QStringLiteral("495"));
            // With no surname the phone is made to repeat: 495 and 7776655 give 4957776655, the
            // end of 74957776655. With a surname the number is a new one, so the name is the one
            // thing that can match.
            d->ui->Edit_telepone->setText(surname.isEmpty() ? QStringLiteral("7776655") : QStringLiteral("1234567"));
        }
        script.answers.assign(answers.begin(), answers.end());
        d->AddClick();
        QCOMPARE(script.texts(TMessageScript::Question), asked);
        QCOMPARE(count("COMPANY"), added ? 2 : 1);
        QCOMPARE(d->result(), added ? int(QDialog::Accepted) : 0);
    }

    // --- the rows a save writes ---

    void legalValues()
    {
        Tfrm_InsertCompany* d = open();
        fillLegal(d, QStringLiteral("Альфа"), QStringLiteral("1112233"));
        d->ui->Edit_www->setText(QStringLiteral("alfa.ru"));
        d->ui->textEditInn->setText(QStringLiteral("7701234567"));
        d->ui->Memo_rod->setText(QStringLiteral("Торговля"));
        d->ui->Edit_INFORM->setText(QStringLiteral("Выставка"));
        // A surname typed while a legal entity is chosen is stored in FAM_FIZ all the same, as the
        // expected list shows.
        d->ui->Edit_fam->setText(QStringLiteral("Лишний"));
        d->AddClick();
        QVERIFY(script.said.empty());
        const int id = lastCompany();
        QCOMPARE(d->NewCompanyId, id);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The two lists go by position, 13 entries each; a column added here needs its value at
        // the same place below.
        const char* const columns[] = {"COMPANY_NAME", "ID_MANAGER", "ID_OFFICE", "ID_VID_COMPANY", "ROD_DEYATEL",
                                       "id_group_company", "URL_COMPANY", "YUR_FIZ", "INFORM_IN_COMPANY",
                                       "MANAGER_NAME_CREATER_COMPANY", "FORM_SOBST_COMPANY", "FAM_FIZ", "TRASH"};
        // The 3 is the department of the responsible user, and the form ООО is kept in its own
        // column instead of in COMPANY_NAME.
        const QStringList expected = {"Альфа", "10", "1", "1", "Торговля", "3", "alfa.ru", "1", "Выставка", "Анна Смирнова",
                                      "ООО", "Лишний", "0"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(companyValue(id, columns[i]), expected[i]);
        QCOMPARE(scalar(QStringLiteral("SELECT DATA_INPUT::date = current_date FROM COMPANY WHERE ID_COMPANY = %1").arg(id))
                     .toBool(),
                 true);
        // In SQL a NULL in any of the joined parts makes the whole text NULL, so the match also
        // proves that all four are set. The requisites get the form and the name together, ООО
        // Альфа.
        QCOMPARE(scalar(QStringLiteral("SELECT KR_NAME || '|' || FULL_NAME || '|' || INN || '|' || USE_DEFAULT "
                                       "FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = %1")
                            .arg(id))
                     .toString(),
                 QStringLiteral("ООО Альфа|ООО Альфа|7701234567|True"));
        // A save fills the requisites table of its own kind and leaves the other untouched;
        // privateValues checks the reverse.
        QCOMPARE(count("LIST_REQUIS_FIZ"), 0);
        // Three typed parts become one number; being the first one present it gets the main flag,
        // and the dash says that no contact person has it.
        QCOMPARE(phones(id), QStringLiteral("+74951112233:-:t:"));
        // the main list shows the new row focused
        if (mw->ADOQuery1->active())
            QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), id);
    }

    void privateValues()
    {
        Tfrm_InsertCompany* d = open(false);
        d->ui->Edit_fam->setText(QStringLiteral("Сидоров"));
        d->ui->Edit_name->setText(QStringLiteral("Пётр"));
        d->ui->Edit_telepone->setText(QStringLiteral("5554433"));
        d->ui->textEditInn->setText(QStringLiteral("500100732259"));
        d->ui->checkBoxFio->click();
        d->AddClick();
        QVERIFY(script.said.empty());
        const int id = lastCompany();
        QCOMPARE(companyValue(id, "COMPANY_NAME"), QStringLiteral("Сидоров Пётр "));
        // The stored kind is the box index plus one: 0 and 1 in ImageComboBox_YUR_FIZ become 1 and
        // 2.
        QCOMPARE(companyValue(id, "YUR_FIZ"), QStringLiteral("2"));
        QCOMPARE(companyValue(id, "NAME_FIZ"), QStringLiteral("Пётр"));
        // The composed name goes into all five FIO columns, and a count of 1 holds only if every
        // condition fits the same row.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = %1 AND USE_DEFAULT = 'True' "
                                       "AND INN_REQUIS_FIZ = '500100732259' AND FIO_REQUIS_FIZ = 'Сидоров Пётр ' AND "
                                       "FIO_REQUIS_FIZ_1 = FIO_REQUIS_FIZ AND FIO_REQUIS_FIZ_2 = FIO_REQUIS_FIZ AND "
                                       "FIO_REQUIS_FIZ_3 = FIO_REQUIS_FIZ AND FIO_REQUIS_FIZ_4 = FIO_REQUIS_FIZ")
                            .arg(id))
                     .toInt(),
                 1);
        QCOMPARE(count("LIST_REQUIS_COMPANY"), 0);
        // the person himself as contact person: the name without the trailing blank
        QCOMPARE(persons(id), QStringLiteral("[Сидоров Пётр]"));
    }

    // Phones and e-mails against the contact persons': a channel a person has is stored
    // once, as the person's; the main flag goes to the first present of P1, P2, C1, C2.
    void channels_data()
    {
        // p1 and p2 are the company's phones, c1 and c2 those of the two contact persons; email
        // and e1 pair up the same way.
        QTest::addColumn<QString>("p1");
        QTest::addColumn<QString>("p2");
        QTest::addColumn<QString>("c1");
        QTest::addColumn<QString>("c2");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("e1");
        QTest::addColumn<QString>("person1");
        QTest::addColumn<QString>("person2");
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QString>("emails");
        // P1 counts as present although its row is not written, so 111 as C1 is not main. The one
        // row stored is Петров's with f, and this counterparty ends up with no main phone.
        QTest::newRow("P1 = C1: one row, the person's, not main")
            << "111" << "" << "111" << "" << "a@x.ru" << "a@x.ru" << "Петров" << ""
            << "111:Петров:f:" << "a@x.ru:Петров";
        QTest::newRow("P2 main without P1") << "" << "222" << "" << "" << "" << "" << "" << ""
                                            << "222:-:t:" << "";
        QTest::newRow("P1 main, P2 not") << "111" << "222" << "" << "" << "" << "" << "" << ""
                                         << "111:-:t:;222:-:f:" << "";
        QTest::newRow("C1 main without P1, P2") << "" << "" << "333" << "" << "" << "" << "Петров" << ""
                                                << "333:Петров:t:" << "";
        QTest::newRow("C2 main") << "" << "" << "" << "444" << "" << "" << "" << "Иванов" << "444:Иванов:t:" << "";
        QTest::newRow("C2 not main after C1") << "" << "" << "333" << "444" << "" << "" << "Петров" << "Иванов"
                                              << "333:Петров:t:;444:Иванов:f:" << "";
        // 444 is typed for the company and for Иванов; it is stored once, with his name. P1 is
        // there, so 111 takes the flag.
        QTest::newRow("P2 = C2") << "111" << "444" << "" << "444" << "" << "" << "" << "Иванов"
                                 << "111:-:t:;444:Иванов:f:" << "";
        // With no surname for person 1 the phone and the e-mail are still saved; the dash means
        // that no surname is joined to them.
        QTest::newRow("unnamed person's channels")
            << "" << "" << "333" << "" << "b@x.ru" << "c@x.ru" << "" << "" << "333:-:t:" << "b@x.ru:-;c@x.ru:-";
    }
    void channels()
    {
        QFETCH(QString, p1);
        QFETCH(QString, p2);
        QFETCH(QString, c1);
        QFETCH(QString, c2);
        QFETCH(QString, email);
        QFETCH(QString, e1);
        QFETCH(QString, person1);
        QFETCH(QString, person2);
        Tfrm_InsertCompany* d = open();
        d->ui->Memo_name->setText(QStringLiteral("Альфа"));
        d->ui->Edit_telepone->setText(p1);
        d->ui->Edit_telepone2->setText(p2);
        d->ui->Edit_tel_kl1->setText(c1);
        d->ui->Edit_tel_kl2->setText(c2);
        d->ui->Edit_email->setText(email);
        d->ui->Edit_email_cl1->setText(e1);
        // The surname part is set directly instead of through the name entry; an empty one stands
        // for a slot nobody filled.
        d->ContactPerson1Surname = person1;
        d->ContactPerson2Surname = person2;
        // the save itself: phone 1's number is not required there
        d->SaveCounterparty();
        QVERIFY(script.said.empty());
        const int id = lastCompany();
        // QTEST compares with the column of that name in the current data row, so phones here is
        // both the helper and the expected value.
        QTEST(phones(id), "phones");
        QTEST(emails(id), "emails");
    }

    void contactPersons()
    {
        Tfrm_InsertCompany* d = open();
        fillLegal(d, QStringLiteral("Альфа"), QStringLiteral("1112233"));
        // the name entry fills slot 2 and its display
        bool done = false;
        // The window is recognised by its class name and driven through findChild, so its type
        // need not be known here. The reaction has to be in place before ButtonFio2 is clicked,
        // because the click returns when the window has closed.
        testenv::whenModalShows([](QWidget* w) { return w->metaObject()->className() == QByteArray("Tfrm_SetFIO"); },
                                [](QWidget* w) {
                                    w->findChild<QLineEdit*>(QStringLiteral("F"))->setText(QStringLiteral("Иванова"));
                                    w->findChild<QLineEdit*>(QStringLiteral("N"))->setText(QStringLiteral("Анна"));
                                    w->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                                },
                                done);
        d->ui->ButtonFio2->click();
        QVERIFY(done);
        // The display text keeps the blank for the empty patronymic, while the stored name below
        // has none.
        QCOMPARE(d->ui->Memo_Contact_men2->text(), QStringLiteral("Иванова Анна "));
        d->ui->Memo_men_par2->setText(QStringLiteral("Бухгалтер"));
        // A person needs no surname: a first name alone is enough for a row.
        d->ContactPerson1Name = QStringLiteral("Олег");
        d->AddClick();
        QVERIFY(script.said.empty());
        QCOMPARE(persons(lastCompany()), QStringLiteral("[Олег];[Иванова Анна]Бухгалтер"));
        // coalesce with the word null tells an empty OTCH_PART from a missing one: the result ends
        // in an empty part, so an empty string is stored.
        QCOMPARE(scalar(QStringLiteral("SELECT FAM_PART || '|' || NAME_PART || '|' || coalesce(OTCH_PART, 'null') "
                                       "FROM LIST_CONTACT_MAN WHERE NAME_PART = 'Анна'"))
                     .toString(),
                 QStringLiteral("Иванова|Анна|"));
    }

    // Each pick button opens its window bound to the dialog's fields.
    void pickers_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("targets");   // property=field
        QTest::addColumn<bool>("choiceEnabled");
        QTest::newRow("activity") << "ButtonRod" << "Tfrm_ListSprRodDeayt" << QStringList{"TargetEdit=Memo_rod"} << true;
        QTest::newRow("source") << "ButtonInform" << "Tfrm_ListSprInformInCompany" << QStringList{"TargetEdit=Edit_INFORM"}
                                << true;
        QTest::newRow("position 1") << "ButtonPos1" << "Tfrm_SelectSprDescriptContactMan"
                                    << QStringList{"TargetEdit=Memo_men_par"} << false;
        // The trigger here is a line edit, which pickers answers with Enter; names such as
        // Edit_countryPick are looked up as a button first and then as an action.
        QTest::newRow("position 2 by Enter") << "Memo_men_par2" << "Tfrm_SelectSprDescriptContactMan"
                                             << QStringList{"TargetEdit=Memo_men_par2"} << false;
        QTest::newRow("country") << "Edit_countryPick" << "Tfrm_SelectCountry" << QStringList{"TargetEdit=Edit_country"}
                                 << false;
        QTest::newRow("region") << "cxButtonEdit1Pick" << "Tfrm_SelectRegion" << QStringList{"TargetEdit=cxButtonEdit1"}
                                << false;
        QTest::newRow("city of the country") << "Edit1_CITYPick" << "Tfrm_SelectCity"
                                             << QStringList{"CityEdit=Edit1_CITY", "CountryEdit=Edit_country"} << false;
        QTest::newRow("address") << "Memo_adresPick" << "Tfrm_BuildAddress"
                                 << QStringList{"AddressEdit=Memo_adres", "CityEdit=Edit1_CITY", "CountryEdit=Edit_country",
                                                "RegionEdit=cxButtonEdit1"}
                                 << false;
    }
    void pickers()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, window);
        QFETCH(QStringList, targets);
        QFETCH(bool, choiceEnabled);
        Tfrm_InsertCompany* d = open();
        d->ui->Edit_country->setText(QStringLiteral("Россия"));
        bool done = false;
        QStringList bound;
        bool choice = false;
        QString country;
        // -1 stands for a window that has no PickMode property, so a missing property cannot pass
        // for mode 0.
        int pickMode = -1;
        testenv::whenModalShows([window](QWidget* w) { return w->metaObject()->className() == window.toLatin1(); },
                                [&](QWidget* w) {
                                    for (const QString& t : targets) {
                                        // Each target is split at the equals sign:
                                        // TargetEdit=Memo_rod reads the property TargetEdit and
                                        // expects an object named Memo_rod. A property that is
                                        // missing or null gives TargetEdit= with nothing after it,
                                        // which fails the comparison and shows the gap in the
                                        // message.
                                        auto* target = w->property(t.section(QLatin1Char('='), 0, 0).toLatin1()).value<QObject*>();
                                        bound << t.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                                                     + (target ? target->objectName() : QString());
                                    }
                                    if (auto* b = w->findChild<QAbstractButton*>(QStringLiteral("ToolButton1")))
                                        choice = b->isEnabled();
                                    country = w->property("Country").toString();
                                    pickMode = w->property("PickMode").isValid() ? w->property("PickMode").toInt() : -1;
                                },
                                done);
        // Three ways to open a window, tried in this order. The last one takes the name for a line
        // edit, so a trigger has to name an existing button, action or line edit.
        if (auto* button = d->findChild<QAbstractButton*>(trigger))
            button->click();
        else if (auto* action = d->findChild<QAction*>(trigger))
            action->trigger();
        else
            QTest::keyClick(d->findChild<QLineEdit*>(trigger), Qt::Key_Return);
        QVERIFY(done);
        QVERIFY(script.said.empty());
        QCOMPARE(bound, targets);
        if (choiceEnabled)
            QVERIFY(choice);
        if (window == QLatin1String("Tfrm_SelectCity")) {
            QCOMPARE(pickMode, 1);
            QCOMPARE(country, QStringLiteral("Россия"));
        }
    }

    // a key typed in a contact person's name opens the name entry; Tab moves on
    void nameEntryByKey()
    {
        // the real name entry, read while it is up and closed unused
        testwin::watch(QStringLiteral("Tfrm_SetFIO"));
        Tfrm_InsertCompany* d = open();
        // Moving through the fields must not open anything: neither Tab nor a lone Shift counts as
        // typing, and the record list proves it before the letter is sent.
        QTest::keyClick(d->ui->Memo_Contact_men, Qt::Key_Tab);
        QTest::keyClick(d->ui->Memo_Contact_men2, Qt::Key_Shift);
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SetFIO")).size(), 0);
        QTest::keyClick(d->ui->Memo_Contact_men2, Qt::Key_A);
        // The record was taken while the window was up, so its fields can still be read after it
        // has closed.
        const QList<testwin::Record> r = testwin::recordsOf(QStringLiteral("Tfrm_SetFIO"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].fields.value("ContactSlot").toInt(), 2);
        QVERIFY(script.said.empty());
    }

    void noticeToAnotherResponsible_data()
    {
        // 0 means that the picker is closed without a choice and the logged-in user 10 stays
        // responsible.
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("messages");
        QTest::newRow("the user himself") << 0 << 0;
        QTest::newRow("another user picked") << 11 << 1;
    }
    void noticeToAnotherResponsible()
    {
        QFETCH(int, picked);
        QFETCH(int, messages);
        // the real user picker: another user chosen in it, or closed unused
        testwin::answerUserPicker(picked ? QStringLiteral("Вера Козлова") : QString());
        Tfrm_InsertCompany* d = open();
        fillLegal(d, QStringLiteral("Альфа"), QStringLiteral("1112233"));
        d->ui->ButtonManager->click();
        const QList<testwin::Record> r = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].fields.value("Mode").toInt(), 2);
        QCOMPARE(d->ui->cxDBTextEdit1->text(), picked ? QStringLiteral("Вера Козлова") : QStringLiteral("Анна Смирнова"));
        d->AddClick();
        QVERIFY(script.said.empty());
        const int id = lastCompany();
        QCOMPARE(companyValue(id, "ID_MANAGER"), QString::number(picked ? picked : 10));
        // the other user's department is none: no department stored
        QCOMPARE(companyValue(id, "id_group_company"), picked ? QString() : QStringLiteral("3"));
        // No message goes to a user who stays responsible himself; init emptied the table, so the
        // count is exact.
        QCOMPARE(count("LIST_NOTEPAD_TXT"), messages);
        if (messages)
            QCOMPARE(scalar(QStringLiteral("SELECT ID_MANAGER || '|' || TEXT_MESSAGE FROM LIST_NOTEPAD_TXT")).toString(),
                     QStringLiteral("11|ВНИМАНИЕ! пользователь Анна Смирнова добавил контрагента Альфа и назначил Вас ответственным"));
    }

    void failingSaveLeavesNothing()
    {
        // a contact person's phone the database refuses (the step after the person is written)
        exec("ALTER TABLE LIST_TELEPHONES ADD CONSTRAINT PLANTED_FAILURE CHECK (TELEPHONE <> '999')");
        Tfrm_InsertCompany* d = open();
        fillLegal(d, QStringLiteral("Альфа"), QStringLiteral("1112233"));
        d->ui->Edit_email->setText(QStringLiteral("a@alfa.ru"));
        // This value hits the planted constraint. The surname set next gives the phone a person,
        // so rows for the company and the person have already been written when the database
        // refuses it.
        d->ui->Edit_tel_kl1->setText(QStringLiteral("999"));
        d->ContactPerson1Surname = QStringLiteral("Петров");
        d->AddClick();
        // Dropped before the first check, since a failed check leaves the test at once and would
        // leave the constraint to the tests after it.
        exec("ALTER TABLE LIST_TELEPHONES DROP CONSTRAINT PLANTED_FAILURE");
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY2(script.said[0].text.startsWith(SaveFailed), qPrintable(script.said[0].text));
        // All six tables are empty although earlier steps of the save had succeeded: a failing
        // save is undone as a whole.
        for (const char* table : {"COMPANY", "LIST_REQUIS_COMPANY", "LIST_TELEPHONES", "LIST_EMAIL_CLIENT",
                                  "LIST_CONTACT_MAN", "LIST_NOTEPAD_TXT"})
            QVERIFY2(count(table) == 0, table);
        // The id stays 0 so that a caller cannot take a counterparty that was rolled back.
        QCOMPARE(d->NewCompanyId, 0);
        QVERIFY(d->isVisible());
        QCOMPARE(d->ui->Memo_name->text(), QStringLiteral("Альфа"));
        // put right, the same dialog adds it once
        d->ui->Edit_tel_kl1->setText(QStringLiteral("998"));
        script.said.clear();
        d->AddClick();
        QVERIFY(script.said.empty());
        QCOMPARE(count("COMPANY"), 1);
    }

    // --- outcomes ---

    void chooserOutcomes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("taskDialogs");
        QTest::newRow("add the next") << "ButtonAddNext" << true << 0 << 0;
        QTest::newRow("open the card") << "ButtonOpenCard" << false << 1 << 0;
        // Three dialogs for two tasks: after each added task the offer for a next one is accepted,
        // and the third dialog is closed unused, so no further offer follows.
        QTest::newRow("assign a task") << "ButtonCreateTask" << false << 0 << 3;
        QTest::newRow("just close") << "ButtonClose" << false << 0 << 0;
    }
    void chooserOutcomes()
    {
        QFETCH(QString, button);
        QFETCH(bool, staysOpen);
        QFETCH(int, cards);
        QFETCH(int, taskDialogs);
        // the real task dialog: twice a done task added and a further one asked for at the
        // offer, the third time closed unused
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок') ON CONFLICT DO NOTHING");
        // Installed after init's reset, together with the prepared answers, and before AddClick,
        // which runs through all the dialogs before it returns.
        tasks::InstallNewTaskWindows();
        testwin::answerTaskTypePicker();
        testwin::answerNextTaskOffer(true);
        QList<int> companyParams;
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [&companyParams](QDialog* w) {
            auto* dialog = qobject_cast<Tfrm_InsertContact*>(w);
            QVERIFY(dialog);
            companyParams << dialog->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).value().toInt();
            // The size has already grown by this dialog: at 1 and 2 a task is added, at 3 the
            // dialog is left alone, which ends the chain.
            if (companyParams.size() < 3)
                testwin::addDoneTask(w, QStringLiteral("Позвонить"), QDate(2099, 1, 10));
        });
        Tfrm_InsertCompany* d = open(true, false);
        d->ui->ImageComboBox_YUR_FIZ->setCurrentIndex(1);
        d->ui->Edit_fam->setText(QStringLiteral("Первый"));
        d->ui->Edit_name->setText(QStringLiteral("Ян"));
        d->ui->Edit_telepone->setText(QStringLiteral("1112233"));
        d->ui->Edit_email->setText(QStringLiteral("a@x.ru"));
        d->ui->checkBoxFio->click();
        answerChooser(button);
        d->AddClick();
        const int first = lastCompany();
        QVERIFY(first > 0);
        QCOMPARE(d->NewCompanyId, first);
        QCOMPARE(d->isVisible(), staysOpen);
        QCOMPARE(mw->openedCards, cards ? QList<int>{first} : QList<int>{});
        const QList<testwin::Record> r = testwin::recordsOf(QStringLiteral("Tfrm_InsertContact"));
        QCOMPARE(r.size(), taskDialogs);
        // The list constructor repeats the id: with 3 dialogs it expects the first id three times,
        // with 0 an empty list.
        QCOMPARE(companyParams, QList<int>(taskDialogs, first));
        // Limited to the new id, as init does not empty LIST_CONTACT_COMPANY. Of 3 dialogs the
        // last adds nothing, so 2 tasks are stored.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = %1").arg(first)).toInt(),
                 taskDialogs ? taskDialogs - 1 : 0);
        if (!staysOpen) {
            // every way out hands the counterparty to the caller
            QCOMPARE(d->result(), int(QDialog::Accepted));
            return;
        }
        // emptied for the next one; the kind, the responsible user and checkBoxFio stay
        QVERIFY(d->ui->Edit_fam->text().isEmpty() && d->ui->Edit_telepone->text().isEmpty()
                && d->ui->Edit_email->text().isEmpty() && d->ui->Memo_name->text().isEmpty());
        QVERIFY(d->ContactPerson1Surname.isEmpty());
        QCOMPARE(d->ui->ImageComboBox_YUR_FIZ->currentIndex(), 1);
        QVERIFY(d->ui->checkBoxFio->isChecked());
        QCOMPARE(d->ui->cxDBTextEdit1->text(), QStringLiteral("Анна Смирнова"));
        // Neither the surname nor the phone repeats the first counterparty's, so no duplicate
        // question interrupts the second save.
        d->ui->Edit_fam->setText(QStringLiteral("Второй"));
        d->ui->Edit_name->setText(QStringLiteral("Ян"));
        d->ui->Edit_telepone->setText(QStringLiteral("2223344"));
        answerChooser(QStringLiteral("ButtonAddNext"));
        d->AddClick();
        const int second = lastCompany();
        QVERIFY(second > first);
        // "Отмена": the last counterparty goes back to the caller
        d->ui->dxBarButtonCancel->click();
        QVERIFY(!d->isVisible());
        // Cancel after at least one save still ends with Accepted, and NewCompanyId is the newer
        // of the two.
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d->NewCompanyId, second);
        QCOMPARE(count("COMPANY"), 2);
    }

    // The callers through the data module: a picker gets the id at once, the softphone
    // sees the chooser with "add the next" disabled and its number in phone 1.
    void callers_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::newRow("picker") << true;
        QTest::newRow("softphone") << false;
    }
    void callers()
    {
        QFETCH(bool, picker);
        bool done = false;
        // Starts as true, so the later check passes only if the chooser was really seen with the
        // button disabled.
        bool addNextEnabled = true;
        QString shownNumber;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_InsertCompany*>(w) != nullptr; },
                                [&](QWidget* w) {
                                    auto* d = static_cast<Tfrm_InsertCompany*>(w);
                                    shownNumber = d->ui->Edit_telepone->text();
                                    d->ui->Memo_name->setText(QStringLiteral("Звонящий"));
                                    // The picker call saves without a chooser. For the softphone
                                    // the answer is prepared here, inside the reaction, because
                                    // Button_Add opens the chooser while this dialog is still up:
                                    // one modal window within another.
                                    if (picker)
                                        d->ui->Edit_telepone->setText(QStringLiteral("3334455"));
                                    else
                                        answerChooser(QStringLiteral("ButtonClose"), &addNextEnabled);
                                    d->ui->Button_Add->click();
                                },
                                done);
        // Both calls return after the dialog has closed, with the new id;
        // closedWithoutSavingGivesNothing shows the -1 given when nothing was saved.
        const int id = picker ? DataModule1->RunNewCounterpartyDialog(true, false, QString())
                              : DataModule1->RunNewCounterpartyDialog(false, true, QStringLiteral("89165554433"));
        QVERIFY(done);
        QVERIFY(script.said.empty());
        QCOMPARE(id, lastCompany());
        QVERIFY(id > 0);
        QCOMPARE(shownNumber, picker ? QString() : QStringLiteral("89165554433"));
        if (!picker)
            QVERIFY(!addNextEnabled);
        // The data module has to leave the global empty, so that later code cannot reach a dialog
        // that is gone.
        QVERIFY(!frm_InsertCompany);
    }

    void closedWithoutSavingGivesNothing()
    {
        bool done = false;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_InsertCompany*>(w) != nullptr; },
                                [](QWidget*) {}, done);
        QCOMPARE(DataModule1->RunNewCounterpartyDialog(true, false, QString()), -1);
        QVERIFY(done);
    }

    // the kind chosen when the dialog closed is the one it opens with
    void kindKeptForNextTime()
    {
        Tfrm_InsertCompany* d = open(false);
        d->close();
        reg::Registry r;
        // init deleted the key, so it exists here because the dialog wrote it.
        QVERIFY(r.openKeyReadOnly(SettingsKey));
        // The stored number runs against the box index: a private person, index 1, is kept as 0
        // and a legal entity, index 0, as 1.
        QCOMPARE(r.readInteger(QStringLiteral("yur_default")), 0);
        r.closeKey();
        // Built without open, which would set the kind itself and hide what the dialog read from
        // the registry.
        dlg = std::make_unique<Tfrm_InsertCompany>(nullptr);
        dlg->show();
        QCoreApplication::processEvents();
        QCOMPARE(dlg->ui->ImageComboBox_YUR_FIZ->currentIndex(), 1);
        QVERIFY(dlg->dxLayoutControl1->node(QStringLiteral("FioRow"))->visible());
        // The focus goes to the first field of the kind: the surname, as the name row is not shown
        // for a private person.
        QCOMPARE(dlg->focusWidget(), static_cast<QWidget*>(dlg->ui->Edit_fam));
        dlg->ui->ImageComboBox_YUR_FIZ->setCurrentIndex(0);
        dlg->close();
        QVERIFY(r.openKeyReadOnly(SettingsKey));
        QCOMPARE(r.readInteger(QStringLiteral("yur_default")), 1);
    }
};

QTEST_MAIN(TestNewCounterpartySave)
#include "tst_newcounterpartysave.moc"
