/*
 * Checks how a finished file's path is put together, when two directories count as the same, and
 * what is on disk after a copy that succeeds, is refused or fails. The path cases are plain
 * strings, while the other tests first build directories, files and symbolic links below
 * TestHomeDir and then look at the real result.
 */
#include "app/mFileCommands.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include <unistd.h>

TEST(mFileCommands, FinishedFilePathStaysInItsDirectory) {
    // The path comes out empty when the destination isn't absolute or the name isn't a plain file
    // name. A backslash counts as a separator too. Only the whole names "." and ".." are refused,
    // so "..file.bin" passes.
    const struct {
        const char *destination, *name, *path;
    } cases[] = {
        {"/data", "file.bin", "/data/file.bin"},
        {"/data/", "file.bin", "/data/file.bin"},
        {"", "file.bin", ""},
        {"data/", "file.bin", ""},
        {"/data/", "", ""},
        {"/data/", ".", ""},
        {"/data/", "..", ""},
        {"/data/", "../etc/passwd", ""},
        {"/data/", "sub/file.bin", ""},
        {"/data/", "..\\file.bin", ""},
        {"/data/", "..file.bin", "/data/..file.bin"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(wxString(test.destination) + " " + test.name);
        EXPECT_EQ(mFileCommands::FinishedFilePath(test.destination, test.name), test.path);
    }
}

TEST(mFileCommands, SameDirectoryByWhatItIs) {
    const wxString home = TestHomeDir();
    wxMkdir(home + "/a");
    wxMkdir(home + "/a/b");
    wxMkdir(home + "/c");
    // Asserted, since the row that reaches a/b through the link means nothing without it.
    ASSERT_EQ(symlink((home + "/a/b").fn_str(), (home + "/link").fn_str()), 0);
    const struct {
        wxString first, second;
        bool same;
    } cases[] = {
        {home + "/a/b", home + "/a/b/", true},
        {home + "/a/./b", home + "/a/b", true},
        {home + "/c/../a/b/", home + "/a/b", true},
        {home + "/link/", home + "/a/b", true},
        {home + "/a", home + "/a/b", false},
        {home + "/c", home + "/a/b", false},
        // Gone directories are compared by their resolved paths.
        {home + "/gone/./x/", home + "/gone/x", true},
        {home + "/gone/x", home + "/gone/y", false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.first + " " + test.second);
        EXPECT_EQ(mFileCommands::SameDirectory(test.first, test.second), test.same);
    }
}

TEST(mFileCommands, CopyIntoNeverLosesTheOnlyCopy) {
    const wxString home = TestHomeDir();
    wxMkdir(home + "/a");
    ASSERT_EQ(symlink((home + "/a").fn_str(), (home + "/link").fn_str()), 0);
    // The temporary wxFFile closes at the end of this statement, so the bytes are on disk before
    // the first copy.
    wxFFile(home + "/a/f.bin", "wb").Write(wxString("bytes"));
    // Both paths lead to one file through the link. Opening the target for writing would empty the
    // source, so this must be noticed before anything is written.
    EXPECT_EQ(mFileCommands::CopyInto(home + "/a/f.bin", home + "/link/f.bin"), mFileCommands::SAME_FILE);
    EXPECT_EQ(mFileCommands::CopyInto(home + "/missing.bin", home + "/f.bin"), mFileCommands::NOT_COPIED);
    EXPECT_FALSE(wxFileExists(home + "/f.bin"));
    EXPECT_EQ(mFileCommands::CopyInto(home + "/a/f.bin", home + "/f.bin"), mFileCommands::COPIED);
    EXPECT_TRUE(wxFileExists(home + "/a/f.bin")) << "the source is the caller's to delete";
    wxArrayString files;
    // The pattern looks for the target's name with a dot in front. Such names are hidden, so
    // without wxDIR_HIDDEN the search would find nothing in any case.
    wxDir::GetAllFiles(home, &files, ".f.bin*", wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 0u) << "no temporary file stays";
}

TEST(mFileCommands, ACopyThatFailsLeavesTheTargetAsItWas) {
    const wxString home = TestHomeDir();
    const wxString target = home + "/mem";
    wxFFile(target, "wb").Write(wxString("the old file"));
    // A file every reader can open whose reads fail (EIO at offset 0).
    const wxString failing = "/proc/self/mem";
    ASSERT_TRUE(wxFileExists(failing));
    EXPECT_EQ(mFileCommands::CopyInto(failing, target), mFileCommands::NOT_COPIED);
    wxFFile kept(target, "rb");
    wxString bytes;
    ASSERT_TRUE(kept.ReadAll(&bytes));
    // The old bytes survive only if the target stays untouched until the reading has succeeded; a
    // copy straight into it would have emptied it before the first read failed.
    EXPECT_EQ(bytes, "the old file");
    wxArrayString files;
    wxDir::GetAllFiles(home, &files, ".mem*", wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 0u) << "no temporary file stays";
}
