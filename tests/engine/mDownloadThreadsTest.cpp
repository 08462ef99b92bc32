// Whole downloads of local files on real part threads: split, joined,
// stopped, resumed, paced, and the start routine. Run under
// ThreadSanitizer in CI.
#include "EngineTestSupport.h"
#include "engine/mDownloadThread.h"
#include "engine/mEngineEvents.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stopwatch.h>

#include <vector>

namespace {

// Drives the real download engine from the test's thread: each test registers a record, starts it
// through a starter, lets the part threads work on their own, then waits until the record is free
// before judging results. The fixture gives every test its own source, output and part directories
// and one harness holding the options, record list, event handler and start lock. Options and
// rates are set before the start, so the threads begin with them. Counters and logs are polled
// while a run is on; status, files and digests are checked once the threads have let go of the
// record.
class DownloadThreads : public testing::Test {
protected:
    DownloadThreads() {
        src = MakeTestDir("src");
        out = MakeTestDir("out");
        partDir = MakeTestDir("parts");
    }

    // The source file is written before the record exists, so its size and bytes are fixed when a
    // start lays the download out. Two downloads in one test need different names, or the second
    // would overwrite the first one's source.
    mDownloadFile *Download(const std::string &bytes, int parts, const wxString &name = "file.bin") {
        WriteBytes(src + "/" + name, bytes);
        return harness.AddDownload("file://" + src + "/" + name, parts, out, partDir);
    }

    // Built from the record's current name, so after a rename the same call gives the new path.
    wxString PartFile(mDownloadFile *record, int i) {
        return partDir + "/." + record->GetName() + ".tarnvale" + wxString::Format("%d", i);
    }

    wxString Log(mDownloadFile *record, int part) { return EngineHarness::LogText(record, part); }

    // Runs a start to its end.
    void StartAndWait(mDownloadFile *record) {
        // A failed ASSERT returns from this helper alone; the calling test goes on to its own
        // checks, so one failure here can be followed by several more there.
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        ASSERT_TRUE(harness.WaitUntilFree(record)) << Log(record, 0);
    }

    EngineHarness harness;
    wxString src, out, partDir;
};

} // namespace

TEST_F(DownloadThreads, SplitDownloadsAreJoinedByteForByte) {
    // Neither count divides 600001 evenly: both leave one byte over, which a join that assumed
    // equal ranges would lose.
    for (int parts : {4, 32}) {
        const std::string bytes = PatternBytes(600001, parts);
        mDownloadFile *record = Download(bytes, parts, wxString::Format("split%d.bin", parts));
        StartAndWait(record);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << parts << Log(record, 0);
        EXPECT_TRUE(record->IsSplitted());
        EXPECT_EQ(ReadBytes(out + "/" + record->GetName()), bytes) << parts;
        EXPECT_EQ(record->GetMD5(), DigestOf(bytes));
        // The last part takes the remainder. With 4 parts the others hold 150000 bytes and the
        // last 600001 - 450000 = 150001; with 32 they hold 18750 and the last 18751.
        EXPECT_EQ(record->partSize[parts - 1], 600001 - (parts - 1) * (600001 / parts));
        for (int i = 0; i < parts; ++i) {
            EXPECT_FALSE(FileExists(PartFile(record, i))) << i;
            EXPECT_TRUE(Log(record, i).Contains("Finished this piece\n")) << i;
            EXPECT_EQ(record->partCompleted[i], record->partSize[i]) << i;
        }
        EXPECT_TRUE(Log(record, 0).Contains("Putting all the pieces together...\n"));
        // Checking the end of the log also fixes the order: the digest line comes after the join,
        // and nothing follows "Finished".
        EXPECT_TRUE(Log(record, 0).EndsWith("MD5 = " + DigestOf(bytes) + "\nFinished\n"));
    }
}

TEST_F(DownloadThreads, HalfAMillionBytesAreFetchedByPartZeroAlone) {
    // The two sizes sit on either side of the limit: 500000 bytes stay in one piece, and one byte
    // more is split.
    for (size_t size : {500000u, 500001u}) {
        const std::string bytes = PatternBytes(size);
        mDownloadFile *record = Download(bytes, 4, wxString::Format("edge%zu.bin", size));
        StartAndWait(record);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << size;
        EXPECT_EQ(ReadBytes(out + "/" + record->GetName()), bytes) << size;
        EXPECT_EQ(record->IsSplitted(), size > 500000) << size;
        // Unsplit, the other parts end without fetching and without a line.
        EXPECT_EQ(Log(record, 3).empty(), size == 500000) << size << Log(record, 3);
    }
}

