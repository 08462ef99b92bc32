/*
 * Decides what a part does once its file is complete. AfterFinish is the entry: an HTML page may
 * lead to another address, a Metalink document to the file it describes. True means that
 * currentUrl and reconnect are set for another round, false that none follows. Both routes draw on
 * the one counter in CountFollowUp, so a chain mixing pages and documents still ends. Paths that
 * give up call Split(false), which releases parts still waiting for a layout.
 */
#include "engine/mFollowUps.h"

#include "engine/mClock.h"
#include "engine/mEngineEvents.h"
#include "engine/mPart.h"
#include "model/MyUtilFunctions.h"
#include "model/mConstants.h"
#include "model/mDownloadList.h"
#include "model/mMetalinkDocument.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/intl.h>

#include <memory>
#include <vector>

mFollowUps::mFollowUps(mPart &part) : part(part) {}

// Looks for a quoted address after the first "location=" within the first HTML_SCAN_BYTES of the
// file. When none is found, or readFile is false, the browser is asked to open the current address
// and the incomplete result tells the caller so.
mUrlName mFollowUps::CheckHtmlFile(bool readFile) {
    mUrlName result;
    wxString path = part.DestinationPath();
    if (readFile && wxFileExists(path)) {
        wxFile file(path, wxFile::read);
        std::vector<char> buffer(HTML_SCAN_BYTES);
        const ssize_t n = file.IsOpened() ? file.Read(buffer.data(), buffer.size()) : 0;
        // A failed read gives a negative count, which is treated like an empty file. The loop
        // below then cuts the text at the first zero byte; lowering length also ends the loop.
        size_t length = n > 0 ? static_cast<size_t>(n) : 0;
        for (size_t i = 0; i < length; ++i)
            if (buffer[i] == 0)
                length = i;
        // One character per byte, so positions in the text are byte offsets.
        const wxString text = wxString::From8BitData(buffer.data(), length);
        // The search runs on a lower-case copy, but the address is cut from the original text
        // because its letter case matters. With `location="abc"` at m = 20, the opening quote is
        // at 29, the closing one at j = 33, and 33 - 20 - 10 = 3 characters are taken from 30.
        const size_t m = text.Lower().find("location=");
        if (m != wxString::npos && m + 9 < text.length() && text[m + 9] == '"') {
            const size_t j = text.find('"', m + 10);
            if (j != wxString::npos)
                result = mUrlName(text.substr(m + 10, j - m - 10));
        }
    }
    if (!result.IsComplete()) {
        part.PrintMessage(_("You have downloaded a HTML file.\nOpening this file in your browser.\n"), HTMLERROR);
        part.Post(wxEVT_OPEN_URL, 0, mPart::LoggableAddress(part.currentUrl));
    }
    return result;
}

bool mFollowUps::CountFollowUp() {
    // The count rises before the comparison, so exactly MAX_FOLLOW_UPS calls succeed and the next
    // one aborts the download.
    if (++part.followUps <= MAX_FOLLOW_UPS)
        return true;
    part.PrintMessage(_("Too many pages and metalink documents followed in a row.\n"), HTMLERROR);
    part.downloadFile->abortDownload = true;
    part.downloadFile->Split(false);
    return false;
}

// A page without a usable address returns false but leaves abortDownload alone, since the page
// itself arrived properly; a refused address sets it.
bool mFollowUps::FollowPage() {
    mDownloadFile *record = part.downloadFile;
    const mUrlName address = CheckHtmlFile(true);
    if (!address.IsComplete()) {
        record->Split(false);
        return false;
    }
    // A page must not make the program read this machine's own files, nor
    // fetch itself again and again.
    if (address.Type() == LOCAL_FILE || address.GetFullPath() == part.currentUrl.GetFullPath()) {
        part.PrintMessage(_("The page names a local file or itself: not followed.\n"), HTMLERROR);
        record->abortDownload = true;
        record->Split(false);
        return false;
    }
    // Counted only after the address has passed the checks, and before currentUrl changes, so a
    // refusal leaves the part's address as it was.
    if (!CountFollowUp())
        return false;
    part.currentUrl = address;
    part.reconnect = true;
    const wxString full = address.GetFullPath();
    part.PrintMessage(_("Redirecting to ") + mPart::LoggableAddress(address) + "\n\n", HTMLSERVER);
    // The new name is whatever follows the last slash, passed through OutsideFileName because a
    // server chose it, with the present name as the fallback.
    if (part.downloadList)
        part.downloadList->ChangeName(record, MyUtilFunctions::OutsideFileName(full.AfterLast('/'), record->GetName()), 0);
    return true;
}

