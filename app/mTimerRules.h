#ifndef TARNVALE_APP_MTIMERRULES_H
#define TARNVALE_APP_MTIMERRULES_H

#include "model/mOptions.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <functional>
#include <string>

class mDownloadFile;
class mDownloadList;

// The main timer's decisions that depend only on their arguments: the
// schedule window and its exceptions, the release-check interval, a row's
// derived values, the status-bar texts. "Now" is always passed in.
class mTimerRules {
public:
    mTimerRules() = delete;

    // start < now < finish, to the second.
    static bool ScheduleWindowOpen(const wxDateTime &now, const wxDateTime &start, const wxDateTime &finish);

    // Index of the first active exception in force at `now`, else -1. An
    // exception whose finish is not after its start runs across midnight:
    // from its start on its weekday to its finish on the next day.
    static int ActiveException(const mScheduleException exceptions[9], const wxDateTime &now);

    // At least ten whole days since the last check.
    static bool ReleaseCheckDue(const wxDateTime &now, const wxDateTime &lastCheck);

    // The record's derived values from its parts: total completed, time
    // remaining, progress and the per-part shares of the progress bar. False
    // (and nothing recomputed) while the record waits for its split. Runs on
    // the GUI thread while part threads write the part counters.
    static bool RecomputeRecord(mDownloadFile &record);

    // A download holds a slot of `simultaneous` while it runs and from the
    // moment it was started (threads made, record not yet active).
    static bool OccupiesSlot(const mDownloadFile &record);
    // Whether a download keeps the end-of-work actions waiting: running,
    // starting, queued (not scheduled) and not yet started, or waiting for
    // the schedule while scheduling is on.
    static bool KeepsWorkGoing(const mDownloadFile &record, bool activateScheduling);
    // Slots left: `simultaneous` less the downloads that occupy one.
    static int FreeSlots(const mDownloadList &list, int simultaneous);
    // Walks the list in order and starts each free record of `status` (for
    // STATUS_QUEUE only those without the schedule mark) while slots remain;
    // each start that succeeds takes a slot. Returns the slots left.
    static int StartInOrder(mDownloadList &list, int status, int freeSlots,
                            const std::function<bool(mDownloadFile *)> &start);
    // The text of a post-download command to run, "" when there is none (a
    // command of blanks only runs nothing).
    static wxString CommandToRun(const wxString &command);

    // A summary of what the record's stored group holds that the workers and
    // the timer change (the commands that change the rest mark the record
    // for writing): equal summaries mean an equal stored group.
    static std::string StoredState(const mDownloadFile &record);

    // 100 a + 10 b + c of a release text "a.b.c"; a piece of more than
    // fifteen digits counts as 10^15, so no text overflows the sum.
    static wxLongLong_t ReleaseNumber(const wxString &release);

    static wxString NewReleaseNotice(const wxString &release);
    // "Total Speed: 12.5 kB/s", with a decimal point in every locale.
    static wxString TotalSpeedText(double kBs);
};

#endif
