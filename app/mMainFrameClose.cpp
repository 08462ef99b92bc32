// Closing the program: confirmation, stopping every download and waiting
// for the part threads that still use the records and the settings.
#include "app/mMainFrame.h"

#include "app/mAppStarter.h"
#include "model/mDownloadList.h"
#include "views/mInProgressList.h"

#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <unistd.h>

void mMainFrame::OnExit(wxCommandEvent &) { Close(false); }

void mMainFrame::OnClose(wxCloseEvent &event) {
    if (event.CanVeto() && options.closeDialog && IsShown()) {
        mayHide = false;
        wxMessageDialog ask(this, _("Do you want to close the program?"), _("Close..."),
                            wxYES_NO | wxICON_QUESTION | wxYES_DEFAULT | wxCENTRE);
        const int answer = ask.ShowModal();
        mayHide = true;
        if (answer != wxID_YES) {
            event.Veto();
            return;
        }
    }
    event.Skip(); // the toolkit destroys the window after this handler
    if (mainTimer)
        mainTimer->Stop();
    StopAllAndWait();
}

void mMainFrame::WaitForPartThreads(int milliseconds) {
    // A stopped part notices within a read's wait; a part stuck in a
    // connection that never answers is not waited for past the bound. Then
    // the process ends here, before the settings, the window and the records
    // go away under that thread; the configuration file holds every record
    // as it was before the close.
    wxStopWatch watch;
    while (mAppStarter::LiveThreads() > 0 && watch.Time() < milliseconds)
        wxMilliSleep(20);
    if (mAppStarter::LiveThreads() > 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
}