void mFollowUps::MetalinkFailed() {
    part.PrintMessage(_("Error retrieving Metalink data\n"), HTMLERROR);
    part.downloadFile->abortDownload = true;
    part.downloadFile->Split(false);
}

// The other files of a document opened for the first time become downloads
// of their own, created by the main window from the record's values.
void mFollowUps::AskForFurtherDownloads(int count) {
    mDownloadFile *record = part.downloadFile;
    part.PrintMessage(_("Creating all downloads...\n"), HTMLSERVER);
    // Entry 0 belongs to this download, so requests start at 1. With 5 entries and a limit of 3,
    // last is 3: entries 1 to 3 are requested and the message says 4 of 5.
    const int last = std::min(count - 1, MAX_FURTHER_DOWNLOADS);
    if (last < count - 1)
        part.PrintMessage(_("Only the first files of the Metalink file become downloads: ") +
                              mPart::Decimal(last + 1) + _(" of ") + mPart::Decimal(count) + "\n",
                          HTMLERROR);
    for (int i = 1; i <= last; ++i) {
        if (part.handler) {
            // Builds each string anew from its characters, so that the queued request does not
            // share string storage with the record while another thread handles it.
            auto copy = [](const wxString &text) { return wxString(text.wc_str()); };
            mNewDownloadRequest request;
            for (const wxString &url : record->GetUrlArray())
                request.urls.Add(copy(url));
            request.destination = copy(record->GetDestination());
            request.parts = record->GetNumberofParts();
            request.user = copy(record->GetUser());
            request.password = copy(record->GetPassword());
            request.reference = copy(record->GetReferenceURL());
            request.comments = copy(record->GetComments());
            request.command = copy(record->GetCommand());
            wxThreadEvent *event = new wxThreadEvent(wxEVT_NEW_DOWNLOAD, 0);
            event->SetInt(i);
            event->SetPayload(request);
            // The queue takes ownership of the event, so it must not be deleted or touched
            // afterwards.
            wxQueueEvent(part.handler, event);
        }
        // The pause follows every entry, so 4 further files hold this thread for about two
        // seconds.
        part.clock.SleepMs(500);
    }
}

// The wanted entry names no address this program can fetch: its own
// download fails and says so, but a document opened for the first time
// still offers its other files.
void mFollowUps::EntryWithoutAddress(int entries, int storedIndex, int fileIndex) {
    if (fileIndex < entries) {
        part.PrintMessage(wxString::Format(_("File number %d of the Metalink file has no usable address.\n"),
                                           fileIndex + 1),
                          HTMLERROR);
        if (storedIndex < 0 && entries > 1) {
            // Chosen now, so that starting this download again asks for
            // no further downloads.
            part.downloadFile->SetMetalinkFileIndex(fileIndex);
            part.PrintMessage(_("This Metalink file contains multiples files.\n"), HTMLSERVER);
            AskForFurtherDownloads(entries);
        }
    }
    MetalinkFailed();
}

