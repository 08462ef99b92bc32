/*
 * Checks the rules a timer tick applies: whether a schedule window or exception is in force,
 * whether a release check is due, how a record's totals and shares are worked out, which queued
 * downloads may start and whether work is left. The times are fixed dates passed in as arguments,
 * so the results don't depend on the clock. The start tests share one pattern: Queued fills a
 * list, and Tick counts the free slots and then starts records in list order.
 */
#include "app/mTimerRules.h"
#include "model/mDownloadFile.h"
#include "model/mDownloadList.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests run with TZ=UTC: local time is UTC. 2026-12-21 is a Monday.
wxDateTime At(int day, int hour, int minute, int second) {
    // Only the day and the time vary. Day 21 is the Monday, so day 20 is the Sunday on which the
    // overnight cases begin.
    return wxDateTime(day, wxDateTime::Dec, 2026, hour, minute, second);
}

mScheduleException Exception(const char *start, const char *finish, int day, int active = 1) {
    mScheduleException e;
    e.start = start;
    e.finish = finish;
    e.day = day;
    e.isActive = active;
    return e;
}

} // namespace

TEST(mTimerRules, ScheduleWindowIsOpenStrictlyInside) {
    const wxDateTime start = At(21, 10, 0, 0), finish = At(21, 12, 0, 0);
    EXPECT_FALSE(mTimerRules::ScheduleWindowOpen(At(21, 10, 0, 0), start, finish)) << "start second: closed";
    EXPECT_TRUE(mTimerRules::ScheduleWindowOpen(At(21, 10, 0, 1), start, finish));
    EXPECT_TRUE(mTimerRules::ScheduleWindowOpen(At(21, 11, 59, 59), start, finish));
    EXPECT_FALSE(mTimerRules::ScheduleWindowOpen(At(21, 12, 0, 0), start, finish));
    // With equal ends no moment lies strictly between them, so the window never opens. Exceptions
    // treat equal ends the other way, as a whole day.
    EXPECT_FALSE(mTimerRules::ScheduleWindowOpen(At(21, 11, 0, 0), start, start)) << "from now to now";
}

TEST(mTimerRules, ExceptionsByWeekdayAndTimeOfDay) {
    const int monday = 1, sunday = 0;
    // An overnight entry belongs to the weekday on which it starts. Monday 05:00 is therefore
    // covered by a Sunday entry from 22:00 to 06:00, and Monday 07:00 no longer is. The garbage
    // times give the same result as 00:00 to 00:00, a whole day.
    struct Case {
        const char *what;
        mScheduleException e;
        wxDateTime now;
        bool inForce;
    } cases[] = {
        {"inside", Exception("10:00", "12:00", monday), At(21, 11, 0, 0), true},
        {"at the start second", Exception("10:00", "12:00", monday), At(21, 10, 0, 0), false},
        {"at the finish second", Exception("10:00", "12:00", monday), At(21, 12, 0, 0), false},
        {"another weekday", Exception("10:00", "12:00", sunday), At(21, 11, 0, 0), false},
        {"not in use", Exception("10:00", "12:00", monday, 0), At(21, 11, 0, 0), false},
        // Finish not after start: across midnight into the next day.
        {"overnight, evening", Exception("22:00", "06:00", monday), At(21, 23, 0, 0), true},
        {"overnight, next morning", Exception("22:00", "06:00", sunday), At(21, 5, 0, 0), true},
        {"overnight, next day after finish", Exception("22:00", "06:00", sunday), At(21, 7, 0, 0), false},
        {"overnight, before start", Exception("22:00", "06:00", monday), At(21, 21, 0, 0), false},
        {"whole day", Exception("00:00", "00:00", monday), At(21, 13, 0, 0), true},
        {"garbage times", Exception("xx:yy", "zz", monday), At(21, 13, 0, 0), true},
    };
    for (const Case &c : cases) {
        // The other eight entries keep their defaults and must not match. The case sits at index 4
        // so that a returned position can't be mistaken for a plain true or 0.
        mScheduleException entries[9];
        entries[4] = c.e;
        EXPECT_EQ(mTimerRules::ActiveException(entries, c.now), c.inForce ? 4 : -1) << c.what;
    }
    mScheduleException entries[9];
    // Both entries cover Monday 11:00, so the lower index decides.
    entries[2] = Exception("09:00", "18:00", monday);
    entries[7] = Exception("10:00", "12:00", monday);
    EXPECT_EQ(mTimerRules::ActiveException(entries, At(21, 11, 0, 0)), 2) << "the first match wins";
}

