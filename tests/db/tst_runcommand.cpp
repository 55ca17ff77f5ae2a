// The README's run command on a machine without a display: the set-up is done, the
// administrator's password is printed so that it stands out, and the command says that
// the program needs a graphical session instead of failing in the windowing system;
// then the password reset and the stop of the private server.
#include "TestDatabase.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Run = testdb::ToolRun;

class TestRunCommand : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // the environment of a new user's shell without a display; the private database
    // and the settings go to the test's folder
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("TAVRIN_DATA_ROOT"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_dir.filePath(QStringLiteral("etc")));
        env.insert(QStringLiteral("TAVRIN_BUILD_DIR"), QStringLiteral(TAVRIN_BUILD_ROOT));
        return env;
    }

    Run run(const QStringList& args = {}, const QString& buildDir = QStringLiteral(TAVRIN_BUILD_ROOT))
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("TAVRIN_BUILD_DIR"), buildDir);
        return testdb::runProgram(QStringLiteral("bash"),
                                  QStringList{QStringLiteral(TAVRIN_SOURCE_DIR) + QStringLiteral("/scripts/run.sh")} + args,
                                  env, 300000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // the server of the private database runs as "postgres" when the tests run as root
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    void cleanupTestCase() { run({QStringLiteral("--stop")}); }

    void withoutDisplay()
    {
        // first run: the set-up, the password on a line of its own, then the plain words
        Run r = run();
        const QString all = r.out + r.err;
        QCOMPARE(r.exitCode, 3);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\n\\nadmin password: ([A-Za-z0-9]{12})\\n\\n")).match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        QVERIFY2(r.err.contains(QStringLiteral("The program was not started: it needs a graphical session")),
                 qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("    bash scripts/run.sh\n")));
        QVERIFY(all.contains(QStringLiteral("stop it with: bash scripts/run.sh --stop")));
        QVERIFY(all.contains(QStringLiteral("log: ") + m_dir.filePath(QStringLiteral("data/pgdata/server.log"))));
        QVERIFY(!all.contains(QStringLiteral("could not connect to display")));
        QVERIFY(!all.contains(QStringLiteral("Aborted")));
        // the connection settings were stored for the user
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("config/TavrinDesk/registry.ini"))));

        // again: the database is there, no new administrator, the same words
        r = run();
        QCOMPARE(r.exitCode, 3);
        QVERIFY(!r.out.contains(QStringLiteral("password:")));
        QVERIFY(r.err.contains(QStringLiteral("it needs a graphical session")));
    }

    void startsOnAScreen()
    {
        // the program itself on a screen (offscreen here): it builds its windows and
        // waits in the login window instead of dying on the way
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TAVRIN_BUILD_ROOT) + QStringLiteral("/tavrindesk"), {});
        QVERIFY(program.waitForStarted());
        const bool ended = program.waitForFinished(8000);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        program.kill();
        program.waitForFinished();
        QVERIFY2(!ended, qPrintable(QStringLiteral("the program ended at start (exit %1): %2")
                                        .arg(program.exitCode()).arg(err)));
    }

    void passwordResetAndStop()
    {
        Run r = run({QStringLiteral("--set-password"), QStringLiteral("admin")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(QRegularExpression(QStringLiteral("\\n\\nadmin password: [A-Za-z0-9]{12}\\n\\n")).match(r.out).hasMatch(),
                 qPrintable(r.out + r.err));
        r = run({QStringLiteral("--set-password"), QStringLiteral("nobody")});
        QVERIFY(r.exitCode != 0);
        QVERIFY(r.err.contains(QStringLiteral("no user has the login \"nobody\"")));

        // stopping builds nothing: a build folder that is not there stays so
        const QString noBuild = m_dir.filePath(QStringLiteral("no-build"));
        r = run({QStringLiteral("--stop")}, noBuild);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("is stopped")), qPrintable(r.out + r.err));
        QVERIFY(!QFileInfo::exists(noBuild));
        r = run({QStringLiteral("--stop")});
        QVERIFY(r.out.contains(QStringLiteral("is not running")));
        r = run({QStringLiteral("--no-such-option")});
        QCOMPARE(r.exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestRunCommand)
#include "tst_runcommand.moc"
