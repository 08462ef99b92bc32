// The release check: started when a download starts and ten whole days
// have passed since the last one, or at once (after the about box); its
// notice comes back through a relay that outlives the window, and shows in
// a box and in status field 0.
#include "app/mMainFrame.h"

#include "app/mAppStarter.h"
#include "app/mApplication.h"
#include "app/mTimerRules.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"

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

// A box with the toolkit's default caption. GTK's message box leaves that
// caption out of its title bar: the box is given it once it exists.
void ShowWithDefaultCaption(const wxString &text) {
    wxMessageDialog box(nullptr, text, wxASCII_STR(wxMessageBoxCaptionStr), wxOK | wxCENTRE | wxICON_INFORMATION);
    box.CallAfter([&box] { box.wxTopLevelWindow::SetTitle(box.GetCaption()); });
    box.ShowModal();
}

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

void mMainFrame::OnNewRelease(wxThreadEvent &event) {
    options.currentRelease = event.GetString();
    mApplication::Configurations(CONFIG_WRITE, OPT_CURRENT_RELEASE, options.currentRelease);
    // Status field 0 shows it when it next falls back to the resting text.
    statusMessage = mTimerRules::NewReleaseNotice(options.currentRelease);
    ShowWithDefaultCaption(PROGRAM_NAME + " " + options.currentRelease + _(" is available.") + "\n" +
                           wxString::Format(_("Visit %s for more information."), TARNVALE_WEB_SITE));
}
