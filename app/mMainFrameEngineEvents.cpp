// What the workers and the release check ask of the main window: open a
// fetched HTML page's address in the browser, tell of a newer release.
#include "app/mMainFrame.h"

#include "app/mApplication.h"
#include "app/mTimerRules.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

void mMainFrame::OnOpenURL(wxThreadEvent &event) {
    const wxString address = event.GetString();
    mayHide = false;
    const int answer = wxMessageBox(_("You have downloaded a HTML file.\nOpen this file in your browser?"),
                                    _("Continue..."), wxYES_NO | wxICON_QUESTION, this);
    mayHide = true;
    if (answer != wxYES)
        return;
    const wxString browser = options.browserPath;
    if (browser.empty() || !wxFileExists(browser)) {
        wxMessageBox(_("Unable to find the browser.\nGo to \"Options\" and specify a valid one."), _("Error..."),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    // The address is one argument of its own: no shell sees it.
    const wchar_t *argv[] = {browser.wc_str(), address.wc_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

void mMainFrame::OnNewRelease(wxThreadEvent &event) {
    options.currentRelease = event.GetString();
    mApplication::Configurations(CONFIG_WRITE, OPT_CURRENT_RELEASE, options.currentRelease);
    statusMessage = mTimerRules::NewReleaseNotice(options.currentRelease);
    if (statusBar)
        SetStatusText(statusMessage, 0);
    wxMessageBox(statusMessage, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
}
