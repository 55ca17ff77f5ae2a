// The server's rules of stock documents over a real PostgreSQL, through the program's
// login: the numeric part of a number; a number unique per type, own requisites (none
// equal none) and year outside the bin, on insert and on a changed update; two users
// storing one number at once; the check at commit of a final outgoing document against
// the minimum quantity, two users taking the same good at once, a line of a final
// document raised from elsewhere; a header refused for missing items.
#include "DataModuleTestBase.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Decimal.h"
#include <QtTest>
#include <atomic>
#include <thread>

class TestStockDocRules : public DataModuleTestBase {
    Q_OBJECT

    ado::Connection* conn() { return DataModule1->ADOConnection1; }

    // ADD_LIST_STOCK_DOC of a document of `type` numbered `num` dated `date` with own
    // requisites `requis` (0: none), counterparty 1, in `state`
    static QString addSql(int type, const QString& num, const QString& date, int requis, int state = 2)
    {
        return QStringLiteral("SELECT dbo.ADD_LIST_STOCK_DOC(1, NULL, %1, %2, 1, 1, 1, NULL, '%3', NULL, '%4', NULL, "
                              "%5, NULL, NULL, NULL, NULL, NULL, NULL)")
            .arg(type)
            .arg(state)
            .arg(num, date, requis ? QString::number(requis) : QStringLiteral("NULL"));
    }
    // the error text of running sql on the program's connection; empty when it passed
    QString errorOf(const QString& sql)
    {
        try {
            testdb::exec(conn(), sql);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QString remains(int good)
    {
        return testdb::scalar(conn(), QStringLiteral("SELECT dbo.GET_REMAINS_TOVAR(%1, NULL)").arg(good))
            .value<ado::Decimal>()
            .toString();
    }
    int state(int doc)
    {
        return scalar(QStringLiteral("SELECT ID_STOCK_DOC_STATE FROM LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = %1")
                          .arg(doc))
            .toInt();
    }
    // an outgoing draft of `qnt` of good 1; its key
    int outgoingDraft(const QString& num, const QString& qnt)
    {
        const int id = testdb::scalar(conn(), addSql(2, num, QStringLiteral("2026-05-10"), 0)).toInt();
        testdb::exec(conn(), QStringLiteral("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) "
                                            "VALUES (%1, 1, %2)").arg(id).arg(qnt));
        return id;
    }
    static QString makeFinal(int doc)
    {
        return QStringLiteral("UPDATE LIST_STOCK_DOC SET ID_STOCK_DOC_STATE = 1 WHERE ID_LIST_STOCK_DOC = %1").arg(doc);
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(nullptr);
        exec(QStringLiteral(
            "INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной');"
            "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED) VALUES "
            " (1, 'Приходная', 1, 1), (2, 'Расходная', 2, 1), (3, 'Перемещение', 3, 1), (4, 'Остатки', 4, 1),"
            " (5, 'Резерв', 5, 1);"
            "INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Проведен', 1), "
            " (2, 'Черновик', 0);"
            "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'ООО Ромашка');"
            "INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME) VALUES (1, 'Мы'), (2, 'Мы-2');"));
    }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        exec(QStringLiteral("TRUNCATE LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR, LIST_TOVAR RESTART IDENTITY;"
                            "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, MIN_QNT) VALUES (1, 'Болт', NULL), "
                            " (2, 'Гайка', 5);"
                            "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, "
                            " DATE_DOC, NUM_DOC, ID_COMPANY) VALUES (1000, 1, 1, '2026-01-01', 'П-1', 1);"
                            "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES "
                            " (1000, 1, 10), (1000, 2, 7);"));
    }
    void cleanup() { endTest(); }

    void numericPart_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters and zeros before") << "Р-0012" << "12";
        QTest::newRow("first run only") << "12/2024" << "12";
        QTest::newRow("no digits") << "abc" << "0";
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("zeros only") << "000" << "0";
        QTest::newRow("twenty digits") << "№12345678901234567890" << "12345678901234567890";
    }
    void numericPart()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        QCOMPARE(testdb::scalar(conn(), QStringLiteral("SELECT dbo.GET_NUMBERDOC(:N)"), {number}).toString(), expected);
        // what the latest-number query does with it never fails
        QVERIFY(testdb::scalar(conn(), QStringLiteral("SELECT dbo.GET_NUMBERDOC(:N)::numeric"), {number}).isValid());
    }

    // a second document with the same number is refused only for the same type, own
    // requisites and year outside the bin
    void numberUniqueOnInsert_data()
    {
        QTest::addColumn<QString>("first");     // SQL storing the first document (or more)
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refused");
        const QString d = QStringLiteral("2026-03-01");
        QTest::newRow("same type, requisites, year") << addSql(1, "15", d, 1) << addSql(1, "15", "2026-11-30", 1) << true;
        QTest::newRow("case does not make it another") << addSql(1, "A-15", d, 1) << addSql(1, "a-15", d, 1) << true;
        QTest::newRow("both without requisites") << addSql(1, "15", d, 0) << addSql(1, "15", d, 0) << true;
        QTest::newRow("other requisites") << addSql(1, "15", d, 1) << addSql(1, "15", d, 2) << false;
        QTest::newRow("requisites against none") << addSql(1, "15", d, 1) << addSql(1, "15", d, 0) << false;
        QTest::newRow("other type") << addSql(1, "15", d, 1) << addSql(2, "15", d, 1) << false;
        QTest::newRow("other year") << addSql(1, "15", d, 1) << addSql(1, "15", "2025-12-31", 1) << false;
        QTest::newRow("the first in the bin") << addSql(1, "15", d, 1) + QStringLiteral(
                                                     "; UPDATE LIST_STOCK_DOC SET TRASH = 1 WHERE NUM_DOC = '15'")
                                              << addSql(1, "15", d, 1) << false;
    }
    void numberUniqueOnInsert()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, refused);
        for (const QString& s : first.split(QStringLiteral("; ")))
            testdb::exec(conn(), s);
        const int before = scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC")).toInt();
        const QString error = errorOf(second);
        if (refused) {
            QVERIFY2(error.contains(QStringLiteral("Данный тип документа с таким номером уже существует, увеличите "
                                                   "порядковый номер документа.")),
                     qPrintable(error));
            QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC")).toInt(), before);
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    // an update refuses a number taken by another document, keeps its own, and lets a
    // duplicate stored earlier stay when the number is not touched
    void numberUniqueOnUpdate()
    {
        const int a = testdb::scalar(conn(), addSql(1, "15", "2026-03-01", 0)).toInt();
        const int b = testdb::scalar(conn(), addSql(1, "16", "2026-03-01", 0)).toInt();
        auto update = [&](int id, const QString& num, const QString& comment) {
            return errorOf(QStringLiteral("SELECT dbo.UPDATE_LIST_STOCK_DOC(%1, 1, NULL, 1, 2, 1, 1, '%2', NULL, "
                                          "'2026-03-01', '%3', NULL, NULL, NULL, NULL, NULL, NULL)")
                               .arg(id)
                               .arg(num, comment));
        };
        QVERIFY(update(b, QStringLiteral("15"), QString()).contains(QStringLiteral("таким номером уже существует")));
        QCOMPARE(scalar(QStringLiteral("SELECT NUM_DOC FROM LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = %1").arg(b))
                     .toString(),
                 QStringLiteral("16"));
        QCOMPARE(update(a, QStringLiteral("15"), QStringLiteral("своя")), QString());
        // an old duplicate: saving something else passes
        exec(QStringLiteral("UPDATE LIST_STOCK_DOC SET NUM_DOC = '15' WHERE ID_LIST_STOCK_DOC = %1").arg(b));
        QCOMPARE(update(b, QStringLiteral("15"), QStringLiteral("примечание")), QString());
    }

    void headerRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        const QString tail = QStringLiteral(", NULL, '2026-03-01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        QTest::newRow("no type") << "SELECT dbo.ADD_LIST_STOCK_DOC(1, NULL, NULL, 2, 1, 1, 1, NULL, '1'" + tail
                                 << "Не указан тип складского документа.";
        QTest::newRow("blank number") << "SELECT dbo.ADD_LIST_STOCK_DOC(1, NULL, 1, 2, 1, 1, 1, NULL, '   '" + tail
                                      << "Не указан номер складского документа.";
        QTest::newRow("129 characters") << "SELECT dbo.ADD_LIST_STOCK_DOC(1, NULL, 1, 2, 1, 1, 1, NULL, '"
                                               + QString(129, QLatin1Char('9')) + "'" + tail
                                        << "Номер складского документа длиннее 128 знаков.";
        QTest::newRow("counterparty removed") << "SELECT dbo.ADD_LIST_STOCK_DOC(1, NULL, 1, 2, 1, 1, 77, NULL, '1'" + tail
                                              << "Контрагент складского документа не найден: возможно, он удалён.";
    }
    void headerRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QVERIFY2(errorOf(sql).contains(message), qPrintable(errorOf(sql)));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC")).toInt(), 1);
    }

    // two users storing "15" of one type, year and requisites at once: the second waits
    // for the first and is refused
    void numberTwoUsers()
    {
        QString secondError;
        std::atomic<bool> done{false};
        {
            ado::Transaction first(*conn());
            testdb::exec(conn(), addSql(1, "15", "2026-03-01", 1));
            std::thread other([&] {
                auto c = testdb::openConnection(db);
                try {
                    testdb::exec(c.get(), addSql(1, "15", "2026-06-01", 1));
                } catch (const std::exception& e) {
                    secondError = QString::fromUtf8(e.what());
                }
                c->close();
                done = true;
            });
            QTest::qWait(500);
            QVERIFY2(!done, "the second user did not wait for the first");
            first.commit();
            other.join();
        }
        QVERIFY2(secondError.contains(QStringLiteral("таким номером уже существует")), qPrintable(secondError));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC WHERE NUM_DOC = '15'")).toInt(), 1);
    }

    // making an outgoing document final: refused at commit when a good would fall below its
    // minimum (none: zero), the document left as it was
    void finalOutgoing_data()
    {
        QTest::addColumn<int>("good");
        QTest::addColumn<QString>("qnt");
        QTest::addColumn<bool>("refused");
        QTest::newRow("10 less 6, no minimum") << 1 << "6" << false;
        QTest::newRow("10 less 10, no minimum") << 1 << "10" << false;
        QTest::newRow("10 less 11: below zero") << 1 << "11" << true;
        QTest::newRow("7 less 2, minimum 5") << 2 << "2" << false;
        QTest::newRow("7 less 3, minimum 5") << 2 << "3" << true;
    }
    void finalOutgoing()
    {
        QFETCH(int, good);
        QFETCH(QString, qnt);
        QFETCH(bool, refused);
        const int doc = testdb::scalar(conn(), addSql(2, "1", "2026-05-10", 0)).toInt();
        testdb::exec(conn(), QStringLiteral("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) "
                                            "VALUES (%1, %2, %3)").arg(doc).arg(good).arg(qnt));
        const QString error = errorOf(makeFinal(doc));
        QCOMPARE(!error.isEmpty(), refused);
        if (refused) {
            QVERIFY2(error.contains(QStringLiteral("остаток по которым после закрытия документа станет меньше "
                                                   "минимального")),
                     qPrintable(error));
            QCOMPARE(state(doc), 2);
        } else {
            QCOMPARE(state(doc), 1);
        }
    }

    // two outgoing documents each taking 6 of 10 made final at once: one final, the other
    // refused and unchanged, remains 4 - whether the first had already checked (and holds
    // the good) or not yet when the second commits
    void finalTwoUsers_data()
    {
        QTest::addColumn<bool>("firstCheckedEarly");
        QTest::newRow("the first checks at its commit") << false;
        QTest::newRow("the first checked and holds the good") << true;
    }
    void finalTwoUsers()
    {
        QFETCH(bool, firstCheckedEarly);
        const int a = outgoingDraft(QStringLiteral("1"), QStringLiteral("6"));
        const int b = outgoingDraft(QStringLiteral("2"), QStringLiteral("6"));
        QString firstError, secondError;
        std::atomic<bool> done{false};
        {
            ado::Transaction first(*conn());
            testdb::exec(conn(), makeFinal(a));
            if (firstCheckedEarly)
                testdb::exec(conn(), QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
            std::thread other([&] {
                auto c = testdb::openConnection(db);
                try {
                    testdb::exec(c.get(), makeFinal(b));
                } catch (const std::exception& e) {
                    secondError = QString::fromUtf8(e.what());
                }
                c->close();
                done = true;
            });
            if (firstCheckedEarly) {
                QTest::qWait(500);
                QVERIFY2(!done, "the second user did not wait for the good");
            } else {
                while (!done)
                    QTest::qWait(20);
            }
            try {
                first.commit();
            } catch (const std::exception& e) {
                firstError = QString::fromUtf8(e.what());
            }
            other.join();
        }
        QVERIFY2(firstError.isEmpty() != secondError.isEmpty(), qPrintable(firstError + " | " + secondError));
        QCOMPARE(state(a) + state(b), 3);   // one final (1), one draft (2)
        QCOMPARE(remains(1), QStringLiteral("4.0000"));
    }

    // a line of a final outgoing document raised from another list (a plain update):
    // refused when the good would fall below zero; lowered: passes
    void finalLineRaised()
    {
        const int doc = outgoingDraft(QStringLiteral("1"), QStringLiteral("6"));
        QCOMPARE(errorOf(makeFinal(doc)), QString());
        const QString raise = QStringLiteral("UPDATE LIST_STOCK_DOC_TOVAR SET QNT = %1 WHERE ID_LIST_STOCK_DOC = %2");
        QVERIFY(errorOf(raise.arg(11).arg(doc)).contains(QStringLiteral("меньше минимального")));
        QCOMPARE(remains(1), QStringLiteral("4.0000"));
        QVERIFY(errorOf(QStringLiteral("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) "
                                       "VALUES (%1, 1, 5)").arg(doc))
                    .contains(QStringLiteral("меньше минимального")));
        QCOMPARE(errorOf(raise.arg(2).arg(doc)), QString());
        QCOMPARE(remains(1), QStringLiteral("8.0000"));
        // saving the final header again (same state) does not check it anew
        exec(QStringLiteral("UPDATE LIST_TOVAR SET MIN_QNT = 9 WHERE ID_TOVAR = 1"));
        QCOMPARE(errorOf(makeFinal(doc)), QString());
    }
};

QTEST_MAIN(TestStockDocRules)
#include "tst_stockdocrules.moc"
