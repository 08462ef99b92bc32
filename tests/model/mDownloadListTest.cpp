/*
 * Covers the list of downloads: how it registers, names, finds, orders, edits and removes records,
 * and what that leaves in the configuration file and among the part files. The fixture gives each
 * test a new list, and Register fills it with records that differ mainly in their URL. Tests about
 * the file read its text back, and the rename test saves the record first, since a group has to
 * exist before its deletion can be seen.
 */
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

namespace {

class DownloadList : public testing::Test {
protected:
    // The list deletes its records when it is destroyed, so the pointers the tests get from
    // Register are borrowed and must not be deleted.
    DownloadList() { list.DeleteContents(true); }

    // Registers a download with one URL and fixed values for the rest. The default metalinkIndex
    // of -1 adds no number to the name.
    mDownloadFile *Register(const wxString &url, int onTop = 0, int metalinkIndex = -1, int parts = 5) {
        mUrlList *urls = new mUrlList;
        urls->Append(new mUrlName(url));
        return list.NewDownloadRegister(urls, "/home/u/dl", "/home/u/parts", metalinkIndex, parts, "user",
                                        "pw", "http://ref/", "comments", "cmd", 0, 7, onTop);
    }

    // Copies the names in list order, so that a test can check the sequence.
    wxArrayString Names() const {
        wxArrayString names;
        for (auto node = list.GetFirst(); node; node = node->GetNext())
            names.Add(node->GetData()->GetName());
        return names;
    }

    mDownloadList list;
};

} // namespace

TEST_F(DownloadList, RegisterSetsUpAStoppedRecordMarkedForWriting) {
    mDownloadFile *record = Register("http://h/pub/a.iso");
    EXPECT_EQ(record->GetName(), "a.iso");
    EXPECT_EQ(record->index, 0);
    EXPECT_EQ(record->GetStatus(), STATUS_STOPPED);
    EXPECT_EQ(record->RestartSupport(), RESTART_UNKNOWN);
    EXPECT_EQ(record->GetDestination(), "/home/u/dl") << "the directory keeps its last component";
    EXPECT_EQ(record->GetTemporaryDestination(), "/home/u/parts");
    EXPECT_EQ(record->GetBandWidth(), 7);
    EXPECT_TRUE(record->IsFree());
    EXPECT_TRUE(record->WaitingForSplit());
    EXPECT_TRUE(record->WriteIsPending());
    EXPECT_TRUE(record->changedSinceLastSave);
    EXPECT_TRUE(record->GetStartDateTime().IsValid());
    EXPECT_EQ(record->GetStartDateTime(), record->GetFinishedDateTime());
}

// A record placed on top gets the first index minus one, here 0 - 1 = -1, and one at the end gets
// the last index plus one. Setting the last index to 5 proves that the new 6 comes from that
// record and not from the number of entries.
TEST_F(DownloadList, IndicesFollowTheInsertionPlace) {
    Register("http://h/a.iso");
    EXPECT_EQ(Register("http://h/top.iso", 1)->index, -1);
    EXPECT_EQ(list.GetFirst()->GetData()->GetName(), "top.iso");
    list.GetLast()->GetData()->index = 5;
    EXPECT_EQ(Register("http://h/end.iso")->index, 6);
    EXPECT_EQ(list.GetLast()->GetData()->GetName(), "end.iso");
}

// Part counts are brought into the range 1 to 32, so 33 becomes 32 and -4 becomes 1. Only a
// metalink index above zero is put before the name. A URL ending in a slash yields "download", and
// escaped slashes stay escaped, so they cannot form a path.
TEST_F(DownloadList, MetalinkIndexAndPartsAndOutsideNames) {
    struct Case {
        const char *url;
        int metalinkIndex, parts;
        const char *name;
        int partsAfter;
    } cases[] = {
        {"http://h/a.iso", 0, 0, "a.iso", 1},
        {"http://h/a.iso", -1, 33, "a.iso", 32},
        {"http://h/a.iso", 3, -4, "3a.iso", 1},
        {"http://h/a.iso", 2, 32, "2a.iso", 32},
        {"http://h/dir/", -1, 5, "download", 5},
        {"http://h/..%2F..%2Fconfig", -1, 5, "..%2F..%2Fconfig", 5},
    };
    for (const Case &c : cases) {
        mDownloadFile *record = Register(c.url, 0, c.metalinkIndex, c.parts);
        EXPECT_EQ(record->GetName(), c.name) << c.url;
        EXPECT_EQ(record->GetNumberofParts(), c.partsAfter) << c.url;
    }
}

