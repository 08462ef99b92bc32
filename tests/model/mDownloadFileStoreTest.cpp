#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

namespace {

wxArrayString Strings(std::initializer_list<const char *> texts) {
    wxArrayString array;
    for (const char *text : texts)
        array.Add(text);
    return array;
}

class Store : public testing::Test {
protected:
    Store() { list.DeleteContents(true); }

    mDownloadFile *Register(const wxString &url, int parts = 2) {
        mUrlList *urls = new mUrlList;
        urls->Append(new mUrlName(url));
        return list.NewDownloadRegister(urls, "/home/u/dl", "", -1, parts, "bob", "s3cret:pw", "http://ref/",
                                        "some comments", "echo $HOME", 0, 0, 0);
    }

    static wxString Stored(const wxString &group, const wxString &key) {
        mConfiguration config;
        wxString value;
        config->SetPath(group);
        return config.ReadText(key, &value) ? value : wxString("<missing>");
    }

    static bool HasGroup(const wxString &group) {
        mConfiguration config;
        return config->HasGroup(group);
    }

    mDownloadList list;
};

} // namespace

TEST_F(Store, WriteAndLoadRoundTrip) {
    mDownloadFile *record = Register("http://127.0.0.1/pub/round.iso", 3);
    record->AppendUrl(new mUrlName("ftp://127.0.0.1/pub/round.iso"));
    record->PutOnQueue();
    record->totalSize = 5000000000LL;
    record->totalCompleted = 4000000000LL;
    for (int i = 0; i < 3; ++i)
        record->partSize[i] = 1666666666LL + i, record->partCompleted[i] = 1000000000LL + i;
    record->timePassed = 123456789012LL;
    record->SetProgress(80);
    record->SetMD5("0123456789ABCDEF0123456789ABCDEF");
    record->SetContentType("application/x-iso9660-image");
    record->SetRestartSupport(true);
    record->SetBandWidth(40);
    record->SetMetalinkFileIndex(2);
    record->SetToReGetMetalinkWhenNeeded(true);
    record->SetFinishedDateTime(wxDateTime(wxLongLong(1700000000000LL)));
    record->SetValidator("http://127.0.0.1:80", "ETag \"v\\1 = x\"");
    record->RegisterListItemOnDisk();
    EXPECT_FALSE(record->WriteIsPending());
    EXPECT_FALSE(record->changedSinceLastSave);

    const wxString file = ReadTextFile(TestConfigPath());
    EXPECT_EQ(file.Find("s3cret"), wxNOT_FOUND) << "the password is not stored in plain form";
    EXPECT_NE(file.Find("command=echo $HOME"), wxNOT_FOUND);

    mDownloadList loaded;
    loaded.DeleteContents(true);
    loaded.LoadDownloadListFromDisk();
    ASSERT_EQ(loaded.GetCount(), 1u);
    mDownloadFile *back = loaded.GetFirst()->GetData();
    EXPECT_EQ(back->GetName(), "round.iso");
    EXPECT_EQ(back->GetStatus(), STATUS_QUEUE);
    EXPECT_EQ(back->GetNumberofParts(), 3);
    EXPECT_EQ(back->totalSize, 5000000000LL);
    EXPECT_EQ(back->totalCompleted, 4000000000LL);
    EXPECT_EQ(back->partSize[2], 1666666668LL);
    EXPECT_EQ(back->partCompleted[1], 1000000001LL);
    EXPECT_EQ(back->timePassed, 123456789012LL);
    EXPECT_EQ(back->GetProgress(), 80);
    EXPECT_EQ(back->GetMD5(), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(back->GetContentType(), "application/x-iso9660-image");
    EXPECT_EQ(back->RestartSupport(), RESTART_YES);
    EXPECT_EQ(back->GetBandWidth(), 40);
    EXPECT_EQ(back->GetMetalinkFileIndex(), 2);
    EXPECT_TRUE(back->NeedToReGetMetalink());
    EXPECT_EQ(back->GetUser(), "bob");
    EXPECT_EQ(back->GetPassword(), "s3cret:pw");
    EXPECT_EQ(back->GetCommand(), "echo $HOME");
    EXPECT_EQ(back->GetComments(), "some comments");
    EXPECT_EQ(back->GetReferenceURL(), "http://ref/");
    EXPECT_EQ(back->GetDestination(), "/home/u/dl");
    EXPECT_EQ(back->GetFinishedDateTime().GetValue(), wxLongLong(1700000000000LL));
    EXPECT_EQ(back->GetStartDateTime().GetTicks(), record->GetStartDateTime().GetTicks());
    EXPECT_EQ(back->GetUrlArray(), record->GetUrlArray());
    wxString server;
    EXPECT_EQ(back->GetValidator(&server), "ETag \"v\\1 = x\"");
    EXPECT_EQ(server, "http://127.0.0.1:80");
    EXPECT_EQ(back->speed, 0);
    EXPECT_TRUE(back->IsFree());
    EXPECT_FALSE(back->WaitingForSplit());
    EXPECT_FALSE(back->changedSinceLastSave);
    EXPECT_FALSE(back->WriteIsPending());
}

TEST_F(Store, AddressesWithAPasswordAreStoredProtected) {
    mDownloadFile *record = Register("ftp://alice:hunter2@127.0.0.1/pub/a.iso");
    record->AppendUrl(new mUrlName("ftp://anonymous@127.0.0.1/pub/a.iso"));
    record->RegisterListItemOnDisk();
    const wxString file = ReadTextFile(TestConfigPath());
    EXPECT_EQ(file.Find("hunter2"), wxNOT_FOUND);
    EXPECT_NE(file.Find("url2=ftp://anonymous@127.0.0.1/pub/a.iso"), wxNOT_FOUND);
    mDownloadList loaded;
    loaded.DeleteContents(true);
    loaded.LoadDownloadListFromDisk();
    ASSERT_EQ(loaded.GetCount(), 1u);
    EXPECT_EQ(loaded.GetFirst()->GetData()->GetUrlArray(), record->GetUrlArray());
}

TEST_F(Store, StaleUrlKeysAreRemoved) {
    mDownloadFile *record = Register("http://h/a.iso");
    for (int i = 2; i <= 5; ++i)
        record->AppendUrl(new mUrlName(wxString::Format("http://m%d/a.iso", i)));
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "url5"), "http://m5/a.iso");

    mUrlList *three = new mUrlList;
    for (int i = 1; i <= 3; ++i)
        three->Append(new mUrlName(wxString::Format("http://n%d/a.iso", i)));
    list.ChangeDownload(record, three, "/d", "", "", "", "", "", 0);
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "url3"), "http://n3/a.iso");
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "url4"), "<missing>");
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "url5"), "<missing>");

    list.ChangeDownload(record, new mUrlList, "/d", "", "", "", "", "", 0);
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "url1"), "<missing>");
}

