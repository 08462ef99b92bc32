#ifndef TARNVALE_VIEWS_MGRAPHPOINTS_H
#define TARNVALE_VIEWS_MGRAPHPOINTS_H

#include <wx/list.h>

// The speed samples of the graph, in kB/s, oldest first: one heap float per
// sample, deleted by the list once its owner (the main window) has called
// DeleteContents(true). Written by the main timer, read and range-corrected
// by the graph; GUI thread only.
WX_DECLARE_LIST(float, mGraphPoints);

// Appends a sample and drops the oldest ones until at most `limit` remain
// (a limit below 1 keeps one), so a lowered limit shortens the history at
// the next sample. The list must own its values.
void mAddGraphSample(mGraphPoints &points, float kBs, int limit);

#endif