TEST_F(DownloadList, FindIgnoresLetterCase) {
    EXPECT_EQ(list.FindDownloadFile("x"), nullptr);
    mDownloadFile *record = Register("http://h/file.iso");
    EXPECT_EQ(list.FindDownloadFile("FILE.ISO"), record);
    // The whole name has to match; a mere beginning of it finds nothing.
    EXPECT_EQ(list.FindDownloadFile("file.is"), nullptr);
}

TEST_F(DownloadList, ChangeNameTakesTheFirstFreeNameOfTheSeries) {
    Register("http://h/A.ISO");
    mDownloadFile *record = Register("http://h/b.iso");
    list.ChangeName(record, "a.iso");
    EXPECT_EQ(record->GetName(), "2-a.iso");
    mDownloadFile *third = Register("http://h/c.iso");
    // Both a.iso, in other letters, and 2-a.iso are taken by now, so the series goes on to 3.
    list.ChangeName(third, "a.iso");
    EXPECT_EQ(third->GetName(), "3-a.iso");

    // Letter case only: the record itself is no collision.
    mDownloadFile *own = Register("http://h/File.ZIP");
    list.ChangeName(own, "file.zip");
    EXPECT_EQ(own->GetName(), "file.zip");
    // Another record of that name in other letters still is.
    mDownloadFile *other = Register("http://h/x.bin");
    // The comparison ignores letter case, but the new name keeps the letters that were asked for
    // behind its number.
    list.ChangeName(other, "FILE.zip");
    EXPECT_EQ(other->GetName(), "2-FILE.zip");
}

TEST_F(DownloadList, ChangeNameDeletesTheOldGroupButNeverOtherGroups) {
    mDownloadFile *record = Register("http://h/old.iso");
    record->RegisterListItemOnDisk();
    // An option outside the record's group, read again after the rename to show that deleting the
    // old group did not touch it.
    mConfiguration::Configurations(CONFIG_WRITE, OPT_ATTEMPTS_REG, 12);

    // Cleared so that a rename to the same name can be seen to leave it clear; a real rename sets
    // it.
    record->writePending = false;
    list.ChangeName(record, "old.iso"); // its own name: nothing happens
    EXPECT_FALSE(record->WriteIsPending());
    EXPECT_NE(ReadTextFile(TestConfigPath()).Find("[files/inprogress/old.iso]"), wxNOT_FOUND);

    // A name from a hostile server must not reach outside the record's group.
    list.ChangeName(record, "../../config");
    // Slashes become underscores, so the name stays a single group below files/inprogress instead
    // of walking up the configuration path.
    EXPECT_EQ(record->GetName(), ".._.._config");
    EXPECT_TRUE(record->WriteIsPending());
    record->RegisterListItemOnDisk();
    const wxString file = ReadTextFile(TestConfigPath());
    EXPECT_EQ(file.Find("[files/inprogress/old.iso]"), wxNOT_FOUND);
    EXPECT_NE(file.Find("[files/inprogress/.._.._config]"), wxNOT_FOUND);
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, OPT_ATTEMPTS_REG, 0), 12);

    // What replaces such a name is left open. The result must not be empty or a dot directory, nor
    // contain a separator or a line break, since it serves as both a file name and a group name.
    for (const char *hostile : {"..", ".", "", "a/b", "a\\b", "x\ny"}) {
        list.ChangeName(record, hostile);
        const wxString name = record->GetName();
        EXPECT_FALSE(name.empty() || name == "." || name == ".." || name.Contains("/") ||
                     name.Contains("\\") || name.Contains("\n"))
            << hostile << " -> " << name;
    }
}

// Part files are named after the record, so a rename has to move them or the downloaded data would
// no longer be found under the new name.
TEST_F(DownloadList, ChangeNameTakesThePartFilesAlong) {
    const wxString dir = TestHomeDir() + "/parts";
    ASSERT_TRUE(wxMkdir(dir));
    mUrlList *urls = new mUrlList;
    urls->Append(new mUrlName("http://h/old.bin"));
    mDownloadFile *record = list.NewDownloadRegister(urls, "/dl", dir, -1, 3, "", "", "", "", "", 0, 0, 0);
    Register("http://h/new.bin");
    // Gives the hidden file of one part, for example .old.bin.tarnvale0 in the parts directory.
    const auto part = [&dir](const wxString &name, int i) { return dir + "/." + name + ".tarnvale" + wxString::Format("%d", i); };
    // The record has three parts, but only 0 and 2 get a file: a gap in the middle must not stop
    // the renaming.
    WriteTextFile(part("old.bin", 0), "zero");
    WriteTextFile(part("old.bin", 2), "two");
    WriteTextFile(part("2-new.bin", 2), "stale");    // left over from a removed download
    WriteTextFile(part("2-new.bin", 1), "stale one"); // the record has no part 1 file

    // "new.bin" is taken: the record becomes 2-new.bin, and so do its files.
    list.ChangeName(record, "new.bin");
    ASSERT_EQ(record->GetName(), "2-new.bin");
    EXPECT_FALSE(wxFileExists(part("old.bin", 0)));
    EXPECT_FALSE(wxFileExists(part("old.bin", 2)));
    // Part 2 replaced the stale file in its way. The stale part 1 stays as it was, because there
    // was no file to move onto it.
    EXPECT_EQ(ReadTextFile(part("2-new.bin", 0)), "zero");
    EXPECT_EQ(ReadTextFile(part("2-new.bin", 2)), "two");
    EXPECT_EQ(ReadTextFile(part("2-new.bin", 1)), "stale one");

    // Renamed for a metalink document fetched again: the files stay with the file's name.
    list.ChangeName(record, "doc.metalink", 0, false);
    EXPECT_EQ(record->GetName(), "doc.metalink");
    EXPECT_EQ(ReadTextFile(part("2-new.bin", 0)), "zero");
    EXPECT_FALSE(wxFileExists(part("doc.metalink", 0)));
}

