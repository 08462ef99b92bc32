// Joining the part files, the digest and the finish of part 0.
#include "EngineTestSupport.h"
#include "engine/mDownloadFinisher.h"
#include "engine/mPart.h"
#include "model/mMetalinkData.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Prepare builds the state in which part 0 begins the finish. The waits run on the fake clock and
// so take no real time.
class Finisher : public testing::Test {
protected:
    // A download of `parts` ranges of the given sizes, every part file in
    // place (split when there is more than one part, or when asked).
    mDownloadFile *Prepare(std::vector<wxLongLong_t> sizes, bool split = true) {
        destination = MakeTestDir("dl");
        partDir = MakeTestDir("parts");
        record = harness.AddDownload("file:///src/a.iso", static_cast<int>(sizes.size()), destination, partDir);
        part = std::make_unique<mPart>(record, 0, &harness.options, &harness.list, nullptr, clock);
        wxLongLong_t start = 0;
        whole.clear();
        for (size_t i = 0; i < sizes.size(); ++i) {
            record->partStartPoint[i] = start;
            record->partSize[i] = sizes[i];
            // A seed of its own for each range: two ranges of equal size still differ, so a swap
            // shows in the comparison with the whole.
            const std::string bytes = PatternBytes(static_cast<size_t>(sizes[i]), static_cast<unsigned>(i + 1));
            // A range of 0 bytes gets no part file at all.
            if (!bytes.empty())
                WriteBytes(part->PartFilePath(static_cast<int>(i)), bytes);
            whole += bytes;
            start += sizes[i];
            // Part 0 is the one that runs the finish, so its own flag stays false.
            record->partEnded[i] = i > 0; // the other parts' threads have ended
        }
        // By now start is the sum of the sizes. For 700000, 700000, 5 and 700001 the ranges begin
        // at 0, 700000, 1400000 and 1400005, and the total is 2100006.
        record->totalSize = start;
        record->Split(split);
        record->SetAsActive();
        return record;
    }

    wxString Log() { return EngineHarness::LogText(record, 0); }

    EngineHarness harness;
    FakeClock clock;
    wxString destination, partDir;
    std::string whole;
    mDownloadFile *record = nullptr;
    std::unique_ptr<mPart> part;
};

} // namespace

TEST_F(Finisher, AnUnsplitDownloadIsTheRenamedPartFile) {
    Prepare({3000}, false);
    // FinishDownload gives 0 when the file is in place, -1 on a failure, with abortDownload set,
    // and 1 when the download was stopped.
    EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), 0);
    EXPECT_EQ(ReadBytes(destination + "/a.iso"), whole);
    EXPECT_FALSE(FileExists(part->PartFilePath(0)));
    // Marking it finished is the attempt loop's, after the follow-ups.
    EXPECT_EQ(record->GetStatus(), STATUS_ACTIVE);
    EXPECT_EQ(record->GetMD5(), DigestOf(whole));
    EXPECT_EQ(Log(), "Checking MD5...\nMD5 = " + DigestOf(whole) + "\nFinished\n");
    EXPECT_EQ(record->GetExposedName(), "a.iso");
}

TEST_F(Finisher, SplitPartsAreAppendedInOrderAndRemoved) {
    Prepare({700000, 700000, 5, 700001});
    const wxLongLong_t before = clock.NowMs();
    EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), 0);
    EXPECT_GE(clock.NowMs() - before, 500); // the wait lasts one poll at least
    EXPECT_EQ(ReadBytes(destination + "/a.iso"), whole);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(FileExists(part->PartFilePath(i))) << i;
    EXPECT_TRUE(Log().StartsWith("Waiting for the other pieces...\nPutting all the pieces together...\n"
                                 "Checking MD5...\n"));
}

