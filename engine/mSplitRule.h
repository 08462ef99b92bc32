#ifndef TARNVALE_ENGINE_MSPLITRULE_H
#define TARNVALE_ENGINE_MSPLITRULE_H

#include <wx/longlong.h>

class mDownloadFile;
class mPart;

// Part 0's decision, at the first usable connection of every start, whether
// the download is split into one range per part or fetched whole by part 0.
// Part 0's thread only; touches the disk only to drop part 0's part file.
class mSplitRule {
public:
    // Files up to this size are never split.
    static const wxLongLong_t MIN_SPLIT_SIZE = 500000;

    // Applies the rule to the record behind `part` (part 0) and returns the
    // position part 0 continues from. Split: every part gets its range, the
    // last one the remainder, and the waiting parts start. Unsplit: part 0
    // takes the whole file; the other parts end, except for a metalink
    // document or an HTML page, whose follow-up decides again.
    static wxLongLong_t Apply(mPart &part, wxLongLong_t position);

    // Whether the rule splits: a resumable source, more than MIN_SPLIT_SIZE
    // bytes, neither a metalink document nor an HTML page, and part 0's
    // position inside its new range (bytes beyond it would abort every
    // later start).
    static bool ShouldSplit(const mDownloadFile &record, wxLongLong_t position);

    // Part 0's file is dropped and the position goes back to 0 when the
    // source cannot resume.
    static wxLongLong_t DropPartZero(mPart &part);
};

#endif
