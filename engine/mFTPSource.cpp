/*
 * Starts a retrieve on a client that is already logged in and hands the stream's bytes to the
 * caller; without a successful Open, reads give 0 and the end is never reported.
 */
#include "engine/mFTPSource.h"

#include "engine/mFTP.h"
#include "engine/mFTPInputStream.h"
#include "engine/mPart.h"
#include "model/mConstants.h"

mFTPSource::mFTPSource(std::unique_ptr<mFTP> client, const wxString &name)
    : client(std::move(client)), name(name) {}

mFTPSource::~mFTPSource() {
    // The stream keeps a bare pointer to the client and calls EndTransfer on it when deleted, so
    // it must go before Close.
    stream.reset();
    client->Close();
}

bool mFTPSource::Open(mPart &part) {
    mDownloadFile *record = part.downloadFile;
    const wxLongLong_t position =
        mPart::CurrentSize(record->GetTemporaryDestination(), part.PartFileName(part.index)) +
        record->partStartPoint[part.index];
    client->SetRestartPosition(position);
    stream.reset(client->GetInputStream(name));
    part.PrintMessage(client->GetLastResult() + "\n", HTMLSERVER);
    return stream != nullptr;
}

size_t mFTPSource::Read(void *buffer, size_t size) {
    if (!stream || size == 0)
        return 0;
    return stream->Read(buffer, size).LastRead();
}

bool mFTPSource::AtEnd() const { return stream && stream->Ended(); }
