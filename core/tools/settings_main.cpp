// tavrindesk-settings: reads and stores the program's connection settings for the
// run command (scripts/run.sh).
//   check                       exit 0: the stored settings reach a database;
//                               1: stored but unreachable; 2: nothing stored.
//                               Prints the stored server and database.
//   store --server S --base B --user U --password-env VAR [--sslmode M]
//                               stores database-login settings; the password is read
//                               from the environment variable and stored protected;
//                               M is the connection's encryption (empty: prefer).
#include "StoredPassword.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Connection.h"
#include "registry/Registry.h"
#include <QCoreApplication>
#include <QTextStream>

namespace {

// One stream for the whole run, built at first use; text still buffered is flushed when it is
// destroyed at exit.
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// Returns the argument that follows name, or an empty string when name is absent or comes last:
// "store --server db1 --base" gives db1 for the server and nothing for the base, which store then
// refuses.
QString option(const QStringList& args, const QString& name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

int check()
{
    reg::Registry user(reg::Root::CurrentUser);
    if (!user.keyExists(Tfrm_ConectWindow::UserKey) || !user.openKey(Tfrm_ConectWindow::UserKey, false))
        return 2;
    const QString server = user.readString(QStringLiteral("SERVER"));
    const QString base = user.readString(QStringLiteral("BASE"));
    // Only both values empty count as nothing stored; with just one of them the connection is
    // still tried.
    if (server.isEmpty() && base.isEmpty())
        return 2;
    QTextStream(stdout) << server << '\n' << base << '\n';
    // Stays at 2, the database login that store writes, when TIP_CONECT cannot be read as a
    // number.
    int mode = 2;
    try {
        mode = user.readInteger(QStringLiteral("TIP_CONECT"));
    } catch (const std::exception&) {
    }
    // PAS_USE holds the protected form while SettingsFor takes the plain password, so it is
    // recovered on the way in.
    ado::ConnectionSettings s = Tfrm_ConectWindow::SettingsFor(
        mode, server, base, user.readString(QStringLiteral("USER_USE")),
        RecoverPassword(user.readString(QStringLiteral("PAS_USE"))), user.readString(QStringLiteral("SSLMODE")));
    // Limits the wait for a server that does not answer, since the run command waits for this exit
    // code.
    s.connectTimeoutSec = 5;
    try {
        ado::Connection c;
        // The settings have to be in place before open(), whose exception is what leads to exit
        // code 1; 0 is returned only after both open and close have succeeded.
        c.setSettings(s);
        c.open();
        c.close();
        return 0;
    } catch (const std::exception& e) {
        err() << "stored settings do not reach the database: " << e.what() << '\n';
        return 1;
    }
}

int store(const QStringList& args)
{
    const QString server = option(args, QStringLiteral("--server"));
    const QString base = option(args, QStringLiteral("--base"));
    const QString login = option(args, QStringLiteral("--user"));
    const QString passwordVar = option(args, QStringLiteral("--password-env"));
    // Checked before the registry is touched, so a refused call leaves the stored settings as they
    // were.
    if (server.isEmpty() || base.isEmpty() || login.isEmpty() || passwordVar.isEmpty()) {
        err() << "store needs --server, --base, --user and --password-env\n";
        return 2;
    }
    // The command line carries only the variable's name, which keeps the password itself out of
    // the process list.
    const QString password = qEnvironmentVariable(passwordVar.toLocal8Bit().constData());
    reg::Registry user(reg::Root::CurrentUser);
    if (!user.openKey(Tfrm_ConectWindow::UserKey, true)) {
        err() << "cannot create the settings key\n";
        return 1;
    }
    user.writeString(QStringLiteral("SERVER"), server);
    user.writeString(QStringLiteral("BASE"), base);
    user.writeInteger(QStringLiteral("TIP_CONECT"), 2);
    user.writeString(QStringLiteral("USER_USE"), login);
    user.writeString(QStringLiteral("PAS_USE"), ProtectPassword(password));
    // Without the option the stored SSLMODE stays as it is; the option with nothing after it
    // writes an empty value, which means prefer.
    if (args.contains(QStringLiteral("--sslmode")))
        user.writeString(QStringLiteral("SSLMODE"), option(args, QStringLiteral("--sslmode")));
    // Written only when absent, so storing the settings again keeps a login name that is already
    // there.
    if (!user.valueExists(QStringLiteral("LOGIN")))
        user.writeString(QStringLiteral("LOGIN"), QStringLiteral("admin"));
    user.closeKey();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so index 0 is the command; value(0) gives an empty string when there
    // are no arguments, and control falls through to the usage text.
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == QLatin1String("check"))
            return check();
        if (args.value(0) == QLatin1String("store"))
            return store(args);
    } catch (const std::exception& e) {
        err() << e.what() << '\n';
        return 1;
    }
    err() << "usage: tavrindesk-settings check | store --server S --base B --user U --password-env VAR "
             "[--sslmode M]\n";
    return 2;
}
