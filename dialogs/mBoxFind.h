#ifndef TARNVALE_DIALOGS_MBOXFIND_H
#define TARNVALE_DIALOGS_MBOXFIND_H

#include "dialogs/mFindTarget.h"

#include <wx/fdrepdlg.h>

#include <memory>

// The main window's modeless find dialog: selects the next row, in the list
// of the notebook page that shows, whose file name matches the search text;
// never wraps around. It owns its find data and its target and releases both
// when it is destroyed; closing it destroys it (delayed). GUI thread only.
class mBoxFind : public wxFindReplaceDialog {
public:
    // Takes ownership of `data` (not null) and `target`.
    mBoxFind(wxWindow *parent, wxFindReplaceData *data, const wxString &title, int style,
             mFindTarget *target);
    ~mBoxFind() override;

    void OnFind(wxFindDialogEvent &event);  // find and find-next; may show a message box
    void OnClose(wxFindDialogEvent &event); // the dialog destroys itself

private:
    std::unique_ptr<wxFindReplaceData> findData;
    std::unique_ptr<mFindTarget> target;

    wxDECLARE_EVENT_TABLE();
};

#endif
