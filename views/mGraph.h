#ifndef TARNVALE_VIEWS_MGRAPH_H
#define TARNVALE_VIEWS_MGRAPH_H

#include "views/mGraphPoints.h"

#include <wx/panel.h>

struct mViewContext;
class wxDC;

// The speed graph: the panel "graphpanel" of the main window, created by the
// resource loader through its class record. It draws the main window's
// samples with the colours and sizes of the context's settings record and
// owns neither. GUI thread only; nothing here blocks.
class mGraph : public wxPanel {
public:
    mGraph();

    // The main window's side (frame for the splitter, settings record).
    void SetContext(const mViewContext *viewContext) { context = viewContext; }

    // Shows or hides the panel and moves "splitter01" below it by
    // graphHeight + 5 at once. Returns false when the panel already was in
    // that state (a show then only brings its size up to date), else the
    // toolkit's result. Hide() comes here too.
    bool Show(bool show = true) override;

    // One paint into any device of that size (the paint handler's buffer, or
    // a bitmap): nothing without samples list, settings or graphShow. Writes
    // range corrections back into the samples.
    void Draw(wxDC &dc, const wxSize &size);

    // The main window's samples; not owned.
    mGraphPoints *points = nullptr;

private:
    void OnPaint(wxPaintEvent &event);
    void Relayout();

    const mViewContext *context = nullptr;

    wxDECLARE_DYNAMIC_CLASS(mGraph);
    wxDECLARE_EVENT_TABLE();
};

#endif
