/*
 * Keeps secrets encrypted on disk-safe bytes with libsodium's secretbox, under a key stored in a
 * per-user file, and hands out random bytes and passwords. protect() loads the key, creating the
 * file on first use, and packs nonce, MAC and ciphertext into one array; unprotect() takes that
 * array apart and does not create a key. Both load it through readKey(), which checks owner and
 * mode before reading. Trouble with the key file is thrown as std::runtime_error, while data that
 * fails authentication gives an empty optional.
 */
#include "SecretBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdexcept>
#include <unistd.h>

namespace secret {

namespace {

void ensureSodium()
{
    // A function-local static runs sodium_init() once even when several threads arrive together.
    // It returns 1 when the library is already initialised, which the test accepts.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// The key in memory, wiped when it goes out of scope.
struct Key {
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    // A plain memset on an object about to die may be optimised away; sodium_memzero is not.
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    // write() may take fewer bytes than asked, so the loop advances by what was taken: 32 bytes
    // with 20 written leaves 12 for the next round.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Creates the key file when it does not exist yet; an existing file is left alone.
void createKeyFile(const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        fail(QStringLiteral("Не удается создать папку %1 для файла ключа").arg(dir));
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the existence test and the creation one step, so of two processes starting
    // together just one writes a key. The mode is given at creation, so the file has no moment
    // with wider rights.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;   // made by someone else meanwhile
        fail(QStringLiteral("Не удается создать файл ключа %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    Key key;
    crypto_secretbox_keygen(key.bytes);
    const bool written = writeAll(fd, key.bytes, sizeof key.bytes);
    // Some file systems report a failed write only at close, so its result counts too.
    const bool closed = ::close(fd) == 0;
    // An incomplete file would be refused as damaged by later reads, so it is removed before the
    // error is raised.
    if (!written || !closed) {
        ::unlink(native.constData());
        fail(QStringLiteral("Не удается записать файл ключа %1").arg(path));
    }
}

// A key that others can read (or that another account owns) protects nothing: it is
// refused, with what to do about it.
void requirePrivate(int fd, const QString& path)
{
    struct stat st {};
    // Asking the descriptor, not the path, ties the check to the file that is then read, even if
    // the path is replaced in between.
    if (::fstat(fd, &st) != 0)
        fail(QStringLiteral("Не удается прочитать файл ключа %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // The mask covers the group and other bits: 0640 gives 040 and is refused, 0600 gives 0 and
    // passes.
    if ((st.st_mode & 077) != 0 || st.st_uid != ::geteuid())
        fail(QStringLiteral("Выполните chmod 600 \"%1\": этот файл ключа доступен не только владельцу (права %2), "
                            "поэтому ключ не используется.")
                 .arg(path)
                 .arg(QString::number(st.st_mode & 0777, 8)));
}

// Reads the key; false when the file does not exist.
bool readKey(const QString& path, Key& key)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        fail(QStringLiteral("Не удается прочитать файл ключа %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    try {
        // The descriptor is a plain int with no owner, so it has to be closed by hand when this
        // throws.
        requirePrivate(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    size_t got = 0;
    unsigned char extra = 0;
    while (got < sizeof key.bytes) {
        const ssize_t n = ::read(fd, key.bytes + got, sizeof key.bytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    // With the 32-byte key filled, one more byte is asked for: a 33-byte file yields it and is
    // rejected instead of being cut silently.
    const bool longer = got == sizeof key.bytes && ::read(fd, &extra, 1) > 0;
    ::close(fd);
    if (got != sizeof key.bytes || longer)
        fail(QStringLiteral("Файл ключа %1 поврежден").arg(path));
    return true;
}

} // namespace

void checkKeyFile()
{
    Key key;
    // The result is ignored, so a missing file passes; the call is made for the checks that throw.
    readKey(keyFilePath(), key);
}

QString keyFilePath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/TavrinDesk/secret.key");
}

QByteArray protect(const QByteArray& plain)
{
    ensureSodium();
    const QString path = keyFilePath();
    Key key;
    // After creation the key is read back from the file, so if another process created it first,
    // that process's key is the one used.
    if (!readKey(path, key)) {
        createKeyFile(path);
        if (!readKey(path, key))
            fail(QStringLiteral("Файл ключа %1 исчез").arg(path));
    }
    // With a 24-byte nonce and a 16-byte MAC, 10 bytes of plain text give 50: nonce at 0, MAC at
    // 24, ciphertext at 40. The two calls below fill the whole array.
    QByteArray out(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // The cipher must not see one nonce twice under the same key; 24 random bytes make a repeat
    // practically impossible without keeping a counter.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), size_t(plain.size()),
                          nonce, key.bytes);
    return out;
}

std::optional<QByteArray> unprotect(const QByteArray& data)
{
    ensureSodium();
    const size_t header = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // This also keeps the size computed below from going negative. Exactly 40 bytes is valid and
    // stands for an empty plain text.
    if (size_t(data.size()) < header)
        return std::nullopt;
    Key key;
    if (!readKey(keyFilePath(), key))
        return std::nullopt;   // no key yet: nothing can have been protected with it
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.constData());
    QByteArray plain(data.size() - int(header), Qt::Uninitialized);
    // The MAC is verified before anything is decrypted, so on a mismatch the uninitialised buffer
    // is simply dropped.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, size_t(data.size()) - crypto_secretbox_NONCEBYTES,
                                   nonce, key.bytes) != 0)
        return std::nullopt;
    return plain;
}

QByteArray randomBytes(int count)
{
    ensureSodium();
    QByteArray out(qMax(count, 0), Qt::Uninitialized);
    randombytes_buf(out.data(), size_t(out.size()));
    return out;
}

QString randomPassword(int length)
{
    ensureSodium();
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Leaves out the terminating NUL, which gives 62 characters to draw from.
    // randombytes_uniform() picks among them without the bias a modulo would bring.
    const uint32_t size = sizeof alphabet - 1;
    QString out;
    out.reserve(qMax(length, 0));
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(alphabet[randombytes_uniform(size)]));
    return out;
}

} // namespace secret
