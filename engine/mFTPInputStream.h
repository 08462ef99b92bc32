#ifndef TARNVALE_ENGINE_MFTPINPUTSTREAM_H
#define TARNVALE_ENGINE_MFTPINPUTSTREAM_H

#include <wx/sckstrm.h>

class mFTP;

// The data connection of one FTP retrieve as a stream. A read waits at most
// a short while for bytes and returns what has arrived (0 when nothing came
// yet); end of the data is end of stream. Deleting it closes the data
// connection and has the client read the transfer's closing reply.
//
// Threads: the part thread that owns the client; reads block briefly.
class mFTPInputStream : public wxSocketInputStream {
public:
    // Takes the data connection over.
    mFTPInputStream(mFTP *client, wxSocketBase *data);
    ~mFTPInputStream() override;

    // The data connection has ended: nothing more will come.
    bool Ended() const { return ended; }

protected:
    size_t OnSysRead(void *buffer, size_t size) override;

private:
    mFTP *client;
    wxSocketBase *data;
    bool ended = false;
};

#endif
