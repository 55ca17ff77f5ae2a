/*
 * Pure integer and date-name rules with no state: Balance redistributes class percentages in
 * place, and MonthCaptions walks months through NextMonthIndex.
 */
#include "AbcRules.h"
#include <QLocale>
#include <algorithm>

namespace reports::abc {

void Balance(int& A, int& B, int& C, bool AChanged)
{
    // C takes up the change first, the other class only what C cannot: A raised to 80 with B 30
    // gives C = 0, then B = 20.
    C = std::max(0, 100 - A - B);
    if (AChanged)
        B = std::max(0, 100 - A - C);
    else
        A = std::max(0, 100 - B - C);
}

int NextMonthIndex(int Index) { return Index >= 11 ? 0 : Index + 1; }

QStringList MonthCaptions(int StartMonth, const QLocale& Locale)
{
    QStringList captions;
    // A month outside 1..12 is clamped, then made 0-based: 11 gives index 10, so the captions run
    // November to April.
    int index = std::clamp(StartMonth, 1, 12) - 1;
    for (int i = 0; i < 6; ++i) {
        captions << Locale.standaloneMonthName(index + 1, QLocale::LongFormat);
        index = NextMonthIndex(index);
    }
    return captions;
}

} // namespace reports::abc
