/*
 * Paints one colour sample: the paint event opens a device context and passes it to Draw, which
 * clears it with the current colour.
 */
#include "dialogs/mBoxOptionsColorPanel.h"

#include <wx/brush.h>
#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(mBoxOptionsColorPanel, wxPanel);

wxBEGIN_EVENT_TABLE(mBoxOptionsColorPanel, wxPanel)
    EVT_PAINT(mBoxOptionsColorPanel::OnPaint)
wxEND_EVENT_TABLE()

mBoxOptionsColorPanel::~mBoxOptionsColorPanel() = default;

void mBoxOptionsColorPanel::OnPaint(wxPaintEvent &) {
    // Needed even when Draw paints nothing: without it Windows keeps sending paint events.
    wxPaintDC dc(this);
    Draw(dc);
}

void mBoxOptionsColorPanel::Draw(wxDC &dc) const {
    if (!colour.IsOk())
        return;
    dc.SetBackground(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.Clear();
}
