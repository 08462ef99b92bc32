#include "engine/mCheckNewReleaseThread.h"

#include "engine/mEngineEvents.h"
#include "model/MyUtilFunctions.h"
#include "model/mConstants.h"

#include <wx/log.h>
#include <wx/socket.h>
#include <wx/stream.h>
#include <wx/tokenzr.h>
#include <wx/url.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

const wxString mCheckNewReleaseThread::SITE = TARNVALE_WEB_SITE;

namespace {

const char PAGE[] = "lastrelease.html";
// Only the page's first bytes are read.
const size_t PAGE_BYTES = 2048;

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
        value += weight * std::strtol(piece.ToAscii().data(), nullptr, 10);
    }
    return value;
}

wxString mCheckNewReleaseThread::Check(wxEvtHandler *handler, const wxString &site, const wxString &ownVersion) {
    wxString address = site;
    if (!address.EndsWith("/"))
        address += "/";
    wxURL url(address + PAGE);
    if (url.GetError() != wxURL_NOERR)
        return wxString();
    // Never through a proxy, neither the configured one nor the
    // environment's.
    url.SetProxy(wxString());
    std::unique_ptr<wxInputStream> stream(url.GetInputStream());
    if (!stream)
        return wxString();
    std::vector<char> buffer(PAGE_BYTES + 1, '\0');
    stream->Read(buffer.data(), PAGE_BYTES);
    const size_t got = stream->LastRead();
    if (got == 0)
        return wxString();
    // The text ends at its first zero byte.
    std::string text(buffer.data(), got);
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
