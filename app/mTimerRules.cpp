/*
 * Holds the calculations and choices behind the timer's tick, working on the values, records and
 * lists passed in. Slot handling builds on one test: OccupiesSlot() decides what FreeSlots()
 * subtracts and is the first thing KeepsWorkGoing() asks, while StartInOrder() spends the slots
 * left through the caller's start function. RecomputeRecord() is the one that writes derived
 * values into a record; StoredState() condenses a record into bytes for comparison.
 */
#include "app/mTimerRules.h"

#include "model/mDownloadFile.h"
#include "model/mDownloadList.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

// Seconds since midnight of an "HH:MM" text; pieces that are no number count 0.
long TimeOfDay(const wxString &text) {
    long hours = 0, minutes = 0;
    // "07:30" gives 7 and 30, hence 27000 seconds; the character between them is not looked at.
    text.Mid(0, 2).ToLong(&hours);
    text.Mid(3, 2).ToLong(&minutes);
    return hours * 3600 + minutes * 60;
}

// The value of a release piece's leading decimal digits (after blanks and an
// optional sign), held within a bound so that 100 a + 10 b + c of any text
// stays exact for every real release and can never overflow.
wxLongLong_t ReleasePiece(const wxString &piece) {
    // Even three pieces at the bound sum to 111 * 10^15, well inside 64 bits, and so is one more
    // digit on a value at the bound.
    const wxLongLong_t bound = 1000000000000000LL; // 10^15
    auto at = piece.begin();
    while (at != piece.end() && (*at == ' ' || *at == '\t'))
        ++at;
    bool negative = false;
    if (at != piece.end() && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    wxLongLong_t value = 0;
    for (; at != piece.end() && *at >= '0' && *at <= '9'; ++at)
        value = std::min(bound, value * 10 + (*at - '0'));
    return negative ? -value : value;
}

} // namespace

bool mTimerRules::ScheduleWindowOpen(const wxDateTime &now, const wxDateTime &start, const wxDateTime &finish) {
    if (!now.IsValid() || !start.IsValid() || !finish.IsValid())
        return false;
    const time_t t = now.GetTicks();
    return start.GetTicks() < t && t < finish.GetTicks();
}

int mTimerRules::ActiveException(const mScheduleException exceptions[9], const wxDateTime &now) {
    const int today = now.GetWeekDay();
    // Adding 6 instead of subtracting 1 keeps the value from going negative: Sunday, 0, gives 6,
    // Saturday.
    const int yesterday = (today + 6) % 7;
    const long t = now.GetHour() * 3600L + now.GetMinute() * 60L + now.GetSecond();
    for (int i = 0; i < 9; ++i) {
        const mScheduleException &e = exceptions[i];
        if (!e.isActive)
            continue;
        const long start = TimeOfDay(e.start), finish = TimeOfDay(e.finish);
        // A Monday exception from 22:00 to 06:00 has finish 21600 below start 79200. On Tuesday at
        // 05:00, t is 18000 and yesterday is Monday, so the last case holds.
        const bool inForce = finish > start
                                 ? e.day == today && start < t && t < finish
                                 : (e.day == today && start < t) || (e.day == yesterday && t < finish);
        if (inForce)
            return i;
    }
    return -1;
}

bool mTimerRules::ReleaseCheckDue(const wxDateTime &now, const wxDateTime &lastCheck) {
    if (!lastCheck.IsValid())
        return true;
    const wxLongLong_t minutes = (now.GetValue() - lastCheck.GetValue()).GetValue() / 1000 / 60;
    // Whole days only: 9 days and 23 hours divide down to 9 and are not due, 10 days are. A last
    // check in the future gives no positive count and is not due.
    return minutes / 60 / 24 > 9;
}

bool mTimerRules::RecomputeRecord(mDownloadFile &record) {
    if (record.WaitingForSplit())
        return false;
    // Clamped so that the loops stay inside the per-part arrays whatever count the record holds.
    const int parts = std::max(1, std::min(record.GetNumberofParts(), static_cast<int>(MAX_PARTS)));
    wxLongLong_t completed = 0;
    for (int k = 0; k < parts; ++k)
        completed += record.partCompleted[k];
    // Summed in a local first, so no reader sees a partial total.
    record.totalCompleted = completed;

    const wxLongLong_t size = record.totalSize;
    // Read once, because a part thread could set it to 0 between the test and the division.
    const long speed = record.speed;
    // In milliseconds: 10000 bytes left at 500 bytes per second give 20000. At speed 0 the
    // previous estimate stays.
    if (speed > 0)
        record.timeRemaining = (size - completed) * 1000 / speed;
    if (size > 0) {
        // Truncated, so 99.9 percent counts as 99.
        const int percent = static_cast<int>(completed * 100.0 / size);
        // Marking an unchanged record would rewrite it at every save pass.
        if (percent != record.GetProgress())
            record.SetProgress(percent);
    }

    const bool single = !record.IsSplitted() && record.GetStatus() == STATUS_ACTIVE;
    const int n = single ? 1 : parts;
    // The last part takes the rounding remainder: three parts get 33, 33 and 34. With size 900, a
    // first part of 300 with 150 done has 150 left, a term of 16, and so shows 33 - 16 = 17.
    const int share = single ? 100 : 100 / n;
    for (int k = 0; k < n; ++k) {
        if (size <= 0) {
            record.partProgress[k] = 0;
            continue;
        }
        const wxLongLong_t left = record.partSize[k] - record.partCompleted[k];
        const int term = static_cast<int>(static_cast<double>(left) / static_cast<double>(size) * 100.0);
        record.partProgress[k] = (k < n - 1 ? share : 100 - (n - 1) * share) - term;
    }
    return true;
}

