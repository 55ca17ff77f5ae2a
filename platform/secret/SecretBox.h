#pragma once
// Protecting a secret for the current user, in place of the Windows data-protection
// API: libsodium's secret box with a per-user key file (mode 0600) kept in the
// user's config folder, created on first use.
#include <QByteArray>
#include <QString>
#include <optional>

namespace secret {

// path of the key file ($XDG_CONFIG_HOME/TavrinDesk/secret.key)
QString keyFilePath();
// Throws std::runtime_error (saying how to set its mode right) when the key file exists
// but others may read it or another account owns it; the key is then never used.
// Nothing happens when there is no key file yet.
void checkKeyFile();
// Encrypts with a fresh random nonce; output = nonce + MAC + ciphertext.
// Throws std::runtime_error when the key file cannot be read or created.
QByteArray protect(const QByteArray& plain);
// Returns nothing when the data was not protected with this user's key
// (other user, other machine, damaged text, no key file yet).
// Throws std::runtime_error when the key file exists but cannot be read, is damaged,
// or is not private (see checkKeyFile).
std::optional<QByteArray> unprotect(const QByteArray& data);
// Random bytes from libsodium (for generated passwords and the like).
QByteArray randomBytes(int count);
// A random password of `length` letters and digits.
QString randomPassword(int length = 16);

} // namespace secret
