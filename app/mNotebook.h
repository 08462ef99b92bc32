#ifndef TARNVALE_APP_MNOTEBOOK_H
#define TARNVALE_APP_MNOTEBOOK_H

#include <wx/notebook.h>

// The main window's notebook "notebook01" (page 0 downloads in progress,
// page 1 finished downloads), created by the resource loader through its
// class record. GUI thread only.
class mNotebook : public wxNotebook {
public:
    mNotebook();

    // Page titles in the current language.
    void ReSetPagesLabel();

    // Leaving a page clears the selection of both lists, the list of the
    // page entered last, so the menus and tools end up as that page's; the
    // finished page is sorted newest first when it is entered.
    void OnChangePage(wxBookCtrlEvent &event);

private:
    wxDECLARE_DYNAMIC_CLASS(mNotebook);
    wxDECLARE_EVENT_TABLE();
};

#endif
