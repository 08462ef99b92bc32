#include "engine/mPartTransfer.h"

#include "engine/mClock.h"
#include "engine/mDownloadFinisher.h"
#include "engine/mPacer.h"
#include "engine/mPart.h"
#include "model/mConstants.h"
#include "model/mDownloadList.h"
#include "model/mOptions.h"

#include <wx/file.h>
#include <wx/intl.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Silence, in ms without a byte, after which the copy gives up.
const wxLongLong_t MAX_SILENCE_MS = 3000;
// Read slots a part that fell behind its schedule may take in a row.
const wxLongLong_t CATCH_UP_SLOTS = 5;
// The speed window closes only after this many ms.
const wxLongLong_t SPEED_WINDOW_MS = 2000;

} // namespace

mPartTransfer::mPartTransfer(mPart &part) : part(part) {}

int mPartTransfer::DownloadPart(std::unique_ptr<mPartSource> source, wxLongLong_t position,
                                wxLongLong_t end) {
    mDownloadFile *record = part.downloadFile;
    const int index = part.index;
    const wxString partPath = part.PartFilePath(index);
    int result;
    // A source that does not know its length (part 0 of an unsplit download)
    // delivers until its own end, which then is the file's.
    if (source && !source->LengthKnown())
        end = std::numeric_limits<wxLongLong_t>::max();

    if (position > end) {
        source.reset();
        record->abortDownload = true;
        part.PrintMessage(_("Critical error!! The start point is bigger that the end point!!\n"), HTMLERROR);
        result = -1;
    } else if (position == end) {
        source.reset();
        record->partCompleted[index] = position - record->partStartPoint[index];
        part.PrintMessage(_("Finished this piece\n"), HTMLNORMAL);
        result = 0;
    } else {
        if (!source || !source->Open(part)) {
            if (part.IsStopped())
                return 1;
            part.PrintMessage(_("Error establishing input stream.\n"), HTMLERROR);
            return -1;
        }
        if (part.IsStopped())
            return 1;
        result = Copy(*source, position, end, partPath);
        source.reset();
        if (result == 0)
            part.PrintMessage(_("Finished this piece\n"), HTMLNORMAL);
    }

    if (index == 0 && result == 0)
        result = mDownloadFinisher(part).FinishDownload();
    return result;
}

