/*
 * Keeps the program running when an event handler throws, and sets its name, shipped settings and
 * Russian locale. Events pass through notify, which hands a caught exception's text to
 * ShowException; that goes to the installed message script, or to a modal box when there is none.
 */
#include "TApplication.h"
#include "ErrorText.h"
#include "MessageSeam.h"
#include "registry/Registry.h"
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("TavrinDesk"));
    setApplicationDisplayName(QStringLiteral("Tavrin CRM"));
    setApplicationVersion(QStringLiteral("8.1.0"));
    setOrganizationName(QStringLiteral("TavrinDesk"));
    // the machine-wide settings the build ships (help, templates), for a machine whose
    // administrator put none under /etc/xdg
    reg::Registry::setShippedMachineFile(QDir(applicationDirPath()).filePath(QLatin1String(ShippedMachineFile)));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(ExceptionText(e));
    } catch (...) {
        // Something not derived from std::exception carries no text to read, so the message is
        // empty.
        ShowException(QString());
    }
    // The event counts as not handled after an exception.
    return false;
}

void TApplication::ShowException(const QString& message)
{
    if (TMessageScript* script = CurrentMessageScript()) {
        script->said.push_back({TMessageScript::Plain, message});
        return;
    }
    QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
}

void TApplication::InstallTranslators()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The application owns the translator, which is installed only when its file loads.
    auto* qt = new QTranslator(this);
    if (qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
}
