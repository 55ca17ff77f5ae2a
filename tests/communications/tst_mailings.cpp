// Mailings over a real PostgreSQL, offscreen, as the program's login: the merge of the
// name tags, the header dialog over a fixture message store, the recipients window and
// its filter under a narrow read scope, and the web-cabinet invitation (the password
// kept as a hash the program cannot read, the mail to a loopback SMTP sink).
#include "DataModuleTestBase.h"
#include "MailSink.h"
#include "MailingTags.h"
#include "TestEnv.h"
#include "Tfrm_AddDetailSendingEmails.h"
#include "Tfrm_AddListSendingEmails.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_FiltrSendingEmails.h"
#include "Tfrm_InviteToDashboard.h"
#include "Tfrm_SoftPhone.h"
#include "Tfrm_ViewEmailPriview.h"
#include "MailComposeDialog.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "ui_Tfrm_AddDetailSendingEmails.h"
#include "ui_Tfrm_AddListSendingEmails.h"
#include "ui_Tfrm_FiltrSendingEmails.h"
#include "ui_Tfrm_InviteToDashboard.h"
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using communications::MailingRecipient;

namespace {
// users: 70 sees everything (group 1); 71 and 72 read and edit only the counterparties
// they are responsible for (group 3)
constexpr int Admin = 70, Narrow = 71, Other = 72;

// A failed open records a test failure and returns from this helper alone; the caller carries on
// to its next statement. Empty bytes still create a file, of zero length, and the damaged-message
// fixture is made that way.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing folders, so the parent path is made first. mkpath also
    // succeeds when the folder is already there.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The subject goes into the header as a base64 encoded-word because headers must stay ASCII, while
// the body is raw UTF-8 as its charset says. The date must arrive already in mail header form. The
// FIO in the body is a name tag of the kind the merge replaces.
QByteArray message(const QString& subject, const QByteArray& date)
{
    return "From: sales@example.ru\r\nTo: all@example.ru\r\nSubject: =?utf-8?B?" + subject.toUtf8().toBase64()
           + "?=\r\nDate: " + date
           + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nУважаемый FIO!\r\n";
}

// Collects one integer column over the whole dataset. The result is a set, so neither row order
// nor a repeated row shows in a comparison; where the number of rows matters the tests check
// recordCount as well.
QSet<int> idsOf(ado::DataSet* d, const char* field)
{
    QSet<int> out;
    const int column = d->fieldIndex(QLatin1String(field));
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->value(r, column).toInt();
    return out;
}
} // namespace

