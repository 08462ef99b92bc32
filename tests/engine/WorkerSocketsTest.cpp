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
    WorkerSockets() {
        dest = MakeTestDir("dest");
        harness.options.attempts = 3;
        harness.options.attemptsTime = 0;
    }

    // A whole download of `address` in `parts` parts; true when it finished
    // with the served bytes.
    void Download(const wxString &address, int parts, const wxString &file, const wxString &user = "",
                  const wxString &password = "") {
        mUrlList *urls = new mUrlList;
        urls->Append(new mUrlName(address));
        mDownloadFile *record =
            harness.list.NewDownloadRegister(urls, dest, "", -1, parts, user, password, "", "", "", 0, 0, 0);
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        ASSERT_TRUE(harness.WaitUntilFree(record)) << EngineHarness::LogText(record, 0);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(record, 0);
        EXPECT_TRUE(record->IsSplitted());
        EXPECT_EQ(ReadBytes(dest + "/" + record->GetName()), PeerFileBytes(file));
    }

    EngineHarness harness;
    wxString dest;
};

// The release check as the program runs it: on a thread of its own.
class ReleaseCheckThread : public wxThread {
public:
    explicit ReleaseCheckThread(const wxString &site) : wxThread(wxTHREAD_JOINABLE), site(site) {}
    wxString found;

protected:
    ExitCode Entry() override {
        found = mCheckNewReleaseThread::Check(nullptr, site, "0.6.0");
        return nullptr;
    }

private:
    wxString site;
};

} // namespace

TEST_F(WorkerSockets, DownloadsKeepTheirSocketsOffTheGuiLoop) {
    const struct {
        const char *label;
        wxString address;
        const char *file;
        bool login;
    } cases[] = {
        {"FTP with a login", PeerUrl(Peer::Pyftpd, "data-1000000.bin"), "data-1000000.bin", true},
        {"FTP, multi-line replies",
         FaultUrl(Peer::FtpFault, UniqueTag(), "multiline/data-1000000.bin"), "data-1000000.bin", false},
        {"FTP, the size from a listing",
         FaultUrl(Peer::FtpFault, UniqueTag(), "size-500/data-1000000.bin"), "data-1000000.bin", false},
        {"HTTP", PeerUrl(Peer::Http, "data-1000000.bin"), "data-1000000.bin", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const int before = watchesOffTheMainThread;
        Download(c.address, 4, c.file, c.login ? PeerUser() : "", c.login ? PeerPassword() : "");
        EXPECT_EQ(watchesOffTheMainThread - before, 0);
    }
}

TEST_F(WorkerSockets, TheReleaseCheckKeepsItsSocketOffTheGuiLoop) {
    const wxString name = UniqueTag() + "-site";
    wxFileName::Mkdir(PeerDataDir() + "/" + name, 0755, wxPATH_MKDIR_FULL);
    WriteBytes(PeerDataDir() + "/" + name + "/lastrelease.html", "<a version=\"9.9.9\">");
    mCheckNewReleaseThread ready(nullptr); // readies the sockets on this, the GUI thread
    const int before = watchesOffTheMainThread;
    ReleaseCheckThread check(PeerUrl(Peer::Http, name + "/"));
    ASSERT_EQ(check.Run(), wxTHREAD_NO_ERROR);
    check.Wait();
    EXPECT_EQ(check.found, "9.9.9");
    EXPECT_EQ(watchesOffTheMainThread - before, 0);
}
