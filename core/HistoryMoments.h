#pragma once
// How history rows of projects write dates and times: the short date (dd.MM.yyyy) and
// the long time of day (HH:mm:ss). Every writer of those rows uses these, so the texts
// read the same whichever window wrote them.
#include <QDate>
#include <QString>
#include <QTime>

QString HistoryDateText(const QDate& Date);
QString HistoryTimeText(const QTime& Time);
