#include "engine/mClock.h"

#include <wx/thread.h>

#include <chrono>

namespace {

class RealClock : public mClock {
public:
    wxLongLong_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { wxThread::Sleep(ms > 0 ? ms : 0); }
};

} // namespace

mClock::~mClock() = default;

mClock &mClock::Real() {
    static RealClock clock;
    return clock;
}
