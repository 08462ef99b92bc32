#include "engine/mHttpConnection.h"

#include "engine/mClock.h"
#include "engine/mHTTP.h"
#include "engine/mHttpFields.h"
#include "engine/mHttpSource.h"
#include "engine/mPart.h"
#include "engine/mSplitRule.h"
#include "model/mConstants.h"
#include "model/mDownloadList.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/socket.h>

namespace {

void Rename(mPart &part, const wxString &name) {
    if (part.downloadList && !name.empty() && name != part.downloadFile->GetName())
        part.downloadList->ChangeName(part.downloadFile, name, 0);
}

// Waits for the first reply byte, noticing a stop within 100 ms.
bool WaitForReply(mPart &part, mHTTP &http) {
    for (int waited = 0; waited < mHttpConnection::REPLY_WAIT_MS; waited += 100) {
        if (http.WaitForRead(0, 100))
            return true;
        if (part.IsStopped())
            return false;
    }
    return false;
}

// One call of the step: what it learns on the way, and its stages in order.
class HttpStep {
public:
    HttpStep(mPart &part, wxLongLong_t &position)
        : part(part), record(part.downloadFile), leader(part.index == 0), position(position),
          url(part.currentUrl) {}

    std::unique_ptr<mPartSource> Run();

private:
    void PlanRequest();
    bool ReachServer();
    bool AskAndReadHeader();
    bool FollowRedirect();
    std::unique_ptr<mPartSource> RangePastTheEnd();
    bool CheckRange();
    bool LearnTheFile();
    bool LearnTheFileAsLeader();

