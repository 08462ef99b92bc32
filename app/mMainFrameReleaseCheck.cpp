// The release check: started when a download starts and ten whole days
// have passed since the last one, or at once (after the about box); its
// notice comes back through a relay that outlives the window.
#include "app/mMainFrame.h"

#include "app/mAppStarter.h"
#include "app/mTimerRules.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"

#include <wx/msgdlg.h>

#include <climits>

void mMainFrame::CheckNewReleaseWhenDue() {
    if (!options.checkForUpdates || !mTimerRules::ReleaseCheckDue(wxDateTime::Now(), options.lastNewReleaseCheck))
        return;
    options.lastNewReleaseCheck = wxDateTime::Now();
    const wxLongLong_t seconds = options.lastNewReleaseCheck.GetValue().GetValue() / 1000;
    const long stored = seconds >= LONG_MIN && seconds <= LONG_MAX ? static_cast<long>(seconds) : -1L;
    mConfiguration::Configurations(CONFIG_WRITE, OPT_LAST_NEW_RELEASE_CHECK, stored);
    CheckNewRelease();
}

namespace {

// The release check may still be waiting on the network when the window
// goes: it posts to this handler, which lives to the end of the process and
// passes the event on only while the window exists. GUI thread only, apart
// from the queueing.
class mReleaseRelay : public wxEvtHandler {
public:
    mReleaseRelay() {
        Bind(wxEVT_NEW_RELEASE, [this](wxThreadEvent &event) {
            if (target)
                target->ProcessWindowEvent(event);
        });
    }
    wxWindow *target = nullptr;
};

mReleaseRelay &ReleaseRelay() {
    static mReleaseRelay *relay = new mReleaseRelay; // never destroyed: a check may outlive everything
    return *relay;
}

} // namespace

void mMainFrame::SetReleaseCheckTarget(mMainFrame *frame) { ReleaseRelay().target = frame; }

void mMainFrame::CheckNewRelease() {
    // Within a tick the box waits for the end of the tick's walk.
    auto fail = [this](const wxString &error) {
        if (inTick)
            releaseCheckErrors.Add(error);
        else
            wxMessageBox(error);
    };
    wxThread *check = starter->NewReleaseCheck(&ReleaseRelay());
    if (!check || check->Create() != wxTHREAD_NO_ERROR) {
        delete check;
        fail(_("Error creating thread!"));
        return;
    }
    if (check->Run() != wxTHREAD_NO_ERROR) {
        delete check;
        fail(_("Error starting thread!"));
    }
}