TEST_F(DownloadList, ChangePositionSwapsIndicesAndSorts) {
    mDownloadFile *a = Register("http://h/a.iso");
    mDownloadFile *b = Register("http://h/b.iso");
    a->index = 3;
    b->index = 4;
    // The two indices are exchanged and the list is sorted by them: b takes 3 and comes first, a
    // takes 4.
    list.ChangePosition(a, b);
    EXPECT_EQ(list.GetFirst()->GetData(), b);
    EXPECT_EQ(a->index, 4);
    EXPECT_EQ(b->index, 3);
}

TEST_F(DownloadList, ChangeDownloadReplacesUrlsAndKeepsTheDirectoryWhole) {
    mDownloadFile *record = Register("http://h/a.iso");
    mUrlList *urls = new mUrlList;
    urls->Append(new mUrlName("http://mirror/a.iso"));
    urls->Append(new mUrlName("ftp://mirror/a.iso"));
    record->writePending = false;
    // The URLs are replaced as a whole, while the name and the temporary directory, which are not
    // passed in, stay. The destination gains a closing slash, which keeps "dl" from being taken
    // for a file name and cut off.
    list.ChangeDownload(record, urls, "/home/u/dl", "u2", "p2", "r2", "c2", "cmd2", 9);
    EXPECT_EQ(record->GetDestination(), "/home/u/dl/");
    EXPECT_EQ(record->GetTemporaryDestination(), "/home/u/parts");
    EXPECT_EQ(record->GetUrlArray().size(), 2u);
    EXPECT_EQ(record->GetUser(), "u2");
    EXPECT_EQ(record->GetPassword(), "p2");
    EXPECT_EQ(record->GetBandWidth(), 9);
    EXPECT_EQ(record->GetName(), "a.iso");
    EXPECT_TRUE(record->WriteIsPending());
    // A directory that already ends in a slash does not get a second one.
    list.ChangeDownload(record, new mUrlList, "/home/u/dl/", "", "", "", "", "", 0);
    EXPECT_EQ(record->GetDestination(), "/home/u/dl/");
}

// Zero or a negative number would leave no download allowed to run, so the getter reports at least
// 1.
TEST_F(DownloadList, ActiveCountIsAtLeastOne) {
    for (int stored : {0, -2}) {
        list.SetNumberofActiveDownloads(stored);
        EXPECT_EQ(list.GetNumberofActiveDownloads(), 1);
    }
    list.SetNumberofActiveDownloads(3);
    EXPECT_EQ(list.GetNumberofActiveDownloads(), 3);
}

// The two inserts on top give the order b, a, c. Once a is removed, RecreateIndex numbers the rest
// from 0 by their place in the list.
TEST_F(DownloadList, RemoveAndRecreateIndex) {
    mDownloadFile *a = Register("http://h/a.iso", 1);
    Register("http://h/b.iso", 1);
    Register("http://h/c.iso");
    list.RemoveDownloadRegister(a);
    EXPECT_EQ(list.GetCount(), 2u);
    list.RecreateIndex();
    EXPECT_EQ(list.GetFirst()->GetData()->index, 0);
    EXPECT_EQ(list.GetLast()->GetData()->index, 1);
    ASSERT_EQ(Names().size(), 2u);
    EXPECT_EQ(Names()[0], "b.iso");
    EXPECT_EQ(Names()[1], "c.iso");
    // No test step saved b.iso, so the group must come from RecreateIndex. The search text spans
    // three lines and therefore also relies on name and index being written first, in this order.
    EXPECT_NE(ReadTextFile(TestConfigPath()).Find("[files/inprogress/b.iso]\nname=b.iso\nindex=0"), wxNOT_FOUND)
        << "a renumbered record is written at once";
}
