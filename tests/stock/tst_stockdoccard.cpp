// The stock document card over a real PostgreSQL, offscreen: the five kinds and their
// captions, one warehouse and one type preselected, the counterparty's default
// requisites, the validation in one message, the two steps of a new document, a final
// state refused by "Добавить документ", a duplicate number, a save the server refuses
// keeping the card open with nothing written, the latest number, a state change of an
// outgoing document refused below the minimum, the reserve question asked once,
// read-only, design mode and print-only.
#include "DataModuleTestBase.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_StockDocCard.h"
#include "grid/Editors.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestStockDocCard : public DataModuleTestBase {
    Q_OBJECT

    std::unique_ptr<Tfrm_StockDocCard> card;

    // a card as OpenStockDocCard leaves it, shown (FormShow runs on the first show)
    Tfrm_StockDocCard* open(bool isNew, int entity, int docId = 0, int companyId = 0)
    {
        card = std::make_unique<Tfrm_StockDocCard>(nullptr);
        card->IsNew = isNew;
        card->Entity = entity;
        card->StockDocId = docId;
        card->CompanyId = companyId;
        card->CallerKind = isNew ? 2 : 0;
        card->FormShow();
        return card.get();
    }
    void grab(const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR");
        card->resize(954, 648);
        card->show();
        QCoreApplication::processEvents();
        const QPixmap shot = card->grab();
        QVERIFY(!shot.isNull());
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        card->hide();
    }
    static void choose(QComboBox* combo, int key)
    {
        Tfrm_StockDocCard::SelectKey(combo, key);
        Q_EMIT combo->activated(combo->currentIndex());
    }
    int count(const QString& where = QStringLiteral("true"))
    {
        return scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC WHERE ") + where).toInt();
    }
    // a stored document of `type` in `state` numbered `num`, with one line of good 1
    int storedDoc(int type, int state, const QString& num, const QString& qnt, int base = 0)
    {
        return scalar(QStringLiteral(
                          "WITH d AS (INSERT INTO LIST_STOCK_DOC (ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, "
                          "ID_COMPANY, NUM_DOC, DATE_DOC, ID_SPR_REQUIS, ID_MANAGER, ID_LIST_STOCK_DOC_BASE) VALUES "
                          "(1, %1, %2, 1, '%3', '2026-05-10', 1, 1, %5) RETURNING ID_LIST_STOCK_DOC), "
                          "l AS (INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT, PRIM_TOVAR) "
                          "SELECT ID_LIST_STOCK_DOC, 1, %4, 'Болт' FROM d) SELECT ID_LIST_STOCK_DOC FROM d")
                          .arg(type)
                          .arg(state)
                          .arg(num, qnt, base ? QString::number(base) : QStringLiteral("NULL")))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(stock::InstallStockWindows);
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow->CurrentUserId = 1;
        frm_ConectWindow->CurrentGroupId = 7;
        exec(QStringLiteral(
            "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
            " (1, 'Анна Кладовщик', 'anna', 'True', 7), (2, 'Пётр Гость', 'petr', 'True', 8);"
            "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
            " (7, 1, 'True', 'True'), (7, 6, 'True', 'True'), (8, 1, 'True', 'False'), (8, 6, 'True', 'False');"
            "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7), (8);"
            "INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной склад');"
            "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED) VALUES "
            " (1, 'Приходная', 1, 1), (2, 'Расходная', 2, 1), (3, 'Перемещение', 3, 1), (4, 'Остатки', 4, 1),"
            " (5, 'Резерв', 5, 1), (6, 'Расходная старая', 2, 0);"
            "INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Черновик', 0), "
            " (2, 'Проведен', 1);"
            "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'ООО Ромашка');"
            "INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, KR_NAME, USE_DEFAULT) VALUES "
            " (11, 1, 'Ромашка, счёт 1', 'False'), (12, 1, 'Ромашка, основной', 'True');"
            "INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME, USE_DEFAULT) VALUES (1, 'ООО Тессора', 'True');"
            "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, MIN_QNT) VALUES (1, 'Болт', 5);"));
    }
    void cleanupTestCase()
    {
        card.reset();
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        frm_ConectWindow->CurrentUserId = 1;
        frm_ConectWindow->CurrentGroupId = 7;
        exec(QStringLiteral("TRUNCATE LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR RESTART IDENTITY;"
                            "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, "
                            " ID_STOCK_DOC_STATE, DATE_DOC, NUM_DOC, ID_COMPANY) VALUES (1000, 1, 1, 2, '2026-01-01', "
                            " 'П-1', 1);"
                            "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (1000, 1, 10);"));
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning() << script.texts();
        if (card)
            card->DesignMode = true;   // closes without questions
        card.reset();
        endTest();
    }

    // a new card of each kind: its captions, the second warehouse only for a move, the
    // only warehouse and the only type of the kind chosen
    void kinds_data()
    {
        QTest::addColumn<int>("entity");
        QTest::addColumn<QString>("stockCaption");
        QTest::addColumn<QString>("companyCaption");
        QTest::addColumn<bool>("target");
        QTest::newRow("Приход") << 1 << "На склад:" << "От кого:" << false;
        QTest::newRow("Расход") << 2 << "Со склада:" << "Кому:" << false;
        QTest::newRow("Перемещение") << 3 << "Со склада:" << "Организация:" << true;
        QTest::newRow("Ввод остатков") << 4 << "На складе:" << "Организация:" << false;
        QTest::newRow("Резервирование") << 5 << "На складе:" << "Для кого:" << false;
    }
    void kinds()
    {
        QFETCH(int, entity);
        QFETCH(QString, stockCaption);
        QFETCH(QString, companyCaption);
        QFETCH(bool, target);
        Tfrm_StockDocCard* c = open(true, entity, 0, 1);
        QCOMPARE(c->ui->LabelLayoutHeaderRight0->text(), stockCaption);
        QCOMPARE(c->ui->LabelLayoutHeaderLeft0->text(), companyCaption);
        QCOMPARE(c->dxLayoutControlStockDoc->item(QStringLiteral("cxLookupComboBoxStockTarget"))->visible(), target);
        QCOMPARE(Tfrm_StockDocCard::SelectedKey(c->ui->cxLookupComboBoxStock).toInt(), 1);
        QCOMPARE(Tfrm_StockDocCard::SelectedKey(c->ui->cxLookupComboBoxDocType).toInt(), entity);
        QCOMPARE(c->ui->cxLookupComboBoxDocType->count(), 2);   // blank and the kind's one enabled type
        // the counterparty of the caller with its default legal requisites
        QCOMPARE(c->cxDBButtonEditCompany->text(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(Tfrm_StockDocCard::SelectedKey(c->cxLookupComboBoxRequisiteYur).toInt(), 12);
        QCOMPARE(c->cxDBButtonEditManager->text(), QStringLiteral("Анна Кладовщик"));
        QVERIFY(c->ui->cxButtonAddTitleStockDoc->isVisibleTo(c));
        QVERIFY(!c->ui->ButtonPrintDoc->isEnabled());
        QVERIFY(!c->ui->dxLayoutControlStockDocGroupDocItems->isEnabled());
        QVERIFY(script.said.empty());
        grab(QStringLiteral("stockdoc_kind%1").arg(entity));
    }

    // nothing chosen: one message with the missing items in order, nothing stored
    void validation()
    {
        Tfrm_StockDocCard* c = open(true, 0);
        c->cxButtonEditDocNum->setText(QStringLiteral("   "));
        c->AddTitleStockDocClick();
        QCOMPARE(script.texts(), QStringList{"Заполните графу [Контрагент]\nЗаполните графу [Статус]\n"
                                             "Заполните графу [Тип]\nЗаполните графу [№ документа]"});
        QCOMPARE(count(), 1);
        script.said.clear();
        // the number editor takes 128 characters at most
        c->cxButtonEditDocNum->setText(QString(129, QLatin1Char('7')));
        QCOMPARE(c->cxButtonEditDocNum->text().size(), 128);
        QVERIFY(!c->ValidateStockDocHeader());
        QVERIFY(!script.texts().constFirst().contains(QStringLiteral("№ документа")));
        // kind 0: the first type chosen sets the kind
        choose(c->ui->cxLookupComboBoxDocType, 3);
        QCOMPARE(c->Entity, 3);
        QCOMPARE(c->ui->LabelLayoutHeaderRight0->text(), QStringLiteral("Со склада:"));
    }

    // step one stores the header and opens the lines; a final state is refused first
    void twoSteps()
    {
        Tfrm_StockDocCard* c = open(true, 2, 0, 1);
        c->cxButtonEditDocNum->setText(QStringLiteral("Р-15"));
        Tfrm_StockDocCard::SelectKey(c->ui->cxLookupComboBoxState, 2);
        QVERIFY(c->isFinalState());
        c->AddTitleStockDocClick();
        QVERIFY(script.texts().constFirst().startsWith(QStringLiteral("Вы создаете документ с финальным статусом.")));
        QCOMPARE(count(), 1);
        script.said.clear();
        Tfrm_StockDocCard::SelectKey(c->ui->cxLookupComboBoxState, 1);
        c->ui->MemoComment->setPlainText(QStringLiteral("первая партия"));
        c->AddTitleStockDocClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(" | ")));
        QVERIFY(c->StockDocId > 0 && c->StockDocId != 1000);
        QVERIFY(!c->IsNew);
        QCOMPARE(c->windowTitle(), QStringLiteral("Складской документ ID: %1").arg(c->StockDocId));
        QVERIFY(c->ui->dxLayoutControlStockDocGroupDocItems->isEnabled());
        QVERIFY(c->ui->ButtonPrintDoc->isEnabled());
        const QString where = QStringLiteral("ID_LIST_STOCK_DOC = %1").arg(c->StockDocId);
        QCOMPARE(count(where + QStringLiteral(" AND NUM_DOC = 'Р-15' AND ID_STOCK_DOC_TYPE = 2 AND ID_STOCK = 1 "
                                              "AND ID_COMPANY = 1 AND ID_REQUIS_COMPANY = 12 AND ID_SPR_REQUIS = 1 "
                                              "AND ID_MANAGER = 1 AND ID_MANAGER_ADD = 1 AND COMMENT = 'первая партия' "
                                              "AND ID_STOCK_DOC_STATE = 1 AND ID_LIST_STOCK_DOC_BASE IS NULL")),
                 1);
        // the same number again, from another card: refused by the card's check
        open(true, 2, 0, 1);
        card->cxButtonEditDocNum->setText(QStringLiteral("р-15"));
        Tfrm_StockDocCard::SelectKey(card->ui->cxLookupComboBoxState, 1);
        QVERIFY(!card->SaveNewStockDoc());
        QCOMPARE(script.texts().constLast(), QStringLiteral("Данный тип документа с таким номером уже существует, "
                                                            "увеличите порядковый номер документа."));
        QCOMPARE(count(), 2);
        // the latest number of the type, requisites and year
        card->LastNumberClick();
        QCOMPARE(card->cxButtonEditDocNum->text(), QStringLiteral("Р-15"));
    }

    // a save the server refuses: the message, the card stays open, nothing written
    void failedSaveKeepsCard()
    {
        const int a = storedDoc(2, 1, QStringLiteral("7"), QStringLiteral("1"));
        storedDoc(2, 1, QStringLiteral("8"), QStringLiteral("1"));
        Tfrm_StockDocCard* c = open(false, 0, a);
        QVERIFY(c->canEdit());
        QCOMPARE(c->Entity, 2);
        QCOMPARE(c->cxButtonEditDocNum->text(), QStringLiteral("7"));
        QVERIFY(!c->ButtonLastNumber->isEnabled());
        c->cxButtonEditDocNum->setText(QStringLiteral("8"));
        c->ui->MemoComment->setPlainText(QStringLiteral("не сохранится"));
        c->show();
        c->ButtonSaveDocClick();
        QVERIFY(c->isVisible());
        QVERIFY(script.texts().constLast().startsWith(QStringLiteral("Ошибка сохрания: ")));
        QCOMPARE(count(QStringLiteral("ID_LIST_STOCK_DOC = %1 AND NUM_DOC = '7' AND COMMENT IS NULL").arg(a)), 1);
        // mended, it saves and closes
        c->cxButtonEditDocNum->setText(QStringLiteral("9"));
        c->ButtonSaveDocClick();
        QVERIFY(!c->isVisible());
        QCOMPARE(count(QStringLiteral("ID_LIST_STOCK_DOC = %1 AND NUM_DOC = '9' AND COMMENT = 'не сохранится'").arg(a)),
                 1);
    }

    // an outgoing document going final: refused while a good would fall below its
    // minimum (10 in stock, 6 taken, minimum 5), accepted once it takes 5
    void finalStateOfOutgoing()
    {
        const int doc = storedDoc(2, 1, QStringLiteral("1"), QStringLiteral("6"));
        Tfrm_StockDocCard* c = open(false, 0, doc);
        QCOMPARE(c->stateId(), 1);
        Tfrm_StockDocCard::SelectKey(c->ui->cxLookupComboBoxState, 2);
        QVERIFY(script.texts().constLast().endsWith(QStringLiteral("Смена статуса отменена!")));
        QCOMPARE(Tfrm_StockDocCard::SelectedKey(c->ui->cxLookupComboBoxState).toInt(), 1);
        QVERIFY(!c->isFinalState());
        exec(QStringLiteral("UPDATE LIST_STOCK_DOC_TOVAR SET QNT = 5 WHERE ID_LIST_STOCK_DOC = %1").arg(doc));
        Tfrm_StockDocCard::SelectKey(c->ui->cxLookupComboBoxState, 2);
        QVERIFY(c->isFinalState());
        QVERIFY(c->IsFinalOutgoing());
        QVERIFY(!c->ButtonAddLine->isEnabled());
        QVERIFY(!c->ui->dxDateEditDateDoc->isEnabled());
        QVERIFY(c->UpdateStockDocHeader());
        QCOMPARE(count(QStringLiteral("ID_LIST_STOCK_DOC = %1 AND ID_STOCK_DOC_STATE = 2").arg(doc)), 1);
    }

    // an outgoing document made from a final reserve, saved final: the question about the
    // reserve once; saved again, not asked
    void reserveReleaseAskedOnce()
    {
        const int reserve = storedDoc(5, 2, QStringLiteral("Р1"), QStringLiteral("2"));
        const int doc = storedDoc(2, 1, QStringLiteral("2"), QStringLiteral("1"), reserve);
        Tfrm_StockDocCard* c = open(false, 0, doc);
        Tfrm_StockDocCard::SelectKey(c->ui->cxLookupComboBoxState, 2);
        QVERIFY(c->isFinalState());
        script.answers = {false};
        QVERIFY(c->UpdateStockDocHeader());
        const QString question = QStringLiteral(
            "Текущий документ создан на основании документа резерва. Изменить статус резерва на нефинальный?");
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{question});
        QVERIFY(c->UpdateStockDocHeader());
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{question});
    }

    // a user who may not edit: "[Read only] ", editors read-only, nothing to save
    void readOnly()
    {
        frm_ConectWindow->CurrentUserId = 2;
        frm_ConectWindow->CurrentGroupId = 8;
        Tfrm_StockDocCard* c = open(false, 0, 1000);
        QVERIFY(!c->canEdit());
        QCOMPARE(c->cxDBButtonEditCompany->text(), QStringLiteral("ООО Ромашка"));
        QVERIFY(c->ui->cxGroupBoxReadOnly->isVisibleTo(c));
        QVERIFY(c->cxButtonEditDocNum->isReadOnly() || !c->cxButtonEditDocNum->isEnabled());
        QVERIFY(!c->ui->ButtonSaveDoc->isEnabled());
        QVERIFY(!c->ButtonAddLine->isEnabled());
        QVERIFY(c->FormCloseQuery());
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        grab(QStringLiteral("stockdoc_readonly"));
    }

    void designMode()
    {
        card = std::make_unique<Tfrm_StockDocCard>(nullptr);
        card->DesignMode = true;
        card->FormShow();
        QVERIFY(card->ui->GroupBoxConig->isVisibleTo(card.get()));
        QVERIFY(!card->ui->ButtonSaveDoc->isEnabled());
        QVERIFY(!card->ui->ButtonPrintDoc->isEnabled());
        QCOMPARE(count(), 1);
        grab(QStringLiteral("stockdoc_design"));
    }

    // print only: the card saved, then the print window of its type; a type without a
    // template says so and nothing is shown
    void printOnly()
    {
        Tfrm_StockDocCard* c = open(false, 0, 1000);
        c->ButtonPrintDocClick();
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().constFirst().startsWith(QStringLiteral("Путь к шаблону документа ")),
                 qPrintable(script.texts().constFirst()));
        QVERIFY(!c->isVisible());
    }
};

QTEST_MAIN(TestStockDocCard)
#include "tst_stockdoccard.moc"
