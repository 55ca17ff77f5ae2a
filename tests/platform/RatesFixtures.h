#pragma once
// What the tests of the network layer share: the rates service's documents of
// tests/fixtures/rates and the kind of a FetchError as a column of a data table.
#include "net/FetchError.h"
#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(net::FetchError::Kind)

namespace ratesfixture {

inline QByteArray bytes(const QString& name)
{
    QFile f(QStringLiteral(TAVRIN_SOURCE_DIR "/tests/fixtures/rates/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

} // namespace ratesfixture
