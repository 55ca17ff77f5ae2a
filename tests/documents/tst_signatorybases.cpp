// The signatory bases of the firm and of a counterparty: the list with its detail card
// (passport lines in the firm's window only), the literal search also on long names,
// the firm's refusal of a name another basis has, the counterparty's rows stamped with
// it and free to repeat a name, the counterparty's edit right on every change, the
// closing gestures. Real PostgreSQL, the program's login, offscreen.
#include "DataModuleTestBase.h"
#include "DocumentHooks.h"
#include "FixtureWindows.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_SelectListSprOsnovDoc.h"
#include "Tfrm_SelectListSprOsnovDocCompany.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "grid/VerticalGrid.h"
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <memory>

namespace {
// The whole refusal text. companyNoRight compares it with the complete list of information
// messages, so a second message or another wording fails there.
const QString NoRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");
// 13 + 3000 + 11 = 3024 characters. It begins with the same word as "Доверенности №7", so a search
// for a part of that word finds both rows, while the tail carries % and _, which are wildcards in
// an SQL LIKE but must count here as plain characters.
const QString LongName = QStringLiteral("Доверенности ") + QString(3000, QLatin1Char('x')) + QStringLiteral(" 100%_конец");
}

// One window is open at a time. It is held through the base type, so the firm's list and the
// counterparty's list share the helpers and the cleanup.
class TestSignatoryBases : public DataModuleTestBase {
    Q_OBJECT
    std::unique_ptr<TBasisListWindow> window;

