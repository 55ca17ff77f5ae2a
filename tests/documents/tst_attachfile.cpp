// The file attach dialog: no counterparty refuses the hand-over whatever else was
// chosen; the document comes from the base-document picker (the counterparty's
// documents, or every counterparty's without one, never filling the counterparty);
// no document hands over 0; the file comes from the caller's file dialog; the main
// window's upload and a counterparty card's upload get the right values and their
// attach command goes off; a card's counterparty is fixed. Real PostgreSQL, the
// program's login, offscreen; the dialog grabbed to PNG.
#include "DataModuleTestBase.h"
#include "DocumentHooks.h"
#include "FileDialogs.h"
#include "FixtureWindows.h"
#include "ICompanyDiscript.h"
#include "MainWindowLink.h"
#include "StockWindowHooks.h"
#include "Tfrm_AttachFile.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_SetDocNaOsnov.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "ui_Tfrm_AttachFile.h"
#include "ui_Tfrm_SetDocNaOsnov.h"
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

struct Upload {
    QString path;
    int company = -1;
    int doc = -1;
    int task = -1;
};

// the main window's attachments page as the dialog reaches it
struct PageLink : TMainWindowLink {
    QAction attach{QStringLiteral("Прикрепить")};
    TFileDialog dialog{TFileDialog::Open};
    QList<Upload> uploads;
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    QAction* AttachCommand() override { return &attach; }
    TFileDialog* AttachFileDialog() override { return &dialog; }
    void AttachFileInBackground(const QString& Path, int CompanyId, int DocId, int TaskId) override
    {
        uploads << Upload{Path, CompanyId, DocId, TaskId};
    }
};

// a counterparty card as the dialog reaches it
class CardStub : public QObject, public ICompanyDiscript {
public:
    TFileDialog dialog{TFileDialog::Open};
    QList<Upload> uploads;
    QList<bool> attachEnabled;
    TFileDialog* GetOpenDialog() override { return &dialog; }
    void SetAttachEnabled(bool Enabled) override { attachEnabled << Enabled; }
    void AttachFile(const QString& Path, int CompanyId, int DocId) override { uploads << Upload{Path, CompanyId, DocId, 0}; }
};

} // namespace

class TestAttachFile : public DataModuleTestBase {
    Q_OBJECT
    PageLink page;
    std::unique_ptr<Tfrm_AttachFile> dialog;

