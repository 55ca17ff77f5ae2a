#pragma once
// What the softphone's source files share: the trace of an operation, the panels'
// colours and the session's user.
#include "Tfrm_ConectWindow.h"
#include "Tfrm_SoftPhone.h"
#include <QColor>

namespace softphone {

inline const QColor DarkRed(0x80, 0, 0);
inline const QColor Teal(0, 0x80, 0x80);
inline const QColor Green(0, 0x80, 0);

inline int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

// a trace line of an operation: its name on entry and on exit
struct Trace {
    Tfrm_SoftPhone* Phone;
    QString Name;
    Trace(Tfrm_SoftPhone* P, const char* N) : Phone(P), Name(QLatin1String(N)) { Phone->WriteFormLog(Name + QStringLiteral(": Begin")); }
    ~Trace() { Phone->WriteFormLog(Name + QStringLiteral(": End")); }
    void Line(const QString& Where) const { Phone->WriteFormLog(Name + Where); }
};

} // namespace softphone
