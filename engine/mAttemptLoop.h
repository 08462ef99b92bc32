#ifndef TARNVALE_ENGINE_MATTEMPTLOOP_H
#define TARNVALE_ENGINE_MATTEMPTLOOP_H

#include "engine/mConnectionStep.h"

#include <wx/longlong.h>

#include <memory>

class mPart;
class mUrlName;
struct mProxySettings;

// The body of a part thread: resets the part's state, reads the retry and
// proxy settings, then makes connection attempts until the part is done,
// stopped or has failed for good. Part 0 leads: its first connection of a
// start decides the layout, it counts the attempts and it finishes the
// download; the other parts wait for the layout and retry as long as both
// part 0's count and their own allow.
//
// Threads: runs on the part's worker thread and returns when the part is
// over; blocks on connections, the disk and its waits (10 ms polls, 500 ms
// while part 0 waits for the others).
class mAttemptLoop {
public:
    explicit mAttemptLoop(mPart &part);
    virtual ~mAttemptLoop();

    void Run();

protected:
    // The connection step for an address: local files always read the file,
    // HTTP (and every other address while the proxy is on) and FTP have
    // their own steps; null when the address's protocol has none.
    virtual std::unique_ptr<mConnectionStep> StepFor(const mUrlName &url);

private:
    bool WaitForLayout();
    bool BuildProxy(const mProxySettings &proxy);
    // Part 0: false, the download failed, when a stored record names no
    // destination (or part-file) directory.
    bool HasDirectories();
    // Part 0: false, the download failed, when its password is a keyring
    // reference that the keyring does not resolve.
    bool HasPassword();
    // One attempt; continueAtOnce is set when a follow-up moved the download
    // elsewhere (no attempt counted, no pause).
    int Attempt(bool *continueAtOnce);
    // Part 0, once the download is joined and verified: the follow-ups of a
    // page or a document, else the download is finished.
    int Completed(bool *continueAtOnce);
    wxLongLong_t ResumePosition();
    int PauseBetweenAttempts();
    // The attempts this part has to answer for: part 0's count of the
    // download's, for another part its own failures as well, so that a
    // range that keeps failing ends the download after the limit.
    int AttemptsMade() const;

    mPart &part;
    int attemptLimit = 0;
    int pauseSeconds = 0;
    int ownAttempts = 1;
};

#endif
