#ifndef TARNVALE_ENGINE_MPACER_H
#define TARNVALE_ENGINE_MPACER_H

#include <wx/longlong.h>

#include <cstddef>

// The bandwidth pacing of one part's copy: its share of the limit, re-read
// every ten seconds, spent in windows of at least one second. Times are
// milliseconds on the caller's clock, passed in; all arithmetic is 64-bit.
// One object per copy, used by its part thread only.
class mPacer {
public:
    explicit mPacer(wxLongLong_t nowMs);

    // True when more than 9,999 ms passed since the last evaluation (always
    // at the first pass).
    bool EvaluationDue(wxLongLong_t nowMs) const;

    // Takes the mode and the part's new limit in bytes per second (see
    // PartLimit); a changed limit empties the current window.
    void Evaluate(wxLongLong_t nowMs, int mode, wxLongLong_t newLimit);

    // Opens a new window when the last one is over or nothing is paced;
    // otherwise, when its quota is spent, the milliseconds to sleep (50)
    // before the read. 0: read at once.
    int Window(wxLongLong_t nowMs);

    // Bytes to ask for with `rest` bytes left in the range and a buffer of
    // `buffer` bytes; 0 while the quota is spent exactly.
    size_t ReadSize(wxLongLong_t rest, int buffer) const;

    // Counts the bytes of one read.
    void Count(size_t got) { windowBytes += static_cast<wxLongLong_t>(got); }

    wxLongLong_t RateLimit() const { return rateLimit; }
    int Mode() const { return limitMode; }

    // A part's share of the limit, bytes per second: mode 1 the record's
    // limit, mode 2 the general limit shared by the active downloads, any
    // other mode the current limit unchanged; a split download divides it
    // by its number of parts, also in the last case.
    static wxLongLong_t PartLimit(int mode, int recordKBs, long generalKBs, int activeDownloads,
                                  bool split, int parts, wxLongLong_t current);

private:
    wxLongLong_t limitCheckTime;
    wxLongLong_t windowStart;
    wxLongLong_t windowBytes = 0;
    wxLongLong_t rateLimit = 0;
    int limitMode = 0;
};

#endif