bool mFollowUps::FollowMetalink() {
    mDownloadFile *record = part.downloadFile;
    const wxString path = part.DestinationPath();
    wxFile file(path, wxFile::read);
    // The length is checked before parsing, so an oversized document is never loaded.
    if (!file.IsOpened() || file.Length() > MAX_METALINK_BYTES) {
        if (file.IsOpened())
            part.PrintMessage(_("The Metalink file is too large to be read.\n"), HTMLERROR);
        MetalinkFailed();
        return false;
    }
    // Closed here rather than at the end of the method, because the same path is loaded next and
    // removed later, and some platforms refuse to remove an open file.
    file.Close();
    mMetalinkDocument document;
    if (!document.Load(path, "UTF-8")) {
        if (document.TooDeeplyNested())
            part.PrintMessage(_("The Metalink file is nested too deeply to be read.\n"), HTMLERROR);
        MetalinkFailed();
        return false;
    }
    part.PrintMessage("\n", HTMLSERVER);
    part.PrintMessage(_("Metalink file detected\n"), HTMLSERVER);
    part.PrintMessage(_("Getting Metalink data...\n"), HTMLSERVER);

    const int storedIndex = record->GetMetalinkFileIndex();
    // A negative stored index means that no entry was chosen yet: -1 gives entry 0 and later asks
    // for the other files, while 2 gives entry 2 and asks for none.
    const int fileIndex = storedIndex < 0 ? 0 : storedIndex;
    auto data = std::make_unique<mMetalinkData>();
    const int count = document.GetMetalinkData(data.get(), fileIndex);
    for (const wxString &type : document.IgnoredDigests())
        part.PrintMessage(
            wxString::Format(_("The %s digest of the Metalink file is malformed and was ignored.\n"), type.Upper()),
            HTMLERROR);
    // A document from a server must not make the program read this
    // machine's own files.
    for (mUrlList::compatibility_iterator node = data->urlList.GetFirst(); node;) {
        // The successor is fetched first because DeleteNode frees the node it would be read from.
        mUrlList::compatibility_iterator next = node->GetNext();
        if (node->GetData()->Type() == LOCAL_FILE)
            data->urlList.DeleteNode(node);
        node = next;
    }
    // The document names the file: a name from outside like any other. When
    // nothing is left of it, the file's first address names it.
    const wxString addressName = data->urlList.IsEmpty() ? wxString() : data->urlList.GetFirst()->GetData()->GetFullName();
    data->fileName = MyUtilFunctions::OutsideFileName(
        data->fileName, MyUtilFunctions::OutsideFileName(addressName, record->GetName()));
    if (count <= 0 || data->urlList.IsEmpty()) {
        // An empty address list can concern this entry alone, so the other files are still
        // offered; any other failure ends the whole document.
        if (data->urlList.IsEmpty())
            EntryWithoutAddress(document.CountFileEntries(), storedIndex, fileIndex);
        else
            MetalinkFailed();
        return false;
    }
    if (!CountFollowUp())
        return false;

    const wxString size = data->size > 0 ? mPart::Decimal(data->size) : wxString(_("Not available"));
    part.PrintMessage("PublisherName: " + data->publisherName + "\nPublisherUrl: " + data->publisherUrl +
                          "\nDescription: " + data->description + "\nFilename: " + data->fileName +
                          "\nVersion: " + data->version + "\nSize: " + size + "\nLanguage: " + data->language +
                          "\nOS: " + data->os + "\nMD5: " + data->md5 + "\n\n",
                      HTMLSERVER);

    // Copied out first because the move on the next line leaves data null.
    const wxString fileName = data->fileName;
    record->SetMetalinkData(std::move(data));
    record->SetMetalinkFileIndex(fileIndex);
    record->SetToReGetMetalinkWhenNeeded(true);
    if (part.downloadList)
        part.downloadList->ChangeName(record, fileName, 0);
    part.currentUrl = record->GetFirstUrl();
    part.reconnect = true;
    // The path was taken before the name changed, so it still names the document just parsed.
    // Earlier failures return before this point and leave the document on disk.
    wxRemoveFile(path);

    if (count > 1) {
        part.PrintMessage(_("This Metalink file contains multiples files.\n"), HTMLSERVER);
        // Tests the value read at the start: the record's own index was set above and no longer
        // shows whether this is the first opening.
        if (storedIndex < 0)
            AskForFurtherDownloads(count);
        part.PrintMessage(_("Getting file number ") + mPart::Decimal(fileIndex + 1) + "\n", HTMLSERVER);
    }
    return true;
}

bool mFollowUps::AfterFinish() {
    mDownloadFile *record = part.downloadFile;
    if (record->IsHtml() && FollowPage())
        return true;
    // Reached after a page that was not followed. A refused one stops here, while a page that
    // simply had no address goes on to the checks below.
    if (record->abortDownload)
        return false;
    if (record->IsMetalink())
        return FollowMetalink();
    // Nothing follows: parts that still wait for the layout end here.
    if (record->WaitingForSplit())
        record->Split(false);
    return false;
}
