#ifndef TARNVALE_APP_MCOUNTDOWN_H
#define TARNVALE_APP_MCOUNTDOWN_H

// The cancellable countdown before the end-of-work command (shut down or
// disconnect), apart from its clock and its dialog so both can be replaced.

enum { COUNTDOWN_MS = 30000, COUNTDOWN_STEP_MS = 200 };

class mCountdownClock {
public:
    virtual ~mCountdownClock() = default;
    virtual long Elapsed() = 0; // milliseconds since the clock was made
    virtual void Sleep(int milliseconds) = 0;
};

// The wall clock (a stopwatch started when it is made).
class mCountdownWallClock : public mCountdownClock {
public:
    mCountdownWallClock();
    long Elapsed() override;
    void Sleep(int milliseconds) override;

private:
    long long started;
};

class mCountdownView {
public:
    virtual ~mCountdownView() = default;
    // Shows `elapsed` (0 to COUNTDOWN_MS) and lets events run; false once
    // the user has cancelled.
    virtual bool Update(int elapsed) = 0;
};

// Counts COUNTDOWN_MS down, updating the view every COUNTDOWN_STEP_MS.
// True when the time ran out and the view's last answer, read after the
// time was up, was not a cancel.
bool mRunCountdown(mCountdownView &view, mCountdownClock &clock);

#endif
