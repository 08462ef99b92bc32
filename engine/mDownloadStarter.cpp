#include "engine/mDownloadStarter.h"

#include "engine/mDownloadThread.h"
#include "model/mDownloadFile.h"

#include <wx/socket.h>

mDownloadStarter::mDownloadStarter(mOptions *options, mDownloadList *list, wxEvtHandler *handler,
                                   wxCriticalSection &threadStartLock, mClock *clock)
    : options(options), list(list), handler(handler), threadStartLock(threadStartLock), clock(clock) {}

mDownloadStarter::~mDownloadStarter() = default;

mDownloadThread *mDownloadStarter::NewPartThread(mDownloadFile *record, int index) {
    return new mDownloadThread(record, index, options, list, handler, clock);
}

mDownloadStarter::Result mDownloadStarter::Start(mDownloadFile *record) {
    if (!record->IsFree())
        return NOT_FREE;
    // Worker threads may use sockets only once the main thread has set the
    // toolkit's socket layer up; this is the GUI thread.
    if (!wxSocketBase::IsInitialized())
        wxSocketBase::Initialize();
    record->SetFree(false);
    record->WaitSplit();
    // Nothing of an earlier start may reach this one: no speed master, no
    // abort, no attempt count and no end mark of a part that ran before.
    record->speedMasterPart = -1;
    record->abortDownload = false;
    record->ResetAttempts();
    const int parts = record->GetNumberofParts();
    for (int i = 0; i < parts; ++i)
        record->partEnded[i] = false;

    for (int i = 0; i < parts; ++i) {
        mDownloadThread *thread = NewPartThread(record, i);
        if (!thread || thread->Create() != wxTHREAD_NO_ERROR) {
            delete thread;
            Abandon(record, i);
            return CREATE_FAILED;
        }
        wxCriticalSectionLocker locker(threadStartLock);
        if (thread->Run() != wxTHREAD_NO_ERROR) {
            delete thread;
            Abandon(record, i);
            return RUN_FAILED;
        }
    }
    return STARTED;
}

void mDownloadStarter::Abandon(mDownloadFile *record, int firstMissing) {
    // The parts without a thread count as ended, so part 0 never waits for
    // them; the running ones stop, and part 0 frees the record.
    for (int i = firstMissing; i < record->GetNumberofParts(); ++i)
        record->partEnded[i] = true;
    record->abortDownload = true;
    record->SetAsStoped(true);
    if (firstMissing == 0) {
        record->ErrorOccurred();
        record->SetFree(true);
    }
}
