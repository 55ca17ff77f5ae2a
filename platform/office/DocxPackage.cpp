/*
 * Turns a zip on disk into a vector of uncompressed entries, and such a vector back into zip
 * bytes; both archives live in memory buffers. Reading goes from the cheapest check to the
 * dearest: path, file size, first bytes, entry count, then each entry's declared size before its
 * data is unpacked. Building and writing are separate steps, so a failed build touches no file.
 * Both zip halves depend on who owns a libzip source at each moment, which is why their error
 * paths free different things. Failures leave as DocxError.
 */
#include "DocxPackage.h"
#include "DocxError.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <zip.h>

namespace office {

namespace {

// zlib's usual level: libzip's own default (the best) costs several times the time
// for a few per cent of size
const zip_uint32_t kDeflateLevel = 6;

QString zipErrorText(const zip_error_t* e)
{
    // The cast is needed because libzip builds the message inside the error object, which also
    // owns it; the QString copy outlives that object.
    return QString::fromLocal8Bit(zip_error_strerror(const_cast<zip_error_t*>(e)));
}

QString zipErrorText(int code)
{
    zip_error_t e;
    // A bare code has to be wrapped in an error object to get its message, and the text is copied
    // before zip_error_fini releases it.
    zip_error_init_with_code(&e, code);
    const QString text = zipErrorText(&e);
    zip_error_fini(&e);
    return text;
}

DocxError damaged(const QString& path, const QString& detail)
{
    return DocxError(QStringLiteral("Файл «%1» повреждён или не является документом .docx (%2).").arg(path, detail));
}

DocxError encrypted(const QString& path)
{
    return DocxError(QStringLiteral("Документ «%1» зашифрован (защищён паролем). Снимите пароль и сохраните "
                                    "документ заново в формате .docx.").arg(path));
}

// a compound (OLE) file: the old binary .doc/.dot, or an encrypted Office package
bool isCompoundFile(const QByteArray& bytes)
{
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The length is given as 8 so that the literal's closing NUL is not part of the comparison.
    return bytes.startsWith(QByteArray::fromRawData(signature, 8));
}

// an encrypted package keeps its document in a compound file's stream of this name
bool namesEncryptedPackage(const QByteArray& bytes)
{
    // Stream names in a compound file are UTF-16LE, so each Latin letter is followed by a zero
    // byte: E, 0, n, 0 and so on. The pattern is built once, on the first call.
    static const QByteArray name = [] {
        QByteArray n;
        for (char c : QByteArrayLiteral("EncryptedPackage")) {
            n.append(c);
            n.append('\0');
        }
        return n;
    }();
    return bytes.contains(name);
}

struct ZipCloser {
    // Discarding closes the archive without writing and releases the source it owns, so a throw at
    // any point of the reading loop leaks nothing.
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

std::vector<PackageEntry> readPackage(const QString& path, const PackageLimits& limits)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw DocxError(QStringLiteral("Файл шаблона «%1» не найден.").arg(path));
    if (!info.isFile())
        throw DocxError(QStringLiteral("«%1» — не файл документа.").arg(path));
    // Checked before readAll, so that the memory taken for the raw file is bounded by the same
    // limit as the unpacked data.
    if (info.size() > limits.maxUncompressed)
        throw DocxError(QStringLiteral("Файл «%1» слишком велик для обработки (%2 байт).").arg(path).arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("Файл шаблона «%1» не удаётся прочитать: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so a short read shows only in the error
    // state.
    if (file.error() != QFileDevice::NoError)
        throw DocxError(QStringLiteral("Файл шаблона «%1» не удаётся прочитать: %2").arg(path, file.errorString()));
    file.close();

    // Tested before the zip signature, so that an old binary or encrypted document gets its own
    // advice instead of the general "not a zip" message.
    if (isCompoundFile(bytes)) {
        if (namesEncryptedPackage(bytes))
            throw encrypted(path);
        throw DocxError(QStringLiteral("Файл «%1» — документ Word старого формата (.doc или .dot). Сохраните его "
                                       "в формате «Документ Word (.docx)» и укажите новый файл.").arg(path));
    }
    if (!bytes.startsWith("PK"))
        throw damaged(path, QStringLiteral("это не zip-архив"));

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from bytes, which must outlive
    // the archive; bytes is declared earlier and so destroyed later.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw damaged(path, text);
    }
    // On success the archive takes over the source. On failure the source still belongs to this
    // function and is freed by hand below.
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        throw damaged(path, text);
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0)
        throw damaged(path, QString::fromLocal8Bit(zip_strerror(zip.get())));
    if (count > limits.maxEntries)
        throw DocxError(QStringLiteral("Файл «%1» слишком велик для обработки: %2 частей (допустимо не более %3).")
                            .arg(path).arg(count).arg(limits.maxEntries));

