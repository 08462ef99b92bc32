#ifndef TARNVALE_ENGINE_MFTPCONNECTION_H
#define TARNVALE_ENGINE_MFTPCONNECTION_H

#include "engine/mConnectionStep.h"

#include <wx/string.h>

// The step for ftp addresses without the proxy: logs in, changes to the
// file's directory, binary mode, asks whether the server can restart at the
// part's position, learns the file's size (SIZE, else the listings), lets
// part 0 keep the total size and notice a file that changed on the server,
// and returns the logged-in client; the data connection is opened when the
// copy loop opens the source.
// Part thread only; blocks on the network, for at most the client's time-out
// per reply.
class mFTPConnection : public mConnectionStep {
public:
    std::unique_ptr<mPartSource> Connect(mPart &part, wxLongLong_t &position) override;

    // Percent-escapes of an address's path decoded as UTF-8; false when the
    // result holds CR, LF or NUL (it must never reach the server). The text
    // as it stands when the bytes are not UTF-8.
    static bool DecodedName(const wxString &escaped, wxString *decoded);
};

#endif
