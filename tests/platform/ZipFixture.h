#pragma once
// A package assembled part by part, as other programs write them (libzip); with a
// password every part is encrypted (AES-256).
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QtTest>
#include <zip.h>

inline void writeZip(const QString& fileName, const QList<QPair<QString, QByteArray>>& parts,
                     const char* password = nullptr)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        QVERIFY(src);
        const zip_int64_t index = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        if (password)
            QCOMPARE(zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, password), 0);
    }
    QCOMPARE(zip_close(z), 0);   // the buffers are read here, while `parts` still holds them
}
