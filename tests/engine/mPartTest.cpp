// The part's message log, part-file names, addresses as logged, events.
#include "EngineTestSupport.h"
#include "engine/mEngineEvents.h"
#include "engine/mPart.h"

#include <gtest/gtest.h>

namespace {

class PartTest : public testing::Test {
protected:
    PartTest() {
        record = harness.AddDownload("file:///src/a.iso", 4, "/dl", "/parts");
    }

    mPart MakePart(int index, wxEvtHandler *handler = nullptr) {
        return mPart(record, index, &harness.options, &harness.list, handler, mClock::Real());
    }

    EngineHarness harness;
    mDownloadFile *record;
};

} // namespace

TEST_F(PartTest, PrintMessageWritesOneFontElementPerMessage) {
    mPart part = MakePart(2);
    part.PrintMessage("Finished\n", HTMLSERVER);
    EXPECT_EQ(record->GetPartMessage(2), "<font size=1 color=#009865>Finished<BR></font>");
    EXPECT_EQ(record->GetPartMessage(0), "");

    // One <BR> per CR LF; a message without a line feed continues the line.
    record->SetPartMessage(2, "");
    part.PrintMessage("Resolving host 'h'...", HTMLNORMAL);
    part.PrintMessage(" OK\r\nsecond\r\n", HTMLSERVER);
    EXPECT_EQ(record->GetPartMessage(2), "<font size=1 color=#002f5e>Resolving host 'h'...</font>"
                                         "<font size=1 color=#009865> OK<BR>second<BR></font>");
}

TEST_F(PartTest, PrintMessageEscapesMarkupOfServerReplies) {
    mPart part = MakePart(0);
    part.PrintMessage("550 <script>alert(1)</script> & <b>\n", HTMLSERVER);
    EXPECT_EQ(record->GetPartMessage(0), "<font size=1 color=#009865>550 &lt;script&gt;alert(1)&lt;/script&gt; "
                                         "&amp; &lt;b&gt;<BR></font>");
}

TEST_F(PartTest, PartFilesLieInThePartDirectoryOrTheDestination) {
    mPart part = MakePart(3);
    EXPECT_EQ(part.PartFileName(3), ".a.iso.tarnvale3");
    EXPECT_EQ(part.PartFilePath(0), "/parts/.a.iso.tarnvale0");
    EXPECT_EQ(part.PartFilePath(31), "/parts/.a.iso.tarnvale31");
    EXPECT_EQ(part.DestinationPath(), "/dl/a.iso");

    mDownloadFile *noPartDir = harness.AddDownload("file:///src/b.bin", 2, "/dl/", "");
    mPart other(noPartDir, 1, &harness.options, &harness.list, nullptr, mClock::Real());
    EXPECT_EQ(other.PartFilePath(1), "/dl/.b.bin.tarnvale1");
}

TEST_F(PartTest, CurrentSizeOfAMissingFileIsZero) {
    const wxString dir = MakeTestDir("sizes");
    EXPECT_EQ(mPart::CurrentSize(dir, ".x.tarnvale0"), 0);
    WriteBytes(dir + "/.x.tarnvale0", std::string(1234, 'x'));
    EXPECT_EQ(mPart::CurrentSize(dir, ".x.tarnvale0"), 1234);
    EXPECT_EQ(mPart::CurrentSize(dir + "/", ".x.tarnvale0"), 1234);
}

TEST_F(PartTest, LoggedAddressesNeverShowALogin) {
    const struct {
        const char *address;
        const char *logged;
    } cases[] = {
        {"ftp://user:secret@ftp.example.org/pub/f.iso", "ftp://***@ftp.example.org/pub/f.iso"},
        {"http://admin@127.0.0.1:8080/a?b=c", "http://***@127.0.0.1:8080/a?b=c"},
        {"http://host/path@with-at", "http://host/path@with-at"},
        {"http://host/plain.bin", "http://host/plain.bin"},
        {"file:///tmp/x@y.bin", "file:/tmp/x@y.bin"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mPart::LoggableAddress(mUrlName(c.address)), wxString(c.logged)) << c.address;
}

TEST_F(PartTest, EventsReachTheHandlerWithTheirOwnText) {
    class Catcher : public wxEvtHandler {
    public:
        Catcher() { Bind(wxEVT_OPEN_URL, &Catcher::OnOpen, this); }
        void OnOpen(wxThreadEvent &event) {
            texts.Add(event.GetString());
            ints.push_back(event.GetInt());
        }
        wxArrayString texts;
        std::vector<int> ints;
    } catcher;

    wxString text = "http://host/page.html";
    mPart part = MakePart(0, &catcher);
    part.Post(wxEVT_OPEN_URL, 7, text);
    text = "changed";
    EXPECT_TRUE(catcher.texts.empty()); // queued, handled on the GUI thread later
    catcher.ProcessPendingEvents();
    ASSERT_EQ(catcher.texts.size(), 1u);
    EXPECT_EQ(catcher.texts[0], "http://host/page.html");
    EXPECT_EQ(catcher.ints[0], 7);

    // Without a main window nothing is posted, and nothing breaks.
    mPart silent = MakePart(1);
    silent.Post(wxEVT_OPEN_URL, 1, "x");
}
