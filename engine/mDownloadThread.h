#ifndef TARNVALE_ENGINE_MDOWNLOADTHREAD_H
#define TARNVALE_ENGINE_MDOWNLOADTHREAD_H

#include "engine/mPart.h"

#include <wx/event.h>
#include <wx/thread.h>

class mClock;
class mDownloadFile;
class mDownloadList;
class mOptions;

// The detached worker thread of one part of one download, for one start.
// The start routine creates and runs it; it runs the attempt loop, then its
// exit handler publishes the part's end, and part 0's hands the record back
// to the main window (free) once every other part has ended. The toolkit
// deletes the object after the exit handler.
//
// The application passes its settings record, download list and main
// window's handler (null: no events); clock null means the real clock.
class mDownloadThread : public wxThread {
public:
    mDownloadThread(mDownloadFile *record, int index, mOptions *options, mDownloadList *list,
                    wxEvtHandler *handler, mClock *clock = nullptr);
    ~mDownloadThread() override;

    // A part file's length, 0 when missing. Any thread.
    static wxLongLong_t CurrentSize(const wxString &directory, const wxString &fileName);

protected:
    ExitCode Entry() override; // this thread; blocks until the part is over
    void OnExit() override;    // this thread, after Entry; part 0 waits for the others

private:
    mPart part;
};

#endif
