// The digest of a file hashed by a thread of its own while the file grows.
#include "EngineTestSupport.h"
#include "engine/mGrowingFileDigest.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

TEST(GrowingFileDigest, FollowsTheFileAsItGrowsAndGivesTheDigestOfTheWhole) {
    const std::string bytes = PatternBytes(1000003);
    const wxString path = MakeTestDir("grow") + "/joined.bin";
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened());
    // Steps that end inside the hashing thread's blocks and on them.
    const size_t steps[] = {0, 1, 65536, 65537, 300000, 999999, 1000003};
    file.Write(bytes.data(), steps[1]);
    file.Flush();
    mGrowingFileDigest digest(path, static_cast<wxLongLong_t>(steps[1]));
    for (size_t i = 2; i < sizeof steps / sizeof steps[0]; ++i) {
        file.Write(bytes.data() + steps[i - 1], steps[i] - steps[i - 1]);
        file.Flush();
        digest.Grown(static_cast<wxLongLong_t>(steps[i]));
    }
    EXPECT_EQ(digest.Finish(), DigestOf(bytes));
}

TEST(GrowingFileDigest, AMissingOrShortFileGivesNoDigestAndAnAbandonedOneEnds) {
    EXPECT_EQ(mGrowingFileDigest(TestHomeDir() + "/missing.bin", 0).Finish(), "");
    const wxString path = MakeTestDir("grow") + "/short.bin";
    WriteBytes(path, PatternBytes(1000));
    mGrowingFileDigest claimed(path, 5000); // says more than the file holds
    EXPECT_EQ(claimed.Finish(), "");
    // Never finished: the destructor stops the thread that waits for more.
    mGrowingFileDigest abandoned(path, 1000);
    EXPECT_EQ(mGrowingFileDigest(path, 1000).Finish(), DigestOf(PatternBytes(1000)));
}
