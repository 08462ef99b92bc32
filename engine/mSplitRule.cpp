/*
 * Turns the record's total size and part count into byte ranges and stores them in the record.
 * Apply asks ShouldSplit first; only the unsplit path may drop part 0's file, so the caller must
 * go on from the returned position.
 */
#include "engine/mSplitRule.h"

#include "engine/mPart.h"
#include "model/mConstants.h"
#include "model/mDownloadFile.h"

#include <wx/filefn.h>
#include <wx/intl.h>

bool mSplitRule::ShouldSplit(const mDownloadFile &record, wxLongLong_t position) {
    const wxLongLong_t total = record.totalSize;
    if (record.RestartSupport() != RESTART_YES || total <= MIN_SPLIT_SIZE || record.IsMetalink() ||
        record.IsHtml())
        return false;
    const int parts = record.GetNumberofParts();
    const wxLongLong_t base = total / (parts > 0 ? parts : 1);
    // 1,000,003 bytes in 4 parts give a base of 250,000: position 250,000 still passes, 250,001
    // does not.
    const wxLongLong_t firstRange = parts > 1 ? base : total;
    return position >= 0 && position <= firstRange;
}

wxLongLong_t mSplitRule::DropPartZero(mPart &part) {
    const wxString path = part.PartFilePath(0);
    if (wxFileExists(path))
        wxRemoveFile(path);
    part.downloadFile->partCompleted[0] = 0;
    return 0;
}

wxLongLong_t mSplitRule::Apply(mPart &part, wxLongLong_t position) {
    mDownloadFile *record = part.downloadFile;
    const wxLongLong_t total = record->totalSize;
    if (ShouldSplit(*record, position)) {
        const int n = record->GetNumberofParts();
        const wxLongLong_t base = total / n;
        for (int i = 0; i < n - 1; ++i) {
            record->partStartPoint[i] = i * base;
            record->partSize[i] = base;
        }
        record->partStartPoint[n - 1] = (n - 1) * base;
        // For those 1,000,003 bytes the last part starts at 750,000 and takes 250,003.
        record->partSize[n - 1] = total - (n - 1) * base;
        // Comes after all ranges are stored, because the waiting parts start on it.
        record->Split(true);
        return position;
    }

    const bool couldSplit = record->RestartSupport() == RESTART_YES && total > MIN_SPLIT_SIZE &&
                            !record->IsMetalink() && !record->IsHtml();
    if (couldSplit)
        part.PrintMessage(_("The first piece already holds more than its share: fetching in one piece.\n"),
                          HTMLNORMAL);
    // Position 0 needs the drop too: the copy step refuses a part file whose length differs from
    // the position.
    if (record->RestartSupport() != RESTART_YES || position == 0)
        position = DropPartZero(part);
    record->partSize[0] = total;
    if (!record->IsMetalink() && !record->IsHtml())
        record->Split(false);
    return position;
}
