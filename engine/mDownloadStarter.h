#ifndef TARNVALE_ENGINE_MDOWNLOADSTARTER_H
#define TARNVALE_ENGINE_MDOWNLOADSTARTER_H

#include <wx/event.h>
#include <wx/thread.h>

class mClock;
class mDownloadFile;
class mDownloadList;
class mDownloadThread;
class mOptions;

// The engine side of starting a download: hands a free record to new part
// threads, one per part, part 0 first, each run under the application's
// thread-start lock. The main window calls Start and shows its error boxes
// for the failures. It does not change the record's status: a queued record
// stays queued until its part 0 makes its first attempt.
//
// Threads: the GUI thread. Start never waits for a worker.
class mDownloadStarter {
public:
    enum Result { STARTED, NOT_FREE, CREATE_FAILED, RUN_FAILED };

    mDownloadStarter(mOptions *options, mDownloadList *list, wxEvtHandler *handler,
                     wxCriticalSection &threadStartLock, mClock *clock = nullptr);
    virtual ~mDownloadStarter();

    // STARTED, or NOT_FREE (nothing done), or the failure of one part's
    // thread: the parts already running are then stopped and the record ends
    // up free again, marked stopped or failed.
    Result Start(mDownloadFile *record);

protected:
    // A new part thread object, not yet created; null counts as a failure to
    // create it.
    virtual mDownloadThread *NewPartThread(mDownloadFile *record, int index);

private:
    void Abandon(mDownloadFile *record, int firstMissing);

    mOptions *options;
    mDownloadList *list;
    wxEvtHandler *handler;
    wxCriticalSection &threadStartLock;
    mClock *clock;
};

#endif
