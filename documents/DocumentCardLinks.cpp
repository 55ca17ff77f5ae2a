/*
 * Holds the single shared set of card callbacks, empty until assigned, and the not-connected
 * message.
 */
#include "DocumentCardLinks.h"

namespace documents {

TDocumentCardLinks& DocumentCardLinks()
{
    static TDocumentCardLinks links;
    return links;
}

QString NotConnectedText(const QString& Command)
{
    return Command + QStringLiteral(": команда ещё не подключена к программе.");
}

} // namespace documents