    std::vector<PackageEntry> entries;
    entries.reserve(size_t(count));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0)
            throw damaged(path, QString::fromLocal8Bit(zip_strerror(zip.get())));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw encrypted(path);
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_NAME))
            throw damaged(path, QStringLiteral("неполное оглавление архива"));
        // The single size is compared as well as the sum, because a declared size beyond the
        // qint64 range would turn the sum negative and pass the second test. With the default
        // limit of 512 MB, two entries of 300 MB pass alone but fail together at 600.
        total += qint64(st.size);
        if (st.size > zip_uint64_t(limits.maxUncompressed) || total > limits.maxUncompressed)
            throw DocxError(QStringLiteral("Файл «%1» слишком велик для обработки: в распакованном виде больше %2 МБ.")
                                .arg(path).arg(limits.maxUncompressed >> 20));
        PackageEntry entry;
        entry.name = QByteArray(st.name);
        // Folder entries count towards maxEntries but are not returned, so a package built from
        // the result has none.
        if (entry.name.endsWith('/'))
            continue;   // a folder entry carries nothing
        zip_file_t* f = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
        if (!f)
            throw damaged(path, QString::fromLocal8Bit(zip_strerror(zip.get())));
        entry.data.resize(qsizetype(st.size));
        // Exactly the declared size is read, then one more byte is tried: a result of 0 there
        // proves that the data ends where the directory says. An empty entry skips the first read
        // but still gets the second.
        zip_int64_t got = st.size ? zip_fread(f, entry.data.data(), st.size) : 0;
        char extra = 0;
        // a stored size smaller than the data is a damaged (or hostile) archive
        const zip_int64_t more = got == zip_int64_t(st.size) ? zip_fread(f, &extra, 1) : 0;
        // The message belongs to the open entry, so it is copied before zip_fclose.
        const QString fileError = QString::fromLocal8Bit(zip_file_strerror(f));
        zip_fclose(f);
        if (got != zip_int64_t(st.size) || more != 0)
            throw damaged(path, QStringLiteral("часть %1: %2").arg(QString::fromUtf8(entry.name),
                                                                  got < 0 || more < 0 ? fileError
                                                                                      : QStringLiteral("размер не совпадает")));
        entries.push_back(std::move(entry));
    }
    return entries;
}

QByteArray buildPackage(const std::vector<PackageEntry>& entries, const QString& pathForMessages)
{
    auto fail = [&](const QString& text) {
        return DocxError(QStringLiteral("Не удалось сформировать документ «%1»: %2").arg(pathForMessages, text));
    };
    zip_error_t error;
    zip_error_init(&error);
    // A buffer source with no data serves as a growing target in memory.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw fail(text);
    }
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!zip) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        zip_source_free(target);
        throw fail(text);
    }
    zip_error_fini(&error);
    // zip_close drops the archive's reference to the target; this extra one keeps the finished
    // bytes readable afterwards. From here on each exit needs its own zip_source_free(target).
    zip_source_keep(target);
    for (const PackageEntry& e : entries) {
        // The entry's bytes are not copied, and compression happens in zip_close, so entries must
        // stay unchanged until then.
        zip_source_t* s = zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        zip_int64_t index = -1;
        if (!s || (index = zip_file_add(zip, e.name.constData(), s, ZIP_FL_ENC_UTF_8)) < 0
            || zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0) {
            const QString text = QString::fromLocal8Bit(zip_strerror(zip));
            // A source that was added belongs to the archive and goes with zip_discard; only one
            // that zip_file_add refused is freed here.
            if (s && index < 0)
                zip_source_free(s);
            zip_discard(zip);
            zip_source_free(target);
            throw fail(text);
        }
    }
    // A failed close leaves the archive open, so it still has to be discarded; a successful one
    // has already freed it.
    if (zip_close(zip) != 0) {
        const QString text = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        zip_source_free(target);
        throw fail(text);
    }
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    // The size is known only after the close has written the archive, and the source must be
    // opened before it can be read back.
    if (zip_source_stat(target, &st) != 0 || zip_source_open(target) != 0) {
        const QString text = zipErrorText(zip_source_error(target));
        zip_source_free(target);
        throw fail(text);
    }
    out.resize(qsizetype(st.size));
    const zip_int64_t got = zip_source_read(target, out.data(), st.size);
    zip_source_close(target);
    zip_source_free(target);
    if (got != zip_int64_t(st.size))
        throw fail(zipErrorText(ZIP_ER_READ));
    return out;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The steps run left to right and stop at the first failure. Without a successful commit the
    // temporary file is dropped and a file already at path keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DocxError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, file.errorString()));
}

} // namespace office
