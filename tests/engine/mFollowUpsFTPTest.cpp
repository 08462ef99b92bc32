// The follow-ups of metalink documents and HTML pages. The documents are
// given as file addresses (they go through the same follow-up) and name
// files on the FTP peers.
#include "EngineTestSupport.h"
#include "engine/mEngineEvents.h"
#include "engine/mFollowUps.h"
#include "engine/mPart.h"
#include "support/Peers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/socket.h>

#include <vector>

namespace {

struct Entry {
    wxString name;
    std::vector<wxString> urls;
    std::string md5;
};

std::string Metalink(const std::vector<Entry> &entries) {
    std::string files;
    for (const Entry &e : entries) {
        files += "<file name=\"" + std::string(e.name.utf8_str()) + "\"><verification><hash type=\"md5\">" +
                 e.md5 + "</hash></verification><resources>";
        for (const wxString &u : e.urls)
            files += "<url>" + std::string(u.utf8_str()) + "</url>";
        files += "</resources></file>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metalink version=\"3.0\" "
           "xmlns=\"http://www.metalinker.org/\"><files>" + files + "</files></metalink>\n";
}

// The main window's place: keeps what the engine posted.
class Collector : public wxEvtHandler {
public:
    Collector() {
        Bind(wxEVT_NEW_DOWNLOAD, [this](wxThreadEvent &e) {
            indexes.push_back(e.GetInt());
            requests.push_back(e.GetPayload<mNewDownloadRequest>());
        });
        Bind(wxEVT_OPEN_URL, [this](wxThreadEvent &e) { opened.push_back(e.GetString()); });
    }
    std::vector<int> indexes;
    std::vector<mNewDownloadRequest> requests;
    std::vector<wxString> opened;

    // Handles everything queued so far (one call handles one event).
    void Drain() {
        for (int i = 0; i < 200 && wxTheApp->HasPendingEvents(); ++i)
            wxTheApp->ProcessPendingEvents();
    }
};

class FollowUps : public testing::Test {
protected:
    FollowUps() {
        if (!wxSocketBase::IsInitialized())
            wxSocketBase::Initialize();
        src = MakeTestDir("src");
        dest = MakeTestDir("dest");
        harness.options.attempts = 2;
        harness.options.attemptsTime = 0;
        harness.handler = &collector;
    }

    mDownloadFile *Document(const wxString &name, const std::string &text) {
        WriteBytes(src + "/" + name, text);
        return harness.AddDownload("file://" + src + "/" + name, 3, dest);
    }

    void Fetch(mDownloadFile *record) {
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        ASSERT_TRUE(harness.WaitUntilFree(record, 90000)) << EngineHarness::LogText(record, 0);
        collector.Drain();
    }

    // Part 0 after a finished transfer of `bytes` named `name`, as its
    // follow-up sees it.
    mPart &Finished(const wxString &name, const std::string &bytes, const wxString &contentType,
                    const wxString &address) {
        WriteBytes(dest + "/" + name, bytes);
        record = harness.AddDownload(address, 1, dest);
        if (record->GetName() != name)
            harness.list.ChangeName(record, name, 0, false);
        record->SetContentType(contentType);
        record->SetAsFinished();
        part = std::make_unique<mPart>(record, 0, &harness.options, &harness.list, &collector, clock);
        part->currentUrl = mUrlName(address);
        return *part;
    }

    EngineHarness harness;
    Collector collector;
    FakeClock clock;
    wxString src, dest;
    mDownloadFile *record = nullptr;
    std::unique_ptr<mPart> part;
};

wxString Ftp(const wxString &name) { return PeerUrl(Peer::Pyftpd, name); }

} // namespace

TEST_F(FollowUps, AMetalinkDocumentOfThreeFilesFetchesTheFirstAndAsksForTheOthers) {
    mDownloadFile *doc = Document("three.metalink",
                                  Metalink({{"first.bin", {Ftp("data-500001.bin")}, PeerFileMd5("data-500001.bin")},
                                            {"second.bin", {Ftp("data-1.bin")}, PeerFileMd5("data-1.bin")},
                                            {"third.bin", {Ftp("data-1000000.bin")}, PeerFileMd5("data-1000000.bin")}}));
    Fetch(doc);
    const wxString log = EngineHarness::LogText(doc, 0);
    EXPECT_EQ(doc->GetStatus(), STATUS_FINISHED) << log;
    EXPECT_EQ(doc->GetName(), "first.bin");
    EXPECT_EQ(ReadBytes(dest + "/first.bin"), PeerFileBytes("data-500001.bin"));
    EXPECT_FALSE(FileExists(dest + "/three.metalink"));
    EXPECT_TRUE(log.Contains("Metalink file detected\n")) << log;
    EXPECT_TRUE(log.Contains("Creating all downloads...\n"));
    EXPECT_TRUE(log.Contains("Getting file number 1\n"));
    EXPECT_TRUE(log.Contains("File verified successfully\n")) << log;
    EXPECT_EQ(doc->GetMetalinkFileIndex(), 0);
    EXPECT_TRUE(doc->NeedToReGetMetalink());
    EXPECT_EQ(collector.indexes, (std::vector<int>{1, 2}));
    // The originating record's values, by value: its addresses (the
    // document's) and its destination.
    ASSERT_EQ(collector.requests.size(), 2u);
    for (const mNewDownloadRequest &request : collector.requests) {
        EXPECT_EQ(request.urls, doc->GetUrlArray());
        EXPECT_EQ(request.destination, doc->GetDestination());
        EXPECT_EQ(request.parts, doc->GetNumberofParts());
    }
}

TEST_F(FollowUps, AChosenFileIsFetchedWithoutFurtherDownloadsAndAMismatchFails) {
    const std::string text =
        Metalink({{"one.bin", {Ftp("data-1.bin")}, PeerFileMd5("data-1.bin")},
                  {"two.bin", {PeerUrl(Peer::Vsftpd, "data-500000.bin")}, std::string(32, '0')}});
    mDownloadFile *doc = Document("pick.metalink", text);
    doc->SetMetalinkFileIndex(1);
    Fetch(doc);
    const wxString log = EngineHarness::LogText(doc, 0);
    EXPECT_EQ(doc->GetName(), "two.bin");
    EXPECT_TRUE(log.Contains("Getting file number 2\n")) << log;
    EXPECT_FALSE(log.Contains("Creating all downloads"));
    EXPECT_TRUE(log.Contains("Error comparing MD5.\n")) << log;
    EXPECT_EQ(doc->GetStatus(), STATUS_ERROR);
    EXPECT_TRUE(collector.indexes.empty());
}

TEST_F(FollowUps, UnusableDocumentsFailTheDownload) {
    struct Case {
        const char *label;
        std::string text;
        int index;
    };
    const Case cases[] = {
        {"unknown file index", Metalink({{"a.bin", {Ftp("data-1.bin")}, ""}}), 4},
        {"only local files", Metalink({{"a.bin", {"file:///etc/passwd", "/etc/hostname"}, ""}}), -1},
        {"not a document", "<html>no</html", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        mDownloadFile *doc = Document(wxString::Format("bad%d.metalink", c.index + 10), c.text);
        if (c.index >= 0)
            doc->SetMetalinkFileIndex(c.index);
        Fetch(doc);
        const wxString log = EngineHarness::LogText(doc, 0);
        EXPECT_TRUE(log.Contains("Error retrieving Metalink data\n")) << log;
        EXPECT_EQ(doc->GetStatus(), STATUS_ERROR);
        // The document stays where it was fetched to.
        EXPECT_TRUE(FileExists(dest + "/" + doc->GetName())) << doc->GetName();
    }
}

TEST_F(FollowUps, AMetalinkFileNameGoesThroughTheNameRule) {
    mPart &p = Finished("names.metalink",
                        Metalink({{"../escape.bin", {Ftp("data-1.bin")}, ""}, {"sub/dir.bin", {Ftp("data-1.bin")}, ""}}),
                        "Not available", "file://" + src + "/names.metalink");
    ASSERT_TRUE(mFollowUps(p).AfterFinish());
    EXPECT_EQ(record->GetName(), "escape.bin");
    EXPECT_TRUE(p.reconnect);
    EXPECT_EQ(p.currentUrl.GetFullPath(), Ftp("data-1.bin"));
}

// A document must not plant a hidden file, nor grow the stored record and
// the part's log by a name of a megabyte.
TEST_F(FollowUps, HiddenAndHugeMetalinkFileNamesAreCut) {
    const struct {
        wxString name;
        wxString expected;
    } rows[] = {
        {".bashrc", "bashrc"},
        {" . .profile", "profile"},
        {wxString('n', 1000000) + ".iso", wxString('n', 196) + ".iso"},
        {"sub/..", "data-1.bin"}, // nothing left: the address names the file
    };
    int i = 0;
    for (const auto &row : rows) {
        const wxString doc = wxString::Format("hidden%d.metalink", ++i);
        mPart &p = Finished(doc, Metalink({{row.name, {Ftp("data-1.bin")}, ""}}), "Not available",
                            "file://" + src + "/" + doc);
        ASSERT_TRUE(mFollowUps(p).AfterFinish()) << row.expected;
        EXPECT_EQ(record->GetName(), row.expected);
        EXPECT_LT(record->GetPartMessage(0).length(), 10000u);
    }
}

TEST_F(FollowUps, OneDocumentCreatesABoundedNumberOfDownloads) {
    std::vector<Entry> many;
    for (int i = 0; i < mFollowUps::MAX_FURTHER_DOWNLOADS + 10; ++i)
        many.push_back({wxString::Format("f%d.bin", i), {Ftp("data-1.bin")}, ""});
    mPart &p = Finished("many.metalink", Metalink(many), "Not available", "file://" + src + "/many.metalink");
    ASSERT_TRUE(mFollowUps(p).AfterFinish());
    collector.Drain();
    EXPECT_EQ(collector.indexes.size(), static_cast<size_t>(mFollowUps::MAX_FURTHER_DOWNLOADS));
    EXPECT_EQ(collector.indexes.back(), mFollowUps::MAX_FURTHER_DOWNLOADS);
}

TEST_F(FollowUps, AnOversizedDocumentIsNotRead) {
    std::string text = Metalink({{"a.bin", {Ftp("data-1.bin")}, ""}});
    text += std::string(mFollowUps::MAX_METALINK_BYTES, ' ');
    mPart &p = Finished("big.metalink", text, "Not available", "file://" + src + "/big.metalink");
    EXPECT_FALSE(mFollowUps(p).AfterFinish());
    EXPECT_TRUE(record->abortDownload);
    EXPECT_TRUE(EngineHarness::LogText(record, 0).EndsWith("Error retrieving Metalink data\n"));
}

TEST_F(FollowUps, APageLocationIsFollowedWithItsLetterCase) {
    const wxString target = Ftp("Sub/Data-500000.bin");
    mPart &p = Finished("page.html", "<p>x</p>LOCATION=\"" + std::string(target.utf8_str()) + "\"", "text/html",
                        "http://127.0.0.1:1/page.html");
    ASSERT_TRUE(mFollowUps(p).AfterFinish());
    EXPECT_EQ(p.currentUrl.GetFullPath(), target);
    EXPECT_TRUE(p.reconnect);
    EXPECT_EQ(record->GetName(), "Data-500000.bin");
    EXPECT_TRUE(EngineHarness::LogText(record, 0).StartsWith("Redirecting to "));
}

TEST_F(FollowUps, PagesWithoutAUsableLocationAreOfferedInTheBrowser) {
    const std::string far = std::string(mFollowUps::HTML_SCAN_BYTES, ' ') + "location=\"ftp://127.0.0.1/a\"";
    const std::string cases[] = {"no key here", "location='ftp://127.0.0.1/a'", "location=\"\"", far,
                                 "location=\"ftp://127.0.0.1/unclosed"};
    for (const std::string &page : cases) {
        SCOPED_TRACE(page.substr(0, 40));
        collector.opened.clear();
        mPart &p = Finished("plain.html", page, "text/html", "http://127.0.0.1:1/plain.html");
        EXPECT_FALSE(mFollowUps(p).AfterFinish());
        collector.Drain();
        EXPECT_EQ(collector.opened, std::vector<wxString>{"http://127.0.0.1:1/plain.html"});
        EXPECT_FALSE(record->abortDownload);
        EXPECT_FALSE(record->WaitingForSplit());
    }
}

TEST_F(FollowUps, APageNamingALocalFileOrItselfIsNotFollowed) {
    for (const char *location : {"file:///etc/passwd", "http://127.0.0.1:1/self.html"}) {
        SCOPED_TRACE(location);
        mPart &p = Finished("self.html", std::string("location=\"") + location + "\"", "text/html",
                            "http://127.0.0.1:1/self.html");
        EXPECT_FALSE(mFollowUps(p).AfterFinish());
        EXPECT_TRUE(record->abortDownload);
        EXPECT_FALSE(p.reconnect);
    }
}

TEST_F(FollowUps, AStartFollowsABoundedNumberOfPages) {
    mPart &p = Finished("hop.html", "location=\"http://127.0.0.1:1/next.html\"", "text/html",
                        "http://127.0.0.1:1/hop.html");
    p.followUps = mFollowUps::MAX_FOLLOW_UPS - 1;
    EXPECT_TRUE(mFollowUps(p).AfterFinish());
    WriteBytes(dest + "/next.html", "location=\"http://127.0.0.1:1/again.html\"");
    record->SetAsFinished();
    EXPECT_FALSE(mFollowUps(p).AfterFinish());
    EXPECT_TRUE(record->abortDownload);
    EXPECT_TRUE(EngineHarness::LogText(record, 0).EndsWith("Too many pages and metalink documents followed in a row.\n"));
}
