#include "PendingWindows.h"

namespace {

// by the module that brings them
const QStringList g_pending{
    // reports and analytics
    QStringLiteral("Tfrm_ReportVaronka"),
};

} // namespace

const QStringList& PendingWindows() { return g_pending; }

bool IsPendingWindow(const QString& ClassName) { return g_pending.contains(ClassName); }
