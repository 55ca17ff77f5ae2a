// The standard message and question windows, driven as a user would.
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestEnv.h"
#include "Tfrm_SetQuery.h"
#include "Tfrm_TempMessage.h"
#include "ui_Tfrm_SetQuery.h"
#include "ui_Tfrm_TempMessage.h"
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// runs `act` on the modal window once it is up
void whenModal(const std::function<void(QWidget*)>& act)
{
    // The zero timer fires only once an event loop runs, here the loop the modal window starts
    // inside the call under test. So whenModal comes before that call, and whatever `act` captures
    // by reference must live until the window has closed.
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        act(QApplication::activeModalWidget());
    });
}
} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testcore::createGlobalDataModule(); }
    void cleanupTestCase() { testcore::deleteGlobalDataModule(); }

    void askYesNo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter answers no") << "enter" << false;
        QTest::newRow("close box answers no") << "close" << false;
        QTest::newRow("Да") << "yes" << true;
        QTest::newRow("Нет") << "no" << false;
    }
    void askYesNo()
    {
        QFETCH(QString, action);
        QFETCH(bool, answer);
        QString shown;
        // A failed QVERIFY in here returns from the lambda only, not from the test function.
        whenModal([&](QWidget* w) {
            auto* q = qobject_cast<Tfrm_SetQuery*>(w);
            QVERIFY(q);
            shown = q->ui->Memo1->toPlainText();
            testenv::grabTo(w, "question_window.png");
            if (action == "enter")
                QTest::keyClick(w, Qt::Key_Return);
            else if (action == "close")
                w->close();
            else if (action == "yes")
                QTest::mouseClick(q->ui->cxButton1, Qt::LeftButton);
            else
                QTest::mouseClick(q->ui->cxButton2, Qt::LeftButton);
        });
        // The call blocks until the lambda has closed the window, so `shown` is already filled
        // when the next line reads it.
        QCOMPARE(DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")), answer);
        QCOMPARE(shown, QStringLiteral("Удалить запись ?"));
        QVERIFY(frm_SetQuery == nullptr);   // the window is gone, and so is its global
    }

    void infoMessageClosesOnEnter()
    {
        QString shown;
        QSize size;
        whenModal([&](QWidget* w) {
            auto* m = qobject_cast<Tfrm_TempMessage*>(w);
            QVERIFY(m);
            shown = m->MemoText();
            testenv::grabTo(w, "message_window.png");
            // The size is copied while the window is up, because by the time it is compared the
            // window has been closed and its global pointer cleared.
            size = m->size();
            QCOMPARE(m->windowTitle(), QStringLiteral("[Информация]"));
            QTest::keyClick(w, Qt::Key_Return);
        });
        DataModule1->ShowInfoMessage(QStringLiteral("Строка 1\nСтрока 2"));
        QCOMPARE(shown, QStringLiteral("Строка 1\nСтрока 2"));
        QCOMPARE(size, QSize(350, 220));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(frm_TempMessage == nullptr);
    }

    void scriptRecordsAndAnswers()
    {
        // With a script installed the calls return without a window, so no whenModal is needed
        // here.
        testcore::ScopedMessageScript script;
        // There is one answer for two questions: "first" uses up the true, and "second" finds
        // nothing left and gets false.
        script.answers = {true};
        QVERIFY(DataModule1->AskYesNo("first"));
        QVERIFY(!DataModule1->AskYesNo("second"));   // nothing scripted: "Нет"
        DataModule1->ShowInfoMessage("info");
        DataModule1->ShowPlainMessage("plain");
        // Texts are kept per kind, in the order they were said, so the info and plain messages do
        // not show up among the questions.
        QCOMPARE(script.texts(TMessageScript::Question), QStringList({"first", "second"}));
        QCOMPARE(script.texts(TMessageScript::Info), QStringList({"info"}));
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList({"plain"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
