/*
 * Opens a local file as the source of a part's bytes, after checking that it still is the file the
 * download began with. Connect settles the reconnection count first, then finds and measures the
 * file, and only then lets the part judge the size. A null result ends this try; if StartOver
 * asked for a reconnection, the next call counts it.
 */
#include "engine/mLocalFileConnection.h"

#include "engine/mPart.h"
#include "engine/mStreamSource.h"
#include "model/mConstants.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/wfstream.h>

#include <string>

wxString mLocalFileConnection::LocalPath(const mUrlName &url) {
    const wxString escaped = url.GetDir() + url.GetFullRealName();
    const std::string bytes = mUrlName::DecodeEscapes(escaped);
    // FromUTF8 gives an empty string for bytes that are not UTF-8, and a zero character would cut
    // the path short in system calls; both fall back to the undecoded text.
    const wxString decoded = wxString::FromUTF8(bytes.c_str(), bytes.length());
    if (decoded.empty() || decoded.find(wxUniChar(0)) != wxString::npos)
        return escaped;
    return decoded;
}

std::unique_ptr<mPartSource> mLocalFileConnection::Connect(mPart &part, wxLongLong_t &position) {
    mDownloadFile *record = part.downloadFile;
    const bool leader = part.index == 0;
    if (leader)
        record->SetContentType(_("Not available"));
    const wxString path = LocalPath(part.currentUrl);
    const wxString name = part.currentUrl.GetFullRealName();
    // Reads and clears the flag set by StartOver, so it must run before the size check below can
    // set it again.
    if (!part.CountReconnection(_("The file keeps changing: this attempt ends.\n")))
        return nullptr;
    // Before any test: a local file can always be resumed.
    if (leader)
        record->SetRestartSupport(true);
    if (part.IsStopped())
        return nullptr;

    part.PrintMessage(_("Looking for file ") + name + "...\n", HTMLNORMAL);
    if (!wxFileExists(path)) {
        part.PrintMessage(_("File not found.\n"), HTMLERROR);
        return nullptr;
    }
    wxFile file(path, wxFile::read);
    part.PrintMessage(_("Verifying the size of the ") + name + "...\n", HTMLNORMAL);
    if (!file.IsOpened()) {
        part.PrintMessage(_("Unable to return the file size.\n"), HTMLERROR);
        return nullptr;
    }
    // Must come before the size check, which compares with totalSize and may overwrite it.
    part.TakeSavedSize();

    const wxLongLong_t size = file.Length();
    part.PrintMessage(_("File size: ") + mPart::Decimal(size) + "\n", HTMLSERVER);
    // A file that changed size since the parts were fetched would join into
    // a file of mixed, misplaced bytes.
    if (leader ? !part.KeepsTheFile(part.currentUrl, size, wxString(), position)
               : !part.FitsLayout(part.currentUrl, size, wxString()))
        return nullptr;
    // partCompleted is relative to the part's own start: a start of 1000 and a position of 1500
    // give 500.
    record->partCompleted[part.index] = position - record->partStartPoint[part.index];
    file.Close();

    part.PrintMessage(_("Requesting file...\n"), HTMLNORMAL);
    auto stream = std::make_unique<wxFileInputStream>(path);
    if (stream->IsOk())
        stream->SeekI(position, wxFromStart);
    return std::make_unique<mStreamSource>(std::move(stream));
}
