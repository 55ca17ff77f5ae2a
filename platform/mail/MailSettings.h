#pragma once
// The current user's mail settings: the SMTP server, the sender, the message store.
// Kept in the user's registry key; the SMTP password in the secret store, never in
// clear.
#include <QString>

namespace mail {

enum class Security {
    StartTls = 0,   // plain connection switched to TLS before the login (port 587)
    Tls = 1,        // TLS from the start (port 465)
    None = 2,       // only to a server on this computer (loopback)
};

struct MailSettings {
    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString login;              // empty: the server takes mail without a login
    QString senderAddress;
    QString senderName;
    QString storeRoot;          // the local message store
    QString caFile;             // certificates to trust besides the system's (empty: the system's)
    int timeoutSeconds = 30;

    // the registry key (current user)
    static QString registryKey();
    // the stored settings (defaults where nothing is stored); throws reg::RegistryError
    static MailSettings load();
    // throws reg::RegistryError
    void save() const;

    // the SMTP password (empty when none is stored or it cannot be read with this
    // user's key); throws std::runtime_error when the key file is not private
    static QString password();
    static void setPassword(const QString& password);

    // what is missing or wrong for sending, in Russian; empty when the settings are complete
    QString sendingProblem() const;
    static bool isLoopback(const QString& host);
};

// Whether mail can be used at all: settings complete and the store readable;
// otherwise false with the reason.
class MailService {
public:
    static bool ready(const MailSettings& settings, QString* reason);
};

} // namespace mail