// An end of the program during the join must leave no truncated file under
// the real name, and the part files as long as the file is not in place.
TEST_F(Finisher, TheFileTakesItsNameOnlyWhenCompleteAndThePartsGoOnlyThen) {
    Prepare({3000000, 3000000, 3000000, 3000001});
    // What a join cut off earlier left behind is no part of the file.
    WriteBytes(mDownloadFinisher(*part).JoiningPath(), "left by a join cut off");
    // The paths are turned into plain strings before the thread starts, so the watcher shares
    // neither the record nor a wxString with the join.
    const std::string target = std::string((destination + "/a.iso").fn_str());
    std::vector<std::string> parts;
    // Part 0's file is not watched, so this test says nothing about when that one goes.
    for (int i = 1; i < 4; ++i)
        parts.push_back(std::string(part->PartFilePath(i).fn_str()));
    std::atomic<bool> over{false}, partial{false}, partsGoneEarly{false};
    std::thread watcher([&] {
        struct stat st;
        while (!over) {
            // The parts are looked at before the target, and the order matters. The join puts the
            // file in place and then removes the parts, so a part missing now means the target is
            // there at the later look. The other way round, a join that ended between the two
            // looks would be taken for an early removal.
            bool allParts = true;
            for (const std::string &p : parts)
                allParts = allParts && stat(p.c_str(), &st) == 0;
            const bool placed = stat(target.c_str(), &st) == 0;
            // st holds the target's data here, as the stat just above was the last to fill it. Any
            // size but the full 12000001 bytes means the name was given too soon.
            if (placed && st.st_size != static_cast<off_t>(whole.size()))
                partial = true;
            if (!placed && !allParts)
                partsGoneEarly = true;
        }
    });
    // An EXPECT, not an ASSERT: returning from here with the watcher still joinable would end the
    // whole program.
    EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), 0);
    over = true;
    watcher.join();
    EXPECT_FALSE(partial);
    EXPECT_FALSE(partsGoneEarly);
    EXPECT_EQ(ReadBytes(destination + "/a.iso"), whole);
    EXPECT_FALSE(FileExists(mDownloadFinisher(*part).JoiningPath()));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(FileExists(part->PartFilePath(i))) << i;
}

TEST_F(Finisher, ASplitOfOnePartIsTheRename) {
    // The split flag keeps its default of true, so the record counts as split although it has a
    // single range.
    Prepare({600000});
    EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), 0);
    EXPECT_EQ(ReadBytes(destination + "/a.iso"), whole);
}

TEST_F(Finisher, AnExistingFileKeepsItsNameAndTheDownloadTakesTheFinishTime) {
    Prepare({2000, 3000});
    WriteBytes(destination + "/a.iso", "someone else's file");
    // A fixed time makes the new name predictable: the seconds since the epoch, " - " and the old
    // name. It has to be set before the join, which is when the name is chosen.
    record->SetFinishedDateTime(wxDateTime(static_cast<time_t>(1200000000)));
    wxString joined;
    ASSERT_TRUE(mDownloadFinisher(*part).JoinFiles(&joined));
    EXPECT_EQ(record->GetName(), "1200000000 - a.iso");
    EXPECT_EQ(joined, destination + "/1200000000 - a.iso");
    EXPECT_EQ(ReadBytes(joined), whole);
    EXPECT_EQ(ReadBytes(destination + "/a.iso"), "someone else's file");
}

TEST_F(Finisher, AMissingOrShortPartFileMovesNothing) {
    for (const char *damage : {"missing", "short", "long"}) {
        Prepare({2000, 2000, 2000, 2000, 2000});
        // Index 3 is the fourth range, bytes 6000 to 7999 of the whole. Parts 0 to 2 before it are
        // intact, so a join that checked each part only on reaching it would already have moved
        // some.
        const wxString third = part->PartFilePath(3);
        if (wxString(damage) == "missing")
            wxRemoveFile(third);
        else if (wxString(damage) == "short")
            WriteBytes(third, std::string(1999, 'x'));
        else
            WriteBytes(third, std::string(2001, 'x'));

        EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), -1) << damage;
        EXPECT_TRUE(record->abortDownload) << damage;
        EXPECT_FALSE(FileExists(destination + "/a.iso")) << damage;
        // Only part 3 may be absent, and only in the round that removed it; the damaged files of
        // the other rounds stay too.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(FileExists(part->PartFilePath(i)), i != 3 || wxString(damage) != "missing") << damage << i;
        // Part 0 still has just its own 2000 bytes: nothing was appended to it before the bad part
        // was noticed.
        EXPECT_EQ(mPart::CurrentSize(partDir, part->PartFileName(0)), 2000) << damage;
        EXPECT_TRUE(Log().Contains(".a.iso.tarnvale3")) << damage << Log();
        EXPECT_TRUE(Log().EndsWith("Error joining the pieces.\nTry to restart the download.\n")) << damage;

        // Once the part holds its bytes again, the next finish joins.
        WriteBytes(third, whole.substr(6000, 2000));
        // The failed finish left this flag set, so it is cleared, and the record made active,
        // before the finish is tried again.
        record->abortDownload = false;
        record->SetAsActive();
        EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), 0) << damage;
        EXPECT_EQ(ReadBytes(destination + "/a.iso"), whole) << damage;
        // With the name still taken, the next round's check that no a.iso appears could fail, and
        // its join would pick another name.
        wxRemoveFile(destination + "/a.iso");
    }
}

TEST_F(Finisher, AnEmptyFileFinishesAsAnEmptyFile) {
    // No part file exists for the 0 bytes, so the finish has to produce the empty file without
    // one.
    Prepare({0}, false);
    EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), 0);
    EXPECT_TRUE(FileExists(destination + "/a.iso"));
    EXPECT_EQ(ReadBytes(destination + "/a.iso"), "");
}

