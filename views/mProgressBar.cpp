/*
 * Paints the segmented bar and trades height between it and the splitter. SetParams stores a
 * clamped copy of the values, and Draw turns that copy into blocks through mProgressBarLayout, so
 * new values appear only at the next paint. Show resizes the splitter first and then lets the
 * parent's sizer place the rows.
 */
#include "views/mProgressBar.h"

#include "model/mConstants.h"
#include "views/mProgressBarLayout.h"
#include "views/mViewContext.h"
#include "views/mViewTools.h"

#include <wx/dcbuffer.h>
#include <wx/frame.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(mProgressBar, wxPanel);

wxBEGIN_EVENT_TABLE(mProgressBar, wxPanel)
    EVT_PAINT(mProgressBar::OnPaint)
wxEND_EVENT_TABLE()

mProgressBar::mProgressBar() { SetParams(0, static_cast<const int *>(nullptr)); }

void mProgressBar::SetParams(int parts, const int *values) {
    numberOfParts = values ? std::max(0, std::min(parts, int(MAX_PARTS))) : 0;
    std::copy(values, values + numberOfParts, partProgress);
}

void mProgressBar::SetParams(int parts, const std::atomic<int> *values) {
    numberOfParts = values ? std::max(0, std::min(parts, int(MAX_PARTS))) : 0;
    // Each value is loaded on its own, so the copy may mix moments while another thread writes.
    for (int i = 0; i < numberOfParts; ++i)
        partProgress[i] = values[i].load();
}

bool mProgressBar::Show(bool show) {
    wxWindow *splitter = mViewTools::FindChild(context ? context->frame : nullptr, "splitter01");
    bool result;
    if (show) {
        // Also restores the minimum height that hiding sets to 0.
        SetInitialSize(wxSize(200, 30));
        if (splitter)
            SetSize(wxSize(splitter->GetSize().x, 30));
        // Leaving here keeps the 35 pixels from being taken twice: a splitter 400 high goes to 365
        // on the first show and stays there on a second.
        if (IsShown()) {
            Relayout();
            return false;
        }
        if (splitter) {
            const wxSize size = splitter->GetSize();
            splitter->SetSize(wxSize(size.x, std::max(0, size.y - 35)));
        }
        result = wxPanel::Show(true);
    } else {
        if (!IsShown())
            return false;
        result = wxPanel::Show(false);
        SetMinSize(wxSize(200, 0));
        if (splitter) {
            const wxSize size = splitter->GetSize();
            splitter->SetSize(wxSize(size.x, size.y + 35));
        }
    }
    Relayout();
    return result;
}

void mProgressBar::Relayout() {
    // The page's sizer puts every row where it belongs for the new state; a
    // bar shown for the first time has never been placed by it.
    if (GetParent() && GetParent()->GetSizer())
        GetParent()->Layout();
}

void mProgressBar::Draw(wxDC &dc, const wxSize &size) const {
    const int iw = std::max(0, size.x - 2);
    const int ih = std::max(0, size.y - 2);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(1, 1, iw, ih);

    static const mColour colours[3] = {LIGHT_BLUE, RED, YELLOW};
    // At a width of 402 with 4 parts, iw is 400 and a slot 100 pixels; a value of 10 in the second
    // part gives a block at x 101, 40 wide.
    for (const mProgressBarLayout::Block &block :
         mProgressBarLayout::Compute(size.x, size.y, numberOfParts, partProgress)) {
        if (block.width <= 0 || block.height <= 0)
            continue;
        const wxColour colour = mViewTools::ToColour(colours[block.colour], *wxBLUE);
        dc.SetPen(wxPen(colour, 1));
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(block.x, block.y, block.width, block.height);
    }

    // The blocks share the frame's top and left edges and paint over them, so the outline is drawn
    // again last.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(1, 1, iw, ih);
}

void mProgressBar::OnPaint(wxPaintEvent &) {
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) {
        // A paint handler must create its paint DC even with nothing to draw.
        wxPaintDC dc(this);
        return;
    }
    wxBufferedPaintDC dc(this);
    Draw(dc, size);
}
