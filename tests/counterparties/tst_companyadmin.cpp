// The counterparty administration windows against a real PostgreSQL, logged in as the
// program's restricted login, offscreen: merging duplicate cards (which kinds of rows
// each flag moves, the actions on the merged cards, the three reports, a failing step
// undone alone), with grabs of every window.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_MergeCompanies.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MergeCompanies.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
const QString Password = QStringLiteral("Пароль-1");

// a stand-in for the counterparty picker: closes at once having "chosen" NextPick
int NextPick = 0;
class TPickerStandIn : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(int SelectedCompanyId MEMBER SelectedCompanyId)
public:
    explicit TPickerStandIn(QWidget* owner) : QDialog(owner) {}
    int PickMode = 0;
    int SelectedCompanyId = 0;
protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        SelectedCompanyId = NextPick;
        QTimer::singleShot(0, this, &QDialog::reject);
    }
};

// The tables whose rows follow a merge, by the flag that moves them ("T:own" and "T:person":
// the channel rows of the counterparty itself and of its contact persons).
const QList<QPair<QString, QStringList>> MovedByFlag = {
    {"MERGE_CONTACT_MEN", {"LIST_CONTACT_MAN", "LIST_TELEPHONES:person", "LIST_EMAIL_CLIENT:person",
                           "LIST_SKYPE_NUMBERS:person", "LIST_ICQ_NUMBERS:person", "LIST_ADD_COMMUNICATION:person"}},
    {"MERGE_CONTACT_INFO", {"LIST_TELEPHONES:own", "LIST_EMAIL_CLIENT:own", "LIST_SKYPE_NUMBERS:own",
                            "LIST_ICQ_NUMBERS:own", "LIST_ADD_COMMUNICATION:own", "LIST_ADD_ADDRESS_COMPANY",
                            "LIST_ADD_URL_ADDRESS_COMPANY"}},
    {"MERGE_REQUIZ", {"LIST_REQUIS_COMPANY", "LIST_REQUIS_FIZ", "LIST_SPR_OSNOV_DOC_COMPANY"}},
    {"MERGE_CURATOR", {"LIST_CURATOR_COMPANY"}},
    {"MERGE_TASK", {"LIST_CONTACT_COMPANY"}},
    {"MERGE_DEAL", {"LIST_DEAL"}},
    {"MERGE_PROJECT", {"LIST_PROJECT_COMPANY"}},
    {"MERGE_FILES", {"LIST_ATACH_DOCUMENTS"}},
    {"MERGE_MONEY", {"LIST_MANYS"}},
    {"MERGE_STOCK", {"LIST_STOCK_DOC", "LIST_STOCK_DOC_TOVAR"}},
    {"MERGE_MAIL", {"LIST_MSOUTLOOK_MESSAGES"}},
    {"MERGE_PHONECALL", {"LIST_LOG_CALL"}},
    {"MERGE_COMMENTS", {"LIST_PRIM_COMPANY"}},
    {"MERGE_DOCS", {"LIST_DOCUMENTS"}},
};
// tables that keep the source's rows whatever is ticked (MANAGERS always follows)
const QStringList StayWithSource = {"COMPANY", "DRIVE_COMPANY", "LIST_HISTORY_SAVE_COMPANY",
                                    "LIST_FAVORITES_COMPANY", "LIST_COMP_TO_HOLDING"};
} // namespace

