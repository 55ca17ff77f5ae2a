// The project card's lists: the goods and services page (line values in exact decimals,
// the minimum-price rule, the VAT direction, the totals, custom fields, hidden cost) and
// the commands every list shares (Enter stores, the read-only bar, the recycle bin,
// export, the caller's previous and next project); on the real main window logged in
// against a real PostgreSQL as the program's restricted login, offscreen.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProjectCardHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_Project.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include "xlsx/WorkbookReader.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString Password = QStringLiteral("Пароль-1");

// the main window with the export's file chosen by the test, the proposed name kept
class ListsTestWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QString exportFile;
    QString proposed;
    QString ChooseExportFile(const QString& DefaultFileName) override
    {
        proposed = DefaultFileName;
        return exportFile;
    }
};
} // namespace

class TestProjectCardLists : public QObject {
    Q_OBJECT
    TMessageScript script;
    ListsTestWindow* mw = nullptr;
    ado::ConnectionSettings db;
    std::unique_ptr<Tfrm_Project> card;
    QTemporaryDir dir;

    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    static void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath() + QStringLiteral("/tavrin-grabs"));
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
    }
    Tfrm_Project* open(int project, QObject* callerView = nullptr)
    {
        card.reset();
        card = std::make_unique<Tfrm_Project>(nullptr);
        card->ProjectId = project;
        card->CallerView = callerView;
        card->show();
        QCoreApplication::processEvents();
        return card.get();
    }
    ado::Query* goods() { return card->ADOQuery_LIST_TOVAR; }
    grid::TableView* goodsView() { return card->cxGridTovarView; }
    QString shown(const char* field)
    {
        grid::Column* c = goodsView()->columnByFieldName(QLatin1String(field));
        return goodsView()->displayText(goods()->recNo(), c);
    }
    QString footer(const char* field) { return goodsView()->footerText(goodsView()->columnByFieldName(QLatin1String(field))); }
    // a line typed into the list and stored as "Сохранить" stores it
    void addLine(const QVariant& goodsId, const QString& price, const QVariant& discount, const QString& quantity,
                 const QVariant& vat)
    {
        goods()->append();
        goods()->fieldByName(QStringLiteral("ID_TOVAR")).setValue(goodsId);
        goods()->fieldByName(QStringLiteral("DISCRIPTION_TOVAT")).setValue(QStringLiteral("Кабель"));
        goods()->fieldByName(QStringLiteral("PRICE_TOVAR")).setValue(price);
        goods()->fieldByName(QStringLiteral("DISCOUNT")).setValue(discount);
        goods()->fieldByName(QStringLiteral("KOLVO")).setValue(quantity);
        goods()->fieldByName(QStringLiteral("NDS")).setValue(vat);
        QVERIFY(card->GoodsSaveClick());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // projects, tasks, documents, payments: editable on the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE IN (2, 3, 4, 5)");
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Продажи')");
        // a final step status, so that opening the steps warns of nothing
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Готов', 'True')");
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True', 7)");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0)");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')");
        exec("INSERT INTO LIST_SPR_NDS (NAME) VALUES (0), (10), (20)");
        // catalogue goods: 7 at 120 with the minimum 100, 8 without a minimum
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, PRICE_TOVAR, MIN_PRICE) VALUES "
             "(7, 'Кабель', 120, 100), (8, 'Монтаж', 50, NULL)");
        mw = testmain::newWindows<ListsTestWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        DataModule1->FinalProjectStateId = 2;
        deals_projects::InstallProjectCardWindows();
    }
    void cleanupTestCase()
    {
        card.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        exec("DELETE FROM LIST_TOVAR_PROJECT; DELETE FROM LIST_PROJECT_COMPANY; DELETE FROM LIST_PRIM_PROGECT; "
             "DELETE FROM LIST_MANYS; DELETE FROM LIST_DOCUMENTS; DELETE FROM LIST_ATACH_DOCUMENTS");
        // 100: the user's, 101: another user's counterparty, 102: the user's again
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
             "ID_PRIZNAK_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, USE_N_PP, NDS_DIRECTION, TRASH) VALUES "
             "(100, 1, 1, 1, 10, 10, 'False', false, 0), (101, 2, 1, 1, 11, 11, 'False', false, 0), "
             "(102, 1, 1, 1, 10, 10, 'False', true, 0)");
    }
    void cleanup() { card.reset(); }

    // --- goods: the line's values ---

    // the price after the discount and the line's total, exact, shown with two decimals
    void lineValues_data()
    {
        QTest::addColumn<int>("project");   // 100: VAT not charged, 102: charged on top
        QTest::addColumn<QString>("price");
        QTest::addColumn<QVariant>("discount");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QVariant>("vat");
        QTest::addColumn<QString>("priceAfter");
        QTest::addColumn<QString>("total");
        QTest::newRow("2 x 10.00 at 20 %, VAT off") << 100 << "10" << QVariant(0) << "2" << QVariant(20) << "10.00" << "20.00";
        QTest::newRow("2 x 10.00 at 20 %, VAT on") << 102 << "10" << QVariant(0) << "2" << QVariant(20) << "10.00" << "24.00";
        QTest::newRow("rate 0, VAT on") << 102 << "10" << QVariant(0) << "2" << QVariant(0) << "10.00" << "20.00";
        QTest::newRow("empty discount counts as none") << 100 << "10" << QVariant() << "3" << QVariant(20) << "10.00" << "30.00";
        QTest::newRow("a third off, no cut") << 100 << "0.03" << QVariant(33.3333) << "3333" << QVariant(0) << "0.02" << "66.66";
    }
    void lineValues()
    {
        QFETCH(int, project);
        QFETCH(QString, price);
        QFETCH(QVariant, discount);
        QFETCH(QString, quantity);
        QFETCH(QVariant, vat);
        QFETCH(QString, priceAfter);
        QFETCH(QString, total);
        open(project);
        QVERIFY(goods()->active());
        addLine(0, price, discount, quantity, vat);
        QCOMPARE(shown("PRICE"), priceAfter);
        QCOMPARE(shown("ITOG_S"), total);
        // the footer and the general page's value agree with the server's totals
        QCOMPARE(footer("ITOG_S"), total);
        QCOMPARE(card->ui->DBEdit_S_PR->text(), total);
        QCOMPARE(scalar(QStringLiteral("SELECT round(PR_S, 2)::text FROM GET_PROJECT_GOODS_TOTALS(%1)").arg(project)).toString(),
                 total);
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
    }

    // --- goods: the minimum price ---

    void minimumPrice_data()
    {
        QTest::addColumn<QVariant>("goodsId");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("storedPrice");
        QTest::addColumn<QString>("storedDiscount");
        QTest::addColumn<QString>("priceAfter");
        QTest::addColumn<bool>("said");
        QTest::newRow("free position at 0 never controlled") << QVariant(0) << "0" << "0" << "0" << "0" << "0.00" << false;
        QTest::newRow("free position (null goods)") << QVariant() << "1" << "90" << "1" << "90" << "0.10" << false;
        QTest::newRow("120 at 20 % over the minimum 100") << QVariant(7) << "120" << "20" << "120" << "16.66" << "100.01" << true;
        QTest::newRow("below the minimum") << QVariant(7) << "90" << "5" << "100" << "0" << "100.00" << true;
        QTest::newRow("at the minimum with a discount") << QVariant(7) << "100" << "10" << "100" << "0" << "100.00" << true;
        QTest::newRow("above the minimum stays") << QVariant(7) << "120" << "10" << "120" << "10" << "108.00" << false;
        QTest::newRow("no minimum, a discount") << QVariant(8) << "50" << "20" << "50" << "20" << "40.00" << false;
        QTest::newRow("no minimum, a negative price") << QVariant(8) << "50" << "150" << "50" << "100" << "0.00" << true;
    }
    void minimumPrice()
    {
        QFETCH(QVariant, goodsId);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, storedPrice);
        QFETCH(QString, storedDiscount);
        QFETCH(QString, priceAfter);
        QFETCH(bool, said);
        // the minimum comes with the list: the line is stored once to have it, then priced
        exec(QStringLiteral("INSERT INTO LIST_TOVAR_PROJECT (ID, ID_LIST_PROJECT_COMPANY, ID_TOVAR, DISCRIPTION_TOVAT, KOLVO, "
                            "PRICE_TOVAR, DISCOUNT) VALUES (1, 100, %1, 'Кабель', 1, 0, 0)")
                 .arg(goodsId.isNull() ? QStringLiteral("NULL") : goodsId.toString()));
        open(100);
        QVERIFY(goods()->locate(QStringLiteral("ID"), 1));
        script.said.clear();
        goods()->edit();
        goods()->fieldByName(QStringLiteral("PRICE_TOVAR")).setValue(price);
        goods()->fieldByName(QStringLiteral("DISCOUNT")).setValue(discount);
        QVERIFY(card->GoodsSaveClick());
        auto stored = [&](const char* column) {
            return ado::Decimal::fromVariant(
                       scalar(QStringLiteral("SELECT %1 FROM LIST_TOVAR_PROJECT WHERE ID = 1").arg(QLatin1String(column))))
                .toShortString();
        };
        QCOMPARE(stored("PRICE_TOVAR"), storedPrice);
        QCOMPARE(stored("DISCOUNT"), storedDiscount);
        QCOMPARE(shown("PRICE"), priceAfter);
        QCOMPARE(!script.said.empty(), said);
        if (said && goodsId.toInt() == 7 && price == QLatin1String("120"))
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("На товар \"Кабель\" установлена цена ниже минимальной.\n"
                                                "Минимальная цена товара: 100.00.\nУстановленная цена товара: 96.00.\n"
                                                "Текущая цена товара будет установлена равной минимальной.")});
        // the price after the discount is exact: 100.008, never below the minimum
        if (storedDiscount == QLatin1String("16.66"))
            QCOMPARE(ado::Decimal::fromVariant(goods()->fieldByName(QStringLiteral("PRICE")).value()).toShortString(),
                     QStringLiteral("100.008"));
    }

    // --- goods: totals, commands ---

    void totalsFollowStoreAndDelete()
    {
        open(102);
        card->GoodsAddClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TOVAR_PROJECT WHERE ID_LIST_PROJECT_COMPANY = 102 AND KOLVO = 1 "
                        "AND DISCOUNT = 0").toInt(), 1);
        QVERIFY(!card->dxBarButtonSaveTovar->isEnabled());
        addLine(0, QStringLiteral("19.99"), 3, QStringLiteral("7"), 20);
        addLine(0, QStringLiteral("0.35"), QVariant(), QStringLiteral("3"), 10);
        QCOMPARE(card->ui->DBEdit_S_PR->text(), footer("ITOG_S"));
        QCOMPARE(footer("DISCRIPTION_TOVAT"), QStringLiteral("Всего в списке: 3"));
        QVERIFY(card->projectChanged());
        script.answers = {true};
        card->GoodsDeleteClick();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Удалить запись ?")});
        QCOMPARE(card->ui->DBEdit_S_PR->text(), footer("ITOG_S"));
        QCOMPARE(card->ui->DBEdit_S_PR->text(),
                 scalar("SELECT round(PR_S, 2)::text FROM GET_PROJECT_GOODS_TOTALS(102)").toString());
        QCOMPARE(card->ui->DBEdit_MARGIN->text(),
                 scalar("SELECT round(PR_S - PR_SS, 2)::text FROM GET_PROJECT_GOODS_TOTALS(102)").toString());
    }

    void vatDirection_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<bool>("stored");
        QTest::newRow("editable project") << 100 << true;
        QTest::newRow("another user's project: the box only") << 101 << false;
    }
    void vatDirection()
    {
        QFETCH(int, project);
        QFETCH(bool, stored);
        exec(QStringLiteral("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, "
                            "DISCOUNT, NDS) VALUES (%1, 'Кабель', 2, 10, 0, 20)").arg(project));
        open(project);
        QVERIFY(!card->CheckBoxNdsDirection->isChecked());
        QCOMPARE(shown("ITOG_S"), QStringLiteral("20.00"));
        card->CheckBoxNdsDirection->click();
        QVERIFY(card->CheckBoxNdsDirection->isChecked());
        QCOMPARE(scalar(QStringLiteral("SELECT coalesce(NDS_DIRECTION, false) FROM LIST_PROJECT_COMPANY "
                                       "WHERE ID_LIST_PROJECT_COMPANY = %1").arg(project)).toBool(), stored);
        QCOMPARE(shown("ITOG_S"), stored ? QStringLiteral("24.00") : QStringLiteral("20.00"));
        QCOMPARE(card->ui->DBEdit_S_PR->text(), stored ? QStringLiteral("24.00") : QStringLiteral("20.00"));
    }

    void newCustomFieldAfterRefresh()
    {
        open(100);
        exec("ALTER TABLE LIST_TOVAR_PROJECT ADD COLUMN IF NOT EXISTS ADD_COLOUR citext");
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
             "ADD_FIELD_SIZE, ENABLED_FILED) VALUES (21, 'ADD_COLOUR', 'varchar', 'Цвет', 60, 'True')");
        QVERIFY(!goodsView()->columnByFieldName(QStringLiteral("ADD_COLOUR")));
        card->GoodsRefreshClick();
        grid::Column* c = goodsView()->columnByFieldName(QStringLiteral("ADD_COLOUR"));
        QVERIFY(c);
        QCOMPARE(c->caption(), QStringLiteral("Цвет"));
        QVERIFY(goods()->fieldIndex(QStringLiteral("ADD_COLOUR")) >= 0);
        QVERIFY(goods()->fieldIndex(QStringLiteral("ITOG_S")) >= 0);
        exec("DELETE FROM SETTING_ADD_FIELDS_MODULE WHERE ADD_FIELD_NAME = 'ADD_COLOUR'");
        exec("ALTER TABLE LIST_TOVAR_PROJECT DROP COLUMN ADD_COLOUR");
    }

    void costHidden_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("shown") << false;
        QTest::newRow("NOT_SHOW_PRIMECOST") << true;
    }
    void costHidden()
    {
        QFETCH(bool, hidden);
        const bool saved = DataModule1->GeneralRights.NotShowPrimeCost;
        DataModule1->GeneralRights.NotShowPrimeCost = hidden;
        open(100);
        DataModule1->GeneralRights.NotShowPrimeCost = saved;
        for (const char* field : {"SS_PRICE_TOVAR", "ITOG_SS"})
            QCOMPARE(goodsView()->columnByFieldName(QLatin1String(field))->visible(), !hidden);
        QCOMPARE(card->ui->PanelDBEdit_SS_PR->isHidden(), hidden);
        QCOMPARE(card->ui->PanelDBEdit_MARGIN->isHidden(), hidden);
    }

    void badNumberRefused()
    {
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID, ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, DISCOUNT) "
             "VALUES (5, 100, 'Кабель', 2, 10, 0)");
        open(100);
        grid::Column* price = goodsView()->columnByFieldName(QStringLiteral("PRICE_TOVAR"));
        goodsView()->setValue(goods()->recNo(), price, QStringLiteral("десять"));
        card->GoodsSaveClick();
        QCOMPARE(scalar("SELECT PRICE_TOVAR::text FROM LIST_TOVAR_PROJECT WHERE ID = 5").toString(), QStringLiteral("10.0000"));
    }

    // --- the commands every list shares ---

    // Enter in a notes cell stores the note; in the messages grid it does nothing
    void enterStores()
    {
        exec("INSERT INTO LIST_PRIM_PROGECT (ID_LIST_PRIM_PROJECT, ID_LIST_PROJECT_COMPANY, PRIM_PROGECT, "
             "MANAGER_NAME_CREATOR) VALUES (1, 100, 'было', 'Анна Смирнова')");
        open(100);
        card->ADOQuery_PRIM->edit();
        card->ADOQuery_PRIM->fieldByName(QStringLiteral("PRIM_PROGECT")).setValue(QStringLiteral("стало"));
        QVERIFY(card->CommentsSave->isEnabled());
        card->cxGridPrimView->OnEditKeyDown(card->cxGridPrimView, nullptr, Qt::Key_Return);
        QCOMPARE(scalar("SELECT PRIM_PROGECT FROM LIST_PRIM_PROGECT WHERE ID_LIST_PRIM_PROJECT = 1").toString(),
                 QStringLiteral("стало"));
        QVERIFY(!card->CommentsSave->isEnabled());
        QVERIFY(!card->cxGridMessagesView->OnEditKeyDown);
    }

    void trashOnEmptyList()
    {
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[4].SendTrash = true;
        open(100);
        DataModule1->ModuleRights = saved;
        QVERIFY(card->AttachTrash->isEnabled());
        card->AttachTrash->trigger();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку.")});
    }

    // a row binned only by whom may edit it; the row leaves the list and stays stored
    void trash_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("company");
        QTest::addColumn<bool>("binned");
        QTest::newRow("payment of the user's counterparty") << "payments" << 1 << true;
        QTest::newRow("payment of another's counterparty") << "payments" << 2 << false;
        QTest::newRow("document of another's counterparty") << "documents" << 2 << false;
        QTest::newRow("document of the user's counterparty") << "documents" << 1 << true;
    }
    void trash()
    {
        QFETCH(QString, list);
        QFETCH(int, company);
        QFETCH(bool, binned);
        const bool payments = list == QLatin1String("payments");
        const QString table = payments ? QStringLiteral("LIST_MANYS") : QStringLiteral("LIST_DOCUMENTS");
        const QString key = payments ? QStringLiteral("ID_MANY") : QStringLiteral("ID_DOC");
        exec(QStringLiteral("INSERT INTO %1 (%2, ID_COMPANY, ID_LIST_PROJECT_COMPANY, TRASH) VALUES (300, %3, 100, 0)")
                 .arg(table, key).arg(company));
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[payments ? 5 : 4].SendTrash = true;
        open(100);
        DataModule1->ModuleRights = saved;
        ado::Query* q = payments ? card->ADOQuery_many : card->ADOQuery_LIST_DOCUMENTS;
        grid::TableView* view = payments ? card->cxGridManyView : card->cxGridDocumentsView;
        if (payments)
            card->RefreshPaymentsList();
        else
            card->ui->cxPageControl1->setCurrentWidget(card->ui->cxTabSheetDocuments);
        QVERIFY(q->active());
        QCOMPARE(view->rowCount(), 1);
        view->setFocusedRowIndex(0);
        script.answers = {true};
        (payments ? card->PaymentsTrash : card->DocumentsTrash)->trigger();
        QCOMPARE(script.texts(TMessageScript::Question).value(0), QStringLiteral("Отправить указанную позицию в корзину ?"));
        QCOMPARE(scalar(QStringLiteral("SELECT TRASH FROM %1 WHERE %2 = 300").arg(table, key)).toInt(), binned ? 1 : 0);
        QCOMPARE(view->rowCount(), binned ? 0 : 1);
        if (!binned)
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.")});
    }

    // Delete in the payments grid runs "В корзину" only while the group may bin payments
    void deleteKey_data()
    {
        QTest::addColumn<bool>("sendTrash");
        QTest::newRow("without SEND_TRASH: inert") << false;
        QTest::newRow("with SEND_TRASH: binned after the question") << true;
    }
    void deleteKey()
    {
        QFETCH(bool, sendTrash);
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_LIST_PROJECT_COMPANY, TRASH) VALUES (300, 1, 100, 0)");
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[5].SendTrash = sendTrash;
        open(100);
        DataModule1->ModuleRights = saved;
        card->RefreshPaymentsList();
        card->cxGridManyView->setFocusedRowIndex(0);
        script.answers = {true};
        Q_EMIT card->cxGridManyView->keyPressed(Qt::Key_Delete);
        QCOMPARE(script.texts(TMessageScript::Question).size(), sendTrash ? 1 : 0);
        QCOMPARE(scalar("SELECT TRASH FROM LIST_MANYS WHERE ID_MANY = 300").toInt(), sendTrash ? 1 : 0);
        QCOMPARE(card->cxGridManyView->rowCount(), sendTrash ? 0 : 1);
    }

    // closing stores every list whose "Сохранить" is on, without a question; the grids'
    // layouts are kept and come back, grouping off at show
    void closeStoresAndKeepsLayouts()
    {
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID, ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, DISCOUNT) "
             "VALUES (9, 100, 'Кабель', 2, 10, 0)");
        open(100);
        for (const TProjectCardList& l : card->CardLists)
            QVERIFY2(!l.View->groupByBox(), qPrintable(l.View->objectName()));
        goodsView()->columnByFieldName(QStringLiteral("CODE"))->setVisible(false);
        goods()->edit();
        goods()->fieldByName(QStringLiteral("KOLVO")).setValue(5);
        QVERIFY(card->dxBarButtonSaveTovar->isEnabled());
        card->reject();
        QVERIFY(card->isHidden());
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QCOMPARE(scalar("SELECT KOLVO::int FROM LIST_TOVAR_PROJECT WHERE ID = 9").toInt(), 5);
        open(100);
        QVERIFY(!goodsView()->columnByFieldName(QStringLiteral("CODE"))->visible());
        goodsView()->columnByFieldName(QStringLiteral("CODE"))->setVisible(true);
        card->reject();
    }

    // the read-only bar over each list that asks the row's right
    void readOnlyBar_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("documents") << "documents";
        QTest::newRow("payments") << "payments";
    }
    void readOnlyBar()
    {
        QFETCH(QString, list);
        const bool payments = list == QLatin1String("payments");
        const QString table = payments ? QStringLiteral("LIST_MANYS") : QStringLiteral("LIST_DOCUMENTS");
        const QString key = payments ? QStringLiteral("ID_MANY") : QStringLiteral("ID_DOC");
        exec(QStringLiteral("INSERT INTO %1 (%2, ID_COMPANY, ID_LIST_PROJECT_COMPANY, TRASH) VALUES (300, 2, 100, 0), "
                            "(301, 1, 100, 0)").arg(table, key));
        open(100);
        grid::TableView* view = payments ? card->cxGridManyView : card->cxGridDocumentsView;
        (payments ? card->ui->NavButton_cxTabSheetMoney : card->ui->NavButton_cxTabSheetDocuments)->click();
        TProjectCardList* l = card->CardList(view->dataSet());
        QVERIFY(l && l->ReadOnlyBar);
        QCOMPARE(l->ReadOnlyBar->text(), QStringLiteral("[Ваш уровень доступа  не позволяет редактировать  данную позицию]"));
        QVERIFY(view->dataSet()->locate(key, 300));
        view->setFocusedRecord(view->dataSet()->recNo());
        bool allow = true;
        view->OnEditing(view, nullptr, allow);
        QVERIFY(!allow);
        QVERIFY(!l->ReadOnlyBar->isHidden());
        card->resize(1000, 640);
        QTest::qWait(50);
        grab(card.get(), QStringLiteral("project_card_read_only_bar_") + list + QStringLiteral(".png"));
        QVERIFY(view->dataSet()->locate(key, 301));
        view->setFocusedRecord(view->dataSet()->recNo());
        allow = false;
        view->OnEditing(view, nullptr, allow);
        QVERIFY(allow);
        // documents hide the bar when allowed; payments on moving to another row
        QVERIFY(l->ReadOnlyBar->isHidden());
    }

    void exportReadBack()
    {
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, DISCOUNT) "
             "VALUES (100, 'Кабель ВВГ', 2, 10.5, 0)");
        open(100);
        const QString file = dir.filePath(QStringLiteral("ListProduct.xlsx"));
        mw->exportFile = file;
        card->findChild<QAction*>(QStringLiteral("GoodsExport"))->trigger();
        QCOMPARE(mw->proposed, QStringLiteral("ListProduct.xlsx"));
        xlsx::WorkbookReader reader(file);
        const xlsx::SheetData data = reader.readSheet(0);
        QCOMPARE(data.rowCount(), 2);
        QStringList header;
        for (int c = 0; c < 16; ++c)
            header << data.value(0, c).toString();
        QVERIFY2(header.contains(QStringLiteral("Наименование")) && header.contains(QStringLiteral("Итого")),
                 qPrintable(header.join('|')));
        QCOMPARE(data.value(1, header.indexOf(QStringLiteral("Наименование"))).toString(), QStringLiteral("Кабель ВВГ"));
    }

    // "Предыдущий" and "Следующий" walk the caller's grid; without one they are off
    void priorAndNext()
    {
        open(100);
        QVERIFY(!card->dxBarButtonPrior->isEnabled());
        QVERIFY(!card->dxBarButtonNext->isEnabled());
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql(QStringLiteral("SELECT ID_LIST_PROJECT_COMPANY FROM LIST_PROJECT_COMPANY ORDER BY 1"));
        caller.open();
        grid::TableView callerView;
        ado::DataSource source(&caller);
        callerView.setDataSource(&source);
        callerView.createColumnsForFields();
        callerView.setFocusedRowIndex(0);
        open(100, &callerView);
        QVERIFY(card->dxBarButtonNext->isEnabled());
        card->dxBarButtonNext->trigger();
        QCOMPARE(card->ProjectId, 101);
        QCOMPARE(card->ADOQueryProject->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), 101);
        card->dxBarButtonNext->trigger();
        QCOMPARE(card->ProjectId, 102);
        card->dxBarButtonNext->trigger();
        QCOMPARE(card->ProjectId, 102);
        card->dxBarButtonPrior->trigger();
        QCOMPARE(card->ProjectId, 101);
        card.reset();
    }

    void grabGoods()
    {
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, ID_TOVAR, DISCRIPTION_TOVAT, CODE, KOLVO, PRICE_TOVAR, "
             "SS_PRICE_TOVAR, DISCOUNT, NDS, ED_IZM_TOVAR) VALUES "
             "(102, 7, 'Кабель', 'К-1', 2, 120, 80, 16.66, 20, 'м'), (102, NULL, 'Монтаж', NULL, 1, 1500, 900, 0, 0, 'усл')");
        open(102);
        card->resize(1200, 680);
        card->ui->cxPageControl1->setCurrentWidget(card->ui->cxTabSheetGoods);
        QCoreApplication::processEvents();
        grab(card.get(), QStringLiteral("project_card_goods_tab.png"));
    }
};

QTEST_MAIN(TestProjectCardLists)
#include "tst_projectcardlists.moc"
