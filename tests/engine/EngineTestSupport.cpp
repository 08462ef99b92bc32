/*
 * Shared support for the engine tests: a simulated clock, repeatable test data and file helpers, a
 * harness that owns options and download records, and a listening socket whose queue is already
 * full. Tests add a download to the harness, start it through mDownloadStarter, wait until its
 * record is free and then read its log or files. The harness stops records still in use before its
 * list deletes them.
 */
#include "EngineTestSupport.h"
#include "engine/mCheckNewReleaseThread.h"
#include "engine/mPart.h"

#include "model/wxMD5.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The toolkit keeps a lock for its per-thread log state, made by the first
// thread that silences its log and destroyed at exit. Part threads are
// detached, so ThreadSanitizer sees neither the lock's creation nor its last
// use ordered with the main thread. A joinable thread that uses it once
// before the first test and once after the last gives that order.
class ToolkitThreadState : public testing::Environment {
    class Toucher : public wxThread {
    public:
        // Joinable, because Wait() on the thread is what orders its work with the main thread.
        Toucher() : wxThread(wxTHREAD_JOINABLE) {}
        ExitCode Entry() override {
            wxLogNull silence;
            return nullptr;
        }
    };

    static void Touch() {
        // May live on the stack, since a joinable wxThread does not delete itself. Wait() is
        // called only if the thread really started.
        Toucher toucher;
        if (toucher.Run() == wxTHREAD_NO_ERROR)
            toucher.Wait();
    }

public:
    void SetUp() override { Touch(); }
    void TearDown() override { Touch(); }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so it must not be deleted here.
testing::Environment *const toolkitThreadState = testing::AddGlobalTestEnvironment(new ToolkitThreadState);

} // namespace

void FakeClock::SleepMs(int ms) {
    // Zero and negative waits leave the time as it is, so the clock never runs backwards.
    now += ms > 0 ? ms : 0;
    // Lets the other threads run, in real time, while simulated time moves.
    wxThread::Yield();
}

// A linear congruential generator: the same size and seed give the same bytes, and unsigned
// overflow simply wraps.
std::string PatternBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, as the lowest bits of such a generator repeat after very few steps.
        bytes[i] = static_cast<char>(x >> 16);
    }
    return bytes;
}

// A failed ASSERT leaves this function but not the test that called it.
void WriteBytes(const wxString &path, const std::string &bytes) {
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened()) << path;
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
}

// A file that cannot be opened, a short read and an empty file all give an empty string, so
// callers cannot tell them apart.
std::string ReadBytes(const wxString &path) {
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return std::string();
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    if (!bytes.empty() && file.Read(&bytes[0], bytes.size()) != bytes.size())
        return std::string();
    return bytes;
}

bool FileExists(const wxString &path) { return wxFileExists(path); }

// The digest is computed from a file, so the bytes go through a temporary one. Its name is fixed,
// so calls must not overlap.
wxString DigestOf(const std::string &bytes) {
    const wxString path = TestHomeDir() + "/digest.tmp";
    WriteBytes(path, bytes);
    const wxString digest = wxMD5::GetDigest(wxFileName(path));
    wxRemoveFile(path);
    return digest;
}

wxString MakeTestDir(const wxString &name) {
    const wxString dir = TestHomeDir() + "/" + name;
    // Creates missing parent directories too, and accepts a directory that already exists.
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    return dir;
}

EngineHarness::EngineHarness() {
    // The list owns its records, so pointers from AddDownload are valid no longer than the
    // harness.
    list.DeleteContents(true);
    options.attempts = 1;
    options.attemptsTime = 0;
    options.readBufferSize = 10240;
    options.bandWidthOption = BANDWIDTH_UNLIMITED;
}

EngineHarness::~EngineHarness() {
    // A test that failed half-way must not leave threads on its records.
    for (auto node = list.GetFirst(); node; node = node->GetNext()) {
        mDownloadFile *record = node->GetData();
        if (!record->IsFree()) {
            // The list is destroyed after this body and deletes the records, so running threads
            // get up to 30 seconds to let go.
            record->SetAsStoped(false);
            WaitUntilFree(record, 30000);
        }
    }
}

