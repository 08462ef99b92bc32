/*
 * Works out how long a part should wait and how much it may read to stay within its rate. A pass
 * of the copy uses EvaluationDue and Evaluate, then Window, ReadSize and Count, which share
 * windowBytes. The caller must report its reads through Count, or the quota is never used up.
 */
#include "engine/mPacer.h"

#include "model/mConstants.h"

#include <algorithm>

// Starting 10000 ms back makes the first evaluation due at once.
mPacer::mPacer(wxLongLong_t nowMs) : limitCheckTime(nowMs - 10000), windowStart(nowMs) {}

bool mPacer::EvaluationDue(wxLongLong_t nowMs) const { return nowMs - limitCheckTime > 9999; }

void mPacer::Evaluate(wxLongLong_t nowMs, int mode, wxLongLong_t newLimit) {
    limitMode = mode;
    limitCheckTime = nowMs;
    // An unchanged limit keeps the bytes already counted in the window.
    if (newLimit != rateLimit) {
        rateLimit = newLimit;
        windowBytes = 0;
    }
}

int mPacer::Window(wxLongLong_t nowMs) {
    if (nowMs - windowStart > 999 || limitMode < 1 || rateLimit < 1) {
        windowStart = nowMs;
        windowBytes = 0;
        return 0;
    }
    return windowBytes >= rateLimit ? 50 : 0;
}

// With a limit of 10240, 8192 counted and a 4096-byte buffer, a long rest gets the remaining 2048.
size_t mPacer::ReadSize(wxLongLong_t rest, int buffer) const {
    const wxLongLong_t b = buffer;
    wxLongLong_t size;
    if (windowBytes + b < rateLimit)
        size = rest < b ? rest : b;
    else if (rest < b)
        size = rest;
    else if (rateLimit > 0)
        size = rateLimit - windowBytes;
    else
        size = b;
    // Never negative (a limit lowered below this window's bytes), never
    // more than the buffer holds.
    return static_cast<size_t>(std::max<wxLongLong_t>(0, std::min(size, b)));
}

// 100 KB/s shared by 2 downloads of 4 parts gives 102400 / 2 / 4 = 12800.
wxLongLong_t mPacer::PartLimit(int mode, int recordKBs, long generalKBs, int activeDownloads,
                               bool split, int parts, wxLongLong_t current) {
    wxLongLong_t limit;
    if (mode == BANDWIDTH_PER_DOWNLOAD)
        limit = static_cast<wxLongLong_t>(recordKBs) * 1024;
    else if (mode == BANDWIDTH_GENERAL)
        limit = static_cast<wxLongLong_t>(generalKBs) * 1024 / std::max(activeDownloads, 1);
    else
        limit = current;
    if (split)
        limit /= std::max(parts, 1);
    return limit;
}
