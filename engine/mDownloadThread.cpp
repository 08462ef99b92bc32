/*
 * Runs one part's attempt loop on its own thread, then publishes the part's end in the record's
 * partEnded flags. Part 0 polls those flags and gives the record back only when the other parts
 * have set theirs.
 */
#include "engine/mDownloadThread.h"

#include "engine/mAttemptLoop.h"
#include "engine/mClock.h"
#include "engine/mEngineEvents.h"

mDownloadThread::mDownloadThread(mDownloadFile *record, int index, mOptions *options, mDownloadList *list,
                                 wxEvtHandler *handler, mClock *clock)
    : wxThread(wxTHREAD_DETACHED),
      part(record, index, options, list, handler, clock ? *clock : mClock::Real()) {}

mDownloadThread::~mDownloadThread() = default;

wxLongLong_t mDownloadThread::CurrentSize(const wxString &directory, const wxString &fileName) {
    return mPart::CurrentSize(directory, fileName);
}

wxThread::ExitCode mDownloadThread::Entry() {
    mAttemptLoop(part).Run();
    return nullptr;
}

void mDownloadThread::OnExit() {
    mDownloadFile *record = part.downloadFile;
    part.Post(wxEVT_RELAYOUT_REQUEST);
    record->partEnded[part.index] = true;
    // From here on only part 0 touches the record, and it frees it last.
    if (part.index == 0) {
        const int parts = record->GetNumberofParts();
        for (;;) {
            bool running = false;
            // Flags are read afresh each round: 1 and 2 for three parts, none for a single part,
            // which therefore never sleeps here.
            for (int i = 1; i < parts && i < MAX_PARTS; ++i)
                running = running || !record->partEnded[i];
            if (!running)
                break;
            part.clock.SleepMs(500);
        }
        if (record->GetStatus() == STATUS_STOPPED) {
            if (record->IsScheduled())
                record->PutOnScheduleQueue();
            record->MarkWriteAsPending(true);
        }
        // Comes after the status work because Start accepts a free record at once and clears its
        // flags.
        record->SetFree(true);
    }
    part.proxyUrl.reset();
}
