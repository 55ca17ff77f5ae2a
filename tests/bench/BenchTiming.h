#pragma once
// Timing shared by the benchmarks.
#include <QElapsedTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace bench {

// medians of two measurements taken in turns (so that a busy machine slows both
// alike), after one warm-up run of each
template <class A, class B>
std::pair<double, double> medianMsInTurns(A&& a, B&& b)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer t;
        t.start();
        a();
        const double da = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        b();
        const double db = double(t.nsecsElapsed()) / 1e6;
        if (i > 0) {
            ta.push_back(da);
            tb.push_back(db);
        }
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

} // namespace bench
