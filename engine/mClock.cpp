/*
 * Supplies the engine's time: Real hands out one shared steady-clock instance, while the base
 * class builds deadline waits from NowMs and SleepMs for clocks that don't override them.
 */
#include "engine/mClock.h"

#include <wx/thread.h>

#include <chrono>
#include <thread>

namespace {

class RealClock : public mClock {
public:
    wxLongLong_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { wxThread::Sleep(ms > 0 ? ms : 0); }
    void SleepUntilMs(wxLongLong_t deadlineMs) override {
        using namespace std::chrono;
        // The deadline counts from the same steady-clock epoch as NowMs, so a caller can add a
        // delay to NowMs.
        std::this_thread::sleep_until(steady_clock::time_point(milliseconds(deadlineMs)));
    }
};

} // namespace

mClock::~mClock() = default;

void mClock::SleepUntilMs(wxLongLong_t deadlineMs) {
    const wxLongLong_t left = deadlineMs - NowMs();
    if (left > 0)
        SleepMs(static_cast<int>(left));
}

mClock &mClock::Real() {
    static RealClock clock;
    return clock;
}