    mPart &part;
    mDownloadFile *const record;
    const bool leader;
    wxLongLong_t &position;
    const mUrlName url;
    std::unique_ptr<mHTTP> http;
    // Once a source has been found not to resume, only a reply that really
    // is the requested range proves otherwise, never an Accept-Ranges line.
    bool knownNotResumable = false;
    // An ftp address through the proxy comes from the proxy's FTP gateway,
    // whose ranges cannot be trusted (squid's misplaces them).
    bool gateway = false;
    // The reply.
    int statusClass = 0;
    int statusCode = 0;
    bool chunked = false;
    wxLongLong_t length = -1;
    mHttpFields::ContentRange range;
    bool rangeValid = false;
    wxString validator;
};

std::unique_ptr<mPartSource> HttpStep::Run() {
    if (!part.CountReconnection(_("Too many redirections.\n")))
        return nullptr;
    if (leader)
        record->SetContentType(_("Not available"));
    if (part.IsStopped())
        return nullptr;
    PlanRequest();
    if (!ReachServer() || !AskAndReadHeader())
        return nullptr;

    statusClass = http->GetResponse();
    statusCode = http->GetStatusCode();
    validator =
        mHttpFields::Validator(http->GetHeader("etag"), http->GetHeader("last-modified"), http->GetHeader("date"));
    if (!FollowRedirect())
        return nullptr;
    if (statusClass != 2) {
        if (statusCode == 416)
            return RangePastTheEnd();
        part.PrintMessage(_("Error requesting file.\n"), HTMLERROR);
        return nullptr;
    }

    chunked = mHttpFields::IsChunked(http->GetHeader("transfer-encoding"));
    length = chunked ? -1 : mHttpFields::ParseLength(http->GetHeader("content-length"));
    if (leader) {
        const wxString type = http->GetHeader("content-type");
        if (!type.empty())
            record->SetContentType(type);
    }
    if (!CheckRange() || !LearnTheFile() || part.IsStopped())
        return nullptr;
    const wxLongLong_t bodyLength = rangeValid ? range.last - range.first + 1 : length;
    return std::make_unique<mHttpSource>(std::move(http), chunked, bodyLength);
}

void HttpStep::PlanRequest() {
    knownNotResumable = record->RestartSupport() == RESTART_NO;
    gateway = part.useProxy && url.Type() != HTTP;
    // A source that cannot resume delivers from its first byte: ask for that
    // rather than for a range whose reply would have to be thrown away.
    if (leader && position > 0 && !record->IsSplitted() &&
        (record->RestartSupport() == RESTART_NO || part.rangesRefused || gateway))
        position = mSplitRule::DropPartZero(part);
}

bool HttpStep::ReachServer() {
    http = std::make_unique<mHTTP>();
    // The client outlives this step: its test holds on to the part itself.
    http->StopWhen([owner = &part] { return owner->IsStopped(); });

    const wxString password = record->GetPassword();
    if (password != ANONYMOUS_PASS && part.LoginBelongsTo(url)) {
        http->SetUser(record->GetUser());
        http->SetPassword(password);
    }

    const bool viaProxy = part.useProxy && part.proxyUrl;
    const wxString host = viaProxy ? part.proxyUrl->GetHost() : url.GetHost();
    const wxString port = viaProxy ? part.proxyUrl->GetPort() : url.GetPort();
    if (viaProxy) {
        http->UseProxy(part.proxyAuthorization);
        part.PrintMessage(_("Resolving proxy host '") + host + "' ...", HTMLNORMAL);
    } else {
        part.PrintMessage(_("Resolving host '") + host + "' ...", HTMLNORMAL);
    }
    wxIPV4address address;
    if (host.empty() || !address.Hostname(host) || !address.Service(port)) {
        part.PrintMessage(viaProxy ? _("\nProxy not found.\n") : _("\nHost not found.\n"), HTMLERROR);
        return false;
    }
    part.PrintMessage(_(" OK\n"), HTMLSERVER);
    if (part.IsStopped())
        return false;

    part.PrintMessage(_("Trying to connect in '") + host + " " + port + "' ...\n", HTMLNORMAL);
    part.clock.SleepMs(1);
    http->Connect(address, true);
    if (!http->IsConnected()) {
        if (!part.IsStopped())
            part.PrintMessage(_("Connection denied.\n"), HTMLERROR);
        return false;
    }
    if (part.IsStopped())
        return false;
    part.PrintMessage(_("Accessing server...\n\n"), HTMLSERVER);
    return true;
}

bool HttpStep::AskAndReadHeader() {
    http->BuildGetRequest(url, position);
    part.PrintMessage(http->LoggableRequest(), HTMLSERVER);
    http->SendGetRequest();
    if (part.IsStopped())
        return false;

    if (!WaitForReply(part, *http)) {
        if (!part.IsStopped())
            part.PrintMessage(_("The server timed out.\n"), HTMLERROR);
        return false;
    }
    part.PrintMessage(http->GetResponseMessage(), HTMLSERVER);
    if (http->HeaderComplete())
        return true;
    // Never guess where a header ends: its bytes are no file data.
    if (!part.IsStopped())
        part.PrintMessage(_("The reply header is incomplete or too long.\n"), HTMLERROR);
    return false;
}

bool HttpStep::FollowRedirect() {
    // A Location counts at every status, unless it names nothing fetchable
    // from here (a local file among them).
    mUrlName target;
    const wxString location = http->GetHeader("location");
    const bool usableLocation = !location.empty() && mHttpFields::ResolveLocation(url, location, &target);
    if (usableLocation)
        part.currentUrl = target;
    if (statusClass != 3)
        return true;
    if (!usableLocation) {
        part.PrintMessage(_("The server redirects without a usable address.\n"), HTMLERROR);
        return false;
    }
    part.reconnect = true;
    part.PrintMessage(_("Redirecting to ") + mPart::LoggableAddress(part.currentUrl) + "\n\n", HTMLSERVER);
    if (leader)
        Rename(part, mHttpFields::ServerFileName(part.currentUrl.GetFullPath().AfterLast('/')));
    return false;
}

std::unique_ptr<mPartSource> HttpStep::RangePastTheEnd() {
    // The part is complete only when its position is the end of the file
    // the reply names, and that is still the download's file. No byte of
    // this reply is file data.
    const wxLongLong_t total = mHttpFields::UnsatisfiedRangeTotal(http->GetHeader("content-range"));
    if (total < 0 || position != total) {
        part.PrintMessage(_("The server refused the requested range.\n"), HTMLERROR);
        return nullptr;
    }
    if (leader)
        part.TakeSavedSize();
    const bool same = leader ? part.KeepsTheFile(url, total, validator, position)
                             : part.FitsLayout(url, total, validator);
    if (!same || part.IsStopped())
        return nullptr;
    return std::make_unique<mHttpSource>(std::move(http), false, 0);
}

bool HttpStep::CheckRange() {
    // Bytes from anywhere but the requested position never reach a part
    // file: the body must start there and run to the end of the file.
    rangeValid = statusCode == 206 && !gateway &&
                 mHttpFields::ParseContentRange(http->GetHeader("content-range"), &range) &&
                 range.first == position && range.total >= 0 && range.last == range.total - 1 &&
                 (length < 0 || length == range.last - range.first + 1);
    const bool ranged = position > 0 || !leader;
    if (rangeValid || !(ranged || statusCode == 206))
        return true;
    if (leader && ranged && !record->IsSplitted()) {
        part.PrintMessage(_("The server did not send the file from the requested byte.\n"
                            "Fetching the whole file again...\n"),
                          HTMLERROR);
        part.RemovePartFiles();
        position = 0;
        part.rangesRefused = true;
        record->SetRestartSupport(false);
        part.reconnect = true;
        // The attempt loop must not read this reply as a page to offer.
        record->SetContentType(_("Not available"));
        return false;
    }
    part.PrintMessage(_("The server did not send the requested range.\n"), HTMLERROR);
    if (!leader) {
        // Asking again cannot help: the download is not to be split. It
        // fails now, and its next start fetches it whole.
        part.PrintMessage(_("This download cannot be fetched in pieces from this server.\n"), HTMLERROR);
        record->SetRestartSupport(false);
        record->abortDownload = true;
    }
    return false;
}

bool HttpStep::LearnTheFile() {
    if (leader) {
        wxString name =
            mHttpFields::ServerFileName(mHttpFields::DispositionName(http->GetHeader("Content-Disposition")));
        if (name.empty())
            name = mHttpFields::CleanName(record->GetName());
        Rename(part, name);
    }
    const bool acceptsRanges = mHttpFields::AcceptsByteRanges(http->GetHeader("accept-ranges"));
    const bool resume = !gateway && !part.rangesRefused && (rangeValid || (acceptsRanges && !knownNotResumable));
    const wxLongLong_t fileSize = rangeValid ? range.total : length;
    if (resume) {
        record->partCompleted[part.index] = position - record->partStartPoint[part.index];
        // Every part's bytes must come from the one file the layout was
        // made for.
        if (!leader)
            return part.FitsLayout(url, fileSize, validator);
        return LearnTheFileAsLeader();
    }
    if (!leader) {
        part.PrintMessage(_("Unable to return the file size.\n"), HTMLERROR);
        return false;
    }
    part.sizeChecked = true;
    record->partCompleted[0] = 0;
    record->totalSize = fileSize >= 0 ? fileSize : 0;
    if (fileSize < 0)
        part.PrintMessage(_("The server does not tell the file size: reading the file to its end.\n"),
                          HTMLNORMAL);
    part.PrintMessage(_("This server does not support restart.\n"), HTMLERROR);
    record->SetRestartSupport(false);
    return true;
}

bool HttpStep::LearnTheFileAsLeader() {
    const wxLongLong_t fileSize = rangeValid ? range.total : length;
    part.TakeSavedSize();
    if (!part.KeepsTheFile(url, fileSize, validator, position)) {
        // A start-over: the attempt loop must not read this reply as a page.
        if (part.reconnect)
            record->SetContentType(_("Not available"));
        return false;
    }
    record->SetRestartSupport(true);
    return true;
}

} // namespace

std::unique_ptr<mPartSource> mHttpConnection::Connect(mPart &part, wxLongLong_t &position) {
    return HttpStep(part, position).Run();
}