TEST_F(DownloadThreads, AOnePartDownload) {
    // Above 500000 bytes, so the record counts as split even with a single part.
    const std::string bytes = PatternBytes(654321);
    mDownloadFile *record = Download(bytes, 1);
    StartAndWait(record);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED);
    EXPECT_EQ(ReadBytes(out + "/file.bin"), bytes);
    // Split into one range covering the whole file; the join is a rename.
    EXPECT_TRUE(record->IsSplitted());
    EXPECT_EQ(record->partSize[0], 654321);
}

TEST_F(DownloadThreads, AStopAndARenameLeaveEveryPartToContinueFromItsPartFile) {
    const int parts = 8;
    const std::string bytes = PatternBytes(800003);
    mDownloadFile *record = Download(bytes, parts);
    harness.options.readBufferSize = 1024;
    harness.options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    // At 20480 bytes per second a part of about 100000 bytes needs nearly five seconds, which
    // leaves time to stop it after its first 8000.
    record->SetBandWidth(8 * 20); // 20 kB/s for each part
    ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
    // The stop has to find every part in the middle of its range: a part with nothing on disk
    // would have nothing to continue from, and the checks on the held size below would fail.
    ASSERT_TRUE(harness.WaitFor([&] {
        for (int i = 0; i < parts; ++i)
            if (record->partCompleted[i] < 8000)
                return false;
        return record->IsSplitted();
    }));
    record->SetAsStoped(true);
    ASSERT_TRUE(harness.WaitUntilFree(record));
    ASSERT_EQ(record->GetStatus(), STATUS_STOPPED);
    EXPECT_TRUE(record->WriteIsPending());

    // Every part kept what it had. The source now differs exactly there, so
    // a part that fetched its bytes again would show.
    std::string changed = bytes;
    for (int i = 0; i < parts; ++i) {
        EXPECT_TRUE(Log(record, i).EndsWith("Canceled.\n")) << i;
        // The size on disk is compared with the counter in memory. They must agree, since a resume
        // that trusted a wrong count would leave a gap or repeat bytes in the joined file.
        const wxLongLong_t held = mPart::CurrentSize(partDir, "." + record->GetName() + ".tarnvale" +
                                                                  wxString::Format("%d", i));
        EXPECT_GT(held, 0) << i;
        EXPECT_LT(held, record->partSize[i]) << i;
        EXPECT_EQ(record->partCompleted[i], held) << i;
        // XOR with a nonzero value changes every held byte while the length stays the same, so the
        // resume sees a source of the expected size.
        for (wxLongLong_t k = 0; k < held; ++k)
            changed[static_cast<size_t>(record->partStartPoint[i] + k)] ^= 0x5a;
    }
    WriteBytes(src + "/file.bin", changed);

    // The user renames the stopped download; its part files follow.
    harness.list.ChangeName(record, "renamed.bin");
    record->SetBandWidth(0);
    StartAndWait(record);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << Log(record, 0);
    // The original bytes can come out only if each range begins with its part file and continues
    // in the source exactly where that ended, because the source is still unchanged from there on.
    EXPECT_EQ(ReadBytes(out + "/renamed.bin"), bytes);
    EXPECT_EQ(record->GetMD5(), DigestOf(bytes));
}

