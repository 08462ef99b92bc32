/*
 * Searches the file-name column of the list on the current notebook page, row by row from the last
 * selection towards the end the user chose. Find and find-next both arrive in OnFind, which asks
 * the target anew for page, list and starting row each time, so a change of page between two
 * searches is followed. A match is selected; otherwise a message box says so.
 */
#include "dialogs/mBoxFind.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

namespace {
// The column that holds the file name, by notebook page.
const int fileNameColumn[2] = {2, 1};

// A whole word means the whole cell here: "file" finds "file.iso" only without that flag.
bool Matches(const wxString &cell, const wxString &search, int flags) {
    const bool matchCase = (flags & wxFR_MATCHCASE) != 0;
    const wxString text = matchCase ? cell : cell.Lower();
    const wxString wanted = matchCase ? search : search.Lower();
    if (flags & wxFR_WHOLEWORD)
        return text == wanted;
    return text.Find(wanted) != wxNOT_FOUND;
}
} // namespace

wxBEGIN_EVENT_TABLE(mBoxFind, wxFindReplaceDialog)
    EVT_FIND(wxID_ANY, mBoxFind::OnFind)
    EVT_FIND_NEXT(wxID_ANY, mBoxFind::OnFind)
    EVT_FIND_CLOSE(wxID_ANY, mBoxFind::OnClose)
wxEND_EVENT_TABLE()

mBoxFind::mBoxFind(wxWindow *parent, wxFindReplaceData *data, const wxString &title, int style,
                   mFindTarget *target)
    : wxFindReplaceDialog(parent, data, title, style), findData(data), target(target) {}

mBoxFind::~mBoxFind() {
    // The base keeps a pointer to the data: clear it before the data goes.
    SetData(nullptr);
}

void mBoxFind::OnFind(wxFindDialogEvent &event) {
    const int page = target ? target->GetCurrentPage() : -1;
    wxListCtrl *list = (page == 0 || page == 1) ? target->GetList(page) : nullptr;
    // A list is set only for pages 0 and 1, so testing it first keeps the index within
    // fileNameColumn.
    if (!list || list->GetColumnCount() <= fileNameColumn[page]) {
        wxMessageBox(_("Unable to search in this page.\nChange to another page and try again"), _("Error..."),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    const int column = fileNameColumn[page];
    const int count = list->GetItemCount();
    int last = target->GetLastSelection(page);
    // A selection the list no longer holds counts as none; searching down then starts at row 0.
    if (last < 0 || last >= count)
        last = -1;

    const wxString search = event.GetFindString();
    const int flags = event.GetFlags();
    const bool down = (flags & wxFR_DOWN) != 0;
    // With 5 rows and last = 2, down tries 3 and 4, up tries 1 and 0.
    for (int row = down ? last + 1 : last - 1; down ? row < count : row >= 0; row += down ? 1 : -1) {
        if (Matches(list->GetItemText(row, column), search, flags)) {
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            return;
        }
    }
    wxMessageBox(_("File not found."), _("Information..."), wxOK | wxICON_INFORMATION, this);
}

void mBoxFind::OnClose(wxFindDialogEvent &) {
    Destroy();
}
