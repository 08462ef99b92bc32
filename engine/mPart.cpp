/*
 * Holds what the connection steps of a part have in common: messages, file paths, and the test
 * whether a reply still belongs to the same file. A step calls CountReconnection first and
 * TakeSavedSize before any size test; then part 0 uses KeepsTheFile and the other parts
 * FitsLayout. KeepsTheFile may update the record or go through StartOver, whereas FitsLayout
 * leaves size and validator alone. Two flags carry the outcome: reconnect asks for another try by
 * this part, and abortDownload is set when a split download no longer matches its source.
 */
#include "engine/mPart.h"

#include "engine/mHttpFields.h"
#include "model/mConstants.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/intl.h>

mPart::mPart(mDownloadFile *record, int index, mOptions *options, mDownloadList *list,
             wxEvtHandler *handler, mClock &clock)
    : downloadFile(record), index(index), options(options), downloadList(list), handler(handler),
      clock(clock) {}

void mPart::PrintMessage(const wxString &message, const wxString &colour) {
    // Escaping comes before the line breaks are turned into tags, or those tags would be escaped
    // and shown as text.
    wxString text = EscapeHtml(message);
    text.Replace("\r", "");
    text.Replace("\n", "<BR>");
    downloadFile->AppendPartMessage(index, "<font size=1 color=" + colour + ">" + text + "</font>");
}

void mPart::Post(wxEventType type, int integer, const wxString &text) const {
    if (!handler)
        return;
    wxThreadEvent *event = new wxThreadEvent(type, 0);
    event->SetInt(integer);
    // The GUI thread reads it later: no buffer may be shared with this thread.
    event->SetString(wxString(text.wc_str()));
    // The queue takes over the event and deletes it, so it must not be used after this call.
    wxQueueEvent(handler, event);
}

bool mPart::LoginBelongsTo(const mUrlName &url) const {
    // Every address of the record counts, mirrors included. A redirect to a server outside that
    // list gives false.
    for (const wxString &text : downloadFile->GetUrlArray())
        if (mHttpFields::SameServer(mUrlName(text), url))
            return true;
    return false;
}

wxString mPart::PartFileName(int part) const {
    return PREFIX + downloadFile->GetName() + EXT + Decimal(part);
}

wxString mPart::PartFilePath(int part) const {
    return JoinPath(downloadFile->GetTemporaryDestination(), PartFileName(part));
}

wxString mPart::DestinationPath() const {
    return JoinPath(downloadFile->GetDestination(), downloadFile->GetName());
}

void mPart::RemovePartFiles() {
    // The MAX_PARTS bound keeps the index inside partCompleted. The count is cleared even when the
    // part file is missing, so record and disk agree.
    for (int i = 0; i < downloadFile->GetNumberofParts() && i < MAX_PARTS; ++i) {
        const wxString path = PartFilePath(i);
        if (wxFileExists(path))
            wxRemoveFile(path);
        downloadFile->partCompleted[i] = 0;
    }
}

void mPart::TakeSavedSize() {
    // Fetching a metalink document overwrites totalSize with the document's own size. With 5000
    // set aside and a document of 300 bytes, the next call puts 5000 back; -1 means nothing is set
    // aside.
    if (savedSize >= 0) {
        downloadFile->totalSize = savedSize;
        savedSize = -1;
    }
    if (downloadFile->IsMetalink())
        savedSize = downloadFile->totalSize;
}

bool mPart::ValidatorChanged(const mUrlName &from, const wxString &validator) const {
    wxString server;
    const wxString known = downloadFile->GetValidator(&server);
    // Validators are compared only within one server, since mirrors may label the same file
    // differently.
    return server == mHttpFields::ServerKey(from) && mHttpFields::ValidatorsDiffer(known, validator);
}

bool mPart::KeepsTheFile(const mUrlName &from, wxLongLong_t size, const wxString &validator,
                         wxLongLong_t &position) {
    mDownloadFile *record = downloadFile;
    // A metalink document's size and version are not the file's.
    const bool document = record->IsMetalink();
    const wxLongLong_t known = record->totalSize;
    // An unknown size on either side, 0 in the record or negative in the reply, is no change.
    const bool sizeChanged = !document && known > 0 && size >= 0 && size != known;
    const bool changed = sizeChanged || (!document && ValidatorChanged(from, validator));
    const bool firstCheck = !sizeChecked;
    sizeChecked = true;
    // The other parts work on ranges of the old file, so part 0 cannot start over alone and the
    // whole download is stopped.
    if (changed && record->IsSplitted()) {
        PrintMessage(sizeChanged ? _("The file size has changed since the download began.\n")
                                 : _("The file has changed on the server since the download began.\n"),
                     HTMLERROR);
        record->abortDownload = true;
        return false;
    }
    // On a later check at position 0 there are no bytes of the old file to mix in, so the new size
    // and validator are simply taken over below.
    if (changed && (firstCheck || position > 0)) {
        StartOver(from, size, validator, sizeChanged, position);
        return false;
    }
    // Unknown (no length given): the copy reads to the source's end.
    record->totalSize = size >= 0 ? size : 0;
    if (!document)
        record->SetValidator(mHttpFields::ServerKey(from), validator);
    record->MarkWriteAsPending(true);
    return true;
}

