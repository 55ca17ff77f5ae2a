#include "ViewTexts.h"
#include <QCoreApplication>

namespace views {

QString text(const char* area, const char* englishKey)
{
    return QCoreApplication::translate(area, englishKey);
}

QString plainText(const char* area, const char* englishKey)
{
    QString t = text(area, englishKey);
    // "&&" stands for a literal ampersand; a single "&" marks the mnemonic
    t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QChar(1), QLatin1Char('&'));
    return t;
}

} // namespace views
