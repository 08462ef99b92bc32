#ifndef TARNVALE_TESTS_ENGINE_ENGINETESTSUPPORT_H
#define TARNVALE_TESTS_ENGINE_ENGINETESTSUPPORT_H

#include "engine/mClock.h"
#include "engine/mDownloadStarter.h"
#include "model/mDownloadList.h"
#include "model/mOptions.h"
#include "support/TestHome.h"

#include <wx/string.h>
#include <wx/event.h>
#include <wx/thread.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class mPart;

// A clock that only moves when someone sleeps on it: a test drives the
// engine's waits and pacing in simulated time. Any thread.
class FakeClock : public mClock {
public:
    wxLongLong_t NowMs() override { return now; }
    void SleepMs(int ms) override;
    void Advance(wxLongLong_t ms) { now += ms; }

private:
    std::atomic<wxLongLong_t> now{1000000};
};

class EngineHarness;

// Bytes that differ at every offset (a misplaced block changes the digest).
std::string PatternBytes(size_t size, unsigned seed = 1);
void WriteBytes(const wxString &path, const std::string &bytes);
std::string ReadBytes(const wxString &path);
bool FileExists(const wxString &path);
wxString DigestOf(const std::string &bytes);
// A fresh directory under the test's HOME.
wxString MakeTestDir(const wxString &name);

// A start in progress, as part 0's first check of `size` bytes left it: the
// record active and laid out in equal ranges, and part `index` of it on
// `url` with that check done, holding `held` in its part file. `position`
// is where that part goes on from.
std::unique_ptr<mPart> PartOfASplitStart(EngineHarness &harness, mDownloadFile *record, wxLongLong_t size,
                                         int index, const mUrlName &url, const std::string &held,
                                         wxLongLong_t *position);

// A port of 127.0.0.1 that listens and never accepts, its accept queue
// filled at once: a connection to it stays in its handshake until the
// system gives up (minutes).
class FullAcceptQueue {
public:
    FullAcceptQueue();
    ~FullAcceptQueue();
    FullAcceptQueue(const FullAcceptQueue &) = delete;
    FullAcceptQueue &operator=(const FullAcceptQueue &) = delete;
    unsigned short Port() const { return port; }

private:
    int listener = -1;
    std::vector<int> fillers;
    unsigned short port = 0;
};

// Settings, a download list and the start routine, as the application
// holds them; no main window.
class EngineHarness {
public:
    EngineHarness();
    ~EngineHarness();

    // A stopped record of a file address; the part files go to partDir
    // (empty: the destination).
    mDownloadFile *AddDownload(const wxString &address, int parts, const wxString &destination,
                               const wxString &partDir = wxString());

    // Queues the record and starts it, as the main window's timer does.
    mDownloadStarter::Result Start(mDownloadFile *record);
    // Waits until part 0 handed the record back; false after timeoutMs.
    bool WaitUntilFree(mDownloadFile *record, int timeoutMs = 60000);
    // Waits until pred holds; false after timeoutMs.
    template <class Pred> bool WaitFor(Pred pred, int timeoutMs = 60000) {
        for (int waited = 0; waited < timeoutMs; waited += 5) {
            if (pred())
                return true;
            wxMilliSleep(5);
        }
        return pred();
    }
    // The whole log of one part as plain text (tags dropped, <BR> as "\n").
    static wxString LogText(mDownloadFile *record, int part);

    mOptions options;
    mDownloadList list;
    wxCriticalSection startLock;
    mClock *clock = nullptr;          // null: the real clock
    wxEvtHandler *handler = nullptr;  // the main window's place
};

// The release check run on a thread of its own against `site`, as the
// program runs it, for a program of version 0.6.0: Run, Wait, then read
// `result`.
class CheckOnWorker : public wxThread {
public:
    CheckOnWorker(wxEvtHandler *handler, const wxString &site)
        : wxThread(wxTHREAD_JOINABLE), handler(handler), site(site) {}
    wxString result;

protected:
    ExitCode Entry() override;

private:
    wxEvtHandler *handler;
    wxString site;
};

#endif
