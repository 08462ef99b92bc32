#include "app/mCountdown.h"

#include <wx/utils.h>

#include <algorithm>
#include <chrono>

namespace {

long long Now() {
    // Steady: a clock set back or forward during a countdown changes nothing.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

mCountdownWallClock::mCountdownWallClock() : started(Now()) {}

long mCountdownWallClock::Elapsed() { return static_cast<long>(Now() - started); }

void mCountdownWallClock::Sleep(int milliseconds) { wxMilliSleep(milliseconds); }

bool mRunCountdown(mCountdownView &view, mCountdownClock &clock) {
    for (;;) {
        const long elapsed = clock.Elapsed();
        // The view's answer decides, also on the last pass: a Cancel pressed
        // while the clock ran out its last step still counts.
        if (!view.Update(static_cast<int>(std::min<long>(elapsed, COUNTDOWN_MS))))
            return false;
        if (elapsed >= COUNTDOWN_MS)
            return true;
        clock.Sleep(COUNTDOWN_STEP_MS);
    }
}