TEST_F(Store, ManyRecordsInOneAccess) {
    for (int i = 0; i < 50; ++i)
        Register(wxString::Format("http://h/f%d.bin", i));
    {
        mConfiguration batch;
        for (auto node = list.GetFirst(); node; node = node->GetNext())
            node->GetData()->RegisterListItemOnDisk(batch);
    }
    mDownloadList loaded;
    loaded.DeleteContents(true);
    loaded.LoadDownloadListFromDisk();
    ASSERT_EQ(loaded.GetCount(), 50u);
    EXPECT_EQ(loaded.GetLast()->GetData()->GetName(), "f49.bin");
    EXPECT_EQ(loaded.GetLast()->GetData()->index, 49);
}

TEST_F(Store, WriteWithoutChangeOnlyClearsTheWriteMark) {
    mDownloadFile *record = Register("http://h/a.iso");
    record->changedSinceLastSave = false;
    record->RegisterListItemOnDisk();
    EXPECT_FALSE(record->WriteIsPending());
    EXPECT_FALSE(wxFileExists(TestConfigPath()) && HasGroup("/files/inprogress/a.iso"));
}

TEST_F(Store, FinishedRecordMovesAndRemovalCleansBothSections) {
    mDownloadFile *record = Register("http://h/done.iso");
    record->RegisterListItemOnDisk();
    EXPECT_TRUE(HasGroup("/files/inprogress/done.iso"));
    record->SetAsFinished();
    record->RegisterListItemOnDisk();
    EXPECT_FALSE(HasGroup("/files/inprogress/done.iso"));
    EXPECT_TRUE(HasGroup("/files/finished/done.iso"));
    EXPECT_EQ(Stored("/files/finished/done.iso", "status"), "2");
    EXPECT_EQ(Stored("/files/finished/done.iso", "url1"), "http://h/done.iso");

    // A leftover in-progress group of the same name goes too.
    { mConfiguration config; config->Write("/files/inprogress/done.iso/name", "done.iso"); }
    record->MarkRemoveAsPending(true);
    record->RemoveListItemFromDisk();
    EXPECT_FALSE(record->RemoveIsPending());
    EXPECT_FALSE(HasGroup("/files/inprogress/done.iso"));
    EXPECT_FALSE(HasGroup("/files/finished/done.iso"));
}

