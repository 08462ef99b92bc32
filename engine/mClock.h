#ifndef TARNVALE_ENGINE_MCLOCK_H
#define TARNVALE_ENGINE_MCLOCK_H

#include <wx/longlong.h>

// The time source of the engine's waits, pacing and speed windows. The part
// threads take it as an argument so tests can run a clock of their own.
class mClock {
public:
    virtual ~mClock();

    // Monotonic milliseconds; any thread, never blocks.
    virtual wxLongLong_t NowMs() = 0;
    // Blocks the calling thread for about `ms` milliseconds.
    virtual void SleepMs(int ms) = 0;
    // Blocks until NowMs() has reached `deadlineMs` (at once when it has).
    // A schedule of deadlines keeps its pace exactly: the time a sleep
    // overshoots is not added to the next one.
    virtual void SleepUntilMs(wxLongLong_t deadlineMs);

    // The wall clock every production thread uses; any thread.
    static mClock &Real();
};

#endif