TEST_F(DownloadThreads, AStopDuringThePauseEndsEveryPart) {
    harness.options.attempts = 5;
    harness.options.attemptsTime = 30;
    // Registered directly, since Download() would create the source that has to be missing here.
    mDownloadFile *record = harness.AddDownload("file://" + src + "/missing.bin", 4, out, partDir);
    ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
    // The message shows that part 0 has failed once and is entering its pause; stopping earlier
    // would test a different path.
    ASSERT_TRUE(harness.WaitFor([&] { return Log(record, 0).Contains("New attempt in 30 seconds\n"); }));
    wxStopWatch watch;
    record->SetAsStoped(true);
    // The wait allows 10 s, more than the 5 s checked next, so a slow stop is reported with its
    // time and a stop that ignores the pause fails here.
    ASSERT_TRUE(harness.WaitUntilFree(record, 10000));
    EXPECT_LT(watch.Time(), 5000); // well inside the 30 s pause
    EXPECT_EQ(record->GetStatus(), STATUS_STOPPED);
    EXPECT_TRUE(Log(record, 0).EndsWith("New attempt in 30 seconds\nCanceled.\n")) << Log(record, 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(record->GetPartMessage(i), "") << i; // they still waited for the layout
}

TEST_F(DownloadThreads, AStoppedScheduledDownloadGoesBackToTheSchedule) {
    harness.options.attempts = 5;
    harness.options.attemptsTime = 30;
    mDownloadFile *record = harness.AddDownload("file://" + src + "/missing.bin", 2, out, partDir);
    record->PutOnScheduleQueue();
    mDownloadStarter starter(&harness.options, &harness.list, nullptr, harness.startLock);
    ASSERT_EQ(starter.Start(record), mDownloadStarter::STARTED);
    ASSERT_TRUE(harness.WaitFor([&] { return Log(record, 0).Contains("New attempt in"); }));
    // Cleared while the download is in its pause, so the mark found at the end must have been set
    // after this point.
    record->writePending = false;
    record->SetAsStoped(false); // stopped by the schedule: the mark stays
    ASSERT_TRUE(harness.WaitUntilFree(record, 10000));
    EXPECT_EQ(record->GetStatus(), STATUS_SCHEDULE_QUEUE);
    EXPECT_TRUE(record->WriteIsPending());
}

TEST_F(DownloadThreads, PacingPerDownloadGivesEachPartItsShare) {
    // 100 kB/s over four parts: 25,600 bytes per second each.
    mDownloadFile *record = Download(PatternBytes(4 * 400000), 4);
    harness.options.readBufferSize = 1024;
    harness.options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    record->SetBandWidth(100);
    ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
    // Measuring begins once every part has received something; the time spent on connecting and
    // laying out would otherwise lower the rates.
    ASSERT_TRUE(harness.WaitFor([&] {
        for (int i = 0; i < 4; ++i)
            if (record->partCompleted[i] == 0)
                return false;
        return true;
    }));
    wxLongLong_t before[4], after[4];
    for (int i = 0; i < 4; ++i)
        before[i] = record->partCompleted[i];
    wxStopWatch watch;
    wxMilliSleep(4000);
    // The rate uses the time that really passed, as a sleep may last longer than asked for.
    const double seconds = watch.Time() / 1000.0;
    for (int i = 0; i < 4; ++i)
        after[i] = record->partCompleted[i];
    record->SetAsStoped(true);
    ASSERT_TRUE(harness.WaitUntilFree(record));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((after[i] - before[i]) / seconds, 25600, 25600 * 0.25) << "part " << i;
}

TEST_F(DownloadThreads, PacingOfTheGeneralLimitIsSharedByDownloadsAndParts) {
    // 20 kB/s, two active downloads, five parts: 2,048 bytes per second each.
    mDownloadFile *record = Download(PatternBytes(5 * 120000), 5);
    harness.options.readBufferSize = 1024;
    harness.options.bandWidthOption = BANDWIDTH_GENERAL;
    harness.options.bandWidthGeneral = 20;
    // Just one download runs here; the count is set by hand so that it gets half of the limit: 20
    // * 1024 / 2 / 5 = 2048.
    harness.list.SetNumberofActiveDownloads(2);
    ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
    ASSERT_TRUE(harness.WaitFor([&] {
        for (int i = 0; i < 5; ++i)
            if (record->partCompleted[i] == 0)
                return false;
        return true;
    }));
    wxLongLong_t before[5], after[5];
    for (int i = 0; i < 5; ++i)
        before[i] = record->partCompleted[i];
    wxStopWatch watch;
    wxMilliSleep(5000);
    const double seconds = watch.Time() / 1000.0;
    for (int i = 0; i < 5; ++i)
        after[i] = record->partCompleted[i];
    record->SetAsStoped(true);
    ASSERT_TRUE(harness.WaitUntilFree(record));
    // A window's quota comes in two reads of 1024 bytes: one window more or
    // less in the measured time is the granularity.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR((after[i] - before[i]) / seconds, 2048, 2048 * 0.25) << "part " << i;
}

namespace {

// Records, when part 0's thread is made, whether any part still carries an
// end mark; optionally fails to make the thread of one part.
class CheckingStarter : public mDownloadStarter {
public:
    CheckingStarter(EngineHarness &h, int failAt)
        : mDownloadStarter(&h.options, &h.list, h.handler, h.startLock), failAt(failAt) {}

    bool staleMarkSeen = false;

protected:
    // The marks are read before the thread of part 0 is made and before any failure is returned,
    // so the scan also takes place when part 0 is the one that fails.
    mDownloadThread *NewPartThread(mDownloadFile *record, int index) override {
        if (index == 0)
            for (int i = 0; i < record->GetNumberofParts(); ++i)
                staleMarkSeen = staleMarkSeen || record->partEnded[i];
        if (index == failAt)
            return nullptr;
        return mDownloadStarter::NewPartThread(record, index);
    }

private:
    int failAt;
};

} // namespace

TEST_F(DownloadThreads, TheStartRoutineClearsEveryEndMarkFirst) {
    const std::string bytes = PatternBytes(700000);
    mDownloadFile *record = Download(bytes, 6);
    // Marks are set beyond the six parts in use as well, as a record's array has room for
    // MAX_PARTS.
    for (int i = 0; i < MAX_PARTS; ++i)
        record->partEnded[i] = true; // from an earlier run
    record->PutOnQueue();
    // No part has index -1, so this starter makes every thread and just looks at the marks.
    CheckingStarter starter(harness, -1);
    ASSERT_EQ(starter.Start(record), mDownloadStarter::STARTED);
    EXPECT_FALSE(starter.staleMarkSeen);
    EXPECT_EQ(starter.Start(record), mDownloadStarter::NOT_FREE);
    ASSERT_TRUE(harness.WaitUntilFree(record));
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED);
    EXPECT_EQ(ReadBytes(out + "/file.bin"), bytes);
}

