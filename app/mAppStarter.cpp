/*
 * Supplies the inherited start routine with part threads whose constructor and destructor raise
 * and lower one process-wide counter.
 */
#include "app/mAppStarter.h"

#include "engine/mCheckNewReleaseThread.h"
#include "engine/mDownloadThread.h"

#include <atomic>

namespace {

// Atomic because workers subtract on their own threads while the GUI thread adds or reads.
std::atomic<int> liveThreads{0};

} // namespace

mAppStarter::mAppStarter(mOptions *options, mDownloadList *list, wxEvtHandler *handler,
                         wxCriticalSection &threadStartLock)
    : mDownloadStarter(options, list, handler, threadStartLock), options(options), list(list), handler(handler) {}

int mAppStarter::LiveThreads() { return liveThreads; }

mAppStarter::CountedPartThread::CountedPartThread(mDownloadFile *record, int index, mOptions *options,
                                                  mDownloadList *list, wxEvtHandler *handler)
    : mDownloadThread(record, index, options, list, handler, nullptr) {
    // Reached only once the base constructor has succeeded: if that throws, the destructor does
    // not run either, so the count stays balanced.
    ++liveThreads;
}

mAppStarter::CountedPartThread::~CountedPartThread() { --liveThreads; }

mDownloadThread *mAppStarter::NewPartThread(mDownloadFile *record, int index) {
    // Counts from here even if the thread is never run, until it is deleted.
    return new CountedPartThread(record, index, options, list, handler);
}

wxThread *mAppStarter::NewReleaseCheck(wxEvtHandler *handler) { return new mCheckNewReleaseThread(handler); }
