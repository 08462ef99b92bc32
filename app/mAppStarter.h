#ifndef TARNVALE_APP_MAPPSTARTER_H
#define TARNVALE_APP_MAPPSTARTER_H

#include "engine/mDownloadStarter.h"
#include "engine/mDownloadThread.h"

// The start routine as the program uses it: every part thread it makes is
// counted from its construction until the toolkit has deleted it, after its
// exit handler, so the exit path can wait until no worker is left that
// could touch a record, the settings or the main window.
//
// It also makes the release check's thread.
//
// Threads: Start on the GUI thread; LiveThreads from any thread.
class mAppStarter : public mDownloadStarter {
public:
    mAppStarter(mOptions *options, mDownloadList *list, wxEvtHandler *handler,
                wxCriticalSection &threadStartLock);

    static int LiveThreads();

    // A part thread counted in LiveThreads from its construction until the
    // toolkit deletes it (its destructor runs on the worker, after the exit
    // handler: the worker's last use of the record).
    class CountedPartThread : public mDownloadThread {
    public:
        CountedPartThread(mDownloadFile *record, int index, mOptions *options, mDownloadList *list,
                          wxEvtHandler *handler);
        ~CountedPartThread() override;
    };

    // A release check that posts to `handler`, not yet created; null when
    // it cannot be made. GUI thread.
    virtual wxThread *NewReleaseCheck(wxEvtHandler *handler);

protected:
    mDownloadThread *NewPartThread(mDownloadFile *record, int index) override;

private:
    mOptions *options;
    mDownloadList *list;
    wxEvtHandler *handler;
};

#endif
