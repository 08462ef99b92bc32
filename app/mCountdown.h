#ifndef TARNVALE_APP_MCOUNTDOWN_H
#define TARNVALE_APP_MCOUNTDOWN_H

// The cancellable countdown before the end-of-work command (shut down or
// disconnect), apart from its clock and its dialog so both can be replaced.

#include <wx/string.h>

#include <memory>

class wxProgressDialog;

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

// The toolkit's progress dialog: application-modal, with Cancel. Its
// message ends with the time that is left, counted from the countdown's own
// clock (the toolkit's estimate starts from the dialog's creation in whole
// seconds and overshoots).
class mCountdownDialog : public mCountdownView {
public:
    mCountdownDialog(const wxString &title, const wxString &message);
    ~mCountdownDialog() override;
    bool Update(int elapsed) override;

private:
    wxString message;
    std::unique_ptr<wxProgressDialog> dialog;
};

// "Remaining time: H:MM:SS" after `elapsed` of the COUNTDOWN_MS, the
// seconds rounded up so that the last second shows 0:00:01.
wxString mCountdownRemaining(int elapsed);

// Counts COUNTDOWN_MS down, updating the view every COUNTDOWN_STEP_MS.
// True when the time ran out and the view's last answer, read after the
// time was up, was not a cancel.
bool mRunCountdown(mCountdownView &view, mCountdownClock &clock);

#endif
