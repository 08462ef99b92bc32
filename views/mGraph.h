#ifndef TARNVALE_VIEWS_MGRAPH_H
#define TARNVALE_VIEWS_MGRAPH_H

#include <wx/panel.h>

// The speed graph: the panel "graphpanel" of the main window, created by the
// resource loader through its class record. GUI thread only.
class mGraph : public wxPanel {
public:
    mGraph();

private:
    wxDECLARE_DYNAMIC_CLASS(mGraph);
};

#endif
