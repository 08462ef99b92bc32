#ifndef TARNVALE_ENGINE_MLOCALFILECONNECTION_H
#define TARNVALE_ENGINE_MLOCALFILECONNECTION_H

#include "engine/mConnectionStep.h"

#include <wx/string.h>

class mUrlName;

// The step for file addresses (with or without a proxy): finds the file,
// reports its size, lets part 0 record the total size and resume support,
// and returns the file as a stream moved to the part's position.
// Part thread only; blocks on the disk.
class mLocalFileConnection : public mConnectionStep {
public:
    std::unique_ptr<mPartSource> Connect(mPart &part, wxLongLong_t &position) override;

    // The local path of a file address: its directory and file name with the
    // query, percent-escapes decoded as UTF-8 (an address writes a blank as
    // "%20"); the text as it stands when it does not decode.
    static wxString LocalPath(const mUrlName &url);
};

#endif