void mPart::StartOver(const mUrlName &from, wxLongLong_t size, const wxString &validator, bool sizeChanged,
                      wxLongLong_t &position) {
    PrintMessage(sizeChanged ? _("The file size has changed since the last time.\n"
                                 "Removing the partially downloaded files...\n")
                             : _("The file has changed on the server since the last time.\n"
                                 "Removing the partially downloaded files...\n"),
                 HTMLERROR);
    RemovePartFiles();
    // Recording the new values now lets the retry pass: if 5000 became 6000, the next KeepsTheFile
    // compares 6000 with 6000. Without this, each try would start over again.
    downloadFile->totalSize = size >= 0 ? size : 0;
    downloadFile->SetValidator(mHttpFields::ServerKey(from), validator);
    downloadFile->MarkWriteAsPending(true);
    position = 0;
    reconnect = true;
}

bool mPart::FitsLayout(const mUrlName &from, wxLongLong_t size, const wxString &validator) {
    mDownloadFile *record = downloadFile;
    if (record->IsMetalink())
        return true;
    // The layout's own end, not the total: part 0 may learn of another file
    // while the ranges of the old one are being fetched.
    const int last = record->GetNumberofParts() - 1;
    // The last part's end is the size the ranges were cut for: a start of 3000 and a size of 1000
    // expect 4000. The bounds on last guard the arrays.
    const wxLongLong_t known = record->IsSplitted() && last >= 0 && last < MAX_PARTS
                                   ? record->partStartPoint[last] + record->partSize[last]
                                   : record->totalSize.load();
    if (known > 0 && size >= 0 && size != known) {
        PrintMessage(_("The file size has changed since the download began.\n"), HTMLERROR);
    } else if (ValidatorChanged(from, validator)) {
        PrintMessage(_("The file has changed on the server since the download began.\n"), HTMLERROR);
    } else {
        return true;
    }
    // Joining this part with the others would mix two versions of the file, so the whole download
    // is given up.
    record->abortDownload = true;
    return false;
}

bool mPart::CountReconnection(const wxString &tooMany) {
    // A try that nobody asked for as a reconnection breaks the row and sets the count back to 0.
    if (!reconnect) {
        reconnectsInARow = 0;
        return true;
    }
    // Cleared at once so that one request is counted once. Past the limit the count restarts,
    // giving a later attempt its full number of reconnections.
    reconnect = false;
    if (++reconnectsInARow <= MAX_RECONNECTS)
        return true;
    reconnectsInARow = 0;
    PrintMessage(tooMany, HTMLERROR);
    return false;
}

wxLongLong_t mPart::CurrentSize(const wxString &directory, const wxString &fileName) {
    const wxString path = JoinPath(directory, fileName);
    if (!wxFileExists(path))
        return 0;
    wxFile file(path, wxFile::read);
    if (!file.IsOpened())
        return 0;
    const wxFileOffset length = file.Length();
    // Length is negative when it fails, and that counts as 0, like a missing or unreadable file.
    return length > 0 ? length : 0;
}

wxString mPart::JoinPath(const wxString &directory, const wxString &name) {
    // An empty directory gets no separator, which would turn a relative name into a path from the
    // root.
    if (directory.empty() || directory.EndsWith(SEPARATOR_DIR))
        return directory + name;
    return directory + SEPARATOR_DIR + name;
}

wxString mPart::LoggableAddress(const mUrlName &url) {
    const wxString full = url.GetFullPath();
    if (!url.HasUserInfo())
        return full;
    // The login sits between "//" and the first "@" after it.
    const size_t start = full.find("//");
    const size_t at = start == wxString::npos ? wxString::npos : full.find('@', start + 2);
    if (at == wxString::npos)
        return full;
    return full.Left(start + 2) + "***" + full.Mid(at);
}

wxString mPart::EscapeHtml(const wxString &text) {
    wxString out;
    out.reserve(text.length());
    // Going through the source one character at a time keeps the ampersands of inserted entities
    // from being escaped again.
    for (wxUniChar c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

wxString mPart::Decimal(wxLongLong_t value) {
    return wxString::Format("%" wxLongLongFmtSpec "d", value);
}