TEST_F(Store, DatesOutsideTheStoredRangeBecomeMinusOne) {
    mDownloadFile *record = Register("http://h/a.iso");
    record->SetFinishedDateTime(wxDateTime(wxLongLong(-5000)));
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "date_end"), "-1");
    record->SetFinishedDateTime(wxDateTime(wxLongLong(2147483647000LL)));
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "date_end"), "-1");
    record->SetFinishedDateTime(wxDateTime(wxLongLong(2147483646999LL)));
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "date_end"), "2147483646");
}

TEST_F(Store, OddNamesRoundTripThroughTheirGroups) {
    const char *names[] = {"a b.iso", "[x].iso", "a=b.iso", "100%.bin", "#hash.bin", ";semi.bin",
                           "\xc3\xbc" "ber.iso", "$HOME.iso"};
    for (const char *raw : names) {
        const wxString name = wxString::FromUTF8(raw);
        mDownloadFile *record = Register("http://h/x.iso");
        list.ChangeName(record, name);
        ASSERT_EQ(record->GetName(), name);
        record->RegisterListItemOnDisk();
    }
    mDownloadList loaded;
    loaded.DeleteContents(true);
    loaded.LoadDownloadListFromDisk();
    for (const char *raw : names)
        EXPECT_NE(loaded.FindDownloadFile(wxString::FromUTF8(raw)), nullptr) << raw;
}

