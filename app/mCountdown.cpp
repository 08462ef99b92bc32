#include "app/mCountdown.h"

#include <wx/intl.h>
#include <wx/progdlg.h>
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

wxString mCountdownRemaining(int elapsed) {
    const long left = (std::max(0L, COUNTDOWN_MS - long(elapsed)) + 999) / 1000;
    return wxString::Format(_("Remaining time: %s"),
                            wxString::Format("%ld:%02ld:%02ld", left / 3600, left / 60 % 60, left % 60));
}

mCountdownDialog::mCountdownDialog(const wxString &title, const wxString &message)
    : message(message),
      dialog(std::make_unique<wxProgressDialog>(title, message + "\n" + mCountdownRemaining(0), COUNTDOWN_MS,
                                                nullptr, wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE)) {}

mCountdownDialog::~mCountdownDialog() = default;

bool mCountdownDialog::Update(int elapsed) {
    return dialog->Update(elapsed, message + "\n" + mCountdownRemaining(elapsed));
}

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
