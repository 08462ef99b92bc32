/*
 * Generates the sample list's code and appends speeds, dropping the oldest so the history stays
 * bounded.
 */
#include "views/mGraphPoints.h"

#include <wx/listimpl.cpp>

WX_DEFINE_LIST(mGraphPoints);

void mAddGraphSample(mGraphPoints &points, float kBs, int limit) {
    points.Append(new float(kBs));
    const size_t keep = limit < 1 ? 1 : static_cast<size_t>(limit);
    while (points.GetCount() > keep)
        points.DeleteNode(points.GetFirst());
}
