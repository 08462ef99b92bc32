// Part 0's layout decision at the first connection of a start.
#include "EngineTestSupport.h"
#include "engine/mPart.h"
#include "engine/mSplitRule.h"

#include <gtest/gtest.h>

namespace {

class SplitRule : public testing::Test {
protected:
    mDownloadFile *Record(int parts, wxLongLong_t size, int restart = RESTART_YES,
                          const wxString &name = "file.bin") {
        dir = MakeTestDir("parts");
        mDownloadFile *record = harness.AddDownload("file:///src/" + name, parts, dir);
        record->WaitSplit();
        record->totalSize = size;
        record->restartSupport = restart;
        part = std::make_unique<mPart>(record, 0, &harness.options, &harness.list, nullptr, mClock::Real());
        return record;
    }

    EngineHarness harness;
    wxString dir;
    std::unique_ptr<mPart> part;
};

} // namespace

TEST_F(SplitRule, OnlyFilesAboveHalfAMillionBytesAreSplit) {
    mDownloadFile *record = Record(32, 500000);
    EXPECT_EQ(mSplitRule::Apply(*part, 0), 0);
    EXPECT_FALSE(record->IsSplitted());
    EXPECT_FALSE(record->WaitingForSplit());
    EXPECT_EQ(record->partSize[0], 500000);

    record = Record(32, 500001);
    EXPECT_EQ(mSplitRule::Apply(*part, 0), 0);
    EXPECT_TRUE(record->IsSplitted());
    EXPECT_FALSE(record->WaitingForSplit());
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(record->partStartPoint[i], i * 15625) << i;
        EXPECT_EQ(record->partSize[i], 15625) << i;
    }
    EXPECT_EQ(record->partStartPoint[31], 484375);
    EXPECT_EQ(record->partSize[31], 15626); // the remainder goes to the last part
}

TEST_F(SplitRule, OnePartIsSplitIntoOneRangeAndKeepsItsPosition) {
    mDownloadFile *record = Record(1, 800000);
    EXPECT_EQ(mSplitRule::Apply(*part, 1234), 1234);
    EXPECT_TRUE(record->IsSplitted());
    EXPECT_EQ(record->partStartPoint[0], 0);
    EXPECT_EQ(record->partSize[0], 800000);
}

TEST_F(SplitRule, ASourceThatCannotResumeIsFetchedWholeFromTheFirstByte) {
    mDownloadFile *record = Record(4, 2000000, RESTART_NO);
    WriteBytes(part->PartFilePath(0), std::string(700, 'x'));
    EXPECT_EQ(mSplitRule::Apply(*part, 700), 0);
    EXPECT_FALSE(FileExists(part->PartFilePath(0)));
    EXPECT_FALSE(record->IsSplitted());
    EXPECT_EQ(record->partSize[0], 2000000);
}

TEST_F(SplitRule, ASmallResumableFileContinuesFromItsPartFile) {
    mDownloadFile *record = Record(4, 400000);
    WriteBytes(part->PartFilePath(0), std::string(700, 'x'));
    EXPECT_EQ(mSplitRule::Apply(*part, 700), 700);
    EXPECT_TRUE(FileExists(part->PartFilePath(0)));
    EXPECT_FALSE(record->IsSplitted());
}

TEST_F(SplitRule, PartZeroBeyondItsNewRangeStaysUnsplit) {
    // Fetched unsplit before: part 0 holds 800,000 bytes of 1,000,000. A
    // split in four would give it only 250,000, and every start would abort.
    mDownloadFile *record = Record(4, 1000000);
    WriteBytes(part->PartFilePath(0), std::string(800000, 'x'));
    EXPECT_EQ(mSplitRule::Apply(*part, 800000), 800000);
    EXPECT_FALSE(record->IsSplitted());
    EXPECT_EQ(record->partSize[0], 1000000);
    EXPECT_EQ(mPart::CurrentSize(dir, part->PartFileName(0)), 800000);

    // Exactly at the end of its range is still inside it.
    record = Record(4, 1000000);
    EXPECT_EQ(mSplitRule::Apply(*part, 250000), 250000);
    EXPECT_TRUE(record->IsSplitted());
}

TEST_F(SplitRule, PagesAndMetalinkDocumentsKeepTheOtherPartsWaiting) {
    for (const char *type : {"text/html", "application/metalink+xml"}) {
        mDownloadFile *record = Record(4, 900000);
        record->SetContentType(type);
        EXPECT_EQ(mSplitRule::Apply(*part, 0), 0) << type;
        EXPECT_FALSE(record->IsSplitted()) << type;
        EXPECT_TRUE(record->WaitingForSplit()) << type;
        EXPECT_EQ(record->partSize[0], 900000) << type;
    }
}
