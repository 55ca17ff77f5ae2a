#pragma once
// The rules the ABC/XYZ window keeps on the client: the three class percentages add up
// to 100, X never above Y, and the six month headings of the demand analysis.
#include <QStringList>

class QLocale;

namespace reports::abc {

// A changed (AChanged) or B changed: C := max(0, 100 - A - B), then the other of A
// and B := max(0, 100 - it - C)
void Balance(int& A, int& B, int& C, bool AChanged);

// the long names of the six months from StartMonth (1..12), wrapping after December
QStringList MonthCaptions(int StartMonth, const QLocale& Locale);
// the month after Index (0..11), December followed by January
int NextMonthIndex(int Index);

} // namespace reports::abc
