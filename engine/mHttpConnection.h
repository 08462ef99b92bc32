#ifndef TARNVALE_ENGINE_MHTTPCONNECTION_H
#define TARNVALE_ENGINE_MHTTPCONNECTION_H

#include "engine/mConnectionStep.h"
#include "engine/mPart.h"

// The step for http addresses, and for every address but a local file while
// the HTTP proxy is in use: resolves the server or proxy, connects, asks for
// the part's remaining bytes and judges the reply. A redirect, a changed
// file or a source that ignored the range makes it ask for a reconnection
// (bounded); a usable reply goes to the copy loop with its body waiting. A
// 416 completes the part only at the end of the file it names; a reply
// whose validator differs from the download's is a changed file.
// Part 0 learns the content type, resume support, total size and the name
// the server gives.
//
// Threads: the part's worker thread; blocks in name resolution, connecting
// (up to 600 s) and waiting for the reply (30 s, noticing a stop).
class mHttpConnection : public mConnectionStep {
public:
    // Reconnections at once in a row (redirects, restarts) before the
    // attempt counts as failed.
    static const int MAX_RECONNECTS = mPart::MAX_RECONNECTS;
    // How long the server may take to start its reply.
    static const int REPLY_WAIT_MS = 30000;

    std::unique_ptr<mPartSource> Connect(mPart &part, wxLongLong_t &position) override;
};

#endif
