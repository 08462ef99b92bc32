#include "app/mAppStarter.h"

#include "engine/mCheckNewReleaseThread.h"
#include "engine/mDownloadThread.h"

#include <atomic>

namespace {

std::atomic<int> liveThreads{0};

// A part thread that counts itself. Its destructor runs on the worker after
// the exit handler, the worker's last use of the record.
class mCountedPartThread : public mDownloadThread {
public:
    mCountedPartThread(mDownloadFile *record, int index, mOptions *options, mDownloadList *list,
                       wxEvtHandler *handler, mClock *clock)
        : mDownloadThread(record, index, options, list, handler, clock) {
        ++liveThreads;
    }
    ~mCountedPartThread() override { --liveThreads; }
};

} // namespace

mAppStarter::mAppStarter(mOptions *options, mDownloadList *list, wxEvtHandler *handler,
                         wxCriticalSection &threadStartLock)
    : mDownloadStarter(options, list, handler, threadStartLock), options(options), list(list), handler(handler) {}

int mAppStarter::LiveThreads() { return liveThreads; }

mDownloadThread *mAppStarter::NewPartThread(mDownloadFile *record, int index) {
    return new mCountedPartThread(record, index, options, list, handler, nullptr);
}

wxThread *mAppStarter::NewReleaseCheck(wxEvtHandler *handler) { return new mCheckNewReleaseThread(handler); }
