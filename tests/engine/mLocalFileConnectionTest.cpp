// The connection step of file addresses.
#include "EngineTestSupport.h"
#include "engine/mLocalFileConnection.h"
#include "engine/mPart.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

// Gives each test a directory holding a 1000-byte file.bin, with its contents kept in bytes for
// comparison. Connect leaves its record and part in the fixture, so a test can inspect both after
// the call, even when no source came back.
class LocalFile : public testing::Test {
protected:
    LocalFile() {
        dir = MakeTestDir("src");
        bytes = PatternBytes(1000);
        WriteBytes(dir + "/file.bin", bytes);
    }

    // Connects part `index` of a two-part download of `address`.
    std::unique_ptr<mPartSource> Connect(const wxString &address, int index, wxLongLong_t &position) {
        record = harness.AddDownload(address, 2, dir);
        // The download has to be active, since a stopped one gets no source.
        record->SetAsActive();
        part = std::make_unique<mPart>(record, index, &harness.options, &harness.list, nullptr, mClock::Real());
        part->currentUrl = mUrlName(address);
        part->savedSize = -1;
        // The connection object is a temporary that is gone once this returns, so the source is
        // read without it. The position is passed by reference because connecting may reset it.
        return mLocalFileConnection().Connect(*part, position);
    }

    // Opens the source with the fixture's part, so part must be set before this is called. Reading
    // goes on until Read returns 0; the buffer is smaller than the test file, so a full read takes
    // several passes.
    std::string ReadAll(mPartSource &source) {
        std::string got;
        char buffer[256];
        EXPECT_TRUE(source.Open(*part));
        while (size_t n = source.Read(buffer, sizeof buffer))
            got.append(buffer, n);
        return got;
    }

    // Declared before part so that it is destroyed after it: the part holds pointers to the
    // harness's options and list.
    EngineHarness harness;
    wxString dir;
    std::string bytes;
    mDownloadFile *record = nullptr;
    std::unique_ptr<mPart> part;
};

} // namespace

TEST_F(LocalFile, PartZeroResumesFromItsPosition) {
    wxLongLong_t position = 400;
    auto source = Connect("file://" + dir + "/file.bin", 0, position);
    ASSERT_TRUE(source);
    EXPECT_EQ(EngineHarness::LogText(record, 0), "Looking for file file.bin...\n"
                                                 "Verifying the size of the file.bin...\n"
                                                 "File size: 1000\n"
                                                 "Requesting file...\n");
    EXPECT_EQ(record->totalSize, 1000);
    // The position counts as already fetched: 400 bytes are done, and the source must deliver the
    // remaining 600 from offset 400.
    EXPECT_EQ(record->partCompleted[0], 400);
    EXPECT_EQ(record->RestartSupport(), RESTART_YES);
    EXPECT_EQ(record->GetContentType(), "Not available");
    EXPECT_FALSE(part->reconnect);
    EXPECT_EQ(ReadAll(*source), bytes.substr(400));
}

TEST_F(LocalFile, OtherPartsSetOnlyTheirOwnCount) {
    wxLongLong_t position = 700;
    // Built by hand instead of through Connect, because the total and the part's start must be set
    // before connecting. The total matches the real file, so no size change is detected.
    mDownloadFile *other = harness.AddDownload("file://" + dir + "/file.bin", 2, dir);
    other->totalSize = 1000;
    other->partStartPoint[1] = 500;
    other->SetAsActive();
    mPart one(other, 1, &harness.options, &harness.list, nullptr, mClock::Real());
    one.currentUrl = mUrlName("file://" + dir + "/file.bin");
    one.savedSize = -1;
    auto source = mLocalFileConnection().Connect(one, position);
    ASSERT_TRUE(source);
    // The position is an offset in the whole file, while the count is relative to the part's
    // start: 700 - 500 = 200.
    EXPECT_EQ(other->partCompleted[1], 200);
    // Restart support and content type belong to the whole download and are filled in by part 0,
    // so part 1 leaves them as they were.
    EXPECT_EQ(other->RestartSupport(), RESTART_UNKNOWN);
    EXPECT_EQ(other->GetContentType(), "");
    EXPECT_EQ(other->totalSize, 1000);
}

TEST_F(LocalFile, MissingFilesAndDirectoriesAreNotFound) {
    wxFileName::Mkdir(dir + "/adir");
    // A directory exists on disk but has no bytes to fetch, so it must end with the same message
    // as a missing name.
    for (const char *name : {"/nothing.bin", "/adir"}) {
        wxLongLong_t position = 0;
        EXPECT_FALSE(Connect("file://" + dir + name, 0, position)) << name;
        EXPECT_TRUE(EngineHarness::LogText(record, 0).EndsWith("...\nFile not found.\n")) << name;
        // Part 0 says resuming is possible all the same.
        EXPECT_EQ(record->RestartSupport(), RESTART_YES);
        EXPECT_EQ(record->GetContentType(), "Not available");
    }
}

