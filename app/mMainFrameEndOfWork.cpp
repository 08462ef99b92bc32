// The end of the work: a filed download's own command, the shutdown and
// disconnect countdowns and the Tools-menu marks that arm them.
#include "app/mMainFrame.h"

#include "app/mApplication.h"
#include "app/mCountdown.h"
#include "app/mTimerRules.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"
#include "views/mTaskBarIcon.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

namespace {

// Lets the main window's children do the work the toolkit leaves to idle
// time after each step of a countdown: the countdown runs inside the event
// that asked for it, so without this a list changed just before (the row
// of the download that ended the work removed) is neither laid out nor
// drawn until the countdown is over.
class IdleServedCountdown : public mCountdownView {
public:
    IdleServedCountdown(std::unique_ptr<mCountdownView> view, wxWindow *window)
        : view(std::move(view)), window(window) {}
    bool Update(int elapsed) override {
        const bool goOn = view->Update(elapsed);
        wxIdleEvent idle;
        window->SendIdleEvents(idle);
        return goOn;
    }

private:
    std::unique_ptr<mCountdownView> view;
    wxWindow *window;
};

} // namespace

void mMainFrame::RunCommandLine(const wxString &command) {
    const wxString line = mTimerRules::CommandToRun(command);
    if (line.empty())
        return;
    wxLogNull quiet; // a command that cannot run is not reported
    wxExecute(line, wxEXEC_ASYNC);
}

void mMainFrame::OnExecuteEvent(wxCommandEvent &event) { RunCommandLine(event.GetString()); }

bool mMainFrame::RunCountdown(const wxString &title, const wxString &message) {
    // The timer ticks during a countdown and may ask for another: one at a
    // time, and only its own end runs the command.
    if (countdownRunning)
        return false;
    countdownRunning = true;
    std::unique_ptr<mCountdownClock> wallClock;
    mCountdownClock *clock = countdownClock.get();
    if (!clock) {
        wallClock = std::make_unique<mCountdownWallClock>();
        clock = wallClock.get();
    }
    bool ranOut;
    {
        ModalWait modal(this); // a close waits for the countdown
        IdleServedCountdown view(
            countdownView ? countdownView(title, message) : std::make_unique<mCountdownDialog>(title, message), this);
        ranOut = mRunCountdown(view, *clock);
    }
    countdownRunning = false;
    return ranOut;
}

void mMainFrame::OnShutdownEvent(wxCommandEvent &) {
    if (!RunCountdown(_("Shutting down the computer..."), _("The computer will shut down in seconds...")))
        return;
    if (IsShown() && taskBarIcon) {
        wxCommandEvent toggle;
        taskBarIcon->OnHide(toggle);
    }
    if (countdownClock)
        countdownClock->Sleep(COUNTDOWN_STEP_MS);
    else
        wxMilliSleep(COUNTDOWN_STEP_MS);
    RunCommandLine(options.shutdownCmd);
}

void mMainFrame::OnDisconnectEvent(wxCommandEvent &) {
    if (RunCountdown(_("Disconnecting from the Internet..."),
                     _("The Internet connection will be closed in seconds...")))
        RunCommandLine(options.disconnectCmd);
}

void mMainFrame::OnShutdown(wxCommandEvent &) {
    wxMenuItem *item = menuBar ? menuBar->FindItem(XRCID("menushutdown")) : nullptr;
    options.sessionShutdown = item && item->IsChecked();
    if (options.sessionShutdown)
        wxMessageBox(_("Command :\t") + options.shutdownCmd, _("Shutdown Command..."), wxOK | wxICON_INFORMATION,
                     this);
}

void mMainFrame::OnDisconnect(wxCommandEvent &) {
    wxMenuItem *item = menuBar ? menuBar->FindItem(XRCID("menudisconnect")) : nullptr;
    options.sessionDisconnect = item && item->IsChecked();
    if (options.sessionDisconnect)
        wxMessageBox(_("Command :\t") + options.disconnectCmd, _("Disconnect Command..."),
                     wxOK | wxICON_INFORMATION, this);
}
