// The stored procedures of document types (the defaults of a new type, KEY_DOC and the
// two flags left alone on a change, names over 100 characters refused) and the refusal
// to delete a type, status or own requisites set that documents use. The document type picker: only the active types, read-only, the path column hidden,
// the literal search, each choosing gesture writing the type's key and name into the
// open card, an empty or emptied list leaving the card's type as it was; grabbed to PNG.
// Real PostgreSQL, the program's login, offscreen.
#include "DataModuleTestBase.h"
#include "DocumentHooks.h"
#include "FixtureWindows.h"
#include "StockWindowHooks.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_SetTipDocument.h"
#include "Tfrm_AddTipDocument.h"
#include "Tfrm_SelectTipDocuments.h"
#include "Tfrm_UpdateTipDocument.h"
#include "WindowHooks.h"
#include "ui_Tfrm_AddTipDocument.h"
#include "ui_Tfrm_UpdateTipDocument.h"
#include "ui_Tfrm_SelectTipDocuments.h"
#include <QRadioButton>
#include "ado/AdoError.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <memory>

// Drives the real document type windows and stored procedures from test slots, against a table
// that init() reseeds with types 1 to 5 before each slot. A slot opens a window through
// openTypes() or openPicker(), clicks or types in it, then compares the view, the card or a fresh
// SELECT with the expected values. Slots ending in _data supply the rows that the slot of the same
// name fetches. Dialog callbacks and scripted answers must be in place before the click that needs
// them. The windows are held as members so that they outlive the helpers, and cleanup() destroys
// them before endTest().
class TestDocTypes : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<Tfrm_InsertDoc> card;
    // Declared after card, so even plain member destruction takes the picker down before the card
    // it was opened over, the same order cleanup() uses.
    std::unique_ptr<Tfrm_SetTipDocument> picker;
    std::unique_ptr<Tfrm_SelectTipDocuments> types;

    Tfrm_SelectTipDocuments* openTypes()
    {
        types = std::make_unique<Tfrm_SelectTipDocuments>(nullptr);
        // The global refers to the window that types owns, so it must not be used once types is
        // reset in cleanup().
        frm_SelectTipDocuments = types.get();
        types->show();
        // Lets the show event and any queued work run before the caller inspects or clicks the
        // window.
        QCoreApplication::processEvents();
        return types.get();
    }
    QString typeValue(int id, const char* field)
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT * FROM TIP_DOCUMENTS WHERE ID_TIP_DOCUMENT = :ID"));
        q.paramByName(QStringLiteral("ID")).setValue(id);
        q.open();
        return q.isEmpty() ? QStringLiteral("<none>") : q.fieldByName(QLatin1String(field)).asString();
    }

    // a card that already has a type, and the picker opened over it
    Tfrm_SetTipDocument* openPicker()
    {
        card = std::make_unique<Tfrm_InsertDoc>(nullptr);
        // 77 is neither a seeded key (1 to 5) nor one the sequence will hand out next (from 101),
        // so a card still holding it was not written to.
        card->DocTypeId = 77;
        card->TypeEditor->setText(QStringLiteral("Прежний"));
        // The picker is constructed without being given the card, yet its choice is expected
        // there, so the card has to exist first.
        picker = std::make_unique<Tfrm_SetTipDocument>(nullptr);
        picker->show();
        QCoreApplication::processEvents();
        return picker.get();
    }
    // Collects the names through the view rather than the query, so a filter and the row order
    // both count. A visible row has to be mapped by recordOfRow(), because after a search row 0
    // may stand for a record that is not the first. Callers compare the whole list, order
    // included.
    QStringList shownNames() const
    {
        QStringList names;
        grid::TableView* view = picker->cxGrid1DBTableView1;
        grid::Column* name = view->columnByFieldName(QStringLiteral("TIP_DOCUMENT"));
        for (int row = 0; row < view->rowCount(); ++row)
            names << view->value(view->recordOfRow(row), name).toString();
        return names;
    }
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-doctypes"));
        QDir().mkpath(dir);
        // A failed save marks the test as failed but returns only from this helper; the calling
        // slot carries on.
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Holds the body of procedures() so that one try block there covers each database call made
    // here. The two procedure objects are reused for the refusal checks at the end, with only the
    // name changed.
    void proceduresBody(const QString& fast, const QString& word)
    {
        ado::StoredProc add(DataModule1->ADOConnection1);
        add.setProcedureName(QStringLiteral("ADD_TIP_DOCUMENTS"));
        add.paramByName(QStringLiteral("TIP_DOCUMENT")).setValue(QStringLiteral("Договор"));
        add.paramByName(QStringLiteral("DIR_DOC")).setValue(QStringLiteral("/t/d.docx"));
        add.paramByName(QStringLiteral("KEY_DOC")).setValue(QString());
        add.paramByName(QStringLiteral("use_fast")).setValue(fast);
        add.paramByName(QStringLiteral("use_word")).setValue(word);
        add.execProc();
        // The procedure's return value is taken as the key of the new row; the SELECT below
        // confirms it by finding the row with the expected values.
        const int id = add.paramByName(QStringLiteral("@RETURN_VALUE")).value().toInt();
        QVERIFY(id > 0);
        ado::Query row(DataModule1->ADOConnection1);
        row.setSql(QStringLiteral("SELECT * FROM TIP_DOCUMENTS WHERE ID_TIP_DOCUMENT = :ID"));
        row.paramByName(QStringLiteral("ID")).setValue(id);
        row.open();
        // ENABLED_DOC, use_fast and use_word are compared as the words True and False, IS_ROUND4
        // as a boolean. The first and the last were not passed to the procedure, so their values
        // here are the defaults.
        QCOMPARE(row.fieldByName(QStringLiteral("ENABLED_DOC")).asString(), QStringLiteral("True"));
        QCOMPARE(row.fieldByName(QStringLiteral("IS_ROUND4")).value().toBool(), false);
        QCOMPARE(row.fieldByName(QStringLiteral("use_fast")).asString(), fast);
        QCOMPARE(row.fieldByName(QStringLiteral("use_word")).asString(), word);
        // Both flags are turned to the opposite of a new row's defaults (True to False, false to
        // true). If the change procedure reset them to the defaults, the comparisons after it
        // would fail; with the defaults left in place such a reset would go unnoticed.
        exec(QStringLiteral("UPDATE TIP_DOCUMENTS SET ENABLED_DOC = 'False', IS_ROUND4 = true, KEY_DOC = 'TPL' "
                            "WHERE ID_TIP_DOCUMENT = %1").arg(id));
        ado::StoredProc update(DataModule1->ADOConnection1);
        update.setProcedureName(QStringLiteral("UPDATE_TIP_DOCUMENTS"));
        update.paramByName(QStringLiteral("ID_TIP_DOCUMENT")).setValue(id);
        update.paramByName(QStringLiteral("TIP_DOCUMENT")).setValue(QStringLiteral("Договор поставки"));
        update.paramByName(QStringLiteral("DIR_DOC")).setValue(QStringLiteral("/t/p.fr3"));
        update.paramByName(QStringLiteral("KEY_DOC")).setValue(QStringLiteral("TPL"));
        // The engine flags are passed crosswise: the row with fast True and word False now sends
        // use_fast False and use_word True. The later check therefore cannot be met by the values
        // stored at creation.
        update.paramByName(QStringLiteral("use_fast")).setValue(word);
        update.paramByName(QStringLiteral("use_word")).setValue(fast);
        update.execProc();
        // The open dataset holds the row as it was before the update, so it is closed and opened
        // again to run the same SELECT with the same key.
        row.close();
        row.open();
        QCOMPARE(row.fieldByName(QStringLiteral("TIP_DOCUMENT")).asString(), QStringLiteral("Договор поставки"));
        QCOMPARE(row.fieldByName(QStringLiteral("KEY_DOC")).asString(), QStringLiteral("TPL"));
        QCOMPARE(row.fieldByName(QStringLiteral("ENABLED_DOC")).asString(), QStringLiteral("False"));
        QCOMPARE(row.fieldByName(QStringLiteral("IS_ROUND4")).value().toBool(), true);
        QCOMPARE(row.fieldByName(QStringLiteral("use_fast")).asString(), word);
        // a name over 100 characters: refused, nothing stored
        add.paramByName(QStringLiteral("TIP_DOCUMENT")).setValue(QString(101, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(ado::Error, add.execProc());
        update.paramByName(QStringLiteral("TIP_DOCUMENT")).setValue(QString(101, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(ado::Error, update.execProc());
        ado::Query count(DataModule1->ADOConnection1);
        count.setSql(QStringLiteral("SELECT count(*) AS c FROM TIP_DOCUMENTS WHERE char_length(TIP_DOCUMENT) > 100"));
        count.open();
        QCOMPARE(count.fieldByName(QStringLiteral("c")).asInteger(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase([] {
            documents::InstallDocumentWindows();
            stock::InstallStockWindows();
        });
    }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        // Starting from an empty table makes the fixed counts hold: five types listed, six after
        // an addition, four after a deletion.
        exec("DELETE FROM TIP_DOCUMENTS");
        // a new type is active by the database's default
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT, use_word, use_fast) VALUES "
             "(1, 'Счет', 'True', 'False'), (2, 'Накладная 100%', 'False', 'True'), (3, 'Акт_сверки', 'True', 'False')");
        // Type 4 is switched off and type 5 has an explicit NULL, which overrides the column
        // default that types 1 to 3 receive by leaving the column out. The picker must skip both,
        // while the full list of types still counts them.
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT, ENABLED_DOC) VALUES "
             "(4, 'Старый счет', 'False'), (5, 'Без отметки', NULL)");
        // Inserting explicit keys does not advance the sequence, so generated keys could collide
        // with 1 to 5. With the sequence set to 100, the next one is 101.
        exec("SELECT setval(pg_get_serial_sequence('dbo.tip_documents', 'id_tip_document'), 100)");
    }
    void cleanup()
    {
        types.reset();
        // The right lives in the shared data module and typesGate() may have switched it off, so
        // it is restored here, where it also happens after a failed test.
        DataModule1->GeneralRights.UseSpr = true;
        testwin::reset();
        picker.reset();
        card.reset();
        endTest();
    }

    // a new type: active and not rounded by default; a change leaves both flags
    void procedures_data()
    {
        QTest::addColumn<QString>("fast");
        QTest::addColumn<QString>("word");
        QTest::newRow("FastReport") << QStringLiteral("True") << QStringLiteral("False");
        QTest::newRow("MS Word") << QStringLiteral("False") << QStringLiteral("True");
    }
    void procedures()
    {
        QFETCH(QString, fast);
        QFETCH(QString, word);
        // An exception escaping a test slot would end the whole run, so it is turned into a
        // failure of this data row carrying the error text.
        try {
            proceduresBody(fast, word);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
    // a type, status or own requisites set a document uses is kept; an unused one goes
    void deleteUsed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("type") << QStringLiteral("TIP_DOCUMENTS") << QStringLiteral("ID_TIP_DOCUMENT");
        QTest::newRow("status") << QStringLiteral("PRIZNAK_DOCUMENTS") << QStringLiteral("ID_PRIZNAK_DOCUMENT");
        QTest::newRow("requisites") << QStringLiteral("LIST_SPR_REQUIS") << QStringLiteral("ID_REQUIS");
    }
    void deleteUsed()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        // Documents go first: while one of them uses a status or a requisites set, deleting that
        // row is refused, which is the very rule tested below.
        exec("DELETE FROM LIST_DOCUMENTS");
        exec("DELETE FROM PRIZNAK_DOCUMENTS");
        exec("DELETE FROM LIST_SPR_REQUIS");
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT) VALUES (1, 'Выставлен'), (2, 'Оплачен')");
        exec("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME) VALUES (1, 'ООО «Своя»'), (2, 'ИП Свой')");
        // The single document uses row 1 of all three tables and row 2 of none, so the same two
        // keys serve each data row.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_TIP_DOC, ID_PRIZNZK_DOC, ID_SPR_REQUIS) VALUES (1, 1, 1, 1)");
        ado::Query del(DataModule1->ADOConnection1);
        // Table and column names cannot be bound as parameters, so they are put into the text from
        // the constant data rows; only the key is bound.
        del.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(table, key));
        del.paramByName(QStringLiteral("ID")).setValue(1);
        // QFAIL records the failure and returns from the slot. The message text is checked as well
        // as the exception type, so that some other database error, such as a wrong column name,
        // does not pass for the refusal.
        try {
            del.execSql();
            QFAIL("a used row was deleted");
        } catch (const ado::Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("используется документами")), e.what());
        }
        del.paramByName(QStringLiteral("ID")).setValue(2);
        del.execSql();
        ado::Query left(DataModule1->ADOConnection1);
        left.setSql(QStringLiteral("SELECT count(*) AS c FROM %1").arg(table));
        left.open();
        // Five types are seeded and one is deleted, leaving 4; the other two tables start with two
        // rows and keep 1.
        QCOMPARE(left.fieldByName(QStringLiteral("c")).asInteger(), table == QStringLiteral("TIP_DOCUMENTS") ? 4 : 1);
        // init() deletes the types without touching the documents, so a document left here and
        // still using type 1 could make that DELETE refuse.
        exec("DELETE FROM LIST_DOCUMENTS");
    }

    // the right to edit reference lists gates adding, changing, the template menus,
    // deleting, the export and in-place editing; saving, refreshing and the columns stay
    void typesGate_data()
    {
        QTest::addColumn<bool>("useSpr");
        QTest::newRow("with the right") << true;
        QTest::newRow("without") << false;
    }
    void typesGate()
    {
        QFETCH(bool, useSpr);
        // Set before the window is opened, so the window is built with the right already in its
        // final state.
        DataModule1->GeneralRights.UseSpr = useSpr;
        Tfrm_SelectTipDocuments* t = openTypes();
        // A braced list in a range-for needs one element type, so the pointers taken from ui are
        // cast to the common base class of the buttons.
        for (QAbstractButton* b : {t->dxBarButton1, static_cast<QAbstractButton*>(t->ui->dxBarButtonEdit),
                                   static_cast<QAbstractButton*>(t->ui->dxBarButtonFastReport),
                                   static_cast<QAbstractButton*>(t->ui->dxBarButtonWord), t->dxBarButton3,
                                   static_cast<QAbstractButton*>(t->ui->dxBarButtonExcel)})
            QCOMPARE(b->isEnabled(), useSpr);
        QVERIFY(t->dxBarButton4->isEnabled());
        QVERIFY(t->ui->dxBarButtonSelectColumns->isEnabled());
        QCOMPARE(t->cxGrid1DBTableView1->editing(), useSpr);
        // The inactive type and the one with NULL are listed here too, with or without the right.
        QCOMPARE(t->VisibleRowCount(), 5);
        if (useSpr) {
            t->resize(1100, 560);
            QCoreApplication::processEvents();
            grab(t, QStringLiteral("types"));
        }
    }

    // "Добавить" with each engine: exactly one flag 'True', KEY_DOC empty, the list on
    // its new last row
    void addType_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::newRow("MS WORD") << false;
        QTest::newRow("FASTREPORT") << true;
    }
    void addType()
    {
        QFETCH(bool, fast);
        Tfrm_SelectTipDocuments* t = openTypes();
        // The dialog opens during the click on dxBarButton1, and the code after the click already
        // expects the result, so the callback that fills the dialog is registered beforehand.
        testwin::watch(QStringLiteral("Tfrm_AddTipDocument"), [fast](QDialog* w) {
            auto* d = qobject_cast<Tfrm_AddTipDocument*>(w);
            // Word is expected as the preset engine. In the MS WORD row the next statement
            // therefore changes nothing, and that row tests the preset as it stands.
            QVERIFY(d->ui->RadioButtonWord->isChecked());
            (fast ? d->ui->RadioButtonFast : d->ui->RadioButtonWord)->setChecked(true);
            d->ui->EditName->setText(QStringLiteral("Договор"));
            d->ui->EditPath->setText(QStringLiteral("/t/dogovor.docx"));
            d->ui->ButtonAdd->click();
        });
        t->dxBarButton1->click();
        // The key is read from the window's current row without a locate(), so the comparison with
        // the new name holds only if the window itself moved to the added row.
        const int id = t->ADOQuery_SELECT->fieldByName(QStringLiteral("ID_TIP_DOCUMENT")).asInteger();
        QCOMPARE(t->ADOQuery_SELECT->fieldByName(QStringLiteral("TIP_DOCUMENT")).asString(), QStringLiteral("Договор"));
        QCOMPARE(t->VisibleRowCount(), 6);
        QCOMPARE(typeValue(id, "use_fast"), fast ? QStringLiteral("True") : QStringLiteral("False"));
        QCOMPARE(typeValue(id, "use_word"), fast ? QStringLiteral("False") : QStringLiteral("True"));
        QCOMPARE(typeValue(id, "KEY_DOC"), QString());
        QCOMPARE(typeValue(id, "ENABLED_DOC"), QStringLiteral("True"));
        QVERIFY(script.texts().isEmpty());
    }

    // "Изменить": the radio preset from the row, KEY_DOC passed unchanged, the same row after
    void editType()
    {
        // The seed leaves KEY_DOC and DIR_DOC unset; they need values here to show that the path
        // reaches the dialog and the key survives the change.
        exec("UPDATE TIP_DOCUMENTS SET KEY_DOC = 'TPL_SCHET', DIR_DOC = '/t/s.doc' WHERE ID_TIP_DOCUMENT = 1");
        Tfrm_SelectTipDocuments* t = openTypes();
        QVERIFY(t->ADOQuery_SELECT->locate(QStringLiteral("ID_TIP_DOCUMENT"), 1));
        // Starts as false and is set only inside the callback, so the check after the click also
        // fails if the dialog never opened. Row 1 is seeded with use_word True, hence the expected
        // Word preset.
        bool presetWord = false;
        testwin::watch(QStringLiteral("Tfrm_UpdateTipDocument"), [&presetWord](QDialog* w) {
            auto* d = qobject_cast<Tfrm_UpdateTipDocument*>(w);
            presetWord = d->ui->RadioButtonWord->isChecked();
            QCOMPARE(d->DocTypeId, 1);
            QCOMPARE(d->ui->EditName->text(), QStringLiteral("Счет"));
            QCOMPARE(d->ui->EditPath->text(), QStringLiteral("/t/s.doc"));
            d->ui->EditName->setText(QStringLiteral("Счет на оплату"));
            d->ui->RadioButtonFast->setChecked(true);
            d->ui->ButtonUpdate->click();
        });
        t->ui->dxBarButtonEdit->click();
        QVERIFY(presetWord);
        // No locate() comes before this, so the window has to return to the edited row by itself.
        QCOMPARE(t->ADOQuery_SELECT->fieldByName(QStringLiteral("ID_TIP_DOCUMENT")).asInteger(), 1);
        QCOMPARE(typeValue(1, "TIP_DOCUMENT"), QStringLiteral("Счет на оплату"));
        QCOMPARE(typeValue(1, "KEY_DOC"), QStringLiteral("TPL_SCHET"));
        QCOMPARE(typeValue(1, "use_fast"), QStringLiteral("True"));
        QCOMPARE(typeValue(1, "use_word"), QStringLiteral("False"));
    }

    // a used type: the database's refusal after the window's words, the row kept
    void deleteUsedType()
    {
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_TIP_DOC) VALUES (50, 2)");
        Tfrm_SelectTipDocuments* t = openTypes();
        QVERIFY(t->ADOQuery_SELECT->locate(QStringLiteral("ID_TIP_DOCUMENT"), 2));
        // The yes is scripted before the click. The refusal is then read from the messages of the
        // Plain kind, of which exactly one is expected.
        script.answers = {true};
        t->dxBarButton3->click();
        const QStringList plain = script.texts(TMessageScript::Plain);
        QCOMPARE(plain.size(), 1);
        QVERIFY2(plain.first().startsWith(QStringLiteral("Запись не удалена: имеются активные связи ")), qPrintable(plain.first()));
        QVERIFY(plain.first().contains(QStringLiteral("используется документами")));
        QCOMPARE(typeValue(2, "TIP_DOCUMENT"), QStringLiteral("Накладная 100%"));
        exec("DELETE FROM LIST_DOCUMENTS");
    }

    // clearing "Активировать документ" asks; no keeps the type active, yes stores it off
    void deactivate_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void deactivate()
    {
        QFETCH(bool, yes);
        Tfrm_SelectTipDocuments* t = openTypes();
        grid::TableView* view = t->cxGrid1DBTableView1;
        QVERIFY(t->ADOQuery_SELECT->locate(QStringLiteral("ID_TIP_DOCUMENT"), 1));
        grid::Column* enabled = view->columnByFieldName(QStringLiteral("ENABLED_DOC"));
        QTableView* table = view->tableWidget();
        const int modelColumn = view->columns().indexOf(enabled);
        // The cell is addressed by the focused row, which the locate() above moved to type 1, and
        // by the column's position in columns().
        const QModelIndex cell = table->model()->index(view->focusedRowIndex(), modelColumn);
        script.answers = {yes};
        // Writing the check state role through the model does what a click on the checkbox would
        // do, without depending on screen coordinates. The call must report success for both
        // answers, even when the reply is no and the stored value stays True.
        QVERIFY(table->model()->setData(cell, Qt::Unchecked, Qt::CheckStateRole));
        // Work queued by the change has to run before the questions are counted and the stored
        // value is read.
        QCoreApplication::processEvents();
        QCOMPARE(script.texts(TMessageScript::Question).size(), 1);
        QCOMPARE(typeValue(1, "ENABLED_DOC"), yes ? QStringLiteral("False") : QStringLiteral("True"));
    }

    // active types only, read-only, the path column hidden, the empty text off
    void activeOnly()
    {
        Tfrm_SetTipDocument* p = openPicker();
        QCOMPARE(p->windowTitle(), QStringLiteral("Список типов документов"));
        // Types 1 to 3 in key order; type 4 is missing because its flag is False and type 5
        // because its flag is NULL.
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("Счет"), QStringLiteral("Накладная 100%"),
                                            QStringLiteral("Акт_сверки")}));
        grid::TableView* view = p->cxGrid1DBTableView1;
        QVERIFY(!view->columnByFieldName(QStringLiteral("DIR_DOC"))->visible());
        QCOMPARE(view->columnByFieldName(QStringLiteral("TIP_DOCUMENT"))->caption(),
                 QStringLiteral("Наименование шаблона документа"));
        QVERIFY(!view->editing());
        QCOMPARE(p->ButtonEdit_find->placeholderText(), QStringLiteral("<ключевое слово для поиска>"));
        // A child of a window that is not shown reports itself invisible in any case, so this
        // check means something only because openPicker() has shown the picker.
        QVERIFY(!p->findChild<QLabel*>(QStringLiteral("LabelEmptyList"))->isVisible());
        grab(p, QStringLiteral("picker"));
    }

    // the search box filters literally: % and _ are plain characters
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("part") << QStringLiteral("клад") << QStringList{QStringLiteral("Накладная 100%")};
        // Taken as an SQL wildcard, % would match all three active names and so would _ in the
        // next row; each is expected to find only the one name that contains the character.
        QTest::newRow("percent") << QStringLiteral("%") << QStringList{QStringLiteral("Накладная 100%")};
        QTest::newRow("underscore") << QStringLiteral("_") << QStringList{QStringLiteral("Акт_сверки")};
        // The word occurs only in type 4, so the search must narrow the active types and not bring
        // back a hidden one.
        QTest::newRow("inactive name") << QStringLiteral("Старый") << QStringList{};
        QTest::newRow("empty") << QString()
                               << QStringList{QStringLiteral("Счет"), QStringLiteral("Накладная 100%"),
                                              QStringLiteral("Акт_сверки")};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        Tfrm_SetTipDocument* p = openPicker();
        // Another text is entered first, so the box is never tested from its initial state. For
        // the empty row this makes the test one of clearing a search and getting all three names
        // back.
        p->ButtonEdit_find->setText(QStringLiteral("сч"));
        p->ButtonEdit_find->setText(typed);
        QCOMPARE(shownNames(), shown);
    }

    // "Выбрать", a double click and Enter each write the row's key and name and close
    void choose_data()
    {
        QTest::addColumn<int>("gesture");
        QTest::newRow("button") << 0;
        QTest::newRow("double click") << 1;
        QTest::newRow("enter") << 2;
        QTest::newRow("after a search") << 3;
    }
    void choose()
    {
        QFETCH(int, gesture);
        Tfrm_SetTipDocument* p = openPicker();
        grid::TableView* view = p->cxGrid1DBTableView1;
        QTableView* table = view->tableWidget();
        if (gesture == 3) {
            // the first row current, the search leaves the third alone
            QVERIFY(p->ADOQuery_SELECT->locate(QStringLiteral("ID_TIP_DOCUMENT"), 1));
            p->ButtonEdit_find->setText(QStringLiteral("сверки"));
        } else {
            QVERIFY(p->ADOQuery_SELECT->locate(QStringLiteral("ID_TIP_DOCUMENT"), 3));
        }
        if (gesture == 0 || gesture == 3) {
            p->ChoiceButton->click();
        } else if (gesture == 1) {
            // A default QRect is empty, so the loop runs until it meets the first column with a
            // visible cell; a hidden column has an empty rectangle and offers nothing to click.
            QRect cell;
            for (int column = 0; column < table->model()->columnCount() && cell.isEmpty(); ++column)
                cell = table->visualRect(table->model()->index(view->focusedRowIndex(), column));
            // The event is sent to the viewport because visualRect() gives viewport coordinates
            // and an item view receives its mouse events there.
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Return);
        }
        QCOMPARE(card->DocTypeId, 3);
        QCOMPARE(card->TypeEditor->text(), QStringLiteral("Акт_сверки"));
        // The picker member still owns the window, so it can be asked about its visibility after
        // it has closed.
        QVERIFY(!p->isVisible());
    }

    // nothing to choose: an empty list, or a search that hid every row, leaves the
    // card's type; closing without a choice too
    void nothingChosen_data()
    {
        QTest::addColumn<int>("situation");
        QTest::newRow("empty list") << 0;
        QTest::newRow("search hid all") << 1;
        QTest::newRow("closed") << 2;
    }
    void nothingChosen()
    {
        QFETCH(int, situation);
        // Has to come before openPicker(), so that the list is already empty when the picker loads
        // it.
        if (situation == 0)
            exec("UPDATE TIP_DOCUMENTS SET ENABLED_DOC = 'False'");
        Tfrm_SetTipDocument* p = openPicker();
        if (situation == 0) {
            QVERIFY(p->findChild<QLabel*>(QStringLiteral("LabelEmptyList"))->isVisible());
            QCOMPARE(p->findChild<QLabel*>(QStringLiteral("LabelEmptyList"))->text(),
                     QStringLiteral("<Нет данных в списке>"));
            grab(p, QStringLiteral("picker-empty"));
        }
        if (situation == 1)
            p->ButtonEdit_find->setText(QStringLiteral("нет такого"));
        // Situation 2 leaves without choosing. The other two press the choice button with no row
        // to take, which must close the picker and write nothing.
        if (situation == 2)
            p->reject();
        else
            p->ChoiceButton->click();
        // These are the values openPicker() put into the card, so both the key and the text must
        // have been left alone.
        QCOMPARE(card->DocTypeId, 77);
        QCOMPARE(card->TypeEditor->text(), QStringLiteral("Прежний"));
        QVERIFY(!p->isVisible());
    }
};

// Generates main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDocTypes)
#include "tst_doctypes.moc"
