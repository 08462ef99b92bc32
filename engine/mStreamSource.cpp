/*
 * Forwards to the stream it owns; without one, Open fails and Read returns 0 bytes.
 */
#include "engine/mStreamSource.h"

mStreamSource::mStreamSource(std::unique_ptr<wxInputStream> stream) : stream(std::move(stream)) {}

bool mStreamSource::Open(mPart &) { return stream && stream->IsOk(); }

size_t mStreamSource::Read(void *buffer, size_t size) {
    if (!stream || size == 0)
        return 0;
    return stream->Read(buffer, size).LastRead();
}
