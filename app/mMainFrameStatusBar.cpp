// The status bar's fields: each as wide as its text needs in the current
// language.
#include "app/mMainFrame.h"

#include "app/mTimerRules.h"
#include "views/mViewTools.h"

#include <wx/statusbr.h>

void mMainFrame::SetStatusText(const wxString &text, int number) {
    wxFrame::SetStatusText(text, number);
    wxStatusBar *bar = GetStatusBar();
    if (!bar || number <= 0 || number >= bar->GetFieldsCount())
        return;
    // The total speed keeps one width from a few kB/s up to 100 MB/s.
    const wxString widest = number == 1 ? mTimerRules::TotalSpeedText(99999.9) : wxString();
    mViewTools::FitStatusField(bar, number, text, widest);
}
