/*
 * Gives a test process private configuration folders, offscreen screens, memory figures, pictures
 * and a way to answer modal dialogs. isolateConfig replaces one shared temporary directory, and
 * the folder getters and the registry writers depend on the paths it sets, so it comes before
 * them. whenModalShows is armed before the call that opens a dialog and acts from a timer inside
 * that dialog's modal loop.
 */
#include "TestEnv.h"
#include <QImage>
#include "registry/Registry.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QVariant>
#include <QWidget>

namespace testenv {

// Returned by reference so that isolateConfig can replace it; the folder is removed when the
// static is destroyed at exit.
static std::unique_ptr<QTemporaryDir>& tempDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

QString isolateConfig()
{
    // Assigning a new directory deletes the previous one with its files, so settings of an earlier
    // call do not carry over.
    tempDir() = std::make_unique<QTemporaryDir>();
    const QString root = tempDir()->path();
    QDir().mkpath(root + QStringLiteral("/user"));
    QDir().mkpath(root + QStringLiteral("/system"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/user")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/system")));
    return root;
}

QString userConfigDir() { return tempDir() ? tempDir()->path() + QStringLiteral("/user") : QString(); }
QString systemConfigDir() { return tempDir() ? tempDir()->path() + QStringLiteral("/system") : QString(); }

static void writeSystemEntry(const QString& entry, const QVariant& value)
{
    // a machine value of the test goes to its own system folder, never into the shipped
    // defaults of the build (which every test and a second run read)
    const QString shipped = reg::Registry::shippedMachineFile();
    // While a shipped file is set, fileName answers with it for the machine root. It is cleared
    // for this one question and put back before anything is written.
    reg::Registry::setShippedMachineFile(QString());
    const QString file = reg::Registry::fileName(reg::Root::LocalMachine);
    reg::Registry::setShippedMachineFile(shipped);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings s(file, QSettings::IniFormat);
    s.setValue(entry, value);
    // Writes the file now, so that a reader opening it next finds the value.
    s.sync();
}

void writeSystemValue(const QString& key, const QString& name, const QVariant& value)
{
    // the same layout as the registry layer: group of the key, one entry per value
    writeSystemEntry(reg::Registry::settingsGroup(key) + QLatin1Char('/') + name, value);
}

void createSystemKey(const QString& key)
{
    // An INI group exists only through its entries, so a key without values needs the marker.
    writeSystemEntry(reg::Registry::settingsGroup(key) + QLatin1Char('/') + reg::Registry::keyMarker(), QString());
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // "VmRSS:   51234 kB" loses its six-character label, is trimmed to "51234 kB", and its first
    // part gives 51234.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void keepPicture(const QImage& picture, const QString& fileName)
{
    // Checked even when no folder is set, so an empty picture fails the test in ordinary runs too.
    QVERIFY(!picture.isNull());
    const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(picture.save(QDir(dir).filePath(fileName)));
}

void grabTo(QWidget* widget, const QString& fileName)
{
    keepPicture(widget->grab().toImage(), fileName);
}

void whenModalShows(std::function<bool(QWidget*)> isTarget, std::function<void(QWidget*)> action, bool& done)
{
    done = false;
    auto* poll = new QTimer;
    poll->setInterval(10);
    // The callables are copied into the lambda, but done is held by reference and must outlive the
    // wait.
    QObject::connect(poll, &QTimer::timeout, [poll, isTarget, action, &done] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !isTarget(dialog))
            return;
        // Stopped before the action, which may run an event loop itself; another tick there would
        // start the action again on the same dialog.
        poll->stop();
        poll->deleteLater();
        action(dialog);
        dialog->reject();
        done = true;
    });
    poll->start();
}

void useOffscreenScreens(std::initializer_list<Screen> screens)
{
    // the configuration file lives as long as the process
    static QTemporaryDir dir;
    // Each screen becomes one JSON object; two screens side by side are, say, x 0 and x 1920, both
    // 1920 wide.
    QStringList entries;
    for (const Screen& s : screens)
        entries << QStringLiteral("{\"name\": \"%1\", \"x\": %2, \"y\": %3, \"width\": %4, \"height\": %5, "
                                  "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}")
                       .arg(QLatin1String(s.name)).arg(s.x).arg(s.y).arg(s.width).arg(s.height);
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(config));
    file.write(QStringLiteral("{\"screens\": [%1]}").arg(entries.join(QStringLiteral(", "))).toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
}

} // namespace testenv
