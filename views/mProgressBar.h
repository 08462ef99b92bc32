#ifndef TARNVALE_VIEWS_MPROGRESSBAR_H
#define TARNVALE_VIEWS_MPROGRESSBAR_H

#include <wx/panel.h>

// The segmented progress bar: the panel "progressbar" of the main window,
// created by the resource loader through its class record. GUI thread only.
class mProgressBar : public wxPanel {
public:
    mProgressBar();

private:
    wxDECLARE_DYNAMIC_CLASS(mProgressBar);
};

#endif
