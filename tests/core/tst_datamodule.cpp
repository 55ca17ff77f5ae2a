// The data module: its state after construction and the forwarding of the
// connection's events to the main window.
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include <QTest>
#include <stdexcept>

namespace {
struct RecordingMainWindow : TMainWindowLink {
    QStringList calls;
    bool failOnConnect = false;
    void ADOConnection1AfterConnect(QObject*) override
    {
        calls << "AfterConnect";
        if (failOnConnect)
            throw std::runtime_error("set-up failed");
    }
    void ADOConnection1BeforeDisconnect(QObject*) override { calls << "BeforeDisconnect"; }
    void ADOConnection1AfterDisconnect(QObject*) override { calls << "AfterDisconnect"; }
};
} // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stateAfterConstruction()
    {
        TDataModule1 dm;
        QCOMPARE(dm.objectName(), QStringLiteral("DataModule1"));
        QCOMPARE(dm.ColorScheme, 1);
        QVERIFY(!dm.LoadRam);
        QCOMPARE(dm.SessionRowId, 0);
        QVERIFY(!dm.CustomFieldsBuilt);
        QVERIFY(!dm.ADOConnection1->connected());
        QCOMPARE(dm.ADOConnection1->commandTimeout(), 300);
        QCOMPARE(dm.ADOConnection1->connectionTimeout(), 50);
    }

    void eventsReachTheMainWindow()
    {
        RecordingMainWindow main;
        MainWindowLink = &main;
        TDataModule1 dm;
        const ado::ConnectionSettings s = testdb::freshDatabase();
        dm.ADOConnection1->setSettings(s);
        dm.ADOConnection1->open();
        dm.ADOConnection1->close();
        dm.ADOConnection1->close();   // closing a closed connection runs nothing
        QCOMPARE(main.calls, QStringList({"AfterConnect", "BeforeDisconnect", "AfterDisconnect"}));

        // whatever the main window's handler raises reaches the code that opened the connection
        main.failOnConnect = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, dm.ADOConnection1->open());
        main.failOnConnect = false;
        dm.ADOConnection1->close();
        MainWindowLink = nullptr;
    }
};

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