int mPartTransfer::Copy(mPartSource &source, wxLongLong_t &position, wxLongLong_t end,
                        const wxString &partPath) {
    mDownloadFile *record = part.downloadFile;
    mOptions *options = part.options;
    mClock &clock = part.clock;
    const int index = part.index;
    const wxLongLong_t startPoint = record->partStartPoint[index];

    part.PrintMessage(_("Copying file...\n"), HTMLNORMAL);
    wxFile file;
    if (!file.Open(partPath, wxFile::write_append)) {
        part.PrintMessage(_("Error opening file ") + partPath + ".\n", HTMLERROR);
        return -1;
    }
    // Bytes go only right after those the file holds: a file that moved or
    // changed since the position was worked out is measured again by the
    // next attempt.
    if (file.Length() != position - startPoint) {
        part.PrintMessage(_("The part file changed since the download was resumed.\n"), HTMLERROR);
        return -1;
    }

    const int bufferSize = std::max(1, options->readBufferSize.load());
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    record->partWindowBytes[index] = 0;
    record->speedWindowOpen = false;

    const wxLongLong_t copyStart = clock.NowMs();
    const wxLongLong_t timeBase = record->timePassed;
    wxLongLong_t speedWindowStart = timeBase;
    mPacer pacer(copyStart);
    const wxLongLong_t speedThreshold = 5LL * bufferSize;
    // At most one read per millisecond: each read waits for a slot of its
    // own on a schedule of whole milliseconds, so what the pass costs around
    // the read (the sleep's overshoot, the system calls) never lengthens the
    // pause. A part that fell behind (a slow read, a pacing pause) catches
    // up by a few slots at most, and a slot passed by is never taken later.
    wxLongLong_t nextRead = copyStart + 1;
    wxLongLong_t silentSince = -1;
    int result = 0;

    while (position < end) {
        wxLongLong_t now = clock.NowMs();
        if (pacer.EvaluationDue(now)) {
            const int mode = options->bandWidthOption;
            const int active = part.downloadList ? part.downloadList->GetNumberofActiveDownloads() : 1;
            pacer.Evaluate(now, mode,
                           mPacer::PartLimit(mode, record->GetBandWidth(), options->bandWidthGeneral, active,
                                             record->IsSplitted(), record->GetNumberofParts(),
                                             pacer.RateLimit()));
        }
        const int wait = pacer.Window(now);
        if (wait > 0)
            clock.SleepMs(wait);
        const size_t readSize = pacer.ReadSize(end - position, bufferSize);
        if (part.IsStopped()) {
            result = 1;
            break;
        }

        clock.SleepUntilMs(nextRead);
        nextRead = std::max(nextRead, clock.NowMs() - CATCH_UP_SLOTS) + 1;
        const size_t got = readSize > 0 ? source.Read(buffer.data(), readSize) : 0;
        if (got > 0) {
            if (part.IsStopped()) {
                result = 1; // read but not written: dropped
                break;
            }
            if (file.Write(buffer.data(), got) != got) {
                part.PrintMessage(_("Error writing file.\n"), HTMLERROR);
                result = -1;
                break;
            }
            position += static_cast<wxLongLong_t>(got);
            // The counter follows the file at once, whatever comes next.
            record->partCompleted[index] = position - startPoint;
            if (part.IsStopped()) {
                result = 1;
                break;
            }
            silentSince = -1;
        } else if (source.AtEnd()) {
            if (!source.LengthKnown() && source.EndedCleanly()) {
                // The whole body came: its length is the file's.
                record->partSize[index] = position - startPoint;
                if (index == 0 && !record->IsSplitted())
                    record->totalSize = position;
                record->MarkWriteAsPending(true);
                break;
            }
            part.PrintMessage(_("The connection closed before the end of the piece.\n"), HTMLERROR);
            result = -1;
            break;
        } else if (silentSince < 0) {
            silentSince = clock.NowMs();
        } else if (clock.NowMs() - silentSince >= MAX_SILENCE_MS) {
            part.PrintMessage(_("Error copying file.\n"), HTMLERROR);
            result = -1;
            break;
        }

        pacer.Count(got);
        record->partWindowBytes[index] += static_cast<wxLongLong_t>(got);
        record->partCompleted[index] = position - startPoint;

        // Speed: bytes count towards a window only while one is open; the
        // first part to find the master role free takes it.
        if (!record->speedWindowOpen)
            record->partWindowBytes[index] = 0;
        int noMaster = -1;
        record->speedMasterPart.compare_exchange_strong(noMaster, index);
        if (record->speedMasterPart == index) {
            const wxLongLong_t elapsedTotal = timeBase + (clock.NowMs() - copyStart);
            if (!record->speedWindowOpen) {
                speedWindowStart = elapsedTotal;
                record->speedWindowOpen = true;
            }
            record->timePassed = elapsedTotal;
            if (record->partWindowBytes[index] > speedThreshold) {
                const wxLongLong_t elapsed = elapsedTotal - speedWindowStart;
                if (elapsed > SPEED_WINDOW_MS) {
                    SpeedCalculation(*record, elapsed);
                    record->speedWindowOpen = false;
                }
            }
        }

        if (part.IsStopped()) {
            result = 1;
            break;
        }
    }

    GiveUpMaster();
    file.Close();
    return result;
}

void mPartTransfer::GiveUpMaster() {
    mDownloadFile *record = part.downloadFile;
    // Only the master writes these; the role is freed last, so the next
    // master's first speed is never overwritten by this 0.
    if (record->speedMasterPart == part.index) {
        record->speed = 0;
        record->speedWindowOpen = false;
        record->speedMasterPart = -1;
    }
    record->partWindowBytes[part.index] = 0;
}

void mPartTransfer::SpeedCalculation(mDownloadFile &record, wxLongLong_t elapsedMs) {
    if (elapsedMs <= 0)
        return;
    const int counted = record.IsSplitted() ? record.GetNumberofParts() : 1;
    wxLongLong_t sum = 0;
    for (int i = 0; i < counted && i < MAX_PARTS; ++i) {
        // Read and zero in one step: a part adding meanwhile loses nothing.
        const wxLongLong_t bytes = record.partWindowBytes[i].exchange(0);
        if (!record.partEnded[i])
            sum += bytes * 1000 / elapsedMs;
    }
    record.speed = static_cast<long>(sum);
}
