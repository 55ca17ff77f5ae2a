#pragma once
// The zip container of a .docx: read whole into memory with libzip, after the checks
// that tell a document from what only looks like one (the old binary format, an
// encrypted package, a damaged or oversized zip), and written back as a new zip.
#include <QByteArray>
#include <QString>
#include <vector>

namespace office {

struct PackageEntry {
    QByteArray name;   // the entry's name in the zip ("word/document.xml")
    QByteArray data;   // its uncompressed bytes
};

struct PackageLimits {
    qsizetype maxEntries = 10000;
    qint64 maxUncompressed = qint64(512) << 20;   // all entries together
};

// every entry of the package at path, in the zip's order; throws DocxError
std::vector<PackageEntry> readPackage(const QString& path, const PackageLimits& limits = {});
// the zip holding the entries, in their order
QByteArray buildPackage(const std::vector<PackageEntry>& entries, const QString& pathForMessages);
// writes bytes to path through a temporary file in the same folder, renamed at the end
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace office
