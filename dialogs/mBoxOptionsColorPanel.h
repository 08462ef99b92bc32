#ifndef TARNVALE_DIALOGS_MBOXOPTIONSCOLORPANEL_H
#define TARNVALE_DIALOGS_MBOXOPTIONSCOLORPANEL_H

#include <wx/colour.h>
#include <wx/panel.h>

class wxDC;

// A colour sample on the Graph page of the options dialog. The description
// loader creates the four panels by class name, so the class record must be
// linked in. GUI thread only.
class mBoxOptionsColorPanel : public wxPanel {
public:
    mBoxOptionsColorPanel() = default;
    ~mBoxOptionsColorPanel() override;

    // Fills the whole panel with `colour` when it is valid, else paints
    // nothing (the panel keeps its ordinary background).
    void OnPaint(wxPaintEvent &event);
    void Draw(wxDC &dc) const;

    wxColour colour; // invalid until the options command or a colour button sets it

private:
    wxDECLARE_DYNAMIC_CLASS(mBoxOptionsColorPanel);
    wxDECLARE_EVENT_TABLE();
};

#endif