TEST(mTimerRules, ReleaseCheckAfterTenWholeDays) {
    const wxDateTime now = At(21, 12, 0, 0);
    EXPECT_FALSE(mTimerRules::ReleaseCheckDue(now, now - wxTimeSpan::Days(9) - wxTimeSpan::Hours(23)));
    EXPECT_TRUE(mTimerRules::ReleaseCheckDue(now, now - wxTimeSpan::Days(10)));
    // A last check at the epoch lies decades back, so the check is due at once.
    EXPECT_TRUE(mTimerRules::ReleaseCheckDue(now, wxDateTime(wxLongLong(0))));
    EXPECT_FALSE(mTimerRules::ReleaseCheckDue(now, now));
}

TEST(mTimerRules, RecordSharesSizesAndTimes) {
    mDownloadFile record;
    record.numberOfParts = 3;
    record.split = true;
    record.totalSize = 3000;
    for (int k = 0; k < 3; ++k)
        record.partSize[k] = 1000, record.partCompleted[k] = 1000;
    record.speed = 0;
    // An arbitrary value that the call must leave alone: at speed 0 the remaining time can't be
    // divided out.
    record.timeRemaining = 777;
    record.status = STATUS_ACTIVE;
    EXPECT_TRUE(mTimerRules::RecomputeRecord(record));
    EXPECT_EQ(record.totalCompleted, 3000);
    EXPECT_EQ(record.GetProgress(), 100);
    EXPECT_EQ(record.timeRemaining, 777) << "speed 0 keeps the estimate";
    // Each part has 1000 of 3000, which is 33 after rounding down. The last part takes what is
    // left of the total, 100 - 33 - 33 = 34, so the shares add up to the overall progress.
    EXPECT_EQ(record.partProgress[0], 33);
    EXPECT_EQ(record.partProgress[1], 33);
    EXPECT_EQ(record.partProgress[2], 34);

    record.partCompleted[2] = 400;
    record.speed = 200;
    EXPECT_TRUE(mTimerRules::RecomputeRecord(record));
    // 600 of the 3000 are left, and 600 / 200 is 3 seconds, kept here as 3000 milliseconds.
    EXPECT_EQ(record.timeRemaining, 3000);
    EXPECT_EQ(record.GetProgress(), 80);
    // The last share is 80 - 33 - 33 = 14; 400 of 3000 on its own would round down to 13.
    EXPECT_EQ(record.partProgress[2], 14);

    // Unsplit and active: one share for the whole file.
    record.split = false;
    record.partSize[0] = 3000;
    record.partCompleted[0] = 1500;
    EXPECT_TRUE(mTimerRules::RecomputeRecord(record));
    EXPECT_EQ(record.partProgress[0], 50);

    // Unknown size: shares 0, progress untouched.
    record.totalSize = 0;
    // Cleared first, so that the check below can tell whether the call set it again.
    record.changedSinceLastSave = false;
    EXPECT_TRUE(mTimerRules::RecomputeRecord(record));
    EXPECT_EQ(record.partProgress[0], 0);
    EXPECT_FALSE(record.changedSinceLastSave);

    record.WaitSplit();
    // A marker that a recount would overwrite. It must survive, since a record waiting for its
    // parts to be joined is left as it is and the call returns false.
    record.totalCompleted = -1;
    EXPECT_FALSE(mTimerRules::RecomputeRecord(record));
    EXPECT_EQ(record.totalCompleted, -1);
}

TEST(mTimerRules, StatusTexts) {
    struct Release {
        const char *text;
        wxLongLong_t number;
    } releases[] = {
        {"0.6.0", 60},
        {"0.6", 60},
        {"0.7.0", 70},
        {"1.0.0", 100},
        {"0.10.0", 100},
        {"", 0},
        {"x.y", 0},
        {"1.2.3.4", 123},
        {"-1.0.0", -100},
        {"2a.1", 210},
        // Long pieces neither truncate nor overflow.
        {"99999999999", 9999999999900LL},
        {"0.0.99999999999", 99999999999LL},
        {"99999999999999999999999.9.9", 100000000000000000LL + 99},
    };
    for (const Release &r : releases)
        EXPECT_EQ(mTimerRules::ReleaseNumber(r.text), r.number) << r.text;
    EXPECT_GT(mTimerRules::ReleaseNumber("99999999999"), mTimerRules::ReleaseNumber("0.6.0"));
    EXPECT_EQ(mTimerRules::NewReleaseNotice("0.7.0"), "NEW RELEASE: Tarnvale 0.7.0 is available.");
    EXPECT_EQ(mTimerRules::TotalSpeedText(0.0f), "Total Speed: 0.0 kB/s");
    // 12.25 is exact in binary, so this is a true tie, which rounds to the even digit and gives
    // 12.2.
    EXPECT_EQ(mTimerRules::TotalSpeedText(12.25f), "Total Speed: 12.2 kB/s");
}

