#pragma once
// Stored forms of the SQL Server password kept in the connection settings:
//  - protected: ProtectedPasswordMarker + Base64 of the password encrypted with the
//    current user's secret key; the only form this program writes;
//  - legacy: StoredPasswordMarker "XXX" + the password scrambled by ScramblePassword;
//  - plain: any other text is the password itself.
#include <QString>

inline const QString StoredPasswordMarker = QStringLiteral("XXX");
inline const QString ProtectedPasswordMarker = QStringLiteral("TDP1:");

// The protected form of a plain password. Throws std::runtime_error when the
// user's secret key cannot be read or created.
QString ProtectPassword(const QString& plain);
// The plain password from any stored form; a protected value that cannot be
// decrypted with this user's key gives empty text.
QString RecoverPassword(const QString& stored);
// begins with the protected-form marker or with "XXX"
bool IsStoredForm(const QString& text);
bool IsProtectedForm(const QString& text);

// Legacy scrambler: every byte of the text (Windows-1251) XOR-ed with one key
// character; the same operation undoes it. Works on the part after "XXX".
QString ScramblePassword(const QString& plain);
QString UnscramblePassword(const QString& scrambled);
