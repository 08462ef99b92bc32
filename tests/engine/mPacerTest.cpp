// The pacing arithmetic: each part's share of the limit and its read sizes.
#include "engine/mPacer.h"
#include "model/mConstants.h"

#include <gtest/gtest.h>

TEST(Pacer, PartLimitsFollowTheModeAndTheSplit) {
    const struct {
        int mode, recordKBs;
        long generalKBs;
        int active;
        bool split;
        int parts;
        wxLongLong_t current, expected;
    } cases[] = {
        // Mode 1, 100 kB/s, split in four: 25,600 bytes per second per part.
        {BANDWIDTH_PER_DOWNLOAD, 100, 0, 1, true, 4, 0, 25600},
        // Mode 2, 20 kB/s, two active downloads, five parts: 2,048.
        {BANDWIDTH_GENERAL, 0, 20, 2, true, 5, 0, 2048},
        // Not split: never divided by the parts.
        {BANDWIDTH_PER_DOWNLOAD, 100, 0, 1, false, 4, 0, 102400},
        {BANDWIDTH_GENERAL, 0, 20, 2, false, 5, 0, 10240},
        // No active download counted yet: the limit is not divided by 0.
        {BANDWIDTH_GENERAL, 0, 20, 0, false, 1, 0, 20480},
        // Mode 0 keeps the last limit, divided again for a split download.
        {BANDWIDTH_UNLIMITED, 100, 20, 1, false, 4, 25600, 25600},
        {BANDWIDTH_UNLIMITED, 100, 20, 1, true, 4, 25600, 6400},
        // A zero limit means no pacing.
        {BANDWIDTH_PER_DOWNLOAD, 0, 0, 1, true, 4, 999, 0},
        // 64-bit: a general limit past 2 GB/s does not wrap.
        {BANDWIDTH_GENERAL, 0, 4000000, 1, false, 1, 0, 4096000000LL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mPacer::PartLimit(c.mode, c.recordKBs, c.generalKBs, c.active, c.split, c.parts, c.current),
                  c.expected)
            << "mode " << c.mode << " record " << c.recordKBs << " general " << c.generalKBs;
}

TEST(Pacer, ReadSizesNeverPassTheBufferTheRangeOrTheQuota) {
    mPacer pacer(0);
    EXPECT_TRUE(pacer.EvaluationDue(0)); // the first pass always evaluates
    pacer.Evaluate(0, BANDWIDTH_PER_DOWNLOAD, 2500);
    EXPECT_FALSE(pacer.EvaluationDue(9999));
    EXPECT_TRUE(pacer.EvaluationDue(10000));
    EXPECT_EQ(pacer.Window(0), 0);

    EXPECT_EQ(pacer.ReadSize(100000, 1024), 1024u); // quota has room for a buffer
    EXPECT_EQ(pacer.ReadSize(300, 1024), 300u);     // the rest of the range only
    pacer.Count(1024);
    pacer.Count(1024);
    EXPECT_EQ(pacer.ReadSize(100000, 1024), 452u); // what is left of the quota
    pacer.Count(452);
    EXPECT_EQ(pacer.ReadSize(100000, 1024), 0u); // spent exactly: read nothing
    EXPECT_EQ(pacer.Window(500), 50);            // and wait
    EXPECT_EQ(pacer.Window(999), 50);            // a window lasts more than 999 ms
    EXPECT_EQ(pacer.Window(1000), 0);            // a new one
    EXPECT_EQ(pacer.ReadSize(100000, 1024), 1024u);
}

TEST(Pacer, WithoutALimitEveryPassReadsAFullBuffer) {
    mPacer pacer(0);
    pacer.Evaluate(0, BANDWIDTH_UNLIMITED, 0);
    for (int pass = 0; pass < 5; ++pass) {
        EXPECT_EQ(pacer.Window(pass), 0);
        EXPECT_EQ(pacer.ReadSize(1 << 20, 4096), 4096u);
        pacer.Count(4096);
    }
}

TEST(Pacer, ModeZeroStopsPacingButTheLastLimitStillCapsReads) {
    mPacer pacer(0);
    pacer.Evaluate(0, BANDWIDTH_PER_DOWNLOAD, 600);
    pacer.Window(0);
    pacer.Count(600);
    EXPECT_EQ(pacer.Window(10), 50);
    pacer.Evaluate(10001, BANDWIDTH_UNLIMITED, 600);
    EXPECT_EQ(pacer.Window(10001), 0); // no more waiting
    EXPECT_EQ(pacer.ReadSize(100000, 1024), 600u);
}

TEST(Pacer, AChangedLimitEmptiesTheWindow) {
    mPacer pacer(0);
    pacer.Evaluate(0, BANDWIDTH_GENERAL, 2048);
    pacer.Window(0);
    pacer.Count(2048);
    EXPECT_EQ(pacer.Window(100), 50);
    pacer.Evaluate(200, BANDWIDTH_GENERAL, 1024); // a second download became active
    EXPECT_EQ(pacer.Window(200), 0);
    EXPECT_EQ(pacer.ReadSize(100000, 1024), 1024u);
    // The same limit again keeps the window's count.
    pacer.Count(1024);
    pacer.Evaluate(300, BANDWIDTH_GENERAL, 1024);
    EXPECT_EQ(pacer.Window(300), 50);
}