TEST_F(Finisher, TheMetalinkDigestIsComparedWithoutRegardToCase) {
    for (bool matching : {true, false}) {
        Prepare({1000, 2000});
        auto data = std::make_unique<mMetalinkData>();
        // The matching round gives the expected digest in upper case, the other a well-formed
        // digest of different bytes.
        data->md5 = matching ? DigestOf(whole).Upper() : wxString("0123456789abcdef0123456789abcdef");
        record->SetMetalinkData(std::move(data));
        EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), matching ? 0 : -1);
        EXPECT_EQ(record->GetMD5(), DigestOf(whole)); // stored either way
        EXPECT_EQ(record->abortDownload, !matching);
        // A wrong file never shows as finished, not even for an instant.
        EXPECT_EQ(record->GetStatus(), STATUS_ACTIVE);
        if (matching)
            EXPECT_TRUE(Log().EndsWith("Comparing expected and calculated MD5...\nFile verified successfully\n"
                                       "Finished\n"));
        else
            EXPECT_TRUE(Log().EndsWith("Comparing expected and calculated MD5...\nError comparing MD5.\n"));
    }
}

TEST_F(Finisher, AStopWhileWaitingChangesNothing) {
    Prepare({1000, 2000});
    // The stop is set before the finish begins, so the wait for the other parts ends with 1, and
    // neither the join nor the digest is reached.
    record->SetAsStoped(false);
    EXPECT_EQ(mDownloadFinisher(*part).FinishDownload(), 1);
    EXPECT_EQ(record->GetStatus(), STATUS_STOPPED);
    EXPECT_TRUE(FileExists(part->PartFilePath(0)));
    EXPECT_FALSE(FileExists(destination + "/a.iso"));
    EXPECT_EQ(record->GetMD5(), "");
}

TEST_F(Finisher, TheWaitEndsWhenTheOtherPartsHaveEnded) {
    Prepare({1000, 1000, 1000});
    record->partEnded[1] = true;
    record->partEnded[2] = false;
    // Stands for the thread of part 2. The fake clock starts at 1000000 and moves only when the
    // wait sleeps on it, so this thread sets its flag after 3000 simulated milliseconds of
    // waiting, while its own sleeps are real.
    std::thread last([this] {
        while (clock.NowMs() < 1000000 + 3000)
            wxMilliSleep(1);
        record->partEnded[2] = true;
    });
    mDownloadFinisher::WaitUntilAllFinished(*record, clock, false);
    last.join();
    // Part 1 had ended from the start, so a wait that returned sooner would have overlooked part
    // 2.
    EXPECT_GE(clock.NowMs(), 1000000 + 3000);
}

TEST_F(Finisher, PartFilesOnAnotherFileSystemAreJoinedThroughTheBuffer) {
    // The kernel copies only within a file system: parts in memory (/dev/shm)
    // and a destination on the disk take the copy through the join's buffer.
    char pattern[] = "/dev/shm/tarnvale-parts-XXXXXX";
    struct stat shm, home;
    // mkdtemp creates the directory and writes its name over the X's in pattern, so it must come
    // before the stat of the same buffer. Equal device numbers mean one file system, where this
    // copy would not be put to the test.
    if (mkdtemp(pattern) == nullptr || stat(pattern, &shm) != 0 || stat(TestHomeDir().fn_str(), &home) != 0 ||
        shm.st_dev == home.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const wxString shmDir = pattern;
    // This first record is never finished here: it supplies the layout and the bytes for the
    // second, whose parts lie in shared memory.
    Prepare({700000, 900000, 3});
    mDownloadFile *elsewhere = harness.AddDownload("file:///src/b.iso", 3, destination, shmDir);
    mPart other(elsewhere, 0, &harness.options, &harness.list, nullptr, clock);
    for (int i = 0; i < 3; ++i) {
        // These fields are atomics, which cannot be copied from one another, so each value is
        // loaded first.
        elsewhere->partStartPoint[i] = record->partStartPoint[i].load();
        elsewhere->partSize[i] = record->partSize[i].load();
        elsewhere->partEnded[i] = i > 0;
        WriteBytes(other.PartFilePath(i), ReadBytes(part->PartFilePath(i)));
    }
    elsewhere->totalSize = record->totalSize.load();
    elsewhere->Split(true);
    elsewhere->SetAsActive();
    EXPECT_EQ(mDownloadFinisher(other).FinishDownload(), 0) << EngineHarness::LogText(elsewhere, 0);
    EXPECT_EQ(ReadBytes(destination + "/b.iso"), whole);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(FileExists(other.PartFilePath(i))) << i;
    // This directory lies outside the test's HOME, so the test removes it itself.
    wxFileName::Rmdir(shmDir, wxPATH_RMDIR_RECURSIVE);
}
