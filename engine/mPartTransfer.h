#ifndef TARNVALE_ENGINE_MPARTTRANSFER_H
#define TARNVALE_ENGINE_MPARTTRANSFER_H

#include "engine/mPartSource.h"

#include <wx/longlong.h>

#include <memory>

class mDownloadFile;
class mPart;

// The copy stage of one part: copies the rest of the part's range from a
// source into its part file, paced to the bandwidth limit, keeps the part's
// completed size current and, while it is the download's speed master,
// measures the speed of the whole download. Part 0 goes on to finish the
// download once its range is complete.
//
// Threads: runs on the part's worker thread; blocks on the source and the
// disk, polling the record's status before and after every read.
class mPartTransfer {
public:
    explicit mPartTransfer(mPart &part);

    // Copies [position, end). Takes the source over and deletes it on every
    // way out. -1 try again, 0 the range is complete (part 0: the download
    // was joined and verified), 1 stopped. For part 0 a complete range gives the result
    // of the finishing step.
    int DownloadPart(std::unique_ptr<mPartSource> source, wxLongLong_t position, wxLongLong_t end);

    // The speed master's closing of a speed window of elapsedMs (> 2000) ms:
    // the download's speed from the bytes its running parts counted in it.
    static void SpeedCalculation(mDownloadFile &record, wxLongLong_t elapsedMs);

private:
    int Copy(mPartSource &source, wxLongLong_t &position, wxLongLong_t end, const wxString &partPath);
    void GiveUpMaster();

    mPart &part;
};

#endif
