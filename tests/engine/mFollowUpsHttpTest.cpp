// The follow-ups of metalink documents and HTML pages as the program meets
// them: fetched over HTTP from the loopback nginx (tests/peers/make_data.py
// writes the documents and pages).
#include "EngineTestSupport.h"
#include "engine/mEngineEvents.h"
#include "support/Peers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/socket.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Collector : public wxEvtHandler {
public:
    Collector() {
        Bind(wxEVT_NEW_DOWNLOAD, [this](wxThreadEvent &e) { indexes.push_back(e.GetInt()); });
        Bind(wxEVT_OPEN_URL, [this](wxThreadEvent &e) { opened.push_back(e.GetString()); });
    }
    void Drain() {
        for (int i = 0; i < 200 && wxTheApp->HasPendingEvents(); ++i)
            wxTheApp->ProcessPendingEvents();
    }
    std::vector<int> indexes;
    std::vector<wxString> opened;
};

class HttpFollowUps : public testing::Test {
protected:
    HttpFollowUps() {
        if (!wxSocketBase::IsInitialized())
            wxSocketBase::Initialize();
        dest = MakeTestDir("dest");
        harness.options.attempts = 2;
        harness.options.attemptsTime = 0;
        harness.handler = &collector;
    }

    // fileIndex: the document's entry, as the main window gives it to a
    // further download (-1: none chosen yet). Also keeps, in shownFinished,
    // the names under which the record showed itself finished on the way (a
    // save pass may come at any instant).
    mDownloadFile *Fetch(const wxString &name, int parts = 3, int fileIndex = -1) {
        mDownloadFile *record = harness.AddDownload(PeerUrl(Peer::Http, name), parts, dest);
        record->SetMetalinkFileIndex(fileIndex);
        shownFinished.clear();
        std::atomic<bool> over{false};
        std::thread watcher([&] {
            while (!over) {
                if (record->GetStatus() == STATUS_FINISHED) {
                    const wxString shown = record->GetName();
                    if (shownFinished.empty() || shownFinished.back() != shown)
                        shownFinished.push_back(shown);
                }
                std::this_thread::yield();
            }
        });
        EXPECT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        EXPECT_TRUE(harness.WaitUntilFree(record, 90000)) << EngineHarness::LogText(record, 0);
        over = true;
        watcher.join();
        collector.Drain();
        return record;
    }

    std::vector<wxString> shownFinished;

    EngineHarness harness;
    Collector collector;
    wxString dest;
};

} // namespace

TEST_F(HttpFollowUps, AMetalinkDocumentContinuesWithItsFirstFileAndAsksForTheOthers) {
    mDownloadFile *doc = Fetch("three-files.metalink");
    const wxString log = EngineHarness::LogText(doc, 0);
    EXPECT_EQ(doc->GetStatus(), STATUS_FINISHED) << log;
    EXPECT_EQ(doc->GetName(), "first.bin");
    EXPECT_EQ(ReadBytes(dest + "/first.bin"), PeerFileBytes("data-500000.bin"));
    EXPECT_FALSE(FileExists(dest + "/three-files.metalink"));
    EXPECT_TRUE(log.Contains("File verified successfully\n")) << log;
    EXPECT_EQ(collector.indexes, (std::vector<int>{1, 2}));
    // The document itself never showed as a finished download.
    EXPECT_EQ(shownFinished, (std::vector<wxString>{"first.bin"}));
}

TEST_F(HttpFollowUps, AWrongDigestFailsTheDownload) {
    mDownloadFile *doc = Fetch("bad-md5.metalink");
    const wxString log = EngineHarness::LogText(doc, 0);
    EXPECT_TRUE(log.Contains("Error comparing MD5.\n")) << log;
    EXPECT_EQ(doc->GetStatus(), STATUS_ERROR);
    EXPECT_TRUE(shownFinished.empty()) << shownFinished[0];
}

