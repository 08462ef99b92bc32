// Part threads and the release check in a GUI program: their sockets must
// never join the GUI thread's main loop, whose handlers would then race the
// worker for the socket (the GUI thread was seen spinning at 100 % on a
// watch left behind, with GLib's "Source ID ... was not found").
//
// The toolkit's GTK port hooks a socket into the main loop with
// g_io_add_watch; this executable puts its own in front of GLib's and
// counts the calls made off the main thread.
#include "EngineTestSupport.h"
#include "engine/mCheckNewReleaseThread.h"
#include "support/Peers.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include <dlfcn.h>

#include <atomic>

namespace {
std::atomic<int> watchesOffTheMainThread{0};
} // namespace

// GLib's own signature, spelt without its headers (which this build does
// not see): guint g_io_add_watch(GIOChannel *, GIOCondition, GIOFunc, gpointer).
extern "C" unsigned g_io_add_watch(void *channel, int condition, void *function, void *data) {
    using Real = unsigned (*)(void *, int, void *, void *);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "g_io_add_watch"));
    if (!wxIsMainThread())
        ++watchesOffTheMainThread;
    return real(channel, condition, function, data);
}

namespace {

class WorkerSockets : public testing::Test {
protected:
    WorkerSockets() { dest = MakeTestDir("dest"); }

    // A whole download of `address` in four parts, which must finish with
    // the served bytes of `file`.
    void Download(const wxString &address, const wxString &file) {
        mDownloadFile *record = harness.AddDownload(address, 4, dest);
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        ASSERT_TRUE(harness.WaitUntilFree(record)) << EngineHarness::LogText(record, 0);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(record, 0);
        EXPECT_TRUE(record->IsSplitted());
        EXPECT_EQ(ReadBytes(dest + "/" + record->GetName()), PeerFileBytes(file));
    }

    EngineHarness harness;
    wxString dest;
};

} // namespace

TEST_F(WorkerSockets, DownloadsKeepTheirSocketsOffTheGuiLoop) {
    const wxString file = "data-1000000.bin";
    const struct {
        const char *label;
        wxString address;
    } cases[] = {
        {"FTP", PeerUrl(Peer::Pyftpd, file)},
        {"FTP, multi-line replies", FaultUrl(Peer::FtpFault, UniqueTag(), "multiline/" + file)},
        {"FTP, the size from a listing", FaultUrl(Peer::FtpFault, UniqueTag(), "size-500/" + file)},
        {"HTTP", PeerUrl(Peer::Http, file)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const int before = watchesOffTheMainThread;
        Download(c.address, file);
        EXPECT_EQ(watchesOffTheMainThread - before, 0);
    }
}

TEST_F(WorkerSockets, TheReleaseCheckKeepsItsSocketOffTheGuiLoop) {
    const wxString name = UniqueTag() + "-site";
    wxFileName::Mkdir(PeerDataDir() + "/" + name, 0755, wxPATH_MKDIR_FULL);
    WriteBytes(PeerDataDir() + "/" + name + "/lastrelease.html", "<a version=\"9.9.9\">");
    mCheckNewReleaseThread ready(nullptr); // readies the sockets on this, the GUI thread
    const int before = watchesOffTheMainThread;
    CheckOnWorker check(nullptr, PeerUrl(Peer::Http, name + "/"));
    ASSERT_EQ(check.Run(), wxTHREAD_NO_ERROR);
    check.Wait();
    EXPECT_EQ(check.result, "9.9.9");
    EXPECT_EQ(watchesOffTheMainThread - before, 0);
}
