#pragma once
// Timing of the benchmarks: two measurements taken in turns, so that a busy machine
// slows both alike.
#include <QElapsedTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace benchtiming {

// Medians in milliseconds of `a` and `b`, each run 11 times after one warm-up run;
// `prepare` runs before each turn, untimed.
template <class A, class B, class P>
std::pair<double, double> medianMsInTurns(A&& a, B&& b, P&& prepare)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < 12; ++i) {
        prepare();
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

template <class A, class B>
std::pair<double, double> medianMsInTurns(A&& a, B&& b)
{
    return medianMsInTurns(std::forward<A>(a), std::forward<B>(b), [] {});
}

} // namespace benchtiming