wxLongLong_t mTimerRules::ReleaseNumber(const wxString &release) {
    wxStringTokenizer pieces(release, ".", wxTOKEN_RET_EMPTY_ALL);
    const int weights[3] = {100, 10, 1};
    wxLongLong_t number = 0;
    // Missing pieces add nothing: "2.1.7" gives 217 and "2.1" gives 210.
    for (int i = 0; i < 3 && pieces.HasMoreTokens(); ++i)
        number += weights[i] * ReleasePiece(pieces.GetNextToken());
    return number;
}

wxString mTimerRules::NewReleaseNotice(const wxString &release) {
    return _("NEW RELEASE: ") + PROGRAM_NAME + " " + release + _(" is available.");
}

wxString mTimerRules::TotalSpeedText(double kBs) {
    wxString text = _("Total Speed:") + wxString::Format(" %0.1f kB/s", kBs);
    text.Replace(",", ".");
    return text;
}

bool mTimerRules::OccupiesSlot(const mDownloadFile &record) {
    const int status = record.GetStatus();
    if (status == STATUS_ACTIVE)
        return true;
    // A queued record that is not free has already been started; counting it keeps the next tick
    // from giving its slot away.
    return !record.IsFree() && (status == STATUS_QUEUE || status == STATUS_SCHEDULE_QUEUE);
}

bool mTimerRules::KeepsWorkGoing(const mDownloadFile &record, bool activateScheduling) {
    const int status = record.GetStatus();
    if (OccupiesSlot(record))
        return true;
    if (status == STATUS_QUEUE && !record.IsScheduled())
        return true;
    return activateScheduling && status == STATUS_SCHEDULE_QUEUE;
}

int mTimerRules::FreeSlots(const mDownloadList &list, int simultaneous) {
    int slots = simultaneous;
    for (auto node = list.GetFirst(); node; node = node->GetNext())
        if (OccupiesSlot(*node->GetData()))
            --slots;
    // Negative when more downloads run than the limit allows, as with five running and a limit of
    // three; callers must test for more than 0.
    return slots;
}

int mTimerRules::StartInOrder(mDownloadList &list, int status, int freeSlots,
                              const std::function<bool(mDownloadFile *)> &start) {
    for (auto node = list.GetFirst(); node && freeSlots > 0; node = node->GetNext()) {
        mDownloadFile *record = node->GetData();
        if (record->GetStatus() != status || !record->IsFree())
            continue;
        // Records with the schedule mark are left out of the plain queue's starts.
        if (status == STATUS_QUEUE && record->IsScheduled())
            continue;
        if (start(record))
            --freeSlots;
    }
    return freeSlots;
}

wxString mTimerRules::CommandToRun(const wxString &command) {
    wxString text = command;
    text.Trim(true).Trim(false);
    return text;
}

std::string mTimerRules::StoredState(const mDownloadFile &record) {
    // Raw bytes: exact, and cheap enough for every record of a long list.
    std::string state;
    state.reserve(512);
    auto add = [&state](long long value) { state.append(reinterpret_cast<const char *>(&value), sizeof value); };
    auto addText = [&state, &add](const wxString &text) {
        // The length goes first to keep neighbouring texts apart: "ab" with "c" and "a" with "bc"
        // would otherwise give the same bytes.
        add(static_cast<long long>(text.length()));
        state.append(reinterpret_cast<const char *>(text.wc_str()), text.length() * sizeof(wchar_t));
    };
    add(record.index);
    add(record.status);
    add(record.scheduled);
    add(record.restartSupport);
    add(record.numberOfParts);
    add(record.totalSize);
    add(record.totalCompleted);
    add(record.timePassed);
    add(record.speed);
    add(record.progress);
    add(record.bandWidth);
    add(record.metalinkFileIndex);
    add(record.needToReGetMetalink);
    add(record.split);
    const int parts = std::max(1, std::min(record.GetNumberofParts(), static_cast<int>(MAX_PARTS)));
    // Parts beyond the count in use are left out, so leftovers in their array entries cannot cause
    // a write.
    for (int k = 0; k < parts; ++k) {
        add(record.partStartPoint[k]);
        add(record.partSize[k]);
        add(record.partCompleted[k]);
    }
    const wxDateTime start = record.GetStartDateTime(), finish = record.GetFinishedDateTime();
    // An unset date is stored as -1, so setting it later changes the summary.
    add(start.IsValid() ? start.GetValue().GetValue() : -1);
    add(finish.IsValid() ? finish.GetValue().GetValue() : -1);
    add(record.GetUrlCount());
    addText(record.GetName());
    addText(record.GetContentType());
    addText(record.GetMD5());
    return state;
}
