// The release check against release pages on the loopback nginx.
#include "EngineTestSupport.h"
#include "engine/mCheckNewReleaseThread.h"
#include "engine/mEngineEvents.h"
#include "support/Peers.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include <mutex>
#include <string>

namespace {

// The main window's place: takes what the check queues, on whatever
// thread queues it.
class ReleaseListener : public wxEvtHandler {
public:
    // Runs on the thread that queues the event, so the mutex guards both fields against reads from
    // the test's thread. The count and the version change under one lock: whoever sees the count
    // go up also sees its version.
    void QueueEvent(wxEvent *event) override {
        std::lock_guard<std::mutex> guard(lock);
        if (event->GetEventType() == wxEVT_NEW_RELEASE) {
            ++count;
            version = static_cast<wxThreadEvent *>(event)->GetString();
        }
        // A queued event belongs to the handler. Nothing goes on to the base class queue, so each
        // event is freed here, counted or not, and no event loop has to run.
        delete event;
    }
    int Count() {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
    wxString Version() {
        std::lock_guard<std::mutex> guard(lock);
        return version;
    }
    // CheckOn has joined its worker before it returns, so no event of an earlier row can arrive
    // after this.
    void Reset() {
        std::lock_guard<std::mutex> guard(lock);
        count = 0;
        version.clear();
    }

private:
    std::mutex lock;
    int count = 0;
    wxString version;
};

class ReleaseCheck : public testing::Test {
protected:
    // The object is never run: constructing it on this thread readies the sockets before a worker
    // needs them.
    ReleaseCheck() {
        // Made on the GUI thread's place, as the main window makes it.
        mCheckNewReleaseThread ready(nullptr);
    }

    // A site on nginx whose release page holds `page`.
    wxString Site(const wxString &name, const std::string &page) {
        // The tag is asked for again in the address below and has to be the same there, or the
        // page would not be found. The name keeps the sites of one test apart.
        const wxString dir = PeerDataDir() + "/" + UniqueTag() + "-" + name;
        wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL);
        WriteBytes(dir + "/lastrelease.html", page);
        return PeerUrl(Peer::Http, UniqueTag() + "-" + name + "/");
    }

    wxString CheckOn(const wxString &site) {
        CheckOnWorker worker(&listener, site);
        // An EXPECT, since gtest's ASSERT macros return without a value and don't compile in a
        // function that returns one.
        EXPECT_EQ(worker.Run(), wxTHREAD_NO_ERROR);
        // The worker is joinable: once Wait returns, its result can be read without a lock, and
        // what it queued is already counted.
        worker.Wait();
        return worker.result;
    }

    ReleaseListener listener;
};

// The first version attribute counts, up to its closing quote. Digits and dots pass, up to 20
// characters: "1.2.3.4.5.6.7.8.9.10" is exactly 20 long, and ".11" more makes it 23.
TEST(ReleaseVersion, ReadFromThePage) {
    const struct {
        const char *page;
        const char *version;
    } rows[] = {
        {"<p version=\"0.6.1\">", "0.6.1"},
        {"version=\"1.0\"", "1.0"},
        {"version=\"0.6.1\" version=\"0.5.0\"", "0.6.1"},
        {"version=\"0.6.1", "0.6.1"}, // no closing quote: to the end
        {"version=\"0.6.1rc2\"", ""},
        {"version=\"<b>1</b>\"", ""},
        {"version=\"\"", ""},
        {"version=\"1.2.3.4.5.6.7.8.9.10.11\"", ""}, // longer than 20
        {"version=\"1.2.3.4.5.6.7.8.9.10\"", "1.2.3.4.5.6.7.8.9.10"},
        {"Version=\"2.0\"", ""},
        {"no attribute here", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(mCheckNewReleaseThread::VersionIn(row.page), row.version) << row.page;

    // The first three numbers weigh 100, 10 and 1, so 0.6.1 gives 0 + 60 + 1 = 61. A fourth number
    // is ignored, and an empty one counts as 0: "1..2" gives 100 + 0 + 2.
    EXPECT_EQ(mCheckNewReleaseThread::VersionValue("0.6.0"), 60);
    EXPECT_EQ(mCheckNewReleaseThread::VersionValue("0.6.1"), 61);
    EXPECT_EQ(mCheckNewReleaseThread::VersionValue("1.0"), 100);
    // Numbers above 9 carry into the next weight, so 0.10.0 is worth as much as 1.0.
    EXPECT_EQ(mCheckNewReleaseThread::VersionValue("0.10.0"), 100);
    EXPECT_EQ(mCheckNewReleaseThread::VersionValue("0.6.0.7"), 60);
    EXPECT_EQ(mCheckNewReleaseThread::VersionValue("1..2"), 102);
    // Numbers too large for any type are capped, never overflowed.
    EXPECT_EQ(mCheckNewReleaseThread::VersionValue("99999999999999999999"), 100 * 999999999L);
    // The cap applies to each number before its weight, so the last 9 still adds in full.
    EXPECT_EQ(mCheckNewReleaseThread::VersionValue("1.99999999999999999.9"), 100 + 10 * 999999999L + 9);
}

// The worker checks for a program of version 0.6.0, worth 60: 0.5.9 gives 59 and is passed over,
// 0.10.0 gives 100 and is reported.
TEST_F(ReleaseCheck, OnlyANewerReleaseIsReported) {
    const struct {
        const char *name;
        std::string page;
        const char *posted;
    } rows[] = {
        {"newer", "<html><body><a version=\"0.6.1\">0.6.1</a></body></html>\n", "0.6.1"},
        {"ten", "<a version=\"0.10.0\">", "0.10.0"},
        {"equal", "<a version=\"0.6.0\">", ""},
        {"older", "<a version=\"0.5.9\">", ""},
        {"malformed", "<a version=\"0.6.1rc2\">", ""},
        {"hostile", "<a version=\"9<script>x</script>\">", ""},
        // Only the first 2048 bytes count.
        {"late", std::string(2100, ' ') + "version=\"0.7.0\"", ""},
        {"second", "version=\"0.5.0\" version=\"0.9.0\"", ""},
    };
    for (const auto &row : rows) {
        listener.Reset();
        EXPECT_EQ(CheckOn(Site(row.name, row.page)), row.posted) << row.name;
        // The first character of an empty string is the terminating zero, so a row with no
        // expected version wants no event.
        EXPECT_EQ(listener.Count(), *row.posted ? 1 : 0) << row.name;
        EXPECT_EQ(listener.Version(), row.posted) << row.name;
    }
}

TEST_F(ReleaseCheck, AMissingPageOrSiteIsSilent) {
    EXPECT_EQ(CheckOn(PeerUrl(Peer::Http, "no-such-site/")), "");
    EXPECT_EQ(CheckOn("http://127.0.0.1:1/"), "");
    EXPECT_EQ(CheckOn("not an address"), "");
    EXPECT_EQ(listener.Count(), 0);
}

TEST_F(ReleaseCheck, TheDetachedThreadPostsTheNewVersion) {
    const wxString site = Site("detached", "<a version=\"1.2.3\">");
    // A detached thread deletes itself when it ends, so the pointer must not be used once Run has
    // succeeded. The test watches the listener instead of waiting on the thread.
    mCheckNewReleaseThread *thread = new mCheckNewReleaseThread(&listener, site);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    for (int waited = 0; waited < 60000 && listener.Count() == 0; waited += 10)
        wxMilliSleep(10);
    EXPECT_EQ(listener.Version(), "1.2.3");
    EXPECT_EQ(listener.Count(), 1);
}

} // namespace
