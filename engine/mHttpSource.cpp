/*
 * Delivers the body of an HTTP reply in pieces and decides whether it ended whole or was cut
 * short. Read limits the request to the known length and passes it to ReadRaw or ReadChunked.
 * ReadChunked is a state machine that keeps its place between calls: Fill appends socket bytes to
 * raw, and TakeLine and the data step consume them by moving rawUsed. Finish and Broken both set
 * ended, after which Read gives 0 for good. A result of 0 while ended is false only means that
 * nothing could be delivered yet.
 */
#include "engine/mHttpSource.h"

#include <algorithm>

namespace {

// A chunk-size line longer than this is no chunk-size line.
const size_t MAX_FRAMING_LINE = 4096;
// Trailer lines after the last chunk, in bytes at most.
const size_t MAX_TRAILER_BYTES = 65536;

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

mHttpSource::mHttpSource(std::unique_ptr<mHTTP> connection, bool chunked, wxLongLong_t length)
    : connection(std::move(connection)), chunked(chunked), length(length) {}

// Nothing is left to open, because the connection is handed over with the reply's body waiting.
bool mHttpSource::Open(mPart &) { return connection != nullptr; }

void mHttpSource::Finish() {
    ended = true;
    clean = true;
}

void mHttpSource::Broken() {
    ended = true;
    clean = false;
}

size_t mHttpSource::Read(void *buffer, size_t size) {
    if (ended || !connection || size == 0)
        return 0;
    if (length >= 0) {
        const wxLongLong_t remaining = length - delivered;
        // An empty body ends here without a socket read, which would otherwise wait for bytes that
        // never come.
        if (remaining <= 0) {
            Finish();
            return 0;
        }
        // With length 100, 90 delivered and room for 4096, only 10 bytes are asked for.
        size = static_cast<size_t>(std::min<wxLongLong_t>(static_cast<wxLongLong_t>(size), remaining));
    }
    char *out = static_cast<char *>(buffer);
    const size_t got = chunked ? ReadChunked(out, size) : ReadRaw(out, size);
    delivered += static_cast<wxLongLong_t>(got);
    // Must follow the read: when the server closes together with the last bytes, ReadRaw has
    // already called Broken, and Finish turns that into a clean end.
    if (length >= 0 && delivered >= length)
        Finish();
    return got;
}

size_t mHttpSource::ReadRaw(char *out, size_t size) {
    bool closed = false;
    const size_t got = connection->ReadBody(out, size, READ_WAIT_MS, &closed);
    if (closed) {
        // Without a length the close is the body's end; with one it is a
        // body cut short.
        if (length < 0)
            Finish();
        else
            Broken();
    }
    return got;
}

bool mHttpSource::Fill() {
    // Used bytes are dropped before each refill, so raw does not grow with the body.
    if (rawUsed > 0) {
        raw.erase(0, rawUsed);
        rawUsed = 0;
    }
    char block[16384];
    bool closed = false;
    const size_t got = connection->ReadBody(block, sizeof block, READ_WAIT_MS, &closed);
    // Only noted, not yet an end: raw may still hold chunks to decode. ReadChunked calls Broken
    // once a later Fill brings nothing.
    if (closed)
        connectionEnded = true;
    raw.append(block, got);
    return got > 0;
}

// False has two meanings: the line is incomplete, or it was too long and Broken was called.
// ReadChunked tells them apart by testing ended before it waits for more.
bool mHttpSource::TakeLine(std::string *line) {
    const size_t lf = raw.find('\n', rawUsed);
    if (lf == std::string::npos) {
        // Without this limit, a line that never ends would make raw grow without bound.
        if (raw.size() - rawUsed > MAX_FRAMING_LINE)
            Broken();
        return false;
    }
    if (lf - rawUsed > MAX_FRAMING_LINE) {
        Broken();
        return false;
    }
    line->assign(raw, rawUsed, lf - rawUsed);
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    rawUsed = lf + 1;
    return true;
}

size_t mHttpSource::ReadChunked(char *out, size_t size) {
    size_t produced = 0;
    size_t trailerBytes = 0;
    for (;;) {
        bool needMore = false;
        std::string line;
        switch (state) {
        case CHUNK_SIZE: {
            if (!TakeLine(&line)) {
                needMore = true;
                break;
            }
            // Hex digits, then possibly ";extension" or blanks.
            wxLongLong_t value = 0;
            size_t digits = 0;
            while (digits < line.size() && HexDigit(line[digits]) >= 0) {
                // 15 hex digits reach at most 2^60 - 1, so the value cannot overflow. "1A;x" stops
                // at the semicolon and gives 1 * 16 + 10 = 26.
                if (digits == 15) {
                    Broken();
                    return produced;
                }
                value = value * 16 + HexDigit(line[digits]);
                ++digits;
            }
            if (digits == 0 ||
                (digits < line.size() && line[digits] != ';' && line[digits] != ' ' && line[digits] != '\t')) {
                Broken();
                return produced;
            }
            if (value == 0) {
                state = TRAILER;
            } else {
                chunkLeft = value;
                state = CHUNK_DATA;
            }
            break;
        }
        case CHUNK_DATA: {
            const size_t available = raw.size() - rawUsed;
            if (available == 0) {
                needMore = true;
                break;
            }
            // The smallest of three limits: the chunk's rest, the room in the buffer and the bytes
            // at hand. With 26, 10 and 100 it copies 10 and leaves chunkLeft at 16.
            const size_t n = static_cast<size_t>(std::min<wxLongLong_t>(
                chunkLeft, static_cast<wxLongLong_t>(std::min(size - produced, available))));
            std::copy_n(raw.data() + rawUsed, n, out + produced);
            rawUsed += n;
            produced += n;
            chunkLeft -= static_cast<wxLongLong_t>(n);
            // The state moves on before the return below, so a buffer filled exactly at a chunk's
            // end resumes at CHUNK_END next time.
            if (chunkLeft == 0)
                state = CHUNK_END;
            if (produced == size)
                return produced;
            break;
        }
        case CHUNK_END:
            if (!TakeLine(&line)) {
                needMore = true;
                break;
            }
            // Chunk data is followed by a bare line end. Anything else there means the stated size
            // was wrong and the framing is lost.
            if (!line.empty()) {
                Broken();
                return produced;
            }
            state = CHUNK_SIZE;
            break;
        case TRAILER:
            if (!TakeLine(&line)) {
                needMore = true;
                break;
            }
            // Trailer lines are dropped. The empty line after them is what makes the end a clean
            // one, not the zero chunk alone.
            if (line.empty()) {
                Finish();
                return produced;
            }
            trailerBytes += line.size();
            if (trailerBytes > MAX_TRAILER_BYTES) {
                Broken();
                return produced;
            }
            break;
        }
        if (ended)
            return produced;
        if (!needMore)
            continue;
        // Bytes already decoded go out at once; only an empty read waits.
        if (produced > 0)
            return produced;
        // A timeout returns 0 with the state kept, so the next Read goes on from here. A close
        // before the closing empty line is a body cut short.
        if (!Fill()) {
            if (connectionEnded)
                Broken();
            return produced;
        }
    }
}