mDownloadFile *EngineHarness::AddDownload(const wxString &address, int parts, const wxString &destination,
                                          const wxString &partDir) {
    mUrlList *urls = new mUrlList;
    urls->Append(new mUrlName(address));
    return list.NewDownloadRegister(urls, destination, partDir, -1, parts, "", "", "", "", "", 0, 0, 0);
}

mDownloadStarter::Result EngineHarness::Start(mDownloadFile *record) {
    // As the main window does: the start command queues, the timer starts.
    record->PutOnQueue();
    mDownloadStarter starter(&options, &list, handler, startLock, clock);
    return starter.Start(record);
}

bool EngineHarness::WaitUntilFree(mDownloadFile *record, int timeoutMs) {
    return WaitFor([record] { return record->IsFree(); }, timeoutMs);
}

wxString EngineHarness::LogText(mDownloadFile *record, int part) {
    wxString html = record->GetPartMessage(part);
    // Line breaks are turned into newlines first; the loop below would drop them like any other
    // tag.
    html.Replace("<BR>", "\n");
    wxString text;
    bool inTag = false;
    for (wxUniChar c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    // Entities are decoded after the tags are gone, or a decoded "<" would be taken for the start
    // of a tag.
    text.Replace("&lt;", "<");
    text.Replace("&gt;", ">");
    // Must come last: "&amp;lt;" becomes "&lt;" as it should, whereas decoding the ampersand first
    // would end in "<".
    text.Replace("&amp;", "&");
    return text;
}

wxThread::ExitCode CheckOnWorker::Entry() {
    result = mCheckNewReleaseThread::Check(handler, site, "0.6.0");
    return nullptr;
}

std::unique_ptr<mPart> PartOfASplitStart(EngineHarness &harness, mDownloadFile *record, wxLongLong_t size,
                                         int index, const mUrlName &url, const std::string &held,
                                         wxLongLong_t *position) {
    record->SetAsActive();
    const int parts = record->GetNumberofParts();
    for (int i = 0; i < parts; ++i) {
        // The last part takes the remainder. A size of 10 in 3 parts gives starts 0, 3, 6 and
        // sizes 3, 3, 4.
        record->partStartPoint[i] = i * (size / parts);
        record->partSize[i] = i < parts - 1 ? size / parts : size - i * (size / parts);
    }
    record->Split(true);
    record->totalSize = size;
    record->SetRestartSupport(true);
    // The part is given pointers to the harness's options and list, so the harness has to outlive
    // it.
    auto part = std::make_unique<mPart>(record, index, &harness.options, &harness.list, nullptr, mClock::Real());
    part->currentUrl = url;
    part->savedSize = -1;
    part->sizeChecked = true;
    // The part file already holds these bytes, so the position is the part's start plus their
    // count: start 3 with 2 bytes held gives 5.
    WriteBytes(part->PartFilePath(index), held);
    *position = record->partStartPoint[index] + static_cast<wxLongLong_t>(held.size());
    return part;
}

FullAcceptQueue::FullAcceptQueue() {
    sockaddr_in address{};
    // The port stays 0, which lets the system pick a free one; getsockname then puts the real port
    // into the same struct for the fillers to use.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    listener = socket(AF_INET, SOCK_STREAM, 0);
    // Backlog 0: the first connection fills the queue; the others make sure.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener, 0) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ADD_FAILURE() << "no listening socket";
        return;
    }
    port = ntohs(address.sin_port);
    for (int i = 0; i < 3; ++i) {
        const int filler = socket(AF_INET, SOCK_STREAM, 0);
        // Non-blocking, so connect returns at once even when the queue has no room; its result is
        // not needed.
        fcntl(filler, F_SETFL, O_NONBLOCK);
        connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(filler);
    }
    // Gives the connections time to reach the queue before a test tries its own.
    wxMilliSleep(100);
}

// Also runs after a constructor that gave up early, when there are no fillers and the listener may
// be invalid.
FullAcceptQueue::~FullAcceptQueue() {
    for (int filler : fillers)
        close(filler);
    if (listener >= 0)
        close(listener);
}