TEST_F(LocalFile, AQueryIsPartOfTheFileName) {
    // In a file address "?" does not start a query but belongs to the name on disk. The test needs
    // a file system that allows this character in names.
    WriteBytes(dir + "/page.php?id=3", "query bytes");
    wxLongLong_t position = 0;
    auto source = Connect("file://" + dir + "/page.php?id=3", 0, position);
    ASSERT_TRUE(source);
    EXPECT_TRUE(EngineHarness::LogText(record, 0).StartsWith("Looking for file page.php?id=3...\n"));
    EXPECT_EQ(ReadAll(*source), "query bytes");
}

TEST_F(LocalFile, EscapedCharactersOfTheAddressAreDecoded) {
    WriteBytes(dir + "/with blank " + wxString::FromUTF8("\xc3\xa9") + ".bin", "decoded");
    wxLongLong_t position = 0;
    const mUrlName url("file://" + dir + "/with blank " + wxString::FromUTF8("\xc3\xa9") + ".bin");
    // Makes sure the address really is escaped. Otherwise the file would be found without any
    // decoding and the test would prove nothing.
    ASSERT_TRUE(url.GetFullName().Contains("%20"));
    auto source = Connect(url.GetFullPath(), 0, position);
    ASSERT_TRUE(source);
    EXPECT_EQ(ReadAll(*source), "decoded");
}

TEST_F(LocalFile, AStoppedDownloadEndsQuietly) {
    wxLongLong_t position = 0;
    // Set up without Connect, which would make the record active.
    record = harness.AddDownload("file://" + dir + "/file.bin", 2, dir);
    record->SetAsStoped(false);
    part = std::make_unique<mPart>(record, 0, &harness.options, &harness.list, nullptr, mClock::Real());
    part->currentUrl = mUrlName("file://" + dir + "/file.bin");
    EXPECT_FALSE(mLocalFileConnection().Connect(*part, position));
    // Stopping leaves no message, yet part 0 still records restart support and content type.
    EXPECT_EQ(record->GetPartMessage(0), "");
    EXPECT_EQ(record->RestartSupport(), RESTART_YES);
    EXPECT_EQ(record->GetContentType(), "Not available");
}

TEST_F(LocalFile, AFileThatChangedSizeStartsOverFromTheFirstByte) {
    // Parts fetched from a file of 900 bytes; it now has 1000.
    record = harness.AddDownload("file://" + dir + "/file.bin", 2, dir);
    record->SetAsActive();
    record->totalSize = 900;
    part = std::make_unique<mPart>(record, 0, &harness.options, &harness.list, nullptr, mClock::Real());
    part->currentUrl = mUrlName("file://" + dir + "/file.bin");
    part->savedSize = -1;
    // Both part files belong to the old 900-byte file. Part 0's 300 bytes agree with the starting
    // position, so only the changed size can cause the restart.
    WriteBytes(part->PartFilePath(0), std::string(300, 'a'));
    WriteBytes(part->PartFilePath(1), std::string(200, 'b'));
    wxLongLong_t position = 300;
    // No source comes back, but this is a restart and not a failure: reconnect is set, the
    // position returns to 0, the new size is stored and the files of both parts are deleted, not
    // just this part's.
    EXPECT_FALSE(mLocalFileConnection().Connect(*part, position));
    EXPECT_TRUE(part->reconnect);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(record->totalSize, 1000);
    EXPECT_FALSE(FileExists(part->PartFilePath(0)));
    EXPECT_FALSE(FileExists(part->PartFilePath(1)));
    EXPECT_TRUE(EngineHarness::LogText(record, 0).Contains("The file size has changed since the last time.\n"));

    // The reconnection goes on from byte 0.
    auto source = mLocalFileConnection().Connect(*part, position);
    ASSERT_TRUE(source);
    EXPECT_FALSE(part->reconnect);
    EXPECT_EQ(ReadAll(*source), bytes);
}

// The same rule as for the network steps: a file that changed under a
// layout in use fails the download; the part files stay for the next start.
TEST_F(LocalFile, AChangedFileInASplitStartFailsTheDownload) {
    // Both starts are laid out for 900 bytes while the file has 1000. In the first row the record
    // still says 900. In the second it already says 1000, as the file does, so the change can be
    // seen only against the size the start was laid out for.
    const struct {
        int index;
        wxLongLong_t total;
    } rows[] = {{0, 900}, {1, 1000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        record = harness.AddDownload("file://" + dir + "/file.bin", 2, dir);
        wxLongLong_t position;
        part = PartOfASplitStart(harness, record, 900, row.index, mUrlName("file://" + dir + "/file.bin"), "held",
                                 &position);
        // Set after the helper has run, so that the row's total is the one Connect sees.
        record->totalSize = row.total;
        EXPECT_FALSE(mLocalFileConnection().Connect(*part, position));
        // Unlike the restart in the previous test, the download is aborted with no reconnection,
        // and the bytes already held stay on disk.
        EXPECT_TRUE(record->abortDownload);
        EXPECT_FALSE(part->reconnect);
        EXPECT_EQ(ReadBytes(part->PartFilePath(row.index)), "held");
        EXPECT_TRUE(EngineHarness::LogText(record, row.index).Contains("The file size has changed since the download began."));
        // Takes this row's record out of the list before the next row adds the same address again.
        harness.list.RemoveDownloadRegister(record);
    }
}
