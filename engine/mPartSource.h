#ifndef TARNVALE_ENGINE_MPARTSOURCE_H
#define TARNVALE_ENGINE_MPARTSOURCE_H

#include <cstddef>

class mPart;

// What a connection step hands to the copy loop: the bytes of the file from
// the part's position on. It owns what it reads from; its destructor deletes
// the input stream first and only then closes and deletes the connection
// behind it (an FTP retrieve stream still talks to its connection).
//
// Threads: used by the one part thread that made it.
class mPartSource {
public:
    virtual ~mPartSource() = default;

    // Makes the input stream ready; false when there is none. A protocol
    // may log its server's answer here. Blocks at most for the protocol's
    // time-out.
    virtual bool Open(mPart &part) = 0;

    // Reads up to size bytes into buffer; the count read, 0 when nothing came
    // (end of stream, an error or silence). Blocks at most for the
    // protocol's time-out.
    virtual size_t Read(void *buffer, size_t size) = 0;

    // How the bytes end. A source that does not know its length (an HTTP
    // body without one) delivers until AtEnd; one that does stops at it.
    virtual bool LengthKnown() const { return true; }
    // Nothing more will come: the body is complete or the connection gone.
    virtual bool AtEnd() const { return false; }
    // The end came where the body itself said it ends (not a lost connection).
    virtual bool EndedCleanly() const { return false; }
};

#endif
