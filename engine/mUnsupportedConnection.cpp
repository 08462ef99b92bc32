/*
 * Refuses every connection by setting abortDownload and returning no source; the position stays as
 * it was.
 */
#include "engine/mUnsupportedConnection.h"

#include "engine/mPart.h"
#include "model/mConstants.h"

#include <wx/intl.h>

std::unique_ptr<mPartSource> mUnsupportedConnection::Connect(mPart &part, wxLongLong_t &) {
    part.reconnect = false;
    part.PrintMessage(_("This protocol isn't supported.\n"), HTMLERROR);
    part.downloadFile->abortDownload = true;
    return nullptr;
}