TEST_F(Store, LegacyFileLoadsUnderTheLoadRules) {
    InstallConfigFixture("config/legacy.conf");
    list.LoadDownloadListFromDisk();
    wxArrayString order;
    for (auto node = list.GetFirst(); node; node = node->GetNext())
        order.Add(node->GetData()->GetName());
    ASSERT_EQ(order.size(), 5u);
    // Indices 7, 2, 5, 9 and one too large to read (0) load sorted.
    EXPECT_EQ(order, Strings({"huge.bin", "two.bin", "five.bin", "seven.iso", "done.bin"}));

    mDownloadFile *seven = list.FindDownloadFile("seven.iso");
    EXPECT_EQ(seven->GetStatus(), STATUS_QUEUE) << "a download that was running comes back queued";
    EXPECT_FALSE(seven->IsScheduled());
    EXPECT_EQ(seven->GetPassword(), "plainpass");
    EXPECT_EQ(seven->GetProgress(), 0) << "150 percent is out of range";
    EXPECT_EQ(seven->GetUrlArray(), Strings({"http://127.0.0.1/seven.iso", "ftp://127.0.0.1/pub/seven.iso"}));
    EXPECT_EQ(seven->partCompleted[1], 500000);
    EXPECT_EQ(seven->GetStartDateTime().GetValue(), wxLongLong(-1000)) << "-1 is one second before 1970";
    EXPECT_EQ(seven->GetFinishedDateTime().GetTicks(), 1700000000);
    EXPECT_EQ(seven->GetDestination(), "/home/u/dl");
    wxString server = "unset";
    EXPECT_EQ(seven->GetValidator(&server), "") << "a file from before validators knows none";
    EXPECT_EQ(server, "");

    mDownloadFile *two = list.FindDownloadFile("two.bin");
    EXPECT_EQ(two->GetStatus(), STATUS_SCHEDULE_QUEUE) << "unknown status with the schedule flag";
    EXPECT_EQ(two->GetNumberofParts(), 1);
    EXPECT_EQ(two->partSize[0], 10);
    EXPECT_EQ(two->partSize[1], 0) << "only part 1's keys are read when 40 parts fall back to 1";
    EXPECT_EQ(two->GetUrlArray(), Strings({"http://www.example.org/two.bin"})) << "reading stops at a gap";
    EXPECT_EQ(two->GetMetalinkFileIndex(), -1);
    EXPECT_EQ(two->GetBandWidth(), 0);
    EXPECT_EQ(two->totalCompleted, 0);
    EXPECT_EQ(two->GetStartDateTime().GetTicks(), 0) << "a missing date is 1970";

    mDownloadFile *five = list.FindDownloadFile("five.bin");
    EXPECT_EQ(five->GetStatus(), STATUS_STOPPED);
    EXPECT_EQ(five->GetNumberofParts(), 1);
    EXPECT_EQ(five->GetProgress(), 0);

    mDownloadFile *huge = list.FindDownloadFile("huge.bin");
    EXPECT_EQ(huge->GetNumberofParts(), 1);
    EXPECT_EQ(huge->GetStartDateTime().GetValue(), wxLongLong(-1000));

    // Loaded records are written only with their next change, except a
    // finished one, which the next write moves to the finished section.
    for (auto node = list.GetFirst(); node; node = node->GetNext()) {
        mDownloadFile *record = node->GetData();
        EXPECT_EQ(record->changedSinceLastSave, record == list.FindDownloadFile("done.bin")) << record->GetName();
        EXPECT_TRUE(record->IsFree());
        EXPECT_FALSE(record->WriteIsPending());
    }
    mDownloadFile *done = list.FindDownloadFile("done.bin");
    EXPECT_EQ(done->GetStatus(), STATUS_FINISHED);
    done->RegisterListItemOnDisk();
    EXPECT_FALSE(HasGroup("/files/inprogress/done.bin"));
    EXPECT_TRUE(HasGroup("/files/finished/done.bin"));
}

// An address whose keyring item this run cannot have (no keyring answers
// here) keeps its stored entry, and so its keyring item, through the
// record's next write: it is neither dropped nor taken over by another.
TEST_F(Store, AnAddressTheKeyringDoesNotGiveOutlivesAWrite) {
    WriteTextFile(TestConfigPath(), "[files/inprogress/a.iso]\nname=a.iso\nstatus=0\nparts=1\n"
                                    "url1={TVK1}0123abcd\nurl2=http://m/a.iso\n");
    list.LoadDownloadListFromDisk();
    ASSERT_EQ(list.GetCount(), 1u);
    mDownloadFile *record = list.GetFirst()->GetData();
    EXPECT_EQ(record->GetUrlArray(), Strings({"http://m/a.iso"}));
    record->AppendUrl(new mUrlName("ftp://alice:pw@n/a.iso"));
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "url1"), "http://m/a.iso");
    EXPECT_TRUE(Stored("/files/inprogress/a.iso", "url2").StartsWith("{TV1}")) << "a new protected value";
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "url3"), "{TVK1}0123abcd");
    EXPECT_EQ(Stored("/files/inprogress/a.iso", "url4"), "<missing>");
}
