#pragma once
// Entry points of later subsystems that the application core calls. Each one is
// installed at start-up by the subsystem that owns it; until then it does nothing.
#include <functional>

struct TNeighbourServices {
    // the daily exchange-rate import of the finance subsystem, run after a log-in
    // (on its long-lived window frm_ImportExchange)
    std::function<void()> ImportTodayRates;
};

TNeighbourServices& NeighbourServices();
