/*
 * Keeps both download lists in step with the notebook page shown, clearing their selections on a
 * page change, and sets the page titles.
 */
#include "app/mNotebook.h"

#include "views/mFinishedList.h"
#include "views/mInProgressList.h"
#include "views/mViewTools.h"

#include <wx/intl.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

wxIMPLEMENT_DYNAMIC_CLASS(mNotebook, wxNotebook);

wxBEGIN_EVENT_TABLE(mNotebook, wxNotebook)
    EVT_NOTEBOOK_PAGE_CHANGED(wxID_ANY, mNotebook::OnChangePage)
wxEND_EVENT_TABLE()

mNotebook::mNotebook() {}

void mNotebook::ReSetPagesLabel() {
    if (GetPageCount() > 0)
        SetPageText(0, _("Downloads in Progress"));
    if (GetPageCount() > 1)
        SetPageText(1, _("Finished Downloads"));
}

void mNotebook::OnChangePage(wxBookCtrlEvent &event) {
    // Skipped so that the event also reaches the handlers after this one.
    event.Skip();
    wxWindow *frame = wxGetTopLevelParent(this);
    auto *inProgress = mViewTools::FindChild<mInProgressList>(frame, "inprogresslist");
    auto *finished = mViewTools::FindChild<mFinishedList>(frame, "finishedlist");
    if (!inProgress || !finished)
        return;
    // The order of the two calls matters, since the last one decides whose menu state remains. An
    // old selection of -1 clears neither list.
    if (event.GetOldSelection() == 0) {
        inProgress->SelectUnselect(false, -1);
        finished->SelectUnselect(false, -1);
    } else if (event.GetOldSelection() == 1) {
        finished->SelectUnselect(false, -1);
        inProgress->SelectUnselect(false, -1);
    }
    if (event.GetSelection() == 1)
        finished->SortNewestFirst();
}