// The tests share one database connection, one login window and one message store, all prepared
// once in initTestCase. Rows that a test inserts can meet those of another, so tests that depend
// on recipients or cabinet accounts empty those tables first.
class TestMailings : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    // The folder is removed with its contents when the test object is destroyed. The header dialog
    // reads templates from it, and invitationSent uses it as the storeRoot of the mail settings.
    QTemporaryDir m_store;

    // Moves the identity in three places together: the database session, the ids in the login
    // window and the read filters. Changing just one of them would mix the rights of one user with
    // the filters of another.
    void signIn(int user, int group)
    {
        try {
            testdb::logInAs(DataModule1->ADOConnection1, user);
            m_login->CurrentUserId = user;
            m_login->CurrentGroupId = group;
            DataModule1->LoadReadFilters(user, group);
        } catch (const std::exception& e) {
            // qFatal ends the whole run. A QVERIFY here would return only from this helper, and
            // the test would go on under the previous user and judge the wrong rights.
            qFatal("signing in as %d: %s", user, e.what());
        }
    }
    // Turns a failing statement into its error text; an empty string means that the statement went
    // through and had its effect. Callers that expect a refusal check that the text is not empty,
    // or look for a part of it.
    static QString failureOf(const QString& Sql)
    {
        try {
            testdb::exec(DataModule1->ADOConnection1, Sql);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // Reads the stored rows directly and not through a window, so a test can tell what was saved
    // from what the lists show.
    QSet<int> recipientsOf(int mailing)
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT ID_EMAIL FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = %1").arg(mailing));
        q.open();
        return idsOf(&q, "ID_EMAIL");
    }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::isolateConfig();
        openDatabase(communications::InstallCommunicationWindows);
        // statement by statement: a failing one names itself
        auto execEach = [this](const QString& sql) {
            // The split knows nothing of quoting, so no literal in the fixture may contain a
            // semicolon. The empty piece after a final semicolon is skipped.
            for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                exec(statement);
        };
        // The expected sets below follow from these rows. User 71 has Альфа, Гамма, which is in
        // the bin, and the private person Сидоров; 72 has Бета and the public Дельта. ADD_HOBBY
        // gets a real column, ADD_GONE is registered without one. ADD_MISSING_GROUP_RIGHTS runs
        // before the UPDATEs, which can change only rights rows that exist. Contact 12 has no
        // address, and the name of contact 13 holds a quote and the words ID and PASS. A new
        // address or counterparty here may change the id sets in several tests.
        execEach("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы'), (3, 'Менеджеры');"
             "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(g) FROM unnest(ARRAY[1, 3]) g;"
             "UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True', ALL_EDIT = 'True' WHERE ID_GROUP = 1;"
             "UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False', ALL_EDIT = 'False', GROUPS_READ = 'False', "
             "GROUPS_EDIT = 'False', ONLY_KURATOR_READ = 'False', ONLY_KURATOR_EDIT = 'False', TIP_COMPANY_READ = 'False', "
             "TIP_COMPANY_EDIT = 'False', CREATOR_READ = 'False', CREATOR_EDIT = 'False', EXECUTER_READ = 'False', "
             "EXECUTER_EDIT = 'False', ONLY_USER_READ = 'True', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 3;"
             "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, ENABLED, HIDDEN_MODULES) VALUES "
             "(70, 'Администратор', 1, 'True', 0), (71, 'Узкий', 3, 'True', 0), (72, 'Другой', 3, 'True', 0);"
             "INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (901, 'Клиент рассылки'), (902, 'Партнёр рассылки');"
             "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, FAM_FIZ, NAME_FIZ, OTCH_FIZ, CITY, "
             "PUBLIC_COMPANY, TRASH, ID_VID_COMPANY) VALUES "
             "(1, 'Альфа', 71, 1, NULL, NULL, NULL, 'Москва', 'False', 0, 901), "
             "(2, 'Бета', 72, 1, NULL, NULL, NULL, 'Москва', 'False', 0, 901), "
             "(3, 'Гамма', 71, 1, NULL, NULL, NULL, 'Казань', 'False', 1, 901), "
             "(4, 'Дельта', 72, 1, NULL, NULL, NULL, 'Казань', 'True', 0, 902), "
             "(5, 'Сидоров Пётр Ильич', 71, 2, 'Сидоров', 'Пётр', 'Ильич', 'Тула', 'False', 0, 901);"
             // 71 is a curator of Бета: a mailing could take it, his read scope does not
             "INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER) VALUES (2, 71);"
             "ALTER TABLE LIST_CONTACT_MAN ADD COLUMN IF NOT EXISTS ADD_HOBBY citext;"
             "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
             "ADD_FIELD_SIZE, ENABLED_FILED) VALUES (0, 'ADD_HOBBY', 'varchar', 'Хобби', 120, 'True'), "
             "(0, 'ADD_GONE', 'varchar', 'Удалённое поле', 120, 'True');"
             "INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, FAM_PART, NAME_PART, OTCH_PART, "
             "ADD_HOBBY) VALUES (10, 1, 'Иванов Иван', 'Иванов', 'Иван', 'Иванович', 'рыбалка'), "
             "(11, 4, 'Петров Пётр', 'Петров', 'Пётр', NULL, NULL), (12, 1, 'Без Адреса', NULL, NULL, NULL, NULL), "
             "(13, 1, 'О''Брайен ID PASS', NULL, NULL, NULL, NULL);"
             "INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES "
             "(100, 'ivanov@alfa.ru', 1, 10), (101, 'info@alfa.ru', 1, NULL), (102, 'beta@beta.ru', 2, NULL), "
             "(103, 'gamma@gamma.ru', 3, NULL), (104, 'petrov@delta.ru', 4, 11), (105, 'не адрес', 1, NULL), "
             "(106, 'obrien@alfa.ru', 1, 13), (107, 'sidorov@tula.ru', 5, NULL);"
             "INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING, ID_MANAGER_CREATOR) VALUES "
             "(500, 'Весенняя акция', 71)");
        // The login window must exist before the first signIn, which writes the current user and
        // group into it. init calls signIn before each test, so it is made here, once.
        m_login = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = m_login;
        frm_FiltrSendingEmails = new Tfrm_FiltrSendingEmails(nullptr);

        // the message store: two mailboxes; the second has no drafts
        const QString root = m_store.path();
        // Both mailboxes get the same five folders. The one extra folder made after the loop gives
        // the first mailbox six, and headerDialog relies on that difference.
        for (const char* box : {"Алексеев", "Смирнов"})
            for (const char* folder : {"Входящие", "Исходящие", "Удаленные", "Отправленные", "Нежелательная почта"})
                QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(box) + QLatin1Char('/') + QString::fromUtf8(folder));
        QDir().mkpath(root + QStringLiteral("/Алексеев/Черновики"));
        // a.eml and b.eml differ in subject and date, so a test can tell which one was picked.
        // c.eml lies in the other mailbox and must not turn up in the list for Алексеев.
        writeFile(root + QStringLiteral("/Алексеев/Входящие/a.eml"), message(QStringLiteral("Весенняя акция"), "Mon, 02 Mar 2026 10:00:00 +0300"));
        writeFile(root + QStringLiteral("/Алексеев/Входящие/b.eml"), message(QStringLiteral("Осенняя акция"), "Tue, 03 Mar 2026 10:00:00 +0300"));
        // A file of zero bytes stands for the damaged message: listing this folder has to report
        // it once and still show the other two.
        writeFile(root + QStringLiteral("/Алексеев/Входящие/broken.eml"), QByteArray());
        writeFile(root + QStringLiteral("/Смирнов/Входящие/c.eml"), message(QStringLiteral("Из второго ящика"), "Wed, 04 Mar 2026 10:00:00 +0300"));
    }
    // The windows go before the database they work on is closed. The global pointer to the login
    // window is cleared before the window itself is deleted, so it does not point at a dead
    // object.
    void cleanupTestCase()
    {
        delete frm_FiltrSendingEmails;
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    // Runs before each test function and before each row of a data-driven one. A test that signs
    // in as another user therefore does not pass that user on to the next: each starts as 71.
    void init()
    {
        beginTest();
        signIn(Narrow, 3);
    }
    void cleanup() { endTest(); }

    // ---- the merge ----

    void merge_data()
    {
        QTest::addColumn<int>("yurFiz");
        QTest::addColumn<bool>("usingFio");
        QTest::addColumn<QString>("contactName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("expected");
        // The bars between the tags show which value came out empty. With all four removed the
        // result is "|||", and with only the full name missing it is "|Иванов|Иван|Иванович".
        const QString t = QStringLiteral("FIO|PARTF|PARTI|PARTO");
        QTest::newRow("legal: the contact person") << 1 << true << "Иванов Иван" << t << false
                                                   << "Иванов Иван|Иванов|Иван|Иванович";
        QTest::newRow("private: the counterparty") << 2 << true << "Иванов Иван" << t << false
                                                   << "Сидоров Пётр Ильич|Сидоров|Пётр|Ильич";
        QTest::newRow("USING_FIO 'False': removed") << 1 << false << "Иванов Иван" << t << false << "|||";
        QTest::newRow("missing parts are empty") << 1 << true << "" << t << false << "|Иванов|Иван|Иванович";
        QTest::newRow("small letters stay") << 1 << true << "Иванов Иван" << "fio Fio FIO" << false
                                            << "fio Fio Иванов Иван";
        // Inserted values are not searched again for tags. A merge that replaced tag after tag
        // over the whole text would turn the name "PARTI и PARTO" into "Иван и Иванович".
        QTest::newRow("a value holding a tag stays") << 1 << true << "PARTI и PARTO" << "FIO, PARTI" << false
                                                     << "PARTI и PARTO, Иван";
        QTest::newRow("<b> as text in the plain body") << 1 << true << "<b>Иванов</b>" << "FIO" << false << "<b>Иванов</b>";
        // Only the inserted value is escaped: the paragraph tags of the template stay markup,
        // while the angle brackets in the name become text. In the plain body of the row before,
        // the same name passes unchanged.
        QTest::newRow("<b> escaped in HTML") << 1 << true << "<b>Иванов</b>" << "<p>FIO</p>" << true
                                             << "<p>&lt;b&gt;Иванов&lt;/b&gt;</p>";
        QTest::newRow("no tags: unchanged") << 1 << true << "Иванов Иван" << "Добрый день!" << true << "Добрый день!";
    }
    void merge()
    {
        QFETCH(int, yurFiz);
        QFETCH(bool, usingFio);
        QFETCH(QString, contactName);
        QFETCH(QString, text);
        QFETCH(bool, html);
        QFETCH(QString, expected);
        // Both sets of names are filled, so taking the wrong one shows in the result. With YurFiz
        // 1 the contact person's name and parts are used; with 2 FIO comes from CompanyName and
        // the parts from FamFiz, NameFiz and OtchFiz.
        MailingRecipient r;
        r.ContactManName = contactName;
        r.FamPart = QStringLiteral("Иванов");
        r.NamePart = QStringLiteral("Иван");
        r.OtchPart = QStringLiteral("Иванович");
        r.CompanyName = QStringLiteral("Сидоров Пётр Ильич");
        r.FamFiz = QStringLiteral("Сидоров");
        r.NameFiz = QStringLiteral("Пётр");
        r.OtchFiz = QStringLiteral("Ильич");
        r.YurFiz = yurFiz;
        r.UsingFio = usingFio;
        QCOMPARE(communications::MergeMailingTags(text, r, html), expected);
    }

    void subject()
    {
        // The flag decides whether the recipient's name goes in front of the subject, separated by
        // one space. With false the name is ignored even though it is given.
        QCOMPARE(communications::MailingSubject(QStringLiteral("Акция"), QStringLiteral("Иванов Иван"), false), QStringLiteral("Акция"));
        QCOMPARE(communications::MailingSubject(QStringLiteral("Акция"), QStringLiteral("Иванов Иван"), true),
                 QStringLiteral("Иванов Иван Акция"));
    }

    // department mode: groups 1 and 2 see all; otherwise the department, else the user
    void mailingWhere()
    {
        using communications::BuildMailingCompanyWhere;
        // An empty condition means no restriction, so the callers can append the result to a
        // SELECT as it is. The condition brings its own leading space and WHERE.
        QVERIFY(BuildMailingCompanyWhere(true, 71, 1, 5).isEmpty());
        QVERIFY(BuildMailingCompanyWhere(true, 71, 2, 5).isEmpty());
        QVERIFY(BuildMailingCompanyWhere(true, 71, 3, 5).startsWith(QStringLiteral(" WHERE (COMPANY.id_group_company = 5")));
        // With department mode off, group 1 has no exemption: the same user and group that got an
        // empty condition above now get the user's own filter, and the department 5 is not what it
        // starts with.
        const QString own = BuildMailingCompanyWhere(false, 71, 1, 5);
        QVERIFY(own.startsWith(QStringLiteral(" WHERE (COMPANY.ID_MANAGER =71")));
        QVERIFY(own.contains(QStringLiteral("PUBLIC_COMPANY = 'True'")) && own.contains(QStringLiteral("LIST_CURATOR_COMPANY")));
        // the counterparties it admits: own, public, curated; the bin is not its business
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT ID_COMPANY FROM COMPANY") + own);
        q.open();
        // For 71 the counterparties 1, 3 and 5 are his own, 4 is public and 2 comes in through the
        // curator row. Number 3 is in the bin and is still admitted, because this condition does
        // not look at TRASH.
        QCOMPARE(idsOf(&q, "ID_COMPANY"), (QSet<int>{1, 2, 3, 4, 5}));
        q.close();
        // The session still belongs to 71, so the user is taken from the argument. 72 gets his own
        // 2 and 4, and nothing through curatorship, since the fixture has no curator row for him.
        q.setSql(QStringLiteral("SELECT ID_COMPANY FROM COMPANY") + BuildMailingCompanyWhere(false, 72, 3, 0));
        q.open();
        QCOMPARE(idsOf(&q, "ID_COMPANY"), (QSet<int>{2, 4}));
    }

    // ---- the header dialog ----

    void headerDialog()
    {
        Tfrm_AddListSendingEmails w;
        // The store root is set before show, since the list of mailboxes is expected to be filled
        // as soon as the dialog is up.
        w.StoreRoot = m_store.path();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Добавление учетной записи e@mail рассылки"));
        QCOMPARE(w.ui->ComboMailBox->count(), 2);
        QCOMPARE(w.ui->Memo_prim->toPlainText(), QStringLiteral("<примечание>"));
        // six folders for the first mailbox, five for the second
        QCOMPARE(w.ui->ComboMailBox->itemText(0), QStringLiteral("Алексеев"));
        // Each folder item carries its number in UserRole, and the numbers are compared in display
        // order, which is not numeric order. The second mailbox lacks 16, just as it lacks
        // Черновики. Going from the first mailbox to the second also proves that the tree is
        // refilled and not added to.
        for (int index : {0, 1}) {
            w.ui->ComboMailBox->setCurrentIndex(index);
            w.ShowMailBoxClick();
            QList<int> numbers;
            for (int i = 0; i < w.ui->tv->topLevelItemCount(); ++i)
                numbers << w.ui->tv->topLevelItem(i)->data(0, Qt::UserRole).toInt();
            QCOMPARE(numbers, index == 0 ? (QList<int>{6, 4, 3, 5, 16, 23}) : (QList<int>{6, 4, 3, 5, 23}));
            QCOMPARE(w.ui->GroupFolders->title(), QStringLiteral("Папки ящика ") + w.ui->ComboMailBox->currentText());
        }
        // Back to the first mailbox, because the loop ended on the second and the template must
        // come from Алексеев.
        w.ui->ComboMailBox->setCurrentIndex(0);
        w.ShowMailBoxClick();
        QCOMPARE(w.ui->tv->topLevelItem(0)->text(0), QStringLiteral("Входящие"));

        // no template: refused, nothing stored
        w.ToolButton45Click();
        // value(0) gives an empty string when nothing was said, so a missing message fails the
        // comparison and does not read past the end. Messages pile up until said is cleared, which
        // is why the next one is looked up at index 1.
        QCOMPARE(script.texts().value(0),
                 QStringLiteral("ВНИМАНИЕ Вами не выбран шаблон письма, выберите шаблон и повторите попытку сохранения."));
        w.ToolButton3Click();
        QCOMPARE(script.texts().value(1), QStringLiteral("Шаблон не выбран, выберите шаблон из списка и повторите попытку."));
        script.said.clear();

        // the inbox: the damaged message said and left out, the others listed
        w.ui->tv->setCurrentItem(w.ui->tv->topLevelItem(0));
        // Making a folder current is enough to list its messages. Of the three files in the inbox
        // two appear, and the third accounts for the single error message.
        QCOMPARE(w.ui->tv1->topLevelItemCount(), 2);
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY2(script.said[0].text.startsWith(QStringLiteral("Ошибка ")), qPrintable(script.said[0].text));
        QCOMPARE(w.ui->tv1->topLevelItem(0)->text(0), QStringLiteral("Весенняя акция"));
        // Making a message current copies its subject into the edit. Item 1 is b.eml, and the
        // stored path is checked against that file below.
        w.ui->tv1->setCurrentItem(w.ui->tv1->topLevelItem(1));
        QCOMPARE(w.ui->cxTextEdit1->text(), QStringLiteral("Осенняя акция"));
        testenv::grabTo(&w, QStringLiteral("mailing_header_dialog.png"));

        // saved: the session's user, an empty text, the note untouched, the message's id
        script.said.clear();
        w.ui->TextEdit_name->setText(QStringLiteral("Осенняя распродажа"));
        w.SetDate(QDate(2026, 3, 5));
        w.ToolButton45Click();
        QCOMPARE(script.texts().value(0),
                 QStringLiteral("Рассылка добавлена в список, перед запуском заполните список получателей."));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        ado::Query row(DataModule1->ADOConnection1);
        row.setSql(QStringLiteral("SELECT * FROM LIST_SENDING_EMAILS WHERE NAME_SENDING = 'Осенняя распродажа'"));
        row.open();
        QCOMPARE(row.recordCount(), 1);
        QCOMPARE(row.fieldByName(QStringLiteral("ID_MANAGER_CREATOR")).asInteger(), Narrow);
        // The text has to be stored as an empty string and not as NULL. asString alone could not
        // tell the two apart, so isNull is checked on the next line.
        QCOMPARE(row.fieldByName(QStringLiteral("TEXT_MAILS")).asString(), QString());
        QVERIFY(!row.fieldByName(QStringLiteral("TEXT_MAILS")).isNull());
        QCOMPARE(row.fieldByName(QStringLiteral("PRIM_SENDING")).asString(), QStringLiteral("<примечание>"));
        // The template is stored as a path relative to StoreRoot, mailbox first and with forward
        // slashes, so the root itself does not get into the record.
        QCOMPARE(row.fieldByName(QStringLiteral("ATTACH_FILE")).asString(), QStringLiteral("Алексеев/Входящие/b.eml"));
        QCOMPARE(row.fieldByName(QStringLiteral("DATA_SENDING")).asDateTime().date(), QDate(2026, 3, 5));
        const int id = row.fieldByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).asInteger();

        // editing: the trees start empty, so the template is chosen again
        Tfrm_AddListSendingEmails e;
        e.StoreRoot = m_store.path();
        // The mode and the id are set before show, and the title already tells editing from
        // adding. The id comes from the row saved above, so the edit works on a real record.
        e.Mode = 2;
        e.MailingId = id;
        e.show();
        QCOMPARE(e.windowTitle(), QStringLiteral("Изменить учетную запись e@mail рассылки"));
        script.said.clear();
        e.ToolButton45Click();
        // Saving without a template is refused in edit mode too. The template already stored for
        // this mailing does not count as chosen.
        QCOMPARE(script.said.size(), size_t(1));
        e.ui->ComboMailBox->setCurrentIndex(0);
        e.ShowMailBoxClick();
        e.ui->tv->setCurrentItem(e.ui->tv->topLevelItem(0));
        e.ui->tv1->setCurrentItem(e.ui->tv1->topLevelItem(0));
        e.ui->TextEdit_name->setText(QStringLiteral("Весенняя распродажа"));
        e.ui->Memo_prim->setPlainText(QStringLiteral("для клиентов"));
        // The user changes between filling the dialog and saving it. The record must then name 72
        // as its creator, which shows that the save takes the user of the moment and overwrites
        // the earlier 71.
        signIn(Other, 3);
        e.ToolButton45Click();
        QCOMPARE(e.result(), int(QDialog::Accepted));
        // The four columns are joined into one string so that one comparison covers them. A NULL
        // in any of them would make the whole result NULL and fail the check.
        QCOMPARE(scalar(QStringLiteral("SELECT NAME_SENDING || '|' || PRIM_SENDING || '|' || ATTACH_FILE || '|' || ID_MANAGER_CREATOR "
                                       "FROM LIST_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = %1").arg(id)).toString(),
                 QStringLiteral("Весенняя распродажа|для клиентов|Алексеев/Входящие/a.eml|72"));

        // a mailing gone meanwhile: the update says so and the dialog stays
        Tfrm_AddListSendingEmails gone;
        gone.StoreRoot = m_store.path();
        gone.Mode = 2;
        // No mailing has this id. To PostgreSQL an UPDATE that matches no row is not an error, so
        // the dialog must notice it by itself, report it and stay open, keeping what the user
        // typed.
        gone.MailingId = 99999;
        gone.show();
        gone.ui->ComboMailBox->setCurrentIndex(0);
        gone.ShowMailBoxClick();
        // A template is chosen here so that the save gets past the refusal tested above and
        // reaches the update.
        gone.ui->tv->setCurrentItem(gone.ui->tv->topLevelItem(0));
        gone.ui->tv1->setCurrentItem(gone.ui->tv1->topLevelItem(0));
        script.said.clear();
        gone.ToolButton45Click();
        QVERIFY(script.texts().value(0).startsWith(QStringLiteral("Ошибка обновления записи: ")));
        QVERIFY(gone.isVisible());
    }

    void previewWindow()
    {
        // The window and its Text property are addressed by name, so a misspelling shows when the
        // test runs and not when it is compiled. The text is set before the window is shown.
        TModalWindow w(QStringLiteral("Tfrm_ViewEmailPriview"), true);
        w.Set("Text", QStringLiteral("Уважаемый Иванов Иван!\nПриглашаем Вас на выставку."));
        w.Window()->show();
        QCOMPARE(w.Window()->windowTitle(), QStringLiteral("Просмотр содержания e-mail отправки"));
        testenv::grabTo(w.Window(), QStringLiteral("mailing_preview.png"));
    }

    // ---- recipients ----

    void recipients()
    {
        // Recipients left in the table would be missing from the candidates, so the table is
        // emptied before the window loads its two lists.
        exec("DELETE FROM LIST_DETAIL_SENDING_EMAILS");
        Tfrm_AddDetailSendingEmails w;
        w.MailingId = 500;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('|'))));
        // what the narrow user may read: no hidden counterparty, nothing from the bin; an
        // address that is no address stays a candidate
        QCOMPARE(idsOf(w.ADOQuery_SELECT2, "id_email"), (QSet<int>{100, 101, 104, 105, 106, 107}));
        // ADOQuery_SELECT2 holds the candidates and ADOQuery_SELECT1 the recipients. Missing from
        // the candidates above are 102, whose counterparty 71 merely curates, and 103, whose
        // counterparty is in the bin. 104 is there because Дельта is public.
        QCOMPARE(w.ADOQuery_SELECT1->recordCount(), 0);

        // add one
        w.ADOQuery_SELECT2->locate(QStringLiteral("id_email"), 100);
        // The row is located in the dataset and then focused in the grid, so that both point at
        // address 100 when the button handler is called directly.
        w.dxDBGrid2DBTableView1->setFocusedRecord(w.ADOQuery_SELECT2->recNo());
        w.ToolButton1Click();
        QCOMPARE(recipientsOf(500), QSet<int>{100});
        // A new recipient starts with STATUS_SEND_MAIL 'False' and USING_FIO 'True', hence the
        // joined "FalseTrue".
        QCOMPARE(scalar("SELECT STATUS_SEND_MAIL || USING_FIO FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_EMAIL = 100").toString(),
                 QStringLiteral("FalseTrue"));
        // An address is in one list at a time: once added it leaves the candidates and appears
        // among the recipients, without the window being reopened.
        QVERIFY(!idsOf(w.ADOQuery_SELECT2, "id_email").contains(100));
        QCOMPARE(idsOf(w.ADOQuery_SELECT1, "ID_EMAIL"), QSet<int>{100});
        // the window fits a 1366 x 768 screen
        QVERIFY2(w.minimumSizeHint().width() <= 1366 && w.width() <= 1366 && w.height() <= 740,
                 qPrintable(QStringLiteral("%1 x %2").arg(w.width()).arg(w.height())));
        testenv::grabTo(&w, QStringLiteral("mailing_recipients.png"));

        // remove it: back among the candidates
        w.dxDBGrid1DBTableView1->setFocusedRecord(0);
        w.ToolButton2Click();
        QVERIFY(recipientsOf(500).isEmpty());
        QVERIFY(idsOf(w.ADOQuery_SELECT2, "id_email").contains(100));

        // "Выбрать" that fails (the address became a recipient meanwhile): said, both lists
        // show what is stored
        exec("INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL) VALUES (500, 101)");
        // The row was inserted behind the window's back, so 101 is still among its loaded
        // candidates and can be picked. Adding it then breaks the rule that an address is in a
        // mailing once.
        w.ADOQuery_SELECT2->locate(QStringLiteral("id_email"), 101);
        w.dxDBGrid2DBTableView1->setFocusedRecord(w.ADOQuery_SELECT2->recNo());
        w.ToolButton1Click();
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY(script.texts().value(0).startsWith(QStringLiteral("Ошибка выполнения операции: ")));
        // Both lists are reloaded after the failure as well: 101 has moved to the recipients
        // although the window's own insert was refused.
        QVERIFY(!idsOf(w.ADOQuery_SELECT2, "id_email").contains(101));
        QCOMPARE(idsOf(w.ADOQuery_SELECT1, "ID_EMAIL"), QSet<int>{101});
        script.said.clear();

        // add all under the grid's own filter: only the rows it shows
        const int emailColumn = w.ADOQuery_SELECT2->fieldIndex(QStringLiteral("email"));
        // The filter hides rows in the grid and leaves the dataset whole. The column index is
        // looked up once, outside the lambda, because the filter is called per record.
        w.dxDBGrid2DBTableView1->setRecordFilter([&w, emailColumn](int record) {
            return w.ADOQuery_SELECT2->value(record, emailColumn).toString().endsWith(QStringLiteral("alfa.ru"));
        });
        // Two rows remain, 100 and 106. Address 101 also ends in alfa.ru but is a recipient
        // already, and 105 belongs to Альфа but its text has no such ending. Adding all therefore
        // gives 100, 101 and 106.
        QCOMPARE(w.dxDBGrid2DBTableView1->rowCount(), 2);
        w.ToolButton3Click();
        QCOMPARE(recipientsOf(500), (QSet<int>{100, 101, 106}));
        w.dxDBGrid2DBTableView1->setRecordFilter(nullptr);
        QCOMPARE(idsOf(w.ADOQuery_SELECT2, "id_email"), (QSet<int>{104, 105, 107}));

        // remove all
        w.ToolButton4Click();
        QVERIFY(recipientsOf(500).isEmpty());
        // With no recipients left, the six candidates from the start of the test are back.
        QCOMPARE(w.ADOQuery_SELECT2->recordCount(), 6);
        QVERIFY(script.said.empty());

        // the address opens as one mailto link: nothing typed in it adds a header
        QCOMPARE(Tfrm_AddDetailSendingEmails::MailtoUrl(QStringLiteral("a@b.ru?cc=x@y.ru&body=z")).toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:a@b.ru%3Fcc%3Dx@y.ru%26body%3Dz"));
        // In the link above the "?", "=" and "&" come out as %3F, %3D and %26. The whole string
        // thus remains the address, and no cc or body is split off from it.
        QList<QUrl> opened;
        // The hook takes the place of opening the link, so no mail program starts during the test.
        // It is reset at the end because the lambda refers to a local list.
        Tfrm_AddDetailSendingEmails::OpenLink = [&opened](const QUrl& u) { opened << u; };
        grid::Column* email = w.dxDBGrid2DBTableView1->columnByFieldName(QStringLiteral("email"));
        // The signal is emitted directly with the column object, so the check needs no mouse event
        // and no cell coordinates.
        Q_EMIT w.dxDBGrid2DBTableView1->cellClicked(0, email);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].toString().startsWith(QStringLiteral("mailto:")));
        Tfrm_AddDetailSendingEmails::OpenLink = nullptr;
    }

    // a mailing deleted takes its recipients with it; an address is a recipient once
    void recipientsBelongToTheirMailing()
    {
        exec("INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING) VALUES (501, 'Удаляемая');"
             "INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL) VALUES (501, 100), (501, 104)");
        // Address 100 is already in mailing 501, so the second insert must fail. Address 104 is in
        // there too, which shows that one mailing may hold several addresses.
        QVERIFY(!failureOf("INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL) VALUES (501, 100)").isEmpty());
        // Only the mailing is deleted, over the program's own connection. The count of zero after
        // it means that the database removed the recipients itself.
        testdb::exec(DataModule1->ADOConnection1, QStringLiteral("DELETE FROM LIST_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 501"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 501").toInt(), 0);
    }

    // ---- the filter ----

    void filter()
    {
        // Address 107 is made a recipient, so it is no candidate in any case below. The set with
        // no condition is therefore 100, 101, 104, 105 and 106.
        exec("DELETE FROM LIST_DETAIL_SENDING_EMAILS; INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL) "
             "VALUES (500, 107)");
        Tfrm_AddDetailSendingEmails w;
        w.MailingId = 500;
        w.show();
        Tfrm_FiltrSendingEmails* f = frm_FiltrSendingEmails;
        // The filter window is global and outlives the local recipients window it works on. The
        // pointer is reset to null at the end of the test, before that window is destroyed.
        f->RecipientsWindow = &w;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        // Both registered custom fields are offered, even ADD_GONE, which has no column behind it.
        QCOMPARE(f->ui->cbxAddField1->count(), 2);
        // The same filter window serves all the cases, so leftovers of one would leak into the
        // next. The edits are cleared as well as the boxes, because a text can tick its box, and
        // index -1 means that nothing is chosen in a combo.
        auto reset = [f] {
            for (QCheckBox* b : f->findChildren<QCheckBox*>())
                b->setChecked(false);
            for (QLineEdit* e : f->findChildren<QLineEdit*>())
                e->clear();
            for (QComboBox* c : {f->ui->cbxAddField1, f->ui->cbxAddField2, f->ui->cbxAddField3, f->ui->DBComboBox1})
                c->setCurrentIndex(-1);
            f->ui->RadioButtonAnd->setChecked(true);
        };
        // the texts tick their own boxes
        reset();
        f->ui->cxTextEdit1->setText(QStringLiteral("Альф"));
        QVERIFY(f->ui->CheckBox_comp->isChecked());
        f->ui->cxTextEdit1->clear();
        QVERIFY(!f->ui->CheckBox_comp->isChecked());
        // Not all texts do this: the city leaves its box alone, and a custom field's text does not
        // tick CheckBox_prim_kl. The cases below that use a city or a custom field therefore tick
        // the box themselves.
        f->ui->cxTextEdit7->setText(QStringLiteral("Казань"));
        QVERIFY(!f->ui->CheckBox_city->isChecked());
        f->ui->editAddField1->setText(QStringLiteral("x"));
        QVERIFY(!f->ui->CheckBox_prim_kl->isChecked());

        // One filter setup: set fills in the form after a reset, expected holds the candidates
        // left after applying it, and name is printed when the case fails.
        struct Case {
            const char* name;
            std::function<void()> set;
            QSet<int> expected;
        };
        // The name "Альф" finds the addresses of Альфа, 100, 101, 105 and 106; the city Казань
        // finds only 104, as Гамма is in the bin. Joined with AND they leave nothing, since Альфа
        // is in Москва; with OR they give all five. "Ив%ан" matches "Иванов Иван", the contact of
        // address 100.
        const QList<Case> cases{
            // the read scope and the mailing's visibility both apply: curated Бета and
            // the bin's Гамма stay out; the recipient 107 too
            {"nothing checked", [] {}, {100, 101, 104, 105, 106}},
            {"name", [f] { f->ui->cxTextEdit1->setText(QStringLiteral("Альф")); }, {100, 101, 105, 106}},
            {"city", [f] { f->ui->CheckBox_city->setChecked(true); f->ui->cxTextEdit7->setText(QStringLiteral("Казань")); }, {104}},
            {"name AND city", [f] {
                 f->ui->cxTextEdit1->setText(QStringLiteral("Альф"));
                 f->ui->CheckBox_city->setChecked(true);
                 f->ui->cxTextEdit7->setText(QStringLiteral("Казань"));
             }, {}},
            {"name OR city", [f] {
                 f->ui->cxTextEdit1->setText(QStringLiteral("Альф"));
                 f->ui->CheckBox_city->setChecked(true);
                 f->ui->cxTextEdit7->setText(QStringLiteral("Казань"));
                 f->ui->RadioButtonOr->setChecked(true);
             }, {100, 101, 104, 105, 106}},
            {"custom field", [f] {
                 f->ui->CheckBoxAddField1->setChecked(true);
                 f->ui->cbxAddField1->setCurrentText(QStringLiteral("Хобби"));
                 f->ui->cbxAddField1->setCurrentIndex(f->ui->cbxAddField1->findText(QStringLiteral("Хобби")));
                 f->ui->editAddField1->setText(QStringLiteral("рыб"));
             }, {100}},
            {"a field without a column is left out", [f] {
                 // The field can be chosen but has no column to compare. Its condition is dropped
                 // and the result is the unfiltered set, where a condition on it would be an SQL
                 // error.
                 f->ui->CheckBoxAddField2->setChecked(true);
                 f->ui->cbxAddField2->setCurrentIndex(f->ui->cbxAddField2->findText(QStringLiteral("Удалённое поле")));
                 f->ui->editAddField2->setText(QStringLiteral("что угодно"));
             }, {100, 101, 104, 105, 106}},
            {"a checked field not chosen adds nothing", [f] { f->ui->CheckBoxAddField3->setChecked(true); },
             {100, 101, 104, 105, 106}},
            {"kind by name", [f] {
                 // Kind 902 belongs to Дельта alone, so only 104 remains. In the next case the box
                 // is ticked with nothing chosen, and that selects no rows, unlike a ticked custom
                 // field without a choice, which is ignored.
                 f->ui->CheckBox_tip_comp->setChecked(true);
                 f->ui->DBComboBox1->setCurrentIndex(f->ui->DBComboBox1->findText(QStringLiteral("Партнёр рассылки")));
             }, {104}},
            {"an unknown name selects nothing", [f] { f->ui->CheckBox_tip_comp->setChecked(true); }, {}},
            {"% is a wildcard", [f] { f->ui->cxTextEdit4->setText(QStringLiteral("Ив%ан")); }, {100}},
            {"a quote is text", [f] { f->ui->cxTextEdit4->setText(QStringLiteral("О'Брайен")); }, {106}},
        };
        for (const Case& c : cases) {
            reset();
            c.set();
            // The box is hidden before each case. Finding it visible and ticked afterwards proves
            // that applying this filter showed it, and not an earlier one.
            w.ui->CheckBox_filtr->setVisible(false);
            script.said.clear();
            f->show();
            f->cxButton1Click();
            QVERIFY2(script.said.empty(), qPrintable(QLatin1String(c.name) + QStringLiteral(": ") + script.texts().join(QLatin1Char('|'))));
            // The sets are compared inside QVERIFY2 so that a failure names the case; QCOMPARE
            // would print no case name.
            QVERIFY2(idsOf(w.ADOQuery_SELECT2, "id_email") == c.expected, c.name);
            QVERIFY2(w.ui->CheckBox_filtr->isVisible() && w.ui->CheckBox_filtr->isChecked(), c.name);
        }
        reset();
        f->ui->cxTextEdit1->setText(QStringLiteral("Альф"));
        f->show();
        testenv::grabTo(f, QStringLiteral("mailing_filter.png"));
        f->cxButton1Click();
        // cleared: the window as on show
        w.ui->CheckBox_filtr->setChecked(false);
        // Clearing is tested on a filter that has just been applied. The handler is called
        // directly after the box is unticked, and the five unfiltered candidates must come back,
        // still without recipient 107.
        w.CheckBox_filtrClick();
        QVERIFY(!w.ui->CheckBox_filtr->isVisible());
        QCOMPARE(idsOf(w.ADOQuery_SELECT2, "id_email"), (QSet<int>{100, 101, 104, 105, 106}));
        f->RecipientsWindow = nullptr;
    }

    // ---- the cabinet account ----

    void passwordDraws()
    {
        const QString alphabet = communications::CabinetPasswordAlphabet();
        QCOMPARE(alphabet.size(), 69);
        QSet<QChar> seen;
        // This makes 80000 draws over 69 characters, about 1159 for each if they are equally
        // likely. A character that never appears is then practically a sign that the generator
        // cannot reach it, for instance an end of the alphabet cut off by one.
        for (int i = 0; i < 10000; ++i) {
            const QString p = communications::GenerateCabinetPassword(8);
            QCOMPARE(p.size(), 8);
            for (QChar c : p)
                seen << c;
        }
        // 69 different characters seen, each of them found in an alphabet of length 69, also prove
        // that the alphabet holds no character twice.
        QCOMPARE(seen.size(), 69);
        for (QChar c : seen)
            QVERIFY(alphabet.contains(c));
    }

    void invitationText()
    {
        // The values themselves contain words like ID, LOGIN and PASS, so replacing placeholders
        // one after another could damage them. They must come through whole, while the angle
        // brackets and the ampersand are escaped for HTML.
        const QString html = communications::CabinetInvitationHtml(QStringLiteral("О'Брайен ID PASS <b>"),
                                                                   QStringLiteral("LOGIN-PASS"), QStringLiteral("Pa&1"));
        QVERIFY2(html.contains(QStringLiteral("Уважаемый, О'Брайен ID PASS &lt;b&gt;!")), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("Логин: LOGIN-PASS")));
        QVERIFY(html.contains(QStringLiteral("Пароль: Pa&amp;1")));
        // The company code is not filled in by the program; it stays a red prompt in the letter
        // for the sender to replace.
        QVERIFY(html.contains(QStringLiteral("Код компании: <font color='red'>[Укажите здесь код облачной подписки]</font>")));
        QVERIFY(html.contains(QStringLiteral("Ссылка:&nbsp;<a href=")));
        QCOMPARE(communications::CabinetInvitationSubject(), QStringLiteral("Приглашение в личный кабинет Quillary"));
    }

    void cabinetAccount()
    {
        // With no account row and no login on the contacts, the window below has to propose both.
        exec("DELETE FROM LIST_CONTACT_MAN_CABINET; UPDATE LIST_CONTACT_MAN SET CABINET_LOGIN = NULL");
        // the program's login reads no password, writes none directly
        QVERIFY(failureOf("SELECT CABINET_PASS FROM LIST_CONTACT_MAN_CABINET").contains(QStringLiteral("permission denied")));
        QVERIFY(!failureOf("INSERT INTO LIST_CONTACT_MAN_CABINET (ID_CONTACT_MAN, CABINET_PASS) VALUES (10, 'x')").isEmpty());
        QVERIFY(!failureOf("SELECT CABINET_PASS FROM LIST_CONTACT_MAN").isEmpty());

        auto* w = new Tfrm_InviteToDashboard;
        w->ContactManId = 10;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // no account yet: the address as login, a new password
        QCOMPARE(w->ui->dbLogin->text(), QStringLiteral("ivanov@alfa.ru"));
        // The proposed password exists on the form only: the next check finds no account row, so
        // merely opening the window creates nothing.
        const QString password = w->ui->dbPass->text();
        QCOMPARE(password.size(), 8);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_CONTACT_MAN_CABINET").toInt(), 0);
        testenv::grabTo(w, QStringLiteral("cabinet_account.png"));
        w->dbPassPropertiesButtonClick();
        QVERIFY(w->ui->dbPass->text() != password);
        // The second password is the one to be saved, so it is kept here: after saving, the stored
        // hash cannot give it back.
        const QString chosen = w->ui->dbPass->text();
        QVERIFY(w->btnSaveClick());
        QVERIFY(script.said.empty());
        // the web cabinet checks a password with crypt()
        QCOMPARE(scalar(QStringLiteral("SELECT public.crypt('%1', CABINET_PASS) = CABINET_PASS FROM LIST_CONTACT_MAN_CABINET "
                                       "WHERE ID_CONTACT_MAN = 10").arg(chosen)).toBool(), true);
        // crypt() with the stored hash as its salt returns that same hash only for the right
        // password. Trying a wrong one shows that the comparison above is not true for just any
        // text.
        QCOMPARE(scalar("SELECT public.crypt('wrong', CABINET_PASS) = CABINET_PASS FROM LIST_CONTACT_MAN_CABINET").toBool(), false);
        QCOMPARE(scalar("SELECT CABINET_LOGIN FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = 10").toString(), QStringLiteral("ivanov@alfa.ru"));
        delete w;

        // reopened: the password is not shown; inviting with it is refused
        w = new Tfrm_InviteToDashboard;
        w->ContactManId = 10;
        w->show();
        QCOMPARE(w->ui->dbPass->text(), QString());
        QCOMPARE(w->ui->dbPass->placeholderText(), QStringLiteral("задан"));
        // saving with it empty keeps the stored password
        w->ui->dbLogin->setText(QStringLiteral("ivanov"));
        // The login changes while the password field is empty. Empty means keep the stored hash,
        // so the password chosen earlier must still pass crypt().
        QVERIFY(w->btnSaveClick());
        QCOMPARE(scalar(QStringLiteral("SELECT public.crypt('%1', CABINET_PASS) = CABINET_PASS FROM LIST_CONTACT_MAN_CABINET "
                                       "WHERE ID_CONTACT_MAN = 10").arg(chosen)).toBool(), true);
        // The letter has to quote the password in clear, and after reopening only its hash exists.
        // The invitation is therefore refused until a password is entered. Comparing the whole
        // list of texts also shows that the save before it said nothing.
        w->btnInviteClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Вы не указали пароль контактного лица для входа в личный кабинет")});
        delete w;

        // another user without the edit right on the counterparty is refused
        signIn(Other, 3);
        script.said.clear();
        w = new Tfrm_InviteToDashboard;
        w->ContactManId = 10;
        w->show();
        // Contact 10 belongs to Альфа, which is 71's and has no curator row for 72, so the save
        // must return false and say why.
        QVERIFY(!w->btnSaveClick());
        QVERIFY2(script.texts().value(0).contains(QStringLiteral("Недостаточно прав")), qPrintable(script.texts().join(QLatin1Char('|'))));
        delete w;
    }

    void invitationRefusals_data()
    {
        QTest::addColumn<int>("person");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("said");
        // The rows follow the order of the checks: login, then address, then the mail connection.
        // Contact 12 has neither login nor address, and the login is what gets reported; given a
        // login, the same contact fails on the address.
        QTest::newRow("no address, no login") << 12 << QString()
                                              << "Вы не указали логин контактного лица для входа в личный кабинет";
        QTest::newRow("login, no address") << 12 << "bez" << "У выбранного контактного лица не указан e-mail для отправки приглашения.";
        QTest::newRow("mail not set up") << 10 << "ivanov" << "Не удалось подключиться к [почтовой службе]";
    }
    void invitationRefusals()
    {
        QFETCH(int, person);
        QFETCH(QString, login);
        QFETCH(QString, said);
        exec("DELETE FROM LIST_CONTACT_MAN_CABINET");
        // Default settings are saved over whatever was stored, so that the third row finds no mail
        // service even if another test has set one up.
        mail::MailSettings none;
        none.save();
        Tfrm_InviteToDashboard w;
        w.ContactManId = person;
        w.show();
        // The account row was deleted, so a new password is proposed. An empty password would
        // otherwise be a reason for refusal and hide the one under test.
        QVERIFY(!w.ui->dbPass->text().isEmpty());
        w.ui->dbLogin->setText(login);
        w.btnInviteClick();
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY2(script.texts().value(0).startsWith(said), qPrintable(script.texts().value(0)));
        // the account was saved before the refusal
        QCOMPARE(scalar(QStringLiteral("SELECT coalesce(CABINET_LOGIN, '') FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = %1")
                            .arg(person)).toString(), login);
    }

    // the invitation reaches the mail server as the user sends it; the name's ID and PASS stay
    void invitationSent()
    {
        MailSink sink;
        // The sink is started before its port is read into the settings, and the settings are
        // saved before the window that sends the letter is opened.
        QVERIFY2(sink.start(), qPrintable(sink.errors()));
        mail::MailSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = sink.port();
        s.security = mail::Security::None;
        s.senderAddress = QStringLiteral("sales@example.ru");
        s.storeRoot = m_store.path();
        // A short limit keeps a sink that does not answer from holding up the run; the wait for
        // the send below allows twice as long.
        s.timeoutSeconds = 5;
        s.save();
        exec("DELETE FROM LIST_CONTACT_MAN_CABINET");
        Tfrm_InviteToDashboard w;
        // The name of contact 13 holds ID and PASS, and the login set below ends in PASS. Both
        // must reach the server as they are, not replaced by the password or an id.
        w.ContactManId = 13;
        w.show();
        w.ui->dbLogin->setText(QStringLiteral("obrien-PASS"));
        // The password is read off the form before sending, because later only its hash is stored.
        const QString password = w.ui->dbPass->text();
        bool done = false;
        QString composed;
        // The hook is set up before the button is pressed, since the compose dialog is modal and
        // the test can act on it only from within. The first function picks out the right dialog,
        // which makes the static_cast in the second one valid.
        testenv::whenModalShows([](QWidget* d) { return qobject_cast<MailComposeDialog*>(d) != nullptr; },
                                [&composed](QWidget* d) {
                                    auto* c = static_cast<MailComposeDialog*>(d);
                                    composed = c->HtmlBody();
                                    testenv::grabTo(c, QStringLiteral("cabinet_invitation.png"));
                                    c->ButtonSendClick();
                                    // The wait ends on success or on any reply from the server, so
                                    // a refused letter does not use up the whole ten seconds. It
                                    // would then be missed in the count of received messages
                                    // below.
                                    QTRY_VERIFY_WITH_TIMEOUT(c->Sent() || !c->SendReply().isEmpty(), 10000);
                                },
                                done);
        w.btnInviteClick();
        QTRY_VERIFY(done);
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('|'))));
        const QList<QByteArray> got = sink.received();
        QCOMPARE(got.size(), 1);
        // The checks run on the bytes the sink received, so they cover the encoding and sending of
        // the letter and not just the text in the dialog.
        const mail::MailMessage m = mail::MailMessage::fromBytes(got[0]);
        QCOMPARE(m.subject(), QStringLiteral("Приглашение в личный кабинет Quillary"));
        QCOMPARE(m.recipients(), QStringList{QStringLiteral("obrien@alfa.ru")});
        const QString body = m.htmlBody();
        QVERIFY2(body.contains(QStringLiteral("О'Брайен ID PASS")) || body.contains(QStringLiteral("О&#39;Брайен ID PASS")),
                 qPrintable(body));
        QVERIFY(body.contains(QStringLiteral("obrien-PASS")));
        QVERIFY(body.contains(mail::MailMessage::htmlEscape(password)));   // "&" escaped
        // The password in the letter and the stored hash must belong together, or the contact
        // could not log in with what he was sent.
        QCOMPARE(scalar(QStringLiteral("SELECT public.crypt('%1', CABINET_PASS) = CABINET_PASS FROM LIST_CONTACT_MAN_CABINET "
                                       "WHERE ID_CONTACT_MAN = 13").arg(password)).toBool(), true);
    }
};

// QTEST_MAIN supplies main with an application object, which the windows need. The moc file is
// included below it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestMailings)
#include "tst_mailings.moc"
