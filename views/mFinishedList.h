#ifndef TARNVALE_VIEWS_MFINISHEDLIST_H
#define TARNVALE_VIEWS_MFINISHEDLIST_H

#include <wx/listctrl.h>

// The list of finished downloads: the report list "finishedlist" of the
// main window, created by the resource loader through its class record.
// GUI thread only.
class mFinishedList : public wxListCtrl {
public:
    mFinishedList();

    // Index of the last selected row, -1 for none. An index that is no longer
    // below the row count is reset to -1 first. Never blocks.
    int GetCurrentLastSelection();

    // The last selected row, -1 for none.
    int lastSelection;

private:
    wxDECLARE_DYNAMIC_CLASS(mFinishedList);
};

#endif
