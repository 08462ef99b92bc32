// The copy stage of one part on a real file, in simulated time: pacing,
// range edges, failures and the speed protocol.
#include "EngineTestSupport.h"
#include "engine/mPart.h"
#include "engine/mPartTransfer.h"
#include "engine/mStreamSource.h"

#include <gtest/gtest.h>
#include <wx/wfstream.h>

#include <cstring>
#include <vector>

namespace {

class PartTransfer : public testing::Test {
protected:
    // A download split into `parts` equal ranges of rangeSize bytes; the test
    // copies part 1 (part 0 would go on to finish the download).
    void Prepare(int parts, wxLongLong_t rangeSize, int buffer = 1024) {
        dir = MakeTestDir("dl");
        source = dir + "/source.bin";
        bytes = PatternBytes(static_cast<size_t>(rangeSize * parts));
        WriteBytes(source, bytes);
        record = harness.AddDownload("file://" + source, parts, dir);
        harness.options.readBufferSize = buffer;
        record->totalSize = rangeSize * parts;
        for (int i = 0; i < parts; ++i) {
            record->partStartPoint[i] = i * rangeSize;
            record->partSize[i] = rangeSize;
        }
        record->Split(true);
        record->SetAsActive();
        part = std::make_unique<mPart>(record, 1, &harness.options, &harness.list, nullptr, clock);
    }

    std::unique_ptr<mPartSource> SourceAt(wxLongLong_t position) {
        auto stream = std::make_unique<wxFileInputStream>(source);
        stream->SeekI(position);
        return std::make_unique<mStreamSource>(std::move(stream));
    }

    // Copies part 1 from its start; the simulated milliseconds it took.
    wxLongLong_t CopyPartOne(int *result) {
        const wxLongLong_t start = record->partStartPoint[1];
        const wxLongLong_t before = clock.NowMs();
        *result = mPartTransfer(*part).DownloadPart(SourceAt(start), start, start + record->partSize[1]);
        return clock.NowMs() - before;
    }

    std::string PartFile() { return ReadBytes(part->PartFilePath(1)); }

    EngineHarness harness;
    FakeClock clock;
    wxString dir, source;
    std::string bytes;
    mDownloadFile *record = nullptr;
    std::unique_ptr<mPart> part;
};

} // namespace

TEST_F(PartTransfer, AnUnlimitedPartMovesOneBufferPerMillisecond) {
    Prepare(2, 102400, 10240);
    int result = -2;
    EXPECT_EQ(CopyPartOne(&result), 10);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(PartFile(), bytes.substr(102400, 102400));
    EXPECT_EQ(record->partCompleted[1], 102400);
    const wxString log = EngineHarness::LogText(record, 1);
    EXPECT_TRUE(log.Contains("Copying file...\nFinished this piece\n")) << log;
}

namespace {

// Bytes from memory, one read taking 50 ms: notes the simulated time of
// every read.
class StallingSource : public mPartSource {
public:
    StallingSource(FakeClock &clock, std::vector<wxLongLong_t> &times) : clock(clock), times(times) {}
    bool Open(mPart &) override { return true; }
    size_t Read(void *buffer, size_t size) override {
        times.push_back(clock.NowMs());
        if (times.size() == 3)
            clock.Advance(50);
        std::memset(buffer, 'x', size);
        return size;
    }

private:
    FakeClock &clock;
    std::vector<wxLongLong_t> &times;
};

} // namespace

TEST_F(PartTransfer, AfterASlowReadAPartCatchesUpByAFewReadsOnly) {
    Prepare(2, 100 * 1024);
    std::vector<wxLongLong_t> times;
    const wxLongLong_t start = record->partStartPoint[1];
    ASSERT_EQ(mPartTransfer(*part).DownloadPart(std::make_unique<StallingSource>(clock, times), start,
                                                start + record->partSize[1]),
              0);
    ASSERT_EQ(times.size(), 100u);
    // Never two reads in one millisecond but just after the stall, and
    // never more reads than milliseconds since the copy began.
    int sameMs = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] == times[i - 1])
            ++sameMs;
        EXPECT_LE(static_cast<wxLongLong_t>(i), times[i] - times[0] + 1) << i;
    }
    EXPECT_GE(sameMs, 1);
    EXPECT_LE(sameMs, 5);
}

TEST_F(PartTransfer, PacingPerDownloadGivesEachPartItsShare) {
    // 100 kB/s over four parts: 25,600 bytes per second for each part.
    Prepare(4, 40 * 25600);
    harness.options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    record->SetBandWidth(100);
    int result = -2;
    const wxLongLong_t elapsed = CopyPartOne(&result);
    ASSERT_EQ(result, 0);
    const double rate = 40 * 25600 * 1000.0 / elapsed;
    EXPECT_NEAR(rate, 25600, 25600 * 0.05) << elapsed << " ms";
    EXPECT_EQ(PartFile(), bytes.substr(40 * 25600, 40 * 25600));
}

TEST_F(PartTransfer, PacingOfTheGeneralLimitIsSharedByDownloadsAndParts) {
    // 20 kB/s, two active downloads, five parts: 2,048 bytes per second.
    Prepare(5, 40 * 2048);
    harness.options.bandWidthOption = BANDWIDTH_GENERAL;
    harness.options.bandWidthGeneral = 20;
    harness.list.SetNumberofActiveDownloads(2);
    int result = -2;
    const wxLongLong_t elapsed = CopyPartOne(&result);
    ASSERT_EQ(result, 0);
    const double rate = 40 * 2048 * 1000.0 / elapsed;
    EXPECT_NEAR(rate, 2048, 2048 * 0.05) << elapsed << " ms";
    EXPECT_EQ(PartFile(), bytes.substr(40 * 2048, 40 * 2048));
}

