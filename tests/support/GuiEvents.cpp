/*
 * Pumps the toolkit's events from test code and reads a list control's selection.
 */
#include "support/GuiEvents.h"

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

void RunEventsFor(int milliseconds, const std::function<bool()> &done) {
    wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        // Checked before each round of events; nothing tells the caller whether the time ran out,
        // so it must test the condition again.
        if (done && done())
            return;
        wxYield();
        wxMilliSleep(10);
    }
}

std::vector<int> Selected(wxListCtrl *list) {
    std::vector<int> rows;
    // Starting at -1 includes row 0, and each search begins after the row given.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<int>(row));
    return rows;
}
