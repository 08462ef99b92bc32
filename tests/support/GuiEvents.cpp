#include "support/GuiEvents.h"

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

void RunEventsFor(int milliseconds, const std::function<bool()> &done) {
    wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        if (done && done())
            return;
        wxYield();
        wxMilliSleep(10);
    }
}