namespace {

// The returned pointer is borrowed: the record stays in the list, which deletes it when
// DeleteContents is set.
mDownloadFile *Queued(mDownloadList &list, const char *url, bool scheduled = false) {
    auto *urls = new mUrlList;
    urls->Append(new mUrlName(url));
    mDownloadFile *record = list.NewDownloadRegister(urls, "/tmp", "", -1, 1, "", "", "", "", "", 0, 0, 0);
    if (scheduled)
        record->PutOnScheduleQueue();
    else
        record->PutOnQueue();
    return record;
}

// One tick's start step with a start routine that only takes the record,
// as the real one does before its part 0 makes the record active.
int Tick(mDownloadList &list, int simultaneous, std::vector<wxString> *started) {
    const int slots = mTimerRules::FreeSlots(list, simultaneous);
    return mTimerRules::StartInOrder(list, STATUS_QUEUE, slots, [started](mDownloadFile *record) {
        // The record is taken but keeps its queue status. This is the state between a start and
        // the first part's run, which the slot count must recognise.
        record->SetFree(false);
        started->push_back(record->GetName());
        return true;
    });
}

} // namespace

TEST(mTimerRules, StartsInListOrderUnderTheSlotLimitAcrossTicks) {
    mDownloadList list;
    list.DeleteContents(true);
    mDownloadFile *a = Queued(list, "http://h/a.zip");
    Queued(list, "http://h/b.zip");
    Queued(list, "http://h/s.zip", true);
    Queued(list, "http://h/c.zip");
    std::vector<wxString> started;
    Tick(list, 2, &started);
    ASSERT_EQ(started, (std::vector<wxString>{"a.zip", "b.zip"}));
    // Both still queued (their part 0 has not begun): they hold their slots.
    Tick(list, 2, &started);
    EXPECT_EQ(started.size(), 2u);
    // One record is now active and the other is still only taken; together they fill both slots,
    // so the next tick starts nothing.
    a->SetAsActive();
    Tick(list, 2, &started);
    EXPECT_EQ(started.size(), 2u);
    // Finished and free again, the record gives up its slot, and the next tick has room for
    // exactly one more.
    a->SetAsFinished();
    a->SetFree(true);
    Tick(list, 2, &started);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2], "c.zip") << "the scheduled one waits for the schedule";
}

TEST(mTimerRules, WorkEndsOnlyWhenNothingRunsStartsOrWaitsInTheQueue) {
    // Three things decide: the status, whether the record is free, and whether scheduling is on. A
    // queued record keeps the work going whether it is taken or not. One on the schedule queue
    // does so only when taken or when scheduling is on. A finished one never does here, even while
    // its threads are ending.
    struct Case {
        const char *what;
        int status;
        bool scheduled, free, activateScheduling, keeps;
    } cases[] = {
        {"active", STATUS_ACTIVE, false, false, false, true},
        {"started, not yet active", STATUS_QUEUE, false, false, false, true},
        {"queued, not started", STATUS_QUEUE, false, true, false, true},
        {"waiting for the schedule, scheduling off", STATUS_SCHEDULE_QUEUE, true, true, false, false},
        {"waiting for the schedule, scheduling on", STATUS_SCHEDULE_QUEUE, true, true, true, true},
        {"scheduled and started", STATUS_SCHEDULE_QUEUE, true, false, false, true},
        {"stopped", STATUS_STOPPED, false, true, true, false},
        {"failed", STATUS_ERROR, false, true, true, false},
        {"finished, threads ending", STATUS_FINISHED, false, false, false, false},
    };
    for (const Case &c : cases) {
        mDownloadFile record;
        record.status = c.status;
        record.scheduled = c.scheduled;
        record.SetFree(c.free);
        EXPECT_EQ(mTimerRules::KeepsWorkGoing(record, c.activateScheduling), c.keeps) << c.what;
    }
}

TEST(mTimerRules, CommandOfBlanksRunsNothing) {
    EXPECT_EQ(mTimerRules::CommandToRun(""), "");
    EXPECT_EQ(mTimerRules::CommandToRun(" \t  "), "");
    // Blanks are cut at both ends only; the one between the words stays, as it separates the
    // command from its argument.
    EXPECT_EQ(mTimerRules::CommandToRun(" echo x "), "echo x");
}
