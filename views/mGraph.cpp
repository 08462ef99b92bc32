/*
 * Shows, hides and paints the speed graph panel. Showing it takes its height plus a gap from the
 * splitter below, and hiding it gives that space back. A paint copies the samples from the list
 * into an array, has mGraphLayout::Compute turn them into lines and a number, writes the corrected
 * values back and draws the result. Settings come through the context: without them Show only does
 * what the plain panel does, and Draw leaves the device untouched.
 */
#include "views/mGraph.h"

#include "model/mOptions.h"
#include "views/mGraphLayout.h"
#include "views/mViewContext.h"
#include "views/mViewTools.h"

#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(mGraph, wxPanel);

wxBEGIN_EVENT_TABLE(mGraph, wxPanel)
    EVT_PAINT(mGraph::OnPaint)
wxEND_EVENT_TABLE()

mGraph::mGraph() {}

// With graphHeight 100, a splitter at y 40 and 500 high moves to y 145 and becomes 395 high;
// hiding adds the same 105 back. The position is read from the splitter itself, so the move must
// happen once per change of state.
bool mGraph::Show(bool show) {
    const mOptions *options = context ? context->options : nullptr;
    wxWindow *splitter = mViewTools::FindChild(context ? context->frame : nullptr, "splitter01");
    if (!options)
        return wxPanel::Show(show);
    const int height = options->graphHeight;
    bool result;
    if (show) {
        SetInitialSize(wxSize(200, height));
        if (splitter)
            SetSize(wxSize(splitter->GetSize().x, height));
        // The splitter has already made room for a visible panel; moving it again would shift it
        // twice.
        if (IsShown()) {
            Relayout();
            return false;
        }
        if (splitter) {
            const wxPoint at = splitter->GetPosition();
            const wxSize size = splitter->GetSize();
            splitter->SetSize(at.x, at.y + height + 5, size.x, std::max(0, size.y - height - 5));
        }
        result = wxPanel::Show(true);
    } else {
        if (!IsShown())
            return false;
        result = wxPanel::Show(false);
        // SetInitialSize also set a minimum height, which would otherwise outlast the hiding.
        SetMinSize(wxSize(200, 0));
        if (splitter) {
            const wxPoint at = splitter->GetPosition();
            const wxSize size = splitter->GetSize();
            splitter->SetSize(at.x, std::max(0, at.y - height - 5), size.x, size.y + height + 5);
        }
    }
    Relayout();
    return result;
}

void mGraph::Relayout() {
    // The page's sizer puts every row where it belongs for the new state; a
    // bar shown for the first time has never been placed by it.
    if (GetParent() && GetParent()->GetSizer())
        GetParent()->Layout();
}

void mGraph::Draw(wxDC &dc, const wxSize &size) {
    const mOptions *options = context ? context->options : nullptr;
    if (!options || !points || !options->graphShow)
        return;

    wxFont big = *wxNORMAL_FONT;
    big.SetPointSize(std::max(1, options->graphSpeedFontSize));
    wxFont small = *wxNORMAL_FONT;
    small.SetPointSize(10);

    dc.SetBackground(wxBrush(mViewTools::ToColour(options->graphBackgroundColor, *wxBLACK)));
    dc.Clear();

    std::vector<float> samples;
    samples.reserve(points->GetCount());
    for (mGraphPoints::compatibility_iterator node = points->GetFirst(); node; node = node->GetNext())
        samples.push_back(*node->GetData());
    mGraphLayout::Settings settings;
    settings.width = size.x;
    settings.height = size.y;
    settings.textArea = options->graphTextArea;
    settings.scale = options->graphScale;
    settings.howManyValues = options->graphHowManyValues;
    const mGraphLayout layout = mGraphLayout::Compute(settings, samples);

    // Range corrections belong to the samples themselves.
    size_t i = 0;
    // The array was filled from this list in the same order, so i stays in step with the node.
    // With scale 100, shown samples 40, 250, 60 are stored as 40, 40, 60, and the next paint
    // starts from those.
    for (mGraphPoints::compatibility_iterator node = points->GetFirst(); node; node = node->GetNext(), ++i)
        *node->GetData() = samples[i];

    dc.SetPen(wxPen(mViewTools::ToColour(options->graphGridColor, *wxGREEN), 1, wxPENSTYLE_SOLID));
    // A panel narrower than the text area has no grid span: width 60 with textArea 80 gives 57
    // against 80.
    if (layout.gridRight >= layout.gridLeft)
        for (int y : layout.gridRows)
            dc.DrawLine(layout.gridLeft, y, layout.gridRight, y);
    dc.DrawLine(layout.axisX, 0, layout.axisX, layout.axisBottom);

    dc.SetPen(wxPen(mViewTools::ToColour(options->graphLineColor, *wxRED), std::max(1, options->graphLineWidth),
                    wxPENSTYLE_SOLID));
    for (const mGraphLayout::Segment &segment : layout.segments)
        dc.DrawLine(segment.x1, segment.y1, segment.x2, segment.y2);

    wxString number;
    if (layout.hasSamples) {
        dc.SetTextForeground(mViewTools::ToColour(options->graphFontColor, *wxBLUE));
        number = mGraphLayout::NumberText(layout.shownValue);
    } else {
        dc.SetTextForeground(wxColour(0, 0, 255));
        number = "0.0";
    }
    dc.SetFont(big);
    dc.DrawText(number, 5, 5);
    dc.SetFont(small);
    dc.DrawText("kB/s", 5, options->graphSpeedFontSize + 10);
}

void mGraph::OnPaint(wxPaintEvent &) {
    const wxSize size = GetClientSize();
    // A paint handler has to create a paint DC even when it draws nothing, or some platforms keep
    // sending the event.
    if (size.x <= 0 || size.y <= 0) {
        wxPaintDC dc(this); // nothing to draw into
        return;
    }
    wxBufferedPaintDC dc(this);
    Draw(dc, size);
}