    // The returned pointer is only borrowed: `window` owns the object, and the next open or
    // cleanup() destroys it.
    Tfrm_SelectListSprOsnovDoc* openOwn()
    {
        auto* w = new Tfrm_SelectListSprOsnovDoc(nullptr);
        window.reset(w);
        // The global pointer is set before show(), so code that runs while the window appears
        // already finds this window through it.
        frm_SelectListSprOsnovDoc = w;
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // The group decides the rights of the test: 1 signs in manager 10, who may edit, and any other
    // value signs in manager 11, meant for group 2, which may only read. Both are set before the
    // window is built.
    Tfrm_SelectListSprOsnovDocCompany* openCompany(int company, int group)
    {
        frm_ConectWindow->CurrentUserId = group == 1 ? 10 : 11;
        frm_ConectWindow->CurrentGroupId = group;
        auto* w = new Tfrm_SelectListSprOsnovDocCompany(nullptr);
        window.reset(w);
        frm_SelectListSprOsnovDocCompany = w;
        // Set before show(), so that what the window does on being shown already has its
        // counterparty.
        w->CompanyId = company;
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // Gives the names as the grid displays them. It goes by displayed rows and maps each one to
    // its record through recordOfRow(), so a filter or another order shows in the result, which
    // the table itself would not tell.
    QStringList shownNames() const
    {
        QStringList names;
        grid::TableView* view = window->cxGrid1DBTableView1;
        grid::Column* name = view->columnByFieldName(QStringLiteral("LIST_OSNOV"));
        for (int row = 0; row < view->rowCount(); ++row)
            names << view->value(view->recordOfRow(row), name).toString();
        return names;
    }
    // A snapshot of the firm's table, for comparing before and after. A null is written as '-',
    // because a null in the concatenation would make the whole entry null and string_agg would
    // drop the row. The director is included so that a changed row shows even when its name
    // stayed.
    QString ownNames() { return scalar("SELECT string_agg(ID_LIST_SPR_OSNOV_DOC || ':' || coalesce(LIST_OSNOV, '-') || ':' || "
                                       "coalesce(DIR_NAME, '-'), ',' ORDER BY 1) FROM LIST_SPR_OSNOV_DOC").toString(); }
    // Leaves a picture in the temporary directory for a person to look at; it is compared with
    // nothing, and a later run overwrites it. QVERIFY returns only from this helper, so after a
    // failed save the calling test still runs on.
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tavrin-signatorybases"));
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase([] { documents::InstallDocumentWindows(); });
        // Made once for the whole run, since it carries the current user and group which
        // openCompany() sets for each window.
        frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
             "(10, 'Анна Смирнова', 'anna', 'True', 1), (11, 'Вера Козлова', 'vera', 'True', 2)");
        // Group 1 reads and edits, group 2 reads only. companyNoRight depends on this difference.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES "
             "(1, 1, 'True', 'True'), (2, 1, 'True', 'False')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Лютик»', 10, 0)");
    }
    void cleanupTestCase()
    {
        // Goes while the database is still open, and the global is cleared so that nothing is left
        // pointing at a deleted window.
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        exec("DELETE FROM LIST_SPR_OSNOV_DOC; DELETE FROM LIST_SPR_OSNOV_DOC_COMPANY");
        // LongName holds a percent sign of its own, but a single arg() call replaces only the %1
        // of the template and does not scan the inserted text again. It holds no quote either, so
        // it fits between the SQL quotes as it is.
        exec(QStringLiteral("INSERT INTO LIST_SPR_OSNOV_DOC (ID_LIST_SPR_OSNOV_DOC, LIST_OSNOV, DIR_NAME, PASS_SERIAL) VALUES "
                            "(1, 'Устава', 'Петров П.П.', '4510'), (2, 'Доверенности №7', 'Сидоров С.С.', NULL), "
                            "(3, '%1', NULL, NULL)").arg(LongName));
        // "Устава" is in both tables on purpose: closing() finds its row by that name in either of
        // them.
        exec("INSERT INTO LIST_SPR_OSNOV_DOC_COMPANY (ID_LIST_SPR_OSNOV_DOC_COMPANY, ID_COMPANY, LIST_OSNOV, DIR_NAME) VALUES "
             "(1, 1, 'Устава', 'Кузнецов К.К.'), (2, 2, 'Положения', NULL)");
        // Rows inserted with explicit keys do not move the sequence. After setval to 100 the next
        // generated key is 101, clear of the keys 1 to 3 above.
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_spr_osnov_doc', 'id_list_spr_osnov_doc'), 100); "
             "SELECT setval(pg_get_serial_sequence('dbo.list_spr_osnov_doc_company', 'id_list_spr_osnov_doc_company'), 100)");
    }
    void cleanup()
    {
        // The window is destroyed first, while the message script and the test's data are still in
        // place.
        window.reset();
        testwin::reset();
        // ownGate switches this right off in the shared data module. It is restored here because
        // cleanup() also runs after a failed test, and the next one would otherwise open its
        // window without the right.
        DataModule1->GeneralRights.UseSpr = true;
        endTest();
    }

    // the two windows: one visible column, the detail card's lines (passport in the
    // firm's window only), the search hint, the empty text, the pop-up menu's order
    void windows_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("hint");
        // The firm's window has no counterparty, so the 0 is not used.
        QTest::newRow("own") << true << 0 << 3 << "<ключевое слово для поиска>";
        // The two hints differ only in the case of their first letter, and the comparison is
        // exact.
        QTest::newRow("counterparty") << false << 1 << 1 << "<Ключевое слово для поиска>";
        QTest::newRow("counterparty without bases") << false << 5 << 0 << "<Ключевое слово для поиска>";
    }
    void windows()
    {
        QFETCH(bool, own);
        QFETCH(int, company);
        QFETCH(int, rows);
        QFETCH(QString, hint);
        // The branches return different pointer types, so one is cast to the common base to give
        // the conditional a single type.
        TBasisListWindow* w = own ? static_cast<TBasisListWindow*>(openOwn()) : openCompany(company, 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Список документов на основании"));
        QCOMPARE(w->VisibleRowCount(), rows);
        QStringList captions;
        for (grid::Column* c : w->cxGrid1DBTableView1->visibleColumns())
            captions << c->caption();
        QCOMPARE(captions, QStringList{QStringLiteral("Наименование")});
        QStringList lines;
        for (grid::VerticalGridRow* r : w->cxGridDetail->rows())
            lines << r->caption();
        QStringList expected{QStringLiteral("Ф.И.О."), QStringLiteral("Ф.И.О. [Падеж][Родительный]"),
                             QStringLiteral("Ф.И.О. [Падеж][Дательный]"), QStringLiteral("Фамилия [И].[О]."),
                             QStringLiteral("Должность"), QStringLiteral("Должность [Падеж][Родительный]"),
                             QStringLiteral("Должность [Падеж][Дательный]"), QStringLiteral("Окончания дествущ[ий][ая]"),
                             QStringLiteral("Окончания дествущ[его][ая]")};
        // The passport lines follow the nine shared ones, so the comparison of whole lists checks
        // their place as well as their presence.
        if (own)
            expected << QStringLiteral("Серия паспорта") << QStringLiteral("Номер паспорта")
                     << QStringLiteral("Кем выдан паспорта") << QStringLiteral("Дата выдачи паспорта");
        QCOMPARE(lines, expected);
        QCOMPARE(w->ButtonEdit_find->placeholderText(), hint);
        QLabel* empty = w->findChild<QLabel*>(QStringLiteral("LabelEmptyList"));
        QCOMPARE(empty->text(), QStringLiteral("<Нет документов в списке>"));
        QCOMPARE(empty->isVisible(), rows == 0);
        QStringList menu;
        for (QAction* a : w->PopupMenu1->actions())
            menu << a->text();
        QCOMPARE(menu, (QStringList{QStringLiteral("Добавить"), QStringLiteral("Сохранить"), QStringLiteral("Удалить"),
                                    QStringLiteral("Обновить")}));
        QVERIFY(w->dxBarButton1->isEnabled());
        if (rows > 0) {
            // Puts the detail card on a row, so that the picture shows it filled.
            w->ADOQuery_SELECT->first();
            w->resize(640, 680);
            grab(w, own ? QStringLiteral("own") : QStringLiteral("counterparty"));
        } else {
            // the first basis of a counterparty without any
            w->dxBarButton1->click();
            // Counted straight after the click, with no save between: adding alone must store the
            // row, and already under counterparty 5.
            QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_OSNOV_DOC_COMPANY WHERE ID_COMPANY = 5").toInt(), 1);
        }
    }

    // the reference-list right gates the firm's window; the counterparty's does not need it
    void ownGate_data()
    {
        QTest::addColumn<bool>("useSpr");
        QTest::newRow("with the right") << true;
        QTest::newRow("without") << false;
    }
    void ownGate()
    {
        QFETCH(bool, useSpr);
        // Set before the window is opened, so it sees the right from its construction on.
        DataModule1->GeneralRights.UseSpr = useSpr;
        Tfrm_SelectListSprOsnovDoc* w = openOwn();
        QCOMPARE(w->dxBarButton1->isEnabled(), useSpr);
        QCOMPARE(w->dxBarButton3->isEnabled(), useSpr);
        QCOMPARE(w->cxGrid1DBTableView1->editing(), useSpr);
        QCOMPARE(w->cxGridDetail->editing(), useSpr);
        QVERIFY(w->dxBarButton4->isEnabled());
        // This destroys the firm's window, so `w` must not be used from here on. Group 1 has the
        // edit right on counterparties, which is why the checks below expect true even in the run
        // where UseSpr is off.
        Tfrm_SelectListSprOsnovDocCompany* c = openCompany(1, 1);
        QVERIFY(c->dxBarButton1->isEnabled());
        QVERIFY(c->cxGrid1DBTableView1->editing());
    }

    // the search keeps the rows whose name holds the text as typed, the long name too
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("part") << QStringLiteral("верен") << QStringList{QStringLiteral("Доверенности №7"), LongName};
        QTest::newRow("percent") << QStringLiteral("100%") << QStringList{LongName};
        // Taken as typed, these three characters occur only in the tail of LongName, "100%_конец".
        QTest::newRow("underscore") << QStringLiteral("%_к") << QStringList{LongName};
        // No name holds a quote, so the list must come out empty, and the quote must not break the
        // search.
        QTest::newRow("a quote") << QStringLiteral("'") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{QStringLiteral("Устава"), QStringLiteral("Доверенности №7"), LongName};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        Tfrm_SelectListSprOsnovDoc* w = openOwn();
        // The field starts empty, so setting an empty text at once would change nothing and the
        // "empty" run would only see the untouched list. Typing a letter first also shows that a
        // new text replaces the earlier search and does not narrow its result.
        w->ButtonEdit_find->setText(QStringLiteral("у"));
        w->ButtonEdit_find->setText(typed);
        QCOMPARE(shownNames(), shown);
    }

    // a name another own basis has: said, refused, nothing stored; the row back to what
    // is stored. The comparison is the database's, which ignores case; a trailing blank
    // makes another name.
    void ownTwin_data()
    {
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("renamed to another's") << false << "Устава" << true;
        QTest::newRow("new row, another's") << true << "Устава" << true;
        // The same refusal for a name of 3024 characters: row 2 takes the name of row 3.
        QTest::newRow("renamed to the long one") << false << LongName << true;
        QTest::newRow("another case") << false << "устава" << true;
        QTest::newRow("a trailing blank") << false << "Устава " << false;
        // The row being saved must not count as its own twin.
        QTest::newRow("its own name again") << false << "Доверенности №7" << false;
    }
    void ownTwin()
    {
        QFETCH(bool, added);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        Tfrm_SelectListSprOsnovDoc* w = openOwn();
        // Taken before "Добавить", so an added row that stays behind after the refusal makes the
        // final comparison fail.
        const QString before = ownNames();
        if (added) {
            w->dxBarButton1->click();
        } else {
            QVERIFY(w->ADOQuery_SELECT->locate(QStringLiteral("ID_LIST_SPR_OSNOV_DOC"), 2));
        }
        // Read after the click, because an added row has its key only then.
        const int key = w->ADOQuery_SELECT->fieldByName(QStringLiteral("ID_LIST_SPR_OSNOV_DOC")).asInteger();
        w->ADOQuery_SELECT->edit();
        w->ADOQuery_SELECT->fieldByName(QStringLiteral("LIST_OSNOV")).setValue(name);
        // A second changed field shows that the refusal takes back the whole row and not just the
        // name.
        w->ADOQuery_SELECT->fieldByName(QStringLiteral("DIR_NAME")).setValue(QStringLiteral("Новый Н.Н."));
        QVERIFY(w->BarButton_save->isEnabled());
        w->BarButton_save->click();
        QCOMPARE(script.texts(TMessageScript::Info).size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(script.texts(TMessageScript::Info).first(), Tfrm_SelectListSprOsnovDoc::TwinText);
            QCOMPARE(w->ADOQuery_SELECT->state(), ado::DataSetState::Browse);
            // An added row goes back to an empty director, row 2 to its seeded one.
            QCOMPARE(w->ADOQuery_SELECT->fieldByName(QStringLiteral("DIR_NAME")).asString(),
                     added ? QString() : QStringLiteral("Сидоров С.С."));
            w->close();
            QCoreApplication::processEvents();
            // the unnamed new row goes with the window
            QCOMPARE(ownNames(), before);
        } else {
            // Compared exactly, so the trailing blank of "Устава " has to be in the stored text
            // too.
            QCOMPARE(scalar(QStringLiteral("SELECT LIST_OSNOV FROM LIST_SPR_OSNOV_DOC WHERE ID_LIST_SPR_OSNOV_DOC = %1")
                                .arg(key)).toString(), name);
        }
        // the document card's column follows the name
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_OSNOV_DOC WHERE OSNOV_DOC IS DISTINCT FROM LIST_OSNOV").toInt(), 0);
    }

    // a counterparty's rows belong to it even untouched, and two of one name are both stored
    void companyRows()
    {
        Tfrm_SelectListSprOsnovDocCompany* w = openCompany(2, 1);
        // The second pass gives the same name again, which the firm's window would refuse.
        for (int i = 0; i < 2; ++i) {
            w->dxBarButton1->click();
            w->ADOQuery_SELECT->edit();
            // Clears the counterparty on purpose: the save has to put it back, or the count by
            // ID_COMPANY = 2 below misses the row.
            w->ADOQuery_SELECT->fieldByName(QStringLiteral("ID_COMPANY")).setValue(QVariant());
            w->ADOQuery_SELECT->fieldByName(QStringLiteral("LIST_OSNOV")).setValue(QStringLiteral("Доверенности №1"));
            QVERIFY(w->SaveClick());
        }
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_OSNOV_DOC_COMPANY WHERE ID_COMPANY = 2 "
                        "AND LIST_OSNOV = 'Доверенности №1' AND OSNOV_DOC_COMPANY = 'Доверенности №1'").toInt(), 2);
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("Положения"), QStringLiteral("Доверенности №1"),
                                            QStringLiteral("Доверенности №1")}));
    }

    // without the edit right on the counterparty its bases are read only: nothing can be
    // added, changed or deleted
    void companyNoRight()
    {
        // Group 2 has ALL_READ but not ALL_EDIT, so the row is shown and only changing it is
        // closed.
        Tfrm_SelectListSprOsnovDocCompany* w = openCompany(1, 2);
        QCOMPARE(w->VisibleRowCount(), 1);
        QVERIFY(!w->dxBarButton1->isEnabled());
        QVERIFY(!w->dxBarButton3->isEnabled());
        QVERIFY(!w->cxGrid1DBTableView1->editing());
        QVERIFY(!w->cxGridDetail->editing());
        // a change that reaches the rows all the same is refused with the reason
        w->ADOQuery_SELECT->edit();
        // Written straight to the data set, past the grids whose editing is off, so that the save
        // itself has to refuse.
        w->ADOQuery_SELECT->fieldByName(QStringLiteral("DIR_NAME")).setValue(QStringLiteral("Чужой Ч.Ч."));
        w->SaveClick();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{NoRight});
        // Yes is prepared in case the deletion asks, so the row can survive only because the right
        // is missing and not because the answer was no.
        script.answers = {true};
        w->DeleteClick();
        // One value checks both attempts: a stored change would give "Чужой Ч.Ч.", and a deleted
        // row a null, which reads as an empty string.
        QCOMPARE(scalar("SELECT string_agg(coalesce(DIR_NAME, '-'), ',') FROM LIST_SPR_OSNOV_DOC_COMPANY WHERE ID_COMPANY = 1")
                     .toString(), QStringLiteral("Кузнецов К.К."));
    }

    // Enter in a detail line's editor stores the row
    void detailEnter()
    {
        Tfrm_SelectListSprOsnovDoc* w = openOwn();
        QVERIFY(w->ADOQuery_SELECT->locate(QStringLiteral("ID_LIST_SPR_OSNOV_DOC"), 2));
        QTreeView* tree = w->cxGridDetail->treeWidget();
        QModelIndex line;
        // Column 0 holds the caption and column 1 the editor. The caption must match in full,
        // since two other lines also begin with "Должность".
        for (int r = 0; r < tree->model()->rowCount(); ++r)
            if (tree->model()->index(r, 0).data().toString() == QStringLiteral("Должность"))
                line = tree->model()->index(r, 1);
        QVERIFY(line.isValid());
        tree->setCurrentIndex(line);
        tree->edit(line);
        QWidget* editor = w->cxGridDetail->activeEditor();
        QVERIFY(editor);
        // The editor may be a line edit itself or a widget with one inside.
        auto* text = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
        QVERIFY(text);
        text->setText(QStringLiteral("Директор"));
        QTest::keyClick(text, Qt::Key_Return);
        // Polls the table, since the row may be stored only after further events have run.
        QTRY_COMPARE(scalar("SELECT DIR_STATUS FROM LIST_SPR_OSNOV_DOC WHERE ID_LIST_SPR_OSNOV_DOC = 2").toString(),
                     QStringLiteral("Директор"));
        QVERIFY(!w->BarButton_save->isEnabled());
    }

    // the closing gestures: Enter on the grid closes both, a double click only the firm's;
    // a pending row is stored first
    void closing_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("closes");
        QTest::newRow("own, Enter") << true << false << true;
        QTest::newRow("own, double click") << true << true << true;
        QTest::newRow("counterparty, Enter") << false << false << true;
        QTest::newRow("counterparty, double click") << false << true << false;
    }
    void closing()
    {
        QFETCH(bool, own);
        QFETCH(bool, doubleClick);
        QFETCH(bool, closes);
        TBasisListWindow* w = own ? static_cast<TBasisListWindow*>(openOwn()) : openCompany(1, 1);
        w->ADOQuery_SELECT->first();
        w->ADOQuery_SELECT->edit();
        // Left unsaved on purpose, so the value can reach the table only if closing stores it.
        w->ADOQuery_SELECT->fieldByName(QStringLiteral("DIR_NAME_3")).setValue(QStringLiteral("Иванов И.И."));
        grid::TableView* view = w->cxGrid1DBTableView1;
        QTableView* table = view->tableWidget();
        if (doubleClick) {
            // visualRect() gives viewport coordinates, so the double click below goes to the
            // viewport and not to the table widget.
            const QRect cell = table->visualRect(table->model()->index(view->focusedRowIndex(),
                view->columns().indexOf(view->columnByFieldName(QStringLiteral("LIST_OSNOV")))));
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QCOMPARE(!w->isVisible(), closes);
        // Where the window stays open, nothing is said about the pending row, so the table is read
        // only after a close.
        if (closes)
            QCOMPARE(scalar(QStringLiteral("SELECT DIR_NAME_3 FROM %1 WHERE LIST_OSNOV = 'Устава'")
                                .arg(own ? "LIST_SPR_OSNOV_DOC" : "LIST_SPR_OSNOV_DOC_COMPANY")).toString(),
                     QStringLiteral("Иванов И.И."));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below,
// after the class.
QTEST_MAIN(TestSignatoryBases)
#include "tst_signatorybases.moc"