TEST_F(PartTransfer, RangeEdges) {
    Prepare(2, 5000);
    // Beyond the end: the download is aborted, nothing is read.
    EXPECT_EQ(mPartTransfer(*part).DownloadPart(SourceAt(0), 10001, 10000), -1);
    EXPECT_TRUE(record->abortDownload);
    EXPECT_TRUE(EngineHarness::LogText(record, 1).Contains(
        "Critical error!! The start point is bigger that the end point!!\n"));
    EXPECT_FALSE(FileExists(part->PartFilePath(1)));

    // At the end: finished at once, without a read.
    record->abortDownload = false;
    record->SetPartMessage(1, "");
    const wxLongLong_t before = clock.NowMs();
    EXPECT_EQ(mPartTransfer(*part).DownloadPart(nullptr, 10000, 10000), 0);
    EXPECT_EQ(clock.NowMs(), before);
    EXPECT_EQ(record->partCompleted[1], 5000);
    EXPECT_EQ(EngineHarness::LogText(record, 1), "Finished this piece\n");
}

TEST_F(PartTransfer, FailuresOfTheSourceAndThePartFile) {
    Prepare(2, 5000);
    EXPECT_EQ(mPartTransfer(*part).DownloadPart(std::make_unique<mStreamSource>(nullptr), 5000, 10000), -1);
    EXPECT_EQ(EngineHarness::LogText(record, 1), "Error establishing input stream.\n");

    // A part-file directory that does not exist.
    mDownloadFile *elsewhere = harness.AddDownload("file://" + source, 2, dir, dir + "/missing");
    elsewhere->partStartPoint[1] = 5000;
    elsewhere->partSize[1] = 5000;
    elsewhere->SetAsActive();
    mPart other(elsewhere, 1, &harness.options, &harness.list, nullptr, clock);
    EXPECT_EQ(mPartTransfer(other).DownloadPart(SourceAt(5000), 5000, 10000), -1);
    EXPECT_TRUE(EngineHarness::LogText(elsewhere, 1)
                    .Contains("Error opening file " + dir + "/missing/.source.bin.tarnvale1.\n"));
}

TEST_F(PartTransfer, ASilentSourceFailsAfterThreeSecondsWithoutAByte) {
    Prepare(2, 5000);
    WriteBytes(source, bytes.substr(0, 7000)); // the file ends inside part 1
    int result = -2;
    const wxLongLong_t elapsed = CopyPartOne(&result);
    EXPECT_EQ(result, -1);
    EXPECT_GE(elapsed, 3000);
    EXPECT_TRUE(EngineHarness::LogText(record, 1).Contains("Error copying file.\n"));
    // What arrived stays, and the counter agrees with the file.
    EXPECT_EQ(PartFile(), bytes.substr(5000, 2000));
    EXPECT_EQ(record->partCompleted[1], 2000);
}

TEST_F(PartTransfer, AStoppedDownloadCopiesNothing) {
    Prepare(2, 50000);
    record->SetAsStoped(false);
    int result = -2;
    CopyPartOne(&result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(PartFile(), "");
}

TEST_F(PartTransfer, BytesAreAppendedOnlyRightAfterThoseThePartFileHolds) {
    // The position says 3000 bytes are held, the part file holds 1000 (it
    // was renamed or changed meanwhile): nothing is appended.
    Prepare(2, 50000);
    WriteBytes(part->PartFilePath(1), bytes.substr(50000, 1000));
    EXPECT_EQ(mPartTransfer(*part).DownloadPart(SourceAt(53000), 53000, 100000), -1);
    EXPECT_EQ(PartFile(), bytes.substr(50000, 1000));

    // A part file that matches is continued.
    EXPECT_EQ(mPartTransfer(*part).DownloadPart(SourceAt(51000), 51000, 100000), 0);
    EXPECT_EQ(PartFile(), bytes.substr(50000, 50000));
}

TEST_F(PartTransfer, TheSpeedMasterGivesUpItsRoleWhenItsCopyEnds) {
    Prepare(2, 400000);
    harness.options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    record->SetBandWidth(200); // 100 kB/s for the part: four seconds
    record->timePassed = 5000;
    int result = -2;
    const wxLongLong_t elapsed = CopyPartOne(&result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(record->speedMasterPart, -1);
    EXPECT_EQ(record->speed, 0);
    EXPECT_FALSE(record->speedWindowOpen);
    EXPECT_EQ(record->partWindowBytes[1], 0);
    // The master kept the transfer time, going on from the stored one.
    EXPECT_NEAR(static_cast<double>(record->timePassed), 5000.0 + elapsed, 2.0);
}

TEST(SpeedCalculation, SumsTheRunningPartsOfTheWindow) {
    mDownloadFile record;
    record.numberOfParts = 3;
    record.Split(true);
    record.partWindowBytes[0] = 3000000000LL; // past 2 GB in one window
    record.partWindowBytes[1] = 5000;
    record.partWindowBytes[2] = 7000; // its thread has ended: not counted
    record.partEnded[2] = true;
    mPartTransfer::SpeedCalculation(record, 2500);
    EXPECT_EQ(record.speed, 1200000000L + 2000L);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(record.partWindowBytes[i], 0) << i;

    // Not split: part 0 alone.
    mDownloadFile whole;
    whole.numberOfParts = 3;
    whole.Split(false);
    whole.partWindowBytes[0] = 4000;
    whole.partWindowBytes[1] = 99999;
    mPartTransfer::SpeedCalculation(whole, 4000);
    EXPECT_EQ(whole.speed, 1000);
    EXPECT_EQ(whole.partWindowBytes[1], 99999);
}
