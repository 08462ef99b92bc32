#ifndef TARNVALE_ENGINE_MHTTPSOURCE_H
#define TARNVALE_ENGINE_MHTTPSOURCE_H

#include "engine/mHTTP.h"
#include "engine/mPartSource.h"

#include <wx/longlong.h>

#include <memory>
#include <string>

// The body of an HTTP reply as the copy loop reads it: limited to its known
// length, decoded when it comes in chunks, or read until the server closes
// when it has no length. Owns the connection and closes it when deleted.
//
// Threads: the part thread that made it. Read waits at most READ_WAIT_MS.
class mHttpSource : public mPartSource {
public:
    // How long one read waits for bytes before it reports none: a part whose
    // server is silent or slow sleeps in the socket, not in a spinning loop,
    // and a stop is still seen within this time.
    static const int READ_WAIT_MS = 100;

    // length: the body's bytes after decoding, -1 when the reply does not
    // say (the body then runs to its last chunk, or to the close).
    mHttpSource(std::unique_ptr<mHTTP> connection, bool chunked, wxLongLong_t length);

    bool Open(mPart &part) override;
    size_t Read(void *buffer, size_t size) override;
    bool LengthKnown() const override { return length >= 0; }
    bool AtEnd() const override { return ended; }
    bool EndedCleanly() const override { return clean; }

private:
    size_t ReadRaw(char *out, size_t size);
    size_t ReadChunked(char *out, size_t size);
    // Takes what the socket has into `raw`; false when nothing came.
    bool Fill();
    // One line of the chunk framing from `raw` (without its line end);
    // false when it has not arrived whole.
    bool TakeLine(std::string *line);
    void Broken();
    void Finish();

    std::unique_ptr<mHTTP> connection;
    const bool chunked;
    const wxLongLong_t length;
    wxLongLong_t delivered = 0;
    bool ended = false;
    bool clean = false;

    enum ChunkState { CHUNK_SIZE, CHUNK_DATA, CHUNK_END, TRAILER };
    ChunkState state = CHUNK_SIZE;
    wxLongLong_t chunkLeft = 0;
    std::string raw;
    size_t rawUsed = 0;
    bool connectionEnded = false;
};

#endif
