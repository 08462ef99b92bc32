#ifndef TARNVALE_ENGINE_MSTREAMSOURCE_H
#define TARNVALE_ENGINE_MSTREAMSOURCE_H

#include "engine/mPartSource.h"

#include <wx/stream.h>

#include <memory>

// A source over an input stream that is ready as it is, such as a local
// file already moved to the part's position.
class mStreamSource : public mPartSource {
public:
    explicit mStreamSource(std::unique_ptr<wxInputStream> stream);

    bool Open(mPart &part) override;
    size_t Read(void *buffer, size_t size) override; // blocks on the file only

private:
    std::unique_ptr<wxInputStream> stream;
};

#endif
