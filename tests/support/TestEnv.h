#pragma once
// Test isolation helpers: private config folders for the registry layer.
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QTranslator>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>

class QTemporaryDir;
class QImage;
class QWidget;

namespace testenv {

// Points XDG_CONFIG_HOME and XDG_CONFIG_DIRS at fresh folders of a temporary
// directory that lives until the next call or the end of the process.
// Returns the temporary root; user config = root/user, machine config = root/system.
QString isolateConfig();
QString userConfigDir();
QString systemConfigDir();
// writes a machine-wide value (the registry layer itself never writes there)
void writeSystemValue(const QString& key, const QString& name, const QVariant& value);
// creates a machine-wide key without values
void createSystemKey(const QString& key);
// resident memory of this process in kB (VmRSS of /proc/self/status; 0 when unknown)
long residentKb();
// Grabs the widget (the picture must not be empty) and, when TAVRIN_GRAB_DIR names a
// folder, keeps it there under fileName (e.g. "login_window.png").
void grabTo(QWidget* widget, const QString& fileName);
// Before the application object exists: the offscreen platform gets these screens, each
// {name, x, y, width, height} at 96 dpi (the default is one screen of 800 x 600).
struct Screen {
    const char* name;
    int x, y, width, height;
};
void useOffscreenScreens(std::initializer_list<Screen> screens);
// keeps a picture the same way (a printed page, say), when TAVRIN_GRAB_DIR is set
void keepPicture(const QImage& picture, const QString& fileName);
// Waits (polling the event loop) for the first visible modal dialog that isTarget
// accepts, runs `action` on it inside its modal loop, then closes it as its close box
// would (reject). `done` turns true afterwards.
void whenModalShows(std::function<bool(QWidget*)> isTarget, std::function<void(QWidget*)> action, bool& done);

// A translator that answers every text with its context in front ("grid|Customize..."),
// so that a test sees which context asked for a text.
class ContextTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(source);
    }
};

// Takes the addresses the program hands the desktop to open, in place of the desktop
// (QDesktopServices::setUrlHandler(scheme, &catcher, "open")).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

} // namespace testenv