TEST_F(HttpFollowUps, PagesAreFollowedOrOfferedInTheBrowser) {
    mDownloadFile *moved = Fetch("location.html");
    EXPECT_EQ(moved->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(moved, 0);
    EXPECT_EQ(moved->GetName(), "data-500000.bin");
    EXPECT_EQ(shownFinished, (std::vector<wxString>{"data-500000.bin"}));
    EXPECT_EQ(ReadBytes(dest + "/data-500000.bin"), PeerFileBytes("data-500000.bin"));
    EXPECT_TRUE(collector.opened.empty());

    mDownloadFile *plain = Fetch("page.html");
    EXPECT_EQ(plain->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(plain, 0);
    ASSERT_EQ(collector.opened.size(), 1u);
    EXPECT_EQ(collector.opened[0], PeerUrl(Peer::Http, "page.html"));

    // A page that names itself is not followed round and round.
    mDownloadFile *loop = Fetch("location-self.html");
    EXPECT_EQ(loop->GetStatus(), STATUS_ERROR) << EngineHarness::LogText(loop, 0);
}

TEST_F(HttpFollowUps, HostileAndLocalNamesInADocumentStayInTheDestination) {
    mDownloadFile *doc = Fetch("hostile-names.metalink", 1);
    EXPECT_EQ(doc->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(doc, 0);
    EXPECT_EQ(doc->GetName(), "escape.bin");
    EXPECT_TRUE(FileExists(dest + "/escape.bin"));
    EXPECT_FALSE(FileExists(dest + "/../escape.bin"));

    mDownloadFile *local = Fetch("local.metalink", 1);
    EXPECT_EQ(local->GetStatus(), STATUS_ERROR);
    EXPECT_TRUE(EngineHarness::LogText(local, 0).Contains("Error retrieving Metalink data\n"));
}

// Documents as other tools write them, and hostile ones (make_data.py's
// odd_metalinks).

TEST_F(HttpFollowUps, ADeeplyNestedDocumentFailsWithoutHarm) {
    mDownloadFile *doc = Fetch("odd-deep.metalink", 1);
    const wxString log = EngineHarness::LogText(doc, 0);
    EXPECT_EQ(doc->GetStatus(), STATUS_ERROR) << log;
    EXPECT_TRUE(log.Contains("The Metalink file is nested too deeply to be read.\n")) << log;
    EXPECT_TRUE(log.Contains("Error retrieving Metalink data\n"));
    EXPECT_EQ(ReadBytes(dest + "/odd-deep.metalink"), PeerFileBytes("odd-deep.metalink"));
}

TEST_F(HttpFollowUps, OnlyRealMirrorsServeTheParts) {
    // A torrent-typed address, serving other bytes of the same size, would
    // give some of the parts their bytes.
    mDownloadFile *typed = Fetch("odd-typed.metalink", 3);
    const wxString log = EngineHarness::LogText(typed, 0);
    EXPECT_EQ(typed->GetStatus(), STATUS_FINISHED) << log;
    EXPECT_EQ(typed->GetName(), "typed.bin");
    EXPECT_TRUE(ReadBytes(dest + "/typed.bin") == PeerFileBytes("data-1000000.bin"));
    EXPECT_TRUE(log.Contains("File verified successfully\n")) << log;

    // ".torrent" inside a name, or in a query, drops no mirror.
    mDownloadFile *named = Fetch("odd-torrent-names.metalink", 1);
    EXPECT_EQ(named->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(named, 0);
    EXPECT_EQ(named->GetName(), "guide.torrents.pdf");
    EXPECT_EQ(ReadBytes(dest + "/guide.torrents.pdf"), PeerFileBytes("guide.torrents.pdf"));
}

TEST_F(HttpFollowUps, AnEntryWithoutUsableAddressFailsOnlyItsOwnDownload) {
    mDownloadFile *doc = Fetch("odd-first-unusable.metalink", 1);
    const wxString log = EngineHarness::LogText(doc, 0);
    EXPECT_EQ(doc->GetStatus(), STATUS_ERROR) << log;
    EXPECT_TRUE(log.Contains("File number 1 of the Metalink file has no usable address.\n")) << log;
    EXPECT_TRUE(log.Contains("Error retrieving Metalink data\n"));
    EXPECT_EQ(collector.indexes, (std::vector<int>{1, 2}));
    EXPECT_EQ(doc->GetMetalinkFileIndex(), 0); // started again, it asks for nothing more

    // The second file, as the main window makes it of the request.
    mDownloadFile *second = Fetch("odd-first-unusable.metalink", 3, 1);
    EXPECT_EQ(second->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(second, 0);
    EXPECT_EQ(second->GetName(), "second.bin");
    EXPECT_EQ(ReadBytes(dest + "/second.bin"), PeerFileBytes("data-500001.bin"));
}

TEST_F(HttpFollowUps, APrefixedDocumentIsReadLikeAnyOther) {
    mDownloadFile *doc = Fetch("odd-prefixed.metalink");
    const wxString log = EngineHarness::LogText(doc, 0);
    EXPECT_EQ(doc->GetStatus(), STATUS_FINISHED) << log;
    EXPECT_EQ(doc->GetName(), "prefixed.bin");
    EXPECT_TRUE(log.Contains("File verified successfully\n")) << log;
}

TEST_F(HttpFollowUps, OnlyDigestsAreChecked) {
    // An empty hash after the real one leaves the real one.
    mDownloadFile *kept = Fetch("odd-digests.metalink", 1);
    const wxString keptLog = EngineHarness::LogText(kept, 0);
    EXPECT_EQ(kept->GetStatus(), STATUS_FINISHED) << keptLog;
    EXPECT_TRUE(keptLog.Contains("File verified successfully\n")) << keptLog;

    // A hash that is no digest is said to be ignored at once; the file is
    // fetched and kept, with nothing to compare it with.
    mDownloadFile *odd = Fetch("odd-digests.metalink", 1, 1);
    const wxString oddLog = EngineHarness::LogText(odd, 0);
    EXPECT_EQ(odd->GetStatus(), STATUS_FINISHED) << oddLog;
    EXPECT_EQ(odd->GetName(), "no-md5.bin");
    EXPECT_TRUE(oddLog.Contains("The MD5 digest of the Metalink file is malformed and was ignored.\n")) << oddLog;
    EXPECT_FALSE(oddLog.Contains("Error comparing MD5.\n"));
}