class TestCompanyAdmin : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;

    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    int count(const QString& sql) { return testmain::scalarOf(db, sql).toInt(); }
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath());
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // counterparties 201..205 (204 another user's: not editable), nothing linked
    void seedCompanies()
    {
        exec("DELETE FROM COMPANY WHERE ID_COMPANY BETWEEN 200 AND 299");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(201, 'Альфа', 10, 0), (202, 'Альфа дубль', 10, 0), (203, 'Альфа-2', 10, 0), "
             "(204, 'Чужая Альфа', 11, 0), (205, 'Альфа-3', 10, 0)");
    }
    // nothing linked to the test's counterparties
    void clearLinks()
    {
        for (const auto& [flag, tables] : MovedByFlag)
            for (const QString& t : tables)
                exec(QStringLiteral("DELETE FROM %1").arg(t.section(':', 0, 0)));
        exec("DELETE FROM MANAGERS WHERE ID_MANAGER >= 90; DELETE FROM LIST_HISTORY_SAVE_COMPANY");
    }
    // one row of every table the merge may move, for counterparty `id`
    void linkEverything(int id)
    {
        const QString c = QString::number(id);
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES (" + c + "0, " + c
             + ", 'Лицо " + c + "')");
        for (const char* t : {"LIST_TELEPHONES", "LIST_EMAIL_CLIENT", "LIST_SKYPE_NUMBERS", "LIST_ICQ_NUMBERS",
                              "LIST_ADD_COMMUNICATION"}) {
            exec(QStringLiteral("INSERT INTO %1 (ID_COMPANY, ID_CONTACT_MAN) VALUES (%2, NULL), (%2, %2%3)")
                     .arg(QLatin1String(t), c, QStringLiteral("0")));
        }
        for (const auto& [flag, tables] : MovedByFlag)
            for (const QString& t : tables)
                if (!t.contains(':') && t != "LIST_CONTACT_MAN")
                    exec(QStringLiteral("INSERT INTO %1 (ID_COMPANY) VALUES (%2)").arg(t, c));
    }
    int rowsOf(const QString& entry, int companyId)
    {
        const QString table = entry.section(':', 0, 0);
        const QString part = entry.section(':', 1);
        QString where = QStringLiteral("ID_COMPANY = %1").arg(companyId);
        if (part == "own")
            where += " AND coalesce(ID_CONTACT_MAN, 0) = 0";
        else if (part == "person")
            where += " AND ID_CONTACT_MAN > 0";
        return count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
    }

    std::unique_ptr<Tfrm_MergeCompanies> openMerge(const QList<int>& ids)
    {
        auto w = std::make_unique<Tfrm_MergeCompanies>(nullptr);
        for (int id : ids)
            w->SourceCompanyList << id;
        w->show();
        return w;
    }
    QList<int> sourceIds(Tfrm_MergeCompanies* w) { return testmain::companyIdsOf(w->ADOQueryCompanySource); }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("user11"), Password);
        testmain::addUser(db.database, 12, QStringLiteral("user12"), Password);
        // counterparties: all readable, editable only when the user is responsible
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT, ONLY_USER_EDIT, "
             "USE_TRASH) VALUES (7, 1, 'True', 'False', 'True', 'True')");
        for (int m : {2, 3, 4, 5, 6, 13, 20})
            exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                                "VALUES (7, %1, 'True', 'True')").arg(m));
        exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)");
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        InstallWindowHook<TPickerStandIn>(QStringLiteral("Tfrm_SerchCompanyInDoc"));
    }
    void cleanupTestCase()
    {
        RemoveWindowHook(QStringLiteral("Tfrm_SerchCompanyInDoc"));
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        script.said.clear();
        script.answers.clear();
        DataModule1->ModuleRights[1].UseTrash = true;
        clearLinks();
        seedCompanies();
    }

    // --- merging: the dialog's lists ---

    void mergeTargetIsTheSmallestId()
    {
        auto w = openMerge({203, 201, 202});
        QCOMPARE(w->windowTitle(), QStringLiteral("Объединение карточек компаний"));
        QCOMPARE(w->TargetId(), 201);
        QCOMPARE(w->SourceCompanyList, (QList<int>{201, 202, 203}));
        QCOMPARE(sourceIds(w.get()), (QList<int>{202, 203}));
        QCOMPARE(w->ui->cxLookupComboBoxMainCompany->count(), 3);
        QCOMPARE(w->ui->cxComboBoxSourceCardAction->currentIndex(), 0);
        QVERIFY(w->ui->cxComboBoxSourceCardAction->isEnabled());
        QCOMPARE(w->MergeFlags().size(), 14);
        for (QCheckBox* box : w->MergeFlags())
            QVERIFY(box->isChecked());
        grab(w.get(), QStringLiteral("merge_companies"));
        // the chooser's target leaves the sources; the former target becomes one
        w->ui->cxLookupComboBoxMainCompany->setCurrentIndex(w->ui->cxLookupComboBoxMainCompany->findData(203));
        QCOMPARE(sourceIds(w.get()), (QList<int>{201, 202}));
        // the pick dialog: a new card is added once, one already listed not again
        NextPick = 205;
        w->dxBarButtonAddClick();
        w->dxBarButtonAddClick();
        QCOMPARE(w->SourceCompanyList.count(205), 1);
        QCOMPARE(sourceIds(w.get()), (QList<int>{201, 202, 205}));
        NextPick = 203;   // the target itself is not added as a source
        w->dxBarButtonAddClick();
        QCOMPARE(sourceIds(w.get()), (QList<int>{201, 202, 205}));
        NextPick = 0;     // nothing chosen
        w->dxBarButtonAddClick();
        QCOMPARE(w->SourceCompanyList.size(), 4);
        // the button beside the chooser: the picked card becomes the target
        NextPick = 204;
        w->cxButtonPickTargetClick();
        QCOMPARE(w->TargetId(), 204);
        QCOMPARE(sourceIds(w.get()), (QList<int>{201, 202, 203, 205}));
        // "Удалить": the focused source leaves the list
        w->SourceList.View->setFocusedRowIndex(0);
        const int focused = counterparties::FocusedValue(w->SourceList, "ID_COMPANY").toInt();
        w->dxBarButtonDeleteClick();
        QVERIFY(!w->SourceCompanyList.contains(focused));
        QCOMPARE(sourceIds(w.get()).size(), 3);
        w->UnselectAllClick();
        for (QCheckBox* box : w->MergeFlags())
            QVERIFY(!box->isChecked());
        w->SelectAllClick();
        for (QCheckBox* box : w->MergeFlags())
            QVERIFY(box->isChecked());
    }

    void mergeWithoutTrashRightDoesNothingToTheSource()
    {
        DataModule1->ModuleRights[1].UseTrash = false;
        auto w = openMerge({201, 202});
        QCOMPARE(w->ui->cxComboBoxSourceCardAction->currentIndex(), 2);
        QCOMPARE(w->ui->cxComboBoxSourceCardAction->currentText(), QStringLiteral("Ничего не делать"));
        QVERIFY(!w->ui->cxComboBoxSourceCardAction->isEnabled());
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202)");
        w->cxButtonMergeClick();
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY IN (201, 202) AND TRASH = 0"), 2);
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 1);
        QVERIFY(script.said.empty());
    }

    void mergeRefusals_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("said");
        QTest::newRow("no source") << QList<int>{201} << "Не выбраны добавляемые карточки компаний. ";
        QTest::newRow("empty list") << QList<int>{} << "Не выбраны добавляемые карточки компаний. ";
        QTest::newRow("target not editable")
            << QList<int>{204, 205} << "У Вас недостаточно прав на редактирование данного контрагента.";
    }
    void mergeRefusals()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, said);
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (205)");
        auto w = openMerge(ids);
        w->cxButtonMergeClick();
        QCOMPARE(script.texts(), QStringList{said});
        QVERIFY(w->isVisible());
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 205"), 1);
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY BETWEEN 201 AND 205 AND TRASH = 0"), 5);
    }

    void mergeClosedWithoutMergingChangesNothing()
    {
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202)");
        auto w = openMerge({201, 202});
        w->ui->cxButtonClose->click();
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 202"), 1);
    }

    // --- merging: what moves ---

    void mergeEachFlagMovesExactlyItsTables_data()
    {
        QTest::addColumn<QString>("flag");
        for (const auto& [flag, tables] : MovedByFlag)
            QTest::newRow(qPrintable(flag)) << flag;
    }
    void mergeEachFlagMovesExactlyItsTables()
    {
        QFETCH(QString, flag);
        linkEverything(202);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_COMPANY) VALUES (90, 'Клиент-пользователь', 202)");
        auto w = openMerge({201, 202});
        w->ui->cxComboBoxSourceCardAction->setCurrentIndex(2);
        for (QCheckBox* box : w->MergeFlags())
            box->setChecked(box->property("MergeParameter").toString() == flag);
        w->cxButtonMergeClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        for (const auto& [f, tables] : MovedByFlag)
            for (const QString& t : tables) {
                const int expected = f == flag ? 1 : 0;
                QVERIFY2(rowsOf(t, 201) == expected && rowsOf(t, 202) == 1 - expected,
                         qPrintable(QStringLiteral("%1: %2 at the target").arg(t).arg(rowsOf(t, 201))));
            }
        // the user standing for the source follows it always
        QCOMPARE(count("SELECT ID_COMPANY FROM MANAGERS WHERE ID_MANAGER = 90"), 201);
        exec("DELETE FROM MANAGERS WHERE ID_MANAGER = 90");
        for (const auto& [f, tables] : MovedByFlag)
            for (const QString& t : tables)
                exec(QStringLiteral("DELETE FROM %1 WHERE ID_COMPANY IN (201, 202)").arg(t.section(':', 0, 0)));
    }

    // every column ID_COMPANY of the schema is either moved by a flag or stays on purpose
    void mergeKnowsEveryCounterpartyColumn()
    {
        QSet<QString> known;
        for (const auto& [flag, tables] : MovedByFlag)
            for (const QString& t : tables)
                known << t.section(':', 0, 0).toLower();
        for (const QString& t : StayWithSource)
            known << t.toLower();
        known << QStringLiteral("managers");
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql("SELECT c.table_name FROM information_schema.columns c JOIN information_schema.tables t "
                 "ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                 "WHERE c.table_schema = 'dbo' AND c.column_name = 'id_company' AND t.table_type = 'BASE TABLE'");
        q.open();
        QStringList unknown;
        q.forEachRow([&](int row) {
            const QString table = q.value(row, 0).toString().toLower();
            if (!known.contains(table))
                unknown << table;
        });
        QVERIFY2(q.recordCount() > 20, "the schema lists the counterparty columns");
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("neither moved nor staying: ") + unknown.join(", ")));
    }

    void mergeKeepsTheTargetsDefaultsAndStampsIt()
    {
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY, USE_DEFAULT, INN) VALUES (201, 'True', 'T'), (202, 'True', 'S')");
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_COMPANY, USE_DEFAULT) VALUES (201, 'True'), (202, 'True')");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY) VALUES (2020, 202)");
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE, ISMAIN, ID_CONTACT_MAN) VALUES "
             "(201, 'T1', true, NULL), (202, 'S1', true, NULL), (202, 'S2', false, 2020)");
        auto w = openMerge({201, 202});
        w->cxButtonMergeClick();
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = 201 AND USE_DEFAULT = 'True'"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = 201 AND INN = 'T' "
                       "AND USE_DEFAULT = 'True'"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = 201"), 2);
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = 201 AND USE_DEFAULT = 'True'"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 201"), 3);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 201 AND ISMAIN"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_TELEPHONES WHERE TELEPHONE = 'T1' AND ISMAIN"), 1);
        // the target's history: one stamp by the merging user
        QCOMPARE(count("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = 201 AND ID_MANAGER = 10"), 1);
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY = 201 "
                       "AND MANAGER_NAME_CHANCH_VALUE = 'Пользователь 10'"), 1);
        exec("DELETE FROM LIST_REQUIS_COMPANY; DELETE FROM LIST_REQUIS_FIZ; DELETE FROM LIST_TELEPHONES; "
             "DELETE FROM LIST_CONTACT_MAN");
    }

    void mergeActionsOnTheSource_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("trashed");      // the source's TRASH, -1: the row is gone
        QTest::newRow("to the recycle bin") << 0 << 1;
        QTest::newRow("deleted for good") << 1 << -1;
        QTest::newRow("nothing") << 2 << 0;
    }
    void mergeActionsOnTheSource()
    {
        QFETCH(int, action);
        QFETCH(int, trashed);
        // the tasks move; the payments are left behind (their flag off)
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202)");
        exec("INSERT INTO LIST_MANYS (ID_COMPANY) VALUES (202)");
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_COMPANY) VALUES (202)");
        auto w = openMerge({201, 202});
        w->ui->cxComboBoxSourceCardAction->setCurrentIndex(action);
        w->findChild<QCheckBox*>("cxCheckBoxMoney")->setChecked(false);
        w->findChild<QCheckBox*>("cxCheckBoxRequiz")->setChecked(false);
        w->cxButtonMergeClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 1);
        const QVariant t = testmain::scalarOf(db, "SELECT coalesce(TRASH, 0) FROM COMPANY WHERE ID_COMPANY = 202");
        QCOMPARE(t.isValid() && !t.isNull() ? t.toInt() : -1, trashed);
        // a purge takes the source's remaining payments and requisites with it
        QCOMPARE(count("SELECT count(*) FROM LIST_MANYS WHERE ID_COMPANY = 202"), trashed == -1 ? 0 : 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = 202"), trashed == -1 ? 0 : 1);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_MANYS; DELETE FROM LIST_REQUIS_COMPANY");
    }

    void mergeSkipsTheUneditableSource()
    {
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202), (204), (205)");
        auto w = openMerge({201, 202, 204, 205});
        w->cxButtonMergeClick();
        QCOMPARE(script.texts(), QStringList{"У Вас недостаточно прав на редактирование следующих контрагентов:\n"
                                             "ID204,Чужая Альфа\nДанные не были перенесены!\n"});
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 2);
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 204"), 1);
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY IN (202, 205) AND TRASH = 1"), 2);
        QCOMPARE(count("SELECT count(*) FROM COMPANY WHERE ID_COMPANY = 204 AND TRASH = 0"), 1);
        exec("DELETE FROM LIST_CONTACT_COMPANY");
    }

    // a refused send to the bin undoes that step alone: the data stays moved, the card stays
    void mergeFailedTrashLeavesTheSource()
    {
        exec("CREATE FUNCTION dbo.test_no_trash() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF NEW.TRASH = 1 AND NEW.ID_COMPANY = 202 THEN RAISE EXCEPTION 'корзина закрыта'; END IF; "
             "RETURN NEW; END $$");
        exec("CREATE TRIGGER test_no_trash BEFORE UPDATE ON COMPANY FOR EACH ROW EXECUTE FUNCTION dbo.test_no_trash()");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202), (203)");
        auto w = openMerge({201, 202, 203});
        w->cxButtonMergeClick();
        exec("DROP TRIGGER test_no_trash ON COMPANY; DROP FUNCTION dbo.test_no_trash()");
        const QStringList said = script.texts();
        QCOMPARE(said.size(), 2);
        QVERIFY(said[0].startsWith("Ошибка перемещения записи в корзину: "));
        QCOMPARE(said[1], QStringLiteral("У Вас недостаточно прав на отправку в корзину следующих контрагентов:\n"
                                         "ID202,Альфа дубль\nДанные были перенесены, но удаления не произошло.\n"));
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 2);
        QCOMPARE(count("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = 202"), 0);
        QCOMPARE(count("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = 203"), 1);
        // both merges stamped the target
        QCOMPARE(count("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = 201"), 2);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_HISTORY_SAVE_COMPANY");
    }

    // a failure inside the move undoes that source whole; the others are merged
    void mergeFailureUndoesOnlyThatSource()
    {
        exec("CREATE FUNCTION dbo.test_no_move() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF OLD.ID_COMPANY = 202 THEN RAISE EXCEPTION 'перенос запрещён'; END IF; RETURN NEW; END $$");
        exec("CREATE TRIGGER test_no_move BEFORE UPDATE ON LIST_DEAL FOR EACH ROW EXECUTE FUNCTION dbo.test_no_move()");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (202), (203)");
        exec("INSERT INTO LIST_DEAL (ID_COMPANY) VALUES (202), (203)");
        auto w = openMerge({201, 202, 203});
        w->cxButtonMergeClick();
        exec("DROP TRIGGER test_no_move ON LIST_DEAL; DROP FUNCTION dbo.test_no_move()");
        const QStringList said = script.texts();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith("Ошибка, объединения карточек компаний: \n"), qPrintable(said[0]));
        QVERIFY(said[0].contains("перенос запрещён"));
        // 202 untouched: its task, deal and card as they were
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 202"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_DEAL WHERE ID_COMPANY = 202"), 1);
        QCOMPARE(count("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = 202"), 0);
        // 203 merged and trashed; one stamp on the target
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_DEAL WHERE ID_COMPANY = 201"), 1);
        QCOMPARE(count("SELECT TRASH FROM COMPANY WHERE ID_COMPANY = 203"), 1);
        QCOMPARE(count("SELECT count(*) FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = 201"), 1);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_DEAL; DELETE FROM LIST_HISTORY_SAVE_COMPANY");
    }

    // a source deleted by someone else after the list was read: report C, nothing written
    void mergeSourceRemovedMeanwhile()
    {
        auto w = openMerge({201, 202, 203});
        exec("DELETE FROM COMPANY WHERE ID_COMPANY = 202");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY) VALUES (203)");
        w->cxButtonMergeClick();
        const QStringList said = script.texts();
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0], QStringLiteral("Ошибка, объединения карточек компаний: \nКонтрагент с кодом 202 не найден."));
        QCOMPARE(count("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 201"), 1);
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_HISTORY_SAVE_COMPANY");
    }
};

QTEST_MAIN(TestCompanyAdmin)
#include "tst_companyadmin.moc"
