#include "engine/mCheckNewReleaseThread.h"

#include "engine/mEngineEvents.h"
#include "engine/mHTTP.h"
#include "model/MyUtilFunctions.h"
#include "model/mConstants.h"
#include "model/mUrlName.h"

#include <wx/log.h>
#include <wx/socket.h>
#include <wx/time.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdlib>

const wxString mCheckNewReleaseThread::SITE = TARNVALE_WEB_SITE;

namespace {

const char PAGE[] = "lastrelease.html";
// Only the page's first bytes are read.
const size_t PAGE_BYTES = 2048;

// How long the whole page may take.
const int PAGE_WAIT_MS = 60000;

// The first PAGE_BYTES of the page at `address` (plain HTTP), fetched
// straight from its server, never through a proxy; "" when none came. The
// engine's own client keeps this thread's socket blocking throughout.
std::string PageStart(const wxString &address) {
    const mUrlName url(address);
    wxIPV4address server;
    if (url.Type() != HTTP || url.GetHost().empty() || !server.Hostname(url.GetHost()) ||
        !server.Service(url.GetPort()))
        return std::string();
    mHTTP http;
    http.SetTimeout(PAGE_WAIT_MS / 1000);
    if (!http.Connect(server, true))
        return std::string();
    http.BuildGetRequest(url, 0);
    http.SendGetRequest();
    if (!http.ParseHeaders() || (http.GetStatusCode() != 200 && http.GetStatusCode() != 206))
        return std::string();
    std::string page;
    char buffer[PAGE_BYTES];
    const wxLongLong_t deadline = wxGetLocalTimeMillis().GetValue() + PAGE_WAIT_MS;
    bool closed = false;
    while (page.size() < PAGE_BYTES && !closed && wxGetLocalTimeMillis().GetValue() < deadline)
        page.append(buffer, http.ReadBody(buffer, PAGE_BYTES - page.size(), 100, &closed));
    return page;
}

} // namespace

mCheckNewReleaseThread::mCheckNewReleaseThread(wxEvtHandler *handler, const wxString &site)
    : wxThread(wxTHREAD_DETACHED), handler(handler), site(site) {
    // The creator's thread is the GUI thread: the worker needs sockets.
    if (!wxSocketBase::IsInitialized())
        wxSocketBase::Initialize();
}

wxThread::ExitCode mCheckNewReleaseThread::Entry() {
    wxLogNull quiet;
    Check(handler, site, VERSION);
    return nullptr;
}

wxString mCheckNewReleaseThread::VersionIn(const std::string &page) {
    const std::string key = "version=\"";
    const size_t at = page.find(key);
    if (at == std::string::npos)
        return wxString();
    const size_t p = at + key.size();
    if (p >= page.size())
        return wxString();
    // The first character always belongs to the value, even a quote.
    size_t close = page.find('"', p + 1);
    if (close == std::string::npos)
        close = page.size();
    const std::string value = page.substr(p, close - p);
    if (value.empty() || value.size() > MAX_VERSION_LENGTH)
        return wxString();
    for (char c : value)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return wxString();
    return wxString::FromAscii(value.c_str());
}

long mCheckNewReleaseThread::VersionValue(const wxString &version) {
    // Pieces between dots, the empty one between two dots included.
    wxStringTokenizer pieces(version, ".", wxTOKEN_RET_EMPTY_ALL);
    static const long weights[] = {100, 10, 1};
    long value = 0;
    for (long weight : weights) {
        const wxString piece = pieces.HasMoreTokens() ? pieces.GetNextToken() : wxString();
        // Each number is capped, so the weighted sum cannot overflow: a
        // version of twenty nines is simply very new.
        const long number = std::strtol(piece.ToAscii().data(), nullptr, 10);
        value += weight * std::min(number, MAX_VERSION_NUMBER);
    }
    return value;
}

wxString mCheckNewReleaseThread::Check(wxEvtHandler *handler, const wxString &site, const wxString &ownVersion) {
    wxString address = site;
    if (!address.EndsWith("/"))
        address += "/";
    std::string text = PageStart(address + PAGE);
    if (text.empty())
        return wxString();
    // The text ends at its first zero byte.
    text.resize(std::min(text.size(), text.find('\0')));
    const wxString version = VersionIn(text);
    if (version.empty() || VersionValue(version) <= VersionValue(ownVersion))
        return wxString();
    if (handler) {
        wxThreadEvent *event = new wxThreadEvent(wxEVT_NEW_RELEASE, 0);
        event->SetString(wxString(version.wc_str()));
        wxQueueEvent(handler, event);
    }
    return version;
}