TEST_F(DownloadThreads, AThreadThatCannotBeMadeNeverLeavesTheRecordHeld) {
    // Index 0 takes away the part whose layout the others wait for; index 2 takes away one of
    // those waiting.
    for (int failAt : {0, 2}) {
        mDownloadFile *record = Download(PatternBytes(900000), 4, wxString::Format("fail%d.bin", failAt));
        record->PutOnQueue();
        CheckingStarter starter(harness, failAt);
        EXPECT_EQ(starter.Start(record), mDownloadStarter::CREATE_FAILED);
        // Even after CREATE_FAILED the record may be held for a while by threads already made, so
        // the test waits for its release before looking at the status.
        ASSERT_TRUE(harness.WaitUntilFree(record, 20000)) << failAt;
        EXPECT_TRUE(record->GetStatus() == STATUS_STOPPED || record->GetStatus() == STATUS_ERROR) << failAt;
        EXPECT_FALSE(FileExists(out + "/" + record->GetName())) << failAt;
    }
}

TEST_F(DownloadThreads, EveryEndingPartAsksTheWindowToLayItselfOut) {
    class Window : public wxEvtHandler {
    public:
        Window() { Bind(wxEVT_RELAYOUT_REQUEST, [this](wxThreadEvent &) { ++requests; }); }
        // A plain int is enough: the handler runs inside ProcessPendingEvents() below, on the
        // test's own thread.
        int requests = 0;
    } window;
    // Set before the start, because the starter is given the handler that its parts will send to.
    harness.handler = &window;
    mDownloadFile *record = Download(PatternBytes(600000), 3);
    StartAndWait(record);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED);
    ASSERT_NE(wxTheApp, nullptr);
    wxTheApp->ProcessPendingEvents(); // as the GUI thread's idle time does
    // One request for each of the three parts, including those that ended before the join.
    EXPECT_EQ(window.requests, 3);
    // The window is local to this test and is destroyed before the fixture's harness, which must
    // not keep a pointer to it.
    harness.handler = nullptr;
}
