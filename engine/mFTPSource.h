#ifndef TARNVALE_ENGINE_MFTPSOURCE_H
#define TARNVALE_ENGINE_MFTPSOURCE_H

#include "engine/mPartSource.h"

#include <wx/string.h>

#include <memory>

class mFTP;
class mFTPInputStream;

// A logged-in FTP client ready to retrieve one file. Opening it starts the
// retrieve at the part's position (the part file's length plus its range's
// start, as the copy loop continues from it); the destructor ends the
// transfer, then says goodbye and deletes the client.
// Threads: the part thread that made it; reads block briefly.
class mFTPSource : public mPartSource {
public:
    mFTPSource(std::unique_ptr<mFTP> client, const wxString &name);
    ~mFTPSource() override;

    bool Open(mPart &part) override;
    size_t Read(void *buffer, size_t size) override;
    // The data connection ended (the server's end of the file, or a cut).
    bool AtEnd() const override;

private:
    std::unique_ptr<mFTP> client;
    wxString name;
    std::unique_ptr<mFTPInputStream> stream;
};

#endif
