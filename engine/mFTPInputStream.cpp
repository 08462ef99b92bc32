#include "engine/mFTPInputStream.h"

#include "engine/mFTP.h"

namespace {
// How long one read waits for bytes before it reports that none came.
const long READ_WAIT_MS = 50;
} // namespace

mFTPInputStream::mFTPInputStream(mFTP *client, wxSocketBase *data)
    : wxSocketInputStream(*data), client(client), data(data) {}

mFTPInputStream::~mFTPInputStream() {
    data->Close();
    delete data;
    client->EndTransfer(ended);
}

size_t mFTPInputStream::OnSysRead(void *buffer, size_t size) {
    if (ended) {
        m_lasterror = wxSTREAM_EOF;
        return 0;
    }
    if (!data->WaitForRead(0, READ_WAIT_MS)) {
        // Silence for now: the copy loop counts empty reads.
        if (!data->IsConnected()) {
            ended = true;
            m_lasterror = wxSTREAM_EOF;
        }
        return 0;
    }
    data->Read(buffer, size);
    const size_t got = data->LastCount();
    if (got == 0) {
        // Readable without bytes: the server closed the data connection.
        ended = true;
        m_lasterror = wxSTREAM_EOF;
    }
    return got;
}
