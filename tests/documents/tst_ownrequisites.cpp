// The firm's own requisites: the list (columns, the reference-list right, "Добавить",
// the default mark kept on exactly one set also with two users, the list held open
// without a default, texts over their width) and the requisites card (its lines, a set
// gone, the bank chosen and then kept or given up, the list re-read on the set).
// Real PostgreSQL, the program's login, offscreen.
#include "DataModuleTestBase.h"
#include "DocumentHooks.h"
#include "FixtureWindows.h"
#include "OwnRequisites.h"
#include "ReferenceListHooks.h"
#include "TestDatabase.h"
#include "Tfrm_ListBank.h"
#include "Tfrm_ListSprRequis.h"
#include "Tfrm_Requis.h"
#include "WindowHooks.h"
#include "ado/AdoError.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "grid/VerticalGrid.h"
#include "ui_Tfrm_Requis.h"
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

class TestOwnRequisites : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<Tfrm_ListSprRequis> list;
    std::unique_ptr<Tfrm_Requis> card;

    Tfrm_ListSprRequis* openList()
    {
        list = std::make_unique<Tfrm_ListSprRequis>(nullptr);
        frm_ListSprRequis = list.get();
        list->show();
        QCoreApplication::processEvents();
        return list.get();
    }
    Tfrm_Requis* openCard(int id)
    {
        card = std::make_unique<Tfrm_Requis>(nullptr);
        frm_Requis = card.get();
        card->RequisId = id;
        card->show();
        QCoreApplication::processEvents();
        return card.get();
    }
    // every set as "key:mark", by key
    QString marks() { return scalar("SELECT string_agg(ID_REQUIS || ':' || coalesce(USE_DEFAULT, '-'), ',' ORDER BY ID_REQUIS) "
                                    "FROM LIST_SPR_REQUIS").toString(); }
    QString stored(int id, const char* field)
    {
        return scalar(QStringLiteral("SELECT coalesce(%1::text, '<null>') FROM LIST_SPR_REQUIS WHERE ID_REQUIS = %2")
                          .arg(QLatin1String(field))
                          .arg(id))
            .toString();
    }
    // a click on the "По умолч." box of the set, as the user gives it
    void clickMark(int id)
    {
        grid::TableView* view = list->cxGrid1DBTableView1;
        QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("ID_REQUIS"), id));
        QTableView* table = view->tableWidget();
        const int column = view->columns().indexOf(view->columnByFieldName(QStringLiteral("USE_DEFAULT")));
        const QRect cell = table->visualRect(table->model()->index(view->focusedRowIndex(), column));
        QVERIFY(!cell.isEmpty());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-ownrequisites"));
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase([] {
            documents::InstallDocumentWindows();
            counterparties::InstallReferenceListWindows();
        });
    }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        exec("DELETE FROM LIST_DOCUMENTS; DELETE FROM LIST_SPR_REQUIS");
        exec("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME, FULL_NAME, BANK_NAME, KS, BIK, DIR_NAME, NDS_DIRECTION, "
             "USE_DEFAULT) VALUES (1, 'ООО «Своя»', 'Общество «Своя»', 'Банк «Старый»', '301', '044', 'Петров П.П.', "
             "true, 'True'), (2, 'ИП Свой', NULL, NULL, NULL, NULL, 'Свой С.С.', false, 'False'), "
             "(3, 'ЗАО «Третья»', NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_spr_requis', 'id_requis'), 100)");
    }
    void cleanup()
    {
        card.reset();
        list.reset();
        testwin::reset();
        DataModule1->GeneralRights.UseSpr = true;
        endTest();
    }

    // the columns in order, the key hidden; the reference-list right gates adding, the card,
    // deleting and in-place editing; saving and refreshing stay; the pop-up menu's order
    void listWindow_data()
    {
        QTest::addColumn<bool>("useSpr");
        QTest::newRow("with the right") << true;
        QTest::newRow("without") << false;
    }
    void listWindow()
    {
        QFETCH(bool, useSpr);
        DataModule1->GeneralRights.UseSpr = useSpr;
        Tfrm_ListSprRequis* l = openList();
        QCOMPARE(l->windowTitle(), QStringLiteral("Список реквизитов"));
        QStringList captions;
        for (grid::Column* c : l->cxGrid1DBTableView1->visibleColumns())
            captions << c->caption();
        QCOMPARE(captions, (QStringList{QStringLiteral("Краткое наименование"), QStringLiteral("Банк"),
                                        QStringLiteral("Директор"), QStringLiteral("НДС начислять"),
                                        QStringLiteral("По умолч.")}));
        QVERIFY(l->cxGrid1DBTableView1->columnByFieldName(QStringLiteral("BANK_NAME"))->readOnly());
        QCOMPARE(l->VisibleRowCount(), 3);
        for (QAbstractButton* b : {l->dxBarButton1, l->dxBarButtonDetails, l->dxBarButton3})
            QCOMPARE(b->isEnabled(), useSpr);
        QVERIFY(l->dxBarButton4->isEnabled());
        QCOMPARE(l->cxGrid1DBTableView1->editing(), useSpr);
        QStringList menu;
        for (QAction* a : l->PopupMenu1->actions()) {
            menu << a->text();
            if (a->text() != QStringLiteral("Сохранить") && a->text() != QStringLiteral("Обновить"))
                QCOMPARE(a->isEnabled(), useSpr);
        }
        QCOMPARE(menu, (QStringList{QStringLiteral("Подробней"), QStringLiteral("Добавить"), QStringLiteral("Сохранить"),
                                    QStringLiteral("Удалить"), QStringLiteral("Обновить")}));
        // without the right neither a double click nor "Подробней" opens the card
        if (!useSpr) {
            testwin::watch(QStringLiteral("Tfrm_Requis"));
            l->DetailsClick();
            QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_Requis")).isEmpty());
        } else {
            l->resize(760, 420);
            grab(l, QStringLiteral("list"));
        }
    }

    // "Добавить" twice: two stored sets named "...", even untouched; an empty list says so
    void addTwice()
    {
        exec("DELETE FROM LIST_SPR_REQUIS");
        Tfrm_ListSprRequis* l = openList();
        QVERIFY(l->findChild<QLabel*>(QStringLiteral("LabelEmptyList"))->isVisible());
        QCOMPARE(l->findChild<QLabel*>(QStringLiteral("LabelEmptyList"))->text(), QStringLiteral("<Нет реквизитов в списке>"));
        l->dxBarButton1->click();
        l->dxBarButton1->click();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_REQUIS WHERE KR_NAME = '...'").toInt(), 2);
        QVERIFY(!l->findChild<QLabel*>(QStringLiteral("LabelEmptyList"))->isVisible());
    }

    // marking a second set asks; yes leaves it the only default, no leaves every mark
    void secondDefault_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("after");
        QTest::newRow("marked False, yes") << 2 << true << "1:False,2:True,3:False";
        QTest::newRow("marked False, no") << 2 << false << "1:True,2:False,3:-";
        QTest::newRow("never marked, yes") << 3 << true << "1:False,2:False,3:True";
    }
    void secondDefault()
    {
        QFETCH(int, set);
        QFETCH(bool, yes);
        QFETCH(QString, after);
        Tfrm_ListSprRequis* l = openList();
        script.answers = {yes};
        clickMark(set);
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{documents::OwnDefaultQuestion});
        QCOMPARE(marks(), after);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_REQUIS WHERE USE_DEFAULT = 'True'").toInt(), 1);
        // the list shows what is stored, on the same set
        QCOMPARE(l->ADOQuery_SELECT->fieldByName(QStringLiteral("ID_REQUIS")).asInteger(), set);
        QCOMPARE(grid::isChecked(l->ADOQuery_SELECT->fieldByName(QStringLiteral("USE_DEFAULT")).value()), yes);
    }

    // two users marking different sets at once: the second waits for the first, and one
    // default remains, the later one's
    void twoUsersMark()
    {
        std::atomic<bool> done{false};
        QString otherError;
        {
            ado::Transaction first(*DataModule1->ADOConnection1);
            documents::SetOwnRequisitesDefault(2);
            std::thread other([&] {
                auto c = testdb::openConnection(db);
                try {
                    testdb::exec(c.get(), QStringLiteral("SELECT dbo.SET_SPR_REQUIS_DEFAULT(3)"));
                } catch (const std::exception& e) {
                    otherError = QString::fromUtf8(e.what());
                }
                c->close();
                done = true;
            });
            QTest::qWait(400);
            QVERIFY2(!done, "the second user did not wait for the first");
            first.commit();
            other.join();
        }
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(marks(), QStringLiteral("1:False,2:False,3:True"));
        // the mark written any other way is refused while another set has it
        try {
            testdb::exec(DataModule1->ADOConnection1, QStringLiteral("UPDATE LIST_SPR_REQUIS SET USE_DEFAULT = 'True' WHERE ID_REQUIS = 1"));
            QFAIL("a second default was stored");
        } catch (const ado::Error&) {
        }
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_REQUIS WHERE USE_DEFAULT = 'True'").toInt(), 1);
        // a set deleted meanwhile: refused, the marks as they were
        QVERIFY_THROWS_EXCEPTION(ado::Error, documents::SetOwnRequisitesDefault(77));
        QCOMPARE(marks(), QStringLiteral("1:False,2:False,3:True"));
    }

    // clearing the only default stores at once without a question; the list then refuses to
    // close until a set is marked again
    void clearOnlyDefault()
    {
        Tfrm_ListSprRequis* l = openList();
        clickMark(1);
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QCOMPARE(stored(1, "USE_DEFAULT"), QStringLiteral("False"));
        l->close();
        QCoreApplication::processEvents();
        QVERIFY(l->isVisible());
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{documents::NoOwnDefaultText});
        script.answers = {true};
        clickMark(3);
        l->close();
        QCoreApplication::processEvents();
        QVERIFY(!l->isVisible());
        QCOMPARE(marks(), QStringLiteral("1:False,2:False,3:True"));
    }

    // with no set at all there is nothing to mark: the list closes without a word
    void emptyListCloses()
    {
        exec("DELETE FROM LIST_SPR_REQUIS");
        Tfrm_ListSprRequis* l = openList();
        l->close();
        QCoreApplication::processEvents();
        QVERIFY(!l->isVisible());
        QVERIFY(script.texts(TMessageScript::Info).isEmpty());
    }

    // a text over its column's width: said, nothing stored, in the list and in the card
    void tooLong_data()
    {
        QTest::addColumn<bool>("inCard");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("list, director") << false << "DIR_NAME" << 100;
        QTest::newRow("list, short name") << false << "KR_NAME" << 255;
        QTest::newRow("card, tax number") << true << "INN_KPP" << 100;
        QTest::newRow("card, ending") << true << "DEYSTV" << 10;
    }
    void tooLong()
    {
        QFETCH(bool, inCard);
        QFETCH(QString, field);
        QFETCH(int, width);
        ado::DataSet* row = nullptr;
        if (inCard) {
            row = openCard(2)->ADOQuery_SELECT;
        } else {
            row = openList()->ADOQuery_SELECT;
            QVERIFY(row->locate(QStringLiteral("ID_REQUIS"), 2));
        }
        // exactly the width is stored
        row->edit();
        row->fieldByName(field).setValue(QString(width, QLatin1Char('x')));
        inCard ? card->SaveClick() : list->SaveClick();
        QCOMPARE(stored(2, field.toLatin1().constData()), QString(width, QLatin1Char('x')));
        QVERIFY(script.texts().isEmpty());
        row->edit();
        row->fieldByName(field).setValue(QString(width + 1, QLatin1Char('y')));
        inCard ? card->SaveClick() : list->SaveClick();
        QCOMPARE(stored(2, field.toLatin1().constData()), QString(width, QLatin1Char('x')));
        const QStringList said = script.texts(TMessageScript::Plain);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QString::number(width)), qPrintable(said.first()));
        row->cancel();
    }

    // the card: its 32 lines in order, "::Выбрать" on the bank line; a save re-reads the
    // list on the same set
    void cardLines()
    {
        Tfrm_ListSprRequis* l = openList();
        QVERIFY(l->ADOQuery_SELECT->locate(QStringLiteral("ID_REQUIS"), 2));
        QStringList captions;
        bool readList = false;
        testwin::watch(QStringLiteral("Tfrm_Requis"), [&](QDialog* w) {
            auto* c = qobject_cast<Tfrm_Requis*>(w);
            QVERIFY(c);
            QCOMPARE(c->windowTitle(), QStringLiteral("Реквизиты"));
            QCOMPARE(c->RequisId, 2);
            QCOMPARE(c->ListQuery.data(), static_cast<ado::DataSet*>(l->ADOQuery_SELECT));
            QCOMPARE(frm_Requis, c);
            for (grid::VerticalGridRow* r : c->cxDBVerticalGrid1->rows())
                captions << r->caption();
            const grid::EditorProperties bank = c->cxDBVerticalGrid1->rowByFieldName(QStringLiteral("BANK_NAME"))->editor();
            QCOMPARE(bank.buttons.size(), 1);
            QCOMPARE(bank.buttons.first().caption, QStringLiteral("::Выбрать"));
            c->resize(620, 700);
            grab(c, QStringLiteral("card"));
            c->ADOQuery_SELECT->edit();
            c->ADOQuery_SELECT->fieldByName(QStringLiteral("GL_BUH")).setValue(QStringLiteral("Иванова А.А."));
            c->ADOQuery_SELECT->fieldByName(QStringLiteral("BANK_NAME")).setValue(QStringLiteral("Банк «Новый»"));
            QVERIFY(c->ui->cxButtonSave->isEnabled());
            QVERIFY(c->SaveClick());
            QVERIFY(!c->ui->cxButtonSave->isEnabled());
            readList = true;
        });
        l->dxBarButtonDetails->click();
        QVERIFY(readList);
        QCOMPARE(captions.size(), 32);
        QCOMPARE(captions.first(), QStringLiteral("Полное наименование"));
        QCOMPARE(captions.at(6), QStringLiteral("Наименование банка"));
        QCOMPARE(captions.at(21), QStringLiteral("E@mail"));
        QCOMPARE(captions.at(28), QStringLiteral("ОКОПФ"));
        QCOMPARE(captions.last(), QStringLiteral("НДС начислять"));
        QCOMPARE(stored(2, "GL_BUH"), QStringLiteral("Иванова А.А."));
        // the list was read again and stands on the set
        QCOMPARE(l->ADOQuery_SELECT->fieldByName(QStringLiteral("ID_REQUIS")).asInteger(), 2);
        QCOMPARE(l->ADOQuery_SELECT->fieldByName(QStringLiteral("BANK_NAME")).asString(), QStringLiteral("Банк «Новый»"));
    }

    // Enter in a line's editor of the card saves the set
    void cardEnter()
    {
        Tfrm_Requis* c = openCard(3);
        QTreeView* tree = c->cxDBVerticalGrid1->treeWidget();
        QModelIndex line;
        for (int r = 0; r < tree->model()->rowCount(); ++r)
            if (tree->model()->index(r, 0).data().toString() == QStringLiteral("ИНН/КПП"))
                line = tree->model()->index(r, 1);
        QVERIFY(line.isValid());
        tree->setCurrentIndex(line);
        tree->edit(line);
        QWidget* editor = c->cxDBVerticalGrid1->activeEditor();
        QVERIFY(editor);
        auto* text = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
        QVERIFY(text);
        text->setText(QStringLiteral("7701234567/770101001"));
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_COMPARE(stored(3, "INN_KPP"), QStringLiteral("7701234567/770101001"));
        QVERIFY(!c->ui->cxButtonSave->isEnabled());
        QVERIFY(c->Saved());
    }

    // a set another user deleted: the card says there is none
    void cardOfDeletedSet()
    {
        Tfrm_Requis* c = openCard(55);
        QVERIFY(c->ui->LabelEmpty->isVisible());
        QCOMPARE(c->ui->LabelEmpty->text(), QStringLiteral("<Нет данных о реквизитах>"));
        QVERIFY(!c->cxDBVerticalGrid1->isVisible());
        grab(c, QStringLiteral("card-none"));
    }

    // a bank chosen in the directory fills name, correspondent account and code unposted;
    // closing the card asks, and "no" leaves the stored bank as it was
    void bankChosen_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void bankChosen()
    {
        QFETCH(bool, keep);
        exec("DELETE FROM BANKS_SPR; INSERT INTO BANKS_SPR (NAME_BANK, CITY_BANK, ADDRESS, BIK, KOR_S) VALUES "
             "('Банк \"Север\"', 'Тверь', 'пр. Ленина, 2', '042809679', '30101810700000000679')");
        Tfrm_Requis* c = openCard(1);
        bool chooseOn = false;
        testwin::watch(QStringLiteral("Tfrm_ListBank"), [&chooseOn](QDialog* w) {
            auto* banks = qobject_cast<Tfrm_ListBank*>(w);
            QVERIFY(banks);
            QVERIFY(banks->OwnRequisites);
            chooseOn = banks->ChoiceEnabled();
            QVERIFY(banks->ADOQuery_SELECT->locate(QStringLiteral("BIK"), QStringLiteral("042809679")));
            banks->ChooseClick();
        });
        // "::Выбрать" of the bank line's open editor, then the user moves on to another line
        QTreeView* tree = c->cxDBVerticalGrid1->treeWidget();
        QModelIndex bankLine, otherLine;
        for (int r = 0; r < tree->model()->rowCount(); ++r) {
            const QString caption = tree->model()->index(r, 0).data().toString();
            if (caption == QStringLiteral("Наименование банка"))
                bankLine = tree->model()->index(r, 1);
            else if (caption == QStringLiteral("Главный бухгалтер"))
                otherLine = tree->model()->index(r, 1);
        }
        QVERIFY(bankLine.isValid() && otherLine.isValid());
        tree->setCurrentIndex(bankLine);
        tree->edit(bankLine);
        QVERIFY(c->cxDBVerticalGrid1->activeEditor());
        QAbstractButton* choose = nullptr;
        for (QAbstractButton* b : c->cxDBVerticalGrid1->activeEditor()->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("::Выбрать"))
                choose = b;
        QVERIFY(choose);
        choose->click();
        QTRY_VERIFY(chooseOn);
        tree->setCurrentIndex(otherLine);
        QCoreApplication::processEvents();
        QCOMPARE(c->ADOQuery_SELECT->fieldByName(QStringLiteral("BANK_NAME")).asString(), QStringLiteral("Банк \"Север\""));
        QCOMPARE(c->ADOQuery_SELECT->fieldByName(QStringLiteral("KS")).asString(), QStringLiteral("30101810700000000679"));
        QCOMPARE(c->ADOQuery_SELECT->fieldByName(QStringLiteral("BIK")).asString(), QStringLiteral("042809679"));
        QVERIFY(c->ui->cxButtonSave->isEnabled());
        QCOMPARE(stored(1, "BANK_NAME"), QStringLiteral("Банк «Старый»"));
        script.answers = {keep};
        c->close();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Сохранить изменения ?")});
        QCOMPARE(stored(1, "BANK_NAME"), keep ? QStringLiteral("Банк \"Север\"") : QStringLiteral("Банк «Старый»"));
        QCOMPARE(stored(1, "KS"), keep ? QStringLiteral("30101810700000000679") : QStringLiteral("301"));
        QCOMPARE(stored(1, "BIK"), keep ? QStringLiteral("042809679") : QStringLiteral("044"));
    }
};

QTEST_MAIN(TestOwnRequisites)
#include "tst_ownrequisites.moc"