    Tfrm_AttachFile* open(int kind, QObject* card = nullptr, int company = 0)
    {
        dialog = std::make_unique<Tfrm_AttachFile>(nullptr);
        dialog->CallerKind = kind;
        dialog->CallerCard = card;
        // what a counterparty card does before the show
        if (company) {
            dialog->ADOQuery_SELECT_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
            dialog->ADOQuery_SELECT_COMPANY->open();
        }
        dialog->show();
        QCoreApplication::processEvents();
        return dialog.get();
    }
    // the counterparty as the search dialog leaves it: its query re-opened on the choice
    void pickCompany(Tfrm_AttachFile* d, int company)
    {
        d->ADOQuery_SELECT_COMPANY->close();
        d->ADOQuery_SELECT_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
        d->ADOQuery_SELECT_COMPANY->open();
    }
    // the document chosen in the real picker; what the picker listed is recorded
    QStringList pickDocument(Tfrm_AttachFile* d, int doc)
    {
        QStringList listed;
        testwin::watch(QStringLiteral("Tfrm_SetDocNaOsnov"), [&listed, doc](QDialog* w) {
            auto* p = qobject_cast<Tfrm_SetDocNaOsnov*>(w);
            QVERIFY(p);
            QCOMPARE(p->Mode, 3);
            ado::Query* q = p->ADOQuery_LIST_DOCUMENTS;
            q->forEachRow([&](int row) { listed << q->value(row, q->fieldIndex(QStringLiteral("NUMBER_DOC"))).toString(); });
            listed.sort();
            QVERIFY(q->locate(QStringLiteral("ID_DOC"), doc));
            p->ui->cxButton4->click();
        });
        d->DocumentEditor->clickButton(0);
        return listed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase([] {
            documents::InstallDocumentWindows();
            stock::InstallStockWindows();
        });
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (10, 'Анна Смирнова', 'anna', 'True', 1)");
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
             "(1, 1, 'True', 'True'), (1, 4, 'True', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH) VALUES (1, 'ООО «Ромашка»', 0), (2, 'ИП Лес', 0)");
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (1, 'Счет')");
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, TRASH) VALUES "
             "(1, 1, 1, 'Р-1', '2026-01-10', 0), (2, 2, 1, 'Л-2', '2026-01-11', 0)");
        testdb::logInAs(DataModule1->ADOConnection1, 10);
        frm_ConectWindow->CurrentUserId = 10;
        frm_ConectWindow->CurrentGroupId = 1;
        DataModule1->LoadReadFilters(10, 1);
    }
    void cleanupTestCase()
    {
        dialog.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        page.uploads.clear();
        page.attach.setEnabled(true);
        MainWindowLink = &page;
    }
    void cleanup()
    {
        dialog.reset();
        MainWindowLink = nullptr;
        testwin::reset();
        endTest();
    }

    // without a counterparty nothing is handed over, document or not; the dialog stays
    void noCounterparty_data()
    {
        QTest::addColumn<bool>("withDocument");
        QTest::newRow("nothing chosen") << false;
        QTest::newRow("a document chosen") << true;
    }
    void noCounterparty()
    {
        QFETCH(bool, withDocument);
        Tfrm_AttachFile* d = open(1);
        QCOMPARE(d->windowTitle(), QStringLiteral("ПРИКРЕПИТЬ ФАЙЛ"));
        if (withDocument) {
            // every counterparty's documents are listed; the choice fills no counterparty
            QCOMPARE(pickDocument(d, 2), (QStringList{"Л-2", "Р-1"}));
            QCOMPARE(d->DocumentEditor->text(), QStringLiteral("Счет№ Л-2"));
            QVERIFY(d->CompanyEditor->text().isEmpty());
        }
        d->ui->cxButton1->click();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{Tfrm_AttachFile::NoCompanyText});
        QVERIFY(page.uploads.isEmpty());
        QVERIFY(page.attach.isEnabled());
        QVERIFY(d->isVisible());
    }

    // from the main window: the counterparty's documents, the file from the page's file
    // dialog; the page's command goes off and its upload gets the values
    void fromMainWindow_data()
    {
        QTest::addColumn<int>("doc");
        QTest::newRow("with a document") << 1;
        QTest::newRow("without a document") << 0;
    }
    void fromMainWindow()
    {
        QFETCH(int, doc);
        Tfrm_AttachFile* d = open(1);
        QVERIFY(d->CompanyEditor->buttons().first()->isVisible());
        pickCompany(d, 1);
        QCOMPARE(d->CompanyEditor->text(), QStringLiteral("ООО «Ромашка»"));
        if (doc)
            QCOMPARE(pickDocument(d, doc), QStringList{"Р-1"});
        const QString file = QDir::temp().filePath(QStringLiteral("договор.pdf"));
        script.files = {file};
        d->FileEditor->clickButton(0);
        QCOMPARE(d->FileEditor->text(), file);
        d->ui->cxButton1->click();
        QCOMPARE(page.uploads.size(), 1);
        QCOMPARE(page.uploads.first().path, file);
        QCOMPARE(page.uploads.first().company, 1);
        QCOMPARE(page.uploads.first().doc, doc);
        QCOMPARE(page.uploads.first().task, 0);
        QVERIFY(!page.attach.isEnabled());
        QVERIFY(!d->isVisible());
        QVERIFY(script.said.empty());
    }

    // from a counterparty card: its counterparty fixed, its documents only, its file
    // dialog, its upload with its command off
    void fromCounterpartyCard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("legal entity") << 2;
        QTest::newRow("private person") << 3;
    }
    void fromCounterpartyCard()
    {
        QFETCH(int, kind);
        CardStub card;
        Tfrm_AttachFile* d = open(kind, &card, 2);
        QCOMPARE(d->CompanyEditor->text(), QStringLiteral("ИП Лес"));
        QVERIFY(!d->CompanyEditor->buttons().first()->isVisible());
        QCOMPARE(pickDocument(d, 2), QStringList{"Л-2"});
        script.files = {QStringLiteral("/srv/files/акт.docx")};
        d->FileEditor->clickButton(0);
        // a typed path is taken as it stands
        d->FileEditor->lineEdit()->setText(d->FileEditor->text() + QStringLiteral("x"));
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-attachfile"));
        QDir().mkpath(dir);
        QVERIFY(d->grab().save(dir + QStringLiteral("/attach-from-card.png")));
        d->ui->cxButton1->click();
        QCOMPARE(card.attachEnabled, QList<bool>{false});
        QCOMPARE(card.uploads.size(), 1);
        QCOMPARE(card.uploads.first().path, QStringLiteral("/srv/files/акт.docxx"));
        QCOMPARE(card.uploads.first().company, 2);
        QCOMPARE(card.uploads.first().doc, 2);
        QVERIFY(page.uploads.isEmpty());
    }
};

QTEST_MAIN(TestAttachFile)
#include "tst_attachfile.moc"
