#ifndef TARNVALE_VIEWS_MPROGRESSBAR_H
#define TARNVALE_VIEWS_MPROGRESSBAR_H

#include "model/mConstants.h"

#include <wx/panel.h>

#include <atomic>

struct mViewContext;
class wxDC;

// The segmented progress bar: the panel "progressbar" of the main window,
// created by the resource loader through its class record. One slot per
// part of the selected download, filled from the left in light blue, red
// and yellow in turn. It keeps a copy of the values it was given and never
// reads a download record. GUI thread only; nothing here blocks.
class mProgressBar : public wxPanel {
public:
    mProgressBar();

    // The main window's side (frame for the splitter).
    void SetContext(const mViewContext *viewContext) { context = viewContext; }

    // Copies `parts` values (percentage points of the whole file per part).
    // The count is clamped to 0..32; null values give 0 parts. Does not
    // repaint.
    void SetParams(int parts, const int *values);
    // The same, straight from a download record's per-part values.
    void SetParams(int parts, const std::atomic<int> *values);

    // Shows or hides the panel and resizes "splitter01" above it by 35
    // pixels at once. Returns false when the panel already was in that state
    // (a show then only brings its size up to date), else the toolkit's
    // result. Hide() comes here too.
    bool Show(bool show = true) override;

    // One paint into any device of that size.
    void Draw(wxDC &dc, const wxSize &size) const;

    int GetNumberOfParts() const { return numberOfParts; }

private:
    void OnPaint(wxPaintEvent &event);
    void Relayout();

    const mViewContext *context = nullptr;
    int numberOfParts = 0;
    int partProgress[MAX_PARTS] = {};

    wxDECLARE_DYNAMIC_CLASS(mProgressBar);
    wxDECLARE_EVENT_TABLE();
};

#endif
