/*
 * Fixed patterns with zero-padded parts; an invalid value gives an empty text.
 */
#include "HistoryMoments.h"

QString HistoryDateText(const QDate& Date) { return Date.toString(QStringLiteral("dd.MM.yyyy")); }

QString HistoryTimeText(const QTime& Time) { return Time.toString(QStringLiteral("HH:mm:ss")); }
