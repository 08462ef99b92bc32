// What the workers ask of the main window: open a fetched HTML page's
// address in the browser.
#include "app/mMainFrame.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

void mMainFrame::OnOpenURL(wxThreadEvent &event) {
    const wxString address = event.GetString();
    mayHide = false;
    const int answer = wxMessageBox(_("You have downloaded a HTML file.\nOpen this file in your browser?"),
                                    _("Continue..."), wxYES_NO | wxICON_QUESTION, this);
    mayHide = true;
    if (answer != wxYES)
        return;
    OpenInBrowser(address);
}
