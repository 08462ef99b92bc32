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

private:
    wxDECLARE_DYNAMIC_CLASS(mNotebook);
};

#endif
