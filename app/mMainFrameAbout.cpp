// The about box and the project's web pages in the user's browser.
#include "app/mMainFrame.h"

#include "model/mConstants.h"
#include "views/mViewTools.h"

#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

// Shared by the three web commands below. The browser option is checked at each use, so a changed
// setting counts at once.
void mMainFrame::OpenInBrowser(const wxString &address) {
    const wxString browser = options.browserPath;
    // wxFileExists tests the path as given and does not search PATH: a bare command name is
    // refused unless such a file is in the working directory.
    if (browser.empty() || !wxFileExists(browser)) {
        wxMessageBox(_("Unable to find the browser.\nGo to \"Options\" and specify a valid one."), _("Error..."),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    // The address is one argument of its own: no shell sees it.
    const wchar_t *argv[] = {browser.wc_str(), address.wc_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

void mMainFrame::OnSite(wxCommandEvent &) { OpenInBrowser(TARNVALE_WEB_SITE); }

// The page name is appended as is, so the site constant must bring its own trailing slash.
void mMainFrame::OnBug(wxCommandEvent &) { OpenInBrowser(wxString(TARNVALE_WEB_SITE) + "reportbugs.php"); }

void mMainFrame::OnDonate(wxCommandEvent &) { OpenInBrowser(wxString(TARNVALE_WEB_SITE) + "donate.php"); }

wxString mMainFrame::AboutText() const {
    wxString text;
    text << _("Version: ") << VERSION << "\n";
    text << _("Author: ") << _("the Tarnvale developers") << "\n\n";
    text << _("I'd like to thank the following contributors for their help:\n");
    text << _("The Tango Desktop Project - the Tango icons\n\n");
    text << _("Visit our website:\n") << TARNVALE_WEB_SITE << "\n\n";
    text << _("Help to improve the program!\n") << _("Donate to this project!");
    return text;
}

void mMainFrame::OnAbout(wxCommandEvent &) {
    wxDialog box;
    // If the resource cannot be loaded, the command ends here, before mayHide changes and without
    // the release check.
    if (!wxXmlResource::Get()->LoadDialog(&box, this, "boxabout"))
        return;
    if (auto *text = mViewTools::FindChild<wxTextCtrl>(&box, "tarnvaleabouttext"))
        text->SetValue(AboutText());
    // Cleared only while the modal loop runs; no return lies between the two assignments, so it is
    // always set again.
    mayHide = false;
    box.ShowModal();
    mayHide = true;
    if (options.checkForUpdates)
        CheckNewRelease();
}
